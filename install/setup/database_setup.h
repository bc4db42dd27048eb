#pragma once

#include <QSqlDatabase>
#include <QString>

// Creating a database for the program: its tables from the schema of the engine, the settings
// row, and the two reserved users with the passwords the installing person gives.
namespace DatabaseSetup {

enum class Engine { Sqlite, PostgreSql };

// ODBC connection strings that name the driver by its file, so that no odbcinst.ini is needed.
// NoCreat keeps the SQLite driver from making an empty database where a file is missing;
// StepAPI has it hand rows over as SQLite steps through them, not after copying the whole result;
// UseDeclareFetch and Fetch have the PostgreSQL driver read a result through a cursor, 4096
// rows at a time, for the same reason.
QString sqliteConnectString(const QString &file, bool mayCreate);
QString postgresConnectString(const QString &host, int port, const QString &user,
                              const QString &password, const QString &database);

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

// Creates the PostgreSQL database `name` on the server reached through an ODBC connection
// string to its maintenance database. A name is taken only if it is a plain identifier.
bool createPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                            QString *error);
bool dropPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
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
