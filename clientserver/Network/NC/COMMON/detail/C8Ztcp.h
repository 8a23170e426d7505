// The legacy component's TCP transport: publishes the service on a TCP port
// and answers lookups on the UDP port of the same number, accepts
// connections through the address filter, shares one connection among all
// channels to one server address, resolves names, and idles every
// connection. Beside the service it runs the alternate connections: plain
// TCP connections on the alternate port and secure ones on the SSL port,
// accepted or opened, that carry bytes as they are (CAltConn.h).
// Thread rule: the component's thread only (the dispatcher).
#pragma once

#include <cstdint>
#include <list>

#include "clientserver/Network/NC/COMMON/detail/C8ZConn.h"
#include "clientserver/Network/NC/COMMON/detail/CAltConn.h"
#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/V8ZNetFacade.h"

namespace ovak::nc {

constexpr uint16_t kNCDefaultPort = 19813;
constexpr const char* kNCDefaultServiceName = "8Z Server II";
constexpr int32_t kNCServiceNameSize = 32;

class C8Ztcp {
public:
    C8Ztcp();
    ~C8Ztcp();
    C8Ztcp(const C8Ztcp&) = delete;
    C8Ztcp& operator=(const C8Ztcp&) = delete;

    int32_t Init(CommPB* ioBlock);
    int32_t DeInit();
    int32_t Publish(CommPB* ioBlock);
    int32_t Unpublish();
    int32_t Listen(CommPB* ioBlock);
    int32_t PopNewProc(CommPB* ioBlock);
    int32_t Replace8ZConnIfNeeded(CommPB* ioBlock);
    int32_t Idle(CommPB* ioBlock);
    int32_t Open(CommPB* ioBlock);
    int32_t AutomaticReconnect(CommPB* ioBlock);
    int32_t Findaddr(CommPB* ioBlock, int inUnused);
    NCAddress* LookupServer(const char* inName);
    bool AllowDenyCheck(const sockaddr* inPeer) const;
    void SetAllowDenyTable(char** inEntries, long inCount);
    void SetPublishName(const unsigned char* inPascal) { _SetName(fPublishName, inPascal); }
    void SetSelectName(const unsigned char* inPascal) { _SetName(fSelectName, inPascal); }
    void SetFindName(const unsigned char* inPascal) { _SetName(fFindName, inPascal); }
    void GetPublishName(unsigned char* outPascal) const { _GetName(fPublishName, outPascal); }
    void GetSelectName(unsigned char* outPascal) const { _GetName(fSelectName, outPascal); }
    void GetFindName(unsigned char* outPascal) const { _GetName(fFindName, outPascal); }
    const char* GetSelectNameText() const { return fSelectName; }
    void ToggleReject(long inOn);

    // The alternate connections. Publishing listens on the alternate port
    // (the SSL port for the secure twin), on the block's existing socket
    // when it gives one; listening accepts a connection and idles the list,
    // handing the block the first new connection (0; 1 when none); idling
    // moves every connection forward (activity flag when one did); opening
    // connects a new connection to the block's address; closing removes
    // and destroys one (-10002 when it is not in the list).
    int32_t AltPublish(CommPB* ioBlock);
    int32_t AltUnpublish();
    int32_t AltListen(CommPB* ioBlock);
    int32_t AltIdle(CommPB* ioBlock);
    int32_t AltOpen(CommPB* ioBlock);
    int32_t AltClose(CAltConn* inConnection);
    bool CheckAltConn(const CAltConn* inConnection) const;
    int32_t SSLPublish(CommPB* ioBlock);
    int32_t SSLUnpublish();
    int32_t SSLListen(CommPB* ioBlock);
    int32_t SSLIdle(CommPB* ioBlock);
    int32_t AltOpenSSL(CommPB* ioBlock);
    int32_t SSLClose(CAltConn* inConnection);
    bool CheckSSLConn(const CAltConn* inConnection) const;
    // A plain alternate connection (a proxy's) turns secure: a secure
    // client session starts on its socket when a security library is
    // there, and it moves to the secure list.
    int32_t TransformProxySocketIntoSsl(CAltConn* inConnection, bool inWithSecurityLibrary);

    uint16_t fPort = kNCDefaultPort;
    bool fBroadcast = true;
    int64_t fKeepAlive = 0;
    int16_t fAltPort = 80;
    int16_t fSSLPort = 443;
    uint32_t fAltBindAddress = 0;   // the alternate and the SSL services bind to it
    int64_t fAltTimeOut = kAltConnDefaultTimeOut;

private:
    static void _SetName(char* outName, const unsigned char* inPascal);
    static void _GetName(const char* inName, unsigned char* outPascal);
    void _AnswerLookups();
    int32_t _AltPublish(Sock*& ioSocket, int16_t inPort, int32_t inProtocol, int32_t inExisting);
    int32_t _AltListen(Sock*& ioSocket, std::list<CAltConn*>& ioList, bool inSecure, CommPB* ioBlock);
    int32_t _AltIdle(std::list<CAltConn*>& ioList, CommPB* ioBlock);
    int32_t _AltOpen(CommPB* ioBlock, bool inSecure);
    static int32_t _AltClose(std::list<CAltConn*>& ioList, CAltConn* inConnection);

    char fPublishedName[64] = {};
    char fPublishName[kNCServiceNameSize] = {};
    char fSelectName[kNCServiceNameSize] = {};
    char fFindName[kNCServiceNameSize] = {};
    Sock* fListenSock = nullptr;
    Sock* fBroadcastSock = nullptr;
    uint8_t fLookupAnswer[kLookupDatagramSize] = {};
    std::list<C8ZConn*> fConnections;
    Sock* fAltListenSock = nullptr;
    Sock* fSSLListenSock = nullptr;
    std::list<CAltConn*> fAltConnections;
    std::list<CAltConn*> fSSLConnections;
    VAllowDenyTable fAllowDeny;
    bool fHasAllowDeny = false;
};

// Makes a socket to publish on: a new system socket (inExisting -1) of the
// family, type and protocol, or the existing descriptor wrapped.
int32_t NewSocketForPublishing(int32_t inFamily, int32_t inType, int32_t inProtocol, Sock** outSock, int inExisting);

}   // namespace ovak::nc
