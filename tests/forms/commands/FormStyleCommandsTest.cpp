// The colour, font, style sheet and alignment commands run as method text
// in a running form loaded from JSON; the test reads the objects' records
// back and draws them into the recording context.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "designlists/VDesignLists.h"
#include "forms/runtime/VFormColorParams.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VStyledText.h"
#include "values/LegacyColors8Z.h"

using namespace ovak;

namespace {

const char* kFormStyleCommandsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "lTitle":{"type":"text","text":"Hello","left":10,"top":10,"width":120,"height":20},
 "lOther":{"type":"text","text":"Other","left":10,"top":40,"width":120,"height":20},
 "bOk":{"type":"button","text":"OK","left":150,"top":10,"width":80,"height":24},
 "vName":{"type":"input","dataSource":"vName","left":150,"top":40,"width":120,"height":20},
 "rBox":{"type":"rectangle","left":10,"top":80,"width":50,"height":40,"fill":"#FFFF00"}
}}]})";

bool Contains(const std::vector<std::string>& inLines, const std::string& inPart)
{
    for (const std::string& line : inLines)
        if (line.find(inPart) != std::string::npos)
            return true;
    return false;
}

class FormStyleCommands : public ::testing::Test {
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
        ASSERT_EQ(fHarness.Run("vName:=\"\""), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kFormStyleCommandsForm), definition), VE_OK);
        fDefinition = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Styles"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fForm.LoadForm(fDefinition.Get()));
    }
    void TearDown() override { VStyleSheetManager::SetManager(nullptr, nullptr); }
    int RunInForm(const std::string& inText)
    {
        fForm.PushFormEvent(1, nullptr);
        const int error = fHarness.Run(inText);
        fForm.PopFormEvent();
        return error;
    }
    VFormObject_runtime& Object(const char* inName)
    {
        VFormObject_runtime* object = fForm.FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    const VLayoutObjectDrawingSpec& Drawing(const char* inName)
    {
        obj* record = *Object(inName).GetRecord();
        if (auto* r = dynamic_cast<texte*>(record))
            return r->drawing;
        if (auto* r = dynamic_cast<rectobj*>(record))
            return r->drawing;
        return dynamic_cast<lienobj&>(*record).drawing;
    }
    const VLayoutObjectFontSpec& Font(const char* inName)
    {
        obj* record = *Object(inName).GetRecord();
        if (auto* r = dynamic_cast<texte*>(record))
            return r->font;
        return dynamic_cast<lienobj&>(*record).font;
    }
    std::vector<std::string> DrawLabel(const char* inName)
    {
        VRecordingGraphicContext log;
        static_cast<VFormObject_StaticText&>(Object(inName)).DoPaint(log, false);
        return log.GetLines();
    }

    std::string fOtherFont;
    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fDefinition;
    VFormContext_runtime fForm{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

// Codes and CSS texts both set colours; an empty text keeps a colour, a
// missing alternate follows the background, and the drawing shows them.
TEST_F(FormStyleCommands, ColoursByCodeOrCSSTextShowInTheDrawing)
{
    ASSERT_EQ(RunInForm("Set object colors(*;\"l@\";16711680;\"#0000FF\")"), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), 0xFF0000);
    EXPECT_EQ(Drawing("lOther").GetFillColor().To8ZLongColor(), 0x0000FF);
    const std::vector<std::string> lines = DrawLabel("lTitle");
    EXPECT_TRUE(Contains(lines, "fill-rect 10,10,120,20 color=#0000FFFF")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "#FF0000FF")) << ::testing::PrintToString(lines);

    // Empty texts keep both backgrounds.
    ASSERT_EQ(RunInForm("Set object colors(*;\"lTitle\";\"green\";\"\";\"\")"), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), 0x008000);
    EXPECT_EQ(Drawing("lTitle").GetFillColor().To8ZLongColor(), 0x0000FF);

    // Transparent stops a label's and a rectangle's fill; a text output
    // reads "transparent", a numeric one the code.
    ASSERT_EQ(RunInForm("Set object colors(*;\"rBox\";16711680;\"transparent\")\n"
                        "Set object colors(*;\"lTitle\";-10000;\"transparent\")\n"
                        "vBack:=\"\"\nvFore:=\"\"\nGet rgb colors(*;\"rBox\";vFore;vBack;vAlt)"),
              0);
    EXPECT_EQ(fHarness.Text("vFore"), "#FF0000");
    EXPECT_EQ(fHarness.Text("vBack"), "transparent");
    EXPECT_EQ(fHarness.Real("vAlt"), formcmd::kColor_Transparent);
    EXPECT_EQ(Drawing("rBox").GetFillMode(), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), 0x008000);   // -10000 keeps it
    EXPECT_FALSE(Contains(DrawLabel("lTitle"), "fill-rect"));

    // Inputs and buttons keep theirs in the record too.
    ASSERT_EQ(RunInForm("Set object colors(vName;1193046;11259375)\nGet rgb colors(vName;vF;vB)\n"
                        "Get rgb colors(*;\"nothing\";vF2;vB2)"),
              0);
    EXPECT_EQ(fHarness.Real("vF"), 0x123456);
    EXPECT_EQ(fHarness.Real("vB"), 0xABCDEF);
    EXPECT_EQ(fHarness.Real("vF2"), 0);
    EXPECT_EQ(fHarness.Real("vB2"), 0);
}

// One text that is no colour raises the toolbox error and changes nothing.
TEST_F(FormStyleCommands, ATextThatIsNoColourChangesNothing)
{
    const int32_t fore = Drawing("lTitle").GetLineColor().To8ZLongColor();
    const int32_t back = Drawing("lTitle").GetFillColor().To8ZLongColor();
    EXPECT_NE(RunInForm("Set object colors(*;\"lTitle\";16711680;\"not a colour\")"), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), fore);
    EXPECT_EQ(Drawing("lTitle").GetFillColor().To8ZLongColor(), back);
}

// Legacy calculated colours: 9 is black on black (both indexes exchanged
// to 0); a negative code picks palette entries.
TEST_F(FormStyleCommands, LegacyCalculatedColours)
{
    int32_t black = 0, unused = 0;
    OldCol2New(0, 1, &black, &unused);
    ASSERT_EQ(RunInForm("Set legacy colors(*;\"lTitle\";9)"), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), black);
    EXPECT_EQ(Drawing("lTitle").GetFillColor().To8ZLongColor(), black);

    int32_t fore = 0, back = 0;
    OldCol2New(256 + 3, 256 + 5, &fore, &back);
    ASSERT_EQ(RunInForm("Set legacy colors(*;\"lTitle\";-(3+(256*5)))"), 0);
    EXPECT_EQ(Drawing("lTitle").GetLineColor().To8ZLongColor(), fore);
    EXPECT_EQ(Drawing("lTitle").GetFillColor().To8ZLongColor(), back);
}

TEST_F(FormStyleCommands, FontsSizesAndStyles)
{
    fOtherFont = Font("lOther").GetFontName().ToStdString();
    ASSERT_EQ(RunInForm("Set font(*;\"lTitle\";\"%password\")\nSet font(*;\"lOther\";\"No Such Font\")\n"
                        "Set object font size(*;\"l@\";20)\nSet object font style(*;\"l@\";1+2+256)\n"
                        "vFont:=Get font(*;\"lTitle\")\nvSize:=Get font size(*;\"lOther\")\n"
                        "vStyle:=Get font style(*;\"lOther\")\nvNone:=Get font size(*;\"nothing\")"),
              0);
    EXPECT_EQ(fHarness.Text("vFont"), "%password");
    EXPECT_EQ(Font("lOther").GetFontName().ToStdString(), fOtherFont);   // unknown: kept
    EXPECT_EQ(fHarness.Real("vSize"), 20);
    EXPECT_EQ(fHarness.Real("vStyle"), 3);
    EXPECT_EQ(fHarness.Real("vNone"), 0);
    // A negative size counts as 0; a known family applies and is drawn.
    ASSERT_EQ(RunInForm("Set object font size(*;\"vName\";-4)\nSet font(*;\"lOther\";\"DejaVu Sans Mono\")"), 0);
    EXPECT_EQ(Font("vName").GetSize(), 0);
    EXPECT_EQ(Font("lOther").GetFontName().ToStdString(), "DejaVu Sans Mono");
    EXPECT_TRUE(Contains(DrawLabel("lOther"), "DejaVu Sans Mono")) << ::testing::PrintToString(DrawLabel("lOther"));
}

// A hierarchical list draws its rows in the font and colours methods give
// its object: a larger font makes taller rows, the background fills them.
TEST_F(FormStyleCommands, AHierarchicalListTakesTheFontAndColoursOfItsObject)
{
    ASSERT_EQ(fHarness.Run("vTree:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":200,"height":200,"pages":[null,{"objects":{
 "tree":{"type":"list","dataSource":"vTree","left":0,"top":0,"width":150,"height":120,"list":["a","b"]}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> trees =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Trees"), nullptr, definition.GetObject()));
    VFormContext_runtime form{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(form.LoadForm(trees.Get()));
    auto* tree = dynamic_cast<VFormObject_Tree*>(form.FindObjectByName(VString("tree")));
    ASSERT_NE(tree, nullptr);
    VTreeViewArea& area = *tree->GetTreeViewArea();
    const int32_t before = area.GetLineHeight();
    form.PushFormEvent(1, nullptr);
    ASSERT_EQ(fHarness.Run("Set object font size(*;\"tree\";40)\nSet object colors(*;\"tree\";0x00FF0000;0x0000FF00)"),
              0);
    form.PopFormEvent();
    EXPECT_GT(area.GetLineHeight(), before);
    EXPECT_GT(area.GetLineHeight(), 40);
    EXPECT_EQ(area.GetBackColor(), VColor(0, 255, 0));
}

TEST_F(FormStyleCommands, StyleSheetsAutomaticAndOfTheDatabase)
{
    // Without style sheets the list holds the automatic one only.
    ASSERT_EQ(RunInForm("Declare text array(aNames;0)\nGet style sheet list(aNames)\nvCount:=Array length(aNames)\n"
                        "vFirst:=aNames{1}"),
              0);
    EXPECT_EQ(fHarness.Real("vCount"), 1);
    EXPECT_EQ(fHarness.Text("vFirst"), "__automatic__");

    ASSERT_EQ(RunInForm("Object set style sheet(*;\"lTitle\";\"__automatic_main_text__\")\n"
                        "vSheet:=Object get style sheet(*;\"lTitle\")"),
              0);
    EXPECT_EQ(fHarness.Text("vSheet"), "__automatic_main_text__");
    EXPECT_EQ(Font("lTitle").GetAutomatic(), kAutoStyleSheet_Main);

    VRefPtr<VStyleSheetManager> manager = AdoptRef(new VStyleSheetManager);
    manager->SetStyleSheet(
        4, VRefPtr<VStyleSheet>(AdoptRef(new VStyleSheet(VString("Big"), VString("DejaVu Serif"), 30, 1))).Get());
    VStyleSheetManager::SetManager(nullptr, manager.Get());
    ASSERT_EQ(RunInForm("Object set style sheet(*;\"l@\";\"Big\")\nvSheet:=Object get style sheet(*;\"lOther\")\n"
                        "Get style info(\"Big\";vFontName;vSize;vStyle)\nvOK:=OK\n"
                        "Get style sheet list(aNames)\nvCount:=Array length(aNames)\nvSecond:=aNames{2}"),
              0);
    EXPECT_EQ(fHarness.Text("vSheet"), "Big");
    EXPECT_EQ(Font("lOther").GetStyleSheetID(), 4);
    EXPECT_EQ(Font("lTitle").GetAutomatic(), kAutoStyleSheet_None);
    EXPECT_EQ(Font("lOther").GetFontName().ToStdString(), "DejaVu Serif");   // drawn with the sheet's font
    EXPECT_EQ(Font("lOther").GetSize(), 30);
    EXPECT_EQ(fHarness.Text("vFontName"), "DejaVu Serif");
    EXPECT_EQ(fHarness.Real("vSize"), 30);
    EXPECT_EQ(fHarness.Real("vStyle"), 1);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vCount"), 2);
    EXPECT_EQ(fHarness.Text("vSecond"), "Big");

    // An unknown sheet raises -10740 and changes nothing; an unknown name
    // finds no description.
    EXPECT_EQ(RunInForm("Object set style sheet(*;\"lOther\";\"Missing\")"), -10740);
    EXPECT_EQ(Font("lOther").GetStyleSheetID(), 4);
    ASSERT_EQ(RunInForm("Get style info(\"Missing\";vFontName;vSize;vStyle)\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
}

TEST_F(FormStyleCommands, HorizontalAlignment)
{
    ASSERT_EQ(RunInForm("Set horizontal alignment(*;\"lTitle\";4)\nvJust:=Get object h just(*;\"lTitle\")\nvOK:=OK\n"
                        "Set horizontal alignment(*;\"lTitle\";5)\nvKept:=Get object h just(*;\"lTitle\")\n"
                        "Set horizontal alignment(*;\"lTitle\";9)\nvNone:=Get object h just(*;\"nothing\")\nvOK2:=OK"),
              0);
    EXPECT_EQ(fHarness.Real("vJust"), 4);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Real("vKept"), 4);   // justified is for styled documents only
    EXPECT_EQ(Font("lTitle").GetJustification(), VLayoutObjectFontSpec::kJust_Right);
    EXPECT_EQ(fHarness.Real("vNone"), 0);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
}

// Vertical alignment: labels and inputs draw their text at the top, the
// middle or the bottom of their box; 5 and unknown values change nothing,
// and the getter reads the language codes back (OK 1 when none is found).
TEST_F(FormStyleCommands, VerticalAlignmentPlacesTheTextInTheDrawing)
{
    ASSERT_EQ(RunInForm("vName:=\"Typed\"\nSet vertical alignment(*;\"lTitle\";3)\nSet vertical alignment(vName;4)\n"
                        "vLabel:=Get object variable just(*;\"lTitle\")\nvOK:=OK\n"
                        "vInput:=Get object variable just(vName)\n"
                        "Set vertical alignment(*;\"lTitle\";5)\nSet vertical alignment(*;\"lTitle\";0)\n"
                        "vKept:=Get object variable just(*;\"lTitle\")\n"
                        "vOther:=Get object variable just(*;\"lOther\")\n"
                        "vNone:=Get object variable just(*;\"nothing\")\nvOK2:=OK"),
              0);
    EXPECT_EQ(fHarness.Real("vLabel"), 3);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Real("vInput"), 4);
    EXPECT_EQ(fHarness.Real("vKept"), 3);
    EXPECT_EQ(fHarness.Real("vOther"), 1);   // the default placement
    EXPECT_EQ(fHarness.Real("vNone"), 0);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
    EXPECT_EQ(Font("lTitle").GetVJustification(), VLayoutObjectFontSpec::kJust_Center);
    EXPECT_EQ(Font("lTitle").GetJustification(), VLayoutObjectFontSpec::kJust_Default);   // untouched

    // The label's box is drawn centred, the other label at the top, the
    // input's text at the bottom.
    EXPECT_TRUE(Contains(DrawLabel("lTitle"), "text-box 10,10,120,20 align=0,1"))
        << ::testing::PrintToString(DrawLabel("lTitle"));
    EXPECT_TRUE(Contains(DrawLabel("lOther"), "align=0,0")) << ::testing::PrintToString(DrawLabel("lOther"));
    auto& input = dynamic_cast<VFormObject_TextEdit&>(Object("vName"));
    input.ClearValueCache();
    VRecordingGraphicContext log;
    input.Draw(log, input.GetViewRect(-1), false);
    EXPECT_TRUE(Contains(log.GetLines(), "align=0,2")) << ::testing::PrintToString(log.GetLines());
}

// The lines of a text at a width are those the font measures: each fits,
// and together they hold the words in order; an empty text is one empty
// line; a second parameter that is no array raises error 54.
TEST_F(FormStyleCommands, JustifyTextBreaksIntoLinesThatFit)
{
    const std::string words = "The quick brown fox jumps over the lazy dog and runs far away";
    ASSERT_EQ(fHarness.Run("Declare text array(aLines;0)\nJustify text(\"" + words +
                           "\";aLines;100;\"DejaVu Sans\";12;0)\nvOK:=OK\nvCount:=Array length(aLines)"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    const int count = int(fHarness.Real("vCount"));
    EXPECT_GT(count, 2);
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), VFontFace(0), 12, 72));
    std::string joined;
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(fHarness.Run("vLine:=aLines{" + std::to_string(i) + "}"), 0);
        const std::string line = fHarness.Text("vLine");
        // The space a line ends with may hang past the width.
        const std::string visible = line.substr(0, line.find_last_not_of(' ') + 1);
        VTextLayout layout(VString(visible.c_str()), font.Get());
        EXPECT_LE(layout.GetBounds().width, 100.5) << line;
        joined += line;
    }
    EXPECT_EQ(joined, words);

    // Line breaks end lines; without a width a line is a paragraph.
    ASSERT_EQ(fHarness.Run("Justify text(\"a b\"+Character of code(13)+\"c\";aLines;0)\nvCount:=Array length(aLines)\n"
                           "vFirst:=aLines{1}"),
              0);
    EXPECT_EQ(fHarness.Real("vCount"), 2);
    EXPECT_EQ(fHarness.Text("vFirst"), "a b");

    ASSERT_EQ(fHarness.Run("Justify text(\"\";aLines;50)\nvCount:=Array length(aLines)\nvFirst:=aLines{1}"), 0);
    EXPECT_EQ(fHarness.Real("vCount"), 1);
    EXPECT_EQ(fHarness.Text("vFirst"), "");

    EXPECT_EQ(fHarness.Run("vNotArray:=0\nJustify text(\"x\";vNotArray;50)"), 54);
}

// With a star the text is styled: its own styles lay it out inside the
// command's font, and each line comes back as span text holding its part
// of the text with its styles; a text that is no span text leaves the
// array alone with OK 0.
TEST_F(FormStyleCommands, JustifyTextOfStyledTextGivesSpanLines)
{
    ASSERT_TRUE(fHarness.SetJSON(
        "oText",
        R"({"span":"<span>alpha beta <span style=\"font-weight:bold\">gamma delta</span> epsilon zeta eta theta</span>","bad":"<span>open"})"));
    ASSERT_EQ(fHarness.Run("Declare text array(aLines;0)\nJustify text(oText.span;aLines;80;\"DejaVu Sans\";12;*)\n"
                           "vOK:=OK\nvCount:=Array length(aLines)"),
              0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    const int count = int(fHarness.Real("vCount"));
    ASSERT_GT(count, 2);
    std::string joined;
    bool boldSeen = false;
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(fHarness.Run("vLine:=aLines{" + std::to_string(i) + "}"), 0);
        const std::string line = fHarness.Text("vLine");
        VStyledText parsed;
        ASSERT_TRUE(VStyledText::ParseSpan(VString(line.c_str()), parsed)) << line;
        EXPECT_EQ(parsed.GetBaseStyle().fFont.ToStdString(), "DejaVu Sans") << line;
        for (const VTextRun& run : parsed.GetRuns())
            if (run.fStyle.Has(VTextStyle::kBold) && run.fStyle.fBold) {
                boldSeen = true;
                const std::string bold(run.fText.begin(), run.fText.end());   // ASCII here
                EXPECT_TRUE(std::string("gamma delta").find(bold) != std::string::npos) << bold;
            }
        joined += parsed.GetText().ToStdString();
    }
    EXPECT_TRUE(boldSeen);
    EXPECT_EQ(joined, "alpha beta gamma delta epsilon zeta eta theta");
    // The bold words are wider: the styled text takes at least the lines of
    // the plain text.
    ASSERT_EQ(
        fHarness.Run("Declare text array(aPlain;0)\n"
                     "Justify text(\"alpha beta gamma delta epsilon zeta eta theta\";aPlain;80;\"DejaVu Sans\";12)\n"
                     "vPlainCount:=Array length(aPlain)"),
        0);
    EXPECT_GE(count, int(fHarness.Real("vPlainCount")));

    ASSERT_EQ(fHarness.Run("Justify text(oText.bad;aLines;80;*)\nvOK:=OK\nvCount:=Array length(aLines)"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Real("vCount"), count);   // left as it was
}

// The language changing the font or the colours of a styled object:
// what followed the old default follows the new one, a run's own style
// stays, and the text is marked edited (stored on validation).
TEST_F(FormStyleCommands, FontAndColourChangesRebaseTheTextOnTheNewDefault)
{
    const char* form = R"({"width":300,"height":100,"pages":[null,{"objects":{
 "withDefault":{"type":"input","dataSource":"vWith","styledText":true,"storeDefaultStyle":true,
                "fontFamily":"DejaVu Sans","fontSize":14,"left":0,"top":0,"width":200,"height":20}}}]})";
    ASSERT_EQ(fHarness.Run("vWith:=\"\""), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
    VRefPtr<VJSONForm> json =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Styled"), nullptr, definition.GetObject()));
    VFormContext_runtime context{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(context.LoadForm(json.Get()));
    auto* found = dynamic_cast<VFormObject_TextEdit_MultiStyle*>(context.FindObjectByName(VString("withDefault")));
    ASSERT_NE(found, nullptr);
    VFormObject_TextEdit_MultiStyle& object = *found;
    object.CreateTEFrame();
    ASSERT_TRUE(object.GetVFrameTextEdit()->SetSpanText(
        VString("<span>plain <span style=\"font-size:30pt;font-weight:bold\">big</span></span>")));
    object.SetEditedTextDirty(true);
    ASSERT_TRUE(object.ValidateInput());
    // The stored text (its root carries 14pt) read back into the view.
    object.SetCurEditText(false);
    ASSERT_FALSE(object.IsEditedTextDirty());
    const auto run = [&](const std::string& inCode) {
        context.PushFormEvent(1, nullptr);
        const int error = fHarness.Run(inCode);
        context.PopFormEvent();
        return error;
    };
    // The same size changes nothing.
    ASSERT_EQ(run("Set object font size(*;\"withDefault\";14)"), 0);
    EXPECT_FALSE(object.IsEditedTextDirty());
    ASSERT_EQ(run("Set object font size(*;\"withDefault\";18)"), 0);
    EXPECT_TRUE(object.IsEditedTextDirty());
    ASSERT_TRUE(object.ValidateInput());
    const std::string stored = fHarness.Text("vWith");
    EXPECT_NE(stored.substr(0, stored.find('>')).find("font-size:18pt"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("14pt"), std::string::npos) << stored;
    VStyledText styled;
    ASSERT_TRUE(VStyledText::ParseSpan(VString(stored.c_str()), styled)) << stored;
    uint32_t mixed = 0;
    const VTextStyle big = styled.GetStyle(6, 9, mixed);
    EXPECT_TRUE(big.fBold);
    EXPECT_EQ(big.fSize, 30);
    // New colours go over the whole text, and mark it edited.
    ASSERT_EQ(run("Set object colors(*;\"withDefault\";\"#FF0000\";\"#FFFFFF\")"), 0);
    EXPECT_TRUE(object.IsEditedTextDirty());
    const VTextStyle colours = object.GetVFrameTextEdit()->GetAttributes(0, 9, mixed);
    EXPECT_EQ(mixed & VTextStyle::kColor, 0u);
    EXPECT_EQ(colours.fColor, 0xFFFF0000u);
    EXPECT_TRUE(object.GetVFrameTextEdit()->GetAttributes(6, 9, mixed).fBold);
}
