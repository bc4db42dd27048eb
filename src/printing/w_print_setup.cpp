#include "printing/w_print_setup.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/page_range.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

bool isRangeCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'-' || c == u',';
}

} // namespace

w_print_setup::w_print_setup()
    : Window(Kind::Response)
{
    setObjectName(u"w_print_setup"_s);
    setWindowTitle(u"打印机设置"_s);
    window_style::apply(this, 1737, 1052, { .fixedSize = true, .fontSize = 9 });

    gb_2 = controls::groupBox(this, u"gb_2"_s, u"副本"_s, 46, 632, 1243, 184);
    gb_1 = controls::groupBox(this, u"gb_1"_s, u"页面范围"_s, 46, 36, 1243, 560);
    rb_all = controls::radioButton(this, u"rb_all"_s, u"全部(&A)"_s, 114, 120, 302, 76);
    rb_range = controls::radioButton(this, u"rb_range"_s, u"页码范围(&G)"_s, 110, 288, 411, 76);
    sle_page_range = controls::singleLineEdit(this, u"sle_page_range"_s, 503, 288, 709, 76);
    st_1 = controls::staticText(this, u"st_1"_s, u"请键入页码和用“－”或“，”分隔的页码范"_s, 119, 412, 1111, 76);
    st_2 = controls::staticText(this, u"st_2"_s, u"围（例如：1，3，5-12）。"_s, 119, 468, 672, 76);
    st_3 = controls::staticText(this, u"st_3"_s, u"打印份数"_s, 142, 712, 247, 64);
    em_copy = controls::singleLineEdit(this, u"em_copy"_s, 407, 700, 475, 76);
    rb_curr = controls::radioButton(this, u"rb_curr"_s, u"当前页(&e)"_s, 114, 204, 357, 76);
    cb_1 = controls::commandButton(this, u"cb_1"_s, u"确定"_s, 1353, 64, 334, 100);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"放弃"_s, 1353, 188, 334, 100);
    cb_1->setDefault(true);

    // Every control but the group boxes lies above its group box.
    for (QWidget *w : std::initializer_list<QWidget *> { rb_all, rb_range, sle_page_range, st_1, st_2,
                                                         st_3, em_copy, rb_curr, cb_1, cb_2 })
        w->raise();
    for (QRadioButton *rb : { rb_all, rb_curr, rb_range })
        rb->setFocusPolicy(Qt::ClickFocus);
    st_1->setEnabled(false);
    st_2->setEnabled(false);
    st_3->setEnabled(false);

    // The copies box: at most three digits, with spin buttons that step by one and stop at 1.
    em_copy->setText(u"1"_s);
    em_copy->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,3}"_s), em_copy));
    const int arrowWidth = units::toPixelsX(64);
    em_copy->setTextMargins(0, 0, arrowWidth, 0);
    m_copyUp = new QToolButton(em_copy);
    m_copyDown = new QToolButton(em_copy);
    m_copyUp->setArrowType(Qt::UpArrow);
    m_copyDown->setArrowType(Qt::DownArrow);
    const int h = em_copy->height() / 2;
    m_copyUp->setGeometry(em_copy->width() - arrowWidth - 1, 1, arrowWidth, h - 1);
    m_copyDown->setGeometry(em_copy->width() - arrowWidth - 1, h, arrowWidth, em_copy->height() - h - 1);
    m_copyUp->setFocusPolicy(Qt::NoFocus);
    m_copyDown->setFocusPolicy(Qt::NoFocus);
    connect(m_copyUp, &QToolButton::clicked, this, [this] { stepCopies(1); });
    connect(m_copyDown, &QToolButton::clicked, this, [this] { stepCopies(-1); });

    setTabOrders({ { sle_page_range, 30 }, { em_copy, 40 }, { cb_1, 50 }, { cb_2, 60 } });

    connect(rb_all, &QRadioButton::clicked, this, &w_print_setup::rb_all_clicked);
    connect(rb_curr, &QRadioButton::clicked, this, &w_print_setup::rb_curr_clicked);
    connect(rb_range, &QRadioButton::clicked, this, &w_print_setup::rb_range_clicked);
    connect(sle_page_range, &QLineEdit::textEdited, this, [this] { m_rangeModified = true; });
    connect(cb_1, &QPushButton::clicked, this, &w_print_setup::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_print_setup::cb_2_clicked);
    sle_page_range->installEventFilter(this);
    em_copy->installEventFilter(this);
}

void w_print_setup::onOpen()
{
    ii_print_mode = 1;
    ii_print_copies = 1;
    rb_all->setChecked(true);
    sle_page_range->setEnabled(false);
    move(0, 0);
}

void w_print_setup::onClose()
{
    // Closing by the close box answers like cancel, so that no earlier answer left in the
    // message object is taken for this one.
    if (!m_answered)
        message.number_arg = -1;
}

void w_print_setup::rb_all_clicked()
{
    ii_print_mode = 1;
    sle_page_range->setEnabled(false);
}

void w_print_setup::rb_curr_clicked()
{
    ii_print_mode = 3;
    sle_page_range->setEnabled(false);
}

void w_print_setup::rb_range_clicked()
{
    ii_print_mode = 2;
    sle_page_range->setEnabled(true);
    sle_page_range->setFocus();
}

bool w_print_setup::sle_page_range_modified()
{
    const QString text = sle_page_range->text();
    for (int i = 0; i < text.size(); ++i) {
        if (isRangeCharacter(text.at(i)))
            continue;
        const QScopedValueRollback<bool> checking(m_checking, true);
        message_box::show(u"提示"_s, u"页码范围中第%1位是非法字符，请修改!!!"_s.arg(i + 1));
        sle_page_range->setFocus();
        sle_page_range->setSelection(i, 1);
        return false;
    }
    return true;
}

bool w_print_setup::em_copy_losefocus()
{
    if (em_copy->text().toInt() >= 1)
        return true;
    const QScopedValueRollback<bool> checking(m_checking, true);
    message_box::show(u"提示"_s, u"打印份数应该是大于或等于1的数值!!!"_s);
    em_copy->setFocus();
    return false;
}

void w_print_setup::cb_1_clicked()
{
    if (ii_print_mode == 1)
        is_print_range = u"0"_s;
    if (ii_print_mode == 2) {
        is_print_range = sle_page_range->text();
        // Nothing but blanks names no page: it asks for all pages as an empty box does.
        if (is_print_range.trimmed().isEmpty()) {
            ii_print_mode = 1;
            is_print_range = u"0"_s;
        } else {
            // A range the preview could not print is refused here, at the character where it
            // goes wrong, instead of printing something else or nothing.
            if (!sle_page_range_modified())
                return;
            int position = 0;
            if (!PageRange::parse(is_print_range, &position).isValid()) {
                // A range that ends too early is reported at its last character.
                position = qMin<int>(position, int(is_print_range.size()));
                const QScopedValueRollback<bool> checking(m_checking, true);
                message_box::show(u"提示"_s, u"页码范围中第%1位是非法字符，请修改!!!"_s.arg(position));
                sle_page_range->setFocus();
                sle_page_range->setSelection(position - 1, 1);
                return;
            }
        }
    }
    // Zero or no copies would print nothing while reporting a print.
    if (!em_copy_losefocus())
        return;
    ii_print_copies = qint16(em_copy->text().toInt());
    m_answered = true;
    message.number_arg = 0;
    closeWithReturn(QString::number(ii_print_mode) + u"&"_s + is_print_range + u"&"_s
                    + QString::number(ii_print_copies));
}

void w_print_setup::cb_2_clicked()
{
    m_answered = true;
    closeWithReturn(-1.0);
}

void w_print_setup::stepCopies(int delta)
{
    const int value = qBound(1, em_copy->text().toInt() + delta, 999);
    em_copy->setText(QString::number(value));
}

bool w_print_setup::eventFilter(QObject *watched, QEvent *event)
{
    // The checks run once the focus has moved on, as the events of leaving a box do, so that
    // putting the focus back and selecting the refused character is what stays.
    // When a click on OK took the focus, OK runs the same check itself and reports once; the
    // focus tabbed onto OK presses nothing, so leaving that way is checked here. A dialog that
    // closed meanwhile checks nothing.
    if (event->type() == QEvent::FocusOut && !m_checking) {
        // While the focus-out event is delivered, the application's focus widget is already
        // the one that takes the focus.
        const bool toOk = QApplication::focusWidget() == cb_1
            && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        const auto leftFor = [this, toOk] { return toOk || isClosing(); };
        if (watched == sle_page_range && m_rangeModified) {
            m_rangeModified = false;
            QMetaObject::invokeMethod(this, [this, leftFor] {
                if (!leftFor())
                    sle_page_range_modified();
            }, Qt::QueuedConnection);
        } else if (watched == em_copy) {
            QMetaObject::invokeMethod(this, [this, leftFor] {
                if (!leftFor())
                    em_copy_losefocus();
            }, Qt::QueuedConnection);
        }
    }
    return Window::eventFilter(watched, event);
}

void w_print_setup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cb_2->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in the range box first runs its check, as leaving it would.
        if (sle_page_range->hasFocus() && m_rangeModified) {
            m_rangeModified = false;
            if (!sle_page_range_modified())
                return;
        }
        cb_1->click();
        return;
    }
    Window::keyPressEvent(event);
}
