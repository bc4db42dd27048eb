/*
 * Asks the user through a modal QMessageBox or, in scripted mode, answers from a queue and records
 * the box. The free function forwards to one service object, whose show() settles the default
 * button first and then takes one of the two paths. Mode, queue and record live in that service,
 * so they carry over from call to call.
 */
#include "runtime/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace message_box {

int show(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons, int defaultButton)
{
    return MessageService::instance().show(title, text, icon, buttons, defaultButton);
}

} // namespace message_box

MessageService &MessageService::instance()
{
    static MessageService service;
    return service;
}

void MessageService::setScripted(bool scripted)
{
    // A switch in either direction also drops queued answers, so queue them after this call.
    m_scripted = scripted;
    clearShown();
}

int MessageService::show(const QString &title, const QString &text, MessageIcon icon,
                         MessageButtons buttons, int defaultButton)
{
    if (buttons == MessageButtons::OK)
        defaultButton = 1;
    // Values other than 1 and 2 fall back to the first button: 0 or 3 becomes 1.
    if (defaultButton != 1 && defaultButton != 2)
        defaultButton = 1;

    if (m_scripted) {
        Shown box { title, text, icon, buttons, defaultButton, defaultButton };
        if (!m_answers.isEmpty())
            box.answer = m_answers.takeFirst();
        // An OK box still uses up a queued answer: with 2 queued it returns 1 and leaves the queue
        // empty.
        if (buttons == MessageButtons::OK)
            box.answer = 1;
        // The observer gets the box with its answer filled in, but shown() does not list it yet.
        if (m_observer)
            m_observer(box);
        m_shown.append(box);
        return box.answer;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::StopSign: box.setIcon(QMessageBox::Critical); break;
    }
    if (buttons == MessageButtons::OK) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return 1;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(defaultButton == 1 ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? 1 : 2;
}
