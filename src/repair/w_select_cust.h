#pragma once

#include "common/picker.h"

// The sales-customer picker: a double-click on a customer's row closes it with that customer's
// code in message.text_arg; closed otherwise, it leaves no value there.
class w_select_cust : public Picker
{
    Q_OBJECT
public:
    w_select_cust();
};
