#pragma once

#include "runtime/ui/window.h"

// The main frame: a launcher bar with the menu and toolbar from which every other window is
// opened. Closing it ends the user's work and records the login name for the next start.
class w_main_window : public Window
{
    Q_OBJECT
public:
    w_main_window();

    void onOpen() override;
    void onClose() override;
};
