// VJSONLayoutCommand: one property of the form editor's property list as
// it travels between the list and an object: the property id, its value as
// JSON, whether the value is the type's default, and an error mark that the
// list shows in red when the object refused the value.
// Thread rule: belongs to the task of the form editor.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

namespace ovak {

class VChoiceListEx;
class VJSONLayoutProp;

class VJSONLayoutCommand {
public:
    explicit VJSONLayoutCommand(int32_t inCommand = 0) : fCommand(inCommand) {}

    int32_t GetCommand() const { return fCommand; }

    const VJSONValue& GetJSONValue() const { return fValue; }
    // 1 a boolean, 4 a number, 10 a string, 0 anything else.
    int GetValueKind() const;
    bool GetBool() const;
    // The number truncated toward zero (booleans 0 and 1, others 0).
    int32_t GetLong() const;
    // The text of the value (empty for null and undefined).
    VString GetString() const;

    // The slot's value (its raw JSON value when the slot is in error), its
    // default mark, and its error mark unless one is already set.
    void SetValue(const VJSONLayoutProp& inSlot);
    void SetValue(const VJSONValue& inValue, bool inRedraw);
    void SetBool(bool inValue, bool inRedraw) { SetValue(VJSONValue::Bool(inValue), inRedraw); }
    void SetLong(int32_t inValue, bool inRedraw) { SetValue(VJSONValue(double(inValue)), inRedraw); }
    void SetString(const VString& inValue, bool inRedraw) { SetValue(VJSONValue(inValue), inRedraw); }
    void SetNull(bool inRedraw) { SetValue(VJSONValue(JSON_null), inRedraw); }

    // ---- The choice list the row offers
    // How the list's entries stand for the value: 0 free text with
    // suggestions, 1 the entries' values, 2 the entries' positions.
    enum eChoiceListExMode : int { eChoiceList_Suggest = 0, eChoiceList_Values = 1, eChoiceList_Positions = 2 };
    void SetChoiceListEx(VChoiceListEx* inList, eChoiceListExMode inMode, bool inUnused, bool inObjectDependent);
    // Null when the row offers none; *outObjectDependent tells whether the
    // list depends on the object.
    VChoiceListEx* GetChoiceListEx(bool* outObjectDependent) const;
    eChoiceListExMode GetChoiceListMode() const { return fChoiceMode; }
    // The value's 1-based position in the list; false when it is absent or
    // there is no list.
    bool FindValueInChoiceListEx(const VJSONValue& inValue, int* outIndex) const;
    // The value of a list row given by its number in the list's binary form.
    void SetValueFromChoiceListBinaryValue(int inValue, bool inRedraw) { SetLong(inValue, inRedraw); }
    // True when the list changed since it was attached or last synchronized.
    bool SynchronizeChoiceList();

    bool IsDefault() const { return fDefault; }
    void SetDefault(bool inDefault) { fDefault = inDefault; }
    int GetError() const { return fError; }
    void SetError(int inError) { fError = inError; }
    // The list redraws the property's row.
    bool NeedsRedraw() const { return fRedraw; }

private:
    int32_t fCommand;
    VJSONValue fValue;
    bool fDefault = false;
    int fError = 0;
    bool fRedraw = false;
    VChoiceListEx* fChoiceList = nullptr;
    eChoiceListExMode fChoiceMode = eChoiceList_Suggest;
    bool fObjectDependent = false;
    uint32_t fChoiceStamp = 0;
};

}   // namespace ovak
