// The indicators of a project form in the editor: the progress indicator
// ("progress"), the ruler ("ruler"), the stepper ("stepper") and the
// spinner ("spinner"). VJsonWidgetProgressRulerBase holds the range, the
// steps, graduations, labels and number format that the first two share;
// a change of orientation turns the label placement. Each is drawn by the
// control drawing layer from a ";"-separated parameter block at the fixed
// value 50: in the editor the indicators never run.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

namespace ovak {

// What the four share: the data source, method, entry, border, value
// type and tool tip, with their property answers.
class VJsonWidgetIndicator : public VJsonLayoutObject {
public:
    enum : ObjectProperty {
        kProp_DataSourceTypeHint = 204,
        kProp_DataSource = 241,
        kProp_Tooltip = 246,
        kProp_Enterable = 270,
        kProp_BorderStyle = 517,
    };

    ~VJsonWidgetIndicator() override;

    int GetObjectKind() const override { return fObjectKind; }
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fEvents; }
    void GetDataSource(VString& outSource) const override { outSource = fDataSource.Get(); }
    void InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                     const VString* inTitle) const override;
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The text the drawing layer's indicator reader takes.
    virtual VString GetParameterBlock() const = 0;

protected:
    VJsonWidgetIndicator(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind);
    VJsonWidgetIndicator(VJSONLayoutDocument* inDocument, const VString& inType, int inKind);

    // The drawing kind, the object type of the drawing and of the frame.
    virtual short DrawingKind() const = 0;
    virtual char DrawingObjectType() const = 0;
    virtual char FrameObjectType() const { return 12; }
    // Which of the shared slots the widget has ("enterable" the stepper
    // and the family only).
    virtual bool HasEnterable() const { return true; }

    // The shared slots in their order, then the loads.
    void InitSharedProperties();
    void LoadSharedProperties();
    bool IsSharedID(ObjectProperty inID) const;
    VJSONLayoutProp* SharedSlot(ObjectProperty inID);

    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    VJSONLayoutProp_VString* GetMethodSlot() override { return &fMethod; }
    VJSONLayoutProp_VString* GetDataSourceSlot() override { return &fDataSource; }

    VJSONLayoutProp_ScriptFlags fEvents;
    _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString> fDataSource;
    VJSONLayoutProp_VString fMethod;
    VJSONLayoutProp_bool fEnterable;
    VJSONLayoutProp_StringEnum<e_borderstyle, VJsonLayoutObject> fBorderStyle;
    VJSONLayoutProp_StringEnum<unsigned char, VJsonLayoutObject> fTypeHint;
    VJSONLayoutProp_VJSONValue fTooltip;
    int fObjectKind;
};

class VJsonWidgetProgressRulerBase : public VJsonWidgetIndicator {
public:
    enum : ObjectProperty {
        kProp_NumberFormat = 171,
        kProp_Stroke = 236,
        kProp_Min = 290,
        kProp_Max = 291,
        kProp_GraduationStep = 292,
        kProp_Step = 293,
        kProp_LabelsVertical = 294,
        kProp_LabelsHorizontal = 295,
        kProp_ShowGraduations = 297,
        kProp_ContinuousExecution = 298,
    };

    VJSONFontSpec* GetJSONFontSpec() override { return &fFont; }
    const VString& GetLabelsPlacement() const { return fLabelsPlacement.Get(); }
    // Vertical: not less high than wide.
    bool IsVertical() const { return GetHeight() >= GetWidth(); }
    VString GetParameterBlock() const override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    using VJsonWidgetIndicator::VJsonWidgetIndicator;

    // The range is drawn (the progress indicator: while "max" is set).
    virtual bool DrawsRange() const { return true; }

    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
    // A resize may turn the labels: its record keeps them too.
    bool RecordsGeometryOnly() const override { return false; }
    void DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    // A change of orientation turns the labels: top and left, bottom and
    // right change places; "none" and other words stay.
    void DoBoundsChanged(const Rect& inOldBounds) override;
    VJSONLayoutProp* RangeSlot(ObjectProperty inID);

    VJSONFontSpec fFont;
    VJSONLayoutProp_VString fNumberFormat;
    VJSONLayoutProp_VJSONValue fMin;
    VJSONLayoutProp_VJSONValue fMax;
    VJSONLayoutProp_bool fContinuousExecution;
    VJSONLayoutProp_bool fShowGraduations;
    VJSONLayoutProp_VJSONValue fStep;
    VJSONLayoutProp_VJSONValue fGraduationStep;
    VJSONLayoutProp_VString fLabelsPlacement;
    VJSONLayoutProp_VString fStroke;
};

class VJsonWidgetProgress : public VJsonWidgetProgressRulerBase {
public:
    static constexpr int kObjectKind = 33;
    enum : ObjectProperty { kProp_Indeterminate = 299 };

    VJsonWidgetProgress(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetProgress(VJSONLayoutDocument* inDocument);

    // No "max" of its own: an indeterminate bar.
    bool IsIndeterminate() const { return fMax.IsDefault(); }

protected:
    short DrawingKind() const override;
    char DrawingObjectType() const override { return 12; }
    bool DrawsRange() const override { return !IsIndeterminate(); }
    int DoCanHandleProperty(ObjectProperty inID) override;
    void DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;
    bool DoResetProperty(ObjectProperty inID) override;
    using VJsonWidgetProgressRulerBase::DoResetProperty;
    VJSONUndo_JSONProp* DoCreateUndoCommand(ObjectProperty inID) override;
    bool DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord) override;
};

class VJsonWidgetRuler : public VJsonWidgetProgressRulerBase {
public:
    static constexpr int kObjectKind = 34;
    enum : ObjectProperty { kProp_Focusable = 247 };

    VJsonWidgetRuler(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetRuler(VJSONLayoutDocument* inDocument);

protected:
    short DrawingKind() const override;
    char DrawingObjectType() const override { return 12; }
    char FrameObjectType() const override { return 13; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp_bool fFocusable;
};

class VJsonWidgetStepper : public VJsonWidgetIndicator {
public:
    static constexpr int kObjectKind = 44;
    enum : ObjectProperty { kProp_Min = 290, kProp_Max = 291, kProp_Step = 293, kProp_ContinuousExecution = 298 };

    VJsonWidgetStepper(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetStepper(VJSONLayoutDocument* inDocument);

    VString GetParameterBlock() const override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    short DrawingKind() const override;
    char DrawingObjectType() const override { return 13; }
    void _InitProperties() override;
    void DoReadFromJson() override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    VJSONLayoutProp* OwnSlot(ObjectProperty inID);

    VJSONLayoutProp_VJSONValue fMin;
    VJSONLayoutProp_VJSONValue fMax;
    VJSONLayoutProp_bool fContinuousExecution;
    VJSONLayoutProp_VJSONValue fStep;
};

class VJsonWidgetSpinner : public VJsonWidgetIndicator {
public:
    static constexpr int kObjectKind = 45;

    VJsonWidgetSpinner(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetSpinner(VJSONLayoutDocument* inDocument);

    VString GetParameterBlock() const override;
    void BestSize(short& outWidth, short& outHeight) const override;

protected:
    short DrawingKind() const override;
    char DrawingObjectType() const override { return 12; }
    bool HasEnterable() const override { return false; }
    void _InitProperties() override;
    void DoReadFromJson() override;
};

}   // namespace ovak
