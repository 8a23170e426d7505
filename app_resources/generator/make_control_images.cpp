// Writes the control images of the application's resources, drawn with
// cairo at build time: the chasing-arrow animations of indeterminate
// progress indicators ("Images/Common/chasing16.png", "chasing32.png" and
// their "_dark" forms, the frames side by side) and the colour swatches
// of the colour menus ("Images/Colors/FrontColor_N.png" and "Color_N.png",
// N from 0 to 17), and the row icons of the outline control
// ("Images/WatchIcons/Watch_N.png", "Images/ObjectIcons/Icon_N.png"). Usage: make_control_images <output folder>.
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
    return ok ? 0 : 1;
}
