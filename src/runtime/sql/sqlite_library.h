#pragma once

// The SQLite library that the SQLite ODBC driver loads guards every call on a connection with
// locks of its own, in case two threads share the connection, and counts every allocation of
// memory under one more lock for the whole process. The program never shares a connection (a Qt
// connection is used by the thread that opened it) and never asks for those counts. Told so
// before it opens its first database, the library leaves those locks out, which saves about a
// third of a long list's read.
namespace sqlite_library {

// Once per process, before any connection opens. Nothing changes where the library cannot be
// loaded, or was started already (by a connection opened before), and the program works the
// same either way.
void configureOnce();

} // namespace sqlite_library
