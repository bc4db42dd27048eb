#pragma once

// The SQLite library that the SQLite ODBC driver loads guards every call on a connection with
// locks of its own, in case two threads use the connection at the same time, and counts every
// allocation of memory under one more lock for the whole process. The program never uses a
// connection from two threads at once (a Qt connection is used by the thread that opened it; a
// long read hands the connection to its fetching thread while the opener waits, see
// odbc_block_reader.h) and never asks for those counts. Told so before it opens its first
// database, the library leaves those locks out, which saves about a third of a long list's read.
namespace sqlite_library {

// Once per process, before any connection opens. Nothing changes where the library cannot be
// loaded, or was started already (by a connection opened before), and the program works the
// same either way.
void configureOnce();

} // namespace sqlite_library
