// Cells, columns and the cell grid: layout by column widths and row
// height, and the drawing of each cell's frames at its place.
#include "platform/gui/VCellView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

// Lays out and draws a grid of cells, either directly or through nine scrolled child frames once
// FinalizeFrames has made them. Column widths and row records give the geometry; LayoutFrames
// turns it into frame places and virtual sizes, then AdjustScrollBars fits the bars to them. Bar
// moves and automatic scrolling meet in ScrollCellsTo, which keeps the frames and bars in step,
// while fScrolling stops the bars' own messages from coming back as new scrolls. Columns and cells
// are copied deeply, so copies share no header, footer or cell.
VCellColumn::VCellColumn(const VCellColumn& inSource)
    : fWidth(inSource.fWidth), fReferenceWidth(inSource.fReferenceWidth), fMinWidth(inSource.fMinWidth),
      fMaxWidth(inSource.fMaxWidth), fVisible(inSource.fVisible), fName(inSource.fName),
      fHeader(inSource.fHeader ? std::make_unique<VCell>(*inSource.fHeader) : nullptr),
      fFooter(inSource.fFooter ? std::make_unique<VCell>(*inSource.fFooter) : nullptr)
{}

VCellColumn& VCellColumn::operator=(const VCellColumn& inSource)
{
    if (this != &inSource) {
        // The copy is complete before it is moved in, so a failure while copying leaves this
        // column unchanged.
        VCellColumn copy(inSource);
        *this = std::move(copy);
    }
    return *this;
}

VCellColumn::~VCellColumn() = default;

// A negative limit means none: 0 below and 32000 above. The minimum is applied last and wins a
// conflict: with minimum 50 and maximum 20, a width of 30 becomes 50.
int16_t VCellColumn::ClampWidth(int16_t inWidth) const
{
    const int16_t low = fMinWidth < 0 ? int16_t(0) : fMinWidth;
    const int16_t high = fMaxWidth < 0 ? int16_t(32000) : fMaxWidth;
    return std::max(low, std::min(high, inWidth));
}

// The cell is made on the first request, so asking for it also creates it. The column keeps
// ownership.
VCell* VCellColumn::GetHeaderCell()
{
    if (!fHeader)
        fHeader = std::make_unique<VCell>();
    return fHeader.get();
}

VCell* VCellColumn::GetFooterCell()
{
    if (!fFooter)
        fFooter = std::make_unique<VCell>();
    return fFooter.get();
}

void VCellColumn::ForgetCellFrames()
{
    // Looks at the member rather than calling GetHeaderCell, which would create a cell just to
    // empty it.
    if (fHeader)
        fHeader->RemoveAllFrames();
    if (fFooter)
        fFooter->RemoveAllFrames();
}

// Pointers handed out earlier by GetHeaderCell and GetFooterCell are dangling after this.
void VCellColumn::PrepareDispose()
{
    fHeader.reset();
    fFooter.reset();
}

void VCell::RemoveAllFrames() { fFrames.DeleteAll(); }

VCell::VCell(const VCell& inSource) : VObject()
{
    // The iterator takes a non-const list; the loop just reads through it.
    VListIteratorOf<VFrame*> it(const_cast<VListPtrOf<VFrame*>*>(&inSource.fFrames));
    for (VFrame* f = it.First(); f != nullptr; f = it.Next()) {
        std::unique_ptr<VView> copy = f->Clone();
        // Clone answers a plain view, so its type is checked before ownership moves over. A clone
        // that is not a VFrame is deleted with copy.
        if (auto* frame = dynamic_cast<VFrame*>(copy.get())) {
            (void)copy.release();
            AddFrame(std::unique_ptr<VFrame>(frame));
        }
    }
}

// Moves ownership to the cell's list and answers the frame, or null when it is missing, already
// has a parent or the list refuses it. The frame gets no parent here, which is why Draw has to
// place it itself.
VFrame* VCell::AddFrame(std::unique_ptr<VFrame> inFrame)
{
    if (inFrame == nullptr || inFrame->GetParent() != nullptr)
        return nullptr;
    VFrame* frame = inFrame.get();
    if (!fFrames.AddAfterElement(frame, nullptr))
        return nullptr;   // the list keeps nothing: inFrame deletes it
    (void)inFrame.release();
    return frame;
}

// The region is in the cell's coordinates, while a frame draws in its own. The context moves by
// the frame's origin and the region by the opposite: with a frame at x 10, a region starting at 15
// starts at 5 for the frame.
void VCell::Draw(VGraphicContext& ioContext, const VRegion& inRegion) const
{
    VListIteratorOf<VFrame*> it(const_cast<VListPtrOf<VFrame*>*>(&fFrames));
    for (VFrame* f = it.First(); f != nullptr; f = it.Next()) {
        if (!inRegion.Overlaps(f->GetBounds()))
            continue;
        ioContext.SaveContext();
        ioContext.Translate(f->GetBounds().x, f->GetBounds().y);
        VRegion r = inRegion;
        r.Offset(-f->GetBounds().x, -f->GetBounds().y);
        f->Draw(ioContext, r);
        (void)ioContext.RestoreContext();
    }
}

VString VCellView::ColumnNumberToString(int32_t inColumn)
{
    // Bijective base 26: there is no zero digit.
    UniChar letters[8];
    // Eight letters are more than enough: the largest 32-bit number needs seven.
    int count = 0;
    int64_t n = inColumn;
    while (n > 0 && count < 8) {
        // Taking 1 off first makes 26 a Z instead of a carry. For 28 the first turn gives B and
        // leaves 1, the second gives A, so the text is AB.
        const int64_t digit = (n - 1) % 26;
        letters[count++] = UniChar('A' + digit);
        n = (n - 1) / 26;
    }
    VString text;
    // The letters were found lowest first and are written back in reverse. Zero and negative
    // numbers leave the text empty.
    for (int i = count - 1; i >= 0; --i)
        text.AppendUniChar(letters[i]);
    return text;
}

int32_t VCellView::ColumnNumberFromString(const VString& inLetters)
{
    // Six letters reach at most 321272406, which fits the 32-bit result; seven could overflow it.
    // Longer names answer 0, the same as an empty or invalid one.
    if (inLetters.IsEmpty() || inLetters.GetLength() > 6)
        return 0;
    int32_t n = 0;
    for (VIndex i = 0; i < inLetters.GetLength(); ++i) {
        UniChar c = inLetters[i];
        if (c >= 'a' && c <= 'z')
            c = UniChar(c - 'a' + 'A');
        if (c < 'A' || c > 'Z')
            return 0;
        // The inverse of ColumnNumberToString: AB gives 1 * 26 + 2 = 28.
        n = n * 26 + int32_t(c - 'A' + 1);
    }
    return n;
}

// A height that is not positive becomes 1, because FindRow divides by it.
VCellView::VCellView(const VRect& inBounds, double inRowHeight)
    : VFrame(inBounds), fRowHeight(inRowHeight > 0 ? inRowHeight : 1)
{
    SetName("cells");
}

// The cells are cloned one by one because the rows own them. The frame and bar pointers are not
// taken from the source; DoChildrenCopied finds the copies of those children.
VCellView::VCellView(const VCellView& inSource)
    : VFrame(inSource), fColumns(inSource.fColumns), fRowRecords(inSource.fRowRecords), fRowHeight(inSource.fRowHeight),
      fLockedColumns(inSource.fLockedColumns), fPaintOrder(inSource.fPaintOrder), fAdjustToRows(inSource.fAdjustToRows),
      fSettings(inSource.fSettings)
{
    for (const auto& row : inSource.fRows) {
        std::vector<std::unique_ptr<VCell>> copy;
        for (const auto& cell : row)
            copy.push_back(std::make_unique<VCell>(*cell));
        fRows.push_back(std::move(copy));
    }
}

VCellView::~VCellView() = default;

void VCellView::AddColumn(const VCellColumn& inColumn) { InsertColumn(fColumns.size(), inColumn); }

void VCellView::InsertColumn(size_t inPlace, const VCellColumn& inColumn)
{
    const size_t at = std::min(inPlace, fColumns.size());
    fColumns.insert(fColumns.begin() + std::ptrdiff_t(at), inColumn);
    // Each row takes a cell at the same place, so that one index serves for the column and its
    // cells. This must be done before the layout below runs.
    for (auto& row : fRows)
        row.insert(row.begin() + std::ptrdiff_t(at), std::make_unique<VCell>());
    DoColsWidthChanged(1);
    Invalidate();
}

void VCellView::DeleteColumn(size_t inIndex)
{
    if (inIndex >= fColumns.size())
        return;
    fColumns[inIndex].PrepareDispose();
    fColumns.erase(fColumns.begin() + std::ptrdiff_t(inIndex));
    for (auto& row : fRows)
        row.erase(row.begin() + std::ptrdiff_t(inIndex));
    DoColsWidthChanged(1);
    Invalidate();
}

// inTo is the column's index after the move: in A B C D, moving 0 to 2 gives B C A D, and moving 3
// to 1 gives A D B C.
void VCellView::MoveColumn(size_t inFrom, size_t inTo)
{
    if (inFrom >= fColumns.size() || inTo >= fColumns.size() || inFrom == inTo)
        return;
    // The same rotation serves the columns and each row, which keeps cells under their column.
    // Within the rows just the owning pointers move, so VCell addresses stay valid.
    auto move = [&](auto& ioVector) {
        if (inFrom < inTo)
            std::rotate(ioVector.begin() + std::ptrdiff_t(inFrom), ioVector.begin() + std::ptrdiff_t(inFrom + 1),
                        ioVector.begin() + std::ptrdiff_t(inTo + 1));
        else
            std::rotate(ioVector.begin() + std::ptrdiff_t(inTo), ioVector.begin() + std::ptrdiff_t(inFrom),
                        ioVector.begin() + std::ptrdiff_t(inFrom + 1));
    };
    move(fColumns);
    for (auto& row : fRows)
        move(row);
    Invalidate();
}

size_t VCellView::AddRow()
{
    // A row starts with one cell for each present column, as InsertColumn and DeleteColumn expect.
    std::vector<std::unique_ptr<VCell>> row;
    for (size_t i = 0; i < fColumns.size(); ++i)
        row.push_back(std::make_unique<VCell>());
    fRows.push_back(std::move(row));
    Invalidate(GetCellRect(fRows.size() - 1, 0));
    DoRowsHeightChanged(int32_t(fRows.size() - 1));
    return fRows.size() - 1;
}

// Indexes that were negative before the cast to size_t become huge and fail the bounds test, so
// they answer null.
VCell* VCellView::GetCell(size_t inRow, size_t inColumn) const
{
    if (inRow >= fRows.size() || inColumn >= fRows[inRow].size())
        return nullptr;
    return fRows[inRow][inColumn].get();
}

// The place is that of the unscrolled grid with both column groups side by side. A hidden column
// or row gives a rectangle without width or height.
VRect VCellView::GetCellRect(size_t inRow, size_t inColumn) const
{
    if (inRow >= fRows.size() || inColumn >= fColumns.size())
        return {};
    double x = 0;
    for (size_t i = 0; i < inColumn; ++i)
        x += GetCVColumnWidth(int32_t(i));
    return {x, GetCVRowTop(int32_t(inRow)), GetCVColumnWidth(int32_t(inColumn)), GetCVRowHeight(int32_t(inRow))};
}

// The outputs are written just on success, so a miss leaves the caller's values alone.
bool VCellView::FindCell(const VPoint& inLocal, size_t& outRow, size_t& outColumn) const
{
    if (inLocal.x < 0 || inLocal.y < 0)
        return false;
    const int32_t row = FindRow(inLocal.y);
    // FindRow counts rows by GetCVRowCount, so the result is checked against the stored rows as
    // well.
    if (row < 0 || size_t(row) >= fRows.size())
        return false;
    double x = 0;
    for (size_t c = 0; c < fColumns.size(); ++c) {
        double w = GetCVColumnWidth(int32_t(c));
        if (inLocal.x >= x && inLocal.x < x + w) {
            outRow = size_t(row);
            outColumn = c;
            return true;
        }
        x += w;
    }
    return false;
}

// Hidden columns answer 0 instead of being skipped by callers, so sums over a range of columns
// come out right without a test.
double VCellView::GetCVColumnWidth(int32_t inColumn) const
{
    if (inColumn < 0 || size_t(inColumn) >= fColumns.size() || !fColumns[size_t(inColumn)].IsVisible())
        return 0;
    return std::max<int16_t>(0, fColumns[size_t(inColumn)].GetWidth());
}

bool VCellView::IsCVColumnVisible(int32_t inColumn) const
{
    return inColumn >= 0 && size_t(inColumn) < fColumns.size() && fColumns[size_t(inColumn)].IsVisible();
}

double VCellView::GetCVRowHeight(int32_t inRow) const
{
    if (inRow < 0 || inRow >= GetCVRowCount())
        return 0;
    // The records may be shorter than the row count; rows beyond them have the common height.
    // Hidden wins over an own height, and a negative own height means the common one.
    if (size_t(inRow) < fRowRecords.size()) {
        const RowRecord& record = fRowRecords[size_t(inRow)];
        if (record.fHidden)
            return 0;
        if (record.fHeight >= 0)
            return record.fHeight;
    }
    return fRowHeight;
}

double VCellView::GetCVRowTop(int32_t inRow) const
{
    const int32_t count = GetCVRowCount();
    // The row count itself is allowed and gives the bottom of the last row, which
    // GetCellsVirtualHeight relies on.
    const int32_t last = std::min(std::max(inRow, 0), count);
    // Without records this is one multiplication. With them the rows above are summed: at a height
    // of 20, row 3 starts at 60, or at 40 when row 1 is hidden.
    if (fRowRecords.empty())
        return double(last) * fRowHeight;
    double top = 0;
    for (int32_t r = 0; r < last; ++r)
        top += GetCVRowHeight(r);
    return top;
}

// The inverse of GetCVRowTop and split the same way, so the two must change together. At a height
// of 20, y 45 gives row 2; below the last row it answers -1.
int32_t VCellView::FindRow(double inY) const
{
    if (inY < 0)
        return -1;
    const int32_t count = GetCVRowCount();
    if (fRowRecords.empty()) {
        auto row = int32_t(std::floor(inY / fRowHeight));
        return row < count ? row : -1;
    }
    double top = 0;
    for (int32_t r = 0; r < count; ++r) {
        const double h = GetCVRowHeight(r);
        // The bottom is exclusive, so a hidden row of height 0 cannot be hit.
        if (inY >= top && inY < top + h)
            return r;
        top += h;
    }
    return -1;
}

// Answers first and end, with end exclusive. Six columns with two locked give 0 to 2 for group 0
// and 2 to 6 for group 1. The lock count is limited to the columns there are, which leaves group 1
// empty at worst.
std::pair<int32_t, int32_t> VCellView::GetGroupColumns(int32_t inGroup) const
{
    const int32_t count = GetCVColumnCount();
    const int32_t locked = std::min(GetCVLockedColumnCount(), count);
    return inGroup == 0 ? std::pair{0, locked} : std::pair{locked, count};
}

// inX counts from the left of the group's first column, not from the view, and with no scrolling
// taken off.
int32_t VCellView::FindCol(double inX, int32_t inGroup) const
{
    if (inX < 0)
        return -1;
    const auto [first, end] = GetGroupColumns(inGroup);
    double x = 0;
    for (int32_t c = first; c < end; ++c) {
        const double w = GetCVColumnWidth(c);
        if (w > 0 && inX >= x && inX < x + w)
            return c;
        x += w;
    }
    return -1;
}

double VCellView::GetGroupWidth(int32_t inGroup) const
{
    const auto [first, end] = GetGroupColumns(inGroup);
    double width = 0;
    for (int32_t c = first; c < end; ++c)
        width += GetCVColumnWidth(c);
    return width;
}

// Measured from the start of the column's own group: with two locked columns and widths of 100,
// column 3 lies at 100, after column 2.
double VCellView::GetColumnLeftInGroup(int32_t inColumn) const
{
    const int32_t group = inColumn < std::min(GetCVLockedColumnCount(), GetCVColumnCount()) ? 0 : 1;
    double x = 0;
    for (int32_t c = GetGroupColumns(group).first; c < inColumn; ++c)
        x += GetCVColumnWidth(c);
    return x;
}

// A negative height gives the row back the common one. The first record made also moves
// GetCVRowTop and FindRow to their row-by-row path, whose cost grows with the row number.
void VCellView::SetRowOwnHeight(int32_t inRow, double inHeight)
{
    if (inRow < 0)
        return;
    if (size_t(inRow) >= fRowRecords.size())
        fRowRecords.resize(size_t(inRow) + 1);
    fRowRecords[size_t(inRow)].fHeight = inHeight;
    DoRowsHeightChanged(inRow);
}

double VCellView::GetRowOwnHeight(int32_t inRow) const
{
    return inRow >= 0 && size_t(inRow) < fRowRecords.size() ? fRowRecords[size_t(inRow)].fHeight : -1;
}

void VCellView::SetRowHidden(int32_t inRow, bool inHidden)
{
    if (inRow < 0)
        return;
    if (size_t(inRow) >= fRowRecords.size())
        fRowRecords.resize(size_t(inRow) + 1);
    // The own height is left in the record, so a row shown again gets it back.
    fRowRecords[size_t(inRow)].fHidden = inHidden;
    DoRowsHeightChanged(inRow);
}

bool VCellView::IsRowHidden(int32_t inRow) const
{
    return inRow >= 0 && size_t(inRow) < fRowRecords.size() && fRowRecords[size_t(inRow)].fHidden;
}

void VCellView::PaintCellStep(int32_t inStep, VGraphicContext& ioContext, int32_t inRow, int32_t inColumn,
                              const VRect& inRect)
{
    // The loop in PaintFrameCells passes four steps for a cell; here the content step alone draws.
    if (inStep != kCellPaint_Content)
        return;
    VCell* cell = GetCell(size_t(inRow), size_t(inColumn));
    if (cell == nullptr)
        return;
    ioContext.SaveContext();
    ioContext.ClipRect(inRect);
    ioContext.Translate(inRect.x, inRect.y);
    // The cell is asked to draw its whole area, in its own coordinates; the clip above keeps it
    // inside the rectangle.
    VRegion local(VRect{0, 0, inRect.width, inRect.height});
    cell->Draw(ioContext, local);
    (void)ioContext.RestoreContext();
}

// Gathers the visible columns and the visible rows once, then paints their crossings. Frames of
// the header and footer bands paint nothing here.
void VCellView::PaintFrameCells(const VCellScrolledView& inFrame, VGraphicContext& ioContext, const VRegion& inRegion)
{
    if (inFrame.GetBand() != kCellBand_Cells)
        return;
    const VPoint origin = inFrame.GetVirtualPos();
    // The part of the virtual grid the frame shows: its scroll position with the size of its
    // bounds.
    const VRect shown{origin.x, origin.y, inFrame.GetBounds().width, inFrame.GetBounds().height};
    const auto [first, end] = GetGroupColumns(inFrame.GetGroup());
    std::vector<std::pair<int32_t, VRect>> columns;
    double x = 0;
    for (int32_t c = first; c < end; ++c) {
        const double w = GetCVColumnWidth(c);
        // Columns are stored at their place in the frame, so one cut off at the left has a
        // negative x. Scrolled by 150 with widths of 100, column 0 is left out and column 1 lies
        // at -50.
        if (w > 0 && x + w > shown.x && x < shown.x + shown.width)
            columns.push_back({c, VRect{x - origin.x, 0, w, 0}});
        x += w;
    }
    std::vector<std::pair<int32_t, VRect>> rows;
    // Starts at the row under the top edge, so rows above it are not painted. FindRow answers -1
    // when there is none, and the walk then starts at 0.
    for (int32_t r = std::max(0, FindRow(shown.y)); r >= 0 && r < GetCVRowCount(); ++r) {
        const double top = inFrame.GetRowTop(r), h = GetCVRowHeight(r);
        // Row tops do not decrease, so the first row below the shown part ends the search.
        if (top >= shown.y + shown.height)
            break;
        if (h > 0)
            rows.push_back({r, VRect{0, top - origin.y, 0, h}});
    }
    auto paint = [&](int32_t inRow, const VRect& inRowRect, int32_t inColumn, const VRect& inColumnRect) {
        // The column gives the horizontal half and the row the vertical half; the zeros in the two
        // rectangles are placeholders.
        const VRect cell{inColumnRect.x, inRowRect.y, inColumnRect.width, inRowRect.height};
        if (!inRegion.Overlaps(cell))
            return;
        // A cell goes through its four steps before the next cell starts, so what the first step
        // sets up can be undone by the last.
        for (int32_t step : {kCellPaint_Prepare, kCellPaint_Background, kCellPaint_Content, kCellPaint_Restore})
            PaintCellStep(step, ioContext, inRow, inColumn, cell);
    };
    // Order 0 goes row by row, other values column by column.
    if (GetPaintOrder() == 0) {
        for (const auto& [r, rr] : rows)
            for (const auto& [c, cr] : columns)
                paint(r, rr, c, cr);
    } else {
        for (const auto& [c, cr] : columns)
            for (const auto& [r, rr] : rows)
                paint(r, rr, c, cr);
    }
}

void VCellView::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    if (fFramesMade)
        return;   // the frames draw the cells
    for (size_t r = 0; r < fRows.size(); ++r) {
        for (size_t c = 0; c < fColumns.size(); ++c) {
            VRect cell = GetCellRect(r, c);
            if (cell.IsEmpty() || !inRegion.Overlaps(cell))
                continue;
            ioContext.SaveContext();
            ioContext.ClipRect(cell);
            ioContext.Translate(cell.x, cell.y);
            // Here the cell gets the region to redraw, moved into its coordinates, whereas
            // PaintCellStep passes the full cell.
            VRegion local = inRegion;
            local.Offset(-cell.x, -cell.y);
            fRows[r][c]->Draw(ioContext, local);
            (void)ioContext.RestoreContext();
        }
    }
}

// Answers 0 when the headers are missing or not shown, so LayoutFrames can subtract the band
// without a test.
double VCellView::GetHeaderBandHeight() const
{
    return HasColHeaders() && IsColHeadersShown() ? std::max(0.0, GetColHeadersHeight()) : 0;
}

double VCellView::GetFooterBandHeight() const
{
    return HasColFooters() && IsColFootersShown() ? std::max(0.0, GetColFootersHeight()) : 0;
}

std::unique_ptr<VCellScrolledView> VCellView::CreateUserFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_User, 1, kCellBand_Cells);
}

// The locked columns, group 0, in the cell band: this frame follows vertical scrolling but stays
// put sideways.
std::unique_ptr<VCellScrolledView> VCellView::CreateRowHeaderFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_RowHeader, 0, kCellBand_Cells);
}

std::unique_ptr<VCellScrolledView> VCellView::CreateColHeaderFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_ColHeader, 1, kCellBand_Header);
}

std::unique_ptr<VCellScrolledView> VCellView::CreateForeColHeaderFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_ForeColHeader, 0, kCellBand_Header);
}

std::unique_ptr<VCellScrolledView> VCellView::CreateColFooterFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_ColFooter, 1, kCellBand_Footer);
}

std::unique_ptr<VCellScrolledView> VCellView::CreateForeColFooterFrame()
{
    return std::make_unique<VCellScrolledView>(this, kCellFrame_ForeColFooter, 0, kCellBand_Footer);
}

void VCellView::FinalizeFrames()
{
    // A second call does nothing, so the frames and bars are made once.
    if (fFramesMade)
        return;
    // Indexed by frame type, so the type constants must stay within 0 to 8. A creator may answer
    // null; its place then stays empty, and the code that walks fFrames tests for that.
    std::unique_ptr<VCellScrolledView> made[9];
    made[kCellFrame_ColHeader] = CreateColHeaderFrame();
    made[kCellFrame_RowHeader] = CreateRowHeaderFrame();
    made[kCellFrame_ColFooter] = CreateColFooterFrame();
    made[kCellFrame_RowFooter] = std::make_unique<VCellScrolledView>(this, kCellFrame_RowFooter, 0, kCellBand_Footer);
    made[kCellFrame_ForeColHeader] = CreateForeColHeaderFrame();
    made[kCellFrame_ColHeaderEnd] =
        std::make_unique<VCellScrolledView>(this, kCellFrame_ColHeaderEnd, 1, kCellBand_Header);
    made[kCellFrame_ForeColFooter] = CreateForeColFooterFrame();
    made[kCellFrame_ColFooterEnd] =
        std::make_unique<VCellScrolledView>(this, kCellFrame_ColFooterEnd, 1, kCellBand_Footer);
    made[kCellFrame_User] = CreateUserFrame();
    for (int32_t type = 0; type < 9; ++type) {
        if (!made[type])
            continue;
        // The plain pointer is taken before the move, which leaves made[type] empty. The view owns
        // the frame as a child, and fFrames just refers to it.
        fFrames[type] = made[type].get();
        (void)AddChild(std::move(made[type]));
    }
    fVBar = Add<VScrollBar>(VRect{}, false);
    fVBar->EnableFrameMessaging();
    fHBar = Add<VScrollBar>(VRect{}, true);
    fHBar->EnableFrameMessaging();
    // Must be set before the call below, since LayoutFrames returns at once without it.
    fFramesMade = true;
    LayoutFrames();
}

VCellScrolledView* VCellView::GetFrame(int32_t inType) const
{
    return inType >= 0 && inType < 9 ? fFrames[inType] : nullptr;
}

VCellScrolledView* VCellView::GetFrame(int32_t inGroup, int32_t inBand) const
{
    // First index the group, second the band in the order header, cells, footer. The two end
    // frames and the row footer are not in the table and are reached by type.
    static const int32_t kTypes[2][3] = {
        {kCellFrame_ForeColHeader, kCellFrame_RowHeader, kCellFrame_ForeColFooter},
        {kCellFrame_ColHeader, kCellFrame_User, kCellFrame_ColFooter},
    };
    if (inGroup < 0 || inGroup > 1 || inBand < 0 || inBand > 2)
        return nullptr;
    return GetFrame(kTypes[inGroup][inBand]);
}

void VCellView::PlaceFrame(int32_t inType, const VRect& inBounds)
{
    VCellScrolledView* frame = GetFrame(inType);
    if (frame == nullptr)
        return;
    const VRect old = frame->GetBounds();
    const VRect bounds{inBounds.x, inBounds.y, std::max(0.0, inBounds.width), std::max(0.0, inBounds.height)};
    // Passes differences, so a frame already in place gets four zeros and SetCoordsBy returns
    // early. No redraw is asked for, as LayoutFrames invalidates the whole view at its end.
    frame->SetCoordsBy(bounds.x - old.x, bounds.y - old.y, bounds.width - old.width, bounds.height - old.height, false);
}

double VCellView::GetCellsVirtualHeight() const { return GetCVRowTop(GetCVRowCount()); }

void VCellView::LayoutFrames()
{
    if (!fFramesMade || IsInSkipReset())
        return;
    const VRect local = GetLocalBounds();
    const double vbar = IsVScrollBarShown() ? VScrollBar::kThickness : 0;
    const double hbar = IsHScrollBarShown() ? VScrollBar::kThickness : 0;
    const double header = GetHeaderBandHeight(), footer = GetFooterBandHeight();
    const double width = std::max(0.0, local.width - vbar);
    // The locked columns take their width first, up to the room there is, and the scrolling ones
    // get the rest: 400 of room with 120 locked leaves 280. Locked columns wider than the view
    // leave 0.
    const double locked = std::min(GetGroupWidth(0), width);
    const double scrolling = width - locked;
    // The bands and the horizontal bar are served first; the cells take the height left, down to
    // 0.
    const double cells = std::max(0.0, local.height - header - footer - hbar);
    const double footerTop = header + cells;
    PlaceFrame(kCellFrame_ForeColHeader, {0, 0, locked, header});
    PlaceFrame(kCellFrame_ColHeader, {locked, 0, scrolling, header});
    // The two end frames fill the places above and below the vertical bar, and the row footer the
    // one left of the horizontal bar. They shrink to nothing when that bar is not shown.
    PlaceFrame(kCellFrame_ColHeaderEnd, {width, 0, vbar, header});
    PlaceFrame(kCellFrame_RowHeader, {0, header, locked, cells});
    PlaceFrame(kCellFrame_User, {locked, header, scrolling, cells});
    PlaceFrame(kCellFrame_ForeColFooter, {0, footerTop, locked, footer});
    PlaceFrame(kCellFrame_ColFooter, {locked, footerTop, scrolling, footer});
    PlaceFrame(kCellFrame_ColFooterEnd, {width, footerTop, vbar, footer});
    PlaceFrame(kCellFrame_RowFooter, {0, footerTop + footer, locked, hbar});
    // Virtual sizes: the group's columns by the rows (the scrolling
    // group's width summed once for its frames).
    const double rows = GetCellsVirtualHeight();
    const double scrollingColumns = GetGroupWidth(1);
    for (int32_t type = 0; type < 9; ++type) {
        VCellScrolledView* frame = fFrames[type];
        if (frame == nullptr)
            continue;
        // A group 0 frame is as wide virtually as the locked part on screen, while group 1 gets
        // the full width of its columns, which may exceed its bounds and so scroll.
        const double w = frame->GetGroup() == 0 ? locked : scrollingColumns;
        const double h = frame->GetBand() == kCellBand_Cells ? rows : frame->GetBounds().height;
        frame->SetVirtualSizeBy(w - frame->GetVirtualSize().x, h - frame->GetVirtualSize().y, false);
    }
    fVBar->SetBounds({width, header, vbar, cells}, false);
    fVBar->SetVisible(vbar > 0);
    fHBar->SetBounds({locked, footerTop + footer, scrolling, hbar}, false);
    fHBar->SetVisible(hbar > 0);
    if (fForeView != nullptr) {
        const VRect old = fForeView->GetBounds();
        // Placed over the header's end, above the vertical bar, and shown only when both the bar
        // and the header band take up room.
        fForeView->MoveBy(width - old.x, -old.y, false);
        fForeView->ResizeBy(vbar - old.width, header - old.height, false);
        fForeView->SetVisible(vbar > 0 && header > 0);
    }
    // Comes after the places and virtual sizes are set, because the bar ranges are computed from
    // both.
    AdjustScrollBars();
    Invalidate();
}

void VCellView::SetVScrollBarForeView(std::unique_ptr<VView> inView)
{
    if (fForeView != nullptr) {
        VView* old = fForeView;
        // The member is cleared before the child goes, so a layout running during the removal
        // cannot reach the old view.
        fForeView = nullptr;
        (void)RemoveChild(old);
    }
    if (inView)
        fForeView = AddChild(std::move(inView));
    Relayout();
}

void VCellView::AdjustScrollBars()
{
    VCellScrolledView* user = GetUserFrame(1);
    if (user == nullptr || fVBar == nullptr)
        return;
    // Setting the range can change a bar's value. The flag makes ListenToFrameMessage ignore that
    // until both bars have been set.
    fScrolling = true;
    const double pageH = user->GetBounds().height, pageW = user->GetBounds().width;
    // The range is the part that does not fit: 1000 of rows on a page of 300 gives 0 to 700, and
    // rows that fit give 0.
    fVBar->SetRange(0, std::max(0.0, user->GetVirtualSize().y - pageH), pageH);
    fVBar->SetStep(fRowHeight);
    fHBar->SetRange(0, std::max(0.0, user->GetVirtualSize().x - pageW), pageW);
    fScrolling = false;
    const VPoint pos = GetCellsScrollPos();
    // The cells follow the bars when the two differ, for example after the content became shorter
    // than the old position.
    if (pos.x != fHBar->GetValue() || pos.y != fVBar->GetValue())
        ScrollCellsTo(fHBar->GetValue(), fVBar->GetValue());
}

VPoint VCellView::GetCellsScrollPos() const
{
    VCellScrolledView* user = GetUserFrame(1);
    return user != nullptr ? user->GetVirtualPos() : VPoint{};
}

// Limits the target to the content, moves the frames, then sets the bars. Without a user frame
// nothing happens.
void VCellView::ScrollCellsTo(double inX, double inY)
{
    VCellScrolledView* user = GetUserFrame(1);
    if (user == nullptr)
        return;
    const double maxX = std::max(0.0, user->GetVirtualSize().x - user->GetBounds().width);
    const double maxY = std::max(0.0, user->GetVirtualSize().y - user->GetBounds().height);
    const double x = std::clamp(inX, 0.0, maxX), y = std::clamp(inY, 0.0, maxY);
    const VPoint pos = user->GetVirtualPos();
    // An unchanged position ends here, without a redraw or a DoScrollDone call.
    if (x == pos.x && y == pos.y)
        return;
    for (VCellScrolledView* frame : fFrames) {
        if (frame == nullptr)
            continue;
        const VPoint p = frame->GetVirtualPos();
        // Group 1 frames follow sideways and cell-band frames follow vertically. So the scrolling
        // header moves in x, the locked cells in y, the user frame in both and the locked header
        // in neither. The difference is taken from the frame's own position, so one that was out
        // of step comes back into line.
        const double dx = frame->GetGroup() == 1 ? x - p.x : 0;
        const double dy = frame->GetBand() == kCellBand_Cells ? y - p.y : 0;
        if (dx != 0 || dy != 0)
            frame->SetVirtualPosBy(dx, dy, true);
    }
    // The bars are set under the flag, otherwise their change would be taken for the user's and
    // start another scroll.
    fScrolling = true;
    fHBar->SetValue(x, false);
    fVBar->SetValue(y, false);
    fScrolling = false;
    DoScrollDone();
}

void VCellView::DoRowsHeightChanged(int32_t /*inRow*/) { Relayout(); }

void VCellView::DoColsWidthChanged(int32_t /*inRedrawMode*/) { Relayout(); }

void VCellView::DoBoundsChanged(const VRect& inOld)
{
    VFrame::DoBoundsChanged(inOld);
    Relayout();
}

// Points this view's members at its own copied children. Until then it has no frames of its own to
// lay out or draw through.
void VCellView::DoChildrenCopied(const VView& inSource)
{
    VFrame::DoChildrenCopied(inSource);
    const auto* source = dynamic_cast<const VCellView*>(&inSource);
    if (source == nullptr || !source->fFramesMade)
        return;
    // The copies of the frames and bars sit at the same places.
    auto find = [&](const VView* inChild) -> VView* {
        for (size_t i = 0; i < source->GetChildCount(); ++i)
            if (source->GetChild(i) == inChild)
                return GetChild(i);
        return nullptr;
    };
    for (int32_t type = 0; type < 9; ++type)
        fFrames[type] = dynamic_cast<VCellScrolledView*>(find(source->fFrames[type]));
    fVBar = dynamic_cast<VScrollBar*>(find(source->fVBar));
    fHBar = dynamic_cast<VScrollBar*>(find(source->fHBar));
    fForeView = find(source->fForeView);
    // Without both bars the view counts as having no frames, because LayoutFrames uses the bars
    // without a null test.
    fFramesMade = fVBar != nullptr && fHBar != nullptr;
}

void VCellView::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    if (fFramesMade && inMessage == kFrameMsg_ValueChanged && (inSender == fVBar || inSender == fHBar)) {
        // Messages that arrive while the view itself sets the bars are dropped; they would only
        // repeat the scroll under way.
        if (!fScrolling) {
            const VPoint pos = GetCellsScrollPos();
            double y = fVBar->GetValue();
            // Scrolling by rows: the top row's top.
            if (fAdjustToRows && inSender == fVBar && GetUserFrame(1) != nullptr) {
                // With rows of 20, a bar value of 45 falls in row 2 and becomes 40, so the page
                // begins with a whole row.
                const int32_t row = FindRow(y);
                if (row >= 0)
                    y = GetUserFrame(1)->GetRowTop(row);
            }
            // When the vertical bar moved, x stays where the cells are, so one bar does not
            // disturb the other direction.
            ScrollCellsTo(inSender == fHBar ? fHBar->GetValue() : pos.x, y);
        }
        return;
    }
    VFrame::ListenToFrameMessage(inSender, inMessage);
}

// With frames, just the scrolling cells count as inside, so a drag over the locked columns or the
// header is past the edge.
VRect VCellView::GetAutoScrollBounds() const
{
    VCellScrolledView* user = GetUserFrame(1);
    return user != nullptr ? user->GetBounds() : GetLocalBounds();
}

VPoint VCellView::DoAutoScrollBy(double inDx, double inDy)
{
    const VPoint before = GetCellsScrollPos();
    ScrollCellsTo(before.x + inDx, before.y + inDy);
    const VPoint after = GetCellsScrollPos();
    // The real movement, after the limits: at 690 of 700, a step of 32 answers 10, and at the end
    // it answers 0.
    return {after.x - before.x, after.y - before.y};
}

// A group other than 0 is stored as 1, so GetGroup answers one of two values. The frame keeps a
// plain pointer to its cell view and does not own it.
VCellScrolledView::VCellScrolledView(VCellView* inView, int32_t inType, int32_t inGroup, int32_t inBand)
    : VScrollView(VRect{}, false, false), fCellView(inView), fType(inType), fGroup(inGroup == 0 ? 0 : 1), fBand(inBand)
{
    SetName("cell frame");
}

void VCellScrolledView::SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw)
{
    // Returns before SetBounds when nothing changes, which spares the bounds handling on repeated
    // layouts.
    if (inDx == 0 && inDy == 0 && inDw == 0 && inDh == 0)
        return;
    const VRect b = GetBounds();
    SetBounds({b.x + inDx, b.y + inDy, std::max(0.0, b.width + inDw), std::max(0.0, b.height + inDh)}, inRedraw);
}

void VCellScrolledView::SetVirtualSizeBy(double inDw, double inDh, bool inRedraw)
{
    fVirtualSize.x = std::max(0.0, fVirtualSize.x + inDw);
    fVirtualSize.y = std::max(0.0, fVirtualSize.y + inDh);
    if (inRedraw)
        Invalidate();
}

// The position is not limited here; ScrollCellsTo clamps the target before it passes the
// differences.
void VCellScrolledView::SetVirtualPosBy(double inDx, double inDy, bool inRedraw)
{
    fVirtualPos.x += inDx;
    fVirtualPos.y += inDy;
    if (inRedraw)
        Invalidate();
}

double VCellScrolledView::GetRowTop(int32_t inRow) const
{
    return fCellView != nullptr ? fCellView->GetCVRowTop(inRow) : 0;
}

std::pair<double, double> VCellScrolledView::GetScrollUnitHeight(int32_t inUnits, double /*inY*/) const
{
    // Uses the common row height, not the rows' own: 3 units of 20 answer 60 in both values. 17
    // serves when there is no cell view.
    const double h = fCellView != nullptr ? fCellView->GetRowHeight() : 17;
    return {inUnits * h, inUnits * h};
}

void VCellScrolledView::DoDraw(VGraphicContext& ioContext, const VRegion& inRegion)
{
    if (fCellView != nullptr)
        fCellView->PaintFrameCells(*this, ioContext, inRegion);
}

// The base class draws first, so the cells come on top of what it paints.
void VCellScrolledView::DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion)
{
    VScrollView::DrawSelf(ioContext, inRegion);
    DoDraw(ioContext, inRegion);
}

}  // namespace ovak
