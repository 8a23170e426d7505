// Print runs of a table's output form into PDF, read back with poppler's
// pdfinfo and pdftotext: headers on every page, one detail per record,
// subtotal areas at each change of a sort criterion with their sums, the
// footer at the bottom of each page, growing texts split over pages, the
// page format of the form, page ranges and printer errors.
#include "tests/forms/printing/FormPrintingFixture.h"

using namespace ovak;
using namespace printtest;
namespace fs = std::filesystem;

namespace {

// The report of the sales: a header, three levels of subtotals and a
// footer. Markers: header 40, detail 60, breaks 80 / 100 / 120 (levels 2,
// 1 and 0 from the top), footer 150.
const char* kReport = R"({"markerHeader":40,"markerBody":60,"markerBreak":[80,100,120],"markerFooter":150,
 "method":"method.8Zm","events":["onPrintingBreak","onPrintingFooter","onHeader"],
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"REPORT HEADER","left":10,"top":5,"width":200,"height":20},
 "region":{"type":"input","dataSource":"[Sales]Region","left":10,"top":42,"width":80,"height":16},
 "city":{"type":"input","dataSource":"[Sales]City","left":100,"top":42,"width":80,"height":16},
 "amount":{"type":"input","dataSource":"[Sales]Amount","left":200,"top":42,"width":80,"height":16},
 "l2":{"type":"text","text":"City total","left":10,"top":62,"width":100,"height":16},
 "v2":{"type":"input","dataSource":"vSub","left":200,"top":62,"width":80,"height":16},
 "l1":{"type":"text","text":"Region total","left":10,"top":82,"width":100,"height":16},
 "v1":{"type":"input","dataSource":"vSub","left":200,"top":82,"width":80,"height":16},
 "l0":{"type":"text","text":"Grand total","left":10,"top":102,"width":100,"height":16},
 "v0":{"type":"input","dataSource":"vSub","left":200,"top":102,"width":80,"height":16},
 "foot":{"type":"text","text":"PAGE FOOTER","left":10,"top":125,"width":200,"height":20}
}}]})";
const char* kReportMethod =
    "If (Form event.code=6)\nvSub:=Subtotal([Sales]Amount)\nvLevels:=vLevels+Value to text(Break level)\nEnd if\n"
    "If (Form event.code=7)\nvSum:=Sum([Sales]Amount)\nvAverage:=Average([Sales]Amount)\n"
    "vMax:=Maximum([Sales]Amount)\nEnd if\n";

// A detail with a growing text between fixed objects.
const char* kNotes = R"({"markerHeader":30,"markerBody":80,"markerFooter":110,
 "pageFormat":{"paperName":"A5","orientation":"portrait"},
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"NOTES HEADER","left":10,"top":5,"width":200,"height":20},
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":32,"width":100,"height":16},
 "notes":{"type":"input","dataSource":"[Sales]Notes","printFrame":"variable","left":10,"top":50,"width":300,"height":16},
 "end":{"type":"text","text":"END OF DETAIL","left":10,"top":67,"width":200,"height":13},
 "foot":{"type":"text","text":"NOTES FOOTER","left":10,"top":85,"width":200,"height":20}
}}]})";

// A4 landscape at 90 %.
const char* kLandscape = R"({"markerHeader":20,"markerBody":40,"markerFooter":40,
 "pageFormat":{"paperName":"A4","paperWidth":"210mm","paperHeight":"297mm","orientation":"landscape","scale":90},
 "pages":[{"objects":{}},{"objects":{
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":22,"width":100,"height":16}
}}]})";

// A detail with a list of the orders: a frame of 165 points, rows of 16.
const char* kWithLines = R"({"markerHeader":30,"markerBody":230,"markerFooter":260,
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"LINES HEADER","left":10,"top":5,"width":200,"height":20},
 "detail":{"type":"text","text":"SALE DETAIL","left":10,"top":32,"width":200,"height":16},
 "lines":{"type":"subform","table":"Orders","listForm":"Lines","printFrame":"%s",
          "left":20,"top":50,"width":300,"height":165},
 "foot":{"type":"text","text":"LINES FOOTER","left":10,"top":235,"width":200,"height":20}
}}]})";
const char* kLines = R"({"markerHeader":0,"markerBody":16,"markerFooter":16,
 "pages":[{"objects":{}},{"objects":{
 "label":{"type":"input","dataSource":"[Orders]Label","left":0,"top":0,"width":200,"height":16}
}}]})";
// A list with a header and a trailer (the area under the rows).
const char* kFramedLines = R"({"markerHeader":14,"markerBody":30,"markerFooter":44,
 "pages":[{"objects":{}},{"objects":{
 "head":{"type":"text","text":"LIST HEAD","left":0,"top":0,"width":200,"height":14},
 "label":{"type":"input","dataSource":"[Orders]Label","left":0,"top":14,"width":200,"height":16},
 "end":{"type":"text","text":"LIST END","left":0,"top":30,"width":200,"height":14}
}}]})";
// A list form that lists itself in each row: one row fits its frame.
const char* kSelf = R"({"markerHeader":0,"markerBody":18,"markerFooter":18,
 "pages":[{"objects":{}},{"objects":{
 "label":{"type":"input","dataSource":"[Orders]Label","left":0,"top":0,"width":100,"height":16},
 "again":{"type":"subform","table":"Orders","listForm":"Self","printFrame":"fixed",
          "left":100,"top":2,"width":100,"height":30}
}}]})";

// A frame and a background band crossing a growing text, which grows
// with it (the frame from 46 to 70 around the text at 50).
const char* kFramed = R"({"markerHeader":30,"markerBody":80,"markerFooter":110,
 "pageFormat":{"paperName":"A5","orientation":"portrait"},
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"FRAMED HEADER","left":10,"top":5,"width":200,"height":20},
 "box":{"type":"rectangle","left":5,"top":46,"width":320,"height":24,"stroke":"#000000","fill":"transparent"},
 "notes":{"type":"input","dataSource":"[Sales]Notes","printFrame":"variable","left":10,"top":50,"width":300,"height":16},
 "foot":{"type":"text","text":"FRAMED FOOTER","left":10,"top":85,"width":200,"height":20}
}}]})";

// The growing text shows a variable that the form method fills on load.
const char* kOnLoad = R"({"markerHeader":30,"markerBody":80,"markerFooter":110,
 "method":"method.8Zm","events":["onLoad"],
 "pageFormat":{"paperName":"A5","orientation":"portrait"},
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"LOADED HEADER","left":10,"top":5,"width":200,"height":20},
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":32,"width":100,"height":16},
 "notes":{"type":"input","dataSource":"vNotes","printFrame":"variable","left":10,"top":50,"width":300,"height":16},
 "foot":{"type":"text","text":"LOADED FOOTER","left":10,"top":85,"width":200,"height":20}
}}]})";
const char* kOnLoadMethod = "If (Form event.code=1)\nvNotes:=[Sales]Notes\nEnd if\n";

// A detail whose method changes its objects or the output form.
const char* kChanging = R"({"markerHeader":30,"markerBody":60,"markerFooter":80,
 "method":"method.8Zm","events":["onPrintingDetail"],
 "pages":[{"objects":{}},{"objects":{
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":32,"width":100,"height":16},
 "mark":{"type":"text","text":"FIRST FORM","left":120,"top":32,"width":100,"height":16}
}}]})";
const char* kOther = R"({"markerHeader":30,"markerBody":60,"markerFooter":80,
 "pages":[{"objects":{}},{"objects":{
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":32,"width":100,"height":16},
 "mark":{"type":"text","text":"OTHER FORM","left":120,"top":32,"width":100,"height":16}
}}]})";

// A growing picture in a frame, then a text after the detail's picture.
const char* kPictured = R"({"markerHeader":30,"markerBody":90,"markerFooter":110,
 "pages":[{"objects":{}},{"objects":{
 "title":{"type":"text","text":"PICTURE HEADER","left":10,"top":5,"width":200,"height":20},
 "photo":{"type":"input","dataSource":"vPict","printFrame":"variable","left":20,"top":40,"width":60,"height":20},
 "after":{"type":"text","text":"AFTER PICTURE","left":10,"top":70,"width":200,"height":16},
 "foot":{"type":"text","text":"PICTURE FOOTER","left":10,"top":92,"width":200,"height":16}
}}]})";

// Each sale with the order its city names, through a relation.
const char* kRelated = R"({"markerHeader":20,"markerBody":40,"markerFooter":40,
 "pages":[{"objects":{}},{"objects":{
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":22,"width":100,"height":16},
 "order":{"type":"input","dataSource":"[Orders]Label","left":200,"top":22,"width":100,"height":16}
}}]})";

}   // namespace

TEST_F(FormPrinting, SelectionWithBreaksSubtotalsHeadersAndFooters)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    ASSERT_EQ(fHarness->Run("vLevels:=\"\"\nSelect all records([Sales])\n"
                            "Order selection by([Sales];[Sales]Region;>;[Sales]City;>)\n"
                            "Break on level(2)\nAccumulate on([Sales]Amount)\n"
                            "Print selection([Sales];*)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    ASSERT_TRUE(fs::exists(fPDF));
    const std::string text = PDFText();
    const std::vector<std::string> pages = Pages(text);
    // The page count follows from the heights: a page holds 806 points,
    // the header takes 40, the footer 30 at the bottom; details and break
    // areas 20 each, a break area moving to the next page when it does not
    // fit above the footer, a detail when it does not fit above the footer.
    int expectedPages = 1, line = 40;
    auto area = [&](int inBottomLimit) {
        if (line + 20 > inBottomLimit) {
            ++expectedPages;
            line = 40;
        }
        line += 20;
    };
    for (int r = 0; r < 120; ++r) {
        if (r > 0 && r % 10 == 0) {
            area(806 - 30);   // the city total
            if (r % 40 == 0)
                area(806 - 30);   // the region total
        }
        area(806 - 30);   // the detail
    }
    for (int i = 0; i < 3; ++i)
        area(806 - 30);
    EXPECT_EQ(PageCount(), expectedPages);
    ASSERT_EQ(int(pages.size()), expectedPages);
    for (const std::string& page : pages) {
        EXPECT_EQ(Count(page, "REPORT HEADER"), 1);
        EXPECT_EQ(Count(page, "PAGE FOOTER"), 1);
        EXPECT_LT(page.find("REPORT HEADER"), page.find("PAGE FOOTER"));
    }
    EXPECT_EQ(Count(text, "Ecity"), 40);   // one detail a record
    EXPECT_EQ(Count(text, "City total"), 12);
    EXPECT_EQ(Count(text, "Region total"), 3);
    EXPECT_EQ(Count(text, "Grand total"), 1);
    // The sums: cities of ten amounts, regions of forty, all of them.
    std::smatch m;
    const std::vector<std::string> cityTotals = Matches(text, "City total\\s+(\\d+)");
    const std::vector<std::string> regionTotals = Matches(text, "Region total\\s+(\\d+)");
    ASSERT_EQ(cityTotals.size(), 12u);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(cityTotals[size_t(c)], std::to_string(100 * c + 55)) << c;
    EXPECT_EQ(regionTotals, (std::vector<std::string>{"820", "2420", "4020"}));
    ASSERT_TRUE(std::regex_search(text, m, std::regex("Grand total\\s+(\\d+)")));
    EXPECT_EQ(m[1], "7260");
    // The order of one group's end: the last detail, the city total, the
    // region total, the next city's first detail.
    const size_t lastEast = text.find("Ecity4");
    ASSERT_NE(lastEast, std::string::npos);
    const size_t regionEnd = text.find("Region total");
    EXPECT_LT(text.find("City total"), regionEnd);
    EXPECT_LT(regionEnd, text.find("Ncity1"));
    // The level function during the break areas: 2 at each city, 1 then
    // 2..., and 2, 1, 0 at the end.
    const std::string levels = fHarness->Text("vLevels");
    EXPECT_EQ(levels.size(), 16u);
    EXPECT_EQ(levels.substr(levels.size() - 3), "210");
    // The sum functions during the last footer: every record is summed,
    // the average divides by the whole selection.
    EXPECT_EQ(fHarness->Real("vSum"), 7260);
    EXPECT_EQ(fHarness->Real("vAverage"), 60.5);
    EXPECT_EQ(fHarness->Real("vMax"), 120);
}

TEST_F(FormPrinting, WithoutBreakLevelsTheAccumulationHasNoEffect)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    ASSERT_EQ(fHarness->Run("vLevels:=\"\"\nSelect all records([Sales])\n"
                            "Order selection by([Sales];[Sales]Region;>;[Sales]City;>)\n"
                            "Accumulate on([Sales]Amount)\nPrint selection([Sales];*)\n"),
              0);
    const std::string text = PDFText();
    // No subtotal areas: the area under the detail closes each page but
    // the last, the level-0 area prints once at the end, with no sums.
    EXPECT_EQ(Count(text, "City total"), PageCount() - 1);
    EXPECT_EQ(Count(text, "Region total"), 0);
    EXPECT_EQ(Count(text, "Grand total"), 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("Grand total\\s+(\\d+)")));
    EXPECT_EQ(m[1], "0");
    EXPECT_EQ(fHarness->Real("vSum"), 0);
}

TEST_F(FormPrinting, AGrowingTextSplitsAtALineWithFooterThenHeader)
{
    std::string notes;
    for (int i = 1; i <= 60; ++i)
        notes += "Note line " + std::to_string(i) + (i < 60 ? "\n" : "");
    AddSale("East", "Ecity1", 1, notes);
    AddSale("East", "Ecity2", 2, "Short");
    WriteForm("Notes", kNotes);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_GE(pages.size(), 2u);
    // The form's page format: A5.
    EXPECT_NE(PDFInfo().find("419.528 x 595.276"), std::string::npos) << PDFInfo();
    const std::string& first = pages[0];
    const std::string& second = pages[1];
    // Page 1: header, the record, the first lines, the footer last.
    EXPECT_LT(first.find("NOTES HEADER"), first.find("Note line 1"));
    int lastOnFirst = 0;
    for (const std::string& n : Matches(first, "Note line (\\d+)"))
        lastOnFirst = std::stoi(n);
    ASSERT_GT(lastOnFirst, 1);
    ASSERT_LT(lastOnFirst, 60);
    EXPECT_GT(first.find("NOTES FOOTER"), first.find("Note line " + std::to_string(lastOnFirst)));
    EXPECT_EQ(first.find("END OF DETAIL"), std::string::npos);
    // Page 2: the header, then the rest from the next line, no line lost
    // or printed twice.
    const size_t header = second.find("NOTES HEADER");
    ASSERT_NE(header, std::string::npos);
    EXPECT_LT(header, second.find("Note line " + std::to_string(lastOnFirst + 1)));
    std::string all;
    for (const std::string& p : pages)
        all += p;
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(
            Count(all, "Note line " + std::to_string(i) + "\n") + Count(all, "Note line " + std::to_string(i) + " "), 1)
            << i;
    // The rest of the detail follows the text, then the next record.
    EXPECT_LT(all.find("Note line 60"), all.find("END OF DETAIL"));
    EXPECT_LT(all.find("END OF DETAIL"), all.find("Ecity2"));
}

TEST_F(FormPrinting, PageFormatLandscapeAtNinetyPercent)
{
    AddSale("East", "Ecity1", 1);
    WriteForm("Wide", kLandscape);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nPrint selection([Sales];*)\n"), 0);
    const std::string info = PDFInfo();
    EXPECT_NE(info.find("841.89 x 595.276 pts"), std::string::npos) << info;
    // ">" keeps the current settings (portrait A4) instead of the form's.
    VPrintSettings portrait;
    portrait.SetOutputPath(fPDF);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(portrait);
    ASSERT_EQ(fHarness->Run("Print selection([Sales];>)\n"), 0);
    EXPECT_NE(PDFInfo().find("595.276 x 841.89 pts"), std::string::npos) << PDFInfo();
}

TEST_F(FormPrinting, PageRangePrinterErrorCancelAndEmptySelection)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    // The page range ends the run at the page break after page 2.
    VPrintSettings ranged;
    ranged.SetOutputPath(fPDF);
    ranged.SetPageRange(1, 2);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(ranged);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]Region;>)\n"
                            "Print selection([Sales];*)\nvOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_EQ(PageCount(), 2);
    // A printer error cancels the run and raises error 45 once.
    fs::remove(fPDF);
    VPrintSettings plain;
    plain.SetOutputPath(fPDF);
    V8ZPrintManager_OVAK::Get().SetPrintSettings(plain);
    V8ZPrintManager_OVAK::Get().FailAtPage(2);
    EXPECT_EQ(fHarness->Run("Print selection([Sales];*)\n"), 45);
    EXPECT_FALSE(GetCurrentTaskPrinting().fPrinting);
    // The printing progress cancels: OK 0, no file replaced.
    fs::remove(fPDF);
    V8ZPrintManager_OVAK::Get().SetProgressHook([] { return true; });
    ASSERT_EQ(fHarness->Run("Print selection([Sales];*)\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    V8ZPrintManager_OVAK::Get().SetProgressHook(nullptr);
    // An empty selection prints nothing and succeeds.
    fs::remove(fPDF);
    ASSERT_EQ(fHarness->Run("Query records([Sales];[Sales]Amount;>;1000)\nPrint selection([Sales];*)\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_FALSE(fs::exists(fPDF));
}

TEST_F(FormPrinting, SubformsInTheirFrame)
{
    AddSale("East", "Ecity1", 1);
    AddOrders(25);
    WriteListForm("Lines", kLines);
    const struct {
        const char* fFrame;
        int fDetails;   // the detail prints again while orders are left
        int fOrders;
    } kCases[] = {{"fixedMultiple", 3, 25}, {"fixed", 1, 10}};
    for (const auto& c : kCases) {
        char form[2048];
        std::snprintf(form, sizeof form, kWithLines, c.fFrame);
        WriteForm("WithLines", form);
        ASSERT_EQ(fHarness->Run("Select all records([Orders])\nSelect all records([Sales])\n"
                                "Print selection([Sales];*)\n"),
                  0);
        const std::string text = PDFText();
        EXPECT_EQ(Count(text, "SALE DETAIL"), c.fDetails) << c.fFrame;
        for (int i = 1; i <= 25; ++i)
            EXPECT_EQ(Count(text, "Order " + std::to_string(i) + "\n") +
                          Count(text, "Order " + std::to_string(i) + " "),
                      i <= c.fOrders ? 1 : 0)
                << c.fFrame << " " << i;
        EXPECT_LT(text.find("Order 10"),
                  text.find("Order 11") == std::string::npos ? text.size() : text.find("Order 11"));
    }
}

TEST_F(FormPrinting, SubformsNestedDeeperThanTheStackAreNotPrinted)
{
    AddSale("East", "Ecity1", 1);
    AddOrders(3);
    WriteListForm("Self", kSelf);
    char form[2048];
    std::snprintf(form, sizeof form, kWithLines, "fixed");
    std::string text = form;
    text.replace(text.find("\"Lines\""), 7, "\"Self\"");
    WriteForm("WithLines", text.c_str());
    EXPECT_EQ(fHarness->Run("Select all records([Orders])\nSelect all records([Sales])\nPrint selection([Sales];*)\n"),
              -9988);
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(Count(PDFText(), "SALE DETAIL"), 1);
}

TEST_F(FormPrinting, CurrentRecordOnly)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]Region;>;[Sales]City;>)\n"
                            "Break on level(2)\nAccumulate on([Sales]Amount)\n"),
              0);
    VDBTableContext* t = Table(kSales);
    ASSERT_TRUE(t->GotoSelectedRecord(44, 0));
    ASSERT_EQ(fHarness->Run("Print current record([Sales];*)\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(t->GetCurrentSelectedRecordNumber(), 44);   // the selection did not move
    const std::string text = PDFText();
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(Count(text, "REPORT HEADER"), 1);
    EXPECT_EQ(Count(text, "Ncity1"), 1);   // record 45 only
    EXPECT_EQ(Count(text, "45"), 1);
    EXPECT_EQ(Count(text, "City total"), 0);
    EXPECT_EQ(Count(text, "Region total"), 0);
    EXPECT_EQ(Count(text, "PAGE FOOTER"), 1);
}

TEST_F(FormPrinting, MarkerMovesFollowTheObjectsAndComeBackAtReloading)
{
    WriteForm("Report", kReport, kReportMethod);
    VRefPtr<VFormInfo> info = AdoptRef(
        VJSONFormLoader::CreateFormInfo(fDatabase.Get(), Table(kSales)->GetTableProxy(), nullptr, VString("Report")));
    ASSERT_TRUE(info);
    auto* form = const_cast<VJSONForm*>(info->GetJSONForm());
    VPrintingFormContext context(fDatabase.Get(), Table(kSales)->GetTableProxy(), &fHarness->Context());
    ASSERT_TRUE(context.LoadForm(form));
    EXPECT_EQ(context.GetBreakMarkerCount(), 3);
    EXPECT_EQ(context.GetFooterHeight(), 30);
    EXPECT_EQ(context.GetBreakArea(2), (std::pair<int16_t, int16_t>(60, 20)));
    EXPECT_EQ(context.GetBreakArea(0), (std::pair<int16_t, int16_t>(100, 20)));
    auto top = [&context](const char* inName) { return context.FindObjectByName(VString(inName))->GetDesignRect().y; };
    // Objects at or below the position move; those above stay.
    context.MoveObjectsByMarker(60, 15, true);
    EXPECT_EQ(top("l2"), 77);
    EXPECT_EQ(top("foot"), 140);
    EXPECT_EQ(top("amount"), 42);
    ASSERT_EQ(context.GetMovedMarkers().size(), 1u);
    // Loaded again, the move is replayed.
    VPrintingFormContext again(fDatabase.Get(), Table(kSales)->GetTableProxy(), &fHarness->Context());
    again.SetMovedMarkers(context.GetMovedMarkers());
    ASSERT_TRUE(again.LoadForm(form));
    EXPECT_EQ(again.FindObjectByName(VString("l2"))->GetDesignRect().y, 77);
    EXPECT_EQ(again.FindObjectByName(VString("title"))->GetDesignRect().y, 5);
}

TEST_F(FormPrinting, ThePrintDialog)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\n"), 0);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    // Unanswered, the dialog reads as cancelled: OK 0, no file.
    ASSERT_EQ(fHarness->Run("Print selection([Sales])\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_FALSE(fs::exists(fPDF));
    // Answered with a file and the first page only.
    const std::string chosen = fDir + "/chosen.pdf";
    answers.Push(
        VScriptedAnswer::Fields(EQuestionKind::kPrint, {{"file", VString(chosen.c_str())}, {"to", VString("1")}}));
    ASSERT_EQ(fHarness->Run("Print selection([Sales])\n"), 0);
    EXPECT_EQ(RunTool({"pdfinfo", chosen}).find("Pages:           1\n") != std::string::npos, true)
        << RunTool({"pdfinfo", chosen});
    VScriptedQuestion last;
    ASSERT_TRUE(answers.GetLastQuestion(last));
    EXPECT_EQ(last.fKind, EQuestionKind::kPrint);
    EXPECT_EQ(answers.GetQuestionCount(), 2u);
    answers.Reset();
}

TEST_F(FormPrinting, APrintingJobGathersTwoRunsInOneDocumentWithoutDialogs)
{
    AddSales();
    WriteForm("Report", kReport, kReportMethod);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nPrint selection([Sales];*)\n"), 0);
    const int all = PageCount();
    fs::remove(fPDF);
    ASSERT_EQ(fHarness->Run("Query records([Sales];[Sales]Region;=;\"West\")\nPrint selection([Sales];*)\n"), 0);
    const int west = PageCount();
    fs::remove(fPDF);
    ASSERT_GT(all, 0);
    ASSERT_GT(west, 0);
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    answers.Reset();
    ASSERT_EQ(fHarness->Run("Start printing job\nSelect all records([Sales])\nPrint selection([Sales])\n"
                            "Query records([Sales];[Sales]Region;=;\"West\")\nPrint selection([Sales])\n"),
              0);
    // Nothing is written before the job ends; no dialog was asked.
    EXPECT_FALSE(fs::exists(fPDF));
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrintingJobOpen());
    ASSERT_EQ(fHarness->Run("End printing job\n"), 0);
    EXPECT_FALSE(V8ZPrintManager_OVAK::Get().IsPrintingJobOpen());
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    EXPECT_EQ(PageCount(), all + west);
    EXPECT_EQ(answers.GetQuestionCount(), 0u);
    const std::string text = PDFText();
    EXPECT_NE(text.find("East"), std::string::npos);
    EXPECT_NE(text.find("West"), std::string::npos);
}

TEST_F(FormPrinting, APageLooksAsItsGoldenImage)
{
    AddSale("East", "Ecity1", 12, "First note\nSecond note");
    AddSale("West", "Wcity2", 30, "One line");
    WriteForm("Notes", kNotes);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::string prefix = fDir + "/page";
    (void)RunTool({"pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", fPDF, prefix});
    const fs::path actual = prefix + ".png";
    ASSERT_TRUE(fs::exists(actual));
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "notes-page.png";
    if (ovak_test::UpdatingGoldenImages())
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    ovak_test::GoldenImage expected(ovak_test::ReadGoldenPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ovak_test::GoldenImage shot(ovak_test::ReadGoldenPNG(actual));
    ASSERT_TRUE(shot.Valid());
    EXPECT_EQ(shot.Width(), 420);    // A5 at 72 dpi
    EXPECT_EQ(shot.Height(), 596);   // 595.3 points, rounded up
    const long differing = ovak_test::CountDifferingPixels(expected, shot, 24);
    EXPECT_LE(differing, 420 * 596 / 500) << "see " << actual;
}

// The longest run of dark pixels down one column of a page.
int LongestDarkColumn(const ovak_test::GoldenImage& inPage)
{
    int longest = 0;
    for (int x = 0; x < inPage.Width(); ++x) {
        int run = 0;
        for (int y = 0; y < inPage.Height(); ++y) {
            const uint32_t p = inPage.At(x, y);
            const bool dark = ((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
            run = dark ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST_F(FormPrinting, FramesAroundAGrowingTextStretchWithIt)
{
    std::string notes;
    for (int i = 1; i <= 20; ++i)
        notes += "Framed line " + std::to_string(i) + (i < 20 ? "\n" : "");
    AddSale("East", "Ecity1", 1, notes);
    WriteForm("Framed", kFramed);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nPrint selection([Sales];*)\n"), 0);
    const std::string text = PDFText();
    ASSERT_EQ(PageCount(), 1);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(Count(text, "Framed line " + std::to_string(i) + "\n") +
                      Count(text, "Framed line " + std::to_string(i) + " "),
                  1)
            << i;
    const std::string prefix = fDir + "/framed";
    (void)RunTool({"pdftoppm", "-r", "72", "-png", "-f", "1", "-l", "1", "-singlefile", fPDF, prefix});
    ovak_test::GoldenImage page(ovak_test::ReadGoldenPNG(prefix + ".png"));
    ASSERT_TRUE(page.Valid());
    // The frame's sides run down the twenty lines of text (more than 200
    // points), not the 24 points the frame has in the form.
    EXPECT_GT(LongestDarkColumn(page), 200);
}

TEST_F(FormPrinting, OnLoadMethodsRunBeforeTheDetailIsMeasured)
{
    // Details of different heights: each measured with the text its
    // "onLoad" method gives, so none is split over two pages.
    const int lines[] = {5, 7, 9, 4, 8, 6, 10, 3};
    for (int r = 0; r < 8; ++r) {
        std::string notes;
        for (int i = 1; i <= lines[r]; ++i)
            notes += "R" + std::to_string(r + 1) + " line " + std::to_string(i) + (i < lines[r] ? "\n" : "");
        AddSale("East", "Ecity" + std::to_string(r + 1), r + 1, notes);
    }
    WriteForm("Loaded", kOnLoad, kOnLoadMethod);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]Amount;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_GE(pages.size(), 2u);
    for (int r = 0; r < 8; ++r) {
        const std::string first = "R" + std::to_string(r + 1) + " line 1";
        const std::string last = "R" + std::to_string(r + 1) + " line " + std::to_string(lines[r]);
        int holding = 0;
        for (const std::string& page : pages)
            if (page.find(first) != std::string::npos) {
                ++holding;
                EXPECT_NE(page.find(last), std::string::npos) << "record " << r + 1 << " split";
            }
        EXPECT_EQ(holding, 1) << "record " << r + 1;
    }
}

TEST_F(FormPrinting, TheReloadSettingUndoesWhatAMethodChangedInTheObjects)
{
    AddSale("East", "Ecity1", 1);
    AddSale("East", "Ecity2", 2);
    AddSale("East", "Ecity3", 3);
    WriteForm("Changing", kChanging, "If ([Sales]City=\"Ecity1\")\nSet object visible(*;\"mark\";False)\nEnd if\n");
    const char* run = "Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                      "Print selection([Sales];*)\n";
    // Hidden at the first record, the object stays hidden for the others.
    ASSERT_EQ(fHarness->Run(run), 0);
    EXPECT_EQ(Count(PDFText(), "FIRST FORM"), 0);
    // Reloaded for every detail, it comes back after the first.
    if (fDatabase->GetDatabaseSettings() == nullptr) {
        VRefPtr<VPreferences> settings = AdoptRef(new VPreferences());
        fDatabase->SetDatabaseSettings(settings.Get());
    }
    fDatabase->GetDatabaseSettings()->SetValue(SettingsDatabaseMisc::reload_form_during_print_selection, true);
    ASSERT_EQ(fHarness->Run(run), 0);
    const std::string text = PDFText();
    EXPECT_EQ(Count(text, "FIRST FORM"), 2);
    EXPECT_EQ(Count(text, "Ecity"), 3);
}

// The form list of the sales: the two forms of the detail that changes.
class SalesForms : public VFormList {
public:
    int32_t GetFormIDFromName(const VString& inName) const override
    {
        return inName == VString("Changing") ? 20 : inName == VString("Other") ? 21 : 0;
    }
};

TEST_F(FormPrinting, AMethodChangingTheOutputFormPrintsTheRestWithIt)
{
    GetCritHandle(fDatabase.Get(), kSales)->_SetFormList(new SalesForms);   // the proxy owns it
    AddSale("East", "Ecity1", 1);
    AddSale("East", "Ecity2", 2);
    AddSale("East", "Ecity3", 3);
    WriteForm("Other", kOther);
    WriteForm("Changing", kChanging, "If ([Sales]City=\"Ecity1\")\nOutput form([Sales];\"Other\")\nEnd if\n");
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::string text = PDFText();
    EXPECT_EQ(Count(text, "FIRST FORM"), 1);
    EXPECT_EQ(Count(text, "OTHER FORM"), 2);
    EXPECT_LT(text.find("FIRST FORM"), text.find("OTHER FORM"));
    EXPECT_EQ(Count(text, "Ecity"), 3);
}

TEST_F(FormPrinting, AVariableSubformGrowsWithItsRecordsOverPages)
{
    WriteListForm("Lines", kFramedLines);
    char form[2048];
    std::snprintf(form, sizeof form, kWithLines, "variable");
    auto orders = [](const std::string& inPage) {
        std::vector<int> found;
        for (const std::string& n : Matches(inPage, "Order (\\d+)"))
            found.push_back(std::stoi(n));
        return found;
    };
    // Two sales of 25 orders: the second detail, measured with its whole
    // list, does not fit under the first and moves to the next page.
    AddSale("East", "Ecity1", 1);
    AddSale("East", "Ecity2", 2);
    AddOrders(25);
    WriteForm("WithLines", form);
    ASSERT_EQ(fHarness->Run("Select all records([Orders])\nSelect all records([Sales])\nPrint selection([Sales];*)\n"),
              0);
    std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 2u);
    std::vector<int> all(25);
    for (int i = 0; i < 25; ++i)
        all[size_t(i)] = i + 1;
    for (const std::string& page : pages) {
        EXPECT_EQ(Count(page, "SALE DETAIL"), 1);
        EXPECT_EQ(Count(page, "LIST HEAD"), 1);
        EXPECT_EQ(Count(page, "LIST END"), 1);
        EXPECT_EQ(orders(page), all);
        EXPECT_LT(page.find("SALE DETAIL"), page.find("LIST HEAD"));
        EXPECT_LT(page.find("LIST END"), page.find("LINES FOOTER"));
    }
    // One sale of 70 orders: the list breaks the page between two rows,
    // with its trailer, the footer, the header and its own header between.
    fs::remove(fPDF);
    ASSERT_EQ(fHarness->Run("Query records([Sales];[Sales]City;=;\"Ecity1\")\n"), 0);
    AddOrders(45, 26);
    ASSERT_EQ(fHarness->Run("Select all records([Orders])\nQuery records([Sales];[Sales]City;=;\"Ecity1\")\n"
                            "Print selection([Sales];*)\n"),
              0);
    pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 2u) << PDFText();
    std::vector<int> printed;
    for (const std::string& page : pages) {
        EXPECT_EQ(Count(page, "LINES HEADER"), 1);
        EXPECT_EQ(Count(page, "LIST HEAD"), 1);
        EXPECT_EQ(Count(page, "LIST END"), 1);
        EXPECT_EQ(Count(page, "LINES FOOTER"), 1) << page;
        EXPECT_LT(page.find("LIST HEAD"), page.find("Order "));
        EXPECT_LT(page.find("LIST END"), page.find("LINES FOOTER"));
        for (int n : orders(page))
            printed.push_back(n);
    }
    EXPECT_EQ(Count(pages[0], "SALE DETAIL"), 1);
    EXPECT_EQ(Count(pages[1], "SALE DETAIL"), 0);
    ASSERT_EQ(printed.size(), 70u);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(printed[size_t(i)], i + 1);
}

TEST_F(FormPrinting, AccumulatedVariablesGiveSubtotalsAndSums)
{
    AddSales();
    std::string form = kReport;
    form.replace(form.find("\"onPrintingBreak\""), 17, "\"onPrintingBreak\",\"onPrintingDetail\"");
    WriteForm("Report", form.c_str(),
              "If (Form event.code=23)\nvDouble:=[Sales]Amount*2\nEnd if\n"
              "If (Form event.code=6)\nvSub:=Subtotal(vDouble)\nEnd if\n"
              "If (Form event.code=7)\nvSum:=Sum(vDouble)\nvMax:=Maximum(vDouble)\nvText:=\"a\"\n"
              "vWrong:=Sum(vText)\nEnd if\n");
    ASSERT_EQ(fHarness->Run("vDouble:=0\nvText:=\"\"\nSelect all records([Sales])\n"
                            "Order selection by([Sales];[Sales]Region;>;[Sales]City;>)\n"
                            "Break on level(2)\nAccumulate on([Sales]Amount;vDouble)\nPrint selection([Sales];*)\n"),
              28);   // the sum of a text variable, in the last footer
    const std::string text = PDFText();
    // The subtotals follow the variable as the details set it.
    const std::vector<std::string> cityTotals = Matches(text, "City total\\s+(\\d+)");
    ASSERT_EQ(cityTotals.size(), 12u);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(cityTotals[size_t(c)], std::to_string(2 * (100 * c + 55))) << c;
    EXPECT_EQ(Matches(text, "Region total\\s+(\\d+)"), (std::vector<std::string>{"1640", "4840", "8040"}));
    EXPECT_EQ(Matches(text, "Grand total\\s+(\\d+)"), (std::vector<std::string>{"14520"}));
    // The sums read the variable before each detail: what the previous
    // detail left in it.
    EXPECT_EQ(fHarness->Real("vSum"), 2 * (7260 - 120));
    EXPECT_EQ(fHarness->Real("vMax"), 2 * 119);
    EXPECT_EQ(fHarness->Real("vWrong"), 0);
}

TEST_F(FormPrinting, AGrowingPicturePrintsWholeOverPages)
{
    // A black picture 40 points wide and 1000 high in vPict.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 1000);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    VRefPtr<VPictureData> data;
    VPicture picture;
    ASSERT_EQ(VPictureData::CreateFromImage(surface, data), VE_OK);
    cairo_surface_destroy(surface);
    ASSERT_EQ(data->ToPicture(picture), VE_OK);
    ASSERT_EQ(fHarness->Run("Declare picture(vPict)\n"), 0);
    VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
        new VDataSource_variable(&fHarness->Context(), uint8_t(1), VString("vPict"), kDSOpt_Convert));
    ASSERT_EQ(source->SetVPicture(picture), 0);
    AddSale("East", "Ecity1", 1);
    WriteForm("Pictured", kPictured);
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nPrint selection([Sales];*)\n"), 0);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].find("AFTER PICTURE"), std::string::npos);
    EXPECT_NE(pages[1].find("AFTER PICTURE"), std::string::npos);
    int printed = 0;
    for (int page = 1; page <= 2; ++page) {
        EXPECT_NE(pages[size_t(page - 1)].find("PICTURE HEADER"), std::string::npos);
        EXPECT_NE(pages[size_t(page - 1)].find("PICTURE FOOTER"), std::string::npos);
        const std::string prefix = fDir + "/picture" + std::to_string(page);
        (void)RunTool({"pdftoppm", "-r", "72", "-png", "-f", std::to_string(page), "-l", std::to_string(page),
                       "-singlefile", fPDF, prefix});
        ovak_test::GoldenImage shot(ovak_test::ReadGoldenPNG(prefix + ".png"));
        ASSERT_TRUE(shot.Valid());
        printed += LongestDarkColumn(shot);
    }
    // The whole height is printed once, in two pieces (give or take the
    // edge pixels of each piece).
    EXPECT_NEAR(printed, 1000, 6);
}

TEST_F(FormPrinting, AMultiStyleTextPrintsAndGrowsWithItsStyles)
{
    // Twenty lines of 30 points: taller than an A5 page, where twenty
    // lines of the plain printing font would fit.
    std::string big = "<span style=\"font-size:30pt\">";
    for (int i = 1; i <= 20; ++i)
        big += "Big line " + std::to_string(i) + (i < 20 ? "<br/>" : "");
    big += "</span>";
    AddSale("East", "Ecity1", 1, "<span style=\"font-weight:bold\">Bold words</span> and plain");
    AddSale("East", "Ecity2", 2, big);
    std::string form = kNotes;
    form.replace(form.find("\"printFrame\":\"variable\""), 23, "\"printFrame\":\"variable\",\"styledText\":true");
    WriteForm("Notes", form.c_str());
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::string text = PDFText();
    EXPECT_NE(text.find("Bold words and plain"), std::string::npos) << text;
    EXPECT_EQ(text.find("span"), std::string::npos);
    // The bold run prints in a bold face.
    EXPECT_NE(RunTool({"pdffonts", fPDF}).find("Bold"), std::string::npos) << RunTool({"pdffonts", fPDF});
    // The big text is measured and split at its own line height.
    EXPECT_GE(PageCount(), 2);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(
            Count(text, "Big line " + std::to_string(i) + "\n") + Count(text, "Big line " + std::to_string(i) + " "), 1)
            << i;
}

TEST_F(FormPrinting, EachRecordPrintsWithItsAutomaticRelations)
{
    VError err = VE_OK;
    VRefPtr<CDB8ZTable> sales(fBase->RetainTable(kSales), false);
    VRefPtr<CDB8ZTable> orders(fBase->RetainTable(kOrders), false);
    VRefPtr<CDB8ZRelation> relation(
        fBase->CreateRelation(sales->GetField(2), orders->GetField(1), VString("so"), VString("os"), err), false);
    ASSERT_TRUE(relation) << err;
    ASSERT_TRUE(InitTableProxies());
    AddOrders(3);
    AddSale("East", "Order 2", 1);
    AddSale("East", "Order 3", 2);
    AddSale("East", "Order 1", 3);
    WriteForm("Related", kRelated);
    ASSERT_EQ(fHarness->Run("Set link auto load(True;True)\nSelect all records([Sales])\n"
                            "Order selection by([Sales];[Sales]Amount;>)\nPrint selection([Sales];*)\n"),
              0);
    const std::string text = PDFText();
    std::vector<std::string> pairs;
    const std::regex pattern("(Order \\d) +(Order \\d)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        pairs.push_back((*it)[1].str() + "=" + (*it)[2].str());
    EXPECT_EQ(pairs, (std::vector<std::string>{"Order 2=Order 2", "Order 3=Order 3", "Order 1=Order 1"})) << text;
}

namespace {

// A detail taller than half a page with a list box of 200 points whose
// rows are 20 high, without headers; each record's printing event keeps
// what the list box's last printing did.
const char* kListBoxReport = R"({"markerHeader":20,"markerBody":460,"markerFooter":460,
 "method":"method.8Zm","events":["onPrintingDetail"],
 "pages":[{"objects":{}},{"objects":{
 "city":{"type":"input","dataSource":"[Sales]City","left":10,"top":22,"width":100,"height":16},
 "lb":{"type":"listbox","left":10,"top":40,"width":200,"height":200,"dataSource":"aSel","showHeaders":false,
       "rowHeight":"20px","rowControlSource":"aHide","columns":[{"name":"c1","dataSource":"aRow"}]},
 "after":{"type":"text","text":"BELOW THE LIST","left":10,"top":300,"width":200,"height":16}
}}]})";
const char* kListBoxReportMethod =
    "If (Form event.code=23)\n"
    "List box get print infos(*;\"lb\";0;vLast)\nList box get print infos(*;\"lb\";1;vRows)\n"
    "List box get print infos(*;\"lb\";2;vOver)\nList box get print infos(*;\"lb\";3;vHeight)\n"
    "vInfo:=vInfo+Value to text(vLast)+\"/\"+Value to text(vRows)+\"/\"+Value to text(vHeight)+\"/\"\n"
    "If (vOver)\nvInfo:=vInfo+\"over \"\nElse\nvInfo:=vInfo+\"more \"\nEnd if\n"
    "vLast:=-1\nList box get print infos(*;\"lb\";7;vLast)\nvOther:=Value to text(vLast)+Value to text(OK)\n"
    "List box get print infos(*;\"lb\";2;vLast)\nvOther:=vOther+Value to text(vLast)+Value to text(OK)\n"
    "End if\n";

// The 25 rows of the report's list box (row 3 hidden) and its printing over
// the Sales records, with further declarations before the rows are filled.
std::string ListBoxReportRun(const char* inMore)
{
    return std::string("Declare longint(vLast;vRows;vHeight)\nDeclare boolean(vOver)\nvInfo:=\"\"\n"
                       "Declare text array(aRow;25)\nDeclare boolean array(aSel;25)\n"
                       "Declare longint array(aHide;25)\naHide{3}:=1\n") +
           inMore +
           "For ($i;1;25)\naRow{$i}:=\"Row \"+Value to text($i;\"00\")\nEnd for\n"
           "Select all records([Sales])\nOrder selection by([Sales];[Sales]City;>)\n"
           "Print selection([Sales];*)\n";
}

}   // namespace

// Each printing of the list box prints the shown rows after those printed
// the time before, as many as its rectangle holds: a hidden row is passed
// over, the last page holds what is left, and printing once more after the
// end prints no row and changes nothing.
TEST_F(FormPrinting, AListBoxPrintsItsRowsPageAfterPage)
{
    for (int i = 1; i <= 4; ++i)
        AddSale("East", "City" + std::to_string(i), i);
    WriteForm("Rows", kListBoxReport, kListBoxReportMethod);
    ASSERT_EQ(fHarness->Run(ListBoxReportRun("")), 0);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 4u) << PDFText();
    const std::vector<std::vector<std::string>> expected = {
        {"01", "02", "04", "05", "06", "07", "08", "09", "10", "11"},
        {"12", "13", "14", "15", "16", "17", "18", "19", "20", "21"},
        {"22", "23", "24", "25"},
        {}};
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(Matches(pages[p], "Row (\\d\\d)"), expected[p]) << "page " << p + 1 << "\n" << pages[p];
        EXPECT_EQ(Count(pages[p], "BELOW THE LIST"), 1);
    }
    // The printing event of each record sees the page before it.
    EXPECT_EQ(fHarness->Text("vInfo"), "0/0/0/more 11/10/200/more 21/10/200/more 25/4/80/over ");
    // Selector 7 writes nothing (OK 1); a boolean into a longint writes
    // nothing (OK 0).
    EXPECT_EQ(fHarness->Text("vOther"), "-11-10");
}

// Rows of their own heights (rows 2 and 5 are 50 high, row 3 hidden): a
// page holds the rows that fit whole, and the list box is as tall as they
// are on the last page.
TEST_F(FormPrinting, AListBoxWithRowsOfTheirOwnHeightsPrintsTheRowsThatFitWhole)
{
    for (int i = 1; i <= 4; ++i)
        AddSale("East", "City" + std::to_string(i), i);
    std::string form = kListBoxReport;
    const std::string control = "\"rowControlSource\":\"aHide\"";
    form.replace(form.find(control), control.size(), control + ",\"rowHeightSource\":\"aHeights\"");
    WriteForm("Rows", form.c_str(), kListBoxReportMethod);
    ASSERT_EQ(fHarness->Run(ListBoxReportRun("Declare longint array(aHeights;25)\naHeights{2}:=50\naHeights{5}:=50\n")),
              0);
    const std::vector<std::string> pages = Pages(PDFText());
    ASSERT_EQ(pages.size(), 4u) << PDFText();
    const std::vector<std::vector<std::string>> expected = {
        {"01", "02", "04", "05", "06", "07", "08"},
        {"09", "10", "11", "12", "13", "14", "15", "16", "17", "18"},
        {"19", "20", "21", "22", "23", "24", "25"},
        {}};
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(Matches(pages[p], "Row (\\d\\d)"), expected[p]) << "page " << p + 1 << "\n" << pages[p];
    EXPECT_EQ(fHarness->Text("vInfo"), "0/0/0/more 8/7/200/more 18/10/200/more 25/7/140/over ");
}

// An entry prints the display form of its value (its number format), a
// password's characters never.
TEST_F(FormPrinting, EntriesPrintTheirDisplayFormAndNoPassword)
{
    AddSale("East", "Ecity1", 12.5);
    AddSale("West", "Wcity2", 30);
    WriteForm("Formatted", R"({"markerHeader":20,"markerBody":40,"markerFooter":40,
 "pages":[{"objects":{}},{"objects":{
 "region":{"type":"input","dataSource":"[Sales]Region","left":10,"top":22,"width":80,"height":16},
 "amount":{"type":"input","dataSource":"[Sales]Amount","numberFormat":"###0.00","left":100,"top":22,"width":80,"height":16},
 "city":{"type":"input","dataSource":"[Sales]City","fontFamily":"%password","left":200,"top":22,"width":80,"height":16}
}}]})");
    ASSERT_EQ(fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]Region;>)\n"
                            "Print selection([Sales];*)\n"),
              0);
    const std::string text = PDFText();
    EXPECT_EQ(Count(text, "12.50"), 1) << text;
    EXPECT_EQ(Count(text, "30.00"), 1) << text;
    EXPECT_EQ(Count(text, "East"), 1);
    EXPECT_EQ(Count(text, "city"), 0) << text;
}
