#pragma once

#include "runtime/ui/window.h"

// The splash shown while the program connects to its database.
class w_flash : public Window
{
    Q_OBJECT
public:
    w_flash();
    void onOpen() override;
};
