#include "runtime/ui/message_box.h"
#include "runtime/ui/window.h"
#include "ui_driver.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

class Counting : public Window
{
    Q_OBJECT
public:
    explicit Counting(Kind kind)
        : Window(kind)
    {
    }
    void onOpen() override
    {
        ++opens;
        parameter = message.text_arg;
    }
    void onActivate() override
    {
        ++activations;
        ++ownActivations;
    }
    void onClose() override { ++closes; }

    static inline int opens = 0;
    static inline int activations = 0;
    static inline int closes = 0;
    static inline QString parameter;
    int ownActivations = 0;
};

class APopup : public Counting
{
    Q_OBJECT
public:
    APopup()
        : Counting(Kind::Popup)
    {
    }
};

class AFrame : public Counting
{
    Q_OBJECT
public:
    AFrame()
        : Counting(Kind::Main)
    {
    }
};

class AResponse : public Counting
{
    Q_OBJECT
public:
    AResponse()
        : Counting(Kind::Response)
    {
    }
};

// A window whose open event decides it has nothing to show.
class ClosesAtOnce : public Window
{
    Q_OBJECT
public:
    ClosesAtOnce()
        : Window(Kind::Popup)
    {
    }
    void onOpen() override { close(); }
};

} // namespace

class TstWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Ui::scriptMessages();
        Counting::opens = Counting::activations = Counting::closes = 0;
        Counting::parameter.clear();
    }
    void cleanup() { Ui::closeAllWindows(); }

    void oneInstancePerWindowClass();
    void responseWindowBlocksAndAnswers();
    void openEventMayClose();
    void scriptedBoxes();
    void popupsStayInFrontOfTheirOpener();
    void backFromOwnBoxNothingRuns();
};

void TstWindow::oneInstancePerWindowClass()
{
    WindowManager &wm = WindowManager::instance();
    APopup *first = wm.open<APopup>(u"new"_s);
    QVERIFY(first);
    QCOMPARE(Counting::parameter, u"new"_s);
    QVERIFY(QTest::qWaitForWindowActive(first));
    const int activations = Counting::activations;
    QVERIFY(activations >= 1);

    // Opening it again brings the same window forward; its open event does not run again and
    // the new parameter is not read.
    first->clearFocus();
    QCOMPARE(wm.open<APopup>(u"00042"_s), first);
    QCOMPARE(Counting::opens, 1);
    QCOMPARE(Counting::parameter, u"new"_s);
    QCOMPARE(wm.openWindows().size(), 1);

    first->close();
    Ui::settle();
    QCOMPARE(Counting::closes, 1);
    QVERIFY(!wm.find<APopup>());
    QVERIFY(wm.open<APopup>());
    QCOMPARE(Counting::opens, 2);
}

void TstWindow::responseWindowBlocksAndAnswers()
{
    WindowManager &wm = WindowManager::instance();
    bool drove = false;
    wm.driveNextResponse([&](Window *w) {
        drove = true;
        QVERIFY(w->isVisible());
        QVERIFY(w->isModal());
        w->closeWithReturn(u"C0001"_s);
    });
    message.text_arg.clear();
    // The call returns only once the window has closed, with its result in message.
    QCOMPARE(wm.open<AResponse>(), nullptr);
    QVERIFY(drove);
    QCOMPARE(message.text_arg, u"C0001"_s);
    QCOMPARE(Counting::closes, 1);

    wm.driveNextResponse([](Window *w) { w->closeWithReturn(-1.0); });
    wm.open<AResponse>();
    QCOMPARE(message.number_arg, -1.0);
}

void TstWindow::openEventMayClose()
{
    QCOMPARE(WindowManager::instance().open<ClosesAtOnce>(), nullptr);
    Ui::settle();
    QVERIFY(WindowManager::instance().openWindows().isEmpty());
}

void TstWindow::popupsStayInFrontOfTheirOpener()
{
    WindowManager &wm = WindowManager::instance();
    AFrame *frame = wm.open<AFrame>();
    QVERIFY(frame);
    QVERIFY(!frame->windowHandle()->transientParent());
    // Opened with no window active, a popup belongs to the frame.
    QApplication::setActiveWindow(nullptr);
    APopup *popup = wm.open<APopup>();
    QVERIFY(popup);
    QCOMPARE(popup->windowHandle()->transientParent(), frame->windowHandle());
    // A response window opened from the popup belongs to the popup.
    QApplication::setActiveWindow(popup);
    QWindow *owner = nullptr;
    wm.driveNextResponse([&owner](Window *w) {
        owner = w->windowHandle()->transientParent();
        w->close();
    });
    wm.open<AResponse>();
    QCOMPARE(owner, popup->windowHandle());
}

void TstWindow::scriptedBoxes()
{
    MessageService &boxes = MessageService::instance();
    QCOMPARE(messageBox(u"提示"_s, u"a"_s), 1);
    // A Yes/No question takes its default button unless the test answers it.
    QCOMPARE(messageBox(u"提示"_s, u"b"_s, MessageIcon::Question, MessageButtons::YesNo, 2), 2);
    boxes.answerNext(1);
    QCOMPARE(messageBox(u"提示"_s, u"c"_s, MessageIcon::Question, MessageButtons::YesNo, 2), 1);
    QCOMPARE(boxes.shown().size(), 3);
    QCOMPARE(boxes.shown().at(1).defaultButton, 2);
    QCOMPARE(boxes.shown().at(2).answer, 1);
}

void TstWindow::backFromOwnBoxNothingRuns()
{
    WindowManager &wm = WindowManager::instance();
    APopup *list = wm.open<APopup>();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowActive(list));
    const int first = list->ownActivations;
    const auto comeBack = [list] {
        QVERIFY(QTest::qWaitForWindowActive(list));
        Ui::settle();
    };

    // A box of its own takes the focus and gives it back: the window's activation runs nothing.
    {
        const Ui::BoxesTakeFocus shown;
        messageBox(u"提示"_s, u"a"_s);
        messageBox(u"提示"_s, u"b"_s, MessageIcon::Question, MessageButtons::YesNo);
        comeBack();
    }
    QCOMPARE(list->ownActivations, first);

    // Another window between: coming back runs it.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    list->activateWindow();
    comeBack();
    QCOMPARE(list->ownActivations, first + 1);

    // So does a window of the application opened over it, response windows included.
    wm.driveNextResponse([](Window *w) { w->close(); });
    wm.open<AResponse>();
    list->activateWindow();
    comeBack();
    QCOMPARE(list->ownActivations, first + 2);

    // A box, then another window before coming back: what the other window did may show.
    {
        const Ui::BoxesTakeFocus shown;
        messageBox(u"提示"_s, u"c"_s);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        list->activateWindow();
        comeBack();
    }
    QCOMPARE(list->ownActivations, first + 3);
}

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
