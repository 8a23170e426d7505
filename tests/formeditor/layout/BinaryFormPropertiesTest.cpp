// The binary form's own properties as the property list gives them to its
// editor while nothing is selected: marker edits within their neighbours,
// additions of the next break or extra header and removals, the size
// rules, window settings and form events, each change one undo step named
// after the property that undo takes back; the access groups are chosen
// by name among the security manager's groups.
#include <gtest/gtest.h>

#include <cstring>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "platform/gui/XMacEvent.h"
#include "security/VSecurityManager.h"
#include "tests/support/ApplicationStrings.h"

namespace {

namespace fs = std::filesystem;
using ovak::LayoutEditor;
using ovak::LayoutPropertyList;
using ovak::VJSONLayoutCommand;

// Parses the property list from the source tree, so the tests run against the rows the application
// ships. The parse result is checked with EXPECT_EQ because gtest's ASSERT macros return without a
// value and cannot be used in a function that returns one.
ovak::VJSONValue FormPropsDescription()
{
    // Binary mode hands the parser the file's exact bytes; text mode may translate line ends on
    // some platforms.
    std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    ovak::VJSONValue value;
    EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value), ovak::VE_OK);
    return value;
}

// Fixture holding one fixed-size form with one object and no selection. Tests change it along two
// routes: Type() calls the editor directly and leaves the list alone, while fList.SetValue() goes
// through the list, which then reads the row back.
class BinaryFormProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDoc.GetHeader().sizeX = 400;
        fDoc.GetHeader().sizeY = 300;
        fDoc.SetCurrentPage(1);
        // An object has to exist for the size row to offer it as an anchor. ASSERT also stops the
        // test body from running when creation fails.
        ASSERT_NE(fDoc.CreateNewObject(1, Point{20, 10}, true, true), nullptr);
        // The new object must not stay selected: the tests expect the form's rows and none of the
        // object's.
        fDoc.DeselectAll();
        // First header 20, body 100, one break at 180, footer 250.
        SetMarkers(1, 0, {{0, 250}, {1, 20}, {2, 100}, {3, 180}});
        // The false makes this a project form, which has neither table events nor the
        // user-modifiable row. The last test loads the form again with true to get a table form.
        fEditor.DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        ASSERT_TRUE(fList.IsLoaded());
    }
    // Writes the markers straight into the header, past the editor's neighbour rules and without
    // going through its undo. The counts are not derived from inLines, so the caller must keep
    // them in step: one break means inBreaks 1 and a position in slot 3, two breaks fill slots 3
    // and 4.
    void SetMarkers(int32_t inBreaks, int32_t inHeaders, std::initializer_list<std::pair<int, int16_t>> inLines)
    {
        VIFFFormProperties& props = fDoc.GetHeader().properties;
        props.infoVersion = 1;
        // Clears what an earlier case left behind. After a break was added at 200 in slot 4, the
        // next case still expects that slot to be 0.
        props.lineArray.fill(0);
        for (const auto& [slot, position] : inLines)
            props.lineArray[size_t(slot)] = position;
        props.breakCount = inBreaks;
        props.headerCount = inHeaders;
    }
    // Marker slots: 0 footer, 1 first header, 2 body, 3 to 12 breaks, 13 to
    // 22 extra headers.
    int16_t Line(int inSlot) const { return fDoc.GetHeader().properties.lineArray[size_t(inSlot)]; }
    int32_t Breaks() const { return fDoc.GetHeader().properties.breakCount; }
    int32_t Headers() const { return fDoc.GetHeader().properties.headerCount; }
    size_t Steps() { return fDoc.GetUndo().CountUndoSteps(); }
    // A running total of the sounds played, so tests take the count before an edit and look for
    // growth instead of an absolute number.
    size_t Beeps() const { return ovak::VSound::GetPlayed().size(); }
    // A value typed into the form's row: a number, or nothing (removal).
    bool Type(int32_t inID, std::optional<int32_t> inValue, VJSONLayoutCommand* outShown = nullptr)
    {
        // An empty inValue becomes a null command, which asks for removal; a typed 0 would be an
        // ordinary number.
        VJSONLayoutCommand command(inID);
        if (inValue)
            command.SetLong(*inValue, false);
        else
            command.SetNull(false);
        // The editor receives the command by pointer and writes back what the row should show.
        // outShown therefore carries the result and not the input: after 110 is refused for the
        // first header, it holds 20.
        const bool taken = fEditor.SetFormProperty(inID, &command);
        if (outShown != nullptr)
            *outShown = command;
        return taken;
    }

    ApplicationStrings fStrings;
    // Must stay declared before fList, which keeps its address: members are built in declaration
    // order and destroyed in reverse.
    ovak::VJSONValue fDescription = FormPropsDescription();
    LayoutPropertyList fList{&fDescription};
    VIFFLayoutContent fDoc;
    // Built after fDoc and destroyed before it, since it works on that document through a pointer.
    LayoutEditor fEditor{&fDoc, nullptr, 16004, 1};
};

}   // namespace

// Runs single edits against the same starting form. Row ids map to slots by a fixed offset: break
// n is row 73 + n in slot 3 + n, and extra header n is row 62 + n in slot 13 + n. Row 60 is the
// body, 61 the first header and 72 the footer.
TEST_F(BinaryFormProperties, MarkersMoveWithinTheirNeighboursAndTheNextBreakOrHeaderIsAdded)
{
    struct Case {
        const char* what;
        int32_t id;
        std::optional<int32_t> value;
        bool taken;
        int slot;                  // the slot that changes (or is checked)
        // A 0 here means that the slot is unused, in which case the value shown after a refusal is
        // not compared.
        int16_t position;          // its position afterwards
        int32_t breaks, headers;   // the counts afterwards
    };
    // A new marker must fit between its neighbours and also be the next free one. Row 74 takes
    // 200, between the break at 180 and the footer at 250. Row 75 refuses 220 although that lies
    // in the same gap, because the break before it does not exist. Row 83 would be break 10, and 3
    // + 10 is slot 13, the first extra header's, so that slot is checked to be untouched. 32767 is
    // the largest position an int16_t holds.
    const Case cases[] = {
        {"first header moved", 61, 50, true, 1, 50, 1, 0},
        {"first header below the body", 61, 110, false, 1, 20, 1, 0},
        {"body above the first header", 60, 10, false, 2, 100, 1, 0},
        {"body moved", 60, 150, true, 2, 150, 1, 0},
        {"break 0 below the footer", 73, 260, false, 3, 180, 1, 0},
        {"footer above the break", 72, 170, false, 0, 250, 1, 0},
        {"footer moved", 72, 32767, true, 0, 32767, 1, 0},
        {"next break added", 74, 200, true, 4, 200, 2, 0},
        {"next break above the last one", 74, 170, false, 4, 0, 1, 0},
        {"break past the next one", 75, 220, false, 5, 0, 1, 0},
        {"extra header added", 62, 60, true, 13, 60, 1, 1},
        {"extra header above the first", 62, 10, false, 13, 0, 1, 0},
        {"the row past the ten breaks", 83, 200, false, 13, 0, 1, 0},
        {"body removed", 60, std::nullopt, false, 2, 100, 1, 0},
        {"first header removed", 61, std::nullopt, false, 1, 20, 1, 0},
        {"footer removed", 72, std::nullopt, false, 0, 250, 1, 0},
        {"the only break removed", 73, std::nullopt, false, 3, 180, 1, 0},
        {"a break not in use removed", 74, std::nullopt, false, 4, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMarkers(1, 0, {{0, 250}, {1, 20}, {2, 100}, {3, 180}});
        // With the undo history empty and the dirty flag off, the checks below can expect exactly
        // one step and a dirty form after an accepted edit, and neither after a refusal.
        fDoc.GetUndo().Reset();
        fDoc.SetDirty(false);
        const size_t beeps = Beeps();
        VJSONLayoutCommand shown;
        EXPECT_EQ(Type(c.id, c.value, &shown), c.taken);
        EXPECT_EQ(Line(c.slot), c.position);
        EXPECT_EQ(Breaks(), c.breaks);
        EXPECT_EQ(Headers(), c.headers);
        EXPECT_EQ(Steps(), c.taken ? 1u : 0u);
        EXPECT_EQ(fDoc.IsDirty(), c.taken);
        if (c.taken)
            continue;
        EXPECT_GT(Beeps(), beeps) << "a refusal beeps";
        // The row shows the marker as it stands again.
        if (c.position != 0)
            EXPECT_EQ(shown.GetLong(), c.position);
        // The other markers stay.
        EXPECT_EQ(Line(1), 20);
        EXPECT_EQ(Line(2), 100);
        EXPECT_EQ(Line(3), 180);
    }
}

// Breaks and extra headers in use fill their slots from the first one without gaps, so removing
// one moves the later ones down and zeroes the slot that falls free. Removing break 0 is allowed
// here because a second one remains; a lone break is refused.
TEST_F(BinaryFormProperties, RemovingOneOfTwoBreaksShiftsTheOtherAndUndoBringsItBack)
{
    SetMarkers(2, 2, {{0, 250}, {1, 20}, {2, 100}, {3, 180}, {4, 200}, {13, 40}, {14, 70}});
    fDoc.GetUndo().Reset();
    ASSERT_TRUE(Type(73, std::nullopt));
    EXPECT_EQ(Breaks(), 1);
    EXPECT_EQ(Line(3), 200);
    EXPECT_EQ(Line(4), 0);
    // The first extra header goes, the second takes its slot.
    ASSERT_TRUE(Type(62, std::nullopt));
    EXPECT_EQ(Headers(), 1);
    EXPECT_EQ(Line(13), 70);
    EXPECT_EQ(Steps(), 2u);
    // The steps come back in reverse order: first the extra header at 40, then the break at 180.
    ASSERT_TRUE(fDoc.Undo());
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Breaks(), 2);
    EXPECT_EQ(Headers(), 2);
    EXPECT_EQ(Line(3), 180);
    EXPECT_EQ(Line(4), 200);
    EXPECT_EQ(Line(13), 40);

    // A user-edited form keeps its breaks and headers: no next one is
    // offered there.
    EXPECT_EQ(fEditor.CanHandleFormProperty(75), 1);
    // Rows 75 and 64 are the first free break and header after two of each: 73 + 2 and 62 + 2. The
    // editor answers 1 for a row that can be edited, -1 for one that is listed but disabled and 0
    // for one that is not listed.
    EXPECT_EQ(fEditor.CanHandleFormProperty(64), 1);
    fDoc.SetUserFormMode(true);
    EXPECT_EQ(fEditor.CanHandleFormProperty(75), -1);
    EXPECT_EQ(fEditor.CanHandleFormProperty(64), -1);
    EXPECT_EQ(fEditor.CanHandleFormProperty(74), 1) << "a break in use stays editable";
    // 230 would fit between the break at 200 and the footer at 250, so it is the user form mode
    // that refuses it.
    EXPECT_FALSE(Type(75, 230));
    EXPECT_EQ(Breaks(), 2);
}

// Goes through the list instead of the editor, checking for a series of rows that the stored
// field, the row's value and the undo title agree after a change.
TEST_F(BinaryFormProperties, TheListShowsTheFormsRowsAndEachChangeIsAStepNamedAfterIt)
{
    // The rows reflect the document as of the last Update. SetValue reads its row back by itself,
    // but changes made behind the list's back need a new call.
    fList.Update(fDoc, &fEditor);
    ASSERT_NE(fList.FindRow(60), nullptr);
    EXPECT_EQ(fList.FindRow(60)->value.GetLong(), 100);
    EXPECT_TRUE(fList.FindRow(74)->value.IsNull()) << "no second break yet";
    EXPECT_EQ(fList.FindRow(74)->state, 1) << "the next break can be added";
    EXPECT_EQ(fList.FindRow(75)->state, -1);
    EXPECT_EQ(fList.FindRow(201), nullptr) << "no object's rows";
    EXPECT_EQ(fList.FindRow(210), nullptr);
    // A project form has no table events.
    EXPECT_NE(fList.FindRow(355), nullptr);
    EXPECT_EQ(fList.FindRow(360), nullptr);

    struct Case {
        int32_t id;
        int32_t typed;
        // Reads the header field behind the row as an int32_t, so that sizes, flags and a single
        // event bit can be compared in the same way.
        std::function<int32_t(const VIFFLayoutHeader&)> stored;
    };
    const Case cases[] = {
        {151, 500, [](const VIFFLayoutHeader& h) { return h.sizeX; }},
        {152, -320, [](const VIFFLayoutHeader& h) { return h.sizeY; }},
        {163, 1, [](const VIFFLayoutHeader& h) { return h.flagB ? 1 : 0; }},
        {157, 120, [](const VIFFLayoutHeader& h) { return h.minWidth; }},
        {156, 1, [](const VIFFLayoutHeader& h) { return h.fixedHeight ? 1 : 0; }},
        {168, 1, [](const VIFFLayoutHeader& h) { return h.memorizeGeometry ? 1 : 0; }},
        {356, 1, [](const VIFFLayoutHeader& h) { return int32_t((h.events >> 1) & 1); }},
    };
    // What is stored for each typed value, in the order of the cases. The height typed as -320 is
    // kept as 320: a negative size in the header stands for a margin, and this form has a fixed
    // height. The event row 356 sets bit 356 - 355 = 1.
    const int32_t expected[] = {500, 320, 1, 120, 1, 1, 1};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const LayoutPropertyList::Row* row = fList.FindRow(c.id);
        ASSERT_NE(row, nullptr);
        const int32_t before = c.stored(fDoc.GetHeader());
        const size_t steps = Steps();
        VJSONLayoutCommand command(c.id);
        command.SetLong(c.typed, false);
        ASSERT_TRUE(fList.SetValue(fDoc, c.id, command, false, &fEditor));
        EXPECT_EQ(c.stored(fDoc.GetHeader()), expected[i]);
        EXPECT_EQ(fList.FindRow(c.id)->value.GetLong(), expected[i]) << "the row reads it back";
        ASSERT_EQ(Steps(), steps + 1);
        ovak::VString title;
        fDoc.GetUndo().GetUndoString(title);
        EXPECT_EQ(title.ToStdString(), row->name.ToStdString());
        // The same value again changes nothing: no step.
        ASSERT_TRUE(fList.SetValue(fDoc, c.id, command, false, &fEditor));
        EXPECT_EQ(Steps(), steps + 1);
        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(c.stored(fDoc.GetHeader()), before) << "undo restores";
        // Redo leaves the change in place, because the checks after the loop depend on the fixed
        // width and on the fixed height set by row 156. Undo and redo act on the document
        // directly, hence the Update that follows.
        ASSERT_TRUE(fDoc.Redo());
        fList.Update(fDoc, &fEditor);
    }
    // A margin is a rule of 0 or less; the window limits follow the fixed
    // height.
    VJSONLayoutCommand margin(153);
    margin.SetLong(30, false);
    fList.Update(fDoc, &fEditor);
    EXPECT_EQ(fList.FindRow(153)->state, -1) << "a fixed width has no margin";
    EXPECT_EQ(fList.FindRow(159)->state, -1) << "the height is fixed";
    EXPECT_EQ(fList.FindRow(157)->state, 1);
    EXPECT_FALSE(fList.SetValue(fDoc, 153, margin, false, &fEditor));
    // A locked form takes nothing.
    VJSONLayoutCommand title(101);
    title.SetString(ovak::VString("Customers"), false);
    // The fourth argument is the lock. The same command is accepted on the next line without it,
    // so the refusal is not caused by the title.
    EXPECT_FALSE(fList.SetValue(fDoc, 101, title, true, &fEditor));
    ASSERT_TRUE(fList.SetValue(fDoc, 101, title, false, &fEditor));
    EXPECT_EQ(fDoc.GetHeader().windowTitle.ToStdString(), "Customers");
}

// The window sizing switch of a form whose structure was created by
// version 15 or later shows only while it is off; older structures and a
// form without a database always show it.
TEST_F(BinaryFormProperties, TheWindowSizingRowFollowsTheStructuresCreationVersion)
{
    ovak::V8ZDatabase database;
    // Builds a parameter block holding just the fields this test needs: a 16-bit signature at
    // offset 0, the structure version at 4 and the creation version at 8, in the machine's byte
    // order. The remaining bytes are 0.
    const auto block = [](int32_t inCreationVersion) {
        std::vector<uint8_t> bytes(94, 0);
        const int16_t signature = 4444;
        const int32_t structureVersion = 25;
        std::memcpy(bytes.data(), &signature, sizeof signature);
        std::memcpy(bytes.data() + 4, &structureVersion, sizeof structureVersion);
        std::memcpy(bytes.data() + 8, &inCreationVersion, sizeof inCreationVersion);
        return bytes;
    };
    struct Case {
        const char* what;
        bool withDatabase;
        int32_t creationVersion;
        bool flag;
        bool shown;
    } cases[] = {
        {"no database, switch on", false, 0, true, true},  {"version 14, switch on", true, 14, true, true},
        {"version 15, switch off", true, 15, false, true}, {"version 15, switch on", true, 15, true, false},
        {"version 17, switch on", true, 17, true, false},  {"a block too short to say", true, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A creation version of -1 in the table selects a block of 8 bytes. It ends exactly where
        // the creation version would begin, so no version can be read and the row stays visible
        // even with the switch on.
        database.SetParamBlock(c.creationVersion < 0 ? std::vector<uint8_t>(8, 0) : block(c.creationVersion));
        fDoc.SetDatabase(c.withDatabase ? &database : nullptr);
        fDoc.GetHeader().flagB = c.flag;
        // Whether the row exists depends on both the database and the flag, so the list is rebuilt
        // once both are set. The editor is then asked the same question and has to agree.
        fList.Update(fDoc, &fEditor);
        EXPECT_EQ(fList.FindRow(163) != nullptr, c.shown);
        EXPECT_EQ(fEditor.CanHandleFormProperty(163), c.shown ? 1 : 0);
    }
    // The database is local to this test while fDoc belongs to the fixture and outlives it, so the
    // pointer has to be dropped before the function ends.
    fDoc.SetDatabase(nullptr);
}

TEST_F(BinaryFormProperties, TheCommandKeySetsEveryEventTheFormOffersAndClearsThemAll)
{
    VJSONLayoutCommand on(355);
    on.SetLong(1, false);
    // The modifiers are shared state outside the fixture, so they are set just around the call and
    // reset to 0 afterwards.
    ovak::XMacEvent::SetCurrentModifiers(ovak::kModifier_Command);
    ASSERT_TRUE(fEditor.SetFormProperty(355, &on));
    ovak::XMacEvent::SetCurrentModifiers(0);
    const uint64_t events = fDoc.GetHeader().events;
    // The event of row id sits in bit id - 355, so rows 355 to 415 cover bits 0 to 60. A bit must
    // be set exactly when the editor offers its row; the bits from 61 up have no row and must stay
    // 0.
    for (int32_t id = 355; id <= 415; ++id) {
        const bool set = ((events >> (id - 355)) & 1u) != 0;
        EXPECT_EQ(set, fEditor.CanHandleFormProperty(id) == 1) << id;
    }
    EXPECT_EQ((events >> (360 - 355)) & 1u, 0u) << "a project form has no table events";
    EXPECT_EQ(events >> 61, 0u);
    // Off with the key held clears them all; without it one event alone.
    VJSONLayoutCommand off(356);
    off.SetLong(0, false);
    ASSERT_TRUE(fEditor.SetFormProperty(356, &off));
    // Without the key just bit 1, the value 2, is cleared.
    EXPECT_EQ(fDoc.GetHeader().events, events & ~uint64_t(2));
    ovak::XMacEvent::SetCurrentModifiers(ovak::kModifier_Command);
    // Event 356 is already off by now, yet the held key must still clear the others, so an
    // unchanged value may not end the edit early here.
    ASSERT_TRUE(fEditor.SetFormProperty(356, &off));
    ovak::XMacEvent::SetCurrentModifiers(0);
    EXPECT_EQ(fDoc.GetHeader().events, 0u);
}

// Walks the size row through its three kinds of choice. The header tells them apart by two things:
// a named anchor means the size follows that object; without an anchor, positive sizes are fixed
// and negative ones are margins of an automatic size.
TEST_F(BinaryFormProperties, TheSizeFollowsAnObjectOrIsFixedOrAutomaticAsChosen)
{
    fList.Update(fDoc, &fEditor);
    const LayoutPropertyList::Row* anchor = fList.FindRow(150);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->value.GetString().ToStdString(), "Fixed size") << "a width of 400";
    const std::string rect = fDoc.GetFirstObject(1)->GetName().ToStdString();
    std::vector<std::string> choices;
    for (const ovak::VString& c : anchor->choices)
        choices.push_back(c.ToStdString());
    EXPECT_EQ(choices, (std::vector<std::string>{"Automatic size", "Fixed size", rect}));

    auto choose = [&](const std::string& inChoice) {
        VJSONLayoutCommand command(150);
        command.SetString(ovak::VString(inChoice.c_str()), false);
        return fList.SetValue(fDoc, 150, command, false, &fEditor);
    };
    // A reference into the document, so the checks below see the header as it is after each
    // choice.
    const VIFFLayoutHeader& h = fDoc.GetHeader();
    // Automatic from a fixed size: margins of 20.
    ASSERT_TRUE(choose("Automatic size"));
    EXPECT_TRUE(h.sizeAnchor.IsEmpty());
    EXPECT_EQ(h.sizeX, -20);
    EXPECT_EQ(h.sizeY, -20);
    EXPECT_EQ(fList.FindRow(150)->value.GetString().ToStdString(), "Automatic size");
    // The rectangle anchors the size.
    ASSERT_TRUE(choose(rect));
    EXPECT_EQ(h.sizeAnchor.ToStdString(), rect);
    EXPECT_EQ(fList.FindRow(150)->value.GetString().ToStdString(), rect);
    EXPECT_EQ(fEditor.CanHandleFormProperty(151), -1) << "no width of its own while anchored";
    // Fixed: the size the form has now, without an anchor.
    const size_t steps = Steps();
    ASSERT_TRUE(choose("Fixed size"));
    EXPECT_TRUE(h.sizeAnchor.IsEmpty());
    EXPECT_GT(h.sizeX, 0);
    EXPECT_GT(h.sizeY, 0);
    EXPECT_EQ(h.sizeX, fDoc.GetComputedWidth());
    EXPECT_EQ(Steps(), steps + 1);
    // No such choice: refused, the form as it was.
    const size_t beeps = Beeps();
    EXPECT_FALSE(choose("Teapot"));
    EXPECT_GT(Beeps(), beeps);
    EXPECT_EQ(Steps(), steps + 1);
    // Undo goes back to the anchor.
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(h.sizeAnchor.ToStdString(), rect);
}

// The use and editing access groups: the menu holds the none entry, the
// design groups and then the other set's groups; a group chosen by name is
// stored as the number of its position and undo takes it back.
TEST_F(BinaryFormProperties, AccessGroupsAreChosenByNameAndStoredAsTheirNumbers)
{
    auto security = ovak::AdoptRef(new ovak::VSecurityManager(false));
    // The order of creation decides the numbers: Sales, Staff and Owners become 15001, 15002 and
    // 15003. Keepers, the first group of the other set, becomes -15001.
    for (const char* name : {"Sales", "Staff", "Owners"})
        ASSERT_NE(security->CreateGroup(ovak::eSMR_Design, ovak::VString(name)), 0);
    ASSERT_NE(security->CreateGroup(ovak::eSMR_Admin, ovak::VString("Keepers")), 0);
    ovak::SetSecurityManager(security.Get());
    // Clears the global manager on every way out, including a failed ASSERT. Being declared after
    // security, it is destroyed first, so the global pointer is gone before the reference is
    // released.
    struct Restore {
        ~Restore() { ovak::SetSecurityManager(nullptr); }
    } restore;

    // Positions and numbers, both ways, with three design groups.
    const std::pair<int32_t, int32_t> positions[] = {{1, 0}, {2, 15001}, {4, 15003}, {5, -15001}, {6, -15002}};
    for (const auto& [position, group] : positions) {
        EXPECT_EQ(VIFFLayoutContent::CalcGroupNum(position), group) << position;
        EXPECT_EQ(VIFFLayoutContent::CalcGroupPos(group), position) << group;
    }
    // Kept out of the loop because it does not convert back: position 0 gives group 0, but group 0
    // gives position 1.
    EXPECT_EQ(VIFFLayoutContent::CalcGroupNum(0), 0);

    fList.Update(fDoc, &fEditor);
    for (int32_t id : {103, 104}) {
        SCOPED_TRACE(id);
        const LayoutPropertyList::Row* row = fList.FindRow(id);
        ASSERT_NE(row, nullptr);
        // The none entry, three design groups and one group of the other set. Choice index i is
        // menu position i + 1.
        ASSERT_EQ(row->choices.size(), 5u);
        EXPECT_EQ(row->choices[1].ToStdString(), "Sales");
        EXPECT_EQ(row->choices[3].ToStdString(), "Owners");
        EXPECT_EQ(row->choices[4].ToStdString(), "Keepers");
        EXPECT_EQ(row->value.GetString().ToStdString(), row->choices[0].ToStdString()) << "no group: the none entry";
    }
    // Row 103 is stored in codepass and row 104 in modifpass.
    const auto stored = [&](int32_t inID) {
        const VIFFFormProperties& p = fDoc.GetHeader().properties;
        return inID == 104 ? p.modifpass : p.codepass;
    };
    const auto choose = [&](int32_t inID, const char* inName) {
        VJSONLayoutCommand command(inID);
        command.SetString(ovak::VString(inName), false);
        return fList.SetValue(fDoc, inID, command, false, &fEditor);
    };
    fDoc.GetUndo().Reset();
    ASSERT_TRUE(choose(103, "Staff"));
    EXPECT_EQ(stored(103), 15002);
    EXPECT_EQ(stored(104), 0) << "the other group stays";
    ASSERT_TRUE(choose(104, "Keepers"));
    EXPECT_EQ(stored(104), -15001);
    EXPECT_EQ(fList.FindRow(104)->value.GetString().ToStdString(), "Keepers") << "the row reads it back";
    ovak::VString title;
    fDoc.GetUndo().GetUndoString(title);
    EXPECT_EQ(title.ToStdString(), fList.FindRow(104)->name.ToStdString());
    // A name the menu does not have is refused.
    EXPECT_FALSE(choose(103, "Nobody"));
    EXPECT_EQ(stored(103), 15002);
    EXPECT_EQ(Steps(), 2u);
    // The first undo takes back the later choice, row 104; the second takes back row 103.
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(stored(104), 0);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(stored(103), 0);
    // The packed form keeps the group.
    ASSERT_TRUE(fDoc.Redo());
    // The single redo above restored just the choice of Staff, so codepass is the field to look
    // for after reading the bytes into a fresh document.
    std::vector<uint8_t> bytes;
    ASSERT_EQ(fDoc.PackFormat(bytes), kIFFOkay);
    VIFFLayoutContent reread;
    ASSERT_EQ(reread.ReadLayout(bytes.data(), bytes.size()), kIFFOkay);
    EXPECT_EQ(reread.GetHeader().properties.codepass, 15002);
}

// The user-modifiable switch of a table form: on stores a new stamp below
// 2^30 each time, off stores 0; a project form has no such row.
TEST_F(BinaryFormProperties, TheUserModifiableSwitchStoresANewStampOrNone)
{
    fList.Update(fDoc, &fEditor);
    EXPECT_EQ(fList.FindRow(113), nullptr) << "a project form";
    EXPECT_EQ(fEditor.CanHandleFormProperty(113), 0);
    EXPECT_FALSE(Type(113, 1));
    EXPECT_EQ(fDoc.GetHeader().editStamp, 0);

    // Loading the same document again as a table form makes the row available; the list shows it
    // after the next Update.
    fEditor.DoFormLoaded(LayoutEditor::kDestination_DetailScreen, true);
    fList.Update(fDoc, &fEditor);
    ASSERT_NE(fList.FindRow(113), nullptr);
    EXPECT_EQ(fList.FindRow(113)->value.GetLong(), 0);
    std::vector<int32_t> stamps;
    for (int i = 0; i < 3; ++i) {
        VJSONLayoutCommand shown(113);
        // The switch is already on from the second round, and typing 1 again still replaces the
        // stamp, unlike the rows where an unchanged value does nothing. The row shows 1 and not
        // the stamp itself.
        ASSERT_TRUE(Type(113, 1, &shown));
        EXPECT_EQ(shown.GetLong(), 1);
        const int32_t stamp = fDoc.GetHeader().editStamp;
        EXPECT_GT(stamp, 0);
        EXPECT_LT(stamp, 1 << 30);
        stamps.push_back(stamp);
    }
    // Fails only when all three stamps are equal, so two of them may coincide.
    EXPECT_FALSE(stamps[0] == stamps[1] && stamps[1] == stamps[2]) << "a new stamp each time";
    ASSERT_TRUE(Type(113, 0));
    EXPECT_EQ(fDoc.GetHeader().editStamp, 0);
    // The stamp is the form's: it is written and read back.
    ASSERT_TRUE(Type(113, 1));
    const int32_t stamp = fDoc.GetHeader().editStamp;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(fDoc.PackFormat(bytes), 0);
    VIFFLayoutContent read;
    ASSERT_EQ(read.ReadLayout(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(read.GetHeader().editStamp, stamp);
}
