/*
 * Reads the connection section into plain text values, filling in defaults for absent settings,
 * and interprets the commit word and the lock timeout in separate functions. Each function parses
 * the file at the given path anew and keeps nothing between calls, so a changed file shows at the
 * next call.
 */
#include "runtime/sql/connection_settings.h"

#include "runtime/io/log.h"
#include "runtime/io/settings_file.h"
#include "runtime/sql/transaction.h"

using namespace Qt::StringLiterals;

namespace connection_settings {

namespace {
const QString Section = u"connection"_s;
} // namespace

Values read(const QString &path, const QString &program)
{
    const SettingsFile settings(path);
    auto get = [&](const QString &key, const QString &fallback) {
        return settings.value(Section, key, fallback);
    };
    Values out;
    out.dbms = get(u"DBMS"_s, u"ODBC"_s);
    // Defaults stand in for absent keys only: "Database=" with nothing after it gives an empty
    // text, not the program's file.
    out.database = get(u"Database"_s, u".\\"_s + program + u".db"_s);
    out.userId = get(u"UserID"_s, {});
    out.dbPass = get(u"DBPass"_s, {});
    out.logId = get(u"LogID"_s, {});
    out.logPass = get(u"LogPassword"_s, {});
    out.serverName = get(u"Servername"_s, program);
    out.dbParm = dbParm(path, program);
    out.lock = get(u"Lock"_s, {});
    out.autoCommit = get(u"AutoCommit"_s, u"true"_s);
    return out;
}

QString defaultDataSourcePassword()
{
    return u"kwd8305627"_s;
}

QString dbParm(const QString &path, const QString &dataSource)
{
    const SettingsFile settings(path);
    // A DBParm that is present wins even when empty, and DataSourcePassword is then not consulted.
    if (settings.contains(Section, u"DBParm"_s))
        return settings.value(Section, u"DBParm"_s);
    // The password is an attribute value of the connection string (quoted as ODBC does when it
    // holds ';' or braces) inside DBParm's quotes (where a quote is doubled).
    QString connectString = u"DSN="_s + dataSource + u";UID=dba;PWD="_s
        + Transaction::connectValue(settings.value(Section, u"DataSourcePassword"_s, defaultDataSourcePassword()));
    // Doubling comes after the whole string is joined, so it covers the data source name too: A'B
    // becomes DSN=A''B. The enclosing quotes are added afterwards and must stay single.
    connectString.replace(u"'"_s, u"''"_s);
    return u"ConnectString='"_s + connectString + u"'"_s;
}

bool autoCommitFromText(const QString &text, bool *recognised)
{
    const QString word = text.toLower();
    const bool on = word == u"1"_s || word == u"true"_s || word == u"on"_s || word == u"yes"_s;
    const bool off = word == u"0"_s || word == u"false"_s || word == u"off"_s || word == u"no"_s;
    if (recognised)
        *recognised = on || off;
    // False alone is ambiguous: "off" and "maybe" both return it, and only *recognised separates
    // them. Blanks are not trimmed here, so " on" is unrecognised.
    return on;
}

int lockTimeout(const QString &path)
{
    const QString text = SettingsFile(path).value(Section, u"LockTimeout"_s, {});
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    // "30" gives 30; "0", "-5" and "30s" all fall through to the default with a warning, while an
    // absent or empty setting does so silently.
    if (ok && seconds > 0)
        return seconds;
    if (!text.isEmpty())
        qCWarning(lcQurdex).noquote()
            << u"LockTimeout setting \"%1\" is not a number of seconds; %2 s apply"_s.arg(text).arg(
                   Transaction::defaultLockTimeout);
    return Transaction::defaultLockTimeout;
}

} // namespace connection_settings
