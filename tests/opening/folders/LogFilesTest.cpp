// Log folders and maintenance logs: where logs go (beside a writable data
// file, else the per-user folder), the log file names, the latest log of a
// kind and the language's file requests that find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "FolderTestSupport.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/host/IRequestLogControl.h"
#include "opening/folders/V8ZLogFiles.h"

using namespace ovak;
using namespace folders_test;

namespace {

class LogFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fEnv.Write("Base/Invoices.8ZB");
        fEnv.Write("Base/Data/Invoices.8ZD");
        fDatabase.fStructureFile = File(fEnv.Path("Base/Invoices.8ZB"));
        fDatabase.fDataFile = File(fEnv.Path("Base/Data/Invoices.8ZD"));
        fDatabase.fPackageFolder = Folder(fEnv.Path("Base"));
        fDatabase.fName = VString("Invoices.8ZB");
    }
    void Touch(const std::string& inRelative, int inSecondsAgo)
    {
        fEnv.Write(inRelative, "<log/>");
        std::filesystem::last_write_time(fEnv.Path(inRelative), std::filesystem::file_time_type::clock::now() -
                                                                    std::chrono::seconds(inSecondsAgo));
    }
    std::string Latest(int32_t inKind) { return PathOf(RetainLatestReadable8ZLogFile(inKind, &fDatabase)); }

    TempEnvironment fEnv;
    St8ZFolderDatabase fDatabase;
};

TEST(LogFileNames, ByKind)
{
    struct Case {
        int32_t fKind;
        const char* fName;
        const char* fExtension;
    } cases[] = {
        {eLog_Verify, "Invoices_Verify_Log", ".xml"},   {eLog_Compact, "Invoices_Compact_Log", ".xml"},
        {eLog_Repair, "Invoices_Repair_Log", ".xml"},   {eLog_DataConversion, "DataConversion_Log", ".log"},
        {eLog_Encrypt, "Invoices_Encrypt_Log", ".xml"}, {eLog_Decrypt, "Invoices_Decrypt_Log", ".xml"},
        {0, "", ".xml"},                                {7, "", ".xml"},
    };
    for (const auto& c : cases) {
        VString name("stale");
        VString extension;
        Get8ZLogFileName(c.fKind, VString("Invoices"), false, name, extension);
        EXPECT_EQ(name.ToStdString(), c.fName) << c.fKind;
        EXPECT_EQ(extension.ToStdString(), c.fExtension) << c.fKind;
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    VString name;
    VString extension;
    Get8ZLogFileName(eLog_DataConversion, VString("ignored"), true, name, extension);
    ASSERT_EQ(name.GetLength(), VIndex(std::string("DataConversion_Log_2024-05-03 14-05-09").size()));
    EXPECT_EQ(name.ToStdString().rfind("DataConversion_Log_20", 0), 0u);
}

TEST_F(LogFilesTest, FoldersByKindAndDataFileState)
{
    const std::string system = fEnv.Path("config/8Z/Invoices/Logs/");
    const std::string beside = fEnv.Path("Base/Data/Logs/");
    // Verify, compact and repair always go to the per-user folder.
    for (int32_t kind : {eLog_Verify, eLog_Compact, eLog_Repair})
        EXPECT_EQ(PathOf(Retain8ZLogFolder(kind, true, &fDatabase)), system) << kind;
    for (int32_t kind : {eLog_DataConversion, eLog_Encrypt, eLog_Decrypt})
        EXPECT_EQ(PathOf(Retain8ZLogFolder(kind, true, &fDatabase)), beside) << kind;
    EXPECT_EQ(PathOf(Retain8ZFolder(eFolder_Logs, false, &fDatabase)), beside);
    EXPECT_EQ(PathOf(Retain8ZFolder(eFolder_SystemLogs, false, &fDatabase)), system);

    // A data file opened read-only logs in the per-user folder even though
    // a Logs folder exists beside it.
    St8ZFolderDatabase readOnly = fDatabase;
    readOnly.fDataWritable = false;
    EXPECT_EQ(PathOf(Retain8ZLogFolder(eLog_Encrypt, true, &readOnly)), system);

    // No data file: the per-user folder, or for a remote client the folder
    // beside the structure.
    St8ZFolderDatabase noData = fDatabase;
    noData.fDataFile = nullptr;
    EXPECT_EQ(PathOf(Retain8ZLogFolder(eLog_Encrypt, true, &noData)), system);
    noData.fIsRemote = true;
    EXPECT_EQ(PathOf(Retain8ZLogFolder(eLog_Encrypt, true, &noData)), fEnv.Path("Base/Logs/"));
    St8ZFolderDatabase nothing;
    EXPECT_EQ(PathOf(Retain8ZLogFolder(eLog_Encrypt, true, &nothing)), "");
}

TEST_F(LogFilesTest, UnwritableDataFolderWithoutLogsUsesTheSystemFolder)
{
    // Root writes into read-only folders: a folder where the writing probe
    // would create its file makes the probe fail for every user.
    std::filesystem::create_directory(fEnv.Path("Base/Data/_8ZTestWritable8Z_"));
    std::filesystem::permissions(fEnv.Path("Base/Data"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    const std::string folder = PathOf(Retain8ZLogFolder(eLog_Encrypt, true, &fDatabase));
    std::filesystem::permissions(fEnv.Path("Base/Data"), std::filesystem::perms::owner_all);
    EXPECT_EQ(folder, fEnv.Path("config/8Z/Invoices/Logs/"));
}

TEST_F(LogFilesTest, NextLogFile)
{
    EXPECT_EQ(PathOf(RetainNext8ZLogFileForWrite(eLog_Encrypt, &fDatabase, false)),
              fEnv.Path("Base/Data/Logs/Invoices_Encrypt_Log.xml"));
    EXPECT_EQ(PathOf(RetainNext8ZLogFileForWrite(eLog_DataConversion, &fDatabase, false)),
              fEnv.Path("Base/Data/Logs/DataConversion_Log.log"));
    const std::string stamped = PathOf(RetainNext8ZLogFileForWrite(eLog_Verify, &fDatabase, true));
    EXPECT_EQ(stamped.rfind(fEnv.Path("config/8Z/Invoices/Logs/Invoices_Verify_Log_"), 0), 0u) << stamped;
    EXPECT_EQ(PathOf(RetainNext8ZLogFileForWrite(eLog_Verify, nullptr, true)), "");
}

TEST_F(LogFilesTest, LatestLogByTheTimeInItsName)
{
    const std::string logs = "config/8Z/Invoices/Logs/";
    EXPECT_EQ(Latest(eLog_Verify), "");
    // The later name wins whatever the file dates say.
    Touch(logs + "Invoices_Verify_Log_2024-05-03 14-05-09.xml", 10);
    Touch(logs + "Invoices_Verify_Log_2023-12-31 23-59-59.xml", 1);
    Touch(logs + "Invoices_Verify_Log_garbage.xml", 0);       // malformed: ignored
    Touch(logs + "Invoices_Compact_Log_2025-01-01 00-00-00.xml", 0);   // another kind
    EXPECT_EQ(Latest(eLog_Verify), fEnv.Path(logs + "Invoices_Verify_Log_2024-05-03 14-05-09.xml"));

    // The log without time stamp, modified after it, replaces it.
    Touch(logs + "Invoices_Verify_Log.xml", 20);
    EXPECT_EQ(Latest(eLog_Verify), fEnv.Path(logs + "Invoices_Verify_Log_2024-05-03 14-05-09.xml"));
    Touch(logs + "Invoices_Verify_Log.xml", 5);
    EXPECT_EQ(Latest(eLog_Verify), fEnv.Path(logs + "Invoices_Verify_Log.xml"));

    // Only the log without time stamp.
    Touch(logs + "Invoices_Repair_Log.xml", 0);
    EXPECT_EQ(Latest(eLog_Repair), fEnv.Path(logs + "Invoices_Repair_Log.xml"));
}

TEST_F(LogFilesTest, LanguageFileRequests)
{
    VString path;
    uint64_t error = 1;
    EXPECT_FALSE(Get8ZFile(&fDatabase, 0, path, error, nullptr));
    EXPECT_FALSE(Get8ZFile(&fDatabase, 21, path, error, nullptr));
    EXPECT_TRUE(Get8ZFile(&fDatabase, 12, path, error, nullptr));   // no debug log: empty
    EXPECT_TRUE(path.IsEmpty());

    Touch("config/8Z/Invoices/Logs/Invoices_Compact_Log_2024-01-01 10-00-00.xml", 0);
    EXPECT_TRUE(Get8ZFile(&fDatabase, 6, path, error, nullptr));
    EXPECT_EQ(path.ToStdString(), fEnv.Path("config/8Z/Invoices/Logs/Invoices_Compact_Log_2024-01-01 10-00-00.xml"));

    // Numbered families in the database's Logs folder: the newest file.
    Touch("Base/Data/Logs/HTTPDebugLog_1.txt", 30);
    Touch("Base/Data/Logs/HTTPDebugLog_2.txt", 10);
    Touch("Base/Data/Logs/HTTPDebugLog_x.txt", 0);      // not numbered
    Touch("Base/Data/Logs/Backup Journal[3].txt", 0);
    Touch("Base/Data/Logs/Invoices_7.txt", 0);
    path.Clear();
    EXPECT_TRUE(Get8ZFile(&fDatabase, 9, path, error, nullptr));
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Base/Data/Logs/HTTPDebugLog_2.txt"));
    path.Clear();
    EXPECT_TRUE(Get8ZFile(&fDatabase, 13, path, error, nullptr));
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Base/Data/Logs/Backup Journal[3].txt"));
    path.Clear();
    EXPECT_TRUE(Get8ZFile(&fDatabase, 11, path, error, nullptr));
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Base/Data/Logs/Invoices_7.txt"));

    // User settings files only when the settings allow them.
    path.Clear();
    fEnv.MakeFolder("Base/Settings");
    EXPECT_TRUE(Get8ZFile(&fDatabase, 3, path, error, nullptr));
    EXPECT_TRUE(path.IsEmpty());
    fDatabase.fAllowUserSettings = true;
    EXPECT_TRUE(Get8ZFile(&fDatabase, 3, path, error, nullptr));
    EXPECT_EQ(path.ToStdString(), fEnv.Path("Base/Settings/settings.8ZSettings"));
}

// A request log that logs under a number, or not at all.
class NumberedLog : public IRequestLogControl {
public:
    bool IsLogging() const override { return fNumber > 0; }
    int32_t GetLogNumber() const override { return fNumber; }
    void RestartLog(int32_t inNumber) override { fNumber = inNumber; }
    void StopLog() override { fNumber = 0; }
    void SetLogMaxNumberToKeep(uint32_t) override {}
    void LogMessage(uint32_t, CDB8ZBaseContext*, const VString&) override {}
    int32_t fNumber = 0;
};

// Kind 10 is the current requests file of the application database's
// request log; a request without database answers for the application
// database.
TEST_F(LogFilesTest, TheRequestLogFileOfTheApplicationDatabase)
{
    VRefPtr<V8ZDatabase_application> app(new V8ZDatabase_application(nullptr, nullptr, true, false), false);
    auto log = std::make_unique<NumberedLog>();
    NumberedLog* numbered = log.get();
    app->SetRequestLogger(std::move(log));
    SetHostDatabase(app.Get());
    Set8ZApplicationFolderDatabase(&fDatabase);
    auto kind10 = [&] {
        VString path;
        uint64_t error = 1;
        EXPECT_TRUE(Get8ZFile(nullptr, 10, path, error, nullptr));
        EXPECT_EQ(error, 0u);
        return path.ToStdString();
    };
    const std::string logs = "Base/Data/Logs/";
    Touch(logs + "8ZRequestsLog_3.txt", 0);
    Touch(logs + "8ZRequestsLog_ProcessInfo_4.txt", 0);
    EXPECT_EQ(kind10(), "");   // not logging
    numbered->RestartLog(3);
    EXPECT_EQ(kind10(), fEnv.Path(logs + "8ZRequestsLog_3.txt"));
    numbered->RestartLog(4);   // logging, its requests file not there
    EXPECT_EQ(kind10(), "");
    Set8ZApplicationFolderDatabase(nullptr);
    SetHostDatabase(nullptr);
    EXPECT_EQ(kind10(), "");   // no application database
}

}  // namespace
