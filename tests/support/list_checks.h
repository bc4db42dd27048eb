#pragma once

#include "common/menu_item.h"
#include "runtime/ui/window.h"
#include "ui_driver.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class DataWindowControl;
class QLineEdit;
class QPushButton;
class QWidget;
class TestDatabase;
namespace dw {
class DataStore;
}

// Checks shared by the tests of the list windows, which all show keyed rows followed by blank
// rows.
namespace ListChecks {

// Triggers the menu item (by its path) and activates the list window it opens; nullptr when
// none opened.
template<class W>
W *openFromMenu(const QString &item)
{
    m_menu->item(item)->trigger();
    Ui::settle();
    W *list = WindowManager::instance().find<W>();
    if (list) {
        list->activateWindow();
        Ui::settle();
    }
    return list;
}

// Inserts one row into `table`: the columns `fixed` with `values`, then the columns of `more`.
bool insertRow(const TestDatabase &db, const QString &table, const QStringList &fixed,
               QVariantList values, const QVariantMap &more);

// The keys of the rows in order; a blank row (NULL key) shows as "-".
QStringList keys(const dw::DataStore *ds, const QString &keyColumn);
// `list` followed by 20 blank rows.
QStringList withBlanks(QStringList list);
// The keys without the blank rows, in ascending order.
QStringList readSorted(DataWindowControl *dw, const QString &keyColumn);
// The user switches to another window and back to the list.
void comeBack(QWidget *list);
// The user types `text` into the box and presses Enter.
void confirm(QLineEdit *box, const QString &text);
// Exactly one message box was shown, titled "提示", with `text`; the record is cleared.
void expectBox(const QString &text);

// With row 1 marked, the user confirms `text` in the find box: `found` (a key) becomes the
// current row and the only marked one; with `found` empty "没有找到相关纪记录" shows and the mark
// stays.
void checkFind(DataWindowControl *dw, QLineEdit *box, const QString &text, const QString &found,
               const QString &keyColumn);
// The user confirms `text` in a filter box: the list holds the keys `found` (ascending) and the
// blank rows; with none found "没有找到相关纪记录" shows.
void checkFilter(DataWindowControl *dw, QLineEdit *box, const QString &text,
                 const QStringList &found, const QString &keyColumn);

// What the print preview received: the keys of its rows and its sort key.
struct Printed
{
    bool ran = false;
    QStringList rows;
    QString sort;
};

// Clicks the print button and closes the preview it opens.
Printed print(QPushButton *button, const QString &keyColumn);

} // namespace ListChecks
