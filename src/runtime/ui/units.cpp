/*
 * Converts between layout units and pixels, and uses the results to place, resize and centre
 * widgets. Every conversion reads the primary screen's DPI afresh and rounds to the nearest
 * integer.
 */
#include "runtime/ui/units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace units {

namespace {
double dpiScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, 96 DPI makes the scale 1.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}
} // namespace

int toPixelsX(int units)
{
    return int(std::lround(units * 7.0 / 32.0 * dpiScale()));
}

int toPixelsY(int units)
{
    return int(std::lround(units / 4.0 * dpiScale()));
}

int fromPixelsX(int pixels)
{
    // Rounding makes a round trip inexact: at 96 DPI 100 units become 22 pixels, which come back
    // as 101 units.
    return int(std::lround(pixels * 32.0 / 7.0 / dpiScale()));
}

int fromPixelsY(int pixels)
{
    return int(std::lround(pixels * 4.0 / dpiScale()));
}

QRect toPixels(int x, int y, int width, int height)
{
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(width), toPixelsY(height));
}

void place(QWidget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(toPixels(x, y, width, height));
}

void resize(QWidget *widget, int width, int height)
{
    widget->resize(toPixelsX(width), toPixelsY(height));
}

void centerOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame includes the title bar and borders, and move() positions that frame, so the whole
    // window is centred.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace units
