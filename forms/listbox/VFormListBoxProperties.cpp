// The list box properties by number, for the list box itself or for the
// columns a reference designates (see the header).
#include <memory>

#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "platform/core/VValues.h"

using namespace ovak;

// Null comes back without a model or a reference, or when the reference designates nothing; a
// number outside the properties gives a long of -1 instead. The caller owns that long and a
// column's value.
VValueSingle* VFormListBox::GetProperty(int32_t inProperty, const VFormObjectRef* inReference) const
{
    VGridPropertiesList* properties = fModel ? fModel->GetPropertiesList() : nullptr;
    if (properties == nullptr || inReference == nullptr)
        return nullptr;
    if (inProperty < 0 || inProperty > kGridProp_Last)
        return new VLong(-1);
    const auto property = EGridProperty(inProperty);
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    std::unique_ptr<VValueSingle> last;
    while (iterator.FindNextItem(kind, column, variable)) {
        if (kind == kGridItem_ListBox)
            return properties->GetProperty(property);
        // The reset frees the value of the column before, so with several columns designated the
        // last one found gives the answer: columns 2 and 3 return the value of column 3.
        last.reset(properties->GetColumnProperty(property, GetColumn(column)));
    }
    return last.release();
}

void VFormListBox::SetProperty(int32_t inProperty, const VFormObjectRef* inReference, const VValueSingle* inValue)
{
    VGridPropertiesList* properties = fModel ? fModel->GetPropertiesList() : nullptr;
    if (properties == nullptr || inReference == nullptr || inProperty < 0 || inProperty > kGridProp_Last)
        return;
    const auto property = EGridProperty(inProperty);
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        // The list box itself takes the value once and ends the walk, while designated columns are
        // set one after another until the iterator runs out. Both ways lead to the redraw request
        // below.
        if (kind == kGridItem_ListBox) {
            properties->SetProperty(property, inValue);
            break;
        }
        properties->SetColumnProperty(property, GetColumn(column), inValue);
    }
    RequestInval(false);
}
