// The client side of FastCGI 1.0: one object talks to one responder, over
// a Unix socket (the interpreter the system launches) or TCP (an external
// one). It keeps the default CGI variables, builds one request at a time,
// sends it over a kept connection, and reads the records as they arrive
// until the FCGI_END_REQUEST of the request's own identifier, splitting
// standard output and standard error. Received bytes are capped.
// Errors are pushed on the task's error stack with the component "FCGI".
// Thread rule: one task uses a client at a time; only the identifier
// counter is shared, under its lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

constexpr OsType kCOMPONENT_FCGI = FourCC("FCGI");
[[nodiscard]] constexpr VError MakeFCGIError(uint32_t inNumber) { return MakeError(kCOMPONENT_FCGI, inNumber); }
constexpr VError VE_FCGI_BAD_VERSION = MakeFCGIError(2);
constexpr VError VE_FCGI_BAD_TYPE = MakeFCGIError(3);
constexpr VError VE_FCGI_NOTHING = MakeFCGIError(4);
constexpr VError VE_FCGI_TOO_LONG = MakeFCGIError(5);
constexpr VError VE_FCGI_IO = MakeFCGIError(6);
constexpr VError VE_FCGI_NO_CONNECTION = MakeFCGIError(100);
constexpr VError VE_FCGI_TIMEOUT = MakeFCGIError(101);
constexpr VError VE_FCGI_CANNOT_START = MakeFCGIError(200);
constexpr VError VE_FCGI_REQUEST_FAILED = MakeFCGIError(500);

// The longest request the client sends, in bytes (one more is refused).
constexpr size_t kFastCGIMaxRequestBytes = 65535;
// The default cap on the bytes of one answer.
constexpr size_t kFastCGIDefaultMaxResponseBytes = size_t(64) * 1024 * 1024;

// CGI variables by name, in byte order of their UTF-8 names.
using VFastCGIVariables = std::map<std::string, std::string>;

class VFastCGI : public VObject, public IRefCountable {
public:
    VFastCGI();
    ~VFastCGI() override;

    // The next request identifier: 1 first, 1 again after 65535.
    static uint16_t NewUniqueID();

    // A TCP responder (an external interpreter).
    void SetServerAddress(const VString& inAddress) { fAddress = inAddress; }
    const VString& GetServerAddress() const { return fAddress; }
    void SetServerPort(uint16_t inPort);
    uint16_t GetServerPort() const { return fPort; }
    // A responder on a Unix socket; when set, it is used instead of TCP.
    void SetServerSocketPath(const std::string& inPath) { fSocketPath = inPath; }
    const std::string& GetServerSocketPath() const { return fSocketPath; }
    // Milliseconds; 0 or less means 30000.
    void SetConnexionTimeOut(int32_t inMs) { fConnectTimeout = inMs > 0 ? inMs : 30000; }
    void SetSendRequestTimeOut(int32_t inMs) { fResponseTimeout = inMs > 0 ? inMs : 30000; }
    void SetMaxResponseBytes(size_t inBytes) { fMaxResponseBytes = inBytes; }

    void BeginRequest(uint16_t inRequestID, uint16_t inRole);
    void CleanupRequest(bool inKeepResults);
    // An empty name is ignored; an empty value is kept.
    void AddEnvironmentVariable(const std::string& inName, const std::string& inValue);
    void AddEnvironmentVariables(const VFastCGIVariables& inVariables);
    void SetStdIn(const void* inData, int64_t inLength);

    // Sends the request and collects the answer; 0, or VE_FCGI_REQUEST_FAILED
    // after the step's own error. The streams collected before a failure
    // are still handed back.
    [[nodiscard]] VError SendRequest(std::string* outStdOut, std::string* outStdErr, int32_t* outAppStatus,
                                     int32_t* outProtocolStatus);
    void GetResults(std::string* outStdOut, std::string* outStdErr, int32_t* outAppStatus,
                    int32_t* outProtocolStatus) const;
    void CloseConnexion();
    bool IsConnected() const { return fSocket >= 0; }
    // Whether the last request found its kept connection closed by the
    // responder and went out on a new one.
    bool WasResentOnNewConnexion() const { return fResent; }

    // The bytes of the request as they would be sent (tests and tools).
    [[nodiscard]] VError BuildRequest(std::string& outBytes) const;
    // The default variables and those of the current request.
    const VFastCGIVariables& GetDefaultEnvironment() const { return fDefaults; }
    const VFastCGIVariables& GetRequestEnvironment() const { return fEnvironment; }

private:
    void _DefineDefaultEnvirVariables();
    [[nodiscard]] VError _OpenConnexion();
    [[nodiscard]] VError _SendRequest(const std::string& inBytes);
    // The writes of a request wait no longer than the response time-out.
    void _LimitSends();
    [[nodiscard]] VError _ReceiveResults();
    [[nodiscard]] VError _ThrowErrorWithFullDescription(VError inCode, const char* inContext) const;

    VString fAddress;
    uint16_t fPort = 0;
    std::string fSocketPath;
    int32_t fConnectTimeout = 30000;
    int32_t fResponseTimeout = 30000;
    size_t fMaxResponseBytes = kFastCGIDefaultMaxResponseBytes;
    VFastCGIVariables fDefaults;
    uint16_t fRole = 0;
    uint16_t fRequestID = 0;
    VFastCGIVariables fEnvironment;
    int fSocket = -1;
    std::string fStdIn;
    std::string fStdOut;
    std::string fStdErr;
    int32_t fAppStatus = 0;
    uint8_t fProtocolStatus = 0;
    bool fResent = false;
};

}   // namespace ovak
