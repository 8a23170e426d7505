// The list box properties that the grid reads by number.
#include "listbox/VGridPropertiesList.h"

#include "listbox/VFormGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"

bool VGridPropertiesList::GetBoolProperty(EGridProperty inProperty) const
{
    switch (inProperty) {
    case kGridProp_HideSystemHighlight:
        return !fHighlightMode;
    case kGridProp_AutomaticRowHeight: {
        if (fModel == nullptr || dynamic_cast<VFormGrid_Field*>(fModel->GetController()) != nullptr)
            return false;
        for (int32_t i = 0; i < fModel->GetColumnModelCount(); ++i) {
            if (fModel->GetColumnModel(i)->GetAutomaticRowHeight())
                return true;
        }
        return false;
    }
    }
    return false;
}

bool VGridPropertiesList::GetColumnBoolProperty(EGridProperty inProperty, int32_t inColumn) const
{
    if (inProperty != kGridProp_AutomaticRowHeight || fModel == nullptr || fModel->GetGridView() == nullptr)
        return false;
    VGridColumn* column = fModel->GetGridView()->GetColumn(inColumn);
    VGridColumnModel* model = column != nullptr ? column->GetColumnModel() : nullptr;
    return model != nullptr && model->GetAutomaticRowHeight();
}
