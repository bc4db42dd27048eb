/*
 * Drives the find, filter and print controls of a list window through its widgets and compares the
 * rows in its data store with the expected keys. The checks share one reading of the rows, in
 * which a blank row becomes "-", so expected lists are plain strings. Input goes through
 * `confirm`, which lets pending events run before the rows or message boxes are examined. The
 * QtTest macros used here return only from the helper they stand in, so a caller carries on after
 * a failed check.
 */
#include "list_checks.h"

#include "printing/w_dw_print_preview.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "test_database.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ListChecks {

// `fixed` and `values` must have equal length, as names and values are matched by position.
// Columns `a, b` plus `c` in `more` give `INSERT INTO t (a, b, c) VALUES (?, ?, ?)`. Only values
// are bound; table and column names enter the SQL as written.
bool insertRow(const TestDatabase &db, const QString &table, const QStringList &fixed,
               QVariantList values, const QVariantMap &more)
{
    QStringList columns = fixed;
    for (auto it = more.begin(); it != more.end(); ++it) {
        columns.append(it.key());
        values.append(it.value());
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(u"?"_s);
    return db.exec(u"INSERT INTO "_s + table + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
                       + marks.join(u", "_s) + u")"_s,
                   values);
}

QStringList keys(const dw::DataStore *ds, const QString &keyColumn)
{
    QStringList out;
    for (int r = 1; r <= ds->rowCount(); ++r) {
        const QVariant v = ds->item(r, keyColumn);
        out.append(v.isNull() ? u"-"_s : v.toString());
    }
    return out;
}

QStringList withBlanks(QStringList list)
{
    for (int i = 0; i < 20; ++i)
        list.append(u"-"_s);
    return list;
}

// Sorting compares strings, not numbers: keys 9, 10 and a blank row give "10", "9". Expected lists
// need the same order.
QStringList readSorted(DataWindowControl *dw, const QString &keyColumn)
{
    QStringList out = keys(dw->data(), keyColumn);
    out.removeAll(u"-"_s);
    std::sort(out.begin(), out.end());
    return out;
}

// The first settle lets the list lose activation before it is asked back; `other` is destroyed on
// return.
void comeBack(QWidget *list)
{
    QWidget other;
    other.show();
    other.activateWindow();
    Ui::settle();
    list->activateWindow();
    Ui::settle();
}

void confirm(QLineEdit *box, const QString &text)
{
    Ui::type(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    Ui::settle();
}

void expectBox(const QString &text)
{
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"提示"_s);
    QCOMPARE(Ui::boxes().first().text, text);
    Ui::scriptMessages();
}

void checkFind(DataWindowControl *dw, QLineEdit *box, const QString &text, const QString &found,
               const QString &keyColumn)
{
    dw::DataStore *ds = dw->data();
    // Marking row 1 first shows whether a hit elsewhere clears the old mark and whether a miss
    // leaves it alone.
    ds->selectRow(1, true);
    confirm(box, text);
    if (found.isEmpty()) {
        expectBox(u"没有找到相关纪记录"_s);
        QVERIFY(ds->isSelected(1));
        return;
    }
    QVERIFY(Ui::boxes().isEmpty());
    const int row = ds->getRow();
    QCOMPARE(ds->getItemString(row, keyColumn), found);
    for (int r = 1; r <= ds->rowCount(); ++r)
        QCOMPARE(ds->isSelected(r), r == row);
}

void checkFilter(DataWindowControl *dw, QLineEdit *box, const QString &text,
                 const QStringList &found, const QString &keyColumn)
{
    confirm(box, text);
    QCOMPARE(readSorted(dw, keyColumn), found);
    // `readSorted` drops blank rows, so they are counted here: 3 keys found means 23 rows.
    QCOMPARE(dw->data()->rowCount(), found.size() + 20);
    if (found.isEmpty())
        expectBox(u"没有找到相关纪记录"_s);
    else
        QVERIFY(Ui::boxes().isEmpty());
}

Printed print(QPushButton *button, const QString &keyColumn)
{
    Printed out;
    // The driver is registered before the click that opens the preview. It writes to the local
    // `out`, so it has to run before this function returns.
    WindowManager::instance().driveNextResponse(Ui::driver<w_dw_print_preview>(
        [&out, keyColumn](w_dw_print_preview *preview) {
            out.rows = keys(preview->dw_print->data(), keyColumn);
            out.sort = preview->dw_print->data()->sortText();
            Ui::click(preview->cb_exit);
        },
        &out.ran));
    Ui::click(button);
    return out;
}

} // namespace ListChecks
