#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;

// The help window: one static page describing the system and the statuses of its orders.
class w_help : public Window
{
    Q_OBJECT
public:
    w_help();
    void onOpen() override;

    DataWindowControl *dw_1;
};
