// Scope lockers over data that several tasks share. VJSONSharedLocker gives
// the calling task the exclusive use of a shared object's or shared
// collection's storage until EndUse (or its last release); the language
// wraps it into an object for the length of a use block.
// The preferences-layer locker joins it once the preferences exist.
#pragma once

#include "platform/core/VJSONValue.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VStorageLocker.h"

namespace ovak {

// Thread rule: built, ended and released by the task that took the use.
class VJSONSharedLocker : public IJSONObject {
public:
    explicit VJSONSharedLocker(VJSONObject* inObject) : fObject(inObject) { _Use(fObject); }
    explicit VJSONSharedLocker(VJSONArray* inCollection) : fCollection(inCollection) { _Use(fCollection); }
    ~VJSONSharedLocker() override { EndUse(); }
    VJSONSharedLocker(const VJSONSharedLocker&) = delete;
    VJSONSharedLocker& operator=(const VJSONSharedLocker&) = delete;

    // Ends the use (once) and drops the counts on the value.
    void EndUse()
    {
        if (fUsed) {
            fUsed->EndUse();
            fUsed = nullptr;
        }
        fObject = nullptr;
        fCollection = nullptr;
    }
    // True while the locker holds a use of shared storage; false for a null
    // or unshared value (which the locker only holds).
    bool IsUsingStorage() const { return !fUsed.IsNull(); }
    VJSONObject* GetObject() const { return fObject.Get(); }
    VJSONArray* GetCollection() const { return fCollection.Get(); }

private:
    template <class V>
    void _Use(V& inValue)
    {
        if (inValue && inValue->GetStorage() != nullptr) {
            // The storage used is kept, so that the same one is ended.
            fUsed = inValue->GetStorage();
            fUsed->Use();
        }
    }

    VRefPtr<VJSONObject> fObject;
    VRefPtr<VJSONArray> fCollection;
    VRefPtr<VStorageLocker> fUsed;
};

// Holds the lock of one preferences layer for the length of a block, so that
// several settings of that layer are read as one consistent set. Only the
// given layer is locked: values inherited from a parent are read under the
// parent's own lock. Take it on a layer before any of its parents.
class VPreferencesLocker {
public:
    explicit VPreferencesLocker(const VPreferences* inLayer) : fLayer(inLayer)
    {
        if (fLayer != nullptr)
            fLayer->Lock();
    }
    ~VPreferencesLocker()
    {
        if (fLayer != nullptr)
            fLayer->Unlock();
    }
    VPreferencesLocker(const VPreferencesLocker&) = delete;
    VPreferencesLocker& operator=(const VPreferencesLocker&) = delete;

private:
    const VPreferences* fLayer;
};

}  // namespace ovak
