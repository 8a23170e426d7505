// The help tips of a project read from its tips file: numbering in file
// order kept across reloads, files that do not read, the help text of each
// kind of tip reference, edits written back to the file, and the managers a
// database gets when it opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Runs tips managers against a real project folder under the system's temporary directory, with a
// database bound to the project file in it. A test writes the JSON tips file, builds a manager on
// the database and compares the one-line listing of the manager's tips. What the manager writes is
// checked by building a second manager or by reading the raw file back. The order in the fixture
// matters: the project file has to exist before the database is initialised from it, and the
// design lists are dropped while the folder is still there.
class TipsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::temp_directory_path() / ("tips_manager_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would bring its tips file into this
        // test. remove_all accepts a path that does not exist.
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "Project/Sources");
        std::ofstream(fRoot / "Project/Tips.8ZProject") << "{}";
        VFile file(VFilePath(VString((fRoot / "Project/Tips.8ZProject").c_str())));
        // A failure here ends SetUp; googletest then skips the test body but still runs TearDown.
        ASSERT_TRUE(fDatabase._Init_Project(&file));
    }
    void TearDown() override
    {
        // Also runs for databases that never had managers opened on them, and a second time after
        // the last test, which drops them itself.
        DropDesignLists(&fDatabase);
        fs::remove_all(fRoot);
    }
    fs::path TipsFile() const { return fRoot / "Project/Sources/tips.json"; }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on. Opening it truncates, so a call replaces the whole file.
    void WriteTips(const std::string& inText) const { std::ofstream(TipsFile(), std::ios::binary) << inText; }
    std::string ReadTips() const
    {
        std::ifstream in(TipsFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // "number:name=text" for every tip, in number order.
    static std::string List(const VTipsManager& inManager)
    {
        std::vector<VString> names;
        std::vector<int32_t> numbers;
        // The two vectors run in parallel: names[i] belongs to numbers[i].
        inManager.DoGetOldTipsList(names, numbers);
        std::string out;
        for (size_t i = 0; i < names.size(); ++i) {
            VString text;
            (void)inManager.DoGetOldTipText(numbers[i], text, true);
            // The result is not looked at, so a tip whose text is empty or cannot be had lists as
            // "2:Empty=".
            out += (out.empty() ? "" : " ") + std::to_string(numbers[i]) + ":" + names[i].ToStdString() + "=" +
                   text.ToStdString();
        }
        return out;
    }

    fs::path fRoot;
    V8ZDatabase fDatabase;
};

}   // namespace

TEST_F(TipsManagerTest, TipsAreNumberedInFileOrderAndANameKeepsItsNumberAcrossReloads)
{
    WriteTips(R"({"Save":"Saves the record","Quit":"Leaves"})");
    VRefPtr<VTipsManager_json> tips = AdoptRef(new VTipsManager_json(&fDatabase));
    // No Reload comes before this listing: the manager finds the file by itself.
    EXPECT_EQ(List(*tips), "1:Save=Saves the record 2:Quit=Leaves");
    EXPECT_EQ(tips->GetOldTipsCount(false), 2);

    // Quit was number 2 and stays 2 although it is again second after a new name. New gets 3,
    // because the 1 of the vanished Save is not handed out again.
    WriteTips(R"({"New":"Adds","Quit":"Bye"})");
    const int32_t before = tips->GetChangeCount();
    tips->Reload();
    EXPECT_EQ(List(*tips), "2:Quit=Bye 3:New=Adds");
    // One reload counts as one change, although it removed a tip, added one and altered the text
    // of a third.
    EXPECT_EQ(tips->GetChangeCount(), before + 1);

    // A file that cannot be had as an object leaves the tips as they were.
    for (const char* text : {"[1,2]", "{not json", "\"text\""}) {
        SCOPED_TRACE(text);
        WriteTips(text);
        tips->Reload();
        EXPECT_EQ(List(*tips), "2:Quit=Bye 3:New=Adds");
    }
    // A file that is gone is treated like one that cannot be read: the tips in memory stay.
    fs::remove(TipsFile());
    tips->Reload();
    EXPECT_EQ(List(*tips), "2:Quit=Bye 3:New=Adds");
}

TEST_F(TipsManagerTest, AProjectWithoutTipsFileHasNoTipsAndEditsCreateTheFile)
{
    VRefPtr<VTipsManager_json> tips = AdoptRef(new VTipsManager_json(&fDatabase));
    EXPECT_EQ(List(*tips), "");
    EXPECT_FALSE(tips->IsLocked());

    // The result is the number of the tip; an empty manager starts at 1.
    EXPECT_EQ(tips->CreateOldTip(VString("Save"), VString("Saves"), nullptr), 1);
    EXPECT_EQ(tips->CreateOldTip(VString("Quit"), VString("Leaves"), nullptr), 2);
    // A known name keeps its number and takes the new text.
    EXPECT_EQ(tips->CreateOldTip(VString("Save"), VString("Saves it"), nullptr), 1);
    EXPECT_TRUE(tips->SetOldTipText(2, VString("Bye"), nullptr));
    EXPECT_TRUE(tips->SetOldTipName(1, VString("Store"), nullptr));
    // Renaming onto another tip's name would lose that tip: refused.
    EXPECT_FALSE(tips->SetOldTipName(1, VString("Quit"), nullptr));
    // No tip has the number 9, so both setters refuse instead of creating one.
    EXPECT_FALSE(tips->SetOldTipName(9, VString("None"), nullptr));
    EXPECT_FALSE(tips->SetOldTipText(9, VString("None"), nullptr));
    EXPECT_EQ(List(*tips), "1:Store=Saves it 2:Quit=Bye");

    // What the edits wrote is what a new reading finds.
    VRefPtr<VTipsManager_json> again = AdoptRef(new VTipsManager_json(&fDatabase));
    // The numbers are not carried over by the file. The second manager counts from 1 in file
    // order, where Quit stands before Store, so the two managers number the same tips differently.
    EXPECT_EQ(List(*again), "1:Quit=Bye 2:Store=Saves it");

    EXPECT_TRUE(tips->RemoveOldTip(2, nullptr));
    EXPECT_TRUE(tips->RemoveOldTip(2, nullptr));   // already gone
    EXPECT_EQ(List(*tips), "1:Store=Saves it");
    // The removal has reached the file, not just the list in memory.
    EXPECT_EQ(ReadTips().find("Quit"), std::string::npos);
}

TEST_F(TipsManagerTest, TheHelpTextOfEachKindOfReference)
{
    WriteTips(R"({"Save":"Saves the record","Empty":""})");
    VRefPtr<VTipsManager_json> tips = AdoptRef(new VTipsManager_json(&fDatabase));
    // The expected return values have no column: they are true exactly when the expected text is
    // not empty. Tip 2 therefore has a raw name (true) but no help text (false), the same answer
    // for the help text as the unknown number 7.
    const struct {
        const char* fName;
        VRefPtr<VTipRef> fTip;
        const char* fRawName;
        const char* fText;
    } cases[] = {
        {"by name", AdoptRef(VTipRef::CreateNamedTipRef(VString("Shown as it is"))), "Shown as it is",
         "Shown as it is"},
        {"by number", AdoptRef(VTipRef::CreateOldTipRef(1)), "Save", "Saves the record"},
        {"an empty tip", AdoptRef(VTipRef::CreateOldTipRef(2)), "Empty", ""},
        {"an unknown number", AdoptRef(VTipRef::CreateOldTipRef(7)), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_NE(c.fTip, nullptr);
        VString raw, text;
        EXPECT_EQ(tips->GetRawName(*c.fTip, raw), *c.fRawName != 0);
        EXPECT_EQ(raw.ToStdString(), c.fRawName);
        EXPECT_EQ(tips->GetHelpText(*c.fTip, text, nullptr), *c.fText != 0);
        EXPECT_EQ(text.ToStdString(), c.fText);
    }
    // The plain manager knows no tip by number.
    VTipsManager plain(&fDatabase);
    VRefPtr<VTipRef> numbered = AdoptRef(VTipRef::CreateOldTipRef(1));
    VString text;
    // Number 1 is "Save" in the tips file of this same database, yet the base class answers false.
    EXPECT_FALSE(plain.GetHelpText(*numbered, text, nullptr));
}

TEST_F(TipsManagerTest, AnOpeningDatabaseGetsItsTipsAndStyleSheetManagers)
{
    WriteTips(R"({"Save":"Saves the record"})");
    V8ZDatabase binary;   // no project
    InitDesignManagers(&fDatabase);
    InitDesignManagers(&binary);

    VRefPtr<VTipsManager> projectTips = AdoptRef(VTipsManager::RetainManager(&fDatabase));
    ASSERT_NE(projectTips, nullptr);
    // Held through the base type, the manager still lists the file's tip, so a project database
    // was given the one that reads the file.
    EXPECT_EQ(List(*projectTips), "1:Save=Saves the record");
    VRefPtr<VStyleSheetManager> sheets = AdoptRef(VStyleSheetManager::RetainManager(&fDatabase));
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(sheets->GetDatabase(), &fDatabase);
    EXPECT_TRUE(sheets->GetStyleSheets().empty());
    // With no style sheets in the project folder, there is nothing to list and the reload reports
    // false.
    EXPECT_FALSE(sheets->Reload());

    VRefPtr<VTipsManager> plainTips = AdoptRef(VTipsManager::RetainManager(&binary));
    ASSERT_NE(plainTips, nullptr);
    EXPECT_EQ(plainTips->GetOldTipsCount(true), 0);
    // A database without a project gets a tips manager, though an empty one, but no style sheet
    // manager.
    EXPECT_EQ(VRefPtr<VStyleSheetManager>(AdoptRef(VStyleSheetManager::RetainManager(&binary))), nullptr);

    DropDesignLists(&binary);
    DropDesignLists(&fDatabase);
    // projectTips and sheets still hold their managers here, so the null comes from the database
    // having let go of them and not from their destruction.
    EXPECT_EQ(VRefPtr<VTipsManager>(AdoptRef(VTipsManager::RetainManager(&fDatabase))), nullptr);
    EXPECT_EQ(VRefPtr<VStyleSheetManager>(AdoptRef(VStyleSheetManager::RetainManager(&fDatabase))), nullptr);
}
