#pragma once

#include <QHash>
#include <QString>

// A settings file of "[section]" headers and "key=value" lines. Keys and section names are
// matched without regard to letter case; a value is taken as written, less blanks around it
// and one pair of enclosing double quotes. Lines starting with ';' or '#' are comments. A
// missing or unreadable file, or lines that are neither, give nothing: the caller's defaults
// stay.
class SettingsFile
{
public:
    explicit SettingsFile(const QString &path);

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;

private:
    QHash<QString, QString> m_values; // "section/key" in lower case → value
};
