// Print settings: the printer, the paper and its orientation, the page
// scale (percent), the copies, the page range, the page margins, the job
// name, the preview wish and the PDF file the job writes; the paper and
// page rectangles adjusted to a resolution and the scale.
// Thread rule: counted; one task changes them at a time (a job takes a
// copy of its own).
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrinter.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Where a job goes and how its sheets come out. Every destination of this
// platform ends in a PDF file: 0 the printer (a file in the user's cache
// folder), 1 and 2 the file of the output path; the others are kept as
// chosen. Duplex: 0 one side, 1 long-edge binding, 2 short-edge binding.
struct VPrintOutputOptions {
    int32_t fDestination = 0;
    int32_t fDuplex = 0;
    int32_t fMaxPages = 0;   // 0: no limit chosen
    bool operator==(const VPrintOutputOptions&) const = default;
};

class VPrintSettings : public VObject, public IRefCountable {
public:
    // The last page of a range that goes to the end of the document.
    static constexpr int32_t kLastPage = -1;
    static constexpr double kMinScale = 1;      // percent
    static constexpr double kMaxScale = 1000;
    static constexpr int32_t kMaxCopies = 9999;

    // The system's default printer and its default paper, portrait, 100%,
    // one copy, all pages, the printer's default margins.
    VPrintSettings();
    VPrintSettings(const VPrintSettings& inOther);
    VPrintSettings& operator=(const VPrintSettings& inOther);
    VRefPtr<VPrintSettings> Clone() const;

    // A null printer keeps the settings without one (nothing can be
    // printed with them: see HasPrinter).
    void SetVPrinter(VPrinter* inPrinter);
    VPrinter* GetVPrinter() const { return fPrinter.Get(); }
    bool HasPrinter() const { return fPrinter.Get() != nullptr; }

    // A null paper changes nothing. A custom paper with margins brings
    // them as the page margins.
    void SetPaper(VPaper* inPaper);
    VPaper* GetPaper() const { return fPaper.Get(); }

    void SetPageOrientation(EPrintOrientation inOrientation) { fOrientation = inOrientation; }
    EPrintOrientation GetPageOrientation() const { return fOrientation; }

    // Percent, kept within kMinScale..kMaxScale; a value that is not a
    // finite number is ignored.
    void SetPageScale(double inPercent);
    double GetPageScale() const { return fScale; }

    // At least 1, at most kMaxCopies.
    void SetCopies(int32_t inCopies);
    int32_t GetCopies() const { return fCopies; }

    // From page inFirst (at least 1) to inLast (kLastPage or below 1 for
    // the end of the document; a last page before the first becomes it).
    void SetPageRange(int32_t inFirst, int32_t inLast);
    void GetPageRange(int32_t& outFirst, int32_t& outLast) const
    {
        outFirst = fFirstPage;
        outLast = fLastPage;
    }
    bool IsPageInRange(int32_t inPage) const
    {
        return inPage >= fFirstPage && (fLastPage == kLastPage || inPage <= fLastPage);
    }

    // Points, each side as the page is oriented; negative or non-finite
    // margins count as 0.
    void SetMargins(const VPrintMargins& inMargins);
    const VPrintMargins& GetMargins() const { return fMargins; }

    void SetJobName(const VString& inName) { fJobName = inName; }
    const VString& GetJobName() const { return fJobName; }
    // The wish for a preview: kept for the caller; the PDF is the output.
    void SetPrintPreview(bool inPreview) { fPreview = inPreview; }
    bool GetPrintPreview() const { return fPreview; }

    // The PDF file a job writes (empty: none chosen yet).
    void SetOutputPath(const std::filesystem::path& inPath) { fOutputPath = inPath; }
    const std::filesystem::path& GetOutputPath() const { return fOutputPath; }

    void SetOutputOptions(const VPrintOutputOptions& inOptions) { fOutput = inOptions; }
    const VPrintOutputOptions& GetOutputOptions() const { return fOutput; }

    // The whole paper and the page within the margins, as oriented, in dots
    // of the resolution (72: points) of the scaled drawing: a scale of 50%
    // doubles them. Their origin is the paper's top left corner. Empty
    // without a paper; a resolution that is not positive counts as 72.
    VRect GetAdjustedPaperRect(double inResolution = 72) const;
    VRect GetAdjustedPageRect(double inResolution = 72) const;

    // The last error of printing with these settings (VE_OK when none).
    [[nodiscard]] VError GetLastError() const { return fLastError; }
    void SetLastError(VError inError) { fLastError = inError; }

private:
    double AdjustFactor(double inResolution) const;

    VRefPtr<VPrinter> fPrinter;
    VRefPtr<VPaper> fPaper;
    EPrintOrientation fOrientation = EPrintOrientation::kPortrait;
    double fScale = 100;
    int32_t fCopies = 1;
    int32_t fFirstPage = 1;
    int32_t fLastPage = kLastPage;
    VPrintMargins fMargins;
    VString fJobName;
    bool fPreview = false;
    std::filesystem::path fOutputPath;
    VPrintOutputOptions fOutput;
    VError fLastError = VE_OK;
};

}  // namespace ovak
