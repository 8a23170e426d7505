// The styled-document area's actions on the extension of the characters'
// style: the styles and colours of the underline and the strike-through,
// the shadow, the case transform and the superscript and subscript
// toggles, each one undo step (see VFormObjectWriteActionController.h).
#include <cmath>
#include <string>

#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"

using namespace ovak;

namespace {

bool WriteCharIs(const VString& inName, const char* inWord) { return inName.EqualToString(VString(inWord), false); }

}   // namespace

// The chooser closes only if the panel is visible and its last state matches this code and node
// type. If it is open for another code, say 13 when 133 is asked for, it is opened again for the
// new code instead of being hidden.
void VFormObjectWriteActionController::_ToggleDecorationColorChooser(const Invocation& inCall, int32_t inCode)
{
    // The decoration colours are node type 8, target 0, the code first of
    // the sides.
    const VFormObject_Write::ColorChooserState& last = fArea->GetColorChooserState();
    if (VColorPanel::Get()->IsVisible() && !last.fWholeObject && last.fNodeType == 8 && last.fHasSides &&
        last.fSides[0] == inCode) {
        VColorPanel::Get()->Hide();
        return;
    }
    const int32_t sides[4] = {inCode, 0, 0, 0};
    fArea->OpenColorChooser(true, false, sides, 8, 0);
    // The stamp is taken after the chooser has opened, so the caller's record includes any change
    // the opening made to the view.
    inCall.fStamp = inCall.fView->GetChangeStamp();
}

// Takes the same codes that _ToggleDecorationColorChooser puts in the first side: 13 underline, 14
// strike-through, 133 shadow. There is no Invocation here, so the method checks the view, the
// dimmed state and enterability itself. It returns true only when the view's change stamp has
// moved.
bool VFormObjectWriteActionController::ApplyDecorationColor(uint32_t inARGB, int32_t inCode)
{
    VStyledTextEditView* view = fArea != nullptr ? fArea->GetVFrameTextEdit() : nullptr;
    if (view == nullptr || fArea->IsDimmed() || !fArea->GetEnterable())
        return false;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    // A negative end means the end of the text: start 5 and end -1 in a text of 20 become 5 to 20.
    // This has to come before the switch, because the shadow case reads the range.
    if (end < 0)
        end = int32_t(view->GetTextLength());
    VTextStyle style;
    switch (inCode) {
        case 13:
            // The decoration's own bit goes along with its colour, so a colour picked for plain
            // text also turns the line on.
            style.fSet = VTextStyle::kUnderline | VTextStyle::kUnderlineColor;
            style.fUnderline = true;
            style.fUnderlineColor = inARGB;
            break;
        case 14:
            style.fSet = VTextStyle::kStrike | VTextStyle::kStrikeColor;
            style.fStrike = true;
            style.fStrikeColor = inARGB;
            break;
        case 133:
            style.fSet = VTextStyle::kShadow;
            style.fShadowColor = inARGB;
            // kShadow covers colour and offset together. The current offset must be filled in, or
            // a new colour would overwrite it with the style's default.
            style.fShadowOffset = _ShadowOffsetOfSelection(start, end);
            break;
        default:
            return false;
    }
    if (start >= end)
        return false;
    // The result of ChangeDocument is dropped, so comparing this stamp with the later one decides
    // what is returned.
    const uint32_t stamp = view->GetChangeStamp();
    view->BeginGroupUndo();
    (void)fArea->ChangeDocument([&](VDocText& ioDoc) { fArea->EditedFlow(ioDoc).ApplyStyle(start, end, style); });
    view->EndGroupUndo();
    return view->GetChangeStamp() != stamp;
}

double VFormObjectWriteActionController::_ShadowOffsetOfSelection(int32_t inStart, int32_t inEnd) const
{
    // The offset the selection's shadows share, else one point.
    const VDocText* doc = fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    if (doc == nullptr)
        return 1;
    VRefPtr<VTreeTextStyle> styles = AdoptRef(fArea->EditedFlow(*doc).RetainStyles(inStart, inEnd));
    // The shadow must be present in the uniform style and absent from the mixed mask. Without a
    // document, styles or a common shadow, the answer is 1.
    if (styles && styles->fUniform.Has(VTextStyle::kShadow) && (styles->fMixed & VTextStyle::kShadow) == 0)
        return styles->fUniform.fShadowOffset;
    return 1;
}

// The result says whether the action was recognised, not whether text changed. A known name with a
// read-only area or an unreadable colour still returns true; false is for a targeted action or a
// name not handled here.
bool VFormObjectWriteActionController::_InvokeCharacterExtAction(const stCompositeAction& inAction,
                                                                 const Invocation& inCall)
{
    if (inAction.fTarget != stCompositeAction::kTarget_None)
        return false;
    const VString& value = inAction.fValue;
    if (!inAction.fHasParameter) {
        const bool super = WriteCharIs(inAction.fBaseName, "fontSuperscript");
        if (!super && !WriteCharIs(inAction.fBaseName, "fontSubscript"))
            return false;
        // Tested after the name, so an unknown action returns false even when the area isn't
        // enterable.
        if (!inCall.fEnterable)
            return true;
        // A selection all of that position goes back to the baseline.
        V8ZUIState state;
        (void)_GetActionStatus(inAction, state, inCall.fView, inCall.fStart, inCall.fEnd, true);
        VTextStyle style;
        style.fSet = VTextStyle::kVerticalPosition;
        style.fVerticalPosition = state.IsChecked() ? VTextStyle::kPositionBaseline
                                  : super           ? VTextStyle::kPositionSuperscript
                                                    : VTextStyle::kPositionSubscript;
        _ApplyCharacterStyle(inCall, style);
        return true;
    }
    const VString& name = inAction.fName;
    const bool underlineStyle = WriteCharIs(name, "textUnderlineStyle");
    if (underlineStyle || WriteCharIs(name, "textLinethroughStyle")) {
        if (!inCall.fEnterable)
            return true;
        const int32_t code = _ParseTextDecorationStyle(value);
        VTextStyle style;
        // The parser's value 0x80000000 means no decoration. It must be tested before the
        // narrowing to int8_t below, which would keep only its low byte, 0.
        const bool on = code != int32_t(0x80000000u);
        // Off, the decoration's style and colour go back to their defaults.
        if (underlineStyle) {
            // When turned on, the colour bit stays out of fSet, so a colour set earlier is kept.
            style.fSet = VTextStyle::kUnderline | VTextStyle::kUnderlineStyle |
                         (on ? 0u : uint32_t(VTextStyle::kUnderlineColor));
            style.fUnderline = on;
            style.fUnderlineStyle = on ? int8_t(code) : int8_t(VTextStyle::kDecorationSolid);
        } else {
            style.fSet =
                VTextStyle::kStrike | VTextStyle::kStrikeStyle | (on ? 0u : uint32_t(VTextStyle::kStrikeColor));
            style.fStrike = on;
            style.fStrikeStyle = on ? int8_t(code) : int8_t(VTextStyle::kDecorationSolid);
        }
        _ApplyCharacterStyle(inCall, style);
        return true;
    }
    const bool underlineColor = WriteCharIs(name, "textUnderlineColor");
    const bool shadowColor = WriteCharIs(name, "textShadowColor");
    if (underlineColor || shadowColor || WriteCharIs(name, "textLinethroughColor")) {
        if (!inCall.fEnterable)
            return true;
        const int32_t code = underlineColor ? 13 : shadowColor ? 133 : 14;
        // A question mark only toggles the chooser; no style is applied on this path.
        if (value.EqualToString(VString("?"), false)) {
            _ToggleDecorationColorChooser(inCall, code);
            return true;
        }
        // Zero stands for no shadow, or for a line in the text's current colour. Each keyword
        // counts only for its own kind; other values go to the CSS parser, and if that fails the
        // text stays as it is.
        uint32_t argb = 0xFF000000;
        if (shadowColor &&
            (value.EqualToString(VString("none"), false) || value.EqualToString(VString("transparent"), false)))
            argb = 0;
        else if (!shadowColor && value.EqualToString(VString("currentColor"), false))
            argb = 0;
        else if (!VFormObjectTextActionController::_ParseFontColorFromCSS(value, argb, false))
            return true;
        VTextStyle style;
        if (code == 13) {
            style.fSet = VTextStyle::kUnderline | VTextStyle::kUnderlineColor;
            style.fUnderline = true;
            style.fUnderlineColor = argb;
        } else if (code == 14) {
            style.fSet = VTextStyle::kStrike | VTextStyle::kStrikeColor;
            style.fStrike = true;
            style.fStrikeColor = argb;
        } else {
            style.fSet = VTextStyle::kShadow;
            style.fShadowColor = argb;
            // A removed shadow goes back to offset 1 without looking at the selection.
            style.fShadowOffset = argb == 0 ? 1 : _ShadowOffsetOfSelection(inCall.fStart, inCall.fEnd);
        }
        _ApplyCharacterStyle(inCall, style);
        return true;
    }
    if (WriteCharIs(name, "textShadowOffset")) {
        // Points only; the runs that have a shadow take the offset.
        VDimensionCSS offset;
        // The limit is inclusive and applies to both signs: 1000pt passes, 1000.5pt does not. A
        // refused value or an empty selection still counts as handled.
        if (!inCall.fEnterable || !value.EndsWith(VString("pt"), false) ||
            !offset.FromStringCSS(value, 96, VDimensionCSS::kUnitMask_Absolute, 0) ||
            std::fabs(offset.GetValue()) > 1000 || inCall.fStart >= inCall.fEnd)
            return true;
        const VDocText* shown =
            fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
        if (shown == nullptr)
            return true;
        VRefPtr<VTreeTextStyle> styles = AdoptRef(fArea->EditedFlow(*shown).RetainStyles(inCall.fStart, inCall.fEnd));
        std::vector<VTextStyleRange> shadowed;
        // The top byte is the alpha: 0x80000000 gives 0x80 and is taken, 0x00FFFFFF gives 0 and is
        // skipped as having no visible shadow.
        for (const VTextStyleRange& piece : styles->fPieces)
            if (piece.fStyle.Has(VTextStyle::kShadow) && (piece.fStyle.fShadowColor >> 24) != 0)
                shadowed.push_back(piece);
        // Leaving before BeginGroupUndo means no undo group is opened when there is nothing to
        // change.
        if (shadowed.empty())
            return true;
        inCall.fView->BeginGroupUndo();
        (void)fArea->ChangeDocument([&](VDocText& ioDoc) {
            // Each piece is a copy, so its fSet can be cut down to kShadow. The run keeps its own
            // shadow colour and its other attributes aren't applied again: a red and a blue shadow
            // both move but stay red and blue.
            for (VTextStyleRange piece : shadowed) {
                piece.fStyle.fSet = VTextStyle::kShadow;
                piece.fStyle.fShadowOffset = offset.GetValue();
                fArea->EditedFlow(ioDoc).ApplyStyle(piece.fStart, piece.fEnd, piece.fStyle);
            }
        });
        inCall.fView->EndGroupUndo();
        return true;
    }
    if (WriteCharIs(name, "textTransform")) {
        if (!inCall.fEnterable)
            return true;
        VTextStyle style;
        style.fSet = VTextStyle::kTransform;
        // No value is turned down here; whatever the parser returns is applied.
        style.fTransform = int8_t(_ParseTextTransform(value));
        _ApplyCharacterStyle(inCall, style);
        return true;
    }
    return false;
}
