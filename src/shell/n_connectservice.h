#pragma once

#include <QString>

// Applies the installation's connection settings to sqlca, and connects or disconnects it.
// Made for one connect or one disconnect and destroyed right after.
//
// The settings are read from the [connection] section of qurdex.ini in the current directory,
// as connection_settings reads them: a setting that is absent takes its default.
class n_connectservice
{
public:
    n_connectservice();
    ~n_connectservice();

    int of_getconnectioninfo(QString &as_dbms, QString &as_database, QString &as_userid,
                             QString &as_dbpass, QString &as_logid, QString &as_logpass,
                             QString &as_server, QString &as_dbparm, QString &as_lock,
                             QString &as_autocommit);
    int of_connectdb();
    int of_disconnectdb();

    // The settings file: gc_exename.ini in the current directory.
    static QString settingsFilePath();

private:
    void constructor();

    const QString is_connectfrom = QStringLiteral("3");
};
