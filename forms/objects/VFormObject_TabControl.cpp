// The tab control object: the tab chosen, kept in step with the form's
// page when its action is "gotoPage", its labels from the list its value
// names, whose changes it follows.
#include <algorithm>
#include "forms/objects/VFormEventCodes.h"
#include <vector>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/detail/VFormObject.h"
#include "platform/core/VJSONValue.h"
#include "values/VTree.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_Click;
using formevent::kEvent_DoubleClick;

// The kinds for which SyncAutoPage compares the page with the chosen tab directly; an array goes
// through its current element instead.
bool IsNumberKind(uint8_t inKind) { return inKind == CV_Real || inKind == CV_Long || inKind == CV_Word; }

}   // namespace

// Stores the tab, counted from 1, without checking its range: callers holding a wider number limit
// it to 32767 before the cast to 16 bits. The data source is not written here, so a caller that
// wants an array's current element to follow sets it separately.
void VFormObject_TabControl::SetCurrentSelectedTab(int16_t inTab)
{
    fCurrentSelectedTab = inTab;
    // Counts the changes since the last paint; DoPaint puts it back to 0.
    ++fChangeCount;
    Inval(false, true);
}

bool VFormObject_TabControl::IsGotoPage() const
{
    const lienobj* record = GetActiveRecord();
    // The action's name is compared, not the whole action text. A missing record answers false,
    // which turns off the following of pages.
    return record != nullptr && StdActionURL::GetActionName(record->action).EqualToString(VString("gotoPage"), false);
}

void VFormObject_TabControl::SetAutomaticActionEx(const VString& inAction)
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    const bool gotoPage = StdActionURL::GetActionName(inAction).EqualToString(VString("gotoPage"), false);
    // Any action other than "gotoPage" is stored as "none", so after this call the record holds
    // one of these two.
    record->action = gotoPage ? inAction : VString("none");
}

// Brings the tab in line with the form's current page. It runs when the form loads without a
// memorized tab, when a page opens and when the page changes, and it does nothing unless the
// action is "gotoPage" and there is a data source.
void VFormObject_TabControl::SyncAutoPage()
{
    if (!IsGotoPage())
        return;
    VFormContext* context = GetFormContext();
    const int32_t page = context != nullptr ? context->GetCurrentPage() : 0;
    VDataSource* source = GetDataSource();
    if (source == nullptr)
        return;
    const uint8_t kind = GetValueKind();
    if (IsArrayKind(kind)) {
        VDataSource_array array(source);
        // The array has to be loaded before its count and current index can be used; when that
        // fails the tab stays as it is.
        if (!array._LoadArray())
            return;
        // The page is limited to the array's size: page 5 with 3 elements selects element 3, and
        // an empty array gives 0, no element.
        const int32_t element = std::min(array.GetCount(), page);
        // The array is written and flushed when its index differs, so a sync that changes nothing
        // does not touch the source.
        if (array.GetCurrentIndex() != element) {
            array.SetCurrentIndex(element);
            (void)array.Flush();
        }
        SetCurrentSelectedTab(int16_t(std::clamp(element, 0, 32767)));
    } else if (IsNumberKind(kind) && page != fCurrentSelectedTab) {
        SetCurrentSelectedTab(int16_t(std::clamp(page, 0, 32767)));
    }
}

void VFormObject_TabControl::PageChanged(int32_t inPage)
{
    (void)inPage;
    // The page passed in is not used: SyncAutoPage reads the current one from the form context.
    SyncAutoPage();
}

void VFormObject_TabControl::DoFormLoaded(bool inNewRecord)
{
    // A memorized tab wins over the page.
    const VJSONValue memorized = GetInitialValueFromGeometry();
    // A memorized 0 does not count as a choice and leaves the decision to the page. The upper
    // limit is applied to the double before the cast, since converting an out-of-range double to a
    // 16-bit integer is undefined.
    if (memorized.IsNumber() && memorized.GetNumber() > 0)
        SetCurrentSelectedTab(int16_t(std::min(memorized.GetNumber(), 32767.0)));
    else
        SyncAutoPage();
    VFormObject_Control::DoFormLoaded(inNewRecord);
    // An array gives the tabs; otherwise the record's list does.
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (IsArrayKind(GetValueKind())) {
        SetChoiceList(nullptr);
    } else if (attributes != nullptr && attributes->choiceTree != nullptr) {
        // The object's value names the list it shows.
        VTree* list = attributes->choiceTree;
        (void)SetLongValue(list->GetTreeRef());
        // The value has just been given this list's reference, the same kind of number
        // FollowTheNamedList looks a list up by.
        SetChoiceList(list);
        // The list's own pending selection counts only if no tab was chosen above, so a memorized
        // tab or the page's tab comes first.
        if (fCurrentSelectedTab < 1)
            SynchronizeWithTreeSynchronizableData(list);
    } else {
        // A value naming a list before the form loads shows that list.
        FollowTheNamedList();
    }
}

// Takes over the selection waiting on a list, given by item reference, by position, or both.
// Positions are handled second and so win over references. A tab control shows one selected tab,
// so the last entry of each is used, with -1 standing for none.
void VFormObject_TabControl::SynchronizeWithTreeSynchronizableData(VTree* inList)
{
    if (inList == nullptr)
        return;
    const std::vector<int32_t>& refs = inList->GetPendingSelectionByRef();
    const std::vector<int32_t>& positions = inList->GetPendingSelectionByPosition();
    const VTree& list = *inList;
    if (!refs.empty() && refs.back() != -1) {
        for (size_t i = 0; i < list.GetChildCount(); ++i) {
            if (list.GetChildAt(i)->GetTreeItemRef() == refs.back()) {
                // Children are counted from 0 and tabs from 1: a match at index 2 selects tab 3.
                // If no child has the reference, the tab stays.
                SetCurrentSelectedTab(int16_t(std::min<size_t>(i + 1, 32767)));
                break;
            }
        }
    }
    // Positions are taken as tab numbers without adding one, unlike the child index above.
    if (!positions.empty() && positions.back() != -1)
        SetCurrentSelectedTab(int16_t(std::clamp(positions.back(), 0, 32767)));
    // Cleared once read, so that the next call does not force an old selection over a tab the user
    // has chosen since.
    inList->ResetPendingSelection();
}

void VFormObject_TabControl::DoSourceModified(VTree* inList, const void* inItem, TreeModificationKind inKind,
                                              bool inFlag)
{
    (void)inList;
    (void)inItem;
    (void)inFlag;
    switch (inKind) {
        case kTreeMod_PropertiesChanged:
            // The tabs may have moved: the drawing brings the selected one
            // into view again.
            ++fChangeCount;
            Inval(false, true);
            break;
        case kTreeMod_ItemAdded:
        case kTreeMod_ItemRemoved:
        case kTreeMod_WillEmpty:
            // A repaint is enough here: the change count is left alone, unlike the case above.
            Inval(false, true);
            break;
        default:
            break;
    }
}

void VFormObject_TabControl::DoPageOpened(int32_t inPage)
{
    VFormObject_Control::DoPageOpened(inPage);
    SyncAutoPage();
}

void VFormObject_TabControl::FollowTheNamedList()
{
    // A number value names a list: the tabs follow that one from now on.
    int32_t reference = 0;
    // An array's value is its elements, not a list reference, so it is excluded. A reference of 0
    // names no list and keeps the present one.
    if (!IsArrayKind(GetValueKind()) && GetLongValue(reference) && reference != 0) {
        // A list of the form's database, else any (as the list commands find them).
        VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(reference, GetDatabase()));
        if (!list)
            list = AdoptRef(VTree::GetVTree(reference, nullptr));
        // Without this test, a synchronization with an unchanged value would set the same list
        // again and apply any selection pending on it.
        if (list && list.Get() != GetTreeSource()) {
            SynchronizeWithTreeSynchronizableData(list.Get());
            SetChoiceList(list.Get());
        }
    }
}

bool VFormObject_TabControl::DoSynchronize(bool inPending)
{
    // Nothing is followed, neither list nor page, until the object has been marked as changed.
    if (!IsDirty(false))
        return false;
    // The list comes before the page: a selection pending on a new list may set the tab, and with
    // "gotoPage" the form's page then has the last word.
    FollowTheNamedList();
    if (IsGotoPage()) {
        VFormContext* context = GetFormContext();
        // This compares the page with the tab whatever the value's kind, and needs no data source,
        // unlike SyncAutoPage. An array's current element is not moved here.
        if (context != nullptr && context->GetCurrentPage() != fCurrentSelectedTab)
            SetCurrentSelectedTab(int16_t(std::clamp(context->GetCurrentPage(), 0, 32767)));
    }
    return VFormObject_Control::DoSynchronize(inPending);
}

void VFormObject_TabControl::DoMouseUp(const VPoint& inLocal)
{
    // This reference belongs to the method and is given back by the Release below. It keeps the
    // tracker alive after the object lets go of its own with ReleaseTracker.
    VI_Tracker* tracker = RetainTracker();
    if (tracker == nullptr) {
        ReleaseCapture();
        return;
    }
    ReleaseCapture();
    // Point takes the vertical coordinate first, so y and x change places.
    const Point point{int16_t(inLocal.y), int16_t(inLocal.x)};
    // Tracking that has already finished keeps its result; otherwise it is ended at the point
    // where the button was released.
    if (!tracker->IsDone())
        tracker->DoTrack_End(point);
    // This is a reference into the tracker, so the event, the hit and the first tab drawn are
    // copied out before the tracker is released.
    const VIObj& result = tracker->GetVIObj();
    const int32_t event = result.fClickKind == 2 ? kEvent_DoubleClick : kEvent_Click;
    const int64_t hit = result.fData;
    const int16_t firstDrawn = result.fTabBlock != nullptr ? int16_t(result.fTabBlock->fFirstVisible) : 0;
    ReleaseTracker();
    tracker->Release();
    if (hit < 0) {
        // A scroll arrow: only the strip moves.
        fFirstVisibleTab = int16_t(firstDrawn + 1);
        Inval(false, true);
        return;
    }
    // Hits count from 0 and tabs from 1: a click on the first tab gives hit 0 and tab 1.
    const int32_t tab = int32_t(hit) + 1;
    if (VDataSource* source = GetDataSource(); source != nullptr && IsArrayKind(GetValueKind())) {
        VDataSource_array array(source);
        if (array._LoadArray()) {
            // The array's element and the tab are both set before Invoke, so a method or page
            // change it sets off finds the new choice in place.
            array.SetCurrentIndex(tab);
            (void)array.Flush();
        }
    }
    SetCurrentSelectedTab(int16_t(std::min(tab, 32767)));
    if (IsGotoPage()) {
        // The clicked tab becomes the page asked for: tab 3 invokes "gotoPage?value=3", built here
        // rather than taken from the record.
        VString action("gotoPage?value=");
        action.AppendLong(tab);
        Invoke(event, &action);
    } else {
        // The event still goes out, with "none" as its explicit action.
        const VString none("none");
        Invoke(event, &none);
    }
    Inval(false, true);
}

void VFormObject_TabControl::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    // The drawing comes before the reset, so it can still see that the tab or the list changed
    // since the last paint.
    PaintDescription(inContext);
    fChangeCount = 0;
}

// Puts the chosen tab into the entry under "value" as a number. DoFormLoaded accepts a memorized
// number above 0, so a stored 0 lets the page decide.
void VFormObject_TabControl::DoCollectGeometryValue(VJSONObject& ioEntry)
{
    (void)ioEntry.SetProperty(VString("value"), VJSONValue(double(fCurrentSelectedTab)));
}

VFormObject_runtime* VFormObject_TabControl::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    // A copy bound to a new data source is refused with null unless the source has one of these
    // kinds; without a new source there is no test.
    if (ioParams.fDataSource) {
        int16_t length = 0;
        const uint8_t kind = ioParams.fDataSource->GetValueKind(length);
        if (kind != CV_Word && kind != CV_Long && kind != 15 && kind != 16)
            return nullptr;
    }
    // The value kind is set on the new record before the base class builds the copy from it. A
    // missing record, or one of another type, is left alone.
    if (lienobj* record = inRecord != nullptr ? dynamic_cast<lienobj*>(*inRecord) : nullptr)
        record->valueKind = 5;
    VFormObject_runtime* copy = VFormObject_Control::DoDuplicate(ioParams, inRecord);
    // The base class does not know the tab, so it is carried over here, directly in the field and
    // without a repaint. The cast also covers a null result, which is then returned as it is.
    if (auto* tab = dynamic_cast<VFormObject_TabControl*>(copy))
        tab->fCurrentSelectedTab = fCurrentSelectedTab;
    return copy;
}

void ovak::formkind_Tab()
{
    // Besides the record builder, this gives the control kind and the function that makes the
    // object, so a tab control record leads to this class.
    VFormObjectKinds::Register("Tab", "tab", &BuildFormRecord<&VJSONForm::CreateObjTab>, {kControlKind_Tab},
                               &MakeFormObject<VFormObject_TabControl>);
}
