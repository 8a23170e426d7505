// The object's JSON and its type's defaults seen by the editor's slots.
#include "formeditor/detail/VJSONFormPropsAccessor.h"

#include <cmath>

#include "platform/core/VJSONCloner.h"

namespace ovak {

namespace {

// A deep copy of a value: arrays and objects are cloned, so that the slot
// and the object's JSON never share a container.
VJSONValue DeepCopy(const VJSONValue& inValue)
{
    if (!inValue.IsObject() && !inValue.IsArray())
        return inValue;
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneValue(inValue, copy) != VE_OK)
        return inValue;   // memory short: share rather than lose the value
    return copy;
}

bool Defined(const VJSONObject* inObject, const VString& inKey, VJSONValue& outValue)
{
    // Every slot's load reads here: a plain object's value is copied from
    // where it lies, once.
    if (inObject != nullptr && inObject->IsPlain()) {
        const VJSONValue* value = inObject->FindPlainProperty(inKey);
        if (value == nullptr || value->IsUndefined())
            return false;
        outValue = *value;
        return true;
    }
    return inObject != nullptr && inObject->GetProperty(inKey, outValue) && !outValue.IsUndefined();
}

}   // namespace

VJSONFormPropsAccessor::VJSONFormPropsAccessor(VJSONObject* inJSON, const VJSONObject* inDefaults)
    : fJSON(inJSON != nullptr ? VRefPtr<VJSONObject>(inJSON) : VRefPtr<VJSONObject>(new VJSONObject, false)),
      fDefaults(inDefaults)
{}

VJSONFormPropsAccessor::~VJSONFormPropsAccessor() = default;

bool VJSONFormPropsAccessor::IsDefined(const VString& inKey) const
{
    VJSONValue value;
    return Defined(fJSON.Get(), inKey, value);
}

bool VJSONFormPropsAccessor::GetOwnValue(const VString& inKey, VJSONValue& outValue) const
{
    if (Defined(fJSON.Get(), inKey, outValue))
        return true;
    outValue.SetUndefined();
    return false;
}

bool VJSONFormPropsAccessor::IsDefaultValueDefined(const VString& inKey) const
{
    // Every slot's load asks: a plain defaults object answers where the
    // value lies, without a copy of it.
    const VJSONObject* defaults = fDefaults.Get();
    if (defaults != nullptr && defaults->IsPlain()) {
        const VJSONValue* value = defaults->FindPlainProperty(inKey);
        return value != nullptr && !value->IsUndefined();
    }
    VJSONValue value;
    return Defined(defaults, inKey, value);
}

bool VJSONFormPropsAccessor::GetValue(const VString& inKey, VJSONValue& outValue, bool inWithDefault) const
{
    if (Defined(fJSON.Get(), inKey, outValue))
        return false;
    outValue.SetUndefined();
    if (!inWithDefault)
        return false;
    if (!Defined(fDefaults.Get(), inKey, outValue))
        outValue.SetUndefined();
    return true;
}

void VJSONFormPropsAccessor::SetLoadedSettings(VJSONObject* inJSON)
{
    if (inJSON != nullptr && inJSON != fJSON.Get())
        fJSON = VRefPtr<VJSONObject>(inJSON);
}

bool VJSONFormPropsAccessor::GetDefaultValue(const VString& inKey, VJSONValue& outValue) const
{
    if (Defined(fDefaults.Get(), inKey, outValue))
        return true;
    outValue.SetUndefined();
    return false;
}

bool VJSONFormPropsAccessor::GetDefaultValue(const VString& inKey, int& outValue) const
{
    VJSONValue value;
    if (!GetDefaultValue(inKey, value) || !value.IsNumber() || !std::isfinite(value.GetNumber()))
        return false;
    double n = std::trunc(value.GetNumber());
    outValue = int(n < -2147483648.0 ? -2147483648.0 : n > 2147483647.0 ? 2147483647.0 : n);
    return true;
}

void VJSONFormPropsAccessor::SetValue(const VString& inKey, const VJSONValue& inValue, bool* outWasUndefined)
{
    const bool undefined = inValue.IsUndefined();
    if (outWasUndefined != nullptr)
        *outWasUndefined = undefined;
    if (undefined) {
        (void)fJSON->RemoveProperty(inKey);
        return;
    }
    // A key that cannot be stored (memory short) keeps its former value;
    // the error stays on the task's stack.
    (void)fJSON->SetProperty(inKey, DeepCopy(inValue));
}

void VJSONFormPropsAccessor::RemoveValue(const VString& inKey) { (void)fJSON->RemoveProperty(inKey); }

VJSONObject* VJSONFormPropsAccessor::CloneLoadedSettings() const
{
    VJSONValue copy = DeepCopy(VJSONValue(fJSON.Get()));
    VJSONObject* object = copy.GetObject();
    if (object == nullptr || object == fJSON.Get())
        return nullptr;   // memory short
    object->Retain();
    return object;
}

}   // namespace ovak
