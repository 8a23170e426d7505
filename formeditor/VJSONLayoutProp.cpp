// Loading, converting and writing the editor's property slots, and the
// event flags kept as an "events" array.
#include "formeditor/detail/VJSONLayoutProp.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormKeys.h"

namespace ovak {

namespace {

// Slots keep a pointer to their key, so the empty key has to outlive them. With it fKey is never
// null, and the methods use *fKey without a test.
const VString& EmptyKey()
{
    static const VString sEmpty;
    return sEmpty;
}

// A JSON value read as a boolean: booleans as they are, numbers other than
// 0 true, anything else false.
bool AsBool(const VJSONValue& inValue) { return inValue.IsBool() ? inValue.GetBool() : inValue.GetNumber() != 0; }

}   // namespace

// Gives an int32 for any double: 3.9 becomes 3, -3.9 becomes -3, 1e10 becomes INT32_MAX and NaN
// becomes 0. A plain cast of a value out of range would be undefined.
int32_t formeditor::ToLong(double inValue)
{
    // Inside the range the conversion itself truncates toward zero: no call
    // to round (nearly every number a slot reads).
    if (inValue > -2147483649.0 && inValue < 2147483648.0)
        return int32_t(inValue);
    if (std::isnan(inValue))
        return 0;
    return inValue < 0 ? INT32_MIN : INT32_MAX;
}

// ---- The base slot

VJSONLayoutProp::VJSONLayoutProp()
    : fKey(&EmptyKey()), fDefault(false), fInitialised(false), fLoaded(false), fNoDefaultValue(false),
      fUseInitialValue(false), fComputedDefault(false), fDefaultKnown(false)
{}

VJSONLayoutProp::VJSONLayoutProp(const VJSONLayoutProp& inOther) : VJSONLayoutProp() { CopyFrom(inOther); }

VJSONLayoutProp::~VJSONLayoutProp() = default;

// Copies the state common to all slots; the typed value is not handled here. The place hint is not
// carried over either, as the copy may write to another object.
void VJSONLayoutProp::CopyFrom(const VJSONLayoutProp& inOther)
{
    fError = inOther.fError;
    fKey = inOther.fKey;
    fJSONValue = inOther.fJSONValue;
    fDefault = inOther.fDefault;
    fInitialised = inOther.fInitialised;
    fLoaded = inOther.fLoaded;
    fNoDefaultValue = inOther.fNoDefaultValue;
    fUseInitialValue = inOther.fUseInitialValue;
    fComputedDefault = false;
    // The copy may load from another object's defaults.
    fDefaultKnown = false;
}

// Only the pointer is kept, so the key must live as long as the slot. Nothing is loaded yet, and
// what was known about the default belonged to the former key.
void VJSONLayoutProp::_Init(const VString* inKey, bool inUseInitialValue)
{
    fKey = inKey != nullptr ? inKey : &EmptyKey();
    fDefaultKnown = false;
    fInitialised = true;
    fUseInitialValue = inUseInitialValue;
}

void VJSONLayoutProp::Load(VJSONFormPropsAccessor& ioAccessor)
{
    // Two lookups: the object's own value, then the default (its value
    // when the object has none, else only whether there is one).
    Loaded(ioAccessor, ioAccessor.GetOwnValue(*fKey, fJSONValue));
}

// Load for a caller that already holds the object's own value. Undefined means that the object has
// none, and the default is then fetched.
void VJSONLayoutProp::LoadOwn(VJSONFormPropsAccessor& ioAccessor, const VJSONValue& inOwn)
{
    fLoaded = false;
    const bool own = !inOwn.IsUndefined();
    if (own)
        fJSONValue = inOwn;
    Loaded(ioAccessor, own);
}

// Tells whether the slot already shows what loading inOwn would give. The answer leans to false: a
// slot not loaded, in error, or without a known default never matches.
bool VJSONLayoutProp::ShowsOwn(const VJSONValue& inOwn) const
{
    if (!fLoaded || !fDefaultKnown || fError != 0)
        return false;
    // Without an own value the object shows the default, so the slot matches only if it shows the
    // default too.
    if (inOwn.IsUndefined())
        return fDefault;
    if (fDefault || fJSONValue.GetType() != inOwn.GetType())
        return false;
    switch (inOwn.GetType()) {
        case JSON_null:
        case JSON_true:
        case JSON_false:
            return true;
        case JSON_number: {
            const double a = fJSONValue.GetNumber(), b = inOwn.GetNumber();
            // Compares the bits, not the numbers: 0.0 and -0.0 count as different, and a NaN
            // equals itself when its bits are the same.
            return std::memcmp(&a, &b, sizeof a) == 0;
        }
        case JSON_string:
            return fJSONValue.GetStringPtr()->EqualToStringRaw(*inOwn.GetStringPtr());
        default:
            // Objects and arrays are not compared, so they always count as different.
            return false;
    }
}

// Common end of Load and LoadOwn. fNoDefaultValue is remembered under fDefaultKnown, so later
// loads can save a lookup. When inOwn is true, fJSONValue must already hold the own value.
void VJSONLayoutProp::Loaded(VJSONFormPropsAccessor& ioAccessor, bool inOwn)
{
    if (inOwn) {
        fDefault = false;
        if (!fDefaultKnown)
            fNoDefaultValue = !ioAccessor.IsDefaultValueDefined(*fKey);
    } else {
        fDefault = true;
        // Asked on the first load, and later only if a default exists: fJSONValue may hold an own
        // value by then, so the default has to be fetched again. A default known to be missing is
        // not looked up twice.
        if (!fDefaultKnown || !fNoDefaultValue)
            fNoDefaultValue = !ioAccessor.GetDefaultValue(*fKey, fJSONValue);
        if (fNoDefaultValue)
            fJSONValue.SetUndefined();
    }
    fDefaultKnown = true;
    fLoaded = true;
    // Has to be last, because the typed slot derives its value from fJSONValue, and fLoaded and
    // fDefault must already be right.
    DoValueLoaded();
}

// What is known about the default survives a reload; only CopyFrom and _Init forget it.
void VJSONLayoutProp::Reload(VJSONFormPropsAccessor& ioAccessor)
{
    fLoaded = false;
    Load(ioAccessor);
}

// Once the own value is removed, the reload finds none and falls back to the default.
void VJSONLayoutProp::Default(VJSONFormPropsAccessor& ioAccessor)
{
    ioAccessor.RemoveValue(*fKey);
    Reload(ioAccessor);
}

// Shortcut for overwriting a simple value without searching the key. False means that nothing was
// written and the caller must take the normal way; undefined values, objects and arrays always do.
bool VJSONLayoutProp::WriteAtPlace(VJSONFormPropsAccessor& ioAccessor)
{
    VJSONObject* json = ioAccessor.GetJSONObject();
    if (fPlaceHint < 0 || json == nullptr || !json->IsPlain() || fJSONValue.IsUndefined() || fJSONValue.IsObject() ||
        fJSONValue.IsArray())
        return false;
    // The hint may be out of date once properties were added or removed, so the name at that place
    // is compared with the key before anything is overwritten.
    const VString* name = json->GetNthName(fPlaceHint);
    VJSONValue* here =
        name != nullptr && formeditor::SameKeyText(*name, *fKey) ? json->GetNthValueRef(fPlaceHint) : nullptr;
    if (here == nullptr)
        return false;
    *here = fJSONValue;
    return true;
}

// Writes fJSONValue, so a setter has to fill it before calling. The command, when there is one,
// learns whether the slot ends up showing the default.
void VJSONLayoutProp::_WriteValue(VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    // A plain value over the key where it lay at the last write replaces
    // it there, as the accessor's write would, without a search.
    if (WriteAtPlace(ioAccessor)) {
        fDefault = false;
        if (ioCommand != nullptr)
            ioCommand->SetDefault(false);
        return;
    }
    bool wasUndefined = false;
    ioAccessor.SetValue(*fKey, fJSONValue, &wasUndefined);
    // The accessor reported the value as undefined, so the slot is loaded again and may now show
    // the default; fDefault is read only after that.
    if (wasUndefined) {
        Reload(ioAccessor);
        if (ioCommand != nullptr)
            ioCommand->SetDefault(fDefault);
        return;
    }
    fDefault = false;
    if (ioCommand != nullptr)
        ioCommand->SetDefault(false);
    // Remembers where the key lies now, so that the next simple write can go through WriteAtPlace.
    if (const VJSONObject* json = ioAccessor.GetJSONObject(); json != nullptr && json->IsPlain())
        SetPlaceHint(int32_t(json->IndexOfProperty(*fKey)));
}

void VJSONLayoutProp::GetKeyValue(VJSONValue& outValue) const { outValue = fJSONValue; }

// Only the error is recorded: the slot's value and the JSON object stay as they were.
void VJSONLayoutProp::RefuseValue(VJSONLayoutCommand* ioCommand)
{
    fError = 1;
    if (ioCommand != nullptr)
        ioCommand->SetError(1);
}

// ---- Typed slots

void VJSONLayoutProp_bool::Set(bool inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    // Value, JSON value and error are all set before the write, because _WriteValue may reload the
    // slot and replace them. The other typed setters keep the same order.
    fValue = inValue;
    fJSONValue = VJSONValue::Bool(inValue);
    fError = 0;
    _WriteValue(ioAccessor, ioCommand);
}

void VJSONLayoutProp_bool::DoValueLoaded()
{
    if (LoadInitialValue())
        return;
    fValue = AsBool(fJSONValue);
    // A number is read but marked as an error: a stored 5 gives true with fError 1.
    fError = fJSONValue.IsBool() ? 0 : 1;
}

void VJSONLayoutProp_bool::Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor)
{
    Set(ioCommand.GetBool(), ioAccessor, &ioCommand);
}

void VJSONLayoutProp_bool::Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor,
                               VJSONLayoutCommand* ioCommand)
{
    // More lenient than a load: a number is accepted and written back as a boolean, so 2 is stored
    // as true without an error.
    if (!inValue.IsBool() && !inValue.IsNumber()) {
        RefuseValue(ioCommand);
        return;
    }
    Set(AsBool(inValue), ioAccessor, ioCommand);
}

void VJSONLayoutProp_sLONG::Set(int32_t inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    fValue = inValue;
    // A double holds every int32 exactly, so nothing is lost in the JSON value.
    fJSONValue = VJSONValue(double(inValue));
    fError = 0;
    _WriteValue(ioAccessor, ioCommand);
}

// Only a slot that shows its default follows the new initial value; an own value of the object is
// kept.
void VJSONLayoutProp_sLONG::SetInitValue(int32_t inValue)
{
    fInitValue = inValue;
    if (fDefault && fInitialised && fLoaded)
        fValue = inValue;
}

bool VJSONLayoutProp_sLONG::GetDefaultValue(VJSONFormPropsAccessor& inAccessor, int32_t& outValue) const
{
    // A computed default lives in the slot, so the accessor is not asked. In the other case
    // outValue is left untouched when there is no default.
    if (fComputedDefault) {
        outValue = fInitValue;
        return true;
    }
    int value = 0;
    if (!inAccessor.GetDefaultValue(*fKey, value))
        return false;
    outValue = value;
    return true;
}

void VJSONLayoutProp_sLONG::DoValueLoaded()
{
    if (LoadInitialValue())
        return;
    // Fractions are cut and large numbers limited without an error: 12.7 loads as 12. Only a value
    // that is no number sets fError.
    fValue = formeditor::ToLong(fJSONValue.GetNumber());
    fError = fJSONValue.IsNumber() ? 0 : 1;
}

void VJSONLayoutProp_sLONG::Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor)
{
    Set(ioCommand.GetLong(), ioAccessor, &ioCommand);
}

void VJSONLayoutProp_sLONG::Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor,
                                VJSONLayoutCommand* ioCommand)
{
    if (!inValue.IsNumber()) {
        RefuseValue(ioCommand);
        return;
    }
    Set(formeditor::ToLong(inValue.GetNumber()), ioAccessor, ioCommand);
}

void VJSONLayoutProp_Number::Set(double inValue, VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand* ioCommand)
{
    fValue = inValue;
    fJSONValue = VJSONValue(inValue);
    fError = 0;
    _WriteValue(ioAccessor, ioCommand);
}

void VJSONLayoutProp_Number::DoValueLoaded()
{
    if (LoadInitialValue())
        return;
    // A load keeps the whole part only: a stored 2.5 gives fValue 2, while fJSONValue still holds
    // 2.5. The setter taking a double keeps the fraction in both.
    fValue = double(formeditor::ToLong(fJSONValue.GetNumber()));
    fError = fJSONValue.IsNumber() ? 0 : 1;
}

void VJSONLayoutProp_Number::Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor)
{
    Set(double(ioCommand.GetLong()), ioAccessor, &ioCommand);
}

void VJSONLayoutProp_Number::Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor,
                                 VJSONLayoutCommand* ioCommand)
{
    if (!inValue.IsNumber()) {
        RefuseValue(ioCommand);
        return;
    }
    Set(inValue.GetNumber(), ioAccessor, ioCommand);
}

void VJSONLayoutProp_VString::Set(const VString& inValue, VJSONFormPropsAccessor& ioAccessor,
                                  VJSONLayoutCommand* ioCommand)
{
    fValue = inValue;
    fJSONValue = VJSONValue(inValue);
    fError = 0;
    _WriteValue(ioAccessor, ioCommand);
}

void VJSONLayoutProp_VString::DoValueLoaded()
{
    if (LoadInitialValue())
        return;
    fJSONValue.GetString(fValue);
    // A value of another type is marked as an error, while the JSON value itself stays as loaded.
    fError = fJSONValue.IsString() ? 0 : 1;
}

void VJSONLayoutProp_VString::Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor)
{
    Set(ioCommand.GetString(), ioAccessor, &ioCommand);
}

void VJSONLayoutProp_VString::Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor,
                                  VJSONLayoutCommand* ioCommand)
{
    const VString* text = inValue.GetStringPtr();
    if (text == nullptr) {
        RefuseValue(ioCommand);
        return;
    }
    Set(*text, ioAccessor, ioCommand);
}

void VJSONLayoutProp_VJSONValue::SetInitValue(const VJSONValue& inValue)
{
    fInitValue = inValue;
    if (fDefault && fInitialised && fLoaded)
        fValue = inValue;
}

bool VJSONLayoutProp_VJSONValue::GetDefaultValue(VJSONFormPropsAccessor& inAccessor, VJSONValue& outValue) const
{
    if (fComputedDefault) {
        outValue = fInitValue;
        return true;
    }
    return inAccessor.GetDefaultValue(*fKey, outValue);
}

void VJSONLayoutProp_VJSONValue::DoValueLoaded()
{
    if (LoadInitialValue())
        return;
    // Every JSON type fits this slot, so unlike the other typed slots a load leaves fError alone.
    fValue = fJSONValue;
}

void VJSONLayoutProp_VJSONValue::Set(VJSONLayoutCommand& ioCommand, VJSONFormPropsAccessor& ioAccessor)
{
    Set(ioCommand.GetJSONValue(), ioAccessor, &ioCommand);
}

// No type is refused. An undefined value is never written in place; it goes to the accessor, whose
// answer decides whether the slot is reloaded.
void VJSONLayoutProp_VJSONValue::Set(const VJSONValue& inValue, VJSONFormPropsAccessor& ioAccessor,
                                     VJSONLayoutCommand* ioCommand)
{
    fValue = inValue;
    fJSONValue = inValue;
    fError = 0;
    _WriteValue(ioAccessor, ioCommand);
}

// ---- Event flags

VJSONLayoutProp_ScriptFlags::~VJSONLayoutProp_ScriptFlags() = default;

// Flags are numbered 0 to 63; any other number reads as not set.
bool VJSONLayoutProp_ScriptFlags::TestFlag(int inFlag) const
{
    return inFlag >= 0 && inFlag < 64 && fFlags.IsSet(size_t(inFlag));
}

// A flag is a default one until it was loaded as set or changed by hand. Numbers outside the range
// count as default.
bool VJSONLayoutProp_ScriptFlags::IsDefaultFlag(int inFlag) const
{
    return inFlag < 0 || inFlag >= 64 || !fExplicit.IsSet(size_t(inFlag));
}

// A number out of range changes no flag, but the array is written all the same.
void VJSONLayoutProp_ScriptFlags::SetFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag)
{
    if (inFlag >= 0 && inFlag < 64) {
        fFlags.Set(size_t(inFlag));
        fExplicit.Set(size_t(inFlag));
    }
    _Save(ioAccessor);
}

void VJSONLayoutProp_ScriptFlags::ClearFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag)
{
    if (inFlag >= 0 && inFlag < 64) {
        fFlags.Clear(size_t(inFlag));
        // Clearing is a choice too: the flag counts as explicitly off, not as back to its default.
        fExplicit.Set(size_t(inFlag));
    }
    _Save(ioAccessor);
}

void VJSONLayoutProp_ScriptFlags::ResetFlag(VJSONFormPropsAccessor& ioAccessor, int inFlag)
{
    const bool valid = inFlag >= 0 && inFlag < 64;
    if (valid)
        fFlags.Set(size_t(inFlag), fDefaultFlags.IsSet(size_t(inFlag)));
    // Saved before the explicit mark goes: if the write reloads the slot, _Load sets fExplicit
    // again from the flags, and a mark cleared earlier could come back.
    _Save(ioAccessor);
    if (valid)
        fExplicit.Clear(size_t(inFlag));
}

void VJSONLayoutProp_ScriptFlags::DoValueLoaded()
{
    // The JSON value goes first through the base slot, which may take the initial value instead;
    // the flags are then read from fJSONValue.
    VJSONLayoutProp_VJSONValue::DoValueLoaded();
    _Load();
}

VJSONLayoutProp* VJSONLayoutProp_ScriptFlags::Clone() const
{
    auto* clone = new VJSONLayoutProp_ScriptFlags(*this);
    // The present value becomes the initial value of the clone. The caller owns the new slot.
    clone->fInitValue = fValue;
    return clone;
}

void VJSONLayoutProp_ScriptFlags::_Load()
{
    fFlags.ClearAll();
    if (fJSONValue.IsArray()) {
        // GetScriptFlags reads the flags from an object's "events" property, so the bare array is
        // wrapped in a temporary object. Anything but an array leaves all flags off.
        VRefPtr<VJSONObject> holder(new VJSONObject, false);
        if (holder->SetProperty(VJSONFormKeys::events, fJSONValue))
            (void)VJSONForm::GetScriptFlags(holder.Get(), fFlags);
    }
    // After a load exactly the flags that are on count as explicit; one missing from the array
    // counts as default.
    fExplicit = fFlags;
}

// Builds a new array in ascending order of the codes, whatever order was read: flags 5 and 2 are
// written as the name of 2, then that of 5. With no flag set an empty array is written, and the
// property is not removed.
void VJSONLayoutProp_ScriptFlags::_Save(VJSONFormPropsAccessor& ioAccessor)
{
    VRefPtr<VJSONArray> events(new VJSONArray, false);
    for (int code = 0; code < 64; ++code) {
        if (!fFlags.IsSet(size_t(code)))
            continue;
        VString name;
        (void)VJSONForm::GetFormEventName(code, name);   // a code without a name writes ""
        if (!events->Push(VJSONValue(name)))
            return;   // memory short: the former "events" stay
    }
    // Written through the JSON-value slot, without the flags being read
    // back from the array (names of unknown codes would be lost).
    VJSONLayoutProp_VJSONValue::Set(VJSONValue(events.Get()), ioAccessor, nullptr);
}

}   // namespace ovak
