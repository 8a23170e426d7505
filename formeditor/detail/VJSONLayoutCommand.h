// VJSONLayoutCommand: one property of the project form editor's property
// list as it travels between the list and an object: the property id, its
// value as JSON, whether the value is the type's default, and an error mark
// that the list shows in red when the object refused the value. With a
// control object attached (the row's control, from the description's
// "controls") every setter also writes the control's "value", and
// UpdateValueWithJSON reads it back after the list edited it.
// VJSONLayoutCommandMgr: every command of a project form document, made
// from the "thems" of the project editor's description.
// Thread rule: belongs to the task of the form editor.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "formeditor/shared/detail/VLayoutCommand.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class LayoutEditor_Globals_JSONForm;
class V8ZDatabase;
class VChoiceListEx;
class VJSONLayoutProp;

class VJSONLayoutCommand : public VLayoutCommand {
public:
    explicit VJSONLayoutCommand(int32_t inCommand = 0) : fCommand(inCommand) {}
    VJSONLayoutCommand(int32_t inCommand, const VString& inName, uint32_t inControlKind, int32_t inControlID)
        : fCommand(inCommand), fName(inName), fControlKind(inControlKind), fControlID(inControlID)
    {}
    ~VJSONLayoutCommand() override;
    // A copy shares the control object and the lists the original does not
    // own; lists the original owns are not copied.
    VJSONLayoutCommand(const VJSONLayoutCommand& inOther);
    VJSONLayoutCommand& operator=(const VJSONLayoutCommand& inOther);

    int32_t GetCommand() const override { return fCommand; }
    void SetCommand(int32_t) override {}

    const VJSONValue& GetJSONValue() const { return fValue; }
    // The JSON command keeps no toolbox value.
    int32_t GetValue(VValueSingle&) const override { return 0; }
    const VValueSingle* GetValue() const override { return nullptr; }
    // 1 a boolean, 4 a number, 10 a string, -1 anything else.
    int32_t GetValueKind() const override;
    // The value kind the control expects (-1 without control).
    int16_t GetJSONValueKind() const { return fJSONValueKind; }
    bool GetBool() const;
    // The number truncated toward zero (booleans 0 and 1, others 0).
    int32_t GetLong() const override;
    // The text of the value (empty for null and undefined).
    VString GetString() const;
    void GetString(VString& outValue) const override { outValue = GetString(); }

    // The slot's value (its raw JSON value when the slot is in error), its
    // default mark, and its error mark unless one is already set.
    void SetValue(const VJSONLayoutProp& inSlot);
    void UpdateDefaultValueState(const VJSONLayoutProp& inSlot);
    // inRawText: the value is shown as it is, not matched against a list.
    void SetValue(const VJSONValue& inValue, bool inRawText);
    void SetValue(VValueSingle* inValue, unsigned char inAdopt, RedrawMode inMode) override;
    void SetBool(bool inValue, bool inRedraw);
    void SetLong(int32_t inValue, bool inRedraw);
    void SetString(const VString& inValue, bool inRedraw);
    void SetNull(bool inRedraw);
    void SetLong(int32_t inValue, RedrawMode) override { SetLong(inValue, true); }
    void SetString(const VString& inValue, RedrawMode) override { SetString(inValue, true); }
    void SetNull(RedrawMode) override { SetNull(true); }
    bool IsNull() const override { return fValue.IsUndefined() || fValue.IsNull(); }

    // ---- The choice list the row offers
    // How the list's entries stand for the value: 0 the display text,
    // 1 the entries' JSON values, 2 the entries' numbers.
    enum eChoiceListExMode : int { eChoiceList_Suggest = 0, eChoiceList_Values = 1, eChoiceList_Positions = 2 };
    // inNotOwned: the list stays its owner's.
    void SetChoiceListEx(VChoiceListEx* inList, eChoiceListExMode inMode, bool inNotOwned, bool inObjectDependent);
    void SetChoiceListEx(VChoiceListEx* inList, bool inNotOwned, bool inObjectDependent)
    {
        SetChoiceListEx(inList, fChoiceMode, inNotOwned, inObjectDependent);
    }
    // Null when the row offers none; *outObjectDependent tells whether the
    // list depends on the object.
    VChoiceListEx* GetChoiceListEx(bool* outObjectDependent) const;
    eChoiceListExMode GetChoiceListMode() const { return fChoiceMode; }
    // The value's 1-based position in the list; false when it is absent or
    // there is no list.
    bool FindValueInChoiceListEx(const VJSONValue& inValue, int* outIndex) const;
    // Through the extended list: the entry shown as *inDisplay gives its
    // JSON value's text (outText) and its binary value; without a display
    // text the command's own value is looked up by the list's mode (a
    // suggestion by its text, a value for its binary value, a position for
    // its JSON value). False without an extended list or a match.
    bool FindValueInChoiceListEx(const VString* inDisplay, VString& outText, int32_t& outBinary) const;
    VArrayValue* GetChoiceList() const override { return fPlainList; }
    void SetChoiceList(VArrayValue* inList, unsigned char inNotOwned) override;
    // Writes the list's choices into the control.
    void SynchronizeChoiceList() override;
    void SynchronizeChoiceListEx();
    bool ChoiceListExNeedsSync() const;
    void SetChoiceListCurrent(int32_t inIndex) override;
    int32_t GetChoiceListCurrent() const override;
    void SetValueFromChoiceList(int32_t inIndex, RedrawMode inMode) override;
    void SetValueFromChoiceListBinaryValue(int inValue, bool inRedraw);
    void SetValueFromChoiceListJSONValue(const VJSONValue& inValue, bool inRedraw);
    // The text as a JSON string.
    void SetValueFromChoiceListJSONValue(const VString& inValue, bool inRedraw)
    {
        SetValueFromChoiceListJSONValue(VJSONValue(inValue), inRedraw);
    }
    int32_t FindValueInChoiceList(const VValueSingle* inValue) const override;

    bool IsDefault() const { return fDefault; }
    void SetDefault(bool inDefault) { fDefault = inDefault; }
    int GetError() const { return fError; }
    void SetError(int inError) { fError = inError; }
    // The list redraws the property's row.
    bool NeedsRedraw() const { return fRedraw; }

    // ---- The row
    bool IsEnabled() const override { return fEnabled; }
    void SetEnabled(unsigned char inEnabled, RedrawMode) override { fEnabled = inEnabled != 0; }
    void SetName(const VString& inName, RedrawMode) override { fName = inName; }
    void GetName(VString& outName) const override { outName = fName; }
    const VString& GetName() const { return fName; }
    void GetControlInfo(uint32_t& outKind, int32_t& outID) const override
    {
        outKind = fControlKind;
        outID = fControlID;
    }
    void SetHandlerStatus(int32_t inStatus) override { fHandlerStatus = inStatus; }
    int32_t GetHandlerStatus() const override { return fHandlerStatus; }
    void Attach_JSONObject(VJSONObject* inObject) override;
    VJSONObject* GetJSONObject(bool inUnused = false) const { return fControl.Get(); }
    int32_t GetSubCommandID() const;
    // Reads the value back from the control after the list edited it.
    void UpdateValueWithJSON(VJSONObject* inSource);
    // A colour chooser's CSS text.
    void UpdateColorChooserControl(const VString& inCSS);

private:
    void _DropLists();
    void _InitWithJSON();
    void _WriteControlValue(const VJSONValue& inValue);

    int32_t fCommand;
    VString fName;
    VJSONValue fValue;
    bool fDefault = false;
    int fError = 0;
    bool fRedraw = false;
    bool fOwnsLists = true;
    VArrayValue* fPlainList = nullptr;
    VChoiceListEx* fChoiceList = nullptr;
    eChoiceListExMode fChoiceMode = eChoiceList_Suggest;
    bool fObjectDependent = false;
    bool fAutoSort = false;
    int32_t fHandlerStatus = PropCouldBeHandled;
    bool fEnabled = false;
    uint32_t fControlKind = 0;
    int32_t fControlID = -1;
    int16_t fJSONValueKind = -1;
    VRefPtr<VJSONObject> fControl;
    bool fInverted = false;
    int32_t fSyncCount = -1;
};

class VJSONLayoutCommandMgr : public VLayoutCommandMgr {
public:
    explicit VJSONLayoutCommandMgr(int16_t inUnused = -1);
    ~VJSONLayoutCommandMgr() override;
    VJSONLayoutCommandMgr(const VJSONLayoutCommandMgr&) = delete;
    VJSONLayoutCommandMgr& operator=(const VJSONLayoutCommandMgr&) = delete;

    // A manager read from the project editor's description, its controls
    // attached and, with inBuildValues, the editor's shared lists given to
    // the commands that use them (never null; the caller owns it).
    static VJSONLayoutCommandMgr* Create(V8ZDatabase* inDatabase, bool inBuildValues);
    // The same from a given description and globals (null: none).
    static VJSONLayoutCommandMgr* Create(V8ZDatabase* inDatabase, const VJSONValue* inDescription,
                                         LayoutEditor_Globals_JSONForm* inGlobals);
    bool InitFromJSON(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                      V8ZDatabase* inDatabase);
    void BuildCommandValue(LayoutEditor_Globals_JSONForm& inGlobals);

    VLayoutCommand* FindCommand(int32_t inID) const override { return FindJSONCommand(inID); }
    bool FindCommand(int32_t inID, VLayoutCommand** outCommand) const override;
    VJSONLayoutCommand* FindJSONCommand(int32_t inID) const;
    VLayoutCommand* AddCommand(int32_t, const VString&, uint32_t, int32_t) override { return nullptr; }
    int32_t GetCommandCount() const override { return int32_t(fRegistered.size()); }
    VLayoutCommand* GetNthCommand(int32_t inIndex) override;

    void ResetCommandStatus(int32_t inStatus);
    void SetCommandStatus(int32_t inID, int32_t inStatus);
    int32_t GetCommandStatus(int32_t inID) const;
    int32_t MakePropsVisible(VLayoutPropertyTheme& ioTheme, VLayoutPropertyThemeFilter::DisablingOptions inOptions,
                             bool inReset);
    // Every command's name by id, the "fake" fillers left out.
    void CopyCommandsNames(std::map<int, VString>& outNames) const;
    size_t GetTableSize() const { return fTable.size(); }
    // The highest command number the description gives (-1 for none).
    int32_t GetHighestCommand() const { return fHighest; }

    void SetLogError(bool inOn) { fLog.fEnabled = inOn; }
    VPropListErrorLogger& GetLog() { return fLog; }

private:
    std::vector<VJSONLayoutCommand*> fRegistered;
    std::vector<VJSONLayoutCommand*> fTable;
    VSynonymProperties fSynonyms;
    VPropListErrorLogger fLog;
    int32_t fHighest = -1;
};

}   // namespace ovak
