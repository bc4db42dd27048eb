/*
 * Parses the whole file once, in the constructor, into a flat hash that the lookups then read.
 * Both sides lower-case section and key and join them with a slash, so the two must build the key
 * alike.
 */
#include "runtime/io/settings_file.h"

#include <QFile>

using namespace Qt::StringLiterals;

SettingsFile::SettingsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A settings file larger than this is not one of ours.
    const QByteArray bytes = file.read(1 << 20);
    QString section;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // Only the first '=' splits, so "DBParm=DSN=x" gives the value "DSN=x"; a line without '='
        // or with nothing before it is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // Trimming came first, so blanks inside the quotes survive; the size test keeps a lone
        // quote as it is.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // A repeated key takes its last value.
        m_values.insert(section + u'/' + key, value);
    }
}

bool SettingsFile::contains(const QString &section, const QString &key) const
{
    return m_values.contains(section.toLower() + u'/' + key.toLower());
}

QString SettingsFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return m_values.value(section.toLower() + u'/' + key.toLower(), fallback);
}
