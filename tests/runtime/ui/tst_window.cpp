#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/window.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

// A form of one row, a name and a number, both with a tab stop.
const QString formSyntax = uR"json({
  "style": "freeform",
  "table": {
    "columns": [
      { "name": "name", "type": "char(10)", "tab": 10, "edit": { "limit": 10 } },
      { "name": "qty", "type": "long", "tab": 20 }
    ]
  },
  "bands": { "detail": 300 },
  "objects": [
    { "type": "column", "name": "name", "column": "name", "x": 30, "y": 30, "width": 600, "height": 72,
      "border": "lowered" },
    { "type": "column", "name": "qty", "column": "qty", "x": 30, "y": 150, "width": 300, "height": 72,
      "border": "lowered" }
  ]
})json"_s;

// An editor window: 保存 reads the row; 选择, like a picker, and a double-click on the form put a
// value into it.
class AnEditor : public Window
{
    Q_OBJECT
public:
    AnEditor()
        : Window(Kind::Popup)
    {
        resize(520, 260);
        dw_1 = new DataWindowControl(this);
        dw_1->setGeometry(10, 10, 500, 160);
        dw_1->data()->create(formSyntax);
        dw_1->data()->insertRow(0);
        dw_1->data()->setItem(1, u"name"_s, u"旧"_s);
        dw_1->data()->setItem(1, u"qty"_s, 1);
        cb_save = new QPushButton(u"保存"_s, this);
        cb_save->setGeometry(10, 190, 120, 40);
        cb_pick = new QPushButton(u"选择"_s, this);
        cb_pick->setGeometry(150, 190, 120, 40);
        connect(cb_save, &QPushButton::clicked, this, [this] {
            saved.append(dw_1->data()->getItemString(1, u"name"_s) + u'/' + dw_1->data()->getItemString(1, u"qty"_s));
        });
        connect(cb_pick, &QPushButton::clicked, this, [this] { dw_1->data()->setItem(1, u"name"_s, u"按钮"_s); });
        connect(dw_1, &DataWindowControl::doubleClicked, this,
                [this] { dw_1->data()->setItem(1, u"name"_s, u"双击"_s); });
    }

    DataWindowControl *dw_1;
    QPushButton *cb_save;
    QPushButton *cb_pick;
    QStringList saved;
};

QString editorText(DataWindowControl *dw)
{
    auto *edit = qobject_cast<QLineEdit *>(dw->editor());
    return edit ? edit->text() : u"-"_s;
}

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
    void buttonTakesTheOpenEntryIn_data();
    void buttonTakesTheOpenEntryIn();
    void actionValueWinsOverTheOpenEntry_data();
    void actionValueWinsOverTheOpenEntry();
    void backFromOwnBoxNothingRuns();

private:
    // Opens the editor and types into a field with the mouse and keys; the entry stays open.
    AnEditor *typeInEditor(const QString &column, const QString &text);
};

AnEditor *TstWindow::typeInEditor(const QString &column, const QString &text)
{
    AnEditor *w = WindowManager::instance().open<AnEditor>();
    if (!w || !QTest::qWaitForWindowActive(w))
        return nullptr;
    User::clickAt(w->dw_1, 1, column);
    User::key(Qt::Key_A, Qt::ControlModifier);
    User::key(Qt::Key_Backspace);
    User::type(text);
    return w;
}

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
    QCOMPARE(message_box::show(u"提示"_s, u"a"_s), 1);
    // A Yes/No question takes its default button unless the test answers it.
    QCOMPARE(message_box::show(u"提示"_s, u"b"_s, MessageIcon::Question, MessageButtons::YesNo, 2), 2);
    boxes.answerNext(1);
    QCOMPARE(message_box::show(u"提示"_s, u"c"_s, MessageIcon::Question, MessageButtons::YesNo, 2), 1);
    QCOMPARE(boxes.shown().size(), 3);
    QCOMPARE(boxes.shown().at(1).defaultButton, 2);
    QCOMPARE(boxes.shown().at(2).answer, 1);
}

void TstWindow::buttonTakesTheOpenEntryIn_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");     // itemChanged's
    QTest::addColumn<QString>("saved");  // what 保存 read; empty: the click did not happen
    QTest::addColumn<QString>("shown");  // the editor's text afterwards, "-" for none
    QTest::addColumn<bool>("box");
    QTest::newRow("taken in") << u"name"_s << u"新名"_s << 0 << u"新名/1"_s << u"-"_s << false;
    QTest::newRow("emptied") << u"name"_s << u""_s << 0 << u"/1"_s << u"-"_s << false;
    QTest::newRow("refused, the old value back") << u"name"_s << u"新名"_s << 2 << u"旧/1"_s << u"-"_s << false;
    QTest::newRow("rejected by itemChanged") << u"name"_s << u"新名"_s << 1 << u""_s << u"新名"_s << false;
    QTest::newRow("not a number") << u"qty"_s << u"abc"_s << 0 << u""_s << u"abc"_s << true;
}

void TstWindow::buttonTakesTheOpenEntryIn()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    QFETCH(bool, box);
    MessageService::instance().clearShown();
    QPointer<AnEditor> w = typeInEditor(column, typed);
    QVERIFY(w);
    QStringList changes;
    w->dw_1->itemChanged = [&](int row, const QString &c, const QString &data) {
        changes << u"%1 %2 %3"_s.arg(row).arg(c, data);
        return answer;
    };
    QCOMPARE(editorText(w->dw_1), typed);

    User::clickAt(w->cb_save);
    QCOMPARE(w->saved, saved.isEmpty() ? QStringList() : QStringList { saved });
    if (!box)
        QCOMPARE(changes, QStringList { u"1 %1 %2"_s.arg(column, typed) });
    QCOMPARE(Ui::boxes().size(), box ? 1 : 0);
    QCOMPARE(editorText(w->dw_1), shown);
    // A refused entry keeps the focus in its cell, so that it can be put right.
    if (saved.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w->dw_1->editor());
    QVERIFY(!w->cb_save->isDown());
}

void TstWindow::actionValueWinsOverTheOpenEntry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("put");
    QTest::newRow("a button clicked") << u"click"_s << u"按钮"_s;
    QTest::newRow("a button pressed by the space bar") << u"space"_s << u"按钮"_s;
    QTest::newRow("a double-click on the cell") << u"double-click"_s << u"双击"_s;
}

// What a button or a double-click puts into the row replaces the entry that was still being
// typed there, on the screen and in the row, and stays when the focus later moves on.
void TstWindow::actionValueWinsOverTheOpenEntry()
{
    QFETCH(QString, action);
    QFETCH(QString, put);
    QPointer<AnEditor> w = typeInEditor(u"name"_s, u"打的"_s);
    QVERIFY(w);
    if (action == u"click"_s) {
        User::clickAt(w->cb_pick);
    } else if (action == u"space"_s) {
        // The focus reaches the button without passing through the control's own tab order,
        // which would take the entry in on the way.
        w->cb_pick->setFocus(Qt::OtherFocusReason);
        QCOMPARE(editorText(w->dw_1), u"打的"_s);
        User::key(Qt::Key_Space);
    } else {
        User::doubleClickAt(w->dw_1, 1, u"name"_s);
    }
    QCOMPARE(w->dw_1->data()->getItemString(1, u"name"_s), put);
    if (w->dw_1->editor())
        QCOMPARE(editorText(w->dw_1), put);
    User::clickAt(w->dw_1, 1, u"qty"_s);
    User::clickAt(w->cb_save);
    QCOMPARE(w->saved, QStringList { put + u"/1"_s });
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
        message_box::show(u"提示"_s, u"a"_s);
        message_box::show(u"提示"_s, u"b"_s, MessageIcon::Question, MessageButtons::YesNo);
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
        message_box::show(u"提示"_s, u"c"_s);
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        list->activateWindow();
        comeBack();
    }
    QCOMPARE(list->ownActivations, first + 3);
}

QTEST_MAIN(TstWindow)
#include "tst_window.moc"
