// The picture pop-up widget: a picture grid whose data source is a plain
// variable name.
#include "formeditor/widgets/detail/VJsonWidgePicturePopup.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

VJsonWidgePicturePopup::VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetPictureGrid(inDocument, inJSON, kProp_RowCount, kProp_ColumnCount)
{
    _InitProperties();
}

VJsonWidgePicturePopup::VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument)
    : VJsonWidgetPictureGrid(inDocument, VString("picturePopup"), kProp_RowCount, kProp_ColumnCount)
{
    _InitProperties();
}

VJsonWidgePicturePopup::~VJsonWidgePicturePopup() = default;

void widgetkind_PicturePopup()
{
    VJsonWidgets::RegisterWidget<VJsonWidgePicturePopup>("picturePopup", 29, VJsonWidgets::kBestSize,
                                                         VJsonWidgets::kBestSize);
}

}   // namespace ovak
