#include "clientserver/V8ZClientConnector.h"
#include "clientserver/detail/V8ZRemoteDataStore.h"

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "clientserver/detail/V8ZBackupRequests.h"
#include "clientserver/detail/V8ZProcessServerRequests.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/detail/V8ZStructureUpdate.h"
#include "clientserver/detail/V8ZUserLockProxy.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/files/detail/V8ZSynchronizeFolder.h"
#include "clientserver/files/detail/VResourceFolderNotificationManager_Remote.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZUserLockDelegate.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/network/VServerNetTools.h"

namespace ovak {

V8ZClientConnector::~V8ZClientConnector() { Disconnect(); }

bool V8ZClientConnector::GetServerPortNumber(int32_t& outPort)
{
    outPort = fPort;
    return true;
}

void V8ZClientConnector::SetServerPortNumber(int32_t inPort)
{
    fPort = inPort;
    // The legacy component reaches servers on its own port.
    (void)ovak::SetServerPortNumber(inPort);
}

void V8ZClientConnector::Disconnect()
{
    if (fConnection == nullptr)
        return;
    if (gDatabase_application != nullptr && gDatabase_application->GetSharedConnection() == fConnection) {
        clientserver_UnwatchResourceFolder(gDatabase_application);
        gDatabase_application->SetSharedConnection(nullptr);
    }
    clientserver_StopController();
    clientserver_InstallProcessRequests(false);
    clientserver_InstallBackupRequests(false);
    (void)closecomm(fConnection);
    fConnection = nullptr;
}

int32_t V8ZClientConnector::Connect(VDatabaseStartupParameters& ioParams, const VString&, VValueBag& outServerInfo,
                                    bool)
{
    // With the legacy component selected (the opening tries it first) a
    // server that speaks it sends its connection header and the handshake
    // and the requests run over its channel; any other is refused by the
    // header check (-10002) and the opening goes on with the current layer.
    Disconnect();
    // An address without a port goes to the client's server port.
    VString host;
    int32_t port = -1;
    const VString address = ioParams.GetServerPath();
    if (ServerNetTools::ParseTransportAddress(address, host, port, -1) && port == -1) {
        VString withPort = address;
        withPort.AppendString(VString((":" + std::to_string(fPort)).c_str()));
        VString name;
        ioParams.GetServerName(name);
        ioParams.SetServerToConnect(name, withPort, nullptr);
    }
    void* resolved = nullptr;
    VValueBag* server = nullptr;
    void* connection = nullptr;
    const int16_t code =
        connect8ZServer(&ioParams, &resolved, nullptr, &server, &connection, fProgress, VString(), true);
    if (code != 0)
        return code;
    VRefPtr<VValueBag> info(server, false);
    outServerInfo = *info;
    fConnection = connection;
    if (V8ZDatabase_application* app = gDatabase_application) {
        app->SetRemoteServerAddress(ioParams.GetServerPath());
        app->SetSharedConnection(connection);
        app->SetNetworkFatalError(false);
        // The server's shutdown notices go to the controller, which the
        // opening starts with the database.
        // The server's resource folder notices reach its manager's idle step.
        clientserver_WatchResourceFolder(app);
        // The process commands ask this server from now on.
        clientserver_InstallProcessRequests(true);
        clientserver_InstallBackupRequests(true);
    }
    freefindAddrPtr(resolved);
    return 0;
}

bool V8ZClientConnector::UpdateFileFromServer(const VValueBag& inDescription, const VFolder& inClientFolder)
{
    VRemoteFileInfo info;
    info.LoadFromBag(inDescription);
    if (!opening_IsPlainFileName(info.fName))
        return false;
    VFile local(inClientFolder, info.fName);
    if (info.Match(&local))
        return true;
    const VString& serverName = info.fAliasName.IsEmpty() ? info.fName : info.fAliasName;
    if (!opening_IsPlainFileName(serverName))
        return false;
    if (local.Exists())
        (void)local.Delete();
    VError err = GetOneFileForkFromServer(gDatabase_application, local, 3, serverName, false, nullptr, fConnection);
    if (err == VE_OK && info.fResourceForkSize != 0)
        err = GetOneFileForkFromServer(gDatabase_application, local, 3, serverName, true, nullptr, fConnection);
    if (err == VE_OK && info.fHasModification)
        err = local.SetTimeAttributes(info.fModification, 0);
    if (err != VE_OK) {
        (void)local.Delete();   // no half file stays
        return false;
    }
    return local.Exists();
}

VError V8ZClientConnector::SynchronizeFolder(int32_t inFolderKind)
{
    return Synchronize8ZFolder(gDatabase_application, inFolderKind, nullptr, fConnection);
}

VError V8ZClientConnector::ReadServerFile(int32_t inFolderKind, const VString& inName, std::string& outContent)
{
    outContent.clear();
    VMemoryBuffer<> data;
    const VError err = ReadFileOnServer(inFolderKind, inName, data);
    if (err == VE_OK)
        outContent.assign(static_cast<const char*>(data.GetDataPtr()), data.GetDataSize());
    return err;
}

VError V8ZClientConnector::WriteServerFile(int32_t inFolderKind, const VString& inName, const std::string& inContent)
{
    return WriteFileOnServer(inFolderKind, inName, inContent.data(), static_cast<unsigned long>(inContent.size()));
}

VError V8ZClientConnector::SendRequest(int16_t inKind, const void* inBody, size_t inSize)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || app->GetSharedConnection() == nullptr)
        return VE_UNIMPLEMENTED;
    St8ZRequest request(app, inKind);
    if (inSize > 0 && request->GetOutputStream()->PutData(inBody, VSize(inSize)) != VE_OK)
        return VE_MEMORY_FULL;
    return request->Send();
}

VError V8ZClientConnector::ExchangeRequest(int16_t inKind, const void* inBody, size_t inSize, std::string& outReply,
                                           bool& outSwapped)
{
    outReply.clear();
    outSwapped = false;
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || app->GetSharedConnection() == nullptr)
        return VE_UNIMPLEMENTED;
    St8ZRequest request(app, inKind);
    if (inSize > 0 && request->GetOutputStream()->PutData(inBody, VSize(inSize)) != VE_OK)
        return VE_MEMORY_FULL;
    if (const VError err = request->Send(); err != VE_OK)
        return err;
    auto* input = static_cast<VPtrStream*>(request->GetInputStream());
    outReply.assign(static_cast<const char*>(input->GetDataPtr()), input->GetDataSize());
    outSwapped = app->ClientNeedsByteSwap();
    return VE_OK;
}

void V8ZClientConnector::StartCooperativeTwin()
{
    // Making a request opens the process's own connection; this one (kind
    // 73) is released unsent.
    if (gDatabase_application != nullptr && gDatabase_application->GetSharedConnection() != nullptr)
        St8ZRequest request(gDatabase_application, kRequest_ServerTime);
}

CDB8ZBase* V8ZClientConnector::OpenRemoteBase(const VUUID& inDatabaseUUID, const VFolder* inClientFolder)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || inClientFolder == nullptr || fConnection == nullptr) {
        (void)vThrowError(VE_UNIMPLEMENTED, VString("The server's database cannot be opened: no connection."));
        return nullptr;
    }
    V8ZNetworkManager* manager = nullptr;
    for (const auto& m : fNetworkManagers)
        if (m->GetApplication() == app)
            manager = m.get();
    if (manager == nullptr) {
        fNetworkManagers.push_back(std::make_unique<V8ZNetworkManager>(app));
        manager = fNetworkManagers.back().get();
    }
    VError err = VE_OK;
    return CDB8ZManager::Get()->OpenRemoteBase(manager, inDatabaseUUID, inClientFolder->GetPath().GetPath(), err);
}

bool V8ZClientConnector::IsMainConnectionSecure() const
{
    // A client's TLS handshake checks the server's certificate: a secure
    // connection is one to the server it names.
    const auto* connection = static_cast<const V8ZConnection*>(fConnection);
    return connection != nullptr && connection->IsSecure();
}

namespace {

// Whether an identity's body (the user's name, then the password digest)
// carries a digest: a user without a password has none, and its identity
// tells nothing secret.
bool IdentityCarriesDigest(const std::vector<uint8_t>& inBody)
{
    VConstPtrStream stream(inBody.data(), VSize(inBody.size()));
    VString name, digest;
    if (stream.OpenReading() != VE_OK || name.ReadFromStream(&stream) != VE_OK ||
        digest.ReadFromStream(&stream) != VE_OK)
        return true;
    return !digest.IsEmpty();
}

}   // namespace

int32_t V8ZSecurityServerChannel::Send(int32_t inRequest, const std::vector<uint8_t>& inBody,
                                       std::vector<uint8_t>& outReply, bool& outReplyNeedsSwap)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr || app->GetSharedConnection() == nullptr)
        return -1;
    St8ZRequest request(app, int16_t(inRequest));
    // The identity carries the password digest: never in the clear while
    // logins require TLS. Without a digest (a user without a password, the
    // default user of a database without passwords) it is sent, so that
    // the server knows the session's user; the server still checks it.
    if (inRequest == VSecurityManager::kRequest_Identify && clientserver_GetRequireTLSForLogin() &&
        IdentityCarriesDigest(inBody)) {
        auto* connection = static_cast<V8ZConnection*>(request->GetConnection());
        if (connection == nullptr || !connection->IsSecure())
            return -1;
    }
    if (!inBody.empty() && request->GetOutputStream()->PutData(inBody.data(), inBody.size()) != VE_OK)
        return -108;
    if (request->Send() != VE_OK)
        return request->GetError8Z();
    auto* input = static_cast<VPtrStream*>(request->GetInputStream());
    const auto* bytes = static_cast<const uint8_t*>(input->GetDataPtr());
    outReply.assign(bytes, bytes + input->GetDataSize());
    outReplyNeedsSwap = app->ClientNeedsByteSwap();
    return 0;
}

void clientserver_Install()
{
    static V8ZClientConnector sConnector;
    static V8ZSecurityServerChannel sChannel;
    opening_SetServerConnector(&sConnector);
    VSecurityManager::SetDefaultServerChannel(&sChannel);
    // Design-object locks: the proxy of remote databases, the refusal dialog.
    clientserver_InstallUserLocks();
    // A remote client's structure check asks its server.
    clientserver_InstallStructureCheck();
    opening_InstallUserLockDialog();
    // The administration commands of a serving application.
    clientserver_InstallServerCommands();
    // Datastores opened on a server by the language.
    clientserver_InstallRemoteDataStores();
    // What the server tells before a reply is processed for the host database.
    clientserver_SetMessageBoxReceiver([](const void* inBody, uint32_t inLength) {
        clientserver_ReceiveMessageBox(gDatabase_application, inBody, inLength);
    });
}

}   // namespace ovak
