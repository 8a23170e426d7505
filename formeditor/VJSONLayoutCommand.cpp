// Values of the property list's commands and their conversions.
#include "formeditor/VJSONLayoutCommand.h"

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutProp.h"

namespace ovak {

int VJSONLayoutCommand::GetValueKind() const
{
    if (fValue.IsBool())
        return 1;
    if (fValue.IsNumber())
        return 4;
    if (fValue.IsString())
        return 10;
    return 0;
}

bool VJSONLayoutCommand::GetBool() const { return fValue.IsBool() ? fValue.GetBool() : fValue.GetNumber() != 0; }

int32_t VJSONLayoutCommand::GetLong() const { return formeditor::ToLong(fValue.GetNumber()); }

VString VJSONLayoutCommand::GetString() const
{
    VString text;
    fValue.GetString(text);
    return text;
}

void VJSONLayoutCommand::SetValue(const VJSONLayoutProp& inSlot)
{
    // A slot in error shows what the file holds, not its converted value.
    if (inSlot.GetError() != 0)
        inSlot.GetKeyValue(fValue);
    else
        inSlot.Get(fValue);
    fDefault = inSlot.IsDefault();
    if (fError == 0)
        fError = inSlot.GetError();
}

void VJSONLayoutCommand::SetValue(const VJSONValue& inValue, bool inRedraw)
{
    fValue = inValue;
    fRedraw = fRedraw || inRedraw;
}

void VJSONLayoutCommand::SetChoiceListEx(VChoiceListEx* inList, eChoiceListExMode inMode, bool, bool inObjectDependent)
{
    fChoiceList = inList;
    fChoiceMode = inMode;
    fObjectDependent = inObjectDependent;
    fChoiceStamp = inList != nullptr ? inList->GetStamp() : 0;
}

VChoiceListEx* VJSONLayoutCommand::GetChoiceListEx(bool* outObjectDependent) const
{
    if (outObjectDependent != nullptr)
        *outObjectDependent = fObjectDependent;
    return fChoiceList;
}

bool VJSONLayoutCommand::FindValueInChoiceListEx(const VJSONValue& inValue, int* outIndex) const
{
    const int index = fChoiceList != nullptr ? fChoiceList->IndexFromJSONProp(inValue) : 0;
    if (outIndex != nullptr)
        *outIndex = index;
    return index >= 1;
}

bool VJSONLayoutCommand::SynchronizeChoiceList()
{
    if (fChoiceList == nullptr || fChoiceList->GetStamp() == fChoiceStamp)
        return false;
    fChoiceStamp = fChoiceList->GetStamp();
    return true;
}

}   // namespace ovak
