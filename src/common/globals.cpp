#include "common/globals.h"

using namespace Qt::StringLiterals;

const QString gc_exename = u"qurdex"_s;
const QString gc_appname = u"Orlenqa"_s;
const QString gc_appvertion = u"V1.0"_s;
QString gc_username;
QString gc_current_user;

// Made on first use and kept for the life of the process, so that no connection outlives the
// Qt objects it belongs to during static destruction.
Transaction &sqlca = *new Transaction;
