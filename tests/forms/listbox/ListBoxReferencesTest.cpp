// What a reference designates in an array list box, through the object
// commands run as method text in a running form: the rectangle of a
// column, header or footer; the data source of each (read and replaced);
// the events of a column's own method; the goto-page action; scroll
// requests kept for the next synchronisation; the description and the
// display dump of a column; and the same answers straight from the list
// box (self pointers, sub-object names, the information under a point,
// the grid's deferred scroll).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "designlists/VDesignLists.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/detail/VJSONFormGridColumn.h"
#include "forms/objects/detail/VFrameScriptMgr.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/gui/VToolTip.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/ArrayElements.h"
#include "designlists/filters/VFilterManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/menus/V8ZActionUIState.h"
#include "values/context/VApplicationDatabases.h"
#include "database/V8ZDatabase.h"
#include "listbox/VGridFont.h"
#include "values/ChampVar.h"
#include "values/context/V8ZPointer.h"

using namespace ovak;

namespace {

const char* kListBoxReferencesForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel",
       "rowHeight":"20px","headerHeight":"22px","showFooters":true,"footerHeight":"18px","memorizeValue":true,
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"},
         "footer":{"name":"fName"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age","tooltip":"Age in years"},
         "footer":{"name":"fAge","dataSource":"vTotal","tooltip":"Sum <vTotal>"}},
        {"name":"cObj","dataSource":"aObjs","width":50,"header":{"name":"hObj","text":"O"},
         "footer":{"name":"fObj"}}]}
}}]})";

class ListBoxReferences : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        InstallGridJSONWriters();   // as the application does at start-up
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;5)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                        "aNames{4}:=\"Bea\"\naNames{5}:=\"Eve\"\n"
                        "Declare longint array(aAges;5)\naAges{1}:=30\naAges{2}:=40\naAges{3}:=20\naAges{4}:=50\n"
                        "aAges{5}:=10\nDeclare object array(aObjs;5)\nvTotal:=0\n"
                        "Declare longint array(aOther;3)\naOther{1}:=7\naOther{2}:=8\naOther{3}:=9"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxReferencesForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Refs"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
        (void)fGrid->DoSynchronize(true);
    }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    std::vector<double> Rectangle(const char* inName)
    {
        const std::string code = std::string("Get object rectangle(*;\"") + inName + "\";vL;vT;vR;vB)";
        EXPECT_EQ(RunInForm(code), 0) << inName;
        return {h.Real("vL"), h.Real("vT"), h.Real("vR"), h.Real("vB")};
    }
    std::vector<int32_t> Longs(const char* inName)
    {
        std::vector<int32_t> out;
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || !IsArrayKind(cell->fKind))
            return out;
        for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
            out.push_back(GetLongFromArray(*cell, i));
        return out;
    }
    VFormObjectRef Ref(const char* inName) { return VFormObjectRef(VString(inName)); }
    // A column method as the form gives one: a sub-script of the list box
    // under the column's name, handling onClick (4) and onDataChange (20).
    void GiveColumnAMethod(const char* inColumn)
    {
        VBitField<64> events;
        events.Set(4);
        events.Set(20);
        fGrid->AddColumnScript(VString(inColumn),
                               std::make_unique<VSubScriptRef>(VString(inColumn), VString("[objects]/m"), events));
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

// The list box at (10, 10) 260×150: headers 22 high on top, footers 18
// high at the bottom, columns 120, 60 and 50 wide side by side.
TEST_F(ListBoxReferences, RectanglesOfTheColumnsHeadersAndFooters)
{
    struct Case {
        const char* name;
        std::vector<double> rect;
    };
    const Case cases[] = {
        {"lb", {10, 10, 270, 160}},   {"cName", {10, 32, 130, 142}},  {"cAge", {130, 32, 190, 142}},
        {"hAge", {130, 10, 190, 32}}, {"fAge", {130, 142, 190, 160}}, {"cObj", {190, 32, 240, 142}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rectangle(c.name), c.rect) << c.name;

    // A hidden column, and a footer whose strip is hidden, take no room:
    // all zero. The next column moves left.
    VFormObjectRef name = Ref("cName"), footer = Ref("fName");
    fGrid->SetHidden(true, &name);
    fGrid->SetHidden(true, &footer);
    EXPECT_EQ(Rectangle("cName"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Rectangle("fAge"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Rectangle("cAge"), (std::vector<double>{10, 32, 70, 160}));
}

TEST_F(ListBoxReferences, DataSourcesOfEachItemAreReadAndReplaced)
{
    ASSERT_EQ(RunInForm("$p:=Object get data source(*;\"lb\")\nResolve pointer($p;vSel;vT;vF)"), 0);
    ASSERT_EQ(RunInForm("$c:=Object get data source(*;\"cAge\")\nvAge:=$c->{2}"), 0);
    ASSERT_EQ(RunInForm("$f:=Object get data source(*;\"fAge\")\n$f->:=77"), 0);
    ASSERT_EQ(RunInForm("$n:=Object get data source(*;\"hName\")\nvHeaderNil:=Is null pointer($n)"), 0);
    EXPECT_EQ(h.Text("vSel"), "aSel");   // the selection array
    EXPECT_EQ(h.Real("vAge"), 40);
    EXPECT_EQ(h.Real("vTotal"), 77);      // the footer's variable
    EXPECT_FALSE(h.Bool("vHeaderNil"));   // the header's own variable

    // A column takes another array: the rows follow at the next
    // synchronisation (the shortest array now has 3 elements).
    ASSERT_EQ(RunInForm("Object set data source(*;\"cAge\";->aOther)\n"
                        "$c:=Object get data source(*;\"cAge\")\nvOther:=$c->{3}"),
              0);
    EXPECT_EQ(h.Real("vOther"), 9);
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->_GetRowsCount(), 3);
    VFormObjectRef age = Ref("cAge");

    // The same answers come straight from the list box; its own pointer is
    // the selection array's.
    VRefPtr<V8ZPointer> self = AdoptRef(fGrid->RetainSelfPointerByRef(nullptr));
    VRefPtr<V8ZPointer> column = AdoptRef(fGrid->RetainSelfPointerByRef(&age));
    ASSERT_TRUE(self && column);
    VString selfText, columnText;
    self->ToString(&h.Context(), selfText, false);
    column->ToString(&h.Context(), columnText, false);
    EXPECT_NE(selfText.ToStdString().find("aSel"), std::string::npos) << selfText.ToStdString();
    EXPECT_NE(columnText.ToStdString().find("aOther"), std::string::npos) << columnText.ToStdString();
}

TEST_F(ListBoxReferences, AColumnMethodSeesItsHeaderAsSelfForHeaderEvents)
{
    GiveColumnAMethod("cAge");
    VScriptRef* script = fGrid->GetColumnScript(VString("cAge"));
    ASSERT_NE(script, nullptr);
    auto self = [&](int32_t inEvent) {
        VRefPtr<V8ZPointer> pointer = AdoptRef(fGrid->RetainSelfPointer(script, inEvent));
        VString text;
        if (pointer)
            pointer->ToString(&h.Context(), text, false);
        return text.ToStdString();
    };
    VRefPtr<V8ZPointer> header;
    VDataSource* source = fGrid->GetColumn(2)->GetHeader()->GetVariable()->GetDataSource();
    header = AdoptRef(source->RetainSourcePointer());
    ASSERT_TRUE(header);
    VString headerText;
    header->ToString(&h.Context(), headerText, false);
    // onHeaderClick (42) and onAfterSort (30): the header's variable; the
    // other events the column's array.
    EXPECT_EQ(self(42), headerText.ToStdString());
    EXPECT_EQ(self(30), headerText.ToStdString());
    EXPECT_NE(self(4).find("aAges"), std::string::npos) << self(4);
    EXPECT_NE(self(20).find("aAges"), std::string::npos) << self(20);
    EXPECT_NE(self(42), self(4));
}

TEST_F(ListBoxReferences, EventsOfAColumnMethodAreItsOwn)
{
    GiveColumnAMethod("cAge");
    // A column with a method reads and changes its own events; one without
    // gives none and keeps none.
    ASSERT_EQ(RunInForm("Declare longint array(aAge;0)\nObject get events(*;\"cAge\";aAge)\n"
                        "Declare longint array(aName;0)\nObject get events(*;\"cName\";aName)\n"
                        "Declare longint array(aAdd;1)\naAdd{1}:=31\nObject set events(*;\"c@\";aAdd;1)\n"
                        "Declare longint array(aAfter;0)\nObject get events(*;\"cAge\";aAfter)\n"
                        "Object get events(*;\"cName\";aName)"),
              0);
    EXPECT_EQ(Longs("aAge"), (std::vector<int32_t>{4, 20}));
    EXPECT_TRUE(Longs("aName").empty());
    EXPECT_EQ(Longs("aAfter"), (std::vector<int32_t>{4, 20, 31}));
    EXPECT_TRUE(fGrid->GetColumn(2)->GetScriptFlags().IsSet(31));
    // A header's reference reports nothing and leaves the flags as they were.
    VFormObjectRef header = Ref("hAge");
    VBitField<64> flags;
    flags.Set(9);
    EXPECT_FALSE(fGrid->GetScriptFlags(flags, &header));
    EXPECT_TRUE(flags.IsSet(9));
    EXPECT_FALSE(flags.IsSet(4));
}

TEST_F(ListBoxReferences, GotoPageIsTheOnlyActionAListBoxKeeps)
{
    ASSERT_EQ(RunInForm("Object set action(*;\"lb\";\"gotoPage\")\nvOn:=Object get action ex(*;\"lb\")\n"
                        "Object set action(*;\"lb\";\"cancel\")\nvOff:=Object get action ex(*;\"lb\")"),
              0);
    EXPECT_EQ(h.Text("vOn"), "gotoPage");
    EXPECT_EQ(h.Text("vOff"), "");
    EXPECT_FALSE(fGrid->GetGridView()->GetGotoPage());
    // Without the action the list box exposes nothing and no state
    // changes it.
    V8ZActionUIStateCollection states;
    fGrid->IAH_GetExposedActions(states);
    EXPECT_TRUE(states.Empty());
    fGrid->SetEnabled(false);
    (void)states.Insert(VString("gotoPage"));
    states.Find(VString("gotoPage"))->second.State().SetEnabled(true);
    EXPECT_FALSE(fGrid->IAH_UpdateExposedActions(states));
    EXPECT_FALSE(fGrid->IsEnabled());

    ASSERT_EQ(RunInForm("Object set action(*;\"lb\";\"gotoPage\")"), 0);
    EXPECT_TRUE(fGrid->GetGridView()->GetGotoPage());
    // With it, the list box is enabled as the action's state says.
    V8ZActionUIStateCollection exposed;
    fGrid->IAH_GetExposedActions(exposed);
    EXPECT_NE(exposed.Find(VString("gotoPage")), exposed.End());
    EXPECT_TRUE(fGrid->IAH_UpdateExposedActions(states));
    EXPECT_TRUE(fGrid->IsEnabled());
    states.Find(VString("gotoPage"))->second.State().SetEnabled(false);
    EXPECT_TRUE(fGrid->IAH_UpdateExposedActions(states));
    EXPECT_FALSE(fGrid->IsEnabled());
}

TEST_F(ListBoxReferences, ScrollRequestsWaitForTheNextSynchronisation)
{
    ASSERT_EQ(h.Run("Declare text array(aNames;40)\nDeclare longint array(aAges;40)\nDeclare object array(aObjs;40)"),
              0);
    (void)fGrid->DoSynchronize(false);
    // A row of 0 and a header's reference queue nothing.
    ASSERT_EQ(RunInForm("Object set scroll position(*;\"lb\";0)\nObject set scroll position(*;\"hAge\";30)"), 0);
    EXPECT_EQ(fGrid->GetPendingOperationCount(), 0u);
    ASSERT_EQ(RunInForm("Object set scroll position(*;\"cAge\";30)"), 0);
    EXPECT_EQ(fGrid->GetPendingOperationCount(), 1u);
    EXPECT_EQ(fGrid->GetTopRow(), 1);
    (void)fGrid->DoSynchronize(false);
    EXPECT_GT(fGrid->GetTopRow(), 1);
    // Only the list box's own reference reads the position.
    ASSERT_EQ(RunInForm("Object get scroll position(*;\"lb\";vRow;vColumn)\n"
                        "vCRow:=-1\nvCColumn:=-1\nObject get scroll position(*;\"cAge\";vCRow;vCColumn)"),
              0);
    EXPECT_EQ(h.Real("vRow"), fGrid->GetTopRow());
    EXPECT_EQ(h.Real("vColumn"), 1);
    EXPECT_EQ(h.Real("vCRow"), 0);
    EXPECT_EQ(h.Real("vCColumn"), 0);

    // The grid's deferred scroll runs before the data step of the next
    // synchronisation: two lines up.
    const int32_t top = fGrid->GetTopRow();
    EXPECT_EQ(fGrid->ScrollAsync(kScrollUnit_Line, 0, -2), kGridCtl_Done);
    EXPECT_EQ(fGrid->GetTopRow(), top);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->GetTopRow(), top - 2);
}

TEST_F(ListBoxReferences, DescriptionsAndDisplayDumpsOfTheDesignatedItem)
{
    ASSERT_EQ(h.Run(R"(aObjs{1}:=Json parse("{\"valueType\":\"text\",\"value\":\"hi\"}"))"), 0);
    (void)fGrid->DoSynchronize(false);
    ASSERT_EQ(RunInForm(R"($d:=_8Z OBJECT Get description("fAge")
vFooterType:=$d.type
vFooterVar:=$d.dataSource
$l:=_8Z OBJECT Get description("lb")
vKind:=$l.listboxType
$x:=_8Z_Dump LBColumn Display(*;"cObj")
vCount:=$x.CellDisplayer.length
vFirst:=$x.CellDisplayer[0].valueType
$n:=_8Z_Dump LBColumn Display(*;"lb")
vNull:=($n=Null value)
$a:=_8Z_Dump LBColumn Display(*;"cAge")
vAgeNull:=($a=Null value))"),
              0);
    EXPECT_EQ(h.Text("vFooterVar"), "vTotal");
    EXPECT_EQ(h.Text("vKind"), "array");
    EXPECT_EQ(h.Real("vCount"), 5);
    EXPECT_EQ(h.Text("vFirst"), "text");
    EXPECT_TRUE(h.Bool("vNull"));
    EXPECT_TRUE(h.Bool("vAgeNull"));

    std::vector<VString> names;
    fGrid->GetSubObjectNames(names);
    std::vector<std::string> texts;
    for (const VString& n : names)
        texts.push_back(n.ToStdString());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"cName", "cAge", "cObj", "hName", "hAge", "hObj", "fName", "fAge", "fObj"}));
}

// The point (140, 75) of the form is in column 2, row 3 (below the 22
// pixel header, rows of 20).
TEST_F(ListBoxReferences, InformationAtAPoint)
{
    VJSONValue info;
    fGrid->GetInfoAt(140, 75, info);
    const VJSONObject* object = info.GetObject();
    ASSERT_NE(object, nullptr);
    auto number = [&](const char* inPath) {
        VJSONValue value;
        const VJSONObject* at = object;
        std::string path = inPath;
        const size_t dot = path.find('.');
        if (dot != std::string::npos) {
            VJSONValue inner;
            EXPECT_TRUE(at->GetProperty(VString(path.substr(0, dot).c_str()), inner)) << inPath;
            at = inner.GetObject();
            if (at == nullptr)
                return -1.0;
            EXPECT_TRUE(at->GetProperty(VString(path.substr(dot + 1).c_str()), value)) << inPath;
            return value.GetNumber();
        }
        EXPECT_TRUE(at->GetProperty(VString(inPath), value)) << inPath;
        return value.GetNumber();
    };
    EXPECT_EQ(number("mouseX"), 140);
    EXPECT_EQ(number("cell"), 2);
    EXPECT_EQ(number("row"), 3);
    EXPECT_EQ(number("cellRect.left"), 130);
    EXPECT_EQ(number("cellRect.top"), 10 + 22 + 40);
    EXPECT_EQ(number("cellRect.bottom"), 10 + 22 + 60);
    EXPECT_EQ(number("gridRect.right"), 270);
    EXPECT_EQ(number("rowRect.left"), 10);
    EXPECT_EQ(number("rowRect.right"), 270);
    EXPECT_EQ(number("rowRect.top"), 10 + 22 + 40);
}

// The user's columns come back with the form: widths, places, the footer
// strip hidden and, since the list box memorizes its value, the last sort.
TEST_F(ListBoxReferences, MemorizedGeometryComesBackWithTheForm)
{
    VFormObjectRef age = Ref("cAge"), footer = Ref("fAge");
    fGrid->GetColumn(1)->SetWidth(95);
    fGrid->MoveColumn(1, &age);
    fGrid->SetHidden(true, &footer);
    ASSERT_TRUE(fGrid->SortColumn(1, 2));   // cAge, now first, descending
    EXPECT_TRUE(fGrid->GetMemorizeValue());

    VRefPtr<VJSONObject> bag = AdoptRef(VFormGeometry::CreateBagFromFormContext(&fContext));
    (void)bag->SetProperty(VString("geometryStamp"), VJSONValue(3.0));
    VString text;
    ASSERT_EQ(VJSONWriter().StringifyObject(bag.Get(), text), VE_OK);
    EXPECT_NE(text.ToStdString().find("\"lb_headerName\":\"hAge\""), std::string::npos) << text.ToStdString();
    const std::string path = (std::filesystem::temp_directory_path() / "ovak-listbox-geometry.json").string();
    std::ofstream(path, std::ios::trunc) << text.ToStdString();
    VFile file(VFilePath(VString(path.c_str())));
    VRefPtr<VFormGeometry> geometry = AdoptRef(VFormGeometry::CreateFromFile(&file, 3));
    std::filesystem::remove(path);
    ASSERT_TRUE(geometry);

    VFormContext_runtime again{nullptr, nullptr, &h.Context()};
    again.SetInitialGeometry(geometry.Get());
    ASSERT_TRUE(again.LoadForm(fForm.Get()));
    auto* grid = dynamic_cast<VFormListBox*>(again.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> names;
    for (int32_t c = 1; c <= grid->GetColumnCount(); ++c)
        names.push_back(grid->GetColumn(c)->GetName().ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"cAge", "cName", "cObj"}));
    EXPECT_EQ(grid->GetColumn(2)->GetWidth(), 95);
    EXPECT_FALSE(grid->GetGridView()->IsColFootersShown());
    EXPECT_EQ(grid->GetColumn(1)->GetHeader()->GetSortOrder(), 2);
}

// The description carries the grid's settings; a transparent background
// writes "transparent" for both fills, and the goto-page action shows.
TEST_F(ListBoxReferences, DescriptionCarriesTheGridSettings)
{
    auto describe = [&]() { return AdoptRef(fGrid->RetainGridJSONDescription()); };
    auto textOf = [](const VJSONObject& inJSON, const char* inKey) {
        VString value;
        return inJSON.GetPropertyAsString(VString(inKey), value) ? value.ToStdString() : std::string("<none>");
    };
    auto flagOf = [](const VJSONObject& inJSON, const char* inKey) {
        VJSONValue value;
        return inJSON.GetProperty(VString(inKey), value) && value.IsTrue();
    };
    VRefPtr<VJSONObject> json = describe();
    EXPECT_TRUE(flagOf(*json, "memorizeValue"));
    EXPECT_TRUE(flagOf(*json, "showHeaders"));
    EXPECT_TRUE(flagOf(*json, "showFooters"));
    EXPECT_TRUE(flagOf(*json, "sortable"));
    EXPECT_FALSE(flagOf(*json, "singleClickEdit"));
    EXPECT_EQ(textOf(*json, "action"), "");
    EXPECT_EQ(textOf(*json, "truncateMode"), "none");
    EXPECT_EQ(textOf(*json, "rowFillSource"), "");
    EXPECT_NE(textOf(*json, "fill").find('#'), std::string::npos);
    EXPECT_NE(textOf(*json, "borderStyle"), "<none>");
    EXPECT_NE(textOf(*json, "scrollbarVertical"), "<none>");

    fGrid->GetGridView()->SetTransparentBack(true);
    fGrid->SetAutomaticActionEx(VString("gotoPage"));
    fGrid->GetGridView()->SetHGridVisible(false);
    json = describe();
    EXPECT_EQ(textOf(*json, "fill"), "transparent");
    EXPECT_EQ(textOf(*json, "alternateFill"), "transparent");
    EXPECT_EQ(textOf(*json, "horizontalLineStroke"), "transparent");
    EXPECT_EQ(textOf(*json, "action"), "gotoPage");
}

// Edit item through a column: a negative row is the arrays' current
// element, 0 the first shown row; the list box itself or a header edits
// nothing.
TEST_F(ListBoxReferences, EditItemFindsItsRowAndColumn)
{
    VFormObjectRef age = Ref("cAge"), self = Ref("lb"), header = Ref("hAge");
    fGrid->_SetCurrentPos(4, true);
    struct Case {
        int32_t row;
        int32_t editedRow;
    };
    for (const Case c : {Case{-1, 4}, Case{0, 1}, Case{2, 2}}) {
        ASSERT_TRUE(fGrid->EditListItem(c.row, &age)) << c.row;
        int32_t column = 0, row = 0;
        ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
        EXPECT_EQ(column, 2);
        EXPECT_EQ(row, c.editedRow) << c.row;
        EXPECT_EQ(fGrid->_GetCurrentPos(), c.editedRow);
    }
    (void)fGrid->RemoveFocusFromCol(2, false, false, true, false);
    EXPECT_FALSE(fGrid->EditListItem(2, &self));
    EXPECT_FALSE(fGrid->EditListItem(2, &header));
    EXPECT_FALSE(fGrid->IsCurEdited());
}

// Without a cell being edited, Select All selects every row (with
// onSelectionChange) and Clear asks the methods to delete the selected
// rows (onDeleteAction, only when rows are selected); copy is left to the
// data entry.
TEST_F(ListBoxReferences, StandardActionsWithoutAnEdit)
{
    auto events = [&](const char* inEvent) {
        const auto& trace = fGrid->GetTrace();
        return std::count(trace.begin(), trace.end(), std::string(inEvent));
    };
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->IAH_InvokeAction(VString("clear")));
    EXPECT_EQ(events("event 58"), 0);
    EXPECT_TRUE(fGrid->IAH_InvokeAction(VString("selectAll")));
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 5);
    EXPECT_EQ(events("event 31"), 1);
    EXPECT_TRUE(fGrid->IAH_InvokeAction(VString("clear")));
    EXPECT_EQ(events("event 58"), 1);
    EXPECT_FALSE(fGrid->IAH_InvokeAction(VString("copy")));
}

// A column inserted by the language takes the list box's default look: 120
// pixels wide within 10 and 32000, the grid's font for it and its header.
TEST_F(ListBoxReferences, AnInsertedColumnTakesTheDefaultLook)
{
    fGrid->GetGridView()->GetGridFont().SetSize(17);
    ASSERT_EQ(RunInForm("vHeader:=0\nInsert column(*;\"lb\";2;\"cNew\";aOther;\"hNew\";vHeader)"), 0);
    ASSERT_EQ(fGrid->GetColumnCount(), 4);
    const VGridColumn* column = fGrid->GetColumn(2);
    EXPECT_EQ(column->GetName(), VString("cNew"));
    EXPECT_EQ(column->GetWidth(), 120);
    EXPECT_EQ(column->GetMinWidth(), 10);
    EXPECT_EQ(column->GetMaxWidth(), 32000);
    VGridFont font, header;
    column->GetFont(font, 0);
    column->GetHeader()->GetFont(header);
    EXPECT_EQ(font.GetSize(), 17);
    EXPECT_EQ(header.GetSize(), 17);
}

// A column's choice list given by number comes from the lists of the
// form's database; a number no list has gives none.
TEST_F(ListBoxReferences, ChoiceListsByNumberComeFromTheDatabase)
{
    VRefPtr<VEnumManager> lists = AdoptRef(new VEnumManager);
    VRefPtr<VTree> colours = AdoptRef(new VTree(nullptr));
    (void)colours->NewChild(VString("red"), 1, nullptr);
    (void)colours->NewChild(VString("green"), 2, nullptr);
    lists->SetList(5, VString("Colours"), *colours);
    VEnumManager::SetManager(fGrid->GetDatabase(), lists.Get());
    VGridListDataProvider* provider = fGrid->GetColumn(1)->GetMainCellDisplayer()->GetOwnListDataProvider();
    provider->SetChoiceListID(fGrid->GetGridView(), 5);
    const int32_t reference = provider->GetChoiceListRef();
    VRefPtr<VTree> tree = AdoptRef(VTree::GetVTree(reference, nullptr));
    provider->SetChoiceListID(fGrid->GetGridView(), 6);
    const int32_t none = provider->GetChoiceListRef();
    VEnumManager::SetManager(fGrid->GetDatabase(), nullptr);
    ASSERT_NE(reference, 0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetChildCount(), 2u);
    EXPECT_EQ(none, 0);
}

// The mouse over a header or a footer shows that item's tip (the design's
// help tip with its expressions evaluated, or the text a method set); each
// is a tip of its own. Elsewhere the list box's tip shows, cut to 512
// characters.
TEST_F(ListBoxReferences, TipsOfHeadersFootersAndTheListBox)
{
    VToolTipManager& tips = VToolTipManager::Get();
    tips.Reset();
    tips.SetDelay(0);
    auto tipAt = [&](const VPoint& inPoint) {
        const void* item = fGrid->ShowTip(inPoint, inPoint);
        tips.Idle();
        return std::make_pair(item, tips.IsShown() ? tips.GetText().ToStdString() : std::string());
    };
    const VGridColumn* age = fGrid->GetColumn(2);
    ASSERT_EQ(RunInForm("vTotal:=7"), 0);
    // hAge spans x 130 to 190, y 10 to 32; the footers y 142 to 160.
    EXPECT_EQ(tipAt({150, 20}),
              std::make_pair(static_cast<const void*>(age->GetHeader()), std::string("Age in years")));
    EXPECT_EQ(tipAt({150, 150}), std::make_pair(static_cast<const void*>(age->GetFooter()), std::string("Sum 7")));
    EXPECT_EQ(tipAt({50, 20}).second, "");   // no tip on hName, none on the list box
    EXPECT_EQ(tipAt({50, 80}).second, "");

    const std::string longTip(600, 'x');
    // (Object set help tip acts in data entry only: the list box is told
    // straight.)
    VFormObjectRef header = Ref("hName"), self = Ref("lb");
    fGrid->SetTipText(VString("By name"), &header);
    fGrid->SetTipText(VString(longTip.c_str()), &self);
    ASSERT_EQ(RunInForm("vHeader:=Object get help tip(*;\"hAge\")\nvFooter:=Object get help tip(*;\"fAge\")\n"
                        "vOwn:=Object get help tip(*;\"lb\")"),
              0);
    EXPECT_EQ(h.Text("vHeader"), "Age in years");
    EXPECT_EQ(h.Text("vFooter"), "Sum 7");
    EXPECT_EQ(h.Text("vOwn"), longTip.substr(0, 512));
    EXPECT_EQ(tipAt({50, 20}).second, "By name");
    EXPECT_EQ(tipAt({50, 80}), std::make_pair(static_cast<const void*>(fGrid), longTip.substr(0, 512)));
    // A header without a tip shows the list box's.
    EXPECT_EQ(tipAt({210, 20}).second, longTip.substr(0, 512));
    tips.Reset();
}

// What the grid asks of its list box, from the form's database: a
// localised text (one without translation stays as it is), the font of a
// style sheet (a sheet's bold becomes the grid font's), plain and named
// display formats, the transparency of the grid's back and the mixed state
// of check boxes.
namespace {

class OneKeyStrings : public V8ZLocalizationManager {
public:
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        if (!inKey.EqualToString(VString("lb.name"), true))
            return false;
        outText = VString("Nom");
        return true;
    }
};

class DatabaseWithStrings : public V8ZDatabase {
public:
    V8ZLocalizationManager* GetLocalizationManager() const override { return fStrings.Get(); }
    VRefPtr<V8ZLocalizationManager> fStrings = AdoptRef<V8ZLocalizationManager>(new OneKeyStrings);
};

}   // namespace

TEST_F(ListBoxReferences, ServicesTheGridAsksOfItsListBox)
{
    DatabaseWithStrings database;
    VFormContext_runtime context{&database, nullptr, &h.Context()};
    ASSERT_TRUE(context.LoadForm(fForm.Get()));
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetDatabase(), &database);

    VString text;
    ASSERT_EQ(grid->ResolveStringResource(VString(":xliff:lb.name"), text), kGridCtl_Done);
    EXPECT_EQ(text, VString("Nom"));
    ASSERT_EQ(grid->ResolveStringResource(VString(":xliff:nothing"), text), kGridCtl_Done);
    EXPECT_EQ(text, VString(":xliff:nothing"));
    // A header shows the translation of its title.
    grid->GetColumn(1)->GetHeader()->SetTitle(VString(":xliff:lb.name"));
    (void)grid->DoSynchronize(true);
    VRecordingGraphicContext log;
    grid->DoPaint(log);
    EXPECT_NE(log.GetLog().find("Nom"), std::string::npos) << log.GetLog();
    EXPECT_EQ(log.GetLog().find("lb.name"), std::string::npos);

    VRefPtr<VStyleSheetManager> sheets = AdoptRef(new VStyleSheetManager_void(&database));
    sheets->SetStyleSheet(3, AdoptRef(new VStyleSheet(VString("Notes"), VString("DejaVu Serif"), 14, 1)).Get());
    VStyleSheetManager::SetManager(&database, sheets.Get());
    VGridFont font, unknown, automatic;
    font.SetStyleSheetId(3);
    (void)grid->GetGridView()->ResolveStyleSheet(font);
    unknown.SetStyleSheetId(4);
    automatic.SetStyleSheetId(3);
    automatic.SetAutomaticStyleSheet(1);
    double size = 0;
    int32_t style = 0;
    const int32_t unknownAnswer = grid->GetStyleInfo(unknown, text, size, style);
    const int32_t automaticAnswer = grid->GetStyleInfo(automatic, text, size, style);
    VStyleSheetManager::SetManager(&database, nullptr);
    EXPECT_EQ(font.GetFontName(), VString("DejaVu Serif"));
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.IsItalic());
    EXPECT_EQ(unknownAnswer, 0);
    EXPECT_EQ(automaticAnswer, 0);

    ASSERT_EQ(grid->TranslateFormat(VString("##0"), text), kGridCtl_Done);
    EXPECT_EQ(text, VString("##0"));
    if (V8ZDatabase* application = GetApplicationDatabase()) {
        VRefPtr<VFilterManager> filters = AdoptRef(new VFilterManager(application));
        ASSERT_GT(filters->AddFilter(VString("Money"), VString("###,##0.00")), 0);
        VFilterManager::SetFilterManager(application, filters.Get());
        ASSERT_EQ(grid->TranslateFormat(VString("|Money"), text), kGridCtl_Done);
        EXPECT_EQ(text, VString("###,##0.00"));
        VFilterManager::SetFilterManager(application, nullptr);
    }

    ASSERT_EQ(grid->SetTransparentBack(true), kGridCtl_Done);
    EXPECT_TRUE(grid->GetGridView()->IsTransparentBack());
    grid->SetMixedStateActivate(false);
    for (int32_t c = 1; c <= grid->GetColumnCount(); ++c)
        EXPECT_FALSE(grid->GetColumn(c)->GetMainCellDisplayer()->GetAllowMixedState()) << c;
}
