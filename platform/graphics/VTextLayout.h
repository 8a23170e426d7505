// A laid out text: a UTF-16 text with a font, a colour, an alignment, and a
// maximum width with or without word wrap, cut into lines; its line count,
// its bounds, the character under a point and the caret rectangle before a
// character. Runs of styles (ranges with their own font, face or colour)
// make styled text. Graphic contexts draw it with DrawTextLayout.
// Thread rule: a layout belongs to one task at a time; the text engine it
// is laid out by is shared and locked.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/core/VRefPtr.h"

struct _PangoContext;
struct _PangoLayout;

namespace ovak {

// A range of the text (UTF-16 units) drawn otherwise: with its own font
// (null keeps the layout's), its own face bits (replacing the font's), its
// own colour.
struct VTextStyleRun {
    VIndex start = 0;
    VIndex length = 0;
    VRefPtr<const VFont> font;
    std::optional<VFontFace> face;
    std::optional<VColor> color;
    // The underline drawn double, the decorations' own colours, the text
    // raised or lowered and smaller (1 superscript, 2 subscript).
    bool doubleUnderline = false;
    std::optional<VColor> underlineColor;
    std::optional<VColor> strikeColor;
    int8_t position = 0;
};

class VTextLayout : public VObject {
public:
    // A null font stands for the standard font 2.
    explicit VTextLayout(const VString& inText = VString(), const VFont* inFont = nullptr,
                         const VColor& inColor = VColor());
    ~VTextLayout() override;
    VTextLayout(const VTextLayout& inOther);
    VTextLayout& operator=(const VTextLayout& inOther);

    void SetText(const VString& inText);
    const VString& GetText() const { return fText; }
    void SetFont(const VFont* inFont);
    const VFont* GetFont() const { return fFont.Get(); }
    void SetColor(const VColor& inColor) { fColor = inColor; }
    const VColor& GetColor() const { return fColor; }
    // AL_LEFT (and AL_DEFAULT, AL_NONE), AL_CENTER, AL_RIGHT, AL_JUST
    // (justified: every wrapped line but the last fills the width). The
    // lines are aligned within the maximum width, or within the widest line
    // when there is none.
    void SetAlignment(AlignStyle inAlignment);
    AlignStyle GetAlignment() const { return fAlignment; }
    // A width of 0 or less means none. With inWrap the lines are broken
    // between words (inside a word too long for the width); without it only
    // at line breaks, and the width only places the lines.
    void SetMaxWidth(double inWidth, bool inWrap = true);
    double GetMaxWidth() const { return fMaxWidth; }
    bool IsWrapping() const { return fWrap; }
    // One line whatever the text: line breaks are characters like the
    // others (drawn as the font draws them), not obeyed.
    void SetSingleLine(bool inSingleLine);
    bool IsSingleLine() const { return fSingleLine; }
    // A text wider than the maximum width (when there is one) loses its end
    // or its middle to an ellipsis; lines that wrap are cut only when they
    // cannot be broken.
    enum class ETruncation : uint8_t { kNone, kEnd, kMiddle };
    void SetTruncation(ETruncation inTruncation);
    ETruncation GetTruncation() const { return fTruncation; }

    // The first line of each paragraph starts inIndent points further
    // right (a negative indent: further left, the other lines then start
    // right of it).
    void SetIndent(double inIndent);
    double GetIndent() const { return fIndent; }
    // Each line as high as inFactor times its natural height (inAbsolute
    // 0), or inAbsolute points; 0 and 0: the natural height.
    void SetLineHeight(double inFactor, double inAbsolute);
    // Tab stops every inWidth points (0: the text engine's own), the text
    // after a tab starting at its stop (left), ending there (right), centred
    // on it, or with its first '.' there (decimal).
    enum class ETabAlign : uint8_t { kLeft, kRight, kCenter, kDecimal };
    void SetTabWidth(double inWidth, ETabAlign inAlign = ETabAlign::kLeft);
    ETabAlign GetTabAlign() const { return fTabAlign; }

    // Runs are applied in order, a later one over an earlier one; the parts
    // outside the text are ignored.
    void AddStyleRun(const VTextStyleRun& inRun);
    void ClearStyleRuns();
    const std::vector<VTextStyleRun>& GetStyleRuns() const { return fRuns; }

    // At least one line, even for an empty text.
    int32_t GetLineCount() const;
    // The text of each line as it is laid out, without the line breaks;
    // one empty line for an empty text.
    std::vector<VString> GetLineTexts() const;
    // The rectangle covered by the lines from the layout's top left: x is
    // where the leftmost line starts (beyond 0 when the lines are centred
    // or right aligned in the maximum width), the height that of all lines.
    VRect GetBounds() const;
    // The height of the bounds. A text of one line of printable ASCII in
    // the layout's one font, not wrapped, is as high as the font's line,
    // measured once per font: the text itself is not laid out for it.
    double GetHeight() const;
    // The height of the whole lines from the top that end within inLimit
    // (0 when not even the first does).
    double GetHeightOfLinesWithin(double inLimit) const;
    // How many whole lines from the top end within inLimit.
    int32_t GetLineCountWithin(double inLimit) const;
    // The baseline of the first line, from the top.
    double GetFirstBaseline() const;
    // The unit (0-based) of the character under the point (from the top
    // left), clamped to the nearest line and character; outTrailing tells
    // whether the point is in the character's trailing half.
    VIndex GetCharIndexAt(const VPoint& inPoint, bool* outTrailing = nullptr) const;
    // The caret index (0 to the length) nearest to the point.
    VIndex GetCaretIndexAt(const VPoint& inPoint) const;
    // The caret before unit inIndex (clamped to 0 to the length), as a
    // rectangle of width 0 and the height of its line.
    VRect GetCaretRect(VIndex inIndex) const;
    // The line (0-based) of the caret before unit inIndex (clamped), and in
    // outLineStart the unit its line starts at.
    int32_t GetLineOfIndex(VIndex inIndex, VIndex* outLineStart = nullptr) const;

    // For the contexts that draw: a new pango layout of this text on
    // inContext (the caller unrefs it), and in outShiftX how far right of
    // the layout's own origin it goes (lines aligned in a maximum width
    // without wrapping). Call with the text engine locked.
    _PangoLayout* CreatePangoLayout(_PangoContext* inContext, double* outShiftX = nullptr) const;
    // The same layout, retained for the caller (who unrefs it and does not
    // change it): on the measuring context this is the layout measured
    // already, so that a text drawn after it was measured is laid out once;
    // on another context a new one. Call with the text engine locked.
    _PangoLayout* RetainPangoLayout(_PangoContext* inContext, double* outShiftX = nullptr) const;

private:
    friend class VFontMetrics;   // measures on the cached layout

    // The cached layout on the measuring context (null without a text
    // engine), and its shift; the engine is locked by the caller.
    _PangoLayout* GetMeasured(double* outShiftX = nullptr) const;
    void Invalidate();
    // The character under the point, or with inCaret the caret nearest it.
    VIndex HitTest(const VPoint& inPoint, bool inCaret, bool* outTrailing) const;

    VString fText;
    VRefPtr<const VFont> fFont;
    VColor fColor;
    AlignStyle fAlignment = AL_LEFT;
    double fMaxWidth = 0;
    bool fWrap = true;
    std::vector<VTextStyleRun> fRuns;
    bool fSingleLine = false;
    ETruncation fTruncation = ETruncation::kNone;
    double fIndent = 0;
    double fLineFactor = 0;
    double fLineAbsolute = 0;
    double fTabWidth = 0;
    ETabAlign fTabAlign = ETabAlign::kLeft;
    mutable _PangoLayout* fMeasured = nullptr;
    mutable double fMeasuredShift = 0;
};

}  // namespace ovak
