// The states of the styled-document area's style actions: characters,
// paragraphs and lists, boxes (sizes, margins, paddings, borders,
// backgrounds), the document with its pages, sections and columns, the
// view and printing, style sheets, pictures and their anchoring, tables,
// and the titles only the document knows. The status pass that asks for
// them is in VFormObjectWriteActionController_Status.cpp.
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/detail/VFormObjectWriteStatus.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"

using namespace ovak;

namespace {

// Works out, for each style action that the status pass asks about, whether it is enabled, checked
// or mixed, and which value its title should show. The handlers follow one pattern: an action with
// a value is compared with the style at the selection and checked on a match, while an action
// without one gets the current value written into its fValueForUpdate, or is marked mixed. Styles
// come from accessors such as _TextStyles, _StyleOfContext and _ImageStyle, some of which must run
// before the fCaches fields are read. A handler returns true once it has answered and false for a
// name it does not know. The last part gives titles that depend on the document or the printer,
// such as paper, bookmark and style sheet names.
std::string WriteStatusDecimal(int64_t inNumber) { return std::to_string(inNumber); }

}   // namespace

// ---------------------------------------------------------------------------
// Characters

namespace {

// The style queries of a range of character styles: the extension's
// attributes (decoration styles and colours, shadow, transform, vertical
// position) as the range holds them; an attribute no character states
// reads as its default (solid decorations in the text's colour, no shadow,
// no transform, the baseline).
// The character queries over the selection's styles. An attribute a piece
// does not state counts as its default, so that a decoration colour of 0
// stated on one piece and unstated on the next reads as one value.
struct WriteTextStyleExt {
    // Borrowed, and may be null. With null, every query below returns false, the same answer as
    // for a range whose pieces differ, so callers test the pointer first when they need to tell
    // "no styles" from "mixed".
    const VTreeTextStyle* fStyles;
    // Comparing forms: false when the range holds several values.
    bool GetUnderlineStyle(int32_t inStyle, bool& outSame) const
    {
        // The getter turns the enum into an int32_t so that one template can serve the underline,
        // strike, transform and position attributes and compare them with the codes the parsers
        // return.
        return Compare(
            VTextStyle::kUnderlineStyle, [](const VTextStyle& s) { return int32_t(s.fUnderlineStyle); }, inStyle,
            outSame);
    }
    bool GetLineThroughStyle(int32_t inStyle, bool& outSame) const
    {
        return Compare(
            VTextStyle::kStrikeStyle, [](const VTextStyle& s) { return int32_t(s.fStrikeStyle); }, inStyle, outSame);
    }
    bool GetTextTransform(int32_t inTransform, bool& outSame) const
    {
        return Compare(
            VTextStyle::kTransform, [](const VTextStyle& s) { return int32_t(s.fTransform); }, inTransform, outSame);
    }
    bool GetVerticalAlign(int32_t inAlign, bool& outSame) const
    {
        return Compare(
            VTextStyle::kVerticalPosition, [](const VTextStyle& s) { return int32_t(s.fVerticalPosition); }, inAlign,
            outSame);
    }
    // Reading forms.
    bool GetUnderlineStyle(int32_t& outStyle) const
    {
        return Read(
            VTextStyle::kUnderlineStyle, [](const VTextStyle& s) { return int32_t(s.fUnderlineStyle); }, 0, outStyle);
    }
    bool GetLineThroughStyle(int32_t& outStyle) const
    {
        return Read(
            VTextStyle::kStrikeStyle, [](const VTextStyle& s) { return int32_t(s.fStrikeStyle); }, 0, outStyle);
    }
    bool GetTextTransform(int32_t& outTransform) const
    {
        return Read(
            VTextStyle::kTransform, [](const VTextStyle& s) { return int32_t(s.fTransform); }, 0, outTransform);
    }
    // Colours: 0 the text's colour for decorations, no shadow for shadows.
    bool GetUnderlineColor(uint32_t& outColor) const
    {
        // The default is written 0u because Read deduces its type from both the default and
        // outColor; a plain 0 would be an int and the two deductions would clash. The offset query
        // below uses 1.0 for the same reason.
        return Read(
            VTextStyle::kUnderlineColor, [](const VTextStyle& s) { return s.fUnderlineColor; }, 0u, outColor);
    }
    bool GetLineThroughColor(uint32_t& outColor) const
    {
        return Read(
            VTextStyle::kStrikeColor, [](const VTextStyle& s) { return s.fStrikeColor; }, 0u, outColor);
    }
    bool GetShadowColor(uint32_t& outColor) const
    {
        // A shadow colour whose top byte is zero reads as 0, the value for no shadow. So
        // 0x00FF0000 becomes 0 and equals a piece that states no shadow, while 0x80FF0000 is kept
        // as it is.
        return Read(
            VTextStyle::kShadow, [](const VTextStyle& s) { return (s.fShadowColor >> 24) != 0 ? s.fShadowColor : 0u; },
            0u, outColor);
    }
    bool GetShadowDecalH(double& outPoints) const
    {
        // A piece that states no shadow reads as an offset of 1, so it agrees with a shadowed
        // piece whose offset is 1. Whether there is a shadow at all has to be asked through
        // GetShadowColor.
        return Read(
            VTextStyle::kShadow, [](const VTextStyle& s) { return s.fShadowOffset; }, 1.0, outPoints);
    }
    // The style holds a single shadow offset for both directions, so the vertical query is the
    // horizontal one.
    bool GetShadowDecalV(double& outPoints) const { return GetShadowDecalH(outPoints); }

private:
    // Two answers in one: the return value says whether the range has a single value, and outSame
    // says whether that value is inValue. outSame is cleared first, so it is false whenever the
    // range is mixed. With pieces at 1 and 2, asking for 1 returns false; with both at 1 it
    // returns true and sets outSame.
    template <typename Get>
    bool Compare(uint32_t inBit, Get inGet, int32_t inValue, bool& outSame) const
    {
        outSame = false;
        int32_t value = 0;
        if (!Read(inBit, inGet, 0, value))
            return false;
        outSame = value == inValue;
        return true;
    }
    // The one value of the range, each piece's attribute or its default;
    // false when the pieces differ.
    template <typename Get, typename T>
    bool Read(uint32_t inBit, Get inGet, T inDefault, T& outValue) const
    {
        if (fStyles == nullptr)
            return false;
        // A clear bit in fMixed means the uniform style speaks for the whole range and the pieces
        // need not be walked. Only a set bit leads to the loop below.
        if ((fStyles->fMixed & inBit) == 0) {
            outValue = fStyles->fUniform.Has(inBit) ? T(inGet(fStyles->fUniform)) : inDefault;
            return true;
        }
        bool first = true;
        for (const VTextStyleRange& piece : fStyles->fPieces) {
            // The default is put in before the comparison, so a set fMixed bit does not by itself
            // make the answer false. On a real difference the function returns false with outValue
            // already holding the first piece's value, so callers must not use it then.
            const T value = piece.fStyle.Has(inBit) ? T(inGet(piece.fStyle)) : inDefault;
            if (first)
                outValue = value;
            else if (value != outValue)
                return false;
            first = false;
        }
        // With the attribute flagged as mixed but no pieces to look at, first is still true and
        // the answer is false, as outValue was never set.
        return !first;
    }
};

// Two values of a colour field are marks, not colours: mixed and none. They are sorted out before
// a stored colour is compared with a parsed one, so that a mark cannot match a CSS value by its
// bits.
bool WriteSpecialColor(uint32_t inColor) { return inColor == kWriteMixedColor || inColor == kWriteNoColor; }

}   // namespace

// Answers the decoration, shadow, transform and super- or subscript actions. The first half
// handles actions with a value and uses fName, the second half those without and uses fBaseName.
// Underline and line-through share each branch, with a flag choosing the face, the query and the
// prefix; a change to one branch therefore affects both decorations.
bool VFormObjectWriteActionController::_GetCharacterStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    const VTreeTextStyle* styles = _TextStyles();
    const WriteTextStyleExt ext{styles};
    bool underlined = false, struck = false, mixedFace = false;
    _FaceOfRange(styles, VTextStyle::kUnderline, underlined, mixedFace);
    _FaceOfRange(styles, VTextStyle::kStrike, struck, mixedFace);
    const VString& value = inAction.fValue;
    // The value "?" stands for the item that opens the colour chooser. It names no colour, so its
    // check mark comes from the colour panel and not from the text.
    const bool panel = value.EqualToString(VString("?"), false);
    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
    // The chooser item is checked while the panel is visible and the area's kept chooser state is
    // for characters and for this very attribute. The first side slot carries the attribute's code
    // here: 13 for underline, 14 for line-through, 133 for the shadow.
    auto panelShows = [&](int32_t inCode) {
        return VColorPanel::Get()->IsVisible() && !kept.fWholeObject && kept.fNodeType == 8 && kept.fHasSides &&
               kept.fSides[0] == inCode;
    };
    auto& state = ioCall.fState;
    // The starting answer for every name in this method. Later branches narrow it: the shadow
    // offset needs a shadow, and the actions without a value are disabled when there are no
    // character styles.
    ioCall.Enable(ioCall.fGate);
    if (inAction.fHasParameter) {
        const VString& name = inAction.fName;
        const bool underline = WriteStatusIs(name, "textUnderlineStyle");
        if (underline || WriteStatusIs(name, "textLinethroughStyle")) {
            const bool on = underline ? underlined : struck;
            const int32_t style = _ParseTextDecorationStyle(value);
            // A value that parses to kWriteMixed is checked exactly when the decoration is off.
            // Any other style is looked at only when the decoration is on, so on plain text those
            // items keep their unchecked state.
            if (style == kWriteMixed) {
                state.SetChecked(!on);
            } else if (on && styles != nullptr) {
                bool same = false;
                if (!(underline ? ext.GetUnderlineStyle(style, same) : ext.GetLineThroughStyle(style, same))) {
                    // The pieces use different styles, so the item shows both checked and mixed,
                    // whichever style it names. The branch below clears the mixed mark explicitly
                    // once there is a single style.
                    state.SetChecked(true);
                    state.SetMixed(true);
                } else {
                    state.SetChecked(same);
                    state.SetMixed(false);
                }
            }
            return true;
        }
        const bool underlineColor = WriteStatusIs(name, "textUnderlineColor");
        if (underlineColor || WriteStatusIs(name, "textLinethroughColor")) {
            // Without the decoration there is no colour to match, so the item stays enabled but
            // unchecked. This comes before the chooser test, so the chooser item is not checked
            // either.
            if (!(underlineColor ? underlined : struck))
                return true;
            if (panel) {
                state.SetChecked(panelShows(underlineColor ? 13 : 14));
                return true;
            }
            uint32_t color = 0;
            if (styles != nullptr && (underlineColor ? ext.GetUnderlineColor(color) : ext.GetLineThroughColor(color)) &&
                !WriteSpecialColor(color)) {
                uint32_t parsed = 0xFF000000;
                // A stored 0 means the decoration follows the text's colour, which only the value
                // "currentColor" matches. Any other colour must equal the parsed one in all 32
                // bits, including the top byte.
                if (color == 0)
                    state.SetChecked(WriteStatusIs(value, "currentColor"));
                else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, parsed, false) &&
                         parsed == color)
                    state.SetChecked(true);
            }
            return true;
        }
        if (WriteStatusIs(name, "textShadowOffset")) {
            uint32_t color = 0;
            // An offset can be chosen only where the whole range has one real shadow colour and
            // the value is given in points. A range with shadowed and plain pieces fails in
            // GetShadowColor, and a range without shadow fails on color != 0.
            const bool shadow = styles != nullptr && value.EndsWith(VString("pt"), false) &&
                                ext.GetShadowColor(color) && !WriteSpecialColor(color) && color != 0;
            ioCall.Enable(shadow && ioCall.fGate);
            double h = 1, v = 1;
            VDimensionCSS offset;
            // The stored offset is in points while the parsed length is compared in twentieths of
            // a point. An offset of 1.5 gives lround(30.0), so it matches a value whose whole
            // number is 30; rounding keeps fractions from missing by one.
            if (shadow && ext.GetShadowDecalH(h) && ext.GetShadowDecalV(v) && h == v &&
                WriteStatusLength(value, offset))
                state.SetChecked(WriteStatusWhole(offset) == int32_t(std::lround(h * 20)));
            return true;
        }
        if (WriteStatusIs(name, "textShadowColor")) {
            if (panel) {
                state.SetChecked(panelShows(133));
                return true;
            }
            uint32_t color = 0;
            // The same order as for decoration colours, except that a stored 0 means no shadow
            // here, so "none" and "transparent" are the values that match it.
            if (styles != nullptr && ext.GetShadowColor(color) && !WriteSpecialColor(color)) {
                uint32_t parsed = 0xFF000000;
                if (color == 0)
                    state.SetChecked(WriteStatusIs(value, "none") || WriteStatusIs(value, "transparent"));
                else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, parsed, false) &&
                         parsed == color)
                    state.SetChecked(true);
            }
            return true;
        }
        if (WriteStatusIs(name, "textTransform")) {
            if (styles == nullptr)
                return true;
            const int32_t transform = _ParseTextTransform(value);
            bool same = false;
            if (!ext.GetTextTransform(transform, same)) {
                // When the pieces differ, the item that parses to transform 0 is left alone and
                // only items naming a real transform show as checked and mixed.
                if (transform != 0) {
                    state.SetChecked(true);
                    state.SetMixed(true);
                }
            } else {
                state.SetChecked(same);
                state.SetMixed(false);
            }
            return true;
        }
        return false;
    }
    const VString& name = inAction.fBaseName;
    const bool super = WriteStatusIs(name, "fontSuperscript");
    if (super || WriteStatusIs(name, "fontSubscript")) {
        bool same = false;
        if (styles == nullptr)
            return true;
        // Superscript and subscript are plain toggles without a value, told apart by the vertical
        // position codes 7 and 8. A range mixing positions shows both toggles as checked and
        // mixed; otherwise at most one of them is checked.
        if (!ext.GetVerticalAlign(super ? 7 : 8, same)) {
            state.SetChecked(true);
            state.SetMixed(true);
        } else {
            state.SetChecked(same);
            state.SetMixed(false);
        }
        return true;
    }
    // The rest need the character styles.
    if (styles == nullptr) {
        // From here on a value has to be read from the styles, so without them the action is
        // disabled and no title value is written.
        ioCall.Enable(false);
        return true;
    }
    VString text;
    const bool underline = WriteStatusIs(name, "textUnderlineStyle");
    if (underline || WriteStatusIs(name, "textLinethroughStyle")) {
        const char* prefix = underline ? "textUnderlineStyle?value=" : "textLinethroughStyle?value=";
        int32_t style = 0;
        // The face is asked before the style: without the decoration the title value is "none",
        // even if some piece still states a decoration style. Only a decorated range goes on to
        // read the style, and pieces that differ leave the title mixed.
        if (!(underline ? underlined : struck))
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("none"));
        else if (underline ? ext.GetUnderlineStyle(style) : ext.GetLineThroughStyle(style)) {
            _SerializeTextDecorationStyle(style, text);
            inAction.fValueForUpdate = VString(prefix).AppendString(text);
        } else {
            state.SetMixed(true);
        }
        return true;
    }
    const bool underlineColor = WriteStatusIs(name, "textUnderlineColor");
    if (underlineColor || WriteStatusIs(name, "textLinethroughColor")) {
        const char* prefix = underlineColor ? "textUnderlineColor?value=" : "textLinethroughColor?value=";
        uint32_t color = 0;
        if (!(underlineColor ? underlined : struck)) {
            // The order of these cases matters. No decoration shows as "currentColor" without
            // reading a colour, differing pieces or the stored mixed mark show as mixed, and 0 or
            // the no-colour mark again means the text's colour. Only what is left is a colour that
            // can be written as CSS.
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("currentColor"));
        } else if (!(underlineColor ? ext.GetUnderlineColor(color) : ext.GetLineThroughColor(color)) ||
                   color == kWriteMixedColor) {
            state.SetMixed(true);
        } else if (color == 0 || color == kWriteNoColor) {
            inAction.fValueForUpdate = VString(prefix).AppendString(VString("currentColor"));
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(color, text, false);
            inAction.fValueForUpdate = VString(prefix).AppendString(text);
        }
        return true;
    }
    if (WriteStatusIs(name, "textShadowOffset")) {
        double h = 1, v = 1;
        if (!ext.GetShadowDecalH(h) || !ext.GetShadowDecalV(v) || h != v)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate =
                VString("textShadowOffset?value=").AppendString(VDimensionCSS(h, kCSSUNIT_PT).ToStringCSS(0));
        return true;
    }
    if (WriteStatusIs(name, "textShadowColor")) {
        uint32_t color = 0;
        // Both forms of mixed are caught first: pieces that differ make the query fail, and a
        // uniform style may carry the mixed mark itself. After that, 0 and the no-colour mark both
        // become "none".
        if (!ext.GetShadowColor(color) || color == kWriteMixedColor) {
            state.SetMixed(true);
        } else if (color == 0 || color == kWriteNoColor) {
            inAction.fValueForUpdate = VString("textShadowColor?value=none");
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(color, text, false);
            inAction.fValueForUpdate = VString("textShadowColor?value=").AppendString(text);
        }
        return true;
    }
    if (WriteStatusIs(name, "textTransform")) {
        int32_t transform = 0;
        if (ext.GetTextTransform(transform)) {
            _SerializeTextTransform(transform, text);
            inAction.fValueForUpdate = VString("textTransform?value=").AppendString(text);
        } else {
            state.SetMixed(true);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Paragraphs and lists

bool VFormObjectWriteActionController::_GetParagraphStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // Answers paragraph and list actions in two stages. Names that also apply elsewhere, such as
    // verticalAlign for pictures and cells, come first; the rest need a paragraph target. Each
    // path returns true, including the one for a name it does not know, so a caller trying several
    // handlers in turn gets no further after this one.
    auto& state = ioCall.fState;
    // An action without a stated target counts as one for the paragraph.
    const bool paragraphContext =
        inAction.fTarget == stCompositeAction::kTarget_Paragraph || inAction.fTarget == stCompositeAction::kTarget_None;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    // The value is appended to a copy of the full action, so a target written in front of the name
    // is kept. For a full action of "lineHeight" and the text "normal" the result is
    // "lineHeight?value=normal".
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    if (is("listStyleImage")) {
        // The picture chooser, wherever the selection is.
        const bool chooser = inAction.fHasParameter && WriteStatusIs(value, "?");
        ioCall.Enable(chooser);
        return true;
    }
    if (is("avoidPageBreakInsideEnabled") || is("widowAndOrphanControlEnabled")) {
        ioCall.Enable(ioCall.fGate);
        const NodeStyle& style = _ParagraphStyle(0);
        // The two fields read in opposite senses: avoiding a break inside is on when
        // fPageBreakInside is 0, while widow and orphan control is on when its field is not 0.
        if (style.fExists)
            state.SetChecked(is("avoidPageBreakInsideEnabled") ? style.fPageBreakInside == 0
                                                               : style.fWidowAndOrphan != 0);
        return true;
    }
    if (is("merge") || is("split") || is("borderCollapse")) {
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    if (is("verticalAlign")) {
        int32_t nodeType = 2;
        const NodeStyle* style = _StyleOfContext(inAction, 0, nodeType);
        // Node type 3 is a picture and 2 a paragraph. The distinction is passed to the parser,
        // since the same word can have a different code for each, and it decides below which code
        // counts as the default.
        const bool image = nodeType == 3;
        bool enabled = (nodeType == 2 || image) && style != nullptr;
        // A picture with an ID is a floating one. Items that would set its vertical alignment are
        // disabled, while the title action without a value stays available and still shows the
        // current alignment.
        if (inAction.fHasParameter && image && !fCaches->fImageID.IsEmpty())
            enabled = false;
        ioCall.Enable(enabled && ioCall.fGate);
        if (style == nullptr || !(nodeType == 2 || image))
            return true;
        int32_t current = style->fVerticalAlign;
        // Code 6 on a picture and code 1 on a paragraph count as the default, 0. A paragraph
        // stored with 1 is thus matched by the item whose value parses to 0. The title below uses
        // the stored code unchanged, where 4 is the mark for mixed.
        if ((image && current == 6) || (!image && current == 1))
            current = 0;
        if (inAction.fHasParameter) {
            if (enabled)
                state.SetChecked(_ParseVerticalAlign(value, image) == current);
        } else if (style->fVerticalAlign == 4) {
            state.SetMixed(true);
        } else {
            VString text;
            _SerializeVerticalAlign(style->fVerticalAlign, text, false);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    // Everything after this point reads the paragraph style, so actions aimed at another target
    // are disabled and lose any check mark.
    if (!paragraphContext) {
        ioCall.Enable(false);
        if (inAction.fHasParameter)
            state.SetChecked(false);
        return true;
    }
    ioCall.Enable(ioCall.fGate);
    if (is("listStartNumber")) {
        const int32_t start = _ParagraphStyle(0).fListStart;
        if (inAction.fHasParameter) {
            int32_t number = 0;
            // The word "auto" has its own stored number, kWriteAutoListStart. A value that is
            // neither that word nor a number is set back to 0, so that a failed parse leaves no
            // partial number to compare.
            if (WriteStatusIs(value, "auto"))
                number = kWriteAutoListStart;
            else if (!WriteStatusNumber(value, number))
                number = 0;
            state.SetChecked(number == start);
        } else {
            inAction.fValueForUpdate =
                valueOf(start == kWriteAutoListStart ? VString("auto") : VString(WriteStatusDecimal(start).c_str()));
        }
        return true;
    }
    const NodeStyle& style = _ParagraphStyle(0);
    if (inAction.fHasParameter) {
        VDimensionCSS dimension(0, kCSSUNIT_PT);
        if (is("lineHeight")) {
            // "normal", the value a line height of 100 % reports, is that.
            const bool normal = value.EqualToString(VString("normal"), false);
            // Setting 100 % lets the comparison below treat "normal" like any other line height. A
            // style at 100 % is then checked for "normal" as well as for "100%".
            if (normal)
                dimension.Set(100, kCSSUNIT_PERCENT);
            const bool parsed = normal || WriteStatusLength(value, dimension);
            const int32_t whole = WriteStatusWhole(dimension);
            // A percentage is accepted as it is; a length must lie between 1 and 200000, which in
            // twentieths of a point runs up to 10000 points. A zero or negative line height
            // disables the item instead of merely leaving it unchecked.
            const bool usable = parsed && (dimension.GetUnit() == kCSSUNIT_PERCENT || (whole >= 1 && whole <= 200000));
            ioCall.Enable(usable && ioCall.fGate);
            if (usable && style.fExists)
                state.SetChecked(WriteStatusSameDimension(style.fLineHeight, dimension));
            return true;
        }
        if (is("textIndent")) {
            const bool parsed = WriteStatusLength(value, dimension);
            const int32_t whole = WriteStatusWhole(dimension);
            // Unlike a line height, an indent may be negative, for a hanging first line, and may
            // be zero. A percentage is refused.
            const bool usable =
                parsed && dimension.GetUnit() != kCSSUNIT_PERCENT && whole >= -200000 && whole <= 200000;
            ioCall.Enable(usable && ioCall.fGate);
            if (usable && style.fExists)
                state.SetChecked(WriteStatusSameDimension(style.fTextIndent, dimension));
            return true;
        }
        // Without a paragraph style there is nothing to compare with, so the item keeps its
        // enabled state and gets no check mark.
        if (!style.fExists)
            return true;
        if (is("direction"))
            state.SetChecked(_ParseDirection(value) == style.fDirection);
        else if (is("textAlign"))
            state.SetChecked(_ParseTextAlign(value) == style.fTextAlign);
        else if (is("listStyleType"))
            state.SetChecked(_ParseListStyleType(value) == style.fListStyleType);
        return true;
    }
    if (!style.fExists)
        return true;
    VString text;
    if (is("direction")) {
        if (style.fDirection == kWriteMixed)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate = valueOf(VString(style.fDirection == 1 ? "rtl" : "ltr"));
    } else if (is("textAlign")) {
        // Alignment marks mixed with the code 4, while direction, list style, line height and
        // indent use kWriteMixed. Each test has to use its own mark, or the mark itself would be
        // written out as a value.
        if (style.fTextAlign == 4) {
            state.SetMixed(true);
        } else {
            _SerializeTextAlign(style.fTextAlign, text);
            inAction.fValueForUpdate = valueOf(text);
        }
    } else if (is("lineHeight")) {
        // The mixed test comes first because the mark is stored in the dimension itself and would
        // otherwise be written as a length. After it, 100 % is written as "normal", the
        // counterpart of how that word is read above.
        if (WriteStatusWhole(style.fLineHeight) == kWriteMixed)
            state.SetMixed(true);
        else if (WriteStatusSameDimension(style.fLineHeight, VDimensionCSS(100, kCSSUNIT_PERCENT)))
            inAction.fValueForUpdate = valueOf(VString("normal"));
        else
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style.fLineHeight));
    } else if (is("listStyleType")) {
        if (style.fListStyleType == kWriteMixed) {
            state.SetMixed(true);
        } else {
            _SerializeListStyleType(style.fListStyleType, text);
            inAction.fValueForUpdate = valueOf(text);
        }
    } else if (is("textIndent")) {
        if (WriteStatusWhole(style.fTextIndent) == kWriteMixed)
            state.SetMixed(true);
        else
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style.fTextIndent));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Boxes: sizes, margins, paddings, borders, backgrounds

namespace {

// The sides a name ends with (left, top, right, bottom); all four for none.
void WriteSidesOfName(const VString& inName, bool outSides[4])
{
    // The name is compared from its end and without regard to case, so "marginLeft" and
    // "marginleft" address the same side. The length check must come first, as the index into the
    // name would otherwise fall below zero.
    const std::string name = inName.ToStdString();
    auto ends = [&name](const char* inEnd) {
        const std::string end(inEnd);
        if (name.size() < end.size())
            return false;
        for (size_t i = 0; i < end.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - end.size() + i])) !=
                std::tolower(static_cast<unsigned char>(end[i])))
                return false;
        return true;
    };
    // Pairs are looked for before single sides, because "marginLeftRight" also ends in "Right". It
    // yields left and right; "paddingTop" yields top alone; "borderStyle" ends in no side and
    // therefore yields all four.
    const bool leftRight = ends("LeftRight"), topBottom = ends("TopBottom");
    outSides[0] = leftRight || (!topBottom && ends("Left"));
    outSides[1] = topBottom || (!leftRight && ends("Top"));
    outSides[2] = leftRight || (!topBottom && ends("Right"));
    outSides[3] = topBottom || (!leftRight && ends("Bottom"));
    if (!outSides[0] && !outSides[1] && !outSides[2] && !outSides[3])
        outSides[0] = outSides[1] = outSides[2] = outSides[3] = true;
}

// Whether the addressed sides agree, and the first of them (left, right,
// top, bottom).
template <typename T, typename Equal>
bool WriteUniformSides(const T (&inValues)[4], const bool inSides[4], Equal inEqual, int32_t& outFirst)
{
    // Three comparisons are enough: left with right, top with bottom, then left with top link all
    // four sides. This relies on the sets built from names: one side, one of the two pairs, or
    // all. A set such as left and bottom alone would pass without being compared.
    if (inSides[0] && inSides[2] && !inEqual(inValues[0], inValues[2]))
        return false;
    if (inSides[1] && inSides[3] && !inEqual(inValues[1], inValues[3]))
        return false;
    if (inSides[0] && inSides[1] && !inEqual(inValues[0], inValues[1]))
        return false;
    static const int32_t kOrder[] = {0, 2, 1, 3};
    // The first addressed side is searched as left, right, top, bottom, although the array itself
    // runs left, top, right, bottom. With no side addressed, outFirst stays -1 and the result is
    // false, so callers must not index with it unless the function returned true.
    outFirst = -1;
    for (int32_t side : kOrder) {
        if (inSides[side]) {
            outFirst = side;
            break;
        }
    }
    return outFirst >= 0;
}

}   // namespace

// Answers sizes, then the sided properties (margins, paddings, borders), then the radius and the
// backgrounds. The target decides which style is read and what node type it has. Enabled and
// checked are worked out separately: a disabled sided action still gets its check mark or title
// value as long as there is a style.
bool VFormObjectWriteActionController::_GetBoxStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    auto& state = ioCall.fState;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    const bool margin = WriteStatusBegins(name, "margin");
    const bool padding = WriteStatusBegins(name, "padding");
    const bool borderStyle = WriteStatusBegins(name, "borderStyle");
    const bool borderColor = WriteStatusBegins(name, "borderColor");
    const bool borderWidth = WriteStatusBegins(name, "borderWidth");
    const bool sided = margin || padding || borderStyle || borderColor || borderWidth;
    const bool radius = WriteStatusIs(name, "borderRadius");
    int32_t nodeType = 2;
    // The side is passed on only for sided properties and the radius; sizes and backgrounds ask
    // with 0. nodeType is handed in as 2 and is tested again after the call.
    const NodeStyle* style = _StyleOfContext(inAction, sided || radius ? int32_t(inAction.fSide) : 0, nodeType);
    VDimensionCSS parsed(0, kCSSUNIT_PT);
    // Sizes.
    const bool width = WriteStatusIs(name, "width"), height = WriteStatusIs(name, "height");
    const bool minWidth = WriteStatusIs(name, "minWidth"), minHeight = WriteStatusIs(name, "minHeight");
    if (width || height || minWidth || minHeight) {
        // A height is accepted for pictures only, while a width and both minimums are accepted for
        // paragraphs and pictures. Other node types disable the action and write nothing.
        const bool accepted = height ? nodeType == 3 : (nodeType == 2 || nodeType == 3);
        ioCall.Enable(ioCall.fGate && accepted && style != nullptr);
        if (!accepted || style == nullptr)
            return true;
        const VDimensionCSS& current = width      ? style->fWidth
                                       : height   ? style->fHeight
                                       : minWidth ? style->fMinWidth
                                                  : style->fMinHeight;
        // The parse result is not tested here. parsed starts at 0 points, and 0 is also the width
        // or height that the title shows as "auto". A percentage never gets a check mark.
        if (inAction.fHasParameter) {
            (void)WriteStatusLength(value, parsed);
            if (parsed.GetUnit() != kCSSUNIT_PERCENT)
                state.SetChecked(WriteStatusWhole(current) == WriteStatusWhole(parsed));
        } else if (WriteStatusWhole(current) == kWriteMixed) {
            state.SetMixed(true);
        } else if ((width || height) && WriteStatusWhole(current) == 0) {
            // Zero means "auto" for width and height only. A minimum width or height of 0 is a
            // real value and is written as a length.
            inAction.fValueForUpdate = valueOf(VString("auto"));
        } else {
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(current));
        }
        return true;
    }
    const bool nodeOK = nodeType >= 0 && nodeType <= 3 && style != nullptr;
    if (sided) {
        bool sides[4];
        WriteSidesOfName(name, sides);
        // Between paragraphs only the top and bottom count.
        if (nodeType == 2 && inAction.fSide == stCompositeAction::kSide_Inside)
            sides[0] = sides[2] = false;
        // Between paragraphs, an action for the left or right side alone ends up with no side at
        // all and is disabled. One that names no side keeps top and bottom.
        bool filter = sides[0] || sides[1] || sides[2] || sides[3];
        bool enabled = ioCall.fGate && nodeOK && filter;
        // The document's margins are offered in the embedded view only.
        if (margin && inAction.fTarget == stCompositeAction::kTarget_Doc &&
            fArea->GetViewSettings().layoutPageMode != 2)
            enabled = false;
        ioCall.Enable(enabled);
        if (!nodeOK)
            return true;
        int32_t first = -1;
        // Shared by margins, paddings and border widths. It compares the four sides with the
        // action's value, or writes the value they have in common; sides that differ, or agree on
        // the mixed mark, show as mixed.
        auto dimensions = [&](const VDimensionCSS(&inSides)[4]) {
            const auto same = [](const VDimensionCSS& inA, const VDimensionCSS& inB) {
                return WriteStatusSameDimension(inA, inB);
            };
            if (inAction.fHasParameter) {
                (void)WriteStatusLength(value, parsed);
                const int32_t whole = WriteStatusWhole(parsed);
                // The cast to unsigned refuses negative values together with those that are too
                // large: -1 becomes 4294967295, well above 200000. Refused values only lose the
                // check mark, as the enabled state was already set.
                if (parsed.GetUnit() == kCSSUNIT_PERCENT || uint32_t(whole) > 200000u)
                    return;
                if (filter && WriteUniformSides(inSides, sides, same, first))
                    state.SetChecked(WriteStatusWhole(inSides[first]) == whole);
            } else if (!WriteUniformSides(inSides, sides, same, first) ||
                       WriteStatusWhole(inSides[first]) == kWriteMixed) {
                state.SetMixed(true);
            } else {
                inAction.fValueForUpdate = valueOf(WriteStatusCSS(inSides[first]));
            }
        };
        if (margin) {
            // For a section target the margins meant are those of its pages, which are kept in a
            // field of their own.
            dimensions(inAction.fTarget == stCompositeAction::kTarget_Section ? style->fPageMargin : style->fMargin);
        } else if (padding) {
            dimensions(style->fPadding);
        } else if (borderWidth) {
            if (inAction.fHasParameter) {
                const bool ok = WriteStatusLength(value, parsed);
                const int32_t whole = WriteStatusWhole(parsed);
                // A border width starts at 1, so 0 is refused here although dimensions() would
                // accept it. For such a value the action is enabled by the gate and the node
                // alone, which replaces the earlier answer that also took the sides into account.
                if (!ok || parsed.GetUnit() == kCSSUNIT_PERCENT || whole < 1 || whole > 200000) {
                    ioCall.Enable(ioCall.fGate && nodeOK);
                    return true;
                }
            }
            dimensions(style->fBorderWidth);
        } else if (borderStyle) {
            // Style 1 counts as none.
            int32_t styles[4];
            // The folded styles go into a local array because the style is shared and const. A box
            // with style 1 on the left and 0 on the right then counts as uniform, and its title
            // shows what 0 serializes to.
            for (int32_t i = 0; i < 4; ++i)
                styles[i] = style->fBorderStyle[i] == 1 ? 0 : style->fBorderStyle[i];
            const auto same = [](int32_t inA, int32_t inB) { return inA == inB; };
            if (inAction.fHasParameter) {
                if (WriteUniformSides(styles, sides, same, first))
                    state.SetChecked(styles[first] == _ParseBorderStyle(value));
            } else if (!WriteUniformSides(styles, sides, same, first) || styles[first] == kWriteMixed) {
                state.SetMixed(true);
            } else {
                VString text;
                _SerializeBorderStyle(styles[first], text);
                inAction.fValueForUpdate = valueOf(text);
            }
        } else {
            const auto same = [](uint32_t inA, uint32_t inB) { return inA == inB; };
            if (inAction.fHasParameter) {
                if (WriteStatusIs(value, "?")) {
                    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                    // The sides are taken from the name again, since sides may have lost left and
                    // right between paragraphs. The chooser item is checked only when all four
                    // kept flags agree: with the chooser open for the top border, the item for all
                    // borders stays unchecked.
                    bool addressed[4];
                    WriteSidesOfName(name, addressed);
                    bool match = VColorPanel::Get()->IsVisible() && kept.fHasSides && kept.fNodeType == nodeType;
                    for (int32_t i = 0; i < 4 && match; ++i)
                        match = (kept.fSides[i] != 0) == addressed[i];
                    state.SetChecked(match);
                    return true;
                }
                uint32_t color = 0;
                // The order of the conditions matters: first is a usable index only after
                // WriteUniformSides has returned true, and the check mark below reads the colour
                // at that index.
                if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true) &&
                    WriteUniformSides(style->fBorderColor, sides, same, first))
                    state.SetChecked(style->fBorderColor[first] == color);
            } else if (!WriteUniformSides(style->fBorderColor, sides, same, first) ||
                       style->fBorderColor[first] == kWriteMixedColor) {
                state.SetMixed(true);
            } else {
                VString text;
                VFormObjectTextActionController::_SerializeFontColorToCSS(style->fBorderColor[first], text, true);
                inAction.fValueForUpdate = valueOf(text);
            }
        }
        return true;
    }
    ioCall.Enable(ioCall.fGate && nodeOK);
    if (!nodeOK)
        return true;
    if (radius) {
        if (inAction.fHasParameter) {
            const bool ok = WriteStatusLength(value, parsed);
            const int32_t whole = WriteStatusWhole(parsed);
            // A radius may be 0, unlike a border width, but not a percentage. A value outside the
            // range leaves the item enabled and unchecked.
            if (ok && parsed.GetUnit() != kCSSUNIT_PERCENT && whole >= 0 && whole <= 200000)
                state.SetChecked(WriteStatusSameDimension(style->fBorderRadius, parsed));
        } else if (WriteStatusWhole(style->fBorderRadius) == kWriteMixed) {
            state.SetMixed(true);
        } else {
            inAction.fValueForUpdate = valueOf(WriteStatusCSS(style->fBorderRadius));
        }
        return true;
    }
    // Backgrounds.
    const bool hasImage = !style->fBackgroundImage.IsEmpty();
    // Replaces the answer given above with one that also asks for a background picture. Position,
    // repeat, origin and size call it; clip does not, since it also limits the area that a plain
    // background colour fills.
    auto needImage = [&] { ioCall.Enable(ioCall.fGate && hasImage); };
    VString text;
    if (WriteStatusIs(name, "backgroundColor")) {
        if (inAction.fHasParameter) {
            if (WriteStatusIs(value, "?")) {
                const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                // The panel is shared with the border and text colour choosers, so being visible
                // is not enough. The kept state must be for a background: no sides, not the
                // foreground, not the whole object, and the same node type.
                state.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fWholeObject && !kept.fHasSides &&
                                 !kept.fForeground && kept.fNodeType == nodeType);
                return true;
            }
            uint32_t color = 0;
            if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true))
                state.SetChecked(style->fBackgroundColor == color);
        } else if (style->fBackgroundColor == kWriteMixedColor) {
            state.SetMixed(true);
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(style->fBackgroundColor, text, true);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    // An action that names a picture is answered with the enabled state already set. Without a
    // value it is left unanswered, as there is no title value to write.
    if (WriteStatusIs(name, "backgroundImage"))
        return inAction.fHasParameter;
    // Codes 1 and -1 both count as the default position 0, so a style that states the default and
    // one that states nothing check the same item. The mark for mixed is 4 here, which passes
    // through unchanged.
    auto mapped = [](int32_t inValue) { return inValue == 1 || inValue == -1 ? 0 : inValue; };
    const bool positionH = WriteStatusIs(name, "backgroundPositionH");
    if (positionH || WriteStatusIs(name, "backgroundPositionV")) {
        needImage();
        const int32_t current = mapped(positionH ? style->fBackgroundPositionH : style->fBackgroundPositionV);
        if (inAction.fHasParameter) {
            state.SetChecked((positionH ? _ParseBackgroundPositionH(value) : _ParseBackgroundPositionV(value)) ==
                             current);
        } else if (current == 4) {
            state.SetMixed(true);
        } else {
            positionH ? _SerializeBackgroundPositionH(current, text) : _SerializeBackgroundPositionV(current, text);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    const bool repeat = WriteStatusIs(name, "backgroundRepeat");
    const bool clip = WriteStatusIs(name, "backgroundClip");
    const bool origin = WriteStatusIs(name, "backgroundOrigin");
    if (repeat || clip || origin) {
        if (!clip)
            needImage();
        const int32_t current = repeat ? style->fBackgroundRepeat
                                : clip ? style->fBackgroundClip
                                       : style->fBackgroundOrigin;
        if (inAction.fHasParameter) {
            // Clip and origin name the same kinds of box and share a parser and a serializer;
            // repeat has its own pair. All three use kWriteMixed as their mark, unlike the
            // position above.
            state.SetChecked((repeat ? _ParseBackgroundRepeat(value) : _ParseBackgroundBox(value)) == current);
        } else if (current == kWriteMixed) {
            state.SetMixed(true);
        } else {
            repeat ? _SerializeBackgroundRepeat(current, text) : _SerializeBackgroundBox(current, text);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    const bool sizeH = WriteStatusIs(name, "backgroundSizeH");
    if (sizeH || WriteStatusIs(name, "backgroundSizeV")) {
        needImage();
        const VDimensionCSS& current = sizeH ? style->fBackgroundWidth : style->fBackgroundHeight;
        if (inAction.fHasParameter) {
            // A real length is tried first and the keywords after it. "cover" and "contain" are
            // stored in the width as -10000 and -10001 with the unit points, so they are
            // recognised for the horizontal size only, and a percentage is kept from matching them
            // by the unit test.
            if (WriteStatusLength(value, parsed)) {
                state.SetChecked(WriteStatusSameDimension(current, parsed));
            } else if (WriteStatusIs(value, "auto")) {
                // The size the state reports for none stated.
                state.SetChecked(WriteStatusWhole(current) == 0);
            } else if (sizeH && (WriteStatusIs(value, "cover") || WriteStatusIs(value, "contain"))) {
                const double keyword = WriteStatusIs(value, "cover") ? -10000 : -10001;
                state.SetChecked(current.GetUnit() == kCSSUNIT_PT && WriteStatusWhole(current) == int32_t(keyword));
            }
        } else {
            // The reverse of the matching above, and it must use the same marks: 0 becomes "auto",
            // -10000 "cover" and -10001 "contain". The mixed mark is tested before them, and
            // whatever remains is written as a length.
            const int32_t whole = WriteStatusWhole(current);
            if (whole == kWriteMixed)
                state.SetMixed(true);
            else if (whole == 0)
                inAction.fValueForUpdate = valueOf(VString("auto"));
            else if (sizeH && whole == -10000)
                inAction.fValueForUpdate = valueOf(VString("cover"));
            else if (sizeH && whole == -10001)
                inAction.fValueForUpdate = valueOf(VString("contain"));
            else
                inAction.fValueForUpdate = valueOf(WriteStatusCSS(current));
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The document, its pages, sections and columns, the view and printing

bool VFormObjectWriteActionController::_GetDocumentStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // Answers document, page, column, view and printing actions. Settings that belong to the view
    // (dpi, zoom, page mode and the visible parts) are enabled whatever the gate says; those that
    // change the document go through ioCall.fGate. Page mode 0 is the draft, 1 the page and any
    // other the embedded view.
    auto& state = ioCall.fState;
    const VWriteDocumentStyle& settings = fArea->GetViewSettings();
    const int32_t pageMode = settings.layoutPageMode;
    const bool wysiwyg = settings.showHTMLWysiwyg == 1;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    auto valueOf = [&inAction](const VString& inText) {
        return VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(inText);
    };
    // The page style: the section's in the section context, else the
    // document's.
    auto pageStyle = [&]() -> const NodeStyle& {
        // The explicit return type keeps this a reference to the style. With a deduced type the
        // lambda would return a copy on each call.
        return inAction.fTarget == stCompositeAction::kTarget_Section ? _SectionStyle() : _DocumentStyle();
    };
    auto paperMatches = [](const VPaper& inPaper, const NodeStyle& inStyle) {
        // Paper sizes are rounded to whole points and then turned into twentieths, the unit of the
        // page style. A4 at about 595.28 by 841.89 points gives 11900 by 16840. Taking the smaller
        // side as width makes a landscape sheet match too, since orientation is kept separately.
        const int32_t w = int32_t(std::floor(inPaper.GetWidth(EPaperUnit::kPoints) + 0.5)) * 20;
        const int32_t h = int32_t(std::floor(inPaper.GetHeight(EPaperUnit::kPoints) + 0.5)) * 20;
        return std::min(w, h) == inStyle.fPageWidth && std::max(w, h) == inStyle.fPageHeight;
    };
    if (is("dpi")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            int32_t dpi = 0;
            // "auto" is compared as the screen's resolution. On a 96 dpi screen with the setting
            // at 96, both the "auto" item and the item for 96 are checked. A value that is no
            // number returns without touching the check mark.
            if (WriteStatusIs(value, "auto"))
                dpi = int32_t(VGraphicContext::GetDpiScreen());
            else if (!WriteStatusNumber(value, dpi))
                return true;
            state.SetChecked(dpi == settings.dpi);
        } else {
            inAction.fValueForUpdate = VString(("dpi?value=" + WriteStatusDecimal(settings.dpi)).c_str());
        }
        return true;
    }
    if (is("zoom")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            VDimensionCSS zoom;
            // The setting is a whole percentage, so the parsed value is cut off, not rounded:
            // 125.9% matches a zoom of 125. A value in another unit is not compared.
            if (WriteStatusLength(value, zoom) && zoom.GetUnit() == kCSSUNIT_PERCENT)
                state.SetChecked(int32_t(std::trunc(zoom.GetValue())) == settings.zoom);
        } else {
            inAction.fValueForUpdate =
                VString("zoom?value=").AppendString(VDimensionCSS(settings.zoom, kCSSUNIT_PERCENT).ToStringCSS(0));
        }
        return true;
    }
    if (is("userUnit")) {
        ioCall.Enable(ioCall.fGate);
        const VDocText* doc = _ShownDocument();
        (void)_DocumentStyle();
        const int32_t unit = doc != nullptr ? doc->GetUserUnit() : 0;
        if (inAction.fHasParameter) {
            // Units 2 and 3 are folded into 0 for the comparison only, so an item that parses to 0
            // is checked for all three. The title below is written from the unit as it is stored.
            const int32_t compared = unit == 2 || unit == 3 ? 0 : unit;
            state.SetChecked(compared == _ParseUserUnit(value));
        } else {
            VString text;
            _SerializeUserUnit(unit, text);
            inAction.fValueForUpdate = VString("userUnit?value=").AppendString(text);
        }
        return true;
    }
    if (is("pageMode")) {
        ioCall.Enable(true);
        if (inAction.fHasParameter) {
            // Any word other than "draft" and "page" is taken as the embedded view, mode 2.
            const int32_t asked = WriteStatusIs(value, "draft") ? 0 : WriteStatusIs(value, "page") ? 1 : 2;
            state.SetChecked(asked == pageMode);
        } else {
            inAction.fValueForUpdate = VString(pageMode == 0   ? "pageMode?value=draft"
                                               : pageMode == 1 ? "pageMode?value=page"
                                                               : "pageMode?value=embedded");
        }
        return true;
    }
    if (is("pageSize")) {
        const std::vector<VRefPtr<VPaper>>& papers = fPrintInfo.GetPapers();
        const bool printer = !fPrintInfo.GetPrinterName().IsEmpty();
        // The document's page style, never a section's.
        const NodeStyle& style = _DocumentStyle();
        if (inAction.fHasParameter) {
            int32_t index = 0;
            // The conditions build on each other: the number must parse, lie between 1 and the
            // number of papers, and lead to an entry that is not null. The paper is dereferenced
            // below only under this result. An item whose index has no paper is hidden, so a menu
            // can hold more items than the printer has papers.
            const bool listed = printer && WriteStatusNumber(value, index) && index >= 1 &&
                                size_t(index) <= papers.size() && papers[size_t(index - 1)];
            state.SetEnabled(ioCall.fGate);
            state.SetVisible(listed);
            if (listed)
                state.SetChecked(paperMatches(*papers[size_t(index - 1)], style));
        } else {
            state.SetVisible(true);
            state.SetEnabled(ioCall.fGate && pageMode != 2 && printer && !papers.empty());
            // The first paper of the same size wins, so two papers with equal dimensions always
            // show the earlier one. Indexes in actions start at 1, hence i + 1. If no paper
            // matches, no title value is written.
            for (size_t i = 0; i < papers.size(); ++i) {
                if (papers[i] && paperMatches(*papers[i], style)) {
                    inAction.fValueForUpdate =
                        VString(("pageSize?index=" + WriteStatusDecimal(int64_t(i) + 1)).c_str());
                    break;
                }
            }
        }
        return true;
    }
    if (is("pageOrientation")) {
        // An item that names an orientation follows the gate alone, while the action without a
        // value is also disabled in the embedded view.
        ioCall.Enable(ioCall.fGate && (inAction.fHasParameter || pageMode != 2));
        (void)_SectionStyle();
        const NodeStyle& style = pageStyle();
        if (inAction.fHasParameter)
            state.SetChecked(style.fOrientation == (WriteStatusIs(value, "landscape") ? 1 : 0));
        else
            inAction.fValueForUpdate = valueOf(VString(style.fOrientation == 1 ? "landscape" : "portrait"));
        return true;
    }
    const bool columnCount = is("columnCount"), columnSpacing = is("columnSpacing");
    const bool ruleStyle = is("columnRuleStyle"), ruleColor = is("columnRuleColor"), ruleWidth = is("columnRuleWidth");
    if (columnCount || columnSpacing || ruleStyle || ruleColor || ruleWidth) {
        // Columns are offered outside the embedded view and only when the HTML view is off. The
        // state below is filled in even when the action is disabled.
        ioCall.Enable(ioCall.fGate && !wysiwyg && pageMode != 2);
        (void)_SectionStyle();
        const NodeStyle& style = pageStyle();
        VString text;
        VDimensionCSS parsed;
        if (inAction.fHasParameter) {
            int32_t number = 0;
            // Each branch carries its own name test, so a column count that does not parse falls
            // through the chain without being taken for another property, and the check mark is
            // left untouched.
            if (columnCount && WriteStatusNumber(value, number))
                state.SetChecked(number == style.fColumnCount);
            else if ((columnSpacing || ruleWidth) && WriteStatusLength(value, parsed))
                state.SetChecked(
                    WriteStatusSameDimension(columnSpacing ? style.fColumnSpacing : style.fColumnRuleWidth, parsed));
            else if (ruleStyle)
                state.SetChecked(_ParseBorderStyle(value) == style.fColumnRuleStyle);
            else if (ruleColor) {
                uint32_t color = 0;
                if (WriteStatusIs(value, "?")) {
                    const VFormObject_Write::ColorChooserState& kept = fArea->GetColorChooserState();
                    // The chooser serves both the section and the document. The kept target tells
                    // them apart, 5 for the section and 6 for the document, so only the item of
                    // the one it was opened for is checked.
                    const int32_t target = inAction.fTarget == stCompositeAction::kTarget_Section ? 5 : 6;
                    state.SetChecked(VColorPanel::Get()->IsVisible() && !kept.fHasSides && kept.fNodeType == 1 &&
                                     kept.fTarget == target);
                } else if (VFormObjectTextActionController::_ParseFontColorFromCSS(value, color, true)) {
                    state.SetChecked(style.fColumnRuleColor == color);
                }
            }
        } else if (columnCount) {
            inAction.fValueForUpdate = valueOf(VString(WriteStatusDecimal(style.fColumnCount).c_str()));
        } else if (columnSpacing || ruleWidth) {
            inAction.fValueForUpdate =
                valueOf(WriteStatusCSS(columnSpacing ? style.fColumnSpacing : style.fColumnRuleWidth));
        } else if (ruleStyle) {
            _SerializeBorderStyle(style.fColumnRuleStyle, text);
            inAction.fValueForUpdate = valueOf(text);
        } else {
            VFormObjectTextActionController::_SerializeFontColorToCSS(style.fColumnRuleColor, text, true);
            inAction.fValueForUpdate = valueOf(text);
        }
        return true;
    }
    if (is("bookmark")) {
        const VDocText* shown = _ShownDocument();
        // Names are fetched only when there is both a view and a document; otherwise the list is
        // empty, which disables the action without a value. When there are bookmarks, that action
        // shows the first one, index 1.
        const std::vector<VString> bookmarks =
            ioCall.fView != nullptr && shown != nullptr ? shown->GetBookmarkNames() : std::vector<VString>();
        if (inAction.fHasParameter) {
            ioCall.Enable(true);
        } else {
            state.SetVisible(true);
            state.SetEnabled(!bookmarks.empty());
            if (!bookmarks.empty())
                inAction.fValueForUpdate = VString("bookmark?index=1");
        }
        return true;
    }
    // Everything below is a command or a switch without a value, so an action with one is not
    // answered here.
    if (inAction.fHasParameter)
        return false;
    if (is("insertPageBreak") || is("insertSectionBreak")) {
        ioCall.Enable(ioCall.fGate && pageMode != 2);
        return true;
    }
    if (is("insertColumnBreak")) {
        ioCall.Enable(ioCall.fGate && pageMode != 2 && !wysiwyg);
        return true;
    }
    if (is("print")) {
        ioCall.Enable(true);
        return true;
    }
    // Holds three answers: -1 for a name not matched below, 0 for hidden and 1 for shown. The
    // rulers share one field, with bit 1 for the horizontal and bit 2 for the vertical one, so a
    // rulerStatus of 3 checks both.
    int32_t shown = -1;
    if (is("visiblePageFrames"))
        shown = settings.showPageFrames == 1;
    else if (is("visibleHeaders"))
        shown = settings.showHeaders == 1;
    else if (is("visibleFooters"))
        shown = settings.showFooters == 1;
    else if (is("HtmlWYSIWIGEnabled"))
        shown = wysiwyg;
    else if (is("visibleBackground"))
        shown = settings.showBackground == 1;
    else if (is("visibleHiddenChars"))
        shown = settings.showHiddenChars == 1;
    else if (is("visibleHorizontalRuler"))
        shown = (settings.rulerStatus & 1) != 0;
    else if (is("visibleVerticalRuler"))
        shown = (settings.rulerStatus & 2) != 0;
    if (shown < 0)
        return false;
    ioCall.Enable(true);
    state.SetChecked(shown == 1);
    return true;
}

// ---------------------------------------------------------------------------
// Style sheets, pictures and their anchoring, tables

bool VFormObjectWriteActionController::_GetSheetImageTableStatus(const stCompositeAction& inAction, StatusCall& ioCall)
{
    // Answers style sheet actions, then picture actions, then table actions. The style sheet and
    // anchor parts rely on fCaches being filled by the style accessors, and the table part keeps
    // its own lookup there for the rest of the pass.
    auto& state = ioCall.fState;
    const VString& name = inAction.fHasParameter ? inAction.fName : inAction.fBaseName;
    const VString& value = inAction.fValue;
    auto is = [&name](const char* inWord) { return WriteStatusIs(name, inWord); };
    const VDocText* doc = _ShownDocument();
    auto sheetCount = [doc](int32_t inNodeType) -> int32_t {
        if (doc == nullptr)
            return 0;
        return int32_t(doc->GetClassStyles().GetClassStyleCount(inNodeType == 3 ? kDOC_NODE_TYPE_IMAGE
                                                                                : kDOC_NODE_TYPE_PARAGRAPH));
    };
    // inIndex counts from 0, while the indexes in actions count from 1. The document is used
    // without a test: callers must have an index below sheetCount, which is 0 without a document.
    // AdoptRef takes over the retained reference, so it is released when the lambda returns.
    auto sheetName = [doc](int32_t inNodeType, int32_t inIndex) {
        VRefPtr<VDocClassStyle> sheet = AdoptRef(doc->GetClassStyles().RetainClassStyle(
            inNodeType == 3 ? kDOC_NODE_TYPE_IMAGE : kDOC_NODE_TYPE_PARAGRAPH, size_t(inIndex)));
        return sheet ? sheet->GetClass() : VString();
    };
    auto indexOf = [&inAction](int32_t inIndex) {
        return VString(inAction.fFullAction).AppendString(VString(("?index=" + WriteStatusDecimal(inIndex)).c_str()));
    };
    const bool imageExactly = [&] {
        (void)_ImageStyle();
        // _ImageStyle has to run before these cached fields are read. True for a picture with an
        // ID, or when the selection is exactly the picture's one character: with the picture at 7,
        // a selection from 7 to 8 counts and one from 7 to 9 does not.
        return fCaches->fHasImage && (!fCaches->fImageID.IsEmpty() ||
                                      (fCaches->fImagePos == ioCall.fStart && ioCall.fEnd == ioCall.fStart + 1));
    }();
    if (is("styleSheet") || is("deleteStyleSheet") || is("newLineStyleSheet")) {
        int32_t nodeType = 2;
        const NodeStyle* style = _StyleOfContext(inAction, 0, nodeType);
        const bool newLine = is("newLineStyleSheet");
        // The style for the next paragraph makes sense for paragraphs only; applying and deleting
        // a sheet also work for pictures. Any other node type, or no style, disables the action.
        const bool accepted = newLine ? nodeType == 2 : (nodeType == 2 || nodeType == 3);
        if (!accepted || style == nullptr) {
            ioCall.Enable(false);
            return true;
        }
        const int32_t count = sheetCount(nodeType);
        if (inAction.fHasParameter) {
            int32_t index = 0;
            const bool indexed = WriteStatusNumber(value, index) && index >= 1 && index <= count;
            if (is("styleSheet") && WriteStatusIs(value, "?")) {
                // The chooser item has no index, so it is answered before the index test would
                // disable it. For a picture target the selection must be exactly that picture.
                ioCall.Enable(ioCall.fGate && (inAction.fTarget != stCompositeAction::kTarget_Image || imageExactly));
                return true;
            }
            if (newLine && WriteStatusIs(value, "auto")) {
                ioCall.Enable(ioCall.fGate);
                state.SetChecked(style->fNewParaClass.IsEmpty());
                return true;
            }
            ioCall.Enable(ioCall.fGate && indexed);
            if (!indexed)
                return true;
            // The two names are compared with different flags, true for the applied sheet and
            // false for the next paragraph's. The search further down uses the same pair through
            // !newLine and has to stay in step. deleteStyleSheet is enabled by its index and gets
            // no check mark.
            if (is("styleSheet"))
                state.SetChecked(sheetName(nodeType, index - 1).EqualToString(style->fClass, true));
            else if (newLine)
                state.SetChecked(sheetName(nodeType, index - 1).EqualToString(style->fNewParaClass, false));
            return true;
        }
        ioCall.Enable(ioCall.fGate && count > 0);
        const VString& current = newLine ? style->fNewParaClass : style->fClass;
        // "###" in a class field marks a selection with several classes, so it has to be caught
        // before it is looked up as a name. An empty class gives "auto" for the next paragraph's
        // sheet and no title value for the others.
        if (current.EqualToString(VString("###"), true)) {
            state.SetMixed(true);
        } else if (current.IsEmpty()) {
            if (newLine)
                inAction.fValueForUpdate = VString(inAction.fFullAction).AppendString(VString("?value=auto"));
        } else {
            for (int32_t i = 0; i < count; ++i) {
                if (sheetName(nodeType, i).EqualToString(current, !newLine)) {
                    inAction.fValueForUpdate = indexOf(i + 1);
                    break;
                }
            }
        }
        return true;
    }
    if (is("updateStyleSheet")) {
        bool enabled = false;
        // Paragraphs are enabled without asking the gate. A picture must be selected exactly and
        // have a class, as there would otherwise be no sheet to update.
        if (inAction.fTarget == stCompositeAction::kTarget_Paragraph ||
            inAction.fTarget == stCompositeAction::kTarget_None)
            enabled = true;
        else if (inAction.fTarget == stCompositeAction::kTarget_Image)
            enabled = imageExactly && !fCaches->fImage.fClass.IsEmpty();
        ioCall.Enable(enabled);
        return true;
    }
    if (is("refreshImages")) {
        ioCall.Enable(true);
        return true;
    }
    if (is("insertImage")) {
        ioCall.Enable(ioCall.fGate);
        return true;
    }
    const bool anchorLayout = is("anchorLayout");
    if (anchorLayout || is("anchorHorizontalAlign") || is("anchorVerticalAlign") || is("anchorOrigin") ||
        is("anchorSection") || is("anchorPage") || is("moveToFront") || is("moveToBack")) {
        if (inAction.fTarget != stCompositeAction::kTarget_Image &&
            inAction.fTarget != stCompositeAction::kTarget_None) {
            ioCall.Enable(false);
            return true;
        }
        const NodeStyle* image = _ImageStyle();
        const bool fixed = !fCaches->fImageID.IsEmpty();
        // Three conditions are combined: the picture has an ID, its style is there, and its anchor
        // layout is not -1. Most of the actions below need this, and since it implies that image
        // is not null, they may use the pointer once it holds.
        const bool anchored = fixed && image != nullptr && image->fAnchorLayout != -1;
        // Enabled when on; then, with a value, checked when it is the
        // image's (inMatches), else given the image's value to show
        // (inShow writes it).
        auto answer = [&](bool inOn, auto inMatches, auto inShow) {
            ioCall.Enable(ioCall.fGate && inOn);
            // When the action is off, neither callback is run. This is needed because the
            // callbacks below dereference image, which can be null in just those cases.
            if (!inOn)
                return true;
            if (inAction.fHasParameter) {
                state.SetChecked(inMatches());
            } else {
                VString text;
                inShow(text);
                inAction.fValueForUpdate =
                    VString(inAction.fFullAction).AppendString(VString("?value=")).AppendString(text);
            }
            return true;
        };
        // Asks only for an exactly selected picture, so it is also available for one that is not
        // anchored yet. The other anchor actions are closed to such a picture.
        if (anchorLayout)
            return answer(
                imageExactly && image != nullptr, [&] { return _ParseAnchorLayout(value) == image->fAnchorLayout; },
                [&](VString& outText) { _SerializeAnchorLayout(image->fAnchorLayout, outText); });
        if (is("moveToFront") || is("moveToBack")) {
            ioCall.Enable(ioCall.fGate && anchored);
            return true;
        }
        const bool notCurrent = anchored && image->fAnchorSection != -2;
        if (is("anchorHorizontalAlign") || is("anchorVerticalAlign")) {
            const bool horizontal = is("anchorHorizontalAlign");
            auto current = [&] { return horizontal ? image->fAnchorHAlign : image->fAnchorVAlign; };
            return answer(
                anchored,
                [&] { return (horizontal ? _ParseAnchorAlignH(value) : _ParseAnchorAlignV(value)) == current(); },
                [&](VString& outText) {
                    horizontal ? _SerializeAnchorAlignH(current(), outText)
                               : _SerializeAnchorAlignV(current(), outText);
                });
        }
        if (is("anchorOrigin"))
            return answer(
                notCurrent, [&] { return _ParseAnchorOrigin(value) == image->fAnchorOrigin; },
                [&](VString& outText) { _SerializeAnchorOrigin(image->fAnchorOrigin, outText); });
        // Sections are compared only as "all" (-1) or not: a picture anchored to section 2 matches
        // any value that does not parse to -1. Without a value the action is also off when the
        // picture is anchored to a single page, that is when fAnchorPage is not negative.
        if (is("anchorSection"))
            return answer(
                notCurrent && (inAction.fHasParameter || image->fAnchorPage < 0),
                [&] { return (image->fAnchorSection == -1) == (_ParseAnchorSection(value) == -1); },
                [&](VString& outText) { outText = VString(image->fAnchorSection == -1 ? "all" : "current"); });
        // The anchor page, summed up.
        const int32_t page = !notCurrent                                              ? 0
                             : image->fAnchorPage == -1                               ? -1
                             : (image->fAnchorPage >= -4 && image->fAnchorPage <= -2) ? -3
                                                                                      : -2;
        bool on = notCurrent;
        if (on && inAction.fHasParameter && _ParseAnchorPage(value) == -3) {
            // The pages of the kind the selection is on: a section with
            // first, left or right pages.
            on = false;
            // The print layout is asked for only when the value parses to -3, so the other anchor
            // items do not cause it to be fetched. Without a layout the item stays off, and so it
            // does if the page's kind remains kPageSection_All.
            if (VRefPtr<VDocTextLayout> pages = AdoptRef(fArea->RetainPrintLayout())) {
                ePageSection kind = kPageSection_All;
                (void)pages->GetPageSection(pages->GetPageIndexAt(fCaches->fStart), kind);
                on = kind != kPageSection_All;
            }
        }
        return answer(
            on, [&] { return _ParseAnchorPage(value) == page; },
            [&](VString& outText) { _SerializeAnchorPage(page, outText); });
    }
    // Tables: the rows or columns the selection meets.
    bool rowAbove = is("insertRowAbove"), rowBelow = is("insertRowBelow"), deleteRows = is("deleteRows");
    bool columnLeft = is("insertColumnToTheLeft"), columnRight = is("insertColumnToTheRight"),
         deleteColumns = is("deleteColumns");
    if (!(rowAbove || rowBelow || deleteRows || columnLeft || columnRight || deleteColumns) || inAction.fHasParameter)
        return false;
    // The table of the selection, looked up once a pass.
    Caches& c = *fCaches;
    // The flag is set before the search, so a selection outside any table is remembered as well
    // and not searched again for the other table actions of the pass. The fHas fields then tell
    // what was found.
    if (!c.fTableValid && doc != nullptr) {
        c.fTableValid = true;
        VDocFlow::TableCells cells;
        VRefPtr<VDocTable> table =
            AdoptRef(fArea->EditedFlow(*doc).RetainTableOfRange(ioCall.fStart, ioCall.fEnd, cells));
        if (table) {
            // The selected cells are widened to full rows and to full columns. In a table of 3
            // rows and 4 columns with the cell at row 1, column 2 selected, rows is {1, 1, 0, 3}
            // and columns is {0, 2, 2, 2}. Their text ranges are what the conditions below compare
            // with the selection.
            const VDocFlow::TableCells rows{cells.fFirstRow, cells.fLastRow, 0, table->GetColumnCount() - 1};
            const VDocFlow::TableCells columns{0, table->GetRowCount() - 1, cells.fFirstColumn, cells.fLastColumn};
            c.fHasRows = doc->GetTableCellsRange(table.Get(), rows, c.fRowsFrom, c.fRowsTo);
            c.fHasColumns = doc->GetTableCellsRange(table.Get(), columns, c.fColumnsFrom, c.fColumnsTo);
            int32_t tableStart = 0;
            c.fHasTableRange = doc->GetNodeRange(table.Get(), tableStart, c.fTableEnd);
        }
    }
    bool enabled = false;
    if (ioCall.fGate) {
        // Inserting depends on how the selection lies against those ranges: above or to the left,
        // it must not start before them; below, it must not end after them. To the right, the end
        // may also lie anywhere up to the end of the table. Deleting needs only that rows or
        // columns were found.
        if (rowAbove)
            enabled = c.fHasRows && ioCall.fStart >= c.fRowsFrom;
        else if (rowBelow)
            enabled = c.fHasRows && ioCall.fEnd <= c.fRowsTo;
        else if (deleteRows)
            enabled = c.fHasRows;
        else if (columnLeft)
            enabled = c.fHasColumns && ioCall.fStart >= c.fColumnsFrom;
        else if (columnRight)
            enabled = c.fHasColumns && c.fHasTableRange && (ioCall.fEnd <= c.fColumnsTo || ioCall.fEnd <= c.fTableEnd);
        else
            enabled = c.fHasColumns;
    }
    ioCall.Enable(enabled);
    return true;
}

// ---------------------------------------------------------------------------
// Titles only the document knows

bool VFormObjectWriteActionController::_GetActionDynamicDisplayName(const VString& inAction, VString& outName)
{
    // Parses the action text and leaves the rest to _DynamicDisplayName, which can also be called
    // directly with an action already parsed.
    const stCompositeAction action(inAction);
    return _DynamicDisplayName(action, outName);
}

// Returning true means that the title is the document's or printer's to give, even when outName
// stays empty because the item has nothing behind it, such as an index past the last bookmark.
// False means that the action has no such title.
bool VFormObjectWriteActionController::_DynamicDisplayName(const stCompositeAction& action, VString& outName)
{
    outName.Clear();
    const VString& inAction = action.fFullAction;
    bool question = false;
    for (VIndex i = 0; i < inAction.GetLength() && !question; ++i)
        question = inAction[i] == u'?';
    if (!question) {
        // When the full action holds no question mark, the one title given is that of the section,
        // asked for by its name with the value "?". All other actions end here with false.
        if (!WriteStatusBegins(inAction, "section/"))
            return false;
        if (!action.fHasParameter || !WriteValuedIs(action, "name") || !WriteStatusIs(action.fValue, "?"))
            return false;
        VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
        if (view != nullptr && _ShownDocument() != nullptr) {
            (void)_SectionStyle();
            // The name the section was given, else its number.
            outName = _ShownDocument()->GetSectionName(fCaches->fSectionIndex);
            if (outName.IsEmpty()) {
                LocalizeString(VString("Section"), outName);
                // The cached section index is used as it stands, with nothing added. An unnamed
                // section with index 2 is shown as the localized word followed by " 2".
                outName.AppendString(VString((" " + WriteStatusDecimal(fCaches->fSectionIndex)).c_str()));
            }
        }
        return true;
    }
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    const VDocText* doc = _ShownDocument();
    if (!action.fHasParameter)
        return false;
    const VString& name = action.fName;
    const VString& value = action.fValue;
    int32_t index = 0;
    const bool number = WriteStatusNumber(value, index);
    if (WriteStatusIs(name, "pageSize")) {
        const std::vector<VRefPtr<VPaper>>& papers = fPrintInfo.GetPapers();
        // The same conditions that make the item visible in _GetDocumentStatus, so a paper gets a
        // title exactly when its item is listed. Keep the two in step.
        if (!fPrintInfo.GetPrinterName().IsEmpty() && number && index >= 1 && size_t(index) <= papers.size() &&
            papers[size_t(index - 1)]) {
            const VPaper& paper = *papers[size_t(index - 1)];
            // The name the system shows to users is preferred, and the paper's plain name stands
            // in when there is none.
            outName = paper.GetLocalizedName().IsEmpty() ? paper.GetName() : paper.GetLocalizedName();
        }
        return true;
    }
    if (WriteStatusIs(name, "bookmark")) {
        const VDocText* shown = _ShownDocument();
        const std::vector<VString> bookmarks =
            view != nullptr && shown != nullptr ? shown->GetBookmarkNames() : std::vector<VString>();
        if (number && index >= 1 && size_t(index) <= bookmarks.size())
            outName = bookmarks[size_t(index - 1)];
        return true;
    }
    if (name.EndsWith(VString("styleSheet"), false)) {
        // The chooser and "auto" items name no particular sheet, so they are answered with false
        // before the index is looked at.
        if (WriteStatusIs(value, "?") || WriteStatusIs(value, "auto"))
            return false;
        int32_t nodeType = -1;
        // The target alone decides between paragraph and picture sheets here; the selection is not
        // asked. For any other target nodeType stays -1 and the title is left empty.
        if (action.fTarget == stCompositeAction::kTarget_Paragraph || action.fTarget == stCompositeAction::kTarget_None)
            nodeType = 2;
        else if (action.fTarget == stCompositeAction::kTarget_Image)
            nodeType = 3;
        if (nodeType < 0 || doc == nullptr || view == nullptr || !number || index < 1)
            return true;
        const eDocNodeType kind = nodeType == 3 ? kDOC_NODE_TYPE_IMAGE : kDOC_NODE_TYPE_PARAGRAPH;
        // The index counts from 1, so it may equal the count, and 1 is taken off when the sheet is
        // fetched. The fetched sheet is tested as well before its class is read.
        if (size_t(index) <= doc->GetClassStyles().GetClassStyleCount(kind)) {
            VRefPtr<VDocClassStyle> sheet = AdoptRef(doc->GetClassStyles().RetainClassStyle(kind, size_t(index - 1)));
            if (sheet)
                outName = sheet->GetClass();
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorSection") && WriteStatusIs(value, "current")) {
        // The section the action would give a floating picture: the one it
        // shows in; else the selection's.
        if (doc != nullptr) {
            (void)_ImageStyle();
            int32_t page = 0, section = 0, kind = 0;
            // The tests run in this order so that the picture is located only when there is an
            // area and a picture ID. If any of them fails, section is overwritten with the
            // selection's section, which _SectionStyle has to bring up to date first.
            if (fArea == nullptr || fCaches->fImageID.IsEmpty() ||
                !_FloatingPicturePlace(fCaches->fImageID, fCaches->fStart, page, section, kind)) {
                (void)_SectionStyle();
                section = fCaches->fSectionIndex;
            }
            LocalizeString(VString("Section"), outName);
            outName.AppendString(VString((" " + WriteStatusDecimal(section)).c_str()));
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorPage") && WriteStatusIs(value, "current")) {
        // The page of the selection in the paged layout, laid out once a
        // pass and only for a floating picture, the one the item is for.
        (void)_ImageStyle();
        if (fArea != nullptr && doc != nullptr && !fCaches->fImageID.IsEmpty()) {
            // The page the action would give it: the one it shows on.
            if (fCaches->fPageNumber == 0) {
                // 0 in fPageNumber means not looked up yet, so the picture is located once and the
                // number reused. If it cannot be placed, 1 is stored, which also keeps the lookup
                // from being repeated.
                int32_t page = 0, section = 0, kind = 0;
                fCaches->fPageNumber =
                    _FloatingPicturePlace(fCaches->fImageID, fCaches->fStart, page, section, kind) ? page : 1;
            }
            outName = VString(WriteStatusDecimal(fCaches->fPageNumber).c_str());
        }
        return true;
    }
    if (WriteStatusIs(name, "anchorPage") && WriteStatusIs(value, "currentSubSection")) {
        // The selection is on its section's pages, no subsection of them.
        return true;
    }
    return false;
}
