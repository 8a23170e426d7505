// bench-libs: forms ovak_data_fixture ovak_interp_harness coreruntime opening interpreter database platform_engine platform_graphics platform_ipc platform_core toolbox PkgConfig::PANGOCAIRO GTest::gtest
// A print run of 10,000 sorted records through an output form with two
// break levels (subtotals by region and by city), a header and a footer on
// every page, into a PDF file, against a plain cairo and pango program that
// writes the same text lines to a PDF surface, page by page, in the same
// run. The goal: the print run within 3x of the plain program.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/Sources/CoreRuntime/support/DataFixture.h"
#include "BenchTiming.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VCurrentForm.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VFile.h"

using namespace ovak;

namespace {

// Times the same report written twice, once by the form printing commands and once by direct cairo
// and pango calls, as two benchmark rows that share one lazily built fixture. Building the fixture
// creates the table, the form files, the records and the sorted selection, and also keeps each
// record's texts in memory for the plain writer. Both rows ask for the fixture before their timed
// loop, so its cost stays out of the results. No ratio is computed here: the two times have to be
// compared by the reader.
int Records() { return benchtiming::Quick() ? 1000 : 10000; }

// The markers cut the form into bands: header 0 to 40, body 40 to 60, breaks ending at 80, 100 and
// 120, footer 120 to 150. The plain writer repeats these sizes as literals (header 40, rows 20,
// footer 30, texts 2 below the row top), so a change here must be made there too. The three total
// inputs share vSub, which the form method sets.
const char* kReport = R"({"markerHeader":40,"markerBody":60,"markerBreak":[80,100,120],"markerFooter":150,
 "method":"method.8Zm","events":["onPrintingBreak"],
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

// Built with new rather than by a test runner, so the constructor calls SetUp, the destructor
// calls TearDown, and TestBody stays empty.
class World : public datatest::DataFixture {
public:
    World()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        InstallPrintingCommands();
        SetUp();
        VError err = VE_OK;
        VRefPtr<CDB8ZTable> sales(
            fBase->CreateTable(VString("Sales"),
                               {datatest::FieldDef("Region", DB8Z_String, 20),
                                datatest::FieldDef("City", DB8Z_String, 20), datatest::FieldDef("Amount", DB8Z_Real)},
                               err),
            false);
        (void)InitTableProxies();
        const std::string project = fDir + "/Project/";
        // The 3 in this path and in Table(3) below must agree, as must the folder name Report and
        // the output form name. Each temporary stream closes at the end of its statement, so the
        // files are complete before the project is opened.
        std::filesystem::create_directories(project + "Sources/TableForms/3/Report");
        std::ofstream(project + "Sales.8ZProject") << "{}";
        std::ofstream(project + "Sources/TableForms/3/Report/form.8ZForm") << kReport;
        std::ofstream(project + "Sources/TableForms/3/Report/method.8Zm")
            << "If (Form event.code=6)\nvSub:=Subtotal([Sales]Amount)\nEnd if\n";
        VFile file(VFilePath(VString((project + "Sales.8ZProject").c_str())));
        (void)fDatabase->_Init_Project(&file);
        fHarness->SetTables(fDatabase.Get());
        VDBTableContext* t = Table(3);
        const int n = Records();
        for (int i = 0; i < n; ++i) {
            (void)t->CreateRecord(0);
            VDBRecord* r = t->GetCurrentRecord();
            // Ten regions of ten cities each: with 10,000 records, record 2345 gets Region 2 and
            // City 23. City numbers run on across regions, and within a region they have equally
            // many digits, so sorting by text keeps the groups in creation order. The count must
            // be at least 100, or n / 100 is zero and the division fails.
            const std::string region = "Region " + std::to_string(i / (n / 10));
            const std::string city = "City " + std::to_string(i / (n / 100));
            (void)r->SetFieldString(1, VString(region.c_str()));
            (void)r->SetFieldString(2, VString(city.c_str()));
            (void)r->SetFieldString(3, VString(std::to_string(i % 97).c_str()));
            (void)t->SaveCurrentRecord(0);
            (void)t->UnloadCurrentRecord(false);
            // Stored in creation order, which the plain writer relies on to meet the groups in the
            // same order as the sorted selection.
            fLines.push_back({region, city, std::to_string(i % 97)});
        }
        t->GetOutputForm().SetFormName(VString("Report"));
        fPDF = fDir + "/report.pdf";
        fPlainPDF = fDir + "/plain.pdf";
        (void)fHarness->Run("Select all records([Sales])\nOrder selection by([Sales];[Sales]Region;>;[Sales]City;>)\n");
    }
    ~World() override { TearDown(); }
    void TestBody() override {}

    bool Print()
    {
        // Removing the previous PDF makes the existence test below prove that this run wrote one.
        std::filesystem::remove(fPDF);
        VPrintSettings settings;
        settings.SetOutputPath(fPDF);
        V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
        return fHarness->Run("Break on level(2)\nAccumulate on([Sales]Amount)\nPrint selection([Sales];>)\n") == 0 &&
               std::filesystem::exists(fPDF);
    }

    // The same text lines, placed the same way, written with cairo and pango.
    void PrintPlain()
    {
        // An A4 page in points; the 18 added to each coordinate below is the margin, and 806 is
        // about the height left between two margins.
        cairo_surface_t* surface = cairo_pdf_surface_create(fPlainPDF.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
        pango_layout_set_font_description(layout, font);
        auto text = [&](const std::string& inText, double inX, double inY) {
            cairo_move_to(cr, 18 + inX, 18 + inY);
            pango_layout_set_text(layout, inText.c_str(), -1);
            pango_cairo_show_layout(cr, layout);
        };
        double line = 0;
        auto header = [&] {
            text("REPORT HEADER", 10, 5);
            line = 40;
        };
        // Writes one total row, first closing the page if the row would reach into the footer.
        // Rows start at 40 and must end by 776, so a page holds 36 of them, the last at 740.
        auto area = [&](const std::string& inLabel, const std::string& inValue) {
            if (line + 20 > 806 - 30) {
                text("PAGE FOOTER", 10, 806 - 30 + 5);
                cairo_show_page(cr);
                header();
            }
            text(inLabel, 10, line + 2);
            text(inValue, 200, line + 2);
            line += 20;
        };
        header();
        std::string region, city;
        double citySum = 0, regionSum = 0, total = 0;
        for (const auto& l : fLines) {
            // The city is empty only before the first record, which therefore prints no totals.
            // The region test can sit inside the city test because a new region always brings a
            // new city: City 9 ends Region 0 and City 10 starts Region 1.
            if (!city.empty() && l[1] != city) {
                area("City total", std::to_string(citySum));
                citySum = 0;
                if (l[0] != region) {
                    area("Region total", std::to_string(regionSum));
                    regionSum = 0;
                }
            }
            region = l[0];
            city = l[1];
            // The same page test as in area, repeated because a record row has three texts instead
            // of two.
            if (line + 20 > 806 - 30) {
                text("PAGE FOOTER", 10, 806 - 30 + 5);
                cairo_show_page(cr);
                header();
            }
            text(l[0], 10, line + 2);
            text(l[1], 100, line + 2);
            text(l[2], 200, line + 2);
            line += 20;
            // Added after the break test, so a record that starts a group counts in the new group
            // only. In the full run City 0 sums i % 97 over records 0 to 99: 4656 + 0 + 1 + 2 =
            // 4659.
            const double v = std::stod(l[2]);
            citySum += v, regionSum += v, total += v;
        }
        // No later record triggers the last city and region breaks, so they are written here,
        // innermost first, before the grand total.
        area("City total", std::to_string(citySum));
        area("Region total", std::to_string(regionSum));
        area("Grand total", std::to_string(total));
        // Earlier footers are written only when a page fills up, so the last page needs its own.
        text("PAGE FOOTER", 10, 806 - 30 + 5);
        cairo_show_page(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        // Dropping the last reference finishes the PDF, so the context, which holds one too, goes
        // first and the file's completion falls within the timed call.
        cairo_surface_destroy(surface);
    }

    std::string fPDF, fPlainPDF;
    std::vector<std::vector<std::string>> fLines;
};

World& TheWorld()
{
    static World* sWorld = new World();
    return *sWorld;
}

void Print_Selection(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
        if (!w.Print())
            state.SkipWithError("the print run failed");
    state.counters["records"] = Records();
}

void Cairo_SameLines(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
        w.PrintPlain();
    state.counters["records"] = Records();
}

}   // namespace

BENCHMARK(Print_Selection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cairo_SameLines)->Unit(benchmark::kMillisecond)->Iterations(3);
