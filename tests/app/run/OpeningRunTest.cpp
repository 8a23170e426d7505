// Runs the built application headless on copies of the sample bundle and
// follows the opening of its database: the marker of use while it is open,
// a damaged data file, failing steps of the opening (settings that cannot be
// read, a broken catalog, a packed project that is no archive), an
// encrypted data file and its pass phrase.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../startup/AppTestSupport.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& inText, const std::string& inWhat)
{
    size_t n = 0;
    for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + inWhat.size()))
        ++n;
    return n;
}

class OpeningRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");
        fs::remove(fBundle + "/Database/inuse.txt");
        fExe = fBundle + "/bin/Sample";
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
    }
    // Packs a project with the sample's sources and the given settings.
    void Repack(const std::string& inSettings, bool inWithMenuBar)
    {
        std::string project = fTemp.Path() + "/Project";
        fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
        apptest::WriteFile(project + "/Sources/settings.8ZSettings", inSettings);
        if (inWithMenuBar)
            apptest::WriteFile(project + "/Sources/menus.json", "[{\"title\": \"File\"}]\n");
        auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
    }
    apptest::TempDir fTemp;
    std::string fBundle, fExe, fHome;
};

TEST_F(OpeningRun, MarksUseWhileOpenAndQuitsCleanly)
{
    auto plain = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
    EXPECT_EQ(plain.fStatus, 0) << plain.fOut << plain.fErr;
    EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));

    // With a menu bar the application stays open until interrupted.
    Repack(apptest::ReadFile(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project/Sources/settings.8ZSettings"),
           true);
    std::atomic<bool> seen{false}, done{false};
    std::thread watch([&] {
        while (!done && !seen) {
            if (fs::exists(fBundle + "/Database/inuse.txt"))
                seen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    auto r = apptest::Run(fExe, {"--headless"}, fHome, 15000, 1500);
    done = true;
    watch.join();
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_TRUE(seen) << "inuse.txt never appeared while the database was open";
    EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
}

TEST_F(OpeningRun, DamagedDataFileIsReportedOnceAfterTheRestartAndKept)
{
    const std::string data = fBundle + "/Database/Data/data.8ZD";
    apptest::WriteFile(data, "these bytes are not a data file");
    auto r = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
    EXPECT_EQ(Count(r.fErr, "may be damaged and could not be restored"), 1u) << r.fErr;
    EXPECT_EQ(Count(r.fErr, "-10509"), 0u) << r.fErr;
    EXPECT_EQ(apptest::ReadFile(data), "these bytes are not a data file");
    EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
}

// Replaces a plain data file by its copy encrypted with a pass phrase.
void EncryptDataFile(const std::string& inData, const char* inPassPhrase)
{
    const std::string copy = inData + ".encrypted";
    ASSERT_EQ(ovak::db8z_SetFileKey(copy, ovak::VString(inPassPhrase)), ovak::VE_OK);
    {
        // The engine's own connection: its collations rebuild the indexes.
        ovak::VError err = ovak::VE_OK;
        auto conn = ovak::db8z::Connection::Open(inData, true, false, err);
        ASSERT_TRUE(conn) << err;
        ASSERT_EQ(conn->Exec("VACUUM INTO '" + copy + "'"), ovak::VE_OK);
    }
    ovak::db8z_ForgetFileKey(copy);
    ASSERT_EQ(ovak::db8z_GetFileEncryption(copy), ovak::DB8ZFileEncryption::kEncrypted);
    fs::remove(inData + "-wal");
    fs::remove(inData + "-shm");
    fs::rename(copy, inData);
}

// An encrypted data file opens only with its pass phrase: without one (a
// headless run answers no dialog) or with a wrong one the opening stops
// with one error, before the file is tested, restored or changed; with the
// right one the database opens and runs. The pass phrase is never printed.
TEST_F(OpeningRun, EncryptedDataFileOpensOnlyWithItsPassPhrase)
{
    auto plain = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
    ASSERT_EQ(plain.fStatus, 0) << plain.fOut << plain.fErr;
    ASSERT_NE(plain.fOut.find("shop: done"), std::string::npos) << plain.fOut;
    const std::string data = fBundle + "/Database/Data/data.8ZD";
    EncryptDataFile(data, "lantern 42 harbour");
    const std::string encrypted = apptest::ReadFile(data);
    const std::string keyFile = fTemp.Path() + "/key.txt";

    struct Case {
        const char* fName;
        const char* fKeyFileText;   // null: no key file named
        const char* fReported;
    } refused[] = {
        {"no pass phrase", nullptr, "encrypted and no pass phrase was given"},
        {"wrong pass phrase", "lantern 43 harbour\n", "the pass phrase given does not open it"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.fName);
        std::vector<std::string> args{"--headless"};
        if (c.fKeyFileText != nullptr) {
            apptest::WriteFile(keyFile, c.fKeyFileText);
            args.insert(args.end(), {"--data-key-file", keyFile});
        }
        auto r = apptest::Run(fExe, args, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
        EXPECT_EQ(Count(r.fErr, c.fReported), 1u) << r.fErr;
        EXPECT_EQ(Count(r.fErr, "may be damaged"), 0u) << r.fErr;
        EXPECT_EQ(Count(r.fOut, "shop: start"), 0u) << r.fOut;
        EXPECT_EQ(Count(r.fOut + r.fErr, "harbour"), 0u) << r.fOut << r.fErr;
        EXPECT_EQ(apptest::ReadFile(data), encrypted);
        EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
    }
    // A key file that cannot be read names itself.
    auto missing = apptest::Run(fExe, {"--headless", "--data-key-file", fTemp.Path() + "/none.txt"}, fHome);
    EXPECT_EQ(missing.fStatus, 3) << missing.fOut << missing.fErr;
    EXPECT_EQ(Count(missing.fErr, "pass phrase file cannot be read"), 1u) << missing.fErr;

    apptest::WriteFile(keyFile, "lantern 42 harbour\n");
    auto opened = apptest::Run(fExe, {"--headless", "--data-key-file", keyFile}, fHome);
    EXPECT_FALSE(opened.fTimedOut);
    EXPECT_EQ(opened.fStatus, 0) << opened.fOut << opened.fErr;
    EXPECT_NE(opened.fOut.find("shop: done"), std::string::npos) << opened.fOut;
    EXPECT_EQ(Count(opened.fOut + opened.fErr, "harbour"), 0u);
    // The data file stays encrypted after the run wrote to it.
    EXPECT_EQ(ovak::db8z_GetFileEncryption(data), ovak::DB8ZFileEncryption::kEncrypted);
    EXPECT_EQ(apptest::ReadFile(data).find("SQLite format 3"), std::string::npos);
}

TEST_F(OpeningRun, UnreadableSettingsStopTheOpeningWithOneError)
{
    Repack("<preferences><general", false);
    auto r = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
    EXPECT_EQ(Count(r.fErr, "settings.8ZSettings\" cannot be read"), 1u) << r.fErr;
    EXPECT_EQ(Count(r.fErr, "-10509"), 0u) << r.fErr;
    EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
}

// Each failing step stops the run with one error line and status 3, and
// leaves no marker of use behind.
TEST_F(OpeningRun, EachFailingStepIsReportedOnceAndEndsTheRun)
{
    const std::string sources = std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project";
    struct Case {
        const char* fName;
        std::string fCatalog;   // replaces the sample's catalog when not empty
        bool fNotAnArchive;
        const char* fReported;
    } cases[] = {
        {"broken catalog", "<base name=\"Sample\"><table", false, "catalog of the project is not a valid"},
        {"not an archive", "", true, "Not a valid packed project"},
        {"unknown field type",
         "<base name=\"Sample\">\n<table name=\"Customer\">\n<field name=\"Email\" type=\"99\"/>\n</table>\n"
         "</base>\n",
         false, "Sources/catalog.8ZCatalog, line 3, table \"Customer\", field \"Email\": unknown field type 99."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        const std::string project = fTemp.Path() + "/Project_" + std::to_string(&c - cases);
        fs::copy(sources, project, fs::copy_options::recursive);
        if (!c.fCatalog.empty())
            apptest::WriteFile(project + "/Sources/catalog.8ZCatalog", c.fCatalog);
        auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
        if (c.fNotAnArchive)
            apptest::WriteFile(fBundle + "/Database/Sample.8ZZ", "these bytes are no archive");
        auto r = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 3) << r.fOut << r.fErr;
        EXPECT_EQ(Count(r.fErr, "ERROR\t'HDLS'"), 1u) << r.fErr;
        EXPECT_EQ(Count(r.fErr, c.fReported), 1u) << r.fErr;
        EXPECT_EQ(Count(r.fErr, "-10509"), 0u) << r.fErr;
        EXPECT_FALSE(apptest::Exists(fBundle + "/Database/inuse.txt"));
    }
}

TEST_F(OpeningRun, AnEmptyDataFileIsNewOnlyWhenCreatingIsAsked)
{
    const std::string data = fBundle + "/Database/Data/data.8ZD";
    apptest::WriteFile(data, "");
    auto refused = apptest::Run(fExe, {"--headless"}, fHome);
    EXPECT_FALSE(refused.fTimedOut);
    EXPECT_EQ(refused.fStatus, 3) << refused.fOut << refused.fErr;
    EXPECT_EQ(Count(refused.fErr, "may be damaged and could not be restored"), 1u) << refused.fErr;
    EXPECT_TRUE(apptest::Exists(data));
    EXPECT_EQ(apptest::ReadFile(data), "");

    auto created = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
    EXPECT_FALSE(created.fTimedOut);
    EXPECT_EQ(created.fStatus, 0) << created.fOut << created.fErr;
    EXPECT_GT(apptest::ReadFile(data).size(), 0u);
}

TEST_F(OpeningRun, AStartUpMethodThatStopsOnAnErrorEndsAHeadlessRunWithStatus1)
{
    const std::string project = fTemp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    struct Case {
        const char* fStartup;
        int fStatus;
    } cases[] = {
        {"SayHello\n$x:=1+\"a\"\nSayHello\n", 1},
        {"SayHello\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStartup);
        apptest::WriteFile(project + "/Sources/DatabaseMethods/onStartup.8zm", c.fStartup);
        auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, fBundle + "/Database/Sample.8ZZ"}, fHome);
        ASSERT_EQ(pack.fStatus, 0) << pack.fErr;
        auto r = apptest::Run(fExe, {"--headless", "--create-data"}, fHome);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, c.fStatus) << r.fOut << r.fErr;
        // The method stopped at the error: one greeting, not two.
        EXPECT_EQ(Count(r.fOut, "Hello from the sample"), 1u) << r.fOut;
    }
}

}  // namespace
