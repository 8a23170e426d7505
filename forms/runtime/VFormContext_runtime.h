// The running form: one loaded form with one runtime object per object
// record, its current page and chain, its form method, the event cycle
// that runs object and form methods for form events in their order, the
// event object the language reads while an event runs, the entry order of
// its objects and its timer on the tick clock.
// Thread rule: a form context belongs to the process that built it and is
// used only on it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "forms/model/V8ZColor.h"
#include "forms/objects/IObjectForm.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VTextFormulas.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VFormContext.h"

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VGraphicContext;
class VJSONForm;
class VPicture;
}   // namespace ovak
class GCVI_Handler;
class VFormScroller;

class VFormContext_runtime;
class VFormObject_Subform;
class VFOLinkManager;

// The entry order of a form: the objects of the current chain that take
// the focus, each name once. When the page (or page 0) was given an order,
// only the objects it names, in its order; otherwise the chain's order,
// entered at the first object of the page itself.
class VTabOrderManager {
public:
    explicit VTabOrderManager(VFormContext_runtime* inForm) : fForm(inForm) {}
    // Builds the order again from the current chain.
    void Rebuild();
    // The object after (or before, inBackward) inFrom that takes the focus
    // in the given mode (keyboard navigation unless told); wraps around; null
    // when no object takes it. Hidden objects are skipped.
    VFormObject_runtime* Next(VFormObject_runtime* inFrom, bool inBackward,
                              int32_t inMode = VFormObject_runtime::kFocusMode_Keyboard) const;
    // The first object at open: one that keyboard navigation does not reach
    // may take it.
    VFormObject_runtime* First() const { return Next(nullptr, false, VFormObject_runtime::kFocusMode_Open); }
    const std::vector<VFormObject_runtime*>& GetOrder() const { return fOrder; }

private:
    VFormContext_runtime* fForm;
    std::vector<VFormObject_runtime*> fOrder;
    size_t fFirst = 0;   // where the cycle is entered
};

class VFormContext_runtime : public VFormContext, public IObjectForm {
public:
    VFormContext_runtime(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, VDBLanguageContext* inContext);
    ~VFormContext_runtime() override;

    // Loads a form definition: its records, one object per record of every
    // page, the methods of the form and objects registered with the
    // process's language root under their method paths. False (error
    // -9988 in the context) when the form gives no records.
    [[nodiscard]] bool LoadForm(ovak::VJSONForm* inForm);
    ovak::VJSONForm* GetForm() const { return fForm.Get(); }
    const ovak::VString& GetFormName() const final { return fFormName; }
    obj** GetFormRecord() const { return fFormRecord; }
    debut* GetHeader() const { return ObjRecord<debut>(fFormRecord); }
    // The form made resizable in one direction, or fixed in it (written in
    // its header; nothing for a form without one).
    void SetResizableHorizontally(bool inResizable);
    void SetResizableVertically(bool inResizable);
    debut* GetFormHeader() const override { return GetHeader(); }
    // The geometry memorized for the form: read at loading from the user's
    // file of a form that memorizes its geometry (a subform takes its part
    // of its form's), or set before loading.
    VFormGeometry* GetInitialGeometry() const override { return fInitialGeometry.Get(); }
    void SetInitialGeometry(VFormGeometry* inGeometry) { fInitialGeometry = inGeometry; }
    VFormContext* GetSubformContextOf(const VFormObject* inObject) const override;
    ovak::V8ZDatabase* GetDatabase() const override { return fDatabase; }
    ovak::VDB8ZTableProxy* GetTable() const final { return fTable; }
    VDBLanguageContext* GetLanguageContext() const override { return fLanguageContext; }
    // A text of the form through the localization of its database, else
    // of the application (when it has another manager); inContext: the
    // canonical path of the object it belongs to, or null. False (and the
    // text unchanged) when neither localizes it.
    bool LocalizeText(const ovak::VString& inText, const std::vector<ovak::VString>* inContext,
                      ovak::VString& outText) const final;
    bool LocalizeLabel(const ovak::VString& inText, ovak::VString& outText) const override
    {
        return LocalizeText(inText, nullptr, outText);
    }

    // Pages: 1-based; the chain is page 0's objects followed by the page's.
    int32_t GetCurrentPage() const override { return fCurrentPage; }
    int32_t GetPageCount() const;
    // Shows page inPage (1 to the page count); false when out of range.
    bool GotoPage(int32_t inPage);
    // The objects of the current chain, in chain order.
    const std::vector<VFormObject_runtime*>& GetChain() const { return fChain; }

    // VFormContext.
    int32_t GetObjectCount() const override { return int32_t(fObjects.size()); }
    VFormObject* GetObjectAt(int32_t inIndex) const override;

    VFormObject_runtime* FindObjectByName(const ovak::VString& inName) const override;
    // A duplicate joins the form: its record at the end of its page, the
    // object in the current chain and the entry order when it shows there.
    bool AdoptDuplicatedObject(VFormObject* inObject) override;
    // Places a duplicate of the form (adopted at the end of its page) first
    // in its page for ";FirstObject", else right after the object of that
    // name when it stands on the same page (last otherwise): in its page's
    // records and in the drawing order of the chain.
    void PlaceDuplicatedObject(VFormObject_runtime* inObject, const ovak::VString& inAfter);
    // The front-most shown object of the chain under a point of the form;
    // in a page subform, the subform's own object under it.
    VFormObject_runtime* HitTest(const ovak::VPoint& inLocal) const;

    // A point of this form in the coordinates of the form of inObject (this
    // form or one shown inside it by page subforms): less the places of the
    // subforms between them. The point itself for other objects.
    ovak::VPoint ToFormPoint(const VFormObject* inObject, const ovak::VPoint& inLocal) const;
    // The object that takes a drag at a point of this form: the one under
    // the point (inside page subforms, the inner one) as it answers at its
    // own form's point; none without object.
    VFormObject_runtime* FindDragTarget(const ovak::VPoint& inLocal) const;

    // The form shown by a page subform object of this form (its detail
    // form, loaded with this form), null for other objects.
    VFormContext_runtime* GetSubformContext(const VFormObject_runtime* inObject) const;
    // Loads inForm (of inTable, null for a project form) as the form a page
    // subform object of this form shows, with its part of the memorized
    // geometry; false, with no form kept, when it does not load.
    bool LoadSubformContext(VFormObject_runtime* inObject, ovak::VJSONForm* inForm, ovak::VDB8ZTableProxy* inTable);
    // The same with the form context given (a list subform's), which loads
    // inForm and is kept when it loads.
    bool AdoptSubformContext(VFormObject_runtime* inObject, std::unique_ptr<VFormContext_runtime> inContext,
                             ovak::VJSONForm* inForm);
    // Replaces (null: destroys) the form a subform object shows.
    void SetSubformContext(const VFormObject_runtime* inObject, std::unique_ptr<VFormContext_runtime> inContext);
    // True while LoadForm runs.
    bool IsLoading() const { return fLoading; }
    // The form of a subform: the form that shows it, null for a form of
    // its own.
    VFormContext_runtime* GetParentForm() const { return fParent; }
    VFormContext* GetParentFormContext() const override { return fParent; }
    // A subform runs in the data entry of its form.
    saisierec* GetZ() const override { return fParent != nullptr ? fParent->GetZ() : nullptr; }
    VFormObject* GetParentSubformObject() const override { return fParentObject; }
    // A subform shows in its form's window.
    bool HasWindow() const override { return fParent != nullptr && fParent->HasWindow(); }
    // A subform's rectangles are offset by its object's place in its form.
    void InvalWindowRect(const ovak::VRect& inRect) override;
    // A subform shows the part of its form its object's rectangle holds:
    // the form's bounds and scroll view sizes are that rectangle's size,
    // and it scrolls as far as its objects reach (its own size is the
    // rectangle's).
    ovak::VRect GetFormBounds() const override;
    int32_t GetHorizontalScrollViewSize() const override;
    int32_t GetVerticalScrollViewSize() const override;
    // Scrolling: positions kept within 0 and the maximum the view leaves;
    // objects show offset by them.
    int32_t GetHorizontalScroll() const override { return fHorizontalScroll; }
    int32_t GetVerticalScroll() const override { return fVerticalScroll; }
    bool SetHorizontalScroll(int32_t inPosition, bool inRedrawNow, bool inByUser) override;
    bool SetVerticalScroll(int32_t inPosition, bool inRedrawNow, bool inByUser) override;
    int32_t GetMaxHorizontalScroll() const override;
    int32_t GetMaxVerticalScroll() const override;
    // How far the form reaches to the right and down (what it scrolls over).
    ovak::VPoint GetScrollExtent() const;
    // A form with scroll bars (a window's or a page subform's) scrolls, as
    // little as it can (with a margin of 10 when the view is longer), so
    // that a design rectangle of it shows; true when it scrolled. Forms
    // with rows keep their own rules.
    bool EnsureVisible(const ovak::VRect& inDesign);
    // One axis of it: the object's extent inStart..inEnd against the
    // view's, in view coordinates; true when the form scrolled. An object
    // longer than the view shows from its start sideways, and vertically
    // stays when its start shows or it covers the whole view.
    bool EnsureVisibleHorizontally(int32_t inStart, int32_t inEnd, int32_t inViewStart, int32_t inViewEnd);
    bool EnsureVisibleVertically(int32_t inStart, int32_t inEnd, int32_t inViewStart, int32_t inViewEnd);
    // An object shows: the subform objects around it first, from the
    // outermost, then its own form.
    static void EnsureObjectVisible(VFormObject_runtime* inObject);
    ovak::VRect GetObjectViewRect(const ovak::VRect& inDesign, int32_t inRow) const override;
    // Every object of the form and of its subforms turns its pending
    // invalidation and its changed value into redraws of the window.
    void Synchronize() final;
    // Runs inEvent for every object of the current chain that asks for it
    // (the objects of page subforms with theirs, followed by the subform's
    // form method), then for the form method.
    void RunEventForAllObjects(int32_t inEvent);
    // The form's size changed by dx, dy: each object moves or grows as its
    // sizing options say.
    void FollowSizeChange(double inDx, double inDy);

    // The event cycle: for an object event, the object method (when its
    // events include inEvent) then the form method (when the form's do);
    // for a form event, the form method only. Disabled forms run nothing.
    // Gives the last integer result of the methods that ran.
    // In a subform's form, the subform objects around it are told after
    // the methods (NotifyParentSubformsAfterExecutingInnerObjectScript).
    // inMethod, when given, names a project method that runs first, in the
    // form, with the event as its form event.
    int32_t ExecuteCycle(int32_t inEvent, VFormObject_runtime* inObject, const ovak::VString* inMethod = nullptr);
    // After methods ran in the form that inSubform shows: inSubform runs
    // its after-script step (onDataChange for a bound value they changed,
    // then the container event they sent); when its object method ran, the
    // subform object around its own form is told the same way, and so on
    // outwards. Gives the first non-zero result of those methods.
    static int32_t NotifyParentSubformsAfterExecutingInnerObjectScript(VFormObject_Subform* inSubform);
    // The event object of the running event (retained), null outside one.
    ovak::VJSONObject* RetainFormEvent() const;
    void PushFormEvent(int32_t inEvent, VFormObject* inObject);
    void PopFormEvent();
    int32_t GetEventDepth() const { return int32_t(fEvents.size()); }
    // Information a caller gives the events it starts (an area's page
    // event): its properties are added to the event object of every event
    // pushed until it is popped; "code", "description" and "objectName"
    // keep the event's own values.
    void PushAndRetainFormEventExtraInformations(ovak::VJSONObject* inInformation);
    void PopFormEventExtraInformations();
    // How many cycles of the form are running (a data entry is not closed
    // while one runs).
    int32_t GetCycleDepth() const { return fCycleDepth; }
    void EnterCycle() { ++fCycleDepth; }
    void LeaveCycle() { --fCycleDepth; }
    VScriptRef* GetFormMethod() const { return fFormMethod.get(); }
    // Runs once the outermost event cycle has ended and the objects show
    // what the methods changed (a data entry shows its pending page).
    virtual void CycleEnded() {}
    // Runs before the outermost event cycle starts.
    virtual void CycleStarted() {}
    // The object whose event the innermost running event is (null for the
    // form's own events and outside events).
    VFormObject* GetEventObject() const { return fEvents.empty() ? nullptr : fEvents.back().fObject; }
    void SetDisabledForQuit(bool inDisabled) { fDisabledForQuit = inDisabled; }
    bool IsDisabledForQuit() const final { return fDisabledForQuit; }
    void StartNewEntryCycle(ovak::VDB8ZTableProxy* inTable, bool inFormTableOnly) const final;

    VTabOrderManager& GetTabOrder() { return fTabOrder; }

    // List forms show records as rows between their markers: [0] footer,
    // [1] header, [2] detail, [3..12] breaks, [13..22] further headers
    // (vertical positions). A list form reads them from its form at
    // loading; every loading then normalises them (DoFormLoaded).
    void SetListForm(bool inListForm) { fListForm = inListForm; }
    bool IsListForm() const { return fListForm; }
    // Whether the form shows a new record: false without a table context,
    // in a list context and in an internal dialog.
    bool IsNewRecord() const;
    // The language's current form of a process (loaded without a window):
    // objects duplicated into it get no page-opened call.
    void SetLoadedByLanguage(bool inLoaded) { fLoadedByLanguage = inLoaded; }
    bool IsLoadedByLanguage() const { return fLoadedByLanguage; }
    int16_t GetMarker(int inIndex) const { return inIndex >= 0 && inIndex < 23 ? fMarkers[inIndex] : 0; }
    int32_t GetBreakCount() const { return fBreakCount; }
    int32_t GetExtraHeaderCount() const { return fExtraHeaderCount; }
    // After each loading, with the markers: a negative header becomes 0, a
    // detail above the header goes just below it, the first break is at
    // least the detail and the footer at least the first break.
    virtual void DoFormLoaded(short (&ioMarkers)[23]);

    // The form data object given to the form (retained), or null.
    void SetFormData(ovak::VJSONObject* inData) { fFormData = inData; }
    ovak::VJSONObject* GetFormData() const { return fFormData.Get(); }

    // The form timer in ticks (0: none, -1: due at every check).
    void SetTimer(int32_t inTicks, uint32_t inNow);
    int32_t GetTimerDelay() const { return fTimerDelay; }
    // Whether the timer event is due at inNow: a timer is set, more than its
    // delay has passed since the last one (a delay of -1 is always due),
    // and the form wants the event.
    bool NeedsTimer(uint32_t inNow) const;
    // NeedsTimer at inNow; when true, the next period starts then.
    bool CheckTimer(uint32_t inNow);

    // Size of the form's area as designed (the rectangle around its objects
    // and the form's own width and height).
    ovak::VRect GetDesignRect() const;
    // The size the form's settings give it: on each axis a positive size
    // value is the size, else its absolute value is a margin added to the
    // extent of the objects, or, with a sizing object, to that object's
    // right (bottom) side (the extent plus 5 when no object has that name).
    // A side that may be resized is held within the form's limits when they
    // apply. 5 by 5 without a form.
    ovak::VPoint ComputeFormVirtualSize() const;
    // Whether the form follows its window's size at all (the header's
    // size-limits setting, set on every JSON form).
    bool WithResizing() const;
    // A form whose header asks for a size frozen at opening takes the size
    // it has now as its fixed size: the earlier size values are kept aside,
    // the sizing object is forgotten, and later growths of the window add
    // to that size. Nothing for other forms or a second call.
    void FreezeFormSize();
    // The room the window's scroll bars take beside and below the form:
    // none in a subform or in a window without scroll bars.
    int32_t GetDeadHorizontalMargin() const;
    int32_t GetDeadVerticalMargin() const;
    // Whether the form's window shows scroll bars (data entries of records).
    virtual bool ShowsWindowScrollBars() const { return false; }

    // Drawing (window coordinates). A region is drawn in two passes: first
    // the region less the rectangles of the objects that draw their own
    // child view (web areas), with the background, the other objects and
    // the scroll bars; then the whole region again for those objects only,
    // erasing nothing. Hidden objects are neither drawn nor take part.
    virtual void DrawRegion(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion);
    // One pass; clipped to the region with inWithClipping.
    void _DrawRegion(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion, bool inWithClipping);
    // Paints the shown objects of the current chain that meet the region and
    // pass the filter (IsFiltered masks, -1 for all), in chain order; in
    // the child-view pass only those with their own child view, else only
    // the others.
    void DrawObjects(ovak::VGraphicContext* ioContext, const ovak::VRegion& inRegion, bool inPaintFlag,
                     int32_t inFilter, bool inWithClipping);
    // Erases the rectangle with the form's background (the look of the
    // screen drawing handler in the form's background colour), less the
    // clip-children region when clipping.
    void EraseBackground(ovak::VGraphicContext* ioContext, const ovak::VRect& inRect, bool inWithClipping);
    // The form's background colour: the automatic fill colour until set;
    // set with inRedraw, the whole form redraws.
    const ovak::V8ZColor& GetBackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(const ovak::V8ZColor& inColor, bool inRedraw);
    // The union of the view rectangles of the shown objects of the current
    // chain that draw their own child view (web areas only when asked for),
    // computed again at each call.
    const ovak::VRegion& GetClipChildrenRegion(bool inWithWebAreas);
    // Whether an object draws a child view of its own over the form.
    static bool DrawsOwnChildView(const VFormObject_runtime& inObject);
    bool IsInChildViewPass() const { return fChildViewPass; }
    // Set, the background is never erased (the window's content shows).
    void SetNoErase(bool inNoErase) { fNoErase = inNoErase; }
    // Paints one object; the data entry shows the text of its entries.
    virtual void PaintObject(ovak::VGraphicContext& ioContext, VFormObject_runtime& inObject, bool inPaintFlag);
    // The text an entry shows (none outside a data entry).
    virtual ovak::VString GetEntryText(const VFormObject_runtime& inObject) const
    {
        (void)inObject;
        return ovak::VString();
    }
    // The texts of static texts with value references follow the values:
    // each is expanded again, and redrawn when it changed (at loading and
    // after each outermost event cycle). True when one changed.
    bool ComputeTextFormulas();
    // The text a static text shows.
    ovak::VString GetShownText(const VFormObject_runtime& inObject) const final;
    // A static text's title was replaced: its value references are read
    // again from the new title.
    void TitleChanged(const VFormObject_runtime& inObject);
    // Whether the form keeps its size on an axis (splitters then stop at
    // its border): a form that resizes, without a scroll bar on that axis.
    // Never in a subform.
    bool IsFormSizeEnforced(bool inHorizontal) const;
    // While a splitter is dragged, the language's splitter moves wait.
    void EnterSplitterTracking() { ++fSplitterTracking; }
    void LeaveSplitterTracking() { --fSplitterTracking; }
    int32_t GetSplitterTrackingDepth() const { return fSplitterTracking; }
    // Whether the form's window looks active (a form outside a data entry
    // does).
    bool WindowLooksActive() const override { return fParent == nullptr || fParent->WindowLooksActive(); }
    // The form's scroll bars, null for none: a data entry's along its
    // window, a page subform's along the subform's rectangle. A new one
    // replaces the one before (null removes it).
    VFormScroller* GetScroller() const { return fScroller.Get(); }
    void SetScroller(VFormScroller* inScroller) { fScroller = inScroller; }
    // The context drawn into between BeginPaint and EndPaint (retained).
    void BeginPaint(ovak::VGraphicContext* inContext);
    void EndPaint(ovak::VGraphicContext* inContext);
    ovak::VGraphicContext* GetPaintContext() const { return fPaintContext.Get(); }
    // Asks for the whole form (and its scroll bars) to be drawn again; after
    // a scroll, the parts that scrolled.
    virtual void Inval();
    virtual void InvalAfterScroll(bool inHorizontal, bool inVertical);
    // Tells the objects of the chain that their view rectangles may have
    // moved with a new scroll position.
    void TellObjectsScrolled();
    // A picture (PNG) of the whole form at its virtual size, drawn off
    // screen; none while the form is being painted or when it has no size.
    ovak::VPicture* TakeScreenshot();
    virtual ovak::VPicture* DoTakeScreenshot();
    ovak::VPicture* TakeScreenshot(int32_t inWidth, int32_t inHeight);

    // The link manager of a group of linked list boxes, made on first use.
    VFOLinkManager* GetLinkManager(int32_t inGroup);
    // Every group's list boxes take their common row height, row count and
    // scroll position (when a page opens).
    void SynchronizeLinkManagers();

    // An identifier of the form context, unique in the application's run:
    // posted events find their form again by it.
    int32_t GetContextID() const override { return fContextID; }

    // The form a process loaded as its current form (for printing its
    // objects and reading its settings outside a window): the commands of
    // the process act on it before any running form. Setting one destroys
    // the one before (without its unload event); null unloads.
    static VFormContext_runtime* GetLoadedForm(VDBLanguageContext* inContext);
    static bool LoadedFormRunsEvents(VDBLanguageContext* inContext);
    static void SetLoadedForm(VDBLanguageContext* inContext, std::unique_ptr<VFormContext_runtime> inForm,
                              bool inRunsEvents);

    // The context of an object of any running form, null for other objects.
    static VFormContext_runtime* From(VFormContext* inContext);
    // The form whose event the calling process runs (innermost), or null.
    static VFormContext_runtime* GetRunningForm();

private:
    struct Event {
        int32_t fCode;
        VFormObject* fObject;
        ovak::VRefPtr<ovak::VJSONObject> fObject_JSON;
    };
    void RegisterMethods();
    // False when the file cannot be read inside the form folder or tokenized;
    // outMethodID gets the database's identifier of the method file (0 for
    // a project method's name).
    bool RegisterMethod(const ovak::VString& inPath, const ovak::VString& inFile, int32_t& outMethodID);
    // Registers the tokens of the database's method of that number.
    bool RegisterMethodByID(const ovak::VString& inPath, int32_t inMethodID);

    ovak::V8ZDatabase* fDatabase;
    ovak::VDB8ZTableProxy* fTable;
    VDBLanguageContext* fLanguageContext;
    ovak::VRefPtr<ovak::VJSONForm> fForm;
    ovak::VString fFormName;
    obj** fFormRecord = nullptr;
    int32_t fCurrentPage = 0;
    // Before the objects: linked list boxes leave their manager when they go.
    std::map<int32_t, std::unique_ptr<VFOLinkManager>> fLinkManagers;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
    std::vector<VFormObject_runtime*> fChain;
    std::unique_ptr<VScriptRef> fFormMethod;
    std::vector<Event> fEvents;
    std::vector<ovak::VRefPtr<ovak::VJSONObject>> fEventExtras;
    bool fDisabledForQuit = false;
    int32_t fCycleDepth = 0;
    bool fListForm = false;
    bool fLoadedByLanguage = false;
    bool fLoading = false;
    int32_t fBreakCount = 0, fExtraHeaderCount = 0;
    short fMarkers[23] = {};
    VFormContext_runtime* fParent = nullptr;
    VFormObject_runtime* fParentObject = nullptr;
    std::vector<std::pair<VFormObject_runtime*, std::unique_ptr<VFormContext_runtime>>> fSubforms;
    ovak::VRefPtr<ovak::VJSONObject> fFormData;
    ovak::VRefPtr<VFormGeometry> fInitialGeometry;
    VTabOrderManager fTabOrder;
    int32_t fTimerDelay = 0;
    int32_t fHorizontalScroll = 0, fVerticalScroll = 0;
    uint32_t fLastTimer = 0;
    bool fNoErase = false;
    ovak::V8ZColor fBackgroundColor{ovak::V8ZColor::sAutomaticFillColor};
    int32_t fContextID = NextContextID();
    static int32_t NextContextID();
    std::map<const VFormObject_runtime*, VTextFormula> fTextFormulas;
    int32_t fSplitterTracking = 0;
    bool fChildViewPass = false;
    ovak::VRegion fClipChildren;
    ovak::VRefPtr<ovak::VGraphicContext> fPaintContext;
    // Last: it refers to the form while it goes.
    ovak::VRefPtr<VFormScroller> fScroller;
};

// Installs the form runtime's answers to the database's form entry points,
// to the language's "Form event" and to the window stack's calls of forms
// (idempotent).
void InstallFormRuntime();
// Adds the handlers of the form commands to the language's registration
// tables; call before the language definition is made.
void InstallFormRuntimeCommands();
// The folder's install at start-up: what the compiler asks of forms, the
// form commands and the form runtime's services, the hierarchical list
// commands, the grid columns' JSON writers and the print commands.
void forms_Install();

// Erases a rectangle with the background of a drawing handler's look: the
// printing handler's when the form prints, else the given handler's, else
// the screen handler's; in the form's background colour when a form is
// given. Without drawing handlers the plain window grey is used.
void EraseLayoutBackground(ovak::VGraphicContext* ioContext, const ovak::VRect& inRect, GCVI_Handler* inHandler,
                           const VFormContext_runtime* inForm);
