// The text entry object: the runtime object of every text area bound to
// a field or variable whose value shows as text. It owns an edit view
// while it has the focus or was shown once: focused, the view holds the
// value in its entry form, shaped by the entry filter, and takes the
// keys (with onBeforeKeystroke, onAfterKeystroke and onSelectionChange
// around them); unfocused, it shows the value in its display form. The
// object asks for the redraw of its own rectangle whenever its text or
// selection changes. Focused, it is the delegate of its window's input
// method manager: what the input method composes shows underlined in place
// of the selection, and what it commits arrives as typed keys (a password
// switches the input method off).
// Thread rule: used on the process that runs its form.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/detail/VFilter.h"
#include "forms/objects/detail/VFormObjectTextActionController.h"
#include "forms/objects/detail/VFormObjectTextEdit_ContextMenu.h"
#include "forms/objects/VFormObject_Control.h"
#include "platform/gui/VStyledTextEditView.h"

namespace ovak {
class VGraphicContext;
class VKeyEvent;
class VWheelEvent;
class VTextLayout;
class VFont;
class VTree;
struct Event8ZRecord;
}   // namespace ovak
class Dial8ZRec;

class VFormObject_TextEdit : public VFormObject_Control,
                             public ovak::I8ZActionHandler,
                             public ovak::IIMEManagerDelegate,
                             public ovak::IFocusable {
public:
    int32_t GetUserType() const override { return 3; }
    // How the object takes the focus.
    enum : int32_t {
        kFocus_FormOpened = 0,
        kFocus_Click = 1,
        kFocus_Tab = 2,
        kFocus_Program = 3,
    };

    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_TextEdit() override;

    // The edit view (null before the object first needs one).
    ovak::VStyledTextEditView* GetVFrameTextEdit() const { return fView.get(); }
    bool HasTextEdit() const { return fView != nullptr; }
    // Makes the edit view when missing: read-only unless enterable, with
    // the record's font name (a "%password" view hides its text), holding
    // the display form of the value with the caret at its start.
    void CreateTEFrame();
    // Whether the value may show in an edit view: not a picture, a
    // Boolean or a subtable (styled texts always may).
    virtual bool CanBeVFrameTextEdit() const;
    // The view lives from the opening of the object's page (or from its
    // showing, when the page opened while it was hidden) to the closing of
    // the page. Rows of a list form draw from the value and have none
    // until they are edited; a printed form has none.
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoSetHidden(bool inHidden) override;
    // The page opened while the object was hidden: its view comes when it shows.
    bool IsTEFrameDeferred() const { return fViewDeferred; }

    // The typed text: dirty exactly when the view's change stamp moved
    // since the view and the value last agreed, for an enterable object.
    bool IsEditedTextDirty() const override;
    void SetEditedTextDirty(bool inDirty) override;
    // A styled object's view holds styled text: its value is read into the
    // view as span text or RTF, and its edited text is written back in the
    // object's storage format.
    virtual bool IsStyledText() const { return false; }
    // The record's multi-line mode changed (stored there): a view turns
    // multi-line ("yes") or single-line ("no"), neither wrapping, the word
    // wrap setting becoming "none"; "automatic" asks the rectangle's height
    // again (a tall rectangle makes it multi-line and wrapping, word wrap
    // "automatic"; a short one single-line, wrapping only for word wrap
    // "normal").
    void MultiLineChanged();
    // The options the multi-line setting gives a view in ioRect, for a
    // font of that line height: a rectangle at least 1.5 lines tall is
    // tall. With inEnlarge the rectangle grows by the scroll bar size for
    // each scroll bar shown (wider for the vertical one, taller for the
    // horizontal one), so the bars lie outside the object.
    struct MultiLineOptions {
        bool fMultiLine = false, fWrap = false, fVerticalBar = false, fHorizontalBar = false;
    };
    MultiLineOptions ApplyMultiline(ovak::VRect& ioRect, double inLineHeight, bool inEnlarge) const;
    // The object moved or was resized: so does its view. A new size asks
    // the height again, as "automatic" does, when the multi-line setting is
    // automatic and no horizontal bar shows (nor a vertical one, unless a
    // word wrap setting is given).
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;
    // The wheel over the entry (the data entry finds it under the mouse).
    // With a view, a vertical turn scrolls the text by lines (points for
    // precise deltas) when it may scroll up and down; a sideways turn by 12
    // points a step (points for precise deltas) when it may scroll
    // sideways. True when the text moved: at its end the wheel goes on to
    // the form.
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent);
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    // A shown bar that way, or a view that scrolls that way.
    virtual bool DoCanScrollWheelHorizontal() const;
    virtual bool DoCanScrollWheelVertical() const;
    // The scroll bar modes (0 hidden, 1 visible, 2 automatic), kept in the
    // record's entry attributes: a mode above 2 (or below 0) leaves that
    // bar as it is; the view takes the new modes. Read back from the view:
    // modes 0 and nothing shown without one. An automatic bar shows while
    // the text goes beyond the entry that way.
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical, VFormObjectRef* inReference = nullptr);
    void GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical, VFormObjectRef* inReference = nullptr);
    void GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical, VFormObjectRef* inReference = nullptr);
    // The record's modes (3 or more count as hidden; hidden without entry
    // attributes).
    void GetRecordScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const;
    // The control's, with the room of a vertical bar at the left of a
    // right-to-left entry.
    using VFormObject_Control::GetInvalRect;
    ovak::VRect GetInvalRect() const override;
    // The record's font changed: the views show it, and an automatic
    // multi-line setting asks the height again (a new line height).
    void DoFontChanged();
    // The record's colours changed: the edit view takes its text and back
    // colours (and its transparency) again.
    void DoColorsChanged();
    // The view list rows are painted through: one per object, refilled for
    // each row (null until a row was painted).
    const ovak::VStyledTextEditView* GetListDisplayView() const { return fListView.get(); }
    // Whether the object is being drawn in a row of a list that is not the
    // row being edited.
    bool IsDrawnInListRow() const;
    // The entries of a few built-in dialogs, styled by their name (see
    // VFormObject_Control::IsStyledByName), have the contextual menu;
    // "MES_C_mess1" is never enterable.
    bool IsStyledByName() const { return VFormObject_Control::IsStyledByName(GetName()); }
    ovak::VString GetEditedText() const override;
    void SetEditedText(const ovak::VString& inText) override;
    void DoSelectAll() override;
    VEntryFilterMask* RetainEntryFilterMask() const override;
    bool KeepsOwnEntryFilter() const override { return true; }
    // Whether typing reaches the value: an enterable entry, over a field
    // only while that field may be edited now.
    bool AcceptsTyping() const;
    void Select(int32_t inStart, int32_t inEnd);
    // The selection as 1-based positions, the end after the last selected
    // character (-1 and -2 without a view).
    void GetHighlightedText(int32_t& outStart, int32_t& outEnd) const;
    bool GetEnterable() const;

    // Whether the object has taken the focus and shows the entry form of
    // its value (its getting-focus event has run); false again once it
    // lets the focus go.
    bool HasTakenFocus() const { return fFocusTaken; }
    // The next TakeFocus comes from this road (reset after it).
    void SetFocusMode(int32_t inMode) { fFocusMode = inMode; }
    // Puts the entry form of the value into the view: all selected when
    // asked, else the caret at the end; a positional mask selects its
    // first position.
    void SetCurEditText(bool inSelectAll);
    // Brings the view in step with the value (which changed elsewhere):
    // the entry form while focused, with the selection kept when it covered
    // part of a text and everything selected otherwise; the display form
    // when not. A focused view whose typed text is still to be validated
    // keeps it. The view's read-only state follows the object's.
    void SynchronizeTEFrame();

    // A key for the focused object, with its keystroke and selection
    // events. True when the view used it. Return and enter reach it only
    // when it takes them (a multi-line text): they insert a line break.
    bool HandleKey(const ovak::VKeyEvent& inKey);
    // Return and enter when it keeps them for its line breaks, and every
    // key the form does not keep.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    // A multi-line text variable or text field keeps return and enter
    // for its line breaks; tab always goes to the data entry.
    void GetEntryFilteredKeys(std::vector<uint16_t>& outKeys) const override;
    // A click at a point of the window (the object has the focus): the
    // caret goes to the character nearest the point, or the selection
    // extends to it with shift; a positional mask selects the position.
    void ClickAt(const ovak::VPoint& inPoint, bool inExtend);
    // A second click at the point selects the word there, a third the
    // whole text.
    void SelectUnitAt(const ovak::VPoint& inPoint, int inClicks);
    // The character offset nearest a point of the window (0 without a view).
    int32_t OffsetAt(const ovak::VPoint& inPoint) const;
    // Where the text shows in the window: the object's rectangle (a combo
    // box's text area lies inside its frame).
    virtual ovak::VRect GetTextRect() const { return GetViewRect(-1); }

    // Text dragged out and dropped in (automatic drag and drop). A press
    // on the selected text of the focused entry that drags automatically
    // may drag that text (never a password's).
    bool CanStartTextDrag(const ovak::VPoint& inPoint) const;
    // Puts the selected text on the drag's pasteboard and remembers it as
    // the dragged selection, with the tick the drag starts at.
    void PrepareTextDrag(ovak::VScrap& ioScrap, uint32_t inTicks);
    // An enterable, undimmed entry that drops automatically takes a drag
    // that carries text.
    bool CanAcceptTextDrop(const ovak::VScrap& inScrap) const;
    // The drop on the focused entry (the data entry gives it the focus
    // first): the text goes in at the character under the point and is
    // selected, in one undo group, and onAfterEdit is reported. Text
    // moved within the entry leaves its old place (the offset shifted back
    // by what went before it). A drop on the entry's own selection within
    // half a second of its drag start is a click: nothing changes and the
    // dragged selection is forgotten. False when nothing was dropped.
    bool DropText(const ovak::VScrap& inScrap, const ovak::VPoint& inPoint, bool inFromItself, bool inCopy,
                  uint32_t inTicks);
    // The dragged text moved to another object leaves the entry (only
    // while its dragged selection is still set).
    void RemoveDraggedSelection();
    bool HasDraggedSelection() const { return fDraggedEnd > fDraggedStart; }
    int32_t GetDraggedStart() const { return fDraggedStart; }
    // Moved text that found no place goes back at its offset.
    void PutBackText(const ovak::VString& inText, int32_t inOffset);
    void ClearDraggedSelection() { fDraggedStart = fDraggedEnd = -1; }

    // Draws the entry in its rectangle: the view's text while focused, else
    // the display form of the value (the placeholder when empty), with the
    // view's selection behind it when the record shows the selection of
    // an unfocused entry; a text scrolled in its view shows from there, and
    // the view's shown scroll bars lie beside the rectangle (the vertical
    // one at its right, the horizontal one below).
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inFocused);
    // The rows of a list show at most this many characters of a
    // single-line, left-justified text.
    static constexpr ovak::VIndex kMaxListRowLength = 1024;
    // Whether the display text drawn in inRect is cut (a list row being
    // drawn, the text single-line and not right- or centre-justified).
    bool IsListRowCut(int32_t inJustification, const ovak::VRect& inRect) const;
    // Cuts a text to the list row's length, never inside a surrogate pair.
    static void CutForListRow(ovak::VString& ioText);

    // The standard font of entries whose record names no font.
    static constexpr int kEntryFontNumber = 7;
    // The font the entry's text shows and prints in: the record's font (its
    // family, or the standard one when it names none; its size, 12 when it
    // gives none; its face) at 72 dpi.
    ovak::VFont* RetainEntryFont() const;
    ovak::VFont* RetainVFont() const override { return RetainEntryFont(); }
    // The text and back colours of the record's drawing, automatic ones
    // resolved by the look (black on white when nothing resolves them).
    void GetEntryColors(ovak::VColor& outText, ovak::VColor& outBack, bool inPrinting) const;
    // Drawn from the value alone (VFormObject_TextEditPrint.cpp). The
    // printed text is the display form of the value in the entry's font,
    // justified as the display (numbers right) or else the font says,
    // wrapped within inWidth unless the text is single-line ("no"), with
    // its styles for a styled text. False when nothing is to be drawn: an
    // empty text, or a password, whose characters are never printed.
    // inEdited, when given, is the styled text being edited, laid out in
    // place of the value (the focused entry on screen).
    bool GetPrintLayout(ovak::VTextLayout& outLayout, double inWidth, const ovak::VStyledText* inEdited = nullptr);
    // Prints the value into the object's rectangle (turned by its text
    // angle), then its border.
    void DoPrint(ovak::VGraphicContext& ioContext);
    // The height the printed text takes at the object's width (its width
    // when turned sideways), with the line height the text is cut at.
    double GetTextHeightForPrinting(double& outLineHeight);
    // The size the display form asks for: on one line, or wrapped within a
    // positive maximum width, with the margins of the entry's text box;
    // width and height change places for a sideways text.
    void GetBestSize(ovak::VGraphicContext* inContext, int32_t& outWidth, int32_t& outHeight, int32_t inMaxWidth);
    // Quarter turns of the text: only for a text that is not enterable,
    // takes the focus in no way and has no scroll bar. Another angle, or a
    // text that may not turn, changes nothing; such a text answers 0.
    bool CanRotate() const;
    int32_t GetTextAngle() const;
    void SetTextAngle(int32_t inAngle);

    // Standard actions, through the object's action controller: an action
    // it performed puts the status in deferred mode (the next passes answer
    // from its cache until the text or the selection changes); statuses
    // only while the object has the focus.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    // The actions it does not take go on to its form.
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;
    VFormObjectTextActionController* GetActionController();
    void VSTEV_DeferUpdateActionsStatus();
    bool VSTEV_IsDeferredUpdateActionsStatus() const;
    // The states the menus and the form show are refreshed once, from idle
    // time, when more than this long went by since the last selection change
    // or action of the entry.
    static constexpr uint32_t kActionsRefreshDelayMs = 500;
    void ScheduleActionsRefresh();
    // Idle time (inNow in ticks of the tick clock): true once the refresh is
    // due, which also ends the deferred mode; the caller refreshes.
    bool TakeDueActionsRefresh(uint32_t inNow);
    // A styled view of a text value.
    bool IsMultistyle() const { return IsStyledText(); }
    // The edit actions on the view (false without one or when refused).
    bool DoCut();
    bool DoCopy();
    bool DoPaste();
    bool DoClear();
    bool DoUndo();
    bool DoRedo();
    // IFocusable: the focused entry is what the edit actions sent to the
    // keyboard focus go to; its view is the element's owner.
    ovak::VView* GetFocusableOwner() const override { return fView.get(); }
    bool DoFocusEditAction(ovak::EFocusEditAction inAction) override;

    // The contextual menu: only for an object of a form with the record's
    // context menu on, a view in a window, and the focus.
    bool CanRunContextMenu() const;
    VFormObjectTextEdit_ContextMenu* GetContextMenu();
    // Chooses the item of that command identifier in the contextual menu
    // without showing it (the object takes the focus first); read-only when
    // the object is dimmed or not enterable.
    void SelectContextMenuItemByCommandID(const ovak::VString& inCommandID);
    // A contextual click shows the menu when it may run; other clicks go on
    // to the control.
    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;

    // The choice list of an enterable text that has the focus (its entry
    // attributes' list): shown unless the option key is
    // down; the chosen item (its reference as a number when the choices
    // are saved as references) becomes the typed text, validated at once
    // and left typed only when refused. True when an item was chosen.
    bool DisplayListChoice();
    // Shows the items of a list in the built-in dialog "GetEnumList" (its
    // list "MyEnumList"); true with the chosen item's text and reference
    // (empty and 0 when none was selected) unless cancelled.
    static bool DisplayList(const ovak::VWindow& inWindow, ovak::VTree* inList, ovak::VString& outText,
                            int32_t& outItemRef);
    // Spell checking: the record's "spellcheck" byte is the default; turning
    // it on or off turns continuous checking with it, and the view follows.
    bool GetSpellCheckDefault() const;
    bool IsSpellCheck() const { return fSpellCheck < 0 ? GetSpellCheckDefault() : fSpellCheck != 0; }
    bool IsSpellCheckContinuous() const { return fSpellContinuous < 0 ? IsSpellCheck() : fSpellContinuous != 0; }
    void SetSpellCheck(bool inOn);
    void SetSpellCheckContinuous(bool inOn);
    // The modal spelling dialog over the entry's text, closed by itself at
    // the end of the text; true when the end was reached.
    bool VSTEV_SpellChecking();
    void SpellCheck() override { (void)VSTEV_SpellChecking(); }

    // The font panel: on the whole object when asked or when the text is
    // plain (the record's font, size, face and text colour), otherwise on
    // the selection of an enterable, undimmed entry, in one undo group.
    // Run as a dialog its answer applies at once (nothing when cancelled);
    // a window-system panel is shown and its choices come later through
    // the panel delegate. True when a chosen font was applied.
    bool OpenFontChooser(bool inWholeObject);
    // A window-system font panel that this styled text opened on its
    // selection (not on the whole object), while it shows: its font and text
    // colour choices style the selection of the focused, enterable entry in
    // one undo group and report onAfterEdit. False when the panel serves the
    // whole object, which then takes the change.
    bool IsFontPanelOnSelection() const;
    // Shows the colour panel (modeless) on the current colour, for the text
    // colour (inForeground) or the back colour of the whole object when
    // asked or when the text is plain, otherwise of the selection of an
    // enterable, undimmed styled entry. Its choices come later through the
    // panel delegate (DoICPD_ChangeColor). False when the panel cannot open
    // for this entry.
    bool OpenColorChooser(bool inForeground, bool inWholeObject);
    // A colour chosen in the colour panel, as it was last opened: the
    // object's text or back colour, or, in one undo group, the selection's;
    // a moved stamp of a styled text marks it edited, and onAfterEdit is
    // reported. False without a view, or for a selection of an entry that
    // cannot be entered or is dimmed.
    bool DoICPD_ChangeColor(const ovak::VColor& inColor);
    bool ApplyPanelFontToSelection(const ovak::VFont* inFont);
    bool ApplyPanelColorToSelection(const ovak::VColor& inColor);

    // What the language reads back of the entry: its form definition with
    // the state it holds now (enterable, spell checking, the context menu,
    // the placeholder and entry filter, and its required, excluded and
    // choice lists). A new object, one count for the caller.
    ovak::VJSONObject* RetainJSONDescription() const override;

    // Raised while the choice list shows.
    int32_t GetListNesting() const { return fListNesting; }

    // IIMEManagerDelegate: window coordinates, the positions of the text as
    // it shows (the marked text in it).
    ovak::VWindow IME_GetWindow() const override;
    bool IME_GetText(ovak::VString& outText, int32_t& outSelStart, int32_t& outSelEnd) const override;
    void IME_Select(int32_t inStart, int32_t inEnd) override;
    void IME_MarkedTextChanged() override { Inval(false, true); }
    void IME_GetCaretCoords(int32_t inPosition, double& outX, double& outY, double& outHeight) const override;
    int32_t IME_GetTextOffsetFromLocalPos(const ovak::VPoint& inLocal) const override;
    bool IME_IsTextWrappable() const override;

    // An entry takes the focus by its record's focus options (an enterable
    // one always), in a list row as elsewhere; in a query by example only
    // an enterable field's criterion does.
    bool DoIsFocusable(int32_t inMode) const override;
    bool DoIsFocusableInList(int32_t inMode, int32_t inRow) const override
    {
        (void)inRow;
        return DoIsFocusable(inMode);
    }

    // The window turned active or inactive: the focused entry's view gets
    // the keyboard back or gives it up (its caret and selection show only
    // while it has it), and the entry is drawn again.
    void DoActivate(bool inActive, bool inViewLevel) override;
    // Whether the view of the focused entry has the keyboard (false while
    // its window is inactive).
    bool ViewHasKeyboard() const { return fFocusTaken && !fKeyboardGone; }

protected:
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    bool DoValidateInput() override;
    // A value changed elsewhere, or an enterable state the view does not
    // show yet, reaches the view before the object is drawn again.
    bool DoSynchronize(bool inPending) override;

protected:
    // A list row painted through the list display view, over the entry's
    // background and frame unless the caller draws its own (a combo box).
    void PaintListItem(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inWithFrame = true);
    // The edited text in the storage format of a styled object.
    virtual ovak::VString StoredFormOfView() const { return fView->GetText(); }

private:
    bool IsPassword() const;
    // Gives a view the object's font, colours, justification, placement,
    // direction and multi-line options (a list display view: read-only,
    // transparent, never composing).
    void ConfigureView(ovak::VStyledTextEditView& ioView, const MultiLineOptions& inOptions, bool inListDisplay);
    // The directions a view scrolls follow its lines: up and down when it
    // has more than one, sideways when they do not wrap or a horizontal bar
    // is asked for.
    void ApplyScrollingToView(ovak::VStyledTextEditView& ioView) const;
    // Gives the view the range its text scrolls in, laid out as the entry
    // draws it in inRect; answers how far the text goes beyond the box it
    // shows in (0 where it fits).
    ovak::VPoint UpdateScrollRange(const ovak::VRect& inRect);
    // The entry without its scroll bars.
    void DrawEntry(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inFocused);
    void ApplyOptionsToView(ovak::VStyledTextEditView& ioView, const MultiLineOptions& inOptions) const;
    // The view's read-only state follows the object's enterable state;
    // when asked (or for a transparent object) its colours are taken
    // again from the record.
    void SetTEFrameEnterable(bool inWithColors);
    // The view's justification: the record's, right for a right-to-left
    // dialect that gives none.
    int32_t GetViewJustification(int32_t inDisplayJustification) const;
    bool IsRightToLeft() const;
    // The record's display format as it was at the last synchronisation.
    bool DisplayFormatChanged() const;
    void RememberDisplayFormat();
    // Whether the font or colour panel may open for this entry: focused,
    // with its view; outWhole tells whether it acts on the whole object (asked,
    // or a plain text), else on the selection of an enterable, undimmed entry.
    bool _CanOpenPicker(bool inWholeObject, bool& outWhole);
    bool ApplyPanelStyleToSelection(const ovak::VTextStyle& inStyle, const ovak::VString& inFontName);
    // The colour the colour panel shows for this entry, as it was last
    // opened: the object's text or back colour (a transparent back colour
    // shows white), or the selection's text colour, or its back colour, else
    // the document's, else white.
    void _GetCurrentColorForColorPanel(ovak::VColor& outColor) const;
    // Gives the shown colour panel the current colour (focused, with a view).
    void _SetColorPanelCurrentColor() const;
    // The display form laid out as it prints, in inRect turned by inAngle
    // (0 for none) about its centre.
    void DrawTurnedText(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, int32_t inAngle);
    // Draws a styled text with its runs (with the selection or caret the
    // layout places); false when it is to be drawn as plain text (while
    // the input method composes, among others).
    bool DrawStyledText(ovak::VGraphicContext& ioContext, const ovak::VString& inText, const ovak::VRect& inBox,
                        ovak::AlignStyle inVertical, const ovak::VColor& inTextColor, bool inEditing,
                        int32_t inJustification, const ovak::VRect& inRect, int32_t inStart, int32_t inEnd,
                        bool inComposing, bool inShowsSelection);
    // Whether the unfocused entry draws its view's selection behind the
    // text it shows ("showSelection").
    bool IsSelectionShownUnfocused(const ovak::VString& inShownText) const;
    // Stops being the delegate of the window's input method manager.
    void LeaveInputMethod();
    // Puts a value's text into the view: as styled text for a styled
    // object (plain when it does not parse).
    void PutTextInView(const ovak::VString& inText);
    // Reports onSelectionChange when the selection moved from the one
    // given.
    void ReportSelectionChange(int32_t inStart, int32_t inEnd);
    void InstallFilter();
    void RemoveFilter();

    std::unique_ptr<ovak::VStyledTextEditView> fView;
    std::unique_ptr<ovak::VStyledTextEditView> fListView;
    std::vector<uint8_t> fSyncedFormat;
    std::unique_ptr<V8ZTextFilterDelegate> fFilter;
    std::unique_ptr<VFormObjectTextActionController> fActions;
    std::unique_ptr<VFormObjectTextEdit_ContextMenu> fContextMenu;
    bool fDeferred = false;
    bool fViewDeferred = false;
    bool fFocusTaken = false;
    bool fKeyboardGone = false;   // focused in a window that is not active
    bool fFontPanelOnSelection = false;
    bool fRefreshPending = false;
    uint32_t fRefreshTicks = 0;
    uint32_t fDeferredStamp = 0;
    int32_t fDeferredStart = 0, fDeferredEnd = 0;
    uint32_t fSyncedStamp = 0;
    int32_t fFocusMode = kFocus_Program;
    int32_t fListNesting = 0;
    int8_t fSpellCheck = -1, fSpellContinuous = -1;   // -1: as the record says
    ovak::VWindow fIMEWindow;   // the window whose input method manager has the object as delegate
    int32_t fDraggedStart = -1, fDraggedEnd = -1;
    uint32_t fDragStartTicks = 0;
};

// A multi-style text. inFromRecord: its storage format is the record's
// (span text: no form format gives another); otherwise (objects of the
// internal dialogs, styled BLOBs) it stores RTF.
class VFormObject_TextEdit_MultiStyle : public VFormObject_TextEdit {
public:
    VFormObject_TextEdit_MultiStyle(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                    const ovak::VJSONObject* inDefinition, bool inFromRecord)
        : VFormObject_TextEdit(inContext, inRecord, inPage, inSource, inDefinition), fFromRecord(inFromRecord),
          fFormatRTF(!inFromRecord)
    {}
    bool IsFromRecord() const { return fFromRecord; }
    bool CanBeVFrameTextEdit() const override { return true; }
    // Styled when its value is text (a number or date shown multi-style
    // keeps its plain entry form).
    bool IsStyledText() const override;
    // The text is stored as RTF (else as span text).
    bool IsMultistyleFormatRTF() const { return fFormatRTF; }
    void SetMultistyleFormatRTF(bool inRTF) { fFormatRTF = inRTF; }
    // The record's "storeDefaultStyle": the stored span text carries the
    // object's default font in its root span (else only what differs).
    bool GetStoreDefaultStyle() const;
    // The object's default style: the record's font, size and styles.
    ovak::VTextStyle GetDefaultStyle() const;
    // A BLOB holds its styled text as RTF in UTF-16 (an odd last byte is
    // ignored); a BLOB holding plain text shows it as plain text.
    bool GetTextValueForInput(ovak::VString& outText) override;
    bool GetTextValueForDisplay(ovak::VString& outText, int32_t* outJustification) override;
    // The view's text, as the storage format asks, relative to the default
    // style.
    ovak::VString GetTaggedText() const;
    // A change of the default style made by the language (inChange changes
    // the record's font or colours): the text keeps the attributes of its
    // own and the rest follows the new default; new colours go over the
    // whole text. The text is then marked edited. An unchanged font does
    // nothing.
    void ChangeDefaultStyle(const std::function<void()>& inChange, bool inColors);
    // The tip of the text view when it has one (none while the view is
    // disabled), else the object's; the view's tip is remembered.
    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    // A view whose tip changed since it was asked closes the tip shown.
    void DoMouseHover(const ovak::VPoint& inLocal) override;

protected:
    ovak::VString StoredFormOfView() const override;
    // A BLOB takes the view's RTF; other values validate the typed text.
    bool DoValidateInput() override;

private:
    bool IsBlobValue() const;
    mutable ovak::VString fViewTip;
    bool fFromRecord;
    bool fFormatRTF;
};

// The choice list dialogs ("GetEnumList" to pick, "ModifyEnumList" to edit,
// both showing the list in "MyEnumList" and its name in "mess0").
// The event callback of both: Tab cancels, a double click on the list
// accepts; 0.
int32_t GereEnumModalClick(Dial8ZRec* inRecord, ovak::Event8ZRecord* inEvent, const ovak::VString& inObjectName,
                           int32_t inFormEvent, bool inModified);
// Shows the list again in "MyEnumList" (keeping the selected line);
// nothing for a null dialog or list.
void RedrawEnumTree(Dial8ZRec* inRecord, ovak::VTree* inList);
// Loads the choice list of that number into a new list (*ioList, the
// caller's count) and shows it; *ioList stays null when there is none.
void diremplisTree(Dial8ZRec* inRecord, ovak::VTree** ioList, int inNumber, ovak::V8ZDatabase* inDatabase);
// The choice list's name, empty when there is none.
void getMyenumname(ovak::V8ZDatabase* inDatabase, ovak::VString& outName, int inNumber);
