#pragma once

#include <QObject>
#include <QString>

class Sound;

// The application object: owns the shared objects for the whole run, starts the program
// (splash, start-up sound, connect, login) and shuts it down (disconnect) when its last window
// has closed.
class qurdex : public QObject
{
    Q_OBJECT
public:
    explicit qurdex(QObject *parent = nullptr);
    ~qurdex() override;

    // The application object of the run, or nullptr.
    static qurdex *current();

    void create();
    // The start-up. False when the database could not be reached, or the start script could not
    // make it (QURDEX_SETUP_ERROR holds why): the warning has been shown, and the process is to
    // end.
    bool open();
    void close();
    void destroy();

    QString toolbarframetitle;
    QString toolbarsheettitle;

    // Which of the events has run, for the one shut-down per run.
    bool isClosed() const { return m_closed; }

private:
    static inline qurdex *s_current = nullptr;
    Sound *m_sound = nullptr;
    bool m_closed = false;
};
