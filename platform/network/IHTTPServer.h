// The HTTP server component of the network layer: a component owns server
// projects; a project listens on an HTTP and an HTTPS port, serves the
// static files of its virtual host's web folder, hands the URLs that its
// request handlers claim (by regular-expression patterns) to them, logs
// every request and keeps a page cache. Errors are 64-bit codes of the
// component "HTTP" whose number is the HTTP status (or a number above 999).
// Thread rule: requests are served on the project's worker threads, several
// at once; handlers must be safe to call from any of them. Settings are
// guarded by the settings object's own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VTypes.h"
#include "platform/network/VHTTPHeader.h"

namespace ovak {

constexpr OsType kCOMPONENT_HTTP = FourCC("HTTP");
[[nodiscard]] constexpr VError MakeHTTPError(uint32_t inNumber) { return MakeError(kCOMPONENT_HTTP, inNumber); }
constexpr bool IsHTTPError(VError inError) { return ErrorComponent(inError) == kCOMPONENT_HTTP; }

// Start errors of a project.
constexpr VError VE_HTTP_CANNOT_BIND = MakeHTTPError(1010);       // a listening port could not be opened
constexpr VError VE_HTTP_LOW_PORT_DENIED = MakeHTTPError(1022);   // a port below 1024 without the right to bind it
constexpr VError VE_HTTP_TLS_SETUP = MakeHTTPError(1020);         // certificate or key missing or unusable

enum EHTTPServerLogFormat : int32_t {
    LOG_FORMAT_NONE = 0,
    LOG_FORMAT_CLF = 1,
    LOG_FORMAT_DLF = 2,
    LOG_FORMAT_ELF = 3,
    LOG_FORMAT_WLF = 4,
};

enum EHTTPServerLogToken : int32_t {
    LOG_TOKEN_DATE = 0,
    LOG_TOKEN_TIME = 1,
    LOG_TOKEN_HOST_NAME = 2,
    LOG_TOKEN_URL = 3,
    LOG_TOKEN_PATH_ARGS = 4,
    LOG_TOKEN_SEARCH_ARGS = 5,
    LOG_TOKEN_METHOD = 6,
    LOG_TOKEN_CS_URI = 7,
    LOG_TOKEN_BYTES_SENT = 8,
    LOG_TOKEN_TIME_TAKEN = 9,
    LOG_TOKEN_AGENT = 10,
    LOG_TOKEN_USER = 11,
    LOG_TOKEN_REFERER = 12,
    LOG_TOKEN_CONNECTION_ID = 13,
    LOG_TOKEN_SC_STATUS = 14,
    LOG_TOKEN_C_IP = 15,
    LOG_TOKEN_CS_CDNS = 16,
    LOG_TOKEN_CS_URI_STEM = 17,
    LOG_TOKEN_CS_URI_QUERY = 18,
    LOG_TOKEN_CS_HOST = 19,
    LOG_TOKEN_CS_REFERER = 20,
    LOG_TOKEN_CS_USER_AGENT = 21,
    LOG_TOKEN_CS_COOKIE = 22,
    LOG_TOKEN_CS_SIP = 23,
    LOG_TOKEN_BYTES_RECEIVED = 24,
    LOG_TOKEN_RFC_931 = 25,
    LOG_TOKEN_HTTP_REQUEST = 26,
};

enum ELogRotationMode : int32_t {
    LRC_NO_ROTATION = 0,
    LRC_ROTATE_ON_FILE_SIZE = 1,
    LRC_ROTATE_EVERY_N_HOURS = 2,
    LRC_ROTATE_EVERY_N_DAYS = 3,
    LRC_ROTATE_EVERY_N_WEEKS = 4,
    LRC_ROTATE_EVERY_N_MONTHS = 5,
};

enum EHTTPAuthenticationMethod : int32_t {
    AUTH_NONE = 0,
    AUTH_BASIC = 2,
    AUTH_DIGEST = 3,
};

class IHTTPRequest;
class IHTTPResponse;
class IHTTPServerProject;
class IVirtualHost;

// One part of a posted form (multipart) or one field (URL-encoded).
struct VHTTPFormPart {
    std::string fName;
    std::string fFileName;      // empty for a plain field
    std::string fContentType;   // empty when the part gives none
    std::string fData;
    bool IsFile() const { return !fFileName.empty(); }
};

// The credentials of the Authorization header, as sent (not checked: Digest
// credentials are checked against a password by HTTPCheckDigestCredentials).
class IHTTPAuthenticationInfo {
public:
    virtual ~IHTTPAuthenticationInfo() = default;
    virtual EHTTPAuthenticationMethod GetMethod() const = 0;
    virtual std::string GetUserName() const = 0;
    virtual std::string GetPassword() const = 0;   // Basic only
    // Digest fields: realm, nonce, uri, response, qop, nc, cnonce, opaque, algorithm.
    virtual std::string GetDigestField(const std::string& inName) const = 0;
};

class IHTTPRequest {
public:
    virtual ~IHTTPRequest() = default;
    // The decoded URL (path and query), the path alone and the query alone.
    virtual std::string GetURL() const = 0;
    virtual std::string GetURLPath() const = 0;
    virtual std::string GetURLQuery() const = 0;
    virtual std::string GetRawURL() const = 0;   // as sent
    virtual std::string GetMethodName() const = 0;
    virtual std::string GetHost() const = 0;
    virtual int GetHTTPVersion() const = 0;   // 10 or 11
    virtual std::string GetHTTPVersionName() const = 0;
    virtual const VHTTPHeader& GetHeaders() const = 0;
    // The body; one above a megabyte waits in a temporary file until this
    // is first called.
    virtual const std::string& GetBody() const = 0;
    virtual uint64_t GetBodySize() const = 0;   // without reading a body kept in a file
    virtual std::string GetContentType() const = 0;
    virtual std::string GetRequestLine() const = 0;
    // Null when the request carries no credentials that parse.
    virtual const IHTTPAuthenticationInfo* GetAuthenticationInfo() const = 0;
    virtual bool GetCookie(const std::string& inName, std::string& outValue) const = 0;
    // The fields of an URL-encoded or multipart body (the query's fields for
    // a request without body); false when a multipart body is malformed.
    virtual bool GetFormParts(std::vector<VHTTPFormPart>& outParts) const = 0;
    virtual std::string GetPeerIP() const = 0;
    virtual std::string GetLocalIP() const = 0;
    virtual uint16_t GetLocalPort() const = 0;
    virtual const std::string& GetUUID() const = 0;   // 32 hex digits, one per request
};

struct VHTTPCookie {
    std::string fName;
    std::string fValue;
    std::string fPath;
    std::string fDomain;
    int64_t fMaxAge = -1;   // -1: a session cookie
    bool fSecure = false;
    bool fHTTPOnly = false;
    std::string fSameSite;
};

class IHTTPResponse {
public:
    virtual ~IHTTPResponse() = default;
    virtual const IHTTPRequest& GetRequest() const = 0;
    const VHTTPHeader& GetRequestHeaders() const { return GetRequest().GetHeaders(); }
    std::string GetRequestURL() const { return GetRequest().GetURL(); }
    std::string GetRawRequestURL() const { return GetRequest().GetRawURL(); }
    bool HasRequestBody() const { return GetRequest().GetBodySize() != 0; }

    virtual int GetStatusCode() const = 0;   // 0 until set
    virtual void SetStatusCode(int inStatus) = 0;
    virtual const std::string& GetBody() const = 0;
    virtual void SetBody(std::string inBody) = 0;
    [[nodiscard]] virtual VError SetBodyFromFile(const std::string& inPath) = 0;
    virtual void SetHTTPVersion(int inVersion) = 0;
    virtual void SetHeader(int inCommonHeaderCode, const std::string& inValue) = 0;
    virtual void SetHeaderByName(const std::string& inName, const std::string& inValue) = 0;
    virtual bool IsHeaderSet(int inCommonHeaderCode) const = 0;
    virtual bool IsHeaderSetByName(const std::string& inName) const = 0;
    virtual std::string GetHeaderValueByName(const std::string& inName) const = 0;
    virtual VHTTPHeader& GetResponseHeaders() = 0;
    virtual void SetContentType(const std::string& inType, const std::string& inCharSet = {}) = 0;
    virtual std::string GetContentType() const = 0;
    virtual void SetContentLength(uint64_t inLength) = 0;
    virtual void SetCacheable(bool inCacheable) = 0;
    virtual void SetStaticResponse(bool inStatic) = 0;
    // Compression of this answer; -1 keeps the project's threshold.
    virtual void SetCompression(bool inAllowed, int64_t inMinThreshold = -1, int64_t inMaxThreshold = -1) = 0;
    // Sets status 401 and the challenge of the method (Basic or Digest); a
    // stale Digest challenge says the client's nonce has expired.
    virtual void SetAuthenticationChallenge(EHTTPAuthenticationMethod inMethod, const std::string& inRealm,
                                            bool inStale = false) = 0;
    virtual bool IsCookieSet(const std::string& inName) const = 0;
    virtual void AddCookie(const VHTTPCookie& inCookie) = 0;
    // Status with a short body of its reason; the answer is complete.
    virtual void ReplyWithStatus(int inStatus) = 0;
    // Streams bytes to the client at once (chunked); the status and the
    // headers go with the first call. False when the peer has gone.
    virtual bool SendData(const void* inData, size_t inSize) = 0;
    virtual bool IsStreaming() const = 0;
    virtual void CompleteRedirect(const std::string& inLocation, int inStatus = 302) = 0;
    virtual void SetCloseConnection(bool inClose) = 0;
    virtual bool HasAnswer() const = 0;
    // For the thread that has just completed the answer while the
    // connection's thread waits for it: sends the whole answer on the
    // connection at once when the connection allows it and the socket takes
    // it without waiting. True when it went out: the response is then done
    // with, and the connection's thread only ends the exchange.
    virtual bool AnswerNow() { return false; }
    virtual IVirtualHost* GetVirtualHost() const = 0;
    virtual bool IsSecured() const = 0;
    virtual IHTTPServerProject* GetProject() const = 0;
};

class IHTTPRequestHandler : public IRefCountable {
public:
    // Regular expressions (they may start with "(?i)") of the URL paths
    // the handler claims.
    [[nodiscard]] virtual VError GetPatterns(std::vector<VString>* outPatterns) const = 0;
    [[nodiscard]] virtual VError HandleRequest(IHTTPResponse* ioResponse) = 0;
    virtual bool GetEnable() const = 0;
    virtual void SetEnable(bool inEnable) = 0;
    virtual void* GetPrivateData() const { return nullptr; }
    virtual bool GetExecuteLanguage() const { return false; }
};

class IErrorProcessingHandler : public IRefCountable {
public:
    // May answer a request that a handler or the server failed with
    // ioError; returns the error that remains (0: the answer is done).
    [[nodiscard]] virtual VError ProcessError(VError ioError, IHTTPRequestHandler* inHandler,
                                              IHTTPResponse* ioResponse) = 0;
};

class IAuthenticationManager : public IRefCountable {
public:
    // 0 lets the request through; an error (401 with a challenge set on the
    // response, 403, ...) answers it.
    [[nodiscard]] virtual VError CheckAndValidateAuthentication(IHTTPResponse* ioResponse) = 0;
    virtual void SetAuthorizationHeader(IHTTPResponse* ioResponse) = 0;
    virtual void* GetAuthenticationReferee() const { return nullptr; }
};

// The settings of one project. A number or a switch is read and written
// whole without a lock (the connections read several at each request); a
// text, a list or a map under the settings' lock.
class VHTTPServerProjectSettings {
public:
#define OVAK_HTTP_SETTING(type, name, init)                                                                            \
    type Get##name() const { return ReadSetting(f##name, fMutex); }                                                    \
    void Set##name(type inValue) { WriteSetting(f##name, std::move(inValue), fMutex); }
    OVAK_HTTP_SETTING(std::string, ListeningAddress, )
    OVAK_HTTP_SETTING(int32_t, ListeningPort, 80)
    OVAK_HTTP_SETTING(bool, AllowHTTP, true)
    OVAK_HTTP_SETTING(bool, AllowSSL, false)
    OVAK_HTTP_SETTING(int32_t, ListeningSSLPort, 443)
    OVAK_HTTP_SETTING(bool, HTTPSOnly, false)
    OVAK_HTTP_SETTING(std::string, SSLCertificatesFolderPath, )
    OVAK_HTTP_SETTING(int32_t, DefaultCharSet, 7)
    OVAK_HTTP_SETTING(bool, AcceptKeepAliveConnections, true)
    OVAK_HTTP_SETTING(int32_t, KeepAliveTimeout, 15)
    OVAK_HTTP_SETTING(int32_t, KeepAliveMaxRequests, 100)
    OVAK_HTTP_SETTING(int32_t, HeaderTimeout, 10)
    OVAK_HTTP_SETTING(bool, AllowCompression, true)
    OVAK_HTTP_SETTING(int32_t, CompressionLevel, 1)
    OVAK_HTTP_SETTING(int64_t, CompressionMinThreshold, 1024)
    OVAK_HTTP_SETTING(int64_t, CompressionMaxThreshold, 52428800)
    OVAK_HTTP_SETTING(uint64_t, MaxIncomingDataSize, UINT64_MAX)
    OVAK_HTTP_SETTING(bool, EnableCache, true)
    OVAK_HTTP_SETTING(uint64_t, CacheMaxSize, 524288)
    OVAK_HTTP_SETTING(uint64_t, CachedObjectMaxSize, 512)
    OVAK_HTTP_SETTING(std::string, WebFolderPath, )
    OVAK_HTTP_SETTING(std::string, IndexPageName, )
    // The page answered for the home page while the web folder does not
    // exist (empty: none), kept in memory: nothing is written for it.
    OVAK_HTTP_SETTING(std::string, DefaultIndexPage, )
    OVAK_HTTP_SETTING(std::string, LogFolderPath, )
    OVAK_HTTP_SETTING(std::string, LogFileName, )
    OVAK_HTTP_SETTING(std::string, LogBackupFolderName, )
    OVAK_HTTP_SETTING(int32_t, LogBackupMode, 0)
    OVAK_HTTP_SETTING(int32_t, LogMaxSizeKB, 1024)
    OVAK_HTTP_SETTING(int32_t, LogBackupFrequency, 0)
    OVAK_HTTP_SETTING(int32_t, LogBackupStartingTime, 0)
    OVAK_HTTP_SETTING(int32_t, LogMaxNumberToKeep, 0)
    OVAK_HTTP_SETTING(std::string, ProjectName, )
    OVAK_HTTP_SETTING(int32_t, AuthenticationMethod, 2)
    OVAK_HTTP_SETTING(uint32_t, DebugLogOptions, 0)
    OVAK_HTTP_SETTING(bool, HSTSEnabled, false)
    OVAK_HTTP_SETTING(int32_t, HSTSMaxAge, 63072000)
    OVAK_HTTP_SETTING(bool, EnableTRACE, false)
    OVAK_HTTP_SETTING(int32_t, WorkerCount, 8)
#undef OVAK_HTTP_SETTING

    void SetLogFormat(EHTTPServerLogFormat inFormat, const std::vector<EHTTPServerLogToken>* inTokens = nullptr);
    EHTTPServerLogFormat GetLogFormat() const;
    std::vector<EHTTPServerLogToken> GetLogTokens() const;
    void SetLogBackupDaysHours(std::map<int32_t, int32_t> inMap);
    std::map<int32_t, int32_t> GetLogBackupDaysHours() const;

private:
    template <class T>
    static T ReadSetting(const T& inField, std::mutex& inMutex)
    {
        std::lock_guard<std::mutex> g(inMutex);
        return inField;
    }
    template <class T>
    static T ReadSetting(const std::atomic<T>& inField, std::mutex&)
    {
        return inField.load();
    }
    template <class T>
    static void WriteSetting(T& ioField, T inValue, std::mutex& inMutex)
    {
        std::lock_guard<std::mutex> g(inMutex);
        ioField = std::move(inValue);
    }
    template <class T>
    static void WriteSetting(std::atomic<T>& ioField, T inValue, std::mutex&)
    {
        ioField.store(inValue);
    }

    mutable std::mutex fMutex;
    std::string fListeningAddress;
    std::atomic<int32_t> fListeningPort{80};
    std::atomic<bool> fAllowHTTP{true};
    std::atomic<bool> fAllowSSL{false};
    std::atomic<int32_t> fListeningSSLPort{443};
    std::atomic<bool> fHTTPSOnly{false};
    std::string fSSLCertificatesFolderPath;
    std::atomic<int32_t> fDefaultCharSet{7};
    std::atomic<bool> fAcceptKeepAliveConnections{true};
    std::atomic<int32_t> fKeepAliveTimeout{15};
    std::atomic<int32_t> fKeepAliveMaxRequests{100};
    std::atomic<int32_t> fHeaderTimeout{10};
    std::atomic<bool> fAllowCompression{true};
    std::atomic<int32_t> fCompressionLevel{1};
    std::atomic<int64_t> fCompressionMinThreshold{1024};
    std::atomic<int64_t> fCompressionMaxThreshold{52428800};
    std::atomic<uint64_t> fMaxIncomingDataSize{UINT64_MAX};
    std::atomic<bool> fEnableCache{true};
    std::atomic<uint64_t> fCacheMaxSize{524288};
    std::atomic<uint64_t> fCachedObjectMaxSize{512};
    std::string fWebFolderPath;
    std::string fIndexPageName;
    std::string fDefaultIndexPage;
    std::string fLogFolderPath;
    std::string fLogFileName;
    std::string fLogBackupFolderName;
    std::atomic<int32_t> fLogBackupMode{0};
    std::atomic<int32_t> fLogMaxSizeKB{1024};
    std::atomic<int32_t> fLogBackupFrequency{0};
    std::atomic<int32_t> fLogBackupStartingTime{0};
    std::atomic<int32_t> fLogMaxNumberToKeep{0};
    std::string fProjectName;
    std::atomic<int32_t> fAuthenticationMethod{2};
    std::atomic<uint32_t> fDebugLogOptions{0};
    std::atomic<bool> fHSTSEnabled{false};
    std::atomic<int32_t> fHSTSMaxAge{63072000};
    std::atomic<bool> fEnableTRACE{false};
    std::atomic<int32_t> fWorkerCount{8};
    EHTTPServerLogFormat fLogFormat = LOG_FORMAT_NONE;
    std::vector<EHTTPServerLogToken> fLogTokens;
    std::map<int32_t, int32_t> fLogBackupDaysHours;
};

// The page cache of the component: whole static files and data keyed by
// a virtual host's key and a path; entries above the object size are not
// kept, and the oldest go first when the cache is full.
class IHTTPCacheManager {
public:
    virtual ~IHTTPCacheManager() = default;
    virtual void SetEnabled(bool inEnabled) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetMaxSize(uint64_t inBytes) = 0;
    virtual void SetCachedObjectMaxSize(uint64_t inBytes) = 0;
    virtual void Clear() = 0;
    virtual bool IsInCache(const std::string& inKey) const = 0;
    // False when the cache is off or the data exceeds the object size.
    virtual bool AddData(const std::string& inKey, const std::string& inData, const std::string& inContentType) = 0;
    virtual bool AddFile(const std::string& inKey, const std::string& inFilePath) = 0;
    virtual bool GetData(const std::string& inKey, std::string& outData, std::string& outContentType) = 0;
    // The statistics as an XML document.
    virtual std::string GetStatistics(const std::string& inMediaType) const = 0;
    // The cached pages (their URL or file, without the virtual host's key),
    // most recently used first, with the hits of each, and the part of the
    // cache in use in percent.
    virtual void GetPages(std::vector<std::string>& outPages, std::vector<uint64_t>& outHits,
                          int32_t& outUsedPercent) const = 0;
};

class IVirtualHost {
public:
    virtual ~IVirtualHost() = default;
    virtual IHTTPServerProject* GetProject() const = 0;
    // The file of the web folder that a decoded URL path names, or an
    // HTTP error: 404 for a path that leaves the web folder (by "..", a NUL
    // or a link) or names nothing there.
    [[nodiscard]] virtual VError ResolveURLToFilePath(const std::string& inURLPath, std::string& outFilePath) const = 0;
    // Answers the static file of the request's URL into the response.
    [[nodiscard]] virtual VError LoadPage(IHTTPResponse* ioResponse) = 0;
    virtual std::string GetCacheKey() const = 0;
};

class IHTTPServerProject : public IRefCountable {
public:
    [[nodiscard]] virtual VError Start() = 0;
    [[nodiscard]] virtual VError Stop() = 0;
    virtual bool IsRunning() const = 0;
    // Drops the handlers and the listening sockets given before.
    virtual void Reset() = 0;
    virtual void SetEnabled(bool inEnabled) = 0;
    virtual VHTTPServerProjectSettings& GetSettings() = 0;
    [[nodiscard]] virtual VError AddRequestHandler(IHTTPRequestHandler* inHandler) = 0;
    [[nodiscard]] virtual VError AddErrorProcessingHandler(IErrorProcessingHandler* inHandler) = 0;
    virtual void SetAuthenticationManager(IAuthenticationManager* inManager) = 0;
    // The handler that serves static files.
    virtual IHTTPRequestHandler* GetDefaultRequestHandler() const = 0;
    virtual IVirtualHost* GetVirtualHost() const = 0;
    virtual bool IsHTTPEnabled() const = 0;
    virtual bool IsHTTPSEnabled() const = 0;
    // A socket already listening (from a privileged helper); the project owns it.
    virtual void SetHTTPListeningSocket(int inDescriptor) = 0;
    virtual void SetHTTPSListeningSocket(int inDescriptor) = 0;
    // The ports actually bound (useful with port 0), 0 when not listening.
    virtual uint16_t GetBoundHTTPPort() const = 0;
    virtual uint16_t GetBoundHTTPSPort() const = 0;
    // Called on a worker thread after a successful start and after a stop.
    virtual void SetStartStopListener(std::function<void(bool inStarted)> inListener) = 0;
    virtual uint64_t GetHitsCount() const = 0;
    virtual VTime GetStartingTime() const = 0;
};

class IHTTPServerComponent : public IRefCountable {
public:
    virtual void SetServerSignature(const std::string& inName, const std::string& inVersion,
                                    const std::string& inComment) = 0;
    virtual std::string GetServerSignature() const = 0;
    virtual IHTTPServerProject* NewProject() = 0;   // retained by the caller
    [[nodiscard]] virtual VError AddProject(IHTTPServerProject* inProject) = 0;
    [[nodiscard]] virtual VError RemoveProject(IHTTPServerProject* inProject) = 0;
    virtual IHTTPCacheManager* GetCacheManager() = 0;
    virtual std::string FormatHTTPDate(const VTime& inTime) const = 0;
    virtual bool GetOption(const std::string& inName) const = 0;
    virtual void SetOption(const std::string& inName, bool inValue) = 0;
};

// The process-wide component (created on first use).
IHTTPServerComponent* GetHTTPServerComponent();

}  // namespace ovak
