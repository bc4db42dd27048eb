#include "common/globals.h"
#include "common/menu_item.h"
#include "common/order_list.h"
#include "list_checks.h"
#include "print_fixture.h"
#include "printing/w_dw_print_preview.h"
#include "repair/w_curr_rpllist.h"
#include "repair/w_past_rpllist.h"
#include "repair/w_rpl_edit.h"
#include "repair/w_wait_rpllist.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/datawindow/print_renderer.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace ListChecks;

const QString keyColumn = u"rpl_id"_s;

QStringList numbers(DataWindowControl *dw)
{
    return keys(dw->data(), keyColumn);
}

QStringList readSorted(DataWindowControl *dw)
{
    return ListChecks::readSorted(dw, keyColumn);
}

// Every closed order's items, by order number, as the list's query with the keyword's
// condition and the pattern of an empty keyword reads them.
QMap<QString, QStringList> keywordRead(const dw::DataStore *list)
{
    dw::DataStore ds;
    ds.setDataObject(u"dw_past_rpllist"_s);
    ds.setTransObject(&sqlca);
    ds.setAttribute(u"datawindow.table.select"_s, ds.definition().table.select + w_past_rpllist::keywordCondition());
    ds.retrieve({ u"%%"_s });
    QMap<QString, QStringList> rows;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        QStringList items;
        for (int c = 1; c <= list->columnCount(); ++c)
            items.append(ds.item(r, c).isNull() ? u"<NULL>"_s : ds.getItemString(r, c));
        rows.insert(ds.getItemString(r, keyColumn), items);
    }
    return rows;
}

// The same for the rows a list holds, its blank rows left out.
QMap<QString, QStringList> listRows(const dw::DataStore *list)
{
    QMap<QString, QStringList> rows;
    for (int r = 1; r <= list->rowCount(); ++r) {
        if (list->item(r, keyColumn).isNull())
            continue;
        QStringList items;
        for (int c = 1; c <= list->columnCount(); ++c)
            items.append(list->item(r, c).isNull() ? u"<NULL>"_s : list->getItemString(r, c));
        rows.insert(list->getItemString(r, keyColumn), items);
    }
    return rows;
}

Printed print(QPushButton *button)
{
    return ListChecks::print(button, keyColumn);
}

void chooseStatus(w_curr_rpllist *list, const QString &item)
{
    const int index = list->ddlb_1->findText(item);
    QVERIFY(index >= 0);
    list->ddlb_1->setCurrentIndex(index);
    emit list->ddlb_1->activated(index);
    Ui::settle();
}

} // namespace

class TstRplLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void currentList();
    void openReadsOnce();
    void lostConnectionLeavesBlankRows();
    void currentSearch_data();
    void currentSearch();
    void pastKeyword_data();
    void pastKeyword();
    void pastListBehaviours();
    void pastListWithoutKeyword();
    void waitingPicker();
    void printedColumns_data();
    void printedColumns();

private:
    template<class W>
    W *openList(const QString &item)
    {
        return openFromMenu<W>(item);
    }
    void addOrder(const QString &id, const QString &status, const QString &name,
                  const QVariantMap &more = {})
    {
        QVERIFY(insertRow(m_session->db(), u"rplreg"_s, { u"rpl_id"_s, u"rpl_status"_s, u"rpl_name"_s },
                          { id, status, name }, more));
    }
    void seedCurrent()
    {
        addOrder(u"26000003"_s, u"等待处理"_s, u"显示器"_s, { { u"cust_name"_s, u"O'Neil"_s } });
        addOrder(u"26000001"_s, u"正在返修"_s, u"键盘"_s,
                 { { u"cust_lman"_s, u"~\"x~'"_s }, { u"rpl_rdate"_s, QDate(2026, 3, 5) } });
        addOrder(u"26000002"_s, u"等待结单"_s, u"鼠标"_s, { { u"rpl_rdate"_s, QDate(2026, 3, 1) } });
        addOrder(u"26000004"_s, u"正在返修"_s, u"主机"_s, { { u"rpl_prdid"_s, u"SN-4"_s } });
        addOrder(u"26000005"_s, u"已经结单"_s, u"音箱"_s);
    }

    std::unique_ptr<TestSession> m_session;
};

void TstRplLists::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstRplLists::cleanup()
{
    m_session.reset();
}

void TstRplLists::lostConnectionLeavesBlankRows()
{
    seedCurrent();
    auto *list = openList<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    QVERIFY(list);
    QCOMPARE(list->dw_1->data()->rowCount(), 24);

    // Each re-read fails with one report; the list holds its blank rows only, never rows it
    // could not read again.
    QCOMPARE(sqlca.disconnect(), 0);
    for (int i = 0; i < 2; ++i) {
        Ui::scriptMessages();
        comeBack(list);
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(numbers(list->dw_1), withBlanks({}));
    }
    // A list opened meanwhile shows its blank rows once.
    list->close();
    Ui::settle();
    Ui::scriptMessages();
    list = openList<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    QVERIFY(list);
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));

    // Back on line, the next activation reads the orders again.
    QCOMPARE(sqlca.connect(), 0);
    Ui::scriptMessages();
    comeBack(list);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(list->dw_1->data()->rowCount(), 24);
}

void TstRplLists::currentList()
{
    // Over an empty table: the blank rows only; a double-click on one refuses.
    auto *list = openList<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"未结单返修品列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    QCOMPARE(list->ddlb_1->currentText(), QString());
    Ui::doubleClickObject(list->dw_1, 1, u"rpl_name"_s);
    expectBox(u"请选择非空资料行"_s);
    QVERIFY(!WindowManager::instance().find<w_rpl_edit>());

    // Orders stored elsewhere show at the next activation; a closed order never does.
    seedCurrent();
    comeBack(list);
    QCOMPARE(list->dw_1->data()->rowCount(), 24);
    QCOMPARE(readSorted(list->dw_1),
             (QStringList { u"26000001"_s, u"26000002"_s, u"26000003"_s, u"26000004"_s }));
    QCOMPARE(numbers(list->dw_1).mid(4), withBlanks({}));

    // Header sort by the receive date: the blank rows last, the order kept by a re-read.
    Ui::doubleClickObject(list->dw_1, 0, u"rpl_rdate_t"_s);
    QCOMPARE(list->dw_1->data()->sortText(), u"rpl_rdate A"_s);
    QStringList sorted = numbers(list->dw_1).mid(0, 4);
    QCOMPARE(sorted.indexOf(u"26000002"_s) + 1, sorted.indexOf(u"26000001"_s));
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks(sorted));
    Ui::grab(list, u"curr_rpllist"_s);

    // The status filter empties the search box, keeps the sort and hides the other states.
    Ui::type(list->sle_1, u"x"_s);
    chooseStatus(list, u"正在返修"_s);
    QCOMPARE(list->sle_1->text(), QString());
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(list->dw_1->data()->sortText(), u"rpl_rdate A"_s);
    Ui::doubleClickObject(list->dw_1, 0, u"rpl_id_t"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"26000001"_s, u"26000004"_s }));
    // A waiting order is hidden, so the search does not find it.
    confirm(list->sle_1, u"26000003"_s);
    expectBox(u"没有找到相关纪记录"_s);

    // Printing: the rows shown, in their order, without the blank rows, with the sort key.
    Printed printed = print(list->cb_1);
    QVERIFY(printed.ran);
    QCOMPARE(printed.rows, (QStringList { u"26000001"_s, u"26000004"_s }));
    QCOMPARE(printed.sort, u"rpl_id A"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"26000001"_s, u"26000004"_s }));

    chooseStatus(list, u"全部单据"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"26000001"_s, u"26000002"_s, u"26000003"_s, u"26000004"_s }));

    // Row opening: the editor gets the double-clicked order's number.
    Ui::doubleClickObject(list->dw_1, 2, u"cust_name"_s);
    auto *editor = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), u"w_rpl_edit"_s);
    QCOMPARE(editor->dw_1->data()->getItemString(1, u"rpl_id"_s), u"26000002"_s);
    editor->close();
    Ui::settle();

    // An order closed elsewhere is gone when the list is active again.
    QVERIFY(m_session->db().exec(u"UPDATE rplreg SET rpl_status = '已经结单' WHERE rpl_id = '26000002'"_s));
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"26000001"_s, u"26000003"_s, u"26000004"_s }));

    Ui::click(list->cb_2);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_curr_rpllist>());
}

void TstRplLists::openReadsOnce()
{
    // The activation that follows the opening is the opening's read: an order stored between
    // the two shows only at the next activation.
    m_menu->item(u"m_业务处理.m_当前业务.m_未结单返修品"_s)->trigger();
    auto *list = WindowManager::instance().find<w_curr_rpllist>();
    QVERIFY(list);
    addOrder(u"26000001"_s, u"等待处理"_s, u"键盘"_s);
    QVERIFY(QTest::qWaitForWindowActive(list));
    Ui::settle();
    QCOMPARE(numbers(list->dw_1), withBlanks({}));

    // A read and the print copy show the wait cursor while they work, and only then.
    QList<int> cursors;
    const auto record = [&cursors] {
        const QCursor *c = QGuiApplication::overrideCursor();
        cursors.append(c ? int(c->shape()) : -1);
    };
    connect(list->dw_1->data(), &dw::DataStore::rowsChanged, this, record);
    connect(list->dw_2->data(), &dw::DataStore::rowsChanged, this, record);
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"26000001"_s }));
    QVERIFY(!cursors.isEmpty());
    QCOMPARE(cursors.first(), int(Qt::WaitCursor));
    cursors.clear();
    QVERIFY(print(list->cb_1).ran);
    QCOMPARE(cursors.value(0), int(Qt::WaitCursor));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TstRplLists::currentSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // empty: not found

    QTest::newRow("number") << u"26000004"_s << u"26000004"_s;
    QTest::newRow("part of a value") << u"鼠"_s << QString();
    QTest::newRow("product code is not searched here") << u"SN-4"_s << QString();
    QTest::newRow("status is not searched") << u"正在返修"_s << QString();
}

void TstRplLists::currentSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    seedCurrent();
    auto *list = openList<w_curr_rpllist>(u"m_业务处理.m_当前业务.m_未结单返修品"_s);
    QVERIFY(list);
    Ui::doubleClickObject(list->dw_1, 0, u"rpl_id_t"_s);
    checkFind(list->dw_1, list->sle_1, text, found, keyColumn);
}

void TstRplLists::pastKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found"); // empty: "没有找到相关纪记录"

    QTest::newRow("percent is literal") << u"%"_s << QStringList { u"25000001"_s };
    QTest::newRow("underscore is literal") << u"_"_s << QStringList { u"25000002"_s };
    QTest::newRow("underscore inside") << u"A_B"_s << QStringList { u"25000002"_s };
    QTest::newRow("single quote") << u"'"_s << QStringList { u"25000003"_s };
    QTest::newRow("quoted name") << u"O'Neil"_s << QStringList { u"25000003"_s };
    QTest::newRow("double quotes") << u"\"hi\""_s << QStringList { u"25000004"_s };
    QTest::newRow("tilde") << u"~"_s << QStringList { u"25000005"_s };
    QTest::newRow("escape character") << u"!"_s << QStringList { u"25000005"_s };
    QTest::newRow("tilde and escape inside a code") << u"~123!"_s << QStringList { u"25000005"_s };
    QTest::newRow("backslash") << u"a\\b"_s << QStringList { u"25000008"_s };
    QTest::newRow("part of names") << u" 纯铜 "_s << QStringList { u"25000001"_s, u"25000006"_s };
    const QStringList all { u"25000001"_s, u"25000002"_s, u"25000003"_s, u"25000004"_s,
                            u"25000005"_s, u"25000006"_s, u"25000007"_s, u"25000008"_s };
    QTest::newRow("part of a number") << u"0000"_s << all;
    QTest::newRow("spaces only: all") << u"   "_s << all;
    QTest::newRow("telephone is not searched") << u"555"_s << QStringList {};
    QTest::newRow("text that would widen the query") << u"' OR '1'='1"_s << QStringList {};
    QTest::newRow("quote tricks") << u"%' OR rpl_id LIKE '%"_s << QStringList {};
}

void TstRplLists::pastKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    addOrder(u"25000001"_s, u"已经结单"_s, u"100%纯铜"_s);
    addOrder(u"25000002"_s, u"已经结单"_s, u"硬盘"_s, { { u"rpl_specs"_s, u"A_B"_s } });
    addOrder(u"25000003"_s, u"已经结单"_s, u"光驱"_s, { { u"cust_name"_s, u"O'Neil"_s } });
    addOrder(u"25000004"_s, u"已经结单"_s, u"网卡"_s, { { u"cust_lman"_s, u"say \"hi\""_s } });
    addOrder(u"25000005"_s, u"已经结单"_s, u"声卡"_s, { { u"rpl_prdid"_s, u"SN~123!x"_s } });
    addOrder(u"25000006"_s, u"已经结单"_s, u"100a纯铜"_s,
             { { u"rpl_specs"_s, u"AxB"_s }, { u"cust_tele"_s, u"555%"_s } });
    addOrder(u"25000007"_s, u"已经结单"_s, u"abc商店"_s);
    addOrder(u"25000008"_s, u"已经结单"_s, u"电源"_s, { { u"cust_name"_s, u"a\\b商店"_s } });
    addOrder(u"26000001"_s, u"等待处理"_s, u"100%纯铜 O'Neil ~ ! _"_s,
             { { u"cust_name"_s, u"a\\b商店"_s } });

    auto *list = openList<w_past_rpllist>(u"m_工具.m_查历史返修单"_s);
    QVERIFY(list);
    QCOMPARE(readSorted(list->dw_1).size(), 8);
    checkFilter(list->dw_1, list->sle_2, keyword, found, keyColumn);
}

void TstRplLists::pastListBehaviours()
{
    addOrder(u"25000003"_s, u"已经结单"_s, u"光驱"_s, { { u"rpl_prdid"_s, u"SN-C"_s }, { u"cust_name"_s, u"甲公司"_s } });
    addOrder(u"25000001"_s, u"已经结单"_s, u"光驱"_s, { { u"rpl_prdid"_s, u"SN-B"_s } });
    addOrder(u"25000002"_s, u"已经结单"_s, u"网卡"_s, { { u"rpl_prdid"_s, u"SN-A"_s } });
    addOrder(u"26000001"_s, u"等待结单"_s, u"光驱"_s);

    auto *list = openList<w_past_rpllist>(u"m_工具.m_查历史返修单"_s);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"已结单返修品列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    QCOMPARE(list->dw_1->data()->rowCount(), 23);
    Ui::grab(list, u"past_rpllist"_s);

    // The header over the product code sorts by it.
    Ui::doubleClickObject(list->dw_1, 0, u"t_1"_s);
    QCOMPARE(list->dw_1->data()->sortText(), u"rpl_prdid A"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"25000002"_s, u"25000001"_s, u"25000003"_s }));

    // The search box wants the whole product code; the keyword finds a part of it.
    confirm(list->sle_1, u"SN-B"_s);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(list->dw_1->data()->getRow(), 2);
    confirm(list->sle_1, u"SN"_s);
    expectBox(u"没有找到相关纪记录"_s);

    // A keyword drops the sort key and stays in force through activation and a header sort.
    confirm(list->sle_2, u"光驱"_s);
    QCOMPARE(list->dw_1->data()->sortText(), QString());
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"25000001"_s, u"25000003"_s }));
    comeBack(list);
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"25000001"_s, u"25000003"_s }));
    Ui::doubleClickObject(list->dw_1, 0, u"rpl_id_t"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"25000001"_s, u"25000003"_s }));
    Ui::doubleClickObject(list->dw_1, 0, u"t_1"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({ u"25000001"_s, u"25000003"_s }));

    Printed printed = print(list->cb_1);
    QVERIFY(printed.ran);
    QCOMPARE(printed.rows, (QStringList { u"25000001"_s, u"25000003"_s }));
    QCOMPARE(printed.sort, u"rpl_prdid A"_s);

    Ui::doubleClickObject(list->dw_1, 2, u"cust_name"_s);
    auto *editor = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(editor);
    QCOMPARE(editor->dw_1->data()->getItemString(1, u"rpl_id"_s), u"25000003"_s);
    editor->close();
    Ui::settle();

    // A keyword matching nothing: the message, the blank rows only, and it stays so.
    confirm(list->sle_2, u"无此物"_s);
    expectBox(u"没有找到相关纪记录"_s);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    comeBack(list);
    QCOMPARE(numbers(list->dw_1), withBlanks({}));
    Ui::doubleClickObject(list->dw_1, 1, u"rpl_name"_s);
    expectBox(u"请选择非空资料行"_s);
    QVERIFY(!WindowManager::instance().find<w_rpl_edit>());

    // An empty keyword brings every closed order back.
    confirm(list->sle_2, QString());
    QCOMPARE(readSorted(list->dw_1), (QStringList { u"25000001"_s, u"25000002"_s, u"25000003"_s }));
    QVERIFY(Ui::boxes().isEmpty());
}

void TstRplLists::pastListWithoutKeyword()
{
    // NULL and empty texts in the other searched columns: without a keyword every closed order
    // shows all the same, exactly as the keyword's condition with an empty keyword reads it.
    addOrder(u"25000001"_s, u"已经结单"_s, u"光驱"_s);
    addOrder(u"25000002"_s, u"已经结单"_s, QString(),
             { { u"rpl_specs"_s, u""_s }, { u"rpl_way"_s, u""_s },
               { u"cust_name"_s, u""_s }, { u"cust_lman"_s, u""_s },
               { u"rpl_prdid"_s, u""_s } });
    addOrder(u"25000003"_s, u"已经结单"_s, u"网卡"_s,
             { { u"rpl_specs"_s, u"A_B"_s }, { u"rpl_way"_s, u"维修"_s },
               { u"cust_name"_s, u"甲公司"_s }, { u"cust_lman"_s, u"王"_s },
               { u"rpl_prdid"_s, u"SN-3"_s }, { u"rpl_ldate"_s, QDate(2025, 2, 3) } });
    addOrder(u"26000001"_s, u"等待处理"_s, u"光驱"_s);
    QVERIFY(m_session->db().exec(u"UPDATE rplreg SET rpl_name = NULL WHERE rpl_id = '25000002'"_s));

    auto *list = openList<w_past_rpllist>(u"m_工具.m_查历史返修单"_s);
    QVERIFY(list);
    const dw::DataStore *ds = list->dw_1->data();
    const QMap<QString, QStringList> expected = keywordRead(ds);
    QCOMPARE(expected.keys(), (QStringList { u"25000001"_s, u"25000002"_s, u"25000003"_s }));
    QCOMPARE(listRows(ds), expected);
    // The read carries no bound value, which the SQLite driver would copy the result for.
    QVERIFY(!ds->definition().table.select.contains(u":pattern"_s));

    // A keyword reads through the condition; an empty one brings the same rows back.
    confirm(list->sle_2, u"光驱"_s);
    QCOMPARE(readSorted(list->dw_1), QStringList { u"25000001"_s });
    QVERIFY(list->dw_1->data()->definition().table.select.contains(u":pattern"_s));
    comeBack(list);
    QCOMPARE(readSorted(list->dw_1), QStringList { u"25000001"_s });
    confirm(list->sle_2, u"  "_s);
    QCOMPARE(listRows(list->dw_1->data()), expected);
    comeBack(list);
    Ui::doubleClickObject(list->dw_1, 0, u"rpl_id_t"_s);
    QCOMPARE(listRows(list->dw_1->data()), expected);
}

void TstRplLists::waitingPicker()
{
    addOrder(u"26000002"_s, u"等待处理"_s, u"键盘"_s, { { u"rpl_ldate"_s, QDate(2026, 1, 2) } });
    addOrder(u"26000001"_s, u"正在返修"_s, u"主机"_s);
    addOrder(u"26000003"_s, u"已经结单"_s, u"音箱"_s);

    // A header and a blank row choose nothing; a row's cell answers with its number.
    bool ran = false;
    QStringList shown;
    WindowManager::instance().driveNextResponse(Ui::driver<w_wait_rpllist>(
        [&shown](QPointer<w_wait_rpllist> picker) {
            QCOMPARE(picker->windowTitle(), u"等待处理返修品列表--双击某行选择"_s);
            shown = numbers(picker->dw_1);
            Ui::grab(picker, u"wait_rpllist"_s);
            Ui::doubleClickObject(picker->dw_1, 0, u"rpl_name_t"_s);
            QVERIFY(picker);
            QCOMPARE(picker->dw_1->data()->sortText(), QString());
            Ui::doubleClickObject(picker->dw_1, 2, u"rpl_name"_s);
            QVERIFY(picker);
            Ui::doubleClickObject(picker->dw_1, 1, u"rpl_specs"_s);
            QVERIFY(!picker);
        },
        &ran));
    message.text_arg = u"stale"_s;
    WindowManager::instance().open<w_wait_rpllist>();
    QVERIFY(ran);
    QCOMPARE(shown, withBlanks({ u"26000002"_s }));
    QCOMPARE(message.text_arg, u"26000002"_s);
    QVERIFY(Ui::boxes().isEmpty());

    // Closed without a choice, it answers with no number.
    WindowManager::instance().driveNextResponse(
        Ui::driver<w_wait_rpllist>([](QPointer<w_wait_rpllist> picker) { picker->close(); }, &ran));
    message.text_arg = u"stale"_s;
    WindowManager::instance().open<w_wait_rpllist>();
    QVERIFY(ran);
    QCOMPARE(message.text_arg, QString());
}

void TstRplLists::printedColumns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected"); // a pattern of the row's line in the printed text

    // Dates as wide as their columns beside each other and the status; the number, the
    // model, the telephone and the fault mix Latin letters and digits. (The page holds the
    // columns up to the telephone and the fault.)
    QTest::newRow("current") << u"m_业务处理.m_当前业务.m_未结单返修品"_s << u"正在返修"_s
        << u"R2700001\\s+电视机\\s+TV-29A\\s+保修\\s+2027-01-01\\s+2027-01-02\\s+正在返修\\s+甲公司\\s+T0101"_s;
    QTest::newRow("closed") << u"m_工具.m_查历史返修单"_s << u"已经结单"_s
        << u"R2700001\\s+电视机\\s+TV-29A\\s+保修\\s+2027-01-01\\s+甲公司\\s+T0101\\s+SN01坏了"_s;
}

void TstRplLists::printedColumns()
{
    QFETCH(QString, item);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    dwui::printerHooks() = {};
    dwui::printerHooks().printerInstalled = [] { return false; };
    dwui::printerHooks().fallbackFolder = dir.path();
    addOrder(u"R2700001"_s, status, u"电视机"_s,
             { { u"rpl_specs"_s, u"TV-29A"_s }, { u"rpl_way"_s, u"保修"_s }, { u"cust_name"_s, u"甲公司"_s },
               { u"cust_tele"_s, u"T0101"_s }, { u"cust_lman"_s, u"李受理"_s }, { u"rpl_descrip"_s, u"SN01坏了"_s },
               { u"rpl_prdid"_s, u"SN01"_s }, { u"rpl_ldate"_s, QDate(2027, 1, 1) },
               { u"rpl_sdate"_s, QDate(2027, 1, 2) }, { u"rpl_rdate"_s, QDate(2027, 1, 3) } });
    m_menu->item(item)->trigger();
    Ui::settle();
    auto *list = qobject_cast<OrderList *>(QApplication::activeWindow());
    QVERIFY(list);

    QString pdf;
    bool ran = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_dw_print_preview>(
        [&pdf](w_dw_print_preview *preview) {
            Ui::click(preview->cb_print);
            pdf = Ui::lastBoxText().section(u'\n', 1);
        },
        &ran));
    Ui::click(list->cb_1);
    QVERIFY(ran);
    const QStringList pages = printfixture::pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(QRegularExpression(expected)), qPrintable(pages.first()));
}

QTEST_MAIN(TstRplLists)
#include "tst_rpl_lists.moc"
