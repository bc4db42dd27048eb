#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;

// A borderless teal tool window showing the panel dw_flash (the start-up picture with the
// product title): the splash and the about box, which stays above every other window.
class FlashPanelWindow : public Window
{
    Q_OBJECT
public:
    explicit FlashPanelWindow(bool stayOnTop = false);

    DataWindowControl *dw_1;

protected:
    // Sets the panel's title line to the product title and version.
    void showTitle();
    void paintEvent(QPaintEvent *event) override;
};

// The splash shown while the program connects to its database: the product title and version
// over the start-up picture.
class w_flash : public FlashPanelWindow
{
    Q_OBJECT
public:
    w_flash();
    void onOpen() override;
};
