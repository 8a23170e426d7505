// bench-libs: platform_graphics platform_core toolbox
// One test scene of 300 objects (rectangles, round rectangles, ovals,
// lines, gradients, images drawn through DrawSurface) drawn into a
// 1440 x 900 image, through the graphic context and with plain cairo
// calls in the same run; each reports frames per second. The context's
// goal: at most 1.3 times the plain cairo time.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/graphics/VImageGraphicContext.h"

namespace {

using namespace ovak;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kObjects = 300;

enum class Kind { kFillRect, kFrameRect, kFillRound, kFrameRound, kFillOval, kFrameOval, kLine, kGradient, kImage };
constexpr int kKinds = 9;

struct Object {
    Kind kind;
    VRect rect;
    VColor color;
    double width;
};

// The scene, the same at every run: a fixed pseudo-random sequence.
std::vector<Object> MakeScene()
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t inRange) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % inRange;
    };
    std::vector<Object> scene;
    for (int i = 0; i < kObjects; ++i) {
        Object o;
        o.kind = Kind(i % kKinds);
        o.rect = {double(next(kWidth - 120)), double(next(kHeight - 120)), 20.0 + next(100), 20.0 + next(100)};
        o.color = VColor(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(128 + next(128)));
        o.width = 1 + next(4);
        scene.push_back(o);
    }
    return scene;
}

// A 64 x 64 image to draw scaled, made once.
cairo_surface_t* MakeImage()
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.9, 0.8, 0.1);
    cairo_arc(cr, 32, 32, 20, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_destroy(cr);
    return image;
}

void DrawWithContext(VGraphicContext& gc, const std::vector<Object>& inScene, const VGraphicPattern& inGradient,
                     cairo_surface_t* inImage)
{
    gc.SetFillColor(VColor(255, 255, 255));
    gc.FillRect({0, 0, double(kWidth), double(kHeight)});
    for (const Object& o : inScene) {
        switch (o.kind) {
            case Kind::kFillRect: gc.SetFillColor(o.color); gc.FillRect(o.rect); break;
            case Kind::kFrameRect:
                gc.SetLineColor(o.color);
                gc.SetLineWidth(o.width);
                gc.FrameRect(o.rect);
                break;
            case Kind::kFillRound: gc.SetFillColor(o.color); gc.FillRoundRect(o.rect, 16, 16); break;
            case Kind::kFrameRound:
                gc.SetLineColor(o.color);
                gc.SetLineWidth(o.width);
                gc.FrameRoundRect(o.rect, 16, 16);
                break;
            case Kind::kFillOval: gc.SetFillColor(o.color); gc.FillOval(o.rect); break;
            case Kind::kFrameOval:
                gc.SetLineColor(o.color);
                gc.SetLineWidth(o.width);
                gc.FrameOval(o.rect);
                break;
            case Kind::kLine:
                gc.SetLineColor(o.color);
                gc.SetLineWidth(o.width);
                gc.DrawLine({o.rect.x, o.rect.y}, {o.rect.GetRight(), o.rect.GetBottom()});
                break;
            case Kind::kGradient:
                gc.SaveContext();
                gc.Translate(o.rect.x, o.rect.y);
                gc.Scale(o.rect.width / 100, 1);
                gc.SetFillPattern(&inGradient);
                gc.FillRect({0, 0, 100, o.rect.height});
                (void)gc.RestoreContext();
                break;
            case Kind::kImage: gc.DrawSurface(inImage, {0, 0, 64, 64}, o.rect); break;
        }
    }
    // Texts go here: one label of a few words every tenth object, in the
    // bundled font, drawn with DrawText here and with pango over the same
    // font configuration on the plain side (which this binary does not link
    // yet); the text engine's own costs are in bench_text.
}

// The same scene as a cairo programmer would draw it by hand.
void RoundRectPath(cairo_t* cr, const VRect& r, double inOval)
{
    const double rx = std::min(inOval, r.width) / 2, ry = std::min(inOval, r.height) / 2;
    const double half = std::numbers::pi / 2;
    struct Corner {
        double cx, cy, from;
    } corners[] = {
        {r.GetRight() - rx, r.y + ry, -half},
        {r.GetRight() - rx, r.GetBottom() - ry, 0},
        {r.x + rx, r.GetBottom() - ry, half},
        {r.x + rx, r.y + ry, 2 * half},
    };
    for (const Corner& c : corners) {
        cairo_save(cr);
        cairo_translate(cr, c.cx, c.cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, c.from, c.from + half);
        cairo_restore(cr);
    }
    cairo_close_path(cr);
}

void OvalPath(cairo_t* cr, const VRect& r)
{
    cairo_save(cr);
    cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
    cairo_scale(cr, r.width / 2, r.height / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
}

void Source(cairo_t* cr, const VColor& c)
{
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, c.GetAlpha() / 255.0);
}

void Stroke(cairo_t* cr, const Object& o)
{
    Source(cr, o.color);
    cairo_set_line_width(cr, o.width);
    cairo_stroke(cr);
}

void DrawWithCairo(cairo_t* cr, const std::vector<Object>& inScene, cairo_pattern_t* inGradient,
                   cairo_surface_t* inImage)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Object& o : inScene) {
        const VRect& r = o.rect;
        cairo_new_path(cr);
        switch (o.kind) {
            case Kind::kFillRect:
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                Source(cr, o.color);
                cairo_fill(cr);
                break;
            case Kind::kFrameRect:
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                Stroke(cr, o);
                break;
            case Kind::kFillRound:
                RoundRectPath(cr, r, 16);
                Source(cr, o.color);
                cairo_fill(cr);
                break;
            case Kind::kFrameRound:
                RoundRectPath(cr, r, 16);
                Stroke(cr, o);
                break;
            case Kind::kFillOval:
                OvalPath(cr, r);
                Source(cr, o.color);
                cairo_fill(cr);
                break;
            case Kind::kFrameOval:
                OvalPath(cr, r);
                Stroke(cr, o);
                break;
            case Kind::kLine:
                cairo_move_to(cr, r.x, r.y);
                cairo_line_to(cr, r.GetRight(), r.GetBottom());
                Stroke(cr, o);
                break;
            case Kind::kGradient:
                cairo_save(cr);
                cairo_translate(cr, r.x, r.y);
                cairo_scale(cr, r.width / 100, 1);
                cairo_rectangle(cr, 0, 0, 100, r.height);
                cairo_set_source(cr, inGradient);
                cairo_fill(cr);
                cairo_restore(cr);
                break;
            case Kind::kImage:
                cairo_save(cr);
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                cairo_clip(cr);
                cairo_translate(cr, r.x, r.y);
                cairo_scale(cr, r.width / 64, r.height / 64);
                cairo_set_source_surface(cr, inImage, 0, 0);
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                break;
        }
    }
}

VRefPtr<VGraphicPattern> MakeGradient()
{
    VRefPtr<VGraphicPattern> gradient = VGraphicPattern::CreateLinearGradient({0, 0}, {100, 0});
    gradient->AddColorStop(0, VColor(255, 0, 0));
    gradient->AddColorStop(0.5, VColor(255, 255, 0, 200));
    gradient->AddColorStop(1, VColor(0, 0, 255));
    return gradient;
}

void BM_SceneThroughGraphicContext(benchmark::State& state)
{
    const std::vector<Object> scene = MakeScene();
    cairo_surface_t* image = MakeImage();
    VRefPtr<VGraphicPattern> gradient = MakeGradient();
    VImageGraphicContext gc(kWidth, kHeight);
    for (auto _ : state) {
        DrawWithContext(gc, scene, *gradient, image);
        cairo_surface_flush(gc.GetSurface());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_SceneThroughGraphicContext)->Unit(benchmark::kMillisecond);

void BM_SceneWithPlainCairo(benchmark::State& state)
{
    const std::vector<Object> scene = MakeScene();
    cairo_surface_t* image = MakeImage();
    VRefPtr<VGraphicPattern> gradient = MakeGradient();   // the same cairo pattern
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        DrawWithCairo(cr, scene, gradient->GetCairoPattern(), image);
        cairo_surface_flush(surface);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_SceneWithPlainCairo)->Unit(benchmark::kMillisecond);

}  // namespace
