#pragma once

#include "runtime/ui/window.h"

#include <QString>

// The repair-order editor, opened with the number of the order it shows.
class w_rpl_edit : public Window
{
    Q_OBJECT
public:
    w_rpl_edit();

    void onOpen() override;

    QString is_parameter; // the order's number as the opener passed it
};
