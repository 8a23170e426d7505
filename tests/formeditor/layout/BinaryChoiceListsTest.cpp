// The rows of a binary form's property list that name things of the form's
// database, over a real structure (Clients: Name, Code; Invoices: Number,
// Lines, a subtable; Lines: Link, Qty): the fields and tables of field
// objects, style sheets, help tips, display formats, entry filters and
// choice lists are offered by name, a choice is given back as one undo step, and names the
// database does not have are refused or kept as the property allows. The
// editor's object menu gives an object the database's choice lists by
// number, edits a list's default values in their dialog and opens a
// library picture for editing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <string>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VFormEditorMgr.h"
#include "formeditor/detail/VFormEditorPref.h"
#include "formeditor/layout/detail/LayoutChoiceLists.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "formeditor/objects/document/detail/VIFFPropertyUndo.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "tests/app/dialogs/DialogScript.h"
#include "values/EntryAttributes8Z.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/values/support/SubtableBase.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"
#include "tests/support/ScriptedChoices.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ovak;

namespace {

namespace fs = std::filesystem;

VJSONValue BinaryDescription()
{
    std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value), VE_OK);
    return value;
}

// The help tips of a database as its manager lists them, numbered in
// order; a new tip counts as a change.
class ListedTips : public VTipsManager {
public:
    explicit ListedTips(V8ZDatabase* inDatabase) : VTipsManager(inDatabase) {}
    void Add(const char* inName)
    {
        fNames.push_back(VString(inName));
        _Changed();
    }
    bool DoGetOldTipName(int32_t inNumber, VString& outName) const override
    {
        outName.Clear();
        if (inNumber < 1 || size_t(inNumber) > fNames.size())
            return false;
        outName = fNames[size_t(inNumber - 1)];
        return true;
    }
    void DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const override
    {
        outNames = fNames;
        outNumbers.clear();
        for (size_t i = 0; i < fNames.size(); ++i)
            outNumbers.push_back(int32_t(i + 1));
    }

private:
    std::vector<VString> fNames;
};

std::string Joined(const std::vector<VString>& inNames)
{
    std::string text;
    for (const VString& name : inNames)
        text += (text.empty() ? "" : ";") + name.ToStdString();
    return text;
}

class BinaryChoiceLists : public values_test::SubtableBase {
protected:
    void SetUp() override
    {
        SubtableBase::SetUp();
        VIFFObjectTemplates::Clear();
        ASSERT_TRUE(fList.IsLoaded());
        fDoc.SetDatabase(fDatabase);
        fDoc.SetFormTable(1);
        fDoc.GetHeader().sizeX = 400;
        fDoc.GetHeader().sizeY = 300;

        fSheets = AdoptRef(new VStyleSheetManager);
        fSheets->SetStyleSheet(4, AdoptRef(new VStyleSheet(VString("Titles"), VString("DejaVu Serif"), 18, 1)).Get());
        fSheets->SetStyleSheet(2, AdoptRef(new VStyleSheet(VString("body"), VString("DejaVu Sans"), 11, 0)).Get());
        VStyleSheetManager::SetManager(fDatabase, fSheets.Get());
        fTips = AdoptRef(new ListedTips(fDatabase));
        fTips->Add("zoom");
        fTips->Add("Amount");
        VTipsManager::SetManager(fDatabase, fTips.Get());
        fFilters = AdoptRef(new VFilterManager(fDatabase));
        ASSERT_NE(fFilters->AddFilter(VString("zip"), VString("&9#####")), -1);
        ASSERT_NE(fFilters->AddFilter(VString("Phone"), VString("&9###")), -1);
        VFilterManager::SetFilterManager(fDatabase, fFilters.Get());
        fLists = AdoptRef(new VEnumManager(fDatabase));
        fLists->_AddToMap(AdoptRef(new VEnumInfo(1, VString("towns"))).Get());
        fLists->_AddToMap(AdoptRef(new VEnumInfo(2, VString("Colours"))).Get());
        VEnumManager::SetManager(fDatabase, fLists.Get());

        fName = static_cast<FieldObject*>(fDoc.CreateNewObject(12, Point{20, 10}, true, true));
        ASSERT_NE(fName, nullptr);
        fName->fFieldNumber = 1;
        fCode = static_cast<FieldObject*>(fDoc.CreateNewObject(12, Point{20, 60}, true, true));
        ASSERT_NE(fCode, nullptr);
        fCode->fFieldNumber = 2;
        fText = fDoc.CreateNewObject(7, Point{200, 10}, true, true);
        ASSERT_NE(fText, nullptr);
    }
    void TearDown() override
    {
        VStyleSheetManager::SetManager(fDatabase, nullptr);
        VTipsManager::SetManager(fDatabase, nullptr);
        VFilterManager::SetFilterManager(fDatabase, nullptr);
        VEnumManager::SetManager(fDatabase, nullptr);
        VIFFObjectTemplates::Clear();
        SubtableBase::TearDown();
    }
    void Select(std::initializer_list<::LayoutObject*> inObjects)
    {
        fDoc.DeselectAll();
        for (::LayoutObject* o : inObjects)
            o->SelectObject();
        fList.Update(fDoc);
    }
    std::string Choices(::LayoutObject::ObjectProperty inID) const
    {
        const LayoutPropertyList::Row* row = fList.FindRow(inID);
        return row != nullptr ? Joined(row->choices) : "(no row)";
    }
    std::string Shown(::LayoutObject::ObjectProperty inID) const
    {
        const LayoutPropertyList::Row* row = fList.FindRow(inID);
        return row != nullptr ? row->value.GetString().ToStdString() : "(no row)";
    }
    // The entry the user picks, as the window gives it.
    bool Choose(::LayoutObject::ObjectProperty inID, const VString& inChoice)
    {
        return fList.SetString(fDoc, inID, inChoice, false);
    }
    // A list box of two columns.
    VLayoutGrid* MakeListBox()
    {
        auto* grid = dynamic_cast<VLayoutGrid*>(fDoc.CreateNewObject(37, Point{20, 120}, true, true));
        EXPECT_NE(grid, nullptr);
        if (grid != nullptr)
            grid->InsertColumns(2, 1);
        return grid;
    }
    // Its columns edited with the parts given (kind 1 column, 2 header, 3
    // footer; position) selected, the first by a click, the others by
    // command-clicks.
    void SelectParts(VLayoutGrid& ioGrid, std::initializer_list<std::pair<int, int32_t>> inParts)
    {
        fDoc.DeselectAll();
        ioGrid.SelectObject();
        ioGrid.BeginLayoutBuilding(nullptr, nullptr);
        bool first = true;
        for (const auto& [kind, position] : inParts) {
            (void)ioGrid.ClickPart(kind, position, first ? 0u : 1u, 1);
            first = false;
        }
        fList.Update(fDoc);
    }
    // The form packed and read back, and its list box.
    VLayoutGrid* ReadBack(VIFFLayoutContent& outRead)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(fDoc.PackFormat(bytes), kIFFOkay);
        EXPECT_EQ(outRead.ReadLayout(bytes.data(), bytes.size()), kIFFOkay);
        return FirstGrid(outRead);
    }
    static VLayoutGrid* FirstGrid(const VIFFLayoutContent& inDoc)
    {
        for (::LayoutObject* o = inDoc.GetFirstObject(inDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (auto* grid = dynamic_cast<VLayoutGrid*>(o))
                return grid;
        return nullptr;
    }
    // The choice, required and excluded list numbers of a column.
    static std::string Lists(const VLayoutGrid& inGrid, int32_t inPosition)
    {
        const VGridColumn* column = inGrid.GetGridView()->GetColumn(inPosition);
        const VGridCellDisplayer* cells = column->GetMainCellDisplayer();
        return std::to_string(cells->GetChoiceListID()) + ' ' + std::to_string(cells->GetRequiredListID()) + ' ' +
               std::to_string(column->GetExcludedListID());
    }
    static std::string Tip(const VGridHeaderFooter* inElement)
    {
        const VTipRef* tip = inElement != nullptr ? inElement->GetHelpTip() : nullptr;
        if (tip == nullptr)
            return "none";
        return tip->GetNumber() > 0 ? "#" + std::to_string(tip->GetNumber()) : tip->GetName().ToStdString();
    }
    static std::string None()
    {
        VString none;
        gs(none, 679, 3);
        return none.ToStdString();
    }

    ApplicationStrings fStrings;
    VJSONValue fDescription = BinaryDescription();
    LayoutPropertyList fList{&fDescription};
    VIFFLayoutContent fDoc;
    VRefPtr<VStyleSheetManager> fSheets;
    VRefPtr<ListedTips> fTips;
    VRefPtr<VFilterManager> fFilters;
    VRefPtr<VEnumManager> fLists;
    FieldObject *fName = nullptr, *fCode = nullptr;
    ::LayoutObject* fText = nullptr;
};

TEST_F(BinaryChoiceLists, RowsOfTheDatabaseOfferItsNames)
{
    Select({fName});
    EXPECT_EQ(Choices(251), "Code;Name") << "the fields of the form's table, by name";
    EXPECT_EQ(Choices(240), "Clients;Invoices;Lines") << "the tables in table order";
    EXPECT_EQ(Shown(240), "Clients");
    EXPECT_EQ(Choices(246), None() + ";Amount;zoom");
    EXPECT_EQ(Shown(246), None()) << "no tip";
    // The automatic sheets a field may take, then the database's by name.
    std::vector<VString> automatic;
    VLayoutObjectFontSpec::GetOrderedStyleNames(nullptr, automatic, 12);
    ASSERT_FALSE(automatic.empty());
    EXPECT_EQ(Choices(230), None() + ";" + Joined(automatic) + ";body;Titles");
    EXPECT_EQ(Shown(230), None());
    // Filters by name, then the application's formats and filters; a
    // number format for the number field only.
    const std::string text = Choices(170), filter = Choices(273);
    EXPECT_EQ(text.rfind("|Phone;|zip;(###) ###-####;", 0), 0u) << text;
    EXPECT_EQ(filter.rfind("|Phone;|zip;~A;~a;", 0), 0u) << filter;
    EXPECT_EQ(Choices(171), "(no row)");
    Select({fCode});
    const std::string number = Choices(171);
    EXPECT_EQ(number.rfind("|Phone;|zip;###,##0;", 0), 0u) << number;

    // A static text has none of a field's rows, nor a help tip.
    Select({fText});
    EXPECT_EQ(Choices(251), "(no row)");
    EXPECT_EQ(Choices(246), "(no row)");

    // A new tip is offered at once.
    fTips->Add("Bonus");
    Select({fName});
    EXPECT_EQ(Choices(246), None() + ";Amount;Bonus;zoom");
}

// The lists are the process's and are read from the database again only
// when their source says it changed: another selection, or another editor
// of the same database, reuses them; style sheets are read every time.
TEST_F(BinaryChoiceLists, ListsAreReadAgainOnlyWhenTheirSourceChanged)
{
    using Lists = LayoutChoiceLists;
    const auto counts = [] {
        std::vector<uint32_t> out;
        for (int l = 0; l < Lists::kListCount; ++l)
            out.push_back(Lists::GetRebuildCount(Lists::List(l)));
        return out;
    };
    Select({fName});
    const std::string filters = Choices(273), lists = Choices(277);
    EXPECT_EQ(Choices(251), "Code;Name");
    const std::vector<uint32_t> first = counts();

    // Another field of the same table, and another editor's list over a
    // form of the same database: nothing is read again but the sheets.
    Select({fCode});
    LayoutPropertyList other{&fDescription};
    VIFFLayoutContent otherDoc;
    otherDoc.SetDatabase(fDatabase);
    otherDoc.SetFormTable(1);
    auto* field = static_cast<FieldObject*>(otherDoc.CreateNewObject(12, Point{20, 10}, true, true));
    ASSERT_NE(field, nullptr);
    field->fFieldNumber = 1;
    otherDoc.DeselectAll();
    field->SelectObject();
    other.Update(otherDoc);
    ASSERT_NE(other.FindRow(273), nullptr);
    EXPECT_EQ(Joined(other.FindRow(273)->choices), filters);
    std::vector<uint32_t> now = counts();
    for (int l : {Lists::kFields, Lists::kFormats, Lists::kFilters, Lists::kTips, Lists::kChoiceLists})
        EXPECT_EQ(now[size_t(l)], first[size_t(l)]) << "list " << l << " was read again";
    EXPECT_GT(now[Lists::kStyleSheets], first[Lists::kStyleSheets]);

    // A filter added shows in the formats and the filters at the next
    // showing; told that the filters changed, the editors read them again
    // and clear the flag.
    ASSERT_NE(fFilters->AddFilter(VString("Area"), VString("&9##")), -1);
    Select({fName});
    EXPECT_EQ(Choices(273).rfind("|Area;|Phone;|zip;", 0), 0u) << Choices(273);
    EXPECT_EQ(Choices(170).rfind("|Area;|Phone;|zip;", 0), 0u) << Choices(170);
    EXPECT_EQ(Lists::GetRebuildCount(Lists::kFilters), first[Lists::kFilters] + 1);
    VFormEditorMgr::Set_FiltersHaveChanged(true);
    VFormEditorMgr::Set_FormatsHaveChanged(true);
    Select({fName});
    EXPECT_FALSE(VFormEditorMgr::Get_FiltersHaveChanged()) << "read: the flag is cleared";
    EXPECT_FALSE(VFormEditorMgr::Get_FormatsHaveChanged());
    EXPECT_EQ(Lists::GetRebuildCount(Lists::kFilters), first[Lists::kFilters] + 2);
    Select({fCode});
    EXPECT_EQ(Lists::GetRebuildCount(Lists::kFilters), first[Lists::kFilters] + 2);

    // A new style sheet and a new choice list show at the next showing.
    fSheets->SetStyleSheet(6, AdoptRef(new VStyleSheet(VString("Notes"), VString("DejaVu Sans"), 9, 0)).Get());
    VTree tree(fDatabase);
    int number = -1;
    (void)fLists->SaveByName(&tree, VString("Areas"), nullptr, &number);
    ASSERT_GT(number, 0);
    Select({fName});
    EXPECT_NE(Choices(230).find(";Notes;"), std::string::npos) << Choices(230);
    EXPECT_EQ(Choices(277), None() + ";Areas;Colours;towns");
    EXPECT_NE(Choices(277), lists);

    // Told that the tables changed, the field list is read again.
    const uint32_t fields = Lists::GetRebuildCount(Lists::kFields);
    VFormEditorMgr::Set_TablesHaveChanged(true);
    Select({fName});
    EXPECT_EQ(Choices(251), "Code;Name");
    EXPECT_EQ(Lists::GetRebuildCount(Lists::kFields), fields + 1);
    Select({fCode});
    EXPECT_EQ(Lists::GetRebuildCount(Lists::kFields), fields + 1);
}

TEST_F(BinaryChoiceLists, TheFieldListIsThatOfTheTableTheSelectedFieldsShare)
{
    Select({fName, fCode});
    EXPECT_EQ(Choices(251), "Code;Name") << "both fields of Clients";

    // Invoices offers its number, not its subtable.
    Select({fName});
    ASSERT_TRUE(Choose(240, VString("Invoices")));
    EXPECT_EQ(fName->fTableNumber, 2);
    Select({fName});
    EXPECT_EQ(Choices(251), "Number");
    Select({fName, fCode});
    EXPECT_EQ(Choices(251), "") << "fields of two tables share no list";
    Select({fName, fText});
    EXPECT_EQ(Choices(251), "(no row)") << "a static text has no field";
}

TEST_F(BinaryChoiceLists, ATableChosenKeepsAFieldTheObjectCanShow)
{
    Select({fCode});
    const int16_t table = fCode->fTableNumber;
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    // Field 2 of Invoices is its subtable: the first other field is taken.
    ASSERT_TRUE(Choose(240, VString("invoices")));
    EXPECT_EQ(fCode->fTableNumber, 2);
    EXPECT_EQ(fCode->fFieldNumber, 1);
    ASSERT_NE(fCode->GetStructure(), nullptr);
    EXPECT_EQ(fCode->GetStructure()->GetTableNumber(), 2);
    EXPECT_EQ(Shown(240), "Invoices");
    EXPECT_EQ(Shown(251), "Number");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);

    // A table the database does not have changes nothing and records
    // nothing.
    EXPECT_FALSE(Choose(240, VString("Suppliers")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);

    // Undo gives the field of Clients back.
    ASSERT_TRUE(fDoc.Undo());
    auto* code = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(fDoc.GetCurrentPage())->GetNextObject());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->fTableNumber, table);
    EXPECT_EQ(code->fFieldNumber, 2);
}

TEST_F(BinaryChoiceLists, AStyleSheetIsChosenByNameAndTheNoneEntryRemovesIt)
{
    Select({fName});
    ASSERT_TRUE(Choose(230, VString("Titles")));
    EXPECT_EQ(fName->GetStyleSheetID(), 4);
    EXPECT_EQ(fName->GetAutomaticStyleSheet(), 0);
    ovak::VJSONLayoutCommand font(231);
    ASSERT_TRUE(VIFFLayoutContent::ObjectGetProperty(*fName, 231, &font));
    EXPECT_EQ(font.GetString().ToStdString(), "DejaVu Serif") << "the sheet's font";
    EXPECT_EQ(Shown(230), "Titles");

    // An automatic sheet by its name, in any case.
    const VString normal = VLayoutObjectFontSpec::GetAutomaticStyleSheetName(kAutoStyleSheet_Normal);
    VString shouted(normal);
    shouted.ToUpperCase();
    ASSERT_TRUE(Choose(230, shouted));
    EXPECT_EQ(fName->GetStyleSheetID(), -1);
    EXPECT_EQ(fName->GetAutomaticStyleSheet(), int16_t(kAutoStyleSheet_Normal));
    EXPECT_EQ(Shown(230), normal.ToStdString());

    // A name that is no sheet is refused and changes nothing.
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(Choose(230, VString("Headlines")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
    EXPECT_EQ(fName->GetAutomaticStyleSheet(), int16_t(kAutoStyleSheet_Normal));

    ASSERT_TRUE(Choose(230, VString(None().c_str())));
    EXPECT_EQ(fName->GetStyleSheetID(), -1);
    EXPECT_EQ(fName->GetAutomaticStyleSheet(), 0);
    EXPECT_EQ(Shown(230), None());

    // Undo brings the automatic sheet back.
    ASSERT_TRUE(fDoc.Undo());
    auto* name = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(fDoc.GetCurrentPage()));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetAutomaticStyleSheet(), int16_t(kAutoStyleSheet_Normal));
}

TEST_F(BinaryChoiceLists, AHelpTipOfTheDatabaseIsReferredToByItsNumber)
{
    Select({fName, fCode});
    ASSERT_TRUE(Choose(246, VString("Amount")));
    for (FieldObject* field : {fName, fCode}) {
        ASSERT_TRUE(field->fHelpTip);
        EXPECT_EQ(field->fHelpTip->GetNumber(), 2) << "the tip's number";
    }
    EXPECT_EQ(Shown(246), "Amount");
    EXPECT_FALSE(fList.FindRow(246)->mixed);

    // A text no tip has names a tip.
    Select({fName});
    ASSERT_TRUE(Choose(246, VString("Later")));
    ASSERT_TRUE(fName->fHelpTip);
    EXPECT_EQ(fName->fHelpTip->GetNumber(), -1);
    EXPECT_EQ(fName->fHelpTip->GetName().ToStdString(), "Later");
    EXPECT_EQ(Shown(246), "Later");
    Select({fName, fCode});
    EXPECT_TRUE(fList.FindRow(246)->mixed);

    // The none entry removes it; undo puts it back.
    Select({fName});
    ASSERT_TRUE(Choose(246, VString(None().c_str())));
    EXPECT_FALSE(fName->fHelpTip);
    ASSERT_TRUE(fDoc.Undo());
    auto* name = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(fDoc.GetCurrentPage()));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->fHelpTip);
    EXPECT_EQ(name->fHelpTip->GetName().ToStdString(), "Later");
}

TEST_F(BinaryChoiceLists, ChoiceRequiredAndExcludedListsAreTheDatabasesByName)
{
    Select({fName});
    for (::LayoutObject::ObjectProperty id : {277, 278, 279}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Choices(id), None() + ";Colours;towns");
        EXPECT_EQ(Shown(id), None());
    }
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    ASSERT_TRUE(Choose(277, VString("towns")));
    ASSERT_TRUE(Choose(279, VString("Colours")));
    saisieatt** attributes = fName->fDescriptions.GetAttributes();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ((**attributes).choiceList, 1);
    EXPECT_EQ((**attributes).hasChoiceList, 1);
    EXPECT_EQ((**attributes).excludedList, 2);
    EXPECT_EQ((**attributes).requiredList, -1);
    EXPECT_EQ(Shown(277), "towns");
    EXPECT_EQ(Shown(279), "Colours");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 2);

    // A list the database does not have is refused.
    EXPECT_FALSE(Choose(278, VString("Planets")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 2);
    // None takes the list away; undo brings it back.
    ASSERT_TRUE(Choose(277, VString(None().c_str())));
    EXPECT_EQ((**fName->fDescriptions.GetAttributes()).hasChoiceList, 0);
    EXPECT_EQ(Shown(277), None());
    ASSERT_TRUE(fDoc.Undo());
    auto* name = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(fDoc.GetCurrentPage()));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->fDescriptions.GetAttributes(), nullptr);
    EXPECT_EQ((**name->fDescriptions.GetAttributes()).choiceList, 1);
    EXPECT_EQ((**name->fDescriptions.GetAttributes()).hasChoiceList, 1);
}

TEST_F(BinaryChoiceLists, FormatsAndFiltersAreTheTextsChosen)
{
    Select({fName});
    struct Case {
        ::LayoutObject::ObjectProperty id;
        const char* chosen;
    } cases[] = {
        {170, "|Phone"},
        {170, "(###) ###-####"},
        {273, "|zip"},
        {273, "~A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.chosen);
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        ASSERT_TRUE(Choose(c.id, VString(c.chosen)));
        EXPECT_EQ(Shown(c.id), c.chosen);
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    }
    Select({fCode});
    ASSERT_TRUE(Choose(171, VString("###,##0.00")));
    EXPECT_EQ(Shown(171), "###,##0.00");
    Select({fName});
    EXPECT_EQ(fName->fEntryFilter.ToStdString(), "~A");
    // Undo goes back one choice at a time.
    ASSERT_TRUE(fDoc.Undo());
    ASSERT_TRUE(fDoc.Undo());
    fName = dynamic_cast<FieldObject*>(fDoc.GetFirstObject(fDoc.GetCurrentPage()));
    ASSERT_NE(fName, nullptr);
    EXPECT_EQ(fName->fEntryFilter.ToStdString(), "|zip");
}

TEST_F(BinaryChoiceLists, AListBoxColumnTakesTheDatabasesListsByName)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    SelectParts(*grid, {{1, 2}});
    for (::LayoutObject::ObjectProperty id : {277, 278, 279}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Choices(id), None() + ";Colours;towns");
        EXPECT_EQ(Shown(id), None());
    }
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    ASSERT_TRUE(Choose(277, VString("towns")));
    ASSERT_TRUE(Choose(278, VString("Colours")));
    ASSERT_TRUE(Choose(279, VString("towns")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 3) << "one step each";
    EXPECT_EQ(Lists(*grid, 2), "1 2 1");
    EXPECT_EQ(Lists(*grid, 1), "-1 -1 -1") << "the column not selected keeps none";
    EXPECT_EQ(Shown(277), "towns");
    EXPECT_EQ(Shown(278), "Colours");
    EXPECT_FALSE(grid->fDescriptions.GetAttributes() != nullptr &&
                 (**grid->fDescriptions.GetAttributes()).choiceList == 1)
        << "the list box itself takes nothing";

    // A list the database does not have is refused with no step.
    EXPECT_FALSE(Choose(277, VString("Planets")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 3);
    EXPECT_EQ(Lists(*grid, 2), "1 2 1");

    // The lists are the column's in the stored form.
    {
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Lists(*again, 2), "1 2 1");
        EXPECT_EQ(Lists(*again, 1), "-1 -1 -1");
    }

    // None takes the required list away; undo brings it back.
    ASSERT_TRUE(Choose(278, VString(None().c_str())));
    EXPECT_EQ(Lists(*grid, 2), "1 -1 1");
    EXPECT_EQ(Shown(278), None());
    ASSERT_TRUE(fDoc.Undo());
    grid = FirstGrid(fDoc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Lists(*grid, 2), "1 2 1");
}

TEST_F(BinaryChoiceLists, AListBoxHeaderAndFooterTakeHelpTipsOfTheirOwn)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    SelectParts(*grid, {{2, 1}});
    EXPECT_EQ(Choices(246), None() + ";Amount;zoom");
    EXPECT_EQ(Shown(246), None());
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    ASSERT_TRUE(Choose(246, VString("Amount")));
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(1)->GetHeader()), "#2") << "a tip of the database by its number";
    EXPECT_EQ(Shown(246), "Amount");

    SelectParts(*grid, {{3, 2}});
    EXPECT_EQ(Shown(246), None());
    ASSERT_TRUE(Choose(246, VString("Later")));
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(2)->GetFooter()), "Later") << "any other text names a tip";
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 2);
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(2)->GetHeader()), "none");
    EXPECT_FALSE(grid->fHelpTip) << "the list box's own tip stays none";

    {
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Tip(again->GetGridView()->GetColumn(1)->GetHeader()), "#2");
        EXPECT_EQ(Tip(again->GetGridView()->GetColumn(2)->GetFooter()), "Later");
    }

    // Two headers selected together show their tips mixed and take one;
    // none removes it from both.
    SelectParts(*grid, {{2, 1}, {2, 2}});
    ASSERT_NE(fList.FindRow(246), nullptr);
    EXPECT_TRUE(fList.FindRow(246)->mixed);
    ASSERT_TRUE(Choose(246, VString("zoom")));
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(1)->GetHeader()), "#1");
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(2)->GetHeader()), "#1");
    ASSERT_TRUE(Choose(246, VString(None().c_str())));
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(1)->GetHeader()), "none");
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(2)->GetHeader()), "none");
    ASSERT_TRUE(fDoc.Undo());
    grid = FirstGrid(fDoc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Tip(grid->GetGridView()->GetColumn(2)->GetHeader()), "#1");
}

// A change to a list box or to the parts selected while its columns are
// edited is kept by its family's record, which undo and redo run to the
// exact stored bytes.
TEST_F(BinaryChoiceLists, AListBoxAndItsPartsKeepTheirFamilysRecords)
{
    struct Case {
        const char* what;
        int kind;   // 0: the list box itself
        int32_t position;
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        const char* text;   // a text value instead of the number
        std::function<bool(const ovak::VUndoCmd&)> holds;
    };
    const auto is = [](auto* inNull) {
        return [](const ovak::VUndoCmd& inRecord) {
            return dynamic_cast<const std::remove_pointer_t<decltype(inNull)>*>(&inRecord) != nullptr;
        };
    };
    const Case cases[] = {
        {"column maximum width", 1, 2, 453, 300, nullptr, is((VUndoListBoxColumnSizingCmd*)nullptr)},
        {"column not resizable", 1, 1, 454, 0, nullptr, is((VUndoListBoxColumnSizingCmd*)nullptr)},
        {"header title", 2, 2, 242, 0, "Amount", is((VUndoListBoxSubObjectDisplayCmd*)nullptr)},
        {"header icon", 2, 1, 352, 0, "Sun", is((VUndoListBoxHeaderImageCmd*)nullptr)},
        {"column background", 1, 1, 443, 0x00FF00, nullptr, is((VUndoChangeGraphics*)nullptr)},
        {"vertical grid lines hidden", 0, 0, 437, 0, nullptr, is((VUndoListBoxMainCmd*)nullptr)},
        {"one fixed column", 0, 0, 448, 1, nullptr, is((VUndoListBoxMainCmd*)nullptr)},
        {"number of columns", 0, 0, 434, 4, nullptr, is((VUndoListBoxColumnsCountCmd*)nullptr)},
    };
    VLayoutGrid* made = MakeListBox();
    ASSERT_NE(made, nullptr);
    // The column the view was given directly takes its parts' names with
    // the list box's first change.
    Select({made});
    ovak::VJSONLayoutCommand sortable(431);
    sortable.SetLong(1, false);
    ASSERT_TRUE(fDoc.SetProperty(431, &sortable));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VLayoutGrid* grid = FirstGrid(fDoc);
        ASSERT_NE(grid, nullptr);
        if (c.kind != 0) {
            SelectParts(*grid, {{c.kind, c.position}});
        } else {
            if (grid->IsBeingBuilt())
                grid->FinishLayoutBuilding(nullptr);
            Select({grid});
        }
        std::vector<uint8_t> before;
        ASSERT_EQ(fDoc.PackFormat(before), kIFFOkay);
        ovak::VJSONLayoutCommand command(c.id);
        if (c.text != nullptr)
            command.SetString(VString(c.text), false);
        else
            command.SetLong(c.value, false);
        ASSERT_TRUE(fDoc.SetProperty(c.id, &command));
        std::vector<uint8_t> after;
        ASSERT_EQ(fDoc.PackFormat(after), kIFFOkay);
        ASSERT_NE(after, before) << "the change changed nothing";
        const ovak::VUndoCmdContainer* group = fDoc.GetUndo().GetUndoGroup();
        ASSERT_NE(group, nullptr);
        ASSERT_FALSE(group->fCommands.empty());
        for (const auto& record : group->fCommands) {
            ASSERT_NE(record.GetCommand(), nullptr);
            EXPECT_TRUE(c.holds(*record.GetCommand()))
                << "the step keeps another record: " << typeid(*record.GetCommand()).name();
        }
        ASSERT_TRUE(fDoc.Undo());
        std::vector<uint8_t> undone;
        ASSERT_EQ(fDoc.PackFormat(undone), kIFFOkay);
        EXPECT_EQ(undone, before) << "undo did not give the bytes back";
        ASSERT_TRUE(fDoc.Redo());
        std::vector<uint8_t> redone;
        ASSERT_EQ(fDoc.PackFormat(redone), kIFFOkay);
        EXPECT_EQ(redone, after) << "redo did not give the bytes back";
    }
}

TEST_F(BinaryChoiceLists, TheRowsOfAListBoxsPartsAreTheirsAndEachValueOneUndoStep)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    struct Offered {
        int kind;
        std::vector<::LayoutObject::ObjectProperty> shown, hidden;
    } offered[] = {
        {1,
         {178, 442, 443, 445, 446, 447, 451, 452, 453, 454, 455, 457, 458, 459, 580, 184, 270, 273, 593, 599},
         {565, 246, 585}},
        {2, {242, 246, 580}, {451, 565, 442, 277}},
        {3, {178, 246, 442, 565, 580, 593, 599}, {451, 443, 277}},
    };
    for (const Offered& o : offered) {
        SCOPED_TRACE(o.kind);
        SelectParts(*grid, {{o.kind, 1}});
        for (::LayoutObject::ObjectProperty id : o.shown)
            EXPECT_NE(fList.FindRow(id), nullptr) << id;
        for (::LayoutObject::ObjectProperty id : o.hidden)
            EXPECT_EQ(fList.FindRow(id), nullptr) << id;
    }
    // An array list box shows its columns' expressions disabled.
    SelectParts(*grid, {{1, 1}});
    ASSERT_NE(fList.FindRow(455), nullptr);
    EXPECT_EQ(fList.FindRow(455)->state, -1);
    // The list box alone keeps its own rows.
    fDoc.DeselectAll();
    grid->FinishLayoutBuilding(nullptr);
    Select({grid});
    EXPECT_EQ(fList.FindRow(451), nullptr);
    EXPECT_NE(fList.FindRow(227), nullptr);

    struct Change {
        int kind;
        int32_t position;
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        std::string expected;
    } changes[] = {
        {1, 2, 451, 150, "150"}, {1, 1, 453, 300, "300"}, {1, 2, 454, 0, "0"},
        {1, 1, 593, 1, "1"},     {1, 2, 580, 3, "3"},     {2, 1, 580, 4, "4"},
        {3, 2, 565, 4, "4"},     {3, 1, 599, 1, "1"},     {1, 1, 443, 0x00FF00, std::to_string(0x00FF00)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::to_string(c.kind) + "@" + std::to_string(c.position) + " " + std::to_string(c.id));
        grid = FirstGrid(fDoc);
        ASSERT_NE(grid, nullptr);
        SelectParts(*grid, {{c.kind, c.position}});
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        ASSERT_TRUE(fList.SetLong(fDoc, c.id, c.value, false));
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
        const LayoutPropertyList::Row* row = fList.FindRow(c.id);
        ASSERT_NE(row, nullptr);
        // A choice row shows the name of the entry at that position.
        if (!row->choices.empty())
            EXPECT_EQ(Shown(c.id), row->choices.at(size_t(std::stoi(c.expected) - 1)).ToStdString());
        else
            EXPECT_EQ(std::to_string(row->value.GetLong()), c.expected);
        // The part shows it again once read back.
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        ovak::VJSONLayoutCommand command;
        ASSERT_TRUE(again->_GetSubObject(c.position, c.kind)->GetProperty(c.id, &command));
        EXPECT_EQ(std::to_string(command.GetLong()), c.expected);
    }
    // A column with a required list offers how a choice is saved.
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{1, 1}});
    ASSERT_TRUE(Choose(278, VString("towns")));
    ASSERT_NE(fList.FindRow(585), nullptr);
    ASSERT_TRUE(fList.SetLong(fDoc, 585, 2, false));
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetMainCellDisplayer()->GetChoiceListSaveMode(),
              kChoiceList_SaveReference);

    // A width out of range is refused with no step.
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{1, 1}});
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(fList.SetLong(fDoc, 451, -5, false));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
}

TEST_F(BinaryChoiceLists, ColumnTypesRowHeightsHeaderIconsAndFooterTypesAreRowsOfTheirParts)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    // An array list box: its columns' type and automatic row height, its
    // headers' icon source and placement, its footers' variable type.
    struct Offered {
        int kind;
        std::vector<::LayoutObject::ObjectProperty> shown, hidden;
    } offered[] = {{1, {512, 620}, {529, 626, 460, 204}}, {2, {460, 461}, {512, 204}}, {3, {204}, {460, 620}}};
    for (const Offered& o : offered) {
        SCOPED_TRACE(o.kind);
        SelectParts(*grid, {{o.kind, 1}});
        for (::LayoutObject::ObjectProperty id : o.shown)
            EXPECT_NE(fList.FindRow(id), nullptr) << id;
        for (::LayoutObject::ObjectProperty id : o.hidden)
            EXPECT_EQ(fList.FindRow(id), nullptr) << id;
    }
    const int32_t footerKind = grid->GetGridView()->GetColumn(1)->GetFooter()->GetValueKind();
    // The columns show arrays; the header's icon is stored with its name.
    for (int32_t c = 1; c <= 2; ++c) {
        grid = FirstGrid(fDoc);
        SelectParts(*grid, {{1, c}});
        ASSERT_TRUE(fList.SetString(fDoc, 241, VString(("aCol" + std::to_string(c)).c_str()), false));
    }
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{2, 1}});
    ASSERT_TRUE(fList.SetString(fDoc, 352, VString("vIcon"), false));

    struct Change {
        int kind;
        int32_t position;
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        int32_t expected;
    } changes[] = {
        {1, 2, 512, 3, 3}, {1, 2, 512, 9, 1}, {1, 2, 620, 1, 1}, {2, 1, 460, 2, 2},
        {2, 1, 460, 8, 8}, {2, 1, 460, 3, 3}, {2, 1, 461, 3, 3}, {2, 1, 461, 1, 1},
        {3, 2, 204, 8, 8}, {3, 2, 204, 4, 4}, {3, 1, 204, 1, 1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::to_string(c.kind) + "@" + std::to_string(c.position) + " " + std::to_string(c.id));
        grid = FirstGrid(fDoc);
        ASSERT_NE(grid, nullptr);
        SelectParts(*grid, {{c.kind, c.position}});
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        ASSERT_TRUE(fList.SetLong(fDoc, c.id, c.value, false));
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
        ASSERT_NE(fList.FindRow(c.id), nullptr);
        // A column type, an icon's source and its place show as the names
        // of their entries.
        if (c.id == 512 || c.id == 460 || c.id == 461)
            EXPECT_EQ(Shown(c.id), fList.FindRow(c.id)->choices.at(size_t(c.expected - 1)).ToStdString());
        else
            EXPECT_EQ(fList.FindRow(c.id)->value.GetLong(), c.expected);
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        ovak::VJSONLayoutCommand command;
        ASSERT_TRUE(again->_GetSubObject(c.position, c.kind)->GetProperty(c.id, &command));
        EXPECT_EQ(command.GetLong(), c.expected);
    }
    // The icon's source and place are stored as the values the positions
    // stand for: source 2 (the picture library) at position 3, no place at
    // position 1; the footer type of position 1 is Boolean, as it reads.
    grid = FirstGrid(fDoc);
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetHeader()->GetIconSource(), 2);
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetHeader()->GetIconLocation(), 0);
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetFooter()->GetValueKind(), 7);
    // The automatic row height is the column's own.
    ovak::VJSONLayoutCommand other;
    ASSERT_TRUE(grid->_GetSubObject(1, 1)->GetProperty(620, &other));
    EXPECT_EQ(other.GetLong(), 0);

    // Values outside the settings are refused with no step.
    struct Refused {
        int kind;
        ::LayoutObject::ObjectProperty id;
        int32_t value;
    } refused[] = {{1, 620, 2}, {1, 620, -1}, {2, 460, 9}, {2, 460, 0}, {2, 461, 4}, {2, 461, 0}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::to_string(r.id) + "=" + std::to_string(r.value));
        grid = FirstGrid(fDoc);
        SelectParts(*grid, {{r.kind, 1}});
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        EXPECT_FALSE(fList.SetLong(fDoc, r.id, r.value, false));
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
    }
    // Undo takes the last change back.
    grid = FirstGrid(fDoc);
    ASSERT_TRUE(fDoc.Undo());
    grid = FirstGrid(fDoc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetGridView()->GetColumn(1)->GetFooter()->GetValueKind(), footerKind);
    EXPECT_EQ(grid->GetGridView()->GetColumn(2)->GetFooter()->GetValueKind(), 3);
}

TEST_F(BinaryChoiceLists, AHeaderMemorizesTheListBoxsValueOnlyInAFormThatMemorizesGeometry)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    SelectParts(*grid, {{2, 1}});
    ASSERT_NE(fList.FindRow(590), nullptr);
    EXPECT_EQ(fList.FindRow(590)->state, -1);
    EXPECT_FALSE(fList.SetLong(fDoc, 590, 1, false));

    fDoc.GetHeader().memorizeGeometry = true;
    fList.Update(fDoc);
    ASSERT_NE(fList.FindRow(590), nullptr);
    EXPECT_EQ(fList.FindRow(590)->state, 1);
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    ASSERT_TRUE(fList.SetLong(fDoc, 590, 1, false));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    EXPECT_EQ(fList.FindRow(590)->value.GetLong(), 1);
    VIFFLayoutContent read;
    VLayoutGrid* again = ReadBack(read);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->GetGridView()->GetMemorizeValue());
    // Columns and footers have no such row.
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{1, 1}});
    EXPECT_EQ(fList.FindRow(590), nullptr);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_FALSE(FirstGrid(fDoc)->GetGridView()->GetMemorizeValue());
}

TEST_F(BinaryChoiceLists, ChoiceRowsShowTheirEntrysNameAndTakeANameBack)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    SelectParts(*grid, {{3, 1}});
    ASSERT_NE(fList.FindRow(565), nullptr);
    const std::vector<VString> entries = fList.FindRow(565)->choices;
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(Shown(565), entries[0].ToStdString());
    // The entry picked is the footer's calculation; its name shows.
    ASSERT_TRUE(Choose(565, entries[3]));
    EXPECT_EQ(Shown(565), entries[3].ToStdString());
    ovak::VJSONLayoutCommand command;
    grid = FirstGrid(fDoc);
    ASSERT_TRUE(grid->_GetSubObject(1, 3)->GetProperty(565, &command));
    EXPECT_EQ(command.GetLong(), 4);
    // A number is the entry of that position; a name the row lacks is
    // refused with no step.
    ASSERT_TRUE(fList.SetLong(fDoc, 565, 2, false));
    EXPECT_EQ(Shown(565), entries[1].ToStdString());
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(Choose(565, VString("Median")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
    // The alignments of a column, by name, in any case.
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{1, 2}});
    ASSERT_NE(fList.FindRow(580), nullptr);
    const std::vector<VString> vertical = fList.FindRow(580)->choices;
    ASSERT_EQ(vertical.size(), 4u);
    VString lower = vertical[2];
    lower.ToLowerCase();
    ASSERT_TRUE(Choose(580, lower));
    EXPECT_EQ(Shown(580), vertical[2].ToStdString());
}

TEST_F(BinaryChoiceLists, ACollectionColumnsTypeLeavesTimeOutAndMakesAnExpressionWhenItHasNone)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    grid->SetDataKind(kGrid_Collection);
    ASSERT_EQ(grid->GetGridView()->GetColumn(1)->GetDataSource(), nullptr);
    SelectParts(*grid, {{1, 1}});
    ASSERT_NE(fList.FindRow(626), nullptr);
    ASSERT_NE(fList.FindRow(512), nullptr);
    EXPECT_EQ(fList.FindRow(512)->state, -1);
    EXPECT_EQ(Shown(626), fList.FindRow(626)->choices.at(0).ToStdString());

    // Choice (written), design kind stored, choice read back.
    struct Type {
        int32_t choice, design, read;
    } types[] = {{5, 6, 5}, {6, 7, 6}, {2, 2, 2}, {4, 4, 4}, {1, 1, 1}, {9, 1, 1}};
    for (const Type& t : types) {
        SCOPED_TRACE(t.choice);
        grid = FirstGrid(fDoc);
        SelectParts(*grid, {{1, 1}});
        ASSERT_TRUE(fList.SetLong(fDoc, 626, t.choice, false));
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        const VGridData* data = again->GetGridView()->GetColumn(1)->GetDataSource();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetDesignKind(), t.design);
        ovak::VJSONLayoutCommand command;
        ASSERT_TRUE(again->_GetSubObject(1, 1)->GetProperty(626, &command));
        EXPECT_EQ(command.GetLong(), t.read);
    }
    // A time column, which the choices do not offer, reads as the first.
    grid = FirstGrid(fDoc);
    grid->GetGridView()->GetColumn(1)->GetDataSource()->SetDesignKind(5);
    ovak::VJSONLayoutCommand time;
    ASSERT_TRUE(grid->_GetSubObject(1, 1)->GetProperty(626, &time));
    EXPECT_EQ(time.GetLong(), 1);

    // A selection list box's column type makes its data source too.
    grid->SetDataKind(kGrid_CurrentSelection);
    ASSERT_EQ(grid->GetGridView()->GetColumn(2)->GetDataSource(), nullptr);
    SelectParts(*grid, {{1, 2}});
    ASSERT_NE(fList.FindRow(529), nullptr);
    EXPECT_EQ(fList.FindRow(626), nullptr);
    ASSERT_TRUE(fList.SetLong(fDoc, 529, 7, false));
    grid = FirstGrid(fDoc);
    const VGridData* data = grid->GetGridView()->GetColumn(2)->GetDataSource();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetDesignKind(), 7);
}

TEST_F(BinaryChoiceLists, ColumnTypesAreChosenByTheNameOfTheirKind)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    // Each kind a column's data source can be, by name; a collection's
    // columns offer no time.
    struct Offer {
        EGridKind dataKind;
        ::LayoutObject::ObjectProperty id;
        std::vector<std::string> names;
    } offers[] = {
        {kGrid_Array, 512, {"Alphanumeric", "Text", "Number", "Date", "Time", "Picture", "Boolean", "Object"}},
        {kGrid_CurrentSelection,
         529,
         {"Alphanumeric", "Text", "Number", "Date", "Time", "Picture", "Boolean", "Object"}},
        {kGrid_Collection, 626, {"Alphanumeric", "Text", "Number", "Date", "Picture", "Boolean"}},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.id);
        grid = FirstGrid(fDoc);
        grid->SetDataKind(o.dataKind);
        SelectParts(*grid, {{1, 1}});
        ASSERT_NE(fList.FindRow(o.id), nullptr);
        std::vector<std::string> names;
        for (const VString& name : fList.FindRow(o.id)->choices)
            names.push_back(name.ToStdString());
        EXPECT_EQ(names, o.names);
    }
    // A name given back is the design kind of that position.
    struct Pick {
        EGridKind dataKind;
        ::LayoutObject::ObjectProperty id;
        const char* name;
        int32_t design;
    } picks[] = {{kGrid_Array, 512, "Date", 4},
                 {kGrid_CurrentSelection, 529, "boolean", 7},
                 {kGrid_CurrentSelection, 529, "Object", 8},
                 {kGrid_Collection, 626, "Picture", 6},
                 {kGrid_Collection, 626, "Boolean", 7}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.name);
        grid = FirstGrid(fDoc);
        grid->SetDataKind(p.dataKind);
        SelectParts(*grid, {{1, 1}});
        ASSERT_TRUE(Choose(p.id, VString(p.name)));
        grid = FirstGrid(fDoc);
        const VGridData* data = grid->GetGridView()->GetColumn(1)->GetDataSource();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetDesignKind(), p.design);
        VString shown(p.name);
        EXPECT_TRUE(VString(Shown(p.id).c_str()).EqualToString(shown, false)) << Shown(p.id);
    }
    // A collection offers no time: "Time" is refused with no step.
    grid = FirstGrid(fDoc);
    SelectParts(*grid, {{1, 1}});
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    EXPECT_FALSE(Choose(626, VString("Time")));
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
}

TEST_F(BinaryChoiceLists, ACurrentSelectionListBoxTakesItsSourceTableByName)
{
    VLayoutGrid* grid = MakeListBox();
    ASSERT_NE(grid, nullptr);
    // An array list box shows no table to choose.
    Select({grid});
    ASSERT_NE(fList.FindRow(526), nullptr);
    EXPECT_EQ(fList.FindRow(526)->state, -1);

    grid->SetDataKind(kGrid_CurrentSelection);
    grid->fDetailForm = VString("Entry");
    Select({grid});
    ASSERT_NE(fList.FindRow(526), nullptr);
    EXPECT_EQ(fList.FindRow(526)->state, 1);
    EXPECT_EQ(Choices(526), "Clients;Invoices;Lines");
    EXPECT_EQ(Shown(526), "Clients");
    const size_t steps = fDoc.GetUndo().CountUndoSteps();

    // The table chosen again changes nothing: the detail form stays.
    EXPECT_TRUE(Choose(526, VString("Clients")));
    EXPECT_EQ(grid->fDetailForm.ToStdString(), "Entry");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);

    ASSERT_TRUE(Choose(526, VString("Invoices")));
    EXPECT_EQ(grid->GetSourceTable(), 2);
    EXPECT_EQ(grid->fDetailForm.ToStdString(), "") << "a form of another table is no detail form of this one";
    EXPECT_EQ(Shown(526), "Invoices");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    EXPECT_FALSE(Choose(526, VString("Suppliers")));
    EXPECT_EQ(grid->GetSourceTable(), 2);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    {
        VIFFLayoutContent read;
        VLayoutGrid* again = ReadBack(read);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetSourceTable(), 2);
    }
    ASSERT_TRUE(fDoc.Undo());
    grid = FirstGrid(fDoc);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetSourceTable(), 1);
    EXPECT_EQ(grid->fDetailForm.ToStdString(), "Entry");
}

TEST_F(BinaryChoiceLists, ASubformTakesItsTableByNameAndItsListRowsFollowItsListForm)
{
    auto* subform = static_cast<SubformObject*>(fDoc.CreateNewObject(11, Point{20, 150}, true, true));
    ASSERT_NE(subform, nullptr);
    subform->fDetailForm = VString("Entry");
    subform->fListForm = VString("Rows");
    Select({subform});
    // Every table but the form's own is a related table; Clients has no
    // subtable field.
    EXPECT_EQ(Choices(340), None() + ";Invoices;Lines");
    EXPECT_EQ(Shown(340), None());
    EXPECT_EQ(Shown(341), "Rows");
    const size_t steps = fDoc.GetUndo().CountUndoSteps();

    EXPECT_FALSE(Choose(340, VString("Suppliers")));
    EXPECT_EQ(subform->fTable, 0);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps) << "a table the database lacks is refused";

    ASSERT_TRUE(Choose(340, VString("Lines")));
    EXPECT_EQ(subform->fTable, -3) << "a related table is its negated number";
    EXPECT_EQ(subform->fDetailForm.ToStdString(), "") << "forms of another table are emptied";
    EXPECT_EQ(subform->fListForm.ToStdString(), "");
    EXPECT_EQ(Shown(340), "Lines");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);
    ASSERT_TRUE(fDoc.Undo());
    subform = nullptr;
    for (::LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
        if (auto* each = dynamic_cast<SubformObject*>(o))
            subform = each;
    ASSERT_NE(subform, nullptr);
    EXPECT_EQ(subform->fTable, 0);
    EXPECT_EQ(subform->fDetailForm.ToStdString(), "Entry");

    // On a form of Invoices its subtable field is offered by its
    // decorated name, and chosen as the field's number.
    fDoc.SetFormTable(2);
    Select({subform});
    EXPECT_EQ(Choices(340), None() + ";[Invoices]Lines;Clients;Lines");
    ASSERT_TRUE(Choose(340, VString("[Invoices]Lines")));
    EXPECT_EQ(subform->fTable, 2);
    EXPECT_EQ(Shown(340), "[Invoices]Lines");
    ASSERT_TRUE(Choose(340, VString(None())));
    EXPECT_EQ(subform->fTable, 0);

    // The list form's rows are shown disabled once only the detail form
    // is shown, and the focus ring's while the subform takes no focus.
    const ::LayoutObject::ObjectProperty listRows[] = {341, 344, 345, 346, 347, 348};
    for (::LayoutObject::ObjectProperty id : listRows) {
        ASSERT_NE(fList.FindRow(id), nullptr) << id;
        EXPECT_EQ(fList.FindRow(id)->state, 1) << id;
    }
    ASSERT_TRUE(fList.SetLong(fDoc, 349, 0, false));
    EXPECT_NE(subform->fSubformFlags & SubformObject::kFlag_DetailOnly, 0);
    for (::LayoutObject::ObjectProperty id : listRows) {
        ASSERT_NE(fList.FindRow(id), nullptr) << id;
        EXPECT_EQ(fList.FindRow(id)->state, -1) << id;
    }
    EXPECT_FALSE(fList.SetLong(fDoc, 345, 0, false)) << "a disabled row takes nothing";
    EXPECT_EQ(fList.FindRow(255)->state, 1) << "a new subform takes the focus";
    ASSERT_TRUE(fList.SetLong(fDoc, 247, 0, false));
    EXPECT_EQ(fList.FindRow(255)->state, -1);
    ASSERT_TRUE(fList.SetLong(fDoc, 247, 1, false));
    EXPECT_EQ(fList.FindRow(255)->state, 1);
}

TEST_F(BinaryChoiceLists, ASubformsFlagsAndActionsAreEachOneUndoStep)
{
    auto* subform = static_cast<SubformObject*>(fDoc.CreateNewObject(11, Point{20, 150}, true, true));
    ASSERT_NE(subform, nullptr);
    struct Case {
        ::LayoutObject::ObjectProperty id;
        int32_t value;
        uint16_t flags;   // the flags after the step
        uint8_t mode, rowCommand, emptyCommand;
    };
    // Each step from the one before, from a new subform's settings
    // (0x5F00, multiple selection, a row double click editing the record):
    // 255 and 349 are inverses of their flags; the actions are choices
    // stored as their command codes.
    const Case cases[] = {
        {238, 0, 0x5D00, 2, 12, 0}, {436, 0, 0x5900, 2, 12, 0}, {247, 0, 0x5100, 2, 12, 0}, {247, 1, 0x5900, 2, 12, 0},
        {255, 0, 0x5940, 2, 12, 0}, {345, 0, 0x4940, 2, 12, 0}, {348, 0, 0x4840, 2, 12, 0}, {238, 1, 0x4A40, 2, 12, 0},
        {344, 1, 0x4A40, 0, 12, 0}, {344, 3, 0x4A40, 2, 12, 0}, {346, 3, 0x4A40, 2, 30, 0}, {346, 1, 0x4A40, 2, 0, 0},
        {347, 2, 0x4A40, 2, 0, 14}, {349, 0, 0x4AC0, 2, 0, 14}, {349, 1, 0x4A40, 2, 0, 14}, {346, 2, 0x4A40, 2, 12, 14},
        {346, 1, 0x4A40, 2, 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "=" + std::to_string(c.value));
        Select({subform});
        std::vector<uint8_t> before, after;
        ASSERT_EQ(fDoc.PackFormat(before), kIFFOkay);
        ASSERT_TRUE(fList.SetLong(fDoc, c.id, c.value, false));
        EXPECT_EQ(subform->fSubformFlags, c.flags);
        EXPECT_EQ(subform->fSelectionMode, c.mode);
        EXPECT_EQ(subform->fRowAction, c.rowCommand);
        EXPECT_EQ(subform->fEmptyAreaAction, c.emptyCommand);
        ASSERT_NE(fList.FindRow(c.id), nullptr);
        EXPECT_EQ(fList.FindRow(c.id)->value.GetLong(), c.value) << "the row shows the value given";
        ASSERT_EQ(fDoc.PackFormat(after), kIFFOkay);
        ASSERT_TRUE(fDoc.Undo());
        std::vector<uint8_t> undone;
        ASSERT_EQ(fDoc.PackFormat(undone), kIFFOkay);
        EXPECT_EQ(undone, before);
        ASSERT_TRUE(fDoc.Redo());
        std::vector<uint8_t> redone;
        ASSERT_EQ(fDoc.PackFormat(redone), kIFFOkay);
        EXPECT_EQ(redone, after);
        subform = nullptr;
        for (::LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (auto* each = dynamic_cast<SubformObject*>(o))
                subform = each;
        ASSERT_NE(subform, nullptr);
    }
    EXPECT_EQ(subform->GetRowAction().ToStdString(), "none");
    EXPECT_EQ(subform->GetEmptyAreaAction().ToStdString(), "addSubrecord");

    // A selection mode past the three choices is refused and shown back.
    Select({subform});
    const size_t steps = fDoc.GetUndo().CountUndoSteps();
    VJSONLayoutCommand command(344);
    command.SetLong(4, false);
    EXPECT_FALSE(fDoc.SetProperty(344, &command));
    EXPECT_EQ(command.GetLong(), 3);
    EXPECT_EQ(subform->fSelectionMode, 2);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps);
}

// A contextual click at a form point answered by the menu items given in
// turn (a submenu's placeholder, then its item); the items of the last
// menu shown.
std::vector<std::string> MenuClick(LayoutEditor& ioEditor, Point inForm, std::vector<const char*> inChoices)
{
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    for (const char* choice : inChoices)
        if (choice != nullptr)
            answers.Push(VScriptedAnswer::MenuCommand(VString(choice)));
    ioEditor.FormToScreen(&inForm);
    VMouseEvent press(kEventSub_MouseDown, VWindow(), 5000, VPoint{double(inForm.h), double(inForm.v)}, 0, true);
    press.SetButton(2);
    EXPECT_TRUE(ioEditor.DoMouseDown(press));
    ioEditor.DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), 5001, press.GetPosition(), 0, true));
    return testsupport::LastOfferedChoices(answers, true);
}

bool Has(const std::vector<std::string>& inItems, const char* inTitle)
{
    return std::find(inItems.begin(), inItems.end(), std::string(inTitle)) != inItems.end();
}

// The pictures the editor asked to open, as (database, number).
std::vector<std::pair<V8ZDatabase*, int32_t>> gOpenedPictures;
bool RecordPicture(V8ZDatabase* inDatabase, int32_t inPicture)
{
    gOpenedPictures.emplace_back(inDatabase, inPicture);
    return true;
}

class BinaryObjectMenu : public BinaryChoiceLists {
protected:
    void SetUp() override
    {
        BinaryChoiceLists::SetUp();
        fDrop = dynamic_cast<VarObject*>(fDoc.CreateNewObject(28, Point{100, 200}, true, true));
        ASSERT_NE(fDrop, nullptr);
        fDrop->SetBounds(Rect{100, 200, 120, 300});
        fButton = dynamic_cast<VarObject*>(fDoc.CreateNewObject(14, Point{150, 200}, true, true));
        ASSERT_NE(fButton, nullptr);
        fButton->SetBounds(Rect{150, 200, 170, 300});
        fDoc.DeselectAll();
        fDoc.GetUndo().Reset();
        fDoc.SetDirty(false);
        fEditor = std::make_unique<LayoutEditor>(&fDoc, nullptr, 1, 1, fPrefs.Get());
        fEditor->DoFormLoaded(LayoutEditor::kDestination_DetailScreen, false);
        fEditor->SetViewRect(VRect{0, 0, 500, 400});
        fDoc.SetDirty(false);
        gOpenedPictures.clear();
        VSound::ResetRecords();
    }
    void TearDown() override
    {
        LayoutEditor::SetPictureOpener(nullptr);
        fEditor.reset();
        BinaryChoiceLists::TearDown();
    }
    // The first object of that kind on the page (undo gives new objects).
    ::LayoutObject* Kind(int inKind) const
    {
        for (::LayoutObject* o = fDoc.GetFirstObject(fDoc.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (o->GetObjectKind() == inKind)
                return o;
        return nullptr;
    }
    Point onText() const { return Point{short(fText->GetBounds().top + 2), short(fText->GetBounds().left + 2)}; }
    int16_t ChoiceListOf(const EditableObject& inObject) const
    {
        return VIFFLayoutContent::GetObjectList(inObject, 277);
    }

    dialogtest::ScriptedUser fUser;
    VRefPtr<VFormEditorPref> fPrefs = AdoptRef(new VFormEditorPref());
    std::unique_ptr<LayoutEditor> fEditor;
    VarObject* fDrop = nullptr;
    VarObject* fButton = nullptr;
};

TEST_F(BinaryObjectMenu, AChoiceListIsChosenByNumberAsOneStep)
{
    const Point onDrop{110, 250};
    const std::vector<std::string> lists = MenuClick(*fEditor, onDrop, {"layouteditorSubMenuChoiceList", nullptr});
    EXPECT_EQ(lists, (std::vector<std::string>{"None", "towns", "Colours", "-", "Edit..."}))
        << "the database's lists in their order";
    // Two lists may share a name: the number decides.
    fLists->_AddToMap(AdoptRef(new VEnumInfo(3, VString("towns"))).Get());
    (void)MenuClick(*fEditor, onDrop, {"layouteditorSubMenuChoiceList", "layoutEditorChoice3"});
    EXPECT_EQ(ChoiceListOf(*fDrop), 3);
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    EXPECT_TRUE(fDoc.IsDirty());
    VString title;
    gs(title, 804, 4);
    EXPECT_EQ(fEditor->GetUndoTitle(false).ToStdString(), title.ToStdString() + " Choice List");
    struct Case {
        const char* fItem;
        int16_t fList;
        size_t fSteps;
    };
    const Case cases[] = {
        {"layoutEditorChoice3", 3, 1},        // the same list: no step
        {"layoutEditorChoiceEditor", 3, 1},   // the editor item keeps the list
        {"layoutEditorChoice9", 3, 1},        // a list the database does not have
        {"layoutEditorChoice2", 2, 2},      {"layoutEditorChoiceNone", -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fItem);
        (void)MenuClick(*fEditor, onDrop, {"layouteditorSubMenuChoiceList", c.fItem});
        EXPECT_EQ(ChoiceListOf(*fDrop), c.fList);
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), c.fSteps);
    }
    // Undone, the form is the one before (a new copy of its objects).
    ASSERT_TRUE(fDoc.Undo());
    const auto* drop = dynamic_cast<const VarObject*>(Kind(28));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(ChoiceListOf(*drop), 2);
    {
        SCOPED_TRACE("a button takes no choice list, a locked form none");
        EXPECT_FALSE(Has(MenuClick(*fEditor, Point{160, 250}, {nullptr}), "Choice List"));
        EXPECT_TRUE(Has(MenuClick(*fEditor, onDrop, {nullptr}), "Choice List"));
        fEditor->SetLockRequest([](bool) { return false; });
        ASSERT_TRUE(fEditor->Lock(false, false));
        (void)MenuClick(*fEditor, onDrop, {"layouteditorSubMenuChoiceList", "layoutEditorChoice1"});
        EXPECT_EQ(ChoiceListOf(*dynamic_cast<const VarObject*>(Kind(28))), 2);
    }
}

TEST_F(BinaryObjectMenu, DefaultValuesAreTypedOneALineAsOneStep)
{
    const Point onDrop{110, 250};
    EXPECT_TRUE(Has(MenuClick(*fEditor, onDrop, {nullptr}), "Default Values..."));
    EXPECT_FALSE(Has(MenuClick(*fEditor, Point{160, 250}, {nullptr}), "Default Values..."))
        << "a button has no default values";
    fDrop = dynamic_cast<VarObject*>(Kind(28));
    fDrop->fDefaultValues = VString("north");
    // Cancelled: nothing; the text shown is the values one a line.
    std::string shown;
    fUser.Then("Dflt Strings", [&](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("vTexte"), text);
        shown = text.ToStdString();
        d->DoObjectAction(VString("bCancel"));
    });
    (void)MenuClick(*fEditor, onDrop, {"layouteditorDefaultValues"});
    EXPECT_EQ(shown, "north");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 0u);
    // Lines of any system, an empty one kept: stored with carriage returns.
    fUser.Then("Dflt Strings", [](V8ZDialog* d) {
        d->SetString(VString("vTexte"), VString("north\r\n\nsouth"), false);
        d->DoObjectAction(VString("bOK"));
    });
    (void)MenuClick(*fEditor, onDrop, {"layouteditorDefaultValues"});
    fDrop = dynamic_cast<VarObject*>(Kind(28));
    EXPECT_EQ(fDrop->fDefaultValues.ToStdString(), "north\r\rsouth");
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    EXPECT_TRUE(fDoc.IsDirty());
    {
        VIFFLayoutContent read;
        std::vector<uint8_t> bytes;
        ASSERT_EQ(fDoc.PackFormat(bytes), kIFFOkay);
        ASSERT_EQ(read.ReadLayout(bytes.data(), bytes.size()), kIFFOkay);
        const ::LayoutObject* again = nullptr;
        for (::LayoutObject* o = read.GetFirstObject(read.GetCurrentPage()); o != nullptr; o = o->GetNextObject())
            if (o->GetObjectKind() == 28)
                again = o;
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(dynamic_cast<const VarObject*>(again)->fDefaultValues.ToStdString(), "north\r\rsouth");
    }
    // The same values again: no step.
    fUser.Then("Dflt Strings", [](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); });
    (void)MenuClick(*fEditor, onDrop, {"layouteditorDefaultValues"});
    EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), 1u);
    ASSERT_TRUE(fDoc.Undo());
    EXPECT_EQ(dynamic_cast<VarObject*>(Kind(28))->fDefaultValues.ToStdString(), "north");
}

TEST_F(BinaryObjectMenu, EditPictureOpensTheLibraryPictureTheObjectShows)
{
    LayoutEditor::SetPictureOpener(&RecordPicture);
    auto* picture = new LibraryImageObject();
    picture->SetBounds(Rect{250, 320, 290, 380});
    picture->SetPictID(7);
    fDoc.InsertObjects(picture, 7);
    fDoc.DeselectAll();
    EXPECT_TRUE(Has(MenuClick(*fEditor, Point{260, 340}, {"layouteditorEditPict"}), "Edit Picture..."));
    ASSERT_EQ(gOpenedPictures.size(), 1u);
    EXPECT_EQ(gOpenedPictures[0].first, fDatabase);
    EXPECT_EQ(gOpenedPictures[0].second, 7);
    EXPECT_FALSE(Has(MenuClick(*fEditor, onText(), {nullptr}), "Edit Picture..."));
    // A picture button names its picture in the third item of its format.
    auto* button = dynamic_cast<VarObject*>(fDoc.CreateNewObject(18, Point{250, 150}, true, true));
    ASSERT_NE(button, nullptr);
    struct Case {
        VString fReference;
        int32_t fPicture;
    };
    const Case cases[] = {
        {VString("12"), 12},
        {V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_PictureLibrary, 15, false), 15},
        {V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, VString("logo.png"), false), -1},
        {VString(""), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fReference.ToStdString());
        button->SetFormatNthString(c.fReference, 3, 5, VString("0"));
        EXPECT_EQ(LayoutEditor::LibraryPictureOf(*button), c.fPicture);
    }
    // No picture shown, or no opener: a beep, nothing opened.
    picture = dynamic_cast<LibraryImageObject*>(Kind(6));
    picture->SetPictID(-1);
    gOpenedPictures.clear();
    (void)MenuClick(*fEditor, Point{260, 340}, {"layouteditorEditPict"});
    EXPECT_TRUE(gOpenedPictures.empty());
    EXPECT_EQ(VSound::GetPlayed().size(), 1u);
    picture->SetPictID(7);
    LayoutEditor::SetPictureOpener(nullptr);
    (void)MenuClick(*fEditor, Point{260, 340}, {"layouteditorEditPict"});
    EXPECT_EQ(VSound::GetPlayed().size(), 2u);
    // A user editing a user form is offered no way into the picture
    // library.
    LayoutEditor::SetPictureOpener(&RecordPicture);
    fDoc.SetUserFormMode(true);
    fEditor->SetUserFormCounter(1);
    EXPECT_FALSE(Has(MenuClick(*fEditor, Point{260, 340}, {"layouteditorEditPict"}), "Edit Picture..."));
    EXPECT_TRUE(gOpenedPictures.empty());
}

}   // namespace
