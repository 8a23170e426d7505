// Test support shared by the SQL tests that connect through ODBC: the driver
// library that the folder's own odbcinst.ini names for SQLite.
#pragma once

namespace sqltest {

inline const char* const kSQLiteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

}   // namespace sqltest
