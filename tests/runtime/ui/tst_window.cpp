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
    void onActivate() override { ++activations; }
    void onClose() override { ++closes; }

    static inline int opens = 0;
    static inline int activations = 0;
    static inline int closes = 0;
    static inline QString parameter;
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

class AnotherPopup : public Counting
{
    Q_OBJECT
public:
    AnotherPopup()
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
    void popupsStayInFrontOfTheFrame();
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

void TstWindow::popupsStayInFrontOfTheFrame()
{
    WindowManager &wm = WindowManager::instance();
    AFrame *frame = wm.open<AFrame>();
    QVERIFY(frame);
    QVERIFY(!frame->windowHandle()->transientParent());
    // Opened with no window active, a popup belongs to the frame; so does one opened from it,
    // which stays in front of the frame when its opener closes.
    QApplication::setActiveWindow(nullptr);
    APopup *popup = wm.open<APopup>();
    QVERIFY(popup);
    QCOMPARE(popup->windowHandle()->transientParent(), frame->windowHandle());
    QApplication::setActiveWindow(popup);
    AnotherPopup *another = wm.open<AnotherPopup>();
    QVERIFY(another);
    QCOMPARE(another->windowHandle()->transientParent(), frame->windowHandle());
    // A response window opened from a popup belongs to that popup, which waits for it.
    QApplication::setActiveWindow(another);
    QWindow *owner = nullptr;
    wm.driveNextResponse([&owner](Window *w) {
        owner = w->windowHandle()->transientParent();
        w->close();
    });
    wm.open<AResponse>();
    QCOMPARE(owner, another->windowHandle());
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

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
