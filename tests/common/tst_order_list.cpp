#include "common/globals.h"
#include "common/menu_item.h"
#include "common/order_list.h"
#include "list_checks.h"
#include "repair/w_curr_rpllist.h"
#include "repair/w_past_rpllist.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shipping/w_curr_sendlist.h"
#include "shipping/w_past_sendlist.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ListChecks;

// The search box of the order lists, the same mechanism on the current repair orders and on the
// pending shipping orders: one table of what the user types and which order it finds.
class TstOrderList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void find_data();
    void find();
    void emptiedFilter_data();
    void emptiedFilter();

private:
    void seed();

    std::unique_ptr<TestSession> m_session;
};

void TstOrderList::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstOrderList::cleanup()
{
    m_session.reset();
}

void TstOrderList::seed()
{
    const TestDatabase &db = m_session->db();
    const QStringList repair = { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s };
    QVERIFY(insertRow(db, u"rplreg"_s, repair, { u"26000003"_s, u"等待处理"_s, u"显示器"_s },
                      { { u"cust_name"_s, u"O'Neil"_s } }));
    QVERIFY(insertRow(db, u"rplreg"_s, repair, { u"26000001"_s, u"正在返修"_s, u"键盘"_s },
                      { { u"cust_lman"_s, u"~\"x~'"_s }, { u"rpl_rdate"_s, QDate(2026, 3, 5) } }));
    QVERIFY(insertRow(db, u"rplreg"_s, repair, { u"26000002"_s, u"等待结单"_s, u"鼠标"_s },
                      { { u"rpl_rdate"_s, QDate(2026, 3, 1) } }));
    const QStringList shipping = { u"sd_id"_s, u"sd_status"_s, u"sd_name"_s };
    QVERIFY(insertRow(db, u"sendw"_s, shipping, { u"00012"_s, u"等待处理"_s, u"O'Neil"_s },
                      { { u"sd_date"_s, QDate(2026, 3, 5) } }));
    QVERIFY(insertRow(db, u"sendw"_s, shipping, { u"00003"_s, u"等待处理"_s, u"~\"x~'"_s },
                      { { u"sd_date"_s, QDate(2026, 1, 9) } }));
    QVERIFY(insertRow(db, u"sendw"_s, shipping, { u"00007"_s, u"等待处理"_s, u"甲公司"_s },
                      { { u"sd_date"_s, QDate(2026, 2, 1) } }));
}

void TstOrderList::find_data()
{
    QTest::addColumn<bool>("repair"); // the current repair orders, else the pending shipping orders
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: not found

    QTest::newRow("repair: name, spaces around") << true << u"  鼠标 "_s << u"26000002"_s;
    QTest::newRow("shipping: number, blanks around") << false << u"  00012 "_s << u"00012"_s;
    QTest::newRow("repair: leading tab stays") << true << u"\t鼠标"_s << QString();
    QTest::newRow("shipping: leading tab stays") << false << u"\t甲公司"_s << QString();
    QTest::newRow("repair: quote is literal") << true << u"O'Neil"_s << u"26000003"_s;
    QTest::newRow("shipping: quote is literal") << false << u"O'Neil"_s << u"00012"_s;
    QTest::newRow("repair: tilde and quotes") << true << u"~\"x~'"_s << u"26000001"_s;
    QTest::newRow("shipping: tilde and quotes") << false << u"~\"x~'"_s << u"00003"_s;
    QTest::newRow("repair: expression text is a value") << true << u"' or '1'='1"_s << QString();
    QTest::newRow("shipping: expression text is a value") << false << u"' or '1'='1"_s << QString();
}

void TstOrderList::find()
{
    QFETCH(bool, repair);
    QFETCH(QString, text);
    QFETCH(QString, found);
    seed();
    OrderList *list = nullptr;
    if (repair)
        list = openFromMenu<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    else
        list = openFromMenu<w_curr_sendlist>(u"m_业务处理.m_当前业务.m_待处理发货单"_s);
    QVERIFY(list);
    const QString key = repair ? u"rpl_id"_s : u"sd_id"_s;
    // The user sorts the list by its number before searching.
    Ui::doubleClickObject(list->dw_1, 0, key + u"_t"_s);
    checkFind(list->dw_1, list->sle_1, text, found, key);
}

void TstOrderList::emptiedFilter_data()
{
    QTest::addColumn<bool>("repair"); // the closed repair orders, else the shipped orders
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<bool>("condition"); // the list still reads through the filter's condition

    // An order number is never NULL: every closed order shows, read without a bound value.
    QTest::newRow("closed repair orders: all") << true << QStringList { u"25000001"_s, u"25000002"_s } << false;
    // Consignee and carrier may both be NULL: such an order stays out.
    QTest::newRow("shipped orders: consignee or carrier set") << false << QStringList { u"00002"_s } << true;
}

// The user narrows a list of past orders, then empties the filter box again.
void TstOrderList::emptiedFilter()
{
    QFETCH(bool, repair);
    QFETCH(QStringList, found);
    QFETCH(bool, condition);
    // One order with a value in the filtered columns, one with none there.
    const QStringList fixed = repair ? QStringList { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s }
                                     : QStringList { u"sd_id"_s, u"sd_status"_s, u"sd_name"_s };
    const QString table = repair ? u"rplreg"_s : u"sendw"_s;
    const QString status = repair ? u"已经结单"_s : u"已经发货"_s;
    QVERIFY(insertRow(m_session->db(), table, fixed, { found.first(), status, u"乙公司"_s }, {}));
    QVERIFY(insertRow(m_session->db(), table, fixed, { repair ? u"25000002"_s : u"00004"_s, status, QVariant() }, {}));
    OrderList *list = nullptr;
    if (repair)
        list = openFromMenu<w_past_rpllist>(u"m_工具.m_查历史返修单"_s);
    else
        list = openFromMenu<w_past_sendlist>(u"m_工具.m_查历史发货单"_s);
    QVERIFY(list);
    auto *box = list->findChild<QLineEdit *>(u"sle_2"_s);
    QVERIFY(box);
    const QString key = fixed.first();
    confirm(box, u"无此物"_s);
    expectBox(u"没有找到相关纪记录"_s);
    confirm(box, u"  "_s);
    QCOMPARE(readSorted(list->dw_1, key), found);
    QCOMPARE(list->dw_1->data()->definition().table.select.contains(u":pattern"_s), condition);
    // The filter stays in force through the next read.
    comeBack(list);
    QCOMPARE(readSorted(list->dw_1, key), found);
}

QTEST_MAIN(TstOrderList)
#include "tst_order_list.moc"
