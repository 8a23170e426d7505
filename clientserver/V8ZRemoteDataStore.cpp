#include "clientserver/detail/V8ZRemoteDataStore.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "clientserver/V8ZRequest.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8ZDataStore.h"
#include "security/VSecurityManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// What a datastore of a server keeps while its base lives: the database
// that stands for the server, its connection, the engine's way to it and
// the folder of the copy.
class RemoteStoreSession : public IRefCountable {
public:
    ~RemoteStoreSession() override
    {
        if (fKeepAlive.joinable()) {
            {
                std::lock_guard<std::mutex> lock(fLock);
                fStop = true;
            }
            fWake.notify_all();
            fKeepAlive.join();
        }
        fManager.reset();
        if (fApp)
            fApp->SetSharedConnection(nullptr);
        if (fConnection != nullptr) {
            net_ForgetClientSecret(static_cast<V8ZConnection*>(fConnection)->GetClientUUID());
            (void)closecomm(fConnection);
        }
        if (!fFolder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(fFolder, ec);
        }
    }
    VRefPtr<V8ZDatabase_application> fApp;
    void* fConnection = nullptr;
    std::unique_ptr<V8ZNetworkManager> fManager;
    std::string fFolder;

    // The server drops a client it does not hear from for its time-out: an
    // idle datastore sends a keep-alive on its connection as often as the
    // server's bag asks.
    void StartKeepAlive(int32_t inPeriodMs)
    {
        if (inPeriodMs <= 0 || fConnection == nullptr)
            return;
        auto* connection = static_cast<V8ZConnection*>(fConnection);
        fKeepAlive = std::thread([this, connection, inPeriodMs] {
            std::unique_lock<std::mutex> lock(fLock);
            while (!fWake.wait_for(lock, std::chrono::milliseconds(inPeriodMs), [this] { return fStop; })) {
                lock.unlock();
                (void)connection->SendKeepAliveIfIdle(inPeriodMs);
                lock.lock();
            }
        });
    }

private:
    std::mutex fLock;
    std::condition_variable fWake;
    bool fStop = false;
    std::thread fKeepAlive;
};

VError Refuse(const char* inWhy)
{
    const VString detail(inWhy);
    return vThrowError(VE_UNKNOWN_ERROR, detail);
}

// Logs the user in on the connection (the identity request with the digest).
VError Identify(RemoteStoreSession& ioSession, const VString& inUser, const VString& inPassword)
{
    auto* connection = static_cast<V8ZConnection*>(ioSession.fConnection);
    if (clientserver_GetRequireTLSForLogin() && (connection == nullptr || !connection->IsSecure()))
        return Refuse("The server does not use TLS: the login is not sent.");
    VString digest;
    VSecurityManager::GetPasswordDigest(inPassword, digest);
    St8ZRequest request(ioSession.fApp.Get(), ioSession.fConnection, int16_t(VSecurityManager::kRequest_Identify));
    VStream* out = request->GetOutputStream();
    VError err = inUser.WriteToStream(out);
    if (err == VE_OK)
        err = digest.WriteToStream(out);
    if (err != VE_OK)
        return err;
    if (request->Send() != VE_OK)
        return Refuse("The server refused the user name or password.");
    return VE_OK;
}

}   // namespace

CDB8ZDataStore* clientserver_OpenRemoteDataStore(const VJSONObject& inConnection, VError& outError)
{
    outError = VE_OK;
    VString type;
    (void)inConnection.GetPropertyAsString(VString("type"), type);
    const VJSONValue properties = inConnection.GetProperty(VString("connection"));
    const VJSONObject* connection = properties.IsObject() ? properties.GetObject() : nullptr;
    if (!type.EqualToString(VString("8Z"), true) || connection == nullptr) {
        outError = Refuse("This kind of datastore connection is not known.");
        return nullptr;
    }
    VString host;
    VString user;
    VString password;
    (void)connection->GetPropertyAsString(VString("hostname"), host);
    (void)connection->GetPropertyAsString(VString("user"), user);
    (void)connection->GetPropertyAsString(VString("password"), password);

    VRefPtr<RemoteStoreSession> session = AdoptRef(new RemoteStoreSession);
    session->fApp = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    session->fApp->SetRemote(true);
    VRefPtr<VDatabaseStartupParameters> params = AdoptRef(new VDatabaseStartupParameters());
    params->SetServerToConnect(VString(), host, nullptr);
    void* address = nullptr;
    VValueBag* info = nullptr;
    // The datastore is a client of its own for the server, and its
    // connection is not the calling process's way to its own server.
    const VUUID client(true);
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    void* processConnection = process != nullptr ? process->GetClientConnectionID() : nullptr;
    const int16_t connected = connect8ZServer(params.Get(), &address, nullptr, &info, &session->fConnection, nullptr,
                                              VString(), false, client);
    if (process != nullptr)
        process->SetClientConnectionID(processConnection);
    if (connected != 0 || session->fConnection == nullptr) {
        freefindAddrPtr(address);
        if (info != nullptr)
            info->Release();
        outError = Refuse("The server of the datastore cannot be reached.");
        return nullptr;
    }
    freefindAddrPtr(address);
    if (info != nullptr) {
        int32_t keepAlive = 0;
        (void)info->GetLong(StPackedDictionaryKey(ServerInfoBagKeys::keep_alive_ms), keepAlive);
        session->fApp->_SetServerInformation(info);
        info->Release();
        session->StartKeepAlive(keepAlive);
    }
    session->fApp->SetRemoteServerAddress(host);
    session->fApp->SetSharedConnection(session->fConnection);
    if (user.GetLength() > 0) {
        outError = Identify(*session, user, password);
        if (outError != VE_OK)
            return nullptr;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "8zdsXXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        outError = Refuse("No folder for the copy of the datastore.");
        return nullptr;
    }
    session->fFolder = folder;
    session->fManager = std::make_unique<V8ZNetworkManager>(session->fApp.Get(), true);
    VRefPtr<CDB8ZBase> base = AdoptRef(
        CDB8ZManager::Get()->OpenRemoteBase(session->fManager.get(), VUUID(), VString(folder.c_str()), outError));
    if (!base) {
        if (outError == VE_OK)
            outError = Refuse("The server's base cannot be opened.");
        return nullptr;
    }
    return CDB8ZDataStore::NewOwning(base.Get(), session.Get());
}

void clientserver_InstallRemoteDataStores() { DB8ZSetRemoteDataStoreOpener(&clientserver_OpenRemoteDataStore); }

}   // namespace ovak
