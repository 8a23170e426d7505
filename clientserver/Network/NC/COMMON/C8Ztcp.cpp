// The legacy TCP transport (see C8Ztcp.h).
#include "clientserver/Network/NC/COMMON/detail/C8Ztcp.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace ovak::nc {

// Builds an initialised socket, either a new one or, when inExisting is 0 or more, one around that
// already open descriptor. The socket reaches *outSock only after Init succeeds, so after a
// failure the caller finds null there.
int32_t NewSocketForPublishing(int32_t inFamily, int32_t inType, int32_t inProtocol, Sock** outSock, int inExisting)
{
    *outSock = nullptr;
    SockHandle* handle = nullptr;
    if (inExisting >= 0) {
        auto* raw = new (std::nothrow) BSDSocket{inExisting, inProtocol, inFamily, SOCK_STREAM, 0};
        if (raw == nullptr)
            return kNCNoChannel;
        handle = stub_socket(raw);
        if (handle == nullptr)
            return kNCNoChannel;
    }
    Sock* s = Sock::NewSock(inFamily, nullptr, false);
    if (s == nullptr) {
        stub_closesocket(handle);
        return kNCNoChannel;
    }
    NCAddress any{};
    any.fAddr.sin_family = sa_family_t(inFamily);
    const int32_t r = s->Init(&any, inType, inProtocol, handle);
    if (r != 0) {
        delete s;
        return r;
    }
    *outSock = s;
    return 0;
}

C8Ztcp::C8Ztcp()
{
    std::strncpy(fPublishName, kNCDefaultServiceName, kNCServiceNameSize - 1);
    std::strncpy(fSelectName, kNCDefaultServiceName, kNCServiceNameSize - 1);
    std::strncpy(fFindName, kNCDefaultServiceName, kNCServiceNameSize - 1);
}

C8Ztcp::~C8Ztcp() { (void)DeInit(); }

// Turns a length-prefixed string into a zero-terminated one: the bytes 3, 'a', 'b', 'c' become
// "abc". Clearing the whole buffer first supplies the terminator, a null input gives an empty
// name, and longer text is cut to kNCServiceNameSize - 1 bytes.
void C8Ztcp::_SetName(char* outName, const unsigned char* inPascal)
{
    std::memset(outName, 0, kNCServiceNameSize);
    if (inPascal == nullptr)
        return;
    const size_t n = std::min<size_t>(inPascal[0], kNCServiceNameSize - 1);
    std::memcpy(outName, inPascal + 1, n);
}

// The reverse of _SetName. outPascal needs room for the text plus one length byte, and the length
// must fit that byte, so at most 255; no terminator is written.
void C8Ztcp::_GetName(const char* inName, unsigned char* outPascal)
{
    const size_t n = std::strlen(inName);
    outPascal[0] = uint8_t(n);
    std::memcpy(outPascal + 1, inName, n);
}

int32_t C8Ztcp::Init(CommPB*) { return Sock::InitDrv() == 0 ? 0 : -1; }

int32_t C8Ztcp::DeInit()
{
    // Connections go first, then the listeners, and the socket driver last, since the deletions
    // before it still destroy Sock objects. The lists end up empty and the listeners null, so the
    // destructor's call after an explicit DeInit deletes nothing twice.
    for (C8ZConn* c : fConnections)
        delete c;
    fConnections.clear();
    for (std::list<CAltConn*>* list : {&fAltConnections, &fSSLConnections}) {
        for (CAltConn* c : *list)
            delete c;
        list->clear();
    }
    (void)Unpublish();
    (void)AltUnpublish();
    (void)SSLUnpublish();
    Sock::DeInitDrv();
    return 0;
}

int32_t C8Ztcp::Publish(CommPB* ioBlock)
{
    // A second Publish while listening succeeds without touching anything, so a new name or port
    // takes effect only after Unpublish.
    if (fListenSock != nullptr)
        return 0;
    std::memset(fPublishedName, 0, sizeof fPublishedName);
    if (ioBlock->fText != nullptr)
        std::memcpy(fPublishedName, ioBlock->fText + 1, std::min<size_t>(ioBlock->fText[0], sizeof fPublishedName - 1));
    if (fBroadcast) {
        // The lookup answer is built once here and sent unchanged by _AnswerLookups: machine name
        // at offset 0, service name at 32, published name at 64.
        std::memset(fLookupAnswer, 0, sizeof fLookupAnswer);
        char* answer = reinterpret_cast<char*>(fLookupAnswer);
        NCPutLookupName(answer, GetMachineName());
        NCPutLookupName(answer + 32, fPublishName);
        NCPutLookupName(answer + 64, fPublishedName);
        // Tabs have a meaning in lookups: LookupServer splits its argument at one, and a datagram
        // starting with a tab and a zero is a query. Replacing them keeps an answer from being
        // taken for a query.
        for (uint8_t& b : fLookupAnswer)
            if (b == '\t')
                b = '_';
    }
    // A block asking for security publishes a TLS listener (plain without the security library).
    int32_t err = NewSocketForPublishing(AF_INET, kSockTypeListen,
                                         ioBlock->fSecure != 0 ? kProtoSecureDatabase : kProtoTCP, &fListenSock, -1);
    if (err == 0)
        err = fListenSock->Publish(fPort, AF_INET, fPublishedName, fPublishName, 0, true);
    // Lookups arrive over UDP on the same port number as the TCP listener. LookupServer depends on
    // this, as it returns the port an answer came from as the port to connect to.
    if (err == 0 && fBroadcast && fBroadcastSock == nullptr) {
        err = NewSocketForPublishing(AF_INET, SOCK_DGRAM, kProtoUDP, &fBroadcastSock, -1);
        if (err == 0 && fBroadcastSock->BindToPort(fPort) != 0)
            err = kNCNetworkFailure;
    }
    // A half-finished publish is undone, which also clears fListenSock, so that a later Publish
    // tries again instead of returning early.
    if (err != 0)
        (void)Unpublish();
    return err;
}

// Closes only the two listening sockets; connections already accepted stay in fConnections and are
// still served by Idle.
int32_t C8Ztcp::Unpublish()
{
    delete fListenSock;
    fListenSock = nullptr;
    delete fBroadcastSock;
    fBroadcastSock = nullptr;
    return 0;
}

void C8Ztcp::ToggleReject(long inOn)
{
    if (fListenSock != nullptr)
        fListenSock->ToggleReject(inOn != 0);
    if (fBroadcastSock != nullptr)
        fBroadcastSock->ToggleReject(inOn != 0);
}

bool C8Ztcp::AllowDenyCheck(const sockaddr* inPeer) const
{
    if (!fHasAllowDeny)
        return true;
    char text[16];
    a_addrtostr(inPeer, text);
    return fAllowDeny.Accept(VString(text));
}

void C8Ztcp::SetAllowDenyTable(char** inEntries, long inCount)
{
    // A null table or a count of zero or less switches the filter off, so AllowDenyCheck then lets
    // everyone in rather than no one.
    fHasAllowDeny = inEntries != nullptr && inCount > 0;
    fAllowDeny.Init(inEntries, fHasAllowDeny ? int32_t(inCount) : 0);
}

int32_t C8Ztcp::Listen(CommPB*)
{
    if (fListenSock != nullptr) {
        // Each pass takes one waiting connection, until Listen succeeds without delivering a
        // socket. An error drops the listener, and later calls skip this block until Publish opens
        // a new one.
        for (;;) {
            Sock* accepted = nullptr;
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            if (fListenSock->Listen(&accepted, reinterpret_cast<sockaddr*>(&peer), &length, false) != 0) {
                delete fListenSock;
                fListenSock = nullptr;
                return kNCNoChannel;
            }
            if (accepted == nullptr)
                break;
            if (!AllowDenyCheck(reinterpret_cast<const sockaddr*>(&peer))) {
                // Sixteen zero bytes: the peer reads a header that does not start with 72.
                static const uint8_t zeros[8] = {};
                for (int i = 0; i < 2; ++i) {
                    int32_t r = 1;
                    // A result of 1 means the write is not finished, so it is repeated, but the
                    // limit of 1000 tries keeps a peer that does not read from holding up the
                    // whole loop.
                    for (int tries = 0; r == 1 && tries < 1000; ++tries)
                        r = accepted->LegacyWrite(zeros, sizeof zeros);
                }
                delete accepted;
                continue;
            }
            const int on = 1;
            (void)stub_setsockopt(accepted->GetHandle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto* conn = new (std::nothrow) C8ZConn;
            if (conn == nullptr) {
                delete accepted;
                continue;
            }
            conn->Accept(accepted, fPublishedName, kConnHeaderKind);
            conn->SetKeepAlive(fKeepAlive);
            conn->ResetKeepAliveClock();
            conn->SetPeerIP(int64_t(ntohl(peer.sin_addr.s_addr)));
            fConnections.push_back(conn);
        }
    }
    if (fBroadcastSock != nullptr)
        _AnswerLookups();
    return 1;
}

void C8Ztcp::_AnswerLookups()
{
    // The extra byte lets a datagram that is too long give a count other than kLookupDatagramSize,
    // instead of being cut to a length that matches.
    uint8_t datagram[kLookupDatagramSize + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const int32_t n =
            fBroadcastSock->ReadFrom(datagram, sizeof datagram, reinterpret_cast<sockaddr*>(&from), &length);
        // Only whole lookup datagrams; anything else ends the reading as the
        // next idle will read again.
        if (n != int32_t(kLookupDatagramSize))
            break;
        const char* asked = reinterpret_cast<const char*>(datagram);
        if (!NCLookupNameIs(asked + 32, fPublishName))
            continue;
        // A query with an empty published name matches any server of this service.
        if (asked[64] != 0 && !NCLookupNameIs(asked + 64, fPublishedName))
            continue;
        (void)fBroadcastSock->WriteTo(fLookupAnswer, sizeof fLookupAnswer, reinterpret_cast<const sockaddr*>(&from),
                                      length);   // an answer that cannot go is asked again
    }
}

// Hands out one incoming channel per call, from the first connection that has one; 1 means that
// none is waiting.
int32_t C8Ztcp::PopNewProc(CommPB* ioBlock)
{
    for (C8ZConn* c : fConnections) {
        if (!c->HasIncoming())
            continue;
        ioBlock->fChannel = c->PopNewProc();
        ioBlock->fConnection = c;
        return 0;
    }
    return 1;
}

int32_t C8Ztcp::Replace8ZConnIfNeeded(CommPB* ioBlock)
{
    auto* marked = static_cast<C8ZConn*>(ioBlock->fConnection);
    // The pointer is looked up before it is dereferenced, so a block naming a connection that has
    // left the list just yields 0.
    const auto at = std::find(fConnections.begin(), fConnections.end(), marked);
    if (at == fConnections.end() || !marked->IsReconnected() || marked->IsClientSide())
        return 0;
    // Only the earlier connection whose secret the new one presents takes
    // its socket: the same address alone proves nothing.
    for (C8ZConn* earlier : fConnections) {
        if (earlier == marked || earlier->IsClosed() || earlier->IsClientSide() ||
            earlier->GetPeerIPv4() != marked->GetPeerIPv4() || !marked->IsReconnectionOf(*earlier))
            continue;
        // The earlier object survives with the new socket, so pointers to it stay valid; the new
        // object is removed and the block redirected to the survivor. Erasing inside this loop
        // works only because the function returns straight after.
        earlier->StealSocket(marked);
        fConnections.erase(at);
        delete marked;
        ioBlock->fConnection = earlier;
        return 1;
    }
    return 0;
}

// Runs passes over the connections until one brings no progress. From c->Idle, 44 means progress
// and asks for another pass, 1 means nothing to do, and 0 and 22 mean the connection is over and
// is deleted here. Such an end also stops the current pass: after 22 a new one starts, after 0
// only if an earlier connection in this pass reported 44. Pointers to connections may therefore be
// stale after this call.
int32_t C8Ztcp::Idle(CommPB* ioBlock)
{
    ioBlock->fNewChannelsPending = false;
    for (bool active = true; active;) {
        active = false;
        for (auto it = fConnections.begin(); it != fConnections.end();) {
            C8ZConn* c = *it;
            bool incoming = false;
            const int64_t r = c->Idle(&incoming);
            if (incoming)
                ioBlock->fNewChannelsPending = true;
            if (r == 44) {
                ioBlock->fActivity = 1;
                active = true;
                ++it;
            } else if (r == 1) {
                ++it;
            } else if (r == 0 || r == 22) {
                it = fConnections.erase(it);
                delete c;
                if (r == 22)
                    active = true;
                break;
            } else {
                NCAssertFailed("false", __FILE__, __LINE__);
            }
        }
    }
    return 1;
}

int32_t C8Ztcp::Open(CommPB* ioBlock)
{
    const auto* record = static_cast<const NCAddress*>(ioBlock->fAddress);
    if (record == nullptr)
        return kNCNoChannel;
    C8ZConn* conn = nullptr;
    // A live connection to the same address is shared: the open only adds another C8ZProc to it.
    for (C8ZConn* c : fConnections)
        if (!c->IsClosed() && a_addrequal(reinterpret_cast<const sockaddr*>(&c->GetPeerAddress()),
                                          reinterpret_cast<const sockaddr*>(&record->fAddr))) {
            conn = c;
            break;
        }
    if (conn == nullptr) {
        conn = new (std::nothrow) C8ZConn;
        if (conn == nullptr)
            return kNCNoChannel;
        if (conn->Connect(record, ioBlock->fSecure != 0) != 0) {
            delete conn;
            return kNCNoChannel;
        }
        fConnections.push_back(conn);
    }
    conn->SetKeepAlive(fKeepAlive);
    conn->ResetKeepAliveClock();
    C8ZProc* p = conn->addProc(ioBlock);
    // The connection stays in the list even when nothing could be added, as earlier opens may be
    // using it.
    if (p == nullptr)
        return kNCNoChannel;
    ioBlock->fChannel = p;
    ioBlock->fConnection = conn;
    return ioBlock->fResult;
}

// Only a client-side connection is a candidate, and unlike in Open a closed one counts too. The
// first match decides: if its Reconnect fails it is removed and deleted, so pointers to it must
// not be used after a failure.
int32_t C8Ztcp::AutomaticReconnect(CommPB* ioBlock)
{
    const auto* record = static_cast<const NCAddress*>(ioBlock->fAddress);
    if (record == nullptr)
        return kNCNoChannel;
    for (auto it = fConnections.begin(); it != fConnections.end(); ++it) {
        C8ZConn* c = *it;
        if (!c->IsClientSide() || !a_addrequal(reinterpret_cast<const sockaddr*>(&c->GetPeerAddress()),
                                               reinterpret_cast<const sockaddr*>(&record->fAddr)))
            continue;
        if (c->Reconnect())
            return 0;
        fConnections.erase(it);
        delete c;
        return kNCNoChannel;
    }
    return kNCNoChannel;
}

int32_t C8Ztcp::Findaddr(CommPB* ioBlock, int)
{
    const char* name = static_cast<const char*>(ioBlock->fName);
    NCAddress* record = name != nullptr ? SockGen::GetHostByName(name, fPort) : nullptr;
    if (record == nullptr && name != nullptr && fBroadcast)
        record = LookupServer(name);
    ioBlock->fAddress = record;
    return record != nullptr ? 0 : kNCAddressNotFound;
}

// Broadcasts a query and collects answers for a short time, blocking the caller. inName may carry
// a machine name after a tab: Sales, a tab and HOST1 looks for Sales and prefers the answer from
// HOST1. The first valid answer is kept as the fallback. The result is a record from calloc, or
// null.
NCAddress* C8Ztcp::LookupServer(const char* inName)
{
    std::string name(inName, strnlen(inName, 80));
    std::string machine;
    const size_t tab = name.find('\t');
    if (tab != std::string::npos) {
        machine = name.substr(tab + 1);
        name.resize(tab);
    }
    Sock* s = nullptr;
    if (NewSocketForPublishing(AF_INET, SOCK_DGRAM, kProtoUDP, &s, -1) != 0)
        return nullptr;
    if (s->BindToPort(0) != 0) {
        delete s;
        return nullptr;
    }
    uint8_t query[kLookupDatagramSize] = {};
    // A tab followed by a zero marks this datagram as a query; the check on answers below uses
    // that to drop it, should the broadcast come back here.
    query[0] = '\t';
    NCPutLookupName(reinterpret_cast<char*>(query) + 32, fFindName);
    NCPutLookupName(reinterpret_cast<char*>(query) + 64, name.c_str());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(fPort);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    NCAddress* record = nullptr;
    if (s->WriteTo(query, sizeof query, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
        int32_t(kLookupDatagramSize)) {
        const int64_t start = NCNowSeconds();
        bool found = false;
        sockaddr_in chosen{};
        // Whole seconds are compared, so the wait lasts between one and two: started at 10.9,
        // counted as 10, it ends at 12.0. Without a machine name it runs its full length even
        // after an answer.
        while (NCNowSeconds() - start < 2) {
            uint8_t answer[kLookupDatagramSize + 1];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const int32_t n = s->ReadFrom(answer, sizeof answer, reinterpret_cast<sockaddr*>(&from), &length);
            if (n != int32_t(kLookupDatagramSize)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            const char* text = reinterpret_cast<const char*>(answer);
            if (!NCLookupNameIs(text + 32, fFindName) || (text[0] == '\t' && text[1] == 0))
                continue;
            if (!found) {
                chosen = from;
                found = true;
            }
            if (!machine.empty() && NCLookupNameIs(text, machine.c_str())) {
                chosen = from;
                break;
            }
        }
        if (found) {
            record = static_cast<NCAddress*>(std::calloc(1, sizeof(NCAddress)));
            if (record != nullptr) {
                record->fAddr = chosen;
                record->fPort = chosen.sin_port;
                record->fProtocol = kProtoTCP;
            }
        }
    }
    delete s;
    return record;
}

// Alternate connections

int32_t C8Ztcp::_AltPublish(Sock*& ioSocket, int16_t inPort, int32_t inProtocol, int32_t inExisting)
{
    // ioSocket is the caller's own listener field, so a filled field is what marks the port as
    // published. inPort is signed, and the cast further down brings large ports back: -15536
    // becomes 50000.
    if (ioSocket != nullptr)
        return 0;
    int32_t err = NewSocketForPublishing(AF_INET, kSockTypeListen, inProtocol, &ioSocket, inExisting);
    // An existing socket is bound already: it only listens.
    if (err == 0)
        err = ioSocket->Publish(uint16_t(inPort), AF_INET, nullptr, nullptr, fAltBindAddress, inExisting < 0);
    if (err != 0) {
        delete ioSocket;
        ioSocket = nullptr;
    }
    return err;
}

int32_t C8Ztcp::AltPublish(CommPB* ioBlock)
{
    return _AltPublish(fAltListenSock, fAltPort, kProtoTCP, ioBlock->fExistingSocket);
}

int32_t C8Ztcp::SSLPublish(CommPB* ioBlock)
{
    return _AltPublish(fSSLListenSock, fSSLPort, kProtoSecureWeb, ioBlock->fExistingSSLSocket);
}

int32_t C8Ztcp::AltUnpublish()
{
    delete fAltListenSock;
    fAltListenSock = nullptr;
    return 0;
}

int32_t C8Ztcp::SSLUnpublish()
{
    delete fSSLListenSock;
    fSSLListenSock = nullptr;
    return 0;
}

int32_t C8Ztcp::_AltListen(Sock*& ioSocket, std::list<CAltConn*>& ioList, bool inSecure, CommPB* ioBlock)
{
    ioBlock->fChannel = nullptr;
    ioBlock->fConnection = nullptr;
    ioBlock->fAddress = nullptr;
    // Unlike Listen, this takes at most one new connection per call, since the block has room to
    // describe only one.
    if (ioSocket != nullptr) {
        Sock* accepted = nullptr;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (ioSocket->Listen(&accepted, reinterpret_cast<sockaddr*>(&peer), &length, false) != 0) {
            delete ioSocket;
            ioSocket = nullptr;
            return kNCNoChannel;
        }
        if (accepted != nullptr) {
            auto* conn = new (std::nothrow) CAltConn(inSecure);
            if (conn == nullptr) {
                delete accepted;
            } else {
                conn->Accept(accepted, peer);
                conn->SetTimeOut(fAltTimeOut);
                ioList.push_back(conn);
                // The addresses travel as numbers in the pointer fields.
                ioBlock->fName = reinterpret_cast<void*>(uintptr_t(accepted->GetSockName()));
                ioBlock->fAddress = reinterpret_cast<void*>(uintptr_t(ntohl(peer.sin_addr.s_addr)));
            }
        }
    }
    return _AltIdle(ioList, ioBlock);
}

int32_t C8Ztcp::AltListen(CommPB* ioBlock) { return _AltListen(fAltListenSock, fAltConnections, false, ioBlock); }

int32_t C8Ztcp::SSLListen(CommPB* ioBlock) { return _AltListen(fSSLListenSock, fSSLConnections, true, ioBlock); }

// Moves the connections on and returns 0 with one accepted connection in the block, leaving the
// rest for the next call, or 1 when there is none to hand out. A finished read or write leaves its
// connection idle, so the repeated passes come to an end.
int32_t C8Ztcp::_AltIdle(std::list<CAltConn*>& ioList, CommPB* ioBlock)
{
    for (bool active = true; active;) {
        active = false;
        for (auto it = ioList.begin(); it != ioList.end();) {
            CAltConn* c = *it;
            const int32_t r = c->ListenConn();
            if (r == kAltConn_Progress) {
                ioBlock->fActivity = 1;
                active = true;
                ++it;
            } else if (r == kAltConn_Gone) {
                it = ioList.erase(it);
                delete c;
            } else if (r == kAltConn_New && !c->IsClientSocket()) {
                // A client-side connection reports kAltConn_New too, when its connect completes;
                // that is not handed out, as the opener learns it from its own block.
                ioBlock->fChannel = c;
                ioBlock->fConnection = c;
                return 0;
            } else {
                ++it;
            }
        }
    }
    return 1;
}

int32_t C8Ztcp::AltIdle(CommPB* ioBlock) { return _AltIdle(fAltConnections, ioBlock); }

int32_t C8Ztcp::SSLIdle(CommPB* ioBlock) { return _AltIdle(fSSLConnections, ioBlock); }

int32_t C8Ztcp::_AltOpen(CommPB* ioBlock, bool inSecure)
{
    const auto* record = static_cast<const NCAddress*>(ioBlock->fAddress);
    if (record == nullptr)
        return kNCNoChannel;
    Sock* socket = Sock::NewSock(AF_INET, nullptr, false);
    if (socket == nullptr)
        return kNCNoChannel;
    // A secure open ignores the record's protocol; a plain one falls back to TCP when the record
    // has none.
    const int32_t protocol = inSecure ? kProtoSecureWeb : (record->fProtocol != 0 ? record->fProtocol : kProtoTCP);
    if (socket->Init(record, SOCK_STREAM, protocol, nullptr) != 0) {
        delete socket;
        return kNCNoChannel;
    }
    if (ioBlock->fValue > 0)
        socket->SetConnectTimeOut(ioBlock->fValue);
    auto* conn = new (std::nothrow) CAltConn(inSecure);
    if (conn == nullptr) {
        delete socket;
        return kNCNoChannel;
    }
    conn->SetTimeOut(fAltTimeOut);
    conn->Connect(ioBlock, socket, *record);
    std::list<CAltConn*>& list = inSecure ? fSSLConnections : fAltConnections;
    list.push_back(conn);
    ioBlock->fChannel = conn;
    if (inSecure)
        ioBlock->fConnection = conn;
    // The idle moves the connection on; what it hands out is not this
    // block's (it carries the open).
    CommPB idle;
    (void)_AltIdle(list, &idle);
    if (idle.fChannel != nullptr)
        NCAssertFailed("an open handed an accepted connection", __FILE__, __LINE__);
    // conn may have been deleted by the idle above if the connect failed at once, so from here
    // only the block is used: its fResult is kNCPending, 0 or kNCNetworkFailure.
    return ioBlock->fResult;
}

int32_t C8Ztcp::AltOpen(CommPB* ioBlock) { return _AltOpen(ioBlock, false); }

int32_t C8Ztcp::AltOpenSSL(CommPB* ioBlock) { return _AltOpen(ioBlock, true); }

// Deletes only a connection found in the given list, so one that the idle has already removed is
// answered with kNCNetworkFailure instead of being deleted twice.
int32_t C8Ztcp::_AltClose(std::list<CAltConn*>& ioList, CAltConn* inConnection)
{
    const auto at = std::find(ioList.begin(), ioList.end(), inConnection);
    if (at == ioList.end())
        return kNCNetworkFailure;
    ioList.erase(at);
    delete inConnection;
    return 0;
}

int32_t C8Ztcp::AltClose(CAltConn* inConnection) { return _AltClose(fAltConnections, inConnection); }

int32_t C8Ztcp::SSLClose(CAltConn* inConnection) { return _AltClose(fSSLConnections, inConnection); }

// Compares addresses only and never looks into the object, so it can be asked about a connection
// that may already be deleted.
bool C8Ztcp::CheckAltConn(const CAltConn* inConnection) const
{
    return inConnection != nullptr &&
           std::find(fAltConnections.begin(), fAltConnections.end(), inConnection) != fAltConnections.end();
}

bool C8Ztcp::CheckSSLConn(const CAltConn* inConnection) const
{
    return inConnection != nullptr &&
           std::find(fSSLConnections.begin(), fSSLConnections.end(), inConnection) != fSSLConnections.end();
}

// Moves the same object from the plain list to the secure one. Pointers to it stay valid, but from
// then on CheckSSLConn and SSLClose find it, and CheckAltConn and AltClose do not.
int32_t C8Ztcp::TransformProxySocketIntoSsl(CAltConn* inConnection, bool inWithSecurityLibrary)
{
    const auto at = std::find(fAltConnections.begin(), fAltConnections.end(), inConnection);
    if (at == fAltConnections.end())
        return kNCNetworkFailure;
    inConnection->MakeSecure(inWithSecurityLibrary);
    fAltConnections.erase(at);
    fSSLConnections.push_back(inConnection);
    return 0;
}

}   // namespace ovak::nc
