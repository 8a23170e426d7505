// The live grid of the list box widget: each property pushed into the grid
// view (colours, lines, font, heights, scroll bars, strips, counts), each
// column's width, limits and title, and the answers the list box gives its
// grid as its controller.
#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VJSONFormKeys.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VFont.h"

namespace ovak {

namespace {

namespace KG = VJSONFormKeys::Listbox;

// A CSS colour of the list box as the grid's colour: "automatic" and
// texts that are no colour give the automatic value.
void ToGridColor(const VString& inCSS, VGridDynamicColor& ioColor)
{
    V8ZColor color;
    if (VJsonLayoutObject::CSSColorTo8ZColor(inCSS, color)) {
        // The automatic flag has two states here: 0 makes the static value count, -1 hands the
        // choice back to the grid. In the second case the old static value stays stored but no
        // longer matters.
        ioColor.SetAutomaticValue(0);
        ioColor.SetStaticValue(color.GetColor());
        return;
    }
    ioColor.SetAutomaticValue(-1);
}

}   // namespace

// Edits the font in place and reports in outMask which parts were set. The last line adds 0x1FC in
// both branches, so a theme font ends with 0x3FC and any other with 0x3FE: bit 0x002 is present
// just when the font name was written.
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
    // Kind k is tested with bit k - 1, so a mask of 5 updates the columns (1) and the footers (4)
    // and passes over the headers. The outer loop runs by kind, so all columns are updated before
    // the first header, whatever their order in the chain. A mask of 0 reaches no part.
    for (int kind = 1; kind <= 3; ++kind) {
        if ((inMask & (1 << (kind - 1))) == 0)
            continue;
        // The walk ends at the first child that is no sub-object, so the parts must stand together
        // at the head of the child chain; one placed behind another child would be missed.
        for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject();
             child = child->GetNextObject())
            if (child->GetSubObjectKind() == kind)
                static_cast<VJsonGridSubObject*>(child)->UpdateGUI(inID);
    }
}

// Either part may be absent at the position and is then passed over. Footers are left out because
// UpdateGridPart has nothing to push for them.
void VJsonWidgetListBox::UpdateGridColumn(int inPosition)
{
    if (VJsonGridSubObjectColumn* column = GetSubObjectColumn(inPosition))
        UpdateGridPart(*column);
    if (VJsonGridSubObject* header = GetHeader(inPosition))
        UpdateGridPart(*header);
}

// Despite the name, this counts automatic row heights. AnyAutoRowHeight and AllAutoRowHeight read
// the stored result, so it must run again after a column is added, removed or changes that
// setting. With 2 such columns out of 3, the first answers true and the second false.
void VJsonWidgetListBox::UpdateAutoWidthColumnCount()
{
    int count = 0;
    for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject(); child = child->GetNextObject())
        if (child->GetSubObjectKind() == 1 && static_cast<VJsonGridSubObjectColumn*>(child)->HasAutomaticRowHeight())
            ++count;
    fAutoRowHeightColumnCount = count;
}

// The part's position is the only link to its grid column, so positions must be up to date before
// this is called. Without a grid, or without a column at that position, nothing happens.
void VJsonWidgetListBox::UpdateGridPart(VJsonGridSubObject& inPart)
{
    VGridColumn* grid = fGridView != nullptr ? fGridView->GetColumn(inPart.GetPos()) : nullptr;
    if (grid == nullptr)
        return;
    switch (inPart.GetSubObjectKind()) {
        case 1: {
            auto& column = static_cast<VJsonGridSubObjectColumn&>(inPart);
            // Widths are 32-bit in the part and 16-bit in the grid. Clamping turns 40000 into
            // 32767, where a bare cast would wrap it to -25536.
            const auto to16 = [](int32_t inValue) { return int16_t(std::clamp<int32_t>(inValue, 0, 32767)); };
            // The rows' colours: the column's own, else the list box's.
            VGridColor back(fGridView->GetBackgroundColor(), kGridColor_Even | kGridColor_Odd);
            // The copy starts with the list box's two row colours, so those must already be in the
            // grid. A column with only its own fill uses it for both even and odd rows; one with
            // only an alternate fill keeps the list box's even colour and replaces the odd one.
            if (column.HasOwnFill())
                ToGridColor(column.GetFill(), back.Even());
            if (column.HasOwnAlternateFill())
                ToGridColor(column.GetAlternateFill(), back.Odd());
            else if (column.HasOwnFill())
                back.Odd() = back.Even();
            grid->SetBackColor(back, kGridColor_Even | kGridColor_Odd, 0);
            grid->SetResizable(column.IsResizable());
            grid->SetEnterable(column.IsEnterable());
            if (VGridColumnModel* model = grid->GetColumnModel())
                model->SetAutomaticRowHeight(column.HasAutomaticRowHeight());
            // The limits are pushed ahead of the early exit below, so a change of limits reaches
            // the grid even when the width stays the same.
            grid->SetMinWidth(to16(column.GetMinWidth()));
            grid->SetMaxWidth(to16(column.GetMaxWidth()));
            const int16_t width = to16(column.GetColumnWidth());
            // The header strips follow every width set: only a change is
            // worth their work.
            if (grid->GetWidth() == width && grid->GetReferenceWidth() == width)
                break;
            // The flag is put back to its former value and not simply cleared, so a caller that
            // had already raised it still finds it raised after this call.
            const bool silent = fSilent;
            fSilent = true;
            (void)fGridView->SetColumnWidth(inPart.GetPos(), width, false, true);
            fSilent = silent;
            break;
        }
        case 2:
            if (VGridHeader* header = grid->GetHeader())
                header->SetTitle(static_cast<VJsonGridSubObjectHeader&>(inPart).GetTitleForDisplay());
            break;
        default:
            break;
    }
}

// The mask matters only to the cases that pass a change on to the parts, and inRedraw only to the
// scroll bars. Without a grid it returns before SetDirty, so the object is not marked either.
void VJsonWidgetListBox::UpdateGUI(ObjectProperty inID, int inMask, int inRedraw)
{
    if (fGridView == nullptr)
        return;
    SetDirty();
    VGridView& grid = *fGridView;
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    switch (inID) {
        case kProp_FillTransparent:
        case kProp_Fill: {
            // Only the even rows are written here, and a transparent fill leaves their stored
            // colour alone. Odd rows that borrow the fill receive it in the kProp_AlternateFill
            // case.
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
            // Each of these properties rewrites the whole grid font, so one identifier is enough
            // to push them all; _UpdateGUI relies on this and passes just 231. The style sheet is
            // resolved again only for 231 to 235, not for the stroke or the alignments.
            UpdateVGridFont(grid.GetGridFont(), mask);
            if (inID >= 231 && inID <= 235)
                (void)grid.ResolveStyleSheet(grid.GetGridFont());
            UpdateSubObjectsGUI(inID, inMask);
            break;
        }
        case kProp_RowHeight:
            // HeightText supplies the default for an undefined slot. "24" gives 24 pixels and
            // "2em" gives 2 with the em unit; a text that cannot be decoded leaves the grid's
            // current height in place.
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
            // "transparent" hides the lines instead of colouring them, and the grid keeps the line
            // colour it had.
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
        case kProp_Hierarchical:
            grid.SetHierarchical(_IsHierarchical());
            grid.SetHierarchyLevelCount(_GetHierarchyLevelCount());
            grid.SetFixedColumnCount(fStaticColumnCount.Get());
            break;
        case kProp_StaticColumnCount:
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
            // Any text other than the legacy word, an unknown one included, selects proportional
            // resizing.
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
        // Properties with no grid setting end here, yet the object has already been marked dirty
        // above.
        default:
            break;
    }
}

// The order matters: the fills go in before the columns, because UpdateGridPart starts from the
// grid's row colours. The mask is 0 throughout, since UpdateGridColumn pushes the columns and
// headers itself. Fitting to the bounds comes last, once strips, widths and heights are set.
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
    for (ObjectProperty id :
         {kProp_Hierarchical, kProp_LockedColumnCount, kProp_StaticColumnCount, kProp_RowHeight, kProp_HeaderHeight,
          kProp_FooterHeight, kProp_Sortable, kProp_MovableRows, kProp_Focusable})
        UpdateGUI(id, 0, 0);
    FitGridToBounds();
}

// ---- The controller's other answers: the editor's grid takes no input of
// its own and shows no data.

int32_t VJsonWidgetListBox::AllowsMultistyle(bool& outAllows)
{
    outAllows = false;
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::GetVisibleGridViewRect(Rect& outRect)
{
    // The rectangle is in the object's own coordinates, so it starts at 0, 0 and covers the full
    // size.
    outRect = VRect{0, 0, double(GetWidth()), double(GetHeight())};
    return kGridCtl_Done;
}
int32_t VJsonWidgetListBox::ResolveStringResource(const VString& inText, VString& outText) const
{
    // No resource lookup takes place: the text comes back unchanged.
    outText = inText;
    return kGridCtl_Done;
}
// The output arguments are left untouched, so a caller must not read them after this answer.
int32_t VJsonWidgetListBox::GetStyleInfo(const VGridFont&, VString&, double&, int32_t&) { return 0; }
int32_t VJsonWidgetListBox::GetControllerDatabase(V8ZDatabase*& outDatabase)
{
    outDatabase = GetDocument() != nullptr ? GetDocument()->GetDatabase() : nullptr;
    return kGridCtl_Done;
}
// Changes the grid alone; the fill property keeps its text, so the next push of kProp_Fill sets
// the transparency from that again. It answers done even without a grid.
int32_t VJsonWidgetListBox::SetTransparentBack(bool inOn)
{
    if (fGridView != nullptr)
        fGridView->SetTransparentBack(inOn);
    return kGridCtl_Done;
}
void VJsonWidgetListBox::SetGridModel(VGridModel* inModel)
{
    // The list box takes ownership and deletes the previous model at once, so nothing may still
    // use that one; null just drops it. The test is needed because resetting the pointer to the
    // model it already holds would delete it and keep a dangling pointer.
    if (inModel != fGridModel.get())
        fGridModel.reset(inModel);
}

}   // namespace ovak
