/*
 * Edits the address and telephone held in row 1 of system_status. Opening the window copies the
 * stored values into the two boxes, and saving trims the boxes and writes both columns back in one
 * statement. The boxes themselves hold the values in between, so leaving without saving needs no
 * undo.
 */
#include "shipping/w_label_set.h"

#include "common/globals.h"
#include "runtime/io/blanks.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/input_limit.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The widths of system_status.label_addr and label_tele, in GBK bytes.
constexpr int AddressBytes = 30;
// GBK takes two bytes for a Chinese character and one for an ASCII character: the 30 bytes of the
// address hold 15 Chinese characters, the 20 bytes here 20 digits.
constexpr int TelephoneBytes = 20;
} // namespace

w_label_set::w_label_set()
    : Window(Kind::Response)
{
    setObjectName(u"w_label_set"_s);
    setWindowTitle(u"发货标签设置"_s);
    window_style::apply(this, 1518, 732, { .fixedSize = true });

    st_3 = controls::staticText(this, u"st_3"_s, u"请输入发货标签信息"_s, 32, 24, 709, 76);
    st_3->setFont(fonts::songti(12));
    st_3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"退出"_s, 859, 472, 338, 92);
    cb_1 = controls::commandButton(this, u"cb_1"_s, u"保存"_s, 334, 472, 338, 92);
    st_2 = controls::staticText(this, u"st_2"_s, u"联系电话:"_s, 155, 304, 293, 52);
    st_1 = controls::staticText(this, u"st_1"_s, u"发货地址:"_s, 155, 176, 293, 52);
    sle_2 = controls::singleLineEdit(this, u"sle_2"_s, 457, 292, 896, 92);
    sle_1 = controls::singleLineEdit(this, u"sle_1"_s, 457, 160, 896, 92);
    // Each limit belongs to the column its box is saved to: sle_1 goes to label_addr, sle_2 to
    // label_tele. If a column's width changes, its constant must change with it.
    input_limit::setGbkLimit(sle_1, AddressBytes);
    input_limit::setGbkLimit(sle_2, TelephoneBytes);
    for (QLabel *label : { st_3, st_2, st_1 })
        label->setFocusPolicy(Qt::NoFocus);

    setTabOrders({ { sle_1, 10 }, { sle_2, 20 }, { cb_1, 30 }, { cb_2, 40 } });

    connect(cb_1, &QPushButton::clicked, this, &w_label_set::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_label_set::cb_2_clicked);
}

void w_label_set::onOpen()
{
    QString paddr;
    QString ptele;
    // A missing row or a failed read leaves both boxes empty, without a message.
    QVariantList values;
    // The size is checked before at(0) and at(1), which require the index to exist. A NULL column
    // turns into an empty string through toString().
    if (sqlca.selectInto(u"SELECT label_addr, label_tele FROM system_status WHERE id = ?"_s, { 1 }, &values)
            == Transaction::Success
        && values.size() == 2) {
        paddr = values.at(0).toString();
        ptele = values.at(1).toString();
    }
    sle_1->setText(paddr);
    sle_2->setText(ptele);
    units::centerOnScreen(this);
}

// Both columns are written even if only one box was edited, so the untouched one gets back the
// text shown, less any blanks at its ends.
void w_label_set::cb_1_clicked()
{
    const QString paddr = blanks::trim(sle_1->text());
    const QString ptele = blanks::trim(sle_2->text());
    // An emptied box is stored as an empty text. A missing row 1 is updated
    // nowhere (result 100): nothing is stored and nothing is said.
    if (ScopedTransaction::executeAlone(sqlca, u"UPDATE system_status SET label_addr = ?, label_tele = ? WHERE id = ?"_s,
                      { paddr, ptele, 1 })
        < 0)
        message_box::show(u"警告"_s, u"在保存数据时产生错误,保存失败"_s);
    // Reached after a failed write as well as a successful one.
    close();
}

void w_label_set::cb_2_clicked()
{
    close();
}
