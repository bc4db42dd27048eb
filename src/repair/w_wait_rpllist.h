#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
struct DwObject;

// Picks one repair order waiting to be handled; closes with its number as the result, or with
// an empty result when closed without a choice.
class w_wait_rpllist : public Window
{
    Q_OBJECT
public:
    w_wait_rpllist();

    void onOpen() override;

    DataWindowControl *dw_1;

    void dw_1_doubleclicked(int row, const DwObject &object);
};
