// The cross-table accumulator and generator.
#include "quickreport/detail/VQRCrossTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/core/VValue.h"
#include "quickreport/detail/VQRDocument.h"

using ovak::VString;
using ovak::VValueSingle;

namespace {

// The kinds are compared first because EqualToSameKind expects them to be equal. A long 1 and a
// real 1 are therefore two different keys.
bool QRCross_Equal(const VValueSingle& inA, const VValueSingle& inB)
{
    return inA.GetValueKind() == inB.GetValueKind() && inA.EqualToSameKind(inB, false);
}

// The number a value adds: durations and times count in milliseconds.
double QRCross_Number(const VValueSingle& inValue, uint8_t inKind)
{
    if (inKind == 8 || inKind == 9)
        return double(inValue.GetLong8OrMilliSeconds());
    return inValue.GetReal();
}

}   // namespace

// ------------------------------------------------------------------ columns

VQRCrossData_Column::~VQRCrossData_Column() = default;

// Places the column at inX and returns where the next one starts: at 100 with a fixed width of 60
// it returns 160. An auto-width column uses its measured width and passes it on in workWidth. The
// data columns share one document column, so left and workWidth describe the column placed last.
int32_t VQRCrossData_Column::AdjustColumnHorizontalPosition(int32_t inX)
{
    int32_t used = width;
    if (fColumn != nullptr) {
        if (fColumn->autoWidth)
            fColumn->workWidth = int16_t(std::min<int32_t>(width, INT16_MAX));
        else
            used = fColumn->width;
        fColumn->left = inX;
    }
    return inX + used;
}

// fKeys points to the row keys of the owning VQRCrossData, so rows added later appear without an
// update. The key is cloned because the caller's list owns its values. A row out of range leaves
// the list empty.
void VQRCrossData_HeaderColumn::GetCellContent(VQRValueList& outValues, int32_t inRow) const
{
    outValues.clear();
    if (fKeys != nullptr && inRow >= 0 && inRow < int32_t(fKeys->size()) && (*fKeys)[size_t(inRow)] != nullptr)
        outValues.emplace_back((*fKeys)[size_t(inRow)]->Clone());
}

// Gives one text value in every case, an empty one without a document column.
void VQRCrossData_HeaderColumn::GetTotalContent(VQRValueList& outValues) const
{
    outValues.clear();
    VString title;
    if (fColumn != nullptr)
        fColumn->GetBreakTitle(2, title);
    outValues.push_back(std::make_unique<VString>(title));
}

// Break 1 of the document column holds the computation for the cells, break 2 the one for the
// totals row. It is applied here, on reading, and not while values are gathered.
void VQRCrossData_DataColumn::GetCellContent(VQRValueList& outValues, int32_t inRow) const
{
    outValues.clear();
    if (fColumn != nullptr && inRow >= 0 && inRow < int32_t(cells.size()))
        cells[size_t(inRow)].GetThings(fColumn->GetBreakComputation(1), fKind, outValues);
}

void VQRCrossData_DataColumn::GetTotalContent(VQRValueList& outValues) const
{
    outValues.clear();
    if (fColumn != nullptr)
        total.GetThings(fColumn->GetBreakComputation(2), fKind, outValues);
}

// The value also goes into the column's own total, so the totals row needs no second pass: 5 in
// row 0 and 7 in row 2 both reach it.
void VQRCrossData_DataColumn::SetData(int32_t inRow, double inValue)
{
    if (inRow >= 0 && inRow < int32_t(cells.size()))
        cells[size_t(inRow)].AddValue(inValue);
    total.AddValue(inValue);
}

// ------------------------------------------------------------------ data

VQRCrossData::VQRCrossData(VQRDocument_Column& inFirst, VQRDocument_Column& inSecond, uint8_t inDataKind)
    : fHeader(&inFirst, &fRowKeys), fDataColumn(&inSecond), fDataKind(inDataKind)
{}

VQRCrossData_DataColumn* VQRCrossData::GetColumn(int32_t inIndex) const
{
    return inIndex >= 0 && inIndex < CountCol() ? fColumns[size_t(inIndex)].get() : nullptr;
}

// Turns a boolean or numeric value into a kind and 64 bits for the index. The kind keeps the same
// split as QRCross_Equal. False means that the value, a text for example, has to be searched by
// comparison; bits is then not set.
bool VQRCrossData::_NumberKey(const VValueSingle& inValue, NumberKey& outKey)
{
    const int kind = int(inValue.GetValueKind());
    outKey.kind = kind;
    switch (kind) {
        case 1:   // bool
        case 2:   // byte
        case 3:   // word
        case 4:   // long
        case 5:   // long8
            outKey.bits = uint64_t(inValue.GetLong8());
            return true;
        case 6:     // real
        case 7: {   // float
            double number = inValue.GetReal();
            if (number != number)
                number = std::numeric_limits<double>::quiet_NaN();   // every NaN is one key
            else if (number == 0)
                number = 0;   // -0 and 0 are one key
            // Reals match by their exact bits, so 0.1 + 0.2 and 0.3 are two keys.
            std::memcpy(&outKey.bits, &number, sizeof number);
            return true;
        }
        default:
            return false;
    }
}

// The index stores positions in fColumns, so it must be rebuilt whenever columns change places.
void VQRCrossData::_ReindexColumns()
{
    fColumnIndex.clear();
    NumberKey key{};
    for (size_t i = 0; i < fColumns.size(); ++i)
        if (fColumns[i]->key != nullptr && _NumberKey(*fColumns[i]->key, key))
            fColumnIndex.emplace(key, int32_t(i));
}

// Finds the column of a key or appends one, and returns its position from 0. Keys of different
// kinds are not equal, so the index and the search never have to be combined.
int32_t VQRCrossData::GetXPos(const VValueSingle& inValue)
{
    NumberKey key{};
    const bool indexed = _NumberKey(inValue, key);
    if (indexed) {
        auto found = fColumnIndex.find(key);
        if (found != fColumnIndex.end())
            return found->second;
    } else {
        // Searching from the end finds a key that was just added at the first comparison.
        for (size_t i = fColumns.size(); i-- > 0;)
            if (fColumns[i]->key != nullptr && QRCross_Equal(*fColumns[i]->key, inValue))
                return int32_t(i);
    }
    auto column = std::make_unique<VQRCrossData_DataColumn>(fDataColumn, fDataKind);
    column->key.reset(inValue.Clone());
    // The new column gets one cell for each row known so far, to keep cells as long as fRowKeys.
    column->cells.resize(fRowKeys.size());
    fColumns.push_back(std::move(column));
    if (indexed)
        fColumnIndex.emplace(key, CountCol() - 1);
    return CountCol() - 1;
}

int32_t VQRCrossData::GetYPos(const VValueSingle& inValue)
{
    NumberKey key{};
    const bool indexed = _NumberKey(inValue, key);
    if (indexed) {
        auto found = fRowIndex.find(key);
        if (found != fRowIndex.end())
            return found->second;
    } else {
        for (size_t i = fRowKeys.size(); i-- > 0;)
            if (fRowKeys[i] != nullptr && QRCross_Equal(*fRowKeys[i], inValue))
                return int32_t(i);
    }
    fRowKeys.emplace_back(inValue.Clone());
    // A new row lengthens every column and the totals column. One left out would have SetData skip
    // its cell while still adding to its total.
    for (size_t i = fColumns.size(); i-- > 0;)
        fColumns[i]->AddOneRow();
    if (fTotals != nullptr)
        fTotals->AddOneRow();
    if (indexed)
        fRowIndex.emplace(key, CountRows() - 1);
    return CountRows() - 1;
}

// A record that lacks one of the two keys adds nothing. With both keys but no data, the column and
// row are still created and the cell gets no value.
void VQRCrossData::AddCell(const VValueSingle* inX, const VValueSingle* inY, const VValueSingle* inData)
{
    if (inX == nullptr || inY == nullptr)
        return;
    const int32_t x = GetXPos(*inX);
    const int32_t y = GetYPos(*inY);
    VQRCrossData_DataColumn* column = GetColumn(x);
    if (inData == nullptr || column == nullptr)
        return;
    const double number = QRCross_Number(*inData, fDataKind);
    column->SetData(y, number);
    // The same number in the same row of the totals column sums up across the data columns, and
    // that column's own total becomes the corner cell.
    if (fTotals != nullptr)
        fTotals->SetData(y, number);
}

// With 0 the columns stay in the order in which their keys first appeared. Otherwise the cells
// move with their column, and the totals column keeps its place because it isn't in fColumns.
void VQRCrossData::SortIfNeeded()
{
    if (fColumnSort == 0)
        return;
    const bool ascending = fColumnSort > 0;
    std::stable_sort(fColumns.begin(), fColumns.end(), [ascending](const auto& a, const auto& b) {
        if (a->key == nullptr || b->key == nullptr || a->key->GetValueKind() != b->key->GetValueKind())
            return false;
        const ovak::CompareResult order = a->key->CompareToSameKind(*b->key, false);
        return ascending ? order == ovak::CR_SMALLER : order == ovak::CR_BIGGER;
    });
    _ReindexColumns();
}

// Must run before the first AddCell: the cells made here are empty, so values added earlier would
// be missing from them.
void VQRCrossData::AddRowTotalsColumn(VQRDocument_Column& inColumn)
{
    fTotals = std::make_unique<VQRCrossData_DataColumn>(&inColumn, fDataKind);
    fTotals->cells.resize(fRowKeys.size());
}

// ------------------------------------------------------------------ generator

VQROutputGenerator_CrossTable::VQROutputGenerator_CrossTable(VQRDocument& inDocument) : VQROutputGenerator(inDocument)
{
    // The three document columns have two roles. As sources, the first gives the keys across the
    // top, the second the keys down the side and the third the data. In the layout, the first
    // formats the side header, the second the data columns and the third the totals. With another
    // count fData stays null and _DoLoadData returns false.
    if (inDocument.CountColumns() == 3)
        fData = std::make_unique<VQRCrossData>(*inDocument.GetColumn(0), *inDocument.GetColumn(1),
                                               uint8_t(inDocument.GetColumn(2)->GetKind()));
}

VQROutputGenerator_CrossTable::~VQROutputGenerator_CrossTable() = default;

VQRDocument_Column* VQROutputGenerator_CrossTable::_Column(int32_t inIndex) const
{
    return fDocument.GetColumn(inIndex);
}

// An entry is a column number from 1 whose sign gives the direction. A lone entry sorts the run
// table: -1 means column 0, descending. With more entries the run table is sorted by the second
// column, which orders the rows, and the first column's sort waits for SortIfNeeded: 1 and -2 give
// ascending columns and descending rows.
void VQROutputGenerator_CrossTable::_DoSort()
{
    if (fData == nullptr)
        return;
    const std::vector<int16_t>& sorts = fDocument.GetSorts();
    std::vector<std::pair<int32_t, bool>> columns;
    for (int16_t entry : sorts) {
        if (entry == 0)
            continue;
        const int32_t which = entry < 0 ? -entry : entry;
        if (sorts.size() == 1)
            columns.emplace_back(which - 1, entry > 0);
        else if (which == 1)
            fData->SetColumnSort(entry);
        else if (which == 2)
            columns.emplace_back(1, entry > 0);
    }
    _SortRunTable(columns);
}

bool VQROutputGenerator_CrossTable::_DoLoadData()
{
    if (fData == nullptr)
        return false;
    VQRDocument_Column* data = _Column(2);
    if (data->BreakHasData(1))
        fData->AddRowTotalsColumn(*data);
    const int32_t count = _RecordCount();
    for (int32_t r = 1; r <= count; ++r) {
        fCurrentRecord = r;
        // A record that can't be reached ends the loading, but the method still returns true with
        // what was gathered so far.
        if (!_GotoRecord(r))
            break;
        _LoadValues(false);
        const int32_t subrecords = fDocument.CountSubRecords();
        for (int32_t j = 1; j <= subrecords; ++j) {
            fDocument.GotoSubRecord(j);
            fData->AddCell(_Column(0)->value.get(), _Column(1)->value.get(), data->value.get());
        }
    }
    return true;
}

// Uses fData unchecked, so it may run only after _DoLoadData returned true. The columns get their
// final order here, before header and rows are output by position.
void VQROutputGenerator_CrossTable::_DoPreprocessOutput()
{
    fData->SortIfNeeded();
    for (int32_t c = 0; c < 3; ++c) {
        VQRDocument_Column* column = _Column(c);
        column->hidden = false;
        // Clears the hide marks in the document itself; they are not put back here.
        for (int32_t row : {-1, -2, -3, 1, 2})
            column->HideRow(row, false);
    }
    int32_t height = 0;
    // Widths are kept per cross column, but the height is shared: headings of 12 and 24 give all
    // three document columns a headerHeight of 24. A fixed-width column counts for the height
    // alone.
    auto measure = [&](VQRDocument_Column* inColumn, VQRCrossData_Column* inCross, VQRValueList& inValues) {
        int32_t w = 0, h = 0;
        fOutput->GetCellDimensions(inValues, inColumn, 2, false, w, h);
        if (inColumn->autoWidth && inCross != nullptr)
            inCross->width = std::max(inCross->width, w);
        height = std::max(height, h);
    };
    for (int32_t i = 0; i < fData->CountCol(); ++i) {
        VQRCrossData_DataColumn* column = fData->GetColumn(i);
        VQRValueList values;
        if (column->key != nullptr)
            values.emplace_back(column->key->Clone());
        measure(_Column(1), column, values);
    }
    if (VQRCrossData_DataColumn* totals = fData->GetTotalsColumn()) {
        VString title;
        _Column(2)->GetBreakTitle(0, title);
        VQRValueList values;
        values.push_back(std::make_unique<VString>(title));
        measure(_Column(2), totals, values);
    }
    for (int32_t c = 0; c < 3; ++c)
        _Column(c)->headerHeight = int16_t(std::min<int32_t>(height, INT16_MAX));
}

void VQROutputGenerator_CrossTable::_DoAddHeaderContent()
{
    int32_t x = fData->GetHeaderColumn().AdjustColumnHorizontalPosition(0);
    fOutput->AddHeaderCol(nullptr, _Column(0), -1, false, false);
    const int32_t count = fData->CountCol();
    for (int32_t i = 0; i < count; ++i) {
        VQRCrossData_DataColumn* column = fData->GetColumn(i);
        x = column->AdjustColumnHorizontalPosition(x);
        std::unique_ptr<VValueSingle> key(column->key != nullptr ? column->key->Clone() : nullptr);
        // The two flags mark the first and last data column; with a single key both are true. The
        // totals heading below stands alone and gets both as well.
        fOutput->AddHeaderCol(key.get(), _Column(1), 2, i == 0, i == count - 1);
    }
    if (VQRCrossData_DataColumn* totals = fData->GetTotalsColumn()) {
        (void)totals->AdjustColumnHorizontalPosition(x);
        VString title;
        _Column(2)->GetBreakTitle(0, title);
        fOutput->AddHeaderCol(&title, _Column(2), 2, true, true);
    }
}

bool VQROutputGenerator_CrossTable::_DoGenerateOutput()
{
    // The corner cell computes what the totals row computes.
    _Column(2)->SetBreakComputation(2, _Column(1)->GetBreakComputation(2));
    if (!_StartPageAndOutputHeader())
        return false;
    // A page break inside _GenerateOutputForRow can fail to open the next page, so PageStarted is
    // tested before each row and again before the totals row.
    for (int32_t row = 0; row < fData->CountRows() && fOutput->PageStarted(); ++row) {
        fCurrentRecord = row;
        _GenerateOutputForRow(-2, row);
    }
    if (fOutput->PageStarted() && _Column(1)->BreakHasData(2))
        _GenerateOutputForRow(-3, -1);
    return true;
}

// Kind -2 outputs the cells of a row, another kind the column totals. The order of side header,
// data columns and totals must match _DoAddHeaderContent, or values would stand under the wrong
// headings.
void VQROutputGenerator_CrossTable::_GenerateOutputForRow(int16_t inKind, int32_t inRow)
{
    fOutput->StartRow(inKind == -2 ? 1 : 0);
    int32_t x = 0;
    _GenerateOutputForCell(&fData->GetHeaderColumn(), x, inKind, inRow);
    for (int32_t i = 0; i < fData->CountCol(); ++i)
        _GenerateOutputForCell(fData->GetColumn(i), x, inKind, inRow);
    if (VQRCrossData_DataColumn* totals = fData->GetTotalsColumn())
        _GenerateOutputForCell(totals, x, inKind, inRow);
    // The row's height is known only once its cells are added, so the page is tested here, before
    // EndRow. Row 0 is exempt: a break there would come straight after the first header.
    if (inKind == -2 && inRow != 0 &&
        fOutput->IsEndOfPage(int16_t(fDocument.GetHeaderHeight(false) + fOutput->GetRowHeight()))) {
        fOutput->EndPage();
        if (!_StartPageAndOutputHeader())
            return;
    }
    fOutput->EndRow();
}

void VQROutputGenerator_CrossTable::_GenerateOutputForCell(VQRCrossData_Column* inColumn, int32_t& ioX, int16_t inKind,
                                                           int32_t inRow)
{
    VQRValueList values;
    if (inKind == -2)
        inColumn->GetCellContent(values, inRow);
    else
        inColumn->GetTotalContent(values);
    // Must come right before AddRowCol, which gets the shared document column; placing the whole
    // row first would leave the last position for every data cell.
    ioX = inColumn->AdjustColumnHorizontalPosition(ioX);
    fOutput->AddRowCol(values, inColumn->fColumn, inKind == -2 ? 3 : 4, false);
}
