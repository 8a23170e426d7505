// The styled text edit view's text, selection, layout updates, redrawing
// and spell-checking state, and the scope helper that lends the spell
// checker to a modal dialog's text view.
#include "platform/gui/VStyledTextEditView.h"

#include <algorithm>

#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VScrollView.h"
#include "platform/gui/VStyledTextLayout.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

VStyledTextEditView::VStyledTextEditView(const VRect& inBounds, uint32_t inDocumentID)
    : VFrame(inBounds), fDocumentID(inDocumentID)
{
    SetFocusable(true);
}

// The undo and redo lists, the scroll position and the stamps are not in this list, so a copy
// starts with those of a new view. The copy does not become the checker's delegate either.
VStyledTextEditView::VStyledTextEditView(const VStyledTextEditView& inSource)
    : VFrame(inSource), IFocusable(inSource), IIMEManagerDelegate(inSource), ISpellCheckerDelegate(inSource),
      fDrawingFont(inSource.fDrawingFont), fJustification(inSource.fJustification),
      fVerticalPlacement(inSource.fVerticalPlacement), fMarginX(inSource.fMarginX), fMarginY(inSource.fMarginY),
      fTextColor(inSource.fTextColor), fBackColor(inSource.fBackColor), fHorizontalBarMode(inSource.fHorizontalBarMode),
      fVerticalBarMode(inSource.fVerticalBarMode), fText(inSource.fText), fStyled(inSource.fStyled),
      fSelStart(inSource.fSelStart), fSelEnd(inSource.fSelEnd), fFlags(inSource.fFlags),
      fDocumentID(inSource.fDocumentID), fRefsMode(inSource.fRefsMode), fSpellCheckEnabled(inSource.fSpellCheckEnabled),
      fContinuousSpellCheck(inSource.fContinuousSpellCheck)
{
    // Taken once the text and selection are copied, so that the first undo step of the copy leads
    // back to the copied text and not to an empty one.
    fUndoBase = _CurrentState();
}

VStyledTextEditView::~VStyledTextEditView()
{
    // The checker never keeps a view that went.
    VSpellChecker::Get().ForgetDelegate(this);
}

// Replaces everything by plain text as a change of the program, not of the user: no undo step is
// taken and the change stamp stays. The steps already kept stay too; ResetUndoRedo is what empties
// them.
void VStyledTextEditView::SetText(const VString& inText)
{
    fText = inText;
    fStyled = VStyledText(inText);
    // Must follow the assignment of the text, since the limits are those of the new length. With 6
    // characters, a selection 5 to 8 becomes 5 to 6, and nobody is notified.
    Select(std::min(fSelStart, int32_t(GetTextLength())), std::min(fSelEnd, int32_t(GetTextLength())), false);
    // The base is what the next undo step will restore. Left as it was, the next undo would bring
    // back the text from before this call.
    fUndoBase = _CurrentState();
    UpdateLayout(true);
}

// Cuts the tail without an undo step: a text of 10 characters truncated to 4 loses the range 4 to
// 10. A text that already fits causes no layout update.
void VStyledTextEditView::TruncateText(uint32_t inLength)
{
    if (GetTextLength() <= inLength)
        return;
    fStyled.Replace(int32_t(inLength), int32_t(GetTextLength()), VStyledText());
    TakeStyledText(false);
}

AlignStyle VStyledTextEditView::GetTextAlignment() const
{
    // The right-to-left flag only changes the default justification 0, which then counts as 2. An
    // explicit value wins: 3 stays centered with or without the flag.
    switch (fJustification == 0 && (fFlags & kSTEV_RightToLeft) != 0 ? 2 : fJustification) {
        case 2:
            return AL_RIGHT;
        case 3:
            return AL_CENTER;
        case 5:
            return AL_JUST;
        default:
            return AL_LEFT;
    }
}

void VStyledTextEditView::Paint(VGraphicContext& ioContext, const VRect& inBounds) const
{
    // The color is ARGB with alpha in the top byte, and alpha 0 means no background at all.
    // 0x80FF0000 fills with red 255 at alpha 128.
    if ((fBackColor >> 24) != 0) {
        ioContext.SetFillColor(VColor(uint8_t(fBackColor >> 16), uint8_t(fBackColor >> 8), uint8_t(fBackColor),
                                      uint8_t(fBackColor >> 24)));
        ioContext.FillRect(inBounds);
    }
    // The background above covers the full bounds; only the text keeps to the margins.
    const VRect box = inBounds.Inset(fMarginX, fMarginY);
    if (fText.IsEmpty() || box.IsEmpty())
        return;
    const bool password = IsPasswordView();
    VTextLayout layout(password ? GetDisplayedText() : fText, fDrawingFont.Get(), fTextColor);
    const std::vector<VTextRun>& runs = fStyled.GetRuns();
    const bool styled =
        fStyled.GetBaseStyle().fSet != 0 || runs.size() > 1 || (runs.size() == 1 && runs[0].fStyle.fSet != 0);
    // The runs describe fText, not the text displayed for a password, so they are left out there.
    // A text without any style needs only the font and color given to the layout.
    if (!password && styled)
        ApplyStyledTextToLayout(layout, fStyled, fDrawingFont.Get());
    layout.SetAlignment(GetTextAlignment());
    layout.SetMaxWidth(box.width, (fFlags & kSTEV_Wrap) != 0);
    // The alignment constants stand for the vertical direction here: placement 1 gives the middle,
    // 2 the far edge and any other value the top.
    ioContext.DrawTextLayoutInBox(layout, box,
                                  fVerticalPlacement == 1   ? AL_CENTER
                                  : fVerticalPlacement == 2 ? AL_RIGHT
                                                            : AL_LEFT);
}

// The common end of edits made in fStyled: it derives fText from it again, so the two never differ
// afterwards. Callers change fStyled first and then call this once. Only a user change raises the
// change stamp and takes an undo step.
void VStyledTextEditView::TakeStyledText(bool inUserChange, bool inUpdateLayout)
{
    fText = fStyled.GetText();
    if (inUserChange) {
        ++fChangeStamp;
        // Has to run before the two lines below: it saves fUndoBase, which still holds the old
        // text, and the selection before it is cut to the new length.
        _TakeUndoStep();
    }
    Select(std::min(fSelStart, int32_t(GetTextLength())), std::min(fSelEnd, int32_t(GetTextLength())), false);
    fUndoBase = _CurrentState();
    // A caller passes false when the layout is updated elsewhere, which avoids doing it twice.
    if (inUpdateLayout)
        UpdateLayout(true);
}

namespace {

// The steps kept; older ones are forgotten.
constexpr size_t kUndoSteps = 100;

}   // namespace

void VStyledTextEditView::_TakeUndoStep()
{
    // Inside a group only its first change takes a step.
    if (fUndoGroupDepth > 0) {
        if (fGroupStepTaken)
            return;
        fGroupStepTaken = true;
    }
    // The text before the change, with the selection it had then.
    UndoState before = fUndoBase;
    // Select does not refresh fUndoBase, so the selection stored there may be out of date. The
    // current one is used instead.
    before.fSelStart = fSelStart;
    before.fSelEnd = fSelEnd;
    fUndo.push_back(std::move(before));
    if (fUndo.size() > kUndoSteps)
        fUndo.erase(fUndo.begin());
    // The redo steps led on from a text that this change has just left, so they no longer apply.
    fRedo.clear();
}

// Puts a kept state back without taking a step; _MoveUndoStep has already stored the present one.
// The change stamp still rises, because undoing is a change for those who watch it.
void VStyledTextEditView::_RestoreState(const UndoState& inState)
{
    fStyled = inState.fStyled;
    fText = fStyled.GetText();
    ++fChangeStamp;
    Select(inState.fSelStart, inState.fSelEnd, true);
    fUndoBase = _CurrentState();
    UpdateLayout(true);
}

// Undo and redo are the same move with the lists swapped. With steps A and B kept and the text at
// C, DoUndo restores B and puts C on the redo list; DoRedo then restores C and puts B back.
bool VStyledTextEditView::_MoveUndoStep(std::vector<UndoState>& ioFrom, std::vector<UndoState>& ioTo)
{
    if (ioFrom.empty() || SC_IsReadOnly())
        return false;
    UndoState state = std::move(ioFrom.back());
    ioFrom.pop_back();
    // Captured before anything is restored, otherwise the opposite list would receive the state
    // just brought back.
    UndoState now = _CurrentState();
    // A step of the owner's change comes back with the owner's state of now.
    if (state.fOwnerState && fUndoOwner != nullptr)
        now.fOwnerState = fUndoOwner->CaptureUndoState();
    ioTo.push_back(std::move(now));
    _RestoreState(state);
    // The owner comes after the view, so it finds the restored text in place when it restores its
    // own part.
    if (state.fOwnerState && fUndoOwner != nullptr)
        fUndoOwner->RestoreUndoState(state.fOwnerState);
    return true;
}

bool VStyledTextEditView::DoUndo() { return _MoveUndoStep(fUndo, fRedo); }

bool VStyledTextEditView::DoRedo() { return _MoveUndoStep(fRedo, fUndo); }

// Records a change of the owner's state rather than of the text. The caller passes the state from
// before the change; undoing later hands it back through RestoreUndoState.
void VStyledTextEditView::TakeOwnerUndoStep(std::shared_ptr<const void> inBefore)
{
    if (fUndoOwner == nullptr || !inBefore || SC_IsReadOnly())
        return;
    ++fChangeStamp;
    // A group whose step was taken by a text change keeps that step: it
    // gets the owner's state as well (the first one given in the group).
    if (fUndoGroupDepth > 0 && fGroupStepTaken) {
        // A state already present is kept, since it is the older one: undoing the group must go
        // back to before its first change.
        if (!fUndo.empty() && !fUndo.back().fOwnerState)
            fUndo.back().fOwnerState = std::move(inBefore);
        return;
    }
    _TakeUndoStep();
    // The last entry is the step just pushed: the one case in which _TakeUndoStep pushes nothing,
    // a group with its step taken, has returned above.
    fUndo.back().fOwnerState = std::move(inBefore);
}

void VStyledTextEditView::ResetUndoRedo()
{
    fUndo.clear();
    fRedo.clear();
    fUndoBase = _CurrentState();
}

bool VStyledTextEditView::SetSpanText(const VString& inText, int32_t inStart, int32_t inEnd)
{
    VStyledText inserted;
    // Parsed into a separate text first, so a failure leaves the view untouched.
    if (!VDocHTMLParserSerializer::ParseText(inText, inserted))
        return false;
    // Start 0 with a negative end means the whole text. It is loaded like a new content, without
    // an undo step, while replacing a range below counts as a user change.
    if (inStart == 0 && inEnd < 0) {
        fStyled = std::move(inserted);
        TakeStyledText(false);
        return true;
    }
    fStyled.Replace(inStart, inEnd, inserted);
    TakeStyledText(true);
    return true;
}

// Keeps the minimum at or below 0 and the maximum at or above the minimum, as std::clamp in
// ScrollBy requires. The closing ScrollBy by 0 pulls the position into the new range: at y 300
// with a new maximum of 120 it becomes 120.
void VStyledTextEditView::SetScrollRange(double inMinX, double inMaxX, double inMaxY)
{
    fScrollMinX = std::min(inMinX, 0.0);
    fScrollMaxX = std::max(inMaxX, fScrollMinX);
    fScrollMaxY = std::max(inMaxY, 0.0);
    (void)ScrollBy(0, 0);
}

bool VStyledTextEditView::ScrollBy(double inDX, double inDY)
{
    const VPoint before = fScroll;
    fScroll.x = std::clamp(fScroll.x + inDX, fScrollMinX, fScrollMaxX);
    fScroll.y = std::clamp(fScroll.y + inDY, 0.0, fScrollMaxY);
    // At a limit nothing moves, so nothing is redrawn, and the false answer tells the caller that
    // the scrolling was not used.
    if (fScroll.x == before.x && fScroll.y == before.y)
        return false;
    Invalidate();
    return true;
}

void VStyledTextEditView::ScrollToShow(const VRect& inRect, double inVisibleWidth, double inVisibleHeight)
{
    // The nearer edge of the rectangle comes in: its start when it is
    // larger than the visible size.
    auto delta = [](double inStart, double inLength, double inScroll, double inVisible) {
        if (inStart < inScroll || inLength > inVisible)
            return inStart - inScroll;
        // With 100 visible from position 50, a rectangle from 140 to 170 ends 20 past the edge at
        // 150, so the view scrolls by 20.
        if (inStart + inLength > inScroll + inVisible)
            return inStart + inLength - (inScroll + inVisible);
        return 0.0;
    };
    (void)ScrollBy(delta(inRect.x, std::max(inRect.width, 1.0), fScroll.x, inVisibleWidth),
                   delta(inRect.y, inRect.height, fScroll.y, inVisibleHeight));
}

bool VStyledTextEditView::ScrollVertically(int32_t inAmount, bool inPrecise)
{
    if (inAmount == 0)
        return false;
    // A precise amount is a distance, any other a number of lines: 3 lines of height 16 scroll by
    // 48.
    const double step = inPrecise ? 1 : VFontMetrics(fDrawingFont.Get()).GetLineHeight();
    return ScrollBy(0, inAmount * step);
}

void VStyledTextEditView::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    const auto mode = [](int32_t inMode) {
        return inMode >= kSTEV_BarHidden && inMode <= kSTEV_BarAutomatic ? inMode : kSTEV_BarHidden;
    };
    // Compares the corrected modes, not the arguments, so an out-of-range value on a bar already
    // hidden causes no redraw.
    if (mode(inHorizontal) == fHorizontalBarMode && mode(inVertical) == fVerticalBarMode)
        return;
    fHorizontalBarMode = mode(inHorizontal);
    fVerticalBarMode = mode(inVertical);
    Invalidate();
}

void VStyledTextEditView::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const
{
    outHorizontal = fHorizontalBarMode == kSTEV_BarVisible ||
                    (fHorizontalBarMode == kSTEV_BarAutomatic && fScrollMaxX > fScrollMinX);
    outVertical = fVerticalBarMode == kSTEV_BarVisible || (fVerticalBarMode == kSTEV_BarAutomatic && fScrollMaxY > 0);
}

// Both bars lie outside the text area, so the caller must leave room for them: the vertical one at
// its right, or its left for right-to-left text, the horizontal one below. A bar that is not
// visible gets an empty rectangle.
void VStyledTextEditView::GetScrollBarRects(const VRect& inTextArea, double inThickness, VRect& outHorizontal,
                                            VRect& outVertical) const
{
    bool horizontal = false, vertical = false;
    GetScrollBarsVisibility(horizontal, vertical);
    const double left = (fFlags & kSTEV_RightToLeft) != 0 ? inTextArea.x - inThickness : inTextArea.GetRight();
    outVertical = vertical ? VRect{left, inTextArea.y, inThickness, inTextArea.height} : VRect{};
    outHorizontal = horizontal ? VRect{inTextArea.x, inTextArea.GetBottom(), inTextArea.width, inThickness} : VRect{};
}

void VStyledTextEditView::PaintScrollBars(VGraphicContext& ioContext, const VRect& inTextArea, double inThickness) const
{
    VRect horizontal, vertical;
    GetScrollBarRects(inTextArea, inThickness, horizontal, vertical);
    for (const bool isHorizontal : {true, false}) {
        const VRect& place = isHorizontal ? horizontal : vertical;
        if (place.IsEmpty())
            continue;
        // The thumb: the visible part of the text within all of it.
        VScrollBar bar(place, isHorizontal);
        // The bar exists for this one painting and takes its range and value from the view's
        // scroll fields, so there is no second state to keep in step.
        if (isHorizontal)
            bar.SetRange(fScrollMinX, fScrollMaxX, inTextArea.width);
        else
            bar.SetRange(0, fScrollMaxY, inTextArea.height);
        bar.SetValue(isHorizontal ? fScroll.x : fScroll.y, false);
        ioContext.SaveContext();
        // The bar draws in its own coordinates from the origin; the saved context undoes the shift
        // and the clip before the next bar.
        ioContext.Translate(place.x, place.y);
        ioContext.ClipRect(bar.GetLocalBounds());
        bar.DrawSelf(ioContext, VRegion(bar.GetLocalBounds()));
        (void)ioContext.RestoreContext();
    }
}

VString VStyledTextEditView::GetSpanText(int32_t inStart, int32_t inEnd) const
{
    return fStyled.Slice(inStart, inEnd).ToSpan();
}

void VStyledTextEditView::SetAttributes(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle)
{
    fStyled.ApplyStyle(inStart, inEnd, inStyle);
    TakeStyledText(true);
}

VTextStyle VStyledTextEditView::_RangeStyle() const
{
    uint32_t mixed = 0;
    return fStyled.GetStyle(fSelStart, fSelEnd, mixed);
}

double VStyledTextEditView::GetFontSize() const
{
    const VTextStyle style = _RangeStyle();
    // 0 tells the caller that the style of the selection holds no single size to report.
    return style.Has(VTextStyle::kSize) ? style.fSize : 0;
}

VString VStyledTextEditView::GetFont() const
{
    const VTextStyle style = _RangeStyle();
    return style.Has(VTextStyle::kFont) ? style.fFont : fFontName;
}

// Either way the change goes through SetAttributes and so makes one undo step; the range 0 to -1
// stands for the whole text.
void VStyledTextEditView::_ApplyToRange(const VTextStyle& inStyle, bool inSelection)
{
    if (inSelection)
        SetAttributes(fSelStart, fSelEnd, inStyle);
    else
        SetAttributes(0, -1, inStyle);
}

void VStyledTextEditView::SetBold(bool inOn, bool inSelection)
{
    VTextStyle style;
    // fSet names the attributes that count, so the others keep their values in the text. The bit
    // is set for switching off too: bold off is kBold set with fBold false.
    style.fSet = VTextStyle::kBold;
    style.fBold = inOn;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetItalic(bool inOn, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kItalic;
    style.fItalic = inOn;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetUnderLine(bool inOn, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kUnderline;
    style.fUnderline = inOn;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetStrikeOut(bool inOn, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kStrike;
    style.fStrike = inOn;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetFontSize(double inSize, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kSize;
    style.fSize = inSize;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetFont(const VString& inName, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kFont;
    style.fFont = inName;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetTextColor(uint32_t inARGB, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kColor;
    style.fColor = inARGB;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::SetTextBackColor(uint32_t inARGB, bool inSelection)
{
    VTextStyle style;
    style.fSet = VTextStyle::kBackColor;
    style.fBackColor = inARGB;
    _ApplyToRange(style, inSelection);
}

void VStyledTextEditView::ReplaceAndOwnSpanRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind,
                                               const VString& inSource, const VString& inShown)
{
    fStyled.ReplaceByRef(inStart, inEnd, inKind, inSource, inShown);
    TakeStyledText(true);
}

bool VStyledTextEditView::EvalExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator)
{
    // A false answer ends here, so no undo step is taken and the layout is not updated.
    if (!fStyled.ComputeExpressions(inStart, inEnd, inEvaluator))
        return false;
    TakeStyledText(true);
    return true;
}

bool VStyledTextEditView::_FreezeExpressions(int32_t inStart, int32_t inEnd)
{
    if (!fStyled.FreezeExpressions(inStart, inEnd, nullptr))
        return false;
    TakeStyledText(true, false);   // FreezeExpressions updates the layout
    return true;
}

void VStyledTextEditView::Select(int32_t inStart, int32_t inEnd, bool inNotify)
{
    const int32_t length = int32_t(GetTextLength());
    // Has to come before the clamping, which would turn -1 into 0. With 10 characters, 4 to -1
    // selects 4 to 10, while 8 to 3 is swapped to 3 to 8.
    if (inEnd < 0)
        inEnd = length;
    inStart = std::clamp(inStart, 0, length);
    inEnd = std::clamp(inEnd, 0, length);
    if (inStart > inEnd)
        std::swap(inStart, inEnd);
    // Compared after the correction, so a call that ends in the same range sends no notification.
    // Redrawing is left to the caller.
    const bool moved = inStart != fSelStart || inEnd != fSelEnd;
    fSelStart = inStart;
    fSelEnd = inEnd;
    if (moved && inNotify)
        DoSelectionChanged();
}

void VStyledTextEditView::UpdateLayout(bool inMarkDocumentDirty)
{
    ++fLayoutStamp;
    // Only ever set here: a call with false leaves an earlier mark standing.
    if (inMarkDocumentDirty)
        fDocumentDirty = true;
    Invalidate();
}

void VStyledTextEditView::Redraw(const VRegion& inRegion, bool inNow)
{
    // A request made while redrawing is suspended is dropped, not kept for later.
    if (IsRedrawSuspended())
        return;
    Invalidate(inRegion);
    if (inNow && GetContentView() != nullptr)
        VWindowServer::Get().Update(GetWindow());
}

void VStyledTextEditView::EnableSpellCheck(bool inEnabled)
{
    if (inEnabled == fSpellCheckEnabled)
        return;
    fSpellCheckEnabled = inEnabled;
    if (inEnabled) {
        // At once only for the focused view of the key window; any other
        // view becomes the delegate when it takes the focus.
        const VWindow window = GetWindow();
        if (IsFocused() && window == VWindowServer::Get().GetKeyWindow())
            _SetAsSpellCheckDelegate();
    } else if (IsSpellCheckDelegate()) {
        // Only when this view is the delegate; otherwise switching it off would take the checker
        // away from another view.
        VSpellChecker::Get().SetDelegate(nullptr);
    }
}

void VStyledTextEditView::DoFocusChanged(bool inFocused)
{
    VFrame::DoFocusChanged(inFocused);
    // The focused view is what the edit actions go to.
    if (inFocused)
        IFocusable::SetFocusElement(this);
    else
        IFocusable::ClearFocusElement(this);
    // Losing the focus does not remove the delegate here, so the view stays the checked text until
    // another one takes over.
    if (inFocused && fSpellCheckEnabled)
        _SetAsSpellCheckDelegate();
}

bool VStyledTextEditView::DoFocusEditAction(EFocusEditAction inAction)
{
    switch (inAction) {
        case EFocusEditAction::kCopy:
            return DoCopy();
        case EFocusEditAction::kPaste:
            return DoPaste();
        case EFocusEditAction::kCut:
            return DoCut();
        case EFocusEditAction::kClear:
            // Without a selection this answers false and never reaches DeleteBackward, so a bare
            // caret deletes nothing.
            return fSelStart != fSelEnd && DeleteBackward();
        case EFocusEditAction::kSelectAll: {
            const bool selected = SelectAll();
            Invalidate();
            return selected;
        }
        case EFocusEditAction::kUndo:
            return DoUndo();
        case EFocusEditAction::kRedo:
            return DoRedo();
    }
    return false;
}

// The slot is filled in the initializer, before the dialog's view takes over; the other way round
// it would remember that view. With a null view the delegate stays as it was.
VSTEVEnableSpellCheckForModalDialog::VSTEVEnableSpellCheckForModalDialog(VStyledTextEditView* inView)
    : fSlot(VSpellChecker::Get().RememberDelegate())
{
    if (inView != nullptr)
        inView->_SetAsSpellCheckDelegate();
}

VSTEVEnableSpellCheckForModalDialog::~VSTEVEnableSpellCheckForModalDialog()
{
    VSpellChecker& checker = VSpellChecker::Get();
    // Taken back in every case, because this also frees the slot. The result is null when the
    // earlier delegate went while the dialog was open.
    ISpellCheckerDelegate* previous = checker.TakeRememberedDelegate(fSlot);
    if (previous == checker.GetDelegate())
        return;
    // A text view comes back the same way as when it takes the focus; any other delegate is set
    // directly. The cast of a null pointer gives null, so a vanished delegate leaves the checker
    // with none instead of the dialog's view.
    if (auto* view = dynamic_cast<VStyledTextEditView*>(previous); view != nullptr)
        view->_SetAsSpellCheckDelegate();
    else
        checker.SetDelegate(previous);
}

}  // namespace ovak
