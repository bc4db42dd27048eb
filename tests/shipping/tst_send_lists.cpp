/*
 * Qt Test cases that drive the pending and the shipped order lists through the user interface and
 * compare what they show with rows written straight to the sendw table. A test seeds orders, opens
 * a list from its menu path, then sorts, finds, filters, prints or opens rows and checks the
 * resulting order ids. The two data-driven tests seed first and open the list afterwards, while
 * pendingList opens it empty and relies on a return to the window to re-read the table. The
 * session is shared by the helpers and is replaced for each test run.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "list_checks.h"
#include "printing/w_dw_print_preview.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "shipping/w_curr_sendlist.h"
#include "shipping/w_past_sendlist.h"
#include "shipping/w_send_edit.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace ListChecks;

// Ids are compared as text, so the leading zeros count: "00012" and "12" are different keys.
const QString keyColumn = u"sd_id"_s;

// Keeps the displayed row order and has an entry for each blank row too, so it suits checks of
// sorting and of the blank tail.
QStringList numbers(DataWindowControl *dw)
{
    return keys(dw->data(), keyColumn);
}

// Gives just the ids of filled rows, in ascending order. Use it where the list has no sort of its
// own, so that a check doesn't depend on the order in which the database returns rows.
QStringList readSorted(DataWindowControl *dw)
{
    // The qualification is needed: the function of the same name in this unnamed namespace hides
    // the one brought in by the using directive, so an unqualified call would find only the
    // one-argument version.
    return ListChecks::readSorted(dw, keyColumn);
}

Printed print(QPushButton *button)
{
    return ListChecks::print(button, keyColumn);
}

} // namespace

class TstSendLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pendingList();
    void pendingFind_data();
    void pendingFind();
    void shippedFilter_data();
    void shippedFilter();
    void shippedList();

private:
    // The result may be null, so each test checks it with QVERIFY before touching the window's
    // controls.
    template<class W>
    W *openList(const QString &item)
    {
        return openFromMenu<W>(item);
    }
    // Extra columns go in through the map; a default QVariant as the name stores NULL. A failed
    // QVERIFY marks the test as failed but returns from this helper only, so the calling test runs
    // on.
    void addOrder(const QString &id, const QString &status, const QVariant &name,
                  const QVariantMap &more = {})
    {
        QVERIFY(insertRow(m_session->db(), u"sendw"_s, { u"sd_id"_s, u"sd_status"_s, u"sd_name"_s },
                          { id, status, name }, more));
    }
    // Ids, dates and insertion order all differ, so each sort gives a distinct sequence: by id 1,
    // 3, 7, 12 and by date 3, 7, 12, 1. Two orders share a consignee to show which one a find
    // picks, and the shipped 00002 must stay out of the list.
    void seedPending()
    {
        addOrder(u"00012"_s, u"等待处理"_s, u"O'Neil"_s, { { u"sd_date"_s, QDate(2026, 3, 5) } });
        addOrder(u"00003"_s, u"等待处理"_s, u"~\"x~'"_s, { { u"sd_date"_s, QDate(2026, 1, 9) } });
        addOrder(u"00007"_s, u"等待处理"_s, u"甲公司"_s, { { u"sd_date"_s, QDate(2026, 2, 1) } });
        addOrder(u"00001"_s, u"等待处理"_s, u"甲公司"_s, { { u"sd_date"_s, QDate(2026, 4, 1) } });
        addOrder(u"00002"_s, u"已经发货"_s, u"乙公司"_s);
    }

    // Four shipped orders and one pending. The pending 00003 holds text that many filters would
    // match, so it shows up if the status condition is lost. 00004 has neither consignee nor
    // carrier, only an address that contains a carrier's name.
    void seedShipped()
    {
        addOrder(u"00005"_s, u"已经发货"_s, u"100%铜厂"_s, { { u"sd_carry"_s, u"顺风快运"_s } });
        addOrder(u"00002"_s, u"已经发货"_s, u"A_B公司"_s, { { u"sd_carry"_s, u"O'Neil运输"_s } });
        addOrder(u"00009"_s, u"已经发货"_s, u"AxB公司"_s, { { u"sd_carry"_s, u"~铁路~"_s } });
        addOrder(u"00004"_s, u"已经发货"_s, QVariant(), { { u"sd_addr"_s, u"顺风路"_s } });
        addOrder(u"00003"_s, u"等待处理"_s, u"顺风 O'Neil ~ %"_s, { { u"sd_carry"_s, u"顺风快运"_s } });
    }

    // Created in init() and destroyed in cleanup(), which Qt Test calls around each test function
    // and each data row, so orders seeded by one run aren't carried over in the session object.
    std::unique_ptr<TestSession> m_session;
};

void TstSendLists::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstSendLists::cleanup()
{
    m_session.reset();
}

void TstSendLists::pendingList()
{
    // Over an empty table: the blank rows only; a double-click on one refuses.
    auto *list = openList<w_curr_sendlist>(u"m_业务处理.m_当前业务.m_待处理发货单"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"待处理发货单列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    Ui::doubleClickObject(list->dw_1, 1, u"sd_name"_s);
    expectBox(u"请选择非空资料行"_s);
    QVERIFY(!WindowManager::instance().find<w_send_edit>());

    // Orders stored elsewhere show at the next activation; a shipped order never does.
    seedPending();
    comeBack(list);
    // Four pending orders plus the 20 blank rows that follow the filled ones.
    QCOMPARE(list->dw_1->data()->rowCount(), 24);
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"00001"_s, u"00003"_s, u"00007"_s, u"00012"_s }));
    QCOMPARE(numbers(list->dw_1).mid(4), withBlanks({}));

    // Header sort by the date: earliest first, bare column name, blank rows last, kept by a
    // re-read.
    Ui::doubleClickObject(list->dw_1, 0, u"sd_date_t"_s);
    QCOMPARE(list->dw_1->data()->sortText(), u"sd_date"_s);
    const QStringList byDate = withBlanks({ u"00003"_s, u"00007"_s, u"00012"_s, u"00001"_s });
    QCOMPARE(numbers(list->dw_1), byDate);
    QCOMPARE(list->dw_1->data()->getItemString(1, u"sd_date"_s).isEmpty(), false);
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), byDate);
    Ui::grab(list, u"curr_sendlist"_s);

    // With two orders of one consignee, the find takes the first in sort order.
    Ui::type(list->sle_1, u"甲公司"_s);
    QTest::keyClick(list->sle_1, Qt::Key_Return);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    // Rows count from 1, and row 0 in the double-clicks is the header. By date the consignee's
    // orders are 00007 in row 2 and 00001 in row 4, so the find stops at row 2.
    QCOMPARE(list->dw_1->data()->getRow(), 2);
    Ui::doubleClickObject(list->dw_1, 0, u"sd_id_t"_s);
    // Sorted by id, 00001 comes first, so the same consignee is now found in row 1. The trailing
    // blank in the text must not prevent the match.
    confirm(list->sle_1, u"甲公司 "_s);
    QCOMPARE(list->dw_1->data()->getRow(), 1);

    // Text typed into a cell is gone at the next activation.
    list->dw_1->data()->setItem(1, u"sd_name"_s, u"改过"_s);
    comeBack(list);
    QCOMPARE(list->dw_1->data()->getItemString(1, u"sd_name"_s), u"甲公司"_s);

    // Row opening: any cell of a filled row opens the editor.
    Ui::doubleClickObject(list->dw_1, 3, u"sd_rmk"_s);
    // The double-clicked cell, sd_rmk of 00007, was never given a value: what counts is that the
    // row holds an order, not that the cell is filled.
    auto *editor = WindowManager::instance().find<w_send_edit>();
    QVERIFY(editor);
    QVERIFY(Ui::boxes().isEmpty());
    editor->close();
    Ui::settle();

    // An order shipped elsewhere is gone when the list is active again.
    QVERIFY(m_session->db().exec(u"UPDATE sendw SET sd_status = '已经发货' WHERE sd_id = '00003'"_s));
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"00001"_s, u"00007"_s, u"00012"_s }));

    Ui::click(list->cb_2);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_curr_sendlist>());
}

void TstSendLists::pendingFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: not found

    // The find compares whole values: "12" doesn't reach 00012, and "甲" below doesn't reach 甲公司.
    QTest::newRow("number without leading zeros") << u"12"_s << QString();
    QTest::newRow("part of a consignee") << u"甲"_s << QString();
    QTest::newRow("shipped order is not listed") << u"00002"_s << QString();
    QTest::newRow("emptied box") << u" "_s << QString();
}

void TstSendLists::pendingFind()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    seedPending();
    auto *list = openList<w_curr_sendlist>(u"m_业务处理.m_当前业务.m_待处理发货单"_s);
    QVERIFY(list);
    // A fixed sort makes the row positions predictable before the find runs.
    Ui::doubleClickObject(list->dw_1, 0, u"sd_id_t"_s);
    checkFind(list->dw_1, list->sle_1, text, found, keyColumn);
}

void TstSendLists::shippedFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // empty: "没有找到相关纪记录"

    // Only 00005 qualifies: 00003 has the same carrier but is pending, and 00004 has the text in
    // its address alone.
    QTest::newRow("part of a carrier") << u"顺风"_s << QStringList { u"00005"_s };
    QTest::newRow("part of a consignee, blanks around") << u" 公司  "_s
        << QStringList { u"00002"_s, u"00009"_s };
    QTest::newRow("address is not filtered") << u"顺风路"_s << QStringList {};
    QTest::newRow("quote is literal") << u"O'Neil"_s << QStringList { u"00002"_s };
    QTest::newRow("tilde is literal") << u"~铁"_s << QStringList { u"00009"_s };
    QTest::newRow("percent is a wildcard") << u"A%B公司"_s << QStringList { u"00002"_s, u"00009"_s };
    QTest::newRow("underscore is a wildcard") << u"A_B公司"_s << QStringList { u"00002"_s, u"00009"_s };
    // All shipped orders except 00004, whose consignee and carrier are both NULL and so match no
    // LIKE pattern. 00006 has a consignee but no carrier, which shows that one of the two is
    // enough.
    const QStringList named { u"00002"_s, u"00005"_s, u"00006"_s, u"00008"_s, u"00009"_s };
    QTest::newRow("percent alone") << u"%"_s << named;
    QTest::newRow("underscore alone") << u"_"_s << named;
    // Every database reads the pattern with the same escape character, so these match
    // themselves everywhere.
    QTest::newRow("backslash is literal") << u"a\\b"_s << QStringList { u"00008"_s };
    // The backslash stands for itself and the percent stays a wildcard, so a\b商店 matches. Were the
    // backslash an escape, the search would be for a real percent sign and would give 00005
    // instead.
    QTest::newRow("backslash before a wildcard") << u"\\%"_s << QStringList { u"00008"_s };
    QTest::newRow("escape character is literal") << u"!乙"_s << QStringList { u"00008"_s };
    QTest::newRow("emptied box: consignee or carrier set") << u" "_s << named;
    // The quotes must remain part of the searched text. If they ended the SQL literal, the added
    // OR condition would let in further orders; as plain text they occur in no seeded row.
    QTest::newRow("text that would widen the query") << u"' OR '1'='1"_s << QStringList {};
    QTest::newRow("quote tricks") << u"%' OR sd_id LIKE '%"_s << QStringList {};
}

void TstSendLists::shippedFilter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    seedShipped();
    // These two are added here and not in seedShipped(), because shippedList() counts on exactly
    // four shipped orders for its row total and its mid(0, 4) slices.
    addOrder(u"00006"_s, u"已经发货"_s, u"abc商店"_s);
    addOrder(u"00008"_s, u"已经发货"_s, u"a\\b商店"_s, { { u"sd_carry"_s, u"甲!乙快运"_s } });
    auto *list = openList<w_past_sendlist>(u"m_工具.m_查历史发货单"_s);
    QVERIFY(list);
    // Before any filter 00004 is listed as well, so its absence from the filter results is due to
    // the filter and not to the initial query.
    QCOMPARE(readSorted(list->dw_1),
             (QStringList { u"00002"_s, u"00004"_s, u"00005"_s, u"00006"_s, u"00008"_s, u"00009"_s }));
    checkFilter(list->dw_1, list->sle_2, text, found, keyColumn);
}

void TstSendLists::shippedList()
{
    seedShipped();
    auto *list = openList<w_past_sendlist>(u"m_工具.m_查历史发货单"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"已经完成发货单列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    QCOMPARE(list->dw_1->data()->rowCount(), 24);
    Ui::grab(list, u"past_sendlist"_s);


    // Printing without a sort: the rows as listed, without the blank rows.
    const QStringList listed = numbers(list->dw_1).mid(0, 4);
    Printed printed = print(list->cb_1);
    QVERIFY(printed.ran);
    QCOMPARE(printed.rows, listed);
    QCOMPARE(printed.sort, QString());

    // Header sort, then print: the printout in sort order.
    Ui::doubleClickObject(list->dw_1, 0, u"sd_name_t"_s);
    QCOMPARE(list->dw_1->data()->sortText(), u"sd_name"_s);
    const QStringList byName = numbers(list->dw_1).mid(0, 4);
    QCOMPARE(byName.first(), u"00004"_s); // NULL first
    printed = print(list->cb_1);
    QCOMPARE(printed.rows, byName);
    QCOMPARE(printed.sort, u"sd_name"_s);

    // Sort, then filter: the filter drops the sort; filter, then sort keeps the filter; a
    // re-read keeps it too; the find searches only the filtered rows.
    confirm(list->sle_2, u"公司"_s);
    QCOMPARE(list->dw_1->data()->sortText(), QString());
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"00002"_s, u"00009"_s }));
    Ui::doubleClickObject(list->dw_1, 0, u"sd_id_t"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"00002"_s, u"00009"_s }));
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"00002"_s, u"00009"_s }));
    // This consignee belongs to the shipped order 00005, which the 公司 filter has hidden, so the
    // find must report nothing found. 00009 is still listed, in row 2, and is found by its number.
    confirm(list->sle_1, u"100%铜厂"_s);
    expectBox(u"没有找到相关纪记录"_s);
    confirm(list->sle_1, u"00009"_s);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(list->dw_1->data()->getRow(), 2);

    // Printing after a filter: only the filtered orders.
    printed = print(list->cb_1);
    QCOMPARE(printed.rows, (QStringList { u"00002"_s, u"00009"_s }));

    // Row opening.
    Ui::doubleClickObject(list->dw_1, 1, u"sd_carry"_s);
    auto *editor = WindowManager::instance().find<w_send_edit>();
    QVERIFY(editor);
    editor->close();
    Ui::settle();

    // A filter that finds nothing: the message, the blank rows, and no message on return.
    confirm(list->sle_2, u"无此单位"_s);
    expectBox(u"没有找到相关纪记录"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    comeBack(list);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    Ui::doubleClickObject(list->dw_1, 1, u"sd_name"_s);
    expectBox(u"请选择非空资料行"_s);
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    // An empty result can still be printed: the print runs and yields no rows, blank ones
    // included.
    printed = print(list->cb_1);
    QVERIFY(printed.ran);
    QCOMPARE(printed.rows, QStringList {});

    confirm(list->sle_2, u"公司"_s);
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"00002"_s, u"00009"_s }));
    // The filter box takes at most 30 bytes, and Enter applies what it kept.
    User::clickAt(list->sle_2);
    // Selecting everything first lets the typed text replace the earlier filter; otherwise 公司
    // would remain in the box and use up part of the limit. Each x takes one byte, so 30 of the 40
    // are kept.
    User::key(Qt::Key_A, Qt::ControlModifier);
    User::type(QString(40, u'x'));
    QCOMPARE(list->sle_2->text(), QString(30, u'x'));
    User::key(Qt::Key_Return);
    expectBox(u"没有找到相关纪记录"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));

    Ui::click(list->cb_2);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_past_sendlist>());
}

// Generates main(), which runs the private slots as tests, with the _data slots supplying rows to
// their namesakes. The moc output is included after it because the Q_OBJECT class is defined in a
// .cpp and not in a header.
QTEST_MAIN(TstSendLists)
#include "tst_send_lists.moc"
