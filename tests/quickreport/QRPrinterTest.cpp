// Quick reports on paper: list reports over the fixture's Clients printed
// through the print manager into PDF and read back with pdfinfo and
// pdftotext (headers and footers with their page numbers, dates and times,
// repeated values shown again at the top of a page, totals, the page range,
// the preview, a cancelled dialog, a printer error, margins that leave no
// room), and the same reports drawn into a recording context (the lines
// between rows of a group, the frame closed before a new kind of row, the
// extra space after a break row, where the footer ends a page, the logos
// of the header and footer).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VTime.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "quickreport/QRCommands.h"
#include "quickreport/detail/VQRCrossTable.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputGenerator.h"
#include "quickreport/detail/VQROutputPrinter.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "tests/forms/printing/PdfTools.h"
#include "values/DateTime8Z.h"
#include "values/VLocalizedStrings.h"

namespace fs = std::filesystem;
using ovak::V8ZPrintManager_OVAK;
using ovak::VString;

namespace {

const bool sQRPaperInstalled = [] {
    quickreport_InstallCommands();
    return true;
}();

// A session that draws every page into one recording context, each page's
// lines kept apart.
class QRRecordingSession : public CReportPrintSession {
public:
    bool BeginPrinting(const VString&, const ovak::VPrintSettings*) override
    {
        fPages.emplace_back();
        _TakeContext(ovak::VRefPtr<ovak::VGraphicContext>(fRecorder.Get()));
        fPrinting = true;
        return true;
    }
    bool NextPage() override
    {
        _Flush();
        fPages.emplace_back();
        return true;
    }
    void EndPrinting() override
    {
        _Flush();
        _DropContext();
        fPrinting = false;
    }

    std::vector<std::vector<std::string>> fPages;

private:
    void _Flush()
    {
        if (fPages.empty())
            return;
        for (const std::string& line : fRecorder->GetLines())
            fPages.back().push_back(line);
        fRecorder->ClearLog();
    }
    ovak::VRefPtr<ovak::VRecordingGraphicContext> fRecorder{ovak::AdoptRef(new ovak::VRecordingGraphicContext())};
};

// One ended row as the output laid it out.
struct QRPaperRow {
    int page;
    int kind;
    int top;      // the current line before the row
    int height;   // the row's height
    int after;    // the current line after the row and its extra space
};

// The printer output drawing into a recording session, logging each row.
class QRRecordingPrinter : public VQROutput_Printer {
public:
    QRRecordingPrinter(VQRDocument* inDocument, std::vector<QRPaperRow>& ioRows,
                       std::vector<std::vector<std::string>>& ioPages)
        : VQROutput_Printer(inDocument, nullptr), fRows(ioRows), fPagesOut(ioPages)
    {}
    ~QRRecordingPrinter() override
    {
        if (fRecording != nullptr)
            fPagesOut = fRecording->fPages;
    }
    bool BuildPrintSession() override
    {
        if (fSession == nullptr)
            fSession = fRecording = new QRRecordingSession();
        ++fSessionUse;
        return true;
    }
    void StartRow(int16_t inKind) override
    {
        fKind = inKind;
        VQROutput_Printer::StartRow(inKind);
    }
    void EndRow() override
    {
        const int top = GetCurrentLine();
        const int height = GetRowHeight();
        VQROutput_Printer::EndRow();
        fRows.push_back({GetPageNumber(), fKind, top, height, GetCurrentLine()});
    }
    void EndDocument() override
    {
        if (fRecording != nullptr && fRecording->IsPrinting())
            fRecording->EndPrinting();
        fPagesOut = fRecording != nullptr ? fRecording->fPages : fPagesOut;
        VQROutput_Printer::EndDocument();
        fRecording = nullptr;
    }

private:
    std::vector<QRPaperRow>& fRows;
    std::vector<std::vector<std::string>>& fPagesOut;
    QRRecordingSession* fRecording = nullptr;
    int fKind = 0;
};

class QRPaperTest : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        fStrings = std::make_unique<ApplicationStrings>();
        fOut = fs::path(fDir) / "paper";
        fs::create_directories(fOut);
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.SetPrintSettings(ovak::VPrintSettings());   // A4: "<table name>.pdf"
        manager.SetDefaultFolder(fOut);
        manager.SetDocumentName(VString());
        manager.ClearLastError();
        ovak::ReinitPrintMargin();
        ovak::VScriptedAnswers::Get().Reset();
        // Three groups of 25: the second crosses the first page's end.
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            for (int i = 1; i <= 25; ++i)
                AddClient(name, ++fCount, i);
        Table(kClients)->AllRecords(0);
        ASSERT_TRUE(fDoc.SetCurrentTable(kClients));
        for (const char* source : {"[Clients]Name", "[Clients]Amount", "[Clients]Code"})
            ASSERT_TRUE(fDoc.InsertColumn(fDoc.CountColumns(), VString(source)));
        fDoc.SetSorts({1});
        fDoc.SetColRepeat(0, false);
        for (int32_t b = 0; b < fDoc.GetBreakCount(); ++b)
            fDoc.SetBreakComputation(1, b, kQRSum);
        fDoc.SetShowPrintingDialogs(false);
        fDoc.SetOutputSettings(new VQROutput_Printer::Settings());
    }
    void TearDown() override
    {
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.EndPrintingJob();
        manager.ClosePrinter();
        manager.SetDefaultFolder(fs::path());
        manager.FailAtPage(0);
        manager.ClearLastError();
        manager.SetPrintSettings(ovak::VPrintSettings());
        ovak::GetCurrentTaskPrinting().fPreviewRequest = false;
        ovak::VScriptedAnswers::Get().Reset();
        fStrings.reset();
        DataFixture::TearDown();
    }

    bool Run()
    {
        VQROutputGenerator_ListReport generator(fDoc);
        return generator.Run(&fHarness->Context());
    }
    // Runs into the recording printer.
    void Record()
    {
        fRows.clear();
        fPages.clear();
        auto* output = new QRRecordingPrinter(&fDoc, fRows, fPages);
        if (fDoc.GetReportKind() == kQRCrossTable) {
            VQROutputGenerator_CrossTable generator(fDoc);
            (void)generator.RunInto(output, &fHarness->Context());
        } else {
            VQROutputGenerator_ListReport generator(fDoc);
            (void)generator.RunInto(output, &fHarness->Context());
        }
    }
    std::string Pdf() const { return (fOut / "Clients.pdf").string(); }
    std::string PageText(int inPage) const
    {
        return pdftest::RunTool(
            {"pdftotext", "-layout", "-f", std::to_string(inPage), "-l", std::to_string(inPage), Pdf(), "-"});
    }
    // The lines of a page's text after the one holding the column titles.
    std::vector<std::string> RowsOf(int inPage) const
    {
        std::vector<std::string> rows;
        std::istringstream in(PageText(inPage));
        std::string line;
        bool started = false;
        while (std::getline(in, line)) {
            if (!started) {
                started = line.find("Name") != std::string::npos && line.find("Amount") != std::string::npos;
                continue;
            }
            if (line.find_first_not_of(" \f") != std::string::npos)
                rows.push_back(line);
        }
        return rows;
    }

    std::unique_ptr<ApplicationStrings> fStrings;
    VQRDocument fDoc;
    fs::path fOut;
    int fCount = 0;
    std::vector<QRPaperRow> fRows;
    std::vector<std::vector<std::string>> fPages;
};

// One drawn line: the log entry it came in (a path strokes several), its
// colour, width and ends.
struct QRPaperSegment {
    int entry;
    std::string color;
    double width;
    double x1, y1, x2, y2;
};

std::vector<QRPaperSegment> QRPaperSegments(const std::vector<std::string>& inLog)
{
    std::vector<QRPaperSegment> out;
    const std::regex style("color=(#[0-9A-F]{8}) width=([0-9.]+)");
    const std::regex line("^line ([-0-9.]+),([-0-9.]+) ([-0-9.]+),([-0-9.]+)");
    const std::regex segment(" M([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+)");
    for (int i = 0; i < int(inLog.size()); ++i) {
        const std::string& l = inLog[size_t(i)];
        std::smatch st;
        if (!std::regex_search(l, st, style))
            continue;
        auto add = [&](const std::smatch& m) {
            out.push_back(
                {i, st[1], std::stod(st[2]), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        };
        std::smatch m;
        if (l.rfind("line ", 0) == 0 && std::regex_search(l, m, line)) {
            add(m);
        } else if (l.rfind("frame-path", 0) == 0) {
            for (auto it = std::sregex_iterator(l.begin(), l.end(), segment); it != std::sregex_iterator(); ++it)
                add(*it);
        }
    }
    return out;
}

bool QRPaperHasTools() { return fs::exists("/usr/bin/pdfinfo") && fs::exists("/usr/bin/pdftotext"); }

}   // namespace

TEST_F(QRPaperTest, PrintsPagesWithHeadersFootersRepeatedValuesAndTotals)
{
    ASSERT_TRUE(QRPaperHasTools()) << "poppler-utils are needed";
    fDoc.SetFooterHeaderString(true, 0, VString("Page #p of #p"));
    fDoc.SetFooterHeaderString(true, 1, VString("Printed #d"));
    fDoc.SetFooterHeaderString(true, 2, VString("At #h"));
    fDoc.SetFooterHeaderString(false, 1, VString("Footer #p"));
    ASSERT_TRUE(Run());
    EXPECT_FALSE(fDoc.IsInRun());
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());
    ASSERT_TRUE(fs::exists(Pdf()));
    EXPECT_EQ(pdftest::Title(Pdf()), "Clients");
    const int pages = pdftest::PageCount(Pdf());
    ASSERT_GE(pages, 2);

    VString today;
    FormatVTime(ovak::VTime::Now(), 3, today, true);
    for (int p = 1; p <= pages; ++p) {
        const std::string text = PageText(p);
        const std::string n = std::to_string(p);
        EXPECT_NE(text.find("Page " + n + " of " + n), std::string::npos) << "page " << p << "\n" << text;
        EXPECT_NE(text.find("Footer " + n), std::string::npos) << "page " << p;
        EXPECT_NE(text.find("Printed " + today.ToStdString()), std::string::npos) << "page " << p << "\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("At \\d"))) << "page " << p << "\n" << text;
        EXPECT_EQ(text.find('#'), std::string::npos) << "page " << p;
    }

    // The name shows on the first row of each group and again on the first
    // row of a page; its repeats are left out.
    const std::vector<std::string> first = RowsOf(1), second = RowsOf(2);
    ASSERT_FALSE(first.empty()) << PageText(1);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first.front().find("Alpha"), std::string::npos) << first.front();
    int alphaRows = 0;
    for (const std::string& row : first)
        alphaRows += row.find("Alpha") != std::string::npos ? 1 : 0;
    EXPECT_EQ(alphaRows, 1);
    const std::string& top = second.front();
    EXPECT_NE(top.find("Beta"), std::string::npos) << top;

    // The group sums (1 + ... + 25 = 325) and the grand total on the last page.
    const std::string all = pdftest::Text(Pdf());
    int sums = 0;
    for (size_t at = all.find("325"); at != std::string::npos; at = all.find("325", at + 1))
        ++sums;
    EXPECT_EQ(sums, 3);
    EXPECT_NE(PageText(pages).find("975"), std::string::npos);
}

TEST_F(QRPaperTest, APageRangeStopsAfterItsLastPageAndThePreviewPrintsToo)
{
    ASSERT_TRUE(QRPaperHasTools()) << "poppler-utils are needed";
    V8ZPrintManager_OVAK::Get().GetPrintSettings().SetPageRange(1, 2);
    // Bigger rows: more than two pages in all.
    for (int32_t c = 0; c < fDoc.CountColumns(); ++c) {
        VQRFontInfo font;
        fDoc.GetFontInfo(c, 1, font);
        font.size = 30;
        fDoc.SetFontInfo(c, 1, font);
    }
    (void)Run();
    EXPECT_FALSE(fDoc.IsInRun());
    EXPECT_EQ(pdftest::PageCount(Pdf()), 2);
    EXPECT_TRUE(V8ZPrintManager_OVAK::Get().IsPrinterFree());

    // The preview asks the job for a preview and gives the process's
    // setting back; it shows no dialog even when the document asks for one.
    fs::remove(Pdf());
    V8ZPrintManager_OVAK::Get().GetPrintSettings().SetPageRange(1, ovak::VPrintSettings::kLastPage);
    fDoc.SetShowPrintingDialogs(true);
    VQROutputGenerator_ListReport generator(fDoc);
    EXPECT_TRUE(generator.RunPrintPreview(&fHarness->Context()));
    EXPECT_FALSE(ovak::GetCurrentTaskPrinting().fPreviewRequest);
    EXPECT_EQ(ovak::VScriptedAnswers::Get().GetQuestionCount(), 0u);
    EXPECT_GT(pdftest::PageCount(Pdf()), 2);
}

TEST_F(QRPaperTest, RefusedAndFailedRunsPrintNothingAndFreeThePrinter)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    // The print dialog left unanswered reads as cancelled.
    fDoc.SetShowPrintingDialogs(true);
    EXPECT_FALSE(Run());
    EXPECT_FALSE(fDoc.IsInRun());
    EXPECT_FALSE(fs::exists(Pdf()));
    EXPECT_TRUE(manager.IsPrinterFree());
    fDoc.SetShowPrintingDialogs(false);

    // A printer error on the second page ends the run; the printer is free.
    manager.FailAtPage(2);
    (void)Run();
    manager.FailAtPage(0);
    EXPECT_NE(manager.GetLastError(), ovak::VE_OK);
    EXPECT_FALSE(fDoc.IsInRun());
    EXPECT_TRUE(manager.IsPrinterFree());
    manager.ClearLastError();

    // Margins that leave no room print no row and end.
    const int16_t margins[4] = {0, 500, 0, 500};
    fDoc.SetMargins(margins);
    Record();
    EXPECT_TRUE(fRows.empty());
    EXPECT_LE(fPages.size(), 1u);
    EXPECT_TRUE(manager.IsPrinterFree());
}

TEST_F(QRPaperTest, RowsFillEachPageDownToTheFooter)
{
    fDoc.SetHeaderHeight(false, 40);
    Record();
    ASSERT_FALSE(fRows.empty());
    // The printable bottom of the default A4 page: every page shares it.
    const ovak::VRect page = V8ZPrintManager_OVAK::Get().GetPageBounds();
    const int bottom = int(page.y) + int(page.height);
    int pagesEnded = 0;
    for (size_t i = 0; i + 1 < fRows.size(); ++i) {
        const QRPaperRow& row = fRows[i];
        EXPECT_LE(row.top + row.height + 40, bottom) << "row " << i;
        if (fRows[i + 1].page != row.page) {
            ++pagesEnded;
            // The next row would have crossed the footer.
            EXPECT_GT(row.after + fRows[i + 1].height + 40, bottom) << "row " << i;
        }
    }
    EXPECT_GE(pagesEnded, 1);
}

TEST_F(QRPaperTest, BordersAndExtraSpaceOnTheRecordingContext)
{
    // Detail rows: top blue, between rows red, bottom green; break rows:
    // top magenta. A break row of level 0 leaves half its height after it.
    VQRBorder detail;
    detail.edges[VQRBorder::kTop] = {1, 0x0000FF};
    detail.edges[VQRBorder::kInnerHorizontal] = {2, 0xFF0000};
    detail.edges[VQRBorder::kBottom] = {3, 0x00FF00};
    VQRBorder brk;
    brk.edges[VQRBorder::kTop] = {1, 0xFF00FF};
    for (int32_t c = 0; c < fDoc.CountColumns(); ++c) {
        fDoc.SetBorder(c, -2, detail);
        fDoc.SetBorder(c, 1, brk);
    }
    fDoc.SetBreakExtraSpace(1, -50);
    Record();
    ASSERT_FALSE(fPages.empty());
    ASSERT_FALSE(fRows.empty());

    // Extra space: -50 after break rows of level 0 (kind 2), none after the
    // others.
    bool sawBreak = false;
    for (const QRPaperRow& row : fRows) {
        const int extra = row.kind == 2 ? (50 * row.height) / 100 : 0;
        EXPECT_EQ(row.after, row.top + row.height + extra) << "kind " << row.kind << " at " << row.top;
        sawBreak = sawBreak || row.kind == 2;
    }
    EXPECT_TRUE(sawBreak);

    // On the first page: the second detail row's top is drawn with the red
    // line between rows, at its top less half the line; the first group's
    // green bottom comes before the magenta top of its break row.
    const std::vector<QRPaperSegment> segments = QRPaperSegments(fPages.front());
    const QRPaperRow& second = fRows[1];
    ASSERT_EQ(second.kind, 1);
    const QRPaperSegment* red = nullptr;
    int green = -1, magenta = -1;
    for (const QRPaperSegment& seg : segments) {
        if (red == nullptr && seg.color == "#FF0000FF" && seg.width == 0.5)
            red = &seg;
        if (green < 0 && seg.color == "#00FF00FF" && seg.width == 1)
            green = seg.entry;
        if (magenta < 0 && seg.color == "#FF00FFFF")
            magenta = seg.entry;
    }
    ASSERT_NE(red, nullptr);
    ASSERT_GE(green, 0);
    ASSERT_GE(magenta, 0);
    EXPECT_LT(green, magenta);
    EXPECT_DOUBLE_EQ(red->y1, second.top - 0.25);
    EXPECT_DOUBLE_EQ(red->y2, second.top - 0.25);
}

TEST_F(QRPaperTest, CrossTableHeaderCellsShareTheirInnerLines)
{
    // One column per name, codes in the cells. The title border of the
    // column keys: left blue, inner vertical red, right green.
    fDoc.SetReportKind(kQRCrossTable);
    ASSERT_EQ(fDoc.CountColumns(), 3);
    const char* sources[] = {"[Clients]Name", "[Clients]Amount", "[Clients]Code"};
    for (int32_t c = 0; c < 3; ++c)
        ASSERT_TRUE(fDoc.SetDataSource(c, VString(sources[c])));
    VQRBorder title;
    title.edges[VQRBorder::kLeft] = {1, 0x0000FF};
    title.edges[VQRBorder::kInnerVertical] = {2, 0xFF0000};
    title.edges[VQRBorder::kRight] = {3, 0x00FF00};
    fDoc.SetBorder(1, 1, title);
    Record();
    ASSERT_FALSE(fPages.empty());
    int blue = 0, red = 0, green = 0;
    for (const QRPaperSegment& seg : QRPaperSegments(fPages.front())) {
        blue += seg.color == "#0000FFFF" && seg.width == 0.25 ? 1 : 0;
        red += seg.color == "#FF0000FF" && seg.width == 0.5 ? 1 : 0;
        green += seg.color == "#00FF00FF" && seg.width == 1 ? 1 : 0;
    }
    // Alpha, Beta, Gamma: the first cell draws its left line, the next ones
    // the inner line; only the last draws its right line.
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(red, 2);
    EXPECT_EQ(green, 1);
}

TEST_F(QRPaperTest, LogosSitAtTheirCornerOfTheHeaderAndFooter)
{
    // A 20 x 10 picture, right in the header, left in the footer.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 10);
    ovak::VRefPtr<ovak::VPictureData> data;
    ASSERT_EQ(ovak::VPictureData::CreateFromImage(image, data), ovak::VE_OK);
    cairo_surface_destroy(image);
    ovak::VPicture logo;
    ASSERT_EQ(logo.FromPtr(data->GetDataPtr(), data->GetDataSize(), data->GetKind()), ovak::VE_OK);
    fDoc.SetFooterHeaderLogo(true, 2, &logo);
    fDoc.SetFooterHeaderLogo(false, 0, &logo);
    Record();
    ASSERT_GE(fPages.size(), 2u);
    const ovak::VRect page = V8ZPrintManager_OVAK::Get().GetPageBounds();
    const std::regex drawn("^image src=\\S+ dst=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)");
    for (size_t p = 0; p < fPages.size(); ++p) {
        std::vector<std::string> places;
        for (const std::string& l : fPages[p]) {
            std::smatch m;
            if (std::regex_search(l, m, drawn))
                places.push_back(std::string(m[1]) + "," + std::string(m[2]) + "," + std::string(m[3]) + "," +
                                 std::string(m[4]));
        }
        const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y) + ",20,10"; };
        // The printable area is the page in whole points.
        const int left = int(page.x), top = int(page.y), right = left + int(page.width),
                  bottom = top + int(page.height);
        EXPECT_EQ(places, (std::vector<std::string>{at(right - 20, top), at(left, bottom - 10)})) << "page " << p + 1;
    }
}
