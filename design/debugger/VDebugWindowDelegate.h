// The debugger window of one stopped process, over the built-in dialog
// "8zdebugger": the source of the shown frame with the execution pointer
// (the code view the method editor edits in, read only here: the same
// colours, folding and break point marks, the pointer's line marked), the call chain ("StackView"), the standard categories
// ("GlobalWatchView") and the developer's expressions ("WatchView"), the
// method's name and the reason of the stop, and the buttons and keys that
// step, run or abort. The window lives across the stops of its process;
// each stop runs the window's loop until a command resumes the process.
// A user's events come through the dialog's presenter; when nobody can
// click (headless, or no dialog could be made), the commands come from the
// scripted front end (VDebugger.h), which also logs each stop.
// Thread rule: the stopped process's task (which holds the run token while
// it handles the window's events).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "design/debugger/detail/CodeEditorBreakPointManager.h"
#include "design/debugger/detail/VStackViewDelegate.h"
#include "design/debugger/detail/VWatchViewDelegate.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VString.h"

class AWatch;
class VFormObject_CodeView;
class VDBLanguageContext_interpreted;
class VDebugContext;
struct cctLink;
namespace ovak {
class CCodeEditorDocumentArea;
class VCodeDescriptor;
class VCodeEditorDocument;
class VFrame;
}   // namespace ovak

class VDebugWindowDelegate : public I8ZDialogDelegate, public ovak::IDebugValueTips {
public:
    // The window's commands.
    enum : int32_t {
        kCmdAbort = 1000,
        kCmdStepIntoProcess = 1002,
        kCmdStepOut = 1003,
        kCmdStepOver = 1004,
        kCmdRun = 1007,
        kCmdShowFrame = 1008,
        kCmdAddWatch = 1009,
        kCmdRedrawWatches = 1022,
        kCmdCopyToExpressions = 1024,
        kCmdSaveSettings = 1032,
    };
    // Modifier bit of the run command: Shift ignores the trace command.
    enum : int32_t { kRunModifier_Shift = 1 };

    explicit VDebugWindowDelegate(VDebugContext* inContext);
    ~VDebugWindowDelegate() override;
    VDebugWindowDelegate(const VDebugWindowDelegate&) = delete;
    VDebugWindowDelegate& operator=(const VDebugWindowDelegate&) = delete;

    // The window for a stop of the context at the link (reused or made).
    static VDebugWindowDelegate* Show(VDebugContext* inContext, VDBLanguageContext_interpreted* inLanguage,
                                      cctLink* inLink);
    // A new window whose dialog shows when a presenter can show it; the
    // window exists without a dialog too (its commands come from the
    // script then).
    static VDebugWindowDelegate* OpenDialog(VDebugContext* inContext, cctLink* inLink, bool inFloating);
    // Shows a stop, or another frame of the stopped process.
    void Continue(cctLink* inLink);
    void Resume() { fRunning = true; }
    void Suspend();
    void Hide();
    // The loop of the stop: returns once a command cancelled it.
    void RunEventLoop();
    void CancelDialog();
    void CloseDialog();
    void DoCommand(int32_t inCommand, int32_t inModifiers, void* inArgument);
    // Step into: the only stepping command without a number.
    void DoStepInto();
    void DoStepOver();
    void DoStepOut();
    // The expression list kept for the next session (a project's
    // "debuggerWatches.json", a binary database's "dbws").
    void SaveSettings();
    // Value tips of the code view: the item's label, " = " and its value
    // (cut at 500 characters, then "..."); false when there is none.
    bool GetTipForWatch(AWatch* inWatch, ovak::VString& outTip);
    bool GetTipForSelectedText(const ovak::VString& inText, ovak::VString& outTip) override;
    // Handlers of the code view's signals.
    void ExecutionPointerMoved();
    void ContextualMenu(int32_t inX, int32_t inY, bool inFlag);
    // The code view's context menu for a display line (-1 none, the line
    // count for the end position), shown at a point of the window.
    void ContextualMenuAtLine(int32_t inLine, const ovak::VPoint& inPoint);
    // Both watch lists let go of the stopped frame.
    void DisableWatchViews();
    // The break point mark of a display line of the shown code.
    enum EBreakMark : int8_t { kBreakMark_None = 0, kBreakMark_On = 1, kBreakMark_Disabled = 2 };
    EBreakMark GetBreakMark(int32_t inLine) const;
    // A display line as the window gives it as text: its break point's
    // mark (a disabled one hollow), the pointer's ("->" on the stopped
    // statement, "=>" on a caller's), then the line.
    static constexpr ovak::UniChar kBreakMarkOn = 0x25CF, kBreakMarkDisabled = 0x25CB;
    ovak::VString LineText(int32_t inLine) const;
    // The window's code view (null while no dialog shows it).
    VFormObject_CodeView* GetCodeView() const { return fCodeView; }
    // The debugger goes before its processes' windows: the marks stop
    // following its break list.
    void ForgetDebugger() { fBreakMarks.reset(); }

    bool IsRunningLoop() const { return fRunning; }
    bool IsHidden() const { return fHidden; }
    int64_t GetLastLoopEnd() const { return fLastLoopEnd; }
    // What the window shows, for the scripted log and tests.
    V8ZDialog* GetDialog() const { return fDialog; }
    cctLink* GetShownLink() const { return fLink; }
    VDebugContext* GetDebugContext() const { return fContext; }
    VWatchViewDelegate& GetCategories() { return fCategories; }
    VWatchViewDelegate& GetExpressions() { return fExpressions; }
    VStackViewDelegate& GetCallChain() { return fStack; }
    ovak::CCodeEditorDocumentArea* GetCodeArea() const { return fArea.get(); }
    ovak::VCodeEditorDocument* GetDocument() const { return fDocument.get(); }
    const ovak::VString& GetFindText() const { return fFindText; }

    // The check of the design environment that shows "bEdit" and
    // "bAbortEdit" (installed by the application; none: hidden).
    static void SetDesignAllowedCheck(bool (*inCheck)());

    // I8ZDialogDelegate.
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const ovak::V8ZCommand* inCommand) override;
    bool DoDialogShortcut(V8ZDialog* inDialog, const ovak::VKeyEvent& inEvent) override;
    void DoDialogPageOpened(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inActionName) override;
    void DoUserCloseWindow(V8ZDialog* inDialog) override;
    // The dialog's code view shows the window's code area.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const ovak::VString& inObjectName, VFormObject* inObject) override;
    // The call chain and both watch lists, shown as list views.
    IListViewDelegate* GetListViewDelegate(V8ZDialog* inDialog, const ovak::VString& inObject,
                                           uint32_t& outOptions) override;

private:
    // The dialog for the stops of the window, shown when a presenter can.
    void ShowDialog(cctLink* inLink, bool inFloating);
    // What the window needs whether or not a dialog shows it: the lists,
    // the code view and the categories.
    void OpenPage();
    // The source with its pointer, the call chain and both watch lists as
    // texts in the dialog's variables of the areas' names, for a window
    // that shows them as text.
    void PublishTexts();
    void PlacePointer();
    // The marks of the shown code's break points, read again.
    void ReadBreakMarks();
    // Draws again when the break list changed since the marks were read.
    void FollowBreakList();
    void ApplyListFontSize();
    void Find(bool inBackwards);
    bool IsTopFrame() const;
    // The code of the shown frame, retained; null when unknown.
    ovak::VCodeDescriptor* RetainShownCode() const;
    // Whether a user can click in this window (a presenter that shows it).
    bool HasUser() const;

    VDebugContext* fContext;
    cctLink* fLink = nullptr;
    uint32_t fShownFrame = 0;
    V8ZDialog* fDialog = nullptr;   // retained
    bool fRunning = false;
    bool fHidden = false;
    bool fCancelled = false;
    bool fPageOpened = false;
    int64_t fLastLoopEnd = 0;
    ovak::VString fFindText;
    // The lists: the frame that holds them, their delegates, then their
    // controls (which go first and tell their delegates).
    std::unique_ptr<ovak::VFrame> fListsFrame;
    VWatchViewDelegate fCategories;
    VWatchViewDelegate fExpressions;
    VStackViewDelegate fStack;
    std::unique_ptr<ATreeView_Mac> fCategoriesTree;
    std::unique_ptr<ATreeView_Mac> fExpressionsTree;
    std::unique_ptr<ATreeView_Mac> fStackTree;
    std::unique_ptr<ovak::VCodeEditorDocument> fDocument;
    std::unique_ptr<ovak::CCodeEditorDocumentArea> fArea;
    VFormObject_CodeView* fCodeView = nullptr;   // goes with the dialog's window
    // The code view shows the area (once both are there).
    void ShowAreaInView();
    // Goes before the area it tells.
    std::unique_ptr<CodeEditorBreakPointManager> fBreakMarks;
    std::vector<EBreakMark> fLineMarks;   // by display line
    int32_t fSeenBreakChanges = 0;
};
