#pragma once

class Window;

// How a window is framed and painted, set once when it is made. Its title bar follows its
// kind: a response window has the close box only, the others a minimize box too (and a
// maximize box when asked). Its controls inherit its font, "宋体" in `fontSize` points.
struct WindowStyle
{
    bool maximizeBox = false;
    bool fixedSize = false;   // the window keeps the size it is made with
    bool buttonFace = true;   // painted in the system's button-face colour
    int fontSize = 10;        // 0: the font it inherits
};

// Frames `window` as `style` says and sizes it to width x height layout units.
void setWindowStyle(Window *window, int width, int height, const WindowStyle &style = {});
