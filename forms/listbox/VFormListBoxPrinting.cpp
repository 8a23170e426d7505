// Printing an array list box page after page: each printing of the object
// prints the shown rows that follow those printed the time before, as many
// as its rectangle holds, shrinks the object to what it printed and keeps
// where it stopped for the language to read.
#include <algorithm>

#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VValues.h"

using namespace ovak;

int32_t VFormListBox::_GetPrintRowCount() const { return IsHierarchical() ? GetGridRowCount() : fDataRowCount; }

bool VFormListBox::_IsPrintRowShown(int32_t inRow) const
{
    if (inRow < 1 || inRow > _GetPrintRowCount())
        return false;
    return IsHierarchical() ? IsGridRowShown(inRow) : fModel->IsRowVisible(inRow);
}

int32_t VFormListBox::_GetFirstShownRow(int32_t inFrom) const
{
    const int32_t count = _GetPrintRowCount();
    for (int32_t row = std::max(1, inFrom); row <= count; ++row)
        if (_IsPrintRowShown(row))
            return row;
    return 0;
}

bool VFormListBox::_UpdatePrintingPosition(int16_t inAvailableHeight)
{
    const int32_t first = _GetFirstShownRow(fLastPrintedRow + 1);
    if (first == 0) {
        fLastPrintedRow = _GetPrintRowCount();
        return false;
    }
    if (const VGridRowsHeights* heights = _IndividualHeights())
        return _UpdatePrintingPositionByRowTops(*heights, first, inAvailableHeight);
    const int32_t rowHeight = int32_t(RowHeight());
    int32_t wanted = rowHeight > 0 ? inAvailableHeight / rowHeight : 0;
    // The last of the rows that fit, counting shown rows only.
    int32_t last = first, found = 0;
    for (int32_t row = first; row != 0 && found < wanted; row = _GetFirstShownRow(row + 1)) {
        last = row;
        ++found;
    }
    wanted = found;
    const int32_t printed = rowHeight * wanted + int32_t(HeadersShown() ? HeaderHeight() : 0) +
                            int32_t(FootersShown() ? FooterHeight() : 0);
    VRect rect = GetDesignRect();
    rect.height = printed;
    (void)SetDesignRect(rect, true, kDesignRectReason_Printing);
    fPrintedHeight = printed;
    fRowsOnPage = wanted;
    fLastRowOfPage = last;
    fLastPrintedRow = wanted > 0 && _GetFirstShownRow(last + 1) != 0 ? last : _GetPrintRowCount();
    fTopRow = first;
    return wanted > 0;
}

bool VFormListBox::_UpdatePrintingPositionByRowTops(const VGridRowsHeights& inHeights, int32_t inFirst,
                                                    int16_t inAvailableHeight)
{
    // The rows that fit whole below the first one to print; one row at
    // least, cut when it is taller than the page, so that printing goes on.
    const int32_t count = _GetPrintRowCount();
    const double top = inHeights.GetDataRowTop(inFirst - 1);
    const double limit = top + std::max<int16_t>(0, inAvailableHeight);
    const double total = inHeights.GetDataRowTop(count);
    int32_t last = count;
    double end = total;
    if (limit < total) {
        const auto [view, inside] = inHeights.FindViewRow(limit);
        (void)inside;
        // The view row at the limit is the first that does not fit whole.
        last = view >= 1 ? inHeights.GetRowDataIndex(view - 1) + 1 : 0;
        if (last < inFirst)
            last = inFirst;
        end = inHeights.GetDataRowTop(last);
    }
    const int32_t printed = int32_t(end - top);
    int32_t rows = 0;
    for (int32_t row = inFirst; row != 0 && row <= last; row = _GetFirstShownRow(row + 1))
        ++rows;
    // The object keeps its top and grows no taller than it was.
    VRect rect = GetDesignRect();
    const double height = printed + (HeadersShown() ? HeaderHeight() : 0) + (FootersShown() ? FooterHeight() : 0);
    rect.height = std::min(rect.height, height);
    (void)SetDesignRect(rect, true, kDesignRectReason_Printing);
    fPrintedHeight = printed;
    fRowsOnPage = rows;
    fLastRowOfPage = last;
    fLastPrintedRow = _GetFirstShownRow(last + 1) != 0 ? last : count;
    fTopRow = inFirst;
    return rows > 0;
}

bool VFormListBox::DoPrint(VGraphicContext& ioContext)
{
    if (!IsPageOpened())
        PageOpened(0);
    if (!fView)
        return true;
    // The printed rows in the plain default column font, with the colours
    // and heights of now.
    VGridFont font(VGridFont::sDefaultColumnFont, int32_t(0xFFFFFFFF));
    font.SetFontName(VString());
    fView->SetCurrentDrawingFont(font);
    fView->UpdateColors();
    fView->UpdateDynamicHeights();
    const VRect design = GetDesignRect();
    double available = design.height;
    if (HeadersShown())
        available -= HeaderHeight();
    if (FootersShown())
        available -= FooterHeight();
    // Rows of automatic heights: the rows of the page are measured first.
    if (const int32_t next = _GetFirstShownRow(fLastPrintedRow + 1); next != 0) {
        const double top = _RowsOffset(1, next);
        _UpdateAutomaticRowsHeights(top, top + available);
    }
    // Printing once more after the end moves, resizes and draws nothing.
    if (_UpdatePrintingPosition(int16_t(std::clamp(available, 0.0, 32767.0))))
        DoPaint(ioContext);
    fView->SetCurrentDrawingFont(font);
    return IsPrintingOver();
}

bool VFormListBox::GetLastPrintedInfos(int32_t inSelector, VValueSingle*& outValue) const
{
    outValue = nullptr;
    switch (inSelector) {
        case 0:
            outValue = new VLong(fLastRowOfPage);
            break;
        case 1:
            outValue = new VLong(fRowsOnPage);
            break;
        case 2:
            outValue = new VBoolean(IsPrintingOver());
            break;
        case 3:
            outValue = new VLong(fPrintedHeight);
            break;
        default:
            break;
    }
    return true;
}

bool VFormListBox::IsPrintingOver() const { return !fView || fLastPrintedRow >= _GetPrintRowCount(); }
