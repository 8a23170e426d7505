// The outline control: hit tests, mouse, wheel and keys, in-place editing,
// the editor's clipboard commands and type-ahead; its editor; the frame
// that hosts a control in a window.
#include <algorithm>
#include <cmath>

#include "forms/drawing/detail/ATreeViewEditor.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/drawing/GCVI_Handler.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrollView.h"
#include "platform/gui/VTickClock.h"

using namespace ovak;

namespace {

// The toolbox key codes the control answers, from the key codes of the
// window server's key events.
enum : uint16_t {
    kTVKey_Backspace = 0x08,
    kTVKey_Tab = 0x09,
    kTVKey_Return = 0x0D,
    kTVKey_Escape = 0x1B,
    kTVKey_PageUp = 0x21,
    kTVKey_PageDown = 0x22,
    kTVKey_End = 0x23,
    kTVKey_Home = 0x24,
    kTVKey_Left = 0x25,
    kTVKey_Up = 0x26,
    kTVKey_Right = 0x27,
    kTVKey_Down = 0x28,
    kTVKey_Enter = 0x2B,
    kTVKey_Delete = 0x2E,
    // The result for a key that ToolboxKeyCode does not list. KeyDown then hands the event to the
    // open editor, or to the type-ahead search when there is none.
    kTVKey_Other = 0xFFFF,
};

// Translates through a fixed table. Return and Enter keep separate codes here, though KeyDown
// treats them alike.
uint16_t ToolboxKeyCode(const VKeyEvent& inEvent)
{
    static constexpr std::pair<uint16_t, uint16_t> kKeys[] = {
        {36, kTVKey_Return}, {76, kTVKey_Enter},   {53, kTVKey_Escape},    {116, kTVKey_PageUp}, {121, kTVKey_PageDown},
        {119, kTVKey_End},   {115, kTVKey_Home},   {123, kTVKey_Left},     {126, kTVKey_Up},     {124, kTVKey_Right},
        {125, kTVKey_Down},  {117, kTVKey_Delete}, {51, kTVKey_Backspace}, {48, kTVKey_Tab},
    };
    for (const auto& [code, key] : kKeys)
        if (code == inEvent.GetKeyCode())
            return key;
    return kTVKey_Other;
}

// The detailed hit codes.
enum : int32_t {
    // Outside, Inside, ScrollBar and Separator come with item -1. Label, Button, Value, Icon and
    // Row come with the item that was hit.
    kHit_Outside = 0,
    kHit_Inside = 1,
    kHit_Label = 2,
    kHit_Button = 3,
    kHit_ScrollBar = 4,
    kHit_Separator = 5,
    kHit_Value = 6,
    kHit_Icon = 7,
    kHit_Row = 8,
};

// Tests x alone, with the right edge excluded. HitTest has already chosen the row by y, so a text
// or a button answers over the full height of its row.
bool InsideX(const VRect& inRect, double inX) { return inX >= inRect.x && inX < inRect.GetRight(); }

// A point of the parent frame in the coordinates of one of its children.
VPoint InView(const VView* inView, const VPoint& inPoint)
{
    return VPoint{inPoint.x - inView->GetBounds().x, inPoint.y - inView->GetBounds().y};
}

VMouseInfo MouseInfo(const TVMouseEvent& inEvent)
{
    VMouseInfo info;
    info.fModifiers = inEvent.fModifiers;
    info.fTicks = inEvent.fTicks;
    info.fClickCount = inEvent.fClickCount;
    return info;
}

}   // namespace

// ---------------------------------------------------------------------------
// Hit tests

int32_t ATreeView_Mac::HitTest(const VPoint& inPoint, int32_t& outCode, VPoint& outOrigin) const
{
    outCode = kHit_Outside;
    outOrigin = VPoint{};
    if (!fViewRect.Contains(inPoint))
        return -1;
    if (ShowsScrollBar() && fScrollBar->GetBounds().Contains(inPoint)) {
        outCode = kHit_ScrollBar;
        return -1;
    }
    if ((fFlags & kTVStyle_TwoColumns) != 0 && fSeparatorRect.Contains(inPoint)) {
        outCode = kHit_Separator;
        return -1;
    }
    outCode = kHit_Inside;
    const VRect inside = GetInsideRect();
    int32_t item = -1, rows = 0;
    double bottom = 0;
    if (!GetFirstItemToDraw(item, bottom, rows))
        return -1;
    double y = inside.y + bottom;
    // y is the bottom of the row being tested. With rows of 16, a first bottom of 8 and a point at
    // 30, the bottoms 8 and 24 are passed and the third row, ending at 40, is the hit.
    while (item != -1 && inPoint.y >= y) {
        item = GetNextItem(item, 6);
        y += fRowHeight;
    }
    if (item == -1)
        return -1;
    const VPoint origin{inside.x, y};
    outOrigin = origin;
    // GetItemLabel is not const, hence the cast in this const method.
    auto* self = const_cast<ATreeView_Mac*>(this);
    if ((fFlags & kTVStyle_NoButtons) == 0 && InsideX(GetButtonRect(origin, item), inPoint.x)) {
        // Without children or a button, this strip of the row counts as empty space: the code
        // stays kHit_Inside and the item is -1, so MouseDown treats the click as one beside the
        // items.
        if (!HasButtonOrChildren(item))
            return -1;
        outCode = kHit_Button;
        return item;
    }
    // The editor is usually wider than the text below it, so its bounds are tested before the
    // measured rectangles.
    if (fEditView != nullptr && fEditView->GetBounds().Contains(inPoint)) {
        outCode = fEditValue ? kHit_Value : kHit_Label;
        return item;
    }
    VString label, value;
    int32_t icon = 0;
    const TVMacItem& record = fItems[size_t(item)];
    // This is worked out before the label is fetched, so that record is not used after a call that
    // may change the items.
    const bool withValue = (fFlags & kTVStyle_TwoColumns) != 0 && (record.fState & kTVState_LabelOnly) == 0;
    self->GetItemLabel(item, &label, withValue ? &value : nullptr, (fFlags & kTVStyle_Icons) != 0 ? &icon : nullptr,
                       false);
    VRect labelRect;
    VPoint baseline;
    (void)GetTextRect(origin, item, &label, labelRect, baseline, false, icon);
    if (InsideX(labelRect, inPoint.x)) {
        outCode = kHit_Label;
        return item;
    }
    // Unlike the texts, the icon is tested in both directions, as its square can be lower than the
    // row.
    if ((fFlags & kTVStyle_Icons) != 0 && icon > 0 && GetIconRect(origin, labelRect).Contains(inPoint)) {
        outCode = kHit_Icon;
        return item;
    }
    if (withValue) {
        VRect valueRect;
        if (GetTextRect(origin, item, &value, valueRect, baseline, true, 0) && InsideX(valueRect, inPoint.x)) {
            outCode = kHit_Value;
            return item;
        }
    }
    outCode = kHit_Row;
    return item;
}

// The public form of the test. Hits on the scroll bar, on empty space and outside the view become
// kTVHit_None, and in those cases the item is -1.
int32_t ATreeView_Mac::HitTest(const VPoint& inPoint, TVHitCode& outCode) const
{
    int32_t code = 0;
    VPoint origin;
    const int32_t item = HitTest(inPoint, code, origin);
    switch (code) {
        case kHit_Label:
            outCode = kTVHit_Label;
            break;
        case kHit_Button:
            outCode = kTVHit_Button;
            break;
        case kHit_Separator:
            outCode = kTVHit_Separator;
            break;
        case kHit_Value:
            outCode = kTVHit_Value;
            break;
        case kHit_Icon:
            outCode = kTVHit_Icon;
            break;
        case kHit_Row:
            outCode = kTVHit_Row;
            break;
        default:
            outCode = kTVHit_None;
            break;
    }
    return item;
}

// ---------------------------------------------------------------------------
// Mouse

bool ATreeView_Mac::MouseDown(const TVMouseEvent& inEvent, const VPoint& inPoint, bool* outDrag)
{
    if (outDrag != nullptr)
        *outDrag = false;
    const bool extend = inEvent.fModifiers != 0;
    const bool doubleClick = inEvent.fClickCount >= 2;
    int32_t code = 0;
    VPoint origin;
    const int32_t item = HitTest(inPoint, code, origin);
    // A click on a label or value may belong to the open editor, so that case is decided further
    // down. Other clicks close the editor and store its text.
    if (code != kHit_Label && code != kHit_Value)
        RemoveEdit(false);
    if (item == -1) {
        if (code == kHit_Separator) {
            fTrackingSeparator = true;
            fSeparatorDragStarted = false;
            (void)TrackSlider(inPoint);
            return false;
        }
        if (code == kHit_ScrollBar) {
            // The scroll bar takes the click and tracks the mouse to the
            // release.
            fTrackingScrollBar = true;
            (void)fScrollBar->DoMouseDown(InView(fScrollBar, inPoint), MouseInfo(inEvent));
            return false;
        }
        DeselectAll();
        // The value -2 stands for a click that hit no item. A double click on empty space
        // therefore counts when the click before it was on empty space as well.
        const bool result = fLastClicked == -2 && doubleClick;
        fLastClicked = -2;
        return result;
    }
    if (code == kHit_Button) {
        // Indented buttons act on the press. The others are tracked: state 2 means the pointer is
        // on the button and 3 that it has left it, and MouseUp toggles the item in state 2.
        if (fIndentButtons) {
            ToggleCollapseExpandItem(item);
        } else {
            fTrackedButton = item;
            fTrackedButtonState = 2;
            fTrackedButtonRect = GetButtonRect(origin, item);
        }
        // With -1 here, a following click on the same item is not taken as a repeated one.
        fLastClicked = -1;
        InvalView();
        return false;
    }
    const bool valueClick = code == kHit_Value;
    // A click in the text being edited goes to the editor, which places the caret. The item and
    // the column must both match.
    if (fEditView != nullptr && fEditItem == item && (valueClick == fEditValue) &&
        (code == kHit_Label || code == kHit_Value)) {
        (void)fEditView->DoMouseDown(InView(fEditView, inPoint), MouseInfo(inEvent));
        return false;
    }
    RemoveEdit(false);
    // Closing the editor stores its text through SetItemLabel, and the item may be gone
    // afterwards, so the slot is checked again.
    if (!IsUsedSlot(item))
        return false;
    bool armed = false;
    if ((fFlags & kTVStyle_Selectable) != 0) {
        const TVMacItem& record = fItems[size_t(item)];
        const bool sameColumn = ((record.fState & kTVState_ValueColumn) != 0) == valueClick;
        // A second click on the same selected item and column arms editing, unless it is a double
        // click, which is reported to the caller instead. A first click on a label merely selects,
        // while a first click on a value selects and arms at once.
        if (item == fLastClicked && (record.fState & kTVState_Selected) != 0 && sameColumn) {
            if (doubleClick) {
                fLastClicked = item;
                return true;
            }
            armed = code == kHit_Label || code == kHit_Value;
        } else {
            const bool selected = SelectItem(item, extend, valueClick);
            armed = valueClick && selected;
        }
    }
    fLastClicked = item;
    // A value opens its editor on the press. A label waits for the release, because the same press
    // may turn into a drag.
    if (valueClick) {
        if (armed)
            DoEdit(item);
        return false;
    }
    // The pending click is resolved by MouseMoved, which turns it into a drag, or by MouseUp,
    // which opens the editor if it was armed.
    fClickedItem = item;
    fClickPending = true;
    fEditOnRelease = armed;
    fClickTick = inEvent.fTicks;
    fClickPoint = inPoint;
    return false;
}

// Returns true when the separator was moved. The first call after a press just stores the point,
// and a point equal to the last one is ignored.
bool ATreeView_Mac::TrackSlider(const VPoint& inPoint)
{
    const VRect inside = GetInsideRect();
    // The pointer is held inside the view, at least 20 plus the bar's width from the left. This is
    // the limit that SetSeparatorRatio relies on, as it applies none itself.
    const double low = inside.x + 20 + fSeparatorRect.width;
    const double high = inside.GetRight() - fSeparatorRect.width;
    VPoint point = inPoint;
    point.x = std::max(low, std::min(point.x, high));
    if (!fSeparatorDragStarted) {
        fSeparatorDragStarted = true;
        fLastSeparatorPoint = point;
        return false;
    }
    if (point == fLastSeparatorPoint || fViewRect.width <= 0)
        return false;
    // The bar moves by the pointer's step and does not jump to the pointer. A bar at 100 that is
    // grabbed at 101 and dragged to 111 goes to 110; in a view 200 wide starting at 0, the ratio
    // becomes 0.55.
    const double left = fSeparatorRect.x + (point.x - fLastSeparatorPoint.x);
    fLastSeparatorPoint = point;
    SetSeparatorRatio((left - fViewRect.x) / fViewRect.width);
    return true;
}

bool ATreeView_Mac::MouseMoved(const VPoint& inPoint, bool* outDrag)
{
    if (outDrag != nullptr)
        *outDrag = false;
    const VWindow window = fParentFrame != nullptr ? fParentFrame->GetWindow() : VWindow();
    // The editor comes first. While it tracks a selection it receives the moves even when the
    // pointer has left its bounds.
    if (fEditView != nullptr && (fEditView->IsTrackingMouse() || fEditView->GetBounds().Contains(inPoint))) {
        if (fEditView->IsTrackingMouse())
            fEditView->DoMouseMove(InView(fEditView, inPoint), VMouseInfo{});
        else
            fEditView->DoMouseHover(InView(fEditView, inPoint));
        mySetCursor(VCursorKind::kIBeam, window);
        return true;
    }
    // There is no return after this, so the separator, click and button checks below run for the
    // same move.
    if (fScrollBar != nullptr) {
        if (fTrackingScrollBar)
            fScrollBar->DoMouseMove(InView(fScrollBar, inPoint), VMouseInfo{});
        else
            fScrollBar->DoMouseHover(InView(fScrollBar, inPoint));
    }
    if (fTrackingSeparator) {
        (void)TrackSlider(inPoint);
        return true;
    }
    bool handled = false;
    if (fClickPending) {
        const uint32_t now = VTickClock::GetTicks();
        // The pending click becomes a drag as soon as the pointer moves, or when it has been held
        // longer than kDragTicks. Clearing fClickPending also stops MouseUp from opening the
        // editor.
        if (inPoint != fClickPoint || now - fClickTick > kDragTicks) {
            fClickPending = false;
            if (outDrag != nullptr)
                *outDrag = true;
            handled = true;
        }
    }
    if (fTrackedButton != -1) {
        const uint32_t state = fTrackedButtonRect.Contains(inPoint) ? 2 : 3;
        // The button is redrawn when the pointer enters or leaves it, not on each move.
        if (state != fTrackedButtonState) {
            fTrackedButtonState = state;
            Inval(fTrackedButtonRect);
        }
        handled = true;
    }
    if (!handled && (fFlags & kTVStyle_TwoColumns) != 0 && fSeparatorRect.Contains(inPoint)) {
        mySetCursor(VCursorKind::kResizeLeftRight, window);
        return true;
    }
    return handled;
}

// Ends whatever MouseDown began. The editor is told of the release even if the press was
// elsewhere; it does nothing then, since its own tracking flag is not set.
void ATreeView_Mac::MouseUp(const TVMouseEvent& inEvent, const VPoint& inPoint)
{
    if (fEditView != nullptr)
        fEditView->DoMouseUp(InView(fEditView, inPoint), MouseInfo(inEvent));
    if (fTrackingScrollBar && fScrollBar != nullptr)
        fScrollBar->DoMouseUp(InView(fScrollBar, inPoint), MouseInfo(inEvent));
    fTrackingScrollBar = false;
    // The gesture is copied to locals and cleared before DoEdit or ToggleCollapseExpandItem runs,
    // so code called from those finds no press in progress. The slots are checked because an item
    // may have gone between press and release.
    const bool edit = fClickPending && fEditOnRelease;
    const int32_t clicked = fClickedItem;
    const int32_t tracked = fTrackedButton;
    const bool toggle = tracked != -1 && fTrackedButtonState == 2;
    fTrackingSeparator = false;
    fSeparatorDragStarted = false;
    fClickPending = false;
    fEditOnRelease = false;
    fTrackedButton = -1;
    fTrackedButtonState = 0;
    if (edit && IsUsedSlot(clicked))
        DoEdit(clicked);
    if (toggle && IsUsedSlot(tracked)) {
        ToggleCollapseExpandItem(tracked);
        InvalView();
    }
}

void ATreeView_Mac::MouseWheel(double inDeltaX, double inDeltaY)
{
    (void)inDeltaX;
    if (fScrollBar == nullptr || inDeltaY == 0)
        return;
    RemoveEdit(false);
    // A positive delta scrolls up, by whole rows: 2.7 becomes ScrollV(-2).
    ScrollV(-int32_t(std::trunc(inDeltaY)));
}

// ---------------------------------------------------------------------------
// Keys

bool ATreeView_Mac::KeyDown(const VKeyEvent& inEvent)
{
    const uint16_t key = ToolboxKeyCode(inEvent);
    switch (key) {
        case kTVKey_Return:
        case kTVKey_Enter: {
            // Return stores the text of an open editor. Without one it opens the value of the
            // first selected item, provided the tree is editable.
            if (fEditView != nullptr) {
                RemoveEdit(false);
                return true;
            }
            const int32_t first = FirstSelected();
            if ((fFlags & kTVStyle_Editable) == 0 || first == -1)
                return false;
            // Scrolling comes before DoEdit, which places the editor by the current offset.
            // SelectItem goes in between because DoEdit reads from the item which column to edit.
            DoEnsureVisible(first);
            (void)SelectItem(first, false, true);
            DoEdit(first);
            return true;
        }
        case kTVKey_Escape:
            if (fEditView == nullptr)
                return false;
            RemoveEdit(true);
            return true;
        case kTVKey_PageUp:
        case kTVKey_PageDown: {
            RemoveEdit(false);
            const int32_t rows = int32_t(std::trunc(GetInsideRect().height / fRowHeight));
            ScrollV(key == kTVKey_PageUp ? -rows : rows);
            return true;
        }
        case kTVKey_End:
            RemoveEdit(false);
            // GetPreviousVisible(-1) starts from the end. In an empty tree it has no item to give,
            // and DoEnsureVisible ignores -1.
            DoEnsureVisible(GetPreviousVisible(-1));
            return true;
        case kTVKey_Home:
            RemoveEdit(false);
            fScrollOffset = 0;
            SetScrollBarValue(0);
            InvalView();
            return true;
        default:
            break;
    }
    if (fEditView != nullptr) {
        // Tab is swallowed, so it neither enters the text nor leaves the editor.
        if (key != kTVKey_Tab)
            (void)fEditView->HandleKey(inEvent);
        // HandleKey may have closed the editor, so the pointer is tested again. A label's editor
        // follows the length of its text; a value's editor already fills its column.
        if ((fFlags & kTVStyle_Editable) != 0 && fEditView != nullptr && !fEditValue)
            AdjustTextEditBounds();
        return true;
    }
    const int32_t first = FirstSelected();
    switch (key) {
        case kTVKey_Left:
            // Left closes and Right opens the first selected item when bit 0x01 of the modifiers
            // is set. Without that bit the key is still reported as used.
            if (first != -1 && (inEvent.GetModifiers() & 0x01) != 0 &&
                (fItems[size_t(first)].fState & kTVState_Expanded) != 0) {
                CollapseItem(first);
                InvalView();
            }
            return true;
        case kTVKey_Right:
            if (first != -1 && (inEvent.GetModifiers() & 0x01) != 0 &&
                (fItems[size_t(first)].fState & kTVState_Expanded) == 0 && HasButtonOrChildren(first)) {
                ExpandItem(first);
                InvalView();
            }
            return true;
        case kTVKey_Up:
        case kTVKey_Down: {
            int32_t target;
            // With nothing selected, Up starts at the last visible row and Down at the first. The
            // new row keeps the column, label or value, of the row it came from.
            if (key == kTVKey_Up)
                target = first == -1 ? GetPreviousVisible(-1) : GetPreviousVisible(first);
            else
                target = GetNextItem(first, 6);
            if (target != -1) {
                const bool column = first != -1 && (fItems[size_t(first)].fState & kTVState_ValueColumn) != 0;
                (void)SelectItem(target, true, column);
                DoEnsureVisible(target);
            }
            return true;
        }
        case kTVKey_Delete:
        case kTVKey_Backspace:
            if ((fFlags & kTVStyle_DeleteKeys) == 0)
                return false;
            // The selection is asked for afresh after each deletion, so no index is carried across
            // a change of the items. The loop ends once nothing is left selected.
            for (int32_t selected = FirstSelected(); selected != -1; selected = FirstSelected())
                DeleteItem(selected);
            InvalView();
            return true;
        default:
            // The key is reported as unused even when the search has selected an item.
            DoIterativeSearch(inEvent);
            return false;
    }
}

void ATreeView_Mac::Idle()
{
    // The scroll bar keeps no timed state; the editor gets its idle time.
    if (fEditView != nullptr)
        fEditView->Idle();
}

// ---------------------------------------------------------------------------
// In-place editing

VRect ATreeView_Mac::GetTextEditBounds(int32_t inItem, bool inValue, const VString& inText) const
{
    VRect row;
    if (!GetItemRect(inItem, row))
        return VRect{};
    const VPoint origin{row.x, row.GetBottom()};
    VRect rect;
    VPoint baseline;
    int32_t icon = 0;
    if ((fFlags & kTVStyle_Icons) != 0) {
        const TVMacItem& item = fItems[size_t(inItem)];
        icon = (item.fState & kTVState_Expanded) != 0 ? item.fExpandedIcon : item.fIcon;
    }
    (void)GetTextRect(origin, inItem, &inText, rect, baseline, inValue, icon);
    const double right = inValue ? GetInsideRect().GetRight() - 3 : fSeparatorRect.x - 1;
    // The editor is widened to leave room for typing: a label that ends at 60 with the separator
    // at 100 gets an editor up to 99. A text that already reaches further keeps its own width.
    if (right > rect.GetRight())
        rect.width = right - rect.x;
    return rect;
}

// Opens the editor on the column stored in the item's kTVState_ValueColumn. One editor exists at a
// time, so an earlier one is closed and its text stored first.
void ATreeView_Mac::DoEdit(int32_t inItem)
{
    RemoveEdit(false);
    if (!IsUsedSlot(inItem) || (fFlags & kTVStyle_Editable) == 0 || fParentFrame == nullptr)
        return;
    const bool value = (fItems[size_t(inItem)].fState & kTVState_ValueColumn) != 0;
    TVMessageData data;
    // The callback can refuse by returning true. It may also have removed the item, so the slot is
    // checked again before its text is read.
    if (Call(value ? kTVMsg_EditValue : kTVMsg_EditLabel, inItem, data) || !IsUsedSlot(inItem))
        return;
    VString text;
    if (value)
        GetItemLabel(inItem, nullptr, &text, nullptr, true);
    else
        GetItemLabel(inItem, &text, nullptr, nullptr, true);
    const VRect bounds = GetTextEditBounds(inItem, value, text);
    if (bounds.IsEmpty())
        return;
    auto editor = std::make_unique<ATreeViewEditor>(bounds, this);
    editor->SetText(text);
    editor->SetFont(fFont.Get());
    fEditItem = inItem;
    fEditValue = value;
    // The parent frame owns the editor from here on. fEditView is a plain pointer to it, valid
    // until RemoveEdit takes the editor out.
    fEditView = static_cast<ATreeViewEditor*>(fParentFrame->AddChild(std::move(editor)));
    // Taking the focus makes the host frame lose it. While this flag is set, the frame does not
    // treat that loss as leaving the control.
    fOpeningEditor = true;
    (void)fEditView->TakeFocus();
    fOpeningEditor = false;
    fEditView->SelectAll(false);
    InvalView();
}

// Closes the editor, storing its text unless inCancel is set. With no editor open it does nothing,
// so callers need not test first.
void ATreeView_Mac::RemoveEdit(bool inCancel)
{
    if (fEditView == nullptr)
        return;
    ATreeViewEditor* editor = fEditView;
    // Cleared before anything else, so that a nested call during the focus change or the storing
    // of the text returns at once instead of closing the same editor twice.
    fEditView = nullptr;
    const VString text = inCancel ? VString() : editor->GetText();
    const int32_t item = fEditItem;
    const bool value = fEditValue;
    fEditItem = -1;
    editor->Detach();
    // The focus goes back to the frame when the editor had it; otherwise the view that holds the
    // focus now keeps it.
    if (editor->IsFocused() && fParentFrame->DoAcceptsFocus())
        (void)fParentFrame->TakeFocus();
    // The editor may be closing from inside its own key handler: it is kept
    // until the next editor closes or the control goes.
    fRetiredEditor = fParentFrame->RemoveChild(editor);
    // The text is stored last, when the editor is fully gone and the state is consistent, because
    // SetItemLabel can set off further work in the control.
    if (!inCancel)
        SetItemLabel(item, text, value);
    InvalView();
}

void ATreeView_Mac::AdjustTextEditBounds()
{
    if (fEditView == nullptr)
        return;
    const VRect bounds = GetTextEditBounds(fEditItem, fEditValue, fEditView->GetText());
    // When the row has no rectangle, for instance because it is hidden, the editor keeps its
    // present bounds.
    if (!bounds.IsEmpty())
        fEditView->SetBounds(bounds);
}

// These commands act on the editor alone. The result is false when none is open or the command is
// unknown, so the caller can pass the command on.
bool ATreeView_Mac::Clipboard(int32_t inCommand)
{
    if (fEditView == nullptr)
        return false;
    switch (inCommand) {
        case kTVClip_Cut:
            (void)fEditView->DoCut();
            break;
        case kTVClip_Copy:
            (void)fEditView->DoCopy();
            break;
        case kTVClip_Paste:
            (void)fEditView->DoPaste();
            break;
        case kTVClip_Clear: {
            int32_t start = 0, end = 0;
            fEditView->GetSelection(start, end);
            // With a bare caret, DeleteBackward would remove the character before it, so Clear
            // acts on a selection and otherwise leaves the text alone.
            if (start != end)
                (void)fEditView->DeleteBackward();
            break;
        }
        case kTVClip_SelectAll:
            fEditView->SelectAll(true);
            break;
        default:
            return false;
    }
    if (!fEditValue)
        AdjustTextEditBounds();
    InvalItemByIndex(fEditItem);
    return true;
}

// ---------------------------------------------------------------------------
// Type-ahead

bool ATreeView_Mac::_Search(const VString& inText, int32_t& outFound) const
{
    outFound = -1;
    auto* self = const_cast<ATreeView_Mac*>(this);
    VString best;
    for (size_t i = 0; i < fItems.size(); ++i) {
        if (fItems[i].fParent == -2)
            continue;
        VString label;
        self->GetItemLabel(int32_t(i), &label, nullptr, nullptr, false);
        if (label.EqualToString(inText, false)) {
            outFound = int32_t(i);
            return true;
        }
        // Keeps the smallest of the labels that are bigger than the text. For "B" among "Cherry",
        // "Apple" and "Banana", Cherry is taken first, Apple is passed over and Banana replaces
        // Cherry.
        if (label.CompareToString(inText, true) == CR_BIGGER &&
            (outFound == -1 || label.CompareToString(best, true) != CR_BIGGER)) {
            outFound = int32_t(i);
            best = label;
        }
    }
    return false;
}

void ATreeView_Mac::DoIterativeSearch(const VKeyEvent& inEvent)
{
    const VString& typed = inEvent.GetText();
    if (typed.IsEmpty())
        return;
    const uint32_t now = inEvent.GetTicks();
    // Characters typed within kTypeAheadTicks of each other build one search text; a pause starts
    // a new one. "b" and "a" in quick succession search for "ba", but after a pause for "a".
    if (now - fLastSearchTick < kTypeAheadTicks && !fSearchText.IsEmpty())
        fSearchText += typed[0];
    else
        fSearchText = VString(typed[0]);
    fLastSearchTick = now;
    int32_t found = -1;
    (void)_Search(fSearchText, found);
    if (found != -1) {
        DoEnsureVisible(found);
        (void)SelectItem(found, false, false);
    }
}

// ---------------------------------------------------------------------------
// The editor

ATreeViewEditor::ATreeViewEditor(const VRect& inBounds, ATreeView_Mac* inOwner)
    : VStyledTextEditView(inBounds), fOwner(inOwner)
{
    // DoEdit gives the editor the focus straight after adding it, so it has to accept the focus.
    SetFocusable(true);
}

// The font is kept for the drawing and measuring done here, and its name is passed to the base
// class. With null the base class keeps the font name it has.
void ATreeViewEditor::SetFont(VFont* inFont)
{
    fFont = VRefPtr<VFont>(inFont);
    if (inFont != nullptr)
        SetFontName(inFont->GetName());
}

// Paints background, selection or caret, and text in that order, so the letters stay on top of the
// selection.
void ATreeViewEditor::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    (void)inRegion;
    const VRect bounds = GetLocalBounds();
    ioContext.SaveContext();
    ioContext.ClipRect(bounds);
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(bounds);
    ioContext.SetFont(fFont.Get());
    const VString& text = GetText();
    int32_t start = 0, end = 0;
    GetSelection(start, end);
    const VFontMetrics metrics(fFont.Get());
    const double height = metrics.GetLineHeight();
    const double top = (bounds.height - height) / 2;
    // The x of a caret position: the width of the text before it, plus the 1 by which the text is
    // inset. PositionAt uses the same inset, so a click and the caret agree. Positions outside the
    // text are brought to its nearest end.
    auto xOf = [&](int32_t inPos) {
        VString head(text);
        head.Truncate(std::clamp(inPos, 0, int32_t(text.GetLength())));
        return 1 + metrics.GetTextWidth(head);
    };
    if (start != end) {
        ioContext.SetFillColor(VColor(179, 215, 255));
        const double from = xOf(start), to = xOf(end);
        // The caret is drawn when nothing is selected and the editor has the focus.
        ioContext.FillRect(VRect{from, top, to - from, height});
    } else if (IsFocused()) {
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.SetLineWidth(1);
        const double x = xOf(start);
        ioContext.DrawLine(VPoint{x, top}, VPoint{x, top + height});
    }
    ioContext.SetTextColor(VColor(0, 0, 0));
    ioContext.DrawTextBox(text, VRect{1, 0, std::max(0.0, bounds.width - 1), bounds.height}, AL_LEFT, false, AL_CENTER);
    (void)ioContext.RestoreContext();
}

bool ATreeViewEditor::DoKeyDown(const VKeyEvent& inEvent)
{
    // The control decides: Return, Enter and Escape close the editor, the
    // other keys come back to HandleKey.
    if (fOwner != nullptr)
        return fOwner->KeyDown(inEvent);
    return HandleKey(inEvent);
}

int32_t ATreeViewEditor::PositionAt(double inX) const
{
    // The text is drawn from x 1; the caret goes to the boundary nearest
    // the point.
    const VString& text = GetText();
    const VFontMetrics metrics(fFont.Get());
    const int32_t length = int32_t(text.GetLength());
    double previous = 1;
    for (int32_t i = 1; i <= length; ++i) {
        VString head(text);
        head.Truncate(i);
        const double x = 1 + metrics.GetTextWidth(head);
        // With letters 8 wide the boundaries are 1, 9 and 17. A click at 12 is 3 from 9 and 5 from
        // 17, so the caret goes to 1; at 13 the distances are equal and the right boundary, 2,
        // wins. A point left of the text gives 0, and one past its end gives the length.
        if (inX < x)
            return inX - previous < x - inX ? i - 1 : i;
        previous = x;
    }
    return length;
}

bool ATreeViewEditor::DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    const int32_t position = PositionAt(inLocal.x);
    // A plain click starts a new selection. With Shift the present one is extended from its far
    // end: for a selection from 3 to 6, a click at 1 gives 1 to 6 and a click at 8 gives 3 to 8.
    if ((inInfo.fModifiers & kModifier_Shift) == 0) {
        fAnchor = position;
    } else {
        int32_t start = 0, end = 0;
        GetSelection(start, end);
        fAnchor = position < start ? end : start;
    }
    // Select gets its ends in ascending order, whichever side of the anchor the pointer is on.
    Select(std::min(fAnchor, position), std::max(fAnchor, position));
    fTracking = true;
    Invalidate();
    return true;
}

void ATreeViewEditor::DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    (void)inInfo;
    // Moves count after a press in the editor and until the release, so a move without a press
    // leaves the selection alone.
    if (!fTracking)
        return;
    const int32_t position = PositionAt(inLocal.x);
    Select(std::min(fAnchor, position), std::max(fAnchor, position));
    Invalidate();
}

void ATreeViewEditor::DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    // The release point is taken as a last move, so the selection ends where the button was let
    // go.
    DoMouseMove(inLocal, inInfo);
    fTracking = false;
}

// ---------------------------------------------------------------------------
// The host frame

ATreeViewFrame::ATreeViewFrame(const VRect& inBounds, uint32_t inFlags, TVCallBack inCallBack, void* inOwner,
                               VFont* inFont, double inSeparatorRatio)
    : VFrame(inBounds)
{
    SetFocusable(true);
    // The control works in the frame's local coordinates, so its view starts at 0, 0 wherever the
    // frame lies in its parent.
    fTree.reset(ATreeView_Mac::Create(this, nullptr, VRect{0, 0, inBounds.width, inBounds.height}, inSeparatorRatio,
                                      inFlags, inCallBack, inOwner, inFont));
}

// The control holds a pointer to this frame, so it is destroyed here, while the frame is still
// whole.
ATreeViewFrame::~ATreeViewFrame() { fTree.reset(); }

void ATreeViewFrame::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    (void)inRegion;
    fTree->DrawInContext(ioContext);
}

bool ATreeViewFrame::DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    // The focus is taken before the click is handled, so the control is activated before it
    // changes the selection or opens an editor.
    if (!IsFocused())
        (void)TakeFocus();
    bool drag = false;
    if (fTree->MouseDown(TVMouseEvent{inInfo.fModifiers, inInfo.fClickCount, inInfo.fTicks}, inLocal, &drag))
        ++fDoubleClicks;
    // Each press starts without a drag request. DoMouseMove sets the flag, and it then stays set
    // until the next press.
    fDragRequested = false;
    return true;
}

void ATreeViewFrame::DoMouseMove(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    (void)inInfo;
    bool drag = false;
    (void)fTree->MouseMoved(inLocal, &drag);
    if (drag)
        fDragRequested = true;
}

void ATreeViewFrame::DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    fTree->MouseUp(TVMouseEvent{inInfo.fModifiers, inInfo.fClickCount, inInfo.fTicks}, inLocal);
}

// Hovering passes no place for the drag result, so it cannot raise a drag request.
void ATreeViewFrame::DoMouseHover(const VPoint& inLocal) { (void)fTree->MouseMoved(inLocal, nullptr); }

bool ATreeViewFrame::DoKeyDown(const VKeyEvent& inEvent) { return fTree->KeyDown(inEvent); }

// The wheel is reported as used even when the control had nothing to scroll.
bool ATreeViewFrame::DoWheel(double inDeltaX, double inDeltaY)
{
    fTree->MouseWheel(inDeltaX, inDeltaY);
    return true;
}

void ATreeViewFrame::DoFocusChanged(bool inFocused)
{
    // The control keeps the focus while its own editor holds it.
    if (!inFocused && (fTree->IsOpeningEditor() || fTree->GetEditView() != nullptr))
        return;
    fTree->Activate(inFocused, false);
}

void ATreeViewFrame::DoBoundsChanged(const VRect& inOld)
{
    (void)inOld;
    // The frame's position does not matter to the control, just its size. A change of bounds
    // closes an open editor and stores its text, as SetViewRect does.
    fTree->SetViewRect(VRect{0, 0, GetBounds().width, GetBounds().height});
}
