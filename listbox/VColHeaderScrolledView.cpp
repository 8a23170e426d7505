// The header strips of the grid (see the header).
#include "listbox/VColHeaderScrolledView.h"

#include <algorithm>
#include <memory>

#include "listbox/IGridViewController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/gui/VListHeader.h"

using namespace ovak;

namespace {

// A hierarchical view without fixed columns still counts its first column as fixed, so that
// column's item cannot be moved.
int32_t FixedCount(const VGridView& inView)
{
    const int32_t fixed = inView.GetFixedColumnCount();
    return fixed == 0 && inView.IsHierarchical() ? 1 : fixed;
}

}   // namespace

// Group 0 is the strip of the locked columns; any other group gets the frame of the scrolling
// columns.
VColHeaderScrolledView::VColHeaderScrolledView(VGridView* inView, int32_t inGroup)
    : VCellScrolledView(inView, inGroup == 0 ? kCellFrame_ForeColHeader : kCellFrame_ColHeader, inGroup,
                        kCellBand_Header),
      fGridView(inView), fGroup(inGroup)
{}

void VColHeaderScrolledView::SetVirtualSizeBy(double inDw, double inDh, bool inRedraw)
{
    // The base call comes first here and in the two methods below, because PlaceListHeader reads
    // the position, size and bounds back from this view.
    VCellScrolledView::SetVirtualSizeBy(inDw, inDh, inRedraw);
    PlaceListHeader();
}

void VColHeaderScrolledView::SetVirtualPosBy(double inDx, double inDy, bool inRedraw)
{
    VCellScrolledView::SetVirtualPosBy(inDx, inDy, inRedraw);
    PlaceListHeader();
}

void VColHeaderScrolledView::SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw)
{
    VCellScrolledView::SetCoordsBy(inDx, inDy, inDw, inDh, inRedraw);
    PlaceListHeader();
}

// The list header spans the strip's virtual width at the strip's height,
// placed at minus the virtual position so that it scrolls with the cells.
void VColHeaderScrolledView::PlaceListHeader()
{
    if (fListHeader == nullptr)
        return;
    // Scrolled by 120 with a virtual width of 800 and a strip height of 20, the list header is
    // placed at -120, 0 and measures 800 by 20.
    const VRect want{-GetVirtualPos().x, 0, GetVirtualSize().x, GetBounds().height};
    fListHeader->SetBounds(want, false);
}

// Creates the list header on the first call and does nothing on later ones. Until then the placing
// and synchronizing methods return early on the null pointer.
void VColHeaderScrolledView::DoFinalizeInit()
{
    if (fListHeader != nullptr)
        return;
    auto header = std::make_unique<VListHeader>();
    header->SetOptions(255);
    // Its messages reach the grid view and so the controller.
    header->EnableFrameMessaging();
    // The child list takes ownership, and fListHeader is a plain pointer to that child.
    fListHeader = static_cast<VListHeader*>(AddChild(std::move(header)));
    // Columns that joined the grid before the list header existed have no items yet, so all of
    // them are built now.
    Synchronize(true);
    PlaceListHeader();
}

// Tells whether this strip shows the column. Numbers start at 1, and the one just past the last
// column is accepted as the filler.
bool VColHeaderScrolledView::Holds(int32_t inColumn) const
{
    if (fGridView == nullptr || inColumn < 1 || inColumn > fGridView->GetColumnCount() + 1)
        return false;
    // The second test keeps the filler out of the locked strip: with 3 columns and a locked count
    // of 5, number 4 would pass the first test alone.
    const bool locked = inColumn <= fGridView->GetLockedColumnCount() && inColumn <= fGridView->GetColumnCount();
    return (fGroup == 0) == locked;
}

// Copies the column's width, limits and flags to the item found by the ID stored in the column.
// Callers make sure that the list header exists; a column without an item is skipped.
void VColHeaderScrolledView::SetFromColumn(int32_t inColumn, const VGridColumn& inObject)
{
    VListHeaderItem* item = fListHeader->GetItemByID(inObject.GetHeaderItemID());
    if (item == nullptr)
        return;
    item->fWidth = inObject.GetWidth();
    // The filler gets wide limits, cannot be resized or moved by the user, and takes its
    // visibility from the layout instead of the hidden flag.
    if (fGridView->IsFakeColumn(inColumn)) {
        item->fMinWidth = 0;
        item->fMaxWidth = 32767;
        item->fResizable = false;
        item->fMovable = false;
        item->fVisible = inObject.IsLayoutVisible();
        return;
    }
    item->fMinWidth = inObject.GetMinWidth();
    item->fMaxWidth = inObject.GetMaxWidth();
    item->fResizable = inObject.IsResizable();
    item->fMovable = inColumn > FixedCount(*fGridView);
    item->fVisible = !inObject.IsHidden();
}

// Inserts at inPlace, which need not be the end, and stores the new ID in the column, since later
// lookups depend on it. Limits and visibility are not set here, so callers run SetFromColumn next.
int32_t VColHeaderScrolledView::AppendColumnItem(int32_t inColumn, VGridColumn* inObject, size_t inPlace)
{
    const bool filler = fGridView->IsFakeColumn(inColumn);
    const VGridHeader* header = filler ? nullptr : inObject->GetHeader();
    const VString title = header != nullptr ? header->GetTitle() : VString();
    const int32_t id = fListHeader->InsertItem(inPlace, title, !filler && inObject->IsResizable(),
                                               !filler && inColumn > FixedCount(*fGridView), inObject->GetWidth());
    inObject->SetHeaderItemID(id);
    return id;
}

// With inRebuild the items are dropped and created again in column order, under newly stored IDs.
// Without it the existing items are only refreshed, and none is added or removed.
void VColHeaderScrolledView::Synchronize(bool inRebuild)
{
    if (fListHeader == nullptr || fGridView == nullptr)
        return;
    if (inRebuild)
        fListHeader->RemoveAllItems();
    const int32_t last = fGridView->GetColumnCount() + 1;   // the filler
    for (int32_t n = 1; n <= last; ++n) {
        if (!Holds(n))
            continue;
        VGridColumn* column = fGridView->GetColumn(n);
        if (inRebuild)
            (void)AppendColumnItem(n, column, fListHeader->GetItemCount());
        SetFromColumn(n, *column);
    }
}

// Expects the new columns to be in the grid already, so the column count includes them. It adds
// just their items where it can and falls back to a full rebuild otherwise.
void VColHeaderScrolledView::SynchronizeInserted(int32_t inAt, int32_t inCount)
{
    if (fListHeader == nullptr || fGridView == nullptr || inCount <= 0)
        return;
    const int32_t count = fGridView->GetColumnCount();
    const int32_t locked = fGridView->GetLockedColumnCount();
    // The shortcut holds only when the whole run lies behind the locked and fixed columns and
    // within the grid. An earlier insertion can shift columns between the strips or change which
    // ones are movable.
    const bool behind = inAt > locked && inAt > FixedCount(*fGridView) && inAt + inCount - 1 <= count;
    if (!behind) {
        Synchronize(true);
        return;
    }
    if (fGroup == 0)
        return;   // the locked strip holds none of them and nothing of its own changed
    // The scrolling strip holds the columns after the locked ones and the
    // filler, one item each in their order.
    const int32_t heldBefore = count - inCount + 1 - std::min(locked, count - inCount);
    // With 10 columns after inserting 2, and 3 locked, the strip should have held 10 - 2 + 1 - 3 =
    // 6 items: five columns and the filler. Any other count means places cannot be worked out from
    // column numbers, so the strip is rebuilt.
    if (int64_t(fListHeader->GetItemCount()) != heldBefore) {
        Synchronize(true);
        return;
    }
    // Going upward keeps each place valid for the next item. With 3 locked columns and an
    // insertion at 5 and 6, the places are 1 and 2, behind column 4 at place 0.
    for (int32_t n = inAt; n < inAt + inCount; ++n) {
        VGridColumn* column = fGridView->GetColumn(n);
        (void)AppendColumnItem(n, column, size_t(n - locked - 1));
        SetFromColumn(n, *column);
    }
}

void VColHeaderScrolledView::SynchronizeColumn(int32_t inColumn)
{
    if (fListHeader == nullptr || fGridView == nullptr || !Holds(inColumn))
        return;
    if (const VGridColumn* column = fGridView->GetColumn(inColumn))
        SetFromColumn(inColumn, *column);
}

void VColHeaderScrolledView::UpdateItem(int32_t inColumn, const VGridHeader* inHeader, bool inShowSort, bool inState)
{
    if (fListHeader == nullptr || fGridView == nullptr || fGridView->IsFakeColumn(inColumn) || inHeader == nullptr)
        return;
    const VGridColumn* column = fGridView->GetColumn(inColumn);
    VListHeaderItem* item = column != nullptr ? fListHeader->GetItemByID(column->GetHeaderItemID()) : nullptr;
    if (item == nullptr)
        return;
    const int32_t order = inHeader->GetSortOrder();
    // Sort order 2 gives indicator 0 and order 1 gives 1; any other order, or a sort that is not
    // shown, gives 2.
    item->fSortIndicator = !inShowSort ? 2 : (order == 2 ? 0 : (order == 1 ? 1 : 2));
    item->fState = inState;
    // A column width of zero or less leaves the item's present width alone.
    if (column->GetWidth() > 0)
        item->fWidth = column->GetWidth();
    item->fVisible = !column->IsHidden();
    item->fTitle = inHeader->GetTitle();
    IGridViewController* controller = fGridView->GetController();
    VString resolved;
    // The title is replaced only when the controller answers kGridCtl_Done; otherwise the header's
    // own text stays.
    if (!item->fTitle.IsEmpty() && controller != nullptr &&
        controller->ResolveStringResource(item->fTitle, resolved) == kGridCtl_Done)
        item->fTitle = resolved;
    VGridFont font;
    inHeader->GetFont(font);
    item->fFontName = font.GetFontName();
    item->fFontSize = font.GetSize();
    VColor color;
    font.GetColor(color);
    // A font color with zero alpha is replaced by black.
    item->fFontColor = color.GetAlpha() != 0 ? color : VColor(0, 0, 0);
    // Alignment 7 is turned into 1 on both axes, and other values pass unchanged.
    item->fHAlignment = font.GetHAlignment() == 7 ? 1 : font.GetHAlignment();
    item->fVAlignment = font.GetVAlignment() == 7 ? 1 : font.GetVAlignment();
}

// Changes the item only; the width stored in the column stays as it is.
void VColHeaderScrolledView::SetColumnWidth(size_t inColumn, int16_t inWidth)
{
    const VGridColumn* column = fGridView != nullptr ? fGridView->GetColumn(int32_t(inColumn)) : nullptr;
    if (fListHeader == nullptr || column == nullptr || !Holds(int32_t(inColumn)))
        return;
    if (VListHeaderItem* item = fListHeader->GetItemByID(column->GetHeaderItemID()))
        item->fWidth = inWidth;
}

// An inColumn of 0 means all columns of this strip. The loop ends at the last real column, so the
// filler keeps its visibility.
void VColHeaderScrolledView::SetColumnVisible(size_t inColumn, bool inVisible)
{
    if (fListHeader == nullptr || fGridView == nullptr)
        return;
    for (int32_t n = 1; n <= fGridView->GetColumnCount(); ++n) {
        if ((inColumn != 0 && size_t(n) != inColumn) || !Holds(n))
            continue;
        if (VListHeaderItem* item = fListHeader->GetItemByID(fGridView->GetColumn(n)->GetHeaderItemID()))
            item->fVisible = inVisible;
    }
}

// The column must already be in the grid, because its position decides whether it is movable or
// the filler. inPlace counts items within this strip, not grid columns.
void VColHeaderScrolledView::InsertColumnItem(size_t inPlace, VGridColumn* inColumn)
{
    if (fListHeader == nullptr || fGridView == nullptr)
        return;
    const int32_t n = fGridView->GetColumnPosition(inColumn);
    (void)AppendColumnItem(n, inColumn, inPlace);
    SetFromColumn(n, *inColumn);
}

// Needs only the stored item ID, so the column may have left the grid already, but the object must
// still exist.
void VColHeaderScrolledView::DeleteColumnItem(const VGridColumn* inColumn)
{
    if (fListHeader != nullptr && inColumn != nullptr)
        fListHeader->RemoveItem(inColumn->GetHeaderItemID());
}

// The item moves under the same ID, so the column's stored ID still finds it.
void VColHeaderScrolledView::MoveColumnItem(const VGridColumn* inColumn, size_t inPlace)
{
    if (fListHeader != nullptr && inColumn != nullptr)
        fListHeader->MoveItem(inColumn->GetHeaderItemID(), inPlace);
}
