// Shared folders between a real server on 127.0.0.1 and a client of this
// layer: the sample's folders mirrored (diff -r against the server's),
// nothing downloaded a second time, a changed archive fetched again, a
// deleted item unpacked again from the local cache, a catalogue entry
// without archive reported, uploads with an empty file and a user stop,
// and the paths and names the serving side and the client refuse.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Sources/CoreRuntime/VDBParameters.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/files/detail/V8ZSynchronizeFolder.h"
#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/VResourceFolderChangeNotification.h"
#include "clientserver/files/detail/VResourceFolderNotificationManager_Remote.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerFileRequests.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/host/detail/VDBRemoteSettingsDelegate.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "platform/gui/VIdleable.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VDialogPresenter.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/TextFiles.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;
using cstest::ReadText;
using cstest::WriteText;
namespace fs = std::filesystem;

namespace {

// diff exits with 0 when it finds no difference. A file or an empty folder that exists on one side
// only is a difference too, and a missing root makes diff fail, so a kind that was never mirrored
// cannot pass. The paths stand in single quotes for the shell, so they must not contain one
// themselves.
bool SameTrees(const fs::path& inA, const fs::path& inB)
{
    const std::string command = "diff -r '" + inA.string() + "' '" + inB.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Joins the messages of the current error context, one per line, without clearing it. The entries
// are numbered from 1 up to and including GetCount(). The tests stream the result into their
// assertions, where it is evaluated only when the assertion fails.
std::string Errors()
{
    std::string text;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i)
        text += VErrorContext::Current().GetNth(i)->GetMessage().ToStdString() + "\n";
    return text;
}

// The folder of each kind below a root, the same names on both sides.
const std::map<int32_t, std::string>& KindFolders()
{
    // Kinds 36 and 40 lead to the same "Resources" folder. That is why files uploaded or deleted
    // under 36 in these tests show up in the folder that a synchronization of 40 mirrors.
    static const std::map<int32_t, std::string> sFolders = {
        {19, "Mac8ZX"},       {20, "Plugins"},         {21, "PluginsCache"},
        {22, "AppPlugins"},   {23, "AppPluginsCache"}, {24, "Extras"},
        {25, "ExtrasCache"},  {30, "AppComponents"},   {31, "AppComponentsCache"},
        {32, "Components"},   {33, "ComponentsCache"}, {36, "Resources"},
        {40, "Resources"},    {41, "ResourcesCache"},  {42, "Settings"},
        {51, "DataSettings"},
    };
    return sFolders;
}

// Turns a kind into a folder below the server's or the client's root: kind 32 below the client
// root gives client/Components. The answer is null for a kind that is not in the table, and for a
// missing folder when inCreate is false. The new folder is returned as a bare pointer and nothing
// here keeps it, so its reference belongs to the caller.
VFolder* RetainBelow(const fs::path& inRoot, int32_t inKind, bool inCreate)
{
    const auto found = KindFolders().find(inKind);
    if (found == KindFolders().end())
        return nullptr;
    const fs::path path = inRoot / found->second;
    if (!fs::exists(path)) {
        if (!inCreate)
            return nullptr;
        fs::create_directories(path);
    }
    return new VFolder(VFilePath(VString((path.string() + "/").c_str())));
}

// The hard links a test keeps of the client's cached archives: a download
// replaces the file, so its link count drops back to 1.
struct Witness {
    // The paths inside the cache, not those of the links, because Replaced() asks whether the
    // cache still holds the linked file. Several calls of Take() add up here.
    std::vector<fs::path> fFiles;
    // The link raises the count of each cached file from 1 to 2. inSide must be on the same file
    // system as the cache, since a hard link cannot cross to another, and outside the folders that
    // are compared.
    void Take(const fs::path& inCache, const fs::path& inSide)
    {
        fs::create_directories(inSide);
        for (const auto& entry : fs::directory_iterator(inCache)) {
            // The cache's name goes in front, as in "ResourcesCache-Cache.xml", so files of the
            // same name from different caches can share one side folder. A second link of the same
            // name would make create_hard_link throw.
            const fs::path link = inSide / (inCache.filename().string() + "-" + entry.path().filename().string());
            fs::create_hard_link(entry.path(), link);
            fFiles.push_back(entry.path());
        }
    }
    // A path counts as replaced when it no longer leads to a file with exactly two links: a new
    // file put in its place has one, and a deleted file makes stat fail. Files that joined the
    // cache after Take() are not looked at.
    size_t Replaced() const
    {
        size_t n = 0;
        for (const fs::path& file : fFiles) {
            struct stat info {};
            if (::stat(file.c_str(), &info) != 0 || info.st_nlink != 2)
                ++n;
        }
        return n;
    }
};

// Runs the server and its client in one process and keeps them apart by two folder resolvers, one
// per root. Much of what SetUp() installs is global to the process (resolvers, alert, host
// database, security manager, the legacy switch), so TearDown() has to take it back before the
// fixture, which the callbacks point to, is destroyed.
class SharedFolders : public ::testing::Test {
protected:
    // The order matters: files and environment first, so that the home and cache paths already lie
    // in the temporary folder when a database opens; then resolvers and users; then the server;
    // and the client last, because it needs the port of the published server.
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        fServerRoot = fRoot.fPath / "server";
        fClientRoot = fRoot.fPath / "client";
        // The project is opened from a copy, so whatever the opening writes beside it stays in the
        // temporary folder and the sample's sources remain as they are.
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot.fPath / "Sample", fs::copy_options::recursive);
        ::setenv("XDG_CACHE_HOME", (fRoot.fPath / "cache").c_str(), 1);
        ::setenv("HOME", (fRoot.fPath / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot.fPath / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot.fPath / "home/.local/share").c_str(), 1);
        // The served folders: the sample's Resources, with plug-ins and components beside it.
        fs::create_directories(fServerRoot);
        fs::copy(fRoot.fPath / "Sample/Resources", fServerRoot / "Resources", fs::copy_options::recursive);
        WriteText(fServerRoot / "Resources/Images/logo.png", std::string(40000, 'p'));
        WriteText(fServerRoot / "Resources/Images/icons/small.png", "small");
        // Later tests rely on this exact text: "body { }" on the client means that no update has
        // arrived yet.
        WriteText(fServerRoot / "Resources/styles.css", "body { }");
        // Nested folders without any file, to show that the mirror carries folders for their own
        // sake and not just as the parents of files.
        fs::create_directories(fServerRoot / "Resources/Empty/Inner");
        WriteText(fServerRoot / "Plugins/Sample.bundle/Contents/Info.plist", "<plist/>");
        WriteText(fServerRoot / "Plugins/Sample.bundle/Contents/Linux/sample.so", std::string(5000, 's'));
        WriteText(fServerRoot / "Components/Tools.8zbase/Project/Tools.8ZProject", "{}");
        WriteText(fServerRoot / "AppComponents/Shared.8zbase/Info.json", "{}");
        WriteText(fServerRoot / "Extras/readme.txt", "extras");
        WriteText(fServerRoot / "Mac8ZX/legacy.bin", "legacy");
        // The callback holds the fixture's address and answers for the server side, so it may be
        // dropped only once the server has stopped.
        clientserver_SetServerFolderResolver(
            [this](int32_t inKind, bool inCreate) { return RetainBelow(fServerRoot, inKind, inCreate); });
        clientserver_SetClientFolderResolver(
            [this](int32_t inKind, bool inCreate) { return RetainBelow(fClientRoot, inKind, inCreate); });
        // Messages meant for the user are collected here instead, so a test can require that there
        // were none, or exactly one with a certain text.
        clientserver_SetSyncAlert([this](const VString& inMessage) { fAlerts.push_back(inMessage.ToStdString()); });

        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        // Opening the sample here leaves no host database behind, which keeps that place free for
        // the client's database in ConnectClient().
        V8ZServedDatabase served = OpenSampleCopy();
        served.fUseLegacyNetworkLayer = fLegacy;
        fServer.SetDatabase(served);
        // The legacy component listens on a port it is given.
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), fLegacy ? nettest::PickFreeTcpAndUdpPort() : 0);
        fServer.SetSecurityManager(fUsers.Get());
        fServer.SetUseSSL(false);
        fServer.Publish();
        // A fatal failure in SetUp() skips the test body but still runs TearDown(), which
        // therefore has to cope with a connection that was never made.
        ASSERT_TRUE(fServer.IsPublished()) << Errors();
        fDB = ConnectClient(&fMain);
        ASSERT_NE(fMain, nullptr);
    }
    void TearDown() override
    {
        // The connection is closed while the server is still running. The resolvers follow after
        // Stop(), when the server has no more requests to answer through them.
        if (fMain != nullptr)
            (void)closecomm(fMain);
        fServer.Stop();
        gUseLegacyNetworkComponent = false;
        clientserver_SetServerFolderResolver(nullptr);
        clientserver_SetClientFolderResolver(nullptr);
        clientserver_SetSyncAlert(nullptr);
        // fDB is released later, with the fixture's members, so the global host must stop
        // referring to it here.
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
    }
    // Opens the copied project with a data file in a fresh folder and turns the result into the
    // description the server publishes. If the opening fails, the failure is recorded without
    // ending the test here, and the description returned is an empty one.
    V8ZServedDatabase OpenSampleCopy()
    {
        fs::create_directories(fRoot.fPath / "Data");
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure =
            AdoptRef(new VFile(VFilePath(VString((fRoot.fPath / "Sample/Project/Sample.8ZProject").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot.fPath / "Data/Sample.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        V8ZServedDatabase served;
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr) << Errors();
        if (db != nullptr)
            served = V8ZServedDatabase::FromHostDatabase(*db);
        SetHostDatabase(nullptr);
        // Errors noted while opening are dropped, because several tests count or inspect the
        // context and must find only their own.
        VErrorContext::Current().Clear();
        return served;
    }
    // Builds a remote database and connects it to the server. The connection goes out through
    // outConnection and is the caller's to close with closecomm. Each call makes the new database
    // the host, so a test with two clients has to set back the one it wants.
    VRefPtr<V8ZDatabase_application> ConnectClient(void** outConnection)
    {
        // On the current layer the server was told to listen on port 0, which lets the system
        // choose a free one. The real number is known only after publishing and has to be asked
        // for.
        const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
        auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        db->SetRemote(true);
        SetHostDatabase(db.Get());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
        void* resolved = nullptr;
        VValueBag* info = nullptr;
        EXPECT_EQ(connect8ZServer(params.Get(), &resolved, nullptr, &info, outConnection, nullptr, VString(), true), 0)
            << Errors();
        freefindAddrPtr(resolved);
        if (info != nullptr) {
            // The handshake's information must be stored in the database before this function
            // gives up its own reference. The legacy test reads "database_name" from it later.
            db->_SetServerInformation(info);
            info->Release();
        }
        db->SetRemoteServerAddress(VString(address.c_str()));
        // Calls that take no connection argument, such as WriteFileOnServer(), find their way to
        // the server through this shared connection of the host database.
        db->SetSharedConnection(*outConnection);
        return db;
    }
    // The remote opening's order: each folder once, then the resources.
    void SyncAll()
    {
        // An assertion that fails here leaves SyncAll() but not the calling test, which goes on to
        // its own checks.
        for (int32_t kind : kServerSyncFolderKinds)
            ASSERT_EQ(Synchronize8ZFolder(fDB.Get(), kind, nullptr, fMain), VE_OK) << kind << "\n" << Errors();
        // The resources are the one kind that may answer "try again", so they are asked for until
        // another result comes. The loop has no pause and no limit of its own; any other result,
        // success or error, ends it.
        VError err = VE_OK;
        while ((err = Synchronize8ZFolder(fDB.Get(), kServerSyncResourcesKind, nullptr, fMain)) == kServerSyncTryAgain)
            ;
        ASSERT_EQ(err, VE_OK) << Errors();
    }
    // Compares the content folders but not the caches beside them. A file that exists on one side
    // only fails the comparison, so a test that adds a local extra has to remove it first.
    void ExpectMirrored()
    {
        for (const char* folder : {"Resources", "Plugins", "Components", "AppComponents", "Extras", "Mac8ZX"}) {
            SCOPED_TRACE(folder);
            EXPECT_TRUE(SameTrees(fServerRoot / folder, fClientRoot / folder));
        }
    }

    // SetUp() reads this before it publishes, so a derived fixture has to set it in its
    // constructor.
    bool fLegacy = false;   // the server publishes on the legacy component
    // Declared ahead of the server and the databases. Members are destroyed in reverse order, so
    // the folder outlives the objects that work on files in it.
    nettest::TempFolder fRoot;
    fs::path fServerRoot;
    fs::path fClientRoot;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    VRefPtr<V8ZDatabase_application> fDB;
    // Null means there is nothing to close. A test that closes the connection itself must set this
    // back to null, or TearDown() would close it a second time.
    void* fMain = nullptr;
    std::vector<std::string> fAlerts;
};

}   // namespace

// Mirrors twice. The first run shows that the content arrives and that leftovers go; the second,
// with the cached archives witnessed by hard links, shows that nothing is fetched when nothing has
// changed.
TEST_F(SharedFolders, TheServersFoldersAreMirroredAndASecondRunDownloadsNothing)
{
    // A local file the server does not have, placed before the first run. It must be gone
    // afterwards, since a mirror also removes.
    WriteText(fClientRoot / "Mac8ZX/stale.bin", "gone from the server");
    SyncAll();
    ExpectMirrored();
    EXPECT_FALSE(fs::exists(fClientRoot / "Mac8ZX/stale.bin"));
    EXPECT_TRUE(fs::is_directory(fClientRoot / "Resources/Empty/Inner"));
    EXPECT_TRUE(fs::exists(fClientRoot / "ResourcesCache/Cache.xml"));
    // The mirrors of code are marked as downloaded, beside their folder.
    for (const char* code : {"Plugins", "Components", "AppComponents", "Mac8ZX"})
        EXPECT_TRUE(opening_IsDownloadedCodeFolder(VFilePath(VString((fClientRoot / code).c_str())))) << code;
    for (const char* data : {"Resources", "Extras"})
        EXPECT_FALSE(fs::exists(fClientRoot / (std::string(data) + ".8zdownloaded"))) << data;

    // Taken after the first run, when the caches are filled, and before the second, whose
    // downloads it is to reveal.
    Witness witness;
    for (const char* cache : {"ResourcesCache", "PluginsCache", "ComponentsCache", "AppComponentsCache"})
        witness.Take(fClientRoot / cache, fRoot.fPath / "links");
    SyncAll();
    ExpectMirrored();
    // Covers the catalogues as well as the archives, because Take() links every file it finds in
    // the four caches.
    EXPECT_EQ(witness.Replaced(), 0u);
    EXPECT_TRUE(fAlerts.empty());
}

// Separates the two ways an item can be restored: from the archive already in the client's cache
// when the local copy is missing, and by a new download when the server's content has changed.
TEST_F(SharedFolders, AChangedArchiveIsFetchedAgainAndADeletedItemComesBackFromTheLocalCache)
{
    SyncAll();
    Witness witness;
    witness.Take(fClientRoot / "ResourcesCache", fRoot.fPath / "links");
    // A file removed locally comes back from the cached archive, without a download.
    fs::remove_all(fClientRoot / "Resources/Images");
    ASSERT_EQ(Synchronize8ZFolder(fDB.Get(), 40, nullptr, fMain), VE_OK) << Errors();
    // The same witness serves both halves, so it has to read 0 here for the 2 further down to
    // belong to the server's change alone.
    EXPECT_EQ(witness.Replaced(), 0u);
    ExpectMirrored();
    // A change on the server: the old item goes, the new archive comes and is unpacked.
    WriteText(fServerRoot / "Resources/styles.css", "body { color: red; }");
    // A file beside the changed one that only the client has, so the update runs in a folder that
    // also holds something of the client's own.
    WriteText(fClientRoot / "Resources/styles.css.local", "kept");
    ASSERT_EQ(Synchronize8ZFolder(fDB.Get(), 40, nullptr, fMain), VE_OK) << Errors();
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { color: red; }");
    // Two downloads: the changed archive and the catalogue naming its new signature.
    EXPECT_EQ(witness.Replaced(), 2u);
    // The comparison that follows would report this file as a difference.
    fs::remove(fClientRoot / "Resources/styles.css.local");
    ExpectMirrored();
}

TEST_F(SharedFolders, ACatalogueEntryWithoutArchiveIsReportedOnceAndFailsTheRun)
{
    // No shared folder on the server: its cache keeps the catalogue as it is.
    fs::remove_all(fServerRoot / "Components");
    // The entry names a folder but leaves ArchiveName empty, so the client learns of an item it
    // has no archive to fetch for.
    WriteText(fServerRoot / "ComponentsCache/Cache.xml",
              "<CacheFiles><File><ArchiveName></ArchiveName><Name>Broken.8zbase</Name><Type>Folder</Type>"
              "<Contents>1</Contents></File><version>11</version></CacheFiles>");
    VErrorContext::Current().Clear();
    EXPECT_EQ(Synchronize8ZFolder(fDB.Get(), 32, nullptr, fMain), VE_FARCH_GENERIC);
    // One message for the one broken entry; it has to name both the item and the folder it belongs
    // to.
    ASSERT_EQ(fAlerts.size(), 1u);
    EXPECT_NE(fAlerts[0].find("Broken.8zbase"), std::string::npos) << fAlerts[0];
    EXPECT_NE(fAlerts[0].find("\"Components\""), std::string::npos) << fAlerts[0];
    ASSERT_GE(VErrorContext::Current().GetCount(), 1u);
    // Entries are numbered from 1, so the number equal to the count is the last one. The guard
    // above it is needed because an empty context has no such entry.
    const VErrorBase* error = VErrorContext::Current().GetNth(VErrorContext::Current().GetCount());
    EXPECT_EQ(error->GetError(), Make8ZLanguageError(kSyncFolderError));
    VString folderName;
    // The folder's name travels as a parameter of the error, so a caller can read it without
    // picking the message apart.
    EXPECT_TRUE(error->GetString("folder_name", folderName));
    EXPECT_EQ(folderName.ToStdString(), "Components");
}

namespace {

// A progress indicator whose user presses stop as soon as the session begins.
class StopAtOnce : public VProgressIndicator {
protected:
    // The stop is requested from inside the session's start, so the upload meets it at a fixed
    // point and the test does not depend on how fast the transfer runs.
    void DoBeginSession(int) override { (void)ExchangeStopRequest(1); }
};

}   // namespace

// Covers the sizes at which a chunked upload can go wrong, then a stopped one, then the calls that
// send or read a file in a single piece.
TEST_F(SharedFolders, UploadsWriteWholeFilesAndAStopLeavesNone)
{
    WriteText(fRoot.fPath / "up/empty.txt", "");
    // Three full chunks and a rest of 17 bytes, so the upload needs several rounds and the last
    // one is shorter than the others.
    WriteText(fRoot.fPath / "up/big.bin", std::string(3 * kUploadChunkSize + 17, 'b'));
    VFile empty{VFilePath(VString((fRoot.fPath / "up/empty.txt").c_str()))};
    VFile big{VFilePath(VString((fRoot.fPath / "up/big.bin").c_str()))};
    // Kind 36 is the server's Resources folder, and "Uploaded" does not exist there yet, so the
    // upload also has to create it.
    EXPECT_EQ(PutOneFileOnServer(fDB.Get(), 36, VString("Uploaded/empty.txt"), empty, nullptr, fMain), VE_OK);
    EXPECT_TRUE(fs::exists(fServerRoot / "Resources/Uploaded/empty.txt"));
    EXPECT_EQ(fs::file_size(fServerRoot / "Resources/Uploaded/empty.txt"), 0u);
    EXPECT_EQ(PutOneFileOnServer(fDB.Get(), 36, VString("Uploaded/big.bin"), big, nullptr, fMain), VE_OK);
    EXPECT_EQ(ReadText(fServerRoot / "Resources/Uploaded/big.bin"), ReadText(fRoot.fPath / "up/big.bin"));
    // A user stop: the stop header goes, the answer is 0 and nothing is left on the server.
    auto progress = AdoptRef(new StopAtOnce());
    // A stop by the user is not an error for the caller: the result is VE_OK although no file was
    // written. Whoever needs to know the difference must ask the progress indicator.
    EXPECT_EQ(PutOneFileOnServer(fDB.Get(), 36, VString("Uploaded/stopped.bin"), big, progress.Get(), fMain), VE_OK);
    // The connection is still in step: a listing after it works.
    VRemoteFileMap files;
    VRemoteFileNames names;
    // Bytes of the stopped upload left unread on either side would be taken for the start of this
    // exchange and spoil it.
    EXPECT_EQ(GetServerFolderContents(fDB.Get(), 36, fMain, files, names), VE_OK);
    EXPECT_FALSE(fs::exists(fServerRoot / "Resources/Uploaded/stopped.bin"));
    // The name with ".upload~" is checked as well as the final one, so a half-written file under a
    // working name would not go unnoticed.
    EXPECT_FALSE(fs::exists(fServerRoot / "Resources/Uploaded/stopped.bin.upload~"));
    // Small files in one piece, through the host's connection.
    const std::string text = "settings";
    EXPECT_EQ(WriteFileOnServer(36, VString("one.txt"), text.data(), text.size()), VE_OK);
    VMemoryBuffer<> back;
    EXPECT_EQ(ReadFileOnServer(36, VString("one.txt"), back), VE_OK);
    // The buffer holds bytes with a length and is not a terminated string, so the size is passed
    // on explicitly.
    EXPECT_EQ(std::string(static_cast<const char*>(back.GetDataPtr()), back.GetDataSize()), text);
    // 0x80000000 is 2147483648, one more than a signed 32-bit length can hold. The text behind the
    // pointer has just 8 bytes, so the refusal has to come from the size alone, before any data is
    // read.
    EXPECT_EQ(WriteFileOnServer(36, VString("x"), text.data(), 0x80000000ul), VE_FARCH_TOO_BIG);
}

// A remote client's user settings through the product's connector: the
// server's settings files of kinds 42 and 51, written whole and read back.
TEST_F(SharedFolders, RemoteSettingsAreTheServersSettingsFiles)
{
    // A local object whose address is registered globally, so it is unregistered at the end of the
    // test, before it goes out of scope.
    V8ZClientConnector connector;
    opening_SetServerConnector(&connector);
    static const StBagKeyWithDefault<int, VLong> kProbe("kestrune/general", "probe", 0);
    // Runs the same steps for the structure's settings (kind 42, folder Settings) and for the
    // data's (kind 51, folder DataSettings).
    for (bool structure : {true, false}) {
        const fs::path file = fServerRoot / (structure ? "Settings" : "DataSettings") / "settings.8ZSettings";
        auto delegate = AdoptRef(new VDBRemoteSettingsDelegate(fDB.Get(), VString("settings.8ZSettings"), structure));
        EXPECT_EQ(delegate->GetFolderKind(), structure ? 42 : 51);
        // Nothing on the server yet: no settings and no error for the caller.
        EXPECT_EQ(delegate->DoReadPreferences(), nullptr);
        EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << Errors();
        VValueBag bag;
        // The value stored is the kind's own number. Reading 42 or 51 back shows that the right
        // file answered, which the default of 0 or the other kind's file could not do.
        kProbe.SetForcedUsingPath(&bag, structure ? 42 : 51);
        EXPECT_TRUE(delegate->DoWritePreferences(bag)) << Errors();
        const std::string text = ReadText(file);
        // rfind with start position 0 can match only at the very beginning, so this tests the
        // prefix without searching the rest of the text.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><preferences>", 0), 0u) << text;
        // The bag comes back with a reference for the caller, which AdoptRef takes over without
        // adding another.
        VRefPtr<VValueBag> back = AdoptRef(delegate->DoReadPreferences());
        ASSERT_TRUE(back);
        EXPECT_EQ(kProbe.GetUsingPath(back.Get(), nullptr), structure ? 42 : 51);
        // Null here means there is nothing new to load: the file has just been read and has not
        // changed since.
        EXPECT_EQ(delegate->DoReadPreferencesIfNecessary(), nullptr);
        // Another root element or a cut file is no settings, quietly.
        for (const char* other : {"<other probe=\"1\"/>", "<preferences><kestrune", ""}) {
            // In turn: well-formed XML with a foreign root, a document cut off inside a tag, and
            // an empty file.
            WriteText(file, other);
            EXPECT_EQ(delegate->DoReadPreferences(), nullptr) << other;
        }
        // Checked after the loop, so none of the three bad files may have left an error behind.
        EXPECT_TRUE(VErrorContext::Current().IsEmpty()) << Errors();
    }
    opening_SetServerConnector(nullptr);
}

// Sends requests that would leave the shared folder and expects each to fail without harm to the
// files or to the connection; then the same check on names the client receives, and finally a
// plain request that must still work.
TEST_F(SharedFolders, PathsLeavingTheirFolderAndNamesThatAreNotPlainAreRefused)
{
    // Lies in the server's root, beside Resources, so "../secret.txt" would reach a file that
    // really exists. A refusal can then not be mistaken for a missing file.
    WriteText(fServerRoot / "secret.txt", "secret");
    // With this link "up/secret.txt" has no ".." in it and still leads out of Resources, so
    // looking at the text of the path is not enough to refuse it.
    fs::create_directory_symlink(fServerRoot, fServerRoot / "Resources/up");
    VFile local{VFilePath(VString((fRoot.fPath / "fetched.txt").c_str()))};
    // In turn: a step to the parent, an absolute path, a way out through the link, a "." part and
    // an empty path. "./styles.css" would end at an existing shared file and is refused all the
    // same, since only the plain form is accepted.
    for (const char* path : {"../secret.txt", "/etc/passwd", "up/secret.txt", "./styles.css", ""}) {
        SCOPED_TRACE(path);
        VErrorContext::Current().Clear();
        EXPECT_NE(GetOneFileForkFromServer(fDB.Get(), local, 40, VString(path), false, nullptr, fMain), VE_OK);
        // An empty path deserves attention here, as it would mean the shared folder itself.
        EXPECT_NE(DeleteFileOnServer(fDB.Get(), 36, VString(path), fMain), VE_OK);
    }
    // The source is a proper name and the target is not, so the new name has to be checked as well
    // as the old one.
    EXPECT_NE(RenameFileOnServer(fDB.Get(), 36, VString("styles.css"), VString("../moved.css"), fMain), VE_OK);
    EXPECT_TRUE(fs::exists(fServerRoot / "secret.txt"));
    // Shows that neither the deletion of "./styles.css" nor the rename above took effect.
    EXPECT_TRUE(fs::exists(fServerRoot / "Resources/styles.css"));
    // A kind that is not shared is not served at all.
    VRemoteFileMap files;
    VRemoteFileNames names;
    EXPECT_NE(GetServerFolderContents(fDB.Get(), 0, fMain, files, names), VE_OK);
    // A name the server sends with a folder part is not followed.
    for (const char* name : {"a/b.txt", "..", "../x"}) {
        VRemoteFileInfo info;
        // Filled in by hand as if a listing had delivered it. The expected code is one particular
        // error and not just any failure, which tells this refusal from a file that could not be
        // found.
        info.fName = VString(name);
        EXPECT_EQ(GetOneFileFromServer(fDB.Get(), 40, info, nullptr, fMain), VE_FARCH_BAD_FORMAT) << name;
    }
    // The server's own files are still reachable the plain way.
    EXPECT_EQ(GetOneFileForkFromServer(fDB.Get(), local, 40, VString("styles.css"), false, nullptr, fMain), VE_OK);
    // The same local file was the target of all the refused downloads, so its content shows that
    // the last, permitted one wrote it.
    EXPECT_EQ(ReadText(fRoot.fPath / "fetched.txt"), "body { }");
    // A refusal is an ordinary answer: the connection must not be marked as broken by it.
    EXPECT_FALSE(fDB->HasNetworkFatalError());
}

// Works without a server: the description of a file is compared with the file itself, with shifted
// copies, and with a copy that went through a bag.
TEST(RemoteFileInfo, MatchAllowsLessThanTenSecondsOfDifference)
{
    nettest::TempFolder root;
    WriteText(root.fPath / "f.txt", "12345");
    VFile file{VFilePath(VString((root.fPath / "f.txt").c_str()))};
    VRemoteFileInfo info(&file);
    // The offsets are in milliseconds. 9000 either way still matches, while exactly 10000 does
    // not, so the limit itself is already outside.
    for (const auto& [offset, matches] : std::vector<std::pair<int64_t, bool>>{
             {0, true}, {9000, true}, {-9000, true}, {10000, false}, {-10000, false}}) {
        // A fresh copy for each round, so the offsets do not add up from one case to the next.
        VRemoteFileInfo shifted = info;
        shifted.fModification += offset;
        EXPECT_EQ(shifted.Match(&file), matches) << offset;
    }
    VRemoteFileInfo bigger = info;
    // The size has no tolerance: one byte more is a different file, even with an equal time.
    bigger.fDataForkSize += 1;
    EXPECT_FALSE(bigger.Match(&file));
    VValueBag bag;
    info.SaveToBag(bag);
    VRemoteFileInfo loaded;
    loaded.LoadFromBag(bag);
    // Matching after the round trip shows that the fields Match() compares survive being saved and
    // loaded.
    EXPECT_TRUE(loaded.Match(info));
}

TEST_F(SharedFolders, AResourceChangeOfOneClientReachesTheOthersWithTheirNextReply)
{
    std::vector<std::string> kinds;
    // The receiver writes into a local vector through a reference, so it has to be removed before
    // the test ends.
    clientserver_SetMessageBoxReceiver([&kinds](const void* inBody, uint32_t inLength) {
        VConstPtrStream stream(inBody, inLength);
        if (stream.OpenReading() != VE_OK)
            return;
        VRefPtr<VServerMessageBox> box(VServerMessageBox::CreateFromStream(&stream), false);
        for (const VServerMessage& message : box->GetMessages()) {
            VString kind;
            // Messages without a bag or without a "kind" are passed over, so the list holds just
            // the named notices, in the order they arrived.
            if (message.GetBag() != nullptr && message.GetBag()->GetString(StPackedDictionaryKey("kind"), kind))
                kinds.push_back(kind.ToStdString());
        }
    });
    void* other = nullptr;
    // From here on the second client's database is the host. The calls below name their database
    // and connection explicitly and do not depend on that.
    VRefPtr<V8ZDatabase_application> otherDB = ConnectClient(&other);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(VResourceFolderChangeNotification(40, 0, false).Send(fDB.Get(), fMain), VE_OK);
    // The last argument chooses the notice: false is announced as "res_folder_change", true as
    // "res_folder_forcesync".
    EXPECT_EQ(VResourceFolderChangeNotification(40, 0, true).Send(fDB.Get(), fMain), VE_OK);
    EXPECT_TRUE(kinds.empty()) << "the sender is not told of its own change";
    {
        // The time itself is of no interest. Notices come along with a reply, so the other client
        // has to ask for something before it can hear of the change.
        St8ZRequest time(otherDB.Get(), other, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK);
    }
    // A single reply delivers both waiting notices, in the order they were sent.
    EXPECT_EQ(kinds, (std::vector<std::string>{"res_folder_change", "res_folder_forcesync"}));
    clientserver_SetMessageBoxReceiver(nullptr);
    (void)closecomm(other);
}

TEST_F(SharedFolders, TheRemoteOpeningMirrorsTheSharedFoldersThroughTheConnector)
{
    V8ZClientConnector connector;
    opening_SetServerConnector(&connector);
    // The opening below is to set up a database of its own, so the fixture's client gives up its
    // place as host first.
    SetHostDatabase(nullptr);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
    params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
    // The chain stops at the served base, which no engine layer serves yet,
    // after the folders are in step.
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    // Nothing has filled the client's root before, as this test does not call SyncAll(). The
    // mirrored folders are therefore the work of the opening, even though it returned null.
    ExpectMirrored();
    EXPECT_TRUE(fAlerts.empty());
    // The connector still holds what the opening connected, so it is disconnected before it is
    // unregistered and destroyed.
    connector.Disconnect();
    opening_SetServerConnector(nullptr);
}

namespace {

// The same server published on the legacy network component: the client's
// connection is a channel of the component, and the handshake, the
// folder requests and the downloads run over it.
class SharedFoldersOverLegacy : public SharedFolders {
protected:
    // Has to happen in the constructor, because SharedFolders::SetUp() reads the flag when it
    // prepares and publishes the server.
    SharedFoldersOverLegacy() { fLegacy = true; }
};

}   // namespace

TEST_F(SharedFoldersOverLegacy, TheServedFoldersAreMirroredOverTheLegacyComponent)
{
    // These two checks make sure the test really runs over the legacy component; without them it
    // could pass on the current layer and prove nothing.
    ASSERT_TRUE(fServer.IsPublishedOnLegacyLayer());
    ASSERT_TRUE(static_cast<V8ZConnection*>(fMain)->IsLegacy());
    // The handshake's answer came over the channel.
    VString name;
    ASSERT_NE(fDB->GetServerInformation(), nullptr);
    EXPECT_TRUE(fDB->GetServerInformation()->GetString(StPackedDictionaryKey("database_name"), name));
    EXPECT_FALSE(name.IsEmpty());
    SyncAll();
    ExpectMirrored();
    // Linked after the first run, as in the test on the current layer, so that the second run can
    // be held against it.
    Witness witness;
    for (const char* cache : {"ResourcesCache", "PluginsCache", "ComponentsCache", "AppComponentsCache"})
        witness.Take(fClientRoot / cache, fRoot.fPath / "links");
    SyncAll();
    EXPECT_EQ(witness.Replaced(), 0u) << "a second run downloads nothing";
    // Uploads in chunks go whole over the channel too, and a stop leaves
    // the connection in step.
    WriteText(fRoot.fPath / "up/big.bin", std::string(3 * kUploadChunkSize + 17, 'b'));
    VFile big{VFilePath(VString((fRoot.fPath / "up/big.bin").c_str()))};
    EXPECT_EQ(PutOneFileOnServer(fDB.Get(), 36, VString("Uploaded/big.bin"), big, nullptr, fMain), VE_OK);
    EXPECT_EQ(ReadText(fServerRoot / "Resources/Uploaded/big.bin"), ReadText(fRoot.fPath / "up/big.bin"));
    auto progress = AdoptRef(new StopAtOnce());
    EXPECT_EQ(PutOneFileOnServer(fDB.Get(), 36, VString("Uploaded/stopped.bin"), big, progress.Get(), fMain), VE_OK);
    VRemoteFileMap files;
    VRemoteFileNames names;
    // Succeeds only if both ends of the channel agree on where the stopped upload ended.
    EXPECT_EQ(GetServerFolderContents(fDB.Get(), 36, fMain, files, names), VE_OK);
    EXPECT_FALSE(fs::exists(fServerRoot / "Resources/Uploaded/stopped.bin"));
}

// The remote opening tries the legacy component first: a server published
// on it is opened over it (this server does not listen on the current
// layer at all), and the shared folders are in step when the chain stops.
TEST_F(SharedFoldersOverLegacy, TheRemoteOpeningGoesOverTheLegacyComponent)
{
    (void)closecomm(fMain);
    // TearDown() closes whatever is not null, and this connection is already closed.
    fMain = nullptr;
    V8ZClientConnector connector;
    // The legacy server was published on a port picked for this test, so the connector has to be
    // told the number.
    connector.SetServerPortNumber(fServer.GetPort());
    opening_SetServerConnector(&connector);
    SetHostDatabase(nullptr);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
    params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    ExpectMirrored();
    EXPECT_TRUE(fAlerts.empty());
    // The opening sets this global itself; the fixture started with false and sets it back to
    // false in TearDown().
    EXPECT_TRUE(gUseLegacyNetworkComponent) << "the opening kept the legacy component";
    connector.Disconnect();
    opening_SetServerConnector(nullptr);
}

namespace {

// A presenter that opens every dialog in a window of its own (nobody answers
// until the test does).
class WindowPresenter : public I8ZDialogPresenter {
public:
    // Current() gives access to the slot itself, so the constructor can put this presenter there
    // and the destructor can restore the one before. Being local to a test body, it is gone before
    // TearDown() runs.
    WindowPresenter() : fPrevious(Current()) { Current() = this; }
    ~WindowPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool InterceptDialog(const VString&, bool) override { return false; }
    bool IsHeadless() const override { return false; }
    // Answers that the window is open and keeps just the form's name. The dialog stays unanswered
    // until a test fetches it from the manager and presses a button.
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fWindows.push_back(inDialog->GetFormName().ToStdString());
        return true;
    }
    std::vector<std::string> fWindows;

private:
    I8ZDialogPresenter* fPrevious;
};

// Counts the "res_folder_updated" notices of a database.
class UpdatedCounter : public VObject, public IMessageable {
public:
    // The arguments do not matter. The tests compare the number of calls, for example with 1 to
    // show that two changes led to a single update.
    void OnUpdated(V8ZDatabase*, VRefPtr<VValueBag>) { ++fCount; }
    int fCount = 0;
};

}   // namespace

// Adds to the base fixture what a running client needs to react to notices: the dialogs, the watch
// on the Resources folder and a second client that causes the changes. There is no main loop here;
// tasks and idle steps advance while a test calls Turns() or RunUntil().
class ResourceFolderUpdates : public SharedFolders {
protected:
    static void SetUpTestSuite()
    {
        // This thread is the application's main task, as in the product.
        if (VTask::GetCurrent() == nullptr)
            (void)VTaskMgr::Init();
    }
    void SetUp() override
    {
        SharedFolders::SetUp();
        VRefPtr<VFolder> resources =
            AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fDialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        // The global refers to an object that fDialogs owns, so TearDown() clears it before the
        // fixture releases the dialogs.
        gDatabase_dial8z = fDialogs.Get();
        // The main loop's road: the connector's watch gives the manager its
        // idle turns and connects its signals in this task.
        clientserver_WatchResourceFolder(fDB.Get());
        // Belongs to fDB and is not retained here. The cast gives null if the database has a
        // manager of another type, which the assertion catches.
        fManager =
            dynamic_cast<VResourceFolderNotificationManager_Remote*>(fDB->GetResourceFolderNotificationManager());
        ASSERT_NE(fManager, nullptr);
        fDB->CreateSignalMail(VString(kSignal_ResourceFolderUpdated))
            ->Connect(&fUpdated, &fUpdated, &UpdatedCounter::OnUpdated);
        // There is one receiver for the process, so it is pointed at fDB, the client whose
        // reaction is tested.
        clientserver_SetMessageBoxReceiver([this](const void* inBody, uint32_t inLength) {
            clientserver_ReceiveMessageBox(fDB.Get(), inBody, inLength);
        });
        fOther = ConnectClient(&fOtherConnection);
        // ConnectClient() has just made the second client the host. It is set back because the
        // database parameter in the policy test is answered for the host database.
        SetHostDatabase(fDB.Get());
        ASSERT_NE(fOtherConnection, nullptr);
    }
    void TearDown() override
    {
        // The update task is done before the server goes.
        RunUntil([this] { return fManager == nullptr || !Busy(); }, 20000);
        // Notices are cut off first, so no new update can begin while the watch and the observers
        // are being removed.
        clientserver_SetMessageBoxReceiver(nullptr);
        if (VSignal* mail = fDB->GetSignalMail(VString(kSignal_ResourceFolderUpdated)))
            mail->Disconnect(&fUpdated);
        clientserver_UnwatchResourceFolder(fDB.Get());
        // The next test's databases may come at the same addresses.
        VServerMessageBoxObserver::ForgetObserver(fDB.Get());
        VServerMessageBoxObserver::ForgetObserver(fOther.Get());
        if (fOtherConnection != nullptr)
            (void)closecomm(fOtherConnection);
        gDatabase_dial8z = nullptr;
        SharedFolders::TearDown();
    }
    bool Busy() const
    {
        // A request that the task has not picked up yet counts as busy too. Looking at the state
        // alone would report idle between the request and its start. fManager must not be null
        // here.
        return fManager->GetUpdateTask()->GetState() != VResourceFolderUpdateTask::kState_Idle ||
               fManager->IsUpdateRequested();
    }
    // Main loop turns (scheduler pass, idle step) until the condition holds.
    template <class F>
    bool RunUntil(F inCondition, int inMs)
    {
        // The condition is tested before the first turn, so one that already holds costs nothing.
        // Time is checked between turns, so a long turn can overrun the limit.
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (!inCondition()) {
            if (VTaskMgr::GetMilliseconds() > deadline)
                return false;
            // The scheduler pass lets the other tasks run, the update task among them; the idle
            // step is where the manager gets its turn.
            scanprocess(true, true);
            VIdleManager::RunIdle();
        }
        return true;
    }
    // A fixed number of turns, for checks that something does not happen, where there is no
    // condition to wait for.
    void Turns(int inCount)
    {
        for (int i = 0; i < inCount; ++i) {
            scanprocess(true, true);
            VIdleManager::RunIdle();
        }
    }
    // The other client changes the server's Resources and tells the server;
    // this client hears of it with its next reply.
    void ChangeFromOtherClient(const char* inText, bool inForce)
    {
        // The file is written before the notice is sent, so a client that updates on hearing it
        // finds the new content.
        WriteText(fServerRoot / "Resources/styles.css", inText);
        ASSERT_EQ(VResourceFolderChangeNotification(40, 0, inForce).Send(fOther.Get(), fOtherConnection), VE_OK);
        // This client's own request, whose reply brings the notice to fDB.
        St8ZRequest time(fDB.Get(), fMain, kRequest_ServerTime);
        ASSERT_EQ(time->Send(), VE_OK);
    }

    VRefPtr<V8ZDatabase_dial8z> fDialogs;
    VResourceFolderNotificationManager_Remote* fManager = nullptr;
    UpdatedCounter fUpdated;
    VRefPtr<V8ZDatabase_application> fOther;
    void* fOtherConnection = nullptr;
};

TEST_F(ResourceFolderUpdates, AskingOpensOneDialogAndYesUpdatesOnce)
{
    // Brings the client to the state with "body { }", against which the later contents are
    // compared.
    SyncAll();
    WindowPresenter presenter;
    fManager->SetLocalUpdatePolicy(kResourceUpdate_Ask);
    ChangeFromOtherClient("body { color: blue; }", false);
    Turns(3);
    ASSERT_NE(fManager->GetDialog(), nullptr);
    // A second change while the question is still open must not ask again: it raises the pending
    // count to 2, and the single window stays.
    ChangeFromOtherClient("body { color: green; }", false);
    Turns(3);
    EXPECT_EQ(presenter.fWindows, (std::vector<std::string>{"doconfirm"}));
    EXPECT_EQ(fManager->GetPendingChanges(), 2);
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { }") << "nothing before the answer";
    VString title;
    EXPECT_TRUE(fManager->GetDialog()->GetTitle(VString("bOk"), false, title));
    EXPECT_FALSE(title.IsEmpty());
    // After the answer the manager lets go of the dialog, so each use fetches it anew and no
    // pointer is kept across this call.
    fManager->GetDialog()->DoObjectAction(VString("bOk"));
    EXPECT_EQ(fManager->GetDialog(), nullptr);
    // Waits for the notice and for the task to come to rest, since the notice alone does not say
    // that the run is over.
    ASSERT_TRUE(RunUntil([this] { return fUpdated.fCount > 0 && !Busy(); }, 20000));
    // Extra turns give a second, unwanted update the chance to show up before the count is
    // compared with 1.
    Turns(5);
    EXPECT_EQ(fUpdated.fCount, 1);
    EXPECT_EQ(fManager->GetPendingChanges(), 0);
    // The update takes the server's state at that moment, so both changes are covered by one run
    // and the blue version is skipped.
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { color: green; }");
    ExpectMirrored();
}

// The database parameter of the update policy reads and sets the remote
// client's own policy, and the policy it sets decides the next change.
TEST_F(ResourceFolderUpdates, TheDatabaseParameterSetsTheClientsPolicy)
{
    SyncAll();
    WindowPresenter presenter;
    VDBParamRequest request;
    // The selector of the update policy. The same request object is used to read and to set, with
    // fSet deciding which.
    request.fSelector = 48;
    EXPECT_EQ(GetSetDBParam(request, nullptr), kResourceUpdate_Automatic) << "the setting's default";
    request.fSet = true;
    request.fValue = kResourceUpdate_Ask;
    // Setting returns the previous value, so the new one has to be read with a second request.
    EXPECT_EQ(GetSetDBParam(request, nullptr), kResourceUpdate_Automatic) << "a set answers the one before";
    request.fSet = false;
    EXPECT_EQ(GetSetDBParam(request, nullptr), kResourceUpdate_Ask);
    EXPECT_EQ(fManager->GetUpdatePolicy(), kResourceUpdate_Ask);
    ChangeFromOtherClient("body { color: asked; }", false);
    Turns(3);
    EXPECT_EQ(presenter.fWindows, (std::vector<std::string>{"doconfirm"}));
    ASSERT_NE(fManager->GetDialog(), nullptr);
    // The question is answered so that no dialog is still open when the fixture is taken down.
    fManager->GetDialog()->DoObjectAction(VString("bCancel"));
    // A local database answers its own constant.
    fDB->SetRemote(false);
    EXPECT_EQ(GetSetDBParam(request, nullptr), -1);
    // Set back because TearDown() still treats fDB as the remote client it was.
    fDB->SetRemote(true);
}

TEST_F(ResourceFolderUpdates, NoDiscardsTheChangesAndNeverLeavesTheFolder)
{
    SyncAll();
    WindowPresenter presenter;
    fManager->SetLocalUpdatePolicy(kResourceUpdate_Ask);
    ChangeFromOtherClient("body { color: blue; }", false);
    Turns(3);
    ASSERT_NE(fManager->GetDialog(), nullptr);
    fManager->GetDialog()->DoObjectAction(VString("bCancel"));
    EXPECT_EQ(fManager->GetDialog(), nullptr);
    // Cancelling clears the pending changes together with the dialog, so the same change is not
    // offered again.
    EXPECT_EQ(fManager->GetPendingChanges(), 0);
    Turns(5);
    EXPECT_FALSE(Busy());
    // Policy 0: a change is dropped without a dialog or an update.
    fManager->SetLocalUpdatePolicy(kResourceUpdate_Never);
    ChangeFromOtherClient("body { color: red; }", false);
    Turns(5);
    EXPECT_EQ(fManager->GetPendingChanges(), 0);
    EXPECT_FALSE(Busy());
    // The one window is the question from the first half; the change under the Never policy added
    // none.
    EXPECT_EQ(presenter.fWindows.size(), 1u);
    EXPECT_EQ(fUpdated.fCount, 0);
    // The server's file has changed twice by now, so the folders differ on purpose and
    // ExpectMirrored() would fail here.
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { }");
}

TEST_F(ResourceFolderUpdates, ForceSyncUpdatesWhateverThePolicyAndTheSettingDecidesWithoutOne)
{
    SyncAll();
    WindowPresenter presenter;
    fManager->SetLocalUpdatePolicy(kResourceUpdate_Never);
    // The forced notice is sent under the Never policy, so an update can come only from the force
    // and not from the policy.
    ChangeFromOtherClient("body { color: forced; }", true);
    ASSERT_TRUE(RunUntil([this] { return fUpdated.fCount > 0 && !Busy(); }, 20000));
    Turns(5);
    EXPECT_EQ(fUpdated.fCount, 1);
    EXPECT_TRUE(presenter.fWindows.empty());
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { color: forced; }");
    // Without a local policy the setting's default (1) updates at once.
    fManager->SetLocalUpdatePolicy(-1);
    // -1 stands for no local policy, which lets the setting decide again.
    EXPECT_EQ(fManager->GetUpdatePolicy(), kResourceUpdate_Automatic);
    ChangeFromOtherClient("body { color: automatic; }", false);
    // The counter keeps its value from the forced update, so the second one is reached when it
    // exceeds 1.
    ASSERT_TRUE(RunUntil([this] { return fUpdated.fCount > 1 && !Busy(); }, 20000));
    Turns(5);
    EXPECT_EQ(fUpdated.fCount, 2);
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { color: automatic; }");
    ExpectMirrored();
}

// Holds a cache build on the server at a known point, lets the client's forced update run into it,
// and then shows that the waiting task is woken by the next change and does not sit out its delay.
TEST_F(ResourceFolderUpdates, WhileTheServerBuildsItsCacheTheTaskWaitsAndANewChangeWakesIt)
{
    SyncAll();
    // A build of the resources' cache on the server that holds until released.
    std::mutex holdLock;
    std::condition_variable holdChanged;
    // hold keeps the builder in place and builderInside tells the test it has got there. Both are
    // changed under holdLock and announced through holdChanged.
    bool hold = true;
    bool builderInside = false;
    std::thread::id builder;
    // Takes the place of the fixture's resolver and gives the same answers. It stops the building
    // thread alone, so the server can go on answering the client's requests meanwhile.
    clientserver_SetServerFolderResolver([&, this](int32_t inKind, bool inCreate) {
        if (std::this_thread::get_id() == builder) {
            std::unique_lock<std::mutex> guard(holdLock);
            builderInside = true;
            holdChanged.notify_all();
            // The predicate lets the builder pass if hold was already cleared, and sends it back
            // to waiting after a wakeup without cause.
            holdChanged.wait(guard, [&] { return !hold; });
        }
        return RetainBelow(fServerRoot, inKind, inCreate);
    });
    std::thread build([&] {
        {
            // The thread records its id before it starts the build, because the resolver
            // recognizes it by that id.
            std::lock_guard<std::mutex> guard(holdLock);
            builder = std::this_thread::get_id();
        }
        (void)BuildCacheFile(40, true, false);
    });
    {
        std::unique_lock<std::mutex> guard(holdLock);
        // The client may not be sent off before the build is really under way, or its update could
        // go through without having to wait.
        holdChanged.wait(guard, [&] { return builderInside; });
    }
    fManager->SetLocalUpdatePolicy(kResourceUpdate_Never);
    ChangeFromOtherClient("body { color: waited; }", true);
    VResourceFolderUpdateTask* task = fManager->GetUpdateTask();
    // Reached while the build is still held: the update has started, met the busy cache and put
    // itself to wait.
    EXPECT_TRUE(RunUntil([task] { return task->GetState() == VResourceFolderUpdateTask::kState_Waiting; }, 20000));
    {
        std::lock_guard<std::mutex> guard(holdLock);
        hold = false;
    }
    holdChanged.notify_all();
    // The build is finished before the next change is written, so the woken task no longer finds
    // the cache busy.
    build.join();
    // A new change wakes the waiting task at once, well before its 10 s are over.
    const int64_t woken = VTaskMgr::GetMilliseconds();
    // Sent without force under the Never policy, which would drop it for an idle client. Here the
    // forced update is still unfinished, so the notice wakes it.
    ChangeFromOtherClient("body { color: woken; }", false);
    ASSERT_TRUE(RunUntil([this] { return fUpdated.fCount > 0 && !Busy(); }, 20000));
    // 8000 ms leaves room for slow machines and is still below the 10 s pause, so a task that had
    // slept to the end would fail this.
    EXPECT_LT(VTaskMgr::GetMilliseconds() - woken, 8000);
    // The interrupted attempt and the one after waking count as one update, announced once it has
    // succeeded.
    EXPECT_EQ(fUpdated.fCount, 1);
    EXPECT_EQ(ReadText(fClientRoot / "Resources/styles.css"), "body { color: woken; }");
}
