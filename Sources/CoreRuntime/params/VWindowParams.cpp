// Window parameters and the windows dialogs attach to, the modal-dialog
// guard and the clipboard: built on the parameter readers, the running
// form, the window functions of the application and the headless
// pasteboard.
#include "Sources/CoreRuntime/params/VWindowParams.h"

#include <atomic>
#include <mutex>

#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "Sources/CoreRuntime/params/VDragContext.h"
#include "values/context/VFormContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/gui/VPasteboard.h"
#include "opening/windows/V8ZExternalWindows.h"
#include "values/ProcessNumbers8Z.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

namespace ovak {

namespace {

// Atomic, so that the finder can be replaced while processes read it. Until one is set there are
// no stacks to ask, and GetFrontMost8ZWindow gives the null window outside the built-in dialogs.
std::atomic<VProcessWindowStackFinder> gWindowStackFinder{nullptr};

constexpr OsType kClipboardCommand = FourCC("CLIP");
constexpr uint32_t kClipboardDialogOptions = 0x48;
constexpr int16_t kErrModalDialogRefused = 79;

// The window of a block's data entry, or the null window.
VWindow wp_DataEntryWindow(const calcblock* inBlock)
{
    // Each step may be missing: no block, no form, or a form without data entry. All of these end
    // in the null window.
    VFormContext* form = inBlock != nullptr ? inBlock->GetFormContext() : nullptr;
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

}  // namespace

int32_t WindowToLanguageWindowID(const VWindow& inWindow)
{
    return Get8ZWindowID(inWindow);
}

VWindow LanguageWindowIDToWindow(int32_t inReference)
{
    VWindow window;
    // Reference 0 stands for no window and is not looked up.
    if (inReference != 0)
        Find8ZWindowByID(inReference, window);
    return window;
}

void returnWindowRef(runtime8zLink* inLink, const VWindow& inWindow)
{
    returnLong(inLink, WindowToLanguageWindowID(inWindow));
}

void SetProcessWindowStackFinder(VProcessWindowStackFinder inFinder)
{
    gWindowStackFinder.store(inFinder);
}

VWindow GetFrontMost8ZWindow(runtime8zLink* inLink)
{
    // The built-in dialogs run without window stacks of their own.
    if (inLink != nullptr && inLink->IsDial8Z())
        return wp_DataEntryWindow(inLink != nullptr ? inLink->fBlock : nullptr);
    // Loaded once into a local, so that the pointer tested is the one called even if another
    // thread sets a new finder in between.
    VProcessWindowStackFinder finder = gWindowStackFinder.load();
    VWindowStack* stack = finder != nullptr ? finder(inLink) : nullptr;
    return stack != nullptr ? stack->GetTopWindow() : VWindow();
}

void GetWindowParam(runtime8zLink* inLink, int inNumber, VWindow& outWindow, int32_t& outReference)
{
    outWindow = VWindow();
    outReference = 0;
    int32_t reference = 0;
    if (GetLongOptParam(inLink, inNumber, reference)) {
        // The reference is kept even when no window answers to it, so the caller can still see
        // which number was asked for.
        outReference = reference;
        outWindow = LanguageWindowIDToWindow(reference);
        // The application's own windows are searched first, then the external window areas of the
        // current process.
        if (outWindow.IsNull())
            outWindow = findextwindarea(processid(), reference);
        return;
    }
    closetrace();
    // An omitted parameter means the front window, with outReference left at 0.
    outWindow = GetFrontMost8ZWindow(inLink);
}

VWindow GetParentWindowForSheetWindow(VDBLanguageContext* inContext)
{
    // Goes from the context through its owner to the block now executing, whose data entry window
    // is the candidate.
    VDBLanguageServices* services = inContext != nullptr ? inContext->GetParentOwner()->GetServices() : nullptr;
    VWindow window = wp_DataEntryWindow(services != nullptr ? services->GetExecutingBlock() : nullptr);
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    // Only a window at document level may carry a sheet. For other levels, or without a window
    // manager, the null window tells the caller that there is no parent.
    if (window.IsNull() || manager == nullptr || manager->GetWindowLevel(window) != kWindowLevel_Document)
        return VWindow();
    return window;
}

// System dialogs follow the same rule as sheets; the file dialogs of the document parameters get
// their parent window from here.
VWindow GetParentWindowForSystemDialog(VDBLanguageContext* inContext)
{
    return GetParentWindowForSheetWindow(inContext);
}

bool IsModalDialogOK(runtime8zLink* inLink)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    // Outside a language process none of the restrictions below apply.
    if (process == nullptr)
        return true;
    calcblock* block = inLink != nullptr ? inLink->fBlock : nullptr;
    if (block != nullptr && block->fFormEvent == kFormEvent_DragOver) {
        VDragContext* drag = GetApplicationDragContext();
        // Refused without raising an error, unlike the refusal further down, which raises 79.
        if (drag != nullptr && !drag->GetCanOpenWindowOnDragOver())
            return false;
    }
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    // A link without a context falls back to that of the process, so that the formula counter is
    // still checked.
    if (context == nullptr)
        context = process->GetLanguageContext();
    // A dialog is refused while the process draws a list form or while at least one formula
    // evaluation is under way.
    if (process->IsDrawingListForm() || (context != nullptr && context->GetFormulaEvaluationCounter() > 0)) {
        SyntaxError(block, kErrModalDialogRefused);
        return false;
    }
    return true;
}

// While a drag context is set, callers get the pasteboard of the drag in place of the general one.
// The reference then belongs to that context and should not be kept beyond the drag.
VPasteboard& GetScrap()
{
    if (VDragContext* drag = GetApplicationDragContext())
        return drag->GetScrap();
    return VPasteboard::Get();
}

// Posts the command and returns; this call shows nothing by itself.
void openscrap()
{
    (void)Post8ZCommandTargetingProcess(-1, kClipboardCommand, 0, 0, VString());
}

void ShowClipboardDialog()
{
    // The clipboard dialog stays open until the user closes it; the one
    // that is shown is kept, so that a second request brings it forward.
    static std::mutex sMutex;
    // Owns one count on the dialog shown last. It is read and changed under sMutex.
    static V8ZDialog* sDialog = nullptr;
    // Held until the function returns, across creation and display, so that two requests cannot
    // each create a dialog.
    std::lock_guard<std::mutex> lock(sMutex);
    if (sDialog != nullptr) {
        // A dialog still on screen is shown again and kept. One that has been closed is released
        // below, and a new one takes its place.
        if (sDialog->IsVisible()) {
            (void)sDialog->Show();
            return;
        }
        sDialog->Release();
        sDialog = nullptr;
    }
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter == nullptr)
        return;
    if (presenter->IsHeadless()) {
        // Logged and done as cancelled: a headless run never waits.
        (void)presenter->InterceptDialog(VString("CLIPBOARD"));
        return;
    }
    V8ZDialog* dialog = presenter->Create(VString("CLIPBOARD"), nullptr, nullptr, false);
    if (dialog == nullptr)
        return;
    dialog->Show(0, nullptr, kClipboardDialogOptions);
    // The dialog is kept only if it is still visible after Show; otherwise its count is given back
    // now and the next request starts afresh.
    if (dialog->IsVisible())
        sDialog = dialog;
    else
        dialog->Release();
}

}  // namespace ovak
