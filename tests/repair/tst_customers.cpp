/*
 * Runs the customer list and its editor against a test database and checks both what the windows
 * show and what the customer table holds. Each test gets a new logged-in session. Window tests
 * open the list through the menu and arm a script for the next modal window before the click that
 * opens it, since that click returns only when the window has closed. The list adds 20 blank rows
 * after the customers, so expected row counts are customers plus 20. The last tests call the
 * ListWindow helpers or a DataWindowControl directly.
 */
#include "common/globals.h"
#include "common/list_window.h"
#include "common/menu_item.h"
#include "printing/w_dw_print_preview.h"
#include "repair/w_cust_edit.h"
#include "repair/w_cust_list.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Expected from both the edit and the delete path when the chosen row is one of the blank ones.
const QString blankRowText = u"请选择非空客户资料行"_s;

// The codes of the list's rows in order; a blank row shows as "-".
QStringList codes(DataWindowControl *dw)
{
    QStringList out;
    const dw::DataStore *ds = dw->data();
    for (int r = 1; r <= ds->rowCount(); ++r) {
        const QVariant v = ds->item(r, u"cust_id"_s);
        out.append(v.isNull() ? u"-"_s : v.toString());
    }
    return out;
}

// The codes followed by exactly 20 blank rows.
QStringList withBlanks(QStringList codes)
{
    for (int i = 0; i < 20; ++i)
        codes.append(u"-"_s);
    return codes;
}

// indexOf counts from 0 and rows from 1, so with C01, C02, C03 in order C02 gives 1 + 1 = 2. A
// code that is not listed gives -1 + 1 = 0, which is no row.
int rowOf(DataWindowControl *dw, const QString &code)
{
    return int(codes(dw).indexOf(code)) + 1;
}

// setCurrentIndex() does not send activated(), which Qt emits only for a user's choice, so the
// signal is sent by hand. A QVERIFY that fails here returns only from this helper, and the calling
// test goes on with the old filter.
void chooseClass(w_cust_list *list, const QString &item)
{
    const int index = list->ddlb_1->findText(item);
    QVERIFY(index >= 0);
    list->ddlb_1->setCurrentIndex(index);
    emit list->ddlb_1->activated(index);
    Ui::settle();
}

} // namespace

class TstCustomers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listReadsFiltersAndSorts();
    void newCustomer();
    void saveRefusals_data();
    void saveRefusals();
    void duplicateRefused_data();
    void duplicateRefused();
    void editExisting();
    void changedByAnotherDesk_data();
    void changedByAnotherDesk();
    void deleteCustomer();
    void printing();
    void searchBox_data();
    void searchBox();
    void printCopyLeavesBlankRowsOut();
    void supplierList();

private:
    w_cust_list *openList();
    // Arms `body` for the next editor, so it must come before the click or double-click that opens
    // one. The driver gets m_editorRan by address; tests check it afterwards, because the checks
    // inside a body that never ran cannot fail.
    void nextEditor(const std::function<void(QPointer<w_cust_edit>)> &body)
    {
        WindowManager::instance().driveNextResponse(Ui::driver<w_cust_edit>(body, &m_editorRan));
    }
    // The phone is built from the code, tel-C01 for C01, so sorting by phone gives the same order
    // as sorting by code.
    void addCustomer(const QString &id, const QString &name, const QString &cls)
    {
        QVERIFY(m_session->db().exec(
            u"INSERT INTO customer (cust_id, cust_name, cust_class, cust_tele) VALUES (?, ?, ?, ?)"_s,
            { id, name, cls, u"tel-"_s + id }));
    }
    // Two suppliers and one sales customer, inserted out of code order, so that insertion order
    // cannot pass for a sort by code.
    void seed()
    {
        addCustomer(u"C03"_s, u"丙公司"_s, u"供货商家"_s);
        addCustomer(u"C01"_s, u"甲公司"_s, u"销售客户"_s);
        addCustomer(u"C02"_s, u"乙公司"_s, u"供货商家"_s);
    }

    std::unique_ptr<TestSession> m_session;
    bool m_editorRan = false;
};

void TstCustomers::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    // A failure in init() makes Qt Test skip the test function, so no test runs without a valid,
    // logged-in session.
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstCustomers::cleanup()
{
    // Ends the old session here: the assignment in init() builds the new one before it destroys
    // the one it replaces, so two would otherwise exist at once.
    m_session.reset();
}

// Goes through the menu item as a user would, then activates the window, because activation is
// what makes the list read again. Returns null when no list was found, so callers check the result
// first.
w_cust_list *TstCustomers::openList()
{
    m_menu->item(u"m_往来客户"_s)->trigger();
    Ui::settle();
    auto *list = WindowManager::instance().find<w_cust_list>();
    if (list) {
        list->activateWindow();
        Ui::settle();
    }
    return list;
}

void TstCustomers::listReadsFiltersAndSorts()
{
    // An empty table: the 20 blank rows only.
    w_cust_list *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"往来客户列表--双击对应栏标题可排序"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({}));
    QCOMPARE(list->ddlb_1->currentText(), u"全部客户"_s);
    QStringList items;
    for (int i = 0; i < list->ddlb_1->count(); ++i)
        items.append(list->ddlb_1->itemText(i));
    QCOMPARE(items, (QStringList { u"供货商家"_s, u"全部客户"_s, u"销售客户"_s }));

    // Rows stored elsewhere show at the next activation, still with 20 blank rows, never 40.
    seed();
    // The editor is opened and left with cb_2 only to take the activation away from the list and
    // give it back, which brings the re-read.
    nextEditor([](QPointer<w_cust_edit> editor) { Ui::click(editor->cb_2); });
    Ui::click(list->cb_1);
    QVERIFY(m_editorRan);
    Ui::settle();
    // 3 seeded customers + 20 blank rows; had the earlier blanks stayed, there would be 43.
    QCOMPARE(list->dw_1->data()->rowCount(), 23);
    // The first three codes are left out of the comparison, because no sort has been chosen yet.
    QCOMPARE(codes(list->dw_1).mid(3), withBlanks({}));
    Ui::grab(list, u"cust_list"_s);

    // A header double-click sorts by that column; the blank rows stay last and the order
    // survives a re-read.
    Ui::doubleClickObject(list->dw_1, 0, u"cust_id_t"_s);
    // The header object is named after its column plus "_t", so a double-click on cust_id_t sorts
    // by cust_id.
    QCOMPARE(list->dw_1->data()->sortText(), u"cust_id"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C01"_s, u"C02"_s, u"C03"_s }));

    // The class filter keeps only that class, blank rows still following; it stays for a
    // header sort and a re-read.
    chooseClass(list, u"供货商家"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C02"_s, u"C03"_s }));
    Ui::doubleClickObject(list->dw_1, 0, u"cust_tele_t"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C02"_s, u"C03"_s }));
    chooseClass(list, u"销售客户"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C01"_s }));

    // A new supplier saved while the filter shows sales customers does not show until the
    // filter changes.
    nextEditor([](QPointer<w_cust_edit> editor) {
        // The class is not typed: a new customer starts as 供货商家, which the filter in force hides.
        Ui::typeInto(editor->dw_1, u"cust_id"_s, u"C00"_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"丁公司"_s);
        Ui::click(editor->cb_1);
    });
    Ui::click(list->cb_1);
    Ui::settle();
    QCOMPARE(m_session->db().count(u"customer"_s), 4);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C01"_s }));
    chooseClass(list, u"全部客户"_s);
    // Only the size is compared, 4 + 20: the sort is still by phone and C00 has none, so its place
    // is left open until the sort by code.
    QCOMPARE(codes(list->dw_1).size(), 24);
    Ui::doubleClickObject(list->dw_1, 0, u"cust_id_t"_s);
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C00"_s, u"C01"_s, u"C02"_s, u"C03"_s }));
    QVERIFY(Ui::boxes().isEmpty());

    Ui::click(list->cb_5);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_cust_list>());
}

void TstCustomers::newCustomer()
{
    w_cust_list *list = openList();
    QVERIFY(list);
    nextEditor([](QPointer<w_cust_edit> editor) {
        QCOMPARE(editor->windowTitle(), u"新增客户资料"_s);
        const dw::DataStore *ds = editor->dw_1->data();
        QCOMPARE(ds->rowCount(), 1);
        QCOMPARE(ds->getItemString(1, u"cust_class"_s), u"供货商家"_s);
        // Code and name are open only for a new customer; editExisting() checks that they are
        // locked afterwards.
        QVERIFY(!ds->isProtected(1, ds->columnNumber(u"cust_id"_s)));
        QVERIFY(!ds->isProtected(1, ds->columnNumber(u"cust_name"_s)));
        Ui::typeInto(editor->dw_1, u"cust_id"_s, u" N1 "_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"新客户"_s);
        // A NUL typed among the characters is not taken; the rest is stored as typed.
        Ui::typeInto(editor->dw_1, u"cust_addr"_s, u"深圳"_s + QChar(0) + u"市"_s);
        Ui::grab(editor, u"cust_edit"_s);
        Ui::click(editor->cb_1);
        // A successful save destroys the editor, which turns the QPointer null; a refused save
        // leaves it set.
        QVERIFY(!editor);
    });
    Ui::click(list->cb_1);
    QVERIFY(m_editorRan);
    QVERIFY(Ui::boxes().isEmpty());
    TestDatabase &db = m_session->db();
    // Stored as typed, leading spaces included, but the key without its trailing ones; the
    // class untouched is a supplier; the rest NULL.
    QCOMPARE(db.count(u"customer"_s), 1);
    QCOMPARE(db.value(u"SELECT cust_name FROM customer WHERE cust_id = ' N1'"_s).toString(), u"新客户"_s);
    QCOMPARE(db.value(u"SELECT cust_class FROM customer WHERE cust_id = ' N1'"_s).toString(), u"供货商家"_s);
    QCOMPARE(db.value(u"SELECT cust_addr FROM customer WHERE cust_id = ' N1'"_s).toString(), u"深圳市"_s);
    QVERIFY(db.value(u"SELECT cust_tele FROM customer WHERE cust_id = ' N1'"_s).isNull());
    Ui::settle();
    QCOMPARE(codes(list->dw_1), withBlanks({ u" N1"_s }));

    // Quitting after typing stores nothing.
    nextEditor([](QPointer<w_cust_edit> editor) {
        Ui::typeInto(editor->dw_1, u"cust_id"_s, u"N2"_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"不存"_s);
        Ui::click(editor->cb_2);
    });
    Ui::click(list->cb_1);
    QVERIFY(m_editorRan);
    QCOMPARE(db.count(u"customer"_s), 1);
}

void TstCustomers::saveRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: saved

    // A null QString means the field is not touched at all, while "   " is really typed. Both must
    // count as empty, and the code is reported before the name.
    QTest::newRow("both empty: code first") << QString() << QString() << u"请填写客户编码"_s;
    QTest::newRow("code of spaces") << u"   "_s << u"名"_s << u"请填写客户编码"_s;
    QTest::newRow("name missing") << u"K1"_s << QString() << u"请填写客户名称"_s;
    QTest::newRow("name of spaces") << u"K1"_s << u"  "_s << u"请填写客户名称"_s;
    // Only the ordinary space counts as empty here; a full-width space or a tab is a character
    // like the others and makes an accepted code.
    QTest::newRow("full-width space code passes") << u"\u3000"_s << u"全角"_s << QString();
    QTest::newRow("tab code passes") << u"\t"_s << u"制表"_s << QString();
}

void TstCustomers::saveRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    w_cust_list *list = openList();
    QVERIFY(list);
    bool stayedOpen = false;
    nextEditor([&](QPointer<w_cust_edit> editor) {
        if (!code.isNull())
            Ui::typeInto(editor->dw_1, u"cust_id"_s, code);
        if (!name.isNull())
            Ui::typeInto(editor->dw_1, u"cust_name"_s, name);
        Ui::click(editor->cb_1);
        // Noted right after the save, because the modal editor has to be closed before the click
        // on the list's button returns, and the outcome could not be read then.
        stayedOpen = !editor.isNull();
    });
    Ui::click(list->cb_1);
    QVERIFY(m_editorRan);
    if (message.isEmpty()) {
        QVERIFY(Ui::boxes().isEmpty());
        QVERIFY(!stayedOpen);
        // The code is bound as a parameter, so the tab and the full-width space reach the query
        // unchanged.
        QCOMPARE(m_session->db().value(u"SELECT cust_name FROM customer WHERE cust_id = ?"_s, { code }).toString(), name);
    } else {
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().title, u"提示"_s);
        QCOMPARE(Ui::boxes().first().text, message);
        QVERIFY(stayedOpen);
        QCOMPARE(m_session->db().count(u"customer"_s), 0);
    }
}

void TstCustomers::duplicateRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("same code") << u"C01"_s << u"别的公司"_s;
    // The name must be unique as well as the code: C09 is new, but its name belongs to C01.
    QTest::newRow("same name") << u"C09"_s << u"甲公司"_s;
    // Keys compare without trailing blanks: "C01 " is the customer "C01".
    QTest::newRow("same code, a trailing blank") << u"C01 "_s << u"别的公司"_s;
    QTest::newRow("same name, trailing blanks") << u"C09"_s << u"甲公司  "_s;
}

void TstCustomers::duplicateRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    seed();
    w_cust_list *list = openList();
    QVERIFY(list);
    nextEditor([&](QPointer<w_cust_edit> editor) {
        Ui::typeInto(editor->dw_1, u"cust_id"_s, code);
        // The form's name is later compared with name.trimmed(), which fits because the test names
        // have blanks only at the end: "甲公司  " is held as "甲公司".
        Ui::typeInto(editor->dw_1, u"cust_name"_s, name);
        Ui::click(editor->cb_1);
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().title, u"警告"_s);
        QCOMPARE(Ui::boxes().first().text,
                 u"在保存客户资料时产生错误,保存失败\r\n错误原因:相关客户编码或名称已经存在"_s);
        QVERIFY(editor);
        QCOMPARE(m_session->db().count(u"customer"_s), 3);
        // The typed values stay, as they would be stored; corrected, the same form saves.
        QCOMPARE(editor->dw_1->data()->getItemString(1, u"cust_name"_s), name.trimmed());
        Ui::typeInto(editor->dw_1, u"cust_id"_s, u"C10"_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"新名字"_s);
        Ui::click(editor->cb_1);
        QVERIFY(!editor);
    });
    Ui::click(list->cb_1);
    QVERIFY(m_editorRan);
    // Still the one box from the refused save, so the corrected save raised none.
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(m_session->db().value(u"SELECT cust_name FROM customer WHERE cust_id = 'C10'"_s).toString(), u"新名字"_s);
    QCOMPARE(m_session->db().count(u"customer"_s), 4);
}

void TstCustomers::editExisting()
{
    seed();
    w_cust_list *list = openList();
    QVERIFY(list);
    TestDatabase &db = m_session->db();

    // A double-click on a row opens that customer; code and name are locked.
    nextEditor([](QPointer<w_cust_edit> editor) {
        QCOMPARE(editor->windowTitle(), u"修改客户资料"_s);
        dw::DataStore *ds = editor->dw_1->data();
        QCOMPARE(ds->rowCount(), 1);
        QCOMPARE(ds->getItemString(1, u"cust_id"_s), u"C02"_s);
        QVERIFY(ds->isProtected(1, ds->columnNumber(u"cust_id"_s)));
        QVERIFY(ds->isProtected(1, ds->columnNumber(u"cust_name"_s)));
        QVERIFY(!ds->isProtected(1, ds->columnNumber(u"cust_tele"_s)));
        // A click on a locked column must not make it the current one.
        Ui::clickObject(editor->dw_1, 1, u"cust_name"_s);
        QVERIFY(editor->dw_1->getColumn() != ds->columnNumber(u"cust_name"_s));
        Ui::typeInto(editor->dw_1, u"cust_tele"_s, u"123456"_s);
        Ui::click(editor->cb_1);
        QVERIFY(!editor);
    });
    Ui::doubleClickObject(list->dw_1, rowOf(list->dw_1, u"C02"_s), u"cust_name"_s);
    QVERIFY(m_editorRan);
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(db.value(u"SELECT cust_tele FROM customer WHERE cust_id = 'C02'"_s).toString(), u"123456"_s);
    QCOMPARE(db.value(u"SELECT cust_name FROM customer WHERE cust_id = 'C02'"_s).toString(), u"乙公司"_s);

    // The edit button on a row; saving without a change closes the editor.
    nextEditor([](QPointer<w_cust_edit> editor) {
        QCOMPARE(editor->dw_1->data()->getItemString(1, u"cust_id"_s), u"C01"_s);
        Ui::click(editor->cb_1);
        QVERIFY(!editor);
    });
    Ui::settle();
    // The edit button works on the chosen row, so a cell is clicked first. The row is looked up by
    // code because no sort has been set in this test.
    Ui::clickObject(list->dw_1, rowOf(list->dw_1, u"C01"_s), u"cust_tele"_s);
    Ui::click(list->cb_3);
    QVERIFY(m_editorRan);
    QVERIFY(Ui::boxes().isEmpty());

    // A blank row: the edit button and a double-click refuse it.
    Ui::settle();
    // Customers fill rows 1 to 3, so rows 5 and 6 are blank. No editor is armed, as none may open.
    Ui::clickObject(list->dw_1, 5, u"cust_id"_s);
    Ui::click(list->cb_3);
    Ui::doubleClickObject(list->dw_1, 6, u"cust_name"_s);
    // One box for the button and one for the double-click; there were none before.
    QCOMPARE(Ui::boxes().size(), 2);
    for (const auto &box : Ui::boxes()) {
        QCOMPARE(box.title, u"提示"_s);
        QCOMPARE(box.text, blankRowText);
    }
    QCOMPARE(codes(list->dw_1).size(), 23);
}

void TstCustomers::changedByAnotherDesk_data()
{
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<QString>("notice");
    // The same value is expected twice: as the phone in the editor after the refused save and as
    // the phone left in the table.
    QTest::addColumn<QString>("shown"); // null: the editor closed
    QTest::newRow("changed") << u"UPDATE customer SET cust_tele = 'other-desk' WHERE cust_id = 'C02'"_s
                             << u"此客户资料已被其他用户修改,已重新读取,请核对后再操作"_s << u"other-desk"_s;
    QTest::newRow("deleted") << u"DELETE FROM customer WHERE cust_id = 'C02'"_s << u"此客户资料已被其他用户删除"_s
                             << QString();
}

void TstCustomers::changedByAnotherDesk()
{
    // Another desk changes the customer's field, or deletes the customer, while this desk
    // edits it: the save is refused with the notice that says which, and the editor shows
    // what is stored, or closes when nothing is.
    QFETCH(QString, otherDesk);
    QFETCH(QString, notice);
    QFETCH(QString, shown);
    seed();
    w_cust_list *list = openList();
    QVERIFY(list);
    TestDatabase &db = m_session->db();
    QString tele;
    bool stillOpen = false;
    nextEditor([&](QPointer<w_cust_edit> editor) {
        // Runs after the editor has read C02 and before it saves, so the save meets a row that no
        // longer matches what was read.
        QVERIFY(db.exec(otherDesk));
        Ui::typeInto(editor->dw_1, u"cust_tele"_s, u"this-desk"_s);
        Ui::click(editor->cb_1);
        // A closing editor may still exist as an object, so a non-null pointer alone does not
        // prove that it stayed open.
        stillOpen = editor && !editor->isClosing();
        if (stillOpen)
            tele = editor->dw_1->data()->getItemString(1, u"cust_tele"_s);
    });
    Ui::doubleClickObject(list->dw_1, rowOf(list->dw_1, u"C02"_s), u"cust_name"_s);
    QVERIFY(m_editorRan);
    QCOMPARE(stillOpen, !shown.isNull());
    // In the deleted case `tele` was never filled, so both sides are null strings.
    QCOMPARE(tele, shown);
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, notice);
    // "this-desk" must not have been written: the table keeps "other-desk", or the query gives an
    // empty string for the deleted row.
    QCOMPARE(db.value(u"SELECT cust_tele FROM customer WHERE cust_id = 'C02'"_s).toString(), shown);
}

void TstCustomers::deleteCustomer()
{
    seed();
    w_cust_list *list = openList();
    QVERIFY(list);
    TestDatabase &db = m_session->db();
    chooseClass(list, u"供货商家"_s);

    // A blank row.
    Ui::clickObject(list->dw_1, 4, u"cust_id"_s);
    // The filter leaves the suppliers C02 and C03 in rows 1 and 2, so row 4 is blank.
    Ui::click(list->cb_2);
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().last().text, blankRowText);

    // No keeps the customer; the question names it, Yes is its default.
    const int row = rowOf(list->dw_1, u"C03"_s);
    Ui::clickObject(list->dw_1, row, u"cust_id"_s);
    // Answers go by button number, 1 for Yes and 2 for No, and must be queued before the click
    // because the question is asked during it.
    MessageService::instance().answerNext(2);
    Ui::click(list->cb_2);
    QCOMPARE(Ui::boxes().size(), 2);
    const MessageService::Shown question = Ui::boxes().last();
    QCOMPARE(question.title, u"提示"_s);
    QCOMPARE(question.text, u"您真的要删除下列名称的客户资料吗?\r\n<丙公司>"_s);
    QCOMPARE(question.icon, MessageIcon::Question);
    QCOMPARE(question.buttons, MessageButtons::YesNo);
    QCOMPARE(question.defaultButton, 1);
    QCOMPARE(db.count(u"customer"_s), 3);

    // Yes deletes it; the filter stays for the re-read.
    Ui::clickObject(list->dw_1, rowOf(list->dw_1, u"C03"_s), u"cust_id"_s);
    MessageService::instance().answerNext(1);
    Ui::click(list->cb_2);
    QCOMPARE(db.count(u"customer"_s), 2);
    QVERIFY(db.value(u"SELECT cust_id FROM customer WHERE cust_id = 'C03'"_s).isNull());
    // C01 is still stored, but the filter in force hides it.
    QCOMPARE(codes(list->dw_1), withBlanks({ u"C02"_s }));
}

void TstCustomers::printing()
{
    seed();
    w_cust_list *list = openList();
    QVERIFY(list);
    chooseClass(list, u"供货商家"_s);
    bool ran = false;
    QStringList printed;
    // The preview is modal, so its rows are collected inside the script, before cb_exit closes it;
    // `ran` proves that the script was reached.
    WindowManager::instance().driveNextResponse(Ui::driver<w_dw_print_preview>(
        [&](w_dw_print_preview *preview) {
            const dw::DataStore *ds = preview->dw_print->data();
            for (int r = 1; r <= ds->rowCount(); ++r) {
                const QVariant v = ds->item(r, u"cust_id"_s);
                printed.append(v.isNull() ? u"-"_s : v.toString());
            }
            Ui::click(preview->cb_exit);
        },
        &ran));
    Ui::click(list->cb_4);
    QVERIFY(ran);
    // Only suppliers, followed by the 20 blank rows; the list itself is untouched.
    QCOMPARE(printed.size(), 22);
    // 2 suppliers + 20 blanks make the 22 rows, so everything from index 2 on must be blank.
    QCOMPARE(printed.mid(2), withBlanks({}));
    QVERIFY(printed.contains(u"C02"_s) && printed.contains(u"C03"_s));
    // The print must have the same codes in the same order as the list, blank rows included.
    QCOMPARE(printed, codes(list->dw_1));
}

void TstCustomers::searchBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // row, 0 for not found

    // Sorted by code in the Chinese locale's order: "同名" first, then C01 to C05.
    QTest::newRow("code") << u"C02"_s << 3;
    QTest::newRow("name, spaces around") << u"  乙公司 "_s << 3;
    // Only spaces are cut from the ends of the search text, so the tab stays and no value equals
    // it.
    QTest::newRow("leading tab stays") << u"\t乙公司"_s << 0;
    QTest::newRow("quote is literal") << u"O'Neil"_s << 5;
    QTest::newRow("tilde and quotes") << u"~\"x~'"_s << 6;
    // The whole value has to match: "O'" is only the start of O'Neil and finds nothing.
    QTest::newRow("quote not matching") << u"O'"_s << 0;
    // The quotes are compared as plain text. Pasted into a filter expression, this text would turn
    // the condition true for rows that do not match.
    QTest::newRow("expression text is a value") << u"' or '1'='1"_s << 0;
    QTest::newRow("uppermost of several") << u"同名"_s << 1;
    // Nothing is left after the spaces are cut, and that must not match the null codes of the
    // blank rows.
    QTest::newRow("empty finds no blank row") << u"  "_s << 0;
    QTest::newRow("case counts") << u"c02"_s << 0;
}

void TstCustomers::searchBox()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    TestDatabase &db = m_session->db();
    addCustomer(u"C01"_s, u"甲公司"_s, u"销售客户"_s);
    addCustomer(u"C02"_s, u"乙公司"_s, u"销售客户"_s);
    addCustomer(u"C03"_s, u"丙公司"_s, u"销售客户"_s);
    addCustomer(u"C04"_s, u"O'Neil"_s, u"销售客户"_s);
    addCustomer(u"C05"_s, u"~\"x~'"_s, u"销售客户"_s);
    addCustomer(u"同名"_s, u"同名公司"_s, u"销售客户"_s);
    // cust_lman is not among the columns passed to search(), so C04 and C05 do not compete with
    // the customer whose code is 同名.
    QVERIFY(db.exec(u"UPDATE customer SET cust_lman = '同名' WHERE cust_id IN ('C04', 'C05')"_s));

    DataWindowControl dw;
    dw.setDataObject(u"dw_cust_list"_s);
    dw.data()->setSort(u"cust_id"_s);
    ListWindow::read(&dw, 20);
    // 6 customers + 20 blank rows.
    QCOMPARE(dw.data()->rowCount(), 26);
    // Selected beforehand to tell the outcomes apart: a hit must leave the found row as the only
    // selected one, while a miss must leave row 3 selected.
    dw.data()->selectRow(3, true);
    const int found = ListWindow::search(&dw, { u"cust_id"_s, u"cust_name"_s }, text);
    QCOMPARE(found, expected);
    if (expected > 0) {
        QVERIFY(Ui::boxes().isEmpty());
        // A hit also makes the found row current, so getRow() and the selection agree.
        QCOMPARE(dw.data()->getRow(), expected);
        for (int r = 1; r <= dw.data()->rowCount(); ++r)
            QCOMPARE(dw.data()->isSelected(r), r == expected);
    } else {
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().title, u"提示"_s);
        QCOMPARE(Ui::boxes().first().text, u"没有找到相关纪记录"_s);
        QVERIFY(dw.data()->isSelected(3));
    }
}

void TstCustomers::printCopyLeavesBlankRowsOut()
{
    seed();
    DataWindowControl list;
    DataWindowControl copy;
    list.setDataObject(u"dw_cust_list"_s);
    copy.setDataObject(u"dw_cust_list"_s);
    ListWindow::read(&list, 20);
    list.data()->setFilter(u"cust_class='供货商家'"_s);
    list.data()->filter();
    // This form leaves the sort text as "cust_name A", while the header double-click in
    // listReadsFiltersAndSorts() leaves the bare column name.
    ListWindow::sortByColumn(&list, u"cust_name"_s, ListWindow::SortForm::Ascending, 20);
    // Taken before printing, for two checks: the print follows the order shown, and the list is
    // unchanged afterwards.
    const QStringList shown = codes(&list);
    bool ran = false;
    QStringList printed;
    QString sortKey;
    WindowManager::instance().driveNextResponse(Ui::driver<w_dw_print_preview>(
        [&](w_dw_print_preview *preview) {
            const dw::DataStore *ds = preview->dw_print->data();
            for (int r = 1; r <= ds->rowCount(); ++r)
                printed.append(ds->getItemString(r, u"cust_id"_s));
            sortKey = ds->sortText();
            Ui::click(preview->cb_exit);
        },
        &ran));
    ListWindow::printCopy(&list, &copy, u"cust_id"_s);
    QVERIFY(ran);
    QCOMPARE(sortKey, u"cust_name A"_s);
    // The copy holds the 2 suppliers only, while cb_4 in printing() sends 22 rows with the blanks.
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed, shown.mid(0, 2));
    QCOMPARE(codes(&list), shown);
}

void TstCustomers::supplierList()
{
    seed();
    DataWindowControl dw;
    QCOMPARE(dw.setDataObject(u"dw_provide_list"_s), 1);
    // The control needs its transaction object before retrieve(); here that is the global sqlca.
    dw.data()->setTransObject(&sqlca);
    // retrieve() returns the number of rows read, so the loop below can count on rows 1 and 2. C01
    // is a sales customer and is left out.
    QCOMPARE(dw.data()->retrieve(), 2);
    QStringList ids;
    for (int r = 1; r <= 2; ++r)
        ids.append(dw.data()->getItemString(r, u"cust_id"_s));
    QCOMPARE(ids.size(), 2);
    // Checks membership only; the order of the two rows is left open.
    QVERIFY(ids.contains(u"C02"_s) && ids.contains(u"C03"_s));
}

QTEST_MAIN(TstCustomers)
#include "tst_customers.moc"
