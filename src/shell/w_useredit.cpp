#include "shell/w_useredit.h"

#include "common/globals.h"
#include "common/store_record.h"
#include "runtime/io/blanks.h"
#include "runtime/io/password.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/failure_notice.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

w_useredit::w_useredit()
    : Window(Kind::Response)
{
    setObjectName(u"w_useredit"_s);
    setWindowTitle(u"系统用户信息编辑"_s);
    window_style::apply(this, 1815, 1028, { .fixedSize = true });

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_useredit"_s, 14, 16, 1774, 820);
    // A refused entry is rejected without a message; a failed write is reported by the save.
    dw_1->itemError = [](int, const QString &, const QString &) { return 1; };
    dw_1->dbError = [](const dw::DbError &) { return 1; };

    cb_1 = controls::commandButton(this, u"cb_1"_s, u"确定"_s, 329, 872, 343, 108);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"取消"_s, 1143, 872, 343, 108);
    setTabOrders({ { dw_1, 10 }, { cb_1, 20 }, { cb_2, 30 } });

    connect(cb_1, &QPushButton::clicked, this, &w_useredit::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
}

void w_useredit::onOpen()
{
    const QString parameter = message.text_arg;
    dw::DataStore *ds = dw_1->data();
    ds->setTransObject(&sqlca);
    if (gc_current_user != u"principalrole"_s)
        ds->modify(u"mbill.protect=1 qbill.protect=1"_s);

    m_newUser = parameter.isNull() || parameter == u"^^^^"_s;
    if (m_newUser) {
        ds->reset();
        const int row = ds->insertRow(0);
        ds->setItem(row, u"mbill"_s, u"Y"_s);
        ds->setItem(row, u"qbill"_s, u"Y"_s);
        ds->setItem(row, u"pswd"_s, QString(u""_s));
    } else {
        showStoredUser(parameter);
    }
    units::centerOnScreen(this);
}

void w_useredit::showStoredUser(const QString &name)
{
    dw::DataStore *ds = dw_1->data();
    // The stored password never reaches the form: the field starts empty. The stored value
    // stays the one read, so that a typed password is written only over the password this
    // desk read; the save drops the column when nothing was typed.
    if (ds->retrieve({ name }) > 0)
        ds->setItem(1, u"pswd"_s, QString(u""_s));
}

void w_useredit::cb_1_clicked()
{
    dw::DataStore *ds = dw_1->data();
    dw_1->acceptText();

    const int row = ds->getRow();
    const QVariant name = row > 0 ? ds->item(row, u"name"_s) : QVariant();
    const QVariant cname = row > 0 ? ds->item(row, u"cname"_s) : QVariant();
    if (name.isNull() || cname.isNull() || blanks::trim(name.toString()).isEmpty()
        || blanks::trim(cname.toString()).isEmpty()) {
        message_box::show(u"警告"_s, u"登录名称或用户全名不能有空值或空字符串"_s);
        return;
    }

    // The login name is stored as the login compares it, without blanks at its ends: a user
    // saved as "bob " logs in as "bob". Only a new user's name can be typed.
    if (m_newUser) {
        const QString typedName = name.toString();
        if (blanks::trim(typedName) != typedName)
            ds->setItem(row, u"name"_s, blanks::trim(typedName));
    }

    // A typed password is stored as its hash; an empty field leaves a stored user's password
    // alone (a new user keeps the empty string).
    const int pswd = ds->columnNumber(u"pswd"_s);
    const QString typed = ds->getItemString(row, u"pswd"_s);
    bool hashed = false;
    if (!typed.isEmpty()) {
        const QString stored = password::hash(blanks::trim(typed));
        if (stored.isEmpty()) {
            message_box::show(u"提示"_s, u"您输入的登录名称已经存在,不能保存"_s);
            return;
        }
        ds->setItem(row, pswd, stored);
        hashed = true;
    } else if (!m_newUser) {
        // Back to the value read, and out of the write.
        ds->setItem(row, pswd, ds->item(row, pswd, dw::Buffer::Primary, true));
        ds->setItemStatus(row, pswd, dw::Buffer::Primary, dw::ItemStatus::NotModified);
    }

    // Committed whatever the automatic-commit setting: a user shown as saved stays saved.
    // The update compares the columns it writes as they were read, so that a change another
    // desk stored meanwhile is not overwritten.
    switch (storeRecord(sqlca, { ds })) {
    case StoreResult::Stored:
        close();
        return;
    case StoreResult::Conflict:
        showStoredUser(ds->item(row, ds->columnNumber(u"name"_s), dw::Buffer::Primary, true).toString());
        if (!tellRecordChanged(ds->rowCount(), userChangedText, userRemovedText))
            close();
        return;
    case StoreResult::Failed:
        break;
    }
    // The entries stay as the user typed them, the password included.
    if (hashed || !m_newUser)
        ds->setItem(row, pswd, typed);
    if (!failure_notice::tell(sqlca))
        message_box::show(u"提示"_s, u"您输入的登录名称已经存在,不能保存"_s);
}
