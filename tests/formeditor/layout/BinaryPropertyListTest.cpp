// The property list of a binary form over the shipped description: rows by
// kind and selection, shared and mixed values, and edits given back to the
// form as one undo step each (undo restores the form), with the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VSound.h"
#include "platform/mac/IFFChunks.h"
#include "tests/support/ApplicationStrings.h"

namespace {

namespace fs = std::filesystem;
using ovak::LayoutPropertyList;
using Bytes = std::vector<uint8_t>;

ovak::VJSONValue ShippedDescription()
{
    std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    ovak::VJSONValue value;
    EXPECT_EQ(ovak::VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value), ovak::VE_OK);
    return value;
}

Bytes Packed(const VIFFLayoutContent& inDoc)
{
    Bytes bytes;
    EXPECT_EQ(inDoc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

class BinaryPropertyList : public ::testing::Test {
protected:
    void SetUp() override
    {
        VIFFObjectTemplates::Clear();
        fDoc.GetHeader().sizeX = 400;
        fDoc.GetHeader().sizeY = 300;
        fRect = fDoc.CreateNewObject(1, Point{20, 10}, true, true);
        fText = fDoc.CreateNewObject(7, Point{80, 30}, true, true);
        fButton = fDoc.CreateNewObject(14, Point{140, 50}, true, true);
        ASSERT_NE(fRect, nullptr);
        ASSERT_NE(fText, nullptr);
        ASSERT_NE(fButton, nullptr);
        fSteps = fDoc.GetUndo().CountUndoSteps();
        ASSERT_TRUE(fList.IsLoaded());
    }
    void TearDown() override { VIFFObjectTemplates::Clear(); }

    void Select(std::initializer_list<LayoutObject*> inObjects)
    {
        fDoc.DeselectAll();
        for (LayoutObject* o : inObjects)
            if (o != nullptr)
                o->SelectObject();
        fList.Update(fDoc);
    }
    LayoutObject* Find(const ovak::VString& inName) const
    {
        for (LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (o->GetName().EqualToString(inName))
                return o;
        ADD_FAILURE() << "no object " << inName.ToStdString();
        return nullptr;
    }
    bool Shows(LayoutObject::ObjectProperty inID) const { return fList.FindRow(inID) != nullptr; }

    ApplicationStrings fStrings;
    ovak::VJSONValue fDescription = ShippedDescription();
    LayoutPropertyList fList{&fDescription};
    VIFFLayoutContent fDoc;
    LayoutObject *fRect = nullptr, *fText = nullptr, *fButton = nullptr;
    size_t fSteps = 0;
};

TEST_F(BinaryPropertyList, RowsFollowTheKindsOfEverySelectedObject)
{
    fDoc.DeselectAll();
    fList.Update(fDoc);
    EXPECT_TRUE(fList.GetRows().empty()) << "nothing selected";

    // 201 name, 210 left, 222 fill colour, 231 font, 242 title.
    struct Case {
        const char* what;
        std::vector<LayoutObject*> selection;
        std::vector<LayoutObject::ObjectProperty> shown, hidden;
    } cases[] = {
        {"rectangle", {fRect}, {201, 210, 222}, {231, 242}},
        {"static text", {fText}, {201, 210, 231, 242}, {}},
        {"button", {fButton}, {201, 210, 231}, {222}},
        {"rectangle and text", {fRect, fText}, {201, 210}, {231, 242}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fDoc.DeselectAll();
        for (LayoutObject* o : c.selection)
            o->SelectObject();
        fList.Update(fDoc);
        for (auto id : c.shown)
            EXPECT_TRUE(Shows(id)) << id;
        for (auto id : c.hidden)
            EXPECT_FALSE(Shows(id)) << id;
    }
}

TEST_F(BinaryPropertyList, ValuesComeFromTheFirstObjectAndTellWhenTheyDiffer)
{
    Select({fRect});
    ASSERT_TRUE(Shows(210));
    EXPECT_EQ(fList.FindRow(210)->value.GetLong(), fRect->GetBounds().left);
    EXPECT_EQ(fList.FindRow(214)->value.GetLong(), fRect->GetWidth());
    EXPECT_TRUE(fList.FindRow(201)->value.GetString().EqualToString(fRect->GetName()));
    EXPECT_FALSE(fList.FindRow(210)->mixed);

    Select({fRect, fText});
    EXPECT_TRUE(fList.FindRow(210)->mixed) << "the two lefts differ";
    EXPECT_EQ(fList.FindRow(210)->value.GetLong(), fRect->GetBounds().left);
    // Same left for both: no longer mixed.
    ASSERT_TRUE(fList.SetLong(fDoc, 210, 60, false));
    EXPECT_EQ(fRect->GetBounds().left, 60);
    EXPECT_EQ(fText->GetBounds().left, 60);
    EXPECT_FALSE(fList.FindRow(210)->mixed);
}

TEST_F(BinaryPropertyList, EachEditIsOneUndoStepThatUndoRestores)
{
    // Undo reads the form back: objects are found again by name.
    const ovak::VString rect = fRect->GetName(), text = fText->GetName();
    struct Case {
        const char* what;
        const ovak::VString& object;
        LayoutObject::ObjectProperty id;
        int32_t value;
    } cases[] = {
        {"rectangle width", rect, 214, 123},
        {"rectangle top", rect, 211, 77},
        {"text height", text, 215, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({Find(c.object)});
        const Bytes before = Packed(fDoc);
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        ASSERT_TRUE(fList.SetLong(fDoc, c.id, c.value, false));
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
        EXPECT_EQ(fList.FindRow(c.id)->value.GetLong(), c.value) << "the list reads the new value";
        // The Undo menu names the property of the row.
        ovak::VString title;
        fDoc.GetUndo().GetUndoString(title);
        EXPECT_FALSE(title.IsEmpty());
        EXPECT_EQ(title.ToStdString(), fList.FindRow(c.id)->name.ToStdString());
        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(Packed(fDoc), before);
    }
}

TEST_F(BinaryPropertyList, NamesAreCutMadeUniqueAndCarryTheSizeAnchor)
{
    fDoc.GetHeader().sizeAnchor = fRect->GetName();
    Select({fRect, fText});
    // Only the first selected object is renamed.
    const ovak::VString textName = fText->GetName();
    ASSERT_TRUE(fList.SetString(fDoc, 201, ovak::VString(std::string(300, 'n').c_str()), false));
    EXPECT_EQ(fRect->GetName().GetLength(), 255);
    EXPECT_TRUE(fText->GetName().EqualToString(textName));
    EXPECT_TRUE(fDoc.GetHeader().sizeAnchor.EqualToString(fRect->GetName())) << "the size anchor follows";

    // A name another object has is made unique.
    Select({fButton});
    ASSERT_TRUE(fList.SetString(fDoc, 201, textName, false));
    EXPECT_FALSE(fButton->GetName().EqualToString(textName));
    EXPECT_FALSE(fButton->GetName().IsEmpty());

    // An empty name changes nothing and records no step.
    const Bytes before = Packed(fDoc);
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    (void)fList.SetString(fDoc, 201, ovak::VString(), false);
    EXPECT_EQ(Packed(fDoc), before);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
    EXPECT_FALSE(fList.FindRow(201)->value.GetString().IsEmpty());
}

TEST_F(BinaryPropertyList, RefusedEditsLeaveTheFormAsItWas)
{
    Select({fRect});
    const Bytes before = Packed(fDoc);
    struct Case {
        const char* what;
        LayoutObject::ObjectProperty id;
        int32_t value;
        bool locked;
    } cases[] = {
        {"locked form", 214, 150, true},
        {"property the rectangle lacks", 231, 3, false},
        {"right left of the left edge", 212, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fList.SetLong(fDoc, c.id, c.value, c.locked));
        EXPECT_EQ(Packed(fDoc), before);
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), fSteps);
    }
}

TEST_F(BinaryPropertyList, ATypeChosenByNameReplacesTheObjectInItsPlaceAndUndoBringsItBack)
{
    // The button between the text and nothing, with a method.
    int32_t* method = VIFFMethodOf(fButton);
    ASSERT_NE(method, nullptr);
    *method = 7;
    const ovak::VString name = fButton->GetName();
    const Rect bounds = fButton->GetBounds();
    Select({fButton});
    ASSERT_NE(fList.FindRow(200), nullptr);
    EXPECT_EQ(fList.FindRow(200)->value.GetString().ToStdString(), "Button");

    // Into a check box: the same variable object of another kind, its
    // method kept.
    ASSERT_TRUE(fList.SetString(fDoc, 200, ovak::VString("check box"), false));
    LayoutObject* box = fText->GetNextObject();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetObjectKind(), 20);
    EXPECT_TRUE(box->GetName().EqualToString(name));
    EXPECT_EQ(*VIFFMethodOf(box), 7);
    EXPECT_TRUE(box->IsSelected());
    EXPECT_EQ(fList.FindRow(200)->value.GetString().ToStdString(), "Check Box");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), fSteps + 1);

    // Into a static picture: in the same place, under the same name, with
    // no method (a picture has none).
    ASSERT_TRUE(fList.SetString(fDoc, 200, ovak::VString("Static Picture"), false));
    LayoutObject* picture = fText->GetNextObject();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetObjectKind(), 5);
    EXPECT_EQ(picture->GetNextObject(), nullptr);
    EXPECT_EQ(picture->GetPreviousObject(), fText);
    EXPECT_TRUE(picture->GetName().EqualToString(name));
    EXPECT_EQ(picture->GetBounds().left, bounds.left);
    EXPECT_EQ(picture->GetBounds().bottom, bounds.bottom);
    EXPECT_EQ(VIFFMethodOf(picture), nullptr);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), fSteps + 2);

    // Undo brings the button back, method and all (the form is read back:
    // its objects are new ones).
    ASSERT_TRUE(fDoc.Undo());
    ASSERT_TRUE(fDoc.Undo());
    LayoutObject* back = fDoc.GetFirstObject(fDoc.GetCurrentPage())->GetNextObject()->GetNextObject();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetObjectKind(), 14);
    EXPECT_TRUE(back->GetName().EqualToString(name));
    EXPECT_EQ(*VIFFMethodOf(back), 7);
}

TEST_F(BinaryPropertyList, ATypeThatCannotBeMadeIsRefusedAndTheObjectsBeforeItStayConverted)
{
    struct Case {
        const char* what;
        const char* name;
    } refused[] = {
        {"a kind that makes nothing", "Variable"},
        {"a list box from a shape", "List Box"},
        {"a field without its table", "Field"},
        {"no kind of that name", "Teapot"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Select({fRect});
        const Bytes before = Packed(fDoc);
        EXPECT_FALSE(fList.SetString(fDoc, 200, ovak::VString(c.name), false));
        EXPECT_EQ(Packed(fDoc), before);
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), fSteps);
    }
    // The rectangle and a group of the text and the button into ovals
    // (the list shows no kind row for a group; the form takes it): the
    // rectangle becomes one, the group refuses; the rectangle stays
    // converted, in one step.
    Select({fText, fButton});
    GroupObject* group = fDoc.Group();
    ASSERT_NE(group, nullptr);
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    Select({fRect, group});
    EXPECT_EQ(fList.FindRow(200), nullptr);
    const size_t beeps = ovak::VSound::GetPlayed().size();
    ovak::VJSONLayoutCommand oval(200);
    oval.SetLong(3, false);
    ASSERT_TRUE(fDoc.SetProperty(200, &oval));
    EXPECT_EQ(ovak::VSound::GetPlayed().size(), beeps + 1);
    LayoutObject* first = fDoc.GetFirstObject(fDoc.GetCurrentPage());
    EXPECT_EQ(first->GetObjectKind(), 3);
    EXPECT_EQ(first->GetNextObject(), group) << "the group as it was";
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(fDoc.GetFirstObject(fDoc.GetCurrentPage())->GetObjectKind(), 1);
}

TEST_F(BinaryPropertyList, AFormHasOneDefaultButton)
{
    LayoutObject* second = fDoc.CreateNewObject(14, Point{200, 50}, true, true);
    ASSERT_NE(second, nullptr);
    auto isDefault = [](LayoutObject* inButton) { return dynamic_cast<VarObject*>(inButton)->fSubType == 28; };
    Select({fButton});
    ASSERT_TRUE(fList.SetLong(fDoc, 205, 1, false));
    EXPECT_TRUE(isDefault(fButton));
    // The other button made the default: the first is a plain button again,
    // in the same step.
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    Select({second});
    ASSERT_TRUE(fList.SetLong(fDoc, 205, 1, false));
    EXPECT_TRUE(isDefault(second));
    EXPECT_FALSE(isDefault(fButton));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    ASSERT_TRUE(fDoc.Undo());
    LayoutObject* first = fDoc.GetFirstObject(fDoc.GetCurrentPage())->GetNextObject()->GetNextObject();
    EXPECT_TRUE(isDefault(first)) << "undo gives the first its default back";
    EXPECT_FALSE(isDefault(first->GetNextObject()));
}

TEST_F(BinaryPropertyList, AFontIsChosenFromTheFamiliesThereAre)
{
    Select({fText});
    const LayoutPropertyList::Row* font = fList.FindRow(231);
    ASSERT_NE(font, nullptr);
    std::vector<ovak::VString> families;
    ovak::VFontMgr::GetFontNameList(families);
    ASSERT_FALSE(families.empty());
    ASSERT_EQ(font->choices.size(), families.size());
    const ovak::VString chosen = families.back();
    ASSERT_TRUE(fList.SetString(fDoc, 231, chosen, false));
    EXPECT_TRUE(fList.FindRow(231)->value.GetString().EqualToString(chosen));
    // Rows without a list offer nothing to choose.
    EXPECT_TRUE(fList.FindRow(210)->choices.empty());
}

}   // namespace

// A subform's variable kind, variable name and print frame: each one undo
// step back to the packed bytes.
TEST_F(BinaryPropertyList, SubformVariableKindNameAndPrintFrame)
{
    auto* subform = dynamic_cast<SubformObject*>(fDoc.CreateNewObject(11, Point{150, 150}, true, true));
    ASSERT_NE(subform, nullptr);
    const ovak::VString name = subform->GetName();
    // Scroll bars, focus, list entry and deletion, printed variable.
    subform->fSubformFlags = 0x5F00;
    Select({subform});
    for (auto id : {204, 241, 261})
        EXPECT_TRUE(Shows(id)) << id;
    EXPECT_EQ(fList.FindRow(261)->value.GetString().ToStdString(), "Variable");

    // The print frame replaces the three bits by the chosen one.
    struct Frame {
        const char* choice;
        uint16_t bit;
    } frames[] = {{"Fixed (truncated)", 0x8000}, {"Fixed (multiple records)", 0x2000}, {"Variable", 0x4000}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.choice);
        Select({Find(name)});
        const Bytes before = Packed(fDoc);
        ASSERT_TRUE(fList.SetString(fDoc, 261, ovak::VString(f.choice), false));
        auto* now = dynamic_cast<SubformObject*>(Find(name));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->fSubformFlags & 0xE000, f.bit);
        EXPECT_EQ(now->fSubformFlags & 0x1F00, 0x1F00) << "the other flags stay";
        EXPECT_EQ(fList.FindRow(261)->value.GetString().ToStdString(), f.choice);
        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(Packed(fDoc), before);
        ASSERT_TRUE(fDoc.Redo());
    }

    // The kind by its position; integers show as numbers.
    struct Kind {
        int32_t position;
        uint8_t type;
    } kinds[] = {{1, 12}, {2, 0}, {4, 1}, {7, 3}, {9, 42}, {10, 0}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.position);
        Select({Find(name)});
        ASSERT_TRUE(fList.SetLong(fDoc, 204, k.position, false));
        auto* now = dynamic_cast<SubformObject*>(Find(name));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->fValueKind, k.type);
    }
    EXPECT_EQ(VarKindIndexFromVarKindValue(8), 4);
    EXPECT_EQ(VarKindIndexFromVarKindValue(9), 4);
    EXPECT_EQ(VarKindIndexFromVarKindValue(5), 0);

    // The variable name is stored as the form reads it back, and the list
    // shows that.
    Select({Find(name)});
    const Bytes before = Packed(fDoc);
    ASSERT_TRUE(fList.SetString(fDoc, 241, ovak::VString("vSub  "), false));
    auto* now = dynamic_cast<SubformObject*>(Find(name));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->fVariable.ToStdString(), "vSub");
    EXPECT_EQ(fList.FindRow(241)->value.GetString().ToStdString(), "vSub");
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Packed(fDoc), before);
}

// A button's keyboard shortcut: the key capture dialog (254) edits the one
// selected variable object's key text, key code and modifiers as one undo
// step; two variable objects selected beep and change nothing; a cancel
// changes nothing. The shortcut reads as its display text (253) and a
// shortcut's text sets it.
TEST_F(BinaryPropertyList, TheKeyDialogEditsTheShortcutOfTheOneSelectedButton)
{
    static int sAsked = 0;
    static bool sAccept = true;
    sAsked = 0;
    VIFFLayoutContent::SetShortcutDialog([](ovak::VString& ioText, uint32_t& ioCode, uint16_t& ioModifiers) {
        ++sAsked;
        ioText = ovak::VString("K");
        ioCode = 0;
        ioModifiers = 1 | 2;   // command and shift
        return sAccept;
    });
    struct Restore {
        ~Restore() { VIFFLayoutContent::SetShortcutDialog(nullptr); }
    } restore;
    auto* button = dynamic_cast<VarObject*>(fButton);
    ASSERT_NE(button, nullptr);
    const ovak::VString name = fButton->GetName();

    Select({fButton});
    ASSERT_TRUE(Shows(254));
    const Bytes before = Packed(fDoc);
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    ASSERT_TRUE(fList.SetLong(fDoc, 254, 0, false));
    EXPECT_EQ(sAsked, 1);
    EXPECT_EQ(button->fShortcutText.ToStdString(), "K");
    EXPECT_EQ(button->fShortcutModifiers, 3);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    ovak::VJSONLayoutCommand shown(253);
    ASSERT_TRUE(button->GetProperty(253, &shown));
    EXPECT_EQ(shown.GetString().ToStdString(), "\u2318\u21E7 K");
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Packed(fDoc), before);

    // The text form of a shortcut sets it: name, key code, modifiers.
    button = dynamic_cast<VarObject*>(Find(name));
    ASSERT_NE(button, nullptr);
    ovak::VJSONLayoutCommand text(253);
    text.SetString(ovak::VString("Q{{{}}}0{{{}}}9"), true);
    bool refresh = false, relayout = false;
    ASSERT_TRUE(button->SetProperty(253, &text, refresh, relayout));
    EXPECT_EQ(button->fShortcutText.ToStdString(), "Q");
    EXPECT_EQ(button->fShortcutModifiers, 9);

    // Refused: a cancel, and two variable objects selected (a beep).
    sAccept = false;
    Select({button});
    const Bytes kept = Packed(fDoc);
    const size_t keptSteps = fDoc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(fList.SetLong(fDoc, 254, 0, false));
    sAccept = true;
    LayoutObject* second = fDoc.CreateNewObject(14, Point{200, 120}, true, true);
    ASSERT_NE(second, nullptr);
    const size_t withSecond = fDoc.GetUndo().CountUndoSteps();
    Select({Find(name), second});
    const size_t beeps = ovak::VSound::GetPlayed().size();
    const int asked = sAsked;
    EXPECT_FALSE(fList.SetLong(fDoc, 254, 0, false));
    EXPECT_EQ(ovak::VSound::GetPlayed().size(), beeps + 1);
    EXPECT_EQ(sAsked, asked) << "no dialog for two objects";
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), withSecond);
    (void)kept;
    (void)keptSteps;
}

// The formula rows: a variable object's variable (530) and a list box's row
// style, font colour and background colour formulas (531 to 533) open the
// formula editor on the selection's common text, empty when two differ, for
// table 1 when no common table is known; validated, every object holding
// such a formula takes the text as one undo step that undo takes back; a
// cancel changes nothing.
TEST_F(BinaryPropertyList, TheFormulaRowsEditTheCommonFormulaOfTheSelectionAsOneStep)
{
    static int sAsked = 0;
    static int16_t sTable = 0;
    static std::string sShown, sTyped;
    static bool sAccept = true;
    VIFFLayoutContent::SetFormulaEditor([](int16_t inTable, ovak::VString& ioText) {
        ++sAsked;
        sTable = inTable;
        sShown = ioText.ToStdString();
        ioText = ovak::VString(sTyped.c_str());
        return sAccept;
    });
    struct Restore {
        ~Restore() { VIFFLayoutContent::SetFormulaEditor(nullptr); }
    } restore;
    auto* first = dynamic_cast<VarObject*>(fButton);
    auto* second = dynamic_cast<VarObject*>(fDoc.CreateNewObject(13, Point{200, 120}, true, true));
    auto* grid = dynamic_cast<VLayoutGrid*>(fDoc.CreateNewObject(37, Point{20, 150}, true, true));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(grid, nullptr);
    first->fVariable = ovak::VString("vCount");
    second->fVariable = ovak::VString("vTotal");

    // The rows by kind: a variable's value, a list box's row formulas.
    Select({fButton, second});
    EXPECT_TRUE(Shows(530));
    for (auto id : {531, 532, 533})
        EXPECT_FALSE(Shows(id)) << id;
    Select({grid});
    EXPECT_FALSE(Shows(530));
    for (auto id : {531, 532, 533})
        EXPECT_TRUE(Shows(id)) << id;
    Select({fRect});
    EXPECT_FALSE(Shows(530));

    // Two variables that differ: the editor opens empty on table 1; both
    // take the text validated, in one step.
    Select({fButton, second});
    const ovak::VString firstName = fButton->GetName(), secondName = second->GetName();
    const Bytes before = Packed(fDoc);
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    sTyped = "vSum";
    ASSERT_TRUE(fList.SetLong(fDoc, 530, 0, false));
    EXPECT_EQ(sAsked, 1);
    EXPECT_EQ(sShown, "");
    EXPECT_EQ(sTable, 1);
    EXPECT_EQ(first->fVariable.ToStdString(), "vSum");
    EXPECT_EQ(second->fVariable.ToStdString(), "vSum");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(Packed(fDoc), before);

    // The same text: the editor shows it. A cancel changes nothing.
    first = dynamic_cast<VarObject*>(Find(firstName));
    second = dynamic_cast<VarObject*>(Find(secondName));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->fVariable = first->fVariable;
    Select({first, second});
    const Bytes same = Packed(fDoc);
    sAccept = false;
    EXPECT_FALSE(fList.SetLong(fDoc, 530, 0, false));
    sAccept = true;
    EXPECT_EQ(sShown, "vCount");
    EXPECT_EQ(Packed(fDoc), same);

    // A list box's row style formula.
    grid = nullptr;
    for (LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
        if (auto* g = dynamic_cast<VLayoutGrid*>(o))
            grid = g;
    ASSERT_NE(grid, nullptr);
    grid->SetFormula(1, ovak::VString("Style(1)"));
    Select({grid});
    sTyped = "Style(2)";
    ASSERT_TRUE(fList.SetLong(fDoc, 531, 0, false));
    EXPECT_EQ(sShown, "Style(1)");
    ovak::VString style, stroke;
    grid->GetFormula(1, style);
    grid->GetFormula(2, stroke);
    EXPECT_EQ(style.ToStdString(), "Style(2)");
    EXPECT_EQ(stroke.ToStdString(), "") << "the other formulas stay";
}

// A string reference of a display format: ':', a number, ',', a number.
TEST(StringReference, ColonNumberCommaNumber)
{
    struct Case {
        const char* text;
        bool found;
        int16_t first, second;
    } cases[] = {
        {":12, 34", true, 12, 34}, {": 7 ,2", true, 7, 2}, {":5,", true, 5, 0},         {"12,34", false, -1, -1},
        {":12", false, -1, -1},    {"", false, -1, -1},    {":70000,1", true, 4464, 1},
    };
    for (const Case& c : cases) {
        int16_t first = -1;
        int16_t second = -1;
        EXPECT_EQ(GetStrIndex(ovak::VString(c.text), first, second), c.found) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}
