#pragma once

#include "printing/print_options.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_style.h"

#include <QHash>
#include <QPointer>
#include <QRect>

#include <optional>

class DataWindowPreview;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace dw {
class DataStore;
}

// The caller's DataWindow as a preview window receives it: the store whose definition and
// rows it copies, and the control showing that store when the caller passed one (it is painted
// before the copy holds the event loop).
struct PreviewSource
{
    const dw::DataStore &store;
    QWidget *control = nullptr;
};

// What the modal preview w_dw_print_preview and the modeless w_dw_print_preview_popup have in
// common: the 18 controls, the copy of the caller's DataWindow, the page counter and page
// buttons, rulers, preview zoom, the content-scale steps, the print options and the printer
// dialog. The two windows place the controls, apply the content scale and print each in their
// own way.
//
// The content-scale controls carry the modal window's names here (cb_1 "<", em_1, cb_2 ">");
// the modeless window names them cb_font_1, em_font and cb_font_2.
class PreviewWindowBase : public Window
{
    Q_OBJECT
public:
    // Instance variables (the last choice of the print options dialog, and the page count).
    qint16 ii_print_mode = 1;
    QString is_print_range = QStringLiteral("0");
    qint16 ii_print_copies = 1;
    const dw::DataStore *idw_data = nullptr;   // the caller's DataWindow, set in the open event
    qint16 ii_pagecount = 0;

    DataWindowPreview *dw_print;
    QLabel *st_scale;
    QCheckBox *cbx_rule;
    QLabel *st_1;
    QLineEdit *em_page;
    QLabel *st_font;
    QComboBox *ddlb_pre;
    QPushButton *cb_1;
    QPushButton *cb_2;
    QLineEdit *em_1;
    QPushButton *cb_option;
    QPushButton *cb_printer;
    QPushButton *cb_print;
    QPushButton *cb_exit;
    QPushButton *cb_first;
    QPushButton *cb_prior;
    QPushButton *cb_next;
    QPushButton *cb_last;

    void ue_set_page();
    void cb_first_clicked();
    void cb_prior_clicked();
    void cb_next_clicked();
    void cb_last_clicked();
    void cb_exit_clicked();
    void cbx_rule_clicked();
    void ddlb_pre_modified();
    void cb_1_clicked();
    void cb_2_clicked();
    virtual void em_1_modified() = 0;
    void cb_option_clicked();
    void cb_printer_clicked();
    virtual void cb_print_clicked() = 0;

    // Where a control was last placed, in layout units.
    QRect unitsOf(const QWidget *control) const { return m_units.value(control); }

    // The preview zoom a text of the zoom list asks for: the number before the first "%" (the
    // whole text when it has none), kept between 10 and 500; nothing when that is no number
    // above zero.
    static std::optional<int> zoomFromText(const QString &text);

protected:
    // Frames the window at width x height layout units as `style` says; `source` is read by
    // the open event only.
    PreviewWindowBase(Kind kind, const PreviewSource &source, int width, int height, const WindowStyle &style);

    // Open steps shared by both windows: the copy of the caller's DataWindow (definition and
    // full state), sorted and regrouped when asked, switched to preview with rulers, the page
    // counter and the title.
    void openCopy(bool sortAndGroup);
    // Disables the printer, print and page buttons when the copy has no rows.
    void disableWhenEmpty();
    // The content scale the box asks for: 100 for an empty box, at least 50 (the box is
    // corrected). Shared by the two windows' content-scale events.
    int scaleFromBox();
    // Writes the copies and, for a typed range, the range onto the copy, as the print button does.
    void applyPrintChoice();

    void place(QWidget *control, int x, int y, int width, int height);
    void moveX(QWidget *control, int x);

private:
    void postSetPage();
    const dw::DataStore &m_sourceStore;
    QPointer<QWidget> m_sourceControl;
    QHash<const QWidget *, QRect> m_units;
    bool m_pagePosted = false;
};
