// The form-level properties of a JSON form: their slots in registration
// order over the form's root object, their conversions and the geometry
// stamp.
#include "formeditor/detail/VLayoutDocumentProps.h"

#include "formeditor/VJsonWidgetDefaults.h"
#include "forms/model/VJSONFormKeys.h"
#include "platform/core/VJSONCloner.h"

namespace ovak {

namespace K = VJSONFormKeys;

// Always returns a usable word: a value that is neither constant gives "fixed" with outError set
// to 1, so a caller that must notice bad values has to test outError.
const char* VLayoutDocumentProps::Enum2Prop(const e_windowsizing& inValue, int& outError)
{
    outError = 0;
    if (inValue == e_variable)
        return "variable";
    if (inValue != e_fixed)
        outError = 1;
    return "fixed";
}

// An unknown word returns false with outError 1, but outValue is already e_fixed, so a caller may
// ignore the result and still hold a valid sizing.
bool VLayoutDocumentProps::Prop2Enum(const VString& inWord, e_windowsizing& outValue, int& outError)
{
    outValue = e_fixed;
    outError = 0;
    if (inWord.EqualToStringRaw(VString("fixed")))
        return true;
    if (inWord.EqualToStringRaw(VString("variable"))) {
        outValue = e_variable;
        return true;
    }
    outError = 1;
    return false;
}

bool VLayoutDocumentProps::Prop2Enum(const VString& inWord, short& outValue, int& outError)
{
    // The position in this table decides the value: "detailScreen" at index 0 gives 1 and
    // "listPrinter" at index 3 gives 4. Reordering the words would change what existing forms
    // mean, and adding one needs the loop bound raised as well.
    static const char* const kWords[] = {"detailScreen", "listScreen", "detailPrinter", "listPrinter"};
    outValue = kDestinationNone;
    outError = 0;
    // No word means no destination and is not an error, unlike an unknown word, which gives the
    // same value but returns false.
    if (inWord.IsEmpty())
        return true;
    for (short i = 0; i < 4; ++i)
        if (inWord.EqualToStringRaw(VString(kWords[i]))) {
            outValue = short(i + 1);
            return true;
        }
    outError = 1;
    return false;
}

// The defaults are looked up once, here. Properties constructed before
// VJsonWidgetDefaultForm::Init, or when its file cannot be read, get null defaults and rely on the
// init values given below. The accessor starts with no root object.
VLayoutDocumentProps::VLayoutDocumentProps() : fAccessor(nullptr, VJsonWidgetDefaultForm::GetDefaults(VString("form")))
{
    InitProp(fDestination, VJSONValue(), &K::destination, false);
    InitProp(fEvents, VJSONValue(), &K::events, true);
    InitProp(fWindowTitle, VString(), &K::windowTitle, false);
    InitProp(fMethod, VString(), &K::method, false);
    InitProp(fInheritedForm, VString(), &K::inheritedForm, false);
    InitProp(fInheritedFormTable, VJSONValue(0.0), &K::inheritedFormTable, false);
    InitProp(fShared, false, &K::shared, false);
    InitProp(fMenuBar, VString(), &K::menuBar, true);
    InitProp(fMemorizeGeometry, false, &K::memorizeGeometry, false);
    InitProp(fWindowSizingX, e_fixed, &K::windowSizingX, false);
    InitProp(fWindowSizingY, e_fixed, &K::windowSizingY, false);
    InitProp(fWindowMinWidth, 0, &K::windowMinWidth, false);
    InitProp(fWindowMinHeight, 0, &K::windowMinHeight, false);
    InitProp(fWindowMaxWidth, 0, &K::windowMaxWidth, false);
    InitProp(fWindowMaxHeight, 0, &K::windowMaxHeight, false);
    InitProp(fFormSizeAnchor, VString(), &K::formSizeAnchor, false);
    InitProp(fWidth, 0, &K::width, false);
    InitProp(fHeight, 0, &K::height, false);
    InitProp(fRightMargin, 0, &K::rightMargin, false);
    InitProp(fBottomMargin, 0, &K::bottomMargin, false);
    InitProp(fGeometryStamp, 0.0, &K::geometryStamp, true);
    InitProp(fMarkerBody, 0, &K::markerBody, false);
    InitProp(fMarkerFooter, 0, &K::markerFooter, false);
    InitProp(fMarkerBreak, VJSONValue(0.0), &K::markerBreak, false);
    InitProp(fMarkerHeader, VJSONValue(0.0), &K::markerHeader, false);
    // The init value is an empty object rather than undefined, so a form without a page format
    // still yields an object when defaults are asked for.
    VRefPtr<VJSONObject> empty(new VJSONObject(), false);
    InitProp(fPageFormat, VJSONValue(empty.Get()), &K::pageFormat, true);
}

VLayoutDocumentProps::~VLayoutDocumentProps() = default;

void VLayoutDocumentProps::Load()
{
    // Every slot is read before the markers are checked, because the check compares markers with
    // one another. For example, a marker at 150 following one at 200 is raised to 200.
    for (VJSONLayoutProp* slot : fSlots)
        slot->Load(fAccessor);
    // Markers out of order are raised to the ones before them.
    fMarkers._CheckValues(fAccessor);
}

// Dereferences each slot's key, so a slot may only be registered with one, as every InitProp call
// in the constructor does.
VJSONLayoutProp* VLayoutDocumentProps::FindSlot(const VString& inKey) const
{
    for (VJSONLayoutProp* slot : fSlots)
        if (slot->GetKey()->EqualToStringRaw(inKey))
            return slot;
    return nullptr;
}

// The result tells only whether the key is known. For a known key still at its default, without
// inIncludeDefault, it returns true with outValue undefined. For an unknown key it returns false
// and leaves outValue untouched.
bool VLayoutDocumentProps::GetJSONProperty(const VString& inKey, VJSONValue& outValue, bool inIncludeDefault) const
{
    const VJSONLayoutProp* slot = FindSlot(inKey);
    if (slot == nullptr)
        return false;
    outValue.SetUndefined();
    if (slot->IsDefault() && !inIncludeDefault)
        return true;
    VJSONValue raw;
    slot->GetKeyValue(raw);
    if (raw.IsUndefined())
        slot->Get(raw);   // the init value standing in
    if (raw.IsObject() || raw.IsArray()) {
        // A copy that shares nothing with the form.
        VJSONCloner cloner;
        // A failed copy is reported as undefined, still with true, rather than handing out the
        // form's own object, which the caller could then modify.
        if (cloner.CloneValue(raw, outValue) != VE_OK)
            outValue.SetUndefined();
        return true;
    }
    outValue = raw;
    return true;
}

// False means an unknown key; resetting a property already at its default still returns true.
bool VLayoutDocumentProps::ResetProperty(const VString& inKey)
{
    VJSONLayoutProp* slot = FindSlot(inKey);
    if (slot == nullptr)
        return false;
    slot->Default(fAccessor);
    return true;
}

void VLayoutDocumentProps::ResetAllProps()
{
    for (VJSONLayoutProp* slot : fSlots)
        slot->Default(fAccessor);
}

// A destination that is not a string and a word that is not recognised both give kDestinationNone,
// since Prop2Enum sets that value before it fails and its error is dropped here. "listScreen"
// gives 2.
short VLayoutDocumentProps::Get_Destination() const
{
    const VString* word = fDestination.Get().GetStringPtr();
    if (word == nullptr)
        return kDestinationNone;
    short value = kDestinationNone;
    int error = 0;
    (void)Prop2Enum(*word, value, error);
    return value;
}

// Goes through Set with the accessor, like any other property change, rather than altering the
// slot's value directly. A stamp of 41 becomes 42.
void VLayoutDocumentProps::TouchGeometryStamp() { fGeometryStamp.Set(fGeometryStamp.Get() + 1.0, fAccessor, nullptr); }

}   // namespace ovak
