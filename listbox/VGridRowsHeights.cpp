// The row heights of a list box grid: fixed, variable from a heights array
// or a method, and automatic, with the index mapping between data rows and
// the visible (view) rows, and the automatic limits in the list box's bag.
#include "listbox/VGridRowsHeights.h"

#include <cmath>

#include "listbox/VFormGrid.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"

namespace G = GridBagKeys;

// Keeps the row heights of a grid and converts between vertical positions and rows. While
// fVariable is off, rows share the default height and positions are plain products. While it is
// on, the inherited VBinaryTreeSum holds pixel heights in view order, and two vectors map data
// rows to view rows and back. Update rebuilds vectors and tree from the array or the default
// height, while SetDataRowHeight, Insert, Remove and Move edit the tree in place. The array holds
// heights in the default unit, with 0 for the default height. The automatic limits carry units of
// their own and are all that is saved to the bag.
const char* const VGridRowsHeights::sMinBag = "automaticMin";
const char* const VGridRowsHeights::sMaxBag = "automaticMax";

namespace {
// The language type of a long integer array.
constexpr uint8_t kLongIntegerArrayType = 16;
}  // namespace

VGridRowsHeights::VGridRowsHeights(VGridModel* inModel) : fModel(inModel), fCache(inModel) {}

// Drops the reference that SetDataArray took.
VGridRowsHeights::~VGridRowsHeights()
{
    if (fArray != nullptr)
        fArray->Release();
}

// Lines convert with the stored line metrics, so these must be current first, through
// SetLineProperties or ReloadLineMetrics. Pixels pass through unchanged.
int32_t VGridRowsHeights::ToPixels(int32_t inValue, EGridHeightUnit inUnit) const
{
    return inUnit == kGridHeight_Lines ? LinesToPixels(inValue, fLineHeight, fLineSpacing) : inValue;
}

int32_t VGridRowsHeights::FromPixels(int32_t inPixels, EGridHeightUnit inUnit) const
{
    return inUnit == kGridHeight_Lines ? PixelsToLines(inPixels, fLineHeight, fLineSpacing) : inPixels;
}

// With fConvertDefault off the default height is returned as it stands, even if its unit is lines.
// Automatic heights turn the flag off.
int32_t VGridRowsHeights::GetDefaultPixels() const
{
    if (fDefaultUnit == kGridHeight_Lines && fConvertDefault)
        return ToPixels(fDefaultHeight, kGridHeight_Lines);
    return fDefaultHeight;
}

// Hidden rows are included: CreateIndexes walks this many rows and asks the model which ones are
// visible. The tree can therefore hold fewer items.
int32_t VGridRowsHeights::CellViewRows() const
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    return view != nullptr ? view->GetRowCount() : 0;
}

bool VGridRowsHeights::IsAutomatic() const { return fModel != nullptr && fModel->IsAutomaticRowHeight(); }

// Height of the empty rows drawn after the last real one: the automatic minimum, or else the
// default. Unlike GetDefaultPixels, it converts lines whatever fConvertDefault says.
int32_t VGridRowsHeights::GhostHeight() const
{
    if (IsAutomatic())
        return ToPixels(fMin, fMinUnit);
    return ToPixels(fDefaultHeight, fDefaultUnit);
}

// Without a view the previous metrics stay in use.
void VGridRowsHeights::ReloadLineMetrics()
{
    VGridView* view = fModel != nullptr ? fModel->GetGridView() : nullptr;
    if (view == nullptr)
        return;
    fLineHeight = int32_t(view->GetLineHeight());
    fLineSpacing = int32_t(view->GetLineSpacing());
}

void VGridRowsHeights::SetLineProperties(int32_t inHeight, int32_t inLineHeight, int32_t inLineSpacing,
                                         EGridHeightUnit inUnit)
{
    if (inUnit != fDefaultUnit) {
        fDefaultUnit = inUnit;
        // Array heights count in the default unit, so after a change a stored 3 lines would read
        // as 3 pixels. Reset turns them all into 0, the default height.
        if (fConvertDefault)
            Reset();
    }
    fLineHeight = inLineHeight;
    fLineSpacing = inLineSpacing;
    if (inHeight != fDefaultHeight) {
        fDefaultHeight = inHeight;
        Update();
    }
    // Runs even when the height is unchanged, since new line metrics alter the pixel height of
    // rows counted in lines.
    Update();
}

// An array switches to variable heights. Null goes back to fixed heights unless the model is
// automatic, in which case the tree stays in use. The object holds its own reference, so the
// caller still releases the one it has.
void VGridRowsHeights::SetDataArray(VGridDataArray* inArray)
{
    if (inArray != nullptr) {
        if (VDataSource* source = inArray->GetDataSource(0)) {
            VDataSource_array touch(source);
            (void)touch._LoadArray();   // only makes the array exist
        }
        // Retained before the old array is released, so that setting the same array again cannot
        // drop its last reference.
        inArray->Retain();
        if (fArray != nullptr)
            fArray->Release();
        fArray = inArray;
        fVariable = true;
        fHasArray = true;
        fConvertDefault = !IsAutomatic();
    } else {
        if (fArray != nullptr)
            fArray->Release();
        fArray = nullptr;
        fVariable = IsAutomatic();
        fHasArray = false;
        // Back to fixed heights, a default in lines still counts in lines
        // (only automatic heights, in pixels, leave it as it is).
        fConvertDefault = !fVariable;
    }
    Update();
}

// Rows past the vector continue after the last view row: with 10 data rows and 8 visible, data row
// 12 gives 8 + 12 - 10 = 10. While both vectors are empty, the row maps to itself.
int32_t VGridRowsHeights::GetRowViewIndex(int32_t inDataRow) const
{
    if (inDataRow >= 0 && size_t(inDataRow) < fViewOfData.size())
        return int32_t(fViewOfData[size_t(inDataRow)]);
    return int32_t(fDataOfView.size()) + inDataRow - int32_t(fViewOfData.size());
}

// The reverse mapping, extended in the same way: with those counts, view row 10 gives 10 + 10 - 8
// = 12.
int32_t VGridRowsHeights::GetRowDataIndex(int32_t inViewRow) const
{
    if (inViewRow >= 0 && size_t(inViewRow) < fDataOfView.size())
        return int32_t(fDataOfView[size_t(inViewRow)]);
    return int32_t(fViewOfData.size()) + inViewRow - int32_t(fDataOfView.size());
}

// Takes the height from the default when heights are fixed, from the tree when they are automatic
// or there is no array, and otherwise from the array. The row counts from 0.
int32_t VGridRowsHeights::GetDataRowHeight(int32_t inDataRow, bool inUseDefault) const
{
    if (!fVariable)
        return fDefaultHeight;
    bool automatic = IsAutomatic();
    if (fArray == nullptr || automatic) {
        int32_t view = GetRowViewIndex(inDataRow);
        // An extrapolated view index must not reach the tree, whose item count is tested
        // separately because Insert and Remove change the tree without the vectors.
        bool indexed = inDataRow >= 0 && size_t(inDataRow) < fViewOfData.size();
        if (indexed && view >= 0 && uint64_t(view) < NbItems())
            return int32_t(GetItemSize(uint64_t(view)));
        if (!inUseDefault)
            return fDefaultHeight;
        if (automatic)
            return ToPixels(fMin, fMinUnit);
        return ToPixels(fDefaultHeight, fDefaultUnit);
    }
    int32_t value = fDefaultHeight;
    // Array rows count from 1. A failed read counts as the default height.
    if (!fArray->GetRowLongValue(inDataRow + 1, value))
        value = fDefaultHeight;
    // 0 in the array stands for the default height. It is replaced only when inUseDefault is set;
    // otherwise the caller gets the 0 itself.
    if (value != 0 || !inUseDefault)
        return ToPixels(value, fDefaultUnit);
    return GetDefaultPixels();
}

// An automatic height is in pixels and goes to the tree alone. A set height is in the default unit
// and goes to the array as given, if there is or can be one, and to the tree in pixels. The result
// is false when the row has no item in the tree.
bool VGridRowsHeights::SetDataRowHeight(int32_t inDataRow, int32_t inHeight, bool inAutomatic)
{
    bool built = true;
    if (fVariable) {
        fConvertDefault = !inAutomatic;
    } else {
        fVariable = true;
        if (inAutomatic) {
            // The rows not measured yet keep the default height: were they
            // all given this row's height, the rows above a row measured
            // deep in a long list would move, and the measuring would walk
            // back up to them.
            int32_t pixels = GetDefaultPixels();
            // The indexes come first, because the tree gets one item for each visible row counted
            // in fDataOfView.
            CreateIndexes(false);
            VBinaryTreeSum::Clear();
            VBinaryTreeSum::Resize(fDataOfView.size(), uint64_t(pixels < 0 ? 0 : pixels), true);
            int32_t view = GetRowViewIndex(inDataRow);
            if (inDataRow >= 0 && size_t(inDataRow) < fViewOfData.size() && view >= 0 && uint64_t(view) < NbItems())
                (void)SetItemSize(uint64_t(view), uint64_t(inHeight < 0 ? 0 : inHeight), true);   // told below
            if (VGridView* gridView = fModel != nullptr ? fModel->GetGridView() : nullptr)
                gridView->DoRowsHeightChanged(-1);
            // Cleared only now, since GetDefaultPixels above may still have had to convert a
            // default in lines.
            fConvertDefault = false;
            return true;
        }
        fConvertDefault = true;
        built = false;
    }
    if (!inAutomatic) {
        if (fArray == nullptr) {
            // A long integer array sized to the rows, from the list box on
            // arrays; without one the height is kept in the tree only.
            auto* arrays = fModel != nullptr ? dynamic_cast<VFormGrid_Array*>(fModel->GetController()) : nullptr;
            VDataSource* source = arrays != nullptr ? arrays->CreateDynamicDataSourceVariable(kLongIntegerArrayType, true)
                                                    : nullptr;
            if (source != nullptr) {
                VGridDataArray* array = VGridData::CreateGridDataArray(source);
                source->Release();
                SetDataArray(array);
                // SetDataArray has retained the array, so this gives up only the reference from
                // its creation.
                array->Release();
                // Must follow SetDataArray, as it works on fArray. The Update after it then reads
                // an array that has its rows.
                ResizeArray(CellViewRows());
                Update();
                built = true;
            }
        }
        if (fArray != nullptr)
            fArray->SetRowLongValue(inDataRow + 1, inHeight);
    }
    // Heights were fixed and no array was made, so the tree is still empty. Update gives it the
    // default heights before this row's height is set.
    if (!built)
        Update();
    int32_t view = GetRowViewIndex(inDataRow);
    bool indexed = inDataRow >= 0 && size_t(inDataRow) < fViewOfData.size();
    if (!indexed || view < 0 || uint64_t(view) >= NbItems())
        return false;
    int32_t pixels = inAutomatic ? inHeight : ToPixels(inHeight, fDefaultUnit);
    if (pixels < 0)
        pixels = 0;
    return SetItemSize(uint64_t(view), uint64_t(pixels), true);
}

// Sums the heights above the row. With heights 20, 30 and 25, row 2 starts at 50, and row 3, just
// past the end, at 75. With a ghost height of 20, row 5 starts at 75 + 2 * 20 = 115.
int32_t VGridRowsHeights::GetViewRowTop(int32_t inViewRow) const
{
    if (!fVariable)
        return inViewRow * GetDefaultPixels();
    if (inViewRow <= 0)
        return 0;
    uint64_t n = NbItems();
    if (uint64_t(inViewRow) <= n)
        return int32_t(GetItemCoordinate(uint64_t(inViewRow)));
    // Past the last row the ghost rows follow, each of the ghost height, as
    // the row search below counts them.
    return int32_t(TotalSize()) + (inViewRow - int32_t(n)) * GhostHeight();
}

// Returns the row and the distance from its top. With heights 20, 30 and 25 and ghost height 20, y
// 100 lies past the total of 75: 25 / 20 gives one whole ghost row, so the result is row 4, whose
// top is 95, and offset 5.
std::pair<int32_t, double> VGridRowsHeights::FindViewRow(double inY) const
{
    // A position above the first row stays on row 0 with a negative offset.
    if (inY <= 0)
        return {0, inY};
    if (fVariable) {
        double total = double(TotalSize());
        if (inY < total) {
            // The tree searches in whole pixels, so the fraction is added back afterwards: 32.5
            // finds row 1 at offset 12 and returns 12.5.
            auto whole = uint64_t(inY);
            uint64_t offset = 0;
            auto row = int32_t(GetIndexByCoordinate(whole, &offset));
            return {row, double(offset) + (inY - double(whole))};
        }
        int32_t g = GhostHeight();
        int32_t ghosts = g > 0 ? int32_t((inY - total) / g) : 0;
        int32_t row = int32_t(NbItems()) + ghosts;
        return {row, inY - GetViewRowTop(row)};
    }
    int32_t pixels = GetDefaultPixels();
    if (pixels <= 0)
        return {0, inY};
    auto row = int32_t(inY / pixels);
    return {row, inY - double(row) * pixels};
}

// Returns the number of ghost rows down to inY and their height. With 75 pixels of real rows and
// ghost height 20, y 115 gives 39 / 20, so 1, and y 116 gives 40 / 20, so 2.
std::pair<int32_t, int32_t> VGridRowsHeights::GetNbGhostRows(double inY) const
{
    double real = fVariable ? double(TotalSize()) : double(CellViewRows()) * GetDefaultPixels();
    int32_t g = GhostHeight();
    if (inY < real || g <= 0)
        return {0, g};
    return {int32_t((inY - real - 1) / g), g};
}

// Height of the real rows alone, without ghost rows.
int32_t VGridRowsHeights::GetBestHeight() const
{
    if (fVariable)
        return int32_t(TotalSize());
    return CellViewRows() * GetDefaultPixels();
}

// Rebuilds both mappings. The row count comes from the tree when the caller has just resized it,
// otherwise from the view; without a view both vectors stay empty.
void VGridRowsHeights::CreateIndexes(bool inFromTree)
{
    fViewOfData.clear();
    fDataOfView.clear();
    int32_t rows;
    if (inFromTree) {
        rows = int32_t(NbItems());
    } else {
        if (fModel == nullptr || fModel->GetGridView() == nullptr)
            return;
        rows = CellViewRows();
    }
    fViewOfData.reserve(size_t(rows));
    fDataOfView.reserve(size_t(rows));
    for (int32_t i = 0; i < rows; ++i) {
        // Pushed before the visibility test, so a hidden row gets the index of the next visible
        // one. With four rows and the second hidden, fViewOfData is 0, 1, 1, 2 and fDataOfView is
        // 0, 2, 3.
        fViewOfData.push_back(fDataOfView.size());
        if (fModel == nullptr || fModel->IsRowVisible(i + 1))
            fDataOfView.push_back(uint64_t(i));
    }
}

// Must run after a change to the array, the unit or the line metrics, as the tree holds pixels
// already converted. With fixed heights it empties everything instead.
void VGridRowsHeights::Update()
{
    if (!fVariable) {
        fViewOfData.clear();
        fDataOfView.clear();
        VBinaryTreeSum::Clear();
        return;
    }
    CreateIndexes(false);
    if (fArray != nullptr) {
        // Collected before the tree is cleared, because with automatic heights GetDataRowHeight
        // reads them from that same tree.
        std::vector<uint64_t> heights;
        heights.reserve(fDataOfView.size());
        for (uint64_t data : fDataOfView) {
            int32_t h = GetDataRowHeight(int32_t(data), true);
            heights.push_back(uint64_t(h < 0 ? 0 : h));
        }
        VBinaryTreeSum::Clear();
        for (uint64_t h : heights)
            VBinaryTreeSum::PushBack(h, false);
    } else {
        int32_t pixels = GetDefaultPixels();
        VBinaryTreeSum::Resize(fDataOfView.size(), uint64_t(pixels < 0 ? 0 : pixels), false);
    }
    VBinaryTreeSum::Update();
}

// Does not refill the tree from the array, so SetLineProperties calls Update afterwards.
void VGridRowsHeights::Reset()
{
    if (!fVariable || fArray == nullptr)
        return;
    int32_t n = fArray->GetArraySize(false);
    for (int32_t i = 1; i <= n; ++i)
        fArray->SetRowLongValue(i, 0);
    // The qualified name calls the tree's own Update, not the one of this class that rebuilds from
    // the array.
    VBinaryTreeSum::Update();
}

// True means that the array reported a change. With fConvertDefault off the tree is left alone,
// yet the result is still true.
bool VGridRowsHeights::Synchronize()
{
    if (!fVariable || fArray == nullptr || !fArray->DoSynchronize())
        return false;
    if (fConvertDefault)
        Update();
    return true;
}

void VGridRowsHeights::Resize(int32_t inRows)
{
    if (!fVariable)
        return;
    if (inRows > 0) {
        int32_t pixels = GetDefaultPixels();
        VBinaryTreeSum::Resize(uint64_t(inRows), uint64_t(pixels < 0 ? 0 : pixels), true);
        ResizeArray(inRows);
        // Takes the row count from the tree, so it must follow the tree's resize.
        CreateIndexes(true);
        return;
    }
    VBinaryTreeSum::Clear();
    ResizeArray(0);
    fViewOfData.clear();
    fDataOfView.clear();
}

void VGridRowsHeights::ResizeArray(int32_t inRows)
{
    if (!fVariable || fArray == nullptr || fArray->GetArraySize(false) == inRows)
        return;
    (void)fArray->SetArraySizeForKind(inRows, CV_Long);   // a refused resize keeps the array as it was
}

// The row counts from 0 here, while Remove and Move count from 1. Inserting at 4 makes array row 5
// and tree item 4, and Remove with row 5 takes the same ones out. New tree items get the default
// height.
void VGridRowsHeights::Insert(int32_t inDataRow, int32_t inCount, std::vector<VDataSource*>* ioDone)
{
    if (inCount <= 0 || inDataRow < 0)
        return;
    if (fArray != nullptr)
        (void)fArray->InsertRows(inDataRow + 1, inCount, ioDone);   // the array's own errors stay in its value
    if (fVariable) {
        int32_t pixels = GetDefaultPixels();
        VBinaryTreeSum::Insert(uint64_t(inDataRow), uint64_t(inCount), uint64_t(pixels < 0 ? 0 : pixels), true);
    }
}

void VGridRowsHeights::Remove(int32_t inRow, int32_t inCount, std::vector<VDataSource*>* ioDone)
{
    if (inCount <= 0 || inRow < 1)
        return;
    if (fArray != nullptr)
        (void)fArray->RemoveRows(inRow, inCount, ioDone);   // as for Insert
    if (fVariable)
        VBinaryTreeSum::Delete(uint64_t(inRow - 1), uint64_t(inCount), true);
}

void VGridRowsHeights::Move(int32_t inFrom, int32_t inTo, std::vector<VDataSource*>* ioDone)
{
    if (inFrom < 1 || inTo < 1)
        return;
    if (fArray != nullptr)
        (void)fArray->MoveRow(inFrom, inTo, ioDone);   // as for Insert
    if (fVariable)
        VBinaryTreeSum::Move(uint64_t(inFrom - 1), uint64_t(inTo - 1), true);
}

// With an array, the heights are read from it again. The model must already have left automatic
// mode, or GetDataRowHeight would go on reading the tree. Without an array the grid returns to
// fixed heights.
void VGridRowsHeights::ExitAutomaticMode()
{
    if (fArray != nullptr) {
        fConvertDefault = true;
        Update();
        return;
    }
    fViewOfData.clear();
    fDataOfView.clear();
    VBinaryTreeSum::Clear();
    fVariable = false;
}

// Sets value and unit as a pair, with no conversion. SetMinAutoRowHeightUnit is the one that
// converts the stored value.
void VGridRowsHeights::SetMinAutoRowHeight(int32_t inValue, EGridHeightUnit inUnit)
{
    fMin = inValue;
    fMinUnit = inUnit;
    fCache.SetAllColumns();
}

void VGridRowsHeights::SetMaxAutoRowHeight(int32_t inValue, EGridHeightUnit inUnit)
{
    fMax = inValue;
    fMaxUnit = inUnit;
    fCache.SetAllColumns();
}

// The metrics are reloaded first because both conversions depend on them. The value goes through
// pixels to the new unit; if the unit is unchanged, so is the number.
void VGridRowsHeights::SetMinAutoRowHeightUnit(EGridHeightUnit inUnit)
{
    ReloadLineMetrics();
    if (inUnit != fMinUnit) {
        fMin = FromPixels(ToPixels(fMin, fMinUnit), inUnit);
        fMinUnit = inUnit;
    }
    fCache.SetAllColumns();
}

void VGridRowsHeights::SetMaxAutoRowHeightUnit(EGridHeightUnit inUnit)
{
    ReloadLineMetrics();
    if (inUnit != fMaxUnit) {
        fMax = FromPixels(ToPixels(fMax, fMaxUnit), inUnit);
        fMaxUnit = inUnit;
    }
    fCache.SetAllColumns();
}

int32_t VGridRowsHeights::GetMinAutoRowHeight(EGridHeightUnit inUnit) const
{
    if (inUnit != kGridHeight_Pixels && inUnit != kGridHeight_Lines)
        return 0;
    // A value asked for in its own unit is returned as stored, without a trip through pixels.
    return inUnit == fMinUnit ? fMin : FromPixels(ToPixels(fMin, fMinUnit), inUnit);
}

int32_t VGridRowsHeights::GetMaxAutoRowHeight(EGridHeightUnit inUnit) const
{
    if (inUnit != kGridHeight_Pixels && inUnit != kGridHeight_Lines)
        return 0;
    return inUnit == fMaxUnit ? fMax : FromPixels(ToPixels(fMax, fMaxUnit), inUnit);
}

namespace {

// A pixel limit is written under two keys, of which LoadLimit reads back dh_pixel. A limit in
// lines gets dh_line only.
void SaveLimit(ovak::VDescriptionWriter& ioBag, const char* inName, int32_t inValue, EGridHeightUnit inUnit)
{
    ovak::VDescriptionWriter* limit = ioBag.AddElement(ovak::VValueBag::StKey(inName));
    if (limit == nullptr)
        return;   // a refused element leaves the default
    G::dh_unit.Set(limit, int32_t(inUnit));
    if (inUnit == kGridHeight_Pixels) {
        G::dh_height.Set(limit, inValue);
        G::dh_pixel.Set(limit, inValue);
    } else {
        G::dh_line.Set(limit, inValue);
    }
}

// A missing element resets the limit to 20 pixels, whereas an element with an unknown unit leaves
// it alone.
void LoadLimit(const ovak::VDescriptionReader& inBag, const char* inName, int32_t& ioValue, EGridHeightUnit& ioUnit)
{
    const ovak::VDescriptionReader* limit = inBag.GetNthElement(ovak::VValueBag::StKey(inName), 1);
    if (limit == nullptr) {
        ioUnit = kGridHeight_Pixels;
        ioValue = 20;
        return;
    }
    int32_t unit = G::dh_unit.Get(limit);
    if (unit == kGridHeight_Pixels)
        ioValue = G::dh_pixel.Get(limit);
    else if (unit == kGridHeight_Lines)
        ioValue = G::dh_line.Get(limit);
    else
        return;   // an unknown unit keeps the limit as it was
    // Set after the value has been read, so value and unit change together or not at all.
    ioUnit = EGridHeightUnit(unit);
}

}  // namespace

ovak::VError VGridRowsHeights::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

// Writes the two automatic limits only; the default height, the array and the tree are not part of
// it. The result is VE_OK even when an element was refused.
ovak::VError VGridRowsHeights::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    outKind = ovak::VString("rowsHeights");
    SaveLimit(ioBag, sMinBag, fMin, fMinUnit);
    SaveLimit(ioBag, sMaxBag, fMax, fMaxUnit);
    return ovak::VE_OK;
}

ovak::VError VGridRowsHeights::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

// Loading a bag with neither limit sets both to 20 pixels. The cache call runs whatever was found,
// as it does after the setters.
ovak::VError VGridRowsHeights::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    LoadLimit(inBag, sMinBag, fMin, fMinUnit);
    LoadLimit(inBag, sMaxBag, fMax, fMaxUnit);
    fCache.SetAllColumns();
    return ovak::VE_OK;
}
