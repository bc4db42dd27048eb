#include "common/list_window.h"

#include "common/globals.h"
#include "printing/gf_dw_printpreview.h"
#include "runtime/dw/expression.h"
#include "runtime/io/blanks.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/redraw_guard.h"
#include "runtime/ui/wait_cursor.h"

#include <QLineEdit>

#include <optional>

using namespace Qt::StringLiterals;

namespace ListWindow {

void appendBlankRows(DataWindowControl *list, int count)
{
    dw::DataStore *ds = list->data();
    for (int i = 0; i < count; ++i)
        ds->insertRow(0);
}

// After a read: the blank rows follow the rows read. A read that failed (its error has been
// reported) leaves the list with only its blank rows, whatever it held before and however far
// the read came, so that no list shows rows it could not read again.
void appendBlankRowsAfterRead(DataWindowControl *list, int readResult, int count)
{
    if (readResult < 0)
        list->data()->reset();
    appendBlankRows(list, count);
}

// The row holding `key`, 0 when none does.
int rowOfKey(const dw::DataStore *ds, const QString &keyColumn, const QVariant &key)
{
    for (int row = 1; row <= ds->rowCount(); ++row) {
        if (ds->item(row, keyColumn) == key)
            return row;
    }
    return 0;
}

void read(DataWindowControl *list, int blankRows, bool holdRedraw, const QVariantList &arguments)
{
    list->data()->setTransObject(&sqlca);
    // The window is painted as it stands before the redraw goes off and the read begins.
    const WaitCursor wait(list);
    std::optional<RedrawGuard> held;
    if (holdRedraw)
        held.emplace(list);
    appendBlankRowsAfterRead(list, list->data()->retrieve(arguments), blankRows);
}

void reread(DataWindowControl *list, const QString &keyColumn, int blankRows, bool holdRedraw,
            const QVariantList &arguments)
{
    const QVariant key = currentKey(list, keyColumn);
    read(list, blankRows, holdRedraw, arguments);
    dw::DataStore *ds = list->data();
    const int row = key.isNull() ? 0 : rowOfKey(ds, keyColumn, key);
    ds->setRow(row > 0 ? row : 1);
}

void filterBy(DataWindowControl *list, const QString &expression, int blankRows)
{
    dw::DataStore *ds = list->data();
    const WaitCursor wait(list);
    const RedrawGuard held(list);
    // Set before the read, the new filter and the sort key both act on every row read.
    ds->setFilter(expression);
    appendBlankRowsAfterRead(list, ds->retrieve(), blankRows);
}

void rereadFresh(DataWindowControl *list, DataWindowControl *copy, const QString &dataObject,
                 const QVariantList &arguments, int blankRows,
                 const std::function<void(dw::DataStore *)> &adjust)
{
    // The repaints stay held until the blank rows are in, after the wait cursor has gone.
    std::optional<RedrawGuard> held;
    int result = 0;
    {
        const WaitCursor wait(list);
        held.emplace(list);
        list->setDataObject(dataObject);
        copy->setDataObject(dataObject);
        list->data()->setTransObject(&sqlca);
        copy->data()->setTransObject(&sqlca);
        if (adjust)
            adjust(list->data());
        result = list->data()->retrieve(arguments);
    }
    // A read that failed has had its report; it is not also told as finding nothing.
    if (result >= 0 && list->data()->rowCount() == 0)
        message_box::show(u"提示"_s, u"没有找到相关纪记录"_s);
    appendBlankRowsAfterRead(list, result, blankRows);
}

void sortByColumn(DataWindowControl *list, const QString &column, SortForm form, int blankRows,
                  const QVariantList &arguments)
{
    dw::DataStore *ds = list->data();
    const WaitCursor wait(list);
    const int result = ds->retrieve(arguments);
    ds->setSort(form == SortForm::Bare ? column : column + u" A"_s);
    ds->sort();
    appendBlankRowsAfterRead(list, result, blankRows);
}

QString headerColumn(DataWindowControl *list, const QString &labelName)
{
    if (!labelName.endsWith(u"_t"_s))
        return {};
    const QString column = labelName.chopped(2);
    return list->data()->columnNumber(column) > 0 ? column : QString();
}

QVariant currentKey(DataWindowControl *list, const QString &keyColumn)
{
    const dw::DataStore *ds = list->data();
    const int row = ds->getRow();
    return row > 0 ? ds->item(row, keyColumn) : QVariant();
}

int search(DataWindowControl *list, const QStringList &columns, const QString &boxText)
{
    dw::DataStore *ds = list->data();
    // The text enters the expression only as a quoted literal, so it is compared as a value.
    const QString value = dw::quoted(blanks::trim(boxText));
    QStringList terms;
    for (const QString &column : columns)
        terms.append(column + u" = "_s + value);
    const int found = ds->rowCount() > 0 ? ds->find(terms.join(u" or "_s), 1, ds->rowCount()) : 0;
    if (found <= 0) {
        message_box::show(u"提示"_s, u"没有找到相关纪记录"_s);
        return 0;
    }
    ds->scrollToRow(found);
    ds->setRow(found);
    ds->selectRow(0, false);
    ds->selectRow(found, true);
    return found;
}

void onModified(QLineEdit *box, std::function<void()> handler)
{
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, handler = std::move(handler)] {
        if (!box->isModified())
            return;
        box->setModified(false);
        handler();
    });
}

void openCurrentRow(DataWindowControl *list, const QString &keyColumn,
                    const std::function<void(const QString &)> &open)
{
    const QVariant key = currentKey(list, keyColumn);
    if (key.isNull()) {
        message_box::show(u"提示"_s, u"请选择非空资料行"_s);
        return;
    }
    open(key.toString());
}

void printCopy(DataWindowControl *list, DataWindowControl *copy, const QString &keyColumn,
               bool sortRows)
{
    dw::DataStore *source = list->data();
    dw::DataStore *target = copy->data();
    target->setTransObject(&sqlca);
    {
        const WaitCursor wait(list);
        // The copy shows the list's rows without copying them: its filter holds back only the
        // blank rows at the list's end, and a sort by the list's criterion finds the rows in
        // their order, so they stay the list's table, which the preview's copy shares too.
        target->shareRows(*source);
        target->setFilter(u"not isnull("_s + keyColumn + u")"_s);
        target->filter();
        target->setSort(source->sortText());
        if (sortRows)
            target->sort();
    }
    gf_dw_printpreview(copy);
    // The preview is a response window: it has closed, and the hidden copy has served. Its
    // rows share the list's values only until the list reads again; kept, they would hold the
    // rows the list let go, as many as it holds, until the next print.
    target->reset();
}

} // namespace ListWindow
