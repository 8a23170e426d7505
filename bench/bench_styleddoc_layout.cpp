// bench-libs: platform_text platform_graphics platform_zip platform_core toolbox PkgConfig::PANGOCAIRO
// A styled document of 100 pages with a page-number expression in every
// footer: its paged height laid out afresh, and its print into a PDF file,
// against a plain pango and cairo program over the same paragraphs in the
// same run (the heights of the paragraphs wrapped at the same width; the
// same lines written to a PDF surface page by page with a numbered footer).
// The goal: within 2.5x of the plain program.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchStyledDocs.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;
using namespace benchdocs;

namespace {

constexpr int kParagraphs = 1700;   // 100 pages of the default page
// The page size less a margin on both sides, in points: 481.896 wide and 728.51 high.
// BM_Cairo_PlainPDF repeats the same page size and margin as literals, so change them together.
constexpr double kContentWidth = 595.276 - 2 * 56.69;
constexpr double kContentHeight = 841.89 - 2 * 56.69;

VRefPtr<VDocText> MakeDocument()
{
    VRefPtr<VDocText> doc = ParagraphDocument(kParagraphs);
    VRefPtr<VDocContainer> footer(doc->RetainFooter(1, kPageSection_All, true), false);
    footer->ReplaceText(0, 0, VString("Page "));
    // Offset 5 is the length of "Page " and the range is empty, so the expression is added behind
    // the word and replaces nothing; a different label needs a different offset.
    footer->ReplaceByRef(5, 5, kSpanTextRef_Expression, VString("PageNumber"), VString("#"));
    return doc;
}

void BM_DocLayout_PagedHeight(benchmark::State& state)
{
    VRefPtr<VDocText> doc = MakeDocument();
    int32_t pages = 0;
    for (auto _ : state) {
        // A new layout in each turn makes every measurement start from the document alone, with no
        // layout object carried over from the turn before.
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        benchmark::DoNotOptimize(layout->GetPagedHeight());
        pages = layout->GetPageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DocLayout_PagedHeight)->Unit(benchmark::kMillisecond);

void BM_Pango_PlainHeight(benchmark::State& state)
{
    PangoFontMap* map = pango_cairo_font_map_new();
    // The font map and context outlive the loop, so the fonts they have loaded serve all turns;
    // only the layouts are made anew for each paragraph.
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
    for (auto _ : state) {
        double height = 0;
        for (int i = 1; i <= kParagraphs; ++i) {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            // Pango takes sizes in units of 1/PANGO_SCALE, which is 1/1024: 481.896 becomes 493461
            // after the cast drops the fraction.
            pango_layout_set_width(layout, int(kContentWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, ParagraphText(i).c_str(), -1);
            int w = 0, h = 0;
            // Pango breaks lines lazily, so asking for the size is what triggers the wrapping
            // being timed.
            pango_layout_get_size(layout, &w, &h);
            height += double(h) / PANGO_SCALE;
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(height);
    }
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(map);
}
BENCHMARK(BM_Pango_PlainHeight)->Unit(benchmark::kMillisecond);

void BM_DocLayout_PrintPDF(benchmark::State& state)
{
    VRefPtr<VDocText> doc = MakeDocument();
    const std::string pdf = BenchFolder("bench-styleddoc") + "/document.pdf";
    for (auto _ : state) {
        VRefPtr<VDocTextLayout> layout(new VDocTextLayout(doc.Get()), false);
        VPrintSettings settings;
        settings.SetOutputPath(pdf);
        VPrintJob job(settings);
        // EndDocument runs only if Print succeeded, and it sits inside the loop so that finishing
        // the job counts towards the time.
        if (!layout->Print(job) || !job.EndDocument())
            state.SkipWithError("the print job failed");
    }
}
BENCHMARK(BM_DocLayout_PrintPDF)->Unit(benchmark::kMillisecond);

void BM_Cairo_PlainPDF(benchmark::State& state)
{
    const std::string pdf = BenchFolder("bench-styleddoc") + "/plain.pdf";
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595.276, 841.89);
        cairo_t* cr = cairo_create(surface);
        // One layout serves every paragraph and footer of the file, so each pango_layout_set_text
        // discards the text before it.
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 12");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(kContentWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        int page = 1;
        double y = 0;
        // Captures by reference, so it prints the page number current at the call. It must run
        // before cairo_show_page and before page is raised, and it leaves the footer's text in the
        // shared layout.
        auto footer = [&]() {
            const std::string text = "Page " + std::to_string(page);
            pango_layout_set_text(layout, text.c_str(), -1);
            cairo_move_to(cr, 56.69, 56.69 + kContentHeight - 15);
            pango_cairo_show_layout(cr, layout);
        };
        for (int i = 1; i <= kParagraphs; ++i) {
            pango_layout_set_text(layout, ParagraphText(i).c_str(), -1);
            int w = 0, h = 0;
            pango_layout_get_size(layout, &w, &h);
            const double height = double(h) / PANGO_SCALE;
            // The lowest 15 points are kept for the footer, which leaves 713.51 for text. With y
            // at 700 and a paragraph 30 high, 730 is too much, so the whole paragraph moves to the
            // next page; none is split.
            if (y + height > kContentHeight - 15) {
                footer();
                cairo_show_page(cr);
                ++page;
                y = 0;
                // The footer has just overwritten the layout's text; without setting it again the
                // page number would be drawn in place of this paragraph.
                pango_layout_set_text(layout, ParagraphText(i).c_str(), -1);
            }
            cairo_move_to(cr, 56.69, 56.69 + y);
            pango_cairo_show_layout(cr, layout);
            y += height;
        }
        // The loop ends a page only when a further paragraph does not fit, so the last page gets
        // its footer and is emitted here.
        footer();
        cairo_show_page(cr);
        pango_font_description_free(font);
        g_object_unref(layout);
        cairo_destroy(cr);
        // Dropping the last reference finishes the PDF, so writing out the file falls within the
        // timed turn. The context holds a reference of its own and is released first.
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_Cairo_PlainPDF)->Unit(benchmark::kMillisecond);

}   // namespace
