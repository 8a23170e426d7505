// The built-in dialogs: a V8ZDialog wraps one form of the built-in dialogs'
// database (found by name in its components), keeps the form's variables
// and objects, and routes the form's events, commands, timers and its end
// (accepted or cancelled) to a delegate that plays the part of form and
// object methods. The window side belongs to the presenter the application
// installs: headless, showing a dialog logs its intercepted-dialog line and
// the dialog reads as cancelled; otherwise the presenter runs it (tests
// install a scripted presenter).
// Thread rule: a dialog runs on the task owning the user interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VDialogPresenter.h"

class IListViewDelegate;
class V8ZDialog;
class VDBLanguageContext;
class VFormObject;
class VFormObject_Subform;

namespace ovak {
class V8ZDatabase;
class V8ZDatabase_dial8z;
class VDialogFormInfo;
class VKeyEvent;
class VMouseEvent;
struct V8ZCommand;
}  // namespace ovak

// What a dialog tells its delegate; every operation has a neutral default.
// Form objects are passed when the form runtime has them, else null.
class I8ZDialogDelegate {
public:
    virtual ~I8ZDialogDelegate() = default;
    virtual void DoDialogLoaded(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogWillShow(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogWillClose(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogClosed(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogDestroyed(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogActivated(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogDeactivated(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogOutsideCall(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogResized(V8ZDialog* /*inDialog*/) {}
    virtual bool DoDialogMenuCommand(V8ZDialog* /*inDialog*/, int32_t /*inMenu*/, int32_t /*inItem*/) { return false; }
    virtual bool DoDialogProcess8ZCommand(V8ZDialog* /*inDialog*/, const ovak::V8ZCommand* /*inCommand*/)
    {
        return false;
    }
    virtual bool DoDialogShortcut(V8ZDialog* /*inDialog*/, const ovak::VKeyEvent& /*inEvent*/) { return false; }
    virtual void DoDialogPageOpened(V8ZDialog* /*inDialog*/) {}
    // The page that opened; by default the form without a page number.
    virtual void DoDialogPageOpened(V8ZDialog* inDialog, int32_t /*inPage*/) { DoDialogPageOpened(inDialog); }
    virtual void DoDialogPageClosed(V8ZDialog* /*inDialog*/, int32_t /*inPage*/) {}
    virtual bool DoDialogCanCancel(V8ZDialog* /*inDialog*/) { return true; }
    // The user asks to close the dialog's window (its close box, File >
    // Close, the end of its process): false keeps it open.
    virtual bool DoDialogMayClose(V8ZDialog* /*inDialog*/) { return true; }
    virtual bool DoDialogCanValidate(V8ZDialog* /*inDialog*/) { return true; }
    virtual void DoDialogCanceled(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogValidated(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogDelegateTimer(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogTimer(V8ZDialog* /*inDialog*/) {}
    virtual bool DoNeedCallCycleForCloseBox(V8ZDialog* /*inDialog*/) { return false; }
    virtual void DoObjectTakeFocus(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectLoseFocus(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectMouseEvent(V8ZDialog*, VFormObject*, ovak::VMouseEvent&) {}
    virtual void DoObjectDataChanged(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectSelectionChanged(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectExpanded(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectCollapsed(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectItemDeleted(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectAfterEdit(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const ovak::VMouseEvent&) {}
    virtual void DoObjectDragOver(V8ZDialog*, VFormObject*, const ovak::VMouseEvent&) {}
    virtual void DoObjectOnDrop(V8ZDialog*, VFormObject*, const ovak::VMouseEvent&) {}
    virtual void DoObjectPopupArrow(V8ZDialog*, VFormObject*) {}
    virtual void DoObjectSubformPageOpened(V8ZDialog*, VFormObject_Subform*, int32_t) {}
    virtual void DoObjectSubformResized(V8ZDialog*, VFormObject_Subform*) {}
    virtual bool DoCreatePlugIn(V8ZDialog*, const ovak::VString& /*inAreaName*/, int64_t& /*outValue*/) { return false; }
    virtual bool DoObjectUndo(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectRedo(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectCut(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectCopy(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectPaste(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectClear(V8ZDialog*, VFormObject*) { return false; }
    virtual bool DoObjectSelectAll(V8ZDialog*, VFormObject*) { return false; }
    // A user action of the form: the object that fired it and its action name.
    virtual void DoUserAction(V8ZDialog*, VFormObject*, const ovak::VString& /*inActionName*/) {}
    virtual void DoUserCloseWindow(V8ZDialog*) {}
    // The delegate of a list the dialog's window shows as a list view (an
    // outline the user expands, edits, copies from and drags), with the
    // outline's options (kTVStyle_*); null for a list it shows otherwise.
    virtual IListViewDelegate* GetListViewDelegate(V8ZDialog*, const ovak::VString& /*inObject*/,
                                                   uint32_t& /*outOptions*/)
    {
        return nullptr;
    }
    // The dialog's window made the form object of one of its objects (a
    // thumbnail chooser, an area of a kind registered under its name): the
    // delegate may drive it while the window shows.
    // The object goes with the window, after the dialog closed.
    virtual void DoWindowObjectOpened(V8ZDialog*, const ovak::VString& /*inObjectName*/, VFormObject*) {}
};

// The form events a dialog hands to its delegate (the runtime's codes).
enum : int32_t {
    kFormEvent_Click = 4,
    kFormEvent_OutsideCall = 10,
    kFormEvent_Activate = 11,
    kFormEvent_Deactivate = 12,
    kFormEvent_DoubleClick = 13,
    kFormEvent_LosingFocus = 14,
    kFormEvent_GettingFocus = 15,
    kFormEvent_Drop = 16,
    kFormEvent_BeforeKeystroke = 17,
    kFormEvent_MenuSelect = 18,
    kFormEvent_DataChange = 20,
    kFormEvent_DragOver = 21,
    kFormEvent_CloseBox = 22,
    kFormEvent_Timer = 27,
    kFormEvent_Resize = 29,
    kFormEvent_SelectionChange = 31,
    kFormEvent_MouseMove = 37,
    kFormEvent_AlternateClick = 38,
    kFormEvent_Expand = 43,
    kFormEvent_Collapse = 44,
    kFormEvent_AfterEdit = 45,
    kFormEvent_BeginDragOver = 46,
    kFormEvent_DeleteAction = 58,
};

class V8ZDialog : public ovak::VObject, public ovak::IRefCountable {
public:
    enum WindowKind : int32_t {
        kWindow_Editor = 0,
        kWindow_Modal = 1,
        kWindow_Palette = 2,
        kWindow_Plain = 3,
        kWindow_Floating = 4,
        kWindow_Internal5 = 5,
        kWindow_Internal6 = 6,
    };

    ~V8ZDialog() override;

    // A dialog on the form of that name in the base's components (count 1);
    // null when the form is unknown. The form data (a new empty object when
    // null) is what the form sees, and carries the headless message ("type",
    // "main", "errorno").
    static V8ZDialog* Create(ovak::V8ZDatabase_dial8z* inBase, const ovak::VString& inFormName,
                             I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inFormData);
    // The same on a form already found (null form: null).
    static V8ZDialog* CreateWithForm(ovak::VDialogFormInfo* inForm, I8ZDialogDelegate* inDelegate,
                                     ovak::VJSONObject* inFormData);
    // The form looked up in the components of a database (not the database
    // itself), retained; null when none has it.
    static ovak::VDialogFormInfo* RetainFormInfo(ovak::V8ZDatabase* inDatabase, const ovak::VString& inFormName);
    // Takes the caller's pointer (set to null), closes and releases.
    static void CloseAndRelease(V8ZDialog*& ioDialog, bool inKeepWindow);

    // One modal question: the dialog of the form on the application's
    // built-in dialogs base with the delegate, prepared by inBeforeShow
    // (when given), shown modally, its loop run until it ends, then closed
    // and released. kModal_NoDialog when the base or the form is missing.
    enum EModalResult : int32_t { kModal_NoDialog, kModal_Canceled, kModal_Validated };
    static EModalResult RunModal(const ovak::VString& inFormName, I8ZDialogDelegate* inDelegate,
                                 ovak::VJSONObject* inFormData = nullptr,
                                 const std::function<void(V8ZDialog*)>& inBeforeShow = {});

    // Showing: true when the dialog has a window afterwards (always when
    // headless: the dialog is then logged and done as cancelled).
    bool Show(WindowKind inKind, uint32_t inWindowOptions);
    // Shows the dialog in the window of another dialog that is closing
    // (one window for forms that replace each other); a dialog without a
    // window gives a new one.
    bool ShowInWindowOf(const V8ZDialog* inPrevious, WindowKind inKind, uint32_t inWindowOptions);
    // The number of the window the dialog shows in (0 before it shows).
    int32_t GetWindowNumber() const { return fWindowNumber; }
    // The platform window a dialog shows in when its presenter (or an
    // editor that opens its own window) gives it one: the dialog is then
    // found from the window until it closes or another window is attached.
    // A null window detaches it.
    void AttachWindow(const ovak::VWindow& inWindow);
    const ovak::VWindow& GetAttachedWindow() const { return fAttachedWindow; }
    // The dialog shown in that window (retained), or null.
    static V8ZDialog* RetainDialogByWindow(const ovak::VWindow& inWindow);
    bool IsVisible() const { return fShown && !fHidden; }
    // Whether the presenter gave the dialog a window (hidden or not).
    bool IsShown() const { return fShown; }
    // The window the presenter showed the dialog in went away (the user
    // closed it, or its process ended): the dialog shows no more and,
    // with inByUser, hears the close box as when clicked.
    void DoWindowClosed(bool inByUser);
    bool Hide();
    bool Show();
    void SetWindowTitle(const ovak::VString& inTitle) { fWindowTitle = inTitle; }
    const ovak::VString& GetWindowTitle() const { return fWindowTitle; }
    WindowKind GetWindowKind() const { return fKind; }
    const ovak::VString& GetFormName() const { return fFormName; }
    ovak::VJSONObject* GetFormData() const { return fFormData.Get(); }

    // Modal loop: returns once the dialog is done and its delegate agreed.
    // The caller then reads IsValidated() and closes it.
    virtual void RunEventLoop();
    // One step of the modal loop (the presenter plays the user); false when
    // nobody can answer, the dialog then ends cancelled.
    bool ProcessNextEvent();
    // One user action (the presenter plays it) for callers that react to
    // each; false when nobody can answer.
    bool PlayNextEvent();
    void Close(bool inKeepWindow);
    bool IsClosed() const { return fClosed; }

    void Validate() { fDone = true, fCancelled = false; }
    void Cancel() { fDone = true, fCancelled = true; }
    void ResetCanceled() { fDone = false, fCancelled = false; }
    virtual bool IsValidated() const { return fDone && !fCancelled; }
    bool IsCanceled() const { return fDone && fCancelled; }
    bool IsDone() const { return fDone; }

    // Form events from the form runtime or the presenter (always true), and
    // menu selections and commands (true when handled).
    bool DoCycle(int32_t inFormEvent, const ovak::VString& inObjectName = ovak::VString());
    bool DoMenuSelect(int32_t inMenuItem, bool inNoStandardCommand);
    // A command handed synchronously to the dialog: 1 when its delegate
    // handled it, else 0.
    int32_t Send8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2);
    // The user fired an object's action: a standard action ("accept",
    // "cancel") ends the dialog, any other goes to DoUserAction.
    void DoObjectAction(const ovak::VString& inObjectName);
    // The user changed the value an object shows (the presenter has written
    // it): counts as a hit of the object, then the data-change cycle.
    void DoObjectEdited(const ovak::VString& inObjectName);
    // The user clicked or double-clicked an object that fires no action (a
    // row of a list, a check box): counts as a hit of the object, then the
    // cycle of that event (kFormEvent_Click or kFormEvent_DoubleClick).
    void DoObjectClicked(const ovak::VString& inObjectName, int32_t inFormEvent);
    // The user resized the dialog's window: the resize cycle.
    void DoWindowResized();
    // The user clicked the close box.
    void DoCloseBox();
    // Drags started from the dialog's objects. An object made draggable
    // starts a drag when the user presses on it (on a row of a list) and
    // moves the mouse past the drag threshold; the dialog's window then
    // installs the drag's context and calls DoObjectBeginDrag, whose
    // delegate puts what is dragged on the context's pasteboard. A drag
    // whose pasteboard stays empty does not start.
    void SetObjectDraggable(const ovak::VString& inName, bool inDraggable);
    bool IsObjectDraggable(const ovak::VString& inName) const;
    void DoObjectBeginDrag(const ovak::VString& inObjectName, VFormObject* inObject, const ovak::VMouseEvent& inEvent);

    // What the user did, for loops that react to each hit: the count of
    // object clicks and edits, the name of the last object hit (31
    // characters at most), and the count of window resizes.
    uint32_t GetHitCount() const { return fHitCount; }
    const ovak::VString& GetLastObjectName() const { return fLastObjectName; }
    uint32_t GetResizeCount() const { return fResizeCount; }
    // Called with each form or object event of the dialog (an empty object
    // name for form events) before the delegate hears it.
    using CycleHook = std::function<void(int32_t inFormEvent, const ovak::VString& inObjectName)>;
    void SetCycleHook(CycleHook inHook) { fCycleHook = std::move(inHook); }
    // A key pressed while the dialog is up, offered to its delegate first:
    // true when the delegate took it.
    bool DoKeyDown(const ovak::VKeyEvent& inEvent);

    // The form timer (form event 27 each period, in ticks of 1/60 s) and
    // the delegate timer; both run from Idle, which the presenter calls.
    void StartTimer(int32_t inPeriod, uint32_t inStartTicks);
    void StopTimer() { StartTimer(0, 0); }
    int32_t StartDelegateTimer(int32_t inPeriod);
    void StopDelegateTimer() { (void)StartDelegateTimer(0); }
    bool CallDelegateTimerIfNecessary();
    void Idle();
    void AskSynchronize() { fNeedsRedisplay = true; }
    void AskOutsideCall() { fOutsideCallPending = true; }

    int16_t GetPage() const { return fPage; }
    void GotoPage(int32_t inPage);
    void SetSaveWindowBounds(bool inSave) { fSaveWindowBounds = inSave; }
    bool GetSaveWindowBounds() const { return fSaveWindowBounds; }
    // Asks the window side to give the focus to the object that shows the
    // variable, and to select a range of the focused object's text (from
    // 0, the end excluded); the window takes each request on its next
    // pass, in that order.
    void RequestFocus(const ovak::VString& inVariable) { fFocusRequest = inVariable; }
    void RequestTextSelection(int32_t inStart, int32_t inEnd)
    {
        fSelectionRequest = true;
        fSelectionStart = inStart;
        fSelectionEnd = inEnd;
    }
    bool TakeFocusRequest(ovak::VString& outVariable)
    {
        if (fFocusRequest.IsEmpty())
            return false;
        outVariable = fFocusRequest;
        fFocusRequest.Clear();
        return true;
    }
    bool TakeTextSelectionRequest(int32_t& outStart, int32_t& outEnd)
    {
        if (!fSelectionRequest)
            return false;
        fSelectionRequest = false;
        outStart = fSelectionStart;
        outEnd = fSelectionEnd;
        return true;
    }
    // The bounds of the dialog's window, as a global content rectangle:
    // where it opens (empty: where the presenter places it) and, once the
    // presenter took the window away, where the user left it.
    void SetWindowBounds(const ovak::VRect& inBounds) { fWindowBounds = inBounds; }
    const ovak::VRect& GetWindowBounds() const { return fWindowBounds; }
    // Where a window opened without bounds goes on the screen, and the
    // size it takes there when the placement gives one (none: where the
    // presenter places it).
    void SetWindowPlacement(const std::optional<ovak::V8ZWindowPlacement>& inPlacement)
    {
        fWindowPlacement = inPlacement;
    }
    const std::optional<ovak::V8ZWindowPlacement>& GetWindowPlacement() const { return fWindowPlacement; }
    // The least content size its window takes (0: the size its form is
    // laid out at); a dialog laid out as a tool bar is laid out at it.
    void SetWindowLeastSize(double inWidth, double inHeight)
    {
        fLeastWidth = inWidth;
        fLeastHeight = inHeight;
    }
    double GetWindowLeastWidth() const { return fLeastWidth; }
    double GetWindowLeastHeight() const { return fLeastHeight; }
    // A window left maximized: where it showed maximized and its size
    // constraints then (0: none); the window bounds are then the bounds it
    // comes back to. The presenter opens a dialog that has one maximized,
    // and gives it the state its window has as the window goes.
    struct MaximizedWindow {
        ovak::VPoint fPosition;
        int32_t fMinWidth = 0, fMaxWidth = 0, fMinHeight = 0, fMaxHeight = 0;
    };
    void SetWindowMaximized(const std::optional<MaximizedWindow>& inState) { fMaximized = inState; }
    const std::optional<MaximizedWindow>& GetWindowMaximized() const { return fMaximized; }
    // Keeps where the open window is: its content, or for a maximized
    // window the bounds it comes back to with where it shows maximized and
    // its size constraints. Nothing for a closed window.
    void KeepWindowBounds(const ovak::VWindow& inWindow);
    // The geometry the form takes in the dialog's window as it opens (as a
    // form's geometry file holds it: its objects' bounds, its size
    // settings), null for none.
    void SetInitialGeometry(ovak::VJSONObject* inGeometry) { fInitialGeometry = inGeometry; }
    ovak::VJSONObject* GetInitialGeometry() const { return fInitialGeometry.Get(); }
    I8ZDialogDelegate* GetDelegate() const { return fDelegate; }
    virtual void DetachDelegate() { fDelegate = nullptr; }
    // A dialog made without a delegate gets one (not owned).
    void SetDelegate(I8ZDialogDelegate* inDelegate) { fDelegate = inDelegate; }
    const ovak::VDialogFormInfo* GetFormInfo() const { return fForm.Get(); }

    // The form's variables (declared by the form with their initial values,
    // or made by a first write). A declared variable named like a property
    // of the form data starts with that value and writes it back when the
    // dialog closes accepted. Reading an unknown variable answers false (0).
    // Writes set the needs-redisplay flag.
    virtual bool GetReal(const ovak::VString& inName, double& outValue);
    virtual bool GetString(const ovak::VString& inName, ovak::VString& outValue);
    virtual bool GetBool(const ovak::VString& inName, bool& outValue);
    virtual void SetReal(const ovak::VString& inName, double inValue, bool inNotify);
    virtual void SetString(const ovak::VString& inName, const ovak::VString& inValue, bool inNotify);
    virtual void SetBool(const ovak::VString& inName, bool inValue, bool inNotify);
    int32_t GetLong(const ovak::VString& inName);
    void SetLong(const ovak::VString& inName, int32_t inValue);
    bool HasVariable(const ovak::VString& inName) const;
    // Text arrays of the form (a list shows one): the elements, and the
    // selected position, from 1 (0: none). Selecting past the end selects
    // nothing.
    void SetTextArray(const ovak::VString& inName, const std::vector<ovak::VString>& inElements);
    bool GetTextArray(const ovak::VString& inName, std::vector<ovak::VString>& outElements) const;
    int32_t GetArraySelection(const ovak::VString& inName) const;
    // Number arrays (long integers, reals, booleans as 0 and 1) and
    // two-dimensional arrays (one inner array a row) of the form.
    void SetNumberArray(const ovak::VString& inName, const std::vector<double>& inElements);
    bool GetNumberArray(const ovak::VString& inName, std::vector<double>& outElements) const;
    void SetNumberArray2D(const ovak::VString& inName, const std::vector<std::vector<double>>& inRows);
    bool GetNumberArray2D(const ovak::VString& inName, std::vector<std::vector<double>>& outRows) const;
    void SetTextArray2D(const ovak::VString& inName, const std::vector<std::vector<ovak::VString>>& inRows);
    bool GetTextArray2D(const ovak::VString& inName, std::vector<std::vector<ovak::VString>>& outRows) const;
    void SetArraySelection(const ovak::VString& inName, int32_t inPosition);

    // Variables of any kind, and arrays of any element kind. An array has
    // elements 1 to its size and an element 0 of its own; setting at an
    // index outside 0..size appends. The size is -1 for a variable that is
    // not an array.
    bool GetValue(const ovak::VString& inName, ovak::VJSONValue& outValue) const;
    void SetValue(const ovak::VString& inName, const ovak::VJSONValue& inValue);
    void NewArray(const ovak::VString& inName);
    int32_t GetArraySize(const ovak::VString& inName) const;
    bool GetArrayElement(const ovak::VString& inName, int32_t inIndex, ovak::VJSONValue& outValue) const;
    void SetArrayElement(const ovak::VString& inName, int32_t inIndex, const ovak::VJSONValue& inValue);
    void DeleteArrayElements(const ovak::VString& inName, int32_t inStart, int32_t inCount);
    // Picture variables: the picture a variable holds (false, outPicture
    // emptied, when it holds none), and giving it one (an empty picture
    // clears it). The picture object of the form that shows the variable
    // follows it.
    bool GetPicture(const ovak::VString& inName, ovak::VPicture& outPicture) const;
    void SetPicture(const ovak::VString& inName, const ovak::VPicture& inPicture);
    // The array of that name for many writes in a row (null when it is no
    // array); it stays valid until the variable is set anew or the dialog
    // goes, and counts as a change of the dialog's variables.
    ovak::VJSONArray* GetArrayForWriting(const ovak::VString& inName);

    // The form's objects, by object name or (inByVariable) by the variable
    // they show.
    void SetEnabled(const ovak::VString& inName, bool inByVariable, bool inEnabled);
    bool GetEnabled(const ovak::VString& inName, bool inByVariable) const;
    void SetVisible(const ovak::VString& inName, bool inByVariable, bool inVisible);
    bool GetVisible(const ovak::VString& inName, bool inByVariable) const;
    void SetTitle(const ovak::VString& inName, bool inByVariable, const ovak::VString& inTitle);
    bool GetTitle(const ovak::VString& inName, bool inByVariable, ovak::VString& outTitle) const;
    bool HasObject(const ovak::VString& inName) const;
    // The type of the first matching object ("button", "input", ...);
    // empty when none matches.
    ovak::VString GetObjectType(const ovak::VString& inName, bool inByVariable) const;
    // Further attributes of the matching objects that the window side reads
    // (entry filter, display format, colours, font, limits, ...), by key.
    void SetObjectAttribute(const ovak::VString& inName, bool inByVariable, const ovak::VString& inKey,
                            const ovak::VJSONValue& inValue);
    bool GetObjectAttribute(const ovak::VString& inName, bool inByVariable, const ovak::VString& inKey,
                            ovak::VJSONValue& outValue) const;

    // The forms of the former presenter road: show with a parent window and
    // options (0x20000: alert), close without keeping the window, release.
    virtual void Show(int inWindowKind, void* inParentWindow, uint32_t inOptions);
    virtual void Close() { Close(false); }
    virtual void Release() { (void)ovak::IRefCountable::Release(); }
    using ovak::IRefCountable::Release;

protected:
    // For test doubles of the presenter road.
    V8ZDialog();

private:
    struct ObjectState {
        ovak::VString fName;
        ovak::VString fVariable;
        ovak::VString fTitle;
        ovak::VString fAction;
        bool fVisible = true;
        bool fEnabled = true;
        ovak::VString fType;
        ovak::VRefPtr<ovak::VJSONObject> fAttributes;
    };

    ovak::VJSONArray* _ArrayOf(const ovak::VString& inName) const;
    ovak::VWindow fAttachedWindow;
    ovak::VRect fWindowBounds;
    std::optional<ovak::V8ZWindowPlacement> fWindowPlacement;
    double fLeastWidth = 0, fLeastHeight = 0;
    ovak::VRefPtr<ovak::VJSONObject> fInitialGeometry;
    std::optional<MaximizedWindow> fMaximized;
    ovak::VString fFocusRequest;
    bool fSelectionRequest = false;
    int32_t fSelectionStart = 0;
    int32_t fSelectionEnd = 0;

    [[nodiscard]] bool _Epilogue();
    void _Redisplay();
    void _InterceptHeadless();
    template <class F>
    void _ForEachMatch(const ovak::VString& inName, bool inByVariable, F inFunction);
    const ObjectState* _FirstMatch(const ovak::VString& inName, bool inByVariable) const;
    // A hit of the object, then the cycle of the event.
    void _DoObjectHit(const ovak::VString& inObjectName, int32_t inFormEvent);

    ovak::VRefPtr<ovak::VDialogFormInfo> fForm;
    ovak::VString fFormName;
    ovak::VString fWindowTitle;
    ovak::VRefPtr<ovak::VJSONObject> fFormData;
    ovak::VRefPtr<ovak::VJSONObject> fVariables;
    std::vector<ObjectState> fObjects;
    std::vector<std::pair<ovak::VString, int32_t>> fArraySelections;
    std::vector<std::pair<ovak::VString, ovak::VJSONValue>> fArrayZeros;
    CycleHook fCycleHook;
    ovak::VString fLastObjectName;
    uint32_t fHitCount = 0;
    uint32_t fResizeCount = 0;
    I8ZDialogDelegate* fDelegate = nullptr;
    WindowKind fKind = kWindow_Modal;
    int16_t fPage = 1;
    bool fInModalLoop = false;
    bool fNeedsRedisplay = false;
    bool fClosingGuard = false;
    bool fSaveWindowBounds = true;
    bool fDone = false;
    bool fCancelled = false;
    bool fShown = false;
    bool fHidden = false;
    bool fClosed = false;
    bool fSelfRetained = false;
    bool fOutsideCallPending = false;
    int32_t fWindowNumber = 0;
    int32_t fTimerPeriod = 0;
    uint32_t fTimerLast = 0;
    int32_t fDelegateTimerPeriod = 0;
    uint32_t fDelegateTimerLast = 0;
};
