// The grid variable and the array kind of column data: every level is one
// language array reached through its data source, read and written through
// a short-lived array accessor that writes back when it goes.
#include "listbox/VGridData.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>

#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridDataExpression.h"
#include "listbox/VFormGrid.h"
#include "platform/core/VValueBag.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"
#include "values/Conversions.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"

namespace {

constexpr char16_t kLozenge = 0x25CA;

ovak::VString FromU16(const std::u16string& inText)
{
    // The cast relies on UniChar being a 16-bit unit like char16_t. The length passed on counts
    // UTF-16 units, so a character outside the basic plane counts as two.
    return ovak::VString(reinterpret_cast<const ovak::UniChar*>(inText.data()), ovak::VIndex(inText.size()));
}

}  // namespace

// With kRangeFromName the range is taken from the mark in front of the name; with another range
// the name is stored as given. "$i" with kRangeFromName becomes name "i" in range 0, while "$i"
// with range 1 keeps its dollar sign.
VGridVariable::VGridVariable(const ovak::VString& inName, uint8_t inRange)
{
    if (inRange == kRangeFromName) {
        fRange = ParseName(inName, fName);
        return;
    }
    fName = inName;
    fRange = inRange;
}

VGridVariable::VGridVariable(VDataSource* inSource) : fSource(inSource) {}

// The copy shares the data source, but the change and sort stamps are not carried over, nor is the
// dynamic flag. The copy therefore keeps its own record of what it has seen of the source.
VGridVariable::VGridVariable(const VGridVariable& inOther)
    : ovak::VObject(), ovak::IBaggable(), ovak::IRefCountable(), fSource(inOther.fSource), fName(inOther.fName),
      fRange(inOther.fRange), fTemporary(inOther.fTemporary)
{
}

VGridVariable::~VGridVariable() = default;

uint8_t VGridVariable::ParseName(const ovak::VString& inText, ovak::VString& outName)
{
    const std::u16string text = inText.ToU16String();
    if (text.empty()) {
        outName = ovak::VString();
        return 1;
    }
    if (text[0] == kLozenge) {
        outName = FromU16(text.substr(1));
        return 2;
    }
    // The two-character test needs the size check first, as text may be a single "<", which then
    // falls through and is kept as an ordinary name.
    if (text.size() >= 2 && text[0] == u'<' && text[1] == u'>') {
        outName = FromU16(text.substr(2));
        return 2;
    }
    if (text[0] == u'$') {
        outName = FromU16(text.substr(1));
        return 0;
    }
    outName = inText;
    return 1;
}

// Binds the variable to a source, or unbinds it when given null. The bookkeeping is reset even if
// the source is the same one: with the stamp back at 0, the next DoSynchronize reports a change as
// soon as the source's stamp is not 0.
void VGridVariable::SetDataSource(VDataSource* inSource)
{
    if (inSource != fSource.Get())
        fSource = inSource;
    fStamp = 0;
    fTemporary = false;
    fDynamic = false;
}

// Binds a named variable that has no source yet. It returns false both when there is nothing to
// do, as with a source already bound, and when the grid cannot create one, so false does not by
// itself mean an error.
bool VGridVariable::DoCreateVariable(VFormGrid* inGrid)
{
    if (inGrid == nullptr || fSource.Get() != nullptr || fRange == kRangeFromName || fName.IsEmpty())
        return false;
    VDataSource* source = inGrid->CreateDataSourceVariable(fRange, fName);
    if (source == nullptr)
        return false;
    // The false argument makes the smart pointer take over the reference that came with the new
    // source instead of adding one; without it the source would be leaked.
    fSource = ovak::VRefPtr<VDataSource>(source, false);
    return true;
}

// The counterpart of DoCreateVariable for a variable without a name. The two exclude each other
// through the name test, so a given variable can be created in just one of the two ways.
bool VGridVariable::DoCreateDynamicVariable(VFormGrid* inGrid, uint8_t inValueKind, bool inFlag)
{
    if (inGrid == nullptr || fSource.Get() != nullptr || !fName.IsEmpty())
        return false;
    VDataSource* source = inGrid->CreateDynamicDataSourceVariable(inValueKind, inFlag);
    if (source == nullptr)
        return false;
    fSource = ovak::VRefPtr<VDataSource>(source, false);
    // Marks the source as made for this variable rather than found under a name. SetDataSource
    // clears the mark again when another source is bound.
    fDynamic = true;
    return true;
}

ovak::VError VGridVariable::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridVariable::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    // The name is kept without its mark in memory, so "<>" is put back for range 2 here; ParseName
    // finds the range again from it on loading. The range itself is not written as a value of its
    // own.
    ovak::VString name = fName;
    if (fRange == 2)
        name = FromU16(u"<>" + fName.ToU16String());
    if (!ioBag.SetString(GridBagKeys::name, name))
        return ovak::VE_MEMORY_FULL;
    outKind = ovak::VString("variable");
    return ovak::VE_OK;
}

ovak::VError VGridVariable::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridVariable::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    ovak::VString name;
    if (!inBag.GetString(GridBagKeys::name, name))
        return ovak::VE_OK;   // no name: the variable stays as it was
    std::u16string text = name.ToU16String();
    if (text.size() >= 2 && text[0] == kLozenge)
        text = u"<>" + text.substr(1);
    fRange = ParseName(FromU16(text), fName);
    return ovak::VE_OK;
}

VGridDataArray* VGridData::CreateGridDataArray() { return new VGridDataArray(); }

VGridDataArray* VGridData::CreateGridDataArray(VDataSource* inSource) { return new VGridDataArray(inSource); }

VGridDataArray::VGridDataArray(VDataSource* inSource)
{
    ovak::VRefPtr<VGridVariable> variable(new VGridVariable(inSource), false);
    fVariables.push_back(variable);
}

// Makes a new VGridVariable for each level instead of sharing the objects, so renaming or
// rebinding a level in the copy leaves the original alone. The data sources behind them are still
// shared, hence so are the array contents.
VGridDataArray::VGridDataArray(const VGridDataArray& inOther) : VGridData(inOther), fDesignKind(inOther.fDesignKind)
{
    for (const auto& variable : inOther.fVariables) {
        if (variable.Get() != nullptr)
            fVariables.emplace_back(new VGridVariable(*variable), false);
    }
}

VGridDataArray::~VGridDataArray() = default;

// Picks the variable of a level. Without a hierarchy the index is ignored and the first variable
// answers; with one, a negative index means the deepest level and an index past the end gives
// null. With three levels, 0 is the first, -1 the third and 3 gives null.
VGridVariable* VGridDataArray::GetVariable(int32_t inIndex) const
{
    if (fVariables.empty())
        return nullptr;
    if (!IsHierarchical())
        return fVariables.front().Get();
    if (inIndex < 0)
        return fVariables.back().Get();
    return size_t(inIndex) < fVariables.size() ? fVariables[size_t(inIndex)].Get() : nullptr;
}

void VGridDataArray::AddVariable(VGridVariable* inVariable)
{
    // The pointer is wrapped without the false argument, so the list adds a reference of its own
    // and the caller keeps the one it had.
    if (inVariable != nullptr)
        fVariables.emplace_back(inVariable);
}

// Without a hierarchy this is 1 even if the list is empty or holds more variables. Callers that
// loop over the levels must therefore still test the source they get from GetDataSource for null.
int32_t VGridDataArray::GetSourceCount() const { return IsHierarchical() ? int32_t(fVariables.size()) : 1; }

VDataSource* VGridDataArray::GetDataSource(int32_t inLevel) const
{
    VGridVariable* variable = GetVariable(inLevel);
    return variable != nullptr ? variable->GetDataSource() : nullptr;
}

namespace {

// Whether the done vector lists the source or another source bound to the
// same language array (two columns on one array have two sources). Empty
// arrays have no storage to compare: only the same source matches them.
bool IsListed(const std::vector<VDataSource*>& inDone, VDataSource* inSource)
{
    if (std::find(inDone.begin(), inDone.end(), inSource) != inDone.end())
        return true;
    // A different source object can still stand for the same array, so the value behind it is read
    // and its storage compared. A source that cannot be read, or that holds no array, is treated
    // as not listed.
    VDSCell mine;
    if (inSource->GetValue(mine) != kDS_OK || !IsArrayKind(mine.fKind) || cv_ArrayHandle(mine) == nullptr)
        return false;
    for (VDataSource* done : inDone) {
        VDSCell other;
        if (done != nullptr && done->GetValue(other) == kDS_OK && EqualCVReferences(mine, other))
            return true;
    }
    return false;
}

// Applies an operation once to each level's source that the done vector
// does not list yet, and lists it.
template <class F>
bool ForEachLevel(const VGridDataArray& inData, std::vector<VDataSource*>* ioDone, F inOperation)
{
    // A failure on one level is remembered but does not stop the loop: the remaining levels are
    // still processed and the result says whether all went well. Levels that succeeded before a
    // failure are not rolled back.
    bool ok = true;
    for (int32_t level = 0; level < inData.GetSourceCount(); ++level) {
        VDataSource* source = inData.GetDataSource(level);
        if (source == nullptr)
            continue;
        // One vector passed through the calls for several columns keeps a shared array from being
        // changed twice. If two columns show the same array, inserting 2 rows must lengthen it by
        // 2, not by 4. Without a vector no such check is made, not even between the levels of one
        // column.
        if (ioDone != nullptr) {
            if (IsListed(*ioDone, source))
                continue;
            ioDone->push_back(source);
        }
        VDataSource_array array(source);
        if (inOperation(array) != kDS_OK)
            ok = false;
        // Flushed here, although the accessor also writes back when it goes, because only an
        // explicit call gives an error code that can be reported.
        if (array.Flush() != kDS_OK)
            ok = false;
    }
    return ok;
}

}  // namespace

bool VGridDataArray::InsertRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone)
{
    return ForEachLevel(*this, ioDone,
                        [&](VDataSource_array& a) { return a.InsertElements(inRow, inCount); });
}

bool VGridDataArray::RemoveRows(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone)
{
    return ForEachLevel(*this, ioDone,
                        [&](VDataSource_array& a) { return a.DeleteElements(inRow, inCount); });
}

bool VGridDataArray::MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone)
{
    // Moves an element by inserting a gap, copying the element into it and deleting the old one.
    // The target is a position counted before the move, and count + 1 is accepted to move behind
    // the last element. In A B C D, moving 1 to 4 gives A B C _ D, then A B C A D, then B C A D.
    return ForEachLevel(*this, ioDone, [&](VDataSource_array& a) -> EDataSourceError {
        int32_t count = a.GetCount();
        if (inFrom < 1 || inFrom > count || inTo < 1 || inTo > count + 1)
            return kDS_OutOfRange;
        if (inFrom == inTo)
            return kDS_OK;
        // The gap comes first: a read is shallow (it shares the array's
        // storage), so the element is read where it stands after the
        // insertion and written as a copy.
        EDataSourceError err = a.InsertElements(inTo, 1);
        if (err != kDS_OK)
            return err;
        // The gap pushes the element along by one if it was opened in front of it. Moving 4 to 2
        // opens a gap at 2, so the element is now read and deleted at 5; moving 2 to 4 leaves it
        // at 2.
        int32_t from = inFrom < inTo ? inFrom : inFrom + 1;
        VDSCell moved;
        bool mustFree = false;
        err = a.GetElementValue(from, moved, mustFree);
        // When the read produced a value that has to be freed, it is handed over to the array
        // instead of being copied once more and disposed of here.
        if (err == kDS_OK)
            err = a.SetElementValue(inTo, moved, mustFree ? uint32_t(kDSOpt_HandOver) : 0u);
        if (err != kDS_OK)
            return err;
        return a.DeleteElements(from, 1);
    });
}

// Tells whether a level's source has changed since the last call, by comparing stamps. The loop
// does not stop at the first difference: stamps left unrecorded would make the next call report
// the same change again.
bool VGridDataArray::DoSynchronize()
{
    bool changed = false;
    for (const auto& variable : fVariables) {
        VDataSource* source = variable.Get() != nullptr ? variable->GetDataSource() : nullptr;
        if (source == nullptr)
            continue;
        uint32_t stamp = source->GetStamp();
        if (stamp != variable->GetStamp()) {
            variable->SetStamp(stamp);
            changed = true;
        }
    }
    return changed;
}

int32_t VGridDataArray::GetArraySize(bool inLargest) const
{
    // The start values lie outside the counts to come, so the first variable always replaces them;
    // with an empty list they are returned as they are. A variable without a source counts as 0:
    // sizes 5 and 3 plus an unbound level give 5 as the largest and 0 as the smallest.
    int32_t result = inLargest ? -1 : INT32_MAX;
    for (const auto& variable : fVariables) {
        VDataSource* source = variable.Get() != nullptr ? variable->GetDataSource() : nullptr;
        int32_t count = 0;
        if (source != nullptr) {
            VDataSource_array array(source);
            count = array.GetCount();
        }
        result = inLargest ? std::max(result, count) : std::min(result, count);
    }
    return result;
}

// Passes CV_Undefined for the kind, so this call asks for no particular array kind;
// SetArraySizeForKind does the work.
bool VGridDataArray::SetArraySize(int32_t inSize) { return SetArraySizeForKind(inSize, CV_Undefined); }

// Resizes the levels in order and stops at the first failure. Levels before it have been flushed
// and keep the new size, so after a false result the levels may differ in length.
bool VGridDataArray::SetArraySizeForKind(int32_t inSize, uint8_t inKind)
{
    for (const auto& variable : fVariables) {
        VDataSource* source = variable.Get() != nullptr ? variable->GetDataSource() : nullptr;
        if (source == nullptr)
            continue;
        VDataSource_array array(source);
        if (array.ResizeForKind(inSize, inKind, 0, false) != kDS_OK)
            return false;
        if (array.Flush() != kDS_OK)
            return false;
    }
    return true;
}

// Row values of this and the following accessors live in the first level, whatever the depth of
// the hierarchy. An unbound column or a row the array refuses is passed over in silence, as there
// is no result to tell the caller.
void VGridDataArray::SetRowLongValue(int32_t inRow, int32_t inValue)
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return;
    VDataSource_array array(source);
    if (array.SetLong(inRow, inValue) == kDS_OK)
        (void)array.Flush();   // a write that cannot be flushed leaves the array as it was
}

// The output may be used only when the result is true; without a source it is left untouched.
bool VGridDataArray::GetRowLongValue(int32_t inRow, int32_t& outValue) const
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return false;
    VDataSource_array array(source);
    return array.GetLong(inRow, outValue) == kDS_OK;
}

void VGridDataArray::SetRowBooleanValue(int32_t inRow, bool inValue)
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return;
    VDataSource_array array(source);
    if (array.SetBool(inRow, inValue) == kDS_OK)
        (void)array.Flush();   // as for long values
}

bool VGridDataArray::GetRowBooleanValue(int32_t inRow, bool& outValue) const
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return false;
    VDataSource_array array(source);
    return array.GetBool(inRow, outValue) == kDS_OK;
}

// ---------------------------------------------------------------------------
// The column data interface: the base behaviour, the kind tables and the
// value bag element that holds any kind.

namespace {

VDSCell EmptyCell()
{
    VDSCell cell;
    // Zeroing the whole cell first gives the parts that belong to no particular kind a defined
    // content, so the cell can be passed to the toolbox before anything has been stored in it.
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    return cell;
}

// "<>" in front of an interprocess variable's name.
void FullNameOf(const VGridVariable& inVariable, ovak::VString& outName)
{
    outName = inVariable.GetName();
    if (inVariable.GetRange() == 2)
        outName = FromU16(u"<>" + outName.ToU16String());
}

// The toolbox value a cell value writes into a language value: its scalar,
// or for an object cell its "value" read as the cell's kind (text when the
// kind has no toolbox form).
std::unique_ptr<ovak::VValueSingle> InnerValue(const VGridCellValue& inValue)
{
    if (!inValue.IsObject()) {
        const ovak::VValueSingle* scalar = inValue.GetVValue();
        return std::unique_ptr<ovak::VValueSingle>(scalar != nullptr ? scalar->Clone() : new ovak::VEmpty());
    }
    std::unique_ptr<ovak::VValueSingle> out;
    switch (inValue.GetValueKind()) {
        case ovak::VK_BOOLEAN:
            out = std::make_unique<ovak::VBoolean>(inValue.GetBoolean());
            break;
        case ovak::VK_LONG:
            out = std::make_unique<ovak::VLong>(inValue.GetLong());
            break;
        case ovak::VK_REAL:
            out = std::make_unique<ovak::VReal>(inValue.GetReal());
            break;
        case ovak::VK_TIME: {
            auto t = std::make_unique<ovak::VTime>();
            inValue.GetTime(*t);
            out = std::move(t);
            break;
        }
        case ovak::VK_DURATION: {
            auto d = std::make_unique<ovak::VDuration>();
            inValue.GetDuration(*d);
            out = std::move(d);
            break;
        }
        default: {
            auto text = std::make_unique<ovak::VString>();
            inValue.GetString(*text);
            out = std::move(text);
            break;
        }
    }
    // The getters above yield a plain value even for a null cell, such as 0 or empty text, so the
    // null state has to be carried over separately.
    if (inValue.IsNull())
        out->SetNull(true);
    return out;
}

// Copies the properties of the source into the target (a merge: the
// target keeps the properties the source lacks).
void MergeInto(ovak::VJSONObject& ioTarget, const ovak::VJSONObject& inSource)
{
    for (ovak::VIndex i = 0; i < inSource.GetCount(); ++i) {
        const ovak::VString* name = inSource.GetNthName(i);
        const ovak::VJSONValue* value = inSource.GetNthValue(i);
        // A property that already exists under the same name is overwritten. Merging {b: 3, c: 4}
        // into {a: 1, b: 2} gives {a: 1, b: 3, c: 4}.
        if (name != nullptr && value != nullptr)
            (void)ioTarget.SetProperty(*name, *value);
    }
}

// The element kind of each array kind.
uint8_t ElementKindOfArray(uint8_t inArrayKind, uint8_t inDesignKind)
{
    switch (inArrayKind) {
        case CV_RealArray:
            return CV_Real;
        case CV_ShortArray:
            return CV_Word;
        case CV_LongArray:
            // Design kind 5 keeps times in a long array, so the array kind alone cannot tell times
            // from numbers. The design kind decides here, and GetRowValue makes the same choice
            // for the element itself.
            return inDesignKind == 5 ? CV_Time : CV_Long;
        case CV_DateArray:
            return CV_Date;
        case CV_StrArray:
            return CV_Text;
        case CV_PictArray:
            return CV_Picture;
        case CV_StrFixArray:
            return CV_StrVar;
        case CV_BoolArray:
            return CV_Bool;
        case CV_Long8Array:
            return CV_Long8;
        case CV_TimeArray:
            return CV_Time;
        case CV_StrUnicodeArray:
            return CV_StrUnicode;
        case CV_ObjectArray:
            return CV_Object;
        default:
            return CV_Undefined;
    }
}

// The array a design kind makes of a new variable: kind and string length
// (0 for design kind 0, which leaves the variable as it is).
uint8_t ArrayKindOfDesignKind(uint8_t inDesignKind, int16_t& outLength)
{
    static constexpr uint8_t kArrays[] = {0,
                                          CV_StrFixArray,
                                          CV_StrArray,
                                          CV_RealArray,
                                          CV_DateArray,
                                          CV_LongArray,
                                          CV_PictArray,
                                          CV_BoolArray,
                                          CV_ObjectArray};
    outLength = inDesignKind == 1 ? 80 : 0;
    return inDesignKind < std::size(kArrays) ? kArrays[inDesignKind] : 0;
}

// The cast gives null for a null source as well, so null counts as not being a variable; a caller
// that wants to accept null must test for it itself.
bool IsVariableSource(VDataSource* inSource) { return dynamic_cast<VDataSource_variable*>(inSource) != nullptr; }

}   // namespace

int32_t VGridData::SetRowValue(int32_t inRow, VGridCellValue* inValue, int32_t inSource,
                               VGridSelectionContext* inContext)
{
    // This overload takes ownership of the value: it is deleted on return whatever the result of
    // the write, so the caller must not use it again.
    std::unique_ptr<VGridCellValue> owned(inValue);
    return owned ? SetRowValue(inRow, *owned, inSource, inContext) : 0;
}

bool VGridData::MoveRow(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone)
{
    // The value is read before the removal because the row cannot be asked for it afterwards.
    // GetRowValue may return null, in which case the inserted row is left without a value.
    std::unique_ptr<VGridCellValue> value(GetRowValue(inFrom, 0));
    const bool removed = RemoveRows(inFrom, 1, ioDone);
    const bool inserted = InsertRows(inTo, 1, ioDone);
    if (value)
        (void)SetRowValue(inTo, *value, 0, nullptr);
    return removed && inserted;
}

// The value type follows from the type kind, so a class that overrides GetTypeKind gets this
// method and IsNumeric to match without overriding them.
int32_t VGridData::GetValueType() const { return TypKindToValueType(GetTypeKind(nullptr)); }

bool VGridData::IsNumeric() const
{
    const int32_t type = GetValueType();
    return type == kLBValue_Word || type == kLBValue_Long || type == kLBValue_Real;
}

uint8_t VGridData::GetTypeKindFromDesignKind(uint8_t inDesignKind)
{
    static constexpr uint8_t kKinds[] = {CV_Undefined, CV_StrVar,  CV_Text, CV_Real,  CV_Date,
                                         CV_Time,      CV_Picture, CV_Bool, CV_Object};
    return inDesignKind < std::size(kKinds) ? kKinds[inDesignKind] : uint8_t(CV_Undefined);
}

// Not an exact inverse of GetTypeKindFromDesignKind: several type kinds share one design kind, so
// going there and back may end in another type kind. A type kind outside the table gives 0.
uint8_t VGridData::GetDesignKindFromTypeKind(uint8_t inTypeKind)
{
    static constexpr uint8_t kDesign[] = {1, 3, 2, 6, 4, 0, 7, 0, 3, 3, 6, 5, 0, 0, 3, 3, 4, 4, 2, 6,
                                          0, 1, 7, 0, 1, 3, 3, 0, 0, 0, 0, 0, 5, 2, 2, 0, 0, 0, 0, 8};
    return inTypeKind < std::size(kDesign) ? kDesign[inTypeKind] : 0;
}

VGridDataArray* VGridData::CreateGridDataArray(const ovak::VString& inName, uint8_t inRange)
{
    return new VGridDataArray(inName, inRange);
}

ovak::VError VGridData::SaveDataToBagElement(const VGridData* inData, const ovak::StPackedDictionaryKey& inKey,
                                             ovak::VValueBag& ioBag)
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDataToBagElement(inData, inKey, writer.Root());
}

ovak::VError VGridData::SaveDataToBagElement(const VGridData* inData, const ovak::StPackedDictionaryKey& inKey,
                                             ovak::VDescriptionWriter& ioElement)
{
    // No data is not an error: nothing is written, and CreateDataFromBagElement later returns null
    // for the missing element.
    if (inData == nullptr)
        return ovak::VE_OK;
    ovak::VDescriptionWriter* element = ioElement.AddElement(inKey);
    if (element == nullptr)
        return ovak::VE_MEMORY_FULL;
    // Kind 0 is left out of the description. The reader starts from 0 before it looks for the
    // kind, so a missing entry and kind 0 mean the same.
    if (inData->GetDataKind() != 0 && !element->SetLong(GridBagKeys::kind, inData->GetDataKind()))
        return ovak::VE_MEMORY_FULL;
    // The data names its own element: it is written into a description of
    // its own and then placed under that name.
    ovak::VString kind;
    // For these three kinds the element's name is known beforehand, so the data can write straight
    // into its final place. The names must agree with those CreateDataFromBagElement looks up, or
    // the data would be saved but not found again.
    if (inData->GetDataKind() == kGridData_Array || inData->GetDataKind() == kGridData_Variable ||
        inData->GetDataKind() == kGridData_Expression) {
        const ovak::StPackedDictionaryKey& name = inData->GetDataKind() == kGridData_Array ? GridBagKeys::array
                                                  : inData->GetDataKind() == kGridData_Variable
                                                      ? GridBagKeys::variable
                                                      : GridBagKeys::expression;
        ovak::VDescriptionWriter* own = element->AddElement(name);
        if (own == nullptr)
            return ovak::VE_MEMORY_FULL;
        return inData->SaveDescription(*own, kind);
    }
    ovak::VRefPtr<ovak::VValueBag> own(new ovak::VValueBag, false);
    // The name is filled in by SaveToBag itself, so the data must be saved into the separate bag
    // before that bag can be attached under its name.
    ovak::VError err = inData->SaveToBag(*own, kind);
    if (err != ovak::VE_OK)
        return err;
    const std::string name = kind.ToStdString();
    if (!element->AddBag(ovak::StPackedDictionaryKey(name.c_str()), *own))
        return ovak::VE_MEMORY_FULL;
    return ovak::VE_OK;
}

VGridData* VGridData::CreateDataFromBagElement(const ovak::StPackedDictionaryKey& inKey, const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return CreateDataFromBagElement(inKey, reader.Root());
}

VGridData* VGridData::CreateDataFromBagElement(const ovak::StPackedDictionaryKey& inKey,
                                               const ovak::VDescriptionReader& inElement)
{
    // Reads what SaveDataToBagElement wrote: an element under the key, holding the kind and one
    // child named after that kind. Null is returned for a missing element, an unknown kind, a
    // missing child or a failed load, without telling them apart. The caller owns the data
    // returned.
    const ovak::VDescriptionReader* element = inElement.GetUniqueElement(inKey);
    if (element == nullptr)
        return nullptr;
    int32_t kind = 0;
    (void)element->GetLong(GridBagKeys::kind, kind);
    const ovak::StPackedDictionaryKey* childKey = nullptr;
    switch (kind) {
        case kGridData_Array:
            childKey = &GridBagKeys::array;
            break;
        case kGridData_Field:
            childKey = &GridBagKeys::field;
            break;
        case kGridData_Expression:
            childKey = &GridBagKeys::expression;
            break;
        case kGridData_Variable:
            childKey = &GridBagKeys::variable;
            break;
        default:
            return nullptr;
    }
    const ovak::VDescriptionReader* child = element->GetUniqueElement(*childKey);
    if (child == nullptr)
        return nullptr;
    VGridData* data = nullptr;
    switch (kind) {
        case kGridData_Array:
            data = new VGridDataArray();
            break;
        case kGridData_Variable:
            data = new VGridDataVariable();
            break;
        case kGridData_Expression:
            data = new VGridDataExpression();
            break;
        default:
            return nullptr;   // the field kind is made by its own reader
    }
    if (data->LoadDescription(*child) != ovak::VE_OK) {
        // The object was created with a single reference, which is given back here so that a
        // half-loaded column does not leak.
        data->Release();
        return nullptr;
    }
    return data;
}

// ---------------------------------------------------------------------------
// Arrays

VGridDataArray::VGridDataArray(const ovak::VString& inName, uint8_t inRange)
{
    fVariables.emplace_back(new VGridVariable(inName, inRange), false);
}

void VGridDataArray::SetDataSource(VDataSource* inSource, int32_t inLevel)
{
    VGridVariable* variable = GetVariable(inLevel);
    // Null is let through to unbind the level, while a source that is not a variable is ignored
    // and the old binding stays. IsVariableSource is false for null, hence the separate test.
    if (variable != nullptr && (inSource == nullptr || IsVariableSource(inSource)))
        variable->SetDataSource(inSource);
}

// Returns a new cell value owned by the caller, or null if the level has no source or the row is
// not a valid index. An element that exists but holds nothing gives an empty cell value instead,
// so null means there is no such row, not an empty one.
VGridCellValue* VGridDataArray::GetRowValue(int32_t inRow, int32_t inSource) const
{
    VDataSource* source = GetDataSource(inSource);
    if (source == nullptr)
        return nullptr;
    VDataSource_array array(source);
    if (!array.ValidIndex(inRow))
        return nullptr;
    int16_t length = 0;
    if (array.GetValueKind(length) == CV_ObjectArray) {
        ovak::VJSONObject* object = nullptr;
        if (array.GetObject(inRow, object) != kDS_OK)
            return nullptr;
        return object != nullptr ? new VGridCellValue(object) : new VGridCellValue();
    }
    VDSCell element = EmptyCell();
    bool mustFree = false;
    const ovak::VValueSingle* value = nullptr;
    if (array.GetElementValue(inRow, element, mustFree) == kDS_OK) {
        const uint8_t kind = element.fKind;
        // The cell is relabelled as a time just for the conversion, so a long of 3600 in a column
        // of design kind 5 comes out as a time value instead of a number.
        if (fDesignKind == 5 && element.fKind == CV_Long)
            element.fKind = CV_Time;
        if (CVToVValue(element, &value) != kCV_OK)
            value = nullptr;
        // The real kind is put back before DisposeCV, which must see the cell as the array
        // delivered it.
        element.fKind = kind;
    }
    if (mustFree)
        DisposeCV(&element);
    auto* result = new VGridCellValue();
    // The cell value takes over the converted value or the new VEmpty, so neither is deleted here.
    result->SetVValue(value != nullptr ? const_cast<ovak::VValueSingle*>(value) : new ovak::VEmpty());
    return result;
}

int32_t VGridDataArray::SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t inSource,
                                    VGridSelectionContext*)
{
    VDataSource* source = GetDataSource(inSource);
    if (source == nullptr)
        return 0;
    VDataSource_array array(source);
    if (!array.ValidIndex(inRow))
        return 0;
    int16_t length = 0;
    EDataSourceError err = kDS_OK;
    if (array.GetValueKind(length) == CV_ObjectArray) {
        // An object array is updated by merging: if the element already holds an object,
        // properties missing from the new value survive. For row 0 the current object is not
        // looked up and stays null, so that row is replaced, not merged.
        ovak::VJSONObject* current = nullptr;
        if (inRow != 0)
            (void)array.GetObject(inRow, current);
        if (current != nullptr && inValue.IsObject()) {
            MergeInto(*current, *inValue.GetJSONObject());
            array.SetCurrentIndex(array.GetCurrentIndex());   // the element changed in place
        } else if (inRow != 0 && inValue.IsObject()) {
            err = array.SetObject(inRow, inValue.GetJSONObject());
        } else {
            // Row 0, or a plain value: its object form, owned by the array.
            VGridCellValue copy(inValue, VGridCellValue::kGCV_Object);
            if (current != nullptr && copy.IsObject())
                MergeInto(*current, *copy.GetJSONObject());
            else
                err = array.SetObject(inRow, copy.GetJSONObject());
        }
    } else {
        // In the other array kinds an object cell is reduced to its inner value, since the element
        // has no room for further properties such as styles.
        std::unique_ptr<ovak::VValueSingle> value = InnerValue(inValue);
        err = array.SetVValue(inRow, *value, 12);
    }
    if (err == kDS_OK)
        err = array.Flush();
    return err;
}

// Reports the kind of one element, not of the array: a CV_BoolArray source gives CV_Bool. Before a
// source is bound the design kind answers instead, which lets DoCreateVariable ask for the kind of
// a source it has yet to create. The extra output is the string length, or 0.
uint8_t VGridDataArray::GetTypeKind(int16_t* outExtra) const
{
    if (outExtra != nullptr)
        *outExtra = 0;
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return GetTypeKindFromDesignKind(fDesignKind);
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    if (outExtra != nullptr)
        *outExtra = length;
    return ElementKindOfArray(kind, fDesignKind);
}

void VGridDataArray::GetSourcePointer(ovak::VRefPtr<V8ZPointer>& outPointer, int32_t inLevel) const
{
    VDataSource* source = GetDataSource(inLevel);
    // The source returns its pointer already retained, so the smart pointer adopts that reference.
    // An unbound level clears the output.
    outPointer = ovak::VRefPtr<V8ZPointer>(source != nullptr ? source->RetainSourcePointer() : nullptr, false);
}

void VGridDataArray::Touch()
{
    for (const auto& variable : fVariables) {
        if (variable.Get() != nullptr && variable->GetDataSource() != nullptr)
            variable->GetDataSource()->TouchStamp();
    }
}

// Drops the deeper levels left over when a column is no longer hierarchical. The first variable is
// kept because it is the one GetVariable returns in that state.
void VGridDataArray::Clean()
{
    if (!IsHierarchical() && fVariables.size() > 1)
        fVariables.resize(1);
}

// Replaces the variable at an index with a new one, or removes it if the name is empty. With
// levels a, b, c, an empty name at 1 leaves a, c, and c moves to index 1. An index outside the
// list, -1 included, appends instead. The new variable has no source until one is set or
// DoCreateVariable runs.
void VGridDataArray::SetName(const ovak::VString& inName, uint8_t inRange, int32_t inIndex)
{
    if (inIndex >= 0 && size_t(inIndex) < fVariables.size()) {
        fVariables.erase(fVariables.begin() + inIndex);
        if (!inName.IsEmpty() && !inName.IsNull())
            fVariables.emplace(fVariables.begin() + inIndex, new VGridVariable(inName, inRange), false);
        return;
    }
    fVariables.emplace_back(new VGridVariable(inName, inRange), false);
}

// If there is no variable at the index the output is left as it was, so callers should pass in an
// empty string.
void VGridDataArray::GetName(ovak::VString& outName, int32_t inIndex) const
{
    if (VGridVariable* variable = GetVariable(inIndex))
        outName = variable->GetName();
}

void VGridDataArray::GetFullName(ovak::VString& outName, int32_t inIndex) const
{
    if (VGridVariable* variable = GetVariable(inIndex))
        FullNameOf(*variable, outName);
}

uint8_t VGridDataArray::GetRange(int32_t inIndex) const
{
    VGridVariable* variable = GetVariable(inIndex);
    return variable != nullptr ? variable->GetRange() : VGridVariable::kRangeFromName;
}

void VGridDataArray::SetCurrentPos(int32_t inPos, bool inSynchronize)
{
    for (const auto& variable : fVariables) {
        VDataSource* source = variable.Get() != nullptr ? variable->GetDataSource() : nullptr;
        if (source == nullptr || inPos < 0)
            continue;
        VDataSource_array array(source);
        // Levels may differ in length, so the position is set only where the array is long enough.
        // With arrays of 5 and 3 elements, position 4 changes the first and leaves the second at
        // its old position. Position 0 passes the test even for an empty array.
        if (array.GetCount() >= inPos) {
            array.SetCurrentIndex(inPos);
            (void)array.Flush();
        }
    }
    // Recording the stamps now keeps the next DoSynchronize from reporting this move as a change.
    // Other changes made since the last synchronization are absorbed along with it.
    if (inSynchronize)
        (void)DoSynchronize();
}

int32_t VGridDataArray::GetCurrentPos() const
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return 0;
    VDataSource_array array(source);
    return array.GetCurrentIndex();
}

// Remembers the state of the arrays at the time of a sort. The sort stamp is kept apart from the
// one DoSynchronize uses, so noticing a change for redrawing does not make an outdated sort order
// look current.
void VGridDataArray::SynchronizeSortStamp()
{
    for (const auto& variable : fVariables) {
        if (variable.Get() != nullptr && variable->GetDataSource() != nullptr)
            variable->SetSortStamp(variable->GetDataSource()->GetStamp());
    }
}

bool VGridDataArray::IsSortStampSynchronized() const
{
    for (const auto& variable : fVariables) {
        if (variable.Get() != nullptr && variable->GetDataSource() != nullptr &&
            variable->GetDataSource()->GetStamp() != variable->GetSortStamp())
            return false;
    }
    // Levels without a source are passed over, so a column with nothing bound counts as
    // synchronized.
    return true;
}

void VGridDataArray::SetAllBooleanValue(bool inValue)
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return;
    VDataSource_array array(source);
    if (array.SetAllBools(inValue) == kDS_OK)
        (void)array.Flush();
}

// Binds the levels that have no source, by name or as a dynamic variable, then makes sure that
// each bound one holds an array. A variable that already is an array keeps its kind and contents,
// even if the design kind would choose another.
void VGridDataArray::DoCreateVariable(VFormGrid* inGrid)
{
    for (const auto& variable : fVariables) {
        if (variable.Get() == nullptr)
            continue;
        if (!variable->GetName().IsEmpty())
            (void)variable->DoCreateVariable(inGrid);
        else if (inGrid != nullptr && variable->GetDataSource() == nullptr)
            (void)variable->DoCreateDynamicVariable(inGrid, GetTypeKind(nullptr), true);
        // Fetched after the creation step, as that step may just have bound it. It stays null if
        // the creation failed, and the level is then skipped.
        VDataSource* source = variable->GetDataSource();
        if (source == nullptr)
            continue;
        int16_t length = 0;
        if (IsArrayKind(source->GetValueKind(length)))
            continue;
        // The length read from the source above is overwritten here by the one that goes with the
        // design kind, and it is this one that Redefine gets: 80 for design kind 1, otherwise 0.
        const uint8_t arrayKind = ArrayKindOfDesignKind(fDesignKind, length);
        if (arrayKind == 0)
            continue;
        VDataSource_array array(source);
        if (array.Redefine(arrayKind, length) == kDS_OK)
            (void)array.Flush();
    }
}

// Here the caller chooses the array kind. Unlike the overload without a kind, this one also
// redefines an existing array of another kind, provided its source allows the change. A kind
// outside the accepted list is replaced by CV_StrArray.
void VGridDataArray::DoCreateVariable(VFormGrid* inGrid, uint8_t inArrayKind)
{
    static constexpr uint8_t kAccepted[] = {CV_RealArray,   CV_ShortArray, CV_LongArray,      CV_DateArray,
                                            CV_StrArray,    CV_PictArray,  CV_LegacyPtrArray, CV_StrFixArray,
                                            CV_BoolArray,   CV_Long8Array, CV_TimeArray,      CV_StrUnicodeArray,
                                            CV_PointerArray};
    if (std::find(std::begin(kAccepted), std::end(kAccepted), inArrayKind) == std::end(kAccepted))
        inArrayKind = CV_StrArray;
    const int16_t length = inArrayKind == CV_StrFixArray ? 80 : 0;
    for (const auto& variable : fVariables) {
        if (variable.Get() == nullptr)
            continue;
        if (!variable->GetName().IsEmpty())
            (void)variable->DoCreateVariable(inGrid);
        else if (inGrid != nullptr && variable->GetDataSource() == nullptr)
            (void)variable->DoCreateDynamicVariable(inGrid, ElementKindOfArray(inArrayKind, fDesignKind), true);
        VDataSource* source = variable->GetDataSource();
        if (source == nullptr || !source->CanChangeKind())
            continue;
        int16_t current = 0;
        // An array that already has the wanted kind is left alone, so calling this again does not
        // redefine it.
        if (source->GetValueKind(current) == inArrayKind)
            continue;
        VDataSource_array array(source);
        if (array.Redefine(inArrayKind, length) == kDS_OK)
            (void)array.Flush();
    }
}

ovak::VError VGridDataArray::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// Writes one child element per variable in list order, which is what preserves the order of the
// levels on loading. After a failure the children already written stay in the description, so the
// caller should discard it.
ovak::VError VGridDataArray::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    for (const auto& variable : fVariables) {
        if (variable.Get() == nullptr)
            continue;
        ovak::VDescriptionWriter* child = ioBag.AddElement(GridBagKeys::variable);
        if (child == nullptr)
            return ovak::VE_MEMORY_FULL;
        ovak::VString kind;
        ovak::VError err = variable->SaveDescription(*child, kind);
        if (err != ovak::VE_OK)
            return err;
    }
    GridBagKeys::value_kind.Set(&ioBag, fDesignKind);
    outKind = ovak::VString("array");
    return ovak::VE_OK;
}

ovak::VError VGridDataArray::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Loaded variables are appended, so this is meant for a new, empty object such as the one
// CreateDataFromBagElement makes. Variables loaded before an error stay in the list.
ovak::VError VGridDataArray::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    const ovak::VIndex children = inBag.GetElementsCount(GridBagKeys::variable);
    if (children > 0) {
        // Elements are numbered from 1 in the reader, so the loop includes the count itself.
        for (ovak::VIndex i = 1; i <= children; ++i) {
            ovak::VRefPtr<VGridVariable> variable(new VGridVariable(), false);
            ovak::VError err = variable->LoadDescription(*inBag.GetNthElement(GridBagKeys::variable, i));
            if (err != ovak::VE_OK)
                return err;
            fVariables.push_back(variable);
        }
    } else {
        // Older descriptions name their one variable in the array's own bag.
        ovak::VRefPtr<VGridVariable> variable(new VGridVariable(), false);
        ovak::VError err = variable->LoadDescription(inBag);
        if (err != ovak::VE_OK)
            return err;
        fVariables.push_back(variable);
    }
    // Written beside the variables and not inside them: one design kind holds for all levels of
    // the column.
    fDesignKind = GridBagKeys::value_kind.Get(&inBag);
    return ovak::VE_OK;
}

// ---------------------------------------------------------------------------
// Variables

VGridDataVariable::VGridDataVariable() : fVariable(new VGridVariable(), false) {}

// A given variable is shared and gets an additional reference; for null a fresh one is created.
// The constructors thus leave fVariable set, and the other methods use it without a null test.
VGridDataVariable::VGridDataVariable(VGridVariable* inVariable)
    : fVariable(inVariable != nullptr ? ovak::VRefPtr<VGridVariable>(inVariable)
                                      : ovak::VRefPtr<VGridVariable>(new VGridVariable(), false))
{}

// The copy gets its own variable, so a later change of its source or stamp does not show in the
// original. The base parts are default constructed: cached row values are not copied.
VGridDataVariable::VGridDataVariable(const VGridDataVariable& inOther)
    : VGridData(), IGridDataCache(), fVariable(new VGridVariable(*inOther.fVariable), false),
      fDesignKind(inOther.fDesignKind)
{}

VGridDataVariable::~VGridDataVariable() = default;

void VGridDataVariable::SetDataSource(VDataSource* inSource, int32_t)
{
    // Null is ignored here, so unlike the array kind this column cannot be unbound through this
    // call.
    if (inSource != nullptr && IsVariableSource(inSource))
        fVariable->SetDataSource(inSource);
}

// One variable cannot hold a value for each row, so the rows' values come from the cache and the
// variable is not consulted. A row without a cached value gives an empty cell value; the result is
// not null and belongs to the caller.
VGridCellValue* VGridDataVariable::GetRowValue(int32_t inRow, int32_t) const
{
    VGridCellValue* value = nullptr;
    GetNthRowValue(inRow, value);
    if (value == nullptr) {
        value = new VGridCellValue();
        value->SetVValue(new ovak::VEmpty());
    }
    return value;
}

int32_t VGridDataVariable::SetRowValue(int32_t inRow, const VGridCellValue& inValue, int32_t, VGridSelectionContext*)
{
    VDataSource* source = fVariable->GetDataSource();
    if (source == nullptr)
        return 0;
    // The value goes to two places: the cache keeps it for this row, and the variable receives it
    // as the value last written. Setting rows 1 and 2 leaves both in the cache but only that of
    // row 2 in the variable. Without a source neither is changed.
    SetNthRowValue(inRow, inValue);
    // Not handed over: the source reads the value, which stays ours.
    const std::unique_ptr<ovak::VValueSingle> value = InnerValue(inValue);
    return source->SetVValue(value.get(), 12);
}

uint8_t VGridDataVariable::GetTypeKind(int16_t* outExtra) const
{
    if (outExtra != nullptr)
        *outExtra = 0;
    VDataSource* source = fVariable->GetDataSource();
    if (source == nullptr)
        return GetTypeKindFromDesignKind(fDesignKind);
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    if (outExtra != nullptr)
        *outExtra = length;
    // The source is a plain variable, so its kind is already that of a cell and needs no mapping
    // from array to element as in VGridDataArray.
    return kind;
}

bool VGridDataVariable::DoSynchronize()
{
    VDataSource* source = fVariable->GetDataSource();
    if (source == nullptr)
        return false;
    const uint32_t stamp = source->GetStamp();
    if (stamp == fVariable->GetStamp())
        return false;
    // The new stamp is recorded before returning, so one change is reported once and a second call
    // without a further change returns false.
    fVariable->SetStamp(stamp);
    return true;
}

void VGridDataVariable::GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer) const
{
    VDataSource* source = fVariable->GetDataSource();
    // As for arrays, the reference comes retained from the source and is adopted; the output
    // becomes null if no source is bound.
    outPointer = ovak::VRefPtr<V8ZPointer>(source != nullptr ? source->RetainSourcePointer() : nullptr, false);
}

void VGridDataVariable::Touch()
{
    if (VDataSource* source = fVariable->GetDataSource())
        source->TouchStamp();
}

void VGridDataVariable::GetFullName(ovak::VString& outName) const { FullNameOf(*fVariable, outName); }

ovak::VError VGridDataVariable::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridDataVariable::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    ovak::VString kind;
    // The variable writes its name straight into this description, not into a child element as an
    // array's levels do. LoadDescription reads it back from the same place.
    ovak::VError err = fVariable->SaveDescription(ioBag, kind);
    if (err != ovak::VE_OK)
        return err;
    GridBagKeys::value_kind.Set(&ioBag, fDesignKind);
    outKind = ovak::VString("variable");
    return ovak::VE_OK;
}

ovak::VError VGridDataVariable::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridDataVariable::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    // A missing name is not an error for the variable, so the design kind is still read and the
    // column stays usable as a nameless one.
    ovak::VError err = fVariable->LoadDescription(inBag);
    if (err != ovak::VE_OK)
        return err;
    fDesignKind = GridBagKeys::value_kind.Get(&inBag);
    return ovak::VE_OK;
}
