#pragma once

// The SQLite library that the SQLite ODBC driver loads guards every call on a connection with
// locks of its own, in case two threads share the connection. The program never does: a Qt
// connection is used by the thread that opened it. Told so before it opens its first database,
// the library leaves those locks out, which saves about a seventh of a long list's read.
namespace sqlite_threading {

// Once per process, before any connection opens. Nothing changes where the library cannot be
// loaded, or was started already (by a connection opened before), and the program works the
// same either way.
void oneThreadPerConnection();

} // namespace sqlite_threading
