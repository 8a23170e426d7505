// The legacy component's sockets (see NCSockets.h). Linux forms: the peer
// probe looks at the socket without reading instead of toggling a macOS
// socket option, sends never raise SIGPIPE, and the machine name is the
// host name.
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>

#include "platform/network/VNoSigPipe.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/security/VSecurityLibrary.h"

namespace ovak::nc {

// Supplies the component's IPv4 sockets in three layers, the upper ones built on the lower. The a_
// functions wrap system calls on a BSDSocket and record the last error in it; the stub_ functions
// work on a SockHandle and send its data through a TLS session when it is secure; Sock and SockGen
// add buffering, resumable reads and writes, and connects driven by repeated calls. Sockets are
// mostly non-blocking, so "not yet" is an ordinary result and the caller repeats the call. Errors
// are picked up with the matching error function, which also clears them. Time is counted in
// seconds of the steady clock, so changing the system time does not disturb connect time-outs. The
// discovery broadcast at the end uses the lowest layer directly.
int64_t NCNowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// The system call runs while the argument is evaluated, so errno still belongs to it here. Success
// stores 0, which keeps an old error from being reported for a later call.
int32_t SetErr(BSDSocket* inSocket, int32_t inResult)
{
    if (inSocket != nullptr)
        inSocket->fLastError = inResult < 0 ? errno : 0;
    return inResult;
}

}   // namespace

int32_t a_init()
{
    errno = 0;
    return 0;
}

void a_release() {}

// The caller owns the result and releases it with a_closesocket. On failure there is no object to
// hold the error, so it must be read from errno, as a_error does for null.
BSDSocket* a_socket(int32_t inFamily, int32_t inType, int32_t inProtocol)
{
    // kSockTypeListen is the component's own type and means nothing to the system, so it becomes a
    // stream socket before the call.
    const int type = inType == kSockTypeListen ? SOCK_STREAM : inType;
    const int proto = inProtocol == kProtoUDP ? IPPROTO_UDP : (type == SOCK_STREAM ? IPPROTO_TCP : 0);
    // The close-on-exec flag keeps the descriptor from leaking into programs the server starts.
    const int fd = ::socket(inFamily, type | SOCK_CLOEXEC, proto);
    if (fd < 0)
        return nullptr;
    auto* s = new (std::nothrow) BSDSocket{fd, inProtocol, inFamily, type, 0};
    if (s == nullptr)
        ::close(fd);
    return s;
}

// Frees the object too, so the pointer is dead afterwards. Null is accepted.
void a_closesocket(BSDSocket* inSocket)
{
    if (inSocket == nullptr)
        return;
    if (inSocket->fDescriptor >= 0) {
        ::shutdown(inSocket->fDescriptor, SHUT_WR);
        // Closing a TCP socket that still has unread input makes the system send a reset, which
        // can destroy data the peer has not read yet. The waiting input is therefore thrown away
        // first, without blocking for more.
        char drain[512];
        while (::recv(inSocket->fDescriptor, drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
        while (::close(inSocket->fDescriptor) < 0 && errno == EINTR) {
        }
    }
    delete inSocket;
}

int32_t a_bind(BSDSocket* inSocket, const sockaddr* inAddress, socklen_t inLength)
{
    return SetErr(inSocket, ::bind(inSocket->fDescriptor, inAddress, inLength));
}

int32_t a_listen(BSDSocket* inSocket) { return SetErr(inSocket, ::listen(inSocket->fDescriptor, 128)); }

// The length is fixed to that of an IPv4 address, so inAddress must point to a sockaddr_in.
int32_t a_connect(BSDSocket* inSocket, const sockaddr* inAddress)
{
    return SetErr(inSocket, ::connect(inSocket->fDescriptor, inAddress, sizeof(sockaddr_in)));
}

// The new socket takes over protocol and family from the listener. On Linux it does not inherit
// the non-blocking mode, so the caller has to set that itself. A failure is recorded in the
// listener, since there is no new socket to hold it.
BSDSocket* a_accept(BSDSocket* inSocket, sockaddr* outPeer, socklen_t* ioPeerLength, sockaddr* outLocal,
                    socklen_t* ioLocalLength)
{
    const int fd = ::accept4(inSocket->fDescriptor, outPeer, ioPeerLength, SOCK_CLOEXEC);
    if (fd < 0) {
        inSocket->fLastError = errno;
        return nullptr;
    }
    inSocket->fLastError = 0;
    auto* s = new (std::nothrow) BSDSocket{fd, inSocket->fProtocol, inSocket->fFamily, SOCK_STREAM, 0};
    if (s == nullptr) {
        ::close(fd);
        return nullptr;
    }
    if (outLocal != nullptr && ioLocalLength != nullptr)
        ::getsockname(fd, outLocal, ioLocalLength);
    return s;
}

// May take fewer bytes than asked when the send buffer is nearly full. The return value is the
// count taken, and the caller has to offer the rest again, as LegacyWrite does.
int32_t a_send(BSDSocket* inSocket, const void* inData, size_t inLength)
{
    return SetErr(inSocket, int32_t(::send(inSocket->fDescriptor, inData, inLength, MSG_NOSIGNAL)));
}

// A result of 0 is the peer's orderly end and leaves the error at 0; a result below 0 comes with
// the errno value, also copied to outError when given.
int32_t a_recv(BSDSocket* inSocket, void* outData, size_t inLength, int32_t* outError)
{
    const int32_t n = SetErr(inSocket, int32_t(::recv(inSocket->fDescriptor, outData, inLength, 0)));
    if (outError != nullptr)
        *outError = inSocket->fLastError;
    return n;
}

int32_t a_sendto(BSDSocket* inSocket, const void* inData, size_t inLength, const sockaddr* inTo, socklen_t inToLength)
{
    return SetErr(inSocket, int32_t(::sendto(inSocket->fDescriptor, inData, inLength, MSG_NOSIGNAL, inTo, inToLength)));
}

// Each call takes one datagram, and whatever does not fit in inLength is lost. ReadBroadcastIP
// therefore offers one byte more than it expects, to notice datagrams that are too long.
int32_t a_recvfrom(BSDSocket* inSocket, void* outData, size_t inLength, sockaddr* outFrom, socklen_t* ioFromLength)
{
    return SetErr(inSocket, int32_t(::recvfrom(inSocket->fDescriptor, outData, inLength, 0, outFrom, ioFromLength)));
}

int32_t a_getsockname(BSDSocket* inSocket, sockaddr* outAddress, socklen_t* ioLength)
{
    return SetErr(inSocket, ::getsockname(inSocket->fDescriptor, outAddress, ioLength));
}

int32_t a_setsockopt(BSDSocket* inSocket, int inLevel, int inName, const void* inValue, socklen_t inLength)
{
    return SetErr(inSocket, ::setsockopt(inSocket->fDescriptor, inLevel, inName, inValue, inLength));
}

int32_t a_getsockopt(BSDSocket* inSocket, int inLevel, int inName, void* outValue, socklen_t* ioLength)
{
    return SetErr(inSocket, ::getsockopt(inSocket->fDescriptor, inLevel, inName, outValue, ioLength));
}

// A nonzero argument turns blocking off and 0 turns it on again.
int32_t a_setblocking(BSDSocket* inSocket, int32_t inNonBlocking)
{
    int value = inNonBlocking;
    return SetErr(inSocket, ::ioctl(inSocket->fDescriptor, FIONBIO, &value));
}

// A poll that never waits. inWhat is 0 for readable, 1 for writable and 2 for exceptional
// conditions; any other value counts as ready without a look. Returns 1 when ready, 0 when not and
// a negative value on failure.
int32_t a_ready(BSDSocket* inSocket, int32_t inWhat)
{
    if (inWhat < 0 || inWhat > 2)
        return 1;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(inSocket->fDescriptor, &set);
    timeval zero{0, 0};
    // select wants the highest descriptor plus one, and only the set that matches inWhat is
    // passed.
    const int n = ::select(inSocket->fDescriptor + 1, inWhat == 0 ? &set : nullptr, inWhat == 1 ? &set : nullptr,
                           inWhat == 2 ? &set : nullptr, &zero);
    if (n < 0)
        return SetErr(inSocket, n);
    return n > 0 ? 1 : 0;
}

// Reading the error clears it, so a caller that needs it twice must keep it. Null falls back to
// errno, which covers an a_socket that returned nothing.
int32_t a_error(BSDSocket* inSocket)
{
    if (inSocket == nullptr)
        return errno;
    const int32_t e = inSocket->fLastError;
    inSocket->fLastError = 0;
    return e;
}

bool a_isabandonedbypeer(BSDSocket* inSocket)
{
    // A look without reading: an orderly end (0) or a reset means gone.
    char byte;
    const ssize_t n = ::recv(inSocket->fDescriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true;
    // Waiting input (n is 1) and "would block" both count as still connected. Unread bytes thus
    // hide an end that comes after them until they have been read.
    return n < 0 && (errno == ECONNRESET || errno == ENOTCONN || errno == EPIPE);
}

// Accepts digits and dots only, which shuts out the hexadecimal forms inet_addr would take.
// INADDR_NONE stands for "not a number address"; otherwise the result is in network byte order.
uint32_t a_inet_addr(const char* inText)
{
    for (const char* p = inText; *p != 0; ++p)
        if ((*p < '0' || *p > '9') && *p != '.')
            return INADDR_NONE;
    return ::inet_addr(inText);
}

// Uses the first IPv4 address the resolver returns and can block while it looks the name up. The
// port in the record stays 0 for the caller to fill in, and the record comes from calloc, so it is
// released with free.
NCAddress* a_gethostbynamedomain(const char* inName, int32_t inFamily)
{
    if (inFamily != AF_INET || std::strchr(inName, '\t') != nullptr)
        return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(inName, nullptr, &hints, &found) != 0 || found == nullptr)
        return nullptr;
    const auto* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    NCAddress* record = nullptr;
    if (first->sin_addr.s_addr != INADDR_NONE) {
        record = static_cast<NCAddress*>(std::calloc(1, sizeof(NCAddress)));
        if (record != nullptr) {
            record->fAddr.sin_family = AF_INET;
            record->fAddr.sin_addr = first->sin_addr;
            record->fProtocol = kProtoTCP;
        }
    }
    ::freeaddrinfo(found);
    return record;
}

// The port comes back in network byte order, so it needs ntohs before it is shown or calculated
// with. Families other than IPv4 give 0.
uint16_t a_getport(const sockaddr* inAddress)
{
    return inAddress->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(inAddress)->sin_port : 0;
}

// Compares port and address, both in network byte order. Addresses of any family but IPv4 are
// never equal here, not even to themselves.
bool a_addrequal(const sockaddr* inA, const sockaddr* inB)
{
    if (inA->sa_family != inB->sa_family || inA->sa_family != AF_INET)
        return false;
    const auto* a = reinterpret_cast<const sockaddr_in*>(inA);
    const auto* b = reinterpret_cast<const sockaddr_in*>(inB);
    return a->sin_port == b->sin_port && a->sin_addr.s_addr == b->sin_addr.s_addr;
}

// outText must have room for 16 characters: the longest form has 15, four groups of three digits
// and three dots, plus the terminator. The bytes lie in network order, so the first one printed is
// the most significant.
void a_addrtostr(const sockaddr* inAddress, char* outText)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(inAddress)->sin_addr);
    std::snprintf(outText, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

int32_t GetLocalIPAddress(int64_t* outArray, int32_t inCapacity)
{
    int32_t count = 0;
    for (const VString& ip : ServerNetTools::GetHostIPs(AF_INET, false)) {
        if (count >= inCapacity)
            break;
        in_addr address{};
        if (::inet_pton(AF_INET, ip.ToStdString().c_str(), &address) == 1)
            outArray[count++] = int64_t(ntohl(address.s_addr));
    }
    return count;
}

// The name is read once, at the first call, so a later change of the host name is not seen. The
// pointer belongs to the static string and must not be freed.
const char* GetMachineName()
{
    static const std::string sName = [] {
        // The buffer is zeroed and gethostname is told of one byte less, so even a cut-off name
        // stays terminated. A failure gives an empty name.
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0)
            name[0] = 0;
        return std::string(name);
    }();
    return sName.c_str();
}

// The secure-capable layer: a secure handle's calls run TLS over its
// descriptor; every other call goes to the a_ layer.

namespace {

bool SecurityAvailable() { return SecurityStub::SecurityLibraryInitialized(); }

bool IsSecureProtocol(int32_t inProtocol)
{
    return inProtocol == kProtoSecureWeb || inProtocol == kProtoSecureDatabase;
}

// TLS 1.2 or later; the server's certificate must verify against the system's
// store or the certificate files folder's "cert.pem" (the database's own).
SSL_CTX* NewClientContext()
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr)
        return nullptr;
    (void)SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    const std::string ciphers = SecurityStub::GetSSLCipherList();
    // An empty list keeps the TLS library's defaults, but a list it rejects makes the whole
    // context fail instead of quietly using other ciphers.
    if (!ciphers.empty() && SSL_CTX_set_cipher_list(context, ciphers.c_str()) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    (void)SSL_CTX_set_default_verify_paths(context);
    const std::string own = SecurityStub::GetSSLCertificateFilePath();
    if (!own.empty())
        (void)SSL_CTX_load_verify_locations(context, own.c_str(), nullptr);
    // With peer verification on, a server certificate that does not lead to a trusted root ends
    // the handshake with an error.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    return context;
}

// Makes the TLS session over the handle's existing descriptor. The session does not own that
// descriptor, so freeing the session leaves it open and a_closesocket still has to close it. On
// failure the handle is unchanged.
bool AttachSession(SockHandle* ioHandle, SSL_CTX* inContext, bool inAccepting)
{
    SSL* session = SSL_new(inContext);
    if (session == nullptr || SSL_set_fd(session, ioHandle->fImpl->fDescriptor) != 1) {
        SSL_free(session);
        ERR_clear_error();
        return false;
    }
    // Partial writes let SSL_write report progress after some records, as a plain send does. The
    // moving buffer mode allows a write that would block to be repeated from another memory
    // address, which the library otherwise treats as an error.
    SSL_set_mode(session, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (inAccepting)
        SSL_set_accept_state(session);
    else
        SSL_set_connect_state(session);
    ioHandle->fSession = session;
    // Despite the name, no handshake has run yet. The flag only lets stub_send and stub_recv call
    // the session, whose first reads and writes then carry out the handshake.
    ioHandle->fHandshakeDone = true;
    return true;
}

// The client session of a connected secure handle, made once.
bool EnsureClientSession(SockHandle* ioHandle)
{
    if (ioHandle->fSession != nullptr)
        return true;
    SSL_CTX* context = NewClientContext();
    if (context == nullptr) {
        ERR_clear_error();
        return false;
    }
    const bool done = AttachSession(ioHandle, context, false);
    SSL_CTX_free(context);   // the session keeps its own reference
    return done;
}

// The errno-style error of a failed TLS call: would block while TLS waits
// for the other direction, 0 for a close by the peer, a reset otherwise.
int32_t SessionError(SockHandle* ioHandle, int inResult)
{
    // SSL_get_error consults the thread's error queue and errno, so it has to come straight after
    // the failed call and before the queue is cleared.
    const int why = SSL_get_error(ioHandle->fSession, inResult);
    int32_t e = kErrReset;
    if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE)
        e = kErrWouldBlock;
    else if (why == SSL_ERROR_ZERO_RETURN)
        e = 0;
    else if (why == SSL_ERROR_SYSCALL && errno != 0 && errno != kErrWouldBlock)
        e = errno;
    // The queue is shared by all sessions on this thread; an entry left here could make a later
    // SSL_get_error on another session report a failure that is not its own.
    ERR_clear_error();
    ioHandle->fSecureError = e;
    return e;
}

}   // namespace

int32_t stub_init() { return a_init(); }
void stub_release() { a_release(); }

// The two secure protocols are TCP underneath, so the socket is made as TCP while the handle
// remembers the protocol asked for. Later calls decide by fSecure, not by fProtocol, whether TLS
// is used.
SockHandle* stub_socket(int32_t inFamily, int32_t inType, int32_t inProtocol)
{
    const bool secure = IsSecureProtocol(inProtocol) && SecurityAvailable();
    BSDSocket* s = a_socket(inFamily, inType, secure || IsSecureProtocol(inProtocol) ? kProtoTCP : inProtocol);
    if (s == nullptr)
        return nullptr;
    SockHandle* h = stub_socket(s);
    if (h != nullptr) {
        h->fProtocol = inProtocol;
        h->fSecure = secure;
    }
    return h;
}

// Takes over the socket in every case: when no handle can be made the socket is closed here, so
// the caller must not touch it after a null result.
SockHandle* stub_socket(BSDSocket* inSocket)
{
    auto* h = new (std::nothrow) SockHandle{inSocket, false, false, inSocket->fProtocol};
    if (h == nullptr)
        a_closesocket(inSocket);
    return h;
}

// Turns a connected plain handle into a TLS client. It refuses a handle that already has a
// session. A result of 0 means the handshake is finished or still waiting for the peer; later
// reads and writes complete it.
int32_t stub_switchToSsl(SockHandle* inHandle)
{
    if (inHandle == nullptr || inHandle->fSession != nullptr || !SecurityAvailable())
        return -1;
    inHandle->fSecure = true;
    inHandle->fProtocol = kProtoSecureWeb;
    if (!EnsureClientSession(inHandle)) {
        inHandle->fSecure = false;
        return -1;
    }
    return stub_do_ssl_handshake(inHandle);
}

// Order matters here: the session goes first because its close notify still needs the open
// descriptor, and the descriptor and handle go last. The caller must drop its pointer.
void stub_closesocket(SockHandle* inHandle)
{
    if (inHandle == nullptr)
        return;
    if (inHandle->fSession != nullptr) {
        StNoSigPipe quiet;
        (void)SSL_shutdown(inHandle->fSession);   // a close notify when it can go at once
        SSL_free(inHandle->fSession);
        ERR_clear_error();
    }
    // Only a listening handle holds a context of its own. Sessions accepted from it have their own
    // references, so they outlive the listener.
    if (inHandle->fContext != nullptr)
        SSL_CTX_free(inHandle->fContext);
    a_closesocket(inHandle->fImpl);
    delete inHandle;
}

int32_t stub_bind(SockHandle* inHandle, const sockaddr* inAddress, socklen_t inLength)
{
    // Address reuse lets a restarted server bind its port while connections of the previous run
    // still linger in the system.
    const int on = 1;
    (void)a_setsockopt(inHandle->fImpl, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);   // a failure shows in the bind
    return a_bind(inHandle->fImpl, inAddress, inLength);
}

int32_t stub_listen(SockHandle* inHandle)
{
    // The server context is built at the first listen and then kept for all sessions accepted from
    // this handle. If the certificate or key cannot be used, the socket does not start listening
    // and stub_error reports EACCES.
    if (inHandle->fSecure && inHandle->fContext == nullptr) {
        // The web and the database certificates are the same files here.
        std::string why;
        inHandle->fContext = VTCPEndPoint::MakeServerTLSContext(SecurityStub::GetSSLCertificateFilePath(),
                                                                SecurityStub::GetSSLPrivateKeyFilePath(), why,
                                                                SecurityStub::GetSSLCipherList());
        if (inHandle->fContext == nullptr) {
            inHandle->fSecureError = EACCES;
            return -1;
        }
    }
    return a_listen(inHandle->fImpl);
}

int32_t stub_connect(SockHandle* inHandle, const sockaddr* inAddress)
{
    const int32_t r = a_connect(inHandle->fImpl, inAddress);
    // A session is made here only when the connection already stands. A non-blocking connect
    // normally reports "in progress" instead, and stub_do_ssl_handshake then makes the session
    // once Sock::Connect sees the connection finished.
    if (inHandle->fSecure && (r == 0 || inHandle->fImpl->fLastError == kErrIsConnected) &&
        !EnsureClientSession(inHandle)) {
        inHandle->fSecureError = kErrReset;
        return -1;
    }
    return r;
}

SockHandle* stub_accept(SockHandle* inHandle, sockaddr* outPeer, socklen_t* ioPeerLength)
{
    BSDSocket* s = a_accept(inHandle->fImpl, outPeer, ioPeerLength, nullptr, nullptr);
    if (s == nullptr)
        return nullptr;
    SockHandle* h = stub_socket(s);
    if (h == nullptr || !inHandle->fSecure)
        return h;
    h->fSecure = true;
    h->fProtocol = inHandle->fProtocol;
    // A secure listener never hands out a connection without a session. When none can be made the
    // connection is closed, and the listener's error stays 0, so Sock::Listen treats it as if
    // nobody had called.
    if (inHandle->fContext == nullptr || !AttachSession(h, inHandle->fContext, true)) {
        stub_closesocket(h);
        return nullptr;
    }
    return h;   // the handshake runs with the first reads and writes, once the socket is non-blocking
}

int32_t stub_send(SockHandle* inHandle, const void* inData, size_t inLength)
{
    if (!inHandle->fSecure)
        return a_send(inHandle->fImpl, inData, inLength);
    // A secure handle whose session does not exist yet reports "would block" rather than sending
    // the data in the clear.
    if (inHandle->fSession == nullptr || !inHandle->fHandshakeDone) {
        inHandle->fSecureError = kErrWouldBlock;
        return -1;
    }
    // SSL_write has no defined result for zero bytes, so an empty send is answered here.
    if (inLength == 0)
        return 0;
    StNoSigPipe quiet;
    // The TLS call takes an int, so one call is limited to 1 << 30 bytes, about a billion. The
    // caller sees a short count and sends the rest with its next call.
    const int r = SSL_write(inHandle->fSession, inData, int(std::min<size_t>(inLength, 1 << 30)));
    if (r > 0)
        return r;
    (void)SessionError(inHandle, r);
    return -1;
}

int32_t stub_recv(SockHandle* inHandle, void* outData, size_t inLength, int32_t* outError)
{
    if (!inHandle->fSecure)
        return a_recv(inHandle->fImpl, outData, inLength, outError);
    // These starting values are the answer while there is no session: nothing read, try again
    // later.
    int32_t e = kErrWouldBlock;
    int32_t n = -1;
    if (inHandle->fSession != nullptr && inHandle->fHandshakeDone) {
        StNoSigPipe quiet;   // a read can write a handshake message
        const int r = SSL_read(inHandle->fSession, outData, int(std::min<size_t>(inLength, 1 << 30)));
        if (r > 0) {
            n = r;
            e = 0;
        } else {
            e = SessionError(inHandle, r);
            // An error of 0 means the peer closed the session in good order. It becomes a count of
            // 0, the same sign of the end a plain recv gives.
            n = e == 0 ? 0 : -1;
        }
    }
    inHandle->fSecureError = n < 0 ? e : 0;
    if (outError != nullptr)
        *outError = e;
    return n;
}

// Datagrams have no meaning on a TLS stream, so a secure handle sends nothing and reports 0 bytes.
int32_t stub_sendto(SockHandle* inHandle, const void* inData, size_t inLength, const sockaddr* inTo,
                    socklen_t inToLength)
{
    if (inHandle->fSecure)
        return 0;
    return a_sendto(inHandle->fImpl, inData, inLength, inTo, inToLength);
}

int32_t stub_recvfrom(SockHandle* inHandle, void* outData, size_t inLength, sockaddr* outFrom, socklen_t* ioLength)
{
    if (inHandle->fSecure)
        return 0;
    return a_recvfrom(inHandle->fImpl, outData, inLength, outFrom, ioLength);
}

int32_t stub_getsockname(SockHandle* inHandle, sockaddr* outAddress, socklen_t* ioLength)
{
    return a_getsockname(inHandle->fImpl, outAddress, ioLength);
}

// Options go to the descriptor under a secure handle too: the connect's
// progress is read from SO_ERROR, and TCP_NODELAY matters as much with TLS.
int32_t stub_setsockopt(SockHandle* inHandle, int inLevel, int inName, const void* inValue, socklen_t inLength)
{
    return a_setsockopt(inHandle->fImpl, inLevel, inName, inValue, inLength);
}

int32_t stub_getsockopt(SockHandle* inHandle, int inLevel, int inName, void* outValue, socklen_t* ioLength)
{
    return a_getsockopt(inHandle->fImpl, inLevel, inName, outValue, ioLength);
}

int32_t stub_setblocking(SockHandle* inHandle, int32_t inNonBlocking)
{
    return a_setblocking(inHandle->fImpl, inNonBlocking);
}

int32_t stub_ready(SockHandle* inHandle, int32_t inWhat)
{
    // The session may already hold decrypted bytes taken off the descriptor earlier. select cannot
    // see those, so without this test a caller could wait for input it already has.
    if (inHandle->fSession != nullptr && inWhat == 0 && SSL_pending(inHandle->fSession) > 0)
        return 1;
    return a_ready(inHandle->fImpl, inWhat);
}

// A pending TLS error goes first, then the one of the socket below. Each is cleared as it is read,
// so a second call may give the other one or 0.
int32_t stub_error(SockHandle* inHandle)
{
    if (inHandle->fSecure && inHandle->fSecureError != 0) {
        const int32_t e = inHandle->fSecureError;
        inHandle->fSecureError = 0;
        return e;
    }
    return a_error(inHandle->fImpl);
}

// A secure handle's peer shows its close through the session's reads.
bool stub_isabandonedbypeer(SockHandle* inHandle) { return !inHandle->fSecure && a_isabandonedbypeer(inHandle->fImpl); }

// For a plain handle this only sets the flag. For a secure one it makes the client session if the
// connect could not, and starts the handshake. A handshake that still waits for the peer counts as
// success, so 0 does not prove that it is complete.
int32_t stub_do_ssl_handshake(SockHandle* inHandle)
{
    inHandle->fHandshakeDone = true;
    if (!inHandle->fSecure)
        return 0;
    if (!EnsureClientSession(inHandle))
        return -1;
    StNoSigPipe quiet;
    const int r = SSL_do_handshake(inHandle->fSession);
    if (r == 1)
        return 0;
    const int32_t e = SessionError(inHandle, r);
    return e == kErrWouldBlock ? 0 : -1;
}

// Sock

Sock::~Sock()
{
    // The Sock owns its handle. The handle may be null, after a timed-out connect for instance,
    // and stub_closesocket accepts that.
    stub_closesocket(fHandle);
    delete[] fReceiveBuffer;
}

// The new object takes over the handle only on success. After a null result the handle is still
// the caller's to close, as Listen does.
Sock* Sock::NewSock(int32_t inFamily, SockHandle* inHandle, bool inKeepBlocking)
{
    if (inFamily != AF_INET)
        return nullptr;
    auto* s = new (std::nothrow) SockGen;
    if (s == nullptr)
        return nullptr;
    s->fHandle = inHandle;
    if (inHandle != nullptr && !inKeepBlocking)
        (void)stub_setblocking(inHandle, 1);   // a socket left blocking still works, it only waits
    return s;
}

// Opens a new socket, or adopts inHandle when one is given. An adopted handle keeps its options
// and blocking mode. Returns 0, -10001 when there is no handle or -10002 when the socket cannot be
// made non-blocking.
int32_t Sock::Init(const NCAddress* inAddress, int32_t inType, int32_t inProtocol, SockHandle* inHandle)
{
    fFamily = inAddress != nullptr ? uint8_t(inAddress->fAddr.sin_family) : uint8_t(AF_INET);
    const bool isNew = inHandle == nullptr;
    fHandle = isNew ? stub_socket(fFamily, inType, inProtocol) : inHandle;
    fConnectStart = 0;
    fConnectTimeOut = kSockConnectTimeOut;
    if (fHandle == nullptr)
        return -10001;
    if (isNew) {
        (void)_init_setoptions(inType);   // options only tune the socket
        if (stub_setblocking(fHandle, 1) != 0)
            return -10002;
    }
    return 0;
}

// Meant to be called again until it stops returning 1. Returns 0 when connected, 1 while in
// progress, 2 on time-out and -1 on failure. The first call starts the connect and later ones only
// look at its progress.
int32_t Sock::Connect(const NCAddress* inAddress)
{
    if (fHandle == nullptr)
        return -1;
    const int64_t now = NCNowSeconds();
    // A start of 0 means the clock is not running yet. The time-out closes the handle, so every
    // later call on this object returns -1 until Init gives it a new one.
    if (fConnectStart != 0 && now - fConnectStart > fConnectTimeOut) {
        stub_closesocket(fHandle);
        fHandle = nullptr;
        return 2;
    }
    if (fConnectStart == 0)
        fConnectStart = now;
    bool connected = false;
    // The system connect is issued only on the first attempt; the counter sends later calls to the
    // polling branches below.
    if (fConnectAttempts++ == 0) {
        if (stub_connect(fHandle, reinterpret_cast<const sockaddr*>(&inAddress->fAddr)) == 0)
            connected = true;
        else {
            const int32_t e = stub_error(fHandle);
            fLastError = e;
            if (e == kErrIsConnected)
                connected = true;
            else if (e == kErrWouldBlock || e == kErrInProgress || e == kErrAlready)
                return 1;
            else
                return -1;
        }
    } else if (stub_ready(fHandle, 1) == 1) {
        // A socket turns writable both when the connect succeeds and when it fails, so SO_ERROR
        // has to tell the two apart. Reading it also clears it in the system.
        int soError = 0;
        socklen_t length = sizeof soError;
        if (stub_getsockopt(fHandle, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError != 0) {
            fLastError = soError;
            return -1;
        }
        connected = true;
    } else {
        int soError = 0;
        socklen_t length = sizeof soError;
        (void)stub_getsockopt(fHandle, SOL_SOCKET, SO_ERROR, &soError, &length);
        if (soError != 0) {
            fLastError = soError;
            return -1;
        }
        return 1;
    }
    if (!connected)
        return -1;
    // The counter goes back to 0 now that the connect is over. For a secure handle the handshake
    // is started next; what is left of it runs with the first reads and writes.
    fConnectAttempts = 0;
    fLastError = 0;
    (void)stub_do_ssl_handshake(fHandle);
    return 0;
}

// Takes at most one waiting connection. A return of 0 with a null outSock means nobody was there,
// so callers must test both. The caller owns the new Sock.
int32_t Sock::Listen(Sock** outSock, sockaddr* outPeer, socklen_t* ioPeerLength, bool inKeepBlocking)
{
    *outSock = nullptr;
    if (fHandle == nullptr)
        return -10001;
    SockHandle* accepted = stub_accept(fHandle, outPeer, ioPeerLength);
    if (accepted == nullptr) {
        const int32_t e = stub_error(fHandle);
        // These errors concern a single caller or a passing shortage, not the listener, so they
        // count as "nothing yet" and listening goes on.
        if (e == 0 || e == kErrWouldBlock || e == kErrNoBuffers || e == EINTR || e == ECONNABORTED)
            return 0;
        fLastError = e;
        return -10001;
    }
    Sock* s = NewSock(fFamily, accepted, inKeepBlocking);
    if (s == nullptr) {
        stub_closesocket(accepted);
        return -10001;
    }
    // Rejecting still accepts the connection and then closes it, so the peer learns at once
    // instead of waiting in the system's queue.
    if (fReject) {
        delete s;
        return 0;
    }
    *outSock = s;
    return 0;
}

// Makes sure the receive buffer has something in it. Returns 1 when bytes are there, 0 when none
// have arrived and -1 at the end of the stream or on failure. It never adds to bytes still unread,
// so their position stays valid.
int32_t Sock::_Fill()
{
    if (fBuffered > 0)
        return 1;
    if (fReceiveBuffer == nullptr) {
        fReceiveBuffer = new (std::nothrow) char[kSockReceiveBufferSize];
        if (fReceiveBuffer == nullptr)
            return -1;
    }
    fBufferStart = 0;
    int32_t error = 0;
    const int32_t n = stub_recv(fHandle, fReceiveBuffer, kSockReceiveBufferSize, &error);
    if (n > 0) {
        fBuffered = n;
        return 1;
    }
    if (n < 0 && (error == kErrWouldBlock || error == EINTR)) {
        if (fAlternateMode)
            fWouldBlockSeen = true;
        return 0;
    }
    // An fLastError of 0 together with -1 tells the caller that the peer closed in good order.
    fLastError = n == 0 ? 0 : error;
    return -1;
}

// Reads exactly inCount bytes, over several calls if need be. Returns 0 when all are there, 1 to
// be called again and -1 on failure. If 40 of 100 bytes arrive, fDelivered stays 40 and the next
// call goes on at offset 40, so it must get the same buffer and count. A null outBuffer skips the
// bytes.
int32_t Sock::LegacyRead(void* outBuffer, int64_t inCount)
{
    if (fHandle == nullptr)
        return -1;
    while (fDelivered < inCount) {
        // A large rest goes straight into the caller's buffer, past the receive buffer.
        if (fBuffered == 0 && outBuffer != nullptr && inCount - fDelivered >= int64_t(kSockReceiveBufferSize)) {
            int32_t error = 0;
            // This shortcut needs an empty receive buffer: bytes waiting there are older and have
            // to be delivered first.
            const int32_t n =
                stub_recv(fHandle, static_cast<char*>(outBuffer) + fDelivered, size_t(inCount - fDelivered), &error);
            if (n > 0) {
                fDelivered += n;
                continue;
            }
            if (n < 0 && (error == kErrWouldBlock || error == EINTR)) {
                if (fAlternateMode)
                    fWouldBlockSeen = true;
                return 1;
            }
            fLastError = n == 0 ? 0 : error;
            fDelivered = 0;
            return -1;
        }
        const int32_t filled = _Fill();
        if (filled <= 0) {
            // The progress is kept for a wait and dropped for a failure, so that a later read does
            // not start in the middle.
            if (filled < 0)
                fDelivered = 0;
            return filled < 0 ? -1 : 1;
        }
        const int64_t take = std::min<int64_t>(fBuffered, inCount - fDelivered);
        if (outBuffer != nullptr)
            std::memcpy(static_cast<char*>(outBuffer) + fDelivered, fReceiveBuffer + fBufferStart, size_t(take));
        fBufferStart += int32_t(take);
        fBuffered -= int32_t(take);
        fDelivered += take;
    }
    // The count starts from 0 again because the next call is a new read.
    fDelivered = 0;
    return 0;
}

// The sending twin of LegacyRead: fSent remembers how much went out, so after a 1 the caller must
// repeat the call with the same data and count. It returns to 0 on completion and on failure.
int32_t Sock::LegacyWrite(const void* inData, int64_t inCount)
{
    if (fHandle == nullptr)
        return -1;
    while (fSent < inCount) {
        const int32_t n = stub_send(fHandle, static_cast<const char*>(inData) + fSent, size_t(inCount - fSent));
        if (n < 0) {
            const int32_t e = stub_error(fHandle);
            if (e == kErrWouldBlock || e == EINTR)
                return 1;
            fLastError = e;
            fSent = 0;
            return -1;
        }
        fSent += n;
    }
    fSent = 0;
    return 0;
}

// Hands out the buffered bytes up to and including the first CR LF. If there is no such pair, all
// that is buffered is returned, so a long line can come in pieces and the caller must check the
// ending. outBuffer needs room for kSockReceiveBufferSize bytes, and no terminator is added.
int32_t Sock::ReadLine(char* outBuffer, int32_t* outLength)
{
    *outLength = 0;
    const int32_t filled = _Fill();
    if (filled < 0)
        return -1;
    if (filled == 0)
        return 1;
    const char* start = fReceiveBuffer + fBufferStart;
    int32_t take = fBuffered;
    // The bound i + 1 keeps the look at the second character inside the buffered bytes. With
    // "ab\r\ncd" the match is at i = 2, so 4 bytes are taken and "cd" stays for the next read.
    for (int32_t i = 0; i + 1 < fBuffered; ++i)
        if (start[i] == '\r' && start[i + 1] == '\n') {
            take = i + 2;
            break;
        }
    std::memcpy(outBuffer, start, size_t(take));
    fBufferStart += take;
    fBuffered -= take;
    *outLength = take;
    return 0;
}

// Gives away everything buffered in one go. Unlike ReadLine it returns 0 when nothing has arrived,
// so the caller must look at outLength. outBuffer needs room for the whole receive buffer.
int32_t Sock::ReadNetBuf(char* outBuffer, int32_t* outLength)
{
    *outLength = 0;
    const int32_t filled = _Fill();
    if (filled < 0)
        return -1;
    if (filled == 0)
        return 0;
    std::memcpy(outBuffer, fReceiveBuffer + fBufferStart, size_t(fBuffered));
    *outLength = fBuffered;
    fBufferStart = 0;
    fBuffered = 0;
    return 0;
}

// Reads one datagram straight into the caller's memory, past the receive buffer, and keeps no
// progress between calls.
int32_t Sock::ReadFrom(void* outBuffer, size_t inLength, sockaddr* outFrom, socklen_t* ioLength)
{
    if (fHandle == nullptr)
        return -1;
    const int32_t n = stub_recvfrom(fHandle, outBuffer, inLength, outFrom, ioLength);
    if (n >= 0)
        return n;
    const int32_t e = stub_error(fHandle);
    return e == kErrWouldBlock || e == EINTR ? 1 : -1;
}

int32_t Sock::WriteTo(const void* inData, size_t inLength, const sockaddr* inTo, socklen_t inToLength)
{
    if (fHandle == nullptr)
        return -1;
    // While fReject is set the datagram is dropped and reported as 0 bytes, not as an error.
    if (fReject)
        return 0;
    const int32_t n = stub_sendto(fHandle, inData, inLength, inTo, inToLength);
    if (n >= 0)
        return n;
    const int32_t e = stub_error(fHandle);
    return e == kErrWouldBlock || e == EINTR ? 1 : -1;
}

// An object without a handle counts as abandoned, for example after its connect timed out.
bool Sock::IsAbandonedByPeer() { return fHandle == nullptr || stub_isabandonedbypeer(fHandle); }

// SockGen

int32_t SockGen::Publish(uint16_t inPort, int32_t inFamily, const char*, const char*, uint32_t inBindAddress,
                         bool inBind)
{
    fPort = inPort;
    // inBind is false for a socket that already has its port, as after BindToPort. The port and
    // bind address come in host byte order, and an address of 0 means all interfaces.
    if (inBind) {
        sockaddr_in address{};
        address.sin_family = sa_family_t(inFamily);
        address.sin_port = htons(inPort);
        address.sin_addr.s_addr = htonl(inBindAddress);
        if (stub_bind(fHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return -10002;
    }
    return stub_listen(fHandle) == 0 ? 0 : -10002;
}

int32_t SockGen::BindToPort(uint16_t inPort)
{
    sockaddr_in address{};
    address.sin_family = fFamily;
    address.sin_port = htons(inPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    return stub_bind(fHandle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Gives the local address in host byte order. 0 stands for no handle, a secure handle or a failed
// call, and also for a socket not yet bound to one address.
uint32_t SockGen::GetSockName()
{
    if (fHandle == nullptr || fHandle->fSecure)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (stub_getsockname(fHandle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohl(address.sin_addr.s_addr);
}

int32_t SockGen::_init_setoptions(int32_t inType)
{
    const int on = 1;
    int32_t result = 0;
    // Turning off the delay sends small requests and replies at once instead of collecting them
    // into larger packets.
    if (inType == SOCK_STREAM || inType == kSockTypeListen)
        result = stub_setsockopt(fHandle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The system refuses to send to the broadcast address unless the socket has this option.
    if (inType == SOCK_DGRAM)
        result = stub_setsockopt(fHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return result;
}

// Takes a name or a number address, with an optional port after a comma or colon. "server,8080"
// gives the name "server" and port 8080, whatever the default is. The record is released with
// free; null means the name was not found or memory ran out.
NCAddress* SockGen::GetHostByName(const char* inText, uint16_t inDefaultPort)
{
    std::string text(inText);
    uint16_t port = inDefaultPort;
    // The comma is looked for first, so a colon counts only when the text has no comma.
    size_t separator = text.find(',');
    if (separator == std::string::npos)
        separator = text.find(':');
    if (separator != std::string::npos) {
        port = uint16_t(std::strtoul(text.c_str() + separator + 1, nullptr, 10));
        text.resize(separator);
    }
    uint32_t ip = INADDR_NONE;
    // Text made of digits and dots alone is read as a number, which avoids a resolver call that
    // could block.
    if (text.find_first_not_of("0123456789.") == std::string::npos)
        ip = a_inet_addr(text.c_str());
    NCAddress* record = nullptr;
    if (ip != INADDR_NONE && ip != 0) {
        record = static_cast<NCAddress*>(std::calloc(1, sizeof(NCAddress)));
        if (record == nullptr)
            return nullptr;
        record->fAddr.sin_family = AF_INET;
        record->fAddr.sin_addr.s_addr = ip;
    } else {
        record = a_gethostbynamedomain(text.c_str(), AF_INET);
        if (record == nullptr)
            return nullptr;
    }
    // Both port fields hold the same value in network byte order and should be changed together.
    record->fAddr.sin_port = htons(port);
    record->fPort = htons(port);
    record->fProtocol = kProtoTCP;
    return record;
}

// The discovery broadcast.

NCBroadcast* OpenBroadcastIP(const char* inName, uint16_t inPort)
{
    BSDSocket* s = a_socket(AF_INET, SOCK_DGRAM, kProtoUDP);
    if (s == nullptr)
        return nullptr;
    const int on = 1;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (a_setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        a_bind(s, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || a_setblocking(s, 1) != 0) {
        a_closesocket(s);
        return nullptr;
    }
    auto* handle = new (std::nothrow) NCBroadcast;
    if (handle == nullptr) {
        a_closesocket(s);
        return nullptr;
    }
    handle->fSocket = s;
    handle->fName = inName;
    handle->fPort = inPort;
    return handle;
}

// Fills the whole field: the name is cut to kLookupNameSize - 1 bytes and the rest is zeroed, so
// the field is always terminated and carries no stray memory onto the network.
void NCPutLookupName(char* outField, const char* inName)
{
    const size_t n = strnlen(inName, kLookupNameSize - 1);
    std::memcpy(outField, inName, n);
    std::memset(outField + n, 0, kLookupNameSize - n);
}

bool NCLookupNameIs(const char* inField, const char* inName)
{
    char name[kLookupNameSize];
    NCPutLookupName(name, inName);
    // The terminator is part of the comparison, so a longer name does not match its beginning: for
    // "abc" four bytes are compared and "abcd" differs in the fourth. What follows the terminator
    // in the field is ignored.
    return std::memcmp(inField, name, strnlen(name, kLookupNameSize) + 1) == 0;
}

int32_t DoBroadcastIP(NCBroadcast* inHandle)
{
    // The query is all zeros except for the service name at offset 32, the same place where
    // ReadBroadcastIP expects it in an answer.
    char query[kLookupDatagramSize] = {};
    NCPutLookupName(query + 32, inHandle->fName != nullptr ? inHandle->fName : "");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(inHandle->fPort);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const int32_t n =
        a_sendto(inHandle->fSocket, query, sizeof query, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Anything but a complete datagram counts as a failure.
    return n == int32_t(sizeof query) ? 0 : -1;
}

// Collects all the answers that have arrived and returns them as one packed block. The block
// belongs to the handle, is overwritten by the next call and is null when no answer was ever
// stored, so outCount has to be read first.
char* ReadBroadcastIP(NCBroadcast* inHandle, int32_t* outCount)
{
    *outCount = 0;
    size_t used = 0;
    // The extra byte shows up datagrams that are too long: they would otherwise be cut to exactly
    // the expected size and pass the length test.
    char datagram[kLookupDatagramSize + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int32_t n =
            a_recvfrom(inHandle->fSocket, datagram, sizeof datagram, reinterpret_cast<sockaddr*>(&from), &length);
        // The socket is non-blocking, so the usual way out is "would block" once no more answers
        // are waiting.
        if (n < 0)
            break;
        // Only whole lookup datagrams naming the service asked for.
        if (n != int32_t(kLookupDatagramSize))
            continue;
        if (!NCLookupNameIs(datagram + 32, inHandle->fName != nullptr ? inHandle->fName : ""))
            continue;
        char address[16];
        a_addrtostr(reinterpret_cast<const sockaddr*>(&from), address);
        // The order of the three strings in an entry: the text at offset 64 of the datagram, the
        // text at its start and the sender's address.
        const char* fields[3] = {datagram + 64, datagram, address};
        size_t sizes[3];
        size_t entry = 0;
        for (int i = 0; i < 3; ++i) {
            // The limits keep the length inside its field even when a sender left out the
            // terminator.
            sizes[i] = strnlen(fields[i], i == 2 ? 16 : 32);
            entry += 1 + sizes[i];
        }
        // One step is enough, since an entry takes at most 33 + 33 + 16 = 82 bytes. If memory runs
        // out the old block remains valid, this answer is skipped and the earlier ones are kept.
        if (used + entry > inHandle->fCapacity) {
            char* grown = static_cast<char*>(std::realloc(inHandle->fAnswers, inHandle->fCapacity + 1000));
            if (grown == nullptr)
                continue;
            inHandle->fAnswers = grown;
            inHandle->fCapacity += 1000;
        }
        for (int i = 0; i < 3; ++i) {
            // Each string is written as a length byte and its characters, with no terminator.
            // Lengths of 2, 5 and 9 make an entry of 19 bytes.
            inHandle->fAnswers[used++] = char(sizes[i]);
            std::memcpy(inHandle->fAnswers + used, fields[i], sizes[i]);
            used += sizes[i];
        }
        ++*outCount;
    }
    return inHandle->fAnswers;
}

// Also frees the answers, so a pointer from ReadBroadcastIP is dead afterwards. Null is accepted.
int32_t CloseBroadcastIP(NCBroadcast* inHandle)
{
    if (inHandle == nullptr)
        return 0;
    a_closesocket(inHandle->fSocket);
    std::free(inHandle->fAnswers);
    delete inHandle;
    return 0;
}

}   // namespace ovak::nc
