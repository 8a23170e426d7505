// The PDF print job: a cairo PDF surface writing through a stream into a
// partial file beside the destination (made exclusively, so that no file
// or link already there is followed), pages sized as they begin, pages
// outside the range drawn into a context that keeps nothing, and the
// partial file renamed into place only when the document ends well.
#include "platform/graphics/VPrintJob.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

namespace ovak {

namespace {

// A context that prints and keeps only bounds: pages left out of the file,
// and the measuring of pages.
class VPrintingComputingContext : public VComputingGraphicContext {
public:
    VPrintingComputingContext() { SetPrinting(true, 1, 1); }
};


// Cairo calls this whenever it has PDF bytes to store. A short write returns an error status,
// which stays on the surface, so CloseDocument can find it later even though nothing is reported
// at the time.
cairo_status_t WriteToFile(void* inClosure, const unsigned char* inData, unsigned int inLength)
{
    std::FILE* file = static_cast<std::FILE*>(inClosure);
    if (std::fwrite(inData, 1, inLength, file) != inLength)
        return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

// The partial file shares the destination's folder, so the final rename stays on one file system
// and can replace the destination in one step. The process id separates processes and the counter
// separates jobs within one: for /tmp/report.pdf, process 812 and the first call, the result is
// /tmp/.report.pdf.partial-812-0.
std::filesystem::path PartialPathFor(const std::filesystem::path& inDestination)
{
    static std::atomic<uint32_t> counter{0};
    const std::string name = "." + inDestination.filename().string() + ".partial-" + std::to_string(::getpid()) +
                             "-" + std::to_string(counter.fetch_add(1));
    return inDestination.parent_path() / name;
}

}  // namespace

VPrintJob::VPrintJob(const VPrintSettings& inSettings) : fSettings(inSettings.Clone()) {}

VPrintJob::~VPrintJob()
{
    if (IsDocumentBegun())
        CloseDocument(false);
}

// Returns false in every case, so callers can record an error and leave in one statement. The
// settings written to are the job's own clone, so the caller's object does not see the error.
bool VPrintJob::Fail(VError inError)
{
    fLastError = inError;
    fSettings->SetLastError(inError);
    return false;
}

bool VPrintJob::BeginDocument()
{
    // Nothing clears fAborted, so an aborted job cannot begin another document; that error wins
    // over the wrong-state one.
    if (IsDocumentBegun() || fAborted)
        return Fail(fAborted ? VE_PRINT_ABORTED : VE_PRINT_WRONG_STATE);
    if (!fSettings->HasPrinter() || fSettings->GetPaper() == nullptr)
        return Fail(VE_PRINT_NO_PAPER);
    const std::filesystem::path& destination = fSettings->GetOutputPath();
    if (destination.empty() || destination.filename().empty())
        return Fail(VE_PRINT_NO_DESTINATION);

    fPartialPath = PartialPathFor(destination);
    fFile = std::fopen(fPartialPath.c_str(), "wbx");
    if (fFile == nullptr)
        return Fail(VE_PRINT_CANNOT_CREATE);
    // The adjusted rectangle grows as the scale shrinks, and multiplying by the scale undoes this,
    // so the sheet keeps its real size. At 50%, a paper 600 points wide gives an adjusted width of
    // 1200, and 1200 * 0.5 is 600 again.
    const VRect paper = fSettings->GetAdjustedPaperRect(72);
    const double scale = fSettings->GetPageScale() / 100;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(WriteToFile, fFile, paper.width * scale, paper.height * scale);
    // Cairo hands back a surface object even on failure, so the status must be asked, not the
    // pointer. The surface goes before the file it writes to.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::fclose(fFile);
        fFile = nullptr;
        std::filesystem::remove(fPartialPath);
        return Fail(VE_PRINT_CANNOT_CREATE);
    }
    // The page scale: the drawing is made in the adjusted rectangles'
    // units, the device scale brings it to the paper.
    cairo_surface_set_device_scale(surface, scale, scale);
    if (!fSettings->GetJobName().IsEmpty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, fSettings->GetJobName().ToStdString().c_str());
    // IsDocumentBegun tests fSurface, so it is set only once nothing more can fail; every earlier
    // return leaves the job not begun.
    fSurface = surface;
    fCurrentPage = 0;
    fPrintedPages = 0;
    fLastError = VE_OK;
    return true;
}

bool VPrintJob::BeginPage()
{
    if (fAborted)
        return Fail(VE_PRINT_ABORTED);
    if (!IsDocumentBegun())
        return Fail(VE_PRINT_WRONG_STATE);
    EndPage();
    ++fCurrentPage;
    fCurrentLine = 0;
    // Skipped pages still advance fCurrentPage, which keeps the range test in step with the print
    // loop. With range 2 to 3, page 1 is drawn into the computing context, and after page 2 ends
    // fCurrentPage is 2 but fPrintedPages is 1.
    if (fSupportPageRange && !fSettings->IsPageInRange(fCurrentPage)) {
        fPage = VRefPtr<VGraphicContext>(new VPrintingComputingContext(), false);
        fPageInFile = false;
        return true;
    }
    const VRect paper = fSettings->GetAdjustedPaperRect(72);
    const double scale = fSettings->GetPageScale() / 100;
    // Cairo accepts a new size only before anything is drawn on the page, so this follows EndPage
    // above and precedes the new context.
    cairo_pdf_surface_set_size(fSurface, paper.width * scale, paper.height * scale);
    VRefPtr<VPDFGraphicContext> page(new VPDFGraphicContext(fSurface), false);
    if (!page->IsValid())
        return Fail(VE_PRINT_WRITE_FAILED);
    fPage = VRefPtr<VGraphicContext>(page.Get());
    fPageInFile = true;
    return true;
}

void VPrintJob::EndPage()
{
    if (!fPage)
        return;
    // fPageInFile is true only while fPage holds a VPDFGraphicContext, which is what makes the
    // static_cast valid. A page outside the range has no sheet to emit and is not counted.
    if (fPageInFile) {
        static_cast<VPDFGraphicContext*>(fPage.Get())->EndPage();
        cairo_surface_show_page(fSurface);
        ++fPrintedPages;
    }
    fPage = nullptr;
    fPageInFile = false;
}

bool VPrintJob::EndDocument()
{
    // After Abort the surface is already gone, so the abort is reported here. After SetAborted
    // alone the document is still open, and the next test drops it.
    if (!IsDocumentBegun())
        return Fail(fAborted ? VE_PRINT_ABORTED : VE_PRINT_WRONG_STATE);
    if (fAborted) {
        CloseDocument(false);
        return Fail(VE_PRINT_ABORTED);
    }
    EndPage();
    return CloseDocument(true);
}

void VPrintJob::Abort()
{
    fAborted = true;
    if (IsDocumentBegun())
        CloseDocument(false);
    fLastError = VE_PRINT_ABORTED;
    fSettings->SetLastError(VE_PRINT_ABORTED);
}

bool VPrintJob::CloseDocument(bool inKeep)
{
    bool ok = true;
    // A page still open here belongs to a document being dropped, since EndDocument ends its page
    // first; it is neither shown nor counted.
    if (fPage) {
        if (fPageInFile)
            static_cast<VPDFGraphicContext*>(fPage.Get())->EndPage();
        fPage = nullptr;
        fPageInFile = false;
    }
    // Finishing makes cairo write the rest of the PDF through WriteToFile, so the file must still
    // be open, and the status is read after this but before the surface is destroyed.
    cairo_surface_finish(fSurface);
    const bool written = cairo_surface_status(fSurface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(fSurface);
    fSurface = nullptr;
    // Closing flushes the stdio buffer, so a full disk may show only in this result.
    const bool closed = std::fclose(fFile) == 0;
    fFile = nullptr;
    std::error_code ignored;
    // Clearing inKeep sends a failed document to the branch that removes the partial file.
    if (inKeep && (!written || !closed)) {
        ok = Fail(VE_PRINT_WRITE_FAILED);
        inKeep = false;
    }
    // A document without a printed page writes no file.
    if (inKeep && fPrintedPages > 0) {
        std::error_code error;
        std::filesystem::rename(fPartialPath, fSettings->GetOutputPath(), error);
        if (error) {
            ok = Fail(VE_PRINT_WRITE_FAILED);
            std::filesystem::remove(fPartialPath, ignored);
        }
    } else {
        std::filesystem::remove(fPartialPath, ignored);
    }
    fPartialPath.clear();
    return ok;
}

VRefPtr<VComputingGraphicContext> VPrintJob::CreateComputingContextForMetrics() const
{
    return VRefPtr<VComputingGraphicContext>(new VPrintingComputingContext(), false);
}

VGraphicContext* VPrintJob::GetGraphicContext() const
{
    return fPage.Get();
}

VRefPtr<VGraphicContext> VPrintJob::RetainGraphicContext() const
{
    return fPage;
}

}  // namespace ovak
