/*
 * Draws a list of items as a scrolling grid of cells and tracks which item is current and which
 * are selected. The base grid turns indexes into cell rectangles and points into indexes, both
 * through the same count of cells per line, and calls hooks to paint a cell and to end a draw. The
 * chooser fills those hooks, keeps the selection as flags on the items with a summary of first,
 * last and count, and hands clipboard, drag and thumbnail work to handlers. After the flags
 * change, the summary must be recounted before the selection is read.
 */
#include "forms/objects/VAdvancedChooser.h"

#include <algorithm>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrap.h"

using namespace ovak;

namespace {

// The constructor and SetCellSize both pass cell sides through here, because PerLine and
// ItemIndexFromPoint divide by them.
int16_t AtLeastMinimum(int16_t inSize) { return std::max<int16_t>(inSize, _VChooser::kMinCellSize); }

}   // namespace

// ---------------------------------------------------------------------------
// The grid

_VChooser::_VChooser(int16_t inCellWidth, int16_t inCellHeight, bool inAllowNoCurrent)
    : VUserFrame(VRect{0, 0, 100, 100}), fCellWidth(AtLeastMinimum(inCellWidth)),
      fCellHeight(AtLeastMinimum(inCellHeight)), fAllowNoCurrent(inAllowNoCurrent)
{}

// Keeps the caller's vector by pointer, so it must stay alive while the grid shows it. An empty
// list still gets current index 0, so the index has to be checked against the count before use.
void _VChooser::SetList(std::vector<VAdvancedChooserItem*>* inList)
{
    SetVirtualPos(VPoint{0, 0});
    fList = inList;
    fCurrent = inList != nullptr ? 0 : -1;
    Redraw();
}

void _VChooser::SetCellSize(int16_t inWidth, int16_t inHeight)
{
    fCellWidth = AtLeastMinimum(inWidth);
    fCellHeight = AtLeastMinimum(inHeight);
    Redraw();
}

void _VChooser::SetGrowMode(int16_t inMode)
{
    fGrowMode = inMode;
    Redraw();
}

// Only mode 0 paints the colour. No redraw is requested here, unlike in the other setters.
void _VChooser::SetBackgroundColor(int16_t inMode, const VColor& inColor)
{
    fBackgroundMode = inMode;
    fBackground = inColor;
}

// Counts whole cells across the direction that does not grow: along the width in grow mode 0, else
// along the height. A width of 100 with cells of 30 gives 3. The floor of 1 keeps the divisions by
// this count valid when the view is smaller than a cell.
int32_t _VChooser::PerLine() const
{
    const VRect bounds = GetLocalBounds();
    const double extent = fGrowMode == 0 ? bounds.width : bounds.height;
    const int16_t cell = fGrowMode == 0 ? fCellWidth : fCellHeight;
    return std::max<int32_t>(1, int32_t(extent / cell));
}

void _VChooser::GetRowCols(int32_t& outRows, int32_t& outColumns) const
{
    const int32_t per = PerLine();
    // Rounds up so that a part-filled last line counts: 10 items at 3 per line give (10 + 2) / 3 =
    // 4 lines, and no items give 0.
    const int32_t lines = (GetCount() + per - 1) / per;
    if (fGrowMode == 0) {
        outRows = lines;
        outColumns = per;
    } else {
        outRows = per;
        outColumns = lines;
    }
}

// Only the growing direction is measured from the cells; the other takes the size of the view, so
// there is nothing to scroll to that way.
VPoint _VChooser::GetVirtualSize() const
{
    int32_t rows = 0, columns = 0;
    GetRowCols(rows, columns);
    const VRect bounds = GetLocalBounds();
    if (fGrowMode == 0)
        return VPoint{bounds.width, double(rows) * fCellHeight};
    return VPoint{double(columns) * fCellWidth, bounds.height};
}

int32_t _VChooser::ItemIndexFromPoint(const VPoint& inPoint) const
{
    // The point comes in view coordinates; adding the scroll position gives its place in the whole
    // grid.
    const VPoint at{inPoint.x + GetVirtualPos().x, inPoint.y + GetVirtualPos().y};
    // Points left of or above the grid hit nothing.
    if (at.x < 0 || at.y < 0)
        return -1;
    const int32_t per = PerLine();
    // The division drops fractions toward zero, so a slightly negative position would land in the
    // first cell if it had not been turned away above.
    const int32_t across = fGrowMode == 0 ? int32_t(at.x) / fCellWidth : int32_t(at.y) / fCellHeight;
    const int32_t along = fGrowMode == 0 ? int32_t(at.y) / fCellHeight : int32_t(at.x) / fCellWidth;
    // The strip left over beside the last whole cell belongs to no item. With 3 cells of 30 in a
    // width of 100, x = 95 gives 3 here; without this test it would hit the first item of the next
    // line.
    if (across >= per)
        return -1;
    // Multiplied in 64 bits, since a far scroll position could overflow 32 bits before the
    // comparison with the count.
    const int64_t index = int64_t(across) + int64_t(per) * along;
    return index < GetCount() ? int32_t(index) : -1;
}

// The reverse of ItemIndexFromPoint, in view coordinates. In grow mode 0 with 3 per line and cells
// of 30 by 40, index 7 is across 1, along 2, so it lies at (30, 80) less the scroll position.
VRect _VChooser::GetCellRect(int32_t inIndex) const
{
    const int32_t per = PerLine();
    const int32_t across = inIndex % per, along = inIndex / per;
    const double x = fGrowMode == 0 ? double(across) * fCellWidth : double(along) * fCellWidth;
    const double y = fGrowMode == 0 ? double(along) * fCellHeight : double(across) * fCellHeight;
    return VRect{x - GetVirtualPos().x, y - GetVirtualPos().y, double(fCellWidth), double(fCellHeight)};
}

// Compares pointers, not contents, and gives the first match.
int32_t _VChooser::FindPos(const VAdvancedChooserItem* inItem) const
{
    if (fList == nullptr)
        return -1;
    auto it = std::find(fList->begin(), fList->end(), inItem);
    return it == fList->end() ? -1 : int32_t(it - fList->begin());
}

// An item that is not in the list is left alone, even with inDestroy.
void _VChooser::Delete(VAdvancedChooserItem* inItem, bool inDestroy)
{
    const int32_t pos = FindPos(inItem);
    if (pos < 0)
        return;
    fList->erase(fList->begin() + pos);
    // When the current index falls off the end it moves to the new last item, or to -1 once the
    // list is empty.
    if (fCurrent >= GetCount())
        fCurrent = GetCount() - 1;
    if (inDestroy)
        delete inItem;
    Redraw();
}

// Scrolls by the least amount, in the growing direction only. The cell rectangle already has the
// scroll position taken off, so its overhang is the distance to move: a bottom at 120 in a view
// 100 high adds 20, a top at -20 takes 20 off.
void _VChooser::ScrollToShow(int32_t inIndex)
{
    const VRect cell = GetCellRect(inIndex);
    const VRect view = GetLocalBounds();
    VPoint pos = GetVirtualPos();
    if (fGrowMode == 0) {
        if (cell.y < 0)
            pos.y += cell.y;
        else if (cell.GetBottom() > view.height)
            pos.y += cell.GetBottom() - view.height;
    } else {
        if (cell.x < 0)
            pos.x += cell.x;
        else if (cell.GetRight() > view.width)
            pos.x += cell.GetRight() - view.width;
    }
    SetVirtualPos(pos);
}

void _VChooser::SetCurrentByIndex(int32_t inIndex, bool inScroll)
{
    if (fList == nullptr || inIndex == fCurrent)
        return;
    // An index outside the list means no current item where that is allowed; otherwise the current
    // one stays.
    if (inIndex < 0 || inIndex >= GetCount()) {
        if (fAllowNoCurrent)
            fCurrent = -1;
        Redraw();
        return;
    }
    fCurrent = inIndex;
    if (inScroll && inIndex != 0)
        ScrollToShow(inIndex);
    Redraw();
}

void _VChooser::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    (void)inRegion;
    Draw(ioContext);
}

void _VChooser::Draw(VGraphicContext& ioContext)
{
    const VRect view = GetLocalBounds();
    if (fBackgroundMode == 0) {
        ioContext.SetFillColor(fBackground);
        ioContext.FillRect(view);
    }
    for (int32_t i = 0; i < GetCount(); ++i) {
        const VRect cell = GetCellRect(i);
        // Cells wholly outside the visible area are skipped.
        if (cell.GetBottom() <= 0 || cell.GetRight() <= 0 || cell.y >= view.height || cell.x >= view.width)
            continue;
        DoPaintOne(ioContext, cell, (*fList)[size_t(i)], i == fCurrent, false);
    }
    ++fDrawCount;
    // Called after the cells, so during the first draw the chooser still sees that no draw has
    // been completed.
    DoDrawDone();
}

// ---------------------------------------------------------------------------
// The advanced chooser

VAdvancedChooser::VAdvancedChooser() : _VChooser(10, 10, false) {}

// The provider is forgotten before it is told, so whatever it calls on the chooser from the notice
// does not come back to it.
VAdvancedChooser::~VAdvancedChooser()
{
    if (IAdvancedChooserDataProvider* provider = fProvider) {
        fProvider = nullptr;
        provider->IAdvancedChooser_ChooserDestroyed(this);
    }
}

// List mode uses one cell per row, as wide as the view at the time of the call and 64 high. The
// width is clamped because a value past 32767 does not fit the 16-bit cell size.
void VAdvancedChooser::SetDisplayMode(int16_t inMode)
{
    fDisplayMode = inMode;
    if (inMode == kMode_List)
        SetCellSize(int16_t(std::clamp<double>(GetLocalBounds().width, 1, 32767)), 64);
    else
        SetCellSize(fThumbWidth, fThumbHeight);
    // Items whose thumbnail is out of date lose it.
    if (fList != nullptr)
        for (VAdvancedChooserItem* item : *fList)
            if (item != nullptr && item->DoSetDirty())
                item->SetCachedThumbnail(nullptr);
}

// In list mode the sizes are only remembered; SetDisplayMode applies them on leaving it.
void VAdvancedChooser::SetImagetteSize(int16_t inWidth, int16_t inHeight)
{
    fThumbWidth = AtLeastMinimum(inWidth);
    fThumbHeight = AtLeastMinimum(inHeight);
    if (fDisplayMode != kMode_List)
        SetCellSize(fThumbWidth, fThumbHeight);
}

void VAdvancedChooser::GetThumbSizes(int32_t& outWidth, int32_t& outHeight) const
{
    // A square taken from the cell width alone, fraction dropped: a width of 110 gives 83.
    outWidth = outHeight = int32_t(0.76 * fCellWidth);
}

// While live, GetThumbnail hands out cached pictures only; the redraw at the end fetches those
// that were passed over.
void VAdvancedChooser::SetLiveScrolling(bool inLive)
{
    fLive = inLive;
    if (!inLive)
        Redraw();
}

VAdvancedChooserItem* VAdvancedChooser::GetCurrentItem() const
{
    return fCurrent >= 0 && fCurrent < GetCount() ? (*fList)[size_t(fCurrent)] : nullptr;
}

// Rebuilds the summary from the item flags; items 2, 5 and 6 selected give first 2, last 6, count
// 3. Every change of the flags needs this call, because BuildSelection stops at the count.
void VAdvancedChooser::RecountSelection()
{
    fFirst = fLast = -1;
    fSelectedCount = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if ((*fList)[size_t(i)] == nullptr || !(*fList)[size_t(i)]->IsSelected())
            continue;
        if (fFirst < 0)
            fFirst = i;
        fLast = i;
        ++fSelectedCount;
    }
}

void VAdvancedChooser::DeselectAll()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (VAdvancedChooserItem* item = (*fList)[size_t(i)])
            item->SetSelected(false);
    RecountSelection();
    Redraw();
}

// Also moves the anchor for later shift clicks. It neither changes the current item nor redraws;
// the callers do that.
void VAdvancedChooser::SelectOnly(int32_t inIndex)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (VAdvancedChooserItem* item = (*fList)[size_t(i)])
            item->SetSelected(i == inIndex);
    RecountSelection();
    fAnchor = inIndex;
}

// Gives the selected items in list order and stops once fSelectedCount are found, so a count that
// is too low would cut the result short. The pointers still belong to the list.
int32_t VAdvancedChooser::BuildSelection(std::vector<VAdvancedChooserItem*>& outSelection) const
{
    outSelection.clear();
    for (int32_t i = 0; i < GetCount() && int32_t(outSelection.size()) < fSelectedCount; ++i)
        if ((*fList)[size_t(i)] != nullptr && (*fList)[size_t(i)]->IsSelected())
            outSelection.push_back((*fList)[size_t(i)]);
    return int32_t(outSelection.size());
}

// Saves the present summary as it compares, so a second call with no change between gives false.
bool VAdvancedChooser::CheckSelectionIsChanged()
{
    const bool changed = fFirst != fSavedFirst || fLast != fSavedLast || fSelectedCount != fSavedCount;
    fSavedFirst = fFirst;
    fSavedLast = fLast;
    fSavedCount = fSelectedCount;
    return changed;
}

void VAdvancedChooser::DoLeftMouse(const VPoint& inPoint, uint32_t inModifiers)
{
    // Set again below only when the press lands on one of several selected items. Narrowing to
    // that item then waits for DoLeftMouseUp, since doing it now would lose the selection a drag
    // should carry.
    fPressedSelected = -1;
    const int32_t index = ItemIndexFromPoint(inPoint);
    const bool shift = (inModifiers & kModifier_Shift) != 0;
    const bool command = (inModifiers & kModifier_Command) != 0;
    if (index >= 0) {
        VAdvancedChooserItem* item = (*fList)[size_t(index)];
        // Without an anchor a shift click falls through to the cases below.
        if (shift && fMultiple && fAnchor >= 0) {
            // The range between the anchor and the clicked item; the anchor stays.
            const int32_t from = std::min(fAnchor, index), to = std::max(fAnchor, index);
            // Replaces the selection instead of adding to it: with anchor 5, a shift click on 2
            // selects 2 to 5, and a following one on 8 selects 5 to 8.
            for (int32_t i = 0; i < GetCount(); ++i)
                if (VAdvancedChooserItem* each = (*fList)[size_t(i)])
                    each->SetSelected(i >= from && i <= to);
            RecountSelection();
        } else if (command && fMultiple) {
            if (item != nullptr)
                item->SetSelected(!item->IsSelected());
            RecountSelection();
            fAnchor = index;
        } else if (fScrap != nullptr && fMultiple && item != nullptr && item->IsSelected() && fSelectedCount > 1) {
            // The selection may be dragged as it is.
            fPressedSelected = index;
            fAnchor = index;
        } else {
            SelectOnly(index);
        }
        // No scrolling here, so the grid does not move under the mouse.
        SetCurrentByIndex(index, false);
    } else if (fAllowNoCurrent) {
        DeselectAll();
        SetCurrentByIndex(-1, false);
    }
    Redraw();
}

// The result tells whether the key was used up, not whether anything moved: a missing list or a
// move past either end still gives true.
bool VAdvancedChooser::DoChooserKey(uint16_t inKeyCode, uint32_t inModifiers)
{
    if (fList == nullptr)
        return true;
    const int32_t count = GetCount();
    const int32_t per = PerLine();
    int32_t target = fCurrent;
    switch (inKeyCode) {
        case kKey_Tab:
            target = (inModifiers & kModifier_Shift) != 0 ? fCurrent - 1 : fCurrent + 1;
            break;
        case kKey_PageUp:
        case kKey_Home:
            target = 0;
            break;
        case kKey_PageDown:
            target = count - 1;
            break;
        case kKey_Left:
            target = fCurrent - 1;
            break;
        case kKey_Up:
            // One line back: with 3 per line in grow mode 0, item 4 goes to 1, while item 1 gives
            // -2 and is refused below.
            target = fCurrent - per;
            break;
        case kKey_Right:
            target = fCurrent + 1;
            break;
        case kKey_Down:
            target = fCurrent + per;
            break;
        case kKey_Return:
        case kKey_Enter:
            return true;
        default:
            return false;
    }
    // A move out of the list, or to the item already current, does nothing.
    if (target < 0 || target >= count || target == fCurrent)
        return true;
    // The current item is set first, with scrolling, then becomes the sole selection; shift does
    // not extend a range from the keyboard.
    SetCurrentByIndex(target, true);
    SelectOnly(target);
    Redraw();
    // Called last, so the handler finds the current item, selection and anchor already updated.
    if (fOnSelectionChange)
        fOnSelectionChange();
    return true;
}

uint32_t VAdvancedChooser::GetEditCommandStatus() const
{
    // With an interaction handler its answer is final, and the rules below do not apply.
    if (fInteraction != nullptr) {
        std::vector<VAdvancedChooserItem*> selection;
        (void)BuildSelection(selection);
        return fInteraction->IAdvancedChooser_GetEditCommandsStatus(const_cast<VAdvancedChooser*>(this), selection);
    }
    if (fScrap == nullptr)
        return kStatus_Copy | kStatus_Paste;
    uint32_t status = kStatus_Paste | (GetCount() > 0 ? uint32_t(kStatus_SelectAll) : 0u);
    if (fSelectedCount > 0)
        status |= kStatus_Cut | kStatus_Copy | kStatus_Clear;
    return status;
}

// False only without a scrap handler; an empty selection counts as handled though nothing is
// copied.
bool VAdvancedChooser::DoCopy(VScrap* ioScrap)
{
    if (fScrap == nullptr)
        return false;
    std::vector<VAdvancedChooserItem*> selection;
    if (BuildSelection(selection) > 0)
        fScrap->IAdvancedChooser_PutSelectionToScrap(this, selection, ioScrap);
    return true;
}

bool VAdvancedChooser::DoCut(VScrap* ioScrap)
{
    if (fScrap == nullptr)
        return false;
    std::vector<VAdvancedChooserItem*> selection;
    if (BuildSelection(selection) > 0) {
        // The copy must come first, as the clear may remove the very items the selection points
        // to. The chooser itself takes nothing out of the list.
        fScrap->IAdvancedChooser_PutSelectionToScrap(this, selection, ioScrap);
        fScrap->IAdvancedChooser_DoClear(this, selection);
    }
    return true;
}

bool VAdvancedChooser::DoPaste(VScrap* inScrap)
{
    if (fScrap == nullptr)
        return false;
    fScrap->IAdvancedChooser_DoPaste(this, inScrap);
    return true;
}

bool VAdvancedChooser::DoClear()
{
    if (fScrap == nullptr)
        return false;
    std::vector<VAdvancedChooserItem*> selection;
    if (BuildSelection(selection) > 0)
        fScrap->IAdvancedChooser_DoClear(this, selection);
    return true;
}

bool VAdvancedChooser::DoSelectAll()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (VAdvancedChooserItem* item = (*fList)[size_t(i)])
            item->SetSelected(true);
    RecountSelection();
    Redraw();
    return true;
}

bool VAdvancedChooser::DoAcceptDrop(const VScrap& inScrap) const
{
    return fScrap != nullptr && fScrap->IAdvancedChooser_AcceptDrop(const_cast<VAdvancedChooser*>(this), inScrap);
}

// Finishes a click that DoLeftMouse put off. The index is checked again because the list may have
// shrunk since the press.
bool VAdvancedChooser::DoLeftMouseUp()
{
    const int32_t pressed = fPressedSelected;
    fPressedSelected = -1;
    if (pressed < 0 || pressed >= GetCount())
        return false;
    SelectOnly(pressed);
    Redraw();
    return true;
}

bool VAdvancedChooser::CanStartDrag(const VPoint& inPoint) const
{
    return fScrap != nullptr && ItemIndexFromPoint(inPoint) >= 0;
}

bool VAdvancedChooser::BuildDrag(VScrap& ioScrap, VRefPtr<VPictureData>& outImage)
{
    // The press became a drag: the selection stays as it was.
    fPressedSelected = -1;
    outImage = nullptr;
    std::vector<VAdvancedChooserItem*> selection;
    if (fScrap == nullptr || BuildSelection(selection) == 0)
        return false;
    fScrap->IAdvancedChooser_PutSelectionToScrap(this, selection, &ioScrap);
    // A handler that put nothing on the scrap cancels the drag before an image is asked for.
    if (ioScrap.GetKinds().empty())
        return false;
    fScrap->IAdvancedChooser_BuildDragImage(this, selection, outImage);
    return true;
}

// The result is not the caller's to release. A picture that may not be cached is held only in
// fScratch, until the next such fetch, so it should be drawn at once.
VPictureData* VAdvancedChooser::GetThumbnail(VAdvancedChooserItem* inItem)
{
    if (inItem == nullptr)
        return nullptr;
    if (VPictureData* cached = inItem->GetCachedThumbnail())
        return cached;
    // Cached pictures are returned above even now; only new fetches wait for the end of live
    // scrolling and of the first draw.
    if (fLive || !fDrawnOnce)
        return nullptr;
    int32_t width = 0, height = 0;
    GetThumbSizes(width, height);
    bool cacheable = false;
    ++fFetches;
    VRefPtr<VPictureData> picture =
        fProvider != nullptr
            ? AdoptRef(fProvider->IAdvancedChooser_GetThumbnail(this, inItem, width, height, cacheable))
            : AdoptRef(inItem->DoGetThumbnail(width, height, cacheable));
    // A picture without size counts as none.
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return nullptr;
    if (cacheable) {
        // The local reference ends with this return, so the item must hold its own for the
        // returned pointer to stay valid.
        inItem->SetCachedThumbnail(picture.Get());
        return picture.Get();
    }
    fScratch = picture;
    return fScratch.Get();
}

VString VAdvancedChooser::GetTitle(VAdvancedChooserItem* inItem) const
{
    if (inItem == nullptr)
        return VString();
    return fProvider != nullptr ? fProvider->IAdvancedChooser_GetTitle(const_cast<VAdvancedChooser*>(this), inItem)
                                : inItem->DoGetTitle();
}

void VAdvancedChooser::DoPaintOne(VGraphicContext& ioContext, const VRect& inCell, VAdvancedChooserItem* inItem,
                                  bool inIsCurrent, bool inFlag)
{
    (void)inIsCurrent;
    (void)inFlag;
    if (!fVisible || fDisplayMode == kMode_List || inItem == nullptr)
        return;
    const VRect inner = inCell.Inset(3, 3);
    // A square at the top of the cell, with the title below it. A cell of 100 by 120 at the origin
    // gives a picture area of 84 by 84 at (8, 8) and a title 22 high from y = 95.
    const VRect pictureArea = VRect{inner.x, inner.y, inner.width, inner.width}.Inset(5, 5);
    VRect title{inner.x + 1, pictureArea.GetBottom() + 3, inner.width - 2,
                inner.GetBottom() - pictureArea.GetBottom() - 3};
    title = title.Inset(2, 0);
    if (inItem->IsSelected()) {
        ioContext.SetFillColor(VColor(0x3D, 0x7E, 0xDB));
        ioContext.FillRoundRect(inner, 4, 4);
        // The white shape, one pixel smaller on each side, leaves only a blue outline of the
        // first.
        ioContext.SetFillColor(VColor(0xFF, 0xFF, 0xFF));
        ioContext.FillRoundRect(inner.Inset(1, 1), 4, 4);
    }
    if (VPictureData* picture = GetThumbnail(inItem)) {
        const double w = std::min<double>(picture->GetWidth(), pictureArea.width);
        const double h = std::min<double>(picture->GetHeight(), pictureArea.height);
        // Centres the picture and drops the fraction to start on a whole pixel: 51 wide in an area
        // of 84 from x = 8 gives 24.5, so 24.
        const VRect frame{double(int32_t(pictureArea.x + (pictureArea.width - w) / 2)),
                          double(int32_t(pictureArea.y + (pictureArea.height - h) / 2)), w, h};
        picture->Draw(ioContext, frame, nullptr);
    }
    const VString text = GetTitle(inItem);
    // A cell too low for its width leaves no room under the picture, and the title is then
    // skipped.
    if (!text.IsEmpty() && !title.IsEmpty()) {
        ioContext.SetTextColor(VColor(0, 0, 0));
        ioContext.DrawTextBox(text, title, AL_CENTER, false);
    }
}

void VAdvancedChooser::DoDrawDone()
{
    // Thumbnails are fetched from the second draw on.
    if (!fDrawnOnce) {
        // Set before the redraw is asked for, so the next draw does not ask for another.
        fDrawnOnce = true;
        fRedrawPending = true;
        Redraw();
    }
}

bool VAdvancedChooser::DoMouseDown(const VPoint& inPoint, const VMouseInfo& inInfo)
{
    DoLeftMouse(inPoint, inInfo.fModifiers & (kModifier_Command | kModifier_Shift));
    return true;
}

bool VAdvancedChooser::DoKeyDown(const VKeyEvent& inEvent)
{
    // The toolbox's key codes to the chooser's.
    static constexpr struct {
        uint16_t fToolbox, fChooser;
    } kKeys[] = {{48, kKey_Tab},       {36, kKey_Return}, {76, kKey_Enter},     {116, kKey_PageUp},
                 {121, kKey_PageDown}, {123, kKey_Left},  {126, kKey_Up},       {124, kKey_Right},
                 {125, kKey_Down},     {115, kKey_Home},  {51, kKey_Backspace}, {117, kKey_Delete}};
    for (const auto& key : kKeys) {
        if (key.fToolbox != inEvent.GetKeyCode())
            continue;
        const uint32_t modifiers = inEvent.GetModifiers() & (kModifier_Command | kModifier_Shift);
        if (fInteraction != nullptr)
            return fInteraction->IAdvancedChooser_DoKey(this, key.fChooser, modifiers);
        // Backspace and Delete are in the table but DoChooserKey has no case for them, so without
        // an interaction handler they are reported as not handled.
        return DoChooserKey(key.fChooser, modifiers);
    }
    return false;
}
