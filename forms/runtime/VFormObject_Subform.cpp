#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/objects/VFormEventCodes.h"
#include "forms/objects/VFormObjectKindList.h"

#include <atomic>
#include <cmath>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/detail/VFormGraphicContexts.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/objects/detail/VScriptRef.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/model/VKeyNames.h"
#include "forms/runtime/detail/VListSubform.h"
#include "platform/core/VJSONCloner.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"

using namespace ovak;

namespace {

using formevent::kEvent_BoundVariableChange;
using formevent::kEvent_DataChange;
using formevent::kEvent_Load;
using formevent::kEvent_PageChange;
using formevent::kEvent_Resize;
using formevent::kEvent_Unload;
constexpr int32_t kErr_BadTable = 17, kErr_FormNotFound = 81, kErr_FormInsideItself = 48;

multi* RecordOf(const VFormObject_runtime* inObject)
{
    return inObject->IsSubform() ? ObjRecord<multi>(inObject->GetRecord()) : nullptr;
}

saisierec_runtime* DataEntryOf(const VFormObject_runtime* inObject)
{
    return dynamic_cast<saisierec_runtime*>(inObject->GetZ());
}

constexpr uint16_t kFlag_FocusRing = 0x40, kFlag_VerticalBar = 0x200, kFlag_HorizontalBar = 0x400,
                   kFlag_Focusable = 0x800;

// Whether the focused object of the data entry is one of the inner form's.
bool InnerFormHoldsFocus(const VFormObject_Subform& inSubform)
{
    VFormContext_runtime* inner = inSubform.GetSubForm();
    saisierec_runtime* entry = DataEntryOf(&inSubform);
    if (inner == nullptr || entry == nullptr)
        return false;
    auto* focus = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
    return focus != nullptr && focus != &inSubform && focus->BelongsToFormContext(inner);
}

// The inner form's scroll bars in step with its scroll positions and size.
void SynchronizeScroller(VFormContext_runtime* inInner)
{
    if (VFormScroller* scroller = inInner != nullptr ? inInner->GetScroller() : nullptr) {
        scroller->SynchronizeHorizontal();
        scroller->SynchronizeVertical();
    }
}

// Visits the front-most shown page subform of inForm under a point (with
// its bars), the subforms inside it first; stops at the first visit that
// answers true. Each visit gets the point in the subform's inner form and
// where that form lies in the outermost one.
template <class Visit>
bool VisitPageSubformsAt(VFormContext_runtime* inForm, const VPoint& inLocal, const VPoint& inOrigin, Visit&& inVisit)
{
    if (inForm == nullptr)
        return false;
    const std::vector<VFormObject_runtime*>& chain = inForm->GetChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* page = dynamic_cast<VFormObject_Subform_page*>(*it);
        VFormContext_runtime* inner = page != nullptr ? page->GetSubForm() : nullptr;
        if (inner == nullptr || page->IsHidden() || !page->IsPageOpened() ||
            !page->GetRectWithScrollBars().Contains(inLocal))
            continue;
        const VRect place = page->GetViewRect(-1);
        const VPoint point{inLocal.x - place.x, inLocal.y - place.y};
        const VPoint origin{inOrigin.x + place.x, inOrigin.y + place.y};
        if (VisitPageSubformsAt(inner, point, origin, inVisit))
            return true;
        return inVisit(*inner, point, origin);
    }
    return false;
}

// Counts the inner forms that ended, so that a visit of the objects of
// page subforms stops before it reaches objects that went with them.
std::atomic<uint64_t> tEndedInnerForms{0};

bool VisitFormObjects(VFormContext_runtime* inForm, uint64_t inEnded,
                      const std::function<void(VFormObject_runtime*)>& inVisit)
{
    // By position: a visit may add objects to the form.
    for (size_t i = 0; i < inForm->GetChain().size(); ++i) {
        VFormObject_runtime* object = inForm->GetChain()[i];
        inVisit(object);
        if (tEndedInnerForms != inEnded)
            return false;
        auto* page = dynamic_cast<VFormObject_Subform_page*>(object);
        VFormContext_runtime* inner = page != nullptr ? page->GetSubForm() : nullptr;
        if (inner != nullptr && !page->IsHidden() && page->IsPageOpened() && !VisitFormObjects(inner, inEnded, inVisit))
            return false;
    }
    return true;
}

}   // namespace

void VisitObjectsWithPageSubforms(VFormContext_runtime* inForm,
                                  const std::function<void(VFormObject_runtime*)>& inVisit)
{
    if (inForm != nullptr)
        (void)VisitFormObjects(inForm, tEndedInnerForms, inVisit);
}

VFormScroller* FindSubformScrollBarsAt(VFormContext_runtime* inForm, const VPoint& inLocal, VPoint& outOrigin)
{
    VFormScroller* found = nullptr;
    (void)VisitPageSubformsAt(inForm, inLocal, VPoint{},
                              [&](VFormContext_runtime& inInner, const VPoint& inPoint, const VPoint& inOrigin) {
                                  EFormScrollerType kind = kFormScroller_Vertical;
                                  VFormScroller* scroller = inInner.GetScroller();
                                  if (scroller == nullptr || !scroller->HitTest(inPoint, kind))
                                      return false;
                                  found = scroller;
                                  outOrigin = inOrigin;
                                  return true;
                              });
    return found;
}

std::vector<VFormObject_Subform_page*> FindPageSubformsAt(VFormContext_runtime* inForm, const VPoint& inLocal)
{
    std::vector<VFormObject_Subform_page*> found;
    (void)VisitPageSubformsAt(
        inForm, inLocal, VPoint{}, [&](VFormContext_runtime& inInner, const VPoint&, const VPoint&) {
            if (auto* page = dynamic_cast<VFormObject_Subform_page*>(inInner.GetParentSubformObject()))
                found.insert(found.begin(), page);
            return false;
        });
    return found;
}

bool ScrollSubformsByWheel(VFormContext_runtime& inForm, const VPoint& inLocal, const VWheelEvent& inWheel)
{
    return VisitPageSubformsAt(&inForm, inLocal, VPoint{},
                               [&](VFormContext_runtime& inInner, const VPoint&, const VPoint&) {
                                   VFormScroller* scroller = inInner.GetScroller();
                                   return scroller != nullptr && scroller->HandleScrollWheel(inWheel);
                               });
}

VFormObject_Subform* GetContainerSubform(VFormContext* inForm)
{
    return inForm != nullptr ? dynamic_cast<VFormObject_Subform*>(inForm->GetParentSubformObject()) : nullptr;
}

bool CheckPageToGo_OneSubform(VFormContext_runtime* inForm)
{
    if (inForm == nullptr)
        return false;
    bool changed = false;
    // A copy: a form change replaces the inner form's chain.
    const std::vector<VFormObject_runtime*> chain = inForm->GetChain();
    for (VFormObject_runtime* object : chain) {
        auto* subform = dynamic_cast<VFormObject_Subform*>(object);
        if (subform == nullptr)
            continue;
        const bool own = subform->CheckPageToGo();
        const bool inner = CheckPageToGo_OneSubform(subform->GetSubForm());
        changed = own || inner || changed;
    }
    return changed;
}

bool AfterExecutionCycle_OneSubform(VFormContext_runtime* inForm)
{
    if (inForm == nullptr)
        return false;
    bool ran = false;
    // A copy: an inner form's method may change the chain.
    const std::vector<VFormObject_runtime*> chain = inForm->GetChain();
    for (VFormObject_runtime* object : chain) {
        if (auto* subform = dynamic_cast<VFormObject_Subform*>(object))
            ran = subform->AfterExecutionCycle() || ran;
    }
    return ran;
}

VFormObject_Subform::VFormObject_Subform(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                         const VJSONObject* inDefinition)
    : VFormObject_runtime(inContext, inRecord, inPage, inDefinition)
{
    VRefPtr<VDataSource> bound = AdoptRef(VFormObject_Control::CreateDataSource(inContext, inRecord));
    if (bound)
        SetDataSource(bound.Get());
}

VFormObject_Subform::~VFormObject_Subform() = default;

VFormContext_runtime* VFormObject_Subform::GetContainer() const { return VFormContext_runtime::From(GetFormContext()); }

VJSONObject* VFormObject_Subform::RetainJSONDescription() const
{
    VRefPtr<VJSONObject> description = AdoptRef(RetainBaseJSONDescription());
    const multi* record = RecordOf(this);
    if (record == nullptr)
        return description.Forget();
    const auto text = [&](const char* inKey, const VString& inValue) {
        if (inValue.IsEmpty())
            (void)description->RemoveProperty(VString(inKey));
        else
            (void)description->SetProperty(VString(inKey), VJSONValue(inValue));
    };
    const auto word = [&](const char* inKey, const char* inValue) {
        if (inValue == nullptr)
            (void)description->RemoveProperty(VString(inKey));
        else
            (void)description->SetProperty(VString(inKey), VJSONValue(VString(inValue)));
    };
    const auto flag = [&](uint16_t inFlag) { return (record->subformFlags & inFlag) != 0; };
    text("dataSource", record->dataSource);
    (void)description->SetProperty(VString("focusable"), VJSONValue::Bool(flag(0x800)));
    (void)description->SetProperty(VString("hideFocusRing"), VJSONValue::Bool(!flag(0x40)));
    word("scrollbarVertical", flag(0x200) ? "visible" : "hidden");
    word("scrollbarHorizontal", flag(0x400) ? "visible" : "hidden");
    if (GetCritHandle() != nullptr)
        (void)description->SetProperty(VString("table"), VJSONValue(double(GetTableNumber())));
    else
        (void)description->RemoveProperty(VString("table"));
    text("detailForm", record->detailForm);
    if (flag(0x80))
        return description.Forget();
    text("listForm", record->listForm);
    word("selectionMode", record->selectionMode == 0 ? "none" : record->selectionMode == 2 ? "multiple" : "single");
    (void)description->SetProperty(VString("enterableInList"), VJSONValue::Bool(flag(0x1000)));
    (void)description->SetProperty(VString("deletableInList"), VJSONValue::Bool(flag(0x100)));
    word("doubleClickInRowAction", record->doubleClickInRowAction == 12   ? "editSubrecord"
                                   : record->doubleClickInRowAction == 30 ? "displaySubrecord"
                                                                          : nullptr);
    word("doubleClickInEmptyAreaAction", record->doubleClickInEmptyAreaAction == 14 ? "addSubrecord" : nullptr);
    word("printFrame", flag(0x8000) ? "fixed" : flag(0x4000) ? "variable" : "fixedMultiple");
    return description.Forget();
}

void VFormObject_Subform::GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const
{
    const multi* record = RecordOf(this);
    outHorizontal = record != nullptr && (record->subformFlags & kFlag_HorizontalBar) != 0 ? 1 : 0;
    outVertical = record != nullptr && (record->subformFlags & kFlag_VerticalBar) != 0 ? 1 : 0;
}

void VFormObject_Subform::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const
{
    int32_t horizontal = 0, vertical = 0;
    GetScrollBarsMode(horizontal, vertical);
    outHorizontal = horizontal != 0;
    outVertical = vertical != 0;
}

void VFormObject_Subform::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    multi* record = RecordOf(this);
    if (record == nullptr)
        return;
    const bool horizontal = inHorizontal != 0, vertical = inVertical != 0;
    const bool changed = horizontal != ((record->subformFlags & kFlag_HorizontalBar) != 0) ||
                         vertical != ((record->subformFlags & kFlag_VerticalBar) != 0);
    VFormContext_runtime* inner = GetSubForm();
    if (changed && inner != nullptr && inner->GetScroller() != nullptr) {
        Inval(false, true);   // where the bars were
        inner->SetScroller(AdoptRef(new VFormScroller(inner, vertical, horizontal, !IsHidden())).Get());
        SynchronizeScroller(inner);
    }
    uint16_t flags = uint16_t(record->subformFlags & ~(kFlag_HorizontalBar | kFlag_VerticalBar));
    if (horizontal)
        flags |= kFlag_HorizontalBar;
    if (vertical)
        flags |= kFlag_VerticalBar;
    record->subformFlags = flags;
    if (changed)
        Inval(false, true);
}

double VFormObject_Subform::GetExtraRight() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && (record->subformFlags & kFlag_VerticalBar) != 0 ? GetScrollBarSize() : 0;
}

double VFormObject_Subform::GetExtraBottom() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && (record->subformFlags & kFlag_HorizontalBar) != 0 ? GetScrollBarSize() : 0;
}

VRect VFormObject_Subform::GetRectWithScrollBars() const
{
    VRect rect = GetViewRect(-1);
    rect.width += GetExtraRight();
    rect.height += GetExtraBottom();
    return rect;
}

VRect VFormObject_Subform::GetInvalRect() const
{
    VRect rect = GetRectWithScrollBars();
    const multi* record = RecordOf(this);
    if (record != nullptr && (record->subformFlags & kFlag_FocusRing) != 0 && InnerFormHoldsFocus(*this))
        rect = rect.Inset(-5, -5);
    return InsetRectForAppearance(rect);
}

int16_t VFormObject_Subform::GetTableNumber() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && record->table < 0 ? int16_t(-record->table) : 0;
}

VDB8ZTableProxy* VFormObject_Subform::GetCritHandle() const
{
    const int16_t table = GetTableNumber();
    V8ZDatabase* database = GetDatabase();
    return table > 0 && database != nullptr ? database->GetCritHandle(table) : nullptr;
}

void VFormObject_Subform::GetInputFormName(VString& outName) const
{
    const multi* record = RecordOf(this);
    outName = record != nullptr ? record->detailForm : VString();
}

void VFormObject_Subform::GetOutputFormName(VString& outName) const
{
    const multi* record = RecordOf(this);
    outName = record != nullptr ? record->listForm : VString();
}

VFormInfo* VFormObject_Subform::GetInputFormInfo()
{
    if (!fDetailInfo) {
        VString name;
        GetInputFormName(name);
        int32_t error = 0;
        if (!name.IsEmpty())
            fDetailInfo = AdoptRef(RetainUsableFormInfo(GetTableNumber(), name, nullptr, error));
    }
    return fDetailInfo.Get();
}

VFormInfo* VFormObject_Subform::GetOutputFormInfo()
{
    if (!fListInfo) {
        VString name;
        GetOutputFormName(name);
        int32_t error = 0;
        if (!name.IsEmpty())
            fListInfo = AdoptRef(RetainUsableFormInfo(GetTableNumber(), name, nullptr, error));
    }
    return fListInfo.Get();
}

VFormInfo* VFormObject_Subform::RetainUsableFormInfo(int16_t inTable, const VString& inName, VJSONObject* inDefinition,
                                                     int32_t& outError) const
{
    outError = 0;
    V8ZDatabase* database = GetDatabase();
    VFormContext_runtime* container = GetContainer();
    if (database == nullptr || container == nullptr) {
        outError = kErr_FormNotFound;
        return nullptr;
    }
    VDB8ZTableProxy* table = nullptr;
    if (inTable != 0) {
        table = inTable > 0 && inTable <= database->GetLastTableNo() ? database->GetCritHandle(inTable) : nullptr;
        if (table == nullptr) {
            outError = kErr_BadTable;
            return nullptr;
        }
    }
    VRefPtr<VFormInfo> info =
        AdoptRef(inDefinition != nullptr ? VJSONFormLoader::CreateFormInfo(database, table, nullptr, inDefinition)
                                         : VJSONFormLoader::CreateFormInfo(database, table, nullptr, inName));
    if (!info || info->GetJSONForm() == nullptr) {
        outError = kErr_FormNotFound;
        return nullptr;
    }
    // A form cannot appear inside itself: the container and every form
    // around it are compared by database, table and name (JSON forms have
    // no identifier), and the nesting is bounded.
    VString name;
    info->GetName(name);
    int32_t depth = 0;
    for (VFormContext_runtime* up = container; up != nullptr; up = up->GetParentForm(), ++depth) {
        const bool same = up->GetDatabase() == database && up->GetTable() == table && !name.IsEmpty() &&
                          up->GetFormName().EqualToString(name, false);
        if (same || depth + 1 >= kMaxNesting) {
            outError = kErr_FormInsideItself;
            return nullptr;
        }
    }
    return info.Forget();
}

void VFormObject_Subform::AskChangePage(int32_t inPage)
{
    saisierec_runtime* entry = DataEntryOf(this);
    if (entry == nullptr) {
        ChangePage(inPage);
        return;
    }
    fPendingPage = inPage;
    entry->AddPendingSubformChange();
}

bool VFormObject_Subform::CheckPageToGo()
{
    bool changed = false;
    if (fHasPendingForm) {
        // The pending change is cleared before it is made.
        fHasPendingForm = false;
        VRefPtr<VFormInfo> detail = std::move(fPendingDetail), list = std::move(fPendingList);
        ChangeForm(fPendingTable, detail.Get(), list.Get());
        changed = true;
    }
    if (fPendingPage > 0) {
        const int32_t page = fPendingPage;
        fPendingPage = -1;
        VFormContext_runtime* inner = GetSubForm();
        if (inner != nullptr && page <= inner->GetPageCount() && page != inner->GetCurrentPage()) {
            ChangePage(page);
            changed = true;
        }
    } else {
        fPendingPage = -1;
    }
    return changed;
}

void VFormObject_Subform::ChangePage(int32_t inPage)
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr || inPage < 1 || inPage > inner->GetPageCount() || inPage == inner->GetCurrentPage())
        return;
    saisierec_runtime* entry = DataEntryOf(this);
    // The focus leaves an object of the page that closes.
    if (entry != nullptr && entry->GetFocusedObject() != nullptr) {
        auto* focus = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
        if (focus != nullptr && focus->GetPage() != 0 && focus->BelongsToFormContext(inner))
            (void)entry->MoveFocus(nullptr);
    }
    (void)inner->GotoPage(inPage);
    inner->SetHorizontalScroll(0, false, false);
    inner->SetVerticalScroll(0, false, false);
    SynchronizeScroller(inner);
    if (IsPageOpened()) {
        if (RunInnerFormEvent(kEvent_PageChange) == 0)
            (void)RunPendingContainerEvent();
        Inval(false, true);
    }
    if (entry != nullptr)
        entry->GetTabOrder().Rebuild();
}

int32_t VFormObject_Subform::AskChangeForm(int16_t inTable, const VString& inDetailName, VJSONObject* inDetail,
                                           const VString& inListName, VJSONObject* inList)
{
    fHasPendingForm = false;
    fPendingDetail = nullptr;
    fPendingList = nullptr;
    int32_t error = 0;
    VRefPtr<VFormInfo> detail, list;
    if (inDetail != nullptr || !inDetailName.IsEmpty())
        detail = AdoptRef(RetainUsableFormInfo(inTable, inDetailName, inDetail, error));
    if (error == 0 && (inList != nullptr || !inListName.IsEmpty()))
        list = AdoptRef(RetainUsableFormInfo(inTable, inListName, inList, error));
    if (error != 0)
        return error;
    fPendingTable = inTable;
    fPendingDetail = detail;
    fPendingList = list;
    fHasPendingForm = true;
    if (saisierec_runtime* entry = DataEntryOf(this))
        entry->AddPendingSubformChange();
    else
        (void)CheckPageToGo();
    return 0;
}

void VFormObject_Subform::ChangeForm(int16_t inTable, VFormInfo* inDetail, VFormInfo* inList)
{
    multi* record = RecordOf(this);
    if (record == nullptr)
        return;
    VFormContext_runtime* container = GetContainer();
    saisierec_runtime* entry = DataEntryOf(this);
    if (container != nullptr)
        container->EnterCycle();
    const bool opened = IsPageOpened();
    if (entry != nullptr && GetSubForm() != nullptr) {
        auto* focus = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
        if (focus != nullptr && focus != this && focus->BelongsToFormContext(GetSubForm()))
            (void)entry->MoveFocus(nullptr);
    }
    if (opened)
        PageClosed(0);
    DeleteSubform();
    record->table = int16_t(-inTable);
    if (inDetail != nullptr) {
        fDetailInfo = inDetail;
        inDetail->GetName(record->detailForm);
    }
    if (inList != nullptr) {
        fListInfo = inList;
        inList->GetName(record->listForm);
    }
    if (opened)
        PageOpened(0);
    if (container != nullptr)
        container->LeaveCycle();
    if (entry != nullptr)
        entry->GetTabOrder().Rebuild();
    Inval(false, true);
}

bool VFormObject_Subform::RunPendingContainerEvent(int32_t inSkip)
{
    const int32_t event = fPendingContainerEvent;
    fPendingContainerEvent = 0;
    if (event == 0 || event == inSkip || GetScript() == nullptr)
        return false;
    return ExecuteScript(event, nullptr);
}

void VFormObject_Subform::BeforeExecutingInnerObjectScript()
{
    fStampBefore = GetDataSource() != nullptr ? GetDataSource()->GetStamp() : 0;
}

int32_t VFormObject_Subform::AfterExecutingInnerObjectScript(bool* outRan)
{
    int32_t result = 0;
    bool ran = false;
    const uint32_t stamp = GetDataSource() != nullptr ? GetDataSource()->GetStamp() : 0;
    ResetDirty(true);
    int32_t skip = 0;
    if (stamp != fStampBefore && GetScript() != nullptr && GetScript()->HandlesEvent(kEvent_DataChange)) {
        ran = ExecuteScript(kEvent_DataChange, &result);
        skip = kEvent_DataChange;
    }
    if (result == 0)
        ran = RunPendingContainerEvent(skip) || ran;
    else
        fPendingContainerEvent = 0;
    if (outRan != nullptr)
        *outRan = ran;
    return result;
}

bool VFormObject_Subform::AfterExecutionCycle()
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr || !IsPageOpened())
        return false;
    // The forms inside first: each sees its own bound value.
    bool ran = AfterExecutionCycle_OneSubform(inner);
    if (!IsDirty(false))
        return ran;
    VScriptRef* method = inner->GetFormMethod();
    const bool run = method != nullptr && method->HandlesEvent(kEvent_BoundVariableChange);
    if (run)
        (void)RunInnerFormEvent(kEvent_BoundVariableChange);
    // After the method: a value it sets again is taken as seen.
    ResetDirty(true);
    return ran || run;
}

int32_t VFormObject_Subform::RunInnerFormEvent(int32_t inEvent)
{
    VFormContext_runtime* inner = GetSubForm();
    VFormContext_runtime* container = GetContainer();
    if (inner == nullptr || inner->GetDatabase() == nullptr)
        return 0;
    if (container != nullptr)
        container->EnterCycle();
    const int32_t result = inner->ExecuteCycle(inEvent, nullptr);
    if (container != nullptr)
        container->LeaveCycle();
    return result;
}

// ---------------------------------------------------------------------------
// Page subforms

VFormObject_Subform_page::~VFormObject_Subform_page()
{
    // The container destroys the inner forms it keeps with its objects.
}

VFormContext_runtime* VFormObject_Subform_page::GetSubForm() const
{
    VFormContext_runtime* container = GetContainer();
    return container != nullptr ? container->GetSubformContext(this) : nullptr;
}

bool VFormObject_Subform_page::TakesFocusOnClick() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && (record->subformFlags & kFlag_Focusable) != 0 && !IsHidden() && IsPageOpened() &&
           GetSubForm() != nullptr;
}

bool VFormObject_Subform_page::DoScrollKey(uint16_t inScrollKey)
{
    VFormContext_runtime* inner = GetSubForm();
    VFormScroller* scroller = inner != nullptr ? inner->GetScroller() : nullptr;
    if (scroller == nullptr)
        return false;
    (void)scroller->HandleKey(inScrollKey);
    return true;
}

void VFormObject_Subform_page::DeleteSubform()
{
    if (GetSubForm() != nullptr)
        ++tEndedInnerForms;
    if (VFormContext_runtime* container = GetContainer())
        container->SetSubformContext(this, nullptr);
}

bool VFormObject_Subform_page::CreateFormContext()
{
    VFormContext_runtime* container = GetContainer();
    const multi* record = RecordOf(this);
    if (container == nullptr || record == nullptr || GetDatabase() == nullptr || IsInBody(false))
        return false;
    if ((record->subformFlags & 0x80) == 0)
        return false;
    const int16_t table = GetTableNumber();
    if (record->table > 0 || (table > 0 && GetCritHandle() == nullptr))
        return false;
    VFormInfo* info = GetInputFormInfo();
    auto* form = info != nullptr ? const_cast<VJSONForm*>(info->GetJSONForm()) : nullptr;
    if (form == nullptr)
        return false;
    return container->LoadSubformContext(this, form, info->GetTable());
}

void VFormObject_Subform_page::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    VFormContext_runtime* container = GetContainer();
    if (GetSubForm() == nullptr && !CreateFormContext())
        return;
    // New scroll bars at each opening, as the record asks for them, shown
    // unless the subform is hidden.
    VFormContext_runtime* inner = GetSubForm();
    const multi* record = RecordOf(this);
    const bool vertical = record != nullptr && (record->subformFlags & kFlag_VerticalBar) != 0;
    const bool horizontal = record != nullptr && (record->subformFlags & kFlag_HorizontalBar) != 0;
    inner->SetScroller(
        vertical || horizontal ? AdoptRef(new VFormScroller(inner, vertical, horizontal, !IsHidden())).Get() : nullptr);
    // The inner objects show with the page, unless the subform is hidden.
    SetInnerPagesOpened(!IsHidden());
    // The first opening, while the container loads, runs onLoad with the
    // container's; every later one runs it here.
    const bool loading = container != nullptr && container->IsLoading();
    if (fOpenedBefore || !loading) {
        if (RunInnerFormEvent(kEvent_Load) == 0)
            (void)RunPendingContainerEvent();
    }
    fOpenedBefore = true;
    // onLoad may have moved or grown the inner objects.
    SynchronizeScroller(GetSubForm());
    ResetDirty(false);
}

VFormObject_runtime* VFormObject_Subform_page::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_Subform_page(GetFormContext(), inRecord, GetPage(), GetDefinition());
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    copy->FormLoaded(false);
    return copy;
}

VFormObject_runtime* VFormObject_Subform_list::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = new VFormObject_Subform_list(GetFormContext(), inRecord, GetPage(), GetDefinition());
    if (ioParams.fDataSource)
        copy->SetDataSource(ioParams.fDataSource.Get());
    copy->FormLoaded(false);
    return copy;
}

void VFormObject_Subform_page::DoActivate(bool inActive, bool inFlag)
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    // A copy: a list box that ends its edit runs methods.
    const std::vector<VFormObject_runtime*> chain = inner->GetChain();
    const uint64_t ended = tEndedInnerForms;
    for (VFormObject_runtime* object : chain) {
        object->DoActivate(inActive, inFlag);
        if (tEndedInnerForms != ended)
            return;
    }
    saisierec_runtime* entry = DataEntryOf(this);
    if (entry != nullptr && entry->GetFocusedObject() == this)
        Inval(false, true);
}

void VFormObject_Subform_page::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    (void)inReason;
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    const double dx = std::round(inNew.width) - std::round(inOld.width);
    const double dy = std::round(inNew.height) - std::round(inOld.height);
    // A move changes nothing inside.
    if (dx == 0 && dy == 0)
        return;
    inner->FollowSizeChange(dx, dy);
    if (VFormScroller* scroller = inner->GetScroller())
        scroller->SynchronizeGeometry();
    AfterFormResized();
    VScriptRef* method = inner->GetFormMethod();
    if (method != nullptr && method->HandlesEvent(kEvent_Resize))
        (void)RunInnerFormEvent(kEvent_Resize);
}

void VFormObject_Subform_page::AfterFormResized()
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    // A copy: an object told may change the chain.
    const std::vector<VFormObject_runtime*> chain = inner->GetChain();
    for (VFormObject_runtime* object : chain)
        object->AfterFormResized();
}

void VFormObject_Subform_page::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    (void)RunInnerFormEvent(kEvent_Unload);
    if (saisierec_runtime* entry = DataEntryOf(this)) {
        auto* focus = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
        if (focus != nullptr && focus != this && focus->BelongsToFormContext(inner))
            (void)entry->MoveFocus(nullptr);
    }
    SetInnerPagesOpened(false);
    inner->SetScroller(nullptr);
}

void VFormObject_Subform_page::SetInnerPagesOpened(bool inOpened)
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    // A copy: closing a page subform's page may change the chain.
    const std::vector<VFormObject_runtime*> chain = inner->GetChain();
    for (VFormObject_runtime* object : chain) {
        if (!inOpened && object->IsPageOpened())
            object->PageClosed(0);
        else if (inOpened && !object->IsPageOpened())
            object->PageOpened(0);
    }
}

void VFormObject_Subform_page::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    VFormContext_runtime* inner = GetSubForm();
    VFormContext_runtime* container = GetContainer();
    const VRect place = GetViewRect(-1);
    // The inner objects have no view of their own: nothing is left for the
    // pass that draws the objects with one.
    if (inner == nullptr || container == nullptr || place.IsEmpty() || container->IsInChildViewPass())
        return;
    // The data entry draws the objects (with their typed text); a form
    // outside one draws them itself.
    VFormContext_runtime* painter = DataEntryOf(this);
    if (painter == nullptr)
        painter = inner;
    const VRect shown{0, 0, place.width, place.height};
    // Cut to the rectangle, in the inner form's coordinates.
    VFormComposition::BeginClipping(&ioContext, VRegion(place));
    ioContext.Translate(place.x, place.y);
    for (VFormObject_runtime* object : inner->GetChain())
        if (object != nullptr && !object->IsHidden() && shown.Overlaps(object->GetInvalRect()))
            painter->PaintObject(ioContext, *object, true);
    ioContext.Translate(-place.x, -place.y);
    VFormComposition::EndClipping(&ioContext);
    // The border, focused while the inner form holds the focus in a window
    // that looks active.
    const multi* record = RecordOf(this);
    if (record != nullptr && record->borderStyle != 0) {
        saisierec_runtime* entry = DataEntryOf(this);
        const bool focused = entry != nullptr && InnerFormHoldsFocus(*this) && entry->WindowLooksActive();
        VIObj frame;
        frame.SetVRect(place);
        frame.SetFormObject(this);
        frame.fKind = kVI_Area;
        frame.fStyle = uint16_t(record->borderStyle);
        frame.SetFlag(kVI_FlagEnabled, true);
        frame.SetFlag(kVI_FlagFocus, focused);
        frame.fHandler = GetLookHandler();
        frame.VIDraw(&ioContext, 0);
    }
    // Then the scroll bars, beside the rectangle.
    if (VFormScroller* scroller = inner->GetScroller()) {
        ioContext.SaveContext();
        ioContext.Translate(place.x, place.y);
        scroller->DrawScrollbars(ioContext);
        (void)ioContext.RestoreContext();
    }
}

void VFormObject_Subform_page::DoSetHidden(bool inHidden)
{
    VFormContext_runtime* inner = GetSubForm();
    if (inner == nullptr)
        return;
    saisierec_runtime* entry = DataEntryOf(this);
    if (inHidden && entry != nullptr) {
        auto* focus = dynamic_cast<VFormObject_runtime*>(entry->GetFocusedObject());
        if (focus != nullptr && focus != this && focus->BelongsToFormContext(inner))
            (void)entry->MoveFocus(nullptr);
    }
    SetInnerPagesOpened(!inHidden);
    if (VFormScroller* scroller = inner->GetScroller())
        scroller->SetVisibility(!inHidden);
    if (entry != nullptr)
        entry->GetTabOrder().Rebuild();
}

// ---------------------------------------------------------------------------
// List subforms

VFormObject_Subform_list::~VFormObject_Subform_list() = default;

sousrec* VFormObject_Subform_list::GetListContext() const
{
    VFormContext_runtime* container = GetContainer();
    return container != nullptr ? dynamic_cast<sousrec*>(container->GetSubformContext(this)) : nullptr;
}

VFormListContext* VFormObject_Subform_list::GetList() const
{
    sousrec* list = GetListContext();
    return list != nullptr ? &list->GetList() : nullptr;
}

VFormContext_runtime* VFormObject_Subform_list::GetSubForm() const { return GetListContext(); }

void VFormObject_Subform_list::DeleteSubform()
{
    if (GetSubForm() != nullptr)
        ++tEndedInnerForms;
    if (VFormListContext* list = GetList())
        list->ClearListSelection(false);
    if (VFormContext_runtime* container = GetContainer())
        container->SetSubformContext(this, nullptr);
}

bool VFormObject_Subform_list::IsEnterableInList() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && (record->subformFlags & 0x1000) != 0;
}

bool VFormObject_Subform_list::IsDeletableInList() const
{
    const multi* record = RecordOf(this);
    return record != nullptr && (record->subformFlags & 0x100) != 0;
}

void VFormObject_Subform_list::SetEnterable(bool inEnterable)
{
    if (multi* record = RecordOf(this))
        record->subformFlags = uint16_t(inEnterable ? record->subformFlags | 0x1000 : record->subformFlags & ~0x1000);
}

void VFormObject_Subform_list::GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const
{
    outVertical = outHorizontal = 0;
    if (VFormListContext* list = GetList())
        (void)list->GetScrollPosition(outVertical, outHorizontal);
}

void VFormObject_Subform_list::SetScrollPosition(int32_t inPosition)
{
    if (VFormListContext* list = GetList(); list != nullptr && IsPageOpened()) {
        list->ScrollList(inPosition, true);
        (void)list->SynchronizeSelection();
    }
}

void VFormObject_Subform_list::ListLoaded()
{
    sousrec* context = GetListContext();
    if (context == nullptr)
        return;
    VFormListContext& list = context->GetList();
    list.ClearListSelection(false);
    context->SetVerticalScroll(0, false, false);
    (void)list.SynchronizeSelection();
}

void VFormObject_Subform_list::DoPageOpened(int32_t inPage)
{
    (void)inPage;
    VFormContext_runtime* container = GetContainer();
    const multi* record = RecordOf(this);
    // A list subform inside a list form's rows shows nothing.
    if (GetListContext() == nullptr && container != nullptr && record != nullptr && !IsInBody(false) &&
        container->GetListContext() == nullptr) {
        sousrec* context = sousrec::Create(container, this, GetOutputFormInfo());
        if (context == nullptr)
            return;
        VFormListContext& list = context->GetList();
        list.SetSelectionMode(record->selectionMode);
        VString action;
        list.SetDoubleClickAction(
            V8ZActionManager::MapCommandToAction(record->doubleClickInRowAction, action) ? action : VString("none"));
        list.SetEmptyAreaDoubleClickAction(
            V8ZActionManager::MapCommandToAction(record->doubleClickInEmptyAreaAction, action) ? action
                                                                                               : VString("none"));
        list.SetDeletableInList(IsDeletableInList());
        list.SetEnterableInList(IsEnterableInList());
        ListLoaded();
        // Multiple highlighting needs the table's user set.
        if (list.GetSelectionMode() == kListSelection_Multiple && list.GetListUserSet() == nullptr)
            list.SetSelectionMode(kListSelection_Single);
    }
    if (GetListContext() == nullptr)
        return;
    const bool loading = container != nullptr && container->IsLoading();
    if (fOpenedBefore || !loading) {
        if (RunInnerFormEvent(kEvent_Load) == 0)
            (void)RunPendingContainerEvent();
    }
    fOpenedBefore = true;
    ResetDirty(false);
}

void VFormObject_Subform_list::DoPageClosed(int32_t inPage)
{
    (void)inPage;
    if (GetListContext() != nullptr) {
        // A row edited in place is saved when its page closes.
        if (VFormListContext* list = GetList())
            (void)list->CloseRecordInList(true);
        (void)RunInnerFormEvent(kEvent_Unload);
    }
}

bool VFormObject_Subform_list::DoTakeFocus()
{
    // The highlighting shows whether the list has the focus.
    if (VFormListContext* list = GetList(); list != nullptr && !list->IsListSelectionEmpty())
        list->InvalBody();
    return VFormObject_Subform::DoTakeFocus();
}

bool VFormObject_Subform_list::DoLoseFocus(bool inValidate)
{
    if (VFormListContext* list = GetList(); list != nullptr && !list->IsListSelectionEmpty())
        list->InvalBody();
    (void)VFormObject_Subform::DoLoseFocus(inValidate);
    // The list never keeps the focus.
    return true;
}

bool VFormObject_Subform_list::HandleMouseDown(const VMouseEvent& inEvent, const VPoint& inLocal)
{
    VFormListContext* list = GetList();
    if (list == nullptr)
        return true;
    const VRect place = GetViewRect(-1);
    const VPoint inner{inLocal.x - place.x, inLocal.y - place.y};
    int32_t row = -1;
    const int32_t where = list->FindObjectInList(inner, false, nullptr, &row);
    if (where == 0)
        return true;
    const uint32_t ticks = inEvent.GetTicks();
    const bool doubleClick = row == fLastDownRow && ticks - fLastDownTicks <= VSystem::GetDoubleClicTicks();
    fLastDownTicks = ticks;
    fLastDownRow = doubleClick ? -2 : row;
    // A click on an object of the row being edited goes to that object.
    if (!list->HandleMouseDownInList(inEvent, inner, doubleClick))
        (void)list->ClickInEditedRow(inner);
    return true;
}

void VFormObject_Subform_list::IdleRows(uint32_t inNow)
{
    if (VFormListContext* list = GetList()) {
        (void)list->CheckEditedRecordChanged();
        list->CheckPendingEdition(inNow);
    }
}

VFormObject_runtime::EFormKeyAnswer VFormObject_Subform_list::DoFormKey(EFormKeyStage inStage, const VKeyEvent& inKey)
{
    if (inStage != EFormKeyStage::kBeforeShortcuts || IsTabKey(inKey))
        return EFormKeyAnswer::kPass;
    return DoKey(inKey) ? EFormKeyAnswer::kUsed : EFormKeyAnswer::kUnused;
}

bool VFormObject_Subform_list::DoKey(const VKeyEvent& inEvent)
{
    if (VFormListContext* list = GetList())
        (void)list->HandleKeyInList(inEvent);
    return true;
}

bool VFormObject_Subform_list::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    (void)inDeltaX;
    sousrec* context = GetListContext();
    if (context == nullptr)
        return false;
    const int32_t before = context->GetVerticalScroll();
    const int32_t steps = int32_t(std::lround(inDeltaY));
    context->SetVerticalScroll(before - steps * context->GetList().GetRowHeight(), false, true);
    return context->GetVerticalScroll() != before;
}

bool VFormObject_Subform_list::DoSelectAll()
{
    VFormListContext* list = GetList();
    if (list == nullptr)
        return false;
    list->SelectAllRecordsInList();
    return true;
}

bool VFormObject_Subform_list::DoClear()
{
    VFormListContext* list = GetList();
    if (list == nullptr)
        return false;
    if (IsDeletableInList() && !list->IsListSelectionEmpty())
        (void)list->DeleteSelectionInList(true);
    return true;
}

void VFormObject_Subform_list::DoPaint(VGraphicContext& ioContext, bool inPrinting)
{
    (void)inPrinting;
    sousrec* context = GetListContext();
    const VRect place = GetViewRect(-1);
    if (context == nullptr || place.IsEmpty())
        return;
    VFormComposition::BeginClipping(&ioContext, VRegion(place));
    ioContext.Translate(place.x, place.y);
    (void)context->GetList().SynchronizeSelection();
    context->GetList().DrawList(&ioContext, VRegion(VRect{0, 0, place.width, place.height}), true, false);
    ioContext.Translate(-place.x, -place.y);
    VFormComposition::EndClipping(&ioContext);
}

bool VFormObject_Subform_list::IAH_InvokeAction(const VString& inAction)
{
    VFormListContext* list = GetList();
    if (list == nullptr)
        return false;
    auto is = [&inAction](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    if (is("selectAll"))
        return DoSelectAll();
    if (is("clear"))
        return DoClear();
    return list->InvokeListAction(inAction);
}

void VFormObject_Subform_list::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    VFormListContext* list = GetList();
    if (list == nullptr)
        return;
    const bool F = IsFocused();
    const bool S = !list->IsListSelectionEmpty();
    const bool D = IsDeletableInList();
    // The data entry that shows the form enters records.
    const bool E = F && DataEntryOf(this) != nullptr;
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        int32_t enabled = -1;
        if (is("selectAll"))
            enabled = F;
        else if (is("clear"))
            enabled = F && D && S;
        else if (is("deleteSubrecord") || is("editSubrecord"))
            enabled = E && S;
        else if (is("displaySubrecord"))
            enabled = S;
        else if (is("addSubrecord"))
            enabled = E;
        // An action another handler enabled stays enabled.
        V8ZUIState& state = it->second.State();
        if (enabled >= 0 && (state.IsUnknownState() || !state.IsEnabled()))
            state.SetEnabled(enabled == 1);
    }
}

I8ZActionHandler* VFormObject_Subform_list::IAH_GetNextActionHandler()
{
    return dynamic_cast<I8ZActionHandler*>(GetZ());
}

bool VFormObject_Subform_list::DoFormScrollWheel(const VWheelEvent& inWheel, const VPoint& inFormPoint)
{
    (void)inFormPoint;
    return DoScrollWheel(inWheel.GetDeltaX(), inWheel.GetDeltaY());
}

// The subform kind: its JSON word and record, and the object of every
// subform record of a running form, a page subform when the record says
// so (flag 0x80), a list subform otherwise.
void ovak::formkind_Subform()
{
    VFormObjectKinds::RegisterByRecordType(
        "Subform", "subform", &BuildFormRecord<&VJSONForm::CreateObjSubform>, {kObjType_Subform},
        [](const VFormObjectArgs& inArgs) -> VFormObject_runtime* {
            if ((ObjRecord<multi>(inArgs.fRecord)->subformFlags & 0x80) != 0)
                return new VFormObject_Subform_page(inArgs.fContext, inArgs.fRecord, inArgs.fPage, inArgs.fDefinition);
            return new VFormObject_Subform_list(inArgs.fContext, inArgs.fRecord, inArgs.fPage, inArgs.fDefinition);
        });
}
