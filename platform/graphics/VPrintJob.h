// A print job into a PDF file: begins a document (the file named by the
// settings), begins and ends pages (each sized from the paper and the
// orientation current when it begins), gives a graphic context per page
// that "is printing", and ends or aborts the document. The file is written
// beside its destination and takes its place only when the document ends
// well: an aborted or failed job leaves the destination as it was.
// The PDF holds each page once: copies are for whoever prints the file.
// The job also carries what print loops keep on it: the current line and
// page, the abort flag and the last error.
// Thread rule: counted; one task drives a job at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/detail/VPDFGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/core/VRefPtr.h"

struct _cairo_surface;

namespace ovak {

constexpr OsType kCOMPONENT_PRINTING = FourCC("PRNT");
constexpr VError VE_PRINT_NO_DESTINATION = MakeError(kCOMPONENT_PRINTING, 1);   // no file chosen
constexpr VError VE_PRINT_CANNOT_CREATE = MakeError(kCOMPONENT_PRINTING, 2);    // the file cannot be made
constexpr VError VE_PRINT_WRONG_STATE = MakeError(kCOMPONENT_PRINTING, 3);      // e.g. a page outside a document
constexpr VError VE_PRINT_NO_PAPER = MakeError(kCOMPONENT_PRINTING, 4);         // no printer or paper
constexpr VError VE_PRINT_ABORTED = MakeError(kCOMPONENT_PRINTING, 5);
constexpr VError VE_PRINT_WRITE_FAILED = MakeError(kCOMPONENT_PRINTING, 6);


class VPrintJob : public VObject, public IRefCountable {
public:
    // The job works on a copy of the settings.
    explicit VPrintJob(const VPrintSettings& inSettings);
    ~VPrintJob() override;   // a document still open is aborted
    VPrintJob(const VPrintJob&) = delete;
    VPrintJob& operator=(const VPrintJob&) = delete;

    const VPrintSettings& GetSettings() const { return *fSettings; }

    // False (with the last error) when a document is already begun, the
    // settings have no printer, paper or file, or the file cannot be made.
    [[nodiscard]] bool BeginDocument();
    // A new page; an open page is ended first. False outside a document,
    // after an abort, or when the page cannot be made.
    [[nodiscard]] bool BeginPage();
    // Ends the open page (nothing when none is open).
    void EndPage();
    // Ends an open page and the document, and puts the file in place.
    // False (the destination untouched) when no document is begun, after
    // an abort, or when the file cannot be written.
    [[nodiscard]] bool EndDocument();
    // Stops the job: the document is dropped and no file is written.
    void Abort();

    // The graphic context of the open page; null when no page is open.
    VGraphicContext* GetGraphicContext() const;
    VRefPtr<VGraphicContext> RetainGraphicContext() const;

    // A context that prints and draws nothing, for measuring pages before
    // they are printed (the caller holds the reference given).
    VRefPtr<VComputingGraphicContext> CreateComputingContextForMetrics() const;

    // With page ranges supported, pages outside the settings' range are
    // drawn into a context that keeps nothing, and left out of the file.
    void SetSupportPageRange(bool inSupport) { fSupportPageRange = inSupport; }
    bool GetSupportPageRange() const { return fSupportPageRange; }

    // The orientation of the pages begun from now on.
    void SetOrientation(EPrintOrientation inOrientation) { fSettings->SetPageOrientation(inOrientation); }
    EPrintOrientation GetOrientation() const { return fSettings->GetPageOrientation(); }

    bool IsDocumentBegun() const { return fSurface != nullptr; }
    bool IsPageOpen() const { return fPage.Get() != nullptr; }
    // The number of the page begun last (from 1; 0 before the first), and
    // how many pages went into the file.
    int32_t GetCurrentPage() const { return fCurrentPage; }
    int32_t GetPrintedPageCount() const { return fPrintedPages; }

    // The vertical position a print loop has reached on the page.
    void SetCurrentLine(int32_t inLine) { fCurrentLine = inLine; }
    int32_t GetCurrentLine() const { return fCurrentLine; }

    // The abort flag: set by Abort, or by a caller that wants the loop to
    // stop (the document is then dropped at EndDocument).
    void SetAborted() { fAborted = true; }
    bool IsAborted() const { return fAborted; }
    [[nodiscard]] VError GetLastError() const { return fLastError; }

private:
    bool Fail(VError inError);
    // False when a document to keep could not be written.
    bool CloseDocument(bool inKeep);

    VRefPtr<VPrintSettings> fSettings;
    _cairo_surface* fSurface = nullptr;
    std::FILE* fFile = nullptr;
    std::filesystem::path fPartialPath;
    VRefPtr<VGraphicContext> fPage;
    bool fPageInFile = false;
    bool fSupportPageRange = false;
    bool fAborted = false;
    int32_t fCurrentPage = 0;
    int32_t fPrintedPages = 0;
    int32_t fCurrentLine = 0;
    VError fLastError = VE_OK;
};

}  // namespace ovak
