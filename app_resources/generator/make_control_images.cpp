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
// "PICT_2082.png"), and the icons of the property lists' themes and object
// kinds ("Images/PropertyList/theme<N>.png", "kind<N>.png"), and the
// form editor's badges ("images/formEditor/badges/<name>.png", 12 pixels
// high), its link badge ("Images/FormEditor/Link.png") and its knobs
// ("Images/FormEditor/Handles/Bullet.png" and the eight building knobs),
// and the pictures of its tool bar's tools ("Images/FormEditor/Tools/
// <name>.png").
// Usage: make_control_images <output folder>.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Serves both as the number of frames across the sheet and as the number of spokes in a frame, so
// the lit spoke comes back to its start exactly when the frames run out. A 16-pixel animation is
// therefore 192 x 16 pixels. Raising it also stretches the fade in ChasingArrows: with 16 steps
// the oldest spoke's opacity, 0.85 - 0.06 * 15, would fall below zero.
constexpr int kFrames = 12;

// The swatch colours, by number.
constexpr unsigned kSwatches[18] = {
    0x000000, 0xFFFFFF, 0xDD0806, 0x1FB714, 0x0000D4, 0x02ABEA, 0xF20884, 0xFCF305, 0x808080,
    0xC0C0C0, 0xFF6403, 0x4700A5, 0x006411, 0x562C05, 0x90713A, 0x404040, 0xFFC0CB, 0x00FFFF,
};

// Saves a finished drawing and reports a failure on stderr, leaving the surface to the caller, who
// destroys it whatever the result. The drawing functions here do not check cairo's status
// themselves: a surface that could not be created is still a valid object carrying an error,
// drawing on it does nothing, and the error comes out here as a failed write.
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
    // A new ARGB32 image starts fully transparent, so whatever is not painted lets the background
    // of the control show through.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inSize * kFrames, inSize);
    cairo_t* cr = cairo_create(surface);
    // Only the shade differs between the two forms: white spokes for the dark one, black for the
    // other. The opacities are the same.
    const double grey = inDark ? 1.0 : 0.0;
    // The spokes run from 22% to 45% of the size, measured from the centre. At 16 pixels that is
    // from 3.52 to 7.2 around the point 8, 8.
    const double c = inSize / 2.0, inner = inSize * 0.22, outer = inSize * 0.45;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The round caps add half the line width to the outer end, so a tenth of the size brings the
    // spoke to 0.45 + 0.05 = half the size, just touching the frame's edge. The minimum of 1.5
    // takes over below 15 pixels, where a cap would reach into the neighbouring frame.
    cairo_set_line_width(cr, std::max(1.5, inSize / 10.0));
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int spoke = 0; spoke < kFrames; ++spoke) {
            // Subtracting a quarter turn puts spoke 0 at the top. As y grows downwards in cairo,
            // larger angles go clockwise, and so does the lit spoke from frame to frame.
            const double angle = 2 * M_PI * spoke / kFrames - M_PI / 2;
            // Adding kFrames keeps the left side of the remainder positive, since in C++ a
            // negative one would give a negative age. In frame 0, spoke 0 has age 0, spoke 11 has
            // (0 - 11 + 12) % 12 = 1, and spoke 1 has age 11.
            const int age = (frame - spoke + kFrames) % kFrames;   // 0: the lit spoke
            // The opacity goes from 0.85 for the lit spoke down to 0.85 - 0.66 = 0.19 for the
            // oldest, so all twelve spokes stay visible.
            cairo_set_source_rgba(cr, grey, grey, grey, 0.85 - 0.06 * age);
            // The frame's offset goes into x alone, which places each frame in its own square of
            // the sheet without changing the transformation.
            cairo_move_to(cr, frame * inSize + c + inner * std::cos(angle), c + inner * std::sin(angle));
            cairo_line_to(cr, frame * inSize + c + outer * std::cos(angle), c + outer * std::sin(angle));
            cairo_stroke(cr);
        }
    }
    // The context holds its own reference to the surface. Dropping it here leaves the function
    // with the last one, which is released after the image has been written.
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
    // Splits 0xRRGGBB into the 0 to 1 components cairo takes. For 0xDD0806 the red is 0xDD / 255,
    // about 0.87, the green 8 / 255 and the blue 6 / 255.
    const double r = ((inRGB >> 16) & 0xFF) / 255.0, g = ((inRGB >> 8) & 0xFF) / 255.0, b = (inRGB & 0xFF) / 255.0;
    cairo_set_line_width(cr, 1);
    if (inFront) {
        // A line is centred on its path, so a 1-pixel frame needs half-pixel coordinates to cover
        // whole pixels: from 0.5 to 15.5 it fills exactly the outermost row and column on each
        // side. The same half pixels recur in the other drawings.
        cairo_rectangle(cr, 0.5, 0.5, 15, 15);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // The path is kept so that the stroke that follows can frame the same square. The fill has
        // to come first, or it would cover the inner half of the frame.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_stroke(cr);
        // The colour bar lies on whole pixels, columns 2 to 13 and rows 10 to 13, inside the frame
        // and below the feet of the letter at y 9.
        cairo_rectangle(cr, 2, 10, 12, 4);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_fill(cr);
        // The letter's two strokes and its bar, above the colour.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 4.5, 9);
        cairo_line_to(cr, 8, 2.5);
        cairo_line_to(cr, 11.5, 9);
        // The crossbar is a separate piece of the same path, so one stroke paints the whole
        // letter. At y 6.5 the legs stand at about x 5.85 and 10.15, which is why the bar goes
        // from 6 to 10.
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
    // The first two swatches, black and white, are passed over: the remainder picks one of entries
    // 2 to 17. Number 851 gives 851 % 16 = 3 and so entry 5, 0x02ABEA. Numbers 16 apart, such as
    // 851 and 867, share a colour.
    const unsigned rgb = kSwatches[2 + unsigned(inNumber) % 16];
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_new_sub_path(cr);
    // Four quarter circles, clockwise from the top right corner. cairo_arc joins the current point
    // to the start of the arc with a straight line, which draws the sides, and closing the path
    // adds the last one. The square covers 1 to 15 in both directions.
    cairo_arc(cr, 12.5, 3.5, 2.5, -M_PI / 2, 0);
    cairo_arc(cr, 12.5, 12.5, 2.5, 0, M_PI / 2);
    cairo_arc(cr, 3.5, 12.5, 2.5, M_PI / 2, M_PI);
    cairo_arc(cr, 3.5, 3.5, 2.5, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The fill of the square has emptied the path, so the dot or diamond starts a new one and is
    // painted by the shared fill below.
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
    // The four page glyphs share one case in DrawGlyph: a page outline with a triangle, and a bar
    // beside it for the first and last page.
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

// Fills a triangle whose upright base stands at inX, centred on inY, and whose tip lies inSize
// away, to the left if inLeft. The fill takes the whole current path, so anything still pending is
// painted with it. A second Triangle further down takes an int direction instead; the type of the
// last argument, true or 1, chooses between the two.
void Triangle(cairo_t* cr, double inX, double inY, double inSize, bool inLeft)
{
    const double dx = inLeft ? -inSize : inSize;
    cairo_move_to(cr, inX, inY - inSize);
    cairo_line_to(cr, inX + dx, inY);
    cairo_line_to(cr, inX, inY + inSize);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Draws in the 32 x 32 square of one button state, with the colour the caller has set. The line
// settings made here are left changed, and PictureButton undoes them with its save and restore.
// The switch has no default, so a new Glyph without a case of its own would leave the button face
// empty.
void DrawGlyph(cairo_t* cr, Glyph inGlyph)
{
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Draws the page outline with a thin pen, then sets the width back to the 2.5 chosen at the
    // start of the function.
    auto page = [cr] {
        cairo_set_line_width(cr, 1.5);
        cairo_rectangle(cr, 9.5, 7.5, 13, 17);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.5);
    };
    switch (inGlyph) {
        case Glyph::kFirst:
            // Bar and triangles are laid end to end: the bar covers 8 to 10.5, the first triangle
            // goes from 17 back to 11 and the second from 23 back to 17.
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
            // The mirror order of the first-record glyph: the triangles reach from 9 to 15 and
            // from 15 to 21, then the bar stands at 21.5 to 24.
            cairo_rectangle(cr, 21.5, 10, 2.5, 12);
            cairo_fill(cr);
            break;
        case Glyph::kPreviousPage:
        case Glyph::kNextPage:
        case Glyph::kFirstPage:
        case Glyph::kLastPage:
            page();
            // Both directions occupy x 14 to 18: the left-pointing triangle has its base at 18,
            // the right-pointing one at 14. That leaves room inside the page, 9.5 to 22.5, for the
            // bar at 12 or at 18.5.
            Triangle(cr, inGlyph == Glyph::kPreviousPage || inGlyph == Glyph::kFirstPage ? 18 : 14, 16, 4,
                     inGlyph == Glyph::kPreviousPage || inGlyph == Glyph::kFirstPage);
            if (inGlyph == Glyph::kFirstPage)
                cairo_rectangle(cr, 12, 12, 1.5, 8);
            if (inGlyph == Glyph::kLastPage)
                cairo_rectangle(cr, 18.5, 12, 1.5, 8);
            // Paints the bar of the first and last page. For the other two the triangle has
            // already emptied the path and this fill does nothing.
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
            // The delete-selection glyph is four thin rows with the cross laid over them. The rows
            // are stroked on their own because a stroke uses a single width for the whole path,
            // and the cross needs 2.5 again.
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
            // Nine dots, 6 pixels apart from 10 to 22. The subset keeps those where row and column
            // are equal, which leaves the three on the diagonal.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    if (inGlyph == Glyph::kAll || row == column) {
                        // Each dot is filled before the next one starts. Left in one path,
                        // cairo_arc would connect the dots with straight lines.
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
                // The report has four equal lines ending at 23. For the sort order the ends move
                // out by 4 a line, to 11, 15, 19 and 23, forming a staircase.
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
            // The circle's edge lies at about 17.5, 17.5 on the diagonal, so the handle starting
            // at 18, 18 meets it. The move_to keeps cairo from drawing a line from the end of the
            // circle.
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
            // The arrowhead overlaps the end of the shaft: its base is at 21, the shaft ends at 22
            // and the tip reaches 24.5, outside the door frame that ends at 18.5.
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
    // Grey levels of the button face and of the glyph, indexed by state in the order normal,
    // pressed, rolled over, disabled. The disabled state is marked mainly by its pale glyph, 0.70
    // on 0.92, and the pressed one by the darker face.
    static const double kFace[4] = {0.90, 0.75, 0.95, 0.92};
    static const double kInk[4] = {0.25, 0.10, 0.20, 0.70};
    for (int state = 0; state < 4; ++state) {
        // The saved state takes back the translation, the colours and the pen changes of
        // DrawGlyph, so each state starts from the same settings and its offset is not added to
        // the previous one.
        cairo_save(cr);
        // Moves the origin to the top of the state's square: state 2, rolled over, begins at y 64.
        // The drawing below can then use the same 0 to 32 coordinates for all four.
        cairo_translate(cr, 0, 32 * state);
        cairo_new_sub_path(cr);
        // The outline runs from 1 to 31 and its 1-pixel stroke from 0.5 to 31.5, so nothing spills
        // into the state above or below.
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
    // The gradient runs from y 0 to the full height at a constant x, so all the pixels of a row
    // have the same grey.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, inHeight);
    cairo_pattern_add_color_stop_rgb(gradient, 0, inTop, inTop, inTop);
    cairo_pattern_add_color_stop_rgb(gradient, 1, inBottom, inBottom, inBottom);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    // The context keeps its own reference to the pattern, so this releases the one held here and
    // the rest goes with the context.
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// ---- The icons of the property lists: 16 x 16, a dark grey drawing on
// no background, one per theme ("Images/PropertyList/theme<N>.png") and
// one per object kind ("kind<N>.png").

// The dotted line of drag and drop and of invisible buttons.
const double kDots[2] = {1.5, 1.5};

// Outline shapes, drawn with the current colour and line width.
void RoundedRect(cairo_t* cr, double inX, double inY, double inW, double inH, double inR)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, inX + inW - inR, inY + inR, inR, -M_PI / 2, 0);
    cairo_arc(cr, inX + inW - inR, inY + inH - inR, inR, 0, M_PI / 2);
    cairo_arc(cr, inX + inR, inY + inH - inR, inR, M_PI / 2, M_PI);
    cairo_arc(cr, inX + inR, inY + inR, inR, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Strokes at once, and cairo_stroke takes the entire current path. A shape still pending when Line
// is called is therefore drawn along with the line; the locks in DrawTheme and DrawTool rely on
// this for the arc of the shackle.
void Line(cairo_t* cr, double inX1, double inY1, double inX2, double inY2)
{
    cairo_move_to(cr, inX1, inY1);
    cairo_line_to(cr, inX2, inY2);
    cairo_stroke(cr);
}

// A small landscape: a sun and a hill, for the picture kinds.
void Landscape(cairo_t* cr, double inX, double inY, double inW, double inH)
{
    cairo_arc(cr, inX + inW * 0.7, inY + inH * 0.3, inH * 0.15, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, inX, inY + inH);
    cairo_line_to(cr, inX + inW * 0.35, inY + inH * 0.45);
    cairo_line_to(cr, inX + inW * 0.6, inY + inH * 0.75);
    cairo_line_to(cr, inX + inW * 0.75, inY + inH * 0.6);
    cairo_line_to(cr, inX + inW, inY + inH);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Lines of text, each a thin bar.
void TextLines(cairo_t* cr, double inX, double inY, double inW, int inCount)
{
    for (int i = 0; i < inCount; ++i)
        cairo_rectangle(cr, inX, inY + 3 * i, i == inCount - 1 ? inW * 0.6 : inW, 1);
    cairo_fill(cr);
}

// Centred on inX, inY, twice as wide as high: with a size of 1.5 at 12.5, 8 it spans x 11 to 14
// and y 7.25 to 8.75.
void DownTriangle(cairo_t* cr, double inX, double inY, double inSize)
{
    cairo_move_to(cr, inX - inSize, inY - inSize / 2);
    cairo_line_to(cr, inX + inSize, inY - inSize / 2);
    cairo_line_to(cr, inX, inY + inSize / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Globe(cairo_t* cr, double inX, double inY, double inR)
{
    cairo_arc(cr, inX, inY, inR, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, inX, inY);
    // The narrow ellipse is the outer circle squeezed to 45% of its width. cairo transforms points
    // as they are added, so the ellipse survives the restore below, while stroking after it keeps
    // the pen round instead of squeezed as well.
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, inR, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    Line(cr, inX - inR, inY, inX + inR, inY);
}

// inX, inY is the left end of the mark. From there it goes down 2.5 and up 5.5, so from 4, 7.5 it
// passes 6.5, 10 and ends at 10.5, 4.5.
void CheckMark(cairo_t* cr, double inX, double inY)
{
    cairo_move_to(cr, inX, inY);
    cairo_line_to(cr, inX + 2.5, inY + 2.5);
    cairo_line_to(cr, inX + 6.5, inY - 3);
    cairo_stroke(cr);
}

// Draws the frame, then the inner separators, one fewer than the columns or rows. With 13 pixels
// and three columns they fall at 4.33 and 8.67 from the left. A count of 1 gives no separator.
void Grid(cairo_t* cr, double inX, double inY, double inW, double inH, int inColumns, int inRows)
{
    cairo_rectangle(cr, inX, inY, inW, inH);
    cairo_stroke(cr);
    for (int c = 1; c < inColumns; ++c)
        Line(cr, inX + inW * c / inColumns, inY, inX + inW * c / inColumns, inY + inH);
    for (int r = 1; r < inRows; ++r)
        Line(cr, inX, inY + inH * r / inRows, inX + inW, inY + inH * r / inRows);
}

// The drawing of a theme: 1 objects, 2 coordinates, 3 text, 4 background
// and border, 5 drag and drop, 6 appearance, 7 events, 8 user locks, 9 and
// 100 the form, 101 the data source.
void DrawTheme(cairo_t* cr, int inTheme)
{
    switch (inTheme) {
        case 1:
            cairo_rectangle(cr, 1.5, 1.5, 9, 9);
            cairo_stroke(cr);
            cairo_rectangle(cr, 6, 6, 9, 9);
            cairo_fill(cr);
            break;
        case 2:
            Line(cr, 2.5, 1, 2.5, 13.5);
            Line(cr, 2, 13.5, 15, 13.5);
            // One loop marks both axes, 3 pixels apart: at x 5, 8, 11 and 14 along the bottom and
            // at y 10.5, 7.5, 4.5 and 1.5 up the side.
            for (int t = 0; t < 4; ++t) {
                Line(cr, 5 + 3 * t, 13.5, 5 + 3 * t, 11.5);
                Line(cr, 2.5, 10.5 - 3 * t, 4.5, 10.5 - 3 * t);
            }
            break;
        case 3:
            cairo_rectangle(cr, 3, 2, 10, 2.5);
            cairo_rectangle(cr, 6.75, 2, 2.5, 12);
            cairo_fill(cr);
            break;
        case 4:
            cairo_rectangle(cr, 1.5, 2.5, 13, 11);
            // The background is the same grey at 35% opacity, and the full grey is then set again
            // for the thick border. The kept path lets both use one rectangle.
            cairo_set_source_rgba(cr, 0.25, 0.25, 0.25, 0.35);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            break;
        case 5:
            cairo_set_dash(cr, kDots, 2, 0);
            cairo_rectangle(cr, 1.5, 1.5, 8, 8);
            cairo_stroke(cr);
            // The dots are for the frame alone; the shaft of the arrow must be solid.
            cairo_set_dash(cr, nullptr, 0, 0);
            Line(cr, 7, 7, 13.5, 13.5);
            cairo_move_to(cr, 15, 15);
            cairo_line_to(cr, 9.5, 14);
            cairo_line_to(cr, 14, 9.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 6:
            cairo_arc(cr, 8, 8, 6.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            // With y downwards the arc goes from the bottom by the left side to the top. The fill
            // closes it with a straight line, which darkens the left half of the circle.
            cairo_arc(cr, 8, 8, 6.5, M_PI / 2, 3 * M_PI / 2);
            cairo_fill(cr);
            break;
        case 7:
            cairo_move_to(cr, 9.5, 0.5);
            cairo_line_to(cr, 3, 9);
            cairo_line_to(cr, 7.5, 9);
            cairo_line_to(cr, 5.5, 15.5);
            cairo_line_to(cr, 13, 6.5);
            cairo_line_to(cr, 8.5, 6.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 8:
            // The end angle is smaller than the start, so cairo adds a full turn and the arc runs
            // from the left over the top to the right. It stays pending until the stroke in the
            // first Line, whose move_to keeps the two pieces apart.
            cairo_arc(cr, 8, 6.5, 3.5, M_PI, 0);
            Line(cr, 4.5, 6.5, 4.5, 8);
            Line(cr, 11.5, 6.5, 11.5, 8);
            cairo_rectangle(cr, 2.5, 7.5, 11, 7.5);
            cairo_fill(cr);
            break;
        case 101:
            cairo_save(cr);
            cairo_translate(cr, 8, 3.5);
            cairo_scale(cr, 1, 0.4);
            cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
            Line(cr, 2, 3.5, 2, 12.5);
            Line(cr, 14, 3.5, 14, 12.5);
            cairo_save(cr);
            cairo_translate(cr, 8, 12.5);
            cairo_scale(cr, 1, 0.4);
            // Half a turn from 0 gives the lower, front edge of the drum's base; its hidden back
            // edge is left out.
            cairo_arc(cr, 0, 0, 6, 0, M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
            break;
        default:   // the form: a window with its title bar
            cairo_rectangle(cr, 1.5, 2.5, 13, 11);
            cairo_stroke(cr);
            cairo_rectangle(cr, 1.5, 2.5, 13, 3);
            cairo_fill(cr);
            break;
    }
}

// The drawing of an object kind, by the kinds' numbers of the forms.
void DrawKind(cairo_t* cr, int inKind)
{
    switch (inKind) {
        case 1:   // rectangle
            cairo_rectangle(cr, 1.5, 3.5, 13, 9);
            cairo_stroke(cr);
            break;
        case 2:   // rounded rectangle
            RoundedRect(cr, 1.5, 3.5, 13, 9, 3);
            cairo_stroke(cr);
            break;
        case 3:   // oval
            cairo_save(cr);
            cairo_translate(cr, 8, 8);
            cairo_scale(cr, 1, 0.7);
            cairo_arc(cr, 0, 0, 6.5, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
            break;
        case 4:   // line
            Line(cr, 2, 14, 14, 2);
            break;
        case 5:   // static picture
        case 6:   // library picture
            cairo_rectangle(cr, 1.5, 2.5, 13, 11);
            cairo_stroke(cr);
            Landscape(cr, 2, 5, 12, 8);
            // The library picture is the static one plus a filled square in the top right corner.
            if (inKind == 6) {
                cairo_rectangle(cr, 11, 0, 5, 5);
                cairo_fill(cr);
            }
            break;
        case 7:   // static text
            TextLines(cr, 2, 4, 12, 3);
            break;
        case 8:   // group box
            cairo_move_to(cr, 5, 4.5);
            cairo_line_to(cr, 1.5, 4.5);
            cairo_line_to(cr, 1.5, 14.5);
            cairo_line_to(cr, 14.5, 14.5);
            cairo_line_to(cr, 14.5, 4.5);
            cairo_line_to(cr, 11, 4.5);
            cairo_stroke(cr);
            cairo_rectangle(cr, 6, 3.5, 4, 1.5);
            cairo_fill(cr);
            break;
        case 9:    // matrix
        case 43:   // spreadsheet
            // Both are three columns wide. The matrix has three rows and the spreadsheet four.
            Grid(cr, 1.5, 1.5, 13, 13, 3, inKind == 9 ? 3 : 4);
            break;
        case 10:   // group
            cairo_rectangle(cr, 1.5, 1.5, 8, 8);
            cairo_stroke(cr);
            cairo_rectangle(cr, 6.5, 6.5, 8, 8);
            cairo_stroke(cr);
            break;
        case 11:   // subform: a small form, its title band filled, in a frame
            cairo_rectangle(cr, 0.5, 0.5, 15, 15);
            cairo_stroke(cr);
            cairo_rectangle(cr, 3.5, 4.5, 9, 8);
            cairo_stroke(cr);
            cairo_rectangle(cr, 3, 4, 10, 3);
            cairo_fill(cr);
            break;
        case 37:   // list box
        case 26:   // hierarchical list
            cairo_rectangle(cr, 1.5, 1.5, 13, 13);
            cairo_stroke(cr);
            if (inKind == 26) {
                Line(cr, 4.5, 4, 4.5, 12);
                for (int r = 0; r < 3; ++r)
                    Line(cr, 4.5, 5 + 3 * r, 12, 5 + 3 * r);
            } else {
                // Three separators divide the 13-pixel height into four rows of 3.25, at y 4.75, 8
                // and 11.25.
                for (int r = 1; r < 4; ++r)
                    Line(cr, 1.5, 1.5 + 3.25 * r, 14.5, 1.5 + 3.25 * r);
                if (inKind == 37)
                    Line(cr, 7, 1.5, 7, 14.5);
            }
            break;
        case 12:   // field
        case 13:   // input
        case 40:   // variable
            cairo_rectangle(cr, 1.5, 4.5, 13, 7);
            cairo_stroke(cr);
            if (inKind == 12) {
                TextLines(cr, 3.5, 6.5, 7, 2);
            } else if (inKind == 13) {
                Line(cr, 4.5, 6, 4.5, 10);
            } else {
                Line(cr, 5, 6, 8, 10);
                Line(cr, 8, 6, 5, 10);
            }
            break;
        case 14:   // button
        case 15:   // 3D button
        case 17:   // highlight button
        case 18:   // picture button
            // The 3D button first gets a solid shape 1.5 pixels lower and further right. The face
            // drawn next covers most of it, and what remains looks like a shadow.
            if (inKind == 15) {
                RoundedRect(cr, 2.5, 4.5, 13, 9, 3);
                cairo_fill(cr);
            }
            RoundedRect(cr, 1, 3, 13, 9, 3);
            // The face is filled with white to hide the shadow beneath it; kind 17 gets the same
            // white face without a shadow. Grey is then set again for the outline. Kinds 14 and 18
            // keep a transparent face.
            if (inKind == 15 || inKind == 17) {
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            }
            cairo_stroke(cr);
            if (inKind == 18)
                Landscape(cr, 4, 5, 7, 5);
            else if (inKind == 14)
                cairo_rectangle(cr, 4.5, 7, 6, 1);
            // Paints the label bar of the plain button. For the others the path is already empty
            // here, since the outline was stroked and Landscape fills its own shapes.
            cairo_fill(cr);
            break;
        case 16:   // invisible button
            cairo_set_dash(cr, kDots, 2, 0);
            RoundedRect(cr, 1.5, 3.5, 13, 9, 3);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            break;
        case 19:   // button grid
            for (int c = 0; c < 2; ++c)
                for (int r = 0; r < 2; ++r) {
                    // Cells 6 pixels wide at a pitch of 7, so the 2 x 2 grid spans 1.5 to 14.5.
                    RoundedRect(cr, 1.5 + 7 * c, 1.5 + 7 * r, 6, 6, 1.5);
                    cairo_stroke(cr);
                }
            break;
        case 20:   // check box
        case 21:   // 3D check box
            // The shadow technique of the 3D button with squares: a dark one shifted by 2 pixels,
            // then a white one at the box's own place, then back to grey for the outline and the
            // check mark.
            if (inKind == 21) {
                cairo_rectangle(cr, 4, 4, 11, 11);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_rectangle(cr, 2, 2, 11, 11);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            }
            cairo_rectangle(cr, 2, 2, 11, 11);
            cairo_stroke(cr);
            CheckMark(cr, 4, 7.5);
            break;
        case 22:   // radio button
        case 23:   // 3D radio button
        case 24:   // picture radio button
            if (inKind == 23) {
                cairo_arc(cr, 9, 9, 6, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_arc(cr, 7.5, 7.5, 6, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            }
            cairo_arc(cr, 7.5, 7.5, 6, 0, 2 * M_PI);
            cairo_stroke(cr);
            // The picture radio button shows the landscape in place of the dot. The fill below is
            // for the dot, and finds an empty path after Landscape.
            if (inKind == 24)
                Landscape(cr, 4, 5, 7, 5);
            else
                cairo_arc(cr, 7.5, 7.5, 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 25:   // scrollable area: rows beside a scroll bar
            cairo_rectangle(cr, 1.5, 1.5, 13, 13);
            cairo_stroke(cr);
            Line(cr, 11, 1.5, 11, 14.5);
            // The row separators stop at x 11, where the scroll bar begins; the filled block is
            // its thumb.
            for (int r = 1; r < 4; ++r)
                Line(cr, 1.5, 1.5 + 3.25 * r, 11, 1.5 + 3.25 * r);
            cairo_rectangle(cr, 11.5, 3, 3, 4);
            cairo_fill(cr);
            break;
        case 33:   // thermometer
            cairo_rectangle(cr, 1.5, 5.5, 13, 5);
            cairo_stroke(cr);
            cairo_rectangle(cr, 1.5, 5.5, 5, 5);
            cairo_fill(cr);
            // The three marks are gathered in one path and filled together, at x 8, 10 and 12, to
            // the right of the filled part that ends at 6.5.
            for (int t = 0; t < 3; ++t)
                cairo_rectangle(cr, 8 + 2 * t, 5.5, 1, 5);
            cairo_fill(cr);
            break;
        case 27:   // combo box
        case 28:   // drop-down list
        case 29:   // picture pop-up menu
        case 30:   // hierarchical pop-up menu
            cairo_rectangle(cr, 1.5, 4.5, 13, 7);
            cairo_stroke(cr);
            // The frame and the down arrow are common to the four kinds. The combo box adds a
            // separator and a line of text, the picture menu a landscape, the hierarchical menu an
            // angled branch, and the drop-down list nothing.
            if (inKind == 27) {
                Line(cr, 10.5, 4.5, 10.5, 11.5);
                TextLines(cr, 3, 7.5, 5, 1);
            } else if (inKind == 29) {
                Landscape(cr, 3, 6, 6, 4);
            } else if (inKind == 30) {
                Line(cr, 3.5, 6.5, 3.5, 9.5);
                Line(cr, 3.5, 9.5, 7.5, 9.5);
            }
            DownTriangle(cr, 12.5, 8, 1.5);
            break;
        case 31:   // tab control
            cairo_move_to(cr, 1.5, 15);
            cairo_line_to(cr, 1.5, 5.5);
            cairo_line_to(cr, 14.5, 5.5);
            cairo_line_to(cr, 14.5, 15);
            cairo_stroke(cr);
            cairo_rectangle(cr, 1.5, 1.5, 6, 4);
            cairo_fill(cr);
            cairo_rectangle(cr, 8.5, 2.5, 5, 3);
            cairo_stroke(cr);
            break;
        case 32:   // dial
            cairo_arc(cr, 8, 10, 6.5, M_PI, 2 * M_PI);
            cairo_stroke(cr);
            Line(cr, 8, 10, 11.5, 5);
            cairo_arc(cr, 8, 10, 1.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 34:   // ruler
            cairo_rectangle(cr, 0.5, 5.5, 15, 5);
            cairo_stroke(cr);
            // Seven ticks 2 pixels apart, from x 2.5 to 14.5. The even ones reach down to 9 and
            // the odd ones to 7.5, giving long and short divisions.
            for (int t = 0; t < 7; ++t)
                Line(cr, 2.5 + 2 * t, 5.5, 2.5 + 2 * t, t % 2 == 0 ? 9 : 7.5);
            break;
        case 35:   // graph
            for (int b = 0; b < 4; ++b) {
                static const double kHeights[4] = {5, 9, 7, 12};
                // y grows downwards, so a bar starts at 14.5 less its height to stand on the base
                // line. The tallest, 12, begins at 2.5.
                cairo_rectangle(cr, 1.5 + 3.5 * b, 14.5 - kHeights[b], 2.5, kHeights[b]);
            }
            cairo_fill(cr);
            Line(cr, 0.5, 14.5, 15.5, 14.5);
            break;
        case 36:   // splitter
            cairo_rectangle(cr, 1.5, 1.5, 13, 13);
            cairo_stroke(cr);
            cairo_rectangle(cr, 7, 1.5, 2, 13);
            cairo_fill(cr);
            break;
        case 38:   // plug-in area: a plug
            cairo_rectangle(cr, 3.5, 6.5, 9, 7);
            cairo_fill(cr);
            cairo_rectangle(cr, 5, 2, 1.5, 4.5);
            cairo_rectangle(cr, 9.5, 2, 1.5, 4.5);
            cairo_fill(cr);
            Line(cr, 8, 13.5, 8, 16);
            break;
        case 39:   // web page
        case 41:   // web area
            if (inKind == 41) {
                cairo_rectangle(cr, 0.5, 0.5, 15, 15);
                cairo_stroke(cr);
            }
            // The web area has a frame around it, so its globe is reduced to a radius of 5,
            // against 6.5 for the web page.
            Globe(cr, 8, 8, inKind == 41 ? 5 : 6.5);
            break;
        case 42:   // styled document area: a page with a folded corner
            cairo_move_to(cr, 2.5, 0.5);
            cairo_line_to(cr, 10, 0.5);
            cairo_line_to(cr, 13.5, 4);
            cairo_line_to(cr, 13.5, 15.5);
            cairo_line_to(cr, 2.5, 15.5);
            cairo_close_path(cr);
            cairo_stroke(cr);
            TextLines(cr, 4.5, 6, 7, 3);
            break;
        case 44:   // stepper: two arrows in a tall box
            RoundedRect(cr, 4.5, 0.5, 7, 15, 2);
            cairo_stroke(cr);
            Line(cr, 4.5, 8, 11.5, 8);
            cairo_move_to(cr, 8, 2.5);
            cairo_line_to(cr, 10, 5.5);
            cairo_line_to(cr, 6, 5.5);
            cairo_close_path(cr);
            cairo_move_to(cr, 8, 13.5);
            cairo_line_to(cr, 10, 10.5);
            cairo_line_to(cr, 6, 10.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case 45:   // spinner: spokes round a centre
            cairo_set_line_width(cr, 1.5);
            for (int spoke = 0; spoke < 8; ++spoke) {
                // Eight spokes at 45 degrees, each from 3 to 7 pixels off the centre, which leaves
                // the middle open.
                const double angle = spoke * M_PI / 4;
                Line(cr, 8 + 3 * std::cos(angle), 8 + 3 * std::sin(angle), 8 + 7 * std::cos(angle),
                     8 + 7 * std::sin(angle));
            }
            cairo_set_line_width(cr, 1);
            break;
        // The plain square for a number without a drawing. Kinds 1 to 45 all have a case, so among
        // the icons main asks for this one serves kind 100.
        default:
            cairo_rectangle(cr, 2.5, 2.5, 11, 11);
            cairo_stroke(cr);
            break;
    }
}

// Prepares the surface and the pen that DrawTheme and DrawKind take for granted, then passes
// inNumber to one of them. The two number ranges overlap, so inTheme decides what a number means:
// 1 is the objects theme or the rectangle kind.
bool PropertyListIcon(const std::filesystem::path& inPath, int inNumber, bool inTheme)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (inTheme)
        DrawTheme(cr, inNumber);
    else
        DrawKind(cr, inNumber);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// ---- The tools of the form editor's tool bar ("Images/FormEditor/Tools/
// <name>.png"), 16 x 16, drawn as the property lists' icons are; the
// drawing tools show the icon of the kind they make ("kind<N>.png").

enum class ToolGlyph {
    kArrow,
    kEntryOrder,
    kHand,
    kZoom,
    kAlignLeft,
    kAlignHCentre,
    kAlignRight,
    kAlignTop,
    kAlignVCentre,
    kAlignBottom,
    kDistributeAcross,
    kDistributeDown,
    kFront,
    kBack,
    kUpOne,
    kBackOne,
    kGroup,
    kUngroup,
    kBadges,
    kRun,
    kLibrary,
    kPreviousPage,
    kNextPage,
    kLock,
    kRevert,
    kSave,
    kView,
    kInsertFields,
    kLayers
};

struct ToolSpec {
    // The file name without its extension, which main adds; the names in BadgeSpec include theirs.
    const char* name;
    ToolGlyph glyph;
};

// A small filled triangle pointing right (inDir 1) or left (-1).
void Triangle(cairo_t* cr, double inX, double inY, double inSize, int inDir)
{
    cairo_move_to(cr, inX, inY - inSize);
    cairo_line_to(cr, inX + inDir * inSize, inY);
    cairo_line_to(cr, inX, inY + inSize);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Two boxes of different sizes against a line: an alignment.
void AlignGlyph(cairo_t* cr, bool inAcross, double inWhere)
{
    // inWhere: 0 the leading edge, 0.5 the centres, 1 the trailing edge.
    const double big = 11, small = 6;
    for (int box = 0; box < 2; ++box) {
        // The leftover length, 11 - 6 = 5 for the small box, is shared out according to inWhere.
        // At 0.5 the offset is 2 + 2.5 = 4.5 and the box covers 5 to 11, centred on 8 like the big
        // one, which covers 2.5 to 13.5.
        const double length = box == 0 ? big : small, offset = 2 + (big - length) * inWhere;
        if (inAcross)
            cairo_rectangle(cr, 2.5 + offset - 2, 2.5 + box * 6, length, 4);
        else
            cairo_rectangle(cr, 2.5 + box * 6, 2.5 + offset - 2, 4, length);
        cairo_fill(cr);
    }
    // The line meets the edge or centre the boxes share: 2.5 for 0, 8 for 0.5 and 13.5 for 1. Its
    // position and the box offsets depend on the same lengths and have to be changed together.
    const double line = 2 + 11 * inWhere + 0.5;
    if (inAcross)
        Line(cr, line, 1, line, 15);
    else
        Line(cr, 1, line, 15, line);
}

// Works with the settings made by ToolIcon, which match those of the property list icons. There is
// no default, so a ToolGlyph added without a case would give a fully transparent icon.
void DrawTool(cairo_t* cr, ToolGlyph inGlyph)
{
    switch (inGlyph) {
        case ToolGlyph::kArrow:
            cairo_move_to(cr, 4, 1.5);
            cairo_line_to(cr, 4, 13);
            cairo_line_to(cr, 6.8, 10.2);
            cairo_line_to(cr, 9, 14.5);
            cairo_line_to(cr, 10.8, 13.6);
            cairo_line_to(cr, 8.6, 9.4);
            cairo_line_to(cr, 12.5, 9.4);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case ToolGlyph::kEntryOrder:
            // Two rows with arrowheads and a slanting line between them trace the path of the
            // entry order: along the top, back to the left, along the bottom.
            Line(cr, 2, 4, 11, 4);
            Triangle(cr, 11, 4, 2.5, 1);
            Line(cr, 13, 6, 4, 12);
            Line(cr, 3, 12, 11, 12);
            Triangle(cr, 11, 12, 2.5, 1);
            break;
        case ToolGlyph::kHand:
            for (int finger = 0; finger < 4; ++finger) {
                const double x = 4.5 + finger * 2.3;
                // The fingers stand 2.3 pixels apart, the two outer ones starting at y 5 and the
                // inner ones at 3. They end at 9, inside the palm drawn next from y 8, so no gap
                // shows.
                Line(cr, x, finger == 0 || finger == 3 ? 5 : 3, x, 9);
            }
            RoundedRect(cr, 3.5, 8, 9, 6.5, 2.5);
            cairo_fill(cr);
            Line(cr, 3.5, 10, 1.5, 7.5);
            break;
        case ToolGlyph::kZoom:
            cairo_set_line_width(cr, 1.5);
            cairo_arc(cr, 6.5, 6.5, 4.5, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 2.5);
            Line(cr, 10, 10, 14.5, 14.5);
            break;
        case ToolGlyph::kAlignLeft:
            AlignGlyph(cr, true, 0);
            break;
        case ToolGlyph::kAlignHCentre:
            AlignGlyph(cr, true, 0.5);
            break;
        case ToolGlyph::kAlignRight:
            AlignGlyph(cr, true, 1);
            break;
        case ToolGlyph::kAlignTop:
            AlignGlyph(cr, false, 0);
            break;
        case ToolGlyph::kAlignVCentre:
            AlignGlyph(cr, false, 0.5);
            break;
        case ToolGlyph::kAlignBottom:
            AlignGlyph(cr, false, 1);
            break;
        case ToolGlyph::kDistributeAcross:
            for (int box = 0; box < 3; ++box)
                cairo_rectangle(cr, 1 + box * 5.2, 4, 3.5, 8);
            cairo_fill(cr);
            Line(cr, 1, 14.5, 15, 14.5);
            break;
        case ToolGlyph::kDistributeDown:
            for (int box = 0; box < 3; ++box)
                cairo_rectangle(cr, 4, 1 + box * 5.2, 8, 3.5);
            cairo_fill(cr);
            Line(cr, 14.5, 1, 14.5, 15);
            break;
        case ToolGlyph::kFront:
        case ToolGlyph::kBack:
        case ToolGlyph::kUpOne:
        case ToolGlyph::kBackOne: {
            // Two overlapping sheets; the filled one is the one moved.
            const bool front = inGlyph == ToolGlyph::kFront || inGlyph == ToolGlyph::kUpOne;
            cairo_rectangle(cr, 1.5, 1.5, 8, 8);
            // The upper left sheet is drawn first, so the second one lies over it where they
            // overlap. Moving to the back fills this sheet; moving to the front leaves it as an
            // outline.
            if (!front)
                cairo_fill(cr);
            else
                cairo_stroke(cr);
            cairo_rectangle(cr, 6.5, 6.5, 8, 8);
            if (front) {
                cairo_fill(cr);
            } else {
                // White covers the corner of the filled sheet beneath, so that it is seen to lie
                // behind. Grey must be set again afterwards for the outline and for the small
                // mark.
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
                cairo_stroke(cr);
            }
            if (inGlyph == ToolGlyph::kUpOne || inGlyph == ToolGlyph::kBackOne) {
                // One step only: a small mark in the free corner.
                cairo_arc(cr, 13, 3, 1.6, 0, 2 * M_PI);
                cairo_fill(cr);
            }
            break;
        }
        case ToolGlyph::kGroup:
        case ToolGlyph::kUngroup:
            cairo_rectangle(cr, 3, 3, 4, 4);
            cairo_rectangle(cr, 9, 9, 4, 4);
            cairo_fill(cr);
            // Both icons show the same two objects. A dotted frame encloses them for grouping, and
            // a diagonal line separates them for ungrouping.
            if (inGlyph == ToolGlyph::kGroup) {
                cairo_set_dash(cr, kDots, 2, 0);
                cairo_rectangle(cr, 0.5, 0.5, 15, 15);
                cairo_stroke(cr);
                cairo_set_dash(cr, nullptr, 0, 0);
            } else {
                Line(cr, 1, 15, 15, 1);
            }
            break;
        case ToolGlyph::kBadges:
            cairo_rectangle(cr, 1.5, 4.5, 10, 8);
            cairo_stroke(cr);
            cairo_arc(cr, 12, 4, 3, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case ToolGlyph::kRun:
            cairo_move_to(cr, 4, 2);
            cairo_line_to(cr, 14, 8);
            cairo_line_to(cr, 4, 14);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case ToolGlyph::kLibrary:
            for (int book = 0; book < 3; ++book)
                cairo_rectangle(cr, 1.5 + book * 4.5, 2.5 + (book == 1 ? 1 : 0), 3, 11 - (book == 1 ? 1 : 0));
            cairo_stroke(cr);
            Line(cr, 0.5, 14.5, 15.5, 14.5);
            break;
        case ToolGlyph::kPreviousPage:
        case ToolGlyph::kNextPage: {
            cairo_rectangle(cr, 3.5, 1.5, 9, 13);
            cairo_stroke(cr);
            const bool next = inGlyph == ToolGlyph::kNextPage;
            // The base moves with the direction so that both triangles fill x 6.5 to 9.5 within
            // the page. The literals 1 and -1 are ints and select the overload with a direction.
            Triangle(cr, next ? 6.5 : 9.5, 8, 3, next ? 1 : -1);
            break;
        }
        case ToolGlyph::kLock:
            cairo_rectangle(cr, 3, 7, 10, 8);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.6);
            // The shackle is left pending and is stroked by the Line that follows, together with
            // its left leg; the final stroke is for the right leg.
            cairo_arc(cr, 8, 6.5, 3.3, M_PI, 2 * M_PI);
            Line(cr, 4.7, 6.5, 4.7, 7.5);
            cairo_move_to(cr, 11.3, 6.5);
            cairo_line_to(cr, 11.3, 7.5);
            cairo_stroke(cr);
            break;
        case ToolGlyph::kRevert:
            cairo_set_line_width(cr, 1.6);
            // The arc starts at the top, 8.5, 4, and goes clockwise by the right and the bottom
            // almost to the left side. The arrowhead at its start points left, against the clock.
            cairo_arc(cr, 8.5, 9, 5, -M_PI / 2, M_PI * 0.9);
            cairo_stroke(cr);
            Triangle(cr, 8, 4, 3, -1);
            break;
        case ToolGlyph::kSave:
            cairo_rectangle(cr, 1.5, 1.5, 13, 13);
            cairo_stroke(cr);
            cairo_rectangle(cr, 4, 1.5, 8, 5);
            cairo_fill(cr);
            cairo_rectangle(cr, 4.5, 9.5, 7, 5);
            cairo_stroke(cr);
            break;
        case ToolGlyph::kView:
            cairo_save(cr);
            cairo_translate(cr, 8, 8);
            // The outline of the eye is a circle pressed to 55% of its height. As in the other
            // ellipses, the stroke comes after the restore so that the line keeps an even
            // thickness.
            cairo_scale(cr, 1, 0.55);
            cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_stroke(cr);
            cairo_arc(cr, 8, 8, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case ToolGlyph::kInsertFields:
            for (int row = 0; row < 3; ++row) {
                // Three rows of a narrow box and a wide one, like a label beside its field,
                // gathered in one path and stroked together.
                cairo_rectangle(cr, 1.5, 1.5 + row * 4.5, 4, 3);
                cairo_rectangle(cr, 7.5, 1.5 + row * 4.5, 7, 3);
            }
            cairo_stroke(cr);
            break;
        case ToolGlyph::kLayers:
            // Three sheets stacked one over the other, seen at a slant.
            for (int sheet = 2; sheet >= 0; --sheet) {
                const double y = 3 + sheet * 3.5;
                cairo_move_to(cr, 8, y - 2.5);
                cairo_line_to(cr, 14.5, y);
                cairo_line_to(cr, 8, y + 2.5);
                cairo_line_to(cr, 1.5, y);
                cairo_close_path(cr);
                if (sheet == 0) {
                    cairo_fill(cr);
                } else {
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_fill_preserve(cr);
                    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
                    cairo_stroke(cr);
                }
            }
            break;
    }
}

// Sets up the grey 1-pixel pen that DrawTool expects and writes the result; the settings should
// stay the same as in PropertyListIcon, as both kinds of icon use the shared shapes.
bool ToolIcon(const std::filesystem::path& inPath, ToolGlyph inGlyph)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    DrawTool(cr, inGlyph);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// Pairs each ToolGlyph with the name of its file. main goes through this table, so a tool gets an
// image by having an entry here and a case in DrawTool.
constexpr ToolSpec kTools[] = {
    {"Arrow", ToolGlyph::kArrow},
    {"EntryOrder", ToolGlyph::kEntryOrder},
    {"Hand", ToolGlyph::kHand},
    {"Zoom", ToolGlyph::kZoom},
    {"AlignLeft", ToolGlyph::kAlignLeft},
    {"AlignHCentres", ToolGlyph::kAlignHCentre},
    {"AlignRight", ToolGlyph::kAlignRight},
    {"AlignTop", ToolGlyph::kAlignTop},
    {"AlignVCentres", ToolGlyph::kAlignVCentre},
    {"AlignBottom", ToolGlyph::kAlignBottom},
    {"DistributeAcross", ToolGlyph::kDistributeAcross},
    {"DistributeDown", ToolGlyph::kDistributeDown},
    {"MoveToFront", ToolGlyph::kFront},
    {"MoveToBack", ToolGlyph::kBack},
    {"UpOneLevel", ToolGlyph::kUpOne},
    {"BackOneLevel", ToolGlyph::kBackOne},
    {"Group", ToolGlyph::kGroup},
    {"Ungroup", ToolGlyph::kUngroup},
    {"ShowBadges", ToolGlyph::kBadges},
    {"RunForm", ToolGlyph::kRun},
    {"ObjectLibrary", ToolGlyph::kLibrary},
    {"PreviousPage", ToolGlyph::kPreviousPage},
    {"NextPage", ToolGlyph::kNextPage},
    {"Lock", ToolGlyph::kLock},
    {"Revert", ToolGlyph::kRevert},
    {"Save", ToolGlyph::kSave},
    {"ApplyView", ToolGlyph::kView},
    {"InsertFields", ToolGlyph::kInsertFields},
    {"Views", ToolGlyph::kLayers},
};

// ---- The form editor's badges, link badge and knobs

enum class BadgeGlyph { kDynamic, kLocalized, kTip, kResize, kStyleSheet, kMethod, kAutoAction, kFilter, kBackground };

// One badge image. The resizing bits matter to the kResize glyph alone, and the height is fixed at
// 12 by Badge.
struct BadgeSpec {
    // The complete file name, extension included, used as it stands below the badges folder.
    const char* name;
    BadgeGlyph glyph;
    unsigned rgb;   // the badge's colour
    int resizing;   // resizing badges: bit 0 move and 1 grow horizontally, 2 and 3 vertically
    int width;      // background badges widen with their digits
};

// The resizing values combine the bits: 5 is 1 + 4, a move both ways; 10 is 2 + 8, growth both
// ways; 9 moves horizontally and grows vertically; 6 does the reverse. The three order backgrounds
// are 12, 18 and 24 wide, 6 pixels more for each step.
constexpr BadgeSpec kBadges[] = {
    {"menuDynamic.png", BadgeGlyph::kDynamic, 0x8E44AD, 0, 12},
    {"menuLocalized.png", BadgeGlyph::kLocalized, 0x1F8A70, 0, 12},
    {"menuTip.png", BadgeGlyph::kTip, 0xE6A100, 0, 12},
    {"badgemoveh.png", BadgeGlyph::kResize, 0x5A6B7B, 1, 12},
    {"badgemovev.png", BadgeGlyph::kResize, 0x5A6B7B, 4, 12},
    {"badgegrowh.png", BadgeGlyph::kResize, 0x5A6B7B, 2, 12},
    {"badgegrowv.png", BadgeGlyph::kResize, 0x5A6B7B, 8, 12},
    {"badgemovevmoveh.png", BadgeGlyph::kResize, 0x5A6B7B, 5, 12},
    {"menuGrow.png", BadgeGlyph::kResize, 0x5A6B7B, 10, 12},
    {"badgegrowvmoveh.png", BadgeGlyph::kResize, 0x5A6B7B, 9, 12},
    {"badgegrowhmovev.png", BadgeGlyph::kResize, 0x5A6B7B, 6, 12},
    {"menuStyleSheet.png", BadgeGlyph::kStyleSheet, 0xC0392B, 0, 12},
    {"menuMethod.png", BadgeGlyph::kMethod, 0x2E6FD8, 0, 12},
    {"menuAutoAction.png", BadgeGlyph::kAutoAction, 0xD35400, 0, 12},
    {"menuFilter.png", BadgeGlyph::kFilter, 0x16A085, 0, 12},
    {"badgeslayers.png", BadgeGlyph::kBackground, 0x3D8B3D, 0, 12},
    {"badgesorder1.png", BadgeGlyph::kBackground, 0x285AC8, 0, 12},
    {"badgesorder2.png", BadgeGlyph::kBackground, 0x285AC8, 0, 18},
    {"badgesorder3.png", BadgeGlyph::kBackground, 0x285AC8, 0, 24},
    {"badgesinvisible.png", BadgeGlyph::kBackground, 0x285AC8, 0, 30},
};

void SetRGB(cairo_t* cr, unsigned inRGB)
{
    cairo_set_source_rgb(cr, ((inRGB >> 16) & 0xFF) / 255.0, ((inRGB >> 8) & 0xFF) / 255.0, (inRGB & 0xFF) / 255.0);
}

// An arrow along a line, its head at (inX2, inY2); both heads with inBoth.
void Arrow(cairo_t* cr, double inX1, double inY1, double inX2, double inY2, bool inBoth)
{
    Line(cr, inX1, inY1, inX2, inY2);
    // The direction of the shaft, from which the barbs are turned. atan2 copes with upright
    // arrows, where the horizontal difference is zero.
    const double angle = std::atan2(inY2 - inY1, inX2 - inX1);
    // Draws two barbs 2.5 long, leaning 0.7 radians to either side of the shaft. For an arrow from
    // 2, 6 to 10, 6 the angle is 0, so they end near x 8.1, about 1.6 above and below the line.
    // For the tail, inDir adds half a turn so that they open the other way.
    auto head = [cr, angle](double inX, double inY, double inDir) {
        const double a = angle + inDir;
        cairo_move_to(cr, inX, inY);
        cairo_line_to(cr, inX - 2.5 * std::cos(a - 0.7), inY - 2.5 * std::sin(a - 0.7));
        cairo_move_to(cr, inX, inY);
        cairo_line_to(cr, inX - 2.5 * std::cos(a + 0.7), inY - 2.5 * std::sin(a + 0.7));
        cairo_stroke(cr);
    };
    head(inX2, inY2, 0);
    if (inBoth)
        head(inX1, inY1, M_PI);
}

// Paints the coloured plate with a faint dark rim, then the glyph in white with a slightly thicker
// pen. The shared shapes Globe, TextLines and RoundedRect come out white here because they use the
// current colour.
bool Badge(const std::filesystem::path& inPath, const BadgeSpec& inSpec)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inSpec.width, 12);
    cairo_t* cr = cairo_create(surface);
    // The outline stays half a pixel inside the image, so the rim covers whole pixels and is not
    // cut off; the width follows the spec for the wider backgrounds.
    RoundedRect(cr, 0.5, 0.5, inSpec.width - 1, 11, 3);
    SetRGB(cr, inSpec.rgb);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.2);
    switch (inSpec.glyph) {
        case BadgeGlyph::kDynamic:   // a lightning bolt
            cairo_move_to(cr, 7, 2);
            cairo_line_to(cr, 3.5, 6.5);
            cairo_line_to(cr, 6, 6.5);
            cairo_line_to(cr, 5, 10);
            cairo_line_to(cr, 8.5, 5.5);
            cairo_line_to(cr, 6, 5.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case BadgeGlyph::kLocalized:
            Globe(cr, 6, 6, 3.5);
            break;
        case BadgeGlyph::kTip:   // a speech bubble
            RoundedRect(cr, 2.5, 2.5, 7, 5, 1.5);
            cairo_stroke(cr);
            cairo_move_to(cr, 4, 7.5);
            cairo_line_to(cr, 3.5, 10);
            cairo_line_to(cr, 6, 7.5);
            cairo_stroke(cr);
            break;
        case BadgeGlyph::kResize: {
            const int r = inSpec.resizing;
            // Horizontal on the upper half, vertical on the lower; a move is
            // a one-headed arrow, a growth a two-headed one.
            const bool h = (r & 3) != 0, v = (r & 12) != 0;
            // A direction on its own takes the middle line, 6, and the full length from 2 to 10.
            // When both are present they shift apart and shorten, so that they do not cross.
            const double hy = v ? 4 : 6, vx = h ? 8 : 6;
            if (h)
                Arrow(cr, 2, hy, h && v ? 7 : 10, hy, (r & 2) != 0);
            if (v)
                Arrow(cr, vx, h ? 5 : 2, vx, 10, (r & 8) != 0);
            break;
        }
        case BadgeGlyph::kStyleSheet:   // three lines of text
            TextLines(cr, 3, 3, 6, 3);
            // TextLines shortens its last bar to 3.6 pixels. This one lies over it at the same y,
            // 9, and brings the third line to the full width of 6.
            cairo_rectangle(cr, 3, 9, 6, 1);
            cairo_fill(cr);
            break;
        case BadgeGlyph::kMethod:   // a page of code
            cairo_rectangle(cr, 3.5, 2.5, 5, 7);
            cairo_stroke(cr);
            TextLines(cr, 4.5, 4, 3, 2);
            break;
        case BadgeGlyph::kAutoAction:   // a play triangle
            cairo_move_to(cr, 4, 3);
            cairo_line_to(cr, 9, 6);
            cairo_line_to(cr, 4, 9);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case BadgeGlyph::kFilter:   // a funnel
            cairo_move_to(cr, 2.5, 3);
            cairo_line_to(cr, 9.5, 3);
            cairo_line_to(cr, 6.8, 6.5);
            cairo_line_to(cr, 6.8, 9.5);
            cairo_line_to(cr, 5.2, 9.5);
            cairo_line_to(cr, 5.2, 6.5);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case BadgeGlyph::kBackground:   // the number is drawn over it
            break;
    }
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// The link badge: two chain links on a white disc.
bool LinkBadge(const std::filesystem::path& inPath)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 14, 14);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, 7, 7, 6.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    // This blue is used for the rim of the disc and stays current for the two links.
    SetRGB(cr, 0x0078FF);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_save(cr);
    cairo_translate(cr, 7, 7);
    // A negative angle turns against the clock on screen, so the chain, laid out flat around the
    // centre, slants up to the right.
    cairo_rotate(cr, -M_PI / 4);
    RoundedRect(cr, -5, -1.75, 5.5, 3.5, 1.75);
    cairo_stroke(cr);
    // The links reach from -5 to 0.5 and from -0.5 to 5, so they overlap by 1 pixel in the middle
    // and look joined.
    RoundedRect(cr, -0.5, -1.75, 5.5, 3.5, 1.75);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

// A knob: a 6-pixel square, black framed with white, or for building
// knobs a corner or edge mark of that size.
bool Knob(const std::filesystem::path& inPath, int inMark)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 6);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A negative mark asks for the ordinary knob. It is opaque: a black square with a white 3 x 3
    // centre, which leaves a black border of 1.5 pixels.
    if (inMark < 0) {
        cairo_rectangle(cr, 0, 0, 6, 6);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 1.5, 1.5, 3, 3);
        cairo_fill(cr);
    } else {
        // Marks 0 to 7: top left, top right, bottom left, bottom right,
        // top, bottom, left, right.
        const bool top = inMark == 0 || inMark == 1 || inMark == 4, bottom = inMark == 2 || inMark == 3 || inMark == 5;
        const bool left = inMark == 0 || inMark == 2 || inMark == 6, right = inMark == 1 || inMark == 3 || inMark == 7;
        if (top)
            cairo_rectangle(cr, 0, 0, 6, 2);
        if (bottom)
            cairo_rectangle(cr, 0, 4, 6, 2);
        if (left)
            cairo_rectangle(cr, 0, 0, 2, 6);
        if (right)
            cairo_rectangle(cr, 4, 0, 2, 6);
        // The bars of a corner overlap in a 2 x 2 square. Both rectangles run in the same
        // direction, so cairo's default winding rule fills the overlap as part of one shape.
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    const bool ok = Write(surface, inPath);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

// Makes the folders, then writes the images group by group into them. The exit status is 2 for a
// wrong command line, 1 when a folder or an image failed, and 0 otherwise, so a build step can
// depend on it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_control_images <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root(argv[1]);
    std::error_code error;
    // The folders have to be there first, since writing a PNG does not create them. Ones that
    // already exist are no error, so the tool can run again over the same output, and with an
    // error_code argument a failure is returned and not thrown.
    fs::create_directories(root / "Images" / "Common", error);
    fs::create_directories(root / "Images" / "Colors", error);
    fs::create_directories(root / "Images" / "WatchIcons", error);
    fs::create_directories(root / "Images" / "ObjectIcons", error);
    fs::create_directories(root / "Images" / "Buttons" / "LightGrey", error);
    fs::create_directories(root / "Images" / "Buttons" / "Common", error);
    fs::create_directories(root / "Images" / "PropertyList", error);
    // The lower-case spelling is used again where the badges are written. On a case-sensitive file
    // system this is a different folder from Images/FormEditor, so the two places must agree.
    fs::create_directories(root / "images" / "formEditor" / "badges", error);
    fs::create_directories(root / "Images" / "FormEditor" / "Handles", error);
    if (error) {
        std::fprintf(stderr, "make_control_images: cannot make the folders under %s\n", argv[1]);
        return 1;
    }
    bool ok = ChasingArrows(root / "Images/Common/chasing16.png", 16, false);
    // The call stands before && ok on purpose: the other way round, one failure would skip the
    // remaining images. As it is, each image is tried, each failure is reported by Write, and ok
    // stays false from the first one on.
    ok = ChasingArrows(root / "Images/Common/chasing32.png", 32, false) && ok;
    ok = ChasingArrows(root / "Images/Common/chasing16_dark.png", 16, true) && ok;
    ok = ChasingArrows(root / "Images/Common/chasing32_dark.png", 32, true) && ok;
    // The bound is the length of kSwatches and has to change with it. The number in the file name
    // is the index into that table.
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
        // The action's name, to which the extension is added to make the file name. An entry pairs
        // it with a drawing, and a drawing may serve twice: the plus stands for both NewSubRecord
        // and NewRecord.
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
    // The icons of the property lists' themes and of the object kinds.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101})
        ok = PropertyListIcon(root / ("Images/PropertyList/theme" + std::to_string(n) + ".png"), n, true) && ok;
    // The numbers are the case labels of DrawKind, without gaps from 1 to 45.
    for (int n = 1; n <= 45; ++n)
        ok = PropertyListIcon(root / ("Images/PropertyList/kind" + std::to_string(n) + ".png"), n, false) && ok;
    ok = PropertyListIcon(root / "Images/PropertyList/kind100.png", 100, false) && ok;   // the plug-in areas
    // The arguments are the width, the height and the grey at the top and at the bottom. The
    // strips have no horizontal variation, so a width of 16 is enough to be repeated or stretched
    // sideways.
    ok = Strip(root / "Images/Buttons/Common/PICT_2024.png", 16, 16, 0.93, 0.85) && ok;
    ok = Strip(root / "Images/Buttons/Common/PICT_2025.png", 16, 20, 0.97, 0.86) && ok;
    ok = Strip(root / "Images/Buttons/Common/PICT_2082.png", 16, 20, 0.95, 0.88) && ok;
    for (const BadgeSpec& badge : kBadges)
        ok = Badge(root / "images/formEditor/badges" / badge.name, badge) && ok;
    ok = LinkBadge(root / "Images/FormEditor/Link.png") && ok;
    fs::create_directories(root / "Images" / "FormEditor" / "Tools", error);
    for (const ToolSpec& tool : kTools)
        ok = ToolIcon(root / "Images/FormEditor/Tools" / (std::string(tool.name) + ".png"), tool.glyph) && ok;
    ok = Knob(root / "Images/FormEditor/Handles/Bullet.png", -1) && ok;
    // The position in this list is the mark number given to Knob, so the order must follow its
    // marks: the four corners first, then top, bottom, left and right.
    static const char* const kBuildingKnobs[] = {"TopLeft.png", "TopRight.png", "BtmLeft.png", "BtmRight.png",
                                                 "Top.png",     "Btm.png",      "Left.png",    "Right.png"};
    for (int n = 0; n < 8; ++n)
        ok = Knob(root / "Images/FormEditor/Handles" / kBuildingKnobs[n], n) && ok;
    return ok ? 0 : 1;
}
