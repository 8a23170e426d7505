// The picture pop-up menu of a project form in the editor ("picturePopup"):
// a picture cut into columns and rows whose cells are the menu's items,
// with its variable (a plain variable name only), an action, a border and
// a tool tip; drawn as its first cell on the object.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonLayoutObjectProps_Formula.h"
#include "toolbox/VRefPtr.h"

// Declares a form editor widget that holds a picture path, a grid size, a border, an action and a
// data source in slots bound to the form's JSON. The data source doubles as the variable name and
// is the one property open to formulas. Overrides of the layout object cover property access,
// undo, drag and drop, external dependencies and drawing. The picture itself sits in a cached
// proxy beside a flag that records a change.
class V8ZPictureProxy;

namespace ovak {

class VJsonWidgePicturePopup : public VJsonLayoutObject {
public:
    // The widget's registration passes the same 29 as a literal, so the two must change together.
    static constexpr int kObjectKind = 29;
    // The row and column IDs (320, 321) differ from the picture button's (300, 301), while the IDs
    // for the picture, border and action are the same in both.
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_RowCount = 320,
        kProp_ColumnCount = 321,
        kProp_Picture = 352,
        kProp_BorderStyle = 517,
        kProp_Action = 614,
    };

    VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgePicturePopup(VJSONLayoutDocument* inDocument);
    ~VJsonWidgePicturePopup() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    // This rule is what lets GetVarName return the data source text unchanged.
    bool DataSourceMustBeVariableName() const override { return true; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void GetVarName(VString& outName) const override { outName = fDataSource.Get(); }
    void SetVarName(const VString& inName) override;
    // Dragging moves the object unless the alternate key is held.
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
    void _InitProperties() override;
    void DoReadFromJson() override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    // Overriding one DoResetProperty hides the base's other overloads, and the using declaration
    // below makes them visible again.
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonLayoutObject::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    bool DoCanHandleFormulas() override { return true; }
    void DoSetFormula(EFormulaKind inKind, const VString& inText) override;
    void DoGetFormula(EFormulaKind inKind, VString& outText) override;
    // Kind 0 maps to the data source; any other kind gives -1, meaning no property.
    ObjectProperty DoGetPropertyForFormulaKind(EFormulaKind inKind) override
    {
        return inKind == 0 ? kProp_DataSource : -1;
    }

private:
    VJSONLayoutProp* Slot(ObjectProperty inID);
    V8ZPictureProxy* UpdatePictureProxy() const;

    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_VString fPicture;
    VJSONLayoutProp_sLONG fColumnCount;
    VJSONLayoutProp_sLONG fRowCount;
    // Mutable, like the flag below, so that const methods such as UpdatePictureProxy can replace
    // the cached picture.
    mutable VRefPtr<V8ZPictureProxy> fProxy;
    // Starts true because fProxy is empty at first and must not be taken for an up-to-date
    // picture.
    mutable bool fPictureChanged = true;
};

}   // namespace ovak
