// Where a press on the grid's column borders lands, the automatic scrolling
// while dragging, and the selection operations list boxes apply to their
// arrays of booleans.
#include <algorithm>

#include "listbox/IGridViewController.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridView.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSourceProxy.h"

// Finds which column border a press grabs, decides where and how far a drag scrolls the grid, and
// rewrites the booleans that hold a list box's selection. Drag scrolling asks the controller first
// and falls back on the view's own frames, while the border test only reads column widths. The
// selection code exists twice, for a plain vector and for a data source array, and both number
// items from 1. Deselecting everything is a removal over the full range, so the rules about ranges
// and reported changes sit in the two SelectItems methods.
const std::vector<double>& VGridView::GetAutoScrollStepTable()
{
    static const std::vector<double> kSteps{0, 2, 4, 8, 16, 32, 32, 48, 64};
    return kSteps;
}

ovak::VRect VGridView::GetAutoScrollBounds() const
{
    ovak::VRect area;
    if (fController != nullptr && fController->GetAutoScrollArea(area) == kGridCtl_Done)
        return area;
    // The scrolling cells in the view, widened to the left by the locked
    // cells so that both groups count.
    const ovak::VCellScrolledView* user = GetUserFrame(1);
    // Without scrolling cells the area is empty, even when there are locked cells.
    if (user == nullptr)
        return {};
    area = user->GetBounds();
    if (const ovak::VCellScrolledView* locked = GetUserFrame(0)) {
        const double width = locked->GetBounds().width;
        // Scrolling cells at x 100 and 300 wide, beside locked cells 100 wide, give an area from x
        // 0 that is 400 wide.
        area.x -= width;
        area.width += width;
    }
    return area;
}

ovak::VPoint VGridView::DoAutoScrollBy(double inDx, double inDy)
{
    // Fractions are cut towards zero: 0.9 scrolls nothing and -2.7 scrolls by -2. The caller gets
    // back the whole steps requested, so it can keep account of the rest.
    const auto dx = double(int32_t(inDx)), dy = double(int32_t(inDy));
    if (fController == nullptr || (dx == 0 && dy == 0))
        return {};
    (void)fController->ScrollAsync(ovak::kScrollUnit_Pixel, dx, dy);
    return {dx, dy};
}

bool VGridView::ResizeColumn(double inX, bool inCheckResizable, int32_t* outColumn) const
{
    // The shown column under the press, with its left edge and width.
    int32_t under = 0, first = 0;
    double left = 0, x = 0;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column == nullptr || column->IsHidden())
            continue;
        if (first == 0)
            first = c;
        // The right edge is left out, so a press exactly on a border belongs to the column on its
        // right.
        if (inX >= x && inX < x + column->GetWidth()) {
            under = c;
            left = x;
            break;
        }
        x += column->GetWidth();
    }
    if (under == 0)
        return false;
    int32_t resized = 0;
    // The first 3 pixels of a column still grab the border on its left, except in the first shown
    // column, which has none. With columns 100 and 80 wide, x 97 to 99 grabs column 1 from inside,
    // x 100 to 103 grabs it from column 2, and x 96 or 104 grabs nothing.
    if (under == first || inX > left + 3) {
        if (left + GetColumn(under)->GetWidth() - inX < 4)
            resized = under;
    } else {
        // Hidden columns between the two are stepped over, so the shown neighbour is the one
        // resized.
        for (int32_t c = under - 1; c >= 1 && resized == 0; --c)
            if (!GetColumn(c)->IsHidden())
                resized = c;
    }
    if (resized == 0 || (inCheckResizable && !GetColumn(resized)->IsResizable()))
        return false;
    if (outColumn != nullptr)
        *outColumn = resized;
    return true;
}

void VGridView::SelectItems(std::vector<bool>* ioArray, int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                            bool* outChanged)
{
    bool changed = false;
    if (ioArray != nullptr) {
        const int64_t size = int64_t(ioArray->size());
        // A start below 1 becomes 1 and the count runs from there: -2 with a count of 3 covers
        // items 1 to 3.
        const int64_t first = std::max(1, inFirst);
        // The sum is made in 64 bits so that a large count cannot overflow. A count of 0 puts last
        // before first, an empty range, and a replace then clears the whole array.
        const int64_t last = std::min(size, first + std::max(0, inCount) - 1);
        for (int64_t i = 1; i <= size; ++i) {
            const bool inside = i >= first && i <= last;
            bool value = (*ioArray)[size_t(i - 1)];
            if (inside)
                value = inAction != kCellSel_Remove;
            else if (inAction == kCellSel_Replace)
                value = false;
            // The old value has to be compared before it is overwritten on the next line.
            changed = changed || value != (*ioArray)[size_t(i - 1)];
            (*ioArray)[size_t(i - 1)] = value;
        }
    }
    if (outChanged != nullptr)
        *outChanged = changed;
}

void VGridView::DeSelectAllItems(std::vector<bool>* ioArray, bool* outChanged)
{
    SelectItems(ioArray, 1, ioArray != nullptr ? int32_t(ioArray->size()) : 0, kCellSel_Remove, outChanged);
}

int32_t VGridView::GetSelectedItemsCount(const std::vector<bool>* inArray)
{
    return inArray != nullptr ? int32_t(std::count(inArray->begin(), inArray->end(), true)) : 0;
}

namespace {

// Sets the items from..to, noting a change once one had the other value.
void SetRange(VDataSource_array& ioArray, int32_t inFrom, int32_t inTo, bool inValue, bool* ioChanged)
{
    for (int32_t i = inFrom; i <= inTo; ++i) {
        // Starting from the opposite value matters only with the check of the result: an item that
        // cannot be read reports no change, though it is still written.
        bool value = !inValue;
        if (ioArray.GetBool(i, value) == kDS_OK && value != inValue && ioChanged != nullptr)
            *ioChanged = true;
        (void)ioArray.SetBool(i, inValue);
    }
}

}   // namespace

void VGridView::SelectItems(VDataSource_array& ioArray, int32_t inFirst, int32_t inCount, ECellSelectionAction inAction,
                            bool* outChanged)
{
    if (outChanged != nullptr)
        *outChanged = false;
    if (!ioArray.CompatibleKind(CV_Bool))
        return;
    const int32_t size = std::max(0, ioArray.GetCount());
    // Unlike the vector version, a start of 0 or less means the whole array, whatever the count.
    int32_t first = inFirst, last = size;
    if (first > 0)
        last = int32_t(std::min<int64_t>(size, int64_t(first) + std::max(0, inCount) - 1));
    else
        first = 1;
    switch (inAction) {
        case kCellSel_Remove:
            SetRange(ioArray, first, last, false, outChanged);
            break;
        case kCellSel_Add:
            SetRange(ioArray, first, last, true, outChanged);
            break;
        case kCellSel_Replace:
            // The three runs cover the items before, inside and after the range. With 10 items,
            // start 4 and count 3, items 1 to 3 are cleared, 4 to 6 set and 7 to 10 cleared.
            SetRange(ioArray, 1, first - 1, false, outChanged);
            SetRange(ioArray, first, last, true, outChanged);
            SetRange(ioArray, last + 1, size, false, outChanged);
            break;
        default:
            return;
    }
    (void)ioArray.Flush();
}

void VGridView::DeSelectAllItems(VDataSource_array& ioArray, bool* outChanged)
{
    SelectItems(ioArray, 1, std::max(0, ioArray.GetCount()), kCellSel_Remove, outChanged);
}

int32_t VGridView::GetSelectedItemsCount(VDataSource_array& ioArray)
{
    int32_t count = 0;
    const int32_t size = std::max(0, ioArray.GetCount());
    for (int32_t i = 1; i <= size; ++i) {
        bool value = false;
        // An item that cannot be read counts as not selected.
        count += ioArray.GetBool(i, value) == kDS_OK && value ? 1 : 0;
    }
    return count;
}
