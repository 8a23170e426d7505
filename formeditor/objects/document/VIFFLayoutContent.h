// What a binary form document holds, as the form editor reads and packs it:
// the header fields of the form-level chunks ("Vers", "KhPr", "Nam#",
// "FLAG", "Layr", "Rfor"), the pages 0 to N, each a chain of objects in
// entry order, the form's default drawing and font descriptions, and the
// form-level chunks no reader here takes yet, kept as read. ReadLayout reads a stored form
// written in either byte order; PackFormat writes the current format in
// this machine's byte order.
// Noted changes from the older reader, for hostile input: a read fills a
// new document and replaces this one only when the whole form read, so no
// half-built page list is ever kept; "PAGE" chunks beyond page N are
// ignored with the objects after them; groups nested deeper than 32 are
// refused (kIFFClientError); an event-flag length above 8 keeps 8 bytes and
// skips the rest; the inherited form name is cut to 31 characters; the
// string-encoding flags of "Vers" are read as a word in the form's byte
// order, so both byte orders of one form read alike; the print record of
// "Rfor" and its extension are converted field by field from the other
// byte order (an extension too short for what it claims is kept as
// stored, and such a form is not packed: kIFFClientError).
// Thread rule: a document belongs to the task of its editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "database/rform.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/shared/detail/VUndoLayout.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {
class IDBResourceStore;
class V8ZDatabase;
class V8ZUserLock;
class VFormList_resource;
class VColor;
class VGraphicContext;
class VPicture;
class VPrintSettings;
class VScrap;
}   // namespace ovak

// The form properties of "Rfor": the legacy settings of the form lists'
// record, the editor's display switches and output-control markers, and
// the legacy print record with its extension, kept as bytes.
struct VIFFFormProperties {
    static constexpr size_t kPrintRecordSize = 120, kSwitches = 8, kLines = 23;
    int32_t infoVersion = 0;   // 0: none known, no chunk is written
    int32_t menubarID = 0, leftMargin = 0, rightMargin = 0, modifpass = 0, codepass = 0, labelMargin = 0, helpID = 0;
    int16_t formKind = 0;
    uint8_t hiliteMode = 0, typeEchel = 0;
    bool exported = false;
    std::array<uint8_t, kPrintRecordSize> printRecord{};
    std::vector<uint8_t> printExtension;
    // Rulers, master page, grid, output-control markers, labels, limits,
    // paper and inherited form shown.
    std::array<uint8_t, kSwitches> switches{};
    uint8_t hautenbas = 0;   // automatic top-to-bottom entry order, as read
    int32_t breakCount = 0, headerCount = 0;
    std::array<int16_t, kLines> lineArray{};
};

// The header fields of the form-level chunks.
struct VIFFLayoutHeader {
    // "Vers"
    int16_t formatVersion = 6;
    int32_t editStamp = 0;   // nonzero: read-only outside user-form mode
    // "KhPr"
    int16_t printResolutionH = 72, printResolutionV = 72;
    Rect printablePage{0, 0, 0, 0};
    // "FLAG"
    bool entryOrderByHand = false;
    uint64_t events = 0;   // bit n: form event n
    int16_t minWidth = 0, maxWidth = 32767, minHeight = 0, maxHeight = 32767;
    int16_t sizeX = 0, sizeY = 0;   // the form's width and height, or minus its margins
    bool sizeDynamicOff = false, constraintsOff = false;
    bool fixedWidth = false, fixedHeight = false;
    ovak::VString sizeAnchor, windowTitle;
    int16_t look = 0;
    int16_t inheritedFormTable = 0;   // 0: a project form
    ovak::VString inheritedFormName;
    uint8_t extraByte = 0;
    bool flagA = false, flagB = false, memorizeGeometry = false;
    uint32_t geometryStamp = 0;
    // "Layr": the editor's layers 0 to 9, the one new objects go to, and
    // whether each is shown and its objects can be selected.
    static constexpr size_t kLayers = 10;
    uint8_t activeLayer = 0;
    std::array<uint8_t, kLayers> layerVisible{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, kLayers> layerSelectable{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<ovak::VString, kLayers> layerNames;
    // "Rfor"
    VIFFFormProperties properties;
    // The "draw" and "font" chunks before the page table: the descriptions
    // in force for the first objects (null: none given).
    ovak::VRefPtr<ovak::VValueBag> drawing, font;
};

class VIFFLayoutContent {
public:
    static constexpr size_t kNameCounters = 27;
    // The longest object name a form stores.
    static constexpr ovak::VIndex kMaxObjectNameLength = 255;
    // The highest page number a stored form may give.
    static constexpr int16_t kMaxPage = 1000;

    // Pages 0 and 1, empty.
    VIFFLayoutContent();
    ~VIFFLayoutContent();
    VIFFLayoutContent(const VIFFLayoutContent&) = delete;
    VIFFLayoutContent& operator=(const VIFFLayoutContent&) = delete;

    // Reads a stored form ("FORM" or "MROF" first, or the packed object
    // lists of older forms) into the document; a chunk-layer result code.
    // On failure the document is left as it was. With inConvertScrollAreas
    // the scroll areas of a chunk form become list boxes (see
    // VLayoutGrid::IsConvertedScrollArea); undo reads its own states
    // without.
    [[nodiscard]] int32_t ReadLayout(const uint8_t* inData, size_t inSize, bool inConvertScrollAreas = true);
    // The page setup a stored chunk form carries in its "Rfor" chunk: the
    // form-level chunks are read up to it, nothing else. True, with the
    // print record and a copy of the extended information (in this
    // machine's byte order), when the form has form properties; false for
    // none or a form that does not read.
    static bool GetEmbeddedLegacyPrintSettings(const uint8_t* inData, size_t inSize,
                                               std::array<uint8_t, VIFFFormProperties::kPrintRecordSize>& outRecord,
                                               std::vector<uint8_t>& outExtension);
    // The stored form of the document in the current format; a chunk-layer
    // result code, outBytes empty on failure. inUnicodeTokens gives string
    // flags 15 (every text in UTF-8), else 8 (object names and the strings
    // of "FLAG" in the Mac character set).
    [[nodiscard]] int32_t PackFormat(std::vector<uint8_t>& outBytes, bool inUnicodeTokens = true) const;

    VIFFLayoutHeader& GetHeader() { return fHeader; }
    const VIFFLayoutHeader& GetHeader() const { return fHeader; }
    std::array<int32_t, kNameCounters>& GetNameCounters() { return fNameCounters; }
    const std::array<int32_t, kNameCounters>& GetNameCounters() const { return fNameCounters; }

    // Pages 0 to N (N at least 1).
    int16_t GetLastPage() const { return int16_t(fPages.size() - 1); }
    // Pages are added empty or removed with their objects; N stays at least 1.
    void SetLastPage(int16_t inLastPage);
    // The first object of a page's chain, null for none or another page.
    LayoutObject* GetFirstObject(int16_t inPage) const;
    // Appends an object (owned from now on) to a page's chain.
    void AppendObject(int16_t inPage, LayoutObject* inObject);
    // Takes a page's chain out of the page, which stays empty: the chain,
    // owned by the caller from now on (null for none or another page).
    LayoutObject* TakePageObjects(int16_t inPage);

    // Form-level chunks no reader here takes, in their order.
    const std::vector<VIFFKeptChunk>& GetKeptChunks() const { return fKeptChunks; }
    // Whether chunks were kept from a form of the other byte order: such a
    // document cannot be packed (kIFFClientError) until their readers exist.
    bool HasForeignChunks() const;

    void swap(VIFFLayoutContent& ioOther) noexcept;

    // ---- Editing: what the editor does to the form, each change an undo
    // step (the packed form before it is kept, so undoing it gives back
    // the bytes exactly, with the selection and link groups of the time).
    // The page the editor shows (0 the background page).
    int16_t GetCurrentPage() const { return fCurrentPage; }
    void SetCurrentPage(int16_t inPage);
    ovak::VUndoLayout& GetUndo() { return fUndo; }
    // Opens an undo step for a change the caller is about to make (a
    // property set through the property list, a move); the document's own
    // operations open theirs.
    void StartUndoCommand(ovak::VUndoLayout::UndoSTRID inID);
    bool Undo();
    bool Redo();
    bool IsDirty() const { return fDirty; }
    void SetDirty(bool inDirty) { fDirty = inDirty; }
    bool IsCompilerDirty() const { return fCompilerDirty; }
    // Raised at each change of what is drawn.
    uint32_t GetRedrawCount() const { return fRedrawCount; }
    // In user-form mode, objects are made as user objects and only those
    // may be deleted.
    bool IsUserFormMode() const { return fUserFormMode; }
    void SetUserFormMode(bool inOn) { fUserFormMode = inOn; }
    // The tables a form's field objects may show: a new field object takes
    // the last one that exists (0: none, no field object can be made).
    void SetDefaultTable(int16_t inTable) { fDefaultTable = inTable; }
    int16_t GetDefaultTable() const { return fDefaultTable; }

    // Selection of the current page's top-level objects.
    void DeselectAll();
    std::vector<LayoutObject*> GetSelection() const;

    // A new object of a tool kind at inWhere (v, h): with inDefaultSize its
    // kind's default size (or best size), else an empty rectangle there.
    // With inInsert it goes in front of the current page as an undo step.
    // Null for kinds that make nothing and for a field without a table.
    LayoutObject* CreateNewObject(int inKind, Point inWhere, bool inDefaultSize, bool inInsert);
    // The sub-objects of a new object (a list box's columns, headers and
    // footers) that have no name take the localized name of their part
    // ("Column", "Header", "Footer") with a number, made unique in the form.
    void NameNewSubObjects(LayoutObject* ioObject);
    // An unnamed new object takes the localized base name of its kind
    // ("Rectangle", "Input", "Plugin"), numbered only when the name is
    // taken in the form.
    void NameNewObject(LayoutObject* ioObject);
    // A command of a list box's column menu (VLayoutGrid::RunColumnCommand)
    // as one undo step, its new columns named, a duplicated column given a
    // copy of its method; false when it did nothing.
    bool RunListBoxColumnCommand(LayoutObject* ioListBox, int32_t inMessage);
    // A new method of the database with the tokens of that method; 0 when
    // it has none or the copy cannot be made.
    int32_t DuplicateMethod(int32_t inMethod);
    // Copies of the selected top-level objects, moved by inOffset both
    // ways, or by the last move of the last copy when it is still the first
    // selected object; the copies end the page, selected.
    void DuplicateObjects(int16_t inOffset);
    // Deletes the selected objects (undo step inUndoName). False when
    // nothing was deleted: no selection, or in user-form mode an object
    // the user did not make (alert 1 of list 809).
    bool DelObjects(ovak::VUndoLayout::UndoSTRID inUndoName);
    // Groups the selected top-level objects where the first stood; null
    // without at least one selected object.
    GroupObject* Group();
    void UnGroup();
    // Puts an object of the current page right after another one (null:
    // first), so that it comes next in the entry order; false when either
    // is not on the page. The caller records the undo step.
    bool MoveObject(LayoutObject* inObject, LayoutObject* inAfter);
    // Gives the selected top-level objects a new link group, or none. Of
    // the list boxes of a link group on the current page only the one
    // furthest right draws its vertical scroll bar; an unlinked list box
    // draws its own again.
    void Link();
    void UnLink();
    void UpdateScrollBarsOnLinkGroup(int32_t inLinkNumber);
    // Puts an object (owned from now on) into the current page right after
    // inAfter (null: first); the caller records the undo step.
    void InsertObjectAfter(LayoutObject* inObject, LayoutObject* inAfter)
    {
        InsertAfter(inAfter, inObject);
        Touch(true);
    }
    // The size an object proposes for its content (its own size for
    // classes that propose none); false for classes that size nothing.
    // inFormatPicture: the picture its display format names (picture
    // buttons and pop-ups size to whole cells of it), or null.
    static bool BestSizeOf(const LayoutObject& inObject, int16_t& outWidth, int16_t& outHeight,
                           const ovak::VPicture* inFormatPicture = nullptr);
    // Selects the objects of a layer on the current page (those whose
    // layer can be selected); true when the selection changed.
    bool SelectAllInLayer(int inLayer);
    // The variable objects of every page (into groups).
    int CountVars() const;
    // The drawing order of the selected top-level objects of the current
    // page, one undo step each (35): to the end of the page (front) or its
    // start (back) keeping their order among themselves, or one place
    // forward or back past an unselected object. False when nothing moved.
    bool MoveToFront();
    bool MoveToBack();
    bool UpOneLevel();
    bool BackOneLevel();
    // How variable and field objects show their content: 0 their format,
    // 1 their resource, 2 their name (the editor's choice, not stored).
    int GetVarDrawingMode() const { return fVarDrawingMode; }
    void SetVarDrawingMode(int inMode)
    {
        if (inMode >= 0 && inMode <= 2)
            fVarDrawingMode = inMode;
    }
    int32_t GetLinkSerial() const { return fLinkSerial; }
    // Inserts an empty page at inPage (1 to N + 1), which becomes current;
    // 0 or an error code (nothing changed).
    int32_t InsertPage(int16_t inPage, bool inWithUndo);
    // Deletes page inPage (1 to N, a form keeps pages 0 and 1) with its
    // objects; false when there is no such page.
    bool DeletePage(int16_t inPage, bool inWithUndo);
    // Gives a property to every selected top-level object (as each
    // object's SetProperty takes it), as one undo step when the form
    // changed; true when an object took it.
    // The name (201) goes to the first selected object only: cut to 255
    // characters and made unique in the form, the form's size anchor
    // following it; an empty name is refused (beep, nothing changes).
    // The extended properties (203) open the plug-in's own editor for the
    // first selected plug-in area (EditPlugInProperties).
    bool SetProperty(LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand);
    // Lets the plug-in of the first selected plug-in area (groups not
    // entered) edit its custom properties: one undo step named inUndoText
    // (empty: the default) when it accepted; false, nothing changed, when
    // there is none or it refused.
    bool EditPlugInProperties(const ovak::VString& inUndoText);
    // The keyboard shortcut (254) of the one selected variable object
    // (groups not entered), edited in the key capture dialog on its key
    // text, key code and modifiers: one undo step named inUndoText when
    // accepted. Two or more selected, none, a cancel or no dialog: false,
    // nothing changed (the property list beeps).
    bool EditShortcut(const ovak::VString& inUndoText);
    // The key capture dialog, set by the application at start-up: true
    // when the user validated the keys.
    using ShortcutDialog = bool (*)(ovak::VString& ioKeyText, uint32_t& ioKeyCode, uint16_t& ioModifiers);
    static void SetShortcutDialog(ShortcutDialog inDialog);
    // A formula of kind inKind (rows 530 to 533) of the selected objects
    // that hold one (groups and containers entered), edited in the formula
    // editor: it opens on their common text (empty when two differ) for
    // their common table when it is one of the database's (else table 1);
    // validated, every one of them takes the text, as one undo step named
    // inUndoText. False, nothing changed, when no selected object holds
    // such a formula or the editor is cancelled.
    bool EditObjectFormula(int32_t inKind, const ovak::VString& inUndoText);
    // The formula editor: true when the user validated ioText for the
    // table. The application's is used unless one is set (null: back to
    // the application's).
    using FormulaEditor = bool (*)(int16_t inTable, ovak::VString& ioText);
    static void SetFormulaEditor(FormulaEditor inEditor);
    // The undo records of a coming change of inID (the step is titled with
    // the command's name, the property's): with nothing selected the form's
    // settings; else, by the id's family, the state of each object of the
    // selection (into groups and containers) the family keeps. Empty when
    // no family keeps the id for these objects (a type change, the list
    // boxes, the events): the change then keeps the packed form.
    std::vector<std::unique_ptr<ovak::VUndoCmd>> BuildPropertyUndo(LayoutObject::ObjectProperty inID);
    // Where an object stands: its page and its rank in the walk of the page
    // into groups and containers (page -1: not in the form).
    struct ObjectPlace {
        int16_t page = -1;
        int32_t rank = -1;
    };
    ObjectPlace PlaceOf(const LayoutObject* inObject) const;
    // The object at a place, null for none.
    LayoutObject* ObjectAt(const ObjectPlace& inPlace) const;
    // One object's value of a property (through the form's database for
    // the properties it answers); false when the object has none.
    bool GetObjectValue(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                        ovak::VJSONLayoutCommand* ioCommand) const;
    // Gives one object a value as the property list does, without an undo
    // step or a mark; whether the object took it.
    bool SetObjectValue(LayoutObject& ioObject, LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand);
    // Makes every other default button of the pages shown (all pages
    // from page 0, else page 0 and the current page) a plain button.
    void ClearOtherDefaultButtons(const LayoutObject* inButton);
    // A change of the form's own settings as one undo step named
    // inUndoText: inChange changes the header and answers whether it took
    // the value; inGeometry touches the geometry stamp (the form or its
    // window may move or resize). No step, and nothing marked, when nothing
    // changed.
    bool ChangeFormSettings(const ovak::VString& inUndoText, bool inGeometry,
                            const std::function<bool(VIFFLayoutHeader&)>& inChange);
    // Whether the property list shows the id for the selected top-level
    // objects: 1 offered, -1 shown disabled (one object disables it), 0 not
    // shown (one object lacks it, or nothing is selected).
    int CanHandleProperty(LayoutObject::ObjectProperty inID) const;
    // The value of the id for the first selected object into the command;
    // outMixed (may be null) tells that another selected object has another
    // value. False when no selected object answers the id.
    bool GetProperty(LayoutObject::ObjectProperty inID, ovak::VJSONLayoutCommand* ioCommand,
                     bool* outMixed = nullptr) const;
    // The same questions for one object, whatever its class.
    // inHost (may be null) is the form the object is in: a plug-in area
    // asks its plug-in whether it offers extended properties (203).
    static int ObjectCanHandleProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                       const VIFFLayoutContent* inHost = nullptr);
    static bool ObjectGetProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                                  ovak::VJSONLayoutCommand* ioCommand);
    // The properties an object answers through the form's database: 230
    // the style sheet of its font by name (a sheet of the database, an
    // automatic sheet, empty for none), 246 its help tip's name, 277 to
    // 279 its choice, required and excluded lists by name, 240 the table
    // of a field object by name; of a list box's parts, 277 to 279 of a
    // column and 246 of a header or footer, kept in the grid element of
    // their position. False for other ids and objects (list boxes and
    // their parts name their own style sheets).
    bool GetDatabaseProperty(const LayoutObject& inObject, LayoutObject::ObjectProperty inID,
                             ovak::VJSONLayoutCommand* ioCommand) const;
    // Gives one such value to the object. outHandled is false for the ids
    // and objects GetDatabaseProperty does not answer; the result tells
    // whether the value was taken (a style sheet, list or table of no such
    // name, a table without a field a field object can show are refused
    // and change nothing). An empty name or the none entry removes the
    // style sheet, the help tip or the list.
    bool SetDatabaseProperty(LayoutObject& ioObject, LayoutObject::ObjectProperty inID,
                             ovak::VJSONLayoutCommand* ioCommand, bool& outHandled);
    // The table and form names of a subform (340 to 342) and its automatic
    // size (343), which need this form as the host.
    bool SetSubformProperty(SubformObject& ioSubform, LayoutObject::ObjectProperty inID,
                            ovak::VJSONLayoutCommand* ioCommand, bool& outHandled);
    // What a subform's table (340) can be: the none entry, the subtable
    // fields of the form's table as "[table]field", the other tables.
    std::vector<ovak::VString> GetSubformTableChoices() const;
    // What its list (341) and detail (342) forms can be: the none entry,
    // then the forms of its table, or without a table the project forms,
    // by name, never this form itself.
    std::vector<ovak::VString> GetSubformFormChoices(const SubformObject& inSubform) const;
    // The choice (277), required (278) or excluded (279) list of an
    // editable object by its number, -1 for none (a number below 1 sets
    // none); false for another id or when memory ran out.
    static int16_t GetObjectList(const EditableObject& inObject, LayoutObject::ObjectProperty inID);
    static bool SetObjectList(EditableObject& ioObject, LayoutObject::ObjectProperty inID, int16_t inNumber);
    // Removes the methods of the selected objects (into groups); true when
    // one was removed.
    bool ClearObjectScripts();

    // Names an unnamed object with the prefix of its kind (list 803) and
    // the kind's counter plus one.
    void NameObject(int inKind, LayoutObject* ioObject) { NameObject(inKind, ioObject, fNameCounters); }
    static void NameObject(int inKind, LayoutObject* ioObject, std::array<int32_t, kNameCounters>& ioCounters);
    // Gives the object ioName (control characters taken out) made unique
    // among the form's objects, the copies being built and inExtraNames;
    // ioName becomes the name given.
    void AcceptObjectName(ovak::VString& ioName, LayoutObject* ioObject,
                          const std::vector<ovak::VString>* inExtraNames = nullptr);

    // Inserts objects (owned from now on) at the end of the current page,
    // renamed to be unique, selected: the paste of the clipboard.
    void InsertObjects(LayoutObject* inFirst, ovak::VUndoLayout::UndoSTRID inUndoName);
    // Copies of objects, read back from their packed chunks: a chain,
    // null when they could not be packed or read.
    static LayoutObject* CopyObjects(const std::vector<LayoutObject*>& inObjects);

    // ---- The compiler
    // Asks each object of pages 0 to N, in order and into groups, to
    // declare itself to the visitor; false at the first that stops.
    bool SendCompilerInfo(ovak::VCompilerFormObjectVisitor& ioVisitor) const;

    // ---- Form events
    // Whether a form receives the form event: the events of the form's own
    // rows (0 to 60) do, except, for a project form, which has no records
    // of its own to load, print or validate, events 5 to 8, 23, 25, 26
    // and 40.
    static bool CanHandleFormEvent(int inEvent, bool inProjectForm);
    // ---- Access groups: positions in the group menu, whose position 1
    // stands for no group, then the design groups (15001 up), then the
    // groups of the other set (-15001 down), with the number of design
    // groups of the security manager in force.
    static int32_t CalcGroupNum(int32_t inPosition);
    static int32_t CalcGroupPos(int32_t inGroup);
    // The names of the menu's entries after position 1, in position order
    // (an empty name where the group of that position is gone).
    static std::vector<ovak::VString> GetAccessGroupNames();
    // Gives the form's use (inEdition false) or edition access group to the
    // form's record in its form list; false without list or record.
    bool SetFormListAccess(int16_t inGroup, bool inEdition);

    // ---- Entry order and saving
    // Whether an object takes part in the sort into reading order: list
    // boxes, subforms, web and spreadsheet areas; a group through one of
    // its own members; variables and fields by their subtype, entry
    // attributes and focus flags.
    static bool ObjValid2Reorder(const LayoutObject& inObject);
    // A chain in reading order: passes over the objects that take part
    // (the selected ones only, when asked) until one exchanges nothing.
    // Two objects whose tops are 4 pixels apart or less go by their left
    // edges, others by their tops: the one that belongs first trades
    // places with the other; the objects that do not take part and stand
    // between two in order go after the second.
    static std::vector<LayoutObject*> ReadingOrder(const std::vector<LayoutObject*>& inChain, bool inSelectedOnly);
    // Sorts pages N to 0 (with inSelectedOnly the selected objects of the
    // current page only) into reading order; without inSelectedOnly an
    // entry order set by hand is kept. With inApply false nothing moves.
    // True when an order changed (or would change).
    bool TriZone(bool inSelectedOnly, bool inApply = true);
    // ---- Form size
    // The greatest right and bottom edges (the greater of each object's
    // two edges) of a page's top-level objects; 0 for an empty page.
    void GetPageDimensions(int16_t inPage, int32_t& outWidth, int32_t& outHeight) const;
    // Computes the form's size into the document: without a size anchor,
    // a width of 1 or more gives the form's width and the height's
    // absolute value its height; otherwise a form without objects is 640 by
    // 480, and any other reaches its pages' greatest dimensions plus the
    // margins (the absolute values of the width and height). With an
    // anchor, the size is the anchor object's greater edges (the first
    // object of that name, pages 0 up, into groups) plus the margins. True
    // when the size changed.
    bool MakeLimits();
    int32_t GetComputedWidth() const { return fComputedWidth; }
    int32_t GetComputedHeight() const { return fComputedHeight; }

    // The form's record in its form list from the header (name and
    // numbers 0), and the header's properties from such a record (the
    // properties then known, the entry order by hand the negation of the
    // record's automatic order).
    void ToLegacyFormInfo(rform& outRecord) const;
    void FromLegacyFormInfo(const rform& inRecord);
    // The form list of the form's table in the document's database (the
    // project's for table 0); null without database or list.
    ovak::VFormList_resource* GetFormList() const;
    // Takes the header's properties from the form's record in its list;
    // false when the list has no such form.
    bool TakeFormListRecord();
    // Writes a changed document as the stored form of its number in
    // inStore: the caches of the form are removed, pages are sorted into
    // reading order, the form is packed (every text in UTF-8 unless the
    // database stores tokens otherwise) and written, then its record in
    // its form list is updated (SaveRF). A form without a stored form
    // takes a new number of the database's first store. False when the
    // document is unchanged, or when the write failed: then the document
    // stays changed and the error (message 16 of the action list, the
    // form's number as detail) is raised. A changed form of a database
    // that runs interpreted invalidates the database's compiled code.
    [[nodiscard]] bool Save(ovak::IDBResourceStore* inStore, ovak::V8ZUserLock* inLock);
    // Replaces the form's record in its list with the header's (the list
    // keeps the name, the method and the trashed bit); false without list
    // or record. A page setup changed since the form was read also goes,
    // as its extended information, to the "PS8Z" resource of the form's
    // number in the database's first store, where readers of the list's
    // print record find it.
    bool SaveRF(ovak::V8ZUserLock* inLock);

    // ---- Page setup: the form's print settings, stored in "Rfor" as the
    // legacy print record and its extended information.
    // New settings of the print manager's printer made from the print
    // record (when it has a version) and its extension (when its lengths
    // add up), for one copy of every page; the print manager's current
    // settings when the form has neither, or when no reader of legacy
    // records is installed.
    [[nodiscard]] ovak::VRefPtr<ovak::VPrintSettings> RetainPrintSettings() const;
    // Stores settings as the form's print record and extension; the
    // printable page is recomputed from them when next asked. A form that
    // had no form properties yet takes them, so that "Rfor" keeps the
    // record. Marks the form changed; null changes nothing.
    void UpdatePrintSettings(const ovak::VPrintSettings* inSettings);
    // The printable page at 72 dots per inch: the stored one, or, when it
    // is empty, that of the form's print settings, stored.
    Rect GetPrintRecordPageRect();
    // The print resolutions; a stored 0 is taken and stored as 72.
    int16_t GetPrintRecordHRes();
    int16_t GetPrintRecordVRes();

    // ---- Clipboard and previews
    // The stored-form number the clipboard names as the copy's source.
    void SetFormID(int32_t inID) { fFormID = inID; }
    int32_t GetFormID() const { return fFormID; }
    // The database whose method resources the objects' method numbers
    // name: copies carry their methods from it, pastes add theirs to it.
    // Null: methods are neither carried nor added.
    void SetDatabase(ovak::V8ZDatabase* inDatabase);
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The document showing this one as the inner form of one of its
    // subforms (null: none); a subform never loads a form that is one of
    // the documents up this chain.
    void SetParentDocument(const VIFFLayoutContent* inParent) { fParentDocument = inParent; }
    const VIFFLayoutContent* GetParentDocument() const { return fParentDocument; }
    // The form's own table (0: a project form), which field objects of
    // table 0 show.
    void SetFormTable(int16_t inTable);
    int16_t GetFormTable() const { return fFormTable; }
    // Gives every field object the table of the database it shows (after
    // a read, a paste, a change of database).
    void AttachStructure();
    // Puts the objects of the current page (the selected ones, or all) on
    // the scrap (null: the public one, emptied first): the source, the
    // "OBJS" form (each object's method from the document's database in a
    // "CC8Z" chunk after it) and a picture (a single picture object's own, else a
    // preview). False when nothing was copied: no object, or in a user form
    // an object with a method (alert 2 of list 809).
    bool CopyLayoutObjectToScrap(ovak::VScrap* ioScrap, bool inSelectedOnly);
    // The objects of the scrap's "OBJS" form (of the legacy kind "OB8Z"
    // when the current kind is absent), owned by the caller; null when
    // there are none or the form does not read whole, and in a user form
    // when one has a method (alert 3 of list 809). A method carried after
    // its object ("CC8Z") that reads as a method becomes a new method of
    // the document's database, given to the object; the source's method
    // numbers are never kept (they name other methods here).
    LayoutObject* GetLayoutObjectsFromScrap(const ovak::VScrap& inScrap);
    // Pastes the scrap's objects (null: the public one); false when it
    // held none.
    bool PasteLayoutObjectFromScrap(ovak::VScrap* ioScrap);
    // The design transfer's part in the clipboard, installed by it: after
    // a copy, the design objects the copied objects use go on the scrap
    // beside them; before a paste into another database, they are saved
    // there and the pasted objects are pointed at them (false: the paste
    // was cancelled, nothing is inserted).
    struct TransferHooks {
        std::function<void(VIFFLayoutContent&, ovak::VScrap&, bool inSelectedOnly)> fCopyDependencies;
        std::function<bool(VIFFLayoutContent&, LayoutObject* inFirst, const ovak::VScrap&)> fPasteDependencies;
    };
    static void SetTransferHooks(const TransferHooks& inHooks);
    // The paste's part of those hooks for objects about to be inserted
    // from the scrap (a paste or a drop): true when none is installed or
    // the transfer went through, false when the user cancelled it.
    bool PasteDependencies(LayoutObject* inFirst, const ovak::VScrap& inScrap);
    // Appends the chain (owned from now on) to the current page as one
    // undo step, named uniquely and selected; objects of a layer that
    // cannot be selected ask once (question 146 of list 374) whether to
    // show it, when inAskLayers is set.
    void PasteLayoutObjects(LayoutObject* inFirst, bool inAskLayers);
    // What a preview of a page (negative: the current one) shows: the
    // objects (selected ones only when asked) with page 0's when asked,
    // plus the form's margins; the form's size when it has one; the size
    // anchor and margins. At most 4000 pixels wide; all 0 for nothing.
    Rect GetPreviewBounds(bool inSelectedOnly, int16_t inPage, bool inWithMaster) const;
    // The preview as a PNG picture; false (empty) for an empty one.
    bool BuildPreview(bool inSelectedOnly, int16_t inPage, bool inWithMaster, const ovak::VColor* inBackground,
                      int16_t inInset, std::vector<uint8_t>& outPNG) const;
    // Draws a page's objects, moved by (inDH, inDV), over the background
    // (white when none) of inRect.
    void DrawPreview(ovak::VGraphicContext& ioContext, bool inSelectedOnly, int16_t inPage, bool inWithMaster,
                     const ovak::VColor* inBackground, const Rect& inRect, int inDH, int inDV) const;
    // Drops on an object: a static text or a group box takes a dropped
    // text (one undo step); a dragged structure field is left to the
    // editor (false). AllowDrop: the drag offers text or a field, and on a
    // group box the point lies in its title strip.
    bool AllowDrop(const LayoutObject& inTarget, const ovak::VScrap& inDrag, Point inPoint) const;
    bool HandleDrop(LayoutObject& ioTarget, const ovak::VScrap& inDrag);
    // The preview of page 1 of a stored form, with page 0.
    static bool BuildFormPreview(const uint8_t* inData, size_t inSize, std::vector<uint8_t>& outPNG);

private:
    // Runs an edit that a dialog decides (the plug-in's, the key capture):
    // when it changed the form, one undo step named inUndoText (empty: the
    // default) gives back the whole form as it was before.
    bool EditWithFormStep(const ovak::VString& inUndoText, const std::function<bool()>& inEdit);

    friend struct VIFFLayoutReading;
    friend struct VIFFPackedReading;
    friend class VIFFUndoStateCmd;
    friend class VIFFPropertyValuesCmd;
    friend class VUndoObjectNameCmd;
    friend class VUndoChangeBounds;
    friend class VUndoFormPropCmd;
    friend class VUndoScriptFlagsCmd;
    friend class VUndoListBoxColumnsCountCmd;

    // What packing does not keep: selection and link groups in walk order,
    // the current page and the last copy made.
    struct SideState {
        std::vector<std::pair<bool, int32_t>> objects;
        int16_t page = 1;
        // The last copy and its source, by their place in the walk (-1
        // none).
        int64_t dupSource = -1, dupCopy = -1;
    };
    SideState TakeSideState() const;
    // Undoes and redoes a property change's records, which then stand for
    // the step when they gave back the packed form before (inBefore) and
    // after (inAfter) the change exactly; false when they did not (the
    // form is the changed one again in every case).
    bool TryRecords(std::vector<std::unique_ptr<ovak::VUndoCmd>>& ioRecords, const std::vector<uint8_t>& inBefore,
                    const std::vector<uint8_t>& inAfter);
    // Reads the packed object lists of a form older than the chunk format.
    [[nodiscard]] int32_t ReadPackedLayout(const uint8_t* inData, size_t inSize);
    // After a read: the scroll areas of a chain (into groups) that become
    // list boxes are replaced by them, each taking the area's method; the
    // members of a group where one was replaced share a new link group.
    // The list boxes made are added to ioMade; true when an object of the
    // chain itself was replaced.
    bool ConvertScrollAreas(LayoutObject*& ioHead, std::vector<LayoutObject*>& ioMade);
    // Then every list box read is post-initialised with naming: a list box
    // made from a scroll area lays out its column, named after the area.
    void PostInitializeListBoxes(const std::vector<LayoutObject*>& inMade);
    void PostInitializeMadeListBoxes(const std::vector<LayoutObject*>& inMade);
    // Objects taken from the clipboard (or dragged in), not inserted yet:
    // their scroll areas become list boxes as those of a form read do,
    // their sub-objects named against the document and the other objects.
    void ConvertPastedScrollAreas(LayoutObject*& ioFirst);
    // A link group that no object of the document (nor of the objects
    // being inserted) belongs to; the serial becomes it.
    int32_t NewLinkGroup();
    void RestoreSideState(const SideState& inState);
    // Marks the change: dirty, compiler-dirty when asked, redraw raised.
    void Touch(bool inCompiler);
    // Variables, fields and static texts whose fonts follow a style sheet
    // or the automatic font follow the line height measured now.
    void FollowSheetFontHeights();
    // Removes an object from the current page's top-level chain (it stays
    // alive); true when it was there.
    bool Unlink(LayoutObject* inObject);
    void InsertAfter(LayoutObject* inAfter, LayoutObject* inObject);
    // 0 front, 1 back, 2 up one, 3 back one.
    bool ReorderSelection(int inMove);
    LayoutObject*& PageHead(int16_t inPage) { return fPages[size_t(inPage)]; }
    // Links the objects of a page in the given order, the first its head.
    void RelinkPage(int16_t inPage, const std::vector<LayoutObject*>& inOrder);

    VIFFLayoutHeader fHeader;
    std::array<int32_t, kNameCounters> fNameCounters{};
    std::vector<LayoutObject*> fPages;
    std::vector<VIFFKeptChunk> fKeptChunks;
    bool fForeignKept = false;
    // Set by UpdatePrintSettings until SaveRF writes the settings: a read,
    // a revert or an undo brings the stored settings back, unchanged.
    bool fPrintSettingsChanged = false;

    // Editing state (not swapped by reading).
    ovak::VUndoLayout fUndo;
    int16_t fCurrentPage = 1;
    int16_t fDefaultTable = 1;
    bool fDirty = false, fCompilerDirty = false, fUserFormMode = false;
    uint32_t fRedrawCount = 0;
    int32_t fLinkSerial = 0;
    int32_t fFormID = 0;
    ovak::V8ZDatabase* fDatabase = nullptr;
    const VIFFLayoutContent* fParentDocument = nullptr;
    int16_t fFormTable = 0;
    int fVarDrawingMode = 0;
    int32_t fComputedWidth = 0, fComputedHeight = 0;
    LayoutObject* fLastDupSource = nullptr;
    LayoutObject* fLastDupCopy = nullptr;
    LayoutObject* fBuilding = nullptr;   // the copies being built, not in a page yet
};

// Draws one object as the editor and the previews show it (a group draws
// through its members, which the caller walks), moved by (inDH, inDV). A
// library picture shows the picture of inDatabase's library or of its file
// (without a database, or when it names no picture: its frame and name).
// A subform shows the inner form it names in inHost's database (without a
// host: its frame and name).
void VIFFDrawLayoutObject(ovak::VGraphicContext& ioContext, LayoutObject* inObject, int inDH, int inDV,
                          ovak::V8ZDatabase* inDatabase = nullptr, const VIFFLayoutContent* inHost = nullptr);

// Makes the database's form seam read forms into documents and save them
// (the conversion of forms of old versions at opening), the run-time
// reader run scroll areas as list boxes, and the form lists hand out the
// descriptors subforms find their forms by; idempotent.
void InstallBinaryFormDocument();

// Frees a chain of objects (with their children).
void VIFFDeleteChain(LayoutObject* inFirst);

// A form of objects of type inFormType ("Tmpl" the object templates,
// "OBJS" the clipboard's): a "Vers" chunk (format 6, string flags 15:
// every text in UTF-8), then each object's chunks as a form stores them.
// With inDefaults, "Vers" holds 8 bytes (format, a stamp of 0, flags) and
// the header's default drawing and font descriptions follow it.
// inAfterObject, when given, writes more chunks after each object's own
// (its method), inside a group after each member; a chunk-layer result
// code.
using VIFFAfterObjectWriter = std::function<int32_t(_GroupContext*, LayoutObject*)>;
[[nodiscard]] int32_t VIFFPackObjectForm(const std::vector<LayoutObject*>& inObjects, int32_t inFormType,
                                         std::vector<uint8_t>& outBytes, const VIFFLayoutHeader* inDefaults = nullptr,
                                         const VIFFAfterObjectWriter& inAfterObject = {});
// Reads such a form, written in either byte order: inTake receives each
// top-level object (owned from then on) with its members, data chunks and
// themes; chunks of classes without a reader here come as kept chunks. A
// short "Vers" gives string flags 1 for format 5, else 0. A chunk-layer
// result code: on failure inTake has received only the objects before
// the fault.
// inMethodChunk, when given, receives the method chunks ("CC8Z", "CCOM")
// with the object read just before (null: none) and whether the form is
// of the other byte order.
using VIFFMethodChunkReceiver = std::function<void(LayoutObject*, std::vector<uint8_t>&&, bool)>;
[[nodiscard]] int32_t VIFFReadObjectForm(const uint8_t* inData, size_t inSize, int32_t inFormType,
                                         const std::function<void(LayoutObject*)>& inTake,
                                         const VIFFMethodChunkReceiver& inMethodChunk = {});
