#pragma once

#include <QColor>

class Window;

// How a window is framed and painted, set once when it is made. Its title bar follows its
// kind: a response window has the close box only, the others a minimize box too (and a
// maximize box when asked). A window without a title bar is a palette (tool) window with no
// control menu and no boxes, whatever its kind. Its controls inherit its font, "宋体" in
// `fontSize` points.
struct WindowStyle
{
    bool maximizeBox = false;
    bool fixedSize = false;   // the window keeps the size it is made with
    bool buttonFace = true;   // painted in the system's button-face colour
    int fontSize = 10;        // 0: the font it inherits
    bool titleBar = true;
    bool stayOnTop = false;   // above every other window, the application's included
    QColor background = {};   // a colour of its own, in place of the button face
};

namespace window_style {

// Frames `window` as `style` says and sizes it to width x height layout units.
void apply(Window *window, int width, int height, const WindowStyle &style = {});

} // namespace window_style
