// The drawing description of a runtime form object: which filling the
// object's record type takes, how an active object's type selects the
// drawing kind, and the value, flags, colours, font and texts copied. The
// description belongs to the drawing; the objects fill it, so that the
// drawing handlers never read a form object.
#include <algorithm>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/drawing/VI_Manager.h"
#include "values/CellCopy.h"
#include "values/Conversions.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"
#include "forms/records/VControlKinds.h"

using ovak::VRect;
using ovak::VString;

namespace {

// Record types of groups and matrices (no record class of their own).
constexpr uint8_t kRecord_Group = 18, kRecord_Matrix = 19;
// Subform options: vertical and horizontal scroll bars.
constexpr uint16_t kSubform_VerticalScrollBar = 0x200, kSubform_HorizontalScrollBar = 0x400;

// An entry area bound to a field.
bool IsFieldEntry(const VFormObject_runtime& inObject)
{
    // The object's class is tested as well as its data source, so a Boolean field object counts
    // whatever source it has.
    const lienobj* record = inObject.GetActiveRecord();
    return record != nullptr &&
           (record->controlKind == kControlKind_Entry || record->controlKind == kControlKind_Display) &&
           (dynamic_cast<VDataSource_field*>(inObject.GetDataSource()) != nullptr ||
            dynamic_cast<const VFormObject_BooleanField*>(&inObject) != nullptr);
}

// The drawing kind of an active object type (the runtime table).
uint16_t KindOfObjectType(int inType, bool inStepper)
{
    // Several types share one kind, and types without a case, such as 0 and 1, become kVI_Area.
    // Type 13 depends on inStepper, which the caller has to settle before asking.
    switch (inType) {
        case 2:
        case 28:
            return kVI_PushButton;
        case 3:
            return kVI_Radio;
        case 4:
            return kVI_CheckBox;
        case 5:
            return kVI_ArrayPopup;
        case 8:
            return kVI_Inversable;
        case 9:
            return kVI_RadioPicture;
        case 12:
            return kVI_ProgressBar;
        case 13:
            return inStepper ? kVI_Stepper : kVI_Ruler;
        case 14:
            return kVI_Dial;
        case 16:
            return kVI_TabControl;
        case 18:
        case 19:
        case 20:
            return kVI_Bevel;
        case 21:
        case 24:
        case 26:
            return kVI_DropDown;
        case 22:
            return kVI_ButtonGrid;
        case 25:
            return kVI_Combo;
        case 27:
            return kVI_PictureButton;
        case 29:
            return kVI_Splitter;
        case 32:
            return kVI_ScrollBar;
        default:
            return kVI_Area;
    }
}

// Whether a ruler object asks to be shown as a stepper (its parameter
// text's stepper option).
bool IsStepperRuler(VIObj& ioObj, VFormObject_runtime& inObject)
{
    auto* ruler = dynamic_cast<VFormObject_ThermoRuler*>(&inObject);
    if (ruler == nullptr)
        return false;
    // A block the object already keeps holds the parsed option, so the parameter text need not be
    // read again.
    if (const VI_ThermoRulerInfoBlock* kept = ruler->GetInfoBlock())
        return kept->fStepperOption != 0;
    // The answer decides the kind, so the kind is not known yet. The probe block is built from a
    // description that passes for a ruler, and the former kind is put back so that the trial
    // leaves fKind as it was.
    const uint16_t kind = ioObj.fKind;
    ioObj.fKind = kVI_Ruler;
    VI_ThermoRulerInfoBlock probe(ioObj);
    ioObj.fKind = kind;
    return probe.fStepperOption != 0;
}

int32_t IntegerValue(VFormObject_runtime& inObject)
{
    // The status of the read is dropped; this 0 is the result when GetLongValue writes nothing.
    int32_t value = 0;
    (void)inObject.GetLongValue(value);
    return value;
}

void ApplyFont(VIObj& ioObj, const ovak::VLayoutObjectFontSpec& inSpec)
{
    ioObj.SetFont(inSpec);
    ioObj.fJustification = inSpec.GetJustification();
    // A specification without a size gets 10; a size that is given stays.
    if (ioObj.fFontSize == 0)
        ioObj.fFontSize = 10;
}

// The text of an element of the object's array: the current one, or
// element 0 when inElementZero; false when the data source is no array.
bool ArrayElementText(VFormObject_runtime& inObject, bool inElementZero, VString& outText)
{
    outText.Clear();
    VDataSource* source = inObject.GetDataSource();
    if (source == nullptr)
        return false;
    // This test has to come before the array wrapper is built, so that a null source is reported
    // as no array and the caller can fall back to other text.
    if (dynamic_cast<VDataSource_null*>(source) != nullptr)
        return false;
    VDataSource_array array(source);
    if (!array._LoadArray())
        return false;
    // Element 0 lies before the counted elements, hence the test with <= : for an array of 3, the
    // indexes 0 to 3 are accepted. An index out of range leaves the text empty but still returns
    // true, because the source is an array and the caller must not fall back.
    const int32_t index = inElementZero ? 0 : array.GetCurrentIndex();
    if (index >= 0 && index <= array.GetCount())
        (void)array.GetString(index, outText);
    return true;
}

// The value as its display text.
void DisplayText(VFormObject_runtime& inObject, const VString& inFormat, VString& outText)
{
    outText.Clear();
    if (dynamic_cast<VDataSource_null*>(inObject.GetDataSource()) != nullptr)
        return;
    VDSCell cell{};
    // Marked undefined before the read so that DisposeCV below gets a well-formed cell even when
    // GetValue fails.
    cell.fKind = CV_Undefined;
    if (inObject.GetValue(cell, nullptr, true))
        (void)VFormObject_runtime::ConvertValueForDisplay(cell, inFormat, outText, nullptr);
    DisposeCV(&cell);
}

}   // namespace

VIObj::VIObj(VFormObject& inObject)
{
    _Init();
    // xFrom8ZVar tests this flag before it deletes a tab block, so it needs a value before the
    // first filling.
    fOwnsTabBlock = false;
    fDatabase = nullptr;
    FromFormObject(inObject);
    // While a click on the object is followed, every drawing shows the
    // tracked look and value.
    if (auto* object = dynamic_cast<VFormObject_runtime*>(&inObject)) {
        // This has to follow FromFormObject, which sets fDrawState to 0 and reads the value from
        // the data source; done earlier, the tracked look would be overwritten. DoSyncVIObj comes
        // last and can adjust both. The count taken by RetainTracker is given back by Release.
        if (VI_Tracker* tracker = object->RetainTracker()) {
            fDrawState = tracker->GetVIObj().fDrawState;
            fValue = tracker->GetVIObj().fValue;
            tracker->DoSyncVIObj(*this);
            tracker->Release();
        }
    }
}

// Rebuilds the description from the start: geometry, scale and title, then the filling chosen by
// the record type, then the roll-over state. The title has to be read before the fillings, since a
// ruler's stepper option is looked up in it. An object that is not a VFormObject_runtime gets the
// geometry and scale but no filling.
void VIObj::FromFormObject(VFormObject& inObject)
{
    _Init();
    auto* object = dynamic_cast<VFormObject_runtime*>(&inObject);
    fDatabase = object != nullptr ? object->GetDatabase() : nullptr;
    VRect view;
    inObject.GetViewRect(view, -1);
    SetVRect(view);
    if (VFormContext* context = inObject.GetFormContext()) {
        if (saisierec* entry = context->GetZ()) {
            const ovak::VWindow window = entry->GetWindow();
            // Without a window the scale factor keeps the value from _Init.
            if (!window.IsNull())
                fScaleFactor = window.GetData()->fBackingScale;
        }
    }
    if (object != nullptr) {
        object->GetTitle(fTitle);
        switch (object->GetType()) {
            case kObjType_Rect:
            case kObjType_RoundRect:
            case kObjType_Oval:
            case kObjType_Line:
                xFromGraphObj(*object);
                break;
            case kObjType_Text:
                xFromTextObj(*object);
                break;
            case kObjType_Active:
                // xFrom8ZField relies on this test: it dereferences the active record without
                // looking, and IsFieldEntry is true only when there is one.
                if (IsFieldEntry(*object))
                    xFrom8ZField(*object);
                else
                    xFrom8ZVar(*object);
                break;
            case kObjType_Subform:
                xFromMultiSais(*object);
                break;
            case kRecord_Group:
                fKind = kVI_Area;
                fObjectType = -1;
                fStyle = 0;
                fHandler = nullptr;
                break;
            case kRecord_Matrix:
                xFromGrilleObj(*object);
                break;
            case kObjType_Group:
                xFromGroupObj(*object);
                break;
            case kObjType_Listbox:
                xFromGridTool(*object);
                break;
            case kObjType_PluginArea:
            case kObjType_PluginArea26:
                xFromWebView(*object);
                break;
            case kObjType_StyledArea:
                xFromWrite(*object);
                break;
            default:
                break;
        }
    }
    SetFormObject(&inObject);
    // The roll-over look starts from state 0 and applies only to an enabled object, which is why
    // it is chosen after the filling has set the flags. The part under the mouse selects the
    // state: part 3 gives 7, part 8 gives 17, and a part without a case gives 3.
    fDrawState = 0;
    if (object != nullptr && object->IsRollOver() && IsEnabled()) {
        switch (object->GetRollOverPart()) {
            case 3:
                fDrawState = 7;
                break;
            case 4:
                fDrawState = 10;
                break;
            case 7:
                fDrawState = 14;
                break;
            case 8:
                fDrawState = 17;
                break;
            case 9:
                fDrawState = 20;
                break;
            case 10:
                fDrawState = 22;
                break;
            default:
                fDrawState = 3;
                break;
        }
    }
    SetRect(fRect);
}

void VIObj::xFromGraphObj(VFormObject_runtime& inObject)
{
    const uint8_t type = inObject.GetType();
    fKind = type == kObjType_Rect        ? kVI_Rect
            : type == kObjType_RoundRect ? kVI_RoundRect
            : type == kObjType_Oval      ? kVI_Oval
                                         : kVI_Line;
    fObjectType = int8_t(type);
    fStyle = 0;
    fHandler = nullptr;
    // Without a record of the expected class the colours keep what _Init gave them, but kind and
    // type are already valid.
    if (const auto* shape = ObjRecord<rectobj>(inObject.GetRecord()); shape != nullptr) {
        // A rectangle cannot tell which of its two diagonals a line follows, so the rising one is
        // marked here. For the other shapes the flag is false.
        fReverseDiagonal = type == kObjType_Line && IsRisingLine(shape->lineDirection);
        SetColors(shape->drawing);
    }
}

void VIObj::xFromTextObj(VFormObject_runtime& inObject)
{
    fKind = kVI_Area;
    fObjectType = int8_t(inObject.GetType());
    fHandler = nullptr;
    if (const auto* text = ObjRecord<texte>(inObject.GetRecord()); text != nullptr) {
        fStyle = uint16_t(text->borderStyle);
        SetColors(text->drawing);
    }
}

void VIObj::xFromGrilleObj(VFormObject_runtime& inObject)
{
    fKind = kVI_Rect;
    fObjectType = int8_t(inObject.GetType());
    fStyle = 0;
    fHandler = nullptr;
}

void VIObj::xFromGroupObj(VFormObject_runtime& inObject)
{
    fKind = kVI_GroupBox;
    fObjectType = int8_t(inObject.GetType());
    fStyle = 0;
    fHandler = nullptr;
    SetFlag(kVI_FlagEnabled, inObject.IsEnabled());
    inObject.GetTitle(fTitle);
    // Kind, title and enabled flag do not need the record; colours and font do, and keep their
    // defaults without it.
    if (const auto* group = ObjRecord<groupobj>(inObject.GetRecord()); group != nullptr) {
        SetColors(group->drawing);
        ApplyFont(*this, group->font);
    }
}

void VIObj::xFromMultiSais(VFormObject_runtime& inObject)
{
    fKind = kVI_Area;
    // Type 23 with kVI_Area describes a subform here, in SetObjectKindAndType and, for web areas,
    // in xFromWebView. A change to the pair has to be made in each of them.
    fObjectType = 23;
    fHandler = nullptr;
    SetFlag(kVI_FlagFocusRing, inObject.ShouldShowFocusRing());
    const auto* subform = ObjRecord<multi>(inObject.GetRecord());
    if (subform == nullptr)
        return;
    fStyle = uint16_t(subform->borderStyle);
    // The scroll bars lie beyond the view rectangle, so the drawn area grows by one bar for each
    // option set. Rect holds 16-bit coordinates, and the clamp stops them from wrapping: a right
    // edge of 32760 plus a bar of 15 gives 32767, not a negative number.
    Rect rect = fRect;
    const int32_t bar = vitheme::GetScrollBarSize();
    if ((subform->subformFlags & kSubform_VerticalScrollBar) != 0)
        rect.right = int16_t(std::clamp<int32_t>(rect.right + bar, INT16_MIN, INT16_MAX));
    if ((subform->subformFlags & kSubform_HorizontalScrollBar) != 0)
        rect.bottom = int16_t(std::clamp<int32_t>(rect.bottom + bar, INT16_MIN, INT16_MAX));
    SetRect(rect);
}

namespace {

// Lists and styled areas: their look handler draws them with the object's
// state flags.
void FillArea(VIObj& ioObj, VFormObject_runtime& inObject, int8_t inObjectType, int32_t inStyle)
{
    // The caller passes the drawing type (22 for a list, 39 for a styled area) because it differs
    // from the record type. Unlike the shape fillings, which leave the handler null, this one
    // names the object's own look handler.
    ioObj.fObjectType = inObjectType;
    ioObj.fKind = kVI_Area;
    ioObj.fStyle = uint16_t(inStyle);
    ioObj.SetFlag(kVI_FlagEnabled, inObject.IsEnabled());
    ioObj.SetFlag(kVI_FlagFocus, inObject.IsFocused());
    ioObj.SetFlag(kVI_FlagDragHilite, inObject.GetIsShowDragHilite());
    ioObj.SetFlag(kVI_FlagFocusRing, inObject.ShouldShowFocusRing());
    ioObj.fHandler = inObject.GetLookHandler();
}

}   // namespace

void VIObj::xFromGridTool(VFormObject_runtime& inObject)
{
    const auto* list = ObjRecord<listboxobj>(inObject.GetRecord());
    FillArea(*this, inObject, 22, list != nullptr ? list->borderStyle : 0);
}

void VIObj::xFromWrite(VFormObject_runtime& inObject)
{
    const auto* area = ObjRecord<writeobj>(inObject.GetRecord());
    FillArea(*this, inObject, 39, area != nullptr ? area->borderStyle : 0);
}

void VIObj::xFromWebView(VFormObject_runtime& inObject)
{
    fObjectType = 23;
    fKind = kVI_Area;
    // The style is the only thing taken from the record; without one it stays as _Init left it,
    // and the flags and handler below are set all the same.
    if (const auto* area = ObjRecord<pcplugin>(inObject.GetRecord()); area != nullptr)
        fStyle = uint16_t(area->borderStyle);
    SetFlag(kVI_FlagEnabled, inObject.IsEnabled());
    SetFlag(kVI_FlagFocus, inObject.IsFocused());
    // Never the printing handler: such areas are drawn on screen only.
    fHandler = VI_Manager::GetScreenHandler();
}

void VIObj::xFrom8ZField(VFormObject_runtime& inObject)
{
    // Needs an active record, which the IsFieldEntry test in FromFormObject has established.
    const lienobj& record = *inObject.GetActiveRecord();
    fKind = kVI_Area;
    fObjectType = 0;
    fTransparent = record.drawing.GetFillMode() == 0;
    SetFlag(kVI_FlagFocusRing, inObject.ShouldShowFocusRing());
    fValueKind = inObject.GetValueKind();
    const auto* boolean = dynamic_cast<const VFormObject_BooleanField*>(&inObject);
    // Either sign is enough: a value of Boolean kind, or an object of the Boolean field class
    // whatever its value kind. The kind has to be final before the enabled flag is worked out
    // below.
    if (fValueKind == CV_Bool || boolean != nullptr)
        fKind = kVI_Bool;
    SetFlag(kVI_FlagFocus, inObject.IsFocused());
    // entryAttributes is a handle, so both the handle and the block it points to are tested. When
    // the attributes exist, bit 0 of enterable decides; otherwise the field is enterable unless
    // its data source is dimmed.
    const bool enterable = record.entryAttributes != nullptr && *record.entryAttributes != nullptr
                               ? ((*record.entryAttributes)->enterable & 1) != 0
                               : !inObject.IsDataSourceDimmed();
    SetFlag(kVI_FlagEnterable, enterable);
    // A Boolean field that cannot be entered is also shown as disabled. Other fields keep the
    // enabled look and lose only the enterable flag.
    SetFlag(kVI_FlagEnabled, inObject.IsEnabled() && (fKind != kVI_Bool || enterable));
    SetFlag(kVI_FlagDragHilite, inObject.GetIsShowDragHilite());
    fStyle = uint16_t(record.borderStyle);
    SetColors(record.drawing);
    inObject.GetFormat(fFormat);
    fValue = IntegerValue(inObject);
    ApplyFont(*this, record.font);
    // A Boolean field of a query by example has three states.
    SetFlag(kVI_FlagThreeState, boolean != nullptr && boolean->IsThreeState());
    fHandler = nullptr;
}

void VIObj::xFrom8ZVar(VFormObject_runtime& inObject)
{
    // Needs an active record. The flags set first are the general rule, in which a dimmed data
    // source removes both the enabled and the enterable flag; the switch below then corrects them
    // for single types, so it has to run afterwards.
    const lienobj& record = *inObject.GetActiveRecord();
    fValueKind = inObject.GetValueKind();
    fObjectType = int8_t(record.controlKind);
    const bool dimmed = inObject.IsDataSourceDimmed();
    SetFlag(kVI_FlagEnabled, inObject.IsEnabled() && !dimmed);
    SetFlag(kVI_FlagFocus, inObject.IsFocused());
    SetFlag(kVI_FlagEnterable, !dimmed);
    SetFlag(kVI_FlagDragHilite, inObject.GetIsShowDragHilite());
    SetFlag(kVI_FlagThreeState, record.threeStates != 0);
    SetFlag(kVI_FlagFocusRing, inObject.ShouldShowFocusRing());
    fStyle = uint16_t(record.borderStyle);
    SetColors(record.drawing);
    inObject.GetFormat(fFormat);
    fValue = IntegerValue(inObject);
    fTransparent = record.drawing.GetFillMode() == 0;
    fHandler = nullptr;

    const int type = record.controlKind;
    // The && keeps the probing to type 13. The probe works on this description, so title and
    // record values have to be in place by now.
    fKind = KindOfObjectType(type, type == 13 && IsStepperRuler(*this, inObject));
    switch (type) {
        case 0:
        case 39:
            // For these types a dimmed data source prevents entry but does not take away the
            // enabled look, so the flag is set again without the dimmed test.
            SetFlag(kVI_FlagEnabled, inObject.IsEnabled());
            break;
        case 1:
            SetFlag(kVI_FlagEnabled, inObject.IsEnabled());
            SetFlag(kVI_FlagEnterable, false);
            break;
        case 3:
        case 4: {
            // The three-state rule on the value taken as 16 bits.
            const int16_t v = int16_t(fValue);
            // With 5 in the variable, two states give 1 and three states give 2; with -3 they give
            // 1 and 0. The 16-bit reading matters for large values: 65536 becomes 0 and shows as
            // not set.
            if ((fFlags & kVI_FlagThreeState) == 0)
                fValue = v != 0 ? 1 : 0;
            else
                fValue = v < 0 ? 0 : v > 2 ? 2 : v;
            break;
        }
        case 5: {
            VString text;
            // An array replaces the title read earlier, even by an empty text; a source that is no
            // array leaves that title standing.
            if (ArrayElementText(inObject, false, text))
                fTitle = text;
            break;
        }
        case 9:
            fValue = int16_t(fValue);
            break;
        case 12:
        case 13:
        case 14:
            (void)inObject.GetRealValue(fRealValue);
            // Replaces the flag from the dimmed test above: for these three types the value kind
            // alone decides.
            SetFlag(kVI_FlagEnterable, fValueKind == CV_Real);
            break;
        case 16:
            // A block owned from an earlier filling is deleted before it is replaced; a borrowed
            // one is left to its owner.
            if (fOwnsTabBlock)
                delete fTabBlock;
            fTabBlock = new VI_TabInfoBlock(inObject);
            fOwnsTabBlock = true;
            break;
        case 19:
        case 20:
            // Sticky bevels know two values, so a variable holding 7 is shown like one holding 1.
            fValue = fValue != 0 ? 1 : 0;
            break;
        case 21:
        case 24:
        case 25:
        case 26: {
            // An invisible format leaves fFormat and fTitle as they were read. Type 25 is exempt
            // and goes on to get its text.
            if (type != 25 && IsInvisibleFormat())
                break;
            // Type 24 keeps this text empty. Type 21 takes the current array element or nothing.
            // Types 25 and 26 fall back to the formatted value when the source is no array; with
            // an array, type 25 reads element 0 and type 26 the current element.
            VString text;
            if (type == 24) {
                // No pop-up menu keeps a selected item for these objects.
            } else if (type == 21) {
                (void)ArrayElementText(inObject, false, text);
            } else if (!ArrayElementText(inObject, type == 25, text)) {
                DisplayText(inObject, fFormat, text);
            }
            // DisplayText needs the real format, so it may be overwritten by the text only now.
            fFormat = text;
            fTitle = text;
            break;
        }
        case 32:
            fRealValue = fValue;
            SetFlag(kVI_FlagEnterable, true);
            break;
        default:
            break;
    }
    ApplyFont(*this, record.font);
}

// Settles kind and type without reading value, colours or font, and leaves the description
// untouched for an object of another class. The kinds repeat those chosen by the fillings of
// FromFormObject, so a new record type needs a case in both places.
void VIObj::SetObjectKindAndType(const VFormObject& inObject)
{
    const auto* object = dynamic_cast<const VFormObject_runtime*>(&inObject);
    if (object == nullptr)
        return;
    const uint8_t type = object->GetType();
    fObjectType = int8_t(type);
    switch (type) {
        case kObjType_Rect:
        case kRecord_Matrix:
            fKind = kVI_Rect;
            break;
        case kObjType_RoundRect:
            fKind = kVI_RoundRect;
            break;
        case kObjType_Oval:
            fKind = kVI_Oval;
            break;
        case kObjType_Text:
        case kRecord_Group:
            fKind = kVI_Area;
            break;
        case kObjType_Line:
            fKind = kVI_Line;
            break;
        case kObjType_Group:
            fKind = kVI_GroupBox;
            break;
        case kObjType_Subform:
            fKind = kVI_Area;
            fObjectType = 23;
            break;
        case kObjType_Listbox:
            fKind = kVI_Area;
            fObjectType = 22;
            break;
        case kObjType_StyledArea:
            fKind = kVI_Area;
            fObjectType = 39;
            break;
        case kObjType_Active: {
            const int active = object->GetActiveRecord()->controlKind;
            fObjectType = int8_t(active);
            if (active == 0 || active == 1) {
                fValueKind = object->GetValueKind();
                // Both conditions are needed: a Boolean variable that is not bound to a field
                // stays an area.
                fKind = fValueKind == CV_Bool && IsFieldEntry(*object) ? kVI_Bool : kVI_Area;
            } else {
                // IsStepperRuler looks in the description's title, and this description may not
                // have been filled. A separate probe receives the title, so fTitle and fKind of
                // this one are not disturbed.
                bool stepper = false;
                if (active == 13) {
                    // The stepper option is read from the parameter text.
                    VIObj probe;
                    object->GetTitle(probe.fTitle);
                    stepper = IsStepperRuler(probe, const_cast<VFormObject_runtime&>(*object));
                }
                fKind = KindOfObjectType(active, stepper);
            }
            break;
        }
        default:
            break;
    }
}
