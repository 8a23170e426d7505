// The recording graphic context: each operation becomes one line of text in
// a fixed format, numbers written shortest (%g), colours as #RRGGBBAA, the
// clip as the bounds of its device region with its rectangle count;
// rectangles, points and corner ovals in device space, line widths as set.
#include "platform/graphics/VRecordingGraphicContext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/graphics/VTextLayout.h"

namespace ovak {

namespace {

// The golden texts depend on this format, so both branches must give the same text for the same
// value. The limit of a million keeps them equal: 999999 is "999999" either way, but %g turns
// 1000000 into "1e+06". The range is tested before the cast because converting a double that does
// not fit int64_t is undefined; NaN fails the comparisons and goes to snprintf.
std::string Number(double inValue)
{
    char buf[32];
    // Whole numbers below a million (nearly every coordinate) print as %g
    // prints them, without its cost.
    if (inValue > -1e6 && inValue < 1e6 && inValue == double(int64_t(inValue))) {
        const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, int64_t(inValue));
        // to_chars writes no terminating zero, so the string is built from the range it filled.
        // Negative zero also comes this way and becomes a plain "0", as the integer has no sign to
        // keep.
        return std::string(buf, end.ptr);
    }
    // %g keeps six significant digits, so tiny rounding differences in a transform do not reach
    // the log: 0.1 + 0.2 is written as "0.3".
    std::snprintf(buf, sizeof buf, "%g", inValue == 0 ? 0.0 : inValue);   // no "-0"
    return buf;
}

std::string RectText(const VRect& inRect)
{
    return Number(inRect.x) + "," + Number(inRect.y) + "," + Number(inRect.width) + "," + Number(inRect.height);
}

std::string PointText(const VPoint& inPoint)
{
    return Number(inPoint.x) + "," + Number(inPoint.y);
}

std::string ColorText(const VColor& inColor)
{
    static const char kHex[] = "0123456789ABCDEF";
    // Nine characters are filled with '#'; the first stays as the prefix and the loop overwrites
    // the other eight, two per component. Opaque red (255, 0, 0, 255) becomes "#FF0000FF".
    std::string text(9, '#');
    const unsigned parts[] = {unsigned(inColor.GetRed()), unsigned(inColor.GetGreen()), unsigned(inColor.GetBlue()),
                              unsigned(inColor.GetAlpha())};
    for (size_t i = 0; i < 4; ++i) {
        text[1 + 2 * i] = kHex[(parts[i] >> 4) & 0xF];
        text[2 + 2 * i] = kHex[parts[i] & 0xF];
    }
    return text;
}

const char* CapText(ELineCap inCap)
{
    switch (inCap) {
        case ELineCap::kButt: return "butt";
        case ELineCap::kRound: return "round";
        case ELineCap::kSquare: return "square";
    }
    // Reached only by a value outside the enumerators, which then shows in the log as a question
    // mark.
    return "?";
}

const char* JoinText(ELineJoin inJoin)
{
    switch (inJoin) {
        case ELineJoin::kMiter: return "miter";
        case ELineJoin::kRound: return "round";
        case ELineJoin::kBevel: return "bevel";
    }
    return "?";
}

std::string PatternKindText(const VGraphicPattern* inPattern)
{
    if (inPattern == nullptr)
        return "none";
    return inPattern->GetKind() == VGraphicPattern::EKind::kLinearGradient ? "linear" : "radial";
}

// A pattern in device space: its kind, its points (and radii), its stops.
std::string PatternText(const VGraphicPattern& inPattern, const VAffineTransform& inTransform)
{
    std::string text = PatternKindText(&inPattern) + "(" + PointText(inTransform.Apply(inPattern.GetStart()));
    if (inPattern.GetKind() == VGraphicPattern::EKind::kRadialGradient)
        text += "r" + Number(inPattern.GetStartRadius());
    text += ">" + PointText(inTransform.Apply(inPattern.GetEnd()));
    if (inPattern.GetKind() == VGraphicPattern::EKind::kRadialGradient)
        text += "r" + Number(inPattern.GetEndRadius());
    // The first stop is set off from the points by a semicolon and later ones by commas. A linear
    // pattern from 0,0 to 10,0 under a scale of 2 reads "linear(0,0>20,0;0:#000000FF,1:#FFFFFFFF)"
    // when it has a black and a white stop.
    char sep = ';';
    for (const VGraphicPattern::Stop& stop : inPattern.GetStops()) {
        text += sep + Number(stop.offset) + ":" + ColorText(stop.color);
        sep = ',';
    }
    return text + ")";
}

// A template, so that this free function need not name the context's state type; it uses only the
// members dashes and dashOffset. Dashes of 4 and 2 with an offset of 1 give "4,2@1".
template <class State>
std::string DashText(const State& inState)
{
    if (inState.dashes.empty())
        return "solid";
    std::string text;
    for (double length : inState.dashes)
        text += (text.empty() ? "" : ",") + Number(length);
    return text + "@" + Number(inState.dashOffset);
}

// A path in device space: M x,y / L x,y / C x,y x,y x,y / Z.
std::string PathText(const VGraphicPath& inPath, const VAffineTransform& inTransform)
{
    std::string text;
    const std::vector<VPoint>& points = inPath.GetPoints();
    // Elements and points are two separate lists, and index is the next unused point. A move or a
    // line takes one point, a curve three and a close none, so move, curve, close uses point 0,
    // then 1 to 3. The index is not checked against the list, so the path must hold as many points
    // as its elements call for.
    size_t index = 0;
    for (VGraphicPath::EElement e : inPath.GetElements()) {
        switch (e) {
            case VGraphicPath::EElement::kMoveTo: text += " M" + PointText(inTransform.Apply(points[index++])); break;
            case VGraphicPath::EElement::kLineTo: text += " L" + PointText(inTransform.Apply(points[index++])); break;
            case VGraphicPath::EElement::kCurveTo:
                // The index is advanced once afterwards, not by index++ in each call, because the
                // operands of + may be evaluated in any order and the three points could change
                // places.
                text += " C" + PointText(inTransform.Apply(points[index])) + " " +
                        PointText(inTransform.Apply(points[index + 1])) + " " +
                        PointText(inTransform.Apply(points[index + 2]));
                index += 3;
                break;
            case VGraphicPath::EElement::kClose: text += " Z"; break;
        }
    }
    // Each element brings its own leading space, so callers append the result directly to the
    // operation's name. A path without elements gives an empty string.
    return text;
}

const char* RuleText(EFillRule inRule)
{
    return inRule == EFillRule::kEvenOdd ? "even-odd" : "winding";
}

}  // namespace

// Gives the tail of a drawing line, each field with its leading space. A set pattern takes the
// place of the colour, so the two never appear together. A frame always has its width as well: a
// black line of width 1 with the plain style gives " color=#000000FF width=1".
std::string VRecordingGraphicContext::SourceText(bool inFill) const
{
    const State& state = GetState();
    std::string text;
    if (inFill) {
        if (state.fillPattern)
            text = " pattern=" + PatternText(*state.fillPattern, state.transform);
        else
            text = " color=" + ColorText(state.fill);
    } else {
        if (state.linePattern)
            text = " pattern=" + PatternText(*state.linePattern, state.transform);
        else
            text = " color=" + ColorText(state.line);
        text += " width=" + Number(state.lineWidth);
        // The line style only when it is not the plain one.
        if (!state.dashes.empty())
            text += " dash=" + DashText(state);
        if (state.lineCap != ELineCap::kButt)
            text += std::string(" cap=") + CapText(state.lineCap);
        if (state.lineJoin != ELineJoin::kMiter)
            text += std::string(" join=") + JoinText(state.lineJoin);
    }
    // Written only when off, for fills and frames alike, so a line without this field was drawn
    // with antialiasing on.
    if (!state.antialiasing)
        text += " aa=off";
    return text;
}

void VRecordingGraphicContext::DoPath(const VGraphicPath& inPath, bool inFill, EFillRule inRule)
{
    // The fill rule is logged for fills only, since it decides what counts as inside and a frame
    // has no inside to paint. A filled triangle begins "fill-path M0,0 L10,0 L0,10 Z
    // rule=winding", followed by its source.
    std::string text = (inFill ? "fill-path" : "frame-path") + PathText(inPath, GetTransform());
    if (inFill)
        text += std::string(" rule=") + RuleText(inRule);
    Log(text + SourceText(inFill));
}

void VRecordingGraphicContext::DoClipPath(const VGraphicPath& inPath, EFillRule inRule)
{
    const std::string path = PathText(inPath, GetTransform());
    // A path without elements is written as "-", so the field is still present in the line.
    Log("clip-path" + (path.empty() ? std::string(" -") : path) + " rule=" + RuleText(inRule));
}

std::string VRecordingGraphicContext::GetLog() const
{
    std::string log;
    for (const std::string& line : fLines) {
        log += line;
        log += '\n';
    }
    return log;
}

// All operations end here, so each line closes with the clip and the state depth as the context
// reports them at this moment. A change to this suffix changes every line of every golden text.
void VRecordingGraphicContext::Log(const std::string& inText)
{
    std::string clip = "none";
    // No region at all means that nothing is clipped ("none"), while a region that is present but
    // empty lets nothing through ("empty"). The rectangle count tells apart clips with equal
    // bounds: a plain rectangle gives "0,0,100,50/1", an L shape made of two gives "0,0,100,50/2".
    if (const std::optional<VRegion>& region = GetClip()) {
        if (region->IsEmpty())
            clip = "empty";
        else
            clip = RectText(region->GetBounds()) + "/" + std::to_string(region->GetRects().size());
    }
    std::string line;
    // The 16 spare characters cover " clip=" (6) and " depth=" (7) and leave 3 for the digits of
    // the depth. A longer depth would only cost another allocation.
    line.reserve(inText.size() + clip.size() + 16);
    line.append(inText).append(" clip=").append(clip).append(" depth=").append(std::to_string(GetStateDepth()));
    fLines.push_back(std::move(line));
}

void VRecordingGraphicContext::DoSave()
{
    Log("save");
}

void VRecordingGraphicContext::DoRestore()
{
    Log("restore");
}

// The region comes in user space, and each of its rectangles is mapped to device space on its own.
// One rectangle is logged as "clip-rect", several as "clip-region", and an empty region as
// "clip-region -".
void VRecordingGraphicContext::DoClip(const VRegion& inUserRegion)
{
    std::string rects;
    for (const VRect& r : inUserRegion.GetRects())
        rects += " " + RectText(GetTransform().Apply(r));
    Log((inUserRegion.GetRects().size() == 1 ? "clip-rect" : "clip-region") + (rects.empty() ? " -" : rects));
}

// The hook is told only which setting it is; the value is read back through the getters. The log
// therefore shows the new value only if it is stored before this call.
void VRecordingGraphicContext::DoSetting(Setting inSetting)
{
    switch (inSetting) {
        case Setting::kFillColor: Log("fill-color " + ColorText(GetFillColor())); break;
        case Setting::kLineColor: Log("line-color " + ColorText(GetLineColor())); break;
        case Setting::kLineWidth: Log("line-width " + Number(GetLineWidth())); break;
        case Setting::kFillPattern: Log("fill-pattern " + PatternKindText(GetFillPattern())); break;
        case Setting::kLinePattern: Log("line-pattern " + PatternKindText(GetLinePattern())); break;
        // Takes the whole state because the text needs both the dash lengths and the offset.
        case Setting::kLineDash: Log("line-dash " + DashText(GetState())); break;
        case Setting::kLineCap: Log(std::string("line-cap ") + CapText(GetLineCap())); break;
        case Setting::kLineJoin: Log(std::string("line-join ") + JoinText(GetLineJoin())); break;
        case Setting::kAntialiasing: Log(IsAntialiasingEnabled() ? "antialias on" : "antialias off"); break;
        case Setting::kFillStdPattern:
            Log("fill-std-pattern " + std::to_string(GetFillStdPattern()));
            break;
        case Setting::kBlendMode:
            Log(std::string("blend-mode ") + (GetBlendMode() == EBlendMode::kMultiply ? "multiply"
                                              : GetBlendMode() == EBlendMode::kScreen ? "screen"
                                                                                      : "normal"));
            break;
    }
}

void VRecordingGraphicContext::DoTransformChanged()
{
    const VAffineTransform& t = GetTransform();
    // The short form leaves out the shear terms: a scale of 2 moved by 10,5 reads "transform
    // scale=2,2 translate=10,5". The matrix form lists scaleX, shearY, shearX, scaleY in that
    // order.
    if (t.IsAxisAligned())
        Log("transform scale=" + Number(t.scaleX) + "," + Number(t.scaleY) + " translate=" + Number(t.translateX) +
            "," + Number(t.translateY));
    else
        Log("transform matrix=" + Number(t.scaleX) + "," + Number(t.shearY) + "," + Number(t.shearX) + "," +
            Number(t.scaleY) + " translate=" + Number(t.translateX) + "," + Number(t.translateY));
}

void VRecordingGraphicContext::DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth,
                                       double inOvalHeight)
{
    std::string kind = inFill ? "fill-" : "frame-";
    switch (inShape) {
        case Shape::kRect: kind += "rect"; break;
        case Shape::kOval: kind += "oval"; break;
        case Shape::kRoundRect: kind += "round-rect"; break;
    }
    std::string text = kind + " " + RectText(GetTransform().Apply(inRect));
    // The oval sizes are lengths, not positions, so they take the size of the scale without its
    // sign or the translation. An oval of 8 by 6 under a scale of 2,-1 is logged as 16,6; without
    // abs the flipped axis would give -6.
    if (inShape == Shape::kRoundRect)
        text += " oval=" + Number(inOvalWidth * std::abs(GetTransform().scaleX)) + "," +
                Number(inOvalHeight * std::abs(GetTransform().scaleY));
    Log(text + SourceText(inFill));
}

void VRecordingGraphicContext::DoLine(const VPoint& inFrom, const VPoint& inTo)
{
    const VAffineTransform& t = GetTransform();
    // A line has no inside, so it uses the frame's source: line colour or pattern, width and
    // style.
    Log("line " + PointText(t.Apply(inFrom)) + " " + PointText(t.Apply(inTo)) + SourceText(false));
}

void VRecordingGraphicContext::DoDrawSurface(_cairo_surface*, const VRect& inSource, const VRect& inDest,
                                             double inAlpha)
{
    // Only the destination is mapped; the source rectangle is logged as passed. The surface itself
    // leaves no trace, so two different images drawn with the same rectangles and alpha give equal
    // lines.
    Log("image src=" + RectText(inSource) + " dst=" + RectText(GetTransform().Apply(inDest)) +
        " alpha=" + Number(inAlpha));
}

}  // namespace ovak

// Text
// A text line: its kind, where it goes in device space (the baseline's left
// end of a line, the box of a text box, the top left of a layout), the
// font as name/size/face, the colour, and the text quoted with its
// backslashes, quotes and control characters escaped.
namespace ovak {

namespace {

// Escaping line breaks keeps a drawing on one line of the log, and escaping quotes and backslashes
// keeps the end of the text unmistakable. Bytes from 0x80 up pass through unchanged.
std::string QuotedText(const VString& inText)
{
    std::string out = "\"";
    for (char c : inText.ToStdString()) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: a byte such as 0xC3 would be negative
                // there, pass the test and be escaped as a control character. A byte of 1 becomes
                // \x01, four characters and a terminator, which fits the buffer of 8.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string FontText(const VFont* inFont)
{
    // The bare "-" cannot be mistaken for a font, whose text begins with a quote.
    if (inFont == nullptr)
        return "-";
    // The name is quoted so that a space or slash in it does not blur the fields: a font "Sans" of
    // 12 pixels with face 1 gives "Sans"/12/1.
    return QuotedText(inFont->GetName()) + "/" + Number(inFont->GetPixelSize()) + "/" +
           std::to_string(inFont->GetFace());
}

}  // namespace

void VRecordingGraphicContext::DoTextSetting(TextSetting inSetting)
{
    switch (inSetting) {
        case TextSetting::kFont: Log("font " + FontText(GetFont())); break;
        case TextSetting::kTextColor: Log("text-color " + ColorText(GetTextColor())); break;
        case TextSetting::kTextRenderingMode: Log("text-rendering-mode " + std::to_string(GetTextRenderingMode())); break;
    }
}

void VRecordingGraphicContext::DoDrawText(const TextDrawing& inDrawing)
{
    const VAffineTransform& t = GetTransform();
    const VTextLayout& layout = inDrawing.layout;
    std::string text;
    switch (inDrawing.kind) {
        case TextKind::kLine: text = "text " + PointText(t.Apply(inDrawing.origin)); break;
        case TextKind::kBox:
            // The box is dereferenced without a test, so a drawing of kind kBox must carry one.
            text = "text-box " + RectText(t.Apply(*inDrawing.box)) + " align=" + std::to_string(layout.GetAlignment()) +
                   "," + std::to_string(inDrawing.verticalAlignment) + " wrap=" + (layout.IsWrapping() ? "1" : "0");
            break;
        case TextKind::kLayout:
            // The origin is mapped to device space, but the width is the layout's own value,
            // unscaled. Style runs are only counted, so a change inside a run does not show here.
            text = "text-layout " + PointText(t.Apply(inDrawing.origin)) +
                   " width=" + Number(layout.GetMaxWidth()) + " align=" + std::to_string(layout.GetAlignment()) +
                   " wrap=" + (layout.IsWrapping() ? "1" : "0") + " runs=" + std::to_string(layout.GetStyleRuns().size());
            break;
    }
    // The text comes after the fixed fields since it can have any length and hold spaces; Log
    // still adds the clip and the depth behind its closing quote.
    Log(text + " font=" + FontText(layout.GetFont()) + " color=" + ColorText(layout.GetColor()) + " " +
        QuotedText(layout.GetText()));
}

}  // namespace ovak
