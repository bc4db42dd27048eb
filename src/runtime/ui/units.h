#pragma once

#include <QRect>

class QWidget;

// Layout units, the one measure of positions and sizes of windows, controls and screen
// DataWindow objects. At 96 dots per inch 32 units across are 7 pixels and 4 units down are
// 1 pixel; other screens scale by their logical DPI.
namespace units {

int toPixelsX(int units);
int toPixelsY(int units);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
QRect toPixels(int x, int y, int width, int height);

// Places a widget at a rectangle given in layout units (relative to its parent).
void place(QWidget *widget, int x, int y, int width, int height);
void resize(QWidget *widget, int width, int height);
// Moves a top-level window to the middle of the screen it is on.
void centerOnScreen(QWidget *window);

} // namespace units
