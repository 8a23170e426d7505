// LayoutEditor_JSONForm: the editing engine of one project form in its
// window: it paints the form's current page (with page 0 beneath when it is
// shown), the selection knobs and the frames of named groups, finds the
// object and the knob under the mouse, keeps the selection (objects and
// named groups: a group is selected as a whole, or one of its members is
// picked inside it) and runs the mouse trackers that move, resize and
// select, each change one undo step of the document. The geometry (zoom,
// scrolling, the form-to-screen mapping) is the form editors' shared one.
// ILayoutEditorHost_JSONForm: what the editor tells the window showing it.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VFormEditorPref.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layout_jsonform/detail/LayoutEditorGeometry.h"
#include "forms/actions/V8ZActionManager.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VContextualMenu;
class VGraphicContext;
class VJsonLayoutObject;
class VJsonWidgetSubform;
class VLayoutNamedSelection;
class VLayoutNamedSelectionMgr;
class VLayoutEditorTrackerJSON;
class VScrap;
class VJSONLayoutCommand;
class VProgressIndicator;
class VKeyEvent;
class VFont;

// What the form editors ask of the application's menus: the enabled,
// checked and title states of its menu commands, a redraw of the menu bar,
// and the application's standard bar of a kind in the current process (2
// the binary form editor's, 6 the project form editor's). The application
// installs them at start-up; without them nothing is marked.
struct VFormEditorMenuServices {
    void (*fSetEnabled)(uint32_t inCode, bool inEnabled) = nullptr;
    void (*fSetChecked)(uint32_t inCode, bool inChecked) = nullptr;
    void (*fSetTitle)(uint32_t inCode, const VString& inTitle) = nullptr;
    void (*fUpdateMenuBar)() = nullptr;
    void (*fSetStandardMenuBar)(int32_t inKind) = nullptr;
};
void formeditor_SetMenuServices(const VFormEditorMenuServices& inServices);
const VFormEditorMenuServices& formeditor_GetMenuServices();
// An editor's window, activated in the Design process, shows the
// application's standard bar of its kind (2 binary forms, 6 project forms).
void formeditor_AskStandardMenuBar(int32_t inKind);

// Gives the object the border style through the first of the border
// properties (221, 517, 584) it handles, its undo record into the open
// step with inWithUndo; 0 when it handles none, else the property.
int layouteditor_SetBorderStyle(VJsonLayoutObject& ioObject, int inStyle, bool inWithUndo);
// Registers the two context menus of the editor ("CMLayoutEditorForms_JSON"
// with nothing selected, "CMLayoutEditorObjects" over objects) unless the
// application has its own.
void layouteditor_RegisterContextMenus();
// Checks the display items of a form editor's context menu that are on
// (inherited form, page 0, paper, rulers, markers and their labels, limits).
void layouteditor_CheckDisplayItems(VContextualMenu& ioMenu, bool inInheritedForm, bool inPage0, bool inPaper,
                                    bool inRulers, bool inMarkers, bool inMarkerLabels, bool inLimits);
// The automatic-action items of the form editors' object menu: the
// submenu of the item "layouteditorAction" holds one item per action code,
// its id "layouteditorAction" followed by the action's name. The item of a
// code (empty for a code no item stands for) and the code of an item (0
// for an id that is none of them).
VString layouteditor_ActionItemOfCode(int inCode);
int layouteditor_ActionCodeOfItem(const VString& inID);
// The codes of the actions that go to a page (their items need the tag
// "canGoto") and of the web area actions (tag "webComponent").
bool layouteditor_IsPageAction(int inCode);
bool layouteditor_IsWebAction(int inCode);

class ILayoutEditorHost_JSONForm {
public:
    virtual ~ILayoutEditorHost_JSONForm() = default;
    // The selection changed: buttons that depend on it follow.
    virtual void UpdateFromSelection() {}
    // Screen pixels to draw again.
    virtual void InvalidateEditor(const Rect& inScreenRect) { (void)inScreenRect; }
    // A tool letter typed in the editor: true when it chose a tool.
    virtual bool UpdateToolFromKeyboardEvent(char inKey, bool inCycle)
    {
        (void)inKey;
        (void)inCycle;
        return false;
    }
    // The form file changed on disk while edits are pending: 0 saves over
    // it, 1 reloads the file (the edits are dropped), 2 leaves both as they
    // are.
    virtual int AskReload() { return 2; }
    virtual void UpdateLockStatus() {}
    virtual void UpdateZoomFactor(double inFactor) { (void)inFactor; }
    virtual void UpdatePage() {}
    // The title of the window showing the editor (printed on each sheet).
    virtual VString GetWindowTitle() const { return VString(); }
    // The window's mark of unsaved changes follows the document.
    virtual void UpdateWindowDirtyState(bool inDirty) { (void)inDirty; }
    // The selection leaves the editing area as a drag of a copy: the window
    // drags the scrap from the press (a point of the editor's view) on;
    // false when no drag starts.
    virtual bool StartDrag(const VScrap& inScrap, Point inPressPoint)
    {
        (void)inScrap;
        (void)inPressPoint;
        return false;
    }
    // The form's Run Form item: the window runs the form as its tool bar's
    // button does.
    virtual void RunForm() {}
};

class LayoutEditor_JSONForm : public ::ILayoutEditor,
                              public LayoutEditorGeometry,
                              public IJSONLayoutQuestions,
                              public I8ZActionHandler {
public:
    // The tools (the palette's kinds).
    enum : int {
        kTool_Arrow = 10,
        kTool_Text = 20,
        kTool_TextArea = 30,
        kTool_EntryOrder = 180,
        kTool_Zoom = 181,
        kTool_Hand = 182,
    };
    // Knob numbers of a named group's frame carry this bit.
    static constexpr int kGroupHandle = 16;
    // The knobs drawn on the frames of named groups.
    static const ::VObjectResizeKnob_Base sNamedSelectionResizeKnob;
    // Drag threshold of the trackers, in pixels.
    static constexpr int kDragThreshold = 3;

    // The editor of the document (not owned: its window owns both); the
    // preferences are the editor manager's, or defaults without one.
    explicit LayoutEditor_JSONForm(VJSONLayoutDocument* inDocument, bool inInitCommands = false);
    ~LayoutEditor_JSONForm() override;
    LayoutEditor_JSONForm(const LayoutEditor_JSONForm&) = delete;
    LayoutEditor_JSONForm& operator=(const LayoutEditor_JSONForm&) = delete;

    VJSONLayoutDocument* GetDocument() const { return fDocument; }
    void SetHost(ILayoutEditorHost_JSONForm* inHost) { fHost = inHost; }
    ILayoutEditorHost_JSONForm* GetHost() const { return fHost; }
    VFormEditorPref& GetPreferences() const { return *fPrefs; }
    int GetCurrentPage() const;

    // ---- ILayoutEditor
    double ZoomFactor() const override { return fZoom; }
    void InvalObject(::LayoutObject* inObject, int inMargin) override;
    bool DrawSelection() const override { return fDrawSelection; }
    void FormToScreen(Rect& ioRect) const override { LayoutEditorGeometry::FormToScreen(&ioRect); }
    uint32_t ExtraDescription() const override { return fExtraDescription; }
    bool IsMasterVisible() const override { return fShowPage0; }
    using LayoutEditorGeometry::FormToScreen;

    // ---- Scrolling
    // The scroll ranges in pixels: the largest edge of the objects of every
    // page, at least the form's width and height when it has no size
    // anchor object, mapped to the screen at the zoom.
    void ComputeScrollSizes();
    int32_t GetScrollExtentH() const { return fExtentH; }
    int32_t GetScrollExtentV() const { return fExtentV; }
    // A wheel turn scrolls by eight pixels a step, horizontally with Shift
    // or a horizontal turn, within the ranges. Always taken.
    bool DoScrollWheel(double inDeltaH, double inDeltaV, uint32_t inModifiers);

    // ---- Preferences and display
    // Page 0, the inherited form and the rulers follow the preferences; the
    // limits, markers and paper follow the form's destination too.
    void UpdateDisplayPreferences();
    // Magnetic alignment: this editor's own choice when it made one, else
    // the shared preference.
    bool GetMagneticGrid() const { return fMagneticOverride.value_or(fPrefs->fMagneticGrid); }
    void SetMagneticGrid(bool inOn) { fMagneticOverride = inOn; }
    bool GetAutoScroll() const { return fPrefs->fAutoScroll; }
    void SetExtraDescription(uint32_t inShown);
    // Switches, none of which marks the form changed.
    void ShowHideLimits();
    void ShowHideMaster();
    bool AreLimitsShown() const { return fLimits; }
    bool IsPage0Shown() const { return fShowPage0; }
    bool AreMarkersShown() const { return fMarkers; }
    bool AreRulersShown() const { return fRulers; }
    int32_t GetWidthMarker() const { return fWidthMarker; }
    void SetWidthMarker(int32_t inPosition) { fWidthMarker = inPosition; }

    // ---- Painting (screen coordinates of the view)
    // Draws everything that meets the area: background, the page's objects
    // (page 0 first when shown on another page), knobs, badges, the frames
    // of named groups, the rubber band.
    void DoPaint(VGraphicContext& ioContext, const Rect& inArea);
    void DrawObjects(VGraphicContext& ioContext, const Rect& inArea, ::LayoutObject* inFirst);
    void DrawSelectionHandles(VGraphicContext& ioContext, const Rect& inArea, ::LayoutObject* inFirst);
    // Lines at every page width and height of the form's print settings
    // (600 and 800 for a page under 10 points), none without settings.
    void DrawPageLines(VGraphicContext& ioContext, const Rect& inArea);
    // The markers of a list form across the content in the preferences'
    // marker colour, and with the titles shown, one title per marker
    // ("Header 40"): its rectangle is where a click takes the marker.
    void DessLines(VGraphicContext& ioContext);
    // The view the editor shows the form in: the content is the view less
    // the rulers when they are shown.
    void SetViewRect(const VRect& inView);
    const VRect& GetViewRect() const { return fView; }
    // The horizontal ruler above the content, or the vertical one on its
    // left.
    VRect GetRulerRect(bool inHorizontal) const;
    // The corner, the two rulers graduated in the ruler unit at the zoom
    // (72 dots per inch), the width marker and, in display order, the form's
    // markers with their labels; nothing while the rulers are hidden.
    void DrawRulers(VGraphicContext& ioContext, const VRect& inArea);
    // The marker whose ruler triangle is under the screen point (an index
    // in display order, or 0 with *outWidthMarker for the width marker), -1
    // for none.
    int FindRulerMarker(Point inScreenPoint, bool* outWidthMarker) const;
    const std::vector<VRect>& GetTitleRects() const { return fTitleRects; }
    // Marker titles (showing them shows the markers); neither marks the form
    // changed.
    void ShowHideLabels();
    void ShowHideMarkers();
    bool AreMarkerLabelsShown() const { return fMarkerLabels; }
    // The titles as a marker drag shows them while it lasts (the option
    // itself comes back at the release): drawn again at once when they
    // change, with no mark of change.
    void SetMarkerLabelsShown(bool inShown);
    // The screen rectangle of a group's frame: its bounds grown by 5,
    // mapped to the screen, one pixel narrower and shorter.
    Rect GetNamedSelectionFrame(VLayoutNamedSelection& ioGroup) const;
    void RedrawNamedSelection(VLayoutNamedSelection& ioGroup, bool inNow, int inGrow);
    // Everything is drawn again.
    void RedrawContent(bool inNow);
    void SetRubberBand(const Rect* inScreenRect);

    // ---- Hit testing (points in form coordinates unless named screen)
    // The top-most object of the current page under the point (page 0's
    // when nothing of the page is); with inDeep the objects held by groups
    // and containers are found instead of their holder.
    VJsonLayoutObject* QuelObject(Point inFormPoint, bool inDeep) const;
    // The object beneath the selected one under the point: the next
    // unselected object there after a selected one; none when a selected one
    // was passed with nothing beneath.
    VJsonLayoutObject* QuelObjectDrilled(Point inFormPoint) const;
    // The knob of a selected object (or of the frame of its named group,
    // the number plus 16) under the screen point, 0 for none; outObject
    // gets the object (for a group's frame the picked member, else the
    // group's master).
    int FindPoignee(Point inScreenPoint, VJsonLayoutObject** outObject) const;

    // ---- Selection
    void SelectObject(VJsonLayoutObject* inObject);
    // Every object and named group but inExcept is deselected.
    void DeselectObjects(::LayoutObject* inExcept = nullptr);
    // Selects the group of that name as a whole (nothing stays selected
    // when no group has it).
    void SelectNamedSelection(const VString& inName);
    void DeselectNamedSelections();
    void SelectGroupAsWhole(VLayoutNamedSelection& ioGroup);
    int CountSelectedObjects() const;
    // The selected objects move (one undo step is the caller's); the
    // groups' bounds follow.
    void MoveObjects(int16_t inDH, int16_t inDV);
    // The named groups of the current page (may be null).
    VLayoutNamedSelectionMgr* GetNamedSelections() const;

    // ---- Tools
    int GetCurrentTool() const { return fTool; }
    // The object kind a drawing tool makes, -1 for any other tool.
    static int ObjectKindFromToolKind(int inTool);
    void SetCurrentTool(int inTool, bool inPermanent);

    // ---- Entry order of the current page (each one undo step)
    // The object comes right after inAfter (nothing for an object that
    // may not take part in the entry order).
    void SetObjectPosInEntryOrder(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter);
    void RemoveFromEntryOrder(VJsonLayoutObject* inObject);
    // The selected objects ordered by their places, or taken out of the
    // entry order with inRemove; nothing without a selection.
    void ReorderSelectedEntries(bool inRemove);

    // ---- Mouse and keyboard (screen points, kModifier_* bits)
    // True when the press was taken. inTicks is the press's time (ticks of
    // the event): a second single click on a selected object soon after the
    // first opens its text in place; kNoTicks for a press of no known time.
    static constexpr uint32_t kNoTicks = UINT32_MAX;
    bool DoMouseDown(Point inScreenPoint, uint32_t inModifiers, int inClickCount = 1, bool inContextual = false,
                     uint32_t inTicks = kNoTicks);
    void DoMouseMove(Point inScreenPoint, uint32_t inModifiers);
    void DoMouseUp(Point inScreenPoint, uint32_t inModifiers);
    // A press on a marker: the width marker of the horizontal ruler
    // (inWidthMarker) or marker inIndex of the form's markers in display
    // order. Command deletes a header or break line, Option drags a copy of
    // one; otherwise the marker is dragged (Shift: the markers after it
    // follow). One undo step puts the markers and the objects back.
    void TrackTaquet(int inIndex, Point inScreenPoint, uint32_t inModifiers, bool inWidthMarker);
    // The tracker of a press in progress, null when none.
    VLayoutEditorTrackerJSON* GetTracker() const { return fTracker.get(); }
    void CancelTracking();
    // Keys: arrows move the selection by one point (the keyboard step
    // with Shift), each press but repeats one undo step; Control with a
    // digit is taken and does nothing; letters choose tools through the
    // window (Shift steps to the next tool of the letter's group). inKey is the character, or 28 to 31 for the left, right, up
    // and down arrows. True when taken.
    bool DoKeyDown(uint16_t inKey, uint32_t inModifiers, bool inRepeat);
    // A key press of the window: a text typed in place takes it first;
    // otherwise the arrows, Return, Enter and Escape by their key codes, any
    // other key by its one character, go to DoKeyDown. True when taken.
    bool DoKey(const VKeyEvent& inEvent);

    // ---- Typing an object's text in place
    // Static texts, group boxes and buttons have a text typed in place.
    static bool IsEditableInPlace(const VJsonLayoutObject* inObject);
    // The object's text opens in a text view over it, alone selected (with
    // inSelectAll all its text selected); an edit already open is closed
    // first. Nothing on a locked form or without a view.
    void EnterEdit(VJsonLayoutObject* inObject, bool inSelectAll);
    // The typed text goes to the object (one undo step when it changed) and
    // the object is selected again; with inUpdateProperties the property
    // list reads it again. Nothing when no edit is open.
    void CloseEdit(bool inUpdateProperties);
    // Enter: the one selected object's text opens, all of it selected, with
    // the text tool; anything else beeps.
    bool TryToEditText();
    VJsonLayoutObject* GetEditObject() const { return fEditObject; }
    // A key while a text is typed in place: Return, Enter and Escape end the
    // edit, Command keys are left to the menus, the others are the text's.
    // False when no edit is open or the key was not used.
    bool DoEditInPlaceKey(const VKeyEvent& inEvent);
    // The document's page changes: the edit ends first.
    void CloseEditInPlace() override;

    // ---- Document life
    bool IsLocked() const;
    // Saves a changed form. With inCheckFile, a form file changed on disk
    // since it was read asks first (synchronously: through the host):
    // reloading drops the edits and nothing is saved. False when nothing
    // was saved.
    bool SaveWindow(bool inSynchronous, bool inCheckFile);
    // The window is closing: with inSave a changed, unlocked form is saved.
    // Answers whether the window may close.
    bool DeInit(bool inSave);
    // Drops the edits and reads the form file again.
    bool RevertToSaved();
    // The lock indicator was clicked: the form is locked or unlocked.
    void LockClicked();

    // A change was made to the document (the dirty mark, a redraw).
    void DocumentChanged();
    void SetDirty(bool inDirty);

    // ---- Method files of the objects
    // Makes sure that the object's method file exists: a standard or
    // "ObjectMethods/" file it names is created empty; with inCreate an
    // object without a method gets its standard method file (asking
    // use-or-replace when that file exists already), as one undo step that
    // puts the reference and the file back. A failed creation is thrown as
    // a toolbox error and returned; the object then names no file.
    [[nodiscard]] VError EditObjectMethod(VJsonLayoutObject* inObject, bool inCreate);
    // The method file of a reference relative to the form's folder, in the
    // method editor.
    void OpenMethodInEditor(const VString& inReference);
    // The three questions, each a message dialog: 1 for the OK button, 2 for
    // the alternate one, anything else cancels. Once several objects are
    // concerned and the user chose to apply the answer to all, the last
    // answer is returned without asking again.
    int RequestUserAction_UseOrReplace(const VString& inPath, UserActionRequestCtx& ioContext);
    int RequestUserAction_DeleteOrKeep(const VString& inName, const VString& inMethodPath,
                                       UserActionRequestCtx& ioContext) override;
    int RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                         UserActionRequestCtx& ioContext) override;
    // A page past the last is made when the user agrees ("create a new
    // page?"); a refused change beeps.
    bool ConfirmNewPage() override;
    void RefusedChange() override;
    // Resets the property of the selected objects as one undo step. For the
    // method (245) the files go first: a standard method file is deleted
    // unasked, an "ObjectMethods/" file when the user says so, and undo
    // writes them back. A failed deletion is thrown and nothing is reset.
    bool ResetObjectProperty(::LayoutObject::ObjectProperty inID);
    // The advanced properties of the first selected plug-in area (groups
    // not entered), edited by its plug-in; the editor is marked dirty.
    // False when there is none or the plug-in did not accept.
    bool EditExtProp();
    // The shortcut of the one selected object that has one, edited in the
    // key capture dialog: one undo step when validated. Several such
    // objects beep; false when nothing changed.
    bool GetModKeys();
    // The formula of that kind (0 the data source; for a list box 1 to 3
    // its rows' style, stroke and fill) of the selected objects that can
    // hold one (groups and containers entered), edited in the formula
    // editor on their common table (else the first) and their common text
    // (else empty); when validated each of them takes the text, in one undo
    // step. False when none can hold it or the editor was cancelled.
    bool EditObjectFormula(int32_t inKind);
    // Opens the methods of the object, else of the selected objects that
    // have one, else creates the method of the first scriptable selected
    // object (a beep on a locked form).
    void EditScript(VJsonLayoutObject* inObject);
    // The same through the editor's interface (a list box's column asks
    // for its own method so); an object of no form of this editor opens
    // nothing.
    void EditScript(::LayoutObject* inObject) override;
    // Opens the form's method in the method editor, its file "method.8zm"
    // made first when the form has no method (as one undo step).
    void EditFormMethod();
    // Removes the methods of the selected objects (asking first with
    // inAsk).
    void ClearScripts(bool inAsk);

    // ---- Clipboard
    // The pasteboard is the public one for null.
    bool CanPaste(const VScrap* inScrap = nullptr) const;
    bool DoCopy(VScrap* inScrap = nullptr, bool inUnused = true);
    bool DoCut(bool inUnused = true);
    // The objects of a project-form copy, else a picture (one static
    // picture widget); a binary-form copy pastes nothing. False when
    // nothing was pasted.
    bool DoPaste(VScrap* inScrap = nullptr, bool inUnused = true);
    bool DoClear();
    void DoSelectAll(bool inUnused = true);
    // Deletes the selected objects as one undo step (the object just drawn
    // is finished first).
    bool DelObjects(int inUndoTitle);
    // A static picture widget of the pasteboard's picture (a picture of the
    // database's files by reference, any other stored as a file of the
    // form named after the widget); null without a picture. Owned by the
    // caller.
    VJsonLayoutObject* CreateStaticPictureWidgetFromScrap(VScrap& ioScrap);
    // The objects that the first object describes, pasted; nothing unless
    // both are given.
    void cmd_PasteLayoutObjects(VJSONObject* inObjects, VJSONObject* inSecond);
    // The object drawn and not finished yet (null when none).
    void BeginLayoutBuilding(VJsonLayoutObject* inObject) { fBuilding = inObject; }
    void FinishLayoutBuilding(VJsonLayoutObject* inObject);
    VJsonLayoutObject* GetObjectUnderConstruction() const { return fBuilding; }
    // In-object editing of an object that edits parts of its own (a list
    // box its columns, headers and footers): a click on it when it was
    // selected starts it; the presses on it then go to it, and a press
    // anywhere else (or its deletion) ends it.
    void BeginObjectBuilding(VJsonLayoutObject* inObject, Point inFormPoint);
    void FinishObjectBuilding();
    VJsonLayoutObject* GetBuiltObject() const { return fBuiltObject; }

    // ---- Drops (points in screen coordinates of the view)
    // True when the pasteboard's first file is a form folder of the
    // database's project, or its form file: outTable gets its table (null
    // for a project form) and outName its name, each when asked.
    static bool GetFormFromScrap(V8ZDatabase* inDatabase, const VScrap* inScrap, VDB8ZTableProxy** outTable,
                                 VString* outName);
    bool DoCanAcceptDrag(const VScrap* inScrap) const;
    // The objects a drop would create, as a chain owned by the caller (null
    // for none); a preview only moves objects of a form drag to the point.
    ::LayoutObject* CreateDroppedObjects(Point inScreenPoint, const VScrap& inScrap, bool inPreview);
    // The drop: objects of another form are pasted with their methods and
    // files, their union's top-left corner at the point; a form folder gives
    // a subform, fields give inputs, a picture or a text its object. True
    // when something was added.
    bool DoReceiveDrag(Point inScreenPoint, const VScrap& inScrap);

    // ---- Arrangement
    // Horizontal and vertical modes: 0 unchanged, 1 left (top), 2 centre, 3
    // right (bottom); a distribution spreads the objects between the first
    // and the last. Named groups selected as a whole move as one block.
    // One undo step; false when fewer than two objects (blocks) take part.
    bool AlignObjects(int inHorizontal, bool inDistributeH, const VString& inHRef, int inVertical, bool inDistributeV,
                      const VString& inVRef);
    // The selection copied once at the keyboard step.
    bool DuplicateObjects();
    // The selected widgets copied into the grid the duplicate-many dialog
    // asks for (the argument is not used), as one undo step; with
    // numbering, the data sources that are plain variables are numbered by
    // cell.
    void DuplicateMany(unsigned char inUnused);
    // One copy of the original at a cell (column, row from 1) of a grid of
    // that many rows and columns, moved by the offsets; cell (1, 1) is the
    // original itself. The method-file question goes through the context.
    bool DuplicateCell(short inColumn, short inRow, short inRows, short inColumns, short inDH, short inDV,
                       unsigned char inColumnOrder, unsigned char inNumbering, VJsonLayoutObject* inOriginal,
                       UserActionRequestCtx& ioContext);
    // Numbers the data sources of the selected widgets that are plain
    // variables (groups not entered) through the rename-variables dialog,
    // as one undo step; true when the dialog was shown.
    bool RenameVariables();
    // The widgets a progress window of a large duplication reports to (the
    // standard progress when null); for a test's own.
    using ProgressMaker = VProgressIndicator* (*)();
    static void SetProgressMaker(ProgressMaker inMaker) { sProgressMaker = inMaker; }
    // The selected objects get the border style, through the first of the
    // border properties each handles, as one undo step.
    bool ChangeBorderStyle(int inStyle);
    // The object takes its best size from its top-left corner, one undo
    // step; false when it has it already.
    bool AutoResizeObject(VJsonLayoutObject* inObject);
    // The whole form scaled by the ratio the scale dialog asks for; false
    // when it was cancelled.
    bool DoScale();
    // Every widget of every page and the break markers scaled by the
    // percentage (1 to 1000), as one undo step; static pictures keep
    // their size (their place is scaled) unless inPicturesToo.
    bool ScaleForm(int32_t inPercent, bool inPicturesToo);
    bool Group();
    bool UnGroup();
    // JSON forms have no layers: these do nothing.
    void SendSelectionToLayer(int) {}
    void SelectAllInLayer(int) {}
    void SetActiveLayer(int) {}

    // ---- Pages
    void GotoPage(int inPage);
    void ChangePage(int inDelta);
    // The page chosen in the menu of the form's pages shown at inWhere
    // (global), the current one when none was chosen.
    int16_t ContextualMenuSelectPage(const VPoint& inWhere);
    // The window shows the form: the objects of page 0 (when it is shown
    // beneath the pages) and of the current page hear that their page
    // opened; closing it closes every page.
    void DoPageOpened();
    void DoPageClosed();
    int InsertPage();
    void DeletePage();

    // ---- Context menus and standard actions
    // A context click: the form's menu or the objects' menu, with its items
    // set from the selection, and the chosen item carried out. True when a
    // menu was shown.
    bool HandleRightClick(Point inScreenPoint, uint32_t inModifiers);
    void DoContextMenuChoice(const VString& inID, VJsonLayoutObject* inObject);
    // Selects the other objects of the page of the object's kind; true
    // when one was selected.
    bool SelectSameObject(VJsonLayoutObject* inObject);
    // Opens the form the subform shows in its editor (a project form's
    // file, a binary form by its number); false when it cannot be opened.
    bool EditSubform(VJsonWidgetSubform& inSubform);
    // The colour panel shows the selected object's colour of that property
    // (the property list goes to its row): what the user picks there goes
    // to that property.
    void ShowColorPanel(::LayoutObject::ObjectProperty inID);
    // The default values of the first selected object that has them, typed
    // one a line in their dialog: one undo step when accepted.
    bool EditDefaultValues();
    // A list of values typed one a line in the same dialog; true when it
    // changed (the values are texts then).
    bool EditDfltArray(VJSONArray& ioValues) override;
    // "undo", "redo", "copy", "cut", "paste", "duplicate", "clear" and
    // "selectAll"; any other action is not the editor's (false).
    bool IAH_InvokeAction(const VString& inAction) override;
    void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions) override;

    // ---- Entry-order arrows (drawn while the entry-order tool is current)
    // Arrows along the current page's explicit entry order (the argument is
    // not used), then the arrow of a drag in progress.
    void DessAllFleche(VGraphicContext& ioContext, ::LayoutObject* inUnused);
    // The arrow from the object to the next one (none: nothing).
    void DessXFleche(VGraphicContext& ioContext, ::LayoutObject* inObject, ::LayoutObject* inNext);
    void DrawTrackedFleche(VGraphicContext& ioContext);
    // The entry-order tracker's drag (form points), drawn as an arrow.
    void SetEntryOrderTracking(bool inTracking, Point inFormStart, Point inFormCurrent);

    // ---- Printing
    // Prints the layout of page 0 and the current page after the print
    // dialog, in sheets of the print settings' page, each headed by the
    // window's title, its number and the date; the number of sheets.
    int PrintLayout();

    // ---- Commands
    // A command of the application's menus (a four-character code); true
    // when handled. Editing commands are refused (false) on a locked form,
    // "SAVE" excepted.
    bool Handle8ZCommand(uint32_t inCode, int inValue = 0, int inExtra = 0);
    bool Handle8ZCommand(uint32_t inCode, uint8_t* ioUpdateProperties, int inValue, int inExtra);
    // A context menu item: the command of its id; an unknown id is taken
    // and does nothing.
    bool HandleMenuCommandID(const VString& inItemID, uint8_t* ioUpdateProperties);
    void HandleViewMenu(int) {}
    void DoUndo(bool inUndo);
    // Opens the property list window on this editor's form (inShow: and
    // brings it to the front).
    void ShowProperties(bool inShow);
    // The application's menu commands follow the editor: enabled, checked,
    // titled.
    void UpdateMenusAndTools();
    void RestoreUndoRedoMenus() {}
    // The Edit menu's title of undo (or redo): the word, then the name of
    // the step (a property's name, or the editor's title of its own step)
    // when there is one to undo.
    VString GetUndoTitle(bool inRedo) const;
    bool AreInheritedFormShown() const { return fInheritedForm; }
    bool IsPaperShown() const { return fPaper; }
    void ShowHideRulers();
    // The unit the rulers count in (0 points, 1 centimetres, 2 inches),
    // chosen in the ruler-unit dialog (not undoable).
    int GetRulerUnit() const { return fRulerUnit; }
    void DefineRuler();
    // The window and the property list follow the selection and the page.
    void Intf_Update();

    // ---- The property list: the selection's properties, or the form's own
    // when nothing is selected.
    using Prop = ::LayoutObject::ObjectProperty;
    // 1 handled, -1 handled but disabled, 0 not handled (hidden).
    int CanHandleProperty(Prop inID) const;
    // The value (null when the selected objects differ) and its default
    // mark.
    void GetProperty(Prop inID, VJSONLayoutCommand* ioCommand) const;
    // The command's value to the selection (or the form), one undo step
    // named after the property; outRefresh tells the list to read every
    // value again. False when nothing changed: a locked form, a refused
    // value (the command then shows the value kept), a property nothing
    // handles.
    bool SetProperty(Prop inID, VJSONLayoutCommand* ioCommand, bool& outRefresh);
    // Back to the default, one undo step; false when nothing was reset.
    bool ResetProperty(Prop inID);
    // The command offers the choices of the object (null: the form).
    void UpdateDynamicPropertyBefore(VJsonLayoutObject* inObject, Prop inID, VJSONLayoutCommand* ioCommand);
    void UpdateDynamicPropertyAfter(VJsonLayoutObject* inObject, Prop inID, VJSONLayoutCommand* ioCommand);
    // The property current in the list (-1: none); the system colour panel
    // follows it.
    void ProplistCurrentPropChanged(Prop inID);
    // The colour panel, when it shows, shows the colour of the one selected
    // object: that of the list's current colour property, else of its first
    // colour property (the text colour first for an object with a font).
    void UpdateSystemPicker();
    Prop GetCurrentProperty() const { return fCurrentProperty; }
    // The open property list shows this editor's form again: inValues its
    // objects and values, inSelection a changed selection (the window's
    // own controls follow then too).
    void UpdateProperties(bool inValues, bool inSelection);
    // ::ILayoutEditor
    void UpdatePropertyList(bool inRebuild) override { UpdateProperties(inRebuild, true); }
    void ShowPropertyList() override { ShowProperties(true); }

    // Named only for the trackers: the press of a drag, and what was
    // selected when it began.
    void _StartTracker(std::unique_ptr<VLayoutEditorTrackerJSON> inTracker, Point inScreenPoint, uint32_t inModifiers);

private:
    static ProgressMaker sProgressMaker;
    bool _TrackArrow(Point inScreenPoint, uint32_t inModifiers, int inClickCount, bool inContextual,
                     bool inSlowSecondClick);
    bool Deplace(Point inScreenPoint, uint32_t inModifiers, VJsonLayoutObject* inObject, bool inWasSelected,
                 bool inMoveNamedSelection);
    void _TrackZoom(Point inScreenPoint, uint32_t inModifiers);
    // A text tool's press on an object with a text opens it in place;
    // false when the press is not on one (it then makes an object).
    bool _TrackText(Point inScreenPoint);
    // A single click soon after the last one, at most 2 pixels from it.
    bool _OkEditInPlace(Point inScreenPoint, int inClickCount, uint32_t inTicks) const;
    bool IsInEditFrame(Point inScreenPoint) const;
    // A command while a text is typed in place: "copy", "cut", "paste",
    // "clear" and "selectAll" are the text's (true); any other ends the
    // edit first (false: the command goes on).
    bool _EditInPlaceTakesCommand(const char* inAction);
    // The text view goes without giving its text to the object.
    void _DisposeEditInPlace();
    void _Invalidate(const Rect& inScreenRect);

    VJSONLayoutDocument* fDocument;
    VRefPtr<VFormEditorPref> fPrefs;
    ILayoutEditorHost_JSONForm* fHost = nullptr;
    std::optional<bool> fMagneticOverride;
    bool fActive = false;
    bool fRulers = false;
    VRect fView;
    VRefPtr<VFont> fMarkerLabelFont;   // made at the first drawing of the markers
    bool fMarkers = false;
    bool fMarkerLabels = false;
    bool fLimits = true;
    bool fPaper = false;
    bool fShowPage0 = false;
    bool fInheritedForm = true;
    bool fDrawSelection = true;
    int16_t fRulerUnit = 0;
    int32_t fWidthMarker = 100;
    uint32_t fExtraDescription = 1;
    int fTool = kTool_Arrow;
    Prop fCurrentProperty = -1;
    int fPermanentTool = kTool_Arrow;
    bool fHasRubberBand = false;
    Rect fRubberBand{0, 0, 0, 0};
    std::unique_ptr<VLayoutEditorTrackerJSON> fTracker;
    std::vector<VRect> fTitleRects;
    int32_t fExtentH = 0;
    int32_t fExtentV = 0;
    // The last arrow key press, so that its repeats join its undo step.
    bool fKeyMoveOpen = false;
    VJsonLayoutObject* fEditObject = nullptr;
    uint32_t fLastClickTicks = kNoTicks;
    Point fLastClickWhere{0, 0};
    VJsonLayoutObject* fBuilding = nullptr;
    VJsonLayoutObject* fBuiltObject = nullptr;
    bool fTrackingEntryOrder = false;
    Point fTrackStart{0, 0};
    Point fTrackCurrent{0, 0};
};

}   // namespace ovak
