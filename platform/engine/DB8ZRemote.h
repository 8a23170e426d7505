// A base served over the network. The engine sends requests of its own
// kinds through the network manager the application gives it; the client's
// base is a local copy of the served data file whose every change (and
// every transaction's start and end) goes to the server first and is
// applied to the copy only once the server has applied it, with the record
// number the server gave; sequence numbers are the server's too. The copy
// is a cache: before it is read it takes up what the server committed since
// (the records changed by others, one request for all of them), and record
// locks are the server's; so are the answers to queries, sorts and a
// table's records. The serving side answers those requests on the
// served base, one base context per client context; the session's end
// gives back every lock its contexts held.
#pragma once

#include <cstdint>
#include <map>
#include <atomic>
#include <memory>
#include <shared_mutex>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class VStream;

// The engine's request kinds.
enum : int16_t {
    kDB8ZRequest_OpenBase = 1001,      // database UUID text → structure and a copy of the data file
    kDB8ZRequest_Apply = 1002,         // one change of records
    kDB8ZRequest_Transaction = 1003,   // start, commit or roll back
    kDB8ZRequest_EndContext = 1004,    // the client's context is gone
    kDB8ZRequest_Sequence = 1005,      // the next number of a table's sequence
    kDB8ZRequest_Structure = 1006,     // the served structure's stamp and definition
    kDB8ZRequest_Lock = 1007,          // take, give back or ask about record locks
    kDB8ZRequest_Changes = 1008,       // the records changed since a serial, with their cells
    kDB8ZRequest_Select = 1009,        // a query, a sort or a table's records, answered on the served base
};
bool db8z_IsRemoteRequestKind(int16_t inKind);

// The largest copy of a data file the server sends when a client opens.
constexpr int64_t kDB8ZMaxRemoteDataCopy = 60ll * 1024 * 1024;

// One request made by the network layer for the engine: the engine fills
// the body, sends it and reads the reply. Send answers VE_OK or the
// transport's or server's error (pushed).
class IDB8ZStreamRequest {
public:
    virtual ~IDB8ZStreamRequest() = default;
    virtual VStream* GetOutputStream() = 0;
    [[nodiscard]] virtual VError Send() = 0;
    virtual VStream* GetInputStream() = 0;
};

class DB8ZNetworkManager;

// A remote request of a base whose network manager went.
constexpr uint32_t DB8Z_ERR_SERVER_GONE = 1703;

// What the bases opened through a network manager hold: the manager while
// it lives, null once it went.
struct DB8ZNetworkLink {
    std::shared_mutex fMutex;   // shared while a request is made, exclusive to end it
    std::atomic<DB8ZNetworkManager*> fManager{nullptr};
};

// What the application gives the engine to reach a server. It may go
// before the bases opened through it are closed: they then send nothing
// more (their remote requests fail with DB8Z_ERR_SERVER_GONE, their
// contexts end without a word).
class DB8ZNetworkManager {
public:
    DB8ZNetworkManager();
    DB8ZNetworkManager(const DB8ZNetworkManager&) = delete;
    DB8ZNetworkManager& operator=(const DB8ZNetworkManager&) = delete;
    virtual ~DB8ZNetworkManager();
    // A request of the engine's kind on the connection of the context's
    // process (null: no connection, error pushed).
    virtual std::unique_ptr<IDB8ZStreamRequest> CreateRequest(CDB8ZBaseContext* inContext, int16_t inKind) = 0;
    virtual int32_t GetType() const = 0;
    // The server's address text and port (-1: none known).
    virtual void GetServerAddressAndPort(VString& outAddress, int32_t* outPort) const = 0;
    virtual int32_t GetServerVersion() const = 0;

    const std::shared_ptr<DB8ZNetworkLink>& _GetLink() const { return fLink; }

private:
    std::shared_ptr<DB8ZNetworkLink> fLink;
};

// A request of the engine's kind through the network manager the base was
// opened with; null with the error pushed when it gives none, when the
// base is not remote or closed, or DB8Z_ERR_SERVER_GONE once the manager
// went.
std::unique_ptr<IDB8ZStreamRequest> db8z_CreateRemoteRequest(const CDB8ZBase* inBase, CDB8ZBaseContext* inContext,
                                                             int16_t inKind);
// The base closes: it holds its manager's link no more.
void db8z_ForgetNetworkLink(const CDB8ZBase* inBase);

// The serving side of one client connection: the client's contexts, each a
// base context of the served base, made on first use and released (their
// transactions rolled back) with the session.
class CDB8ZRemoteSession {
public:
    explicit CDB8ZRemoteSession(CDB8ZBase* inBase);
    ~CDB8ZRemoteSession();
    CDB8ZRemoteSession(const CDB8ZRemoteSession&) = delete;
    CDB8ZRemoteSession& operator=(const CDB8ZRemoteSession&) = delete;

    // Answers one request of the engine's kinds. The reply starts with the
    // outcome (an error code, 0 for none, and its message). False when the
    // body is malformed: the caller ends the session.
    [[nodiscard]] bool Serve(int16_t inKind, VStream& inBody, VStream& outReply);
    size_t CountContexts() const { return fContexts.size(); }

private:
    CDB8ZBaseContext* _Context(int64_t inID);
    bool _OpenBase(VStream& inBody, VStream& outReply);
    bool _Apply(VStream& inBody, VStream& outReply);
    bool _Transaction(VStream& inBody, VStream& outReply);
    bool _Sequence(VStream& inBody, VStream& outReply);
    void _Structure(VStream& outReply);
    bool _Lock(VStream& inBody, VStream& outReply);
    bool _Changes(VStream& inBody, VStream& outReply);
    bool _Select(VStream& inBody, VStream& outReply);
    // The records changed since a serial, as a reply of kind 1008 carries
    // them after its outcome.
    void _WriteChanges(uint64_t inSince, VStream& outReply);

    VRefPtr<CDB8ZBase> fBase;
    std::map<int64_t, VRefPtr<CDB8ZBaseContext>> fContexts;
    VRefPtr<CDB8ZBaseContext> fReader;   // reads the changed records for the client
    // What the change log names as this session's changes (those its
    // client's copy has already): a number no other session of the
    // process ever had, never the session's address, which a session made
    // after this one goes may take (its client would then skip the
    // changes this one made).
    const void* fOrigin = nullptr;
};

}   // namespace ovak
