// The print manager: the application's one print job into PDF, its current
// print settings, the printing progress and the global cancel flag of a
// print run. A process opens the printer, opens and closes pages (the first
// page begins the document), draws through the page's graphic context and
// closes the printer, which writes the file. The vertical position a run
// has reached on the page (the current line) is kept here. Headless, the
// printing progress is a turn given to the run between areas; a test or a
// user interface may install what answers it (cancel or go on).
// The printer, a printing job and the print dialogs belong to one process
// at a time; another process that needs one waits (sleeping through the
// scheduler) with a progress message naming the owner, and goes on once it
// is freed, or once its owner ended without freeing it.
// Thread rule: one object for the application; the process that owns the
// printer drives the job until it closes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/core/VError.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZPrintManager_OVAK {
public:
    static V8ZPrintManager_OVAK& Get();

    // The current print settings (what the next job prints with).
    VPrintSettings& GetPrintSettings() { return *fSettings; }
    void SetPrintSettings(const VPrintSettings& inSettings) { *fSettings = inSettings; }
    VRefPtr<VPrintSettings> CopyPrintSettings() const { return fSettings->Clone(); }
    // While no printing job is open, the settings replace the current ones;
    // false for none or during a job.
    bool UsePrintSettings(VPrintSettings* inSettings);
    // Gives the current settings their default values (the printer's
    // paper and margins, one copy, every page, to the printer); false,
    // nothing changed, during a printing job.
    bool ResetPrintSettings();
    // The current settings print every page.
    void ResetPageRange() { fSettings->SetPageRange(1, VPrintSettings::kLastPage); }

    // The printer belongs to one process at a time. OpenPrinter waits while
    // another process owns it; true when the calling process took it now
    // (false during a printing job, when it owned it already, or when the
    // wait ended without the printer: the task is dying or the application
    // quits).
    bool OpenPrinter();
    // Wait while another process owns the printer, the printing job or the
    // print dialogs; false when the wait ended without it being freed.
    bool WaitPrintingTask() { return _WaitForOwner(fPrinterOwner); }
    bool WaitPrintingJob() { return _WaitForOwner(fJobOwner); }
    bool WaitPrintDialog() { return _WaitForOwner(fDialogOwner); }
    // Frees the printer when the calling process owns it, ending its open
    // document first (the file is written unless the run was stopped).
    // Nothing during a printing job.
    void ClosePrinter();
    // The document of the calling process: begun on the first page when
    // not before. False when no document could be begun (the error is on
    // the task's error stack).
    bool OpenPrinterDoc();
    void ClosePrinterDoc();
    // Opens a page, taking the printer first when it is free (waiting for
    // it when another process owns it) and beginning the document. False
    // when no page could be opened.
    bool OpenDocPage();
    void CloseDocPage();
    bool IsPageOpened() const { return fJob && fJob->IsPageOpen(); }
    bool IsPageClosed() const { return !IsPageOpened(); }
    // Closes the printing progress window (nothing during a printing job).
    void CloseBack();
    // The progress window of the job under way (null when none shows: no
    // job, or the user's "print_progress" preference is off). Its stop
    // request stops the printing at the next progress turn.
    VProgressIndicator* GetProgressIndicator() const { return fProgressWindow.Get(); }

    // A printing job: every printing of the process goes into one
    // document until EndPrintingJob. False while a printed form's events
    // run.
    bool StartPrintingJob();
    void EndPrintingJob();
    bool IsPrintingJobOpen() const { return fJobFlag; }
    // Stops what the calling process prints: its page, document and the
    // printer are closed; its language error code stays unless the kill made
    // one.
    void KillPrinting();
    void CancelPrinting();
    void AbortCurrentPrint();

    // The print dialog and the page set-up dialog on the settings (the
    // current ones when null), one at a time: a process waits while another
    // shows one; false when cancelled, answered with values that do not fit,
    // or asked for while the process's own dialog is open.
    bool PrintJobDialog(VPrintSettings* ioSettings, bool inAllowPreview);
    bool PrintSettingsDialog(VPrintSettings* ioSettings);

    // The name of the next document (emptied when used) and the spooler
    // name, which names every document and the print dialog while set.
    void SetDocumentName(const VString& inName) { fDocumentName = inName; }
    const VString& GetDocumentName() const { return fDocumentName; }
    void SetSpoolerName(const VString& inName) { fSpoolerName = inName; }
    const VString& GetSpoolerName() const { return fSpoolerName; }
    // Whether the calling process owns the printer (its print commands then
    // show no dialog and keep the current settings).
    bool IsCurrentTaskPrinting() const;
    bool IsPrinterOpen() const { return IsCurrentTaskPrinting(); }
    // Whether no process owns the printer.
    bool IsPrinterFree() const { return fPrinterOwner.load() == 0; }
    // The message of the printer wait under way ("" when none waits).
    VString GetWaitMessage() const;
    // The last printer error: 0 when none.
    [[nodiscard]] VError GetLastError() const;
    void ClearLastError() { fLastError = VE_OK; }
    bool IsAborted() const { return fJob && fJob->IsAborted(); }
    void SetAbortPrintError()
    {
        if (fJob)
            fJob->SetAborted();
    }
    int32_t GetCurrentPage() const { return fJob ? fJob->GetCurrentPage() : 0; }
    int32_t GetPrintedPageCount() const { return fJob ? fJob->GetPrintedPageCount() : fLastPrintedPages; }
    // The settings of the open job, else the current ones.
    const VPrintSettings& GetJobSettings() const { return fJob ? fJob->GetSettings() : *fSettings; }
    VRefPtr<VGraphicContext> RetainGraphicContext() const;
    VRefPtr<VPrintJob> RetainPrintJob() const { return fJob; }
    // The file the last job wrote (or writes).
    const std::filesystem::path& GetOutputPath() const { return fOutputPath; }
    // Where jobs without a file write theirs (the user's cache folder by
    // default).
    void SetDefaultFolder(const std::filesystem::path& inFolder) { fDefaultFolder = inFolder; }

    // The current line of the job (0 without job).
    int32_t GetCurrentLine() const { return fJob ? fJob->GetCurrentLine() : 0; }
    void SetCurrentLine(int32_t inLine)
    {
        if (fJob)
            fJob->SetCurrentLine(inLine);
    }
    void IncCurrentLine(int32_t inBy) { SetCurrentLine(GetCurrentLine() + inBy); }
    void DecCurrentLine(int32_t inBy) { SetCurrentLine(GetCurrentLine() - inBy); }

    // The paper and the printable part of it at 72 dots per inch, in the
    // drawing units of the settings (the current ones when null).
    VRect GetPaperBounds(const VPrintSettings* inSettings = nullptr) const;
    VRect GetPageBounds(const VPrintSettings* inSettings = nullptr) const;
    // The size of the printable area of the job (else of the current
    // settings) within the process's print margins, at 0,0.
    VRect GetPrintAreaMargin() const;

    // A form prints through Print form: one at a time in the application.
    bool BeginFormPrinting()
    {
        bool expected = false;
        return fFormPrinting.compare_exchange_strong(expected, true);
    }
    void EndFormPrinting() { fFormPrinting = false; }
    bool IsFormPrinting() const { return fFormPrinting.load(); }
    // Print option 16, kept for the methods that read it.
    bool GetOption16() const { return fOption16; }
    void SetOption16(bool inOn) { fOption16 = inOn; }

    // The global cancel flag of the print run.
    bool IsCancelled() const { return fCancelled; }
    void SetCancelled(bool inCancelled) { fCancelled = inCancelled; }
    // A turn of the printing progress: the page number goes to the progress
    // window; when the user stops it (or whoever answers the progress hook
    // does), the cancel flag and the job's abort flag are set.
    void DoBackGround();
    using ProgressHook = std::function<bool()>;   // true: cancel
    void SetProgressHook(ProgressHook inHook) { fProgress = std::move(inHook); }
    // For tests: the next page that cannot be opened or drawn on fails with
    // a printer error.
    void FailAtPage(int32_t inPage) { fFailAtPage = inPage; }

private:
    V8ZPrintManager_OVAK();

    // Owners are kept as keys: 0 free, a language process by its unique ID
    // (a number of an ended process may be given again), the main task -2,
    // a task outside processes -1.
    static int64_t _CurrentKey();
    // Waits while the owner is another process; a process that ended while
    // owning frees what it held. False when the wait ended without the
    // owner freeing it.
    bool _WaitForOwner(std::atomic<int64_t>& inOwner);
    void _ReleaseDeadOwner(std::atomic<int64_t>& inOwner);
    void _ApplyDocName(VPrintSettings& ioSettings);
    bool _MakeJob();
    void _InitBackGround();
    void _CloseDoc();
    // Takes the dialog for the calling process (waiting for another's);
    // false when it cannot.
    bool _EnterDialog();

    VRefPtr<VPrintSettings> fSettings;
    VRefPtr<VPrintJob> fJob;
    VString fDocumentName;
    VString fSpoolerName;
    std::filesystem::path fOutputPath;
    std::filesystem::path fDefaultFolder;
    VError fLastError = VE_OK;
    int32_t fLastPrintedPages = 0;
    int32_t fFailAtPage = 0;
    std::atomic<int64_t> fPrinterOwner{0};
    std::atomic<int64_t> fJobOwner{0};
    std::atomic<int64_t> fDialogOwner{0};
    bool fJobFlag = false;
    int32_t fJobCounter = 0;
    bool fCancelled = false;
    bool fOption16 = false;
    std::atomic<bool> fFormPrinting{false};
    ProgressHook fProgress;
    VRefPtr<VProgressIndicator> fProgressWindow;
    mutable std::mutex fWaitLock;
    VString fWaitMessage;
};

// Opens the printer for a block when the calling process does not own it
// already, and closes it at the end of the block when it opened it.
class StOpenPrinter {
public:
    StOpenPrinter() : fOpened(V8ZPrintManager_OVAK::Get().OpenPrinter()) {}
    ~StOpenPrinter()
    {
        if (fOpened)
            V8ZPrintManager_OVAK::Get().ClosePrinter();
    }
    StOpenPrinter(const StOpenPrinter&) = delete;
    StOpenPrinter& operator=(const StOpenPrinter&) = delete;
    bool OwnsOpening() const { return fOpened; }

private:
    bool fOpened;
};

// The printing progress functions of the forms.
inline void DoBackGround() { V8ZPrintManager_OVAK::Get().DoBackGround(); }
inline int32_t GetCurrentLine() { return V8ZPrintManager_OVAK::Get().GetCurrentLine(); }
inline void SetCurrentLine(int32_t inLine) { V8ZPrintManager_OVAK::Get().SetCurrentLine(inLine); }
inline void IncCurrentLine(int32_t inBy) { V8ZPrintManager_OVAK::Get().IncCurrentLine(inBy); }
inline void DecCurrentLine(int32_t inBy) { V8ZPrintManager_OVAK::Get().DecCurrentLine(inBy); }

}   // namespace ovak
