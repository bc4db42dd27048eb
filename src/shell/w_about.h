#pragma once

#include "shell/w_flash.h"

class QPushButton;

// The about box: the start-up panel with the product title and version, above every other
// window until its button closes it.
class w_about : public FlashPanelWindow
{
    Q_OBJECT
public:
    w_about();
    void onOpen() override;

    QPushButton *cb_ok;

    void cb_ok_clicked();
};
