/*
 * Translates a WindowStyle into Qt window flags, font, palette and size. Each step depends only on
 * the style and on what the window already carries, and the size comes last so that it can be
 * locked.
 */
#include "runtime/ui/window_style.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"

namespace window_style {

void apply(Window *window, int width, int height, const WindowStyle &style)
{
    Qt::WindowFlags flags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!style.titleBar) {
        // Assigns instead of adding, so the title bar and box flags set above are dropped and the
        // window's own type is not consulted.
        flags = Qt::Tool | Qt::FramelessWindowHint;
    } else {
        flags |= window->windowType();   // as the window's kind made it
        if (window->kind() != Window::Kind::Response) {
            flags |= Qt::WindowMinimizeButtonHint;
            if (style.maximizeBox)
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (style.fixedSize)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (style.stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    window->setWindowFlags(flags);
    if (style.fontSize > 0)
        window->setFont(fonts::songti(style.fontSize));
    // A valid background wins over buttonFace; with neither, the palette stays as it was.
    if (style.background.isValid()) {
        window->setAutoFillBackground(true);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, style.background);
        window->setPalette(pal);
    } else if (style.buttonFace) {
        controls::useButtonFace(window);
    }
    units::resize(window, width, height);
    // Locks the size in pixels that units::resize has just produced, so it has to follow it.
    if (style.fixedSize)
        window->setFixedSize(window->size());
}

} // namespace window_style
