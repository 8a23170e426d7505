// The grid variable and the array kind of column data: every level is one
// language array reached through its data source, read and written through
// a short-lived array accessor that writes back when it goes.
#include "listbox/VGridData.h"

#include <algorithm>
#include <climits>

#include "listbox/GridBagKeys.h"
#include "listbox/VFormGrid.h"
#include "platform/core/VValueBag.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace {

constexpr char16_t kLozenge = 0x25CA;

ovak::VString FromU16(const std::u16string& inText)
{
    return ovak::VString(reinterpret_cast<const ovak::UniChar*>(inText.data()), ovak::VIndex(inText.size()));
}

}  // namespace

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

void VGridVariable::SetDataSource(VDataSource* inSource)
{
    if (inSource != fSource.Get())
        fSource = inSource;
    fStamp = 0;
    fTemporary = false;
}

bool VGridVariable::DoCreateVariable(VFormGrid* inGrid)
{
    if (inGrid == nullptr || fSource.Get() != nullptr || fRange == kRangeFromName || fName.IsEmpty())
        return false;
    VDataSource* source = inGrid->CreateDataSourceVariable(fRange, fName);
    if (source == nullptr)
        return false;
    fSource = ovak::VRefPtr<VDataSource>(source, false);
    return true;
}

bool VGridVariable::DoCreateDynamicVariable(VFormGrid* inGrid, uint8_t inValueKind, bool inFlag)
{
    if (inGrid == nullptr || fSource.Get() != nullptr || !fName.IsEmpty())
        return false;
    VDataSource* source = inGrid->CreateDynamicDataSourceVariable(inValueKind, inFlag);
    if (source == nullptr)
        return false;
    fSource = ovak::VRefPtr<VDataSource>(source, false);
    return true;
}

ovak::VError VGridVariable::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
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

VGridDataArray::VGridDataArray(const VGridDataArray& inOther) : VGridData(inOther), fDesignKind(inOther.fDesignKind)
{
    for (const auto& variable : inOther.fVariables) {
        if (variable.Get() != nullptr)
            fVariables.emplace_back(new VGridVariable(*variable), false);
    }
}

VGridDataArray::~VGridDataArray() = default;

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
    if (inVariable != nullptr)
        fVariables.emplace_back(inVariable);
}

int32_t VGridDataArray::GetSourceCount() const { return IsHierarchical() ? int32_t(fVariables.size()) : 1; }

VDataSource* VGridDataArray::GetDataSource(int32_t inLevel) const
{
    VGridVariable* variable = GetVariable(inLevel);
    return variable != nullptr ? variable->GetDataSource() : nullptr;
}

namespace {

// Applies an operation once to each level's source that the done vector
// does not list yet, and lists it.
template <class F>
bool ForEachLevel(const VGridDataArray& inData, std::vector<VDataSource*>* ioDone, F inOperation)
{
    bool ok = true;
    for (int32_t level = 0; level < inData.GetSourceCount(); ++level) {
        VDataSource* source = inData.GetDataSource(level);
        if (source == nullptr)
            continue;
        if (ioDone != nullptr) {
            if (std::find(ioDone->begin(), ioDone->end(), source) != ioDone->end())
                continue;
            ioDone->push_back(source);
        }
        VDataSource_array array(source);
        if (inOperation(array) != kDS_OK)
            ok = false;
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
        int32_t from = inFrom < inTo ? inFrom : inFrom + 1;
        VDSCell moved;
        bool mustFree = false;
        err = a.GetElementValue(from, moved, mustFree);
        if (err == kDS_OK)
            err = a.SetElementValue(inTo, moved, mustFree ? uint32_t(kDSOpt_HandOver) : 0u);
        if (err != kDS_OK)
            return err;
        return a.DeleteElements(from, 1);
    });
}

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

bool VGridDataArray::SetArraySize(int32_t inSize) { return SetArraySizeForKind(inSize, CV_Undefined); }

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

void VGridDataArray::SetRowLongValue(int32_t inRow, int32_t inValue)
{
    VDataSource* source = GetDataSource(0);
    if (source == nullptr)
        return;
    VDataSource_array array(source);
    if (array.SetLong(inRow, inValue) == kDS_OK)
        (void)array.Flush();   // a write that cannot be flushed leaves the array as it was
}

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
