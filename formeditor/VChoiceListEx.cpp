// The extended choice lists of the property list: entries pairing the text
// shown with the value a project form stores and the value a binary form
// stores, looked up in every direction and narrowed for several selected
// objects.
#include <algorithm>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONValidator.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Objects and arrays cloned, other values as they are.
VJSONValue cle_DeepCopy(const VJSONValue& inValue)
{
    // Only objects and arrays go through the cloner, so a list of plain strings or numbers is
    // copied without creating one.
    if (!inValue.IsObject() && !inValue.IsArray())
        return inValue;
    VJSONValue copy;
    VJSONCloner cloner;
    // A failed clone yields a default-constructed value. The entry being copied still keeps its
    // label and its number.
    if (cloner.CloneValue(inValue, copy) != VE_OK)
        return VJSONValue();
    return copy;
}

// Falls back to the key itself when there is no string source or the source has no text for the
// key, so a plain text can be passed as a key and comes back unchanged.
VString cle_Localized(const VString& inKey)
{
    VString text;
    if (const VLocalizedStringSource* source = GetLocalizedStringSource())
        if (source->LocalizeStringWithKey(inKey, text))
            return text;
    return inKey;
}

// The "$ref" of an object, the text of a string.
bool cle_ReferenceName(const VJSONValue& inValue, VString& outName)
{
    // The string "A" and the object {"$ref":"A"} both give the name "A". Telling the two apart is
    // left to the caller, which compares the value types first.
    if (const VString* text = inValue.GetStringPtr()) {
        outName = *text;
        return true;
    }
    if (const VJSONObject* object = inValue.GetObject())
        return object->GetPropertyAsString(VJSONPointerResolver::sRefPropertyName, outName);
    return false;
}

}   // namespace

VChoiceListEx::VChoiceListEx(const VChoiceListEx& inOther) { *this = inOther; }

// Copies entry by entry because a value may be an object or an array, which has to be cloned for
// the two lists to stay independent. The stamp is not taken from the other list: it counts the
// changes of this one, and so moves on by one.
VChoiceListEx& VChoiceListEx::operator=(const VChoiceListEx& inOther)
{
    // Without this test, a self-assignment would clear the very entries it is about to read.
    if (this == &inOther)
        return *this;
    fEntries.clear();
    fEntries.reserve(inOther.fEntries.size());
    for (const Entry& entry : inOther.fEntries)
        fEntries.push_back(Entry{cle_DeepCopy(entry.fValue), entry.fLabel, entry.fEnum});
    fSorted = inOther.fSorted;
    fDisplay = VRefPtr<VJSONArray>();
    if (inOther.fDisplay) {
        const VJSONValue copy = cle_DeepCopy(VJSONValue(inOther.fDisplay.Get()));
        // The smart pointer takes its own reference to the cloned array, since the local value
        // that holds it ends with this block.
        fDisplay = VRefPtr<VJSONArray>(copy.GetArray());
    }
    ++fStamp;
    return *this;
}

// Common end of the adding methods and of Clear. The sorted flag is dropped even if the new entry
// happens to fall in the right place, so the next Sort does the work again.
void VChoiceListEx::_Added()
{
    fSorted = false;
    ++fStamp;
}

// The key is translated once, while adding. The entry holds only the resulting text, which is what
// later searches by display value compare with.
void VChoiceListEx::AppendValue(const VString& inKey, const VJSONValue& inValue, int inBinary)
{
    AppendValueDontLocalize(cle_Localized(inKey), inValue, inBinary);
}

void VChoiceListEx::AppendValue(const VString& inKey, const VString& inValue, int inBinary)
{
    AppendValue(inKey, VJSONValue(inValue), inBinary);
}

void VChoiceListEx::InsertValue(int inIndex, const VString& inKey, const VJSONValue& inValue, int inBinary)
{
    InsertValueDontLocalize(inIndex, cle_Localized(inKey), inValue, inBinary);
}

void VChoiceListEx::InsertValue(int inIndex, const VString& inKey, const VString& inValue, int inBinary)
{
    InsertValue(inIndex, inKey, VJSONValue(inValue), inBinary);
}

void VChoiceListEx::AppendValueDontLocalize(const VString& inDisplay, const VJSONValue& inValue, int inBinary)
{
    fEntries.push_back(Entry{inValue, inDisplay, inBinary});
    _Added();
}

void VChoiceListEx::AppendValueDontLocalize(const VString& inDisplay, const VString& inValue, int inBinary)
{
    AppendValueDontLocalize(inDisplay, VJSONValue(inValue), inBinary);
}

void VChoiceListEx::InsertValueDontLocalize(int inIndex, const VString& inDisplay, const VJSONValue& inValue,
                                            int inBinary)
{
    // Indexes count from 1. An empty list accepts index 1, which the range test below would
    // refuse. With three entries, index 2 inserts at offset 1, before the second entry, while 0 or
    // 4 inserts nothing.
    if (inIndex == 1 && fEntries.empty())
        fEntries.push_back(Entry{inValue, inDisplay, inBinary});
    else if (inIndex >= 1 && inIndex <= GetCount())
        fEntries.insert(fEntries.begin() + (inIndex - 1), Entry{inValue, inDisplay, inBinary});
    _Added();
}

void VChoiceListEx::InsertValueDontLocalize(int inIndex, const VString& inDisplay, const VString& inValue, int inBinary)
{
    InsertValueDontLocalize(inIndex, inDisplay, VJSONValue(inValue), inBinary);
}

void VChoiceListEx::AppendChoiceList(const VChoiceListEx& inOther)
{
    // An empty list adds nothing, so the sorted flag and the stamp stay as they are.
    if (inOther.fEntries.empty())
        return;
    // Copied first: the other list may be this one.
    const std::vector<Entry> added = inOther.fEntries;
    fEntries.insert(fEntries.end(), added.begin(), added.end());
    _Added();
    if (fDisplay)
        _RebuildDisplay();
}

void VChoiceListEx::Clear()
{
    fEntries.clear();
    // The array is emptied in place rather than replaced, so whoever holds a reference to it sees
    // the change.
    if (fDisplay)
        fDisplay->Clear();
    _Added();
}

// The index must lie between 1 and GetCount(): it is used without a test here, unlike in
// SetBinaryProp.
int32_t VChoiceListEx::GetDisplayValueAsInteger(int inIndex) const
{
    return fEntries[size_t(inIndex - 1)].fLabel.GetLong();
}

double VChoiceListEx::GetDisplayValueAsReal(int inIndex) const
{
    return fEntries[size_t(inIndex - 1)].fLabel.GetReal();
}

void VChoiceListEx::SetBinaryProp(int inValue, int inIndex)
{
    if (inIndex >= 1 && inIndex <= GetCount())
        fEntries[size_t(inIndex - 1)].fEnum = inValue;
}

bool VChoiceListEx::_FindByDisplayName::operator()(const Entry& inEntry) const
{
    // A separator is not a choice, so its label is never a match, whatever text is searched.
    if (inEntry.IsSeparator())
        return false;
    return fExact ? inEntry.fLabel.EqualToStringRaw(fText) : inEntry.fLabel.EqualToString(fText, false);
}

VChoiceListEx::_FindByJSONValue::_FindByJSONValue(const VJSONValue& inValue) : fValue(inValue)
{
    // The reference name of the searched value is worked out once here rather than again for each
    // entry tested.
    fHasReference = cle_ReferenceName(inValue, fReference);
}

bool VChoiceListEx::_FindByJSONValue::operator()(const Entry& inEntry) const
{
    if (inEntry.IsSeparator())
        return false;
    const auto same = [this](const VJSONValue& inCandidate, bool inObjects) {
        // Types are compared before contents, so the string "1" does not match the number 1, and
        // the string "A" does not match {"$ref":"A"}.
        if (inCandidate.GetType() != fValue.GetType())
            return false;
        if (inCandidate.IsNull() || inCandidate.IsBool() || inCandidate.IsUndefined())
            return true;
        if (inCandidate.IsString())
            return inCandidate.GetStringPtr()->EqualToStringRaw(*fValue.GetStringPtr());
        if (inCandidate.IsNumber())
            return inCandidate.GetNumber() == fValue.GetNumber();
        // Objects are compared by their reference name alone, their other properties being
        // ignored. This applies to the entry's own value and not to the elements of an array, for
        // which inObjects is false.
        if (inObjects && inCandidate.IsObject()) {
            VString name;
            const bool has = cle_ReferenceName(inCandidate, name);
            return has == fHasReference && name.EqualToStringRaw(fReference);
        }
        return false;
    };
    if (same(inEntry.fValue, true))
        return true;
    // An entry may hold several stored values for one choice: with ["a","b"], searching "a" or "b"
    // finds the same entry.
    if (const VJSONArray* array = inEntry.fValue.GetArray())
        for (size_t i = 0; i < array->GetCount(); ++i)
            if (same(array->GetAt(i), false))
                return true;
    return false;
}

// Returns a position counted from 1, or 0 when nothing matches, as the other two index searches
// do. Among duplicates the first entry wins.
int VChoiceListEx::IndexFromDisplayValue(const VString& inText, bool inExact) const
{
    const auto found = std::find_if(fEntries.begin(), fEntries.end(), _FindByDisplayName{inText, inExact});
    return found == fEntries.end() ? 0 : int(found - fEntries.begin()) + 1;
}

int VChoiceListEx::IndexFromBinaryProp(int inValue) const
{
    // Separators are passed over because they carry a number too, which could equal the one
    // searched.
    for (size_t i = 0; i < fEntries.size(); ++i)
        if (!fEntries[i].IsSeparator() && fEntries[i].fEnum == inValue)
            return int(i) + 1;
    return 0;
}

int VChoiceListEx::IndexFromJSONProp(const VJSONValue& inValue) const
{
    const auto found = std::find_if(fEntries.begin(), fEntries.end(), _FindByJSONValue(inValue));
    return found == fEntries.end() ? 0 : int(found - fEntries.begin()) + 1;
}

// Both results come from the same entry. When the text is not found they are left untouched, so
// the caller's defaults survive.
bool VChoiceListEx::FindDisplayValue(const VString& inText, VJSONValue& outJSON, int& outBinary, bool inExact) const
{
    const int index = IndexFromDisplayValue(inText, inExact);
    if (index < 1)
        return false;
    outJSON = fEntries[size_t(index - 1)].fValue;
    outBinary = fEntries[size_t(index - 1)].fEnum;
    return true;
}

bool VChoiceListEx::BinaryPropFromDisplayValue(const VString& inText, int& outValue, bool inExact) const
{
    const int index = IndexFromDisplayValue(inText, inExact);
    if (index < 1)
        return false;
    outValue = fEntries[size_t(index - 1)].fEnum;
    return true;
}

bool VChoiceListEx::BinaryPropFromJSONProp(const VJSONValue& inValue, int& outValue) const
{
    const int index = IndexFromJSONProp(inValue);
    if (index < 1)
        return false;
    outValue = fEntries[size_t(index - 1)].fEnum;
    return true;
}

bool VChoiceListEx::JSONPropFromDisplayValue(const VString& inText, VJSONValue& outValue, bool inExact) const
{
    const int index = IndexFromDisplayValue(inText, inExact);
    if (index < 1)
        return false;
    const VJSONValue& value = fEntries[size_t(index - 1)].fValue;
    // Of several stored values, the first is the one handed out: an entry with ["a","b"] is found
    // by either, but its label gives back "a".
    if (const VJSONArray* array = value.GetArray()) {
        if (array->GetCount() > 1)
            outValue = array->GetAt(0);
    } else {
        outValue = value;
    }
    return true;
}

bool VChoiceListEx::JSONPropFromBinaryProp(int inValue, VJSONValue& outValue) const
{
    const int index = IndexFromBinaryProp(inValue);
    if (index < 1)
        return false;
    // The stored value is returned whole, so an entry holding several values gives its array, not
    // the first element as JSONPropFromDisplayValue does.
    outValue = fEntries[size_t(index - 1)].fValue;
    return true;
}

bool VChoiceListEx::DisplayValueFromBinaryProp(int inValue, VString& outText) const
{
    const int index = IndexFromBinaryProp(inValue);
    if (index < 1)
        return false;
    outText = fEntries[size_t(index - 1)].fLabel;
    return true;
}

bool VChoiceListEx::DisplayValueFromJSONProp(const VJSONValue& inValue, VString& outText) const
{
    const int index = IndexFromJSONProp(inValue);
    if (index < 1)
        return false;
    outText = fEntries[size_t(index - 1)].fLabel;
    return true;
}

bool VChoiceListEx::_OtherHas(const Entry& inEntry, eKey inKey) const
{
    // Separators have no key to compare: one is kept as soon as the other list has a separator
    // anywhere.
    if (inEntry.IsSeparator())
        return std::any_of(fEntries.begin(), fEntries.end(), [](const Entry& e) { return e.IsSeparator(); });
    switch (inKey) {
        case eKey::kBinary:
            return IndexFromBinaryProp(inEntry.fEnum) > 0;
        case eKey::kDisplay:
            return IndexFromDisplayValue(inEntry.fLabel, true) > 0;
        case eKey::kJSON:
            return IndexFromJSONProp(inEntry.fValue) > 0;
    }
    return false;
}

void VChoiceListEx::_Intersect(const VChoiceListEx& inOther, eKey inKey)
{
    if (inOther.fEntries.empty()) {
        fEntries.clear();
        ++fStamp;
        return;
    }
    // With 10 entries here, a list of 3 takes this path (9 < 10) and a list of 4 does not (12).
    // The nested call has the shorter list on its own side, so it fails this test and goes
    // straight to the loop below.
    if (inOther.GetCount() < GetCount() && 3 * inOther.GetCount() < GetCount()) {
        // The shorter list walked: the result has its order.
        VChoiceListEx narrowed(inOther);
        narrowed._Intersect(*this, inKey);
        const bool hadDisplay = bool(fDisplay);
        // The surviving entries are the other list's copies, with its labels, values and numbers.
        // The sorted flag must come along, as it describes their order.
        fEntries = std::move(narrowed.fEntries);
        fDisplay = narrowed.fDisplay;
        fSorted = narrowed.fSorted;
        // A list whose texts the property list shows keeps them in step.
        if (hadDisplay && !fDisplay)
            _RebuildDisplay();
        ++fStamp;
        return;
    }
    // Walked from the end, so that erasing shifts only entries already tested. The same index then
    // serves for the display array, which is cut in step. The order of the remaining entries is
    // unchanged, so the sorted flag stays valid.
    for (size_t i = fEntries.size(); i-- > 0;) {
        if (inOther._OtherHas(fEntries[i], inKey))
            continue;
        fEntries.erase(fEntries.begin() + ptrdiff_t(i));
        if (fDisplay && i < fDisplay->GetCount())
            (void)fDisplay->RemoveAt(i);
    }
    ++fStamp;
}

// The three public forms differ only in the key compared, and the unnamed flag has no effect.
void VChoiceListEx::Intersect_Binary(const VChoiceListEx& inOther, bool) { _Intersect(inOther, eKey::kBinary); }

void VChoiceListEx::Intersect_Display(const VChoiceListEx& inOther, bool) { _Intersect(inOther, eKey::kDisplay); }

void VChoiceListEx::Intersect_JSON(const VChoiceListEx& inOther, bool) { _Intersect(inOther, eKey::kJSON); }

void VChoiceListEx::Sort(bool)
{
    if (fEntries.empty() || fSorted)
        return;
    // The sort is stable, so entries with equal labels keep the order they were added in.
    // Separators are ordered by their label like the rest.
    std::stable_sort(fEntries.begin(), fEntries.end(), [](const Entry& a, const Entry& b) {
        return a.fLabel.CompareToString(b.fLabel, false) == CR_SMALLER;
    });
    fSorted = true;
    ++fStamp;
    if (fDisplay)
        _RebuildDisplay();
}

// Pushes one text per entry, separators included, so that offset i means the same entry in both;
// _Intersect relies on this when it removes by offset. An existing array is refilled, not
// replaced.
void VChoiceListEx::_RebuildDisplay()
{
    if (!fDisplay)
        fDisplay = AdoptRef(new VJSONArray());
    fDisplay->Clear();
    for (const Entry& entry : fEntries)
        (void)fDisplay->Push(VJSONValue(entry.fLabel));
}

// The only public way to create the display array for a list that has none. Call it once the
// entries are in: adding a single entry does not refresh the array.
void VChoiceListEx::BuildSynchronizedArrayCache() { _RebuildDisplay(); }

}   // namespace ovak
