// One TCP connection of the legacy network component and the logical
// channels it carries. The connection owns the socket, writes queued packets
// one whole packet at a time, reads packet headers and payloads, and keeps
// itself alive; each channel exchanges whole messages with its peer channel
// of the same number. The byte format is named once, in the constants below.
// Thread rule: only the component's thread calls these (the dispatcher);
// nothing locks.
#pragma once

#include <cstdint>
#include <list>

#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"

namespace ovak::nc {

// Connection header, sent once by the accepting side:
//   0 int32 72 | 4 int32 kind 2 (3 accepted) | 8 name length 0..63 | 9 name (63 bytes)
// This side's accepted connections end the header with a reconnection
// secret of 16 random bytes at 56 (the name then has at most 47 bytes); a
// header whose name reaches the secret's place, or whose secret is zero,
// carries none.
constexpr int32_t kConnHeaderSize = 72;
constexpr int32_t kConnHeaderKind = 2;
constexpr int32_t kConnHeaderNameMax = 63;
constexpr int32_t kConnHeaderSecretOffset = 56;
constexpr int32_t kReconnectSecretSize = 16;
constexpr int32_t kConnHeaderNameWithSecretMax = kConnHeaderSecretOffset - 9;
// Packet header before every packet:
//   0 type | 1 reserved | 2 int16 channel | 4 int32 size | 8 the marker 01 02 03 04
// A reconnection packet (channel 1, size 1111 least significant byte first)
// is followed by the secret the accepting side gave at the first connection.
constexpr int32_t kPacketHeaderSize = 12;
constexpr uint8_t kPacketOpen = 1;
constexpr uint8_t kPacketClose = 2;
constexpr uint8_t kPacketData = 3;
constexpr uint8_t kPacketKeepAlive = 0xF9;
constexpr uint8_t kPacketReconnect = 0x42;
constexpr uint8_t kPacketMarker[4] = {1, 2, 3, 4};
constexpr int32_t kChannelBufferSize = 3000;
// The largest payload a peer may announce; a larger one drops the connection.
constexpr int64_t kMaxPayloadSize = 104857599;
constexpr int32_t kWriteBeginMax = 128;
// A message the component keeps in its own memory grows by at most this much at a time.
constexpr int64_t kMessagePiece = 262144;
constexpr uint8_t kReconnectSize[4] = {0x57, 0x04, 0, 0};

// Error kinds given to the error callback.
enum ENCErrorKind : int {
    kNCErrNotResponding = 1,
    kNCErrPeerGone = 2,
    kNCErrHeaderWrite = 3,
    kNCErrConnect = 4,
    kNCErrHeaderAfterConnect = 5,
    kNCErrRead = 6,
    kNCErrHeaderLater = 7,
    kNCErrWrite = 8,
    kNCErrKeepAliveWrite = 9,
};

// Fills a packet header.
void NCPutPacketHeader(uint8_t* outHeader, uint8_t inType, int16_t inChannel, int32_t inSize);

class C8ZConn;

class C8ZProc {
public:
    C8ZProc() = default;
    ~C8ZProc();
    C8ZProc(const C8ZProc&) = delete;
    C8ZProc& operator=(const C8ZProc&) = delete;

    void open(C8ZConn* inConn, CommPB* ioBlock);
    void init(C8ZConn* inConn, int16_t inNumber);
    void read(CommPB* ioBlock);
    void write(CommPB* ioBlock);
    void writeBegin(CommPB* ioBlock);
    // Answers true when the channel was freed (the caller must not use it again).
    bool close(CommPB* ioBlock);

    // Driven by the connection: the payload into the last message (0 done,
    // 1 more to come, -1 failed); the writer's packet done.
    int32_t read();
    void write();
    // True when the packet and any rest of the caller's data are sent.
    bool endWrite();
    void receiveData(int64_t inSize);
    void receiveClose();
    // True when the channel is to be freed.
    bool errComm();
    bool toDelete() const { return fState == 4 || fState == 7 || fState == 9; }
    void SetErrComm(int32_t inCode);
    // Ends the request under way with -10052. A write whose packet has
    // started going out ends the whole connection (see C8ZConn::Abandon);
    // one still waiting its turn only leaves the queue.
    void Abort();
    void ForgetCurrentPB(CommPB* inBlock);
    // Forgets a message whose payload was cut off with its socket.
    void DropPartial();
    uint32_t GetIpClient() const;

    int16_t GetNumber() const { return fNumber; }
    int16_t GetState() const { return fState; }
    C8ZConn* GetConn() const { return fConn; }

private:
    friend class C8ZConn;
    struct Message {
        int64_t fLength = 0;
        int64_t fReceived = 0;
        int64_t fCapacity = 0;   // of fBytes when owned
        char* fBytes = nullptr;
        bool fOwned = false;
        bool fLost = false;   // its memory could not grow: its bytes were dropped
        bool fComplete = false;
        Message* fNext = nullptr;
    };
    void _Deliver(CommPB* ioBlock);
    void _End(int32_t inResult);

    C8ZConn* fConn = nullptr;
    int16_t fReadState = 0;
    int16_t fWriteState = 0;
    int16_t fState = 0;
    uint8_t fBuffer[kChannelBufferSize];
    const uint8_t* fWritePtr = nullptr;
    int64_t fWriteLen = 0;
    int64_t fRestOffset = 0;
    const uint8_t* fRestData = nullptr;
    int64_t fRestTotal = 0;
    Message* fFirst = nullptr;
    Message* fLast = nullptr;
    CommPB* fCurrentPB = nullptr;
    int64_t fSavedKeepAlive = 0;
    int16_t fNumber = 0;
    C8ZProc* fNext = nullptr;
};

class C8ZConn {
public:
    C8ZConn();
    virtual ~C8ZConn();
    C8ZConn(const C8ZConn&) = delete;
    C8ZConn& operator=(const C8ZConn&) = delete;

    int32_t Connect(const NCAddress* inAddress, bool inSecure);
    void Accept(Sock* inSock, const char* inPublishedName, int32_t inHeaderKind);
    C8ZProc* addProc(CommPB* ioBlock);
    C8ZProc* PopNewProc();
    C8ZProc* findProc(int16_t inNumber) const;
    // 1 nothing happened, 44 something moved, 0 the connection ended, 22 it
    // could not be made.
    int64_t Idle(bool* outNewChannels);
    int32_t read(void* outBuffer, int64_t inLength);
    int32_t write(const void* inData, int64_t inLength);
    int32_t readBegin();
    int32_t identifyEntete();
    // After a failed read or write of a client-side connection, when
    // reconnection is allowed and the server gave a secret: a new socket to
    // the same address that presents the secret. True when it did; every
    // channel's request under way then ends with -10066 and the channels
    // go on over the new socket.
    bool TryReconnect();
    // The same, asked for (reconnection need not be allowed).
    bool Reconnect();
    // 0 when the new socket is connected and the reconnection packet sent,
    // 22 otherwise.
    int32_t AutomaticReconnect(const NCAddress* inAddress);
    // This connection takes the other's socket (its own is closed) and goes
    // on from a fresh stream; the other is left without socket.
    void StealSocket(C8ZConn* ioOther);
    // Whether the secret the peer presented in its reconnection packet is
    // the one this connection gave (compared in constant time).
    bool IsReconnectionOf(const C8ZConn& inEarlier) const;
    void errAllProc();
    // Closes the socket and ends every channel's request under way with an
    // error, as a lost peer does: the way to stop a packet half-sent without
    // the peer ever reading the cut packet as the start of another.
    void Abandon();
    int16_t InternalProcNum();

    void Queue(C8ZProc* inProc) { fWriteQueue.push_back(inProc); }
    void MarkSweep() { fSweep = true; }
    void Touch();
    void SetKeepAlive(int64_t inSeconds) { fKeepAlive = inSeconds; }
    int64_t GetKeepAlive() const { return fKeepAlive; }
    void ResetKeepAliveClock();
    const sockaddr_in& GetPeerAddress() const { return fPeerAddr.fAddr; }
    void SetPeerIP(int64_t inIP) { fPeerIP = inIP; }
    uint32_t GetPeerIPv4() const;
    // The connection header's name as a Pascal string.
    unsigned char* GetHeaderName() { return fHeader + 8; }
    bool IsClosed() const { return fReadState == 5; }
    bool HasIncoming() const { return fIncoming != nullptr; }
    // The peer presented a whole reconnection packet with its secret.
    bool IsReconnected() const { return fReconnected; }
    bool IsClientSide() const { return fClientSide; }
    // Whether the socket runs TLS.
    bool IsSecure() const;
    // 16 random bytes that name this connection to the serving side (its
    // channels belong to one client); no secret.
    const uint8_t* GetIdentity() const { return fIdentity; }
    bool HasReconnectionSecret() const { return fHasSecret; }

private:
    friend class C8ZProc;
    void _Close();
    void _Report(int inKind, C8ZProc* inProc);
    void _Sweep();
    void _ReadFailed(bool inMayReconnect = true);
    void _WriteFailed();
    void _KeepAlive();
    void _RemoveProc(C8ZProc* inProc);
    bool _Step();
    bool _OpenIncoming(int16_t inNumber);
    void _AfterReconnect();

    C8ZProc* fActive = nullptr;
    C8ZProc* fCurrentWriter = nullptr;
    C8ZProc* fCurrentReader = nullptr;
    C8ZProc* fIncoming = nullptr;
    uint8_t fHeader[kConnHeaderSize] = {};
    NCAddress fPeerAddr = {};
    int64_t fPeerIP = 0;
    bool fReconnected = false;
    Sock* fSock = nullptr;
    uint8_t fPacketHeader[kPacketHeaderSize] = {};
    int64_t fSkip = 0;
    std::list<C8ZProc*> fWriteQueue;
    bool fSweep = false;
    int16_t fReadState = 3;
    int16_t fWriteState = 3;
    int64_t fIdleStatus = 1;
    int64_t fHighest = 0;
    int64_t fKeepAlive = 0;
    int64_t fLastActivity = 0;
    int64_t fKeepAliveState = 0;
    bool fClientSide = false;
    bool fSecure = false;
    uint8_t fControl[kPacketHeaderSize] = {};
    bool fControlPending = false;
    int64_t fHeaderWaitStart = 0;
    // The secret given (accepting side) or received (connecting side); the
    // one a reconnecting peer presented, read in read state 7.
    uint8_t fSecret[kReconnectSecretSize] = {};
    bool fHasSecret = false;
    uint8_t fPresented[kReconnectSecretSize] = {};
    int16_t fReconnectChannel = 0;
    bool fReconnecting = false;
    uint8_t fIdentity[kReconnectSecretSize] = {};
};

}   // namespace ovak::nc
