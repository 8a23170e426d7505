// The entry filters and formats of a project, read from its filters file
// when the database opens into the database's list (values/VFilterManager.h).
#pragma once

namespace ovak {

class V8ZDatabase;
class VFile;

// The filters file is one JSON object: each property a filter, its name the
// filter's name and its text value the filter's value, in the file's order;
// a property whose value is no text is skipped. The database's list is
// emptied first; a missing or unreadable file (or a null one) leaves it
// empty. DropDesignLists forgets the list.
void LoadProjectFilters(V8ZDatabase* inDatabase, const VFile* inFiltersFile);

}   // namespace ovak
