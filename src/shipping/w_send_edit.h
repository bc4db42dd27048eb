#pragma once

#include "runtime/ui/window.h"

// The shipping-order editor, opened with "new" or the number of an existing order.
class w_send_edit : public Window
{
    Q_OBJECT
public:
    w_send_edit();

    void onOpen() override;
};
