// The property commands of the binary form editor: VLayoutCommandImpl keeps
// a toolbox value (colours in the legacy encoding of binary forms, with the
// automatic, none and other markers) and mirrors it into the control JSON
// of its row; VLayoutCommandMgrImpl makes every command from the "thems"
// of a property-list description and keeps them by property number, the
// numbers no theme names filled by "fake" commands.
// Thread rule: as VLayoutCommand.h.
#pragma once

#include <memory>
#include <vector>

#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VValue.h"

namespace ovak {

class V8ZDatabase;

class VLayoutCommandImpl : public VLayoutCommand {
public:
    VLayoutCommandImpl();
    VLayoutCommandImpl(int32_t inProperty, const VString& inName, uint32_t inControlKind, int32_t inControlID);
    ~VLayoutCommandImpl() override;
    VLayoutCommandImpl(const VLayoutCommandImpl&) = delete;
    VLayoutCommandImpl& operator=(const VLayoutCommandImpl&) = delete;

    int32_t GetCommand() const override { return fProperty; }
    void SetCommand(int32_t) override {}
    int32_t GetValue(VValueSingle&) const override { return 0; }
    const VValueSingle* GetValue() const override { return fValue.get(); }
    int32_t GetValueKind() const override;
    void SetValue(VValueSingle* inValue, unsigned char inAdopt, RedrawMode inMode) override;
    void SetValueFromChoiceList(int32_t inIndex, RedrawMode inMode) override;
    int32_t FindValueInChoiceList(const VValueSingle* inValue) const override;
    void SetLong(int32_t inValue, RedrawMode inMode) override;
    void SetString(const VString& inValue, RedrawMode inMode) override;
    int32_t GetLong() const override;
    void GetString(VString& outValue) const override;
    VArrayValue* GetChoiceList() const override { return fChoiceList; }
    void SetChoiceList(VArrayValue* inList, unsigned char inShared) override;
    bool IsEnabled() const override { return fEnabled; }
    void SetEnabled(unsigned char inEnabled, RedrawMode) override { fEnabled = inEnabled != 0; }
    void SetName(const VString& inName, RedrawMode) override { fName = inName; }
    void GetName(VString& outName) const override { outName = fName; }
    void SetNull(RedrawMode inMode) override;
    bool IsNull() const override;
    void SynchronizeChoiceList() override;
    void SetChoiceListCurrent(int32_t inIndex) override;
    int32_t GetChoiceListCurrent() const override;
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
    int16_t GetJSONValueKind() const { return fJSONValueKind; }
    bool IsAutoSort() const { return fAutoSort; }
    // Reads the value back from the control JSON after the cell edited it
    // (the argument is the command's own object).
    void UpdateValueWithJSON(VJSONObject* inObject);

private:
    void _InitWithJSON();
    void _DropChoiceList();
    bool _HasRequiredList() const;
    void _SetValueLong(int32_t inValue);
    void _SetValueString(const VString& inValue);

    int32_t fProperty = 0;
    VString fName;
    std::unique_ptr<VValueSingle> fValue;
    bool fOwnsChoiceList = true;
    VArrayValue* fChoiceList = nullptr;
    bool fAutoSort = false;
    int32_t fHandlerStatus = PropNeverHandled;
    bool fEnabled = false;
    uint32_t fControlKind = 0;
    int32_t fControlID = -1;
    int16_t fJSONValueKind = -1;
    VRefPtr<VJSONObject> fControl;
};

class VLayoutCommandMgrImpl : public VLayoutCommandMgr {
public:
    explicit VLayoutCommandMgrImpl(int16_t inUnused = -1);
    ~VLayoutCommandMgrImpl() override;
    VLayoutCommandMgrImpl(const VLayoutCommandMgrImpl&) = delete;
    VLayoutCommandMgrImpl& operator=(const VLayoutCommandMgrImpl&) = delete;

    // Builds every command from "thems"; true when it is a non-empty array.
    bool InitFromJSON(const VJSONValue* inDescription, std::vector<VLayoutPropertyTheme*>* ioThemes,
                      V8ZDatabase* inDatabase);

    VLayoutCommand* FindCommand(int32_t inID) const override;
    bool FindCommand(int32_t inID, VLayoutCommand** outCommand) const override;
    VLayoutCommand* AddCommand(int32_t, const VString&, uint32_t, int32_t) override { return nullptr; }
    int32_t GetCommandCount() const override { return int32_t(fRegistered.size()); }
    VLayoutCommand* GetNthCommand(int32_t inIndex) override;
    VLayoutCommandImpl* FindCommandImpl(int32_t inID) const;

    void ResetCommandStatus(int32_t inStatus);
    void SetCommandStatus(int32_t inID, int32_t inStatus);
    int32_t GetCommandStatus(int32_t inID) const;
    int32_t MakePropsVisible(VLayoutPropertyTheme& ioTheme, VLayoutPropertyThemeFilter::DisablingOptions inOptions,
                             bool inReset);
    VSynonymProperties& GetSynonyms() { return fSynonyms; }
    int32_t GetHighestID() const { return fHighest; }
    // The size of the by-number table (highest number + 1 once loaded).
    size_t GetTableSize() const { return fByNumber.size(); }

    void SetLogError(bool inOn) { fLog.fEnabled = inOn; }
    void GetLogOutput(VString& outText) const { outText = fLog.fText; }
    void LogDebugDump() {}
    VPropListErrorLogger& GetLog() { return fLog; }

private:
    std::vector<VLayoutCommandImpl*> fRegistered;
    std::vector<VLayoutCommandImpl*> fByNumber;
    VSynonymProperties fSynonyms;
    VPropListErrorLogger fLog;
    int32_t fHighest = -1;
};

}   // namespace ovak
