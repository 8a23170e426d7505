// Making the entry filter store of a database when it opens and replacing
// it on reload (designlists/filters/VFilterManager.h).
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase;
class VFile;

// The filters file is one JSON object: each property a filter, its name the
// filter's name and its text value the filter's value, in the file's order;
// a property whose value is no text is skipped. The database gets a new
// store of that file; a missing or unreadable file (or a null one) leaves it
// empty. DropDesignLists forgets the store.
void LoadProjectFilters(V8ZDatabase* inDatabase, const VFile* inFiltersFile);

// A binary database keeps its filters in its resource store: 'ST8Z' number
// 0, a value bag with one "filters" element per filter ("name", "value"),
// in order. The database gets a new store; no resource store or no
// resource leaves it empty; a resource that is no bag keeps the store the
// database had (false).
constexpr uint32_t kResourceFiltersType = 0x5354385A;   // 'ST8Z'
bool LoadResourceFilters(V8ZDatabase* inDatabase);

// Makes the database's filter store anew from where its filters are kept
// (a project's filters file, a binary database's resource store); false
// when it has neither or the stored filters do not read.
bool ReloadFilters(V8ZDatabase* inDatabase);

}   // namespace ovak
