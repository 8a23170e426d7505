// The object property and page commands run as method text in a running
// form: a form of buttons, inputs, a label, a rectangle and a ruler on two
// pages, loaded from JSON into a form context of a real language context.
// The method runs while the form handles an event, as form and object
// methods do, and the test reads back the runtime objects and the
// variables the method set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "InterpreterHarness.h"
#include "designlists/VDesignLists.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/detail/VFormObject_StaticText.h"
#include "forms/objects/VFormObject_TextEdit.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormDragDrop.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VDisplay.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/XMacEvent.h"
#include "values/EntryAttributes8Z.h"
#include "values/Conversions.h"
#include "values/VTree.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSources.h"
#include "platform/core/VPictureValue.h"

using namespace ovak;

namespace {

const char* kFormCommandsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "bOk":{"type":"button","text":"OK","action":"accept","left":10,"top":10,"width":80,"height":24},
 "bNext":{"type":"button","text":"Next","action":"nextRecord","left":100,"top":10,"width":80,"height":24},
 "bPlain":{"type":"button","text":"Plain","left":190,"top":10,"width":80,"height":24},
 "vName":{"type":"input","dataSource":"vName","left":10,"top":50,"width":120,"height":20},
 "vNum":{"type":"input","dataSource":"vNum","dataSourceTypeHint":"number","left":10,"top":80,"width":120,"height":20},
 "lTitle":{"type":"text","text":"Hello","left":10,"top":110,"width":120,"height":20},
 "rBox":{"type":"rectangle","left":200,"top":110,"width":50,"height":40},
 "rRound":{"type":"rectangle","borderRadius":2,"left":260,"top":110,"width":50,"height":40},
 "tRuler":{"type":"ruler","dataSource":"vRuler","left":10,"top":160,"width":200,"height":20},
 "sLine":{"type":"line","startPoint":"bottomLeft","left":200,"top":60,"width":40,"height":30}
}},{"objects":{
 "vName2":{"type":"input","dataSource":"vName","left":10,"top":10,"width":120,"height":20},
 "bLast":{"type":"button","text":"Last","left":10,"top":40,"width":80,"height":24}
}},{"objects":{}}]})";

class FormCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        VTreeCommands::InstallLanguageCommands();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vName:=\"\"\nvNum:=0\nvRuler:=0"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kFormCommandsForm), definition), VE_OK);
        fDefinition = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Commands"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fForm.LoadForm(fDefinition.Get()));
    }
    // Runs the text as the method of an event of the form (or of inForm).
    int RunInForm(const std::string& inText, VFormContext_runtime* inForm = nullptr)
    {
        VFormContext_runtime& form = inForm != nullptr ? *inForm : fForm;
        form.PushFormEvent(1, nullptr);
        const int error = fHarness.Run(inText);
        form.PopFormEvent();
        return error;
    }
    VFormObject_runtime& Object(const char* inName)
    {
        VFormObject_runtime* object = fForm.FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    std::string Title(const char* inName)
    {
        VString title;
        Object(inName).GetTitle(title);
        return title.ToStdString();
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fDefinition;
    VFormContext_runtime fForm{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

// A wildcard name changes every match; the getter reads the first match in
// page and object order.
TEST_F(FormCommands, ANamePatternChangesEveryMatchAndTheGetterReadsTheFirst)
{
    ASSERT_EQ(RunInForm("Button text(*;\"b@\";\"Go\")\nButton text(*;\"bOk\";\"First\")\n"
                        "vFirst:=Get button text(*;\"b@\")\nvNext:=Get button text(*;\"bNext\")\n"
                        "vNone:=Get button text(*;\"nothing\")"),
              0);
    EXPECT_EQ(Title("bOk"), "First");
    EXPECT_EQ(Title("bNext"), "Go");
    EXPECT_EQ(Title("bLast"), "Go");   // on page 2
    EXPECT_EQ(Title("vName"), "");     // not a match
    EXPECT_EQ(fHarness.Text("vFirst"), "First");
    EXPECT_EQ(fHarness.Text("vNext"), "Go");
    EXPECT_EQ(fHarness.Text("vNone"), "");
    // A label's title is what it shows.
    ASSERT_EQ(RunInForm("Button text(*;\"lTitle\";\"Bye\")\nvLabel:=Get button text(*;\"lTitle\")"), 0);
    EXPECT_EQ(fHarness.Text("vLabel"), "Bye");
}

// A variable designates every object that shows it, on every page.
TEST_F(FormCommands, AVariableDesignatesItsObjectsOnEveryPage)
{
    ASSERT_EQ(RunInForm("Set object visible(vName;False)\nvShown:=Get visible(*;\"vName2\")\n"
                        "Set enabled(vName;False)\nvEnabled:=Is enable(vName)\nvOther:=Get visible(*;\"vNum\")"),
              0);
    EXPECT_TRUE(Object("vName").IsHidden());
    EXPECT_TRUE(Object("vName2").IsHidden());
    EXPECT_FALSE(Object("vNum").IsHidden());
    EXPECT_FALSE(fHarness.Bool("vShown"));
    EXPECT_FALSE(fHarness.Bool("vEnabled"));
    EXPECT_TRUE(fHarness.Bool("vOther"));
    EXPECT_FALSE(Object("vName2").IsEnabled());
    ASSERT_EQ(RunInForm("Set object enterable(vName;False)\nvEnterable:=Get enterable(*;\"vName2\")"), 0);
    EXPECT_FALSE(fHarness.Bool("vEnterable"));
    EXPECT_FALSE(Object("vName").IsEntry());
    ASSERT_EQ(RunInForm("Set object enterable(*;\"vName\";True)\nvEnterable:=Get enterable(*;\"vName\")"), 0);
    EXPECT_TRUE(fHarness.Bool("vEnterable"));
    EXPECT_FALSE(Object("vName2").IsEntry());
}

// Dimming by name leaves buttons with another action than accept or cancel.
TEST_F(FormCommands, DisablingButtonsByNameSkipsOtherActions)
{
    ASSERT_EQ(RunInForm("Disable button(*;\"b@\")"), 0);
    EXPECT_TRUE(Object("bOk").IsDimmed());
    EXPECT_TRUE(Object("bPlain").IsDimmed());
    EXPECT_FALSE(Object("bNext").IsDimmed());
    ASSERT_EQ(RunInForm("Enable button(*;\"bOk\")"), 0);
    EXPECT_FALSE(Object("bOk").IsDimmed());
}

TEST_F(FormCommands, RectanglesMoveResizeAndNormalise)
{
    struct Case {
        const char* code;
        VRect expected;   // of bPlain, designed at (190, 10, 80, 24)
    } cases[] = {
        {"Set object rectangle(*;\"bPlain\";10;0;0;0)", {200, 10, 80, 24}},
        {"Set object rectangle(*;\"bPlain\";5;6;10;-4)", {195, 16, 90, 20}},
        // Absolute with '*': left and right swapped, 10 wide, 0 high.
        {"Set object rectangle(*;\"bPlain\";10;0;0;0;*)", {0, 0, 10, 0}},
        {"Object set coordinates(*;\"bPlain\";30;40)", {30, 40, 80, 24}},
        {"Object set coordinates(*;\"bPlain\";30;40;50)", {30, 40, 20, 24}},
        {"Object set coordinates(*;\"bPlain\";30;40;50;100)", {30, 40, 20, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Object("bPlain").SetDesignRect(VRect{190, 10, 80, 24}, false, 0));
        ASSERT_EQ(RunInForm(c.code), 0);
        const VRect r = Object("bPlain").GetDesignRect();
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
    // The union of every match; zeros when nothing matches.
    ASSERT_TRUE(Object("bPlain").SetDesignRect(VRect{190, 10, 80, 24}, false, 0));
    ASSERT_EQ(RunInForm("Get object rectangle(*;\"b@\";vL;vT;vR;vB)\nGet object rectangle(*;\"zz\";vL2;vT2;vR2;vB2)"),
              0);
    EXPECT_EQ(fHarness.Real("vL"), 10);
    EXPECT_EQ(fHarness.Real("vT"), 10);
    EXPECT_EQ(fHarness.Real("vR"), 270);
    EXPECT_EQ(fHarness.Real("vB"), 64);   // bLast on page 2 reaches 40 + 24
    EXPECT_EQ(fHarness.Real("vR2"), 0);
}

// A line keeps the way it is drawn when the language moves it: offsets
// move its two end points, so growing the width of a line drawn from right
// to left brings its end point (its left edge) to the right.
TEST_F(FormCommands, ALineMovedOrResizedKeepsItsDirection)
{
    struct Case {
        const char* code;
        VRect expected;
        bool rising;   // drawn from bottom left to top right (else top left to bottom right)
    } cases[] = {
        // Absolute, from bottom right to top left.
        {"Set object rectangle(*;\"sLine\";100;80;10;20;*)", {10, 20, 90, 60}, false},
        {"Set object rectangle(*;\"sLine\";5;5;0;0)", {15, 25, 90, 60}, false},
        // Its end point is at the left: 20 more of width takes it right.
        {"Set object rectangle(*;\"sLine\";0;0;20;0)", {35, 25, 70, 60}, false},
        // Past its start point the line turns onto the other diagonal.
        {"Set object rectangle(*;\"sLine\";0;0;100;0)", {105, 25, 30, 60}, true},
        // Absolute, from top left to bottom right again.
        {"Set object rectangle(*;\"sLine\";0;0;40;30;*)", {0, 0, 40, 30}, false},
        {"Set object rectangle(*;\"sLine\";0;0;-60;0)", {-20, 0, 20, 30}, true},
    };
    rectobj* line = ObjRecord<rectobj>(Object("sLine").GetRecord());
    // From the form: from the bottom left corner, so its end point is at
    // the top, and 10 more of height bring it down.
    EXPECT_TRUE(IsRisingLine(line->lineDirection));
    ASSERT_EQ(RunInForm("Set object rectangle(*;\"sLine\";0;0;0;10)"), 0);
    VRect r = Object("sLine").GetDesignRect();
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(r.height, 20);
    EXPECT_TRUE(IsRisingLine(line->lineDirection));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(RunInForm(c.code), 0);
        r = Object("sLine").GetDesignRect();
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(IsRisingLine(line->lineDirection), c.rising);
    }
}

TEST_F(FormCommands, PropertiesKeepOnlyWhatTheyAccept)
{
    ASSERT_EQ(RunInForm("Object set rotation(*;\"lTitle\";45)\nvA:=Object get rotation(*;\"lTitle\")\n"
                        "Object set rotation(*;\"lTitle\";90)\nvB:=Object get rotation(*;\"lTitle\")"),
              0);
    EXPECT_EQ(fHarness.Real("vA"), 0);
    EXPECT_EQ(fHarness.Real("vB"), 90);
    // Corner radius only on rectangles with corners; the type of each object.
    ASSERT_EQ(RunInForm("Set corner radius(*;\"@\";7)\nvR:=Get corner radius(*;\"rRound\")\n"
                        "vR3:=Get corner radius(*;\"rBox\")\nvTypeRound:=Object get type(*;\"rRound\")\n"
                        "vR2:=Get corner radius(*;\"bOk\")\nvType:=Object get type(*;\"rBox\")\n"
                        "vTypeLabel:=Object get type(*;\"lTitle\")\nvTypeNone:=Object get type(*;\"zz\")\n"
                        "vTypeInput:=Object get type(*;\"vName\")\nvTypeRuler:=Object get type(*;\"tRuler\")\n"
                        "vTypeButton:=Object get type(*;\"bOk\")"),
              0);
    EXPECT_EQ(fHarness.Real("vTypeInput"), 3);
    EXPECT_EQ(fHarness.Real("vTypeRuler"), 29);
    EXPECT_EQ(fHarness.Real("vTypeButton"), 15);
    EXPECT_EQ(fHarness.Real("vR"), 7);
    EXPECT_EQ(fHarness.Real("vR2"), 0);
    EXPECT_EQ(fHarness.Real("vR3"), 0);
    EXPECT_EQ(fHarness.Real("vTypeRound"), 33);
    EXPECT_EQ(fHarness.Real("vType"), 31);
    EXPECT_EQ(fHarness.Real("vTypeLabel"), 1);
    EXPECT_EQ(fHarness.Real("vTypeNone"), 0);
    // Place holders, entry filters and border styles read back.
    ASSERT_EQ(RunInForm("Object set place holder(*;\"vName\";\"Your name\")\n"
                        "vHolder:=Object get place holder(*;\"vName\")\n"
                        "Set entry filter(*;\"vName\";\"&9\")\nvFilter:=Get filter(*;\"vName\")\n"
                        "Object set border style(*;\"vName\";2)\nvBorder:=Object get border style(*;\"vName\")"),
              0);
    EXPECT_EQ(fHarness.Text("vHolder"), "Your name");
    EXPECT_EQ(fHarness.Text("vFilter"), "&9");
    EXPECT_EQ(fHarness.Real("vBorder"), 2);
}

// Each kind of object a form defines reports its own object type, the
// entries, pictures, lists, web areas and combo boxes among them.
TEST_F(FormCommands, EveryKindOfObjectReportsItsObjectType)
{
    struct Case {
        const char* fType;   // the object's "type" in the form, also its name
        int fExpected;
    } kCases[] = {
        {"text", 1},           {"input", 3},    {"button", 15},     {"checkbox", 25},  {"radio", 22},
        {"dropdown", 12},      {"combo", 11},   {"groupBox", 30},   {"rectangle", 31}, {"line", 32},
        {"oval", 34},          {"picture", 2},  {"webArea", 40},    {"list", 6},       {"progress", 27},
        {"ruler", 29},         {"stepper", 29}, {"buttonGrid", 20}, {"splitter", 36},  {"picturePopup", 14},
        {"pictureButton", 19},
    };
    std::string objects;
    int top = 0;
    for (const Case& c : kCases) {
        objects += std::string(objects.empty() ? "" : ",") + "\"o" + c.fType + "\":{\"type\":\"" + c.fType +
                   "\",\"left\":10,\"top\":" + std::to_string(top) + ",\"width\":60,\"height\":20}";
        top += 25;
    }
    VJSONValue definition;
    ASSERT_EQ(
        VJSONImporter::ParseString(VString(("{\"pages\":[null,{\"objects\":{" + objects + "}}]}").c_str()), definition),
        VE_OK);
    VRefPtr<VJSONForm> json =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Kinds"), nullptr, definition.GetObject()));
    VFormContext_runtime form(nullptr, nullptr, &fHarness.Context());
    ASSERT_TRUE(form.LoadForm(json.Get()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fType);
        ASSERT_NE(form.FindObjectByName(VString((std::string("o") + c.fType).c_str())), nullptr);
        ASSERT_EQ(RunInForm(std::string("vType:=Object get type(*;\"o") + c.fType + "\")", &form), 0);
        EXPECT_EQ(fHarness.Real("vType"), c.fExpected);
    }
}
TEST_F(FormCommands, ActionsByNameOrLegacyCode)
{
    ASSERT_EQ(RunInForm("Object set action(*;\"bPlain\";\"cancel\")\nvName1:=Object get action ex(*;\"bPlain\")\n"
                        "vCode:=Object get action(*;\"bPlain\")\nvOk:=Object get action ex(*;\"bOk\")"),
              0);
    EXPECT_EQ(fHarness.Text("vName1"), "cancel");
    EXPECT_NE(fHarness.Text("vCode"), "0");
    EXPECT_EQ(fHarness.Text("vOk"), "accept");
    // The legacy code read back names the same action again.
    ASSERT_EQ(RunInForm("Object set action(*;\"bNext\";vCode)\nvName2:=Object get action ex(*;\"bNext\")"), 0);
    EXPECT_EQ(fHarness.Text("vName2"), "cancel");
}

// A function key is kept as its code and read back as its name; a key text
// holding a control character changes nothing.
TEST_F(FormCommands, ShortcutsKeepKeyCodesOfNamedKeys)
{
    ASSERT_EQ(RunInForm("Object set short cut(*;\"bOk\";\"[F5]\";256+512+1024)\n"
                        "Object get short cut(*;\"bOk\";vKey;vModifiers)"),
              0);
    const lienobj* record = Object("bOk").GetActiveRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->shortcutKey, 0);
    EXPECT_TRUE(record->shortcutText.IsEmpty());
    EXPECT_EQ(fHarness.Text("vKey"), "[F5]");
    EXPECT_EQ(fHarness.Real("vModifiers"), 256 + 512);   // caps lock dropped
    ASSERT_EQ(RunInForm("Object set short cut(*;\"bOk\";\"a\"+Character of code(9))\nObject get short "
                        "cut(*;\"bOk\";vKey;vModifiers)"),
              0);
    EXPECT_EQ(fHarness.Text("vKey"), "[F5]");
    ASSERT_EQ(RunInForm("Object set short cut(*;\"bOk\";\"k\")\nObject get short cut(*;\"bOk\";vKey;vModifiers)"), 0);
    EXPECT_EQ(fHarness.Text("vKey"), "k");
    EXPECT_EQ(fHarness.Real("vModifiers"), 0);
}

TEST_F(FormCommands, LimitsOfRulersAndNumericInputs)
{
    ASSERT_EQ(RunInForm("Object set maximum value(*;\"tRuler\";50)\nObject get maximum value(*;\"tRuler\";vMax)\n"
                        "Object set minimum value(*;\"vNum\";-3)\nObject get minimum value(*;\"vNum\";vMin)"),
              0);
    EXPECT_EQ(fHarness.Real("vMax"), 50);
    EXPECT_EQ(fHarness.Real("vMin"), -3);
    // A text is no number: error 18, and the minimum stays.
    EXPECT_EQ(RunInForm("Object set minimum value(*;\"vNum\";\"abc\")"), 18);
    ASSERT_EQ(RunInForm("Object get minimum value(*;\"vNum\";vMin)"), 0);
    EXPECT_EQ(fHarness.Real("vMin"), -3);
}

// Outside a form the setters change nothing and raise nothing; the getters
// give their neutral values.
TEST_F(FormCommands, OutsideAFormNothingHappens)
{
    ASSERT_EQ(fHarness.Run("Button text(*;\"bOk\";\"X\")\nSet object visible(*;\"@\";False)\n"
                           "vT:=Get button text(*;\"bOk\")\nvV:=Get visible(*;\"bOk\")\nvP:=Current form page"),
              0);
    EXPECT_EQ(Title("bOk"), "OK");
    EXPECT_FALSE(Object("bOk").IsHidden());
    EXPECT_EQ(fHarness.Text("vT"), "");
    EXPECT_FALSE(fHarness.Bool("vV"));
    EXPECT_EQ(fHarness.Real("vP"), 0);
}

// Without a data entry the form changes page at once, within its pages.
TEST_F(FormCommands, PagesOfAFormWithoutDataEntry)
{
    struct Case {
        const char* code;
        int32_t page;
    } cases[] = {
        {"Go to page(2)", 2},    {"Go to page(0)", 1},       {"Go to page(-3)", 1},
        {"Go to page(99)", 3},   {"Go to last page", 3},     {"Go to next page", 3},
        {"Go to first page", 1}, {"Go to previous page", 1}, {"Go to next page", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(RunInForm(std::string(c.code) + "\nvPage:=Current form page"), 0);
        EXPECT_EQ(fForm.GetCurrentPage(), c.page);
        EXPECT_EQ(fHarness.Real("vPage"), c.page);
    }
}

// In a data entry the page waits until the event cycle ends; going back to
// the current page replaces a pending page.
TEST_F(FormCommands, ADataEntryChangesPageWhenTheCycleEnds)
{
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fDefinition.Get()));
    ASSERT_EQ(RunInForm("Go to page(2)\nvPage:=Current form page", &entry), 0);
    EXPECT_EQ(fHarness.Real("vPage"), 1);
    EXPECT_EQ(entry.GetPendingPage(), 2);
    ASSERT_EQ(RunInForm("Go to page(1)", &entry), 0);
    EXPECT_EQ(entry.GetPendingPage(), 1);
    entry.CycleEnded();
    EXPECT_EQ(entry.GetCurrentPage(), 1);
    // Steps count from the pending page.
    ASSERT_EQ(RunInForm("Go to next page\nGo to next page", &entry), 0);
    EXPECT_EQ(entry.GetPendingPage(), 3);
    entry.CycleEnded();
    EXPECT_EQ(entry.GetCurrentPage(), 3);
    EXPECT_EQ(entry.GetPendingPage(), -1);
    // On the last page, next page does nothing.
    ASSERT_EQ(RunInForm("Go to next page", &entry), 0);
    EXPECT_EQ(entry.GetPendingPage(), -1);
    // Accept and cancel end the data entry.
    ASSERT_EQ(RunInForm("Cancel entry", &entry), 0);
    EXPECT_TRUE(entry.IsDone());
    EXPECT_FALSE(entry.IsAccepted());
}

// A format text changes what the input shows; a built-in format code
// is kept adapted to the input's kind and read back as its code.
TEST_F(FormCommands, DisplayFormatsChangeWhatInputsShow)
{
    ASSERT_EQ(RunInForm("vNum:=3.5\nSet display format(*;\"vNum\";\"##0.00\")\nvFormat:=Get object format(*;\"vNum\")"),
              0);
    EXPECT_EQ(fHarness.Text("vFormat"), "##0.00");
    auto& number = dynamic_cast<VFormObject_Control&>(Object("vNum"));
    VString shown;
    ASSERT_TRUE(number.GetTextValueForDisplay(shown, nullptr));
    EXPECT_EQ(shown.ToStdString(), "3.50");

    // Built-in format 3 (a date format) on the text input: stored coded.
    ASSERT_EQ(RunInForm("Set display format(*;\"vName\";Character of code(103))\nvCode:=Code of character(Get object "
                        "format(*;\"vName\"))\n"
                        "vOther:=Get object format(*;\"vNum\")"),
              0);
    const lienobj* record = Object("vName").GetActiveRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->format[0], 4);   // the coded form
    EXPECT_EQ(record->format[3], 3);
    EXPECT_EQ(fHarness.Real("vCode"), 3);
    EXPECT_EQ(fHarness.Text("vOther"), "##0.00");
}

// The event tests answer by their command's events; the event code is the
// running event's, 0 outside a form event; no key is handled outside one.
TEST_F(FormCommands, EventTestsAnswerForTheirEvents)
{
    struct Case {
        int32_t event;
        const char* expected;   // On before, during, after event
    } cases[] = {
        {1, "TFF"}, {8, "TTF"}, {13, "FTF"}, {3, "FFT"}, {23, "FTF"}, {24, "FFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        fForm.PushFormEvent(c.event, nullptr);
        const int error = fHarness.Run("vB:=On before event\nvD:=On during event\nvA:=On after event\n"
                                       "vCode:=Get layout event\nvKey:=Get key");
        fForm.PopFormEvent();
        ASSERT_EQ(error, 0);
        std::string flags;
        for (const char* name : {"vB", "vD", "vA"})
            flags += fHarness.Bool(name) ? "T" : "F";
        EXPECT_EQ(flags, c.expected);
        EXPECT_EQ(fHarness.Real("vCode"), c.event);
        EXPECT_EQ(fHarness.Text("vKey"), "");
    }
    ASSERT_EQ(fHarness.Run("vCode:=Get layout event\nvBefore:=On before event\nFilter char(\"z\")"), 0);
    EXPECT_EQ(fHarness.Real("vCode"), 0);
    EXPECT_FALSE(fHarness.Bool("vBefore"));
}

// The objects of the form by scope, with their pages; the entry order set
// for a page and the one in use.
TEST_F(FormCommands, FormObjectsAndEntryOrder)
{
    ASSERT_EQ(
        RunInForm("Declare text array(aNames;0)\nDeclare longint array(aPages;0)\n"
                  "Get form objects(aNames;aPtrs;aPages)\nvAll:=Array length(aNames)\nvOK:=OK\n"
                  "vLastPage:=aPages{Array length(aPages)}\nGet form objects(aNames;*)\nvPage:=Array length(aNames)\n"
                  "Get form objects(aNames;aPtrs;aPages;4)\nvInherited:=Array length(aNames)\n"
                  "Get form objects(aNames;aPtrs;aPages)\nvPtrs:=Array length(aPtrs)\n"
                  "For ($i;1;Array length(aPtrs))\nIf (aNames{$i}=\"vNum\")\nvNum:=42\nvThrough:=aPtrs{$i}->\n"
                  "End if\nEnd for"),
        0);
    EXPECT_EQ(fHarness.Real("vAll"), 12);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vLastPage"), 2);
    EXPECT_EQ(fHarness.Real("vPage"), 10);   // page 1 only
    EXPECT_EQ(fHarness.Real("vInherited"), 0);
    // One pointer an object, the bound variable's pointing at it.
    EXPECT_EQ(fHarness.Real("vPtrs"), 12);
    EXPECT_EQ(fHarness.Real("vThrough"), 42);

    ASSERT_EQ(RunInForm("Declare text array(aOrder;2)\naOrder{1}:=\"vNum\"\naOrder{2}:=\"vName\"\n"
                        "Declare text array(aSet;0)\nDeclare text array(aUsed;0)\n"
                        "Declare text array(aOther;3)\nForm set tab order(aOrder)\nForm get tab order(aSet)\n"
                        "Form get tab order(aUsed;*)\nForm get tab order(aOther;2)\n"
                        "vSet:=aSet{1}+\",\"+aSet{2}\nvUsed:=Array length(aUsed)\n"
                        "vOther:=Array length(aOther)"),
              0);
    EXPECT_EQ(fHarness.Text("vSet"), "vNum,vName");
    EXPECT_EQ(fHarness.Real("vOther"), 0);   // page 2 has none set
    // The order in use starts with the named objects.
    const std::vector<VFormObject_runtime*>& used = fForm.GetTabOrder().GetOrder();
    EXPECT_EQ(fHarness.Real("vUsed"), double(used.size()));
    if (used.size() >= 2) {
        EXPECT_EQ(used[0]->GetName().ToStdString(), "vNum");
        EXPECT_EQ(used[1]->GetName().ToStdString(), "vName");
    }
}

// Resizing limits need a data entry; one outside 0 to 32767 raises error
// 53 and changes nothing.
TEST_F(FormCommands, ResizingLimitsOfADataEntry)
{
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fDefinition.Get()));
    ASSERT_EQ(RunInForm("Set form resizable(True;100;900)\nGet horizontal resizing(vResizable;vMin;vMax)", &entry), 0);
    EXPECT_TRUE(fHarness.Bool("vResizable"));
    EXPECT_EQ(fHarness.Real("vMin"), 100);
    EXPECT_EQ(fHarness.Real("vMax"), 900);
    int16_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    entry.GetMinMaxWindowBounds(minWidth, maxWidth, minHeight, maxHeight);
    EXPECT_EQ(maxWidth, 900);

    EXPECT_EQ(RunInForm("Set form resizable(False;100;40000)", &entry), 53);
    ASSERT_EQ(RunInForm("Get horizontal resizing(vResizable;vMin;vMax)\nGet form resizable(False)\n"
                        "Get vertical resizing(vVertical)",
                        &entry),
              0);
    EXPECT_TRUE(fHarness.Bool("vResizable"));
    EXPECT_EQ(fHarness.Real("vMax"), 900);
    EXPECT_FALSE(fHarness.Bool("vVertical"));
    // Without a data entry nothing changes.
    ASSERT_EQ(RunInForm("Set form resizable(False;1;2)\nGet horizontal resizing(vResizable)"), 0);
    EXPECT_TRUE(fHarness.Bool("vResizable") == (fForm.GetHeader()->fixedWidth == 0));
}

// The language's modes (1 grow, 2 move) are kept as the record's bits, so
// the window's resize moves and grows the objects by them; another mode
// leaves its direction as it was, and without a data entry nothing
// changes.
TEST_F(FormCommands, ResizeModesMoveAndGrowObjectsWithTheWindow)
{
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fDefinition.Get()));
    ASSERT_EQ(RunInForm("vH3:=9\nvV3:=9\nObject set resize(*;\"bOk\";2;1)\nObject set resize(*;\"bNext\";1;0)\n"
                        "Object set resize(*;\"bNext\";3;2)\nObject get resize(*;\"bOk\";vH;vV)\n"
                        "Object get resize(*;\"bNext\";vH2;vV2)\nObject get resize(*;\"nothing\";vH3;vV3)",
                        &entry),
              0);
    EXPECT_EQ(fHarness.Real("vH"), 2);
    EXPECT_EQ(fHarness.Real("vV"), 1);
    EXPECT_EQ(fHarness.Real("vH2"), 1);   // 3 kept the grow set before
    EXPECT_EQ(fHarness.Real("vV2"), 2);
    EXPECT_EQ(fHarness.Real("vH3"), 0);
    EXPECT_EQ(fHarness.Real("vV3"), 0);
    VFormObject_runtime* ok = entry.FindObjectByName(VString("bOk"));
    VFormObject_runtime* next = entry.FindObjectByName(VString("bNext"));
    VFormObject_runtime* plain = entry.FindObjectByName(VString("bPlain"));
    ASSERT_TRUE(ok != nullptr && next != nullptr && plain != nullptr);
    entry.Resize(400, 300);
    const VRect okBefore = ok->GetDesignRect(), nextBefore = next->GetDesignRect(),
                plainBefore = plain->GetDesignRect();
    entry.Resize(450, 320);
    const VRect okAfter = ok->GetDesignRect(), nextAfter = next->GetDesignRect(), plainAfter = plain->GetDesignRect();
    EXPECT_EQ(okAfter.x, okBefore.x + 50);   // moves across, grows down
    EXPECT_EQ(okAfter.width, okBefore.width);
    EXPECT_EQ(okAfter.y, okBefore.y);
    EXPECT_EQ(okAfter.height, okBefore.height + 20);
    EXPECT_EQ(nextAfter.x, nextBefore.x);   // grows across, moves down
    EXPECT_EQ(nextAfter.width, nextBefore.width + 50);
    EXPECT_EQ(nextAfter.y, nextBefore.y + 20);
    EXPECT_EQ(nextAfter.height, nextBefore.height);
    EXPECT_EQ(plainAfter.x, plainBefore.x);
    EXPECT_EQ(plainAfter.width, plainBefore.width);
    // Setting back to 0 fixes the object again.
    ASSERT_EQ(RunInForm("Object set resize(*;\"bOk\";0;0)\nObject get resize(*;\"bOk\";vH;vV)", &entry), 0);
    EXPECT_EQ(fHarness.Real("vH"), 0);
    EXPECT_EQ(fHarness.Real("vV"), 0);
    // Outside a data entry the setter does nothing.
    ASSERT_EQ(RunInForm("Object set resize(*;\"bPlain\";1;1)\nObject get resize(*;\"bPlain\";vH;vV)"), 0);
    EXPECT_EQ(fHarness.Real("vH"), 0);
    EXPECT_EQ(fHarness.Real("vV"), 0);
}

namespace {

const saisieatt* AttributesOf(VFormObject_runtime& inObject)
{
    const lienobj* record = inObject.GetActiveRecord();
    return record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
}

bool Refuses(VFormObject_runtime& inObject, const char* inText)
{
    auto* control = dynamic_cast<VFormObject_Control*>(&inObject);
    VString message;
    return control != nullptr && control->IsRefusedByLists(VString(inText), message);
}

// The database's choice lists for the fixture's form (which has no
// database of its own), dropped again at the end.
class ChoiceLists {
public:
    ChoiceLists()
    {
        VTree colours;
        colours.NewChild(VString("red"), 0, nullptr);
        colours.NewChild(VString("green"), 0, nullptr);
        VTree banned;
        banned.NewChild(VString("bad"), 0, nullptr);
        fLists->SetList(5, VString("Colours"), colours);
        fLists->SetList(6, VString("Banned"), banned);
        VEnumManager::SetManager(nullptr, fLists.Get());
    }
    ~ChoiceLists() { VEnumManager::SetManager(nullptr, nullptr); }

private:
    VRefPtr<VEnumManager> fLists{new VEnumManager, false};
};

}   // namespace

// A list name is looked up among the database's choice lists: an empty
// name stores list -1, an unknown one list 0; the kind picks the choice,
// required or excluded list, and validation follows the new lists.
TEST_F(FormCommands, ListsByNameAttachTheDatabasesChoiceLists)
{
    ChoiceLists lists;
    ASSERT_EQ(
        RunInForm("Object set list name(*;\"vName\";\"Colours\")\nObject set list name(*;\"vName\";2;\"Banned\")\n"
                  "Object set list name(*;\"vName\";3;\"Colours\")\n"
                  "Object set list name(*;\"vNum\";\"Colours\")\nObject set list name(*;\"vNum\";\"\")\n"
                  "Object set list name(*;\"vName2\";\"Nowhere\")\n"
                  "vChoice:=Object get list name(*;\"vName\")\nvExcluded:=Object get list name(*;\"vName\";2)\n"
                  "vRequired:=Object get list name(*;\"vName\";1)\nvEmpty:=Object get list name(*;\"vNum\")\n"
                  "vUnknown:=Object get list name(*;\"vName2\")\nvRef:=Object get list ref(*;\"vName\")\n"
                  "vNone:=Object get list name(*;\"nothing\")"),
        0);
    EXPECT_EQ(fHarness.Text("vChoice"), "Colours");
    EXPECT_EQ(fHarness.Text("vExcluded"), "Banned");
    EXPECT_EQ(fHarness.Text("vRequired"), "");
    EXPECT_EQ(fHarness.Text("vEmpty"), "");
    EXPECT_EQ(fHarness.Text("vUnknown"), "");
    EXPECT_EQ(fHarness.Text("vNone"), "");

    const saisieatt* name = AttributesOf(Object("vName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->choiceList, 5);
    EXPECT_EQ(name->hasChoiceList, 1);
    ASSERT_NE(name->choiceTree, nullptr);
    EXPECT_EQ(name->choiceTree->GetChildCount(), 2u);
    EXPECT_EQ(fHarness.Real("vRef"), name->choiceTree->GetTreeRef());
    EXPECT_EQ(name->excludedList, 6);
    EXPECT_EQ(name->requiredList, -1);
    EXPECT_TRUE(Refuses(Object("vName"), "bad"));
    EXPECT_FALSE(Refuses(Object("vName"), "red"));

    const saisieatt* number = AttributesOf(Object("vNum"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->choiceList, -1);
    EXPECT_EQ(number->hasChoiceList, 0);
    EXPECT_EQ(number->choiceTree, nullptr);
    const saisieatt* unknown = AttributesOf(Object("vName2"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->choiceList, 0);
    EXPECT_EQ(unknown->choiceTree, nullptr);
}

// A list reference attaches that very list (not a copy); 0 or a reference
// no list has detaches it. One parameter after the target is the
// reference of the choice list, two are the kind and the reference.
TEST_F(FormCommands, ListsByReferenceShareTheList)
{
    ChoiceLists lists;
    VRefPtr<VTree> allowed(new VTree, false);
    allowed->NewChild(VString("yes"), 0, nullptr);
    allowed->NewChild(VString("no"), 0, nullptr);
    const std::string ref = std::to_string(allowed->GetTreeRef());
    ASSERT_EQ(RunInForm("vRef:=" + ref +
                        "\nObject set list name(*;\"vNum\";1;\"Colours\")\nObject set list ref(*;\"vNum\";1;vRef)\n"
                        "vGot:=Object get list ref(*;\"vNum\";1)\nvListName:=Object get list name(*;\"vNum\";1)\n"
                        "Object set list ref(*;\"vName\";vRef)\nvChoice:=Object get list ref(*;\"vName\")\n"
                        "vOther:=Object get list ref(*;\"vName\";2)"),
              0);
    EXPECT_EQ(fHarness.Real("vGot"), allowed->GetTreeRef());
    EXPECT_EQ(fHarness.Text("vListName"), "");   // by reference the number is -1
    EXPECT_EQ(fHarness.Real("vChoice"), allowed->GetTreeRef());
    EXPECT_EQ(fHarness.Real("vOther"), 0);
    const saisieatt* number = AttributesOf(Object("vNum"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->requiredTree, allowed.Get());
    EXPECT_EQ(number->requiredList, -1);
    EXPECT_TRUE(Refuses(Object("vNum"), "maybe"));
    EXPECT_FALSE(Refuses(Object("vNum"), "yes"));
    // A change to the list shows in the object that shares it.
    allowed->NewChild(VString("maybe"), 0, nullptr);
    EXPECT_FALSE(Refuses(Object("vNum"), "maybe"));

    ASSERT_EQ(RunInForm("Object set list ref(*;\"vNum\";1;0)\nObject set list ref(*;\"vName\";0;987654321)\n"
                        "vGot:=Object get list ref(*;\"vNum\";1)\nvChoice:=Object get list ref(*;\"vName\")"),
              0);
    EXPECT_EQ(fHarness.Real("vGot"), 0);
    EXPECT_EQ(fHarness.Real("vChoice"), 0);
    EXPECT_EQ(number->requiredTree, nullptr);
    EXPECT_FALSE(Refuses(Object("vNum"), "anything"));
}

// A number typed into a numeric entry is looked up in its lists by value:
// a required item "10..20" lets every number from 10 to 20 in, and an
// excluded "13" keeps out 13 written as 13.0.
TEST_F(FormCommands, TypedNumbersMeetTheirListsByValue)
{
    ChoiceLists lists;
    VRefPtr<VTree> allowed(new VTree, false);
    allowed->NewChild(VString("10..20"), 0, nullptr);
    VRefPtr<VTree> excluded(new VTree, false);
    excluded->NewChild(VString("13"), 0, nullptr);
    ASSERT_EQ(RunInForm("Object set list ref(*;\"vNum\";1;" + std::to_string(allowed->GetTreeRef()) +
                        ")\nObject set list ref(*;\"vNum\";2;" + std::to_string(excluded->GetTreeRef()) + ")"),
              0);
    auto& number = dynamic_cast<VFormObject_Control&>(Object("vNum"));
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"15", true}, {"10", true}, {"20.0", true}, {"21", false}, {"9.5", false}, {"13.0", false}};
    for (const Case& c : cases) {
        VString text(c.typed);
        EXPECT_EQ(number.Transhte(true, -1, text), c.accepted) << c.typed;
    }
}

// A drop-down list showing an array takes its new choice list's items into
// the array; detaching the list empties it.
TEST_F(FormCommands, ADropDownListShowsItsNewChoiceListInItsArray)
{
    ChoiceLists lists;
    ASSERT_EQ(fHarness.Run("Declare text array(aPick;1)\naPick{1}:=\"old\""), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":200,"height":100,"pages":[null,{"objects":{
 "dd":{"type":"dropdown","dataSource":"aPick","left":0,"top":0,"width":120,"height":22}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> picks =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Picks"), nullptr, definition.GetObject()));
    VFormContext_runtime form{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(form.LoadForm(picks.Get()));
    ASSERT_EQ(RunInForm("vTypeDropDown:=Object get type(*;\"dd\")", &form), 0);
    EXPECT_EQ(fHarness.Real("vTypeDropDown"), 12);
    ASSERT_EQ(RunInForm("Object set list name(*;\"dd\";\"Colours\")\nvCount:=Array length(aPick)\n"
                        "vFirst:=aPick{1}\nvSecond:=aPick{2}",
                        &form),
              0);
    EXPECT_EQ(fHarness.Real("vCount"), 2);
    EXPECT_EQ(fHarness.Text("vFirst"), "red");
    EXPECT_EQ(fHarness.Text("vSecond"), "green");
    ASSERT_EQ(RunInForm("Object set list ref(*;\"dd\";0)\nvCount:=Array length(aPick)", &form), 0);
    EXPECT_EQ(fHarness.Real("vCount"), 0);
}

// A hierarchical pop-up menu shows the list a method gives it after the
// form was loaded, with nothing selected; taken away, it shows none.
TEST_F(FormCommands, APopUpMenuShowsItsNewChoiceList)
{
    ChoiceLists lists;
    ASSERT_EQ(fHarness.Run("vMenu:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":200,"height":100,"pages":[null,{"objects":{
 "pm":{"type":"dropdown","dataSource":"vMenu","left":0,"top":0,"width":120,"height":22,
       "choiceList":[{"value":"Fruit","children":["Apple","Pear"]},"Bread"]}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> menus =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Menus"), nullptr, definition.GetObject()));
    VFormContext_runtime form{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(form.LoadForm(menus.Get()));
    auto* menu = dynamic_cast<VFormObject_PopUpMenu*>(form.FindObjectByName(VString("pm")));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetList(), nullptr);
    ASSERT_TRUE(menu->SetPopUpMenuSelectedItem(menu->GetList()->GetChildAt(1), 4));   // "Bread"
    ASSERT_EQ(RunInForm("Object set list name(*;\"pm\";\"Colours\")\nvName:=Object get list name(*;\"pm\")", &form), 0);
    VTree* shown = menu->GetList();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetChildCount(), 2u);
    EXPECT_EQ(shown->GetChildAt(0)->GetText().ToStdString(), "red");
    EXPECT_EQ(menu->GetPopUpMenuSelectedItem(nullptr), 0);
    EXPECT_EQ(fHarness.Text("vName"), "Colours");
    ASSERT_EQ(RunInForm("Object set list ref(*;\"pm\";0)", &form), 0);
    EXPECT_EQ(menu->GetList(), nullptr);
}

// A hierarchical list given a choice list by name shows a new list loaded
// by the list's number (the variable names it, the getter reads the name
// back through that number); an unknown or empty name shows none, and a
// list given by reference is shown as it is, with no name.
TEST_F(FormCommands, AHierarchicalListShowsTheChoiceListOfItsNameAsANewList)
{
    ChoiceLists lists;
    ASSERT_EQ(fHarness.Run("vTree:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":200,"height":200,"pages":[null,{"objects":{
 "tree":{"type":"list","dataSource":"vTree","left":0,"top":0,"width":150,"height":120,"list":["Other"]}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> trees =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Trees"), nullptr, definition.GetObject()));
    VFormContext_runtime form{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(form.LoadForm(trees.Get()));
    auto* tree = dynamic_cast<VFormObject_Tree*>(form.FindObjectByName(VString("tree")));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(RunInForm("vTypeTree:=Object get type(*;\"tree\")", &form), 0);
    EXPECT_EQ(fHarness.Real("vTypeTree"), 6);
    ASSERT_EQ(RunInForm("vFormList:=vTree\nObject set list name(*;\"tree\";\"Colours\")\nvFirst:=vTree\n"
                        "vName:=Object get list name(*;\"tree\")\nvShown:=Object get list ref(*;\"tree\")\n"
                        "vCount:=Count hierarchy items(vTree)\n"
                        "Object set list name(*;\"tree\";\"Colours\")\nvSecond:=vTree",
                        &form),
              0);
    const int32_t first = int32_t(fHarness.Real("vFirst"));
    EXPECT_NE(first, 0);
    EXPECT_NE(first, int32_t(fHarness.Real("vFormList")));
    EXPECT_EQ(fHarness.Text("vName"), "Colours");
    EXPECT_EQ(int32_t(fHarness.Real("vShown")), first);
    EXPECT_EQ(fHarness.Real("vCount"), 2);
    EXPECT_EQ(tree->GetChoiceListID(), 5);
    ASSERT_NE(tree->GetTreeViewArea()->GetTreeSource(), nullptr);
    EXPECT_EQ(tree->GetTreeViewArea()->GetTreeSource()->GetChildAt(1)->GetText().ToStdString(), "green");
    // Each load is a new list; the earlier one stays the language's.
    EXPECT_NE(int32_t(fHarness.Real("vSecond")), first);
    VRefPtr<VTree> earlier = AdoptRef(VTree::GetVTree(first, nullptr));
    ASSERT_TRUE(earlier);
    EXPECT_TRUE(earlier->IsLanguageOwned());
    // A list of the method's own: shown as it is, with no name.
    ASSERT_EQ(RunInForm("vMine:=New hierarchy\nAppend to hierarchy(vMine;\"one\";1)\n"
                        "Object set list ref(*;\"tree\";vMine)\nvName:=Object get list name(*;\"tree\")\n"
                        "vShown:=Object get list ref(*;\"tree\")",
                        &form),
              0);
    EXPECT_EQ(fHarness.Text("vName"), "");
    EXPECT_EQ(fHarness.Real("vShown"), fHarness.Real("vMine"));
    EXPECT_EQ(fHarness.Real("vTree"), fHarness.Real("vMine"));
    EXPECT_EQ(tree->GetChoiceListID(), -1);
    // A name no list has, and no name: nothing shown.
    for (const char* name : {"Nowhere", ""}) {
        ASSERT_EQ(RunInForm("Object set list ref(*;\"tree\";vMine)\nObject set list name(*;\"tree\";\"" +
                                std::string(name) + "\")\nvShown:=Object get list ref(*;\"tree\")",
                            &form),
                  0);
        EXPECT_EQ(fHarness.Real("vShown"), 0) << name;
        EXPECT_EQ(fHarness.Real("vTree"), 0) << name;
        EXPECT_EQ(tree->GetTreeViewArea()->GetTreeSource(), nullptr) << name;
    }
}

// The switches and modes of objects: what the setters store is what the
// getters read and what the records hold for the drawing and the views;
// each setter leaves objects of other kinds alone, and the ones that need a
// data entry do nothing without one.
TEST_F(FormCommands, SwitchesAndModesOfObjectsReachTheirRecords)
{
    const char* kSwitches = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "cBox":{"type":"checkbox","text":"Box","dataSource":"vBox","left":10,"top":10,"width":80,"height":20},
 "pBar":{"type":"progress","dataSource":"vBar","left":10,"top":40,"width":120,"height":20},
 "tText":{"type":"input","dataSource":"vText","left":10,"top":70,"width":120,"height":40},
 "nNum":{"type":"input","dataSource":"vNum2","dataSourceTypeHint":"number","left":10,"top":120,"width":120,"height":20}
}}]})";
    ASSERT_EQ(fHarness.Run("vBox:=0\nvBar:=0\nvText:=\"\"\nvNum2:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kSwitches), definition), VE_OK);
    auto form = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Switches"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(form.Get()));
    auto record = [&](const char* inName) { return entry.FindObjectByName(VString(inName))->GetActiveRecord(); };

    ASSERT_EQ(RunInForm("Object set three state(*;\"@\";True)\nvThree:=Object get three state(*;\"cBox\")\n"
                        "vThreeText:=Object get three state(*;\"tText\")\n"
                        "Object set indicator type(*;\"@\";2)\nvIndicator:=Object get indicator type(*;\"pBar\")\n"
                        "vIndicatorText:=Object get indicator type(*;\"tText\")\n"
                        "Object set context menu(*;\"@\";False)\nvMenu:=Object get context menu(*;\"tText\")\n"
                        "vMenuNum:=Object get context menu(*;\"nNum\")\n"
                        "Object set multi line(*;\"tText\";1)\nvLines:=Object get multi line(*;\"tText\")\n"
                        "vLinesBox:=Object get multi line(*;\"cBox\")\nvStyled:=Object is styled text(*;\"tText\")\n"
                        "Object set drag drop(*;\"tText\";True;False;True;True)\n"
                        "Object get drag drop(*;\"tText\";vDrag;vAutoDrag;vDrop;vAutoDrop)\n"
                        "Object set hide focus rectangle(*;\"tText\";True)\n"
                        "vHidden:=Object get hide focus rectangle(*;\"tText\")\n"
                        "Object set spell check(*;\"tText\";True)\nvSpell:=Object get spell check(*;\"tText\")\n",
                        &entry),
              0);
    EXPECT_TRUE(fHarness.Bool("vThree"));
    EXPECT_FALSE(fHarness.Bool("vThreeText"));
    EXPECT_EQ(record("cBox")->threeStates, 1);
    EXPECT_EQ(record("tText")->threeStates, 0);
    EXPECT_EQ(fHarness.Real("vIndicator"), 2);
    EXPECT_EQ(fHarness.Real("vIndicatorText"), 0);
    EXPECT_FALSE(fHarness.Bool("vMenu"));
    EXPECT_FALSE(fHarness.Bool("vMenuNum"));   // a number input has no context menu
    EXPECT_EQ(record("tText")->contextMenu, 0);
    EXPECT_EQ(fHarness.Real("vLines"), 1);
    EXPECT_EQ(record("tText")->multiLine, 1);
    EXPECT_EQ(fHarness.Real("vLinesBox"), 0);
    EXPECT_FALSE(fHarness.Bool("vStyled"));
    EXPECT_TRUE(fHarness.Bool("vDrag"));
    EXPECT_FALSE(fHarness.Bool("vAutoDrag"));
    EXPECT_TRUE(fHarness.Bool("vDrop"));
    EXPECT_TRUE(fHarness.Bool("vAutoDrop"));
    EXPECT_TRUE(fHarness.Bool("vHidden"));
    EXPECT_EQ(record("tText")->hideFocusRing, 1);
    EXPECT_FALSE(entry.FindObjectByName(VString("tText"))->ShouldShowFocusRing());
    EXPECT_TRUE(fHarness.Bool("vSpell"));
    // The context menu comes back on.
    ASSERT_EQ(
        RunInForm("Object set context menu(*;\"tText\";True)\nvMenu:=Object get context menu(*;\"tText\")\n", &entry),
        0);
    EXPECT_TRUE(fHarness.Bool("vMenu"));

    // Outside a data entry, the setters that need one change nothing.
    ASSERT_EQ(RunInForm("Object get drag drop(*;\"vName\";vD1;vAD1;vP1;vAP1)\n"
                        "Object set hide focus rectangle(*;\"vName\";True)\n"
                        "vHidden:=Object get hide focus rectangle(*;\"vName\")\n"
                        "Object set drag drop(*;\"vName\";Not(vD1);Not(vAD1);Not(vP1);Not(vAP1))\n"
                        "Object get drag drop(*;\"vName\";vD2;vAD2;vP2;vAP2)\n"),
              0);
    EXPECT_FALSE(fHarness.Bool("vHidden"));
    for (const char* flag : {"D", "AD", "P", "AP"})
        EXPECT_EQ(fHarness.Bool(std::string("v") + flag + "1"), fHarness.Bool(std::string("v") + flag + "2")) << flag;
}

// The events of an object's method and of the form's: replaced, added to and
// taken from, codes outside 1 to 60 ignored; an object without a method has
// no events to read or change.
TEST_F(FormCommands, EventsOfObjectMethodsAndOfTheFormChangeByMode)
{
    const char* kEvents = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "bGo":{"type":"button","text":"Go","method":"ObjectMethods/bGo.8Zm","events":["onClick"],
        "left":10,"top":10,"width":80,"height":24},
 "bNone":{"type":"button","text":"None","left":100,"top":10,"width":80,"height":24}
}}]})";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kEvents), definition), VE_OK);
    auto json = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Events"), nullptr, definition.GetObject()));
    VFormContext_runtime form(nullptr, nullptr, &fHarness.Context());
    ASSERT_TRUE(form.LoadForm(json.Get()));
    // The method as the loader gives it when the form's folder holds the
    // file (this form has no folder): its path and its events.
    VFormObject_runtime* go = form.FindObjectByName(VString("bGo"));
    ASSERT_NE(go, nullptr);
    VBitField<64> clicks;
    clicks.Set(4);
    go->SetScript(std::make_unique<VScriptRef>(VString("Events/ObjectMethods/bGo"), clicks));
    auto list = [&](const char* inArray) {
        std::string text;
        const std::string length = std::to_string(int(fHarness.Real(std::string("vCount") + inArray)));
        for (int i = 1; i <= int(fHarness.Real(std::string("vCount") + inArray)); ++i) {
            EXPECT_EQ(fHarness.Run(std::string("vOne:=") + inArray + "{" + std::to_string(i) + "}"), 0);
            text += (text.empty() ? "" : " ") + std::to_string(int(fHarness.Real("vOne")));
        }
        return text;
    };
    ASSERT_EQ(RunInForm("Declare longint array(aStart;0)\nObject get events(*;\"bGo\";aStart)\n"
                        "vCountaStart:=Array length(aStart)\n"
                        "Declare longint array(aNew;3)\naNew{1}:=1\naNew{2}:=99\naNew{3}:=24\n"
                        "Object set events(*;\"bGo\";aNew;1)\nDeclare longint array(aAdded;0)\n"
                        "Object get events(*;\"bGo\";aAdded)\nvCountaAdded:=Array length(aAdded)\n"
                        "Declare longint array(aOff;1)\naOff{1}:=4\nObject set events(*;\"bGo\";aOff;2)\n"
                        "Declare longint array(aLess;0)\nObject get events(*;\"bGo\";aLess)\n"
                        "vCountaLess:=Array length(aLess)\n"
                        "Object set events(*;\"bGo\";aOff;0)\nDeclare longint array(aOnly;0)\n"
                        "Object get events(*;\"bGo\";aOnly)\nvCountaOnly:=Array length(aOnly)\n"
                        "Object set events(*;\"bGo\";aNew;7)\nDeclare longint array(aSame;0)\n"
                        "Object get events(*;\"bGo\";aSame)\nvCountaSame:=Array length(aSame)\n"
                        "Object set events(*;\"bNone\";aNew;0)\nDeclare longint array(aNone;2)\n"
                        "Object get events(*;\"bNone\";aNone)\nvCountaNone:=Array length(aNone)\n"
                        "Object set events(*;\"\";aOff;1)\nDeclare longint array(aForm;0)\n"
                        "Object get events(*;\"\";aForm)\nvCountaForm:=Array length(aForm)\n",
                        &form),
              0);
    EXPECT_EQ(list("aStart"), "4");
    EXPECT_EQ(list("aAdded"), "1 4 24");   // 99 is no event
    EXPECT_EQ(list("aLess"), "1 24");
    EXPECT_EQ(list("aOnly"), "4");
    EXPECT_EQ(list("aSame"), "4");                          // an unknown mode changes nothing
    EXPECT_EQ(list("aNone"), "");                           // no method: nothing to read or change
    EXPECT_EQ(list("aForm"), "");                           // a form without a method file has none
    EXPECT_TRUE(go->GetScript()->IsScriptOk(4, nullptr));   // what the dispatch reads
    EXPECT_FALSE(go->GetScript()->IsScriptOk(24, nullptr));
    EXPECT_FALSE(go->GetScript()->IsScriptOk(1, nullptr));
}

// An object shows the variable a pointer names, and the getter gives a
// pointer to it; Nil gives the object a temporary variable of its own.
TEST_F(FormCommands, TheDataSourceOfAnObjectFollowsAPointer)
{
    ASSERT_EQ(RunInForm("vOther:=\"other\"\nObject set data source(*;\"vName\";->vOther)\n"
                        "vP:=Object get data source(*;\"vName\")\nvShown:=vP->\n"
                        "vNil:=Object get data source(*;\"nothing\")\n"
                        "Object set data source(*;\"vName\";vNil)\n"
                        "vTemporary:=Object get data source(*;\"vName\")\n"),
              0);
    EXPECT_EQ(fHarness.Text("vShown"), "other");
    auto isNil = [&](const char* inName) {
        VRefPtr<V8ZPointer> pointer;
        return !CVToPointer(*fHarness.Cell(inName), pointer) || !pointer;
    };
    EXPECT_TRUE(isNil("vNil"));
    // Nil gave the object a temporary variable of its own, not vOther.
    VRefPtr<V8ZPointer> temporary, other;
    ASSERT_TRUE(CVToPointer(*fHarness.Cell("vTemporary"), temporary) && temporary);
    ASSERT_TRUE(CVToPointer(*fHarness.Cell("vP"), other) && other);
    EXPECT_FALSE(V8ZPointer::Equal(nullptr, temporary.Get(), other.Get()));
    // The second input on page 2 still shows vName.
    ASSERT_EQ(RunInForm("vP2:=Object get data source(*;\"vName2\")\nvName:=\"mine\"\nvShown2:=vP2->\n"), 0);
    EXPECT_EQ(fHarness.Text("vShown2"), "mine");
}

// A list box shows the row asked for when it next synchronises, and reads
// back its first shown row; nothing is written when nothing matches.
TEST_F(FormCommands, AListBoxScrollsToThePositionAMethodGives)
{
    const char* kScroll = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":200,"height":100,"dataSource":"aSel","rowHeight":"20px",
       "showHeaders":false,"columns":[{"name":"cNum","dataSource":"aNum","width":100}]}
}}]})";
    ASSERT_EQ(fHarness.Run("Declare longint array(aNum;60)\nFor ($i;1;60)\naNum{$i}:=$i\nEnd for"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kScroll), definition), VE_OK);
    auto json = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Scroll"), nullptr, definition.GetObject()));
    VFormContext_runtime form(nullptr, nullptr, &fHarness.Context());
    ASSERT_TRUE(form.LoadForm(json.Get()));
    form.Synchronize();
    ASSERT_EQ(RunInForm("Object get scroll position(*;\"lb\";vBefore)\n"
                        "Object set scroll position(*;\"lb\";30)\n",
                        &form),
              0);
    form.Synchronize();   // the deferred scroll runs
    ASSERT_EQ(RunInForm("Object get scroll position(*;\"lb\";vAfter;vColumn)\n"
                        "vKept:=-5\nObject get scroll position(*;\"nothing\";vKept)\n",
                        &form),
              0);
    EXPECT_EQ(fHarness.Real("vBefore"), 1);
    EXPECT_EQ(fHarness.Real("vAfter"), 26);   // row 30 shown as the last of five rows
    EXPECT_EQ(fHarness.Real("vColumn"), 1);
    EXPECT_EQ(fHarness.Real("vKept"), -5);
}

// Scroll bar modes by number or by boolean, read back as modes or as what
// shows: a list box of more rows than fit shows its automatic vertical bar.
TEST_F(FormCommands, ScrollBarsTakeModesOrBooleansAndTellWhatShows)
{
    const char* kBars = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":200,"height":100,"dataSource":"aSel","rowHeight":"20px",
       "showHeaders":false,"columns":[{"name":"cNum","dataSource":"aNum","width":100}]}
}}]})";
    ASSERT_EQ(fHarness.Run("Declare longint array(aNum;60)"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kBars), definition), VE_OK);
    auto json = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Bars"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(json.Get()));
    entry.Synchronize();
    ASSERT_EQ(RunInForm("Set scroll bar mode(*;\"lb\";0;2)\nvH:=9\nvV:=9\nGet scrollbar visible(*;\"lb\";vH;vV)\n"
                        "vSeenH:=True\nvSeenV:=False\nGet scrollbar visible(*;\"lb\";vSeenH;vSeenV)\n"
                        "Set scroll bar mode(*;\"lb\";True;7)\nGet scrollbar visible(*;\"lb\";vH2;vV2)\n",
                        &entry),
              0);
    EXPECT_EQ(fHarness.Real("vH"), 0);
    EXPECT_EQ(fHarness.Real("vV"), 2);
    EXPECT_FALSE(fHarness.Bool("vSeenH"));
    EXPECT_TRUE(fHarness.Bool("vSeenV"));   // 60 rows, 5 shown
    EXPECT_EQ(fHarness.Real("vH2"), 1);
    EXPECT_EQ(fHarness.Real("vV2"), 2);   // 7 is no mode
}

// A hierarchical list shows its bars as their modes say: the automatic
// vertical bar only while the rows do not fit, following the list as it
// grows and shrinks.
TEST_F(FormCommands, AHierarchicalListShowsItsAutomaticBarOnlyWhileTheRowsDoNotFit)
{
    const char* kBars = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "tree":{"type":"list","dataSource":"vTree","left":10,"top":10,"width":150,"height":60,"list":["a","b"]}
}}]})";
    ASSERT_EQ(fHarness.Run("vTree:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kBars), definition), VE_OK);
    auto json = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Bars"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(json.Get()));
    entry.Synchronize();
    auto shown = [&](const char* inExtra) {
        EXPECT_EQ(
            RunInForm(std::string(inExtra) + "\nvH:=False\nvV:=False\nGet scrollbar visible(*;\"tree\";vH;vV)", &entry),
            0);
        entry.Synchronize();
        EXPECT_EQ(RunInForm("Get scrollbar visible(*;\"tree\";vH;vV)", &entry), 0);
        return std::string(fHarness.Bool("vH") ? "H" : "-") + (fHarness.Bool("vV") ? "V" : "-");
    };
    EXPECT_EQ(shown("Set scroll bar mode(*;\"tree\";0;2)"), "--");   // two rows of 18 fit in 60
    EXPECT_EQ(shown("For ($i;1;4)\nAppend to hierarchy(vTree;\"more\";10+$i)\nEnd for"), "-V");
    EXPECT_EQ(shown("Delete hierarchy item(vTree;13)\nDelete hierarchy item(vTree;14)\n"
                    "Delete hierarchy item(vTree;11)"),
              "--");
    EXPECT_EQ(shown("Set scroll bar mode(*;\"tree\";1;1)"), "HV");
    EXPECT_EQ(shown("Set scroll bar mode(*;\"tree\";0;0)"), "--");
}

// A form of a text input with a help tip, a label, a button, a rectangle
// and a subform, shown in a data entry for the tests below.
class ObjectSettings {
public:
    explicit ObjectSettings(interp_test::Harness& ioHarness)
    {
        const char* kSettings = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "tName":{"type":"input","dataSource":"vSetName","tooltip":"Your name","left":10,"top":10,"width":120,"height":20},
 "lLong":{"type":"text","text":"A label long enough to break into lines","left":10,"top":40,"width":300,"height":20},
 "bGo":{"type":"button","text":"Go","left":10,"top":70,"width":80,"height":24},
 "rBox":{"type":"rectangle","left":200,"top":70,"width":50,"height":40},
 "sSub":{"type":"subform","printFrame":"variable","left":10,"top":120,"width":200,"height":60}
}}]})";
        EXPECT_EQ(ioHarness.Run("vSetName:=\"\""), 0);
        VJSONValue definition;
        EXPECT_EQ(VJSONImporter::ParseString(VString(kSettings), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Settings"), nullptr, definition.GetObject()));
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &ioHarness.Context(), VWindow());
        EXPECT_TRUE(fEntry->LoadForm(fForm.Get()));
    }
    VFormObject_runtime& Object(const char* inName) { return *fEntry->FindObjectByName(VString(inName)); }
    saisierec_runtime& Entry() { return *fEntry; }

private:
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<saisierec_runtime> fEntry;
};

// Keyboard layouts of controls are kept as dialects of their RFC 3066bis
// codes: an empty code is none of their own, an unknown code changes
// nothing, a label has none, and outside a data entry nothing changes.
TEST_F(FormCommands, KeyboardLayoutsOfControlsAreKeptAsDialects)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(
        RunInForm("Object set keyboard layout(*;\"@\";\"fr-CA\")\nvLayout:=Object get keyboard layout(*;\"tName\")\n"
                  "Object set keyboard layout(*;\"tName\";\"qq-ZZ-nothing\")\n"
                  "vKept:=Object get keyboard layout(*;\"tName\")\n"
                  "vLabel:=Object get keyboard layout(*;\"lLong\")\n"
                  "Object set keyboard layout(*;\"bGo\";\"\")\nvNone:=Object get keyboard layout(*;\"bGo\")\n",
                  &settings.Entry()),
        0);
    EXPECT_EQ(fHarness.Text("vLayout"), "fr-CA");
    EXPECT_EQ(fHarness.Text("vKept"), "fr-CA");
    EXPECT_EQ(fHarness.Text("vLabel"), "");
    EXPECT_EQ(fHarness.Text("vNone"), "");
    EXPECT_EQ(settings.Object("bGo").GetActiveRecord()->keyboardDialect, -2);
    int32_t canadian = 0;
    ASSERT_TRUE(VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString("fr-CA"), canadian));
    EXPECT_EQ(settings.Object("tName").GetActiveRecord()->keyboardDialect, canadian);

    ASSERT_EQ(
        RunInForm(
            "Object set keyboard layout(*;\"vName\";\"fr-CA\")\nvOutside:=Object get keyboard layout(*;\"vName\")"),
        0);
    EXPECT_EQ(fHarness.Text("vOutside"), "");
}

// The help tip of an object shows when the mouse rests over it; a method's
// new text replaces the form's tip, and a tip on show shows the new text at
// once under the object, or closes for an empty text.
TEST_F(FormCommands, HelpTipsShowTheTextAMethodGives)
{
    ObjectSettings settings(fHarness);
    VToolTipManager& tips = VToolTipManager::Get();
    tips.Reset();
    tips.SetDelay(0);
    VFormObject_runtime& name = settings.Object("tName");
    auto moveTo = [&](const VPoint& inPoint) {
        V8ZApplicationEvent event(AdoptRef(new VMouseEvent(kEventSub_MouseMoved, VWindow(), 10, inPoint, 0)).Get());
        (void)settings.Entry().HandleEvent(&event);
        tips.Idle();
    };
    ASSERT_EQ(
        RunInForm("vTip:=Object get help tip(*;\"tName\")\nvNoTip:=Object get help tip(*;\"bGo\")", &settings.Entry()),
        0);
    EXPECT_EQ(fHarness.Text("vTip"), "Your name");
    EXPECT_EQ(fHarness.Text("vNoTip"), "");

    moveTo(VPoint{20, 15});
    ASSERT_TRUE(tips.IsShown());
    EXPECT_EQ(tips.GetText().ToStdString(), "Your name");
    EXPECT_EQ(tips.GetCustomData(), &name);

    // A new text on the shown tip shows at once, under the object.
    ASSERT_EQ(RunInForm("Object set help tip(*;\"tName\";\"Family name\")\nObject set help tip(*;\"bGo\";\"Start\")\n"
                        "vTip:=Object get help tip(*;\"tName\")\nvButton:=Object get help tip(*;\"bGo\")",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Text("vTip"), "Family name");
    EXPECT_EQ(fHarness.Text("vButton"), "Start");
    ASSERT_TRUE(tips.IsShown());
    EXPECT_EQ(tips.GetText().ToStdString(), "Family name");
    EXPECT_EQ(tips.GetPosition(), (VPoint{10, 30}));

    // The button's new tip shows when the mouse moves over it; the empty
    // space between them shows none.
    moveTo(VPoint{280, 190});
    EXPECT_FALSE(tips.IsShown());
    moveTo(VPoint{20, 80});
    ASSERT_TRUE(tips.IsShown());
    EXPECT_EQ(tips.GetText().ToStdString(), "Start");

    // A tip keeps its first 512 characters.
    ASSERT_EQ(RunInForm("vLong:=\"\"\nFor ($i;1;60)\nvLong:=vLong+\"0123456789\"\nEnd for\n"
                        "Object set help tip(*;\"bGo\";vLong)\nvKept:=Object get help tip(*;\"bGo\")",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Text("vKept").size(), 512u);
    EXPECT_EQ(fHarness.Text("vKept").substr(500), "012345678901");

    // An empty text closes the tip on show.
    ASSERT_EQ(RunInForm("Object set help tip(*;\"bGo\";\"\")", &settings.Entry()), 0);
    EXPECT_FALSE(tips.IsShown());
    moveTo(VPoint{22, 82});
    EXPECT_FALSE(tips.IsShown());

    // Outside a data entry nothing changes.
    ASSERT_EQ(RunInForm("Object set help tip(*;\"vName\";\"Never\")\nvOutside:=Object get help tip(*;\"vName\")"), 0);
    EXPECT_EQ(fHarness.Text("vOutside"), "");
    tips.Reset();
}

// Print frames: a text input's fixed-frame flag is the negation of the
// variable frame; a subform keeps the variable bit and, by mode, the fixed
// bit, and reads its mode back; other objects are left alone.
// Resizing modes: 1 grow and 2 move, each direction on its own; a value
// outside 0 to 2 leaves its direction as it was.
TEST_F(FormCommands, ResizingModesReadBackAsTheyWereSet)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(RunInForm("Object set resize(*;\"bGo\";1;2)\nObject get resize(*;\"bGo\";vH1;vV1)\n"
                        "Object set resize(*;\"bGo\";3;0)\nObject get resize(*;\"bGo\";vH2;vV2)\n"
                        "Object set resize(*;\"bGo\";2;1)\nObject get resize(*;\"bGo\";vH3;vV3)\n"
                        "Object get resize(*;\"nothing\";vH4;vV4)",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Real("vH1"), 1);
    EXPECT_EQ(fHarness.Real("vV1"), 2);
    EXPECT_EQ(fHarness.Real("vH2"), 1);
    EXPECT_EQ(fHarness.Real("vV2"), 0);
    EXPECT_EQ(fHarness.Real("vH3"), 2);
    EXPECT_EQ(fHarness.Real("vV3"), 1);
    EXPECT_EQ(fHarness.Real("vH4"), 0);
    EXPECT_EQ(fHarness.Real("vV4"), 0);
}

TEST_F(FormCommands, PrintFramesOfInputsAndSubforms)
{
    ObjectSettings settings(fHarness);
    auto* subform = ObjRecord<multi>(settings.Object("sSub").GetRecord());
    ASSERT_NE(subform, nullptr);
    ASSERT_EQ(RunInForm("Object get print variable frame(*;\"sSub\";vLoaded;vLoadedMode)\n"
                        "Object set print variable frame(*;\"tName\";True)\n"
                        "Object get print variable frame(*;\"tName\";vInput;vInputMode)\n"
                        "Object set print variable frame(*;\"sSub\";False;1)\n"
                        "Object get print variable frame(*;\"sSub\";vFixed;vFixedMode)\n",
                        &settings.Entry()),
              0);
    EXPECT_TRUE(fHarness.Bool("vLoaded"));
    EXPECT_EQ(fHarness.Real("vLoadedMode"), 0);
    EXPECT_TRUE(fHarness.Bool("vInput"));
    EXPECT_EQ(fHarness.Real("vInputMode"), 0);
    EXPECT_EQ(settings.Object("tName").GetActiveRecord()->fixedPrintFrame, 0);
    EXPECT_FALSE(fHarness.Bool("vFixed"));
    EXPECT_EQ(fHarness.Real("vFixedMode"), 1);
    EXPECT_EQ(subform->subformFlags & 0xC000, 0x8000);

    // Mode 2 clears the fixed bit; another mode leaves it.
    ASSERT_EQ(RunInForm("Object set print variable frame(*;\"sSub\";False;2)\n"
                        "Object get print variable frame(*;\"sSub\";vFree;vFreeMode)\n"
                        "Object set print variable frame(*;\"sSub\";False;7)\n"
                        "Object set print variable frame(*;\"tName\";False)\n"
                        "Object set print variable frame(*;\"bGo\";True)\n"
                        "Object get print variable frame(*;\"bGo\";vButton;vButtonMode)\n"
                        "Object get print variable frame(*;\"nothing\";vNone)\n",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Real("vFreeMode"), 2);
    EXPECT_EQ(subform->subformFlags & 0xC000, 0);
    EXPECT_EQ(settings.Object("tName").GetActiveRecord()->fixedPrintFrame, 1);
    EXPECT_FALSE(fHarness.Bool("vButton"));
    EXPECT_EQ(fHarness.Real("vButtonMode"), 0);
    EXPECT_FALSE(fHarness.Bool("vNone"));
}

// Best sizes: a label measures its text (a maximum width makes it break
// into more lines and caps the width), a rectangle asks for the room it
// has, and nothing matching gives 0 and 0.
TEST_F(FormCommands, BestSizesMeasureTheContents)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(RunInForm("Best object size(*;\"lLong\";vWidth;vHeight)\n"
                        "Best object size(*;\"lLong\";vNarrow;vTall;100)\n"
                        "Best object size(*;\"rBox\";vBoxWidth;vBoxHeight)\n"
                        "Best object size(*;\"bGo\";vGoWidth;vGoHeight)\n"
                        "vNoWidth:=-1\nvNoHeight:=-1\nBest object size(*;\"nothing\";vNoWidth;vNoHeight)\n",
                        &settings.Entry()),
              0);
    int32_t width = 0, height = 0;
    static_cast<VFormObject_StaticText&>(settings.Object("lLong")).GetBestSize(width, height, 0);
    EXPECT_EQ(fHarness.Real("vWidth"), width);
    EXPECT_EQ(fHarness.Real("vHeight"), height);
    EXPECT_GT(width, 100);
    EXPECT_LE(fHarness.Real("vNarrow"), 100);
    EXPECT_GT(fHarness.Real("vTall"), height);   // more lines
    EXPECT_EQ(fHarness.Real("vBoxWidth"), 50);
    EXPECT_EQ(fHarness.Real("vBoxHeight"), 40);
    EXPECT_GT(fHarness.Real("vGoWidth"), 0);
    EXPECT_GT(fHarness.Real("vGoHeight"), 0);
    EXPECT_EQ(fHarness.Real("vNoWidth"), 0);
    EXPECT_EQ(fHarness.Real("vNoHeight"), 0);
}

// The data entry's state that methods set: a rejected field (the entry
// itself is not rejected), the pending selection with its bounds, the
// object being edited; Reject entry outside a data entry is error 1004.
TEST_F(FormCommands, MethodsRejectFieldsAndAskForSelections)
{
    ObjectSettings settings(fHarness);
    saisierec_runtime& entry = settings.Entry();
    ASSERT_EQ(RunInForm("Set text selection(*;\"tName\";0;40000)", &entry), 0);
    int32_t start = 0, end = 0;
    const VFormObjectRef* pending = entry.GetPendingSelection(start, end);
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(settings.Object("tName").MatchForReference(*pending));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 32000);   // not in the Unicode mode
    // The entry takes the focus at the end of the cycle, and the selection.
    entry.CycleEnded();
    EXPECT_EQ(entry.GetFocus(), &settings.Object("tName"));
    EXPECT_EQ(entry.GetPendingSelection(start, end), nullptr);

    ASSERT_EQ(RunInForm("vSetName:=\"Hello\"\nvP:=Last clicked object\nvShown:=vP->\n"
                        "Get text selection(*;\"bGo\";vStart;vEnd)\nvWaiting:=Is object waiting for mouse up",
                        &entry),
              0);
    EXPECT_EQ(fHarness.Text("vShown"), "Hello");   // the variable of the object being edited
    EXPECT_EQ(fHarness.Real("vStart"), -1);        // a button has no selection
    EXPECT_EQ(fHarness.Real("vEnd"), -2);
    EXPECT_FALSE(fHarness.Bool("vWaiting"));

    // Within one cycle: a rejected field is kept and the entry is not
    // rejected; a plain rejection sets the flag.
    int16_t table = -1, field = -1;
    ASSERT_EQ(RunInForm("Reject entry", &entry), 0);
    EXPECT_TRUE(entry.IsRejected());
    entry.CycleStarted();   // a new cycle clears both
    EXPECT_FALSE(entry.IsRejected());
    entry.GetRejectedField(table, field);
    EXPECT_EQ(table, 0);
    EXPECT_EQ(field, 0);

    EXPECT_NE(RunInForm("Reject entry"), 0);   // no data entry
}

// The main screen's size, and the platform: 2, a system version from the
// running kernel, the processor 586.
TEST_F(FormCommands, ScreenSizeAndPlatform)
{
    ASSERT_EQ(fHarness.Run("vW:=Screen width\nvH:=Screen height\n"
                           "Get platform info(vPlatform)\nGet platform info(vPlatform2;vSystem;vProcessor)"),
              0);
    const VRect screen = VDisplay::GetMain().GetScreenRect();
    EXPECT_EQ(fHarness.Real("vW"), screen.width);
    EXPECT_EQ(fHarness.Real("vH"), screen.height);
    EXPECT_EQ(fHarness.Real("vPlatform"), 2);
    EXPECT_EQ(fHarness.Real("vPlatform2"), 2);
    EXPECT_GE(fHarness.Real("vSystem"), 6 * 256);
    EXPECT_EQ(fHarness.Real("vProcessor"), 586);
}

// The modifier keys that are down, the clicks of the event without a mouse
// event, the cursor of a number, the colour picker chosen and cancelled,
// and no single sign-on without a server.
TEST_F(FormCommands, InputCommandsReadTheKeysTheClicksAndThePicker)
{
    XMacEvent::SetCurrentModifiers(kModifier_Shift | kModifier_Option);
    ASSERT_EQ(fHarness.Run("vShift:=Shift down\nvOption:=Option down\nvOption2:=Option key down\n"
                           "vCommand:=Command down\nvCommand2:=Command key down\nvControl:=Control down\n"
                           "vCaps:=Caps lock down"),
              0);
    XMacEvent::SetCurrentModifiers(0);
    EXPECT_TRUE(fHarness.Bool("vShift"));
    EXPECT_TRUE(fHarness.Bool("vOption"));
    EXPECT_TRUE(fHarness.Bool("vOption2"));
    EXPECT_FALSE(fHarness.Bool("vCommand"));
    EXPECT_FALSE(fHarness.Bool("vCommand2"));
    EXPECT_FALSE(fHarness.Bool("vControl"));
    EXPECT_FALSE(fHarness.Bool("vCaps"));

    const std::pair<int32_t, int32_t> kClicks[] = {{13, 2}, {4, 1}, {1, 0}};
    for (const auto& [event, count] : kClicks) {
        fForm.PushFormEvent(event, nullptr);
        ASSERT_EQ(fHarness.Run("vClicks:=Get click count\nvRight:=Right click\nvMenu:=Contextual click"), 0);
        fForm.PopFormEvent();
        EXPECT_EQ(fHarness.Real("vClicks"), count) << event;
        EXPECT_FALSE(fHarness.Bool("vRight"));
        EXPECT_FALSE(fHarness.Bool("vMenu"));
    }

    const std::pair<const char*, int32_t> kCursors[] = {{"", 26}, {"(9003)", 8}, {"(1)", 1}, {"(12345)", 26}};
    for (const auto& [parameters, style] : kCursors) {
        ASSERT_EQ(fHarness.Run(std::string("Set cursor") + parameters), 0);
        EXPECT_EQ(VCursorManager::Get().GetStyle(), style) << parameters;
    }
    ASSERT_EQ(fHarness.Run("Set cursor(1)"), 0);
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kIBeam);
    VCursorManager::Get().Reset();

    VScriptedAnswers::Get().Push(VScriptedAnswer::Color(VColor(200, 100, 50, 255)));
    ASSERT_EQ(fHarness.Run("vChosen:=Color picker(255;\"Pick\")\nvOK:=OK\n"
                           "vCancelled:=Color picker\nvOK2:=OK"),
              0);
    EXPECT_EQ(fHarness.Real("vChosen"), 0xC86432);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vCancelled"), -1);
    EXPECT_EQ(fHarness.Real("vOK2"), 0);

    ASSERT_EQ(fHarness.Run("vLogin:=Current client authentication(vDomain;vProtocol)"), 0);
    EXPECT_EQ(fHarness.Text("vLogin"), "");
    EXPECT_EQ(fHarness.Text("vProtocol"), "");
}

// The name of the running form and the data object it was opened with;
// outside a form "".
TEST_F(FormCommands, TheRunningFormsNameAndDataObject)
{
    auto data = AdoptRef(new VJSONObject());
    (void)data->SetProperty(VString("city"), VJSONValue(VString("Lyon")));
    fForm.SetFormData(data.Get());
    ASSERT_EQ(RunInForm("vName:=Get name of current form\nvCity:=Current form.city"), 0);
    EXPECT_EQ(fHarness.Text("vName"), "Commands");
    EXPECT_EQ(fHarness.Text("vCity"), "Lyon");
    ASSERT_EQ(fHarness.Run("vOutside:=Get name of current form"), 0);
    EXPECT_EQ(fHarness.Text("vOutside"), "");
}

// A form shown in a subform without a data object of its own has the
// object the container's variable holds; one of its own comes first.
TEST_F(FormCommands, ASubformsCurrentFormIsTheObjectOfItsContainer)
{
    ASSERT_TRUE(fHarness.SetJSON("oInner", R"({"city":"Nantes"})"));
    VJSONValue outerDefinition, innerDefinition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{
      "sub":{"type":"subform","dataSource":"oInner","left":0,"top":0,"width":100,"height":60}}}]})"),
                                         outerDefinition),
              VE_OK);
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{}}]})"), innerDefinition), VE_OK);
    auto outerForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Outer"), nullptr, outerDefinition.GetObject()));
    auto innerForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Inner"), nullptr, innerDefinition.GetObject()));
    VFormContext_runtime outer(fHarness.ApplicationDatabase(), nullptr, &fHarness.Context());
    ASSERT_TRUE(outer.LoadForm(outerForm.Get()));
    VFormObject_runtime* sub = outer.FindObjectByName(VString("sub"));
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(outer.LoadSubformContext(sub, innerForm.Get(), nullptr));
    VFormContext_runtime* inner = outer.GetSubformContext(sub);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(RunInForm("vCity:=Current form.city", inner), 0);
    EXPECT_EQ(fHarness.Text("vCity"), "Nantes");

    auto own = AdoptRef(new VJSONObject());
    (void)own->SetProperty(VString("city"), VJSONValue(VString("Brest")));
    inner->SetFormData(own.Get());
    ASSERT_EQ(RunInForm("vCity:=Current form.city", inner), 0);
    EXPECT_EQ(fHarness.Text("vCity"), "Brest");
}

// Coordinates: from the window to itself unchanged; from the form through
// the window to the screen and back; a system outside 1 to 4 raises error
// 48 and leaves the point; the screen without a data entry raises it too.
TEST_F(FormCommands, CoordinatesConvertBetweenTheFormTheWindowAndTheScreen)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(RunInForm("vX:=30\nvY:=40\nConvert coordinates(vX;vY;2;2)\nvX2:=vX\nvY2:=vY\n"
                        "Convert coordinates(vX;vY;1;3)\nvSX:=vX\nConvert coordinates(vX;vY;4;1)\nvBackX:=vX\n",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Real("vX2"), 30);
    EXPECT_EQ(fHarness.Real("vY2"), 40);
    EXPECT_EQ(fHarness.Real("vSX"), 30);   // the null window sits at the origin
    EXPECT_EQ(fHarness.Real("vBackX"), 30);
    EXPECT_EQ(RunInForm("vX:=7\nConvert coordinates(vX;vY;5;2)", &settings.Entry()), 48);
    EXPECT_EQ(fHarness.Real("vX"), 7);
    EXPECT_EQ(RunInForm("Convert coordinates(vX;vY;2;3)"), 48);   // no data entry
}

// The size settings of a data entry's form: a fixed size, margins around
// the objects, margins beyond a sizing object; a value out of range or an
// empty object name raises error 53 and keeps the last size.
TEST_F(FormCommands, SizingOptionsFixTheSizeOrLeaveMargins)
{
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fDefinition.Get()));
    struct Case {
        const char* fCall;
        double fWidth, fHeight;
    };
    // The objects reach x 310 (rRound) and y 180 (tRuler); rBox ends at
    // (250; 150).
    const Case kCases[] = {
        {"Set form sizing options(400;300)", 400, 300},         {"Set form sizing options(0;0)", 310, 180},
        {"Set form sizing options(20;10;*)", 330, 190},         {"Set form sizing options(\"rBox\";5;6)", 255, 156},
        {"Set form sizing options(\"nothing\";5;6)", 315, 185},
    };
    for (const Case& c : kCases) {
        ASSERT_EQ(RunInForm(c.fCall, &entry), 0) << c.fCall;
        const VPoint size = entry.ComputeFormVirtualSize();
        EXPECT_EQ(size.x, c.fWidth) << c.fCall;
        EXPECT_EQ(size.y, c.fHeight) << c.fCall;
    }
    ASSERT_EQ(RunInForm("Set form sizing options(400;300)", &entry), 0);
    EXPECT_EQ(RunInForm("Set form sizing options(40000;300)", &entry), 53);
    EXPECT_EQ(RunInForm("Set form sizing options(\"\";1;1)", &entry), 53);
    EXPECT_EQ(entry.ComputeFormVirtualSize().x, 400);
    EXPECT_TRUE(entry.GetHeader()->sizeAnchor.IsEmpty());
    // Without a data entry nothing changes.
    const int16_t before = fForm.GetHeader()->sizeX;
    ASSERT_EQ(RunInForm("Set form sizing options(10;10)"), 0);
    EXPECT_EQ(fForm.GetHeader()->sizeX, before);
}

// A form designated by an object: its size, pages, sizing flags and title,
// and its layout direction; the caller's object is left as it was. A
// direction read into a text raises error 7. The running form of a
// project has no table.
TEST_F(FormCommands, PropertiesOfADesignatedFormAndItsTable)
{
    ASSERT_TRUE(fHarness.SetJSON("oForm", R"({"windowTitle":"Orders","windowSizingX":"fixed","rightMargin":15,
      "bottomMargin":5,"pages":[null,{"objects":{"b":{"type":"button","left":10,"top":10,"width":90,"height":30}}},
      {"objects":{}}]})"));
    ASSERT_EQ(RunInForm("vBefore:=Json stringify(oForm)\n"
                        "Get form properties(oForm;vW;vH;vPages;vFixedW;vFixedH;vTitle)\n"
                        "vAfter:=Json stringify(oForm)\nvDir:=9\nGet form property(oForm;0;vDir)\n"
                        "vOther:=9\nGet form property(oForm;3;vOther)\n"
                        "vNoTable:=Is null pointer(Get table of current form)"),
              0);
    EXPECT_EQ(fHarness.Real("vW"), 115);
    EXPECT_EQ(fHarness.Real("vH"), 45);
    EXPECT_EQ(fHarness.Real("vPages"), 2);
    EXPECT_TRUE(fHarness.Bool("vFixedW"));
    EXPECT_FALSE(fHarness.Bool("vFixedH"));
    EXPECT_EQ(fHarness.Text("vTitle"), "Orders");
    EXPECT_EQ(fHarness.Text("vAfter"), fHarness.Text("vBefore"));
    EXPECT_EQ(fHarness.Real("vDir"), 1);
    EXPECT_EQ(fHarness.Real("vOther"), 9);
    EXPECT_TRUE(fHarness.Bool("vNoTable"));
    EXPECT_EQ(RunInForm("vText:=\"\"\nGet form property(oForm;0;vText)"), 7);
    EXPECT_EQ(RunInForm("Get form properties(\"NoSuchForm\";vW;vH)"), 81);
}

// The description of the first object whose name matches, a copy of its
// definition; none when nothing matches.
TEST_F(FormCommands, TheDescriptionOfAnObjectIsACopyOfItsDefinition)
{
    ASSERT_EQ(RunInForm("$d:=_8Z OBJECT Get description(\"rR@\")\nvType:=$d.type\nvRadius:=$d.borderRadius\n"
                        "$d.left:=999\nvNone:=(_8Z OBJECT Get description(\"zz@\")=Null value)"),
              0);
    EXPECT_EQ(fHarness.Text("vType"), "rectangle");
    EXPECT_EQ(fHarness.Real("vRadius"), 2);
    EXPECT_TRUE(fHarness.Bool("vNone"));
    EXPECT_EQ(Object("rRound").GetDesignRect().x, 260);
    // The rectangle as it is now comes first, then its sizing, visibility
    // and type.
    ASSERT_EQ(RunInForm("vJSON:=Json stringify(_8Z OBJECT Get description(\"rBox\"))"), 0);
    EXPECT_EQ(fHarness.Text("vJSON").rfind(R"({"left":200,"top":110,"right":250,"bottom":150,"sizingX":"fixed",)"
                                           R"("sizingY":"fixed","visibility":"visible","type":"rectangle")",
                                           0),
              0u)
        << fHarness.Text("vJSON");
}

// Every object describes where it is and whether it shows now, by its
// four edges; a rectangle gets no border style, an entry its own.
TEST_F(FormCommands, DescriptionsGiveTheRectangleAndVisibilityObjectsHaveNow)
{
    ASSERT_TRUE(Object("rBox").SetDesignRect(VRect{205, 115, 60, 30}, false, 0));
    ASSERT_EQ(RunInForm("Set object visible(*;\"lTitle\";False)\n"
                        "$d:=_8Z OBJECT Get description(\"rBox\")\n"
                        "vBox:=Value to text($d.left)+\",\"+Value to text($d.top)+\",\"+Value to "
                        "text($d.right)+\",\"+Value to text($d.bottom)\n"
                        "vNoWidth:=($d.width=Null value) & ($d.height=Null value)\n"
                        "vBoxShown:=$d.visibility\nvBoxSizing:=$d.sizingX\nvBoxBorder:=($d.borderStyle=Null value)\n"
                        "$d:=_8Z OBJECT Get description(\"lTitle\")\nvTitleShown:=$d.visibility\n"
                        "$d:=_8Z OBJECT Get description(\"vName\")\nvNameRight:=$d.right\n"
                        "vNameBorder:=($d.borderStyle#Null value)"),
              0);
    EXPECT_EQ(fHarness.Text("vBox"), "205,115,265,145");
    EXPECT_TRUE(fHarness.Bool("vNoWidth"));
    EXPECT_EQ(fHarness.Text("vBoxShown"), "visible");
    EXPECT_EQ(fHarness.Text("vBoxSizing"), "fixed");
    EXPECT_TRUE(fHarness.Bool("vBoxBorder"));
    EXPECT_EQ(fHarness.Text("vTitleShown"), "hidden");
    EXPECT_EQ(fHarness.Real("vNameRight"), 130);
    EXPECT_TRUE(fHarness.Bool("vNameBorder"));
}

// Each kind of control describes what its record holds now, with the keys
// of JSON forms: what every control has (data source, memorized value,
// focusability, shortcut, action), its states and groups, and the
// settings of its kind; a change made by the language shows.
TEST_F(FormCommands, ControlsDescribeTheirRecordsByKind)
{
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"pages":[null,{"objects":{
 "b":{"type":"button","text":"Go","dataSource":"vB","memorizeValue":true,"shortcutKey":"k","shortcutShift":true,
      "left":10,"top":10,"width":80,"height":24},
 "c":{"type":"checkbox","text":"Check","threeState":false,"focusable":false,"left":10,"top":40,"width":80,"height":20},
 "r":{"type":"radio","text":"One","radioGroup":"g1","left":10,"top":70,"width":80,"height":20},
 "inv":{"type":"button","display":false,"text":"Hidden","left":10,"top":100,"width":80,"height":20},
 "def":{"type":"button","defaultButton":true,"text":"OK","action":"accept","left":10,"top":130,"width":80,"height":24},
 "bv":{"type":"button","style":"bevel","text":"Bevel","left":10,"top":160,"width":80,"height":24},
 "p":{"type":"progress","dataSource":"vP","max":50,"left":100,"top":10,"width":120,"height":20},
 "tab":{"type":"tab","labels":["A","B"],"labelsPlacement":"bottom","left":100,"top":40,"width":200,"height":60},
 "dd":{"type":"dropdown","dataSource":"aItems","choiceList":["x","y"],"saveAs":"reference",
       "left":100,"top":110,"width":120,"height":20},
 "grid":{"type":"buttonGrid","columnCount":3,"rowCount":2,"left":100,"top":140,"width":120,"height":40},
 "hl":{"type":"list","dataSource":"hList","selectionMode":"multiple","left":240,"top":10,"width":100,"height":100},
 "sp":{"type":"splitter","splitterMode":"move","left":350,"top":10,"width":4,"height":100},
 "cb":{"type":"combo","dataSource":"aCities","choiceList":["Oslo","Rome"],"excludedList":["Nowhere"],
       "automaticInsertion":true,"placeholder":"City","entryFilter":"~a",
       "left":240,"top":120,"width":120,"height":20}
}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> json =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Controls"), nullptr, definition.GetObject()));
    VFormContext_runtime form(nullptr, nullptr, &fHarness.Context());
    ASSERT_TRUE(form.LoadForm(json.Get()));
    // What the language changes after the form loaded.
    ASSERT_EQ(RunInForm("Object set action(*;\"b\";\"cancel\")\nObject set three state(*;\"c\";True)\n"
                        "Button text(*;\"r\";\"First\")",
                        &form),
              0);
    struct Case {
        const char* fName;
        const char* fExpected;   // these keys, with these values
    } kCases[] = {
        {"b", R"({"type":"button","dataSource":"vB","memorizeValue":true,"focusable":true,"shortcutKey":"k",
                  "shortcutShift":true,"action":"cancel","style":"regular","text":"Go"})"},
        {"c", R"({"focusable":false,"threeState":true,"style":"regular","text":"Check"})"},
        {"r", R"({"radioGroup":"g1","text":"First","style":"regular","memorizeValue":false})"},
        {"inv", R"({"style":"regular","text":"Hidden","display":false})"},
        {"def", R"({"style":"regular","text":"OK","defaultButton":true,"action":"accept"})"},
        {"bv", R"({"style":"bevel","text":"Bevel"})"},
        {"p", R"({"dataSource":"vP","max":50})"},
        {"tab", R"({"labels":{"items":[{"text":"A","ref":0,"editable":true},{"text":"B","ref":0,"editable":true}]},
                    "labelsPlacement":"bottom"})"},
        {"dd", R"({"dataSource":"aItems","saveAs":"reference",
                   "choiceList":{"items":[{"text":"x","ref":0,"editable":true},{"text":"y","ref":0,"editable":true}]}})"},
        {"grid", R"({"columnCount":3,"rowCount":2})"},
        {"hl", R"({"dataSource":"hList","selectionMode":"multiple","hideFocusRing":false})"},
        {"sp", R"({"splitterMode":"move"})"},
        // A combo box is a control, not a text entry: no entry keys.
        {"cb", R"({"type":"combo","dataSource":"aCities",
                   "choiceList":{"items":[{"text":"Oslo","ref":0,"editable":true},{"text":"Rome","ref":0,"editable":true}]},
                   "excludedList":{"items":[{"text":"Nowhere","ref":0,"editable":true}]},
                   "automaticInsertion":true,"placeholder":"City","entryFilter":"~a",
                   "focusable":true,"memorizeValue":false,"spellcheck":null,"styledText":null,
                   "contextMenu":null})"},
    };
    VJSONWriter writer;
    auto text = [&](const VJSONValue& inValue) {
        VString out;
        EXPECT_EQ(writer.StringifyValue(inValue, out), VE_OK);
        return out.ToStdString();
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(
            RunInForm("vJSON:=Json stringify(_8Z OBJECT Get description(\"" + std::string(c.fName) + "\"))", &form), 0);
        VJSONValue described, expected;
        ASSERT_EQ(VJSONImporter::ParseString(VString(fHarness.Text("vJSON").c_str()), described), VE_OK);
        ASSERT_EQ(VJSONImporter::ParseString(VString(c.fExpected), expected), VE_OK);
        ASSERT_NE(described.GetObject(), nullptr) << fHarness.Text("vJSON");
        for (VJSONPropertyConstIterator it(expected.GetObject()); it.IsValid(); ++it)
            EXPECT_EQ(text(described.GetObject()->GetProperty(it.GetName())), text(it.GetValue()))
                << it.GetName().ToStdString() << " in " << fHarness.Text("vJSON");
    }
}

// A text entry describes the state it holds now: what the methods changed
// shows in its description, the rest of its definition stays.
TEST_F(FormCommands, ATextEntryDescribesItsCurrentState)
{
    ASSERT_EQ(RunInForm("$d:=_8Z OBJECT Get description(\"vName\")\nvBefore:=$d.enterable\n"
                        "vFilterBefore:=($d.entryFilter=Null value)\n"
                        "Set object enterable(*;\"vName\";False)\nSet entry filter(*;\"vName\";\"&9\")\n"
                        "$d:=_8Z OBJECT Get description(\"vName\")\nvAfter:=$d.enterable\nvFilter:=$d.entryFilter\n"
                        "vSource:=$d.dataSource\nvLeft:=$d.left\nvMenu:=$d.contextMenu\nvStyled:=$d.styledText"),
              0);
    EXPECT_TRUE(fHarness.Bool("vBefore"));
    EXPECT_TRUE(fHarness.Bool("vFilterBefore"));
    EXPECT_FALSE(fHarness.Bool("vAfter"));
    EXPECT_EQ(fHarness.Text("vFilter"), "&9");
    EXPECT_EQ(fHarness.Text("vSource"), "vName");
    EXPECT_EQ(fHarness.Real("vLeft"), 10);
    EXPECT_FALSE(fHarness.Bool("vStyled"));
    EXPECT_FALSE(fHarness.Text("vMenu").empty());
}

// A text entry describes the bounds, lines and scroll bars it has now.
TEST_F(FormCommands, ATextEntryDescribesItsBoundsLinesAndScrollBars)
{
    lienobj* record = Object("vNum").GetActiveRecord();
    ASSERT_NE(record, nullptr);
    if (record->entryAttributes == nullptr)
        record->entryAttributes = newsatt();
    saisieatt* attributes = *record->entryAttributes;
    const double low = 1.5;
    attributes->minimum.kind = 1;
    std::memcpy(attributes->minimum.value, &low, sizeof low);
    const int16_t date[3] = {9, 8, 2024};   // day, month, year
    attributes->maximum.kind = 4;
    std::memcpy(attributes->maximum.value, date, sizeof date);
    attributes->verticalScrollBar = 2;
    record->multiLine = 1;
    record->wordWrap = 2;
    BinaryUnion format;
    VStringToDisplayFormat(VString("###0.00"), format);
    std::memcpy(record->format, format.bytes, sizeof record->format);
    ASSERT_TRUE(VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString("fr-CA"), record->keyboardDialect));
    ASSERT_EQ(RunInForm("$d:=_8Z OBJECT Get description(\"vNum\")\nvMin:=$d.min\nvMax:=$d.max\n"
                        "vLayout:=$d.keyboardDialect\nvFormat:=$d.numberFormat\n"
                        "vBar:=$d.scrollbarVertical\nvLines:=$d.multiline\nvWrap:=$d.wordwrap\n"
                        "$e:=_8Z OBJECT Get description(\"vName\")\nvNoMin:=($e.min=Null value)\n"
                        "vNoWrap:=($e.wordwrap=Null value)"),
              0);
    EXPECT_EQ(fHarness.Real("vMin"), 1.5);
    EXPECT_EQ(fHarness.Text("vMax"), "2024-08-09");
    EXPECT_EQ(fHarness.Text("vBar"), "automatic");
    EXPECT_EQ(fHarness.Text("vLines"), "yes");
    EXPECT_EQ(fHarness.Text("vWrap"), "none");
    EXPECT_EQ(fHarness.Text("vLayout"), "fr-CA");
    EXPECT_EQ(fHarness.Text("vFormat"), "###0.00");
    EXPECT_TRUE(fHarness.Bool("vNoMin"));
    EXPECT_TRUE(fHarness.Bool("vNoWrap"));
}

// A page subform describes its settings beside its definition and none
// of the settings of list subforms.
TEST_F(FormCommands, APageSubformDescribesItsSettingsWithoutTheListOnes)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(RunInForm("$d:=_8Z OBJECT Get description(\"sSub\")\nvType:=$d.type\nvLeft:=$d.left\n"
                        "vVertical:=$d.scrollbarVertical\nvFocusable:=$d.focusable\nvRing:=$d.hideFocusRing\n"
                        "vNoList:=($d.selectionMode=Null value) & ($d.enterableInList=Null value)",
                        &settings.Entry()),
              0);
    EXPECT_EQ(fHarness.Text("vType"), "subform");
    EXPECT_EQ(fHarness.Real("vLeft"), 10);
    EXPECT_EQ(fHarness.Text("vVertical"), "hidden");
    EXPECT_TRUE(fHarness.Bool("vFocusable"));
    EXPECT_TRUE(fHarness.Bool("vRing"));
    EXPECT_TRUE(fHarness.Bool("vNoList"));
}

// A duplicated page subform is a page subform on a copy of the record,
// placed by the offsets, its print settings kept.
TEST_F(FormCommands, APageSubformDuplicatesWithItsRecord)
{
    ObjectSettings settings(fHarness);
    ASSERT_EQ(
        RunInForm("Declare pointer(vNothing)\nDuplicate object(*;\"sSub\";\"sSub2\";vNothing;\"\";0;100;0;0)\nvOK:=OK",
                  &settings.Entry()),
        0);
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    auto* copy = dynamic_cast<VFormObject_Subform_page*>(settings.Entry().FindObjectByName(VString("sSub2")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDesignRect().y, 220);
    const auto* source = ObjRecord<multi>(settings.Object("sSub").GetRecord());
    const auto* record = ObjRecord<multi>(copy->GetRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record, source);
    EXPECT_EQ(record->subformFlags, source->subformFlags);
    EXPECT_EQ(record->name.ToStdString(), "sSub2");
}

// Duplicates: offsets from the source, an absolute place, a place in the
// entry order; a used name creates nothing; the unload event refuses.
TEST_F(FormCommands, DuplicatesTakeTheirPlaceAndRefuseUsedNames)
{
    ASSERT_EQ(
        RunInForm("Declare pointer(vNothing)\nDuplicate object(*;\"bOk\";\"bOk2\";vNothing;\"\";0;40;10;0)\nvOK1:=OK\n"
                  "Duplicate object(*;\"rBox\";\"rBox2\";vNothing;\"\";5;6;105;206;*)\nvOK2:=OK\n"
                  "Duplicate object(*;\"vName\";\"vName3\";->vNum;\"vName\")\nvOK3:=OK\n"
                  "Duplicate object(*;\"bOk\";\"bPlain\")\nvUsed:=OK\n"
                  "Duplicate object(*;\"nothing\";\"x\")\nvMissing:=OK"),
        0);
    EXPECT_EQ(fHarness.Real("vOK1"), 1);
    EXPECT_EQ(fHarness.Real("vOK2"), 1);
    EXPECT_EQ(fHarness.Real("vOK3"), 1);
    EXPECT_EQ(fHarness.Real("vUsed"), 0);
    EXPECT_EQ(fHarness.Real("vMissing"), 0);
    const VRect moved = Object("bOk2").GetDesignRect();
    EXPECT_EQ(moved.x, 10);
    EXPECT_EQ(moved.y, 50);
    EXPECT_EQ(moved.width, 90);
    EXPECT_EQ(moved.height, 24);
    const VRect placed = Object("rBox2").GetDesignRect();
    EXPECT_EQ(placed.x, 5);
    EXPECT_EQ(placed.y, 6);
    EXPECT_EQ(placed.width, 100);
    EXPECT_EQ(placed.height, 200);
    EXPECT_EQ(Title("bOk2"), "OK");
    // The copy of vName shows vNum and follows vName in the entry order.
    ASSERT_EQ(RunInForm("vNum:=17"), 0);
    fForm.Synchronize();
    const std::vector<VFormObject_runtime*>& order = fForm.GetTabOrder().GetOrder();
    auto at = [&](const char* inName) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i]->GetName().ToStdString() == inName)
                return int(i);
        return -1;
    };
    ASSERT_GE(at("vName"), 0);
    EXPECT_EQ(at("vName3"), at("vName") + 1);
    // It is drawn right after vName too: in the chain and in its page's
    // records; ";FirstObject" puts a copy first in both.
    ASSERT_EQ(RunInForm("Duplicate object(*;\"lTitle\";\"lFirst\";vNothing;\";FirstObject\")"), 0);
    auto names = [&] {
        std::vector<std::string> chain, records;
        for (const VFormObject_runtime* object : fForm.GetChain())
            chain.push_back(object->GetName().ToStdString());
        for (obj** r = fForm.GetHeader()->pages[1].first; r != nullptr; r = (*r)->next)
            records.push_back((*r)->name.ToStdString());
        return std::make_pair(chain, records);
    };
    const auto [chain, records] = names();
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.front(), "lFirst");
    EXPECT_EQ(records.front(), "lFirst");
    const auto after = [](const std::vector<std::string>& inNames, const std::string& inName) {
        auto it = std::find(inNames.begin(), inNames.end(), inName);
        return it != inNames.end() && it + 1 != inNames.end() ? *(it + 1) : std::string();
    };
    EXPECT_EQ(after(chain, "vName"), "vName3");
    EXPECT_EQ(after(records, "vName"), "vName3");
    EXPECT_EQ(records.back(), "rBox2");   // no neighbour: last
    EXPECT_EQ(fForm.GetHeader()->pages[1].last, Object("rBox2").GetRecord());

    // A copy on the page shown is opened with it, unless the form is the
    // one the language loaded without a window.
    EXPECT_TRUE(Object("bOk2").IsPageOpened());
    fForm.SetLoadedByLanguage(true);
    ASSERT_EQ(RunInForm("Duplicate object(*;\"bOk\";\"bOk5\")"), 0);
    EXPECT_FALSE(Object("bOk5").IsPageOpened());
    fForm.SetLoadedByLanguage(false);

    fForm.PushFormEvent(24, nullptr);
    ASSERT_EQ(fHarness.Run("Duplicate object(*;\"bOk\";\"bOk4\")\nvUnload:=OK"), 0);
    fForm.PopFormEvent();
    EXPECT_EQ(fHarness.Real("vUnload"), 0);
    EXPECT_EQ(fForm.FindObjectByName(VString("bOk4")), nullptr);
}

namespace {

// The width a PNG picture gives in its header, 0 for no PNG.
uint32_t PNGWidth(const VPicture& inPicture)
{
    const uint8_t* bytes = inPicture.GetDataPtr();
    if (inPicture.GetDataSize() < 24 || bytes[1] != 'P')
        return 0;
    return uint32_t(bytes[16]) << 24 | uint32_t(bytes[17]) << 16 | uint32_t(bytes[18]) << 8 | bytes[19];
}

}   // namespace

// Pictures of a designated form's pages, drawn off screen at the form's
// size; a page beyond the form's sets nothing.
TEST_F(FormCommands, ScreenshotsOfTheRunningFormAndOfADesignatedPage)
{
    ASSERT_TRUE(fHarness.SetJSON("oForm", R"({"width":120,"height":80,"pages":[null,{"objects":{
      "r":{"type":"rectangle","left":10,"top":10,"width":50,"height":40}}},{"objects":{}}]})"));
    ASSERT_EQ(RunInForm("Declare picture(vShot;vPage;vNone)\nForm screen shot(oForm;vShot)\n"
                        "Form screen shot(oForm;vPage;2)\nForm screen shot(oForm;vNone;5)"),
              0);
    EXPECT_EQ(fHarness.Kind("vShot"), CV_Picture);
    EXPECT_EQ(fHarness.Kind("vPage"), CV_Picture);
    auto picture = [&](const char* inName) {
        int16_t error = 0;
        VRefPtr<V8ZPointer> pointer =
            AdoptRef(V8ZPointer::CreateFromString(&fHarness.Context(), VString(inName), error));
        VRefPtr<VDataSource> source =
            AdoptRef(pointer ? CreateDataSourceFromPointer(pointer.Get(), &fHarness.Context(), 0) : nullptr);
        VPicture result;
        if (source)
            (void)source->GetVPicture(result);
        return result;
    };
    EXPECT_EQ(PNGWidth(picture("vShot")), 120u);
    EXPECT_EQ(PNGWidth(picture("vPage")), 120u);
    // Page 1 shows its rectangle, page 2 nothing.
    auto bytes = [](const VPicture& inPicture) {
        return std::string(reinterpret_cast<const char*>(inPicture.GetDataPtr()), inPicture.GetDataSize());
    };
    EXPECT_NE(bytes(picture("vShot")), bytes(picture("vPage")));
    EXPECT_TRUE(picture("vNone").IsPictEmpty());

    // With one parameter, the variable receives the command's own form.
    ASSERT_EQ(RunInForm("Declare picture(vOwn)\nForm screen shot(vOwn)"), 0);
    EXPECT_EQ(fHarness.Kind("vOwn"), CV_Picture);
    EXPECT_FALSE(picture("vOwn").IsPictEmpty());
}

// A loaded form is the process's current form: the commands read its name,
// pages and objects until it is unloaded; without a print job no event
// runs. A form that is not found raises error 81 and keeps the form loaded.
// (The events of a printing form are the print runs' tests.)
TEST_F(FormCommands, ALoadedFormIsTheCurrentFormUntilUnloaded)
{
    ASSERT_TRUE(fHarness.SetJSON("oForm", R"({"windowTitle":"Loaded","pages":[null,
      {"objects":{"b":{"type":"button","left":10,"top":10,"width":90,"height":30}}},{"objects":{}}]})"));
    ASSERT_EQ(fHarness.Run("Load form(oForm)\nvPage:=Current form page\nGo to next page\n"
                           "vNext:=Current form page\nDeclare text array(aNames;0)\nGet form objects(aNames)\n"
                           "vCount:=Array length(aNames)\nvFirst:=aNames{1}"),
              0);
    EXPECT_EQ(fHarness.Real("vPage"), 1);
    EXPECT_EQ(fHarness.Real("vNext"), 2);
    EXPECT_EQ(fHarness.Real("vCount"), 1);
    EXPECT_EQ(fHarness.Text("vFirst"), "b");
    ASSERT_NE(VFormContext_runtime::GetLoadedForm(&fHarness.Context()), nullptr);
    EXPECT_TRUE(VFormContext_runtime::GetLoadedForm(&fHarness.Context())->IsLoadedByLanguage());
    EXPECT_EQ(fHarness.Run("Load form(\"NoSuchForm\")"), 81);
    EXPECT_NE(VFormContext_runtime::GetLoadedForm(&fHarness.Context()), nullptr);
    ASSERT_EQ(fHarness.Run("Unload form\nvAfter:=Current form page\nUnload form"), 0);
    EXPECT_EQ(fHarness.Real("vAfter"), 0);
    EXPECT_EQ(VFormContext_runtime::GetLoadedForm(&fHarness.Context()), nullptr);
}

// The list box commands reach the list boxes of a loaded form, whose
// footers have no variables of their own: the whole list box sets every
// footer it can, a text column refuses a sum and keeps none, and each
// footer reads back its own calculation.
TEST_F(FormCommands, AListBoxOfALoadedFormTakesItsFooterCalculations)
{
    ASSERT_TRUE(fHarness.SetJSON("oForm", R"({"pages":[null,{"objects":{
      "lb":{"type":"listbox","left":10,"top":10,"width":200,"height":100,"showFooters":true,"columns":[
        {"name":"cAge","dataSource":"aAge","footer":{"name":"fAge"}},
        {"name":"cName","dataSource":"aName","footer":{"name":"fName"}}]}}}]})"));
    ASSERT_EQ(
        fHarness.Run("Declare longint array(aAge;2)\nDeclare text array(aName;2)\nLoad form(oForm)\n"
                     "List box set footer type(*;\"lb\";4)\n"
                     "vAge:=List box get footer type(*;\"cAge\")\nvByFooter:=List box get footer type(*;\"fAge\")\n"
                     "vName:=List box get footer type(*;\"cName\")"),
        0);
    EXPECT_EQ(fHarness.Real("vAge"), 4);
    EXPECT_EQ(fHarness.Real("vByFooter"), 4);
    EXPECT_EQ(fHarness.Real("vName"), 1);
    // A sum of texts would be a text: no calculation of that kind (10).
    EXPECT_EQ(fHarness.Run("List box set footer type(*;\"cName\";4)"), 10);
    ASSERT_EQ(fHarness.Run("List box set footer type(*;\"cName\";5)\nvName:=List box get footer type(*;\"cName\")\n"
                           "List box set footer type(*;\"fAge\";1)\nvAge:=List box get footer type(*;\"cAge\")\n"
                           "Unload form"),
              0);
    EXPECT_EQ(fHarness.Real("vName"), 5);
    EXPECT_EQ(fHarness.Real("vAge"), 1);
}

// The document selection starts in the folder of a file path with the
// file's name; a chosen document fills the Document variable, the result
// and the paths; cancelled, both texts are "" and OK is 0. A notification
// without the desktop's bus is recorded and not delivered.
TEST_F(FormCommands, TheDocumentDialogStartsAtThePathAndFillsTheDocumentVariable)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("select-document-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "notes.txt") << "x";
    const std::string file = (dir / "notes.txt").string();
    VScriptedAnswers::Get().Reset();
    VScriptedAnswers::Get().Push(VScriptedAnswer::Path(EQuestionKind::kFileSave, VString(file)));
    ASSERT_EQ(fHarness.Run("Declare text array(aPaths;0)\nvName:=Select document(\"" + file +
                           "\";\"\";\"Where\";32;aPaths)\nvOK:=OK\nvCount:=Array length(aPaths)\nvDoc:=Document"),
              0);
    VScriptedQuestion question;
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_EQ(question.fKind, EQuestionKind::kFileSave);
    EXPECT_EQ(question.fStartFolder.ToStdString(), dir.string() + "/");
    EXPECT_EQ(question.fDetail.ToStdString(), "notes.txt");
    EXPECT_EQ(question.fTitle.ToStdString(), "Where");
    EXPECT_EQ(fHarness.Text("vName"), "notes.txt");
    EXPECT_EQ(fHarness.Real("vOK"), 1);
    EXPECT_EQ(fHarness.Real("vCount"), 1);
    EXPECT_EQ(fHarness.Text("vDoc"), file);

    // An open dialog on the folder; cancelled.
    ASSERT_EQ(fHarness.Run("vName:=Select document(\"" + dir.string() + "/\")\nvOK:=OK\nvDoc:=Document"), 0);
    ASSERT_TRUE(VScriptedAnswers::Get().GetLastQuestion(question));
    EXPECT_EQ(question.fKind, EQuestionKind::kFileOpen);
    EXPECT_EQ(question.fStartFolder.ToStdString(), dir.string() + "/");
    EXPECT_EQ(fHarness.Text("vName"), "");
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Text("vDoc"), "");
    VScriptedAnswers::Get().Reset();
    std::filesystem::remove_all(dir);

    ASSERT_EQ(fHarness.Run("Show bubble message(\"Backup\";\"Finished\")\nvOK:=OK"), 0);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    const std::vector<VNotificationRecord> seen = GetDeliveredNotifications();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().fTitle.ToStdString(), "Backup");
    EXPECT_EQ(seen.back().fText.ToStdString(), "Finished");
}

// While the document dialog shows, the form's focused object has given the
// focus up; it takes it back after, whether the user chose or cancelled.
TEST_F(FormCommands, TheDocumentDialogTakesTheFocusAwayWhileItShows)
{
    ObjectSettings settings(fHarness);
    saisierec_runtime& entry = settings.Entry();
    VFormObject_runtime& name = settings.Object("tName");
    ASSERT_TRUE(entry.MoveFocus(&name));
    struct Watcher : IAnswerProvider {
        explicit Watcher(saisierec_runtime& inEntry) : fEntry(inEntry) {}
        VScriptedAnswer Answer(const VScriptedQuestion& inQuestion) override
        {
            fFocusWhileAsked.push_back(fEntry.GetFocus());
            return VScriptedAnswer::Cancel(inQuestion.fKind);
        }
        saisierec_runtime& fEntry;
        std::vector<VFormObject_runtime*> fFocusWhileAsked;
    } watcher(entry);
    VScriptedAnswers::Get().Reset();
    VScriptedAnswers::Get().SetProvider(&watcher);
    const int error = RunInForm("vName:=Select document(\"\")\nvOK:=OK", &entry);
    VScriptedAnswers::Get().SetProvider(nullptr);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(watcher.fFocusWhileAsked.size(), 1u);
    EXPECT_EQ(watcher.fFocusWhileAsked[0], nullptr);
    EXPECT_EQ(entry.GetFocus(), &name);
    EXPECT_EQ(fHarness.Real("vOK"), 0);
}

// During a drop the source's variable, element and process, and the drop
// position the target gave; outside drag events Nil, -1 and 0. The drag
// picture is taken only while a drag starts, centred unless told.
TEST_F(FormCommands, DragInformationComesFromTheDragOfTheEvent)
{
    VScrap scrap;
    WriteDragSourceObjectReference(VPoint{15, 55}, &scrap, &Object("vNum"), 4, 0);
    ASSERT_EQ(RunInForm("vNum:=31\nvElem:=9\nvProc:=9\nGet drag information(vPtr;vElem;vProc)\n"
                        "vNil:=Is null pointer(vPtr)\nvPos:=Get drop position"),
              0);
    EXPECT_TRUE(fHarness.Bool("vNil"));
    EXPECT_EQ(fHarness.Real("vElem"), -1);
    EXPECT_EQ(fHarness.Real("vProc"), 0);
    EXPECT_EQ(fHarness.Real("vPos"), -1);
    {
        StDragContextInstaller drag(VPoint{20, 60}, &scrap, kDragAction_Default, &Object("vName"));
        drag.GetContext().SetDropPosition(3, 2);
        fForm.PushFormEvent(16, &Object("vName"));
        ASSERT_EQ(fHarness.Run("Get drag information(vPtr;vElem;vProc)\nvThrough:=vPtr->\n"
                               "vRow:=Get drop position\nvCol:=0\nvRow2:=Get drop position(vCol)"),
                  0);
        fForm.PopFormEvent();
        EXPECT_EQ(fHarness.Real("vThrough"), 31);
        EXPECT_EQ(fHarness.Real("vElem"), 4);
        EXPECT_EQ(fHarness.Real("vRow"), 3);
        EXPECT_EQ(fHarness.Real("vRow2"), 3);
        EXPECT_EQ(fHarness.Real("vCol"), 2);

        ASSERT_TRUE(fHarness.SetJSON("oForm", R"({"width":40,"height":20,"pages":[null,{"objects":{}}]})"));
        ASSERT_EQ(RunInForm("Declare picture(vIcon)\nForm screen shot(oForm;vIcon)\nSet drag picture(vIcon)"), 0);
        EXPECT_EQ(drag.GetContext().GetDragImage().GetChangeCount(), 0u);   // not while a drag starts
        fForm.PushFormEvent(46, &Object("vName"));
        ASSERT_EQ(fHarness.Run("Set drag picture(vIcon)"), 0);
        EXPECT_EQ(drag.GetContext().GetDragImage().GetOffset().x, 20);
        EXPECT_EQ(drag.GetContext().GetDragImage().GetOffset().y, 10);
        ASSERT_EQ(fHarness.Run("Set drag picture(vIcon;3;4)"), 0);
        fForm.PopFormEvent();
        EXPECT_EQ(drag.GetContext().GetDragImage().GetOffset().x, 3);
        EXPECT_EQ(drag.GetContext().GetDragImage().GetChangeCount(), 2u);
    }
}

// An entry's scroll bar modes come from its form and go through its view: a
// mode above 2 keeps that bar, a boolean shows it or not, an automatic bar
// shows only while the text goes beyond the entry that way, and the entry's
// drawing has the bars that show beside it. An entry without a view (a
// Boolean) answers modes 0 and nothing shown, whatever its form says.
TEST_F(FormCommands, AnEntrysScrollBarModesGoThroughItsViewAndShowInItsDrawing)
{
    const char* kBars = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "notes":{"type":"input","dataSource":"vNotes","multiline":"yes","scrollbarVertical":"automatic",
          "left":10,"top":10,"width":120,"height":40},
 "flag":{"type":"input","dataSource":"vFlag","scrollbarVertical":"visible","left":10,"top":100,"width":120,"height":20}
}}]})";
    ASSERT_EQ(fHarness.Run("vNotes:=\"short\"\nvFlag:=True"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kBars), definition), VE_OK);
    auto json = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Bars"), nullptr, definition.GetObject()));
    saisierec_runtime entry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(json.Get()));
    entry.Synchronize();
    auto* notes = dynamic_cast<VFormObject_TextEdit*>(entry.FindObjectByName(VString("notes")));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->HasTextEdit());
    // The modes, then H and V for the bars that show.
    const auto read = [&](const std::string& inName) {
        EXPECT_EQ(RunInForm("vH:=9\nvV:=9\nGet scrollbar visible(*;\"" + inName +
                                "\";vH;vV)\nvSeenH:=True\nvSeenV:=True\nGet scrollbar visible(*;\"" + inName +
                                "\";vSeenH;vSeenV)",
                            &entry),
                  0);
        return std::to_string(int(fHarness.Real("vH"))) + std::to_string(int(fHarness.Real("vV"))) +
               (fHarness.Bool("vSeenH") ? "H" : "-") + (fHarness.Bool("vSeenV") ? "V" : "-");
    };
    // The bars' tracks drawn beside the entry: at its right, below it.
    const double t = vitheme::GetScrollBarSize();
    std::ostringstream right, below;
    right << "fill-rect 130,10," << t << ",40";
    below << "fill-rect 10,50,120," << t;
    const auto drawn = [&] {
        VRecordingGraphicContext gc;
        entry.DrawRegion(gc, VRegion(VRect{0, 0, 300, 200}));
        std::string bars;
        for (const std::string& line : gc.GetLines()) {
            if (line.rfind(right.str(), 0) == 0)
                bars += "V";
            if (line.rfind(below.str(), 0) == 0)
                bars += "H";
        }
        return bars;
    };
    EXPECT_EQ(read("notes"), "02--");
    EXPECT_EQ(drawn(), "");
    ASSERT_EQ(RunInForm("vNotes:=\"1\\r2\\r3\\r4\\r5\\r6\"", &entry), 0);
    entry.Synchronize();
    EXPECT_EQ(read("notes"), "02-V");
    EXPECT_EQ(drawn(), "V");
    ASSERT_EQ(RunInForm("Set scroll bar mode(*;\"notes\";3;0)", &entry), 0);
    EXPECT_EQ(read("notes"), "00--");
    EXPECT_EQ(drawn(), "");
    ASSERT_EQ(RunInForm("Set scroll bar mode(*;\"notes\";True;7)", &entry), 0);
    EXPECT_EQ(read("notes"), "10H-");
    EXPECT_EQ(drawn(), "H");
    ASSERT_EQ(RunInForm("Set scroll bar mode(*;\"notes\";2;1)", &entry), 0);
    EXPECT_EQ(read("notes"), "21-V");   // nothing goes beyond sideways
    EXPECT_EQ(drawn(), "V");
    EXPECT_EQ(read("flag"), "00--");
    // A right-to-left entry's vertical bar lies at its left, where the
    // entry redraws.
    const char* kLeft = R"({"width":300,"height":200,"pages":[null,{"objects":{
 "arabic":{"type":"input","dataSource":"vNotes","multiline":"yes","scrollbarVertical":"visible","keyboardDialect":"ar",
           "left":50,"top":10,"width":120,"height":40}
}}]})";
    ASSERT_EQ(VJSONImporter::ParseString(VString(kLeft), definition), VE_OK);
    auto leftJSON = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Left"), nullptr, definition.GetObject()));
    saisierec_runtime leftEntry(nullptr, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(leftEntry.LoadForm(leftJSON.Get()));
    leftEntry.Synchronize();
    VFormObject_runtime* arabic = leftEntry.FindObjectByName(VString("arabic"));
    ASSERT_NE(arabic, nullptr);
    VRecordingGraphicContext gc;
    leftEntry.DrawRegion(gc, VRegion(VRect{0, 0, 300, 200}));
    std::ostringstream left;
    left << "fill-rect " << 50 - t << ",10," << t << ",40";
    EXPECT_TRUE(std::any_of(gc.GetLines().begin(), gc.GetLines().end(),
                            [&](const std::string& inLine) { return inLine.rfind(left.str(), 0) == 0; }));
    EXPECT_LE(arabic->GetInvalRect().x, 50 - t);
}
