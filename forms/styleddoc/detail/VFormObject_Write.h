// The styled-document area (form object type 25): it shows and edits the
// document held by its variable in a styled-text view that the component
// "wri1" makes. At page opening the variable gets a new document when it
// holds none (a variable that cannot hold one raises "wri1" 102 once and
// the area shows a private empty document); typing changes the document
// object itself, and onAfterEdit, onDataChange and onSelectionChange run
// once per batch, 500 ms after the first change or at once when the focus
// leaves. Two areas of one document: the focused one holds the main
// attachment and edits, the others follow through the document's watchers.
// Printing lays the document out once per change of its stamp.
// Thread rule: the process that runs the area's form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "forms/actions/V8ZActionManager.h"
#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/IEntryStyledArea.h"
#include "platform/core/VString.h"
#include "platform/gui/IStyledTextUndoOwner.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class IWriteIntf;
class VDocFlow;
class VDocText;
class VDocTextLayout;
class VColor;
class VGraphicContext;
class VJSONObject;
class VKeyEvent;
class VWheelEvent;
class VPrintJob;
class VStyledTextEditView;
class VWriteComponent;
}   // namespace ovak
class VFormObjectWrite_ContextMenu;

class VFormObject_Write : public VFormObject_Control,
                          public ovak::I8ZActionHandler,
                          public ovak::IStyledTextUndoOwner,
                          public IEntryStyledArea {
public:
    VFormObject_Write(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                      const ovak::VJSONObject* inDefinition);
    ~VFormObject_Write() override;
    VFormObject_Write(const VFormObject_Write&) = delete;
    VFormObject_Write& operator=(const VFormObject_Write&) = delete;

    int32_t GetUserType() const override { return 41; }

    // The document interface of the area's value (one reference), null when
    // the value is not a document object of the component.
    [[nodiscard]] ovak::IWriteIntf* _RetainWriteIntf() const;
    // The interface attached to the view: the variable's, or the private
    // document's (not retained; null without a view or component).
    ovak::IWriteIntf* GetBoundDocument() const { return fBoundDocument.Get(); }
    bool IsShowingPrivateDocument() const;

    // The view: none while the page is closed, while the area is hidden at
    // page opening, in a printed form and without the component.
    ovak::VStyledTextEditView* GetVFrameTextEdit() const { return fView.get(); }
    bool HasTextEdit() const { return fView != nullptr; }
    bool IsTEFrameDeferred() const { return fFrameDeferred; }
    // Whether this area's view holds the document's main attachment.
    bool HoldsMainAttachment() const;
    // Binds the variable's document to the view again: a document that no
    // view shows takes this area's.
    void SynchronizeTEFrame();

    // Page and visibility.
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    void DoSetHidden(bool inHidden) override;
    bool DoSynchronize(bool inPending) override;
    void DoViewRectChanged(const ovak::VRect& inOld, const ovak::VRect& inNew, int32_t inReason) override;

    // Focus: the focused area binds with the main attachment; leaving
    // passes the pending events on at once.
    bool DoIsFocusable(int32_t inMode) const override;
    bool DoTakeFocus() override;
    bool DoLoseFocus(bool inValidate) override;
    bool DoValidateInput() override;
    bool TakesControlKeys() const override { return false; }

    // A key for the focused area: the view edits, the document follows.
    // True when there is a view (the key is the area's).
    bool HandleKey(const ovak::VKeyEvent& inKey) override;
    // Focused, every key but Tab and Escape before the shortcuts (return
    // ends a paragraph here).
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override;
    // The form's idle time (milliseconds of the tick clock): a change or a
    // selection change 500 ms old raises its events.
    void DoIdle(uint32_t inNowMs) override;

    // The wheel over the area: 12 points a step (trunc(-12 x delta)) each
    // way the area may scroll: a shown bar that way, or a view that scrolls
    // that way. True when the text moved.
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    bool DoFormScrollWheel(const ovak::VWheelEvent& inWheel, const ovak::VPoint& inFormPoint) override;
    bool DoCanScrollWheelHorizontal() const;
    bool DoCanScrollWheelVertical() const;

    // A click on a link of the document runs it through the references
    // delegate (a method link, a document file, an address); false for a
    // click elsewhere.
    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;

    // The frame the view edits: 0 the body, 1 a header, 2 a footer of a
    // section (1-based) for a kind of page (0 all, 1 first, 2 left, 3
    // right pages). The view then holds that frame's text, and its
    // selection, typing, the commands that read the selection and the
    // actions work in the frame's own positions. A header or footer the
    // document does not have changes nothing (false). The view's text goes
    // into the document first, and its undo steps are forgotten: they are
    // steps of the other frame's text. A frame that leaves the document
    // (removed, undone) gives the body back.
    bool SetEditingFrame(int32_t inFlow, int32_t inSection, int32_t inPageKind);
    // The flow the view edits: the focused header or footer while the
    // document has it, else the body.
    ovak::VDocFlow& EditedFlow(ovak::VDocText& ioDoc) const;
    const ovak::VDocFlow& EditedFlow(const ovak::VDocText& inDoc) const;
    bool IsEditingBody() const { return fFrameClass.IsEmpty(); }
    // The edited flow as a document object (one reference): the focused
    // header or footer as an element, else the bound document; null without
    // one.
    [[nodiscard]] ovak::IWriteIntf* RetainEditedFlowInterface() const;
    // The section a position of the selection lies in: the edited header's
    // or footer's section, else the body's section at that position.
    int32_t GetSectionOfSelection(const ovak::VDocText& inDoc, int32_t inPos) const;

    // The selection in the view's positions; -1, -1 without a view.
    void GetHighlightedText(int32_t& outStart, int32_t& outEnd) const;
    void Select(int32_t inStart, int32_t inEnd);

    // The scroll-bar modes (0 hidden, 1 visible, 2 automatic); a value
    // outside 0 to 2 leaves that mode. Read from the view: 0, 0 without one.
    void SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical);
    void GetScrollBarsMode(int32_t& outHorizontal, int32_t& outVertical) const;

    // The view settings: the record's at creation, kept across the closing
    // of the page.
    const VWriteDocumentStyle& GetViewSettings() const { return fViewSettings; }
    // The view follows the settings' page mode.
    void SetViewSettings(const VWriteDocumentStyle& inSettings);
    // The area's spell checking, switched on its view at once.
    bool IsSpellCheck() const { return fSpellCheck; }
    void SetSpellCheck(bool inOn);
    // The reference display mask the settings give the view and layouts.
    uint32_t GetRefsDisplayMask() const { return fViewSettings.showReferences == 1 ? 0x556u : 0x155u; }

    // Draws the document in the rectangle: its flow at the area's width,
    // from the view's scroll position; printed, from the top.
    void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inPrinting) override;
    // The layout printing uses, in pages of the view settings' mode (one
    // reference), laid out again only for another document or after the
    // document changed.
    [[nodiscard]] ovak::VDocTextLayout* RetainPrintLayout() { return RetainLayout(fPrintLayout, false); }
    // The layout the area draws and measures with: one flow at its width.
    [[nodiscard]] ovak::VDocTextLayout* RetainAreaLayout() { return RetainLayout(fAreaLayout, true); }
    // Prints the document's pages into a job; false with the job's error.
    [[nodiscard]] bool PrintDocument(ovak::VPrintJob& ioJob);
    // The height the document takes at the area's width.
    double GetTextHeightForPrinting();
    // Form coordinates and page coordinates (points from a page's top left,
    // 1-based page, pages as they print) through the text the area shows:
    // the character under a form point is found on its page, and the
    // offset from it kept, and back. False without a view or document.
    bool FormToPagePoint(const ovak::VPoint& inForm, int32_t& outPage, ovak::VPoint& outPoint);
    bool PageToFormPoint(int32_t inPage, const ovak::VPoint& inPoint, ovak::VPoint& outForm);

    // The area's standard actions and its context menu, both built on it.
    VFormObjectWriteActionController& GetActionController() { return fActionController; }
    // The standard actions reach the area through the action manager.
    bool IAH_InvokeAction(const ovak::VString& inAction) override;
    // The states of the area's actions, while it has the focus (or in a
    // form that no data entry runs, where no other object could take them).
    void IAH_GetActionsStatus(ovak::V8ZActionUIStateCollection& ioStates) override;
    ovak::I8ZActionHandler* IAH_GetNextActionHandler() override;

    // Whether the user may change the document (the record's entry
    // attributes; no object reference).
    bool GetEnterable() const;
    // Changes the bound document as one undo step of the view: the change
    // runs on the document, which tells the other areas that show it, and
    // the view follows. True when the document changed (its stamp rose);
    // false, nothing recorded, without a view or document.
    bool ChangeDocument(const std::function<void(ovak::VDocText&)>& inChange);
    // Runs the after-edit event now (the one a pending batch would run).
    void CallAfterEdit();
    // How many times CallAfterEdit ran (for tests of the actions).
    uint32_t GetAfterEditCalls() const { return fAfterEditCalls; }
    // The editing actions: the view's, and the document follows the text.
    bool DoEditAction(const ovak::VString& inName);
    // The colour panel of the area's actions: what it was last opened for
    // (a foreground or background colour, the whole object or document
    // content, the sides addressed, the node type: 8 the characters of the
    // selection; the target: 0 the node of the selection). Opening it is no
    // edit; the colour chosen then applies to what it was opened for (the
    // characters' colours; false, nothing changed, for other targets).
    struct ColorChooserState {
        bool fWholeObject = false;
        bool fForeground = false;
        bool fHasSides = false;
        int32_t fSides[4] = {0, 0, 0, 0};
        int32_t fNodeType = 9;
        int32_t fTarget = 0;
        int32_t fPageKind = 0;   // of a header or footer: the kind of page opened
    };
    void OpenColorChooser(bool inForeground, bool inWholeObject, const int32_t* inSides, int32_t inNodeType,
                          int32_t inTarget);
    const ColorChooserState& GetColorChooserState() const { return fColorChooser; }
    // The font chooser opened on the font of the selection (of the
    // character a caret shows): the font, size, styles and colour the user
    // confirms go to the selection as one undo step, the font first in the
    // last used fonts. False when the area takes no entry, the selection is
    // a caret (the chooser does not open), the chooser is cancelled or
    // nothing changed.
    bool OpenFontChooser();
    bool ApplyChosenColor(const ovak::VColor& inColor) override;

    // The document takes the undo steps of its changes through the view.
    [[nodiscard]] std::shared_ptr<const void> CaptureUndoState() override;
    void RestoreUndoState(const std::shared_ptr<const void>& inState) override;
    VFormObjectWrite_ContextMenu* GetContextMenu() const { return fContextMenu.get(); }
    // The context menu driven without showing it: the item of that command
    // identifier is chosen as if the user had picked it (one no item has
    // does nothing, but "SelectAll", "Undo" and "Redo"). In a data entry the
    // area takes the focus first, as a right-click gives it.
    void SelectContextMenuItemByCommandID(const ovak::VString& inCommandID);
    // Whether the menu shows the area's own items: the area holds the focus
    // of its data entry, or is shown without one (nothing then holds a
    // focus, as for the states of its actions).
    bool HasMenuFocus() const;

    // The description of the area with its state.
    ovak::VJSONObject* RetainJSONDescription() const override;

private:
    writeobj* Record() const;
    bool IsPrintingForm() const;
    // In a data entry, the focus moved to the area for its context menu (by
    // program, once the focused object let it go); false when it stays
    // elsewhere.
    bool TakeFocusForMenu();
    void CreateTEFrame();
    void DeleteTEFrame();
    // Binds the variable's document (or the private one) to the view.
    void _SetValueToFrame(bool inFocused);
    void _UnbindValueFromFrame();
    // Gives the variable a new document when its value is not an object.
    void CheckDataSourceValueKind();
    ovak::IWriteIntf* RetainPrivateDocument();
    // The view shows the bound document's text again (the selection kept
    // inside it).
    void LoadViewFromDocument();
    // Puts the view's edit into the document: the range that differs.
    void StoreViewIntoDocument();
    void _TouchStamp();
    void FlushPendingEvents();
    void CallSelectionChange();
    void NoteSelectionChange(int32_t inStart, int32_t inEnd, uint32_t inNowMs);
    static uint32_t NowMs();

    ovak::VRefPtr<ovak::VWriteComponent> fComponent;
    VFormObjectWriteActionController fActionController{this};
    std::unique_ptr<VFormObjectWrite_ContextMenu> fContextMenu;
    std::unique_ptr<ovak::VStyledTextEditView> fView;
    ovak::VRefPtr<ovak::IWriteIntf> fBoundDocument;
    uint32_t fWatcher = 0;   // the watcher number on fBoundDocument, 0 for none
    ovak::VRefPtr<ovak::VJSONObject> fPrivateDocument;
    // A layout with the document, change stamp and width it was made for.
    struct LayoutCache {
        ovak::VRefPtr<ovak::VDocTextLayout> fLayout;
        ovak::VRefPtr<ovak::VDocText> fDocument;
        uint32_t fStamp = 0;
        double fWidth = 0;
    };
    ovak::VDocTextLayout* RetainLayout(LayoutCache& ioCache, bool inAreaFlow);
    LayoutCache fPrintLayout, fAreaLayout;
    VWriteDocumentStyle fViewSettings;
    ovak::VString fViewText;   // the document text the view last agreed with
    // The class of the header or footer the view edits (kept by a copy of
    // the document, as an undo step puts back); empty: the body.
    ovak::VString fFrameClass;
    // Gives the body back to the view when its header or footer is gone.
    void _CheckEditedFlow();
    // Where the page that shows the edited header or footer is drawn in
    // the area, and that page (0: the area draws its flow).
    int32_t _FramePage(ovak::VDocTextLayout& ioPages, ovak::VRect& outSelection);
    // The focused area's selection over its flow drawn with its top left
    // at inTopLeft: the selected lines, or the caret.
    void _DrawFlowSelection(ovak::VGraphicContext& ioContext, ovak::VDocTextLayout& ioFlow,
                            const ovak::VPoint& inTopLeft);
    int32_t fHScrollBarMode = 0, fVScrollBarMode = 0;
    bool fFrameDeferred = false;
    bool fShowSelection = false;
    bool fSpellCheck = false;
    bool fLoading = false;   // the view is being filled from the document
    uint32_t fSeenViewStamp = 0;
    uint32_t fPendingChangeTime = 0;
    uint32_t fSelectionChangeTime = 0;
    bool fPendingAfterEdit = false, fPendingDataChange = false, fPendingSelectionChange = false;
    bool fReportWrongValueKind = true;
    uint32_t fAfterEditCalls = 0;
    ColorChooserState fColorChooser;
};
