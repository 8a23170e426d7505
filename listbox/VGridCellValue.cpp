/*
 * Reads, writes, compares and formats the value of one cell, held either as an owned scalar or as
 * a counted JSON object whose "value" property carries it. Nearly each method tests fObject first,
 * so the object wins when both are set, and a cell with neither answers with zero, null or an
 * untouched output. For an object, the text in "valueType" is looked up at each call and decides
 * the list box type and toolbox kind; typing, bounds, formatting, conversion to language values
 * and comparison build on that. Objects are shared by Clone, so a write through one cell shows in
 * the others. SetupCellDisplayer goes the other way and turns the object's remaining properties
 * into the settings of a displayer.
 */
#include "listbox/VGridCellValue.h"

#include <cmath>
#include <limits>
#include <memory>

#include "designlists/VDesignLists.h"
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/VLocalizedStrings.h"

using ovak::VJSONValue;
using ovak::VString;
using ovak::VValueSingle;

// These texts are the property names and setting values looked up in the objects, so changing one
// stops existing objects from being recognised. The same text may serve twice: "value" is both a
// property name and a setting.
#define OVAK_KEY(member, text) const VString VGridObjectKeys::member(text);
OVAK_KEY(sKey_ValueType, "valueType")
OVAK_KEY(sKey_Value, "value")
OVAK_KEY(sKey_Min, "min")
OVAK_KEY(sKey_Max, "max")
OVAK_KEY(sKey_Label, "label")
OVAK_KEY(sKey_UnitRef, "unitReference")
OVAK_KEY(sKey_AltButton, "alternateButton")
OVAK_KEY(sKey_Behaviour, "behavior")
OVAK_KEY(sKey_ChoiceList, "choiceList")
OVAK_KEY(sKey_ChoiceListName, "choiceListName")
OVAK_KEY(sKey_ChoiceListRef, "choiceListReference")
OVAK_KEY(sKey_RequiredList, "requiredList")
OVAK_KEY(sKey_RequiredListName, "requiredListName")
OVAK_KEY(sKey_RequiredListRef, "requiredListReference")
OVAK_KEY(sKey_UnitsList, "unitsList")
OVAK_KEY(sKey_UnitsListName, "unitsListName")
OVAK_KEY(sKey_UnitsListRef, "unitsListReference")
OVAK_KEY(sKey_SaveAs, "saveAs")
OVAK_KEY(sSaveAs_Value, "value")
OVAK_KEY(sSaveAs_Ref, "reference")
OVAK_KEY(sBehaviour_ThreeState, "threeStates")
OVAK_KEY(sValueType_Integer, "integer")
OVAK_KEY(sValueType_Real, "real")
OVAK_KEY(sValueType_Text, "text")
OVAK_KEY(sValueType_Boolean, "boolean")
OVAK_KEY(sValueType_Date, "date")
OVAK_KEY(sValueType_Time, "time")
OVAK_KEY(sValueType_Color, "color")
OVAK_KEY(sValueType_Event, "event")
OVAK_KEY(sValueType_LineDash, "linedash")
#undef OVAK_KEY

// ---------------------------------------------------------------------------
// Mapping tables

ELBValueType ValueKindToValueType(int32_t inKind)
{
    // Indexed by kind minus one, as kinds start at 1: kind 4 reads kTable[3] and gives 4,
    // kLBValue_Long. The two zeros, for kinds 2 and 7, are kinds without a list box type and give
    // the same answer as a kind outside the table.
    static constexpr ELBValueType kTable[] = {2, 0, 3, 4, 5, 6, 0, 7, 8, 1, 10, 9};
    return inKind >= 1 && inKind <= 12 ? kTable[inKind - 1] : kLBValue_None;
}

uint8_t ValueKindTotypKind(int32_t inKind)
{
    // Sixteen kinds are covered here against twelve in the table above, so a kind can have a
    // language kind and still no list box type.
    static constexpr uint8_t kTable[] = {6, 9, 9, 9, 25, 1, 1, 4, 11, 33, 30, 10, 33, 5, 5, 9};
    return inKind >= 1 && inKind <= 16 ? kTable[inKind - 1] : uint8_t(CV_Undefined);
}

uint8_t ValueTypeTotypKind(ELBValueType inType)
{
    // Covers types 1 to 10. The later ones (colour, event, object, line dash) fall outside and
    // give CV_Undefined.
    static constexpr uint8_t kTable[] = {33, 6, 5, 9, 25, 1, 4, 11, 10, 30};
    return inType >= 1 && inType <= 10 ? kTable[inType - 1] : uint8_t(CV_Undefined);
}

ELBValueType TypKindToValueType(int32_t inKind)
{
    // Unlike the other tables this one starts at 0, so the index is used without subtracting one
    // and kind 0 is a real entry, Text. Several kinds share a type (0, 2, 18 and 33 all give
    // Text), so a kind cannot be recovered from its type.
    static constexpr ELBValueType kTable[] = {1, 6, 1, 9, 7, 0, 2, 0, 3, 4, 9,  8,  0, 0, 6, 3, 4, 7, 1,  9,
                                              0, 1, 2, 0, 1, 5, 5, 0, 0, 0, 10, 10, 8, 1, 1, 0, 0, 0, 13, 13};
    return inKind >= 0 && inKind <= 39 ? kTable[inKind] : kLBValue_None;
}

namespace {

using K = VGridObjectKeys;

// "valueType" of an object: its list box value type and toolbox kind.
struct TypeName {
    // Points at the key constant instead of copying it, so the table holds addresses and does not
    // depend on the strings being constructed first.
    const VString* fName;
    ELBValueType fType;
    // 0 when no toolbox kind matches; such a cell has a list box type but can be neither compared
    // nor converted to a language value.
    int32_t fKind;
};

// Null when "valueType" is missing, is not a string or is not in the table; callers then report no
// type and kind 0.
const TypeName* FindTypeName(const ovak::VJSONObject& inObject)
{
    static const TypeName kNames[] = {
        {&K::sValueType_Integer, kLBValue_Long, ovak::VK_LONG},
        {&K::sValueType_Real, kLBValue_Real, ovak::VK_REAL},
        {&K::sValueType_Text, kLBValue_Text, ovak::VK_STRING},
        {&K::sValueType_Boolean, kLBValue_Boolean, ovak::VK_BOOLEAN},
        {&K::sValueType_Date, kLBValue_Date, ovak::VK_TIME},
        {&K::sValueType_Time, kLBValue_Time, ovak::VK_DURATION},
        {&K::sValueType_Color, kLBValue_Color, 0},
        {&K::sValueType_Event, kLBValue_Event, 0},
        {&K::sValueType_LineDash, kLBValue_LineDash, 0},
    };
    const VJSONValue type = inObject.GetProperty(K::sKey_ValueType);
    const VString* text = type.GetStringPtr();
    if (text == nullptr)
        return nullptr;
    for (const TypeName& name : kNames) {
        if (text->EqualToString(*name.fName, false))
            return &name;
    }
    return nullptr;
}

// The JSON form of a toolbox value of the kinds an object cell holds; a
// duration is its number of milliseconds.
VJSONValue ToJSON(const VValueSingle& inValue)
{
    // Tested before the kind, so that a null number becomes JSON null and not 0.
    if (inValue.IsNull())
        return VJSONValue(ovak::JSON_null);
    switch (inValue.GetValueKind()) {
        case ovak::VK_BOOLEAN:
            return VJSONValue::Bool(inValue.GetBoolean());
        case ovak::VK_LONG:
            return VJSONValue(double(inValue.GetLong()));
        case ovak::VK_REAL:
            return VJSONValue(inValue.GetReal());
        case ovak::VK_TIME: {
            ovak::VTime t;
            inValue.GetTime(t);
            return VJSONValue(t);
        }
        case ovak::VK_DURATION:
            return VJSONValue(double(inValue.GetLong8()));
        // Both callers first check that TypeNameOfKind knows the kind, so what arrives here from
        // them is a string.
        default: {
            VString text;
            inValue.GetString(text);
            return VJSONValue(text);
        }
    }
}

// The reverse of FindTypeName for the kinds that have a name. Others, such as VK_LONG8, give null,
// and callers must test for it before writing a type.
const VString* TypeNameOfKind(int32_t inKind)
{
    switch (inKind) {
        case ovak::VK_BOOLEAN:
            return &K::sValueType_Boolean;
        case ovak::VK_LONG:
            return &K::sValueType_Integer;
        case ovak::VK_REAL:
            return &K::sValueType_Real;
        case ovak::VK_TIME:
            return &K::sValueType_Date;
        case ovak::VK_DURATION:
            return &K::sValueType_Time;
        case ovak::VK_STRING:
            return &K::sValueType_Text;
        default:
            return nullptr;
    }
}

// Keeps "cannot compare" apart from the ordering answers, so callers must test for kNotComparable
// before they use the sign: as a plain number it is negative and would read as "less".
int FromCompareResult(ovak::CompareResult inResult)
{
    return inResult == ovak::CR_UNRELEVANT ? VGridCellValue::kNotComparable : int(inResult);
}

// Uses only "less than", so two values of which neither is less count as equal; for reals that
// includes a NaN on either side.
template <class T>
int Order(T inA, T inB)
{
    return inA < inB ? -1 : (inB < inA ? 1 : 0);
}

// Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. Infinities, NaN and numbers outside 32 bits,
// such as 3000000000, give 0 instead of the nearest limit.
int32_t TruncatedLong(double inNumber)
{
    if (!std::isfinite(inNumber))
        return 0;
    const double t = std::trunc(inNumber);
    // The range must be tested before the cast, because converting a double that does not fit an
    // integer type is undefined behaviour.
    if (t < double(std::numeric_limits<int32_t>::min()) || t > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(t);
}

// Replaces the first occurrence of the placeholder.
void ReplaceOnce(VString& ioText, const char* inPlaceholder, const VString& inValue)
{
    const VString placeholder(inPlaceholder);
    const ovak::VIndex at = ioText.Find(placeholder);
    // Find answers 0 or less when the placeholder is absent, and the text then stays as it is; a
    // translation may therefore leave a placeholder out.
    if (at > 0)
        ioText.Replace(inValue, at, placeholder.GetLength());
}

}   // namespace

// ---------------------------------------------------------------------------
// Construction

VGridCellValue::VGridCellValue(const VValueSingle* inValue)
{
    if (inValue != nullptr)
        fScalar = inValue->Clone();
}

VGridCellValue::VGridCellValue(ovak::VJSONObject* inObject) : fObject(ovak::RetainRefCountable(inObject)) {}

// Makes an independent copy, unlike Clone, which shares the object. Asking for an object from a
// scalar source builds a new object with a type and a value; asking for a scalar clones the
// source's scalar, and the copy is empty if the source has none.
VGridCellValue::VGridCellValue(const VGridCellValue& inSource, EGCVType inType)
{
    const bool object = inType == kGCV_Object || (inType == kGCV_Keep && inSource.IsObject());
    if (!object) {
        if (inSource.fScalar != nullptr)
            fScalar = inSource.fScalar->Clone();
        return;
    }
    if (inSource.fObject != nullptr) {
        ovak::VJSONCloner cloner;
        VJSONValue copy;
        if (cloner.CloneObject(inSource.fObject, copy) == ovak::VE_OK && copy.IsObject()) {
            // The object is retained because the local value that holds it goes away at the end of
            // this block.
            fObject = ovak::RetainRefCountable(copy.GetObject());
            return;
        }
    }
    // Also reached when cloning the object failed; without a scalar to fall back on, the new cell
    // stays empty.
    if (inSource.fScalar == nullptr)
        return;
    auto* object_ = new ovak::VJSONObject();
    const VString* name = TypeNameOfKind(inSource.fScalar->GetValueKind());
    // A kind without a type name leaves the new object without properties: the cell is then an
    // object cell of type kLBValue_None.
    if (name != nullptr) {
        (void)object_->SetProperty(K::sKey_ValueType, VJSONValue(*name));
        (void)object_->SetProperty(K::sKey_Value, ToJSON(*inSource.fScalar));
    }
    // No retain here: the cell takes over the reference that came with the new object, and the
    // destructor releases it.
    fObject = object_;
}

VGridCellValue::~VGridCellValue()
{
    delete fScalar;
    if (fObject != nullptr)
        fObject->Release();
}

// For an object the result refers to the same object, so writing to the clone changes this cell
// too; use the converting copy with kGCV_Object when it must be separate. An empty cell clones to
// an empty cell.
VGridCellValue* VGridCellValue::Clone() const
{
    if (fObject != nullptr)
        return new VGridCellValue(fObject);
    return new VGridCellValue(fScalar);
}

bool VGridCellValue::CanBeEvaluated() const
{
    // Every toolbox value can be read through the generic conversions.
    return fScalar != nullptr && fObject == nullptr;
}

// ---------------------------------------------------------------------------
// Writing

VJSONValue VGridCellValue::GetObjectValue() const
{
    // A scalar or empty cell gives a default JSON value, which the readers treat as not being of
    // the type they want.
    return fObject != nullptr ? fObject->GetProperty(K::sKey_Value) : VJSONValue();
}

// Requires an object cell, since fObject is not tested. Only "value" is written and "valueType"
// stays, so FromReal(2.5) on an "integer" object stores 2.5 and GetLong then reads 2.
void VGridCellValue::SetObjectValue(VJSONValue&& inValue) { (void)fObject->SetProperty(K::sKey_Value, inValue); }

void VGridCellValue::FromLong(int32_t inValue)
{
    if (fObject != nullptr)
        SetObjectValue(VJSONValue(double(inValue)));
    else if (fScalar != nullptr)
        fScalar->FromLong(inValue);
}

void VGridCellValue::FromReal(double inValue)
{
    if (fObject != nullptr)
        SetObjectValue(VJSONValue(inValue));
    else if (fScalar != nullptr)
        fScalar->FromReal(inValue);
}

void VGridCellValue::FromBoolean(bool inValue)
{
    if (fObject != nullptr)
        SetObjectValue(VJSONValue::Bool(inValue));
    else if (fScalar != nullptr)
        fScalar->FromBoolean(inValue);
}

void VGridCellValue::FromString(const VString& inValue)
{
    if (fObject != nullptr)
        SetObjectValue(VJSONValue(inValue));
    else if (fScalar != nullptr)
        fScalar->FromString(inValue);
}

// The one setter that can change the type of an object cell: it writes "valueType" and "value"
// together so that they agree.
void VGridCellValue::FromValue(const VValueSingle& inValue)
{
    if (fObject == nullptr) {
        if (fScalar != nullptr)
            fScalar->FromValue(inValue);
        return;
    }
    const VString* name = TypeNameOfKind(inValue.GetValueKind());
    // A kind without a type name leaves the object wholly unchanged; writing the value alone would
    // pair it with the old type.
    if (name == nullptr)
        return;
    (void)fObject->SetProperty(K::sKey_ValueType, VJSONValue(*name));
    SetObjectValue(ToJSON(inValue));
}

// ---------------------------------------------------------------------------
// Reading

int32_t VGridCellValue::GetLong() const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        // Only a JSON number counts: the string "12" or the value true reads as 0, with no
        // conversion as between scalars.
        return v.IsNumber() ? TruncatedLong(v.GetNumber()) : 0;
    }
    return fScalar != nullptr ? fScalar->GetLong() : 0;
}

// A negative number wraps as a 32-bit cast does, and one that fits neither range gives 0.
uint32_t VGridCellValue::GetULong() const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        if (!v.IsNumber() || !std::isfinite(v.GetNumber()))
            return 0;
        const double t = std::trunc(v.GetNumber());
        // Numbers from 0 to 4294967295 are cast directly. A negative one goes through the signed
        // form first, so -1 becomes 4294967295; 5000000000 fits neither and becomes 0.
        return t >= 0 && t <= double(std::numeric_limits<uint32_t>::max()) ? uint32_t(t) : uint32_t(TruncatedLong(t));
    }
    return fScalar != nullptr ? uint32_t(fScalar->GetLong()) : 0;
}

int64_t VGridCellValue::GetLong8() const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        if (!v.IsNumber() || !std::isfinite(v.GetNumber()))
            return 0;
        const double t = std::trunc(v.GetNumber());
        // 2^63 itself does not fit.
        return std::fabs(t) < 9223372036854775808.0 ? int64_t(t) : 0;
    }
    return fScalar != nullptr ? fScalar->GetLong8() : 0;
}

double VGridCellValue::GetReal() const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        return v.IsNumber() ? v.GetNumber() : 0.0;
    }
    return fScalar != nullptr ? fScalar->GetReal() : 0.0;
}

bool VGridCellValue::GetBoolean() const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        // Only the JSON value true counts, so an object whose value is the number 1 reads as
        // false.
        return v.IsBool() && v.IsTrue();
    }
    return fScalar != nullptr && fScalar->GetBoolean();
}

void VGridCellValue::GetString(VString& outText) const
{
    if (fObject != nullptr)
        GetObjectValue().GetString(outText);
    else if (fScalar != nullptr)
        fScalar->GetString(outText);
}

// Differs from GetString for objects: a value that is not a string is not converted, and outText
// keeps what it held.
void VGridCellValue::GetStringStrict(VString& outText) const
{
    if (fObject != nullptr) {
        const VJSONValue v = GetObjectValue();
        if (const VString* text = v.GetStringPtr())
            outText = *text;
    } else if (fScalar != nullptr) {
        fScalar->GetString(outText);
    }
}

// An object may hold a date or its JSON text form; anything else, or text that cannot be parsed,
// sets outTime to null. An empty cell leaves outTime as the caller passed it.
void VGridCellValue::GetTime(ovak::VTime& outTime) const
{
    if (fObject == nullptr) {
        if (fScalar != nullptr)
            fScalar->GetTime(outTime);
        return;
    }
    const VJSONValue v = GetObjectValue();
    if (v.IsDate()) {
        v.GetTime(outTime);
    } else if (const VString* text = v.GetStringPtr()) {
        if (!outTime.FromJSONString(*text))
            outTime.SetNull(true);
    } else {
        outTime.SetNull(true);
    }
}

void VGridCellValue::GetDuration(ovak::VDuration& outDuration) const
{
    if (fObject == nullptr) {
        if (fScalar != nullptr)
            fScalar->GetDuration(outDuration);
        return;
    }
    const VJSONValue v = GetObjectValue();
    if (v.IsNumber()) {
        // Numbers are milliseconds, the form ToJSON writes: 5400000 is one hour and a half.
        outDuration.FromNbMilliseconds(int64_t(v.GetNumber()));
    } else if (const VString* text = v.GetStringPtr()) {
        outDuration.FromString(*text);
    } else {
        outDuration.SetNull(true);
    }
}

// ---------------------------------------------------------------------------
// Typing

ELBValueType VGridCellValue::GetValueType() const
{
    // The type comes from the object's "valueType", not from what "value" holds, so an "integer"
    // object with a missing or textual value is still kLBValue_Long and reads as 0.
    if (fObject != nullptr) {
        const TypeName* name = FindTypeName(*fObject);
        return name != nullptr ? name->fType : kLBValue_None;
    }
    return fScalar != nullptr ? ValueKindToValueType(fScalar->GetValueKind()) : kLBValue_None;
}

int32_t VGridCellValue::GetValueKind() const
{
    if (fObject != nullptr) {
        const TypeName* name = FindTypeName(*fObject);
        return name != nullptr ? name->fKind : 0;
    }
    return fScalar != nullptr ? int32_t(fScalar->GetValueKind()) : 0;
}

// kLBValue_Long8 is not included, although GetFormatedString formats it as a number.
bool VGridCellValue::IsNumeric() const
{
    const ELBValueType type = GetValueType();
    return type == kLBValue_Word || type == kLBValue_Long || type == kLBValue_Real;
}

bool VGridCellValue::IsEditable() const
{
    // Indexed by type minus one. Pictures, blobs, events and objects are not editable, and
    // kLBValue_None is refused by the range test below.
    static constexpr bool kEditable[] = {true, true,  true,  true, true,  true,  true,
                                         true, false, false, true, false, false, true};
    const ELBValueType type = GetValueType();
    return type >= 1 && type <= 14 && kEditable[type - 1];
}

// An object is null only when its "value" property is found and is JSON null; an object without
// that property is not null here. An empty cell is null.
bool VGridCellValue::IsNull() const
{
    if (fObject != nullptr) {
        VJSONValue v;
        return fObject->GetProperty(K::sKey_Value, v) && v.IsNull();
    }
    return fScalar == nullptr || fScalar->IsNull();
}

// ---------------------------------------------------------------------------
// Object-cell attributes

bool VGridCellValue::GetBound(const VString& inKey, VValueSingle& outValue) const
{
    if (fObject == nullptr)
        return false;
    const VJSONValue bound = fObject->GetProperty(inKey);
    switch (GetValueType()) {
        case kLBValue_Real:
            if (!bound.IsNumber())
                return false;
            outValue.FromReal(bound.GetNumber());
            return true;
        case kLBValue_Date:
            // The bound of a date must be text; a number is refused.
            if (!bound.IsString())
                return false;
            outValue.FromString(*bound.GetStringPtr());
            return true;
        default:
            if (!bound.IsNumber())
                return false;
            // For the remaining types the bound is cut to a whole number: a minimum of 1.7 on an
            // "integer" cell acts as 1.
            outValue.FromLong(TruncatedLong(bound.GetNumber()));
            return true;
    }
}

bool VGridCellValue::GetMin(VValueSingle& outValue) const { return GetBound(K::sKey_Min, outValue); }

bool VGridCellValue::GetMax(VValueSingle& outValue) const { return GetBound(K::sKey_Max, outValue); }

bool VGridCellValue::GetLabel(VString& outLabel) const
{
    // The answer tells whether this is an event cell, not whether it has a label: an event object
    // without "label" also returns true.
    if (fObject == nullptr || GetValueType() != kLBValue_Event)
        return false;
    fObject->GetProperty(K::sKey_Label).GetString(outLabel);
    return true;
}

// 0 stands for no unit: a scalar cell, a missing property or one that is not a number.
int32_t VGridCellValue::GetUnit() const
{
    if (fObject == nullptr)
        return 0;
    const VJSONValue unit = fObject->GetProperty(K::sKey_UnitRef);
    return unit.IsNumber() ? TruncatedLong(unit.GetNumber()) : 0;
}

void VGridCellValue::SetUnit(int32_t inUnit)
{
    if (fObject != nullptr)
        (void)fObject->SetProperty(K::sKey_UnitRef, VJSONValue(double(inUnit)));
}

// Checks the value against its bounds, which are themselves allowed, for the types integer and
// real; any other cell is valid, even a date with bounds.
bool VGridCellValue::IsValid() const
{
    if (fObject == nullptr)
        return true;
    const ELBValueType type = GetValueType();
    if (type == kLBValue_Long) {
        ovak::VLong bound;
        // The comparison uses the truncated value, so 10.9 in an "integer" cell passes a maximum
        // of 10. A missing value reads as 0 and fails a minimum of 1.
        const int32_t value = GetLong();
        if (GetMin(bound) && value < bound.GetLong())
            return false;
        return !(GetMax(bound) && value > bound.GetLong());
    }
    if (type == kLBValue_Real) {
        ovak::VReal bound;
        const double value = GetReal();
        if (GetMin(bound) && value < bound.GetReal())
            return false;
        return !(GetMax(bound) && value > bound.GetReal());
    }
    return true;
}

// Describes the bounds without looking at the value, so it can be called whether or not IsValid
// failed.
bool VGridCellValue::GetValidityMsg(VString& outText) const
{
    VString min, max;
    // Passing strings as the outputs makes GetBound's conversions deliver the bounds as text,
    // ready to be inserted.
    const bool hasMin = GetMin(min);
    const bool hasMax = GetMax(max);
    if (hasMin && hasMax) {
        outText = gs("ERR_LB_outOfRange", nullptr);
        ReplaceOnce(outText, "$1", min);
        ReplaceOnce(outText, "$2", max);
    } else if (hasMin) {
        outText = gs("ERR_LB_tooLow", nullptr);
        ReplaceOnce(outText, "$1", min);
    } else if (hasMax) {
        outText = gs("ERR_LB_tooHigh", nullptr);
        ReplaceOnce(outText, "$1", max);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Text, language values, comparison

void VGridCellValue::GetFormatedString(VString& outText, const VGridFormat& inFormat) const
{
    switch (GetValueType()) {
        case kLBValue_Text:
            GetString(outText);
            break;
        case kLBValue_Boolean:
            inFormat.GetBooleanString(GetBoolean(), outText);
            break;
        case kLBValue_Word:
        case kLBValue_Long:
        case kLBValue_Long8:
        case kLBValue_Real: {
            // Initialised with zeros so that DisposeCV has defined content to work on, even when
            // ToCV stops before filling it.
            champvar_template<256> cell{};
            if (ToCV(cell) != kCV_OK) {
                DisposeCV(&cell);
                break;
            }
            double number = 0;
            (void)CVToReal(cell, &number, true);
            DisposeCV(&cell);
            VString text;
            // Makes the default text first; TransUsing then replaces it only when the format has a
            // numeric pattern. Both work from the value as a double, whatever the integer type
            // was.
            strreel(nullptr, number, text, false);
            if (!inFormat.GetNumericFormat().IsEmpty())
                TransUsing(text, inFormat.GetNumericFormat(), &number);
            outText = text;
            break;
        }
        case kLBValue_Date: {
            ovak::VTime t;
            GetTime(t);
            if (t.IsNull() || t.IsNullDate())
                break;
            int32_t y, m, d, h, mi, s, ms;
            t.GetUTCTime(y, m, d, h, mi, s, ms);
            // A date with a zero year, month or day is treated as blank and not formatted.
            if (y != 0 && m != 0 && d != 0)
                FormatVTime(t, inFormat.GetDateFormat(), outText, false);
            break;
        }
        case kLBValue_Time: {
            ovak::VDuration duration;
            GetDuration(duration);
            FormatVDuration(duration, inFormat.GetTimeFormat(), outText);
            break;
        }
        case kLBValue_Color:
            // The strict read shows a colour only when it is stored as text; one stored as a
            // number leaves outText alone.
            GetStringStrict(outText);
            break;
        default:
            break;
    }
}

// The caller disposes of outCell afterwards, as GetFormatedString does on both its paths.
int VGridCellValue::ToCV(champvar_template<256>& outCell) const
{
    if (fObject == nullptr) {
        // An empty cell returns without writing to outCell, unlike the unsupported object kinds
        // below, which build an undefined value.
        if (fScalar == nullptr)
            return kCV_DataRefused;
        return VValueToCV(*fScalar, &outCell);
    }
    switch (GetValueKind()) {
        case ovak::VK_BOOLEAN:
            return VValueToCV(ovak::VBoolean(GetBoolean()), &outCell);
        case ovak::VK_LONG:
            return VValueToCV(ovak::VLong(GetLong()), &outCell);
        case ovak::VK_REAL:
            return VValueToCV(ovak::VReal(GetReal()), &outCell);
        case ovak::VK_TIME: {
            ovak::VTime t;
            GetTime(t);
            return VValueToCV(t, &outCell);
        }
        case ovak::VK_DURATION: {
            ovak::VDuration duration;
            GetDuration(duration);
            return VValueToCV(duration, &outCell);
        }
        case ovak::VK_STRING: {
            VString text;
            GetString(text);
            return VStringToCV(text, &outCell);
        }
        default:
            BuildEmptyCV(CV_Undefined, 0, &outCell);
            return kCV_BadKind;
    }
}

// Reads both sides through this class's getters, so an object can be compared with a scalar.
// inStrict matters for times, durations and strings only; a kind without a case here, including 0,
// is not comparable.
int VGridCellValue::CompareByKind(int32_t inKind, const VGridCellValue& inOther, bool inStrict, bool inSameKind) const
{
    switch (inKind) {
        case ovak::VK_BOOLEAN:
            return Order(GetBoolean(), inOther.GetBoolean());
        case ovak::VK_LONG:
            return Order(GetLong(), inOther.GetLong());
        case ovak::VK_LONG8:
            return Order(GetLong8(), inOther.GetLong8());
        case ovak::VK_REAL:
            return Order(GetReal(), inOther.GetReal());
        case ovak::VK_TIME: {
            ovak::VTime a, b;
            GetTime(a);
            inOther.GetTime(b);
            return FromCompareResult(a.CompareToSameKind(b, inStrict));
        }
        case ovak::VK_DURATION: {
            ovak::VDuration a, b;
            GetDuration(a);
            inOther.GetDuration(b);
            return FromCompareResult(a.CompareToSameKind(b, inStrict));
        }
        case ovak::VK_STRING: {
            VString a, b;
            GetString(a);
            inOther.GetString(b);
            return FromCompareResult(inSameKind ? a.CompareToSameKind(b, inStrict) : a.CompareToString(b, inStrict));
        }
        default:
            return kNotComparable;
    }
}

// Two scalars use their own comparison; as soon as an object takes part, both sides must report
// the same kind. Two objects without a toolbox kind agree on 0 and still end as kNotComparable.
int VGridCellValue::CompareToSameKind(const VGridCellValue& inOther, bool inStrict) const
{
    if (fScalar != nullptr && inOther.fScalar != nullptr && fObject == nullptr && inOther.fObject == nullptr) {
        // The same-kind comparison reads the other as its own class: two
        // kinds are not comparable here.
        if (fScalar->GetValueKind() != inOther.fScalar->GetValueKind())
            return kNotComparable;
        return FromCompareResult(fScalar->CompareToSameKind(*inOther.fScalar, inStrict));
    }
    const int32_t kind = GetValueKind();
    if (kind != inOther.GetValueKind())
        return kNotComparable;
    return CompareByKind(kind, inOther, inStrict, true);
}

// The cell asked sets the kind, so the order of the two can matter: an "integer" object 2 against
// a "real" object 2.5 reads both as 2 and gives 0, while the reverse compares 2.5 with 2 and gives
// 1.
int VGridCellValue::CompareTo(const VGridCellValue& inOther, bool inStrict) const
{
    if (fScalar != nullptr && inOther.fScalar != nullptr && fObject == nullptr && inOther.fObject == nullptr) {
        if (fScalar->GetValueKind() == inOther.fScalar->GetValueKind())
            return FromCompareResult(fScalar->CompareToSameKind(*inOther.fScalar, inStrict));
        // The other value read as this cell's kind.
        std::unique_ptr<VValueSingle> other(fScalar->Clone());
        // The conversion goes into a temporary clone of this scalar, which has the right kind, so
        // the other cell is not changed.
        other->FromValue(*inOther.fScalar);
        return FromCompareResult(fScalar->CompareToSameKind(*other, inStrict));
    }
    return CompareByKind(GetValueKind(), inOther, inStrict, false);
}

// ---------------------------------------------------------------------------
// Displayers of object cells

bool VGridCellValue::SetList(VGridView* inView, VGridCellDisplayer& ioDisplayer, int32_t inUsage) const
{
    struct Keys {
        const VString* fList;
        const VString* fRef;
        const VString* fName;
    };
    static const Keys kKeys[] = {{&K::sKey_ChoiceList, &K::sKey_ChoiceListRef, &K::sKey_ChoiceListName},
                                 {&K::sKey_RequiredList, &K::sKey_RequiredListRef, &K::sKey_RequiredListName},
                                 {&K::sKey_UnitsList, &K::sKey_UnitsListRef, &K::sKey_UnitsListName}};
    // inUsage is used as an index without a test and must be 0, 1 or 2; fObject must be set, which
    // SetupCellDisplayer checks.
    const Keys& keys = kKeys[inUsage];
    ioDisplayer.SetValueType(GetValueType());
    VJSONValue list;
    // An inline list comes first, then a numeric reference, then a name. The first form present
    // decides: an inline property that is not an array, or a reference of 0, gives false without
    // trying the next.
    if (!fObject->GetProperty(*keys.fList, list)) {
        const VJSONValue ref = fObject->GetProperty(*keys.fRef);
        const VJSONValue name = fObject->GetProperty(*keys.fName);
        if (ref.IsNumber()) {
            const int32_t reference = TruncatedLong(ref.GetNumber());
            if (reference == 0)
                return false;
            switch (inUsage) {
                case 0:
                    ioDisplayer.SetChoiceListRef(inView, reference);
                    break;
                case 1:
                    ioDisplayer.SetRequiredListRef(inView, reference);
                    break;
                default:
                    ioDisplayer.SetUnitsListRef(inView, reference);
                    break;
            }
        } else if (name.IsString() && !name.GetStringPtr()->IsEmpty()) {
            // An unknown name gives list number 0, which still counts as given.
            int id = 0;
            ovak::V8ZDatabase* database = nullptr;
            // The name is looked up in the database of the view's controller; without a view, a
            // controller or a database the number stays 0.
            IGridViewController* controller = inView != nullptr ? inView->GetController() : nullptr;
            if (controller != nullptr && controller->GetControllerDatabase(database) == kGridCtl_Done) {
                ovak::VRefPtr<ovak::VEnumManager> lists(ovak::VEnumManager::RetainManager(database), false);
                if (lists.Get() == nullptr || !lists->FindByName(*name.GetStringPtr(), &id))
                    id = 0;
            }
            switch (inUsage) {
                case 0:
                    ioDisplayer.SetChoiceListID(inView, int16_t(id));
                    break;
                case 1:
                    ioDisplayer.SetRequiredListID(inView, int16_t(id));
                    break;
                default:
                    ioDisplayer.SetUnitsListID(inView, int16_t(id));
                    break;
            }
        } else {
            return false;
        }
    } else if (const ovak::VJSONArray* values = list.GetArray()) {
        // The values are cleared before the usage is set and the items are added, so that items
        // from an earlier list do not mix with these.
        ioDisplayer.ClearDefaultValues();
        ioDisplayer.SetDefaultValuesUsage(VGridListDataProvider::EDefaultValuesUsage(inUsage));
        for (size_t i = 0; i < values->GetCount(); ++i) {
            VString text;
            values->GetAt(i).GetString(text);
            ioDisplayer.AddDefaultValue(text);
        }
    } else {
        return false;
    }
    // Only a required list on a numeric cell can save the reference of the chosen item; in other
    // cases "saveAs" is not read.
    if (inUsage == 1 &&
        (GetValueType() == kLBValue_Word || GetValueType() == kLBValue_Long || GetValueType() == kLBValue_Real)) {
        const VJSONValue saveAs = fObject->GetProperty(K::sKey_SaveAs);
        if (saveAs.IsString() && saveAs.GetStringPtr()->EqualToString(K::sSaveAs_Ref, false))
            ioDisplayer.SetChoiceListSaveMode(kChoiceList_SaveReference);
    }
    return true;
}

void VGridCellValue::SetupCellDisplayer(VGridView* inView, VGridCellDisplayer* ioDisplayer) const
{
    if (ioDisplayer == nullptr || fObject == nullptr)
        return;
    // The displayer is cleared first so that settings from a previous cell do not carry over to
    // this one; the steps below then add to that blank state.
    ioDisplayer->Clear();
    ioDisplayer->SetFormat(inView, VGridFormat::sDefaultFormat, kGridFormat_All, nullptr);
    ioDisplayer->SetupDefaultValues(nullptr);   // makes sure it has a list provider
    // A required list takes precedence: the choice list is tried only when no required list could
    // be set. The units list is independent of both.
    if (!SetList(inView, *ioDisplayer, 1))
        (void)SetList(inView, *ioDisplayer, 0);
    (void)SetList(inView, *ioDisplayer, 2);
    const VJSONValue alternate = fObject->GetProperty(K::sKey_AltButton);
    if (alternate.IsTrue())
        ioDisplayer->SetAltButtonTitle(VString("..."));
    ovak::VReal min;
    // True only when a minimum is given and is at least 0; the entry filter then leaves out the
    // minus sign. With no minimum, or one of -5, the minus stays allowed.
    const bool positive = GetMin(min) && min.GetReal() >= 0;
    switch (GetValueType()) {
        case kLBValue_Real:
            ioDisplayer->SetEntryFilter(VString(positive ? "&\"0-9;.\"" : "&\"0-9;.;-\""));
            break;
        case kLBValue_Long: {
            const VJSONValue behaviour = fObject->GetProperty(K::sKey_Behaviour);
            if (behaviour.IsString() && behaviour.GetStringPtr()->EqualToString(K::sBehaviour_ThreeState, false))
                ioDisplayer->SetFormatKind(2);
            ioDisplayer->SetEntryFilter(VString(positive ? "&\"0-9\"" : "&\"0-9;-\""));
            break;
        }
        default:
            ioDisplayer->SetEntryFilter(VString());
            break;
    }
}
