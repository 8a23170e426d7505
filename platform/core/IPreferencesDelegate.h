// The storage of a preferences layer, delegated: a delegate moves the whole
// settings bag between a preferences object and wherever it is kept (a
// file, a resource of a database, a server).
#pragma once

#include "platform/core/VObject.h"

namespace ovak {

class VValueBag;

// Thread rule: the preferences object serializes its calls to its delegate.
class IPreferencesDelegate : public IRefCountable {
public:
    ~IPreferencesDelegate() override = default;

    // Stores the bag; false when it could not be stored.
    [[nodiscard]] virtual bool DoWritePreferences(const VValueBag& inBag) = 0;
    // A new bag read from the storage (retained for the caller), or null.
    virtual VValueBag* DoReadPreferences() = 0;
    // Same, when the storage may have changed since the last read.
    virtual VValueBag* DoReadPreferencesIfNecessary() = 0;
};

}  // namespace ovak
