#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QComboBox;
class QEvent;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace dw {
class DataStore;
struct ColumnDef;
struct ObjectDef;
}
namespace dwui {

class Layout;

// The editor over one cell of a DataWindow control: a line edit (input limit in GBK bytes,
// masked for a password, read only when the cell cannot be edited), a drop-down list of the
// code table's display values (storing the data value), or a drop-down of the child
// DataWindow's display column (storing its data column).
//
// It creates its widget, loads it from the row, places it over the cell and reads back what
// was typed or chosen; the control decides when the entry reaches the row. The control hears
// of the editor's keys, double-clicks, focus loss and choices through the callbacks below.
//
// Lifetime: an editor is let go with dismiss(), never deleted directly. Its widget is hidden at
// once and deleted only when no event of its own is being delivered, so that a handler that
// runs a nested event loop (a message box, a response window) can never leave Qt delivering to
// a deleted widget. A choice from the drop-down's list reaches the control after the list's
// click has returned, for the same reason.
class CellEditor : public QObject
{
    Q_OBJECT
public:
    CellEditor(dw::DataStore *store, int row, int column, bool editable, const dw::ObjectDef *object,
               const Layout &layout, QWidget *parent);
    ~CellEditor() override;

    int row() const { return m_row; }
    int column() const { return m_column; }
    bool isEditable() const { return m_editable; }
    bool isDropDown() const { return m_combo != nullptr; }
    QWidget *widget() const { return m_widget; }
    // The text field (also an editable drop-down's), or nullptr.
    QLineEdit *lineEdit() const { return m_lineEdit; }

    // Shows the row's value; what the editor made of it counts as unchanged.
    void load();
    // What the editor holds, as the column's data: the data value of a drop-down's choice.
    QString data() const;
    bool hasPendingEntry() const { return m_editable && data() != m_original; }
    // A drop-down DataWindow makes the child row of the entry's value current.
    void selectChildRow() const;

    // Places the widget over the cell (viewport pixels); a drop-down lower than its font's
    // line stands out of the cell evenly, but never above `minTop`.
    void place(QRect cell, const dw::ObjectDef &object, const Layout &layout, int minTop);
    void hide();
    void selectAll();

    // Hides the editor and deletes it once none of its events is being delivered.
    void dismiss();

    // Keys the editor's widget receives first; true: the control took the key.
    std::function<bool(QKeyEvent *key)> keyPressed;
    // A double-click on the editor, at a point of its parent.
    std::function<void(QPoint parentPos)> doubleClicked;
    std::function<void()> focusLost;
    // The user chose an entry of the drop-down's list.
    std::function<void()> chosen;

private:
    template<class Base>
    friend class EditorWidget;

    // The editor's widgets run every event through this first; true: consumed.
    bool intercept(QWidget *widget, QEvent *event);
    void deliveryDone();

    dw::DataStore *m_store;
    int m_row;
    int m_column;
    bool m_editable;
    QPointer<QWidget> m_widget;
    QLineEdit *m_lineEdit = nullptr;
    QComboBox *m_combo = nullptr;
    QString m_original;
    bool m_loading = false;
    bool m_dismissed = false;
    int m_delivering = 0;      // events of the editor's widgets being delivered right now
};

} // namespace dwui
