// The widgets of a project form that show one picture cut into columns
// and rows (the picture button's frames, the picture pop-up's items): the
// picture's path, the grid kept at one cell at least, the variable, method,
// action, border and tool tip; the first cell drawn scaled to the object,
// the size of one cell and the pictures dropped on it.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "platform/core/VRefPtr.h"

class V8ZPictureProxy;

namespace ovak {

class VJsonWidgetPictureGrid : public VJsonLayoutObject {
public:
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_Picture = 352,
        kProp_BorderStyle = 517,
        kProp_Action = 614,
    };

    ~VJsonWidgetPictureGrid() override;

    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    const VString& GetPicturePath() const { return fPicture.Get(); }
    bool DragMove(Point inWhere, bool inAlternateKey) override { return !inAlternateKey; }
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;
    void GetListExternalDependencies(std::vector<VString>& ioList) const override;
    void UpdateExternalDependencies(const std::vector<VString>& inList) override;
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    // inRowCount and inColumnCount: the numbers of the grid's two counts
    // in the widget's property list.
    VJsonWidgetPictureGrid(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, ObjectProperty inRowCount,
                           ObjectProperty inColumnCount);
    VJsonWidgetPictureGrid(VJSONLayoutDocument* inDocument, const VString& inType, ObjectProperty inRowCount,
                           ObjectProperty inColumnCount);

    // The shared slots; a widget binds its own after them.
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    // The widget's own slots are set as they come; a widget with rules of
    // its own handles them before calling this.
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

private:
    // The picture of "picture", made again after a change (empty when the
    // path names no readable picture).
    V8ZPictureProxy* UpdatePictureProxy() const;

    ObjectProperty fRowCountID;
    ObjectProperty fColumnCountID;
    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fPicture;
    VJSONLayoutProp_sLONG fColumnCount;
    VJSONLayoutProp_sLONG fRowCount;
    mutable VRefPtr<V8ZPictureProxy> fProxy;
    mutable bool fPictureChanged = true;
};

}   // namespace ovak
