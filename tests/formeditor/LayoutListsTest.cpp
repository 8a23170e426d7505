// The editor's choice lists as the property list meets them: lists
// attached by property, the ids a kind lists, help tips named by reference,
// date and time formats chosen in their lists, display format words and an
// embedded choice list set with its undo step; the kinds an object may be
// turned into; and the choices that follow the project's choice lists and
// entry filters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "platform/core/VFile.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;
namespace fs = std::filesystem;

namespace {

// Hands out the globals held by the manager singleton, the same object that
// VJsonLayoutObject::GetContext() returns, so a list set through this reference is the one a
// widget attaches to its command.
LayoutEditor_Globals_JSONForm& Globals()
{
    // Init comes first on each access because a test may run alone or in another order, and Get()
    // is dereferenced without a check.
    VFormEditorMgr_JSON::Init(false);
    return VFormEditorMgr_JSON::Get()->GetGlobals();
}

// Each word serves as both the JSON value and the label of its entry, so a lookup in such a list
// cannot tell a match by value from a match by display text. The test that needs them apart builds
// its entries by hand.
std::vector<VChoiceListEx::Entry> Entries(std::initializer_list<const char*> inWords)
{
    std::vector<VChoiceListEx::Entry> entries;
    for (const char* word : inWords)
        entries.push_back({VJSONValue(VString(word)), VString(word)});
    return entries;
}

// EXPECT is used because a gtest ASSERT needs a function returning void. On a parse error the test
// is marked as failed and the value is still returned as the importer left it.
VJSONValue ParseValue(const std::string& inText)
{
    VJSONValue v;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), v), VE_OK) << inText;
    return v;
}

}   // namespace

// The lists are compared by address: a command must point at the very list object the globals hold
// under a name, not at an equal copy. The lists are therefore set before any row asks for one.
TEST(LayoutLists, ListsByPropertyAndTheIdsAKindLists)
{
    LayoutEditor_Globals_JSONForm& globals = Globals();
    globals.SetChoiceListEx(VString("visibility"), Entries({"hidden", "visible"}));
    globals.SetChoiceListEx(VString("visibility_ex"), Entries({"hidden", "visible", "selectedRows"}));
    globals.SetChoiceListEx(VString("action"), Entries({"accept", "cancel"}));

    // Declared before the widgets that receive its address, so that it is destroyed after them.
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})", &document));
    VJSONLayoutCommand visibility(180);
    // The id is passed twice, once to the command and once to the call, and both have to name the
    // same row.
    button->UpdateChoiceList(180, &visibility);
    EXPECT_EQ(visibility.GetChoiceListEx(nullptr), globals.GetChoiceListEx(VString("visibility_ex")));
    EXPECT_EQ(visibility.GetChoiceListMode(), VJSONLayoutCommand::eChoiceList_Positions);
    document.SetFormDestination(3);   // a printed form: the plain list
    // The same command is used again, so this also shows that a second update replaces the list
    // attached by the first one.
    button->UpdateChoiceList(180, &visibility);
    EXPECT_EQ(visibility.GetChoiceListEx(nullptr), globals.GetChoiceListEx(VString("visibility")));
    VJSONLayoutCommand action(614);
    button->UpdateChoiceList(614, &action);
    // Starts as false so that the true expected below can only have been written by the call.
    bool dependent = false;
    EXPECT_EQ(action.GetChoiceListEx(&dependent), globals.GetChoiceListEx(VString("action")));
    EXPECT_TRUE(dependent);
    // The null second argument means that the position of the entry is not wanted. "cancel" is one
    // of the two words set for "action" and "print" is not.
    EXPECT_TRUE(action.FindValueInChoiceListEx(VJSONValue(VString("cancel")), nullptr));
    EXPECT_FALSE(action.FindValueInChoiceListEx(VJSONValue(VString("print")), nullptr));

    // A kind with a definition lists only its ids; never-handled ids stay
    // refused even when listed.
    globals.SetControlDefinition(0, {201, 210, 220});
    RegisterTestWidgets();
    VJsonLayoutObject* group = nullptr;
    // ASSERT stops the test here on failure, since group would still be null and is dereferenced
    // below.
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("G"), VJSONValue(Parse(R"({"type":"groupBox"})").Get()),
                                                  &document, group));
    // The created object comes back through a raw pointer, and from here on the unique_ptr deletes
    // it, before the document it was created with goes away.
    std::unique_ptr<VJsonLayoutObject> owned(group);
    // Of the ids listed as {201, 210, 220}, 201 is accepted. 180 is refused because the definition
    // lacks it, although the button above takes a list for that same id. 220 is in the definition
    // and is refused all the same.
    EXPECT_EQ(group->CanHandleProperty(201), 1);
    EXPECT_EQ(group->CanHandleProperty(180), 0);
    EXPECT_EQ(group->CanHandleProperty(220), 0);
}

// One slot is carried through the whole sequence: it is loaded with a reference, then overwritten
// by a text, then emptied. Each step starts from what the step before left in the slot and in the
// button's JSON.
TEST(LayoutLists, HelpTipsByTextOrReference)
{
    // The single entry has a reference object as its value, so the reference "Missing" on the
    // button below matches nothing in the list.
    Globals().SetChoiceListEx(VString("tooltip"),
                              {{ParseValue(R"({"$ref":"/SOURCES/tips.json#/Known"})"), VString("Known")}});
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","tooltip":{"$ref":"Missing"}})"));
    VJSONLayoutProp_VJSONValue tip;
    // Init ties the slot to its JSON key and gives it an undefined default. Load then reads that
    // key from the button, so the two calls cannot change places.
    tip.Init(VJSONValue(), &VJSONFormKeys::tooltip, false);
    tip.Load(button->GetAccessor());

    // A reference the tips list lacks: its name, in red.
    VJSONLayoutCommand command(246);
    button->UpdateChoiceList(246, &command);
    // The lookup in HelpTips_GetProp goes through the list attached to the command, so the test
    // stops if none was attached.
    ASSERT_NE(command.GetChoiceListEx(nullptr), nullptr);
    EXPECT_TRUE(button->HelpTips_GetProp(tip, &command));
    EXPECT_EQ(command.GetString().ToStdString(), "Missing");
    // 1 marks a reference that was not found. A tip that is in the list leaves the error at 0, as
    // the test with a real project shows.
    EXPECT_EQ(command.GetError(), 1);

    bool refresh = false, relayout = false;
    VJSONLayoutCommand text(246);
    text.SetString(VString("Press me"), false);
    EXPECT_TRUE(button->HelpTips_SetProp(&text, tip, refresh, relayout));
    EXPECT_TRUE(refresh && relayout);
    // The setter writes through the slot into the button's own JSON: the whole reference object is
    // replaced by a plain string.
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button","tooltip":"Press me"})");
    // An empty text removes the key; a number is refused.
    VJSONLayoutCommand empty(246);
    empty.SetString(VString(), false);
    // Only the return value tells something new here, as both flags are still true from the call
    // before.
    EXPECT_TRUE(button->HelpTips_SetProp(&empty, tip, refresh, relayout));
    // The command was filled with false as its default mark, so it is the setter that turned the
    // mark on when it removed the key.
    EXPECT_TRUE(empty.IsDefault());
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button"})");
    VJSONLayoutCommand number(246);
    number.SetLong(3, false);
    EXPECT_FALSE(button->HelpTips_SetProp(&number, tip, refresh, relayout));
    // An empty text shows as undefined with the slot's default mark.
    VJSONLayoutCommand shown(246);
    // A fresh slot for another button, because the first slot now holds the state left by the
    // changes above.
    VJSONLayoutProp_VJSONValue blank;
    blank.Init(VJSONValue(), &VJSONFormKeys::tooltip, false);
    std::unique_ptr<TestButton> other(MakeButton(R"({"type":"button","tooltip":""})"));
    blank.Load(other->GetAccessor());
    EXPECT_TRUE(other->HelpTips_GetProp(blank, &shown));
    EXPECT_TRUE(shown.GetJSONValue().IsUndefined());
    // The key is present here, even though its text is empty, so the slot does not count as
    // default. This differs from the removed key above, where the command ends up as default.
    EXPECT_FALSE(shown.IsDefault());
}

// A display format is a word optionally followed by blankIfNull. The first half checks how the two
// are split and joined, the second how a new word is put in place of the old one in a widget's
// JSON.
TEST(LayoutLists, DisplayFormatsAndDateFormatsFromTheirList)
{
    // Only the second word is tested for the blank mark. In "a b blankIfNull" the second word is
    // b, so the result is "a" and false. In "blankIfNull" alone, the word is taken as the format
    // itself and the mark stays false.
    struct Case {
        const char* format;
        const char* first;
        bool blank;
    } cases[] = {
        {"", "", false},
        {"systemShort", "systemShort", false},
        {"systemShort blankIfNull", "systemShort", true},
        {"  iso8601   blankIfNull ", "iso8601", true},
        {"a b blankIfNull", "a", false},
        {"blankIfNull", "blankIfNull", false},
    };
    for (const Case& c : cases) {
        VString first;
        // Starts as true, the opposite of what most cases expect, so a call that forgot to write
        // the flag would fail.
        bool blank = true;
        VJsonLayoutObject::_GetDisplayFormat(VString(c.format), first, blank);
        EXPECT_EQ(first.ToStdString(), c.first) << c.format;
        EXPECT_EQ(blank, c.blank) << c.format;
        EXPECT_EQ(VJsonLayoutObject::_BlankIfNull(VString(c.format)), c.blank) << c.format;
    }
    VString made;
    // The spaces around the word are trimmed before the mark is appended: " long " with true gives
    // "long blankIfNull".
    VJsonLayoutObject::_MakeDisplayFormat(made, VString(" long "), true);
    EXPECT_EQ(made.ToStdString(), "long blankIfNull");

    Globals().SetChoiceListEx(VString("dateFormat"), Entries({"systemShort", "iso8601"}));
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","dateFormat":"systemShort blankIfNull"})"));
    VJSONLayoutProp_VString format;
    format.Init(VString(), &VJSONFormKeys::dateFormat, false);
    format.Load(button->GetAccessor());
    VJSONLayoutCommand iso(172);
    iso.SetString(VString("iso8601"), false);
    // The command carries only the new word. The blank mark comes from the old format in the slot,
    // so "systemShort blankIfNull" becomes "iso8601 blankIfNull" and the user's choice of blank
    // survives.
    EXPECT_TRUE(button->_SetDateHourFormat(172, &iso, format));
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button","dateFormat":"iso8601 blankIfNull"})");
    VJSONLayoutCommand unknown(172);
    unknown.SetString(VString("whenever"), false);
    // "whenever" is not in the list set for "dateFormat", so the row refuses it.
    EXPECT_FALSE(button->_SetDateHourFormat(172, &unknown, format));
    // The editor's built-in time formats: a word that is none of them is
    // refused.
    EXPECT_FALSE(button->_SetDateHourFormat(173, &unknown, format));
    // Neither refusal touched the slot: it still holds the value written by the one accepted
    // change.
    EXPECT_EQ(format.Get().ToStdString(), "iso8601 blankIfNull");
}

// The change must reach three places together: the slot, the button's JSON and the document's undo
// steps.
TEST(LayoutLists, AnEmbeddedChoiceListIsSetWithItsUndoStep)
{
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    TestButton* button = MakeButton(R"({"type":"button","choiceList":["a"]})", &document);
    // The button has to be part of the document, which records the step and must find this same
    // button again on Undo.
    document.AddObject(button);
    VJSONLayoutProp_VJSONValue list;
    list.Init(VJSONValue(), &VJSONFormKeys::choiceList, false);
    list.Load(button->GetAccessor());
    // The slot counts as defined because the button's JSON has an array under the key.
    EXPECT_TRUE(VJsonLayoutObject::_IsListDefined(list));

    VJSONLayoutCommand command(630);
    command.SetValue(ParseValue(R"(["x","y"])"), false);
    bool refresh = false, relayout = false;
    EXPECT_TRUE(button->ChoiceListEmbedded_SetProp(630, &command, list, refresh, relayout));
    EXPECT_TRUE(refresh && relayout);
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button","choiceList":["x","y"]})");
    // Exactly one step, so adding the button beforehand recorded none and the change was not split
    // into several.
    EXPECT_EQ(document.CountUndoSteps(), 1u);
    EXPECT_TRUE(document.Undo());
    EXPECT_EQ(Text(button->GetAccessor().GetJSONObject()), R"({"type":"button","choiceList":["a"]})");
    // The command and the slot are the ones accepted a moment ago for 630, so it is the id alone
    // that makes the call fail: 277 is not a row for an embedded list.
    EXPECT_FALSE(button->ChoiceListEmbedded_SetProp(277, &command, list, refresh, relayout));
}

// A widget's targets come from one of two sources. Without a kind list of its own it is offered
// the names of all kinds; with one, it is offered the names stored beside that list and can become
// only a kind the list contains.
TEST(LayoutLists, KindsAnObjectMayBeTurnedInto)
{
    LayoutEditor_Globals_JSONForm& globals = Globals();
    globals.SetChoiceListEx(VString("AllKindNames_1"), Entries({"Button", "Check Box"}));
    VRefPtr<VJSONArray> names(new VJSONArray, false);
    ASSERT_TRUE(names->Push(VJSONValue(VString("Button"))));
    globals.SetKindNames(1, names.Get());
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})"));
    // Widgets reach the globals through this static context, which is why lists set on the
    // reference above show up in the button without being passed to it.
    EXPECT_EQ(VJsonLayoutObject::GetContext(), &globals);
    EXPECT_EQ(button->GetActivationStamp(), 0u);   // no document
    EXPECT_EQ(button->GetTransformNamesChoiceList(), globals.GetChoiceListEx(VString("AllKindNames_1")));
    EXPECT_EQ(button->GetTransformNames(), names.Get());
    EXPECT_FALSE(button->CanTransformTo(2));   // no kind list of its own

    // A widget that offers one of the editor's kind lists.
    VRefPtr<VJSONArray> pair(new VJSONArray, false);
    ASSERT_TRUE(pair->Push(VJSONValue(VString("Check Box"))));
    ASSERT_TRUE(pair->Push(VJSONValue(VString("Radio Button"))));
    // The first 2 is the number of the list and the 2 inside the braces is a kind. The array
    // carries two names for the two kinds.
    globals.SetTransformKindList(2, {2, 3}, pair.Get());
    globals.SetTransformKindList(LayoutEditor_Globals_JSONForm::kTransformKindLists, {9}, pair.Get());   // ignored
    // kTransformKindLists is a count, so as an index it lies one past the last list: setting there
    // has no effect and reading gives null.
    EXPECT_EQ(globals.GetTransformKindList(LayoutEditor_Globals_JSONForm::kTransformKindLists), nullptr);
    struct Switchable : TestButton {
        using TestButton::TestButton;
        // Overriding this one method is enough to switch a widget from all kinds to its own list.
        // The pointer leads into the globals and is looked up anew on each call.
        const std::vector<int32_t>* GetJSONTransformKinds() const override
        {
            return VFormEditorMgr_JSON::Get()->GetGlobals().GetTransformKindList(2);
        }
    };
    Switchable check(nullptr, Parse(R"({"type":"button"})").Get());
    // A widget with its own kinds gets no choice list, only the array of names. A caller has to
    // handle the null.
    EXPECT_EQ(check.GetTransformNamesChoiceList(), nullptr);
    EXPECT_EQ(check.GetTransformNames(), pair.Get());
    // 3 is in {2, 3} and 1 is not, although 1 has names of its own in the globals.
    EXPECT_TRUE(check.CanTransformTo(3));
    EXPECT_FALSE(check.CanTransformTo(1));
}

// The property list's choices that follow the project: its choice lists
// (plain and embedded, with the entries that open the list editor) and its
// entry filters, read from the database's managers, sorted by name,
// replaced only when they changed, and attached to the rows that ask.
namespace {

// The globals outlive a single test, and the Synchronize calls report a change against what they
// already hold. A test that expects a change must therefore bring content that differs from what
// was there.
LayoutEditor_Globals_JSONForm& ProjectGlobals()
{
    VFormEditorMgr_JSON::Init(false);
    return VFormEditorMgr_JSON::Get()->GetGlobals();
}

// Each entry as "label=value/number", the value as JSON text.
std::string DescribeProjectList(const VChoiceListEx* inList)
{
    std::string text;
    // A missing list reads as "none", which keeps it apart from an empty list, whose description
    // is an empty string.
    if (inList == nullptr)
        return "none";
    for (const VChoiceListEx::Entry& entry : inList->GetEntries()) {
        VString value;
        VJSONWriter writer;
        // An undefined value is not written at all and leaves nothing between "=" and "/", as in
        // "PL_none=/-1".
        if (!entry.fValue.IsUndefined())
            EXPECT_EQ(writer.StringifyValue(entry.fValue, value), VE_OK);
        // The number is the entry's enum. An entry labelled Phone with the value "|Phone" and enum
        // 0 gives Phone="|Phone"/0, and a semicolon separates it from the entry before.
        text += (text.empty() ? "" : ";") + entry.fLabel.ToStdString() + "=" + value.ToStdString() + "/" +
                std::to_string(entry.fEnum);
    }
    return text;
}

// The managers of a database that only they know: its pointer is a key.
struct ProjectWithLists {
    // The names are added out of order, towns before Colours and zip before Phone, so the sorted
    // lists expected by the tests cannot come from the order of adding.
    ProjectWithLists()
    {
        VRefPtr<VEnumManager> lists = AdoptRef(new VEnumManager(fDatabase));
        lists->_AddToMap(AdoptRef(new VEnumInfo(1, VString("towns"))).Get());
        lists->_AddToMap(AdoptRef(new VEnumInfo(2, VString("Colours"))).Get());
        VEnumManager::SetManager(fDatabase, lists.Get());
        // Kept as a member, unlike the choice lists, because a test deletes a filter through it
        // later.
        fFilters = AdoptRef(new VFilterManager(fDatabase));
        EXPECT_NE(fFilters->AddFilter(VString("zip"), VString("&9#####")), -1);
        EXPECT_NE(fFilters->AddFilter(VString("Phone"), VString("&9###")), -1);
        VFilterManager::SetFilterManager(fDatabase, fFilters.Get());
    }
    // Both managers are unregistered before fToken goes away. Its address may be used again by the
    // next instance, which would otherwise meet the managers registered for this one.
    ~ProjectWithLists()
    {
        VEnumManager::SetManager(fDatabase, nullptr);
        VFilterManager::SetFilterManager(fDatabase, nullptr);
    }
    int fToken = 0;
    // There is no database object behind this pointer. It gives each living instance an address of
    // its own to register under, and nothing may read a member through it.
    V8ZDatabase* fDatabase = reinterpret_cast<V8ZDatabase*>(&fToken);
    VRefPtr<VFilterManager> fFilters;
};

// The application's predefined entry filters end the filter list.
const std::string kPredefinedFilters =
    R"(;~A="~A"/0;~a="~a"/0;&9="&9"/0;&A="&A"/0;&a="&a"/0;&"0-9;.;-"="&\"0-9;.;-\""/0)";

TEST(ProjectLists, ChoiceListsAndFiltersOfTheDatabase)
{
    // Must exist before the first Synchronize call, which takes the predefined filters from these
    // strings.
    ApplicationStrings strings;   // the predefined filters and formats
    LayoutEditor_Globals_JSONForm& globals = ProjectGlobals();
    ProjectWithLists project;
    EXPECT_TRUE(globals.Synchronize_Enums(project.fDatabase));
    // The none entry comes first, with no value and enum -1. Each list of the project follows as a
    // reference built from its name, with enum 0.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString("EnumList"))),
              R"(PL_none=/-1;Colours={"$ref":"/SOURCES/lists.json#/Colours"}/0;)"
              R"(towns={"$ref":"/SOURCES/lists.json#/towns"}/0)");
    // The embedded variant differs by two entries after the none entry: the static list with -2
    // and a separator with -3, where value and enum are the same number. No entry that opens the
    // list editor appears, as the project has lists.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString("EnumListEmbedded"))),
              R"(PL_none=/-1;<Static List>=-2/-2;-=-3/-3;Colours={"$ref":"/SOURCES/lists.json#/Colours"}/0;)"
              R"(towns={"$ref":"/SOURCES/lists.json#/towns"}/0)");
    EXPECT_TRUE(globals.Synchronize_Filters(project.fDatabase));
    // A project filter is shown by its name, but its value is the name with "|" in front. A
    // predefined filter has the same text as label and value. The "-" stands between the two
    // groups.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString("OP_EntryFilter"))),
              R"(Phone="|Phone"/0;zip="|zip"/0;-=/0)" + kPredefinedFilters);

    // Nothing changed: the lists keep their stamps, so no row redraws.
    const uint32_t stamp = globals.GetChoiceListEx(VString("EnumList"))->GetStamp();
    // The return value says whether a list was replaced, so a second call with the same managers
    // gives false.
    EXPECT_FALSE(globals.Synchronize_Enums(project.fDatabase));
    EXPECT_FALSE(globals.Synchronize_Filters(project.fDatabase));
    EXPECT_EQ(globals.GetChoiceListEx(VString("EnumList"))->GetStamp(), stamp);

    // A filter removed from the project leaves the list.
    project.fFilters->DeleteFilter(VString("zip"));
    EXPECT_TRUE(globals.Synchronize_Filters(project.fDatabase));
    // One project filter is left, so the separator stays. It goes only when there are none.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString("OP_EntryFilter"))),
              R"(Phone="|Phone"/0;-=/0)" + kPredefinedFilters);
}

TEST(ProjectLists, DisplayFormatsOfferTheFiltersThenThePredefinedFormats)
{
    ApplicationStrings strings;   // the predefined filters and formats
    LayoutEditor_Globals_JSONForm& globals = ProjectGlobals();
    ProjectWithLists project;
    (void)globals.Synchronize_Formats(project.fDatabase);
    // The result of the first call is dropped because it depends on what the shared globals held
    // before; only the content counts. The separator has enum -1 here, while the one in the entry
    // filter list has 0.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kTextFormats))),
              R"(Phone="|Phone"/0;zip="|zip"/0;-=/-1;(###) ###-####="(###) ###-####"/0;)"
              R"(###-##-####="###-##-####"/0;##/##/####="##/##/####"/0;####-####="####-####"/0)");
    const std::string numbers =
        DescribeProjectList(globals.GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kNumberFormats)));
    // rfind with position 0 matches only at the very start, so this is a prefix test: filters,
    // separator and the first number format are fixed, and the rest of the list is left open.
    EXPECT_EQ(numbers.rfind(R"(Phone="|Phone"/0;zip="|zip"/0;-=/-1;###,##0="###,##0"/0;)", 0), 0u) << numbers;
    EXPECT_FALSE(globals.Synchronize_Formats(project.fDatabase)) << "nothing changed";
    // Without a database: the predefined formats alone.
    EXPECT_TRUE(globals.Synchronize_Formats(nullptr));
    // The text begins with a predefined format, so both the project's filters and the separator
    // are gone.
    EXPECT_EQ(DescribeProjectList(globals.GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kTextFormats)))
                  .rfind("(###)", 0),
              0u);
}

// No Synchronize call is made here: UpdateChoiceList brings the lists up to date from the widget's
// document before it attaches them.
TEST(ProjectLists, AProjectWithoutListsOffersTheListEditor)
{
    ApplicationStrings strings;   // the predefined filters and formats
    LayoutEditor_Globals_JSONForm& globals = ProjectGlobals();
    RegisterTestWidgets();
    // A document without a database stands for a project with no choice
    // list and no filter.
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})", &document));

    VJSONLayoutCommand embedded(630);
    button->UpdateChoiceList(630, &embedded);
    EXPECT_EQ(embedded.GetChoiceListEx(nullptr), globals.GetChoiceListEx(VString("EnumListEmbedded")));
    // With no list in the project, a fourth entry with -4 is added that opens the list editor. It
    // is missing when the project has lists.
    EXPECT_EQ(DescribeProjectList(embedded.GetChoiceListEx(nullptr)),
              "PL_none=/-1;<Static List>=-2/-2;-=-3/-3;<Open List Editor>=-4/-4");
    int index = 0;
    // The lookup goes by the entry's JSON value, a number. Positions count from 1: the list has
    // four entries, the wanted one is the last, and the index is 4.
    EXPECT_TRUE(embedded.FindValueInChoiceListEx(VJSONValue(-4.0), &index));
    EXPECT_EQ(index, 4);

    // These three rows share the plain list, which has neither the static list nor the editor
    // entry, so an empty project leaves just the none entry.
    for (int id : {277, 278, 279}) {
        VJSONLayoutCommand command(id);
        button->UpdateChoiceList(id, &command);
        EXPECT_EQ(command.GetChoiceListEx(nullptr), globals.GetChoiceListEx(VString("EnumList"))) << id;
        EXPECT_EQ(DescribeProjectList(command.GetChoiceListEx(nullptr)), "PL_none=/-1") << id;
    }

    // No filter: no "-" either, the predefined filters first, and the row
    // still takes a typed filter.
    VJSONLayoutCommand filter(273);
    button->UpdateChoiceList(273, &filter);
    EXPECT_EQ(filter.GetChoiceListEx(nullptr), globals.GetChoiceListEx(VString("OP_EntryFilter")));
    // The constant starts with the semicolon that joins it to a preceding entry. Here nothing
    // precedes it, so the first character is cut off.
    EXPECT_EQ(DescribeProjectList(filter.GetChoiceListEx(nullptr)), kPredefinedFilters.substr(1));
    EXPECT_EQ(filter.GetChoiceListMode(), VJSONLayoutCommand::eChoiceList_Suggest);
}

// The help tips of a real project, read from its tips file: the none entry,
// "-", then the tips by name as references into the file; read again only
// after the tips changed, and a widget's tip found among them.
TEST(ProjectLists, HelpTipsComeFromTheProjectsTipsFile)
{
    ApplicationStrings strings;
    LayoutEditor_Globals_JSONForm& globals = ProjectGlobals();
    RegisterTestWidgets();
    // The process id keeps test runs going on at the same time out of each other's directory, and
    // the removal below clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("project_tips_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Project/Sources");
    // The streams are temporaries, closed at the end of each statement, so the files are complete
    // before the database opens them. The directories must exist already, since a stream does not
    // create them.
    std::ofstream(root / "Project/Tips.8ZProject") << "{}";
    std::ofstream(root / "Project/Sources/tips.json") << R"({"Save":"Saves the record","quit":"Leaves"})";
    V8ZDatabase database;
    VFile file(VFilePath(VString((root / "Project/Tips.8ZProject").c_str())));
    ASSERT_TRUE(database._Init_Project(&file));
    VRefPtr<VTipsManager_json> tips = AdoptRef(new VTipsManager_json(&database));
    // The tips are looked up by the address of the database, so the manager has to be registered
    // before the first Synchronize call.
    VTipsManager::SetManager(&database, tips.Get());

    VString none;
    // The label of the none entry is a localized text, so it is asked for rather than written into
    // the expected strings.
    ASSERT_TRUE(PropList_LocalizeKey(VString("PL_none"), none));
    const std::string head = none.ToStdString() + "=/-1;-=/0;";
    EXPECT_TRUE(globals.Synchronize_ToolTips(&database));
    // Fetched once and used to the end: a synchronization changes the content of this list object
    // in place, so the pointer stays good.
    VChoiceListEx* list = globals.GetChoiceListEx(VString(LayoutEditor_Globals_JSONForm::kToolTips));
    // The order ignores case. By character code "Save" would come before "quit", because capitals
    // have the lower codes.
    EXPECT_EQ(DescribeProjectList(list), head + R"(quit={"$ref":"/SOURCES/tips.json#/quit"}/0;)"
                                                R"(Save={"$ref":"/SOURCES/tips.json#/Save"}/0)");
    const uint32_t stamp = list->GetStamp();
    EXPECT_FALSE(globals.Synchronize_ToolTips(&database)) << "nothing changed";
    EXPECT_EQ(list->GetStamp(), stamp);

    // A tip added to the project is offered at once.
    EXPECT_GT(tips->CreateOldTip(VString("Exit"), VString("Bye"), nullptr), 0);
    EXPECT_TRUE(globals.Synchronize_ToolTips(&database));
    EXPECT_EQ(DescribeProjectList(list), head + R"(Exit={"$ref":"/SOURCES/tips.json#/Exit"}/0;)"
                                                R"(quit={"$ref":"/SOURCES/tips.json#/quit"}/0;)"
                                                R"(Save={"$ref":"/SOURCES/tips.json#/Save"}/0)");

    // A widget of a form of the project finds its tip in the list.
    {
        // The extra block ends the button and the document before the database they depend on is
        // taken apart below.
        VJSONLayoutDocument document(&database,
                                     VFilePath(VString((root / "Project/Sources/Forms/F/form.8ZForm").c_str())));
        std::unique_ptr<TestButton> button(
            MakeButton(R"({"type":"button","tooltip":{"$ref":"/SOURCES/tips.json#/Save"}})", &document));
        VJSONLayoutCommand command(246);
        button->UpdateChoiceList(246, &command);
        // The update from the widget's side ends in the same list object that was synchronized
        // directly.
        EXPECT_EQ(command.GetChoiceListEx(nullptr), list);
        VJSONLayoutProp_VJSONValue tip;
        tip.Init(VJSONValue(), &VJSONFormKeys::tooltip, false);
        tip.Load(button->GetAccessor());
        EXPECT_TRUE(button->HelpTips_GetProp(tip, &command));
        EXPECT_EQ(command.GetError(), 0) << "a tip of the project";
    }

    // Without a project: the none entry alone.
    EXPECT_TRUE(globals.Synchronize_ToolTips(nullptr));
    // Without tips the separator is dropped too, so the list is not just the former head with
    // nothing after it.
    EXPECT_EQ(DescribeProjectList(list), none.ToStdString() + "=/-1");
    // The manager is unregistered and the design lists dropped while the database still exists,
    // because both calls need its address. The files go last.
    VTipsManager::SetManager(&database, nullptr);
    DropDesignLists(&database);
    fs::remove_all(root);
}

}   // namespace

TEST(LayoutLists, AnExtendedListFindsAnEntryByItsDisplayTextOrByTheCommandsValue)
{
    // Value, label and number differ within each entry, so the result shows which of them was
    // matched and which were returned: "Visible" is the label, "visible" the value and 1 the
    // number.
    VChoiceListEx list({{VJSONValue(VString("hidden")), VString("Hidden"), 0},
                        {VJSONValue(VString("visible")), VString("Visible"), 1},
                        {VJSONValue(VString("selectedRows")), VString("Selected rows"), 2}});
    struct Case {
        const char* name;
        VJSONLayoutCommand::eChoiceListExMode mode;
        const char* display;   // null: the command's own value
        VJSONValue own;
        bool found;
        const char* text;
        int32_t binary;
    } cases[] = {
        {"a display text", VJSONLayoutCommand::eChoiceList_Values, "Visible", VJSONValue(), true, "visible", 1},
        {"a display text no entry shows", VJSONLayoutCommand::eChoiceList_Values, "Shown", VJSONValue(), false, "", -1},
        {"a suggestion by its text", VJSONLayoutCommand::eChoiceList_Suggest, nullptr,
         VJSONValue(VString("Selected rows")), true, "selectedRows", 2},
        {"a value by its binary value", VJSONLayoutCommand::eChoiceList_Values, nullptr,
         VJSONValue(VString("selectedRows")), true, "selectedRows", 2},
        {"a value the list lacks", VJSONLayoutCommand::eChoiceList_Values, nullptr, VJSONValue(VString("all")), false,
         "", -1},
        {"a position by its JSON value", VJSONLayoutCommand::eChoiceList_Positions, nullptr, VJSONValue(1.0), true,
         "visible", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VJSONLayoutCommand command(180);
        // The command is given the address of the list, which is declared outside the loop and so
        // outlives each command.
        command.SetChoiceListEx(&list, c.mode, true, false);
        command.SetValue(c.own, false);
        VString text;
        // -1 is not the number of any entry. A case that finds nothing expects it back, together
        // with an empty text, so a failed search must leave no result behind.
        int32_t binary = -1;
        const VString display(c.display != nullptr ? c.display : "");
        // A null display makes the search use the command's own value. In suggest mode "Selected
        // rows" matches a label and yields "selectedRows" and 2; in positions mode the number 1
        // picks the entry numbered 1, "visible".
        EXPECT_EQ(command.FindValueInChoiceListEx(c.display != nullptr ? &display : nullptr, text, binary), c.found);
        EXPECT_EQ(text.ToStdString(), c.text);
        EXPECT_EQ(binary, c.binary);
    }
    // Without an extended list nothing is found.
    VJSONLayoutCommand plain(180);
    VString text;
    int32_t binary = -1;
    const VString visible("Visible");
    // The same text was found above when a list was attached, so the missing list is the reason
    // for the failure.
    EXPECT_FALSE(plain.FindValueInChoiceListEx(&visible, text, binary));
}
