// The array list box drawn, clicked and described: the header strip and
// the visible rows with their cell texts and selection, the cell under a
// point, clicks that select and raise the list box's events, and the JSON
// description (see the header).
#include <algorithm>

#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"

using namespace ovak;
namespace G = GridBagKeys;

namespace {

const VColor kListBackground(255, 255, 255);
const VColor kListFrame(160, 160, 160);
const VColor kHeaderBackground(232, 232, 232);
const VColor kSelectionBackground(56, 117, 215);
const VColor kText(0, 0, 0);
const VColor kSelectedText(255, 255, 255);

}   // namespace

namespace {

// A height in pixels, 20 when it gives none.
double PixelsOf(const VGridDynamicHeight& inHeight)
{
    const int32_t height = inHeight.GetValue(kGridHeight_Pixels);
    return height > 0 ? height : 20;
}

}   // namespace

double VFormListBox::RowHeight() const { return fView ? PixelsOf(fView->GetRowsDynamicHeightObject()) : 20; }

bool VFormListBox::HeadersShown() const { return fView && fView->HasColHeaders() && fView->IsColHeadersShown(); }

double VFormListBox::HeaderHeight() const
{
    return HeadersShown() ? PixelsOf(fView->GetHeadersDynamicHeightObject()) : 0;
}

bool VFormListBox::FootersShown() const { return fView && fView->HasColFooters() && fView->IsColFootersShown(); }

double VFormListBox::FooterHeight() const
{
    return FootersShown() ? PixelsOf(fView->GetFootersDynamicHeightObject()) : 0;
}

template <class TextOf>
void VFormListBox::DrawStrip(VGraphicContext& ioContext, const VRect& inBounds, double inTop, double inHeight,
                             int32_t inAlignment, TextOf&& inTextOf) const
{
    double x = inBounds.x;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        const VRect cell{x, inTop, double(column->GetWidth()), inHeight};
        ioContext.SetFillColor(kHeaderBackground);
        ioContext.FillRect(cell);
        ioContext.SetLineColor(kListFrame);
        ioContext.FrameRect(cell);
        VString text;
        if (inTextOf(*column, text)) {
            ioContext.SetTextColor(kText);
            ioContext.DrawTextBox(text, cell.Inset(3, 1), inAlignment, false);
        }
        x += column->GetWidth();
    }
}

int32_t VFormListBox::RowStyle(int32_t inKind, int32_t inColumn, int32_t inRow) const
{
    // The column's value first, then the list box's; -255 is none.
    if (const VGridColumn* column = GetColumn(inColumn)) {
        const int32_t value = column->GetRowDataStyle(inKind, inRow);
        if (value != VGridColumn::kNoRowStyle)
            return value;
    }
    const auto* array = fView ? dynamic_cast<VGridDataArray*>(fView->GetDataStyle(inKind)) : nullptr;
    int32_t value = VGridColumn::kNoRowStyle;
    if (array == nullptr || !array->GetRowLongValue(inRow, value))
        return VGridColumn::kNoRowStyle;
    return value;
}

int32_t VFormListBox::GetVisibleRowCount() const
{
    if (!fView)
        return 1;
    const VRect rect = GetViewRect(-1);
    return std::max(1, int32_t((rect.height - HeaderHeight() - FooterHeight()) / RowHeight()));
}

bool VFormListBox::ShowRow(int32_t inRow)
{
    if (!fView || inRow < 1 || inRow > fDataRowCount)
        return false;
    const int32_t visible = GetVisibleRowCount();
    if (inRow < fTopRow)
        fTopRow = inRow;
    else if (inRow >= fTopRow + visible)
        fTopRow = inRow - visible + 1;
    RequestInval(false);
    return true;
}

void VFormListBox::DoPaint(VGraphicContext& ioContext)
{
    if (!IsPageOpened())
        PageOpened(0);
    if (!fView)
        return;
    const VRect rect = GetViewRect(-1);
    ioContext.SaveContext();
    ioContext.ClipRect(rect);
    if (!fView->IsTransparentBack()) {
        ioContext.SetFillColor(kListBackground);
        ioContext.FillRect(rect);
    }
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    if (font)
        ioContext.SetFont(font.Get());
    const double headerHeight = HeaderHeight();
    const double rowHeight = RowHeight();
    // Header strip.
    if (headerHeight > 0)
        DrawStrip(ioContext, rect, rect.y, headerHeight, AL_LEFT, [](const VGridColumn& inColumn, VString& outText) {
            if (inColumn.GetHeader() == nullptr)
                return false;
            outText = inColumn.GetHeader()->GetTitle();
            return true;
        });
    // Footer strip: the footer variables.
    const double footerHeight = FooterHeight();
    const double bodyBottom = rect.y + rect.height - footerHeight;
    if (footerHeight > 0) {
        DrawStrip(ioContext, rect, bodyBottom, footerHeight, AL_RIGHT,
                  [](const VGridColumn&, VString&) { return false; });
        // The footer variables' values, drawn by the footers' displayers.
        double x = rect.x;
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            VGridColumn* column = GetColumn(c);
            if (column->IsHidden())
                continue;
            VGridFooter* footer = column->GetFooter();
            VDataSource* source = footer != nullptr && footer->GetVariable() != nullptr
                                      ? footer->GetVariable()->GetDataSource()
                                      : nullptr;
            VValueSingle* value = nullptr;
            if (source != nullptr && source->GetVValue(value) == kDS_OK && value != nullptr) {
                VGridCellDisplayer* displayer = &footer->GetCellDisplayer();
                const VGridFont* own = displayer->GetFont();
                const VGridFont font(own != nullptr ? *own : VGridFont::sDefaultFooterFont, -1);
                displayer->SetTextColors(kText, kText);
                displayer->DrawValueAsString(fView.get(), ioContext, value,
                                             VRect{x, bodyBottom, double(column->GetWidth()), footerHeight}, font);
            }
            delete value;
            x += column->GetWidth();
        }
        ioContext.SaveContext();
        ioContext.ClipRect(VRect{rect.x, rect.y, rect.width, std::max(0.0, rect.height - footerHeight)});
    }
    // Rows: the selected rows' highlight, then the cells walked in the
    // grid's paint order through the paint hooks.
    fView->UpdateColors();
    std::vector<VGridView::PaintSpan> columns, rows;
    double x = rect.x;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        columns.push_back({c, x, double(column->GetWidth())});
        x += column->GetWidth();
    }
    double y = rect.y + headerHeight;
    if (IsHierarchical())
        DrawHierarchyRows(ioContext, rect, y, bodyBottom);
    for (int32_t row = std::max(1, fTopRow); !IsHierarchical() && row <= fDataRowCount && y < bodyBottom; ++row) {
        if (!fModel->IsRowVisible(row))
            continue;
        if (IsRowSelected(row)) {
            ioContext.SetFillColor(kSelectionBackground);
            ioContext.FillRect(VRect{rect.x, y, rect.width, rowHeight});
        }
        rows.push_back({row, y, rowHeight});
        y += rowHeight;
    }
    fView->PaintCells(ioContext, columns, rows,
                      VRect{rect.x, rect.y + headerHeight, rect.width, bodyBottom - rect.y - headerHeight});
    if (footerHeight > 0)
        (void)ioContext.RestoreContext();
    ioContext.SetLineColor(kListFrame);
    ioContext.FrameRect(rect);
    (void)ioContext.RestoreContext();
}

int32_t VFormListBox::DoPaintCellBackground(Region*, Frame*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool,
                                            int16_t)
{
    VGraphicContext* context = fView ? fView->GetDrawingContext() : nullptr;
    const VGridColumn* column = GetColumn(inColumn);
    if (context == nullptr || column == nullptr || IsRowSelected(inRow))
        return kGridCtl_Done;
    // Row colours of the style arrays (0x00RRGGBB), else the column's
    // fixed colours of even and odd rows.
    const int32_t back = RowStyle(kGridStyle_BackColor, inColumn, inRow);
    if (back != VGridColumn::kNoRowStyle && back >= 0) {
        context->SetFillColor(VColor(uint8_t(back >> 16), uint8_t(back >> 8), uint8_t(back)));
        context->FillRect(ioRect);
        return kGridCtl_Done;
    }
    VGridColor colors;
    column->GetBackColor(colors, 0);
    const VGridDynamicColor& color = inRow % 2 == 0 ? colors.Even() : colors.Odd();
    if (!color.NeedsUpdate() && !fView->IsTransparentBack()) {
        context->SetFillColor(color.GetStaticValue());
        context->FillRect(ioRect);
    }
    return kGridCtl_Done;
}

int32_t VFormListBox::DoPaintCellContent(Region*, Frame*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool, int16_t)
{
    VGraphicContext* context = fView ? fView->GetDrawingContext() : nullptr;
    VGridColumn* column = GetColumn(inColumn);
    if (context == nullptr || column == nullptr)
        return kGridCtl_Done;
    const VRect cell = ioRect;
    if (IsCurEdited() && inColumn == fFocusedColumn && inRow == fFocusedRow && fCellEditor) {
        _DrawCellEditor(*context, cell);
    } else if (std::unique_ptr<VGridCellValue> value(_GetCellValue(inColumn, inRow)); value) {
        const bool selected = IsRowSelected(inRow);
        const int32_t fore = RowStyle(kGridStyle_FontColor, inColumn, inRow);
        const VColor color = selected ? kSelectedText
                             : fore != VGridColumn::kNoRowStyle && fore >= 0
                                 ? VColor(uint8_t(fore >> 16), uint8_t(fore >> 8), uint8_t(fore))
                                 : kText;
        VGridCellDisplayer* displayer = column->GetCellDisplayer(0, inRow);
        VGridFont font;
        column->GetFont(font, 0);
        (void)fView->ResolveStyleSheet(font);
        displayer->SetTextColors(color, color);
        displayer->DrawValue(fView.get(), column, *context, value.get(), inColumn, inRow, cell, font, selected,
                             _IsCellEnterable(inColumn, inRow));
    }
    fView->PaintCellGrid(*context, cell, fView->IsHGridVisible(), fView->IsVGridVisible());
    return kGridCtl_Done;
}

int32_t VFormListBox::GetCellBestSize(int32_t inColumn, int32_t inRow, Rect& ioRect) const
{
    VGridColumn* column = GetColumn(inColumn);
    std::unique_ptr<VGridCellValue> value(column != nullptr ? _GetCellValue(inColumn, inRow) : nullptr);
    if (!value)
        return kGridCtl_NotHandled;
    VGridFont font;
    column->GetFont(font, 0);
    (void)fView->ResolveStyleSheet(font);
    column->GetCellDisplayer(0, inRow)->GetValueBestSize(fView.get(), column, value.get(), inRow, ioRect, font);
    return kGridCtl_Done;
}

bool VFormListBox::FindCell(const VPoint& inLocal, int32_t& outColumn, int32_t& outRow) const
{
    outColumn = 0;
    outRow = 0;
    const VRect rect = GetViewRect(-1);
    if (!fView || !rect.Contains(inLocal))
        return false;
    double x = rect.x;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        if (inLocal.x >= x && inLocal.x < x + column->GetWidth()) {
            outColumn = c;
            break;
        }
        x += column->GetWidth();
    }
    const double headerHeight = HeaderHeight();
    if (inLocal.y < rect.y + headerHeight) {
        outRow = -1;
        return true;
    }
    if (inLocal.y >= rect.y + rect.height - FooterHeight())
        return true;
    double y = rect.y + headerHeight;
    if (IsHierarchical()) {
        // A data row answers its data row; a break row none.
        const int32_t gridRow = FindHierarchyGridRow(inLocal.y - y);
        outRow = IsBreakRow(gridRow) ? 0 : _GetDataRowId(gridRow);
        return true;
    }
    for (int32_t row = std::max(1, fTopRow); row <= fDataRowCount; ++row) {
        if (!fModel->IsRowVisible(row))
            continue;
        if (inLocal.y >= y && inLocal.y < y + RowHeight()) {
            outRow = row;
            return true;
        }
        y += RowHeight();
    }
    return true;
}

bool VFormListBox::DoMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inDoubleClick)
{
    if (IsHierarchical() && DoHierarchyMouseDown(inLocal, inModifiers, inDoubleClick))
        return true;
    int32_t column = 0, row = 0;
    if (!FindCell(inLocal, column, row))
        return false;

    if (row == -1) {
        // A header click: onHeaderClick, then the sort the methods allowed.
        fLastEventColumn = column;
        fLastEventRow = 0;
        if (column == 0)
            return true;
        SendEvent(42);
        if (fView->CanSortColumns() && SortColumn(column, -1))
            SendEvent(30);   // onAfterSort
        return true;
    }
    fLastEventColumn = column;
    fLastEventRow = row;
    bool changed = false;
    if (row >= 1) {
        const EListSelectionOption option = (inModifiers & kModifier_Shift) != 0 ? kListSel_Extend
                                            : (inModifiers & (kModifier_Command | kModifier_Control)) != 0
                                                ? kListSel_Toggle
                                                : kListSel_Replace;
        changed = SelectRow(row, option, true, true);
        if (changed)
            _SetCurrentPos(row, true);
    } else {
        changed = DeSelectAllRows(true);
        _SetLastSelectedRow(0);
    }
    if (changed) {
        NotifySelectionChange();
        RequestInval(false);
    }
    SendEvent(inDoubleClick ? 13 : 4);
    // One click starts editing an enterable cell when asked for.
    if (!inDoubleClick && fSingleClickEdit && row >= 1 && column >= 1)
        (void)EditCell(column, row);
    else if (inDoubleClick && row >= 1 && column >= 1)
        (void)EditCell(column, row);
    return true;
}

// ---------------------------------------------------------------------------
// JSON description

namespace {

VString HeightToString(const VGridDynamicHeight& inHeight)
{
    const EGridHeightUnit unit = inHeight.GetUnit();
    return VJSONForm::ConvertListboxHeightToJSON(unit, inHeight.GetValue(unit));
}

// An automatic row height limit from the list box bag's element.
bool LimitFromBag(const VValueBag* inBag, const char* inKey, VGridDynamicHeight& outHeight)
{
    const VValueBag* element = inBag != nullptr ? G::ExactlyOneElement(*inBag, VValueBag::StKey(inKey)) : nullptr;
    if (element == nullptr)
        return false;
    const int32_t unit = G::dh_unit.Get(element);
    if (unit == kGridHeight_Lines)
        outHeight.SetValue(G::dh_line.Get(element), kGridHeight_Lines);
    else
        outHeight.SetValue(G::dh_pixel.Get(element), kGridHeight_Pixels);
    return true;
}

}   // namespace

VJSONObject* VFormListBox::RetainGridJSONDescription() const
{
    auto* json = new VJSONObject;
    (void)json->SetPropertyAsString(VString("type"), VString("listbox"));
    (void)json->SetPropertyAsString(VString("listboxType"), VString("array"));
    VString text;
    if (fSelection)
        fSelection->GetExpression(text);
    (void)json->SetPropertyAsString(VString("dataSource"), text);
    if (fView) {
        static const char* const kModes[] = {"none", "single", "none", "multiple"};
        const int32_t mode = fView->GetCellSelectionMode();
        (void)json->SetPropertyAsString(VString("selectionMode"),
                                        VString(mode >= 0 && mode <= 3 ? kModes[mode] : "none"));
        (void)json->SetPropertyAsString(VString("rowHeight"), HeightToString(fView->GetRowsDynamicHeightObject()));
        (void)json->SetPropertyAsString(VString("headerHeight"),
                                        HeightToString(fView->GetHeadersDynamicHeightObject()));
        (void)json->SetPropertyAsString(VString("footerHeight"),
                                        HeightToString(fView->GetFootersDynamicHeightObject()));
    }
    const listboxobj* record = GetType() == kObjType_Listbox ? ObjRecord<listboxobj>(GetRecord()) : nullptr;
    const VValueBag* bag = record != nullptr ? record->gridBag : nullptr;
    for (const char* key : {"automaticMin", "automaticMax"}) {
        VGridDynamicHeight limit;
        if (LimitFromBag(bag, key, limit))
            (void)json->SetPropertyAsString(
                VString(key == std::string("automaticMin") ? "rowHeightAutoMin" : "rowHeightAutoMax"),
                HeightToString(limit));
    }
    VString control;
    if (const VGridData* data = fView ? fView->GetExtraProperties() : nullptr)
        data->GetExpression(control);
    (void)json->SetPropertyAsString(VString("rowControlSource"), control);
    VString heights;
    if (bag != nullptr) {
        if (const VValueBag* element = G::ExactlyOneElement(*bag, G::rows_heights_array))
            if (const VValueBag* array = G::ExactlyOneElement(*element, G::array))
                if (const VValueBag* variable = G::ExactlyOneElement(*array, G::variable))
                    (void)variable->GetString(G::name, heights);
    }
    (void)json->SetPropertyAsString(VString("rowHeightSource"), heights);
    VRefPtr<VJSONArray> columns = AdoptRef(new VJSONArray);
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VRefPtr<VJSONObject> column = AdoptRef(GetColumn(c)->RetainJSONDescription());
        if (column)
            (void)columns->Push(VJSONValue(column.Get()));
    }
    (void)json->SetProperty(VString("columns"), VJSONValue(columns.Get()));
    return json;
}
