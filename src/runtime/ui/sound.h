#pragma once

#include <QObject>
#include <QString>

class QSoundEffect;

// Plays a WAV file once, asynchronously. A missing file or no audio device is silent: nothing
// is reported and the caller goes on at once.
class Sound : public QObject
{
    Q_OBJECT
public:
    explicit Sound(QObject *parent = nullptr);
    void play(const QString &fileName);

private:
    QSoundEffect *m_effect = nullptr;
};
