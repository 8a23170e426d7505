// The indicator widgets: slots, property answers, the progress
// indicator's "indeterminate" property, the labels turned with the
// orientation, the parameter blocks and the best sizes.
#include "formeditor/widgets/detail/VJsonWidgetIndicators.h"

#include <algorithm>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonWidgetDrawing.h"
#include "forms/drawing/VIObj.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/NumberFormat8Z.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {

namespace K = VJSONFormKeys;

// Implements four form editor widgets, the progress indicator, ruler, stepper and spinner, over a
// common indicator base. Each constructor binds property slots to JSON keys, DoReadFromJson then
// loads them, and later edits arrive as commands in DoSetProperty. A property a class does not
// know is passed to its base, so the order of the tests in each method decides who answers. For
// drawing, GetParameterBlock packs slot values into one semicolon-separated text, which DrawObject
// hands to a VIObj as both title and format.
VString IndicatorNumberText(const VJSONValue& inValue)
{
    VString text;
    // A value that is not a number, such as an undefined one, is written as 0, so its field in the
    // block is still filled.
    strreel(nullptr, inValue.IsNumber() ? inValue.GetNumber() : 0.0, text, false);
    return text;
}

// Puts a semicolon between items and none at the ends. An empty item still gets its separators, so
// later fields keep their position: "0", "32", "", "1" becomes "0;32;;1".
VString IndicatorJoin(std::initializer_list<VString> inItems)
{
    VString joined;
    bool first = true;
    for (const VString& item : inItems) {
        if (!first)
            joined.AppendString(VString(";"));
        joined.AppendString(item);
        first = false;
    }
    return joined;
}

VString IndicatorDecimal(int inValue) { return VString(std::to_string(inValue).c_str()); }

}   // namespace

// ---- What the four share

VJsonWidgetIndicator::VJsonWidgetIndicator(VJSONLayoutDocument* inDocument, VJSONObject* inJSON, int inKind)
    : VJsonLayoutObject(inDocument, inJSON), fObjectKind(inKind)
{}

VJsonWidgetIndicator::VJsonWidgetIndicator(VJSONLayoutDocument* inDocument, const VString& inType, int inKind)
    : VJsonLayoutObject(inDocument, inType), fObjectKind(inKind)
{}

VJsonWidgetIndicator::~VJsonWidgetIndicator() = default;

// Binds the events slot alone. The other slots that LoadSharedProperties reads are bound in the
// _InitProperties of the concrete classes, so a new indicator class has to bind them itself.
void VJsonWidgetIndicator::InitSharedProperties() { InitProp(fEvents, VJSONValue(), &K::events, true); }

void VJsonWidgetIndicator::LoadSharedProperties()
{
    VJSONFormPropsAccessor& a = GetAccessor();
    widgetdrawing::LoadEvents(fEvents, a);
    // The formula context is set before the load, so the data source text is read with its
    // database and root already in place. Without a document both are null.
    fDataSource.SetFormulaContext(GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr,
                                  GetDocument() != nullptr ? GetDocument()->GetCritRoot() : nullptr);
    fDataSource.Load(a);
    fMethod.Load(a);
    fBorderStyle.Load(a);
    // The spinner binds no enterable slot in its _InitProperties, so this load depends on
    // HasEnterable.
    if (HasEnterable())
        fEnterable.Load(a);
    fTypeHint.Load(a);
    fTooltip.Load(a);
}

// Maps a property to its slot in the common base, or null when the base does not own it.
// IsSharedID and GetOwnSlot both rest on this, so a case added here changes both. The method and
// events slots are loaded with the others but have no case.
VJSONLayoutProp* VJsonWidgetIndicator::SharedSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_DataSourceTypeHint:
            return &fTypeHint;
        case kProp_DataSource:
            return &fDataSource;
        case kProp_Tooltip:
            return &fTooltip;
        case kProp_Enterable:
            return HasEnterable() ? &fEnterable : nullptr;
        case kProp_BorderStyle:
            return &fBorderStyle;
        default:
            return nullptr;
    }
}

bool VJsonWidgetIndicator::IsSharedID(ObjectProperty inID) const
{
    // The cast only lets a const method reuse SharedSlot, which changes nothing; the slot itself
    // is not touched.
    return const_cast<VJsonWidgetIndicator*>(this)->SharedSlot(inID) != nullptr;
}

VJSONLayoutProp* VJsonWidgetIndicator::GetOwnSlot(ObjectProperty inID) { return SharedSlot(inID); }

void VJsonWidgetIndicator::OwnSlotChanged(ObjectProperty inID)
{
    // Whether the object can be entered decides its place in the entry order, so the order is
    // updated before the base hears of the change.
    if (inID == kProp_Enterable)
        AddOrRemoveFromEntryOrder();
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetIndicator::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                         bool& outRelayout)
{
    VJSONFormPropsAccessor& a = GetAccessor();
    switch (inID) {
        case kProp_DataSourceTypeHint:
            fTypeHint.Set(*ioCommand, a);
            return true;
        case kProp_DataSource:
            fDataSource.Set(*ioCommand, a);
            // Done before the error is looked at, so a refused data source also marks the object
            // for the compiler and asks for a new list and layout; only the return value tells the
            // two apart.
            SetDirtyForCompiler();
            outRefreshList = outRelayout = true;
            return ioCommand->GetError() == 0;
        case kProp_Enterable:
            // A widget without the enterable property leaves the switch and lets VJsonLayoutObject
            // answer.
            if (!HasEnterable())
                break;
            fEnterable.Set(*ioCommand, a);
            AddOrRemoveFromEntryOrder();
            outRefreshList = outRelayout = true;
            return true;
        case kProp_BorderStyle:
            fBorderStyle.Set(*ioCommand, a);
            outRelayout = true;
            return true;
        default:
            break;
    }
    return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
}

void VJsonWidgetIndicator::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == kProp_DataSourceTypeHint) {
        _UpdateChoiceList(ioCommand, VString("progress::dataSourceTypeHint"),
                          VJSONLayoutCommand::eChoiceList_Positions);
        return;
    }
    VJsonLayoutObject::DoUpdateChoiceList(inID, ioCommand);
}

void VJsonWidgetIndicator::InitVIParms(VIObj& ioObj, short inKind, const Rect& inRect, const BinaryUnion* inFormat,
                                       const VString* inTitle) const
{
    // The base fills the description first; the justification, border style and font below then
    // replace what it set. In the other order they would be overwritten.
    VJsonLayoutObject::InitVIParms(ioObj, inKind, inRect, inFormat, inTitle);
    ioObj.fJustification = 0;
    ioObj.fStyle = uint16_t(fBorderStyle.Get());
    widgetdrawing::SetFont(*this, ioObj);
}

void VJsonWidgetIndicator::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    GCSetupDrawing(ioContext);
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    const VString block = GetParameterBlock();
    VIObj vi;
    vi.Set8ZObjectType(DrawingObjectType(), false);
    InitVIParms(vi, DrawingKind(), rect, nullptr, &block);
    // The same block was already given to InitVIParms as the title; here it is also stored as the
    // format.
    vi.fFormat = block;
    // The editor draws a fixed sample value instead of evaluating the data source. On a range of 0
    // to 100 it falls in the middle.
    vi.fValue = 50;
    vi.fRealValue = 50;
    widgetdrawing::DrawClipped(ioContext, vi);
    // The border is a second drawing with its own VIObj and no parameter block, painted after the
    // indicator so that it lies on top, and outside the clip of DrawClipped.
    if (fBorderStyle != e_border_none) {
        VIObj frame;
        InitVIParms(frame, kVI_Area, rect, nullptr, nullptr);
        frame.Set8ZObjectType(FrameObjectType(), false);
        frame.VIDraw(&ioContext, 1);
    }
    GCRestoreDrawing(ioContext);
}

// ---- Progress indicator and ruler

void VJsonWidgetProgressRulerBase::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitSharedProperties();
    fFont._InitProperties(*this);
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fEnterable, false, &K::enterable, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fTypeHint, (unsigned char)9, &K::dataSourceTypeHint, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    InitProp(fNumberFormat, VString(), &K::numberFormat, true);
    // These init values of 0.0 are also what VJsonWidgetProgress falls back on when its range is
    // switched on and the type has no default for the key.
    InitProp(fMin, VJSONValue(0.0), &K::min, true);
    InitProp(fMax, VJSONValue(0.0), &K::max, true);
    InitProp(fContinuousExecution, false, &K::continuousExecution, true);
    InitProp(fShowGraduations, false, &K::showGraduations, true);
    InitProp(fStep, VJSONValue(0.0), &K::step, true);
    InitProp(fGraduationStep, VJSONValue(0.0), &K::graduationStep, true);
    InitProp(fLabelsPlacement, VString("none"), &K::labelsPlacement, true);
    InitProp(fStroke, VString("automatic"), &K::stroke, true);
}

void VJsonWidgetProgressRulerBase::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadSharedProperties();
    VJSONFormPropsAccessor& a = GetAccessor();
    fFont.Load(a);
    // The casts give the list one element type; the slots are of different classes and share only
    // VJSONLayoutProp.
    for (VJSONLayoutProp* slot :
         {(VJSONLayoutProp*)&fNumberFormat, (VJSONLayoutProp*)&fMin, (VJSONLayoutProp*)&fMax,
          (VJSONLayoutProp*)&fContinuousExecution, (VJSONLayoutProp*)&fShowGraduations, (VJSONLayoutProp*)&fStep,
          (VJSONLayoutProp*)&fGraduationStep, (VJSONLayoutProp*)&fLabelsPlacement})
        slot->Load(a);
    // The stroke is left out of the loop because LoadStrokeColor needs the object as well as the
    // slot.
    LoadStrokeColor(*this, fStroke);
}

// Gives the slot for the properties the progress indicator and ruler add to the base, or null so
// that callers go on to VJsonWidgetIndicator. Both label properties lead to the same slot, since
// there is one placement and only its choices differ by orientation.
VJSONLayoutProp* VJsonWidgetProgressRulerBase::RangeSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_NumberFormat:
            return &fNumberFormat;
        case kProp_Stroke:
            return &fStroke;
        case kProp_Min:
            return &fMin;
        case kProp_Max:
            return &fMax;
        case kProp_GraduationStep:
            return &fGraduationStep;
        case kProp_Step:
            return &fStep;
        case kProp_LabelsVertical:
        case kProp_LabelsHorizontal:
            return &fLabelsPlacement;
        case kProp_ShowGraduations:
            return &fShowGraduations;
        case kProp_ContinuousExecution:
            return &fContinuousExecution;
        default:
            return nullptr;
    }
}

int VJsonWidgetProgressRulerBase::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetIndicator::DoCanHandleProperty(inID);
    // Only an answer of 1 is narrowed further down; any other answer of the base goes out as it
    // is. The overrides in the derived classes keep the same rule, so a derived class can take a
    // property away but not bring one back.
    if (base != 1)
        return base;
    // The labels are offered by orientation, under one number or the other.
    if (inID == kProp_LabelsVertical)
        return IsVertical() ? 1 : 0;
    if (inID == kProp_LabelsHorizontal)
        return IsVertical() ? 0 : 1;
    return 1;
}

VJSONLayoutProp* VJsonWidgetProgressRulerBase::GetOwnSlot(ObjectProperty inID)
{
    VJSONLayoutProp* slot = RangeSlot(inID);
    // The range slots are asked first and win over a shared slot with the same property.
    return slot != nullptr ? slot : VJsonWidgetIndicator::GetOwnSlot(inID);
}

void VJsonWidgetProgressRulerBase::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Stroke)
        _DrawSpec_UpdateStroke(*this, fStroke.Get());
    VJsonWidgetIndicator::OwnSlotChanged(inID);
}

bool VJsonWidgetProgressRulerBase::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand,
                                                 bool& outRefreshList, bool& outRelayout)
{
    // Relies on kProp_Left to kProp_Height being consecutive in the enumeration, with nothing but
    // geometry between them. The undo methods below use the same test.
    if (inID >= kProp_Left && inID <= kProp_Height) {
        // The geometry's own change reaches DoBoundsChanged.
        return VJsonWidgetIndicator::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
    // Must come before RangeSlot, which also knows the stroke: the general path would set the slot
    // alone and skip Set_StrokeColor, which is given the object too.
    if (inID == kProp_Stroke) {
        Set_StrokeColor(*this, fStroke, ioCommand->GetString(), ioCommand);
        outRelayout = true;
        return true;
    }
    VJSONLayoutProp* slot = RangeSlot(inID);
    if (slot == nullptr)
        return VJsonWidgetIndicator::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    slot->Set(*ioCommand, GetAccessor());
    // The range alone does not change what the editor shows.
    outRelayout = inID != kProp_Min && inID != kProp_Max;
    return true;
}

VJSONUndo_JSONProp* VJsonWidgetProgressRulerBase::DoCreateUndoCommand(ObjectProperty inID)
{
    VJSONUndo_JSONProp* record = VJsonWidgetIndicator::DoCreateUndoCommand(inID);
    // A resize may turn the labels: the record keeps them too.
    if (record != nullptr && inID >= kProp_Left && inID <= kProp_Height)
        record->AddProperty(fLabelsPlacement);
    return record;
}

bool VJsonWidgetProgressRulerBase::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    const ObjectProperty id = ioRecord.GetID();
    const bool applied = VJsonWidgetIndicator::DoApplyUndoCommand(ioRecord);
    // Follows the base call, so the labels are read back after the record has been applied. The
    // test matches the one in DoCreateUndoCommand, and the two have to be changed together.
    if (id >= kProp_Left && id <= kProp_Height)
        fLabelsPlacement.Reload(GetAccessor());
    return applied;
}

void VJsonWidgetProgressRulerBase::DoUpdateChoiceList(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    if (inID == 231) {
        _UpdateChoiceList(ioCommand, VString("fontFamilly_1"), VJSONLayoutCommand::eChoiceList_Values);
        return;
    }
    VJsonWidgetIndicator::DoUpdateChoiceList(inID, ioCommand);
}

// Turns the label placement when a resize changes the orientation. A 150 by 20 widget made 20 by
// 150 goes from horizontal to vertical, so "top" becomes "left"; turning it back makes "left" into
// "top" again. Placement "none" and resizes that keep the orientation change nothing.
void VJsonWidgetProgressRulerBase::DoBoundsChanged(const Rect& inOldBounds)
{
    // A square counts as vertical here: 50 by 50 gives 50 >= 50.
    const bool wasVertical = (inOldBounds.bottom - inOldBounds.top) >= (inOldBounds.right - inOldBounds.left);
    const VString& labels = fLabelsPlacement.Get();
    if (wasVertical == IsVertical() || labels.EqualToStringRaw(VString("none")))
        return;
    static const char* const kTurns[][2] = {{"top", "left"}, {"bottom", "right"}, {"left", "top"}, {"right", "bottom"}};
    for (const auto& turn : kTurns)
        if (labels.EqualToStringRaw(VString(turn[0]))) {
            // The return after this is needed because labels is a reference. If it showed the new
            // text, a "top" just turned into "left" would match the third row and be turned back
            // to "top".
            fLabelsPlacement.Set(VString(turn[1]), GetAccessor(), nullptr);
            return;
        }
}

// Builds six fields in this order: min, max, graduation step, step, flags, number format. Note
// that the graduation step comes before the step. The fixed text for an indeterminate bar has the
// same six fields, the last one empty.
VString VJsonWidgetProgressRulerBase::GetParameterBlock() const
{
    if (!DrawsRange()) {
        // An indeterminate bar: no range, flag 128, no format.
        return VString("0;0;0;0;128;");
    }
    const VString& labels = fLabelsPlacement.Get();
    // The flags are sums of separate parts. Labels at the top with graduations and continuous
    // execution give 3 + 16 + 32 = 51. Top and left share the 3, bottom and right share the 2, and
    // "none" adds nothing.
    int flags = 0;
    if (labels.EqualToStringRaw(VString("top")) || labels.EqualToStringRaw(VString("left")))
        flags += 3;
    else if (labels.EqualToStringRaw(VString("bottom")) || labels.EqualToStringRaw(VString("right")))
        flags += 2;
    if (fShowGraduations.Get())
        flags += 16;
    if (fContinuousExecution.Get())
        flags += 32;
    return IndicatorJoin({IndicatorNumberText(fMin.Get()), IndicatorNumberText(fMax.Get()),
                          IndicatorNumberText(fGraduationStep.Get()), IndicatorNumberText(fStep.Get()),
                          IndicatorDecimal(flags), fNumberFormat.Get()});
}

void VJsonWidgetProgressRulerBase::BestSize(short& outWidth, short& outHeight) const
{
    VJsonLayoutObject::BestSize(outWidth, outHeight);
    // Only when both sides are 0 is the size of 150 by 65 used; with one side set, the code below
    // applies.
    if (outWidth == 0 && outHeight == 0) {
        outWidth = 150;
        outHeight = 65;
        return;
    }
    // Keeps the thinner side at 16 or more and leaves the longer one alone: 100 by 10 becomes 100
    // by 16, and 10 by 100 becomes 16 by 100. Equal sides go the second way, so 10 by 10 becomes
    // 10 by 16.
    if (outHeight > outWidth) {
        if (outWidth <= 15)
            outWidth = 16;
    } else if (outHeight <= 15) {
        outHeight = 16;
    }
}

// ---- Progress indicator

VJsonWidgetProgress::VJsonWidgetProgress(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetProgressRulerBase(inDocument, inJSON, kObjectKind)
{
    // No base constructor binds the slots, so each concrete constructor does it, and it has to
    // happen before DoReadFromJson loads them.
    _InitProperties();
}

VJsonWidgetProgress::VJsonWidgetProgress(VJSONLayoutDocument* inDocument)
    : VJsonWidgetProgressRulerBase(inDocument, VString("progress"), kObjectKind)
{
    _InitProperties();
}

short VJsonWidgetProgress::DrawingKind() const { return kVI_ProgressBar; }

int VJsonWidgetProgress::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetProgressRulerBase::DoCanHandleProperty(inID);
    if (base != 1)
        return base;
    // An indeterminate bar has no range, so everything that describes one is answered with 0.
    // Stroke and continuous execution are not in the list and stay available.
    switch (inID) {
        case kProp_NumberFormat:
        case kProp_Min:
        case kProp_Max:
        case kProp_GraduationStep:
        case kProp_Step:
        case kProp_LabelsVertical:
        case kProp_LabelsHorizontal:
        case kProp_ShowGraduations:
            return IsIndeterminate() ? 0 : 1;
        default:
            return 1;
    }
}

void VJsonWidgetProgress::DoGetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand)
{
    // This property has no slot of its own. Its value is worked out by IsIndeterminate, and
    // setting it changes min and max.
    if (inID == kProp_Indeterminate)
        ioCommand->SetBool(IsIndeterminate(), true);
    else
        VJsonWidgetProgressRulerBase::DoGetProperty(inID, ioCommand);
}

bool VJsonWidgetProgress::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                        bool& outRelayout)
{
    if (inID != kProp_Indeterminate)
        return VJsonWidgetProgressRulerBase::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    VJSONFormPropsAccessor& a = GetAccessor();
    // Switching the property on puts max and min back to their defaults; switching it off gives
    // each of them a set value.
    if (ioCommand->GetLong() != 0) {
        fMax.Default(a);
        fMin.Default(a);
    } else {
        // A range: the type's value of each key, else the init value.
        for (VJSONLayoutProp_VJSONValue* slot : {&fMax, &fMin}) {
            VJSONValue value;
            // With no default in the type, the value is the 0.0 given to InitProp, so the slot is
            // never set to an undefined value here.
            if (!a.GetDefaultValue(*slot->GetKey(), value))
                value = slot->GetInitValue();
            slot->Set(value, a, nullptr);
        }
    }
    outRefreshList = outRelayout = true;
    return true;
}

bool VJsonWidgetProgress::DoResetProperty(ObjectProperty inID)
{
    if (inID != kProp_Indeterminate)
        return VJsonWidgetProgressRulerBase::DoResetProperty(inID);
    // A bar that already has a range is left as it is, and the reset still reports success. Unlike
    // DoSetProperty, this does not fall back on the init value, so without a type default the bar
    // stays without a range.
    if (IsIndeterminate()) {
        VJSONFormPropsAccessor& a = GetAccessor();
        for (VJSONLayoutProp_VJSONValue* slot : {&fMax, &fMin}) {
            VJSONValue value;
            (void)a.GetDefaultValue(*slot->GetKey(), value);   // undefined stays absent
            slot->Set(value, a, nullptr);
        }
    }
    return true;
}

VJSONUndo_JSONProp* VJsonWidgetProgress::DoCreateUndoCommand(ObjectProperty inID)
{
    if (inID != kProp_Indeterminate)
        return VJsonWidgetProgressRulerBase::DoCreateUndoCommand(inID);
    // One change of this property touches two slots, so the record is made for min and max is
    // added to it. The caller receives the new record.
    auto* record = new VJSONUndo_JSONProp(this, inID, &fMin, true);
    record->AddProperty(fMax);
    return record;
}

bool VJsonWidgetProgress::DoApplyUndoCommand(VJSONUndo_JSONProp& ioRecord)
{
    if (ioRecord.GetID() != kProp_Indeterminate)
        return VJsonWidgetProgressRulerBase::DoApplyUndoCommand(ioRecord);
    // Reloads the two slots that DoCreateUndoCommand put into the record; the base is not called,
    // since no slot belongs to the property itself.
    fMax.Reload(GetAccessor());
    fMin.Reload(GetAccessor());
    return true;
}

// ---- Ruler

VJsonWidgetRuler::VJsonWidgetRuler(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetProgressRulerBase(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetRuler::VJsonWidgetRuler(VJSONLayoutDocument* inDocument)
    : VJsonWidgetProgressRulerBase(inDocument, VString("ruler"), kObjectKind)
{
    _InitProperties();
}

short VJsonWidgetRuler::DrawingKind() const { return kVI_Ruler; }

void VJsonWidgetRuler::_InitProperties()
{
    VJsonWidgetProgressRulerBase::_InitProperties();
    // Added to the slots of the common base, which must be bound first by the call above.
    InitProp(fFocusable, false, &K::focusable, true);
}

void VJsonWidgetRuler::DoReadFromJson()
{
    VJsonWidgetProgressRulerBase::DoReadFromJson();
    fFocusable.Load(GetAccessor());
}

int VJsonWidgetRuler::DoCanHandleProperty(ObjectProperty inID)
{
    const int base = VJsonWidgetProgressRulerBase::DoCanHandleProperty(inID);
    if (base != 1 || inID != kProp_Focusable)
        return base;
    // Focus is offered only on an enterable ruler. Otherwise the answer is -1, distinct from the 0
    // that the labels of the other orientation get.
    return fEnterable.Get() ? 1 : -1;
}

VJSONLayoutProp* VJsonWidgetRuler::GetOwnSlot(ObjectProperty inID)
{
    return inID == kProp_Focusable ? &fFocusable : VJsonWidgetProgressRulerBase::GetOwnSlot(inID);
}

void VJsonWidgetRuler::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Focusable)
        AddOrRemoveFromEntryOrder();
    VJsonWidgetProgressRulerBase::OwnSlotChanged(inID);
}

bool VJsonWidgetRuler::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                     bool& outRelayout)
{
    if (inID != kProp_Focusable)
        return VJsonWidgetProgressRulerBase::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    fFocusable.Set(*ioCommand, GetAccessor());
    // Focus, like the enterable property, affects the entry order, so it is updated as soon as the
    // slot has its new value.
    AddOrRemoveFromEntryOrder();
    outRefreshList = outRelayout = true;
    return true;
}

// ---- Stepper

VJsonWidgetStepper::VJsonWidgetStepper(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetIndicator(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetStepper::VJsonWidgetStepper(VJSONLayoutDocument* inDocument)
    : VJsonWidgetIndicator(inDocument, VString("stepper"), kObjectKind)
{
    _InitProperties();
}

short VJsonWidgetStepper::DrawingKind() const { return kVI_Stepper; }

void VJsonWidgetStepper::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    InitSharedProperties();
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fEnterable, false, &K::enterable, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fTypeHint, (unsigned char)9, &K::dataSourceTypeHint, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
    // Min and max start as empty text here, not as 0.0 as in the progress indicator and ruler, so
    // code that reads them can't count on a number.
    InitProp(fMin, VJSONValue(VString()), &K::min, true);
    InitProp(fMax, VJSONValue(VString()), &K::max, true);
    InitProp(fContinuousExecution, false, &K::continuousExecution, true);
    InitProp(fStep, VJSONValue(0.0), &K::step, true);
}

void VJsonWidgetStepper::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadSharedProperties();
    for (VJSONLayoutProp* slot : {(VJSONLayoutProp*)&fMin, (VJSONLayoutProp*)&fMax,
                                  (VJSONLayoutProp*)&fContinuousExecution, (VJSONLayoutProp*)&fStep})
        slot->Load(GetAccessor());
}

// The stepper's counterpart of RangeSlot: null sends both GetOwnSlot and DoSetProperty on to the
// common base.
VJSONLayoutProp* VJsonWidgetStepper::OwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_Min:
            return &fMin;
        case kProp_Max:
            return &fMax;
        case kProp_Step:
            return &fStep;
        case kProp_ContinuousExecution:
            return &fContinuousExecution;
        default:
            return nullptr;
    }
}

VJSONLayoutProp* VJsonWidgetStepper::GetOwnSlot(ObjectProperty inID)
{
    VJSONLayoutProp* slot = OwnSlot(inID);
    return slot != nullptr ? slot : VJsonWidgetIndicator::GetOwnSlot(inID);
}

bool VJsonWidgetStepper::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                       bool& outRelayout)
{
    VJSONLayoutProp* slot = OwnSlot(inID);
    if (slot == nullptr)
        return VJsonWidgetIndicator::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    slot->Set(*ioCommand, GetAccessor());
    // A new min or max needs no new layout, since GetParameterBlock writes 0 in their place and
    // the drawing stays the same.
    outRelayout = inID != kProp_Min && inID != kProp_Max;
    return true;
}

VString VJsonWidgetStepper::GetParameterBlock() const
{
    // Gives "0;0;0;0;32;;1" with continuous execution and "0;0;0;0;0;;1" without. The empty item
    // holds the place of the number format, so the final 1 lands in a seventh field, which the
    // progress indicator and ruler don't write.
    return IndicatorJoin({VString("0"), VString("0"), VString("0"), VString("0"),
                          IndicatorDecimal(fContinuousExecution.Get() ? 32 : 0), VString(), VString("1")});
}

void VJsonWidgetStepper::BestSize(short& outWidth, short& outHeight) const
{
    // Fixed, whatever the present size of the object.
    outWidth = 16;
    outHeight = 32;
}

// ---- Spinner

VJsonWidgetSpinner::VJsonWidgetSpinner(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonWidgetIndicator(inDocument, inJSON, kObjectKind)
{
    _InitProperties();
}

VJsonWidgetSpinner::VJsonWidgetSpinner(VJSONLayoutDocument* inDocument)
    : VJsonWidgetIndicator(inDocument, VString("spinner"), kObjectKind)
{
    _InitProperties();
}

short VJsonWidgetSpinner::DrawingKind() const { return kVI_ProgressBar; }

void VJsonWidgetSpinner::_InitProperties()
{
    // No enterable slot is bound here, unlike in the three other widgets.
    VJsonLayoutObject::_InitProperties();
    InitSharedProperties();
    InitProp(fDataSource, VString(), &K::dataSource, true);
    InitProp(fMethod, VString(), &K::method, true);
    InitProp(fBorderStyle, e_border_none, &K::borderStyle, true);
    InitProp(fTypeHint, (unsigned char)9, &K::dataSourceTypeHint, true);
    InitProp(fTooltip, VJSONValue(VString()), &K::tooltip, true);
}

void VJsonWidgetSpinner::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    LoadSharedProperties();
}

VString VJsonWidgetSpinner::GetParameterBlock() const
{
    // The spinner shares its drawing kind and the flag 128 with an indeterminate progress bar; the
    // 1 in the seventh field is what sets its block apart.
    return IndicatorJoin(
        {VString("0"), VString("0"), VString("0"), VString("0"), VString("128"), VString(), VString("1")});
}

void VJsonWidgetSpinner::BestSize(short& outWidth, short& outHeight) const
{
    // The spinner is square, in one of two sizes chosen by the shorter side: 100 by 40 gives 32,
    // 100 by 20 gives 16.
    const short side = std::min(GetWidth(), GetHeight()) >= 32 ? 32 : 16;
    outWidth = outHeight = side;
}

void widgetkind_Progress()
{
    // The name is the same text that the constructor without JSON passes as its type. The three
    // registrations below follow the same rule, so a renamed type has to change in both places.
    VJsonWidgets::RegisterWidget<VJsonWidgetProgress>("progress", 33, 100, VJsonWidgets::kBestSize);
}
void widgetkind_Ruler() { VJsonWidgets::RegisterWidget<VJsonWidgetRuler>("ruler", 34, 100, VJsonWidgets::kBestSize); }
void widgetkind_Stepper()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetStepper>("stepper", 44, 100, VJsonWidgets::kBestSize);
}
void widgetkind_Spinner()
{
    VJsonWidgets::RegisterWidget<VJsonWidgetSpinner>("spinner", 45, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
