#pragma once

#include "runtime/sql/transaction.h"

#include <QString>

// The application's globals, shared by every window.
extern const QString gc_exename;    // base name of the data source, database file and last-login file
extern const QString gc_appname;    // product title
extern const QString gc_appvertion; // version text
extern QString gc_username;         // name of the operating company, a setting of the installation
extern QString gc_current_user;     // login name of the current user, set once by the login

// The one transaction of the process; every window's database work runs on it.
extern Transaction &sqlca;
