// The recording graphic context: each operation becomes one line of text in
// a fixed format, numbers written shortest (%g), colours as #RRGGBBAA, the
// clip as the bounds of its device region with its rectangle count;
// rectangles, points and corner ovals in device space, line widths as set.
#include "platform/graphics/VRecordingGraphicContext.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/VTextLayout.h"

namespace ovak {

namespace {

std::string Number(double inValue)
{
    char buf[32];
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
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", inColor.GetRed(), inColor.GetGreen(), inColor.GetBlue(),
                  inColor.GetAlpha());
    return buf;
}

}  // namespace

std::string VRecordingGraphicContext::GetLog() const
{
    std::string log;
    for (const std::string& line : fLines) {
        log += line;
        log += '\n';
    }
    return log;
}

void VRecordingGraphicContext::Log(const std::string& inText)
{
    std::string clip = "none";
    if (const std::optional<VRegion>& region = GetClip()) {
        if (region->IsEmpty())
            clip = "empty";
        else
            clip = RectText(region->GetBounds()) + "/" + std::to_string(region->GetRects().size());
    }
    fLines.push_back(inText + " clip=" + clip + " depth=" + std::to_string(GetStateDepth()));
}

void VRecordingGraphicContext::DoSave()
{
    Log("save");
}

void VRecordingGraphicContext::DoRestore()
{
    Log("restore");
}

void VRecordingGraphicContext::DoClip(const VRegion& inUserRegion)
{
    std::string rects;
    for (const VRect& r : inUserRegion.GetRects())
        rects += " " + RectText(GetTransform().Apply(r));
    Log((inUserRegion.GetRects().size() == 1 ? "clip-rect" : "clip-region") + (rects.empty() ? " -" : rects));
}

void VRecordingGraphicContext::DoSetting(Setting inSetting)
{
    switch (inSetting) {
        case Setting::kFillColor: Log("fill-color " + ColorText(GetFillColor())); break;
        case Setting::kLineColor: Log("line-color " + ColorText(GetLineColor())); break;
        case Setting::kLineWidth: Log("line-width " + Number(GetLineWidth())); break;
    }
}

void VRecordingGraphicContext::DoTransformChanged()
{
    const VAffineTransform& t = GetTransform();
    Log("transform scale=" + Number(t.scaleX) + "," + Number(t.scaleY) + " translate=" + Number(t.translateX) +
        "," + Number(t.translateY));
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
    if (inShape == Shape::kRoundRect)
        text += " oval=" + Number(inOvalWidth * std::abs(GetTransform().scaleX)) + "," +
                Number(inOvalHeight * std::abs(GetTransform().scaleY));
    if (inFill)
        text += " color=" + ColorText(GetFillColor());
    else
        text += " color=" + ColorText(GetLineColor()) + " width=" + Number(GetLineWidth());
    Log(text);
}

void VRecordingGraphicContext::DoLine(const VPoint& inFrom, const VPoint& inTo)
{
    const VAffineTransform& t = GetTransform();
    Log("line " + PointText(t.Apply(inFrom)) + " " + PointText(t.Apply(inTo)) + " color=" +
        ColorText(GetLineColor()) + " width=" + Number(GetLineWidth()));
}

void VRecordingGraphicContext::DoDrawSurface(_cairo_surface*, const VRect& inSource, const VRect& inDest,
                                             double inAlpha)
{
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
    if (inFont == nullptr)
        return "-";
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
            text = "text-box " + RectText(t.Apply(*inDrawing.box)) + " align=" + std::to_string(layout.GetAlignment()) +
                   "," + std::to_string(inDrawing.verticalAlignment) + " wrap=" + (layout.IsWrapping() ? "1" : "0");
            break;
        case TextKind::kLayout:
            text = "text-layout " + PointText(t.Apply(inDrawing.origin)) +
                   " width=" + Number(layout.GetMaxWidth()) + " align=" + std::to_string(layout.GetAlignment()) +
                   " wrap=" + (layout.IsWrapping() ? "1" : "0") + " runs=" + std::to_string(layout.GetStyleRuns().size());
            break;
    }
    Log(text + " font=" + FontText(layout.GetFont()) + " color=" + ColorText(layout.GetColor()) + " " +
        QuotedText(layout.GetText()));
}

}  // namespace ovak
