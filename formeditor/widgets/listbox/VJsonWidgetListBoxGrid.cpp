// The live grid of the list box widget: each property pushed into the grid
// view (colours, lines, font, heights, scroll bars, strips, counts), each
// column's width, limits and title, the list box's drawing in the editor
// from the grid's state, and the answers the list box gives its grid as
// its controller.
#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/listbox/VJsonWidgetListBox.h"
#include "forms/drawing/V8ZColor.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VWindowAlignment.h"

namespace ovak {

namespace {

namespace KG = VJSONFormKeys::Listbox;

// A CSS colour of the list box as the grid's colour: "automatic" and
// texts that are no colour give the automatic value.
void ToGridColor(const VString& inCSS, VGridDynamicColor& ioColor)
{
    V8ZColor color;
    if (VJsonLayoutObject::CSSColorTo8ZColor(inCSS, color)) {
        ioColor.SetAutomaticValue(0);
        ioColor.SetStaticValue(color.GetColor());
        return;
    }
    ioColor.SetAutomaticValue(-1);
}

}   // namespace

void VJsonWidgetListBox::UpdateVGridFont(VGridFont& ioFont, unsigned int& outMask) const
{
    outMask = 0;
    if (fFont.IsTheme()) {
        outMask |= 0x200;
        ioFont.SetAutomaticStyleSheet(1);
    } else {
        outMask |= 0x202;
        ioFont.SetFontName(fFont.Get_FontFamilly());
        ioFont.SetAutomaticStyleSheet(0);
    }
    ioFont.SetSize(int16_t(fFont.Get_FontSize()));
    const VFontFace face = fFont.GetVFontFace();
    uint32_t gridFace = 0;
    if ((face & kFontFaceBold) != 0)
        gridFace |= kGridFace_Bold;
    if ((face & kFontFaceItalic) != 0)
        gridFace |= kGridFace_Italic;
    if ((face & kFontFaceUnderline) != 0)
        gridFace |= kGridFace_Underline;
    ioFont.SetFontFace(gridFace);
    V8ZColor color;
    (void)CSSColorTo8ZColor(fStroke.Get(), color);
    ioFont.SetColor(color.GetColor());
    ioFont.SetHAlignment(e_textalign2AlignStyle(int(fTextAlign.Get())));
    ioFont.SetVAlignment(e_textalign2AlignStyle(int(fVerticalAlign.Get())));
    outMask |= 0x004 | 0x038 | 0x040 | 0x080 | 0x100;
}

void VJsonWidgetListBox::UpdateSubObjectsGUI(int inMask) { UpdateSubObjectsGUI(-1, inMask); }

void VJsonWidgetListBox::UpdateSubObjectsGUI(ObjectProperty inID, int inMask)
{
    for (int kind = 1; kind <= 3; ++kind) {
        if ((inMask & (1 << (kind - 1))) == 0)
            continue;
        for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject();
             child = child->GetNextObject())
            if (child->GetSubObjectKind() == kind)
                static_cast<VJsonGridSubObject*>(child)->UpdateGUI(inID);
    }
}

void VJsonWidgetListBox::UpdateGridColumn(int inPosition)
{
    VGridColumn* grid = fGridView != nullptr ? fGridView->GetColumn(inPosition) : nullptr;
    VJsonGridSubObjectColumn* column = GetSubObjectColumn(inPosition);
    if (grid == nullptr || column == nullptr)
        return;
    const auto to16 = [](int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, 0, 32767)); };
    grid->SetMinWidth(to16(column->GetMinWidth()));
    grid->SetMaxWidth(to16(column->GetMaxWidth()));
    const bool silent = fSilent;
    fSilent = true;
    (void)fGridView->SetColumnWidth(inPosition, to16(column->GetColumnWidth()), false, true);
    fSilent = silent;
    if (auto* header = static_cast<VJsonGridSubObjectHeader*>(GetHeader(inPosition)))
        if (VGridHeader* gridHeader = grid->GetHeader())
            gridHeader->SetTitle(header->GetTitle());
}

void VJsonWidgetListBox::UpdateGUI(ObjectProperty inID, int inMask, int inRedraw)
{
    if (fGridView == nullptr)
        return;
    VGridView& grid = *fGridView;
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    switch (inID) {
        case kProp_FillTransparent:
        case kProp_Fill: {
            grid.SetTransparentBack(IsTransparentFill());
            if (!IsTransparentFill())
                ToGridColor(fFill.Get(), grid.GetBackgroundColor().Even());
            UpdateSubObjectsGUI(kProp_Fill, inMask);
            break;
        }
        case 231:
        case 232:
        case 233:
        case 234:
        case 235:
        case kProp_Stroke:
        case kProp_TextAlign:
        case kProp_VerticalAlign: {
            unsigned int mask = 0;
            UpdateVGridFont(grid.GetGridFont(), mask);
            if (inID >= 231 && inID <= 235)
                (void)grid.ResolveStyleSheet(grid.GetGridFont());
            UpdateSubObjectsGUI(inID, inMask);
            break;
        }
        case kProp_RowHeight:
            if (GridHeight_Decode(HeightText(fRowHeight), value, unit) == 0)
                grid.SetRowsDynamicHeight(value, unit);
            break;
        case kProp_HeaderHeight:
            if (GridHeight_Decode(HeightText(fHeaderHeight), value, unit) == 0)
                grid.SetHeadersDynamicHeight(value, unit);
            break;
        case kProp_FooterHeight:
            if (GridHeight_Decode(HeightText(fFooterHeight), value, unit) == 0)
                grid.SetFootersDynamicHeight(value, unit);
            break;
        case kProp_VerticalLineStroke:
        case kProp_HorizontalLineStroke: {
            const bool vertical = inID == kProp_VerticalLineStroke;
            const VString& css = vertical ? fVerticalLineStroke.Get() : fHorizontalLineStroke.Get();
            const bool hidden = css.EqualToStringRaw(VString("transparent"));
            if (vertical)
                grid.SetVGridVisible(!hidden);
            else
                grid.SetHGridVisible(!hidden);
            if (!hidden)
                ToGridColor(css, vertical ? grid.GetVGridColor() : grid.GetHGridColor());
            grid.UpdateColors();
            break;
        }
        case kProp_AlternateFill: {
            // Without its own colour the alternate rows take the fill's,
            // and a transparent fill leaves them as they were.
            if (!fAlternateFill.IsUndefined() && !fAlternateFill.Get().IsEmpty())
                ToGridColor(fAlternateFill.Get(), grid.GetBackgroundColor().Odd());
            else if (!IsTransparentFill())
                ToGridColor(fFill.Get(), grid.GetBackgroundColor().Odd());
            UpdateSubObjectsGUI(kProp_AlternateFill, inMask);
            break;
        }
        case kProp_StaticColumnCount:
        case kProp_Hierarchical:
            grid.SetFixedColumnCount(fStaticColumnCount.Get());
            break;
        case kProp_LockedColumnCount:
            grid.SetLockedColumnCount(fLockedColumnCount.Get());
            break;
        case kProp_ScrollbarHorizontal:
            grid.SetHScrollBarsMode(fScrollbarHorizontal.Get(), false, inRedraw != 0);
            break;
        case kProp_ScrollbarVertical:
            grid.SetVScrollBarsMode(fScrollbarVertical.Get(), false, inRedraw != 0);
            grid.DoShowHideVScrollBar(inRedraw);
            break;
        case kProp_ShowHeaders:
            grid.SetHasColHeaders(fShowHeaders.Get());
            grid.ShowColHeaders(fShowHeaders.Get());
            break;
        case kProp_ShowFooters:
            grid.SetHasColFooters(fShowFooters.Get());
            grid.ShowColFooters(fShowFooters.Get());
            break;
        case kProp_ResizingMode:
            grid.SetColumnResizing(fResizingMode.Get().EqualToStringRaw(KG::legacy) ? kColumnResizing_Legacy
                                                                                    : kColumnResizing_Proportional);
            break;
        case kProp_Sortable:
            grid.SetColumnsSortable(fSortable.Get());
            break;
        case kProp_MovableRows:
            grid.SetRowsMovable(fMovableRows.Get());
            break;
        case kProp_Focusable:
            grid.SetFocusable(fFocusable.Get());
            break;
        case kProp_MemorizeValue:
            grid.SetMemorizeValue(fMemorizeValue.Get());
            break;
        default:
            break;
    }
}

void VJsonWidgetListBox::_UpdateGUI()
{
    if (fGridView == nullptr)
        return;
    for (ObjectProperty id :
         {kProp_HorizontalLineStroke, kProp_VerticalLineStroke, kProp_ScrollbarHorizontal, kProp_ScrollbarVertical,
          kProp_ShowFooters, kProp_ShowHeaders, kProp_Fill, kProp_AlternateFill})
        UpdateGUI(id, 0, 0);
    UpdateGUI(231, 0, 1);
    for (int pos = 1; pos <= fColumnCount; ++pos)
        UpdateGridColumn(pos);
    for (ObjectProperty id : {kProp_LockedColumnCount, kProp_StaticColumnCount, kProp_RowHeight, kProp_HeaderHeight,
                              kProp_FooterHeight, kProp_Sortable, kProp_MovableRows, kProp_Focusable})
        UpdateGUI(id, 0, 0);
    FitGridToBounds();
}

// ---- Drawing in the editor

// The grid as the editor shows it: the header strip with the titles, one
// preview row in the rows' colours and the alternate colour below it, the
// footer strip, the grid lines, and the border.
void VJsonWidgetListBox::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const ::Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect box;
    MacRectToVRect(rect, box);
    GCSetupDrawing(ioContext);
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    VGridView& grid = *fGridView;
    const VGridColor& back = grid.GetBackgroundColor();
    if (!grid.IsTransparentBack()) {
        ioContext.SetFillColor(back.Even().GetAutomaticValue() == -1 ? VColor(255, 255, 255) : back.GetEvenColor());
        ioContext.FillRect(box);
    }
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    const double line = 20;
    const auto strip = [&](const VString& inText) {
        double h = line;
        if (GridHeight_Decode(inText, value, unit) == 0)
            h = unit == kGridHeight_Lines ? value * line : value;
        return std::max(1.0, h);
    };
    const double headerHeight = fShowHeaders.Get() ? strip(HeightText(fHeaderHeight)) : 0;
    const double footerHeight = fShowFooters.Get() ? strip(HeightText(fFooterHeight)) : 0;
    const double rowHeight = strip(HeightText(fRowHeight));
    VColor text(0, 0, 0);
    grid.GetGridFont().GetColor(text);
    VColor lineColor(0xAA, 0xAA, 0xAA);
    double x = box.x;
    for (int pos = 1; pos <= fColumnCount; ++pos) {
        VGridColumn* column = grid.GetColumn(pos);
        const double width = column != nullptr ? double(column->GetWidth()) : 0;
        const VRect header{x, box.y, width, headerHeight};
        if (headerHeight > 0) {
            ioContext.SetFillColor(IsSubObjectSelected(pos, 2) ? VColor(0xC8, 0xDC, 0xF0) : VColor(0xEE, 0xEE, 0xEE));
            ioContext.FillRect(header);
            ioContext.SetLineColor(lineColor);
            ioContext.FrameRect(header);
            if (auto* h = static_cast<VJsonGridSubObjectHeader*>(GetHeader(pos))) {
                ioContext.SetTextColor(text);
                ioContext.DrawTextBox(h->GetTitle(), header, AL_CENTER, false, AL_CENTER);
            }
        }
        // The preview row and the alternate row under it.
        for (int row = 0; row < 2; ++row) {
            const VRect cell{x, box.y + headerHeight + row * rowHeight, width, rowHeight};
            if (row == 1 && back.Odd().GetAutomaticValue() != -1) {
                ioContext.SetFillColor(back.GetOddColor());
                ioContext.FillRect(cell);
            }
            if (IsSubObjectSelected(pos, 1)) {
                ioContext.SetFillColor(VColor(0xC8, 0xDC, 0xF0));
                ioContext.FillRect(cell);
            }
            VColor h = grid.GetHGridColor().GetStaticValue(), v = grid.GetVGridColor().GetStaticValue();
            if (grid.IsHGridVisible())
                grid.PaintCellGrid(ioContext, cell, true, false);
            if (grid.IsVGridVisible())
                grid.PaintCellGrid(ioContext, cell, false, true);
            (void)h;
            (void)v;
        }
        if (footerHeight > 0) {
            const VRect footer{x, box.GetBottom() - footerHeight, width, footerHeight};
            ioContext.SetFillColor(IsSubObjectSelected(pos, 3) ? VColor(0xC8, 0xDC, 0xF0) : VColor(0xEE, 0xEE, 0xEE));
            ioContext.FillRect(footer);
            grid.PaintFooterCellGrid(ioContext, footer, true, true);
        }
        x += width;
    }
    (void)ioContext.RestoreContext();
    // The border: a frame of its style, or a thin outline without one.
    ioContext.SetLineColor(fBorderStyle.Get() != e_border_none ? VColor(0x80, 0x80, 0x80) : VColor(0xC0, 0xC0, 0xC0));
    ioContext.FrameRect(box);
    GCRestoreDrawing(ioContext);
}

// ---- The controller's answers: the editor's grid paints through the
// list box's own drawing, takes no input of its own and shows no data.

int32_t VJsonWidgetListBox::DoPaintCellBackground(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintCellContent(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintColHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintColFooterBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintColFooterContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintForeColHeader(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintForeColFooter(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintRowHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoPaintRowHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoMouseDownInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoMouseDownInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoMouseDownInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoMouseDownInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::DoMouseDownInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
{
    return kGridCtl_NotHandled;
}
int32_t VJsonWidgetListBox::AllowsMultistyle(bool& outAllows)
{
    outAllows = false;
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::DoFrameMessage(const VFrameMessage&) { return kGridCtl_NotHandled; }
int32_t VJsonWidgetListBox::GetVisibleGridViewRect(Rect& outRect)
{
    outRect = VRect{0, 0, double(GetWidth()), double(GetHeight())};
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::ResolveStringResource(const VString& inText, VString& outText) const
{
    outText = inText;
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::GetStyleInfo(const VGridFont&, VString&, double&, int32_t&) { return 0; }
int32_t VJsonWidgetListBox::GetControllerDatabase(V8ZDatabase*& outDatabase)
{
    outDatabase = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::SetTransparentBack(bool inOn)
{
    if (fGridView != nullptr)
        fGridView->SetTransparentBack(inOn);
    return kGridCtl_Done;
}
void VJsonWidgetListBox::SetGridModel(VGridModel* inModel)
{
    if (inModel != fGridModel.get())
        fGridModel.reset(inModel);
}

}   // namespace ovak
