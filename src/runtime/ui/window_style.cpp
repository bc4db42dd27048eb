#include "runtime/ui/window_style.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window.h"

void setWindowStyle(Window *window, int width, int height, const WindowStyle &style)
{
    Qt::WindowFlags flags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (window->kind() == Window::Kind::Response) {
        flags |= Qt::Dialog;
    } else {
        flags |= Qt::Window | Qt::WindowMinimizeButtonHint;
        if (style.maximizeBox)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (style.fixedSize)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    window->setWindowFlags(flags);
    if (style.fontSize > 0)
        window->setFont(Fonts::songti(style.fontSize));
    if (style.buttonFace)
        Controls::useButtonFace(window);
    Units::resize(window, width, height);
    if (style.fixedSize)
        window->setFixedSize(window->size());
}
