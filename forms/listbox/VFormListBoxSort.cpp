// Sorting an array list box: one block of the language's multi-array sort
// holds the key arrays (the hierarchy levels first, then the sort columns)
// and every other array bound to the list box, which the sort permutes the
// same way (see the header).
#include <algorithm>
#include <vector>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/mac/MacHandles.h"
#include "platform/text/VStyledText.h"
#include "values/ArrayElements.h"
#include "values/ArraySort.h"
#include "values/ChampVar.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"
#include "values/detail/CellSlots.h"

using namespace ovak;

namespace {

bool IsMultiStyleColumn(const VGridColumn* inColumn)
{
    if (inColumn == nullptr)
        return false;
    VGridFormat format;
    inColumn->GetFormat(format, 0);
    return format.IsMultiStyle();
}

// The arrays of one sort: each language array once (recognised by its
// storage), the keys, and the plain-text copies this block owns.
class SortBlock {
public:
    // Styled texts of the keys show the values of their references in the
    // language context (null: none computed).
    explicit SortBlock(VDBLanguageContext* inLanguage) : fLanguage(inLanguage) {}
    ~SortBlock()
    {
        for (VDSCell& copy : fCopies)
            DisposeCV(&copy);
    }
    // The position of the array in the block, or -1.
    int32_t Find(const VDSCell& inCell) const
    {
        for (size_t i = 0; i < fCells.size(); ++i)
            if (fCells[i].fKind == inCell.fKind && EqualCVReferences(fCells[i], inCell))
                return int32_t(i);
        return -1;
    }
    // The source's array as a permuted array (when it is not in the block
    // yet); false when the source holds no array.
    bool AddPermuted(VDataSource* inSource)
    {
        VDSCell cell;
        if (!Read(inSource, cell))
            return false;
        if (Find(cell) < 0)
            fCells.push_back(cell);
        return true;
    }
    void AddPermuted(VGridData* inData)
    {
        auto* arrays = dynamic_cast<VGridDataArray*>(inData);
        for (int32_t i = 0; arrays != nullptr && i < arrays->GetSourceCount(); ++i)
            (void)AddPermuted(arrays->GetDataSource(i));
    }
    // The source's array as a key; with inPlain, a plain-text copy is the
    // key and the array is permuted. False when the array is in the block
    // already or the source holds none.
    bool AddKey(VDataSource* inSource, bool inAscending, bool inPlain)
    {
        VDSCell cell;
        if (!Read(inSource, cell) || fKeys >= kSortArraysMaxKeys)
            return false;
        if (inPlain) {
            VDSCell copy;
            if (!ConvertCVToPlain(cell, copy, fLanguage))
                return false;
            fCopies.push_back(copy);
            fPlainOf.push_back(cell);
            fLink.fKeys[fKeys++] = {int32_t(fCells.size()), inAscending};
            fCells.push_back(copy);
            return true;
        }
        if (Find(cell) >= 0)
            return false;
        fLink.fKeys[fKeys++] = {int32_t(fCells.size()), inAscending};
        fCells.push_back(cell);
        return true;
    }
    // The arrays behind the plain-text keys, permuted.
    void AddArraysOfPlainKeys()
    {
        for (const VDSCell& cell : fPlainOf)
            if (Find(cell) < 0)
                fCells.push_back(cell);
    }
    int32_t GetKeyCount() const { return fKeys; }
    // The language's sort over the block: its error, 0 on success.
    int Sort(const VIntlMgr* inCollator)
    {
        if (fKeys == 0)
            return 0;
        fLink.fNbKeys = fKeys;
        return SortArrayCells(fLink, fCells.data(), int32_t(fCells.size()), inCollator);
    }

private:
    static bool Read(VDataSource* inSource, VDSCell& outCell)
    {
        BuildEmptyCV(CV_Undefined, 0, &outCell);
        return inSource != nullptr && inSource->GetValue(outCell) == kDS_OK && IsArrayKind(outCell.fKind) &&
               outCell.fKind != CV_Array2D;
    }

    std::vector<VDSCell> fCells;
    std::vector<VDSCell> fCopies;
    std::vector<VDSCell> fPlainOf;
    sortarraysLink fLink;
    int32_t fKeys = 0;
    VDBLanguageContext* fLanguage = nullptr;
};

// -1 asks for the opposite of what the header shows.
int32_t ResolveOrder(int32_t inOrder, const VGridColumn* inColumn)
{
    if (inOrder != -1)
        return inOrder;
    const VGridHeader* header = inColumn != nullptr ? inColumn->GetHeader() : nullptr;
    return header != nullptr && header->GetSortOrder() == 1 ? 2 : 1;
}

}   // namespace

bool VFormListBox::_SortColumns(const std::vector<int32_t>& inColumns, const std::vector<int32_t>& inOrders)
{
    bool done = false;
    bool rebuild = true;
    [&] {
        if (!fView || inColumns.size() != inOrders.size())
            return;
        const bool hierarchical = IsHierarchical();
        VGridDataArray* first = hierarchical ? HierarchyData() : nullptr;
        const int32_t k = first != nullptr ? first->GetVariableCount() : 0;
        const bool firstIsKey = std::find(inColumns.begin(), inColumns.end(), 1) != inColumns.end();
        VFormContext* context = GetFormContext();
        VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
        SortBlock block(language);
        // The hierarchy levels come first, so that break rows stay grouped.
        if (first != nullptr) {
            for (size_t i = 0; i < inColumns.size(); ++i) {
                if (inColumns[i] == 1 && inOrders[i] != 0) {
                    fHierarchySortOrder = ResolveOrder(inOrders[i], GetColumn(1));
                    break;
                }
            }
            const bool ascending = fHierarchySortOrder == 1;
            if (first->GetArraySize(true) != first->GetArraySize(false)) {
                rebuild = false;   // the tree stays as it is
                return;
            }
            const bool plain = IsMultiStyleColumn(GetColumn(1));
            if (k > 1) {
                for (int32_t level = 0; level < k - 1; ++level)
                    (void)block.AddKey(first->GetDataSource(level), ascending, plain);
            } else if (!firstIsKey) {
                (void)block.AddKey(first->GetDataSource(0), ascending, plain);
            }
        }
        // The sort columns in order; a column met again adds no key.
        for (size_t i = 0; i < inColumns.size(); ++i) {
            VGridColumn* column = GetColumn(inColumns[i]);
            if (column == nullptr)
                continue;
            const int32_t order = ResolveOrder(inOrders[i], column);
            auto* data = dynamic_cast<VGridDataArray*>(column->GetDataSource());
            if (data == nullptr)
                continue;
            VDataSource* source =
                inColumns[i] == 1 && first != nullptr ? first->GetDataSource(-1) : data->GetDataSource(0);
            if (inColumns[i] == 1 && first != nullptr && k <= 1)
                continue;   // a single array: the hierarchy key already
            if (block.AddKey(source, order == 1, IsMultiStyleColumn(column))) {
                if (VGridHeader* header = column->GetHeader())
                    header->SetSortOrder(order, true);
            }
        }
        if (block.GetKeyCount() == 0)
            return;
        // Every other array follows the keys.
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            VGridColumn* column = GetColumn(c);
            const bool key = std::find(inColumns.begin(), inColumns.end(), c) != inColumns.end();
            if (!key) {
                if (VGridHeader* header = column->GetHeader(); header != nullptr && header->GetSortOrder() != 0)
                    header->SetSortOrder(0, true);
            }
            if (key && !IsMultiStyleColumn(column))
                continue;
            if (c == 1 && first != nullptr) {
                if (k > 1)
                    (void)block.AddPermuted(first->GetDataSource(-1));
                continue;
            }
            block.AddPermuted(column->GetDataSource());
        }
        block.AddArraysOfPlainKeys();
        if (fSelection)
            block.AddPermuted(fSelection.Get());
        for (int32_t kind = 0; kind < 4; ++kind) {
            block.AddPermuted(fView->GetDataStyle(kind));
            for (int32_t c = 1; c <= GetColumnCount(); ++c)
                block.AddPermuted(GetColumn(c)->GetDataStyle(kind));
        }
        block.AddPermuted(fView->GetExtraProperties());
        if (VGridRowsHeights* heights = fModel->GetRowsHeights())
            block.AddPermuted(heights->GetDataArray());
        if (block.Sort(language != nullptr ? language->GetCollator() : nullptr) != 0)
            return;
        done = true;
        // The arrays changed in place: their sources learn it, and the keys
        // keep their stamps as sort stamps.
        auto touch = [](VGridData* inData) {
            if (inData != nullptr)
                inData->Touch();
        };
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            touch(GetColumn(c)->GetDataSource());
            for (int32_t kind = 0; kind < 4; ++kind)
                touch(GetColumn(c)->GetDataStyle(kind));
        }
        for (int32_t kind = 0; kind < 4; ++kind)
            touch(fView->GetDataStyle(kind));
        touch(fView->GetExtraProperties());
        if (fSelection)
            fSelection->Touch();
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            if (VGridDataArray* array = GetColumnArray(c)) {
                (void)array->DoSynchronize();
                if (std::find(inColumns.begin(), inColumns.end(), c) != inColumns.end())
                    array->SynchronizeSortStamp();
            }
        }
        if (fSelection)
            (void)fSelection->DoSynchronize();
        if (!hierarchical && fView->GetExtraProperties() != nullptr)
            fView->DoRowsHeightChanged(-1);
    }();
    if (rebuild) {
        _MakeHierarchyDirty();
        if (_IsHierarchyDirty())
            _FillHierarchyArrays();
        fView->DoRowsHeightChanged(-1);
    }
    return done;
}
