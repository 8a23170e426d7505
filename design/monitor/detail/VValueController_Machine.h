// The machine's values of the data model: its fixed facts (host name,
// system, processor, addresses, the permission to read system figures, the
// service mode) and four gauges with their history: the disk that holds
// the data file, physical and virtual memory, processor use and network
// throughput. Each samples through VSystem on the machine that runs the
// database; on a remote client it holds what the stream brought.
// Thread rule: as every value controller (under the data model's lock).
#pragma once

#include <cstdint>
#include <vector>

#include "design/monitor/detail/VValueController.h"

namespace ovak {

// Types 2 to 5, 13, 15 and 16.
class VValueController_MachineInfoProxy : public VValueController {
public:
    explicit VValueController_MachineInfoProxy(EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    void GetFormattedString(VString& outText) const override;
    int32_t GetLong() const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

protected:
    void _Init() override;

private:
    EValueControllerType fType;
    VString fText;
    std::vector<VString> fAddresses;
    bool fAdministrator = false;
    bool fService = false;
    int32_t fVolumeShadowCopy = 0;
};

// Type 17: the data file and its index, the other used space and the free
// space of their volume (bytes).
class VValueController_HardDrive : public VValueController {
public:
    VValueController_HardDrive();

    EValueControllerType GetControllerType() const override { return 17; }
    int32_t GetValueType() const override { return kValueType_RealList; }
    void GetRealList(std::vector<double>& outList) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    int64_t GetDatabaseSize() const { return fDatabaseSize; }
    int64_t GetFreeSpace() const { return fFreeSpace; }
    int64_t GetOtherUsedSpace() const { return fOtherUsedSpace; }

protected:
    void _Init() override;

private:
    int64_t fDatabaseSize = 0;
    int64_t fOtherUsedSpace = 0;
    int64_t fFreeSpace = 0;
    uint8_t fFlag = 0;
};

// Type 18: the application's, the others' and the free physical memory;
// type 19: the application's virtual memory.
class VValueController_Memory : public VValueController {
public:
    explicit VValueController_Memory(EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override { return fType == 18 ? kValueType_RealList : kValueType_Real; }
    void GetRealList(std::vector<double>& outList) const override;
    double GetReal() const override { return double(fVirtualUsed); }
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override;
    void GetHistoryUnity(VString& outUnit) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    int64_t GetApplicationMemory() const { return fApplication; }
    int64_t GetOtherMemory() const { return fOther; }
    int64_t GetFreeMemory() const { return fFree; }
    int64_t GetTotalMemory() const { return fTotal; }
    int64_t GetGraphMaximum() const { return fGraphMaximum; }
    // The graph maximum at the start for a virtual memory use: twice the
    // use, at least 2147483647.
    static int64_t StartGraphMaximumFor(int64_t inVirtualUsed);

protected:
    void _Init() override;

private:
    // The total physical memory, asked again on every 30th sample (or of
    // GetHistoryMaximumLimit: one counter for both) and while none is known.
    int64_t _CountSampleForTotal() const;

    EValueControllerType fType;
    bool fAllowed = false;
    int64_t fApplication = 0, fOther = 0, fFree = 0;
    mutable int64_t fTotal = 0;
    mutable int32_t fSamples = 0;
    int64_t fVirtualUsed = 0;
    int64_t fGraphMaximum = -1;
};

// Type 20: the application's share of the processors and the others'
// (fractions of 1); the history holds the total in percent.
class VValueController_Processors : public VValueController {
public:
    VValueController_Processors();

    EValueControllerType GetControllerType() const override { return 20; }
    int32_t GetValueType() const override { return kValueType_RealList; }
    void GetRealList(std::vector<double>& outList) const override;
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override { return 100; }
    void GetHistoryUnity(VString& outUnit) const override { outUnit = VString("%"); }
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    // The step of _UpdateValue after the readings: an application share
    // above the total raises the total and leaves the others none.
    void TakeShares(double inTotal, double inApplication, uint32_t inTime);

protected:
    void _Init() override;

private:
    bool fAllowed = false;
    double fApplication = 0, fOthers = 0;
};

// Type 21: incoming and outgoing network throughput (bytes per second).
class VValueController_Network : public VValueController {
public:
    VValueController_Network();

    EValueControllerType GetControllerType() const override { return 21; }
    int32_t GetValueType() const override { return kValueType_RealList; }
    void GetRealList(std::vector<double>& outList) const override;
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override { return -1; }
    void GetHistoryUnity(VString& outUnit) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

protected:
    void _Init() override;

private:
    bool fAllowed = false;
    double fIncoming = 0, fOutgoing = 0;
};

}   // namespace ovak
