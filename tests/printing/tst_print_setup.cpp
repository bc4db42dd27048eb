/*
 * Plays scripted clicks and keys in the modal print options dialog and checks what it leaves in
 * the shared `message`: a number of 0 for OK or -1 for a cancel, and an answer text. Tests hand
 * their steps to run(), which arms them before opening the dialog, because the open call returns
 * only after the dialog has closed. Since `message` outlives the dialog, it is cleared before each
 * test and often set to a marker value before the steps run.
 */
#include "printing/w_print_setup.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

// The print options dialog as the preview's options button opens it: the test clicks and
// types inside the modal dialog, then reads the answer from `message`.
class TstPrintSetup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Ui::scriptMessages();
        message.clear();
    }
    void cleanup() { Ui::closeAllWindows(); }
    void answers_data();
    void answers();
    void refusals_data();
    void refusals();
    void cancelAndCloseBox();
    void copiesSpinStopsAtOne();
    void copiesCheckedOnLeaving_data();
    void copiesCheckedOnLeaving();

private:
    // Opens the dialog and runs `steps` in it; returns what the dialog still shows open.
    void run(const std::function<void(QPointer<w_print_setup>)> &steps);
};

// The steps get a QPointer, which turns null when the dialog is destroyed, so they can check `!d`
// after OK. They may capture the caller's locals by reference, since run() returns only after they
// have finished. A failed QVERIFY inside leaves just the lambda: the failure is recorded, but the
// calling test goes on.
void TstPrintSetup::run(const std::function<void(QPointer<w_print_setup>)> &steps)
{
    WindowManager::instance().driveNextResponse([steps](Window *w) {
        const QPointer<w_print_setup> dialog = qobject_cast<w_print_setup *>(w);
        QVERIFY(dialog);
        // Without exposure the steps still run; the warning hints at why later clicks or focus
        // checks may fail.
        if (!QTest::qWaitForWindowExposed(dialog))
            qWarning("print options dialog not exposed");
        steps(dialog);
        // A dialog the steps left open is closed by its close box.
        if (dialog && !dialog->isClosing())
            dialog->close();
    });
    QCOMPARE(WindowManager::instance().open<w_print_setup>(), nullptr);
}

void TstPrintSetup::answers_data()
{
    // The answer reads kind&range&copies: kind 1 is all pages with a range of 0, 2 is a typed
    // range, 3 is the current page with nothing between the ampersands. So range 5-12 in 2 copies
    // gives "2&5-12&2".
    QTest::addColumn<QString>("choice"); // all, current, range, range-then-all
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("answer");
    // "none" matches no branch in answers(), so OK sends the dialog's defaults.
    QTest::newRow("OK at once") << u"none"_s << QString() << QString() << u"1&0&1"_s;
    QTest::newRow("current page, 3 copies") << u"current"_s << QString() << u"3"_s << u"3&&3"_s;
    QTest::newRow("range 5-12, 2 copies") << u"range"_s << u"5-12"_s << u"2"_s << u"2&5-12&2"_s;
    // An empty range box falls back to all pages: kind 1 and range 0, while the 4 copies are kept.
    QTest::newRow("range left empty") << u"range"_s << QString() << u"4"_s << u"1&0&4"_s;
    QTest::newRow("blanks kept as typed") << u"range"_s << u" 1, 3 - 5 "_s << u"1"_s << u"2& 1, 3 - 5 &1"_s;
    QTest::newRow("blanks only ask for all") << u"range"_s << u"   "_s << u"1"_s << u"1&0&1"_s;
    QTest::newRow("range typed, then all") << u"range-then-all"_s << u"2-3"_s << u"1"_s << u"1&0&1"_s;
    QTest::newRow("leading zeros of copies dropped") << u"none"_s << QString() << u"007"_s << u"1&0&7"_s;
}

void TstPrintSetup::answers()
{
    QFETCH(QString, choice);
    QFETCH(QString, range);
    QFETCH(QString, copies);
    QFETCH(QString, answer);
    message.number_arg = -1; // an earlier cancel must not read as this answer
    QString leftInBox;
    run([&](QPointer<w_print_setup> d) {
        QVERIFY(d->rb_all->isChecked());
        QVERIFY(!d->sle_page_range->isEnabled());
        QCOMPARE(d->em_copy->text(), u"1"_s);
        if (choice == u"current"_s)
            Ui::click(d->rb_curr);
        // Matches "range" and "range-then-all"; the second goes on to click rb_all with text still
        // in the range box.
        if (choice.startsWith(u"range"_s)) {
            Ui::click(d->rb_range);
            QVERIFY(d->sle_page_range->isEnabled());
            Ui::type(d->sle_page_range, range);
        }
        if (choice == u"range-then-all"_s)
            Ui::click(d->rb_all);
        if (!copies.isEmpty())
            Ui::type(d->em_copy, copies);
        // Read before OK, because the dialog is gone afterwards. For "range-then-all" it must
        // still be "2-3": choosing all pages drops the range from the answer but leaves the typed
        // text in the box.
        leftInBox = d->sle_page_range->text();
        Ui::click(d->cb_1);
        QVERIFY(!d);
    });
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(message.number_arg, 0.0);
    QCOMPARE(message.text_arg, answer);
    QCOMPARE(leftInBox, range);
}

void TstPrintSetup::refusals_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<bool>("onLeaving"); // reported when the box is left, before OK
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectedAt"); // 0-based; -1 when the copies box is meant
    // The message counts characters from 1 and the selection from 0, so at(n) is paired with n -
    // 1: in "12-5" the 5 is character 4 and selectionStart is 3.
    const auto at = [](int n) { return u"页码范围中第%1位是非法字符，请修改!!!"_s.arg(n); };
    QTest::newRow("full-width comma") << u"1，3"_s << u"1"_s << true << at(2) << 1;
    QTest::newRow("the hint's own example") << u"1，3，5-12"_s << u"1"_s << true << at(2) << 1;
    QTest::newRow("letter first") << u"a1"_s << u"1"_s << true << at(1) << 0;
    QTest::newRow("ampersand") << u"1&2"_s << u"1"_s << true << at(2) << 1;
    QTest::newRow("Chinese") << u"12页"_s << u"1"_s << true << at(3) << 2;
    // In this row and the next three the characters are allowed and only their arrangement or
    // value is wrong, so leaving the box reports nothing and OK does.
    QTest::newRow("range ends early") << u"5-"_s << u"1"_s << false << at(2) << 1;
    QTest::newRow("descending range") << u"12-5"_s << u"1"_s << false << at(4) << 3;
    QTest::newRow("page zero") << u"0"_s << u"1"_s << false << at(1) << 0;
    QTest::newRow("double comma") << u"1,,2"_s << u"1"_s << false << at(3) << 2;
    QTest::newRow("zero copies") << u"1"_s << u"0"_s << true << u"打印份数应该是大于或等于1的数值!!!"_s << -1;
    QTest::newRow("no copies") << u"1"_s << QString() << true << u"打印份数应该是大于或等于1的数值!!!"_s << -1;
}

void TstPrintSetup::refusals()
{
    QFETCH(QString, range);
    QFETCH(QString, copies);
    QFETCH(bool, onLeaving);
    QFETCH(QString, text);
    QFETCH(int, selectedAt);
    message.text_arg = u"earlier"_s;
    run([&](QPointer<w_print_setup> d) {
        Ui::click(d->rb_range);
        Ui::type(d->sle_page_range, range);
        Ui::type(d->em_copy, copies);   // leaves the range box
        Ui::settle();
        // The copies rows skip this: their fault is in the box that was typed in last, and
        // copiesCheckedOnLeaving() tests leaving it.
        if (selectedAt >= 0) {
            QCOMPARE(Ui::boxes().size(), onLeaving ? 1 : 0);
            if (onLeaving) {
                QCOMPARE(Ui::lastBoxText(), text);
                QCOMPARE(d->sle_page_range->selectionStart(), selectedAt);
                QCOMPARE(d->sle_page_range->selectedText().size(), 1);
            }
        }
        // Drops the box already counted, so the single box expected below must come from OK.
        MessageService::instance().clearShown();
        // OK refuses it too: the dialog stays open, the text stays as typed.
        Ui::click(d->cb_1);
        QVERIFY(d);
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::lastBoxText(), text);
        QCOMPARE(d->sle_page_range->text(), range);
        if (selectedAt >= 0)
            QCOMPARE(d->sle_page_range->selectionStart(), selectedAt);
        else
            QVERIFY(d->em_copy->hasFocus() || QApplication::focusWidget() == d->em_copy);
    });
    // Closed by its close box: a cancel, never the earlier answer.
    QCOMPARE(message.number_arg, -1.0);
    // A cancel sets only the number and leaves the text as it was, so the number has to be read
    // first.
    QCOMPARE(message.text_arg, u"earlier"_s);
}

void TstPrintSetup::cancelAndCloseBox()
{
    // There are three ways to cancel: cb_2, Escape and the close box. The number is set back to 0
    // between them, so a -1 left by the one before cannot pass.
    message.text_arg = u"1&0&1"_s;
    run([](QPointer<w_print_setup> d) { Ui::click(d->cb_2); });
    QCOMPARE(message.number_arg, -1.0);
    QCOMPARE(message.text_arg, u"1&0&1"_s);

    message.number_arg = 0;
    run([](QPointer<w_print_setup> d) { QTest::keyClick(d, Qt::Key_Escape); });
    QCOMPARE(message.number_arg, -1.0);

    message.number_arg = 0;
    // Empty steps leave the dialog open, so run() closes it.
    run([](w_print_setup *) {});
    QCOMPARE(message.number_arg, -1.0);

    // Enter presses OK.
    run([](QPointer<w_print_setup> d) { QTest::keyClick(d, Qt::Key_Return); });
    // The number was -1 from the close above, so the 0 comes from Enter.
    QCOMPARE(message.number_arg, 0.0);
    QCOMPARE(message.text_arg, u"1&0&1"_s);
}

void TstPrintSetup::copiesSpinStopsAtOne()
{
    run([](QPointer<w_print_setup> d) {
        auto buttons = d->em_copy->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 2);
        // The buttons are told apart by their arrows, so the order of the children does not
        // matter.
        QToolButton *up = buttons.at(0)->arrowType() == Qt::UpArrow ? buttons.at(0) : buttons.at(1);
        QToolButton *down = up == buttons.at(0) ? buttons.at(1) : buttons.at(0);
        // Down at 1 stays at 1; two ups then give 3.
        Ui::click(down);
        QCOMPARE(d->em_copy->text(), u"1"_s);
        Ui::click(up);
        Ui::click(up);
        QCOMPARE(d->em_copy->text(), u"3"_s);
        // Four digits are typed, but only three characters may remain.
        Ui::typeKeys(d->em_copy, u"9999"_s);
        QCOMPARE(d->em_copy->text().size(), 3);
        Ui::grab(d, u"print_setup"_s);
        Ui::click(d->cb_2);
    });
}

// The macro needs only the class declaration, so the slots defined below it run as well.
QTEST_MAIN(TstPrintSetup)
void TstPrintSetup::copiesCheckedOnLeaving_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("copies");
    // Tab goes on to 确定, Shift+Tab back to the range box: either way the box is left.
    QTest::newRow("0, Tab") << int(Qt::Key_Tab) << u"0"_s;
    QTest::newRow("0, Shift+Tab") << int(Qt::Key_Backtab) << u"0"_s;
    QTest::newRow("empty, Tab") << int(Qt::Key_Tab) << QString();
}

void TstPrintSetup::copiesCheckedOnLeaving()
{
    QFETCH(int, key);
    QFETCH(QString, copies);
    run([&](QPointer<w_print_setup> d) {
        User::clickAt(d->em_copy);
        // The box holds the single character "1", so one Backspace from the end empties it, and a
        // null `copies` then leaves it empty.
        User::key(Qt::Key_End);
        User::key(Qt::Key_Backspace);
        User::type(copies);
        QCOMPARE(d->em_copy->text(), copies);
        // Typing alone reports nothing; the check comes with the key that leaves the box.
        QVERIFY(Ui::boxes().isEmpty());
        User::key(key);
        Ui::settle();
        // Refused as the box is left, not only at 确定; the focus is back in it, as typed.
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::lastBoxText(), u"打印份数应该是大于或等于1的数值!!!"_s);
        QCOMPARE(QApplication::focusWidget(), d->em_copy);
        QCOMPARE(d->em_copy->text(), copies);
        QVERIFY(d);
        Ui::click(d->cb_2);
    });
}

#include "tst_print_setup.moc"
