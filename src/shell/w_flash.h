#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;

// The splash shown while the program connects to its database: the product title and version
// over the start-up picture.
class w_flash : public Window
{
    Q_OBJECT
public:
    w_flash();
    void onOpen() override;

    DataWindowControl *dw_1;

protected:
    void paintEvent(QPaintEvent *event) override;
};
