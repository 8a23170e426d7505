// The page commands on styled documents: get page count (1412), print
// (1343) to the print manager's PDF printer, and page setup (1358), which
// copies the document's page size and orientation into the print
// settings. Pages are laid out in page mode with the page numbers and the
// other expressions computed (through the formula command filter) as they
// print.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrinter.h"
#include "platform/gui/VWriteComponent.h"
#include "platform/text/VDocTextLayout.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Raised while the process prints outside a printing job.
constexpr int32_t kWritePrintBusy = 1009;
// Pages up to this number when a range gives no end.
constexpr int32_t kWritePrintLastPage = 1000000;

// The layout of a target for printing or counting: the whole document's,
// in page mode, computing its expressions through the filter.
VRefPtr<VDocTextLayout> WritePrintLayout(IDocText& inText, VDBLanguageContext* inContext)
{
    VRefPtr<VDocTextLayout> layout(inText.RetainLayout(), false);
    layout->SetLayoutPageMode(kLayoutPageMode_Page);
    layout->SetEvaluator(WriteMakeEvaluator(inContext));
    return layout;
}

int32_t WritePrintRound(double inPoints) { return int32_t(std::floor(inPoints + 0.5)); }

}   // namespace

// Prints the pages of a document, or those a range of it lies on, to the
// print manager's printer: each page in its section's orientation, within
// the settings' page range. False with the error on the task's stack when
// the printer document could not be opened.
bool WritePrint(VDBLanguageContext* inContext, IWriteIntf* inTarget, uint32_t inFlags)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    const bool inJob = manager.IsPrintingJobOpen();
    if (manager.IsCurrentTaskPrinting() && !inJob)
        return true;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget, text, true, false);
    if (text == nullptr)
        return true;
    // A range or a section prints the pages its characters lie on.
    int32_t rangeStart = 0;
    int32_t rangeEnd = -1;
    const bool limited = (inTarget->IsRange() || inTarget->IsSection()) && inTarget->IsInBody();
    if (limited)
        inTarget->GetBounds(rangeStart, rangeEnd);
    VRefPtr<VDocTextLayout> layout = WritePrintLayout(*text, inContext);
    layout->SetShowHeaders((inFlags & kWritePrint_HideHeaders) == 0);
    layout->SetShowFooters((inFlags & kWritePrint_HideFooters) == 0);
    layout->SetShowBackgrounds((inFlags & kWritePrint_HideBackgrounds) == 0);
    layout->SetComputeExpressions((inFlags & kWritePrint_KeepExpressions) == 0);
    if ((inFlags & kWritePrint_KeepExpressions) != 0)
        layout->SetEvaluator(nullptr);

    const VPrintSettings& settings = manager.GetPrintSettings();
    VPaper* paper = settings.GetPaper();
    if (!settings.HasPrinter() || paper == nullptr)
        return true;
    VRefPtr<VPrintJob> openJob = inJob ? manager.RetainPrintJob() : VRefPtr<VPrintJob>();
    const EPrintOrientation orientation = openJob ? openJob->GetOrientation() : settings.GetPageOrientation();
    layout->SetDefaultLandscape(orientation == EPrintOrientation::kLandscape);
    // The paper's size, in whole points, holds over the page's when they
    // differ by a point or more.
    const int32_t paperWidth = WritePrintRound(paper->GetWidth(EPaperUnit::kPoints));
    const int32_t paperHeight = WritePrintRound(paper->GetHeight(EPaperUnit::kPoints));
    if (paperWidth != 0 && paperHeight != 0) {
        double width = layout->GetPageWidth();
        double height = layout->GetPageHeight();
        if (std::abs(paperWidth - WritePrintRound(width)) >= 1)
            width = paperWidth;
        if (std::abs(paperHeight - WritePrintRound(height)) >= 1)
            height = paperHeight;
        if (width != layout->GetPageWidth() || height != layout->GetPageHeight())
            layout->SetPageSize(width, height);
    }

    int32_t first = 1;
    int32_t last = kWritePrintLastPage;
    if (!inJob) {
        settings.GetPageRange(first, last);
        if (last < 1 || last == VPrintSettings::kLastPage)
            last = kWritePrintLastPage;
    }
    const bool opened = manager.OpenPrinter();
    if (inJob && manager.IsPageOpened())
        manager.CloseDocPage();
    if (!manager.OpenPrinterDoc()) {
        if (opened)
            manager.ClosePrinter();
        return false;
    }
    // The pages of the range, within the count.
    const int32_t count = layout->GetPageCount();
    int32_t rangeFirst = 1;
    int32_t rangeLast = count;
    if (limited)
        layout->GetPageRangeFromCharRange(rangeStart, rangeEnd, rangeFirst, rangeLast);
    rangeLast = std::min(rangeLast, count);
    first = std::clamp(first, rangeFirst, std::max(rangeFirst, rangeLast));
    last = std::clamp(last, rangeFirst, std::max(rangeFirst, rangeLast));

    VRefPtr<VPrintJob> job = manager.RetainPrintJob();
    const EPrintOrientation jobOrientation = job ? job->GetOrientation() : orientation;
    // The range is applied here by the document's page numbers: the job
    // would count its own pages from the first one printed.
    const bool jobRange = job && job->GetSupportPageRange();
    if (job)
        job->SetSupportPageRange(false);
    for (int32_t page = first; job && page <= last; ++page) {
        ePageSection kind = kPageSection_All;
        const EPrintOrientation wanted = layout->GetPageOrientation(layout->GetPageSection(page, kind)) == 1
                                             ? EPrintOrientation::kLandscape
                                             : EPrintOrientation::kPortrait;
        if (job->GetOrientation() != wanted)
            job->SetOrientation(wanted);
        if (!manager.OpenDocPage())
            break;
        VRefPtr<VGraphicContext> context = manager.RetainGraphicContext();
        if (context) {
            bool antialiased = true;
            uint32_t flags = 0;
            const bool hard = WriteNoAntialiasBegin(*context, antialiased, flags);
            // The page is drawn from the paper's corner: its margins are
            // the layout's own.
            context->SaveContext();
            layout->DrawPage(*context, page, {0, 0});
            (void)context->RestoreContext();   // balanced with the save above
            if (hard)
                WriteNoAntialiasEnd(*context, antialiased, flags);
        }
        manager.CloseDocPage();
    }
    if (job) {
        job->SetSupportPageRange(jobRange);
        if (inJob)
            job->SetOrientation(jobOrientation);
    }
    manager.ClosePrinterDoc();
    manager.CloseBack();
    if (opened)
        manager.ClosePrinter();
    return true;
}

bool WriteNoAntialiasBegin(VGraphicContext& ioContext, bool& outWasAntialiased, uint32_t& outOldFlags)
{
    outWasAntialiased = true;
    outOldFlags = 0;
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    if (!component || !component->IsNoAntialiasPrinting())
        return false;
    outWasAntialiased = ioContext.IsAntialiasingEnabled();
    ioContext.DisableAntialiasing();
    outOldFlags = ioContext.GetTextRenderingMode();
    ioContext.SetTextRenderingMode(
        (outOldFlags & ~uint32_t(kTextRenderingSubpixel | kTextRenderingNoAntialias | kTextRenderingGrayscale)) |
        kTextRenderingNoAntialias);
    return true;
}

void WriteNoAntialiasEnd(VGraphicContext& ioContext, bool inWasAntialiased, uint32_t inOldFlags)
{
    ioContext.SetTextRenderingMode(inOldFlags);
    ioContext.SetAntialiasing(inWasAntialiased);
}

// Copies a document's page size and section 1's orientation into the
// print settings: the printer's paper of that size, or a custom paper named
// by its two CSS dimensions. Nothing while the process prints.
void WritePageSetup(IWriteIntf* inTarget)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    if (manager.IsCurrentTaskPrinting() || manager.IsPrintingJobOpen())
        return;
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(inTarget, text, true, false);
    if (text == nullptr)
        return;
    VRefPtr<VDocTextLayout> layout(text->RetainLayout(), false);
    VPrintSettings& settings = manager.GetPrintSettings();
    settings.SetPageOrientation(layout->GetPageOrientation(1) != 0 ? EPrintOrientation::kLandscape
                                                                   : EPrintOrientation::kPortrait);
    const double width = layout->GetPageWidth();
    const double height = layout->GetPageHeight();
    VRefPtr<VPaper> paper;
    if (VPrinter* printer = settings.GetVPrinter())
        paper = printer->RetainPaperBySize(width, height, true, 1.0);
    if (!paper) {
        VString name = VDimensionCSS(width, kCSSUNIT_PT).ToStringCSS(0);
        name += "x";
        name += VDimensionCSS(height, kCSSUNIT_PT).ToStringCSS(0);
        paper = VPaper::CreateCustomPaper(name, name, width, height, VPrintMargins(0, 0, 0, 0), EPaperUnit::kPoints);
    }
    if (paper)
        settings.SetPaper(paper.Get());
}

namespace {

void do_WritePrint(runtime8zLink* inLink)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    if (manager.IsCurrentTaskPrinting() && !manager.IsPrintingJobOpen()) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kWritePrintBusy);
        return;
    }
    uint32_t option = 0;
    if (inLink->fParameterCount == 2) {
        option = uint32_t(GetLongParam(inLink, 2));
        // A bad option stops the command instead of printing with it.
        if (option > 1) {
            (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
            return;
        }
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // Style sheets and elements have no pages of their own.
    if (target->IsStyleSheet() || target->IsElement()) {
        RaiseLanguageError(59);
        return;
    }
    // The error of a printer document that cannot be opened reaches the
    // language: it is on the task's stack already.
    (void)WritePrint(runtime8zLink::LanguageContextOf(inLink), target.Get(), option);
}

void do_WritePageSetup(runtime8zLink* inLink)
{
    V8ZPrintManager_OVAK& manager = V8ZPrintManager_OVAK::Get();
    if (manager.IsCurrentTaskPrinting() || manager.IsPrintingJobOpen()) {
        (void)ThrowError8Z(inLink->GetCalcBlock(), kWritePrintBusy);
        return;
    }
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    if (!target->IsDocument()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    WritePageSetup(target.Get());
}

// The metrics of a document's pages in a page mode (1 by default); null
// for a range or a mode above 2.
void do_WriteGetPagesMetrics(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    uint32_t mode = kLayoutPageMode_Page;
    if (inLink->fParameterCount == 2)
        mode = uint32_t(GetLongParam(inLink, 2));
    if (!target || target->IsRange() || target->IsElement() || mode > kLayoutPageMode_Embedded) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, false);
    if (text == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<VDocTextLayout> layout = WritePrintLayout(*text, runtime8zLink::LanguageContextOf(inLink));
    layout->SetLayoutPageMode(eLayoutPageMode(mode));
    VRefPtr<VJSONObject> metrics(layout->CreateJSONObjectFromLayoutMetrics(), false);
    returnJSONObject(inLink, metrics.Get());
}

// The component's debug options (what each bit means is the component's).
void do_WriteDebugOptions(runtime8zLink* inLink)
{
    VRefPtr<VWriteComponent> component(VWriteComponent::RetainComponent(VWriteComponent::kKind), false);
    if (component)
        component->SetDebugOptions(uint32_t(GetLongParam(inLink, 1)));
}

void do_WriteComparePagesMetrics(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> first(RetainJSONObjectParam(inLink, 1, true), false);
    VRefPtr<VJSONObject> second(RetainJSONObjectParam(inLink, 2, true), false);
    returnBool(inLink, VDocTextLayout::CompareJSONObjectLayoutMetrics(first.Get(), second.Get()));
}

void do_WriteGetPageCount(runtime8zLink* inLink)
{
    VRefPtr<IWriteIntf> target(_WRRetainObjectInterface(inLink, 1), false);
    if (!target)
        return;
    // A document or a section has pages; ranges, elements and style sheets
    // have none of their own.
    if (target->IsRange() || target->IsElement() || target->IsStyleSheet()) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        return;
    }
    IDocText* text = nullptr;
    stWriteGetDocumentInterface scope(target.Get(), text, true, true);
    if (text == nullptr) {
        (void)vThrowError(VE_WRITE_NOT_A_DOCUMENT);
        returnLong(inLink, 1);
        return;
    }
    VRefPtr<VDocTextLayout> layout = WritePrintLayout(*text, runtime8zLink::LanguageContextOf(inLink));
    if (target->IsSection()) {
        // The pages the section's characters lie on.
        int32_t start = 0;
        int32_t end = 0;
        target->GetBounds(start, end);
        int32_t first = 1;
        int32_t last = 1;
        layout->GetPageRangeFromCharRange(start, end, first, last);
        returnLong(inLink, last - first + 1);
        return;
    }
    returnLong(inLink, layout->GetPageCount());
}

}   // namespace

void wrcmd_InstallPrintCommands()
{
    // Each number here has its line in gram.8zsyntax.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DocumentAreaPrint, &do_WritePrint},
        {kCmd_DocumentAreaPageSetup, &do_WritePageSetup},
        {kCmd_DocumentAreaGetPageCount, &do_WriteGetPageCount},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_WriteGetPagesMetrics, &do_WriteGetPagesMetrics},
        {kPrivateCmd_WriteComparePageMetrics, &do_WriteComparePagesMetrics},
        {kPrivateCmd_WriteDebug, &do_WriteDebugOptions},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace ovak
