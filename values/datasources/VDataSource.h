// The data-source family: a reference-counted binding from a consumer (a
// form object, a watch list, a command) to one language value. The base
// implements every typed accessor once on top of the two primitives that
// each kind provides, GetValue and SetValue of a value cell; this header
// also holds the three simplest kinds: a writable and a read-only view of a
// cell owned elsewhere, and the source bound to nothing.
// Thread rule: no locks; a data source is used by the process owning its value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class V8ZPointer;
struct calcrec;
namespace ovak {
class VPicture;
class VValueSingle;
}

// Result of every operation that can fail.
using EDataSourceError = int32_t;
enum : int32_t {
    kDS_OK = 0,
    kDS_NoTarget = -1,
    kDS_WrongKind = -2,
    kDS_NoMemory = -3,
    kDS_NoValue = -4,
    kDS_NotAllowed = -5,
    kDS_ReadOnly = -6,
    kDS_OutOfRange = -7,
};

// Options kept by a data source, also the flags of SetValue.
enum : uint32_t {
    kDSOpt_Touch = 0x1,
    kDSOpt_HandOver = 0x2,
    kDSOpt_Convert = 0x4,
    kDSOpt_BoolsAsNumbers = 0x8,
    kDSOpt_LocalTime = 0x20,
    kDSOpt_TouchParent = 0x100,
    kDSOpt_DatesAsStrings = 0x200,
    kDSOpt_TimesInMilliseconds = 0x400,
};

using VDSCell = champvar_template<256>;
// A change made to a bound value's own cell: its result, and whether it
// changed the cell (outChanged, false on entry).
using VDSCellChange = EDataSourceError (*)(VDSCell& ioCell, void* inUserData, bool& outChanged);

class VDataSource : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VDataSource(uint32_t inOptions) : fOptions(inOptions) {}
    VDataSource(const VDataSource& inOther) : ovak::VObject(), ovak::IRefCountable(), fOptions(inOther.fOptions) {}
    VDataSource& operator=(const VDataSource&) = delete;
    ~VDataSource() override;

    [[nodiscard]] virtual EDataSourceError GetLong(int32_t& outValue);
    [[nodiscard]] virtual EDataSourceError SetLong(int32_t inValue);
    [[nodiscard]] virtual EDataSourceError GetLong8(int64_t& outValue);
    [[nodiscard]] virtual EDataSourceError SetLong8(int64_t inValue);
    [[nodiscard]] virtual EDataSourceError GetWord(int16_t& outValue);
    [[nodiscard]] virtual EDataSourceError SetWord(int16_t inValue);
    [[nodiscard]] virtual EDataSourceError GetReal(double& outValue);
    [[nodiscard]] virtual EDataSourceError SetReal(double inValue);
    [[nodiscard]] virtual EDataSourceError GetBool(bool& outValue);
    [[nodiscard]] virtual EDataSourceError SetBool(bool inValue);
    [[nodiscard]] virtual EDataSourceError GetString(ovak::VString& outValue);
    [[nodiscard]] virtual EDataSourceError SetString(const ovak::VString& inValue);
    [[nodiscard]] virtual EDataSourceError GetDate(datum& outValue);
    [[nodiscard]] virtual EDataSourceError SetDate(const datum& inValue);
    [[nodiscard]] virtual EDataSourceError GetTime(int32_t& outSeconds);
    [[nodiscard]] virtual EDataSourceError SetTime(int32_t inSeconds);
    // Takes over the memory handle (null: an empty BLOB).
    [[nodiscard]] virtual EDataSourceError SetBlob(char** inHandle);
    [[nodiscard]] virtual EDataSourceError SetBlobData(const void* inBytes, int64_t inCount);
    [[nodiscard]] virtual EDataSourceError GetBlobSize(int32_t& outSize);
    [[nodiscard]] virtual EDataSourceError SetBlobSize(int32_t inSize, bool inFill, uint8_t inFillByte);
    [[nodiscard]] virtual EDataSourceError GetJSONValue(ovak::VJSONValue& outValue);
    [[nodiscard]] virtual EDataSourceError SetJSONValue(const ovak::VJSONValue& inValue, uint8_t inKind);
    // A new toolbox value owned by the caller.
    [[nodiscard]] virtual EDataSourceError GetVValue(ovak::VValueSingle*& outValue);
    [[nodiscard]] virtual EDataSourceError GetVValueVolatile(const ovak::VValueSingle*& outValue, bool& outOwned);
    [[nodiscard]] virtual EDataSourceError SetVValue(ovak::VValueSingle* inValue, uint32_t inFlags);

    // A new data source bound to the same thing (count 1, same options).
    virtual VDataSource* Clone() const = 0;
    // A shallow copy of the bound value: the reader must not dispose of it.
    [[nodiscard]] virtual EDataSourceError GetValue(VDSCell& outValue);
    [[nodiscard]] virtual EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags);

    // Runs inChange on the bound value's own cell, in place, and records a
    // change as SetValue would. False, with nothing run, when the source
    // keeps no such cell: the caller then reads with GetValue and stores.
    [[nodiscard]] virtual bool ChangeValueInPlace(VDSCellChange /*inChange*/, void* /*inUserData*/,
                                                  EDataSourceError& /*outError*/)
    {
        return false;
    }

    virtual bool IsDimmed() { return false; }
    virtual void SetDimmed(bool) {}
    virtual uint8_t GetValueKind(int16_t& outLength);
    virtual uint8_t GetDefinedKind(int16_t& outLength) { return GetValueKind(outLength); }
    virtual bool CanChangeKind() { return false; }
    virtual bool CanChangeValue() { return true; }
    // A pointer to what is bound (the caller owns one count), or null.
    virtual V8ZPointer* RetainSourcePointer() { return nullptr; }
    virtual VDBLanguageContext* GetLanguageContext() { return nullptr; }
    virtual uint32_t GetStamp() { return 0; }
    virtual void TouchStamp() {}
    // Resets the bound value to the empty value of its kind.
    [[nodiscard]] virtual EDataSourceError Clear();
    virtual void Recompute(uint32_t /*inStackFrameID*/) {}
    // A new formula (the caller disposes of it) that designates what the
    // source is bound to, or null when it has none.
    virtual calcrec** CreateFormula() { return nullptr; }
    virtual VDataSource* RetainParentSource() { return nullptr; }

    // Appends (each retained by the vector) the data sources that show the
    // parts of the bound value, for a watch list: the current index (when
    // asked) and elements 0 to the limit of an array, the bytes of a BLOB
    // up to the limit, and the target of a pointer. Objects and collections
    // give none until property data sources exist.
    void CreateChildrenDataSources(int32_t inLimit, bool inWithCurrent,
                                   std::vector<ovak::VRefPtr<VDataSource>>& ioChildren);

    // Built on GetValue and SetValue.
    [[nodiscard]] EDataSourceError GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer);
    [[nodiscard]] EDataSourceError SetPointer(V8ZPointer* inPointer);
    [[nodiscard]] EDataSourceError RetainJSONObject(ovak::VJSONObject*& outObject);
    [[nodiscard]] EDataSourceError SetJSONObject(ovak::VJSONObject* inObject);
    [[nodiscard]] EDataSourceError RetainJSONArray(ovak::VJSONArray*& outArray);
    [[nodiscard]] EDataSourceError SetJSONArray(ovak::VJSONArray* inArray);
    [[nodiscard]] EDataSourceError GetBlob(ovak::VMemoryBuffer<>& outBuffer);
    // A new copy of the BLOB's handle, owned by the caller (null when empty).
    [[nodiscard]] EDataSourceError GetBlob(char**& outHandle);
    // Pictures (kind 10): the output shares the value's picture, and is left
    // as it was when the value holds none; -2 whatever made the read fail.
    [[nodiscard]] EDataSourceError GetVPicture(ovak::VPicture& outPicture);
    [[nodiscard]] EDataSourceError SetVPicture(const ovak::VPicture& inPicture);

    uint32_t GetOptions() const { return fOptions; }
    // The value-to-JSON options that the options word stands for.
    uint32_t GetJSONOptions() const;

protected:
    bool BoolsAsNumbers() const { return (fOptions & kDSOpt_BoolsAsNumbers) != 0; }
    // Writes a cell that owns its storage with the options and hand-over.
    EDataSourceError WriteOwned(VDSCell& ioCell) { return SetValue(ioCell, fOptions | kDSOpt_HandOver); }

    const uint32_t fOptions;
};

// A writable view of a cell owned elsewhere (which must outlive it).
class VDataSource_value : public VDataSource {
public:
    VDataSource_value(VDSCell* inCell, bool inMayChangeKind, uint32_t inOptions)
        : VDataSource(inOptions), fCell(inCell), fMayChangeKind(inMayChangeKind)
    {
    }
    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    uint8_t GetValueKind(int16_t& outLength) override;
    bool CanChangeKind() override;
    calcrec** CreateFormula() override;   // the value as a constant

private:
    VDSCell* fCell;
    bool fMayChangeKind;
};

// A read-only view of a cell owned elsewhere.
class VDataSource_const_value : public VDataSource {
public:
    VDataSource_const_value(const VDSCell* inCell, uint32_t inOptions) : VDataSource(inOptions), fCell(inCell) {}
    VDataSource* Clone() const override;
    EDataSourceError GetValue(VDSCell& outValue) override;
    EDataSourceError SetValue(VDSCell& ioValue, uint32_t inFlags) override;
    bool CanChangeValue() override { return false; }
    calcrec** CreateFormula() override;

private:
    const VDSCell* fCell;
};

// Bound to nothing: reads give undefined and -1, writes -6.
class VDataSource_null : public VDataSource {
public:
    VDataSource_null() : VDataSource(kDSOpt_Convert) {}
    VDataSource* Clone() const override { return new VDataSource_null(); }
};

// Frees what a cell handed over to a write still owns (used on failures).
void ds_DisposeHandedOver(VDSCell& ioValue, uint32_t inFlags);
