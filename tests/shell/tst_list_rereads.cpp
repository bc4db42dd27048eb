#include "common/globals.h"
#include "common/menu_item.h"
#include "list_checks.h"
#include "repair/w_curr_rpllist.h"
#include "repair/w_cust_list.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/w_useredit.h"
#include "shell/w_userlist.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ListChecks;

// What the lists do when they read again without the user asking (the window became active
// again), under boxes that take the focus as shown ones do: the row chosen stays, and a read
// that fails is told once and leaves only the blank rows.
class TstListRereads : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedReadToldOnce_data();
    void failedReadToldOnce();
    void userListFailedRead();
    void chosenCustomerStays();
    void failedFindKeepsTheMark();

private:
    // From now on the program's reads of `table` fail: on PostgreSQL its session is ended, on
    // SQLite the table is gone.
    void loseReads(const QString &table)
    {
        TestDatabase &db = m_session->db();
        if (TestDatabase::isPostgreSql()) {
            QVERIFY(db.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                            "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
        } else {
            QVERIFY(db.exec(u"ALTER TABLE "_s + table + u" RENAME TO "_s + table + u"_gone"_s));
        }
    }
    void addCustomer(const QString &id, const QString &name)
    {
        QVERIFY(insertRow(m_session->db(), u"customer"_s, { u"cust_id"_s, u"cust_name"_s, u"cust_class"_s },
                          { id, name, u"销售客户"_s }, {}));
    }
    void seed()
    {
        TestDatabase &db = m_session->db();
        for (const auto &[id, status] : { std::pair { u"26000001"_s, u"正在返修"_s },
                                          std::pair { u"26000002"_s, u"已经结单"_s } })
            QVERIFY(insertRow(db, u"rplreg"_s, { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s },
                              { id, status, u"键盘"_s }, {}));
        for (const auto &[id, status] : { std::pair { u"00001"_s, u"等待处理"_s },
                                          std::pair { u"00002"_s, u"已经发货"_s } })
            QVERIFY(insertRow(db, u"sendw"_s, { u"sd_id"_s, u"sd_status"_s, u"sd_name"_s },
                              { id, status, u"甲公司"_s }, {}));
        addCustomer(u"C01"_s, u"甲客户"_s);
    }
    // The customer list with the customers C01 to C04, row 3 (C03) chosen by a click.
    w_cust_list *customersWithThirdChosen();

    std::unique_ptr<TestSession> m_session;
};

void TstListRereads::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstListRereads::cleanup()
{
    m_session.reset();
}

void TstListRereads::failedReadToldOnce_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("header"); // empty: the user comes back to the list
    QTest::addColumn<QString>("close");

    const QString current = u"m_业务处理.m_当前业务.m_未结单返修品"_s;
    const QString closed = u"m_工具.m_查历史返修单"_s;
    const QString pending = u"m_业务处理.m_当前业务.m_待处理发货单"_s;
    const QString shipped = u"m_工具.m_查历史发货单"_s;
    const QString customers = u"m_往来客户"_s;
    QTest::newRow("current, back") << current << u"rplreg"_s << u"rpl_id"_s << QString() << u"cb_2"_s;
    QTest::newRow("current, sort") << current << u"rplreg"_s << u"rpl_id"_s << u"rpl_id_t"_s << u"cb_2"_s;
    QTest::newRow("closed, back") << closed << u"rplreg"_s << u"rpl_id"_s << QString() << u"cb_2"_s;
    QTest::newRow("pending, back") << pending << u"sendw"_s << u"sd_id"_s << QString() << u"cb_2"_s;
    QTest::newRow("pending, sort") << pending << u"sendw"_s << u"sd_id"_s << u"sd_id_t"_s << u"cb_2"_s;
    QTest::newRow("shipped, back") << shipped << u"sendw"_s << u"sd_id"_s << QString() << u"cb_2"_s;
    QTest::newRow("customers, back") << customers << u"customer"_s << u"cust_id"_s << QString() << u"cb_5"_s;
    QTest::newRow("customers, sort") << customers << u"customer"_s << u"cust_id"_s << u"cust_id_t"_s << u"cb_5"_s;
}

void TstListRereads::failedReadToldOnce()
{
    QFETCH(QString, item);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, header);
    QFETCH(QString, close);
    seed();
    const int before = WindowManager::instance().openWindows().size();
    m_menu->item(item)->trigger();
    Ui::settle();
    const QList<Window *> open = WindowManager::instance().openWindows();
    QCOMPARE(open.size(), before + 1);
    Window *list = open.last();
    auto *dw = list->findChild<DataWindowControl *>(u"dw_1"_s);
    QVERIFY(dw);
    QCOMPARE(dw->data()->rowCount(), 21);

    loseReads(table);
    {
        const Ui::BoxesTakeFocus shown;
        if (header.isEmpty())
            comeBack(list);
        else
            Ui::doubleClickObject(dw, 0, header);
        Ui::settle();
    }
    // One report, whatever closing it does to the window (a lost connection is told as such);
    // the list shows no row it could not read, only its blank rows.
    QCOMPARE(Ui::boxes().size(), 1);
    if (TestDatabase::isPostgreSql())
        QCOMPARE(Ui::boxes().first().text, Transaction::connectionLostText);
    else
        QCOMPARE(Ui::boxes().first().title, u"DataWindow Error"_s);
    QCOMPARE(keys(dw->data(), key), withBlanks({}));

    // The window answers the user.
    auto *button = list->findChild<QPushButton *>(close);
    QVERIFY(button);
    User::clickAt(button);
    Ui::settle();
    QCOMPARE(WindowManager::instance().openWindows().size(), before);
}

void TstListRereads::userListFailedRead()
{
    bool ran = false;
    bool editorRan = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_userlist>(
        [&](QPointer<w_userlist> list) {
            QCOMPARE(list->dw_1->data()->rowCount(), 12);
            loseReads(u"userinfo"_s);
            const Ui::BoxesTakeFocus shown;
            // Back from an editor that saved nothing, the list reads again and fails once.
            WindowManager::instance().driveNextResponse(Ui::driver<w_useredit>(
                [](QPointer<w_useredit> editor) { Ui::click(editor->cb_2); }, &editorRan));
            Ui::click(list->cb_2);
            Ui::settle();
            QVERIFY(list);
            QCOMPARE(Ui::boxes().size(), 1);
            QCOMPARE(keys(list->dw_1->data(), u"name"_s), QStringList(10, u"-"_s));
        },
        &ran));
    m_menu->item(u"m_工具.m_用户管理"_s)->trigger();
    QVERIFY(ran);
    QVERIFY(editorRan);
}

w_cust_list *TstListRereads::customersWithThirdChosen()
{
    addCustomer(u"C01"_s, u"甲客户"_s);
    addCustomer(u"C02"_s, u"乙供货商"_s);
    addCustomer(u"C03"_s, u"丙客户"_s);
    addCustomer(u"C04"_s, u"丁供货商"_s);
    auto *list = openFromMenu<w_cust_list>(u"m_往来客户"_s);
    if (!list)
        return nullptr;
    // The list stands in the database's order; the test chooses the row that holds C03.
    const int row = int(keys(list->dw_1->data(), u"cust_id"_s).indexOf(u"C03"_s)) + 1;
    User::clickAt(list->dw_1, row, u"cust_name"_s);
    Ui::settle();
    return list;
}

void TstListRereads::chosenCustomerStays()
{
    w_cust_list *list = customersWithThirdChosen();
    QVERIFY(list);
    const Ui::BoxesTakeFocus shown;
    const auto deleteAnswering = [list](int answer) {
        Ui::scriptMessages();
        MessageService::instance().answerNext(answer);
        User::clickAt(list->cb_2);
        Ui::settle();
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().text, u"您真的要删除下列名称的客户资料吗?\r\n<丙客户>"_s);
    };

    // 否 to the question: the same customer is asked again.
    deleteAnswering(2);
    deleteAnswering(2);

    // Another desk deletes a customer and adds one; coming back, the list reads them and the
    // customer chosen is still the current row.
    QVERIFY(m_session->db().exec(u"DELETE FROM customer WHERE cust_id = 'C01'"_s));
    addCustomer(u"C00"_s, u"戊客户"_s);
    comeBack(list);
    QCOMPARE(readSorted(list->dw_1, u"cust_id"_s), (QStringList { u"C00"_s, u"C02"_s, u"C03"_s, u"C04"_s }));
    deleteAnswering(1);
    QCOMPARE(m_session->db().count(u"customer"_s), 3);
    QCOMPARE(m_session->db().value(u"SELECT COUNT(*) FROM customer WHERE cust_id = 'C03'"_s).toInt(), 0);

    // A customer chosen and then deleted elsewhere: back at the list, the first row is current.
    const int row = int(keys(list->dw_1->data(), u"cust_id"_s).indexOf(u"C04"_s)) + 1;
    QVERIFY(row > 1);
    User::clickAt(list->dw_1, row, u"cust_name"_s);
    Ui::settle();
    QVERIFY(m_session->db().exec(u"DELETE FROM customer WHERE cust_id = 'C04'"_s));
    comeBack(list);
    QCOMPARE(list->dw_1->data()->getRow(), 1);
}

void TstListRereads::failedFindKeepsTheMark()
{
    QVERIFY(insertRow(m_session->db(), u"rplreg"_s, { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s },
                      { u"26000001"_s, u"正在返修"_s, u"键盘"_s }, {}));
    QVERIFY(insertRow(m_session->db(), u"rplreg"_s, { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s },
                      { u"26000002"_s, u"等待处理"_s, u"鼠标"_s }, {}));
    auto *list = openFromMenu<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    QVERIFY(list);
    DataWindowControl *dw = list->dw_1;
    QLineEdit *box = list->sle_1;
    const Ui::BoxesTakeFocus shown;
    confirm(box, u"鼠标"_s);
    const int found = dw->data()->getRow();
    QCOMPARE(dw->data()->getItemString(found, u"rpl_id"_s), u"26000002"_s);

    // Nothing found: the box comes and goes, the found row stays current and marked.
    confirm(box, u"显示器"_s);
    expectBox(u"没有找到相关纪记录"_s);
    QCOMPARE(dw->data()->getRow(), found);
    for (int r = 1; r <= dw->data()->rowCount(); ++r)
        QCOMPARE(dw->data()->isSelected(r), r == found);
}

QTEST_MAIN(TstListRereads)
#include "tst_list_rereads.moc"
