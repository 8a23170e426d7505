// Scope lockers over data that several tasks share. VJSONSharedLocker gives
// the calling task the exclusive use of a shared object's or shared
// collection's storage until EndUse (or its last release); the language
// wraps it into an object for the length of a use block.
// The preferences-layer locker joins it once the preferences exist.
#pragma once

#include "platform/core/VJSONValue.h"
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

}  // namespace ovak
