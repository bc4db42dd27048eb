/*
 * Edits one cell of a DataStore in place, with a line edit or a drop-down laid over it. The
 * constructor builds and colours the widget, place() positions it, load() fills it from the store
 * and data() reads the entry back; writing that to the edited row is left to the code behind the
 * callbacks. EditorWidget shows each event to intercept() first, which reports key presses, double
 * clicks and lost focus. After dismiss() the editor reports nothing more and deletes itself once
 * no event is being delivered to its widgets.
 */
#include "runtime/ui/datawindow/cell_editor.h"

#include "runtime/dw/datastore.h"
#include "runtime/ui/colour.h"
#include "runtime/ui/datawindow/layout.h"
#include "runtime/ui/datawindow/painter.h"
#include "runtime/ui/input_limit.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Qt::UserRole already holds the data value given to addItem(), so the child's row number needs a
// role of its own.
constexpr int ChildRowRole = Qt::UserRole + 1;

// The text an editor starts with: the value in a form the column's type reads back.
QString editText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime: return value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 is offered as 0.3,
    // not 0.30000000000000004.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

} // namespace

namespace dwui {

// A widget of a cell editor: counts the events being delivered to it, so that the editor is
// deleted only when none is, and lets the editor see each event first.
template<class Base>
class EditorWidget : public Base
{
public:
    EditorWidget(CellEditor *owner, QWidget *parent)
        : Base(parent)
        , m_owner(owner)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        const QPointer<CellEditor> owner = m_owner;
        if (!owner)
            return Base::event(event);
        bool result;
        {
            // Counts nested deliveries too. If a key press handler calls dismiss(), the count is 1
            // and deletion waits; it drops to 0 when this block closes, and only then can
            // deliveryDone() below schedule it. The call must therefore stay outside the block.
            QScopedValueRollback<int> delivering(owner->m_delivering, owner->m_delivering + 1);
            result = owner->intercept(this, event) || Base::event(event);
        }
        owner->deliveryDone();
        return result;
    }

private:
    QPointer<CellEditor> m_owner;
};

// Columns count from 1, so column 1 is index 0 of the definition's list; column must name an
// existing one. Without an object the widget keeps its default font, colours and alignment.
CellEditor::CellEditor(dw::DataStore *store, int row, int column, bool editable, const dw::ObjectDef *object,
                       const Layout &layout, QWidget *parent)
    : QObject(parent)
    , m_store(store)
    , m_row(row)
    , m_column(column)
    , m_editable(editable)
{
    const dw::ColumnDef &def = store->definition().table.columns.at(column - 1);
    // A drop-down column that is not editable gets the read-only line edit instead, where load()
    // can show the cell's display text.
    if (editable && (def.edit.kind == dw::EditKind::DropDownList || def.edit.kind == dw::EditKind::DropDownDataWindow)) {
        auto *combo = new EditorWidget<QComboBox>(this, parent);
        if (def.edit.kind == dw::EditKind::DropDownList) {
            for (const dw::CodeEntry &entry : def.edit.codeTable)
                combo->addItem(entry.display, entry.data);
        } else {
            // The child's rows: its display column shown, its data column stored.
            combo->setLineEdit(new EditorWidget<QLineEdit>(this, combo));
            // Qt's default completer would extend typed text to a matching item, and data() would
            // then return that item's value instead of what was typed. It is removed after
            // setLineEdit(), which makes the box editable.
            combo->setCompleter(nullptr);
            // Otherwise Enter would add the typed text as a new item with neither a data value nor
            // a child row.
            combo->setInsertPolicy(QComboBox::NoInsert);
            if (dw::DataStore *child = store->getChild(def.name)) {
                for (int r = 1; r <= child->rowCount(); ++r) {
                    combo->addItem(child->getItemString(r, def.edit.dddwDisplay),
                                   child->getItemString(r, def.edit.dddwData));
                    combo->setItemData(combo->count() - 1, r, ChildRowRole);
                }
            }
            m_lineEdit = combo->lineEdit();
            m_lineEdit->setFrame(false);
            input_limit::setGbkLimit(m_lineEdit, def.edit.limit);
        }
        combo->setFrame(false);
        combo->setMaxVisibleItems(12);
        // The choice reaches the row after the list's click has been delivered: what it
        // starts (a message, a response window) must not run inside the list's event.
        connect(combo, &QComboBox::activated, this, [this] {
            // The call is queued, so dismiss() may have emptied chosen before it runs.
            if (!m_loading && chosen)
                chosen();
        }, Qt::QueuedConnection);
        m_combo = combo;
        m_widget = combo;
    } else {
        auto *edit = new EditorWidget<QLineEdit>(this, parent);
        edit->setFrame(false);
        edit->setReadOnly(!editable);
        if (def.edit.password)
            edit->setEchoMode(QLineEdit::Password);
        input_limit::setGbkLimit(edit, def.edit.limit);
        m_lineEdit = edit;
        m_widget = edit;
    }

    if (object) {
        m_widget->setFont(dwui::objectFont(object->font, layout));
        QPalette pal = m_widget->palette();
        qint64 background = store->attributeValue(object->name, u"background.color"_s, row).toLongLong();
        // The editor fills its own background, so for a transparent cell it takes the colour of
        // the whole definition.
        if (background == dw::Colour::Transparent)
            background = store->definition().color;
        pal.setColor(QPalette::Base, dwui::toQColor(background));
        pal.setColor(QPalette::Button, dwui::toQColor(background));
        const QColor text = dwui::toQColor(store->attributeValue(object->name, u"color"_s, row).toLongLong());
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::ButtonText, text);
        m_widget->setPalette(pal);
        if (m_lineEdit && object->alignment == dw::Alignment::Right)
            m_lineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (m_lineEdit && object->alignment == dw::Alignment::Center)
            m_lineEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    m_widget->setAutoFillBackground(true);
    m_widget->setObjectName(u"dw_edit"_s);
}

CellEditor::~CellEditor()
{
    // The widget's parent is the one passed to the constructor, not this object, so it is not
    // deleted along with the editor automatically.
    delete m_widget.data();
}

void CellEditor::load()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    const QVariant value = m_store->item(m_row, m_column);
    if (m_combo) {
        const int index = value.isNull() ? -1 : m_combo->findData(value.toString());
        m_combo->setCurrentIndex(index);
        // A value without an item stays visible as text here; a plain list shows no choice, and
        // data() then returns an empty string.
        if (index < 0 && m_combo->isEditable())
            m_combo->setEditText(value.toString());
    } else if (m_lineEdit) {
        const dw::Definition &def = m_store->definition();
        const dw::ObjectDef *object = def.columnObject(def.table.columns.at(m_column - 1).name);
        if (m_editable || !object)
            m_lineEdit->setText(editText(value));
        else
            m_lineEdit->setText(dwui::displayText(*m_store, m_row, *object));
        m_lineEdit->selectAll();
    }
    // Taken after loading, so that what the editor made of the value counts as unchanged.
    m_original = data();
}

// The text decides, because the current index can lag behind typing. With an item "North" storing
// "7", choosing or typing "North" gives "7", while "Nor" matches nothing and is returned as typed.
// The current item is tried first, so that of two items with the same text the chosen one counts.
QString CellEditor::data() const
{
    if (m_combo) {
        const int index = m_combo->currentIndex();
        if (!m_combo->isEditable())
            return index >= 0 ? m_combo->itemData(index).toString() : QString();
        const QString text = m_combo->currentText();
        if (index >= 0 && m_combo->itemText(index) == text)
            return m_combo->itemData(index).toString();
        const int match = m_combo->findText(text, Qt::MatchExactly);
        return match >= 0 ? m_combo->itemData(match).toString() : text;
    }
    return m_lineEdit ? m_lineEdit->text() : QString();
}

void CellEditor::selectChildRow() const
{
    if (!m_combo || !m_combo->isEditable())
        return;
    // Where several child rows share a data value, the first becomes current; an entry without a
    // match leaves the child's row alone.
    const int match = m_combo->findData(data());
    if (match < 0)
        return;
    if (dw::DataStore *child = m_store->getChild(m_store->definition().table.columns.at(m_column - 1).name))
        child->setRow(m_combo->itemData(match, ChildRowRole).toInt());
}

void CellEditor::place(QRect r, const dw::ObjectDef &object, const Layout &layout, int minTop)
{
    if (!m_widget)
        return;
    m_widget->setFont(dwui::objectFont(object.font, layout));
    if (m_combo) {
        // A drop-down's text field sits inside the drop-down's own margins: a field lower than
        // the font's line (CJK faces are tall) gets a drop-down that stands out of it evenly
        // above and below rather than one that cuts the text.
        const int needed = m_widget->fontMetrics().height() + 4;
        if (r.height() < needed) {
            // A field 14 high that needs 19 grows by 2 above and 3 below. If that puts its top
            // over minTop, moveTop() shifts it down with the height kept.
            r.adjust(0, -(needed - r.height()) / 2, 0, (needed - r.height() + 1) / 2);
            r.moveTop(qMax(r.top(), minTop));
        }
    }
    m_widget->setGeometry(r);
}

void CellEditor::hide()
{
    if (m_combo)
        m_combo->hidePopup();
    if (m_widget)
        m_widget->hide();
}

void CellEditor::selectAll()
{
    if (m_lineEdit)
        m_lineEdit->selectAll();
}

void CellEditor::dismiss()
{
    if (m_dismissed)
        return;
    // Set before hide(), since hiding a focused widget sends it a FocusOut that intercept() must
    // ignore.
    m_dismissed = true;
    keyPressed = {};
    doubleClicked = {};
    focusLost = {};
    chosen = {};
    hide();
    deliveryDone();
}

// True swallows the event, which only a key press handler can ask for; double clicks and focus
// changes still reach the widget.
bool CellEditor::intercept(QWidget *widget, QEvent *event)
{
    if (m_dismissed)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed && keyPressed(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonDblClick:
        if (doubleClicked && m_widget) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The click may come from the line edit inside a drop-down, so its position is
            // converted to the coordinates of the editor's parent.
            doubleClicked(widget->mapTo(m_widget->parentWidget(), mouse->position().toPoint()));
        }
        return false;
    case QEvent::FocusOut:
        if (!m_loading && focusLost)
            focusLost();
        return false;
    default:
        return false;
    }
}

// Reached from dismiss() and after each delivered event; whichever finds the editor dismissed with
// no delivery left schedules the deletion.
void CellEditor::deliveryDone()
{
    if (m_dismissed && m_delivering == 0)
        deleteLater();
}

} // namespace dwui
