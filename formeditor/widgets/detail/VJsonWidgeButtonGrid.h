// The button grid of a project form in the editor ("buttonGrid"): a grid
// of columns and rows over its rectangle, with a data source, a standard
// action, a border and a tool tip, drawn by the control drawing layer from
// its "columns;rows" format.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

class VJsonWidgeButtonGrid : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 19;
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_RowCount = 310,
        kProp_ColumnCount = 311,
        kProp_BorderStyle = 517,
        kProp_Action = 614,
    };

    VJsonWidgeButtonGrid(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgeButtonGrid(VJSONLayoutDocument* inDocument);
    ~VJsonWidgeButtonGrid() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    // "columns;rows", as the drawing layer reads the grid.
    VString GetGridFormat() const;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    VJSONLayoutProp_ScriptFlags fEvents;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;   // declared, never loaded
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_sLONG fColumnCount;
    VJSONLayoutProp_sLONG fRowCount;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
};

}   // namespace ovak
