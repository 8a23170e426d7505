// bench-libs: platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO
// One test scene of 300 objects (rectangles, round rectangles, ovals,
// lines, gradients, images drawn through DrawSurface, pictures drawn with
// their draw settings, and a label of a few words in DejaVu Sans 12 every
// tenth object) drawn into a 1440 x 900 image, through the graphic context
// and with plain cairo and pangocairo calls in the same run; each reports
// frames per second. The context's goal: at most 1.3 times the plain time.
// With the argument 1 only the scene's labels are drawn (over the white
// ground), to see the text path on its own.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"

namespace {

using namespace ovak;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kObjects = 300;

// Every tenth object is a text; the others take the shape kinds in turn.
enum class Kind {
    kFillRect,
    kFrameRect,
    kFillRound,
    kFrameRound,
    kFillOval,
    kFrameOval,
    kLine,
    kGradient,
    kImage,
    kPicture,
    kText
};
// Kind(n % 10) gives only the ten kinds from kFillRect to kPicture, which works because kText
// stands last in the enum. A new shape kind has to go before kText and be counted here.
constexpr int kShapeKinds = 10;

// One drawing step for both sides. The label and utf8 fields stay empty unless the kind is kText.
struct Object {
    Kind kind;
    VRect rect;
    VColor color;
    double width;
    VString label;       // of a text: for the context
    std::string utf8;    // the same label for pango
};

// The scene, the same at every run: a fixed pseudo-random sequence.
// The whole scene, or with inTextsOnly its labels alone.
std::vector<Object> MakeScene(bool inTextsOnly = false)
{
    // The unsigned arithmetic wraps at 32 bits by definition, so the sequence is repeatable. The
    // low bits of such a generator repeat after short periods, which is why next drops eight of
    // them before taking the remainder. Its results run from 0 to inRange - 1, and inRange must
    // not be 0.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t inRange) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % inRange;
    };
    static const char* const kWords[] = {"Name", "Total", "Invoice", "of the", "customer", "date", "Amount", "due"};
    std::vector<Object> scene;
    int shapes = 0;
    for (int i = 0; i < kObjects; ++i) {
        Object o;
        // The counter shapes moves on only for objects that are not texts, so no shape kind is
        // lost to a label. Object 8 is a kImage, object 9 a text, object 10 a kPicture and object
        // 11 starts again at kFillRect. The 300 objects come to 30 texts and 27 of each shape
        // kind.
        o.kind = i % 10 == 9 ? Kind::kText : Kind(shapes++ % kShapeKinds);
        // Braces evaluate their elements from left to right, so x, y, width and height take their
        // numbers in that order. An object lies wholly inside the image: x is at most 1319 and the
        // width at most 119, which ends at 1438 of 1440; downwards it is 779 + 119 = 898 of 900.
        o.rect = {double(next(kWidth - 120)), double(next(kHeight - 120)), 20.0 + next(100), 20.0 + next(100)};
        // Alpha runs from 128 to 255, so objects are mostly blended with what lies below them and
        // none is invisible.
        o.color = VColor(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(128 + next(128)));
        o.width = 1 + next(4);
        if (o.kind == Kind::kText) {
            for (int w = 0; w < 3; ++w)
                o.utf8 += std::string(w > 0 ? " " : "") + kWords[next(8)];
            // The object's index makes each label of a scene different from the others, even where
            // the same three words come up.
            o.utf8 += " " + std::to_string(i);
            o.label = VString(o.utf8.c_str());
        }
        // The filter comes after all the random numbers of the object are drawn. The scene of
        // labels alone therefore has the same 30 labels, at the same places and in the same
        // colors, as the whole scene.
        if (!inTextsOnly || o.kind == Kind::kText)
            scene.push_back(o);
    }
    return scene;
}

// A 64 x 64 image to draw scaled, made once.
cairo_surface_t* MakeImage()
{
    // The caller owns the returned surface and has to destroy it, as the destructor of Resources
    // does. Destroying the cairo context below drops only the context's own reference.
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

// A picture of 48 x 32 pixels (PNG), decoded before the timing starts.
VRefPtr<VPictureData> MakePicture()
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 32);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 0.8, 0.3, 0.2);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.6, 0.3);
    cairo_rectangle(cr, 8, 8, 32, 16);
    cairo_fill(cr);
    cairo_destroy(cr);
    VRefPtr<VPictureData> picture;
    // A result other than 0 counts as failure and leaves a null picture, which both benchmarks
    // test before they draw.
    if (VPictureData::CreateFromImage(image, picture) != 0)
        picture = nullptr;
    cairo_surface_destroy(image);
    if (picture) {
        // Asking for the surface here brings the decoding forward and also shows whether it works:
        // a picture without a surface is given back as null. The reference obtained is released at
        // once.
        cairo_surface_t* decoded = picture->RetainSurface();
        if (decoded == nullptr)
            return nullptr;
        cairo_surface_destroy(decoded);
    }
    return picture;
}

// What a benchmark needs besides the scene, made before its timed loop. It owns the image surface,
// so it can't be copied: two copies would destroy the same surface twice. The picture and the font
// may be null after construction, and the user has to test for that.
struct Resources {
    VRefPtr<VGraphicPattern> gradient;
    cairo_surface_t* image = nullptr;
    VRefPtr<VPictureData> picture;
    VRefPtr<VFont> font;
    VPictureDrawSettings pictureSettings;

    Resources()
        : gradient(MakeGradientPattern()),
          image(MakeImage()),
          picture(MakePicture()),
          font(AdoptRef(VFontMgr::RetainFont(VString("DejaVu Sans"), kFontFaceNormal, 12)))
    {
        pictureSettings.fDisplayMode = kPictureScaledToFit;
    }
    ~Resources() { cairo_surface_destroy(image); }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    static VRefPtr<VGraphicPattern> MakeGradientPattern();
};

// Not inlined, so that a profiler shows one frame of each side.
[[gnu::noinline]] void DrawWithContext(VGraphicContext& gc, const std::vector<Object>& inScene, const Resources& inResources)
{
    // The gradient, and for picture objects the picture, are used without a null test, so the
    // caller must have checked its Resources first.
    const VGraphicPattern& gradient = *inResources.gradient;
    cairo_surface_t* image = inResources.image;
    gc.SetFont(inResources.font.Get());
    // The opaque white ground covers the whole image, so a frame does not build up on the one
    // before it.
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
                // Save and restore keep the shift, the scale and the pattern to this one object;
                // without them the following objects would land in the wrong place. The gradient
                // is defined from x = 0 to 100, so the axes are fitted to the object instead: for
                // a width of 50 the scale is 0.5 and the 100 units cover 50 pixels. The height is
                // not scaled.
                gc.SaveContext();
                gc.Translate(o.rect.x, o.rect.y);
                gc.Scale(o.rect.width / 100, 1);
                gc.SetFillPattern(&gradient);
                gc.FillRect({0, 0, 100, o.rect.height});
                (void)gc.RestoreContext();
                break;
            case Kind::kImage: gc.DrawSurface(image, {0, 0, 64, 64}, o.rect); break;
            case Kind::kPicture: inResources.picture->Draw(gc, o.rect, &inResources.pictureSettings); break;
            case Kind::kText:
                gc.SetTextColor(o.color);
                gc.DrawText(o.label, {o.rect.x, o.rect.y});
                break;
        }
    }
}

// The same scene as a cairo programmer would draw it by hand.
void RoundRectPath(cairo_t* cr, const VRect& r, double inOval)
{
    // inOval is the full width and height of the corner oval, so 16 gives radii of 8. It is
    // limited to the rectangle's size, so that the corners of a narrow one meet and do not
    // overlap: a width of 10 gives rx = 5.
    const double rx = std::min(inOval, r.width) / 2, ry = std::min(inOval, r.height) / 2;
    const double half = std::numbers::pi / 2;
    // The center of each corner's oval and the angle where its quarter begins. With y pointing
    // down, the angles grow clockwise on the screen, so the order is top right, bottom right,
    // bottom left, top left.
    struct Corner {
        double cx, cy, from;
    } corners[] = {
        {r.GetRight() - rx, r.y + ry, -half},
        {r.GetRight() - rx, r.GetBottom() - ry, 0},
        {r.x + rx, r.GetBottom() - ry, half},
        {r.x + rx, r.y + ry, 2 * half},
    };
    // cairo_arc draws a line from the current point to the start of its arc, which makes three of
    // the straight sides. The restore changes the axes back but leaves the path as it is, so a
    // later stroke has a pen of even width instead of one stretched by rx and ry.
    for (const Corner& c : corners) {
        cairo_save(cr);
        cairo_translate(cr, c.cx, c.cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, c.from, c.from + half);
        cairo_restore(cr);
    }
    // The last arc ends at the left end of the top side; closing the path draws that side.
    cairo_close_path(cr);
}

// A unit circle stretched to the rectangle. Neither side may be 0, because a scale of 0 puts the
// cairo context into an error state; the scene's sides are at least 20. The path has to be empty
// on entry, or the arc is joined to the old current point by a line.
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
    // The division is by 255.0 to stay in floating point: an alpha of 128 becomes about 0.502,
    // where an integer division would give 0.
    cairo_set_source_rgba(cr, c.GetRed() / 255.0, c.GetGreen() / 255.0, c.GetBlue() / 255.0, c.GetAlpha() / 255.0);
}

// Expects the path to be built already; cairo_stroke uses it up.
void Stroke(cairo_t* cr, const Object& o)
{
    Source(cr, o.color);
    cairo_set_line_width(cr, o.width);
    cairo_stroke(cr);
}

// What the plain side draws with: the gradient's cairo pattern, the image,
// the picture's decoded surface, and a pango context on the cairo context
// with the text engine's resolution and font options.
struct PlainResources {
    // The gradient and the image are borrowed: the destructor releases only the picture surface,
    // which was retained, and the two pango objects. The Resources passed in must therefore live
    // longer than this object.
    cairo_pattern_t* gradient;
    cairo_surface_t* image;
    cairo_surface_t* picture;
    int pictureWidth, pictureHeight;
    PangoContext* pango;
    PangoFontDescription* font;

    PlainResources(cairo_t* cr, const Resources& inResources)
        : gradient(inResources.gradient->GetCairoPattern()),
          image(inResources.image),
          picture(inResources.picture->RetainSurface()),
          pictureWidth(inResources.picture->GetWidth()),
          pictureHeight(inResources.picture->GetHeight()),
          pango(pango_cairo_create_context(cr)),
          font(pango_font_description_from_string("DejaVu Sans 12"))
    {
        // At 72 dots per inch a point is a pixel, so the 12 point font is 12 pixels high. Pango's
        // usual 96 would make it 16 and the two sides would draw text of different sizes.
        pango_cairo_context_set_resolution(pango, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(pango, options);
        cairo_font_options_destroy(options);
        // Together with the metrics hinting switched off above, this lets glyphs stand at
        // fractions of a pixel.
        pango_context_set_round_glyph_positions(pango, FALSE);
    }
    ~PlainResources()
    {
        pango_font_description_free(font);
        g_object_unref(pango);
        cairo_surface_destroy(picture);
    }
    PlainResources(const PlainResources&) = delete;
    PlainResources& operator=(const PlainResources&) = delete;
};

void PaintScaled(cairo_t* cr, cairo_surface_t* inImage, double inWidth, double inHeight, const VRect& r)
{
    // The clip is set before the axes change, so it is the target rectangle in the scene's
    // coordinates. It is needed because cairo_paint fills everything it may, and the padded
    // pattern has no end. A 64 pixel image in a rectangle 32 wide gets a scale of 0.5.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    cairo_translate(cr, r.x, r.y);
    cairo_scale(cr, r.width / inWidth, r.height / inHeight);
    cairo_set_source_surface(cr, inImage, 0, 0);
    // Extend and filter belong to the source pattern, which the line above has just created, so
    // they can't be set earlier. Padding repeats the edge pixels; without it the filter would mix
    // the border with transparent surroundings.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

[[gnu::noinline]] void DrawWithCairo(cairo_t* cr, const std::vector<Object>& inScene, const PlainResources& inResources)
{
    cairo_pattern_t* gradient = inResources.gradient;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Object& o : inScene) {
        const VRect& r = o.rect;
        // A text leaves a current point behind, and an arc after it would be joined to that point
        // by a line. Each object therefore starts with an empty path.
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
                // The same fitting of axes as on the context's side, with the same gradient
                // pattern.
                cairo_save(cr);
                cairo_translate(cr, r.x, r.y);
                cairo_scale(cr, r.width / 100, 1);
                cairo_rectangle(cr, 0, 0, 100, r.height);
                cairo_set_source(cr, gradient);
                cairo_fill(cr);
                cairo_restore(cr);
                break;
            case Kind::kImage: PaintScaled(cr, inResources.image, 64, 64, r); break;
            case Kind::kPicture:
                PaintScaled(cr, inResources.picture, inResources.pictureWidth, inResources.pictureHeight, r);
                break;
            case Kind::kText: {
                // A label from its baseline's left end, as DrawText places it.
                PangoLayout* layout = pango_layout_new(inResources.pango);
                pango_layout_set_font_description(layout, inResources.font);
                // The length is in bytes, not in characters.
                pango_layout_set_text(layout, o.utf8.data(), int(o.utf8.size()));
                Source(cr, o.color);
                // Pango places a layout by its top left corner, so the baseline's distance is
                // taken off y. It comes in units of 1/1024 pixel: a baseline of 11264 is 11
                // pixels, and a label at y = 200 starts at 189.
                cairo_move_to(cr, r.x, r.y - double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
                pango_cairo_show_layout(cr, layout);
                // The layout is made and released for each label in each frame, so shaping the
                // text is part of the plain time.
                g_object_unref(layout);
                break;
            }
        }
    }
}

VRefPtr<VGraphicPattern> Resources::MakeGradientPattern()
{
    // The 100 units are the width that both drawing functions scale to the object's width.
    VRefPtr<VGraphicPattern> gradient = VGraphicPattern::CreateLinearGradient({0, 0}, {100, 0});
    gradient->AddColorStop(0, VColor(255, 0, 0));
    // The middle stop is partly transparent, so the gradient has to be blended too.
    gradient->AddColorStop(0.5, VColor(255, 255, 0, 200));
    gradient->AddColorStop(1, VColor(0, 0, 255));
    return gradient;
}

void BM_SceneThroughGraphicContext(benchmark::State& state)
{
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    // The registered arguments 0 and 1 arrive here: 0 gives the whole scene, 1 the labels alone.
    const std::vector<Object> scene = MakeScene(state.range(0) != 0);
    Resources resources;
    if (!resources.picture || !resources.font) {
        state.SkipWithError("the picture or the font could not be made");
        return;
    }
    VImageGraphicContext gc(kWidth, kHeight);
    DrawWithContext(gc, scene, resources);   // once untimed: fonts and glyph caches filled
    for (auto _ : state) {
        DrawWithContext(gc, scene, resources);
        // The flush completes any drawing still pending on the surface, so that its time is
        // counted in the frame it belongs to.
        cairo_surface_flush(gc.GetSurface());
    }
    // As a rate, the number of frames is divided by the measured time when the result is reported.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SceneThroughGraphicContext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SceneWithPlainCairo(benchmark::State& state)
{
    // The text engine makes the bundled font configuration fontconfig's
    // current one, so that pango's own font map below finds the same fonts.
    if (!VFontMgr::IsConfigured()) {
        state.SkipWithError("the bundled font configuration was not read");
        return;
    }
    const std::vector<Object> scene = MakeScene(state.range(0) != 0);
    Resources resources;   // the same gradient, image and picture
    // The font of Resources is not tested here, because this side draws its text with pango's own
    // description.
    if (!resources.picture) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    {
        // The inner block ends the life of the pango context and the retained picture before the
        // cairo context and the surface are destroyed below.
        PlainResources plain(cr, resources);
        DrawWithCairo(cr, scene, plain);   // once untimed, as the other side
        for (auto _ : state) {
            DrawWithCairo(cr, scene, plain);
            cairo_surface_flush(surface);
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_SceneWithPlainCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
