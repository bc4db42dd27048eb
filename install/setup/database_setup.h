#pragma once

#include <QSqlDatabase>
#include <QString>

// Creating a database for the program: its tables from the schema of the engine, the settings
// row, and the two reserved users with the passwords the installing person gives.
namespace DatabaseSetup {

enum class Engine { Sqlite, PostgreSql };

// ODBC connection strings that name the driver as the installation's driver list does
// (QurdexSQLite, QurdexPostgreSQL; see provideDriverList()): a driver named by its file would
// take its settings from the system's list, which has the PostgreSQL driver log every
// connection into the temporary folder. The SQLite driver takes the file name as it stands
// (no braces) and only in ASCII: give a plain relative name from the file's folder.
// NoCreat keeps the SQLite driver from making an empty database where a file is missing;
// StepAPI has it hand rows over as SQLite steps through them, not after copying the whole result;
// UseDeclareFetch and Fetch have the PostgreSQL driver read a result through a cursor, 1024
// rows at a time, for the same reason: each block is held beside the rows read so far, and a
// smaller one would ask the server more often.
QString sqliteConnectString(const QString &file, bool mayCreate);
QString postgresConnectString(const QString &host, int port, const QString &user,
                              const QString &password, const QString &database);

// The driver list of the installation (odbcinst.ini) with the driver files of this build.
QString driverList();
// Points the driver manager at a driver list of its own (ODBCSYSINI), written into folder,
// unless ODBCSYSINI is set already (the start script and the tests set it). The driver manager
// reads the variable at its first use: call this before the process's first connection.
// Returns the path of the file written (empty when none was); false with *error on failure.
bool provideDriverList(const QString &folder, QString *written, QString *error);

// Runs the schema's statements one by one on db (already open). *error names the statement
// that failed.
bool createSchema(QSqlDatabase db, Engine engine, QString *error);
// Brings a database made by an earlier installation up to the present schema (indexes added
// since); harmless on a database that is up to date.
bool upgradeSchema(QSqlDatabase db, QString *error);

// Inserts "kwartz" and "principalrole" with their passwords (trimmed of blanks, then hashed).
bool addReservedUsers(QSqlDatabase db, const QString &kwartzPassword,
                      const QString &principalrolePassword, QString *error);
// Inserts one user with `storedPassword` as the stored value (a hash, or NULL), both rights
// granted, and the login name as the full name.
bool insertUser(QSqlDatabase db, const QString &name, const QVariant &storedPassword,
                QString *error);

// A PostgreSQL database name that the functions below take: a plain lower-case identifier.
bool isDatabaseName(const QString &name);

// Creates the PostgreSQL database `name` on the server reached through an ODBC connection
// string to its maintenance database. A name is taken only if it is a plain identifier.
bool createPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                            QString *error);
bool dropPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                          QString *error);

// A set-up builds a PostgreSQL database under a name of its own and renames it when it is
// complete, so that a stopped set-up never leaves a database under the name the program uses.
// The name holds the server process id of the set-up's connection to the maintenance database
// (open for the whole set-up): a partial database whose process is gone is a stopped set-up's.
// All of these work on that connection (maintenance, open).
QString partialPostgresName(QSqlDatabase maintenance, QString *error);
// Drops the partial databases of set-ups whose connection is gone; those of set-ups running
// beside this one stay. Returns how many were dropped.
int dropStalePartials(QSqlDatabase maintenance);
bool postgresDatabaseExists(QSqlDatabase maintenance, const QString &name, bool *exists,
                            QString *error);
bool createPostgresDatabase(QSqlDatabase maintenance, const QString &name, QString *error);
bool dropPostgresDatabase(QSqlDatabase maintenance, const QString &name, QString *error);
// Renames the database; fails when `to` exists (or `from` has a connection).
bool renamePostgresDatabase(QSqlDatabase maintenance, const QString &from, const QString &to,
                            QString *error);

// The SCRAM-SHA-256 secret of a password in the form PostgreSQL stores
// ("SCRAM-SHA-256$4096:salt$StoredKey:ServerKey"), made with a random salt. A role's password
// is handed to the server in this form, so the password itself never travels or lands in a
// server log. The password is prepared as the server's client library prepares it before it
// authenticates (SASLprep).
QString scramSecret(const QString &password);

// Makes `role` the PostgreSQL login role the program connects as, on db (open, in the new
// database): creates it, or when it exists already gives it LOGIN, with `password` either way
// (an empty one: no password), and gives it exactly the rights on the program's tables that
// the program uses. *created tells which of the two it was.
bool grantProgramRole(QSqlDatabase db, const QString &role, const QString &password,
                      bool *created, QString *error);

} // namespace DatabaseSetup
