// The application's command map: the table's duplicate codes, shortcut
// letters and modifiers, the user's shortcuts file hiding the default one,
// and menu selections turned into commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands/detail/VAppCommandMap.h"
#include "platform/core/VValueBag.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh map with its command table already built and a private temporary
// directory for shortcuts files, so neither entries nor files carry over from one test to the
// next.
class CommandMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, hence a writable string and not a
        // constant. A failed ASSERT leaves SetUp at once, and the test body is then not run.
        std::string pattern = (fs::temp_directory_path() / "appcmds_map_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
        fMap._InitCommands();
    }
    void TearDown() override { fs::remove_all(fDir); }

    // The stream is a temporary, so the file is flushed and closed before its path is handed out.
    // Writing the same name again replaces the earlier text.
    VFilePath Write(const char* inName, const std::string& inText)
    {
        fs::path p = fDir / inName;
        std::ofstream(p) << inText;
        return VFilePath(VString(p.string().c_str()));
    }
    const VAppCommand& Entry(const char* inCode)
    {
        // The first character goes into the highest byte: 'Q' of "QUIT" lands in bits 24 to 31,
        // 'T' in bits 0 to 7. A code therefore needs four characters, blanks included. The uint8_t
        // casts keep a char above 127 from being sign-extended over its neighbours.
        OsType code = (OsType(uint8_t(inCode[0])) << 24) | (OsType(uint8_t(inCode[1])) << 16) |
                      (OsType(uint8_t(inCode[2])) << 8) | OsType(uint8_t(inCode[3]));
        const VAppCommand* e = fMap.GetCommand(code);
        EXPECT_NE(e, nullptr) << inCode;
        // EXPECT_NE lets the test go on after a failure, so a missing entry still needs an object
        // to refer to; being static, it outlives the call.
        static VAppCommand sNone;
        return e != nullptr ? *e : sNone;
    }

    fs::path fDir;
    VAppCommandMap fMap;
};

}  // namespace

TEST_F(CommandMapTest, DuplicateCodeKeepsLastIdentifier)
{
    // Zero means that no command has this identifier. "Open" gets it because the code OPEN is held
    // by "OpenDatabase".
    EXPECT_EQ(fMap._FindCommandByCommandID(VString("Open")), 0u);
    EXPECT_EQ(fMap._FindCommandByCommandID(VString("OpenDatabase")), FourCC("OPEN"));
    EXPECT_EQ(fMap._FindCommandByCommandID(VString("Cut")), FourCC("CUT "));
    EXPECT_EQ(fMap._FindCommandByCommandID(VString("ExportStructureFile")), FourCC("EXPS"));
    EXPECT_EQ(fMap._FindCommandByMenu(0), 0u);
}

TEST_F(CommandMapTest, CreateCommandLetters)
{
    // The case of the letter matters: "q" is stored as "Q" without Shift, while "Q" below is
    // stored as "Q" with Shift added to the given modifiers.
    fMap._CreateCommand(FourCC("QUIT"), VString("Quit"), VString("q"), kAppModifier_Command);
    EXPECT_EQ(Entry("QUIT").fShortcut.ToStdString(), "Q");
    EXPECT_EQ(Entry("QUIT").fModifiers, kAppModifier_Command);
    fMap._CreateCommand(FourCC("QUIT"), VString("Quit"), VString("Q"), kAppModifier_Command);
    EXPECT_EQ(Entry("QUIT").fShortcut.ToStdString(), "Q");
    EXPECT_EQ(Entry("QUIT").fModifiers, kAppModifier_Command | kAppModifier_Shift);
}

TEST_F(CommandMapTest, ShortcutsFromFile)
{
    // Without modifier attributes a plain letter gets Command, but a function key gets none and is
    // stored in brackets, as "[F5]". The unknown name must not disturb its neighbours, and the
    // empty letter must leave Paste without a shortcut.
    VFilePath user = Write("user.xml",
                           "<shortcut_list>"
                           "<shortcut name='Quit' letter='q'/>"
                           "<shortcut name='ExecuteMethod' letter='F5'/>"
                           "<shortcut name='Find' letter='F3' command='true' shift='true'/>"
                           "<shortcut name='Copy' letter='c' alt='true' control='true'/>"
                           "<shortcut name='NoSuchCommand' letter='z'/>"
                           "<shortcut name='Paste' letter=''/>"
                           "</shortcut_list>");
    fMap.SetShortcutsFiles(user, VFilePath());
    fMap._InitShortCuts();
    EXPECT_EQ(Entry("QUIT").fShortcut.ToStdString(), "Q");
    EXPECT_EQ(Entry("QUIT").fModifiers, kAppModifier_Command);
    EXPECT_EQ(Entry("EXEM").fShortcut.ToStdString(), "[F5]");
    EXPECT_EQ(Entry("EXEM").fModifiers, kAppModifier_None);
    EXPECT_EQ(Entry("mFND").fShortcut.ToStdString(), "[F3]");
    EXPECT_EQ(Entry("mFND").fModifiers, kAppModifier_Command | kAppModifier_Shift);
    EXPECT_EQ(Entry("COPY").fModifiers, kAppModifier_Command | kAppModifier_Option | kAppModifier_Control);
    EXPECT_TRUE(Entry("PAST").fShortcut.IsEmpty());
}

TEST_F(CommandMapTest, UserFileHidesDefaultFile)
{
    VFilePath def = Write("default.xml",
                          "<shortcut_list><shortcut name='Quit' letter='q'/>"
                          "<shortcut name='Copy' letter='c'/></shortcut_list>");
    VFilePath user = Write("user.xml", "<shortcut_list><shortcut name='Copy' letter='k'/></shortcut_list>");
    fMap.SetShortcutsFiles(user, def);
    fMap._InitShortCuts();
    // The default file does have a shortcut for Quit. It stays empty because the user's file
    // replaces the default as a whole, not entry by entry.
    EXPECT_TRUE(Entry("QUIT").fShortcut.IsEmpty());
    EXPECT_EQ(Entry("COPY").fShortcut.ToStdString(), "K");

    // Without the user's file the default applies; a reload clears what
    // the previous file gave.
    fs::remove(fDir / "user.xml");
    fMap.ReloadShortcuts();
    EXPECT_EQ(Entry("QUIT").fShortcut.ToStdString(), "Q");
    EXPECT_EQ(Entry("COPY").fShortcut.ToStdString(), "C");

    // The user's file exists again but cannot be parsed. It still hides the default file, so the
    // reload clears Q and C and puts nothing in their place.
    Write("user.xml", "<shortcut_list><shortcut name='Quit' letter='x'");   // broken
    fMap.ReloadShortcuts();
    EXPECT_TRUE(Entry("QUIT").fShortcut.IsEmpty());
    EXPECT_TRUE(Entry("COPY").fShortcut.IsEmpty());
}

namespace {
// Remote databases are numbered after the local ones, so with three local ones "RecentRemoteDB0"
// becomes 3 + 0 = 3.
struct ThreeLocal : IAppRecentDatabases {
    int32_t GetLocalRecentCount() const override { return 3; }
};
}  // namespace

TEST_F(CommandMapTest, MenuSelectionToCommand)
{
    ThreeLocal recent;
    fMap.SetRecentDatabases(&recent);
    // The plug-ins have one command, number 7.
    fMap.SetPluginCommandFinder([](const VString& inName) { return inName.ToStdString() == "%Tool" ? 7 : 0; });
    struct Row {
        const char* fCommandID;
        bool fHostDatabase;
        OsType fCode;
        int16_t fParam1;
        int32_t fParam2;
    };
    // The number at the end of an identifier becomes the first parameter, as in "GotoPage12"
    // giving 12. A row with code 0 expects no command and both parameters zero.
    const Row rows[] = {
        {"Quit", false, FourCC("QUIT"), 0, 0},
        {"RecentLocalDB2", false, FourCC("OpRt"), 2, 0},
        {"RecentRemoteDB0", false, FourCC("OpRt"), 3, 0},
        {"Settings", false, FourCC("DBST"), 0, 0},   // the item of the table itself
        {"Settings2", false, FourCC("DBST"), 2, 0},
        {"GotoPage12", false, FourCC("foGP"), 12, 0},
        {"SelectRecentTable4", true, FourCC("oFRM"), 4, 1},
        {"SelectRecentTable4", false, 0, 0, 0},
        {"SelectWindow7", false, FourCC("WSEL"), 7, 0},
        {"Macro1", false, FourCC("mEXM"), 1, 0},
        {"ExtraHelpFiles5", false, FourCC("HELP"), 5, 0},
        {"ExtraTools_%Tool", false, FourCC("OpTl"), 7, 0},
        {"ExtraTools_%Other", false, 0, 0, 0},   // no such plug-in command
        {"Nothing", false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        fMap.SetHasHostDatabase(r.fHostDatabase);
        VValueBag context;
        context.SetString(VValueBag::StKey("__command_ID__"), VString(r.fCommandID));
        // No row expects -9, so a parameter that the call leaves unwritten fails the checks below,
        // even when no command is found.
        int16_t p1 = -9;
        int32_t p2 = -9;
        EXPECT_EQ(fMap.Get8ZCommandFromMenuCommand(0, &context, p1, p2), r.fCode) << r.fCommandID;
        EXPECT_EQ(p1, r.fParam1) << r.fCommandID;
        EXPECT_EQ(p2, r.fParam2) << r.fCommandID;
    }
    int16_t p1 = 0;
    int32_t p2 = 0;
    EXPECT_EQ(fMap.Get8ZCommandFromMenuCommand(0, nullptr, p1, p2), 0u);
}
