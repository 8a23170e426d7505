// The hierarchical list form object (see the header).
#include "forms/objects/framed/VFormObject_Tree.h"

#include <cmath>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFilter.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "forms/records/VFormRecords.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

// Shows a shared hierarchical list inside a form and keeps the form record, the object's value and
// the scrolling tree view in step. InitFormFrameControl makes the view, and until it has run the
// view and area lookups give null, which the methods here check. A list arrives from the record,
// by its number or through the variable's value, and all three paths end in SetupObjectFinale,
// which resolves the reference and gives the list to the area. Changes raise a touch count or move
// the lists' change stamp, and DoSynchronize turns either into a redraw. Mouse, drag, edit and
// action calls are translated and passed on to the area, which does the work on the rows.
VFormObject_Tree::VFormObject_Tree(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                   const VJSONObject* inDefinition)
    : VFormFrame_Base(inContext, inRecord, inPage, inSource, inDefinition)
{}

VFormObject_Tree::~VFormObject_Tree() = default;

// The cast gives null both when no control exists yet and when the control is of another type, so
// callers need a single test.
VTreeView* VFormObject_Tree::GetTreeView() const { return dynamic_cast<VTreeView*>(GetFormFrameControl()); }

VTreeViewArea* VFormObject_Tree::GetTreeViewArea() const
{
    VTreeView* view = GetTreeView();
    return view != nullptr ? view->GetArea() : nullptr;
}

// Reached from form loading and from DoDuplicate. An existing control is kept, so a second call
// changes nothing.
void VFormObject_Tree::InitFormFrameControl()
{
    if (GetFormFrameControl() != nullptr)
        return;
    // Used when the record has no entry attributes: horizontal bar shown, vertical bar hidden.
    int32_t horizontal = 1, vertical = 0;
    const lienobj* record = GetActiveRecord();
    if (record != nullptr && record->entryAttributes != nullptr && *record->entryAttributes != nullptr) {
        horizontal = (*record->entryAttributes)->horizontalScrollBar;
        vertical = (*record->entryAttributes)->verticalScrollBar;
    }
    // Both bars exist; their modes say which show.
    auto view = std::make_unique<VTreeView>(true, true);
    // The owner and the properties reach the view before the bars are computed, as ApplyScrollBars
    // needs the line height they lead to.
    view->GetArea()->SetOwner(this);
    SetFormFrameControl(std::move(view));
    SetPropertiesToControl();
    // The base version is named on purpose: it stores the modes without the extra bar update and
    // redraw that this class's own SetScrollBarsMode adds.
    VFormFrame_Base::SetScrollBarsMode(horizontal, vertical);
    ApplyScrollBars();
    SetDrawsAppearance(true);
}

// Turns the stored modes into visible bars: 1 shows a bar, 2 shows the vertical one when the rows
// overflow, other values hide it. It has to run again whenever the row count, line height or
// bounds may have changed, since nothing here watches them.
void VFormObject_Tree::ApplyScrollBars()
{
    VTreeView* view = GetTreeView();
    if (view == nullptr)
        return;
    int32_t horizontal = 0, vertical = 0;
    GetScrollBarsMode(horizontal, vertical);
    VTreeViewArea* area = view->GetArea();
    // The rows are as wide as the list: only the vertical bar can be needed.
    const bool showH = horizontal == 1;
    const double room = view->GetLocalBounds().height - (showH ? VScrollBar::kThickness : 0);
    const bool needed = double(area->CountItems(false)) * area->GetLineHeight() > room;
    const bool showV = vertical == 1 || (vertical == 2 && needed);
    const VScrollBar* h = view->GetHScrollBar();
    const VScrollBar* v = view->GetVScrollBar();
    // The view is touched only on a real difference, so frequent calls cost little. A bar that
    // doesn't exist counts as no difference. Changing the bars changes the room for rows, hence
    // the new virtual size.
    if ((h != nullptr && h->IsVisible() != showH) || (v != nullptr && v->IsVisible() != showV)) {
        view->ShowScrollBars(showH, showV);
        area->ComputeVirtualSize();
    }
}

// Reports what is on screen now, not the modes: a vertical bar in mode 2 gives false while all
// rows fit.
void VFormObject_Tree::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const
{
    VTreeView* view = GetTreeView();
    outHorizontal = view != nullptr && view->GetHScrollBar() != nullptr && view->GetHScrollBar()->IsVisible();
    outVertical = view != nullptr && view->GetVScrollBar() != nullptr && view->GetVScrollBar()->IsVisible();
}

// Copies the record's look and entry settings to the area. It runs once when the view is made and
// again for each list set, because the list's own properties can be written only once there is a
// source.
void VFormObject_Tree::SetPropertiesToControl()
{
    VTreeView* view = GetTreeView();
    if (view == nullptr)
        return;
    VTreeViewArea* area = view->GetArea();
    view->SetTransparentBackGround(IsTransparent());
    const lienobj* record = GetActiveRecord();
    const saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (record != nullptr) {
        // Font style bits 1 bold, 2 italic, 4 underline, as the record keeps them.
        area->SetDefaultFont(record->font.GetFontName(), record->font.GetFace() & 7, record->font.GetSize());
    }
    // The drawing description's colours: the background fills the rows,
    // the foreground draws their texts.
    {
        VIObj description(*this);
        VColor fore, back;
        description.VIGetColor(fore, back);
        area->SetColors(back, fore);
    }
    // A record without attributes gives single selection, and below a list that can't be edited.
    area->GetSelection().SetMultiSelection(attributes != nullptr && attributes->multipleSelection != 0);
    VFormContext* context = GetFormContext();
    (void)context;
    area->UpdateLineHeight(nullptr);
    // These settings are written into the list itself, not the view, so whoever else reads this
    // list's properties sees them too. The selection mode is read back from the area so that the
    // two agree.
    if (VTree* list = area->GetTreeSource()) {
        VTree::Properties& properties = list->GetProperties();
        properties.fEditable = attributes != nullptr && attributes->enterable != 0;
        properties.fEditableSet = true;
        properties.fMultipleSelection = area->GetSelection().IsMultiSelection();
        properties.fMultipleSet = true;
    }
}

// Picks the list the form was defined with: a tree already built in the record wins over a list
// number. With neither, the method returns and the area keeps the source it has.
void VFormObject_Tree::SetupDefaultList()
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr || record->entryAttributes == nullptr || *record->entryAttributes == nullptr)
        return;
    saisieatt* attributes = *record->entryAttributes;
    if (attributes->choiceTree == nullptr) {
        // A list known only by its number is loaded now.
        if (attributes->hasChoiceList != 0 && attributes->choiceList != 0 && attributes->choiceList != -1)
            SetupObjectFromResource(attributes->choiceList);
        return;
    }
    // The list the form built: shown, and no longer the record's.
    VTree* built = attributes->choiceTree;
    // Ownership passes to this method here, so a second call can't show or release the same tree
    // again.
    attributes->choiceTree = nullptr;
    const int32_t reference = built->GetTreeRef();
    SetupObjectFinale(reference, true);
    // Released only after SetupObjectFinale, when the area holds its own count. Doing it earlier
    // could destroy the list before the lookup by reference finds it.
    built->Release();
}

namespace {

// A point of the form in the scroll view's coordinates.
VPoint InScrollView(const VFormObject_Tree& inObject, const VPoint& inLocal)
{
    // With the view at 100, 50, the form point 130, 90 becomes 30, 40. Scrolling is not included;
    // callers that need a place among the rows add the area's vertical scroll themselves.
    const VRect rect = inObject.GetViewRect(-1);
    return VPoint{inLocal.x - rect.x, inLocal.y - rect.y};
}

}   // namespace

void VFormObject_Tree::DragEnterList()
{
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectDragEnter();
}

void VFormObject_Tree::DragOverList(const VPoint& inLocal, uint32_t& ioActions)
{
    // The drag calls hand over the point without the scroll offset, unlike hover and click. With
    // no area the actions are cleared, so nothing is offered as possible.
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectDragOver(InScrollView(*this, inLocal), ioActions);
    else
        ioActions = 0;
}

void VFormObject_Tree::DragLeaveList()
{
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectDragLeave();
}

void VFormObject_Tree::ReceiveDropOnList(const VPoint& inLocal, uint32_t& ioActions)
{
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectReceiveDrag(InScrollView(*this, inLocal), ioActions);
    else
        ioActions = 0;
}

void VFormObject_Tree::DoMouseHover(const VPoint& inLocal)
{
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr)
        return;
    // The point is remembered in form coordinates for GetTipText, which is called without one.
    fHasHover = true;
    fHoverLocal = inLocal;
    const VPoint inView = InScrollView(*this, inLocal);
    // Rows are located in scrolled content: a point 40 down the view with a scroll of 300 lies at
    // 340.
    area->DoMouseMoved(VPoint{inView.x, inView.y + area->GetScrollY()});
}

void VFormObject_Tree::GetTipText(VString& outText, const VFormObjectRef* inReference) const
{
    // The data entry asks without reference for the mouse's tip.
    if (VTreeViewArea* area = GetTreeViewArea(); inReference == nullptr && area != nullptr && fHasHover) {
        // Worked out again from the current scroll, so after scrolling under a still mouse the tip
        // belongs to the row now beneath it.
        const VPoint inView = InScrollView(*this, fHoverLocal);
        VRect rect;
        if (area->GetItemInfoForTips(VPoint{inView.x, inView.y + area->GetScrollY()}, rect, outText))
            return;
    }
    VFormFrame_Base::GetTipText(outText, inReference);
}

// Handles the secondary button alone; primary presses, and all presses while there is no area, go
// to the base class.
bool VFormObject_Tree::DoFrameMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inSecondaryButton)
{
    VTreeViewArea* area = GetTreeViewArea();
    if (!inSecondaryButton || area == nullptr)
        return VFormFrame_Base::DoFrameMouseDown(inLocal, inModifiers, inSecondaryButton);
    const VPoint inView = InScrollView(*this, inLocal);
    // Two presses within the double-click time count as a double click.
    const uint32_t now = VTickClock::GetTicks();
    const bool doubleClick = fHasSecondaryPress && now - fSecondaryPressTicks < VWindowMgr::Get().GetDoubleClickTicks();
    // A double click clears the flag, so a third quick press starts over: three fast presses count
    // as single, double, single.
    fHasSecondaryPress = !doubleClick;
    fSecondaryPressTicks = now;
    area->DoSecondaryMouseDown(VPoint{inView.x, inView.y + area->GetScrollY()}, doubleClick);
    Inval(false, true);
    return true;
}

// Gives the row a drag would start from, or 0 for none. A press beside the icon and text, though
// on the same line, also gives 0.
int32_t VFormObject_Tree::GetDragRow(const VPoint& inLocal) const
{
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr || area->GetTreeSource() == nullptr)
        return 0;
    const VPoint inView = InScrollView(*this, inLocal);
    const VPoint inArea{inView.x, inView.y + area->GetScrollY()};
    VTreeViewRectContext row;
    if (!area->ComputeRectContext(area->GetRowForClic(inArea.y), row))
        return 0;
    const int32_t part = row.GetPartUnder(inArea);
    return part == VTreeViewArea::kPart_Icon || part == VTreeViewArea::kPart_Text ? row.fRow : 0;
}

void VFormObject_Tree::GetDropPosition(int32_t& outRow, int32_t& outColumn) const
{
    outRow = -1;
    outColumn = -1;
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectGetDropPosition(outRow, outColumn);
}

bool VFormObject_Tree::DoCut()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area != nullptr && area->DoFormObjectCut();
}

bool VFormObject_Tree::DoCopy()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area != nullptr && area->DoFormObjectCopy();
}

bool VFormObject_Tree::DoPaste()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area != nullptr && area->DoFormObjectPaste();
}

bool VFormObject_Tree::DoClear()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area != nullptr && area->DoFormObjectClear();
}

// With no area this answers true, as redo does, while cut, copy, paste and clear answer false.
// True is therefore no proof that something was undone.
bool VFormObject_Tree::DoUndo()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area == nullptr || area->DoFormObjectUndo();
}

bool VFormObject_Tree::DoRedo()
{
    VTreeViewArea* area = GetTreeViewArea();
    return area == nullptr || area->DoFormObjectRedo();
}

void VFormObject_Tree::DoSelectAll()
{
    if (VTreeViewArea* area = GetTreeViewArea())
        (void)area->DoFormObjectSelectAll();
}

// The result says whether the name is one of the five handled here, not whether the action changed
// anything. Undo and redo are not among them and return false.
bool VFormObject_Tree::IAH_InvokeAction(const VString& inAction)
{
    const VString name = StdActionURL::GetActionName(inAction);
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), true); };
    if (is("cut"))
        (void)DoCut();
    else if (is("copy"))
        (void)DoCopy();
    else if (is("paste"))
        (void)DoPaste();
    else if (is("clear"))
        (void)DoClear();
    else if (is("selectAll"))
        DoSelectAll();
    else
        return false;
    Inval(false, true);
    return true;
}

void VFormObject_Tree::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioStates)
{
    // Without focus the collection is left as it came, so this object doesn't overwrite states set
    // by others.
    if (!IsFocused())
        return;
    if (VTreeViewArea* area = GetTreeViewArea())
        (void)area->DoFormObjectComputeActionState(ioStates, nullptr);
}

// Positions are given from 1: an edit selection of 2 to 5 comes out as 3 and 6. The pair -1, -2
// means no edit, which an empty selection can't produce, as its two ends are equal.
void VFormObject_Tree::GetHighlightedText(int32_t& outStart, int32_t& outEnd) const
{
    outStart = -1;
    outEnd = -2;
    int32_t start = 0, end = 0;
    if (VTreeViewArea* area = GetTreeViewArea(); area != nullptr && area->GetEditSelection(start, end)) {
        outStart = start + 1;
        outEnd = end + 1;
    }
}

void VFormObject_Tree::SetupObjectFromResource(int32_t inID)
{
    VFormContext* context = GetFormContext();
    int32_t reference = 0;
    VTreeCommands::Command8Z_LoadListByID(inID, reference, context != nullptr ? context->GetDatabase() : GetDatabase());
    SetupObjectFinale(reference, true);
}

int16_t VFormObject_Tree::GetChoiceListID() const
{
    // The lookup hands over a count, which the pointer releases on each return path.
    VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(fListRef, nullptr));
    int32_t number = -1;
    if (!list || !list->GetCustomData(number))
        return -1;
    return int16_t(number);
}

// The single place where a list is attached. Pass true when the object chose the list, so that the
// value follows; pass false when the reference was read from the value and needn't be written
// back.
void VFormObject_Tree::SetupObjectFinale(int32_t inReference, bool inSetValue)
{
    if (inSetValue)
        (void)SetLongValue(inReference);
    VFormContext* context = GetFormContext();
    VRefPtr<VTree> list = AdoptRef(VTree::GetVTree(inReference, context != nullptr ? context->GetDatabase() : nullptr));
    // A list not found through the form's database gets a second lookup without one.
    if (!list)
        list = AdoptRef(VTree::GetVTree(inReference, nullptr));
    // Holds 0 when the reference resolves to nothing; DoDuplicate takes that as no list to copy.
    fListRef = list ? inReference : 0;
    if (VTreeViewArea* area = GetTreeViewArea()) {
        // The list must outlive its display: the area holds a count on it.
        area->SetTreeSource(list.Get());
        area->ComputeVirtualSize();
    }
    // After the source is set, since the list's properties are written here, and before the bars,
    // which depend on the row count and line height.
    SetPropertiesToControl();
    ApplyScrollBars();
    ObjectTouched();
}

VFormObject_runtime* VFormObject_Tree::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    auto* copy = dynamic_cast<VFormObject_Tree*>(VFormObject_Control::DoDuplicate(ioParams, inRecord));
    if (copy == nullptr)
        return nullptr;
    copy->InitFormFrameControl();
    copy->SyncViewBounds();
    copy->fTouchCount = fTouchCount;
    // The copy shows the same list by reference; the items themselves are not duplicated. The
    // area's state is copied afterwards, once both areas have the same source.
    if (fListRef != 0)
        copy->SetupObjectFinale(fListRef, true);
    VTreeViewArea* area = GetTreeViewArea();
    if (VTreeViewArea* copied = copy->GetTreeViewArea(); area != nullptr && copied != nullptr)
        copied->CopyForClone(*area);
    return copy;
}

void VFormObject_Tree::DoFormLoaded(bool inNewRecord)
{
    VFormFrame_Base::DoFormLoaded(inNewRecord);
    InitFormFrameControl();
    SyncViewBounds();
    // The value is initialised before the list is set up, because SetupDefaultList writes its
    // reference into the value and would otherwise be overwritten.
    InitializeDataSourceValue();
    SetupDefaultList();
    // The first displayed item is selected (with what was recorded on the list).
    if (VTreeViewArea* area = GetTreeViewArea())
        if (VTreeItem* first = area->GetItemByPosition(1))
            area->GetSelection().SetItemSelected(first, true);
}

void VFormObject_Tree::DoPageOpened(int32_t inPage)
{
    VFormFrame_Base::DoPageOpened(inPage);
    SyncViewBounds();
    if (VTreeView* view = GetTreeView())
        view->GetArea()->ComputeVirtualSize();
}

// Runs three steps in order: follow the variable to another list, notice changed lists, then
// refresh the view. With no touch, the same stamp and nothing pending, the view is synchronised
// but no redraw is asked for.
bool VFormObject_Tree::DoSynchronize(bool inPending)
{
    // The variable names another list: that one is shown.
    if (IsDirty(true)) {
        int32_t reference = 0;
        // Comparing with the shown reference keeps the object from setting up its list again after
        // it wrote the value itself.
        if (GetLongValue(reference) && reference != fListRef)
            SetupObjectFinale(reference, false);
    }
    // The stamp belongs to all lists together, so a change in a different list also causes a
    // redraw here.
    const uint64_t stamp = VTree::GetChangeStamp();
    if (stamp != fSeenStamp) {
        fSeenStamp = stamp;
        ++fTouchCount;
        ApplyScrollBars();   // the lists changed: the rows may fit now, or no longer
    }
    if (VTreeView* view = GetTreeView()) {
        // A touched list is drawn again before its rows are hovered.
        if (fTouchCount > 0)
            view->SetItemCacheDirty();
        view->Synchronize();
    }
    if (fTouchCount > 0 || inPending)
        Inval(false, true);
    fTouchCount = 0;
    return true;
}

void VFormObject_Tree::DoFrameFocusChanged(bool inFocused)
{
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr)
        return;
    // The edit ends before the area turns inactive.
    if (!inFocused)
        area->StopEdit(false);
    area->SetActive(inFocused);
}

// Gives the first fully visible row, counted from 1, or 0 when there is no list or no row. The
// column is always 0.
void VFormObject_Tree::GetScrollPosition(int32_t& outRow, int32_t& outColumn)
{
    outColumn = 0;
    outRow = 0;
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr || area->GetTreeSource() == nullptr || area->CountItems(false) == 0)
        return;
    const int32_t lh = area->GetLineHeight();
    if (lh < 1)
        return;
    const int32_t y = int32_t(area->GetScrollY());
    outRow = y / lh + (y % lh != 0 ? 1 : 0) + 1;
}

void VFormObject_Tree::SetScrollPosition(int32_t inRow, int32_t inColumn, bool inAtTop)
{
    (void)inColumn;
    if (VTreeViewArea* area = GetTreeViewArea())
        area->ScrollToItem(inRow, inAtTop);
    ObjectTouched();
}

void VFormObject_Tree::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    // The base stores the modes first because ApplyScrollBars reads them back.
    VFormFrame_Base::SetScrollBarsMode(inHorizontal, inVertical);
    ApplyScrollBars();
    Inval(false, true);
}

bool VFormObject_Tree::DoFrameKey(const VKeyEvent& inEvent)
{
    // While an item is edited every key goes to the edit.
    VTreeViewArea* area = GetTreeViewArea();
    if (area != nullptr && area->IsEditInProgress())
        return area->DoKeyDown(inEvent);
    return VFormFrame_Base::DoFrameKey(inEvent);
}

int32_t VFormObject_Tree::TreeViewDisplayScore() const
{
    VFormContext* form = GetFormContext();
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    const bool focused = entry != nullptr && entry->GetFocusedObject() == this;
    // The weights make the page outrank the rest: a hidden object on the current page scores 4, a
    // visible, focused one on another page 3.
    return (IsInCurrentPage() ? 4 : 0) + (IsHidden() ? 0 : 2) + (focused ? 1 : 0);
}

// Null means no filter applies; otherwise the caller owns the delegate.
std::unique_ptr<V8ZTextFilterDelegate> VFormObject_Tree::TreeViewCreateFilterDelegate()
{
    const VString filter = GetEntryFilter();
    if (filter.IsEmpty())
        return nullptr;
    auto delegate = std::make_unique<V8ZTextFilterDelegate>();
    VFormContext* context = GetFormContext();
    (void)delegate->SetEntryFilter(filter, context != nullptr ? context->GetLanguageContext() : nullptr, 0);
    return delegate;
}

// Row -1 stands for the last selected item. A position that matches no item ends the edit in
// progress instead of starting one.
void VFormObject_Tree::EditListItem(int32_t inRow)
{
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr)
        return;
    const VTreeItem* item =
        inRow == -1 ? area->GetSelection().GetLastSelectedTreeItem() : area->GetItemByPosition(inRow);
    if (item != nullptr)
        area->BeginEdit(item);
    else
        area->StopEdit(false);
}

void VFormObject_Tree::DoFrameIdle()
{
    if (VTreeViewArea* area = GetTreeViewArea())
        area->DoFormObjectDoIdle();
}

void VFormObject_Tree::DoPageClosed(int32_t inPage)
{
    // Any edit is ended before the base class closes the page.
    if (VTreeViewArea* area = GetTreeViewArea())
        area->StopEdit(false);
    VFormFrame_Base::DoPageClosed(inPage);
}

void VFormObject_Tree::GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const { outKeys = {9, 13}; }

bool VFormObject_Tree::DoSelectAllItems()
{
    VTreeViewArea* area = GetTreeViewArea();
    if (area == nullptr)
        return false;
    // True is returned even if the list has no items; false means only that there is no area.
    area->SelectAllVisibleItems();
    return true;
}

void VFormObject_Tree::TreeViewReportEvent(int32_t inEvent) { Invoke(inEvent, nullptr); }

void VFormObject_Tree::TreeViewTouched()
{
    // The bars are settled before the redraw, so the rows are drawn at their final room.
    ApplyScrollBars();   // rows came or went
    ObjectTouched();
    Inval(false, true);
}

// Null, and so the end of the chain, when there is no such object or it doesn't handle actions.
I8ZActionHandler* VFormObject_Tree::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }

// Ties the kind's name, the builder of its record and its control kind to the function that makes
// this class, so that generic form code can create it without naming it.
void ovak::formkind_List()
{
    VFormObjectKinds::Register("List", "list", &BuildFormRecord<&VJSONForm::CreateObjList>,
                               {kControlKind_HierarchicalList}, &MakeFormObject<VFormObject_Tree>);
}
