// The selection routines of built clients and the files where they remember
// servers and logins. Every remembered file is a "database_shortcut"
// document written through the start-up parameters' shortcut form, which
// never writes a password text; unreadable files count as absent and write
// errors are ignored (the next start simply finds nothing).
#include "app/startup/detail/V8ZEnginedClient.h"

#include <string>

#include "app/detail/V8ZAppFolders.h"
#include "app/dialogs/detail/DBOpenClientInterface.h"
#include "project/V8ZFileExtensions.h"
#include "app/startup/detail/V8ZStartupPaths.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTask.h"
#include "interpreter/processes/VErrorDisplay.h"

namespace ovak {

namespace {

IClientServerServices sDefaultServices;
// Null means that sDefaultServices is in use; GetClientServerServices makes that choice on each
// call.
IClientServerServices* sServices = nullptr;

// Strips spaces and tabs at both ends and keeps inner ones. In "  a b" followed by a tab, b is 2
// and e is 4, so three characters from index 2 remain: "a b". A text of blanks gives an empty
// string.
std::string TrimSpaces(const std::string& inText)
{
    size_t b = inText.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    size_t e = inText.find_last_not_of(" \t");
    return inText.substr(b, e - b + 1);
}

// A leading '^' does not count as host text, so "^", ":8000" and "^:8000" all have no host, and
// neither does an address whose port is refused.
bool HasHostPart(const VString& inAddress)
{
    VString host;
    int32_t port = 0;
    if (!ParseTransportAddress(inAddress, host, port))
        return false;
    std::string h = host.ToStdString();
    if (!h.empty() && h[0] == '^')
        h.erase(0, 1);
    return !h.empty();
}

// An empty inName falls back to the published name, so a login can be read back without knowing
// the server name. When both are empty the result is just ".mdp", which IsPlainFileName refuses.
VString LoginFileName(const VEnginedClientInputs& inInputs, const VString& inName)
{
    VString name = inName.IsEmpty() ? inInputs.fSignature.fPublishName : inName;
    name += ".mdp";
    return name;
}

// A login file name is one name of the "Remote" folder: never a path.
bool IsPlainFileName(const VString& inName)
{
    std::string n = inName.ToStdString();
    return !n.empty() && n.find('/') == std::string::npos && n != "." && n != ".." && n != ".mdp";
}

// Does not check the name itself: callers first pass the result of LoginFileName through
// IsPlainFileName, so that a '/' in a server name cannot lead out of the folder.
VFilePath LoginFilePath(const VEnginedClientInputs& inInputs, const VString& inName)
{
    VFilePath path(inInputs.fRemoteFolder);
    path.ToSubFile(LoginFileName(inInputs, inName));
    return path;
}

// Updates up to two documents: the server file, unless *inLoginOnly is true, and the login file in
// the remote folder, which needs all four of inUser, inPassword, inDigest and inLoginOnly. A null
// inLoginOnly therefore means that just the server is remembered.
void RememberServer(const VEnginedClientInputs& inInputs, const VFilePath& inServerFile, bool inCreateLinkFile,
                    const VString& inName, const VString& inAddress, const VString* inUser,
                    const VString* inPassword, const VString* inDigest, const bool* inLoginOnly)
{
    StErrorDrop silent;
    VFile serverFile(inServerFile);
    auto server = AdoptRef(new VDatabaseStartupParameters());
    // An existing document is loaded before it is changed, so that the other settings read from it
    // are written back with the new server instead of being lost.
    if (serverFile.Exists()) {
        (void)server->LoadFromFile(&serverFile);
    } else if (inCreateLinkFile) {
        // The parent folder has to exist before the file can be created in it.
        VRefPtr<VFolder> parent = AdoptRef(serverFile.RetainParentFolder());
        if (parent)
            (void)parent->CreateRecursive();
        (void)serverFile.Create();
    }
    const bool loginOnly = inLoginOnly != nullptr && *inLoginOnly;
    // No resolved address is handed over: a later start reads the plain address back and resolves
    // it again with FindAddrComm.
    if (!loginOnly)
        server->SetServerToConnect(inName, inAddress, nullptr);

    // The folder is not created here; while it does not exist, no login is stored.
    VFolder remote(inInputs.fRemoteFolder);
    if (inUser != nullptr && inPassword != nullptr && inDigest != nullptr && inLoginOnly != nullptr &&
        remote.Exists()) {
        const VString fileName = LoginFileName(inInputs, inName);
        if (IsPlainFileName(fileName)) {
            VFile loginFile(LoginFilePath(inInputs, inName));
            auto login = AdoptRef(new VDatabaseStartupParameters());
            if (loginFile.Exists())
                (void)login->LoadFromFile(&loginFile);
            // Only the user name and the digest are kept: never the password.
            login->SetLoginUser(*inUser, VString(), *inDigest);
            (void)login->SaveToFile(loginFile);
        }
    }
    if (!loginOnly)
        (void)server->SaveToFile(serverFile);
}

}  // namespace

// Works on the text alone, without any name lookup: it drops a leading '^' and adds the port when
// there is none. "^host:8000" gives "host:8000"; "host" gets the port of GetServerPortNumber.
// outResolved is cleared before inAddress is read, so the two must not be the same object. On an
// error it stays empty.
int32_t IClientServerServices::FindAddrComm(const VString& inAddress, VString& outResolved)
{
    outResolved.Clear();
    VString host;
    int32_t port = 0;
    if (!ParseTransportAddress(inAddress, host, port))
        return kErrNoServerAddress;
    std::string h = host.ToStdString();
    if (!h.empty() && h[0] == '^')
        h.erase(0, 1);
    if (h.empty())
        return kErrNoServerAddress;
    // Zero can only mean that no port was written, because ParseTransportAddress refuses an
    // explicit 0.
    if (port == 0)
        port = GetServerPortNumber();
    outResolved = VString((h + ":" + std::to_string(port)).c_str());
    return 0;
}

// Ends a search that is still open, so that its handle does not outlive the object. During
// destruction a derived class's own CloseBroadcast is no longer reached.
IClientServerServices::~IClientServerServices() { CloseBroadcast(); }

bool IClientServerServices::ShowConnectionDialog(bool inGoToAvailable, VString& ioName, VString& ioAddress,
                                                 bool* outClearCache)
{
    // Reset before the dialog runs, so that the caller's flag starts from false whatever it held
    // before.
    if (outClearCache != nullptr)
        *outClearCache = false;
    return DBOpenClientInterface::Show(inGoToAvailable, ioName, ioAddress, nullptr, outClearCache);
}

// At most one search is held per object, so a previous one is closed first. The ovak:: prefix is
// required: without it the name would find this member instead of the free function. On failure
// the second close releases whatever the call may have left in fSearch.
bool IClientServerServices::OpenBroadcast()
{
    CloseBroadcast();
    if (ovak::OpenBroadcast(&fSearch, nullptr, GetServerPortNumber()) == 0 && fSearch != nullptr)
        return true;
    CloseBroadcast();
    return false;
}

void IClientServerServices::DoBroadcast()
{
    if (fSearch != nullptr)
        (void)ovak::DoBroadcast(fSearch);
}

// The list is emptied even without an open search, so callers never see servers left from an
// earlier reading.
void IClientServerServices::ReadBroadcast(VServerInfoList& outServers)
{
    outServers.clear();
    if (fSearch != nullptr)
        (void)ovak::ReadBroadcast(fSearch, outServers);
}

// Setting fSearch to null makes repeated calls harmless, which OpenBroadcast and the destructor
// rely on.
void IClientServerServices::CloseBroadcast()
{
    if (fSearch != nullptr)
        (void)ovak::CloseBroadcast(fSearch);
    fSearch = nullptr;
}

// This default asks nobody: it logs the question as not fatal and answers no, which
// TryInitMergedClientDbApp turns into a quit request.
bool IClientServerServices::AskSelectAlternateServer(const VString& inText, const VEnginedClientInputs& inInputs)
{
    if (inInputs.fLogInterceptedDialog)
        inInputs.fLogInterceptedDialog(inText, false);
    return false;
}

// The text is logged as fatal before the quit is requested. Either callback may be empty and is
// then skipped.
void IClientServerServices::AlertQuit(const VString& inText, const VEnginedClientInputs& inInputs)
{
    if (inInputs.fLogInterceptedDialog)
        inInputs.fLogInterceptedDialog(inText, true);
    if (inInputs.fQuit)
        inInputs.fQuit();
}

IClientServerServices& GetClientServerServices()
{
    return sServices != nullptr ? *sServices : sDefaultServices;
}

// The object is not owned: it must stay alive until another one, or null for the default, is set.
void SetClientServerServices(IClientServerServices* inServices)
{
    sServices = inServices;
}

// Splits "host:port". Just a single colon separates a port: "host:8000" gives "host" and 8000,
// while a text with several colons, such as "::1", is taken whole as the host with port 0. An
// empty address succeeds with an empty host, so callers that need a host must test for it. On
// failure outPort is 0 and outHost keeps its old value.
bool ParseTransportAddress(const VString& inAddress, VString& outHost, int32_t& outPort)
{
    outPort = 0;
    std::string text = TrimSpaces(inAddress.ToStdString());
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && text.find(':') == colon) {
        std::string port = text.substr(colon + 1);
        text.erase(colon);
        // These tests must come before std::stoi, which throws on an empty or non-numeric text and
        // on overflow. Five digits always fit; "99999" passes here and is refused by the range
        // check below.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        int value = std::stoi(port);
        if (value < 1 || value > 65535)
            return false;
        outPort = value;
    }
    // Trimmed a second time for blanks that stood before the colon: "host :80" gives "host". A
    // blank after the colon has already been refused as a non-digit.
    outHost = VString(TrimSpaces(text).c_str());
    return true;
}

// Takes a snapshot of the application's state. The callbacks hold the plain application pointer,
// so the inputs must not be used after the application is gone.
bool GetEnginedClientInputs(VEnginedClientInputs& outInputs)
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    if (app == nullptr)
        return false;
    // Clears a reused structure, so that a folder not found below leaves an empty path and not one
    // from an earlier call.
    outInputs = VEnginedClientInputs();
    app->GetEnginedClientInfo(outInputs.fSignature);
    outInputs.fIsClient = app->IsBuiltClient();
    outInputs.fReadOnly = app->IsReadOnlyEnginedApplication();
    outInputs.fOptions = app->GetStartupOptions();
    outInputs.fLogInterceptedDialog = [app](const VString& inText, bool inFatal) {
        app->LogInterceptedDialog(nullptr, inText, inFatal);
    };
    outInputs.fQuit = [app] { app->QuitAsynchronously(nullptr); };
    outInputs.fIsQuitting = [app] { return app->IsQuitting(); };
    outInputs.fRestart = [app](VDatabaseStartupParameters* inParams) { app->RestartAsynchronously(nullptr, inParams); };
    VFilePath database;
    if (V8ZAppFolders::GetBundleFolder(FourCC("8ZDB"), database)) {
        outInputs.fLinkFile = database;
        outInputs.fLinkFile.ToSubFile(VString("EnginedServer.8Zlink"));
    }
    StErrorDrop silent;
    VRefPtr<VFolder> user = AdoptRef(Retain8ZFolder(eFolder_UserProduct, true, nullptr));
    if (user) {
        outInputs.fLastServerFile = user->GetPath();
        outInputs.fLastServerFile.ToSubFile(VString("lastServer.xml"));
    }
    VRefPtr<VFolder> remote = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, true, nullptr));
    if (remote)
        outInputs.fRemoteFolder = remote->GetPath();
    return true;
}

// Just the exact words "interpreted" (1) and "compiled" (2) count; other values leave the mode
// alone. For mode 2, premieretache sets up the language before the database opens.
void ApplyOpeningModeOption(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams)
{
    VString text;
    if (inOptions == nullptr || ioParams == nullptr || !inOptions->GetPropertyAsString("opening-mode", text))
        return;
    if (text == "interpreted")
        ioParams->SetStructureOpeningMode(1);
    else if (text == "compiled")
        ioParams->SetStructureOpeningMode(2);
}

// Merges the start-up options into ioParams. The result tells whether ioParams names a server or a
// structure at the end, so one that was set before the call counts too, even with null options.
bool GetSystemStartupDatabase(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams)
{
    if (ioParams == nullptr)
        return false;
    if (inOptions != nullptr) {
        VString structure, data, project, text;
        (void)inOptions->GetPropertyAsString("structure", structure);
        (void)inOptions->GetPropertyAsString("data", data);
        (void)inOptions->GetPropertyAsString("project", project);
        // "project" is a second choice: it is ignored when "structure" is given.
        if (structure.IsEmpty())
            structure = project;
        bool flag = false;
        if (inOptions->GetPropertyAsBool("dataless", flag))
            ioParams->SetDataless(flag);
        if (!structure.IsEmpty()) {
            const bool ok = GetStartupParametersForFilePath(VFilePath(structure), ioParams);
            if (ok) {
                bool create = ioParams->GetCreateDataFile();
                (void)inOptions->GetPropertyAsBool("create-data", create);
                ApplyOpeningModeOption(inOptions, ioParams);
                auto dataFile = AdoptRef(new VFile(VFilePath(data)));
                // A data path is taken when it is valid and has the 8ZD extension. Otherwise a
                // creation request still sets the flag alone, and TryOpenFile then picks the
                // default data file if none is set.
                if (!data.IsEmpty() && dataFile->IsValid() && dataFile->MatchExtension(VString("8ZD")))
                    ioParams->SetDataFileToOpen(dataFile.Get(), create);
                else if (create && !ioParams->GetCreateDataFile())
                    ioParams->SetCreateDataFile(true);
            }
        }
        if (inOptions->GetPropertyAsString("user-param", text))
            ioParams->SetUserParam(text);
        if (inOptions->GetPropertyAsString("data-key-file", text) && !text.IsEmpty())
            ioParams->SetDataKeyFile(AdoptRef(new VFile(VFilePath(text))).Get());
    }
    return ioParams->IsRemote() || ioParams->GetStructureFile() != nullptr;
}

// Reads the server from the link file and the login from the login file of the published name.
// Without a remote link the outputs are left untouched. With a link whose address lacks a host,
// the result is false although the outputs are filled: for ":8000"
// GetEngineClientDataBase_ReadOnly still takes port 8000 from it for its broadcast.
bool GetParamsEnginedClient(const VEnginedClientInputs& inInputs, VString& outAddress, VString& outName,
                            VString* outUser, VString* outPassword, VString* outDigest)
{
    StErrorDrop silent;
    VFile linkFile(inInputs.fLinkFile);
    VRefPtr<VDatabaseStartupParameters> link;
    if (linkFile.IsValid())
        link = AdoptRef(VDatabaseStartupParameters::CreateFromFile(&linkFile));
    if (!link || !link->IsRemote())
        return false;
    outAddress = link->GetServerPath();
    VString linkName;
    link->GetServerName(linkName);
    std::string name = inInputs.fSignature.fPublishName.ToStdString();
    // The text of the name comes from the signature, the leading '^' from the link file. Published
    // "Shop" with link name "^Old" gives "^Shop"; published "^Shop" with link name "Old" gives
    // "Shop".
    const bool linkCaret = !linkName.IsEmpty() && linkName[0] == '^';
    const bool nameCaret = !name.empty() && name[0] == '^';
    if (linkCaret && !nameCaret)
        name.insert(0, "^");
    else if (!linkCaret && nameCaret)
        name.erase(0, 1);
    outName = VString(name.c_str());

    VString user, password, digest;
    // Stays null when no login file can be loaded; the login kept in the link file is used then.
    VRefPtr<VDatabaseStartupParameters> login;
    const VString loginName = LoginFileName(inInputs, VString());
    if (IsPlainFileName(loginName)) {
        VFile loginFile(LoginFilePath(inInputs, VString()));
        if (loginFile.IsValid())
            login = AdoptRef(VDatabaseStartupParameters::CreateFromFile(&loginFile));
    }
    (login ? login.Get() : link.Get())->GetLoginUser(user, password, digest);
    if (outUser != nullptr)
        *outUser = user;
    if (outPassword != nullptr)
        *outPassword = password;
    if (outDigest != nullptr)
        *outDigest = digest;
    return HasHostPart(outAddress);
}

bool LoadParamsEnginedClient(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters& outParams)
{
    StErrorDrop silent;
    VFile file(inInputs.fLastServerFile);
    return file.IsValid() && file.Exists() && outParams.LoadFromFile(&file);
}

// Chooses the file by the kind of client: a read-only one remembers the server in its last-server
// file, others in the link file of their database folder.
void SetParamsEnginedClient(const VEnginedClientInputs& inInputs, const VString& inName, const VString& inAddress,
                            const VString* inUser, const VString* inPassword, const VString* inDigest,
                            const bool* inLoginOnly)
{
    if (inInputs.fReadOnly) {
        SaveParamsEnginedClientToPrefs(inInputs, inName, inAddress, inUser, inPassword, inDigest, inLoginOnly);
        return;
    }
    // The path is empty when the application has no such folder; there is nowhere to write then.
    if (!inInputs.fLinkFile.IsFile())
        return;
    RememberServer(inInputs, inInputs.fLinkFile, true, inName, inAddress, inUser, inPassword, inDigest, inLoginOnly);
}

void SaveParamsEnginedClientToPrefs(const VEnginedClientInputs& inInputs, const VString& inName,
                                    const VString& inAddress, const VString* inUser, const VString* inPassword,
                                    const VString* inDigest, const bool* inLoginOnly)
{
    // A read-only client never writes into its bundle.
    if (!inInputs.fLastServerFile.IsFile())
        return;
    RememberServer(inInputs, inInputs.fLastServerFile, false, inName, inAddress, inUser, inPassword, inDigest,
                   inLoginOnly);
}

// Looks for a server that publishes the signature's name and takes the first match. Blocks the
// calling task until a match or the time limit. Both outputs are cleared first, so a caller that
// still needs its old address must use it before the call.
bool FindBroadcastEnginedServer(const VEnginedClientInputs& inInputs, VString& outName, VString& outAddress)
{
    outName.Clear();
    outAddress.Clear();
    if (!inInputs.fIsClient || inInputs.fSignature.fBuildName.IsEmpty())
        return false;
    IClientServerServices& services = GetClientServerServices();
    if (!services.OpenBroadcast())
        return false;
    const uint32_t start = VTickClock::GetTicks();
    bool found = false;
    // The limit is tested between rounds, so a round that has begun is finished, its sleep
    // included.
    while (!found && VTickClock::GetTicks() - start < 600) {
        // The request is sent again in each round, and the sleep gives servers time to answer
        // before the answers are read.
        services.DoBroadcast();
        VTask::Sleep(100);
        VServerInfoList servers;
        services.ReadBroadcast(servers);
        for (const VRefPtr<VServerInfo>& server : servers) {
            if (server->GetDatabaseName().EqualToString(inInputs.fSignature.fPublishName, true)) {
                outAddress = server->GetAddress();
                found = true;
                break;
            }
        }
        VTaskMgr::Yield();
    }
    // Reached both after a match and after the time limit, so the search never stays open.
    services.CloseBroadcast();
    if (found)
        outName = inInputs.fSignature.fPublishName;
    return found;
}

// Shows the dialog until the address can be resolved or the user cancels. A refused address, such
// as "host:0", brings the dialog back with the same entries. On cancel ioParams is unchanged.
bool SelectDatabase_remote(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters* ioParams, bool inFlag)
{
    if (ioParams == nullptr)
        return false;
    IClientServerServices& services = GetClientServerServices();
    VString name, address, resolved;
    ioParams->GetServerName(name);
    address = ioParams->GetServerPath();
    bool clearCache = false;
    for (;;) {
        if (!services.ShowConnectionDialog(inFlag, name, address, &clearCache))
            return false;
        if (services.FindAddrComm(address, resolved) == 0 && !resolved.IsEmpty())
            break;
    }
    ioParams->SetServerToConnect(name, address, &resolved);
    ioParams->SetClearCacheFolder(clearCache);
    // The null login pointers make this store the server alone; an existing login file is not
    // touched.
    if (!inInputs.fReadOnly)
        SetParamsEnginedClient(inInputs, name, address, nullptr, nullptr, nullptr, nullptr);
    return true;
}

// The chosen server is opened by a restart with new parameters, not in the running session. When
// the user cancels or there is no application, nothing is restarted and the result is false.
bool SelectRemoteDatabaseAndRelaunch(bool inFlag)
{
    VEnginedClientInputs inputs;
    if (!GetEnginedClientInputs(inputs))
        return false;
    auto params = AdoptRef(new VDatabaseStartupParameters());
    if (!SelectDatabase_remote(inputs, params.Get(), inFlag))
        return false;
    if (inputs.fRestart)
        inputs.fRestart(params.Get());
    return true;
}

namespace {

// "{name}" placeholders of a failure text; "{serverPath}" disappears when
// the address has no host.
VString FormatFailure(const char* inDefault, const VString& inName, const VString& inPath)
{
    std::string text = inDefault;
    // Replaces the first occurrence only; a placeholder that is not in the text changes nothing.
    auto replace = [&](const std::string& inWhat, const std::string& inWith) {
        size_t at = text.find(inWhat);
        if (at != std::string::npos)
            text.replace(at, inWhat.size(), inWith);
    };
    replace("{serverName}", inName.ToStdString());
    // The blank and the parentheses belong to the inserted part, so that nothing is left over
    // without a host: "host:8000" gives " (host:8000)", ":8000" gives an empty text.
    replace("{serverPath}", HasHostPart(inPath) ? " (" + inPath.ToStdString() + ")" : std::string());
    return VString(text.c_str());
}

constexpr const char* kTextPickAlternate =
    "The connection to the server \"{serverName}\"{serverPath} failed. Select another server?";
constexpr const char* kTextFailed = "The connection to the server \"{serverName}\"{serverPath} failed.";

// TryInitMergedClientDbApp does not show this error in the error dialog, because its own question
// or alert already reports the failed connection.
bool ContainsNoServerError(const StErrorMark& inMark)
{
    return inMark.HasPushed(MakeError(FourCC("8ZRT"), uint32_t(-10001)));
}

}  // namespace

// Opens the database of a read-only client and, when that fails, lets the user pick other servers
// until one opens or a quit is requested. Start-up mode 3 skips the first attempt and goes
// straight to the selection. For other clients, null ioParams or an empty inOpen it returns null
// with *ioQuit false.
V8ZDatabase_application* TryInitMergedClientDbApp(
    const VEnginedClientInputs& inInputs, int32_t inStartupMode, bool inServerSelectionAllowed,
    VDatabaseStartupParameters* ioParams, bool* ioQuit,
    const std::function<V8ZDatabase_application*(VDatabaseStartupParameters*, bool*)>& inOpen)
{
    bool quitRequest = false;
    if (!inInputs.fIsClient || !inInputs.fReadOnly || ioParams == nullptr || !inOpen) {
        if (ioQuit != nullptr)
            *ioQuit = false;
        return nullptr;
    }
    IClientServerServices& services = GetClientServerServices();
    auto quitting = [&inInputs] { return inInputs.fIsQuitting && inInputs.fIsQuitting(); };
    // Must be made before the first inOpen call, so that it covers the errors which that call
    // pushes.
    StErrorMark errorMark;
    V8ZDatabase_application* db = nullptr;
    if (inStartupMode != 3 && (ioParams->IsRemote() || ioParams->GetStructureFile() != nullptr))
        db = inOpen(ioParams, &quitRequest);
    if (db == nullptr && !quitRequest && !quitting()) {
        if (errorMark.HasErrors() && !ContainsNoServerError(errorMark))
            (void)DisplayErrorDialog(nullptr);
        VString name = inInputs.fSignature.fPublishName;
        VString path = ioParams->GetServerPath();
        // Read once, so that releasing the key during the selection does not bring up the question
        // in later rounds.
        const bool option = services.IsOptionKeyDown();
        if (inStartupMode == 3 || inServerSelectionAllowed || option) {
            for (;;) {
                // The question is put just when the selection is merely allowed; mode 3 and the
                // Option key have already asked for the dialog. Refusing the question or
                // cancelling the dialog both end in a quit request.
                if (inStartupMode != 3 && !option && inServerSelectionAllowed &&
                    !services.AskSelectAlternateServer(FormatFailure(kTextPickAlternate, name, path), inInputs)) {
                    quitRequest = true;
                    break;
                }
                if (!SelectDatabase_remote(inInputs, ioParams, true)) {
                    quitRequest = true;
                    break;
                }
                db = inOpen(ioParams, &quitRequest);
                if (db != nullptr || quitRequest || quitting())
                    break;
                // The next question has to name the server that has just failed, not the one of
                // the first attempt.
                ioParams->GetServerName(name);
                path = ioParams->GetServerPath();
            }
        } else {
            services.AlertQuit(FormatFailure(kTextFailed, name, path), inInputs);
            quitRequest = true;
        }
    }
    if (ioQuit != nullptr)
        *ioQuit = quitRequest;
    return db;
}

// Finds the server without any dialog, in this order: an address already resolved in ioParams, the
// remembered server, then a broadcast. A held Option key gives false at once, before the options
// are merged.
bool GetEngineClientDataBase(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters* ioParams)
{
    IClientServerServices& services = GetClientServerServices();
    if (ioParams == nullptr || services.IsOptionKeyDown() || !inInputs.fIsClient)
        return false;
    (void)GetSystemStartupDatabase(inInputs.fOptions, ioParams);

    VString name, address, resolved, user, password, digest;
    bool withLogin = false;
    if (!ioParams->GetResolvedAddress().IsEmpty()) {
        resolved = ioParams->GetResolvedAddress();
        address = ioParams->GetServerPath();
        ioParams->GetServerName(name);
    } else if (GetParamsEnginedClient(inInputs, address, name, &user, &password, &digest)) {
        // An address that cannot be resolved is not final here: the cleared value leads to the
        // broadcast below.
        if (services.FindAddrComm(address, resolved) != 0)
            resolved.Clear();
        withLogin = true;
    }
    VString host;
    int32_t port = 0;
    // Has to come before the broadcast, which is opened on the port of GetServerPortNumber.
    if (ParseTransportAddress(address, host, port) && port != 0)
        services.SetServerPortNumber(port);
    if (resolved.IsEmpty()) {
        if (!FindBroadcastEnginedServer(inInputs, name, address))
            return false;
        if (ParseTransportAddress(address, host, port) && services.FindAddrComm(host, resolved) != 0)
            return false;
        if (resolved.IsEmpty())
            return false;
        // Remembers the server found, so that the next start can read it from the file instead of
        // searching again.
        SetParamsEnginedClient(inInputs, name, address, nullptr, nullptr, nullptr, nullptr);
        // The login read above belongs to the remembered server and must not be sent to the one
        // found by broadcast.
        withLogin = false;
    }
    ioParams->SetServerToConnect(name, address, &resolved);
    if (withLogin)
        ioParams->SetLoginUser(user, password, digest);
    return true;
}

// Differs from GetEngineClientDataBase in its fallbacks: a remembered address that cannot be
// resolved ends in false without a broadcast, a server found by broadcast is not stored here, and
// the last-server file is the final choice.
bool GetEngineClientDataBase_ReadOnly(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters* ioParams)
{
    IClientServerServices& services = GetClientServerServices();
    if (ioParams == nullptr || !inInputs.fIsClient || !inInputs.fReadOnly || services.IsOptionKeyDown())
        return false;
    (void)GetSystemStartupDatabase(inInputs.fOptions, ioParams);
    if (!ioParams->GetResolvedAddress().IsEmpty()) {
        VString name;
        ioParams->GetServerName(name);
        VString address = ioParams->GetServerPath(), resolved = ioParams->GetResolvedAddress();
        ioParams->SetServerToConnect(name, address, &resolved);
        return true;
    }
    VString name, address, user, password, digest, host;
    int32_t port = 0;
    if (GetParamsEnginedClient(inInputs, address, name, &user, &password, &digest)) {
        // The trimmed form is also what goes into ioParams, so blanks around the stored address do
        // not reach the connection.
        address = VString(TrimSpaces(address.ToStdString()).c_str());
        if (ParseTransportAddress(address, host, port) && port != 0)
            services.SetServerPortNumber(port);
        VString resolved;
        if (services.FindAddrComm(address, resolved) != 0 || resolved.IsEmpty())
            return false;
        ioParams->SetServerToConnect(name, address, &resolved);
        ioParams->SetLoginUser(user, password, digest);
        return true;
    }
    // The address can be filled although the call above failed, as with ":8000". Its port must be
    // taken now, because FindBroadcastEnginedServer clears the address.
    if (!address.IsEmpty() && ParseTransportAddress(address, host, port) && port != 0)
        services.SetServerPortNumber(port);
    if (FindBroadcastEnginedServer(inInputs, name, address)) {
        ioParams->SetServerToConnect(name, address, nullptr);
        return true;
    }
    auto last = AdoptRef(new VDatabaseStartupParameters());
    // A last-server file that names a local database is of no use to a client. No login is taken
    // from it, just the name and the address.
    if (!LoadParamsEnginedClient(inInputs, *last) || !last->IsRemote())
        return false;
    last->GetServerName(name);
    ioParams->SetServerToConnect(name, last->GetServerPath(), nullptr);
    return true;
}

}  // namespace ovak
