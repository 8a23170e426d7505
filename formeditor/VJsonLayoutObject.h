// VJsonLayoutObject: the base of the form editor's objects of JSON forms.
// An object's properties live in its JSON definition: it owns the props
// accessor over that JSON, declares the slots every object has ("type",
// "class", the six geometry keys, "visibility", "sizingX", "sizingY"),
// keeps the registry of slots that the generic property protocol serves,
// and mirrors the geometry keys into its rectangle (kept by ::LayoutObject)
// and back. It answers the property list (get, set, reset, undo records),
// names new objects, keeps its method file in step with its name, and
// turns pictures into files of the form's "Images" folder. It also holds
// the enumerations its slots store as words, with the conversions that
// VJSONLayoutProp_StringEnum calls, and the mappings of the horizontal
// alignment to the runtime's codes.
// Widgets derive from this class, bind their own slots in their
// _InitProperties and give their event-flags slot; each widget class
// registers a builder for its "type" word, which CreateFromJSON uses.
// VJsonLayoutObjectIterator walks objects, entering groups and containers.
// Thread rule: an object belongs to the task of the form editor; the
// conversions are stateless.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/detail/VJSONLayoutProp.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "platform/graphics/VFont.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

class V8ZPictureProxy;
class VIObj;
struct BinaryUnion;

namespace ovak {

class V8ZColor;
class VFont;
class VGraphicContext;
class VJSONFontSpec;
class VJSONLayoutDocument;
class VJSONUndo_JSONProp;
class VLayoutNamedSelection;
struct VUndoGeometryStep;
class LayoutEditor_Globals_JSONForm;
class VChoiceListEx;
class VDB8ZTableProxy;
class VEditInPlace;
class VFile;
class VJSONShortcut;
class VPicture;
class VScrap;
struct VLayoutMethodInfo;
struct UserActionRequestCtx;

class VJsonLayoutObject : public ::LayoutObject {
public:
    enum e_visibility : int32_t { e_hidden = 0, e_visible = 1, e_selectedRows = 2, e_unselectedRows = 3 };
    enum e_sizing : int32_t { e_fixed = 1, e_grow = 2, e_move = 3 };
    enum e_textalign_h : int32_t { e_h_automatic = 0, e_left = 1, e_right = 2, e_center = 3, e_h_justify = 4 };
    enum e_textalign_v : int32_t { e_v_automatic = 0, e_top = 1, e_bottom = 2, e_middle = 3, e_v_justify = 4 };
    enum e_contextmenu : int32_t { e_menu_none = 0, e_menu_automatic = 1 };
    enum e_autoyesno : int32_t { e_auto = 1, e_yes = 2, e_no = 3 };
    enum e_wordwrap : int32_t { e_wrap_automatic = 1, e_wrap_normal = 2, e_wrap_none = 3 };
    enum e_printframe : int32_t { e_frame_fixed = 0, e_frame_variable = 1 };
    enum e_borderstyle : int32_t {
        e_border_none = 0,
        e_border_solid = 1,
        e_border_dotted = 2,
        e_border_raised = 3,
        e_border_sunken = 4,
        e_border_double = 5,
        e_border_system = 6
    };
    enum e_dragdropmode : int32_t { e_dd_none = 1, e_dd_automatic = 2, e_dd_custom = 3 };
    enum e_scrollbarmode : int32_t { e_sb_hidden = 0, e_sb_visible = 1, e_sb_automatic = 2 };

    // Prop2Enum: value = the enumeration's default, then the value of the
    // word (compared exactly); false with error 1 for an unknown word.
    // Enum2Prop: the word of the value with error 0, else the fallback word
    // with error 1.
    static bool Prop2Enum(const VString& inWord, e_visibility& outValue, int& outError);
    static const char* Enum2Prop(const e_visibility& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_sizing& outValue, int& outError);
    static const char* Enum2Prop(const e_sizing& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textalign_h& outValue, int& outError);
    static const char* Enum2Prop(const e_textalign_h& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_textalign_v& outValue, int& outError);
    static const char* Enum2Prop(const e_textalign_v& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_contextmenu& outValue, int& outError);
    static const char* Enum2Prop(const e_contextmenu& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_autoyesno& outValue, int& outError);
    static const char* Enum2Prop(const e_autoyesno& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_wordwrap& outValue, int& outError);
    static const char* Enum2Prop(const e_wordwrap& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_printframe& outValue, int& outError);
    static const char* Enum2Prop(const e_printframe& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_borderstyle& outValue, int& outError);
    static const char* Enum2Prop(const e_borderstyle& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_dragdropmode& outValue, int& outError);
    static const char* Enum2Prop(const e_dragdropmode& inValue, int& outError);
    static bool Prop2Enum(const VString& inWord, e_scrollbarmode& outValue, int& outError);
    static const char* Enum2Prop(const e_scrollbarmode& inValue, int& outError);
    // The value kind of "dataSourceTypeHint": an empty word gives 5
    // (undefined) without error; an unknown word or code gives error 1.
    static bool Prop2Enum(const VString& inWord, unsigned char& outValue, int& outError);
    static const char* Enum2Prop(const unsigned char& inValue, int& outError);

    // The horizontal alignment as the font description's justification
    // (8 left, 9 right, 11 center, 100 justify, else 0) and as the
    // toolbox's alignment style (0 left, 2 right, 1 center, 3 justify,
    // else 7).
    static int e_textalign2ObjTextJust(int inAlign);
    static int e_textalign2AlignStyle(int inAlign);

    // ---- The object

    // How the generic property protocol serves a registered property.
    enum : uint32_t {
        kAuto_Set = 0x1,
        kAuto_Get = 0x2,
        kAuto_Reset = 0x4,
        kAuto_CreateUndo = 0x8,
        kAuto_ApplyUndo = 0x10,
        kAuto_RefreshList = 0x20,
        kAuto_RecomputeLimits = 0x40,
        kAuto_Read = 0x80,
        kAuto_TouchGeometry = 0x800,
    };
    struct autoPropData {
        VJSONLayoutProp* slot;
        uint32_t flags;
    };
    // The registered properties by id, in one block in the order of their
    // ids: a look-up on each change reads a line or two of the object's
    // own rather than the nodes of a tree.
    class AutoProps {
    public:
        using Entry = std::pair<ObjectProperty, autoPropData>;
        using const_iterator = std::vector<Entry>::const_iterator;
        using iterator = std::vector<Entry>::iterator;
        iterator begin() { return fEntries.begin(); }
        iterator end() { return fEntries.end(); }
        const_iterator begin() const { return fEntries.begin(); }
        const_iterator end() const { return fEntries.end(); }
        size_t size() const { return fEntries.size(); }
        iterator find(ObjectProperty inID)
        {
            // An id whose bit no registered id shares is not there: the
            // entries (a block of their own) are not read for it.
            if ((fIDBits & IDBit(inID)) == 0)
                return fEntries.end();
            auto it = _LowerBound(inID);
            return it != fEntries.end() && it->first == inID ? it : fEntries.end();
        }
        const autoPropData& at(ObjectProperty inID) const;
        // An id registered already keeps its first entry.
        void emplace(ObjectProperty inID, autoPropData inData);

    private:
        iterator _LowerBound(ObjectProperty inID)
        {
            return std::lower_bound(fEntries.begin(), fEntries.end(), inID,
                                    [](const Entry& inEntry, ObjectProperty inKey) { return inEntry.first < inKey; });
        }
        static uint64_t IDBit(ObjectProperty inID) { return uint64_t(1) << (uint32_t(inID) & 63); }
        std::vector<Entry> fEntries;
        // One bit for each registered id, by the id's last six bits.
        uint64_t fIDBits = 0;
    };
    // Property ids the base serves.
    enum : ObjectProperty {
        kProp_AllProperties = -2,
        kProp_Visibility = 180,
        kProp_ObjectKind = 200,
        kProp_ObjectName = 201,
        kProp_Class = 207,
        kProp_Left = 210,
        kProp_Top = 211,
        kProp_Right = 212,
        kProp_Bottom = 213,
        kProp_Width = 214,
        kProp_Height = 215,
        kProp_SizingX = 216,
        kProp_SizingY = 217,
        kProp_Method = 245,
        kProp_FirstEvent = 355,
        kProp_LastEvent = 415,
    };

    // Live objects.
    static std::atomic<int32_t> sInstanceCount;

    // Over the object's JSON (a new empty object for null) and the defaults
    // of the type it names (VJsonWidgetDefaultForm).
    VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    // Over the JSON and the defaults of that type.
    VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, const VString& inType);
    // A new object of the type, from its template.
    VJsonLayoutObject(VJSONLayoutDocument* inDocument, const VString& inType);
    // Over the JSON and explicit defaults (none for null). Nothing is bound
    // or read yet.
    VJsonLayoutObject(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, const VJSONObject* inDefaults);
    ~VJsonLayoutObject() override;

    // ---- Building from JSON
    using Builder = VJsonLayoutObject* (*)(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    // A widget class's builder for its "type" word (the first one stands).
    static void RegisterWidgetClass(const VString& inType, Builder inBuilder);
    // Builds the widget of the JSON's "type" (compared exactly), reads it
    // and names it; false for an unknown or missing type. A type of the
    // forms' table without a registered class gets an object with the
    // common slots, its JSON kept as read.
    static bool CreateFromJSON(const VString& inName, const VJSONValue& inJSON, VJSONLayoutDocument* inDocument,
                               VJsonLayoutObject*& outObject);
    // A new object of the type (compared without case) from its template,
    // named, not read.
    static bool CreateForTestU(const VString& inName, const VString& inType, VJSONLayoutDocument* inDocument,
                               VJsonLayoutObject*& outObject);

    VJSONLayoutDocument* GetDocument() const { return fDocument; }
    // The JSON editor's globals (the manager made when there is none).
    static LayoutEditor_Globals_JSONForm* GetContext();
    // The document's activation stamp, 0 without a document.
    uint32_t GetActivationStamp() const;
    void SetDocument(VJSONLayoutDocument* inDocument) { fDocument = inDocument; }
    VJSONFormPropsAccessor& GetAccessor() { return fAccessor; }
    bool IsLoaded() const { return fLoaded; }
    // The "type" slot's word.
    using ::LayoutObject::GetObjectType;
    void GetObjectType(VString& outType) const { outType = fType.Get(); }
    virtual VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() = 0;
    int GetEntryOrderIndex() const { return fEntryOrderIndex; }
    void SetEntryOrderIndex(int inIndex) { fEntryOrderIndex = inIndex; }
    // The group the object belongs to (not owned: the document's), or null.
    VLayoutNamedSelection* GetNamedSelection() const { return fNamedSelection; }
    void SetNamedSelection(VLayoutNamedSelection* inSelection) { fNamedSelection = inSelection; }
    bool IsMasterOfNamedSelection() const;
    // The layer of the object's group, else its own.
    int GetLayer() const override;

    // Loads the registered slots that are read with the object, then
    // DoReadFromJson, and marks the object loaded.
    void ReadFromJson();
    // Writes the rectangle into the geometry keys.
    virtual void UpdateJsonObject() { Bounds2Props(); }
    // The object's JSON (shared, not a copy), its geometry written first.
    VJSONValue GetJson();
    // A deep copy of the raw value of the slot of that key (undefined for a
    // default value unless inIncludeDefault); false when no slot has it.
    bool GetJSONProperty(const VString& inKey, VJSONValue& outValue, bool inIncludeDefault) const;
    void ResetAllProps();
    bool ResetProperty(const VString& inKey) { return DoResetProperty(inKey); }
    bool ReloadProperty(const VString& inKey);
    // A new array (one count for the caller) of the slots' keys in order.
    void DumpProps(VJSONArray*& outKeys) const;
    const AutoProps& GetAutoProps() const { return fAutoProps; }
    const std::vector<VJSONLayoutProp*>& GetSlots() const { return fSlots; }

    // ---- The property protocol
    int CanHandleProperty(ObjectProperty inID);
    void GetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    bool SetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRelayout) override;
    bool ResetProperty(ObjectProperty inID);
    // A new record (owned by the caller) or null.
    VJSONUndo_JSONProp* CreateUndoCommand(ObjectProperty inID);
    bool ApplyUndoCommand(VJSONUndo_JSONProp& ioRecord);
    // The undo of a change of the geometry property inID kept by value on
    // the stack: true, outStep filled, where the rectangle and the keys
    // that hold it are all there is to give back (an object of a page whose
    // geometry keys hold whole numbers, its class recording nothing more
    // with them); false when a record must keep the change.
    bool MakeGeometryStep(ObjectProperty inID, VUndoGeometryStep& outStep);
    // Applies the step: the object takes the step's rectangle and keys,
    // and the step keeps those the object had. False when it cannot.
    bool SwapGeometryStep(VUndoGeometryStep& ioStep);
    // The geometry slot of inKey (a key constant) shows the object's own
    // value as the number inValue, loaded or written by the slot: the
    // object's JSON holds that number under the key.
    bool GeometryKeyHolds(const VString* inKey, const VJSONValue& inValue) const;
    bool GetScriptFlagProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    bool SetScriptFlagProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList);
    bool ResetScriptFlagProperty(ObjectProperty inID);
    // Read through GetProperty, so that widget overrides count: false when
    // the object does not handle the id.
    bool ReadHandledProperty(ObjectProperty inID, VJSONLayoutCommand& outCommand);
    bool IsScriptable();
    bool HasObjectMethod();
    bool IsFocusable();
    bool IsEnterable();
    bool CanBeInEntryOrder();
    void AddOrRemoveFromEntryOrder();

    // ---- Formulas: the properties of a widget that hold a formula of a
    // kind (none here).
    using EFormulaKind = int32_t;
    bool CanHandleFormulas() { return DoCanHandleFormulas(); }
    bool CanHandleFormula(EFormulaKind inKind) { return DoCanHandleFormula(inKind); }
    void SetFormula(EFormulaKind inKind, const VString& inText) { DoSetFormula(inKind, inText); }
    void GetFormula(EFormulaKind inKind, VString& outText)
    {
        outText.Clear();
        DoGetFormula(inKind, outText);
    }
    ObjectProperty GetPropertyForFormulaKind(EFormulaKind inKind) { return DoGetPropertyForFormulaKind(inKind); }
    VDB8ZTableProxy* GetSourceTable() { return DoGetSourceTable(); }

    // ---- What widgets give of themselves (nothing in the base)
    virtual void GetDataSource(VString& outSource) const { outSource.Clear(); }
    virtual bool DataSourceMustBeVariableName() const { return false; }
    // The variable a widget shows, the text of its data source when it has
    // one (see GetDataSourceSlot).
    virtual void GetVarName(VString& outName) const;
    virtual void SetVarName(const VString& inName);
    virtual void GetEditableName(VString& outName) const { outName.Clear(); }
    virtual void SetNumProc(int) {}
    virtual void DefaultObject() {}
    virtual void SetAppearance() {}
    // The default values of an entry (none here) and their setter.
    virtual VJSONArray* GetDefaultValues() const { return nullptr; }
    virtual void SetDefaultValues(VJSONArray*) {}
    // Makes room for a default button's frame; false when nothing changed.
    virtual bool InflateBoundsAndUnsetDefaultButton() { return false; }
    // A push button, of which a form has one default button at most:
    // whether the object is one, whether it is the default one, and making
    // it so or not ("defaultButton" written directly, without a command).
    virtual bool IsPushButton() const { return false; }
    virtual bool IsDefaultButton() const { return false; }
    virtual void SetDefaultButton(bool inDefault, bool inRedraw)
    {
        (void)inDefault;
        (void)inRedraw;
    }
    // The shortcut as the key's name, its key code and its modifiers.
    virtual void PropGet_ShortcutKey(VString& outKey) const { outKey.Clear(); }
    virtual void PropSet_ShortcutKey(const VString&) {}
    virtual int32_t PropGet_ShortcutKeyCode() const { return 0; }
    virtual void PropSet_ShortcutKeyCode(int32_t) {}
    virtual int32_t PropGet_ShortcutModifier() const { return 0; }
    virtual void PropSet_ShortcutModifier(int32_t) {}
    // The files and objects outside the form the object depends on.
    virtual void GetListExternalDependencies(std::vector<VString>&) const {}
    // The list GetListExternalDependencies gave, with new paths.
    virtual void UpdateExternalDependencies(const std::vector<VString>&) {}
    // The picture the object shows as its own, which a copy of the object
    // alone puts on the pasteboard (false: none, a preview serves).
    virtual bool GetOwnPicture(VPicture&) const { return false; }
    // Drops on the object (none accepted here): whether the pasteboard's
    // content may be dropped at the point (form coordinates), with the
    // alternate key down or not, and the drop itself (true when something
    // was set).
    virtual bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const { return false; }
    virtual bool HandleDrop(const VScrap& inScrap, Point inWhere) { return false; }
    // Object templates of the editor (nothing here).
    virtual void ApplyTemplate() {}
    virtual void UseAsTemplate() {}

    // ---- Turning the object into another kind
    // The kind list of the editor's globals the widget offers (none here:
    // the object's kind names stand).
    virtual const std::vector<int32_t>* GetJSONTransformKinds() const { return nullptr; }
    // Null when the widget offers its own kinds; else the globals' list
    // "AllKindNames_" followed by the kind (1 to 45, 100 for kinds above
    // 99, nothing for others).
    VChoiceListEx* GetTransformNamesChoiceList() const;
    // The names of the widget's kind list, or of the object's kind (1 to
    // 45); null otherwise.
    VJSONArray* GetTransformNames() const;
    bool CanTransformTo(int inKind) const;

    // ---- Choice lists, help tips, display formats
    void UpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) { DoUpdateChoiceList(inID, ioCommand); }
    // Attaches the editor's list of that name to the command.
    void _UpdateChoiceList(VJSONLayoutCommand* ioCommand, const VString& inListName, int inMode);
    static bool _IsObjectDependentsChoiceList(ObjectProperty inID);
    bool HelpTips_GetProp(const VJSONLayoutProp_VJSONValue& inSlot, VJSONLayoutCommand* ioCommand);
    bool HelpTips_SetProp(VJSONLayoutCommand* ioCommand, VJSONLayoutProp_VJSONValue& ioSlot, bool& outRefreshList,
                          bool& outRelayout);
    // 630: the embedded list from the command (an undo step first); -2 on
    // 630 and 631: the list edited in the editor's value-list dialog.
    bool ChoiceListEmbedded_SetProp(ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                    VJSONLayoutProp_VJSONValue& ioSlot, bool& outRefreshList, bool& outRelayout);
    // An object with a defined "$ref", or a non-empty array.
    static bool _IsListDefined(const VJSONLayoutProp_VJSONValue& inSlot);
    // The embedded choice list (not retained; none here) and its setter
    // (which retains the array it is given).
    virtual VJSONArray* GetEmbeddedChoiceList() const { return nullptr; }
    virtual void SetEmbeddedChoiceList(VJSONArray*) {}
    // A deep copy (one count for the caller), or null.
    VJSONArray* CloneEmbeddedChoiceList() const;
    // Display format texts with their optional " blankIfNull".
    static bool _BlankIfNull(const VString& inFormat);
    static void _MakeDisplayFormat(VString& outFormat, const VString& inFormat, bool inBlankIfNull);
    static void _GetDisplayFormat(const VString& inFormat, VString& outFormat, bool& outBlankIfNull);
    // 172 and 173: a date or time format chosen in its list, the
    // "blankIfNull" of the current value kept.
    bool _SetDateHourFormat(ObjectProperty inID, VJSONLayoutCommand* ioCommand, VJSONLayoutProp_VString& ioSlot);

    // ---- Names
    void SetName(const VString& inName) override
    {
        fName = inName;
        BumpStructureGeneration();
    }
    // Gives a new object without a name its default name, made unique.
    void NameObject();
    // The data source as shown: the source, or the object's name between
    // double quotes when there is none.
    void _GetDataSourceNameForDisplay(const VString& inSource, VString& outText) const;
    // The object's name and its form's, when both are known.
    void GetCanonicalURL(std::vector<VString>& outParts) const;

    // ---- Object methods
    int GetObjectMethodInfo(VLayoutMethodInfo* outInfo) const;
    bool GetObjectMethod(VString& outPath) const;
    // The method identifier of the "method" text (0 when none).
    int GetObjectMethodID() const;
    int GetNumProc();
    static bool MakeStdObjectMethodPath(const VString& inName, VString& outPath);
    void PropSet_ObjectMethod(const VString& inPath);
    void PropReset_ObjectMethod();
    // The object's standard method file (retained for the caller), or null
    // when its method is not its standard method file.
    VFile* GetObjectMethodFile() const;
    [[nodiscard]] VError DeleteObjectMethod(bool inIncludeSharedStandardFolder);
    [[nodiscard]] VError RenameObjectMethod(const VString& inNewName);
    // A copy of the object (owned by the caller, not added to the
    // document), with a unique name and, when its method is its standard
    // method file (or the user asked for one), a copy of that file; null
    // when the copy cannot be made. *outError gets the error of the method
    // file's copy (the object copy is still returned).
    virtual VJsonLayoutObject* Duplicate(bool inWithUndo, UserActionRequestCtx& ioContext, VError* outError = nullptr);

    // ---- Pictures
    bool BuildPictureURL(const VString& inURL, VString& outPath) const;
    VString CreatePictureProxyURL(const VString& inPath) const;
    // A new reference (owned by the caller), never null.
    V8ZPictureProxy* CreatePictureProxy(const VString& inPath) const;
    // The picture of the scrap saved in the form's "Images" folder under
    // the name (its SVG, PDF, PNG, TIFF, JPEG or BMP data, in that order
    // of preference, when it holds several); false without picture data.
    bool CreateLocalPictureFromScrap(const VScrap& inScrap, const VString& inName, VString& outPath) const;
    // The file a picture path of the form names inside the project's file
    // roots (false when it names none, or outside them).
    bool GetPictureFile(const VString& inPath, VFilePath& outFile) const;
    // Whether the scrap holds a picture reference or a picture.
    static bool ScrapHasPicture(const VScrap& inScrap);
    // The form path of a picture dropped from the scrap: a reference's URL
    // made a path of the form, or the scrap's picture saved in the form's
    // "Images" folder under the object's name; false (nothing written)
    // otherwise. *outProxy, when asked, gets the reference made from the
    // scrap (owned by the caller; null on failure).
    bool PicturePathFromScrap(const VScrap& inScrap, bool inAllowFileSystems, VString& outPath,
                              V8ZPictureProxy** outProxy = nullptr) const;
    bool SavePictureToLocalFolder(const VPicture& inPicture, const VString& inName, VString& outPath, bool inKeepName,
                                  bool inReplace) const;

    // ---- Sub-objects
    void AddSubObject(::LayoutObject* inChild);
    void RemoveSubObject(::LayoutObject* inChild, bool inDispose);
    void RemoveAllSubObjects();

    // ---- Geometry: the rectangle that the geometry keys give.
    // A change of a loaded object counts as a change of its group.
    void SetBounds(const Rect& inBounds) override;
    void Move(short inDH, short inDV);
    // One side changed; with inWriteKey its keys are written too.
    void SetLeft(short inValue, bool inWriteKey);
    void SetTop(short inValue, bool inWriteKey);
    void SetRight(short inValue, bool inWriteKey);
    void SetBottom(short inValue, bool inWriteKey);
    void Props2Bounds();
    void Bounds2Props();
    // Between a horizontal angle (0, 180) and a vertical one (90, 270),
    // swaps width and height around the bottom-left corner; false when
    // nothing changed.
    bool AdjustBoundsForTextAngle(int inOldAngle, int inNewAngle);
    // The size that fits the content; the base answers the current size.
    virtual void BestSize(short& outWidth, short& outHeight) const;
    // The object's size offered to DoAcceptSize after its text changed
    // size; only the accepted height is taken.
    void ChangedTextSize(bool inFlag);
    // Raises the width and the height to at least 1.
    void DoAcceptSize(VGraphicContext* ioContext, short* ioWidth, short* ioHeight, bool inFlag) override;

    // ---- Colours, fonts and badges
    // "automatic" (kind -1) and "transparent" (kind 0xFFF0) give false, as
    // a text that is no colour (black); a CSS colour gives true, kind 0.
    static bool CSSColorTo8ZColor(const VString& inCSS, V8ZColor& outColor);
    // The line or fill colour the object draws with, from a CSS text.
    static void _DrawSpec_UpdateStroke(VJsonLayoutObject& ioObject, const VString& inCSS);
    static void _DrawSpec_UpdateFill(VJsonLayoutObject& ioObject, const VString& inCSS);
    static void LoadStrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    static void ReLoadStrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    static void LoadFillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    static void ReLoadFillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    static void Set_StrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot, const VString& inCSS,
                                VJSONLayoutCommand* ioCommand);
    static void Set_FillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot, const VString& inCSS,
                              VJSONLayoutCommand* ioCommand);
    static void Reset_StrokeColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    static void Reset_FillColor(VJsonLayoutObject& ioObject, VJSONLayoutProp_VString& ioSlot);
    VLayoutObjectDrawingSpec& GetDrawingSpec() { return fDrawSpec; }
    // The flat drawing description of a control of the object: the
    // editor's resolution, the drawing kind, the object's colours, the
    // rectangle, the format and the title when given, the database, the
    // document's variable drawing mode and the screen's drawing handler.
    virtual void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                             const VString* inTitle) const;
    // Draws the object in the editor (nothing in the base), offset by
    // inDX, inDY on the editor's screen.
    virtual void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) {}
    // The object's rectangle on the editor's screen, offset.
    Rect GetScreenRect(const ILayoutEditor* inEditor, short inDX, short inDY) const;

    // The shortcut keys of a widget with a shortcut (none here).
    virtual VJSONShortcut* GetShortcut() { return nullptr; }
    // The font keys of a widget with a font (none here).
    virtual VJSONFontSpec* GetJSONFontSpec() { return nullptr; }
    const VJSONFontSpec* GetJSONFontSpec() const { return const_cast<VJsonLayoutObject*>(this)->GetJSONFontSpec(); }
    // Font changes through the object's font keys (nothing without them);
    // the object's height then follows its text.
    void SetFontSize(int inSize, VJSONLayoutCommand* ioCommand);
    void SetFontFamillyName(const VString& inName, bool inUnlocalize, VJSONLayoutCommand* ioCommand);
    void SetFontTheme(int inTheme, VJSONLayoutCommand* ioCommand);
    // The drawing kind and the style sheet type of the automatic font.
    virtual int GetVIObjKindForAutomaticFont() const { return 8; }
    int GetAutoStyleSheetForAutomaticFont() const;
    // The drawing layer's automatic font of the object's theme (retained).
    VFont* RetainAutomaticFont(double inZoom) const;
    // The font's text height and ascent: -1 and false without font keys,
    // -1 and true without a font.
    bool GetFontHeight(short& outHeight, short& outAscent);
    // The object's font (retained for the caller): without font keys the
    // standard font 2; a theme's automatic font with the face added; else
    // the family, face and size of the keys.
    virtual VFont* RetainVFont(double inZoom);
    // The cached font (retained for the caller), rebuilt once after any
    // number of font changes.
    VFont* RetainCachedFont();
    void SetCachedFontDirty() { ++fFontStamp; }
    // The cached font on the context, scaled with it unless inNoScale.
    void _SetGraphicContextFont(VGraphicContext& ioContext, bool inNoScale);
    void GCSetupDrawing(VGraphicContext& ioContext);
    void GCRestoreDrawing(VGraphicContext& ioContext);

    bool HasToolTips();
    bool HasAutomaticAction();
    bool HasEntryFilter();
    // The resizing badge of the two sizings (0: none).
    int GetResizingIcon() const;
    // Each badge drawn at the point returns its size: width in the high 16
    // bits, height in the low 16 bits; 0 when not drawn.
    uint32_t DrawExtraInformation(VGraphicContext& ioContext, const ILayoutEditor* inEditor, const Rect& inBounds,
                                  Point* ioOrigin, bool inUnused1, bool inUnused2);
    uint32_t DrawScript(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint);
    uint32_t DrawTipsExistence(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint);
    uint32_t DrawResizingOptions(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint, bool inUnused);
    uint32_t DrawLocalizationBadge(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint);
    uint32_t DrawDynamicFieldBadge(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint);
    // The object's layer (its group's) as a number in a badge.
    uint32_t DrawLayerNumber(VGraphicContext& ioContext, const Rect& inBounds, Point inPoint);
    // Shown: the resize knobs around a selected object (in the editor's
    // coordinates), unless its group is drawn as a whole. Hidden: the
    // selection mark goes and the editor redraws the object and its knobs.
    virtual void DrawSelection(VGraphicContext& ioContext, ILayoutEditor* inEditor, bool inShow);
    uint32_t DrawEntryOrder(VGraphicContext& ioContext, const ILayoutEditor* inEditor, const Rect& inBounds,
                            Point inPoint, bool inUnused1, bool inUnused2);
    // Draws a badge icon with its top left corner at the point.
    static uint32_t DrawExtraIcon(VGraphicContext& ioContext, short inIcon, const Rect& inBounds, Point inPoint,
                                  bool inUnused);

    // ---- In-place editing: the text and the frame of the editor
    virtual bool IsInPlaceEditable() const { return false; }
    virtual bool EditInPlace_IsMultiline() const { return true; }
    virtual void EditInPlace_GetText(VString& outText) const { outText.Clear(); }
    virtual void EditInPlace_GetJustification(short& outHorizontal, short& outVertical) const;
    virtual void EditInPlace_GetEditBounds(VRect& outBounds, bool& outFixedSize) const;
    // The rectangle the in-place editor takes at that zoom and the largest
    // size it may grow to: the edit bounds, with a box of the text's
    // height (centred when the justification asks) unless the size is
    // fixed.
    void EditInPlace_GetFrame(double inZoom, VRect& outFrame, short& outMaxWidth, short& outMaxHeight);
    // Opens the in-place editor over the object in the document's view
    // (nothing without a view), with the object's text and font, focused.
    void EditInPlace_Begin(Point inWhere);
    // Closes it.
    virtual void EditInPlace_End(const VString& inText, bool inUnused);
    bool IsEditingInPlace() const { return fEditing; }
    VEditInPlace* GetEditInPlaceControl() const { return fEditControl; }
    // What the open editor does (nothing, false or zero without one).
    void EditInPlace_GetSelection(int& outStart, int& outEnd) const;
    void EditInPlace_SetSelection(int inStart, int inEnd);
    void EditInPlace_SetText(const VString& inText);
    void EditInPlace_SelectAll();
    void EditInPlace_Activate();
    void EditInPlace_Deactivate() {}
    // Through the system's pasteboard, as the edit view's clipboard.
    bool EditInPlace_DoCut();
    bool EditInPlace_DoCopy();
    bool EditInPlace_DoPaste();
    bool EditInPlace_DoClear();
    bool EditInPlace_CanUndo() const;
    bool EditInPlace_CanRedo() const;
    bool EditInPlace_DoUndo() { return false; }
    bool EditInPlace_DoRedo() { return false; }

    // ---- Dragging over the object
    void DragEnter() { fDragHilite = 1; }
    virtual bool DragMove(Point inWhere, bool inAlternateKey) { return true; }
    void DragLeave() { fDragHilite = 0; }
    bool IsDragHilited() const { return fDragHilite != 0; }
    // Frames the rectangle with a 3-pixel line while something is dragged
    // over the object.
    void DrawDragHilite(VGraphicContext& ioContext, const ILayoutEditor* inEditor, const Rect& inRect) const;

    // ---- Selection
    using ::LayoutObject::DeselectObject;
    using ::LayoutObject::SelectObject;
    void SelectObject(ILayoutEditor* inEditor, bool inUnused);
    void DeselectObject(ILayoutEditor* inEditor);
    // Deselects every selected object from this one on (groups and
    // containers entered) but inExcept.
    void DeselectObjects(ILayoutEditor* inEditor, ::LayoutObject* inExcept);

protected:
    friend class VJSONFontSpec;
    friend class VJSONShortcut;
    // Binds a slot and appends it to the slots.
    template <class Slot, class T>
    void InitProp(Slot& ioSlot, const T& inInitialValue, const VString* inKey, bool inUseInitialValue)
    {
        ioSlot.Init(inInitialValue, inKey, inUseInitialValue);
        fSlots.push_back(&ioSlot);
    }
    // The first registration of an id stands; flags without 0x9F register
    // nothing.
    void RegisterAutoProp(ObjectProperty inID, VJSONLayoutProp& inSlot, uint32_t inFlags);
    bool _FindProp(const VString& inKey, VJSONLayoutProp** outSlot) const;

    // Binds and registers the slots of every object; a widget's own
    // _InitProperties calls it first.
    virtual void _InitProperties();
    // Loads the type and geometry slots and makes the rectangle.
    virtual void DoReadFromJson();
    virtual void DoResetAllProps();
    virtual bool DoResetProperty(const VString& inKey);
    virtual void DoBoundsChanged(const Rect& inOldBounds) {}
    // The "method" slot of a scriptable widget; none here.
    virtual VJSONLayoutProp_VString* GetMethodSlot() { return nullptr; }
    const VJSONLayoutProp_VString* GetMethodSlot() const
    {
        return const_cast<VJsonLayoutObject*>(this)->GetMethodSlot();
    }
    // Whether the property list lists the id for this kind of object.
    virtual bool IsPropertyListed(ObjectProperty inID) const;

    virtual int DoCanHandleProperty(ObjectProperty inID);
    // The slot of one of a widget's own plain properties (null for any
    // other): reading, resetting and undoing it is then done here, and
    // OwnSlotChanged then keeps what the widget derives from the value in
    // step (the base marks the form for the compiler when the data source
    // changes); a widget handles its properties with rules of their own
    // before calling these.
    virtual VJSONLayoutProp* GetOwnSlot(ObjectProperty) { return nullptr; }
    // The own slot of a help tip (property 246): read and written through
    // the help tips' rules, reset and undone as any own slot.
    VJSONLayoutProp_VJSONValue* GetOwnHelpTip(ObjectProperty inID);
    virtual void OwnSlotChanged(ObjectProperty inID);
    // The other own properties a change of one of them may change too (a
    // style that resets what it does not allow): its undo record keeps
    // them, and applying it reloads them before the property itself.
    virtual void GetUndoCompanions(ObjectProperty, std::vector<ObjectProperty>&) {}
    virtual void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    virtual bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                               bool& outRelayout);
    virtual bool DoResetProperty(ObjectProperty inID);
    virtual VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID);
    // A change of the geometry is undone by the geometry alone: false where
    // the class records more with it.
    virtual bool RecordsGeometryOnly() const { return true; }
    virtual bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord);
    virtual void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    // The slot of the variable or expression a widget shows (null when it
    // shows none): its text is the widget's variable name and its formula
    // of kind 0, and it is the one property formulas of the object reach.
    virtual VJSONLayoutProp_VString* GetDataSourceSlot() { return nullptr; }
    virtual bool DoCanHandleFormulas() { return GetDataSourceSlot() != nullptr; }
    // The object handles formulas and the property of the kind.
    virtual bool DoCanHandleFormula(EFormulaKind inKind);
    virtual void DoSetFormula(EFormulaKind inKind, const VString& inText);
    virtual void DoGetFormula(EFormulaKind inKind, VString& outText);
    virtual ObjectProperty DoGetPropertyForFormulaKind(EFormulaKind inKind);
    virtual VDB8ZTableProxy* DoGetSourceTable() { return nullptr; }

    VJSONLayoutProp_VString fType, fClass;
    VJSONLayoutProp_sLONG fLeft, fTop, fBottom, fRight, fWidth, fHeight;
    VJSONLayoutProp_StringEnum<e_visibility, VJsonLayoutObject> fVisibility;
    VJSONLayoutProp_StringEnum<e_sizing, VJsonLayoutObject> fSizingX, fSizingY;

private:
    void _EditInPlace_DisposeControl();
    // Changes one side of the rectangle; false when it had that value.
    bool ChangeSide(int16_t Rect::*inSide, short inValue);
    // One side's keys: the far edge or the extent, as the JSON gives them.
    void WriteExtent(VJSONLayoutProp_sLONG& ioEdge, VJSONLayoutProp_sLONG& ioExtent, int inEdge, int inExtent);
    // Writes one geometry key; a key of the wrong JSON type stays as read
    // until the rectangle moves away from what the slot reads.
    void WriteGeometryKey(VJSONLayoutProp_sLONG& ioSlot, int inValue);
    bool SetGeometryProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    // The geometry keys the object's own JSON holds, one bit a key (left,
    // top, right, bottom, width, height from the lowest bit), as a geometry
    // step keeps them.
    uint8_t GeometryKeysHeld() const;
    // Hands each geometry slot of a bit of inKeys, with its bit, to inVisit
    // in the order of the bits.
    template <class Visit>
    void ForEachGeometrySlot(uint8_t inKeys, Visit&& inVisit);
    bool SetFontProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList, bool& outRelayout);
    void TouchGeometry();

    VJSONLayoutDocument* fDocument = nullptr;
    VLayoutObjectDrawingSpec fDrawSpec;
    VRefPtr<VFont> fCachedFont;
    int32_t fFontStamp = 0;
    int16_t fDragHilite = 0;
    bool fLoaded = false;
    bool fEditing = false;
    VEditInPlace* fEditControl = nullptr;   // a child of the document's view
    int fEntryOrderIndex = -1;
    VLayoutNamedSelection* fNamedSelection = nullptr;
    VJSONFormPropsAccessor fAccessor;
    std::vector<VJSONLayoutProp*> fSlots;
    AutoProps fAutoProps;
};

// Walks objects from a start object in drawing order, entering groups and
// containers when asked, with at most 63 pending objects; a group or
// container met while the stack is full is passed over, not entered.
class VJsonLayoutObjectIterator : public ::LayoutObjectIterator {
public:
    // The walk of JSON forms keeps at most this many pending objects.
    static constexpr size_t kMaxPending = 63;

    VJsonLayoutObjectIterator(::LayoutObject* inStart, bool inSelectedOnly, bool inEnterGroups, bool inEnterContainers)
        : ::LayoutObjectIterator(inStart, inSelectedOnly, inEnterGroups, inEnterContainers, kMaxPending)
    {}
};

}   // namespace ovak
