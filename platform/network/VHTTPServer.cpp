// The HTTP server on Boost.Beast over Asio: Beast reads each request (with
// the limits below); each answer's head is written as one text
// (HTTPAnswerHead) and sent with its body, and Beast's chunk encoder frames
// a streamed body; the project's own rules sit on top: handler patterns,
// the static files of the virtual host, keep-alive, compression, HSTS, the
// page cache and the request log.
//
// The heads are written by hand, not by Beast's serializer, for speed: the
// serializer would first copy the answer's fields into a response object,
// and bench/bench_http_answers.cpp measures the head written here at less
// than half the serializer's time. The heads are the serializer's to the
// byte (tests/platform/network/tools), and every kind of answer reads back
// through Beast's parser (tests/platform/network/server).
//
// TLS connections are read and written on the project's worker threads;
// their handlers, which may block (a web process answering), run on the
// connection pool's threads, so that no handler holds up the reactor.
//
// A plain HTTP connection is served by one thread of the connection pool
// from its first request to its end: that thread waits for each request,
// reads it, runs its handler and writes the answer, so a request costs no
// hand-over between threads; its socket leaves the workers' reactor, whose
// threads would otherwise wake at each of its requests for nothing.
// Connections beyond the pool's limit run on the workers as TLS ones do.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <shared_mutex>
#include <utility>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/core/VError.h"
#include "platform/core/VRegexMatcher.h"
#include "platform/core/VTimeFormats.h"
#include "platform/core/VXMLEscape.h"
#include "platform/ipc/VMessage.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "platform/network/VWorkerPool.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

namespace ovak {

namespace {

// Limits on what a peer sends: the request line (414 above it), the header
// block (431), the number of header fields (431).
constexpr size_t kMaxRequestLine = 8192;
constexpr size_t kMaxHeaderBlock = 32768;
constexpr size_t kMaxHeaderCount = 100;
constexpr int kBodyTimeoutSeconds = 60;
// A request body above this size is kept in a temporary file, not in
// memory: with no maximum set, a body of any size costs disk only.
constexpr uint64_t kSpoolThreshold = 1 << 20;
constexpr int kTLSHandshakeTimeoutSeconds = 10;
// The connection pool: the most connections served by threads of their own,
// and the idle threads kept for the next ones.
constexpr uint16_t kMaxConnectionThreads = 64;
constexpr uint16_t kIdleConnectionThreads = 8;
// The threads of the same pool that run the handlers of the connections
// served by the workers (TLS ones, and plain ones beyond the connection
// threads): the workers only read and write, so a slow handler never holds
// up another connection's exchange. Requests beyond them wait for one.
constexpr uint16_t kMaxHandlerThreads = 64;
constexpr uint16_t kConnectionThreadIdleSeconds = 60;
// The size of a processor's cache line, for the counters that threads write
// at each request.
constexpr size_t kCacheLine = 64;
// The fields an answer has room for from the start: the handler's and
// those the server adds (Server, Date, Connection, Keep-Alive, ...).
constexpr size_t kAnswerFieldsRoom = 12;
// A connection keeps the texts of its last answer's fields, up to this
// length each, for the fields of the next one.
constexpr size_t kMaxKeptFieldBytes = 256;
// The handlers matching a path are kept per thread for this many paths of
// at most this length; longer paths are matched at each request.
constexpr size_t kMaxKeptPaths = 256;
constexpr size_t kMaxKeptPathLength = 256;

// The socket of a connection served on one thread, in non-blocking mode:
// each read or write waits for the socket at most until the deadline last
// set, then fails with the timeout error. Synchronous read and write
// stream for Beast.
class VDeadlineSocket {
public:
    explicit VDeadlineSocket(tcp::socket& inSocket) : fSocket(inSocket) {}
    void SetTimeout(int inSeconds) { fDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds); }

    template <class Buffers>
    size_t read_some(const Buffers& inBuffers, beast::error_code& outError)
    {
        return Transfer(
            POLLIN, [&] { return fSocket.read_some(inBuffers, outError); }, outError);
    }
    template <class Buffers>
    size_t read_some(const Buffers& inBuffers)
    {
        beast::error_code ec;
        const size_t n = read_some(inBuffers, ec);
        if (ec)
            throw beast::system_error(ec);
        return n;
    }
    template <class Buffers>
    size_t write_some(const Buffers& inBuffers, beast::error_code& outError)
    {
        return Transfer(
            POLLOUT, [&] { return fSocket.write_some(inBuffers, outError); }, outError);
    }
    template <class Buffers>
    size_t write_some(const Buffers& inBuffers)
    {
        beast::error_code ec;
        const size_t n = write_some(inBuffers, ec);
        if (ec)
            throw beast::system_error(ec);
        return n;
    }

private:
    template <class Operation>
    size_t Transfer(short inEvents, Operation inOperation, beast::error_code& outError)
    {
        const auto wouldBlock = [&outError] {
            return outError == net::error::would_block || outError == net::error::try_again;
        };
        for (;;) {
            const size_t n = inOperation();
            if (!wouldBlock())
                return n;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(fDeadline - std::chrono::steady_clock::now());
            pollfd wait{fSocket.native_handle(), inEvents, 0};
            const int ready = left.count() > 0 ? ::poll(&wait, 1, int(std::min<int64_t>(left.count(), 1 << 30))) : 0;
            if (ready == 0) {
                outError = beast::error::timeout;
                return 0;
            }
            if (ready < 0 && errno != EINTR) {
                outError.assign(errno, beast::system_category());
                return 0;
            }
        }
    }

    tcp::socket& fSocket;
    std::chrono::steady_clock::time_point fDeadline = std::chrono::steady_clock::now();
};

// The Date header of an answer given now: a date to the second, formatted
// once a second by each connection thread.
const std::string& DateHeaderOf(const VTime& inNow)
{
    static thread_local VRFC822Kept tDate;
    return tDate.Format(inNow);
}

std::string NewRequestUUID()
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

// ---------------------------------------------------------------- cache

class VHTTPCacheManager final : public IHTTPCacheManager {
public:
    void SetEnabled(bool inEnabled) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fEnabled = inEnabled;
        if (!inEnabled)
            _ClearLocked();
    }
    bool GetEnabled() const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fEnabled;
    }
    void SetMaxSize(uint64_t inBytes) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fMaxSize = inBytes;
        _TrimLocked();
    }
    void SetCachedObjectMaxSize(uint64_t inBytes) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fObjectMaxSize = inBytes;
    }
    void Clear() override
    {
        std::lock_guard<std::mutex> g(fMutex);
        _ClearLocked();
    }
    bool IsInCache(const std::string& inKey) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fIndex.count(inKey) != 0;
    }
    bool AddData(const std::string& inKey, const std::string& inData, const std::string& inContentType) override
    {
        return _Add(inKey, inData, inContentType, 0);
    }
    bool AddFile(const std::string& inKey, const std::string& inFilePath) override
    {
        struct stat st {};
        if (::stat(inFilePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        {
            std::lock_guard<std::mutex> g(fMutex);
            if (!fEnabled || uint64_t(st.st_size) > fObjectMaxSize)
                return false;
        }
        std::ifstream in(inFilePath, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return _Add(inKey, data, HTTPMediaTypeOfPath(inFilePath), int64_t(st.st_mtime));
    }
    bool GetData(const std::string& inKey, std::string& outData, std::string& outContentType) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fIndex.find(inKey);
        if (it == fIndex.end()) {
            ++fMisses;
            return false;
        }
        fEntries.splice(fEntries.begin(), fEntries, it->second);
        outData = it->second->fData;
        outContentType = it->second->fContentType;
        ++it->second->fHits;
        ++fHits;
        return true;
    }
    // With a file time: the entry only while the file keeps that time.
    bool GetFreshFile(const std::string& inKey, int64_t inModified, std::string& outData)
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fIndex.find(inKey);
        if (it == fIndex.end() || it->second->fModified != inModified) {
            ++fMisses;
            return false;
        }
        fEntries.splice(fEntries.begin(), fEntries, it->second);
        outData = it->second->fData;
        ++it->second->fHits;
        ++fHits;
        return true;
    }
    bool AddFileData(const std::string& inKey, const std::string& inData, int64_t inModified)
    {
        return _Add(inKey, inData, {}, inModified);
    }
    std::string GetStatistics(const std::string& inMediaType) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cache enabled=\"";
        xml += fEnabled ? "true" : "false";
        xml += "\" maxSize=\"" + std::to_string(fMaxSize) + "\" objectMaxSize=\"" + std::to_string(fObjectMaxSize) +
               "\" usedSize=\"" + std::to_string(fUsed) + "\" objects=\"" + std::to_string(fEntries.size()) +
               "\" hits=\"" + std::to_string(fHits) + "\" misses=\"" + std::to_string(fMisses) + "\"";
        if (!inMediaType.empty())
            xml += " mediaType=\"" + inMediaType + "\"";
        xml += ">\n";
        for (const auto& e : fEntries) {
            std::string key;
            AppendXMLEscaped(e.fKey, key, EXMLEscaping::kAttribute);
            xml += "  <object key=\"" + key + "\" size=\"" + std::to_string(e.fData.size()) + "\" hits=\"" +
                   std::to_string(e.fHits) + "\"/>\n";
        }
        xml += "</cache>\n";
        return xml;
    }

    void GetPages(std::vector<std::string>& outPages, std::vector<uint64_t>& outHits,
                  int32_t& outUsedPercent) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        outPages.clear();
        outHits.clear();
        for (const auto& e : fEntries) {
            const size_t bar = e.fKey.find('|');
            outPages.push_back(bar == std::string::npos ? e.fKey : e.fKey.substr(bar + 1));
            outHits.push_back(e.fHits);
        }
        outUsedPercent = fMaxSize == 0 ? 0 : int32_t(fUsed * 100 / fMaxSize);
    }

private:
    struct Entry {
        std::string fKey;
        std::string fData;
        std::string fContentType;
        int64_t fModified = 0;
        uint64_t fHits = 0;
    };
    bool _Add(const std::string& inKey, const std::string& inData, const std::string& inType, int64_t inModified)
    {
        std::lock_guard<std::mutex> g(fMutex);
        if (!fEnabled || inData.size() > fObjectMaxSize || inData.size() > fMaxSize)
            return false;
        auto it = fIndex.find(inKey);
        if (it != fIndex.end()) {
            fUsed -= it->second->fData.size();
            fEntries.erase(it->second);
            fIndex.erase(it);
        }
        fEntries.push_front(Entry{inKey, inData, inType, inModified, 0});
        fIndex[inKey] = fEntries.begin();
        fUsed += inData.size();
        _TrimLocked();
        return true;
    }
    void _TrimLocked()
    {
        while (fUsed > fMaxSize && !fEntries.empty()) {
            fUsed -= fEntries.back().fData.size();
            fIndex.erase(fEntries.back().fKey);
            fEntries.pop_back();
        }
    }
    void _ClearLocked()
    {
        fEntries.clear();
        fIndex.clear();
        fUsed = 0;
    }

    mutable std::mutex fMutex;
    bool fEnabled = true;
    uint64_t fMaxSize = 524288;
    uint64_t fObjectMaxSize = 512;
    uint64_t fUsed = 0;
    uint64_t fHits = 0;
    mutable uint64_t fMisses = 0;
    std::list<Entry> fEntries;
    std::map<std::string, std::list<Entry>::iterator> fIndex;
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

// ---------------------------------------------------------------- component

class VHTTPServerComponent final : public IHTTPServerComponent {
public:
    void SetServerSignature(const std::string& inName, const std::string& inVersion,
                            const std::string& inComment) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fSignature = inName;
        if (!inVersion.empty())
            fSignature += "/" + inVersion;
        if (!inComment.empty() && inComment != "0")
            fSignature += " (" + inComment + ")";
    }
    std::string GetServerSignature() const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        return fSignature;
    }
    // The same into a text whose room it reuses.
    void CopyServerSignature(std::string& outSignature) const
    {
        std::lock_guard<std::mutex> g(fMutex);
        outSignature.assign(fSignature);
    }
    IHTTPServerProject* NewProject() override;
    VError AddProject(IHTTPServerProject* inProject) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        if (inProject == nullptr)
            return VE_INVALID_PARAMETER;
        if (std::find(fProjects.begin(), fProjects.end(), inProject) == fProjects.end()) {
            inProject->Retain();
            fProjects.push_back(inProject);
        }
        return VE_OK;
    }
    VError RemoveProject(IHTTPServerProject* inProject) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = std::find(fProjects.begin(), fProjects.end(), inProject);
        if (it != fProjects.end()) {
            fProjects.erase(it);
            inProject->Release();
        }
        return VE_OK;
    }
    IHTTPCacheManager* GetCacheManager() override { return &fCache; }
    VHTTPCacheManager& GetCache() { return fCache; }
    std::string FormatHTTPDate(const VTime& inTime) const override { return FormatRFC822(inTime); }
    bool GetOption(const std::string& inName) const override
    {
        std::lock_guard<std::mutex> g(fMutex);
        auto it = fOptions.find(inName);
        return it != fOptions.end() && it->second;
    }
    void SetOption(const std::string& inName, bool inValue) override
    {
        std::lock_guard<std::mutex> g(fMutex);
        fOptions[inName] = inValue;
    }

private:
    mutable std::mutex fMutex;
    std::string fSignature = "8Z";
    std::vector<IHTTPServerProject*> fProjects;
    std::map<std::string, bool> fOptions;
    VHTTPCacheManager fCache;
};

VHTTPServerComponent& Component()
{
    static VHTTPServerComponent* sComponent = new VHTTPServerComponent();   // lives until exit
    return *sComponent;
}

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
uint64_t NewHandlersStamp()
{
    static std::atomic<uint64_t> sLast{0};
    return ++sLast;
}

// The positions of the handlers whose patterns match paths, as a
// connection thread found them for the handlers of one stamp.
struct KeptHandlerMatches {
    uint64_t fStamp = 0;
    std::unordered_map<std::string, std::vector<uint32_t>> fByPath;
};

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

IHTTPServerProject* VHTTPServerComponent::NewProject() { return new VHTTPServerProject(); }

IVirtualHost* VHTTPResponse::GetVirtualHost() const { return fProject->GetVirtualHost(); }
IHTTPServerProject* VHTTPResponse::GetProject() const { return fProject; }
IHTTPServerProject* VVirtualHost::GetProject() const { return fProject; }

std::string VVirtualHost::GetCacheKey() const
{
    return fProject->fSettings.GetProjectName() + ":" + fProject->fSettings.GetWebFolderPath();
}

VError VVirtualHost::ResolveURLToFilePath(const std::string& inURLPath, std::string& outFilePath) const
{
    return HTTPResolveFilePath(fProject->fSettings.GetWebFolderPath(), inURLPath, fProject->fSettings.GetIndexPageName(),
                               outFilePath);
}

VError VVirtualHost::LoadPage(IHTTPResponse* ioResponse)
{
    auto* response = static_cast<VHTTPResponse*>(ioResponse);
    const std::string& method = response->fRequest.fMethod;
    if (method != "GET" && method != "HEAD")
        return MakeHTTPError(405);
    // A web folder that does not exist has the default page as its home page.
    const std::string webFolder = fProject->fSettings.GetWebFolderPath();
    std::error_code missing;
    if (!webFolder.empty() && !std::filesystem::exists(webFolder, missing)) {
        const std::string page = fProject->fSettings.GetDefaultIndexPage();
        const std::string& url = response->fRequest.fPath;
        if (page.empty() || (url != "/" && url != "/" + fProject->fSettings.GetIndexPageName()))
            return MakeHTTPError(404);
        response->fStatus = 200;
        response->fBody = page;
        response->fHasBody = true;
        if (!response->fHeaders.IsHeaderSet("Content-Type"))
            response->fHeaders.SetHeaderValue("Content-Type", "text/html; charset=UTF-8");
        return VE_OK;
    }
    std::string path;
    if (VError err = ResolveURLToFilePath(response->fRequest.fPath, path); err != VE_OK)
        return err;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return MakeHTTPError(404);
    VTime modified;
    modified.FromStamp(VTime(0).GetStamp());
    {
        // Seconds since the Unix epoch to the toolbox stamp (milliseconds since year 1).
        VTime epoch;
        epoch.FromUTCTime(1970, 1, 1);
        modified.FromStamp(epoch.GetStamp() + int64_t(st.st_mtime) * 1000);
    }
    std::string lastModified = FormatRFC822(modified);
    std::string since = response->fRequest.fHeaders.GetHeaderValue("If-Modified-Since");
    VTime sinceTime;
    if (!since.empty() && ParseRFC822(since, sinceTime) && sinceTime.GetStamp() / 1000 >= modified.GetStamp() / 1000) {
        response->fStatus = 304;
        response->fHasBody = true;
        response->fBody.clear();
        response->fHeaders.SetHeaderValue("Last-Modified", lastModified);
        return VE_OK;
    }
    VHTTPCacheManager& cache = Component().GetCache();
    std::string key = GetCacheKey() + "|" + path;
    std::string data;
    if (!cache.GetFreshFile(key, int64_t(st.st_mtime), data)) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return MakeHTTPError(404);
        data.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (fProject->fSettings.GetEnableCache())
            cache.AddFileData(key, data, int64_t(st.st_mtime));
    }
    response->fStatus = 200;
    response->fBody = std::move(data);
    response->fHasBody = true;
    if (!response->fHeaders.IsHeaderSet("Content-Type"))
        response->fHeaders.SetHeaderValue("Content-Type", VMIMETypeManager::Get().FindContentTypeOfPath(path));
    response->fHeaders.SetHeaderValue("Last-Modified", lastModified);
    return VE_OK;
}

void VHTTPServerProject::Track(const std::shared_ptr<void>& inConnection, std::function<void()> inCloser)
{
    std::lock_guard<std::mutex> g(fConnectionsMutex);
    fConnections[inConnection.get()] = {inConnection, std::move(inCloser)};
}

void VHTTPServerProject::Untrack(const void* inConnection)
{
    std::lock_guard<std::mutex> g(fConnectionsMutex);
    fConnections.erase(inConnection);
}

// The positions of every handler (enabled or not) with a pattern that
// matches the path, in the handlers' order.
std::vector<uint32_t> VHTTPServerProject::_MatchingHandlers(const std::string& inPath,
                                                            std::shared_lock<std::shared_mutex>&)
{
    VString path;
    path.FromStdString(inPath);
    std::vector<uint32_t> matching;
    for (size_t index = 0; index < fHandlers.size(); ++index) {
        HandlerEntry& entry = *fHandlers[index];
        for (size_t i = 0; i < entry.fMatchers.size(); ++i) {
            if (!entry.fMatchers[i])
                continue;
            std::lock_guard<std::mutex> g(*entry.fLocks[i]);
            std::vector<int32_t> starts, lengths;
            if (entry.fMatchers[i]->Find(path, 0, 0, starts, lengths)) {
                matching.push_back(uint32_t(index));
                break;
            }
        }
    }
    return matching;
}

// The first enabled handler with a pattern matching the path. The patterns
// of a path are run once per connection thread until the handlers change
// (their stamp); whether a handler is enabled is read at each request.
IHTTPRequestHandler* VHTTPServerProject::_FindHandler(const std::string& inPath,
                                                      std::shared_lock<std::shared_mutex>& inLock)
{
    static thread_local KeptHandlerMatches tKept;
    if (tKept.fStamp != fHandlersStamp) {
        tKept.fByPath.clear();
        tKept.fStamp = fHandlersStamp;
    }
    std::vector<uint32_t> unkept;
    const std::vector<uint32_t>* matching = nullptr;
    if (auto it = tKept.fByPath.find(inPath); it != tKept.fByPath.end()) {
        matching = &it->second;
    } else if (inPath.size() <= kMaxKeptPathLength) {
        if (tKept.fByPath.size() >= kMaxKeptPaths)
            tKept.fByPath.clear();
        matching = &tKept.fByPath.emplace(inPath, _MatchingHandlers(inPath, inLock)).first->second;
    } else {
        unkept = _MatchingHandlers(inPath, inLock);
        matching = &unkept;
    }
    for (uint32_t index : *matching)
        if (fHandlers[index]->fHandler->GetEnable())
            return fHandlers[index]->fHandler;
    return nullptr;
}

void VHTTPServerProject::Serve(VHTTPResponse& ioResponse)
{
    ++fHits;
    const std::string& method = ioResponse.fRequest.fMethod;
    if (method == "TRACE" && !fSettings.GetEnableTRACE()) {
        ioResponse.ReplyWithStatus(405);
        return;
    }
    std::shared_lock<std::shared_mutex> lock(fHandlersMutex);
    IHTTPRequestHandler* handler = _FindHandler(ioResponse.fRequest.fPath, lock);
    VError err = VE_OK;
    if (fAuthManager != nullptr)
        err = fAuthManager->CheckAndValidateAuthentication(&ioResponse);
    if (err == VE_OK) {
        if (handler == nullptr)
            handler = &fStaticHandler;
        err = handler->HandleRequest(&ioResponse);
        if (err != VE_OK) {
            for (auto* e : fErrorHandlers) {
                err = e->ProcessError(err, handler, &ioResponse);
                if (err == VE_OK)
                    break;
            }
        }
    }
    if (err != VE_OK) {
        int status = IsHTTPError(err) && ErrorNumber(err) >= 100 && ErrorNumber(err) <= 599 ? int(ErrorNumber(err)) : 500;
        // A refusal gets the challenge of the project's authentication manager.
        if (status == 401 && fAuthManager != nullptr && !ioResponse.fHeaders.IsHeaderSet("WWW-Authenticate"))
            fAuthManager->SetAuthorizationHeader(&ioResponse);
        if (status == 401 && ioResponse.fHeaders.IsHeaderSet("WWW-Authenticate")) {
            std::string challenge = ioResponse.fHeaders.GetHeaderValue("WWW-Authenticate");
            ioResponse.ReplyWithStatus(401);
            ioResponse.fHeaders.SetHeaderValue("WWW-Authenticate", challenge);
        } else {
            ioResponse.ReplyWithStatus(status);
        }
    } else if (!ioResponse.HasAnswer()) {
        ioResponse.ReplyWithStatus(500);
    }
    if (ioResponse.fStatus == 0)
        ioResponse.fStatus = 200;
}

bool VHTTPServerProject::Finish(VHTTPResponse& r, int inRequestsOnConnection,
                                const std::optional<AnswerChoice>& inChoice)
{
    VHTTPHeader& h = r.fHeaders;
    Component().CopyServerSignature(h.SetHeaderSlot("Server"));
    h.SetHeaderValue("Date", DateHeaderOf(VTime::Now()));
    if (!r.fCacheable && !h.IsHeaderSet("Cache-Control"))
        h.SetHeaderValue("Cache-Control", "no-cache");
    if (r.fSecured && fSettings.GetHSTSEnabled())
        h.SetHeaderValue("Strict-Transport-Security", "max-age=" + std::to_string(fSettings.GetHSTSMaxAge()));
    // Compression of the body, within the thresholds.
    if (const EHTTPCompressionKind kind = inChoice ? inChoice->fCompression : CompressionFor(r);
        kind != COMPRESSION_NONE) {
        std::string packed;
        if (HTTPCompress(r.fBody, kind, fSettings.GetCompressionLevel(), packed)) {
            r.fBody = std::move(packed);
            h.SetHeaderValue("Content-Encoding", kind == COMPRESSION_GZIP ? "gzip" : "deflate");
            h.SetHeaderValue("Vary", "Accept-Encoding");
        }
    }
    const bool keep = inChoice ? inChoice->fKeep : KeepsConnection(r, inRequestsOnConnection);
    if (keep) {
        h.SetHeaderValue("Connection", "Keep-Alive");
        // Written in the field's own text.
        char numbers[2][12];
        const auto number = [&numbers](int inIndex, int inValue) {
            return std::string_view(
                numbers[inIndex],
                size_t(std::to_chars(numbers[inIndex], numbers[inIndex] + 12, inValue).ptr - numbers[inIndex]));
        };
        const std::string_view timeout = number(0, fSettings.GetKeepAliveTimeout());
        const std::string_view max = number(1, fSettings.GetKeepAliveMaxRequests() - inRequestsOnConnection);
        std::string& value = h.SetHeaderSlot("Keep-Alive");
        value.assign("timeout=").append(timeout).append(", max=").append(max);
    } else {
        h.SetHeaderValue("Connection", "close");
        h.RemoveHeader("Keep-Alive");
    }
    return keep;
}

EHTTPCompressionKind VHTTPServerProject::CompressionFor(const VHTTPResponse& r) const
{
    const VHTTPHeader& h = r.fHeaders;
    if (!r.fCompressionAllowed || !fSettings.GetAllowCompression() || fSettings.GetCompressionLevel() == 0 ||
        h.IsHeaderSet("Content-Encoding") || r.fStatus != 200 || r.fRequest.fMethod == "HEAD")
        return COMPRESSION_NONE;
    const int64_t min = r.fCompressionMin >= 0 ? r.fCompressionMin : fSettings.GetCompressionMinThreshold();
    const int64_t max = r.fCompressionMax >= 0 ? r.fCompressionMax : fSettings.GetCompressionMaxThreshold();
    const int64_t size = int64_t(r.fBody.size());
    if (size < min || size > max || !HTTPIsCompressibleType(h.GetHeaderValue("Content-Type")))
        return COMPRESSION_NONE;
    return HTTPChooseCompression(r.fRequest.fHeaders.GetHeaderValue("Accept-Encoding"));
}

bool VHTTPServerProject::KeepsConnection(const VHTTPResponse& inResponse, int inRequestsOnConnection) const
{
    if (!fSettings.GetAcceptKeepAliveConnections() || inResponse.fClose ||
        inRequestsOnConnection >= fSettings.GetKeepAliveMaxRequests())
        return false;
    return inResponse.fRequest.AsksToKeepConnection();
}

void VHTTPServerProject::LogExchange(const VHTTPResponse& inResponse, uint64_t inBytesSent, uint64_t inBytesReceived,
                                     uint64_t inConnectionID, int64_t inMilliseconds)
{
    if (!fLog.IsWriting())
        return;   // no log kept: no record made
    VHTTPLogRecord record;
    const VHTTPRequest& q = inResponse.fRequest;
    record.fTime = VTime::Now();
    record.fPeerIP = q.fPeerIP;
    record.fLocalIP = q.fLocalIP;
    record.fHost = q.GetHost();
    record.fMethod = q.fMethod;
    record.fRawTarget = q.fRawTarget;
    record.fPath = q.fPath;
    record.fQuery = q.fQuery;
    record.fVersion = q.GetHTTPVersionName();
    if (const IHTTPAuthenticationInfo* auth = q.GetAuthenticationInfo())
        record.fUser = auth->GetUserName();
    record.fReferer = q.fHeaders.GetHeaderValue("Referer");
    record.fUserAgent = q.fHeaders.GetHeaderValue("User-Agent");
    record.fCookie = q.fHeaders.GetHeaderValue("Cookie");
    record.fStatus = inResponse.fStatus;
    record.fBytesSent = inBytesSent;
    record.fBytesReceived = inBytesReceived;
    record.fConnectionID = inConnectionID;
    record.fMilliseconds = inMilliseconds;
    fLog.Write(record);
}

// A field value without the spaces and tabs around it.
std::string_view TrimmedFieldValue(std::string_view inValue)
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

// ---------------------------------------------------------------- session

// Calls inDo with each token of a Connection field, in their order.
template <class Do>
void ForEachConnectionToken(std::string_view inValue, Do&& inDo)
{
    for (size_t at = 0; at <= inValue.size();) {
        const size_t comma = std::min(inValue.find(',', at), inValue.size());
        if (std::string_view token = TrimmedFieldValue(inValue.substr(at, comma - at)); !token.empty())
            inDo(token);
        at = comma + 1;
    }
}

// The Connection tokens an answer of the version carries: a kept HTTP/1.1
// connection and a closed HTTP/1.0 one need neither "close" nor
// "keep-alive"; a closed HTTP/1.1 one says "close", a kept HTTP/1.0 one
// "keep-alive". The given tokens are kept otherwise, in their order.
std::string ConnectionTokens(std::string_view inValue, int inVersion, bool inKeep)
{
    const auto has = [inValue](std::string_view inToken) {
        bool found = false;
        ForEachConnectionToken(inValue, [&](std::string_view t) { found = found || HTTPEqualNoCase(t, inToken); });
        return found;
    };
    const bool dropClose = inVersion < 11 || inKeep;
    const bool dropKeepAlive = inVersion >= 11 || !inKeep;
    std::string out;
    ForEachConnectionToken(inValue, [&](std::string_view token) {
        if ((dropClose && HTTPEqualNoCase(token, "close")) || (dropKeepAlive && HTTPEqualNoCase(token, "keep-alive")))
            return;
        if (!out.empty())
            out += ", ";
        out += token;
    });
    if (inVersion < 11 && inKeep && !has("keep-alive"))
        out += out.empty() ? "keep-alive" : ", keep-alive";
    if (inVersion >= 11 && !inKeep && !has("close"))
        out += out.empty() ? "close" : ", close";
    return out;
}

}   // namespace

// The Connection field comes from the first Connection field of the answer
// (ConnectionTokens).
std::string HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                           bool inKeep)
{
    std::string head;
    HTTPAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, head);
    return head;
}

namespace {

// Writes the head; with inCheckFields, a field that fails the header check
// is left out whole. Returns the count of lines written (each ends in one
// CR LF).
size_t WriteAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                       bool inKeep, bool inCheckFields, std::string& outHead)
{
    const auto code = static_cast<unsigned>(inStatus);
    if (code > 999)
        throw std::invalid_argument("invalid status-code");
    const auto reason = http::obsolete_reason(static_cast<http::status>(code));
    // The names left out or moved are compared only at their length and
    // first letter.
    enum class Kind { kWritten, kLeftOut, kConnection };
    const auto kindOf = [](std::string_view inName) {
        const char first = inName.empty() ? 0 : char(inName[0] | 0x20);
        if (first == 'c' && inName.size() == 14 && HTTPEqualNoCase(inName, "Content-Length"))
            return Kind::kLeftOut;
        if (first == 't' && inName.size() == 17 && HTTPEqualNoCase(inName, "Transfer-Encoding"))
            return Kind::kLeftOut;
        if (first == 'c' && inName.size() == 10 && HTTPEqualNoCase(inName, "Connection"))
            return Kind::kConnection;
        return Kind::kWritten;
    };
    const auto skipped = [inCheckFields](std::string_view inName, std::string_view inValue) {
        return inCheckFields && !HTTPIsSafeHeaderField(inName, inValue);
    };
    const auto& fields = inFields.GetFields();
    std::optional<std::string_view> connection;
    size_t size = 13 + reason.size() + 2 + 2;
    for (const auto& [name, value] : fields) {
        if (skipped(name, value))
            continue;
        const Kind kind = kindOf(name);
        if (kind == Kind::kLeftOut)
            continue;
        if (name.size() + 2 > 0xFFFF || value.size() + 2 > 0xFFFF)
            throw std::length_error("field name or value too large");
        if (kind == Kind::kConnection) {
            if (!connection)
                connection = TrimmedFieldValue(value);
            continue;
        }
        size += name.size() + 2 + TrimmedFieldValue(value).size() + 2;
    }
    char length[24];
    const size_t lengthSize =
        inLength ? size_t(std::to_chars(length, length + sizeof length, *inLength).ptr - length) : 0;
    const std::string tokens = ConnectionTokens(connection.value_or(""), inVersion, inKeep);
    size += (inLength ? 18 + lengthSize : 0) + (tokens.empty() ? 0 : 14 + tokens.size());
    // Every byte is written below: the buffer's old bytes do not matter.
    outHead.resize(size);
    char* at = outHead.data();
    const auto add = [&at](std::string_view inText) {
        // An empty view may have no data at all, which memcpy may not take.
        if (inText.empty())
            return;
        std::memcpy(at, inText.data(), inText.size());
        at += inText.size();
    };
    add(inVersion == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
    *at++ = char('0' + code / 100);
    *at++ = char('0' + code / 10 % 10);
    *at++ = char('0' + code % 10);
    *at++ = ' ';
    add(std::string_view(reason.data(), reason.size()));
    add("\r\n");
    size_t lines = 2;   // the status line and the blank line that ends the head
    for (const auto& [name, value] : fields) {
        if (kindOf(name) != Kind::kWritten || skipped(name, value))
            continue;
        ++lines;
        add(name);
        add(": ");
        add(TrimmedFieldValue(value));
        add("\r\n");
    }
    if (inLength) {
        ++lines;
        add("Content-Length: ");
        add(std::string_view(length, lengthSize));
        add("\r\n");
    }
    if (!tokens.empty()) {
        ++lines;
        add("Connection: ");
        add(tokens);
        add("\r\n");
    }
    add("\r\n");
    return lines;
}

// The CR, LF and NUL bytes of a text: sixteen bytes at a time where the
// processor has SSE2 (every x86_64 does), then byte by byte.
size_t LineBreakBytes(std::string_view inText)
{
    const char* at = inText.data();
    size_t left = inText.size(), count = 0;
#if defined(__SSE2__)
    // Each hit is a byte of -1, subtracted into byte counters that are
    // summed (and emptied) before any of them could pass 255.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    const auto sum = [&zero](__m128i inCounters) {
        const __m128i halves = _mm_sad_epu8(inCounters, zero);
        return size_t(_mm_cvtsi128_si32(halves)) + size_t(_mm_extract_epi16(halves, 4));
    };
    __m128i counters = zero;
    int rounds = 0;
    for (; left >= 16; at += 16, left -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero));
        counters = _mm_sub_epi8(counters, hits);
        if (++rounds == 255) {
            count += sum(counters);
            counters = zero;
            rounds = 0;
        }
    }
    count += sum(counters);
#endif
    for (; left > 0; ++at, --left)
        count += size_t(*at == '\r') + size_t(*at == '\n') + size_t(*at == '\0');
    return count;
}

}   // namespace

// The last guard of an answer's head: a field that would end its line early
// (a line end or NUL in its name or value, whatever road set it) is left
// out whole, so that no field of another's choosing is sent. The head is
// written, then its line-end bytes are counted: a head whose lines are all
// its own holds exactly one CR LF per line, and only one that holds more is
// written again without the fields that fail the check.
void HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                    bool inKeep, std::string& outHead)
{
    const size_t lines = WriteAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, false, outHead);
    if (LineBreakBytes(outHead) != 2 * lines)
        (void)WriteAnswerHead(inFields, inStatus, inVersion, inLength, inKeep, true, outHead);
}

namespace {

std::string StatusAnswer(int inStatus)
{
    std::string reason = HTTPReasonPhrase(inStatus);
    std::string body = std::to_string(inStatus) + " " + reason + "\n";
    return "HTTP/1.1 " + std::to_string(inStatus) + " " + reason +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The largest answer another thread sends on a connection at once; a
// longer one goes out from the connection's thread.
constexpr size_t kMaxAnswerNow = 64 * 1024;

// The largest head buffer a connection keeps for its next answer.
constexpr size_t kMaxSpareHead = 4 * 1024;

// What the thread of a connection served on one thread waits on for the
// answers of the messages it sends, with the state of an exchange whose
// answer the answering thread may send itself. While such an answer may
// come, the wait watches the socket too: once the answer has gone out, the
// client's next request (or its close) wakes the connection's thread, and
// the answering thread wakes nobody. Bytes on the socket before the answer
// (a pipelined request, the peer's close) make the connection take the
// answer back, and the answering thread then leaves it alone.
// Thread rule: the connection's thread arms, waits and disarms; the
// answering thread claims (Claim) and wakes; the state goes from pending
// to exactly one of the two sides by compare-and-swap.
class VConnectionAnswerQueue final : public VMessageQueue {
public:
    enum EState : int32_t {
        kIdle,          // no answer may be sent by another thread
        kPending,       // the answering thread may claim the answer
        kTaken,         // the connection's thread writes the answer
        kSending,       // the answering thread is sending it
        kSent,          // sent whole: the answer's end wakes nobody
        kSentWatched,   // sent whole, and the connection's thread waits for the message's end
        kSentQuiet,     // sent whole, the message's end seen by the answering thread without a wake
        kHandedBack,    // the answering thread sent part of it (or none): the connection's thread sends the rest
    };

    explicit VConnectionAnswerQueue(int inSocket)
        : VMessageQueue(0), fSocket(inSocket), fEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {}
    ~VConnectionAnswerQueue() override
    {
        if (fEvent >= 0)
            ::close(fEvent);
    }
    bool Usable() const { return fEvent >= 0; }

    void Arm() { fState.store(kPending, std::memory_order_release); }
    // Ends the exchange: its last state.
    EState Disarm() { return EState(fState.exchange(kIdle, std::memory_order_acq_rel)); }
    // For the answering thread: true when it may send the answer (the
    // state is then kSending until Sent).
    bool Claim()
    {
        int32_t expected = kPending;
        return fState.compare_exchange_strong(expected, kSending, std::memory_order_acq_rel);
    }
    bool IsPending() const { return fState.load(std::memory_order_acquire) == kPending; }
    void Sent(bool inWhole) { fState.store(inWhole ? kSent : kHandedBack, std::memory_order_release); }

    void Wake() override
    {
        _CountWake();
        // A message whose answer went out whole ends without a wake: its
        // waiter looks again when the socket wakes it.
        int32_t expected = kSent;
        if (fState.compare_exchange_strong(expected, kSentQuiet, std::memory_order_acq_rel))
            return;
        const uint64_t one = 1;
        (void)!::write(fEvent, &one, sizeof one);
    }

    bool Wait(int32_t inTimeoutMs, uint32_t inSeenWakes) override
    {
        if (GetWakeCount() != inSeenWakes)
            return true;
        const int32_t state = fState.load(std::memory_order_acquire);
        pollfd fds[2] = {{fEvent, POLLIN, 0}, {fSocket, POLLIN, 0}};
        // While the answer may still go out from the answering thread, or
        // is going, its end may wake nobody: the client's next bytes will.
        const bool watchSocket = state == kPending || state == kSending || state == kSent;
        const int ready = ::poll(fds, watchSocket ? 2 : 1, inTimeoutMs < 0 ? -1 : inTimeoutMs);
        if (ready <= 0)
            return false;
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            (void)!::read(fEvent, &count, sizeof count);
        }
        if (watchSocket && fds[1].revents != 0)
            _OnSocketReady();
        return true;
    }

private:
    // Something came on the socket while an answer was awaited: before the
    // answer, the connection takes it back; after it, the connection's
    // thread asks to be woken at the message's end (it is near).
    void _OnSocketReady()
    {
        for (;;) {
            int32_t state = fState.load(std::memory_order_acquire);
            if (state == kPending) {
                if (fState.compare_exchange_weak(state, kTaken, std::memory_order_acq_rel))
                    return;
            } else if (state == kSent) {
                if (fState.compare_exchange_weak(state, kSentWatched, std::memory_order_acq_rel))
                    return;
            } else if (state == kSending) {
                std::this_thread::yield();   // a send under way: its end is a system call away
            } else {
                return;
            }
        }
    }

    int fSocket;
    int fEvent;
    std::atomic<int32_t> fState{kIdle};
};

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(VHTTPServerProject* inProject, Stream inStream, bool inSecured)
        : fProject(inProject), fStream(std::move(inStream)), fSecured(inSecured), fID(inProject->NextConnectionID())
    {
    }

    void Run()
    {
        auto self = this->shared_from_this();
        fProject->Track(self, [weak = std::weak_ptr<Session>(self)] {
            // A connection whose handler runs is closed once its answer
            // has gone (Done), not under the handler's writes.
            if (auto s = weak.lock())
                net::post(s->Executor(), [s] {
                    if (!s->fServing)
                        s->Close();
                });
        });
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kTLSHandshakeTimeoutSeconds));
            fStream.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec)
                    return self->Close();   // TLS garbage closes this connection only
                self->Read();
            });
        } else {
            Read();
        }
    }

    // Serves a plain connection on the calling thread until it ends: each
    // request is read, served and answered there, the next one awaited
    // within the keep-alive time-out.
    void RunBlocking()
    {
        static_assert(kPlain);
        auto self = this->shared_from_this();
        auto& socket = beast::get_lowest_layer(fStream).socket();
        beast::error_code ec;
        // The connection leaves the workers' reactor for one that never
        // runs: served here, its readiness would still wake a worker for
        // every request, with nothing for it to do.
        if (const auto local = socket.local_endpoint(ec); !ec) {
            const int fd = socket.release(ec);
            if (ec)
                return Close();
            tcp::socket quiet(fProject->fQuietIO);
            quiet.assign(local.protocol(), fd, ec);
            if (ec) {
                ::close(fd);
                return Close();
            }
            socket = std::move(quiet);
        }
        socket.non_blocking(true, ec);
        fDirect.emplace(socket);
        fAnswers = AdoptRef(new VConnectionAnswerQueue(socket.native_handle()));
        if (!fAnswers->Usable())
            fAnswers = nullptr;
        // The answers of this connection's messages wake its thread through
        // the queue, for as long as it serves the connection.
        VMessage::SetThreadAnswerQueue(fAnswers.Get());
        struct ThreadAnswerQueueReset {
            ~ThreadAnswerQueueReset() { VMessage::SetThreadAnswerQueue(nullptr); }
        } resetAtEnd;
        // The server's stop ends the wait for a next request; an answer
        // being written is finished first (only reading is shut).
        fProject->Track(self, [weak = std::weak_ptr<Session>(self)] {
            if (auto s = weak.lock())
                s->ShutReading();
        });
        // A connection taken while the server stopped is not served.
        if (!fProject->IsRunning())
            return Close();
        do {
            fNext = false;
            Read();
        } while (fNext && !fClosed);
        Close();
    }

    auto Executor() { return beast::get_lowest_layer(fStream).get_executor(); }

    void Close()
    {
        {
            std::lock_guard<std::mutex> g(fCloseMutex);
            if (fClosed)
                return;
            fClosed = true;
            beast::error_code ec;
            beast::get_lowest_layer(fStream).socket().shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(fStream).close();
        }
        fProject->Untrack(this);
    }

private:
    static constexpr bool kPlain = std::is_same_v<Stream, beast::tcp_stream>;

    // Whether the connection is served on one thread (see RunBlocking).
    bool Blocking() const { return fDirect.has_value(); }

    // Ends a blocking connection's wait for its next request, from any
    // thread.
    void ShutReading()
    {
        std::lock_guard<std::mutex> g(fCloseMutex);
        if (!fClosed)
            (void)::shutdown(beast::get_lowest_layer(fStream).socket().native_handle(), SHUT_RD);
    }

    // The synchronous stream of a blocking connection, its deadline set.
    VDeadlineSocket& Direct(int inTimeoutSeconds)
    {
        fDirect->SetTimeout(inTimeoutSeconds);
        return *fDirect;
    }

    // Writes at once on the calling thread (streamed answers).
    template <class Buffers>
    size_t WriteNow(const Buffers& inBuffers, beast::error_code& outError)
    {
        if (Blocking())
            return net::write(Direct(kBodyTimeoutSeconds), inBuffers, outError);
        return net::write(fStream, inBuffers, outError);
    }

    void Read()
    {
        fParser.emplace();
        fParser->header_limit(uint32_t(kMaxHeaderBlock));
        uint64_t max = fProject->fSettings.GetMaxIncomingDataSize();
        fParser->body_limit(max);
        int timeout = fRequests == 0 ? fProject->fSettings.GetHeaderTimeout() : fProject->fSettings.GetKeepAliveTimeout();
        if (timeout <= 0)
            timeout = 10;
        fStart = std::chrono::steady_clock::now();
        fBytesBefore = fBuffer.size();
        if (Blocking()) {
            VDeadlineSocket& direct = Direct(timeout);
            beast::error_code ec;
            const size_t n = http::read_header(direct, fBuffer, *fParser, ec);
            return OnHeader(ec, n);
        }
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(timeout));
        auto self = this->shared_from_this();
        http::async_read_header(fStream, fBuffer, *fParser, [self](beast::error_code ec, size_t n) {
            self->OnHeader(ec, n);
        });
    }

    void ReplyRawAndClose(int inStatus)
    {
        auto text = std::make_shared<std::string>(StatusAnswer(inStatus));
        if (Blocking()) {
            beast::error_code ec;
            (void)net::write(Direct(5), net::buffer(*text), ec);
            return Close();
        }
        auto self = this->shared_from_this();
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(5));
        net::async_write(fStream, net::buffer(*text), [self, text](beast::error_code, size_t) { self->Close(); });
    }

    void OnBody(beast::error_code inError, size_t inBytes)
    {
        fReceived += inBytes;
        if (inError) {
            if (inError == http::error::body_limit)
                return ReplyRawAndClose(413);
            if (inError == beast::error::timeout || inError == net::error::eof ||
                inError == http::error::end_of_stream || inError == net::error::connection_reset)
                return Close();
            return ReplyRawAndClose(400);
        }
        Dispatch();
    }

    // Serves the request read: on this thread for a blocking connection,
    // else on a thread of the connection pool, never on a worker: the
    // workers run the reactor of every other TLS connection.
    void Dispatch()
    {
        if (Blocking())
            return OnRequest();
        auto self = this->shared_from_this();
        fServing = true;
        if (!fProject->fConnectionPool || !fProject->fConnectionPool->SubmitWaiting([self] {
                if (!self->fProject->IsRunning()) {
                    self->fServing = false;
                    return self->OnExecutor([self] { self->Close(); });
                }
                self->OnRequest();
            })) {
            fServing = false;
            Close();
        }
    }

    // Runs the step on the connection's executor (a worker) when the
    // connection is served there, else at once.
    template <class Step>
    void OnExecutor(Step&& inStep)
    {
        if (Blocking())
            return inStep();
        net::post(Executor(), std::forward<Step>(inStep));
    }

    void OnHeader(beast::error_code ec, size_t inBytes)
    {
        fReceived = inBytes;
        if (ec) {
            if (ec == http::error::body_limit || ec == http::error::header_limit)
                return ReplyRawAndClose(StatusOfParseError(ec, *fParser));
            if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
                ec == net::error::operation_aborted || ec == net::error::connection_reset)
                return Close();
            return ReplyRawAndClose(400);
        }
        auto& req = fParser->get();
        if (int status = CheckRequestHeader(*fParser, fProject->fSettings.GetMaxIncomingDataSize()); status != 0)
            return ReplyRawAndClose(status);
        if (fParser->is_done())
            return Dispatch();
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        const bool expectsContinue = HTTPEqualNoCase(std::string(req[http::field::expect]), "100-continue");
        if (Blocking()) {
            beast::error_code ec2;
            if (expectsContinue && (void(net::write(Direct(kBodyTimeoutSeconds), net::buffer(kContinue), ec2)), ec2))
                return Close();
            const size_t n = http::read(Direct(kBodyTimeoutSeconds), fBuffer, *fParser, ec2);
            return OnBody(ec2, n);
        }
        auto self = this->shared_from_this();
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
        auto readBody = [self] {
            http::async_read(self->fStream, self->fBuffer, *self->fParser,
                             [self](beast::error_code ec2, size_t n) { self->OnBody(ec2, n); });
        };
        if (expectsContinue) {
            net::async_write(fStream, net::buffer(kContinue), [self, readBody](beast::error_code ec2, size_t) {
                if (ec2)
                    return self->Close();
                readBody();
            });
        } else {
            readBody();
        }
    }

    void OnRequest()
    {
        ++fRequests;
        auto req = fParser->release();
        fResponse = std::make_unique<VHTTPResponse>(fProject, fSecured, std::move(fSpareFields));
        VHTTPRequest& q = fResponse->fRequest;
        q.fMethod = std::string(req.method_string());
        q.fRawTarget = std::string(req.target());
        q.fVersion = req.version();
        q.fHeaders.Reserve(size_t(std::distance(req.begin(), req.end())));
        for (const auto& f : req)
            q.fHeaders.AddHeaderValue(std::string_view(f.name_string().data(), f.name_string().size()),
                                      std::string_view(f.value().data(), f.value().size()));
        q.fSpool = std::move(req.body());
        q.fBody = std::move(q.fSpool.fMemory);
        q.fBodyFile = q.fSpool.fFile;
        q.fBodySize = q.fSpool.fSize;
        // The connection's two ends do not change: read once, at its first
        // request.
        if (!fEndsRead) {
            fEndsRead = true;
            beast::error_code ec;
            auto& socket = beast::get_lowest_layer(fStream).socket();
            auto remote = socket.remote_endpoint(ec);
            if (!ec)
                fPeerIP = remote.address().to_string();
            auto local = socket.local_endpoint(ec);
            if (!ec) {
                fLocalIP = local.address().to_string();
                fLocalPort = local.port();
            }
        }
        q.fPeerIP = fPeerIP;
        q.fLocalIP = fLocalIP;
        q.fLocalPort = fLocalPort;
        (void)q.AsksToKeepConnection();   // here, not on the thread that answers
        if (!HTTPDecodeURLPath(q.fRawTarget, q.fPath, q.fQuery) || q.fPath.empty() || q.fPath.front() != '/') {
            fResponse->ReplyWithStatus(400);
            fResponse->fClose = true;
        } else {
            // Handlers may stream: the status and headers go first, then chunks.
            fResponse->fStreamWriter = [this](const void* inData, size_t inSize) { return StreamChunk(inData, inSize); };
            // The thread that completes the answer while this one waits
            // may send it itself, when nothing else is on the connection.
            if (fAnswers && fBuffer.size() == 0) {
                fAnswers->Arm();
                fResponse->fAnswerNow = [this] { return AnswerNow(); };
            }
            fProject->Serve(*fResponse);
        }
        fResponse->fStreamWriter = nullptr;
        fResponse->fAnswerNow = nullptr;
        const VConnectionAnswerQueue::EState answered = fAnswers ? fAnswers->Disarm() : VConnectionAnswerQueue::kIdle;
        if (answered == VConnectionAnswerQueue::kSent || answered == VConnectionAnswerQueue::kSentWatched ||
            answered == VConnectionAnswerQueue::kSentQuiet)
            return Done(fPrepared->fKeep);
        if (answered == VConnectionAnswerQueue::kHandedBack) {
            // The rest of what the other thread began to send.
            const std::array<net::const_buffer, 2> parts{net::buffer(fPrepared->fHead), net::buffer(fPrepared->fBody)};
            beast::buffers_suffix<std::array<net::const_buffer, 2>> rest(parts);
            rest.consume(fSent);
            beast::error_code wec;
            fSent += net::write(Direct(kBodyTimeoutSeconds), rest, wec);
            return Done(fPrepared->fKeep && !wec);
        }
        if (fResponse->fStreaming) {
            beast::error_code wec;
            if (!fResponse->fStreamFailed && !fRawStream)
                fSent += WriteNow(http::make_chunk_last(), wec);
            bool keep = !fResponse->fStreamFailed && !wec && fKeepStreaming;
            fServing = false;
            auto self = this->shared_from_this();
            OnExecutor([self, keep] { self->Done(keep); });
            return;
        }
        auto answer = std::make_shared<PreparedAnswer>(Prepare());
        const bool keep = answer->fKeep;
        fSent = 0;
        if (Blocking()) {
            const std::array<net::const_buffer, 2> parts{net::buffer(answer->fHead), net::buffer(answer->fBody)};
            beast::error_code wec;
            fSent = net::write(Direct(kBodyTimeoutSeconds), parts, wec);
            return Done(keep && !wec);
        }
        // The answer goes out from the connection's executor, the handler's
        // thread free again.
        fServing = false;
        auto self = this->shared_from_this();
        net::post(Executor(), [self, answer, keep] {
            const std::array<net::const_buffer, 2> parts{net::buffer(answer->fHead), net::buffer(answer->fBody)};
            beast::get_lowest_layer(self->fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
            net::async_write(self->fStream, parts, [self, answer, keep](beast::error_code ec2, size_t n) {
                self->fSent = n;
                self->Done(keep && !ec2);
            });
        });
    }

    struct PreparedAnswer {
        std::string fHead;
        std::string fBody;
        bool fKeep = false;
    };

    // The server's last fields of the answer served (see Finish), and the
    // answer's bytes.
    PreparedAnswer Prepare(const std::optional<VHTTPServerProject::AnswerChoice>& inChoice = std::nullopt)
    {
        PreparedAnswer answer;
        const VHTTPRequest& q = fResponse->fRequest;
        answer.fKeep = fProject->Finish(*fResponse, fRequests, inChoice);
        // An answer without a body has no length; HEAD gives the length of
        // the body it does not send.
        const int status = fResponse->fStatus;
        std::optional<uint64_t> length;
        if (status != 304 && status != 204 && status >= 200) {
            length = fResponse->fBody.size();
            if (q.fMethod != "HEAD")
                answer.fBody = std::move(fResponse->fBody);
        }
        const int version = fResponse->fVersion == 10 ? 10 : 11;
        // The head is written in the buffer of the connection's answer
        // before: no allocation once the connection has answered.
        answer.fHead = std::move(fSpareHead);
        try {
            HTTPAnswerHead(fResponse->fHeaders, status, version, length, answer.fKeep, answer.fHead);
        } catch (const std::exception&) {
            // A header no answer can carry (a field of 64 KB or more): the
            // client gets a server error without the handler's headers, and
            // the connection ends; the server goes on.
            fResponse->fHeaders = VHTTPHeader();
            fResponse->ReplyWithStatus(500);
            answer.fKeep = false;
            length = fResponse->fBody.size();
            answer.fBody = q.fMethod != "HEAD" ? std::move(fResponse->fBody) : std::string();
            HTTPAnswerHead(fResponse->fHeaders, 500, version, length, answer.fKeep, answer.fHead);
        }
        return answer;
    }

    // On the thread that has completed the answer while the connection's
    // thread waits (see VConnectionAnswerQueue): sends a whole, short
    // answer that keeps the connection, without waiting for the socket.
    // Any other answer, or one the socket does not take whole at once,
    // is left to the connection's thread (the part sent, if any, noted).
    bool AnswerNow()
    {
        VHTTPResponse& r = *fResponse;
        if (!fAnswers->IsPending() || !fProject->IsRunning() || r.fStreaming || !r.HasAnswer() || r.fFromFile ||
            r.fBody.size() > kMaxAnswerNow)
            return false;
        if (r.fStatus == 0)
            r.fStatus = 200;
        // A body to compress is compressed on the connection's thread, not
        // on the one that serves the requests of a whole session.
        if (!fProject->KeepsConnection(r, fRequests) || fProject->CompressionFor(r) != COMPRESSION_NONE ||
            !fAnswers->Claim())
            return false;
        // From here the answer is this thread's: made once, sent here, or
        // from the connection's thread where this one could not send it all.
        // Finish takes the two checks just made.
        fPrepared = Prepare(VHTTPServerProject::AnswerChoice{true, COMPRESSION_NONE});
        if (!fPrepared->fKeep) {
            fSent = 0;
            fAnswers->Sent(false);
            return false;
        }
        iovec parts[2] = {{fPrepared->fHead.data(), fPrepared->fHead.size()},
                          {fPrepared->fBody.data(), fPrepared->fBody.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const ssize_t n =
            ::sendmsg(beast::get_lowest_layer(fStream).socket().native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        fSent = n > 0 ? uint64_t(n) : 0;
        const bool whole = fSent == fPrepared->fHead.size() + fPrepared->fBody.size();
        if (whole)
            fAnswered = std::chrono::steady_clock::now();
        fAnswers->Sent(whole);
        return whole;
    }

    bool StreamChunk(const void* inData, size_t inSize)
    {
        if (fResponse->fStreamFailed)
            return false;
        beast::error_code ec;
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
        if (!fResponse->fStreaming) {
            if (fResponse->fStatus == 0)
                fResponse->fStatus = 200;
            fResponse->fHeaders.RemoveHeader("Content-Length");
            // An HTTP/1.0 client reads no chunks: its answer's body is the
            // bytes as they come, ended by closing the connection.
            fRawStream = fResponse->fRequest.fVersion == 10;
            if (!fRawStream)
                fResponse->fHeaders.SetHeaderValue("Transfer-Encoding", "chunked");
            fResponse->fCompressionAllowed = false;
            fKeepStreaming = fProject->Finish(*fResponse, fRequests) && !fRawStream;
            if (fRawStream)
                fResponse->fHeaders.SetHeaderValue("Connection", "close");
            std::string head = "HTTP/1.1 " + std::to_string(fResponse->fStatus) + " " +
                               HTTPReasonPhrase(fResponse->fStatus) + "\r\n" + fResponse->fHeaders.ToText() + "\r\n";
            fSent += WriteNow(net::buffer(head), ec);
            if (ec) {
                fResponse->fStreamFailed = true;
                return false;
            }
        }
        if (inSize == 0)
            return true;
        if (fRawStream)
            fSent += WriteNow(net::const_buffer(inData, inSize), ec);
        else
            fSent += WriteNow(http::make_chunk(net::const_buffer(inData, inSize)), ec);
        if (ec)
            fResponse->fStreamFailed = true;
        return !ec;
    }

    void Done(bool inKeep)
    {
        // An answer sent by another thread was done when it went out.
        const auto end = fAnswered.value_or(std::chrono::steady_clock::now());
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(end - fStart);
        fProject->LogExchange(*fResponse, fSent, fReceived, fID, elapsed.count());
        // The answer's fields leave their texts to the next answer's.
        fSpareFields = std::move(fResponse->fHeaders);
        fSpareFields.ClearKeepingRoom(kAnswerFieldsRoom, kMaxKeptFieldBytes);
        fResponse.reset();
        // A usual head's buffer is kept for the next answer; a large one is
        // not held by an idle connection.
        if (fPrepared && fPrepared->fHead.capacity() <= kMaxSpareHead)
            fSpareHead = std::move(fPrepared->fHead);
        fPrepared.reset();
        fAnswered.reset();
        if (!inKeep || !fProject->IsRunning())
            Close();
        else if (Blocking())
            fNext = true;   // RunBlocking reads the next request
        else
            Read();
    }

    VHTTPServerProject* fProject;
    Stream fStream;
    bool fSecured;
    uint64_t fID;
    beast::flat_buffer fBuffer{kMaxHeaderBlock};
    std::optional<http::request_parser<SpooledBody>> fParser;
    std::unique_ptr<VHTTPResponse> fResponse;
    int fRequests = 0;
    bool fEndsRead = false;   // fPeerIP, fLocalIP and fLocalPort read from the socket
    std::string fPeerIP;
    std::string fLocalIP;
    uint16_t fLocalPort = 0;
    std::mutex fCloseMutex;   // fClosed and the socket's end, against ShutReading
    bool fClosed = false;
    std::optional<VDeadlineSocket> fDirect;   // a blocking connection's stream
    // What a blocking connection's thread waits on for answers; the answer
    // sent (or begun) by the answering thread, and when it went out.
    VRefPtr<VConnectionAnswerQueue> fAnswers;
    std::optional<PreparedAnswer> fPrepared;
    std::string fSpareHead;   // the buffer of the last head sent, for the next
    VHTTPHeader fSpareFields;   // the last answer's fields emptied, for the next
    std::optional<std::chrono::steady_clock::time_point> fAnswered;
    bool fNext = false;                       // a blocking connection reads another request
    bool fKeepStreaming = false;
    bool fRawStream = false;             // the streamed answer goes unchunked (an HTTP/1.0 request)
    std::atomic<bool> fServing{false};   // a pool thread runs the handler of a worker-served connection
    uint64_t fSent = 0;
    uint64_t fReceived = 0;
    size_t fBytesBefore = 0;
    std::chrono::steady_clock::time_point fStart;
};

VError VHTTPServerProject::_OpenAcceptor(std::unique_ptr<tcp::acceptor>& outAcceptor, int inGivenSocket,
                                         const std::string& inAddress, int inPort, std::atomic<uint16_t>& outBound)
{
    beast::error_code ec;
    // On a strand of its own: its accepts run there, one after the other on
    // whichever worker, and so does the close of a stop.
    auto acceptor = std::make_unique<tcp::acceptor>(net::make_strand(*fIO));
    if (inGivenSocket >= 0) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ::getsockname(inGivenSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        acceptor->assign(addr.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), inGivenSocket, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(ec.message().c_str()));
    } else {
        net::ip::address address = inAddress.empty() ? net::ip::address(net::ip::address_v6::any())
                                                     : net::ip::make_address(inAddress, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(("bad listening address " + inAddress).c_str()));
        tcp::endpoint endpoint(address, static_cast<uint16_t>(inPort));
        acceptor->open(endpoint.protocol(), ec);
        if (ec && inAddress.empty()) {
            // No IPv6 stack: the IPv4 any-address.
            endpoint = tcp::endpoint(net::ip::address_v4::any(), static_cast<uint16_t>(inPort));
            ec.clear();
            acceptor->open(endpoint.protocol(), ec);
        }
        if (!ec && endpoint.protocol() == tcp::v6())
            acceptor->set_option(net::ip::v6_only(false), ec);
        ec.clear();
        acceptor->set_option(net::socket_base::reuse_address(true), ec);
        acceptor->bind(endpoint, ec);
        if (ec) {
            std::string message = "cannot listen on port " + std::to_string(inPort) + ": " + ec.message();
            if (ec == net::error::access_denied && inPort < 1024) {
                message += " (a port below 1024 needs the capability: setcap cap_net_bind_service=+ep on the "
                           "executable)";
                return vThrowError(VE_HTTP_LOW_PORT_DENIED, VString(message.c_str()));
            }
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(message.c_str()));
        }
        acceptor->listen(net::socket_base::max_listen_connections, ec);
        if (ec)
            return vThrowError(VE_HTTP_CANNOT_BIND, VString(ec.message().c_str()));
    }
    outBound = acceptor->local_endpoint(ec).port();
    outAcceptor = std::move(acceptor);
    return VE_OK;
}

VError VHTTPServerProject::_SetUpTLS()
{
    namespace fs = std::filesystem;
    fs::path folder = fSettings.GetSSLCertificatesFolderPath();
    fs::path cert = folder / "cert.pem", key = folder / "key.pem", dh = folder / "dhparams.pem";
    std::error_code fec;
    // Each message names the file at fault, with its path.
    const auto refuse = [](const std::string& inWhat, const fs::path& inFile, const std::string& inWhy) {
        return vThrowError(VE_HTTP_TLS_SETUP, VString((inWhat + " \"" + inFile.string() + "\" " + inWhy).c_str()));
    };
    if (folder.empty())
        return vThrowError(VE_HTTP_TLS_SETUP, VString("no certificates folder is set for HTTPS"));
    if (!fs::exists(cert, fec))
        return refuse("the certificate file", cert, "is missing");
    if (!fs::exists(key, fec))
        return refuse("the key file", key, "is missing");
    auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
    beast::error_code ec;
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                             ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                         ec);
    context->use_certificate_chain_file(cert.native(), ec);
    if (ec)
        return refuse("the certificate file", cert, "cannot be used: " + ec.message());
    context->use_private_key_file(key.native(), ssl::context::pem, ec);
    if (ec)
        return refuse("the key file", key, "cannot be used with the certificate: " + ec.message());
    // The folder's parameters when they pass the check, else the process's
    // default ones (made in the background), else the library's own.
    std::string parameters;
    if (fs::exists(dh, fec)) {
        std::ifstream in(dh, std::ios::binary);
        parameters.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!SslFramework::CheckDHparams(parameters, false))
            parameters.clear();
    }
    if (parameters.empty())
        parameters = SslFramework::GetDefaultDHparams();
    if (!parameters.empty())
        (void)SslFramework::ApplyDHparams(context->native_handle(), parameters);
    if (!SslFramework::ApplyCipherList(context->native_handle()))
        return vThrowError(VE_HTTP_TLS_SETUP, VString("no cipher of the cipher list can be used"));
    fTLS = std::move(context);
    return VE_OK;
}

void VHTTPServerProject::_Accept(tcp::acceptor* inAcceptor, bool inTLS)
{
    inAcceptor->async_accept(net::make_strand(*fIO), [this, inAcceptor, inTLS](beast::error_code ec, tcp::socket socket) {
        if (ec) {
            if (ec == net::error::operation_aborted || !inAcceptor->is_open())
                return;
        } else if (fEnabled) {
            socket.set_option(tcp::no_delay(true), ec);
            if (inTLS) {
                std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                    this, beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *fTLS), true)
                    ->Run();
            } else {
                auto session =
                    std::make_shared<Session<beast::tcp_stream>>(this, beast::tcp_stream(std::move(socket)), false);
                // A thread of its own when the pool has one for connections,
                // else the workers.
                if (fBlockingConnections.fetch_add(1) >= kMaxConnectionThreads || !fConnectionPool ||
                    !fConnectionPool->Submit([this, session] {
                        session->RunBlocking();
                        --fBlockingConnections;
                    })) {
                    --fBlockingConnections;
                    session->Run();
                }
            }
        }
        _Accept(inAcceptor, inTLS);
    });
}

VError VHTTPServerProject::Start()
{
    std::lock_guard<std::mutex> g(fStateMutex);
    if (fRunning)
        return VE_OK;
    bool http = IsHTTPEnabled(), https = IsHTTPSEnabled();
    if (!http && !https)
        return vThrowError(VE_HTTP_CANNOT_BIND, VString("neither HTTP nor HTTPS is enabled"));
    // The patterns of the handlers, compiled for this run.
    {
        std::unique_lock<std::shared_mutex> h(fHandlersMutex);
        for (auto& entry : fHandlers) {
            entry->fPatterns.clear();
            entry->fMatchers.clear();
            entry->fLocks.clear();
            entry->fHandler->GetPatterns(&entry->fPatterns);
            for (const auto& p : entry->fPatterns) {
                entry->fMatchers.emplace_back(VRegexMatcher::Create(p), false);
                entry->fLocks.push_back(std::make_unique<std::mutex>());
            }
        }
        fHandlersStamp = NewHandlersStamp();
    }
    fIO = std::make_unique<net::io_context>();
    VError err = VE_OK;
    if (https)
        err = _SetUpTLS();
    if (err == VE_OK && http)
        err = _OpenAcceptor(fHTTPAcceptor, fGivenHTTPSocket, fSettings.GetListeningAddress(), fSettings.GetListeningPort(),
                            fBoundHTTPPort);
    if (err == VE_OK && https)
        err = _OpenAcceptor(fHTTPSAcceptor, fGivenHTTPSSocket, fSettings.GetListeningAddress(),
                            fSettings.GetListeningSSLPort(), fBoundHTTPSPort);
    if (err != VE_OK) {
        fHTTPAcceptor.reset();
        fHTTPSAcceptor.reset();
        fTLS.reset();
        fIO.reset();
        fBoundHTTPPort = fBoundHTTPSPort = 0;
        return err;
    }
    // The given sockets now belong to the acceptors.
    fGivenHTTPSocket = fGivenHTTPSSocket = -1;
    fLog.Configure(fSettings);
    Component().GetCache().SetEnabled(fSettings.GetEnableCache());
    Component().GetCache().SetMaxSize(fSettings.GetCacheMaxSize());
    Component().GetCache().SetCachedObjectMaxSize(fSettings.GetCachedObjectMaxSize());
    fConnectionPool = std::make_unique<VWorkerPool>(0, kIdleConnectionThreads, kConnectionThreadIdleSeconds, 1,
                                                    kMaxConnectionThreads + kMaxHandlerThreads, 0, false);
    if (fHTTPAcceptor)
        _Accept(fHTTPAcceptor.get(), false);
    if (fHTTPSAcceptor)
        _Accept(fHTTPSAcceptor.get(), true);
    fRunning = true;
    fStartTime = VTime::Now();
    int workers = std::clamp(fSettings.GetWorkerCount(), 1, 256);
    for (int i = 0; i < workers; ++i)
        fWorkers.emplace_back([io = fIO.get()] { io->run(); });
    if (fListener)
        fListener(true);
    return VE_OK;
}

VError VHTTPServerProject::Stop()
{
    std::unique_lock<std::mutex> g(fStateMutex);
    if (!fRunning)
        return VE_OK;
    fRunning = false;
    for (tcp::acceptor* acceptor : {fHTTPAcceptor.get(), fHTTPSAcceptor.get()}) {
        if (acceptor != nullptr)
            net::post(acceptor->get_executor(), [acceptor] {
                beast::error_code ec;
                acceptor->close(ec);
            });
    }
    {
        std::lock_guard<std::mutex> c(fConnectionsMutex);
        for (auto& [key, value] : fConnections)
            value.second();
    }
    // Connections finish their current answer; then the workers leave.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            std::lock_guard<std::mutex> c(fConnectionsMutex);
            if (fConnections.empty())
                break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fIO->stop();
    for (auto& t : fWorkers)
        if (t.joinable())
            t.join();
    fWorkers.clear();
    // The connection threads end with their connections; their sockets
    // belong to the I/O context, which goes below.
    if (fConnectionPool) {
        fConnectionPool->Stop();
        fConnectionPool.reset();
    }
    {
        std::lock_guard<std::mutex> c(fConnectionsMutex);
        fConnections.clear();
    }
    fHTTPAcceptor.reset();
    fHTTPSAcceptor.reset();
    fIO.reset();
    fTLS.reset();
    fBoundHTTPPort = fBoundHTTPSPort = 0;
    auto listener = fListener;
    g.unlock();
    if (listener)
        listener(false);
    return VE_OK;
}

}   // namespace

IHTTPServerComponent* GetHTTPServerComponent() { return &Component(); }

int HTTPReadRequestFromBytes(const std::string& inBytes, uint64_t inMaxBody, VHTTPParsedRequest& outRequest)
{
    http::request_parser<http::string_body> parser;
    parser.header_limit(uint32_t(kMaxHeaderBlock));
    parser.body_limit(inMaxBody);
    parser.eager(false);
    beast::error_code ec;
    size_t used = parser.put(net::buffer(inBytes), ec);
    if (ec == http::error::need_more && !parser.is_header_done())
        return 1;
    if (ec && ec != http::error::need_more)
        return StatusOfParseError(ec, parser);
    if (int status = CheckRequestHeader(parser, inMaxBody); status != 0)
        return status;
    parser.eager(true);
    while (!parser.is_done() && used < inBytes.size()) {
        size_t n = parser.put(net::buffer(inBytes.data() + used, inBytes.size() - used), ec);
        if (ec == http::error::need_more)
            return 1;
        if (ec)
            return StatusOfParseError(ec, parser);
        if (n == 0)
            break;
        used += n;
    }
    if (!parser.is_done())
        return 1;
    auto& req = parser.get();
    outRequest.fMethod = std::string(req.method_string());
    outRequest.fTarget = std::string(req.target());
    outRequest.fHeaders.Clear();
    for (const auto& f : req)
        outRequest.fHeaders.AddHeaderValue(std::string(f.name_string()), std::string(f.value()));
    outRequest.fBody = req.body();
    return 0;
}

}  // namespace ovak
