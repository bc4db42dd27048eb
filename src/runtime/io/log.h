#pragma once

#include <QLoggingCategory>

// The program's own log category, "qurdex": warnings about settings it could not use and other
// things an administrator should see on the terminal. QT_LOGGING_RULES turns it up or off.
Q_DECLARE_LOGGING_CATEGORY(lcQurdex)
