// The measures of one font: ascent, descent, leading and line height, the
// width of a text, the widths of its characters, the position of the caret
// before a character and the character under a position. Measuring never
// depends on a drawing surface: every context measures through the one
// shared text engine, so a text measures alike wherever it is drawn.
// Thread rule: a metrics object belongs to one task at a time; the text
// engine under it is shared and locked.
#pragma once

#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VFont.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VTextLayout;

class VFontMetrics {
public:
    // The metrics of inFont (retained while they live); null stands for the
    // standard font 2.
    explicit VFontMetrics(const VFont* inFont = nullptr);

    const VFont* GetFont() const { return fFont.Get(); }

    // Above and below the baseline, and the space added between two lines;
    // the line height is their sum.
    double GetAscent() const { return fAscent; }
    double GetDescent() const { return fDescent; }
    double GetLeading() const { return fLeading; }
    double GetLineHeight() const { return fAscent + fDescent + fLeading; }
    // The line height in whole pixels: ascent and descent rounded up, plus
    // the leading rounded.
    double GetNormalizedTextHeight() const;

    // The metrics of the font at inFactor times its size (zoomed drawing);
    // factors that are not positive change nothing.
    void Scale(double inFactor);

    // Texts are of one line: line breaks are measured as any character. The
    // width of an empty text is 0.
    double GetTextWidth(const VString& inText) const;
    // One advance per UTF-16 unit: a character made of several units (a
    // surrogate pair, a cluster of combining marks) has its width on its
    // first unit and 0 on the others.
    void GetCharWidths(const VString& inText, std::vector<double>& outWidths) const;
    // The offset from the text's start of the caret before unit inIndex (0 to
    // the length, clamped); inside a cluster, that of the cluster's start.
    double GetCaretPosition(const VString& inText, VIndex inIndex) const;
    // The unit (0-based) of the character under the offset inX from the
    // text's start, clamped to the first and last characters; outTrailing
    // (when given) tells whether inX falls in its trailing half, so that
    // the caret goes after it. An empty text gives 0, not trailing.
    VIndex GetCharIndexAt(const VString& inText, double inX, bool* outTrailing = nullptr) const;
    // The caret index (0 to the length) nearest to inX.
    VIndex GetCaretIndexAt(const VString& inText, double inX) const;

private:
    void Measure();
    VTextLayout MakeLine(const VString& inText) const;   // a layout of one line

    VRefPtr<const VFont> fFont;
    double fAscent = 0;
    double fDescent = 0;
    double fLeading = 0;
};

}  // namespace ovak
