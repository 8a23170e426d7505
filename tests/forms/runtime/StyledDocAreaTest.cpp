// The styled-document area in a running form: what its variable holds
// after the page opens, the area without the component, two areas over one
// document, the view settings across pages, its drawing, and the printing
// of its document with the layout kept only while the document is unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "InterpreterHarness.h"
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPrinter.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "tests/forms/printing/PdfTools.h"
#include "tests/forms/support/KeyInput.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

const char* kStyledDocForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "s":{"type":"write","dataSource":"vScrolled","scrollbarVertical":"automatic","left":210,"top":110,"width":150,"height":40},
 "a":{"type":"write","dataSource":"vDoc","left":0,"top":0,"width":200,"height":100},
 "b":{"type":"write","dataSource":"vDoc","left":0,"top":110,"width":200,"height":100},
 "t":{"type":"write","dataSource":"vText","left":210,"top":0,"width":150,"height":100}
}},{"objects":{}}]})";

std::string DocText(const IWriteIntf* inIntf)
{
    if (inIntf == nullptr)
        return "<none>";
    const VDocText* doc = inIntf->GetDocument();
    return doc->GetPlainText(0, std::max(doc->GetLength() - 1, 0)).ToStdString();
}

class StyledDocArea : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        // A variable declared a text, which cannot take a document.
        ASSERT_EQ(fHarness.Run("Declare text(vText)\nvText:=\"plain\""), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kStyledDocForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Doc"), nullptr, definition.GetObject()));
    }
    void TearDown() override { VWriteComponent::SetAvailable(true); }
    VFormObject_Write* Area(const char* inName)
    {
        return dynamic_cast<VFormObject_Write*>(fContext.FindObjectByName(VString(inName)));
    }
    // The document the variable holds (one reference), null when none.
    VRefPtr<IWriteIntf> VariableDocument(const char* inName)
    {
        const champvar_template<256>* cell = fHarness.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Object)
            return nullptr;
        return VRefPtr<IWriteIntf>(IWriteIntf::FromObject(cv_Get<VJSONObject*>(*cell, kCVOffPayload)));
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

// At page opening an object variable receives a new document that the area
// shows; a text variable cannot hold one: "wri1" 102 is raised once (not
// again at the next synchronisation) and the area shows an empty private
// document, which printing also uses.
TEST_F(StyledDocArea, ThePageGivesTheVariableADocumentAndATextVariableRaises102Once)
{
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    StErrorMark opening;
    ASSERT_TRUE(fContext.GotoPage(1));
    EXPECT_TRUE(opening.HasPushed(VE_WRITE_NO_DOCUMENT_TEXT));
    VRefPtr<IWriteIntf> doc = VariableDocument("vDoc");
    ASSERT_TRUE(doc);
    ASSERT_NE(Area("a"), nullptr);
    EXPECT_EQ(Area("a")->GetUserType(), 41);
    EXPECT_EQ(Area("a")->GetBoundDocument(), doc.Get());
    EXPECT_FALSE(Area("a")->IsShowingPrivateDocument());

    EXPECT_EQ(fHarness.Text("vText"), "plain");
    ASSERT_NE(Area("t"), nullptr);
    EXPECT_TRUE(Area("t")->HasTextEdit());
    EXPECT_TRUE(Area("t")->IsShowingPrivateDocument());
    EXPECT_EQ(DocText(Area("t")->GetBoundDocument()), "");
    VRefPtr<VDocTextLayout> layout = AdoptRef(Area("t")->RetainPrintLayout());
    EXPECT_TRUE(layout);

    StErrorMark later;
    fContext.Synchronize();
    EXPECT_FALSE(later.HasPushed(VE_WRITE_NO_DOCUMENT_TEXT));
}

// Without the component an area has no view, binds nothing and every query
// answers its empty value.
TEST_F(StyledDocArea, WithoutTheComponentTheAreaHasNoViewAndAnswersEmptyValues)
{
    VWriteComponent::SetAvailable(false);
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* area = Area("a");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->HasTextEdit());
    EXPECT_EQ(area->GetBoundDocument(), nullptr);
    VRefPtr<IWriteIntf> intf = AdoptRef(area->_RetainWriteIntf());
    EXPECT_FALSE(intf);
    int32_t start = 0, end = 0;
    area->GetHighlightedText(start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    int32_t h = 9, v = 9;
    area->GetScrollBarsMode(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    VRefPtr<VDocTextLayout> layout = AdoptRef(area->RetainPrintLayout());
    EXPECT_FALSE(layout);
    EXPECT_FALSE(area->HandleKey(formstest::Key("x")));
}

// Two areas over one document: the first to show it holds the main
// attachment and edits; the other follows the document. View settings the
// test changed outlive the page.
TEST_F(StyledDocArea, TwoAreasShareOneDocumentAndTheOtherFollowsTheEdits)
{
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* a = Area("a");
    VFormObject_Write* b = Area("b");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_TRUE(a->HasTextEdit() && b->HasTextEdit());
    EXPECT_EQ(a->GetBoundDocument(), b->GetBoundDocument());
    EXPECT_TRUE(a->HoldsMainAttachment());
    EXPECT_FALSE(b->HoldsMainAttachment());

    for (const char* key : {"O", "n", "e"})
        EXPECT_TRUE(a->HandleKey(formstest::Key(key)));
    EXPECT_TRUE(a->HandleKey(formstest::Key("\r", formstest::kReturn)));
    EXPECT_TRUE(a->HandleKey(formstest::Key("2")));
    EXPECT_EQ(DocText(VariableDocument("vDoc").Get()), "One\r2");
    EXPECT_EQ(a->GetBoundDocument()->GetDocument()->GetParagraphs().size(), 2u);
    EXPECT_EQ(b->GetVFrameTextEdit()->GetText().ToStdString(), "One\r2");
    // Backspace over the paragraph end joins the paragraphs again.
    EXPECT_TRUE(a->HandleKey(formstest::Key("", formstest::kBackspace)));
    EXPECT_TRUE(a->HandleKey(formstest::Key("", formstest::kBackspace)));
    EXPECT_EQ(DocText(VariableDocument("vDoc").Get()), "One");
    EXPECT_EQ(a->GetBoundDocument()->GetDocument()->GetParagraphs().size(), 1u);
    EXPECT_EQ(b->GetVFrameTextEdit()->GetText().ToStdString(), "One");

    VWriteDocumentStyle settings = a->GetViewSettings();
    settings.zoom = 150;
    settings.layoutPageMode = 0;
    a->SetViewSettings(settings);
    ASSERT_TRUE(fContext.GotoPage(2));
    EXPECT_FALSE(a->HasTextEdit());
    EXPECT_EQ(VariableDocument("vDoc")->GetAttachedView(), nullptr);
    ASSERT_TRUE(fContext.GotoPage(1));
    EXPECT_TRUE(a->HasTextEdit());
    EXPECT_EQ(a->GetViewSettings().zoom, 150);
    EXPECT_EQ(a->GetViewSettings().layoutPageMode, 0);
    EXPECT_EQ(b->GetViewSettings().zoom, 100);
    EXPECT_EQ(DocText(a->GetBoundDocument()), "One");
    // The description reports the settings as they are now.
    VRefPtr<VJSONObject> description = AdoptRef(a->RetainJSONDescription());
    ASSERT_TRUE(description);
    double zoom = 0;
    VString mode;
    EXPECT_TRUE(description->GetPropertyAsNumber(VString("zoom"), zoom));
    EXPECT_EQ(zoom, 150);
    EXPECT_TRUE(description->GetPropertyAsString(VString("layoutMode"), mode));
    EXPECT_EQ(mode.ToStdString(), "draft");
}

// The area draws its document's text in its rectangle, clipped to it.
TEST_F(StyledDocArea, TheAreaDrawsItsDocumentsTextInItsRectangle)
{
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* a = Area("a");
    ASSERT_NE(a, nullptr);
    {
        IDocText* text = nullptr;
        stWriteGetDocumentInterface scope(a->GetBoundDocument(), text, false, true);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->ReplaceRangeByText(VString("Drawn words"), nullptr, 0, 0));
    }
    EXPECT_EQ(a->GetVFrameTextEdit()->GetText().ToStdString(), "Drawn words");
    VRecordingGraphicContext gc;
    a->Draw(gc, a->GetViewRect(-1), false);
    const std::string log = gc.GetLog();
    EXPECT_NE(log.find("Drawn words"), std::string::npos) << log;
    EXPECT_NE(log.find("clip"), std::string::npos) << log;

    // A picture of the form for people to look at.
    VImageGraphicContext image(400, 300);
    fContext.DrawRegion(&image, VRegion(VRect{0, 0, 400, 300}));
    const fs::path png = fs::path(testing::TempDir()) / "styled-doc-area.png";
    EXPECT_TRUE(image.SaveAsPNG(png));
}

// Printing the area's document: a two-page document gives a two-page PDF
// with its text; the layout is kept while the document is unchanged, and a
// second print after an edit shows the edit, never the old text.
TEST_F(StyledDocArea, PrintingGivesTheDocumentsPagesAndFollowsItsEdits)
{
    ASSERT_TRUE(fs::exists("/usr/bin/pdfinfo") && fs::exists("/usr/bin/pdftotext"))
        << "poppler-utils missing (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* a = Area("a");
    ASSERT_NE(a, nullptr);
    VDocText* doc = a->GetBoundDocument()->GetDocument();
    doc->ReplaceText(0, 0, VString("On the first page.\rOn the second page."));
    ASSERT_TRUE(doc->StartSectionAt(doc->GetParagraphs().at(1).fStart));

    const fs::path dir = fs::path(testing::TempDir()) / ("styled-doc-print-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto print = [&](const char* inName) {
        const fs::path pdf = dir / inName;
        VPrintSettings settings;
        settings.SetOutputPath(pdf);
        VPrintJob job(settings);
        EXPECT_TRUE(a->PrintDocument(job)) << job.GetLastError();
        EXPECT_TRUE(job.EndDocument()) << job.GetLastError();
        return pdf.string();
    };
    // Drawing the area (a flow at its width) leaves the printed pages whole.
    VRecordingGraphicContext gc;
    a->Draw(gc, a->GetViewRect(-1), false);
    const std::string first = print("first.pdf");
    const std::string info = pdftest::RunTool({"pdfinfo", first});
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+2\\n"))) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string page1 = pdftest::RunTool({"pdftotext", "-f", "1", "-l", "1", first, "-"});
    const std::string page2 = pdftest::RunTool({"pdftotext", "-f", "2", "-l", "2", first, "-"});
    EXPECT_NE(page1.find("On the first page."), std::string::npos) << page1;
    EXPECT_EQ(page1.find("second"), std::string::npos) << page1;
    EXPECT_NE(page2.find("On the second page."), std::string::npos) << page2;

    VRefPtr<VDocTextLayout> kept = AdoptRef(a->RetainPrintLayout());
    VRefPtr<VDocTextLayout> again = AdoptRef(a->RetainPrintLayout());
    EXPECT_EQ(kept.Get(), again.Get());

    doc->ReplaceText(0, 6, VString("Edited"));
    const std::string second = print("second.pdf");
    const std::string edited = pdftest::RunTool({"pdftotext", second, "-"});
    EXPECT_NE(edited.find("Edited first page."), std::string::npos) << edited;
    EXPECT_EQ(edited.find("On the first page."), std::string::npos) << edited;
    fs::remove_all(dir);
}

// The area's action controller and context menu act for the area; the
// papers its page-size actions list are the default printer's, read once
// and again after the caches are cleared.
TEST_F(StyledDocArea, TheActionControllerListsTheDefaultPrintersPapers)
{
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* a = Area("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetActionController().GetArea(), a);
    ASSERT_NE(a->GetContextMenu(), nullptr);
    EXPECT_EQ(a->GetContextMenu()->GetArea(), a);
    EXPECT_EQ(a->GetContextMenu()->GetFormObject(), a);

    VWritePrintInfo& info = a->GetActionController().GetPrintInfo();
    EXPECT_FALSE(info.ArePapersValid());
    VRefPtr<VPrinter> printer = VPrinter::RetainSystemDefaultPrinter();
    ASSERT_TRUE(printer);
    const size_t expected = printer->GetPaperList().size();
    ASSERT_GT(expected, 0u);
    EXPECT_EQ(info.GetPapers().size(), expected);
    EXPECT_TRUE(info.ArePapersValid());
    EXPECT_EQ(info.GetPrinterName().ToStdString(), printer->GetName().ToStdString());
    a->GetActionController().ClearCaches();
    EXPECT_FALSE(info.ArePapersValid());
    EXPECT_TRUE(info.GetPrinterName().IsEmpty());
    EXPECT_EQ(info.GetPapers().size(), expected);
}

// The wheel scrolls an area 12 points a step, up and down only when a
// vertical bar may show, never above the text's top nor below its end.
TEST_F(StyledDocArea, TheWheelScrollsTwelvePointsAStepWithinTheText)
{
    ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    ASSERT_TRUE(fContext.GotoPage(1));
    VFormObject_Write* s = Area("s");
    VFormObject_Write* a = Area("a");
    ASSERT_TRUE(s != nullptr && a != nullptr);
    VDocText* doc = s->GetBoundDocument()->GetDocument();
    doc->ReplaceText(0, 0, VString("1\r2\r3\r4\r5\r6\r7\r8\r9\r10"));
    auto wheel = [](double inDX, double inDY) { return VWheelEvent(VWindow(), 0, VPoint{}, inDX, inDY); };
    EXPECT_TRUE(s->DoCanScrollWheelVertical());
    EXPECT_TRUE(s->DoScrollWheel(wheel(0, -1)));
    EXPECT_EQ(s->GetVFrameTextEdit()->GetScrollPosition().y, 12);
    EXPECT_TRUE(s->DoScrollWheel(wheel(0, 0.5)));   // trunc(-6)
    EXPECT_EQ(s->GetVFrameTextEdit()->GetScrollPosition().y, 6);
    EXPECT_TRUE(s->DoScrollWheel(wheel(0, 3)));
    EXPECT_EQ(s->GetVFrameTextEdit()->GetScrollPosition().y, 0);
    EXPECT_FALSE(s->DoScrollWheel(wheel(0, 1)));   // already at the top
    EXPECT_TRUE(s->DoScrollWheel(wheel(0, -1000)));
    const double bottom = s->GetTextHeightForPrinting() - s->GetViewRect(-1).height;
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(s->GetVFrameTextEdit()->GetScrollPosition().y, bottom);
    // Sideways the text wraps; an area without bars does not scroll.
    EXPECT_FALSE(s->DoScrollWheel(wheel(-1, 0)));
    EXPECT_FALSE(a->DoCanScrollWheelVertical());
    EXPECT_FALSE(a->DoScrollWheel(wheel(0, -1)));
}
