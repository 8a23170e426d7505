// The JSON form editor's shared state: the choice lists the property list
// offers by name (formats, visibility, alignments, help tips, actions...),
// the property ids each object kind lists, and the base names of new
// objects.
// VChoiceListEx: one such list: its entries, each a JSON value and the
// label the list shows, in order.
// Thread rule: made once (Init) and read by the task of the form editor;
// the lists change only through their owner's Set and Synchronize calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "formeditor/detail/VFormEditorPref.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VJSONLayoutDocument;
class VPreferences;

class VChoiceListEx {
public:
    // One entry: the text shown (fLabel), what a project form stores
    // (fValue; an array stands for several equivalent values, its first
    // element the one written) and what a binary form stores (fEnum). An
    // entry shown as "-" is a separator line that no lookup finds.
    struct Entry {
        VJSONValue fValue;
        VString fLabel;
        int32_t fEnum = 0;
        bool IsSeparator() const { return fLabel.GetLength() == 1 && fLabel[0] == '-'; }
    };
    VChoiceListEx() = default;
    explicit VChoiceListEx(std::vector<Entry> inEntries) : fEntries(std::move(inEntries)) {}
    // Copies clone object and array values and the display array.
    VChoiceListEx(const VChoiceListEx& inOther);
    VChoiceListEx& operator=(const VChoiceListEx& inOther);
    VChoiceListEx* Clone() const { return new VChoiceListEx(*this); }

    const std::vector<Entry>& GetEntries() const { return fEntries; }
    void SetEntries(std::vector<Entry> inEntries)
    {
        fEntries = std::move(inEntries);
        fSorted = false;
        ++fStamp;
    }
    int GetCount() const { return int(fEntries.size()); }
    // Changes with every new content.
    uint32_t GetStamp() const { return fStamp; }

    // ---- Adding. The display text of AppendValue and InsertValue is the
    // localized text of the key (the key itself when there is none); the
    // others take it as given. InsertValue puts the entry before entry
    // inIndex (1-based); index 1 of an empty list appends, other indexes
    // outside the list add nothing. None of them touches the display array.
    void AppendValue(const VString& inKey, const VJSONValue& inValue, int inBinary);
    void AppendValue(const VString& inKey, const VString& inValue, int inBinary);
    void InsertValue(int inIndex, const VString& inKey, const VJSONValue& inValue, int inBinary);
    void InsertValue(int inIndex, const VString& inKey, const VString& inValue, int inBinary);
    void AppendValueDontLocalize(const VString& inDisplay, const VJSONValue& inValue, int inBinary);
    void AppendValueDontLocalize(const VString& inDisplay, const VString& inValue, int inBinary);
    void InsertValueDontLocalize(int inIndex, const VString& inDisplay, const VJSONValue& inValue, int inBinary);
    void InsertValueDontLocalize(int inIndex, const VString& inDisplay, const VString& inValue, int inBinary);
    // Appends the other list's entries (their values shared).
    void AppendChoiceList(const VChoiceListEx& inOther);
    void Clear();

    // ---- Reading by 1-based index (the caller keeps it within the list).
    void GetDisplayValue(VString& outText, int inIndex) const { outText = fEntries[size_t(inIndex - 1)].fLabel; }
    int32_t GetDisplayValueAsInteger(int inIndex) const;
    double GetDisplayValueAsReal(int inIndex) const;
    void GetJSONProp(VJSONValue& outValue, int inIndex) const { outValue = fEntries[size_t(inIndex - 1)].fValue; }
    void GetBinaryProp(int& outValue, int inIndex) const { outValue = fEntries[size_t(inIndex - 1)].fEnum; }
    // Ignored outside 1 to the count.
    void SetBinaryProp(int inValue, int inIndex);

    // ---- Finding: the 1-based index of the first entry that is no
    // separator and matches, 0 when none. Display texts compare exactly or
    // case and diacritics aside; JSON values by kind (null, booleans and
    // undefined by kind alone, strings exactly, numbers by value, objects
    // by their "$ref"), an array entry matching by any of its elements.
    int IndexFromDisplayValue(const VString& inText, bool inExact) const;
    int IndexFromBinaryProp(int inValue) const;
    int IndexFromJSONProp(const VJSONValue& inValue) const;

    // ---- Converting through the first match; false when none.
    bool FindDisplayValue(const VString& inText, VJSONValue& outJSON, int& outBinary, bool inExact) const;
    bool BinaryPropFromDisplayValue(const VString& inText, int& outValue, bool inExact) const;
    bool BinaryPropFromJSONProp(const VJSONValue& inValue, int& outValue) const;
    // An array value gives its first element when it holds more than one
    // (a shorter array leaves outValue as it was).
    bool JSONPropFromDisplayValue(const VString& inText, VJSONValue& outValue, bool inExact) const;
    bool JSONPropFromBinaryProp(int inValue, VJSONValue& outValue) const;
    bool DisplayValueFromBinaryProp(int inValue, VString& outText) const;
    bool DisplayValueFromJSONProp(const VJSONValue& inValue, VString& outText) const;

    // ---- Keeps the entries the other list also has, by binary value, by
    // display text (exactly) or by JSON value. Against a much shorter list
    // (three times its count still below this one's) the result takes the
    // other list's order; otherwise this list's order stays.
    void Intersect_Binary(const VChoiceListEx& inOther, bool inUnused);
    void Intersect_Display(const VChoiceListEx& inOther, bool inUnused);
    void Intersect_JSON(const VChoiceListEx& inOther, bool inUnused);

    // By display text, diacritics aside; nothing when already sorted.
    void Sort(bool inUnused);
    bool IsSorted() const { return fSorted; }
    // The display texts in entry order, for the property list; made by
    // BuildSynchronizedArrayCache and kept in step by the operations that
    // rebuild it (null until then).
    void BuildSynchronizedArrayCache();
    VJSONArray* GetDisplayArray() const { return fDisplay.Get(); }

    // The lookups' predicates.
    struct _FindByDisplayName {
        const VString& fText;
        bool fExact;
        bool operator()(const Entry& inEntry) const;
    };
    struct _FindByJSONValue {
        explicit _FindByJSONValue(const VJSONValue& inValue);
        bool operator()(const Entry& inEntry) const;
        VJSONValue fValue;
        VString fReference;
        bool fHasReference = false;
    };

private:
    enum class eKey { kBinary, kDisplay, kJSON };
    void _Intersect(const VChoiceListEx& inOther, eKey inKey);
    bool _OtherHas(const Entry& inEntry, eKey inKey) const;
    void _Added();
    void _RebuildDisplay();

    std::vector<Entry> fEntries;
    uint32_t fStamp = 1;
    bool fSorted = false;
    VRefPtr<VJSONArray> fDisplay;
};

class LayoutEditor_Globals_JSONForm {
public:
    // The property list definition, a JSON file of the application's
    // resources (the editor manager names "PropertyListJson.json"), with the
    // rows of the kinds' own files (VFormObjectKindFiles.h) after its own.
    explicit LayoutEditor_Globals_JSONForm(const VString& inDefinitionFile = VString("PropertyListJson.json"));

    // Builds the definition's lists and kinds and the built-in lists, once.
    // A missing or invalid definition leaves the built-in lists alone.
    void Init(bool inUnused);
    bool IsInitialized() const { return fInitialized; }
    // The definition read (undefined when there is none).
    const VJSONValue& GetDefinition() const { return fDefinition; }
    // The array at the top of the definition under the key, or null.
    VJSONArray* _GetJSONArray(const VString& inKey) const;
    // The largest number in the arrays under the key of the array's
    // objects, truncated, never below 633.
    static int32_t GetMaxProp(const VJSONArray* inArray, const VString& inKey);
    // The property list's interface preferences, kept in the application's
    // preferences under "internal_prefs_8z/layout_editor_json" (each true
    // by default).
    struct UIPrefs {
        bool fShowProps = true, fUseThemes = true, fShowMore = true, fFoldTools = true;
        bool operator==(const UIPrefs&) const = default;
    };
    UIPrefs& GetUIPrefs() { return fUIPrefs; }
    // Reads them (none: the defaults).
    void LoadUIPrefs(const VPreferences* inPreferences);
    // Writes those that changed since they were read; true when any did.
    bool SaveUIPrefs(VPreferences* inPreferences);
    // The names of the property commands the definition describes, taken
    // from a command manager made on it (nothing without a definition).
    void LoadCommandNames();
    // The name of a property's command, as the property list shows it (the
    // title of undo steps); empty for a property no command has.
    VString GetCommandName(int32_t inID);
    // The name of an object kind (1 to 45, 100 a plug-in area, and from
    // kFirstAddedKind to 99 the kinds added since, whose own files bring
    // their rows) or of a list box part (1001 to 1003); empty when the
    // definition names none.
    static constexpr int kFirstAddedKind = 46;
    VString GetKindName(int inKind) const;
    // The kind families: 1 shapes, 2 pictures, 3 texts, 4 fields and
    // inputs, 5 buttons, 6 lists, 7 pop-ups, 8 indicators, 9 plug-in areas
    // (-1 stands for an empty name).
    static constexpr int kKindFamilies = 9;
    const std::vector<int32_t>* GetKindFamily(int inFamily) const { return GetTransformKindList(inFamily - 1); }

    // Null for an unknown name.
    VChoiceListEx* GetChoiceListEx(const VString& inName) const;
    void SetChoiceListEx(const VString& inName, std::vector<VChoiceListEx::Entry> inEntries);

    // "tooltip": the none entry, then "-" and the database's help tips by
    // name, each standing for a reference ("$ref") into the project's tips
    // file; true when the list changed.
    static constexpr const char* kToolTips = "tooltip";
    bool Synchronize_ToolTips(V8ZDatabase* inDatabase);
    // "OP_EntryFilter": the database's entry filters by name, each standing
    // for "|" and its name, then "-" when there is one. True when the list
    // changed (its stamp then moves on); a missing list is left missing.
    bool Synchronize_Filters(V8ZDatabase* inDatabase);
    // The display formats: "textFormat" (170) and "numberFormat" (171),
    // each the database's entry filters by name standing for "|" and the
    // name, then "-" when there is one, then the predefined formats of the
    // application (texts, numbers). True when either changed.
    static constexpr const char* kTextFormats = "textFormat";
    static constexpr const char* kNumberFormats = "numberFormat";
    bool Synchronize_Formats(V8ZDatabase* inDatabase);
    // "menuBar": the none entry (no menu bar), then "-" and the database's
    // menu bars by name in bar order. True when it changed.
    static constexpr const char* kMenuBars = "menuBar";
    bool Synchronize_MenuBars(V8ZDatabase* inDatabase);
    // "OP_FormSizing": automatic size (1), fixed size (2), then the names
    // of the form's objects that may anchor its size.
    void Synchronize_SizingNames(const std::vector<VString>& inNames);
    // "EnumList" and "EnumListEmbedded" from the database's choice lists
    // by name, each entry a reference ("$ref") into the project's lists
    // file. "EnumList" starts with the none entry; "EnumListEmbedded"
    // starts with the none entry, "<Static List>" (-2) and "-" (-3), and
    // without any choice list ends with "<Open List Editor>" (-4). True
    // when either list changed.
    bool Synchronize_Enums(V8ZDatabase* inDatabase);
    // The lists a subform picks its forms from, for a table of the
    // document's database (0: the project forms): "subform::detailForms"
    // (a table's forms of kinds 0, 1 and 3, else every project form) and
    // "subform::listForms" (a table's forms of kinds 0, 2 and 4) or
    // "subform::projectForms". Built again only for another table or
    // database, or after ForgetSubformTable.
    static constexpr const char* kSubformDetailForms = "subform::detailForms";
    static constexpr const char* kSubformListForms = "subform::listForms";
    static constexpr const char* kSubformProjectForms = "subform::projectForms";
    void Synchronize_SubformTable(short inTable, const VJSONLayoutDocument& inDocument);
    void ForgetSubformTable() { fSubformTable = -1; }
    // The tables a form picks from, each entry the table's name standing
    // for [name, number] with the number as its binary value: "tables"
    // (every table in table number order), "baseFormTables" and
    // "subformTables" (the none entry, then the tables by name). Built
    // again for another database, after the tables were said to have
    // changed or when the database's structure stamp moved; true when
    // they were.
    static constexpr const char* kTablesList = "tables";
    static constexpr const char* kBaseFormTables = "baseFormTables";
    static constexpr const char* kSubformTables = "subformTables";
    static constexpr const char* kBaseForms = "baseForms";
    bool Synchronize_TablesAndSubforms(V8ZDatabase* inDatabase);
    void Set_TablesHaveChanged(bool inChanged) { fTablesHaveChanged.store(inChanged); }
    // "baseForms": the none entry, then by name the forms of the table of
    // the document's database (0: its project forms) but the document's
    // own. Built again only for another table, database or document; true
    // when it was.
    bool SetBaseFormTable(short inTable, const VJSONLayoutDocument& inDocument);
    // "componentForms": the project forms (of types 0 and 1) of each
    // component of the database, "name (component)", a name taken by an
    // earlier component left out; each component's entries by name, after
    // a "-" once the list has entries. Made anew each time.
    static constexpr const char* kComponentForms = "componentForms";
    void BuildComponentFormList(V8ZDatabase* inHost);
    // The plug-in areas the loaded plug-ins declare (their full names), in
    // table order.
    const std::vector<VString>& GetPluginAreaNames() const { return fPluginAreaNames; }

    // The property ids the list shows for an object kind (and for a
    // sub-object kind). A kind without a definition lists every id.
    void SetControlDefinition(int inKind, std::set<int32_t> inIDs);
    void SetSubObjectDefinition(int inKind, std::set<int32_t> inIDs);
    bool IsListed(int inKind, bool inSubObject, int32_t inID) const;

    // The kinds an object may be turned into: the editor's kind lists
    // (kTransformKindLists of them), each with the names of its kinds, and
    // the names of every object kind.
    static constexpr int kTransformKindLists = 9;
    void SetTransformKindList(int inIndex, std::vector<int32_t> inKinds, VJSONArray* inNames);
    // Null for an index outside the lists.
    const std::vector<int32_t>* GetTransformKindList(int inIndex) const;
    VJSONArray* GetTransformKindNames(const std::vector<int32_t>* inList) const;
    void SetKindNames(int inKind, VJSONArray* inNames);
    VJSONArray* GetKindNames(int inKind) const;

private:
    void _LoadPropList();
    void _LoadChoiceListEx();
    void _LoadFormObjects();
    void _InitChoiceListEx();
    void _InitFontListEx();
    // "keyboardDialect": none, then every dialect by its language's name.
    // Made at the list's first read: asking the system for every dialect's
    // name costs more than all the other lists, and most changes never
    // show it.
    void _InitDialectEx();
    // "action" and the "<kind>::action" lists: the standard actions an
    // object of the kind may take, in the action manager's order.
    void _InitStandardActionEx();
    // The plug-in areas: their names, kind names and "PlugIns" entries.
    void _InitPlugins();
    void _InitObjectKind();
    void _InitObjectKindNames();
    // A list made only when the definition gave none of that name.
    void _DefaultList(const char* inName, std::vector<VChoiceListEx::Entry> inEntries);

    VString fDefinitionFile;
    VJSONValue fDefinition;
    std::map<int, VString> fCommandNames;
    UIPrefs fUIPrefs, fUIPrefsRead;
    bool fInitialized = false;
    // Slot k: kind k (1 to 45), slot 46 the plug-in area, 47 and up the
    // plug-in areas the plug-ins declare.
    std::vector<VString> fKindNameSlots;
    // The names of the object kinds past the built-in ones (kFirstAddedKind
    // to 99), which the rows of the kinds' own files bring.
    std::map<int, VString> fAddedKindNames;
    std::vector<VString> fPluginAreaNames;
    VString fSubObjectNames[3];
    struct KindList {
        std::vector<int32_t> fKinds;
        VRefPtr<VJSONArray> fNames;
    };
    KindList fKindLists[kTransformKindLists];
    std::map<int, VRefPtr<VJSONArray>> fKindNames;
    // Mutable: a list made at its first read (the dialects) is added by
    // the const reader.
    mutable std::map<VString, std::unique_ptr<VChoiceListEx>, bool (*)(const VString&, const VString&)> fLists;
    mutable bool fDialectsPending = false;
    std::map<int, std::set<int32_t>> fControls, fSubObjects;
    // The same definitions as bits, for the kinds below kListedKinds and
    // the ids below kListedIDs, read by every property command (IsListed):
    // a kind's bits are there only while it has a definition.
    static constexpr int kListedKinds = 128, kListedIDs = 1024;
    struct ListedBits {
        bool fDefined = false;
        uint64_t fBits[kListedIDs / 64] = {};
    };
    std::vector<ListedBits> fControlBits, fSubObjectBits;
    static void SetListedBits(std::vector<ListedBits>& ioBits, int inKind, const std::set<int32_t>& inIDs);
    short fSubformTable = -1;
    const V8ZDatabase* fSubformDatabase = nullptr;
    // Set by any task (the design lists tell the editors of their changes).
    std::atomic<bool> fTablesHaveChanged{true};
    const V8ZDatabase* fTablesDatabase = nullptr;
    int32_t fTablesStamp = 0;
    short fBaseFormTable = -1;
    const VJSONLayoutDocument* fBaseFormDocument = nullptr;
};

class V8ZDatabase;
class VFilePath;
class VFormInfo;
class VPreferences;
class VJSONLayoutCommand;
class VJSONLayoutCommandMgr;

// The one property list window of the project form editors, as the
// manager knows it (the property list library implements it).
class IFormPropertyList {
public:
    virtual ~IFormPropertyList() = default;
    // The window shows the document (null: none): inRebuild reads the
    // objects again, inSelection tells that the selection changed.
    virtual void UpdateFromLayout(VJSONLayoutDocument* inDocument, bool inRebuild, bool inSelection) = 0;
    // The document's editor goes: a window showing it shows nothing.
    virtual void DocumentGone(const VJSONLayoutDocument* inDocument) = 0;
    // Selects the row of the property; false when none shows it.
    virtual bool SetCurrentSelectedProp(int32_t inProperty) = 0;
    virtual VJSONLayoutCommand* FindCommand(int32_t inProperty) const = 0;
    virtual VJSONLayoutCommandMgr* GetCommandMgr() const = 0;
    // The commands take the shared choice lists again.
    virtual void BuildCommandValues() = 0;
    virtual void BringToFront() {}
    virtual void Redraw() {}
    // Closes the window (it tells the manager, which forgets it).
    virtual void CloseWindow() = 0;
};

// What the manager knows of an open editor window (the window library
// implements it).
class IFormEditorWindow {
public:
    virtual ~IFormEditorWindow() = default;
    // The form file the window edits.
    virtual const VFilePath& GetFormFile() const = 0;
    virtual void BringToFront() = 0;
    // Closes the window (its editor saves as closing asks).
    virtual void CloseWindow() = 0;
    // The editor draws its content again.
    virtual void RedrawEditor() = 0;
};

class VFormEditorMgr_JSON {
public:
    // Null before the first Init and after the last DeInit.
    static VFormEditorMgr_JSON* Get();
    // Makes the manager and its globals at the first call; each call adds
    // a reference. True when the manager exists.
    static bool Init(bool inUnused);
    // Gives one reference back; the last one destroys the manager.
    static void DeInit();

    LayoutEditor_Globals_JSONForm& GetGlobals() { return fGlobals; }
    // The project editor's property-list description (undefined when its
    // file is missing or unparsable).
    const VJSONValue& GetPropertyListDescription() const { return fGlobals.GetDefinition(); }
    // The preferences every editor reads (never null).
    VFormEditorPref* GetPreferences() const { return fPreferences.Get(); }
    // The preferences changed: they are read again and every editor redraws.
    static void DoPreferencesChanged(const VPreferences* inPreferences);
    // The application's preferences: the form editor preferences and the
    // property list's interface preferences are read from them when the
    // manager is made; the latter are written (then inFlush) when it goes.
    static void SetUIPrefsStore(VPreferences* inPreferences, std::function<bool()> inFlush);
    // Every editor window redraws, the binary editor's too.
    static void RefreshAllEditors();

    // ---- Editor windows (most recently registered first)
    void RegisterEditor(IFormEditorWindow* inWindow);
    void UnregisterEditor(IFormEditorWindow* inWindow);
    const std::vector<IFormEditorWindow*>& GetEditors() const { return fEditors; }
    // The first window editing that file, null for none (and for an empty
    // path: binary forms' windows edit no file).
    IFormEditorWindow* FindDelegate(const VFilePath& inFormFile) const;
    // Brings the window editing that file forward; false when none does.
    bool FindAndSelectEditor(const VFilePath& inFormFile);
    // Closes every editor window, the binary editor's too.
    static void CloseAllEditors();
    // A ".json" file that reads as a form.
    static bool IsJSONForm(const VFilePath& inFile);
    // Opens the form file in an editor window, or brings its window
    // forward; false when no window library is installed or the form could
    // not be opened.
    using EditorOpener = bool (*)(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    static void SetEditorOpener(EditorOpener inOpener);
    bool EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    // The binary form editor's windows, kept by their own manager, which
    // installs how these calls reach them: opening a binary form by its
    // descriptor, or a project form of a database by its form number (the
    // window already editing it comes forward), closing and redrawing them
    // all. Without it no binary form opens.
    struct BinaryEditors {
        bool (*fEditForm)(V8ZDatabase* inDatabase, int32_t inFormID) = nullptr;
        bool (*fEditFormInfo)(const VFormInfo* inFormInfo) = nullptr;
        void (*fCloseAll)() = nullptr;
        void (*fRefreshAll)() = nullptr;
    };
    static void SetBinaryEditors(const BinaryEditors& inEditors);
    bool EditBinaryForm(V8ZDatabase* inDatabase, int32_t inFormID);
    bool EditBinaryForm(const VFormInfo* inFormInfo);

    // ---- Window positions ("formWindowPositions.json" of the project's
    // user preferences): keys are the forms' POSIX paths relative to the
    // project folder, values their "left", "top", "width" and "height".
    // The entries already in the file are kept when one is written; values
    // read back are clamped to the screens.
    bool SaveFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile, const VRect& inRect);
    bool LoadFormWindowPosition(V8ZDatabase* inDatabase, const VFilePath& inFormFile, VRect& ioRect);
    static bool _GetFormKey(const VFilePath& inFormFile, V8ZDatabase* inDatabase, VString& outKey);
    // The file itself, for a database whose project is elsewhere (tests).
    static bool SaveFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey, const VRect& inRect);
    static bool LoadFormWindowPositionIn(const VFilePath& inPositionsFile, const VString& inKey, VRect& ioRect);

    // ---- The property list window (one for every project form editor)
    // Makes the window; installed by the property list library.
    using PropertyListMaker = IFormPropertyList* (*)();
    static void SetPropertyListMaker(PropertyListMaker inMaker);
    // Opens the window on the document, or brings it forward with
    // inBringToFront; its values follow the document. True when the window
    // exists afterwards.
    bool ShowPropertyList(VJSONLayoutDocument* inDocument, bool inBringToFront);
    // Closes an open window (the user does not want it any more), else
    // opens it.
    bool ShowHidePropertyList(VJSONLayoutDocument* inDocument);
    void ClosePropertyList();
    // The window is closing: the manager forgets it.
    void PropertyListClosed(IFormPropertyList* inList);
    IFormPropertyList* GetPropertyList() const { return fPropertyList; }
    // Forwarded to the open window; nothing (false, null) without one.
    bool SetCurrentPropInPropertyList(int32_t inProperty);
    VJSONLayoutCommand* FindCommand(int32_t inProperty) const;
    VJSONLayoutCommandMgr* GetPropertyListCommandManager() const;
    void UpdatePropertyListFromLayout(VJSONLayoutDocument* inDocument, bool inRebuild, bool inSelection);
    void PropertyListDocumentGone(const VJSONLayoutDocument* inDocument)
    {
        if (fPropertyList != nullptr)
            fPropertyList->DocumentGone(inDocument);
    }
    void RedrawPropertyList();
    // Whether the user wants the window (the editors open it then).
    bool GetShowPropertyList() const { return fShowPropertyList; }
    void SetShowPropertyList(bool inShow) { fShowPropertyList = inShow; }

private:
    VFormEditorMgr_JSON();
    ~VFormEditorMgr_JSON();
    LayoutEditor_Globals_JSONForm fGlobals;
    VRefPtr<VFormEditorPref> fPreferences;
    std::vector<IFormEditorWindow*> fEditors;
    IFormPropertyList* fPropertyList = nullptr;
    bool fShowPropertyList = true;
    int fReferences = 1;
};

}   // namespace ovak
