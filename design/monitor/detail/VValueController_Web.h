// The facts of the database's web server (types 65 to 81: state, start
// time, uptime, hits, web processes, page cache, log file and format,
// addresses, ports, TLS, launch at start-up) and whether web services are
// allowed (type 82). On a remote client they are filled from the stream.
// Thread rule: under the data model's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "design/monitor/detail/VValueController.h"
#include "platform/core/VTime.h"

namespace ovak {

class VValueController_WebServerProxy : public VValueController {
public:
    explicit VValueController_WebServerProxy(EValueControllerType inType);
    ~VValueController_WebServerProxy() override;

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    void GetTime(VTime& outTime) const override;
    void GetFormattedString(VString& outText) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    // The text of a log format code of the web settings.
    static VString LogFormatText(int32_t inCode);

    // A web server started or stopped, and the web log settings changed:
    // delivered through the message queue of the task that made the value.
    void HTTPServerDidStart_Message();
    void HTTPServerDidStop_Message();
    void WebLogParamsChanged_Message();

protected:
    void _Init() override;

private:
    void _ResetUpdateIntervals();

    EValueControllerType fType;
    bool fRunning = false;
    bool fConnected = false;   // to the signals above
    VTime fStartTime;
    VDuration fUptime;
    bool fFlag = false;   // launch at start-up or HTTPS, by type
    std::vector<VString> fAddresses;
    int32_t fPort = 0;
    int32_t fHTTPSPort = 0;
    int32_t fHits = 0;
    int32_t fWebServicesHits = 0;
    int32_t fProcesses = 0;
    int32_t fMostProcesses = 0;
    int32_t fCachedPages = 0;
    int32_t fCachePercent = 0;
    VString fLogFileName = VString("-");
    VString fLogFormat;
    bool fNextBackupFlag = false;
    VTime fNextLogBackup;
};

class VValueController_WebServicesServerProxy : public VValueController {
public:
    explicit VValueController_WebServicesServerProxy(EValueControllerType inType);

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override { return fType == 82 ? kValueType_Long : kValueType_None; }
    int32_t GetLong() const override { return fType == 82 && fAllowed ? 1 : 0; }
    void GetFormattedString(VString& outText) const override { outText.Clear(); }
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

private:
    EValueControllerType fType;
    bool fRunning = false;
    bool fAllowed = false;
};

}   // namespace ovak
