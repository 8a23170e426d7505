// Text layouts over pango: the text turned into UTF-8 with a map back to its
// UTF-16 units, the font and face as the layout's description and
// attributes, style runs flattened into disjoint segments (a later run over
// an earlier one), the width and alignment; measured on the text engine's
// shared context and cached until the layout changes.
#include "platform/graphics/VTextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/graphics/detail/VTextEngine.h"

namespace ovak {

namespace {

// Turns a text and its settings into a pango layout and answers questions about size, lines and
// positions from it. The setters store a value and drop the cached layout; the next measuring call
// takes the text engine's lock and asks GetMeasured, which builds a new one with
// CreatePangoLayout. RetainPangoLayout hands out a reference for use outside. Pango counts in
// UTF-8 bytes and in 1/1024 pixel, so indexes pass through Utf8Text and lengths through FromPango
// and ToPango. GetHeight also keeps line heights per font in a list shared by all layouts, under a
// lock of its own.
double FromPango(int inValue) { return double(inValue) / PANGO_SCALE; }

// Rounds to the nearest unit: 10.5 gives 10752. The clamp to a million keeps the product near
// 1.02e9, within an int; NaN would pass through the clamp, so it is caught first.
int ToPango(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    return int(std::lround(std::clamp(inValue, -1e6, 1e6) * PANGO_SCALE));
}

VRefPtr<const VFont> StdFont() { return VRefPtr<const VFont>(VFontMgr::RetainStdFont(2), false); }

// One piece of the text with the font, face and colour the runs give it.
struct Segment {
    VIndex start;
    VIndex end;
    const VFont* font;
    VFontFace face;
    std::optional<VColor> color;
    bool doubleUnderline = false;
    std::optional<VColor> underlineColor;
    std::optional<VColor> strikeColor;
    // 0 is the baseline, 1 superscript, other values subscript.
    int8_t position = 0;
};

// An attribute of a byte range.
void textlayout_AddRangeAttribute(PangoAttrList* ioList, PangoAttribute* inAttribute, uint32_t inStart, uint32_t inEnd)
{
    inAttribute->start_index = inStart;
    inAttribute->end_index = inEnd;
    pango_attr_list_insert(ioList, inAttribute);
}

}   // namespace

VTextLayout::VTextLayout(const VString& inText, const VFont* inFont, const VColor& inColor)
    : fText(inText), fColor(inColor)
{
    SetFont(inFont);
}

VTextLayout::~VTextLayout() { Invalidate(); }

// fMeasured is left out: two objects sharing one pointer would each unref it. The copy builds its
// own layout when first measured.
VTextLayout::VTextLayout(const VTextLayout& inOther)
    : VObject(inOther), fText(inOther.fText), fFont(inOther.fFont), fColor(inOther.fColor),
      fAlignment(inOther.fAlignment), fMaxWidth(inOther.fMaxWidth), fWrap(inOther.fWrap), fRuns(inOther.fRuns),
      fSingleLine(inOther.fSingleLine), fTruncation(inOther.fTruncation), fIndent(inOther.fIndent),
      fLineFactor(inOther.fLineFactor), fLineAbsolute(inOther.fLineAbsolute), fTabWidth(inOther.fTabWidth),
      fTabAlign(inOther.fTabAlign)
{}

VTextLayout& VTextLayout::operator=(const VTextLayout& inOther)
{
    if (this != &inOther) {
        Invalidate();
        fText = inOther.fText;
        fFont = inOther.fFont;
        fColor = inOther.fColor;
        fAlignment = inOther.fAlignment;
        fMaxWidth = inOther.fMaxWidth;
        fWrap = inOther.fWrap;
        fRuns = inOther.fRuns;
        fSingleLine = inOther.fSingleLine;
        fTruncation = inOther.fTruncation;
        fIndent = inOther.fIndent;
        fLineFactor = inOther.fLineFactor;
        fLineAbsolute = inOther.fLineAbsolute;
        fTabWidth = inOther.fTabWidth;
        fTabAlign = inOther.fTabAlign;
    }
    return *this;
}

// Each setter ends here, so a cached layout does not outlive the settings it was made from. Just
// this object's reference is dropped: a layout handed out by RetainPangoLayout lives on with the
// old settings.
void VTextLayout::Invalidate()
{
    if (fMeasured != nullptr) {
        std::lock_guard lock(textengine::GetLock());
        g_object_unref(fMeasured);
        fMeasured = nullptr;
    }
}

void VTextLayout::SetText(const VString& inText)
{
    fText = inText;
    Invalidate();
}

void VTextLayout::SetFont(const VFont* inFont)
{
    fFont = inFont != nullptr ? VRefPtr<const VFont>(inFont) : StdFont();
    Invalidate();
}

void VTextLayout::SetAlignment(AlignStyle inAlignment)
{
    fAlignment = inAlignment;
    Invalidate();
}

void VTextLayout::SetMaxWidth(double inWidth, bool inWrap)
{
    // 0 means no width: zero, negative, infinite and NaN values end up there. The cap matches the
    // clamp in ToPango.
    fMaxWidth = std::isfinite(inWidth) && inWidth > 0 ? std::min(inWidth, 1e6) : 0;
    fWrap = inWrap;
    Invalidate();
}

void VTextLayout::SetSingleLine(bool inSingleLine)
{
    fSingleLine = inSingleLine;
    Invalidate();
}

void VTextLayout::SetTruncation(ETruncation inTruncation)
{
    fTruncation = inTruncation;
    Invalidate();
}

void VTextLayout::SetIndent(double inIndent)
{
    // A negative indent is kept: pango then indents the lines after the first instead, by that
    // amount.
    fIndent = std::isfinite(inIndent) ? std::clamp(inIndent, -1e5, 1e5) : 0;
    Invalidate();
}

void VTextLayout::SetTabWidth(double inWidth, ETabAlign inAlign)
{
    fTabWidth = std::isfinite(inWidth) && inWidth >= 1 ? std::min(inWidth, 1e4) : 0;
    fTabAlign = inAlign;
    Invalidate();
}

void VTextLayout::SetLineHeight(double inFactor, double inAbsolute)
{
    // Both may be set; CreatePangoLayout lets the absolute height win over the factor. 0 turns
    // either off.
    fLineFactor = std::isfinite(inFactor) && inFactor > 0 ? std::min(inFactor, 100.0) : 0;
    fLineAbsolute = std::isfinite(inAbsolute) && inAbsolute > 0 ? std::min(inAbsolute, 1e4) : 0;
    Invalidate();
}

void VTextLayout::AddStyleRun(const VTextStyleRun& inRun)
{
    // Runs are stored unchecked; CreatePangoLayout clips them to the text, so they may be added
    // before the text is set.
    fRuns.push_back(inRun);
    Invalidate();
}

void VTextLayout::ClearStyleRuns()
{
    fRuns.clear();
    Invalidate();
}

// The caller owns the layout and must unref it; null comes back when there is no context or no
// font. outShiftX receives how far the lines must be moved right by hand, and is 0 when pango
// aligns them itself. No lock is taken here, so callers must hold the text engine's.
_PangoLayout* VTextLayout::CreatePangoLayout(_PangoContext* inContext, double* outShiftX) const
{
    if (outShiftX != nullptr)
        *outShiftX = 0;
    if (inContext == nullptr)
        return nullptr;
    const VFont* font = fFont.Get();
    VRefPtr<const VFont> fallback;
    if (font == nullptr) {
        fallback = StdFont();
        font = fallback.Get();
        if (font == nullptr)
            return nullptr;
    }
    PangoLayout* layout = pango_layout_new(inContext);
    const textengine::Utf8Text utf8 = textengine::ToUtf8(fText);
    pango_layout_set_text(layout, utf8.bytes.data(), int(utf8.bytes.size()));
    pango_layout_set_single_paragraph_mode(layout, fSingleLine ? TRUE : FALSE);
    PangoFontDescription* desc = textengine::NewFontDescription(font->GetName(), font->GetFace(), font->GetPixelSize());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    // A word broken at the width is not given a hyphen the text lacks.
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    textengine::AddFaceAttributes(attrs, font->GetFace(), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    if (!fRuns.empty()) {
        const VIndex length = fText.GetLength();
        // The borders of the runs become cuts, along with the text's two ends. For 10 units and
        // runs [2, 6) and [4, 8) the cuts are 0, 2, 4, 6, 8, 10, and both runs apply to the
        // segment [4, 6).
        std::vector<VIndex> cuts{0, length};
        // Summed in 64 bits so that a huge length cannot overflow.
        auto runEnd = [](const VTextStyleRun& inRun) { return int64_t(inRun.start) + inRun.length; };
        for (const VTextStyleRun& run : fRuns) {
            // Empty runs and runs wholly outside the text add no cuts; the rest are clipped to it,
            // so a run from -3 to 4 cuts at 0 and 4.
            if (run.length <= 0 || run.start >= length || runEnd(run) <= 0)
                continue;
            cuts.push_back(std::max<VIndex>(run.start, 0));
            cuts.push_back(VIndex(std::min<int64_t>(runEnd(run), length)));
        }
        std::sort(cuts.begin(), cuts.end());
        // Equal cuts would make empty segments. An empty text leaves the single cut 0, so the loop
        // below does not run.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            Segment seg{cuts[i], cuts[i + 1], font, font->GetFace(), std::nullopt};
            bool styled = false;
            for (const VTextStyleRun& run : fRuns) {
                // No cut falls inside a segment, so a run covers it whole or not at all, and these
                // two comparisons are enough.
                if (run.length <= 0 || run.start > seg.start || runEnd(run) < seg.end)
                    continue;
                styled = true;
                // The font goes before the face: a run with both takes the font's family and size
                // but its own face. A later run with just a font resets the face to that font's.
                if (run.font) {
                    seg.font = run.font.Get();
                    seg.face = run.font->GetFace();
                }
                if (run.face)
                    seg.face = *run.face;
                if (run.color)
                    seg.color = run.color;
                // Once a run has set the double underline, a later one cannot clear it; likewise a
                // position of 0 leaves an earlier position as it was.
                seg.doubleUnderline = seg.doubleUnderline || run.doubleUnderline;
                if (run.underlineColor)
                    seg.underlineColor = run.underlineColor;
                if (run.strikeColor)
                    seg.strikeColor = run.strikeColor;
                if (run.position != 0)
                    seg.position = run.position;
            }
            const auto startByte = uint32_t(utf8.byteOfUnit[size_t(seg.start)]);
            const auto endByte = uint32_t(utf8.byteOfUnit[size_t(seg.end)]);
            // A segment may cover just the first half of a surrogate pair; both halves start at
            // the same byte, so it spans no bytes and is skipped. The segment that starts at the
            // second half then styles the whole character.
            if (!styled || startByte >= endByte)
                continue;
            PangoFontDescription* segDesc =
                textengine::NewFontDescription(seg.font->GetName(), seg.face, seg.font->GetPixelSize());
            PangoAttribute* attr = pango_attr_font_desc_new(segDesc);
            pango_font_description_free(segDesc);
            attr->start_index = startByte;
            attr->end_index = endByte;
            pango_attr_list_insert(attrs, attr);
            textengine::AddFaceAttributes(attrs, seg.face, startByte, endByte);
            // Inserted after the single underline over the same range, so that it replaces it; a
            // face without underline gets no double one either.
            if (seg.doubleUnderline && (seg.face & kFontFaceUnderline) != 0)
                textlayout_AddRangeAttribute(attrs, pango_attr_underline_new(PANGO_UNDERLINE_DOUBLE), startByte,
                                             endByte);
            // Times 257 takes 0..255 onto pango's 0..65535: 255 becomes 65535 and 128 becomes
            // 32896.
            if (const std::optional<VColor>& c = seg.underlineColor)
                textlayout_AddRangeAttribute(attrs,
                                             pango_attr_underline_color_new(uint16_t(c->GetRed() * 257),
                                                                            uint16_t(c->GetGreen() * 257),
                                                                            uint16_t(c->GetBlue() * 257)),
                                             startByte, endByte);
            if (const std::optional<VColor>& c = seg.strikeColor)
                textlayout_AddRangeAttribute(attrs,
                                             pango_attr_strikethrough_color_new(uint16_t(c->GetRed() * 257),
                                                                                uint16_t(c->GetGreen() * 257),
                                                                                uint16_t(c->GetBlue() * 257)),
                                             startByte, endByte);
            if (seg.position != 0) {
                const bool super = seg.position == 1;
                textlayout_AddRangeAttribute(attrs,
                                             pango_attr_baseline_shift_new(super ? PANGO_BASELINE_SHIFT_SUPERSCRIPT
                                                                                 : PANGO_BASELINE_SHIFT_SUBSCRIPT),
                                             startByte, endByte);
                textlayout_AddRangeAttribute(
                    attrs, pango_attr_font_scale_new(super ? PANGO_FONT_SCALE_SUPERSCRIPT : PANGO_FONT_SCALE_SUBSCRIPT),
                    startByte, endByte);
            }
            // Without a run colour no foreground is set, and the text takes the colour that is
            // current when it is drawn; fColor is not put into the layout.
            if (seg.color) {
                attr = pango_attr_foreground_new(uint16_t(seg.color->GetRed() * 257),
                                                 uint16_t(seg.color->GetGreen() * 257),
                                                 uint16_t(seg.color->GetBlue() * 257));
                attr->start_index = startByte;
                attr->end_index = endByte;
                pango_attr_list_insert(attrs, attr);
                attr = pango_attr_foreground_alpha_new(uint16_t(seg.color->GetAlpha() * 257));
                attr->start_index = startByte;
                attr->end_index = endByte;
                pango_attr_list_insert(attrs, attr);
            }
        }
    }
    if (fLineAbsolute > 0)
        pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(ToPango(fLineAbsolute)));
    else if (fLineFactor > 0)
        pango_attr_list_insert(attrs, pango_attr_line_height_new(fLineFactor));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    if (fIndent != 0)
        pango_layout_set_indent(layout, ToPango(fIndent));
    if (fTabWidth > 0) {
        // Left stops: two, the text engine goes on at the same distance.
        // Other kinds: every stop of the width (or of a page's), so that
        // each aligns as it says; the decimal point is '.' whatever the
        // machine's locale.
        const PangoTabAlign align = fTabAlign == ETabAlign::kRight     ? PANGO_TAB_RIGHT
                                    : fTabAlign == ETabAlign::kCenter  ? PANGO_TAB_CENTER
                                    : fTabAlign == ETabAlign::kDecimal ? PANGO_TAB_DECIMAL
                                                                       : PANGO_TAB_LEFT;
        const double span = fMaxWidth > 0 ? fMaxWidth : 2000;
        // A width of 300 with tabs every 40 gives ceil(7.5) = 8 stops; the bounds keep the number
        // between 2 and 256 however small the tab width is.
        const int count = align == PANGO_TAB_LEFT ? 2 : int(std::clamp(std::ceil(span / fTabWidth), 2.0, 256.0));
        PangoTabArray* tabs = pango_tab_array_new(count, FALSE);
        for (int i = 0; i < count; ++i) {
            // Computed from the index, not added up, so that rounding errors do not gather: tabs
            // of 40 lie at 40, 80, 120.
            pango_tab_array_set_tab(tabs, i, align, ToPango(double(i + 1) * fTabWidth));
            if (align == PANGO_TAB_DECIMAL)
                pango_tab_array_set_decimal_point(tabs, i, gunichar('.'));
        }
        pango_layout_set_tabs(layout, tabs);
        pango_tab_array_free(tabs);
    }

    // Paragraphs run left to right (right-to-left runs inside them are
    // still ordered right to left): an alignment means the side it names.
    pango_layout_set_auto_dir(layout, FALSE);
    const bool wraps = fMaxWidth > 0 && fWrap;
    pango_layout_set_width(layout, wraps ? ToPango(fMaxWidth) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Truncation needs the width even without wrapping. With pango's default height setting, each
    // paragraph is cut to one line.
    if (fTruncation != ETruncation::kNone && fMaxWidth > 0) {
        pango_layout_set_width(layout, ToPango(fMaxWidth));
        pango_layout_set_ellipsize(layout,
                                   fTruncation == ETruncation::kMiddle ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    }
    double placement = 0;   // where the lines sit in a width they do not fill
    switch (fAlignment) {
        case AL_CENTER:
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            placement = 0.5;
            break;
        case AL_RIGHT:
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
            placement = 1;
            break;
        case AL_JUST:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout, TRUE);
            break;
        default:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            break;
    }
    // Pango places the lines itself when it has the width (wrapping or
    // truncating); only a layout without a width is shifted into place.
    const bool pangoHasWidth = wraps || fTruncation != ETruncation::kNone;
    // Measured last, when font, runs, tabs and indent are in place. In a width of 200, a layout
    // 120 wide moves by 40 when centred and by 80 when aligned right; one 260 wide moves by -30
    // when centred and hangs out on both sides.
    if (outShiftX != nullptr && fMaxWidth > 0 && !pangoHasWidth && placement > 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        *outShiftX = (fMaxWidth - FromPango(logical.width)) * placement;
    }
    return layout;
}

_PangoLayout* VTextLayout::RetainPangoLayout(_PangoContext* inContext, double* outShiftX) const
{
    // The cached layout belongs to the shared context; for another one a fresh layout is built and
    // not kept. Either way the caller gets a reference of its own to release.
    if (inContext == nullptr || inContext != textengine::GetContext())
        return CreatePangoLayout(inContext, outShiftX);
    PangoLayout* layout = GetMeasured(outShiftX);
    if (layout != nullptr)
        g_object_ref(layout);
    return layout;
}

// Callers must hold the text engine's lock and must not unref the result, which lasts until the
// next Invalidate. The shift is cached with the layout, as it follows from the same settings. A
// failed build is not remembered, so the next call tries again.
_PangoLayout* VTextLayout::GetMeasured(double* outShiftX) const
{
    if (fMeasured == nullptr)
        fMeasured = CreatePangoLayout(textengine::GetContext(), &fMeasuredShift);
    if (outShiftX != nullptr)
        *outShiftX = fMeasuredShift;
    return fMeasured;
}

int32_t VTextLayout::GetLineCount() const
{
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* layout = GetMeasured();
    return layout != nullptr ? std::max(1, pango_layout_get_line_count(layout)) : 1;
}

std::vector<VString> VTextLayout::GetLineTexts() const
{
    std::lock_guard lock(textengine::GetLock());
    std::vector<VString> lines;
    PangoLayout* layout = GetMeasured();
    const char* utf8 = layout != nullptr ? pango_layout_get_text(layout) : nullptr;
    if (utf8 != nullptr) {
        for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(l->data);
            // The length is in bytes; line break characters left at the end are cut off one by
            // one, so that "ab" followed by CR and LF gives "ab".
            int length = line->length;
            while (length > 0 &&
                   (utf8[line->start_index + length - 1] == '\n' || utf8[line->start_index + length - 1] == '\r'))
                --length;
            VString text;
            text.FromUTF8(utf8 + line->start_index, VSize(length));
            lines.push_back(text);
        }
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

VRect VTextLayout::GetBounds() const
{
    std::lock_guard lock(textengine::GetLock());
    double shift = 0;
    PangoLayout* layout = GetMeasured(&shift);
    if (layout == nullptr)
        return {};
    PangoRectangle logical;
    // The logical rectangle is made of line heights and advances, not of ink, so a line of spaces
    // has a size too. Just x needs the shift.
    pango_layout_get_extents(layout, nullptr, &logical);
    return {FromPango(logical.x) + shift, FromPango(logical.y), FromPango(logical.width), FromPango(logical.height)};
}

namespace {

bool IsPrintableASCII(const VString& inText)
{
    const UniChar* p = inText.GetCPointer();
    // Tabs and line breaks lie below 0x20 and fail the test, which lets GetHeight treat a text
    // that passes as a single line.
    for (VIndex i = 0, n = inText.GetLength(); i < n; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

// The height of one line of printable ASCII in each font met (the fonts
// are kept, so that a font's address always names the same font).
struct FontLineHeight {
    VRefPtr<const VFont> font;
    double height = 0;
};
std::mutex sLineHeightsLock;
std::vector<FontLineHeight> sLineHeights;
constexpr size_t kMaxLineHeights = 64;

}   // namespace

double VTextLayout::GetHeight() const
{
    // Whatever could change the number or height of lines goes the long way: wrapping, runs, other
    // characters, a set line height, tabs. What is left is one line, for which a height per font
    // is kept.
    if (fWrap || !fRuns.empty() || fText.IsEmpty() || !IsPrintableASCII(fText) || fLineFactor > 0 ||
        fLineAbsolute > 0 || fTabWidth > 0)
        return GetBounds().height;
    const VFont* font = fFont.Get();
    {
        // Held for the search alone: the braces release it before the probe takes the text
        // engine's lock, so this function does not hold the two at once.
        std::lock_guard lock(sLineHeightsLock);
        for (const FontLineHeight& known : sLineHeights)
            if (known.font.Get() == font || *known.font == *font)
                return known.height;
    }
    // The same font and single-line settings over a text of the same kind.
    VTextLayout probe(VString("Xg"), font);
    probe.SetSingleLine(true);
    // Calls GetBounds, since GetHeight could arrive at this same step again without end.
    const double height = probe.GetBounds().height;
    std::lock_guard lock(sLineHeightsLock);
    // A 65th font empties the list; fonts dropped here are measured again when next met.
    if (sLineHeights.size() >= kMaxLineHeights)
        sLineHeights.clear();
    sLineHeights.push_back({VRefPtr<const VFont>(font), height});
    return height;
}

double VTextLayout::GetHeightOfLinesWithin(double inLimit) const
{
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* layout = GetMeasured();
    if (layout == nullptr)
        return 0;
    double fits = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        const double bottom = FromPango(logical.y + logical.height);
        // Lines of 14 pixels end at 14, 28 and 42, so a limit of 30 gives 28. The 0.01 lets a line
        // pass that ends just beyond the limit through rounding to 1/1024 pixel.
        if (bottom > inLimit + 0.01)
            break;
        fits = bottom;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return fits;
}

int32_t VTextLayout::GetLineCountWithin(double inLimit) const
{
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* layout = GetMeasured();
    if (layout == nullptr)
        return 0;
    int32_t count = 0;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        // The same test as in GetHeightOfLinesWithin, so that the count and the height speak of
        // the same lines: with 14 pixel lines and a limit of 30 the count is 2.
        if (FromPango(logical.y + logical.height) > inLimit + 0.01)
            break;
        ++count;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return count;
}

double VTextLayout::GetFirstBaseline() const
{
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* layout = GetMeasured();
    return layout != nullptr ? FromPango(pango_layout_get_baseline(layout)) : 0;
}

VIndex VTextLayout::HitTest(const VPoint& inPoint, bool inCaret, bool* outTrailing) const
{
    if (outTrailing != nullptr)
        *outTrailing = false;
    std::lock_guard lock(textengine::GetLock());
    double shift = 0;
    PangoLayout* layout = GetMeasured(&shift);
    if (layout == nullptr || fText.IsEmpty())
        return 0;
    int index = 0;
    int trailing = 0;   // 0, or the number of characters of the cluster hit
    // Called for its two outputs: a point outside the text still gives the nearest position, so
    // the return value is not needed.
    pango_layout_xy_to_index(layout, ToPango(inPoint.x - shift), ToPango(inPoint.y), &index, &trailing);
    if (outTrailing != nullptr)
        *outTrailing = trailing > 0;
    // Repeats the conversion made when the layout was built; SetText drops the cached layout, so
    // the byte indexes still agree.
    const textengine::Utf8Text utf8 = textengine::ToUtf8(fText);
    if (inCaret && trailing > 0) {
        // After the whole cluster: its characters may span several units.
        const char* start = utf8.bytes.data();
        // The trailing count is in characters, so it is stepped over the UTF-8 text: in "a",
        // U+1F600, "b", a hit on the right half of the second character has index 1 and trailing
        // 1, which leads to byte 5 and unit 3.
        index = int(g_utf8_offset_to_pointer(start + index, trailing) - start);
        return std::min<VIndex>(utf8.UnitOfByte(index), fText.GetLength());
    }
    // A character index stops at the last unit, while a caret may stand after it. The text is not
    // empty here, so the result is not below 0.
    return std::min<VIndex>(utf8.UnitOfByte(index), fText.GetLength() - 1);
}

VIndex VTextLayout::GetCharIndexAt(const VPoint& inPoint, bool* outTrailing) const
{
    return HitTest(inPoint, false, outTrailing);
}

VIndex VTextLayout::GetCaretIndexAt(const VPoint& inPoint) const { return HitTest(inPoint, true, nullptr); }

VRect VTextLayout::GetCaretRect(VIndex inIndex) const
{
    std::lock_guard lock(textengine::GetLock());
    double shift = 0;
    PangoLayout* layout = GetMeasured(&shift);
    if (layout == nullptr)
        return {};
    const textengine::Utf8Text utf8 = textengine::ToUtf8(fText);
    // The length itself is allowed: it is the caret after the last character, found in the map's
    // extra entry.
    const VIndex index = std::clamp<VIndex>(inIndex, 0, fText.GetLength());
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, utf8.byteOfUnit[size_t(index)], &strong, nullptr);
    return {FromPango(strong.x) + shift, FromPango(strong.y), 0, FromPango(strong.height)};
}

int32_t VTextLayout::GetLineOfIndex(VIndex inIndex, VIndex* outLineStart) const
{
    if (outLineStart != nullptr)
        *outLineStart = 0;
    std::lock_guard lock(textengine::GetLock());
    PangoLayout* layout = GetMeasured();
    if (layout == nullptr)
        return 0;
    const textengine::Utf8Text utf8 = textengine::ToUtf8(fText);
    const VIndex index = std::clamp<VIndex>(inIndex, 0, fText.GetLength());
    int line = 0;
    int x = 0;
    // FALSE asks for the character's leading edge: an index at which a wrapped line starts belongs
    // to that line, not to the end of the one before. The x it returns is not used.
    pango_layout_index_to_line_x(layout, utf8.byteOfUnit[size_t(index)], FALSE, &line, &x);
    const PangoLayoutLine* laidOut = pango_layout_get_line_readonly(layout, line);
    if (outLineStart != nullptr && laidOut != nullptr)
        *outLineStart = utf8.UnitOfByte(laidOut->start_index);
    return line;
}

}   // namespace ovak
