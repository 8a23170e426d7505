// Criteria on attribute paths of object fields, evaluated per record for
// the engine's query runner, and the values at such paths as order
// criteria for its sorts.
#include "database/VDBAttributePathCriterion.h"

#include "database/VDBQueryConversion.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VValues.h"
#include "platform/core/VWildcard.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// The value at the path inside the record's object field; undefined when
// the path leads nowhere.
VJSONValue apc_Find(CDB8ZRecord* inRecord, int16_t inField, const std::vector<VString>& inPath)
{
    // An empty path never enters the loop, so it too gives undefined.
    VJSONValue found;
    const VValueSingle* field = inRecord != nullptr ? inRecord->GetFieldValue(inField) : nullptr;
    if (field != nullptr && !field->IsNull() && field->GetValueKind() == VK_OBJECT) {
        const VJSONObject* object = static_cast<const VJSONObjectValue*>(field)->GetObject();
        for (size_t i = 0; i < inPath.size() && object != nullptr; ++i) {
            found = object->GetProperty(inPath[i]);
            // Only a step that is not the last goes down into the value found; on the last step
            // object becomes null, which ends the loop with found kept.
            object = i + 1 < inPath.size() ? found.GetObject() : nullptr;
            // Without this reset a path that breaks off halfway would answer the value it broke
            // off at: with a = 5, "a.b" would give 5 instead of undefined.
            if (i + 1 < inPath.size() && object == nullptr)
                found = VJSONValue();
        }
    }
    return found;
}

// The names are joined with a dot between them, so a path given as "list[].name" is described as
// "list.[].name".
VError apc_PathText(const std::vector<VString>& inPath, VString& outText)
{
    outText.Clear();
    for (size_t i = 0; i < inPath.size(); ++i) {
        if (i > 0)
            outText.AppendUniChar('.');
        outText.AppendString(inPath[i]);
    }
    return VE_OK;
}

}  // namespace

std::vector<VString> SplitAttributePath(const VString& inPath)
{
    VString path;
    const UniChar* text = inPath.GetCPointer();
    const VIndex length = inPath.GetLength();
    for (VIndex i = 0; i < length; ++i) {
        // A dot goes in front of each "[]" so that the split below makes it a separate name:
        // "list[].name" becomes "list.[].name", then list, [] and name. The bound on i + 1 keeps
        // the look ahead inside the text. Brackets with something between them stay part of the
        // name.
        if (i + 1 < length && text[i] == u'[' && text[i + 1] == u']') {
            path.AppendUniChar(u'.');
            path.AppendUniChar(u'[');
            path.AppendUniChar(u']');
            ++i;
            continue;
        }
        path.AppendUniChar(text[i]);
    }
    std::vector<VString> parts;
    path.GetSubStrings(u'.', parts, false);
    return parts;
}


VDBAttributePathCriterion::VDBAttributePathCriterion(int16_t inField, std::vector<VString> inPath,
                                                     uint8_t inComparison, const VValueSingle* inValue)
    : fField(inField), fPath(std::move(inPath)), fComparison(inComparison)
{
    // A value object that is itself null is stored as no value at all, so Matches has to test only
    // the pointer to recognise a null criterion.
    if (inValue != nullptr && !inValue->IsNull())
        fValue.reset(inValue->Clone());
}

bool VDBAttributePathCriterion::Matches(CDB8ZRecord* inRecord) const
{
    const VJSONValue found = apc_Find(inRecord, fField, fPath);   // undefined: the path leads nowhere
    const bool foundNull = found.IsUndefined() || found.IsNull();
    // The negative comparisons are also the ones that hold when there is nothing to compare with;
    // the early returns below answer this flag.
    const bool negative = fComparison == kQueryLine_NotEqual || fComparison == kQueryLine_NotContains;
    if (!fValue) {
        // Only equality has a meaning against a null value.
        if (fComparison == kQueryLine_Equal || fComparison == kQueryLine_NotEqual)
            return foundNull != negative;
        return false;
    }
    // The criterion has a real value here, so a record without the attribute matches "not equal to
    // Paris" but neither "equal to" nor "less than".
    if (foundNull)
        return negative;

    int order = 0;        // found against the value: -1, 0, 1
    bool comparable = true;
    bool equal = false;
    const uint16_t kind = fValue->GetValueKind();
    if (kind == VK_STRING) {
        VString pattern, text;
        fValue->GetString(pattern);
        // A text criterion also accepts numbers, Booleans and dates by their text form. Objects
        // and collections have none here and count as not comparable.
        if (found.IsString())
            text = *found.GetStringPtr();
        else if (found.IsNumber() || found.IsBool() || found.IsDate())
            found.GetString(text);
        else
            comparable = false;
        if (comparable) {
            // Contains is turned into a wildcard match on the whole text: "ari" becomes "@ari@",
            // which matches "Paris".
            if (fComparison == kQueryLine_Contains || fComparison == kQueryLine_NotContains) {
                VString wrapped(kDB8ZWildChar);
                wrapped.AppendString(pattern);
                wrapped.AppendUniChar(kDB8ZWildChar);
                pattern = wrapped;
            }
            // The two results are independent: equality honours the wildcard, whereas order comes
            // from a plain comparison with the pattern and serves only the greater and less
            // comparisons.
            equal = MatchWildcard(text, pattern);
            CompareResult r = text.CompareToString(pattern, false);
            order = r == CR_SMALLER ? -1 : (r == CR_BIGGER ? 1 : 0);
        }
    } else if (kind == VK_BOOLEAN) {
        comparable = found.IsBool();
        equal = comparable && found.GetBool() == fValue->GetBoolean();
        // False counts as 0 and true as 1, so true against false gives 1, which is greater.
        order = comparable ? int(found.GetBool()) - int(fValue->GetBoolean()) : 0;
    } else {
        // Every other kind of criterion value is compared as a real number and needs a number in
        // the record; a text "5" is not converted.
        comparable = found.IsNumber();
        if (comparable) {
            const double a = found.GetNumber(), b = fValue->GetReal();
            order = a < b ? -1 : (a > b ? 1 : 0);
            equal = order == 0;
        }
    }
    // Values of different kinds are unequal, not an error: "abc" against the number 5 satisfies
    // NotEqual and fails Greater.
    if (!comparable)
        return negative;
    switch (fComparison) {
        // Outside text criteria Contains gives the same answer as Equal, since only the text
        // branch wraps the pattern.
        case kQueryLine_Equal: case kQueryLine_Contains: return equal;
        case kQueryLine_NotEqual: case kQueryLine_NotContains: return !equal;
        case kQueryLine_Greater: return order > 0;
        case kQueryLine_GreaterOrEqual: return order >= 0;
        case kQueryLine_Less: return order < 0;
        case kQueryLine_LessOrEqual: return order <= 0;
        default: return false;
    }
}

VValueSingle* VDBAttributePathCriterion::Execute(CDB8ZBaseContext* /*inContext*/, void* /*ioContext*/,
                                                 CDB8ZRecord* inRecord, VError& outError,
                                                 const std::vector<CachedRelatedRecord>* /*inCached*/)
{
    // A path that leads nowhere is an ordinary non-match, so no error is ever reported from here
    // or from ExecuteForQuery.
    outError = VE_OK;
    return new VBoolean(Matches(inRecord));
}

// Same answer as Execute, but without allocating a value object for each record.
bool VDBAttributePathCriterion::ExecuteForQuery(CDB8ZBaseContext* /*inContext*/, void* /*ioContext*/,
                                                CDB8ZRecord* inRecord, VError& outError)
{
    outError = VE_OK;
    return Matches(inRecord);
}

VError VDBAttributePathCriterion::GetDescription(VString& outText) { return apc_PathText(fPath, outText); }

VError VDBAttributePathCriterion::PutInto(VStream* /*ioStream*/) { return VE_UNIMPLEMENTED; }

// The kind of the result follows the value in each record, so one path can yield a number for one
// record and a text for the next.
VValueSingle* VDBAttributePathValue::Execute(CDB8ZBaseContext* /*inContext*/, void* /*ioContext*/,
                                             CDB8ZRecord* inRecord, VError& outError,
                                             const std::vector<CachedRelatedRecord>* /*inCached*/)
{
    outError = VE_OK;
    const VJSONValue found = apc_Find(inRecord, fField, fPath);
    if (found.IsNumber())
        return new VReal(found.GetNumber());
    if (found.IsBool())
        return new VBoolean(found.GetBool());
    // The text is copied because found is local and ends with this call.
    if (found.IsString())
        return new VString(*found.GetStringPtr());
    // The null result is a real object marked null, not a null pointer, so the sort receives a
    // value for every record.
    auto* none = new VString();
    none->SetNull(true);
    return none;
}

VError VDBAttributePathValue::GetDescription(VString& outText) { return apc_PathText(fPath, outText); }

VError VDBAttributePathValue::PutInto(VStream* /*ioStream*/) { return VE_UNIMPLEMENTED; }
