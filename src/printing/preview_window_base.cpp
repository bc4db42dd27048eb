/*
 * Builds the controls shared by the print previews and applies them to a private copy of the
 * caller's data, held in dw_print. The constructor only creates and wires the widgets; openCopy
 * then fills the copy, and must run while the caller's store still exists, since only a reference
 * to it is kept. Scrolling and row changes lead to a queued ue_set_page, while the buttons and
 * boxes write print properties onto the copy. The last answer of the options dialog stays in
 * members, from which applyPrintChoice writes it again.
 */
#include "printing/preview_window_base.h"

#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/input_limit.h"
#include "runtime/ui/units.h"
#include "runtime/ui/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor navy(0, 0, 128);

QLabel *label(QWidget *parent, const char *name, const QString &text, bool navyText = true)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (navyText) {
        QPalette p = l->palette();
        // Without a colour group setColor covers all of them, so the navy also holds for the
        // disabled state set below.
        p.setColor(QPalette::WindowText, navy);
        l->setPalette(p);
    }
    l->setEnabled(false);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // An auto-default button in a dialog can be pressed by Enter typed in another field; here
    // Enter should only finish the edit.
    b->setAutoDefault(false);
    return b;
}

} // namespace

PreviewWindowBase::PreviewWindowBase(Kind kind, const PreviewSource &source, int width, int height,
                                     const WindowStyle &style)
    : Window(kind)
    , m_sourceStore(source.store)
    , m_sourceControl(source.control)
{
    window_style::apply(this, width, height, style);

    dw_print = new DataWindowPreview(this);
    dw_print->setObjectName(u"dw_print"_s);
    dw_print->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    st_scale = label(this, "st_scale", u"显示比例："_s);
    cbx_rule = new QCheckBox(u"显示标尺"_s, this);
    cbx_rule->setObjectName(u"cbx_rule"_s);
    cbx_rule->setChecked(true);
    QPalette rule = cbx_rule->palette();
    rule.setColor(QPalette::WindowText, navy);
    cbx_rule->setPalette(rule);
    st_1 = label(this, "st_1", u"页号"_s);
    em_page = new QLineEdit(u"99/99"_s, this);
    em_page->setObjectName(u"em_page"_s);
    em_page->setReadOnly(true);
    em_page->setFrame(false);
    em_page->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette red = em_page->palette();
    red.setColor(QPalette::Text, QColor(255, 0, 0));
    red.setColor(QPalette::Base, palette().color(QPalette::Window));
    em_page->setPalette(red);
    st_font = label(this, "st_font", u"字体缩放："_s);
    ddlb_pre = new QComboBox(this);
    ddlb_pre->setObjectName(u"ddlb_pre"_s);
    ddlb_pre->setEditable(true);
    ddlb_pre->setInsertPolicy(QComboBox::NoInsert);
    // The default completer of an editable combo box would extend typed text from the list, so
    // that 5 could turn into 500%.
    ddlb_pre->setCompleter(nullptr);
    input_limit::setGbkLimit(ddlb_pre->lineEdit(), 0);
    ddlb_pre->addItems({ u"500%"_s, u"200%"_s, u"150%"_s, u"125%"_s, u"100%"_s, u"75%"_s, u"50%"_s,
                         u"25%"_s, u"10%"_s });
    cb_1 = button(this, "cb_1", u"<"_s);
    cb_2 = button(this, "cb_2", u">"_s);
    em_1 = new QLineEdit(this);
    em_1->setObjectName(u"em_1"_s);
    em_1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Edit mask "###": up to three digits.
    // The step buttons lie over the box's ends; its text stays between them.
    em_1->setTextMargins(units::toPixelsX(78), 0, units::toPixelsX(82), 0);
    // The pattern also accepts an empty box, which scaleFromBox reads as 100.
    em_1->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), em_1));
    cb_option = button(this, "cb_option", u"打印参数"_s);
    cb_printer = button(this, "cb_printer", u"打印机"_s);
    cb_print = button(this, "cb_print", u"打印"_s);
    cb_exit = button(this, "cb_exit", u"退出"_s);
    cb_first = button(this, "cb_first", u"首页"_s);
    cb_prior = button(this, "cb_prior", u"上页"_s);
    cb_next = button(this, "cb_next", u"下页"_s);
    cb_last = button(this, "cb_last", u"末页"_s);
    // Every control but the content-scale box lies on top, so the step buttons cover its ends.
    em_1->lower();

    connect(dw_print, &DataWindowPreview::scrollVertical, this, &PreviewWindowBase::postSetPage);
    connect(dw_print, &DataWindowPreview::rowFocusChanged, this, &PreviewWindowBase::postSetPage);
    connect(cb_first, &QPushButton::clicked, this, &PreviewWindowBase::cb_first_clicked);
    connect(cb_prior, &QPushButton::clicked, this, &PreviewWindowBase::cb_prior_clicked);
    connect(cb_next, &QPushButton::clicked, this, &PreviewWindowBase::cb_next_clicked);
    connect(cb_last, &QPushButton::clicked, this, &PreviewWindowBase::cb_last_clicked);
    connect(cb_exit, &QPushButton::clicked, this, &PreviewWindowBase::cb_exit_clicked);
    connect(cbx_rule, &QCheckBox::clicked, this, &PreviewWindowBase::cbx_rule_clicked);
    connect(ddlb_pre, &QComboBox::textActivated, this, &PreviewWindowBase::ddlb_pre_modified);
    connect(ddlb_pre->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when focus leaves an untouched box, so the modified flag
        // picks out typed edits. Clearing it first keeps Enter followed by a focus change from
        // applying the same text twice.
        if (ddlb_pre->lineEdit()->isModified()) {
            ddlb_pre->lineEdit()->setModified(false);
            ddlb_pre_modified();
        }
    });
    connect(cb_1, &QPushButton::clicked, this, &PreviewWindowBase::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &PreviewWindowBase::cb_2_clicked);
    connect(em_1, &QLineEdit::editingFinished, this, [this] {
        // Typing sets this flag and setText clears it, so a value written by the step buttons is
        // not applied again when the box loses focus.
        if (em_1->isModified()) {
            em_1->setModified(false);
            em_1_modified();
        }
    });
    connect(cb_option, &QPushButton::clicked, this, &PreviewWindowBase::cb_option_clicked);
    connect(cb_printer, &QPushButton::clicked, this, &PreviewWindowBase::cb_printer_clicked);
    connect(cb_print, &QPushButton::clicked, this, &PreviewWindowBase::cb_print_clicked);
}

void PreviewWindowBase::place(QWidget *control, int x, int y, int width, int height)
{
    // The units are kept as given, even a negative size, so that moveX can place the control again
    // without converting back from pixels; only the size given to the widget is held at zero or
    // more.
    m_units.insert(control, QRect(x, y, width, height));
    units::place(control, x, y, std::max(0, width), std::max(0, height));
}

void PreviewWindowBase::moveX(QWidget *control, int x)
{
    // The control must have been placed before: an unknown one yields an empty rectangle and would
    // end up at y 0 with no size.
    const QRect r = m_units.value(control);
    place(control, x, r.y(), r.width(), r.height());
}

void PreviewWindowBase::openCopy(bool sortAndGroup)
{
    idw_data = &m_sourceStore;
    dw::DataStore *copy = dw_print->data();
    // The caller's DataWindow is only read: its definition and its rows, which the copy
    // shares until one side changes them.
    {
        // The guarded pointer is null when the caller passed a bare store or when the control has
        // been destroyed since.
        const WaitCursor wait(m_sourceControl);
        copy->copyFrom(*idw_data);
        if (sortAndGroup) {
            // Groups are formed from neighbouring rows with equal values, so the sort has to come
            // before groupCalc.
            copy->sort();
            dw_print->groupCalc();
        }
    }
    // Rulers start switched on to match cbx_rule, which the constructor checks.
    copy->modify(u"datawindow.print.preview=yes datawindow.print.preview.rulers=yes"_s);
    ue_set_page();
    setWindowTitle(copy->describe(u"datawindow.print.documentname"_s) + u"  预览"_s);
}

void PreviewWindowBase::disableWhenEmpty()
{
    const bool rows = dw_print->data()->rowCount() > 0;
    // Exit, the print options, the rulers and both scale boxes are not in this list and keep their
    // state.
    for (QPushButton *b : { cb_printer, cb_print, cb_first, cb_last, cb_prior, cb_next })
        b->setEnabled(rows);
}

void PreviewWindowBase::postSetPage()
{
    // Posted, so that it reads the pages once the move that raised it has finished; several
    // posts before it runs give one run.
    if (m_pagePosted)
        return;
    m_pagePosted = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the call, so that a move raised during ue_set_page posts a new run
        // instead of being dropped.
        m_pagePosted = false;
        ue_set_page();
    }, Qt::QueuedConnection);
}

void PreviewWindowBase::ue_set_page()
{
    const dw::DataStore *copy = dw_print->data();
    // describe answers in text, and toInt turns a text that is no number into 0. With the current
    // row on page 2 of 7 the box reads 2/7.
    ii_pagecount = qint16(copy->describe(u"evaluate('pagecount()',1)"_s).toInt());
    const int row = copy->getRow();
    const int page = copy->describe(u"evaluate('page()',"_s + QString::number(row) + u")"_s).toInt();
    em_page->setText(QString::number(page) + u'/' + QString::number(ii_pagecount));
}

void PreviewWindowBase::cb_first_clicked()
{
    dw_print->scrollToRow(0);
}

void PreviewWindowBase::cb_prior_clicked()
{
    dw_print->scrollPriorPage();
}

void PreviewWindowBase::cb_next_clicked()
{
    dw_print->scrollNextPage();
}

void PreviewWindowBase::cb_last_clicked()
{
    dw_print->scrollToRow(9999999);
}

void PreviewWindowBase::cb_exit_clicked()
{
    close();
}

void PreviewWindowBase::cbx_rule_clicked()
{
    dw_print->data()->setAttribute(u"datawindow.print.preview.rulers"_s,
                                   cbx_rule->isChecked() ? u"Yes"_s : u"No"_s);
}

std::optional<int> PreviewWindowBase::zoomFromText(const QString &text)
{
    // For example, "75%" gives 75, "7" is raised to 10 and "900" is lowered to 500, while "%50",
    // "abc" and "0" give nothing.
    const qsizetype percent = text.indexOf(u'%');
    bool ok = false;
    // Read as 64 bits, so that 99999999999 is still a number and ends at 500; one too long even
    // for that counts as no number.
    const qlonglong zoom = (percent < 0 ? text : text.left(percent)).trimmed().toLongLong(&ok);
    if (!ok || zoom <= 0)
        return std::nullopt;
    return int(std::clamp<qlonglong>(zoom, 10, 500));
}

void PreviewWindowBase::ddlb_pre_modified()
{
    // A text that names no zoom leaves the zoom as it is.
    if (const std::optional<int> zoom = zoomFromText(ddlb_pre->currentText()))
        dw_print->data()->setAttribute(u"datawindow.print.preview.zoom"_s, QString::number(*zoom));
}

void PreviewWindowBase::cb_1_clicked()
{
    // An empty box counts as 100, so the first step down gives 95. The lower bound is left to
    // scaleFromBox: a step from 50 writes 45, which it corrects to 50.
    if (em_1->text().isEmpty())
        em_1->setText(u"100"_s);
    em_1->setText(QString::number(em_1->text().toInt() - 5));
    // setText raises no editingFinished, so the new scale has to be applied by a direct call.
    em_1_modified();
}

void PreviewWindowBase::cb_2_clicked()
{
    if (em_1->text().isEmpty())
        em_1->setText(u"100"_s);
    // The box holds three digits: the steps stop at 999.
    em_1->setText(QString::number(std::min(999, em_1->text().toInt() + 5)));
    em_1_modified();
}

int PreviewWindowBase::scaleFromBox()
{
    // Only the lower end is corrected: 30 becomes 50, in the box as well as in the result. The
    // upper end rests on the box holding at most three digits.
    int scale = em_1->text().isEmpty() ? 100 : em_1->text().toInt();
    if (scale < 50) {
        em_1->setText(u"50"_s);
        scale = 50;
    }
    return scale;
}

void PreviewWindowBase::cb_option_clicked()
{
    const std::optional<PrintOptions> options = wf_run_print_setup();
    // A cancelled dialog or an unreadable answer leaves the earlier choice and the copy untouched.
    if (!options)
        return;
    ii_print_mode = qint16(options->mode);
    is_print_range = options->range;
    // Clamped before narrowing: 70000 copies become 999, where a bare cast to 16 bits would give
    // 4464.
    ii_print_copies = qint16(std::clamp(options->copies, 1, 999));
    dw::DataStore *copy = dw_print->data();
    copy->setAttribute(u"datawindow.print.copies"_s, QString::number(ii_print_copies));
    // Mode 2, a typed range, has no branch here; applyPrintChoice writes that range.
    if (ii_print_mode == 1) {
        // All pages: a range left by an earlier choice of the current page goes.
        copy->setAttribute(u"datawindow.print.page.range"_s, QString());
    } else if (ii_print_mode == 3) {
        // The current page is worked out now, so scrolling afterwards does not move the range. An
        // answer of "!" marks a failed expression, and the range then stays as it was.
        const int row = copy->getRow();
        const QString page = copy->describe(u"evaluate('page()',"_s + QString::number(row) + u")"_s);
        if (!page.isEmpty() && page != u"!"_s)
            copy->modify(u" datawindow.print.page.range = '"_s + page + u"'"_s);
    }
}

void PreviewWindowBase::cb_printer_clicked()
{
    dw_print->choosePrinter();
    // The repaint and the rewriting of the zoom follow whatever the user did in the printer
    // dialog.
    dw_print->viewport()->update();
    ddlb_pre_modified();
}

void PreviewWindowBase::applyPrintChoice()
{
    dw::DataStore *copy = dw_print->data();
    copy->setAttribute(u"datawindow.print.copies"_s, QString::number(ii_print_copies));
    // The ranges of modes 1 and 3 were settled in cb_option_clicked; writing is_print_range for
    // them would replace those with the dialog's range text.
    if (ii_print_mode == 2)
        copy->setAttribute(u"datawindow.print.page.range"_s, is_print_range);
}
