/*
 * Pushes an override cursor and pops it on destruction, so nested instances each undo their own.
 */
#include "runtime/ui/wait_cursor.h"

#include <QGuiApplication>
#include <QWidget>

WaitCursor::WaitCursor(QWidget *window)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // repaint() paints immediately, whereas update() would wait for the event loop.
    if (window && window->window()->isVisible())
        window->window()->repaint();
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
