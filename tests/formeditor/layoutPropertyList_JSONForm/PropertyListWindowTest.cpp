// The property list window of project forms, headless: opened by the
// editor on its selection, its rows grouped by the themes of the domain,
// the object pop-up, and values changed through a cell, the colour pop-up
// (with the palettes of "Colors.json") and the line width pop-up, each
// change one undo step of the form.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "forms/records/VFormInfo.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONWriter.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONShortcut.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"
#include "tests/formeditor/support/EditorProcess.h"
#include "tests/interpreter/support/ProcessTurns.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/ScriptedChoices.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A namespace-scope initializer runs before main, so the environment is registered in time for
// gtest to set it up ahead of the first test. gtest owns the object and deletes it; the pointer is
// there because a call needs a variable to initialise at this scope.
const auto* sPlwProcesses = ::testing::AddGlobalTestEnvironment(new interp_test::ProcessesEnvironment);

// The form of the file opened in its window on the editor's process (the
// windows are built-in dialogs shown by it), once the window has its
// editor; null when none came.
VFormEditorDialogDelegate_JSONForm* OpenOnProcess(formtest::EditorProcess& ioProcess, V8ZDatabase* inDatabase,
                                                  const VFilePath& inFile)
{
    // EditForm runs as one turn of the process, and its window may come in a later turn, so the
    // process is then run until the delegate exists and has its layout editor. The checks are
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // callers assert on the pointer they get.
    VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
    bool opened = false;
    EXPECT_TRUE(ioProcess.Run([&] { opened = manager.EditForm(inDatabase, inFile); }));
    EXPECT_TRUE(opened);
    // The delegate is looked up again at each call, since it may not exist yet at the first one.
    // The condition below tests it for null before it asks for the editor.
    auto window = [&] { return dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(manager.FindDelegate(inFile)); };
    EXPECT_TRUE(ioProcess.RunUntil([&] { return window() != nullptr && window()->GetLayoutEditor() != nullptr; }));
    return window();
}

// Drops the executable's name and then its directory, and goes into the sibling "Resources":
// "X/bin/run" gives "X/Resources". The tests put the description and the palettes there for the
// window to find.
fs::path PlwResources()
{
    return fs::path(testwidgets::DefaultsBundleExecutable()).parent_path().parent_path() / "Resources";
}

// Rectangles: A on its own, B and C a named group; a button D and a
// check box E.
constexpr const char* kPlwForm =
    R"({"width":300,"height":200,"pages":[null,{"objects":{)"
    R"("A":{"type":"rectangle","left":20,"top":20,"width":60,"height":40,"fill":"#FF0000"},)"
    R"("B":{"type":"rectangle","left":120,"top":30,"width":50,"height":30,"fill":"red"},)"
    R"("C":{"type":"rectangle","left":140,"top":90,"width":50,"height":30},)"
    R"("D":{"type":"button","left":200,"top":150,"width":60,"height":20,"text":"OK"},)"
    R"("E":{"type":"checkbox","left":200,"top":180,"width":60,"height":20,"text":"On"}}}],)"
    R"("editor":{"groups":{"G":["B","C"]}}})";

// Each test gets a fresh manager, a fresh form of kPlwForm with its editor, and fresh copies of
// the resources. The helpers stand for the user: Select changes the selection, AtCell and
// ClickValue act on the grid of the list, and Json reads the result from the object itself rather
// than from the list, so that a row and its object are checked apart.
class PropertyListWindow : public ::testing::Test {
protected:
    // The order matters: the files are in place before the manager starts, and the form with its
    // editor comes last, when the manager and the maker of the list exist. A failed ASSERT here
    // skips the test's body, but TearDown still runs.
    void SetUp() override
    {
        // Existing files are overwritten because tests write their own Colors.json and
        // PropertyListJson.json in this same folder; without that the next test would run on the
        // broken or shortened ones.
        for (const char* file : {"PropertyListJson.json", "Colors.json"})
            fs::copy_file(fs::path(OVAK_APP_RESOURCES) / file, PlwResources() / file,
                          fs::copy_options::overwrite_existing);
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(false));
        PropertiesDelegate_JSONForm::Install();
        fForm = std::make_unique<editortests::EditorForm>(kPlwForm);
    }
    // Undoes SetUp in reverse. The list is closed first, while the form and the editor it shows
    // are still there; the form goes next, and the manager last.
    void TearDown() override
    {
        // The manager is null when its Init failed in SetUp, so it is tested before use.
        if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get())
            manager->ClosePropertyList();
        fForm.reset();
        // The maker is a static setting that outlasts DeInit: the test of the domain tabs starts
        // the manager a second time without another Install and still gets a window. It is
        // therefore taken away by hand.
        VFormEditorMgr_JSON::SetPropertyListMaker(nullptr);
        PropertiesDelegate_JSONForm::DeInit();
        VFormEditorMgr_JSON::DeInit();
        // The overload with an error code does not throw, so a file that is already gone cannot
        // turn the cleanup into a failure.
        std::error_code ec;
        fs::remove(PlwResources() / "Colors.json", ec);
    }

    // The window is made through the editor, as in the application, and then fetched from the
    // manager. The cast gives null for no window as well as for a list of another class, so
    // callers assert on the result before they use it. The pointer must not be used once the list
    // is closed.
    PropertiesDelegate_JSONForm* Open()
    {
        fForm->fEditor->ShowProperties(true);
        auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
        EXPECT_NE(list, nullptr);
        return list;
    }
    // Leaves exactly the named object selected: the old selection goes first, and UpdateProperties
    // then tells the list, whose rows would otherwise still be those of the earlier selection. It
    // may be called before Open, when there is no list to tell. More objects are added afterwards
    // with the object's own SelectObject.
    void Select(const char* inName)
    {
        fForm->fEditor->DeselectObjects(nullptr);
        fForm->fEditor->SelectObject(fForm->Object(inName));
        fForm->fEditor->UpdateProperties(false, true);
    }
    // The window side puts the cell's place into the grid, then acts.
    void AtCell(PropertiesDelegate_JSONForm& ioList, int32_t inRow, int32_t inColumn, uint32_t inModifiers = 0)
    {
        // Sets the place and does nothing more; the caller then sends the action, the edit or the
        // key. The modifiers are written even when they are 0, so that those of an earlier click,
        // such as 0x800, do not stay in the grid for the next one.
        V8ZDialog* dialog = ioList.GetDialog();
        dialog->SetObjectAttribute(VString("propList"), false, VString("row"), VJSONValue(double(inRow)));
        dialog->SetObjectAttribute(VString("propList"), false, VString("column"), VJSONValue(double(inColumn)));
        dialog->SetObjectAttribute(VString("propList"), false, VString("modifiers"), VJSONValue(double(inModifiers)));
    }
    void ClickValue(PropertiesDelegate_JSONForm& ioList, int32_t inProperty, uint32_t inModifiers = 0)
    {
        // The row is looked up at the time of the click because its number depends on the
        // selection and the domain. Rows count from 1 and 0 means that no row shows the property.
        // A failed ASSERT leaves this helper alone, not the test that called it.
        const int32_t row = ioList.FindRow(inProperty);
        ASSERT_GT(row, 0) << "no row shows " << inProperty;
        AtCell(ioList, row, PropertiesDelegate_JSONForm::kValueColumn, inModifiers);
        ioList.GetDialog()->DoObjectAction(VString("propList"));
    }
    // Gives one text for a value of whichever kind, so that tests compare strings. Numbers lose
    // their fraction (2.5 reads "2"), a key the object does not have reads "undefined", and null,
    // objects and arrays read "other". The status of the read is dropped; only the value counts.
    std::string Json(const char* inObject, const char* inKey) const
    {
        VJSONValue value;
        (void)fForm->Object(inObject)->GetJSONProperty(VString(inKey), value, false);
        if (value.IsString())
            return value.GetStringPtr()->ToStdString();
        if (value.IsNumber())
            return std::to_string(int(value.GetNumber()));
        if (value.IsBool())
            return value.IsTrue() ? "true" : "false";
        return value.IsUndefined() ? "undefined" : "other";
    }
    // Gives the titles the most recent scripted pop-up offered. They are kept with the question,
    // so items added to a menu for one pop-up can still be checked after they were removed from
    // it.
    std::vector<std::string> MenuChoices() const
    {
        return testsupport::LastOfferedChoices(VScriptedAnswers::Get(), false);
    }

    ApplicationStrings fStrings;
    dialogtest::ScriptedUser fUser;
    // Held by pointer because it has to be made after the manager starts and destroyed before the
    // manager ends, and because tests replace it with a form of their own.
    std::unique_ptr<editortests::EditorForm> fForm;
};

// Writes a theme once for a run of neighbouring rows that share it: rows of 210, 211 and 222 give
// "Coordinates" and then "Background and border". A theme whose rows were split by another one
// would appear twice, so a comparison with the result also checks the grouping.
std::vector<std::string> ThemesShown(const PropertiesDelegate_JSONForm& inList)
{
    std::vector<std::string> out;
    for (int32_t row = 1; row <= inList.GetRowCount(); ++row) {
        const std::string name = inList.GetRowTheme(row)->GetPlainName().ToStdString();
        if (out.empty() || out.back() != name)
            out.push_back(name);
    }
    return out;
}

}   // namespace

TEST_F(PropertyListWindow, OpensOnTheSelectionWithTheThemesOfItsDomain)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // Comparing the whole vector proves that one dialog was shown and no second one beside it.
    EXPECT_EQ(fUser.fShown, std::vector<std::string>{"New_Property_List"});
    // The one domain of the description, its tab chosen.
    std::vector<VString> tabs;
    ASSERT_TRUE(list->GetDialog()->GetTextArray(VString("onglet_domaine"), tabs));
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].ToStdString(), "All");
    // A rectangle's themes, in the description's order, and none of the
    // form's own.
    const std::vector<std::string> themes = ThemesShown(*list);
    EXPECT_NE(std::find(themes.begin(), themes.end(), "Coordinates"), themes.end());
    EXPECT_NE(std::find(themes.begin(), themes.end(), "Background and border"), themes.end());
    // 210 is the left and 222 the fill, which a rectangle has; 150 belongs to the form, so FindRow
    // answers 0 for it.
    EXPECT_GT(list->FindRow(210), 0);
    EXPECT_GT(list->FindRow(222), 0);
    EXPECT_EQ(list->FindRow(150), 0) << "the form's sizing is no object's property";
    // The pop-up names the form first, then the objects, then the groups.
    std::vector<VString> entries;
    ASSERT_TRUE(list->GetDialog()->GetTextArray(VString("dropObject"), entries));
    // kPlwForm gives nine entries: the form, a separator, A to E, a separator and G. The size is
    // asserted because the lines below index into the vector.
    ASSERT_GE(entries.size(), 7u);
    EXPECT_EQ(entries[0].ToStdString(), "Form: form.8ZForm");
    EXPECT_EQ(entries[1].ToStdString(), "-");
    // Selections count from 1 and the vector from 0, hence the "chosen - 1" below. With the form
    // and a separator ahead of it, A is entry 3. The ASSERT keeps a selection of 0, for no entry,
    // from turning into a huge index.
    const int32_t chosen = list->GetDialog()->GetArraySelection(VString("dropObject"));
    ASSERT_GE(chosen, 1);
    EXPECT_EQ(entries[size_t(chosen - 1)].ToStdString(), "A");
    EXPECT_EQ(entries.back().ToStdString(), "G");
    // Each row's cell is its control, holding the object's value.
    VJSONValue cell;
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), list->FindRow(210), cell));
    // A cell is a JSON object that describes a control, with what it shows under "value"; the 20
    // expected is the left of A.
    ASSERT_NE(cell.GetObject(), nullptr);
    EXPECT_EQ(cell.GetObject()->GetProperty(VString("value")).GetNumber(), 20);
    // The menu command's check follows the window.
    EXPECT_TRUE(fForm->fEditor->Handle8ZCommand(FourCC("foPL"), 0, 0));
    // The same command both opens and closes. From here on the list is gone, so its pointer is not
    // used again.
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetPropertyList(), nullptr) << "a second foPL closes it";
    EXPECT_FALSE(VFormEditorMgr_JSON::Get()->GetShowPropertyList());
}

// The icons the two descriptions name are drawn into the application's
// resources at build time, and the window's themes carry theirs as
// pictures of the application's resources.
TEST_F(PropertyListWindow, EachThemeCarriesTheIconItsDescriptionNames)
{
    const fs::path generated(OVAK_GENERATED_RESOURCES);
    for (const char* file : {"PropertyList.json", "PropertyListJson.json"}) {
        // The description is searched as text, not parsed, so the match depends on the exact
        // spelling: one space after the colon.
        std::ifstream in(fs::path(OVAK_APP_RESOURCES) / file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t named = 0;
        for (size_t at = text.find("\"iconPath\": \""); at != std::string::npos;
             at = text.find("\"iconPath\": \"", at + 1)) {
            // The text searched for is 13 characters long, from the quote before iconPath to the
            // quote that opens the value, so "at + 13" is the first character of the path and the
            // next quote ends it.
            const size_t begin = at + 13, end = text.find('"', begin);
            const std::string path = text.substr(begin, end - begin);
            // An empty path stands for no icon: there is no file to look for, and it does not
            // count as a named one.
            if (path.empty())
                continue;
            ++named;
            EXPECT_TRUE(fs::is_regular_file(generated / path)) << file << ": " << path;
        }
        // Without a lower bound the loop would also succeed on a file in which the search found
        // nothing at all, for instance after a change in the spacing.
        EXPECT_GT(named, 8u) << file;
    }

    // The dialogs' pictures, as the application reads them from its
    // resources, where the build puts the drawn icons.
    ASSERT_NE(gDatabase_dial8z, nullptr);
    // The manager reads from the folder of the drawn icons; the slash added to the path makes it
    // the path of a folder. The reference made by AdoptRef ends with this statement, so the
    // manager lives on through what SetManager keeps.
    V8ZPictureManager::SetManager(
        gDatabase_dial8z,
        AdoptRef(new V8ZPictureManager(gDatabase_dial8z, VFilePath(VString((generated.string() + "/").c_str()))))
            .Get());
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // The loop below passes trivially on an empty list of themes, so that case is excluded first.
    ASSERT_FALSE(list->GetThemes().empty());
    for (const VLayoutPropertyTheme* theme : list->GetThemes()) {
        SCOPED_TRACE(theme->GetIconPath().ToStdString());
        EXPECT_FALSE(theme->GetIcon().IsPictEmpty());
    }
    // The window goes before the pictures it was made from, and the manager is then taken off the
    // dialogs' database, which outlives this test.
    VFormEditorMgr_JSON::Get()->ClosePropertyList();
    V8ZPictureManager::SetManager(gDatabase_dial8z, nullptr);
}

TEST_F(PropertyListWindow, NothingSelectedShowsTheFormAndSeveralObjectsTheirSharedValues)
{
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // No selection counts as the form, which is entry 1 of the pop-up.
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 1);
    EXPECT_EQ(list->FindRow(210), 0);
    EXPECT_GT(list->FindRow(150), 0) << "the form's sizing";

    // Two objects of different lefts: the left is mixed, the top shared.
    fForm->fEditor->SelectObject(fForm->Object("A"));
    // The first object is selected through the editor; this call on the object itself, with true,
    // adds C to what is selected. UpdateProperties follows once, when the selection is complete.
    fForm->Object("C")->SelectObject(fForm->fEditor.get(), true);
    fForm->fEditor->UpdateProperties(false, true);
    VJSONLayoutCommand* left = list->GetRowCommand(list->FindRow(210));
    ASSERT_NE(left, nullptr);
    // A has its left at 20 and C at 140, so there is no one value to show and the command is null.
    // Its row still exists, unlike that of the name, which two objects cannot share.
    EXPECT_TRUE(left->IsNull());
    EXPECT_EQ(list->FindRow(201), 0) << "one name for one object only";
    // 0 chooses no entry: two loose objects are neither one object nor a named group.
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 0);

    // Choosing the group in the pop-up selects it whole.
    std::vector<VString> entries;
    ASSERT_TRUE(list->GetDialog()->GetTextArray(VString("dropObject"), entries));
    // G is the last entry. Setting the selection only moves the pop-up; the call after it reports
    // the change, and that is what makes the list act on it.
    list->GetDialog()->SetArraySelection(VString("dropObject"), int32_t(entries.size()));
    list->GetDialog()->DoObjectEdited(VString("dropObject"));
    // Selected joins the names of the selected objects, so "BC" is the two members of G. The
    // pop-up stays on the group instead of showing no entry, as it does for two objects that form
    // no group.
    EXPECT_EQ(fForm->Selected(), "BC");
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), int32_t(entries.size()));
}

TEST_F(PropertyListWindow, ACellEditChangesTheObjectAsOneUndoStep)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    const int32_t row = list->FindRow(210);
    VJSONValue cell;
    // The value read holds the cell's own object, not a copy: setting "value" on it is how the
    // test types into the cell. DoObjectEdited then makes the list read it back and set the
    // property.
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
    (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(55.0));
    AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
    list->GetDialog()->DoObjectEdited(VString("propList"));
    // Bounds are left, top, right and bottom. A starts at 20,20,80,60; a left of 55 moves it and
    // keeps its width of 60, so its right becomes 115.
    EXPECT_EQ(editortests::EditorForm::Bounds(fForm->Object("A")), "55,20,115,60");
    EXPECT_TRUE(fForm->fDocument.IsDirty());
    EXPECT_EQ(list->GetRowCommand(row)->GetLong(), 55);

    // Undo from the window goes to the editor, and the row follows.
    ASSERT_TRUE(list->DoObjectUndo(list->GetDialog(), nullptr));
    // Undo has to refresh the list as well as the object, or the row would go on showing 55.
    EXPECT_EQ(editortests::EditorForm::Bounds(fForm->Object("A")), "20,20,80,60");
    EXPECT_EQ(list->GetRowCommand(row)->GetLong(), 20);

    // A locked form (read again read-only) takes no edit; its rows show
    // disabled.
    VJSONValue root;
    // The same form is parsed again and read over the document, which replaces the objects. A is
    // then looked up by name and selected anew, because the earlier selection belonged to the old
    // ones.
    ASSERT_EQ(VJSONImporter::ParseUTF8(kPlwForm, std::char_traits<char>::length(kPlwForm), root), VE_OK);
    ASSERT_TRUE(fForm->fDocument._ReadJSONLayout(root.GetObject()));
    ASSERT_TRUE(fForm->fEditor->IsLocked());
    Select("A");
    VJSONValue disabled;
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("disabled_value"), row, disabled));
    EXPECT_EQ(disabled.GetNumber(), 2);
    // The cell is fetched again after the reload. The 70 is typed into it as before, and it is the
    // object's unchanged bounds that show the edit was refused.
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
    ASSERT_NE(cell.GetObject(), nullptr);
    (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(70.0));
    list->GetDialog()->DoObjectEdited(VString("propList"));
    EXPECT_EQ(editortests::EditorForm::Bounds(fForm->Object("A")), "20,20,80,60");
}

// One row per property family over the project form, set as the window
// sets it: the value read back, one step named by the property holding the
// family's records (bounds for a coordinate, the objects' property values
// otherwise), undo and redo giving each value back.
TEST_F(PropertyListWindow, EachFamilyIsOneStepOfItsRecordsThatUndoTakesBack)
{
    // One property to set and where to look for the result. The value is what a row would give and
    // the stored text what the object must hold afterwards; the two can differ, as for 233, where
    // true is stored as the word "bold".
    struct Case {
        const char* object;
        int32_t id;
        VJSONValue value;
        const char* key;   // null: a coordinate, read as the bounds
        const char* stored;
    };
    const Case cases[] = {
        {"A", 210, VJSONValue(55.0), nullptr, "55,20,115,60"},
        {"A", 222, VJSONValue(VString("#00FF00")), "fill", "#00FF00"},
        {"A", 224, VJSONValue(VString("#0000FF")), "stroke", "#0000FF"},
        {"A", 226, VJSONValue(3.0), "strokeWidth", "3"},
        {"A", 216, VJSONValue(VString("grow")), "sizingX", "grow"},
        {"D", 233, VJSONValue::Bool(true), "fontWeight", "bold"},
    };
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Reads the property afresh at each call, so the same check serves before the change,
        // after it, after undo and after redo.
        const auto read = [&] {
            return c.key != nullptr ? Json(c.object, c.key) : editortests::EditorForm::Bounds(fForm->Object(c.object));
        };
        Select(c.object);
        // Read for each case rather than taken from kPlwForm, since a case ends with its change
        // redone: A, for one, stays at 55 for the cases that follow the first.
        const std::string before = read();
        const size_t steps = fForm->fDocument.CountUndoSteps();
        // The value goes straight to the editor in a command, without a cell or a click, so a
        // failure here lies in the setting or its undo and not in the grid.
        VJSONLayoutCommand command(c.id);
        command.SetValue(c.value, false);
        bool refresh = false;
        ASSERT_TRUE(fForm->fEditor->SetProperty(c.id, &command, refresh));
        EXPECT_EQ(read(), c.stored);
        // Exactly one step more. This is asserted because the group examined next is the current
        // one, and without a new step it would be that of an earlier change.
        ASSERT_EQ(fForm->fDocument.CountUndoSteps(), steps + 1);
        const VUndoCmdContainer* step = fForm->fDocument.GetUndoLayout().GetUndoGroup();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->GetID(), c.id) << "the step is named by its property";
        // An empty step would pass the loop below without one record being checked.
        ASSERT_FALSE(step->fCommands.empty());
        // The kind of record decides what undo restores, so it is checked by class: a coordinate
        // must be recorded as a change of bounds, the other properties as changes of a JSON value.
        for (const auto& record : step->fCommands) {
            if (c.key == nullptr)
                EXPECT_NE(dynamic_cast<const VJSONUndo_ChangeBounds*>(record.GetCommand()), nullptr);
            else
                EXPECT_NE(dynamic_cast<const VJSONUndo_JSONProp*>(record.GetCommand()), nullptr);
        }
        // True undoes and false, further down, redoes.
        fForm->fEditor->DoUndo(true);
        EXPECT_EQ(read(), before);
        if (c.key == nullptr) {
            // The form written after the undo holds the place given back.
            VJSONValue saved;
            // Reading the object alone would not show a document whose saved JSON had kept the new
            // place. The search text has no spaces and has "type" before "left", so it also relies
            // on the writer's compact form and on the order of the keys.
            ASSERT_TRUE(fForm->fDocument.SaveToJson(saved));
            VString text;
            VJSONWriter writer;
            ASSERT_EQ(writer.StringifyValue(saved, text), VE_OK);
            EXPECT_NE(text.ToStdString().find(R"("A":{"type":"rectangle","left":20)"), std::string::npos)
                << text.ToStdString();
        }
        fForm->fEditor->DoUndo(false);
        EXPECT_EQ(read(), c.stored);
    }
}

TEST_F(PropertyListWindow, TheColourPopUpOffersThePaletteAndWritesTheChosenColour)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    VMenu* standard = list->GetPalette(VString("standard"));
    ASSERT_NE(standard, nullptr);
    // Counted before the pop-up opens, because the pop-up uses this same menu and puts further
    // items into it for as long as it shows.
    const size_t count = standard->GetCount();

    // Answers are queued before the click: the pop-up is asked and answered inside ClickValue,
    // with no user to wait for.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Blue")));
    ClickValue(*list, 222);
    EXPECT_EQ(Json("A", "fill"), "#0000FF");
    // The palette with "none" and "other", the current colour checked.
    const std::vector<std::string> choices = MenuChoices();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front(), "None");
    EXPECT_EQ(choices.back(), "Other...");
    // If "None" and "Other..." stayed in the palette, they would pile up at each opening and shift
    // the indexes of the colours used below.
    EXPECT_EQ(standard->GetCount(), count) << "the optional items go again";
    // The check is set as the pop-up opens, from the colour held then. Red therefore keeps it here
    // although Blue has been chosen since.
    EXPECT_TRUE(standard->GetItem(3)->IsChecked()) << "red was the colour";
    // Each colour shows its swatch.
    ASSERT_NE(standard->GetItem(3)->GetIcon(), nullptr);
    EXPECT_EQ(standard->GetItem(3)->GetIcon()->GetWidth(), 24);
    EXPECT_EQ(standard->GetItem(3)->GetIcon()->GetHeight(), 12);
    EXPECT_FALSE(standard->GetItem(7)->IsChecked());

    // A colour given by name checks the same item.
    Select("B");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    // The fill of B is the word "red" and not "#FF0000", so the item can be found only by
    // comparing colours, not texts. The object keeps its own spelling after the cancel.
    ClickValue(*list, 222);
    EXPECT_TRUE(standard->GetItem(3)->IsChecked());
    EXPECT_EQ(Json("B", "fill"), "red") << "a cancelled pop-up changes nothing";

    // Option picks the other palette; "None" writes a transparent fill.
    Select("A");
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Light blue")));
    // 0x800 is the modifier that switches to the other palette. "Light blue" is asked for by
    // title, so an item of that name must be among those offered.
    ClickValue(*list, 222, 0x800);
    EXPECT_EQ(Json("A", "fill"), "#ADD8E6");
    // Item 0 is "None", which stands ahead of the colours while the pop-up shows. It writes a word
    // of its own and does not remove the key, unlike a reset.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    ClickValue(*list, 222);
    EXPECT_EQ(Json("A", "fill"), "transparent");

    // Each choice was one step.
    fForm->fEditor->DoUndo(true);
    // The fill went from #FF0000 to #0000FF, #ADD8E6 and transparent. Three undos lead back to the
    // first, which also shows that the cancelled pop-up on B left no step between them.
    EXPECT_EQ(Json("A", "fill"), "#ADD8E6");
    fForm->fEditor->DoUndo(true);
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("A", "fill"), "#FF0000");
}

TEST_F(PropertyListWindow, TheColourPanelAnswersTheOtherItemAndTheCurrentColourProperty)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // The answers are used in the order they are pushed: first the menu's item that opens the
    // panel, then the colour picked in that panel.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuCommand(VString("colorPicker")));
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(0x12, 0x34, 0x56)));
    ClickValue(*list, 222);
    EXPECT_EQ(Json("A", "fill"), "#123456");
    // A colour of the panel goes to the property current in the list only
    // when it is a colour property.
    ASSERT_TRUE(list->SetCurrentSelectedProp(210));
    // 210 is the left, so the colour has nowhere to go and the fill stays as it was.
    list->DoICPD_ChangeColor(VColor(0, 0xFF, 0));
    EXPECT_EQ(Json("A", "fill"), "#123456");
    ASSERT_TRUE(list->SetCurrentSelectedProp(222));
    // The editor knows the list's current property too, which is how a colour arriving from
    // elsewhere finds its target.
    EXPECT_EQ(fForm->fEditor->GetCurrentProperty(), 222);
    list->DoICPD_ChangeColor(VColor(0, 0xFF, 0));
    EXPECT_EQ(Json("A", "fill"), "#00FF00");
    // The application's colour panel reaches the list while it shows.
    VColorPanel::Get()->ChooseColor(VColor(0x10, 0x20, 0x30));
    EXPECT_EQ(Json("A", "fill"), "#102030");
    // Closing has to unhook the list from the panel, which is shared and outlives it; otherwise
    // the black chosen next would reach a window that no longer exists.
    VFormEditorMgr_JSON::Get()->ClosePropertyList();
    EXPECT_EQ(VColorPanel::Get()->GetDelegate(), nullptr);
    VColorPanel::Get()->ChooseColor(VColor(0, 0, 0));
    EXPECT_EQ(Json("A", "fill"), "#102030");
}

TEST_F(PropertyListWindow, TheLineWidthPopUpWritesTheWidthOfTheItem)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // Item n gives width n - 1; the current width is checked.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(3));
    // MenuItemAt counts from 0, so index 3 is the fourth item and gives the width 3; index 0 gives
    // 0.
    ClickValue(*list, 226);
    EXPECT_EQ(Json("A", "strokeWidth"), "3");
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    ClickValue(*list, 226);
    EXPECT_EQ(Json("A", "strokeWidth"), "0");
    // The last item asks the pen size dialog; a cancel changes nothing.
    fUser.Then("ChooseLineSize", [](V8ZDialog* d) {
        d->SetLong(VString("Size"), 7);
        d->DoObjectAction(VString("bOK"));
    });
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(5));
    ClickValue(*list, 226);
    EXPECT_EQ(Json("A", "strokeWidth"), "7");
    // The one reply is used up, so this second dialog gets no answer that accepts it, and the
    // width remains 7.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(5));
    ClickValue(*list, 226);
    EXPECT_EQ(Json("A", "strokeWidth"), "7");
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    ClickValue(*list, 226);
    // Even a cancelled pop-up is recorded as a question, with the item it opened on. The width is
    // 7, more than the plain items reach, so that is index 5.
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_EQ(question.fCurrent, 5) << "a width of 5 or more opens on the last item";

    // There are three steps, for the widths 3, 0 and 7; the dialog and the pop-up that were
    // cancelled add none. After three undos nothing is left, which would fail if a cancel had been
    // recorded.
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("A", "strokeWidth"), "0");
    fForm->fEditor->DoUndo(true);
    fForm->fEditor->DoUndo(true);
    EXPECT_NE(Json("A", "strokeWidth"), "3");
    EXPECT_FALSE(fForm->fDocument.CanUndo());
}

TEST_F(PropertyListWindow, TheDashPopUpWritesThePatternOfTheRow)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // One picture of nine rows.
    ASSERT_NE(list->GetLineDashMenu(), nullptr);
    // The menu has a single item whose picture carries the nine patterns, 144 points high and so
    // 16 for each row. The index in the answers below is that of a row in the picture.
    VMenuItem* dashes = list->GetLineDashMenu()->GetItem(0);
    ASSERT_NE(dashes, nullptr);
    EXPECT_EQ(dashes->GetPictureCellCount(), 9);
    ASSERT_NE(dashes->GetPicture(), nullptr);
    EXPECT_EQ(dashes->GetPicture()->GetWidth(), 158);
    EXPECT_EQ(dashes->GetPicture()->GetHeight(), 144);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(2));
    ClickValue(*list, 225);
    const std::string dashed = Json("A", "strokeDashArray");
    EXPECT_NE(dashed, "undefined");
    // Row 0 removes the key instead of storing an empty pattern, so the object is again as it was
    // before a pattern was chosen.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));
    ClickValue(*list, 225);
    EXPECT_EQ(Json("A", "strokeDashArray"), "undefined") << "the first row is a plain line";
}

TEST_F(PropertyListWindow, ThePlusAndMinusButtonsStepThroughTheObjectsOverSeparators)
{
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    std::vector<VString> entries;
    ASSERT_TRUE(list->GetDialog()->GetTextArray(VString("dropObject"), entries));
    // From the form, the next entry is a separator: it is jumped over.
    list->GetDialog()->DoObjectAction(VString("pl_b_plus"));
    const int32_t first = list->GetDialog()->GetArraySelection(VString("dropObject"));
    // Entry 1 is the form, 2 a separator and 3 the object A. One press goes from 1 to 3 and
    // selects A.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(fForm->Selected().size(), 1u);
    // Before the form there is nothing: nothing changes.
    list->GetDialog()->DoObjectAction(VString("pl_b_moins"));
    // Back from 3 over the separator to 1. Landing on the form clears the selection; the second
    // press finds no entry before it and stays.
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 1);
    EXPECT_EQ(fForm->Selected(), "");
    list->GetDialog()->DoObjectAction(VString("pl_b_moins"));
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), 1);
    // The last entry cannot step further.
    list->GetDialog()->SetArraySelection(VString("dropObject"), int32_t(entries.size()));
    list->GetDialog()->DoObjectAction(VString("pl_b_plus"));
    // G is the last entry. A step past it would leave the pop-up without a choice, so the button
    // does nothing there.
    EXPECT_EQ(list->GetDialog()->GetArraySelection(VString("dropObject")), int32_t(entries.size()));
}

TEST_F(PropertyListWindow, ABrokenColorsFileLeavesTheBuiltInColours)
{
    // The text stops in the middle of an array, so it cannot be parsed. The stream is a temporary
    // and closes at the end of the statement; the file is therefore complete on disk before the
    // list opens and reads the palettes.
    std::ofstream(PlwResources() / "Colors.json") << "{\"standard\": [";
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // A file that cannot be read gives no palette at all, not a partial one, and does not stop the
    // window from opening.
    EXPECT_EQ(list->GetPalette(VString("standard")), nullptr);
    ASSERT_NE(list->GetDefaultColorMenu(), nullptr);
    EXPECT_EQ(list->GetDefaultColorMenu()->GetCount(), 16u);
    EXPECT_NE(list->GetDefaultColorMenu()->GetItem(0)->GetIcon(), nullptr) << "the resources' swatch";
    // The description's palette is missing: the built-in colours answer.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    // Index 0 is "None", added for the pop-up, so index 1 is the first of the sixteen built-in
    // colours.
    ClickValue(*list, 222);
    EXPECT_EQ(MenuChoices().front(), "None");
    EXPECT_EQ(Json("A", "fill"), "#AA753F");
}

TEST_F(PropertyListWindow, SpaceInvertsACheckBoxRowAndClosingForgetsTheWindow)
{
    Select("D");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    const int32_t row = list->FindRow(247);
    ASSERT_GT(row, 0);
    // The starting state is read, not assumed, because it comes from the default for a button:
    // kPlwForm does not set "focusable" for D.
    const bool before = list->GetRowCommand(row)->GetBool();
    // A key acts on the row the grid is at, so the place is set before the key is sent.
    AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
    VKeyEvent space(0, VWindow(), 0, VString(" "), 0x31, 0);
    EXPECT_TRUE(list->GetDialog()->DoKeyDown(space));
    EXPECT_NE(list->GetRowCommand(row)->GetBool(), before);
    EXPECT_EQ(Json("D", "focusable"), before ? "false" : "true");
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(list->GetRowCommand(row)->GetBool(), before);
    // The edit key on a number row starts editing its cell; on a check box
    // row it is not taken.
    VKeyEvent edit(0, VWindow(), 0, VString(), 0x27, 0);
    // The grid is still at the check box row, which has no text to edit. Moving it to the number
    // row of 210 makes the same key work.
    EXPECT_FALSE(list->GetDialog()->DoKeyDown(edit));
    AtCell(*list, list->FindRow(210), PropertiesDelegate_JSONForm::kValueColumn);
    EXPECT_TRUE(list->GetDialog()->DoKeyDown(edit));
    VJSONValue editing;
    ASSERT_TRUE(list->GetDialog()->GetObjectAttribute(VString("propList"), false, VString("editing"), editing));
    // The grid's "editing" attribute holds the column being edited. While it is set, keys belong
    // to the cell, which is why the same space that inverted the check box is now refused.
    EXPECT_EQ(editing.GetNumber(), PropertiesDelegate_JSONForm::kValueColumn);
    EXPECT_FALSE(list->GetDialog()->DoKeyDown(space)) << "no key while a cell is edited";

    // Closing by the box is the user's wish, so it also clears the flag that asks for the list;
    // the window alone going would leave that flag to open it again. The editor's current property
    // goes back to -1, for none.
    list->GetDialog()->DoCloseBox();
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetPropertyList(), nullptr);
    EXPECT_FALSE(VFormEditorMgr_JSON::Get()->GetShowPropertyList());
    EXPECT_EQ(fForm->fEditor->GetCurrentProperty(), -1);
}

TEST_F(PropertyListWindow, AnEditorThatGoesLeavesTheWindowEmpty)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->GetRowCount(), 0);
    // Destroys the editor while the list still shows its rows. The list must let go of the editor
    // and its document, or the button pressed below would follow a pointer to a destroyed object.
    fForm->fEditor.reset();
    EXPECT_EQ(list->GetDocument(), nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
    // Its buttons and closing find no form to reach.
    list->GetDialog()->DoObjectAction(VString("pl_b_plus"));
    VFormEditorMgr_JSON::Get()->ClosePropertyList();
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetPropertyList(), nullptr);
}

namespace {

// Counts as a project once _Init_Project has given it one and not before, so the tests initialise
// it ahead of the documents made on it.
class PlwProjectDatabase : public V8ZDatabase {
public:
    bool IsProject() const override { return GetProject() != nullptr; }
};

}   // namespace

TEST_F(PropertyListWindow, TheDatabasesPalettesWinOverTheApplicationsOfTheSameName)
{
    // mkdtemp replaces the X's in place and so needs a buffer it can write to; a string provides
    // it and then holds the name of the new directory. A folder of its own for each run keeps
    // parallel runs apart.
    std::string pattern = (fs::temp_directory_path() / "plwpaletteXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "Project" / "Sources");
    fs::create_directories(root / "Settings");
    // An empty object is enough as a project file here; what the test varies is in Settings.
    std::ofstream(root / "Project" / "Shop.8ZProject") << "{}";
    // Its own "standard" of one colour, a palette of its own, and entries
    // that give no colour item.
    std::ofstream(root / "Settings" / "Colors.json")
        << R"({"standard":[{"name":"Mine","rgb":"0x010203"}],"extra":[{"name":"Number","rgb":255},)"
           R"({"name":"Plain","rgb":"teal"},{"name":"Bad","rgb":true}],"empty":[],"notAList":{}})";
    VRefPtr<PlwProjectDatabase> database = AdoptRef(new PlwProjectDatabase());
    VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
    ASSERT_TRUE(database->_Init_Project(&projectFile));

    VJSONLayoutDocument document(database.Get(), VFilePath(VString((root / "form.8ZForm").string().c_str())));
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(kPlwForm, std::char_traits<char>::length(kPlwForm), json), VE_OK);
    // The objects of kPlwForm are on page 1, as the first entry of "pages" is null, so that page
    // is made the current one before an editor is put on the document.
    ASSERT_EQ(document.LoadFromJSON(json.GetObject(), false), 1);
    document.SetCurrentPage(1);
    {
        // The editor has a block of its own so that it is gone before the files are removed and
        // before the document and the database it works on are destroyed.
        LayoutEditor_JSONForm editor(&document);
        editor.ShowProperties(true);
        auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
        ASSERT_NE(list, nullptr);
        VMenu* standard = list->GetPalette(VString("standard"));
        ASSERT_NE(standard, nullptr);
        // The database's "standard" replaces the application's palette of that name and is not
        // merged with it: one item, not one more.
        ASSERT_EQ(standard->GetCount(), 1u);
        EXPECT_EQ(standard->GetItem(0)->GetTitle().ToStdString(), "Mine");
        EXPECT_EQ(standard->GetItem(0)->GetStringValue().ToStdString(), "#010203");
        VMenu* extra = list->GetPalette(VString("extra"));
        ASSERT_NE(extra, nullptr);
        // Of the three entries of "extra", the number and the word give items and the boolean is
        // dropped, without spoiling the rest of the palette.
        ASSERT_EQ(extra->GetCount(), 2u);
        // A colour written as a number is kept as the item's value, with an empty text: 255 is
        // 0xFF. A colour given by name is kept as text, with the value 0. The hexadecimal text
        // "0x010203" of the other palette becomes "#010203".
        EXPECT_EQ(uint32_t(extra->GetItem(0)->GetValue()), 0xFFu);
        EXPECT_EQ(extra->GetItem(0)->GetStringValue().ToStdString(), "");
        EXPECT_EQ(extra->GetItem(1)->GetStringValue().ToStdString(), "teal");
        EXPECT_EQ(extra->GetItem(1)->GetValue(), 0);
        // An empty array and an object in the place of an array make no palette, so that asking
        // for the name gives null and not an empty menu.
        EXPECT_EQ(list->GetPalette(VString("empty")), nullptr);
        EXPECT_EQ(list->GetPalette(VString("notAList")), nullptr);
        // The application's other palette is there too.
        EXPECT_NE(list->GetPalette(VString("background")), nullptr);
        VFormEditorMgr_JSON::Get()->ClosePropertyList();
    }
    database->SetProjectFormList(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(PropertyListWindow, ADomainTabShowsItsThemesOnlyAndTheSortOptionSortsTheObjects)
{
    // A description of two themes and two domains: every theme, and the
    // coordinates alone.
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get()) {
        // The list, the form and the manager all go before the file is replaced, so that the
        // second Init starts on the new description and nothing made from the old one is left.
        manager->ClosePropertyList();
        fForm.reset();
        VFormEditorMgr_JSON::DeInit();
    }
    PropertiesDelegate_JSONForm::DeInit();
    std::ofstream(PlwResources() / "PropertyListJson.json")
        << R"({"controls":[{"ResKind":"XEDT","ResID":1,"valueType":"integer"},)"
           R"({"ResKind":"XCCH","ResID":1,"valueType":"color"}],)"
           R"("thems":[{"ID":2,"resName":"PL_themeCoordinates","iconPath":"","userLockCommand":0,"properties":[)"
           R"({"ID":210,"resName":"PL_prop210","ctrlKind":"XEDT","ctrlID":1},)"
           R"({"ID":211,"resName":"PL_prop211","ctrlKind":"XEDT","ctrlID":1}]},)"
           R"({"ID":4,"resName":"PL_themeBackgroundAndBorder","iconPath":"","userLockCommand":0,"properties":[)"
           R"({"ID":222,"resName":"PL_prop222","ctrlKind":"XCCH","ctrlID":1}]}],)"
           R"("domains":[{"ID":1,"resName":"PL_domainAll","themIDs":[2,4]},)"
           R"({"ID":2,"resName":"PL_themeCoordinates","themIDs":[2],"disablingMode":0},"not a domain"]})";
    // Init alone is enough to get the window back: the maker set by Install in SetUp is still
    // registered.
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(false));
    fForm = std::make_unique<editortests::EditorForm>(kPlwForm);
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    std::vector<VString> tabs;
    ASSERT_TRUE(list->GetDialog()->GetTextArray(VString("onglet_domaine"), tabs));
    // The description lists three domains, but the last is a plain string and is skipped. The
    // first holds both themes, which makes the three rows 210, 211 and 222.
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(list->GetRowCount(), 3);
    // Tabs count from 1. As with the objects' pop-up, the selection is set first and then
    // reported; the second domain has the theme of the coordinates alone, so the row of 222 goes.
    list->GetDialog()->SetArraySelection(VString("onglet_domaine"), 2);
    list->GetDialog()->DoObjectEdited(VString("onglet_domaine"));
    EXPECT_EQ(list->GetCurrentDomain(), 2);
    EXPECT_EQ(ThemesShown(*list), std::vector<std::string>{"Coordinates"});
    EXPECT_EQ(list->GetRowCount(), 2);
    VString shown;
    ASSERT_TRUE(list->GetDialog()->GetString(VString("PL_domaine_name"), shown));
    EXPECT_EQ(shown.ToStdString(), "Coordinates");

    // The objects in form order, then sorted: the named groups stay last.
    auto entries = [&]() {
        std::vector<VString> names;
        EXPECT_TRUE(list->GetDialog()->GetTextArray(VString("dropObject"), names));
        std::string text;
        for (const VString& name : names)
            text += name.ToStdString() + ",";
        return text;
    };
    // The option is a pair of choices: 2 sorts and 1 keeps the order of the form. Setting it has
    // no effect until the button's action applies it.
    list->GetDialog()->SetLong(VString("pl_option_tri"), 2);
    list->GetDialog()->DoObjectAction(VString("PL_bMode"));
    EXPECT_TRUE(PropertiesDelegate_JSONForm::sSortObjects);
    EXPECT_EQ(entries(), "Form: form.8ZForm,-,A,B,C,D,E,-,G,");
    list->GetDialog()->SetLong(VString("pl_option_tri"), 1);
    list->GetDialog()->DoObjectAction(VString("PL_bMode"));
    // The option is static and so survives the window and the fixture. It is set back here, or
    // later tests would find their objects sorted.
    EXPECT_FALSE(PropertiesDelegate_JSONForm::sSortObjects);
}

TEST_F(PropertyListWindow, TheInheritedFormRowsOfferTheProjectsFormsButTheFormItself)
{
    std::string pattern = (fs::temp_directory_path() / "plwformsXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path forms = root / "Project" / "Sources" / "Forms";
    // The folders are made neither in name order nor in the order expected below, and the form
    // being edited, Own, is one of them. "Alpha,Zeta" thus checks the sorting as well as the
    // omission of the form itself.
    for (const char* name : {"Own", "Zeta", "Alpha"}) {
        fs::create_directories(forms / name);
        std::ofstream(forms / name / "form.8ZForm") << R"({"pages":[null,{"objects":{}}]})";
    }
    std::ofstream(root / "Project" / "Shop.8ZProject") << "{}";
    VRefPtr<PlwProjectDatabase> database = AdoptRef(new PlwProjectDatabase());
    VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
    ASSERT_TRUE(database->_Init_Project(&projectFile));
    // The database owns its list of project forms.
    database->SetProjectFormList(VFormList_json::Create(database.Get(), 0));
    // The path makes this document the project's form Own, although its content is that of
    // kPlwForm; it is by the path that the list can tell which form to leave out.
    VJSONLayoutDocument document(database.Get(), VFilePath(VString((forms / "Own" / "form.8ZForm").string().c_str())));
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(kPlwForm, std::char_traits<char>::length(kPlwForm), json), VE_OK);
    ASSERT_EQ(document.LoadFromJSON(json.GetObject(), false), 1);
    document.SetCurrentPage(1);
    // A null list reads as an empty text and so fails the comparison instead of crashing the test.
    auto labels = [](const VChoiceListEx* inList) {
        std::string text;
        for (const VChoiceListEx::Entry& entry :
             inList != nullptr ? inList->GetEntries() : std::vector<VChoiceListEx::Entry>{})
            text += entry.fLabel.ToStdString() + ",";
        return text;
    };
    {
        LayoutEditor_JSONForm editor(&document);
        editor.ShowProperties(true);
        auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
        ASSERT_NE(list, nullptr);
        // With nothing selected the form's rows show: its inherited form
        // offers the other project forms by name after the none entry, its
        // table the none entry (the project has no table).
        VJSONLayoutCommand* form = list->GetRowCommand(list->FindRow(111));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(labels(form->GetChoiceListEx(nullptr)), "None,Alpha,Zeta,");
        VJSONLayoutCommand* table = list->GetRowCommand(list->FindRow(110));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(labels(table->GetChoiceListEx(nullptr)), "None,");
        // A table named that is not there offers no form.
        LayoutEditor_Globals_JSONForm& globals = VFormEditorMgr_JSON::Get()->GetGlobals();
        // The result tells whether the table changed. There is no table -1, so its list of forms
        // shrinks to the none entry; asking for the same table again changes nothing and answers
        // false.
        EXPECT_TRUE(globals.SetBaseFormTable(-1, document));
        EXPECT_EQ(labels(globals.GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kBaseForms))), "None,");
        EXPECT_FALSE(globals.SetBaseFormTable(-1, document)) << "the same table again: nothing to do";
        VFormEditorMgr_JSON::Get()->ClosePropertyList();
    }
    // The list of forms refers to the database and its files, so it is taken off before the folder
    // is removed.
    database->SetProjectFormList(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(PropertyListWindow, TheFormWindowInFrontIsTheOneTheListShows)
{
    std::string pattern = (fs::temp_directory_path() / "plwwindowsXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path forms = root / "Project" / "Sources" / "Forms";
    for (const char* name : {"First", "Second"}) {
        fs::create_directories(forms / name);
        std::ofstream(forms / name / "form.8ZForm") << kPlwForm;
    }
    std::ofstream(root / "Project" / "Shop.8ZProject") << "{}";
    VRefPtr<PlwProjectDatabase> database = AdoptRef(new PlwProjectDatabase());
    VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
    ASSERT_TRUE(database->_Init_Project(&projectFile));
    // Lets the manager open forms in windows. The opener it sets is static, which is why it is
    // cleared again at the end of the test.
    VFormEditorDialogDelegate_JSONForm::Install();
    VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
    auto path = [&](const char* inName) {
        return VFilePath(VString((forms / inName / "form.8ZForm").string().c_str()));
    };

    // Declared after the database, and so destroyed before it: the process must not outlive what
    // its windows work on.
    formtest::EditorProcess process;
    ASSERT_TRUE(process.IsStarted());
    // Work on the windows is done as a turn of the process they belong to, not from the test
    // directly.
    auto step = [&](const std::function<void()>& inStep) { EXPECT_TRUE(process.Run(inStep)); };

    // Opening a form window opens the list on its form (the user wants it).
    ASSERT_NE(OpenOnProcess(process, database.Get(), path("First")), nullptr);
    // No call to ShowProperties comes before this: the manager's wish to show the list is on from
    // the start, and opening a form window is enough.
    auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(manager.GetPropertyList());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetDocument(), nullptr);
    EXPECT_EQ(list->GetDocument()->GetDocumentPath().GetPath(), path("First").GetPath());
    EXPECT_GT(list->FindRow(150), 0) << "nothing selected: the form's rows";
    ASSERT_NE(OpenOnProcess(process, database.Get(), path("Second")), nullptr);
    // The same object is compared, not merely its class: the second window takes over the existing
    // list, which changes its document.
    EXPECT_EQ(manager.GetPropertyList(), list) << "one list for every window";
    EXPECT_EQ(list->GetDocument()->GetDocumentPath().GetPath(), path("Second").GetPath());
    // Its pop-up chooses among the objects of that form.
    step([&] {
        // Entry 3 is the object A, after the form and the separator. Both windows have an A, so
        // the loop below makes sure that the other one's was not selected.
        list->GetDialog()->SetArraySelection(VString("dropObject"), 3);
        list->GetDialog()->DoObjectEdited(VString("dropObject"));
    });
    EXPECT_EQ(list->GetDocument()->CountSelectedObjects(), 1);
    for (IFormEditorWindow* each : manager.GetEditors())
        if (auto* other = dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(each);
            other != nullptr && other->GetDocument() != list->GetDocument())
            EXPECT_EQ(other->GetDocument()->CountSelectedObjects(), 0);

    // Closed by the user, it stays closed as windows come and go.
    step([&] { list->GetDialog()->DoCloseBox(); });
    // The user's close turns the wish off, and it stays off when all windows close and a new one
    // opens.
    EXPECT_EQ(manager.GetPropertyList(), nullptr);
    step([] { VFormEditorMgr_JSON::CloseAllEditors(); });
    ASSERT_NE(OpenOnProcess(process, database.Get(), path("First")), nullptr);
    EXPECT_EQ(manager.GetPropertyList(), nullptr);
    // The menu command opens it again; closing the windows leaves it empty.
    auto* window = dynamic_cast<VFormEditorDialogDelegate_JSONForm*>(manager.GetEditors().front());
    ASSERT_NE(window, nullptr);
    // The result is written inside the turn of the process and tested after it, because the
    // command must run there.
    bool handled = false;
    step([&] { handled = window->Handle8ZCommand(FourCC("foPL"), 0, 0); });
    EXPECT_TRUE(handled);
    list = dynamic_cast<PropertiesDelegate_JSONForm*>(manager.GetPropertyList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDocument(), window->GetDocument());
    step([] { VFormEditorMgr_JSON::CloseAllEditors(); });
    // The list remains as a window when its last form goes, but with neither document nor rows. It
    // is then closed on the process, like the rest.
    EXPECT_EQ(list->GetDocument(), nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
    step([&] { manager.ClosePropertyList(); });
    VFormEditorMgr_JSON::SetEditorOpener(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(PropertyListWindow, TheObjectsOfABlockShowTheBlocksBounds)
{
    VLayoutNamedSelection* group = fForm->Group("G");
    ASSERT_NE(group, nullptr);
    // Makes the group behave as one block; the coordinates below are then those of the block and
    // not mixed values of B and C.
    group->SetDrawnAsWhole(true);
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    fForm->fEditor->SelectGroupAsWhole(*group);
    fForm->fEditor->UpdateProperties(false, true);
    // B (120,30 to 170,60) and C (140,90 to 190,120) as one block.
    struct Case {
        int32_t fProperty;
        int32_t fValue;
    };
    // The block runs from 120,30 to 190,120, the outermost edges of B and C: left 120, top 30,
    // right 190, bottom 120, width 190 - 120 = 70 and height 120 - 30 = 90. Taken singly, B and C
    // differ in left, and the row would be null.
    for (const Case& c :
         {Case{210, 120}, Case{211, 30}, Case{212, 190}, Case{213, 120}, Case{214, 70}, Case{215, 90}}) {
        VJSONLayoutCommand* command = list->GetRowCommand(list->FindRow(c.fProperty));
        ASSERT_NE(command, nullptr) << c.fProperty;
        EXPECT_FALSE(command->IsNull()) << c.fProperty;
        EXPECT_EQ(command->GetLong(), c.fValue) << c.fProperty;
    }
    // With A too, the left differs: mixed.
    fForm->Object("A")->SelectObject(fForm->fEditor.get(), true);
    fForm->fEditor->UpdateProperties(false, true);
    // The block counts as one object beside A: 120 against 20 has no common value.
    EXPECT_TRUE(list->GetRowCommand(list->FindRow(210))->IsNull());
}

TEST_F(PropertyListWindow, ObjectsOfSeveralKindsOfferTheChoicesTheyAllHave)
{
    auto labels = [](const VChoiceListEx* inList) {
        std::string text;
        for (const VChoiceListEx::Entry& entry :
             inList != nullptr ? inList->GetEntries() : std::vector<VChoiceListEx::Entry>{})
            text += entry.fLabel.ToStdString() + ",";
        return text;
    };
    Select("D");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // Kept as text to compare with at the end. "help" is a style that the button has and the check
    // box does not.
    const std::string buttonStyles = labels(list->GetRowCommand(list->FindRow(500))->GetChoiceListEx(nullptr));
    EXPECT_NE(buttonStyles.find("help,"), std::string::npos) << buttonStyles;
    fForm->Object("E")->SelectObject(fForm->fEditor.get(), true);
    fForm->fEditor->UpdateProperties(false, true);
    // With D and E selected the row offers the styles found in both lists: "regular" stays and
    // "help" goes.
    const std::string both = labels(list->GetRowCommand(list->FindRow(500))->GetChoiceListEx(nullptr));
    EXPECT_EQ(both.find("help,"), std::string::npos) << both;
    EXPECT_NE(both.find("regular,"), std::string::npos) << both;
    // One of them again: its own list.
    Select("D");
    // The full list comes back for D alone, so the narrowing for two objects did not alter the
    // button's own choices.
    EXPECT_EQ(labels(list->GetRowCommand(list->FindRow(500))->GetChoiceListEx(nullptr)), buttonStyles);
}

TEST_F(PropertyListWindow, AClickWithTheModifierOnAPropertyNameResetsIt)
{
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Blue")));
    ClickValue(*list, 222);
    ASSERT_EQ(Json("A", "fill"), "#0000FF");
    const int32_t row = list->FindRow(222);
    // Column 2 is that of the property's name, apart from the value column in which a click would
    // open the colour pop-up.
    AtCell(*list, row, 2);
    // A plain click, and a release with the modifier, change nothing.
    VMouseEvent plain(kEventSub_MouseDown, VWindow(), 0, VPoint{60, 10}, 0);
    // The events are handed to the list directly. A reset takes both a press and the modifier
    // 0x10; the first event lacks the modifier and the second is a release, so neither may act.
    list->DoObjectMouseEvent(list->GetDialog(), nullptr, plain);
    VMouseEvent release(kEventSub_MouseUp, VWindow(), 0, VPoint{60, 10}, 0x10);
    list->DoObjectMouseEvent(list->GetDialog(), nullptr, release);
    EXPECT_EQ(Json("A", "fill"), "#0000FF");
    VMouseEvent reset(kEventSub_MouseDown, VWindow(), 0, VPoint{60, 10}, 0x10);
    list->DoObjectMouseEvent(list->GetDialog(), nullptr, reset);
    // Reset removes the key, so the object falls back to the default, which is different from
    // storing a default value or "transparent". The fill that kPlwForm gave A does not come back
    // either; undo restores the blue.
    EXPECT_EQ(Json("A", "fill"), "undefined") << "the default: the key goes";
    EXPECT_TRUE(list->GetRowCommand(row)->IsDefault());
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("A", "fill"), "#0000FF");
}

TEST_F(PropertyListWindow, WithNothingSelectedACellEditChangesTheForm)
{
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // 101 is the title of the form's window. It has a row because nothing is selected, and the
    // edit then goes to the document's form instead of an object.
    const int32_t row = list->FindRow(101);
    ASSERT_GT(row, 0);
    VJSONValue cell;
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
    ASSERT_NE(cell.GetObject(), nullptr);
    (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(VString("Customers")));
    AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
    list->GetDialog()->DoObjectEdited(VString("propList"));
    VJSONValue title = fForm->fDocument.GetFormJSON()->GetProperty(VString("windowTitle"));
    ASSERT_TRUE(title.IsString());
    EXPECT_EQ(title.GetStringPtr()->ToStdString(), "Customers");
    EXPECT_EQ(list->GetRowCommand(row)->GetString().ToStdString(), "Customers");
    fForm->fEditor->DoUndo(true);
    // kPlwForm has no title, so undo must take the key away again, and the row shows an empty
    // text.
    EXPECT_FALSE(fForm->fDocument.GetFormJSON()->GetProperty(VString("windowTitle")).IsString());
    EXPECT_EQ(list->GetRowCommand(row)->GetString().ToStdString(), "");
}

TEST_F(PropertyListWindow, TheDataSourceOptionListsObjectsWithADataSourceFirst)
{
    // The new form is built before the assignment destroys the old one, so for a moment there are
    // two editors. No list is open yet, and Open below goes through the new one.
    fForm = std::make_unique<editortests::EditorForm>(
        R"({"width":300,"height":200,"pages":[null,{"objects":{)"
        R"("Z":{"type":"rectangle","left":20,"top":20,"width":60,"height":40},)"
        R"("I":{"type":"input","left":20,"top":80,"width":60,"height":20,"dataSource":"vName"}}}]})");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    auto entries = [&]() {
        std::vector<VString> names;
        EXPECT_TRUE(list->GetDialog()->GetTextArray(VString("dropObject"), names));
        std::string text;
        for (const VString& name : names)
            text += name.ToStdString() + ",";
        return text;
    };
    EXPECT_EQ(entries(), "Form: form.8ZForm,-,Z,I,");
    list->GetDialog()->SetLong(VString("pl_option_affichage"), 2);
    list->GetDialog()->DoObjectAction(VString("PL_bMode"));
    EXPECT_TRUE(PropertiesDelegate_JSONForm::sShowDataSource);
    // An object with a data source moves to the front as "source (name)", and a separator divides
    // it from those without. The entries are thus no longer in the form's order.
    EXPECT_EQ(entries(), "Form: form.8ZForm,-,vName (I),-,Z,");
    // Its entry still selects the object.
    list->GetDialog()->SetArraySelection(VString("dropObject"), 3);
    list->GetDialog()->DoObjectEdited(VString("dropObject"));
    // Entry 3 is now the input and would have been Z before. The entry must lead to its object by
    // more than its text, which has become "vName (I)".
    EXPECT_EQ(fForm->Selected(), "I");
    list->GetDialog()->SetLong(VString("pl_option_affichage"), 1);
    list->GetDialog()->DoObjectAction(VString("PL_bMode"));
    // Set back because this option is static too and would reorder the pop-up of later tests.
    EXPECT_FALSE(PropertiesDelegate_JSONForm::sShowDataSource);
}

TEST_F(PropertyListWindow, TheMenuBarRowOffersTheProjectsMenuBars)
{
    std::string pattern = (fs::temp_directory_path() / "plwmenusXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "Project" / "Sources");
    std::ofstream(root / "Project" / "Shop.8ZProject") << "{}";
    std::ofstream(root / "Project" / "Sources" / "menus.json")
        << R"({"bars":[{"id":1,"name":"Shop","items":[]},{"id":2,"name":"Admin","items":[]}]})";
    VRefPtr<PlwProjectDatabase> database = AdoptRef(new PlwProjectDatabase());
    VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
    ASSERT_TRUE(database->_Init_Project(&projectFile));
    VFile menusFile(VFilePath(VString((root / "Project" / "Sources" / "menus.json").string().c_str())));
    // Reads the menu bars of the file into the lists of this database, from which the row takes
    // its entries. They must be there before the list is opened.
    LoadProjectDesignLists(database.Get(), nullptr, &menusFile);
    VJSONLayoutDocument document(database.Get(), VFilePath(VString((root / "form.8ZForm").string().c_str())));
    VJSONValue json;
    ASSERT_EQ(VJSONImporter::ParseUTF8(kPlwForm, std::char_traits<char>::length(kPlwForm), json), VE_OK);
    ASSERT_EQ(document.LoadFromJSON(json.GetObject(), false), 1);
    document.SetCurrentPage(1);
    {
        LayoutEditor_JSONForm editor(&document);
        editor.ShowProperties(true);
        auto* list = dynamic_cast<PropertiesDelegate_JSONForm*>(VFormEditorMgr_JSON::Get()->GetPropertyList());
        ASSERT_NE(list, nullptr);
        const int32_t row = list->FindRow(108);
        VJSONLayoutCommand* command = list->GetRowCommand(row);
        ASSERT_NE(command, nullptr);
        std::string labels;
        for (const VChoiceListEx::Entry& entry : command->GetChoiceListEx(nullptr)->GetEntries())
            labels += entry.fLabel.ToStdString() + ",";
        EXPECT_EQ(labels, "None,-,Shop,Admin,");
        // The bar chosen goes into the form: the row offers the entries by
        // name and its cell takes the place of the one chosen.
        VJSONValue cell;
        ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
        // "requiredList" carries the labels of the entries, the separator included, so that the
        // places in the cell and in the list of choices agree.
        const VJSONArray* offered = cell.GetObject()->GetProperty(VString("requiredList")).GetArray();
        ASSERT_NE(offered, nullptr);
        ASSERT_EQ(offered->GetCount(), 4u);
        // The array counts from 0 and the cell's value from 1: Admin is at index 3, and the 4 set
        // below chooses it.
        EXPECT_EQ(offered->GetAt(3).GetStringPtr()->ToStdString(), "Admin");
        (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(4.0));
        AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
        list->GetDialog()->DoObjectEdited(VString("propList"));
        // The form stores the name of the bar, not its number 2 or its place 4 in the list.
        const VJSONValue bar = document.GetFormJSON()->GetProperty(VString("menuBar"));
        ASSERT_TRUE(bar.IsString());
        EXPECT_EQ(bar.GetStringPtr()->ToStdString(), "Admin");
        VFormEditorMgr_JSON::Get()->ClosePropertyList();
    }
    // The menu list is registered for this database outside of it, so it is removed before the
    // database goes.
    VMenuList::SetMenuList(database.Get(), nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(PropertyListWindow, TheColourPanelShowsTheColourOfTheCurrentRow)
{
    // The panel shows (its first answer picked before any list hears it).
    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(1, 2, 3)));
    VColorPanel::Get()->Show(VColor(1, 2, 3));
    ASSERT_TRUE(VColorPanel::Get()->IsVisible());
    Select("A");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->SetCurrentSelectedProp(222));
    // The panel was opened on 1,2,3. It takes the colour of the row as soon as a colour property
    // becomes the current one.
    EXPECT_EQ(VColorPanel::Get()->GetColor(), VColor(0xFF, 0, 0)) << "A's fill";
    // Another object: the panel follows the selection.
    VColorPanel::Get()->SetColor(VColor(0, 0, 0));
    fForm->fEditor->DeselectObjects(nullptr);
    fForm->fEditor->SelectObject(fForm->Object("B"));
    fForm->fEditor->UpdateProperties(false, true);
    // The fills of A and B are the same red. The black set in between is what makes this check
    // mean something: the panel is red again because the new selection was read.
    EXPECT_EQ(VColorPanel::Get()->GetColor(), VColor(0xFF, 0, 0)) << "B's red";
    // The panel is shared by the whole program and would otherwise still be visible in the next
    // test.
    VColorPanel::Get()->Hide();
}

TEST_F(PropertyListWindow, AHeadlessRunMakesNoWindow)
{
    // While a headless presenter is current no palette is made or logged.
    class Headless : public I8ZDialogPresenter {
    public:
        V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
        bool InterceptDialog(const VString&) override
        {
            // Counts the dialogs that get as far as being asked for. The 0 expected below means
            // the list gives up earlier, before it reaches the presenter.
            ++fIntercepted;
            return true;
        }
        bool IsHeadless() const override { return true; }
        int fIntercepted = 0;
    } headless;
    I8ZDialogPresenter* previous = I8ZDialogPresenter::Current();
    I8ZDialogPresenter::Current() = &headless;
    fForm->fEditor->ShowProperties(true);
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetPropertyList(), nullptr);
    EXPECT_EQ(headless.fIntercepted, 0);
    // The command still counts as handled, though there is no window to show.
    EXPECT_TRUE(fForm->fEditor->Handle8ZCommand(FourCC("foPL"), 0, 0));
    EXPECT_EQ(VFormEditorMgr_JSON::Get()->GetPropertyList(), nullptr);
    I8ZDialogPresenter::Current() = previous;
}

// One object of each of several kinds: each shows the rows of its kind
// only, and several selected together the rows they all have.
constexpr const char* kPlwKindsForm =
    R"({"width":400,"height":300,"pages":[null,{"objects":{)"
    R"("Btn":{"type":"button","left":10,"top":10,"width":80,"height":20,"text":"OK"},)"
    R"("In":{"type":"input","left":10,"top":40,"width":120,"height":20,"dataSource":"vText"},)"
    R"("LB":{"type":"listbox","left":10,"top":70,"width":200,"height":100,)"
    R"("columns":[{"name":"C1","header":{"name":"H1","text":"A"},"footer":{"name":"F1"}}]},)"
    R"("Ln":{"type":"line","left":220,"top":10,"width":100,"height":0},)"
    R"("Tx":{"type":"text","left":220,"top":40,"width":100,"height":20,"text":"Label"}}}]})";

TEST_F(PropertyListWindow, EachKindShowsItsOwnRowsAndSeveralKindsTheRowsTheyAllHave)
{
    // Replaces the form of the fixture before the list is opened, so that the list starts on the
    // objects of several kinds.
    fForm = std::make_unique<editortests::EditorForm>(kPlwKindsForm);
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // The objects are selected together. Rows in "shown" must exist and those in "hidden" must
    // not; rows in neither are left open.
    struct Case {
        std::vector<const char*> objects;
        std::vector<int32_t> shown;
        std::vector<int32_t> hidden;
    };
    // 201 name, 210 left, 222 fill, 224 line colour, 226 line width, 231 font,
    // 237 alignment, 241 data source, 242 text, 246 help tip, 249 dragging, 273 entry
    // filter, 355 first event, 500 button style, 592 text angle, 632 radio
    // group, 633 vertical ruler.
    const Case kCases[] = {
        {{"Btn"}, {201, 210, 231, 241, 242, 246, 355, 500}, {222, 224, 226, 237, 273, 592, 632, 633}},
        {{"In"}, {210, 222, 231, 237, 241, 249, 273, 355, 592}, {224, 242, 500, 632}},
        {{"LB"}, {210, 231, 237, 241, 249, 355}, {222, 224, 242, 273, 500}},
        {{"Ln"}, {201, 210, 224, 226}, {222, 231, 237, 241, 242, 246, 355, 500}},
        {{"Tx"}, {210, 222, 231, 237, 242, 592}, {224, 241, 355, 500, 273}},
        // Several kinds: only what each of them has.
        {{"Btn", "In"}, {210, 231, 241, 246, 355}, {201, 222, 237, 242, 273, 500}},
        {{"Btn", "Tx"}, {210, 231, 242}, {222, 241, 355, 500, 592}},
        {{"Ln", "Tx", "In"}, {210}, {222, 224, 231, 237, 242}},
    };
    // For the button and the input together, 222 goes because a button has no fill and 500 because
    // an input has no button style. 201 goes as well although each has a name, since one name
    // cannot be given to two objects.
    for (const Case& c : kCases) {
        std::string names;
        fForm->fEditor->DeselectObjects(nullptr);
        for (const char* name : c.objects) {
            ASSERT_NE(fForm->Object(name), nullptr) << name;
            // The first object starts the selection through the editor and the others are added to
            // it. The list is told once, after the last.
            if (names.empty())
                fForm->fEditor->SelectObject(fForm->Object(name));
            else
                fForm->Object(name)->SelectObject(fForm->fEditor.get(), true);
            names += std::string(name) + " ";
        }
        fForm->fEditor->UpdateProperties(false, true);
        SCOPED_TRACE(names);
        for (int32_t id : c.shown)
            EXPECT_GT(list->FindRow(id), 0) << "row " << id << " missing";
        for (int32_t id : c.hidden)
            EXPECT_EQ(list->FindRow(id), 0) << "row " << id << " shown";
    }
}

TEST_F(PropertyListWindow, TheShortcutRowEditsTheKeysInTheKeyCaptureDialogAsOneUndoStep)
{
    Select("D");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->FindRow(254), 0) << "a button has a shortcut";
    // The key editor is a static setting. A destructor clears it on each way out of the test, also
    // when a failed ASSERT returns early.
    struct Restore {
        ~Restore() { VJSONShortcut::SetKeyEditor(nullptr); }
    } restore;
    // Without a key capture dialog the row changes nothing.
    VJSONShortcut::SetKeyEditor(nullptr);
    ClickValue(*list, 254);
    // The click is taken, but with nobody to ask for the keys there is neither a change nor a step
    // to undo.
    EXPECT_EQ(Json("D", "shortcutKey"), "undefined");
    EXPECT_FALSE(fForm->fDocument.CanUndo());

    // The dialog sees the keys as they are and gives new ones.
    static VJSONShortcut::Keys sSeen, sGiven;
    static bool sValidate = true;
    VJSONShortcut::SetKeyEditor([](VJSONShortcut::Keys& ioKeys) {
        sSeen = ioKeys;
        ioKeys = sGiven;
        // The keys are changed before the answer is given, so a false answer tests that changes
        // made in a cancelled dialog are thrown away.
        return sValidate;
    });
    sGiven.fKey = VString("K");
    sGiven.fAccel = sGiven.fShift = true;
    ClickValue(*list, 254);
    EXPECT_TRUE(sSeen.fKey.IsEmpty());
    EXPECT_EQ(Json("D", "shortcutKey"), "K");
    EXPECT_EQ(Json("D", "shortcutAccel"), "true");
    EXPECT_EQ(Json("D", "shortcutShift"), "true");
    // A flag that is off leaves no key in the object, instead of storing false.
    EXPECT_EQ(Json("D", "shortcutAlt"), "undefined");
    EXPECT_TRUE(fForm->fDocument.IsDirty());
    ASSERT_GT(list->FindRow(253), 0);
    // 253 is the row that displays the shortcut and 254 the one that opens the dialog; a change
    // through the second has to refresh the first.
    EXPECT_NE(list->GetRowCommand(list->FindRow(253))->GetString().ToStdString().find('K'), std::string::npos)
        << "the row shows the new keys";

    // A cancelled dialog changes nothing; another key replaces the flags.
    sValidate = false;
    // The fourth value is the one for Alt. When the keys are accepted, the Accel and Shift of the
    // K before must disappear, or X would inherit them.
    sGiven = VJSONShortcut::Keys{VString("X"), false, false, true, false};
    ClickValue(*list, 254);
    EXPECT_EQ(Json("D", "shortcutKey"), "K");
    EXPECT_EQ(sSeen.fKey.ToStdString(), "K");
    // The dialog was opened on the keys stored, K with Accel and Shift, even though its answer was
    // then dropped.
    EXPECT_TRUE(sSeen.fAccel && sSeen.fShift && !sSeen.fAlt);
    sValidate = true;
    ClickValue(*list, 254);
    EXPECT_EQ(Json("D", "shortcutKey"), "X");
    EXPECT_EQ(Json("D", "shortcutAlt"), "true");
    EXPECT_EQ(Json("D", "shortcutShift"), "undefined");

    // Each change is one undo step.
    fForm->fEditor->DoUndo(true);
    // The key and its flags were set together, so one undo takes back X as a whole and the next
    // takes back K. A step left by the cancelled dialog would show in the last check.
    EXPECT_EQ(Json("D", "shortcutKey"), "K");
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("D", "shortcutKey"), "undefined");
    EXPECT_FALSE(fForm->fDocument.CanUndo());
}

// A column picked in the list box (a click on the selected list box, then
// on the column) is what the window shows and edits; a press outside gives
// the list box back.
TEST_F(PropertyListWindow, AColumnPickedInTheListBoxIsWhatTheWindowShowsAndEdits)
{
    fForm = std::make_unique<editortests::EditorForm>(
        R"({"width":400,"height":300,"pages":[null,{"objects":{)"
        R"("L":{"type":"listbox","left":20,"top":20,"width":300,"height":120,"showHeaders":true,)"
        R"("columns":[{"name":"C1","width":90,"header":{"name":"H1","text":"Name"}},)"
        R"({"name":"C2","width":80,"header":{"name":"H2","text":"City"}}]}}}]})");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // The first click selects the list box as a whole. The second picks a column by its place: the
    // box begins at 20 and C1 is 90 wide, so C1 reaches from 20 to 110 and C2 from 110 to 190,
    // which contains 150.
    fForm->Click(60, 80);
    EXPECT_EQ(list->FindRow(451), 0) << "the list box has no column width";
    fForm->Click(150, 80);   // column 2
    ASSERT_GT(list->FindRow(451), 0);
    EXPECT_EQ(list->GetRowCommand(list->FindRow(201))->GetString().ToStdString(), "C2");
    EXPECT_EQ(list->GetRowCommand(list->FindRow(451))->GetLong(), 80);

    // The width typed in the cell goes to the column, one undo step.
    const int32_t row = list->FindRow(451);
    VJSONValue cell;
    ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
    (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(120.0));
    AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
    list->GetDialog()->DoObjectEdited(VString("propList"));
    // Finds the column among the parts of the list box and reads its width from there, not from
    // the row, so the row and the column are checked apart. -1 stands for no such column. The
    // width of C1 is read too, as the edit must not spread to its neighbour.
    auto width = [&](const char* inColumn) {
        for (::LayoutObject* part = fForm->Object("L")->GetFirst(); part != nullptr; part = part->GetNextObject())
            if (auto* column = dynamic_cast<VJsonGridSubObjectColumn*>(part))
                if (column->GetName().EqualToString(VString(inColumn), true))
                    return int(column->GetColumnWidth());
        return -1;
    };
    EXPECT_EQ(width("C2"), 120);
    EXPECT_EQ(width("C1"), 90);
    EXPECT_EQ(list->GetRowCommand(row)->GetLong(), 120);
    ASSERT_TRUE(list->DoObjectUndo(list->GetDialog(), nullptr));
    EXPECT_EQ(width("C2"), 80);

    fForm->Click(370, 250);   // elsewhere: the list box is no longer built
    // This click lies in C1, but after the press outside it is a first click again and selects the
    // list box, which has no row for a column width.
    fForm->Click(60, 80);
    EXPECT_EQ(list->FindRow(451), 0);
}

TEST_F(PropertyListWindow, TheObjectMenuOpensASubformsFormAndColoursThePropertyItNames)
{
    std::string pattern = (fs::temp_directory_path() / "plwsubformXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path forms = root / "Project" / "Sources" / "Forms";
    fs::create_directories(forms / "Host");
    fs::create_directories(forms / "Inner");
    std::ofstream(forms / "Host" / "form.8ZForm")
        << R"({"pages":[null,{"objects":{)"
           R"("Sub":{"type":"subform","detailForm":"Inner","left":20,"top":20,"width":100,"height":60},)"
           R"("T":{"type":"text","text":"T","left":200,"top":20,"width":80,"height":16}}}]})";
    std::ofstream(forms / "Inner" / "form.8ZForm") << kPlwForm;
    std::ofstream(root / "Project" / "Shop.8ZProject") << "{}";
    VRefPtr<PlwProjectDatabase> database = AdoptRef(new PlwProjectDatabase());
    VFile projectFile(VFilePath(VString((root / "Project" / "Shop.8ZProject").string().c_str())));
    ASSERT_TRUE(database->_Init_Project(&projectFile));
    // Done before the list of forms is made, so that the list can give a descriptor for Inner when
    // the subform asks for its form.
    InstallFormInfoProcs();   // the project's form list hands out descriptors
    database->SetProjectFormList(VFormList_json::Create(database.Get(), 0));
    VFormEditorDialogDelegate_JSONForm::Install();
    VFormEditorMgr_JSON& manager = *VFormEditorMgr_JSON::Get();
    auto path = [&](const char* inName) {
        return VFilePath(VString((forms / inName / "form.8ZForm").string().c_str()));
    };
    formtest::EditorProcess process;
    ASSERT_TRUE(process.IsStarted());
    auto* window = OpenOnProcess(process, database.Get(), path("Host"));
    ASSERT_NE(window, nullptr);
    LayoutEditor_JSONForm* editor = window->GetLayoutEditor();
    ASSERT_NE(editor, nullptr);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    // Sends a right click, with the answers to its menu already queued, as one turn of the
    // process. Clearing the answers before and after keeps one left unused from reaching the next
    // menu.
    auto rightClick = [&](Point inAt, std::vector<VScriptedAnswer> inAnswers) {
        answers.Reset();
        for (const VScriptedAnswer& answer : inAnswers)
            answers.Push(answer);
        bool handled = false;
        EXPECT_TRUE(process.Run([&] { handled = editor->DoMouseDown(inAt, 0, 1, true); }));
        EXPECT_TRUE(handled);
        answers.Reset();
    };

    // The subform's form opens in a window of its own.
    EXPECT_EQ(manager.FindDelegate(path("Inner")), nullptr);
    // A Point has its vertical part first. 30,30 lies in the subform, which spans 20 to 120 across
    // and 20 to 80 down; 25,210 further on is 25 down and 210 across, within the text T.
    rightClick(Point{30, 30}, {VScriptedAnswer::MenuCommand(VString("layouteditorEditForm"))});
    EXPECT_NE(manager.FindDelegate(path("Inner")), nullptr);

    // With the property list open, the colour picked in the panel goes to
    // the colour the item named, one undo step.
    bool front = false;
    EXPECT_TRUE(process.Run([&] {
        // The window of Inner opened in front, so Host is brought back first; the property list
        // shows the window in front.
        front = manager.FindAndSelectEditor(path("Host"));
        editor->ShowProperties(true);
    }));
    ASSERT_TRUE(front);
    ASSERT_NE(manager.GetPropertyList(), nullptr);
    VJSONLayoutDocument* document = editor->GetDocument();
    const size_t steps = document->CountUndoSteps();
    rightClick(Point{25, 210}, {VScriptedAnswer::MenuCommand(VString("layouteditorColorChooserBack")),
                                VScriptedAnswer::Color(VColor(0xFF, 0x00, 0x00))});
    // The menu's item makes its colour property the current one, and the panel's colour then
    // follows the same way as from a row. Either of the two numbers is accepted here, and the
    // value is read back through whichever it was.
    const ::LayoutObject::ObjectProperty chosen = editor->GetCurrentProperty();
    EXPECT_TRUE(chosen == 222 || chosen == 442) << chosen;
    VJSONLayoutCommand colour(chosen);
    document->FindObject(VString("T"))->GetProperty(chosen, &colour);
    EXPECT_EQ(colour.GetString().ToStdString(), "#FF0000");
    // Choosing the property is no step of its own; the colour is the one change recorded.
    EXPECT_EQ(document->CountUndoSteps(), steps + 1);
    VColorPanel::Get()->Hide();

    // The list and the windows are closed on the process they run on, while the database and its
    // forms still exist.
    EXPECT_TRUE(process.Run([&] {
        manager.ClosePropertyList();
        VFormEditorMgr_JSON::CloseAllEditors();
    }));
    database->SetProjectFormList(nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// The rows of visibility, horizontal alignment and dragging and dropping
// show the entry of the word the object stores (or of its initial value
// when it stores none), without an error mark; the entry chosen writes its
// word as one undo step.
TEST_F(PropertyListWindow, WordRowsShowTheObjectsEntryAndWriteTheEntryChosen)
{
    fForm = std::make_unique<editortests::EditorForm>(
        R"({"width":300,"height":200,"pages":[null,{"objects":{)"
        R"("V":{"type":"checkbox","left":10,"top":10,"width":60,"height":20,"text":"V"},)"
        R"("H":{"type":"checkbox","left":10,"top":40,"width":60,"height":20,"text":"H","visibility":"hidden"},)"
        R"("L":{"type":"text","left":10,"top":70,"width":60,"height":20,"text":"L","textAlign":"left"},)"
        R"("N":{"type":"text","left":10,"top":100,"width":60,"height":20,"text":"N"},)"
        R"("I":{"type":"input","left":100,"top":10,"width":60,"height":20,"dragging":"custom"},)"
        R"("J":{"type":"input","left":100,"top":40,"width":60,"height":20}}}]})");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // Each row shows the entry of the word stored; its cell takes the place
    // of the entry chosen.
    struct Case {
        const char* object;
        int32_t property;
        const char* key;
        const char* shown;
        double cell;   // the place of the entry chosen
        const char* written;
    };
    const Case cases[] = {
        {"V", 180, "visibility", "Visible", 2, "hidden"}, {"H", 180, "visibility", "Hidden", 1, "visible"},
        {"L", 237, "textAlign", "Left", 4, "right"},      {"N", 237, "textAlign", "Automatic", 3, "center"},
        {"I", 249, "dragging", "Custom", 1, "none"},      {"J", 249, "dragging", "None", 2, "custom"},
        {"J", 250, "dropping", "None", 2, "custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.property));
        Select(c.object);
        const int32_t row = list->FindRow(c.property);
        ASSERT_GT(row, 0);
        // For V, N and J this is "undefined": the row shows the entry of the initial value, yet
        // the object stores nothing, and undo has to bring back that state instead of writing the
        // initial word.
        const std::string before = Json(c.object, c.key);
        EXPECT_EQ(list->GetRowText(row).ToStdString(), c.shown);
        EXPECT_EQ(list->GetRowCommand(row)->GetError(), 0);
        // Each case undoes its own change, so the next one starts with nothing to undo. This is
        // asserted because the check after the edit would otherwise accept a step left by an
        // earlier case.
        ASSERT_FALSE(fForm->fDocument.CanUndo());

        VJSONValue cell;
        ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
        (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(c.cell));
        AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
        list->GetDialog()->DoObjectEdited(VString("propList"));
        EXPECT_EQ(Json(c.object, c.key), c.written);
        // The row is looked up again after the edit, as setting a property may rebuild the rows.
        EXPECT_EQ(list->GetRowCommand(list->FindRow(c.property))->GetError(), 0);

        ASSERT_TRUE(fForm->fDocument.CanUndo());
        fForm->fEditor->DoUndo(true);
        EXPECT_EQ(Json(c.object, c.key), before);
        EXPECT_FALSE(fForm->fDocument.CanUndo());
    }
}

// Rows whose property takes one of a few words choose among their entries:
// the sizing rows (fixed, grow, move), scroll bars, border styles,
// multiline, the title's place on a button, a list box's type and a date
// format. Each shows the entry of the word stored (or of the initial
// value), and the place chosen in its cell writes that entry's word as one
// undo step. A place the list does not have changes nothing.
TEST_F(PropertyListWindow, ListRowsShowTheEntryStoredAndWriteTheEntryChosen)
{
    fForm = std::make_unique<editortests::EditorForm>(
        R"({"width":300,"height":200,"pages":[null,{"objects":{)"
        R"("R":{"type":"rectangle","left":10,"top":10,"width":60,"height":20},)"
        R"("M":{"type":"rectangle","left":10,"top":40,"width":60,"height":20,"sizingX":"grow","sizingY":"move"},)"
        R"("I":{"type":"input","left":100,"top":10,"width":60,"height":20,"borderStyle":"dotted"},)"
        R"("J":{"type":"input","left":100,"top":40,"width":60,"height":20,"scrollbarHorizontal":"visible"},)"
        R"("B":{"type":"button","left":200,"top":10,"width":60,"height":20,"text":"B"},)"
        R"("S":{"type":"subform","left":200,"top":40,"width":60,"height":60},)"
        R"("K":{"type":"listbox","left":10,"top":100,"width":80,"height":60},)"
        R"("T":{"type":"input","left":100,"top":100,"width":60,"height":20,"dataSourceTypeHint":"date",)"
        R"("dateFormat":"systemLong"}}}]})");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // "entries" is the whole list of labels in order, "place" the one chosen, counted from 1, and
    // "written" the word stored for it. For R, place 2 of None, Grow and Move is Grow, stored as
    // "grow".
    struct Case {
        const char* object;
        int32_t property;
        const char* key;
        const char* shown;
        std::vector<std::string> entries;
        double place;
        const char* written;
    };
    // Labels shared by several cases. They are not the words stored: "None" of the sizing rows is
    // written as "fixed", and "No" of the scroll bars is what an input shows when it stores
    // nothing.
    const std::vector<std::string> sizing{"None", "Grow", "Move"}, bars{"Automatic", "Yes", "No"},
        borders{"none", "solid", "dotted", "raised", "sunken", "double", "system"}, lines{"Automatic", "Yes", "No"},
        dates{
            "System date short",  "System date abbreviated", "System date long",          "ISO date and time", "rfc822",
            "Internal date long", "Internal date short",     "Internal date abbreviated", "short century"};
    const Case cases[] = {
        {"R", 216, "sizingX", "None", sizing, 2, "grow"},
        {"R", 217, "sizingY", "None", sizing, 3, "move"},
        {"M", 216, "sizingX", "Grow", sizing, 1, "fixed"},
        {"M", 217, "sizingY", "Move", sizing, 2, "grow"},
        {"J", 537, "scrollbarHorizontal", "Yes", bars, 1, "automatic"},
        {"I", 537, "scrollbarHorizontal", "No", bars, 2, "visible"},
        {"I", 517, "borderStyle", "dotted", borders, 5, "sunken"},
        {"I", 543, "multiline", "Automatic", lines, 2, "yes"},
        {"B", 499, "textPlacement", "Bottom", {"Left", "Top", "Right", "Bottom", "Center"}, 2, "top"},
        {"S", 238, "scrollbarVertical", "No", bars, 2, "visible"},
        {"K",
         441,
         "listboxType",
         "Array",
         {"Array", "Current selection", "Named selection", "Collection"},
         4,
         "collection"},
        {"T", 172, "dateFormat", "System date long", dates, 1, "systemShort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.property));
        Select(c.object);
        const int32_t row = list->FindRow(c.property);
        ASSERT_GT(row, 0);
        EXPECT_EQ(list->GetRowText(row).ToStdString(), c.shown);
        EXPECT_EQ(list->GetRowCommand(row)->GetError(), 0);
        // The cell offers the entries by their labels.
        VJSONValue cell;
        ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
        ASSERT_NE(cell.GetObject(), nullptr);
        // The offered labels are compared as a whole, since a missing or extra entry would shift
        // the places and make a choice write the word of its neighbour.
        const VJSONArray* offered = cell.GetObject()->GetProperty(VString("requiredList")).GetArray();
        ASSERT_NE(offered, nullptr);
        std::vector<std::string> labels;
        for (size_t i = 0; i < offered->GetCount(); ++i)
            labels.push_back(offered->GetAt(i).IsString() ? offered->GetAt(i).GetStringPtr()->ToStdString() : "?");
        EXPECT_EQ(labels, c.entries);
        const std::string before = Json(c.object, c.key);
        ASSERT_FALSE(fForm->fDocument.CanUndo());

        // A place past the entries: nothing changes, nothing to undo.
        (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(double(c.entries.size() + 1)));
        // For a sizing row this place is 4, one past the three entries. It must be refused, not
        // clamped to the last entry.
        AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
        list->GetDialog()->DoObjectEdited(VString("propList"));
        EXPECT_EQ(Json(c.object, c.key), before);
        EXPECT_FALSE(fForm->fDocument.CanUndo());

        // The refused place was written into this cell, so the cell and the row are fetched again
        // before the valid place is set.
        ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), list->FindRow(c.property), cell));
        (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(c.place));
        AtCell(*list, list->FindRow(c.property), PropertiesDelegate_JSONForm::kValueColumn);
        list->GetDialog()->DoObjectEdited(VString("propList"));
        EXPECT_EQ(Json(c.object, c.key), c.written);
        // Places count from 1 and the vector from 0, hence the subtraction. The row must show the
        // label of the new entry, not the word stored.
        EXPECT_EQ(list->GetRowText(list->FindRow(c.property)).ToStdString(), c.entries[size_t(c.place) - 1]);

        ASSERT_TRUE(fForm->fDocument.CanUndo());
        fForm->fEditor->DoUndo(true);
        EXPECT_EQ(Json(c.object, c.key), before);
        EXPECT_FALSE(fForm->fDocument.CanUndo());
    }
}

// The text colour row is a colour: its pop-up writes the colour chosen.
TEST_F(PropertyListWindow, TheFontColourRowTakesItsColourFromThePopUp)
{
    Select("D");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Blue")));
    // 236 is the text colour and is kept under "stroke", the same key that holds the line colour
    // 224 of a rectangle.
    ClickValue(*list, 236);
    EXPECT_EQ(Json("D", "stroke"), "#0000FF");
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("D", "stroke"), "undefined");
}

// Every row the window shows for an object of each kind, or for the form,
// can carry the value its object gives: a row with entries to choose from
// offers them, a check box holds only an on, off or mixed state, and a
// text is never shown in a check box.
TEST_F(PropertyListWindow, EveryRowShownCanCarryItsObjectsValue)
{
    const char* types[] = {"button",   "checkbox", "radio", "text",    "groupBox",      "rectangle",    "oval",
                           "line",     "progress", "ruler", "stepper", "spinner",       "buttonGrid",   "tab",
                           "combo",    "webArea",  "view",  "listbox", "pictureButton", "picturePopup", "splitter",
                           "dropdown", "picture",  "list",  "input",   "subform",       "write"};
    std::string form = R"({"width":600,"height":900,"pages":[null,{"objects":{)";
    // Builds the objects O0 to O26, one of each type, 30 apart from top 10. The last is at 10 + 30
    // * 26 = 790 and ends at 810, within the form's height of 900.
    for (size_t i = 0; i < std::size(types); ++i)
        form += std::string(i > 0 ? "," : "") + "\"O" + std::to_string(i) + "\":{\"type\":\"" + types[i] +
                "\",\"left\":10,\"top\":" + std::to_string(10 + 30 * i) + ",\"width\":60,\"height\":20}";
    form += "}}]}";
    fForm = std::make_unique<editortests::EditorForm>(form.c_str());
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // -1 stands for the form with nothing selected. The size is cast to int because a comparison
    // with an unsigned number would turn -1 into a huge one and the loop would not run at all.
    for (int i = -1; i < int(std::size(types)); ++i) {
        const std::string name = i < 0 ? "" : "O" + std::to_string(i);
        SCOPED_TRACE(i < 0 ? "the form" : types[i]);
        if (i < 0) {
            fForm->fEditor->DeselectObjects(nullptr);
            fForm->fEditor->UpdateProperties(false, true);
        } else {
            Select(name.c_str());
        }
        // An empty list would let the loop over the rows pass without a check.
        ASSERT_GT(list->GetRowCount(), 0);
        for (int32_t row = 1; row <= list->GetRowCount(); ++row) {
            VJSONLayoutCommand* command = list->GetRowCommand(row);
            // The control the description gives the row. It decides what the cell can show, so it
            // is compared here with what the command of the object holds.
            const VJSONObject* control = command->GetJSONObject();
            ASSERT_NE(control, nullptr) << command->GetCommand();
            VChoiceListEx* entries = command->GetChoiceListEx(nullptr);
            // Either key will do: "requiredList" for rows that take one of their entries,
            // "choiceList" for those that also accept a typed text.
            const bool offers =
                control->HasProperty(VString("requiredList")) || control->HasProperty(VString("choiceList"));
            // The kind of a data source has a list for the kinds that name
            // their kinds and is typed for the others: one control cannot
            // be both, and the description gives the number field.
            if (entries != nullptr && !entries->GetEntries().empty() && command->GetCommand() != 204)
                EXPECT_TRUE(offers) << command->GetCommand() << " " << command->GetName().ToStdString();
            // Kind 1 is the check box; the checks that follow are for that kind alone.
            if (command->GetJSONValueKind() != 1)
                continue;
            const VJSONValue& value = command->GetJSONValue();
            EXPECT_FALSE(value.IsString()) << command->GetCommand() << " " << command->GetName().ToStdString();
            // As a number the state is 0, 1 or 2, for off, on and mixed. A boolean or a missing
            // value is no number and is accepted as it is.
            if (value.IsNumber())
                EXPECT_TRUE(value.GetNumber() >= 0 && value.GetNumber() <= 2)
                    << command->GetCommand() << " " << command->GetName().ToStdString();
        }
    }
}

// Rows whose list only suggests take one of its entries, stored as the
// entry's value, or a text typed: a list box's standard action and an
// input's entry filter.
TEST_F(PropertyListWindow, SuggestionRowsTakeAnEntryOrATypedText)
{
    fForm = std::make_unique<editortests::EditorForm>(
        R"({"width":300,"height":200,"pages":[null,{"objects":{)"
        R"("L":{"type":"listbox","left":10,"top":10,"width":80,"height":60},)"
        R"("I":{"type":"input","left":100,"top":10,"width":60,"height":20}}}]})");
    PropertiesDelegate_JSONForm* list = Open();
    ASSERT_NE(list, nullptr);
    // Types a text into the cell and reports the edit. It first makes sure that the row has a
    // "choiceList": the value given is then the text itself and not the place of an entry. A
    // failed ASSERT leaves the lambda, not the test, so the checks after each call still run.
    auto edit = [&](int32_t inProperty, const VString& inText) {
        const int32_t row = list->FindRow(inProperty);
        ASSERT_GT(row, 0) << inProperty;
        VJSONValue cell;
        ASSERT_TRUE(list->GetDialog()->GetArrayElement(VString("array_value"), row, cell));
        ASSERT_TRUE(cell.GetObject()->HasProperty(VString("choiceList"))) << inProperty;
        (void)cell.GetObject()->SetProperty(VString("value"), VJSONValue(inText));
        AtCell(*list, row, PropertiesDelegate_JSONForm::kValueColumn);
        list->GetDialog()->DoObjectEdited(VString("propList"));
    };
    Select("L");
    VChoiceListEx* actions = list->GetRowCommand(list->FindRow(614))->GetChoiceListEx(nullptr);
    ASSERT_NE(actions, nullptr);
    ASSERT_GE(actions->GetEntries().size(), 2u);
    // The second entry is taken from the list itself, so the test does not depend on which actions
    // there are. Its label is typed, its value must be stored, and the row must show the label
    // again.
    const VChoiceListEx::Entry& second = actions->GetEntries()[1];
    ASSERT_TRUE(second.fValue.IsString());
    edit(614, second.fLabel);
    EXPECT_EQ(Json("L", "action"), second.fValue.GetStringPtr()->ToStdString());
    EXPECT_EQ(list->GetRowText(list->FindRow(614)).ToStdString(), second.fLabel.ToStdString());
    fForm->fEditor->DoUndo(true);
    EXPECT_EQ(Json("L", "action"), "undefined");

    Select("I");
    edit(273, VString("&9"));
    // "&9" is stored just as it was typed, without being matched to an entry.
    EXPECT_EQ(Json("I", "entryFilter"), "&9");
    fForm->fEditor->DoUndo(true);
    // Both edits have been undone, so an edit that made more than one step would leave something
    // here.
    EXPECT_FALSE(fForm->fDocument.CanUndo());
}
