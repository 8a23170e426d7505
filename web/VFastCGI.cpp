/*
 * Speaks the client side of FastCGI over one socket that is kept between requests. A request is
 * collected in members, turned into one byte string of records, written, and answered by records
 * read until the end record for its ID. BeginRequest has to come first, because it clears the
 * variables and input gathered so far; SendRequest then connects if needed, runs the whole
 * exchange and forgets the request, leaving only the results. Any failure that leaves the byte
 * stream in doubt closes the socket, so the next request starts on a new one. Request IDs come
 * from a counter shared by all clients under its own lock.
 */
#include "web/detail/VFastCGI.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/network/VServerNetTools.h"
#include "platform/network/IHTTPServer.h"

namespace ovak {

namespace {

// The first, third and fourth are sent and the others are accepted in an answer; _ReceiveResults
// refuses a record of any other type.
enum : uint8_t {
    kBeginRequest = 1,
    kEndRequest = 3,
    kParams = 4,
    kStdIn = 5,
    kStdOut = 6,
    kStdErr = 7,
    kGetValuesResult = 10,
};
constexpr uint8_t kVersion = 1;
constexpr uint8_t kKeepConnection = 1;
// Longest single wait for input; the response deadline is checked again after each one.
constexpr int kReadWaitMs = 200;
constexpr size_t kReadChunk = 8192;
constexpr int kConnectAttempts = 41;

std::mutex sMutexForUniqueID;
uint16_t sUniqueID = 0;

// Writes the eight bytes that precede a record's content, with numbers high byte first: ID 258
// becomes 1, 2. The padding length is 0, so the next record must follow the content directly.
void AppendHeader(std::string& ioBytes, uint8_t inType, uint16_t inID, uint16_t inLength)
{
    const char header[8] = {char(kVersion),
                            char(inType),
                            char(inID >> 8),
                            char(inID & 0xFF),
                            char(inLength >> 8),
                            char(inLength & 0xFF),
                            0,
                            0};
    ioBytes.append(header, 8);
}

// Lengths below 128 take one byte. Longer ones take four, with the top bit of the first set as the
// mark: 200 becomes 0x80, 0, 0, 0xC8. ReadNameOrValueLength is the reverse.
void AppendLength(std::string& ioBytes, size_t inLength)
{
    if (inLength < 128) {
        ioBytes.push_back(char(inLength));
    } else {
        ioBytes.push_back(char(((inLength >> 24) & 0x7F) | 0x80));
        ioBytes.push_back(char((inLength >> 16) & 0xFF));
        ioBytes.push_back(char((inLength >> 8) & 0xFF));
        ioBytes.push_back(char(inLength & 0xFF));
    }
}

// Appends a stream's content in records of at most 65535 bytes.
void AppendStream(std::string& ioBytes, uint8_t inType, uint16_t inID, const std::string& inContent)
{
    // 70000 bytes give records of 65535 and 4465 bytes, since a record's length field has 16 bits.
    for (size_t at = 0; at < inContent.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, inContent.size() - at);
        AppendHeader(ioBytes, inType, inID, uint16_t(n));
        ioBytes.append(inContent, at, n);
    }
    // The empty record ends the stream. It is written even for empty content, because the
    // responder waits for it.
    AppendHeader(ioBytes, inType, inID, 0);
}

// Falls back to the loopback address when no interface address is found, so the default variables
// get an address either way.
std::string FirstHostAddress()
{
    std::vector<VString> addresses;
    return GetInetInterfaceInfo(&addresses) > 0 ? addresses.front().ToStdString()
                                                : ServerNetTools::GetLoopbackIP().ToStdString();
}

// Joins bytes high byte first: 1, 2 gives 258. At most four bytes fit the result.
uint32_t ReadBE(const unsigned char* inBytes, int inCount)
{
    uint32_t value = 0;
    for (int i = 0; i < inCount; ++i)
        value = (value << 8) | inBytes[i];
    return value;
}

// One name or value of a pair: false when the bytes end first.
bool ReadNameOrValueLength(const unsigned char*& ioAt, const unsigned char* inEnd, uint32_t& outLength)
{
    // On failure ioAt is left where it was; on success it stands just after the length.
    if (ioAt >= inEnd)
        return false;
    if ((*ioAt & 0x80) == 0) {
        outLength = *ioAt++;
        return true;
    }
    if (inEnd - ioAt < 4)
        return false;
    outLength = ReadBE(ioAt, 4) & 0x7FFFFFFFu;
    ioAt += 4;
    return true;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

VFastCGI::VFastCGI() { _DefineDefaultEnvirVariables(); }

VFastCGI::~VFastCGI() { CloseConnexion(); }

// Runs from 1 to 65535 and then starts again at 1. ID 0 is skipped because FastCGI reserves it for
// records that belong to no request.
uint16_t VFastCGI::NewUniqueID()
{
    std::lock_guard<std::mutex> lock(sMutexForUniqueID);
    sUniqueID = sUniqueID == 65535 ? 1 : uint16_t(sUniqueID + 1);
    return sUniqueID;
}

// Values sent with each request unless the request sets the same name itself. The port entries are
// copies of fPort, which is why SetServerPort has to write them again.
void VFastCGI::_DefineDefaultEnvirVariables()
{
    std::string software = GetHTTPServerComponent() != nullptr ? GetHTTPServerComponent()->GetServerSignature() : "";
    const std::string address = FirstHostAddress();
    fDefaults = {
        {"SERVER_SOFTWARE", software},
        {"SERVER_PROTOCOL", "HTTP/1.1"},
        {"GATEWAY_INTERFACE", "CGI/1.1"},
        {"SERVER_NAME", "localhost"},
        {"SERVER_ADDR", address},
        {"REMOTE_ADDR", address},
        {"REMOTE_HOST", address},
        {"SERVER_PORT", std::to_string(fPort)},
        {"REMOTE_PORT", std::to_string(fPort)},
        {"SERVER_PORT_SECURE", "0"},
        {"HTTP_ACCEPT", "*/*"},
        {"HTTP_HOST", "localhost"},
        {"HTTPS", "off"},
        {"REQUEST_METHOD", "GET"},
        {"CONTENT_LENGTH", "0"},
    };
}

void VFastCGI::SetServerPort(uint16_t inPort)
{
    fPort = inPort;
    fDefaults["SERVER_PORT"] = std::to_string(inPort);
    fDefaults["REMOTE_PORT"] = std::to_string(inPort);
}

// Results of the previous request are dropped here too, so they must be fetched before the next
// one begins.
void VFastCGI::BeginRequest(uint16_t inRequestID, uint16_t inRole)
{
    CleanupRequest(false);
    fRequestID = inRequestID;
    fRole = inRole;
}

// With inKeepResults the output and statuses stay readable through GetResults while the request's
// own data goes.
void VFastCGI::CleanupRequest(bool inKeepResults)
{
    fRequestID = 0;
    fRole = 0;
    fEnvironment.clear();
    fStdIn.clear();
    if (!inKeepResults) {
        fStdOut.clear();
        fStdErr.clear();
        fAppStatus = 0;
        fProtocolStatus = 0;
    }
}

// An empty name is ignored, and a name given twice keeps its last value.
void VFastCGI::AddEnvironmentVariable(const std::string& inName, const std::string& inValue)
{
    if (!inName.empty())
        fEnvironment[inName] = inValue;
}

void VFastCGI::AddEnvironmentVariables(const VFastCGIVariables& inVariables)
{
    for (const auto& [name, value] : inVariables)
        AddEnvironmentVariable(name, value);
}

// Replaces earlier input; null or a length of 0 or less leaves it empty. CONTENT_LENGTH is not
// touched, so a caller that sends a body supplies that variable itself.
void VFastCGI::SetStdIn(const void* inData, int64_t inLength)
{
    fStdIn.clear();
    if (inData != nullptr && inLength > 0)
        fStdIn.assign(static_cast<const char*>(inData), size_t(inLength));
}

// Lays out the begin record, the variables, their empty end record and then the input stream. It
// raises no error itself: the caller pushes the returned code. After a failure outBytes holds only
// the start of a request.
VError VFastCGI::BuildRequest(std::string& outBytes) const
{
    outBytes.clear();
    AppendHeader(outBytes, kBeginRequest, fRequestID, 8);
    // The role takes two bytes and the flag one; the flag asks the responder to leave the
    // connection open after its answer, which lets fSocket serve the next request.
    const char body[8] = {char(fRole >> 8), char(fRole & 0xFF), char(kKeepConnection), 0, 0, 0, 0, 0};
    outBytes.append(body, 8);
    // Defaults are copied first and then overwritten, so a request's REQUEST_METHOD of "POST"
    // replaces "GET" for that request without changing fDefaults.
    VFastCGIVariables all = fDefaults;
    for (const auto& [name, value] : fEnvironment)
        all[name] = value;
    std::string pairs;
    for (const auto& [name, value] : all) {
        AppendLength(pairs, name.size());
        AppendLength(pairs, value.size());
        pairs += name;
        pairs += value;
    }
    // All pairs travel in a single record, so together they must fit its 16-bit length; the check
    // has to stay ahead of the cast below.
    if (pairs.size() > 65535)
        return VE_FCGI_TOO_LONG;
    if (!pairs.empty()) {
        AppendHeader(outBytes, kParams, fRequestID, uint16_t(pairs.size()));
        outBytes += pairs;
    }
    AppendHeader(outBytes, kParams, fRequestID, 0);
    AppendStream(outBytes, kStdIn, fRequestID, fStdIn);
    return VE_OK;
}

// Adds the address or socket path and the port to the pushed error, and returns the code so that
// callers can return it directly.
VError VFastCGI::_ThrowErrorWithFullDescription(VError inCode, const char* inContext) const
{
    auto* error = new VErrorBase(inCode);
    error->SetString("context", VString(inContext != nullptr && *inContext != 0 ? inContext : "FastCGI module"));
    VString where;
    where.FromStdString(fSocketPath.empty() ? fAddress.ToStdString() : fSocketPath);
    error->SetString("ip", where);
    error->SetLong("port", fPort);
    _PushRetainedError(error);
    return inCode;
}

// Does nothing when a connection is already open. Otherwise a socket path takes precedence over
// address and port, and on success fSocket owns the descriptor.
VError VFastCGI::_OpenConnexion()
{
    if (fSocket >= 0)
        return VE_OK;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        int fd = -1;
        if (!fSocketPath.empty()) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The path must fit with its terminating zero; another attempt could not change that,
            // so the loop ends.
            if (fSocketPath.size() >= sizeof address.sun_path)
                break;
            std::memcpy(address.sun_path, fSocketPath.c_str(), fSocketPath.size() + 1);
            // A listener whose queue is full refuses at once (EAGAIN) instead
            // of keeping the caller waiting: it is asked again until the
            // connection time-out.
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const int64_t deadline = NowMs() + fConnectTimeout;
            int rc = -1;
            while (fd >= 0 && (rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address)) != 0 &&
                   errno == EAGAIN && NowMs() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Blocking mode is restored once connected, because the send time limit only has an
            // effect on a blocking socket.
            if (rc == 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                fSocket = fd;
                return VE_OK;
            }
            if (fd >= 0 && errno == EAGAIN) {
                ::close(fd);
                break;   // the whole time-out has passed
            }
        } else {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const std::string port = std::to_string(fPort);
            // Port 0 means no port was set, and no lookup is made. A name may resolve to several
            // addresses, which are tried in turn until one connects.
            if (fPort != 0 && ::getaddrinfo(fAddress.ToStdString().c_str(), port.c_str(), &hints, &found) == 0) {
                for (addrinfo* a = found; a != nullptr && fSocket < 0; a = a->ai_next) {
                    fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                    if (fd < 0)
                        continue;
                    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
                    // A non-blocking connect normally reports EINPROGRESS and finishes later. The
                    // socket also becomes writable when the connect fails, so SO_ERROR is read to
                    // tell the two apart.
                    if (rc != 0 && errno == EINPROGRESS) {
                        pollfd p{fd, POLLOUT, 0};
                        int soError = 0;
                        socklen_t len = sizeof soError;
                        rc = ::poll(&p, 1, fConnectTimeout) == 1 &&
                                     ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0
                                 ? 0
                                 : -1;
                    }
                    if (rc == 0) {
                        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                        fSocket = fd;
                        // Ownership has passed to fSocket; clearing fd keeps the close after the
                        // branches from touching it.
                        fd = -1;
                    } else {
                        ::close(fd);
                        fd = -1;
                    }
                }
                ::freeaddrinfo(found);
            }
            if (fSocket >= 0)
                return VE_OK;
        }
        // Releases the Unix socket of a failed attempt; the address branch leaves -1 here.
        if (fd >= 0)
            ::close(fd);
    }
    return vThrowError(VE_FCGI_NO_CONNECTION);
}

// The limit is set in milliseconds and split for timeval: 2500 gives 2 seconds and 500000
// microseconds. It belongs to the socket, so each new connection needs it again.
void VFastCGI::_LimitSends()
{
    // A responder that stops reading cannot hold a request's writes for
    // longer than its answer may take.
    timeval limit{fResponseTimeout / 1000, (fResponseTimeout % 1000) * 1000};
    (void)::setsockopt(fSocket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Expects _OpenConnexion to have succeeded.
VError VFastCGI::_SendRequest(const std::string& inBytes)
{
    if (fSocket < 0)
        return vThrowError(VE_FCGI_NO_CONNECTION);
    auto writeAll = [this, &inBytes]() {
        _LimitSends();
        size_t sent = 0;
        while (sent < inBytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process. A send may take only part of the bytes, so the loop goes
            // on from what was accepted.
            const ssize_t n = ::send(fSocket, inBytes.data() + sent, inBytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                return false;
            }
            sent += size_t(n);
        }
        return true;
    };
    if (writeAll())
        return VE_OK;
    // The kept connection may have been closed by the peer: once more on a new one.
    CloseConnexion();
    // Marks that the request was written again from its first byte.
    fResent = true;
    if (_OpenConnexion() == VE_OK && writeAll())
        return VE_OK;
    return vThrowError(VE_FCGI_IO, VString("the request could not be written"));
}

// Collects bytes in pending and takes complete records from its front, until the end record of
// this request arrives. Records that carry another request's ID are stepped over.
VError VFastCGI::_ReceiveResults()
{
    if (fSocket < 0)
        return vThrowError(VE_FCGI_NO_CONNECTION);
    // One deadline covers the whole answer; arriving data does not extend it.
    const int64_t deadline = NowMs() + fResponseTimeout;
    std::string pending;   // bytes of records not yet complete
    size_t received = 0;
    for (;;) {
        // Whole records are taken as they arrive.
        size_t at = 0;
        while (pending.size() - at >= 8) {
            const auto* h = reinterpret_cast<const unsigned char*>(pending.data() + at);
            if (h[0] != kVersion)
                return vThrowError(VE_FCGI_BAD_VERSION);
            const uint8_t type = h[1];
            if (type != kEndRequest && type != kStdOut && type != kStdErr && type != kGetValuesResult)
                return vThrowError(VE_FCGI_BAD_TYPE);
            const uint16_t id = uint16_t(ReadBE(h + 2, 2));
            const size_t length = ReadBE(h + 4, 2), padding = h[6];
            // A header with length 5 and padding 3 needs 16 bytes in all. Until they are there, at
            // stays on the header and the record is tried again after the next read.
            if (pending.size() - at - 8 < length + padding)
                break;
            const unsigned char* content = h + 8;
            at += 8 + length + padding;
            if (type == kStdOut && id == fRequestID) {
                fStdOut.append(reinterpret_cast<const char*>(content), length);
            } else if (type == kStdErr && id == fRequestID) {
                fStdErr.append(reinterpret_cast<const char*>(content), length);
            } else if (type == kGetValuesResult) {
                const unsigned char* p = content;
                const unsigned char* end = content + length;
                while (p < end) {
                    uint32_t nameLength = 0, valueLength = 0;
                    // Both lengths come from the peer, so their sum is compared with the bytes
                    // left before either string is built.
                    if (!ReadNameOrValueLength(p, end, nameLength) || !ReadNameOrValueLength(p, end, valueLength) ||
                        uint64_t(end - p) < uint64_t(nameLength) + valueLength || nameLength == 0)
                        return vThrowError(VE_FCGI_IO, VString("a name-value pair is cut short"));
                    fEnvironment[std::string(reinterpret_cast<const char*>(p), nameLength)] =
                        std::string(reinterpret_cast<const char*>(p + nameLength), valueLength);
                    p += nameLength + valueLength;
                }
            } else if (type == kEndRequest && id == fRequestID) {
                // Four bytes of application status are followed by one of protocol status; the
                // last three are not read.
                if (length < 8)
                    return vThrowError(VE_FCGI_IO, VString("the end record is cut short"));
                fAppStatus = int32_t(ReadBE(content, 4));
                fProtocolStatus = content[4];
                return VE_OK;
            }
        }
        // Drops the records already handled and keeps the incomplete tail.
        pending.erase(0, at);
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            // Two errors are pushed, but the time-out code is returned because SendRequest treats
            // it apart.
            vThrowError(VE_FCGI_TIMEOUT);
            vThrowError(VE_FCGI_IO);
            return VE_FCGI_TIMEOUT;
        }
        pollfd p{fSocket, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<int64_t>(left, kReadWaitMs)));
        if (ready < 0 && errno != EINTR)
            return vThrowError(VE_FCGI_IO);
        if (ready <= 0)
            continue;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(fSocket, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // The responder closed the connection before the end record.
            CloseConnexion();
            return vThrowError(VE_FCGI_IO, VString("the connection closed before the end of the answer"));
        }
        // Counts everything read, record headers and padding included, so the limit also holds for
        // an answer made of records that are skipped.
        received += size_t(n);
        if (received > fMaxResponseBytes) {
            CloseConnexion();
            return vThrowError(VE_FCGI_IO, VString("the answer is larger than the client accepts"));
        }
        pending.append(chunk, size_t(n));
    }
}

// Whatever the cause, a failure returns VE_FCGI_REQUEST_FAILED; the specific error was pushed
// before it. Null output pointers are allowed.
VError VFastCGI::SendRequest(std::string* outStdOut, std::string* outStdErr, int32_t* outAppStatus,
                             int32_t* outProtocolStatus)
{
    fStdOut.clear();
    fStdErr.clear();
    fAppStatus = 0;
    fProtocolStatus = 0;
    fResent = false;
    std::string bytes;
    VError error = BuildRequest(bytes);
    if (error != VE_OK)
        (void)vThrowError(error);
    else if (bytes.size() > kFastCGIMaxRequestBytes)
        error = vThrowError(VE_FCGI_TOO_LONG);
    if (error == VE_OK)
        error = _OpenConnexion();
    if (error == VE_OK)
        error = _SendRequest(bytes);
    if (error == VE_OK)
        error = _ReceiveResults();
    if (error != VE_OK && error != VE_FCGI_TIMEOUT && error != VE_FCGI_NO_CONNECTION) {
        // The answer of a broken exchange can no longer be told apart from
        // the next one on the same connection.
        CloseConnexion();
    }
    // After a time-out the partial output is discarded, whereas other failures hand out what had
    // arrived. Closing the socket keeps a late answer from being read as the next request's.
    if (error == VE_FCGI_TIMEOUT) {
        fStdOut.clear();
        fStdErr.clear();
        CloseConnexion();
    }
    // Results are copied out even on failure.
    GetResults(outStdOut, outStdErr, outAppStatus, outProtocolStatus);
    CleanupRequest(true);
    if (error != VE_OK)
        return _ThrowErrorWithFullDescription(VE_FCGI_REQUEST_FAILED, "SendRequest");
    return VE_OK;
}

void VFastCGI::GetResults(std::string* outStdOut, std::string* outStdErr, int32_t* outAppStatus,
                          int32_t* outProtocolStatus) const
{
    if (outStdOut != nullptr)
        *outStdOut = fStdOut;
    if (outStdErr != nullptr)
        *outStdErr = fStdErr;
    if (outAppStatus != nullptr)
        *outAppStatus = fAppStatus;
    if (outProtocolStatus != nullptr)
        *outProtocolStatus = fProtocolStatus;
}

// Can be called repeatedly, since -1 marks a closed connection and makes _OpenConnexion connect
// anew.
void VFastCGI::CloseConnexion()
{
    if (fSocket >= 0) {
        ::close(fSocket);
        fSocket = -1;
    }
}

}   // namespace ovak
