// The print manager over one PDF print job, owned by one process at a time.
#include "forms/printing/V8ZPrintManager_OVAK.h"

#include <cstdlib>
#include <system_error>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "forms/printing/VPrintingFormContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/graphics/VPrintDialogs.h"
#include "values/ProcessNumbers8Z.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {

namespace {

// How often a waiting process looks whether the owner is done.
constexpr int32_t kWaitSliceMs = 100;
// The options of the progress window of a wait and of a job.
constexpr uint32_t kWaitProgressOptions = 36;
constexpr uint32_t kJobProgressOptions = 2048;

// The user's "print_progress" preference of the host database.
bool pm_ShowsProgress()
{
    // Without a database application or settings object, the key's own default decides, so the
    // answer never depends on an open database.
    const VPreferences* settings =
        gDatabase_application != nullptr ? gDatabase_application->GetDatabaseSettings() : nullptr;
    return settings != nullptr ? settings->GetValue(SettingsUser::print_progress)
                               : SettingsUser::print_progress.GetDefault();
}

std::filesystem::path pm_UserCacheFolder()
{
    // A variable counts only when it holds an absolute path; an empty or relative one is passed
    // over. With XDG_CACHE_HOME unset and HOME=/home/u the result is /home/u/.cache/8Z; with
    // neither usable, the temporary folder itself is taken, without an "8Z" level.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::filesystem::path(cache) / "8Z";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "8Z";
    return std::filesystem::temp_directory_path();
}

// A document name as a file name: no folder separators, not empty.
std::string pm_FileName(const VString& inName)
{
    // For example "a/b" becomes "a_b.pdf", while an empty name, "." and ".." all become
    // "print.pdf".
    std::string name = inName.ToStdString();
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "print";
    return name + ".pdf";
}

VString pm_String(int inList, int inIndex)
{
    VString s;
    gs(s, inList, inIndex);
    return s;
}

// Whether the process of an owner key has ended (the main task and tasks
// outside processes never count as ended).
bool pm_OwnerEnded(int64_t inKey)
{
    // Keys of 0 or less name no process that could be looked up: 0 is a free slot, -1 and -2 come
    // from _CurrentKey.
    if (inKey <= 0)
        return false;
    // An ID that no longer finds a task means that the process is gone, which counts as ended.
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTaskByUniqueID(uint32_t(inKey)));
    if (!task)
        return true;
    const int32_t state = task->GetStartState();
    // A process that is ending or failed to start counts as ended even while its task is still
    // alive, so a waiter need not outlast it.
    return !task->IsAlive() || state == kStart_Ending || state == kStart_Failed;
}

VString pm_OwnerName(int64_t inKey)
{
    VString name;
    if (inKey > 0) {
        if (VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTaskByUniqueID(uint32_t(inKey))))
            name = task->GetName();
    } else if (inKey == -2) {
        GetTaskName(0, name);
    }
    return name;
}

// The calling task sleeps a slice, giving its turn to the other processes;
// the main task runs them meanwhile.
void pm_SleepSlice()
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        process->FreezeOrSleep(kWaitSliceMs);
    else if (V8ZScheduler* scheduler = VTask::IsCurrentMain() ? V8ZScheduler::Get() : nullptr)
        scheduler->Scan(true, true);
    else
        VTask::Sleep(kWaitSliceMs);
}

// The calling task is ending, or its process was asked to stop.
bool pm_CurrentTaskDying()
{
    if (V8ZTaskConcrete* process = GetCurrent8ZTask(); process != nullptr && process->IsAbortRequested())
        return true;
    VTask* task = VTask::GetCurrent();
    return task != nullptr && task->IsDying();
}

}   // namespace

V8ZPrintManager_OVAK& V8ZPrintManager_OVAK::Get()
{
    // The manager is built on the first call; C++ makes this initialization happen once even when
    // several tasks arrive together.
    static V8ZPrintManager_OVAK sManager;
    return sManager;
}

V8ZPrintManager_OVAK::V8ZPrintManager_OVAK() : fSettings(new VPrintSettings(), false) {}

int64_t V8ZPrintManager_OVAK::_CurrentKey()
{
    // A process is known by its positive unique ID. Outside a process the key is -2 where
    // processid() is 0 and -1 elsewhere, so no key is ever 0, the value that marks a free slot.
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        return int64_t(process->GetUniqueID());
    return processid() == 0 ? -2 : -1;
}

bool V8ZPrintManager_OVAK::IsCurrentTaskPrinting() const { return fPrinterOwner.load() == _CurrentKey(); }

VString V8ZPrintManager_OVAK::GetWaitMessage() const
{
    std::lock_guard<std::mutex> lock(fWaitLock);
    return fWaitMessage;
}

void V8ZPrintManager_OVAK::_ReleaseDeadOwner(std::atomic<int64_t>& inOwner)
{
    const int64_t key = inOwner.load();
    // The job is torn down when the dead owner held the printer, directly or together with the job
    // slot. A dead owner of another slot, such as the dialog, leaves the running job untouched.
    if (&inOwner == &fPrinterOwner || (&inOwner == &fJobOwner && fPrinterOwner.load() == key)) {
        // What the ended process printed is dropped: no half-written file.
        if (fJob) {
            fJob->Abort();
            fJob = nullptr;
        }
        if (fProgressWindow) {
            fProgressWindow->EndSession();
            fProgressWindow = nullptr;
        }
        fJobFlag = false;
        if (fJobOwner.load() == key)
            fJobOwner = 0;
        fPrinterOwner = 0;
    }
    // The slot is emptied only if it still holds the dead key. When the block above has already
    // set it to 0, the exchange fails and changes nothing.
    int64_t expected = key;
    (void)inOwner.compare_exchange_strong(expected, 0);
}

// Waits until the slot is free or already belongs to the caller. True does not claim the slot: the
// caller must still do so with a compare-exchange, which can fail if another task was quicker.
bool V8ZPrintManager_OVAK::_WaitForOwner(std::atomic<int64_t>& inOwner)
{
    const int64_t me = _CurrentKey();
    int64_t owner = inOwner.load();
    if (owner == 0 || owner == me)
        return true;
    // The window is a convenience: if it cannot be allocated the wait goes on without it, hence
    // the tests before each use.
    VRefPtr<V8ZProgressIndicator> progress(
        new (std::nothrow)
            V8ZProgressIndicator(VString(kProgressDialog_StdProgress), pm_String(173, 1), 1, kWaitProgressOptions),
        false);
    VString base = pm_String(173, 3);
    base += pm_OwnerName(me);
    base += pm_String(173, 2);
    if (progress)
        progress->BeginSession(-1, base, false);
    // 0 is never an owner inside the loop, so the first pass always sets the message; later passes
    // touch it only when the owner changes.
    int64_t shown = 0;
    while ((owner = inOwner.load()) != 0 && owner != me) {
        if (pm_OwnerEnded(owner)) {
            _ReleaseDeadOwner(inOwner);
            continue;
        }
        if (owner != shown) {
            shown = owner;
            VString message = base;
            message += pm_OwnerName(owner);
            {
                std::lock_guard<std::mutex> lock(fWaitLock);
                fWaitMessage = message;
            }
            if (progress)
                progress->SetMessage(message);
        }
        // Leaving here does not by itself mean failure: the owner is read again after the loop,
        // and the answer is false only if another task still holds the slot.
        if (pm_CurrentTaskDying() || quit.load())
            break;
        pm_SleepSlice();
    }
    if (progress)
        progress->EndSession();
    {
        std::lock_guard<std::mutex> lock(fWaitLock);
        fWaitMessage.Clear();
    }
    owner = inOwner.load();
    return owner == 0 || owner == me;
}

bool V8ZPrintManager_OVAK::OpenPrinter()
{
    if (fJobFlag)
        return false;
    const int64_t me = _CurrentKey();
    // A task that already owns the printer gets false, so calls do not nest; StartPrintingJob
    // gives the printer back before it calls this.
    if (fPrinterOwner.load() == me || !WaitPrintingTask())
        return false;
    int64_t expected = 0;
    if (!fPrinterOwner.compare_exchange_strong(expected, me))
        return false;
    fLastError = VE_OK;
    return true;
}

void V8ZPrintManager_OVAK::ClosePrinter()
{
    // While a printing job is on, this does nothing, so closing calls made inside the job cannot
    // end it. EndPrintingJob and KillPrinting lower the flag first for that reason.
    if (fJobFlag || !IsCurrentTaskPrinting())
        return;
    // The document is closed before the ownership is given up, so that the next owner does not
    // find this task's job in fJob.
    _CloseDoc();
    GetCurrentTaskPrinting().fDocumentOpen = false;
    fPrinterOwner = 0;
}

void V8ZPrintManager_OVAK::_ApplyDocName(VPrintSettings& ioSettings)
{
    // The spooler name wins over the document name, and the document name serves one job: with "A"
    // as spooler name and "B" as document name, the job is "A" and "B" is dropped.
    VString name = !fSpoolerName.IsEmpty() ? fSpoolerName : fDocumentName;
    fDocumentName.Clear();
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    const bool preview = state.fJobPreview || state.fPreviewRequest;
    if (preview && name.IsEmpty())
        name = VString("Preview");
    if (!name.IsEmpty())
        ioSettings.SetJobName(name);
    ioSettings.SetPrintPreview(preview);
}

bool V8ZPrintManager_OVAK::_MakeJob()
{
    if (fJob)
        return true;
    // The name, preview flag and output path are set on a clone, which keeps them out of fSettings
    // and so out of the next job.
    VRefPtr<VPrintSettings> settings = fSettings->Clone();
    _ApplyDocName(*settings);
    // A path given in the settings is kept. Otherwise a job named "a/b" goes to "a_b.pdf" in the
    // default folder, or in the user's cache folder when no default is set.
    if (settings->GetOutputPath().empty()) {
        std::filesystem::path folder = fDefaultFolder.empty() ? pm_UserCacheFolder() : fDefaultFolder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        settings->SetOutputPath(folder / pm_FileName(settings->GetJobName()));
    }
    if (!settings->HasPrinter() || settings->GetPaper() == nullptr) {
        fLastError = VE_PRINT_NO_PAPER;
        return false;
    }
    fOutputPath = settings->GetOutputPath();
    fJob = VRefPtr<VPrintJob>(new VPrintJob(*settings), false);
    fJob->SetSupportPageRange(true);
    _InitBackGround();
    return true;
}

void V8ZPrintManager_OVAK::_InitBackGround()
{
    fCancelled = false;
    if (fProgressWindow || !pm_ShowsProgress())
        return;
    fProgressWindow =
        VRefPtr<VProgressIndicator>(new (std::nothrow) V8ZProgressIndicator(VString(kProgressDialog_StdProgress),
                                                                            pm_String(173, 1), 1, kJobProgressOptions),
                                    false);
    if (fProgressWindow)
        fProgressWindow->BeginSession(-1, gs("AppCommonPrintingPage", "Printing page"), true);
}

void V8ZPrintManager_OVAK::CloseBack()
{
    if (fJobFlag || !fProgressWindow)
        return;
    fProgressWindow->EndSession();
    fProgressWindow = nullptr;
}

bool V8ZPrintManager_OVAK::OpenPrinterDoc()
{
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    // The flag belongs to the calling task, so repeated calls within one document cost nothing.
    // Failures below are thrown as well as kept in fLastError, whereas OpenDocPage only keeps
    // them.
    if (state.fDocumentOpen)
        return true;
    if (!_MakeJob()) {
        vThrowError(fLastError);
        return false;
    }
    if (!fJob->IsDocumentBegun() && !fJob->BeginDocument()) {
        fLastError = fJob->GetLastError();
        vThrowError(fLastError);
        return false;
    }
    state.fDocumentOpen = true;
    return true;
}

bool V8ZPrintManager_OVAK::OpenDocPage()
{
    const int64_t me = _CurrentKey();
    // A caller that has not opened the printer gets it here, so a page can be opened directly.
    if (fPrinterOwner.load() != me) {
        if (!WaitPrintingTask())
            return false;
        int64_t expected = 0;
        // A failed exchange writes the present owner into expected, so finding the caller's own
        // key there still counts as success.
        if (!fPrinterOwner.compare_exchange_strong(expected, me) && expected != me)
            return false;
    }
    if (!_MakeJob())
        return false;
    if (!fJob->IsDocumentBegun()) {
        if (!fJob->BeginDocument()) {
            fLastError = fJob->GetLastError();
            return false;
        }
        GetCurrentTaskPrinting().fDocumentOpen = true;
    }
    // An open page is reused, so a second call before CloseDocPage starts no new page.
    if (fJob->IsPageOpen())
        return true;
    // fFailAtPage counts from 1, and 0 turns it off. Set to 3, it makes this call fail once
    // GetCurrentPage answers 2, since 2 + 1 reaches 3.
    if (fFailAtPage > 0 && fJob->GetCurrentPage() + 1 >= fFailAtPage) {
        fLastError = VE_PRINT_WRITE_FAILED;
        return false;
    }
    if (!fJob->BeginPage()) {
        fLastError = fJob->GetLastError();
        return false;
    }
    // Called after the page has begun, so that the progress message names the new page.
    DoBackGround();
    return true;
}

void V8ZPrintManager_OVAK::CloseDocPage()
{
    if (fJob)
        fJob->EndPage();
}

void V8ZPrintManager_OVAK::_CloseDoc()
{
    if (!fJob)
        return;
    // Paired with trappourprocess at the end. The return for a missing job stands before both,
    // which keeps the calls balanced.
    detrappourprocess();
    // The count is taken before EndDocument, and a page still open adds one: two finished pages
    // and an open one give 3.
    if (fJob->IsDocumentBegun()) {
        // A cancelled run still gives the pages printed so far.
        fLastPrintedPages = fJob->GetPrintedPageCount() + (fJob->IsPageOpen() ? 1 : 0);
        // EndDocument comes first in the condition because it must run whatever the error state.
        // An earlier error is kept, and an abort is not recorded as one.
        if (!fJob->EndDocument() && fLastError == VE_OK && fJob->GetLastError() != VE_PRINT_ABORTED)
            fLastError = fJob->GetLastError();
    } else {
        fLastPrintedPages = 0;
    }
    fJob = nullptr;
    // The failure setting lasts for one document.
    fFailAtPage = 0;
    if (fProgressWindow) {
        fProgressWindow->EndSession();
        fProgressWindow = nullptr;
    }
    trappourprocess();
}

void V8ZPrintManager_OVAK::ClosePrinterDoc()
{
    if (fJobFlag)
        return;
    if (IsCurrentTaskPrinting())
        _CloseDoc();
    // Cleared even when the caller no longer owns the printer, so its next OpenPrinterDoc does not
    // take a lost document for an open one.
    GetCurrentTaskPrinting().fDocumentOpen = false;
}

bool V8ZPrintManager_OVAK::StartPrintingJob()
{
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    if (state.fPrinting)
        return false;
    // Starting again inside the caller's own job succeeds and changes nothing.
    if (fJobFlag && fJobOwner.load() == _CurrentKey())
        return true;
    if (!WaitPrintingJob() || !WaitPrintingTask())
        return false;
    // The waits also succeed when the caller itself holds the printer. Its document is finished
    // and the printer freed, because OpenPrinter refuses a task that already owns it.
    if (IsCurrentTaskPrinting()) {
        _CloseDoc();
        state.fDocumentOpen = false;
        fPrinterOwner = 0;
    }
    VString name = pm_String(852, 60);
    if (name.IsEmpty())
        name = VString("Printing job ");
    name += VString(std::to_string(fJobCounter++).c_str());
    fDocumentName = name;
    // Must precede OpenPrinterDoc, which builds the job and reads this flag through _ApplyDocName.
    state.fJobPreview = state.fPreviewRequest;
    if (!OpenPrinter() || !OpenPrinterDoc()) {
        ClosePrinter();
        state.fJobPreview = false;
        return false;
    }
    // Raised only after both opens, since OpenPrinter and ClosePrinter refuse to work while it is
    // set.
    fJobFlag = true;
    fJobOwner = _CurrentKey();
    return true;
}

void V8ZPrintManager_OVAK::EndPrintingJob()
{
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    if (state.fPrinting || !fJobFlag || fJobOwner.load() != _CurrentKey())
        return;
    // Lowered first, or the three closing calls below would return at once. The job slot is freed
    // last, when the printer is already free.
    fJobFlag = false;
    ClosePrinterDoc();
    CloseBack();
    ClosePrinter();
    state.fJobPreview = false;
    fJobOwner = 0;
}

void V8ZPrintManager_OVAK::KillPrinting()
{
    if (!IsCurrentTaskPrinting())
        return;
    fJobFlag = false;
    if (fJobOwner.load() == _CurrentKey())
        fJobOwner = 0;
    // An open page is ended, not discarded; ClosePrinter then finishes the document with the pages
    // so far.
    if (fJob)
        fJob->EndPage();
    ClosePrinter();
}

void V8ZPrintManager_OVAK::CancelPrinting()
{
    if (processid() >= 0 && IsCurrentTaskPrinting())
        KillPrinting();
}

void V8ZPrintManager_OVAK::AbortCurrentPrint()
{
    if (IsPageOpened())
        KillPrinting();
}

bool V8ZPrintManager_OVAK::ResetPrintSettings()
{
    // The settings cannot be replaced while a printing job is on.
    if (fJobFlag)
        return false;
    fSettings = VRefPtr<VPrintSettings>(new VPrintSettings(), false);
    return true;
}

bool V8ZPrintManager_OVAK::UsePrintSettings(VPrintSettings* inSettings)
{
    if (inSettings == nullptr || fJobFlag)
        return false;
    fSettings = VRefPtr<VPrintSettings>(inSettings);
    return true;
}

bool V8ZPrintManager_OVAK::_EnterDialog()
{
    const int64_t me = _CurrentKey();
    // A task that already shows a dialog is refused, so dialogs do not nest. After true, the
    // caller must set fDialogOwner back to 0.
    if (fDialogOwner.load() == me || !WaitPrintDialog())
        return false;
    int64_t expected = 0;
    return fDialogOwner.compare_exchange_strong(expected, me);
}

bool V8ZPrintManager_OVAK::PrintJobDialog(VPrintSettings* ioSettings, bool inAllowPreview)
{
    // Headless, nobody can answer: the dialog is intercepted (logged) and
    // taken as cancelled. The no-dialog forms of the commands never ask.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (presenter != nullptr && presenter->IsHeadless()) {
        (void)presenter->InterceptDialog(VString("Print dialog"));
        return false;
    }
    if (!_EnterDialog())
        return false;
    // Without settings from the caller, the dialog edits the manager's own, which later jobs are
    // cloned from.
    VPrintSettings& settings = ioSettings != nullptr ? *ioSettings : *fSettings;
    if (!fSpoolerName.IsEmpty())
        settings.SetJobName(fSpoolerName);
    V8ZTaskPrinting& state = GetCurrentTaskPrinting();
    if (inAllowPreview)
        settings.SetPrintPreview(state.fPreviewRequest);
    const int32_t result = VPrintJobDialog::Run(settings, inAllowPreview);
    // Any result but cancel stores the preview choice, though only an accepted dialog answers
    // true. Without inAllowPreview the stored choice becomes false.
    if (result != kPrintDialogCancelled)
        state.fPreviewRequest = state.fJobPreview = inAllowPreview && settings.GetPrintPreview();
    fDialogOwner = 0;
    return result == kPrintDialogAccepted;
}

bool V8ZPrintManager_OVAK::PrintSettingsDialog(VPrintSettings* ioSettings)
{
    if (!_EnterDialog())
        return false;
    VPrintSettings& settings = ioSettings != nullptr ? *ioSettings : *fSettings;
    const int32_t result = VPageSetupDialog::Run(settings);
    fDialogOwner = 0;
    return result == kPrintDialogAccepted;
}

VError V8ZPrintManager_OVAK::GetLastError() const { return fLastError; }

VRefPtr<VGraphicContext> V8ZPrintManager_OVAK::RetainGraphicContext() const
{
    return fJob ? fJob->RetainGraphicContext() : VRefPtr<VGraphicContext>();
}

VRect V8ZPrintManager_OVAK::GetPaperBounds(const VPrintSettings* inSettings) const
{
    return (inSettings != nullptr ? *inSettings : GetJobSettings()).GetAdjustedPaperRect(72);
}

VRect V8ZPrintManager_OVAK::GetPageBounds(const VPrintSettings* inSettings) const
{
    return (inSettings != nullptr ? *inSettings : GetJobSettings()).GetAdjustedPageRect(72);
}

VRect V8ZPrintManager_OVAK::GetPrintAreaMargin() const
{
    VPrintRect16 r;
    // The ovak:: is needed because the member function of the same name hides the free one. The
    // result starts at 0, 0 and takes its size from the right and bottom values.
    ovak::GetPrintAreaMargin(&GetJobSettings(), r);
    return VRect{0, 0, double(r.right), double(r.bottom)};
}

void V8ZPrintManager_OVAK::DoBackGround()
{
    bool stop = fProgress && fProgress();
    if (fProgressWindow) {
        if (fJob) {
            VString message = gs(fJob->IsPageOpen() ? "AppCommonPrintingPage" : "AppCommonPrintProcessingPage",
                                 fJob->IsPageOpen() ? "Printing page" : "Processing page");
            message += VString(" ");
            message += VString(std::to_string(fJob->GetCurrentPage()).c_str());
            fProgressWindow->SetMessage(message);
        }
        // The window is asked before stop is tested, so it is polled even when the callback has
        // already asked to stop.
        stop = fProgressWindow->IsInterruptionRequested() || stop;
    }
    // A stop only marks the job as aborted; document and printer stay with their owner until the
    // closing calls.
    if (stop) {
        fCancelled = true;
        if (fJob)
            fJob->SetAborted();
    }
}

}   // namespace ovak
