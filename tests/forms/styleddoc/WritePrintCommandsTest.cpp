// Printing styled documents from methods into the print manager's PDF
// printer, read back with poppler-utils: page count, page sizes (each
// page in its section's orientation), page texts, page ranges of the
// settings and of a range target; and page setup copying a document's
// page into the print settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/text/VDocNode.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "tests/forms/printing/PdfTools.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// The size of each page pdfinfo gives, as "width x height" in whole points.
std::vector<std::string> PageSizes(const std::string& inPath)
{
    const std::string last = std::to_string(pdftest::PageCount(inPath));
    const std::string info = pdftest::RunTool({"pdfinfo", "-f", "1", "-l", last, inPath});
    std::vector<std::string> sizes;
    const std::regex pattern("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), pattern); it != std::sregex_iterator(); ++it)
        sizes.push_back(std::to_string(int(std::stod((*it)[1]) + 0.5)) + "x" +
                        std::to_string(int(std::stod((*it)[2]) + 0.5)));
    return sizes;
}

// The text of each page, blanks trimmed.
std::vector<std::string> PageTexts(const std::string& inPath)
{
    const std::string all = pdftest::RunTool({"pdftotext", inPath, "-"});
    std::vector<std::string> pages;
    size_t from = 0;
    for (size_t at = all.find('\f'); at != std::string::npos; from = at + 1, at = all.find('\f', from)) {
        std::string page = all.substr(from, at - from);
        const size_t first = page.find_first_not_of(" \n");
        const size_t last = page.find_last_not_of(" \n");
        pages.push_back(first == std::string::npos ? std::string() : page.substr(first, last - first + 1));
    }
    return pages;
}

class WritePrintCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    void SetUp() override
    {
        // The temporary folder is the test program's own.
        fFolder =
            fs::temp_directory_path() / "write-print" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(fFolder);
        fPDF = (fFolder / "out.pdf").string();
        VPrintSettings settings;
        settings.SetOutputPath(fPDF);
        V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    }

    // Three sections, "Alpha" portrait, "Bravo" landscape and "Charlie"
    // portrait, in vDoc; a range over "Bravo" in vRange.
    void MakeSections()
    {
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Alpha\rBravo\rCharlie"));
        ASSERT_TRUE(doc->StartSectionAt(6));
        ASSERT_TRUE(doc->StartSectionAt(12));
        doc->SetSectionOrientation(2, true);
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        VRefPtr<IWriteIntf> range(fIntf->RetainNewRange(6, 11, kWriteRange_Text), false);
        VRefPtr<VJSONObject> docObject(IWriteIntf::NewObject(fIntf.Get()), false);
        VRefPtr<VJSONObject> rangeObject(IWriteIntf::NewObject(range.Get()), false);
        ASSERT_TRUE(h.SetJSONValue("vDoc", VJSONValue(docObject.Get())));
        ASSERT_TRUE(h.SetJSONValue("vRange", VJSONValue(rangeObject.Get())));
    }

    interp_test::Harness h;
    fs::path fFolder;
    std::string fPDF;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
};

}   // namespace

// Each page prints in its section's orientation, with its own text.
TEST_F(WritePrintCommands, SectionsPrintInTheirOrientation)
{
    MakeSections();
    ASSERT_EQ(h.Run("vPages:=Document area get page count(vDoc)\nDocument area print(vDoc)"), 0);
    EXPECT_EQ(h.Real("vPages"), 3);
    EXPECT_EQ(pdftest::PageCount(fPDF), 3);
    EXPECT_EQ(PageSizes(fPDF), (std::vector<std::string>{"595x842", "842x595", "595x842"}));
    EXPECT_EQ(PageTexts(fPDF), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

// The pages printed: those of the settings' range (an end below 1 is the
// last page), within those a range target lies on.
TEST_F(WritePrintCommands, PageRangesOfSettingsAndTargets)
{
    struct Case {
        const char* fTarget;
        int32_t fFirst, fLast;
        std::vector<std::string> fTexts;
    };
    const Case cases[] = {
        {"vDoc", 2, 0, {"Bravo", "Charlie"}}, {"vDoc", 3, 3, {"Charlie"}}, {"vDoc", 1, 2, {"Alpha", "Bravo"}},
        {"vRange", 1, 10, {"Bravo"}},         {"vRange", 3, 0, {"Bravo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fTarget) + " " + std::to_string(c.fFirst) + "-" + std::to_string(c.fLast));
        fs::remove(fPDF);
        MakeSections();
        V8ZPrintManager_OVAK::Get().GetPrintSettings().SetPageRange(c.fFirst, c.fLast);
        ASSERT_EQ(h.Run(std::string("Document area print(") + c.fTarget + ";0)"), 0);
        EXPECT_EQ(PageTexts(fPDF), c.fTexts);
    }
}

// A bad option stops the command before anything prints; so does a target
// that is not a document. A printer file that cannot be written reaches
// the language as an error.
TEST_F(WritePrintCommands, RefusedPrintsWriteNothing)
{
    MakeSections();
    EXPECT_EQ(h.Run("Document area print(vDoc;2)"), int(ErrorNumber(MakeError(kCOMPONENT_TOOLBOX, 3))));
    EXPECT_EQ(h.Run("Document area print(vDoc;-1)"), int(ErrorNumber(MakeError(kCOMPONENT_TOOLBOX, 3))));
    ASSERT_TRUE(h.SetJSON("vPlain", "{}"));
    EXPECT_EQ(h.Run("Document area print(vPlain)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
    EXPECT_FALSE(fs::exists(fPDF));

    V8ZPrintManager_OVAK::Get().GetPrintSettings().SetOutputPath(fFolder / "missing" / "out.pdf");
    EXPECT_NE(h.Run("Document area print(vDoc)"), 0);
    EXPECT_FALSE(fs::exists(fFolder / "missing" / "out.pdf"));
    // The printer is free again: the next print goes through.
    V8ZPrintManager_OVAK::Get().GetPrintSettings().SetOutputPath(fPDF);
    EXPECT_EQ(h.Run("Document area print(vDoc)"), 0);
    EXPECT_EQ(pdftest::PageCount(fPDF), 3);
}

// Page setup: section 1's orientation and the document's page go into the
// settings, a standard paper when one has the size, else a custom paper
// named from its two CSS dimensions; only a whole document is taken.
TEST_F(WritePrintCommands, PageSetupCopiesThePage)
{
    MakeSections();
    VPrintSettings& settings = V8ZPrintManager_OVAK::Get().GetPrintSettings();
    ASSERT_EQ(h.Run("Document area page setup(vDoc)"), 0);
    ASSERT_NE(settings.GetPaper(), nullptr);
    EXPECT_FALSE(settings.GetPaper()->IsCustom());
    EXPECT_NEAR(settings.GetPaper()->GetWidth(), 595.276, 1);
    EXPECT_EQ(settings.GetPageOrientation(), EPrintOrientation::kPortrait);

    fDoc->SetPageSize(300, 400.5);
    fDoc->SetSectionOrientation(1, true);
    ASSERT_EQ(h.Run("Document area page setup(vDoc)"), 0);
    ASSERT_NE(settings.GetPaper(), nullptr);
    EXPECT_TRUE(settings.GetPaper()->IsCustom());
    EXPECT_EQ(settings.GetPaper()->GetName().ToStdString(), "300ptx400.5pt");
    EXPECT_DOUBLE_EQ(settings.GetPaper()->GetHeight(), 400.5);
    EXPECT_EQ(settings.GetPageOrientation(), EPrintOrientation::kLandscape);

    // The paper then prints: section 1 landscape on it.
    ASSERT_EQ(h.Run("Document area print(vDoc)"), 0);
    const std::vector<std::string> sizes = PageSizes(fPDF);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], "401x300");

    EXPECT_EQ(h.Run("Document area page setup(vRange)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
}

// The page metrics: one entry a page with its section, orientation, size
// and body lines; equal for the same pages, unequal once the page size
// changes; null for a range or a mode out of range.
TEST_F(WritePrintCommands, PageMetricsCompareExactly)
{
    MakeSections();
    ASSERT_EQ(h.Run("vM1:=_8Z WRITE Get pages metrics(vDoc)\n"
                    "vM2:=_8Z WRITE Get pages metrics(vDoc;1)\n"
                    "vSame:=_8Z WRITE Compare page metrics(vM1;vM2)\n"
                    "vText:=Json stringify(vM1)\n"
                    "vNone:=Json stringify(_8Z WRITE Get pages metrics(vRange))\n"
                    "vBad:=Json stringify(_8Z WRITE Get pages metrics(vDoc;3))\n"
                    "vDraft:=Json stringify(_8Z WRITE Get pages metrics(vDoc;0))"),
              0);
    EXPECT_TRUE(h.Bool("vSame"));
    EXPECT_EQ(h.Text("vText"),
              "{\"format\":\"8z-page-metrics\",\"version\":1,\"pageMode\":1,\"pages\":["
              "{\"page\":1,\"section\":1,\"subsection\":0,\"orientation\":0,\"width\":595.28,\"height\":841.89,"
              "\"lines\":1},"
              "{\"page\":2,\"section\":2,\"subsection\":0,\"orientation\":1,\"width\":841.89,\"height\":595.28,"
              "\"lines\":1},"
              "{\"page\":3,\"section\":3,\"subsection\":0,\"orientation\":0,\"width\":595.28,\"height\":841.89,"
              "\"lines\":1}]}");
    // No object: the stringified null object result.
    EXPECT_EQ(h.Text("vNone"), "undefined");
    EXPECT_EQ(h.Text("vBad"), "undefined");
    EXPECT_NE(h.Text("vDraft").find("\"pageMode\":0"), std::string::npos);
    EXPECT_NE(h.Text("vDraft").find("\"lines\":3"), std::string::npos);

    fDoc->SetPageSize(500, 700);
    ASSERT_EQ(h.Run("vM3:=_8Z WRITE Get pages metrics(vDoc)\nvSame:=_8Z WRITE Compare page metrics(vM1;vM3)"), 0);
    EXPECT_FALSE(h.Bool("vSame"));
    ASSERT_EQ(h.Run("vSame:=_8Z WRITE Compare page metrics(vM3;vM3)"), 0);
    EXPECT_TRUE(h.Bool("vSame"));
}

// The options of the area's print action leave out headers and footers,
// or print the expressions with the values they hold.
TEST_F(WritePrintCommands, PrintOptionsLeaveOutParts)
{
    struct Case {
        uint32_t fFlags;
        bool fHeader;
        const char* fFooter;   // null: no footer
    };
    const Case cases[] = {
        {0, true, "Page 1 of 1"},
        {kWritePrint_HideHeaders, false, "Page 1 of 1"},
        {kWritePrint_HideFooters, true, nullptr},
        {kWritePrint_HideHeaders | kWritePrint_HideFooters | kWritePrint_HideBackgrounds, false, nullptr},
        {kWritePrint_KeepExpressions, true, "Page # of #"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fFlags);
        fs::remove(fPDF);
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Body text"));
        VRefPtr<VDocContainer> header(doc->RetainHeader(1, kPageSection_All, true), false);
        header->ReplaceText(0, 0, VString("Heading line"));
        VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_All, true), false);
        footer->ReplaceText(0, 0, VString("Page  of "));
        footer->ReplaceByRef(5, 5, kSpanTextRef_Expression, VString("PageNumber"), VString("#"));
        footer->ReplaceByRef(10, 10, kSpanTextRef_Expression, VString("PageCount"), VString("#"));
        VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), nullptr), false);
        ASSERT_TRUE(WritePrint(nullptr, intf.Get(), c.fFlags));
        const std::vector<std::string> pages = PageTexts(fPDF);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].find("Body text"), std::string::npos) << pages[0];
        EXPECT_EQ(pages[0].find("Heading line") != std::string::npos, c.fHeader) << pages[0];
        if (c.fFooter != nullptr) {
            EXPECT_NE(pages[0].find(c.fFooter), std::string::npos) << pages[0];
        } else {
            EXPECT_EQ(pages[0].find("Page"), std::string::npos) << pages[0];
        }
    }
}

// A section prints and counts the pages it lies on; style sheets and
// elements have no pages: print refuses them with 59, the page count with
// "wri1" 107.
TEST_F(WritePrintCommands, SectionsCountAndPrintTheirPages)
{
    MakeSections();
    ASSERT_EQ(h.Run("vSec:=Document area get section(vDoc;2)\n"
                    "vCount:=Document area get page count(vSec)\n"
                    "Document area print(vSec)"),
              0);
    EXPECT_EQ(h.Real("vCount"), 1);
    EXPECT_EQ(PageTexts(fPDF), (std::vector<std::string>{"Bravo"}));
    EXPECT_EQ(PageSizes(fPDF), (std::vector<std::string>{"842x595"}));

    fs::remove(fPDF);
    ASSERT_EQ(h.Run("vSheet:=Document area new style sheet(vDoc;1;\"Quote\")\n"
                    "vEnd:=Document area get text range(vDoc;0;0)\n"
                    "vTable:=Document area table insert(vEnd;2;0;2)"),
              0);
    const int refused = int(ErrorNumber(LanguageErrorCode(59)));
    EXPECT_EQ(h.Run("Document area print(vSheet)"), refused);
    EXPECT_EQ(h.Run("Document area print(vTable)"), refused);
    EXPECT_FALSE(fs::exists(fPDF));
    EXPECT_EQ(h.Run("vCount:=Document area get page count(vSheet)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
    EXPECT_EQ(h.Run("vCount:=Document area get page count(vTable)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
    EXPECT_EQ(h.Run("vCount:=Document area get page count(vRange)"), int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
}

// The component's debug option prints with hard edges: antialiasing goes
// off and the text renders without it, then both come back; without the
// option the context is left alone. The pages print either way.
TEST_F(WritePrintCommands, DebugOptionPrintsWithoutAntialiasing)
{
    MakeSections();
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    ASSERT_TRUE(component);
    ASSERT_EQ(h.Run("_8Z_WRITE DEBUG(1)"), 0);
    EXPECT_TRUE(component->IsNoAntialiasPrinting());
    VRecordingGraphicContext gc;
    gc.SetTextRenderingMode(kTextRenderingGrayscale | 0x100);
    bool antialiased = false;
    uint32_t flags = 0;
    ASSERT_TRUE(WriteNoAntialiasBegin(gc, antialiased, flags));
    EXPECT_FALSE(gc.IsAntialiasingEnabled());
    EXPECT_EQ(gc.GetTextRenderingMode(), uint32_t(kTextRenderingNoAntialias | 0x100));
    WriteNoAntialiasEnd(gc, antialiased, flags);
    EXPECT_TRUE(gc.IsAntialiasingEnabled());
    EXPECT_EQ(gc.GetTextRenderingMode(), uint32_t(kTextRenderingGrayscale | 0x100));
    ASSERT_EQ(h.Run("Document area print(vDoc)"), 0);
    EXPECT_EQ(pdftest::PageCount(fPDF), 3);

    ASSERT_EQ(h.Run("_8Z_WRITE DEBUG(0)"), 0);
    EXPECT_FALSE(component->IsNoAntialiasPrinting());
    EXPECT_FALSE(WriteNoAntialiasBegin(gc, antialiased, flags));
    EXPECT_TRUE(gc.IsAntialiasingEnabled());
}

// A picture anchored to the page prints on its page (the first when it
// states none), at its place and size, behind the text; the range position
// command reports it there, with no line; the other pages print without
// it, and a picture of a page past the last lies on none.
TEST_F(WritePrintCommands, PageAnchoredPicturesPrintOnTheirPage)
{
    MakeSections();
    fDoc->SetUserUnit(1);
    std::string png;
    ASSERT_TRUE(vBase64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=", png));
    const VString bytes = fDoc->AddPictureData(png);
    // Placed at left, top, width and height, on that page (0: none stated).
    auto add = [&](const char* inVariable, double inLeft, double inTop, double inWidth, double inHeight,
                   double inPage) {
        VRefPtr<VDocImage> image(fDoc->AddFloatingPicture(bytes, true), false);
        const std::pair<eDocProperty, double> placed[] = {{kDOC_PROP_LEFT, inLeft},
                                                          {kDOC_PROP_TOP, inTop},
                                                          {kDOC_PROP_WIDTH, inWidth},
                                                          {kDOC_PROP_HEIGHT, inHeight},
                                                          {kDOC_PROP_ANCHOR_PAGE, inPage}};
        for (const auto& [property, value] : placed)
            if (property != kDOC_PROP_ANCHOR_PAGE || value > 0)
                image->GetProperties()[property].GetNumbers().push_back(value);
        VRefPtr<IWriteIntf> picture(fIntf->RetainNodeByID(image->GetID(), kWriteElement_Table, 0, 0, 1, 1), false);
        VRefPtr<VJSONObject> object(IWriteIntf::NewObject(picture.Get()), false);
        EXPECT_TRUE(h.SetJSONValue(inVariable, VJSONValue(object.Get())));
    };
    add("vPict", 100, 200, 40, 30, 0);
    add("vOnSecond", 50, 60, 20, 10, 2);
    add("vPastLast", 50, 60, 20, 10, 9);

    struct Case {
        const char* fPicture;
        double fSection, fPage, fLeft, fTop, fRight, fBottom;
    };
    const Case cases[] = {
        {"vPict", 1, 1, 100, 200, 140, 230},
        {"vOnSecond", 2, 2, 50, 60, 70, 70},
        {"vPastLast", 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fPicture);
        ASSERT_EQ(h.Run(std::string("vPos:=Document area get range position(") + c.fPicture +
                        ")\nvS:=vPos.section\nvP:=vPos.page\nvC:=vPos.column\nvL:=vPos.line\nvN:=vPos.position\n"
                        "vLeft:=vPos.bounds.left\nvTop:=vPos.bounds.top\nvRight:=vPos.bounds.right\n"
                        "vBottom:=vPos.bounds.bottom\nvH:=vPos.rangeHeight"),
                  0);
        const std::pair<const char*, double> expected[] = {{"vS", c.fSection},
                                                           {"vP", c.fPage},
                                                           {"vC", 0},
                                                           {"vL", 0},
                                                           {"vN", 0},
                                                           {"vLeft", c.fLeft},
                                                           {"vTop", c.fTop},
                                                           {"vRight", c.fRight},
                                                           {"vBottom", c.fBottom},
                                                           {"vH", c.fBottom - c.fTop}};
        for (const auto& [name, value] : expected)
            EXPECT_EQ(h.Real(name), value) << name;
    }

    // Drawn before the page's text, at its place, on its page only.
    VDocTextLayout layout(fDoc.Get());
    VRecordingGraphicContext gc;
    layout.DrawPage(gc, 1, {0, 0});
    const std::string first = gc.GetLog();
    const size_t drawn = first.find("100,200,40,30");
    ASSERT_NE(drawn, std::string::npos) << first;
    EXPECT_LT(drawn, first.find("\"Alpha\""));
    EXPECT_EQ(first.find("50,60,20,10"), std::string::npos);
    gc.ClearLog();
    layout.DrawPage(gc, 2, {0, 0});
    EXPECT_EQ(gc.GetLog().find("100,200,40,30"), std::string::npos);
    EXPECT_NE(gc.GetLog().find("50,60,20,10"), std::string::npos);

    ASSERT_EQ(h.Run("Document area print(vDoc)"), 0);
    const std::string images = pdftest::RunTool({"pdfimages", "-list", fPDF});
    // After the header lines, an image on each of pages 1 and 2, none on 3.
    for (const char* page : {"1", "2"})
        EXPECT_TRUE(std::regex_search(images, std::regex(std::string("\\n +") + page + " +[0-9]+ +image")))
            << page << images;
    EXPECT_FALSE(std::regex_search(images, std::regex("\\n +3 +[0-9]+ +image"))) << images;
    EXPECT_EQ(PageTexts(fPDF), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
}

// A picture on every page prints on each; one on every page of a section
// only on that section's; one on left pages none of whose pages is left
// (each section here is one page, its first) nowhere.
TEST_F(WritePrintCommands, PicturesOnSeveralPagesPrintOnEachOfThem)
{
    MakeSections();
    std::string png;
    ASSERT_TRUE(vBase64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=", png));
    const VString bytes = fDoc->AddPictureData(png);
    for (const auto& [section, page] : {std::pair{0.0, -1.0}, std::pair{3.0, -1.0}, std::pair{0.0, -3.0}}) {
        VRefPtr<VDocImage> image(fDoc->AddFloatingPicture(bytes, true), false);
        for (const auto& [property, value] :
             {std::pair{kDOC_PROP_WIDTH, 20.0}, std::pair{kDOC_PROP_HEIGHT, 20.0},
              std::pair{kDOC_PROP_ANCHOR_PAGE, page}, std::pair{kDOC_PROP_ANCHOR_HALIGN, 2.0},
              std::pair{kDOC_PROP_ANCHOR_SECTION, section}})
            if (value != 0)
                image->GetProperties()[property].GetNumbers().assign(1, value);
    }
    ASSERT_EQ(h.Run("Document area print(vDoc)"), 0);
    const std::string images = pdftest::RunTool({"pdfimages", "-list", fPDF});
    auto on = [&images](int inPage) {
        const std::regex line(std::string("\\n +") + std::to_string(inPage) + " +[0-9]+ +image");
        return std::distance(std::sregex_iterator(images.begin(), images.end(), line), std::sregex_iterator());
    };
    EXPECT_EQ(on(1), 1) << images;
    EXPECT_EQ(on(2), 1) << images;
    EXPECT_EQ(on(3), 2) << images;
}
