// The entry filters and named formats of a database as the format engine
// sees them. The filters live in the design toolbox's store of each
// database (a floor above); that store installs the lookup here, so the
// engine resolves "|name" formats without knowing the store. No lookup
// installed: a database has no filters.
// Thread rule: the lookup is installed once; any task may ask.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

// What the format engine asks of the filters of a database.
class VFilterValueSource {
public:
    virtual ~VFilterValueSource() = default;
    // The number of filters of the database (0 when it has none).
    virtual int32_t CountFilters(const V8ZDatabase* inDatabase) const = 0;
    // True and the value when the database has a filter of that name.
    [[nodiscard]] virtual bool GetFilterValue(const V8ZDatabase* inDatabase, const VString& inName,
                                              VString& outValue) const = 0;
};

// Installs the source (null: none); the caller keeps it alive.
void SetFilterValueSource(const VFilterValueSource* inSource);

// The installed source's answers; without a source or a database, none.
int32_t vf_CountFilters(const V8ZDatabase* inDatabase);
[[nodiscard]] bool vf_GetFilterValue(const V8ZDatabase* inDatabase, const VString& inName, VString& outValue);

}   // namespace ovak
