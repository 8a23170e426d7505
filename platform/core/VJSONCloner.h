// Deep copies of JSON values. The cloner keeps a map from each object or
// array already met to its clone, so a node reached twice is copied once and
// a structure that contains itself gives a clone with the same shape.
#pragma once

#include <map>

#include "platform/core/VJSONValue.h"

namespace ovak {

// Clones are plain: they carry no storage locker and no stamp. An object
// built on an implementation asks it first (IJSON_Clone) when the cloner was
// made with inAskImplementations; otherwise, or when the implementation does
// not handle it, the clone is a new object on the same implementation with
// the properties cloned. A cloner made with VJSONShared::Keep gives a shared
// object or array (one that several tasks use under Use) as itself, at any
// depth: that is how a value crosses to another process.
// Thread rule: one cloner per task; shared sources are read under their
// storage lockers.
enum class VJSONShared { Copy, Keep };

class VJSONCloner : public VObject {
public:
    explicit VJSONCloner(bool inAskImplementations = true, VJSONShared inShared = VJSONShared::Copy);
    ~VJSONCloner() override;

    bool GetAskImplementations() const { return fAskImplementations; }
    bool GetKeepsShared() const { return fShared == VJSONShared::Keep; }

    [[nodiscard]] VError CloneValue(const VJSONValue& inSource, VJSONValue& outClone);
    // A null source gives the null value.
    [[nodiscard]] VError CloneObject(const VJSONObject* inSource, VJSONValue& outClone);
    [[nodiscard]] VError CloneArray(const VJSONArray* inSource, VJSONValue& outClone);
    // Clones the properties of inSource into inTarget (for implementations).
    [[nodiscard]] VError CloneProperties(const VJSONObject* inSource, VJSONObject* inTarget);

    // Forgets the nodes met so far.
    void Reset() { fClones.clear(); }

private:
    [[nodiscard]] VError _CloneValue(const VJSONValue& inSource, VJSONValue& outClone, int inDepth);
    [[nodiscard]] VError _CloneObject(const VJSONObject* inSource, VJSONValue& outClone, int inDepth);
    [[nodiscard]] VError _CloneArray(const VJSONArray* inSource, VJSONValue& outClone, int inDepth);
    [[nodiscard]] VError _CloneProperties(const VJSONObject* inSource, VJSONObject* inTarget, int inDepth);

    bool fAskImplementations;
    VJSONShared fShared;
    std::map<const VObject*, VJSONValue> fClones;
};

}  // namespace ovak
