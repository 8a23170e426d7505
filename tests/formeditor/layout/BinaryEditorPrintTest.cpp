// The binary form editor's layout printed to PDF through the print
// manager's job, read back with pdfinfo and pdftotext: a form two
// printable pages wide prints two sheets, its left part first, each with
// the header's title, sheet number and date; a cancelled dialog prints
// nothing and the view is as it was. And the entry-order arrows of a page
// as the recording context logs them, with their arrowheads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "tests/forms/printing/PdfTools.h"

using namespace ovak;

namespace {

::LayoutObject* PrintedText(VIFFLayoutContent& ioDoc, const Rect& inBounds, const char* inText)
{
    ::LayoutObject* o = ioDoc.CreateNewObject(7, Point{inBounds.top, inBounds.left}, true, true);
    o->SetBounds(inBounds);
    static_cast<TextObject*>(o)->_SetText(VString(inText));
    return o;
}

TEST(BinaryEditorPrint, ATwoPageWideFormPrintsTwoSheetsLeftPartFirst)
{
    if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "poppler-utils are not installed";
    VIFFLayoutContent doc;
    doc.SetCurrentPage(0);
    PrintedText(doc, Rect{5, 10, 25, 130}, "Masthead");
    doc.SetCurrentPage(1);
    PrintedText(doc, Rect{60, 20, 80, 140}, "Leftside");
    // Far to the right: past any printable width of a standard paper.
    PrintedText(doc, Rect{60, 900, 80, 1020}, "Rightside");
    doc.DeselectAll();
    VRefPtr<VFormEditorPref> prefs = AdoptRef(new VFormEditorPref());
    LayoutEditor editor(&doc, nullptr, 1, 1, prefs.Get());
    editor.SetViewRect(VRect{0, 0, 500, 400});
    editor.ScrollForm(-16, -24);
    LayoutEditor::WindowHooks hooks;
    hooks.fTitle = [] { return VString("Invoice Layout"); };
    editor.SetWindowHooks(hooks);
    const int16_t scrollH = editor.GetScrollH(), scrollV = editor.GetScrollV();

    const std::string pdf = (std::filesystem::temp_directory_path() / "binary-layout.pdf").string();
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::Fields(EQuestionKind::kPrint, {{"file", VString(pdf.c_str())}}));
    ASSERT_TRUE(editor.Handle8ZCommand(FourCC("PRNT"), 0, 0));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pdftest::PageCount(pdf), 2);
    const std::string first = pdftest::RunTool({"pdftotext", "-layout", "-f", "1", "-l", "1", pdf, "-"});
    const std::string second = pdftest::RunTool({"pdftotext", "-layout", "-f", "2", "-l", "2", pdf, "-"});
    EXPECT_NE(first.find("Leftside"), std::string::npos) << first;
    EXPECT_EQ(first.find("Rightside"), std::string::npos) << first;
    EXPECT_NE(second.find("Rightside"), std::string::npos) << second;
    EXPECT_EQ(second.find("Leftside"), std::string::npos) << second;
    // Page 0 prints under every sheet's own part: its left part here.
    EXPECT_NE(first.find("Masthead"), std::string::npos) << first;
    // The header: title, sheet number and date on each sheet.
    VString date;
    VIntlMgr::GetDefaultMgr()->FormatDate(VTime::Now(), 2, false, date);
    for (const auto& [sheet, text] : {std::pair{1, first}, std::pair{2, second}}) {
        SCOPED_TRACE("sheet " + std::to_string(sheet));
        const std::string header = text.substr(0, text.find('\n'));
        EXPECT_NE(header.find("Invoice Layout"), std::string::npos) << header;
        EXPECT_NE(header.find(date.ToStdString()), std::string::npos) << header;
        EXPECT_EQ(header.substr(header.find_last_not_of(' ')), std::to_string(sheet)) << header;
    }
    // The view is as it was.
    EXPECT_EQ(editor.GetZoom(), 1.0);
    EXPECT_EQ(editor.GetScrollH(), scrollH);
    EXPECT_EQ(editor.GetScrollV(), scrollV);

    // A cancelled dialog prints nothing.
    std::filesystem::remove(pdf, ec);
    answers.Reset();
    EXPECT_EQ(editor.PrintLayout(), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    answers.Reset();
}

// The layout prints on the form's own page setup: US Legal landscape
// sheets, wide enough for objects that a portrait sheet would cut over two;
// the current settings are as they were afterwards.
TEST(BinaryEditorPrint, TheLayoutPrintsOnTheFormsPageSetup)
{
    if (!std::filesystem::exists("/usr/bin/pdftotext") || !std::filesystem::exists("/usr/bin/pdfinfo"))
        GTEST_SKIP() << "poppler-utils are not installed";
    InstallLegacyPrintSettings();
    VIFFLayoutContent doc;
    doc.SetCurrentPage(1);
    PrintedText(doc, Rect{60, 20, 80, 140}, "Leftside");
    PrintedText(doc, Rect{60, 700, 80, 820}, "Farside");
    doc.DeselectAll();
    VRefPtr<VPrintSettings> setup = doc.RetainPrintSettings();
    ASSERT_TRUE(setup);
    VRefPtr<VPaper> legal = VPaper::RetainPaperByName(VString("US Legal"));
    ASSERT_TRUE(legal);
    setup->SetPaper(legal.Get());
    setup->SetPageOrientation(EPrintOrientation::kLandscape);
    doc.UpdatePrintSettings(setup.Get());
    VRefPtr<VFormEditorPref> prefs = AdoptRef(new VFormEditorPref());
    LayoutEditor editor(&doc, nullptr, 1, 1, prefs.Get());
    editor.SetViewRect(VRect{0, 0, 500, 400});

    V8ZPrintManager_OVAK& printing = V8ZPrintManager_OVAK::Get();
    const EPrintOrientation orientation = printing.GetPrintSettings().GetPageOrientation();
    const VString paper = printing.GetPrintSettings().GetPaper() != nullptr
                              ? printing.GetPrintSettings().GetPaper()->GetName()
                              : VString();
    ASSERT_EQ(orientation, EPrintOrientation::kPortrait) << "the test starts from portrait settings";
    const std::string pdf = (std::filesystem::temp_directory_path() / "binary-layout-legal.pdf").string();
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    answers.Push(VScriptedAnswer::Fields(EQuestionKind::kPrint, {{"file", VString(pdf.c_str())}}));
    EXPECT_EQ(editor.PrintLayout(), 1);
    answers.Reset();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pdftest::PageCount(pdf), 1);
    const std::string info = pdftest::Info(pdf);
    EXPECT_NE(info.find("Page size:       1008 x 612 pts"), std::string::npos) << info;
    const std::string text = pdftest::Text(pdf);
    EXPECT_NE(text.find("Leftside"), std::string::npos) << text;
    EXPECT_NE(text.find("Farside"), std::string::npos) << text;
    // What the application prints next is what it printed before.
    EXPECT_EQ(printing.GetPrintSettings().GetPageOrientation(), orientation);
    ASSERT_NE(printing.GetPrintSettings().GetPaper(), nullptr);
    EXPECT_EQ(printing.GetPrintSettings().GetPaper()->GetName().ToStdString(), paper.ToStdString());
    std::filesystem::remove(pdf, ec);
}

// The log lines of a kind, without their colour and clipping.
std::vector<std::string> Lines(const VRecordingGraphicContext& inRecording, const std::string& inPrefix)
{
    std::vector<std::string> out;
    for (const std::string& line : inRecording.GetLines())
        if (line.rfind(inPrefix, 0) == 0)
            out.push_back(line.substr(0, line.find(" color=")));
    return out;
}

TEST(BinaryEditorPrint, EntryOrderArrowsJoinTheCentresOfEnterableObjects)
{
    VIFFLayoutContent doc;
    auto make = [&](int inKind, const Rect& inBounds) {
        ::LayoutObject* o = doc.CreateNewObject(inKind, Point{inBounds.top, inBounds.left}, true, true);
        o->SetBounds(inBounds);
        return o;
    };
    // Entries A (centre 50,30), B below it (50,90), C to its left
    // (10,90); a rectangle between them takes no part.
    make(14, Rect{20, 30, 40, 70});
    make(1, Rect{200, 200, 220, 220});
    make(14, Rect{80, 30, 100, 70});
    make(14, Rect{80, 0, 100, 20});
    doc.DeselectAll();
    VRefPtr<VFormEditorPref> prefs = AdoptRef(new VFormEditorPref());
    LayoutEditor editor(&doc, nullptr, 1, 1, prefs.Get());
    editor.SetViewRect(VRect{0, 0, 400, 300});
    {
        VRecordingGraphicContext gc;
        editor.DoPaint(&gc, VRect{0, 0, 400, 300});
        EXPECT_TRUE(Lines(gc, "fill-path").empty()) << "no arrows outside the entry-order tool";
    }
    ASSERT_TRUE(editor.Handle8ZCommand(FourCC("foEO"), 0, 0));
    // The order by position: A, then the row of C and B left to right.
    VRecordingGraphicContext gc;
    editor.DoPaint(&gc, VRect{0, 0, 400, 300});
    EXPECT_EQ(Lines(gc, "line "), (std::vector<std::string>{"line 50,30 10,90", "line 10,90 50,90"}));
    // Heads half way: pointing down-left (atan(60 / -40) + 3.14159), then
    // right (theta 0).
    EXPECT_EQ(Lines(gc, "fill-path"),
              (std::vector<std::string>{"fill-path M30,60 L28.5388,50.6942 L40.3058,58.5388 Z rule=winding",
                                        "fill-path M30,90 L23.4289,97.5711 L23.4289,83.4289 Z rule=winding"}));
    const std::vector<std::string> dots = Lines(gc, "fill-rect 46,26");
    EXPECT_EQ(dots.size(), 1u) << gc.GetLog();

    // Straight down and straight up: theta 1.570796 and 4.712388.
    VIFFLayoutContent column;
    for (int16_t top : {int16_t(0), int16_t(100), int16_t(40)}) {
        ::LayoutObject* o = column.CreateNewObject(14, Point{top, 0}, true, true);
        o->SetBounds(Rect{top, 0, int16_t(top + 20), 40});
    }
    column.DeselectAll();
    column.GetHeader().entryOrderByHand = true;   // entering the tool keeps this order
    LayoutEditor columnEditor(&column, nullptr, 1, 1, prefs.Get());
    columnEditor.SetViewRect(VRect{0, 0, 400, 300});
    columnEditor.SetCurrentTool(LayoutEditor::kTool_EntryOrder);
    VRecordingGraphicContext down;
    columnEditor.DessAllFleche(down, column.GetFirstObject(1));
    EXPECT_EQ(Lines(down, "fill-path"),
              (std::vector<std::string>{"fill-path M20,60 L13.4289,53.4289 L27.5711,53.4289 Z rule=winding",
                                        "fill-path M20,80 L27.5711,87.571 L13.4289,87.5711 Z rule=winding"}));
}

TEST(BinaryEditorPrint, AnEntryOrderDragShowsItsArrowToTheMouse)
{
    VIFFLayoutContent doc;
    for (int16_t left : {int16_t(0), int16_t(100)}) {
        ::LayoutObject* o = doc.CreateNewObject(14, Point{0, left}, true, true);
        o->SetBounds(Rect{0, left, 20, int16_t(left + 40)});
    }
    doc.DeselectAll();
    VRefPtr<VFormEditorPref> prefs = AdoptRef(new VFormEditorPref());
    LayoutEditor editor(&doc, nullptr, 1, 1, prefs.Get());
    editor.SetViewRect(VRect{0, 0, 400, 300});
    editor.SetCurrentTool(LayoutEditor::kTool_EntryOrder);
    VMouseEvent press(kEventSub_MouseDown, VWindow(), 100, VPoint{10, 10}, 0);
    press.SetClickCount(1);
    ASSERT_TRUE(editor.DoMouseDown(press));
    editor.DoMouseMove(Point{60, 70}, 0);
    VRecordingGraphicContext gc;
    editor.DoPaint(&gc, VRect{0, 0, 400, 300});
    // The page's arrow, then the drag's from the press to the mouse with
    // its head at the mouse.
    const std::vector<std::string> lines = Lines(gc, "line ");
    ASSERT_EQ(lines.size(), 2u) << gc.GetLog();
    EXPECT_EQ(lines.back(), "line 10,10 70,60");
    const std::vector<std::string> heads = Lines(gc, "fill-path M70,60");
    EXPECT_EQ(heads.size(), 1u) << gc.GetLog();
    editor.DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), 110, VPoint{70, 60}, 0));
}

}   // namespace
