/*
 * Plays through a single QSoundEffect, created at first use and owned by this object, so each
 * later call replaces its source.
 */
#include "runtime/ui/sound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

Sound::Sound(QObject *parent)
    : QObject(parent)
{
}

void Sound::play(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return;
    if (!m_effect)
        m_effect = new QSoundEffect(this);
    m_effect->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_effect->play();
}
