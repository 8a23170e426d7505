// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_text platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 PkgConfig::PANGOCAIRO GTest::gtest
// A styled document of 100 pages printed by a method ("Document area
// print") through the print manager to its PDF printer, laid out afresh
// each time, against cairo and pango drawing the same lines into a cairo
// PDF surface page by page in the same run (goal: within 1.5x).
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchStyledDocs.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;
using namespace benchdocs;

namespace {

constexpr int kParagraphs = 1735;   // 100 pages of the default page
constexpr double kContentWidth = 595.276 - 2 * 56.69;
constexpr double kContentHeight = 841.89 - 2 * 56.69;

// A new document of the paragraphs in vDoc (outside the timing).
void MakeDocument(interp_test::Harness& ioHarness)
{
    VRefPtr<VDocText> doc = ParagraphDocument(kParagraphs);
    VRefPtr<IWriteIntf> intf(IWriteIntf::CreateDocument(doc.Get(), nullptr), false);
    VRefPtr<VJSONObject> object(IWriteIntf::NewObject(intf.Get()), false);
    (void)ioHarness.SetJSONValue("vDoc", VJSONValue(object.Get()));
}

void BM_WritePrint_100Pages(benchmark::State& state)
{
    interp_test::Harness& h = TheHarness();
    VPrintSettings settings;
    settings.SetOutputPath(BenchFolder("bench-styleddoc-print") + "/document.pdf");
    V8ZPrintManager_OVAK::Get().SetPrintSettings(settings);
    for (auto _ : state) {
        state.PauseTiming();
        MakeDocument(h);
        state.ResumeTiming();
        if (h.Run("Document area print(vDoc)") != 0)
            state.SkipWithError("the print failed");
    }
}
BENCHMARK(BM_WritePrint_100Pages)->Unit(benchmark::kMillisecond);

void BM_Cairo_PrintLines(benchmark::State& state)
{
    const std::string pdf = BenchFolder("bench-styleddoc-print") + "/plain.pdf";
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        // Laid out at 72 dots an inch, as the document's text is.
        pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
        pango_layout_context_changed(layout);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(kContentWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        double y = 0;
        for (int i = 1; i <= kParagraphs; ++i) {
            pango_layout_set_text(layout, ParagraphText(i).c_str(), -1);
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            const double height = double(h) / PANGO_SCALE;
            if (y + height > kContentHeight) {
                cairo_show_page(cr);
                y = 0;
            }
            cairo_move_to(cr, 56.69, 56.69 + y);
            pango_cairo_show_layout(cr, layout);
            y += height;
        }
        cairo_show_page(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_Cairo_PrintLines)->Unit(benchmark::kMillisecond);

}   // namespace
