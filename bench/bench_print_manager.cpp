// bench-libs: forms coreruntime opening interpreter database platform_graphics platform_ipc platform_core toolbox PkgConfig::PANGOCAIRO
// Printing 200 pages of 50 text objects each through the print manager
// (printer, document, pages and the job's graphic context, as a printed
// form does) into a PDF file, against the same texts drawn directly with
// cairo and pango onto a cairo PDF surface, in the same run. The goal: at
// most 2x the wall time of the direct drawing, with memory flat across the
// pages (the resident size grown between page 50 and the last page is
// reported).
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/graphics/VFont.h"

using namespace ovak;

namespace {

constexpr int kTextsPerPage = 50;
int Pages() { return benchtiming::Quick() ? 20 : 200; }

// The resident size of the process in kilobytes (from /proc).
double ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> sTexts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < kTextsPerPage; ++i)
            t.push_back("Line " + std::to_string(i + 1) + ": order 10" + std::to_string(i) + ", 12 items, 345.67");
        return t;
    }();
    return sTexts;
}

// The folder of the PDF files, removed at exit.
struct Scratch {
    Scratch() : fPath(std::filesystem::temp_directory_path() / ("bench-print-manager-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(fPath);
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    std::filesystem::path fPath;
};

std::filesystem::path Folder()
{
    static const Scratch sScratch;
    return sScratch.fPath;
}

void PrintManager_200Pages(benchmark::State& state)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    VPrintSettings settings;
    settings.SetOutputPath(Folder() / "manager.pdf");
    manager.SetPrintSettings(settings);
    VRefPtr<VFont> font(VFontMgr::RetainFont(VString("DejaVu Sans"), VFontFace(0), 10), false);
    std::vector<VString> texts;
    for (const std::string& t : Texts())
        texts.emplace_back(t.c_str());
    double growth = 0;
    for (auto _ : state) {
        StOpenPrinter printer;
        double early = 0;
        for (int page = 0; page < Pages(); ++page) {
            if (!manager.OpenDocPage()) {
                state.SkipWithError("no page");
                return;
            }
            VRefPtr<VGraphicContext> gc = manager.RetainGraphicContext();
            gc->SetFont(font.Get());
            for (int i = 0; i < kTextsPerPage; ++i)
                gc->DrawText(texts[size_t(i)], VPoint{36, 40 + 15.0 * i});
            manager.CloseDocPage();
            if (page == Pages() / 4)
                early = ResidentKB();
        }
        growth = ResidentKB() - early;
    }
    state.counters["pages"] = Pages();
    state.counters["rss_growth_kB"] = growth;
}

void Cairo_SameTexts(benchmark::State& state)
{
    const std::string path = (Folder() / "direct.pdf").string();
    double growth = 0;
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 10");
        pango_layout_set_font_description(layout, font);
        double early = 0;
        for (int page = 0; page < Pages(); ++page) {
            for (int i = 0; i < kTextsPerPage; ++i) {
                cairo_move_to(cr, 36, 40 + 15.0 * i);
                pango_layout_set_text(layout, Texts()[size_t(i)].c_str(), -1);
                pango_cairo_show_layout(cr, layout);
            }
            cairo_show_page(cr);
            if (page == Pages() / 4)
                early = ResidentKB();
        }
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        growth = ResidentKB() - early;
    }
    state.counters["pages"] = Pages();
    state.counters["rss_growth_kB"] = growth;
}

}   // namespace

BENCHMARK(Cairo_SameTexts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PrintManager_200Pages)->Unit(benchmark::kMillisecond)->Iterations(5);
