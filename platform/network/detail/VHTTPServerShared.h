// What the files of the HTTP server share: the limits on what a peer sends
// and on what the server keeps, the request body as Beast reads it (in
// memory or in a temporary file), the request, the response, the virtual
// host with its static file handler, the project with its handlers, and
// the checks of a request's header that Beast does not make itself.
// Included by VHTTPServer.cpp (the projects), VHTTPServerConnection.cpp
// (the connections) and VHTTPAnswerHead.cpp (the heads of the answers)
// only: Boost is included by this header and those files, nowhere else.
#pragma once

#include <fcntl.h>
#include <unistd.h>

// The standard headers come before Boost's: Asio uses std::exchange
// without including <utility> itself.
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/core/VError.h"
#include "platform/core/VRegexMatcher.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VWorkerPool.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

namespace ovak::http_server_detail {

// Limits on what a peer sends: the request line (414 above it), the header
// block (431), the number of header fields (431).
inline constexpr size_t kMaxRequestLine = 8192;
inline constexpr size_t kMaxHeaderBlock = 32768;
inline constexpr size_t kMaxHeaderCount = 100;
inline constexpr int kBodyTimeoutSeconds = 60;
// A request body above this size is kept in a temporary file, not in
// memory: with no maximum set, a body of any size costs disk only.
inline constexpr uint64_t kSpoolThreshold = 1 << 20;
inline constexpr int kTLSHandshakeTimeoutSeconds = 10;
// The connection pool: the most connections served by threads of their own,
// and the idle threads kept for the next ones.
inline constexpr uint16_t kMaxConnectionThreads = 64;
inline constexpr uint16_t kIdleConnectionThreads = 8;
// The threads of the same pool that run the handlers of the connections
// served by the workers (TLS ones, and plain ones beyond the connection
// threads): the workers only read and write, so a slow handler never holds
// up another connection's exchange. Requests beyond them wait for one.
inline constexpr uint16_t kMaxHandlerThreads = 64;
inline constexpr uint16_t kConnectionThreadIdleSeconds = 60;
// The size of a processor's cache line, for the counters that threads write
// at each request.
inline constexpr size_t kCacheLine = 64;
// The fields an answer has room for from the start: the handler's and
// those the server adds (Server, Date, Connection, Keep-Alive, ...).
inline constexpr size_t kAnswerFieldsRoom = 12;
// A connection keeps the texts of its last answer's fields, up to this
// length each, for the fields of the next one.
inline constexpr size_t kMaxKeptFieldBytes = 256;
// The handlers matching a path are kept per thread for this many paths of
// at most this length; longer paths are matched at each request.
inline constexpr size_t kMaxKeptPaths = 256;
inline constexpr size_t kMaxKeptPathLength = 256;

inline std::string NewRequestUUID()
{
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (int half = 0; half < 2; ++half) {
        uint64_t bits = rng();
        for (int i = 15; i >= 0; --i, bits >>= 4)
            text[size_t(half * 16 + i)] = kDigits[bits & 0xF];
    }
    return text;
}

// ---------------------------------------------------------------- bodies

// A request body as Beast reads it: in memory up to kSpoolThreshold, else
// in a temporary file removed from its folder as soon as it is made, so
// that it goes with its descriptor, whatever ends the process.
struct SpooledBody {
    class value_type {
    public:
        value_type() = default;
        value_type(value_type&& inOther) noexcept
            : fMemory(std::move(inOther.fMemory)), fFile(std::exchange(inOther.fFile, -1)), fSize(inOther.fSize)
        {}
        value_type& operator=(value_type&& inOther) noexcept
        {
            if (this != &inOther) {
                CloseFile();
                fMemory = std::move(inOther.fMemory);
                fFile = std::exchange(inOther.fFile, -1);
                fSize = inOther.fSize;
            }
            return *this;
        }
        ~value_type() { CloseFile(); }

        std::string fMemory;   // the body while it has no file
        int fFile = -1;        // the file holding the body, or -1
        uint64_t fSize = 0;

        // Moves the body into a new temporary file; false when none can be made.
        bool Spool()
        {
            std::string path = (std::filesystem::temp_directory_path() / "ovak-body-XXXXXX").string();
            const int fd = ::mkostemp(path.data(), O_CLOEXEC);
            if (fd < 0)
                return false;
            (void)::unlink(path.c_str());   // reached through fd only from now on
            fFile = fd;
            if (!WriteFile(fMemory.data(), fMemory.size()))
                return false;
            std::string().swap(fMemory);
            return true;
        }
        bool WriteFile(const char* inData, size_t inSize)
        {
            while (inSize > 0) {
                const ssize_t n = ::write(fFile, inData, inSize);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                inData += n;
                inSize -= size_t(n);
            }
            return true;
        }

    private:
        void CloseFile()
        {
            if (fFile >= 0)
                ::close(fFile);
            fFile = -1;
        }
    };

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& ioBody) : fBody(ioBody)
        {}
        void init(const boost::optional<uint64_t>& inLength, beast::error_code& outError)
        {
            outError = {};
            if (inLength && *inLength > kSpoolThreshold) {
                if (!fBody.Spool())
                    outError = http::error::body_limit;   // answered as a body too large to take
            } else if (inLength) {
                fBody.fMemory.reserve(size_t(*inLength));
            }
        }
        template <class Buffers>
        size_t put(const Buffers& inBuffers, beast::error_code& outError)
        {
            outError = {};
            size_t taken = 0;
            for (auto it = net::buffer_sequence_begin(inBuffers); it != net::buffer_sequence_end(inBuffers); ++it) {
                const net::const_buffer piece = *it;
                const auto* data = static_cast<const char*>(piece.data());
                if (fBody.fFile < 0) {
                    fBody.fMemory.append(data, piece.size());
                    if (fBody.fMemory.size() > kSpoolThreshold && !fBody.Spool()) {
                        outError = http::error::body_limit;
                        return taken;
                    }
                } else if (!fBody.WriteFile(data, piece.size())) {
                    outError = http::error::body_limit;   // the disk is full: too large to take
                    return taken;
                }
                taken += piece.size();
                fBody.fSize += piece.size();
            }
            return taken;
        }
        void finish(beast::error_code& outError) { outError = {}; }

    private:
        value_type& fBody;
    };
};

class VHTTPServerProject;

// ---------------------------------------------------------------- request

class VAuthenticationInfo final : public IHTTPAuthenticationInfo {
public:
    explicit VAuthenticationInfo(VHTTPCredentials inCredentials) : fCredentials(std::move(inCredentials)) {}
    EHTTPAuthenticationMethod GetMethod() const override { return fCredentials.fMethod; }
    std::string GetUserName() const override { return fCredentials.fUserName; }
    std::string GetPassword() const override { return fCredentials.fPassword; }
    std::string GetDigestField(const std::string& inName) const override
    {
        auto it = fCredentials.fDigest.find(inName);
        return it == fCredentials.fDigest.end() ? std::string() : it->second;
    }

private:
    VHTTPCredentials fCredentials;
};

class VHTTPRequest final : public IHTTPRequest {
public:
    std::string GetURL() const override { return fQuery.empty() ? fPath : fPath + "?" + fQuery; }
    std::string GetURLPath() const override { return fPath; }
    std::string GetURLQuery() const override { return fQuery; }
    std::string GetRawURL() const override { return fRawTarget; }
    std::string GetMethodName() const override { return fMethod; }
    std::string GetHost() const override { return fHeaders.GetHeaderValue("Host"); }
    int GetHTTPVersion() const override { return fVersion; }
    std::string GetHTTPVersionName() const override { return fVersion == 10 ? "HTTP/1.0" : "HTTP/1.1"; }
    const VHTTPHeader& GetHeaders() const override { return fHeaders; }
    // A body kept in a file is read from it when first asked for.
    const std::string& GetBody() const override
    {
        if (fBodyFile >= 0 && !fBodyRead) {
            fBodyRead = true;
            std::string body(size_t(fBodySize), '\0');
            size_t done = 0;
            while (done < body.size()) {
                const ssize_t n = ::pread(fBodyFile, body.data() + done, body.size() - done, off_t(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += size_t(n);
            }
            body.resize(done);
            fBody = std::move(body);
        }
        return fBody;
    }
    uint64_t GetBodySize() const override { return fBodyFile >= 0 ? fBodySize : fBody.size(); }
    std::string GetContentType() const override { return fHeaders.GetHeaderValue("Content-Type"); }
    std::string GetRequestLine() const override { return fMethod + " " + fRawTarget + " " + GetHTTPVersionName(); }
    const IHTTPAuthenticationInfo* GetAuthenticationInfo() const override
    {
        if (!fAuthParsed) {
            fAuthParsed = true;
            std::string value;
            VHTTPCredentials credentials;
            if (fHeaders.GetHeaderValue("Authorization", value) && HTTPParseAuthorization(value, credentials))
                fAuth.emplace(std::move(credentials));
        }
        return fAuth ? &*fAuth : nullptr;
    }
    bool GetCookie(const std::string& inName, std::string& outValue) const override
    {
        for (const auto& f : fHeaders.GetFields())
            if (HTTPEqualNoCase(f.first, "Cookie") && HTTPFindCookie(f.second, inName, outValue))
                return true;
        return false;
    }
    bool GetFormParts(std::vector<VHTTPFormPart>& outParts) const override
    {
        outParts.clear();
        std::string type = GetContentType();
        std::string boundary = HTTPMultipartBoundary(type);
        if (!boundary.empty())
            return HTTPParseMultipart(GetBody(), boundary, outParts);
        if (GetBodySize() != 0) {
            if (type.find("application/x-www-form-urlencoded") != std::string::npos)
                HTTPParseURLEncoded(GetBody(), outParts);
            return true;
        }
        HTTPParseURLEncoded(fQuery, outParts);
        return true;
    }
    // Whether the request's version and Connection field let the connection
    // stay open after its answer: read once, by the connection's thread
    // before a handler answers.
    bool AsksToKeepConnection() const
    {
        if (fKeepAsked < 0) {
            std::string_view connection;
            for (const auto& f : fHeaders.GetFields())
                if (HTTPEqualNoCase(f.first, "Connection")) {
                    connection = f.second;
                    break;
                }
            fKeepAsked =
                fVersion == 10 ? HTTPEqualNoCase(connection, "keep-alive") : !HTTPEqualNoCase(connection, "close");
        }
        return fKeepAsked != 0;
    }
    std::string GetPeerIP() const override { return fPeerIP; }
    std::string GetLocalIP() const override { return fLocalIP; }
    uint16_t GetLocalPort() const override { return fLocalPort; }
    const std::string& GetUUID() const override { return fUUID; }

    std::string fMethod;
    std::string fRawTarget;
    std::string fPath;
    std::string fQuery;
    int fVersion = 11;
    VHTTPHeader fHeaders;
    mutable std::string fBody;   // the body, or once read the body of fBodyFile
    mutable bool fBodyRead = false;
    SpooledBody::value_type fSpool;   // owns fBodyFile
    int fBodyFile = -1;
    uint64_t fBodySize = 0;
    std::string fPeerIP;
    std::string fLocalIP;
    uint16_t fLocalPort = 0;
    std::string fUUID = NewRequestUUID();
    mutable bool fAuthParsed = false;
    mutable int8_t fKeepAsked = -1;   // AsksToKeepConnection, -1 before it is read
    mutable std::optional<VAuthenticationInfo> fAuth;
};

// ---------------------------------------------------------------- response

class VHTTPResponse final : public IHTTPResponse {
public:
    // inRoom: the emptied fields of an answer before, whose texts the new
    // answer's fields reuse.
    VHTTPResponse(VHTTPServerProject* inProject, bool inSecured, VHTTPHeader&& inRoom = VHTTPHeader())
        : fProject(inProject), fSecured(inSecured), fHeaders(std::move(inRoom))
    {
        fHeaders.Reserve(kAnswerFieldsRoom);
    }

    const IHTTPRequest& GetRequest() const override { return fRequest; }
    int GetStatusCode() const override { return fStatus; }
    void SetStatusCode(int inStatus) override { fStatus = inStatus; }
    const std::string& GetBody() const override { return fBody; }
    void SetBody(std::string inBody) override
    {
        fBody = std::move(inBody);
        fHasBody = true;
    }
    VError SetBodyFromFile(const std::string& inPath) override
    {
        std::ifstream in(inPath, std::ios::binary);
        if (!in)
            return MakeHTTPError(404);
        fBody.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fHasBody = true;
        fFromFile = true;
        if (!fHeaders.IsHeaderSet("Content-Type"))
            fHeaders.SetHeaderValue("Content-Type", HTTPMediaTypeOfPath(inPath));
        return VE_OK;
    }
    void SetHTTPVersion(int inVersion) override { fVersion = inVersion; }
    void SetHeader(int inCode, const std::string& inValue) override
    {
        std::string_view name = GetCommonHeaderName(inCode);
        if (!name.empty())
            SetHeaderByName(std::string(name), inValue);
    }
    void SetHeaderByName(const std::string& inName, const std::string& inValue) override
    {
        if (_IsSafeHeader(inName, inValue))
            fHeaders.SetHeaderValue(inName, inValue);
    }
    // A header never carries a line end: it would split the answer.
    static bool _IsSafeHeader(std::string_view inName, std::string_view inValue)
    {
        return HTTPIsSafeHeaderField(inName, inValue);
    }
    bool IsHeaderSet(int inCode) const override
    {
        std::string_view name = GetCommonHeaderName(inCode);
        return !name.empty() && fHeaders.IsHeaderSet(name);
    }
    bool IsHeaderSetByName(const std::string& inName) const override { return fHeaders.IsHeaderSet(inName); }
    std::string GetHeaderValueByName(const std::string& inName) const override
    {
        return fHeaders.GetHeaderValue(inName);
    }
    VHTTPHeader& GetResponseHeaders() override { return fHeaders; }
    void SetContentType(const std::string& inType, const std::string& inCharSet) override
    {
        if (inCharSet.empty()) {
            SetHeaderByName("Content-Type", inType);
            return;
        }
        // Written in the field's own text.
        if (_IsSafeHeader("Content-Type", inType) && _IsSafeHeader("Content-Type", inCharSet))
            fHeaders.SetHeaderSlot("Content-Type").assign(inType).append("; charset=").append(inCharSet);
    }
    std::string GetContentType() const override { return fHeaders.GetHeaderValue("Content-Type"); }
    void SetContentLength(uint64_t) override {}   // the writer always sets the length of the body it sends
    void SetCacheable(bool inCacheable) override { fCacheable = inCacheable; }
    void SetStaticResponse(bool inStatic) override { fStatic = inStatic; }
    void SetCompression(bool inAllowed, int64_t inMin, int64_t inMax) override
    {
        fCompressionAllowed = inAllowed;
        fCompressionMin = inMin;
        fCompressionMax = inMax;
    }
    void SetAuthenticationChallenge(EHTTPAuthenticationMethod inMethod, const std::string& inRealm,
                                    bool inStale) override
    {
        fStatus = 401;
        fHeaders.SetHeaderValue("WWW-Authenticate", HTTPMakeChallenge(inMethod, inRealm, inStale));
    }
    bool IsCookieSet(const std::string& inName) const override
    {
        for (const auto& f : fHeaders.GetFields())
            if (HTTPEqualNoCase(f.first, "Set-Cookie") && f.second.compare(0, inName.size() + 1, inName + "=") == 0)
                return true;
        return false;
    }
    void AddCookie(const VHTTPCookie& inCookie) override
    {
        std::string value = HTTPFormatSetCookie(inCookie);
        if (!value.empty())
            fHeaders.AddHeaderValue("Set-Cookie", value);
    }
    void ReplyWithStatus(int inStatus) override
    {
        fStatus = inStatus;
        std::string reason = HTTPReasonPhrase(inStatus);
        fBody = "<html><head><title>" + std::to_string(inStatus) + " " + reason + "</title></head><body><h1>" +
                std::to_string(inStatus) + " " + reason + "</h1></body></html>";
        fHasBody = true;
        fHeaders.SetHeaderValue("Content-Type", "text/html; charset=UTF-8");
    }
    bool SendData(const void* inData, size_t inSize) override
    {
        if (!fStreamWriter)
            return false;
        bool ok = fStreamWriter(inData, inSize);   // the first call also sends the head
        fStreaming = true;
        return ok;
    }
    bool IsStreaming() const override { return fStreaming; }
    void CompleteRedirect(const std::string& inLocation, int inStatus) override
    {
        if (HTTPHeaderHasLineBreak(inLocation))
            return;
        fStatus = (inStatus >= 300 && inStatus <= 399) ? inStatus : 302;
        fHeaders.SetHeaderValue("Location", inLocation);
        fBody.clear();
        fHasBody = true;
    }
    void SetCloseConnection(bool inClose) override { fClose = inClose; }
    bool HasAnswer() const override { return fHasBody || fStatus != 0 || fStreaming; }
    bool AnswerNow() override { return fAnswerNow && fAnswerNow(); }
    IVirtualHost* GetVirtualHost() const override;
    bool IsSecured() const override { return fSecured; }
    IHTTPServerProject* GetProject() const override;

    VHTTPServerProject* fProject;
    bool fSecured;
    VHTTPRequest fRequest;
    int fStatus = 0;
    int fVersion = 11;
    std::string fBody;
    bool fHasBody = false;
    VHTTPHeader fHeaders;
    bool fCacheable = true;
    bool fStatic = true;
    bool fCompressionAllowed = true;
    int64_t fCompressionMin = -1;
    int64_t fCompressionMax = -1;
    bool fClose = false;
    bool fStreaming = false;
    bool fStreamFailed = false;
    std::function<bool(const void*, size_t)> fStreamWriter;
    std::function<bool()> fAnswerNow;   // set by a connection that lets another thread answer at once
    bool fFromFile = false;
};

// ---------------------------------------------------------------- virtual host

class VVirtualHost final : public IVirtualHost {
public:
    explicit VVirtualHost(VHTTPServerProject* inProject) : fProject(inProject) {}
    IHTTPServerProject* GetProject() const override;
    VError ResolveURLToFilePath(const std::string& inURLPath, std::string& outFilePath) const override;
    VError LoadPage(IHTTPResponse* ioResponse) override;
    std::string GetCacheKey() const override;

private:
    VHTTPServerProject* fProject;
};

// The handler of static files: the project's default request handler.
class VStaticFileHandler final : public IHTTPRequestHandler {
public:
    explicit VStaticFileHandler(VVirtualHost* inHost) : fHost(inHost) {}
    VError GetPatterns(std::vector<VString>* outPatterns) const override
    {
        if (outPatterns == nullptr)
            return MakeHTTPError(1004);
        outPatterns->clear();
        outPatterns->push_back(VString(".*"));
        return VE_OK;
    }
    VError HandleRequest(IHTTPResponse* ioResponse) override
    {
        return ioResponse == nullptr ? VE_INVALID_PARAMETER : fHost->LoadPage(ioResponse);
    }
    bool GetEnable() const override { return fEnabled; }
    void SetEnable(bool inEnable) override { fEnabled = inEnable; }

private:
    VVirtualHost* fHost;
    std::atomic<bool> fEnabled{true};
};

// ---------------------------------------------------------------- project

struct HandlerEntry {
    IHTTPRequestHandler* fHandler = nullptr;
    std::vector<VString> fPatterns;
    // One matcher per pattern; a matcher is used under its lock.
    std::vector<std::unique_ptr<std::mutex>> fLocks;
    std::vector<VRefPtr<VRegexMatcher>> fMatchers;
};

// A new stamp for a project's handlers each time they or their matchers
// change; never given twice, in any project.
inline uint64_t NewHandlersStamp()
{
    static std::atomic<uint64_t> sLast{0};
    return ++sLast;
}

// The positions of the handlers whose patterns match paths, as a

class VHTTPServerProject final : public IHTTPServerProject {
public:
    VHTTPServerProject() : fHost(this), fStaticHandler(&fHost) {}
    ~VHTTPServerProject() override
    {
        Stop();
        Reset();
    }

    VError Start() override;
    VError Stop() override;
    bool IsRunning() const override { return fRunning.load(); }
    void Reset() override
    {
        std::lock_guard<std::mutex> g(fStateMutex);
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        for (auto& e : fHandlers)
            e->fHandler->Release();
        fHandlers.clear();
        fHandlersStamp = NewHandlersStamp();
        for (auto* e : fErrorHandlers)
            e->Release();
        fErrorHandlers.clear();
        if (fAuthManager != nullptr)
            fAuthManager->Release();
        fAuthManager = nullptr;
        if (fGivenHTTPSocket >= 0)
            ::close(fGivenHTTPSocket);
        if (fGivenHTTPSSocket >= 0)
            ::close(fGivenHTTPSSocket);
        fGivenHTTPSocket = fGivenHTTPSSocket = -1;
    }
    void SetEnabled(bool inEnabled) override { fEnabled = inEnabled; }
    VHTTPServerProjectSettings& GetSettings() override { return fSettings; }
    VError AddRequestHandler(IHTTPRequestHandler* inHandler) override
    {
        if (inHandler == nullptr)
            return VE_INVALID_PARAMETER;
        auto entry = std::make_unique<HandlerEntry>();
        entry->fHandler = inHandler;
        inHandler->Retain();
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        fHandlers.push_back(std::move(entry));
        fHandlersStamp = NewHandlersStamp();
        return VE_OK;
    }
    VError AddErrorProcessingHandler(IErrorProcessingHandler* inHandler) override
    {
        if (inHandler == nullptr)
            return VE_INVALID_PARAMETER;
        inHandler->Retain();
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        fErrorHandlers.push_back(inHandler);
        return VE_OK;
    }
    void SetAuthenticationManager(IAuthenticationManager* inManager) override
    {
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        if (inManager != nullptr)
            inManager->Retain();
        if (fAuthManager != nullptr)
            fAuthManager->Release();
        fAuthManager = inManager;
    }
    IHTTPRequestHandler* GetDefaultRequestHandler() const override
    {
        return const_cast<VStaticFileHandler*>(&fStaticHandler);
    }
    IVirtualHost* GetVirtualHost() const override { return const_cast<VVirtualHost*>(&fHost); }
    bool IsHTTPEnabled() const override { return fSettings.GetAllowHTTP() && !fSettings.GetHTTPSOnly(); }
    bool IsHTTPSEnabled() const override { return fSettings.GetAllowSSL(); }
    void SetHTTPListeningSocket(int inDescriptor) override
    {
        std::lock_guard<std::mutex> g(fStateMutex);
        if (fGivenHTTPSocket >= 0)
            ::close(fGivenHTTPSocket);
        fGivenHTTPSocket = inDescriptor;
    }
    void SetHTTPSListeningSocket(int inDescriptor) override
    {
        std::lock_guard<std::mutex> g(fStateMutex);
        if (fGivenHTTPSSocket >= 0)
            ::close(fGivenHTTPSSocket);
        fGivenHTTPSSocket = inDescriptor;
    }
    uint16_t GetBoundHTTPPort() const override { return fBoundHTTPPort.load(); }
    uint16_t GetBoundHTTPSPort() const override { return fBoundHTTPSPort.load(); }
    void SetStartStopListener(std::function<void(bool)> inListener) override
    {
        std::lock_guard<std::mutex> g(fStateMutex);
        fListener = std::move(inListener);
    }
    uint64_t GetHitsCount() const override { return fHits.load(); }
    VTime GetStartingTime() const override
    {
        std::lock_guard<std::mutex> g(fStateMutex);
        return fStartTime;
    }

    // Serves one parsed request into its response (on a worker thread).
    void Serve(VHTTPResponse& ioResponse);
    // What Finish decides of an answer from its request and its fields.
    struct AnswerChoice {
        bool fKeep = false;
        EHTTPCompressionKind fCompression = COMPRESSION_NONE;
    };
    // Headers, compression and keep-alive of the answer; true to keep the
    // connection open after it. inChoice, when given, is what KeepsConnection
    // and CompressionFor have just answered for it.
    bool Finish(VHTTPResponse& ioResponse, int inRequestsOnConnection,
                const std::optional<AnswerChoice>& inChoice = std::nullopt);
    // How Finish compresses the answer's body (none when it does not).
    EHTTPCompressionKind CompressionFor(const VHTTPResponse& inResponse) const;
    // Whether the connection stays open after this answer (see Finish).
    bool KeepsConnection(const VHTTPResponse& inResponse, int inRequestsOnConnection) const;
    void LogExchange(const VHTTPResponse& inResponse, uint64_t inBytesSent, uint64_t inBytesReceived,
                     uint64_t inConnectionID, int64_t inMilliseconds);
    uint64_t NextConnectionID() { return ++fConnectionIDs; }
    VHTTPServerProjectSettings fSettings;

    // Connection bookkeeping, so that Stop closes them all.
    void Track(const std::shared_ptr<void>& inConnection, std::function<void()> inCloser);
    void Untrack(const void* inConnection);

private:
    VError _OpenAcceptor(std::unique_ptr<tcp::acceptor>& outAcceptor, int inGivenSocket, const std::string& inAddress,
                         int inPort, std::atomic<uint16_t>& outBound);
    VError _SetUpTLS();
    void _Accept(tcp::acceptor* inAcceptor, bool inTLS);
    IHTTPRequestHandler* _FindHandler(const std::string& inPath, std::shared_lock<std::shared_mutex>& inLock);
    std::vector<uint32_t> _MatchingHandlers(const std::string& inPath, std::shared_lock<std::shared_mutex>& inLock);

    mutable std::mutex fStateMutex;
    std::shared_mutex fHandlersMutex;
    std::vector<std::unique_ptr<HandlerEntry>> fHandlers;
    uint64_t fHandlersStamp = NewHandlersStamp();   // changed with fHandlers or their matchers
    std::vector<IErrorProcessingHandler*> fErrorHandlers;
    IAuthenticationManager* fAuthManager = nullptr;
    VVirtualHost fHost;
    VStaticFileHandler fStaticHandler;
    VHTTPRequestLog fLog;
    std::atomic<bool> fRunning{false};
    bool fEnabled = true;
    int fGivenHTTPSocket = -1;
    int fGivenHTTPSSocket = -1;
    std::atomic<uint16_t> fBoundHTTPPort{0};
    std::atomic<uint16_t> fBoundHTTPSPort{0};
    // Counted by every connection's thread at each request: on a cache
    // line of its own, so that the fields each request reads (fRunning,
    // the handlers' stamp) do not move from processor to processor with it.
    alignas(kCacheLine) std::atomic<uint64_t> fHits{0};
    alignas(kCacheLine) std::atomic<uint64_t> fConnectionIDs{0};
    VTime fStartTime;
    std::function<void(bool)> fListener;
    // Never run: holds the plain connections served on a thread of their
    // own (Session::RunBlocking), so their readiness wakes no worker.
    net::io_context fQuietIO{1};
    std::unique_ptr<net::io_context> fIO;
    std::unique_ptr<ssl::context> fTLS;
    std::unique_ptr<tcp::acceptor> fHTTPAcceptor;
    std::unique_ptr<tcp::acceptor> fHTTPSAcceptor;
    std::vector<std::thread> fWorkers;
    std::mutex fConnectionsMutex;
    std::map<const void*, std::pair<std::weak_ptr<void>, std::function<void()>>> fConnections;
    // Threads that serve one plain connection each (at most
    // kMaxConnectionThreads of them, counted by fBlockingConnections), and
    // that run the handlers of the connections the workers serve.
    std::unique_ptr<VWorkerPool> fConnectionPool;
    std::atomic<uint16_t> fBlockingConnections{0};

    template <class Stream>
    friend class Session;
};

// ---------------------------------------------------------------- request checks

// A field value without the spaces and tabs around it.
inline std::string_view TrimmedFieldValue(std::string_view inValue)
{
    const size_t first = inValue.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return inValue.substr(first, inValue.find_last_not_of(" \t") - first + 1);
}

// Whether the Transfer-Encoding fields of a request, taken as one list,
// are exactly "chunked": the one coding whose end the server can find.
// Another coding, or chunked with another after it, leaves the body's end
// to guesswork, and so the start of the next request.
template <class Request>
bool IsChunkedOnly(const Request& inRequest)
{
    size_t codings = 0;
    bool chunked = false;
    for (const auto& f : inRequest) {
        if (f.name() != http::field::transfer_encoding)
            continue;
        const std::string_view value(f.value().data(), f.value().size());
        for (size_t at = 0; at <= value.size();) {
            const size_t comma = std::min(value.find(',', at), value.size());
            const std::string_view coding = TrimmedFieldValue(value.substr(at, comma - at));
            at = comma + 1;
            if (coding.empty())
                continue;
            ++codings;
            chunked = HTTPEqualNoCase(coding, "chunked");
        }
    }
    return codings == 1 && chunked;
}

// The checks of a request's header that Beast does not make itself: the
// target's length, the number of fields, both lengths at once, a transfer
// coding other than chunked alone, the version, the Host field (one, and
// required from HTTP/1.1 on) and a declared body above the maximum. 0 when
// the header passes.
template <class Parser>
int CheckRequestHeader(Parser& inParser, uint64_t inMaxBody)
{
    auto& req = inParser.get();
    if (req.target().size() > kMaxRequestLine)
        return 414;
    size_t count = 0, hosts = 0;
    bool hasLength = false, hasTransfer = false;
    for (const auto& f : req) {
        ++count;
        if (f.name() == http::field::content_length)
            hasLength = true;
        if (f.name() == http::field::transfer_encoding)
            hasTransfer = true;
        if (f.name() == http::field::host)
            ++hosts;
    }
    if (count > kMaxHeaderCount)
        return 431;
    // Both lengths in one request is how requests get smuggled.
    if (hasLength && hasTransfer)
        return 400;
    if (req.version() != 10 && req.version() != 11)
        return 505;
    // An HTTP/1.0 peer knows no transfer codings: its framing is faulty.
    if (hasTransfer && (req.version() == 10 || !IsChunkedOnly(req)))
        return 400;
    if (hosts > 1 || (hosts == 0 && req.version() == 11))
        return 400;
    if (auto length = inParser.content_length(); length && *length > inMaxBody)
        return 413;
    return 0;
}

// The status of a parse error: what the server answers before closing.
template <class Parser>
int StatusOfParseError(const beast::error_code& ec, Parser& inParser)
{
    if (ec == http::error::body_limit)
        return 413;
    if (ec == http::error::header_limit)
        return inParser.get().target().empty() ? 414 : 431;   // Beast takes the line as soon as it is whole
    return 400;
}

}   // namespace ovak::http_server_detail
