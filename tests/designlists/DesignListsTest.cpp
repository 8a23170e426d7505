// The design lists of a project read from its files when it opens: choice
// lists by name and number, menu bars by name with their menu trees, what
// a bad file gives, and their dropping at close.
#include <gtest/gtest.h>
#include "database/V8ZUserLockManager.h"
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VTreeMenuBuilder.h"
#include "platform/core/VLog.h"
#include "platform/gui/VMenu.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VFile.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Each test puts small JSON files into a temporary folder of its own, has the loaders fill the
// managers that belong to a database, and then asks those managers what they hold. Managers are
// found by the database's address, so the helpers look them up again on every call and see the
// state after a reload, a save or a drop. A menu bar takes two lookups: the database's menu list
// turns a name or number into a reference, and the run-wide tree menu manager turns the reference
// into a menu. Tests that save or reload by database alone first tie the database to a project
// file, as the paths of the lists, menus and filters files follow from it.
class DesignListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place with the name it chose, so the template has to be
        // a writable string and is read again afterwards for the folder's path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-designlists-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The closing slash lets the tests append file names straight to the root.
        fRoot = std::string(tmpl) + "/";
    }
    void TearDown() override
    {
        // fDatabase is destroyed only after TearDown, so its managers are dropped while its
        // address still stands for a live database. Some tests have dropped them already, so a
        // second drop has to be accepted.
        DropDesignLists(&fDatabase);
        std::string command = "rm -rf '" + fRoot + "'";
        (void)std::system(command.c_str());
    }
    VRefPtr<VFile> Write(const char* inName, const std::string& inText)
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the file object is returned. Opening truncates: writing the same name again
        // replaces the content, and a VFile made earlier for that path reads the new text. A
        // folder within inName must exist already.
        std::ofstream(fRoot + inName) << inText;
        return VRefPtr<VFile>(new VFile(VFilePath(VString((fRoot + inName).c_str()))), false);
    }
    std::string List(const char* inName)
    {
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(&fDatabase));
        int id = 0;
        if (!lists || !lists->FindByName(VString(inName), &id))
            return "<none>";
        VRefPtr<VTree> tree = AdoptRef(lists->CreateVTreeFromEnum(id));
        std::string out = std::to_string(id) + ":";
        for (const VTree::Item& item : tree->GetItems())
            out += " " + item.GetText().ToStdString() + (item.HasChildren() ? "+" : "");
        return out;
    }
    // The menu ID of a menu bar through its menu reference, 0 when none.
    int MenuBar(const char* inName)
    {
        VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
        if (!bars)
            return 0;
        // A name that matches no bar leads to a reference that opens no menu, so an unknown name
        // ends as 0 just as a missing menu list does.
        VRefPtr<VTreeMenu> menu =
            AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(bars->FindMenuBar(VString(inName))));
        return menu ? menu->Get8ZID() : 0;
    }

    std::string fRoot;
    V8ZDatabase fDatabase;
};

}   // namespace

TEST_F(DesignListsTest, ChoiceListsAndMenuBarsOfTheProjectFiles)
{
    // The two accepted shapes of a list stand side by side: a plain array, and an object with
    // "values" whose entries are texts or objects with children. A number such as 12 is neither.
    auto lists = Write("lists.json", R"({"Colours":["red","blue"],
        "Sizes":{"values":["S",{"value":"M","children":["M1","M2"]}]},
        "Broken":12, "Empty":[]})");
    // Only Main and Other have both a whole number and a name. The entries between them each lack
    // one of these, or are no object, and must be passed over without ending the reading.
    auto menus = Write("menus.json", R"({"bars":[{"id":3,"name":"Main"},{"id":1.5,"name":"Half"},
        {"name":"NoID"},{"id":7,"name":""},"text",{"id":9,"name":"Other"}],"menus":[]})");
    LoadProjectDesignLists(&fDatabase, lists.Get(), menus.Get());
    // Lists are numbered in the file's order; one that does not read takes
    // no number.
    EXPECT_EQ(List("Colours"), "1: red blue");
    EXPECT_EQ(List("Sizes"), "2: S M+");
    EXPECT_EQ(List("Broken"), "<none>");
    // An empty array is still a list: it has no items but takes a number. That number is 3 and not
    // 4 because Broken before it took none.
    EXPECT_EQ(List("Empty"), "3:");
    EXPECT_EQ(List("colours"), "1: red blue") << "names are found without regard to case";
    EXPECT_EQ(MenuBar("Main"), 3);
    EXPECT_EQ(MenuBar("Other"), 9);
    // The empty name is asked for as well, since the file holds a bar with number 7 under that
    // name; it must not be found.
    for (const char* name : {"Half", "NoID", "", "Missing"})
        EXPECT_EQ(MenuBar(name), 0) << name;

    // Closing drops the lists and the menu trees of the database.
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    // The reference is copied out before the drop, because afterwards the database gives no menu
    // list to ask for it.
    const VString reference = bars->FindMenuBar(VString("Main"));
    DropDesignLists(&fDatabase);
    EXPECT_EQ(List("Colours"), "<none>");
    EXPECT_EQ(VMenuList::RetainMenuList(&fDatabase), nullptr);
    // The local variable still holds the old menu list here, so the null results show that the
    // lookups were cut, whoever else keeps a reference to the list.
    EXPECT_EQ(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference), nullptr);
}

TEST_F(DesignListsTest, MissingOrUnreadableFilesGiveNoLists)
{
    // The cases go from text that does not parse, through valid JSON with an array at the top, to
    // an empty file and a "bars" that is an object where an array is expected.
    struct Case {
        const char* lists;
        const char* menus;
    } cases[] = {
        {"not json", "{\"bars\":"},
        {"[\"a\"]", "[]"},
        {"", "{\"bars\":{}}"},
    };
    for (const Case& c : cases) {
        auto lists = Write("lists.json", c.lists);
        auto menus = Write("menus.json", c.menus);
        LoadProjectDesignLists(&fDatabase, lists.Get(), menus.Get());
        // "a" is the text inside the second case's array, so a reader that took array entries for
        // list names would be caught here.
        EXPECT_EQ(List("a"), "<none>") << c.lists;
        EXPECT_EQ(MenuBar("Main"), 0) << c.menus;
        // Dropping after each case keeps one case's managers from answering for the next.
        DropDesignLists(&fDatabase);
    }
    VRefPtr<VFile> missing(new VFile(VFilePath(VString((fRoot + "none.json").c_str()))), false);
    // A path without a file and a null file are both accepted, and so is a null database on the
    // next line.
    LoadProjectDesignLists(&fDatabase, missing.Get(), nullptr);
    LoadProjectDesignLists(nullptr, missing.Get(), missing.Get());
    // A missing file leaves the database with no manager at all, which differs from a manager that
    // holds no lists.
    EXPECT_EQ(VEnumManager::RetainManager(&fDatabase), nullptr);
}

// The filters file: text properties in the file's order, others skipped; a
// second load replaces the first; a damaged file and closing leave none.
TEST_F(DesignListsTest, FiltersOfTheProjectFile)
{
    // Four properties, of which three are filters: the number under Count is skipped, while the
    // empty text under phone2 still counts.
    auto filters = Write("filters.json", R"({"Phone":"&9###-####","Count":3,"Code":"~A##","phone2":""})");
    LoadProjectFilters(&fDatabase, filters.Get());
    VRefPtr<VFilterManager> manager = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->CountFilters(), 3);
    VString value;
    ASSERT_TRUE(manager->GetFilterValue(VString("Code"), value));
    EXPECT_EQ(value.ToStdString(), "~A##");
    EXPECT_FALSE(manager->GetFilterValue(VString("Count"), value));

    filters = Write("filters.json", R"({"Zip":"#####"})");
    LoadProjectFilters(&fDatabase, filters.Get());
    // The manager is asked for again after the load, so the checks read what the database has now
    // and not an object held from before.
    manager = VFilterManager::GetFilterManager(&fDatabase);
    EXPECT_EQ(manager->CountFilters(), 1);
    EXPECT_FALSE(manager->GetFilterValue(VString("Phone"), value));

    // An array at the top level holds no named filters. The old ones go all the same, and the
    // manager stays with a count of 0, whereas after DropDesignLists there is no manager.
    filters = Write("filters.json", "[\"Phone\"]");
    LoadProjectFilters(&fDatabase, filters.Get());
    EXPECT_EQ(VFilterManager::GetFilterManager(&fDatabase)->CountFilters(), 0);
    // The file returned by Write is a temporary that lives until the end of the full statement, so
    // the bare pointer stays valid during the load.
    LoadProjectFilters(&fDatabase, Write("filters.json", R"({"A":"#"})").Get());
    DropDesignLists(&fDatabase);
    EXPECT_FALSE(VFilterManager::GetFilterManager(&fDatabase));
}

namespace {

// A choice list saved in a project goes to the project's lists file, with
// the lists read before, and a database opened on that file reads it back.
TEST_F(DesignListsTest, SavedChoiceListsAreWrittenToTheProjectsListsFile)
{
    ASSERT_EQ(::mkdir((fRoot + "Project").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((fRoot + "Project/Sources").c_str(), 0755), 0);
    std::ofstream(fRoot + "Project/Lists.8ZProject") << "{}";
    VFile project(VFilePath(VString((fRoot + "Project/Lists.8ZProject").c_str())));
    // From here on the database has a project, which decides where a saved list goes: with one it
    // is written to the project's lists file, without one it stays in memory, as the end of this
    // test shows.
    ASSERT_TRUE(fDatabase._Init_Project(&project));
    // "note" is no list, so it takes no number. It is there to show that a save carries foreign
    // content over.
    VRefPtr<VFile> lists = Write("Project/Sources/lists.json", R"({"Sizes":["S","M"],"note":5})");
    LoadProjectDesignLists(&fDatabase, lists.Get(), nullptr);

    VTree colours(&fDatabase);
    (void)colours.NewChild(VString("red"), 0, nullptr);
    // The item is kept so that a sublist can be hung below it; List then shows it as "warm+".
    VTree::Item* warm = colours.NewChild(VString("warm"), 0, nullptr);
    VRefPtr<VTree> shades = AdoptRef(new VTree(&fDatabase));
    (void)shades->NewChild(VString("orange"), 0, nullptr);
    warm->SetChildren(shades.Get());
    ASSERT_TRUE(SaveChoiceList(&fDatabase, VString("Colours"), colours));
    VTree fewer(&fDatabase);
    (void)fewer.NewChild(VString("L"), 0, nullptr);
    // Saving under a known name replaces the content and keeps the number, so Sizes stays 1.
    // Colours, saved before it under a new name, took the next free number, 2.
    ASSERT_TRUE(SaveChoiceList(&fDatabase, VString("Sizes"), fewer));
    EXPECT_EQ(List("Sizes"), "1: L");
    EXPECT_EQ(List("Colours"), "2: red warm+");

    // Read again from the file, as the next opening does.
    DropDesignLists(&fDatabase);
    // After the drop nothing is left in memory, so equal answers can only come from what the two
    // saves wrote.
    LoadProjectDesignLists(&fDatabase, lists.Get(), nullptr);
    EXPECT_EQ(List("Sizes"), "1: L");
    EXPECT_EQ(List("Colours"), "2: red warm+");

    // What the file holds besides lists stays, in its place.
    std::ifstream in(fRoot + "Project/Sources/lists.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The test wrote this property without a blank after the colon. Finding it with one shows that
    // the file was written anew and the value carried over, not that the old text was left alone.
    EXPECT_NE(text.find("\"note\": 5"), std::string::npos) << text;
    EXPECT_LT(text.find("Sizes"), text.find("note")) << text;
    // Sizes was replaced where it stood, and the new list was added behind everything the file
    // already held.
    EXPECT_LT(text.find("note"), text.find("Colours")) << text;

    // A save waits while another editor holds the choice lists.
    VRefPtr<V8ZUserLock> editor = AdoptRef(fDatabase.GetUserLockManager()->AcquireEnumerations(0, nullptr));
    // The lock is held by this thread's reference, and the save has to run on another thread,
    // since this one must stay free to give the lock back.
    ASSERT_TRUE(editor);
    bool saved = false;
    std::thread save([&] { saved = SaveChoiceList(&fDatabase, VString("Sizes"), colours); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(List("Sizes"), "1: L");   // still waiting
    // Letting go of the reference gives the lock back. This has to come before the join: the save
    // waits for the lock, and the join waits for the save.
    editor = nullptr;
    save.join();
    // The flag is read only after the join, which orders the other thread's write before this
    // read.
    EXPECT_TRUE(saved);
    EXPECT_EQ(List("Sizes"), "1: red warm+");
    // The save took the lock for itself and must have released it. The lock acquired for this
    // check goes back at the end of the statement.
    EXPECT_TRUE(AdoptRef(fDatabase.GetUserLockManager()->AcquireEnumerations(0, nullptr)));   // given back

    // A database without a project keeps the list in memory only.
    V8ZDatabase plain;
    EXPECT_TRUE(SaveChoiceList(&plain, VString("Loose"), fewer));
    VRefPtr<VEnumManager> loose = AdoptRef(VEnumManager::RetainManager(&plain));
    ASSERT_TRUE(loose);
    EXPECT_TRUE(loose->FindByName(VString("Loose"), nullptr));
    // TearDown drops the lists of fDatabase only, so this local database has to have its own
    // dropped before it goes out of scope.
    DropDesignLists(&plain);
}

// A project's files changed (as the server's notice says): the choice
// lists, menu bars and filters are read again from them; a lists file that
// went away leaves no lists; a database without project has nothing to
// read its menu bars from.
TEST_F(DesignListsTest, AProjectsListsMenusAndFiltersAreReadAgainFromItsFiles)
{
    ASSERT_EQ(::mkdir((fRoot + "Project").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((fRoot + "Project/Sources").c_str(), 0755), 0);
    std::ofstream(fRoot + "Project/Lists.8ZProject") << "{}";
    VFile project(VFilePath(VString((fRoot + "Project/Lists.8ZProject").c_str())));
    ASSERT_TRUE(fDatabase._Init_Project(&project));
    VRefPtr<VFile> lists = Write("Project/Sources/lists.json", R"({"Sizes":["S","M"]})");
    VRefPtr<VFile> menus = Write("Project/Sources/menus.json", R"({"bars":[{"id":3,"name":"Main"}]})");
    (void)Write("Project/Sources/filters.json", R"({"Code":"~A##"})");
    // The first load is handed its files. The reloads further down get just the database and find
    // the files through its project.
    LoadProjectDesignLists(&fDatabase, lists.Get(), menus.Get());
    EXPECT_EQ(List("Sizes"), "1: S M");
    EXPECT_EQ(MenuBar("Main"), 3);

    (void)Write("Project/Sources/lists.json", R"({"Sizes":["L"],"Colours":["red"]})");
    (void)Write("Project/Sources/menus.json", R"({"bars":[{"id":4,"name":"Other"}]})");
    (void)Write("Project/Sources/filters.json", R"({"Phone":"###"})");
    // Each of the three reloads covers one file, so all three are needed to take in the changes
    // made above.
    ASSERT_TRUE(ReloadChoiceLists(&fDatabase));
    ASSERT_TRUE(ReloadMenuBars(&fDatabase));
    ASSERT_TRUE(ReloadFilters(&fDatabase));
    EXPECT_EQ(List("Sizes"), "1: L");
    EXPECT_EQ(List("Colours"), "2: red");
    // Main is gone and not merged with the new bar: a reload puts the file's present content in
    // place of the old.
    EXPECT_EQ(MenuBar("Main"), 0);
    EXPECT_EQ(MenuBar("Other"), 4);
    VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(&fDatabase);
    ASSERT_TRUE(filters);
    VString value;
    EXPECT_FALSE(filters->GetFilterValue(VString("Code"), value));
    EXPECT_TRUE(filters->GetFilterValue(VString("Phone"), value));
    EXPECT_FALSE(ReloadStyleSheets(&fDatabase)) << "a project keeps its styles in its forms' files";

    ASSERT_EQ(std::remove((fRoot + "Project/Sources/lists.json").c_str()), 0);
    // A lists file that is gone is a valid state for a project, so the reload succeeds and leaves
    // no lists. ReloadMenuBars below fails for a different reason: its database has no project to
    // look in.
    ASSERT_TRUE(ReloadChoiceLists(&fDatabase));
    EXPECT_EQ(List("Sizes"), "<none>");

    V8ZDatabase bare;
    EXPECT_FALSE(ReloadMenuBars(&bare));
}

}   // namespace

namespace {

// Joins the titles with a semicolon after each, so an item without a title still shows: Copy, a
// separator and Styled give "Copy;;Styled;". A null menu gives an empty string. Item positions
// start at 1 and run up to and including the count.
std::string MenuTitles(const VTreeMenu* inMenu)
{
    std::string out;
    for (int32_t i = 1; inMenu != nullptr && i <= inMenu->GetMenuItemCount(); ++i)
        out += inMenu->GetMenuItemAt(i)->GetMenuItemTitle().ToStdString() + ";";
    return out;
}

}   // namespace

// A project's menu bars carry their items from the menus file: each item's
// method, action, shortcut, state and flags; items open the menus of the
// "menus" array they link to by number (a link wins over an inline
// submenu, a link to no menu opens nothing, a menu of a number already
// read is skipped) or their inline submenu. Reading again drops the menus
// read before.
TEST_F(DesignListsTest, AProjectsMenuBarsCarryTheirItemsAndTheMenusTheyOpen)
{
    auto menus = Write("menus.json", R"({
      "bars":[{"id":5,"name":"Main","items":[
          {"title":"File","link":32001,"subMenu":{"items":[{"title":"Ignored"}]}},
          {"title":"Edit","subMenu":{"title":"Edit","items":[
              {"title":"Copy","action":"copy","shortcutKey":"C","shortcutAccel":true,"shortcutShift":true},
              {"isSeparator":true},
              {"title":"Styled","fontWeight":"bold","textDecoration":"underline","state":"mixed","mark":"*"}]}},
          {"title":"Gone","link":32009},
          "not an item",
          {"title":"Quit","action":"quit","enabled":false}]}],
      "menus":[
          {"link":32001,"title":"File","items":[
              {"title":"Open","method":"OpenIt","parameter":"p1","startNewProcess":true,
               "executeWithoutValidating":true,"shortcutKey":"O","visible":false},
              {"title":"More","link":32002}]},
          {"link":32002,"title":"More","items":[{"title":"Back","link":32001},{"title":"Deep"}]},
          {"link":32002,"title":"Twice","items":[{"title":"Lost"}]},
          {"title":"NoNumber","items":[]},
          12]})");
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    ASSERT_TRUE(bars);
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    // Bars and stored menus are found by separate numbers: a bar by its "id", here 5, and a menu
    // by its "link", as 32001 below.
    VRefPtr<VTreeMenu> main = AdoptRef(manager->GetVTreeMenu(bars->GetTreeMenuRefFrom8ZID(5)));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetName().ToStdString(), "Main");
    EXPECT_EQ(MenuTitles(main.Get()), "File;Edit;Gone;;Quit;") << "an entry that is no object is an empty item";

    VTreeMenu* file = main->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(MenuTitles(file), "Open;More;");
    const VTreeMenuItem& open = *file->GetMenuItemAt(1);
    EXPECT_EQ(open.GetText(kMenuItem_ProcName).ToStdString(), "OpenIt");
    EXPECT_EQ(open.GetText(kMenuItem_ItemRef).ToStdString(), "p1");
    EXPECT_EQ(open.GetLong(kMenuItem_StartNewProcess), 1);
    EXPECT_EQ(open.GetLong(kMenuItem_ExecuteWithoutValidating), 1);
    EXPECT_EQ(open.GetMenuItemKey().ToStdString(), "O");
    // A shortcut key without shortcutAccel is kept but sets no modifier when read. The writer
    // treats this differently: it adds the accel flag to a one-character key.
    EXPECT_EQ(open.GetLong(kMenuItem_Modifiers), 0);
    EXPECT_EQ(open.GetLong(kMenuItem_Visible, 1), 0);
    VTreeMenu* more = file->GetMenuItemAt(2)->GetSubMenu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(MenuTitles(more), "Back;Deep;") << "the first menu of a number is kept";
    // Main opens File and File opens More, so More's link to 32001 would lead back to a menu that
    // is still open on this path. The item stays, without a submenu.
    EXPECT_FALSE(more->GetMenuItemAt(1)->HasSubMenu()) << "a link back into File would make a ring";

    VTreeMenu* edit = main->GetMenuItemAt(2)->GetSubMenu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(MenuTitles(edit), "Copy;;Styled;");
    const VTreeMenuItem& copy = *edit->GetMenuItemAt(1);
    EXPECT_EQ(copy.GetText(kMenuItem_StandardActionName).ToStdString(), "copy");
    // The modifiers are a sum of bits: accel and shift together give 1 + 4.
    EXPECT_EQ(copy.GetLong(kMenuItem_Modifiers), 1 + 4);
    EXPECT_TRUE(edit->GetMenuItemAt(2)->IsSeparator());
    const VTreeMenuItem& styled = *edit->GetMenuItemAt(3);
    // Bold and underline each add their bit; the third style, italic, is not set in this item.
    EXPECT_EQ(styled.GetLong(kMenuItem_Style), 1 + 4);
    EXPECT_EQ(styled.GetCheckState(), 2);
    EXPECT_EQ(styled.GetText(kMenuItem_CheckedStr).ToStdString(), "*");
    EXPECT_FALSE(main->GetMenuItemAt(3)->HasSubMenu());
    // Quit stands at position 5 because the plain text before it took position 4 as an empty item.
    EXPECT_FALSE(main->GetMenuItemAt(5)->IsEnabled());
    EXPECT_TRUE(main->GetMenuItemAt(1)->IsEnabled());

    VRefPtr<VTreeMenu> stored = AdoptRef(manager->GetVTreeMenu(bars->GetTreeMenuRefFromDistantID(32001)));
    // The link shares the stored menu itself and makes no copy, so a change made through the bar
    // is a change to the stored menu.
    EXPECT_EQ(stored.Get(), file);
    // The inline Edit submenu, the second menu numbered 32002 and the menu without a number add no
    // reference of their own.
    EXPECT_EQ(bars->GetMenuReferences().size(), 3u) << "one bar and the two numbered menus";

    const VString fileReference = file->GetReference();
    (void)Write("menus.json", R"({"bars":[{"id":5,"name":"Main","items":[{"title":"Only"}]}]})");
    // The same file object is used again; it names a path, and the text behind that path has just
    // been replaced.
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    // The variable "stored" still keeps the old File menu alive, so the empty result shows that
    // the manager forgot the reference, not merely that the menu was destroyed.
    EXPECT_EQ(VRefPtr<VTreeMenu>(AdoptRef(manager->GetVTreeMenu(fileReference))).Get(), nullptr);
    bars = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    main = AdoptRef(manager->GetVTreeMenu(bars->FindMenuBar(VString("Main"))));
    EXPECT_EQ(MenuTitles(main.Get()), "Only;");
}

namespace {

// The getter installed below captures nothing, so it reaches the test's logger through this
// pointer. The pointer does not own the logger and has to be cleared before the logger goes.
VLogger* sDesignListsLogger = nullptr;

}   // namespace

// A stored menu that links to itself, and two that link to each other:
// the bar shows, each ring is left open where it closes and logged once.
TEST_F(DesignListsTest, MenusLinkingInRingsShowTheBarAndLogTheRing)
{
    VRefPtr<VLogger> logger = AdoptRef(new VLogger());
    VRefPtr<VCaptureLogOutput> capture = AdoptRef(new VCaptureLogOutput());
    logger->AddOutput(capture.Get());
    sDesignListsLogger = logger.Get();
    // The logger has to be in place before the load, as the rings are found and reported while the
    // menus are being read.
    SetApplicationLoggerGetter([]() -> ILogger* { return sDesignListsLogger; });
    // Two rings: 32000 links to itself, and 32001 leads to 32002, which leads back to 32001.
    auto menus = Write("menus.json", R"({
      "bars":[{"id":1,"name":"Main","items":[{"title":"Self","link":32000},{"title":"Pair","link":32001}]}],
      "menus":[
          {"link":32000,"title":"Self","items":[{"title":"Again","link":32000},{"title":"Plain"}]},
          {"link":32001,"title":"A","items":[{"title":"To B","link":32002}]},
          {"link":32002,"title":"B","items":[{"title":"To A","link":32001}]}]})");
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    ASSERT_TRUE(bars);
    VRefPtr<VTreeMenu> main =
        AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(bars->GetTreeMenuRefFrom8ZID(1)));
    ASSERT_TRUE(main);
    VTreeMenu* self = main->GetMenuItemAt(1)->GetSubMenu();
    ASSERT_NE(self, nullptr);
    // The bar's own link into the menu opens; only the link inside it that points back stays
    // closed.
    EXPECT_FALSE(self->GetMenuItemAt(1)->HasSubMenu());
    VTreeMenu* a = main->GetMenuItemAt(2)->GetSubMenu();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->GetMenuItemAt(1)->HasSubMenu());
    // From A the way to B is open, and B's link to A is the one left closed. The pair is cut at a
    // single place, so both menus still show.
    EXPECT_FALSE(a->GetMenuItemAt(1)->GetSubMenu()->GetMenuItemAt(1)->HasSubMenu());
    size_t rings = 0;
    for (const std::string& line : capture->GetLines())
        if (line.find("links back") != std::string::npos)
            ++rings;
    EXPECT_EQ(rings, 2u);
    // The bar shows with both menus.
    VMenuBuilder builder;
    // Building walks down through the submenus, which comes to an end only because the rings were
    // cut during the load.
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(*main));
    ASSERT_EQ(shown->GetCount(), 2u);
    ASSERT_NE(shown->GetItem(0)->GetSubMenu(), nullptr);
    // The cut item is still shown as a plain entry, so the menu keeps both of its items.
    EXPECT_EQ(shown->GetItem(0)->GetSubMenu()->GetCount(), 2u);
    // The getter is process-wide and the logger is local to this test, so it is taken out before
    // the logger is destroyed; later tests would otherwise log through a dead pointer.
    SetApplicationLoggerGetter(nullptr);
    sDesignListsLogger = nullptr;
}

namespace {

// Returns the file byte for byte, line breaks and blanks included, so two results can be compared
// as an exact match. A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& inPath)
{
    std::ifstream in(inPath);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}   // namespace

// A project's menus file written back by the menu list: the bars and menus
// in the given orders, each item with only what differs from a new item
// (one-character shortcuts take the command key), links in place of the
// menus they open. Read again and written again, it is the same file.
TEST_F(DesignListsTest, TheMenusFileIsWrittenBackAndReadsTheSame)
{
    ASSERT_EQ(::mkdir((fRoot + "Project").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((fRoot + "Project/Sources").c_str(), 0755), 0);
    std::ofstream(fRoot + "Project/Menus.8ZProject") << "{}";
    VFile project(VFilePath(VString((fRoot + "Project/Menus.8ZProject").c_str())));
    ASSERT_TRUE(fDatabase._Init_Project(&project));
    const std::string path = fRoot + "Project/Sources/menus.json";
    // Properties are given in another order than the writer uses, and Copy has no shortcutAccel,
    // so the first writing is expected to differ from this text.
    auto menus = Write("Project/Sources/menus.json", R"({
      "bars":[{"id":5,"name":"Main","picture":"/RESOURCES/bar.png","items":[
          {"title":"File","link":32001},
          {"title":"Edit","subMenu":{"title":"Edit","items":[
              {"title":"Copy","action":"copy","shortcutKey":"C","shortcutShift":true},
              {"title":"Find","shortcutKey":"F3"},
              {"isSeparator":true},
              {"title":"Styled","fontStyle":"italic","fontWeight":"bold","textDecoration":"underline",
               "state":"mixed","mark":"*","icon":"/RESOURCES/i.png"}]}},
          {"title":"Quit","action":"quit","enabled":false,"visible":false}]}],
      "menus":[
          {"link":32001,"title":"File","items":[
              {"title":"Open","method":"OpenIt","parameter":"p1","startNewProcess":true,
               "executeWithoutValidating":true,"state":"checked"}]},
          {"link":32002,"title":"Empty","items":[]}]})");
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    ASSERT_TRUE(list);
    // The list is captured by reference and the menus are looked up inside, so after each reload
    // the same function saves the newly read list and trees.
    auto save = [&] {
        std::vector<VRefPtr<VTreeMenu>> bars, stored;
        for (const VString& reference : list->GetMenuBarReferences())
            bars.push_back(AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference)));
        // The order of this vector becomes the order of "menus" in the file; the bars keep the
        // order the list gives.
        for (int32_t number : {32001, 32002})
            stored.push_back(AdoptRef(
                VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->GetTreeMenuRefFromDistantID(number))));
        return list->SaveToJSON(bars, stored);
    };
    ASSERT_TRUE(save());
    const std::string written = ReadText(path);
    EXPECT_EQ(std::system(("python3 -m json.tool '" + path + "' >/dev/null 2>&1").c_str()), 0)
        << "Python's JSON tool reads the written file";
    // Takes out blanks, line breaks and tabs, so that the comparison ignores layout but still sees
    // the order of the properties. It also strips blanks inside texts, which does no harm as both
    // sides go through it.
    auto squeeze = [](std::string inText) {
        inText.erase(
            std::remove_if(inText.begin(), inText.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }),
            inText.end());
        return inText;
    };
    // Copy gains shortcutAccel because its key "C" is one character long, while Find with "F3"
    // does not. Values that equal those of a new item are left out.
    EXPECT_EQ(squeeze(written), squeeze(R"({"bars":[{"id":5,"name":"Main","picture":"/RESOURCES/bar.png","items":[
                  {"title":"File","link":32001},
                  {"title":"Edit","subMenu":{"title":"Edit","items":[
                      {"title":"Copy","shortcutShift":true,"shortcutAccel":true,"shortcutKey":"C","action":"copy"},
                      {"title":"Find","shortcutKey":"F3"},
                      {"isSeparator":true},
                      {"title":"Styled","fontStyle":"italic","fontWeight":"bold","textDecoration":"underline",
                       "icon":"/RESOURCES/i.png","state":"mixed","mark":"*"}]}},
                  {"title":"Quit","enabled":false,"visible":false,"action":"quit"}]}],
              "menus":[
                  {"link":32001,"title":"File","items":[
                      {"title":"Open","state":"checked","method":"OpenIt","startNewProcess":true,
                       "executeWithoutValidating":true,"parameter":"p1"}]},
                  {"link":32002,"title":"Empty","items":[]}]})"));

    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    list = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    VRefPtr<VTreeMenu> main =
        AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->GetTreeMenuRefFrom8ZID(5)));
    ASSERT_TRUE(main);
    const VTreeMenuItem* copy = main->GetMenuItemAt(2)->GetSubMenu()->GetMenuItemAt(1);
    EXPECT_EQ(copy->GetLong(kMenuItem_Modifiers), 5) << "shift and the command key read back";
    ASSERT_TRUE(save());
    // This compares without squeezing: from the first written file on, reading and writing again
    // must reproduce every byte.
    EXPECT_EQ(ReadText(path), written);

    // Edited, written and read again: the edits come back, and a second
    // writing gives the same file.
    VTreeMenu* edit = main->GetMenuItemAt(2)->GetSubMenu();
    // The edits are made on the tree that the manager holds, so the save finds them by looking up
    // the bar's reference.
    edit->GetMenuItemAt(2)->SetMenuItemTitle(VString("Find again"));
    edit->GetMenuItemAt(2)->SetMenuItemKey(VString("G"));
    edit->GetMenuItemAt(1)->SetMenuItemEnable(false);
    VRefPtr<VTreeMenuItem> added = AdoptRef(new VTreeMenuItem(VString("Recent")));
    // Only the number of the linked menu is set here. The submenu itself is attached when the
    // written file is loaded again, which is checked further down.
    added->SetDistantMenuID(32002);
    (void)edit->InsertMenuItem(edit->GetMenuItemCount(), added.Get());
    ASSERT_TRUE(save());
    const std::string edited = ReadText(path);
    EXPECT_EQ(std::system(("python3 -m json.tool '" + path + "' >/dev/null 2>&1").c_str()), 0);
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    list = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    main = AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(list->GetTreeMenuRefFrom8ZID(5)));
    ASSERT_TRUE(main);
    edit = main->GetMenuItemAt(2)->GetSubMenu();
    // Inserting at a position equal to the count appends, so the four items become five and the
    // new one is the last.
    ASSERT_EQ(edit->GetMenuItemCount(), 5);
    EXPECT_EQ(edit->GetMenuItemAt(2)->GetMenuItemTitle().ToStdString(), "Find again");
    EXPECT_EQ(edit->GetMenuItemAt(2)->GetMenuItemKey().ToStdString(), "G");
    EXPECT_FALSE(edit->GetMenuItemAt(1)->IsEnabled());
    EXPECT_EQ(edit->GetMenuItemAt(5)->GetDistantMenuID(), 32002);
    ASSERT_NE(edit->GetMenuItemAt(5)->GetSubMenu(), nullptr) << "the link opens the stored menu";
    EXPECT_EQ(edit->GetMenuItemAt(5)->GetSubMenu()->GetMenuDistantName().ToStdString(), "Empty");
    ASSERT_TRUE(save());
    EXPECT_EQ(ReadText(path), edited);

    // Without a project nothing is written.
    V8ZDatabase plain;
    VMenuList loose(&plain);
    // With no project there is no file to write, so saving and unlocking both fail and the list
    // counts as locked.
    EXPECT_FALSE(loose.SaveToJSON({}, {}));
    EXPECT_TRUE(loose.IsLocked());
    EXPECT_FALSE(loose.Unlock());

    // Locked while the file cannot be written; unlocked on request. No
    // file yet: locked only when the project cannot be written.
    EXPECT_FALSE(list->IsLocked());
    // Taking away the write permission of the file is enough to lock the list; Unlock gives the
    // permission back.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(list->IsLocked());
    EXPECT_TRUE(list->Unlock());
    EXPECT_FALSE(list->IsLocked());
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(list->IsLocked());
}

// Menu references are "|MR|" and a run-wide number on twelve digits, in the
// order the menus were made; the numbers new menus and bars take are drawn
// from what every list of the database has in use, so two lists of one
// database never hand out one number twice.
TEST_F(DesignListsTest, ReferencesAndNewNumbersAreUniqueAcrossListsOfADatabase)
{
    // The two numbers leave 32001 free between them, which the number checks below rely on.
    auto menus = Write("menus.json", R"({"bars":[],"menus":[
        {"link":32000,"title":"A","items":[]},{"link":32002,"title":"B","items":[]}]})");
    LoadProjectDesignLists(&fDatabase, nullptr, menus.Get());
    VRefPtr<VMenuList> own = AdoptRef(VMenuList::RetainMenuList(&fDatabase));
    ASSERT_TRUE(own);
    const std::vector<VString> references = own->GetMenuReferences();
    ASSERT_EQ(references.size(), 2u);
    for (const VString& reference : references) {
        const std::string text = reference.ToStdString();
        // Sixteen characters: four for the "|MR|" prefix and twelve digits.
        EXPECT_EQ(text.size(), 16u) << text;
        EXPECT_EQ(text.substr(0, 4), "|MR|");
        EXPECT_EQ(text.find_first_not_of("0123456789", 4), std::string::npos) << text;
    }
    // The digits have a fixed width, so comparing the texts gives the same order as comparing the
    // numbers.
    EXPECT_LT(references[0].ToStdString(), references[1].ToStdString());
    const VString made = VTreeMenuManager::GetTreeMenuManager()->Command8Z_CreateMenu(VString());
    EXPECT_LT(references[1].ToStdString(), made.ToStdString());
    // This menu was made through the manager and belongs to no list of the database, so it is
    // released by hand.
    VTreeMenuManager::GetTreeMenuManager()->Command8Z_ReleaseMenu(made);

    // A second list on the same database that has read no menus itself, so whatever it knows of
    // used numbers comes from what the database's lists share.
    VRefPtr<VMenuList> other = AdoptRef(new VMenuList(&fDatabase));
    EXPECT_EQ(own->GetNewMenuId(), 32001);
    // 32001 was just handed to the first list, although no menu has it yet, and 32002 is taken by
    // a loaded menu, so the next free number is 32003.
    EXPECT_EQ(other->GetNewMenuId(), 32003);
    EXPECT_EQ(own->GetNewMenuBarId(), 1);
    EXPECT_EQ(other->GetNewMenuBarId(), 2);
    // Another database draws its own numbers.
    V8ZDatabase second;
    VMenuList apart(&second);
    EXPECT_EQ(apart.GetNewMenuBarId(), 1);
    // With nothing in use, the numbers of this database start from the bottom: 1 for bars and
    // 32000 for menus.
    EXPECT_EQ(apart.GetNewMenuId(), 32000);
}
