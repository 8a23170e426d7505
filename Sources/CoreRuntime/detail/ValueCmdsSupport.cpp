// The helpers of the value command themes: context lookups, the "*"
// operator parameter, the OK variable and the comparison of JSON values
// (type order, numeric tolerance, collated or exact texts, "@" wildcards).
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Sources/CoreRuntime/detail/ValueCmdsOK.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VWildcard.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"
#include "platform/core/VPictureValue.h"

namespace ovak::valuecmds {

int32_t ReadPictureBytes(VDataSource& inSource, std::string& outBytes)
{
    // Emptied first, so that a failed read, a value that is not a picture and an oversized picture
    // leave zero bytes, which callers store as length 0.
    outBytes.clear();
    ovak::VValueSingle* value = nullptr;
    EDataSourceError err = inSource.GetVValue(value);
    // Takes over the value that GetVValue handed out, so it is freed on return. The bytes must
    // therefore be copied before the function ends.
    std::unique_ptr<ovak::VValueSingle> owned(value);
    // The cast gives null both for a missing value and for a value of another class; either way
    // the size below becomes 0.
    const auto* picture = dynamic_cast<const ovak::VPicture*>(value);
    if (err == kDS_NoValue)
        err = kDS_OK;
    const ovak::VSize size = picture != nullptr ? picture->GetDataSize() : 0;
    if (size > 0 && size <= 0x7FFFFFFF)
        outBytes.assign(reinterpret_cast<const char*>(picture->GetDataPtr()), size);
    return err;
}

VDBLanguageContext_interpreted* Interpreted(runtime8zLink* inLink) { return InterpretedInline(inLink); }

const VIntlMgr* Collator(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const VIntlMgr* collator = context != nullptr ? context->GetCollator() : nullptr;
    return collator != nullptr ? collator : VIntlMgr::GetDefaultMgr();
}

// With three parameters whose third is "*" the answer is 2. One trailing "*" at most is taken off,
// and a null link counts as no parameters.
int CountWithoutTrailingStar(runtime8zLink* inLink)
{
    int count = inLink != nullptr ? inLink->fParameterCount : 0;
    if (count > 0 && IsStarParam(inLink, count))
        --count;
    return count;
}

void SetOK(runtime8zLink* inLink, bool inOK) { SetOKInline(inLink, inOK); }

namespace {

int vc_Sign(CompareResult inResult) { return inResult == CR_SMALLER ? -1 : inResult == CR_BIGGER ? 1 : 0; }

}  // namespace

// Orders by type first, then by the rule of the shared type. The sign is relative to inA: -1 means
// inA comes first.
int CompareJSON(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions)
{
    JSONType ta = inA.GetType(), tb = inB.GetType();
    // Booleans form one type for ordering: false before true.
    auto rank = [](JSONType t) { return t == JSON_true ? int(JSON_false) : int(t); };
    // Past this test the two types are the same, except that one may be false and the other true.
    // The cases below rely on it when they read inB with the accessor chosen from inA's type.
    if (rank(ta) != rank(tb))
        return rank(ta) < rank(tb) ? -1 : 1;
    switch (ta) {
        case JSON_false:
        case JSON_true:
            return ta == tb ? 0 : ta == JSON_false ? -1 : 1;
        case JSON_number: {
            double a = inA.GetNumber(), b = inB.GetNumber();
            // The bound is inclusive. With the default 1e-6, 2.0 and 2.0000005 compare as equal,
            // while 2.0 and 2.00001 give -1.
            if (std::fabs(a - b) <= inOptions.fTolerance)
                return 0;
            return a < b ? -1 : 1;
        }
        case JSON_string: {
            const VString& a = *inA.GetStringPtr();
            const VString& b = *inB.GetStringPtr();
            // Only inB is searched for wildcards, so swapping the arguments can change the result.
            // When the pattern does not match, the order comes from CompareToString and not from
            // the collator.
            if (inOptions.fWildcard && HasWildcard(b))
                return MatchWildcard(a, b, {inOptions.fDiacritical, inOptions.fCollator}) ? 0 : vc_Sign(a.CompareToString(b, inOptions.fDiacritical));
            if (inOptions.fDiacritical) {
                // Identical raw texts are settled here, before the collator is asked.
                if (a.EqualToStringRaw(b))
                    return 0;
            }
            const VIntlMgr* collator =
                inOptions.fCollator != nullptr ? inOptions.fCollator : VIntlMgr::GetDefaultMgr();
            if (collator != nullptr)
                return vc_Sign(collator->CompareString(a, b, inOptions.fDiacritical));
            return vc_Sign(a.CompareToString(b, inOptions.fDiacritical));
        }
        case JSON_date: {
            VTime a, b;
            inA.GetTime(a);
            inB.GetTime(b);
            return a.GetStamp() < b.GetStamp() ? -1 : a.GetStamp() > b.GetStamp() ? 1 : 0;
        }
        case JSON_object: {
            const void* a = inA.GetObject();
            const void* b = inB.GetObject();
            // Two objects are equal here only when they are the same instance. std::less gives
            // unrelated pointers a consistent order, which a plain < does not promise; the order
            // says nothing about their content.
            return a == b ? 0 : std::less<const void*>()(a, b) ? -1 : 1;
        }
        case JSON_array: {
            const void* a = inA.GetArray();
            const void* b = inB.GetArray();
            return a == b ? 0 : std::less<const void*>()(a, b) ? -1 : 1;
        }
        default:
            return 0;   // null and undefined
    }
}

namespace {

// Walks both values in parallel. A pair of different types, such as an array against an object,
// falls through to CompareJSON, whose type order answers non-zero and so unequal.
bool vc_DeepEqual(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions, int inDepth)
{
    if (inDepth > 200)
        return false;   // a structure that contains itself is never equal past this depth
    if (inA.IsArray() && inB.IsArray()) {
        const VJSONArray* a = inA.GetArray();
        const VJSONArray* b = inB.GetArray();
        // The same instance needs no walk. This also settles a structure that contains itself when
        // it is compared with itself.
        if (a == b)
            return true;
        // Equal counts let one index serve both arrays in the loop below.
        if (a->GetCount() != b->GetCount())
            return false;
        for (size_t i = 0; i < a->GetCount(); ++i)
            if (!vc_DeepEqual(*a->GetAtPtr(i), *b->GetAtPtr(i), inOptions, inDepth + 1))
                return false;
        return true;
    }
    if (inA.IsObject() && inB.IsObject()) {
        const VJSONObject* a = inA.GetObject();
        const VJSONObject* b = inB.GetObject();
        if (a == b)
            return true;
        // With equal counts, finding every name of a in b is enough: b has no room for an extra
        // property, so no second pass from b to a is needed.
        if (a->GetCount() != b->GetCount())
            return false;
        for (VJSONPropertyConstIterator it(a); it; ++it) {
            VJSONValue other;
            if (!b->GetProperty(it.GetName(), other))
                return false;
            if (!vc_DeepEqual(it.GetValue(), other, inOptions, inDepth + 1))
                return false;
        }
        return true;
    }
    return CompareJSON(inA, inB, inOptions) == 0;
}

}  // namespace

bool DeepEqualJSON(const VJSONValue& inA, const VJSONValue& inB, const CompareOptions& inOptions)
{
    return vc_DeepEqual(inA, inB, inOptions, 0);
}

// For "a.b.c" it reads a, then b from a's object, then c from b's object. The last value may be of
// any type; the ones before it must lead to an object.
VJSONValue GetPropertyAtPath(const VJSONObject* inObject, const VString& inPath)
{
    if (inObject == nullptr)
        return VJSONValue();
    if (inPath.FindUniChar(UniChar('.')) <= 0)
        return inObject->GetProperty(inPath);   // a plain name: no steps to split
    std::vector<VString> steps;
    inPath.GetSubStrings(UniChar('.'), steps, true);
    const VJSONObject* current = inObject;
    VJSONValue value;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (current == nullptr)
            return VJSONValue();
        value = current->GetProperty(steps[i]);
        // A null object is caught at the top of the next turn. The last step is left out because
        // its value is the answer and not a container.
        if (i + 1 < steps.size())
            current = value.GetObject();
    }
    return value;
}

bool SetPropertyAtPath(VJSONObject* inObject, const VString& inPath, const VJSONValue& inValue)
{
    std::vector<VString> steps;
    inPath.GetSubStrings(UniChar('.'), steps, true);
    VJSONObject* current = inObject;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        VJSONValue next = current->GetProperty(steps[i]);
        // An intermediate value that is not an object, including a number or text already there,
        // is replaced by a new empty object.
        if (!next.IsObject()) {
            VRefPtr<VJSONObject> created(new (std::nothrow) VJSONObject, false);
            // The new object is attached to its parent before the walk goes down into it, so what
            // is written later lands in the tree. If a later step fails, the objects attached so
            // far stay.
            if (created.IsNull() || !current->SetProperty(steps[i], VJSONValue(created.Get())))
                return false;
            next = VJSONValue(created.Get());
        }
        current = next.GetObject();
    }
    // The test for empty comes first because steps.back() must not be called on an empty vector.
    return steps.empty() ? false : current->SetProperty(steps.back(), inValue);
}

VJSONValue Text(const char* inText) { return VJSONValue(VString(inText)); }

}  // namespace ovak::valuecmds
