// What plug-ins keep on a server, between a real server on 127.0.0.1 and a
// remote client: named files written, read back and tested for through the
// callback entries, names that would leave the server's folder refused,
// data blocks stored and read by their numbers, and the request a remote
// client sends once its plug-ins are loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerFileRequests.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/mac/MacHandles.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/clientserver/support/TextFiles.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/PackedField.h"

using namespace ovak;
using cstest::ReadText;
using cstest::WriteText;
namespace fs = std::filesystem;

namespace {

// The test program's thread is the main task, as the application's is when
// plug-ins call back from its commands.
class PluginServerMainTask : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(VTaskMgr::Init()); }
};
const auto* sPluginServerMainTask = ::testing::AddGlobalTestEnvironment(new PluginServerMainTask);

std::string PluginErrors()
{
    std::string text;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i)
        text += VErrorContext::Current().GetNth(i)->GetMessage().ToStdString() + "\n";
    return text;
}

void SetUniName(parmex& ioBlock, const std::string& inName)
{
    std::memset(ioBlock.uniName, 0, sizeof ioBlock.uniName);
    for (size_t i = 0; i < inName.size() && i < 255; ++i)
        ioBlock.uniName[i] = uint16_t(uint8_t(inName[i]));
}

char** HandleOf(const parm& inBlock)
{
    char** handle = nullptr;
    std::memcpy(&handle, &inBlock.handle, sizeof handle);
    return handle;
}

void SetHandle(parm& ioBlock, const void* inValue) { std::memcpy(&ioBlock.handle, &inValue, sizeof inValue); }

std::string HandleText(char** inHandle)
{
    return inHandle == nullptr ? std::string() : std::string(*inHandle, size_t(GetHandleSize(inHandle)));
}

class PluginServerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        fServerRoot = fRoot.fPath / "server";
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot.fPath / "Sample", fs::copy_options::recursive);
        ::setenv("XDG_CACHE_HOME", (fRoot.fPath / "cache").c_str(), 1);
        ::setenv("HOME", (fRoot.fPath / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot.fPath / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot.fPath / "home/.local/share").c_str(), 1);
        // The server's database folder (kind 3), with a file beside the
        // plug-ins' folder that no plug-in may reach.
        fs::create_directories(fServerRoot / "Database");
        WriteText(fServerRoot / "Database/secret.txt", "not for plug-ins");
        clientserver_SetServerFolderResolver([this](int32_t inKind, bool) -> VFolder* {
            if (inKind != kServerPluginFilesKind)
                return nullptr;
            return new VFolder(VFilePath(VString((fServerRoot / "Database").string().append("/").c_str())));
        });
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        fServer.SetDatabase(OpenSampleCopy());
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSecurityManager(fUsers.Get());
        fServer.SetUseSSL(false);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished()) << PluginErrors();
        ConnectClient();
        opening_SetServerConnector(&fConnector);
    }
    void TearDown() override
    {
        opening_SetServerConnector(nullptr);
        if (fDB)
            fDB->SetSharedConnection(nullptr);
        if (fMain != nullptr)
            (void)closecomm(fMain);
        fServer.Stop();
        clientserver_SetServerFolderResolver(nullptr);
        fDB = nullptr;
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
    }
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
        EXPECT_NE(db, nullptr) << PluginErrors();
        if (db != nullptr)
            served = V8ZServedDatabase::FromHostDatabase(*db);
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        return served;
    }
    void ConnectClient()
    {
        const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
        fDB = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        fDB->SetRemote(true);
        SetHostDatabase(fDB.Get());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
        void* resolved = nullptr;
        VValueBag* info = nullptr;
        ASSERT_EQ(connect8ZServer(params.Get(), &resolved, nullptr, &info, &fMain, nullptr, VString(), true), 0)
            << PluginErrors();
        freefindAddrPtr(resolved);
        if (info != nullptr) {
            fDB->_SetServerInformation(info);
            info->Release();
        }
        fDB->SetRemoteServerAddress(VString(address.c_str()));
        fDB->SetSharedConnection(fMain);
    }
    // 100 or 101 through the extended entry.
    parm ServerFile(int inSelector, const std::string& inName, char** inHandle, int64_t inSize)
    {
        auto block = std::make_unique<parmex>();
        SetUniName(*block, inName);
        SetHandle(block->shortBlock, inHandle);
        block->shortBlock.value2 = inSize;
        block->shortBlock.value3 = 77;
        block->shortBlock.value4 = 78;
        entreeexterneex(inSelector, block.get());
        return block->shortBlock;
    }
    parm FileExists(const std::string& inName)
    {
        auto block = std::make_unique<parmex>();
        SetUniName(*block, inName);
        block->shortBlock.value1 = 99;
        entreeexterneex(cbFileExists, block.get());
        return block->shortBlock;
    }
    // 102 or 103 through the short entry.
    parm DataBlock(int inSelector, int64_t inType, int64_t inID, int64_t inIndex, const std::string& inBytes)
    {
        parm block{};
        block.value3 = inType;
        block.value4 = inID;
        block.value1 = inIndex;
        block.value2 = int64_t(inBytes.size());
        SetHandle(block, inBytes.data());
        entreeexterne(inSelector, &block);
        return block;
    }

    nettest::TempFolder fRoot;
    fs::path fServerRoot;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    VRefPtr<V8ZDatabase_application> fDB;
    void* fMain = nullptr;
    V8ZClientConnector fConnector;
};

// A file written by one plug-in call is on the server in the plug-ins'
// folder, reads back into a new handle of the plug-in's, and exists; the
// length written is the handle's at most.
TEST_F(PluginServerFiles, AFileWrittenReadsBackAndExists)
{
    char** out = nouvhandle(11);
    ASSERT_NE(out, nullptr);
    std::memcpy(*out, "hello world", 11);
    EXPECT_EQ(ServerFile(cbWriteServerFile, "notes.txt", out, 5).error, 0) << PluginErrors();
    EXPECT_EQ(ReadText(fServerRoot / "Database/Plugin Files/notes.txt"), "hello");
    EXPECT_EQ(ServerFile(cbWriteServerFile, "long.txt", out, 1000).error, 0) << PluginErrors();
    EXPECT_EQ(ReadText(fServerRoot / "Database/Plugin Files/long.txt"), "hello world");
    effhandle(out);

    const parm read = ServerFile(cbReadServerFile, "notes.txt", nullptr, 0);
    EXPECT_EQ(read.error, 0) << PluginErrors();
    EXPECT_EQ(testsupport::Unpacked(read.value3), 0);
    EXPECT_EQ(testsupport::Unpacked(read.value4), 0);
    char** back = HandleOf(read);
    EXPECT_EQ(HandleText(back), "hello");
    effhandle(back);

    const parm exists = FileExists("notes.txt");
    EXPECT_EQ(exists.error, 0);
    EXPECT_EQ(testsupport::Unpacked(exists.value1), 1);
    const parm missing = FileExists("other.txt");
    EXPECT_EQ(missing.error, 0);
    EXPECT_EQ(testsupport::Unpacked(missing.value1), 0);
}

// A file the server does not have reads as an error with no handle; names
// with a folder part reach nothing: not the database's own files, nothing
// outside the plug-ins' folder, nothing through a link put in it.
TEST_F(PluginServerFiles, NamesThatLeaveThePluginsFolderAreRefused)
{
    const parm missing = ServerFile(cbReadServerFile, "never.txt", nullptr, 0);
    EXPECT_NE(missing.error, 0);
    EXPECT_EQ(HandleOf(missing), nullptr);

    fs::create_directories(fServerRoot / "Database/Plugin Files");
    fs::create_symlink(fServerRoot / "Database/secret.txt", fServerRoot / "Database/Plugin Files/link.txt");
    char** out = nouvhandle(3);
    ASSERT_NE(out, nullptr);
    std::memcpy(*out, "bad", 3);
    for (const char* name : {"../secret.txt", "../escaped.txt", "sub/inner.txt", "..", "link.txt"}) {
        SCOPED_TRACE(name);
        const parm read = ServerFile(cbReadServerFile, name, nullptr, 0);
        EXPECT_NE(read.error, 0);
        EXPECT_EQ(HandleOf(read), nullptr);
        EXPECT_NE(ServerFile(cbWriteServerFile, name, out, 3).error, 0);
        EXPECT_EQ(testsupport::Unpacked(FileExists(name).value1), 0);
    }
    effhandle(out);
    EXPECT_EQ(ReadText(fServerRoot / "Database/secret.txt"), "not for plug-ins");
    EXPECT_FALSE(fs::exists(fServerRoot / "Database/escaped.txt"));
    EXPECT_FALSE(fs::exists(fServerRoot / "Database/Plugin Files/sub"));
}

// Data blocks are found by all three numbers; writing again replaces the
// block, and one never written reads as an empty handle.
TEST_F(PluginServerFiles, DataBlocksAreKeptByTheirNumbers)
{
    EXPECT_EQ(DataBlock(cbServerModulePut, 0x54455354, 7, 2, "first").error, 0) << PluginErrors();
    EXPECT_EQ(DataBlock(cbServerModulePut, 0x54455354, 7, 3, "other").error, 0) << PluginErrors();
    EXPECT_EQ(DataBlock(cbServerModulePut, 0x54455354, 7, 2, "second block").error, 0) << PluginErrors();
    struct Case {
        int64_t fType, fID, fIndex;
        const char* fBytes;
    };
    for (const Case& c : {Case{0x54455354, 7, 2, "second block"}, Case{0x54455354, 7, 3, "other"},
                          Case{0x54455354, 8, 2, ""}, Case{0x54455355, 7, 2, ""}}) {
        SCOPED_TRACE(c.fBytes);
        const parm read = DataBlock(cbServerModuleGet, c.fType, c.fID, c.fIndex, "");
        EXPECT_EQ(read.error, 0);
        char** handle = HandleOf(read);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(HandleText(handle), c.fBytes);
        effhandle(handle);
    }
}

// A remote client's plug-in loading ends with its request to the server;
// when that request cannot be sent the opening stops.
TEST_F(PluginServerFiles, LoadingThePluginsOfARemoteClientAsksTheServer)
{
    EXPECT_TRUE(LoadPlugins(*fDB)) << PluginErrors();
    fDB->SetSharedConnection(nullptr);
    EXPECT_FALSE(LoadPlugins(*fDB));
}

// Without the server connector, a remote client's services answer -1.
TEST_F(PluginServerFiles, WithoutTheConnectorTheServicesAnswerMinusOne)
{
    opening_SetServerConnector(nullptr);
    EXPECT_EQ(ServerFile(cbReadServerFile, "notes.txt", nullptr, 0).error, -1);
    EXPECT_EQ(FileExists("notes.txt").error, -1);
    EXPECT_EQ(DataBlock(cbServerModuleGet, 1, 1, 1, "").error, -1);
}

}   // namespace
