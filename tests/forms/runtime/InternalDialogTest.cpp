// The internal dialog interface over a built-in dialogs' base of the
// test's own (two components in a temporary resources folder) and the
// shipped one: records, opening, the modal loop played one user action at
// a time by a scripted presenter, variables, arrays, objects, batches,
// palettes, external areas and the remembered window bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "forms/objects/framed/VTreeTools.h"
#include "forms/runtime/VDial8Z.h"
#include "values/VTree.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/XMacEvent.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/support/StepPresenter.h"

using namespace ovak;

namespace {

constexpr const char* kChooseForm = R"({
  "name": "Choose",
  "windowTitle": "Choose a name",
  "variables": {"vName": ""},
  "objects": [
    {"name": "eName", "type": "input", "variable": "vName"},
    {"name": "lItems", "type": "list", "variable": "aItems"},
    {"name": "tHelp", "type": "text", "title": "Pick one"},
    {"name": "area1", "type": "plugin"},
    {"name": "bAdd", "type": "button", "title": "Add", "action": "add"},
    {"name": "bOK", "type": "button", "title": "OK", "action": "accept"},
    {"name": "bCancel", "type": "button", "title": "Cancel", "action": "cancel"}
  ]
})";

class InternalDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dial8z-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        WriteForm("A Tools", "Choose", kChooseForm);
        // The second component also has a "Choose": the first one wins.
        WriteForm("B Other", "Choose", R"({"name": "Choose", "windowTitle": "Other"})");
        WriteForm("B Other", "Only", R"({"name": "Only"})");
        // One form of a fixed size, one that resizes: an OK button each.
        WriteForm("A Tools", "Fixed",
                  R"({"name": "Fixed", "objects": [{"name": "bOK", "type": "button", "action": "accept"}]})");
        WriteForm("A Tools", "Grows",
                  R"({"name": "Grows", "resizable": true,)"
                  R"( "objects": [{"name": "bOK", "type": "button", "action": "accept"}]})");
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((fRoot + "/").c_str()))));
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fBase);
        fPreviousBase = gDatabase_dial8z;
        gDatabase_dial8z = fBase.Get();
    }
    void TearDown() override
    {
        gDatabase_dial8z = fPreviousBase;
        std::filesystem::remove_all(fRoot);
    }
    void WriteForm(const std::string& inComponent, const std::string& inForm, const char* inText)
    {
        const std::string folder = fRoot + "/Internal Components/" + inComponent + "/Forms";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/" + inForm + ".json") << inText;
    }
    Dial8ZRec* OpenChoose()
    {
        Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("Choose"));
        if (record == nullptr)
            return nullptr;
        Dial8ZSetString(record, VString("vName"), VString("Ann"));
        Dial8ZNewArrayString(record, VString("aItems"));
        for (const char* item : {"red", "green", "blue"})
            Dial8ZSetArrayString(record, VString("aItems"), -1, VString(item));
        return NewDial8Zstr(VString(), VRect{}, 1, 5, 0, nullptr, record, false, 0);
    }

    std::string fRoot;
    VRefPtr<V8ZDatabase_dial8z> fBase;
    V8ZDatabase_dial8z* fPreviousBase = nullptr;
};

std::vector<std::string> sCycles;

int32_t RecordCycle(Dial8ZRec*, Event8ZRecord*, const VString& inObject, int32_t inFormEvent, bool inModified)
{
    sCycles.push_back(std::to_string(inFormEvent) + " " + inObject.ToStdString() + (inModified ? " modified" : ""));
    return 0;
}

}   // namespace

TEST_F(InternalDialogTest, TheModalLoopReturnsEachHitObjectAndGivesBackTheEditedValues)
{
    StepPresenter user;
    Dial8ZRec* record = OpenChoose();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->IsClosed());
    ASSERT_EQ(user.fOpened, std::vector<std::string>{"Choose Ann 3"});
    // A modal dialog of kind 5: level 4, options 1 | 8, the form's title.
    EXPECT_EQ(record->GetWindowSpec().fLevel, 4);
    EXPECT_EQ(record->GetWindowSpec().fOptions, 9u);
    EXPECT_EQ(record->GetWindowSpec().fTitle.ToStdString(), "Choose a name");

    user.fSteps.push_back([](V8ZDialog* d) {
        d->SetString(VString("vName"), VString("Bob"), true);
        d->DoObjectEdited(VString("eName"));
    });
    user.fSteps.push_back([](V8ZDialog* d) {
        d->SetArraySelection(VString("aItems"), 2);
        d->DoObjectEdited(VString("lItems"));
    });
    user.Click("tHelp");   // bound to no variable: the hit is named by the object
    user.Click("bAdd");
    user.fSteps.push_back([](V8ZDialog* d) { d->DoWindowResized(); });
    user.Click("bOK");

    sCycles.clear();
    std::vector<std::string> hits;
    VString last;
    bool cancelled = true;
    int calls = 0;
    while (!ModalDial8ZWithProcPtr(record, last, cancelled, &RecordCycle) && ++calls < 20)
        hits.push_back(last.ToStdString());
    hits.push_back(last.ToStdString());
    EXPECT_EQ(hits, (std::vector<std::string>{"vName", "aItems", "tHelp", "bAdd", "+++", "bOK"}));
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(VarSelected(last, VString("bok")));
    EXPECT_FALSE(VarSelected(VString(), VString("bOK")));
    EXPECT_EQ(Dial8ZGetString(record, VString("vName")).ToStdString(), "Bob");
    EXPECT_EQ(Dial8ZGetLong(record, VString("aItems")), 2);
    EXPECT_EQ(Dial8ZGetString(record, VString("aItems")).ToStdString(), "green");
    EXPECT_EQ(Dial8ZGetLastObject(record).ToStdString(), "bOK");
    // The callback heard each user action with its form event.
    EXPECT_EQ(sCycles, (std::vector<std::string>{"20 vName modified", "20 aItems modified", "4 tHelp", "4 bAdd", "29 ",
                                                 "4 bOK"}));
    CloseDial8Z(record, false);
}

TEST_F(InternalDialogTest, DialogsEndCancelledHeadlessWithNobodyToAnswerOrOnCancel)
{
    struct Case {
        const char* name;
        bool headless;
        const char* click;   // null: no user action queued
        int played;
        const char* last;
    };
    for (const Case& c : {Case{"headless", true, "bOK", 0, ""}, Case{"nobody", false, nullptr, 1, ""},
                          Case{"cancel button", false, "bCancel", 1, "bCancel"}}) {
        SCOPED_TRACE(c.name);
        StepPresenter user;
        user.fHeadless = c.headless;
        Dial8ZRec* record = OpenChoose();
        ASSERT_NE(record, nullptr);
        if (c.click != nullptr)
            user.Click(c.click);
        VString last;
        bool cancelled = false;
        EXPECT_TRUE(ModalDial8ZWithProcPtr(record, last, cancelled, nullptr));
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(user.fPlayed, c.played);
        EXPECT_EQ(last.ToStdString(), c.last);
        CloseDial8Z(record, false);
    }
}

TEST_F(InternalDialogTest, RecordsComeFromTheFirstComponentHoldingTheForm)
{
    StepPresenter user;
    Dial8ZRec* choose = NewEmptyDial8ZForComponent(VString("Choose"));
    ASSERT_NE(choose, nullptr);
    VString component;
    choose->GetDatabase()->GetName(component, true);
    EXPECT_EQ(component.ToStdString(), "A Tools");
    Dial8ZRec* only = NewEmptyDial8ZForComponent(VString("Only"));
    ASSERT_NE(only, nullptr);
    only->GetDatabase()->GetName(component, true);
    EXPECT_EQ(component.ToStdString(), "B Other");
    EXPECT_EQ(NewEmptyDial8ZForComponent(VString("Missing")), nullptr);
    // A record on the base opens the form found in its components; an
    // unknown form leaves it unopened.
    Dial8ZRec* empty = NewDial8Zstr(VString("Missing"), VRect{}, 1, 5, 0, nullptr, nullptr, false, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsClosed());
    EXPECT_EQ(empty->GetDialog(), nullptr);
    Dial8ZRec* opened = NewDial8Zstr(VString("Choose"), VRect{0, 0, 300, 200}, 3, 720, 4, nullptr, nullptr, false, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->IsClosed());
    // Kind 720 of a palette (type 3): kind 2 without a title, level 2.
    EXPECT_EQ(opened->GetWindowSpec().fKind, 2);
    EXPECT_TRUE(opened->GetWindowSpec().fTitle.IsEmpty());
    EXPECT_EQ(opened->GetWindowSpec().fLevel, 2);
    EXPECT_EQ(opened->GetWindowSpec().fOptions, 2u | 4u | 8u);
    EXPECT_FALSE(opened->IsMenuBarPushed());
    for (Dial8ZRec* r : {choose, only, empty, opened})
        CloseDial8Z(r, false);
}

TEST_F(InternalDialogTest, ArraysSetAtValidIndexesAndAppendOtherwise)
{
    Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("Choose"));
    ASSERT_NE(record, nullptr);
    const VString longs("aLongs");
    Dial8ZNewArrayLong(record, longs);
    for (int32_t v : {10, 20, 30})
        Dial8ZSetArrayLong(record, longs, -1, v);
    V8ZDialog* dialog = record->GetDialog();
    Dial8ZSetArrayLong(record, longs, 4, 40);   // past the end: appended
    Dial8ZSetArrayLong(record, longs, 0, 5);    // element 0 is an element of its own
    Dial8ZSetArrayLong(record, longs, 3, 33);
    EXPECT_EQ(dialog->GetArraySize(longs), 4);
    std::vector<std::string> values;
    for (int32_t i = 0; i <= 4; ++i)
        values.push_back(Dial8ZGetArrayString(record, longs, i).ToStdString());
    EXPECT_EQ(values, (std::vector<std::string>{"5", "10", "20", "33", "40"}));
    EXPECT_TRUE(Dial8ZGetArrayString(record, longs, 9).IsEmpty());
    Dial8ZDeleteArrayElems(record, longs, 2, 2);
    EXPECT_EQ(dialog->GetArraySize(longs), 2);
    EXPECT_EQ(Dial8ZGetArrayString(record, longs, 2).ToStdString(), "40");

    const VString flags("aFlags");
    Dial8ZNewArrayBoolean(record, flags);
    for (int i = 0; i < 20; ++i)
        Dial8ZSetArrayBoolean(record, flags, -1, false);
    Dial8ZSetArrayBoolean(record, flags, 9, true);
    VJSONValue nine, ten;
    ASSERT_TRUE(dialog->GetArrayElement(flags, 9, nine));
    ASSERT_TRUE(dialog->GetArrayElement(flags, 10, ten));
    EXPECT_TRUE(nine.IsTrue());
    EXPECT_FALSE(ten.IsTrue());
    EXPECT_EQ(dialog->GetArraySize(flags), 20);

    // The current element of an array is its long value.
    Dial8ZSetLong(record, longs, 2);
    EXPECT_EQ(Dial8ZGetArrayCurrentIndex(record, longs), 2);
    EXPECT_EQ(Dial8ZGetString(record, longs).ToStdString(), "40");
    Dial8ZSetLong(record, longs, 7);   // no such element: none current
    EXPECT_EQ(Dial8ZGetLong(record, longs), 0);
    // Unknown names read as nothing.
    EXPECT_EQ(Dial8ZGetLong(record, VString("nothing")), 0);
    EXPECT_TRUE(Dial8ZGetString(record, VString("nothing")).IsEmpty());
    EXPECT_TRUE(Dial8ZGetStr(record, VString("nothing")).IsEmpty());
    CloseDial8Z(record, false);
}

TEST_F(InternalDialogTest, ObjectsBatchesAndEnablingChangeOnlyWhatTheyName)
{
    Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("Choose"));
    ASSERT_NE(record, nullptr);
    V8ZDialog* dialog = record->GetDialog();
    const uint32_t shown = record->GetRedisplayCount();
    Dial8ZSetEnable(record, VString("vName"), false);
    Dial8ZSetEnable(record, VString("vName"), false);
    EXPECT_EQ(record->GetRedisplayCount(), shown + 1);   // the second call wrote nothing
    EXPECT_FALSE(Dial8ZGetEnable(record, VString("vName")));
    EXPECT_FALSE(dialog->GetEnabled(VString("eName"), false));

    Dial8ZMarkVar(record);
    Dial8ZMarkVar(record);
    Dial8ZRestoreVarMinUpd(record);
    EXPECT_EQ(record->GetRedisplayCount(), shown + 1);
    Dial8ZRestoreVarMinUpd(record);
    EXPECT_EQ(record->GetRedisplayCount(), shown + 2);
    EXPECT_EQ(record->GetMarkCount(), 0);

    // Limits only on entry objects; three states only on active objects.
    Dial8ZSetMinMaxLimit(record, VString("vName"), 3, true);
    Dial8ZSetMinMaxLimit(record, VString("aItems"), 3, true);
    VJSONValue value;
    EXPECT_TRUE(dialog->GetObjectAttribute(VString("eName"), false, VString("min"), value));
    EXPECT_EQ(value.GetNumber(), 3);
    EXPECT_FALSE(dialog->GetObjectAttribute(VString("lItems"), false, VString("min"), value));
    Dial8ZSetEntryFilter(record, VString("vName"), VString("&9"));
    EXPECT_TRUE(dialog->GetObjectAttribute(VString("eName"), false, VString("entryFilter"), value));

    Dial8ZShowHideObj(record, VString("bAdd"), false);
    EXPECT_FALSE(dialog->GetVisible(VString("bAdd"), false));
    Dial8ZSetObjectTitle(record, VString("bOK"), false, VString("Done"));
    VString title;
    ASSERT_TRUE(dialog->GetTitle(VString("bOK"), false, title));
    EXPECT_EQ(title.ToStdString(), "Done");
    // A name that designates nothing changes nothing.
    Dial8ZSetEnable(record, VString("nothing"), false);
    Dial8ZShowHideVar(record, VString("nothing"), false);
    EXPECT_EQ(record->GetRedisplayCount(), shown + 2);

    // Pages given before the opening are kept for it.
    Dial8ZGotoPage(record, 1);
    EXPECT_EQ(Dial8ZGetCurrentPage(record), 1);
    CloseDial8Z(record, false);
}

namespace {

std::vector<std::string> sPaletteCalls;
Dial8ZRec* sToClose = nullptr;

int32_t PaletteA(Dial8ZRec*, Event8ZRecord* inEvent)
{
    sPaletteCalls.push_back(inEvent == nullptr ? "A idle" : "A event");
    if (sToClose != nullptr)
        DeinitDial8Z(sToClose);   // closes the other palette in its turn
    return 1;
}

int32_t PaletteB(Dial8ZRec*, Event8ZRecord*)
{
    sPaletteCalls.push_back("B idle");
    return 1;
}

void AreaProc(Event8ZRecord*, void*) {}

}   // namespace

TEST_F(InternalDialogTest, PalettesLeaveTheListWhenClosedAndIdleOnlyWhileListed)
{
    StepPresenter user;
    Dial8ZRec* a = NewDial8Zstr(VString("Choose"), VRect{}, 3, 5, 0, nullptr, nullptr, false, 0);
    Dial8ZRec* b = NewDial8Zstr(VString("Only"), VRect{}, 3, 5, 0, nullptr, nullptr, false, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t stamp = GetDial8ZPaletteStamp();
    AddDial8ZPalette(b, &PaletteB);
    AddDial8ZPalette(a, &PaletteA);   // at the head: called first
    EXPECT_EQ(GetDial8ZPaletteStamp(), stamp + 2);
    sPaletteCalls.clear();
    IdleDial8ZPalettes();
    EXPECT_EQ(sPaletteCalls, (std::vector<std::string>{"A idle", "B idle"}));

    sPaletteCalls.clear();
    sToClose = b;
    IdleDial8ZPalettes();
    sToClose = nullptr;
    EXPECT_EQ(sPaletteCalls, (std::vector<std::string>{"A idle"}));
    EXPECT_FALSE(FindDial8ZPalette(b));
    EXPECT_TRUE(b->IsClosed());
    const uint32_t closed = GetDial8ZPaletteStamp();
    DeinitDial8Z(b);   // a second close does nothing
    EXPECT_EQ(GetDial8ZPaletteStamp(), closed);

    Event8ZRecord event;
    event.what = 3;
    EXPECT_EQ(Dial8ZCall8ZEventProc(a, &event), 1);
    CloseDial8Z(a, false);
    EXPECT_FALSE(FindDial8ZPalette(a));
    CloseDial8Z(b, false);
}

TEST_F(InternalDialogTest, AnExternalAreaVariableHoldsAHandleNeverTheAddress)
{
    Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("Choose"));
    ASSERT_NE(record, nullptr);
    int data = 0;
    EXPECT_TRUE(Dial8ZSetExternalArea(record, VString("area1"), &AreaProc, &data, 1));
    EXPECT_FALSE(Dial8ZSetExternalArea(record, VString("area1"), &AreaProc, nullptr, 0));   // no data: variable only
    EXPECT_FALSE(Dial8ZSetExternalArea(record, VString("bOK"), &AreaProc, &data, 0));       // not an area
    const double unicode = Dial8ZGetReal(record, VString("area1$"));
    const double pascal = Dial8ZGetReal(record, VString("area1#"));
    EXPECT_EQ(unicode, 1);
    EXPECT_EQ(pascal, 2);
    void* given = nullptr;
    int32_t mode = -1;
    EXPECT_EQ(record->GetExternalAreaProc(int64_t(unicode), &given, &mode), &AreaProc);
    EXPECT_EQ(given, &data);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(record->GetExternalAreaProc(int64_t(reinterpret_cast<intptr_t>(&AreaProc))), nullptr);
    VJSONValue calling;
    ASSERT_TRUE(record->GetDialog()->GetObjectAttribute(VString("area1"), false, VString("callingMode"), calling));
    EXPECT_EQ(calling.GetNumber(), 1);
    CloseDial8Z(record, false);
}

// Where the user leaves a dialog's window is where its form opens next
// time: the window side gives the dialog its bounds as the window goes,
// closing the record keeps them in the user's geometry file of the form
// (in the component's folder of the window bounds folder), and the next
// opening without a rectangle of its own takes them, unless shift alone is
// held. Palettes and dialogs that never had a window remember nothing.
TEST_F(InternalDialogTest, ADialogOpensWhereTheUserLeftItsWindowLastTime)
{
    namespace fs = std::filesystem;
    const VRect left{40, 60, 320, 210};
    StepPresenter user;
    auto open = [&](const char* inForm, int16_t inType, const VRect& inRect = VRect{}) {
        return NewDial8Zstr(VString(inForm), inRect, inType, 5, 0, nullptr, nullptr, false, 0);
    };
    // The window moved and resized by the user, then OK.
    auto runAndLeave = [&](Dial8ZRec* ioRecord, const VRect& inBounds) {
        user.fSteps.push_back([inBounds](V8ZDialog* d) {
            d->SetWindowBounds(inBounds);
            d->DoObjectAction(VString("bOK"));
        });
        VString last;
        bool cancelled = false;
        while (!ModalDial8ZWithProcPtr(ioRecord, last, cancelled, nullptr)) {
        }
        CloseDial8Z(ioRecord, false);
    };

    Dial8ZRec* first = open("Choose", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetWindowSpec().fRememberedBounds);
    EXPECT_TRUE(first->GetDialog()->GetWindowBounds().IsEmpty());
    runAndLeave(first, left);

    // The file of a component's form lies in that component's folder.
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    std::vector<std::string> files;
    fs::path component;
    for (const auto& entry : fs::recursive_directory_iterator(config))
        if (entry.path().filename() == "Choose.json") {
            component = entry.path().parent_path().parent_path();
            files.push_back(component.filename().string() + "/" + entry.path().parent_path().filename().string());
        }
    EXPECT_EQ(files, std::vector<std::string>{"A Tools/[projectForm]"});
    // The other tests open their dialogs where their forms place them.
    struct Forget {
        fs::path fFolder;
        ~Forget()
        {
            if (!fFolder.empty())
                fs::remove_all(fFolder);
        }
    } forget{component};

    struct Case {
        const char* name;
        uint32_t modifiers;
        VRect given;
        bool remembered;
        VRect bounds;
    };
    const Case cases[] = {
        {"nothing held", 0, VRect{}, true, left},
        {"shift held: afresh", kModifier_Shift, VRect{}, false, VRect{}},
        {"shift with the shortcut key", kModifier_Shift | kModifier_Command, VRect{}, true, left},
        {"a rectangle of its own", 0, VRect{0, 0, 300, 200}, false, VRect{0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMacEvent::SetCurrentModifiers(c.modifiers);
        Dial8ZRec* again = open("Choose", 1, c.given);
        XMacEvent::SetCurrentModifiers(0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetWindowSpec().fRememberedBounds, c.remembered);
        EXPECT_EQ(again->GetWindowSpec().fBounds, c.bounds);
        // Only remembered bounds move the window; with nothing remembered
        // and no rectangle, the default placement places it.
        EXPECT_EQ(again->GetDialog()->GetWindowBounds(), c.remembered ? left : VRect{});
        const std::optional<V8ZWindowPlacement>& placed = again->GetDialog()->GetWindowPlacement();
        EXPECT_EQ(placed.has_value(), !c.remembered && c.given.IsEmpty());
        if (placed) {
            EXPECT_EQ(placed->GetHorizontalAlignment(), AL_DEFAULT);
            EXPECT_EQ(placed->GetVerticalAlignment(), AL_DEFAULT);
        }
        CloseDial8Z(again, true);   // the window kept: nothing saved
    }

    // A window left elsewhere replaces what was remembered.
    const VRect moved{90, 30, 350, 240};
    runAndLeave(open("Choose", 1), moved);
    Dial8ZRec* back = open("Choose", 1);
    EXPECT_EQ(back->GetWindowSpec().fBounds, moved);
    CloseDial8Z(back, true);

    // A palette's window and a dialog that never had one save nothing.
    Dial8ZRec* palette = open("Only", 3);
    ASSERT_NE(palette, nullptr);
    palette->GetDialog()->SetWindowBounds(left);
    CloseDial8Z(palette, false);
    CloseDial8Z(open("Only", 1), false);
    Dial8ZRec* only = open("Only", 1);
    EXPECT_FALSE(only->GetWindowSpec().fRememberedBounds);
    CloseDial8Z(only, true);
}

// Where a dialog opens, by what its window shows it at: a form that does
// not resize keeps its own width and height over the bounds remembered
// for it (only the place is taken, even off the screens), a resizable one
// takes them whole; with nothing remembered, the placement's default size
// where it has one, else the form's. A form that sets no size is as large
// as the objects of its page.
TEST_F(InternalDialogTest, RememberedBoundsResizeOnlyAFormThatResizes)
{
    namespace fs = std::filesystem;
    StepPresenter user;
    struct Case {
        const char* name;
        const char* form;
        double formWidth, formHeight;   // as laid out; 0: the form sets none
        VRect left;                     // where the user left the window; empty: opened afresh
        Dial8ZPlacement placement;
        VRect opens;
    };
    Dial8ZPlacement wide;
    wide.fDefaultWidth = 250;
    Dial8ZPlacement sized;
    sized.fDefaultWidth = 250;
    sized.fDefaultHeight = 120;
    const Case cases[] = {
        {"fixed, left larger", "Fixed", 300, 200, VRect{40, 60, 500, 400}, {}, VRect{40, 60, 300, 200}},
        {"fixed, left smaller", "Fixed", 300, 200, VRect{40, 60, 120, 80}, {}, VRect{40, 60, 300, 200}},
        {"fixed, left off the screens",
         "Fixed",
         300,
         200,
         VRect{-900, -700, 500, 400},
         {},
         VRect{-900, -700, 300, 200}},
        {"fixed, no size of its own", "Fixed", 0, 0, VRect{40, 60, 500, 400}, {}, VRect{40, 60, 180, 90}},
        {"resizable, left larger", "Grows", 300, 200, VRect{40, 60, 500, 400}, {}, VRect{40, 60, 500, 400}},
        {"resizable, left smaller", "Grows", 300, 200, VRect{40, 60, 120, 80}, {}, VRect{40, 60, 120, 80}},
        {"afresh: the form's size", "Fixed", 300, 200, VRect{}, {}, VRect{0, 0, 300, 200}},
        {"afresh: the placement's width", "Fixed", 300, 200, VRect{}, wide, VRect{0, 0, 250, 200}},
        {"afresh: the placement's size", "Grows", 300, 200, VRect{}, sized, VRect{0, 0, 250, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.fFormWidth = c.formWidth;
        user.fFormHeight = c.formHeight;
        user.fObjectsWidth = 180;
        user.fObjectsHeight = 90;
        if (!c.left.IsEmpty()) {
            Dial8ZRec* first = NewDial8Zstr(VString(c.form), VRect{}, 1, 5, 0, nullptr, nullptr, false, 0);
            ASSERT_NE(first, nullptr);
            user.fSteps.push_back([left = c.left](V8ZDialog* d) {
                d->SetWindowBounds(left);
                d->DoObjectAction(VString("bOK"));
            });
            VString last;
            bool cancelled = false;
            for (int i = 0; i < 5 && !ModalDial8ZWithProcPtr(first, last, cancelled, nullptr); ++i) {
            }
            CloseDial8Z(first, false);
        }
        XMacEvent::SetCurrentModifiers(c.left.IsEmpty() ? uint32_t(kModifier_Shift) : 0u);
        Dial8ZRec* again = NewDial8Zstr(VString(c.form), VRect{}, 1, 5, 0, &c.placement, nullptr, false, 0);
        XMacEvent::SetCurrentModifiers(0);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(user.fLaidOutModal);
        EXPECT_EQ(again->GetWindowSpec().fRememberedBounds, !c.left.IsEmpty());
        EXPECT_EQ(again->GetWindowSpec().fBounds, c.opens);
        // Only remembered bounds reach the window; opened afresh, the
        // placement's default size goes with its placement.
        EXPECT_EQ(again->GetDialog()->GetWindowBounds(), c.left.IsEmpty() ? VRect{} : c.opens);
        const std::optional<V8ZWindowPlacement>& placed = again->GetDialog()->GetWindowPlacement();
        ASSERT_EQ(placed.has_value(), c.left.IsEmpty());
        double width = 0, height = 0;
        EXPECT_EQ(placed && placed->GetDefaultWidth(width), c.left.IsEmpty() && c.placement.fDefaultWidth > 0);
        EXPECT_EQ(placed && placed->GetDefaultHeight(height), c.left.IsEmpty() && c.placement.fDefaultHeight > 0);
        if (placed && c.placement.fDefaultWidth > 0) {
            EXPECT_EQ(width, c.placement.fDefaultWidth);
        }
        if (placed && c.placement.fDefaultHeight > 0) {
            EXPECT_EQ(height, c.placement.fDefaultHeight);
        }
        CloseDial8Z(again, true);
    }

    // A floating window's form is laid out as a window of its own.
    XMacEvent::SetCurrentModifiers(kModifier_Shift);
    Dial8ZRec* floating = NewDial8Zstr(VString("Fixed"), VRect{}, 2, 5, 0, nullptr, nullptr, false, 0);
    XMacEvent::SetCurrentModifiers(0);
    ASSERT_NE(floating, nullptr);
    EXPECT_FALSE(user.fLaidOutModal);
    CloseDial8Z(floating, true);

    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(config))
        if (entry.path().filename() == "Fixed.json" || entry.path().filename() == "Grows.json")
            files.push_back(entry.path());
    for (const fs::path& file : files)
        fs::remove(file);
}

// A hierarchical list whose variable holds its reference: the first
// selected item's reference and what it holds (its text cut to 255
// characters); nothing selected, no list, or a list of another database
// gives nothing.
TEST_F(InternalDialogTest, AListVariableGivesItsFirstSelectedItem)
{
    Dial8ZRec* record = NewEmptyDial8ZForComponent(VString("Choose"));
    ASSERT_NE(record, nullptr);
    int anchor = 0;
    VRefPtr<VTree> list = AdoptRef(new VTree(record->GetDatabase()));
    (void)list->NewChild(VString("first"), 0, nullptr);
    VTreeItem* second = list->NewChild(VString(std::string(300, 'w').c_str()), 0, &anchor);
    second->SetTreeItemRef(42);
    second->SetPictureIcon(600);
    VTreeCustomData::SetCustomDataX(second, 7);
    VTreeCustomData::SetCustomDataXl(second, 9);
    Dial8ZSetLong(record, VString("hList"), list->GetTreeRef());
    Dial8ZListItem item;
    EXPECT_EQ(Dial8ZGetFirstSelectedItemRef(record, VString("hList")), 0) << "nothing selected";
    EXPECT_FALSE(Dial8ZGetListHrefEx(record, VString("hList"), item));

    VTreeTools::DD_SelectItem(list.Get(), second, false, nullptr, true);
    EXPECT_EQ(Dial8ZGetFirstSelectedItemRef(record, VString("hList")), 42);
    ASSERT_TRUE(Dial8ZGetListHrefEx(record, VString("hList"), item));
    EXPECT_EQ(item.fData, &anchor);
    EXPECT_EQ(item.fCustomData, 7);
    EXPECT_EQ(item.fCustomDataXl, 9);
    EXPECT_EQ(item.fIcon, 600);
    EXPECT_EQ(item.fText.GetLength(), 255);

    EXPECT_EQ(Dial8ZGetFirstSelectedItemRef(record, VString("vNothing")), 0);
    VRefPtr<VTree> foreign = AdoptRef(new VTree(fBase.Get()));
    VTreeItem* only = foreign->NewChild(VString("x"), 0, nullptr);
    only->SetTreeItemRef(5);
    VTreeTools::DD_SelectItem(foreign.Get(), only, false, nullptr, true);
    Dial8ZSetLong(record, VString("hList"), foreign->GetTreeRef());
    EXPECT_EQ(Dial8ZGetFirstSelectedItemRef(record, VString("hList")), 0) << "a list of another database";
    CloseDial8Z(record, false);
}
