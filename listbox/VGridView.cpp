// The grid view's column list, extra properties and change notices.
#include "listbox/VGridView.h"

#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"

VGridView::VGridView(IGridViewController* inController, VGridModel* inModel)
    : fController(inController), fModel(inModel)
{
    fColumns.push_back(std::make_unique<VGridColumn>(nullptr, this));   // the filler
}

VGridView::~VGridView() = default;

VGridColumn* VGridView::GetColumn(int32_t inColumn) const
{
    if (inColumn < 1 || size_t(inColumn) > fColumns.size())
        return nullptr;
    return fColumns[size_t(inColumn - 1)].get();
}

void VGridView::InsertColumns(int32_t inColumn, int32_t inCount)
{
    if (inCount <= 0)
        return;
    int32_t count = GetColumnCount();
    int32_t at = inColumn < 1 ? 1 : (inColumn > count + 1 ? count + 1 : inColumn);
    for (int32_t i = 0; i < inCount; ++i) {
        VGridColumnModel* model = fModel != nullptr ? fModel->AddColumnModel() : nullptr;
        fColumns.insert(fColumns.begin() + (at - 1 + i), std::make_unique<VGridColumn>(model, this));
    }
    if (fModel != nullptr)
        fModel->GetRowsHeights()->GetAutomaticCache().InsertColumn(at, inCount);
}

void VGridView::RemoveColumns(int32_t inColumn, int32_t inCount)
{
    int32_t count = GetColumnCount();
    if (inCount <= 0 || inColumn < 1 || inColumn > count)
        return;
    int32_t n = inColumn + inCount - 1 > count ? count - inColumn + 1 : inCount;
    fColumns.erase(fColumns.begin() + (inColumn - 1), fColumns.begin() + (inColumn - 1 + n));
    if (fModel != nullptr)
        fModel->GetRowsHeights()->GetAutomaticCache().RemoveColumns(inColumn, n);
}

void VGridView::SetExtraProperties(VGridData* inData) { fExtraProperties = inData; }

void VGridView::DoRowsHeightChanged(int32_t /*inRow*/) { ++fRowsHeightChanged; }

void VGridView::DoColsWidthChanged(int32_t /*inRedrawMode*/) { ++fColsWidthChanged; }
