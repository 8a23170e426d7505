// The debugger window: made over the built-in dialog "8zdebugger" with its
// lists and code view, showing each stop and caller frame, its buttons,
// keys and context menu, value tips, and the expression list kept between
// sessions. The stop's loop plays the user's events through the dialog's
// presenter and otherwise takes the scripted front end's commands.
#include "design/debugger/VDebugWindowDelegate.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "database/V8ZDatabase.h"
#include "design/debugger/detail/AStack.h"
#include "design/debugger/VDebugger.h"
#include "design/debugger/VFormObject_CodeView.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "design/debugger/watch/detail/AWatch.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "language/formulas/FormulaTokenize.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/syntax/VCodeEditorDocument.h"
#include "methods/syntax/VLegacyLanguageSyntax.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/graphics/VFont.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPasteboard.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

// Kept as plain characters because the code view is installed under this name, while the VString
// made from it is what the dialog's objects are addressed and compared by. Both must stay the name
// of the object in the dialog "8zdebugger", or the view opens without its handlers.
constexpr const char* kDwCodeViewName = "CodeView";
const VString kDwCodeView(kDwCodeViewName), kDwCategories("GlobalWatchView"), kDwExpressions("WatchView"),
    kDwStack("StackView"), kDwMethodName("vMethodName"), kDwReason("vReason"), kDwEdit("bEdit"),
    kDwAbortEdit("bAbortEdit");

// Counts the characters of the value alone: a value of 700 characters is cut to 500 and gets
// "...", making 503, and the label and " = " come on top of that.
constexpr int32_t kDwTipLimit = 500;
constexpr VRect kDwListRect{0, 0, 400, 400};

// Shared by all debugger windows. While no check is set, design counts as not allowed and the two
// edit buttons stay hidden.
bool (*sDesignAllowed)() = nullptr;

// A string of the application's lists, or the English text without them.
VString dw_Text(int inList, int inIndex, const char* inFallback)
{
    VString text;
    // An entry that is found but empty gives the fallback too, so a caller gets an empty text only
    // by passing an empty fallback.
    gs(text, inList, inIndex);
    return text.IsEmpty() ? VString(inFallback) : text;
}

// The outlines of the three lists.
constexpr uint32_t kDwCategoriesStyle =
    kTVStyle_TwoColumns | kTVStyle_SendDeleted | kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_Icons;
// The expressions are the user's own list, so on top of what the categories allow, several rows
// can be selected and the delete keys work.
constexpr uint32_t kDwExpressionsStyle = kDwCategoriesStyle | kTVStyle_MultipleSelection | kTVStyle_DeleteKeys;
constexpr uint32_t kDwStackStyle = kTVStyle_TwoColumns | kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_Icons;

// The callback and its owner travel as a pair: the owner is handed over as an untyped pointer, so
// each call must pass the very delegate whose class the callback belongs to.
ATreeView_Mac* dw_MakeTree(VFrame* inFrame, TVCallBack inCallBack, void* inOwner, uint32_t inFlags)
{
    return ATreeView_Mac::Create(inFrame, nullptr, kDwListRect, 0.5, inFlags, inCallBack, inOwner, nullptr);
}

// The lines of each statement of a run, and where each statement starts
// (a statement with continuations takes several lines).
void dw_RenderStatements(const cctLink& inLink, VString& outText, std::vector<int32_t>& outFirstLines)
{
    // Both results are cleared before any test, so a link without lines gives an empty text and no
    // first lines instead of those of the frame shown before.
    outText.Clear();
    outFirstLines.clear();
    if (inLink.fLines == nullptr || *inLink.fLines == nullptr)
        return;
    // The renderer reads a handle of lines: one of one line at a time.
    char** single = nouvhandle(sizeof(calcrec**));
    if (single == nullptr)
        return;
    // The link's count is not taken alone: it is capped by what the handle really holds. With
    // pointers of 8 bytes, a handle of 40 bytes holds 5 lines, so a count of 7 renders 5 and does
    // not read past the end.
    const int32_t held = int32_t(GetHandleSize(reinterpret_cast<char**>(inLink.fLines)) / int32_t(sizeof(calcrec**)));
    const int32_t count = std::min(inLink.fLineCount, held);
    int32_t line = 0;
    for (int32_t i = 0; i < count; ++i) {
        *reinterpret_cast<calcrec***>(*single) = (*inLink.fLines)[i];
        // Each statement is rendered into its own string, so that the line breaks counted below
        // are those of this statement and not of the text gathered so far.
        VString statement;
        tabcalchandleToText(reinterpret_cast<calcrec****>(single), 1, nullptr, inLink.fVersion, statement);
        if (i > 0)
            outText.AppendUniChar(u'\r');
        // Stored before the statement's own breaks are counted, so this is the line it begins on.
        // With three statements of 1, 2 and 1 lines the starts are 0, 1 and 3: the second holds
        // one break, which adds one line, and the step to the next statement adds another.
        outFirstLines.push_back(line);
        outText.AppendString(statement);
        for (VIndex c = 0; c < statement.GetLength(); ++c)
            if (statement[c] == u'\r')
                ++line;
        ++line;
    }
    // Gives back the handle of one slot made above. The line it last pointed to still belongs to
    // the link and must not be released with it.
    effhandle(single);
}

}   // namespace

void VDebugWindowDelegate::SetDesignAllowedCheck(bool (*inCheck)()) { sDesignAllowed = inCheck; }

// The three trees are made here in a frame of the window's own, without waiting for a dialog. A
// stop with no dialog can therefore still fill its lists, and the loop can log the watches from
// them. A null context is accepted and leaves the lists without a language context.
VDebugWindowDelegate::VDebugWindowDelegate(VDebugContext* inContext)
    : fContext(inContext), fListsFrame(std::make_unique<VFrame>(kDwListRect)), fCategories(kWatchView_Icons, true),
      fExpressions(kWatchView_Icons | kWatchView_Writable, true),
      fStack(inContext != nullptr ? inContext->GetLanguageContext() : nullptr)
{
    fCategoriesTree.reset(
        dw_MakeTree(fListsFrame.get(), &VWatchViewDelegate::TreeCallBack, &fCategories, kDwCategoriesStyle));
    fExpressionsTree.reset(
        dw_MakeTree(fListsFrame.get(), &VWatchViewDelegate::TreeCallBack, &fExpressions, kDwExpressionsStyle));
    fStackTree.reset(dw_MakeTree(fListsFrame.get(), &VStackViewDelegate::TreeCallBack, &fStack, kDwStackStyle));
    fCategories.SetTree(fCategoriesTree.get());
    fExpressions.SetTree(fExpressionsTree.get());
    fStack.SetTree(fStackTree.get());
    // The two watch lists know each other, so the link has to be made in both directions, once
    // both delegates have their trees.
    fCategories.SetPeer(&fExpressions);
    fExpressions.SetPeer(&fCategories);
    if (inContext != nullptr) {
        fCategories.SetLanguageContext(inContext->GetLanguageContext());
        fExpressions.SetLanguageContext(inContext->GetLanguageContext());
    }
}

VDebugWindowDelegate::~VDebugWindowDelegate()
{
    // Comes first, while the area, the lists and the document still exist, because closing takes
    // the area out of the code view and lets the watch lists go of their frame.
    CloseDialog();
    // The controls go before their delegates, which they tell.
    fCategoriesTree.reset();
    fExpressionsTree.reset();
    fStackTree.reset();
    // Taken down in the reverse order of their making in OpenPage: the break marks were given the
    // area, and the area was given the document.
    fBreakMarks.reset();
    fArea.reset();
    fDocument.reset();
}

// ---------------------------------------------------------------------------
// Opening and showing

VDebugWindowDelegate* VDebugWindowDelegate::Show(VDebugContext* inContext, VDBLanguageContext_interpreted*,
                                                 cctLink* inLink)
{
    // A reference to the context's own slot, so that the assignments below store the window in the
    // context and the next stop finds it there.
    VDebugWindowDelegate*& shown = inContext->ShownWindow();
    if (shown == nullptr) {
        shown = inContext->SavedWindow();
        // The saved window moves over to the shown slot; clearing the saved one keeps the same
        // window from being held in both.
        inContext->SavedWindow() = nullptr;
    }
    if (shown == nullptr) {
        // A new window needs the link for its title and its contents, so without one there is
        // nothing to open. A window that exists already is returned even then, since Continue
        // ignores a null link.
        if (inLink == nullptr)
            return nullptr;
        shown = OpenDialog(inContext, inLink, false);
    }
    if (shown == nullptr)
        return nullptr;
    // A window the user closed comes back for the next stop.
    if (shown->fDialog != nullptr && (shown->fDialog->IsClosed() || !shown->fDialog->IsShown())) {
        // The delegate outlives its dialog: only the dialog is closed and made anew. The lists,
        // the document and the break marks are kept, and as fPageOpened stays true the saved
        // expressions are not loaded a second time over the current ones.
        shown->CloseDialog();
        shown->ShowDialog(inLink, false);
    }
    if (shown->fDialog != nullptr && shown->fHidden)
        (void)shown->fDialog->Show();
    shown->fHidden = false;
    // Brings the window to the frame of this stop, whether it was just made, reopened or merely
    // hidden. The waiting itself happens in RunEventLoop, which has to be called after this so
    // that its log shows the new frame.
    shown->Continue(inLink);
    return shown;
}

// Showing the dialog may open the page through DoDialogWillShow or DoDialogPageOpened. When no
// dialog comes up, the page is opened here instead, so the returned window has its document, area
// and lists in either case.
VDebugWindowDelegate* VDebugWindowDelegate::OpenDialog(VDebugContext* inContext, cctLink* inLink, bool inFloating)
{
    auto* window = new VDebugWindowDelegate(inContext);
    window->ShowDialog(inLink, inFloating);
    // The page's work is done whether or not a dialog opened it.
    if (!window->fPageOpened)
        window->OpenPage();
    return window;
}

// Leaves fDialog null when there is no presenter, a headless one or no dialog database, or when
// the dialog refuses to show. The rest of the class takes a null fDialog as a window without a
// user and goes on with its lists and document alone.
void VDebugWindowDelegate::ShowDialog(cctLink* inLink, bool inFloating)
{
    // The title: the database method's label, else the process's name.
    VString title = dw_Text(77, 1, "Debugger - ");
    // The stack is read anew from the language context, as fLink may still belong to an earlier
    // stop when a closed window is reopened.
    const AStack stack(*fContext->GetLanguageContext());
    AStackFrame frame;
    VString name;
    if (stack.GetStackDescByLink(inLink, &frame) && frame.fCode != nullptr && frame.fCode->GetKind() == 5)
        frame.fCode->GetLabelString(name, true);
    else if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        name = process->GetName();
    title.AppendString(name);
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    const bool canShow = presenter != nullptr && !presenter->IsHeadless() && gDatabase_dial8z != nullptr;
    if (canShow) {
        // The window's code view is the code area the method editor edits in.
        VFormObject_CodeView::Install(kDwCodeViewName);
        fDialog = V8ZDialog::Create(gDatabase_dial8z, VString("8zdebugger"), this, nullptr);
    }
    if (fDialog != nullptr) {
        fDialog->SetWindowTitle(title);
        fDialog->SetSaveWindowBounds(true);
        if (!fDialog->Show(inFloating ? V8ZDialog::kWindow_Floating : V8ZDialog::kWindow_Editor, 0)) {
            // A dialog nobody shows: the script answers.
            V8ZDialog::CloseAndRelease(fDialog, false);
        }
    }
}

void VDebugWindowDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    inDialog->SetTitle(kDwCategories, false, dw_Text(852, 19, "Categories"));
    inDialog->SetTitle(kDwExpressions, false, dw_Text(852, 20, "Expressions"));
    inDialog->SetTitle(kDwStack, false, dw_Text(852, 23, "Call chain"));
    ApplyListFontSize();
}

void VDebugWindowDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    // Even where design is allowed the two buttons appear disabled; Continue disables them again
    // at each stop.
    const bool design = sDesignAllowed != nullptr && sDesignAllowed();
    for (const VString& name : {kDwEdit, kDwAbortEdit}) {
        inDialog->SetVisible(name, false, design);
        inDialog->SetEnabled(name, false, false);
    }
    if (!fPageOpened)
        OpenPage();
}

void VDebugWindowDelegate::DoDialogPageOpened(V8ZDialog*)
{
    if (!fPageOpened)
        OpenPage();
}

// Builds what the window shows, once for the life of this object. It is reached from the dialog's
// events and from OpenDialog, so each caller tests fPageOpened first; a second run would load the
// expressions again and replace the document.
void VDebugWindowDelegate::OpenPage()
{
    // Set before the work starts, so that an event arriving while the page is being built does not
    // start it again.
    fPageOpened = true;
    fCategories.FillWithCategories();
    if (VDebugger* debugger = fContext != nullptr ? fContext->GetDebugger() : nullptr)
        fExpressions.LoadWatches(debugger);
    // The code view: a document of the language's syntax service (this
    // window owns the parameters' tips) shown in the area.
    VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get();
    // The parameters carry this window to the syntax service. Continue later finds them again
    // through the document to tell them which code, database and table are shown.
    auto* params = new VLegacyLanguageSyntaxParams(nullptr, nullptr, nullptr, nullptr);
    params->SetDebugWindowDelegate(this);
    fDocument = std::make_unique<VCodeEditorDocument>(syntax, params);
    fArea = std::make_unique<CCodeEditorDocumentArea>(fDocument.get(), syntax);
    fArea->fPointerMoved = [this] { ExecutionPointerMoved(); };
    fArea->fContextMenuAsked = [this](int32_t inX, int32_t inY, bool inFlag) { ContextualMenu(inX, inY, inFlag); };
    // The marks follow the break list of the process's debugger.
    fBreakMarks = std::make_unique<CodeEditorBreakPointManager>(
        fArea.get(), fContext != nullptr ? fContext->GetDebugger() : nullptr);
    ApplyListFontSize();
    // The code view may have opened before the area was made or may open later. Both places call
    // ShowAreaInView, and the one that comes second joins the two.
    ShowAreaInView();
}

// Called for the dialog's objects as they open; only the code view of this window's own dialog is
// taken. The handlers set here capture this window, which is why CloseDialog has to clear them.
void VDebugWindowDelegate::DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject)
{
    auto* view = dynamic_cast<VFormObject_CodeView*>(inObject);
    if (view == nullptr || inDialog != fDialog || !inObjectName.EqualToString(kDwCodeView, true))
        return;
    fCodeView = view;
    // The view belongs to the dialog and can go before this window does. Without this handler
    // fCodeView would still point to it, and the next PublishTexts would call into a view that is
    // gone.
    fCodeView->SetGoneHandler([this] { fCodeView = nullptr; });
    // The menu of the line the mouse asked on.
    fCodeView->SetContextMenuHandler(
        [this](int32_t inLine, const VPoint& inWhere) { ContextualMenuAtLine(inLine, inWhere); });
    // The marks of the shown code's break points, read from the process's
    // debugger (a run to the cursor's passing one left out).
    fCodeView->SetBreakMarkSource([this](int32_t inLine) { return int8_t(GetBreakMark(inLine)); });
    // Return and the window's keys typed in the code view step and run.
    fCodeView->SetUnusedKeyHandler(
        [this](const VKeyEvent& inEvent) { return fDialog != nullptr && DoDialogShortcut(fDialog, inEvent); });
    ShowAreaInView();
}

void VDebugWindowDelegate::ShowAreaInView()
{
    // Does nothing until both the view and the area exist, and nothing when the view shows this
    // area already, so it can be called from either side in any order.
    if (fCodeView == nullptr || fArea == nullptr || fCodeView->GetArea() == fArea.get())
        return;
    // Read only: the source of a running method is not edited here.
    fCodeView->ShowArea(fArea.get(), false);
    if (fArea->GetExecutionPointerLine() >= 0)
        fCodeView->RevealLine(fArea->GetExecutionPointerLine());
}

// The lists follow the font of the code in a somewhat smaller size. Called again after Command
// with "+" or "-" changes the code's size.
void VDebugWindowDelegate::ApplyListFontSize()
{
    VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get();
    if (syntax == nullptr)
        return;
    VString name;
    int32_t size = 0;
    syntax->GetFont(name, size);
    if (size <= 0)
        return;
    // Below 10 the size is kept, so that small text gets no smaller; 10 gives 9, and from 11 on
    // two are taken off. So 8 stays 8, 11 gives 9 and 12 gives 10.
    const int32_t listSize = size < 10 ? size : size == 10 ? 9 : size - 2;
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(name, 0, double(listSize)));
    if (!font)
        return;
    for (ATreeView_Mac* tree : {fCategories.GetTree(), fExpressions.GetTree(), fStack.GetTree()})
        if (tree != nullptr)
            tree->SetFont(font.Get());
}

// The caller owns the reference it gets and must adopt it, as the callers here do with AdoptRef.
// The result is null when no frame is shown or when the shown link is not found on the stack.
VCodeDescriptor* VDebugWindowDelegate::RetainShownCode() const
{
    if (fContext == nullptr || fLink == nullptr)
        return nullptr;
    const AStack stack(*fContext->GetLanguageContext());
    AStackFrame frame;
    if (!stack.GetStackDescByLink(fLink, &frame))
        return nullptr;
    return fContext->RetainCodeOf(frame.fCode, frame.fMethodName);
}

// Tells the stopped frame from its callers. The pointer's style depends on it, and so does whether
// the next statement may be chosen: a caller is in the middle of its call, so moving its pointer
// has no effect on it.
bool VDebugWindowDelegate::IsTopFrame() const
{
    if (fContext == nullptr || fLink == nullptr)
        return false;
    return AStack(*fContext->GetLanguageContext()).GetCurrentLink() == fLink;
}

// Shows one frame, for a new stop as well as for a caller picked in the call chain through
// kCmdShowFrame. The order matters: the link first, then the text with its statement lines, then
// the lists, and the pointer last, because its place is worked out from those lines.
void VDebugWindowDelegate::Continue(cctLink* inLink)
{
    if (inLink == nullptr || fContext == nullptr)
        return;
    const AStack stack(*fContext->GetLanguageContext());
    const uint32_t frameID = stack.GetStackFrameIDByLink(inLink);
    // A step within the same frame keeps the rendered text and moves only the pointer. Link and
    // frame number are both compared, so a link found at the same address but with another frame
    // number still gets its text rendered again.
    const bool reload = fLink == nullptr || frameID != fShownFrame || fLink != inLink;
    fLink = inLink;
    fShownFrame = frameID;
    // A step into process that started no process ends here.
    stopnewprocess = false;
    AStackFrame frame;
    (void)stack.GetStackDescByLink(inLink, &frame);
    VRefPtr<VCodeDescriptor> code = AdoptRef(RetainShownCode());
    if (reload && fDocument != nullptr) {
        VString text;
        std::vector<int32_t> firstLines;
        dw_RenderStatements(*inLink, text, firstLines);
        // The code view's break point commands act on the shown code, in
        // its database.
        if (auto* params = dynamic_cast<VLegacyLanguageSyntaxParams*>(fDocument->GetSyntaxParams())) {
            VDebugger* debugger = fContext->GetDebugger();
            // Set before the text, so that the code view's commands and the tokens of the new text
            // are tied to the same code. Without a descriptor, the database falls back to the
            // debugger's and the table to none.
            params->SetCodeDescriptor(code.Get());
            params->SetDatabase(code && code->GetDatabase() != nullptr ? code->GetDatabase()
                                : debugger != nullptr                  ? debugger->GetDatabase()
                                                                       : nullptr);
            params->SetTable(code ? code->GetAssociatedTable() : nullptr);
        }
        fDocument->SetText(text);
        // Belongs to the text just set: statements are turned into lines, and lines into
        // statements, by this list. Changing one without the other would put the pointer and the
        // break marks on wrong lines.
        fArea->SetStatementLines(std::move(firstLines));
    }
    // Both lists get the link before either is updated, since values are worked out in the frame
    // it stands for.
    fCategories.SetCctLink(inLink);
    fExpressions.SetCctLink(inLink);
    fCategories.UpdateContents(reload);
    fExpressions.UpdateContents(reload);
    (void)fStack.UpdateContents(nullptr);
    if (fDialog != nullptr) {
        // The method's name from the stack is the fallback; the label of the code replaces it when
        // a descriptor is found.
        VString label = frame.fMethodName;
        if (code)
            code->GetLabelString(label, true);
        fDialog->SetString(kDwMethodName, label, true);
        VString reason;
        fContext->GetTraceReason(reason);
        fDialog->SetString(kDwReason, reason, true);
        fDialog->SetEnabled(kDwEdit, false, false);
        fDialog->SetEnabled(kDwAbortEdit, false, false);
    }
    PlacePointer();
}

// Puts the pointer where the link says the frame stands, so whoever changes fCurrentLine calls
// this afterwards. It ends in PublishTexts, which brings the code view and the dialog's texts up
// to date in one go.
void VDebugWindowDelegate::PlacePointer()
{
    if (fArea == nullptr || fLink == nullptr)
        return;
    // The end position (after the last statement) goes after the last line.
    const int32_t line = fArea->StatementToLine(fLink->fCurrentLine);
    fArea->SetExecutionPointer(line, !IsTopFrame());
    (void)fArea->DoCommand(FourCC("mGTO"));
    PublishTexts();
}

// Builds one mark for each line of the shown text from the debugger's break list. The code view
// and LineText read the result through GetBreakMark and do not ask the debugger themselves.
void VDebugWindowDelegate::ReadBreakMarks()
{
    fLineMarks.clear();
    if (fArea == nullptr || fDocument == nullptr)
        return;
    // Taken before the list is read: a change counted during the reading still differs from this
    // number, so FollowBreakList reads the marks again.
    fSeenBreakChanges = fArea->fBreakListChanges;
    // One entry more than there are lines, for the end position after the last statement: a text
    // of 4 lines gets the entries 0 to 4.
    fLineMarks.assign(size_t(std::max(0, fDocument->GetLineCount() + 1)), kBreakMark_None);
    VDebugger* debugger = fContext != nullptr ? fContext->GetDebugger() : nullptr;
    VRefPtr<VCodeDescriptor> code = AdoptRef(RetainShownCode());
    if (debugger == nullptr || !code)
        return;
    std::vector<int> lines;
    std::vector<short> ids;
    std::vector<bool> disabled;
    debugger->GetBreakManager()->aGetBreaks(code.Get(), lines, ids, disabled);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Temporary break points (run to cursor) are not marked.
        const ABreakDesc* desc = i < ids.size() ? debugger->GetBreakManager()->FindBreak(ids[i]) : nullptr;
        if (desc == nullptr || desc->IsTemporary())
            continue;
        const int32_t line = fArea->StatementToLine(lines[i]);
        if (line >= 0 && size_t(line) < fLineMarks.size())
            fLineMarks[size_t(line)] = i < disabled.size() && disabled[i] ? kBreakMark_Disabled : kBreakMark_On;
    }
}

VString VDebugWindowDelegate::LineText(int32_t inLine) const
{
    VString text;
    if (fArea == nullptr || fDocument == nullptr)
        return text;
    // The mark takes one character and the pointer three, also when they are blank, so the code
    // starts at the same column in every row. A stopped line with an active break point reads as
    // the mark, "-> " and the code.
    switch (GetBreakMark(inLine)) {
        case kBreakMark_On:
            text.AppendUniChar(kBreakMarkOn);
            break;
        case kBreakMark_Disabled:
            text.AppendUniChar(kBreakMarkDisabled);
            break;
        default:
            text.AppendUniChar(u' ');
            break;
    }
    const bool pointer = inLine == fArea->GetExecutionPointerLine();
    text.AppendString(VString(!pointer ? "   " : fArea->IsPointerInCallerStyle() ? "=> " : "-> "));
    VString line;
    fDocument->GetLineText(inLine, line);
    text.AppendString(line);
    return text;
}

VDebugWindowDelegate::EBreakMark VDebugWindowDelegate::GetBreakMark(int32_t inLine) const
{
    // Lines outside the marks count as unmarked, which also covers the time before the marks are
    // first read, when the list is empty.
    return inLine >= 0 && size_t(inLine) < fLineMarks.size() ? fLineMarks[size_t(inLine)] : kBreakMark_None;
}

// Called on each turn of the stop's loop, so it has to be cheap: it compares two counters and
// renders only when the break list has changed since the last reading.
void VDebugWindowDelegate::FollowBreakList()
{
    if (fArea != nullptr && fArea->fBreakListChanges != fSeenBreakChanges)
        PublishTexts();
}

void VDebugWindowDelegate::PublishTexts()
{
    // First, because both the code view's redraw and LineText below take their marks from this
    // reading.
    ReadBreakMarks();
    // The code view shows the document, its pointer and marks as they are
    // now, the pointer's line in sight.
    if (fCodeView != nullptr && fArea != nullptr) {
        fCodeView->Refresh();
        if (fArea->GetExecutionPointerLine() >= 0)
            fCodeView->RevealLine(fArea->GetExecutionPointerLine());
    }
    // A list view draws its rows again only when told: a stop or another
    // frame changes them outside any event of the list.
    for (VFormObject_listView* view : {fStack.GetView(), fCategories.GetView(), fExpressions.GetView()})
        if (view != nullptr)
            view->Inval(false, true);
    // Without a dialog there are no objects to receive the texts; the marks have been read all the
    // same.
    if (fDialog == nullptr)
        return;
    // The source, the pointer's line marked ("->" on the stopped statement,
    // "=>" on a caller's).
    VString code;
    if (fDocument != nullptr && fArea != nullptr) {
        for (int32_t line = 0; line < fDocument->GetLineCount(); ++line) {
            if (line > 0)
                code.AppendUniChar(u'\r');
            code.AppendString(LineText(line));
        }
    }
    // The dialog's objects also get their contents as plain text, the code line by line with its
    // marks and the lists as their rows.
    fDialog->SetString(kDwCodeView, code, true);
    fDialog->SetString(kDwStack, ListRowsText(fStack.GetTree()), true);
    fDialog->SetString(kDwCategories, ListRowsText(fCategories.GetTree()), true);
    fDialog->SetString(kDwExpressions, ListRowsText(fExpressions.GetTree()), true);
}

void VDebugWindowDelegate::ExecutionPointerMoved()
{
    // Moving the pointer in a caller's frame changes nothing, since only the stopped frame can be
    // told where to go on.
    if (fArea == nullptr || fLink == nullptr || !IsTopFrame())
        return;
    const int32_t statement = fArea->LineToStatement(fArea->GetExecutionPointerLine());
    // The interpreter goes on at that statement (the end position included).
    fLink->fCurrentLine = std::clamp(statement, 1, fLink->fLineCount + 1);
    // Sets the pointer again from the statement, so that one dropped on a continuation line moves
    // to the line where that statement begins.
    PlacePointer();
}

// ---------------------------------------------------------------------------
// The loop of a stop

bool VDebugWindowDelegate::HasUser() const { return fDialog != nullptr && fDialog->IsVisible(); }

// Holds the process in its stop until a command calls CancelDialog or the waiting time is over.
// Events of the user come first; the scripted front end is asked when there is no user or no event
// left to play. The commands that end the stop have already told the context what to do next when
// the loop is left.
void VDebugWindowDelegate::RunEventLoop()
{
    VScriptedDebugFront& front = VScriptedDebugFront::Get();
    // The log of the stop: what the window shows.
    VScriptedDebugFront::Stop stop;
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        stop.fProcess = process->GetName().ToStdString();
    VString reason;
    fContext->GetTraceReason(reason);
    stop.fReason = reason.ToStdString();
    stop.fLine = fLink != nullptr ? fLink->fCurrentLine : 0;
    // The log has the whole call chain, each frame as its method and line such as "Compute:12",
    // while the method logged for the stop is that of the frame the window shows.
    for (const VDebugFrame& frame : fContext->GetCallChain()) {
        stop.fChain.push_back(frame.fMethodName.ToStdString() + ":" + std::to_string(frame.fLine));
        if (frame.fLink == fLink)
            stop.fMethod = frame.fMethodName.ToStdString();
    }
    ATreeView_Mac* tree = fExpressions.GetTree();
    for (int32_t row = TVGetNextItem(tree, -1, 1); row != -1; row = TVGetNextItem(tree, row, 4)) {
        VString label, value;
        tree->GetItemLabel(row, &label, &value, nullptr, false);
        stop.fWatches.push_back(label.ToStdString() + "=" + value.ToStdString());
    }
    front.Log(std::move(stop));
    front.SetStoppedContext(fContext);
    // Cleared before waiting, or a cancel from outside the loop, such as the window being told to
    // go on earlier, would end this stop at once.
    fCancelled = false;
    // Fixed once for the whole stop and not extended by commands. With a limit of 5000 ms and a
    // stop that begins at 100000, the process runs on at the first idle turn after 105000.
    const int64_t deadline = VTaskMgr::GetMilliseconds() + front.GetWaitLimit();
    while (!fCancelled) {
        // A break point set or removed (here, in another window or by
        // another process) shows its mark.
        FollowBreakList();
        if (HasUser()) {
            // A cancel ends the dialog's playing of events, so what an earlier one left behind is
            // cleared before the next event is asked for.
            fDialog->ResetCanceled();
            if (fDialog->PlayNextEvent())
                continue;
        }
        VScriptedDebugFront::Step step;
        if (front.Take(step)) {
            using Command = VScriptedDebugFront::Command;
            switch (step.fCommand) {
                case Command::StepInto:
                    // Stepping into has no number among the commands and is called directly, here
                    // as well as for its button and its key.
                    DoStepInto();
                    break;
                case Command::StepOver:
                    DoCommand(kCmdStepOver, 0, nullptr);
                    break;
                case Command::StepOut:
                    DoCommand(kCmdStepOut, 0, nullptr);
                    break;
                case Command::StepIntoProcess:
                    DoCommand(kCmdStepIntoProcess, 0, nullptr);
                    break;
                case Command::Run:
                    DoCommand(kCmdRun, 0, nullptr);
                    break;
                case Command::RunIgnoringTrace:
                    DoCommand(kCmdRun, kRunModifier_Shift, nullptr);
                    break;
                case Command::Abort:
                    DoCommand(kCmdAbort, 0, nullptr);
                    break;
                case Command::MoveTo:
                    // The statement that runs next; the stop goes on.
                    if (fLink != nullptr && step.fLine >= 1 && step.fLine <= fLink->fLineCount) {
                        // Only a statement from 1 to the last one is taken; other numbers leave
                        // the frame as it is. Either way the loop goes on, and the script can
                        // still look or step from the new place.
                        fLink->fCurrentLine = step.fLine;
                        PlacePointer();
                    }
                    break;
                // Lends the context and the shown link to the script's function, for as long as
                // the call lasts. The process stays stopped meanwhile.
                case Command::Look:
                    if (step.fLook)
                        step.fLook(fContext, fLink);
                    break;
            }
            continue;
        }
        // Reached only on a turn with neither an event nor a step, so a command that is already
        // waiting is carried out before the time limit is looked at.
        if (VTaskMgr::GetMilliseconds() > deadline) {
            DoCommand(kCmdRun, 0, nullptr);
            break;
        }
        // The others run while this process waits in its stop.
        VTaskMgr::YieldNow();
    }
    // The context is stopped no longer, so the front end must not go on reaching it. The cancel is
    // cleared on this side and in the dialog, to leave both ready for the next stop.
    front.SetStoppedContext(nullptr);
    fCancelled = false;
    if (fDialog != nullptr)
        fDialog->ResetCanceled();
    fLastLoopEnd = VTaskMgr::GetMilliseconds();
}

// The window stays open with its last contents while the process runs; only the watch lists give
// up their link.
void VDebugWindowDelegate::Suspend()
{
    fRunning = false;
    // The stopped frame goes on running: the panes let go of it until the
    // next stop.
    DisableWatchViews();
    fLastLoopEnd = VTaskMgr::GetMilliseconds();
}

void VDebugWindowDelegate::Hide()
{
    // Remembered so that Show brings the same dialog back at the next stop instead of making a new
    // one.
    fHidden = true;
    DisableWatchViews();
    if (fDialog != nullptr)
        (void)fDialog->Hide();
}

// Two things may be waiting: the loop, which tests fCancelled, and the dialog, which has its own
// cancel. Both are told; with no dialog the flag alone ends the stop.
void VDebugWindowDelegate::CancelDialog()
{
    fCancelled = true;
    if (fDialog != nullptr)
        fDialog->Cancel();
}

// Leaves this window usable, so a new dialog can be opened over the same lists and document. It
// may be called again or without a dialog, in which case only the code view, if there is one, is
// let go.
void VDebugWindowDelegate::CloseDialog()
{
    if (fCodeView != nullptr) {
        fCodeView->SetGoneHandler(nullptr);
        fCodeView->SetContextMenuHandler(nullptr);
        fCodeView->SetBreakMarkSource(nullptr);
        fCodeView->SetUnusedKeyHandler(nullptr);
        // The area belongs to this window and not to the view, so it is taken out before the view
        // goes with its dialog.
        fCodeView->ShowArea(nullptr, false);
        fCodeView = nullptr;
    }
    if (fDialog == nullptr)
        return;
    // Once detached, the dialog no longer reports its closing here, so what DoDialogWillClose
    // would have done is done by hand on the next line.
    fDialog->DetachDelegate();
    DisableWatchViews();
    V8ZDialog::CloseAndRelease(fDialog, false);
}

void VDebugWindowDelegate::DisableWatchViews()
{
    // A watch is worked out in the frame of its link. With a null link the lists have no frame to
    // read, which matters once the process runs on and that frame may end.
    fCategories.SetCctLink(nullptr);
    fExpressions.SetCctLink(nullptr);
}

void VDebugWindowDelegate::DoDialogWillClose(V8ZDialog*) { DisableWatchViews(); }

// The area outlives the dialog, so its two callbacks into this window are taken away.
void VDebugWindowDelegate::DoDialogClosed(V8ZDialog*)
{
    if (fArea != nullptr) {
        fArea->fPointerMoved = nullptr;
        fArea->fContextMenuAsked = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Commands, buttons and keys

void VDebugWindowDelegate::DoStepInto()
{
    // Tracing stays on: the next statement stops, also in a called method.
    fContext->ClearTraceReason();
    CancelDialog();
}

void VDebugWindowDelegate::DoStepOver() { fContext->DoStepOver(); }

void VDebugWindowDelegate::DoStepOut() { fContext->DoStepOut(); }

// The commands that step, run or abort first prepare the context and then call CancelDialog, which
// lets the loop end; the others act at once and leave the process stopped. What inArgument points
// to depends on the command, and its type is not checked.
void VDebugWindowDelegate::DoCommand(int32_t inCommand, int32_t inModifiers, void* inArgument)
{
    switch (inCommand) {
        case kCmdAbort:
            fContext->ClearTraceReason();
            // An open print job is ended before the abort, as the method that would have closed it
            // does not get that far.
            if (V8ZPrintManager_OVAK::Get().IsPrintingJobOpen())
                V8ZPrintManager_OVAK::Get().AbortCurrentPrint();
            fContext->DoAbort();
            CancelDialog();
            break;
        case kCmdStepIntoProcess:
            fContext->ClearTraceReason();
            // Picked up when a process is started; the next Continue clears it, so that the wish
            // does not outlast the step it was made for.
            stopnewprocess = true;
            CancelDialog();
            break;
        case kCmdStepOut:
            fContext->ClearTraceReason();
            DoStepOut();
            CancelDialog();
            break;
        case kCmdStepOver:
            fContext->ClearTraceReason();
            DoStepOver();
            CancelDialog();
            break;
        case kCmdRun:
            fContext->ClearTraceReason();
            // With Shift the TRACE commands further on are ignored as well; without it, the
            // process runs until something else stops it.
            if ((inModifiers & kRunModifier_Shift) != 0)
                fContext->SetIgnoreTraceCommand(true);
            fContext->SetTracing(false);
            CancelDialog();
            break;
        case kCmdShowFrame:
            // The argument is the link of the frame to show. The loop keeps running, so the user
            // can walk up and down the call chain during one stop.
            if (inArgument != nullptr)
                Continue(static_cast<cctLink*>(inArgument));
            break;
        case kCmdAddWatch:
            // Takes over the AWatch passed in: the list is given it by reference and it is deleted
            // here. The caller must therefore have made it with new and may not use it afterwards.
            if (auto* item = static_cast<AWatch*>(inArgument)) {
                AWatchContext context(&fExpressions, nullptr);
                (void)context.AddWatch(*item, false, true);
                fExpressions.UpdateContents(false);
                delete item;
                PublishTexts();
            }
            break;
        case kCmdRedrawWatches:
            for (ATreeView_Mac* tree : {fCategories.GetTree(), fExpressions.GetTree()})
                if (tree != nullptr)
                    tree->InvalView();
            break;
        // Takes the selection from the document at this moment and adds it as an expression; an
        // empty selection adds nothing.
        case kCmdCopyToExpressions: {
            VString text;
            if (fDocument != nullptr)
                fDocument->GetSelectedText(text);
            if (!text.IsEmpty()) {
                AWatchContext context(&fExpressions, nullptr);
                (void)context.AddExpression(text, false, true);
                fExpressions.UpdateContents(false);
                PublishTexts();
            }
            break;
        }
        case kCmdSaveSettings:
            SaveSettings();
            break;
        default:
            break;
    }
}

void VDebugWindowDelegate::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    static const struct {
        const char* fName;
        // Because 0 and -1 have meanings of their own in this table, a command with one of these
        // numbers could not be reached through it.
        int32_t fCommand;   // 0: step into, -1: save settings
    } kButtons[] = {{"bRun", kCmdRun},
                    {"bAbort", kCmdAbort},
                    {"bStepOver", kCmdStepOver},
                    {"bStepInto", 0},
                    {"bStepIntoProcess", kCmdStepIntoProcess},
                    {"bStepOut", kCmdStepOut},
                    {"bSaveSettings", -1},
                    {"bCtrlD", kCmdCopyToExpressions}};
    // The break point and catch lists open in the runtime explorer's window.
    for (const auto& [name, page] : {std::pair{"bBreakList", 3}, std::pair{"bCatchList", 4}}) {
        if (!inActionName.EqualToString(VString(name), true))
            continue;
        VDebugger* debugger = fContext != nullptr ? fContext->GetDebugger() : nullptr;
        // Opening the list does not cancel the dialog, so the process stays in its stop meanwhile.
        VRuntimeExplorerDelegate::ShowPage(debugger != nullptr ? debugger->GetDatabase() : nullptr, page);
        return;
    }
    for (const auto& button : kButtons) {
        if (!inActionName.EqualToString(VString(button.fName), true))
            continue;
        if (button.fCommand == 0)
            DoStepInto();
        else if (button.fCommand == -1)
            SaveSettings();
        else
            DoCommand(button.fCommand, 0, nullptr);
        return;
    }
}

// Closing the window counts as Run, so that the stopped process is not left waiting without a
// window. At the next stop Show finds the dialog closed and opens another.
void VDebugWindowDelegate::DoUserCloseWindow(V8ZDialog*) { DoCommand(kCmdRun, 0, nullptr); }

// Gives the dialog's lists the same delegates and the same styles as the trees made in the
// constructor, so both behave alike. For any other object the result is null and outOptions is
// left untouched.
IListViewDelegate* VDebugWindowDelegate::GetListViewDelegate(V8ZDialog*, const VString& inObject, uint32_t& outOptions)
{
    if (inObject.EqualToString(kDwCategories, true)) {
        outOptions = kDwCategoriesStyle;
        return &fCategories;
    }
    if (inObject.EqualToString(kDwExpressions, true)) {
        outOptions = kDwExpressionsStyle;
        return &fExpressions;
    }
    if (inObject.EqualToString(kDwStack, true)) {
        outOptions = kDwStackStyle;
        return &fStack;
    }
    return nullptr;
}

bool VDebugWindowDelegate::DoDialogProcess8ZCommand(V8ZDialog*, const V8ZCommand*) { return false; }

void VDebugWindowDelegate::Find(bool inBackwards)
{
    if (fDocument == nullptr)
        return;
    // A selection becomes the text to look for and is remembered. After "total" was searched once,
    // the key pressed with nothing selected looks for "total" again.
    if (!fDocument->IsSelectionEmpty())
        fDocument->GetSelectedText(fFindText);
    if (!fFindText.IsEmpty())
        (void)fArea->Find(fFindText, inBackwards);
}

// Serves the dialog's shortcuts and also the keys the code view leaves unused. The result tells
// whether the key was taken; with false it stays free for others.
bool VDebugWindowDelegate::DoDialogShortcut(V8ZDialog*, const VKeyEvent& inEvent)
{
    const uint32_t modifiers = inEvent.GetModifiers();
    const VString& text = inEvent.GetText();
    // A key of exactly one character is compared in upper case, so "d" and "D" are the same
    // command. Texts of any other length become 0, which matches none of the keys below.
    const UniChar key = text.GetLength() == 1 ? UniChar(std::towupper(text[0])) : UniChar(0);
    const bool shift = (modifiers & kModifier_Shift) != 0;
    if ((modifiers & kModifier_Command) == 0) {
        // Return or "+" steps over in the code view; not while a cell of a
        // list is being edited (the key is the cell's).
        bool editing = false;
        for (ATreeView_Mac* tree : {fCategories.GetTree(), fExpressions.GetTree(), fStack.GetTree()})
            editing = editing || (tree != nullptr && tree->GetEditItem() != -1);
        if (!editing && (modifiers & (kModifier_Option | kModifier_Control)) == 0 && (key == u'+' || key == u'\r')) {
            DoCommand(kCmdStepOver, 0, nullptr);
            return true;
        }
        return false;
    }
    if ((modifiers & kModifier_Option) != 0)
        return key == u'E';
    switch (key) {
        case u'D':
            DoCommand(kCmdCopyToExpressions, 0, nullptr);
            return true;
        case u'S':
            DoCommand(kCmdStepOver, 0, nullptr);
            return true;
        case u'T':
            DoStepInto();
            return true;
        case u'U':
            DoCommand(kCmdStepOut, 0, nullptr);
            return true;
        case u'R':
            DoCommand(kCmdRun, 0, nullptr);
            return true;
        case u'K':
            DoCommand(kCmdAbort, 0, nullptr);
            return true;
        case u'E':
            // Shift turns the search backwards.
            Find(shift);
            return true;
        case u'+':
        case u'-':
            if (VLegacyLanguageSyntax* syntax = VLegacyLanguageSyntax::Get())
                syntax->AdjustFontSize(key == u'+' ? 1 : -1);
            // The lists take their size from the code's font, so they are set again after it
            // changed.
            ApplyListFontSize();
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// The code view's context menu

void VDebugWindowDelegate::ContextualMenu(int32_t inX, int32_t inY, bool)
{
    if (fArea == nullptr)
        return;
    // The area's callback gives a point, the code view's handler a line. The point is turned into
    // a line here and both share one menu.
    ContextualMenuAtLine(fArea->LineAtPoint(inX, inY), VPoint{double(inX), double(inY)});
}

void VDebugWindowDelegate::ContextualMenuAtLine(int32_t inLine, const VPoint& inPoint)
{
    if (fArea == nullptr || fDocument == nullptr || fLink == nullptr)
        return;
    const int32_t line = inLine >= fDocument->GetLineCount() ? -1 : inLine;
    // Below the last line, the menu acts on the end position: with 5 statements that is 6, which
    // "Set Next Statement" accepts, as it allows one past the last.
    const int32_t statement = line < 0 ? fArea->GetStatementCount() + 1 : fArea->LineToStatement(line);
    VString selected;
    fDocument->GetSelectedText(selected);
    const bool hasSelection = !fDocument->IsSelectionEmpty();
    static const char* const kItems[][2] = {{"copy", "Copy"},
                                            {"copyToExpressions", "Copy to Expression Pane"},
                                            {"-", "-"},
                                            {"runToCursor", "Run to Cursor"},
                                            {"setNextStatement", "Set Next Statement"},
                                            {"toggleBreakpoint", "Toggle Break Point"},
                                            {"editBreakpoint", "Edit Break Point..."},
                                            {"-", "-"},
                                            {"gotoDefinition", "Go to Definition"},
                                            {"searchReferences", "Search References"}};
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString("ContextualMenuDebugCode")));
    for (const auto& item : kItems) {
        VMenuItem& made = menu->Append(VMenuItem(VString(item[1])));
        made.SetCommandID(VString(item[0]));
    }
    auto disable = [&](const char* inID) {
        if (VMenuItem* item = menu->FindItemByCommandID(VString(inID)))
            item->SetEnabled(false);
    };
    disable("gotoDefinition");
    disable("searchReferences");
    if (!hasSelection)
        disable("copy");
    if (!hasSelection || selected.FindUniChar(u'\r') > 0)
        disable("copyToExpressions");
    if (!IsTopFrame())
        disable("setNextStatement");
    VMenuItem* chosen = menu->TrackPopUp(inPoint);
    // Nothing was chosen, or an item that is disabled. The two items for definitions and
    // references are disabled each time and have no branch below.
    if (chosen == nullptr || !chosen->IsEnabled())
        return;
    const VString id = chosen->GetCommandID();
    if (id.EqualToString(VString("copy"), true)) {
        VPasteboard::Get().Clear();
        VPasteboard::Get().SetText(selected);
    } else if (id.EqualToString(VString("copyToExpressions"), true)) {
        DoCommand(kCmdCopyToExpressions, 0, nullptr);
    } else if (id.EqualToString(VString("runToCursor"), true)) {
        VDebugger* debugger = fContext->GetDebugger();
        VRefPtr<VCodeDescriptor> code = AdoptRef(RetainShownCode());
        if (debugger == nullptr || !code)
            return;
        ABreakManager* breaks = debugger->GetBreakManager();
        // A statement that stops already needs no break point; one where
        // none can be added does nothing.
        std::vector<int> lines;
        std::vector<short> ids;
        std::vector<bool> disabled;
        breaks->aGetBreaks(code.Get(), lines, ids, disabled);
        bool stamped = false;
        // A disabled break point does not stop the process, so it does not count here and a
        // passing one is added on the same statement.
        for (size_t i = 0; i < lines.size(); ++i)
            stamped = stamped || (lines[i] == statement && !(i < disabled.size() && disabled[i]));
        // Runs only when something will stop at the statement: an active break point found above
        // or the one added now. If adding fails, the process stays where it is instead of running
        // past the line.
        if (stamped || breaks->aAddSimpleBreak(code.Get(), statement, true) != 0)
            DoCommand(kCmdRun, 0, nullptr);
    } else if (id.EqualToString(VString("setNextStatement"), true)) {
        fLink->fCurrentLine = std::clamp(statement, 1, fLink->fLineCount + 1);
        PlacePointer();
    } else if (id.EqualToString(VString("toggleBreakpoint"), true) ||
               id.EqualToString(VString("editBreakpoint"), true)) {
        // The break point commands work on the document's selection, so the line under the mouse
        // is selected first. Below the text there is no such line and the selection is left alone.
        if (line >= 0)
            fDocument->SetSelection(0, 0, line, line, false);
        (void)fArea->DoCommand(id.EqualToString(VString("toggleBreakpoint"), true) ? FourCC("mTBP") : FourCC("mEBP"));
        // The change shows its mark at once and does not wait for the loop's next turn.
        FollowBreakList();
    }
}

// ---------------------------------------------------------------------------
// Value tips and the expression list

bool VDebugWindowDelegate::GetTipForWatch(AWatch* inWatch, VString& outTip)
{
    outTip.Clear();
    if (inWatch == nullptr || fLink == nullptr)
        return false;
    // Label and value are worked out in the shown frame, so the same item can give another tip
    // when a caller is picked in the call chain.
    AWatchContext context(fLink);
    VString label, value;
    inWatch->GetLabelString(label, context, 4);
    inWatch->GetValueString(value, context, 192);
    if (value.GetLength() > kDwTipLimit) {
        value.Truncate(kDwTipLimit);
        value.AppendString(VString("..."));
    }
    outTip = label;
    outTip.AppendString(VString(" = "));
    outTip.AppendString(value);
    return true;
}

// For the text selected in the code. The checks keep a tip from being made of anything but one
// simple expression; for other text the result is false and the tip is left empty.
bool VDebugWindowDelegate::GetTipForSelectedText(const VString& inText, VString& outTip)
{
    outTip.Clear();
    if (inText.IsEmpty() || fLink == nullptr || fContext == nullptr)
        return false;
    // The text must make one simple expression; the item takes the tokens.
    AWatchContext context(fLink);
    calcrec** formula = wTokenizeWellFormed(nullptr, nullptr, inText, context.GetDatabase());
    if (formula == nullptr)
        return false;
    if (!wIsCalcSimpleExpression(formula)) {
        // Until an item takes the tokens over they belong to this method, so they are disposed of
        // on this way out.
        DisposeFormula(formula);
        return false;
    }
    AWatch* item = AWatch::NewWatchFromCalc(fLink->fContext, nullptr, formula);
    if (item == nullptr)
        return false;
    const bool given = GetTipForWatch(item, outTip);
    // The item was made for this one tip. It is deleted here, not added to the expression list.
    delete item;
    return given;
}

// The counterpart of the loading in OpenPage. It runs on request, by the button or
// kCmdSaveSettings, and does nothing without a debugger to keep the list.
void VDebugWindowDelegate::SaveSettings()
{
    if (VDebugger* debugger = fContext != nullptr ? fContext->GetDebugger() : nullptr)
        fExpressions.SaveWatches(debugger);
}
