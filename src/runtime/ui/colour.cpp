/*
 * Reads system colours from the application palette at each call, so a QColor already handed out
 * keeps its value when the palette changes later, and unpacks other numbers byte by byte.
 */
#include "runtime/ui/colour.h"

#include <QApplication>
#include <QPalette>

namespace dwui {

QColor toQColor(qint64 number)
{
    const QPalette palette = QApplication::palette();
    switch (number) {
    case dw::Colour::ButtonFace:
    case dw::Colour::ApplicationButtonFace:
        return palette.color(QPalette::Button);
    case dw::Colour::WindowText:
        return palette.color(QPalette::WindowText);
    case dw::Colour::Transparent:
        return Qt::transparent;
    case dw::Colour::WindowBackground:
        return palette.color(QPalette::Base);
    case dw::Colour::AppWorkspace:
        return palette.color(QPalette::Dark);
    default:
        break;
    }
    if (number < 0 || number > 0xFFFFFF)
        return palette.color(QPalette::Window);
    // Red is the lowest byte: 255 gives pure red, 16711680 pure blue.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

} // namespace dwui
