// The positions of a table's rows and cells, worked out from the table's
// paragraphs in row order, and the copies of rows.
#include "platform/text/VDocTableLayout.h"

#include <algorithm>

namespace ovak {

namespace {

// The positions a cell counts: its paragraphs' texts and ends.
int32_t doctable_CellLength(const VDocNode& inCell)
{
    // Only the cell's direct child paragraphs count, and an empty one still takes 1 for its end. A
    // cell with the paragraphs "ab" and "" is 3 + 1 = 4 positions long.
    int32_t length = 0;
    for (size_t i = 0; i < inCell.GetChildCount(); ++i) {
        VRefPtr<VDocNode> child(inCell.RetainChild(int32_t(i)), false);
        if (child && child->GetType() == kDOC_NODE_TYPE_PARAGRAPH)
            length += static_cast<VDocParagraph*>(child.Get())->GetText().GetLength() + 1;
    }
    return length;
}

// A copy of a node and its descendants: cells and their paragraphs.
VDocNode* doctable_Copy(const VDocNode& inNode)
{
    VRefPtr<VDocNode> copy;
    switch (inNode.GetType()) {
        case kDOC_NODE_TYPE_PARAGRAPH: {
            const auto& source = static_cast<const VDocParagraph&>(inNode);
            // The constructor brings the section and break flags and the base style but not the
            // text, so the text is set apart. The new paragraph has no parent yet, so no flow has
            // to be told of its length.
            auto* para = new VDocParagraph(&source);
            para->SetText(source.GetText());
            copy.Adopt(para);
            break;
        }
        case kDOC_NODE_TYPE_TABLECELL:
            copy.Adopt(new VDocTableCell());
            break;
        default:
            // A node of another kind gives null and its descendants are left out with it; the
            // loops that call this skip a null copy.
            return nullptr;
    }
    copy->SetClass(inNode.GetClass());
    copy->GetProperties() = inNode.GetProperties();
    for (size_t i = 0; i < inNode.GetChildCount(); ++i) {
        VRefPtr<VDocNode> child(inNode.RetainChild(int32_t(i)), false);
        VRefPtr<VDocNode> childCopy(child ? doctable_Copy(*child) : nullptr, false);
        if (childCopy)
            (void)copy->AddChild(childCopy.Get());
    }
    return copy.Forget();
}

}   // namespace

VDocTableRow* VDocTableRowLayout::CreateTableRow(const VDocTableRow& inRow, int32_t inFirstCell, int32_t inLastCell)
{
    auto* row = new VDocTableRow();
    row->SetClass(inRow.GetClass());
    row->GetProperties() = inRow.GetProperties();
    const int32_t cells = int32_t(inRow.GetChildCount());
    // The cells asked for are cut to those the row has. For a row of 3 cells, 1 to 9 copies cells
    // 1 and 2, and 3 to -1 copies none and gives a row without cells.
    const int32_t last = inLastCell < 0 ? cells - 1 : std::min(inLastCell, cells - 1);
    for (int32_t i = std::max(inFirstCell, 0); i <= last; ++i) {
        VRefPtr<VDocNode> cell(inRow.RetainChild(i), false);
        VRefPtr<VDocNode> copy(cell ? doctable_Copy(*cell) : nullptr, false);
        if (copy)
            (void)row->AddChild(copy.Get());
    }
    return row;
}

VDocTableLayout::VDocTableLayout(const VDocFlow& inFlow, const VDocTable* inTable)
    : fTable(const_cast<VDocTable*>(inTable))
{
    int32_t end = 0;
    if (inTable == nullptr || !inFlow.GetNodeRange(inTable, fStart, end))
        return;
    fValid = true;
    fLength = end - fStart;
    // Positions run on from cell to cell and from row to row without gaps, counted from the
    // table's own start. With cells of lengths 4 and 1 in the first row, the cells start at 0 and
    // 4 and the second row at 5.
    int32_t at = 0;
    fRows.reserve(inTable->GetChildCount());
    for (size_t r = 0; r < inTable->GetChildCount(); ++r) {
        VRefPtr<VDocNode> row(inTable->RetainChild(int32_t(r)), false);
        // Children that are no rows are passed over, so an index into fRows counts rows and not
        // children of the table.
        if (!row || row->GetType() != kDOC_NODE_TYPE_TABLEROW)
            continue;
        VDocTableRowLayout layout;
        layout.fRow = static_cast<VDocTableRow*>(row.Get());
        layout.fStart = at;
        for (size_t c = 0; c < row->GetChildCount(); ++c) {
            VRefPtr<VDocNode> cell(row->RetainChild(int32_t(c)), false);
            const int32_t length = cell ? doctable_CellLength(*cell) : 0;
            // A null cell gets an entry of length 0 too. That keeps the entry index equal to the
            // child index, which GetCell relies on.
            layout.fCellStarts.push_back(at);
            layout.fCellLengths.push_back(length);
            at += length;
        }
        layout.fLength = at - layout.fStart;
        fColumns = std::max(fColumns, layout.GetCellCount());
        fRows.push_back(std::move(layout));
    }
    // A second pass, since fColumns is known only after the last row. With a widest row of 4
    // cells, a row of 3 gets 1, and a row without cells gets 0.
    for (VDocTableRowLayout& row : fRows)
        row.fSpannedColumns = row.GetCellCount() > 0 ? fColumns - row.GetCellCount() : 0;
}

const VDocTableRowLayout* VDocTableLayout::GetRow(int32_t inIndex) const
{
    return inIndex >= 0 && inIndex < GetRowCount() ? &fRows[size_t(inIndex)] : nullptr;
}

int32_t VDocTableLayout::GetRowIndexAt(int32_t inLocal) const
{
    // Rows are in position order: the last that starts at or before the
    // position and holds it.
    auto it = std::upper_bound(fRows.begin(), fRows.end(), inLocal,
                               [](int32_t inPos, const VDocTableRowLayout& inRow) { return inPos < inRow.fStart; });
    // A row of length 0 holds no position, so the search steps back over it; the first row of
    // positive length decides. A negative position finds no row and gives -1.
    while (it != fRows.begin()) {
        --it;
        if (inLocal < it->fStart + it->fLength)
            return int32_t(it - fRows.begin());
        if (it->fLength > 0)
            break;
    }
    return -1;
}

VDocTableCell* VDocTableLayout::GetCell(int32_t inColumn, int32_t inRow) const
{
    const VDocTableRowLayout* row = GetRow(inRow);
    if (row == nullptr || inColumn < 0 || inColumn >= row->GetCellCount())
        return nullptr;
    // The count taken here goes again on return: the pointer lasts only as long as the row keeps
    // the cell.
    VRefPtr<VDocNode> cell(row->GetRow()->RetainChild(inColumn), false);
    return cell && cell->GetType() == kDOC_NODE_TYPE_TABLECELL ? static_cast<VDocTableCell*>(cell.Get()) : nullptr;
}

bool VDocTableLayout::CharRangeToColRange(int32_t inStart, int32_t inEnd, int32_t& outFirstColumn,
                                          int32_t& outLastColumn, int32_t& outFirstRow, int32_t& outLastRow) const
{
    // The last position the range holds. The range 4 to 9 ends with position 8; the empty range 4
    // to 4 is tested as position 4.
    const int32_t last = std::max(inEnd - 1, inStart);
    bool found = false;
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        const VDocTableRowLayout& row = fRows[size_t(r)];
        if (row.fStart + row.fLength <= inStart || row.fStart > last)
            continue;
        for (int32_t c = 0; c < row.GetCellCount(); ++c) {
            const int32_t cellStart = row.GetCellStart(c);
            if (cellStart + row.GetCellLength(c) <= inStart || cellStart > last)
                continue;
            if (!found) {
                outFirstColumn = outLastColumn = c;
                outFirstRow = outLastRow = r;
                found = true;
                continue;
            }
            // Rows come in rising order, so the first row stands and the last is the current one.
            // Columns do not: a range from cell 2 of one row to cell 0 of the next gives the
            // columns 0 to 2.
            outFirstColumn = std::min(outFirstColumn, c);
            outLastColumn = std::max(outLastColumn, c);
            outLastRow = r;
        }
    }
    return found;
}

bool VDocTableLayout::GetCellsRange(int32_t inFirstColumn, int32_t inColumnCount, int32_t inFirstRow,
                                    int32_t inRowCount, int32_t& outStart, int32_t& outEnd) const
{
    bool found = false;
    // Worked out in 64 bits, so that a large first index plus a large count does not overflow. A
    // row count of 0 puts the last row before the first, and no cell is found.
    const int64_t lastRow = int64_t(inFirstRow) + inRowCount - 1;
    const int64_t lastColumn = inColumnCount < 0 ? INT32_MAX : int64_t(inFirstColumn) + inColumnCount - 1;
    for (int32_t r = std::max(inFirstRow, 0); r < GetRowCount() && r <= lastRow; ++r) {
        const VDocTableRowLayout& row = fRows[size_t(r)];
        for (int32_t c = std::max(inFirstColumn, 0); c < row.GetCellCount() && c <= lastColumn; ++c) {
            if (!found)
                outStart = row.GetCellStart(c);
            // The result is one unbroken range. For column 0 over two rows of two cells it also
            // takes in the second cell of the first row, which lies between them.
            outEnd = row.GetCellStart(c) + row.GetCellLength(c);
            found = true;
        }
    }
    return found;
}

int32_t VDocTableLayout::GetColumnHeight(int32_t inColumn) const
{
    // Rows may have different cell counts, so the search goes from the bottom row up. With rows of
    // 3, 1 and 2 cells, column 1 has the height 3 and column 2 the height 1.
    for (int32_t r = GetRowCount() - 1; r >= 0; --r) {
        if (GetCell(inColumn, r) != nullptr)
            return r + 1;
    }
    return 0;
}

}   // namespace ovak
