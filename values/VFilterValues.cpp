// The installed source of entry filter values (see VFilterValues.h).
#include "values/VFilterValues.h"

#include <atomic>

namespace ovak {

namespace {
// Atomic, so tasks may ask without a lock while a source is being installed.
std::atomic<const VFilterValueSource*> sFilterValueSource{nullptr};
}

void SetFilterValueSource(const VFilterValueSource* inSource) { sFilterValueSource = inSource; }

int32_t vf_CountFilters(const V8ZDatabase* inDatabase)
{
    // Loaded once, so the null test and the call use the same pointer.
    const VFilterValueSource* source = sFilterValueSource.load();
    return source != nullptr && inDatabase != nullptr ? source->CountFilters(inDatabase) : 0;
}

bool vf_GetFilterValue(const V8ZDatabase* inDatabase, const VString& inName, VString& outValue)
{
    const VFilterValueSource* source = sFilterValueSource.load();
    // Without a source or a database outValue is left as it was.
    return source != nullptr && inDatabase != nullptr && source->GetFilterValue(inDatabase, inName, outValue);
}

}   // namespace ovak
