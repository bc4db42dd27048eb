#pragma once

#include <QList>
#include <QString>

#include <functional>

enum class MessageIcon { None, Information, Question, Exclamation, StopSign };
enum class MessageButtons { OK, YesNo };

namespace message_box {

// Shows a message box and returns the button pressed: 1 for OK or Yes, 2 for No.
// `defaultButton` (1 or 2) is the button that Enter presses.
int show(const QString &title, const QString &text, MessageIcon icon = MessageIcon::Information,
         MessageButtons buttons = MessageButtons::OK, int defaultButton = 1);

} // namespace message_box

// Every message box of the program goes through this service. In scripted mode (tests) no box
// is shown: each is recorded, and answered with the next queued answer or else its default
// button.
class MessageService
{
public:
    struct Shown
    {
        QString title;
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
        int defaultButton;
        int answer;
    };

    static MessageService &instance();

    void setScripted(bool scripted);
    bool isScripted() const { return m_scripted; }
    void answerNext(int button) { m_answers.append(button); }
    // Called for each scripted box before it is answered (a test may look at the screen then).
    void setObserver(std::function<void(const Shown &)> observer) { m_observer = std::move(observer); }

    const QList<Shown> &shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); m_answers.clear(); }

    int show(const QString &title, const QString &text, MessageIcon icon, MessageButtons buttons,
             int defaultButton);

private:
    bool m_scripted = false;
    QList<int> m_answers;
    QList<Shown> m_shown;
    std::function<void(const Shown &)> m_observer;
};
