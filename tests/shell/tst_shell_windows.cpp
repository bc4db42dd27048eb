/*
 * Drives three windows reached from the main window's menu against a test database: the system
 * initialisation that empties the business tables, the about box and the help page. Each test logs
 * in through the shared m_session, triggers a menu item by its path, fetches the window from
 * WindowManager and checks what it shows. The initialisation tests also compare the tables before
 * and after the click. Message boxes are answered from a queue and recorded by MessageService, so
 * an answer has to be queued before the click that raises the question.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/w_about.h"
#include "shell/w_help.h"
#include "shell/w_init_system.h"
#include "shell/w_main_window.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TstShellWindows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and before every data row, so each row of
    // initialise() works with a session of its own.
    void init();
    void cleanup();
    // Qt Test pairs this with initialise() by the _data suffix and runs that function once per row
    // added here.
    void initialise_data();
    void initialise();
    void initialisationOutlivesFrameAndRetries();
    void aboutBox();
    void helpPage();

private:
    // Business documents, master data and the label sender row, as a desk in use has them.
    void fillDesk();
    // Makes every DELETE of repair orders fail, as a database that refuses it would.
    bool refuseRepairDeletes();
    // Undoes refuseRepairDeletes() within one test, so that a retry can succeed.
    bool allowRepairDeletes();
    // A snapshot of what the initialisation may delete and what it has to leave alone. Taken
    // before and after the click, it shows whether a failed run left anything changed.
    struct Counts
    {
        int sendw_detail, sendw, rplreg, customer, userinfo;
        QString label;
        bool operator==(const Counts &) const = default;
    };
    Counts counts();
    // Logs in and opens the window through the menu. Returns null if the log-in fails or no such
    // window is open afterwards, so callers check the result.
    w_init_system *openInitialisation();

    std::unique_ptr<TestSession> m_session;
};

void TstShellWindows::init()
{
    Ui::scriptMessages();
    MessageService::instance().clearShown();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
}

void TstShellWindows::cleanup()
{
    m_session.reset();
}

// Returns void because QVERIFY leaves a function by a plain return; the helpers that return bool
// leave the checking to their caller.
void TstShellWindows::fillDesk()
{
    TestDatabase &db = m_session->db();
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name) VALUES ('00001', '甲公司')"_s));
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name) VALUES ('00002', '乙公司')"_s));
    QVERIFY(db.exec(u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_status) VALUES ('26000001', '显示器', '正在返修')"_s));
    QVERIFY(db.exec(u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_status) VALUES ('26000002', '键盘', '等待处理')"_s));
    QVERIFY(db.exec(u"INSERT INTO sendw (sd_id, sd_name, sd_status) VALUES ('00001', '甲公司', '已经发货')"_s));
    QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 1, '26000001')"_s));
    QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 2, '26000002')"_s));
    // An UPDATE, so it relies on the row with id 1 being there already. counts() reads the two
    // values back as one string, 北京路1号/12345678.
    QVERIFY(db.exec(u"UPDATE system_status SET label_addr = '北京路1号', label_tele = '12345678' WHERE id = 1"_s));
}

bool TstShellWindows::refuseRepairDeletes()
{
    // The trigger name has to match the one allowRepairDeletes() drops.
    return m_session->db().refuse(u"rplreg"_s, u"DELETE"_s, u"rplreg_keep"_s);
}

bool TstShellWindows::allowRepairDeletes()
{
    // In PostgreSQL a trigger name belongs to its table, so DROP TRIGGER has to name the table
    // too; the other branch gives the trigger name alone.
    return TestDatabase::isPostgreSql()
        ? m_session->db().exec(u"DROP TRIGGER rplreg_keep ON rplreg"_s)
        : m_session->db().exec(u"DROP TRIGGER rplreg_keep"_s);
}

TstShellWindows::Counts TstShellWindows::counts()
{
    TestDatabase &db = m_session->db();
    // The values fill Counts by position. The five numbers share one type, so a swapped pair would
    // still compile; keep them in the order of the declaration. Joining address and telephone lets
    // one comparison cover both columns.
    return { db.count(u"sendw_detail"_s), db.count(u"sendw"_s), db.count(u"rplreg"_s),
             db.count(u"customer"_s), db.count(u"userinfo"_s),
             db.value(u"SELECT label_addr || '/' || label_tele FROM system_status WHERE id = 1"_s).toString() };
}

w_init_system *TstShellWindows::openInitialisation()
{
    if (!m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword))
        return nullptr;
    m_menu->item(u"m_工具.m_系统设置.m_初始化系统"_s)->trigger();
    return WindowManager::instance().find<w_init_system>();
}

void TstShellWindows::initialise_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<int>("answer"); // 0: none queued, the default button answers
    QTest::addColumn<QString>("refuse"); // "statement": the repair orders' DELETE; "commit": the COMMIT
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("yes") << true << 1 << QString() << true << u"提示"_s << u"所有单据已被清除"_s;
    // Deleting from tables without rows has to count as success, not as an error.
    QTest::newRow("yes, tables already empty")
        << false << 1 << QString() << true << u"提示"_s << u"所有单据已被清除"_s;
    QTest::newRow("no") << true << 2 << QString() << false << u"提示"_s << u"此操作已被取消"_s;
    // With nothing queued the box falls back on its default, button 2, so the outcome has to equal
    // that of the "no" row.
    QTest::newRow("default button is no")
        << true << 0 << QString() << false << u"提示"_s << u"此操作已被取消"_s;
    // The shipping orders are already deleted when the refusal comes. Expecting emptied to be
    // false therefore demands that those deletes are rolled back as well.
    QTest::newRow("repair orders refused after shipping orders deleted")
        << true << 1 << u"statement"_s << false << u"警告"_s << u"在清理单据时产生错误,操作失败"_s;
    // Added on PostgreSQL only, which makes six rows there and five elsewhere. Here every DELETE
    // succeeds, so the error can only be noticed by checking the result of the COMMIT.
    if (TestDatabase::isPostgreSql())
        QTest::newRow("every delete done, the COMMIT refused")
            << true << 1 << u"commit"_s << false << u"警告"_s << u"在清理单据时产生错误,操作失败"_s;
}

void TstShellWindows::initialise()
{
    QFETCH(bool, withRows);
    QFETCH(int, answer);
    QFETCH(QString, refuse);
    QFETCH(bool, emptied);
    QFETCH(QString, title);
    QFETCH(QString, text);

    if (withRows)
        fillDesk();
    if (refuse == u"statement"_s)
        QVERIFY(refuseRepairDeletes());
    else if (refuse == u"commit"_s)
        QVERIFY(m_session->db().refuseAtCommit(u"rplreg"_s, u"DELETE"_s, u"keep_at_commit"_s));
    // Taken after the rows and the trigger are in place and before the log-in, so that a
    // difference later on comes from the program and not from the preparation.
    const Counts before = counts();

    w_init_system *w = openInitialisation();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"系统初始化操作"_s);
    QCOMPARE(w->kind(), Window::Kind::Main);
    QCOMPARE(w->gb_1->title(), u"初始化操作警告"_s);
    QCOMPARE(w->st_1->text(), u"1.此操作将删除所有发货单及其相关数据"_s);
    QCOMPARE(w->st_2->text(), u"2.此操作将删除所有已登记的返修品资料"_s);
    QCOMPARE(w->st_3->text(), u"3.建议在进行此操作前,关闭其它窗口"_s);
    QCOMPARE(w->cb_1->text(), u"确定"_s);
    QCOMPARE(w->cb_2->text(), u"取消"_s);
    Ui::grab(w, u"w_init_system"_s);

    // Drops anything recorded so far, so that the count of two below covers the click alone.
    MessageService::instance().clearShown();
    if (answer)
        MessageService::instance().answerNext(answer);
    Ui::click(w->cb_1);

    const auto &shown = Ui::boxes();
    // One question and one outcome in every row: answering no also ends in a second box, the one
    // that reports the cancellation.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].title, u"警告"_s);
    QCOMPARE(shown[0].text, u"此操作将删除所有单据,您要继续吗?"_s);
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    QCOMPARE(shown[0].defaultButton, 2);
    QCOMPARE(shown[1].title, title);
    QCOMPARE(shown[1].text, text);
    // Checked after success, failure and cancellation alike: none of these paths may leave the
    // connection inside an open transaction.
    QVERIFY(sqlca.autoCommit());

    const Counts after = counts();
    if (emptied) {
        QCOMPARE(after.sendw_detail, 0);
        QCOMPARE(after.sendw, 0);
        QCOMPARE(after.rplreg, 0);
        QCOMPARE(after.customer, before.customer);
        QCOMPARE(after.userinfo, before.userinfo);
        QCOMPARE(after.label, before.label);
        Ui::settle();
        QVERIFY(!WindowManager::instance().find<w_init_system>());
    } else {
        // Compares the whole snapshot, so a single table or label that was not restored fails the
        // row.
        QVERIFY(after == before);
        // Unless the work succeeded, the same window stays open for another try.
        QCOMPARE(WindowManager::instance().find<w_init_system>(), w);
    }
    // Comparing before with after would also pass if both labels were empty; this pins the actual
    // value.
    if (withRows)
        QCOMPARE(after.label, u"北京路1号/12345678"_s);
    // Later statements commit by themselves again.
    QCOMPARE(sqlca.execute(u"DELETE FROM customer WHERE cust_id = '00002'"_s) >= 0, true);
    // With rows the count goes from 2 to 1. Without them the DELETE finds no 00002, which still
    // counts as success, and the number stays as it was.
    QCOMPARE(m_session->db().count(u"customer"_s), before.customer - (withRows ? 1 : 0));
}

void TstShellWindows::initialisationOutlivesFrameAndRetries()
{
    fillDesk();
    QVERIFY(refuseRepairDeletes());
    w_init_system *w = openInitialisation();
    QVERIFY(w);
    w_main_window *frame = WindowManager::instance().find<w_main_window>();
    QVERIFY(frame);

    // Its own window: the frame closes, it stays.
    frame->close();
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_main_window>());
    QCOMPARE(WindowManager::instance().find<w_init_system>(), w);

    MessageService::instance().clearShown();
    MessageService::instance().answerNext(1);
    Ui::click(w->cb_1);
    QCOMPARE(Ui::lastBoxText(), u"在清理单据时产生错误,操作失败"_s);
    // Both details from fillDesk() are still there, so the failed run has undone its own deletes.
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), 2);

    // A second press asks again and runs the whole work again.
    QVERIFY(allowRepairDeletes());
    // Cleared again, because the boxes of the failed first press would otherwise be counted with
    // those of the second.
    MessageService::instance().clearShown();
    MessageService::instance().answerNext(1);
    Ui::click(w->cb_1);
    QCOMPARE(Ui::boxes().size(), 2);
    QCOMPARE(Ui::boxes().first().text, u"此操作将删除所有单据,您要继续吗?"_s);
    QCOMPARE(Ui::lastBoxText(), u"所有单据已被清除"_s);
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), 0);
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
    QCOMPARE(m_session->db().count(u"rplreg"_s), 0);
    QCOMPARE(m_session->db().count(u"customer"_s), 2);
}

void TstShellWindows::aboutBox()
{
    w_main_window *frame = m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    m_menu->item(u"m_帮助.m_关于软件"_s)->trigger();
    auto *about = WindowManager::instance().find<w_about>();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->kind(), Window::Kind::Popup);
    QCOMPARE(about->windowTitle(), u"关于"_s);
    QCOMPARE(about->cb_ok->text(), u"关闭"_s);
    QVERIFY(!about->cb_ok->isDefault());
    QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    dw::DataStore *panel = about->dw_1->data();
    QCOMPARE(panel->describe(u"appname.text"_s), u"OrlenqaV1.0"_s);
    QCOMPARE(panel->describe(u"wait.visible"_s), u"0"_s);
    // The panel has no rows; its texts belong to the DataWindow object itself and are read with
    // describe().
    QCOMPARE(panel->rowCount(), 0);
    Ui::grab(about, u"w_about"_s);

    // Choosing the item again brings the one box to the front; its button closes it.
    m_menu->item(u"m_帮助.m_关于软件"_s)->trigger();
    // The same pointer as before proves that no second box was created.
    QCOMPARE(WindowManager::instance().find<w_about>(), about);
    Ui::click(about->cb_ok);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_about>());
    QVERIFY(Ui::boxes().isEmpty());
}

void TstShellWindows::helpPage()
{
    w_main_window *frame = m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    m_menu->item(u"m_帮助.m_帮助主题"_s)->trigger();
    auto *help = WindowManager::instance().find<w_help>();
    QVERIFY(help);
    QCOMPARE(help->kind(), Window::Kind::Popup);
    QCOMPARE(help->windowTitle(), u"系统帮助"_s);
    QVERIFY(!help->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(help->minimumSize(), help->maximumSize());
    dw::DataStore *page = help->dw_1->data();
    QCOMPARE(page->rowCount(), 1);
    QCOMPARE(page->describe(u"t_12.text"_s), u"正在维修"_s);
    QVERIFY(page->describe(u"t_3.text"_s).startsWith(u"    此系统"_s));
    Ui::settle();
    Ui::grab(help, u"w_help"_s);

    // The status names are drawn in yellow on the dark green page, the other texts are not.
    const QImage shot = help->dw_1->viewport()->grab().toImage();
    auto hasYellow = [&](const QString &object) {
        // Clipping keeps pixelColor() inside the image. An object wholly out of view gives an
        // empty rectangle, the loops do not run and the answer is false.
        const QRect r = help->dw_1->objectRect(1, object).intersected(shot.rect());
        // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=:
        // a top of 10 and a height of 5 give a bottom of 14. One pixel of exactly this yellow is
        // enough; blended edge pixels do not match.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixelColor(x, y) == QColor(255, 255, 0))
                    return true;
        return false;
    };
    QVERIFY(hasYellow(u"t_11"_s));
    QVERIFY(!hasYellow(u"t_1"_s));
    // Four pixels right of and below the corner of t_2 lies bare page, so this reads the
    // background and not a text.
    QCOMPARE(shot.pixelColor(help->dw_1->objectRect(1, u"t_2"_s).bottomRight() + QPoint(4, 4)), QColor(0, 128, 0));
    // The page is taller than the control: the chart's last line is reached by scrolling.
    QVERIFY(help->dw_1->verticalScrollBar()->maximum() > 0);

    // A popup: it closes with the frame.
    frame->close();
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_help>());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// below the declaration.
QTEST_MAIN(TstShellWindows)
#include "tst_shell_windows.moc"
