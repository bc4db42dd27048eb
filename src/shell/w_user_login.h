#pragma once

#include "runtime/ui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVariant;

// The login window: checks a user's name and password against userinfo, records the user in
// gc_current_user and opens the main frame.
class w_user_login : public Window
{
    Q_OBJECT
public:
    w_user_login();

    // The most a login name takes (userinfo.name, bytes of GBK): the last-login file is read
    // no further than that.
    static constexpr int LoginNameBytes = 20;

    void onOpen() override;

    QLineEdit *sle_1; // login name
    QLineEdit *sle_2; // password
    QPushButton *cb_1;
    QPushButton *cb_2;
    QLabel *st_1;
    QLabel *st_2;
    QLabel *st_3;

    void cb_1_clicked();
    void cb_2_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sle_2_getfocus();
    void upgradePlainPassword(const QVariant &name, const QVariant &stored, const QString &password);
};
