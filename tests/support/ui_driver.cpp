#include "ui_driver.h"

#include "runtime/ui/datawindow/datawindow_control.h"
#include "user_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

namespace Ui {

void scriptMessages()
{
    MessageService::instance().setScripted(true);
}

const QList<MessageService::Shown> &boxes()
{
    return MessageService::instance().shown();
}

QString lastBoxText()
{
    const auto &all = boxes();
    return all.isEmpty() ? QString() : all.last().text;
}

BoxesTakeFocus::BoxesTakeFocus(int limit)
{
    MessageService::instance().setObserver([this, limit](const MessageService::Shown &shown) {
        if (++m_count > limit)
            return;
        QWidget *owner = QApplication::activeWindow();
        QDialog box(owner);
        box.setWindowTitle(shown.title);
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        settle();
        box.hide();
        if (owner) {
            // Asked of the native window: the box it has hidden still counts as its own focus.
            owner->windowHandle()->requestActivate();
            // A test that needs the owner active checks it itself; here a miss only shows later.
            (void)QTest::qWaitFor([owner] { return QApplication::activeWindow() == owner; });
        }
    });
}

BoxesTakeFocus::~BoxesTakeFocus()
{
    MessageService::instance().setObserver({});
}

void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

void typeKeys(QWidget *widget, const QString &text)
{
    // Printable ASCII comes as key clicks. Everything else (Chinese, a tab inside a name) comes
    // the way an input method or a paste delivers it: committed text.
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(widget, &commit);
    }
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAllWindows()
{
    const QList<Window *> windows = WindowManager::instance().openWindows();
    for (Window *w : windows)
        w->close();
    settle();
}

void grab(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QURDEX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void clickObject(DataWindowControl *dw, int row, const QString &object)
{
    const QRect r = dw->objectRect(row, object);
    QVERIFY2(!r.isEmpty(), qPrintable(object));
    QTest::mouseClick(dw->viewport(), Qt::LeftButton, {}, r.center());
    settle();
}

void doubleClickObject(DataWindowControl *dw, int row, const QString &object)
{
    const QRect r = dw->objectRect(row, object);
    QVERIFY2(!r.isEmpty(), qPrintable(object));
    // At the screen point, as a user's double-click arrives: the second press reaches the
    // editor that the first one made.
    User::doubleClickAt(dw, row, object);
}

void typeInto(DataWindowControl *dw, const QString &column, const QString &text)
{
    clickObject(dw, 1, column);
    auto *edit = qobject_cast<QLineEdit *>(dw->editor());
    QVERIFY2(edit, qPrintable(column));
    type(edit, text);
}

} // namespace Ui
