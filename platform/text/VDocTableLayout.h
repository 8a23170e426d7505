// Where the rows and cells of a table lie in the positions of its flow: a
// table's rows and cells counted as the paragraphs of its cells in row
// order, the columns and rows a range of it meets, and copies of rows for
// new rows and cells made after them. A layout is made from the table as it
// stands: after a change of the table it is made again.
// Thread rule: the task that owns the document.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/VDocText.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// One row of a table layout: where it starts (in the table's own
// positions), its length and where each of its cells starts.
class VDocTableRowLayout {
public:
    VDocTableRow* GetRow() const { return fRow.Get(); }
    int32_t GetStart() const { return fStart; }
    int32_t GetLength() const { return fLength; }
    int32_t GetCellCount() const { return int32_t(fCellStarts.size()); }
    // The start and length of cell inIndex in the table's positions.
    int32_t GetCellStart(int32_t inIndex) const { return fCellStarts[size_t(inIndex)]; }
    int32_t GetCellLength(int32_t inIndex) const { return fCellLengths[size_t(inIndex)]; }
    // A copy of the row (count 1, the caller's): its class and properties
    // and the cells from inFirstCell to inLastCell (-1: the last one) with
    // their paragraphs.
    [[nodiscard]] VDocTableRow* CreateTableRow(int32_t inFirstCell, int32_t inLastCell) const
    {
        return CreateTableRow(*fRow, inFirstCell, inLastCell);
    }
    // The same for any row.
    [[nodiscard]] static VDocTableRow* CreateTableRow(const VDocTableRow& inRow, int32_t inFirstCell,
                                                      int32_t inLastCell);
    // Non-zero for a row whose last cell spans the columns the row lacks
    // against the table: the number of those columns.
    int32_t RowLayoutQuery() const { return fSpannedColumns; }

private:
    friend class VDocTableLayout;
    VRefPtr<VDocTableRow> fRow;
    int32_t fStart = 0;
    int32_t fLength = 0;
    int32_t fSpannedColumns = 0;
    std::vector<int32_t> fCellStarts;
    std::vector<int32_t> fCellLengths;
};

class VDocTableLayout {
public:
    // The layout of a table of the flow; IsValid is false when the table
    // is not in the flow (or holds no paragraph).
    VDocTableLayout(const VDocFlow& inFlow, const VDocTable* inTable);

    bool IsValid() const { return fValid; }
    VDocTable* GetTable() const { return fTable.Get(); }
    // The table's range in the flow's positions.
    int32_t GetStart() const { return fStart; }
    int32_t GetLength() const { return fLength; }
    int32_t LocalToAbsoluteCharIndex(int32_t inLocal) const { return fStart + inLocal; }

    int32_t GetRowCount() const { return int32_t(fRows.size()); }
    // The most cells a row has.
    int32_t GetNumColumn() const { return fColumns; }
    // Row inIndex; null outside.
    const VDocTableRowLayout* GetRow(int32_t inIndex) const;
    // The row that holds a position of the table (-1 for none).
    int32_t GetRowIndexAt(int32_t inLocal) const;
    // The cell of a column and row, not retained; null where the row has
    // no such cell.
    VDocTableCell* GetCell(int32_t inColumn, int32_t inRow) const;
    // The columns and rows the cells of a local range meet (an empty range:
    // the cell that holds its start). False when the range meets no cell.
    bool CharRangeToColRange(int32_t inStart, int32_t inEnd, int32_t& outFirstColumn, int32_t& outLastColumn,
                             int32_t& outFirstRow, int32_t& outLastRow) const;
    // The local range from the first cell of the first row to the end of
    // the last cell of the last row, over the columns given (all of them
    // for a count below 0). False when no such cell exists.
    bool GetCellsRange(int32_t inFirstColumn, int32_t inColumnCount, int32_t inFirstRow, int32_t inRowCount,
                       int32_t& outStart, int32_t& outEnd) const;
    // The height of a column: 1 + the lowest row that has a cell in it, 0
    // when none does.
    int32_t GetColumnHeight(int32_t inColumn) const;

private:
    VRefPtr<VDocTable> fTable;
    bool fValid = false;
    int32_t fStart = 0;
    int32_t fLength = 0;
    int32_t fColumns = 0;
    std::vector<VDocTableRowLayout> fRows;
};

}   // namespace ovak
