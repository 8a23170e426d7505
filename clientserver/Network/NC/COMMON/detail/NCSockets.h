// The bottom of the legacy network component: a thin layer over BSD sockets
// (a_ functions), the layer that routes a socket to a TLS session over the
// same descriptor when it is secure (stub_ functions; plain while the
// security library is not initialized), the buffered non-blocking socket object of connections
// and listeners (Sock, implemented by SockGen), host names with their port,
// and the client side of the discovery broadcast.
// Thread rule: everything runs on the scheduler's thread of the component;
// nothing locks. Every call is non-blocking: done, under way, or failed.
#pragma once

#include <netinet/in.h>

struct ssl_st;
struct ssl_ctx_st;

#include <cerrno>

#include <cstddef>
#include <cstdint>

namespace ovak::nc {

// Protocol numbers of a socket handle.
constexpr int32_t kProtoTCP = 6;
constexpr int32_t kProtoUDP = 17;
constexpr int32_t kProtoSecureWeb = 25;
constexpr int32_t kProtoSecureDatabase = 26;
// Type 3 asks for a listening stream socket.
constexpr int32_t kSockTypeListen = 3;

// The component's error numbers of a socket call (the system's errno values
// carried under the names the callers test).
constexpr int32_t kErrWouldBlock = EWOULDBLOCK;
constexpr int32_t kErrInProgress = EINPROGRESS;
constexpr int32_t kErrAlready = EALREADY;
constexpr int32_t kErrIsConnected = EISCONN;
constexpr int32_t kErrNoBuffers = ENOBUFS;
constexpr int32_t kErrReset = ECONNRESET;

struct BSDSocket {
    int32_t fDescriptor = -1;
    int32_t fProtocol = 0;
    int32_t fFamily = 0;
    int32_t fType = 0;
    int32_t fLastError = 0;
};

// What stub_ calls work on. A secure handle (protocols 25 and 26 while the
// security library is initialized) runs TLS over its descriptor: a listener
// holds the server context of "cert.pem" and "key.pem" of the certificate
// files folder; a connected or accepted handle holds its session. A client
// verifies the server's certificate against the system's store and that
// folder's "cert.pem".
struct SockHandle {
    BSDSocket* fImpl = nullptr;
    bool fSecure = false;
    bool fHandshakeDone = false;
    int32_t fProtocol = 0;
    ssl_st* fSession = nullptr;
    ssl_ctx_st* fContext = nullptr;
    int32_t fSecureError = 0;   // the errno-style error of the last TLS call, 0 when none
};

// An address record: made by the resolver and the name lookup, freed with free.
struct NCAddress {
    sockaddr_in fAddr;
    uint16_t fPort;       // the port again, as stored in fAddr (big-endian)
    uint16_t fProtocol;   // 6
};

int32_t a_init();
void a_release();
BSDSocket* a_socket(int32_t inFamily, int32_t inType, int32_t inProtocol);
void a_closesocket(BSDSocket* inSocket);
int32_t a_bind(BSDSocket* inSocket, const sockaddr* inAddress, socklen_t inLength);
int32_t a_listen(BSDSocket* inSocket);
int32_t a_connect(BSDSocket* inSocket, const sockaddr* inAddress);
BSDSocket* a_accept(BSDSocket* inSocket, sockaddr* outPeer, socklen_t* ioPeerLength, sockaddr* outLocal,
                    socklen_t* ioLocalLength);
int32_t a_send(BSDSocket* inSocket, const void* inData, size_t inLength);
int32_t a_recv(BSDSocket* inSocket, void* outData, size_t inLength, int32_t* outError);
int32_t a_sendto(BSDSocket* inSocket, const void* inData, size_t inLength, const sockaddr* inTo, socklen_t inToLength);
int32_t a_recvfrom(BSDSocket* inSocket, void* outData, size_t inLength, sockaddr* outFrom, socklen_t* ioFromLength);
int32_t a_getsockname(BSDSocket* inSocket, sockaddr* outAddress, socklen_t* ioLength);
int32_t a_setsockopt(BSDSocket* inSocket, int inLevel, int inName, const void* inValue, socklen_t inLength);
int32_t a_getsockopt(BSDSocket* inSocket, int inLevel, int inName, void* outValue, socklen_t* ioLength);
int32_t a_setblocking(BSDSocket* inSocket, int32_t inNonBlocking);
// 1 ready, 0 not, the negative select result on failure; what: 0 read, 1 write, 2 errors.
int32_t a_ready(BSDSocket* inSocket, int32_t inWhat);
int32_t a_error(BSDSocket* inSocket);
bool a_isabandonedbypeer(BSDSocket* inSocket);
uint32_t a_inet_addr(const char* inText);
// A new record (malloc) for the first IPv4 address of the name, or null.
NCAddress* a_gethostbynamedomain(const char* inName, int32_t inFamily);
uint16_t a_getport(const sockaddr* inAddress);
bool a_addrequal(const sockaddr* inA, const sockaddr* inB);
void a_addrtostr(const sockaddr* inAddress, char* outText);   // at least 16 bytes
int32_t GetLocalIPAddress(int64_t* outArray, int32_t inCapacity);
const char* GetMachineName();

int32_t stub_init();
void stub_release();
SockHandle* stub_socket(int32_t inFamily, int32_t inType, int32_t inProtocol);
SockHandle* stub_socket(BSDSocket* inSocket);
int32_t stub_switchToSsl(SockHandle* inHandle);
void stub_closesocket(SockHandle* inHandle);
int32_t stub_bind(SockHandle* inHandle, const sockaddr* inAddress, socklen_t inLength);
int32_t stub_listen(SockHandle* inHandle);
int32_t stub_connect(SockHandle* inHandle, const sockaddr* inAddress);
SockHandle* stub_accept(SockHandle* inHandle, sockaddr* outPeer, socklen_t* ioPeerLength);
int32_t stub_send(SockHandle* inHandle, const void* inData, size_t inLength);
int32_t stub_recv(SockHandle* inHandle, void* outData, size_t inLength, int32_t* outError);
int32_t stub_sendto(SockHandle* inHandle, const void* inData, size_t inLength, const sockaddr* inTo,
                    socklen_t inToLength);
int32_t stub_recvfrom(SockHandle* inHandle, void* outData, size_t inLength, sockaddr* outFrom, socklen_t* ioLength);
int32_t stub_getsockname(SockHandle* inHandle, sockaddr* outAddress, socklen_t* ioLength);
int32_t stub_setsockopt(SockHandle* inHandle, int inLevel, int inName, const void* inValue, socklen_t inLength);
int32_t stub_getsockopt(SockHandle* inHandle, int inLevel, int inName, void* outValue, socklen_t* ioLength);
int32_t stub_setblocking(SockHandle* inHandle, int32_t inNonBlocking);
int32_t stub_ready(SockHandle* inHandle, int32_t inWhat);
int32_t stub_error(SockHandle* inHandle);
bool stub_isabandonedbypeer(SockHandle* inHandle);
int32_t stub_do_ssl_handshake(SockHandle* inHandle);

constexpr size_t kSockReceiveBufferSize = 30000;
constexpr int64_t kSockConnectTimeOut = 20;

// Seconds of the component's clock (a monotonic count since boot).
int64_t NCNowSeconds();

class Sock {
public:
    virtual ~Sock();
    virtual int32_t Publish(uint16_t inPort, int32_t inFamily, const char* inName, const char* inPublishName,
                            uint32_t inBindAddress, bool inBind) = 0;
    virtual int32_t UnPublish() = 0;
    virtual int32_t BindToPort(uint16_t inPort) = 0;
    virtual uint32_t GetSockName() = 0;
    virtual int32_t _init_setoptions(int32_t inType) = 0;

    static Sock* NewSock(int32_t inFamily, SockHandle* inHandle, bool inKeepBlocking);
    static int32_t InitDrv() { return stub_init(); }
    static void DeInitDrv() { stub_release(); }

    // 0, -10001 without a handle, -10002 when it cannot be made non-blocking.
    int32_t Init(const NCAddress* inAddress, int32_t inType, int32_t inProtocol, SockHandle* inHandle);
    // 0 connected, 1 under way, 2 timed out (the handle is then closed), -1 failed.
    int32_t Connect(const NCAddress* inAddress);
    // One accepted socket without waiting: 0 with *outSock (null when none
    // waits, or when reject closed it), -10001 on an unexpected error.
    int32_t Listen(Sock** outSock, sockaddr* outPeer, socklen_t* ioPeerLength, bool inKeepBlocking);
    // 0 the n bytes of the request are complete, 1 more needed, -1 failed or closed.
    int32_t LegacyRead(void* outBuffer, int64_t inCount);
    // 0 all n bytes sent, 1 some left, -1 failed.
    int32_t LegacyWrite(const void* inData, int64_t inCount);
    int32_t ReadLine(char* outBuffer, int32_t* outLength);
    int32_t ReadNetBuf(char* outBuffer, int32_t* outLength);
    int32_t ReadFrom(void* outBuffer, size_t inLength, sockaddr* outFrom, socklen_t* ioLength);
    int32_t WriteTo(const void* inData, size_t inLength, const sockaddr* inTo, socklen_t inToLength);
    void ToggleReject(bool inOn) { fReject = inOn; }
    bool IsAbandonedByPeer();
    int32_t ProxySwitchToSsl() { return stub_switchToSsl(fHandle); }
    static bool AddrAreEqual(const sockaddr* inA, const sockaddr* inB) { return a_addrequal(inA, inB); }
    static uint32_t vInvertsLong(uint32_t inValue) { return __builtin_bswap32(inValue); }
    static uint16_t vInvertsWord(uint16_t inValue) { return __builtin_bswap16(inValue); }

    SockHandle* GetHandle() const { return fHandle; }
    void SetConnectTimeOut(int64_t inSeconds) { fConnectTimeOut = inSeconds; }
    void SetAlternateMode(bool inOn) { fAlternateMode = inOn; }
    // In alternate mode: whether a read met a would-block since the last
    // call (the mark is cleared).
    bool TakeWouldBlockSeen()
    {
        const bool seen = fWouldBlockSeen;
        fWouldBlockSeen = false;
        return seen;
    }
    // Drops the bytes received and not yet read.
    void DiscardBuffered()
    {
        fBuffered = 0;
        fBufferStart = 0;
    }
    int32_t GetLastError() const { return fLastError; }
    void SetLastError(int32_t inError) { fLastError = inError; }

protected:
    uint16_t fPort = 0;
    SockHandle* fHandle = nullptr;
    uint8_t fFamily = AF_INET;
    int32_t fConnectAttempts = 0;
    char* fReceiveBuffer = nullptr;
    int32_t fBuffered = 0;
    int32_t fBufferStart = 0;
    int64_t fDelivered = 0;
    int64_t fSent = 0;
    int64_t fConnectStart = 0;
    int64_t fConnectTimeOut = kSockConnectTimeOut;
    bool fReject = false;
    bool fWouldBlockSeen = false;
    bool fAlternateMode = false;
    int32_t fLastError = 0;

    // Refills the receive buffer when empty: 1 bytes are there, 0 would block, -1 failed or closed.
    int32_t _Fill();
};

class SockGen : public Sock {
public:
    int32_t Publish(uint16_t inPort, int32_t inFamily, const char* inName, const char* inPublishName,
                    uint32_t inBindAddress, bool inBind) override;
    int32_t UnPublish() override { return 0; }
    int32_t BindToPort(uint16_t inPort) override;
    uint32_t GetSockName() override;
    int32_t _init_setoptions(int32_t inType) override;
    // A new record (malloc) for "host", "host:port" or "host,port"; null when
    // the host does not resolve.
    static NCAddress* GetHostByName(const char* inText, uint16_t inDefaultPort);
};

// The client side of the discovery broadcast.
struct NCBroadcast {
    char* fAnswers = nullptr;
    size_t fCapacity = 0;
    BSDSocket* fSocket = nullptr;
    const char* fName = nullptr;
    uint16_t fPort = 0;
};
constexpr size_t kLookupDatagramSize = 96;
// A lookup datagram holds three names (the machine at 0, the service at 32,
// the published name at 64), each in a field of 32 bytes: at most 31 bytes
// of the name, then zeros, so that a field always ends with a zero.
constexpr size_t kLookupNameSize = 32;
// Writes the name into a field, cut to 31 bytes.
void NCPutLookupName(char* outField, const char* inName);
// Whether the field holds the name as NCPutLookupName writes it: a name of
// 31 bytes or more is known by its first 31.
bool NCLookupNameIs(const char* inField, const char* inName);
NCBroadcast* OpenBroadcastIP(const char* inName, uint16_t inPort);
int32_t DoBroadcastIP(NCBroadcast* inHandle);
char* ReadBroadcastIP(NCBroadcast* inHandle, int32_t* outCount);
int32_t CloseBroadcastIP(NCBroadcast* inHandle);

}   // namespace ovak::nc
