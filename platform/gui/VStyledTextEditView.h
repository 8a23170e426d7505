// The view that edits a styled text: a UTF-16 text with its styled runs
// and references (kept in step with every edit), its selection, a flags word (read-only, wrapping, redrawing suspended), the
// undo queries, the display mode of references, the freezing of
// expressions, and the view's side of spell checking (the focused view with
// spell checking on is the application checker's delegate). Its many other
// members are plain defaults that derived editors redefine.
// VSTEVEnableSpellCheckForModalDialog lends the checker to a modal dialog's
// text view for the dialog's lifetime.
// Thread rule: main task only (as every view).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/IStyledTextUndoOwner.h"
#include "platform/gui/ITextFilterDelegate.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VSpellChecker.h"
#include "platform/text/VDocNode.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VDocClassStyle;
class VScrap;
class VKeyEvent;

// The text layout a view draws through: it computes its virtual alignment
// again once reset.
class ITextLayout {
public:
    virtual ~ITextLayout() = default;
    virtual void ResetVirtualAlign() = 0;
};

// What edits of a layout report to their view (made by derived editors).
class ILayoutEditDelegate {
public:
    virtual ~ILayoutEditDelegate() = default;
};

class VStyledTextEditView : public VFrame, public IFocusable, public IIMEManagerDelegate,
                            public ISpellCheckerDelegate {
public:
    // The bits of the flags word.
    enum : uint32_t {
        kSTEV_ReadOnly = 0x1,
        kSTEV_Wrap = 0x2,
        kSTEV_RedrawSuspended = 0x4,
        // More than one line (return makes a new one); without it the text
        // is one line that scrolls sideways.
        kSTEV_MultiLine = 0x8,
        // Laid out from the right: a default justification is the right one.
        kSTEV_RightToLeft = 0x10,
        // The input method composes for the view while it has the focus.
        kSTEV_IMEEnabled = 0x20,
        // The text scrolls sideways (one line, or lines that do not wrap).
        kSTEV_HScroll = 0x40,
        // The text scrolls up and down (more than one line).
        kSTEV_VScroll = 0x80,
    };
    // The modes of the scroll bars.
    enum : int32_t {
        kSTEV_BarHidden = 0,
        kSTEV_BarVisible = 1,
        kSTEV_BarAutomatic = 2,   // shown while the text goes beyond the view that way
    };

    explicit VStyledTextEditView(const VRect& inBounds = {}, uint32_t inDocumentID = 0);
    VStyledTextEditView(const VStyledTextEditView& inSource);
    ~VStyledTextEditView() override;

    [[nodiscard]] std::unique_ptr<VView> Clone() const override
    {
        return VFrameCloner<VStyledTextEditView>::Clone(*this);
    }

    // The text and the selection (character positions, the end excluded).
    // SetText puts plain text in place (no styles, no references).
    const VString& GetText() const { return fText; }
    void SetText(const VString& inText);

    // The styled side. Positions are those of GetText.
    // Replaces [inStart, inEnd) (an end below 0: the end of the text) by a
    // span text or RTF; false, nothing changed, when it does not parse.
    [[nodiscard]] bool SetSpanText(const VString& inText, int32_t inStart = 0, int32_t inEnd = -1);
    // The span text of a range (the whole text by default).
    VString GetSpanText(int32_t inStart = 0, int32_t inEnd = -1) const;
    const VStyledText& GetStyledText() const { return fStyled; }
    // True when the text holds references.
    bool HasSpanRefs() const { return !fStyled.GetRefs(0, -1).empty(); }
    // Gives the range the attributes of inStyle; the attributes common to
    // a range, with the bits of those that are not uniform.
    void SetAttributes(int32_t inStart, int32_t inEnd, const VTextStyle& inStyle);
    VTextStyle GetAttributes(int32_t inStart, int32_t inEnd, uint32_t& outMixed) const
    {
        return fStyled.GetStyle(inStart, inEnd, outMixed);
    }
    // The style of the selection (or of the range when inSelection is
    // false: the whole text), read as the attributes common to it, and
    // given to it; an attribute the text does not set reads as the view's.
    bool GetBold() const { return _RangeStyle().fBold; }
    bool GetItalic() const { return _RangeStyle().fItalic; }
    bool GetUnderLine() const { return _RangeStyle().fUnderline; }
    bool GetStrikeOut() const { return _RangeStyle().fStrike; }
    double GetFontSize() const;
    VString GetFont() const;
    void SetBold(bool inOn, bool inSelection = true);
    void SetItalic(bool inOn, bool inSelection = true);
    void SetUnderLine(bool inOn, bool inSelection = true);
    void SetStrikeOut(bool inOn, bool inSelection = true);
    void SetFontSize(double inSize, bool inSelection = true);
    void SetFont(const VString& inName, bool inSelection = true);
    void SetTextColor(uint32_t inARGB, bool inSelection = true);
    void SetTextBackColor(uint32_t inARGB, bool inSelection = true);
    // Replaces the range by a reference showing inShown.
    void ReplaceAndOwnSpanRef(int32_t inStart, int32_t inEnd, eSpanTextRef inKind, const VString& inSource,
                              const VString& inShown);
    // Computes the expressions of the range; true when any shows another
    // value.
    bool EvalExpressions(int32_t inStart, int32_t inEnd, const VRefEvaluator& inEvaluator);
    // Undo groups: the edits between them are one step for the user.
    void BeginGroupUndo() { ++fUndoGroupDepth; }
    void EndGroupUndo()
    {
        if (fUndoGroupDepth > 0 && --fUndoGroupDepth == 0)
            fGroupStepTaken = false;
    }
    uint32_t GetTextLength() const { return uint32_t(fText.GetLength()); }
    // An end below 0 means the end of the text; both ends are brought into
    // the text and put in order. Notifies when asked and the selection moved.
    void Select(int32_t inStart, int32_t inEnd, bool inNotify = true);
    void GetSelection(int32_t& outStart, int32_t& outEnd) const
    {
        outStart = fSelStart;
        outEnd = fSelEnd;
    }
    // Selects the whole text; true when the selection is not empty.
    bool SelectAll(bool inNotify) { Select(0, -1, inNotify); return fSelStart != fSelEnd; }
    bool SelectAll() { return SelectAll(true); }

    // The properties its owner makes the view with, one bit set whose
    // meaning is the owner's (wrapping, a password, styled text, the
    // directions the wheel scrolls): the owner asks them back.
    void SetProperties(uint32_t inProperties) { fProperties = inProperties; }
    uint32_t GetProperties() const { return fProperties; }
    bool HasProperty(uint32_t inBits) const { return (fProperties & inBits) == inBits; }

    uint32_t GetFlags() const { return fFlags; }
    void SetReadOnly(bool inOn) { SetFlag(kSTEV_ReadOnly, inOn); }
    void SetWrap(bool inOn) { SetFlag(kSTEV_Wrap, inOn); }
    void SetMultiLine(bool inOn) { SetFlag(kSTEV_MultiLine, inOn); }
    bool IsMultiLine() const { return (fFlags & kSTEV_MultiLine) != 0; }
    void SetRightToLeft(bool inOn) { SetFlag(kSTEV_RightToLeft, inOn); }
    void EnableIME(bool inOn) { SetFlag(kSTEV_IMEEnabled, inOn); }
    bool IsIMEEnabled() const { return (fFlags & kSTEV_IMEEnabled) != 0; }
    void SetHorizontalScrolling(bool inOn) { SetFlag(kSTEV_HScroll, inOn); }
    bool HasHorizontalScrolling() const { return (fFlags & kSTEV_HScroll) != 0; }
    void SetVerticalScrolling(bool inOn) { SetFlag(kSTEV_VScroll, inOn); }
    bool HasVerticalScrolling() const { return (fFlags & kSTEV_VScroll) != 0; }
    void SuspendRedraw(bool inOn) { SetFlag(kSTEV_RedrawSuspended, inOn); }
    bool IsRedrawSuspended() const { return (fFlags & kSTEV_RedrawSuspended) != 0; }

    // Undo: each change the user makes (typing, deleting, pasting, a style
    // given to a range) is a step; the changes inside an undo group are
    // one. Undoing and redoing are user changes themselves. A program that
    // puts text in place starts from there; ResetUndoRedo forgets the
    // steps.
    bool CanUndo() const { return _CanUndo(); }
    bool CanRedo() const { return _CanRedo(); }
    bool DoUndo();
    bool DoRedo();
    void ResetUndoRedo();
    void SetUndoDirty(bool inDirty) { fUndoDirty = inDirty; }
    bool IsUndoDirty() const { return fUndoDirty; }
    // The owner whose changes take undo steps of the view (not owned; null
    // for none).
    void SetUndoOwner(IStyledTextUndoOwner* inOwner) { fUndoOwner = inOwner; }
    IStyledTextUndoOwner* GetUndoOwner() const { return fUndoOwner; }
    // The owner changed what it keeps (the state before is inBefore): a
    // user change of the view, one undo step (inside an undo group, the
    // group's one step), the change stamp raised. Nothing in a read-only
    // view or without an owner.
    void TakeOwnerUndoStep(std::shared_ptr<const void> inBefore);

    // How references show (their source or their value): a new mode is
    // stored, the references redisplayed and the layout updated, the
    // document staying clean.
    void ShowRefs(uint32_t inMode)
    {
        if (inMode != fRefsMode) {
            fRefsMode = inMode;
            _ShowRefs(inMode);
            UpdateLayout(false);
        }
    }
    uint32_t ShowRefs() const { return fRefsMode; }

    // The layout: every update increases the stamp and invalidates the view;
    // an update that marks the document dirty sets its dirty flag.
    virtual void UpdateLayout(bool inMarkDocumentDirty);
    uint32_t GetLayoutStamp() const { return fLayoutStamp; }
    bool IsDocumentDirty() const { return fDocumentDirty; }
    void SetDocumentDirty(bool inDirty) { fDocumentDirty = inDirty; }

    // Redraws the region (local) as a frame does: it is invalidated, and with
    // inNow the window is updated at once; nothing while redrawing is suspended.
    void Redraw(const VRegion& inRegion, bool inNow = false);

    // Freezes the expressions of a range (an end below 0: the end of the
    // text); nothing in a read-only text or for a start above the end.
    bool FreezeExpressions(int32_t inStart, int32_t inEnd)
    {
        if (SC_IsReadOnly())
            return false;
        if (inEnd < 0)
            inEnd = int32_t(GetTextLength());
        if (inStart <= inEnd && _FreezeExpressions(inStart, inEnd)) {
            UpdateLayout(true);
            return true;
        }
        return false;
    }

    // The tip text when the view is enabled, else an empty one.
    using VView::GetTipText;
    void GetTipText(VString& outText) const
    {
        if (IsEnabled())
            outText = GetTipText();
        else
            outText.Clear();
    }

    void _ResetVirtualAlign()
    {
        if (ITextLayout* layout = GetCurTextLayoutInterface())
            layout->ResetVirtualAlign();
    }

    // Spell checking.
    uint32_t GetDocumentID() const { return fDocumentID; }
    bool IsEnabledSpellCheck() const { return fSpellCheckEnabled; }
    bool IsEnabledContinuousSpellCheck() const { return fContinuousSpellCheck; }
    bool IsSpellCheckDelegate() const { return VSpellChecker::Get().GetDelegate() == this; }
    void EnableSpellCheck(bool inEnabled);
    void EnableContinuousSpellCheck(bool inEnabled)
    {
        fContinuousSpellCheck = inEnabled;
        if (IsSpellCheckDelegate())
            VSpellChecker::Get().EnableContinuousSpellCheck(inEnabled);
    }
    void _SetAsSpellCheckDelegate()
    {
        VSpellChecker& checker = VSpellChecker::Get();
        if (checker.GetDelegate() != this) {
            checker.SetDocumentID(fDocumentID);
            checker.SetDelegate(this);
            checker.EnableContinuousSpellCheck(fContinuousSpellCheck);
        }
    }
    bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue)
    {
        return IsSpellCheckDelegate() && VSpellChecker::Get().OnSpellCheckContextMenuSelectItem(inCommand, inValue);
    }
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition, std::vector<int32_t>& outEnabledCommands,
                                                      std::vector<int32_t>& outCheckedCommands,
                                                      bool inSelectMisspelledWord)
    {
        return IsSpellCheckDelegate() && VSpellChecker::Get().SpellCheckAtCharPosAndGetStatusForCommandIDs(
                                             inPosition, outEnabledCommands, outCheckedCommands,
                                             inSelectMisspelledWord);
    }
    bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                       std::vector<VString>& outSuggestions)
    {
        return IsSpellCheckDelegate() &&
               VSpellChecker::Get().GetSpellCheckContextMenuItems(ioMenu, inPosition, inAddSeparator, outSuggestions);
    }

    // Typing. The filter delegate (not owned; null for none) shapes every
    // keystroke and deletion; a text limit (0: none) caps what typing,
    // deletion and paste leave; every change the user makes raises the
    // change stamp, which SetText leaves alone. A read-only view takes
    // no typing.
    void SetTextFilterDelegate(ITextFilterDelegate* inDelegate) { fFilter = inDelegate; }
    ITextFilterDelegate* GetTextFilterDelegate() const { return fFilter; }
    void SetTextLimit(uint32_t inLimit) { fTextLimit = inLimit; }
    uint32_t GetTextLimit() const { return fTextLimit; }
    uint32_t GetChangeStamp() const { return fChangeStamp; }
    // The text an empty entry shows in grey (the mask of a positional
    // filter, or the placeholder).
    void SetPlaceholderText(const VString& inText) { fPlaceholder = inText; }
    const VString& GetPlaceholderText() const { return fPlaceholder; }
    // Replaces the selection by typed text (through the filter); false
    // when nothing changed.
    bool TypeText(const VString& inText);
    // Backspace and forward delete: the selection, or the character
    // before (after) the caret.
    bool DeleteBackward();
    bool DeleteForward();
    // Moves the caret by characters (-1, 1), to the start (INT32_MIN) or
    // the end (INT32_MAX); inExtend keeps the anchor. A positional filter
    // keeps a one-character selection on its next position.
    void MoveCaret(int32_t inDelta, bool inExtend);
    // The editing keys: text, backspace, delete, arrows, home, end and the
    // Command shortcuts for select all, copy, cut and paste. True when the
    // key was used.
    bool HandleKey(const VKeyEvent& inKey);

    // How the text shows where its styles give nothing: the font (null:
    // the standard one), the justification (0 default, 1 left, 2 right, 3
    // centre, 5 justified) and the text colour.
    void SetDrawingFont(VFont* inFont) { fDrawingFont = VRefPtr<VFont>(inFont); }
    VFont* GetDrawingFont() const { return fDrawingFont.Get(); }
    void SetJustification(int32_t inJustification) { fJustification = inJustification; }
    int32_t GetJustification() const { return fJustification; }
    // The justification as a layout's alignment (a right-to-left view
    // without one goes right).
    AlignStyle GetTextAlignment() const;
    void SetDefaultTextColor(const VColor& inColor) { fTextColor = inColor; }
    const VColor& GetDefaultTextColor() const { return fTextColor; }
    // The background behind the text (0xAARRGGBB; a zero alpha leaves what
    // lies behind the view).
    void SetBackgroundColor(uint32_t inARGB) { fBackColor = inARGB; }
    uint32_t GetBackgroundColor() const { return fBackColor; }
    // The space between the view's bounds and its text, on each side.
    void SetMargins(double inHorizontal, double inVertical)
    {
        fMarginX = inHorizontal;
        fMarginY = inVertical;
    }
    double GetHorizontalMargin() const { return fMarginX; }
    double GetVerticalMargin() const { return fMarginY; }
    // Where the lines sit in the height: 0 top, 1 middle, 2 bottom.
    void SetVerticalPlacement(int32_t inPlacement) { fVerticalPlacement = inPlacement; }
    int32_t GetVerticalPlacement() const { return fVerticalPlacement; }
    // Paints the text as it shows (a password's bullets) into inBounds
    // less the margins: over the background colour, in the drawing font,
    // justification and text colour, with the runs of a styled text,
    // wrapped when the view wraps, clipped to the bounds. Nothing of the
    // selection or the caret.
    void Paint(VGraphicContext& ioContext, const VRect& inBounds) const;
    // Cuts the text (styles kept) after inLength characters.
    void TruncateText(uint32_t inLength);

    // Scrolling: how far the text is scrolled in the view (points; x to
    // the right, y down). The owner that lays the text out gives the range
    // of positions (its laid-out size less the visible size) and the
    // position is kept inside it.
    const VPoint& GetScrollPosition() const { return fScroll; }
    void SetScrollRange(double inMinX, double inMaxX, double inMaxY);
    // Moves the position by the amounts, within the range; true when it moved.
    bool ScrollBy(double inDX, double inDY);
    // Scrolls as little as it takes to show a rectangle of the text (in the
    // text's own coordinates) within a visible size.
    void ScrollToShow(const VRect& inRect, double inVisibleWidth, double inVisibleHeight);
    // The wheel's vertical amount: lines of the drawing font, or points
    // when the wheel gives precise deltas; true when the text moved.
    bool ScrollVertically(int32_t inAmount, bool inPrecise);

    // The scroll bars: a mode outside 0 to 2 counts as hidden. A visible
    // bar always shows; an automatic one while the scroll range has room
    // that way.
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical);
    void GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const
    {
        outHorizontal = fHorizontalBarMode;
        outVertical = fVerticalBarMode;
    }
    void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const;
    // A way the text may be scrolled: a bar asked for, or the scrolling
    // option.
    bool CanScrollHorizontally() const { return fHorizontalBarMode != kSTEV_BarHidden || HasHorizontalScrolling(); }
    bool CanScrollVertically() const { return fVerticalBarMode != kSTEV_BarHidden || HasVerticalScrolling(); }
    // Where the shown bars lie for a text shown in inTextArea: beside it,
    // the vertical bar at its right (at its left for a right-to-left view)
    // and the horizontal one below, each inThickness thick; empty for a bar
    // that does not show.
    void GetScrollBarRects(const VRect& inTextArea, double inThickness, VRect& outHorizontal, VRect& outVertical) const;
    // Draws the shown bars there, their thumbs at the scroll position.
    void PaintScrollBars(VGraphicContext& ioContext, const VRect& inTextArea, double inThickness) const;

    // The font: "%password" shows bullets and never gives its text out
    // (no copy, cut or drag of it); paste stays allowed.
    void SetFontName(const VString& inName) { fFontName = inName; }
    const VString& GetFontName() const { return fFontName; }
    bool IsPasswordView() const;
    // The text as drawn: one bullet a character in a password view.
    VString GetDisplayedText() const;
    // The clipboard. Copy and cut are refused in a password view and for
    // an empty selection; cut and paste are refused when read-only.
    bool CanCopy() const;
    bool DoCopy();
    bool DoCut();
    bool DoPaste();
    // Whether the selection may be dragged out.
    bool IsDragAllowed() const { return CanCopy(); }
    // The selected text, empty in a password view.
    VString GetSelectedText() const;
    // A styled view copies its selection's styles with its text and
    // inserts the styles of a scrap that has them (plain views keep to
    // plain text).
    void SetStyledScrap(bool inStyled) { fStyledScrap = inStyled; }
    // Puts the selection into the scrap: its text, and its span text for a
    // styled view.
    void CopySelectionToScrap(VScrap& ioScrap) const;
    // Replaces the selection by the scrap's text (its span text for a
    // styled view, when it has one), as typing; false when it has no text.
    bool InsertScrap(const VScrap& inScrap);

    // ISpellCheckerDelegate, IIMEManagerDelegate, IFocusable.
    bool SC_IsReadOnly() const override { return (fFlags & kSTEV_ReadOnly) != 0; }
    VString SC_GetText() const override { return GetText(); }
    // A replacement is typed over the range, as the user would.
    void SC_ReplaceText(uint32_t inStart, uint32_t inEnd, const VString& inText) override
    {
        Select(int32_t(inStart), int32_t(inEnd), false);
        (void)TypeText(inText);
    }
    bool IME_IsTextWrappable() const override { return (fFlags & kSTEV_Wrap) != 0; }
    VView* GetFocusableOwner() const override { return const_cast<VStyledTextEditView*>(this); }
    // Clear deletes a selection that is not empty; the others are the
    // clipboard, selection and undo operations above.
    bool DoFocusEditAction(EFocusEditAction inAction) override;

    // Defaults that derived editors redefine.
    virtual bool IsVWriteView() const { return false; }
    virtual ITextLayout* GetCurTextLayoutInterface() const { return nullptr; }
    virtual bool IsEnabledWYSIWYGInHTML() const { return false; }
    virtual void EnableWYSIWYGInHTML(bool) {}
    virtual bool ShouldShowHiddenCharacters() const { return false; }
    virtual void ShouldShowHiddenCharacters(bool) {}
    virtual bool ShouldShowFrames() const { return false; }
    virtual void ShouldShowFrames(bool) {}
    virtual bool ShouldShowHeader() const { return false; }
    virtual void ShouldShowHeader(bool) {}
    virtual bool ShouldShowFooter() const { return false; }
    virtual void ShouldShowFooter(bool) {}
    virtual bool ShouldShowBackground() const { return false; }
    virtual void ShouldShowBackground(bool) {}
    virtual uint32_t GetRulerStatus() const { return 0; }
    virtual void SetRulerStatus(uint32_t) {}
    [[nodiscard]] virtual VDocNode* RetainViewSettings() const { return nullptr; }
    virtual void SetViewSettings(const VDocNode*) {}
    virtual bool ApplyClass(const VString&, int32_t, int32_t) { return false; }
    virtual bool ApplyClassStyle(const VDocClassStyle*, int32_t, int32_t) { return false; }
    virtual bool ApplyClassStyle(eDocNodeType, const VString&, int32_t, int32_t) { return false; }
    [[nodiscard]] virtual VDocClassStyle* RetainClassStyle(eDocNodeType, const VString&) const { return nullptr; }
    virtual uint32_t GetClassStyleCount(eDocNodeType) const { return 0; }
    virtual bool AddOrReplaceClassStyle(eDocNodeType, const VString&, const VDocClassStyle*) { return false; }
    [[nodiscard]] virtual VDocClassStyle* CreateClassStyleFromCharPos(int32_t) const { return nullptr; }
    [[nodiscard]] virtual VDocClassStyle* CreateClassStyleFromCharRange(int32_t, int32_t) const { return nullptr; }
    virtual bool RemoveClassStyle(eDocNodeType, const VString&) { return false; }
    virtual bool ClearClassStyles(eDocNodeType) { return false; }
    virtual void GetClassStyleName(eDocNodeType, int32_t, VString& outName) const { outName.Clear(); }
    virtual void GetClassFromCharPos(int32_t, VString& outClass) const { outClass.Clear(); }
    [[nodiscard]] virtual VDocClassStyle* CreateClassStyle(eDocNodeType) const { return nullptr; }
    // The node outside the text flow (a floating picture) that is selected
    // beside the text selection, by its identifier (empty: none).
    virtual bool IsFixedNodeSelected() const { return !fSelectedFixedNode.IsEmpty(); }
    virtual bool GetSelectedFixedNodeID(VString& outID) const
    {
        outID = fSelectedFixedNode;
        return !outID.IsEmpty();
    }
    virtual void SelectFixedNodeByID(const VString& inID) { fSelectedFixedNode = inID; }
    virtual bool AddFixedNode(VDocNode*) { return false; }
    virtual bool RemoveFixedNode(const VString&) { return false; }
    virtual void MoveFixedNodeToFront(const VString&) {}
    virtual void MoveFixedNodeToBehind(const VString&) {}
    virtual void GetBookmarkNames(std::vector<VString>& outNames) const { outNames.clear(); }
    virtual bool GetBookmarkRange(const VString&, int32_t&, int32_t&) const { return false; }
    virtual bool HasBookmark(const VString&) const { return false; }
    virtual void ClearDraggedBookmarks() {}
    // The page mode the owner shows the text in (0 draft, 1 page, 2
    // embedded, the default); the plain view keeps it for its owner.
    virtual uint32_t GetPageMode() const { return fViewPageMode; }
    virtual void SetPageMode(uint32_t inMode) { fViewPageMode = inMode; }
    virtual int32_t GetPageNumberFromPageIndex(int32_t) const { return 1; }
    virtual int32_t GetSelectedPageNumber(int32_t& ioPageCount) const
    {
        (void)ioPageCount;
        return 1;
    }
    virtual int32_t GetSectionIndexFromCharPos(int32_t) const { return 1; }
    [[nodiscard]] virtual VDocNode* GetSubSectionFromCharPos(int32_t) const { return nullptr; }
    virtual void InsertPageBreak() {}
    virtual void InsertSectionBreak() {}
    virtual void InsertColumnBreak() {}
    virtual void GetSectionRangeFromCharRange(int32_t, int32_t, int32_t&, int32_t&) const {}
    virtual void GetSectionCharRange(int32_t, int32_t&, int32_t&) const {}
    virtual void FrameToPageUserSpace(VPoint&, int32_t) const {}
    virtual void PageToFrameUserSpace(VPoint&, int32_t) const {}
    // The frame the view edits: the body, or the header or footer of a
    // section (1-based) for a kind of page (0 all, 1 first, 2 left, 3
    // right pages). The plain view keeps it for its owner, which fills the
    // view with that frame's text; its positions are then the frame's own.
    virtual void SetFocusToBody() { fFocusFlow = 0, fFocusSection = 0, fFocusPageKind = 0; }
    virtual bool SetFocusToHeader(int32_t inSection, int32_t inPageKind)
    {
        return SetFocusFrame(1, inSection, inPageKind);
    }
    virtual bool SetFocusToFooter(int32_t inSection, int32_t inPageKind)
    {
        return SetFocusFrame(2, inSection, inPageKind);
    }
    virtual bool HasHeaderFocus() const { return fFocusFlow == 1; }
    virtual bool HasFooterFocus() const { return fFocusFlow == 2; }
    virtual bool HasBodyFocus() const { return fFocusFlow == 0; }
    int32_t GetFocusSection() const { return fFocusSection; }
    int32_t GetFocusPageKind() const { return fFocusPageKind; }
    virtual void RefreshImages() {}
    virtual bool ShouldCreateParagraphOnReturn() const { return false; }
    virtual void ShouldCreateParagraphOnReturn(bool) {}
    virtual bool MergeParagraphs(int32_t, int32_t) { return false; }
    virtual bool UnMergeParagraphs(int32_t, int32_t) { return false; }
    virtual void ShouldAddNextUndoStatesToLastUndoGroup(bool) {}
    virtual bool RunContextualMenu(const VPoint&) { return false; }
    virtual bool IsDragSourceAreaEqualToCurrentFocusedArea() const { return true; }
    virtual void NormalizeDropRange(int32_t&, int32_t&) const {}
    virtual void PrepareForSelfDrop() {}
    virtual void ClearDragSourceSelection() {}

protected:
    // Called when a selection asked to notify has moved.
    virtual void DoSelectionChanged() {}
    virtual bool _CanUndo() const { return !fUndo.empty(); }
    virtual bool _CanRedo() const { return !fRedo.empty(); }
    // Redisplays the references in the mode (the plain text holds none).
    virtual void _ShowRefs(uint32_t) {}
    // Freezes the expressions of the range; false when nothing was frozen
    // (the plain text holds none).
    virtual bool _FreezeExpressions(int32_t inStart, int32_t inEnd);

    // A view that takes the focus with spell checking on becomes the
    // checker's delegate.
    void DoFocusChanged(bool inFocused) override;

    virtual bool _DoActionOnClick(const VPoint&) { return false; }
    virtual bool _DoActionOnDblClick(const VPoint&) { return false; }
    virtual bool _DoCopyDocument() { return false; }
    virtual bool _DoKeyShortcuts(const VKeyEvent&) { return false; }
    virtual void _MarkSelectionBeforeReplace() {}
    virtual bool _UnMarkSelectionAfterReplace() { return false; }
    virtual bool _IsOverExURL(const VPoint&) const { return false; }
    virtual bool _IsOverExURL(int32_t) const { return false; }
    virtual void _ClearExURLsDisplayData() {}
    virtual void _UpdateExURLsDisplayData() {}
    virtual void _NotifyMouseLeaveCurrentURLLink() {}
    [[nodiscard]] virtual ILayoutEditDelegate* _CreateLayoutEditDelegate() { return nullptr; }
    virtual void _DoIdleInternal() {}

    // Undo notifications of the edits (the plain text keeps no undo).
    virtual void _undoNotifyAfterReplace(int32_t, int32_t) {}
    virtual void _undoNotifyBeforeApplyStyle(int32_t, int32_t) {}
    virtual void _undoNotifyAfterApplyStyle(int32_t, int32_t) {}
    virtual void _undoNotifyBeforeChangeClassStyle(eDocNodeType, const VString&) {}
    virtual void _undoNotifyAfterChangeClassStyle(eDocNodeType, const VString&) {}
    virtual void _undoNotifyBeforeClearClassStyle(eDocNodeType) {}
    virtual void _undoNotifyAfterClearClassStyle(eDocNodeType) {}
    virtual void _undoNotifyBeforeNewClassStyle(eDocNodeType, const VString&) {}
    virtual void _undoNotifyAfterNewClassStyle(eDocNodeType, const VString&) {}
    virtual void _undoNotifyBeforeSelect(int32_t, int32_t) {}
    virtual void _undoNotifyAfterSelect(int32_t, int32_t) {}
    virtual void _undoNotifyBeforeChangeFixedNode(const VString&) {}
    virtual void _undoNotifyAfterChangeFixedNode(const VString&) {}

private:
    void SetFlag(uint32_t inBit, bool inOn) { fFlags = inOn ? (fFlags | inBit) : (fFlags & ~inBit); }
    // A header (1) or footer (2) frame; false, nothing changed, for a
    // section below 1 or a page kind outside 0 to 3.
    bool SetFocusFrame(int32_t inFlow, int32_t inSection, int32_t inPageKind)
    {
        if (inSection < 1 || inPageKind < 0 || inPageKind > 3)
            return false;
        fFocusFlow = inFlow;
        fFocusSection = inSection;
        fFocusPageKind = inPageKind;
        return true;
    }

    // Takes the styled text's text as the view's, keeping the selection
    // inside, and updates the layout when asked.
    void TakeStyledText(bool inUserChange, bool inUpdateLayout = true);
    VTextStyle _RangeStyle() const;
    // Undo steps: the text as it was after the last change, the step taken
    // before a user change, and a step put back.
    struct UndoState {
        VStyledText fStyled;
        int32_t fSelStart = 0, fSelEnd = 0;
        std::shared_ptr<const void> fOwnerState;   // null: the step changed only the text
    };
    UndoState _CurrentState() const { return UndoState{fStyled, fSelStart, fSelEnd, nullptr}; }
    // Moves one step from one list to the other and puts it in place.
    bool _MoveUndoStep(std::vector<UndoState>& ioFrom, std::vector<UndoState>& ioTo);
    void _TakeUndoStep();
    void _RestoreState(const UndoState& inState);
    void _ApplyToRange(const VTextStyle& inStyle, bool inSelection);
    // Puts new text and selection in place as a user change.
    void ApplyEdit(const VString& inText, int32_t inStart, int32_t inEnd);
    bool ReplaceSelection(const VString& inText);
    // Deletes [inStart, inEnd) through the filter, in its direction.
    bool DeleteRange(int32_t inStart, int32_t inEnd, int32_t inAdjustment);

    ITextFilterDelegate* fFilter = nullptr;
    IStyledTextUndoOwner* fUndoOwner = nullptr;
    VString fSelectedFixedNode;
    uint32_t fTextLimit = 0;
    uint32_t fChangeStamp = 0;
    VString fPlaceholder;
    VString fFontName;
    VRefPtr<VFont> fDrawingFont;
    int32_t fJustification = 0;
    int32_t fVerticalPlacement = 0;
    double fMarginX = 0, fMarginY = 0;
    VColor fTextColor = VColor(0, 0, 0);
    uint32_t fBackColor = 0xFFFFFFFF;
    VPoint fScroll;
    double fScrollMinX = 0, fScrollMaxX = 0, fScrollMaxY = 0;
    int32_t fHorizontalBarMode = kSTEV_BarHidden, fVerticalBarMode = kSTEV_BarHidden;
    VString fText;
    VStyledText fStyled;
    int32_t fUndoGroupDepth = 0;
    bool fGroupStepTaken = false;
    bool fStyledScrap = false;
    UndoState fUndoBase;
    std::vector<UndoState> fUndo, fRedo;
    int32_t fSelStart = 0;
    int32_t fSelEnd = 0;
    uint32_t fFlags = 0;
    uint32_t fProperties = 0;
    uint32_t fDocumentID = 0;
    uint32_t fRefsMode = 0;
    uint32_t fViewPageMode = 2;
    int32_t fFocusFlow = 0;   // 0 the body, 1 a header, 2 a footer
    int32_t fFocusSection = 0;
    int32_t fFocusPageKind = 0;
    uint32_t fLayoutStamp = 0;
    bool fSpellCheckEnabled = false;
    bool fContinuousSpellCheck = false;
    bool fUndoDirty = false;
    bool fDocumentDirty = false;
};

// For its lifetime, makes a view (a modal dialog's text view) the spell
// checker's delegate; at the end the delegate it found comes back, unless
// it is already the delegate again or has gone meanwhile (the checker
// remembers it, so a delegate that goes is never restored).
class VSTEVEnableSpellCheckForModalDialog {
public:
    explicit VSTEVEnableSpellCheckForModalDialog(VStyledTextEditView* inView);
    ~VSTEVEnableSpellCheckForModalDialog();
    VSTEVEnableSpellCheckForModalDialog(const VSTEVEnableSpellCheckForModalDialog&) = delete;
    VSTEVEnableSpellCheckForModalDialog& operator=(const VSTEVEnableSpellCheckForModalDialog&) = delete;

private:
    size_t fSlot;   // the checker's slot of the delegate found
};

}  // namespace ovak
