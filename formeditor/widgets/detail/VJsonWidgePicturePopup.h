// The picture pop-up menu of a project form in the editor ("picturePopup"):
// a picture cut into columns and rows whose cells are the menu's items,
// with its variable (a plain variable name only), an action, a border and
// a tool tip; drawn as its first cell on the object.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/widgets/detail/VJsonWidgetPictureGrid.h"

namespace ovak {

class VJsonWidgePicturePopup : public VJsonWidgetPictureGrid {
public:
    static constexpr int kObjectKind = 29;
    enum : ObjectProperty {
        kProp_RowCount = 320,
        kProp_ColumnCount = 321,
    };

    VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument);
    ~VJsonWidgePicturePopup() override;

    int GetObjectKind() const override { return kObjectKind; }
    bool DataSourceMustBeVariableName() const override { return true; }
};

}   // namespace ovak
