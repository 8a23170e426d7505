// The styled-text model: a text as runs of characters that share one
// character style, some of them references (an expression or a URL shown
// by a value), with the three forms it travels in: span text (the HTML
// subset stored in fields and variables), RTF (the subset that round-trips
// the same attributes) and plain text (references shown by the display
// option). Positions are 0-based UTF-16 positions in the text as shown,
// the end of a range excluded. VDocHTMLParserSerializer gives the range
// operations of the styled-text commands on span text.
// Thread rule: no shared state; a text belongs to one task at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/text/VSpanTextRef.h"

namespace ovak {

class VDocText;

// One character style; each attribute is either given or not.
struct VTextStyle {
    enum : uint32_t {
        // The attribute bits of the toolbox text style.
        kFont = 0x1,
        kSize = 0x2,
        kBold = 0x4,
        kItalic = 0x8,
        kUnderline = 0x10,
        kStrike = 0x20,
        kColor = 0x40,
        kAlign = 0x80,
        kBackColor = 0x100,
        // The extension: decoration styles and colours, the vertical
        // position, the case transform and the shadow.
        kUnderlineStyle = 0x200,
        kUnderlineColor = 0x400,
        kStrikeStyle = 0x800,
        kStrikeColor = 0x1000,
        kVerticalPosition = 0x2000,
        kTransform = 0x4000,
        kShadow = 0x8000,
    };
    // Decoration styles (of the underline and the strike-through).
    enum : int8_t {
        kDecorationSolid = 0,
        kDecorationDotted = 1,
        kDecorationDashed = 2,
        kDecorationDouble = 3,
        kDecorationSemiTransparent = 4,
        kDecorationWord = 5,
    };
    // Vertical positions and case transforms.
    enum : int8_t { kPositionBaseline = 0, kPositionSuperscript = 7, kPositionSubscript = 8 };
    enum : int8_t {
        kTransformNone = 0,
        kTransformCapitalize = 1,
        kTransformLowercase = 2,
        kTransformUppercase = 3,
        kTransformSmallUppercase = 4,
    };
    // CSS text-align values.
    enum : int8_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustify = 3 };

    uint32_t fSet = 0;   // the attributes given
    VString fFont;
    double fSize = 0;   // points
    bool fBold = false, fItalic = false, fUnderline = false, fStrike = false;
    uint32_t fColor = 0xFF000000;   // 0xAARRGGBB
    uint32_t fBackColor = 0xFFFFFFFF;
    int8_t fAlign = kAlignLeft;
    int8_t fUnderlineStyle = kDecorationSolid;
    int8_t fStrikeStyle = kDecorationSolid;
    int8_t fVerticalPosition = kPositionBaseline;
    int8_t fTransform = kTransformNone;
    uint32_t fUnderlineColor = 0;   // 0xAARRGGBB; no alpha: the text's colour
    uint32_t fStrikeColor = 0;
    uint32_t fShadowColor = 0;   // no alpha: no shadow
    double fShadowOffset = 1;    // points, right and down

    bool Has(uint32_t inBit) const { return (fSet & inBit) != 0; }
    // The flag of a face bit (kBold, kItalic, kUnderline; any other bit is
    // the strike-through).
    bool& FaceFlag(uint32_t inBit)
    {
        switch (inBit) {
            case kBold:
                return fBold;
            case kItalic:
                return fItalic;
            case kUnderline:
                return fUnderline;
            default:
                return fStrike;
        }
    }
    // The attributes given in inTop replace this style's.
    void Overlay(const VTextStyle& inTop);
    // The attributes of this style that differ from (or are missing in)
    // inBase.
    VTextStyle DifferenceFrom(const VTextStyle& inBase) const;
    bool operator==(const VTextStyle& inOther) const;
    bool operator!=(const VTextStyle& inOther) const { return !(*this == inOther); }
};

// A run: text of one style, or a reference whose text is what it shows.
struct VTextRun {
    std::u16string fText;
    VTextStyle fStyle;
    int32_t fRefKind = -1;   // an eSpanTextRef kind, -1: no reference
    VString fRefSource;
    bool IsRef() const { return fRefKind >= 0; }
};

// Computes the value of an expression reference; false when it cannot.
using VRefEvaluator = std::function<bool(const VString& inSource, VString& outValue)>;

// Reference display options: five two-bit groups, one a kind (bits 0-1
// expressions, 2-3 URLs, then kinds 2 to 4), the low bit for the value and
// the high bit for the source; bits 10 and 11 are flags of the views.
enum : int32_t {
    kSpanRefs_AllValues = 0x155,
    kSpanRefs_ExpressionSources = 0x556,
    kSpanRefs_Default = 0x800,
};

class VStyledText {
public:
    VStyledText() = default;
    explicit VStyledText(const VString& inPlainText, const VTextStyle& inStyle = {});

    // Span text. A text with no "<span" and no "<br" tag is plain text taken
    // as it stands; anything else must be well-formed span text (false
    // otherwise, the text left empty).
    [[nodiscard]] static bool ParseSpan(const VString& inText, VStyledText& outText);
    VString ToSpan() const;

    // RTF: true when the text begins with "{\rtf".
    static bool IsRTF(const VString& inText);
    // Reads the attribute subset of an RTF text; anything else is dropped.
    // False for a text that is not RTF or whose groups do not balance.
    [[nodiscard]] static bool ParseRTF(const VString& inText, VStyledText& outText);
    // References are written as the text they show.
    VString ToRTF() const;

    // The text as shown (the runs' texts) and its length.
    VString GetText() const;
    int32_t GetLength() const;
    // The plain text with each reference shown as the option says: its
    // source, its value (an expression computed through inEvaluator when
    // one is given) or, when its group asks for neither, the text it shows.
    VString GetPlainText(int32_t inOption = kSpanRefs_Default, const VRefEvaluator* inEvaluator = nullptr) const;

    const std::vector<VTextRun>& GetRuns() const { return fRuns; }
    // The style of the root span (what every run inherits).
    const VTextStyle& GetBaseStyle() const { return fBase; }
    void SetBaseStyle(const VTextStyle& inStyle) { fBase = inStyle; }

    // Ranges: ends are clamped into the text; a range that cuts a reference
    // takes the whole reference.
    VStyledText Slice(int32_t inStart, int32_t inEnd) const;
    // Replaces the range by a styled text (its runs keep their own styles).
    void Replace(int32_t inStart, int32_t inEnd, const VStyledText& inText);
    // Replaces the range by plain text in the style of the character before
    // the range (the first one when the range starts the text).
    void ReplacePlain(int32_t inStart, int32_t inEnd, const VString& inText);
    // Replaces the range by one reference showing inShown.
    void ReplaceByRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind, const VString& inSource,
                      const VString& inShown);
    // Gives the range the attributes given in inStyle.
    void ApplyStyle(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle);
    // The runs of the range lose the attributes of inBits (they take the
    // base style's again).
    void RemoveStyle(int32_t inStart, int32_t inEnd, uint32_t inBits);
    // The attributes common to the range; outMixed gets the bits of the
    // attributes that are not uniform. An empty range reads the style of
    // the character before it.
    VTextStyle GetStyle(int32_t inStart, int32_t inEnd, uint32_t& outMixed) const;

    // A reference with its bounds in the text.
    struct RefAt {
        int32_t fKind = -1;
        VString fSource;
        VString fShown;
        int32_t fStart = 0, fEnd = 0;
    };
    // The references that meet [inStart, inEnd) (for an empty range, the one
    // holding the position), in order.
    std::vector<RefAt> GetRefs(int32_t inStart, int32_t inEnd) const;
    // The end of the run of uniform style that holds inPos.
    int32_t GetStyleRunEnd(int32_t inPos) const;
    // Shows each expression of the range as its computed value; true when
    // any changed.
    bool ComputeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator);
    // Replaces the expressions of the range by the text they show (computed
    // first through inEvaluator when given); true when any was frozen.
    bool FreezeExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator* inEvaluator);
    // Removes every expression reference, keeping the text it shows (text
    // that comes from outside the database).
    void DropExpressions();
    // Drops from the root style and from every run the attributes equal to
    // inStyle's: the text then leaves them to its default.
    void DropStyle(const VTextStyle& inStyle);

private:
    // Splits so that a run starts at inPos (moved out of a reference to its
    // start or end, whichever is nearer the side asked); returns the index
    // of the run that starts there (the count at the end).
    size_t SplitAt(int32_t& ioPos, bool inTowardsEnd);
    void Normalize();
    void Clamp(int32_t& ioStart, int32_t& ioEnd) const;

    std::vector<VTextRun> fRuns;
    VTextStyle fBase;
};

// The range operations of the styled-text commands on span text (an RTF
// text is read as RTF). Each returns false, leaving its output alone, when
// the text does not parse.
class VDocHTMLParserSerializer {
public:
    [[nodiscard]] static bool ParseText(const VString& inText, VStyledText& outText);
    // Replaces [inStart, inEnd) of the span text by a new text read as plain
    // text or as span text.
    [[nodiscard]] static bool ReplaceRange(VString& ioSpan, int32_t inStart, int32_t inEnd, const VString& inNewText,
                                           bool inNewIsSpan);
    // The span text of a range.
    [[nodiscard]] static bool GetSpanTextOfRange(const VString& inSpan, int32_t inStart, int32_t inEnd,
                                                 VString& outSpan);
    [[nodiscard]] static bool GetPlainText(const VString& inSpan, VString& outText, int32_t inOption,
                                           const VRefEvaluator* inEvaluator);

    // The XHTML of a whole document (its style sheets, headers and footers,
    // body and pictures; the pictures' bytes are not in it), and a document
    // read back from such a text (count 1, the caller's): null when the
    // text does not parse. Elements and attributes the writer does not
    // write are dropped.
    static VString SerializeDocument(const VDocText& inDoc);
    [[nodiscard]] static VDocText* ParseDocument(const VString& inXHTML);
};

}   // namespace ovak
