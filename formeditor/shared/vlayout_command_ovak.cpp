// The binary editor's property commands: values, their mirror in the
// control JSON, the choice lists, and the manager reading "thems".
#include "formeditor/shared/detail/vlayout_command_ovak.h"

#include <cmath>
#include <limits>

#include "forms/model/V8ZColor.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VFont.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

const VString kCmdValue("value");
const VString kCmdValueType("valueType");
const VString kCmdRequiredList("requiredList");
const VString kCmdChoiceList("choiceList");
const VString kCmdSaveAs("saveAs");

bool CmdIs(const VString& inText, const char* inWord) { return inText.EqualToStringRaw(VString(inWord)); }

VString CmdString(const VJSONObject* inObject, const VString& inKey)
{
    VString text;
    if (inObject != nullptr)
        (void)inObject->GetPropertyAsString(inKey, text);
    return text;
}

bool CmdNumber(const VJSONObject* inObject, const char* inKey, double& outNumber)
{
    return inObject != nullptr && inObject->GetPropertyAsNumber(VString(inKey), outNumber);
}

}   // namespace

VLayoutCommandImpl::VLayoutCommandImpl() = default;

VLayoutCommandImpl::VLayoutCommandImpl(int32_t inProperty, const VString& inName, uint32_t inControlKind,
                                       int32_t inControlID)
    : fProperty(inProperty), fName(inName), fControlKind(inControlKind), fControlID(inControlID)
{}

VLayoutCommandImpl::~VLayoutCommandImpl() { _DropChoiceList(); }

int32_t VLayoutCommandImpl::GetValueKind() const { return fValue != nullptr ? int32_t(fValue->GetValueKind()) : -1; }

void VLayoutCommandImpl::SetValue(VValueSingle* inValue, unsigned char inAdopt, RedrawMode)
{
    if (inValue == fValue.get())
        return;
    fValue.reset();
    if (inValue == nullptr)
        return;
    if (inAdopt != 0)
        fValue.reset(inValue);
    else
        fValue.reset(inValue->Clone());
}

int32_t VLayoutCommandImpl::GetLong() const { return fValue != nullptr ? fValue->GetLong() : 0; }

void VLayoutCommandImpl::GetString(VString& outValue) const
{
    outValue.Clear();
    if (fValue != nullptr)
        fValue->GetString(outValue);
}

void VLayoutCommandImpl::_SetValueLong(int32_t inValue)
{
    if (fValue != nullptr && fValue->GetValueKind() == VK_LONG) {
        fValue->FromLong(inValue);
        fValue->SetNull(false);
        return;
    }
    fValue = std::make_unique<VLong>(inValue);
}

void VLayoutCommandImpl::_SetValueString(const VString& inValue)
{
    if (fValue != nullptr && fValue->GetValueKind() == VK_STRING) {
        fValue->FromString(inValue);
        fValue->SetNull(false);
        return;
    }
    fValue = std::make_unique<VString>(inValue);
}

void VLayoutCommandImpl::SetLong(int32_t inValue, RedrawMode)
{
    _SetValueLong(inValue);
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    switch (fJSONValueKind) {
        case 1:
            (void)control->SetPropertyAsNumber(kCmdValue, inValue == 1 ? 1 : 0);
            break;
        case 4:
        case 6:
            if (fControlKind == FourCC("XCCH")) {
                VString text;
                if (uint32_t(inValue) == kPropColor_None) {
                    Localize8ZString("PL_none", text);
                    (void)control->SetPropertyAsString(kCmdValue, text);
                } else if (uint32_t(inValue) == kPropColor_Automatic) {
                    Localize8ZString(402, 1, text);
                    (void)control->SetPropertyAsString(kCmdValue, text);
                } else {
                    V8ZColor color;
                    color.FromOldBoxLongColor(inValue);
                    (void)control->SetPropertyAsNumber(kCmdValue, color.To8ZLongColor());
                }
            } else {
                (void)control->SetPropertyAsNumber(kCmdValue, inValue);
            }
            break;
        default:
            break;
    }
}

bool VLayoutCommandImpl::_HasRequiredList() const { return fControl && fControl->HasProperty(kCmdRequiredList); }

void VLayoutCommandImpl::SetString(const VString& inValue, RedrawMode)
{
    _SetValueString(inValue);
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    if (fChoiceList != nullptr) {
        if (_HasRequiredList()) {
            const int32_t index = FindValueInChoiceList(nullptr);
            if (index == 0)
                return;
            if (CmdIs(CmdString(control, kCmdSaveAs), "reference"))
                (void)control->SetPropertyAsNumber(kCmdValue, index);
            else
                (void)control->SetPropertyAsString(kCmdValue, inValue);
        } else if (control->HasProperty(kCmdChoiceList)) {
            (void)control->SetPropertyAsString(kCmdValue, inValue);
        }
        return;
    }
    if (fJSONValueKind == 10)
        (void)control->SetPropertyAsString(kCmdValue, inValue);
}

void VLayoutCommandImpl::SetNull(RedrawMode)
{
    if (fValue == nullptr || fValue->IsNull())
        return;
    fValue->SetNull(true);
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    switch (fJSONValueKind) {
        case 1:
            // The mixed state of a three-state box.
            (void)control->SetPropertyAsNumber(kCmdValue, 2);
            break;
        case 4:
        case 6:
            (void)control->SetProperty(kCmdValue, VJSONValue(JSON_null));
            break;
        case 10:
            (void)control->SetPropertyAsString(kCmdValue, VString());
            break;
        default:
            break;
    }
}

bool VLayoutCommandImpl::IsNull() const { return fValue == nullptr || fValue->IsNull(); }

void VLayoutCommandImpl::_DropChoiceList()
{
    if (fOwnsChoiceList)
        delete fChoiceList;
    fChoiceList = nullptr;
    fOwnsChoiceList = true;
}

void VLayoutCommandImpl::SetChoiceList(VArrayValue* inList, unsigned char inShared)
{
    if (inList != fChoiceList)
        _DropChoiceList();
    fChoiceList = inList;
    fOwnsChoiceList = inShared == 0;
    SynchronizeChoiceList();
}

void VLayoutCommandImpl::SynchronizeChoiceList()
{
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    const VString& key = control->HasProperty(kCmdRequiredList) ? kCmdRequiredList : kCmdChoiceList;
    VJSONArray* array = control->GetProperty(key).GetArray();
    if (array == nullptr)
        return;
    array->Clear();
    if (fChoiceList == nullptr)
        return;
    for (VIndex i = 1; i <= fChoiceList->GetCount(); ++i) {
        VString item;
        fChoiceList->GetString(item, i);
        (void)array->Push(VJSONValue(item));
    }
}

void VLayoutCommandImpl::SetValueFromChoiceList(int32_t inIndex, RedrawMode)
{
    VJSONObject* control = fControl.Get();
    if (control == nullptr || !control->HasProperty(kCmdSaveAs))
        return;
    VString item;
    if (fChoiceList != nullptr)
        fChoiceList->GetString(item, inIndex);
    _SetValueString(item);
    if (CmdIs(CmdString(control, kCmdSaveAs), "reference"))
        (void)control->SetPropertyAsNumber(kCmdValue, inIndex);
    else
        (void)control->SetPropertyAsString(kCmdValue, item);
}

int32_t VLayoutCommandImpl::FindValueInChoiceList(const VValueSingle* inValue) const
{
    const VValueSingle* value = inValue != nullptr ? inValue : fValue.get();
    if (value == nullptr || fChoiceList == nullptr)
        return 0;
    VString text;
    value->GetString(text);
    return int32_t(fChoiceList->FindString(text));
}

void VLayoutCommandImpl::SetChoiceListCurrent(int32_t inIndex)
{
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    if (_HasRequiredList()) {
        (void)control->SetPropertyAsNumber(kCmdValue, inIndex);
        return;
    }
    if (fChoiceList == nullptr || !control->HasProperty(kCmdChoiceList) || inIndex < 1 ||
        inIndex > fChoiceList->GetCount())
        return;
    VString item;
    fChoiceList->GetString(item, inIndex);
    if (fJSONValueKind == 4)
        (void)control->SetPropertyAsNumber(kCmdValue, fChoiceList->GetLong(inIndex));
    else if (fJSONValueKind == 6)
        (void)control->SetPropertyAsNumber(kCmdValue, item.GetReal());
    else if (fJSONValueKind == 10)
        (void)control->SetPropertyAsString(kCmdValue, item);
}

int32_t VLayoutCommandImpl::GetChoiceListCurrent() const
{
    double number = 0;
    if (_HasRequiredList())
        return CmdNumber(fControl.Get(), "value", number) ? detail::JSONTruncToInt32(number) : -1;
    return -1;
}

int32_t VLayoutCommandImpl::GetSubCommandID() const { return layoutcommand_SubCommandID(fControl.Get()); }

int32_t layoutcommand_SubCommandID(const VJSONObject* inControl)
{
    double number = 0;
    return CmdNumber(inControl, "subcommand", number) ? detail::JSONTruncToInt32(number) : 0;
}

int16_t layoutcommand_ControlValueKind(const VJSONObject* inControl)
{
    if (inControl == nullptr)
        return -1;
    const VString type = CmdString(inControl, kCmdValueType);
    if (CmdIs(type, "boolean"))
        return 1;
    if (CmdIs(type, "integer"))
        return inControl->GetProperty(VString("behavior")).IsString() ? 1 : 4;
    if (CmdIs(type, "real"))
        return 6;
    if (CmdIs(type, "text") || CmdIs(type, "linedash"))
        return 10;
    if (CmdIs(type, "color"))
        return 4;
    if (CmdIs(type, "event"))
        return 0;
    return -1;
}

void VLayoutCommandImpl::Attach_JSONObject(VJSONObject* inObject)
{
    if (inObject == fControl.Get())
        return;
    fControl = VRefPtr<VJSONObject>(inObject);
    fJSONValueKind = layoutcommand_ControlValueKind(fControl.Get());
    if (fControl)
        _InitWithJSON();
}

void VLayoutCommandImpl::_InitWithJSON()
{
    VJSONObject* control = fControl.Get();
    const VString& key = control->HasProperty(kCmdRequiredList) ? kCmdRequiredList : kCmdChoiceList;
    VJSONArray* array = control->GetProperty(key).GetArray();
    if (array == nullptr) {
        switch (fJSONValueKind) {
            case 0:
                fValue = std::make_unique<VEmpty>();
                break;
            case 1:
                fValue = std::make_unique<VBoolean>(false);
                break;
            case 4:
                fValue = std::make_unique<VLong>(0);
                break;
            case 10:
                fValue = std::make_unique<VString>();
                break;
            default:
                break;
        }
        return;
    }
    _DropChoiceList();
    bool autoSort = false;
    fAutoSort = control->GetPropertyAsBool(VString("autoSort"), autoSort) && autoSort;
    bool fontList = false;
    if (control->GetPropertyAsBool(VString("fontList"), fontList) && fontList) {
        std::vector<VString> fonts;
        VFontMgr::GetFontFullNameList(fonts);
        auto names = std::make_unique<VArrayString>();
        array->Clear();
        for (const VString& font : fonts) {
            names->AppendValue(font);
            (void)array->Push(VJSONValue(font));
        }
        fChoiceList = names.release();
        fValue = std::make_unique<VString>();
        return;
    }
    const VString type = CmdString(control, kCmdValueType);
    if (CmdIs(type, "text")) {
        auto list = std::make_unique<VArrayString>();
        for (size_t i = 0; i < array->GetCount(); ++i) {
            VString item;
            array->GetAt(i).GetString(item);
            list->AppendValue(item);
        }
        if (fAutoSort) {
            list->Sort(true);
            for (VIndex i = 1; i <= list->GetCount(); ++i)
                (void)array->SetAt(size_t(i - 1), VJSONValue(list->GetNth(i)));
        }
        fChoiceList = list.release();
        fValue = std::make_unique<VString>();
    } else if (CmdIs(type, "integer")) {
        auto list = std::make_unique<VArrayLong>();
        for (size_t i = 0; i < array->GetCount(); ++i)
            list->AppendValue(detail::JSONTruncToInt32(array->GetAt(i).GetNumber()));
        if (fAutoSort) {
            list->Sort(true);
            for (VIndex i = 1; i <= list->GetCount(); ++i)
                (void)array->SetAt(size_t(i - 1), VJSONValue(double(list->GetNth(i))));
        }
        fChoiceList = list.release();
        fValue = std::make_unique<VLong>(0);
    }
}

void VLayoutCommandImpl::UpdateValueWithJSON(VJSONObject*)
{
    VJSONObject* control = fControl.Get();
    if (control == nullptr)
        return;
    const VJSONValue value = control->GetProperty(kCmdValue);
    const VString type = CmdString(control, kCmdValueType);
    const bool required = control->HasProperty(kCmdRequiredList);
    const bool choices = control->HasProperty(kCmdChoiceList);
    if (!required && !choices) {
        switch (fJSONValueKind) {
            case 0:
                fValue = std::make_unique<VEmpty>();
                break;
            case 1:
                if (value.IsNumber())
                    _SetValueLong(value.GetNumber() == 1 ? 1 : 0);
                break;
            case 4: {
                int32_t result = 0;
                if (fControlKind == FourCC("XCCH")) {
                    double flag = 0;
                    if (CmdNumber(control, "is_none", flag) && flag == 1) {
                        result = int32_t(kPropColor_None);
                    } else if (CmdNumber(control, "is_auto", flag) && flag != 0) {
                        result = int32_t(kPropColor_Automatic);
                    } else if (value.IsNumber()) {
                        const auto rgb = uint32_t(int64_t(value.GetNumber()));
                        if (rgb == kPropColor_Other) {
                            result = int32_t(kPropColor_Other);
                        } else {
                            V8ZColor color;
                            color.Set(VColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)), 0);
                            result = color.ToOldBoxLongColor();
                        }
                    }
                } else if (value.IsNumber()) {
                    result = detail::JSONTruncToInt32(value.GetNumber());
                }
                _SetValueLong(result);
                break;
            }
            case 6:
                _SetValueLong(detail::JSONTruncToInt32(value.GetNumber()));
                break;
            case 10:
                if (value.IsString())
                    _SetValueString(*value.GetStringPtr());
                break;
            default:
                break;
        }
        return;
    }
    if (!required) {
        if (CmdIs(type, "integer") && value.IsNumber())
            _SetValueLong(detail::JSONTruncToInt32(value.GetNumber()));
        else if (CmdIs(type, "text") && value.IsString())
            _SetValueString(*value.GetStringPtr());
        return;
    }
    if (!control->HasProperty(kCmdSaveAs))
        return;
    const VString saveAs = CmdString(control, kCmdSaveAs);
    VString text;
    if (CmdIs(saveAs, "reference")) {
        if (value.IsNumber() && fChoiceList != nullptr)
            fChoiceList->GetString(text, detail::JSONTruncToInt32(value.GetNumber()));
    } else if (CmdIs(type, "integer")) {
        if (value.IsNumber())
            text.AppendLong(detail::JSONTruncToInt32(value.GetNumber()));
    } else if (CmdIs(type, "text") && value.IsString()) {
        text = *value.GetStringPtr();
    }
    _SetValueString(text);
}

// ---- The manager

VLayoutCommandMgrImpl::VLayoutCommandMgrImpl(int16_t) {}

VLayoutCommandMgrImpl::~VLayoutCommandMgrImpl()
{
    for (VLayoutCommandImpl* command : fByNumber)
        delete command;
    // Commands registered when no table was made (none: the table always
    // holds every registered command once it exists).
    if (fByNumber.empty())
        for (VLayoutCommandImpl* command : fRegistered)
            delete command;
}

bool VLayoutCommandMgrImpl::InitFromJSON(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                                         V8ZDatabase* inDatabase)
{
    const bool read = PropList_ReadThems(inDescription, ioThemes, inDatabase, fLog, fSynonyms, fHighest,
                                         [this](int32_t inID, const VString& inName, uint32_t inKind,
                                                int32_t inControlID, bool* outExisted) -> VLayoutCommand* {
                                             for (VLayoutCommandImpl* command : fRegistered)
                                                 if (command->GetCommand() == inID) {
                                                     *outExisted = true;
                                                     return command;
                                                 }
                                             auto* command = new VLayoutCommandImpl(inID, inName, inKind, inControlID);
                                             fRegistered.push_back(command);
                                             return command;
                                         });
    if (!fRegistered.empty()) {
        fByNumber.assign(size_t(fHighest) + 1, nullptr);
        for (VLayoutCommandImpl* command : fRegistered)
            fByNumber[size_t(command->GetCommand())] = command;
        for (size_t i = 0; i < fByNumber.size(); ++i)
            if (fByNumber[i] == nullptr)
                fByNumber[i] = new VLayoutCommandImpl(int32_t(i), VString("fake"), FourCC("XBUT"), 2000);
    }
    if (fLog.fEnabled)
        PropList_CheckObjects(inDescription, *this, fLog);
    return read;
}

VLayoutCommandImpl* VLayoutCommandMgrImpl::FindCommandImpl(int32_t inID) const
{
    if (inID < 0 || size_t(inID) >= fByNumber.size())
        return nullptr;
    return fByNumber[size_t(inID)];
}

VLayoutCommand* VLayoutCommandMgrImpl::FindCommand(int32_t inID) const { return FindCommandImpl(inID); }

bool VLayoutCommandMgrImpl::FindCommand(int32_t inID, VLayoutCommand** outCommand) const
{
    VLayoutCommand* command = FindCommand(inID);
    if (outCommand != nullptr)
        *outCommand = command;
    return command != nullptr;
}

VLayoutCommand* VLayoutCommandMgrImpl::GetNthCommand(int32_t inIndex)
{
    return inIndex >= 0 && size_t(inIndex) < fRegistered.size() ? fRegistered[size_t(inIndex)] : nullptr;
}

void VLayoutCommandMgrImpl::ResetCommandStatus(int32_t inStatus)
{
    for (VLayoutCommandImpl* command : fRegistered)
        command->SetHandlerStatus(inStatus);
}

void VLayoutCommandMgrImpl::SetCommandStatus(int32_t inID, int32_t inStatus)
{
    if (VLayoutCommandImpl* command = FindCommandImpl(inID))
        command->SetHandlerStatus(inStatus);
}

int32_t VLayoutCommandMgrImpl::GetCommandStatus(int32_t inID) const
{
    const VLayoutCommandImpl* command = FindCommandImpl(inID);
    return command != nullptr ? command->GetHandlerStatus() : PropNeverHandled;
}

int32_t VLayoutCommandMgrImpl::MakePropsVisible(VLayoutPropertyTheme& ioTheme,
                                                VLayoutPropertyThemeFilter::DisablingOptions inOptions, bool inReset)
{
    return PropList_MakePropsVisible(fSynonyms, ioTheme, inOptions, inReset);
}

}   // namespace ovak
