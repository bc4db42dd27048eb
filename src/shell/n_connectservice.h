#pragma once

#include <QString>

// Applies the installation's connection settings to sqlca, and connects or disconnects it.
// Made for one connect or one disconnect and destroyed right after.
//
// The settings are read from the [connection] section of qurdex.ini in the current directory;
// a setting that is absent takes its default. The data source password has a setting of its
// own, DataSourcePassword, from which the default DBParm is built. LockTimeout (seconds) is how
// long a statement waits for a row another desk holds.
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

    // The automatic-commit words: "1", "true", "on" and "yes" in any letter case switch it on,
    // everything else off. *recognised is false for a text that is none of the eight words.
    static bool autoCommitFromText(const QString &text, bool *recognised = nullptr);

    // The LockTimeout setting: a whole number of seconds above 0, else the default.
    static int lockTimeoutFromText(const QString &text);

    static QString settingsFilePath();
    // The password of the database user "dba" when DataSourcePassword is not set.
    static QString defaultDataSourcePassword() { return QStringLiteral("kwd8305627"); }
    // The DBParm setting of the settings file at path, or the default built from its
    // DataSourcePassword setting (the database user "dba" of the data source gc_exename).
    static QString dbParmFromSettings(const QString &path);

private:
    void constructor();

    const QString is_connectfrom = QStringLiteral("3");
};
