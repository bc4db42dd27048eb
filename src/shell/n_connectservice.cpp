/*
 * Loads the connection settings into the shared sqlca and opens or closes the database connection
 * through it. The constructor does the loading, so sqlca is filled before of_connectdb or
 * of_disconnectdb can be called. The connection lives in sqlca and not in this object, which is
 * why one instance can connect and a later one disconnect.
 */
#include "shell/n_connectservice.h"

#include "common/globals.h"
#include "runtime/io/log.h"
#include "runtime/sql/connection_settings.h"
#include "runtime/ui/message_box.h"

#include <QDir>

using namespace Qt::StringLiterals;

n_connectservice::n_connectservice()
{
    constructor();
}

n_connectservice::~n_connectservice() = default;

// Works the path out afresh on each call from the current directory, so a change of directory
// between calls would lead to another file. qurdex::create reads the company name from the same
// file.
QString n_connectservice::settingsFilePath()
{
    return QDir::current().filePath(gc_exename + u".ini"_s);
}

// Fills all ten arguments from a single read of the file and returns 1, the value constructor()
// tests for before it copies them to sqlca.
int n_connectservice::of_getconnectioninfo(QString &as_dbms, QString &as_database,
                                           QString &as_userid, QString &as_dbpass,
                                           QString &as_logid, QString &as_logpass,
                                           QString &as_server, QString &as_dbparm,
                                           QString &as_lock, QString &as_autocommit)
{
    const connection_settings::Values settings
        = connection_settings::read(settingsFilePath(), gc_exename);
    as_dbms = settings.dbms;
    as_database = settings.database;
    as_userid = settings.userId;
    as_dbpass = settings.dbPass;
    as_logid = settings.logId;
    as_logpass = settings.logPass;
    as_server = settings.serverName;
    as_dbparm = settings.dbParm;
    as_lock = settings.lock;
    as_autocommit = settings.autoCommit;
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
    // The lock timeout is not among the ten values above, so it is read from the file separately.
    sqlca.lockTimeout = connection_settings::lockTimeout(settingsFilePath());
    bool recognised = false;
    // A text that is not recognised does not stop the start: it is logged with the text quoted,
    // and the run goes on.
    const bool on = connection_settings::autoCommitFromText(autocommit, &recognised);
    if (!recognised)
        qCWarning(lcQurdex).noquote()
            << u"AutoCommit setting \"%1\" is not one of 1/true/on/yes/0/false/off/no; automatic commit is off"_s
                   .arg(autocommit);
    sqlca.setAutoCommit(on);
}

// Passes on the result of sqlca.connect(); qurdex::open takes 0 as success and anything else as
// failure.
int n_connectservice::of_connectdb()
{
    return sqlca.connect();
}

// Reports a failure to the user itself and still returns the code, so a caller need not show a
// second message.
int n_connectservice::of_disconnectdb()
{
    const int code = sqlca.disconnect();
    if (code != 0)
        message_box::show(u"警告"_s, u"不能断开与数据库的连接,产生如下错误\r\t"_s + sqlca.sqlErrText(),
                          MessageIcon::Exclamation);
    return code;
}
