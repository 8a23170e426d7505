// User forms: the "FO8U" list's bytes in both byte orders and its damaged
// forms, then user forms of a binary database in a temporary folder made,
// listed, refreshed after their form's user-edit stamp changed and
// deleted, through the helper and through the language's commands, the
// stored list read back from the alternate file by the sqlite3 program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VCurrentForm.h"
#include "database/VFormList.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/binary/VUserFormHelper.h"
#include "forms/runtime/VMessageWindow.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "resources/CPseudoResContainer.h"
#include "tests/importexport/RunProgram.h"
#include "tests/listbox/support/ChunkWriter.h"

using namespace ovak;
using gridtest::Writer;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a list entry the way the helper keeps it: the name becomes a length byte followed by its
// characters, so name[0] is the length and the text starts at name + 1. "Mine" gives 4, then M, i,
// n, e.
VUserFormHelper::Entry Entry(int16_t inID, const char* inName)
{
    VUserFormHelper::Entry e;
    e.id = inID;
    VUserFormHelper::NameToPascal(VString(inName), e.name);
    return e;
}

// A list as a machine of that order writes it.
Bytes ListBytes(bool inBig, uint32_t inVersion, const std::vector<std::pair<int, std::string>>& inEntries,
                int inCount = -1, int inFieldLength = -1)
{
    Writer w{inBig, {}};
    w.N(inVersion, 4);
    // A negative inCount or inFieldLength means the true value is written. The damaged-list cases
    // pass their own numbers so that the head or the entry claims something the data does not
    // hold.
    w.N(uint32_t(inCount < 0 ? int(inEntries.size()) : inCount), 4);
    for (const auto& [id, name] : inEntries) {
        w.N(uint16_t(id), 2);
        // The field length counts the name's length byte as well as its characters, so "Mine" is
        // written as 5 and then 4.
        w.N(uint16_t(inFieldLength < 0 ? int(name.size()) + 1 : inFieldLength), 2);
        w.N(uint8_t(name.size()), 1);
        for (char c : name)
            w.N(uint8_t(c), 1);
    }
    return w.b;
}

// Gives each entry as "id:name", for example "3:Mine", so that a failing comparison prints
// something readable. The text is taken by its length byte and not as a C string.
std::vector<std::string> Names(const VUserFormHelper::UserForms& inList)
{
    std::vector<std::string> out;
    for (const VUserFormHelper::Entry& e : inList)
        out.push_back(std::to_string(e.id) + ':' + std::string(reinterpret_cast<const char*>(e.name + 1), e.name[0]));
    return out;
}

}   // namespace

// Encoding is compared with fixed bytes because stored lists have to stay readable. Decoding is
// then tried on lists written in both byte orders.
TEST(UserFormLists, BytesArePinnedAndReadInEitherOrder)
{
    const VUserFormHelper::UserForms list = {Entry(3, "Mine"), Entry(1200, "Ann's view")};
    const Bytes encoded = VUserFormHelper::EncodeUserForms(list);
    // Little-endian throughout: version 1 and count 2 in four bytes each, then per entry a
    // two-byte ID, a two-byte field length, the length byte and the characters. The second ID,
    // 1200, is 0x04B0 and so appears as 0xB0, 4; its ten-letter name has field length 11.
    const Bytes pinned = {1,   0,    0, 0,  2, 0,  0,   0,   3,   0,    5,   0,   4,   'M', 'i', 'n',
                          'e', 0xB0, 4, 11, 0, 10, 'A', 'n', 'n', '\'', 's', ' ', 'v', 'i', 'e', 'w'};
    ASSERT_EQ(encoded, pinned);
    for (bool big : {false, true}) {
        VUserFormHelper::UserForms read;
        // The two ListBytes calls make separate but equal vectors, one for the address and one for
        // the size. Both live until the decode call has returned, and the entries are checked
        // afterwards from the decoded list.
        ASSERT_TRUE(VUserFormHelper::DecodeUserForms(ListBytes(big, 1, {{3, "Mine"}, {1200, "Ann's view"}}).data(),
                                                     ListBytes(big, 1, {{3, "Mine"}, {1200, "Ann's view"}}).size(),
                                                     read))
            << big;
        EXPECT_EQ(Names(read), (std::vector<std::string>{"3:Mine", "1200:Ann's view"})) << big;
        EXPECT_EQ(VUserFormHelper::FindByName(read, VString("mine")), 3) << "names compare as the collation does";
        // 0 is the answer for a name that is not in the list, so no user form can have 0 as its
        // ID.
        EXPECT_EQ(VUserFormHelper::FindByName(read, VString("Theirs")), 0);
    }
    // A name of more than 31 characters is kept, and found, cut.
    const std::string longName(40, 'x');
    const VUserFormHelper::UserForms cut = {Entry(7, longName.c_str())};
    EXPECT_EQ(cut[0].name[0], 31);
    // The search has to succeed with the full 40 characters too: a caller passes the name as the
    // user typed it and does not know that the stored one was cut to 31.
    EXPECT_EQ(VUserFormHelper::FindByName(cut, VString(longName.c_str())), 7);
    EXPECT_EQ(VUserFormHelper::FindByName(cut, VString(std::string(31, 'x').c_str())), 7);
}

TEST(UserFormLists, DamagedListsAreNoList)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Without its last byte the entry still announces a field of 5 bytes, but only 4 follow.
    Bytes truncated = ListBytes(false, 1, {{3, "Mine"}});
    truncated.pop_back();
    // Each case breaks one thing. The two large counts come with a single entry, so the decoder
    // has to be limited by the bytes present and not by the count. A 40-letter name makes a field
    // of 41 bytes, over the 32 that a length byte and 31 characters take. The last case has 3
    // bytes where the version and count alone need 8.
    const Case cases[] = {
        {"a later version", ListBytes(false, 2, {{3, "Mine"}})},
        {"a later version, other order", ListBytes(true, 2, {{3, "Mine"}})},
        {"a count larger than the data", ListBytes(false, 1, {{3, "Mine"}}, 1000000)},
        {"a count near the limit", ListBytes(true, 1, {{3, "Mine"}}, 0x7FFFFFFF)},
        {"a name field above 32 bytes", ListBytes(false, 1, {{3, std::string(40, 'y')}}, -1, 41)},
        {"an entry cut short", truncated},
        {"shorter than its head", Bytes{1, 0, 0}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry so that the emptiness check below means something: a
        // failed decode must also drop what the caller's list held before.
        VUserFormHelper::UserForms list = {Entry(1, "kept?")};
        EXPECT_FALSE(VUserFormHelper::DecodeUserForms(c.bytes.data(), c.bytes.size(), list)) << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
    }
}

namespace {

// A stored form with only its "Vers" chunk: the user-edit stamp.
Bytes StampedForm(int32_t inStamp)
{
    Writer body{false, {}};
    body.Id("LAYO");
    Writer vers{false, {}};
    vers.N(6, 2);
    // The stamp follows a two-byte number, so it lies at offset 2 of the chunk's data. This is the
    // value GetLayoutVersion is expected to return.
    vers.N(uint32_t(inStamp), 4);
    vers.N(15, 2);
    body.Chunk("Vers", vers);
    Writer pages{false, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    // Written little-endian: the tag reads "MROF".
    Writer doc{false, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

// Gives each test a new database in its own folder, with form 301 already stored under stamp
// 0x1234. The helpers then look at it from two sides: Listed asks the user form helper, while
// UserStamp reads the stored copy directly.
class UserForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID keeps test programs running at the same time apart. Anything left under
        // the same name is removed first, so the database always starts without user forms.
        fRoot = fs::temp_directory_path() / ("user_forms_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        // Set before the database is opened, so that settings looked up through these variables
        // land in the temporary folder and not in the home of whoever runs the tests.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        // The stream is a temporary that closes at the end of this statement, which puts the whole
        // definition on disk before the structure is created from it below.
        std::ofstream(fRoot / "def.xml") << "<base name=\"Bin\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/>"
                                            "</table></base>";
        fStructure = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZB").c_str()))));
        fData = AdoptRef(new VFile(VFilePath(VString((fRoot / "Bin.8ZD").c_str()))));
        auto definition = AdoptRef(new VFile(VFilePath(VString((fRoot / "def.xml").c_str()))));
        ASSERT_TRUE(CreateDatabaseStructureFromDefinition(fStructure.Get(), definition.Get(), nullptr, false));
        VErrorContext::Current().Clear();
        InstallBinaryFormModel();
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetStructureFileToOpen(fStructure.Get(), false);
        params->SetDataFileToOpen(fData.Get(), true);
        fDatabase = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        // These are ASSERTs because the lines after them use the pointers. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_NE(fDatabase, nullptr);
        fMain = fDatabase->GetFirstResourceStore();
        ASSERT_NE(fMain, nullptr);
        ASSERT_NE(fMain->GetUserStore(), nullptr) << "the database's alternate store holds user forms";
        SetForm(0x1234);
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    // The developer's form 301, with that user-edit stamp.
    void SetForm(int32_t inStamp)
    {
        // Both calls use ID 301, so calling this again with another stamp replaces the form. That
        // is how the tests make existing user forms out of date.
        const Bytes form = StampedForm(inStamp);
        ASSERT_EQ(
            fMain->AddResData(form.data(), int32_t(form.size()), kFormResourceTypeFO8Z, 301, nullptr, nullptr, true),
            0);
    }
    // Describes form 301 together with a user form's name, as the create and delete calls take it.
    // The user form need not exist, and an empty name is passed on as it is to reach the
    // kUserForm_NoName answer.
    VCurrentForm Form(const char* inUserForm)
    {
        VCurrentForm form(fDatabase);
        const VString name(inUserForm);
        form.UseFormByResourceID(301, &name);
        return form;
    }
    // Returns the names in the order the helper reports them. Listing must answer 0 even when
    // there are none, so an empty result is not an error.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        EXPECT_EQ(VUserFormHelper::ListUserForms(
                      fMain, 301, [&names](const VString& inName) { names.push_back(inName.ToStdString()); }),
                  0);
        return names;
    }
    // Reads the copy from the alternate store, not from the main one that holds the developer's
    // form. -1 means the copy could not be read, which keeps it apart from the 0 that
    // GetLayoutVersion gives for a form without a stamp.
    int32_t UserStamp(int32_t inID)
    {
        VBlobWithPtr blob;
        bool swap = false;
        if (fMain->GetUserStore()->GetResBlob(kFormResourceTypeFO8Z, inID, false, blob, &swap) != 0)
            return -1;
        // The swap answer is not needed here, since GetLayoutVersion works out the byte order from
        // the form's own bytes.
        return VUserFormHelper::GetLayoutVersion(static_cast<const uint8_t*>(blob.GetDataPtr()), blob.GetSize());
    }
    fs::path fRoot;
    VRefPtr<VFile> fStructure, fData;
    // Plain pointers that the fixture does not delete; fMain is obtained from fDatabase.
    V8ZDatabase_application* fDatabase = nullptr;
    IDBResourceStore* fMain = nullptr;
};

}   // namespace

TEST(UserFormLists, TheStampOfAStoredFormInEitherOrder)
{
    for (bool big : {false, true}) {
        Writer body{big, {}};
        body.Id("LAYO");
        Writer print{big, {}};
        print.N(0, 3);   // an odd chunk first: its pad byte is skipped
        body.Chunk("KhPr", print);
        Writer vers{big, {}};
        vers.N(6, 2);
        // Four different bytes, so a read in the wrong order would give 0x04030201 and fail.
        vers.N(0x01020304u, 4);
        vers.N(0, 2);
        body.Chunk("Vers", vers);
        Writer doc{big, {}};
        doc.Chunk("FORM", body);
        EXPECT_EQ(VUserFormHelper::GetLayoutVersion(doc.b.data(), doc.b.size()), 0x01020304) << big;
        // A size past the data finds no stamp.
        doc.b.resize(doc.b.size() - 4);
        // The cut removes the chunk's closing two-byte number and half of the stamp, while the
        // sizes written in front still promise all of it.
        EXPECT_EQ(VUserFormHelper::GetLayoutVersion(doc.b.data(), doc.b.size()), 0) << big;
    }
    // Well-formed as a chunk, with a size of 4 and four bytes of data, but its outer tag is not
    // FORM in either order.
    const Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 4, 'L', 'A', 'Y', 'O'};
    EXPECT_EQ(VUserFormHelper::GetLayoutVersion(junk.data(), junk.size()), 0);
}

// Follows two user forms through one change of the developer's form. The order of the steps
// matters: "Theirs" is deliberately not made again after the new stamp, and the later checks
// depend on its entry being out of date.
TEST_F(UserForms, CreatedListedRefreshedAndDeleted)
{
    EXPECT_TRUE(Listed().empty());
    // The name is good, so only the missing database can be the reason for the refusal.
    VCurrentForm elsewhere = Form("Mine");
    elsewhere.SetDatabase(nullptr);
    EXPECT_EQ(VUserFormHelper::CreateUserForm(elsewhere), kUserForm_NotHostDatabase);
    EXPECT_EQ(VUserFormHelper::CreateUserForm(Form("")), kUserForm_NoName);
    ASSERT_EQ(VUserFormHelper::CreateUserForm(Form("Mine")), 0);
    EXPECT_EQ(VUserFormHelper::CreateUserForm(Form("Mine")), kUserForm_Exists);
    ASSERT_EQ(VUserFormHelper::CreateUserForm(Form("Theirs")), 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Mine", "Theirs"}));
    const int32_t mine = VUserFormHelper::GetUserFormID(fMain, 301, VString("Mine"), false);
    ASSERT_NE(mine, 0);
    EXPECT_EQ(UserStamp(mine), 0x1234) << "the copy is the form";
    const int32_t theirs = VUserFormHelper::GetUserFormID(fMain, 301, VString("Theirs"), false);
    // The list as the alternate file holds it, read by the sqlite3 program.
    const Bytes expected =
        VUserFormHelper::EncodeUserForms({Entry(int16_t(mine), "Mine"), Entry(int16_t(theirs), "Theirs")});
    // Upper-case digits, because that is how SQLite's hex() writes them; the byte 0xB0 becomes
    // "B0".
    std::string hex;
    for (uint8_t b : expected) {
        static const char* const kDigits = "0123456789ABCDEF";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    std::string rows;
    // A separate program reads the file, so the check covers what has reached the disk and not
    // what the open database holds in memory. The list is stored under the developer form's own
    // ID, and the program separates columns with a bar, hence "301|" before the bytes. A second
    // list would show up as another row.
    EXPECT_EQ(ietest::RunProgram({"/usr/bin/sqlite3", (fRoot / "Bin.8ZA-data").string(),
                                  "SELECT id, hex(data) FROM Resources WHERE type = " +
                                      std::to_string(VUserFormHelper::kListType) + ";"},
                                 &rows, fRoot.string()),
              0);
    EXPECT_EQ(rows, "301|" + hex + "\n");

    // The developer switched user changes off and on again: a new stamp.
    SetForm(0x5678);
    // Nothing was deleted: both copies still carry 0x1234, and the mismatch with 0x5678 alone
    // hides them.
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(VUserFormHelper::GetUserFormID(fMain, 301, VString("Mine"), false), 0);
    // The same call answered kUserForm_Exists before the stamp changed; an out-of-date copy must
    // not block its name.
    ASSERT_EQ(VUserFormHelper::CreateUserForm(Form("Mine")), 0) << "made again from the form";
    EXPECT_EQ(VUserFormHelper::GetUserFormID(fMain, 301, VString("Mine"), false), mine) << "under its own ID";
    EXPECT_EQ(UserStamp(mine), 0x5678);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Mine"}));

    EXPECT_EQ(VUserFormHelper::DeleteUserForm(Form("Nobody")), kUserForm_Unknown);
    EXPECT_EQ(VUserFormHelper::DeleteUserForm(Form("Theirs")), kUserForm_Unknown) << "its copy is of the old form";
    // Unlike DeleteUserForm, which has just refused this name, RemoveForm takes the entry out
    // although its copy is out of date. "Mine" is still listed, so the list itself has to remain.
    EXPECT_TRUE(VUserFormHelper::RemoveForm(fMain, 301, VString("Theirs"))) << "a shorter list is stored";
    EXPECT_TRUE(fMain->GetUserStore()->FindID(VUserFormHelper::kListType, 301));
    ASSERT_EQ(VUserFormHelper::DeleteUserForm(Form("Mine")), 0);
    EXPECT_FALSE(fMain->GetUserStore()->FindID(VUserFormHelper::kListType, 301)) << "the last one takes the list";
    EXPECT_FALSE(fMain->GetUserStore()->FindID(kFormResourceTypeFO8Z, mine));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(UserForms, TheLanguageCommandsMakeListAndDeleteThem)
{
    InstallMessageWindowCommands();
    // The commands name the form "Card" and not 301, so the name has to be entered in the form
    // lists before any of them can find it.
    auto* project = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList());
    ASSERT_NE(project, nullptr);
    rform record{};
    VFormList_resource::SetLegacyName(record, VString("Card"));
    ASSERT_TRUE(project->AddFormWithLegacyInfo(301, record, nullptr));
    // Listing names a table form: the form is the Person table's too.
    auto* tableForms = dynamic_cast<VFormList_resource*>(fDatabase->GetTableFormList(fDatabase->GetCritHandle(1)));
    ASSERT_NE(tableForms, nullptr);
    ASSERT_TRUE(tableForms->AddFormWithLegacyInfo(301, record, nullptr));
    interp_test::Harness h;
    h.SetTables(fDatabase);
    // OK is copied to vOK within the same run, and the test reads the copy.
    ASSERT_EQ(h.Run("Create delete user form(\"Card\";\"Mine\")\nvOK:=OK\n"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Run("Create delete user form(\"Card\";\"Mine\")\n"), kUserForm_Exists);
    EXPECT_EQ(h.Run("Create delete user form(\"Card\";\"\")\n"), kUserForm_NoName);
    EXPECT_EQ(h.Run("Create delete user form(\"Nothing\";\"Mine\")\n"), -9753);
    ASSERT_EQ(h.Run("Create delete user form(\"Card\";\"Yours\")\n"), 0);
    // Listed twice into one array: every name twice.
    ASSERT_EQ(h.Run("Declare text array(atNames;0)\nList user forms([Person];\"Card\";atNames)\nList user "
                    "forms([Person];\"Card\";atNames)\n"
                    "vNames:=\"\"\nFor($i;1;Array length(atNames))\nvNames:=vNames+atNames{$i}+\",\"\nEnd for\n"),
              0);
    EXPECT_EQ(h.Text("vNames"), "Mine,Yours,Mine,Yours,");
    ASSERT_EQ(h.Run("Delete user form(\"Card\";\"Mine\")\nvOK:=OK\n"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Run("Delete user form(\"Card\";\"Mine\")\n"), kUserForm_Unknown);
    // Asked through the helper, to show that the commands and the helper work on the same stored
    // list.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Yours"}));
    // A form whose users may not change it (stamp 0) has no user forms.
    SetForm(0);
    // "Other" has not been used before, so the refusal comes from the stamp and not from the name.
    EXPECT_EQ(h.Run("Create delete user form(\"Card\";\"Other\")\n"), -9750);
}
