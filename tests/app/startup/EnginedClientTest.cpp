// The built-client roles: which server a client connects to (its options,
// the link file of its bundle, a broadcast, the last server of a read-only
// client), under which name and login, and what it remembers where. The
// network layer is a scripted stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "platform/core/VError.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Runs the selection, storing and retry functions of a built client against temporary files and a
// fake network whose answers each test sets beforehand. The fixture installs that network as the
// current service and points the inputs at a link file, a last-server file and a login folder
// under one temporary directory. Tests write or delete those files, call the functions, then check
// the start-up parameters, the files left behind and the prompts the network recorded. Inputs,
// files and recorded prompts carry over between the steps of a test, so their order matters. The
// final test uses no fixture and checks address texts against the base services.
VRefPtr<VServerInfo> Found(const char* inName, const char* inAddress)
{
    return AdoptRef(new VServerInfo(VString(inName), VString("host"), VString(inAddress), false));
}

// Only discovery, the option key and the prompts are replaced. Address resolution and the server
// port stay those of the base class, so the tests see their real results.
class ScriptedNetwork : public IClientServerServices {
public:
    // Counts the attempt even when nothing answers, so a count of 0 proves that no broadcast was
    // tried.
    bool OpenBroadcast() override { ++fOpened; return fAnswers.size() > 0; }
    void ReadBroadcast(VServerInfoList& outServers) override { outServers = fAnswers; }
    bool IsOptionKeyDown() const override { return fOptionKey; }
    bool AskSelectAlternateServer(const VString& inText, const VEnginedClientInputs&) override
    {
        fShown.push_back("ask " + inText.ToStdString());
        return fSelect;
    }
    void AlertQuit(const VString& inText, const VEnginedClientInputs&) override
    {
        fShown.push_back("alert " + inText.ToStdString());
    }
    // An exhausted script acts like a cancelled dialog, but the showing is still recorded. Each
    // answer is used once, so a repeated dialog gives the next address.
    bool ShowConnectionDialog(bool, VString& ioName, VString& ioAddress, bool* outClearCache) override
    {
        fShown.push_back("dialog");
        if (fDialogAnswers.empty())
            return false;
        ioName = VString("Picked");
        ioAddress = VString(fDialogAnswers.front().c_str());
        fDialogAnswers.erase(fDialogAnswers.begin());
        *outClearCache = true;
        return true;
    }

    std::vector<std::string> fShown;
    std::vector<std::string> fDialogAnswers;
    bool fSelect = false;
    VServerInfoList fAnswers;
    bool fOptionKey = false;
    int fOpened = 0;
};

class EnginedClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClientServerServices(&fNet);
        // Only folders are made here. The link, last-server and login files stay absent until a
        // test or the code under test writes them.
        fs::create_directories(fDir.Path() + "/bundle/Database");
        fs::create_directories(fDir.Path() + "/user/Favorites/Remote");
        fInputs.fIsClient = true;
        fInputs.fSignature.fPublishName = VString("Shop");
        fInputs.fSignature.fBuildName = VString("ShopClient");
        fInputs.fLinkFile = VFilePath(VString(LinkPath().c_str()));
        fInputs.fLastServerFile = VFilePath(VString(LastPath().c_str()));
        fInputs.fRemoteFolder = VFilePath(VString((fDir.Path() + "/user/Favorites/Remote/").c_str()));
    }
    void TearDown() override
    {
        // The service was given a pointer to a member of this fixture, so it must be cleared
        // before the fixture is destroyed.
        SetClientServerServices(nullptr);
        VErrorContext::Current().Clear();
    }
    std::string LinkPath() const { return fDir.Path() + "/bundle/Database/EnginedServer.8Zlink"; }
    std::string LastPath() const { return fDir.Path() + "/user/lastServer.xml"; }
    std::string LoginPath(const char* inName) const
    {
        return fDir.Path() + "/user/Favorites/Remote/" + inName + ".mdp";
    }
    static std::string Shortcut(const std::string& inAttributes)
    {
        return "<?xml version=\"1.0\"?><database_shortcut is_remote=\"true\" " + inAttributes + "/>";
    }
    // Gives "name@path=resolved". Nothing after the "=" means that the address was stored without
    // being resolved.
    static std::string Server(const VDatabaseStartupParameters& inParams)
    {
        VString name;
        inParams.GetServerName(name);
        return name.ToStdString() + "@" + inParams.GetServerPath().ToStdString() + "=" +
               inParams.GetResolvedAddress().ToStdString();
    }
    // The password is fetched but left out of the text. A result of "/" means that both user and
    // digest are empty.
    static std::string Login(const VDatabaseStartupParameters& inParams)
    {
        VString user, password, digest;
        inParams.GetLoginUser(user, password, digest);
        return user.ToStdString() + "/" + digest.ToStdString();
    }

    apptest::TempDir fDir;
    ScriptedNetwork fNet;
    VEnginedClientInputs fInputs;
};

TEST_F(EnginedClient, LinkFileGivesTheServerWithThePublishNameAndTheRememberedLogin)
{
    // The caret follows the link file's name while the rest comes from the publish name: "Shop"
    // with "^Other" gives "^Shop", and "^Shop" with "Other" gives "Shop". The path keeps its
    // spaces; the resolved address loses them and gains port 19813.
    struct Case {
        const char* fPublish;
        const char* fLinkName;
        const char* fAddress;
        bool fLoginFile;
        const char* fServer;
        const char* fLogin;
        int32_t fPort;
    } cases[] = {
        {"Shop", "^Other", "shop.example:20000", false, "^Shop@shop.example:20000=shop.example:20000", "ann/d1", 20000},
        {"^Shop", "Other", " shop.example ", true, "Shop@ shop.example =shop.example:19813", "bob/d2", 19813},
    };
    for (const auto& c : cases) {
        // The first case leaves port 20000 in the shared network object. Resetting it keeps that
        // value away from the second case, whose address names no port.
        fNet.SetServerPortNumber(kDefaultServerPort);
        fInputs.fSignature.fPublishName = VString(c.fPublish);
        apptest::WriteFile(LinkPath(), Shortcut(std::string("server_database_name=\"") + c.fLinkName +
                                                "\" server_path=\"" + c.fAddress +
                                                "\" user_name=\"ann\" md5_password=\"d1\""));
        // The login file is named after the publish name, caret included. Without it the link
        // file's own login (ann) is used; when it exists, its login (bob) wins.
        fs::remove(LoginPath(c.fPublish));
        if (c.fLoginFile)
            apptest::WriteFile(LoginPath(c.fPublish), Shortcut("user_name=\"bob\" md5_password=\"d2\""));
        auto params = AdoptRef(new VDatabaseStartupParameters());
        ASSERT_TRUE(GetEngineClientDataBase(fInputs, params.Get())) << c.fPublish;
        EXPECT_EQ(Server(*params), c.fServer);
        EXPECT_EQ(Login(*params), c.fLogin);
        EXPECT_EQ(fNet.GetServerPortNumber(), c.fPort);
    }
    EXPECT_EQ(fNet.fOpened, 0);   // no broadcast when the link file answers
}

TEST_F(EnginedClient, WithoutLinkFileTheBroadcastFindsTheServerAndItIsRemembered)
{
    apptest::WriteFile(LinkPath(), "<database_shortcut");   // unreadable: counts as absent
    // The wanted server comes second, so taking the first answer instead of matching the name
    // would fail.
    fNet.fAnswers = {Found("Other", "10.0.0.9"), Found("Shop", "10.0.0.7:20001")};
    auto params = AdoptRef(new VDatabaseStartupParameters());
    ASSERT_TRUE(GetEngineClientDataBase(fInputs, params.Get()));
    EXPECT_EQ(Server(*params), "Shop@10.0.0.7:20001=10.0.0.7:19813");
    EXPECT_EQ(Login(*params), "/");
    // The next start finds it in the link file.
    VString address, name;
    // Reading the address back shows that the unreadable link file was replaced. The login outputs
    // may be null when only the server is wanted.
    ASSERT_TRUE(GetParamsEnginedClient(fInputs, address, name, nullptr, nullptr, nullptr));
    EXPECT_EQ(address.ToStdString(), "10.0.0.7:20001");

    // Nothing answers: the selection fails (the user is asked elsewhere).
    fs::remove(LinkPath());
    fNet.fAnswers.clear();
    auto none = AdoptRef(new VDatabaseStartupParameters());
    EXPECT_FALSE(GetEngineClientDataBase(fInputs, none.Get()));
    EXPECT_FALSE(none->IsRemote());
}

TEST_F(EnginedClient, OptionKeyOrNotAClientSkipsEveryRememberedServer)
{
    apptest::WriteFile(LinkPath(), Shortcut("server_database_name=\"Shop\" server_path=\"shop.example\""));
    // A valid link file is present during all three calls, so each refusal comes from the key or
    // the role, not from a lack of servers.
    fNet.fOptionKey = true;
    auto params = AdoptRef(new VDatabaseStartupParameters());
    EXPECT_FALSE(GetEngineClientDataBase(fInputs, params.Get()));
    fInputs.fReadOnly = true;
    EXPECT_FALSE(GetEngineClientDataBase_ReadOnly(fInputs, params.Get()));
    // The key is released first, so that the last refusal can only come from the client flag.
    fNet.fOptionKey = false;
    fInputs.fIsClient = false;
    EXPECT_FALSE(GetEngineClientDataBase(fInputs, params.Get()));
    EXPECT_FALSE(params->IsRemote());
}

TEST_F(EnginedClient, ReadOnlyClientKeepsItsLastServerOutOfTheBundle)
{
    fInputs.fReadOnly = true;
    // The four null arguments are user, password, digest and the login-only flag: only a server is
    // stored here.
    SetParamsEnginedClient(fInputs, VString("Shop"), VString("10.1.1.1:20002"), nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(apptest::Exists(LinkPath()));
    ASSERT_TRUE(apptest::Exists(LastPath()));

    // No link file and no broadcast answer: the last server, not resolved.
    auto params = AdoptRef(new VDatabaseStartupParameters());
    ASSERT_TRUE(GetEngineClientDataBase_ReadOnly(fInputs, params.Get()));
    EXPECT_EQ(Server(*params), "Shop@10.1.1.1:20002=");

    // A broadcast answer comes before the last server.
    fNet.fAnswers = {Found("Shop", "10.0.0.7")};
    auto found = AdoptRef(new VDatabaseStartupParameters());
    ASSERT_TRUE(GetEngineClientDataBase_ReadOnly(fInputs, found.Get()));
    EXPECT_EQ(Server(*found), "Shop@10.0.0.7=");

    // With the link file never written, this removes the last remaining source, and the selection
    // has to fail.
    fs::remove(LastPath());
    fNet.fAnswers.clear();
    auto none = AdoptRef(new VDatabaseStartupParameters());
    EXPECT_FALSE(GetEngineClientDataBase_ReadOnly(fInputs, none.Get()));
}

TEST_F(EnginedClient, RememberedLoginsKeepTheUserAndDigestNeverThePassword)
{
    const bool loginOnly = true;
    const VString user("ann"), password("secret"), digest("0cc175b9");
    SetParamsEnginedClient(fInputs, VString(), VString(), &user, &password, &digest, &loginOnly);
    // The link file may be absent or present without a server. The && keeps the read from running
    // on a missing file.
    EXPECT_FALSE(apptest::Exists(LinkPath()) && apptest::ReadFile(LinkPath()).find("server_path") != std::string::npos);
    const std::string saved = apptest::ReadFile(LoginPath("Shop"));
    EXPECT_NE(saved.find("ann"), std::string::npos);
    EXPECT_NE(saved.find("0cc175b9"), std::string::npos);
    EXPECT_EQ(saved.find("secret"), std::string::npos);
    // The saved login and the link holding the server: only their owner reads them.
    EXPECT_EQ(fs::status(LoginPath("Shop")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    SetParamsEnginedClient(fInputs, VString("Shop"), VString("shop.example"), nullptr, nullptr, nullptr, nullptr);
    // The mask leaves out the set-id and sticky bits. The comparison is exact, so one extra group
    // or other bit fails it.
    EXPECT_EQ(fs::status(LinkPath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Unchecked "remember": the login is blanked.
    const VString empty;
    // The login is blanked by passing pointers to empty strings, not null pointers.
    SetParamsEnginedClient(fInputs, VString(), VString(), &empty, &empty, &empty, &loginOnly);
    // This link file carries no login attributes, so a user or digest read back below could only
    // come from the saved login file.
    apptest::WriteFile(LinkPath(), Shortcut("server_database_name=\"Shop\" server_path=\"shop.example\""));
    VString address, name, u, p, d;
    ASSERT_TRUE(GetParamsEnginedClient(fInputs, address, name, &u, &p, &d));
    EXPECT_TRUE(u.IsEmpty() && d.IsEmpty());

    // A publish name that is a path never names a file outside the folder.
    fInputs.fSignature.fPublishName = VString("../../escape");
    // Joined unchanged to the folder Favorites/Remote, this name would climb two levels and give
    // user/escape.mdp, the path checked next.
    SetParamsEnginedClient(fInputs, VString(), VString(), &user, &password, &digest, &loginOnly);
    EXPECT_FALSE(apptest::Exists(fDir.Path() + "/user/escape.mdp"));
}

TEST_F(EnginedClient, ReadOnlyClientOffersAnotherServerOnlyWhenAllowed)
{
    fInputs.fReadOnly = true;
    // The address of a local gives a non-null value to compare with, without building a database.
    int storage = 0;
    auto* opened = reinterpret_cast<V8ZDatabase_application*>(&storage);   // never dereferenced
    std::vector<std::string> tried;
    auto open = [&](VDatabaseStartupParameters* inParams, bool*) -> V8ZDatabase_application* {
        tried.push_back(inParams->GetServerPath().ToStdString());
        return inParams->GetServerPath() == "10.0.0.5" ? opened : nullptr;
    };
    // Each attempt gets new parameters, because a run writes the dialog's choices into them, such
    // as the clear-cache flag checked below.
    auto start = [&] {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Shop"), VString("shop.example"), nullptr);
        return params;
    };
    bool quit = false;

    // Not allowed to choose: the failure alert, and quit.
    auto params = start();
    EXPECT_EQ(TryInitMergedClientDbApp(fInputs, 4, false, params.Get(), &quit, open), nullptr);
    EXPECT_TRUE(quit);
    EXPECT_EQ(fNet.fShown,
              (std::vector<std::string>{"alert The connection to the server \"Shop\" (shop.example) failed."}));

    // Allowed: asked, then the dialog; the server it gives opens.
    fNet.fShown.clear();
    tried.clear();
    fNet.fSelect = true;
    // "bad:port" does not resolve, so it never reaches the open callback: the dialog shows twice,
    // yet only two servers are tried.
    fNet.fDialogAnswers = {"bad:port", "10.0.0.5"};
    params = start();
    EXPECT_EQ(TryInitMergedClientDbApp(fInputs, 4, true, params.Get(), &quit, open), opened);
    // The flag was still true from the previous attempt, so the call itself must have reset it.
    EXPECT_FALSE(quit);
    EXPECT_EQ(tried, (std::vector<std::string>{"shop.example", "10.0.0.5"}));
    EXPECT_EQ(fNet.fShown.size(), 3u);   // the question, a dialog whose address does not resolve, a dialog
    EXPECT_TRUE(params->GetClearCacheFolder());
    EXPECT_FALSE(apptest::Exists(LinkPath()));   // read-only: nothing written into the bundle

    // Start-up mode 3: the dialog first, without trying the remembered server.
    fNet.fShown.clear();
    tried.clear();
    params = start();
    // Both scripted answers are used up, so the dialog counts as cancelled. That means quitting
    // without an alert, and the dialog appears although choosing is not allowed.
    EXPECT_EQ(TryInitMergedClientDbApp(fInputs, 3, false, params.Get(), &quit, open), nullptr);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(tried.empty());
    EXPECT_EQ(fNet.fShown, (std::vector<std::string>{"dialog"}));

    // Not a read-only client: nothing at all.
    fInputs.fReadOnly = false;
    EXPECT_EQ(TryInitMergedClientDbApp(fInputs, 4, true, params.Get(), &quit, open), nullptr);
    EXPECT_FALSE(quit);
}

TEST(ClientAddresses, HostAndPortTexts)
{
    // Parsing only splits the text, and port 0 means that none was named; resolving also needs a
    // host. So "" and "^" parse but do not resolve, while "^host:2000" keeps its caret in the host
    // and loses it in the resolved address. 70000 is above 65535, the highest port.
    struct Case { const char* fText; bool fOK; const char* fHost; int32_t fPort; int32_t fFind; const char* fResolved; }
    cases[] = {
        {"host", true, "host", 0, 0, "host:19813"},
        {" host:2000 ", true, "host", 2000, 0, "host:2000"},
        {"^host:2000", true, "^host", 2000, 0, "host:2000"},
        {"host:", false, "", 0, kErrNoServerAddress, ""},
        {"host:70000", false, "", 0, kErrNoServerAddress, ""},
        {"host:2x", false, "", 0, kErrNoServerAddress, ""},
        {"", true, "", 0, kErrNoServerAddress, ""},
        {"^", true, "^", 0, kErrNoServerAddress, ""},
    };
    IClientServerServices services;
    for (const auto& c : cases) {
        VString host, resolved;
        // Starting at -1 shows whether a successful parse really sets the port, even to 0.
        int32_t port = -1;
        EXPECT_EQ(ParseTransportAddress(VString(c.fText), host, port), c.fOK) << c.fText;
        if (c.fOK) {
            EXPECT_EQ(host.ToStdString(), c.fHost) << c.fText;
            EXPECT_EQ(port, c.fPort) << c.fText;
        }
        EXPECT_EQ(services.FindAddrComm(VString(c.fText), resolved), c.fFind) << c.fText;
        EXPECT_EQ(resolved.ToStdString(), c.fResolved) << c.fText;
    }
}

}  // namespace
