// The iterator behind a language For each over an object or a collection:
// an object implementation (so that the language holds it as an ordinary
// object value) that steps through a collection's elements or an object's
// property names, between a start and an end position.
// Thread rule: belongs to the task of the loop that made it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJSONIter : public IJSONObject {
public:
    // Steps through the elements of a collection, or the property names of
    // an object (as texts, in the object's own order), from position inStart
    // (0-based, below 0 counts from the end) up to but excluding inEnd (below
    // 0 counts from the end); with inToEnd, up to the current end. The count
    // is read again at each step, so that a value changed during the loop is
    // never read outside.
    VJSONIter(VJSONObject* inObject, int32_t inStart, int32_t inEnd, bool inToEnd)
        : fObject(inObject), fPos(inStart), fEnd(inEnd), fToEnd(inToEnd)
    {
        // An implementation's computed properties come first, in its order.
        if (inObject != nullptr && inObject->GetImpl() != nullptr)
            (void)inObject->GetImpl()->IJSON_GetPropertyNames(fComputed);
        _Normalize(inObject != nullptr ? int64_t(fComputed.size() + inObject->GetCount()) : 0);
    }
    VJSONIter(VJSONArray* inCollection, int32_t inStart, int32_t inEnd, bool inToEnd)
        : fCollection(inCollection), fPos(inStart), fEnd(inEnd), fToEnd(inToEnd)
    {
        _Normalize(inCollection != nullptr ? int64_t(inCollection->GetCount()) : 0);
    }
    VJSONIter(const VJSONIter&) = delete;
    VJSONIter& operator=(const VJSONIter&) = delete;

    // The next item into outValue and true; false (outValue undefined) once
    // the iteration is over.
    bool NextValue(VJSONValue& outValue)
    {
        outValue.SetUndefined();
        int64_t count = 0;
        if (fCollection)
            count = int64_t(fCollection->GetCount());
        else if (fObject)
            count = int64_t(fComputed.size() + fObject->GetCount());
        int64_t end = fToEnd ? count : (fEnd < count ? fEnd : count);
        if (fPos < 0 || fPos >= end)
            return false;
        if (fCollection) {
            outValue = fCollection->GetAt(size_t(fPos));
        } else if (size_t(fPos) < fComputed.size()) {
            outValue.SetString(fComputed[size_t(fPos)]);
        } else {
            const VString* name = fObject->GetNthName(VIndex(fPos - int64_t(fComputed.size())));
            if (name == nullptr)
                return false;
            outValue.SetString(*name);
        }
        ++fPos;
        return true;
    }

    VJSONObject* GetObject() const { return fObject.Get(); }
    VJSONArray* GetCollection() const { return fCollection.Get(); }

private:
    void _Normalize(int64_t inCount)
    {
        if (fPos < 0)
            fPos = inCount + fPos < 0 ? 0 : inCount + fPos;
        if (!fToEnd && fEnd < 0)
            fEnd = inCount + fEnd < 0 ? 0 : inCount + fEnd;
    }

    VRefPtr<VJSONObject> fObject;
    VRefPtr<VJSONArray> fCollection;
    std::vector<VString> fComputed;
    int64_t fPos;
    int64_t fEnd;
    bool fToEnd;
};

}  // namespace ovak
