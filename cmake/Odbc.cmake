# Locates the two ODBC drivers the program is tested with. Their paths go into the generated
# odbcinst.ini (see install/) so that data sources can name the drivers by a stable name.
find_file(QURDEX_SQLITE_ODBC_DRIVER libsqlite3odbc.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/local/lib/odbc
          NO_DEFAULT_PATH)
find_file(QURDEX_PG_ODBC_DRIVER psqlodbcw.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc /usr/local/lib/odbc
          NO_DEFAULT_PATH)
if(NOT QURDEX_SQLITE_ODBC_DRIVER)
  message(FATAL_ERROR "SQLite ODBC driver not found: run scripts/install-deps")
endif()

# The drivers' paths for code that names a driver by its file (the set-up, tests).
add_library(odbc_drivers INTERFACE)
target_compile_definitions(odbc_drivers INTERFACE
    QURDEX_SQLITE_ODBC_DRIVER="${QURDEX_SQLITE_ODBC_DRIVER}"
    QURDEX_PG_ODBC_DRIVER="${QURDEX_PG_ODBC_DRIVER}")
