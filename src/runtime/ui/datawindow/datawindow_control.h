#pragma once

#include "runtime/dw/datastore.h"

#include <QAbstractScrollArea>
#include <QMetaType>
#include <QPointer>
#include <QString>

#include <functional>

namespace dwui {
class CellEditor;
class Layout;
}

// The object under the pointer, as clicked and doubleClicked report it.
struct DwObject
{
    QString type;   // "column", "text", "compute", "picture", "line" or "rectangle"; empty: none
    QString name;   // the object's name; for a column object the name of its column
    bool isColumn() const { return type == QLatin1String("column"); }
    bool isText() const { return type == QLatin1String("text"); }
    bool isNone() const { return type.isEmpty(); }
};
Q_DECLARE_METATYPE(DwObject)

// A DataWindow on the screen: shows the rows of its DataStore in the object's presentation
// style and edits them in place.
//
// Presentation: the header band stays at the top, the detail band repeats once per row (only
// the rows in view are painted), the summary follows the last row and the footer stays at the
// bottom. A grid draws its grid lines, and the user widens a column by dragging the boundary
// to the right of its header; the new width (and the shifted places of the columns to its
// right) are written into the definition through modify. Selected rows are drawn highlighted;
// while the control has the focus the current cell carries the editor or a focus frame.
// DataWindow.Zoom scales the content.
//
// Editing: the current cell of the current row carries an editor (CellEditor) that suits the
// column's edit style: a line edit (input limit in GBK bytes, masked for a password, read only
// when display only), a drop-down list of the code table's display values (storing the data
// value), a drop-down of the child DataWindow's display column (storing its data column and
// making the chosen child row current), or, for a check box, a click or the space bar toggling
// between the on and off values. A drop-down's list opens by a click on its arrow, F4 or
// Alt+Down; a click or Enter on a choice takes it. An emptied entry is stored as NULL where
// the column's nilisnull says so. A column takes the focus only when it has a tab order and is not protected on the row
// (the protect attribute is evaluated per row); Tab and Shift+Tab move by tab order, across
// the row and on to the next or previous row, and out of the control after the last stop.
//
// The entry being typed reaches the row when the focus moves to another cell or row, when
// acceptText() runs (update() runs it too), before a double-click is reported, and before a
// click on a button of the window reaches the button (see Window). Then:
//   - a value that does not convert to the column's type raises itemError; unless the handler
//     returns 1 (reject silently) a message says so; either way the focus stays in the cell;
//   - otherwise itemChanged decides: 0 (or no handler) stores the value; 1 rejects it and keeps
//     the focus in the cell; 2 refuses it, puts the previous value back and lets the focus move.
//
// Events: the callbacks below answer with a number; the signals report.
//   itemChanged(row, column, data)  data: the new value as text (the data value for drop-downs
//                                   and check boxes)
//   itemError(row, column, data)    the value that did not convert
//   dbError(error)                  a database error of retrieve or update; unless the handler
//                                   returns 1 the standard report appears: a message box with
//                                   the database's error text
//   clicked / doubleClicked         x and y in layout units from the control's top-left corner,
//                                   the row under the pointer (0 in the header, below the rows
//                                   or on no row) and the object under it. A mouse click makes
//                                   the row under the pointer current, so the second click of
//                                   a double-click finds it current. doubleClicked comes once
//                                   the mouse event has been delivered (on the cell or on the
//                                   editor the first click made), so a handler may open a
//                                   response window or close the window. The entry being
//                                   typed is taken in first; when it is refused, no
//                                   doubleClicked comes.
//   rowFocusChanged(row)            the current row changed (by the user or a script)
//   scrollVertical(position)        the rows scrolled; position in pixels from the top
class DataWindowControl : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DataWindowControl(QWidget *parent = nullptr);
    ~DataWindowControl() override;

    dw::DataStore *data() const { return m_store; }
    // Loads a DataWindow object into the control (no rows, filter, sort or transaction).
    int setDataObject(const QString &name);

    // The control's own border: none, box or lowered.
    void setBorderStyle(dw::Border border);

    // setredraw: false holds back every repaint until it is set true again. Returns 1.
    int setRedraw(bool redraw);
    bool redraw() const { return m_redraw; }

    // Takes the entry being typed into the row: 1, or -1 when it was rejected.
    int acceptText();

    // The column (1-based) of the current cell, 0 when there is none.
    int getColumn() const { return m_column; }
    // Makes a column current in the current row: 1, or -1 when it cannot take the focus.
    int setColumn(int column);
    int setColumn(const QString &column);

    // The editor over the current cell, or nullptr (no current cell, a check box, the control
    // disabled or without the focus).
    QWidget *editor() const;
    // Where an object of a row lies in the viewport (pixels); an empty rectangle when the row or
    // the object does not exist. Row 0 for the header, summary and footer bands.
    QRect objectRect(int row, const QString &object) const;
    // The row and object at a point of the viewport.
    DwObject objectAt(QPoint viewportPos, int *row) const;

    std::function<int(int row, const QString &column, const QString &data)> itemChanged;
    std::function<int(int row, const QString &column, const QString &data)> itemError;
    std::function<int(const dw::DbError &error)> dbError;

signals:
    void clicked(int xpos, int ypos, int row, const DwObject &object);
    void doubleClicked(int xpos, int ypos, int row, const DwObject &object);
    void rowFocusChanged(int currentRow);
    void scrollVertical(int scrollPos);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Entry { Accepted, Rejected };

    dwui::Layout layout() const;
    void refresh();
    void updateScrollBars();
    double bodyTop() const;
    double bodyBottom() const;
    double rowTop(int row) const;
    void ensureRowVisible(int row);
    QPoint layoutUnits(QPoint viewportPos) const;
    QRect rectOf(int row, const dw::ObjectDef &object) const;

    // Focus and tab order.
    int columnObjectIndex(int column) const;
    const dw::ObjectDef *columnObject(int column) const;
    bool canFocus(int row, int column) const;
    bool canEdit(int row, int column) const;
    QList<int> tabColumns() const;
    int firstStop(int row, bool forward) const;
    int nextStop(int row, int column, bool forward) const;
    bool tabMove(bool forward);
    bool leaveControl(bool forward);
    bool moveToRow(int row);
    bool moveToCell(int row, int column);
    bool hasFocusWithin() const;

    // The editor over the current cell.
    void syncEditor();
    void removeEditor();
    void createEditor();
    void placeEditor();
    bool editorKeyPressed(QKeyEvent *key);
    void editorFocusLost();
    // Takes the focus from the editor without the control's focus handling running.
    void takeFocusFromEditor(Qt::FocusReason reason);
    Entry acceptEntry();
    Entry applyEntry(int row, int column, const QString &data);
    void toggleCheckBox(int row, int column);
    // doubleClicked is reported after the mouse event has returned: a handler that opens a
    // response window then never runs inside the delivery to a widget it may remove.
    void reportDoubleClick(QPoint viewportPos);

    int gridBoundaryAt(QPoint viewportPos) const;
    void resizeGridColumn(int boundary, int newWidthPixels);
    int reportDbError(const dw::DbError &error);
    void onCurrentRowChanged(int row);
    void onRowsChanged();

    dw::DataStore *m_store;
    int m_column = 0;
    bool m_redraw = true;

    QPointer<dwui::CellEditor> m_editor;
    // Set for the span of one call each (QScopedValueRollback):
    bool m_accepting = false;          // an entry is being applied to the row
    bool m_takingFocus = false;        // the control takes the focus over from its editor
    bool m_hidingEditor = false;       // the editor is being hidden with the focus in it

    int m_dragBoundary = -1;           // grid column being widened
    int m_dragStartX = 0;
    double m_dragStartWidth = 0;
};
