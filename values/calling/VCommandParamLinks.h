// Array and BLOB parameters of command handlers: accessors bound to a
// parameter of the call that report their failures against the call's
// block, the whole-array writer, BLOB handles copied for the caller, and the
// legacy Pascal string and text handle readers and result.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak {

// The data source of parameter n when it is a variable passed by reference
// (the one CreateDataSource makes for it), built inside this holder for an
// accessor that lives no longer than the holder: no allocation. Empty for
// any other parameter. Whoever retains the source releases it before the
// holder goes. When the caller handed the variable's entry with the call,
// the source is built only when asked for: ChangeInPlace works on the
// entry itself.
class VParamVariableHold {
public:
    VParamVariableHold(runtime8zLink* inLink, int inNumber);
    ~VParamVariableHold();
    VParamVariableHold(const VParamVariableHold&) = delete;
    VParamVariableHold& operator=(const VParamVariableHold&) = delete;

    // The source held (built now when it was left for later), or null.
    VDataSource* HeldSource()
    {
        if (fHeld == nullptr && fLink != nullptr)
            Build();
        return fHeld;
    }
    // As HeldSource()->ChangeValueInPlace; false without a source.
    [[nodiscard]] bool ChangeInPlace(VDSCellChange inChange, void* inUserData, EDataSourceError& outError);
    // The same through the variable's entry that the call handed, without
    // building a source; false, with nothing run, when there is none.
    [[nodiscard]] bool ChangeHandedInPlace(VDSCellChange inChange, void* inUserData, EDataSourceError& outError);
    // The options of the source (those CreateDataSource gives).
    uint32_t GetOptions() const { return fOptions; }

private:
    void Build();

    static constexpr size_t kStorageSize = 704;
    VDataSource* fHeld = nullptr;
    // Until the source is built: the call and its parameter, whose entry
    // the caller handed.
    runtime8zLink* fLink = nullptr;
    int fNumber = 0;
    uint32_t fOptions = 0;
    alignas(16) unsigned char fStorage[kStorageSize];
};

// GetLongParam and SetLongParam of parameter n through the source ioHold
// holds for it, when it holds one: the same reads, writes and errors, with
// one source for a read and its write back. outFailed, when given, tells
// whether the read raised an error.
int32_t GetLongParam(runtime8zLink* inLink, int inNumber, VParamVariableHold& ioHold, bool* outFailed = nullptr);
void SetLongParam(runtime8zLink* inLink, int inNumber, int32_t inValue, VParamVariableHold& ioHold);

class VDataSource_array_link : public VDataSource_array {
public:
    // Bound to what CreateDataSource gives for parameter n (possibly nothing).
    VDataSource_array_link(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed);
    VDataSource_array_link(const VDataSource_array_link& inOther) = default;

    VDataSource_array* Clone() const override { return new (std::nothrow) VDataSource_array_link(*this); }
    [[nodiscard]] bool ResizeForKindAndReport(int32_t inSize, uint8_t inKind, int16_t inLength, bool inForce);
    [[nodiscard]] bool CompatibleKindAndReport(uint8_t inKind);
    runtime8zLink* GetLink() const { return fLink; }

private:
    runtime8zLink* fLink;
};

// A variable passed by reference is bound through a source held in the
// accessor itself (VParamVariableHold), other parameters through the one
// CreateDataSource makes.
class VDataSource_blob_link : private VParamVariableHold, public VDataSource_blob {
public:
    VDataSource_blob_link(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed);

    // The bound BLOB's own handle (not a copy), null when empty or on failure.
    char** GetBlobAndReport();
    [[nodiscard]] bool SetBlobAndReport(char** inHandle, bool inHandOver);
    [[nodiscard]] bool IsValidAndReport(bool inClear);

private:
    runtime8zLink* fLink;
};

// Resizes the array, choosing the text array kind of the database's mode;
// a failure is reported with the best array kind and action 62.
[[nodiscard]] bool ResizeArrayForKindAndReport(VDataSource_array& ioArray, calcblock* inBlock, int32_t inSize,
                                               uint8_t inKind, int16_t inLength, bool inForce);

// Parameter n (an array) becomes the list from element 1 on.
bool SetParam_ArrayLong(runtime8zLink* inLink, int inNumber, const std::vector<int32_t>& inValues);

// A copy of the BLOB of parameter n, owned by the caller; null when empty
// or on failure (reported).
char** GetBlobParam(runtime8zLink* inLink, int inNumber);
// Text parameters in the legacy 8-bit set.
bool GetMacPStringParam(runtime8zLink* inLink, int inNumber, unsigned char* outBuffer, int32_t inCapacity);
// A new legacy text handle owned by the caller, or null.
char** GetTextParam(runtime8zLink* inLink, int inNumber);
void returnMacPString(runtime8zLink* inLink, const unsigned char* inPString);

}  // namespace ovak
