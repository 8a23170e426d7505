// The grid model: its construction with the row heights and the properties
// access, the column models and their bag, the heights array, and the row
// visibility from the view's extra properties.
#include "listbox/VGridModel.h"

#include "listbox/GridBagKeys.h"
#include "listbox/IGridViewController.h"
#include "listbox/VFormGrid.h"
#include "listbox/VGridData.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;

const char* const VGridColumnModel::sElementKind = "column_model";
const char* const VGridModel::sDefaultFooterName = "Footer";

ovak::VError VGridColumnModel::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    G::automatic_row_height.Set(&ioBag, fAutomaticRowHeight);
    outKind = ovak::VString(sElementKind);
    return ovak::VE_OK;
}

ovak::VError VGridColumnModel::LoadFromBag(const ovak::VValueBag& inBag)
{
    fAutomaticRowHeight = G::automatic_row_height.Get(&inBag);
    return ovak::VE_OK;
}

// Members are built in the order of their declaration, so the row heights receive this model
// before fProperties exists. Their constructor must not ask the model for its properties list.
VGridModel::VGridModel(IGridViewController* inController)
    : fController(inController), fRowsHeights(std::make_unique<VGridRowsHeights>(this)),
      fProperties(std::make_unique<VGridPropertiesList>(this, true))
{
}

VGridModel::VGridModel(IGridViewController* inController, VGridView* inView) : VGridModel(inController)
{
    fView = inView;
    if (inView == nullptr)
        return;
    EGridHeightUnit unit = inView->GetRowsDynamicHeightUnit();
    // The line spacing starts at 4 here, while SetGridView takes it from the view.
    fRowsHeights->SetLineProperties(inView->GetRowsDynamicHeight(unit), int32_t(inView->GetLineHeight()), 4, unit);
}

// Defined here because the header only declares the row heights and properties classes, and
// deleting them needs their full definitions.
VGridModel::~VGridModel() = default;

// A null view is stored too, but the row heights then keep their last line properties.
void VGridModel::SetGridView(VGridView* inView)
{
    fView = inView;
    if (inView == nullptr)
        return;
    EGridHeightUnit unit = inView->GetRowsDynamicHeightUnit();
    fRowsHeights->SetLineProperties(inView->GetRowsDynamicHeight(unit), int32_t(inView->GetLineHeight()),
                                    int32_t(inView->GetLineSpacing()), unit);
}

VGridColumnModel* VGridModel::AddColumnModel()
{
    fColumnModels.push_back(std::make_unique<VGridColumnModel>());
    // The model keeps ownership. The pointer stays valid when more columns are added, since the
    // vector moves the owning pointers and not the column models.
    return fColumnModels.back().get();
}

void VGridModel::SetRowsHeightsArray(VDataSource* inSource)
{
    if (inSource == nullptr) {
        fRowsHeights->SetDataArray(nullptr);
        return;
    }
    VGridDataArray* array = VGridData::CreateGridDataArray(inSource);
    fRowsHeights->SetDataArray(array);
    // Gives up the creation's reference, and only after the row heights have received the array,
    // so it is alive during the handover.
    array->Release();
}

void VGridModel::SetRowsHeightsArray(VGridDataArray* inArray) { fRowsHeights->SetDataArray(inArray); }

void VGridModel::TouchDataCache()
{
    // In highlight mode the controller's cache is left as it is.
    if (fProperties->GetHighlightMode() || fController == nullptr)
        return;
    fController->TouchDataCache();
}

// A row counts as visible when there is no view, when the extra properties are not a grid data
// array, or when the row has no value in it.
bool VGridModel::IsRowVisible(int32_t inRow) const
{
    auto* array = fView != nullptr ? dynamic_cast<VGridDataArray*>(fView->GetExtraProperties()) : nullptr;
    int32_t value = 0;
    if (array == nullptr || !array->GetRowLongValue(inRow, value))
        return true;
    // Only bit 0 matters: 3 hides the row, 2 leaves it visible.
    return (value & 1) == 0;
}

bool VGridModel::IsAutomaticRowHeight() const
{
    return fProperties->GetBoolProperty(kGridProp_AutomaticRowHeight);
}

// A null controller gives false, since the cast of a null pointer is null.
bool VGridModel::HasArrayController() const { return dynamic_cast<VFormGrid_Array*>(fController) != nullptr; }
