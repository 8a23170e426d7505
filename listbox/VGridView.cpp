// The grid view's column list, settings, extra properties and change
// notices. Its stored forms are in VGridViewDescriptions.cpp.
#include "listbox/VGridView.h"

#include <algorithm>

#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridData.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/detail/VGridScrolledView.h"

// Keeps the grid's column list and answers the cell view's questions about column widths and row
// positions. The list ends with a filler entry, so public column numbers are 1-based and exclude
// it, while the cell view's numbers are 0-based and include it. A change to the list goes through
// in a fixed order: the list and block counts first, then the header strips, and the controller
// last, so that it sees a consistent grid. Row geometry comes from the model's row heights when
// there is a model, and from one uniform height otherwise.
VGridView::VGridView(IGridViewController* inController, VGridModel* inModel)
    : ovak::VCellView(ovak::VRect()), fController(inController), fModel(inModel),
      fBackgroundColor(VGridColor::sDefaultBGColor)
{
    // The filler closes the column list: no room until proportional
    // resizing gives it some.
    auto filler = std::make_unique<VFakeColumn>(this);
    filler->Init();
    fColumns.push_back(std::move(filler));
    FinalizeFrames();
    fHeaderStrips[0] = static_cast<VColHeaderScrolledView*>(GetFrame(ovak::kCellFrame_ForeColHeader));
    fHeaderStrips[1] = static_cast<VColHeaderScrolledView*>(GetFrame(ovak::kCellFrame_ColHeader));
    for (VColHeaderScrolledView* strip : fHeaderStrips)
        strip->DoFinalizeInit();
    fRowsHeight.SetTopMargin(2);
    fRowsHeight.SetBottomMargin(2);
    fHeadersHeight.SetTopMargin(1);
    fHeadersHeight.SetBottomMargin(0);
    fHeadersHeight.SetLineHeight(15, 0);
    fHeadersHeight.SetValue(1, kGridHeight_Lines);
    fFootersHeight.SetTopMargin(2);
    fFootersHeight.SetBottomMargin(2);
    fFootersHeight.SetValue(1, kGridHeight_Lines);
    // The tick clock counts sixtieths of a second.
    SetAutoScrollDelay((kAutoScrollDelayMs * 60 + 999) / 1000);
    SetAutoScrollSpeedSteps(GetAutoScrollStepTable());
}

VGridView::~VGridView() = default;

void VGridView::SynchronizeHeaders(bool inRebuild)
{
    // The strips are null until the constructor has fetched them from the finished frames, hence
    // the test.
    for (int32_t group : {1, 0})
        if (fHeaderStrips[group])
            fHeaderStrips[group]->Synchronize(inRebuild);
}

VFakeColumn::VFakeColumn(VGridView* inView) : VGridColumn(nullptr, inView) {}

// The filler starts with no width and out of the layout, so the cell view gives it no room at
// first.
void VFakeColumn::Init()
{
    SetMinWidth(0);
    SetMaxWidth(32767);
    SetResizable(false);
    SetWidth(0);
    SetLayoutVisible(false);
}

// The cast holds because the filler stays last: insertions go before it, and removals and moves
// are limited to the real columns.
VFakeColumn* VGridView::GetFakeColumn() const { return static_cast<VFakeColumn*>(fColumns.back().get()); }

bool VGridView::IsFakeColumnHidden() const { return GetFakeColumn()->GetWidth() == 0; }

// Compares addresses and stops before the filler, so the filler gives 0 like a foreign column.
int32_t VGridView::GetColumnPosition(const VGridColumn* inColumn) const
{
    for (int32_t i = 1; i <= GetColumnCount(); ++i)
        if (fColumns[size_t(i - 1)].get() == inColumn)
            return i;
    return 0;
}

double VGridView::GetAllColWidth() const
{
    double width = 0;
    for (int32_t i = 1; i <= GetColumnCount(); ++i)
        if (!fColumns[size_t(i - 1)]->IsHidden())
            width += fColumns[size_t(i - 1)]->GetWidth();
    return width;
}

void VGridView::ListenToFrameMessage(ovak::VFrame* inSender, ovak::VFrameMessage inMessage)
{
    int32_t result = kGridCtl_NotHandled;
    if (fController != nullptr) {
        // The previous sender is put back afterwards, because handling one message can send
        // another through here before the first is done.
        ovak::VFrame* const outer = fMessageSender;
        fMessageSender = inSender;
        result = fController->DoFrameMessage(inMessage);
        fMessageSender = outer;
    }
    if (result != kGridCtl_Done)
        VCellView::ListenToFrameMessage(inSender, inMessage);
}

VGridColumn* VGridView::GetColumn(int32_t inColumn) const
{
    // The bound is the whole list, so the filler can be reached: with 3 columns, 4 gives the
    // filler, 0 and 5 give null. Testing for values below 1 first keeps a negative number from
    // becoming a huge unsigned one.
    if (inColumn < 1 || size_t(inColumn) > fColumns.size())
        return nullptr;
    return fColumns[size_t(inColumn - 1)].get();
}

void VGridView::InsertColumns(int32_t inColumn, int32_t inCount)
{
    if (inCount <= 0)
        return;
    // The widening is undone while the extended column's number is still right; the insertion may
    // shift it.
    UnExtendLastColumn();
    int32_t count = GetColumnCount();
    // Position count + 1 is the filler's place, so the furthest insertion still lands just before
    // it.
    int32_t at = inColumn < 1 ? 1 : (inColumn > count + 1 ? count + 1 : inColumn);
    // Columns inserted inside the fixed or the locked block join it.
    const int32_t fixed = GetEffectiveFixedColumnCount();
    // Kept from before the count grows, because the choice of header update below needs the old
    // block limit.
    const int32_t lockedBefore = fLockedColumnCount;
    // With 2 fixed columns, inserting 3 at position 2 makes 5 fixed, while inserting at 3 leaves
    // 2. In a hierarchical grid with a stored count of 0, column 1 counts as fixed, so an
    // insertion at 1 stores 1 + inCount.
    if (fixed >= at)
        fFixedColumnCount = fixed + inCount;
    if (fLockedColumnCount >= at)
        fLockedColumnCount += inCount;
    for (int32_t i = 0; i < inCount; ++i) {
        VGridColumnModel* model = fModel != nullptr ? fModel->AddColumnModel() : nullptr;
        auto column = std::make_unique<VGridColumn>(model, this);
        // A new column comes with its header (no title); its footer it has.
        if (column->GetHeader() == nullptr)
            column->SetHeader(std::make_unique<VGridHeader>(column.get()));
        // Adding i keeps the new columns in creation order: two inserted at 3 become columns 3 and
        // 4, and the old column 3 becomes 5.
        fColumns.insert(fColumns.begin() + (at - 1 + i), std::move(column));
    }
    if (fModel != nullptr)
        fModel->GetRowsHeights()->GetAutomaticCache().InsertColumn(at, inCount);
    // Behind the blocks only the new columns' header items are new.
    if (at > fixed && at > lockedBefore) {
        for (int32_t group : {1, 0})
            if (fHeaderStrips[group])
                fHeaderStrips[group]->SynchronizeInserted(at, inCount);
    } else {
        // An insertion inside or at the edge of a block changes which columns the blocks hold, so
        // both strips are rebuilt.
        SynchronizeHeaders(true);
    }
    DoColsWidthChanged(1);
    if (fController != nullptr)
        (void)fController->DoInsertColumns(at, inCount);
}

void VGridView::AppendColumn(std::unique_ptr<VGridColumn> inColumn, bool inSynchronize)
{
    // Taken before the insertion, this is the number the new column will have, which the height
    // cache needs.
    int32_t at = GetColumnCount() + 1;
    // The last entry is the filler, so the column goes in front of it. Neither the controller nor
    // the width notice is involved here.
    fColumns.insert(fColumns.end() - 1, std::move(inColumn));
    if (fModel != nullptr)
        fModel->GetRowsHeights()->GetAutomaticCache().InsertColumn(at, 1);
    if (inSynchronize)
        SynchronizeHeaders(true);
}

void VGridView::RemoveColumns(int32_t inColumn, int32_t inCount)
{
    int32_t count = GetColumnCount();
    // A count of -1 reaches the last column.
    if ((inCount <= 0 && inCount != -1) || inColumn < 1 || inColumn > count)
        return;
    UnExtendLastColumn();
    // Cuts the run at the last real column: with 5 columns, removing 3 from column 4 gives 2. This
    // also keeps the erase below away from the filler.
    int32_t n = inCount == -1 || inColumn + inCount - 1 > count ? count - inColumn + 1 : inCount;
    // The locked and fixed blocks lose the columns they held.
    int32_t fixed = fFixedColumnCount;
    for (int32_t c = inColumn; c < inColumn + n; ++c) {
        if (c <= fLockedColumnCount)
            --fLockedColumnCount;
        if (c <= fixed)
            --fFixedColumnCount;
    }
    fLockedColumnCount = std::max(0, fLockedColumnCount);
    fFixedColumnCount = std::max(0, fFixedColumnCount);
    fColumns.erase(fColumns.begin() + (inColumn - 1), fColumns.begin() + (inColumn - 1 + n));
    // The cache gets the cut count, since inCount may be -1 or reach too far.
    if (fModel != nullptr)
        fModel->GetRowsHeights()->GetAutomaticCache().RemoveColumns(inColumn, n);
    // One column always scrolls.
    if (GetColumnCount() <= fLockedColumnCount)
        fLockedColumnCount = std::max(0, GetColumnCount() - 1);
    if (fHotColumn >= GetColumnCount())
        SetHotCell(0, 0);
    SynchronizeHeaders(true);
    DoColsWidthChanged(1);
    if (fController != nullptr)
        (void)fController->DoRemoveColumns(inColumn, n);
}

bool VGridView::CanMoveColumn(int32_t inFrom, int32_t inTo) const
{
    if (inFrom == inTo || (fHierarchical && (inFrom == 1 || inTo == 1)))
        return false;
    // Both ends must lie on the same side of the locked limit: with 2 locked columns, moving 1 to
    // 2 passes this test and 1 to 3 is refused.
    if ((inFrom <= fLockedColumnCount) != (inTo <= fLockedColumnCount))
        return false;   // different groups
    const int32_t fixed = GetEffectiveFixedColumnCount();
    // Neither end may be a fixed column. MoveColumn checks only the range of its arguments, so
    // these rules hold only where a caller asks here first.
    return inFrom > fixed && inTo > fixed;
}

void VGridView::SetLockedColumnCount(int32_t inCount)
{
    int32_t count = inCount < 0 ? 0 : inCount;
    // With 4 columns a request for 10 becomes 3. While there are no columns the count is kept
    // uncut.
    if (GetColumnCount() >= 1)
        count = std::min(count, GetColumnCount() - 1);
    fLockedColumnCount = count;
    SetHasRowHeaders(count != 0);
    SynchronizeHeaders(true);
}

int32_t VGridView::GetColumnByName(const ovak::VString& inName) const
{
    for (int32_t i = 1; i <= GetColumnCount(); ++i) {
        // When several columns share a name, the first one wins.
        if (fColumns[size_t(i - 1)]->GetName().EqualToString(inName, true))
            return i;
    }
    return 0;
}

void VGridView::MoveColumn(int32_t inFrom, int32_t inTo)
{
    int32_t count = GetColumnCount();
    if (inFrom < 1 || inFrom > count || inTo < 1 || inTo > count || inFrom == inTo)
        return;
    if (inFrom == fExtendedColumn || inTo == fExtendedColumn)
        UnExtendLastColumn();
    // The rotation moves one column and shifts those between by one place. With A B C D, 1 to 3
    // gives B C A D, and 4 to 2 gives A D B C. Only the owning pointers move, so pointers to the
    // columns stay valid.
    auto first = fColumns.begin();
    if (inFrom < inTo)
        std::rotate(first + (inFrom - 1), first + inFrom, first + inTo);
    else
        std::rotate(first + (inTo - 1), first + (inFrom - 1), first + inFrom);
    SynchronizeHeaders(true);
    if (fController != nullptr)
        (void)fController->DoMoveColumns(inFrom, inTo);
}

void VGridView::SetRowsDynamicHeight(int32_t inValue, EGridHeightUnit inUnit)
{
    fRowsHeight.SetValue(inValue, inUnit);
    // The cell view works in pixels, so the value is converted by the dynamic height, which must
    // be set first.
    SetDefaultRowHeight(fRowsHeight.GetValue(kGridHeight_Pixels));
    DoRowsHeightChanged(-1);
}

void VGridView::SetHeadersDynamicHeight(int32_t inValue, EGridHeightUnit inUnit)
{
    fHeadersHeight.SetValue(inValue, inUnit);
    SetColHeadersHeight(fHeadersHeight.GetValue(kGridHeight_Pixels));
}

void VGridView::SetFootersDynamicHeight(int32_t inValue, EGridHeightUnit inUnit)
{
    fFootersHeight.SetValue(inValue, inUnit);
    SetColFootersHeight(fFootersHeight.GetValue(kGridHeight_Pixels));
}

namespace {

// A number that is none of the known modes becomes hidden, so stored or passed values cannot leave
// the enum.
EGridScrollBarMode ToScrollBarMode(int32_t inMode)
{
    return inMode == kGridScrollBar_Shown  ? kGridScrollBar_Shown
           : inMode == kGridScrollBar_Auto ? kGridScrollBar_Auto
                                           : kGridScrollBar_Hidden;
}

}   // namespace

// Before the panes exist a mode is kept as the pending flag that shows the
// bar; the layout applies it.
void VGridView::SetHScrollBarsMode(int32_t inMode, bool /*inPending*/, bool /*inRedraw*/)
{
    fHScrollBarMode = ToScrollBarMode(inMode);
    // Automatic mode sets the flag too; only hidden clears it.
    SetPendingFlag(kCellPending_ShowHScrollBar, fHScrollBarMode != kGridScrollBar_Hidden);
}

void VGridView::SetVScrollBarsMode(int32_t inMode, bool /*inPending*/, bool /*inRedraw*/)
{
    fVScrollBarMode = ToScrollBarMode(inMode);
    SetPendingFlag(kCellPending_ShowVScrollBar, fVScrollBarMode != kGridScrollBar_Hidden);
    // The corner gadget depends on this mode, so it is looked at again, and the columns are laid
    // out again.
    DoShowHideVScrollBar(1);
}

VGridData* VGridView::GetDataStyle(int32_t inSlot) const
{
    return inSlot >= 0 && inSlot < 4 ? fDataStyles[inSlot].Get() : nullptr;
}

void VGridView::SetDataStyle(int32_t inSlot, VGridData* inData)
{
    // A slot outside 0 to 3 is ignored. Passing null empties the slot.
    if (inSlot >= 0 && inSlot < 4)
        fDataStyles[inSlot] = inData;
}

void VGridView::SetExtraProperties(VGridData* inData) { fExtraProperties = inData; }

void VGridView::DoRowsHeightChanged(int32_t inRow)
{
    ++fRowsHeightChanged;
    VCellView::DoRowsHeightChanged(inRow);
}

void VGridView::DoColsWidthChanged(int32_t inRedrawMode)
{
    ++fColsWidthChanged;
    VCellView::DoColsWidthChanged(inRedrawMode);
}

double VGridView::GetCVColumnWidth(int32_t inColumn) const
{
    // Turns the cell view's 0-based number into the 1-based one; the last index reaches the
    // filler.
    const VGridColumn* column = GetColumn(inColumn + 1);
    if (column == nullptr || !IsCVColumnVisible(inColumn))
        return 0;
    return std::max<int16_t>(0, column->GetWidth());
}

bool VGridView::IsCVColumnVisible(int32_t inColumn) const
{
    const VGridColumn* column = GetColumn(inColumn + 1);
    // Two separate conditions: a column may be hidden itself, or be kept out of the layout as the
    // filler is at the start.
    return column != nullptr && !column->IsHidden() && column->IsLayoutVisible();
}

double VGridView::GetCVRowTop(int32_t inRow) const
{
    // The row count itself is allowed, and its top is the total height: 10 rows of 20 give 200 for
    // row 10. GetCVRowHeight and FindRow rely on this.
    const int32_t row = std::clamp(inRow, 0, fRowCount);
    if (const VGridRowsHeights* heights = fModel != nullptr ? fModel->GetRowsHeights() : nullptr)
        return heights->GetViewRowTop(row);
    return row * GetRowHeight();
}

double VGridView::GetCVRowHeight(int32_t inRow) const
{
    if (inRow < 0 || inRow >= fRowCount)
        return 0;
    // Taken as the difference of two tops, so heights and positions agree for fixed and variable
    // rows alike.
    return GetCVRowTop(inRow + 1) - GetCVRowTop(inRow);
}

int32_t VGridView::FindRow(double inY) const
{
    // Positions outside the rows give -1: with 10 rows of 20, 45 gives row 2 and 200 gives -1.
    // Without row heights this also prevents a division by zero, since a row height of 0 makes the
    // total 0.
    if (inY < 0 || inY >= GetCVRowTop(fRowCount))
        return -1;
    if (const VGridRowsHeights* heights = fModel != nullptr ? fModel->GetRowsHeights() : nullptr)
        return heights->FindViewRow(inY).first;
    return int32_t(inY / GetRowHeight());
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateUserFrame()
{
    return std::make_unique<VGridScrolledView>(this, ovak::kCellFrame_User, 1);
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateRowHeaderFrame()
{
    return std::make_unique<VGridScrolledView>(this, ovak::kCellFrame_RowHeader, 0);
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateColHeaderFrame()
{
    // The constructor casts this frame and the locked one to header strips, so both factories must
    // return that type. The number is the column group: 1 scrolling, 0 locked.
    return std::make_unique<VColHeaderScrolledView>(this, 1);
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateForeColHeaderFrame()
{
    return std::make_unique<VColHeaderScrolledView>(this, 0);
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateColFooterFrame()
{
    return std::make_unique<VColFooterScrolledView>(this, ovak::kCellFrame_ColFooter, 1);
}

std::unique_ptr<ovak::VCellScrolledView> VGridView::CreateForeColFooterFrame()
{
    return std::make_unique<VColFooterScrolledView>(this, ovak::kCellFrame_ForeColFooter, 0);
}

void VGridView::DoShowHideColHeaders()
{
    if (fVScrollBarMode == kGridScrollBar_Hidden)
        return;
    if (HasColHeaders() && IsColHeadersShown()) {
        SetVScrollBarForeView(std::make_unique<VGridRightGadget>());
        // Marked whenever the gadget is placed, here and in DoShowHideVScrollBar.
        fHeadersHeightDirty = true;
    } else {
        SetVScrollBarForeView(nullptr);
    }
}

void VGridView::DoShowHideVScrollBar(int32_t inRedrawMode)
{
    if (fVScrollBarMode != kGridScrollBar_Hidden && HasColHeaders() && IsColHeadersShown()) {
        SetVScrollBarForeView(std::make_unique<VGridRightGadget>());
        fHeadersHeightDirty = true;
    }
    // The width notice is sent whether or not a gadget was placed.
    DoColsWidthChanged(inRedrawMode);
}
