// VJSONFormPropsAccessor: the form editor's access to one object's JSON
// definition, with the default values of its type behind it. The property
// slots of the editor read and write an object's keys only through it.
// Thread rule: belongs to the task of the form editor that holds it.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJSONFormPropsAccessor : public VObject {
public:
    // Over the object's JSON (a new empty object for null) and the
    // defaults of its type (none for null); both retained.
    VJSONFormPropsAccessor(VJSONObject* inJSON, const VJSONObject* inDefaults);
    ~VJSONFormPropsAccessor() override;

    VJSONObject* GetJSONObject() const { return fJSON.Get(); }
    const VJSONObject* GetDefaults() const { return fDefaults.Get(); }

    // The object's JSON holds a defined value for the key.
    bool IsDefined(const VString& inKey) const;
    // The type's defaults hold a defined value for the key.
    bool IsDefaultValueDefined(const VString& inKey) const;
    // The object's own value, true when it is defined (undefined otherwise).
    bool GetOwnValue(const VString& inKey, VJSONValue& outValue) const;
    // Makes another object the loaded settings (retained); null or the same
    // object changes nothing.
    void SetLoadedSettings(VJSONObject* inJSON);

    // The object's value; with inWithDefault, the default value (undefined
    // when the defaults lack it too) when the object has none. True when
    // the value was looked for in the defaults.
    bool GetValue(const VString& inKey, VJSONValue& outValue, bool inWithDefault) const;
    // The default value, true when it is defined; the integer form is true
    // only for a number (truncated toward zero).
    bool GetDefaultValue(const VString& inKey, VJSONValue& outValue) const;
    bool GetDefaultValue(const VString& inKey, int& outValue) const;
    // Writes a deep copy of the value under the key; an undefined value
    // removes the key (it then counts as absent) and sets *outWasUndefined.
    void SetValue(const VString& inKey, const VJSONValue& inValue, bool* outWasUndefined);
    // Removes the key from the object's JSON.
    void RemoveValue(const VString& inKey);
    // A deep copy of the object's JSON (one count for the caller); null
    // when memory is short.
    VJSONObject* CloneLoadedSettings() const;

private:
    VRefPtr<VJSONObject> fJSON;
    VRefPtr<const VJSONObject> fDefaults;
};

}   // namespace ovak
