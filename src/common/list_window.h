#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class DataWindowControl;
class QLineEdit;
class QWidget;
namespace dw {
class DataStore;
}

// What the list windows (customers, repair orders, pickers) do alike with their list control:
// reading with blank rows behind the rows read, the re-read when the window becomes active, the
// search box, the sort by a double-clicked header and printing a copy of the rows shown.
namespace ListWindow {

// Appends `count` empty rows (every column NULL) behind the last row.
void appendBlankRows(DataWindowControl *list, int count);

// Binds the list to sqlca, reads it and appends the blank rows; a read that failed leaves only
// the blank rows. With `holdRedraw` the list is not repainted meanwhile. The list's filter and sort stay in force for the new rows. A list
// whose query takes retrieval arguments reads with `arguments`.
void read(DataWindowControl *list, int blankRows, bool holdRedraw = false,
          const QVariantList &arguments = {});

// The re-read that comes without the user asking for it (the window became active again): as
// read, and the row that was current stays current, found by its key in `keyColumn`; when it
// is gone (or a blank row was current), the first row.
void reread(DataWindowControl *list, const QString &keyColumn, int blankRows, bool holdRedraw,
            const QVariantList &arguments = {});

// Reads the list again with `expression` as its filter in place of the old one (empty: none)
// and appends the blank rows; the sort key stays. The list is not repainted meanwhile.
void filterBy(DataWindowControl *list, const QString &expression, int blankRows);

// What a keyword or filter box does: loads the definition anew into the list and its print
// copy (an earlier change of the query, the sort key and the marks are dropped) and binds both
// to sqlca, lets `adjust` change the list's new definition, reads the list with `arguments`,
// says "没有找到相关纪记录" when it read nothing (a failed read has its own report) and appends the
// blank rows. The list is not
// repainted meanwhile.
void rereadFresh(DataWindowControl *list, DataWindowControl *copy, const QString &dataObject,
                 const QVariantList &arguments, int blankRows,
                 const std::function<void(dw::DataStore *)> &adjust = {});

// How a list writes its sort key: the bare column name, or the name followed by " A".
enum class SortForm { Bare, Ascending };

// Reads the list again, sorts it ascending by `column` and appends the blank rows.
void sortByColumn(DataWindowControl *list, const QString &column, SortForm form, int blankRows,
                  const QVariantList &arguments = {});

// The column a header label heads: its name without the trailing "_t"; empty when the name is
// no such label or no such column exists.
QString headerColumn(DataWindowControl *list, const QString &labelName);

// The key of the current row; NULL when there is no current row or it is a blank row.
QVariant currentKey(DataWindowControl *list, const QString &keyColumn);

// Finds the first shown row in which one of `columns` equals the box text with its blanks
// trimmed; makes it current, scrolls to it and marks only it. Otherwise "没有找到相关纪记录".
// Returns the row found, 0 when none.
int search(DataWindowControl *list, const QStringList &columns, const QString &boxText);

// Runs `handler` when the box's text was changed and the user presses Enter or leaves the box.
void onModified(QLineEdit *box, std::function<void()> handler);

// Opens the current row's key with `open`; a blank row (or none) is refused with
// "请选择非空资料行".
void openCurrentRow(DataWindowControl *list, const QString &keyColumn,
                    const std::function<void(const QString &)> &open);

// Fills the hidden copy with the rows the list shows, in their order, keeps only those with a
// key, gives it the list's sort key (with `sortRows` also sorts it by that key) and opens the
// print preview on it.
void printCopy(DataWindowControl *list, DataWindowControl *copy, const QString &keyColumn,
               bool sortRows = false);

} // namespace ListWindow
