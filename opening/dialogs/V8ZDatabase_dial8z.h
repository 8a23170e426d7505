// The built-in dialogs' database: the forms of the system's own dialogs,
// kept in resources rather than in a structure file. Its forms come from
// its components, internal components whose folders hold one JSON form
// description per dialog ("<Resources>/Internal Components/<component>/
// Forms/<form name>.json"). The application's base is `gDatabase_dial8z`;
// a plug-in that brings dialogs has one of its own.
// Thread rule: opened once at start-up on the main task; read-only after.
#pragma once

#include <memory>

#include <map>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "language/definition/V8ZConstantsManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CPseudoResContainer;
class VFolder;
class VDB8ZTableProxy;

// One form of a built-in dialog as its description gives it: the window
// title, whether it resizes, its pages, its variables with their initial
// values (whose JSON type is the variable's kind) and its objects.
class VDialogFormInfo : public VObject, public IRefCountable {
public:
    struct Object {
        VString fName;
        VString fType;       // "button", "thermometer", "text", "input", "picture", ...
        VString fVariable;   // the variable it shows, or empty
        VString fTitle;
        VString fAction;     // the standard action it fires ("accept", "cancel") or a user action name
        VString fAreaKind;   // a plug-in area's kind ("pluginAreaKind"), or empty
        // The group of a radio button ("radioGroup"): choosing one clears
        // the others of its group; empty puts it in the dialog's one group.
        VString fRadioGroup;
        int16_t fPage = 0;   // 0: every page
        bool fVisible = true;
        bool fEnabled = true;
        // An entry of several lines ("multiline": true), where Return
        // starts a new line.
        bool fMultiline = false;
        // The picture of a tool bar's button ("icon"), and of each choice of
        // a tool bar's pop-up ("icons", one a choice; an empty one leaves
        // its choice without a button): files of the application's
        // resources folder.
        VString fIcon;
        std::vector<VString> fIcons;
        // The height an area of the window's width asks ("height"; 0: the
        // layout's own).
        double fHeight = 0;
    };

    // A form from its JSON description; null (error pushed) when the
    // description lacks a name or declares something malformed.
    static VDialogFormInfo* CreateFromDescription(const VJSONObject& inDescription, V8ZDatabase* inDatabase);

    const VString& GetName() const { return fName; }
    const VString& GetWindowTitle() const { return fWindowTitle; }
    bool IsResizable() const { return fResizable; }
    // Whether its window lays it out as a compact tool bar over an area
    // that takes the rest of the window ("layout": "toolbar").
    bool IsToolbarLayout() const { return fToolbarLayout; }
    int16_t GetPageCount() const { return fPageCount; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    const VJSONObject* GetVariables() const { return fVariables.Get(); }
    const std::vector<Object>& GetObjects() const { return fObjects; }

private:
    VDialogFormInfo() = default;

    VString fName;
    VString fWindowTitle;
    bool fResizable = false;
    bool fToolbarLayout = false;
    int16_t fPageCount = 1;
    V8ZDatabase* fDatabase = nullptr;   // the component holding the form; outlives it
    VRefPtr<VJSONObject> fVariables;
    std::vector<Object> fObjects;
};

// An internal component of the built-in dialogs' base: a folder of forms.
class VDialogFormsComponent : public V8ZDatabase {
public:
    // Reads every "Forms/*.json" of the component folder; null (error
    // pushed) when the folder has no forms folder or a form is malformed.
    static VDialogFormsComponent* Open(const std::string& inComponentFolder, V8ZDatabase* inHost);

    void GetName(VString& outName, bool inWithoutExtension) const override { outName = fName; }
    void GetID(VString& outID) const override { (outID = "/") += fName; }
    V8ZDatabase* GetHostDatabase() const { return fHost; }
    // The project form of that name, retained; null when none.
    VDialogFormInfo* RetainForm(const VString& inFormName) const;
    size_t GetFormCount() const { return fForms.size(); }

private:
    VDialogFormsComponent() = default;

    VString fName;
    V8ZDatabase* fHost = nullptr;
    std::map<std::u16string, VRefPtr<VDialogFormInfo>> fForms;
};

// Has the smart constants of command parameters read the constants of the
// open databases (installed with the built-in dialogs' base).
void opening_InstallSmartConstantsHost();

class V8ZDatabase_dial8z : public V8ZDatabase {
public:
    ~V8ZDatabase_dial8z() override;

    // The application's base on the application's resources folder (set
    // at start-up, see V8ZLocalizationManager::SetApplicationResourcesFolder);
    // null (errors pushed) when it cannot be opened.
    static V8ZDatabase_dial8z* OpenFor8Z(CPseudoResContainer* inResourceChain, V8ZLocalizationManager* inLocalization,
                                         V8ZLocalizationManager* inLocalizationForLanguage);
    // A base on an explicit resources folder; a non-empty plug-in name makes
    // it the base of that plug-in. A resource chain (not owned; it outlives
    // the base) holds the dialogs' style sheets.
    static V8ZDatabase_dial8z* OpenFromFolder(VFolder* inResourcesFolder, V8ZLocalizationManager* inLocalization,
                                              const VString& inPluginName = VString(),
                                              CPseudoResContainer* inResourceChain = nullptr);

    // What the design layer gives each base as it opens (its style sheet
    // manager) and takes back as it goes; installed at start-up
    // (InstallDialogDesignHooks). Without them a base has no manager.
    using DesignHook = void (*)(V8ZDatabase_dial8z*);
    static void SetDesignHooks(DesignHook inInit, DesignHook inDrop);

    bool IsDial8Z() const { return true; }
    bool IsDial8ZForPlugin() const { return !fPluginName.IsEmpty(); }
    V8ZDatabase* GetHostDatabase() { return this; }
    bool IsDebuggerAllowed(int) const override { return false; }
    // Binary forms are never loaded through this base: -5 and no form.
    int32_t LoadFormForRuntime(VDB8ZTableProxy* inTable, int32_t, int32_t, void** outForm) const;
    // A plug-in's base makes no language contexts for processes.
    bool CanCreateProcessLanguageContexts() const { return !IsDial8ZForPlugin(); }

    void GetName(VString& outName, bool inWithoutExtension) const override;
    void GetID(VString& outID) const override;
    V8ZLocalizationManager* GetLocalizationManager() const override { return fLocalization.Get(); }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        return fLocalization && fLocalization->LocalizeStrSharpCode(inList, inIndex, outText);
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        return fLocalization && fLocalization->LocalizeStringWithKey(inKey, outText);
    }
    void GetComponents(std::vector<V8ZDatabase*>& outComponents) const override;
    bool GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const override;
    VFolder* RetainResourcesFolder() const;

    // The constants of the application's built-in lists ("x-8ZK#" groups of
    // its XLIFF files); a plug-in's base chains the application base's
    // lists first. Every host database's manager starts from these.
    const V8ZConstantsManager* GetConstantsManager() const override { return fConstants.get(); }

private:
    V8ZDatabase_dial8z() = default;
    [[nodiscard]] bool _Open(VFolder* inResourcesFolder);
    // Builds the constants manager from the localization managers; always
    // succeeds (a base without constants has an empty manager).
    void _Init_Constants();
    // The style sheets of the dialogs, through the design hook.
    void _Init_StyleSheetManager();

    VString fPluginName;
    VRefPtr<VFolder> fResourcesFolder;
    VRefPtr<V8ZLocalizationManager> fLocalization;
    VRefPtr<V8ZLocalizationManager> fLocalizationForLanguage;
    std::vector<VRefPtr<VDialogFormsComponent>> fComponents;
    std::unique_ptr<V8ZConstantsManager> fConstants;
};

}  // namespace ovak
