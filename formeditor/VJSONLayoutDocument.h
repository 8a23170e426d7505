// VJSONLayoutDocument: one project form open in the form editor: its form
// file, the folder that holds it (method files and "Images" live there),
// its database, the form's root JSON object (kept whole: keys the editor
// does not know are written back as read), its pages with their objects
// in drawing order (owned), entry orders and named groups, the objects'
// names kept unique, the geometry stamp that what depends on the objects'
// rectangles watches, the lock and file stamp, and the undo steps.
// VLayoutMethodInfo: what the document knows of an object's "method".
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/shared/detail/VUndoLayout.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;
class V8ZUserLock;
class VDB8ZTableProxy;
class VFormInfo;
class VFormList;
class VJSONLayoutEntryOrder;
class VJSONLayoutPageList;
class VLayoutNamedSelectionMgr;
class VLayoutDocumentProps;
class VJSONLayoutCommand;
class VJSONLayoutCommandMgr;
class VJSONObject;
class VJSONUndo_JSONProp;
class VJSONValue;
class VView;
class VJsonLayoutObject;
class VColor;
class VGraphicContext;
class VLayoutNamedSelection;
class VPicture;
class VPrintSettings;
class VScrap;

// The rectangles of objects, kept to move them back (an undo of a move or
// resize).
struct VUndoChangeBoundsData {
    std::vector<std::pair<::LayoutObject*, Rect>> fItems;
};

struct VLayoutMethodInfo {
    enum : int { kFileExists = 2, kInObjectMethods = 1 };
    VString fText;
    // -1 no "method" slot, 0 empty, 1 the object's standard method file
    // ("method.8zm" for the form), 2 another method file, 3 a project
    // method name.
    int fKind = -1;
    int fBits = 0;
};

// One question asked through a whole paste or duplication: what it left
// (for use-or-duplicate 1 means duplicate the method file, 0 use the file
// there), whether the question may offer to answer every later case at
// once, and whether that was chosen (later cases then get fAnswer unasked).
struct UserActionRequestCtx {
    int fAnswer = 0;
    bool fOfferApplyToAll = false;
    bool fApplyToAll = false;
};

// What an editor attached to a document answers or does in its place: the
// questions about method files that a deletion, duplication or paste asks
// (the answer goes into the context, see the questions below), whether to
// make a new page past the last, the beep of a refused change, the end of
// the text being typed in place before the page changes.
class IJSONLayoutQuestions {
public:
    virtual ~IJSONLayoutQuestions() = default;
    virtual int RequestUserAction_DeleteOrKeep(const VString& inName, const VString& inMethodPath,
                                               UserActionRequestCtx& ioContext) = 0;
    virtual int RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                                 UserActionRequestCtx& ioContext) = 0;
    virtual bool ConfirmNewPage() { return false; }
    virtual void RefusedChange() {}
    virtual void CloseEditInPlace() {}
};

// What one paste carries from object to object while their methods are
// made: the question's context (apply-to-all offered), the names given so
// far and the method files the paste wrote.
struct VPasteMethodsState {
    VPasteMethodsState() { fContext.fOfferApplyToAll = true; }
    UserActionRequestCtx fContext;
    std::vector<VString> fGiven;
    std::vector<VString> fWritten;
};

// Where each file reference a paste renamed went, by object name.
using VPasteRenameMap = std::map<std::string, std::vector<std::pair<VString, VString>>>;

class VJSONLayoutDocument {
public:
    // The form file ("…/Forms/<name>/form.8ZForm") of a database (may be
    // null: no method identifiers then).
    VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    // A dynamic form from its form information (a copy of its definition,
    // no file): shown read-only once read.
    VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFormInfo* inInfo);
    // The form of that identifier in the form list of the table (null: the
    // project forms) of the database's project; without such a form the
    // document has no file and reads nothing.
    VJSONLayoutDocument(VDB8ZTableProxy* inTable, int32_t inFormID, V8ZDatabase* inDatabase);
    VJSONLayoutDocument(const VJSONLayoutDocument&) = delete;
    VJSONLayoutDocument& operator=(const VJSONLayoutDocument&) = delete;
    ~VJSONLayoutDocument();

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    const VFilePath& GetDocumentPath() const { return fFormFile; }
    // The folder of the form file, ending with '/'.
    const VFilePath& GetFormFolder() const { return fFolder; }
    // The name the editor shows: a new name given in the editor until the
    // form is saved, else the name of the form's folder.
    const VString& GetName() const { return fNewName.IsEmpty() ? fName : fNewName; }
    // The name the form has on disk and in its list, whatever the editor
    // shows.
    const VString& GetSavedName() const { return fName; }
    // A new name waits for the save that moves the form's folder.
    bool HasNewName() const { return !fNewName.IsEmpty(); }
    short GetFormDestination() const { return fDestination; }
    // The view the editor shows the form in (not owned), null headless
    // without an editor: in-place editors open in it.
    VView* GetDocumentView() const { return fView; }
    void SetDocumentView(VView* inView) { fView = inView; }
    // How variables of the form are shown in the editor (0: their names).
    // A form drawn inside another (its inherited form, a subform's form)
    // shows them as the form that holds it does.
    uint16_t GetVarDrawingMode() const
    {
        return fParentDocument != nullptr ? fParentDocument->GetVarDrawingMode() : fVarDrawingMode;
    }
    void SetVarDrawingMode(uint16_t inMode) { fVarDrawingMode = inMode; }
    // The language context of the editor's process (not owned): the
    // references of texts shown with their values are evaluated in it.
    VDBLanguageContext* GetLanguageContext() const { return fLanguageContext; }
    void SetLanguageContext(VDBLanguageContext* inContext) { fLanguageContext = inContext; }
    // The table of a table form (not owned), null for a project form.
    VDB8ZTableProxy* GetCritRoot() const { return fTable; }
    void SetCritRoot(VDB8ZTableProxy* inTable) { fTable = inTable; }
    void SetFormDestination(short inCode) { fDestination = inCode; }

    // ---- Reading and saving the form
    // Reads the form file into the pages (the first argument is not used).
    // inForDisplay: the document only shows the form: the style sheets are
    // applied and the editing data (groups, entry orders) is skipped. False,
    // the document empty, when the file does not read as JSON; JSON that is
    // no object reads nothing. Without a file, a dynamic form is read.
    [[nodiscard]] bool ReadLayout(unsigned inUnused = 0, bool inForDisplay = false);
    // A dynamic form's object (no file): read-only.
    [[nodiscard]] bool _ReadJSONLayout(VJSONObject* inForm);
    // 1 loaded, 0 without a root, -36 when "pages" is not an array (the
    // form properties only: the document then has no page list).
    int LoadFromJSON(VJSONObject* inRoot, bool inForDisplay);
    // A widget that wants a default name once the whole form is read.
    void AddObjectToPostInit(VJsonLayoutObject* inObject);
    // An object whose "$8z" object has the "kind" "form".
    static bool IsJSONForm(const VJSONValue& inValue, bool inUnused = false);
    // True when the form file is newer than what was read or saved; false
    // without a file.
    bool CheckDocumentTimeStamp() const;
    // The whole form as JSON (the root as read, its pages, entry orders
    // and groups refreshed); false, out null, with no page beyond page 0.
    bool SaveToJson(VJSONValue& outForm);
    // Writes the form to its file (inFile is adopted when the document has
    // none; the destination is asked for when there is still none). The
    // file keeps its permissions. False when the document is read-only, or
    // with the error raised when there is no file or no JSON, or the write
    // failed.
    [[nodiscard]] bool SaveToJson(const VFilePath* inFile = nullptr);
    [[nodiscard]] bool Save() { return SaveToJson(nullptr); }
    // Where to save a form without a file: the save-file dialog's answer
    // (a JSON file; scripted when headless), empty when cancelled.
    VFilePath ChooseDestFile();
    // Throws the changes away: the undo steps are walked back to the last
    // save (the files they wrote or deleted are as they were then), then
    // RevertToFactory.
    [[nodiscard]] bool RevertToSaved();
    // Forgets the undo steps and the pages and reads the form file again
    // (without style sheets), its pages opened as the editor shows them:
    // page 0 when shown beneath, and the current page. False when the file
    // does not read.
    [[nodiscard]] bool RevertToFactory();
    VJSONObject* GetFormJSON() const { return fForm.Get(); }
    // Read-only: a dynamic form, a file the system does not let us write,
    // or a lock another user holds.
    bool IsLocked() const { return !fEditable; }
    // Asks the system again whether the form's file may be written (a file
    // not there yet may be made): the form is read-only while it may not.
    // Answers whether it may.
    bool CheckFileWritable();
    bool IsDynamic() const { return fDynamic; }

    // The form-level properties over the root object (never null).
    VLayoutDocumentProps& GetProps() const { return *fProps; }

    // ---- The form in its form list
    // The form list of the table, else the project's; null without database.
    VFormList* GetFormList() const;
    // The form's identifier in its list, 0 for a form the list does not
    // know (a dynamic form, a file of no project).
    int32_t GetResourceID() const;
    // The list renamed the form: the document follows it to its new file.
    void FormNameChanged();
    // Gives the form a new name, kept by the document until it is saved
    // (the folder moves then, with every file in it); the saved name, or an
    // empty one, takes a pending new name back. A name another form of the
    // list has, or a folder beside the form's already has, is refused
    // (false; in an editor an alert says why). Without a list the name
    // stays as it is (true).
    bool _SetFormName(const VString& inName);
    // The same; an empty name changes nothing (false).
    bool SetName(const VString& inName);
    // False when the form is not listed, the name is empty or another
    // form's, or the list refused it (no lock, the folder could not move).
    bool UpdateFormName(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName, bool inNoAlert);
    // Takes the form's edit lock from the database's lock manager (asking
    // the user when inInteractive); with inReloadWhenLocked the form is
    // read again once locked. True when the lock could not be taken: the
    // document is then read-only.
    bool Lock(bool inInteractive, bool inReloadWhenLocked);
    // Gives the lock back (the document stays as editable as it was).
    void Unlock();
    V8ZUserLock* GetUserLock() const { return fLock.Get(); }
    // The document that shows this one as a subform, or that inherits it
    // (not owned).
    VJSONLayoutDocument* GetParentDocument() const { return fParentDocument; }
    void SetParentDocument(VJSONLayoutDocument* inParent) { fParentDocument = inParent; }
    void SetShowAlertOnParsingError(bool inShow) { fShowAlertOnParsingError = inShow; }

    // ---- The inherited form
    // The descriptor of the form named by "inheritedForm" in the table of
    // "inheritedFormTable" (a name or a number; none: the project forms),
    // retained; null when there is none.
    VFormInfo* RetainInheritedFormInfo() const;
    // Loads the inherited form's document once; never a form that this one
    // or a document it is shown or inherited in already is (a cycle of any
    // length ends there).
    void xLoadBaseForm();
    VJSONLayoutDocument* GetBaseFormDocument() const { return fBaseForm.get(); }
    // The bounds of the inherited form's page 1 with its own page 0 and
    // inherited form; false, (0, 0, 0, 0), without inherited form.
    bool GetBaseFormSize(Rect* outBounds);
    // The rectangle the objects of a page cover (-1: the current page; only
    // the selected ones with inSelectionOnly), with page 0 and the
    // inherited form with inWithBase; (0, 0, 0, 0) for nothing.
    void GetPreviewBounds(bool inSelectionOnly, int inPage, bool inWithBase, Rect* outBounds);

    // ---- The document's own property commands, for methods that edit the
    // form without an editor (the editor's property list has its own).
    // Made from the project editor's description with its shared lists.
    void InitCommandManager(V8ZDatabase* inDatabase, bool inBuildValues);
    VJSONLayoutCommandMgr* GetCommandMgr() const { return fCommandMgr.get(); }

    // ---- Print settings ("pageFormat")
    // New settings read from "pageFormat" (owned by the caller); null when
    // it is no object.
    VPrintSettings* ReadPrintSettings() const;
    // Keeps the settings and writes them into "pageFormat" (null: null).
    void SetPrintSettings(VPrintSettings* inSettings);
    // The settings kept, read again after "pageFormat" changed otherwise;
    // retained for the caller, null when the form has none.
    VPrintSettings* RetainPrintSettings();

    // ---- Previews
    // Draws a page's objects (-1: the current page; only the selected ones
    // of the current page with inSelectedOnly) into the context, offset by
    // inH and inV: first inColor, or white with inEraseBackground, over
    // inRect; with inWithBaseForm the inherited forms, then page 0 beneath.
    void DrawPreview(VGraphicContext& ioContext, bool inSelectedOnly, int inPage, bool inWithBaseForm,
                     bool inEraseBackground, const Rect& inRect, short inH, short inV, const VColor* inColor);
    // The same for page 1 of a document drawn as an inherited form.
    void _DrawBaseFormPreview(VGraphicContext& ioContext, bool inSelectedOnly, bool inWithBaseForm,
                              bool inEraseBackground, const Rect& inRect, short inH, short inV, const VColor* inColor);
    // The inherited form, loaded once, drawn with its own inherited forms.
    void DrawBaseForm(VGraphicContext& ioContext, const Rect& inRect, short inH, short inV);
    // A PNG picture of what DrawPreview draws: from 0,0 to the objects'
    // right and bottom edges, or for the selection its bounds moved inward
    // by inInset (outward when negative); never wider than
    // kPreviewMaxWidth. At a main-screen scale factor above 1 it holds that
    // many pixels per point and says so in its resolution; out* get its
    // size in points. False, the picture empty, with nothing to draw.
    static constexpr int kPreviewMaxWidth = 4000;
    bool BuildPreview(bool inSelectedOnly, int inPage, bool inWithBaseForm, bool inEraseBackground,
                      const VColor* inColor, short inInset, VPicture& outPicture, double* outPointWidth = nullptr,
                      double* outPointHeight = nullptr);
    // The picture of a whole form (its first page over page 0 and its
    // inherited forms) that no editor shows: the form of that identifier
    // of the table (null: a project form) of the database, read with its
    // style sheets; or a form file (extension "json") as the database
    // would read it, without style sheets. False, the picture empty, for
    // the identifier 0, another extension, a form that does not read or
    // has nothing to draw.
    static bool BuildFormPreview(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                                 bool inEraseBackground, VPicture& outPicture);
    static bool BuildFormPreview(V8ZDatabase* inDatabase, const VFilePath& inFile, bool inEraseBackground,
                                 VPicture& outPicture);

    // ---- Form-level properties through the property protocol
    // 1 handled and enabled, -1 handled but disabled, 0 not handled (the
    // property list hides it).
    int CanHandleProperty(::LayoutObject::ObjectProperty inID) const;
    // The value and its default mark; null for a property not handled.
    void GetProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const;
    // Applies the command's value; true when the form changed.
    bool SetProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                     bool& outRedraw);
    // Form events (ids 355 to 415): with the accelerator key down, ticking
    // one ticks every event the form may have.
    bool SetFormEventFlags(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList);
    // The markers (ids 60 body, 61 to 71 headers, 72 footer, 73 to 83
    // breaks): an empty value deletes header or break lines 2 to 11 and is
    // refused for the others (the command gets the line back); the line
    // after the last header or break adds one. True, as one undo step with
    // inWithUndo, when the markers changed.
    bool SetMarkersProps(VJSONLayoutCommand* ioCommand, ::LayoutObject::ObjectProperty inID, bool inWithUndo);
    bool GetFormEventFlags(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const;
    // The choices of the form sizing (150: automatic, fixed, or an object
    // of the form as anchor) and of the destination (106, of a table form
    // or a project form).
    void UpdateChoiceList(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand);
    // Gives a form-level property (or form event) its default back: the
    // form size (150) with its anchor and margins; the form method (105)
    // takes its standard method file along, its text kept in the open
    // undo step; the inherited form (110, 111) is drawn again. False for a
    // property that is not one of the form's.
    bool ResetProperty(::LayoutObject::ObjectProperty inID);
    // A record (owned by the caller) of the property's current state, or
    // null.
    VJSONUndo_JSONProp* CreateUndoCommand(::LayoutObject::ObjectProperty inID);
    // After a form-level record wrote its values back: the properties read
    // them again. True when sizes must be recomputed.
    bool ApplyUndoCommand(VJSONUndo_JSONProp& ioRecord);
    // Opens the undo step of a change about to be made: the form's record,
    // or with objects selected, theirs.
    void BuildUndoSetProp(::LayoutObject::ObjectProperty inID);
    // Recomputes the form's size; true when it changed.
    bool MakeLimits();
    short GetFormWidth() const { return fFormWidth; }
    short GetFormHeight() const { return fFormHeight; }
    // The largest right and bottom edges of the top-level objects from
    // inFirst.
    void GetPageDimensions(short& outWidth, short& outHeight, ::LayoutObject* inFirst) const;
    bool IsTableForm() const { return fTable != nullptr; }

    // ---- Pages
    // Null when the form has no "pages" array.
    VJSONLayoutPageList* GetPageList() const { return fPages.get(); }
    int GetCurrentPage() const { return fCurrentPage; }
    // The highest page number, 0 without a page list.
    int GetPageCount() const;
    ::LayoutObject* GetFirstOfPage(int inPage) const;
    ::LayoutObject* GetLastOfPage(int inPage) const;
    // Makes inPage the current page (nothing else happens: no undo step).
    void SetCurrentPage(int inPage);
    // Moves by inDelta pages (1000: to a new page after the last). A page
    // beyond the last is made when the document may change and the user
    // confirms (not asked for 1000), as one undo step.
    void ChangePage(int inDelta);
    // Headless, the answer to "create a new page?" (the attached editor's
    // question, or false, until set).
    void SetCreatePageAnswer(std::function<bool()> inAnswer) { fCreatePageAnswer = std::move(inAnswer); }
    // Every object of a page (-1: the current one), into groups but not
    // containers, hears that its page opened (Attach) or closed (Detach);
    // pages out of range are ignored. DetachAll closes the inherited form's
    // pages first, then every page.
    void AttachLayoutObject(int inPage);
    void DetachLayoutObject(int inPage);
    void DetachAllLayoutObject();
    // Page 0 shown beneath every page: it opens and closes with them.
    void SetShowPage0(bool inShown) { fShowPage0 = inShown; }
    bool IsPage0Shown() const { return fShowPage0; }
    // The objects of a page, into groups, not containers (beyond the last
    // page: the last; negative: page 1), and of every page.
    int CountPageObjects(int inPage) const;
    int CountObjects() const;
    // Goes to inPage (clamped to the highest page, 1 for a negative one);
    // with inWithUndo an undo step goes back to the page left.
    void GotoPage(int inPage, bool inWithUndo);
    // Inserts an empty page at inPage (1 to the highest page + 1), which
    // becomes current; the pages from there move up by one with their
    // objects, entry orders and groups. 0, or -1 for a page out of range.
    int InsertPage(int inPage, bool inWithUndo);
    // Deletes page inPage (1 to the highest page; others do nothing). With
    // inWithUndo its objects leave the document into the undo step, with
    // their z-order, entry order and groups, and their method files are
    // dealt with as for any deleted object; undone, all of it comes back.
    void DeletePage(int inPage, bool inWithUndo);
    // The form's stored object of a page (with the keys the editor does not
    // know) is put back (an undo of the page's deletion).
    void SetStoredPage(int inPage, const VJSONValue& inJSON);
    // That object of the page (undefined when there is none).
    VJSONValue GetStoredPage(int inPage) const;
    // The page's entry order and groups (inPage -1: the current page).
    VJSONLayoutEntryOrder* GetEntryOrder(int inPage);
    VLayoutNamedSelectionMgr* GetNamedSelections(int inPage);

    // ---- Creation
    // A new object of the kind (the object kinds of the forms' table, 100
    // and above a plug-in area; null for any other) from its type's
    // template, named freely. With inBestSize it is given its kind's
    // default size or the widget's best size, from inPoint; else an empty
    // rectangle at inPoint. With inInsert it is put in front of the current
    // page's objects as one undo step; without, the caller owns it.
    VJsonLayoutObject* CreateNewObject(int inKind, Point inPoint, bool inBestSize, bool inInsert);

    // ---- Objects (owned once added)
    void AddObject(VJsonLayoutObject* inObject);
    // Takes the object out (not disposed of: the caller owns it again).
    bool RemoveObject(VJsonLayoutObject* inObject);
    // The current page's first object.
    ::LayoutObject* GetFirstObject() const { return GetFirstOfPage(fCurrentPage); }
    VJsonLayoutObject* FindObject(const VString& inName) const;
    // The first object of that exact name with the language commands'
    // rule: every page in order, each chain depth first, entering
    // containers but not groups (a layout object of no JSON kind is passed
    // over). Answered from an index of the names, built again after any
    // change of a layout object's name or links.
    VJsonLayoutObject* FindFirstNamed(const VString& inName) const;
    // The same for a name given by its units (a command's text argument
    // read where it lies).
    VJsonLayoutObject* FindFirstNamed(const UniChar* inUnits, VIndex inLength) const;
    // Puts an object back at the end of a page's chain (an undo of its
    // deletion).
    void AddObjectToPage(VJsonLayoutObject* inObject, int inPage);
    // Puts a new object into the chain of its neighbour's page, directly in
    // front of it (a copy made in rows and columns).
    void InsertObjectAfter(VJsonLayoutObject* inObject, ::LayoutObject* inNeighbour);
    // Deletes the selected top-level objects of the current page as one
    // undo step of that id: their order and entry order are kept, their
    // method files dealt with as for a deleted page's objects. False when
    // none is selected or the document is read-only.
    bool DelObjects(VUndoLayout::UndoSTRID inID);
    // Copies the selected top-level objects of the current page (their
    // method files as Duplicate says), moved by inOffset right and down, or,
    // when the first selected object is the last duplication's first copy,
    // by the distance that copy has from its source; a copy ending left of
    // (above) the form is moved back to its left (top) edge. The copies
    // end selected in front, as one undo step. False when none is selected
    // or the document is read-only.
    static constexpr VUndoLayout::UndoSTRID kDuplicateUndoID = 9, kEntryOrderUndoID = 11;
    // The property of the selected objects' group name.
    static constexpr ::LayoutObject::ObjectProperty kGroupNameProperty = 206;
    bool DuplicateObjects(short inOffset);
    // Named groups of the current page, each one undo step. Group: with
    // one group selected, the selected objects of no group join it;
    // otherwise the selected objects (two at least) leave their groups and
    // form a new one, named "Group" made free, selected. UnGroup: the
    // selected groups go and the selected objects leave theirs. A group
    // left with one member goes too. False when nothing changed.
    static constexpr VUndoLayout::UndoSTRID kGroupUndoID = 30, kUnGroupUndoID = 31;
    bool Group();
    bool UnGroup();
    // Makes a group name free ("Group" for an empty one, control
    // characters removed): no object or group of any page, pending
    // duplicate, entry of inNames or existing standard method file of that
    // name; a taken name gets a number in place of its trailing digits.
    // True when the name came out as given.
    bool MakeUniqueGroupName(VString& ioName, std::vector<VString>* inNames) const;
    // Renames a group of the current page to the name made free, one undo
    // step; ioName gives the name taken, or the kept one when refused (an
    // empty name, a locked form).
    bool RenameNamedSelection(VLayoutNamedSelection* inGroup, VString& ioName);
    // The selected objects (into groups and containers) lose their
    // methods: a standard method file goes with its reference, another
    // object method file when the delete-or-keep answer says so; one undo
    // step brings references and files back. False when none had a method.
    static constexpr VUndoLayout::UndoSTRID kClearScriptsUndoID = 12;
    bool ClearObjectScripts();
    // The page whose chain holds the top-level object, -1 for none.
    int GetPageOfObject(const ::LayoutObject* inObject) const;
    // Selected objects of the current page, into groups and containers.
    int CountSelectedObjects() const;
    // Every group and top-level object of the current page is selected
    // (the argument is not used), or deselected.
    void SelectAll(bool inUnused = false);
    void DeselectAll();

    // ---- Z-order of the current page's top-level objects
    // Each moves the selected objects (one undo step of id 35 with the
    // order before the move); false when none is selected. One level: a
    // selected object changes places with its neighbour behind (in front),
    // a selected object already at the back (front) stays. To the back (to
    // the front): the selected objects go there in their relative order.
    bool BackOneLevel();
    bool UpOneLevel();
    bool MoveToBack();
    bool MoveToFront();
    std::vector<::LayoutObject*> SaveObjectZOrder() const;
    // The current page's chain becomes the objects in this order.
    void SetObjectZOrder(const std::vector<::LayoutObject*>& inObjects);

    // ---- Positions kept for undo
    // The selected objects of the current page (into groups, not
    // containers) with their rectangles.
    VUndoChangeBoundsData SaveObjSelPos() const;
    // The object and the objects it holds (into groups, not containers).
    VUndoChangeBoundsData SaveObjSelPos(::LayoutObject* inObject) const;
    // The same objects with their rectangles now: what moves them back.
    VUndoChangeBoundsData SwitchObjSelPos(const VUndoChangeBoundsData& inData) const;
    // Every object gets its recorded rectangle back.
    void RestorePos(const VUndoChangeBoundsData& inData);

    // ---- Names
    // The object kind of a JSON "type" (compared exactly), -1 for any other.
    static int ObjectKindFromJSONKind(const VString& inType);
    // A nameless object gets the default name of its kind with the next
    // number of the document's counters (the counters of one read of the
    // form start at 0); uniqueness is not checked here.
    void NameObject(int inKind, ::LayoutObject* inObject);
    static constexpr int kNameCounters = 47;
    static void NameObject(int inKind, ::LayoutObject* inObject, uint32_t* ioCounters);
    // Changes inName (its control characters removed, "Object" when empty)
    // into a name no object or group of the form and none of inOtherNames
    // has, names comparing case aside: a taken name gives way to the name
    // with its trailing digits replaced by 1, 2 and so on. With
    // inCheckMethodFiles a name whose standard method file exists is taken
    // too. True when the name came out as given; false, the name untouched,
    // without pages.
    bool MakeUniqueObjectName(VString& ioName, bool inCheckMethodFiles, std::vector<VString>* inOtherNames) const;
    // Gives the object the name made unique the same way (the object's own
    // name does not count, no method file is looked for).
    void AcceptObjectName(VString& ioName, ::LayoutObject* inObject, std::vector<VString>* inOtherNames);
    // The same for several objects at once, each taking the name beside it
    // (the names given to the earlier ones count for the later ones), for
    // one walk of the form: the parts of a new list box column.
    void AcceptObjectNames(std::vector<std::pair<VString, ::LayoutObject*>>& ioNames);
    // Renames the object (the name cut to 255 characters); an empty name or
    // one another object has is refused (false). An object whose method is
    // its standard method file takes its file along; a failure there (the
    // target file exists) refuses the name with nothing changed. The form's
    // size anchor follows its object. With inWithUndo one undo step (id
    // 201) renames it back.
    bool RenameObject(VJsonLayoutObject* inObject, VString& ioName, bool inWithUndo);

    // Makes the push button the form's default button: the other push
    // buttons of page 0 and of the current page (of every page from page 0)
    // lose the mark. With inWithUndo the records of each button go into the
    // open undo step. Anything but a push button is ignored.
    void SetDefaultButton(VJsonLayoutObject* inButton, bool inWithUndo);

    // ---- Entry order of the current page
    // Puts the object at the end of the page's list; a page without one
    // follows the z-order, which holds the object already.
    void AppendToEntryOrder(VJsonLayoutObject* inObject);
    // The number shown for the object: its place in the page's list, or
    // while the page has none (the z-order serves) its place among the
    // page's objects that take part; 0 for an object that takes no part or
    // is not listed, -1 for one not on the page. inOnPage0: the object is
    // one of page 0 (page 0's order counts). inCountPage0: on another page,
    // page 0's entries come first. A form read for display has no numbers.
    int GetEntryOrderIndex(const ::LayoutObject* inObject, bool inCountPage0, bool inOnPage0) const;
    // Editing the current page's order, each change one undo step that
    // gives the order back. The order is made explicit from the z-order
    // first when the page had none. Moving puts inObject right after
    // inAfter (first when inAfter is null); an object that takes no part
    // is refused. True when the order changed.
    bool SetObjectPosInEntryOrder(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter);
    bool RemoveObjectFromEntryOrder(VJsonLayoutObject* inObject);
    bool RemoveSelectedObjectFromEntryOrder();
    // Orders the page's objects (the selected ones only) by their place.
    bool AutoReOrder(int inPage, bool inSelectedOnly);
    // At the start of a session of the entry-order tool: a page without a
    // list gets one made from the z-order.
    void BeginEditEntryOrder();
    // At the end of a session of the entry-order tool: an order made
    // explicit from the z-order and changed no further goes back to
    // implicit; otherwise the order is written to the page.
    void EndEditEntryOrder();

    // ---- Geometry stamp, dirty mark
    // Something of the objects' geometry changed: what watches the stamp
    // redraws, and the form's "geometryStamp" grows by one (no undo step).
    void TouchGeometryStamp();
    uint32_t GetGeometryStamp() const { return fGeometryStamp; }
    uint32_t GetActivationStamp() const { return fActivationStamp; }
    // The document's window became active again: texts its objects cache
    // for display (titles, references) are computed again.
    void Activate() { ++fActivationStamp; }
    bool IsDirty() const { return fDirty; }
    void SetDirty(bool inDirty) { fDirty = inDirty; }
    // Whether a change since the last reset wants the whole form drawn
    // again (deleting, pasting, clearing methods, another inherited form,
    // a revert); inReset forgets it.
    bool NeedsRedraw(bool inReset)
    {
        const bool needed = fRedrawCount > 0;
        if (inReset)
            fRedrawCount = 0;
        return needed;
    }

    // ---- Methods
    // Where the method of the object (of the form for null) is: the kind,
    // with the file bits (kFileExists; kInObjectMethods: for an object a
    // path in "ObjectMethods/", for the form a file inside its folder).
    int GetObjectMethodInfo(VLayoutMethodInfo* outInfo, const VJsonLayoutObject* inObject) const;
    // A method path of the form (relative to its folder) that is absolute
    // or has a ".." part could name a file outside the project's sources:
    // refused with error 619; VE_OK otherwise.
    [[nodiscard]] static VError CheckMethodReference(const VString& inPath);
    // Writes a method file (a path ending with ".8zm", relative to the
    // form's folder) and registers it with the method repository: error 3
    // for another path, 619 when the database keeps no method files or the
    // path leaves the form's folder, 616 for an existing file unless
    // inOverwrite (the file left as it was), else the write's error.
    [[nodiscard]] VError CreateMethodFile(const VString& inPath, const VString& inContent, bool inOverwrite) const;
    // The same, "method.8zm" for an empty path.
    [[nodiscard]] VError CreateFormMethodFile(const VString& inPath, const VString& inContent, bool inOverwrite) const;
    // Deletes the form's method file when it is the standard "method.8zm"
    // (VE_OK, nothing done, for any other method).
    [[nodiscard]] VError DeleteFormMethodFile() const;
    // The editor that asks the method-file questions for this document (not
    // owned; null when none is attached).
    void SetQuestions(IJSONLayoutQuestions* inQuestions) { fQuestions = inQuestions; }
    IJSONLayoutQuestions* GetQuestions() const { return fQuestions; }
    // Whether the method file of a deleted object goes too (1) or stays:
    // the attached editor asks; without one, the answer given by
    // SetDeleteOrKeepAnswer, else the silent answer (0: keep), which then
    // holds for the rest of the operation.
    void RequestUserAction_DeleteOrKeep(const VString& inName, const VString& inMethodPath,
                                        UserActionRequestCtx& ioContext);
    void SetDeleteOrKeepAnswer(std::function<int(const VString&, const VString&)> inAnswer)
    {
        fDeleteOrKeep = std::move(inAnswer);
    }
    // The file of a path relative to the form's folder; false when the path
    // is empty or leaves the folder.
    bool ResolveFormPath(const VString& inRelativePath, VFilePath& outPath) const;
    // Writes the text into the standard object method file of the name
    // (outReference gets its reference; nothing for an empty name), as
    // CreateMethodFile does: 616 for an existing file unless inOverwrite.
    [[nodiscard]] VError CreateStdObjectMethodFile(const VString& inName, const VString& inText, VString& outReference,
                                                   bool inOverwrite) const;
    // The bytes of a file the reference names (a root of the database, or
    // relative to the form's folder and inside it): error 682 when it names
    // no such file, 1 for an empty reference or a file past the clipboard's
    // file cap; VE_OK and outFound false when there is no file.
    [[nodiscard]] VError GetFileContent(const VString& inReference, std::vector<uint8_t>& outBytes,
                                        bool& outFound) const;
    // The same as UTF-8 text.
    [[nodiscard]] VError GetMethodContent(const VString& inReference, VString& outText, bool& outFound) const;
    // The methods a pasteboard carries for an object and, inside a list
    // box, its columns: the text of each method file of the form's folder
    // they name, by reference (null for a file that is not there or does
    // not read). A reference ioMethods holds already is left as it is.
    void CollectObjectMethods(VJsonLayoutObject* inObject, VJSONObject& ioMethods) const;
    // The method rule of an object pasted into this form and of the
    // objects it holds, shared by every paste (the editors' and an object
    // library's): each gets a free name, and its method file is made from
    // the text the pasteboard carried (inMethods, by reference) or shared.
    // An object that keeps a reference whose file is there already asks
    // (RequestUserAction_UseOrDuplicate) whether it shares that file or
    // takes a copy at its own standard file; a file this paste wrote for an
    // earlier object is shared without asking. Each file written leaves its
    // record in ioUndo (undoing the paste removes it, redoing writes it
    // again). VE_OK, else the error of the first method that could not be
    // written (thrown on the error stack too; the other objects are dealt
    // with all the same).
    [[nodiscard]] VError PasteObjectMethods(VJsonLayoutObject* inObject, const VJSONObject* inMethods,
                                            VPasteMethodsState& ioState,
                                            std::vector<std::unique_ptr<VUndoCmd>>& ioUndo);
    // Copies a method file of the form (paths relative to its folder); the
    // destination must not exist.
    [[nodiscard]] VError DuplicateMethod(const VString& inFrom, const VString& inTo);
    // Asks whether a duplicated object uses the same method file or a copy;
    // the answer (1 = a copy) goes into ioContext; once apply-to-all was
    // chosen, ioContext answers by itself. An attached editor asks first.
    void RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                          UserActionRequestCtx& ioContext);
    // With an answer or a dialog set (what an attached editor asks), the
    // question is put to it: a dialog told that it may offer apply-to-all
    // can answer for every later case of the operation. With neither, the
    // silent answer of the question is given and holds for the rest of the
    // operation.
    void SetUseOrDuplicateAnswer(std::function<int(const VString&, const VString&)> inAnswer);
    using UseOrDuplicateDialog = std::function<int(const VString& inName, const VString& inMethodPath,
                                                   bool inOfferApplyToAll, bool& outApplyToAll)>;
    void SetUseOrDuplicateDialog(UseOrDuplicateDialog inDialog) { fUseOrDuplicate = std::move(inDialog); }
    // The answers given when no editor asks: type 2 delete-or-keep of a
    // method file, type 3 use-or-duplicate (both 0 in a new document); any
    // other type does nothing.
    static constexpr int kQuestionDeleteOrKeep = 2, kQuestionUseOrDuplicate = 3;
    void RequestUserActionDialog_SetSilentAnswer(int inType, int inValue);

    // ---- Clipboard (the format is described in VLayoutClipboard.h)
    // Copies the selected top-level objects of the current page (every one
    // without inSelectedOnly) to the scrap, or to the system pasteboard
    // (emptied first) for null: their JSON, method texts, the files they
    // reference and their groups. False, the scrap untouched, when only
    // the selection is copied and nothing is selected; else whether the
    // objects' JSON was put.
    bool CopyLayoutObjectToScrap(VScrap* inScrap, bool inSelectedOnly);
    bool _CopyLayoutObjects(VScrap& ioScrap, bool inSelectedOnly);
    // Pastes what the scrap (the system pasteboard for null) holds into the
    // current page as one undo step: the objects under free names, in front
    // of the others and selected, their method files made or shared, their
    // files written under free names inside the form's folder, their
    // groups. False, nothing changed, when the scrap has no JSON object of
    // the clipboard's kind. outPasted gets the pasted objects in order.
    bool DoPaste(VScrap* inScrap, std::vector<VJsonLayoutObject*>* outPasted);
    // Writes the files of a paste (records of the written files go to
    // ioUndo) and notes the references it renamed.
    void _PasteDependencies(const VJSONObject* inExternalData, const std::vector<uint8_t>& inBlob, bool inSameDatabase,
                            std::vector<std::unique_ptr<VUndoCmd>>& ioUndo, VPasteRenameMap& ioRenames);
    // The name itself when the folder has no such file, else the first free
    // "base_n.ext" (n from 1).
    static void FindUniqueFileName(const VFilePath& inFolder, const VString& inName, VString& outName);
    // Makes a pasted group's name free (objects of every page, groups of
    // every page, the pending duplicates, inNames) and gives it to the
    // group; ioName gets the name given.
    void AcceptGroupName(VString& ioName, VLayoutNamedSelection* inGroup, std::vector<VString>* inNames);
    // The drop road: the objects of the scrap's clipboard JSON as a chain of
    // new objects (owned by the caller until pasted), names made acceptable;
    // null when there are none. No methods, files or groups.
    ::LayoutObject* GetLayoutObjectsFromScrap(const VScrap& inScrap);
    ::LayoutObject* GetLayoutObjectsFromJSON(const VJSONObject* inObjects, bool inAcceptNames, bool inClone);
    // Puts such a chain in front of the current page's objects, selected,
    // as one undo step (the document owns them from then on; the flag is
    // not used).
    void PasteLayoutObjects(::LayoutObject* inFirst, bool inUnused);
    // What tells this document's database from another's on the clipboard:
    // its engine base's UUID, else its project file's path.
    VString GetDatabaseIdentity() const;

    // ---- Undo
    // Opens an undo step for the property; the records added go into it
    // (owned by the document).
    void StartUndoCommand(::LayoutObject::ObjectProperty inID);
    // The same step shown with the text given.
    void StartUndoCommand(::LayoutObject::ObjectProperty inID, const VString& inName) { fUndo.StartCmd(inID, inName); }
    void AddUndoCommand(VUndoCmd* inCommand);
    // Adds the undo of a change of the object's property to the open step
    // (with inStart, a new step of the property opened first): kept by
    // value on the stack where the property allows it (the geometry), else
    // as the object's record. False, no step opened, when the object
    // records nothing for the property.
    bool AddObjectUndo(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID, bool inStart);
    // Undoes the last step (its records from the last to the first); the
    // records it gives back can redo it. Either way the form changed, and
    // a later duplication no longer repeats the last one's move.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return fUndo.CanUndo(); }
    bool CanRedo() const { return fUndo.CanRedo(); }
    size_t CountUndoSteps() const { return fUndo.CountUndoSteps(); }
    VUndoLayout& GetUndoLayout() { return fUndo; }
    const VUndoLayout& GetUndoLayout() const { return fUndo; }

private:
    // Walks into the chain of the deleted object: the method files of the
    // objects it holds are dealt with like its own.
    void _DeleteMethodFilesOfDeleted(::LayoutObject* inObject, int inPage, UserActionRequestCtx& ioContext,
                                     bool inTopLevel);
    bool _RemoveFromEntryOrder(const std::vector<VJsonLayoutObject*>& inObjects);
    bool _IsEntryOrderListed(int inPage) const;
    int _GetEntryOrderIndexFromZorder(const ::LayoutObject* inObject, int inPage) const;
    int _CountEntryOrder(int inPage) const;
    bool _IsObjectNameTaken(const VString& inName, const ::LayoutObject* inExcept,
                            const std::vector<VString>* inOtherNames) const;
    // The method rule of one pasted object (see PasteObjectMethods).
    VError _PasteObjectMethod(VJsonLayoutObject* inObject, const VJSONObject* inMethods, VPasteMethodsState& ioState,
                              std::vector<std::unique_ptr<VUndoCmd>>& ioUndo);
    // A file reference of the clipboard: a file of one of the database's
    // file systems ("/NAME/…", inside its root) or relative to the form's
    // folder (inside it). False for anything else. outInForm: the file lies
    // in the form's folder and the reference is relative to it.
    bool _ResolveClipboardReference(const VString& inReference, VFilePath& outFile, bool& outInForm) const;
    // Moves the z-order with one of the walks; inKind 0 back one level, 1
    // up one level, 2 to the back, 3 to the front.
    bool _MoveZOrder(int inKind);
    // Disposes of every object of every page.
    void _DisposePages();
    // Moves the form's folder to its new name before a save: true when
    // there is none or the list took it.
    bool _SaveNewName();
    VJSONLayoutPageList& _Pages();

    V8ZDatabase* fDatabase;
    VRefPtr<VJSONObject> fForm;
    VFilePath fFormFile, fFolder;
    // fName: the saved name (the folder's); fNewName: one given since, empty
    // when none, written by the next save.
    VString fName, fNewName;
    short fDestination = 0;
    VDB8ZTableProxy* fTable = nullptr;
    VView* fView = nullptr;
    uint16_t fVarDrawingMode = 0;
    VDBLanguageContext* fLanguageContext = nullptr;
    std::unique_ptr<VLayoutDocumentProps> fProps;
    short fFormWidth = 0;
    short fFormHeight = 0;
    std::unique_ptr<VJSONLayoutPageList> fPages;
    // FindFirstNamed's index and the structure generation it was built at:
    // an open table of the objects by the hash of their names, each place
    // the hash, the name's length and its first units beside the object,
    // so that a look-up of a short name reads one place of the table and
    // nothing else (a longer name is compared with the object's own). The
    // generation moves on with every rename, so the copy stays exact.
    static constexpr size_t kShortName = 9;
    struct NameIndexPlace {
        uint32_t fHash = 0;
        uint16_t fLength = 0;
        UniChar fShort[kShortName] = {};
        VJsonLayoutObject* fObject = nullptr;
    };
    mutable std::vector<NameIndexPlace> fNameIndex;
    mutable uint64_t fNameIndexGeneration = 0;
    mutable bool fNameIndexBuilt = false;
    int fCurrentPage = 1;
    std::vector<VJsonLayoutObject*> fPostInit;
    bool fDynamic = false;
    bool fReadForDisplay = false;
    // The lock is ours (or the database uses none), the system lets us
    // write the file, and both together: the document may change.
    bool fLockHeld = true;
    bool fFileWritable = true;
    bool fEditable = true;
    // The file's modification time when it was last read or written.
    struct timespec fFileStamp {};
    uint32_t fGeometryStamp = 0;
    uint32_t fActivationStamp = 1;
    int32_t fRedrawCount = 0;
    bool fDirty = false;
    VUndoLayout fUndo;
    // The name the last step of a property was shown with: a run of
    // changes of one property names each step without a look-up.
    ::LayoutObject::ObjectProperty fUndoNameID = -1;
    VString fUndoName;
    UseOrDuplicateDialog fUseOrDuplicate;
    IJSONLayoutQuestions* fQuestions = nullptr;
    std::function<int(const VString&, const VString&)> fDeleteOrKeep;
    int fSilentDeleteOrKeep = 0;
    int fSilentUseOrDuplicate = 0;
    std::function<bool()> fCreatePageAnswer;
    uint32_t fNameCounters[kNameCounters] = {};
    mutable int32_t fFormID = 0;
    // The first copy of the last duplication (compared, never followed,
    // until found on the page) and where its source was.
    VJsonLayoutObject* fDupCopy = nullptr;
    short fDupSourceLeft = 0;
    short fDupSourceTop = 0;
    VRefPtr<V8ZUserLock> fLock;
    VJSONLayoutDocument* fParentDocument = nullptr;
    std::unique_ptr<VJSONLayoutDocument> fBaseForm;
    VRefPtr<VPrintSettings> fPrintSettings;
    std::unique_ptr<VJSONLayoutCommandMgr> fCommandMgr;
    bool fPrintSettingsStale = true;
    bool fShowAlertOnParsingError = true;
    bool fShowPage0 = false;
};

}   // namespace ovak
