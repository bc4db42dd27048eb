// The focus chain of every window that orders its tab stops, as a user walks it with Tab: the
// windows opened as the menu or the window before them opens them.
#include "common/globals.h"
#include "common/menu_item.h"
#include "printing/gf_dw_printpreview.h"
#include "repair/w_rpl_edit.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/w_user_login.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Walk = std::function<void(Window *)>;
// Opens a window the way a user gets to it and hands it to the walk while it is open.
using Opening = std::function<void(TestSession &, const Walk &)>;

Window *openWindow(const char *className)
{
    Ui::settle();
    Window *window = WindowManager::instance().find(className);
    if (!window)
        qWarning("%s did not open", className);
    return window;
}

bool logIn(TestSession &session)
{
    if (session.logIn(u"kwartz"_s, TestDatabase::kwartzPassword))
        return true;
    qWarning("the login failed");
    return false;
}

// A window the menu item opens and leaves open.
Opening fromMenu(const QString &path, const char *className)
{
    return [=](TestSession &session, const Walk &walk) {
        if (!logIn(session))
            return;
        m_menu->item(path)->trigger();
        if (Window *window = openWindow(className))
            walk(window);
    };
}

// A response window: the walk runs inside its modal loop, and the window is closed after it.
Walk closingAfter(const Walk &walk)
{
    return [walk](Window *window) {
        const QPointer<Window> open(window);
        Ui::settle();
        walk(window);
        if (open && !open->isClosing())
            open->close();
    };
}

Opening responseFromMenu(const QString &path)
{
    return [=](TestSession &session, const Walk &walk) {
        if (!logIn(session))
            return;
        WindowManager::instance().driveNextResponse(closingAfter(walk));
        m_menu->item(path)->trigger();
    };
}

QAbstractButton *button(const Window *window, const char *name)
{
    auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    if (!b)
        qWarning("no button %s", name);
    return b;
}

// The response window that a button of another window opens.
Opening responseFromButton(const Opening &opener, const char *name)
{
    return [=](TestSession &session, const Walk &walk) {
        opener(session, [&](Window *window) {
            if (QAbstractButton *b = button(window, name)) {
                WindowManager::instance().driveNextResponse(closingAfter(walk));
                Ui::click(b);
            }
        });
    };
}

// The same window after the user clicked one of its buttons.
Opening afterClicking(const Opening &opening, const char *name)
{
    return [=](TestSession &session, const Walk &walk) {
        opening(session, [&](Window *window) {
            if (QAbstractButton *b = button(window, name)) {
                Ui::click(b);
                walk(window);
            }
        });
    };
}

// The name of the window's control that holds the focus: the focus widget itself, or the
// control it is part of (the cell editor of a DataWindow control, the text box of a combo box).
QString focusedControl(const QWidget *window)
{
    QWidget *w = QApplication::focusWidget();
    while (w && w->parentWidget() != window)
        w = w->parentWidget();
    return w ? w->objectName() : u"(outside the window)"_s;
}

// The controls a user passes pressing Tab from `first` until the focus is back in `first`. A
// form or a list takes the focus through its cells first; these count as one stop.
QStringList tabWalk(Window *window, const QString &first)
{
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return { u"(the window did not become active)"_s };
    QWidget *start = window->findChild<QWidget *>(first);
    if (!start)
        return { u"(no control %1)"_s.arg(first) };
    start->setFocus(Qt::TabFocusReason);
    Ui::settle();
    QStringList stops { focusedControl(window) };
    // More keys than the cells of any window's lists and forms.
    for (int keys = 0; keys < 3000; ++keys) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus) {
            stops.append(u"(no focus)"_s);
            return stops;
        }
        QTest::keyClick(focus, Qt::Key_Tab);
        const QString control = focusedControl(window);
        if (control == stops.first() && stops.size() > 1)
            return stops;
        if (control != stops.last())
            stops.append(control);
    }
    stops.append(u"(the focus did not come back)"_s);
    return stops;
}

} // namespace

Q_DECLARE_METATYPE(Opening)

class TstTabOrders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void focusChain_data();
    void focusChain();

private:
    std::unique_ptr<TestSession> m_session;
};

void TstTabOrders::init()
{
    Ui::scriptMessages();
    MessageService::instance().clearShown();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    // A customer, so that the previews of the customer list have a page and enable their
    // buttons, and a stored repair order.
    TestDatabase &db = m_session->db();
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C01', '甲公司', '销售客户')"_s));
    QVERIFY(db.exec(u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_status, rpl_way, cust_name) "
                    "VALUES ('26000001', '显示器', '等待处理', '免费保修', '甲公司')"_s));
}

void TstTabOrders::cleanup()
{
    m_session.reset();
}

void TstTabOrders::focusChain_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<QStringList>("stops"); // from the first stop on

    const Opening login = [](TestSession &session, const Walk &walk) {
        if (Window *window = session.start())
            walk(window);
    };
    const Opening userList = responseFromMenu(u"m_工具.m_用户管理"_s);
    const Opening customerList = fromMenu(u"m_往来客户"_s, "w_cust_list");
    const Opening preview = responseFromButton(customerList, "cb_4");
    const Opening storedRepairOrder = [](TestSession &session, const Walk &walk) {
        if (!logIn(session))
            return;
        WindowManager::instance().open<w_rpl_edit>(u"26000001"_s);
        if (Window *window = openWindow("w_rpl_edit"))
            walk(window);
    };
    const Opening previewPopup = [customerList](TestSession &session, const Walk &walk) {
        customerList(session, [&](Window *list) {
            gf_dw_printpreview_popup(list->findChild<DataWindowControl *>(u"dw_1"_s));
            if (Window *window = openWindow("w_dw_print_preview_popup"))
                walk(window);
        });
    };

    QTest::newRow("w_user_login") << login << QStringList { u"sle_2"_s, u"sle_1"_s, u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_userlist") << userList
                                << QStringList { u"cb_1"_s, u"cb_2"_s, u"cb_3"_s, u"cb_4"_s, u"dw_1"_s };
    QTest::newRow("w_useredit") << responseFromButton(userList, "cb_2")
                                << QStringList { u"dw_1"_s, u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_init_system") << fromMenu(u"m_工具.m_系统设置.m_初始化系统"_s, "w_init_system")
                                   << QStringList { u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_about") << fromMenu(u"m_帮助.m_关于软件"_s, "w_about")
                             << QStringList { u"dw_1"_s, u"cb_ok"_s };
    QTest::newRow("w_cust_list") << customerList
                                 << QStringList { u"ddlb_1"_s, u"dw_1"_s, u"cb_1"_s, u"cb_2"_s, u"cb_3"_s,
                                                  u"cb_4"_s, u"cb_5"_s };
    QTest::newRow("w_cust_edit") << responseFromButton(customerList, "cb_1")
                                 << QStringList { u"dw_1"_s, u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_curr_rpllist") << fromMenu(u"m_业务处理.m_当前业务.m_未结单返修品"_s, "w_curr_rpllist")
                                    << QStringList { u"sle_1"_s, u"dw_1"_s, u"ddlb_1"_s, u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_past_rpllist") << fromMenu(u"m_工具.m_查历史返修单"_s, "w_past_rpllist")
                                    << QStringList { u"sle_1"_s, u"dw_1"_s, u"cb_1"_s, u"cb_2"_s, u"sle_2"_s };
    // A new order has no 复制开单 yet, a stored one no 客户选择.
    QTest::newRow("w_rpl_edit, new order") << fromMenu(u"m_业务处理.m_新建返修单"_s, "w_rpl_edit")
                                           << QStringList { u"dw_1"_s, u"cb_6"_s, u"cb_1"_s, u"cb_7"_s,
                                                            u"cb_2"_s, u"cb_4"_s, u"cb_5"_s };
    QTest::newRow("w_rpl_edit, stored order") << storedRepairOrder
                                              << QStringList { u"dw_1"_s, u"cb_6"_s, u"cb_1"_s, u"cb_7"_s,
                                                               u"cb_2"_s, u"cb_3"_s, u"cb_4"_s };
    QTest::newRow("w_curr_sendlist") << fromMenu(u"m_业务处理.m_当前业务.m_待处理发货单"_s, "w_curr_sendlist")
                                     << QStringList { u"sle_1"_s, u"dw_1"_s, u"cb_2"_s };
    QTest::newRow("w_past_sendlist") << fromMenu(u"m_工具.m_查历史发货单"_s, "w_past_sendlist")
                                     << QStringList { u"sle_1"_s, u"dw_1"_s, u"sle_2"_s, u"cb_2"_s, u"cb_1"_s };
    QTest::newRow("w_send_edit") << fromMenu(u"m_业务处理.m_新建发货单"_s, "w_send_edit")
                                 << QStringList { u"dw_1"_s, u"dw_2"_s, u"cb_4"_s, u"cb_7"_s, u"cb_6"_s,
                                                  u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_label_set") << responseFromMenu(u"m_工具.m_系统设置.m_发货标签设置"_s)
                                 << QStringList { u"sle_1"_s, u"sle_2"_s, u"cb_1"_s, u"cb_2"_s };
    QTest::newRow("w_dw_print_preview")
        << preview
        << QStringList { u"dw_print"_s, u"cb_printer"_s, u"cb_exit"_s, u"ddlb_pre"_s, u"cb_print"_s,
                         u"cb_first"_s, u"cb_prior"_s, u"cb_next"_s, u"cb_last"_s, u"em_page"_s, u"cb_1"_s,
                         u"cb_option"_s, u"cb_2"_s, u"em_1"_s };
    // The page range box takes the focus once 页码范围 is chosen; the checked radio button of
    // the three is a stop as well.
    QTest::newRow("w_print_setup") << afterClicking(responseFromButton(preview, "cb_option"), "rb_range")
                                   << QStringList { u"sle_page_range"_s, u"em_copy"_s, u"cb_1"_s, u"cb_2"_s,
                                                    u"rb_range"_s };
    QTest::newRow("w_dw_print_preview_popup")
        << previewPopup
        << QStringList { u"dw_print"_s, u"cb_first"_s, u"cb_prior"_s, u"cb_next"_s, u"cb_last"_s,
                         u"ddlb_pre"_s, u"em_page"_s, u"cb_print"_s, u"cb_printer"_s, u"cb_option"_s,
                         u"cb_exit"_s, u"cb_font_1"_s, u"cb_font_2"_s, u"em_font"_s };
}

void TstTabOrders::focusChain()
{
    QFETCH(Opening, opening);
    QFETCH(QStringList, stops);
    const QString className = QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0);
    QString opened;
    QString openedOn;
    QStringList walked;
    opening(*m_session, [&](Window *window) {
        opened = QString::fromLatin1(window->metaObject()->className());
        QApplication::setActiveWindow(window);
        if (QTest::qWaitForWindowActive(window)) {
            Ui::settle();
            openedOn = focusedControl(window);
        }
        walked = tabWalk(window, stops.first());
    });
    QCOMPARE(opened, className);
    // A window opens on its first stop; the login window on the name while no name was kept.
    QCOMPARE(openedOn, className == u"w_user_login"_s ? u"sle_1"_s : stops.first());
    QCOMPARE(walked.join(u", "_s), stops.join(u", "_s));
}

QTEST_MAIN(TstTabOrders)
#include "tst_tab_orders.moc"
