// The legacy component's dispatcher (see NCDispatcher.h): routes every kind
// to the transport, the channel, the alternate connection or the socket
// layer. The secure alternate connections are used only with a security
// library.
#include "clientserver/Network/NC/COMMON/detail/NCDispatcher.h"

#include <cstdlib>
#include <cstring>

#include "clientserver/Network/NC/COMMON/detail/C8ZConn.h"
#include "clientserver/Network/NC/COMMON/detail/C8Ztcp.h"
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"

namespace ovak::nc {

// Carries out one request at a time: a caller fills a CommPB, its fKind picks the work, and
// answers come back in the same block. Requests that need no transport, such as installing
// callbacks or listing local addresses, are served first; the rest need the single C8Ztcp that
// kind 0 creates and kind 2 deletes. Ordinary channel requests go to the C8ZProc in fChannel,
// while alternate ones first have that pointer looked up in the transport's lists. The globals
// here are shared state: the two callbacks are installed through requests, and the reconnection
// flags link option setting and idling with the reconnection code.
NCErrorCallback gErrorCallback = nullptr;
NCAssertCallback gAssertCallback = nullptr;
bool gNCIsReconnectionAllowed = false;
bool gNCDidReconnectionHappen = false;

namespace {

// Owned by this file. It is null before the first successful kind 0, after a failed Init and after
// kind 2, and Net_Comp tests it before serving a request that needs the transport.
C8Ztcp* sNCManager = nullptr;
// Taken from the block of the kind 0 that creates the transport. When it is non-null, the idle,
// listen, publish and unpublish requests also run their SSL counterparts.
void* sOpenSslDll = nullptr;
// A length-prefixed string: the first byte is a placeholder that kind 0 fills with the length of
// the text after it, here 5.
unsigned char NC8ZVerString[] = "\0v2004";

// An unchecked cast. The same fChannel field holds a CAltConn for the alternate kinds, so the
// result may be used only for kinds whose channel is a C8ZProc.
C8ZProc* Channel(CommPB* ioBlock) { return static_cast<C8ZProc*>(ioBlock->fChannel); }

// The alternate connection of the block's channel when the transport knows
// it, in the plain list or the secure one; null otherwise.
CAltConn* AltChannel(CommPB* ioBlock, bool* outSecure = nullptr)
{
    // The pointer is not dereferenced here; it is only handed to the two list checks, and the
    // caller gets it back only if one of them accepts it.
    auto* c = static_cast<CAltConn*>(ioBlock->fChannel);
    const bool plain = sNCManager->CheckAltConn(c);
    const bool secure = !plain && sNCManager->CheckSSLConn(c);
    if (outSecure != nullptr)
        *outSecure = secure;
    return plain || secure ? c : nullptr;
}

// The four-character code in fSelector picks the setting and fValue carries numbers. The publish
// and select names arrive through fBuffer, but the find name arrives as a pointer stored in
// fValue. An unlisted code changes nothing and gives kNCUnknownOption.
int32_t SetOption(CommPB* ioBlock)
{
    C8Ztcp* t = sNCManager;
    const int64_t s = ioBlock->fSelector;
    if (s == FourCharCode("IPTa"))
        t->SetAllowDenyTable(static_cast<char**>(ioBlock->fBuffer), ioBlock->fLength);
    else if (s == FourCharCode("port"))
        t->fPort = uint16_t(ioBlock->fValue);
    else if (s == FourCharCode("altp"))
        t->fAltPort = int16_t(ioBlock->fValue);
    else if (s == FourCharCode("sslp"))
        t->fSSLPort = int16_t(ioBlock->fValue);
    else if (s == FourCharCode("alta"))
        t->fAltBindAddress = uint32_t(ioBlock->fValue);
    else if (s == FourCharCode("brst"))
        t->fBroadcast = uint8_t(ioBlock->fValue) != 0;
    else if (s == FourCharCode("time"))
        t->fKeepAlive = ioBlock->fValue;
    else if (s == FourCharCode("reco"))
        gNCIsReconnectionAllowed = ioBlock->fValue != 0;
    else if (s == FourCharCode("tpub"))
        t->SetPublishName(static_cast<const unsigned char*>(ioBlock->fBuffer));
    else if (s == FourCharCode("tsel"))
        t->SetSelectName(static_cast<const unsigned char*>(ioBlock->fBuffer));
    else if (s == FourCharCode("tfin"))
        t->SetFindName(reinterpret_cast<const unsigned char*>(ioBlock->fValue));
    else if (s == FourCharCode("altT") || s == FourCharCode("fpos")) {
        // These two options act on one alternate connection rather than on the transport, so
        // fChannel must hold a connection the transport knows.
        CAltConn* c = AltChannel(ioBlock);
        if (c == nullptr)
            return kNCNetworkFailure;
        if (s == FourCharCode("altT"))
            c->SetTimeOut(ioBlock->fValue);
        else if (c->GetSocket() != nullptr)
            c->GetSocket()->DiscardBuffered();
    } else
        return kNCUnknownOption;
    return 0;
}

// The counterpart of SetOption. Numbers come back in fValue, but for the three names fValue must
// already hold a pointer to a buffer of the caller's, which is filled in place.
int32_t GetOption(CommPB* ioBlock)
{
    C8Ztcp* t = sNCManager;
    const int64_t s = ioBlock->fSelector;
    // The alternate and SSL ports are stored as signed 16-bit values, so the cast restores large
    // ones: 50000 is held as -15536 and is returned as 50000 again.
    if (s == FourCharCode("altp"))
        ioBlock->fValue = uint16_t(t->fAltPort);
    else if (s == FourCharCode("sslp"))
        ioBlock->fValue = uint16_t(t->fSSLPort);
    else if (s == FourCharCode("port"))
        ioBlock->fValue = t->fPort;
    else if (s == FourCharCode("time"))
        ioBlock->fValue = t->fKeepAlive;
    else if (s == FourCharCode("tpub"))
        t->GetPublishName(reinterpret_cast<unsigned char*>(ioBlock->fValue));
    else if (s == FourCharCode("tsel"))
        t->GetSelectName(reinterpret_cast<unsigned char*>(ioBlock->fValue));
    else if (s == FourCharCode("tfin"))
        t->GetFindName(reinterpret_cast<unsigned char*>(ioBlock->fValue));
    else if (s == FourCharCode("ipcl")) {
        // Without a channel, fValue stays as the caller left it and the request still succeeds.
        if (Channel(ioBlock) != nullptr)
            ioBlock->fValue = Channel(ioBlock)->GetIpClient();
    } else
        return kNCUnknownOption;
    return 0;
}

}   // namespace

// Without an installed callback a failed assertion is silent and gives 0; otherwise the callback's
// own answer is returned.
int NCAssertFailed(const char* inText, const char* inFile, long inLine)
{
    return gAssertCallback != nullptr ? gAssertCallback(inText, inFile, inLine) : 0;
}

C8Ztcp* NCManager() { return sNCManager; }

// Works in two passes. The first switch serves kinds that must work without a transport, the
// checks between them reject what cannot go on, and the second switch does the transport and
// channel work.
int32_t Net_Comp(CommPB* ioBlock)
{
    ioBlock->fResult = 0;
    const int32_t kind = ioBlock->fKind;
    switch (kind) {
        case 0:
            // A repeated kind 0 keeps the existing transport and security library and only fills
            // in the version answers again.
            if (sNCManager == nullptr) {
                sNCManager = new C8Ztcp;
                if (sNCManager->Init(ioBlock) != 0) {
                    // A half-initialized transport must not stay behind, since later requests take
                    // a non-null sNCManager as ready for use.
                    delete sNCManager;
                    sNCManager = nullptr;
                    ioBlock->fResult = -1;
                    return -1;
                }
                sOpenSslDll = ioBlock->fSecurityLibrary;
            }
            NC8ZVerString[0] = uint8_t(std::strlen(reinterpret_cast<const char*>(NC8ZVerString + 1)));
            ioBlock->fSelector = FourCharCode("NEWC");
            ioBlock->fText = NC8ZVerString;
            ioBlock->fValue = kNCVersionNumber;
            return 0;
        case 22:
            // fLength goes in as the capacity of the array in fBuffer, counted in entries, and
            // comes back as the number filled in.
            ioBlock->fLength = GetLocalIPAddress(static_cast<int64_t*>(ioBlock->fBuffer), ioBlock->fLength);
            return 0;
        case 33:
            gErrorCallback = reinterpret_cast<NCErrorCallback>(ioBlock->fBuffer);
            return 0;
        case 34:
            ioBlock->fBuffer = reinterpret_cast<void*>(gErrorCallback);
            return 0;
        case 36:
            gAssertCallback = reinterpret_cast<NCAssertCallback>(ioBlock->fBuffer);
            return 0;
        case 37:
            ioBlock->fBuffer = reinterpret_cast<void*>(gAssertCallback);
            return 0;
        case 2:
            // Deleting null does nothing, so closing twice is harmless, and the reset lets a later
            // kind 0 start again.
            delete sNCManager;
            sNCManager = nullptr;
            return 0;
        case 23:
        case 40:
            return 0;
        case 28:
            ioBlock->fResult = -1;
            return -1;
        default:
            break;
    }
    // Kinds 0 to 40 are the known range. Without a transport a known kind gives kNCNoChannel, for
    // example kind 7 before kind 0, while a number outside the range gives 0 with or without one.
    if (sNCManager == nullptr || kind < 0 || kind > 40) {
        ioBlock->fResult = kind >= 0 && kind <= 40 ? kNCNoChannel : 0;
        return ioBlock->fResult;
    }
    C8Ztcp* t = sNCManager;
    C8ZProc* p = Channel(ioBlock);
    // These kinds call through p without a test of their own. Add any new kind that does so to
    // this list; kind 38 is absent because it tests p itself.
    if ((kind == 8 || kind == 9 || kind == 10 || kind == 20 || kind == 32) && p == nullptr) {
        ioBlock->fResult = kNCNoChannel;
        return ioBlock->fResult;
    }
    int32_t result = 0;
    switch (kind) {
        case 1:
            ioBlock->fActivity = 0;
            result = t->Idle(ioBlock);
            if (sOpenSslDll != nullptr)
                result = t->SSLIdle(ioBlock);
            // A reconnection is reported once: fLength becomes 33 and the flag is cleared, so the
            // next idle leaves fLength alone unless another reconnection happens.
            if (gNCDidReconnectionHappen) {
                ioBlock->fLength = 33;
                gNCDidReconnectionHappen = false;
            }
            break;
        case 3:
            result = t->Publish(ioBlock);
            break;
        case 4:
            result = t->Unpublish();
            break;
        case 5:
            // The value 667 in fLength selects the replacement call. Otherwise Listen runs only
            // when PopNewProc returns 1, and any other result goes back to the caller as it is.
            if (ioBlock->fLength == 667)
                result = t->Replace8ZConnIfNeeded(ioBlock);
            else if ((result = t->PopNewProc(ioBlock)) == 1)
                result = t->Listen(ioBlock);
            break;
        case 6:
            // "dupl" overwrites fAddress with the copy, so the caller must have kept its own
            // pointer to the original. The copy comes from malloc and is to be given back through
            // "dele", which uses free.
            if (ioBlock->fAddress != nullptr && ioBlock->fSelector == FourCharCode("dupl")) {
                void* copy = std::malloc(sizeof(NCAddress));
                if (copy != nullptr)
                    std::memcpy(copy, ioBlock->fAddress, sizeof(NCAddress));
                ioBlock->fAddress = copy;
            } else if (ioBlock->fAddress != nullptr && ioBlock->fSelector == FourCharCode("dele")) {
                std::free(ioBlock->fAddress);
                ioBlock->fAddress = nullptr;
            } else {
                result = t->Findaddr(ioBlock, 0);
            }
            break;
        case 7:
            result = ioBlock->fLength == 666 ? t->AutomaticReconnect(ioBlock) : t->Open(ioBlock);
            break;
        // The channel calls leave their result in the block. Returning here matters because the
        // common end would overwrite fResult with the local result, which is still 0.
        case 8:
            (void)p->close(ioBlock);   // the block carries the result
            return ioBlock->fResult;
        case 9:
            p->read(ioBlock);
            return ioBlock->fResult;
        case 10:
            p->write(ioBlock);
            return ioBlock->fResult;
        case 20:
            p->writeBegin(ioBlock);
            return ioBlock->fResult;
        case 11:
            result = SetOption(ioBlock);
            break;
        case 12:
            result = GetOption(ioBlock);
            break;
        case 24: {
            // A null fBuffer means the transport's own select name. The broadcast handle keeps
            // this pointer, so the text must stay valid until the handle is closed.
            const char* name =
                ioBlock->fBuffer != nullptr ? static_cast<const char*>(ioBlock->fBuffer) : t->GetSelectNameText();
            ioBlock->fAddress = OpenBroadcastIP(name, t->fPort);
            result = ioBlock->fAddress != nullptr ? 0 : -1;
            break;
        }
        case 25:
            result = CloseBroadcastIP(static_cast<NCBroadcast*>(ioBlock->fAddress));
            break;
        case 26:
            result = DoBroadcastIP(static_cast<NCBroadcast*>(ioBlock->fAddress));
            break;
        case 27: {
            int32_t count = 0;
            // The answers stay owned by the broadcast handle: the caller must not free them and
            // must use them before the next kind 27 or kind 25 on that handle.
            ioBlock->fBuffer = ReadBroadcastIP(static_cast<NCBroadcast*>(ioBlock->fAddress), &count);
            ioBlock->fLength = count;
            break;
        }
        case 29:
            t->ToggleReject(long(ioBlock->fValue));
            break;
        case 32:
            p->Abort();
            break;
        case 38:
            if (p != nullptr)
                p->ForgetCurrentPB(static_cast<CommPB*>(ioBlock->fBuffer));
            break;
        case 13:
            result = t->AltListen(ioBlock);
            // The secure listener is asked only when the plain one gave a nonzero result, so one
            // request yields at most one of the two.
            if (result != 0 && sOpenSslDll != nullptr)
                result = t->SSLListen(ioBlock);
            break;
        case 14:
            ioBlock->fActivity = 0;
            result = t->AltIdle(ioBlock);
            if (sOpenSslDll != nullptr)
                result = t->SSLIdle(ioBlock);
            break;
        case 15:
        case 16:
        case 17:
        case 21:
        case 35:
        case 39: {
            // One lookup serves all six kinds. Kind 35 does nothing more, so its result simply
            // tells whether the connection is known.
            bool secure = false;
            CAltConn* c = AltChannel(ioBlock, &secure);
            if (c == nullptr) {
                // For an unknown connection kind 21 answers "not secured" with result 1, while the
                // other five fail with kNCNetworkFailure.
                if (kind == 21)
                    ioBlock->fValue = 0;
                result = kind == 21 ? 1 : kNCNetworkFailure;
                break;
            }
            if (kind == 16)
                return c->read(ioBlock);
            if (kind == 17)
                return c->write(ioBlock);
            if (kind == 15)
                result = secure ? t->SSLClose(c) : t->AltClose(c);
            else if (kind == 21)
                ioBlock->fValue = c->IsSecuredSocket() ? 1 : 0;
            else if (kind == 39 && !c->Forget(static_cast<CommPB*>(ioBlock->fBuffer)))
                NCAssertFailed("(currentPB == pb) || (currentPB == NULL)", __FILE__, __LINE__);
            break;
        }
        case 18:
            // The two publish results are kept apart: the plain one goes to fResult and the secure
            // one to fSSLPublishResult, so a caller can see which of them failed.
            result = t->AltPublish(ioBlock);
            if (sOpenSslDll != nullptr && ioBlock->fSecure != 0)
                ioBlock->fSSLPublishResult = t->SSLPublish(ioBlock);
            break;
        case 19:
            result = t->AltUnpublish();
            if (sOpenSslDll != nullptr)
                result = t->SSLUnpublish();
            break;
        case 30:
            result = ioBlock->fSecure != 0 ? t->AltOpenSSL(ioBlock) : t->AltOpen(ioBlock);
            break;
        case 31:
            if (auto* c = static_cast<CAltConn*>(ioBlock->fChannel); c != nullptr)
                (void)t->TransformProxySocketIntoSsl(c, sOpenSslDll != nullptr);
            break;
        default:
            break;
    }
    ioBlock->fResult = result;
    return result;
}

}   // namespace ovak::nc
