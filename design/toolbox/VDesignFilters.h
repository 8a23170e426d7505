// The entry filters and formats of a project, read from its filters file
// when the database opens into the database's list (values/VFilterManager.h).
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase;
class VFile;

// The filters file is one JSON object: each property a filter, its name the
// filter's name and its text value the filter's value, in the file's order;
// a property whose value is no text is skipped. The database's list is
// emptied first; a missing or unreadable file (or a null one) leaves it
// empty. DropDesignLists forgets the list.
void LoadProjectFilters(V8ZDatabase* inDatabase, const VFile* inFiltersFile);

// A binary database keeps its filters in its resource store: 'ST8Z' number
// 0, a value bag with one "filters" element per filter ("name", "value"),
// in order. The database's list is emptied first; no store, no resource or
// one that is no bag leaves it empty (false for the last).
constexpr uint32_t kResourceFiltersType = 0x5354385A;   // 'ST8Z'
bool LoadResourceFilters(V8ZDatabase* inDatabase);

// Reads the database's filters again from where they are kept (a project's
// filters file, a binary database's store); false when it has neither or
// the stored filters do not read.
bool ReloadFilters(V8ZDatabase* inDatabase);

}   // namespace ovak
