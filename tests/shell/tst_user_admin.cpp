#include "common/globals.h"
#include "common/menu_item.h"
#include "database_setup.h"
#include "runtime/io/blanks.h"
#include "runtime/io/password.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/m_menu.h"
#include "shell/w_main_window.h"
#include "shell/w_useredit.h"
#include "shell/w_userlist.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The row of the list that shows a login name, 0 when none does.
int rowOf(w_userlist *list, const QString &name)
{
    const dw::DataStore *ds = list->dw_1->data();
    for (int r = 1; r <= ds->rowCount(); ++r) {
        if (ds->getItemString(r, u"name"_s) == name)
            return r;
    }
    return 0;
}

// Rows read, and whether exactly 10 blank rows follow them with the first row current.
bool listIsFresh(w_userlist *list, int usersExpected)
{
    const dw::DataStore *ds = list->dw_1->data();
    if (ds->rowCount() != usersExpected + 10 || ds->getRow() != 1)
        return false;
    for (int r = 1; r <= ds->rowCount(); ++r) {
        if (ds->item(r, u"name"_s).isNull() != (r > usersExpected))
            return false;
    }
    return true;
}

} // namespace

class TstUserAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void kwartzAddsAndDeletes();
    void savedWithAutomaticCommitOff();
    void saveRefusals();
    void rights_data();
    void rights();
    void editStoredUser();
    void changedByAnotherDesk_data();
    void changedByAnotherDesk();
    void namesStoredAsTheLoginReadsThem_data();
    void namesStoredAsTheLoginReadsThem();
    void deleteFails();

private:
    // Opens the list from the menu and runs `body` inside it; the list is then closed.
    void withList(const std::function<void(w_userlist *)> &body);
    // Queues `body` for the editor that the next click opens; it closes the editor if the body
    // leaves it open.
    void nextEditor(const std::function<void(QPointer<w_useredit>)> &body);
    bool addUser(const QString &name, const QVariant &storedPassword)
    {
        QString error;
        return DatabaseSetup::insertUser(m_session->db().db(), name, storedPassword, &error);
    }

    std::unique_ptr<TestSession> m_session;
    bool m_editorRan = false;
};

void TstUserAdmin::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
}

void TstUserAdmin::cleanup()
{
    m_session.reset();
}

void TstUserAdmin::withList(const std::function<void(w_userlist *)> &body)
{
    bool ran = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_userlist>(body, &ran));
    m_menu->item(u"m_工具.m_用户管理"_s)->trigger();
    QVERIFY(ran);
    QVERIFY(!WindowManager::instance().find<w_userlist>());
}

void TstUserAdmin::nextEditor(const std::function<void(QPointer<w_useredit>)> &body)
{
    WindowManager::instance().driveNextResponse(Ui::driver<w_useredit>(body, &m_editorRan));
}

void TstUserAdmin::kwartzAddsAndDeletes()
{
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    TestDatabase &db = m_session->db();
    withList([&](w_userlist *list) {
        QCOMPARE(list->windowTitle(), gc_appname + u"--系统用户管理"_s);
        QVERIFY(listIsFresh(list, 2));
        QVERIFY(list->cb_2->isEnabled());
        QVERIFY(list->cb_3->isEnabled());
        Ui::grab(list, u"userlist"_s);

        // A new user: both rights granted, the typed password stored as a hash of its trimmed
        // text.
        nextEditor([&](QPointer<w_useredit> editor) {
            QCOMPARE(editor->windowTitle(), u"系统用户信息编辑"_s);
            dw::DataStore *ds = editor->dw_1->data();
            QCOMPARE(ds->rowCount(), 1);
            QVERIFY(ds->isProtected(1, ds->columnNumber(u"mbill"_s)));
            QVERIFY(!ds->isProtected(1, ds->columnNumber(u"name"_s)));
            Ui::typeInto(editor->dw_1, u"name"_s, u"amy"_s);
            Ui::typeInto(editor->dw_1, u"pswd"_s, u" amy-pw "_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"李小梅"_s);
            Ui::typeInto(editor->dw_1, u"tele"_s, u"0755-1234"_s);
            Ui::grab(editor, u"useredit"_s);
            Ui::click(editor->cb_1);
        });
        Ui::click(list->cb_2);
        QVERIFY(m_editorRan);
        QVERIFY(Ui::boxes().isEmpty());
        QCOMPARE(db.value(u"SELECT cname FROM userinfo WHERE name = 'amy'"_s).toString(), u"李小梅"_s);
        QCOMPARE(db.value(u"SELECT mbill || qbill FROM userinfo WHERE name = 'amy'"_s).toString(), u"YY"_s);
        QCOMPARE(db.value(u"SELECT tele FROM userinfo WHERE name = 'amy'"_s).toString(), u"0755-1234"_s);
        const QVariant stored = db.value(u"SELECT pswd FROM userinfo WHERE name = 'amy'"_s);
        QVERIFY(password::isHash(stored.toString()));
        QVERIFY(password::verify(u"amy-pw"_s, stored));
        // The list re-read when it became active again.
        QVERIFY(listIsFresh(list, 3));

        // A new user whose password stays empty is stored with the empty password.
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::typeInto(editor->dw_1, u"name"_s, u"Bob"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"王波"_s);
            Ui::click(editor->cb_1);
        });
        Ui::click(list->cb_2);
        QCOMPARE(db.value(u"SELECT pswd FROM userinfo WHERE name = 'Bob'"_s).toString(), QString());
        QVERIFY(!db.value(u"SELECT pswd FROM userinfo WHERE name = 'Bob'"_s).isNull());
        QVERIFY(listIsFresh(list, 4));

        // Deleting: a blank row and the row "kwartz" do nothing; other users go at once.
        Ui::clickObject(list->dw_1, 6, u"name"_s);
        Ui::click(list->cb_3);
        Ui::clickObject(list->dw_1, rowOf(list, u"kwartz"_s), u"name"_s);
        Ui::click(list->cb_3);
        QCOMPARE(db.count(u"userinfo"_s), 4);
        for (const QString &name : { u"principalrole"_s, u"Bob"_s }) {
            Ui::clickObject(list->dw_1, rowOf(list, name), u"name"_s);
            Ui::click(list->cb_3);
        }
        QCOMPARE(db.count(u"userinfo"_s), 2);
        QVERIFY(listIsFresh(list, 2));

        // A row already gone elsewhere: no message, and the list is read again.
        const int amy = rowOf(list, u"amy"_s);
        QVERIFY(db.exec(u"DELETE FROM userinfo WHERE name = 'amy'"_s));
        Ui::clickObject(list->dw_1, amy, u"name"_s);
        Ui::click(list->cb_3);
        QVERIFY(listIsFresh(list, 1));
        QVERIFY(Ui::boxes().isEmpty());
    });
}

void TstUserAdmin::savedWithAutomaticCommitOff()
{
    // With the AutoCommit setting off, a user shown as saved is still stored after the
    // shut-down's disconnect, which rolls back whatever was left open.
    QFile settings(m_session->dir().file(u"qurdex.ini"_s));
    QVERIFY(settings.open(QIODevice::Append));
    settings.write("AutoCommit=false\n");
    settings.close();
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    QVERIFY(!sqlca.autoCommit());
    withList([&](w_userlist *list) {
        nextEditor([&](w_useredit *editor) {
            Ui::typeInto(editor->dw_1, u"name"_s, u"amy"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"李小梅"_s);
            Ui::click(editor->cb_1);
        });
        Ui::click(list->cb_2);
        QVERIFY(m_editorRan);
        QVERIFY(Ui::boxes().isEmpty());
        Ui::clickObject(list->dw_1, rowOf(list, u"principalrole"_s), u"name"_s);
        Ui::click(list->cb_3);
    });
    QCOMPARE(sqlca.disconnect(), 0);
    sqlca.setAutoCommit(true);
    TestDatabase &db = m_session->db();
    QCOMPARE(db.value(u"SELECT cname FROM userinfo WHERE name = 'amy'"_s).toString(), u"李小梅"_s);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM userinfo WHERE name = 'principalrole'"_s).toInt(), 0);
}

void TstUserAdmin::saveRefusals()
{
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    TestDatabase &db = m_session->db();
    withList([&](w_userlist *list) {
        nextEditor([&](QPointer<w_useredit> editor) {
            // A full name of spaces only.
            Ui::typeInto(editor->dw_1, u"name"_s, u"amy"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"   "_s);
            Ui::click(editor->cb_1);
            QCOMPARE(Ui::boxes().size(), 1);
            QCOMPARE(Ui::boxes().last().title, u"警告"_s);
            QCOMPARE(Ui::boxes().last().text, u"登录名称或用户全名不能有空值或空字符串"_s);
            QVERIFY(editor);

            // An existing login name in other letter case.
            Ui::typeInto(editor->dw_1, u"name"_s, u"KWARTZ"_s);
            Ui::typeInto(editor->dw_1, u"pswd"_s, u"x"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"重名"_s);
            Ui::click(editor->cb_1);
            QCOMPARE(Ui::boxes().size(), 2);
            QCOMPARE(Ui::boxes().last().title, u"提示"_s);
            QCOMPARE(Ui::boxes().last().text, u"您输入的登录名称已经存在,不能保存"_s);
            QVERIFY(editor);
            // The entries stay; corrected, the same form saves.
            QCOMPARE(editor->dw_1->data()->getItemString(1, u"pswd"_s), u"x"_s);
            Ui::typeInto(editor->dw_1, u"name"_s, u"carl"_s);
            Ui::click(editor->cb_1);
            QVERIFY(!editor);
        });
        Ui::click(list->cb_2);
        QVERIFY(m_editorRan);
        QCOMPARE(Ui::boxes().size(), 2);
        QVERIFY(password::verify(u"x"_s, db.value(u"SELECT pswd FROM userinfo WHERE name = 'carl'"_s)));
        QVERIFY(password::verify(TestDatabase::kwartzPassword,
                                 db.value(u"SELECT pswd FROM userinfo WHERE name = 'kwartz'"_s)));

        // Cancel writes nothing.
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::typeInto(editor->dw_1, u"name"_s, u"dora"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"多拉"_s);
            Ui::click(editor->cb_2);
        });
        Ui::click(list->cb_2);
        QCOMPARE(db.count(u"userinfo"_s), 3);
        QVERIFY(listIsFresh(list, 3));
    });
}

void TstUserAdmin::rights_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mayAdd");
    QTest::addColumn<bool>("opensOthers");
    QTest::addColumn<bool>("flagsEditable");
    QTest::newRow("kwartz") << u"kwartz"_s << true << false << false;
    QTest::newRow("KWartz") << u"KWartz"_s << false << false << false;
    QTest::newRow("principalrole") << u"PrincipalRole"_s << false << true << true;
    QTest::newRow("ordinary user, other case") << u"AMY"_s << false << false << false;
}

void TstUserAdmin::rights()
{
    QFETCH(QString, typed);
    QFETCH(bool, mayAdd);
    QFETCH(bool, opensOthers);
    QFETCH(bool, flagsEditable);
    QVERIFY(addUser(u"amy"_s, u"amy-pw"_s));
    QVERIFY(addUser(u"other"_s, QVariant()));
    const QString lower = typed.toLower();
    const QString password = lower == u"kwartz"_s ? TestDatabase::kwartzPassword
        : lower == u"principalrole"_s            ? TestDatabase::principalrolePassword
                                                 : u"amy-pw"_s;
    QVERIFY(m_session->logIn(typed, password));
    withList([&](w_userlist *list) {
        QCOMPARE(list->cb_2->isEnabled(), mayAdd);
        QCOMPARE(list->cb_3->isEnabled(), mayAdd);
        QVERIFY(list->cb_1->isEnabled());

        // "详细资料" on a blank row does nothing.
        Ui::clickObject(list->dw_1, 8, u"name"_s);
        Ui::click(list->cb_1);
        QVERIFY(Ui::boxes().isEmpty());

        // The own row, whatever the letter case typed at login.
        const QString own = lower;
        nextEditor([&](QPointer<w_useredit> editor) {
            dw::DataStore *ds = editor->dw_1->data();
            QCOMPARE(ds->getItemString(1, u"name"_s), own);
            QCOMPARE(ds->isProtected(1, ds->columnNumber(u"mbill"_s)), !flagsEditable);
            QCOMPARE(ds->isProtected(1, ds->columnNumber(u"qbill"_s)), !flagsEditable);
            QVERIFY(ds->isProtected(1, ds->columnNumber(u"name"_s)));
        });
        Ui::clickObject(list->dw_1, rowOf(list, own), u"name"_s);
        Ui::click(list->cb_1);
        QVERIFY(m_editorRan);
        QVERIFY(Ui::boxes().isEmpty());

        // Somebody else's row.
        m_editorRan = false;
        if (opensOthers)
            nextEditor([](w_useredit *) {});
        Ui::clickObject(list->dw_1, rowOf(list, u"other"_s), u"name"_s);
        Ui::click(list->cb_1);
        QCOMPARE(m_editorRan, opensOthers);
        if (!opensOthers) {
            QCOMPARE(Ui::boxes().size(), 1);
            QCOMPARE(Ui::boxes().last().title, u"提示"_s);
            QCOMPARE(Ui::boxes().last().text, u"对不起,您无权查看他人的资料"_s);
        }

        // Delete pressed by anybody but "kwartz" does nothing (the button itself is disabled).
        Ui::clickObject(list->dw_1, rowOf(list, u"other"_s), u"name"_s);
        list->cb_3_clicked();
        QCOMPARE(m_session->db().count(u"userinfo"_s), mayAdd ? 3 : 4);
    });
}

void TstUserAdmin::editStoredUser()
{
    QVERIFY(addUser(u"amy"_s, u"old-pw"_s)); // a plain-text password from before hashing
    TestDatabase &db = m_session->db();
    QVERIFY(m_session->logIn(u"amy"_s, u"old-pw"_s));
    withList([&](w_userlist *list) {
        // Saved without a password: the stored one stays.
        nextEditor([&](QPointer<w_useredit> editor) {
            dw::DataStore *ds = editor->dw_1->data();
            QCOMPARE(ds->getItemString(1, u"pswd"_s), QString());
            QVERIFY(!ds->describe(u"datawindow.syntax"_s).contains(u"old-pw"_s));
            Ui::typeInto(editor->dw_1, u"cname"_s, u"李小梅"_s);
            Ui::typeInto(editor->dw_1, u"dept"_s, u"售后部"_s);
            Ui::click(editor->cb_1);
        });
        Ui::clickObject(list->dw_1, rowOf(list, u"amy"_s), u"name"_s);
        Ui::click(list->cb_1);
        QVERIFY(m_editorRan);
        // The login has replaced the plain text by its hash; saving leaves that as it is.
        const QVariant kept = db.value(u"SELECT pswd FROM userinfo WHERE name = 'amy'"_s);
        QVERIFY(password::isHash(kept.toString()));
        QVERIFY(password::verify(u"old-pw"_s, kept));
        QCOMPARE(db.value(u"SELECT cname FROM userinfo WHERE name = 'amy'"_s).toString(), u"李小梅"_s);
        QCOMPARE(db.value(u"SELECT dept FROM userinfo WHERE name = 'amy'"_s).toString(), u"售后部"_s);
        QCOMPARE(list->dw_1->data()->getItemString(rowOf(list, u"amy"_s), u"cname"_s), u"李小梅"_s);

        // A typed password replaces it.
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::typeInto(editor->dw_1, u"pswd"_s, u"new-pw"_s);
            Ui::click(editor->cb_1);
        });
        Ui::clickObject(list->dw_1, rowOf(list, u"amy"_s), u"name"_s);
        Ui::click(list->cb_1);
        const QVariant stored = db.value(u"SELECT pswd FROM userinfo WHERE name = 'amy'"_s);
        QVERIFY(password::isHash(stored.toString()));
        QVERIFY(password::verify(u"new-pw"_s, stored));
        QVERIFY(Ui::boxes().isEmpty());
    });

    // "principalrole" changes the rights flags of another user.
    m_session.reset();
    init();
    QVERIFY(addUser(u"amy"_s, u"old-pw"_s));
    QVERIFY(m_session->logIn(u"principalrole"_s, TestDatabase::principalrolePassword));
    withList([&](w_userlist *list) {
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::clickObject(editor->dw_1, 1, u"mbill"_s);
            Ui::click(editor->cb_1);
        });
        Ui::clickObject(list->dw_1, rowOf(list, u"amy"_s), u"name"_s);
        Ui::click(list->cb_1);
        QVERIFY(m_editorRan);
        QCOMPARE(m_session->db().value(u"SELECT mbill || qbill FROM userinfo WHERE name = 'amy'"_s).toString(), u"NY"_s);
    });
}

void TstUserAdmin::changedByAnotherDesk_data()
{
    // What the other desk stores between this editor's read and its save, what this desk types
    // (column and text), the notice (empty: saved), and the two columns as stored afterwards.
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("dept");
    QTest::addColumn<QString>("cname");
    const QString changed = u"此用户资料已被其他用户修改,已重新读取,请核对后再操作"_s;
    QTest::newRow("same field") << u"UPDATE userinfo SET dept = '别处' WHERE name = 'amy'"_s << u"dept"_s << changed
                                << u"别处"_s << u"amy"_s;
    QTest::newRow("another field: both kept") << u"UPDATE userinfo SET cname = '别名' WHERE name = 'amy'"_s
                                              << u"dept"_s << QString() << u"本处"_s << u"别名"_s;
    QTest::newRow("password changed meanwhile") << u"UPDATE userinfo SET pswd = 'other-pw' WHERE name = 'amy'"_s
                                                << u"pswd"_s << changed << QString() << u"amy"_s;
    QTest::newRow("deleted") << u"DELETE FROM userinfo WHERE name = 'amy'"_s << u"dept"_s
                             << u"此用户资料已被其他用户删除"_s << QString() << QString();
}

void TstUserAdmin::changedByAnotherDesk()
{
    // Two desks edit one user: a save that would overwrite what the other desk stored after
    // this editor read the user is refused with the notice, and the editor shows the user as
    // stored (or closes when the user is gone).
    QFETCH(QString, otherDesk);
    QFETCH(QString, column);
    QFETCH(QString, notice);
    QFETCH(QString, dept);
    QFETCH(QString, cname);
    QVERIFY(addUser(u"amy"_s, u"amy-pw"_s));
    TestDatabase &db = m_session->db();
    QVERIFY(m_session->logIn(u"principalrole"_s, TestDatabase::principalrolePassword));
    bool stillOpen = false;
    QString shownDept, shownPassword;
    withList([&](w_userlist *list) {
        nextEditor([&](QPointer<w_useredit> editor) {
            QVERIFY(db.exec(otherDesk));
            Ui::typeInto(editor->dw_1, column, u"本处"_s);
            Ui::click(editor->cb_1);
            stillOpen = editor && !editor->isClosing();
            if (stillOpen) {
                shownDept = editor->dw_1->data()->getItemString(1, u"dept"_s);
                shownPassword = editor->dw_1->data()->getItemString(1, u"pswd"_s);
            }
        });
        Ui::clickObject(list->dw_1, rowOf(list, u"amy"_s), u"name"_s);
        Ui::click(list->cb_1);
        QVERIFY(m_editorRan);
    });
    const QVariant password = db.value(u"SELECT pswd FROM userinfo WHERE name = 'amy'"_s);
    QCOMPARE(db.value(u"SELECT dept FROM userinfo WHERE name = 'amy'"_s).toString(), dept);
    QCOMPARE(db.value(u"SELECT cname FROM userinfo WHERE name = 'amy'"_s).toString(), cname);
    if (notice.isEmpty()) {
        QVERIFY(Ui::boxes().isEmpty());
        QVERIFY(!stillOpen);
        return;
    }
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, notice);
    QCOMPARE(stillOpen, !cname.isNull());
    if (stillOpen) {
        // Read again, the stored password still out of sight.
        QCOMPARE(shownDept, dept);
        QCOMPARE(shownPassword, QString());
        QVERIFY(!password::verify(u"本处"_s, password));
    }
}

void TstUserAdmin::namesStoredAsTheLoginReadsThem_data()
{
    QTest::addColumn<QString>("typed");  // the login name typed in the editor
    QTest::addColumn<QString>("stored"); // as stored
    QTest::addColumn<QString>("login");  // typed at the login, which then succeeds
    QTest::newRow("trailing blank") << u"bob "_s << u"bob"_s << u"bob"_s;
    QTest::newRow("trailing blank, typed again at login") << u"bob  "_s << u"bob"_s << u"bob "_s;
    QTest::newRow("leading blank") << u" bob"_s << u"bob"_s << u"bob"_s;
    QTest::newRow("blank inside kept") << u"bo b "_s << u"bo b"_s << u"bo b"_s;
}

void TstUserAdmin::namesStoredAsTheLoginReadsThem()
{
    // The login trims the name it is given and looks it up; a new user is stored under the name
    // the login will look for, on either database.
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, login);
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    TestDatabase &db = m_session->db();
    withList([&](w_userlist *list) {
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::typeInto(editor->dw_1, u"name"_s, typed);
            Ui::typeInto(editor->dw_1, u"pswd"_s, u"bob-pw"_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"鲍勃"_s);
            Ui::click(editor->cb_1);
            QVERIFY(!editor || editor->isClosing());
        });
        Ui::click(list->cb_2);
        QVERIFY(m_editorRan);
        QVERIFY(rowOf(list, stored) > 0);

        // The same name again, blanks or not, is the same user.
        nextEditor([&](QPointer<w_useredit> editor) {
            Ui::typeInto(editor->dw_1, u"name"_s, stored + u" "_s);
            Ui::typeInto(editor->dw_1, u"cname"_s, u"重名"_s);
            Ui::click(editor->cb_1);
            QVERIFY(editor && !editor->isClosing());
        });
        Ui::click(list->cb_2);
    });
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).text, u"您输入的登录名称已经存在,不能保存"_s);
    QCOMPARE(db.count(u"userinfo"_s), 3);
    QCOMPARE(db.value(u"SELECT cname FROM userinfo WHERE name = ?"_s, { stored }).toString(), u"鲍勃"_s);

    // A fresh start of the program: the new user logs in.
    Ui::closeAllWindows();
    sqlca.disconnect();
    gc_current_user.clear();
    QVERIFY(m_session->logIn(login, u"bob-pw"_s));
    QCOMPARE(gc_current_user, blanks::trim(login));
}

void TstUserAdmin::deleteFails()
{
    // The database refuses to delete the row: the box, the row stays, the list is not re-read.
    QVERIFY(addUser(u"amy"_s, QVariant()));
    TestDatabase &db = m_session->db();
    QVERIFY(db.refuse(u"userinfo"_s, u"DELETE"_s, u"keep"_s));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    withList([&](w_userlist *list) {
        Ui::clickObject(list->dw_1, rowOf(list, u"amy"_s), u"name"_s);
        QVERIFY(db.exec(u"UPDATE userinfo SET cname = 'changed' WHERE name = 'amy'"_s));
        Ui::click(list->cb_3);
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().last().title, u"提示"_s);
        QCOMPARE(Ui::boxes().last().text, u"在进行删除操作时产生错误,删除失败"_s);
        QCOMPARE(db.count(u"userinfo"_s), 3);
        QCOMPARE(list->dw_1->data()->getItemString(rowOf(list, u"amy"_s), u"cname"_s), u"amy"_s);
    });
}

QTEST_MAIN(TstUserAdmin)
#include "tst_user_admin.moc"
