// Editing a binary form without its window: objects made from every tool
// kind, a property set, groups, links, copies with the repeated offset,
// the size anchor deleted, pages added and deleted; each step undone and
// redone gives back the packed bytes exactly. Then the rules of each
// operation: default sizes, names and counters, copies kept on the form,
// user-form deletions, pages out of range and methods cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "platform/mac/IFFChunks.h"
#include "tests/support/ApplicationStrings.h"
#include "values/VLocalizedStrings.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The order is top, left, bottom, right, and the last two are edges, not sizes: an object 50 high
// and 100 wide at top 10, left 20 reads "10,20,60,120".
std::string EditText(const Rect& inRect)
{
    return std::to_string(inRect.top) + ',' + std::to_string(inRect.left) + ',' + std::to_string(inRect.bottom) + ',' +
           std::to_string(inRect.right);
}

// A failed pack is reported but does not stop the test, since gtest's ASSERT macros cannot be used
// in a function that returns a value. The caller then compares whatever bytes were written.
Bytes Packed(const VIFFLayoutContent& inDoc)
{
    Bytes bytes;
    EXPECT_EQ(inDoc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// Runs a step, then undoes and redoes it: the packed form must come back
// to the bytes before and after the step.
void ExpectReversible(VIFFLayoutContent& ioDoc, const char* inWhat, const std::function<void()>& inStep)
{
    // Puts the step's name on every failure reported until the function returns, including those
    // raised inside the step's lambda.
    SCOPED_TRACE(inWhat);
    const Bytes before = Packed(ioDoc);
    const size_t steps = ioDoc.GetUndo().CountUndoSteps();
    inStep();
    const Bytes after = Packed(ioDoc);
    // Without this check a step that did nothing could pass, because undo and redo would compare
    // equal bytes.
    EXPECT_NE(before, after) << "the step changed nothing";
    // Exactly one new step is required, so that the single Undo below takes back the whole action.
    // A fatal failure here leaves only this helper; the calling test goes on with its next step.
    ASSERT_EQ(ioDoc.GetUndo().CountUndoSteps(), steps + 1);
    ASSERT_TRUE(ioDoc.Undo());
    EXPECT_EQ(Packed(ioDoc), before) << "undo did not give the bytes back";
    ASSERT_TRUE(ioDoc.Redo());
    // The helper ends in the redone state, so the steps of a test build on one another. Object
    // pointers taken before the call must be looked up again after it.
    EXPECT_EQ(Packed(ioDoc), after) << "redo did not give the bytes back";
}

LayoutObject* Find(const VIFFLayoutContent& inDoc, const ovak::VString& inName)
{
    // Page 0 is searched too, and the last page is included. The walk also reaches objects inside
    // groups, which the tests rely on after grouping. The first match wins.
    for (int16_t page = 0; page <= inDoc.GetLastPage(); ++page)
        for (LayoutObjectIterator it(inDoc.GetFirstObject(page), false, true, true); it.GetCurrent() != nullptr;
             it.Advance())
            if (it.GetCurrent()->GetName().EqualToString(inName))
                return it.GetCurrent();
    // Null means that no page holds the name; the deletion step uses this as its proof that the
    // object is gone.
    return nullptr;
}

// Pass pointers looked up after the latest undo or redo, as older ones may no longer belong to the
// form.
void SelectOnly(VIFFLayoutContent& ioDoc, std::initializer_list<LayoutObject*> inObjects)
{
    ioDoc.DeselectAll();
    for (LayoutObject* o : inObjects)
        o->SelectObject();
}

// Follows only the sibling chain, so a group counts as one object whatever it holds.
int CountTop(const VIFFLayoutContent& inDoc, int16_t inPage)
{
    int n = 0;
    for (LayoutObject* o = inDoc.GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
        ++n;
    return n;
}

class LayoutEditing : public ::testing::Test {
protected:
    // The templates are reached without a document, so they can outlive one. Clearing them before
    // and after each test keeps what one test leaves there from changing the objects made in
    // another.
    void SetUp() override { VIFFObjectTemplates::Clear(); }
    void TearDown() override { VIFFObjectTemplates::Clear(); }
};

TEST_F(LayoutEditing, HeadlessSessionUndoesAndRedoesEveryStepToTheExactBytes)
{
    VIFFLayoutContent doc;
    doc.GetHeader().sizeX = 300;
    doc.GetHeader().sizeY = 200;
    // Taken after the header size is set and before the first step, so the last comparison of the
    // test expects the 300 by 200 form without objects.
    const Bytes empty = Packed(doc);

    // One object of every tool kind that makes one, and a plug-in area.
    // Undone steps read the form back, so objects are found by name.
    std::vector<int> kinds;
    for (int k = 1; k <= 43; ++k)
        kinds.push_back(k);
    kinds.push_back(100);
    // The index follows the kinds with the four empty ones left out, so it is not the kind less
    // one throughout: names[0] is kind 1, names[3] kind 4, names[4] kind 7, names[5] kind 8,
    // names[7] kind 11 and names[10] kind 14. The steps below pick their objects by these indexes.
    std::vector<ovak::VString> names;
    for (int kind : kinds) {
        const bool makesNothing = kind == 5 || kind == 6 || kind == 10 || kind == 35;
        if (makesNothing) {
            EXPECT_EQ(doc.CreateNewObject(kind, Point{10, 10}, true, true), nullptr) << "kind " << kind;
            continue;
        }
        const std::string what = "create kind " + std::to_string(kind);
        ExpectReversible(doc, what.c_str(), [&] {
            // Each object gets its own place, 4 lower and 3 further right than the one before: the
            // first at top 10, left 5, the sixth at top 30, left 20. Point takes the vertical
            // value first.
            const int16_t v = int16_t(10 + 4 * names.size()), h = int16_t(5 + 3 * names.size());
            LayoutObject* o = doc.CreateNewObject(kind, Point{v, h}, true, true);
            ASSERT_NE(o, nullptr) << what;
            // A button with a menu (39) reads back as kind 0.
            EXPECT_EQ(o->GetObjectKind(), kind == 39 ? 0 : kind) << what;
            EXPECT_EQ(o->GetBounds().top, v);
            EXPECT_EQ(o->GetBounds().left, h);
            EXPECT_FALSE(o->GetName().IsEmpty());
            // Runs once per kind, because redo goes through the document and does not call the
            // lambda again. The name is copied, as the pointer does not outlast the undo.
            names.push_back(o->GetName());
        });
    }
    // 43 kinds and the plug-in area make 44; less the four that make nothing, 40 names. Stopping
    // here on a mismatch keeps the fixed indexes below within range.
    ASSERT_EQ(names.size(), kinds.size() - 4);
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE(names[i].EqualToString(names[j])) << "names are unique";

    ExpectReversible(doc, "set the width", [&] {
        SelectOnly(doc, {Find(doc, names[0])});
        ovak::VJSONLayoutCommand width;
        // The command carries the new value in; SetProperty applies it to the selected objects,
        // which is why the selection is made first.
        width.SetLong(150, false);
        EXPECT_TRUE(doc.SetProperty(214, &width));
    });
    EXPECT_EQ(Find(doc, names[0])->GetWidth(), 150);

    ExpectReversible(doc, "group", [&] {
        // The two objects are not neighbours, as names[1] lies between them. The group must still
        // keep them in their order, the lower one first.
        SelectOnly(doc, {Find(doc, names[0]), Find(doc, names[2])});
        GroupObject* group = doc.Group();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetFirst()->GetName(), names[0]);
        EXPECT_EQ(group->GetLast()->GetName(), names[2]);
        EXPECT_TRUE(group->IsSelected());
    });

    // Links are not stored, yet undoing a later step keeps them.
    SelectOnly(doc, {Find(doc, names[10]), Find(doc, names[11]), Find(doc, names[12])});
    // Not run through ExpectReversible: links are not in the packed bytes, so its check that the
    // step changed something would fail.
    doc.Link();
    // Read straight after Link, the serial is the number just given to the three objects. Another
    // Link could move it on, so it is kept for the check further down.
    const int32_t link = doc.GetLinkSerial();
    EXPECT_EQ(Find(doc, names[11])->GetLinkGroup(), link);

    // Two copies: the user moves the first 15 right and 7 down of its
    // source, and the second copy repeats that move.
    ovak::VString firstCopy;
    ExpectReversible(doc, "duplicate", [&] {
        SelectOnly(doc, {Find(doc, names[5])});
        doc.DuplicateObjects(10);
        // The selection moves from the source to the copy, and the steps that move and repeat the
        // copy depend on that.
        ASSERT_EQ(doc.GetSelection().size(), 1u);
        firstCopy = doc.GetSelection()[0]->GetName();
        EXPECT_FALSE(firstCopy.EqualToString(names[5]));
        EXPECT_EQ(Find(doc, firstCopy)->GetBounds().top, Find(doc, names[5])->GetBounds().top + 10);
    });
    // A copy of the rectangle, not a pointer to the object, so it stays valid through the undo and
    // redo of the next steps.
    const Rect source = Find(doc, names[5])->GetBounds();
    // Property 210 is the left edge and 211 the top. Each is set in a step of its own. The init
    // captures are there because C++17 does not let a lambda capture structured bindings.
    for (const auto& [propertyID, propertyValue] : {std::pair{210, source.left + 15}, std::pair{211, source.top + 7}})
        ExpectReversible(doc, "move the copy", [&, id = propertyID, value = propertyValue] {
            ovak::VJSONLayoutCommand command;
            // The step does not select the copy again, so it also depends on the selection
            // surviving the undo and redo of the step before.
            command.SetLong(value, false);
            EXPECT_TRUE(doc.SetProperty(id, &command));
        });
    ExpectReversible(doc, "duplicate again", [&] {
        // The argument 10 no longer decides the place. The source stands at left 20, top 30 and
        // the moved copy at 35, 37, so the second copy must land at 50, 44.
        doc.DuplicateObjects(10);
        const Rect second = doc.GetSelection().at(0)->GetBounds();
        EXPECT_EQ(second.left, source.left + 30);
        EXPECT_EQ(second.top, source.top + 14);
    });
    EXPECT_EQ(Find(doc, names[11])->GetLinkGroup(), link) << "an undone step lost the link group";

    // Deleting the object the form's size follows: the form sizes itself.
    doc.GetHeader().sizeAnchor = names[7];
    ExpectReversible(doc, "delete the size anchor", [&] {
        SelectOnly(doc, {Find(doc, names[7])});
        EXPECT_TRUE(doc.DelObjects(2));
        EXPECT_EQ(Find(doc, names[7]), nullptr);
        EXPECT_TRUE(doc.GetHeader().sizeAnchor.IsEmpty());
        EXPECT_EQ(doc.GetHeader().sizeX, -20);
        EXPECT_EQ(doc.GetHeader().sizeY, -20);
    });

    ExpectReversible(doc, "insert page", [&] {
        // InsertPage answers 0 on success, while DeletePage below answers true. The form's last
        // page is 1, so number 2 adds a page at the end, and the form turns to it.
        EXPECT_EQ(doc.InsertPage(2, true), 0);
        EXPECT_EQ(doc.GetLastPage(), 2);
        EXPECT_EQ(doc.GetCurrentPage(), 2);
    });
    ExpectReversible(doc, "delete page", [&] {
        EXPECT_TRUE(doc.DeletePage(2, true));
        EXPECT_EQ(doc.GetLastPage(), 1);
    });
    ExpectReversible(doc, "ungroup", [&] {
        doc.SetCurrentPage(1);
        // The group can be found as the first object of page 1 because it took the place of
        // names[0], the first object made.
        SelectOnly(doc, {doc.GetFirstObject(1)});
        ASSERT_TRUE(doc.GetFirstObject(1)->IsGroup());
        doc.UnGroup();
        // Ungrouping puts the members back where the group stood and leaves them selected, so
        // names[0] is first on the page again.
        EXPECT_EQ(doc.GetFirstObject(1)->GetName(), names[0]);
        EXPECT_TRUE(doc.GetFirstObject(1)->IsSelected());
    });

    // Every step undone gives the empty form back.
    while (doc.Undo()) {
    }
    // Undo answers false once no step is left, which ends the loop above.
    EXPECT_EQ(Packed(doc), empty);
    // Coming back to the starting bytes by undo does not clear the changed mark.
    EXPECT_TRUE(doc.IsDirty());
}

TEST_F(LayoutEditing, NewObjectsTakeTheirKindsSizeAtThePointGiven)
{
    struct Case {
        int kind;
        bool defaultSize;
        const char* bounds;
    };
    // All cases start at top 10, left 20. With a default size kind 1 is 50 high and 100 wide;
    // without it the rectangle is empty, at the point. Kind 4 keeps a height of 0 even at its
    // default size.
    const Case cases[] = {
        {1, true, "10,20,60,120"},  {1, false, "10,20,10,20"},  {4, true, "10,20,10,120"},
        {9, true, "10,20,110,120"}, {11, true, "10,20,90,120"}, {33, true, "10,20,75,170"},   // a dial: 150 by 65
        {36, true, "10,20,110,25"},                                                           // a splitter: 5 by 100
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        LayoutObject* o = doc.CreateNewObject(c.kind, Point{10, 20}, c.defaultSize, false);
        ASSERT_NE(o, nullptr) << c.kind;
        EXPECT_EQ(EditText(o->GetBounds()), c.bounds) << "kind " << c.kind;
        EXPECT_EQ(CountTop(doc, 1), 0) << "an object made without insert is not in the form";
        // With the insert argument false the form does not take the object, so the test owns it
        // and must delete it.
        delete o;
    }
    // A field object needs a table.
    VIFFLayoutContent noTables;
    noTables.SetDefaultTable(0);
    EXPECT_EQ(noTables.CreateNewObject(12, Point{0, 0}, true, true), nullptr);
    // A refused creation must not leave an undo step behind.
    EXPECT_FALSE(noTables.GetUndo().CanUndo());
}

TEST_F(LayoutEditing, NewVariableObjectsTakeTheDefaultsOfTheirKind)
{
    ApplicationStrings strings;
    ovak::VString button, check, radio;
    gs(button, 130, 3);
    gs(radio, 130, 4);
    gs(check, 130, 5);
    // An empty title would make the comparison of the format's start below match any text.
    ASSERT_FALSE(button.IsEmpty());
    // The 3D settings (fields 5 to 7), the empty fields padded as a stored
    // 3D button reads back.
    const std::string threeD = ";0;0;0;1;1;8";
    struct Case {
        int kind;
        std::string format;   // the start of the format's text
        int16_t appearance;
    };
    const Case cases[] = {
        {14, button.ToStdString(), 0},
        {15, button.ToStdString() + threeD, 0},
        {20, check.ToStdString(), 0},
        {23, radio.ToStdString() + threeD, 0},
        {18, "2;1;:806;66", 0},
        {33, "0;100;10;10;18;### ##0", 0},
        {40, "0;100;1;10;0;0", 0},
        {13, "", 6},
        {36, "", 5},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        // The cast gives null both when nothing was made and when the object is of another class,
        // so the one assertion covers both.
        auto* var = dynamic_cast<VarObject*>(doc.CreateNewObject(c.kind, Point{10, 20}, true, true));
        ASSERT_NE(var, nullptr) << c.kind;
        ovak::VString text;
        DisplayFormatToVString(var->fFormat, text);
        EXPECT_EQ(text.ToStdString().substr(0, c.format.size()), c.format) << "kind " << c.kind;
        // An empty start matches every text, so the kinds expected to have no format need this
        // stricter check.
        if (c.format.empty())
            EXPECT_TRUE(text.IsEmpty()) << "kind " << c.kind;
        EXPECT_EQ(var->GetAppearance(), c.appearance) << "kind " << c.kind;
        EXPECT_EQ(var->fVariable, var->GetName()) << "the variable is named after the object";
    }
    // A tab control goes to its pages.
    VIFFLayoutContent doc;
    auto* tabs = dynamic_cast<VarObject*>(doc.CreateNewObject(31, Point{0, 0}, true, true));
    ASSERT_NE(tabs, nullptr);
    // The action is held twice, as a number and as a name, and both must be set for the same
    // action.
    EXPECT_EQ(tabs->fCommand, 15);
    EXPECT_EQ(tabs->fAction, ovak::VString("gotoPage"));
    EXPECT_EQ(tabs->fTransparent, 1);
}

TEST_F(LayoutEditing, NamesAreNumberedOnClashesAndCountersMoveOnlyForUnnamedObjects)
{
    VIFFLayoutContent doc;
    LayoutObject* a = doc.CreateNewObject(1, Point{0, 0}, true, true);
    LayoutObject* b = doc.CreateNewObject(1, Point{0, 0}, true, true);
    ovak::VString name("Field");
    a->SetName(name);
    ovak::VString asked("Field");
    // The string is changed in place to the accepted name. The object takes it as well: the next
    // request for "Field" gets number 2, though the test never names b itself.
    doc.AcceptObjectName(asked, b);
    EXPECT_EQ(asked, ovak::VString("Field1"));
    LayoutObject* c = doc.CreateNewObject(1, Point{0, 0}, true, true);
    asked = "Fi\teld";   // control characters are taken out
    doc.AcceptObjectName(asked, c);
    EXPECT_EQ(asked, ovak::VString("Field2"));
    // Names in this list count as taken although no object bears them.
    std::vector<ovak::VString> extra{ovak::VString("Other")};
    asked = "Other";
    doc.AcceptObjectName(asked, c, &extra);
    EXPECT_EQ(asked, ovak::VString("Other1"));

    // The first free number of the stem: names compare without regard to
    // case, a number written with a leading zero is another name.
    VIFFLayoutContent numbered;
    std::vector<LayoutObject*> made;
    for (const char* taken : {"Box", "Box1", "box2", "Box3", "Box05", "Box7"}) {
        made.push_back(numbered.CreateNewObject(1, Point{0, 0}, true, true));
        made.back()->SetName(ovak::VString(taken));
    }
    LayoutObject* next = numbered.CreateNewObject(1, Point{0, 0}, true, true);
    // The number asked for is dropped and the search starts from the lowest: 1, 2 and 3 are taken,
    // so "Box7" gives "Box4", not "Box8". The result stays the same in every round because the
    // object's own name, Box4 after the first, does not count as taken.
    for (const char* wanted : {"Box", "Box7", "BOX3"}) {
        asked = wanted;
        numbered.AcceptObjectName(asked, next);
        EXPECT_EQ(asked, ovak::VString("Box4")) << wanted;
    }
    asked = "Box5";
    numbered.AcceptObjectName(asked, next);
    EXPECT_EQ(asked, ovak::VString("Box5")) << "free as asked";

    std::array<int32_t, VIFFLayoutContent::kNameCounters> counters{};
    // The counter holds the last number used, so 7 gives the name ending in 8 and leaves 8 behind.
    // The first argument of NameObject selects the counter.
    counters[6] = 7;
    LineObject line;
    VIFFLayoutContent::NameObject(6, &line, counters);
    ovak::VString prefix;
    gs(prefix, 803, 36);
    prefix.AppendString(ovak::VString("8"));
    EXPECT_EQ(line.GetName(), prefix);
    EXPECT_EQ(counters[6], 8);
    VIFFLayoutContent::NameObject(6, &line, counters);
    EXPECT_EQ(counters[6], 8) << "a named object keeps its name";
    // A counter read at its limit starts again at 1.
    counters[2] = INT32_MAX;
    RectObject shape;
    // Adding one to INT32_MAX would overflow a signed integer, so the count has to wrap before it
    // is used.
    VIFFLayoutContent::NameObject(2, &shape, counters);
    EXPECT_EQ(counters[2], 1);
}

TEST_F(LayoutEditing, NewObjectsAreNamedAfterTheirKindAndNumberedOnlyWhenTheNameIsTaken)
{
    ApplicationStrings strings;
    auto item = [](int inList, int inItem) {
        ovak::VString text;
        gs(text, inList, inItem);
        EXPECT_FALSE(text.IsEmpty()) << inList << " " << inItem;
        return text;
    };
    struct Case {
        int kind;
        ovak::VString base;
    };
    const Case cases[] = {
        {1, item(182, 1)},       // a rectangle
        {7, item(182, 7)},       // a static text
        {13, item(182, 13)},     // an input
        {20, item(182, 20)},     // a check box
        {37, item(182, 37)},     // a list box
        {100, item(182, 100)},   // a plug-in area
        {12, item(803, 33)},     // no base name of its kind: the prefix of its type
        {15, item(803, 37)},
    };
    for (const Case& c : cases) {
        // A new form for each case, so that the base name is free for the first object and the
        // second gets number 1.
        VIFFLayoutContent doc;
        LayoutObject* first = doc.CreateNewObject(c.kind, Point{0, 0}, true, true);
        LayoutObject* second = doc.CreateNewObject(c.kind, Point{0, 0}, true, true);
        ASSERT_NE(first, nullptr) << c.kind;
        ASSERT_NE(second, nullptr) << c.kind;
        EXPECT_EQ(first->GetName(), c.base) << "kind " << c.kind;
        ovak::VString numbered = c.base;
        numbered.AppendString(ovak::VString("1"));
        EXPECT_EQ(second->GetName(), numbered) << "kind " << c.kind;
    }
    // A new list box's parts take their localized names with a number.
    VIFFLayoutContent doc;
    LayoutObject* grid = doc.CreateNewObject(37, Point{0, 0}, true, true);
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> parts;
    for (LayoutObject* sub = grid->GetFirst(); sub != nullptr; sub = sub->GetNextObject())
        if (sub->IsSubObject())
            parts.push_back(sub->GetName().ToStdString());
    ASSERT_GE(parts.size(), 3u);
    // Items 201 to 203 of the list name the parts. Even the first of each takes a number, unlike a
    // whole object, whose first name is bare. The order of the parts is not checked.
    for (int kind = 1; kind <= 3; ++kind) {
        ovak::VString wanted = item(182, 200 + kind);
        wanted.AppendString(ovak::VString("1"));
        EXPECT_NE(std::find(parts.begin(), parts.end(), wanted.ToStdString()), parts.end()) << wanted.ToStdString();
    }
}

TEST_F(LayoutEditing, ANewSubformTakesTheSettingsOfANewSubform)
{
    VIFFLayoutContent doc;
    auto* subform = dynamic_cast<SubformObject*>(doc.CreateNewObject(11, Point{10, 20}, true, true));
    ASSERT_NE(subform, nullptr);
    // Deletable and enterable in the list, both scroll bars, focusable,
    // printed at a variable size; nothing else.
    EXPECT_EQ(subform->fSubformFlags, 0x5F00);
    EXPECT_EQ(subform->GetRowAction(), ovak::VString("editSubrecord"));
    EXPECT_EQ(subform->fRowAction, 12);
    EXPECT_EQ(subform->GetEmptyAreaAction(), ovak::VString("none"));
    EXPECT_EQ(subform->fEmptyAreaAction, 0);
    EXPECT_EQ(subform->fSelectionMode, 2);
    EXPECT_EQ(subform->fScriptFlags, uint64_t(1) << 20);
    EXPECT_FALSE(subform->fVariable.IsEmpty());
    EXPECT_EQ(subform->fVariable, subform->GetName());

    // The property list shows them, and the form keeps them.
    auto row = [&](int32_t inID) {
        ovak::VJSONLayoutCommand command;
        EXPECT_TRUE(doc.GetProperty(inID, &command)) << inID;
        return command.GetLong();
    };
    SelectOnly(doc, {subform});
    EXPECT_EQ(row(261), 1) << "print frame: variable";
    EXPECT_EQ(row(238), 1);
    EXPECT_EQ(row(436), 1);
    // The property list has its own numbering: selection mode 2 in the object shows as 3 here, and
    // row action 12 shows as 2 in the next check.
    EXPECT_EQ(row(344), 3) << "multiple selection";
    EXPECT_EQ(row(346), 2) << "a row double click edits the record";
    EXPECT_EQ(row(345), 1);
    EXPECT_EQ(row(348), 1);
    const Bytes packed = Packed(doc);
    VIFFLayoutContent back;
    ASSERT_EQ(back.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    auto* read = dynamic_cast<SubformObject*>(back.GetFirstObject(1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fSubformFlags, 0x5F00);
    EXPECT_EQ(read->fSelectionMode, 2);
    EXPECT_EQ(read->fScriptFlags, uint64_t(1) << 20);
    EXPECT_EQ(read->fVariable, subform->GetName());
}

TEST_F(LayoutEditing, CopiesStayOnTheFormAndUserFormsKeepTheirOwnObjects)
{
    VIFFLayoutContent doc;
    LayoutObject* o = doc.CreateNewObject(1, Point{5, 5}, true, true);
    o->SetBounds(Rect{5, 5, 25, 25});
    SelectOnly(doc, {o});
    doc.DuplicateObjects(-30);
    LayoutObject* copy = doc.GetSelection().at(0);
    // An offset of -30 would put the copy at -25, -25. It is stopped at 0, 0 and keeps its size of
    // 20 by 20.
    EXPECT_EQ(EditText(copy->GetBounds()), "0,0,20,20");

    // In user-form mode only the user's objects are deleted.
    doc.SetUserFormMode(true);
    SelectOnly(doc, {o});
    EXPECT_FALSE(doc.DelObjects(2));
    EXPECT_EQ(CountTop(doc, 1), 2);
    LayoutObject* own = doc.CreateNewObject(2, Point{40, 40}, true, true);
    EXPECT_TRUE(own->IsUserObject());
    SelectOnly(doc, {own});
    EXPECT_TRUE(doc.DelObjects(2));
    // The count was 3 with the user's own object; deleting that one leaves the first object and
    // its copy.
    EXPECT_EQ(CountTop(doc, 1), 2);

    // Nothing selected: nothing deleted, no step.
    doc.SetUserFormMode(false);
    doc.DeselectAll();
    const size_t steps = doc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(doc.DelObjects(2));
    EXPECT_EQ(doc.GetUndo().CountUndoSteps(), steps);
}

TEST_F(LayoutEditing, OfLinkedListBoxesTheFirstFurthestRightDrawsTheScrollBar)
{
    VIFFLayoutContent doc;
    std::vector<VLayoutGrid*> grids;
    // The boxes are all 80 wide, with right edges at 100, 300 and 300, so the second and third tie
    // for the furthest right.
    for (int16_t right : {100, 300, 300}) {
        auto* grid = dynamic_cast<VLayoutGrid*>(doc.CreateNewObject(37, Point{10, 0}, true, true));
        ASSERT_NE(grid, nullptr);
        grid->SetBounds(Rect{10, int16_t(right - 80), 90, right});
        grids.push_back(grid);
    }
    // This rectangle lies further right than every list box. It joins the link but must not count
    // when the scroll bar's owner is chosen.
    LayoutObject* other = doc.CreateNewObject(1, Point{0, 400}, true, true);
    SelectOnly(doc, {grids[0], grids[1], grids[2], other});
    doc.Link();
    const int32_t link = doc.GetLinkSerial();
    EXPECT_EQ(other->GetLinkGroup(), link);
    EXPECT_FALSE(grids[0]->fDrawScrollBarWhenLinked);
    EXPECT_TRUE(grids[1]->fDrawScrollBarWhenLinked) << "the first of the two at 300";
    EXPECT_FALSE(grids[2]->fDrawScrollBarWhenLinked);
    // Unlinked, each draws its own again.
    SelectOnly(doc, {grids[0], grids[2]});
    doc.UnLink();
    // -1 stands for no link. The box left out of the selection keeps its link number even though
    // the other two have gone.
    EXPECT_EQ(grids[0]->GetLinkGroup(), -1);
    EXPECT_TRUE(grids[0]->fDrawScrollBarWhenLinked);
    EXPECT_TRUE(grids[2]->fDrawScrollBarWhenLinked);
    EXPECT_EQ(grids[1]->GetLinkGroup(), link);
}

TEST_F(LayoutEditing, PagesOutOfRangeChangeNothing)
{
    VIFFLayoutContent doc;
    const Bytes before = Packed(doc);
    // Page 0 cannot be deleted, and a new form has no page 2.
    EXPECT_FALSE(doc.DeletePage(0, true));
    EXPECT_FALSE(doc.DeletePage(2, true));
    EXPECT_NE(doc.InsertPage(0, true), 0);
    // A page can be added right after the last one, but number 5 would leave a gap. Any answer
    // other than 0 is a refusal.
    EXPECT_NE(doc.InsertPage(5, true), 0);
    EXPECT_EQ(Packed(doc), before);
    EXPECT_FALSE(doc.GetUndo().CanUndo());
    // The last page deleted leaves pages 0 and 1.
    EXPECT_TRUE(doc.DeletePage(1, true));
    EXPECT_EQ(doc.GetLastPage(), 1);
}

TEST_F(LayoutEditing, MethodsAreClearedInsideGroupsAndComeBackOnUndo)
{
    VIFFLayoutContent doc;
    auto* button = static_cast<VarObject*>(doc.CreateNewObject(14, Point{0, 0}, true, true));
    auto* entry = static_cast<VarObject*>(doc.CreateNewObject(13, Point{30, 0}, true, true));
    // Set directly on the objects, so these numbers make no undo step of their own.
    button->fNumProc = 7;
    entry->fNumProc = 9;
    SelectOnly(doc, {button, entry});
    ASSERT_NE(doc.Group(), nullptr);
    // Kept because the undo below may replace the objects; the button is then found by name inside
    // the group.
    const ovak::VString buttonName = button->GetName();
    EXPECT_TRUE(doc.ClearObjectScripts());
    EXPECT_EQ(static_cast<VarObject*>(Find(doc, buttonName))->fNumProc, 0);
    EXPECT_FALSE(doc.ClearObjectScripts()) << "nothing left to clear";
    // This must take back the first clearing. Had the second call, which found nothing, made a
    // step too, this undo would leave the number at 0.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(static_cast<VarObject*>(Find(doc, buttonName))->fNumProc, 7);
}

}   // namespace

namespace {

TEST_F(LayoutEditing, RefusedPropertyValuesLeaveTheFormAndTheUndoStackAsTheyWere)
{
    VIFFLayoutContent doc;
    LayoutObject* text = doc.CreateNewObject(7, Point{10, 10}, true, true);
    auto* matrix = static_cast<MatrixObject*>(doc.CreateNewObject(9, Point{100, 10}, true, true));
    // Property 354 is the number of rows. With one row left, setting 353, the number of columns,
    // to 1 would make the refused 1 by 1 matrix.
    ASSERT_TRUE(matrix->SetCount(354, 1));   // one row, two columns
    const Bytes before = Packed(doc);
    const size_t steps = doc.GetUndo().CountUndoSteps();
    struct Case {
        LayoutObject* object;
        // The last value is what the command must hold after the call: SetProperty writes the
        // value still in force back over the refused one.
        int32_t id, value, givenBack;
    };
    const Case cases[] = {
        {text, 232, 0, 12},    // a font size of 0: the size comes back
        {matrix, 353, 1, 2},   // a matrix of 1 by 1 is refused
        {text, 232, -3, 12},
    };
    for (const Case& c : cases) {
        // Changing the selection does not alter the packed bytes, so the comparison with the bytes
        // taken earlier stays valid in every case.
        SelectOnly(doc, {c.object});
        ovak::VJSONLayoutCommand command;
        command.SetLong(c.value, false);
        (void)doc.SetProperty(c.id, &command);
        EXPECT_EQ(command.GetLong(), c.givenBack) << c.id << '=' << c.value;
        EXPECT_EQ(Packed(doc), before) << c.id << '=' << c.value;
        EXPECT_EQ(doc.GetUndo().CountUndoSteps(), steps) << "a refused value made an undo step";
    }
    // Every case ended with these same bytes, so reading them once shows that the form can still
    // be loaded after all the refusals.
    VIFFLayoutContent reread;
    EXPECT_EQ(reread.ReadLayout(before.data(), before.size()), kIFFOkay);
}

}   // namespace
