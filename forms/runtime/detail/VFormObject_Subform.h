// Subform objects: a rectangle of a form (the container) that shows a
// second form (the inner form). The page subform shows one inner form with
// a form context of its own, kept by the container form from its first
// opening to the object's end; onLoad runs in it at each opening of its
// page after the first (the data entry runs the first with the form's own),
// onUnload at each closing, onPageChange after its page changed.
// Page and form changes asked for during an event cycle wait for the data
// entry's deferred checks (CheckPageToGo); the container event the inner
// form's code sends ("Call parent") runs with the object's method after the
// inner form's next onLoad, onPageChange or inner object method.
// Thread rule: used by the process that shows the form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VRefPtr.h"

class VFormContext_runtime;
class VFormListContext;
class VFormScroller;
class sousrec;
namespace ovak {
class VDB8ZTableProxy;
class VFormInfo;
class VJSONObject;
class VKeyEvent;
class VMouseEvent;
class VWheelEvent;
}   // namespace ovak

class VFormObject_Subform : public VFormObject_runtime {
public:
    // Subforms show at most this many forms inside each other: a deeper
    // one is refused as a form that would appear inside itself.
    static constexpr int32_t kMaxNesting = 16;

    VFormObject_Subform(VFormContext* inContext, obj** inRecord, int16_t inPage, const ovak::VJSONObject* inDefinition);
    ~VFormObject_Subform() override;

    int32_t GetUserType() const override { return 39; }
    int32_t GetMinimalWidth() const { return 30; }
    int32_t GetMinimalHeight() const { return 30; }

    // The inner form, null when none is shown.
    virtual VFormContext_runtime* GetSubForm() const = 0;
    // Destroys the inner form.
    virtual void DeleteSubform() = 0;

    // The table whose records the subform shows (none for a project form).
    ovak::VDB8ZTableProxy* GetCritHandle() const;
    int16_t GetTableNumber() const;
    void GetInputFormName(ovak::VString& outName) const;
    void GetOutputFormName(ovak::VString& outName) const;
    // The detail form: the one held, else the record's, retained; null
    // when the record names none or it cannot be used.
    ovak::VFormInfo* GetInputFormInfo();
    // The list form, the same way.
    ovak::VFormInfo* GetOutputFormInfo();

    // The form of a table (0: a project form) that this subform may show,
    // retained; null with outError 17 for a bad table number, 81 for a form
    // not found, 48 for a form already shown by the container or one of the
    // forms around it (or nested too deep). A definition, when given,
    // replaces the name.
    ovak::VFormInfo* RetainUsableFormInfo(int16_t inTable, const ovak::VString& inName, ovak::VJSONObject* inDefinition,
                                          int32_t& outError) const;

    // Pages of the inner form. AskChangePage waits for the data entry when
    // there is one; CheckPageToGo makes the pending form change, then the
    // pending page, and tells whether anything changed.
    void AskChangePage(int32_t inPage);
    bool CheckPageToGo();
    void ChangePage(int32_t inPage);
    int32_t GetPendingPage() const { return fPendingPage; }

    // Records a change of forms for CheckPageToGo (an empty name and no
    // definition keep that form); gives 0 or the language error that
    // refused it, with nothing pending then.
    int32_t AskChangeForm(int16_t inTable, const ovak::VString& inDetailName, ovak::VJSONObject* inDetail,
                          const ovak::VString& inListName, ovak::VJSONObject* inList);
    bool HasPendingFormChange() const { return fHasPendingForm; }
    // Replaces the inner form by the detail form given (null keeps it).
    void ChangeForm(int16_t inTable, ovak::VFormInfo* inDetail, ovak::VFormInfo* inList);

    // The event the inner form's code sends to the container; it runs after
    // the inner form's next onLoad, onPageChange or object method.
    void SetPendingContainerEvent(int32_t inEvent) { fPendingContainerEvent = inEvent; }
    int32_t GetPendingContainerEvent() const { return fPendingContainerEvent; }
    // Runs the pending container event with the object method (unless it is
    // inSkip, which just ran); true when the method ran.
    bool RunPendingContainerEvent(int32_t inSkip = 0);
    // Brackets the method of an object of the inner form: a changed bound
    // value runs the object method with onDataChange, then the pending
    // container event runs (onDataChange not twice).
    void BeforeExecutingInnerObjectScript();
    int32_t AfterExecutingInnerObjectScript(bool* outRan);

    // After the outermost cycle of the container: a bound value changed by
    // the container's code runs onBoundVariableChange in the inner form
    // (the forms inside it first); true when a method ran.
    bool AfterExecutionCycle();

    VFormContext_runtime* GetContainer() const;

    // Scroll bars of the inner form, as the record asks for them: the
    // vertical one (0x200) right of the rectangle, the horizontal one
    // (0x400) below it. Modes: 0 none, 1 shown (2, shown when needed,
    // counts as shown). A change of bars gives a page subform's shown inner
    // form new bars in step with its scroll positions.
    void GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const;
    void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const;
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical);
    // The room the bars take right of and below the rectangle.
    double GetExtraRight() const;
    double GetExtraBottom() const;
    // The rectangle with the room of its bars.
    ovak::VRect GetRectWithScrollBars() const;
    // The rectangle with its bars, outset by 5 for the focus ring while the
    // inner form holds the focus, then for the border.
    ovak::VRect GetInvalRect() const override;

    // A new object describing the subform as it stands now: a copy of its
    // definition with the data source, focus, scroll bar, table and form
    // settings of its record (the list settings only for a list subform).
    ovak::VJSONObject* RetainJSONDescription() const;

protected:
    // Runs inEvent in the inner form (its form method) inside a cycle.
    int32_t RunInnerFormEvent(int32_t inEvent);

    int32_t fPendingPage = -1;
    int32_t fPendingContainerEvent = 0;
    uint32_t fStampBefore = 0;
    ovak::VRefPtr<ovak::VFormInfo> fDetailInfo, fListInfo;
    bool fHasPendingForm = false;
    int16_t fPendingTable = 0;
    ovak::VRefPtr<ovak::VFormInfo> fPendingDetail, fPendingList;
};

class VFormObject_Subform_page : public VFormObject_Subform, public IPaintedFormObject {
public:
    using VFormObject_Subform::VFormObject_Subform;
    ~VFormObject_Subform_page() override;

    // The inner form's shown objects, drawn in the object's rectangle (and
    // cut to it) the way the data entry draws its own objects: entries
    // show their values or the text typed into them.
    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    VFormContext_runtime* GetSubForm() const override;
    void DeleteSubform() override;
    // Shown with its form and focusable by its record: a click in it takes
    // the focus to it when its form does not hold the focus.
    bool TakesFocusOnClick() const;
    // The scrolling keys while the object has the focus scroll its form;
    // false for other keys.
    bool DoScrollKey(uint16_t inScrollKey);
    bool DoFormScrollKey(uint16_t inScrollKey) override { return DoScrollKey(inScrollKey); }
    // Builds and loads the inner form into the container; false when the
    // subform shows no form (a table that does not exist, a list form's
    // body, a form that cannot be used or loaded).
    bool CreateFormContext();

protected:
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    // Hidden, the inner form gives up the focus and its objects close their
    // page; shown, they open it again. The entry order takes or leaves them.
    void DoSetHidden(bool inHidden) override;
    // A new size: the inner objects follow it by their sizing rules, then
    // the inner form runs onResize.
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    // The form around took a new size: the inner objects are told.
    void AfterFormResized() override;
    // A page subform on the copied record, without inner form: it gets one
    // when its page opens.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;
    // The window became active or inactive: every object of the inner form
    // follows it (list boxes end their edit as their flags say, subforms
    // inside pass it on); the focus ring is drawn again when the subform
    // has the focus.
    void DoActivate(bool inActive, bool inFlag) override;

private:
    // Every inner object opens (closes) its page, those already so left.
    void SetInnerPagesOpened(bool inOpened);
    bool fOpenedBefore = false;
};

// Visits the objects of inForm and, right after each shown page subform
// whose page is opened, the objects of its inner form, depth first: the
// data entry's idle time reaches the objects of its page subforms this way.
// The visit ends early when a subform's inner form ends during it (a method
// that ran changed a subform's form); the rest wait for the next pass.
void VisitObjectsWithPageSubforms(VFormContext_runtime* inForm,
                                  const std::function<void(VFormObject_runtime*)>& inVisit);

// The scroll bars of the front-most shown page subform of inForm under a
// point of inForm, innermost first, whose visible bars are under the point:
// null when none. outOrigin: where that subform's form lies in inForm.
VFormScroller* FindSubformScrollBarsAt(VFormContext_runtime* inForm, const ovak::VPoint& inLocal,
                                       ovak::VPoint& outOrigin);
// The shown page subforms of inForm under a point, outermost first.
std::vector<VFormObject_Subform_page*> FindPageSubformsAt(VFormContext_runtime* inForm, const ovak::VPoint& inLocal);
// The wheel over page subforms: the innermost under the point with a bar
// in a direction the wheel turns scrolls its form; true when one did.
bool ScrollSubformsByWheel(VFormContext_runtime& inForm, const ovak::VPoint& inLocal, const ovak::VWheelEvent& inWheel);

// The list subform: the records of a related table shown by a list form in
// the object's rectangle, with the list's highlighting (its selection mode),
// its keys and the subrecord actions (add, edit, display, delete) that open
// a record in the detail form. Its list context is built at the first
// opening of its page and kept by the container.
class VFormObject_Subform_list : public VFormObject_Subform, public IPaintedFormObject, public ovak::I8ZActionHandler {
public:
    using VFormObject_Subform::VFormObject_Subform;
    ~VFormObject_Subform_list() override;

    VFormContext_runtime* GetSubForm() const override;
    void DeleteSubform() override;
    // The list context, null when none is shown.
    sousrec* GetListContext() const;
    VFormListContext* GetList() const;

    // Entry in the list's rows and deletion from the list (record flags).
    bool IsEnterableInList() const;
    // Idle time: the click on the highlighted row that waited for a
    // second one opens the row for editing; a row whose record changed
    // behind the list closes.
    void IdleRows(uint32_t inNow);
    bool IsDeletableInList() const;
    void SetEnterable(bool inEnterable);
    // The list's scroll position (0, 0 without a list).
    void GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const;
    void SetScrollPosition(int32_t inPosition);

    // The user, in the container's coordinates: a press goes to the list
    // (twice on one row within the double-click interval is a double
    // click), every key goes to the list; both report handled.
    bool HandleMouseDown(const ovak::VMouseEvent& inEvent, const ovak::VPoint& inLocal);
    bool DoKey(const ovak::VKeyEvent& inEvent);
    // Every key but Tab, before the shortcuts, as DoKey answers it.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    // The wheel scrolls the rows (a positive step goes up by a row); false
    // when the list did not move.
    bool DoScrollWheel(double inDeltaX, double inDeltaY);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    // Edit actions; false only without a list.
    bool DoSelectAll();
    bool DoClear();

    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioActions) override;
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;

protected:
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    // A list subform on the copied record, without list: it gets one when
    // its page opens.
    VFormObject_runtime* DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord) override;

private:
    // After the list form loaded: no highlighting, scrolled to the top.
    void ListLoaded();
    bool fOpenedBefore = false;
    uint32_t fLastDownTicks = 0;
    int32_t fLastDownRow = -2;
};

// The subform object that shows a form context, null for a form of its own.
VFormObject_Subform* GetContainerSubform(VFormContext* inForm);
// Makes the pending page and form changes of every subform of the current
// page of inForm, depth first; true when one changed something.
bool CheckPageToGo_OneSubform(VFormContext_runtime* inForm);
// Runs the after-cycle step of every subform of the current page of inForm,
// depth first; true when a method ran.
bool AfterExecutionCycle_OneSubform(VFormContext_runtime* inForm);
