/*
 * Drives the login window through real widgets and checks what a login leaves behind: the message
 * boxes, the recorded user, the open windows, the stored password and the last-login file. A test
 * first prepares its rows or files, then starts the program, types and clicks, and finally
 * compares. State is shared through m_session, which holds the program, its database and its
 * directory, and through the globals gc_current_user and sqlca. Preparation has to come before the
 * start, because the window offers the last name as soon as it opens.
 */
#include "common/globals.h"
#include "database_setup.h"
#include "runtime/io/blanks.h"
#include "runtime/io/password.h"
#include "runtime/sql/transaction.h"
#include "shell/qurdex.h"
#include "shell/w_main_window.h"
#include "shell/w_user_login.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;

// The login as a user meets it: the program started on a fresh database, the name and the
// password typed, 确认 clicked.
class TstLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test finds the rows for a test in the slot of the same name with _data added, so the two
    // names must change together. init() and cleanup() run around every row, not once per test.
    void login_data();
    void login();
    void retriesWithoutLimit();
    void plainPasswordKeptWhenItCannotBeStored();
    void plainPasswordUpgradeCommitsWithoutAutoCommit();
    void unreadableDatabase_data();
    void unreadableDatabase();
    void nulRefusedAtInput_data();
    void nulRefusedAtInput();
    void lastLoginOffered_data();
    void lastLoginOffered();
    void frameCloseWritesLastLogin_data();
    void frameCloseWritesLastLogin();

private:
    // Returns null if no login window came up, so callers check the pointer before they touch its
    // fields.
    w_user_login *start() { return m_session->start(); }
    void writeLastLogin(const QByteArray &bytes);

    // Owned here and replaced for each row, so a user inserted or a file damaged by one row cannot
    // reach the next.
    std::unique_ptr<TestSession> m_session;
};

void TstLogin::init()
{
    // Starts an empty record of message boxes, so the counts below cover one row only.
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
}

void TstLogin::cleanup()
{
    m_session.reset();
}

// Writes the bytes as given, with no line end or text conversion added, and replaces an earlier
// file whole. The file is closed when f goes out of scope, so the bytes are on disk before the
// program is started.
void TstLogin::writeLastLogin(const QByteArray &bytes)
{
    QFile f(m_session->dir().file(u"qurdex.dat"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TstLogin::login_data()
{
    QTest::addColumn<QString>("user");     // an extra user, or empty
    QTest::addColumn<QVariant>("stored");  // its stored password
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("recorded"); // gc_current_user, or empty for a refusal
    QTest::addColumn<QString>("boxTitle"); // the refusal's message title

    const QString k = TestDatabase::kwartzPassword;
    const QString p = TestDatabase::principalrolePassword;
    // The same hash serves as a stored value and, in another row, as the text typed.
    const QString hashOfPw = password::hash(u"pw"_s);
    QTest::newRow("blanks around both ignored") << QString() << QVariant() << u"  kwartz "_s << u" "_s + k + u"  "_s << u"kwartz"_s << QString();
    QTest::newRow("blank inside the password counts") << QString() << QVariant() << u"kwartz"_s << u"kwartz -pw"_s << QString() << u"提示2"_s;
    // Only blanks are trimmed. The tab stays part of the name, so the refusal is the one for a
    // wrong name, not the one for a wrong password.
    QTest::newRow("tab is not trimmed") << QString() << QVariant() << u"\tkwartz"_s << k << QString() << u"提示"_s;
    QTest::newRow("name in other letter case kept as typed") << QString() << QVariant() << u"KWartz"_s << k << u"KWartz"_s << QString();
    QTest::newRow("principalrole recorded in lower case") << QString() << QVariant() << u" PrincipalROLE"_s << p << u"principalrole"_s << QString();
    QTest::newRow("unknown name") << QString() << QVariant() << u"nobody"_s << k << QString() << u"提示"_s;
    QTest::newRow("empty name") << QString() << QVariant() << QString() << QString() << QString() << u"提示"_s;
    // The two blanks typed are trimmed to nothing, and nothing is what matches a NULL password.
    QTest::newRow("NULL stored, empty typed") << u"amy"_s << QVariant() << u"amy"_s << u"  "_s << u"amy"_s << QString();
    QTest::newRow("NULL stored, something typed") << u"amy"_s << QVariant() << u"amy"_s << u"x"_s << QString() << u"提示2"_s;
    QTest::newRow("empty stored, empty typed") << u"amy"_s << QVariant(u""_s) << u"amy"_s << QString() << u"amy"_s << QString();
    QTest::newRow("legacy plain text") << u"bob"_s << QVariant(u"abc123"_s) << u"bob"_s << u"abc123"_s << u"bob"_s << QString();
    QTest::newRow("legacy plain text is case-sensitive") << u"bob"_s << QVariant(u"abc123"_s) << u"bob"_s << u"ABC123"_s << QString() << u"提示2"_s;
    QTest::newRow("hash accepts its password") << u"cy"_s << QVariant(hashOfPw) << u"cy"_s << u"pw"_s << u"cy"_s << QString();
    // Whoever has read the hash from the table must not get in by typing it: a stored hash is
    // never compared as plain text.
    QTest::newRow("hash refuses its own text") << u"cy"_s << QVariant(hashOfPw) << u"cy"_s << hashOfPw << QString() << u"提示2"_s;
    QTest::newRow("Chinese name") << u"张三"_s << QVariant(u"密码"_s) << u"张三"_s << u"密码"_s << u"张三"_s << QString();
    // Neither the length nor the quotes may upset the query. The row also shows that the fields do
    // not shorten what is typed, as login() compares both texts after the refusal.
    QTest::newRow("huge input") << QString() << QVariant() << QString(5000, u'名') << QString(5000, u'\'') << QString() << u"提示"_s;
}

// A row with a name in `recorded` must log in and ends at the return; a row without one must be
// refused, and its boxTitle tells which of the two faults is expected.
void TstLogin::login()
{
    QFETCH(QString, user);
    QFETCH(QVariant, stored);
    QFETCH(QString, typedName);
    QFETCH(QString, typedPassword);
    QFETCH(QString, recorded);
    QFETCH(QString, boxTitle);
    // Rows without an extra user rely on the accounts the session's database already has.
    if (!user.isEmpty()) {
        QString error;
        QVERIFY2(DatabaseSetup::insertUser(m_session->db().db(), user, stored, &error), qPrintable(error));
    }
    w_user_login *login = start();
    QVERIFY(login);
    Ui::type(login->sle_1, typedName);
    Ui::type(login->sle_2, typedPassword);
    Ui::click(login->cb_1);

    if (!recorded.isEmpty()) {
        QVERIFY(Ui::boxes().isEmpty());
        QCOMPARE(gc_current_user, recorded);
        auto *frame = WindowManager::instance().find<w_main_window>();
        QVERIFY(frame);
        // The title carries the recorded name, not the typed one: " PrincipalROLE" shows as
        // principalrole.
        QCOMPARE(frame->windowTitle(), u"Orlenqa--当前登录用户:"_s + recorded);
        QVERIFY(!WindowManager::instance().find<w_user_login>());
        if (!user.isEmpty()) {
            // A plain-text password proved right is replaced by its hash; a hash, NULL and the
            // empty password stay as they are.
            const QVariant now = m_session->db().value(u"SELECT pswd FROM userinfo WHERE name = ?"_s, { user });
            // NULL becomes an empty string here, so NULL and the empty password both take the else
            // branch. With abc123 stored, none of the three conditions stops the upgrade, and the
            // row must now hold a hash.
            const QString plain = stored.toString();
            if (!stored.isNull() && !plain.isEmpty() && !password::isHash(plain)) {
                QVERIFY(password::isHash(now.toString()));
                // The hash has to be made from the trimmed password, since trimmed input is what a
                // later login is checked with.
                QVERIFY(password::verify(blanks::trim(typedPassword), now));
            } else {
                // NULL is compared apart from the text, because NULL also reads as an empty string
                // and a change from one to the other would go unseen.
                QCOMPARE(now.isNull(), stored.isNull());
                QCOMPARE(now.toString(), plain);
            }
        }
        return;
    }
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, boxTitle);
    QCOMPARE(Ui::boxes().first().text,
             boxTitle == u"提示"_s ? u"登录名称错误,请重试或与系统管理员联系"_s
                                 : u"登录密码错误,请重试或与系统管理员联系"_s);
    // This global outlives a row in the same process, so the check also needs each session to
    // begin with it empty.
    QVERIFY(gc_current_user.isEmpty());
    QVERIFY(!WindowManager::instance().find<w_main_window>());
    // Both fields keep what was typed; the focus goes where the fault is.
    QCOMPARE(login->sle_1->text(), typedName);
    QCOMPARE(login->sle_2->text(), typedPassword);
    // Focus changes are worked off by the event loop, so it must run before focusWidget() is read.
    Ui::settle();
    if (boxTitle == u"提示"_s) {
        QCOMPARE(QApplication::focusWidget(), login->sle_1);
    } else {
        QCOMPARE(QApplication::focusWidget(), login->sle_2);
        // The whole password is selected, so the next key typed replaces it.
        QCOMPARE(login->sle_2->selectedText(), typedPassword);
    }
}

// The name is typed once and must survive every refusal. Five wrong passwords give five boxes, and
// the sixth attempt still gets in.
void TstLogin::retriesWithoutLimit()
{
    w_user_login *login = start();
    QVERIFY(login);
    Ui::type(login->sle_1, u"kwartz"_s);
    for (int i = 0; i < 5; ++i) {
        Ui::type(login->sle_2, u"wrong"_s);
        Ui::click(login->cb_1);
    }
    QCOMPARE(Ui::boxes().size(), 5);
    Ui::type(login->sle_2, TestDatabase::kwartzPassword);
    Ui::click(login->cb_1);
    QCOMPARE(gc_current_user, u"kwartz"_s);
}

// Replacing plain text by a hash is a side step of the login. When the UPDATE is refused, the user
// gets in all the same, no box appears, and abc123 stays as the password for the next login.
void TstLogin::plainPasswordKeptWhenItCannotBeStored()
{
    TestDatabase &db = m_session->db();
    QString error;
    QVERIFY2(DatabaseSetup::insertUser(db.db(), u"bob"_s, u"abc123"_s, &error), qPrintable(error));
    QVERIFY(db.refuse(u"userinfo"_s, u"UPDATE"_s, u"no_update"_s));
    QVERIFY(m_session->logIn(u"bob"_s, u"abc123"_s));
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(gc_current_user, u"bob"_s);
    QCOMPARE(db.value(u"SELECT pswd FROM userinfo WHERE name = 'bob'"_s).toString(), u"abc123"_s);
}

// With automatic commit off, the upgrade must commit by itself. Otherwise the row would stay
// locked and the hash unseen by others while the program runs.
void TstLogin::plainPasswordUpgradeCommitsWithoutAutoCommit()
{
    TestDatabase &db = m_session->db();
    QString error;
    QVERIFY2(DatabaseSetup::insertUser(db.db(), u"bob"_s, u"abc123"_s, &error), qPrintable(error));
    QFile settings(m_session->dir().file(u"qurdex.ini"_s));
    // Append keeps the settings already in the file. The close below writes the line out before
    // logIn() starts the program.
    QVERIFY(settings.open(QIODevice::Append));
    settings.write("AutoCommit=false\n");
    settings.close();
    QVERIFY(m_session->logIn(u"bob"_s, u"abc123"_s));
    // Shows that the setting was taken up; without it the rest would pass with automatic commit on
    // and prove nothing.
    QVERIFY(!sqlca.autoCommit());

    // Another desk (user administration, a second login) writes the row at once: the upgrade
    // holds no lock, and the hash is what it reads.
    if (TestDatabase::isPostgreSql())
        QVERIFY(db.exec(u"SET lock_timeout = 2000"_s));
    // On PostgreSQL an upgrade left uncommitted would make this UPDATE wait for the row. The
    // timeout of 2000 ms turns that wait into a failed exec(), so the test fails instead of
    // hanging.
    QVERIFY(db.exec(u"UPDATE userinfo SET rmk = '另一台' WHERE name = 'bob'"_s));
    // db has a connection of its own and therefore sees the hash only if it was committed.
    QVERIFY(password::isHash(db.value(u"SELECT pswd FROM userinfo WHERE name = 'bob'"_s).toString()));
}

void TstLogin::unreadableDatabase_data()
{
    // What becomes of the SQLite file: replaced by `content`, or (null content) cut to `keep`
    // bytes. On PostgreSQL the server goes away instead.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("keep");
    if (TestDatabase::isPostgreSql()) {
        QTest::newRow("server connection gone") << QByteArray() << 0;
        return;
    }
    QTest::newRow("empty file") << QByteArray("") << 0;
    QTest::newRow("random bytes") << QByteArray(8192, '\x5a') << 0;
    QTest::newRow("truncated") << QByteArray() << 1024;
}

void TstLogin::unreadableDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(int, keep);
    TestDatabase &db = m_session->db();
    QString file;
    // The SQLite file's path is taken from the Database entry of the connect string.
    for (const auto &[key, value] : Transaction::connectAttributes(db.connectString()))
        if (key == u"Database"_s)
            file = value;
    // Null and empty differ here: empty content that is not null still rewrites the file, to 0
    // bytes. Null content with keep 1024 cuts the file, and null with keep 0, the PostgreSQL row,
    // touches no file.
    if (!content.isNull()) {
        QFile f(file);
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file));
        f.write(content);
    } else if (keep > 0) {
        QVERIFY2(QFile::resize(file, keep), qPrintable(file));
    }
    w_user_login *login = start();
    QVERIFY(login);
    // The sessions are ended only after the start, so the program has its window before it loses
    // the server. pg_backend_pid() spares the connection that runs this statement.
    if (TestDatabase::isPostgreSql())
        QVERIFY(db.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
    Ui::type(login->sle_1, u"kwartz"_s);
    Ui::type(login->sle_2, TestDatabase::kwartzPassword);
    Ui::click(login->cb_1);

    // Not a wrong name: the database could not be read, and its own text says why.
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"警告"_s);
    const QString prefix = u"不能读取数据库,产生如下错误\r\t"_s;
    QVERIFY2(Ui::boxes().first().text.startsWith(prefix), qPrintable(Ui::boxes().first().text));
    // The database's own text differs with the damage, so only its presence after the prefix is
    // checked.
    QVERIFY(Ui::boxes().first().text.size() > prefix.size());
    QVERIFY(!WindowManager::instance().find<w_main_window>());
    Ui::settle();
    QCOMPARE(QApplication::focusWidget(), login->sle_1);
}

void TstLogin::nulRefusedAtInput_data()
{
    QTest::addColumn<bool>("paste");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TstLogin::nulRefusedAtInput()
{
    QFETCH(bool, paste);
    // A NUL in the name field is not taken; the rest is kept as typed, so the name is right.
    const QString name = u"kwa"_s + QChar(0) + u"rtz"_s;
    w_user_login *login = start();
    QVERIFY(login);
    // Pasting and typing reach the field by different ways, and both must drop the NUL: the 7
    // characters of `name` become the 6 of kwartz.
    if (paste) {
        QApplication::clipboard()->setText(name);
        login->sle_1->setFocus();
        QTest::keyClick(login->sle_1, Qt::Key_V, Qt::ControlModifier);
    } else {
        Ui::type(login->sle_1, name);
    }
    QCOMPARE(login->sle_1->text(), u"kwartz"_s);
    Ui::type(login->sle_2, TestDatabase::kwartzPassword);
    Ui::click(login->cb_1);
    QCOMPARE(gc_current_user, u"kwartz"_s);
}

void TstLogin::lastLoginOffered_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("fifo"); // a FIFO under the name instead
    QTest::newRow("no file") << QByteArray() << QString() << false;
    QTest::newRow("empty file") << QByteArray("") << QString() << false;
    // The name ends at the first line break; what follows is ignored.
    QTest::newRow("first line only") << QByteArray("abc\nmore\nlines") << u"abc"_s << false;
    QTest::newRow("GBK name") << QByteArray::fromHex("d5c5c8fd") << u"张三"_s << false;
    // A file far longer than a login name is read no further than a name can be.
    QTest::newRow("one huge line") << QByteArray(8 << 20, 'n') << QString(w_user_login::LoginNameBytes, u'n') << false;
    // Nobody writes to it: the login window opens all the same, with no name offered.
    QTest::newRow("FIFO") << QByteArray() << QString() << true;
}

void TstLogin::lastLoginOffered()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, offered);
    QFETCH(bool, fifo);
    // An empty file is not null, so it is written and differs from the row with no file at all.
    if (!file.isNull())
        writeLastLogin(file);
    // Opening a FIFO to read normally blocks until someone opens it to write, so it is already
    // part of the check that start() returns. The name must be free for mkfifo(), which is why
    // this row has null file content.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(m_session->dir().file(u"qurdex.dat"_s)).constData(), 0600), 0);
    w_user_login *login = start();
    QVERIFY(login);
    Ui::settle();
    QCOMPARE(login->sle_1->text(), offered);
    // With a name offered, only the password is left to type, so the focus starts there.
    QCOMPARE(QApplication::focusWidget(), offered.isEmpty() ? login->sle_1 : login->sle_2);
}

void TstLogin::frameCloseWritesLastLogin_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("principalrole in lower case")
        << u" PRINCIPALrole "_s << TestDatabase::principalrolePassword << QByteArray("principalrole");
    QTest::newRow("as typed, trimmed") << u"  Kwartz"_s << TestDatabase::kwartzPassword << QByteArray("Kwartz");
}

void TstLogin::frameCloseWritesLastLogin()
{
    QFETCH(QString, typedName);
    QFETCH(QString, password);
    QFETCH(QByteArray, bytes);
    // The old content is longer than either name written later, so the exact comparison at the end
    // fails if the file is overwritten in place and keeps its tail.
    writeLastLogin("someone else\nwith a second line");
    w_user_login *login = start();
    QVERIFY(login);
    Ui::type(login->sle_1, typedName);
    Ui::type(login->sle_2, password);
    Ui::click(login->cb_1);
    auto *frame = WindowManager::instance().find<w_main_window>();
    QVERIFY(frame);
    frame->close();
    Ui::settle();
    // Closing the frame ends the whole program: the application counts as closed and the
    // connection is gone before the file is read.
    QVERIFY(m_session->app()->isClosed());
    QVERIFY(!sqlca.isConnected());
    QFile f(m_session->dir().file(u"qurdex.dat"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

// The test class is declared in this source file, so its moc file has to be included here, after
// the class.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
