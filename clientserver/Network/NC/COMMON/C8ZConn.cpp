// Legacy connections and channels (see C8ZConn.h).
#include "clientserver/Network/NC/COMMON/detail/C8ZConn.h"

#include <arpa/inet.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace ovak::nc {

namespace {

// The bytes are widened to unsigned before the shifts, so a first byte of 0x80 or more gives a
// negative number instead of overflowing an int; identifyEntete() relies on that when it refuses
// sizes below 0. Bytes 00 00 01 2C give 300.
int32_t GetBig32(const uint8_t* inBytes)
{
    return int32_t((uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) |
                   uint32_t(inBytes[3]));
}

void PutBig32(uint8_t* outBytes, int32_t inValue)
{
    for (int i = 0; i < 4; ++i)
        outBytes[i] = uint8_t(uint32_t(inValue) >> (24 - 8 * i));
}

}   // namespace

// Fills bytes 0 to 11: type, a zero, the channel in two bytes, the size in four, then the marker
// by which identifyEntete() knows a header. Numbers go high byte first: channel 258 is written as
// 01 02.
void NCPutPacketHeader(uint8_t* outHeader, uint8_t inType, int16_t inChannel, int32_t inSize)
{
    outHeader[0] = inType;
    outHeader[1] = 0;
    outHeader[2] = uint8_t(uint16_t(inChannel) >> 8);
    outHeader[3] = uint8_t(inChannel);
    PutBig32(outHeader + 4, inSize);
    std::memcpy(outHeader + 8, kPacketMarker, 4);
}

// C8ZProc

C8ZProc::~C8ZProc()
{
    // A message may point into the buffer of the caller's block, so its bytes are freed only when
    // fOwned says that the component allocated them.
    while (fFirst != nullptr) {
        Message* next = fFirst->fNext;
        if (fFirst->fOwned)
            std::free(fFirst->fBytes);
        delete fFirst;
        fFirst = next;
    }
}

// Ends the pending request, if there is one. The block is let go with its result, so a second end
// (errComm() after _WriteFailed(), say) cannot overwrite the first result.
void C8ZProc::_End(int32_t inResult)
{
    if (fCurrentPB != nullptr)
        fCurrentPB->fResult = inResult;
    fCurrentPB = nullptr;
}

void C8ZProc::init(C8ZConn* inConn, int16_t inNumber)
{
    fConn = inConn;
    fNumber = inNumber;
}

// Queues an open packet without payload and leaves the block pending until write() finds it sent.
// init() must have set the number before, since the header carries it.
void C8ZProc::open(C8ZConn* inConn, CommPB* ioBlock)
{
    fConn = inConn;
    fState = 2;
    fWriteState = 2;
    fCurrentPB = ioBlock;
    ioBlock->fResult = kNCPending;
    NCPutPacketHeader(fBuffer, kPacketOpen, fNumber, 0);
    fWritePtr = fBuffer;
    fWriteLen = kPacketHeaderSize;
    inConn->Queue(this);
    ioBlock->fName = inConn->GetHeaderName();
    ioBlock->fText = inConn->GetHeaderName();
}

namespace {

// Accepts null because receiveData() passes fCurrentPB as it stands.
bool ReadsAnyLength(const CommPB* inBlock) { return inBlock != nullptr && inBlock->fSelector == kNCReadAnyLength; }

}   // namespace

// Hands the first queued message to the block and removes it, whatever the result. The queue must
// not be empty and its first message must be complete. Callers that complete a pending read clear
// fCurrentPB and fState first, so the channel is idle again when the result is set.
void C8ZProc::_Deliver(CommPB* ioBlock)
{
    Message* m = fFirst;
    if (ReadsAnyLength(ioBlock)) {
        // The message's own memory goes to the caller.
        ioBlock->fBuffer = m->fLength > 0 ? m->fBytes : nullptr;
        ioBlock->fLength = int32_t(m->fLength);
        // Bytes that were announced but have no memory behind them count as a failure, so the
        // caller does not take a null buffer for an empty message.
        ioBlock->fResult = m->fLost || (m->fLength > 0 && m->fBytes == nullptr) ? kNCNetworkFailure : 0;
        // Ownership passes to the caller here; without this the free() below would release the
        // memory just handed over.
        m->fOwned = false;
        m->fBytes = nullptr;
    } else {
        // When the payload was read straight into the caller's buffer the two pointers are equal
        // and there is nothing to copy.
        if (m->fBytes != nullptr && ioBlock->fLength == m->fLength && m->fBytes != ioBlock->fBuffer)
            std::memcpy(ioBlock->fBuffer, m->fBytes, size_t(m->fLength));
        // A wrong length outranks a lost payload, and the message is used up all the same: a read
        // of 100 that meets a message of 80 gets kNCWrongLength, and the next read gets the
        // message after it.
        ioBlock->fResult = ioBlock->fLength != m->fLength ? kNCWrongLength : m->fLost ? kNCNetworkFailure : 0;
    }
    fFirst = m->fNext;
    if (fFirst == nullptr)
        fLast = nullptr;
    if (m->fOwned)
        std::free(m->fBytes);
    delete m;
}

// Answers at once from a complete queued message, or leaves the block pending for receiveData() or
// the other read() to finish. The keep-alive change comes first and so applies even to a read that
// is then refused.
void C8ZProc::read(CommPB* ioBlock)
{
    if (fConn != nullptr && ioBlock->fReadKeepAlive > 0) {
        // Zero means that nothing is saved, so a keep-alive of 0 is saved as -1 and turned back
        // into 0 on restoring. Later reads with their own interval keep the value saved first:
        // with 60 saved, reads asking 10 and then 20 still restore 60.
        if (fSavedKeepAlive == 0)
            fSavedKeepAlive = fConn->GetKeepAlive() != 0 ? fConn->GetKeepAlive() : -1;
        fConn->SetKeepAlive(ioBlock->fReadKeepAlive);
        fConn->ResetKeepAliveClock();
    } else if (fConn != nullptr && ioBlock->fReadKeepAlive == 0 && fSavedKeepAlive != 0) {
        fConn->SetKeepAlive(fSavedKeepAlive < 0 ? 0 : fSavedKeepAlive);
        fConn->ResetKeepAliveClock();
        fSavedKeepAlive = 0;
    }
    if (fState != 0) {
        ioBlock->fResult = kNCReadRefused;
        return;
    }
    if (fFirst != nullptr && fFirst->fComplete) {
        _Deliver(ioBlock);
        return;
    }
    // A read of zero bytes with nothing queued succeeds immediately; a read of any length has to
    // wait, as its length is not known yet.
    if (fFirst == nullptr && ioBlock->fLength == 0 && !ReadsAnyLength(ioBlock)) {
        ioBlock->fResult = 0;
        return;
    }
    fState = 1;
    fCurrentPB = ioBlock;
    ioBlock->fResult = kNCPending;
}

// Builds one data packet and queues it; the result stays pending until _Step() has sent it all. If
// writeBegin() left a packet in the buffer, this one is put behind it and both go out in a single
// write.
void C8ZProc::write(CommPB* ioBlock)
{
    // State 6 with write state 5 is a packet prepared by writeBegin() and not yet queued. Any
    // other state but 0 means that a request is under way or the channel is closing or lost.
    if (fState != 0 && !(fState == 6 && fWriteState == 5)) {
        ioBlock->fResult = kNCNoChannel;
        return;
    }
    if (fConn == nullptr) {
        ioBlock->fResult = kNCNetworkFailure;
        return;
    }
    const int64_t length = ioBlock->fLength < 0 ? 0 : ioBlock->fLength;
    // After a writeBegin() of 20 bytes this is kPacketHeaderSize + 20, which is where the second
    // header goes.
    int64_t used = fWriteState == 5 ? fWriteLen : 0;
    fState = 6;
    fCurrentPB = ioBlock;
    ioBlock->fResult = kNCPending;
    NCPutPacketHeader(fBuffer + used, kPacketData, fNumber, int32_t(length));
    used += kPacketHeaderSize;
    fWriteState = 6;
    const int64_t copied = std::min<int64_t>(length, kChannelBufferSize - used);
    if (copied > 0)
        std::memcpy(fBuffer + used, ioBlock->fBuffer, size_t(copied));
    used += copied;
    // A larger payload goes out from the caller's memory after the buffer.
    fRestOffset = copied < length ? copied : 0;
    // The pointer is kept, not the bytes: for a payload larger than the buffer the caller's memory
    // must stay valid until the result is no longer pending.
    fRestData = static_cast<const uint8_t*>(ioBlock->fBuffer);
    fRestTotal = length;
    fWritePtr = fBuffer;
    fWriteLen = used;
    fConn->Queue(this);
}

// Prepares a packet without queuing it; the following write() sends it. The payload is copied, so
// the caller's buffer is free again on return, and the result 0 means stored, not sent.
void C8ZProc::writeBegin(CommPB* ioBlock)
{
    if (fState != 0 || ioBlock->fLength < 0 || ioBlock->fLength >= kWriteBeginMax) {
        ioBlock->fResult = kNCNoChannel;
        return;
    }
    NCPutPacketHeader(fBuffer, kPacketData, fNumber, ioBlock->fLength);
    std::memcpy(fBuffer + kPacketHeaderSize, ioBlock->fBuffer, size_t(ioBlock->fLength));
    fWritePtr = fBuffer;
    fWriteLen = kPacketHeaderSize + ioBlock->fLength;
    fWriteState = 5;
    fState = 6;
    ioBlock->fResult = 0;
}

// True means that the channel has deleted itself and must not be touched again. False means that
// the connection still holds it and frees it in _Sweep() or when the connection ends.
bool C8ZProc::close(CommPB* ioBlock)
{
    fCurrentPB = ioBlock;
    ioBlock->fResult = kNCPending;
    // The peer has closed already, so no close packet is sent. State 4 makes errComm() answer
    // true, which is how the sweep knows to delete the channel.
    if (fState == 7) {
        fState = 4;
        fWriteState = 4;
        // findProc() does not match 0, so the old number can be given to a new channel while this
        // object waits for the sweep.
        fNumber = 0;
        _End(0);
        if (fConn != nullptr) {
            fConn->MarkSweep();
            return false;
        }
        delete this;
        return true;
    }
    // With the connection lost there is nobody to tell. The channel leaves the connection's lists,
    // queue and current reader and writer before it is deleted, so no pointer to it stays behind.
    if (fState == 9 || fConn == nullptr) {
        _End(0);
        if (fConn != nullptr)
            fConn->_RemoveProc(this);
        delete this;
        return true;
    }
    NCPutPacketHeader(fBuffer, kPacketClose, fNumber, 0);
    fWritePtr = fBuffer;
    fWriteLen = kPacketHeaderSize;
    // Without this, endWrite() could send the rest of an earlier payload after the close packet.
    fRestOffset = 0;
    fWriteState = 3;
    fState = 3;
    fConn->Queue(this);
    return false;
}

// Called when the current piece is out; true when the packet is finished. For a payload of 10000
// bytes with 4000 in the buffer, the first call points at offset 4000 with 6000 to go and answers
// false, the second answers true.
bool C8ZProc::endWrite()
{
    if (fRestOffset == 0)
        return true;
    fWritePtr = fRestData + fRestOffset;
    fWriteLen = fRestTotal - fRestOffset;
    fRestOffset = 0;
    return false;
}

// Called by _Step() after the last byte of a packet has gone out, to end the request that queued
// it and move the channel to its next state.
void C8ZProc::write()
{
    if (fState == 7 || fState == 9)
        return;   // closed by the peer meanwhile: the owner's close ends it
    switch (fWriteState) {
        case 2:
        case 6:
            fState = 0;
            fWriteState = 0;
            _End(0);
            break;
        case 3:
            // The close packet is out: the number becomes free and the channel waits for the
            // sweep, since _Step() is still working with the connection.
            fNumber = 0;
            fState = 4;
            fWriteState = 4;
            _End(0);
            if (fConn != nullptr)
                fConn->MarkSweep();
            break;
        default:
            break;
    }
}

// Called for a data header, before its payload is read: it queues a message and chooses where
// read() will put the bytes, either the waiting caller's buffer, nowhere, or memory of its own.
void C8ZProc::receiveData(int64_t inSize)
{
    auto* m = new (std::nothrow) Message;
    if (m == nullptr)
        return;
    m->fLength = inSize;
    // A waiting read of exactly this length gets the bytes directly in its buffer. fOwned stays
    // unset, so the caller's memory is not freed with the message.
    if (fState == 1 && fCurrentPB != nullptr && !ReadsAnyLength(fCurrentPB) && fCurrentPB->fLength == inSize) {
        m->fBytes = static_cast<char*>(fCurrentPB->fBuffer);
    } else if (fState == 1 && !ReadsAnyLength(fCurrentPB)) {
        m->fBytes = nullptr;   // the pending read is of another length: it gets -10033
    } else if (inSize > 0) {
        // The component's own memory grows as the bytes come (read()): a
        // size the peer announces is not allocated before its bytes.
        m->fCapacity = std::min<int64_t>(inSize, kMessagePiece);
        m->fBytes = static_cast<char*>(std::malloc(size_t(m->fCapacity)));
        m->fOwned = m->fBytes != nullptr;
        // Without memory the message still takes its place in the queue: its bytes are read and
        // dropped so that the stream stays in step, and its reader is told of the failure.
        m->fLost = !m->fOwned;
    }
    // Messages join at the end, which keeps the order of arrival and makes fLast the one that
    // read() fills.
    if (fLast != nullptr)
        fLast->fNext = m;
    else
        fFirst = m;
    fLast = m;
    fReadState = 1;
    // No payload follows an empty message, so read() will not be called for it and it has to be
    // completed here.
    if (inSize == 0) {
        m->fComplete = true;
        fReadState = 0;
        if (fState == 1 && fCurrentPB != nullptr) {
            CommPB* pb = fCurrentPB;
            fCurrentPB = nullptr;
            fState = 0;
            _Deliver(pb);
        }
    }
}

// Continues the payload of the last message: 0 when it is complete, 1 when the socket has no more
// for now, -1 on failure. fReceived moves only after a whole piece, so a call after a 1 repeats
// the same pointer and length.
int32_t C8ZProc::read()
{
    Message* m = fLast;
    if (m == nullptr || fConn == nullptr || fConn->fSock == nullptr)
        return -1;
    int32_t r = 0;
    while (r == 0 && m->fReceived < m->fLength) {
        // A message of the component's memory is read a piece at a time, its
        // memory grown before each piece (doubling, up to its length); one
        // that cannot grow drops the rest of its bytes and reads as failed.
        int64_t piece = m->fLength - m->fReceived;
        if (m->fOwned) {
            piece = std::min<int64_t>(piece, kMessagePiece);
            if (m->fReceived + piece > m->fCapacity) {
                // With P for kMessagePiece, a message of 5P grows through P, 2P, 4P and 5P:
                // doubling keeps the copying low, and the cap keeps the last step from going past
                // the announced length.
                const int64_t capacity =
                    std::min<int64_t>(m->fLength, std::max(m->fCapacity * 2, m->fReceived + piece));
                void* grown = std::realloc(m->fBytes, size_t(capacity));
                if (grown == nullptr) {
                    // A failed realloc() leaves the old block allocated, so it is freed here. From
                    // now on fBytes is null and the rest is read to nowhere in one piece.
                    std::free(m->fBytes);
                    m->fBytes = nullptr;
                    m->fOwned = false;
                    m->fLost = true;
                    piece = m->fLength - m->fReceived;
                } else {
                    m->fBytes = static_cast<char*>(grown);
                    m->fCapacity = capacity;
                }
            }
        }
        r = fConn->fSock->LegacyRead(m->fBytes != nullptr ? m->fBytes + m->fReceived : nullptr, piece);
        if (r == 0)
            m->fReceived += piece;
    }
    if (r == 1)
        return 1;
    if (r < 0) {
        // The incomplete message stays queued; DropPartial() or the destructor removes it. A
        // waiting read is ended with the failure.
        fReadState = 8;
        if (fState == 1) {
            if (fCurrentPB == nullptr)
                NCAssertFailed("currentPB != NULL", __FILE__, __LINE__);
            fState = 0;
            _End(kNCNetworkFailure);
        }
        return -1;
    }
    m->fComplete = true;
    fReadState = 0;
    // A read is left pending only when no complete message heads the queue, so the message just
    // completed is the one that _Deliver() takes.
    if (fState == 1 && fCurrentPB != nullptr) {
        CommPB* pb = fCurrentPB;
        fCurrentPB = nullptr;
        fState = 0;
        _Deliver(pb);
    }
    return 0;
}

// The peer closed the channel. A pending request ends with kNCNoChannel, but the object stays for
// its owner, whose close() finds state 7 and sends no packet.
void C8ZProc::receiveClose()
{
    if (fCurrentPB != nullptr && fCurrentPB->fResult == kNCPending)
        _End(kNCNoChannel);
    fCurrentPB = nullptr;
    fState = 7;
    fWriteState = 7;
    if (fConn != nullptr)
        fConn->MarkSweep();
}

// The connection is gone. True tells the caller to delete the channel because its owner has
// already closed it (states 3 and 4); false means that the owner still holds it, now in state 9,
// and will free it through close().
bool C8ZProc::errComm()
{
    fReadState = 8;
    fWriteState = 8;
    switch (fState) {
        case 0:
        case 7:
            fState = 9;
            return false;
        case 9:
            return false;
        case 3:
            // A close cut off by the loss of the connection counts as done, as nothing is left to
            // close.
            _End(0);
            return true;
        case 4:
            return true;
        default:
            fState = 9;
            _End(kNCNetworkFailure);
            return false;
    }
}

// Ends the request but leaves the channel usable. fWriteState is not touched, so a caller that
// interrupts a write has to reset it itself.
void C8ZProc::SetErrComm(int32_t inCode)
{
    _End(inCode);
    fState = 0;
    fReadState = 0;
}

// How a write is aborted depends on whether it has reached the socket: one still queued is simply
// taken out, while one being sent may be half out and costs the whole connection. Other requests
// just end with kNCAborted.
void C8ZProc::Abort()
{
    if (fState == 6 && fWriteState == 6 && fCurrentPB != nullptr && fConn != nullptr) {
        // This comes before Abandon(), whose errComm() would otherwise end the block with
        // kNCNetworkFailure.
        _End(kNCAborted);
        if (fConn->fCurrentWriter == this) {
            fConn->Abandon();
            return;
        }
        fConn->fWriteQueue.remove(this);
        fState = 0;
        fWriteState = 0;
        return;
    }
    SetErrComm(kNCAborted);
}

// Removes a message whose remaining bytes were due on a stream that has been replaced. Only the
// last message is looked at, as a new one is begun after the payload before it has been read.
void C8ZProc::DropPartial()
{
    Message* m = fLast;
    if (m == nullptr || m->fComplete)
        return;
    if (fFirst == m) {
        fFirst = fLast = nullptr;
    } else {
        Message* before = fFirst;
        while (before->fNext != m)
            before = before->fNext;
        before->fNext = nullptr;
        fLast = before;
    }
    if (m->fOwned)
        std::free(m->fBytes);
    delete m;
    if (fReadState == 1 || fReadState == 8)
        fReadState = 0;
}

// Lets go of the block without setting a result. A different pending block is a caller's mistake
// and is asserted.
void C8ZProc::ForgetCurrentPB(CommPB* inBlock)
{
    if (fCurrentPB != nullptr && fCurrentPB != inBlock)
        NCAssertFailed("(currentPB == NULL) || (currentPB == pb)", __FILE__, __LINE__);
    fCurrentPB = nullptr;
}

uint32_t C8ZProc::GetIpClient() const { return fConn != nullptr ? fConn->GetPeerIPv4() : 0; }

// C8ZConn

C8ZConn::C8ZConn()
{
    // Random where the system gives random bytes, else the address of the
    // object and the time, still distinct among the live connections.
    if (::getrandom(fIdentity, sizeof fIdentity, 0) != ssize_t(sizeof fIdentity)) {
        const auto self = reinterpret_cast<uintptr_t>(this);
        const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        std::memcpy(fIdentity, &self, sizeof self);
        std::memcpy(fIdentity + 8, &now, sizeof now);
    }
}

bool C8ZConn::IsSecure() const
{
    return fSock != nullptr && fSock->GetHandle() != nullptr && fSock->GetHandle()->fSecure;
}

// The socket goes first, then each channel is told. Incoming channels have no owner yet and are
// deleted here; active ones are deleted only if their owner has closed them.
C8ZConn::~C8ZConn()
{
    delete fSock;
    fSock = nullptr;
    fReadState = 5;
    fWriteState = 3;
    for (C8ZProc** list : {&fActive, &fIncoming}) {
        while (*list != nullptr) {
            C8ZProc* p = *list;
            *list = p->fNext;
            p->fNext = nullptr;
            // Channels their owners still hold stay alive, detached; the owner's close frees them.
            const bool owned = list == &fActive;
            // errComm() stands first so that it runs for each channel and ends its pending block,
            // including those deleted anyway.
            if (p->errComm() || !owned)
                delete p;
            else
                p->fConn = nullptr;
        }
    }
}

uint32_t C8ZConn::GetPeerIPv4() const
{
    if (fClientSide)
        return ntohl(fPeerAddr.fAddr.sin_addr.s_addr);
    return uint32_t(fPeerIP);
}

// Any traffic restarts the idle time and cancels a keep-alive exchange in progress.
void C8ZConn::Touch()
{
    fLastActivity = NCNowSeconds();
    fKeepAliveState = 0;
}

void C8ZConn::ResetKeepAliveClock() { Touch(); }

// Only prepares the socket; the connecting itself happens in Idle() while fWriteState is 1. The
// address and the secure flag are kept because Idle() and AutomaticReconnect() use them again.
int32_t C8ZConn::Connect(const NCAddress* inAddress, bool inSecure)
{
    fReadState = 1;
    fWriteState = 1;
    fClientSide = true;
    fSecure = inSecure;
    fPeerAddr = *inAddress;
    fSock = Sock::NewSock(AF_INET, nullptr, false);
    if (fSock == nullptr)
        return kNCNetworkFailure;
    const int32_t r =
        fSock->Init(inAddress, SOCK_STREAM, inSecure ? kProtoSecureDatabase : inAddress->fProtocol, nullptr);
    if (r != 0)
        return r;
    if (fKeepAlive != 0)
        fLastActivity = NCNowSeconds();
    return 0;
}

// Takes over an accepted socket, which the connection deletes later. Write state 0 makes Idle()
// send the header prepared here before any packet.
void C8ZConn::Accept(Sock* inSock, const char* inPublishedName, int32_t inHeaderKind)
{
    fSock = inSock;
    fReadState = 3;
    fWriteState = 0;
    // Clearing first means that the bytes after the name, and the place of the secret when there
    // is none, go out as zeros and not as old contents.
    std::memset(fHeader, 0, sizeof fHeader);
    const size_t n = std::min<size_t>(std::strlen(inPublishedName), kConnHeaderNameWithSecretMax);
    PutBig32(fHeader, kConnHeaderSize);
    PutBig32(fHeader + 4, inHeaderKind);
    fHeader[8] = uint8_t(n);
    std::memcpy(fHeader + 9, inPublishedName, n);
    // The secret a reconnecting client must present; none when the system
    // gives no random bytes.
    fHasSecret = ::getrandom(fSecret, sizeof fSecret, 0) == ssize_t(sizeof fSecret) &&
                 std::any_of(std::begin(fSecret), std::end(fSecret), [](uint8_t b) { return b != 0; });
    if (fHasSecret)
        std::memcpy(fHeader + kConnHeaderSecretOffset, fSecret, sizeof fSecret);
    else
        std::memset(fSecret, 0, sizeof fSecret);
}

// Gives the lowest free number: with 1, 2 and 4 in use, 3. Numbers stay within the positive 16-bit
// range, and 0 means that all are taken.
int16_t C8ZConn::InternalProcNum()
{
    for (int32_t n = 1; n <= 32767; ++n) {
        if (findProc(int16_t(n)) == nullptr) {
            if (n > fHighest)
                fHighest = n;
            return int16_t(n);
        }
    }
    return 0;
}

// Looks through both lists, so a number the peer has opened is taken even before PopNewProc()
// hands it out. Closed channels carry 0, which is why 0 matches nothing.
C8ZProc* C8ZConn::findProc(int16_t inNumber) const
{
    for (C8ZProc* list : {fActive, fIncoming})
        for (C8ZProc* p = list; p != nullptr; p = p->fNext)
            if (p->fNumber == inNumber && inNumber != 0)
                return p;
    return nullptr;
}

// On null, for want of a number or of memory, the block is left untouched and the caller has to
// set its result.
C8ZProc* C8ZConn::addProc(CommPB* ioBlock)
{
    const int16_t number = InternalProcNum();
    if (number == 0)
        return nullptr;
    auto* p = new (std::nothrow) C8ZProc;
    if (p == nullptr)
        return nullptr;
    p->init(this, number);
    p->open(this, ioBlock);
    p->fNext = fActive;
    fActive = p;
    return p;
}

// Moves an incoming channel to the active list, from where its owner must close it. The newest
// comes first: after 1, 2 and 3 were opened, 3 is handed out.
C8ZProc* C8ZConn::PopNewProc()
{
    C8ZProc* p = fIncoming;
    if (p == nullptr)
        return nullptr;
    fIncoming = p->fNext;
    p->fNext = fActive;
    fActive = p;
    return p;
}

// Removes every pointer the connection holds to the channel, without deleting it.
void C8ZConn::_RemoveProc(C8ZProc* inProc)
{
    // The loop walks the links rather than the channels, so removing the head needs no case of its
    // own.
    for (C8ZProc** list : {&fActive, &fIncoming})
        for (C8ZProc** at = list; *at != nullptr; at = &(*at)->fNext)
            if (*at == inProc) {
                *at = inProc->fNext;
                break;
            }
    fWriteQueue.remove(inProc);
    if (fCurrentReader == inProc)
        fCurrentReader = nullptr;
    if (fCurrentWriter == inProc) {
        fCurrentWriter = nullptr;
        // Back to state 3, or _Step() would not take the next channel from the queue.
        if (fWriteState == 7)
            fWriteState = 3;
    }
    inProc->fNext = nullptr;
}

int32_t C8ZConn::read(void* outBuffer, int64_t inLength)
{
    if (fSock == nullptr)
        return -1;
    return fSock->LegacyRead(outBuffer, inLength);
}

// On a closed connection (read state 5) a write answers 0 although nothing is sent.
int32_t C8ZConn::write(const void* inData, int64_t inLength)
{
    if (fReadState == 5)
        return 0;
    if (fSock == nullptr)
        return -1;
    return fSock->LegacyWrite(inData, inLength);
}

// Drops the socket but does not tell the channels; callers pair it with errAllProc() unless no
// channel is active.
void C8ZConn::_Close()
{
    delete fSock;
    fSock = nullptr;
    fReadState = 5;
    fWriteState = 3;
    fControlPending = false;
}

// Has to run before _Close(), which deletes the socket holding the error code; afterwards the code
// would be -1.
void C8ZConn::_Report(int inKind, C8ZProc* inProc)
{
    if (gErrorCallback != nullptr)
        gErrorCallback(this, inProc, inKind, fSock != nullptr ? fSock->GetLastError() : -1, GetPeerIPv4());
}

void C8ZConn::errAllProc()
{
    while (fActive != nullptr) {
        C8ZProc* p = fActive;
        fActive = p->fNext;
        p->fNext = nullptr;
        if (p->errComm())
            delete p;
        else
            p->fConn = nullptr;
    }
    // The queue may still point to channels just deleted, so it is emptied along with the current
    // reader and writer.
    fWriteQueue.clear();
    fCurrentReader = nullptr;
    fCurrentWriter = nullptr;
}

void C8ZConn::Abandon()
{
    Touch();
    _Close();
    errAllProc();
    fIdleStatus = 0;
}

// Reads the peer's connection header: 1 while its first four bytes are not there, 0 when it is
// accepted, -1 when it is refused. Once the size has come, the calling thread waits up to nine
// seconds for the rest.
int32_t C8ZConn::readBegin()
{
    const int32_t r = read(fHeader, 4);
    if (r != 0)
        return r;
    if (GetBig32(fHeader) != kConnHeaderSize)
        return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    int32_t rest = 1;
    while ((rest = read(fHeader + 4, kConnHeaderSize - 4)) == 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (rest != 0)
        return -1;
    const int32_t kind = GetBig32(fHeader + 4);
    if ((kind != 2 && kind != 3) || fHeader[8] > kConnHeaderNameMax)
        return -1;
    PutBig32(fHeader, kConnHeaderSize);
    // The secret of the first connection is kept through reconnections; it
    // is held in one place only.
    if (fHeader[8] <= kConnHeaderNameWithSecretMax) {
        // On a reconnection the new header's secret is ignored, because the peer compares against
        // the one given for the first connection.
        if (!fReconnecting) {
            std::memcpy(fSecret, fHeader + kConnHeaderSecretOffset, sizeof fSecret);
            fHasSecret = std::any_of(std::begin(fSecret), std::end(fSecret), [](uint8_t b) { return b != 0; });
        }
        explicit_bzero(fHeader + kConnHeaderSecretOffset, sizeof fSecret);
    } else if (!fReconnecting) {
        // A name this long reaches into the place of the secret, so the header carries none and
        // reconnecting is not possible.
        fHasSecret = false;
    }
    fReadState = 3;
    fWriteState = 3;
    return 0;
}

// Decides from the packet header what _Step() reads next: another header (3), a payload to skip
// (4), a channel's payload (6) or a reconnecting client's secret (7).
int32_t C8ZConn::identifyEntete()
{
    fCurrentReader = nullptr;
    // Without the marker the stream is out of step. With no active channel the connection is
    // closed; otherwise the header is dropped and reading goes on.
    if (std::memcmp(fPacketHeader + 8, kPacketMarker, 4) != 0) {
        if (fActive == nullptr) {
            _Close();
            fIdleStatus = 0;
        }
        return -1;
    }
    uint8_t type = fPacketHeader[0];
    const auto number = int16_t((uint16_t(fPacketHeader[2]) << 8) | fPacketHeader[3]);
    const int64_t size = GetBig32(fPacketHeader + 4);
    if (type == kPacketKeepAlive) {
        // Here the size is an interval in seconds, not a payload, and the shorter interval wins.
        // The clock is set back so that an answer falls due in the next second: a 30 received at
        // 1000 sets the last activity to 970, and at 1001 _KeepAlive() sees 31 seconds and sends
        // its own packet.
        if (size > 0 && (fKeepAlive == 0 || size < fKeepAlive)) {
            const int64_t now = NCNowSeconds();
            fKeepAlive = size;
            fKeepAliveState = now;
            fLastActivity = now - size;
        }
        return 0;
    }
    if (type == kPacketReconnect) {
        if (!fClientSide) {
            // The secret follows; the connection is marked once it is whole.
            if (number <= 0)
                return -1;
            fReconnectChannel = number;
            fReadState = 7;
            return 0;
        }
        fReconnected = true;
        type = kPacketOpen;
    }
    C8ZProc* p = findProc(number);
    if (p == nullptr && type == kPacketOpen)
        return _OpenIncoming(number) ? 0 : -1;
    // Nobody reads the payload of a close, of a repeated open or of data for an unknown channel,
    // but it must be taken off the stream, or its bytes would be read as the next header.
    if (p == nullptr || type == kPacketClose || type == kPacketOpen) {
        if (p != nullptr && type == kPacketClose)
            p->receiveClose();
        if (size == 0)
            return 0;
        if (size < 0 || size > kMaxPayloadSize) {
            // Set before _ReadFailed() so that the report carries this reason.
            fSock->SetLastError(EMSGSIZE);
            _ReadFailed(false);
            return -1;
        }
        fSkip = size;
        fReadState = 4;
        return 0;
    }
    // The peer announces the payload; one beyond the cap is not taken in.
    if (size < 0 || size > kMaxPayloadSize) {
        fSock->SetLastError(EMSGSIZE);
        _ReadFailed(false);
        return -1;
    }
    // An empty payload is completed inside this call, so a current reader is set only when bytes
    // follow.
    p->receiveData(size);
    if (size != 0) {
        fCurrentReader = p;
        fReadState = 6;
    }
    return 0;
}

bool C8ZConn::_OpenIncoming(int16_t inNumber)
{
    if (inNumber <= 0)
        return false;
    auto* incoming = new (std::nothrow) C8ZProc;
    if (incoming == nullptr)
        return false;
    incoming->init(this, inNumber);
    incoming->fNext = fIncoming;
    fIncoming = incoming;
    if (inNumber > fHighest)
        fHighest = inNumber;
    return true;
}

// Ends the connection after a failed read unless a reconnection succeeds. The calls that refuse an
// oversized payload pass false, as the peer and not the line is at fault.
void C8ZConn::_ReadFailed(bool inMayReconnect)
{
    if (inMayReconnect && TryReconnect())
        return;
    Touch();
    // Idle() gives back 44 even for a closed connection, so its caller sees one more sign of
    // activity before the 0 of the next call.
    fIdleStatus = 44;
    _Report(kNCErrRead, fActive);
    _Close();
    errAllProc();
}

void C8ZConn::_WriteFailed()
{
    if (TryReconnect())
        return;
    // The writer's block is ended before the report, while the channel still exists; errAllProc()
    // may delete it.
    if (fCurrentWriter != nullptr) {
        fCurrentWriter->fWriteState = 8;
        fCurrentWriter->_End(kNCNetworkFailure);
    }
    Touch();
    _Report(kNCErrWrite, fCurrentWriter);
    _Close();
    errAllProc();
    fIdleStatus = 0;
}

// One round of writing and reading; true when bytes moved.
bool C8ZConn::_Step()
{
    bool moved = false;
    // A keep-alive packet comes before everything else. If it cannot be written within one
    // keep-alive interval of the time in fKeepAliveState, the connection is given up.
    if (fControlPending && fSock != nullptr) {
        const int32_t r = fSock->LegacyWrite(fControl, kPacketHeaderSize);
        if (r == 0) {
            fControlPending = false;
            fLastActivity = NCNowSeconds();
            fKeepAliveState = -1;
            moved = true;
        } else if (r < 0 || NCNowSeconds() - fKeepAliveState >= fKeepAlive) {
            _Report(kNCErrKeepAliveWrite, fActive);
            Touch();
            _Close();
            errAllProc();
            fIdleStatus = 0;
            return false;
        } else {
            return false;   // the keep-alive goes out whole before any packet
        }
    }
    // The next channel is taken only when the one before is finished, so packets do not mix on the
    // stream; the queue is served in order.
    if (fWriteState == 3 && !fWriteQueue.empty()) {
        fCurrentWriter = fWriteQueue.front();
        fWriteQueue.pop_front();
        fWriteState = 7;
    }
    if (fWriteState == 7 && fCurrentWriter != nullptr) {
        C8ZProc* w = fCurrentWriter;
        const int32_t r = write(w->fWritePtr, w->fWriteLen);
        if (r < 0) {
            _WriteFailed();
            return false;
        }
        if (r == 0) {
            Touch();
            moved = true;
            // When endWrite() has a second piece, the channel stays the current writer and the
            // next round sends it.
            if (w->endWrite()) {
                fWriteState = 3;
                fCurrentWriter = nullptr;
                w->write();
            }
        }
    }
    if (fSock == nullptr)
        return moved;
    if (fReadState == 3) {
        const int32_t r = read(fPacketHeader, kPacketHeaderSize);
        if (r < 0) {
            _ReadFailed();
            return false;
        }
        if (r == 0) {
            // Must come before identifyEntete(), which sets the clock back for a keep-alive
            // packet; the other way round that would be undone.
            Touch();
            moved = true;
            (void)identifyEntete();   // a refused header is dropped; the next one is read
        }
    } else if (fReadState == 4) {
        const int32_t r = read(nullptr, fSkip);
        if (r < 0) {
            _ReadFailed();
            return false;
        }
        if (r == 0) {
            Touch();
            moved = true;
            fReadState = 3;
        }
    } else if (fReadState == 7) {
        const int32_t r = read(fPresented, kReconnectSecretSize);
        if (r < 0) {
            _ReadFailed();
            return false;
        }
        if (r == 0) {
            Touch();
            moved = true;
            // The connection counts as a reconnection only now that the whole secret is in
            // fPresented, where IsReconnectionOf() compares it.
            fReadState = 3;
            fReconnected = true;
            (void)_OpenIncoming(fReconnectChannel);
        }
    } else if (fReadState == 6 && fCurrentReader != nullptr) {
        const int32_t r = fCurrentReader->read();
        if (r != 1) {
            // A failed payload read ends that channel's read; the header read
            // that follows finds the failure and drops the connection.
            if (r == 0)
                Touch();
            moved = true;
            fCurrentReader = nullptr;
            fReadState = 3;
        }
    }
    return moved;
}

// fKeepAliveState is 0 when quiet, a time while a packet is due, -1 once it is sent and -2 after
// one more silent interval. With 30 seconds and the last traffic at 0, the packet goes out at
// about 31, the state turns to -2 at about 62, and the connection is dropped at about 93. Anything
// received in between resets it through Touch().
void C8ZConn::_KeepAlive()
{
    if (fKeepAlive == 0 || fSock == nullptr || fControlPending)
        return;
    const int64_t now = NCNowSeconds();
    if (now - fLastActivity <= fKeepAlive)
        return;
    if (fKeepAliveState == 0) {
        fKeepAliveState = now;
    } else if (fKeepAliveState == -1) {
        fLastActivity = now;
        fKeepAliveState = -2;
    } else if (fKeepAliveState == -2) {
        _Report(kNCErrNotResponding, fCurrentReader != nullptr ? fCurrentReader : fActive);
        Touch();
        _Close();
        errAllProc();
        fIdleStatus = 0;
    } else if (fWriteState == 3) {
        // It is built only when no channel is writing and in a buffer of its own, so it cannot
        // land inside a channel's packet.
        NCPutPacketHeader(fControl, kPacketKeepAlive, 0, int32_t(fKeepAlive));
        fControlPending = true;
        (void)_Step();
    }
}

// Takes finished channels off the connection, and closes the connection when no active or incoming
// channel is left.
void C8ZConn::_Sweep()
{
    for (C8ZProc** at = &fActive; *at != nullptr;) {
        C8ZProc* p = *at;
        // The current writer is passed over because _Step() still sends from its buffer.
        if (!p->toDelete() || p == fCurrentWriter) {
            at = &p->fNext;
            continue;
        }
        *at = p->fNext;
        p->fNext = nullptr;
        fWriteQueue.remove(p);
        if (fCurrentReader == p) {
            fCurrentReader = nullptr;
            if (fReadState == 6)
                fReadState = 4;   // the rest of its payload is skipped
        }
        if (p->errComm())
            delete p;
        else
            p->fConn = nullptr;
    }
    fSweep = false;
    if (fActive == nullptr && fIncoming == nullptr) {
        _Close();
        fIdleStatus = 0;
    }
}

// Does one turn of the connection's work and must be called again and again: it connects,
// exchanges the headers, moves packets, then sweeps. It gives 0 when closed, 1 when nothing moved,
// 44 when something did and 22 when connecting failed.
int64_t C8ZConn::Idle(bool* outNewChannels)
{
    if (outNewChannels != nullptr)
        *outNewChannels = fIncoming != nullptr;
    if (fReadState == 5)
        return 0;
    fIdleStatus = 1;
    if (fWriteState == 1) {
        const int32_t r = fSock != nullptr ? fSock->Connect(&fPeerAddr) : -1;
        if (r == 1)
            return 1;
        if (r != 0) {
            _Report(kNCErrConnect, fActive);
            _Close();
            errAllProc();
            return 22;
        }
        fReadState = 2;
        fWriteState = 2;
        // The wait for the header is timed from here. If readBegin() has nothing yet, later calls
        // go on in the branch for read state 2.
        fHeaderWaitStart = NCNowSeconds();
        const int32_t h = readBegin();
        if (h < 0) {
            _Report(kNCErrHeaderAfterConnect, fActive);
            _Close();
            errAllProc();
            return 22;
        }
        fIdleStatus = 44;
    } else if (fReadState == 2) {
        const int32_t h = readBegin();
        if (h < 0) {
            _Report(kNCErrHeaderLater, fActive);
            errAllProc();
            _Close();
            return 0;
        }
        if (h == 1) {
            // A peer that accepted and never sends the header is given up
            // after the connect time-out, so an opening cannot wait forever.
            if (NCNowSeconds() - fHeaderWaitStart <= kSockConnectTimeOut)
                return 1;
            _Report(kNCErrHeaderLater, fActive);
            errAllProc();
            _Close();
            return 0;
        }
        fIdleStatus = 44;
    } else if (fWriteState == 0) {
        if (fSock->IsAbandonedByPeer()) {
            _Report(kNCErrPeerGone, nullptr);
            _Close();
            errAllProc();
            return 0;
        }
        const int32_t r = write(fHeader, kConnHeaderSize);
        if (r == 1)
            return 1;
        if (r < 0) {
            _Report(kNCErrHeaderWrite, nullptr);
            _Close();
            errAllProc();
            return 0;
        }
        // The header has been sent, so its copy of the secret is wiped; fSecret keeps the one
        // needed to recognise a reconnection.
        explicit_bzero(fHeader + kConnHeaderSecretOffset, kReconnectSecretSize);
        fWriteState = 3;
        fIdleStatus = 44;
    }
    if (fReadState != 5 && fWriteState != 1 && fWriteState != 2) {
        // Bounded so that one busy connection leaves the others their turn.
        for (int round = 0; round < 64 && fReadState != 5 && _Step(); ++round)
            fIdleStatus = 44;
        if (fReadState != 5)
            _KeepAlive();
    }
    // Sweeping waits until the rounds are over, so channels are not deleted while _Step() is using
    // them.
    if (fSweep && fReadState != 5)
        _Sweep();
    if (outNewChannels != nullptr)
        *outNewChannels = fIncoming != nullptr;
    if (fReadState == 5 && fIdleStatus != 44)
        return 0;
    return fIdleStatus;
}

// Used after a failure, and subject to the global switch; a direct call of Reconnect() does not
// look at that switch.
bool C8ZConn::TryReconnect()
{
    if (!gNCIsReconnectionAllowed || fReconnecting)
        return false;
    return Reconnect();
}

bool C8ZConn::Reconnect()
{
    if (!fClientSide || !fHasSecret || fReconnecting)
        return false;
    // While this is set, readBegin() keeps the first secret, and a failure cannot start a second
    // reconnection inside this one.
    fReconnecting = true;
    const int32_t r = AutomaticReconnect(&fPeerAddr);
    fReconnecting = false;
    if (r != 0)
        return false;
    _AfterReconnect();
    return true;
}

// Opens a new socket to the same peer and presents the secret of the first connection; 0 on
// success, 22 on any failure. The old socket is gone in either case.
int32_t C8ZConn::AutomaticReconnect(const NCAddress* inAddress)
{
    delete fSock;
    fSock = Sock::NewSock(AF_INET, nullptr, false);
    if (fSock == nullptr ||
        fSock->Init(inAddress, SOCK_STREAM, fSecure ? kProtoSecureDatabase : inAddress->fProtocol, nullptr) != 0)
        return 22;
    // The component's thread waits here, as for the header of a connection.
    int32_t c = 1;
    while ((c = fSock->Connect(inAddress)) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (c != 0)
        return 22;
    // The new connection's header, then the packet that names the earlier one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    // The limit set above is shared by the header and the packet below; the connect loop before it
    // ends when Connect() stops answering 1.
    int32_t h = 1;
    while ((h = readBegin()) == 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (h != 0)
        return 22;
    uint8_t packet[kPacketHeaderSize + kReconnectSecretSize];
    NCPutPacketHeader(packet, kPacketReconnect, 1, 0);
    // Overwrites the size field, which starts at byte 4, with kReconnectSize. The secret follows
    // the header directly, where the peer reads it in state 7.
    std::memcpy(packet + 4, kReconnectSize, sizeof kReconnectSize);
    std::memcpy(packet + kPacketHeaderSize, fSecret, kReconnectSecretSize);
    int32_t w = 1;
    while ((w = fSock->LegacyWrite(packet, sizeof packet)) == 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    explicit_bzero(packet, sizeof packet);
    return w == 0 ? 0 : 22;
}

void C8ZConn::_AfterReconnect()
{
    // A fresh stream: nothing half-written or half-read goes on.
    fCurrentWriter = nullptr;
    fCurrentReader = nullptr;
    fWriteQueue.clear();
    fReadState = 3;
    fWriteState = 3;
    fSkip = 0;
    fControlPending = false;
    Touch();
    gNCDidReconnectionHappen = true;
    // Opens and closes can be repeated, so they are queued again and their blocks stay pending. A
    // data packet may or may not have arrived, so it is not repeated: its block ends with
    // kNCReconnected, as does a pending read, and the caller decides.
    for (C8ZProc* p = fActive; p != nullptr; p = p->fNext) {
        p->DropPartial();
        if (p->fWriteState == 2 || p->fWriteState == 3) {
            // An open or a close not known to be out goes again, whole.
            p->fWritePtr = p->fBuffer;
            p->fWriteLen = kPacketHeaderSize;
            p->fRestOffset = 0;
            Queue(p);
            continue;
        }
        if (p->fWriteState == 5 || p->fWriteState == 6)
            p->fWriteState = 0;
        if (p->fState == 1 || p->fState == 6)
            p->SetErrComm(kNCReconnected);
    }
}

// Moves the socket of a newly accepted connection into this earlier one, whose channels live on.
// The other connection is left without a socket, so its destructor cannot delete this one. Unlike
// _AfterReconnect(), it keeps the write queue.
void C8ZConn::StealSocket(C8ZConn* ioOther)
{
    delete fSock;
    fSock = ioOther->fSock;
    ioOther->fSock = nullptr;
    // The peer starts a fresh stream: a packet half-written or half-read on
    // the old socket is given up; whole packets still queued go out.
    if (fCurrentWriter != nullptr) {
        C8ZProc* w = fCurrentWriter;
        fCurrentWriter = nullptr;
        // Reset by hand because SetErrComm() leaves the write state alone.
        w->fWriteState = 0;
        w->SetErrComm(kNCReconnected);
    }
    for (C8ZProc* p = fActive; p != nullptr; p = p->fNext)
        p->DropPartial();
    fCurrentReader = nullptr;
    fReadState = 3;
    fWriteState = 3;
    fSkip = 0;
    fControlPending = false;
    Touch();
}

// True when the client presented the secret given out with the earlier connection. An earlier
// connection without a secret matches nothing.
bool C8ZConn::IsReconnectionOf(const C8ZConn& inEarlier) const
{
    if (!fReconnected || !inEarlier.fHasSecret)
        return false;
    // Differences are gathered over the full length instead of stopping at the first, so the time
    // taken does not show how many bytes were right. Equal bytes add 0; 0x5A against 0x5B leaves 1
    // in the sum, and the result is false.
    uint8_t diff = 0;
    for (int32_t i = 0; i < kReconnectSecretSize; ++i)
        diff |= uint8_t(fPresented[i] ^ inEarlier.fSecret[i]);
    return diff == 0;
}

}   // namespace ovak::nc
