// The import and export dialogs ("NEW_IMPORT", "NEW_EXPORT"): a delegate
// sets the form's objects from the dialog model (VIEDialogSettings), turns
// the user's actions into model changes and offers the form's methods three
// private commands ("C_GET_SETTINGS", "C_SET_SETTINGS", "C_BUILD_PREVIEW").
// Lists (settings pages, modes, tables, fields, the character drop-downs)
// are VTree lists whose reference the form variable of the object holds;
// a drop-down's or a tab control's chosen entry is the number variable of
// its name (from 1). Value changes of pop-ups and value fields reach the
// delegate as the action of their object.
// Thread rule: one import/export dialog at a time, in the calling process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "importexport/dialog/detail/VIEDialogSettings.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VTree;
struct runtime8zLink;
}   // namespace ovak

namespace ovak::ie {

// One named choice of a character drop-down: the localization key of its
// label and its characters (null: "Other", typed in the value field). A
// table of choices ends with an entry whose key is null.
struct VImpExpDelimiter {
    const char* fLabel;
    const char* fChars;
};

// What the list of tables and fields is built from: the table at a
// position of the visible tables (below 1: every visible table), many-to-one
// relations followed (four levels at most), the tables sorted by name, the
// virtual structure's titles and visibility, and the field kinds left out
// (each kind + 1; a subtable's 8 also stops subtables).
struct VTableFieldListParams {
    std::vector<int16_t> fVisibleTables;
    int32_t fTablePosition = 0;
    bool fRelated = false;
    bool fSortTables = true;
    bool fVirtualStructure = false;
    std::string fExcluded;
};
// The hierarchical list of the tables and their fields; each field item
// carries "table_id", "field_id" and "field_type".
void NewTableFieldHList(VTree& ioList, const VTableFieldListParams& inParams);

class VIEDialogDelegate : public VObject, public I8ZDialogDelegate {
public:
    VIEDialogDelegate(VIEDialogSettings* inModel, const char* inFormName);
    ~VIEDialogDelegate() override;

    // Runs the dialog on the model; true when the user validated it. A
    // headless run (or one without a presenter) logs it and answers false.
    bool Show();

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    bool DoDialogCanValidate(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

    VIEDialogSettings* GetModel() const { return fModel; }
    // The settings pages of the current format (custom data: the page).
    const VTree* GetPages() const { return fPages.Get(); }
    const VTree* GetFields() const { return fFields.Get(); }
    const VTree* GetFormats() const { return fFormats.Get(); }
    // The forms of the model's table (custom data: "table" and "form").
    const VTree* GetForms() const { return fForms.Get(); }
    const VTree* GetModes() const { return fModes.Get(); }
    // The settings' entries as the form shows them ("l_Entries").
    const VTree* GetEntries() const { return fEntries.Get(); }
    // The n-th entry (from 1) of the format's pages: the last one when the
    // list is shorter, 1 for an empty list.
    int32_t GetAdvancedPage(int32_t inN) const;
    // Builds the preview of the file (import) or of the records (export,
    // their count in "v_SelRec"); true when the field entries changed.
    bool BuildPreview();
    const VIEDialogSettings::Preview& GetPreview() const { return fPreview; }
    // The user clicked the n-th tab of the settings pages.
    void SelectPageTab(int32_t inN);

    // The text of characters in a display format (1 characters, 2 decimal,
    // 3 hexadecimal, codes separated by "/") and the reverse.
    static VString CharsToString(const std::string& inChars, uint8_t inDisplay);
    static std::string StringToChar(const VString& inText, uint8_t inDisplay);

    // Whether the user may change the structure (the new-table box shows
    // only then); the application installs the question, none: allowed.
    static void SetStructureAccessCheck(bool (*inCheck)());
    static bool MayChangeStructure();

    // The dialog being shown and its delegate; null when none is.
    static V8ZDialog* sDialog;
    static VIEDialogDelegate* sDelegate;

    // The private commands of the dialog form's methods.
    static void C_GET_SETTINGS(runtime8zLink* ioLink);
    static void C_SET_SETTINGS(runtime8zLink* ioLink);
    static void C_BUILD_PREVIEW(runtime8zLink* ioLink);

protected:
    virtual bool BrowseFile() = 0;
    virtual void ChangeFormat(uint8_t inOldFormat, uint8_t inNewFormat);
    virtual void SetEnableOK();
    virtual void _FieldsToDlog();
    virtual void _SetFileFormatPopUp();
    // The format of an element of the format pop-up.
    virtual uint8_t FormatOfElement(int32_t inElement) const = 0;

    void IE_GotoPage(int32_t inPage);
    void _UpdateRightSettingsTabs();
    void _SetTablePopUp();
    // The table of element n of the table pop-up (0: none).
    int16_t _PopToTable(int32_t inElement) const;
    void _SetFieldList();
    std::string _ExcludedKinds() const;
    // Form mode: the forms of the model's table, the model's form chosen
    // among them, and the model's entries bound to the form chosen in
    // "l_Form" (its position the number "l_Form_selected").
    void _RebuildFormList();
    void _SetFormList();
    virtual void _FormPreview() {}
    void InitFormPage();
    void _SetEntryList();
    void _FieldButton(const std::string& inAction);
    // Shows the objects of fields mode or of form mode.
    void _ShowModeObjects(bool inFormMode);
    void _SetDTDFields();
    void _RebuildDefaultFields();
    void _FillPlatformPopup();
    void _SelectCurrentPlatformInPopup();
    void _ResetCurrentPlatform();
    // The encodings the format offers (a_Encode), the one of the settings
    // chosen, or the format's default set when the settings' one is not
    // offered.
    void _FillEncodingPopup();
    void _SelectCurrentEncodingInPopup();
    void _ResetCurrentEncoding();
    void _ApplyEncodingChoice();
    int32_t _EncodingPosition(CharSet inSet) const;
    void _SetAlternateDTDFields();
    bool AskDTDFile(VFilePath& outFile);
    // The character drop-downs and their value fields.
    void LoadCharDropDown(const char* inArrayName, const VImpExpDelimiter* inTable);
    void SetCharFromValue(const char* inArrayName, const char* inValueName, const std::string& inChars,
                          const VImpExpDelimiter* inTable);
    bool SetCharFromDrop(const char* inArrayName, const char* inValueName, std::string& outChars,
                         const VImpExpDelimiter* inTable);
    bool SetCharFromVar(const char* inArrayName, const char* inValueName, std::string& outChars,
                        const VImpExpDelimiter* inTable);
    std::string _CharsOf(int inControl) const;
    bool _ApplyCharControl(const std::string& inName);
    void _ShowChars();
    void Refresh();
    bool LoadSettings();
    bool SaveSettings();
    bool Flag(const char* inName);

    VIEDialogSettings* fModel;
    VString fFormName;
    V8ZDialog* fDialog = nullptr;
    uint8_t fTabsFormat = 255;
    VRefPtr<VTree> fPages;
    VRefPtr<VTree> fModes;
    VRefPtr<VTree> fFields;
    VRefPtr<VTree> fForms;
    VRefPtr<VTree> fEntries;
    VRefPtr<VTree> fTables;
    std::map<int16_t, int16_t> fTablePositions;   // table -> position among the visible tables
    VRefPtr<VTree> fFormats;
    VRefPtr<VTree> fPlatforms;
    VRefPtr<VTree> fEncodingList;
    std::vector<CharSet> fEncodings;
    CharSet fDefaultCharSet = VTC_UTF_8;
    std::map<std::string, VRefPtr<VTree>> fCharLists;
    VIEDialogSettings::Preview fPreview;
};

class VIEImportDelegate : public VIEDialogDelegate {
public:
    explicit VIEImportDelegate(VIEDialogSettings* inModel);
    static bool Show(VIEDialogSettings* inModel);
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    bool DoDialogCanValidate(V8ZDialog* inDialog) override;

protected:
    bool BrowseFile() override;
    void SetEnableOK() override;
    void _FieldsToDlog() override;
    void _SetFileFormatPopUp() override;
    uint8_t FormatOfElement(int32_t inElement) const override;
};

class VIEExportDelegate : public VIEDialogDelegate {
public:
    explicit VIEExportDelegate(VIEDialogSettings* inModel);
    static bool Show(VIEDialogSettings* inModel);
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;

protected:
    bool BrowseFile() override;
    uint8_t FormatOfElement(int32_t inElement) const override;
};

}   // namespace ovak::ie
