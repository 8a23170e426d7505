// VJSONObjectValue: the value class of kind 21, a JSON object held as a
// toolbox value (in bags, dictionaries and streams of values). Copies share
// the object. Memory form: a little-endian 64-bit byte count, then the
// object's binary JSON form (count 0: no object); it reads the same on
// every machine, so swapping it changes nothing.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VJSONObjectValue : public VValueSingle {
public:
    VJSONObjectValue() { VValueSingle::SetNull(true); }
    explicit VJSONObjectValue(VJSONObject* inObject);   // retained
    VJSONObjectValue(const VJSONObjectValue& inOther) = default;
    VJSONObjectValue& operator=(const VJSONObjectValue& inOther) = default;
    ~VJSONObjectValue() override;

    // The type information of kind 21 (registered with VValueInfo::Get).
    static const VValueInfo* GetInfo();

    VJSONObject* GetObject() const { return fObject.Get(); }
    void SetObject(VJSONObject* inObject);   // retained; null makes the value null

    // VValueSingle
    const VValueInfo* GetValueInfo() const override { return GetInfo(); }
    void SetNull(bool inNull) override;
    void Clear() override { SetObject(nullptr); }
    bool GetBoolean() const override { return fObject != nullptr; }
    int64_t GetLong8() const override { return 0; }
    double GetReal() const override { return 0; }
    // The object's JSON text (empty without object).
    void GetString(VString& outString) const override;
    // Reads JSON text; anything but an object leaves the value null.
    void FromString(const VString& inString) override;
    void FromValue(const VValueSingle& inValue) override;
    void FromValueSameKind(const VValueSingle& inValue) override;
    VValueSingle* Clone() const override { return new VJSONObjectValue(*this); }
    // Equal when both hold the same object (or none); no order otherwise.
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override;
    uint32_t GetHashValue() const override;
    VSize GetSpace(VSize inMax = 0) const override;
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    // Refuses (value null, pointer unchanged) data that is not a valid form.
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;

private:
    VRefPtr<VJSONObject> fObject;
};

}  // namespace ovak
