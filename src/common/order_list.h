#pragma once

#include "common/list_window.h"
#include "runtime/sql/like_pattern.h"
#include "runtime/ui/window.h"

#include <QRect>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class DataWindowControl;
class QLabel;
class QLineEdit;
class QPushButton;
struct DwObject;

// What the lists of repair orders and of shipping orders have alike: the list `dw_1` with 20
// blank rows, the re-read on activation, the search box `sle_1`, the header sort, opening a
// row's order in its editor, the button "关闭窗口" and, for a list that prints, the button
// "打印列表" with the list's hidden print copy `dw_2`, and for a list of past orders the filter
// box's condition. A Form says how one kind of list differs.
class OrderList : public Window
{
    Q_OBJECT
public:
    // What a filter box narrows the list to: the rows where one of `columns` contains the
    // text, by LIKE. The query gets the condition with the pattern as the bound argument
    // "pattern" of the definition, so the text never becomes part of the query.
    struct Filter
    {
        QStringList columns;              // SQL expressions, as the list's query names them
        like_pattern::Wildcards wildcards = like_pattern::Wildcards::Literal;
        // An empty text reads without the condition. Only for a filter whose condition holds for
        // every row with an empty text (a column that is never NULL among `columns`): the rows
        // are the same, and a query without a bound value is read as it is stepped through
        // instead of copied whole first.
        bool emptyReadsAll = false;
    };

    struct Form
    {
        QString dataObject;
        QString keyColumn;               // the order number, handed to the editor
        QStringList searchColumns;       // the columns the search box looks in
        ListWindow::SortForm sortForm;   // how a header sort writes its criterion
        std::function<void(const QString &number)> openEditor;
        QString findLabel;               // the search box's label, placed at findLabelBox
        QRect findLabelBox;              // layout units, as the next two
        int findBoxX = 0;
        int listHeight = 0;
        int windowHeight = 0;            // the window is 3415 units wide
        bool printable = false;          // has 打印列表 and the print copy
        bool printSorted = false;        // the copy is sorted by the list's criterion first
        std::optional<Filter> filter;    // a printable list's filter box, when it has one
    };

    // What a filter adds to the list's query: AND and, in brackets, one LIKE test per column
    // joined by OR.
    static QString filterCondition(const Filter &filter);

    void onOpen() override;
    void onActivate() override;

    QLabel *st_1;                      // label of the search box
    QLineEdit *sle_1;                  // search box
    QPushButton *cb_1 = nullptr;       // 打印列表, when the list prints
    QPushButton *cb_2;                 // 关闭窗口
    DataWindowControl *dw_1;
    DataWindowControl *dw_2 = nullptr; // hidden copy for printing, when the list prints

    void sle_1_modified();
    void cb_1_clicked();
    void dw_1_doubleclicked(int row, const DwObject &object);

    static constexpr int blankRows = 20;

protected:
    explicit OrderList(Form form);

    // The filter box's modified event: the list's definition is loaded anew into `dw_1` and
    // `dw_2`, dropping an earlier filter and the sort key of a header sort, and read with the
    // condition of `text` (trimmed of blanks). The filter then stays in force for the list's
    // later reads until the next one.
    void filterBy(const QString &text);
    // The column a header label of the list heads; empty for none.
    virtual QString headerColumn(const QString &label) const;

    const Form m_form;
    const QString m_dataObject;

private:
    // The retrieval arguments of the list's query: the filter's pattern, for a list with a
    // filter.
    QVariantList readArguments() const;

    QString m_pattern; // the LIKE pattern of the filter in force; unused without one
};
