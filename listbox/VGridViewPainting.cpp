// What the grid view itself does when a list box paints: its grid line
// colours, the grid lines of cells and footer cells, style sheets resolved
// into fonts, and the walk of the cells in the paint order through the
// controller's paint hooks.
#include "listbox/IGridViewController.h"
#include "listbox/VGridCellUtils.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VGraphicContext.h"

using namespace ovak;

namespace {

const VColor kAutomaticGridLine(0xAA, 0xAA, 0xAA, 0xFF);

}   // namespace

void VGridView::UpdateColors()
{
    if (fController == nullptr)
        return;
    for (VGridDynamicColor* color : {&fHGridColor, &fVGridColor})
        if (color->NeedsUpdate())
            color->SetStaticValue(kAutomaticGridLine);
}

namespace {

// The vertical line along the right edge; the horizontal one along the
// bottom (stopping a pixel before the vertical one) or, for a footer cell,
// along the top.
void DrawGridLines(VGraphicContext& ioContext, const VRect& inRect, bool inHLine, bool inVLine, bool inFooter,
                   const VColor& inHColor, const VColor& inVColor)
{
    if (!inHLine && !inVLine)
        return;
    const double r = inRect.x + inRect.width - 1;
    const double b = inRect.y + inRect.height - 1;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    if (inVLine) {
        ioContext.SetLineColor(inVColor);
        ioContext.DrawLine(VPoint{r, inRect.y}, VPoint{r, b + 1});
    }
    if (inHLine) {
        ioContext.SetLineColor(inHColor);
        if (inFooter)
            ioContext.DrawLine(VPoint{inRect.x, inRect.y}, VPoint{r + 1, inRect.y});
        else
            ioContext.DrawLine(VPoint{inRect.x, b}, VPoint{inVLine ? r : r + 1, b});
    }
    (void)ioContext.RestoreContext();
}

}   // namespace

void VGridView::PaintCellGrid(VGraphicContext& ioContext, const VRect& inRect, bool inHLine, bool inVLine) const
{
    DrawGridLines(ioContext, inRect, inHLine, inVLine, false, fHGridColor.GetStaticValue(),
                  fVGridColor.GetStaticValue());
}

void VGridView::PaintFooterCellGrid(VGraphicContext& ioContext, const VRect& inRect, bool inHLine, bool inVLine) const
{
    DrawGridLines(ioContext, inRect, inHLine, inVLine, true, fHGridColor.GetStaticValue(),
                  fVGridColor.GetStaticValue());
}

int32_t VGridView::ResolveStyleSheet(VGridFont& ioFont) const
{
    if (ioFont.GetStyleSheetId() == -1 && !ioFont.IsAutomaticStyleSheet())
        return 0;
    if (fController == nullptr)
        return 0;
    VString name;
    double size = 0;
    int32_t style = 0;
    if (fController->GetStyleInfo(ioFont, name, size, style) != 1)
        return 0;
    int32_t changed = 0;
    if ((style & 2) != 0 && !ioFont.IsBold()) {
        ioFont.SetBold(true);
        changed |= 8;
    }
    if ((style & 1) != 0 && !ioFont.IsItalic()) {
        ioFont.SetItalic(true);
        changed |= 16;
    }
    if ((style & 4) != 0 && !ioFont.IsUnderline()) {
        ioFont.SetUnderline(true);
        changed |= 32;
    }
    if (!name.EqualToString(ioFont.GetFontName(), true)) {
        ioFont.SetFontName(name);
        changed |= 2;
    }
    if (int16_t(size) != ioFont.GetSize()) {
        ioFont.SetSize(int16_t(size));
        changed |= 4;
    }
    return changed;
}

void VGridView::PaintCells(VGraphicContext& ioContext, const std::vector<PaintSpan>& inColumns,
                           const std::vector<PaintSpan>& inRows, const VRect& inBounds)
{
    if (fController == nullptr)
        return;
    VGraphicContext* outer = fDrawingContext;
    fDrawingContext = &ioContext;
    _ResetCurrentDrawingFont();
    const bool byColumn = GetPaintOrder() != 0;
    // A crossing row (a break of a hierarchy) widens column 1's cell to the
    // right end of the columns walked.
    const double right = inColumns.empty() ? 0 : inColumns.back().start + inColumns.back().length;
    std::vector<bool> crossing(inRows.size(), false);
    for (size_t r = 0; r < inRows.size(); ++r) {
        bool flag = false;
        crossing[r] = fController->IsCrossingCell(inRows[r].index, flag) == kGridCtl_Done && flag;
    }
    // Backgrounds first, then contents; a cell outside the bounds is not
    // painted. In column order a crossing row shows only column 1's content.
    for (int pass = 0; pass < 2; ++pass) {
        const auto paint = [&](const PaintSpan& inColumn, size_t inRow) {
            const PaintSpan& row = inRows[inRow];
            const bool wide = crossing[inRow] && inColumn.index == 1;
            if (pass == 1 && byColumn && crossing[inRow] && !wide)
                return;
            VRect cell{inColumn.start, row.start, wide ? right - inColumn.start : inColumn.length, row.length};
            if (!cell.Overlaps(inBounds))
                return;
            if (pass == 0)
                (void)fController->DoPaintCellBackground(nullptr, nullptr, inColumn.index, row.index, cell, false, 0);
            else
                (void)fController->DoPaintCellContent(nullptr, nullptr, inColumn.index, row.index, cell, false, 0);
        };
        if (byColumn) {
            for (const PaintSpan& column : inColumns)
                for (size_t row = 0; row < inRows.size(); ++row)
                    paint(column, row);
        } else {
            for (size_t row = 0; row < inRows.size(); ++row)
                for (const PaintSpan& column : inColumns)
                    paint(column, row);
        }
    }
    fDrawingContext = outer;
}

void VGridView::SetCurrentDrawingFont(const VGridFont& inFont)
{
    if (fDrawingFont && inFont.EqualFontDescription(fDrawingFontSpec))
        return;
    fDrawingFontSpec = inFont;
    fDrawingFont = AdoptRef(GridCellUtils::RetainFont(inFont));
    ++fDrawingFontInstalls;
    if (fDrawingContext != nullptr && fDrawingFont)
        fDrawingContext->SetFont(fDrawingFont.Get());
}

VFont* VGridView::RetainCurrentDrawingFont() const
{
    if (!fDrawingFont)
        return nullptr;
    fDrawingFont->Retain();
    return fDrawingFont.Get();
}

void VGridView::_ResetCurrentDrawingFont()
{
    fDrawingFontSpec = VGridFont();
    fDrawingFont = nullptr;
}
