// Deep cloning of JSON values through an address map (see VJSONCloner.h).
// Recursion is capped at the readers' depth, so a clone can always be written
// and read back.
#include "platform/core/VJSONCloner.h"

#include <new>

#include "platform/core/VError.h"
#include "platform/core/detail/VJSONDetail.h"

namespace ovak {

namespace {
// Copies a JSON tree or graph by mutual recursion: _CloneValue picks the container case, and
// _CloneObject and _CloneArray send each property or element back to it one level deeper. The map
// fClones ties the calls together, giving one clone per source container, and it persists between
// public calls until Reset. The public entries turn allocation exceptions into error codes, so
// callers see only a VError.
VError TooDeep()
{
    return vThrowError(VE_INVALID_PARAMETER, VString("JSON structure nested too deeply"));
}
}  // namespace

VJSONCloner::VJSONCloner(bool inAskImplementations, VJSONShared inShared)
    : fAskImplementations(inAskImplementations), fShared(inShared)
{}

VJSONCloner::~VJSONCloner() = default;

VError VJSONCloner::_CloneValue(const VJSONValue& inSource, VJSONValue& outClone, int inDepth)
{
    switch (inSource.GetType()) {
        case JSON_object:
            return _CloneObject(inSource.GetObject(), outClone, inDepth);
        case JSON_array:
            return _CloneArray(inSource.GetArray(), outClone, inDepth);
        default:
            outClone = inSource;   // strings are copied, the rest are plain data
            return VE_OK;
    }
}

// inDepth is the level of the property values, already raised by the caller, so it is passed on
// unchanged.
VError VJSONCloner::_CloneProperties(const VJSONObject* inSource, VJSONObject* inTarget, int inDepth)
{
    // Held for the whole walk, nested clones included, so count, names and values come from one
    // state; every return releases it.
    StStorageLockerUse use(inSource->GetStorage());
    for (VIndex i = 0; i < inSource->GetCount(); ++i) {
        VJSONValue clone;
        if (VError err = _CloneValue(*inSource->GetNthValue(i), clone, inDepth); err != VE_OK)
            return err;
        if (!inTarget->SetProperty(*inSource->GetNthName(i), clone))
            return vGetLastError() != VE_OK ? vGetLastError() : vThrowError(VE_MEMORY_FULL);
    }
    return VE_OK;
}

VError VJSONCloner::_CloneObject(const VJSONObject* inSource, VJSONValue& outClone, int inDepth)
{
    if (inSource == nullptr) {
        outClone.SetNull();
        return VE_OK;
    }
    // Tested before the map and the depth, so a kept object is neither walked nor recorded, and
    // passes at any depth.
    if (GetKeepsShared() && inSource->IsShared()) {
        outClone.SetObject(const_cast<VJSONObject*>(inSource));
        return VE_OK;
    }
    // Looked up before the depth test, so a cycle ends here instead of running into the limit.
    if (auto it = fClones.find(inSource); it != fClones.end()) {
        outClone = it->second;
        return VE_OK;
    }
    // The outermost container is at depth 0: with a limit of 3, depths 0, 1 and 2 are cloned and
    // depth 3 is refused.
    if (inDepth >= detail::kJSONMaxDepth)
        return TooDeep();
    IJSONObject* impl = inSource->GetImpl();
    if (impl != nullptr && fAskImplementations) {
        VError err = VE_OK;
        VJSONValue clone;
        // The implementation receives this cloner, so nested values it clones through it share the
        // same map. An answer other than error or handled falls through to the plain copy below.
        int answer = impl->IJSON_Clone(inSource, *this, clone, err);
        if (answer == kJSONImpl_Error)
            return err != VE_OK ? err : vThrowError(VE_UNKNOWN_ERROR);
        if (answer == kJSONImpl_Handled) {
            fClones.emplace(inSource, clone);
            outClone = std::move(clone);
            return VE_OK;
        }
    }
    VRefPtr<VJSONObject> target = AdoptRef(impl != nullptr ? new VJSONObject(impl) : new VJSONObject());
    // Registered before the properties: a property leading back here finds it.
    fClones.emplace(inSource, VJSONValue(target.Get()));
    if (VError err = _CloneProperties(inSource, target.Get(), inDepth + 1); err != VE_OK)
        return err;
    outClone.SetObject(target.Get());
    return VE_OK;
}

VError VJSONCloner::_CloneArray(const VJSONArray* inSource, VJSONValue& outClone, int inDepth)
{
    if (inSource == nullptr) {
        outClone.SetNull();
        return VE_OK;
    }
    if (GetKeepsShared() && inSource->IsShared()) {
        outClone.SetArray(const_cast<VJSONArray*>(inSource));
        return VE_OK;
    }
    if (auto it = fClones.find(inSource); it != fClones.end()) {
        outClone = it->second;
        return VE_OK;
    }
    if (inDepth >= detail::kJSONMaxDepth)
        return TooDeep();
    VRefPtr<VJSONArray> target = AdoptRef(new VJSONArray());
    // Recorded while still empty, so an element that leads back to this array gets this same
    // clone.
    fClones.emplace(inSource, VJSONValue(target.Get()));
    StStorageLockerUse use(inSource->GetStorage());
    if (!target->Reserve(inSource->GetCount()))
        return VE_MEMORY_FULL;
    for (size_t i = 0; i < inSource->GetCount(); ++i) {
        VJSONValue clone;
        if (VError err = _CloneValue(*inSource->GetAtPtr(i), clone, inDepth + 1); err != VE_OK)
            return err;
        if (!target->Push(clone))
            return VE_MEMORY_FULL;
    }
    outClone.SetArray(target.Get());
    return VE_OK;
}

VError VJSONCloner::CloneValue(const VJSONValue& inSource, VJSONValue& outClone)
{
    // The result is built aside: on failure outClone keeps its old value, and it may be the same
    // variable as inSource.
    VJSONValue clone;
    VError err;
    try {
        err = _CloneValue(inSource, clone, 0);
    } catch (const std::bad_alloc&) {
        err = vThrowError(VE_MEMORY_FULL);
    }
    if (err == VE_OK)
        outClone = std::move(clone);
    return err;
}

VError VJSONCloner::CloneObject(const VJSONObject* inSource, VJSONValue& outClone)
{
    VJSONValue source(const_cast<VJSONObject*>(inSource));
    return CloneValue(source, outClone);
}

VError VJSONCloner::CloneArray(const VJSONArray* inSource, VJSONValue& outClone)
{
    VJSONValue source(const_cast<VJSONArray*>(inSource));
    return CloneValue(source, outClone);
}

// Writes straight into inTarget, so properties set before a failure stay there. With either
// pointer null it does nothing and succeeds.
VError VJSONCloner::CloneProperties(const VJSONObject* inSource, VJSONObject* inTarget)
{
    if (inSource == nullptr || inTarget == nullptr)
        return VE_OK;
    try {
        // Starts at 1 because the values lie one level below inTarget, as in _CloneObject for an
        // outermost object.
        return _CloneProperties(inSource, inTarget, 1);
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
}

}  // namespace ovak
