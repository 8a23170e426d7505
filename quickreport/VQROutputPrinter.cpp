// The printer and preview outputs of quick reports and their print session.
#include "quickreport/detail/VQROutputPrinter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <unordered_map>
#include <utility>

#include "database/VDB8ZTableProxy.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VPrintingFormContext.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "platform/core/VTime.h"
#include "platform/core/VValue.h"
#include "platform/graphics/VFont.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/graphics/VTextLayout.h"
#include "quickreport/detail/VQRDocument.h"
#include "values/DateTime8Z.h"
#include "values/PictureFiles8Z.h"
#include "values/context/VDatabaseAccess.h"

using ovak::V8ZPrintManager_OVAK;
using ovak::VGraphicContext;
using ovak::VRect;
using ovak::VRefPtr;
using ovak::VString;
using ovak::VValueSingle;

namespace {

V8ZPrintManager_OVAK& QRPrint_Manager() { return V8ZPrintManager_OVAK::Get(); }

bool QRPrint_Failed() { return ovak::escape || QRPrint_Manager().GetLastError() != ovak::VE_OK; }

ovak::VColor QRPrint_Color(int32_t inRGB)
{
    return ovak::VColor(uint8_t((inRGB >> 16) & 0xFF), uint8_t((inRGB >> 8) & 0xFF), uint8_t(inRGB & 0xFF));
}

// White is the palette's first colour: a background of it is not painted.
constexpr int32_t kQRNoBackground = 0x00FFFFFF;

ovak::AlignStyle QRPrint_Align(int16_t inMapped)
{
    switch (inMapped) {
        case 1:
            return ovak::AL_CENTER;
        case 2:
            return ovak::AL_RIGHT;
        default:
            return ovak::AL_LEFT;
    }
}

// Sets the font record's font and text colour into the context.
void QRPrint_SetFont(VGraphicContext& ioContext, const VQRFontInfo& inFont)
{
    ovak::VFontFace face = ovak::kFontFaceNormal;
    if (inFont.style & 1)
        face |= ovak::kFontFaceBold;
    if (inFont.style & 2)
        face |= ovak::kFontFaceItalic;
    if (inFont.style & 4)
        face |= ovak::kFontFaceUnderline;
    if (inFont.style & 8)
        face |= ovak::kFontFaceOutline;
    if (inFont.style & 16)
        face |= ovak::kFontFaceShadow;
    VRefPtr<ovak::VFont> font = ovak::AdoptRef(ovak::VFontMgr::RetainFont(inFont.fontName, face, inFont.size));
    if (!font)
        font = ovak::AdoptRef(ovak::VFontMgr::RetainFont(ovak::VFontMgr::GetStdFontName(), face, inFont.size));
    ioContext.SetFont(font.Get(), 1.0);
    ioContext.SetTextColor(QRPrint_Color(inFont.textColor));
}

void QRPrint_FillBackground(VGraphicContext& ioContext, int32_t inColor, const VRect& inRect)
{
    if (inColor == kQRNoBackground || inColor < 0)
        return;
    ioContext.SetFillColor(QRPrint_Color(inColor));
    ioContext.FillRect(inRect);
}

// "#d" the date, "#h" the time of day, "#p" the page number; the date and
// time texts are made once for the texts of a page (empty until needed).
void QRPrint_ExpandPageText(VString& ioText, int16_t inPage, VString& ioDate, VString& ioHour)
{
    if (ioText.Find(VString("#d"), 1, false) > 0) {
        if (ioDate.IsEmpty())
            FormatVTime(ovak::VTime::Now(), 3, ioDate, true);
        ioText.ExchangeAll(VString("#d"), ioDate, false);
    }
    if (ioText.Find(VString("#h"), 1, false) > 0) {
        if (ioHour.IsEmpty()) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            (void)localtime_r(&now, &local);
            FormatVDuration(ovak::VDuration(int64_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000),
                            11, ioHour);
        }
        ioText.ExchangeAll(VString("#h"), ioHour, false);
    }
    ioText.ExchangeAll(VString("#p"), VString(std::to_string(inPage).c_str()), false);
}

// The picture of a picture value; null for another value or bytes that
// make no picture.
VRefPtr<ovak::VPictureData> QRPrint_Picture(const VValueSingle* inValue)
{
    const auto* picture = dynamic_cast<const ovak::VPicture*>(inValue);
    VRefPtr<ovak::VPictureData> data;
    if (picture == nullptr || picture->IsPictEmpty() ||
        ovak::VPictureData::CreateFromPicture(*picture, data) != ovak::VE_OK)
        return nullptr;
    return data;
}

// The display mode a picture format asks for (its number).
int32_t QRPrint_PictureMode(const VString& inFormat)
{
    const std::string text = inFormat.ToStdString();
    int32_t legacy = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        legacy = legacy * 10 + (c - '0');
        if (legacy > 1000)
            break;
    }
    return MakePictureMosaic(legacy);
}

// The size a picture takes: its own, except that the scaled modes keep a
// narrower given width and scale the height to it.
void QRPrint_PictureSize(const ovak::VPictureData& inPicture, int32_t inMode, int32_t& ioWidth, int32_t& outHeight)
{
    const int32_t width = inPicture.GetWidth(), height = inPicture.GetHeight();
    if ((inMode == 5 || inMode == 6) && ioWidth > 0 && ioWidth < width && width > 0) {
        outHeight = int32_t(int64_t(height) * ioWidth / width);
        return;
    }
    ioWidth = width;
    outHeight = height;
}

void QRPrint_DrawPicture(VGraphicContext& ioContext, const ovak::VPictureData& inPicture, int32_t inMode,
                         const VRect& inRect, const VRect& inClip)
{
    ioContext.SaveClipping();
    ioContext.ClipRect(inClip);
    ovak::VPictureDrawSettings_Base settings;
    settings.fDisplayMode = inMode;
    inPicture.Draw(ioContext, inRect, &settings);
    (void)ioContext.RestoreClipping();
}

// The key of a measured text box.
std::string QRPrint_MeasureKey(const VQRFontInfo& inFont, int32_t inWidth, const VString& inText)
{
    std::string key = inFont.fontName.ToStdString();
    key.append(1, '\x1f').append(std::to_string(inFont.size)).append(1, '/').append(std::to_string(inFont.style));
    key.append(1, '/').append(std::to_string(inWidth)).append(1, '\x1f').append(inText.ToStdString());
    return key;
}

bool QRPrint_IsNumberKind(int16_t inKind) { return inKind == 1 || inKind == 8 || inKind == 9 || inKind == 25; }

}   // namespace

// ------------------------------------------------------------------ edges

void QRLineBatch::Add(VGraphicContext& ioContext, const ovak::VPoint& inFrom, const ovak::VPoint& inTo,
                      const ovak::VColor& inColor, double inWidth)
{
    if (fPending && (fColor != inColor || fWidth != inWidth))
        Flush(ioContext);
    fColor = inColor;
    fWidth = inWidth;
    fPath.MoveTo(inFrom);
    fPath.LineTo(inTo);
    fPending = true;
}

void QRLineBatch::Flush(VGraphicContext& ioContext)
{
    if (!fPending)
        return;
    ioContext.SetLineColor(fColor);
    ioContext.SetLineWidth(fWidth);
    ioContext.FramePath(fPath);
    fPath.Clear();
    fPending = false;
}

void QRDrawBorderEdge(VGraphicContext& ioContext, const VQRBorder& inBorder, int32_t inEdge, const VRect& inRect,
                      QRLineBatch* ioBatch)
{
    if (inEdge < 0 || inEdge >= VQRBorder::kEdgeCount)
        return;
    const VQRBorderEdge& edge = inBorder.edges[inEdge];
    if (edge.lineStyle == 0 || edge.lineStyle == 255)
        return;
    const double thickness = VQRBorder::GetLineThickness(edge.lineStyle);
    if (thickness <= 0)
        return;
    const double d = thickness / 2;
    const double left = inRect.x, top = inRect.y, right = inRect.x + inRect.width, bottom = inRect.y + inRect.height;
    ovak::VPoint from, to;
    switch (inEdge) {
        case VQRBorder::kLeft:
            from = {left - d, top - d};
            to = {left - d, bottom + d};
            break;
        case VQRBorder::kInnerVertical:
        case VQRBorder::kRight:
            from = {right - d, top - d};
            to = {right - d, bottom + d};
            break;
        case VQRBorder::kTop:
            from = {left - d, top - d};
            to = {right + d, top - d};
            break;
        default:
            from = {left - d, bottom - d};
            to = {right + d, bottom - d};
            break;
    }
    const int32_t rgb = inBorder.GetColor(VQRBorder::EdgePosition(inEdge));
    const ovak::VColor color = rgb < 0 ? ovak::VColor() : QRPrint_Color(rgb);
    if (ioBatch != nullptr) {
        ioBatch->Add(ioContext, from, to, color, thickness);
        return;
    }
    ioContext.SetLineColor(color);
    ioContext.SetLineWidth(thickness);
    ioContext.DrawLine(from, to);
}

// ------------------------------------------------------------------ frames and cells

void RectArray::Add(const VRect& inRect, const VQRBorder& inBorder)
{
    Entry entry;
    entry.top = int16_t(inRect.y);
    entry.left = int16_t(inRect.x);
    entry.bottom = int16_t(inRect.y + inRect.height);
    entry.right = int16_t(inRect.x + inRect.width);
    entry.border = inBorder;
    fEntries.push_back(entry);
}

void RectArray::SetElem(int32_t inIndex, const VRect& inRect, const VQRBorder& inBorder)
{
    if (inIndex < 0 || inIndex >= Count())
        return;
    Entry& entry = fEntries[size_t(inIndex)];
    entry.top = int16_t(inRect.y);
    entry.left = int16_t(inRect.x);
    entry.bottom = int16_t(inRect.y + inRect.height);
    entry.right = int16_t(inRect.x + inRect.width);
    entry.border = inBorder;
}

VRect RectArray::GetFrameRect(int32_t inIndex) const
{
    if (inIndex < 0 || inIndex >= Count())
        return {};
    const Entry& e = fEntries[size_t(inIndex)];
    return {double(e.left), double(e.top), double(e.right - e.left), double(e.bottom - e.top)};
}

VQRCellBuffer::VQRCellBuffer(VQRValueList&& inValues, VQRDocument_Column* inColumn, int16_t inKind, bool inHideRepeated,
                             const VQRBorder& inBorder)
    : values(std::move(inValues)), column(inColumn), kind(inKind), left(inColumn != nullptr ? inColumn->left : 0),
      width(inColumn != nullptr ? inColumn->workWidth : 0), hideRepeated(inHideRepeated), border(inBorder)
{
    inValues.clear();
}

VQRCellBuffer::VQRCellBuffer(const VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inKind,
                             bool inHideRepeated, const VQRBorder& inBorder)
    : column(inColumn), kind(inKind), left(inColumn != nullptr ? inColumn->left : 0),
      width(inColumn != nullptr ? inColumn->workWidth : 0), hideRepeated(inHideRepeated), border(inBorder)
{
    for (const auto& value : inValues)
        values.emplace_back(value != nullptr ? value->Clone() : nullptr);
}

// ------------------------------------------------------------------ print session

CReportPrintSession::CReportPrintSession(const ovak::VPrintSettings* inSettings)
{
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    if (!manager.IsPrintingJobOpen() && manager.IsPageOpened() && manager.IsCurrentTaskPrinting()) {
        manager.CloseDocPage();
        manager.ClosePrinterDoc();
        manager.ClosePrinter();
    }
    (void)manager.OpenPrinter();
    ComputePaperSettings(inSettings);
}

CReportPrintSession::~CReportPrintSession()
{
    if (fPrinting)
        EndPrinting();
    _DropContext();
    QRPrint_Manager().ClosePrinter();
}

void CReportPrintSession::ComputePaperSettings(const ovak::VPrintSettings* inSettings)
{
    ovak::CalculCPArea(inSettings);
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    fPageRect = manager.GetPageBounds(inSettings);
    fPaperRect = manager.GetPaperBounds(inSettings);
    if (fPaperRect.x == 0 && fPaperRect.y == 0) {
        fMarginLeft = fPageRect.x;
        fMarginTop = fPageRect.y;
    } else {
        fMarginLeft = -fPaperRect.x;
        fMarginTop = -fPaperRect.y;
    }
    fMarginRight = (fPaperRect.x + fPaperRect.width) - (fPageRect.x + fPageRect.width);
    fMarginBottom = (fPaperRect.y + fPaperRect.height) - (fPageRect.y + fPageRect.height);
}

void CReportPrintSession::GetScaledPaperMargins(int32_t& outLeft, int32_t& outTop, int32_t& outRight,
                                                int32_t& outBottom) const
{
    outLeft = int32_t(fMarginLeft);
    outTop = int32_t(fMarginTop);
    outRight = int32_t(fMarginRight);
    outBottom = int32_t(fMarginBottom);
}

void CReportPrintSession::GetScaledPaperPrintSize(int32_t& outWidth, int32_t& outHeight) const
{
    outWidth = int32_t(fPaperRect.width - (fMarginLeft + fMarginRight));
    outHeight = int32_t(fPaperRect.height - (fMarginTop + fMarginBottom));
}

void CReportPrintSession::GetScaledPaperSize(int32_t& outWidth, int32_t& outHeight) const
{
    outWidth = int32_t(fPaperRect.width);
    outHeight = int32_t(fPaperRect.height);
}

void CReportPrintSession::_TakeContext(VRefPtr<VGraphicContext> inContext)
{
    fContext = std::move(inContext);
    if (fContext)
        fContext->BeginContextUse();
}

void CReportPrintSession::_DropContext()
{
    if (fContext)
        fContext->EndContextUse();
    fContext = nullptr;
}

bool CReportPrintSession::BeginPrinting(const VString& inTitle, const ovak::VPrintSettings* inSettings)
{
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    if (!inTitle.IsEmpty() && !manager.IsPrintingJobOpen())
        manager.SetDocumentName(inTitle);
    const bool opened = manager.OpenDocPage();
    if (!opened || QRPrint_Failed()) {
        if (manager.IsPageOpened())
            manager.CloseDocPage();
        return false;
    }
    _TakeContext(manager.RetainGraphicContext());
    fPrinting = true;
    ComputePaperSettings(inSettings);
    return fContext != nullptr;
}

bool CReportPrintSession::NextPage()
{
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    _DropContext();
    if (fPrinting)
        manager.CloseDocPage();
    fPrinting = false;
    const bool opened = manager.OpenDocPage();
    if (opened)
        _TakeContext(manager.RetainGraphicContext());
    if (!opened || fContext == nullptr || QRPrint_Failed()) {
        _DropContext();
        if (manager.IsPageOpened())
            manager.CloseDocPage();
        return false;
    }
    fPrinting = true;
    manager.SetCurrentLine(0);
    return true;
}

void CReportPrintSession::EndPrinting()
{
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    _DropContext();
    if (fPrinting)
        manager.CloseDocPage();
    manager.ClosePrinterDoc();
    manager.CloseBack();
    fPrinting = false;
}

bool CReportPrintSession::RunPaperDialog(ovak::VPrintSettings* ioSettings, void* /*inWindow*/)
{
    if (!QRPrint_Manager().PrintSettingsDialog(ioSettings))
        return false;
    ComputePaperSettings(ioSettings);
    return true;
}

bool CReportPrintSession::RunJobDialog(ovak::VPrintSettings* ioSettings, void* /*inWindow*/)
{
    if (!QRPrint_Manager().PrintJobDialog(ioSettings, true))
        return false;
    ComputePaperSettings(ioSettings);
    return true;
}

// ------------------------------------------------------------------ settings

int32_t VQROutput_Printer::Settings::GetPageWidth() const
{
    return int32_t(QRPrint_Manager().GetPrintSettings().GetAdjustedPaperRect(72.0).width);
}

VQROutput* VQROutput_Printer::Settings::RetainNewOutputObject(VQRDocument* inDocument)
{
    return new VQROutput_Printer(inDocument, this);
}

VQROutput* VQROutput_PrinterPreview::Settings::RetainNewOutputObject(VQRDocument* inDocument)
{
    return new VQROutput_PrinterPreview(inDocument, this);
}

// ------------------------------------------------------------------ printer output

struct VQROutput_Printer::Layout {
    VRect printable;
    std::vector<std::unique_ptr<VQRCellBuffer>> cells;
    RectArray frames;
    // Measures outside a page: a context of its own.
    VRefPtr<VGraphicContext> metrics;
    // Text boxes measured in this run, by font, width and text: the run
    // measures every cell twice (automatic widths, then the row) and many
    // values repeat.
    std::unordered_map<std::string, std::pair<int32_t, int32_t>> measured;
    // The lines drawn since the last flush (end of a row, header or page).
    QRLineBatch lines;
    // The date and time texts of the page's header and footer.
    VString pageDate;
    VString pageHour;
};

VQROutput_Printer::VQROutput_Printer(VQRDocument* inDocument, const Settings* inSettings)
    : fDocument(inDocument), fSettings(inSettings), fLayout(std::make_unique<Layout>())
{}

VQROutput_Printer::~VQROutput_Printer()
{
    // A run that stopped before EndDocument still ends its document.
    fSessionUse = 0;
    _ReleasePrintSession();
}

bool VQROutput_Printer::BuildPrintSession()
{
    if (fSession == nullptr)
        fSession = new CReportPrintSession(nullptr);
    ++fSessionUse;
    return true;
}

void VQROutput_Printer::_ReleasePrintSession()
{
    if (fSession == nullptr)
        return;
    if (fSessionUse <= 1) {
        delete fSession;
        fSession = nullptr;
        fSessionUse = 0;
    } else {
        --fSessionUse;
    }
}

bool VQROutput_Printer::DoPageSetup(void* inWindow)
{
    (void)BuildPrintSession();
    const bool accepted = fSession->RunPaperDialog(nullptr, inWindow);
    _ReleasePrintSession();
    return accepted;
}

int16_t VQROutput_Printer::GetLast8ZPrintErr()
{
    const ovak::VError err = QRPrint_Manager().GetLastError();
    if (err == ovak::VE_OK)
        return 0;
    const uint32_t number = ovak::ErrorNumber(err);
    return number != 0 && number < 0x8000 ? int16_t(number) : int16_t(-1);
}

int32_t VQROutput_Printer::GetColIndex(const VQRDocument_Column* inColumn) const
{
    for (int32_t c = fDocument->CountColumns(); c-- > 0;)
        if (fDocument->GetColumn(c) == inColumn)
            return c;
    return -1;
}

void VQROutput_Printer::GetPrintableRect(int32_t& outLeft, int32_t& outTop, int32_t& outWidth, int32_t& outHeight) const
{
    outLeft = int32_t(fLayout->printable.x);
    outTop = int32_t(fLayout->printable.y);
    outWidth = int32_t(fLayout->printable.width);
    outHeight = int32_t(fLayout->printable.height);
}

bool VQROutput_Printer::StartDocument()
{
    if (fSession != nullptr)
        EndDocument();
    (void)BuildPrintSession();
    V8ZPrintManager_OVAK& manager = QRPrint_Manager();
    bool dialogShown = false;
    if (fDocument->GetShowPrintingDialogs() && (fSettings == nullptr || !fSettings->noPrintDialog)) {
        dialogShown = true;
        if (!fSession->RunJobDialog(nullptr, nullptr)) {
            fDocument->SetInRun(false);
            _ReleasePrintSession();
            return false;
        }
    }
    VString title;
    const VDatabaseAccess& access = VDatabaseAccess::Get();
    if (ovak::VDB8ZTableProxy* table = access.GetTable(access.GetHostDatabase(), fDocument->GetCurrentTable()))
        ovak::VDB8ZTableProxy::GetName(table, title);
    if (!dialogShown && !manager.IsPrintingJobOpen()) {
        ovak::V8ZTaskPrinting& printing = ovak::GetCurrentTaskPrinting();
        printing.fJobPreview = printing.fPreviewRequest;
    }
    if (!fSession->BeginPrinting(title, nullptr))
        return false;
    _ComputePrintableArea();
    fPageNumber = 0;
    return true;
}

void VQROutput_Printer::EndDocument()
{
    if (fSession == nullptr)
        return;
    if (VGraphicContext* gc = fSession->GetGraphicContext())
        fLayout->lines.Flush(*gc);
    if (fSession->IsPrinting())
        fSession->EndPrinting();
    _ReleasePrintSession();
}

void VQROutput_Printer::_ComputePrintableArea()
{
    int16_t margins[4];
    fDocument->GetMargins(margins);
    const int32_t left = margins[0], top = margins[1], right = margins[2], bottom = margins[3];
    VRect& area = fLayout->printable;
    if (left >= 0 && top >= 0 && right >= 0 && bottom >= 0) {
        const VRect& page = fSession->GetPageRect();
        area = {page.x + left, page.y + top, page.width - (left + right), page.height - (top + bottom)};
    } else {
        const VRect& paper = fSession->GetPaperRect();
        area = {double(-left), double(-top), paper.width + left + right, paper.height + top + bottom};
    }
    area.x = std::trunc(area.x);
    area.y = std::trunc(area.y);
    area.width = std::trunc(area.width);
    area.height = std::trunc(area.height);
}

bool VQROutput_Printer::IsEndOfPage(int16_t inHeight)
{
    return fCurrentLine + inHeight > fLayout->printable.y + fLayout->printable.height;
}

bool VQROutput_Printer::StartPage()
{
    int32_t first = 1, last = ovak::VPrintSettings::kLastPage;
    QRPrint_Manager().GetJobSettings().GetPageRange(first, last);
    if (last != ovak::VPrintSettings::kLastPage && last == fPageNumber && fPageNumber != 0) {
        fDocument->SetInRun(false);
        VQROutput::EndPage();
        return false;
    }
    // Margins, a header and a footer that leave no room for a row: no page
    // at all rather than one page per row.
    const VRect& area = fLayout->printable;
    if (fSession == nullptr || area.width <= 0 ||
        area.height <= fDocument->GetHeaderHeight(true) + fDocument->GetHeaderHeight(false)) {
        VQROutput::EndPage();
        return false;
    }
    VQROutput::StartPage();
    ++fPageNumber;
    if (fPageNumber != 1) {
        if (VGraphicContext* gc = fSession->GetGraphicContext())
            fLayout->lines.Flush(*gc);
        if (!fSession->NextPage()) {
            VQROutput::EndPage();
            return false;
        }
        ReloadPainter();
    }
    fCurrentLine = int32_t(area.y);
    QRPrint_Manager().SetCurrentLine(fCurrentLine);
    fLayout->pageDate.Clear();
    fLayout->pageHour.Clear();
    if (VGraphicContext* gc = fSession->GetGraphicContext())
        gc->ClipRect(area);
    _PrintHeaderFooter(true);
    _PrintHeaderFooter(false);
    fRowsOnPage = 0;
    return true;
}

void VQROutput_Printer::_PrintHeaderFooter(bool inHeader)
{
    const int16_t height = fDocument->GetHeaderHeight(inHeader);
    if (height == 0)
        return;
    const VRect& printable = fLayout->printable;
    VRect area{printable.x, printable.y, printable.width, double(height)};
    if (inHeader) {
        fCurrentLine += height;
        QRPrint_Manager().SetCurrentLine(fCurrentLine);
    } else {
        area.y = printable.y + printable.height - height;
    }
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    if (gc == nullptr)
        return;
    int32_t align = 0;
    if (const ovak::VPicture* logo = fDocument->GetFooterHeaderLogo(inHeader, &align)) {
        if (VRefPtr<ovak::VPictureData> picture = QRPrint_Picture(logo)) {
            // At its own size, placed by its alignment, at the top of a
            // header and the bottom of a footer.
            VRect place{area.x, area.y, double(picture->GetWidth()), double(picture->GetHeight())};
            if (align == 2)
                place.x += area.width - place.width;
            else if (align == 1)
                place.x += (area.width - place.width) / 2;
            if (!inHeader)
                place.y += area.height - place.height;
            QRPrint_DrawPicture(*gc, *picture, ovak::kPictureTruncatedTopLeft, place, printable);
        }
    }
    VQRFontInfo font;
    fDocument->GetFooterHeaderFont(inHeader, font);
    QRPrint_SetFont(*gc, font);
    static const ovak::AlignStyle kAlign[3] = {ovak::AL_LEFT, ovak::AL_CENTER, ovak::AL_RIGHT};
    for (int32_t i = 0; i < 3; ++i) {
        VString text;
        fDocument->GetFooterHeaderString(inHeader, i, text);
        if (text.IsEmpty())
            continue;
        QRPrint_ExpandPageText(text, fPageNumber, fLayout->pageDate, fLayout->pageHour);
        gc->DrawTextBox(text, area, kAlign[i], true, inHeader ? ovak::AL_LEFT : ovak::AL_RIGHT);
    }
}

void VQROutput_Printer::EndPage()
{
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    RectArray& frames = fLayout->frames;
    if (gc != nullptr)
        for (int32_t i = 0; i < frames.Count(); ++i)
            QRDrawBorderEdge(*gc, frames.Get(i).border, VQRBorder::kBottom, frames.GetFrameRect(i), &fLayout->lines);
    if (gc != nullptr)
        fLayout->lines.Flush(*gc);
    frames.Clear();
    VQROutput::EndPage();
}

void VQROutput_Printer::EndHeader()
{
    if (VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr)
        fLayout->lines.Flush(*gc);
    fCurrentLine += fHeaderHeight;
    QRPrint_Manager().SetCurrentLine(fCurrentLine);
    fPreviousRowKind = -1000;
    fAfterHeader = true;
}

void VQROutput_Printer::Advance(int32_t inSpace)
{
    fCurrentLine += inSpace;
    QRPrint_Manager().SetCurrentLine(fCurrentLine);
}

void VQROutput_Printer::GetTextBoxSize(const VQRFontInfo& inFont, const VString& inText, int32_t& ioWidth,
                                       int32_t& outHeight)
{
    const int32_t boxWidth = std::max(0, ioWidth);
    auto& measured = fLayout->measured;
    std::string key = QRPrint_MeasureKey(inFont, boxWidth, inText);
    auto found = measured.find(key);
    if (found == measured.end() && boxWidth > 0) {
        // A text whose unbroken layout fits the box lays out the same in it.
        found = measured.find(QRPrint_MeasureKey(inFont, 0, inText));
        if (found != measured.end() && found->second.first > boxWidth)
            found = measured.end();
    }
    if (found != measured.end()) {
        ioWidth = found->second.first;
        outHeight = found->second.second;
        return;
    }
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    if (gc == nullptr) {
        if (!fLayout->metrics)
            fLayout->metrics = ovak::AdoptRef(VGraphicContext::CreateForComputingMetrics());
        gc = fLayout->metrics.Get();
    }
    QRPrint_SetFont(*gc, inFont);
    double width = boxWidth, height = 0;
    gc->GetTextBoxSize(inText, width, height, true);
    // Rounded up: a box cut to the whole point below would break the text
    // it was measured for onto a second line.
    ioWidth = int32_t(std::ceil(width));
    outHeight = int32_t(std::ceil(height));
    if (measured.size() >= 50000)
        measured.clear();
    measured.emplace(std::move(key), std::make_pair(ioWidth, outHeight));
}

void VQROutput_Printer::_DrawText(const VQRFontInfo& inFont, const VString& inText, const VRect& inBox,
                                  int16_t inAlignment)
{
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    if (gc == nullptr || inText.IsEmpty() || inBox.IsEmpty())
        return;
    QRPrint_SetFont(*gc, inFont);
    // A text that fits its box needs no clipping (clips are costly in the
    // printed file); the others are cut to the box.
    int32_t width = 0, height = 0;
    GetTextBoxSize(inFont, inText, width, height);
    if (width <= inBox.width && height <= inBox.height) {
        ovak::VTextLayout layout(inText, gc->GetFont(), gc->GetTextColor());
        layout.SetAlignment(QRPrint_Align(inAlignment));
        layout.SetMaxWidth(inBox.width, true);
        gc->DrawTextLayout(layout, ovak::VPoint{inBox.x, inBox.y});
    } else {
        gc->DrawTextBox(inText, inBox, QRPrint_Align(inAlignment), true, ovak::AL_LEFT);
    }
}

void VQROutput_Printer::AddHeaderCol(const VValueSingle* inValue, VQRDocument_Column* inColumn, int16_t inRow,
                                     uint8_t inFirst, uint8_t inLast)
{
    if (inColumn == nullptr)
        return;
    const bool cross = fDocument->GetReportKind() == kQRCrossTable;
    const VRect cell{double(inColumn->left) + fLayout->printable.x, double(fCurrentLine), double(inColumn->workWidth),
                     double(inColumn->headerHeight)};
    const VRect textRect{cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 3};
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    if (gc == nullptr)
        return;
    if (inValue != nullptr && PageStarted()) {
        VString format;
        VQRDocument_Column* justifier = inColumn;
        if (cross && inColumn == fDocument->GetColumn(1)) {
            justifier = fDocument->GetColumn(0);
            if (justifier != nullptr)
                justifier->GetFormat(format);
        }
        VQRFontInfo font;
        if (inRow == -1)
            font = inColumn->titleFont;
        else
            fDocument->GetFontInfo(GetColIndex(inColumn), inRow, font);
        QRPrint_FillBackground(*gc, font.backColor, cell);
        if (inValue->GetValueKind() == ovak::VK_IMAGE) {
            if (VRefPtr<ovak::VPictureData> picture = QRPrint_Picture(inValue))
                QRPrint_DrawPicture(*gc, *picture, QRPrint_PictureMode(format), textRect, textRect);
        } else {
            VString text;
            FormatString(inValue, format, text);
            const int16_t code = font.justification != 0 ? font.justification : int16_t(10);
            _DrawText(font, text, textRect, VQRFontInfo::MapJustif(code));
        }
        fHeaderHeight = int16_t(cell.height);
    }
    if (cross && inColumn == fDocument->GetColumn(0))
        return;
    VQRBorder border;
    (void)inColumn->GetBorder(cross ? 1 : -1, border);
    if (!inFirst)
        border.edges[VQRBorder::kLeft] = border.edges[VQRBorder::kInnerVertical];
    if (!inLast)
        border.edges[VQRBorder::kRight].lineStyle = 255;
    for (int32_t edge : {VQRBorder::kTop, VQRBorder::kBottom, VQRBorder::kLeft, VQRBorder::kRight})
        QRDrawBorderEdge(*gc, border, edge, cell, &fLayout->lines);
}

void VQROutput_Printer::GetHeaderCellDimensions(const VValueSingle* inValue, VQRDocument_Column* inColumn,
                                                int16_t /*inRow*/, int32_t& outWidth, int32_t& outHeight)
{
    outWidth = 0;
    outHeight = 0;
    if (inValue == nullptr || inColumn == nullptr)
        return;
    VString format;
    if (fDocument->GetReportKind() == kQRCrossTable && inColumn == fDocument->GetColumn(1) &&
        fDocument->GetColumn(0) != nullptr)
        fDocument->GetColumn(0)->GetFormat(format);
    if (inValue->GetValueKind() == ovak::VK_IMAGE) {
        if (VRefPtr<ovak::VPictureData> picture = QRPrint_Picture(inValue))
            QRPrint_PictureSize(*picture, QRPrint_PictureMode(format), outWidth, outHeight);
    } else {
        VString text;
        FormatString(inValue, format, text);
        GetTextBoxSize(inColumn->titleFont, text, outWidth, outHeight);
    }
    outHeight += 3;
    outWidth += 4;
}

void VQROutput_Printer::StartRow(int16_t inRowKind)
{
    fLayout->cells.clear();
    fRowHeight = 0;
    fSameKind = inRowKind == fPreviousRowKind;
    fPreviousRowKind = inRowKind;
    fExtraSpace = 0;
    if (fDocument->GetReportKind() == kQRListReport) {
        const int32_t level = inRowKind - 1;
        if (level >= 1 && level <= int32_t(fDocument->GetSorts().size()))
            fExtraSpace = fDocument->GetBreakExtraSpace(level);
    }
}

namespace {

VQRBorder QRPrint_CellBorder(const VQRDocument& inDocument, VQRDocument_Column* inColumn, int16_t inKind)
{
    VQRBorder border;
    if (inColumn == nullptr)
        return border;
    if (inDocument.GetReportKind() == kQRCrossTable) {
        if (inKind == 2 && inColumn == inDocument.GetColumn(0))
            border.Clear();
        else
            (void)inColumn->GetBorder(inKind - 1, border);
    } else {
        (void)inColumn->GetBorder(inKind == 1 ? -2 : inKind - 1, border);
    }
    return border;
}

}   // namespace

void VQROutput_Printer::AddRowCol(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                                  uint8_t inHideRepeated)
{
    auto cell = std::make_unique<VQRCellBuffer>(std::move(inValues), inColumn, inRowKind, inHideRepeated != 0,
                                                QRPrint_CellBorder(*fDocument, inColumn, inRowKind));
    int32_t width = std::abs(cell->width);
    int32_t height = 0;
    _FormatOrPrintValue(*cell, 0, false, width, height);
    fRowHeight = int16_t(std::max<int32_t>(fRowHeight, height));
    fLayout->cells.push_back(std::move(cell));
}

void VQROutput_Printer::GetCellDimensions(VQRValueList& inValues, VQRDocument_Column* inColumn, int16_t inRowKind,
                                          uint8_t inHideRepeated, int32_t& outWidth, int32_t& outHeight)
{
    VQRCellBuffer cell(static_cast<const VQRValueList&>(inValues), inColumn, inRowKind, inHideRepeated != 0,
                       QRPrint_CellBorder(*fDocument, inColumn, inRowKind));
    outWidth = inColumn == nullptr || inColumn->autoWidth ? 0 : inColumn->width;
    outHeight = 0;
    _FormatOrPrintValue(cell, 0, false, outWidth, outHeight);
}

void VQROutput_Printer::EndRow()
{
    if (!PageStarted())
        return;
    std::vector<std::unique_ptr<VQRCellBuffer>>& cells = fLayout->cells;
    if (fAfterHeader) {
        fAfterHeader = false;
        fSameKind = false;
        if (!cells.empty())
            fPreviousRowKind = cells.front()->kind;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        int32_t width = 0, height = 0;
        _FormatOrPrintValue(*cells[i], int32_t(i), true, width, height);
    }
    cells.clear();
    if (VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr)
        fLayout->lines.Flush(*gc);
    fCurrentLine += fRowHeight;
    ++fRowsOnPage;
    QRPrint_Manager().SetCurrentLine(fCurrentLine);
    int32_t extra = fExtraSpace;
    if (extra < 0)
        extra = (-extra * fRowHeight) / 100;
    fCurrentLine += extra;
    QRPrint_Manager().SetCurrentLine(fCurrentLine);
}

void VQROutput_Printer::_FormatOrPrintValue(VQRCellBuffer& inCell, int32_t inIndex, bool inPrint, int32_t& ioWidth,
                                            int32_t& outHeight)
{
    if (!inPrint)
        outHeight = 0;
    const bool shown = !(inCell.hideRepeated && fRowsOnPage > 0);
    if (!inPrint && !shown)
        return;
    VGraphicContext* gc = fSession != nullptr ? fSession->GetGraphicContext() : nullptr;
    if (gc == nullptr) {
        if (inPrint)
            return;
        if (!fLayout->metrics)
            fLayout->metrics = ovak::AdoptRef(VGraphicContext::CreateForComputingMetrics());
        gc = fLayout->metrics.Get();
    }
    const bool cross = fDocument->GetReportKind() == kQRCrossTable;
    const int32_t columnIndex = GetColIndex(inCell.column);
    const int32_t valueCount = int32_t(inCell.values.size());
    int32_t lineHeight = fRowHeight - 3;
    if (valueCount >= 2)
        lineHeight /= valueCount;

    VQRFontInfo font;
    fDocument->GetFontInfo(columnIndex, inCell.kind, font);
    const int32_t background = font.backColor;
    const int32_t alternate = font.altBackColor == -1 ? font.backColor : font.altBackColor;
    int16_t justification = font.justification;
    if (cross && justification == 0) {
        const int32_t p = columnIndex + 3 * inCell.kind - 6;
        if (p == 2 || p == 6) {
            justification = 10;
        } else {
            int32_t source = 0;
            if (p == 4 || p == 5 || p == 7 || p == 8)
                source = 2;
            else if (p == 3)
                source = 1;
            const VQRDocument_Column* supplier = fDocument->GetColumn(source);
            if (supplier == nullptr || supplier->GetDataRef() == nullptr)
                justification = 0;
            else
                justification = QRPrint_IsNumberKind(supplier->GetKind()) ? int16_t(9) : int16_t(10);
        }
    }

    const VRect cellRect{double(inCell.left) + fLayout->printable.x, double(fCurrentLine), double(inCell.width),
                         double(fRowHeight)};
    const VRect textRect{cellRect.x + 2, cellRect.y + 2, cellRect.width - 4, cellRect.height - 3};
    if (inPrint)
        QRPrint_FillBackground(*gc, fRowsOnPage % 2 == 1 ? background : alternate, cellRect);

    int32_t widest = 0;
    if (shown) {
        for (int32_t i = 0; i < valueCount; ++i) {
            const VValueSingle* value = inCell.values[size_t(i)].get();
            if (value == nullptr)
                continue;
            const bool isText = value->GetValueKind() == ovak::VK_STRING;
            VString format;
            const VQRDocument_Column* justifier = inCell.column;
            if (!cross) {
                if (inCell.column != nullptr && !(inCell.kind >= 2 && isText))
                    inCell.column->GetFormat(format);
            } else {
                const int32_t q = columnIndex + 3 * inCell.kind - 7;
                if (q == 0 || q == 2) {
                    justifier = fDocument->GetColumn(q == 0 ? 0 : 1);
                    if (justifier != nullptr)
                        justifier->GetFormat(format);
                } else if (q == 3 || q == 4 || q == 6 || q == 7) {
                    justifier = fDocument->GetColumn(2);
                    if (justifier != nullptr && !isText)
                        justifier->GetFormat(format);
                }
            }
            if (value->GetValueKind() == ovak::VK_IMAGE) {
                VRefPtr<ovak::VPictureData> picture = QRPrint_Picture(value);
                if (picture == nullptr)
                    continue;
                const int32_t mode = QRPrint_PictureMode(format);
                if (inPrint) {
                    QRPrint_DrawPicture(*gc, *picture, mode, textRect, textRect);
                } else {
                    int32_t width = ioWidth;
                    QRPrint_PictureSize(*picture, mode, width, outHeight);
                    widest = std::max(widest, width);
                }
                continue;
            }
            VString text;
            FormatString(value, format, text);
            if (inPrint) {
                const int16_t kind = justifier != nullptr ? justifier->GetKind() : int16_t(5);
                const VRect line{textRect.x, textRect.y + double(i * lineHeight), textRect.width,
                                 double(valueCount >= 2 ? lineHeight : textRect.height)};
                _DrawText(font, text, line, VQRFontInfo::MapJustif(justification, kind));
            } else {
                int32_t width = ioWidth > 0 ? ioWidth - 4 : 0;
                int32_t height = 0;
                GetTextBoxSize(font, text, width, height);
                outHeight += height;
                widest = std::max(widest, width);
            }
        }
    }
    if (!inPrint) {
        ioWidth = std::max(ioWidth, widest);
        outHeight += 3;
        ioWidth += 4;
        return;
    }

    // Borders: the frame of this column on the page, if any.
    RectArray& frames = fLayout->frames;
    int32_t entry = -1;
    for (int32_t f = frames.Count(); f-- > 0;)
        if (frames.Get(f).left == int16_t(cellRect.x)) {
            entry = f;
            break;
        }
    if (!fSameKind) {
        if (entry >= 0)
            QRDrawBorderEdge(*gc, frames.Get(entry).border, VQRBorder::kBottom, frames.GetFrameRect(entry),
                             &fLayout->lines);
        QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kTop, cellRect, &fLayout->lines);
    } else if (entry >= 0 && shown) {
        VQRBorder between = inCell.border;
        between.edges[VQRBorder::kTop] = between.edges[VQRBorder::kInnerHorizontal];
        QRDrawBorderEdge(*gc, between, VQRBorder::kTop, cellRect, &fLayout->lines);
    }
    if (!cross || inCell.column == fDocument->GetColumn(0)) {
        QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kLeft, cellRect, &fLayout->lines);
        QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kRight, cellRect, &fLayout->lines);
    } else if (inCell.column == fDocument->GetColumn(1)) {
        if (inIndex <= 1) {
            QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kLeft, cellRect, &fLayout->lines);
        } else {
            VQRBorder inner = inCell.border;
            inner.edges[VQRBorder::kLeft] = inner.edges[VQRBorder::kInnerVertical];
            QRDrawBorderEdge(*gc, inner, VQRBorder::kLeft, cellRect, &fLayout->lines);
        }
        if (inIndex == int32_t(fLayout->cells.size()) - 1)
            QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kRight, cellRect, &fLayout->lines);
    } else {
        if (fLastDrawnColumn != nullptr) {
            VQRBorder previous;
            (void)fLastDrawnColumn->GetBorder(inCell.kind - 1, previous);
            QRDrawBorderEdge(*gc, previous, VQRBorder::kLeft, cellRect, &fLayout->lines);
        }
        QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kLeft, cellRect, &fLayout->lines);
        QRDrawBorderEdge(*gc, inCell.border, VQRBorder::kRight, cellRect, &fLayout->lines);
    }
    fLastDrawnColumn = inCell.column;

    if (entry >= 0) {
        const VRect old = frames.GetFrameRect(entry);
        frames.SetElem(entry, VRect{old.x, old.y, old.width, cellRect.y + cellRect.height - old.y}, inCell.border);
    } else {
        frames.Add(cellRect, inCell.border);
    }
}

// ------------------------------------------------------------------ preview

VQROutput_PrinterPreview::VQROutput_PrinterPreview(VQRDocument* inDocument,
                                                   const VQROutput_Printer::Settings* inSettings)
    : VQROutput_Printer(inDocument, inSettings)
{
    if (!QRPrint_Manager().IsPrintingJobOpen()) {
        ovak::V8ZTaskPrinting& printing = ovak::GetCurrentTaskPrinting();
        fSavedPreview = printing.fPreviewRequest;
        printing.fPreviewRequest = true;
        fChangedPreview = true;
    }
}

VQROutput_PrinterPreview::~VQROutput_PrinterPreview()
{
    if (fChangedPreview)
        ovak::GetCurrentTaskPrinting().fPreviewRequest = fSavedPreview;
}
