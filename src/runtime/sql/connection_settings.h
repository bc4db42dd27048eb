#pragma once

#include <QString>

// The [connection] section of the program's settings file: what Transaction connects with. A
// setting that is absent takes its default; the defaults name the data source and the database
// file after the program (its base name, `program`). The data source password has a setting of
// its own, DataSourcePassword, from which the default DBParm is built. Reading needs no
// widgets, so that the set-up tool reads the settings as the program does.
namespace connection_settings {

// The settings as written (see SettingsFile), each absent one with its default.
struct Values
{
    QString dbms;
    QString database;
    QString userId;
    QString dbPass;
    QString logId;
    QString logPass;
    QString serverName;
    QString dbParm;
    QString lock;
    QString autoCommit;
};

Values read(const QString &path, const QString &program);

// The password of the database user "dba" when DataSourcePassword is not set.
QString defaultDataSourcePassword();
// The DBParm setting of the settings file at path, or the default built from its
// DataSourcePassword setting (the database user "dba" of the data source `dataSource`).
QString dbParm(const QString &path, const QString &dataSource);

// The automatic-commit words: "1", "true", "on" and "yes" in any letter case switch it on,
// everything else off. *recognised is false for a text that is none of the eight words.
bool autoCommitFromText(const QString &text, bool *recognised = nullptr);

// The LockTimeout setting (seconds): how long a statement waits for a row another desk holds.
// A whole number of seconds above 0, else Transaction::defaultLockTimeout, with a warning when
// the setting is there.
int lockTimeout(const QString &path);

} // namespace connection_settings
