// The picture button of a project form in the editor ("pictureButton"):
// its states are the frames of one picture cut into columns and rows. The
// widget keeps the picture's path, the grid, the switching flags and
// delay, the border, a shortcut, an action and a tool tip; it draws the
// first frame scaled to the object, sizes itself to one frame and takes
// pictures dropped on it.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VJsonLayoutObjectProps_Formula.h"
#include "toolbox/VRefPtr.h"

class V8ZPictureProxy;

namespace ovak {

class VJsonWidgePictureButton : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 18;
    enum : ObjectProperty {
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_RowCount = 300,
        kProp_ColumnCount = 301,
        kProp_SwitchContinuously = 302,
        kProp_LoopBackToFirstFrame = 303,
        kProp_SwitchWhenRollover = 304,
        kProp_SwitchBackWhenReleased = 305,
        kProp_UseLastFrameAsDisabled = 306,
        kProp_FrameDelay = 307,
        kProp_Picture = 352,
        kProp_BorderStyle = 517,
        kProp_Action = 614,
    };

    VJsonWidgePictureButton(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgePictureButton(VJSONLayoutDocument* inDocument);
    ~VJsonWidgePictureButton() override;

    int GetObjectKind() const override { return kObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    VJSONShortcut* GetShortcut() override { return &fShortcut; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void GetVarName(VString& outName) const override { outName = fDataSource.Get(); }
    void SetVarName(const VString& inName) override;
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
    void _InitProperties() override;
    void DoReadFromJson() override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonLayoutObject::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    bool DoCanHandleFormulas() override { return true; }
    void DoSetFormula(EFormulaKind inKind, const VString& inText) override;
    void DoGetFormula(EFormulaKind inKind, VString& outText) override;
    ObjectProperty DoGetPropertyForFormulaKind(EFormulaKind inKind) override
    {
        return inKind == 0 ? kProp_DataSource : -1;
    }

private:
    VJSONLayoutProp* Slot(ObjectProperty inID);
    // The picture of "picture", made again after a change (empty when the
    // path names no readable picture).
    V8ZPictureProxy* UpdatePictureProxy() const;

    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_VJSONValue fTooltip;
    VJSONLayoutProp_VString fAction;
    VJSONLayoutProp_VString fPicture;
    VJSONLayoutProp_sLONG fColumnCount;
    VJSONLayoutProp_sLONG fRowCount;
    VJSONLayoutProp_bool fSwitchContinuously;
    VJSONLayoutProp_bool fLoopBackToFirstFrame;
    VJSONLayoutProp_bool fSwitchWhenRollover;
    VJSONLayoutProp_bool fSwitchBackWhenReleased;
    VJSONLayoutProp_bool fUseLastFrameAsDisabled;
    VJSONLayoutProp_sLONG fFrameDelay;
    VJSONShortcut fShortcut;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    mutable VRefPtr<V8ZPictureProxy> fProxy;
    mutable bool fPictureChanged = true;
};

}   // namespace ovak
