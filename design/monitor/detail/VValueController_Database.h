// The facts of the watched database and of its SQL server: file names,
// opening time and uptime, addresses, port, TLS, publication, version,
// compiled mode and cache use (types 41 to 55); the SQL server's state,
// start time, uptime, connections, launch at start-up, addresses, port and
// TLS (types 56 to 64). On a remote client they are filled from the stream.
// Thread rule: under the data model's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "design/monitor/detail/VValueController.h"
#include "platform/core/VTime.h"

namespace ovak {

class VValueController_DatabaseInfoProxy : public VValueController {
public:
    explicit VValueController_DatabaseInfoProxy(EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    void GetTime(VTime& outTime) const override;
    void GetFormattedString(VString& outText) const override;
    void GetRealList(std::vector<double>& outList) const override;
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override { return fType == 55 ? fCacheTotal : -1; }
    void GetHistoryUnity(VString& outUnit) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

protected:
    void _Init() override;

private:
    EValueControllerType fType;
    VString fFileName;
    VTime fOpeningTime;
    VDuration fUptime;
    std::vector<VString> fAddresses;
    int32_t fPort = 0;
    bool fFlag = false;   // TLS, running, published or compiled, by type
    VString fVersion;
    double fCacheUsed = 0;
    double fCacheTotal = 0;
};

class VValueController_SQLInfoProxy : public VValueController {
public:
    explicit VValueController_SQLInfoProxy(EValueControllerType inType);
    ~VValueController_SQLInfoProxy() override;

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    void GetTime(VTime& outTime) const override;
    void GetFormattedString(VString& outText) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    bool IsRunning() const { return fRunning; }
    // The SQL service started or stopped: delivered through the message
    // queue of the task that made the value.
    void SQLServerDidStart_Message();
    void SQLServerDidStop_Message();

protected:
    void _Init() override;

private:
    void _ResetUpdateIntervals();

    EValueControllerType fType;
    bool fRunning = false;
    bool fConnected = false;   // to the service's start and stop signals
    VTime fStartTime;
    VDuration fUptime;
    bool fFlag = false;   // launch at start-up or TLS, by type
    std::vector<VString> fAddresses;
    int32_t fPort = 0;
    int32_t fConnections = 0;
};

// Shared by the facts' stream forms: an address list is a count, then the
// texts (a count the bytes left cannot hold, or below 0, stops the read);
// and the uptime columns poll every second until the uptime passes a
// second, then every minute.
[[nodiscard]] VError monitor_PutAddressList(VStream* ioStream, const std::vector<VString>& inList);
[[nodiscard]] VError monitor_GetAddressList(VStream* ioStream, std::vector<VString>& outList);
void monitor_SlowDownUptime(VValueController& ioValue, int64_t inUptimeMs);
// A server the value watches started or stopped: under the data model's
// lock (when there is a model), inSwitch sets the value's state and its
// intervals, and the value is sampled at the next update.
void monitor_ServerSwitched(VValueController& ioValue, const std::function<void()>& inSwitch);
// The watched database's uptime into outUptime (cleared before it opens),
// with the sampling slowed down once it runs or quickened until it opens.
void monitor_ReadDatabaseUptime(VValueController& ioValue, VDuration& outUptime);

}   // namespace ovak
