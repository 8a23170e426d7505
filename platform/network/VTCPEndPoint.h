// A client TCP end point with optional TLS (OpenSSL), for the line protocols
// that speak to a peer byte by byte (SMTP): connect with a time-out, upgrade
// to TLS in place, read lines up to a limit and write, every wait bounded.
// Waits go through the select I/O pool, which gives up the caller's run
// token while it waits, so a cooperative process never stops the others.
// TLS verifies the peer's certificate against the system store (or the file
// SSL_CERT_FILE names) and the host name or address connected to.
// Thread rule: one end point belongs to the task that uses it; the pool is
// shared and keeps no per-call state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/VSpinWait.h"

struct ssl_ctx_st;
struct ssl_st;

namespace ovak {

class VTCPEndPoint;

// What a client end point asks around postponement: before it parks (its
// socket closes while the peer keeps the session) and, at its next read or
// write, for a fresh connected end point whose socket it takes over.
// Thread rule: called on the task that uses the end point.
class IPostponeDelegate {
public:
    virtual ~IPostponeDelegate() = default;
    // 0 when the peer agreed to the parking; else the end point stays open.
    virtual uint64_t Postpone(VTCPEndPoint& inEndPoint) = 0;
    // A new connected end point (owned by the caller), or null with the error.
    virtual VTCPEndPoint* Restore(VTCPEndPoint& inEndPoint, uint64_t& outError) = 0;
};

// The application's shared wait for sockets: a poll on one descriptor with
// the caller's run token given up meanwhile.
class VTCPSelectIOPool {
public:
    // The one pool of the process.
    static VTCPSelectIOPool* GetShared();
    // Waits for the descriptor to become readable (or writable); false on
    // time-out. inTimeoutMs < 0 waits without limit. With inSpinMicroseconds,
    // it first looks without sleeping for about that long: an answer that
    // comes within it costs no thread wake-up.
    [[nodiscard]] bool Wait(int inFD, bool inForWrite, int32_t inTimeoutMs, int32_t inSpinMicroseconds = 0) const;
};

class VTCPEndPoint {
public:
    enum class EResult { kOK, kTimeOut, kClosed, kTooLong, kFailed };

    explicit VTCPEndPoint(VTCPSelectIOPool* inPool);
    // Takes over a connected socket (a server's accepted one); it is made
    // non-blocking here.
    VTCPEndPoint(int inConnectedFD, VTCPSelectIOPool* inPool);
    ~VTCPEndPoint();
    VTCPEndPoint(const VTCPEndPoint&) = delete;
    VTCPEndPoint& operator=(const VTCPEndPoint&) = delete;

    // Resolves and connects (the first address that answers); the error text
    // says why not.
    [[nodiscard]] bool Connect(const std::string& inHost, int inPort, int32_t inTimeoutMs, std::string& outError);
    // The TLS handshake over the open connection; the peer must present a
    // certificate valid for the host given to Connect. The cipher list of
    // TLS 1.2 is inCipherList, or the SSL framework's default one.
    [[nodiscard]] bool StartTLS(int32_t inTimeoutMs, std::string& outError,
                                const std::string& inCipherList = std::string());
    // The TLS handshake as the server side, with a context made by
    // MakeServerTLSContext (not owned; it must outlive the end point).
    [[nodiscard]] bool AcceptTLS(::ssl_ctx_st* inServerContext, int32_t inTimeoutMs, std::string& outError);
    // A server context of TLS 1.2 or later over a PEM certificate chain and
    // key, offering the ciphers of inCipherList (else of the SSL framework's
    // default list); null with the reason when any cannot be used.
    static ::ssl_ctx_st* MakeServerTLSContext(const std::string& inCertPath, const std::string& inKeyPath,
                                              std::string& outError, const std::string& inCipherList = std::string());
    static void FreeServerTLSContext(::ssl_ctx_st* inContext);
    bool IsConnected() const { return fFD >= 0; }
    // Postponement: with a delegate and the support on, ForcePostpone asks
    // the delegate and, when it agrees, closes the socket; the next read or
    // write restores the connection through the delegate first.
    void SetPostponeDelegate(IPostponeDelegate* inDelegate) { fPostponeDelegate = inDelegate; }
    void SetPostponeSupport(bool inOn) { fPostponeSupport = inOn; }
    bool IsPostponed() const { return fPostponed; }
    // Whether the connection ran TLS when it was postponed.
    bool WasSecureBeforePostpone() const { return fWasSecure; }
    // 0 once parked; the delegate's refusal, or "ovak" 1 without support.
    uint64_t _ForcePostpone();
    // The host and port given to Connect (kept across postponement).
    const std::string& GetHost() const { return fHost; }
    int GetPort() const { return fPort; }
    VTCPSelectIOPool* GetPool() const { return fPool; }
    int GetSocketDescriptor() const { return fFD; }
    // The peer's address as text ("" when not connected).
    std::string GetPeerIP() const;
    // The place of an accepted connection in the order its listener took
    // connections (0 for others): the handlers run on workers in any order,
    // so this is what says which of two connections came first.
    uint64_t GetArrival() const { return fArrival; }
    void SetArrival(uint64_t inArrival) { fArrival = inArrival; }
    // The smoothed round-trip time the kernel measured, in milliseconds.
    uint32_t GetRoundTripTime() const;
    bool IsSecure() const { return fSSL != nullptr; }
    // True when the peer has closed or reset the connection (a look without waiting).
    bool PeerClosed();
    void Close();
    // Ends the connection's reads and writes at once, from any thread; the
    // socket stays open until Close.
    void Shutdown();

    [[nodiscard]] EResult Write(const void* inBytes, size_t inCount, int32_t inTimeoutMs);
    // One line without its CR LF (a lone LF ends a line too); longer than
    // inMaxLength gives kTooLong.
    // Exactly inCount bytes, or the reason why not; what arrived of a
    // shorter answer stays unread by the caller.
    [[nodiscard]] EResult ReadExactly(void* outBytes, size_t inCount, int32_t inTimeoutMs);
    // What arrives first, at most ioCount bytes (kTimeOut with 0 when none came).
    [[nodiscard]] EResult ReadSome(void* outBytes, size_t& ioCount, int32_t inTimeoutMs);
    // Off: a read takes from the socket no more than it was asked for, so
    // that bytes which follow (a TLS handshake) stay in the socket. On by
    // default; AcceptTLS and StartTLS need no more of it.
    void SetReadAhead(bool inReadAhead) { fReadAhead = inReadAhead; }
    // For request-and-answer protocols whose peer answers within
    // microseconds: a read with nothing yet to take watches the socket for
    // about this long before it sleeps (0, the default: it sleeps at once).
    // The watch goes on only while the peer's bytes have been arriving
    // within it; a plain socket's watch takes them with the look that sees
    // them.
    void SetReadSpin(int32_t inMicroseconds) { fReadWatch.SetBound(inMicroseconds); }
    // Whether bytes already wait in the end point's own buffer.
    bool HasBufferedBytes() const { return fBufferPos < fBuffer.size(); }
    [[nodiscard]] EResult ReadLine(std::string& outLine, size_t inMaxLength, int32_t inTimeoutMs);

private:
    // Runs the TLS handshake (accepting or connecting) up to the time-out;
    // false with the last SSL error code when it did not complete.
    bool _Handshake(bool inAccept, int32_t inTimeoutMs, int& outWhy);
    // Restores a postponed end point before its I/O; false when it failed.
    bool _RestoreIfPostponed();
    enum class EWaited { kBytes, kReadable, kClosed, kTimeOut };
    // Waits for the peer's bytes up to the deadline, watching first while
    // the watch pays. With outChunk (a plain socket) the watch reads: kBytes
    // with outGot bytes in it, or kClosed; kReadable: a read takes them now.
    EWaited _WaitToRead(int64_t inDeadline, char* outChunk, size_t inMost, size_t& outGot);
    // Fills the read buffer once; kOK when at least a byte came.
    EResult Fill(int32_t inTimeoutMs, size_t inWanted = 0);

    VTCPSelectIOPool* fPool;
    int fFD = -1;
    uint64_t fArrival = 0;
    ::ssl_ctx_st* fContext = nullptr;
    ::ssl_st* fSSL = nullptr;
    std::string fHost;
    std::string fBuffer;
    size_t fBufferPos = 0;
    bool fReadAhead = true;
    VWatchHabit fReadWatch;
    // The last I/O was a write: the peer's answer cannot be there yet, so
    // the next read waits before it tries.
    bool fJustWrote = false;
    int fPort = 0;
    IPostponeDelegate* fPostponeDelegate = nullptr;   // not owned
    bool fPostponeSupport = false;
    bool fPostponed = false;
    bool fWasSecure = false;
};

// The session manager of client end points: parks one at once.
class VTCPSessionManager {
public:
    static uint64_t ForcePostpone(VTCPEndPoint* inEndPoint)
    {
        return inEndPoint != nullptr ? inEndPoint->_ForcePostpone() : 0;
    }
};

}   // namespace ovak
