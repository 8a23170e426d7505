// The data layer's answers to the value library's database questions
// (values/context/VDatabaseAccess.h).
// Thread rule: installed once; the answers guard what they reach.
#pragma once

namespace ovak {

// Installs the answers (every database object does when it is made).
void db_InstallDatabaseAccess();

}   // namespace ovak
