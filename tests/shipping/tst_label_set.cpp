/*
 * Tests the dialog that edits the address and telephone printed on shipping labels, kept in one
 * row of system_status. A test first puts that row into a known state with prepare(), then opens
 * the dialog through the menu with withDialog(), whose body acts as the user, and finally compares
 * the database, read by stored(), and the message boxes shown. The database comes from the session
 * that init() builds and logs in, so prepare() and stored() work only between init() and
 * cleanup(). The _data slots supply the table rows for the slots of the same name.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "shell/m_menu.h"
#include "shipping/w_label_set.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How the settings row stands before the dialog opens.
enum class Row { Values, Nulls, Missing };

// Snapshot of the settings as they stand in the database. The texts stay QVariants so that a NULL
// column can be told from an empty text, which save() depends on.
struct Stored
{
    // Counts the whole table, not just id 1, so a row wrongly added by a save shows up here.
    int rows;
    QVariant addr;
    QVariant tele;
};

} // namespace

// Makes Row known to Qt's meta-type system, through which test table columns pass. The macro has
// to stand at global scope, hence after the unnamed namespace closes.
Q_DECLARE_METATYPE(Row)

class TstLabelSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openAndLeave_data();
    void openAndLeave();
    void save_data();
    void save();
    void inputLimits_data();
    void inputLimits();
    void failedSave();
    void typingGoesToTheFirstBox();

private:
    void prepare(Row row);
    Stored stored();
    // Opens the dialog from the menu and runs body inside it; false when it did not open.
    bool withDialog(const std::function<void(QPointer<w_label_set>)> &body);

    // Created anew by init() and released by cleanup(), which Qt Test runs around every data row,
    // not just once per test function.
    std::unique_ptr<TestSession> m_session;
};

void TstLabelSet::init()
{
    Ui::scriptMessages();
    // Tests compare the exact number of boxes shown, so a message left from an earlier test would
    // spoil the count.
    MessageService::instance().clearShown();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstLabelSet::cleanup()
{
    m_session.reset();
}

// Brings the settings row into the given state by direct SQL. A failed QVERIFY returns only from
// this helper: the test is marked failed, but its caller still runs on.
void TstLabelSet::prepare(Row row)
{
    TestDatabase &db = m_session->db();
    switch (row) {
    case Row::Values:
        QVERIFY(db.exec(u"UPDATE system_status SET label_addr = '北京路1号', label_tele = '12345678' WHERE id = 1"_s));
        break;
    case Row::Nulls:
        QVERIFY(db.exec(u"UPDATE system_status SET label_addr = NULL, label_tele = NULL WHERE id = 1"_s));
        break;
    case Row::Missing:
        QVERIFY(db.exec(u"DELETE FROM system_status"_s));
        break;
    }
}

Stored TstLabelSet::stored()
{
    TestDatabase &db = m_session->db();
    return { db.count(u"system_status"_s), db.value(u"SELECT label_addr FROM system_status WHERE id = 1"_s),
             db.value(u"SELECT label_tele FROM system_status WHERE id = 1"_s) };
}

// The body has to be queued before the menu item is triggered, because triggering is what opens
// the dialog. The result is also false when a dialog is still open afterwards, so a true result
// shows both that the body started and that the window went away.
bool TstLabelSet::withDialog(const std::function<void(QPointer<w_label_set>)> &body)
{
    bool ran = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_label_set>(body, &ran));
    m_menu->item(u"m_工具.m_系统设置.m_发货标签设置"_s)->trigger();
    Ui::settle();
    return ran && !WindowManager::instance().find<w_label_set>();
}

void TstLabelSet::openAndLeave_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("tele");

    QTest::newRow("stored values, 退出") << Row::Values << false << u"北京路1号"_s << u"12345678"_s;
    QTest::newRow("stored values, close box") << Row::Values << true << u"北京路1号"_s << u"12345678"_s;
    QTest::newRow("NULL columns") << Row::Nulls << false << QString() << QString();
    QTest::newRow("no settings row") << Row::Missing << false << QString() << QString();
}

void TstLabelSet::openAndLeave()
{
    QFETCH(Row, row);
    QFETCH(bool, byCloseBox);
    QFETCH(QString, addr);
    QFETCH(QString, tele);

    prepare(row);
    // Taken before the dialog opens, so the comparison at the end covers NULL columns and the
    // missing row as well as real texts.
    const Stored before = stored();
    bool closedByUser = false;
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        QCOMPARE(w->kind(), Window::Kind::Response);
        QCOMPARE(w->windowTitle(), u"发货标签设置"_s);
        QCOMPARE(w->st_3->text(), u"请输入发货标签信息"_s);
        QCOMPARE(w->st_3->font().pointSize(), 12);
        QVERIFY(w->st_3->alignment().testFlag(Qt::AlignRight));
        QCOMPARE(w->st_1->text(), u"发货地址:"_s);
        QCOMPARE(w->st_2->text(), u"联系电话:"_s);
        QCOMPARE(w->st_1->font().pointSize(), 10);
        QCOMPARE(w->cb_1->text(), u"保存"_s);
        QCOMPARE(w->cb_2->text(), u"退出"_s);
        QCOMPARE(w->sle_1->text(), addr);
        QCOMPARE(w->sle_2->text(), tele);
        // With a default button, Enter in a text box could press it; the key presses below check
        // the same rule in action.
        QVERIFY(!w->cb_1->isDefault() && !w->cb_2->isDefault());
        QCOMPARE(w->sle_1->nextInFocusChain(), w->sle_2);
        if (row == Row::Values)
            Ui::grab(w, u"w_label_set"_s);

        // Edits are dropped on leaving; Enter and Esc press no button.
        Ui::type(w->sle_1, u"别的地址"_s);
        Ui::type(w->sle_2, u"999"_s);
        w->sle_2->setFocus();
        QTest::keyClick(w->sle_2, Qt::Key_Return);
        QTest::keyClick(w->sle_2, Qt::Key_Escape);
        Ui::settle();
        // Stops the body if Enter or Esc has closed the dialog, before w is used again;
        // closedByUser then stays false and the test fails below.
        QVERIFY(w);
        if (byCloseBox)
            w->close();
        else
            Ui::click(w->cb_2);
        // Lets the closing finish first: the QPointer turns null only once the window object is
        // destroyed, not when it is merely hidden.
        Ui::settle();
        closedByUser = w.isNull();
    }));
    QVERIFY(closedByUser);
    QVERIFY(Ui::boxes().isEmpty());
    const Stored after = stored();
    QCOMPARE(after.rows, before.rows);
    QCOMPARE(after.addr, before.addr);
    QCOMPARE(after.tele, before.tele);

    // The next opening reads the row afresh.
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        QCOMPARE(w->sle_1->text(), addr);
        QCOMPARE(w->sle_2->text(), tele);
    }));
}

void TstLabelSet::save_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("typeAddr"); // null: left as it opened
    QTest::addColumn<QString>("typeTele");
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("tele");

    QTest::newRow("typed") << Row::Values << u"上海市南京路100号"_s << u"021-5555"_s
                           << u"上海市南京路100号"_s << u"021-5555"_s;
    // Only the ordinary blank is trimmed, and only at the ends: the tab in front of "88 8"
    // survives while the blank behind it goes, and the inner blanks stay.
    QTest::newRow("only ASCII blanks at the ends go")
        << Row::Values << u"  甲 乙  "_s << u"\t88 8 "_s << u"甲 乙"_s << u"\t88 8"_s;
    QTest::newRow("full-width blanks stay")
        << Row::Values << u" \u3000城东\u3000 "_s << u"7 "_s << u"\u3000城东\u3000"_s << u"7"_s;
    QTest::newRow("emptied boxes store empty texts")
        << Row::Values << u""_s << u"   "_s << u""_s << u""_s;
    // Null texts mean nothing is typed, so this row shows that a plain save turns NULL columns
    // into empty texts.
    QTest::newRow("NULL columns saved untouched") << Row::Nulls << QString() << QString() << u""_s << u""_s;
}

void TstLabelSet::save()
{
    QFETCH(Row, row);
    QFETCH(QString, typeAddr);
    QFETCH(QString, typeTele);
    QFETCH(QString, addr);
    QFETCH(QString, tele);

    prepare(row);
    bool closedBySave = false;
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        if (!typeAddr.isNull())
            Ui::type(w->sle_1, typeAddr);
        if (!typeTele.isNull())
            Ui::type(w->sle_2, typeTele);
        Ui::click(w->cb_1);
        closedBySave = w.isNull();
    }));
    QVERIFY(closedBySave);
    QVERIFY(Ui::boxes().isEmpty());
    const Stored after = stored();
    QCOMPARE(after.rows, 1);
    QVERIFY(!after.addr.isNull());
    QVERIFY(!after.tele.isNull());
    QCOMPARE(after.addr.toString(), addr);
    QCOMPARE(after.tele.toString(), tele);
    // Asks the database itself whether an empty text was stored: in SQL a NULL never equals '', so
    // a NULL column would not be counted. One row exists, so the count is 1 or 0.
    QCOMPARE(m_session->db().value(u"SELECT COUNT(*) FROM system_status WHERE label_addr = '' OR label_tele = ''"_s).toInt(),
             addr.isEmpty() || tele.isEmpty() ? 1 : 0);

    // Without a settings row the save stores nothing, creates no row and says nothing.
    prepare(Row::Missing);
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        QVERIFY(w->sle_1->text().isEmpty());
        Ui::type(w->sle_1, u"南门"_s);
        Ui::click(w->cb_1);
        closedBySave = w.isNull();
    }));
    QVERIFY(closedBySave);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(stored().rows, 0);
}

// The limits count a Chinese character as two bytes and an ASCII one as one: 30 bytes for the
// address, 20 for the telephone. After 29 letters the Chinese character would reach 31 and is
// refused, but the "b" typed next still fits as byte 30.
void TstLabelSet::inputLimits_data()
{
    QTest::addColumn<bool>("telephone");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");

    const QString fifteen = u"一二三四五六七八九十一二三四五"_s;
    QTest::newRow("address: 15 Chinese characters") << false << fifteen + u"六"_s << fifteen;
    QTest::newRow("address: 30 ASCII characters")
        << false << QString(31, u'a') << QString(30, u'a');
    QTest::newRow("address: a Chinese character past byte 29")
        << false << QString(29, u'a') + u"中b"_s << QString(29, u'a') + u"b"_s;
    QTest::newRow("telephone: 10 Chinese characters")
        << true << u"一二三四五六七八九十百"_s << u"一二三四五六七八九十"_s;
    QTest::newRow("telephone: 20 digits") << true << QString(21, u'8') << QString(20, u'8');
}

void TstLabelSet::inputLimits()
{
    QFETCH(bool, telephone);
    QFETCH(QString, keys);
    QFETCH(QString, kept);

    prepare(Row::Nulls);
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        QLineEdit *box = telephone ? w->sle_2 : w->sle_1;
        box->setFocus();
        Ui::typeKeys(box, keys);
        QCOMPARE(box->text(), kept);
        Ui::click(w->cb_1);
    }));
    // The text cut by the box must also reach the database whole, so the column holds the full
    // permitted length.
    QCOMPARE((telephone ? stored().tele : stored().addr).toString(), kept);
}

void TstLabelSet::failedSave()
{
    prepare(Row::Values);
    // Has to follow prepare(), which itself updates system_status and would be refused too.
    QVERIFY(m_session->db().refuse(u"system_status"_s, u"UPDATE"_s, u"status_keep"_s));

    bool closedBySave = false;
    QVERIFY(withDialog([&](QPointer<w_label_set> w) {
        Ui::type(w->sle_1, u"新地址"_s);
        Ui::click(w->cb_1);
        closedBySave = w.isNull();
    }));
    // The dialog closes even though the save failed; the user learns of it only from the warning
    // box.
    QVERIFY(closedBySave);
    const auto &shown = Ui::boxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, u"警告"_s);
    QCOMPARE(shown[0].text, u"在保存数据时产生错误,保存失败"_s);
    QCOMPARE(shown[0].buttons, MessageButtons::OK);
    QCOMPARE(stored().addr.toString(), u"北京路1号"_s);
    // A failed save must leave the shared connection in automatic commit mode, or later statements
    // would stay in an open transaction.
    QVERIFY(sqlca.autoCommit());
}

void TstLabelSet::typingGoesToTheFirstBox()
{
    // Without a settings row the boxes open empty, so the first one must hold exactly the typed
    // text.
    prepare(Row::Missing);
    QVERIFY(withDialog([](QPointer<w_label_set> w) {
        // Key presses go to the active window, so typing earlier could miss the dialog.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Straight from the keyboard, with nothing clicked first.
        User::type(u"Road 1"_s);
        QCOMPARE(w->sle_1->text(), u"Road 1"_s);
        QCOMPARE(QApplication::focusWidget(), w->sle_1);
    }));
}

QTEST_MAIN(TstLabelSet)
#include "tst_label_set.moc"
