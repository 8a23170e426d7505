// The folder lookups' description of the open host database, made from the
// database object of the opening (structure file, data file, project).
// Thread rule: made by the opening on the first process.
#pragma once

#include "opening/folders/V8ZFolders.h"

namespace ovak {

class V8ZDatabase_application;

// Fills the description of the host database: its files, package and
// Resources folders, its project object (the database's own: for a packed
// project, that of its unpacked copy) and its name.
void Make8ZFolderDatabase(const V8ZDatabase_application* inDatabase, St8ZFolderDatabase& outDescription);

}  // namespace ovak
