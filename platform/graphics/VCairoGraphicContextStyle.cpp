// The cairo side of paths, patterns, line style and anti-aliasing: the
// settings mirrored on the cairo state (so that cairo's own save and
// restore bring them back), paths rebuilt as cairo paths, clips to them.
#include "platform/graphics/detail/VCairoGraphicContext.h"

#include <cairo.h>

namespace ovak {

namespace {

// Points lie in one flat list that the elements consume in order: a move or a line takes one, a
// curve three, a close none. Move, line, curve, close thus uses points 0, 1 and 2 to 4. The path
// must hold as many points as its elements take, as the index is not checked here. Elements are
// added to cairo's current path, so callers start a new one first.
void AppendPath(cairo_t* inCairo, const VGraphicPath& inPath)
{
    const std::vector<VPoint>& points = inPath.GetPoints();
    size_t index = 0;
    for (VGraphicPath::EElement e : inPath.GetElements()) {
        switch (e) {
            case VGraphicPath::EElement::kMoveTo:
                cairo_move_to(inCairo, points[index].x, points[index].y);
                ++index;
                break;
            case VGraphicPath::EElement::kLineTo:
                cairo_line_to(inCairo, points[index].x, points[index].y);
                ++index;
                break;
            case VGraphicPath::EElement::kCurveTo:
                cairo_curve_to(inCairo, points[index].x, points[index].y, points[index + 1].x, points[index + 1].y,
                               points[index + 2].x, points[index + 2].y);
                index += 3;
                break;
            case VGraphicPath::EElement::kClose: cairo_close_path(inCairo); break;
        }
    }
}

cairo_fill_rule_t CairoRule(EFillRule inRule)
{
    return inRule == EFillRule::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

}  // namespace

// Only the name of the setting is passed and its value is read from the state, so the state must
// already hold the new value.
void VCairoGraphicContext::DoSetting(Setting inSetting)
{
    if (fCairo == nullptr)
        return;
    const State& state = GetState();
    switch (inSetting) {
        case Setting::kLineDash:
            // With no dashes the count is 0, which makes cairo draw solid lines again. A negative
            // length, or lengths that are all zero, would put the cairo context in an error state.
            cairo_set_dash(fCairo, state.dashes.data(), int(state.dashes.size()), state.dashOffset);
            break;
        case Setting::kLineCap:
            cairo_set_line_cap(fCairo, state.lineCap == ELineCap::kRound    ? CAIRO_LINE_CAP_ROUND
                                       : state.lineCap == ELineCap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                                            : CAIRO_LINE_CAP_BUTT);
            break;
        case Setting::kLineJoin:
            cairo_set_line_join(fCairo, state.lineJoin == ELineJoin::kRound   ? CAIRO_LINE_JOIN_ROUND
                                        : state.lineJoin == ELineJoin::kBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                              : CAIRO_LINE_JOIN_MITER);
            break;
        case Setting::kAntialiasing:
            cairo_set_antialias(fCairo, state.antialiasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            break;
        case Setting::kBlendMode:
            // Every blend mode other than multiply and screen is drawn as plain "over".
            cairo_set_operator(fCairo, state.blendMode == EBlendMode::kMultiply ? CAIRO_OPERATOR_MULTIPLY
                                       : state.blendMode == EBlendMode::kScreen ? CAIRO_OPERATOR_SCREEN
                                                                                : CAIRO_OPERATOR_OVER);
            break;
        default:   // colours, patterns and the width are taken at each drawing
            break;
    }
}

void VCairoGraphicContext::DoPath(const VGraphicPath& inPath, bool inFill, EFillRule inRule)
{
    if (fCairo == nullptr)
        return;
    // The current path is not part of what cairo saves and restores, so leftovers of an earlier
    // drawing would otherwise be painted with this one.
    cairo_new_path(fCairo);
    AppendPath(fCairo, inPath);
    if (inFill)
        cairo_set_fill_rule(fCairo, CairoRule(inRule));
    Paint(inFill);
    // Back to cairo's default, so that a later fill that sets no rule does not inherit even-odd.
    cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
}

void VCairoGraphicContext::DoClipPath(const VGraphicPath& inPath, EFillRule inRule)
{
    if (fCairo == nullptr)
        return;
    cairo_new_path(fCairo);
    AppendPath(fCairo, inPath);
    if (inPath.IsEmpty()) {
        // Nothing inside: everything is clipped away.
        cairo_rectangle(fCairo, 0, 0, 0, 0);
    }
    // Clipping follows the fill rule too, so it must be set before the clip. With two nested
    // squares wound the same way, even-odd leaves the inner one out and winding keeps it.
    cairo_set_fill_rule(fCairo, CairoRule(inRule));
    // Cairo intersects the path with the clip in force and then clears the path: a clip can only
    // shrink until a saved state is restored.
    cairo_clip(fCairo);
    cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
}

void VCairoGraphicContext::DoEndUse()
{
    // Completes cairo's pending drawing, so that the surface's pixels can be read by other means.
    if (fSurface != nullptr)
        cairo_surface_flush(fSurface);
}

}  // namespace ovak
