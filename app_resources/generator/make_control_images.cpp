// Writes the control images of the application's resources, drawn with
// cairo at build time: the chasing-arrow animations of indeterminate
// progress indicators ("Images/Common/chasing16.png", "chasing32.png" and
// their "_dark" forms, the frames side by side) and the colour swatches
// of the colour menus ("Images/Colors/FrontColor_N.png" and "Color_N.png",
// N from 0 to 17), and the row icons of the outline control
// ("Images/WatchIcons/Watch_N.png", "Images/ObjectIcons/Icon_N.png"), the
// light grey picture buttons of generated forms ("Images/Buttons/
// LightGrey/<action>.png", four 32 x 32 states stacked: normal, pressed,
// rolled over, disabled) and the band and header strips behind generated
// forms ("Images/Buttons/Common/PICT_2024.png", "PICT_2025.png",
// "PICT_2082.png"). Usage: make_control_images <output folder>.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kFrames = 12;

// The swatch colours, by number.
constexpr unsigned kSwatches[18] = {
    0x000000, 0xFFFFFF, 0xDD0806, 0x1FB714, 0x0000D4, 0x02ABEA, 0xF20884, 0xFCF305, 0x808080,
    0xC0C0C0, 0xFF6403, 0x4700A5, 0x006411, 0x562C05, 0x90713A, 0x404040, 0xFFC0CB, 0x00FFFF,
};

bool Write(cairo_surface_t* inSurface, const std::filesystem::path& inPath)
{
    const bool ok = cairo_surface_write_to_png(inSurface, inPath.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        std::fprintf(stderr, "make_control_images: cannot write %s\n", inPath.c_str());
    return ok;
}

// kFrames frames of inSize side by side: twelve spokes, the lit one
// turning a twelfth of a turn each frame, the others fading behind it.
bool ChasingArrows(const std::filesystem::path& inPath, int inSize, bool inDark)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inSize * kFrames, inSize);
    cairo_t* cr = cairo_create(surface);
    const double grey = inDark ? 1.0 : 0.0;
    const double c = inSize / 2.0, inner = inSize * 0.22, outer = inSize * 0.45;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.5, inSize / 10.0));
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int spoke = 0; spoke < kFrames; ++spoke) {
            const double angle = 2 * M_PI * spoke / kFrames - M_PI / 2;
            const int age = (frame - spoke + kFrames) % kFrames;   // 0: the lit spoke
            cairo_set_source_rgba(cr, grey, grey, grey, 0.85 - 0.06 * age);
            cairo_move_to(cr, frame * inSize + c + inner * std::cos(angle), c + inner * std::sin(angle));
            cairo_line_to(cr, frame * inSize + c + outer * std::cos(angle), c + outer * std::sin(angle));
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// A 16 x 16 swatch: the whole square in the colour (Color_N), or a letter
// bar of the colour under a framed white square (FrontColor_N).
bool Swatch(const std::filesystem::path& inPath, unsigned inRGB, bool inFront)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    const double r = ((inRGB >> 16) & 0xFF) / 255.0, g = ((inRGB >> 8) & 0xFF) / 255.0, b = (inRGB & 0xFF) / 255.0;
    cairo_set_line_width(cr, 1);
    if (inFront) {
        cairo_rectangle(cr, 0.5, 0.5, 15, 15);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_stroke(cr);
        cairo_rectangle(cr, 2, 10, 12, 4);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill(cr);
        // The letter's two strokes and its bar, above the colour.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 4.5, 9);
        cairo_line_to(cr, 8, 2.5);
        cairo_line_to(cr, 11.5, 9);
        cairo_move_to(cr, 6, 6.5);
        cairo_line_to(cr, 10, 6.5);
        cairo_stroke(cr);
    } else {
        cairo_rectangle(cr, 0.5, 0.5, 15, 15);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// A 16 x 16 icon of the outline control's rows: a rounded square in a
// colour of its own number, with a white dot (watch icons) or a white
// diamond (object icons).
bool OutlineIcon(const std::filesystem::path& inPath, int inNumber, bool inWatch)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    const unsigned rgb = kSwatches[2 + unsigned(inNumber) % 16];
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 12.5, 3.5, 2.5, -M_PI / 2, 0);
    cairo_arc(cr, 12.5, 12.5, 2.5, 0, M_PI / 2);
    cairo_arc(cr, 3.5, 12.5, 2.5, M_PI / 2, M_PI);
    cairo_arc(cr, 3.5, 3.5, 2.5, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (inWatch) {
        cairo_arc(cr, 8, 8, 3, 0, 2 * M_PI);
    } else {
        cairo_move_to(cr, 8, 4);
        cairo_line_to(cr, 12, 8);
        cairo_line_to(cr, 8, 12);
        cairo_line_to(cr, 4, 8);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// The glyph a picture button shows.
enum class Glyph {
    kFirst,
    kPrevious,
    kNext,
    kLast,
    kPreviousPage,
    kNextPage,
    kFirstPage,
    kLastPage,
    kMinus,
    kPlus,
    kCross,
    kCheck,
    kTrash,
    kAll,
    kSubset,
    kReport,
    kLabel,
    kPrint,
    kQuery,
    kDone,
    kOrderBy,
    kDeleteSelection
};

void Triangle(cairo_t* cr, double inX, double inY, double inSize, bool inLeft)
{
    const double dx = inLeft ? -inSize : inSize;
    cairo_move_to(cr, inX, inY - inSize);
    cairo_line_to(cr, inX + dx, inY);
    cairo_line_to(cr, inX, inY + inSize);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void DrawGlyph(cairo_t* cr, Glyph inGlyph)
{
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto page = [cr] {
        cairo_set_line_width(cr, 1.5);
        cairo_rectangle(cr, 9.5, 7.5, 13, 17);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.5);
    };
    switch (inGlyph) {
        case Glyph::kFirst:
            cairo_rectangle(cr, 8, 10, 2.5, 12);
            cairo_fill(cr);
            Triangle(cr, 17, 16, 6, true);
            Triangle(cr, 23, 16, 6, true);
            break;
        case Glyph::kPrevious:
            Triangle(cr, 19, 16, 7, true);
            break;
        case Glyph::kNext:
            Triangle(cr, 13, 16, 7, false);
            break;
        case Glyph::kLast:
            Triangle(cr, 9, 16, 6, false);
            Triangle(cr, 15, 16, 6, false);
            cairo_rectangle(cr, 21.5, 10, 2.5, 12);
            cairo_fill(cr);
            break;
        case Glyph::kPreviousPage:
        case Glyph::kNextPage:
        case Glyph::kFirstPage:
        case Glyph::kLastPage:
            page();
            Triangle(cr, inGlyph == Glyph::kPreviousPage || inGlyph == Glyph::kFirstPage ? 18 : 14, 16, 4,
                     inGlyph == Glyph::kPreviousPage || inGlyph == Glyph::kFirstPage);
            if (inGlyph == Glyph::kFirstPage)
                cairo_rectangle(cr, 12, 12, 1.5, 8);
            if (inGlyph == Glyph::kLastPage)
                cairo_rectangle(cr, 18.5, 12, 1.5, 8);
            cairo_fill(cr);
            break;
        case Glyph::kMinus:
            cairo_move_to(cr, 9, 16);
            cairo_line_to(cr, 23, 16);
            cairo_stroke(cr);
            break;
        case Glyph::kPlus:
            cairo_move_to(cr, 9, 16);
            cairo_line_to(cr, 23, 16);
            cairo_move_to(cr, 16, 9);
            cairo_line_to(cr, 16, 23);
            cairo_stroke(cr);
            break;
        case Glyph::kCross:
        case Glyph::kDeleteSelection:
            if (inGlyph == Glyph::kDeleteSelection) {
                cairo_set_line_width(cr, 1.5);
                for (double y : {9.5, 14.5, 19.5, 24.5}) {
                    cairo_move_to(cr, 7, y);
                    cairo_line_to(cr, 25, y);
                }
                cairo_stroke(cr);
                cairo_set_line_width(cr, 2.5);
            }
            cairo_move_to(cr, 10, 10);
            cairo_line_to(cr, 22, 22);
            cairo_move_to(cr, 22, 10);
            cairo_line_to(cr, 10, 22);
            cairo_stroke(cr);
            break;
        case Glyph::kCheck:
            cairo_move_to(cr, 9, 16);
            cairo_line_to(cr, 14, 21);
            cairo_line_to(cr, 23, 10);
            cairo_stroke(cr);
            break;
        case Glyph::kTrash:
            cairo_set_line_width(cr, 1.5);
            cairo_rectangle(cr, 11.5, 11.5, 9, 12);
            cairo_move_to(cr, 9, 9.5);
            cairo_line_to(cr, 23, 9.5);
            cairo_stroke(cr);
            break;
        case Glyph::kAll:
        case Glyph::kSubset:
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    if (inGlyph == Glyph::kAll || row == column) {
                        cairo_arc(cr, 10 + 6 * column, 10 + 6 * row, 1.8, 0, 2 * M_PI);
                        cairo_fill(cr);
                    }
            break;
        case Glyph::kReport:
        case Glyph::kOrderBy:
            cairo_set_line_width(cr, 2);
            for (int line = 0; line < 4; ++line) {
                const double y = 10.5 + 4 * line;
                cairo_move_to(cr, 9, y);
                cairo_line_to(cr, inGlyph == Glyph::kOrderBy ? 11 + 4 * line : 23, y);
            }
            cairo_stroke(cr);
            break;
        case Glyph::kLabel:
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, 8.5, 11.5);
            cairo_line_to(cr, 19.5, 11.5);
            cairo_line_to(cr, 24.5, 16);
            cairo_line_to(cr, 19.5, 20.5);
            cairo_line_to(cr, 8.5, 20.5);
            cairo_close_path(cr);
            cairo_stroke(cr);
            break;
        case Glyph::kPrint:
            cairo_set_line_width(cr, 1.5);
            cairo_rectangle(cr, 7.5, 13.5, 17, 8);
            cairo_rectangle(cr, 11.5, 8.5, 9, 5);
            cairo_rectangle(cr, 11.5, 19.5, 9, 5);
            cairo_stroke(cr);
            break;
        case Glyph::kQuery:
            cairo_arc(cr, 14, 14, 5, 0, 2 * M_PI);
            cairo_move_to(cr, 18, 18);
            cairo_line_to(cr, 23, 23);
            cairo_stroke(cr);
            break;
        case Glyph::kDone:
            cairo_set_line_width(cr, 1.5);
            cairo_rectangle(cr, 8.5, 8.5, 10, 16);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 2.5);
            cairo_move_to(cr, 14, 16.5);
            cairo_line_to(cr, 22, 16.5);
            cairo_stroke(cr);
            Triangle(cr, 21, 16.5, 3.5, false);
            break;
    }
}

// A picture button: four 32 x 32 states stacked (normal, pressed, rolled
// over, disabled), a light grey rounded square with a dark glyph.
bool PictureButton(const std::filesystem::path& inPath, Glyph inGlyph)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 128);
    cairo_t* cr = cairo_create(surface);
    static const double kFace[4] = {0.90, 0.75, 0.95, 0.92};
    static const double kInk[4] = {0.25, 0.10, 0.20, 0.70};
    for (int state = 0; state < 4; ++state) {
        cairo_save(cr);
        cairo_translate(cr, 0, 32 * state);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 26, 6, 5, -M_PI / 2, 0);
        cairo_arc(cr, 26, 26, 5, 0, M_PI / 2);
        cairo_arc(cr, 6, 26, 5, M_PI / 2, M_PI);
        cairo_arc(cr, 6, 6, 5, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, kFace[state], kFace[state], kFace[state]);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, kInk[state], kInk[state], kInk[state]);
        DrawGlyph(cr, inGlyph);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// A strip behind a band or a row of labels: a vertical grey gradient.
bool Strip(const std::filesystem::path& inPath, int inWidth, int inHeight, double inTop, double inBottom)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, inHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, inTop, inTop, inTop);
    cairo_pattern_add_color_stop_rgb(gradient, 1, inBottom, inBottom, inBottom);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_control_images <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root(argv[1]);
    std::error_code error;
    fs::create_directories(root / "Images" / "Common", error);
    fs::create_directories(root / "Images" / "Colors", error);
    fs::create_directories(root / "Images" / "WatchIcons", error);
    fs::create_directories(root / "Images" / "ObjectIcons", error);
    fs::create_directories(root / "Images" / "Buttons" / "LightGrey", error);
    fs::create_directories(root / "Images" / "Buttons" / "Common", error);
    if (error) {
        std::fprintf(stderr, "make_control_images: cannot make the folders under %s\n", argv[1]);
        return 1;
    }
    bool ok = ChasingArrows(root / "Images/Common/chasing16.png", 16, false);
    ok = ChasingArrows(root / "Images/Common/chasing32.png", 32, false) && ok;
    ok = ChasingArrows(root / "Images/Common/chasing16_dark.png", 16, true) && ok;
    ok = ChasingArrows(root / "Images/Common/chasing32_dark.png", 32, true) && ok;
    for (int n = 0; n < 18; ++n) {
        ok = Swatch(root / ("Images/Colors/FrontColor_" + std::to_string(n) + ".png"), kSwatches[n], true) && ok;
        ok = Swatch(root / ("Images/Colors/Color_" + std::to_string(n) + ".png"), kSwatches[n], false) && ok;
    }
    // The icons of the debugger's outlines: watch icons 851 to 878, object
    // icons by the numbers the explorer and the watch rows use.
    for (int n = 851; n <= 878; ++n)
        ok = OutlineIcon(root / ("Images/WatchIcons/Watch_" + std::to_string(n) + ".png"), n, true) && ok;
    for (int n : {157, 205, 213, 215, 541, 664, 923, 924, 925})
        ok = OutlineIcon(root / ("Images/ObjectIcons/Icon_" + std::to_string(n) + ".png"), n, false) && ok;
    for (int n = 600; n <= 625; ++n)
        ok = OutlineIcon(root / ("Images/ObjectIcons/Icon_" + std::to_string(n) + ".png"), n, false) && ok;
    // The picture buttons of generated forms, named after their actions.
    static const struct {
        const char* name;
        Glyph glyph;
    } kButtons[] = {
        {"FirstRecord", Glyph::kFirst},
        {"PreviousRecord", Glyph::kPrevious},
        {"NextRecord", Glyph::kNext},
        {"LastRecord", Glyph::kLast},
        {"PreviousPage", Glyph::kPreviousPage},
        {"NextPage", Glyph::kNextPage},
        {"FirstPage", Glyph::kFirstPage},
        {"LastPage", Glyph::kLastPage},
        {"DeleteRecord", Glyph::kTrash},
        {"Cancel", Glyph::kCross},
        {"Validate", Glyph::kCheck},
        {"DeleteSubRecord", Glyph::kMinus},
        {"NewSubRecord", Glyph::kPlus},
        {"ShowAll", Glyph::kAll},
        {"ShowSubset", Glyph::kSubset},
        {"Report", Glyph::kReport},
        {"Label", Glyph::kLabel},
        {"Print", Glyph::kPrint},
        {"Query", Glyph::kQuery},
        {"Done", Glyph::kDone},
        {"OrderBy", Glyph::kOrderBy},
        {"DeleteSelection", Glyph::kDeleteSelection},
        {"NewRecord", Glyph::kPlus},
    };
    for (const auto& button : kButtons)
        ok = PictureButton(root / "Images/Buttons/LightGrey" / (std::string(button.name) + ".png"), button.glyph) && ok;
    ok = Strip(root / "Images/Buttons/Common/PICT_2024.png", 16, 16, 0.93, 0.85) && ok;
    ok = Strip(root / "Images/Buttons/Common/PICT_2025.png", 16, 20, 0.97, 0.86) && ok;
    ok = Strip(root / "Images/Buttons/Common/PICT_2082.png", 16, 20, 0.95, 0.88) && ok;
    return ok ? 0 : 1;
}
