// The client TCP end point (see VTCPEndPoint.h): non-blocking sockets, each
// wait a poll with the time left, and OpenSSL on the same descriptor.
#include "platform/network/VTCPEndPoint.h"

#include "platform/ipc/VTimingCounters.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/VSpinWait.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VNoSigPipe.h"
#include "platform/network/VSslFramework.h"

namespace ovak {

namespace {

// A steady clock, so that setting the system's time neither shortens nor lengthens a wait in
// progress.
int64_t tcp_Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds left before a deadline (0 when passed); -1 stays "no limit".
int32_t tcp_Left(int64_t inDeadline)
{
    if (inDeadline < 0)
        return -1;
    // For a deadline of 5000, a clock at 4200 gives 800 and a clock at 5100 gives 0, which makes
    // poll look once without sleeping.
    const int64_t left = inDeadline - tcp_Now();
    return left <= 0 ? 0 : int32_t(left);
}

// Turns a timeout into a fixed moment, so that a method that waits several times spends one shared
// allowance instead of starting the full timeout again at each wait.
int64_t tcp_Deadline(int32_t inTimeoutMs) { return inTimeoutMs < 0 ? -1 : tcp_Now() + inTimeoutMs; }

// Takes the oldest error of the calling thread's OpenSSL queue and drops the rest. It must run on
// the thread where the call failed, and once per failure: a second call finds the queue empty and
// gives the general text.
std::string tcp_SSLError()
{
    char text[256] = {};
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "TLS failure";
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}   // namespace

VTCPSelectIOPool* VTCPSelectIOPool::GetShared()
{
    static VTCPSelectIOPool sPool;
    return &sPool;
}

// True means that the caller should try its operation, not that data is there: poll also reports
// hang-ups and errors this way. False means only that the time ran out.
bool VTCPSelectIOPool::Wait(int inFD, bool inForWrite, int32_t inTimeoutMs, int32_t inSpinMicroseconds) const
{
    // Held until the function returns, so the release covers both the spinning look and the sleep.
    StReleaseRunToken released;
    pollfd p{};
    p.fd = inFD;
    p.events = short(inForWrite ? POLLOUT : POLLIN);
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    if (inSpinMicroseconds > 0 && inTimeoutMs != 0) {
        // Looks without sleeping: a thread put to sleep and woken again costs
        // more than an answer that comes within microseconds.
        if (SpinUntil(
                inSpinMicroseconds,
                [&] {
                    // A zero timeout makes this a pure look. An interrupted look counts as nothing
                    // seen and the spin goes on, while other errors end it, to be reported by the
                    // caller's own read or write.
                    const int r = ::poll(&p, 1, 0);
                    return r > 0 || (r < 0 && errno != EINTR);
                },
                kSpinKeepMicroseconds, 1))
            return true;
    }
    for (;;) {
        // The time left is worked out again in each round, so signals that interrupt poll do not
        // stretch the wait.
        const int r = ::poll(&p, 1, tcp_Left(deadline));
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return true;   // the following read or write reports the error
    }
}

// A null pool selects the shared one. The end point does not free its pool, so a pool passed in
// must outlive it.
VTCPEndPoint::VTCPEndPoint(VTCPSelectIOPool* inPool) : fPool(inPool != nullptr ? inPool : VTCPSelectIOPool::GetShared())
{}

// Takes over the descriptor, which Close or the destructor will close. A negative one leaves the
// end point unconnected.
VTCPEndPoint::VTCPEndPoint(int inConnectedFD, VTCPSelectIOPool* inPool) : VTCPEndPoint(inPool)
{
    if (inConnectedFD < 0)
        return;
    // The read and write loops rely on EAGAIN to reach their timed waits; on a blocking socket a
    // call could sleep past its deadline.
    const int flags = ::fcntl(inConnectedFD, F_GETFL, 0);
    (void)::fcntl(inConnectedFD, F_SETFL, flags | O_NONBLOCK);
    const int one = 1;
    (void)::setsockopt(inConnectedFD, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);   // an option only: speed
    fFD = inConnectedFD;
}

VTCPEndPoint::~VTCPEndPoint() { Close(); }

std::string VTCPEndPoint::GetPeerIP() const
{
    if (fFD < 0)
        return std::string();
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fFD, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return std::string();
    // Stays an empty string for an address family other than IPv4 and IPv6.
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET)
        (void)::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        (void)::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
    return text;
}

uint32_t VTCPEndPoint::GetRoundTripTime() const
{
    if (fFD < 0)
        return 0;
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(fFD, IPPROTO_TCP, TCP_INFO, &info, &len) != 0)
        return 0;
    // The kernel counts in microseconds and the division drops the remainder: 1999 gives 1 and 850
    // gives 0. A result of 0 can thus mean a very fast link as well as no connection.
    return info.tcpi_rtt / 1000;
}

// On success the caller owns the context and gives it back through FreeServerTLSContext. Each
// failure after its creation frees it here and returns null with outError set.
ssl_ctx_st* VTCPEndPoint::MakeServerTLSContext(const std::string& inCertPath, const std::string& inKeyPath,
                                               std::string& outError, const std::string& inCipherList)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) {
        outError = tcp_SSLError();
        return nullptr;
    }
    (void)SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (!SslFramework::ApplyCipherList(context, inCipherList)) {
        outError = "No cipher of the list can be used: " + tcp_SSLError();
        SSL_CTX_free(context);
        return nullptr;
    }
    // The certificate is loaded first and the key after it, then the pair is compared, so a
    // mismatch shows up here and not at the first client's handshake.
    if (SSL_CTX_use_certificate_chain_file(context, inCertPath.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, inKeyPath.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        outError = "Cannot use the certificate " + inCertPath + " and key " + inKeyPath + ": " + tcp_SSLError();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

void VTCPEndPoint::FreeServerTLSContext(ssl_ctx_st* inContext)
{
    if (inContext != nullptr)
        SSL_CTX_free(inContext);
}

bool VTCPEndPoint::AcceptTLS(ssl_ctx_st* inServerContext, int32_t inTimeoutMs, std::string& outError)
{
    if (fFD < 0 || fSSL != nullptr || inServerContext == nullptr) {
        outError = fFD < 0 ? "Not connected" : fSSL != nullptr ? "TLS already started" : "No TLS context";
        return false;
    }
    // Bytes already read belong to the plain part of the exchange.
    if (HasBufferedBytes()) {
        outError = "Plain bytes wait before the TLS handshake";
        return false;
    }
    // The session holds its own reference to the server's context. fContext stays null here, so
    // Close leaves the caller's reference alone.
    fSSL = SSL_new(inServerContext);
    if (fSSL == nullptr || SSL_set_fd(fSSL, fFD) != 1) {
        outError = tcp_SSLError();
        return false;
    }
    int why = 0;
    if (_Handshake(true, inTimeoutMs, why))
        return true;
    // A handshake that ran out of time leaves the last "want" code in why, which tells it apart
    // from a protocol failure.
    outError = why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE ? "TLS handshake timed out" : tcp_SSLError();
    SSL_free(fSSL);
    fSSL = nullptr;
    return false;
}

// Needs fSSL set and bound to the descriptor. On failure outWhy holds the last SSL error code and
// fSSL is left for the caller to free.
bool VTCPEndPoint::_Handshake(bool inAccept, int32_t inTimeoutMs, int& outWhy)
{
    // Nonblocking: the handshake waits on the pool for what it asks, up to
    // the deadline.
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    for (;;) {
        int r = 0;
        {
            StNoSigPipe quiet;
            r = inAccept ? SSL_accept(fSSL) : SSL_connect(fSSL);
        }
        if (r == 1)
            return true;
        outWhy = SSL_get_error(fSSL, r);
        // The direction comes from OpenSSL, not from the role: either side may need to read or to
        // write at a given step. The same call is then repeated and resumes where it stopped.
        if ((outWhy == SSL_ERROR_WANT_READ || outWhy == SSL_ERROR_WANT_WRITE) &&
            fPool->Wait(fFD, outWhy == SSL_ERROR_WANT_WRITE, tcp_Left(deadline)))
            continue;
        return false;
    }
}

// Can be called repeatedly, since each part is reset once released. The TLS session goes first
// because its close notify still needs the open socket.
void VTCPEndPoint::Close()
{
    if (fSSL != nullptr) {
        StNoSigPipe quiet;
        (void)SSL_shutdown(fSSL);   // a close notify when it can go at once; the socket closes anyway
        SSL_free(fSSL);
        fSSL = nullptr;
    }
    if (fContext != nullptr) {
        SSL_CTX_free(fContext);
        fContext = nullptr;
    }
    // Freeing the session does not close a descriptor given by SSL_set_fd, so it is closed here.
    // The -1 keeps a later Close from hitting a number that the system has since given to another
    // file.
    if (fFD >= 0) {
        ::close(fFD);
        fFD = -1;
    }
    fBuffer.clear();
    fBufferPos = 0;
}

// Ends the traffic but keeps the descriptor and the TLS session. A thread waiting in poll wakes
// up, and the descriptor's number cannot be reused under it, as it could after Close.
void VTCPEndPoint::Shutdown()
{
    if (fFD >= 0)
        (void)::shutdown(fFD, SHUT_RDWR);
}

bool VTCPEndPoint::Connect(const std::string& inHost, int inPort, int32_t inTimeoutMs, std::string& outError)
{
    // Drops an earlier connection, its TLS session and the bytes read ahead, so nothing of the old
    // peer reaches the new exchange.
    Close();
    // Kept for StartTLS, which checks the server's certificate against this name.
    fHost = inHost;
    fPort = inPort;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(inPort);
    int rc = 0;
    {
        // Name resolution can block for long and takes no timeout, so the run token is released
        // around it.
        StReleaseRunToken released;
        rc = ::getaddrinfo(inHost.c_str(), port.c_str(), &hints, &found);
    }
    if (rc != 0 || found == nullptr) {
        outError = "Cannot resolve host " + inHost + ": " + ::gai_strerror(rc);
        return false;
    }
    // Starts after the name has been resolved and is shared by all addresses: with 5000 ms, a
    // first address that fails after 3000 leaves 2000 for the next.
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    // Set in advance for the case where no address even yields a socket, because that path skips
    // the detailed text below.
    outError = "Cannot connect to " + inHost + ":" + port;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            // Normal for a non-blocking socket: the connection is still being made, and the socket
            // becomes writable when the attempt ends.
            if (err == EINPROGRESS) {
                if (!fPool->Wait(fd, true, tcp_Left(deadline))) {
                    err = ETIMEDOUT;
                } else {
                    socklen_t len = sizeof err;
                    // Writable does not mean connected, since a refused attempt ends the wait too.
                    // SO_ERROR gives the real outcome, with 0 for success.
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                        err = errno;
                }
            }
        }
        if (err == 0) {
            const int one = 1;
            (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);   // an option only: speed
            // From here the end point owns the descriptor. The ones that failed are closed within
            // the loop.
            fFD = fd;
            break;
        }
        ::close(fd);
        outError = "Cannot connect to " + inHost + ":" + port + ": " + std::strerror(err);
        // Once the shared deadline has passed, further addresses would have no time left.
        if (err == ETIMEDOUT)
            break;
    }
    ::freeaddrinfo(found);
    return fFD >= 0;
}

bool VTCPEndPoint::StartTLS(int32_t inTimeoutMs, std::string& outError, const std::string& inCipherList)
{
    if (fFD < 0 || fSSL != nullptr) {
        outError = fFD < 0 ? "Not connected" : "TLS already started";
        return false;
    }
    fContext = SSL_CTX_new(TLS_client_method());
    if (fContext == nullptr) {
        outError = tcp_SSLError();
        return false;
    }
    (void)SSL_CTX_set_min_proto_version(fContext, TLS1_2_VERSION);
    if (!SslFramework::ApplyCipherList(fContext, inCipherList)) {
        outError = "No cipher of the list can be used: " + tcp_SSLError();
        return false;
    }
    // With SSL_VERIFY_PEER on the client side, a certificate that fails verification ends the
    // handshake.
    SSL_CTX_set_verify(fContext, SSL_VERIFY_PEER, nullptr);
    (void)SSL_CTX_set_default_verify_paths(fContext);   // the system store, or SSL_CERT_FILE
    fSSL = SSL_new(fContext);
    if (fSSL == nullptr || SSL_set_fd(fSSL, fFD) != 1) {
        outError = tcp_SSLError();
        return false;
    }
    // The certificate must name what was connected to: an address literal
    // is checked as an IP address, anything else as a host name (SNI too).
    in6_addr any{};
    // The expected name must be set before the handshake, because the certificate is verified
    // during it.
    X509_VERIFY_PARAM* param = SSL_get0_param(fSSL);
    if (::inet_pton(AF_INET, fHost.c_str(), &any) == 1 || ::inet_pton(AF_INET6, fHost.c_str(), &any) == 1) {
        (void)X509_VERIFY_PARAM_set1_ip_asc(param, fHost.c_str());
    } else {
        (void)SSL_set_tlsext_host_name(fSSL, fHost.c_str());
        (void)X509_VERIFY_PARAM_set1_host(param, fHost.c_str(), 0);
    }
    int why = 0;
    if (_Handshake(false, inTimeoutMs, why))
        return true;
    // Asked first, because a verification error says more than the general handshake failure it
    // causes. It must be read before the session is freed.
    const long verify = SSL_get_verify_result(fSSL);
    outError = verify != X509_V_OK ? std::string("TLS certificate refused: ") + X509_verify_cert_error_string(verify)
               : why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE ? "TLS handshake timed out"
                                                                           : tcp_SSLError();
    SSL_free(fSSL);
    fSSL = nullptr;
    return false;
}

// A look that does not wait and consumes nothing. Bytes read ahead count as still open, so a
// caller can fetch them even if the peer has gone.
bool VTCPEndPoint::PeerClosed()
{
    if (fFD < 0)
        return true;
    if (fBufferPos < fBuffer.size())
        return false;
    pollfd p{};
    p.fd = fFD;
    p.events = POLLIN;
    // Nothing to report means an idle connection that is still open.
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if ((p.revents & (POLLHUP | POLLERR)) != 0)
        return true;
    char byte = 0;
    // Readable can mean data or the end of the stream, and a peeked byte tells which: 0 bytes is
    // the end, while a byte seen stays in the socket for the next read.
    const ssize_t n = ::recv(fFD, &byte, 1, MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
}

// Returns 0 when the end point is postponed, also when it already was, and otherwise a nonzero
// code for the refusal.
uint64_t VTCPEndPoint::_ForcePostpone()
{
    if (fPostponed)
        return 0;
    if (fPostponeDelegate == nullptr || !fPostponeSupport || fFD < 0)
        return (uint64_t(0x6F76616B) << 32) | 1;   // "ovak" 1
    // The delegate is asked while the connection is still open; if it refuses, nothing has
    // changed.
    const uint64_t refused = fPostponeDelegate->Postpone(*this);
    if (refused != 0)
        return refused;
    // Must come before Close, which sets fSSL to null.
    fWasSecure = fSSL != nullptr;
    Close();
    fPostponed = true;
    return 0;
}

// Does nothing for an end point that is not postponed. When restoring fails, fPostponed stays set,
// so the next read or write that calls this tries again.
bool VTCPEndPoint::_RestoreIfPostponed()
{
    if (!fPostponed)
        return true;
    if (fPostponeDelegate == nullptr)
        return false;
    uint64_t err = 0;
    // The unique_ptr frees the new end point on each path, including the one where it arrives
    // together with an error.
    std::unique_ptr<VTCPEndPoint> fresh(fPostponeDelegate->Restore(*this, err));
    if (!fresh || err != 0 || fresh->fFD < 0)
        return false;
    // The fresh end point's socket and TLS session become this one's.
    Close();
    fFD = fresh->fFD;
    fSSL = fresh->fSSL;
    fContext = fresh->fContext;
    fBuffer.swap(fresh->fBuffer);
    fBufferPos = fresh->fBufferPos;
    // Without these resets the destructor of fresh would close the socket and free the session
    // that this end point now uses.
    fresh->fFD = -1;
    fresh->fSSL = nullptr;
    fresh->fContext = nullptr;
    fPostponed = false;
    return true;
}

// Sends the whole count or fails. On a timeout or an error, part of the bytes may already be gone
// and the caller is not told how many, so repeating the call could send them twice.
VTCPEndPoint::EResult VTCPEndPoint::Write(const void* inBytes, size_t inCount, int32_t inTimeoutMs)
{
    const StTimingScope timing(ETimingFamily::kComm, 10);   // "c_Write"
    // Comes before the test of fFD: a postponed end point has no descriptor and would otherwise be
    // reported as closed.
    if (!_RestoreIfPostponed())
        return EResult::kFailed;
    if (fFD < 0)
        return EResult::kClosed;
    const auto* p = static_cast<const char*>(inBytes);
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    while (inCount > 0) {
        // At most 1 GiB goes into one call; the loop sends the rest.
        const size_t piece = inCount < (1u << 30) ? inCount : (1u << 30);
        if (fSSL != nullptr) {
            size_t written = 0;
            int r = 0;
            {
                StNoSigPipe quiet;
                r = SSL_write_ex(fSSL, p, piece, &written);
            }
            if (r == 1) {
                p += written;
                inCount -= written;
                continue;
            }
            const int why = SSL_get_error(fSSL, r);
            if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE)
                return EResult::kFailed;
            // After a "want" result OpenSSL expects the same write again. Neither p nor inCount
            // has moved, so the next round repeats it exactly.
            if (!fPool->Wait(fFD, why == SSL_ERROR_WANT_WRITE, tcp_Left(deadline)))
                return EResult::kTimeOut;
            continue;
        }
        const ssize_t n = ::send(fFD, p, piece, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            inCount -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return errno == EPIPE || errno == ECONNRESET ? EResult::kClosed : EResult::kFailed;
        // Reached when the socket's send buffer is full; the wait lasts until there is room or the
        // time is up.
        if (!fPool->Wait(fFD, true, tcp_Left(deadline)))
            return EResult::kTimeOut;
    }
    // Tells the next Fill that a request has just gone out, so that it waits before it reads.
    fJustWrote = true;
    return EResult::kOK;
}

// With outChunk given, a plain socket may be read right here and kBytes returned. With null, for
// TLS, the bytes are left for OpenSSL to decrypt and the answer is at most kReadable.
VTCPEndPoint::EWaited VTCPEndPoint::_WaitToRead(int64_t inDeadline, char* outChunk, size_t inMost, size_t& outGot)
{
    outGot = 0;
    // A caller with no time left does not spin, and fReadWatch is not asked for a length.
    const int32_t watch = tcp_Left(inDeadline) != 0 ? fReadWatch.Next() : 0;
    const auto start = std::chrono::steady_clock::now();
    // Reports how long the wait really took, timeouts included, to the object that gives the
    // length of the next watch.
    auto learn = [&] {
        fReadWatch.Took(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    };
    // One release of the run token for the watch and the sleep after it.
    StReleaseRunToken released;
    if (watch > 0 && outChunk != nullptr) {
        // A plain socket's watch reads: the look that sees the bytes takes
        // them, where a poll would need a read after it.
        ssize_t n = -1;
        const bool seen = SpinUntil(
            watch,
            [&] {
                n = ::recv(fFD, outChunk, inMost, 0);
                // A result of 0, the end of the stream, stops the spin as well. Only "nothing yet"
                // and an interruption keep it going.
                return n >= 0 || (errno != EAGAIN && errno != EINTR);
            },
            kSpinKeepMicroseconds, 1);
        if (seen) {
            learn();
            if (n > 0) {
                outGot = size_t(n);
                return EWaited::kBytes;
            }
            // Both the end of the stream and a socket error end up here.
            return EWaited::kClosed;
        }
    }
    // A plain socket has already spun above, so it passes 0 and sleeps at once. For TLS the pool
    // does the spinning.
    const bool ready = fPool->Wait(fFD, false, tcp_Left(inDeadline), outChunk == nullptr ? watch : 0);
    learn();
    return ready ? EWaited::kReadable : EWaited::kTimeOut;
}

// Appends at least one byte to fBuffer whenever it returns kOK; the loops of the read methods
// depend on that to make progress.
VTCPEndPoint::EResult VTCPEndPoint::Fill(int32_t inTimeoutMs, size_t inWanted)
{
    // Drops the bytes already handed out, so the buffer does not grow with the length of the
    // connection. Unread bytes move to the front and new ones follow them.
    if (fBufferPos > 0) {
        fBuffer.erase(0, fBufferPos);
        fBufferPos = 0;
    }
    char chunk[16384];
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    // Right after a write on a plain socket the peer's answer cannot be
    // there yet: the wait comes before the first read.
    bool readFirst = !fJustWrote || fSSL != nullptr;
    fJustWrote = false;
    size_t got = 0;
    for (;;) {
        if (fSSL != nullptr) {
            int r = 0;
            {
                StNoSigPipe quiet;   // a read may answer the peer
                r = SSL_read_ex(fSSL, chunk, sizeof chunk, &got);
            }
            if (r == 1) {
                fBuffer.append(chunk, got);
                return EResult::kOK;
            }
            // A "want" result is no failure: the record is incomplete or the session must write
            // first. Other results are reported as a closed connection.
            const int why = SSL_get_error(fSSL, r);
            if (why == SSL_ERROR_ZERO_RETURN)
                return EResult::kClosed;
            if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE)
                return EResult::kClosed;
            if (why == SSL_ERROR_WANT_WRITE ? !fPool->Wait(fFD, true, tcp_Left(deadline))
                                            : _WaitToRead(deadline, nullptr, 0, got) == EWaited::kTimeOut)
                return EResult::kTimeOut;
            continue;
        }
        // Without read-ahead no more than the wanted bytes leave the socket, so what follows stays
        // there. A wish for 12 reads at most 12; a wish for 20000 is capped at 16384 and the
        // caller asks again.
        const size_t most = !fReadAhead && inWanted > 0 && inWanted < sizeof chunk ? inWanted : sizeof chunk;
        if (readFirst) {
            const ssize_t n = ::recv(fFD, chunk, most, 0);
            if (n > 0) {
                fBuffer.append(chunk, size_t(n));
                return EResult::kOK;
            }
            if (n == 0)
                return EResult::kClosed;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN)
                return EResult::kClosed;
        }
        // After one wait the next round must read, or a socket reported as readable would only be
        // waited on again.
        readFirst = true;
        switch (_WaitToRead(deadline, chunk, most, got)) {
            case EWaited::kBytes:
                fBuffer.append(chunk, got);
                return EResult::kOK;
            case EWaited::kClosed:
                return EResult::kClosed;
            case EWaited::kTimeOut:
                return EResult::kTimeOut;
            case EWaited::kReadable:
                break;
        }
    }
}

// On a failure the bytes copied so far are already in outBytes and gone from fBuffer, so the read
// cannot simply be repeated.
VTCPEndPoint::EResult VTCPEndPoint::ReadExactly(void* outBytes, size_t inCount, int32_t inTimeoutMs)
{
    const StTimingScope timing(ETimingFamily::kComm, 9);   // "c_Read"
    if (!_RestoreIfPostponed())
        return EResult::kFailed;
    if (fFD < 0)
        return EResult::kClosed;
    auto* out = static_cast<char*>(outBytes);
    // Bytes already read ahead need no deadline (the frames of one answer
    // after the first come this way).
    if (fBuffer.size() - fBufferPos >= inCount) {
        std::memcpy(out, fBuffer.data() + fBufferPos, inCount);
        fBufferPos += inCount;
        return EResult::kOK;
    }
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    while (inCount > 0) {
        const size_t held = fBuffer.size() - fBufferPos;
        // With 10 wanted and 4 held, the 4 are copied first and Fill is then asked for the
        // remaining 6.
        if (held > 0) {
            const size_t n = held < inCount ? held : inCount;
            std::memcpy(out, fBuffer.data() + fBufferPos, n);
            fBufferPos += n;
            out += n;
            inCount -= n;
            continue;
        }
        // When the time is used up Fill gets 0, which still takes bytes that have already arrived.
        const EResult r = Fill(tcp_Left(deadline), inCount);
        if (r != EResult::kOK)
            return r;
    }
    return EResult::kOK;
}

VTCPEndPoint::EResult VTCPEndPoint::ReadSome(void* outBytes, size_t& ioCount, int32_t inTimeoutMs)
{
    const StTimingScope timing(ETimingFamily::kComm, 9);   // "c_Read"
    const size_t wanted = ioCount;
    // Cleared before the first return, so each failure reports a count of 0.
    ioCount = 0;
    if (!_RestoreIfPostponed())
        return EResult::kFailed;
    if (fFD < 0)
        return EResult::kClosed;
    if (wanted == 0)
        return EResult::kOK;
    // The socket is read only when nothing is held. With 30 bytes held and 100 wanted, the caller
    // gets the 30 at once.
    if (fBufferPos >= fBuffer.size()) {
        const EResult r = Fill(inTimeoutMs, wanted);
        if (r != EResult::kOK)
            return r;
    }
    const size_t held = fBuffer.size() - fBufferPos;
    ioCount = held < wanted ? held : wanted;
    std::memcpy(outBytes, fBuffer.data() + fBufferPos, ioCount);
    fBufferPos += ioCount;
    return EResult::kOK;
}

VTCPEndPoint::EResult VTCPEndPoint::ReadLine(std::string& outLine, size_t inMaxLength, int32_t inTimeoutMs)
{
    outLine.clear();
    if (fFD < 0)
        return EResult::kClosed;
    const int64_t deadline = tcp_Deadline(inTimeoutMs);
    for (;;) {
        // The search starts again from fBufferPos in each round, because Fill moves the unread
        // bytes and a position from the round before would be wrong.
        const size_t end = fBuffer.find('\n', fBufferPos);
        if (end != std::string::npos) {
            size_t stop = end;
            // For "OK\r\n" at position 0, end is 3 and stop is 2: the line is "OK" and the next
            // read starts at 4. A bare "\n" ends a line too.
            if (stop > fBufferPos && fBuffer[stop - 1] == '\r')
                --stop;
            // The limit counts the line without its ending. The line is not consumed when it is
            // too long, so the same call would give the same answer again.
            if (stop - fBufferPos > inMaxLength)
                return EResult::kTooLong;
            outLine.assign(fBuffer, fBufferPos, stop - fBufferPos);
            fBufferPos = end + 1;
            return EResult::kOK;
        }
        // Nothing held beyond the limit: a peer cannot make the buffer grow.
        if (fBuffer.size() - fBufferPos > inMaxLength + 1)
            return EResult::kTooLong;
        // The extra byte allowed above leaves room for a "\r" whose "\n" has not arrived: with a
        // limit of 8, 9 held bytes still lead here and 10 do not.
        const EResult r = Fill(tcp_Left(deadline));
        if (r != EResult::kOK)
            return r;
    }
}

}   // namespace ovak
