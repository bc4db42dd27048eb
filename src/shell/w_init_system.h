#pragma once

#include "runtime/ui/window.h"

class QGroupBox;
class QLabel;
class QPushButton;

// System initialisation: after a warning and a question, deletes every shipping-order line,
// shipping order and repair order in one transaction. Customers, users and the label sender
// row stay. A window of its own, so it stays open when the main frame closes.
class w_init_system : public Window
{
    Q_OBJECT
public:
    w_init_system();
    void onOpen() override;

    QGroupBox *gb_1;
    QLabel *st_1;
    QLabel *st_2;
    QLabel *st_3;
    QPushButton *cb_1;
    QPushButton *cb_2;

    void cb_1_clicked();
    void cb_2_clicked();
};
