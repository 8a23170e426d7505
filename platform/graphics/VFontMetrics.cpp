// Font metrics from the text engine: ascent, descent and line height from
// pango's metrics of the font on the shared measuring context; widths,
// caret offsets and hit tests from a one-line layout of the text.
#include "platform/graphics/VFontMetrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/graphics/detail/VTextEngine.h"
#include "platform/graphics/VTextLayout.h"

namespace ovak {

VFontMetrics::VFontMetrics(const VFont* inFont)
{
    if (inFont != nullptr)
        fFont = inFont;
    else
        fFont = VRefPtr<const VFont>(VFontMgr::RetainStdFont(2), false);
    Measure();
}

namespace {

// Pango's metrics of a font description: asking for them lays out a sample
// text, the most of the cost of measuring a font, so each font's are kept.
// The engine's configuration and its measuring context never change, so
// the figures of a font never do either.
struct FontMetricsFigures {
    double fAscent = 0;
    double fDescent = 0;
    double fHeight = 0;
};

struct FontMetricsKey {
    VString fName;
    VFontFace fFace = 0;
    double fPixelSize = 0;
    bool operator==(const FontMetricsKey& inOther) const
    {
        return fFace == inOther.fFace && fPixelSize == inOther.fPixelSize && fName.EqualToStringRaw(inOther.fName);
    }
};

struct FontMetricsKeyHash {
    size_t operator()(const FontMetricsKey& inKey) const
    {
        return inKey.fName.GetHashValue() ^ (std::hash<double>()(inKey.fPixelSize) * 31u) ^ inKey.fFace;
    }
};

// Guarded by the text engine's lock; emptied when it grows past a bound
// (zoomed drawing makes a size per factor).
std::unordered_map<FontMetricsKey, FontMetricsFigures, FontMetricsKeyHash>& FontMetricsCache()
{
    static auto* sCache = new std::unordered_map<FontMetricsKey, FontMetricsFigures, FontMetricsKeyHash>();
    return *sCache;
}

constexpr size_t kFontMetricsCacheBound = 512;

}   // namespace

void VFontMetrics::Measure()
{
    fAscent = fDescent = fLeading = 0;
    if (!fFont)
        return;
    std::lock_guard lock(textengine::GetLock());
    PangoContext* context = textengine::GetContext();
    if (context == nullptr)
        return;
    FontMetricsKey key{fFont->GetName(), fFont->GetFace(), fFont->GetPixelSize()};
    auto& cache = FontMetricsCache();
    auto found = cache.find(key);
    if (found == cache.end()) {
        PangoFontDescription* desc = textengine::NewFontDescription(key.fName, key.fFace, key.fPixelSize);
        PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, pango_context_get_language(context));
        pango_font_description_free(desc);
        if (metrics == nullptr)
            return;
        FontMetricsFigures figures;
        figures.fAscent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        figures.fDescent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        figures.fHeight = double(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
        pango_font_metrics_unref(metrics);
        if (cache.size() >= kFontMetricsCacheBound)
            cache.clear();
        found = cache.emplace(std::move(key), figures).first;
    }
    fAscent = found->second.fAscent;
    fDescent = found->second.fDescent;
    fLeading = std::max(0.0, found->second.fHeight - fAscent - fDescent);
}

VTextLayout VFontMetrics::MakeLine(const VString& inText) const
{
    VTextLayout layout(inText, fFont.Get());
    layout.SetSingleLine(true);
    return layout;
}

double VFontMetrics::GetNormalizedTextHeight() const
{
    return std::ceil(fAscent) + std::ceil(fDescent) + std::round(fLeading);
}

void VFontMetrics::Scale(double inFactor)
{
    if (!fFont || !std::isfinite(inFactor) || inFactor <= 0 || inFactor == 1)
        return;
    VFont* scaled = fFont->DeriveFontSize(fFont->GetPixelSize() * inFactor);
    if (scaled == nullptr)
        return;
    fFont = VRefPtr<const VFont>(scaled, false);
    Measure();
}

double VFontMetrics::GetTextWidth(const VString& inText) const
{
    if (inText.IsEmpty())
        return 0;
    VTextLayout layout = MakeLine(inText);
    return layout.GetBounds().width;
}

void VFontMetrics::GetCharWidths(const VString& inText, std::vector<double>& outWidths) const
{
    const VIndex length = inText.GetLength();
    outWidths.assign(size_t(length), 0.0);
    if (length == 0)
        return;
    VTextLayout layout = MakeLine(inText);
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* pango = layout.GetMeasured();
    if (pango == nullptr)
        return;
    const textengine::Utf8Text utf8 = textengine::ToUtf8(inText);
    for (VIndex i = 0; i < length; ++i) {
        // The second half of a pair starts at the same byte as the first.
        if (i > 0 && utf8.byteOfUnit[size_t(i)] == utf8.byteOfUnit[size_t(i - 1)])
            continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(pango, utf8.byteOfUnit[size_t(i)], &pos);
        outWidths[size_t(i)] = std::abs(double(pos.width) / PANGO_SCALE);
    }
}

double VFontMetrics::GetCaretPosition(const VString& inText, VIndex inIndex) const
{
    VTextLayout layout = MakeLine(inText);
    return layout.GetCaretRect(inIndex).x;
}

VIndex VFontMetrics::GetCharIndexAt(const VString& inText, double inX, bool* outTrailing) const
{
    VTextLayout layout = MakeLine(inText);
    return layout.GetCharIndexAt({inX, fAscent / 2}, outTrailing);
}

VIndex VFontMetrics::GetCaretIndexAt(const VString& inText, double inX) const
{
    VTextLayout layout = MakeLine(inText);
    return layout.GetCaretIndexAt({inX, fAscent / 2});
}

}  // namespace ovak
