#pragma once

class QWidget;

// Shows the wait cursor over the whole program while it lives, as desktop programs do during a
// long read or copy. The window given, when it is on screen, is painted first, so that it shows
// its present state rather than an unpainted area while the work holds the event loop.
class WaitCursor
{
public:
    explicit WaitCursor(QWidget *window = nullptr);
    ~WaitCursor();

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
