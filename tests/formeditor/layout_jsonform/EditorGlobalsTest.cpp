// The shared definitions of the project form editors: the application's
// "PropertyListJson.json" read into named choice lists, kind names, kind
// families and "AllKindNames_%i" lists; the built-in lists; and the rules
// of the definition file's entries, with a missing or damaged file leaving
// the built-in lists alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "prefs/V8ZIUPrefsKeys.h"
#include "prefs/V8ZPrefsKeys.h"
#include "database/V8ZDatabase_engine.h"
#include "formeditor/VFormEditorMgr.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VFormEditorPref.h"
#include "formeditor/widgets/detail/VJsonWidgetButton.h"
#include "forms/actions/V8ZActionManager.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/engine/DB8Z.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// The resources folder of the tests' bundle.
fs::path GlobalsResources()
{
    // Two steps up from the executable, then down: an executable at X/MacOS/app gives X/Resources.
    // The definition files are written and removed here, in a folder the tests of this file share.
    return fs::path(testwidgets::DefaultsBundleExecutable()).parent_path().parent_path() / "Resources";
}

// A definition file of the bundle's resources.
void WriteDefinition(const char* inName, const std::string& inText)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends and an
    // Init on the next lines reads it whole. A file of the same name is overwritten.
    std::ofstream(GlobalsResources() / inName, std::ios::binary) << inText;
}

// Arrays are walked here instead of being handed whole to the writer, so that an undefined element
// still shows: the Pair entry of Rules.json gives "[1,undefined]". Strings come back in their JSON
// quotes, and "?" stands for a value the writer could not write.
std::string GlobalsText(const VJSONValue& inValue)
{
    // Undefined shows as such (the writer writes it as null).
    if (inValue.IsUndefined())
        return "undefined";
    if (const VJSONArray* array = inValue.GetArray()) {
        std::string text = "[";
        for (size_t i = 0; i < array->GetCount(); ++i)
            text += (i > 0 ? "," : "") + GlobalsText(array->GetAt(i));
        return text + "]";
    }
    VString text;
    VJSONWriter writer;
    return writer.StringifyValue(inValue, text) == VE_OK ? text.ToStdString() : "?";
}

// "label=value/enum" for each entry.
std::string Entries(const VChoiceListEx* inList)
{
    // A list that does not exist reads "none", while a list without entries gives an empty text,
    // so the two cannot be confused in an expectation.
    if (inList == nullptr)
        return "none";
    std::string text;
    for (const VChoiceListEx::Entry& e : inList->GetEntries())
        text += (text.empty() ? "" : ";") + e.fLabel.ToStdString() + "=" + GlobalsText(e.fValue) + "/" +
                std::to_string(e.fEnum);
    return text;
}

}   // namespace

// Runs against the application's real definition, so the expected names, families and numbers
// below have to follow a change of that file.
TEST(EditorGlobals, TheProjectsDefinitionGivesKindNamesFamiliesAndLists)
{
    // The copy must be in place before Init, and it overwrites what an interrupted run may have
    // left. The globals made without a name below read the file of this name.
    fs::copy_file(fs::path(OVAK_APP_RESOURCES) / "PropertyListJson.json", GlobalsResources() / "PropertyListJson.json",
                  fs::copy_options::overwrite_existing);
    LayoutEditor_Globals_JSONForm globals;
    globals.Init(false);
    // Stops here if the definition was not read, since the checks below would then fail one after
    // the other for that single reason.
    ASSERT_TRUE(globals.GetDefinition().GetObject() != nullptr);
    // A list of this family has one entry: the kind's name as label, an empty string as value and
    // the kind's number as enum.
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("AllKindNames_13"))), "Input=\"\"/13");
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("AllKindNames_100"))), "PL_pluginArea=\"\"/100");
    for (int kind = 1; kind <= 45; ++kind)
        EXPECT_FALSE(globals.GetKindName(kind).IsEmpty()) << "kind " << kind << " has no name";
    EXPECT_EQ(globals.GetKindName(1002).ToStdString(), "Header");

    const std::vector<int32_t>* buttons = globals.GetKindFamily(5);
    ASSERT_NE(buttons, nullptr);
    // The order counts as well as the members, because the vectors are compared element by
    // element.
    EXPECT_EQ(*buttons, (std::vector<int32_t>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(GlobalsText(VJSONValue(globals.GetTransformKindNames(globals.GetKindFamily(1)))),
              R"(["Rectangle","Rounded Rectangle","Oval","Matrix"])");
    // No plug-in area is loaded: the area kind and an empty name.
    EXPECT_EQ(*globals.GetKindFamily(9), (std::vector<int32_t>{100, -1}));
    // The names run parallel to the family's kinds, so the -1 gives the empty second name. Kind
    // 100 appears here by its display text, while its AllKindNames_100 list above keeps the "PL_"
    // form.
    EXPECT_EQ(GlobalsText(VJSONValue(globals.GetTransformKindNames(globals.GetKindFamily(9)))),
              R"(["Plug-in Area",""])");

    // Lists of enumerated words get the widgets' numbers; type hints the
    // language's kinds.
    const VChoiceListEx* styles = globals.GetChoiceListEx(VString("button::style"));
    ASSERT_NE(styles, nullptr);
    // The expected number is asked of the button widget's own conversion, not written out here, so
    // the check follows the enumeration if its values are changed.
    for (const VChoiceListEx::Entry& e : styles->GetEntries()) {
        VJsonWidgetButton_Base::e_buttonstyle style{};
        int error = 0;
        ASSERT_TRUE(VJsonWidgetButton_Base::Prop2Enum(*e.fValue.GetStringPtr(), style, error));
        EXPECT_EQ(e.fEnum, int32_t(style)) << e.fLabel.ToStdString();
    }
    // The number after the slash is the kind worked out from the hint's word, as in the Rules.json
    // test, where "text" gives 33 without any "enum" in the entry.
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("checkbox::dataSourceTypeHint"))),
              "PL_boolean=\"boolean\"/6;PL_integer=\"integer\"/9;PL_number=\"number\"/1");
    // Built-in lists stand beside them.
    EXPECT_NE(globals.GetChoiceListEx(VString("fontFamilly_2")), nullptr);
    // The angles are JSON numbers, so they show without quotes, and each one is repeated as the
    // entry's enum.
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("textAngle"))), "0=0/0;90=90/90;180=180/180;270=270/270");
    fs::remove(GlobalsResources() / "PropertyListJson.json");
}

// The lists the application fills whatever the definition says: the
// keyboard dialects (none first, then by name, a regional dialect with its
// code) and the standard actions of each object kind, as the action
// manager offers them.
TEST(EditorGlobals, TheDialectAndStandardActionListsAreTheApplications)
{
    // Both lists are planted under names the application fills itself. If Init let the definition
    // win, as it does for "dateFormat" in the Rules.json test, the single "Stale" entry would show
    // up below.
    WriteDefinition("PropertyListJson.json", R"({"lists":{"listbox::action":[{"display":"Stale","value":"stale"}],)"
                                             R"("keyboardDialect":[{"display":"Stale","value":"xx"}]}})");
    LayoutEditor_Globals_JSONForm globals;
    globals.Init(false);
    const VChoiceListEx* dialects = globals.GetChoiceListEx(VString("keyboardDialect"));
    ASSERT_NE(dialects, nullptr);
    const std::vector<VChoiceListEx::Entry>& entries = dialects->GetEntries();
    // A count this high rules out the one planted entry, and it makes the reads at index 0 and the
    // loop from index 2 valid.
    ASSERT_GT(entries.size(), 30u);
    EXPECT_EQ(GlobalsText(entries[0].fValue), "\"\"");
    EXPECT_EQ(entries[0].fEnum, -2);
    // Looks an entry up by its number, since its position depends on how the names sort. A missing
    // dialect gives "none", which matches no expected text.
    const auto find = [&](int32_t inDialect) -> std::string {
        for (const VChoiceListEx::Entry& e : entries)
            if (e.fEnum == inDialect)
                return e.fLabel.ToStdString() + "=" + GlobalsText(e.fValue);
        return "none";
    };
    EXPECT_EQ(find(1036), "French=\"fr-FR\"");
    // Only the regional dialect carries its code in the label, which tells it from plain French in
    // the list. The value is the code in both cases.
    EXPECT_EQ(find(3084), "French (fr-CA)=\"fr-CA\"");
    EXPECT_EQ(find(1033), "English=\"en-US\"");
    // Starts at 2 so that the first pair compared is entries 1 and 2: entry 0 is the "none"
    // choice, which stands first whatever its label. Equal names are accepted.
    for (size_t i = 2; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].fLabel.ToStdString(), entries[i].fLabel.ToStdString()) << "sorted by name";

    struct Actions {
        const char* list;
        int32_t kind;
    };
    // Each list is paired with the object kind the action manager is asked for; the list without a
    // kind prefix goes with -1.
    for (const Actions& a : {Actions{"action", -1}, Actions{"button::action", 14}, Actions{"checkbox::action", 20},
                             Actions{"tab::action", 31}, Actions{"listbox::action", 37}}) {
        SCOPED_TRACE(a.list);
        std::vector<VString> actions, names;
        V8ZActionManager::Get().GetActionListAndDisplayNames(actions, names, a.kind);
        // An empty answer would let the comparison below pass without checking anything.
        ASSERT_FALSE(actions.empty());
        const VChoiceListEx* list = globals.GetChoiceListEx(VString(a.list));
        ASSERT_NE(list, nullptr);
        // Must hold before the loop, which uses one index for the list's entries, the actions and
        // their names.
        ASSERT_EQ(list->GetEntries().size(), actions.size());
        for (size_t i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(GlobalsText(list->GetEntries()[i].fValue), GlobalsText(VJSONValue(actions[i])));
            EXPECT_EQ(list->GetEntries()[i].fLabel.ToStdString(), names[i].ToStdString());
        }
    }
    fs::remove(GlobalsResources() / "PropertyListJson.json");
}

// The dialects are asked of the system at the list's first read: a list
// given before that read is the one read, never replaced by the system's.
TEST(EditorGlobals, ADialectListGivenBeforeItsFirstReadIsKept)
{
    // The definition is valid but brings no lists, so the dialect list can only come from the call
    // below or from the system.
    WriteDefinition("PropertyListJson.json", R"({"lists":{}})");
    LayoutEditor_Globals_JSONForm globals;
    globals.Init(false);
    // Has to come before any read of "keyboardDialect", since the first read is what would ask the
    // system. A list set this way is kept, unlike one planted in the definition file, which the
    // test above sees replaced.
    globals.SetChoiceListEx(VString("keyboardDialect"),
                            {VChoiceListEx::Entry{VJSONValue(VString("xx")), VString("Mine"), 7}});
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("keyboardDialect"))), "Mine=\"xx\"/7");
    fs::remove(GlobalsResources() / "PropertyListJson.json");
}

// One small definition holds a good and a bad case of each rule. Later checks build on earlier
// ones: the second definition given to kind 7 changes what IsListed answers from there on.
TEST(EditorGlobals, TheRulesOfADefinitionsEntries)
{
    // In "plain" the entry with an empty label, the bare string and the entry without "display"
    // are dropped. Among the form objects, ID 7 comes twice, ID 9 lacks a name and the last one
    // lacks an ID.
    WriteDefinition("Rules.json", R"({
      "lists": {
        "plain": [{"display": ""}, {"display": "Only"}, {"display": "Pair", "value": [1, null], "enum": 4},
                  "not an object", {"value": 3}],
        "dateFormat": [{"display": "Mine", "value": "mine", "enum": 1}],
        "x::dataSourceTypeHint": [{"display": "T", "value": "text"}, {"display": "U", "value": "nothing"}],
        "": [{"display": "no name"}],
        "notAnArray": {"display": "A"}
      },
      "formObjects": [
        {"ID": 100, "resName": "Area", "propertyIDs": [200, 201]},
        {"ID": 1002, "resName": "Head", "propertyIDs": [3, 4]},
        {"ID": 7, "resName": "First text"},
        {"ID": 7, "resName": "Text", "propertyIDs": [242, 700]},
        {"ID": 9, "propertyIDs": [1]},
        {"resName": "no ID"}
      ]
    })");
    LayoutEditor_Globals_JSONForm globals(VString("Rules.json"));
    globals.Init(false);
    // Two of the five entries remain. "Only" has neither value nor enum, so it shows undefined and
    // 0; "Pair" keeps its array and the enum 4.
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("plain"))), "Only=undefined/0;Pair=[1,undefined]/4");
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("dateFormat"))), "Mine=\"mine\"/1") << "the definition's stands";
    // A known word gets its kind, 33 for "text"; a word that is not known gets 5 and the entry is
    // kept.
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("x::dataSourceTypeHint"))), "T=\"text\"/33;U=\"nothing\"/5");
    EXPECT_EQ(globals.GetChoiceListEx(VString("notAnArray")), nullptr);
    EXPECT_EQ(globals.GetKindName(100).ToStdString(), "Area");
    EXPECT_EQ(globals.GetKindName(7).ToStdString(), "Text") << "the later object of an ID";
    EXPECT_TRUE(globals.GetKindName(9).IsEmpty()) << "no resName";
    EXPECT_EQ(globals.GetKindName(1002).ToStdString(), "Head");
    // The second argument asks for a sub-object, whose definition is stored under 1000 plus its
    // kind: kind 2 is looked up as ID 1002, which lists 3 and 4 but not 5.
    EXPECT_TRUE(globals.IsListed(2, true, 4));
    EXPECT_FALSE(globals.IsListed(2, true, 5));
    // 700 lies above 633, the least value GetMaxProp returns, so this fails if the room for ids is
    // fixed at that minimum.
    EXPECT_TRUE(globals.IsListed(7, false, 700)) << "the count follows the largest id";
    EXPECT_FALSE(globals.IsListed(7, false, 243));
    EXPECT_TRUE(globals.IsListed(12, false, 243)) << "a kind the definition leaves out lists every id";
    // For a kind that has a definition, an id beyond the known range or below zero is answered
    // with false and must not be looked up out of bounds.
    EXPECT_FALSE(globals.IsListed(7, false, 5000)) << "an id far past the others";
    EXPECT_FALSE(globals.IsListed(7, false, -1));
    EXPECT_TRUE(globals.IsListed(100, false, 201)) << "a kind of a high number";
    EXPECT_FALSE(globals.IsListed(100, false, 202));
    EXPECT_TRUE(globals.IsListed(-3, false, 202)) << "a kind of no definition";
    // A definition given again replaces the one before.
    globals.SetControlDefinition(7, {243, 5000});
    EXPECT_FALSE(globals.IsListed(7, false, 242));
    EXPECT_TRUE(globals.IsListed(7, false, 243));
    EXPECT_TRUE(globals.IsListed(7, false, 5000));
    // Sub-object kind 7 was never defined and so lists every id; the next check shows that
    // sub-object kind 2 still has its own 3 and 4.
    EXPECT_TRUE(globals.IsListed(7, true, 242)) << "sub-objects have definitions of their own";
    EXPECT_FALSE(globals.IsListed(2, true, 242));

    // A second Init changes nothing.
    const std::string before = Entries(globals.GetChoiceListEx(VString("plain")));
    // Rules.json is still in the folder at this point, so a second reading that added the entries
    // again would show in the compared text.
    globals.Init(false);
    EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("plain"))), before);
    fs::remove(GlobalsResources() / "Rules.json");
}

// Covers the two ways of having no definition, a file that is not there and one that does not
// parse, and expects the same state from both.
TEST(EditorGlobals, AMissingOrDamagedDefinitionKeepsTheBuiltInLists)
{
    // The text breaks off inside the "button::style" array. That list must not exist afterwards,
    // not even in part.
    WriteDefinition("Damaged.json", R"({"lists": {"button::style": [)");
    for (const char* name : {"Missing.json", "Damaged.json"}) {
        SCOPED_TRACE(name);
        LayoutEditor_Globals_JSONForm globals{VString(name)};
        globals.Init(false);
        EXPECT_TRUE(globals.GetDefinition().IsUndefined());
        // Init counts as done even without a definition, so a failed read is not a state the
        // callers have to handle.
        EXPECT_TRUE(globals.IsInitialized());
        EXPECT_EQ(globals.GetChoiceListEx(VString("button::style")), nullptr);
        EXPECT_NE(globals.GetChoiceListEx(VString("dateFormat")), nullptr);
        EXPECT_TRUE(globals.GetKindName(13).IsEmpty());
        EXPECT_TRUE(globals.IsListed(13, false, 242));
        // The list of the kind's name is still made, with an empty label because no name was read.
        EXPECT_EQ(Entries(globals.GetChoiceListEx(VString("AllKindNames_13"))), "=\"\"/13");
    }
    fs::remove(GlobalsResources() / "Damaged.json");
}

// GetMaxProp takes the largest number found in the arrays under the given key and raises it to 633
// if it is smaller.
TEST(EditorGlobals, TheLargestPropertyIdIsNeverBelow633)
{
    // In the last case 700.9 is cut to 700 and beats 650. The bare 3, the "x" that is not an array
    // and the 900 under another key are passed over without an error.
    struct Case {
        const char* json;
        int32_t most;
    } cases[] = {
        {"[]", 633},
        {R"([{"p":[1,2,600]}])", 633},
        {R"([{"p":[1,700.9]},{"p":[650]},3,{"p":"x"},{"q":[900]}])", 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        VJSONValue array;
        ASSERT_EQ(VJSONImporter::ParseString(VString(c.json), array), VE_OK);
        EXPECT_EQ(LayoutEditor_Globals_JSONForm::GetMaxProp(array.GetArray(), VString("p")), c.most);
    }
    EXPECT_EQ(LayoutEditor_Globals_JSONForm::GetMaxProp(nullptr, VString("p")), 633);
}

// Follows the preferences through loading, an unchanged save, a changed save and then the
// manager's life. The steps share one store, so their order matters.
TEST(EditorGlobals, ThePropertyListsInterfacePreferencesAreReadAndWrittenBack)
{
    namespace K = IUPrefs::LayoutEditor_JSONForm;
    // Only two values are stored, both false. The others are left out to show that a key with
    // nothing stored reads as true.
    auto prefs = AdoptRef(new VPreferences());
    prefs->SetValue(K::show_props, false);
    prefs->SetValue(K::use_themes, false);
    LayoutEditor_Globals_JSONForm globals(VString("NoSuchDefinition.json"));
    globals.LoadUIPrefs(nullptr);
    EXPECT_EQ(globals.GetUIPrefs(), LayoutEditor_Globals_JSONForm::UIPrefs()) << "every one true without preferences";
    globals.LoadUIPrefs(prefs.Get());
    EXPECT_FALSE(globals.GetUIPrefs().fShowProps);
    EXPECT_FALSE(globals.GetUIPrefs().fUseThemes);
    EXPECT_TRUE(globals.GetUIPrefs().fShowMore);
    EXPECT_TRUE(globals.GetUIPrefs().fFoldTools);
    // Nothing changed: nothing written.
    EXPECT_FALSE(globals.SaveUIPrefs(prefs.Get()));
    // GetUIPrefs gives a reference, so this changes the globals' own copy, and the next save
    // compares that copy with what was loaded.
    globals.GetUIPrefs().fFoldTools = false;
    // Without a store nothing is written and the change stays pending, which is why the same save
    // succeeds on the next line.
    EXPECT_FALSE(globals.SaveUIPrefs(nullptr));
    EXPECT_TRUE(globals.SaveUIPrefs(prefs.Get()));
    EXPECT_FALSE(prefs->GetValue(K::fold_tools));
    EXPECT_FALSE(prefs->GetValue(K::show_props));

    // The manager reads them when it is made and writes them, then has
    // them flushed, when it goes: the property list shown or not is one.
    if (VFormEditorMgr_JSON::Get() != nullptr)
        return;   // a manager of an earlier test lives on: it read none
    int flushes = 0;
    // Given before Init because the manager reads the store while it is being made.
    VFormEditorMgr_JSON::SetUIPrefsStore(prefs.Get(), [&flushes] {
        ++flushes;
        return true;
    });
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    EXPECT_FALSE(VFormEditorMgr_JSON::Get()->GetShowPropertyList());
    VFormEditorMgr_JSON::Get()->SetShowPropertyList(true);
    // The changed value goes to the store only here, followed by a single flush; until then the
    // preference still holds false.
    VFormEditorMgr_JSON::DeInit();
    EXPECT_TRUE(prefs->GetValue(K::show_props));
    EXPECT_EQ(flushes, 1);
    // The flush function refers to the local counter, so it must be taken back before this test
    // returns.
    VFormEditorMgr_JSON::SetUIPrefsStore(nullptr, {});
}

// The form editor preferences the editors open with are read when the
// manager is made: the stored values, the keys' defaults where nothing is
// stored (rulers, limits, markers on; magnetic alignment and auto-scroll
// off), and a badge setting out of range taken as 1. Without application
// preferences the built-in values stay; a change of the preferences is
// read again.
TEST(EditorGlobals, TheManagerReadsTheStoredFormEditorPreferences)
{
    // A manager earlier tests left alive goes, and comes back at the end.
    int leftAlive = 0;
    // Init and DeInit are counted, so one DeInit may not be enough. The number of calls is kept to
    // make the same number of Inits at the end.
    for (; VFormEditorMgr_JSON::Get() != nullptr; ++leftAlive)
        VFormEditorMgr_JSON::DeInit();
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    {
        // The reference is confined to this block because the DeInit below ends the manager it
        // belongs to. These built-in values are the opposite of the keys' defaults checked further
        // down, which shows which of the two sources was used.
        const VFormEditorPref& builtIn = *VFormEditorMgr_JSON::Get()->GetPreferences();
        EXPECT_TRUE(builtIn.fMagneticGrid);
        EXPECT_FALSE(builtIn.fRulers);
        EXPECT_FALSE(builtIn.fLimits);
    }
    VFormEditorMgr_JSON::DeInit();

    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences);
    prefs->SetValue(PrefsFormEditor::markers, false);
    prefs->SetValue(PrefsFormEditor::step_using_keyboard, 7);
    prefs->SetValue(PrefsFormEditor::default_shield, static_cast<ovak::LayoutObject::ExtraDescriptionShown>(5000));
    // Only the low byte of a colour part is kept: 300 - 256 = 44, the red expected below.
    prefs->SetValue(PrefsFormEditor::MarkerColor::red, 300);
    VFormEditorMgr_JSON::SetUIPrefsStore(prefs.Get(), [] { return true; });
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    const VFormEditorPref& loaded = *VFormEditorMgr_JSON::Get()->GetPreferences();
    EXPECT_TRUE(loaded.fRulers && loaded.fLimits && loaded.fPaper && loaded.fPage0 && loaded.fInheritedForm &&
                loaded.fMarkerLabels);
    EXPECT_FALSE(loaded.fMarkers);
    EXPECT_FALSE(loaded.fMagneticGrid);
    EXPECT_FALSE(loaded.fAutoScroll);
    EXPECT_EQ(loaded.fKeyboardStep, 7);
    // The stored 5000 is no valid setting, so it is read as 1.
    EXPECT_EQ(loaded.fDefaultExtraDescription, 1u);
    EXPECT_TRUE(loaded.fMarkerColor == VColor(44, 0, 0, 255));

    prefs->SetValue(PrefsFormEditor::auto_alignment, true);
    prefs->SetValue(PrefsFormEditor::auto_scroll, 1);
    // The manager updates its preferences in place, so the reference taken before the change shows
    // the new values.
    VFormEditorMgr_JSON::DoPreferencesChanged(prefs.Get());
    EXPECT_TRUE(loaded.fMagneticGrid);
    EXPECT_TRUE(loaded.fAutoScroll);
    VFormEditorMgr_JSON::DeInit();
    // Taken back after DeInit, which still writes to the store, and before the Inits below, so
    // that the restored manager starts from the built-in values again.
    VFormEditorMgr_JSON::SetUIPrefsStore(nullptr, {});
    for (; leftAlive > 0; --leftAlive)
        (void)VFormEditorMgr_JSON::Init(true);
}

// The tables lists follow the database's structure: a table made after the
// lists were built, or renamed, shows at the next synchronization; without
// a change the lists stay as they are.
TEST(EditorGlobals, TheTablesListsFollowTheStructureOfTheDatabase)
{
    // mkdtemp replaces the six X in the buffer itself, so the string must be writable and the
    // folder's path is taken from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "globalstablesXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    VError err = VE_OK;
    VRefPtr<CDB8ZBase> base(CDB8ZManager::Get()->CreateBase(VString((folder / "s.8zb").c_str()), nullptr, err), false);
    ASSERT_TRUE(base) << err;
    ASSERT_EQ(base->CreateDataFile(VString((folder / "d.8zd").c_str())), VE_OK);
    auto field = [](const char* inName) {
        DB8ZFieldDef definition;
        definition.fName = VString(inName);
        definition.fType = DB8Z_Long;
        return definition;
    };
    VRefPtr<CDB8ZTable> clients(base->CreateTable(VString("Clients"), {field("Code")}, err), false);
    ASSERT_TRUE(clients) << err;
    {
        // The block ends the database, the globals and the second table before the base is closed
        // below.
        VRefPtr<V8ZDatabase_engine> database(new V8ZDatabase_engine(base.Get(), true), false);
        ASSERT_TRUE(database->_Init_CritHandles());
        LayoutEditor_Globals_JSONForm globals{VString("Missing.json")};
        globals.Init(false);
        auto tables = [&] {
            std::string names;
            // The list is dereferenced unchecked, so this helper may be called only after a first
            // synchronization has built it.
            for (const VChoiceListEx::Entry& e : globals.GetChoiceListEx(VString("tables"))->GetEntries())
                names += e.fLabel.ToStdString() + "/" + std::to_string(e.fEnum) + ";";
            return names;
        };
        EXPECT_TRUE(globals.Synchronize_TablesAndSubforms(database.Get()));
        EXPECT_EQ(tables(), "Clients/1;");
        EXPECT_FALSE(globals.Synchronize_TablesAndSubforms(database.Get())) << "nothing changed";

        // The new table exists in the base only. The globals read the database object, which
        // learns of it through SynchronizeFromDB8ZStructure, so that call has to come before the
        // next synchronization of the lists.
        VRefPtr<CDB8ZTable> orders(base->CreateTable(VString("Orders"), {field("Number")}, err), false);
        ASSERT_TRUE(orders) << err;
        bool changed = false;
        database->SynchronizeFromDB8ZStructure(false, &changed);
        ASSERT_TRUE(changed);
        EXPECT_TRUE(globals.Synchronize_TablesAndSubforms(database.Get()));
        EXPECT_EQ(tables(), "Clients/1;Orders/2;");

        // A rename keeps the table's number, so the entry changes its label but stays first with
        // 1.
        ASSERT_EQ(clients->SetName(VString("Customers"), nullptr), VE_OK);
        database->SynchronizeFromDB8ZStructure(false, &changed);
        EXPECT_TRUE(globals.Synchronize_TablesAndSubforms(database.Get()));
        EXPECT_EQ(tables(), "Customers/1;Orders/2;");
        EXPECT_FALSE(globals.Synchronize_TablesAndSubforms(database.Get()));

        // Tables said to have changed to the binary editors are said so to
        // the project editor's manager too: its lists are built again.
        ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
        // The manager has globals of its own, apart from the local ones. The first
        // synchronization, whose result is ignored, brings them level with the database, so that
        // the next one reports no change.
        LayoutEditor_Globals_JSONForm& shared = VFormEditorMgr_JSON::Get()->GetGlobals();
        (void)shared.Synchronize_TablesAndSubforms(database.Get());
        EXPECT_FALSE(shared.Synchronize_TablesAndSubforms(database.Get()));
        VFormEditorMgr::Set_TablesHaveChanged(true);
        EXPECT_TRUE(VFormEditorMgr::Get_TablesHaveChanged());
        // The structure is the same as before; the flag alone causes the rebuild.
        EXPECT_TRUE(shared.Synchronize_TablesAndSubforms(database.Get()));
        // The flag is static and would outlive this test, so it is put back.
        VFormEditorMgr::Set_TablesHaveChanged(false);
        VFormEditorMgr_JSON::DeInit();
    }
    base->Close();
    std::error_code ec;
    // With an error code the removal does not throw, so a leftover folder cannot fail the test.
    fs::remove_all(folder, ec);
}
