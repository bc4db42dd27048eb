#include "shell/n_connectservice.h"

#include "common/globals.h"
#include "common/log.h"
#include "runtime/io/settings_file.h"
#include "runtime/ui/message_box.h"

#include <QDir>

using namespace Qt::StringLiterals;

n_connectservice::n_connectservice()
{
    constructor();
}

n_connectservice::~n_connectservice() = default;

QString n_connectservice::settingsFilePath()
{
    return QDir::current().filePath(gc_exename + u".ini"_s);
}

QString n_connectservice::dbParmFromSettings(const QString &path)
{
    const SettingsFile settings(path);
    const QString section = u"connection"_s;
    if (settings.contains(section, u"DBParm"_s))
        return settings.value(section, u"DBParm"_s);
    // The password is an attribute value of the connection string (quoted as ODBC does when it
    // holds ';' or braces) inside DBParm's quotes (where a quote is doubled).
    QString connectString = u"DSN="_s + gc_exename + u";UID=dba;PWD="_s
        + Transaction::connectValue(settings.value(section, u"DataSourcePassword"_s, defaultDataSourcePassword()));
    connectString.replace(u"'"_s, u"''"_s);
    return u"ConnectString='"_s + connectString + u"'"_s;
}

bool n_connectservice::autoCommitFromText(const QString &text, bool *recognised)
{
    const QString word = text.toLower();
    const bool on = word == u"1"_s || word == u"true"_s || word == u"on"_s || word == u"yes"_s;
    const bool off = word == u"0"_s || word == u"false"_s || word == u"off"_s || word == u"no"_s;
    if (recognised)
        *recognised = on || off;
    return on;
}

int n_connectservice::lockTimeoutFromText(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (ok && seconds > 0)
        return seconds;
    if (!text.isEmpty())
        qCWarning(lcQurdex).noquote()
            << u"LockTimeout setting \"%1\" is not a number of seconds; %2 s apply"_s.arg(text).arg(
                   Transaction::defaultLockTimeout);
    return Transaction::defaultLockTimeout;
}

int n_connectservice::of_getconnectioninfo(QString &as_dbms, QString &as_database,
                                           QString &as_userid, QString &as_dbpass,
                                           QString &as_logid, QString &as_logpass,
                                           QString &as_server, QString &as_dbparm,
                                           QString &as_lock, QString &as_autocommit)
{
    const SettingsFile settings(settingsFilePath());
    const QString section = u"connection"_s;
    auto get = [&](const QString &key, const QString &fallback) {
        return settings.value(section, key, fallback);
    };
    as_dbms = get(u"DBMS"_s, u"ODBC"_s);
    as_database = get(u"Database"_s, u".\\"_s + gc_exename + u".db"_s);
    as_userid = get(u"UserID"_s, {});
    as_dbpass = get(u"DBPass"_s, {});
    as_logid = get(u"LogID"_s, {});
    as_logpass = get(u"LogPassword"_s, {});
    as_server = get(u"Servername"_s, gc_exename);
    as_dbparm = dbParmFromSettings(settingsFilePath());
    as_lock = get(u"Lock"_s, {});
    as_autocommit = get(u"AutoCommit"_s, u"true"_s);
    return 1;
}

void n_connectservice::constructor()
{
    QString dbms, database, userid, dbpass, logid, logpass, server, dbparm, lock, autocommit;
    if (of_getconnectioninfo(dbms, database, userid, dbpass, logid, logpass, server, dbparm, lock,
                             autocommit)
        == 1) {
        sqlca.dbms = dbms;
        sqlca.database = database;
        sqlca.userId = userid;
        sqlca.dbPass = dbpass;
        sqlca.logId = logid;
        sqlca.logPass = logpass;
        sqlca.serverName = server;
        sqlca.dbParm = dbparm;
        sqlca.lock = lock;
    }
    sqlca.lockTimeout = lockTimeoutFromText(
        SettingsFile(settingsFilePath()).value(u"connection"_s, u"LockTimeout"_s, {}));
    bool recognised = false;
    const bool on = autoCommitFromText(autocommit, &recognised);
    if (!recognised)
        qCWarning(lcQurdex).noquote()
            << u"AutoCommit setting \"%1\" is not one of 1/true/on/yes/0/false/off/no; automatic commit is off"_s
                   .arg(autocommit);
    sqlca.setAutoCommit(on);
}

int n_connectservice::of_connectdb()
{
    return sqlca.connect();
}

int n_connectservice::of_disconnectdb()
{
    const int code = sqlca.disconnect();
    if (code != 0)
        message_box::show(u"警告"_s, u"不能断开与数据库的连接,产生如下错误\r\t"_s + sqlca.sqlErrText(),
                          MessageIcon::Exclamation);
    return code;
}
