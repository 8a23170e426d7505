// Printing into PDF: a two-page job read back with pdfinfo (page count and
// sizes) and pdftotext (the texts of each page), and rasterised with
// pdftoppm to probe what was drawn; adjusted paper and page rectangles;
// papers by name, size and unit; page ranges, aborts and errors that leave
// the destination alone; the print and page set-up dialogs answered,
// cancelled and given bad answers from a script.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/graphics/VGCOffScreen.h"
#include "platform/graphics/VPrintDialogs.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {
namespace {

namespace fs = std::filesystem;

// Pure primaries at full strength let a rasterised page be compared exactly, and a gradient
// between them be judged by its red and blue channels alone.
const VColor kPrintRed(255, 0, 0);
const VColor kPrintBlue(0, 0, 255);

// Output of a command (the paths in it are the test's own).
std::string RunCommand(const std::string& inCommand)
{
    // Only standard output is collected, and the exit status is dropped when the pipe closes. A
    // command that fails therefore shows up as empty or short text, which the caller's comparisons
    // have to catch.
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(inCommand.c_str(), "r"), ::pclose);
    if (!pipe)
        return out;
    std::array<char, 512> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe.get()))
        out.append(buf.data(), n);
    return out;
}

// The value of a "Key: value" line of pdfinfo's output; empty when none.
std::string InfoField(const std::string& inInfo, const std::string& inKey)
{
    // Walks the text line by line and accepts a key only at the start of a line with its colon
    // directly behind it, so "Pages" does not match "Page size:". The key must carry pdfinfo's own
    // padding, as in "Page    1 size". For "Pages:   2" the search for the value starts at index
    // 6, skips the blanks and returns "2".
    size_t at = 0;
    while (at < inInfo.size()) {
        size_t end = inInfo.find('\n', at);
        // A last line without a newline ends at the end of the text; the next start then lies past
        // the end and stops the loop.
        if (end == std::string::npos)
            end = inInfo.size();
        const std::string line = inInfo.substr(at, end - at);
        if (line.rfind(inKey + ":", 0) == 0) {
            const size_t value = line.find_first_not_of(' ', inKey.size() + 1);
            // A key with nothing but blanks behind it gives the same empty string as a key that is
            // absent.
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        at = end + 1;
    }
    return {};
}

// Checked before a test runs any tool, because RunCommand reports a missing program only as empty
// output, which would look like a faulty PDF.
bool HavePopplerTools()
{
    return fs::exists("/usr/bin/pdfinfo") && fs::exists("/usr/bin/pdftoppm") && fs::exists("/usr/bin/pdftotext");
}

class PrintJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time apart. Tests within one
        // process share the name, so TearDown has to remove the folder or ExpectOnlyFiles would
        // count an earlier test's files.
        fDir = fs::path(testing::TempDir()) / ("print-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }

    // Nothing but the files named is left in the folder (no partial file).
    void ExpectOnlyFiles(std::initializer_list<const char*> inNames)
    {
        // Two checks together prove that the folder and the list are the same set: each entry must
        // be in the list, and the number of entries must equal the list's length. The second one
        // catches a listed file that was never written. The list must not name a file twice.
        size_t count = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(fDir)) {
            ++count;
            bool known = false;
            for (const char* name : inNames)
                known |= e.path().filename() == name;
            EXPECT_TRUE(known) << e.path();
        }
        EXPECT_EQ(count, inNames.size());
    }

    fs::path fDir;
};

// The colour of a pixel of page inPage rasterised at 72 dpi.
VColor PagePixel(const fs::path& inPdf, int inPage, int inX, int inY)
{
    // At 72 dpi one pixel is one PDF point, so inX and inY are page points counted from the top
    // left corner. With -singlefile the tool adds no page number to the name, which is why the
    // result is found at exactly "raster.png".
    const fs::path prefix = inPdf.parent_path() / "raster";
    const std::string page = std::to_string(inPage);
    RunCommand("pdftoppm -png -r 72 -singlefile -f " + page + " -l " + page + " '" + inPdf.string() + "' '" +
        prefix.string() + "'");
    const fs::path png = prefix.string() + ".png";
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // Stays fully transparent when the raster is missing, unreadable or smaller than the point
    // asked for. The tests expect opaque colours, so a failed read cannot pass for a match.
    VColor color(0, 0, 0, 0);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && inX < cairo_image_surface_get_width(image) &&
        inY < cairo_image_surface_get_height(image)) {
        cairo_surface_flush(image);
        const unsigned char* row = cairo_image_surface_get_data(image) + inY * cairo_image_surface_get_stride(image);
        // Cairo stores a pixel as one 32-bit word in the machine's byte order, so the channels are
        // taken by shifts and not by byte positions. The stride counts bytes, hence the row is
        // found before the cast.
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[inX];
        color = VColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
    }
    cairo_surface_destroy(image);
    // Each call writes the same file name. Were the file left behind, a later call whose pdftoppm
    // failed would read the previous page's picture.
    fs::remove(png);
    return color;
}

TEST_F(PrintJobTest, TwoPagesOfTheirOwnSizesReadBackFromThePdf)
{
    // scripts/install-deps.sh installs poppler-utils: a missing tool is a
    // broken set-up, not a reason to skip.
    ASSERT_TRUE(HavePopplerTools()) << "poppler-utils missing (scripts/install-deps.sh installs it)";
    VPrintSettings settings;
    settings.SetOutputPath(fDir / "two.pdf");
    settings.SetJobName(VString("Two pages"));
    VPrintJob job(settings);
    ASSERT_TRUE(job.BeginDocument()) << job.GetLastError();
    ASSERT_TRUE(job.BeginPage());
    VGraphicContext* gc = job.GetGraphicContext();
    ASSERT_NE(gc, nullptr);
    EXPECT_TRUE(gc->IsPrinting());
    // Starting from 0 shows that the call really wrote both values.
    double h = 0, v = 0;
    gc->GetPrinterScale(h, v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 1);
    gc->SetFillColor(kPrintRed);
    // Fills the printable area in points and leaves the margins bare; the probes at (300, 400) and
    // (5, 5) further down depend on that difference.
    gc->FillRect(settings.GetAdjustedPageRect(72));
    gc->SetTextColor(VColor(0, 0, 0));
    gc->DrawText(VString("First page of two"), {100, 200});
    // The extra reference keeps the first page's context alive past the next BeginPage. Without it
    // a new context could be given the same address, and the pointer comparison below would prove
    // nothing.
    VRefPtr<VGraphicContext> held = job.RetainGraphicContext();

    // The second page turns to landscape; the first page's context, still
    // held, draws nothing more.
    job.SetOrientation(EPrintOrientation::kLandscape);
    // The first page is still open here: beginning a page also finishes the one before. The
    // orientation is set first so that it applies to the new page, while page 1 keeps its portrait
    // size.
    ASSERT_TRUE(job.BeginPage());
    EXPECT_NE(job.GetGraphicContext(), held.Get());
    held->SetFillColor(kPrintBlue);
    // Larger than either page, so if this fill reached the PDF it would turn the red probe of page
    // 1 or the white probe of page 2 blue.
    held->FillRect({0, 0, 1000, 1000});
    job.GetGraphicContext()->SetFillColor(kPrintBlue);
    job.GetGraphicContext()->FillRect({100, 100, 50, 50});
    job.GetGraphicContext()->DrawText(VString("Second page, landscape"), {300, 400});
    EXPECT_EQ(job.GetCurrentPage(), 2);
    // Called with page 2 still open; the document's end closes it, as the page state and the count
    // of 2 confirm.
    ASSERT_TRUE(job.EndDocument()) << job.GetLastError();
    EXPECT_FALSE(job.IsPageOpen());
    EXPECT_EQ(job.GetPrintedPageCount(), 2);
    ExpectOnlyFiles({"two.pdf"});

    const fs::path pdf = fDir / "two.pdf";
    // Given a page range, pdfinfo prints one size line for each page instead of a single "Page
    // size" line, so the two orientations can be told apart. A4 is 210 x 297 mm, and 210 * 72 /
    // 25.4 gives 595.276 points; page 2 has the sides swapped.
    const std::string info = RunCommand("pdfinfo -f 1 -l 2 '" + pdf.string() + "'");
    EXPECT_EQ(InfoField(info, "Pages"), "2") << info;
    EXPECT_EQ(InfoField(info, "Page    1 size"), "595.276 x 841.89 pts (A4)") << info;
    EXPECT_EQ(InfoField(info, "Page    2 size"), "841.89 x 595.276 pts (A4)") << info;
    EXPECT_EQ(InfoField(info, "Title"), "Two pages") << info;

    // The texts are real text of the pages, in the bundled family.
    EXPECT_NE(RunCommand("pdftotext -f 1 -l 1 '" + pdf.string() + "' -").find("First page of two"), std::string::npos);
    // The dash as output name sends the text to standard output, where RunCommand collects it.
    // Page 2 is extracted alone to show that it holds its own text and nothing of page 1.
    const std::string second = RunCommand("pdftotext -f 2 -l 2 '" + pdf.string() + "' -");
    EXPECT_NE(second.find("Second page, landscape"), std::string::npos) << second;
    EXPECT_EQ(second.find("First page"), std::string::npos) << second;
    // An embedded subset carries a prefix before the font's name, so the name is searched for and
    // not compared whole.
    EXPECT_NE(RunCommand("pdffonts '" + pdf.string() + "'").find("DejaVuSans"), std::string::npos);

    EXPECT_EQ(PagePixel(pdf, 1, 300, 400), (VColor(255, 0, 0, 255)));   // inside the page rectangle
    EXPECT_EQ(PagePixel(pdf, 1, 5, 5), (VColor(255, 255, 255, 255)));   // in the margin
    // The blue square covers 100 to 150 in both directions: 120 lies inside it, 300 well outside.
    EXPECT_EQ(PagePixel(pdf, 2, 120, 120), (VColor(0, 0, 255, 255)));
    EXPECT_EQ(PagePixel(pdf, 2, 300, 300), (VColor(255, 255, 255, 255)));
}

// What the page context draws besides rectangles reaches the PDF too: a
// path filled with a gradient, a dashed frame, and an offscreen bitmap
// copied scaled.
TEST_F(PrintJobTest, PathsPatternsDashesAndBitmapsReachThePage)
{
    // scripts/install-deps.sh installs poppler-utils: a missing tool is a
    // broken set-up, not a reason to skip.
    ASSERT_TRUE(HavePopplerTools()) << "poppler-utils missing (scripts/install-deps.sh installs it)";
    VGCOffScreen offscreen;
    // A small bitmap with a red left half and a blue right half, so a mirrored or cropped copy
    // would put the wrong colour under the probes. Drawing on it is ended before it is copied to
    // the page.
    VGraphicContext* bitmap = offscreen.BeginDrawing(20, 10);
    ASSERT_NE(bitmap, nullptr);
    bitmap->SetFillColor(kPrintRed);
    bitmap->FillRect({0, 0, 10, 10});
    bitmap->SetFillColor(kPrintBlue);
    bitmap->FillRect({10, 0, 10, 10});
    offscreen.EndDrawing();

    VPrintSettings settings;
    settings.SetOutputPath(fDir / "mixed.pdf");
    VPrintJob job(settings);
    ASSERT_TRUE(job.BeginDocument());
    ASSERT_TRUE(job.BeginPage());
    VGraphicContext& gc = *job.GetGraphicContext();
    // The gradient spans the same x range as the triangle's top edge, 100 to 300. At x = 110 it is
    // 5% along, about red 242 and blue 13; at x = 280 it is 90% along, about red 26 and blue 230.
    // The limits of 200 and 50 below leave room for rounding.
    VRefPtr<VGraphicPattern> gradient = VGraphicPattern::CreateLinearGradient({100, 0}, {300, 0});
    gradient->AddColorStop(0, kPrintRed);
    gradient->AddColorStop(1, kPrintBlue);
    VGraphicPath triangle;
    triangle.MoveTo({100, 100});
    triangle.LineTo({300, 100});
    triangle.LineTo({200, 300});
    triangle.Close();
    gc.SetFillPattern(gradient.Get());
    gc.FillPath(triangle);
    gc.SetLineColor(VColor(0, 0, 0));
    gc.SetLineWidth(4);
    // Starting at x = 100, the first dash covers 100 to 120 and the first gap 120 to 140, so the
    // probes at 110 and 130 sit in the middle of each. The width of 4 covers y from 398 to 402.
    gc.SetLineDashPattern(0, {20, 20});
    gc.DrawLine({100, 400}, {300, 400});
    // The 20 x 10 bitmap fills 200 x 100 points. Its halves meet at x = 200 and it ends at y =
    // 600, so the probes at x = 120 and 280 keep clear of the blended seam and y = 620 is below
    // it.
    ASSERT_TRUE(offscreen.CopyTo(gc, {100, 500, 200, 100}));
    ASSERT_TRUE(job.EndDocument());

    const fs::path pdf = fDir / "mixed.pdf";
    const VColor nearRed = PagePixel(pdf, 1, 110, 110), nearBlue = PagePixel(pdf, 1, 280, 110);
    EXPECT_GT(nearRed.GetRed(), 200);
    EXPECT_LT(nearRed.GetBlue(), 50);
    EXPECT_GT(nearBlue.GetBlue(), 200);
    EXPECT_LT(nearBlue.GetRed(), 50);
    EXPECT_EQ(PagePixel(pdf, 1, 120, 250), (VColor(255, 255, 255, 255)));   // outside the triangle
    EXPECT_EQ(PagePixel(pdf, 1, 110, 400), (VColor(0, 0, 0, 255)));         // a dash
    EXPECT_EQ(PagePixel(pdf, 1, 130, 400), (VColor(255, 255, 255, 255)));   // a gap
    // The bitmap ten times larger (smoothed only where its halves meet).
    EXPECT_EQ(PagePixel(pdf, 1, 120, 520), (VColor(255, 0, 0, 255)));
    EXPECT_EQ(PagePixel(pdf, 1, 280, 580), (VColor(0, 0, 255, 255)));
    EXPECT_EQ(PagePixel(pdf, 1, 200, 620), (VColor(255, 255, 255, 255)));   // below it
}

TEST_F(PrintJobTest, PageScaleAndPageRangeShapeWhatIsPrinted)
{
    // scripts/install-deps.sh installs poppler-utils: a missing tool is a
    // broken set-up, not a reason to skip.
    ASSERT_TRUE(HavePopplerTools()) << "poppler-utils missing (scripts/install-deps.sh installs it)";
    VPrintSettings settings;
    settings.SetOutputPath(fDir / "range.pdf");
    settings.SetPageScale(50);
    settings.SetPageRange(2, 3);
    VPrintJob job(settings);
    // The loop below draws four pages without looking at the range; leaving out pages 1 and 4 is
    // the job's work.
    job.SetSupportPageRange(true);
    // Pages are measured on a printing context that keeps only bounds.
    VRefPtr<VComputingGraphicContext> metrics = job.CreateComputingContextForMetrics();
    EXPECT_TRUE(metrics->IsPrinting());
    metrics->FillRect({0, 0, 200, 200});
    EXPECT_EQ(metrics->GetBounds(), (VRect{0, 0, 200, 200}));
    ASSERT_TRUE(job.BeginDocument());
    for (int page = 1; page <= 4; ++page) {
        // Beginning a page succeeds and gives a usable context for pages outside the range too, so
        // a caller needs no special path for them.
        ASSERT_TRUE(job.BeginPage());
        EXPECT_TRUE(job.GetGraphicContext()->IsPrinting());
        // At 50% the page is twice as large in drawing units; a square of
        // 200 units lands as 100 points.
        job.GetGraphicContext()->SetFillColor(page == 2 ? kPrintRed : kPrintBlue);
        job.GetGraphicContext()->FillRect({0, 0, 200, 200});
        job.EndPage();
    }
    ASSERT_TRUE(job.EndDocument());
    // Counts the pages that reached the document, not the four that were begun.
    EXPECT_EQ(job.GetPrintedPageCount(), 2);
    const fs::path pdf = fDir / "range.pdf";
    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
    EXPECT_EQ(InfoField(info, "Pages"), "2") << info;
    // The page scale changes the drawing units only; the paper in the PDF remains A4.
    EXPECT_EQ(InfoField(info, "Page size"), "595.276 x 841.89 pts (A4)") << info;
    // 200 units at 50% end at point 100, so 95 is inside the square and 105 outside. Only page 2
    // was drawn in red, which identifies the first page of the file.
    EXPECT_EQ(PagePixel(pdf, 1, 95, 95), (VColor(255, 0, 0, 255)));   // page 2 came first
    EXPECT_EQ(PagePixel(pdf, 1, 105, 105), (VColor(255, 255, 255, 255)));
    EXPECT_EQ(PagePixel(pdf, 2, 50, 50), (VColor(0, 0, 255, 255)));
}

TEST_F(PrintJobTest, AbortsAndFailuresLeaveTheDestinationAlone)
{
    // A file with known content stands at the destination, so both a truncated and a replaced file
    // would be noticed after the failed jobs.
    const fs::path target = fDir / "kept.pdf";
    { std::ofstream(target) << "earlier"; }
    VPrintSettings settings;
    settings.SetOutputPath(target);

    {
        VPrintJob job(settings);
        ASSERT_TRUE(job.BeginDocument());
        ASSERT_TRUE(job.BeginPage());
        job.GetGraphicContext()->FillRect({0, 0, 10, 10});
        // Abort takes effect at once: the context is gone, and the job refuses further pages and
        // its normal end.
        job.Abort();
        EXPECT_TRUE(job.IsAborted());
        EXPECT_EQ(job.GetGraphicContext(), nullptr);
        EXPECT_FALSE(job.BeginPage());
        EXPECT_FALSE(job.EndDocument());
        EXPECT_EQ(job.GetLastError(), VE_PRINT_ABORTED);
    }
    {
        // A caller's stop flag drops the document at its end; a job
        // destroyed while open drops its document too.
        VPrintJob stopped(settings);
        ASSERT_TRUE(stopped.BeginDocument());
        ASSERT_TRUE(stopped.BeginPage());
        // Unlike Abort, this is exercised as a mark set while the page is open; what is checked is
        // that EndDocument then refuses.
        stopped.SetAborted();
        EXPECT_FALSE(stopped.EndDocument());
        // Never ended on purpose. Its destructor runs at the closing brace, before the folder is
        // examined, so a partial file left by it would be found.
        VPrintJob dropped(settings);
        ASSERT_TRUE(dropped.BeginDocument());
        ASSERT_TRUE(dropped.BeginPage());
    }
    ExpectOnlyFiles({"kept.pdf"});
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier");

    // Each row has one thing wrong and names the error it must give. Joining an empty name to the
    // folder yields a path that ends in a separator and so has no file name. A missing printer is
    // reported as missing paper.
    struct Case {
        const char* what;
        fs::path output;
        bool withPrinter;
        VError error;
    } cases[] = {
        {"no destination", fs::path(), true, VE_PRINT_NO_DESTINATION},
        {"a folder as destination", fDir / "", true, VE_PRINT_NO_DESTINATION},
        {"a missing folder", fDir / "missing" / "x.pdf", true, VE_PRINT_CANNOT_CREATE},
        {"no printer", fDir / "x.pdf", false, VE_PRINT_NO_PAPER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VPrintSettings s;
        s.SetOutputPath(c.output);
        if (!c.withPrinter)
            s.SetVPrinter(nullptr);
        VPrintJob job(s);
        EXPECT_FALSE(job.BeginDocument());
        EXPECT_EQ(job.GetLastError(), c.error);
        // The settings are read back through the job, which must carry the same error there as it
        // returns itself.
        EXPECT_EQ(job.GetSettings().GetLastError(), c.error);
    }

    VPrintJob outOfOrder(settings);
    EXPECT_FALSE(outOfOrder.BeginPage());
    EXPECT_EQ(outOfOrder.GetLastError(), VE_PRINT_WRONG_STATE);
    EXPECT_FALSE(outOfOrder.EndDocument());
    ASSERT_TRUE(outOfOrder.BeginDocument());
    // The refused second call leaves the open document intact, since the EndDocument that follows
    // succeeds.
    EXPECT_FALSE(outOfOrder.BeginDocument());
    // A document without pages writes no file.
    EXPECT_TRUE(outOfOrder.EndDocument());
    ExpectOnlyFiles({"kept.pdf"});
}

TEST(PrintSettings, AdjustedRectanglesFollowPaperOrientationMarginsAndScale)
{
    VPrintSettings settings;
    ASSERT_NE(settings.GetPaper(), nullptr);
    EXPECT_EQ(settings.GetPaper()->GetName(), VString("A4"));
    EXPECT_EQ(settings.GetVPrinter()->GetName(), VString("Generic PDF printer"));
    // The order is left, top, right, bottom. Left and right together take 108 points from the
    // width, top and bottom 27 from the height; these are the figures in the table below.
    settings.SetMargins({36, 18, 72, 9});
    const double w = 210 * 72 / 25.4, h = 297 * 72 / 25.4;
    // Both rectangles are multiplied by resolution / 72 and by 100 / scale, so 144 dpi and a scale
    // of 50 each double them, margins included. Landscape swaps the paper's sides but leaves the
    // margins at the same edges. A resolution of -3 gives the result of 72.
    struct Case {
        EPrintOrientation orientation;
        double scale, resolution;
        VRect paper, page;
    } cases[] = {
        {EPrintOrientation::kPortrait, 100, 72, {0, 0, w, h}, {36, 18, w - 108, h - 27}},
        {EPrintOrientation::kLandscape, 100, 72, {0, 0, h, w}, {36, 18, h - 108, w - 27}},
        {EPrintOrientation::kPortrait, 100, 144, {0, 0, 2 * w, 2 * h}, {72, 36, 2 * (w - 108), 2 * (h - 27)}},
        {EPrintOrientation::kPortrait, 50, 72, {0, 0, 2 * w, 2 * h}, {72, 36, 2 * (w - 108), 2 * (h - 27)}},
        {EPrintOrientation::kPortrait, 100, -3, {0, 0, w, h}, {36, 18, w - 108, h - 27}},
    };
    for (const Case& c : cases) {
        settings.SetPageOrientation(c.orientation);
        settings.SetPageScale(c.scale);
        const VRect paper = settings.GetAdjustedPaperRect(c.resolution);
        const VRect page = settings.GetAdjustedPageRect(c.resolution);
        for (auto [got, want] : {std::pair{paper, c.paper}, std::pair{page, c.page}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9);
            EXPECT_NEAR(got.y, want.y, 1e-9);
            EXPECT_NEAR(got.width, want.width, 1e-9);
            EXPECT_NEAR(got.height, want.height, 1e-9);
        }
    }
    // Margins wider than the paper leave an empty page, never a negative one.
    settings.SetMargins({500, 0, 500, -4});
    // 595 points less 1000 of margins would be about -405, and the width stops at 0. The negative
    // bottom margin is stored as 0.
    EXPECT_EQ(settings.GetAdjustedPageRect().width, 0);
    EXPECT_EQ(settings.GetMargins().fBottom, 0);

    // Setters keep values within bounds.
    settings.SetPageScale(0);
    EXPECT_EQ(settings.GetPageScale(), VPrintSettings::kMinScale);
    settings.SetPageScale(NAN);
    // NaN compares false with everything, so a check by comparisons alone could let it into the
    // scale; here the minimum remains.
    EXPECT_EQ(settings.GetPageScale(), VPrintSettings::kMinScale);
    settings.SetCopies(-2);
    EXPECT_EQ(settings.GetCopies(), 1);
    int32_t first, last;
    // A last page before the first is raised to it, which leaves the single page 5. The zeros
    // tried next mean no limits: from page 1 to kLastPage.
    settings.SetPageRange(5, 2);
    settings.GetPageRange(first, last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 5);
    settings.SetPageRange(0, 0);
    settings.GetPageRange(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, VPrintSettings::kLastPage);
    EXPECT_TRUE(settings.IsPageInRange(1000));
}

TEST(Papers, StandardPapersByNameAndSizeCustomPapersAndUnits)
{
    // Names are matched without regard to case. The paper keeps inches as its own unit, while the
    // plain width is in points: 8.5 * 72 = 612.
    VRefPtr<VPaper> letter = VPaper::RetainPaperByName(VString("us letter"));
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->GetWidth(), 612);
    EXPECT_EQ(letter->GetHeight(EPaperUnit::kInches), 11);
    EXPECT_EQ(letter->GetPaperSizeUnit(), EPaperUnit::kInches);
    EXPECT_FALSE(VPaper::RetainPaperByName(VString("A0+")));
    for (const char* name : {"A3", "A5", "US Legal"})
        EXPECT_TRUE(VPaper::RetainPaperByName(VString(name))) << name;

    // These are A4's sides in turned order, so the search fails until the third argument allows
    // turning. The tolerance of 1 is needed as well, because A4 measures 595.276 x 841.89 points.
    VRefPtr<VPaper> a4 = VPaper::RetainPaperBySize(842, 595, false, 1);
    EXPECT_FALSE(a4);
    a4 = VPaper::RetainPaperBySize(842, 595, true, 1);
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->GetName(), VString("A4"));
    // The paper found keeps its own upright width of 2100 tenths of a millimetre, not the turned
    // order it was searched by.
    EXPECT_NEAR(a4->GetWidth(EPaperUnit::kTenthsOfMillimetre), 2100, 1e-9);

    // Each value is converted to points, as 2100 / 254 * 72 = 595.2756. A unit outside the
    // enumeration gives 0.
    struct Unit {
        double value;
        EPaperUnit unit;
        double points;
    } units[] = {
        {595, EPaperUnit::kPoints, 595},
        {8.5, EPaperUnit::kInches, 612},
        {8500, EPaperUnit::kThousandthsOfInch, 612},
        {2100, EPaperUnit::kTenthsOfMillimetre, 595.2755905511812},
        {21000, EPaperUnit::kHundredthsOfMillimetre, 595.2755905511812},
        {25400, EPaperUnit::kThousandthsOfMillimetre, 72},
        {1, EPaperUnit(9), 0},
    };
    for (const Unit& u : units)
        EXPECT_NEAR(VPaper::ConvertToPoints(u.value, u.unit), u.points, 1e-9) << u.value;
    EXPECT_EQ(VPaper::ConvertToPoints(2100, EPaperUnit::kTenthsOfMillimetre, true), 595);

    // The unit applies to the two sides, and the width reads back as 100 tenths of a millimetre.
    // The margins come out of the settings as the unconverted 1, 2, 3 and 4.
    VRefPtr<VPaper> custom = VPaper::CreateCustomPaper(VString("id-1"), VString("Other"), 100, 50, {1, 2, 3, 4},
                                                       EPaperUnit::kTenthsOfMillimetre);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->IsCustom());
    EXPECT_EQ(custom->GetLocalizedName(), VString("Other"));
    EXPECT_NEAR(custom->GetWidth(EPaperUnit::kTenthsOfMillimetre), 100, 1e-9);
    VPrintSettings settings;
    settings.SetPaper(custom.Get());
    // Setting a paper also takes over its margins. Setting null is ignored and keeps the paper
    // already there.
    EXPECT_EQ(settings.GetMargins(), (VPrintMargins{1, 2, 3, 4}));
    settings.SetPaper(nullptr);
    EXPECT_EQ(settings.GetPaper(), custom.Get());
    // A side must be finite, above zero and no larger than kMaxSide. An empty first string is
    // refused too, as the check after the loop shows.
    for (double side : {0.0, -5.0, double(NAN), double(INFINITY), VPaper::kMaxSide + 1})
        EXPECT_FALSE(VPaper::CreateCustomPaper(VString("x"), VString("x"), side, 100, {})) << side;
    EXPECT_FALSE(VPaper::CreateCustomPaper(VString(), VString("x"), 100, 100, {}));
}

class PrintDialogTest : public testing::Test {
protected:
    // The answers sit in one object shared by the whole process. Resetting before and after each
    // test keeps queued answers and recorded questions from reaching another test.
    void SetUp() override { VScriptedAnswers::Get().Reset(); }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }
    static void Answer(EQuestionKind inKind, const std::map<std::string, VString>& inFields)
    {
        VScriptedAnswers::Get().Push(VScriptedAnswer::Fields(inKind, inFields));
    }
};

TEST_F(PrintDialogTest, ScriptedAnswersAcceptCancelOrAreRefused)
{
    VPrintSettings settings;
    Answer(EQuestionKind::kPrint, {{"copies", VString("3")},
                                   {"from", VString("2")},
                                   {"to", VString("4")},
                                   {"file", VString("/tmp/out.pdf")},
                                   {"printer", VString("Generic PDF printer")},
                                   {"preview", VString("true")}});
    // The second argument permits the "preview" field. Without it the same field makes the answer
    // invalid, as the last entry of the bad answers shows.
    EXPECT_EQ(VPrintJobDialog::Run(settings, true), kPrintDialogAccepted);
    EXPECT_EQ(settings.GetCopies(), 3);
    int32_t first, last;
    settings.GetPageRange(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(settings.GetOutputPath(), fs::path("/tmp/out.pdf"));
    EXPECT_TRUE(settings.GetPrintPreview());

    // No answer left: cancelled, nothing changes.
    EXPECT_EQ(VPrintJobDialog::Run(settings), kPrintDialogCancelled);
    EXPECT_EQ(settings.GetCopies(), 3);

    // Answers that do not fit change nothing, field by field.
    const std::map<std::string, VString> bad[] = {
        {{"copies", VString("two")}},     {{"copies", VString("0")}},          {{"copies", VString("3x")}},
        {{"from", VString("5")}, {"to", VString("2")}},                         {{"file", VString("relative.pdf")}},
        {{"printer", VString("Office")}}, {{"colour", VString("yes")}},        {{"preview", VString("true")}},
    };
    // The dialog is stricter than the setters: 0 copies or a range from 5 to 2 is refused here,
    // whereas SetCopies and SetPageRange adjust such values. Trailing text after a number, a
    // relative path, an unknown printer and an unknown field are refused as well.
    for (const auto& fields : bad) {
        Answer(EQuestionKind::kPrint, fields);
        EXPECT_EQ(VPrintJobDialog::Run(settings), kPrintDialogInvalidAnswer) << fields.begin()->first;
    }
    EXPECT_EQ(settings.GetCopies(), 3);
    EXPECT_EQ(settings.GetOutputPath(), fs::path("/tmp/out.pdf"));

    Answer(EQuestionKind::kPageSetup, {{"paper", VString("US Legal")},
                                       {"orientation", VString("landscape")},
                                       {"scale", VString("75")}});
    // A print answer waiting for a page set-up question is not taken.
    Answer(EQuestionKind::kPrint, {{"copies", VString("9")}});
    EXPECT_EQ(VPageSetupDialog::Run(settings), kPrintDialogAccepted);
    EXPECT_EQ(settings.GetPaper()->GetName(), VString("US Legal"));
    EXPECT_EQ(settings.GetPageOrientation(), EPrintOrientation::kLandscape);
    EXPECT_EQ(settings.GetPageScale(), 75);
    // The print answer is now at the front of the queue. The page set-up question does not consume
    // it: the dialog counts as cancelled, the answer stays pending and the question is marked as a
    // mismatch.
    EXPECT_EQ(VPageSetupDialog::Run(settings), kPrintDialogCancelled);
    EXPECT_EQ(VScriptedAnswers::Get().GetPendingCount(), 1u);
    EXPECT_TRUE(VScriptedAnswers::Get().GetQuestions().back().fKindMismatch);
    // Taken before Reset, which sets the count back to zero. The 12 are one accepted and one
    // cancelled print dialog, eight bad answers and two page set-ups.
    const size_t askedSoFar = VScriptedAnswers::Get().GetQuestionCount();
    VScriptedAnswers::Get().Reset();
    for (const char* scale : {"0", "abc", "2000"}) {
        Answer(EQuestionKind::kPageSetup, {{"scale", VString(scale)}});
        EXPECT_EQ(VPageSetupDialog::Run(settings), kPrintDialogInvalidAnswer);
    }
    Answer(EQuestionKind::kPageSetup, {{"paper", VString("Napkin")}});
    EXPECT_EQ(VPageSetupDialog::Run(settings), kPrintDialogInvalidAnswer);
    EXPECT_EQ(settings.GetPageScale(), 75);

    // Three bad scales and one unknown paper since the reset; refused answers count as questions
    // too.
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 4u);
    EXPECT_EQ(askedSoFar, 12u);
}

TEST_F(PrintDialogTest, EveryQuestionIsRecordedWithItsAnswer)
{
    VPrintSettings settings;
    Answer(EQuestionKind::kPrint, {{"copies", VString("2")}});
    EXPECT_EQ(VPrintJobDialog::Run(settings), kPrintDialogAccepted);
    EXPECT_EQ(VPrintJobDialog::Run(settings), kPrintDialogCancelled);
    // The second question had no answer waiting. It is recorded as cancelled but not scripted,
    // which sets it apart from a cancel that a script asked for.
    const std::vector<VScriptedQuestion> asked = VScriptedAnswers::Get().GetQuestions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].fKind, EQuestionKind::kPrint);
    EXPECT_TRUE(asked[0].fScripted);
    EXPECT_EQ(asked[1].fAnswer.fCancel, true);
    EXPECT_FALSE(asked[1].fScripted);
}

}  // namespace
}  // namespace ovak
