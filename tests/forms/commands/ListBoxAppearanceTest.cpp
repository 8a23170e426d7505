// The object commands on a list box of a running form reach what their
// reference designates in it: the list box, a column, a header or a footer.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "designlists/VDesignLists.h"
#include "forms/model/EAutoStyleSheetType.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "platform/gui/VStyledTextEditView.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Page 0 is null, so the list box sits on page 1. The tests use its columns by position: 1 is
// cName, 2 is cFlag, 3 is cNote. The column names all start with "c", which the pattern "c@"
// relies on, and cNote has to stay last for the enterable test.
const char* kListBoxAppearanceForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":300,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":100,"header":{"name":"hName","text":"Name"}},
        {"name":"cFlag","dataSource":"aFlags","width":80,"header":{"name":"hFlag","text":"Flag"}},
        {"name":"cNote","dataSource":"aNotes","width":80,"header":{"name":"hNote","text":"Note"}}]}
}}]})";

// Each test gets a new harness, form and context, so a look set by one test does not reach the
// next. Commands go in as language text through RunInForm, and results come back three ways:
// language variables read from the harness, the grid's own objects, and the painted log.
class ListBoxAppearance : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The commands and the form runtime are
    // installed here because SetUp already runs language code and loads a form.
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        // The arrays are declared before the form loads, since the columns name them as data
        // sources. Only aFlags{1} is set to True; the second element keeps its default, which
        // gives the boolean column one row of each value.
        ASSERT_EQ(h.Run("Declare text array(aNames;2)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\n"
                        "Declare boolean array(aFlags;2)\naFlags{1}:=True\n"
                        "Declare text array(aNotes;2)\nDeclare boolean array(aSel;2)"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxAppearanceForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Looks"), nullptr, definition.GetObject()));
        // A failed ASSERT in SetUp ends it, and googletest then skips the test body, so the tests
        // can use fGrid without checking it for null.
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        // The cast gives null both when no object is called "lb" and when the object is of another
        // class; the next line catches both.
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
    }
    // Runs language text while a form event of fContext is current, so that references such as
    // (*;"cName") are looked up in this form. The error is returned instead of asserted here, so
    // the event is popped after a failing run too and pushes and pops stay paired. 0 means
    // success.
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    // Returns the drawing log of one full paint. The grid is synchronised first so that the paint
    // follows the current arrays and settings, and the recording context is new on each call, so
    // text from an earlier paint cannot satisfy a later search.
    std::string Painted()
    {
        (void)fGrid->DoSynchronize(true);
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        return log.GetLog();
    }
    VGridView& GridView() { return *fGrid->GetGridView(); }
    // Column numbers start at 1. The header is used without a null check, so the column must exist
    // and have one; the three columns of this form do. The font is a copy, and changing it leaves
    // the grid as it was.
    VGridFont HeaderFont(int32_t inColumn)
    {
        VGridFont font;
        fGrid->GetColumn(inColumn)->GetHeader()->GetFont(font);
        return font;
    }

    // Declared before fContext, which is built from the harness's context. Members are destroyed
    // in reverse order, so the form context goes before the form and the harness.
    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    // Borrowed from fContext, which found it by name; the fixture does not delete it.
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(ListBoxAppearance, ABooleanColumnFormattedWithTwoTextsShowsThem)
{
    // Checked before any format is set, so that finding the text later can only come from the
    // command.
    EXPECT_EQ(Painted().find("Yes"), std::string::npos);
    ASSERT_EQ(RunInForm("Set display format(*;\"cFlag\";\"Yes;No\")\nvFormat:=Get object format(*;\"cFlag\")"), 0);
    EXPECT_EQ(h.Text("vFormat"), "Yes;No");
    // aFlags holds True and then the default False, so the text before the ";" shows in row 1 and
    // the one after it in row 2.
    const std::string shown = Painted();
    EXPECT_NE(shown.find("Yes"), std::string::npos) << shown;
    EXPECT_NE(shown.find("No"), std::string::npos) << shown;
    // A text without ";" titles the check box; a text column takes it as
    // its text format.
    ASSERT_EQ(RunInForm("Set display format(*;\"cFlag\";\"Done\")\nvFormat:=Get object format(*;\"cFlag\")\n"
                        "Set display format(*;\"cName\";\"(Upper)\")\nvName:=Get object format(*;\"cName\")"),
              0);
    EXPECT_EQ(h.Text("vFormat"), "Done");
    EXPECT_EQ(h.Text("vName"), "(Upper)");
}

// Font styles are sums of flags: 5 is 1 for bold plus 4 for underline, so italic, which is 2, must
// stay off. The neighbouring header and the column under the changed header are read as well, to
// show that the style does not spread.
TEST_F(ListBoxAppearance, AHeadersFontStyleChangesThatHeaderOnly)
{
    ASSERT_EQ(RunInForm("Set object font style(*;\"hName\";5)\nvStyle:=Get font style(*;\"hName\")\n"
                        "vOther:=Get font style(*;\"hFlag\")"),
              0);
    EXPECT_EQ(h.Real("vStyle"), 5);
    EXPECT_EQ(h.Real("vOther"), 0);
    EXPECT_TRUE(HeaderFont(1).IsBold());
    EXPECT_TRUE(HeaderFont(1).IsUnderline());
    EXPECT_FALSE(HeaderFont(1).IsItalic());
    EXPECT_FALSE(HeaderFont(2).IsBold());
    VGridFont column;
    fGrid->GetColumn(1)->GetFont(column, 0);
    EXPECT_FALSE(column.IsBold()) << "the header only";
    // Through the list box every column and header takes it.
    ASSERT_EQ(RunInForm("Set object font style(*;\"lb\";2)"), 0);
    // Column 3 was not touched by the first command, so its italic style can only come from the
    // one given to the list box.
    EXPECT_TRUE(HeaderFont(3).IsItalic());
    fGrid->GetColumn(3)->GetFont(column, 0);
    EXPECT_TRUE(column.IsItalic());
}

TEST_F(ListBoxAppearance, AColumnsFontNameAndSizeStayItsOwn)
{
    ASSERT_EQ(RunInForm("Set object font size(*;\"cFlag\";17)\nSet font(*;\"cFlag\";\"DejaVu Serif\")\n"
                        "vSize:=Get font size(*;\"cFlag\")\nvName:=Get font(*;\"cFlag\")\n"
                        "vOtherSize:=Get font size(*;\"cName\")\nvHeaderName:=Get font(*;\"hFlag\")"),
              0);
    EXPECT_EQ(h.Real("vSize"), 17);
    EXPECT_EQ(h.Text("vName"), "DejaVu Serif");
    // Only compared with 17, because the form names no font size and the default is not fixed by
    // this test.
    EXPECT_NE(h.Real("vOtherSize"), 17);
    EXPECT_NE(h.Text("vHeaderName"), "DejaVu Serif") << "the header keeps its font";
    // Alignments: 4 right, 3 centre (language values).
    ASSERT_EQ(RunInForm("Set horizontal alignment(*;\"cName\";4)\nSet horizontal alignment(*;\"hName\";3)\n"
                        "vColumn:=Get object h just(*;\"cName\")\nvHeader:=Get object h just(*;\"hName\")"),
              0);
    EXPECT_EQ(h.Real("vColumn"), 4);
    EXPECT_EQ(h.Real("vHeader"), 3);
    VGridFont column;
    fGrid->GetColumn(1)->GetFont(column, 0);
    // The grid numbers alignments differently from the language: 4 set on the column is stored as
    // 2, and 3 set on the header as 1. Reading through the command converts back, which is why
    // both sides are checked.
    EXPECT_EQ(column.GetHAlignment(), 2);
    EXPECT_EQ(HeaderFont(1).GetHAlignment(), 1);
}

// In these calls -10000 leaves a colour as it is and -16 is the transparent colour. The flag is
// set by hand to false and then to true, because a command that forced one value would pass if
// only that starting state were tried.
TEST_F(ListBoxAppearance, OnlyTheBackgroundDecidesTheTransparency)
{
    GridView().SetTransparentBack(false);
    // Only an alternate background: the transparency stays.
    ASSERT_EQ(RunInForm("Set object colors(*;\"lb\";-10000;-10000;0x00FF0000)"), 0);
    EXPECT_FALSE(GridView().IsTransparentBack());
    GridView().SetTransparentBack(true);
    ASSERT_EQ(RunInForm("Set object colors(*;\"lb\";-10000;-10000;0x0000FF00)"), 0);
    EXPECT_TRUE(GridView().IsTransparentBack());
    // A background: transparent only for the transparent colour.
    ASSERT_EQ(RunInForm("Set object colors(*;\"lb\";-10000;0x00FFFFFF)"), 0);
    // The flag was true just before, so the opaque white background has to have cleared it.
    EXPECT_FALSE(GridView().IsTransparentBack());
    ASSERT_EQ(RunInForm("Set object colors(*;\"lb\";-10000;-16)"), 0);
    EXPECT_TRUE(GridView().IsTransparentBack());
    // A column's colours read back; a header has no background of its own.
    ASSERT_EQ(RunInForm("Set object colors(*;\"cName\";0x00FF0000;0x0000FF00;0x000000FF)\n"
                        "Get rgb colors(*;\"cName\";vText;vBack;vAlternate)\n"
                        "Get rgb colors(*;\"hName\";vHeaderText;vHeaderBack)"),
              0);
    // Colours are 0xRRGGBB numbers and come back unchanged. Three different pure colours are used
    // so that a mix-up between text, background and alternate background would show.
    EXPECT_EQ(h.Real("vText"), 0xFF0000);
    EXPECT_EQ(h.Real("vBack"), 0x00FF00);
    EXPECT_EQ(h.Real("vAlternate"), 0x0000FF);
    EXPECT_EQ(h.Real("vHeaderBack"), 0);
    const std::string shown = Painted();
    // The log writes a colour as red, green, blue and then opacity, so the text colour 0xFF0000
    // appears with a final FF.
    EXPECT_NE(shown.find("#FF0000FF"), std::string::npos) << "the column's texts in red\n" << shown;
}

// The two mixed states rule out other readings. With only cNote off the answer is 0, so it is not
// "any column is enterable"; with cName off and cNote on it is 1, so it is not "all columns are".
TEST_F(ListBoxAppearance, TheListBoxAnswersItsLastColumnsEnterableState)
{
    ASSERT_EQ(RunInForm("Set object enterable(*;\"cNote\";False)\nvBox:=Get enterable(*;\"lb\")\n"
                        "vName:=Get enterable(*;\"cName\")\nvHeader:=Get enterable(*;\"hName\")"),
              0);
    EXPECT_EQ(h.Real("vBox"), 0) << "the last column is not enterable";
    EXPECT_EQ(h.Real("vName"), 1);
    EXPECT_EQ(h.Real("vHeader"), 0) << "a header answers false";
    ASSERT_EQ(RunInForm("Set object enterable(*;\"cName\";False)\nSet object enterable(*;\"cNote\";True)\n"
                        "vBox:=Get enterable(*;\"lb\")"),
              0);
    EXPECT_EQ(h.Real("vBox"), 1) << "even when another column differs";
    ASSERT_EQ(RunInForm("Set object enterable(*;\"lb\";False)"), 0);
    for (int32_t c = 1; c <= 3; ++c)
        EXPECT_FALSE(fGrid->GetColumn(c)->IsEnterable()) << c;
    // Entry filters: the list box sets every column's, a column its own.
    ASSERT_EQ(RunInForm("Set entry filter(*;\"lb\";\"&9\")\nSet entry filter(*;\"cName\";\"&A\")\n"
                        "vName:=Get filter(*;\"cName\")\nvNote:=Get filter(*;\"cNote\")"),
              0);
    // The list box's filter was set first and then replaced on cName alone. In the opposite order
    // the list box's "&9" would overwrite the column's "&A".
    EXPECT_EQ(h.Text("vName"), "&A");
    EXPECT_EQ(h.Text("vNote"), "&9");
}

TEST_F(ListBoxAppearance, AChoiceListGoesToTheFirstMatchingColumnOnly)
{
    // The language code refers to these trees by number only, so the two pointers must keep them
    // alive until the run and the comparisons are over.
    VRefPtr<VTree> choices(new VTree(), false), required(new VTree(), false);
    const std::string code = "vChoices:=" + std::to_string(choices->GetTreeRef()) +
                             "\nvRequiredList:=" + std::to_string(required->GetTreeRef()) + "\n";
    // "c@" matches all three columns. Kind 0, the choice list, is read from the first and second
    // match, and kind 1, the required list, from the third, which shows that one stops at the
    // first match and the other does not.
    ASSERT_EQ(RunInForm(code + "Object set list ref(*;\"c@\";0;vChoices)\nvFirst:=Object get list ref(*;\"cName\";0)\n"
                               "vSecond:=Object get list ref(*;\"cFlag\";0)\n"
                               "Object set list ref(*;\"c@\";1;vRequiredList)\n"
                               "vRequired:=Object get list ref(*;\"cNote\";1)\n"
                               "Object set list ref(*;\"cFlag\";0;99999)\nvNone:=Object get list ref(*;\"cFlag\";0)"),
              0);
    EXPECT_EQ(h.Real("vFirst"), choices->GetTreeRef());
    EXPECT_EQ(h.Real("vSecond"), 0);
    EXPECT_EQ(h.Real("vRequired"), required->GetTreeRef()) << "the required list goes to every match";
    EXPECT_EQ(h.Real("vNone"), 0) << "a reference that names no list leaves none";
}

// A style sheet set on a header stays that header's; set on the list box
// every column, header and footer takes it. An automatic sheet replaces a
// numbered one.
TEST_F(ListBoxAppearance, StyleSheetsGoToWhatTheReferenceDesignates)
{
    VRefPtr<VStyleSheetManager> manager = AdoptRef(new VStyleSheetManager);
    // The sheet is registered under the number 4 and the name "Big". The command takes the name,
    // while the header's font keeps the number, as checked further down.
    manager->SetStyleSheet(
        4, VRefPtr<VStyleSheet>(AdoptRef(new VStyleSheet(VString("Big"), VString("DejaVu Serif"), 30, 1))).Get());
    VStyleSheetManager::SetManager(nullptr, manager.Get());
    const int error =
        RunInForm("Object set style sheet(*;\"hFlag\";\"Big\")\nvHeader:=Object get style sheet(*;\"hFlag\")\n"
                  "vOther:=Object get style sheet(*;\"hName\")\nvColumn:=Object get style sheet(*;\"cFlag\")");
    // The manager is shared state, so it is taken out before the error is asserted; a failing
    // ASSERT leaves the test at once and would skip this line.
    VStyleSheetManager::SetManager(nullptr, nullptr);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Text("vHeader"), "Big");
    // The others keep the automatic sheet of the default look.
    EXPECT_EQ(h.Text("vOther"), "__automatic__");
    EXPECT_EQ(h.Text("vColumn"), "__automatic__");
    EXPECT_EQ(HeaderFont(2).GetStyleSheetId(), 4);

    ASSERT_EQ(RunInForm("Object set style sheet(*;\"lb\";\"__automatic_main_text__\")\n"
                        "vHeader:=Object get style sheet(*;\"hFlag\")\nvColumn:=Object get style sheet(*;\"cNote\")"),
              0);
    EXPECT_EQ(h.Text("vHeader"), "__automatic_main_text__");
    EXPECT_EQ(h.Text("vColumn"), "__automatic_main_text__");
    // -1 means that no numbered sheet is left: the 4 set on this header earlier is gone, and the
    // automatic sheet is kept in a separate field of the font.
    EXPECT_EQ(HeaderFont(2).GetStyleSheetId(), -1);
    EXPECT_EQ(HeaderFont(2).GetAutomaticStyleSheet(), int32_t(kAutoStyleSheet_Main));
}

// Lists by name go to every matching column and read back from the first;
// a text of a column's excluded list is refused by its cell editor.
TEST_F(ListBoxAppearance, ListsByNameAndTheExcludedListReachTheColumns)
{
    // The manager gives the form two named lists: number 7 with the single text "Zed", used as an
    // excluded list, and number 8, used as a choice list.
    VRefPtr<VEnumManager> lists = AdoptRef(new VEnumManager);
    VRefPtr<VTree> banned = AdoptRef(new VTree(nullptr));
    (void)banned->NewChild(VString("Zed"), 1, nullptr);
    lists->SetList(7, VString("Banned"), *banned);
    VRefPtr<VTree> colours = AdoptRef(new VTree(nullptr));
    (void)colours->NewChild(VString("red"), 1, nullptr);
    lists->SetList(8, VString("Colours"), *colours);
    VEnumManager::SetManager(fGrid->GetDatabase(), lists.Get());
    // A call without a kind means the choice list. That is why cNote gets "Colours" as its
    // choices, and why cName, which was given only an excluded list of kind 2, answers an empty
    // name.
    const int error =
        RunInForm("Object set list name(*;\"cName\";2;\"Banned\")\nObject set list name(*;\"cNote\";\"Colours\")\n"
                  "vExcluded:=Object get list name(*;\"cName\";2)\nvChoice:=Object get list name(*;\"cNote\")\n"
                  "vNone:=Object get list name(*;\"cName\")\nvRef:=Object get list ref(*;\"cName\";2)\n"
                  "Object set list name(*;\"cName\";9;\"Banned\")\nvStill:=Object get list name(*;\"cName\";2)");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(h.Text("vExcluded"), "Banned");
    EXPECT_EQ(h.Text("vChoice"), "Colours");
    EXPECT_EQ(h.Text("vNone"), "");
    EXPECT_NE(h.Real("vRef"), 0);
    EXPECT_EQ(h.Text("vStill"), "Banned") << "a kind past 2 changes nothing";
    // The column keeps the list's number, 8, and not the name that the command was given.
    EXPECT_EQ(fGrid->GetColumn(3)->GetMainCellDisplayer()->GetChoiceListID(), 8);

    // The lists stay installed during the editing, since leaving the cell checks the typed text
    // against the excluded list. Cell 1 of column 1 holds "Cleo" at this point.
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    ASSERT_NE(fGrid->GetCellEditor(), nullptr);
    VStyledTextEditView* editor = fGrid->GetCellEditor()->GetTextEditor();
    editor->Select(0, -1);
    ASSERT_TRUE(editor->TypeText(VString("Zed")));
    EXPECT_FALSE(fGrid->RemoveFocusFromCol(1, true, false, false, true)) << "an excluded text is no value";
    // The same editor is used again, so a refusal has to leave it open with the text still in it.
    // Selecting everything makes "Ada" replace "Zed" instead of being added to it.
    editor->Select(0, -1);
    ASSERT_TRUE(editor->TypeText(VString("Ada")));
    EXPECT_TRUE(fGrid->RemoveFocusFromCol(1, true, false, false, true));
    VEnumManager::SetManager(fGrid->GetDatabase(), nullptr);
    // Reads the array itself, to show that the accepted text went past the editor into the data.
    // No form event is needed, because the code names no form object.
    ASSERT_EQ(h.Run("vFirst:=aNames{1}"), 0);
    EXPECT_EQ(h.Text("vFirst"), "Ada");
}

// Built-in display formats (one character, the code plus 100) go to date,
// time and picture columns by their kind; a number column given a time
// format shows times; a picture code goes through the grid's modes and
// reads back as its code.
TEST_F(ListBoxAppearance, BuiltInFormatsOfDateTimeAndPictureColumns)
{
    // The fixture's form has no date, number or picture column, so this test declares its own
    // arrays and loads a second form over the same harness.
    ASSERT_EQ(h.Run("Declare date array(aDates;2)\nDeclare longint array(aSecs;2)\naSecs{1}:=3600\n"
                    "Declare picture array(aPics;2)"),
              0);
    const char* form = R"({"width":400,"height":300,"pages":[null,{"objects":{
     "lb2":{"type":"listbox","left":10,"top":10,"width":300,"height":150,"dataSource":"aSel2","rowHeight":"20px",
       "columns":[{"name":"cDate","dataSource":"aDates","width":80},{"name":"cSecs","dataSource":"aSecs","width":80},
                  {"name":"cPic","dataSource":"aPics","width":80}]}}}]})";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
    VRefPtr<VJSONForm> other =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Kinds"), nullptr, definition.GetObject()));
    VFormContext_runtime context{nullptr, nullptr, &h.Context()};
    ASSERT_TRUE(context.LoadForm(other.Get()));
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lb2")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    // The event is pushed on the second context by hand, because RunInForm would use fContext,
    // whose form has no cDate, cSecs or cPic.
    context.PushFormEvent(1, nullptr);
    // 103: date code 3; 102 on a longint: time code 2; 119: picture code 3.
    const int error = h.Run("Set display format(*;\"cDate\";Character of code(103))\nSet display "
                            "format(*;\"cSecs\";Character of code(102))\n"
                            "Set display format(*;\"cPic\";Character of code(119))\nvDate:=Code of character(Get "
                            "object format(*;\"cDate\"))\n"
                            "vPic:=Code of character(Get object format(*;\"cPic\"))\n"
                            "Set display format(*;\"cDate\";\"not a code\")\n"
                            "vKept:=Code of character(Get object format(*;\"cDate\"))");
    context.PopFormEvent();
    ASSERT_EQ(error, 0);
    VGridFormat format;
    grid->GetColumn(1)->GetFormat(format, 0);
    EXPECT_EQ(format.GetDateFormat(), 3);
    // The command was given character 103, and the code is read back without the added 100.
    EXPECT_EQ(h.Real("vDate"), 3);
    EXPECT_EQ(h.Real("vKept"), 3) << "a text is no date format";
    grid->GetColumn(2)->GetFormat(format, 0);
    EXPECT_EQ(format.GetTimeFormat(), 2);
    // aSecs is a longint array, so the time format has to change the kind the column's data source
    // reports as well as the format; 5 is the kind expected for times.
    EXPECT_EQ(grid->GetColumn(2)->GetDataSource()->GetDesignKind(), 5);
    grid->GetColumn(3)->GetFormat(format, 0);
    // The grid keeps its own picture mode, here 1, and the language reads 4 for it, so neither
    // number equals the 119 that was sent.
    EXPECT_EQ(format.GetPictureFormat(), 1);
    EXPECT_EQ(h.Real("vPic"), 4);
}

// The title of a header designated by name; the list box and its columns
// have none and take none. The header shows its new title.
TEST_F(ListBoxAppearance, HeaderTitlesByReference)
{
    ASSERT_EQ(RunInForm("Button text(*;\"hFlag\";\"Done\")\nvTitle:=Get button text(*;\"hFlag\")\n"
                        "vOther:=Get button text(*;\"hName\")\nvColumn:=Get button text(*;\"cName\")"),
              0);
    EXPECT_EQ(h.Text("vTitle"), "Done");
    EXPECT_EQ(h.Text("vOther"), "Name");
    EXPECT_EQ(h.Text("vColumn"), "");
    const std::string shown = Painted();
    EXPECT_NE(shown.find("Done"), std::string::npos) << shown;
    // "Flag" was the title of this header alone, so its absence shows that the new title replaced
    // the old one in the drawing too.
    EXPECT_EQ(shown.find("Flag"), std::string::npos) << shown;
    // Unlike a font style or a style sheet, a title given to the list box is not passed on to its
    // headers, so hNote keeps the text from the form.
    ASSERT_EQ(RunInForm("Button text(*;\"lb\";\"All\")\nvNote:=Get button text(*;\"hNote\")"), 0);
    EXPECT_EQ(h.Text("vNote"), "Note");
}
