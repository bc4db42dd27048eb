#pragma once

#include "runtime/ui/datawindow/datawindow_control.h"

// Holds back a DataWindow control's repaints for a scope: many row changes then show as one
// repaint when the scope ends, whichever way it ends. The control's redraw flag is restored to
// what it was, so that guards nest.
class RedrawGuard
{
public:
    explicit RedrawGuard(DataWindowControl *control)
        : m_control(control)
        , m_was(control->redraw())
    {
        m_control->setRedraw(false);
    }
    ~RedrawGuard() { m_control->setRedraw(m_was); }
    RedrawGuard(const RedrawGuard &) = delete;
    RedrawGuard &operator=(const RedrawGuard &) = delete;

private:
    DataWindowControl *m_control;
    bool m_was;
};
