/*
 * Runs a modal list whose answer travels through the shared message object: opening empties
 * text_arg and reads the rows, and a double-click on a usable row closes the window with its key
 * as a string.
 */
#include "common/picker.h"

#include "common/list_window.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

using namespace Qt::StringLiterals;

Picker::Picker(Form form)
    : Window(Kind::Response)
    , m_form(std::move(form))
{
    window_style::apply(this, m_form.width, m_form.height, { .fixedSize = true, .buttonFace = false });

    // The list fills the window.
    dw_1 = controls::dataWindow(this, u"dw_1"_s, m_form.dataObject, 0, 0, m_form.width,
                                m_form.height, m_form.horizontal, Qt::ScrollBarAlwaysOn);
    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void Picker::onOpen()
{
    // Closed without a choice, the picker answers with no value, not with what the message
    // object held before.
    message.text_arg = QString();
    ListWindow::read(dw_1, m_form.blankRows);
    units::centerOnScreen(this);
}

void Picker::dw_1_doubleclicked(int row, const DwObject &object)
{
    // Row 0 or below stands for no row, and a click on anything but a column picks nothing.
    if (row <= 0 || !object.isColumn())
        return;
    const QVariant key = dw_1->data()->item(row, m_form.keyColumn);
    // A row without a key, such as a blank filler row, leaves the window open.
    if (key.isNull())
        return;
    closeWithReturn(key.toString());
}
