// The in-cell controls (see the header).
#include "listbox/VGridControl.h"

#include <cmath>

#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridCellValue.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridListDataProvider.h"
#include "listbox/VGridView.h"
#include "platform/gui/VEvent.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Draws and runs the controls that sit inside grid cells. A click passes HandleClic, which checks
// the enabled flag and the hit before DoClic; DoClic sends the control's message, except in the
// drop-down, which opens a list and reports only once an item is chosen. UpdateValue then works
// out the new cell value, and SetValue loads a cell's value into the payload or title that Draw
// shows. All artwork comes from this one shared look, and without it the controls keep built-in
// sizes and draw no artwork.
const IGridControlLook* sLook = nullptr;

// Key codes of the toolbox, or the character the key types.
constexpr uint16_t kKeyTab = 48, kKeySpace = 49, kKeyUp = 126, kKeyDown = 125;

// Either test is enough: the key code, or a text of exactly one character equal to inChar.
bool IsKey(const VKeyEvent& inKey, uint16_t inCode, UniChar inChar)
{
    const VString& text = inKey.GetText();
    return inKey.GetKeyCode() == inCode || (text.GetLength() == 1 && text[0] == inChar);
}

}   // namespace

// The pointer is stored as given and never deleted here, so the look must stay alive as long as
// controls may draw. Null is allowed, and every use in the controls tests for it.
void Grid_SetControlLook(const IGridControlLook* inLook) { sLook = inLook; }

const IGridControlLook* Grid_GetControlLook() { return sLook; }

// ---------------------------------------------------------------------------
// VGridControl

VGridControl::VGridControl(VGridCellDisplayer* inDisplayer)
    : fDisplayer(inDisplayer), fFont(VGridFont::sDefaultColumnFont)
{}

VGridControl::~VGridControl() = default;

void VGridControl::GetControlSize(int32_t& outWidth, int32_t& outHeight) const
{
    outWidth = fWidth;
    outHeight = fHeight;
}

// Places the control in the cell less a border of 1. Horizontal placement 1 centres, 2 goes right
// and other values go left. In a cell at x 0, 100 wide, a 20 wide control placed right starts at 1
// + 98 - 20 = 79. The size is not reduced for a small cell, so the rectangle can reach outside it.
VRect VGridControl::GetCtrlRect(const VRect& inBounds) const
{
    int32_t w = 0, h = 0;
    GetControlSize(w, h);
    const VRect area = inBounds.Inset(1, 1);
    double x = area.x, y = area.y;
    if (fHPlacement == 1)
        x = area.x + (area.width - w) / 2;
    else if (fHPlacement == 2)
        x = area.x + area.width - w;
    // Placements 1 and 7 both centre; 2 is the bottom and any other value the top.
    if (fVPlacement == 1 || fVPlacement == 7)
        y = area.y + (area.height - h) / 2;
    else if (fVPlacement == 2)
        y = area.y + area.height - h;
    return VRect{std::trunc(x), std::trunc(y), double(w), double(h)};
}

// Reserves the control's width plus a gap of 3 at the left, without looking at the placement. In a
// cell at x 0, 100 wide, a 20 wide control leaves text from x 25 with a width of 73.
bool VGridControl::GetTextRect(const VRect& inBounds, VRect& outRect) const
{
    outRect = inBounds.Inset(2, 2);
    outRect.x += fWidth + 3;
    outRect.width -= fWidth + 3;
    return true;
}

VRect VGridControl::MeasureTitle() const
{
    // RetainFont hands over a reference, and AdoptRef takes it without adding another, so the font
    // is released when this returns. No width limit is set, so the bounds are those of the whole
    // title.
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    return VTextLayout(fTitle, font.Get()).GetBounds();
}

// Finds the title's place beside the box: left of it when the box is placed right, otherwise right
// of it, with a gap of 3. It answers false when no room is left, and outRect is then unchanged.
// The result is cut to the title's own width because the check box also uses it as a click area.
bool VGridControl::SideTextRect(const VRect& inBounds, VRect& outRect) const
{
    const VRect box = GetCtrlRect(inBounds);
    VRect area = inBounds.Inset(2, 2);
    const VRect title = MeasureTitle();
    if (fHPlacement == 2) {
        if (area.x >= box.x - 3)
            return false;
        area.width = box.x - 3 - area.x;
        // The right edge stays 3 before the box and the left edge moves in to fit the title. With
        // the area from 2 to 77 and a title 40 wide, left becomes 37 and the width 40.
        const double left = std::max(0.0, std::trunc(area.x + area.width - title.width));
        area.width -= left - area.x;
        area.x = left;
    } else {
        const double right = area.x + area.width;
        if (right <= box.x + box.width + 3)
            return false;
        area.x = box.x + box.width + 3;
        // The title ends at its own width or at the cell's edge, whichever comes first. With text
        // starting at 16 and the edge at 98, a title 40 wide gets 40 and one 200 wide gets 82.
        area.width = std::trunc(std::min(right, area.x + title.width)) - area.x;
    }
    // The height becomes the title's for top, centre and bottom; any other placement keeps the
    // full height of the area.
    if (fVPlacement == 0)
        area.height = title.height;
    else if (fVPlacement == 1 || fVPlacement == 7) {
        area.y += std::floor((area.height - title.height) / 2);
        area.height = title.height;
    } else if (fVPlacement == 2) {
        area.y += area.height - title.height;
        area.height = title.height;
    }
    outRect = area;
    return true;
}

bool VGridControl::HitTest(const VPoint& inWhere, const VRect& inBounds) const
{
    return GetCtrlRect(inBounds).Contains(inWhere);
}

// inWhere and inBounds must be in the same coordinates. False means that the control did not take
// the click, and DoClic is not called for a disabled control or a miss.
bool VGridControl::HandleClic(const VPoint& inWhere, const VRect& inBounds, int32_t inRow, uint32_t inModifiers)
{
    if (!fEnabled || !HitTest(inWhere, inBounds))
        return false;
    return DoClic(inWhere, inRow, inModifiers);
}

int32_t VGridControl::HandleKeyDown(const VKeyEvent&) { return kGridKey_NotHandled; }

// The base has no value to give: false tells the caller that the cell value was left as it was.
bool VGridControl::UpdateValue(VGridCellValue&) const { return false; }

void VGridControl::SetValue(const VGridCellValue*, bool) {}

// Cuts the control's part off the cell. Placed right, the cell ends where the control starts;
// otherwise it starts where the control ends, so a centred control leaves only the part to its
// right.
void VGridControl::GetAvailableHorizontalRect(VRect& ioCell) const
{
    const VRect control = GetCtrlRect(ioCell);
    if (fHPlacement == 2) {
        ioCell.width = control.x - ioCell.x;
    } else {
        const double right = control.x + control.width;
        // The width is reduced first because it needs the old left edge. A cell at 0, 100 wide,
        // with a control ending at 21 becomes x 21, width 79.
        ioCell.width -= right - ioCell.x;
        ioCell.x = right;
    }
}

// Messaging is switched on at each send, so a control need not do it when it is built. The message
// carries only the identifier; the receiver gets the value through UpdateValue.
void VGridControl::SendValueMessage()
{
    EnableFrameMessaging();
    SendFrameMessage(VFrameMessage(fMessageID));
}

VColor VGridControl::RowTextColor() const
{
    if (fDisplayer == nullptr)
        return VColor(0, 0, 0);
    return fSelected ? fDisplayer->GetDrawnTextColor() : fDisplayer->GetTextColor();
}

// ---------------------------------------------------------------------------
// VGridCheckBox

VGridCheckBox::VGridCheckBox(VGridCellDisplayer* inDisplayer, bool inThreeStates, bool inAllowMixed)
    : VGridControl(inDisplayer), fThreeStates(inThreeStates), fAllowMixed(inAllowMixed)
{
    fWidth = 14;
    fHeight = 16;
    fMessageID = kMessage_CheckBox;
    // The payload's type follows fThreeStates here and in SetValue, because GetLookState reads it
    // as a number or as a boolean by that same flag.
    if (fThreeStates)
        fPayload = std::make_unique<VLong>(0);
    else
        fPayload = std::make_unique<VBoolean>(false);
}

// The box is a square whose side the look chooses from the cell's height, or 11 without a look;
// fWidth and fHeight play no part. The border is 2 here, not the 1 of the base control.
VRect VGridCheckBox::GetCtrlRect(const VRect& inBounds) const
{
    const double side = sLook != nullptr ? sLook->GetCheckBoxSize(std::trunc(inBounds.height)) : 11;
    const VRect area = inBounds.Inset(2, 2);
    double x = area.x, y = area.y;
    if (fHPlacement == 1)
        x = area.x + (area.width - side) / 2;
    else if (fHPlacement == 2)
        x = area.x + area.width - side;
    // A box placed at the top is centred on the title's first line.
    double titleHeight = side;
    // Without a title the height stays equal to the side, so the offset below is 0.
    if (HasTitle()) {
        VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
        titleHeight = VTextLayout(fTitle, font.Get()).GetBounds().height;
    }
    // Half the difference between title and box, applied at the top and at the bottom so that both
    // stay level. A title 15 high and a box of 11 give 2. A title lower than the box gives a
    // negative offset.
    const double m = (titleHeight - side) / 2;
    if (fVPlacement == 0)
        y = area.y + m;
    else if (fVPlacement == 1 || fVPlacement == 7)
        y = area.y + (area.height - side) / 2;
    else if (fVPlacement == 2)
        y = area.y + area.height - side - m;
    return VRect{std::trunc(x), std::trunc(y), side, side};
}

bool VGridCheckBox::GetTextRect(const VRect& inBounds, VRect& outRect) const { return SideTextRect(inBounds, outRect); }

// A click on the title counts as one on the box. The title's rectangle is no wider than its text,
// so the empty rest of the cell does not react.
bool VGridCheckBox::HitTest(const VPoint& inWhere, const VRect& inBounds) const
{
    if (GetCtrlRect(inBounds).Contains(inWhere))
        return true;
    VRect title;
    return HasTitle() && GetTextRect(inBounds, title) && title.Contains(inWhere);
}

// The payload is not changed here: the box shows a new state only after SetValue has been given
// the new cell value.
bool VGridCheckBox::DoClic(const VPoint&, int32_t, uint32_t)
{
    SendValueMessage();
    return true;
}

int32_t VGridCheckBox::HandleKeyDown(const VKeyEvent& inKey)
{
    const VString& text = inKey.GetText();
    const uint16_t code = inKey.GetKeyCode();
    // Both the typed text and the key code must fit: a single space with code 0 or the space key's
    // code.
    if ((code == 0 || code == kKeySpace) && text.GetLength() == 1 && text[0] == ' ') {
        SendValueMessage();
        return kGridKey_Handled;
    }
    return kGridKey_NotHandled;
}

bool VGridCheckBox::UpdateValue(VGridCellValue& ioValue) const
{
    if (!fThreeStates) {
        // Null counts as false, so the first click on an empty cell gives true.
        ioValue.FromBoolean(!(!ioValue.IsNull() && ioValue.GetBoolean()));
        return true;
    }
    const int32_t now = ioValue.IsNull() ? 0 : ioValue.GetLong();
    int32_t next = 0;
    // The values -4 to -1 are fixed states that a click does not change.
    if (now >= -4 && now <= -1)
        return false;
    // The cycle is 0, 1, 2, 0 with the mixed state allowed and 0, 1, 0 without it. Any other
    // value, such as 5, goes back to 0.
    if (now == 0)
        next = 1;
    else if (now == 1)
        next = fAllowMixed ? 2 : 0;
    ioValue.FromValue(VLong(next));
    return true;
}

void VGridCheckBox::SetValue(const VGridCellValue* inValue, bool)
{
    if (fThreeStates)
        fPayload = std::make_unique<VLong>(inValue != nullptr && !inValue->IsNull() ? inValue->GetLong() : 0);
    else
        fPayload = std::make_unique<VBoolean>(inValue != nullptr && !inValue->IsNull() && inValue->GetBoolean());
}

// Turns the value, the enabled flag and the hot flag into the look's state number. -1 is returned
// as it is and makes Draw show neither box nor title.
int32_t VGridCheckBox::GetLookState() const
{
    int32_t value = fThreeStates ? fPayload->GetLong() : (fPayload->GetBoolean() ? 1 : 0);
    bool enabled = fEnabled;
    if (value == -1)
        return -1;
    if (value <= -2 && value >= -4) {
        // Drawn disabled whatever the cell.
        value = -value - 2;
        // -2, -3 and -4 have become 0, 1 and 2 here. So -3 gives value 1 and, being disabled,
        // state 8.
        enabled = false;
    }
    switch (value) {
        case 0:
            return enabled ? (fHot ? 5 : 0) : 3;
        case 1:
            return enabled ? (fHot ? 10 : 6) : 8;
        case 2:
            return enabled ? (fHot ? 16 : 12) : 14;
        default:
            // Values outside 0 to 2 look like the value 2, but without a hot state.
            return enabled ? 12 : 14;
    }
}

void VGridCheckBox::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    const int32_t state = GetLookState();
    if (state < 0)
        return;
    if (sLook != nullptr)
        sLook->DrawCheckBox(ioContext, state, GetCtrlRect(inBounds), fFocusRing);
    // The title is drawn even when there is no look to draw the box.
    VRect title;
    if (!HasTitle() || !GetTextRect(inBounds, title))
        return;
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    const VColor color = fDisplayer != nullptr
                             ? (fSelected ? fDisplayer->GetDrawnTextColor() : fDisplayer->GetTextColor())
                             : VColor(0, 0, 0);
    VTextLayout layout(fTitle, font.Get(), color);
    // Layout width and truncation work together: a title longer than its rectangle is shortened at
    // its end instead of running out of the cell.
    layout.SetMaxWidth(title.width, false);
    layout.SetTruncation(VTextLayout::ETruncation::kEnd);
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.DrawTextLayout(layout, VPoint{title.x, title.y});
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// VGridDropDown

VGridDropDown::VGridDropDown(VGridView* inView, VGridCellDisplayer* inDisplayer, std::vector<VString> inItems,
                             bool inExclusive, int32_t inMode)
    : VGridControl(inDisplayer), fView(inView), fItems(std::move(inItems)), fExclusive(inExclusive), fMode(inMode)
{
    Construct();
}

VGridDropDown::VGridDropDown(VGridView* inView, VGridCellDisplayer* inDisplayer, VGridListDataProvider* inProvider)
    : VGridControl(inDisplayer), fView(inView), fProvider(inProvider)
{
    // The provider's save mode decides whether the cell stores a reference or a text, and a
    // required list makes the control exclusive, which also makes it as wide as the cell.
    if (fProvider != nullptr) {
        fMode = fProvider->GetChoiceListSaveMode() == kChoiceList_SaveReference ? kMode_Reference : kMode_Text;
        fExclusive = fProvider->HasRequiredList();
    }
    Construct();
}

// Shared by both constructors. The payload holds the index of the chosen item, counted from 0, and
// -1 means that nothing has been chosen, so UpdateValue leaves the cell alone.
void VGridDropDown::Construct()
{
    fHPlacement = 2;
    fVPlacement = 1;
    fMessageID = kMessage_DropDown;
    fPayload = std::make_unique<VLong>(-1);
    EnableFrameMessaging();
}

VGridDropDown::~VGridDropDown()
{
    // Messaging goes off first, so that a selection arriving while the list is destroyed is not
    // passed to the view.
    DisableFrameMessaging();
    if (fList) {
        fList.reset();
        // The controller holds a pointer to this control while a list exists; it must be cleared
        // before the control is gone.
        SetActive(false);
    }
}

int32_t VGridDropDown::GetChosenIndex() const { return fPayload->GetLong(); }

VWindow VGridDropDown::IDDL_GetParentWindow() { return fView != nullptr ? fView->GetWindow() : VWindow(); }

void VGridDropDown::SetActive(bool inOn)
{
    if (fView != nullptr && fView->GetController() != nullptr)
        (void)fView->GetController()->SetActiveDropdownControl(inOn ? this : nullptr);
}

// The displayer is asked first and counts from 1, while inIndex and fItems count from 0. The
// displayer is given fRow, the row of the last click that opened a list. False means that neither
// source has the item.
bool VGridDropDown::GetItemText(int32_t inIndex, VString& outText) const
{
    if (fDisplayer != nullptr && fDisplayer->GetDropDownNthValue(inIndex + 1, outText, fView, fRow))
        return true;
    if (inIndex >= 0 && size_t(inIndex) < fItems.size()) {
        outText = fItems[size_t(inIndex)];
        return true;
    }
    return false;
}

// A required list takes precedence over the choice list; 0 means there is neither.
int32_t VGridDropDown::GetListRef() const
{
    if (fProvider == nullptr)
        return 0;
    return fProvider->GetRequiredListRef() != 0 ? fProvider->GetRequiredListRef() : fProvider->GetChoiceListRef();
}

namespace {

// Null without a view or controller, or when the controller does not answer the request.
V8ZDatabase* DatabaseOf(VGridView* inView)
{
    V8ZDatabase* database = nullptr;
    IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
    if (controller == nullptr || controller->GetControllerDatabase(database) != kGridCtl_Done)
        return nullptr;
    return database;
}

}   // namespace

void VGridDropDown::SetValue(const VGridCellValue* inValue, bool inForClick)
{
    // Forgets an earlier choice, so that UpdateValue cannot apply it to the cell now clicked.
    if (inForClick)
        fPayload = std::make_unique<VLong>(-1);
    if (inValue == nullptr || inValue->IsNull()) {
        fTitle = VString();
        return;
    }
    switch (fMode) {
        case kMode_Reference: {
            if (const int32_t ref = GetListRef(); ref != 0) {
                VRefPtr<VTree> tree(VTree::GetVTree(ref, DatabaseOf(fView)), false);
                if (tree.Get() == nullptr)
                    return;   // the text stays as it was
                // Cleared before the search, so a reference that is not in the list shows an empty
                // title.
                fTitle = VString();
                const int32_t wanted = inValue->GetLong();
                for (const VTreeItem& item : tree->GetItems())
                    if (item.GetTreeItemRef() == wanted) {
                        fTitle = item.GetText();
                        break;
                    }
                // Localized item texts are resolved by the controller.
                IGridViewController* controller = fView != nullptr ? fView->GetController() : nullptr;
                VString resolved;
                if (fTitle.BeginsWith(VString(":xliff:")) && controller != nullptr &&
                    controller->ResolveStringResource(fTitle, resolved) == kGridCtl_Done)
                    fTitle = resolved;
            } else {
                // Without a list the value is a position counted from 1: the value 3 shows the
                // item at index 2. A position with no item gives an empty title.
                VString text;
                fTitle = GetItemText(inValue->GetLong() - 1, text) ? text : VString();
            }
            break;
        }
        // The first item stands for true and the second for false; UpdateValue keeps the same
        // order.
        case kMode_Boolean: {
            VString text;
            fTitle = GetItemText(inValue->GetBoolean() ? 0 : 1, text) ? text : VString();
            break;
        }
        default:
            inValue->GetString(fTitle);
            break;
    }
}

// Turns the chosen index into a cell value. For references and booleans it answers false when the
// cell already holds that value, so an unchanged choice is not stored again; the text mode makes
// no such comparison.
bool VGridDropDown::UpdateValue(VGridCellValue& ioValue) const
{
    const int32_t index = GetChosenIndex();
    if (index < 0)
        return false;   // nothing was chosen
    switch (fMode) {
        case kMode_Reference: {
            if (const int32_t ref = GetListRef(); ref != 0) {
                VRefPtr<VTree> tree(VTree::GetVTree(ref, DatabaseOf(fView)), false);
                // The index chosen in the list is used as the position of a child in the tree, and
                // the cell receives that item's reference, not its position.
                const VTreeItem* item = tree.Get() != nullptr ? tree->GetChildAt(size_t(index)) : nullptr;
                if (item == nullptr || (!ioValue.IsNull() && item->GetTreeItemRef() == ioValue.GetLong()))
                    return false;
                ioValue.FromLong(item->GetTreeItemRef());
                return true;
            }
            // Positions are stored counting from 1, as SetValue reads them: index 2 is stored as
            // 3.
            if (!ioValue.IsNull() && ioValue.GetLong() == index + 1)
                return false;
            ioValue.FromLong(index + 1);
            return true;
        }
        case kMode_Boolean: {
            const bool now = index == 0;
            if (!ioValue.IsNull() && ioValue.GetBoolean() == now)
                return false;
            ioValue.FromBoolean(now);
            return true;
        }
        default: {
            VString text;
            if (!GetItemText(index, text))
                return false;
            const std::string raw = text.ToStdString();
            // The cell keeps its type: the item's text is converted to it. For whole numbers,
            // reading stops at the first character that does not fit, so "12 kg" gives 12 and a
            // text without a leading number gives 0.
            switch (ioValue.GetValueType()) {
                case kLBValue_Real:
                    // The item's text read with "." as the decimal separator.
                    ioValue.FromReal(std::strtod(raw.c_str(), nullptr));
                    break;
                case kLBValue_Word:
                case kLBValue_Long:
                case kLBValue_Long8:
                    ioValue.FromLong(int32_t(std::strtol(raw.c_str(), nullptr, 10)));
                    break;
                default:
                    ioValue.FromString(text);
                    break;
            }
            return true;
        }
    }
}

void VGridDropDown::UpdateValueList(int32_t inRow)
{
    // An open list keeps its items, because the index it reports must still match fItems.
    if (fList && fList->IsDropped())
        return;
    if (fProvider == nullptr)
        return;
    const VGridFormat* format = fDisplayer != nullptr ? fDisplayer->GetFormat() : nullptr;
    const VGridFormat none;
    // In reference mode the items shown are texts although the cell holds numbers, so texts are
    // asked for.
    const int32_t type =
        fMode == kMode_Reference ? kLBValue_Text : (fDisplayer != nullptr ? fDisplayer->GetValueType() : 1);
    VGridListDataProvider::Values* values = nullptr;
    bool handedOver = false;
    fProvider->GetDropDownValues(fView, format != nullptr ? *format : none, type, inRow, values, handedOver);
    // A provider that returns nothing leaves an empty list, not the items of the row before.
    fItems.clear();
    if (values != nullptr) {
        fItems = *values;
        // When handedOver is set the vector belongs to the caller and is deleted after copying;
        // otherwise it stays the provider's.
        if (handedOver)
            delete values;
    }
}

// Builds the list but does not show it. Callers make sure that no list exists, and afterwards call
// SetActive and Show.
void VGridDropDown::CreateList(int32_t inRow)
{
    UpdateValueList(inRow);
    VRect global{0, 0, double(fWidth), double(fHeight)};
    // The list is placed in global coordinates; without a view it gets the control's size at the
    // origin.
    if (fView != nullptr) {
        const VRect bounds = GetBounds();
        const VPoint origin = fView->LocalToGlobal(VPoint{bounds.x, bounds.y});
        global = VRect{origin.x, origin.y, bounds.width, bounds.height};
    }
    fList = std::make_unique<VDropDown>(this, fItems, fTitle, global, fExclusive, false);
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    fList->SetFont(font.Get());
    fList->SetTextColor(VColor(0, 0, 0));
    // Alignment 7 is passed to the list as 0; the others go through unchanged.
    fList->SetAlignment(fFont.GetHAlignment() == 7 ? 0 : fFont.GetHAlignment());
    // Remembered so that a second click in the same row closes the list instead of opening it
    // again.
    fListRow = inRow;
}

void VGridDropDown::CloseList()
{
    if (!fList)
        return;
    fList.reset();   // a list deleted is closed
    fClosePending = false;
    SetActive(false);
}

bool VGridDropDown::DoClic(const VPoint& inWhere, int32_t inRow, uint32_t)
{
    // A list that has already closed itself is removed first; otherwise the test below would take
    // it for an open one and this click would only close it.
    if (fClosePending)
        DoFrameIdle();
    if (fList && inRow == fListRow) {
        CloseList();
        return true;
    }
    CloseList();
    fRow = inRow;
    CreateList(inRow);
    SetActive(true);
    VPoint global = inWhere;
    if (fView != nullptr)
        global = fView->LocalToGlobal(VPoint{GetBounds().x + inWhere.x, GetBounds().y + inWhere.y});
    (void)fList->Show(global, -1, nullptr);
    // An idle pass at once finishes a choice or cancel that came while the list was being shown,
    // so fList may be null after this.
    DoFrameIdle();
    return true;
}

// An open list gets the key first. With no list, the up and down arrows open one and are then
// passed to it.
int32_t VGridDropDown::HandleKeyDown(const VKeyEvent& inKey)
{
    int32_t result = kGridKey_NotHandled;
    if (fList) {
        result = fList->HandleKey(inKey.GetKeyCode(), inKey.GetText()) ? kGridKey_Handled : kGridKey_NotHandled;
    } else if (inKey.GetKeyCode() == kKeyUp || inKey.GetKeyCode() == kKeyDown) {
        CreateList(fRow);
        SetActive(true);
        (void)fList->Show(VPoint{0, 0}, -1, nullptr);
        DoFrameIdle();
        // Tested again because the idle pass above may have removed the list.
        if (fList)
            (void)fList->HandleKey(inKey.GetKeyCode(), inKey.GetText());
        result = kGridKey_Handled;
    }
    // Tab takes the current item, if there is one, and then moves to the next cell, or to the
    // previous one with Shift. This answer replaces the list's own.
    if (IsKey(inKey, kKeyTab, '\t')) {
        if (fList && fList->GetCurrentIndex() != -1)
            fList->Select(fList->GetCurrentIndex());
        result = (inKey.GetModifiers() & kModifier_Shift) != 0 ? kGridKey_PreviousCell : kGridKey_NextCell;
    }
    if (fClosePending)
        DoFrameIdle();   // a choice or a cancel closed the list
    return result;
}

void VGridDropDown::DoLoseFocus(VFrame*)
{
    if (fList && fList->IsDropped())
        fList->Cancel();
}

// The message comes from the list itself, so the list must not be destroyed in here; only the flag
// is set, and DoFrameIdle removes it later.
bool VGridDropDown::DoFrameMessage(int32_t inID, int32_t inIndex)
{
    if (inID == kMessage_Select) {
        // Stored before the view is told, because UpdateValue reads the index from the payload.
        fPayload = std::make_unique<VLong>(inIndex);
        // The value goes to the grid view, which offers it to its controller.
        if (fView != nullptr && IsFrameMessagingEnabled())
            fView->ListenToFrameMessage(this, VFrameMessage(fMessageID));
        fClosePending = true;   // the list closed itself; it goes at the next idle
        return true;
    }
    if (inID == kMessage_Cancel) {
        fClosePending = true;
        return true;
    }
    return false;
}

void VGridDropDown::DoFrameIdle()
{
    if (fList)
        fList->ProcessIdle();
    // Runs after ProcessIdle, so a close requested during that call is completed in the same pass.
    if (fClosePending) {
        fList.reset();
        fClosePending = false;
        SetActive(false);
    }
}

// An exclusive control takes the whole width, so a click anywhere across the cell opens the list;
// otherwise only the arrow's width reacts. The arrow's width is rounded up, and is 16 without a
// look.
void VGridDropDown::AdjustControlSize(int32_t inWidth, int32_t inHeight)
{
    const double arrow = sLook != nullptr ? sLook->GetPopUpArrowWidth() : 16;
    fWidth = fExclusive ? inWidth : int32_t(std::ceil(arrow));
    fHeight = inHeight;
}

void VGridDropDown::GetBestSize(int32_t& outWidth, int32_t& outHeight) const
{
    // Four points of margin each side of the text, two above and below.
    const double arrow = sLook != nullptr ? sLook->GetPopUpArrowWidth() : 16;
    // An empty title counts as 0 by 0. A title of 40.2 by 14 with an arrow of 16 gives 65 by 18.
    const VRect title = fTitle.IsEmpty() ? VRect{} : MeasureTitle();
    outWidth = int32_t(std::ceil(title.width + arrow + 8));
    outHeight = int32_t(std::ceil(title.height + 4));
}

void VGridDropDown::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    VRect rect = inBounds;
    rect.height -= 1;
    // Done before the look is tested, since hit testing uses this size even when nothing is drawn.
    AdjustControlSize(int32_t(inBounds.width), int32_t(rect.height));
    if (sLook == nullptr)
        return;
    // Disabled comes before hot, and hot before selected. A hot button uses the plain text colour
    // even in a selected row.
    const int32_t state = !fEnabled ? 3 : (fHot ? 5 : (fSelected ? 6 : 0));
    const VColor color = fHot && fDisplayer != nullptr ? fDisplayer->GetTextColor() : RowTextColor();
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    sLook->DrawPopUpButton(ioContext, state, rect, fTitle, fFont, color);
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// VGridToggleButton

VGridToggleButton::VGridToggleButton(VGridView* inView, VGridCellDisplayer* inDisplayer,
                                     VGridListDataProvider* inProvider)
    : VGridControl(inDisplayer), fView(inView), fProvider(inProvider)
{
    fWidth = 50;
    fHeight = 16;
    fHPlacement = 2;
    fVPlacement = 1;
    fMessageID = kMessage_ToggleButton;
    fPayload = std::make_unique<VLong>(0);
}

bool VGridToggleButton::DoClic(const VPoint&, int32_t, uint32_t)
{
    SendValueMessage();
    return true;
}

// Moves to the next unit. It needs the list that UpdateUnits fills, and answers false while that
// list is empty.
bool VGridToggleButton::UpdateValue(VGridCellValue& ioValue) const
{
    if (fUnits.empty())
        return false;
    const int32_t count = int32_t(fUnits.size());
    int32_t unit = ioValue.GetUnit();
    if (unit < 0)
        unit = 0;
    // Units count from 1 and wrap round: with three units 1 gives 2 and 3 gives 1. No unit, 0 or
    // negative, gives 1.
    ioValue.SetUnit(unit % count + 1);
    return true;
}

void VGridToggleButton::SetValue(const VGridCellValue* inValue, bool)
{
    fPayload = std::make_unique<VLong>(inValue != nullptr ? inValue->GetUnit() : 0);
}

void VGridToggleButton::UpdateUnits()
{
    if (fProvider == nullptr)
        return;
    // Cleared only after the provider test, so without a provider the units held stay.
    fUnits.clear();
    const VGridFormat* format = fDisplayer != nullptr ? fDisplayer->GetFormat() : nullptr;
    const VGridFormat none;
    VGridListDataProvider::Values* values = nullptr;
    bool handedOver = false;
    fProvider->GetUnitValues(fView, format != nullptr ? *format : none, values, handedOver);
    if (values != nullptr) {
        fUnits = *values;
        if (handedOver)
            delete values;
    }
}

// Measures every unit, not just the one shown, so the button keeps its width while the units are
// stepped through. The minimum is 50, with 6 added to each text.
void VGridToggleButton::AdjustControlSize(int32_t, int32_t inHeight)
{
    double widest = 50;
    VRefPtr<VFont> font = AdoptRef(GridCellUtils::RetainFont(fFont));
    for (const VString& unit : fUnits)
        widest = std::max(widest, VTextLayout(unit, font.Get()).GetBounds().width + 6);
    fWidth = int32_t(std::ceil(widest));
    fHeight = inHeight;
}

VString VGridToggleButton::GetLabel() const
{
    const int32_t unit = fPayload->GetLong();
    // A unit of 0, or one past the list, gives an empty label.
    return unit >= 1 && size_t(unit) <= fUnits.size() ? fUnits[size_t(unit - 1)] : VString();
}

void VGridToggleButton::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    // The order matters: the units decide the width, and the width decides the rectangle taken
    // from GetCtrlRect below.
    UpdateUnits();
    AdjustControlSize(int32_t(inBounds.width), int32_t(inBounds.height));
    if (sLook == nullptr)
        return;
    const VRect control = GetCtrlRect(inBounds);
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.ClipRect(control);
    const VColor color = fDisplayer != nullptr ? fDisplayer->GetTextColor() : VColor(0, 0, 0);
    sLook->DrawPushButton(ioContext, fHot ? 5 : 0, control.Inset(0, 1), GetLabel(), fFont, color);
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// VGridAlternateButton

VGridAlternateButton::VGridAlternateButton(VGridCellDisplayer* inDisplayer) : VGridControl(inDisplayer)
{
    fTitle = VString("...");
    fWidth = 20;
    fHeight = 16;
    fHPlacement = 2;
    fVPlacement = 1;
    fMessageID = kMessage_AlternateButton;
}

bool VGridAlternateButton::DoClic(const VPoint&, int32_t, uint32_t)
{
    SendValueMessage();
    return true;
}

void VGridAlternateButton::AdjustControlSize(int32_t, int32_t inHeight)
{
    // The width follows the title with 6 added, but never falls below 20.
    fWidth = int32_t(std::ceil(std::max(MeasureTitle().width + 6, 20.0)));
    fHeight = inHeight;
}

void VGridAlternateButton::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    AdjustControlSize(int32_t(inBounds.width), int32_t(inBounds.height));
    if (sLook == nullptr)
        return;
    const VRect control = GetCtrlRect(inBounds);
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds);
    ioContext.ClipRect(control);
    const VColor color = fDisplayer != nullptr ? fDisplayer->GetTextColor() : VColor(0, 0, 0);
    sLook->DrawPushButton(ioContext, fHot ? 5 : 0, control.Inset(0, 1), fTitle, fFont, color);
    (void)ioContext.RestoreContext();
}

// ---------------------------------------------------------------------------
// VGridTreeItem

VGridTreeItem::VGridTreeItem(VGridCellDisplayer* inDisplayer) : VGridControl(inDisplayer)
{
    fWidth = 14;
    fHeight = 16;
    fHPlacement = 0;
    fVPlacement = 1;
    fMessageID = kMessage_TreeItem;
    fPayload = std::make_unique<VBoolean>(false);
}

// The text always goes to the right of the control. With the width of 14 a cell must be more than
// 21 wide: 22 less the borders is 18, which leaves a text width of 1.
bool VGridTreeItem::GetTextRect(const VRect& inBounds, VRect& outRect) const
{
    const VRect area = inBounds.Inset(2, 2);
    if (area.width <= fWidth + 3)
        return false;
    outRect = area;
    outRect.x += fWidth + 3;
    outRect.width -= fWidth + 3;
    return true;
}

bool VGridTreeItem::DoClic(const VPoint&, int32_t, uint32_t inModifiers)
{
    if (!fPayload)
        return false;
    // Until the next SetValue or SetCollapsed the payload holds the click's 0x08 modifier bit
    // instead of the collapsed state, so the receiver must read it before either is called.
    fPayload = std::make_unique<VBoolean>((inModifiers & 0x08) != 0);
    SendValueMessage();
    return true;
}

void VGridTreeItem::SetValue(const VGridCellValue* inValue, bool)
{
    fPayload = std::make_unique<VBoolean>(inValue != nullptr && !inValue->IsNull() && inValue->GetBoolean());
}

void VGridTreeItem::SetCollapsed(bool inCollapsed) { fPayload = std::make_unique<VBoolean>(inCollapsed); }

void VGridTreeItem::Draw(VGraphicContext& ioContext, const VRect& inBounds)
{
    // The payload is the source and fCollapsed a copy, refreshed at each draw even without a look.
    fCollapsed = fPayload->GetBoolean();
    if (sLook == nullptr)
        return;
    ioContext.SaveContext();
    ioContext.ClipRect(inBounds.Inset(2, 2));
    // Collapsed gives 0, or 5 when hot; expanded gives 6, or 10 when hot. The enabled and selected
    // flags do not change the drawing.
    const int32_t state = fCollapsed ? (fHot ? 5 : 0) : (fHot ? 10 : 6);
    sLook->DrawDisclosure(ioContext, state, GetCtrlRect(inBounds));
    (void)ioContext.RestoreContext();
}
