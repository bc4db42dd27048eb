/*
 * Logs in and then works the main frame as a user would, by menu item, toolbar button, mouse and
 * keyboard. Nearly every test gets the frame from logIn(), triggers something through m_menu or
 * the toolbar, and looks for the result in WindowManager or among the recorded message boxes. The
 * menu, the window manager and the connection are shared by the whole process, and closing the
 * frame takes down the menu and the connection, so checks that need them come before that. Message
 * boxes are counted from init() on.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "database_setup.h"
#include "repair/w_rpl_edit.h"
#include "runtime/ui/units.h"
#include "shell/qurdex.h"
#include "shell/w_init_system.h"
#include "shell/w_main_window.h"
#include "shell/w_user_login.h"
#include "shipping/w_send_edit.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

// A popup of the kind the menu opens, to see that it closes with the frame.
class StandInPopup : public Window
{
    Q_OBJECT
public:
    StandInPopup()
        : Window(Kind::Popup)
    {
    }
    void onClose() override { ++closes; }
    // Static, because the count is read after the popup has been closed. It also outlives a test,
    // so a test that uses it sets it to 0 first.
    static inline int closes = 0;
};

class TstMainFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuAndToolbar();
    void newOrderItems();
    void toolbarFloatsAndDocksBack();
    void disabledButtonsLookDisabled();
    void windowsKeepTheirSize_data();
    void windowsKeepTheirSize();
    void keyboardWalksTheMenu_data();
    void keyboardWalksTheMenu();
    void initialisationRights_data();
    void initialisationRights();
    void exitClosesPopupsAndWritesLastLogin();

private:
    // Returns null when no frame came up, so callers check the result. Users other than those
    // already in the database must be inserted before the call.
    w_main_window *logIn(const QString &name, const QString &password)
    {
        return m_session->logIn(name, password);
    }

    // Made anew by init() for every row, so windows and orders of one row are not there for the
    // next.
    std::unique_ptr<TestSession> m_session;
};

void TstMainFrame::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
}

void TstMainFrame::cleanup()
{
    m_session.reset();
}

void TstMainFrame::menuAndToolbar()
{
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    QCOMPARE(frame->windowTitle(), u"Orlenqa--当前登录用户:kwartz"_s);
    QVERIFY(m_menu);
    // 1705 x 512 units, as made: its menu bar and toolbar fit.
    Ui::settle();
    QCOMPARE(frame->size(), units::toPixels(0, 0, 1705, 512).size());

    const QStringList paths {
        u"m_往来客户"_s, u"m_业务处理.m_当前业务.m_未结单返修品"_s,
        u"m_业务处理.m_当前业务.m_待处理发货单"_s, u"m_业务处理.m_新建返修单"_s,
        u"m_业务处理.m_新建发货单"_s, u"m_工具.m_查历史返修单"_s, u"m_工具.m_查历史发货单"_s,
        u"m_工具.m_用户管理"_s, u"m_工具.m_系统设置.m_初始化系统"_s,
        u"m_工具.m_系统设置.m_发货标签设置"_s, u"m_帮助.m_帮助主题"_s, u"m_帮助.m_关于软件"_s,
        u"m_退出"_s,
    };
    // A path joins the item names with dots, and each name is m_ plus the caption. For m_工具.m_用户管理
    // the last section is m_用户管理, which must equal m_ and the item's text 用户管理.
    for (const QString &path : paths) {
        MenuItem *item = m_menu->item(path);
        QVERIFY2(item, qPrintable(path));
        QVERIFY(item->isEnabled());
        QCOMPARE(u"m_"_s + item->text(), path.section(u'.', -1));
    }
    QStringList bar;
    for (QAction *a : frame->menuBar->actions())
        bar << a->text();
    QCOMPARE(bar, (QStringList { u"往来客户"_s, u"业务处理"_s, u"工具"_s, u"帮助"_s, u"退出"_s }));

    // The order matters beyond this test: others here take the button at index 2 for 新建返修单 and the
    // last one for 退出.
    QStringList tips;
    for (QAction *a : frame->toolBar->actions())
        tips << a->toolTip();
    QCOMPARE(tips, (QStringList { u"未结单返修品"_s, u"待处理发货单"_s, u"新建返修单"_s,
                                  u"新建发货单"_s, u"退出"_s }));

    // A button follows its item's enabled flag.
    MenuItem *newRepair = m_menu->item(u"m_业务处理.m_新建返修单"_s);
    // Both directions are tried, so a button that is merely disabled once and never enabled again
    // is caught.
    newRepair->setEnabled(false);
    QVERIFY(!frame->toolBar->actions().at(2)->isEnabled());
    newRepair->setEnabled(true);
    QVERIFY(frame->toolBar->actions().at(2)->isEnabled());
    Ui::grab(frame, u"frame"_s);
}

void TstMainFrame::toolbarFloatsAndDocksBack()
{
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    QApplication::setActiveWindow(frame);
    // The drag works with the native window and with screen positions, which can be relied on only
    // once the frame is shown.
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    Ui::settle();
    QVERIFY(!frame->toolBar->isFloating());
    const QSize frameSize = frame->size();
    // The user takes the toolbar by its handle and drops it below the frame. The mouse is
    // the toolbar's from the press on, whichever window the events pass through.
    QWindow *window = frame->windowHandle();
    // `handle` is in the coordinates of the window pressed, `drop` in those of the frame. The
    // start is therefore carried over by way of the screen before the two are subtracted.
    const auto drag = [window](QWindow *from, QPoint handle, QPoint drop) {
        QTest::mousePress(from, Qt::LeftButton, {}, handle);
        const QPoint start = window->mapFromGlobal(from->mapToGlobal(handle));
        // Each step covers a tenth of the way: from x 20 to x 120 the moves go to 30, 40 and so
        // on, and the tenth lands on `drop`.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, start + (drop - start) * step / 10);
        QTest::mouseRelease(window, Qt::LeftButton, {}, drop);
        Ui::settle();
    };
    // A point on the handle in the toolbar's own coordinates. While docked it has to be mapped to
    // the frame; once the toolbar floats it is a window itself and takes the point as it is.
    const QPoint grip(7, frame->toolBar->height() / 2);
    drag(window, frame->toolBar->mapTo(frame, grip), QPoint(57, frame->height() + 200));
    QVERIFY(frame->toolBar->isFloating());
    // It floats in a window of its own with a title bar and the application's title for it,
    // 1980 units wide, below the frame, which keeps its size.
    QCOMPARE(frame->toolBar->windowTitle(), u"MDI Application Toolbar"_s);
    // Left to itself, a QToolBar floats without a window frame, so both flags are checked.
    QVERIFY(frame->toolBar->windowFlags().testFlag(Qt::WindowTitleHint));
    QVERIFY(!frame->toolBar->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(frame->toolBar->width(), units::toPixelsX(1980));
    QVERIFY(frame->toolBar->frameGeometry().top() > frame->frameGeometry().bottom());
    QCOMPARE(frame->size(), frameSize);
    // Its buttons still work; the window manager's close command does not lose it.
    QVERIFY(frame->toolBar->actions().at(2)->isEnabled());
    // close() returns false when the widget refuses the close event, and then the toolbar stays
    // where it is.
    QVERIFY(!frame->toolBar->close());
    QVERIFY(frame->toolBar->isVisible());

    // Dropped on the middle of the frame, it docks again along the frame's top edge.
    drag(frame->toolBar->windowHandle(), grip, QPoint(frame->width() / 2, frame->height() / 2));
    QVERIFY(!frame->toolBar->isFloating());
    QVERIFY(frame->toolBar->isVisible());
    QCOMPARE(frame->toolBar->window(), frame);
    QCOMPARE(frame->size(), frameSize);
    // Both positions are mapped to the frame, since they can be compared only in the same
    // coordinates.
    QVERIFY(frame->toolBar->mapTo(frame, QPoint(0, 0)).y() < frame->gb_1->mapTo(frame, QPoint(0, 0)).y());
}

// The share of the picture's pixels that differ between the two looks by more than a quarter of
// the range in some channel, alpha included.
static double changedShare(const QImage &a, const QImage &b)
{
    // b is read at the coordinates of a, so the caller must make sure that both pictures have the
    // same size.
    int changed = 0;
    int drawn = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // Pixels empty in both pictures are left out; otherwise a small drawing on a wide
            // transparent ground would always give a low share.
            if (p.alpha() == 0 && q.alpha() == 0)
                continue;
            ++drawn;
            // A difference of exactly 64 does not count: 200 against 136 is unchanged, 200 against
            // 135 is changed.
            if (std::abs(p.red() - q.red()) > 64 || std::abs(p.green() - q.green()) > 64
                || std::abs(p.blue() - q.blue()) > 64 || std::abs(p.alpha() - q.alpha()) > 64)
                ++changed;
        }
    }
    // Two wholly transparent pictures give 0 instead of a division by zero, and 0 fails the
    // caller's check, so a button without a picture is noticed.
    return drawn ? double(changed) / drawn : 0;
}

void TstMainFrame::disabledButtonsLookDisabled()
{
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    const QSize size = frame->toolBar->iconSize();
    for (QAction *button : frame->toolBar->actions()) {
        // Both pictures are brought to the same format with an alpha channel, so that fading by
        // transparency counts as well as a change of colour.
        const QImage normal = button->icon().pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = button->icon().pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(disabled.size(), normal.size());
        const double share = changedShare(normal, disabled);
        // More than half of the drawn pixels must change clearly. The message names the button and
        // its share.
        QVERIFY2(share > 0.5, qPrintable(button->toolTip() + u": "_s + QString::number(share)));
    }
}

void TstMainFrame::windowsKeepTheirSize_data()
{
    QTest::addColumn<QString>("item");
    // Tells which windows are response windows; these are measured by a driver while they are
    // open, the others after the menu item has returned.
    QTest::addColumn<bool>("response");
    QTest::newRow("未结单返修品") << u"m_业务处理.m_当前业务.m_未结单返修品"_s << false;
    QTest::newRow("待处理发货单") << u"m_业务处理.m_当前业务.m_待处理发货单"_s << false;
    QTest::newRow("查历史返修单") << u"m_工具.m_查历史返修单"_s << false;
    QTest::newRow("查历史发货单") << u"m_工具.m_查历史发货单"_s << false;
    QTest::newRow("新建返修单") << u"m_业务处理.m_新建返修单"_s << false;
    QTest::newRow("新建发货单") << u"m_业务处理.m_新建发货单"_s << false;
    QTest::newRow("帮助主题") << u"m_帮助.m_帮助主题"_s << false;
    QTest::newRow("关于软件") << u"m_帮助.m_关于软件"_s << false;
    QTest::newRow("用户管理") << u"m_工具.m_用户管理"_s << true;
    QTest::newRow("发货标签设置") << u"m_工具.m_系统设置.m_发货标签设置"_s << true;
}

void TstMainFrame::windowsKeepTheirSize()
{
    QFETCH(QString, item);
    QFETCH(bool, response);
    QVERIFY(logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    // The window manager is told a least and a largest size, both the window's own.
    QSize least, most, size;
    const auto measure = [&](QWidget *w) {
        least = w->minimumSize();
        most = w->maximumSize();
        size = w->size();
    };
    if (response) {
        // The driver has to be in place before trigger(), because a response window is run and
        // closed within that call. It measures first, as the window is gone afterwards.
        WindowManager::instance().driveNextResponse([&](Window *w) {
            measure(w);
            w->close();
        });
        m_menu->item(item)->trigger();
    } else {
        const int before = WindowManager::instance().openWindows().size();
        m_menu->item(item)->trigger();
        Ui::settle();
        const QList<Window *> open = WindowManager::instance().openWindows();
        // Exactly one more window makes sure that the last in the list is the one just opened.
        QCOMPARE(open.size(), before + 1);
        measure(open.last());
    }
    // A QSize starts out invalid. If the driver never ran, all three sizes would still be equal
    // and the comparisons below would pass, so this check must stay.
    QVERIFY(size.isValid());
    QCOMPARE(least, size);
    QCOMPARE(most, size);
}

void TstMainFrame::keyboardWalksTheMenu_data()
{
    QTest::addColumn<int>("into");
    QTest::addColumn<QList<int>>("walk");
    QTest::addColumn<QString>("opens");

    // Enter straight after the key opens the customer list, as the first item of the bar is a
    // command without a submenu.
    QTest::newRow("Alt, Enter") << int(Qt::Key_Alt) << QList<int> { Qt::Key_Return } << u"w_cust_list"_s;
    QTest::newRow("F10, Enter") << int(Qt::Key_F10) << QList<int> { Qt::Key_Return } << u"w_cust_list"_s;
    // From 往来客户 two steps right pass 业务处理 and reach 工具; Down and Enter then choose its first
    // entry, the past repairs.
    QTest::newRow("F10, into 工具")
        << int(Qt::Key_F10) << QList<int> { Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return }
        << u"w_past_rpllist"_s;
    // Right, Left, Right, Right ends at index 2, 工具, by way of 1, 0 and 1. Down twice gives its
    // second entry, the past shipments.
    QTest::newRow("Alt, back and forth")
        << int(Qt::Key_Alt)
        << QList<int> { Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down,
                        Qt::Key_Return }
        << u"w_past_sendlist"_s;
}

void TstMainFrame::keyboardWalksTheMenu()
{
    QFETCH(int, into);
    QFETCH(QList<int>, walk);
    QFETCH(QString, opens);
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    // The keys go to whatever has the focus, so the frame must be the active window first.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    // Kept for the end, where walking the menu must have left the captions as they were.
    QStringList captions;
    for (QAction *a : frame->menuBar->actions())
        captions << a->text();

    // The key alone puts the menu bar into the keyboard's hands, its first item marked.
    User::key(into);
    QCOMPARE(QApplication::focusWidget(), frame->menuBar);
    QCOMPARE(frame->menuBar->activeAction(), frame->menuBar->actions().first());
    for (int key : walk)
        User::key(key);
    Ui::settle();
    // The window is looked up by its class name as text. The temporary from toLatin1() lives until
    // the call is over, so the pointer stays valid for it.
    QVERIFY2(WindowManager::instance().find(opens.toLatin1().constData()), qPrintable(opens));

    QStringList after;
    for (QAction *a : frame->menuBar->actions())
        after << a->text();
    QCOMPARE(after, captions);
}

void TstMainFrame::newOrderItems()
{
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    // The existing order that the last part of this test opens.
    QVERIFY(m_session->db().exec(
        u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_status) VALUES ('26000001', '显示器', '等待处理')"_s));
    MenuItem *newRepair = m_menu->item(u"m_业务处理.m_新建返修单"_s);
    MenuItem *newShipping = m_menu->item(u"m_业务处理.m_新建发货单"_s);
    QAction *repairButton = frame->toolBar->actions().at(2);

    // One editor is opened by its button and the other by its menu item, so both ways are covered.
    // The item and its button must be disabled together, and the other item left alone.
    repairButton->trigger();
    auto *repair = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(repair);
    QCOMPARE(repair->windowTitle(), u"新建返修单"_s);
    QVERIFY(!newRepair->isEnabled());
    QVERIFY(!repairButton->isEnabled());
    QVERIFY(newShipping->isEnabled());

    newShipping->trigger();
    auto *shipping = WindowManager::instance().find<w_send_edit>();
    QVERIFY(shipping);
    QVERIFY(!newShipping->isEnabled());

    // Closing one editor enables only its own item.
    shipping->close();
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QVERIFY(newShipping->isEnabled());
    QVERIFY(!newRepair->isEnabled());
    repair->close();
    Ui::settle();
    QVERIFY(newRepair->isEnabled());
    QVERIFY(repairButton->isEnabled());

    // An editor already open (for an existing order) comes to the front unchanged, and the
    // item stays disabled until it closes.
    WindowManager::instance().open<w_rpl_edit>(u"26000001"_s);
    // Looked up again, because the editor that `repair` pointed to was closed above.
    repair = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(repair);
    const QString existingTitle = repair->windowTitle();
    newRepair->trigger();
    // The same pointer shows that no second editor was made, and the unchanged title that the
    // order shown was not replaced by a new one.
    QCOMPARE(WindowManager::instance().find<w_rpl_edit>(), repair);
    QCOMPARE(repair->windowTitle(), existingTitle);
    QVERIFY(existingTitle != u"新建返修单"_s);
    QVERIFY(!newRepair->isEnabled());
    // Closing the frame closes the editor, whose close event still finds the menu.
    frame->close();
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_rpl_edit>());
}

void TstMainFrame::initialisationRights_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("kwartz") << u"kwartz"_s << true;
    // The right does not depend on letter case, although the login records the name as KWartz.
    QTest::newRow("KWartz") << u"KWartz"_s << true;
    QTest::newRow("principalrole") << u"principalrole"_s << false;
    QTest::newRow("ordinary user") << u"amy"_s << false;
}

void TstMainFrame::initialisationRights()
{
    QFETCH(QString, typed);
    QFETCH(bool, allowed);
    QString error;
    // Stored with a NULL password, so amy logs in with an empty one, which the last branch of
    // `password` below supplies.
    QVERIFY(DatabaseSetup::insertUser(m_session->db().db(), u"amy"_s, QVariant(), &error));
    const QString password = typed.toLower() == u"kwartz"_s ? TestDatabase::kwartzPassword
        : typed == u"principalrole"_s                       ? TestDatabase::principalrolePassword
                                                            : QString();
    QVERIFY(logIn(typed, password));
    // With no box so far, the single box counted below can only come from the menu item.
    QVERIFY(Ui::boxes().isEmpty());
    m_menu->item(u"m_工具.m_系统设置.m_初始化系统"_s)->trigger();
    // The comparison works both ways: the window must be there for those allowed and must be
    // missing for the others.
    QCOMPARE(WindowManager::instance().find<w_init_system>() != nullptr, allowed);
    if (allowed) {
        QVERIFY(Ui::boxes().isEmpty());
    } else {
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().title, u"提示"_s);
        QCOMPARE(Ui::boxes().first().text, u"您没有操作此功能的权限"_s);
    }
}

void TstMainFrame::exitClosesPopupsAndWritesLastLogin()
{
    w_main_window *frame = logIn(u"kwartz"_s, TestDatabase::kwartzPassword);
    QVERIFY(frame);
    // Set to 0 here because the counter is static.
    StandInPopup::closes = 0;
    QVERIFY(WindowManager::instance().open<StandInPopup>());
    // Opening it again brings the one instance to the front.
    WindowManager::instance().open<StandInPopup>();
    // The frame and one popup: the second open() has added nothing.
    QCOMPARE(WindowManager::instance().openWindows().size(), 2);

    frame->toolBar->actions().last()->trigger();
    Ui::settle();
    // Exactly once: the popup is told of its closing, and not a second time while the frame goes
    // down.
    QCOMPARE(StandInPopup::closes, 1);
    QVERIFY(WindowManager::instance().openWindows().isEmpty());
    // The global menu pointer is null once the frame is gone, so nothing may go through m_menu
    // from here on.
    QVERIFY(!m_menu);
    QVERIFY(!sqlca.isConnected());
    QFile f(m_session->dir().file(u"qurdex.dat"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Only the name, without a line end, in the file from which the login window offers the last
    // user.
    QCOMPARE(f.readAll(), QByteArray("kwartz"));
}

// Both classes with Q_OBJECT are declared in this source file, so the moc file must be included
// after them.
QTEST_MAIN(TstMainFrame)
#include "tst_main_frame.moc"
