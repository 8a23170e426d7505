// The print manager: the application's one print job into PDF, its current
// print settings, the printing progress and the global cancel flag of a
// print run. A process opens the printer, opens and closes pages (the first
// page begins the document), draws through the page's graphic context and
// closes the printer, which writes the file. The vertical position a run
// has reached on the page (the current line) is kept here. Headless, the
// printing progress is a turn given to the run between areas; a test or a
// user interface may install what answers it (cancel or go on).
// Thread rule: one object for the application; the process that opened
// the printer drives it until it closes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintJob.h"
#include "platform/graphics/VPrintSettings.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZPrintManager_OVAK {
public:
    static V8ZPrintManager_OVAK& Get();

    // The current print settings (what the next job prints with).
    VPrintSettings& GetPrintSettings() { return *fSettings; }
    void SetPrintSettings(const VPrintSettings& inSettings) { *fSettings = inSettings; }

    // Makes the job from the current settings. Without an output file, the
    // job writes "<document name>.pdf" into the default folder. False when
    // a job is already open or the settings have no printer or paper.
    bool OpenPrinter();
    // Ends the document (the file is written unless the run was cancelled)
    // and drops the job.
    void ClosePrinter();
    // Opens a page, beginning the document first when needed.
    bool OpenDocPage();
    void CloseDocPage();
    void ClosePrinterDoc();
    // Closes the printing progress.
    void CloseBack() {}
    // The print dialog on the settings (the current ones when null); false
    // when cancelled or answered with values that do not fit.
    bool PrintJobDialog(VPrintSettings* ioSettings, bool inAllowPreview);

    void SetDocumentName(const VString& inName) { fDocumentName = inName; }
    const VString& GetDocumentName() const { return fDocumentName; }
    bool IsPrinterOpen() const { return bool(fJob); }
    bool IsPageOpened() const { return fJob && fJob->IsPageOpen(); }
    // Whether a job opened by a process itself is running (its print
    // commands then show no dialog and keep the current settings).
    bool IsCurrentTaskPrinting() const { return fJobOpenedByProcess; }
    void SetJobOpenedByProcess(bool inOpened) { fJobOpenedByProcess = inOpened; }
    // The last printer error: 0 when none.
    VError GetLastError() const;
    void ClearLastError() { fLastError = VE_OK; }
    int32_t GetCurrentPage() const { return fJob ? fJob->GetCurrentPage() : 0; }
    int32_t GetPrintedPageCount() const { return fJob ? fJob->GetPrintedPageCount() : fLastPrintedPages; }
    // The settings of the open job, else the current ones.
    const VPrintSettings& GetJobSettings() const { return fJob ? fJob->GetSettings() : *fSettings; }
    VRefPtr<VGraphicContext> RetainGraphicContext() const;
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

    // The global cancel flag of the print run.
    bool IsCancelled() const { return fCancelled; }
    void SetCancelled(bool inCancelled) { fCancelled = inCancelled; }
    // A turn of the printing progress: sets the cancel flag when whoever
    // answers the progress cancels the job.
    void DoBackGround();
    using ProgressHook = std::function<bool()>;   // true: cancel
    void SetProgressHook(ProgressHook inHook) { fProgress = std::move(inHook); }
    // For tests: the next page that cannot be opened or drawn on fails with
    // a printer error.
    void FailAtPage(int32_t inPage) { fFailAtPage = inPage; }

private:
    V8ZPrintManager_OVAK();

    VRefPtr<VPrintSettings> fSettings;
    VRefPtr<VPrintJob> fJob;
    VString fDocumentName;
    std::filesystem::path fOutputPath;
    std::filesystem::path fDefaultFolder;
    VError fLastError = VE_OK;
    int32_t fLastPrintedPages = 0;
    int32_t fFailAtPage = 0;
    bool fJobOpenedByProcess = false;
    bool fCancelled = false;
    ProgressHook fProgress;
};

// The printing progress functions of the forms.
inline void DoBackGround() { V8ZPrintManager_OVAK::Get().DoBackGround(); }
inline int32_t GetCurrentLine() { return V8ZPrintManager_OVAK::Get().GetCurrentLine(); }
inline void SetCurrentLine(int32_t inLine) { V8ZPrintManager_OVAK::Get().SetCurrentLine(inLine); }
inline void IncCurrentLine(int32_t inBy) { V8ZPrintManager_OVAK::Get().IncCurrentLine(inBy); }
inline void DecCurrentLine(int32_t inBy) { V8ZPrintManager_OVAK::Get().DecCurrentLine(inBy); }

}   // namespace ovak
