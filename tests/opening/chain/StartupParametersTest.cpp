// Start-up parameters saved to and read from bags and database shortcut
// files: the remote and local sections, the password never written, the
// journal tri-state and files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFile.h"
#include "platform/core/VValueBag.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Gives each test a directory of its own under the system's temporary one. Tests write shortcut
// files there, inspect them as raw text and load them into fresh parameters objects, so what is
// checked is what went through the disk. fDir is empty until SetUp has run, so File may only be
// called from a test body. TearDown deletes the whole tree, whatever the test left in it. The bag
// test at the end touches no file and does without this fixture.
class Shortcut : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps apart the tests of one
        // process, as in opening_shortcut_4321_UnreadableOrMissingFilesChangeNothing.
        fDir = fs::temp_directory_path() / ("opening_shortcut_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }
    // Without content nothing is written: the result merely names a path, which serves for a file
    // to be saved later as well as for one that must not exist. With content, an earlier file of
    // the same name is overwritten.
    VRefPtr<VFile> File(const std::string& inName, const std::string* inContent = nullptr)
    {
        fs::path p = fDir / inName;
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the caller loads them.
        if (inContent != nullptr)
            std::ofstream(p, std::ios::binary) << *inContent;
        return AdoptRef(new VFile(VFilePath(VString(p.c_str()))));
    }
    // Reads raw bytes with no line-end translation. A file that cannot be opened gives an empty
    // string rather than a failure.
    static std::string Read(const VFile& inFile)
    {
        std::ifstream in(inFile.GetPath().GetPath().ToStdString(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path fDir;
};

TEST_F(Shortcut, LocalParametersSurviveAFileButNotThePassword)
{
    VDatabaseStartupParameters p;
    // Neither this file nor its folder is created; only the paths matter here. Both names hold a
    // space, which has to survive saving and loading.
    auto structure = File("My Base/Base.8ZProject");
    auto data = File("data 1.8ZD");
    p.SetStructureFileToOpen(structure.Get(), false);
    p.SetDataFileToOpen(data.Get(), true);
    p.SetLoginUser(VString("ann"), VString("secret"), VString("d1g3st"));
    p.SetStructureOpeningMode(2);
    // A new object holds 1 here, so a 4 read back can only have come from the file.
    p.SetDataOpeningMode(4);
    p.SetSkipOnStartup(true);
    p.SetUserParam(VString("hello"));
    p.SetReopenDesignWindows(false);
    p.SetDataless(true);
    // Loading without the journal attribute gives 2, so 0 shows that the setting was really
    // written.
    p.SetUseJournalFile(0);
    auto link = File("base.8ZLink");
    ASSERT_EQ(p.SaveToFile(*link), VE_OK);
    std::string xml = Read(*link);
    // This search must succeed for the next ones to mean anything, since an empty file would also
    // contain no password.
    EXPECT_NE(xml.find("database_shortcut"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("secret"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("\"password\""), std::string::npos) << xml;

    // Loading into a second object rules out values left over from the first.
    VRefPtr<VDatabaseStartupParameters> q = AdoptRef(VDatabaseStartupParameters::CreateFromFile(link.Get()));
    ASSERT_TRUE(q);
    ASSERT_NE(q->GetStructureFile(), nullptr);
    EXPECT_EQ(q->GetStructureFile()->GetPath().GetPath(), structure->GetPath().GetPath());
    ASSERT_NE(q->GetDataFile(), nullptr);
    EXPECT_EQ(q->GetDataFile()->GetPath().GetPath(), data->GetPath().GetPath());
    EXPECT_TRUE(q->GetCreateDataFile());
    EXPECT_EQ(q->GetStructureOpeningMode(), 2);
    EXPECT_EQ(q->GetDataOpeningMode(), 4);
    EXPECT_TRUE(q->GetSkipOnStartup());
    EXPECT_EQ(q->GetUserParam().ToStdString(), "hello");
    EXPECT_FALSE(q->GetReopenDesignWindows());
    EXPECT_TRUE(q->GetDataless());
    EXPECT_EQ(q->GetUseJournalFile(), 0);
    VString user, password, digest;
    q->GetLoginUser(user, password, digest);
    EXPECT_EQ(user.ToStdString(), "ann");
    // The password comes back empty while the user and the digest, set in the same call, survive.
    EXPECT_TRUE(password.IsEmpty());
    EXPECT_EQ(digest.ToStdString(), "d1g3st");
}

TEST_F(Shortcut, SectionsAndKeyPrecedenceWhenReading)
{
    // One shortcut's attributes and what they must load as. An empty fStructure stands for a null
    // structure file. For the journal, a missing attribute and "true" both give 2, and only
    // "false" gives 0.
    struct Case {
        std::string fAttributes;
        bool fRemote;
        std::string fStructure;   // "" none
        int32_t fJournal;
    } cases[] = {
        {"is_remote=\"true\" server_database_name=\"Srv\" structure_file=\"file:///a/B.8ZB\"", true, "", 2},
        {"project_file=\"file:///p/P.8ZProject\"", false, "/p/P.8ZProject", 2},
        {"structure_file=\"file:///s/S.8ZB\" project_file=\"file:///p/P.8ZProject\"", false, "/s/S.8ZB", 2},
        {"structure_file=\"/x%20y/S.8ZB\" use_journal_file=\"true\"", false, "/x y/S.8ZB", 2},
        {"structure_file=\"file:///s/S.8ZB\" use_journal_file=\"false\"", false, "/s/S.8ZB", 0},
        {"structure_file=\"file://localhost/s/%C3%A9%20x.8ZB\"", false, "/s/\xC3\xA9 x.8ZB", 2},
        {"structure_file=\"/s/100%.8ZB\"", false, "/s/100%.8ZB", 2},
        // No file rather than one cut short at the NUL, nor one of another host.
        {"structure_file=\"file:///s/a%00b.8ZB\"", false, "", 2},
        {"structure_file=\"/s/a%00b.8ZB\"", false, "", 2},
        {"structure_file=\"file://server/s/S.8ZB\"", false, "", 2},
    };
    // With both keys present structure_file wins, and project_file counts when alone. Percent
    // escapes are decoded, so /x%20y becomes "/x y", but the lone percent sign in 100%.8ZB stays
    // as it is. A remote shortcut yields no structure file even though it names one.
    for (const auto& c : cases) {
        std::string xml = "<?xml version=\"1.0\"?><database_shortcut " + c.fAttributes + "/>";
        auto link = File("c.8ZLink", &xml);
        VDatabaseStartupParameters p;
        // A refused path is not a failed load: the rows with %00 or another host still return true
        // and just leave the structure file null.
        ASSERT_TRUE(p.LoadFromFile(link.Get())) << xml;
        EXPECT_EQ(p.IsRemote(), c.fRemote) << xml;
        if (c.fStructure.empty())
            EXPECT_EQ(p.GetStructureFile(), nullptr) << xml;
        else {
            // An ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(p.GetStructureFile(), nullptr) << xml;
            EXPECT_EQ(p.GetStructureFile()->GetPath().GetPath().ToStdString(), c.fStructure);
        }
        EXPECT_EQ(p.GetUseJournalFile(), c.fJournal) << xml;
    }
}

TEST_F(Shortcut, UnreadableOrMissingFilesChangeNothing)
{
    VDatabaseStartupParameters p;
    p.SetUserParam(VString("kept"));
    // The attribute is complete but the tag is never closed, so the text is not well-formed XML.
    std::string broken = "<database_shortcut user_name=\"x\"";
    auto bad = File("bad.8ZLink", &broken);
    EXPECT_FALSE(p.LoadFromFile(bad.Get()));
    // The temporary reference lives until the end of the full expression, which keeps the raw
    // pointer valid during the call.
    EXPECT_FALSE(p.LoadFromFile(File("none.8ZLink").Get()));
    EXPECT_FALSE(p.LoadFromFile(nullptr));
    EXPECT_EQ(p.GetUserParam().ToStdString(), "kept");
    EXPECT_EQ(VDatabaseStartupParameters::CreateFromFile(File("none.8ZLink").Get()), nullptr);
    // An existing but unreadable file still gives new parameters.
    VRefPtr<VDatabaseStartupParameters> q = AdoptRef(VDatabaseStartupParameters::CreateFromFile(bad.Get()));
    ASSERT_TRUE(q);
    // 1 is the value of a new object, as nothing was taken from the broken file.
    EXPECT_EQ(q->GetDataOpeningMode(), 1);
}

TEST(StartupParametersBag, CommonKeysOnlyWithoutServerOrStructureAndLoginFromBag)
{
    VDatabaseStartupParameters p;
    p.SetLoginUser(VString("bob"), VString("pw"), VString(""));
    p.SetUserParam(VString("u"));
    p.SetDataOpeningMode(4);
    VValueBag bag;
    p.SaveToBag(bag);
    std::string xml;
    bag.DumpXML(xml, VString("database_shortcut"));
    EXPECT_NE(xml.find("user_name"), std::string::npos) << xml;
    // The mode and the user parameter were set above, yet must be left out. The added "=" makes
    // the search match attribute names; "password=" would also be found at the end of
    // "md5_password=".
    for (const char* absent : {"is_remote", "data_opening_mode", "user_param", "password", "md5_password"})
        EXPECT_EQ(xml.find(std::string(absent) + "="), std::string::npos) << absent << " in " << xml;

    VValueBag onlyPassword;
    (void)onlyPassword.SetString(VValueBag::StKey("password"), VString("pw"));
    VDatabaseStartupParameters q;
    // A bag without a user name is refused, as is a null one; the bag with both keys is accepted
    // below.
    EXPECT_FALSE(q.SetLoginUser(&onlyPassword));
    EXPECT_FALSE(q.SetLoginUser(nullptr));
    VValueBag login;
    (void)login.SetString(VValueBag::StKey("user_name"), VString("carl"));
    (void)login.SetString(VValueBag::StKey("password"), VString("pw2"));
    EXPECT_TRUE(q.SetLoginUser(&login));
    VString user, password, digest;
    q.GetLoginUser(user, password, digest);
    EXPECT_EQ(user.ToStdString() + "/" + password.ToStdString(), "carl/pw2");
}

}  // namespace
