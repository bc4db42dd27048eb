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

    // The LIKE pattern that finds `keyword` anywhere inside a value: its wildcards and the
    // escape character "!" match themselves.
    static QString containsPattern(const QString &keyword);

protected:
    QVariantList readArguments() const override { return { m_pattern }; }
    QString headerColumn(const QString &label) const override;

private:
    // Without a keyword the list reads its query without the keyword's condition.
    void useKeywordCondition(dw::DataStore *list) const;

    QString m_pattern;
};
