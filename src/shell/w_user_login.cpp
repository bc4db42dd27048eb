#include "shell/w_user_login.h"

#include "common/globals.h"
#include "runtime/io/blanks.h"
#include "runtime/io/line_file.h"
#include "runtime/io/password.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"
#include "shell/w_flash.h"
#include "shell/w_main_window.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

w_user_login::w_user_login()
    : Window(Kind::Main)
{
    setObjectName(u"w_user_login"_s);
    setWindowTitle(u"用户验证 V1.0"_s);
    window_style::apply(this, 1298, 700, { .maximizeBox = true });

    sle_2 = controls::singleLineEdit(this, u"sle_2"_s, 347, 344, 457, 92);
    sle_2->setEchoMode(QLineEdit::Password);
    sle_1 = controls::singleLineEdit(this, u"sle_1"_s, 347, 208, 457, 92);
    cb_1 = controls::commandButton(this, u"cb_1"_s, u"确认"_s, 937, 204, 261, 92);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"取消"_s, 937, 328, 261, 92);
    st_1 = controls::staticText(this, u"st_1"_s, u"请输入Vestrum口令"_s, 64, 80, 905, 52);
    st_2 = controls::staticText(this, u"st_2"_s, u"用户名称:"_s, 59, 224, 279, 52);
    st_3 = controls::staticText(this, u"st_3"_s, u"登录密码:"_s, 59, 360, 279, 52);

    // The password field is the first tab stop, so it has the focus when the window opens.
    setTabOrders({ { sle_2, 20 }, { sle_1, 21 }, { cb_1, 30 }, { cb_2, 40 } });
    sle_2->installEventFilter(this);

    connect(cb_1, &QPushButton::clicked, this, &w_user_login::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_user_login::cb_2_clicked);
}

void w_user_login::onOpen()
{
    if (Window *splash = WindowManager::instance().find<w_flash>())
        splash->close();
    st_1->setText(u"请输入"_s + gc_appname + u"口令"_s);

    const QString last = line_file::readFirstLine(gc_exename + u".dat"_s, LoginNameBytes);
    if (last.isEmpty()) {
        sle_1->setFocus();
    } else {
        sle_1->setText(last);
        sle_2->setFocus();
    }
    units::centerOnScreen(this);
}

bool w_user_login::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sle_2 && event->type() == QEvent::FocusIn)
        sle_2_getfocus();
    return Window::eventFilter(watched, event);
}

void w_user_login::sle_2_getfocus()
{
    // After the focus event the click that gave the focus would place the cursor; select once
    // the event has been handled so that typing replaces the whole text.
    QTimer::singleShot(0, sle_2, [edit = sle_2] { edit->selectAll(); });
}

void w_user_login::cb_1_clicked()
{
    const QString lname = blanks::trim(sle_1->text());
    const QString lpswd = blanks::trim(sle_2->text());

    QVariantList row;
    const int code = sqlca.selectInto(u"SELECT name, pswd FROM userinfo WHERE name = ?"_s,
                                      { lname }, &row);
    if (code != 0) {
        // A read that failed is no wrong name: the database could not be read (a damaged
        // file, a server gone away), and its own text says why.
        if (code == Transaction::Failure)
            message_box::show(u"警告"_s, u"不能读取数据库,产生如下错误\r\t"_s + sqlca.sqlErrText(),
                              MessageIcon::Exclamation);
        else
            message_box::show(u"提示"_s, u"登录名称错误,请重试或与系统管理员联系"_s);
        sle_1->setFocus();
        return;
    }
    const QVariant stored = row.value(1);
    if (!password::verify(lpswd, stored)) {
        message_box::show(u"提示2"_s, u"登录密码错误,请重试或与系统管理员联系"_s);
        sle_2->setFocus();
        sle_2_getfocus();
        return;
    }
    upgradePlainPassword(row.value(0), stored, lpswd);

    const QString typed = blanks::trim(sle_1->text());
    gc_current_user = typed.toLower() == u"principalrole"_s ? typed.toLower() : typed;
    WindowManager::instance().open<w_main_window>();
}

void w_user_login::upgradePlainPassword(const QVariant &name, const QVariant &stored,
                                        const QString &password)
{
    // A plain-text password from before hashing has just been proved right: its hash takes
    // its place. The login goes on whether or not the row could be written.
    const QString text = stored.toString();
    if (stored.isNull() || text.isEmpty() || password::isHash(text))
        return;
    const QString hashed = password::hash(password);
    if (hashed.isEmpty())
        return;
    // Committed on its own whatever the automatic-commit setting: left open, the row would stay
    // locked for the whole session.
    ScopedTransaction::executeAlone(sqlca, u"UPDATE userinfo SET pswd = ? WHERE name = ? AND pswd = ?"_s,
                                    { hashed, name, text });
}

void w_user_login::cb_2_clicked()
{
    close();
}
