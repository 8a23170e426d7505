// bench-libs: quickreport ovak_data_fixture ovak_interp_harness coreruntime forms opening interpreter database platform_engine platform_graphics platform_ipc platform_core toolbox PkgConfig::PANGOCAIRO GTest::gtest
// A quick list report of 10,000 records (name, amount, code; sorted by
// name in 100 groups with a sum of the amounts per group and in all, page
// numbers in the header) printed into a PDF file through the print
// manager, against a plain cairo and pango program that writes the same
// texts and the same cell lines, page by page, to a PDF surface in the
// same run. The goal: the report within 2x of the plain program.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tests/Sources/CoreRuntime/support/DataFixture.h"
#include "BenchTiming.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"
#include "quickreport/QRCommands.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQROutputGenerator.h"

using namespace ovak;

namespace {

int Records() { return benchtiming::Quick() ? 1000 : 10000; }

class World : public datatest::DataFixture {
public:
    World()
    {
        quickreport_InstallCommands();
        SetUp();
        const int n = Records();
        for (int i = 0; i < n; ++i) {
            const std::string name = "Client " + std::to_string(i / (n / 100));
            AddClient(name.c_str(), i, double(i % 97));
            fLines.push_back({name, std::to_string(i % 97), std::to_string(i)});
        }
        Table(kClients)->AllRecords(0);
        (void)fDoc.SetCurrentTable(kClients);
        for (const char* source : {"[Clients]Name", "[Clients]Amount", "[Clients]Code"})
            (void)fDoc.InsertColumn(fDoc.CountColumns(), VString(source));
        fDoc.SetSorts({1});
        fDoc.SetColRepeat(0, false);
        for (int32_t b = 0; b < fDoc.GetBreakCount(); ++b)
            fDoc.SetBreakComputation(1, b, kQRSum);
        fDoc.SetFooterHeaderString(true, 1, VString("Page #p"));
        fDoc.SetShowPrintingDialogs(false);
        fDoc.SetOutputSettings(new VQROutput_Printer::Settings());
        fFolder = fDir + "/out";
        std::filesystem::create_directories(fFolder);
        fPDF = fFolder + "/Clients.pdf";
        fPlainPDF = fDir + "/plain.pdf";
    }
    ~World() override { TearDown(); }
    void TestBody() override {}

    bool Print()
    {
        std::filesystem::remove(fPDF);
        V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
        manager.SetPrintSettings(VPrintSettings());
        manager.SetDefaultFolder(fFolder);
        VQROutputGenerator_ListReport generator(fDoc);
        return generator.Run(&fHarness->Context()) && std::filesystem::exists(fPDF);
    }

    // The same texts in cells of the same size, each cell with its top,
    // left and right lines, the bottom line of each page.
    void PrintPlain()
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(fPlainPDF.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
        pango_layout_set_font_description(layout, font);
        cairo_set_line_width(cr, 0.25);
        const double widths[3] = {70, 40, 40};
        const double row = 17, top = 18, bottom = 841.89 - 18, footer = 25;
        double line = 0;
        int page = 0;
        auto text = [&](const std::string& inText, double inX, double inY, double inWidth) {
            cairo_move_to(cr, inX, inY);
            pango_layout_set_width(layout, int(inWidth * PANGO_SCALE));
            pango_layout_set_text(layout, inText.c_str(), -1);
            pango_cairo_show_layout(cr, layout);
        };
        auto cells = [&](const std::string* inTexts, bool inTopLine) {
            double x = 18;
            for (int c = 0; c < 3; ++c) {
                if (!inTexts[c].empty())
                    text(inTexts[c], x + 2, line + 2, widths[c] - 4);
                if (inTopLine) {
                    cairo_move_to(cr, x, line);
                    cairo_line_to(cr, x + widths[c], line);
                }
                cairo_move_to(cr, x, line);
                cairo_line_to(cr, x, line + row);
                cairo_move_to(cr, x + widths[c], line);
                cairo_line_to(cr, x + widths[c], line + row);
                x += widths[c];
            }
            cairo_stroke(cr);
            line += row;
        };
        auto newPage = [&] {
            if (page > 0) {
                cairo_move_to(cr, 18, line);
                cairo_line_to(cr, 168, line);
                cairo_stroke(cr);
                cairo_show_page(cr);
            }
            ++page;
            text("Page " + std::to_string(page), 18, top, 559);
            line = top + 25;
            const std::string titles[3] = {"Name", "Amount", "Code"};
            cells(titles, true);
        };
        auto fit = [&] {
            if (line + row + footer > bottom)
                newPage();
        };
        newPage();
        std::string group;
        double sum = 0, total = 0;
        for (const auto& l : fLines) {
            if (!group.empty() && l[0] != group) {
                fit();
                const std::string totals[3] = {"", std::to_string(int(sum)), ""};
                cells(totals, true);
                sum = 0;
            }
            fit();
            // A row of a group is parted from the one above by a line too.
            const std::string values[3] = {l[0] != group ? l[0] : std::string(), l[1], l[2]};
            cells(values, true);
            group = l[0];
            sum += std::stod(l[1]);
            total += std::stod(l[1]);
        }
        const std::string last[3] = {"", std::to_string(int(sum)), ""};
        cells(last, true);
        const std::string grand[3] = {"", std::to_string(int(total)), ""};
        cells(grand, true);
        cairo_show_page(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    VQRDocument fDoc;
    std::string fFolder, fPDF, fPlainPDF;
    std::vector<std::vector<std::string>> fLines;
};

World& TheWorld()
{
    static World* sWorld = new World();
    return *sWorld;
}

void QuickReport_Print(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
        if (!w.Print())
            state.SkipWithError("the report did not print");
    state.counters["records"] = Records();
}

void Cairo_SameCells(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
        w.PrintPlain();
    state.counters["records"] = Records();
}

}   // namespace

BENCHMARK(QuickReport_Print)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cairo_SameCells)->Unit(benchmark::kMillisecond)->Iterations(3);
