// The code view of a built-in dialog's window: the area of the object named
// "CodeArea", which shows the document of a code editor area (the one the
// debugger's code view is made of) and, when it is editable, edits it.
// Each line is drawn in the syntax service's colours and faces after a
// margin with its break point's mark, its number, its block's fold button
// and the mark of its error; the caret and the selection, the parenthesis
// matching the caret's and the execution pointer follow. A click in the
// margin sets or clears the line's break point (kept by the debugger of
// the document's database, so a run stops there); a click on a fold button
// hides or shows the block's lines; typing, the arrows, Return, Backspace,
// Delete and the edit keys edit the text, each edited line recoloured and
// the block structure computed again; typing a word opens the completion
// list of the syntax service's proposals (commands, methods, variables as
// its preferences give) in a pop-up beside the caret that follows the
// typing, while the keys stay here: Up and Down choose in it, Return, Tab
// or a click takes the proposal, Escape closes it, and so does the caret
// leaving the word. Undo (Edit > Undo,
// Ctrl+Z) takes back the last edit, Redo (Ctrl+Shift+Z) makes it again;
// the characters typed in a row, or deleted in a row, are one step. The
// mouse resting on
// the code shows the syntax service's tip of the word there, on an error's
// mark its message. Read only (the debugger's view of a stopped method), a
// click selects its whole line, the execution pointer pressed on its line
// and released on another moves there, and the context menu is the
// owner's.
// Thread rule: the process that runs the dialog's window (the area's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormPluginArea.h"
#include "forms/objects/VFormObject_runtime.h"
#include "platform/core/VString.h"
#include "forms/objects/VFormPluginAreaAnswers.h"
#include "platform/gui/VTypeAheadWindow.h"

class CTipInfoArray;

namespace ovak {
class CCodeEditorDocumentArea;
class VCodeEditorDocument;
class VFont;
}   // namespace ovak

class VFormObject_CodeView : public VFormObject_runtime,
                             public IPaintedFormObject,
                             public IFormPluginArea,
                             private ovak::ITypeAheadStyleProvider {
public:
    static constexpr const char* kObjectName = "CodeArea";
    // Registers the kind for the built-in dialogs' objects of that name
    // (again is harmless).
    static void Install(const char* inObjectName = kObjectName);
    static VFormObject_runtime* Make(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                     const ovak::VJSONObject* inDefinition);

    VFormObject_CodeView(VFormContext* inContext, obj** inRecord, int16_t inPage,
                         const ovak::VJSONObject* inDefinition);
    ~VFormObject_CodeView() override;

    // The area the view shows (not owned; null: none), editable or not.
    void ShowArea(ovak::CCodeEditorDocumentArea* inArea, bool inEditable);
    ovak::CCodeEditorDocumentArea* GetArea() const { return fArea; }
    // Told after each change of the text by the user.
    void SetChangedHandler(std::function<void()> inHandler) { fChanged = std::move(inHandler); }
    // Told when the view goes (its window closes).
    void SetGoneHandler(std::function<void()> inHandler) { fGone = std::move(inHandler); }
    // Asked for the context menu of a line (the line count: below the last
    // line, the end position) at a point of the screen.
    void SetContextMenuHandler(std::function<void(int32_t inLine, const ovak::VPoint& inWhere)> inHandler)
    {
        fContextMenu = std::move(inHandler);
    }
    // Where the break point marks of the lines come from (0 none, 1 a break
    // point, 2 a disabled one), read at each change of the debugger's
    // list; none given: the syntax service's break points of the document.
    void SetBreakMarkSource(std::function<int8_t(int32_t inLine)> inSource)
    {
        fBreakMarkSource = std::move(inSource);
        fSeenBreakChanges = -1;
    }
    // A read-only view's keys it has no use for (Return, the letters) go to
    // its owner, which answers whether it took them.
    void SetUnusedKeyHandler(std::function<bool(const ovak::VKeyEvent&)> inHandler)
    {
        fUnusedKey = std::move(inHandler);
    }
    // Scrolls a line (from 0) into sight, the caret and selection kept.
    void RevealLine(int32_t inLine);
    // The document changed outside the view (a load, a check): drawn again.
    void Refresh();
    // Puts the caret at the start of a line (from 0) and shows it.
    void ShowLine(int32_t inLine);

    // Where a character of a line shows: the middle of its cell (the view's
    // coordinates); the margin's middle for column -1.
    ovak::VPoint PointOfPlace(int32_t inLine, int32_t inColumn) const;
    bool IsEditable() const { return fEditable; }

    // What the margin and the text are made of, for the tests.
    bool IsCompletionOpen() const { return !fProposals.empty(); }
    // The completion pop-up (null before the first proposal).
    const ovak::VTypeAheadWindow* GetCompletionPopUp() const { return fTypeAhead.get(); }
    bool IsFolded(int32_t inLine) const { return fFolded.count(inLine) != 0; }
    bool CanUndo() const { return fEditable && !fUndo.empty(); }
    bool CanRedo() const { return fEditable && !fRedo.empty(); }
    // Takes back the last edit step, or makes the last one taken back
    // again; false when there is none.
    bool Undo();
    bool Redo();

    void DoPaint(ovak::VGraphicContext& ioContext, bool inPrinting) override;

    // IFormPluginArea
    void CallInit(int32_t) override {}
    void CallDeInit(int32_t) override {}
    void DoMouseDown(const ovak::VMouseEvent& inEvent) override;
    void DoMouseUp(const ovak::VMouseEvent& inEvent) override;
    void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) override;
    int32_t DoKey(const ovak::VKeyEvent& inEvent) override;
    // The data entry's keys and mouse, as every plug-in area answers them.
    EFormKeyAnswer DoFormKey(EFormKeyStage inStage, const ovak::VKeyEvent& inKey) override
    {
        return PluginAreaFormKey(*this, inStage, inKey);
    }
    bool DoFormMouse(EFormMouseStage inStage, const ovak::VMouseEvent& inMouse, const ovak::VPoint& inWindowLocal,
                     const ovak::VPoint& inFormPoint) override
    {
        (void)inWindowLocal;
        (void)inFormPoint;
        return PluginAreaFormMouse(*this, *this, inStage, inMouse);
    }
    // Return and Escape are the editor's; a read-only view leaves them to
    // its window (the debugger steps with Return).
    bool KeepsClosingKeys() const override { return true; }
    bool KeepsTabKey() const override { return fEditable; }
    bool DoScrollWheel(const ovak::VWheelEvent& inEvent) override;
    void DoIdle() override;

    void GetTipText(ovak::VString& outText, const VFormObjectRef* inReference) const override;
    // The edit commands: select all, copy, cut, paste, clear.
    bool DoProcess8ZCommand(uint32_t inCode, int32_t inParam1, int32_t inParam2) override;

protected:
    bool DoSynchronize(bool) override { return true; }
    void DoSynchronizeOffPage() override {}
    bool DoIsFocusable(int32_t) const override { return true; }
    bool DoTakeFocus() override { return true; }
    // The completion list goes with the focus.
    bool DoLoseFocus(bool inValidate) override
    {
        CloseCompletion();
        return VFormObject_runtime::DoLoseFocus(inValidate);
    }
    void DoMouseMoveOver(const ovak::VPoint& inLocal) override;
    void DoApplyGeometry(const VFormGeometry&, const ovak::VJSONObject&) override {}

private:
    struct Place {
        int32_t fLine = 0;
        int32_t fColumn = 0;
    };
    ovak::VCodeEditorDocument* Document() const;
    void Measure();
    // The document lines shown, in order (those of a folded block hidden).
    std::vector<int32_t> ShownLines() const;
    double MarginWidth() const;
    // Where a point of the view (the object's coordinates) falls.
    bool PlaceAt(const ovak::VPoint& inLocal, Place& outPlace, bool& outInMargin, bool& outOnFold) const;
    double ColumnX(const ovak::VString& inText, int32_t inColumn) const;
    void SetCaret(const Place& inPlace, bool inExtend);
    Place Caret() const;
    void KeepCaretInSight();
    // The kinds of edit a step of undo gathers in a row.
    enum class EditRun { kNone, kTyping, kDeleting };
    // Replaces the selection with the text, as typed; recolours and
    // computes the block structure again. An edit of the run of the one
    // before joins its undo step.
    void Type(const ovak::VString& inText, EditRun inRun = EditRun::kNone);
    void DeleteBackward();
    void DeleteForward();
    void AfterEdit(int32_t inLineCountBefore);
    void Changed();
    // The completion list after a typed character: the service's
    // proposals at the caret.
    void OpenCompletion(ovak::UniChar inTyped);
    // The proposals for the word before the caret (none under two
    // characters), shown in the pop-up.
    void SuggestForWord();
    void TakeProposals(CTipInfoArray& inTips, int32_t inStart);
    // Shows the pop-up at the word's start on the caret's row.
    void ShowCompletion();
    // Whether the place is in the word the list completes (its line, from
    // its start, word characters only up to the place).
    bool IsInCompletedWord(const Place& inPlace) const;
    // Whether Return takes the chosen proposal: one chosen with the keys,
    // or one that goes on from the word before the caret.
    bool ReturnTakesChosen() const;
    void CloseCompletion();
    void AcceptCompletion();
    void GetProposalStyle(int16_t inKind, bool& outBold, bool& outItalic, bool& outUnderline, uint8_t& outRed,
                          uint8_t& outGreen, uint8_t& outBlue) const override;
    bool MatchingParenthesis(Place& outOpen, Place& outClose) const;
    void ToggleBreakPoint(int32_t inLine);
    void ReadBreakMarks();

    // The text and selection before each undo step, the steps taken back.
    struct Snapshot {
        ovak::VString fText;
        Place fAnchor, fCaret;
    };
    Snapshot TakeSnapshot() const;
    void Restore(const Snapshot& inSnapshot);
    std::vector<Snapshot> fUndo, fRedo;
    EditRun fLastRun = EditRun::kNone;

    ovak::CCodeEditorDocumentArea* fArea = nullptr;
    bool fEditable = false;
    std::function<void()> fChanged, fGone;
    std::function<void(int32_t, const ovak::VPoint&)> fContextMenu;
    std::function<int8_t(int32_t)> fBreakMarkSource;
    std::function<bool(const ovak::VKeyEvent&)> fUnusedKey;
    // A read-only view: the execution pointer pressed on its line follows
    // the mouse to the line it is released on.
    bool fDraggingPointer = false;
    int32_t fPressLine = -1;
    // The line under a point, the line count below the last one.
    int32_t LineOrEndAt(const ovak::VPoint& inLocal) const;
    void SelectWholeLine(int32_t inLine);
    // The selection's fixed end, the other being the caret.
    Place fAnchor, fCaretPlace;
    bool fSelecting = false;
    int32_t fTop = 0;   // the first shown line's index in ShownLines
    std::set<int32_t> fFolded;
    // The completion list: its proposals' shown and inserted texts and
    // styles, the chosen row, and the column the word starts at.
    struct Proposal {
        ovak::VString fDisplay, fContent;
        int16_t fStyle = 0;
    };
    std::vector<Proposal> fProposals;
    int32_t fChosen = 0;
    int32_t fWordStart = 0;
    int32_t fCompletionLine = 0;
    bool fChosenByKeys = false;
    std::unique_ptr<ovak::VTypeAheadWindow> fTypeAhead;
    // The marks of the break points by line, read at each change of the
    // debugger's list.
    std::vector<int8_t> fBreakMarks;
    int32_t fSeenBreakChanges = -1;
    ovak::VPoint fMouse{-1, -1};
    double fCharWidth = 7, fLineHeight = 15, fAscent = 11;
    // The faces of the font, retained: plain, bold, italic, bold italic.
    ovak::VFont* fFonts[4] = {nullptr, nullptr, nullptr, nullptr};
    ovak::VFont* fFont = nullptr;   // the plain one
    ovak::VString fMeasuredFont;    // the area's font when the faces were made
    int32_t fMeasuredSize = 0;
    const ovak::VFont* FontOf(bool inBold, bool inItalic) const;
};
