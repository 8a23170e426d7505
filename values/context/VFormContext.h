// The running form as the command readers, the dialog guards and the
// control drawing see it until the runtime forms are built: a form context
// with its objects in their order, its data entry, which shows the form in
// a window, and what drawing asks of it (its graphic context, whether it
// prints, how its window looks, the localization of its labels).
// Thread rule: a form context belongs to the process that shows it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VGraphicContext;
class VScrap;
}

class VFormObject;
class VFormGeometry;
struct debut;

// The data entry of a form shown in a window.
class saisierec {
public:
    virtual ~saisierec() = default;
    // The data-entry window (the null window when it has none).
    virtual ovak::VWindow GetWindow() const = 0;
    // The number of the process that shows the form.
    virtual int32_t GetProcess8ZID() const { return 0; }
    // The window content's size limits for the form (a direction that does
    // not resize has its minimum equal to its maximum).
    virtual void GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                                       int16_t& outMaxHeight) const
    {
        outMinWidth = outMinHeight = 0;
        outMaxWidth = outMaxHeight = INT16_MAX;
    }
    // Whether an object of the form is at the point (window coordinates),
    // and whether the object there takes a click and the focus.
    virtual bool IsObjectAt(double inX, double inY) const
    {
        (void)inX;
        (void)inY;
        return false;
    }
    virtual bool IsFocusableAt(double inX, double inY) const
    {
        (void)inX;
        (void)inY;
        return false;
    }
    // Draws the region (window coordinates) of the form into the context:
    // the form prepares, then draws between its begin and end of painting.
    virtual void DrawRegion(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion)
    {
        (void)ioContext;
        (void)inRegion;
    }
    // Runs the event cycle of inEvent for inObject (its object method, the
    // methods of the forms that hold it, the form method); gives whether a
    // method ran, with the last integer result in *outResult.
    virtual bool CallCycle(int32_t inEvent, VFormObject* inObject, bool inFlag, int32_t* outResult)
    {
        (void)inEvent;
        (void)inObject;
        (void)inFlag;
        if (outResult != nullptr)
            *outResult = 0;
        return false;
    }
    // A drag of the application over the form's view (window coordinates):
    // whether the form may take it at all, the drag moving over the form,
    // leaving it, and the drop (true when an object took it); the form's own
    // drag ends with DragFinished.
    virtual bool DragAccepts(const ovak::VScrap& inScrap) const
    {
        (void)inScrap;
        return false;
    }
    virtual void DragOver(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap)
    {
        (void)inLocal;
        (void)inScrap;
    }
    virtual void DragLeave() {}
    virtual bool DragDrop(const ovak::VPoint& inLocal, const ovak::VScrap& inScrap)
    {
        (void)inLocal;
        (void)inScrap;
        return false;
    }
    virtual void DragFinished(bool inDropped) { (void)inDropped; }
    // The object holding the focus, or null; objects taking and giving the
    // focus up set it.
    virtual VFormObject* GetFocusedObject() const { return nullptr; }
    virtual void SetFocusedObject(VFormObject* inObject) { (void)inObject; }
    // Moves the focus to an object of the form that takes it in that focus
    // mode, as a click or a key would (the object that has it validates
    // first); false when the focus did not move there.
    virtual bool GotoObject(VFormObject* inObject, int32_t inFocusMode)
    {
        (void)inObject;
        (void)inFocusMode;
        return false;
    }
    // Validates what the user entered into an object (its typed text);
    // false keeps the focus on it.
    virtual bool ValidateObjectInput(VFormObject* inObject)
    {
        (void)inObject;
        return true;
    }
    // Runs a standard action of an object in this data entry.
    virtual bool InvokeAction(const ovak::VString& inAction)
    {
        (void)inAction;
        return false;
    }
    // True when an action asked for the data entry to end with its record
    // kept or deleted (not cancelled).
    virtual bool IsAcceptPending() const { return false; }
    // Whether the data entry draws its objects through frame layers (never
    // headless).
    virtual bool DrawsThroughLayers() const { return false; }

    // Set while a losing-focus cycle runs.
    bool IsInLosingFocusCycle() const { return fInLosingFocusCycle; }
    void SetInLosingFocusCycle(bool inOn) { fInLosingFocusCycle = inOn; }

    // The object that receives every mouse event while a click on it is
    // followed (null: none); set and cleared by that object.
    void SetCapture(VFormObject* inObject) { fCapture = inObject; }
    VFormObject* GetCapture() const { return fCapture; }
    // Asks for the next redraw of a radio button or check box to animate.
    void SetWithAnimation(bool inOn) { fWithAnimation = inOn; }
    bool IsWithAnimation() const { return fWithAnimation; }
    // Set while an object acts on its keyboard shortcut.
    void SetInKeyboardShortcut(bool inOn) { fInKeyboardShortcut = inOn; }
    bool IsInKeyboardShortcut() const { return fInKeyboardShortcut; }
    // Whether the form is used for a query by example (its Boolean fields
    // then have three states).
    void SetQueryByExample(bool inOn) { fQueryByExample = inOn; }
    bool IsQueryByExample() const { return fQueryByExample; }
    // Whether the record shown may be modified.
    virtual bool AllowsModification() const { return true; }
    // Set on the data entries that stand for a dialog window of their own
    // (a process's message window): their fields take typing only where the
    // database lets fields be entered in dialogs.
    void SetDialogWindow(bool inOn) { fDialogWindow = inOn; }
    bool IsDialogWindow() const { return fDialogWindow; }
    // Whether the click being handled is a double click.
    void SetDoubleClick(bool inOn) { fDoubleClick = inOn; }
    bool IsDoubleClick() const { return fDoubleClick; }
    // Shows again the values of the objects after one changed while the
    // mouse is held (a stepper's repeats).
    virtual void Reaffecte() {}
    // Draws what is waiting to be redrawn in the window now, without
    // waiting for the next update.
    virtual void DrawUpdateRegion() {}
    // The window took a new size: the form lays itself out again (run by
    // the form's own process).
    virtual void AfterGrow() {}
    // A splitter's variable was given a distance: the splitter moves by it
    // once the running cycle ends (the last distance given counts; nothing
    // while the user drags a splitter).
    virtual void AddSlide(VFormObject* inSplitter, int16_t inDistance)
    {
        (void)inSplitter;
        (void)inDistance;
    }
    // Raised while a web area serves its queued events; the form is shown
    // again once, when the outermost serving ends.
    void EnterWebEvents() { ++fWebEventNesting; }
    int32_t LeaveWebEvents() { return --fWebEventNesting; }
    int32_t GetWebEventNesting() const { return fWebEventNesting; }
    // The tables of the fields that the objects of the shown pages are
    // bound to: the records' modified-in-cycle marks of these tables are
    // cleared with the form table's before each user action. The objects
    // add theirs as their page opens; the set is emptied when the form
    // shows another page.
    void AddTableToReset(ovak::VDB8ZTableProxy* inTable)
    {
        if (inTable != nullptr &&
            std::find(fTablesToReset.begin(), fTablesToReset.end(), inTable) == fTablesToReset.end())
            fTablesToReset.push_back(inTable);
    }
    void ClearTablesToReset() { fTablesToReset.clear(); }
    const std::vector<ovak::VDB8ZTableProxy*>& GetTablesToReset() const { return fTablesToReset; }

private:
    std::vector<ovak::VDB8ZTableProxy*> fTablesToReset;
    int32_t fWebEventNesting = 0;
    bool fInLosingFocusCycle = false;
    bool fWithAnimation = false;
    bool fInKeyboardShortcut = false;
    bool fDoubleClick = false;
    bool fQueryByExample = false;
    bool fDialogWindow = false;
    VFormObject* fCapture = nullptr;
};

// The rows a list form shows, as its objects see them: the limits of its
// bands (design coordinates) and the row being drawn or edited.
class IListContext {
public:
    virtual ~IListContext() = default;
    virtual int16_t GetBottomHeader() const = 0;
    virtual int16_t GetBottomBody() const = 0;
    virtual int16_t GetBottomBreak() const = 0;
    virtual int16_t GetBottomFooter() const = 0;
    // The current row, -1 for none.
    virtual int32_t GetCurrentRow() const { return -1; }
    virtual void SetCurrentRow(int32_t inRow) { (void)inRow; }
    // True while the list draws its rows (its objects are not invalidated
    // one by one meanwhile).
    virtual bool IsDrawingRows() const { return false; }
    virtual bool IsCurrentRowSelected() const { return false; }
    // Whether the list shows its selection as focused (the selection
    // colours of a list with the keyboard focus).
    virtual bool LooksFocused() const { return true; }
    // Whether the row being drawn is the one whose record is edited.
    virtual bool IsCurrentRowEdited() const { return false; }
};

class VFormContext {
public:
    virtual ~VFormContext() = default;
    // The data entry of the form, or null outside data entry.
    virtual saisierec* GetZ() const { return nullptr; }
    // The objects of the form in their order (0-based).
    virtual int32_t GetObjectCount() const { return 0; }
    virtual VFormObject* GetObjectAt(int32_t inIndex) const
    {
        (void)inIndex;
        return nullptr;
    }

    virtual bool IsPrinting() const { return false; }
    // The database and language context the form runs with (null when none),
    // the same for the life of the form context.
    virtual ovak::V8ZDatabase* GetDatabase() const { return nullptr; }
    virtual VDBLanguageContext* GetLanguageContext() const { return nullptr; }
    // The form context's identifier, unique in the application's run (0:
    // none).
    virtual int32_t GetContextID() const { return 0; }

    // Pages: 0 stands for the objects of every page.
    virtual int32_t GetCurrentPage() const { return 1; }
    // The form that shows this one in a subform object, and that object;
    // null for a form of its own.
    virtual VFormContext* GetParentFormContext() const { return nullptr; }
    virtual VFormObject* GetParentSubformObject() const { return nullptr; }
    // Whether the form is a project form (a JSON form), and whether it
    // runs an internal dialog of the application.
    virtual bool IsProjectForm() const { return true; }
    virtual bool IsInternalDialog() const { return false; }
    // Whether the form is the window the application lays out for a
    // built-in dialog: its thumbnail choosers are made as in internal
    // dialogs.
    virtual bool IsBuiltInDialogWindow() const { return false; }
    // The rows of a list form, null for other forms.
    virtual IListContext* GetListContext() const { return nullptr; }
    // Whether the list's current row is being edited in place.
    virtual bool IsEditingInList() const { return false; }
    // While set, objects read their values from their caches instead of
    // their data sources (list rows drawn without touching the data).
    virtual bool IsValueAccessDisabled() const { return false; }
    // Whether the form shows in a window (it can be invalidated).
    virtual bool HasWindow() const { return false; }
    // The rectangle an object of inDesign shows at in its window for a row
    // of the list (-1: the current row).
    virtual ovak::VRect GetObjectViewRect(const ovak::VRect& inDesign, int32_t inRow) const
    {
        (void)inRow;
        return inDesign;
    }
    // The bounds of the whole form (the clip of its objects).
    virtual ovak::VRect GetFormBounds() const { return ovak::VRect{-32768, -32768, 65535, 65535}; }
    // Asks for a part of the form's window to be drawn again (form
    // coordinates).
    virtual void InvalWindowRect(const ovak::VRect& inRect) { (void)inRect; }
    // The header record of the form, null when none is loaded.
    virtual debut* GetFormHeader() const { return nullptr; }
    // The geometry memorized for the form, taken by its objects when they
    // load (not retained), or null.
    virtual VFormGeometry* GetInitialGeometry() const { return nullptr; }
    // The form shown in a subform object of this form, or null.
    virtual VFormContext* GetSubformContextOf(const VFormObject* inObject) const
    {
        (void)inObject;
        return nullptr;
    }
    // Scrolling of a form larger than its window: positions in pixels
    // (0 to the maximum), steps of one line and the size of the view.
    virtual int32_t GetHorizontalScroll() const { return 0; }
    virtual int32_t GetVerticalScroll() const { return 0; }
    // Setting one answers true when the position changed.
    virtual bool SetHorizontalScroll(int32_t inPosition, bool inRedrawNow, bool inByUser)
    {
        (void)inPosition;
        (void)inRedrawNow;
        (void)inByUser;
        return false;
    }
    virtual bool SetVerticalScroll(int32_t inPosition, bool inRedrawNow, bool inByUser)
    {
        (void)inPosition;
        (void)inRedrawNow;
        (void)inByUser;
        return false;
    }
    virtual int32_t GetMaxHorizontalScroll() const { return 0; }
    virtual int32_t GetMaxVerticalScroll() const { return 0; }
    virtual int32_t GetHorizontalScrollStep() const { return 10; }
    virtual int32_t GetVerticalScrollStep() const { return 10; }
    virtual int32_t GetHorizontalScrollViewSize() const { return 0; }
    virtual int32_t GetVerticalScrollViewSize() const { return 0; }
    // A scroll bar starts moving the form (0 horizontal, 1 vertical).
    virtual void DoPrepareForScrolling(int32_t inKind) { (void)inKind; }
    // The object of that name (exact), or null.
    virtual VFormObject* FindObjectByName(const ovak::VString& inName) const
    {
        (void)inName;
        return nullptr;
    }
    // Takes a duplicated object (and its record) into the form, on its
    // page; false (the caller keeps it) when the form cannot.
    virtual bool AdoptDuplicatedObject(VFormObject* inObject)
    {
        (void)inObject;
        return false;
    }
    // Told after an object's design rectangle changed.
    virtual void ObjectDesignBoundsChanged(VFormObject* inObject) { (void)inObject; }
    // The form's drawing context, retained (the caller releases it); null
    // when the form has none.
    virtual ovak::VGraphicContext* RetainGraphicContext() const { return nullptr; }
    // The layer of the form's window, -1 when it has no valid window.
    virtual int GetWindowLayer() const { return -1; }
    virtual bool IsWindowLookingActive() const { return true; }
    // A label through the localization of the form's database; false (and
    // the caller keeps the text) when there is nothing to localize with.
    virtual bool LocalizeLabel(const ovak::VString& inText, ovak::VString& outText) const
    {
        (void)inText;
        (void)outText;
        return false;
    }
};

// Walks every object of a form context in the form's order.
class VFormObjectIterator {
public:
    explicit VFormObjectIterator(const VFormContext* inContext) : fContext(inContext) {}

    // The next object, or null after the last.
    VFormObject* Next()
    {
        while (fContext != nullptr && fIndex < fContext->GetObjectCount()) {
            if (VFormObject* object = fContext->GetObjectAt(fIndex++))
                return object;
        }
        return nullptr;
    }

private:
    const VFormContext* fContext;
    int32_t fIndex = 0;
};
