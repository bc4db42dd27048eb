#pragma once

#include "common/order_list.h"

// The closed repair orders, narrowed on demand to those holding a keyword inside one of seven
// columns.
class w_past_rpllist : public OrderList
{
    Q_OBJECT
public:
    w_past_rpllist();

    QLabel *st_2;      // "特征字筛选:"
    QLineEdit *sle_2;  // keyword box
    QLabel *st_3;      // the columns the keyword is looked for in

    void sle_2_modified();

    // What a keyword adds to the list's query: the seven columns, each tested for holding the
    // bound pattern.
    static QString keywordCondition();

protected:
    QString headerColumn(const QString &label) const override;
};
