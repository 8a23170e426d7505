// The print manager over one PDF print job.
#include "forms/printing/V8ZPrintManager_OVAK.h"

#include <cstdlib>
#include <system_error>

#include "platform/graphics/VPrintDialogs.h"

namespace ovak {

namespace {

std::filesystem::path pm_UserCacheFolder()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::filesystem::path(cache) / "8Z";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "8Z";
    return std::filesystem::temp_directory_path();
}

// A document name as a file name: no folder separators, not empty.
std::string pm_FileName(const VString& inName)
{
    std::string name = inName.ToStdString();
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "print";
    return name + ".pdf";
}

}   // namespace

V8ZPrintManager_OVAK& V8ZPrintManager_OVAK::Get()
{
    static V8ZPrintManager_OVAK sManager;
    return sManager;
}

V8ZPrintManager_OVAK::V8ZPrintManager_OVAK() : fSettings(new VPrintSettings(), false) {}

bool V8ZPrintManager_OVAK::OpenPrinter()
{
    if (fJob)
        return false;
    fLastError = VE_OK;
    VRefPtr<VPrintSettings> settings = fSettings->Clone();
    if (!fDocumentName.IsEmpty())
        settings->SetJobName(fDocumentName);
    if (settings->GetOutputPath().empty()) {
        std::filesystem::path folder = fDefaultFolder.empty() ? pm_UserCacheFolder() : fDefaultFolder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        settings->SetOutputPath(folder / pm_FileName(fDocumentName));
    }
    if (!settings->HasPrinter() || settings->GetPaper() == nullptr) {
        fLastError = VE_PRINT_NO_PAPER;
        return false;
    }
    fOutputPath = settings->GetOutputPath();
    fJob = VRefPtr<VPrintJob>(new VPrintJob(*settings), false);
    fJob->SetSupportPageRange(true);
    return true;
}

void V8ZPrintManager_OVAK::ClosePrinter()
{
    if (!fJob)
        return;
    ClosePrinterDoc();
    fLastPrintedPages = fJob->GetPrintedPageCount();
    fJob = nullptr;
    fFailAtPage = 0;
}

bool V8ZPrintManager_OVAK::OpenDocPage()
{
    if (!fJob)
        return false;
    if (!fJob->IsDocumentBegun() && !fJob->BeginDocument()) {
        fLastError = fJob->GetLastError();
        return false;
    }
    if (fFailAtPage > 0 && fJob->GetCurrentPage() + 1 >= fFailAtPage) {
        fLastError = VE_PRINT_WRITE_FAILED;
        return false;
    }
    if (!fJob->BeginPage()) {
        fLastError = fJob->GetLastError();
        return false;
    }
    return true;
}

void V8ZPrintManager_OVAK::CloseDocPage()
{
    if (fJob)
        fJob->EndPage();
}

void V8ZPrintManager_OVAK::ClosePrinterDoc()
{
    if (!fJob || !fJob->IsDocumentBegun())
        return;
    // A cancelled run still gives the pages printed so far.
    fLastPrintedPages = fJob->GetPrintedPageCount() + (fJob->IsPageOpen() ? 1 : 0);
    if (!fJob->EndDocument() && fLastError == VE_OK && fJob->GetLastError() != VE_PRINT_ABORTED)
        fLastError = fJob->GetLastError();
}

bool V8ZPrintManager_OVAK::PrintJobDialog(VPrintSettings* ioSettings, bool inAllowPreview)
{
    VPrintSettings& settings = ioSettings != nullptr ? *ioSettings : *fSettings;
    return VPrintJobDialog::Run(settings, inAllowPreview) == kPrintDialogAccepted;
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

void V8ZPrintManager_OVAK::DoBackGround()
{
    if (fProgress && fProgress())
        fCancelled = true;
}

}   // namespace ovak
