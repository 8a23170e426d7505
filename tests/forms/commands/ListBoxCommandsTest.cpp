// The list box commands run as method text in a running form: a button on
// the first page named like a column of the array list box on the second
// page, so the commands that take the first object of any kind find the
// button while those that take the first list box find the list box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "tests/forms/commands/PictureLibraryFixture.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

const char* kListBoxCommandsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "cAge":{"type":"button","text":"Age","left":300,"top":250,"width":80,"height":24}
}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel",
       "selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"},
         "footer":{"name":"fName"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"},
         "footer":{"name":"fAge","dataSource":"vTotal"}},
        {"name":"cNote","dataSource":"aNotes","width":40,"header":{"name":"hNote","text":"N"}}]}
}}]})";

const char* kEmptyForm = R"({"width":100,"height":100,"pages":[null,{"objects":{
 "bOnly":{"type":"button","text":"Only","left":10,"top":10,"width":80,"height":24}}}]})";

class ListBoxCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;5)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                        "aNames{4}:=\"Bea\"\naNames{5}:=\"Eve\"\n"
                        "Declare longint array(aAges;5)\naAges{1}:=30\naAges{2}:=40\naAges{3}:=20\naAges{4}:=50\n"
                        "aAges{5}:=10\nDeclare text array(aNotes;5)\nDeclare longint array(aScores;5)\nvTotal:=0"),
                  0);
        fForm = Load(kListBoxCommandsForm, fContext);
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
        // The list box is on the second page: it synchronises as it would
        // when shown.
        (void)fGrid->DoSynchronize(true);
    }
    VRefPtr<VJSONForm> Load(const char* inText, VFormContext_runtime& ioContext)
    {
        VJSONValue definition;
        EXPECT_EQ(VJSONImporter::ParseString(VString(inText), definition), VE_OK);
        VRefPtr<VJSONForm> form =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        EXPECT_TRUE(ioContext.LoadForm(form.Get()));
        return form;
    }
    int RunInForm(const std::string& inText, VFormContext_runtime* inForm = nullptr)
    {
        VFormContext_runtime& form = inForm != nullptr ? *inForm : fContext;
        form.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        form.PopFormEvent();
        return error;
    }
    std::vector<std::string> ColumnNames() const
    {
        std::vector<std::string> names;
        for (int32_t c = 1; c <= fGrid->GetColumnCount(); ++c)
            names.push_back(fGrid->GetColumn(c)->GetName().ToStdString());
        return names;
    }
    std::vector<std::string> Texts(const char* inName)
    {
        std::vector<std::string> out;
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || !IsArrayKind(cell->fKind))
            return out;
        for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
            VString s;
            (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
            out.push_back(s.ToStdString());
        }
        return out;
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

// The button "cAge" comes first in the form's order: the first-list-box
// commands pass over it, the first-object ones stop at it and do nothing.
TEST_F(ListBoxCommands, AButtonNamedLikeAColumnStopsOnlyTheFirstObjectCommands)
{
    ASSERT_EQ(RunInForm("vHeight:=List box get headers height(*;\"cAge\")\nvX:=20\nvY:=50\n"
                        "vC:=-7\nvR:=-7\nList box get cell position(*;\"cAge\";vX;vY;vC;vR)\n"
                        "vL:=-7\nvT:=-7\nvRt:=-7\nvB:=-7\n"
                        "List box get cell coordinates(*;\"cAge\";1;1;vL;vT;vRt;vB)\n"
                        "Declare text array(aObjs;2)\nList box get objects(*;\"cAge\";aObjs)"),
              0);
    EXPECT_EQ(h.Real("vHeight"), 22);
    EXPECT_EQ(h.Real("vC"), -7);
    EXPECT_EQ(h.Real("vR"), -7);
    for (const char* name : {"vL", "vT", "vRt", "vB"})
        EXPECT_EQ(h.Real(name), 0) << name;
    EXPECT_TRUE(Texts("aObjs").empty());

    // Through the list box's own name they answer.
    ASSERT_EQ(RunInForm("List box get cell coordinates(*;\"lb\";2;3;vL;vT;vRt;vB)\n"
                        "List box get objects(*;\"lb\";aObjs)"),
              0);
    EXPECT_EQ(h.Real("vL"), 10 + 120);
    EXPECT_EQ(h.Real("vT"), 10 + 22 + 2 * 20);
    EXPECT_EQ(h.Real("vRt"), 10 + 120 + 60);
    EXPECT_EQ(h.Real("vB"), 10 + 22 + 3 * 20);
    // Each column with its header and footer (a footer without a name in
    // the form gets one).
    EXPECT_EQ(Texts("aObjs"), (std::vector<std::string>{"cName", "hName", "fName", "cAge", "hAge", "fAge", "cNote",
                                                        "hNote", "Footer2"}));

    // The column display dump stops at the button too. The same column,
    // designated by its variable, is dumped once it holds objects.
    ASSERT_EQ(RunInForm("Declare object array(aAges;5)"), 0);
    (void)fGrid->DoSynchronize(false);
    ASSERT_EQ(RunInForm("$d:=_8Z_Dump LBColumn Display(*;\"cAge\")\nvDumpNull:=($d=Null value)\n"
                        "$v:=_8Z_Dump LBColumn Display(aAges)\nvVarNull:=($v=Null value)"),
              0);
    EXPECT_TRUE(h.Bool("vDumpNull"));
    EXPECT_FALSE(h.Bool("vVarNull"));
}

// The cell under a point (four parameters), 0 and 0 outside the cells; the
// pointer form gives the column's array.
TEST_F(ListBoxCommands, TheCellUnderAPointAndOutsideTheCells)
{
    struct Case {
        int x, y, column, row;
    } cases[] = {
        {20, 10 + 22 + 5, 1, 1},            // first row, first column
        {140, 10 + 22 + 45, 2, 3},          // third row, second column
        {5, 5, 0, 0},                       // outside the list box
        {20, 15, 0, 0},                     // in the header strip
        {20, 10 + 22 + 5 * 20 + 5, 0, 0},   // below the last row
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunInForm("vX:=" + std::to_string(c.x) + "\nvY:=" + std::to_string(c.y) +
                            "\nList box get cell position(*;\"lb\";vX;vY;vC;vR)"),
                  0);
        EXPECT_EQ(h.Real("vC"), c.column) << c.x << "," << c.y;
        EXPECT_EQ(h.Real("vR"), c.row) << c.x << "," << c.y;
    }
    // The current cell is the one last clicked; with a third output, a
    // pointer to its column's array.
    ASSERT_TRUE(fGrid->DoMouseDown(VPoint{140, 77}, 0, false));
    ASSERT_EQ(RunInForm("List box get cell position(*;\"lb\";vC;vR;vPtr)\nvAge:=vPtr->{3}"), 0);
    EXPECT_EQ(h.Real("vC"), 2);
    EXPECT_EQ(h.Real("vR"), 3);
    EXPECT_EQ(h.Real("vAge"), 20);
}

TEST_F(ListBoxCommands, ColumnsAreInsertedWithUniqueNamesAndVariablesOnly)
{
    ASSERT_EQ(RunInForm("vHead:=\"\"\nInsert column(*;\"lb\";2;\"cScore\";aScores;\"hScore\";vHead)\n"
                        "vCount:=Get number of columns(*;\"lb\")"),
              0);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"cName", "cScore", "cAge", "cNote"}));
    EXPECT_EQ(h.Real("vCount"), 4);
    ASSERT_NE(fGrid->GetColumn(2)->GetHeader()->GetVariable(), nullptr);
    EXPECT_NE(fGrid->GetColumn(2)->GetHeader()->GetVariable()->GetDataSource(), nullptr);

    // A name in use anywhere in the form (a header, a button) raises
    // -10534 and inserts nothing.
    for (const char* taken :
         {"\"hAge\";aScores;\"hNew\"", "\"cNew\";aScores;\"cAge\"", "\"cNew\";aScores;\"hNew\";vH;\"fName\""}) {
        const std::string text = std::string("Insert column(*;\"lb\";1;") + taken +
                                 (std::string(taken).find("fName") != std::string::npos ? ";vF)" : ";vH)");
        EXPECT_EQ(RunInForm(text), -10534) << taken;
        EXPECT_EQ(fGrid->GetColumnCount(), 4) << taken;
    }

    ASSERT_EQ(RunInForm("Insert column(*;\"lb\";5;\"cExpr\";aScores;\"hExpr\";vH)"), 0);
    ASSERT_EQ(fGrid->GetColumnCount(), 5);

    // A variable that is no array cannot be an array list box column.
    ASSERT_EQ(RunInForm("vPlain:=3\nInsert column(*;\"lb\";1;\"cPlain\";vPlain;\"hPlain\";vH)"), 0);
    EXPECT_EQ(fGrid->GetColumnCount(), 5);

    // Move, duplicate, remove.
    ASSERT_EQ(RunInForm("List box move column(*;\"cExpr\";1)\n"
                        "List box duplicate column(*;\"cNote\";2;\"cNote2\";aNotes;\"hNote2\";vH2)\n"
                        "Remove columns(*;\"lb\";4;2)\nList box last moved column(*;\"lb\";vFrom;vTo)"),
              0);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"cExpr", "cNote2", "cName", "cNote"}));
    EXPECT_EQ(h.Real("vFrom"), 5);
    EXPECT_EQ(h.Real("vTo"), 1);
}

// A header or footer variable given as an expression (or a literal) is
// accepted: the column is inserted and that header or footer gets no
// variable of its own, while a real variable still binds.
TEST_F(ListBoxCommands, HeaderAndFooterExpressionsInsertColumnsWithoutVariables)
{
    struct Case {
        const char* text;
        bool headerBound;
        bool footerBound;
    } cases[] = {
        {"Insert column(*;\"lb\";1;\"cE1\";aScores;\"hE1\";vHead+\"!\")", false, false},
        {"Insert column(*;\"lb\";1;\"cE2\";aScores;\"hE2\";\"title\";\"fE2\";vFoot)", false, true},
        {"Insert column(*;\"lb\";1;\"cE3\";aScores;\"hE3\";vHead;\"fE3\";1+2)", true, false},
        {"List box duplicate column(*;\"cName\";1;\"cE4\";aNames;\"hE4\";vHead+\"?\")", false, false},
    };
    int32_t count = fGrid->GetColumnCount();
    for (const Case& c : cases) {
        ASSERT_EQ(RunInForm(std::string("vHead:=\"h\"\nvFoot:=0\n") + c.text), 0) << c.text;
        ASSERT_EQ(fGrid->GetColumnCount(), ++count) << c.text;
        const VGridColumn* column = fGrid->GetColumn(1);
        const VGridVariable* header = column->GetHeader()->GetVariable();
        EXPECT_EQ(header != nullptr && header->GetDataSource() != nullptr, c.headerBound) << c.text;
        ASSERT_NE(column->GetFooter(), nullptr) << c.text;
        const VGridVariable* footer = column->GetFooter()->GetVariable();
        EXPECT_EQ(footer != nullptr && footer->GetDataSource() != nullptr, c.footerBound) << c.text;
    }
}

// The first column of a hierarchical list box holds the hierarchy.
TEST_F(ListBoxCommands, AHierarchicalListBoxKeepsItsFirstColumn)
{
    fGrid->GetGridView()->SetHierarchical(true);
    ASSERT_EQ(RunInForm("Insert column(*;\"lb\";1;\"cFirst\";aScores;\"hFirst\";vH)"), 0);
    EXPECT_EQ(fGrid->GetColumnCount(), 3);
    ASSERT_EQ(RunInForm("Insert column(*;\"lb\";2;\"cSecond\";aScores;\"hSecond\";vH)\n"
                        "List box move column(*;\"cNote\";1)\nRemove columns(*;\"lb\";1)"),
              0);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"cName", "cSecond", "cAge", "cNote"}));
}

TEST_F(ListBoxCommands, RowsAreCountedInsertedDeletedSelectedAndSorted)
{
    ASSERT_EQ(
        RunInForm("List box insert lines(*;\"lb\";0)\nvOK1:=OK\nList box insert lines(*;\"lb\";99;2)\n"
                  "vRows:=List box count of lines(*;\"lb\")\nList box delete lines(*;\"lb\";3;10)\n"
                  "vOK2:=OK\nvLeft:=List box count of lines(*;\"lb\")\n"
                  "List box delete lines(*;\"lb\";9)\nvOK3:=OK\nList box insert lines(*;\"nothing\";1)\nvOK4:=OK"),
        0);
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_EQ(h.Real("vRows"), 8);
    EXPECT_EQ(h.Real("vOK2"), 1);
    EXPECT_EQ(h.Real("vLeft"), 2);
    EXPECT_EQ(Texts("aNames"), (std::vector<std::string>{"", "Cleo"}));
    EXPECT_EQ(h.Real("vOK3"), 0);   // past the last row
    EXPECT_EQ(h.Real("vOK4"), 1);   // nothing matched

    ASSERT_EQ(RunInForm("List box insert lines(*;\"lb\";3;3)\naAges{1}:=5\naAges{2}:=4\naAges{3}:=3\n"
                        "aAges{4}:=2\naAges{5}:=1\nList box select lines(*;\"lb\";0;0)\n"
                        "List box select lines(*;\"lb\";2;2)\nList box select lines(*;\"lb\";4;1)"),
              0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 4);
    EXPECT_FALSE(fGrid->IsRowSelected(2));
    ASSERT_EQ(RunInForm("List box select lines(*;\"lb\";0;2)"), 0);
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 0);

    // Column 2 ascending by ">".
    ASSERT_EQ(RunInForm("List box sort multi(*;\"lb\";2;>)"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(Texts("aAges"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    ASSERT_EQ(RunInForm("List box sort multi(*;\"lb\";2;<)"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(Texts("aAges"), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

TEST_F(ListBoxCommands, HeightsGridLinesAndColumnCountsReadBack)
{
    ASSERT_EQ(
        RunInForm(
            "List box set headers height(*;\"lb\";30)\nvH:=List box get headers height(*;\"lb\")\n"
            "List box set footers height(*;\"cAge\";2;1)\nvF:=List box get footers height(*;\"lb\";1)\n"
            "Set row height(*;\"lb\";24)\nvR:=Get row height(*;\"lb\")\n"
            "Show grid(*;\"lb\";False;True)\nList box get grid(*;\"lb\";vHor;vVer)\n"
            "List box set static columns count(*;\"lb\";2)\nvStatic:=List box get static columns count(*;\"lb\")\n"
            "List box set locked columns count(*;\"lb\";1)\nvLocked:=List box get locked columns count(*;\"lb\")\n"
            "vNone:=List box get headers height(*;\"nothing\")"),
        0);
    EXPECT_EQ(h.Real("vH"), 30);
    EXPECT_EQ(h.Real("vF"), 2);
    EXPECT_EQ(h.Real("vR"), 24);
    EXPECT_FALSE(h.Bool("vHor"));
    EXPECT_TRUE(h.Bool("vVer"));
    EXPECT_EQ(h.Real("vStatic"), 2);
    EXPECT_EQ(h.Real("vLocked"), 1);
    EXPECT_EQ(h.Real("vNone"), 0);
    EXPECT_EQ(fGrid->GetGridView()->GetFixedColumnCount(), 2);

    // In a form without list boxes the setters still report that they ran.
    VFormContext_runtime other{nullptr, nullptr, &h.Context()};
    VRefPtr<VJSONForm> form = Load(kEmptyForm, other);
    ASSERT_EQ(RunInForm("OK:=0\nList box set static columns count(*;\"lb\";2)\nvOK:=OK\n"
                        "vStatic:=List box get static columns count(*;\"lb\")",
                        &other),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vStatic"), 0);
}

// Footer codes: 4 sum, 1 none; a calculation a column's type refuses
// raises an error and changes nothing.
TEST_F(ListBoxCommands, FooterCalculationsFollowTheLanguageCodes)
{
    ASSERT_EQ(RunInForm("List box set footer type(*;\"fAge\";4)\nvAge:=List box get footer type(*;\"cAge\")\n"
                        "vName:=List box get footer type(*;\"cName\")"),
              0);
    EXPECT_EQ(h.Real("vAge"), 4);
    EXPECT_EQ(h.Real("vName"), 1);
    EXPECT_EQ(fGrid->GetColumn(2)->GetFooter()->GetContentType(), VGridFooter::kFooter_Sum);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(h.Real("vTotal"), 150);
    // Every code reads back, whichever of the list box, the column and the
    // footer was named to set it and is named to read it.
    for (const char* set : {"lb", "cAge", "fAge"}) {
        for (int code : {2, 4, 9, 1}) {
            const std::string text = "List box set footer type(*;\"" + std::string(set) + "\";" + std::to_string(code) +
                                     ")\nvByColumn:=List box get footer type(*;\"cAge\")\n"
                                     "vByFooter:=List box get footer type(*;\"fAge\")";
            ASSERT_EQ(RunInForm(text), 0) << set << " " << code;
            EXPECT_EQ(h.Real("vByColumn"), code) << set << " " << code;
            EXPECT_EQ(h.Real("vByFooter"), code) << set << " " << code;
        }
    }
    // A sum over a text column.
    const int error = RunInForm("List box set footer type(*;\"fName\";4)");
    EXPECT_TRUE(error == 10 || error == 18) << error;
    EXPECT_EQ(fGrid->GetColumn(1)->GetFooter()->GetContentType(), VGridFooter::kFooter_Custom);
}

// Per-row arrays by type (an unknown type attaches font styles), and the
// row styles and colours read back through them.
TEST_F(ListBoxCommands, PerRowArraysStylesAndColours)
{
    ASSERT_EQ(RunInForm("Declare longint array(aStyles;5)\nDeclare longint array(aBack;5)\n"
                        "Declare longint array(aFore;5)\naStyles{3}:=-255\naBack{3}:=-255\n"
                        "List box set array(*;\"lb\";7;->aStyles)\nList box set array(*;\"lb\";1;->aBack)\n"
                        "List box set array(*;\"cAge\";0;->aFore)\n"
                        "List box set row font style(*;\"lb\";2;1)\nvStyle:=List box get row font style(*;\"lb\";2)\n"
                        "vNoStyle:=List box get row font style(*;\"lb\";3)\n"
                        "List box set row color(*;\"lb\";4;16711680;1)\n"
                        "List box set row color(*;\"cAge\";1;\"#00FF00\")\n"
                        "vBack:=List box get row color(*;\"lb\";4;1)\nvNoBack:=List box get row color(*;\"lb\";3;1)\n"
                        "vShown:=List box get row color(*;\"lb\";3;-1)\nvFore:=List box get row color(*;\"cAge\";1)\n"
                        "vPtr:=List box get array(*;\"lb\";2)\nvThrough:=vPtr->{2}"),
              0);
    VGridView* view = fGrid->GetGridView();
    ASSERT_NE(view->GetDataStyle(kGridStyle_FontFace), nullptr);
    EXPECT_EQ(view->GetDataStyle(kGridStyle_FontColor), nullptr);
    EXPECT_NE(view->GetDataStyle(kGridStyle_BackColor), nullptr);
    EXPECT_NE(fGrid->GetColumn(2)->GetDataStyle(kGridStyle_FontColor), nullptr);
    EXPECT_EQ(h.Real("vStyle"), 1);
    EXPECT_EQ(h.Real("vNoStyle"), -255);
    EXPECT_EQ(h.Real("vBack"), 0xFF0000);
    EXPECT_EQ(h.Real("vNoBack"), -255);
    // The row shows the list box's own background.
    EXPECT_EQ(h.Real("vShown"), view->GetBackgroundColor().Odd().GetAutoOrRGBValue());
    EXPECT_EQ(h.Real("vFore"), 0x00FF00);
    EXPECT_EQ(h.Real("vThrough"), 1);   // the pointer reaches the font style array

    // A colour text that is no colour, and transparent as a font colour,
    // raise toolbox error 3 and change nothing.
    for (const char* bad : {"\"nocolour\"", "\"\"", "\"transparent\""}) {
        EXPECT_NE(RunInForm(std::string("List box set row color(*;\"lb\";4;") + bad + ")"), 0) << bad;
        ASSERT_EQ(RunInForm("vBack:=List box get row color(*;\"lb\";4;1)"), 0);
        EXPECT_EQ(h.Real("vBack"), 0xFF0000) << bad;
    }
}

// Without a per-row array, setting a row's style or colour makes one sized
// to the rows; "no style" (-255) makes none.
TEST_F(ListBoxCommands, RowStylesWithoutAnArrayMakeOneSizedToTheRows)
{
    ASSERT_EQ(RunInForm("List box set row font style(*;\"lb\";3;-255)"), 0);
    VGridView* view = fGrid->GetGridView();
    EXPECT_EQ(view->GetDataStyle(kGridStyle_FontFace), nullptr);
    ASSERT_EQ(
        RunInForm("List box set row font style(*;\"lb\";2;1)\nvStyle:=List box get row font style(*;\"lb\";2)\n"
                  "vOther:=List box get row font style(*;\"lb\";1)\n"
                  "List box set row color(*;\"cAge\";1;\"#00FF00\")\nvFore:=List box get row color(*;\"cAge\";1)"),
        0);
    EXPECT_NE(view->GetDataStyle(kGridStyle_FontFace), nullptr);
    EXPECT_NE(fGrid->GetColumn(2)->GetDataStyle(kGridStyle_FontColor), nullptr);
    EXPECT_EQ(h.Real("vStyle"), 1);
    EXPECT_EQ(h.Real("vOther"), -255);   // the other rows of the new array have none
    EXPECT_EQ(h.Real("vFore"), 0x00FF00);
}

// The row control array is replaced by another array, never taken away
// by a nil pointer.
TEST_F(ListBoxCommands, TheRowControlArrayIsNeverTakenAwayByNil)
{
    ASSERT_EQ(RunInForm("Declare longint array(aControl;5)\nList box set array(*;\"lb\";3;->aControl)\n"
                        "Declare pointer(vNothing)\nList box set array(*;\"lb\";3;vNothing)"),
              0);
    EXPECT_NE(fGrid->GetGridView()->GetExtraProperties(), nullptr);
}

// Row colours read as CSS texts: a transparent background is named, a
// row without a colour, or no list box, gives opaque black.
TEST_F(ListBoxCommands, RowColoursReadAsTexts)
{
    ASSERT_EQ(RunInForm("Declare longint array(aBack;5)\nDeclare longint array(aFore;5)\n"
                        "List box set array(*;\"lb\";1;->aBack)\nList box set array(*;\"cAge\";0;->aFore)\n"
                        "List box set row color(*;\"lb\";4;16711680;1)\n"
                        "List box set row color(*;\"lb\";2;\"transparent\";1)\n"
                        "List box set row color(*;\"cAge\";1;\"#00FF00\")\n"
                        "v4:=List box get row color as string(*;\"lb\";4;1)\n"
                        "v2:=List box get row color as string(*;\"lb\";2;1)\n"
                        "v2Shown:=List box get row color as string(*;\"lb\";2;-1)\n"
                        "v2Font:=List box get row color as string(*;\"lb\";2)\n"
                        "v3:=List box get row color as string(*;\"lb\";3;1)\n"
                        "vFore:=List box get row color as string(*;\"cAge\";1)\n"
                        "vNone:=List box get row color as string(*;\"nothing\";1;1)"),
              0);
    EXPECT_EQ(h.Text("v4"), "#FF0000");
    EXPECT_EQ(h.Text("v2"), "transparent");
    EXPECT_EQ(h.Text("v2Shown"), "transparent");
    EXPECT_EQ(h.Text("v2Font"), "#000000");
    EXPECT_EQ(h.Text("v3"), "#000000");
    EXPECT_EQ(h.Text("vFore"), "#00FF00");
    EXPECT_EQ(h.Text("vNone"), "#000000");
}

TEST_F(ListBoxCommands, ColumnWidthsKeepTheirLimits)
{
    struct Case {
        const char* call;
        int width;
    } cases[] = {
        {"50;80;200", 80},     // below the minimum
        {"300;80;200", 200},   // above the maximum
        {"300;80;-1", 300},    // no maximum
        {"90", 90},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunInForm(std::string("Set column width(*;\"hAge\";") + c.call +
                            ")\nvW:=Get column width(*;\"cAge\";vMin;vMax)\nvSelf:=Get column width(*;\"lb\")"),
                  0);
        EXPECT_EQ(h.Real("vW"), c.width) << c.call;
        EXPECT_EQ(h.Real("vSelf"), 0) << c.call;
    }
    EXPECT_EQ(h.Real("vMin"), 80);
    EXPECT_EQ(h.Real("vMax"), -1);
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 120);   // another column
    ASSERT_EQ(RunInForm("Set column width(*;\"lb\";70)"), 0);
    for (int32_t c = 1; c <= 3; ++c)
        EXPECT_EQ(fGrid->GetColumn(c)->GetWidth(), 70) << c;
}

TEST_F(ListBoxCommands, RowHeightsOneByOneAndAutomaticLimits)
{
    ASSERT_EQ(
        RunInForm("List box set row height(*;\"lb\";2;40)\nvTwo:=List box get row height(*;\"lb\";2)\n"
                  "vOne:=List box get row height(*;\"lb\";1)\n"
                  "List box set auto row height(*;\"lb\";32;2;1)\nvMin:=List box get auto row height(*;\"lb\";32;1)\n"
                  "List box set auto row height(*;\"lb\";33;90;0)\nvMax:=List box get auto row height(*;\"lb\";33)\n"
                  "vOther:=List box get auto row height(*;\"lb\";7)"),
        0);
    EXPECT_EQ(h.Real("vTwo"), 40);
    EXPECT_EQ(h.Real("vOne"), 20);
    EXPECT_EQ(h.Real("vMin"), 2);
    EXPECT_EQ(h.Real("vMax"), 90);
    EXPECT_EQ(h.Real("vOther"), 0);
}

// Rows given their own heights are placed, found, drawn and scrolled by
// their tops: rows 20, 40, 20, 60 and 20 high under a 22-pixel header in a
// list box 150 high (128 for the rows).
TEST_F(ListBoxCommands, RowsOfTheirOwnHeightsArePlacedFoundDrawnAndScrolledByTheirTops)
{
    ASSERT_EQ(RunInForm("List box set row height(*;\"lb\";2;40)\nList box set row height(*;\"lb\";4;60)\n"
                        "List box get cell coordinates(*;\"lb\";1;3;vL;vT;vRt;vB)"),
              0);
    const int body = 10 + 22;
    EXPECT_EQ(h.Real("vT"), body + 60);
    EXPECT_EQ(h.Real("vB"), body + 80);
    struct Case {
        int y, row;
    } cases[] = {{body + 19, 1}, {body + 20, 2}, {body + 59, 2}, {body + 60, 3}, {body + 81, 4}, {body + 127, 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(
            RunInForm("vX:=20\nvY:=" + std::to_string(c.y) + "\nList box get cell position(*;\"lb\";vX;vY;vC;vR)"), 0);
        EXPECT_EQ(h.Real("vR"), c.row) << c.y;
    }
    // Row 5 starts below the view: it is not drawn, and showing it scrolls
    // until its bottom shows (row 3 at the top: 80 + 20 = 100 pixels).
    {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_NE(log.GetLog().find("Bea"), std::string::npos);
        EXPECT_EQ(log.GetLog().find("Eve"), std::string::npos);
    }
    ASSERT_EQ(RunInForm("Object set scroll position(*;\"lb\";5)"), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->GetTopRow(), 3);
    // The coordinates are those of the whole scrolled area; the point finds
    // the row where it shows now.
    ASSERT_EQ(RunInForm("List box get cell coordinates(*;\"lb\";1;5;vL;vT;vRt;vB)\n"
                        "vX:=20\nvY:=" +
                        std::to_string(body + 85) + "\nList box get cell position(*;\"lb\";vX;vY;vC;vR)"),
              0);
    EXPECT_EQ(h.Real("vT"), body + 140);
    EXPECT_EQ(h.Real("vR"), 5);
    {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_NE(log.GetLog().find("Eve"), std::string::npos);
        EXPECT_EQ(log.GetLog().find("Abe"), std::string::npos);
    }
    // Scrolling one line at a time stops at row 3, the last top row that
    // shows the last row whole.
    for (int i = 0; i < 3; ++i)
        fGrid->ScrollLinked(kScrollUnit_Line, 0, 1);
    EXPECT_EQ(fGrid->GetTopRow(), 3);
    fGrid->ScrollLinked(kScrollUnit_Line, 0, -5);
    EXPECT_EQ(fGrid->GetTopRow(), 1);
}

// Columns wider than the list box scroll sideways by pixels: columns of
// 200, 100 and 100 in a view 260 wide scroll up to 140; a locked first
// column stays where it is and the others pass beneath it.
TEST_F(ListBoxCommands, ColumnsWiderThanTheListBoxScrollSidewaysUnderTheLockedOnes)
{
    ASSERT_EQ(RunInForm("Set column width(*;\"cName\";200)\nSet column width(*;\"cAge\";100)\n"
                        "Set column width(*;\"cNote\";100)"),
              0);
    auto columnAt = [&](double inX) {
        int32_t column = 0, row = 0;
        (void)fGrid->FindCell(VPoint{inX, 40}, column, row);
        return column;
    };
    auto headerLine = [&](const char* inTitle) {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        for (const std::string& line : log.GetLines())
            if (line.find(std::string("\"") + inTitle + "\"") != std::string::npos && line.find("text-box") == 0)
                return line;
        return std::string();
    };
    // A wheel turn to the right scrolls one line (a row height) sideways.
    EXPECT_TRUE(fGrid->DoScrollWheel(-1, 0));
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 20);
    // Column 3 cut on the right comes into view by the least move, which
    // the widest scroll limits; column 1 then aligns its left edge.
    EXPECT_TRUE(fGrid->ShowColumn(3, false));
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 140);
    EXPECT_FALSE(fGrid->ShowColumn(3, false));
    EXPECT_EQ(columnAt(10 + 5), 1);
    EXPECT_EQ(columnAt(10 + 200), 3);
    EXPECT_EQ(headerLine("N").rfind("text-box 173,", 0), 0u) << headerLine("N");
    ASSERT_EQ(RunInForm("Object get scroll position(*;\"lb\";vRow;vColumn)"), 0);
    EXPECT_EQ(h.Real("vColumn"), 2);
    EXPECT_TRUE(fGrid->ShowColumn(1, true));
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 0);
    // A scroll request with a column brings it into view at the next
    // synchronisation.
    ASSERT_EQ(RunInForm("Object set scroll position(*;\"lb\";1;3)"), 0);
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 140);
    EXPECT_TRUE(fGrid->ShowColumn(1, true));
    // Editing a cell brings its column into view.
    ASSERT_TRUE(fGrid->EditCell(3, 1));
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 140);

    // Locked, column 1 stays in place: the 60 pixels beside it show the
    // others scrolled by 140, and a press there finds them.
    ASSERT_EQ(RunInForm("List box set locked columns count(*;\"lb\";1)"), 0);
    EXPECT_EQ(headerLine("Name").rfind("text-box 13,", 0), 0u) << headerLine("Name");
    EXPECT_EQ(headerLine("N").rfind("text-box 173,", 0), 0u) << headerLine("N");
    EXPECT_EQ(columnAt(10 + 5), 1);
    EXPECT_EQ(columnAt(10 + 199), 1);
    EXPECT_EQ(columnAt(10 + 210), 3);
    EXPECT_FALSE(fGrid->ShowColumn(1, true));
    // Wider columns' room taken back: all of them fit, nothing scrolls.
    ASSERT_EQ(RunInForm("Set column width(*;\"cName\";60)\nSet column width(*;\"cAge\";60)\n"
                        "Set column width(*;\"cNote\";60)"),
              0);
    (void)headerLine("N");
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 0);
}

// Automatic row heights: the rows are measured before they show, each as
// tall as its tallest automatic cell, and measured again when the column's
// data changes.
TEST_F(ListBoxCommands, AutomaticRowHeightsAreMeasuredBeforeTheRowsShow)
{
    ASSERT_EQ(RunInForm("aNames{2}:=\"one\"+Character of code(13)+\"two\"+Character of code(13)+\"three\"\n"
                        "Set list box info(*;\"cName\";31;1)"),
              0);
    (void)fGrid->DoSynchronize(false);
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    ASSERT_EQ(RunInForm("vOne:=List box get row height(*;\"lb\";1)\nvTwo:=List box get row height(*;\"lb\";2)"), 0);
    const double one = h.Real("vOne"), two = h.Real("vTwo");
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one + 15) << one << " " << two;
    // Row 3 starts below the taller row 2.
    ASSERT_EQ(RunInForm("List box get cell coordinates(*;\"lb\";1;3;vL;vT;vRt;vB)"), 0);
    EXPECT_EQ(h.Real("vT"), 10 + 22 + one + two);
    // A shorter text makes the row shorter at the next drawing.
    ASSERT_EQ(RunInForm("aNames{2}:=\"Abe\""), 0);
    (void)fGrid->DoSynchronize(false);
    fGrid->DoPaint(log);
    ASSERT_EQ(RunInForm("vTwo:=List box get row height(*;\"lb\";2)"), 0);
    EXPECT_EQ(h.Real("vTwo"), one);
}

// Header icons: a picture file drawn at the right or the left of the
// title (16 x 16 within the strip's 20 pixels), the title given the rest;
// an icon that does not load draws nothing.
TEST_F(ListBoxCommands, HeaderIconsAreDrawnBesideTheirTitles)
{
    const std::string icon = std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/Color_4.png";
    const std::string form = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","headerHeight":"22px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,
         "header":{"name":"hName","text":"Name","icon":")" +
                             icon + R"(","iconPlacement":"right"}},
        {"name":"cAge","dataSource":"aAges","width":60,
         "header":{"name":"hAge","text":"Age","icon":")" +
                             icon + R"(","iconPlacement":"left"}},
        {"name":"cNote","dataSource":"aNotes","width":60,
         "header":{"name":"hNote","text":"N","icon":"/no/such/picture.png"}}]}}}]})";
    VFormContext_runtime context{nullptr, nullptr, &h.Context()};
    VRefPtr<VJSONForm> loaded = Load(form.c_str(), context);
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    (void)grid->DoSynchronize(true);
    VRecordingGraphicContext log;
    grid->DoPaint(log);
    std::vector<std::string> images, titles;
    for (const std::string& line : log.GetLines()) {
        if (line.rfind("image ", 0) == 0)
            images.push_back(line.substr(line.find("dst="), line.find(" clip") - line.find("dst=")));
        if (line.rfind("text-box ", 0) == 0 && line.find("Name") != std::string::npos)
            titles.push_back(line.substr(0, line.find(" align")));
        if (line.rfind("text-box ", 0) == 0 && line.find("\"Age\"") != std::string::npos)
            titles.push_back(line.substr(0, line.find(" align")));
    }
    EXPECT_EQ(images, (std::vector<std::string>{"dst=111,13,16,16 alpha=1", "dst=133,13,16,16 alpha=1"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"text-box 13,11,95,20", "text-box 152,11,35,20"}));

    // A picture variable's icon follows the variable: none while it is
    // empty, drawn once it holds the picture.
    grid->GetColumn(3)->GetHeader()->SetIconSource(1);
    grid->GetColumn(3)->GetHeader()->SetIconNameId(VString("vIcon"));
    ASSERT_EQ(h.Run("Declare picture(vIcon)"), 0);
    auto countImages = [&] {
        VRecordingGraphicContext again;
        grid->DoPaint(again);
        int count = 0;
        for (const std::string& line : again.GetLines())
            count += line.rfind("image ", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(countImages(), 2);
    {
        std::ifstream file(icon, std::ios::binary);
        const std::vector<char> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        VPicture picture;
        ASSERT_EQ(picture.FromPtr(png.data(), png.size(), VString(".png")), VE_OK);
        VRefPtr<VDataSource> variable = AdoptRef(grid->CreateDataSourceVariable(1, VString("vIcon")));
        ASSERT_TRUE(variable);
        ASSERT_EQ(variable->SetVValue(&picture, 0), kDS_OK);
    }
    EXPECT_EQ(countImages(), 3);
}

// Header icons of the picture library, by a "pictlib:" URL or by number:
// drawn with the library's picture, following it as it is added and
// replaced; a number that is not one, or a picture the library lacks,
// draws nothing.
TEST_F(ListBoxCommands, HeaderIconsOfThePictureLibraryFollowTheLibrary)
{
    forms_test::LibraryFixture pictures;
    ASSERT_NE(pictures.Library(), nullptr);
    VPictureLibrary& library = *pictures.Library();
    int32_t id = 12;
    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Twelve"), pictures.Square(10, 10, VColor(200, 0, 0)), 0), VE_OK);
    const char* form = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","headerHeight":"22px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,
         "header":{"name":"hName","text":"Name","icon":"pictlib:12","iconPlacement":"right"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"}},
        {"name":"cNote","dataSource":"aNotes","width":60,
         "header":{"name":"hNote","text":"N","icon":"pictlib:1x","iconPlacement":"left"}}]}}}]})";
    VFormContext_runtime context{pictures.fDatabase.Get(), nullptr, &h.Context()};
    VRefPtr<VJSONForm> loaded = Load(form, context);
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    (void)grid->DoSynchronize(true);
    // The second header names picture 13 by number, which is not there yet.
    grid->GetColumn(2)->GetHeader()->SetIconSource(2);
    grid->GetColumn(2)->GetHeader()->SetIconNameId(VString("13"));
    grid->GetColumn(2)->GetHeader()->SetIconLocation(1);
    auto images = [&] {
        VRecordingGraphicContext log;
        grid->DoPaint(log);
        std::vector<std::string> out;
        for (const std::string& line : log.GetLines())
            if (line.rfind("image ", 0) == 0)
                out.push_back(line.substr(line.find("dst="), line.find(" alpha") - line.find("dst=")));
        return out;
    };
    // Right of "Name": 10 + 120 - 3 - 10 across, centred in the 20 pixels
    // of the title.
    EXPECT_EQ(images(), (std::vector<std::string>{"dst=117,16,10,10"}));
    // Drawn into an image: the library's colour where the icon is.
    {
        VImageGraphicContext image(300, 200);
        grid->DoPaint(image);
        const VColor pixel = image.GetPixel(121, 20);
        EXPECT_EQ(pixel.GetRed(), 200);
        EXPECT_EQ(pixel.GetGreen(), 0);
        EXPECT_EQ(pixel.GetBlue(), 0);
    }
    // Picture 13 added: the next drawing shows it left of "Age"; picture 12
    // replaced by a smaller one: drawn at its new size.
    id = 13;
    ASSERT_EQ(library.AddPicture(nullptr, id, VString("Thirteen"), pictures.Square(8, 4, VColor(0, 0, 200)), 0), VE_OK);
    ASSERT_EQ(library.UpdatePicture(nullptr, 12, pictures.Square(6, 6, VColor(0, 150, 0))), VE_OK);
    EXPECT_EQ(images(), (std::vector<std::string>{"dst=121,18,6,6", "dst=133,19,8,4"}));
    // Deleted from the library: no icon.
    ASSERT_EQ(library.DeletePicture(nullptr, nullptr, 13), VE_OK);
    EXPECT_EQ(images(), (std::vector<std::string>{"dst=121,18,6,6"}));
}

// Grid line colours: codes and CSS texts in, the variable's kind out.
TEST_F(ListBoxCommands, GridColoursReadBackAsCodesOrTexts)
{
    ASSERT_EQ(RunInForm("Set grid color(*;\"lb\";255;True;False)\nSet grid color(*;\"lb\";\"#00FF00\";False;True)\n"
                        "vH:=0\nvV:=\"\"\nList box get grid colors(*;\"lb\";vH;vV)\n"
                        "vNoneH:=\"\"\nvNoneV:=0\nList box get grid colors(*;\"nothing\";vNoneH;vNoneV)"),
              0);
    EXPECT_EQ(h.Real("vH"), 255);
    EXPECT_EQ(h.Text("vV"), "#00FF00");
    EXPECT_EQ(h.Text("vNoneH"), "#000000");
    EXPECT_EQ(h.Real("vNoneV"), 0);
    // An unreadable colour text changes nothing.
    EXPECT_NE(RunInForm("Set grid color(*;\"lb\";\"nocolour\";True;True)"), 0);
    EXPECT_EQ(fGrid->GetGridView()->GetHGridColor().GetAutoOrRGBValue(), 255);
}

// Every column in display order, through the list box's own name only.
TEST_F(ListBoxCommands, ColumnsReferenceFillsItsArraysPerColumn)
{
    ASSERT_EQ(RunInForm("Declare text array(aCols;0)\nDeclare text array(aHeads;0)\nDeclare pointer array(aVars;0)\n"
                        "Declare pointer array(aHeadVars;0)\nDeclare boolean array(aShown;0)\n"
                        "Declare pointer array(aStyles;0)\nDeclare text array(aFoots;0)\n"
                        "Get columns reference(*;\"lb\";aCols;aHeads;aVars;aHeadVars;aShown;aStyles;aFoots)\n"
                        "vOK:=OK\nvP:=aVars{2}\nvAge:=vP->{1}\nvCount:=Array length(aShown)\n"
                        "Get columns reference(*;\"cAge\";aCols;aHeads;aVars;aHeadVars;aShown;aStyles)\n"
                        "vForColumn:=Array length(aCols)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vAge"), 30);
    EXPECT_EQ(h.Real("vCount"), 3);
    EXPECT_EQ(h.Real("vForColumn"), 0);
    ASSERT_EQ(RunInForm("Get columns reference(*;\"lb\";aCols;aHeads;aVars;aHeadVars;aShown;aStyles;aFoots)"), 0);
    EXPECT_EQ(Texts("aCols"), (std::vector<std::string>{"cName", "cAge", "cNote"}));
    EXPECT_EQ(Texts("aHeads"), (std::vector<std::string>{"hName", "hAge", "hNote"}));
    EXPECT_EQ(Texts("aFoots"), (std::vector<std::string>{"fName", "fAge", "Footer2"}));
}

namespace {

// The shown grid rows: "[x]" a break ("-[x]" collapsed), "r" a data row.
std::string ShownRows(VFormListBox& inGrid)
{
    std::string out;
    for (int32_t r = 1; r <= inGrid.GetGridRowCount(); ++r) {
        if (!inGrid.IsGridRowShown(r))
            continue;
        if (!out.empty())
            out += ' ';
        out += inGrid.IsBreakRow(r) ? (inGrid._IsRowCollapsed(r) ? "-[]" : "[]") : "r";
    }
    return out;
}

}   // namespace

// Methods turn the hierarchy on with pointers to level arrays, read it
// back, and expand or collapse breaks at the next synchronisation.
TEST_F(ListBoxCommands, TheHierarchyIsSetReadAndExpandedByMethods)
{
    ASSERT_EQ(RunInForm("Declare text array(aLevel;5)\naLevel{1}:=\"A\"\naLevel{2}:=\"A\"\naLevel{3}:=\"B\"\n"
                        "aLevel{4}:=\"B\"\naLevel{5}:=\"B\"\nDeclare pointer array(aPtr;1)\naPtr{1}:=->aLevel\n"
                        "Set list box hierarchy(*;\"lb\";True;aPtr)\nvOK:=OK"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    (void)fGrid->DoSynchronize(true);
    ASSERT_TRUE(fGrid->IsHierarchical());
    EXPECT_EQ(ShownRows(*fGrid), "[] r r [] r r r");
    ASSERT_EQ(RunInForm("Declare pointer array(aBack;0)\nGet list box hierarchy(*;\"lb\";vOn;aBack)\n"
                        "vCount:=Array length(aBack)\n$p:=aBack{1}\nvThird:=$p->{3}"),
              0);
    EXPECT_TRUE(h.Bool("vOn"));
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(h.Text("vThird"), "B");

    // Queued: nothing changes before the list box synchronises.
    ASSERT_EQ(RunInForm("List box collapse(*;\"lb\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(ShownRows(*fGrid), "[] r r [] r r r");
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(ShownRows(*fGrid), "-[] -[]");
    // The break of data row 4 at level 1, then every break of level 1.
    ASSERT_EQ(RunInForm("List box expand(*;\"lb\";False;2;4;1)"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(ShownRows(*fGrid), "-[] [] r r r");
    ASSERT_EQ(RunInForm("List box expand(*;\"lb\";True;3;1)"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(ShownRows(*fGrid), "[] r r [] r r r");
    // Selecting the break of data row 4 at hierarchy column 1, then adding
    // the first one, then taking the second away.
    auto selected = [&](int32_t inDataRow) {
        const VFormGridTreeItem* item = fGrid->GetTreeRoot()->GetDataRowParent(inDataRow, 0);
        return item != nullptr && item->IsSelected();
    };
    ASSERT_EQ(RunInForm("OK:=0\nList box select break(*;\"lb\";4;1)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_TRUE(selected(4));
    EXPECT_FALSE(selected(1));
    ASSERT_EQ(RunInForm("List box select break(*;\"lb\";1;1;1)"), 0);
    EXPECT_TRUE(selected(1));
    EXPECT_TRUE(selected(4));
    ASSERT_EQ(RunInForm("List box select break(*;\"lb\";5;1;2)"), 0);
    EXPECT_TRUE(selected(1));
    EXPECT_FALSE(selected(4));

    // A required part missing: error 7, OK untouched, nothing queued.
    ASSERT_EQ(RunInForm("OK:=5\nList box collapse(*;\"lb\";True;2;4)"), 7);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(ShownRows(*fGrid), "[] r r [] r r r");
    // Arrays that cannot hold pointers: error 52 and OK 0.
    EXPECT_EQ(RunInForm("Declare longint array(aWrong;1)\nSet list box hierarchy(*;\"lb\";False;aWrong)"), 52);
    EXPECT_TRUE(fGrid->IsHierarchical());
    ASSERT_EQ(RunInForm("Set list box hierarchy(*;\"lb\";False)"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_FALSE(fGrid->IsHierarchical());
}

// Properties by number: the list box's or a column's, -1 or an empty text
// without a list box.
TEST_F(ListBoxCommands, PropertiesByNumberAreReadAndSetOnTheFirstListBox)
{
    ASSERT_EQ(RunInForm("vBefore:=Get list box info(*;\"lb\";31)\nSet list box info(*;\"lb\";31;1)\n"
                        "vAfter:=Get list box info(*;\"lb\";31)\nvNone:=Get list box info(*;\"nothing\";31)\n"
                        "vNoneText:=Get list box info(*;\"nothing\";19)\nvBeyond:=Get list box info(*;\"lb\";99)"),
              0);
    EXPECT_EQ(h.Real("vBefore"), 0);
    EXPECT_EQ(h.Real("vAfter"), 1);
    EXPECT_EQ(h.Real("vNone"), -1);
    EXPECT_EQ(h.Kind("vNoneText"), CV_StrUnicode);
    EXPECT_EQ(h.Text("vNoneText"), "");
    EXPECT_EQ(h.Real("vBeyond"), -1);
}

// The best size of a list box: its shown columns as wide as their widest
// cells or headers, its rows with the header and footer strips; a longer
// text widens it, a new row heightens it by a row, a hidden column leaves
// its width out, and a maximum width caps it.
TEST_F(ListBoxCommands, TheBestSizeOfAListBoxFollowsItsColumnsAndRows)
{
    auto best = [&](const std::string& inExtra = "") {
        EXPECT_EQ(RunInForm("Best object size(*;\"lb\";vW;vH" + inExtra + ")"), 0);
        return std::make_pair(h.Real("vW"), h.Real("vH"));
    };
    const auto [width, height] = best();
    EXPECT_GT(width, 0);
    EXPECT_EQ(height, 5 * 20 + 22);   // the footers of this list box do not show

    ASSERT_EQ(h.Run("aNames{2}:=\"Abe Abernathy-Longname the Third\""), 0);
    (void)fGrid->DoSynchronize(true);
    const auto [wider, same] = best();
    EXPECT_GT(wider, width);
    EXPECT_EQ(same, height);

    ASSERT_EQ(h.Run("Append to array(aNames;\"Fay\")\nAppend to array(aAges;60)\nAppend to array(aNotes;\"\")"), 0);
    (void)fGrid->DoSynchronize(true);
    EXPECT_EQ(best().second, height + 20);

    fGrid->GetColumn(1)->SetHidden(true);
    EXPECT_LT(best().first, wider);
    fGrid->GetColumn(1)->SetHidden(false);
    EXPECT_EQ(best(";50").first, 50);
}

// Rows hidden by the row control array take no room and are passed over:
// a page, a line, a row brought into view and the scroll position all
// count the shown rows. Twelve rows, 2 and 3 hidden, in a body of 100
// pixels: five rows of 20 show whole.
TEST_F(ListBoxCommands, PagingAndScrollingCountOnlyTheShownRows)
{
    const char* form = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lh":{"type":"listbox","left":10,"top":10,"width":200,"height":122,"dataSource":"aHSel","rowHeight":"20px",
       "headerHeight":"22px","rowControlSource":"aHHide",
       "columns":[{"name":"cH","dataSource":"aHRows","width":120,"header":{"name":"hH","text":"Row"}}]}
}}]})";
    ASSERT_EQ(h.Run("Declare longint array(aHRows;12)\nFor($i;1;12)\naHRows{$i}:=$i\nEnd for\n"
                    "Declare longint array(aHHide;12)\naHHide{2}:=1\naHHide{3}:=1"),
              0);
    VFormContext_runtime context{nullptr, nullptr, &h.Context()};
    VRefPtr<VJSONForm> loaded = Load(form, context);
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lh")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    (void)grid->DoSynchronize(true);

    auto key = [&](uint16_t inCode) {
        VKeyEvent event(kEventSub_KeyDown, VWindow(), 0, VString(), inCode, 0);
        bool handled = false;
        (void)grid->DoKeyDown(event, handled);
        return grid->GetTopRow();
    };
    auto scrollPosition = [&]() {
        EXPECT_EQ(RunInForm("Object get scroll position(*;\"lh\";vRow)", &context), 0);
        return h.Real("vRow");
    };
    auto showRow = [&](int inRow) {
        EXPECT_EQ(RunInForm("Object set scroll position(*;\"lh\";" + std::to_string(inRow) + ")", &context), 0);
        (void)grid->DoSynchronize(false);
        return grid->GetTopRow();
    };

    // Page Down: five shown rows on (1 4 5 6 7), row 8 at the top, which
    // is also the last top row (8 to 12 fill the body).
    EXPECT_EQ(key(121), 8);
    EXPECT_EQ(scrollPosition(), 8);
    EXPECT_EQ(key(121), 8);
    // Page Up: five shown rows back, to row 1 (never a hidden row).
    EXPECT_EQ(key(116), 1);
    // A line down goes from row 1 to row 4.
    grid->ScrollLinked(kScrollUnit_Line, 0, 1);
    EXPECT_EQ(grid->GetTopRow(), 4);
    grid->ScrollLinked(kScrollUnit_Line, 0, -1);
    EXPECT_EQ(grid->GetTopRow(), 1);
    // Row 7 already shows whole (the fifth shown row): nothing scrolls;
    // row 12 scrolls until it is the last shown.
    EXPECT_EQ(showRow(7), 1);
    EXPECT_EQ(showRow(12), 8);
    EXPECT_EQ(showRow(4), 4);
    // A hidden row cannot be brought into view.
    EXPECT_EQ(showRow(3), 4);
    // The cell under a point finds the shown row drawn there: the second
    // row of the body from the top row 4 is row 5.
    ASSERT_EQ(
        RunInForm("vX:=20\nvY:=" + std::to_string(10 + 22 + 25) + "\nList box get cell position(*;\"lh\";vX;vY;vC;vR)",
                  &context),
        0);
    EXPECT_EQ(h.Real("vR"), 5);
}
