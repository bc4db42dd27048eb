#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
struct DwObject;

// The sales-customer picker: a double-click on a customer's row closes it with that customer's
// code in message.text_arg; closed otherwise, it leaves no value there.
class w_select_cust : public Window
{
    Q_OBJECT
public:
    w_select_cust();

    void onOpen() override;

    DataWindowControl *dw_1;

    void dw_1_doubleclicked(int row, const DwObject &object);
};
