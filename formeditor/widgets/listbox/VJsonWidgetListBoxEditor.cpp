// The list box widget in the editor: the grid it draws through its own
// painting hooks (titles, the preview row with the alternate colour, the
// footers, the selected parts in the selection colours, the border), the
// selection of columns, headers and footers, in-object editing, clicks in
// the grid with their modifiers and the secondary button, the column
// context menu and the column commands it sends as frame messages.
#include <algorithm>

#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/shared/detail/VGridColumnMenu.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/runtime/VFormColorParams.h"
#include "forms/model/V8ZColor.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VListHeader.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPanels.h"

namespace ovak {

namespace {

// Automatic colours of the drawing handler: the selection's background and
// its text.
constexpr short kAutoColor_SelectionBack = -13, kAutoColor_SelectionText = -12;
// Pixels that one line of text takes when a height is given in lines, so 3 lines give 60. It is
// also the height used when a height text can't be decoded, and the row height
// DoPaintCellBackground falls back on when none has been noted.
constexpr double kDefaultLineHeight = 20;
// A double click on a header, beside the list header's own messages.
constexpr uint32_t kMessage_HeaderDoubleClick = 682;

// The flags of a click: 1 toggles, 2 extends the range, 8 edits the method.
constexpr uint32_t kClick_Toggle = kModifier_Command, kClick_Range = kModifier_Shift, kClick_Method = kModifier_Option;

// A contextual click counts as secondary whichever button made it, so the click handlers ask this
// test and not the button number alone.
bool IsSecondary(const VMouseEvent& inEvent) { return inEvent.GetButton() == 2 || inEvent.IsContextualClick(); }

}   // namespace

// ---- Layout of the drawn grid

VJsonWidgetListBox::GridLayout VJsonWidgetListBox::ComputeLayout() const
{
    // Computed afresh from the grid's current widths at each call, so that drawing and hit testing
    // agree on where a part lies. The lefts count from the list box's own left edge; DrawObject
    // adds the origin of its box to them.
    GridLayout layout;
    int value = 0;
    EGridHeightUnit unit = kGridHeight_Pixels;
    // Turns a height text into pixels: 2 lines give 40, 30 pixels give 30, and a text that can't
    // be decoded gives 20. The floor of 1 matters because DrawObject steps down the cells by the
    // row height: with a height of 0 its loops would not end.
    const auto height = [&](const VString& inText) {
        double h = kDefaultLineHeight;
        if (GridHeight_Decode(inText, value, unit) == 0)
            h = unit == kGridHeight_Lines ? value * kDefaultLineHeight : value;
        return std::max(1.0, h);
    };
    // A strip that isn't shown gets height 0. DrawObject then skips it, and HitTest can place no
    // point in it, since no y inside the list box is below 0 or at its full height.
    layout.fHeader = fShowHeaders.Get() ? height(HeightText(fHeaderHeight)) : 0;
    layout.fFooter = fShowFooters.Get() ? height(HeightText(fFooterHeight)) : 0;
    layout.fRow = height(HeightText(fRowHeight));
    double x = 0;
    // A column the grid doesn't lay out still gets an entry, of width 0, so that index pos - 1
    // stays right for the columns after it. Widths 100, hidden, 50 give lefts 0, 100, 100 and
    // widths 100, 0, 50.
    for (int pos = 1; pos <= fColumnCount; ++pos) {
        VGridColumn* column = fGridView->GetColumn(pos);
        const double width = column != nullptr && column->IsLayoutVisible() ? double(column->GetWidth()) : 0;
        layout.fLefts.push_back(x);
        layout.fWidths.push_back(width);
        x += width;
    }
    return layout;
}

bool VJsonWidgetListBox::HitTest(const VPoint& inLocal, int& outKind, int& outColumn) const
{
    // Finds the part under a point given relative to the list box's top left corner. The result is
    // false outside the bounds, and both outputs are then left as they were. A true result can
    // still come with column 0, for a point right of the columns, so callers have to test for it.
    const GridLayout layout = ComputeLayout();
    const double height = GetHeight();
    if (inLocal.x < 0 || inLocal.y < 0 || inLocal.y >= height || inLocal.x >= GetWidth())
        return false;
    // The strips are taken from the top and the bottom of the object. With a height of 100 and
    // strips of 20, y 19 is in the header (2), y 20 to 79 in the cells (1) and y 80 in the footer
    // (3). Where a small object makes the strips overlap, the header wins.
    outKind = inLocal.y < layout.fHeader ? 2 : inLocal.y >= height - layout.fFooter ? 3 : 1;
    outColumn = 0;
    for (int pos = 1; pos <= fColumnCount; ++pos) {
        const size_t i = size_t(pos - 1);
        // The left edge belongs to the column and the right edge to the next one, so a point on a
        // boundary has a single owner. Columns of width 0 can't be hit.
        if (layout.fWidths[i] > 0 && inLocal.x >= layout.fLefts[i] && inLocal.x < layout.fLefts[i] + layout.fWidths[i])
            outColumn = pos;
    }
    return true;
}

// ---- Drawing

void VJsonWidgetListBox::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    // Paints the strips and cells column by column by calling the grid's painting hooks directly,
    // with null region and frame. The hooks take their context, row height and cell origin from
    // the fPaint members, so these must be set before the first call.
    const ::Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect box;
    MacRectToVRect(rect, box);
    GCSetupDrawing(ioContext);
    ioContext.SaveContext();
    // Keeps partly visible columns and texts inside the object. The clip ends with RestoreContext,
    // before the border is drawn on the same box.
    ioContext.ClipRect(box);
    const GridLayout layout = ComputeLayout();
    // Lets the hooks paint. They return at once while this is null, which makes a call from
    // outside a draw harmless; it goes back to null once the columns and the area beside them are
    // done.
    fPaintContext = &ioContext;
    fPaintRowHeight = layout.fRow;
    const double cellsTop = box.y + layout.fHeader;
    const double cellsBottom = box.GetBottom() - layout.fFooter;
    // Where the last column ends, a hidden last one adding its width of 0. Without columns it is
    // the left edge, and the background then covers the whole width of the cells.
    const double right = layout.fLefts.empty() ? box.x : box.x + layout.fLefts.back() + layout.fWidths.back();
    for (int pos = 1; pos <= fColumnCount; ++pos) {
        const size_t i = size_t(pos - 1);
        if (layout.fWidths[i] <= 0)
            continue;
        const double x = box.x + layout.fLefts[i], width = layout.fWidths[i];
        if (layout.fHeader > 0) {
            Rect header{x, box.y, width, layout.fHeader};
            (void)DoPaintColHeaderBackground(nullptr, nullptr, pos, 0, header, 0);
        }
        int row = 1;
        // Rows fill the height between the strips whatever the data holds, and the last one is cut
        // to fit. From 20 to 75 with rows of 20, they start at 20, 40 and 60, and the third is 15
        // high.
        for (double y = cellsTop; y < cellsBottom; y += layout.fRow, ++row) {
            Rect cell{x, y, width, std::min(layout.fRow, cellsBottom - y)};
            fPaintCellsTop = cellsTop;
            (void)DoPaintCellBackground(nullptr, nullptr, pos, row, cell, false, 0);
            (void)DoPaintCellContent(nullptr, nullptr, pos, row, cell, false, 0);
        }
        if (layout.fFooter > 0) {
            Rect footer{x, cellsBottom, width, layout.fFooter};
            (void)DoPaintColFooterBackground(nullptr, nullptr, pos, 0, footer, 0);
            (void)DoPaintColFooterContent(nullptr, nullptr, pos, 0, footer, 0);
        }
    }
    // Right of the columns the grid's background, with its rows' lines.
    if (right < box.GetRight() && !fGridView->IsTransparentBack()) {
        const VGridColor& back = fGridView->GetBackgroundColor();
        // Counted from 1, while DoPaintCellBackground counts its rows from 0. Row 2 here is index
        // 1 there, and both take the odd colour, so the stripes run on across the edge of the last
        // column.
        int row = 1;
        for (double y = cellsTop; y < cellsBottom; y += layout.fRow, ++row) {
            const VRect cell{right, y, box.GetRight() - right, std::min(layout.fRow, cellsBottom - y)};
            ioContext.SetFillColor(row % 2 == 0 ? RowColor(back.Odd()) : RowColor(back.Even()));
            ioContext.FillRect(cell);
            if (fGridView->IsHGridVisible())
                fGridView->PaintCellGrid(ioContext, cell, true, false);
        }
    }
    // Closes the hooks again, so that none of them keeps drawing into a context whose draw is
    // over.
    fPaintContext = nullptr;
    (void)ioContext.RestoreContext();
    // The border: the frame of its style, or a thin outline without one.
    const bool aa = ioContext.IsAntialiasingEnabled();
    // Switched off for the frame alone; the setting found on entry is put back right after it,
    // since the context belongs to the caller.
    ioContext.SetAntialiasing(false);
    ioContext.SetLineColor(fBorderStyle.Get() != e_border_none ? VColor(0x80, 0x80, 0x80) : VColor(0xC0, 0xC0, 0xC0));
    ioContext.FrameRect(box);
    ioContext.SetAntialiasing(aa);
    GCRestoreDrawing(ioContext);
    NoteFrameDrawn();
}

VColor VJsonWidgetListBox::RowColor(const VGridDynamicColor& inColor) const
{
    // An automatic value of -1 is painted white. Any other colour, automatic or not, is painted
    // with its static value.
    if (inColor.GetAutomaticValue() == -1)
        return VColor(255, 255, 255);
    return inColor.GetStaticValue();
}

// The text a cell or footer shows: its data source, else its name between
// double quotation marks.
static VString PartDisplayText(VJsonGridSubObject& inPart)
{
    VString text;
    inPart.GetVarName(text);
    if (!text.IsEmpty())
        return text;
    text = VString("\"");
    text.AppendString(inPart.GetName());
    text.AppendString(VString("\""));
    return text;
}

// Draws a cell's or footer's text in the grid font, with its colour and alignment. It uses
// fPaintContext without a test, so the calling hook must have checked it.
void VJsonWidgetListBox::PaintPartText(VJsonGridSubObject& inPart, const Rect& inRect, bool inSelected)
{
    VGraphicContext& gc = *fPaintContext;
    VColor text;
    fGridView->GetGridFont().GetColor(text);
    if (inSelected)
        text = V8ZColor::ResolveAutomaticColor(kAutoColor_SelectionText, nullptr);
    // The grid font's codes are 2 for right and 1 for centre; any other value, the automatic one
    // included, ends up left.
    int32_t align = fGridView->GetGridFont().GetHAlignment();
    const AlignStyle horizontal = align == 2 ? AL_RIGHT : align == 1 ? AL_CENTER : AL_LEFT;
    int32_t valign = fGridView->GetGridFont().GetVAlignment();
    // The vertical direction borrows the horizontal constants: AL_LEFT stands for the top and
    // AL_RIGHT for the bottom.
    const AlignStyle vertical = valign == 2 ? AL_RIGHT : valign == 1 ? AL_CENTER : AL_LEFT;   // top when automatic
    // Two pixels of margin on each side. A column 3 wide would leave -1, so the size stops at 0.
    const VRect inset{inRect.x + 2, inRect.y + 2, std::max(0.0, inRect.width - 4), std::max(0.0, inRect.height - 4)};
    gc.SaveContext();
    gc.ClipRect(inset);
    gc.SetTextColor(text);
    gc.DrawTextBox(PartDisplayText(inPart), inset, horizontal, false, vertical);
    (void)gc.RestoreContext();
}

int32_t VJsonWidgetListBox::DoPaintCellBackground(Region*, Frame*, int32_t inColumn, int32_t, Rect& ioRect, bool,
                                                  int16_t)
{
    // The grid column is looked up first because its colours are read below. A position the grid
    // doesn't have paints nothing and still counts as handled.
    if (fPaintContext == nullptr || fGridView == nullptr || fGridView->GetColumn(inColumn) == nullptr)
        return kGridCtl_Done;
    VGraphicContext& gc = *fPaintContext;
    const bool selected = IsSubObjectSelected(inColumn, 1);
    // The last visible column has no line on its right when the grid hides its filler column. The
    // fill then keeps its full width, and PaintCellGrid is told to leave the vertical line out.
    const bool lastOpen = inColumn == fGridView->GetLastVisibleColumn() && fGridView->IsFakeColumnHidden();
    // With a transparent background the cell is left unfilled, unless it is selected: the
    // selection colour is painted in either case.
    if (selected || !fGridView->IsTransparentBack()) {
        // One pixel is left free on the right and at the bottom for the grid lines that are shown.
        // A cell of 100 by 20 with both kinds of line is filled 99 by 19.
        VRect fill = ioRect;
        if (fGridView->IsVGridVisible() && !lastOpen)
            fill.width -= 1;
        if (fGridView->IsHGridVisible())
            fill.height -= 1;
        // Rows alternate by their place under the header strip.
        const double row0 = fPaintRowHeight > 0 ? fPaintRowHeight : kDefaultLineHeight;
        // The row comes from the cell's place and not from the row argument. With cells from y 20
        // and rows of 20, a cell at 40 has index 1 and takes the odd colour, one at 60 has index 2
        // and takes the even one.
        const bool odd = int((ioRect.y - fPaintCellsTop) / row0) % 2 == 1;
        // The grid column's colours, which its column sets.
        VGridColor back;
        fGridView->GetColumn(inColumn)->GetBackColor(back, 0);
        const bool aa = gc.IsAntialiasingEnabled();
        gc.SetAntialiasing(false);
        gc.SetFillColor(selected ? V8ZColor::ResolveAutomaticColor(kAutoColor_SelectionBack, nullptr)
                                 : RowColor(odd ? back.Odd() : back.Even()));
        gc.FillRect(fill);
        gc.SetAntialiasing(aa);
    }
    // Painted after the fill and for unfilled cells too, so a transparent grid still shows its
    // lines.
    fGridView->PaintCellGrid(gc, ioRect, fGridView->IsHGridVisible(), fGridView->IsVGridVisible() && !lastOpen);
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoPaintCellContent(Region*, Frame*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool,
                                               int16_t)
{
    // The text comes from the column part of the child chain, not from the grid column, so a
    // position without a part shows an empty cell.
    VJsonGridSubObjectColumn* column = GetSubObjectColumn(inColumn);
    if (fPaintContext == nullptr || column == nullptr || inRow != 1)
        return kGridCtl_Done;   // only the preview row shows a text
    PaintPartText(*column, ioRect, IsSubObjectSelected(inColumn, 1));
    return kGridCtl_Done;
}

// Paints the whole header, title included, which is why DoPaintColHeaderContent has nothing left
// to do. A caller that wants the title has to come through here.
int32_t VJsonWidgetListBox::DoPaintColHeaderBackground(Region*, Frame*, int32_t inColumn, int32_t, Rect& ioRect,
                                                       int16_t)
{
    VGridColumn* grid = fGridView != nullptr ? fGridView->GetColumn(inColumn) : nullptr;
    if (fPaintContext == nullptr || grid == nullptr)
        return kGridCtl_Done;
    VGraphicContext& gc = *fPaintContext;
    auto* header = static_cast<VJsonGridSubObjectHeader*>(GetHeader(inColumn));
    const bool selected = IsSubObjectSelected(inColumn, 2);
    // The grid's own header object is given the title again at each paint, so a title changed on
    // the part reaches the grid without a separate notice.
    if (header != nullptr && grid->GetHeader() != nullptr)
        grid->GetHeader()->SetTitle(header->GetTitleForDisplay());
    gc.SetFillColor(selected ? V8ZColor::ResolveAutomaticColor(kAutoColor_SelectionBack, nullptr)
                             : VColor(0xEE, 0xEE, 0xEE));
    gc.FillRect(ioRect);
    gc.SetLineColor(VColor(0xAA, 0xAA, 0xAA));
    const bool aa = gc.IsAntialiasingEnabled();
    gc.SetAntialiasing(false);
    gc.FrameRect(ioRect);
    gc.SetAntialiasing(aa);
    // A grid column without a header part still gets its box, only without a title.
    if (header != nullptr) {
        VColor text;
        fGridView->GetGridFont().GetColor(text);
        gc.SetTextColor(selected ? V8ZColor::ResolveAutomaticColor(kAutoColor_SelectionText, nullptr) : text);
        gc.DrawTextBox(header->GetTitleForDisplay(), ioRect, AL_CENTER, false, AL_CENTER);
    }
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t)
{
    // The title was drawn together with the background; drawing it here as well would put it down
    // twice.
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoPaintColFooterBackground(Region*, Frame*, int32_t inColumn, int32_t, Rect& ioRect,
                                                       int16_t)
{
    if (fPaintContext == nullptr || fGridView == nullptr || fGridView->GetColumn(inColumn) == nullptr)
        return kGridCtl_Done;
    VGraphicContext& gc = *fPaintContext;
    const bool selected = IsSubObjectSelected(inColumn, 3);
    const bool lastOpen = inColumn == fGridView->GetLastVisibleColumn() && fGridView->IsFakeColumnHidden();
    const bool aa = gc.IsAntialiasingEnabled();
    gc.SetAntialiasing(false);
    // A footer takes the grid's even colour and not its column's. It is filled without regard to
    // the grid's transparency, unlike a cell.
    gc.SetFillColor(selected ? V8ZColor::ResolveAutomaticColor(kAutoColor_SelectionBack, nullptr)
                             : RowColor(fGridView->GetBackgroundColor().Even()));
    gc.FillRect(ioRect);
    gc.SetAntialiasing(aa);
    fGridView->PaintFooterCellGrid(gc, ioRect, fGridView->IsHGridVisible(), fGridView->IsVGridVisible() && !lastOpen);
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoPaintColFooterContent(Region*, Frame*, int32_t inColumn, int32_t, Rect& ioRect, int16_t)
{
    VJsonGridSubObject* footer = GetFooter(inColumn);
    if (fPaintContext == nullptr || footer == nullptr)
        return kGridCtl_Done;
    PaintPartText(*footer, ioRect, IsSubObjectSelected(inColumn, 3));
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoPaintForeColHeader(Region* inRegion, Frame* inFrame, int32_t inColumn, int32_t inRow,
                                                 Rect& ioRect, bool, int16_t inMode)
{
    // One call is enough here, as the header's background hook draws the title too. The footer's
    // counterpart below needs both of its hooks.
    return DoPaintColHeaderBackground(inRegion, inFrame, inColumn, inRow, ioRect, inMode);
}

int32_t VJsonWidgetListBox::DoPaintForeColFooter(Region* inRegion, Frame* inFrame, int32_t inColumn, int32_t inRow,
                                                 Rect& ioRect, bool, int16_t inMode)
{
    (void)DoPaintColFooterBackground(inRegion, inFrame, inColumn, inRow, ioRect, inMode);
    return DoPaintColFooterContent(inRegion, inFrame, inColumn, inRow, ioRect, inMode);
}

int32_t VJsonWidgetListBox::DoPaintRowHeaderBackground(Region* inRegion, Frame* inFrame, int32_t inColumn,
                                                       int32_t inRow, Rect& ioRect, int16_t inMode)
{
    // The row header hooks treat their column as an ordinary one and paint it as cells, so it
    // takes part in the selection like the others.
    return DoPaintCellBackground(inRegion, inFrame, inColumn, inRow, ioRect, false, inMode);
}

int32_t VJsonWidgetListBox::DoPaintRowHeaderContent(Region* inRegion, Frame* inFrame, int32_t inColumn, int32_t inRow,
                                                    Rect& ioRect, int16_t inMode)
{
    return DoPaintCellContent(inRegion, inFrame, inColumn, inRow, ioRect, false, inMode);
}

// ---- Selection of the parts

void VJsonWidgetListBox::_SelectSubObjects(int inFirst, int inCount, ECellSelectionAction inAction, int inKind)
{
    // Selection is held twice: as a state on each part, and as one array of flags per kind that
    // painting reads. The walk changes the first and SelectItems the second, with the same range
    // and action, so that the two stay alike.
    const int last = inFirst + inCount - 1;
    for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject(); child = child->GetNextObject()) {
        if (child->GetSubObjectKind() != inKind)
            continue;
        auto* part = static_cast<VJsonGridSubObject*>(child);
        // Parts in the range follow the action. Parts outside it change only on a replace: first 2
        // and count 2 select positions 2 and 3 and deselect the rest of that kind, while an add
        // leaves the rest alone. A count of 0 puts no part inside, so a replace then clears the
        // kind.
        const bool inside = part->GetPos() >= inFirst && part->GetPos() <= last;
        if (inside && inAction == kCellSel_Remove)
            part->DeselectObject();
        else if (inside)
            part->SelectObject();
        else if (inAction == kCellSel_Replace)
            part->DeselectObject();
    }
    VGridView::SelectItems(&SelectionOf(inKind), inFirst, inCount, inAction, nullptr);
}

void VJsonWidgetListBox::_DeselectAllSubObject(int inKind)
{
    // The parts' own states go first, then the array. The array keeps its length, one entry per
    // column, because the positions index it.
    for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject(); child = child->GetNextObject())
        if (child->GetSubObjectKind() == inKind)
            child->DeselectObject();
    std::vector<bool>& selection = SelectionOf(inKind);
    std::fill(selection.begin(), selection.end(), false);
}

void VJsonWidgetListBox::DeselectOtherKinds(int inKind)
{
    // Columns, headers and footers are not selected together by clicks: the mouse handlers call
    // this for the kind clicked before they select.
    for (int kind = 1; kind <= 3; ++kind) {
        if (kind == inKind)
            continue;
        std::vector<bool>& selection = SelectionOf(kind);
        // A kind with nothing selected is passed over, which also leaves the current column as it
        // is.
        if (std::find(selection.begin(), selection.end(), true) == selection.end())
            continue;
        _DeselectAllSubObject(kind);
        // The anchor belonged to the kind just cleared, so it goes back to 1. With header 4
        // selected, a shift click on a cell of column 3 therefore selects columns 1 to 3, not 3 to
        // 4.
        fCurrentColumn = 1;
    }
}

void VJsonWidgetListBox::DoSelectSubObject(::LayoutObject* inChild)
{
    // The static casts below rely on this test: a child must be a sub-object and belong to this
    // very list box, as its position is used in this list box's arrays.
    if (inChild == nullptr || !inChild->IsSubObject() || inChild->GetParent() != this)
        return;
    if (fBuilding && GetLayoutEditor() == nullptr)
        return;
    auto* part = static_cast<VJsonGridSubObject*>(inChild);
    part->SelectObject();
    // The part becomes the anchor for the next range click and the column that the column commands
    // work on.
    fCurrentColumn = part->GetPos();
    bool changed = false;
    // Adds to the selection and keeps what was selected. Nothing is redrawn when the part's entry
    // was already set.
    VGridView::SelectItems(&SelectionOf(part->GetSubObjectKind()), part->GetPos(), 1, kCellSel_Add, &changed);
    if (changed)
        Redraw();
}

void VJsonWidgetListBox::DoDeselectSubObject(::LayoutObject* inChild)
{
    if (inChild == nullptr || !inChild->IsSubObject() || inChild->GetParent() != this)
        return;
    if (fBuilding && GetLayoutEditor() == nullptr)
        return;
    auto* part = static_cast<VJsonGridSubObject*>(inChild);
    part->DeselectObject();
    // The deselected part can't stay the anchor, so the first column takes its place.
    fCurrentColumn = 1;
    bool changed = false;
    VGridView::SelectItems(&SelectionOf(part->GetSubObjectKind()), part->GetPos(), 1, kCellSel_Remove, &changed);
    if (changed)
        Redraw();
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->UpdatePropertyList(true);
}

void VJsonWidgetListBox::Redraw()
{
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->InvalObject(this, 32);
}

// ---- In-object editing

bool VJsonWidgetListBox::IsLayoutBuildable(ILayoutEditor* inEditor) const
{
    // Editing inside the object is offered at a zoom of exactly 1. BeginBuildingAt asks this as
    // well, so a null editor or another zoom leaves the list box untouched.
    return inEditor != nullptr && inEditor->ZoomFactor() == 1.0;
}

void VJsonWidgetListBox::DoBeginLayoutBuilding(ILayoutEditor* inEditor, const ::Point* inFormPoint)
{
    // Without a point, editing begins with no part chosen.
    if (inFormPoint == nullptr) {
        BeginBuildingAt(inEditor, nullptr);
        return;
    }
    const ::Rect& bounds = GetBounds();
    // HitTest and the click handlers count from the list box's corner, so the form's point is
    // shifted by the bounds: x 130 with a left edge at 100 gives 30.
    const VPoint local{double(inFormPoint->h - bounds.left), double(inFormPoint->v - bounds.top)};
    BeginBuildingAt(inEditor, &local);
}

bool VJsonWidgetListBox::HandleMouseDown(ILayoutEditor*, ::Point inFormPoint, uint32_t inModifiers, int inClickCount)
{
    // The toolbox's modifiers (1 command, 2 shift, 8 option) as the
    // event's.
    uint32_t modifiers = 0;
    // Each flag is translated by itself, so combined modifiers come through together. Bits other
    // than these three are dropped.
    if ((inModifiers & 1) != 0)
        modifiers |= kModifier_Command;
    if ((inModifiers & 2) != 0)
        modifiers |= kModifier_Shift;
    if ((inModifiers & 8) != 0)
        modifiers |= kModifier_Option;
    (void)inClickCount;
    const ::Rect& bounds = GetBounds();
    const VPoint local{double(inFormPoint.h - bounds.left), double(inFormPoint.v - bounds.top)};
    // The press is rebuilt as a mouse event, already in local coordinates, so that a click from
    // the toolbox takes the same path through HandleClick as one in the grid.
    const VMouseEvent press(kEventSub_MouseDown, VWindow(), 0, local, modifiers);
    return HandleClick(press, local);
}

void VJsonWidgetListBox::BeginBuildingAt(ILayoutEditor* inEditor, const VPoint* inLocal)
{
    if (!IsLayoutBuildable(inEditor))
        return;
    // The editor is stored before the building flag is raised: DoSelectSubObject and
    // DoDeselectSubObject refuse to work while building without an editor.
    SetLayoutEditor(inEditor);
    fBuilding = true;
    // The selection passes from the object as a whole to its parts.
    DeselectObject();
    int kind = 0, column = 0;
    // A point beside the columns still begins the editing; it merely selects nothing. The building
    // flag is already set by then, and later clicks are accepted.
    if (inLocal == nullptr || !HitTest(*inLocal, kind, column) || column == 0)
        return;
    _SelectSubObjects(column, 1, kCellSel_Replace, kind);
    fCurrentColumn = column;
}

void VJsonWidgetListBox::DoFinishLayoutBuilding(ILayoutEditor*)
{
    // The parts of all three kinds are deselected in both places the selection is held, so none
    // shows selected once the object is handled as a whole again.
    for (int kind = 1; kind <= 3; ++kind)
        _DeselectAllSubObject(kind);
    fBuilding = false;
    Redraw();
}

// ---- Clicks in the grid

bool VJsonWidgetListBox::HandleClick(const VMouseEvent& inEvent, const VPoint& inLocal)
{
    int kind = 0, column = 0;
    // Clicks are taken only during in-object editing. Otherwise the result is false, and the press
    // is left to the caller.
    if (!fBuilding || !HitTest(inLocal, kind, column))
        return false;
    // A click beside the columns goes on with column 0. The handlers test the range themselves,
    // and for cells and headers a secondary click there still opens the menu.
    Point where{inLocal.x, inLocal.y};
    switch (kind) {
        case 2:
            (void)DoMouseDownInColHeader(nullptr, column, 0, inEvent, where);
            break;
        case 3:
            (void)DoMouseDownInColFooter(nullptr, column, 0, inEvent, where);
            break;
        default:
            (void)DoMouseDownInCell(nullptr, column, 1, inEvent, where);
            break;
    }
    return true;
}

bool VJsonWidgetListBox::HandleHeaderDrag(const VMouseEvent& inEvent, const VPoint& inFrom, const VPoint& inTo)
{
    int kind = 0, column = 0;
    // A drag has to start on the header of a real column; one that starts in a cell, in a footer
    // or beside the columns is refused.
    if (!fBuilding || !HitTest(inFrom, kind, column) || kind != 2 || column == 0)
        return false;
    // The press comes first, so the dragged header is selected even if the drag ends where it
    // began.
    Point where{inFrom.x, inFrom.y};
    (void)DoMouseDownInColHeader(nullptr, column, 0, inEvent, where);
    int toKind = 0, target = 0;
    // Only the horizontal place of the drop counts: the height of the start is used, so a pointer
    // that strays below the header still finds its column. A drop beside the columns means the
    // first or the last one.
    if (!HitTest(VPoint{inTo.x, inFrom.y}, toKind, target) || target == 0)
        target = inTo.x < inFrom.x ? 1 : fColumnCount;
    // The target goes on as an offset, the form in which the list header reports a move. Column 2
    // of 4 dropped past the right end gives target 4 and offset 2.
    DoColumnDragged(column, target - column);
    return true;
}

void VJsonWidgetListBox::DoColumnDragged(int inColumn, int inOffset)
{
    const int to = inColumn + inOffset;
    // Asked before the undo step is opened, so a move the grid refuses, or one of no distance,
    // leaves no empty step behind.
    if (inOffset == 0 || fGridView == nullptr || !fGridView->CanMoveColumn(inColumn, to))
        return;
    _StartUndoCommand(200);
    // The record takes the columns' state when it is made, so it must come before the move.
    PushColumnsUndo();
    // The grid is moved in silent mode, so its own notice of the change doesn't shift the parts a
    // second time.
    _MoveColumn(inColumn, to);
    fCurrentColumn = to;
    ColumnsChanged();
}

void VJsonWidgetListBox::ClickPart(int inKind, int inColumn, const VMouseEvent& inEvent)
{
    // Shift is tested before command, so a click with both extends the range. fCurrentColumn is
    // the anchor: the toggle and the plain click move it.
    const uint32_t modifiers = inEvent.GetModifiers();
    if ((modifiers & kClick_Range) != 0) {
        // The range runs either way from the anchor. With the anchor at 4, a click on 2 selects
        // from 2 with a count of 3; a next shift click on 6 selects 4 to 6, since the anchor is
        // still 4.
        const int first = std::min(fCurrentColumn, inColumn), last = std::max(fCurrentColumn, inColumn);
        _SelectSubObjects(first, last - first + 1, kCellSel_Replace, inKind);
        return;   // the anchor stays
    }
    if ((modifiers & kClick_Toggle) != 0) {
        _SelectSubObjects(inColumn, 1, IsSubObjectSelected(inColumn, inKind) ? kCellSel_Remove : kCellSel_Add, inKind);
        fCurrentColumn = inColumn;
        return;
    }
    _SelectSubObjects(inColumn, 1, kCellSel_Replace, inKind);
    fCurrentColumn = inColumn;
    // The second click of a double click opens the property list, after the part has been
    // selected, so the list is about that part.
    if (inEvent.GetClickCount() == 2)
        if (ILayoutEditor* editor = GetLayoutEditor())
            editor->ShowPropertyList();
}

void VJsonWidgetListBox::AfterClick()
{
    // Called once the selection has its final state: the property list and the drawing both follow
    // from it.
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->UpdatePropertyList(true);
    Redraw();
}

int32_t VJsonWidgetListBox::DoMouseDownInCell(Scrolled*, int32_t inColumn, int32_t, const Mouse& inEvent, Point&)
{
    // The release that follows a press is swallowed; handled like the press, it would toggle a
    // command click back.
    if (inEvent.GetSubKind() == kEventSub_MouseUp)
        return kGridCtl_Done;
    // Beside the columns nothing is selected or deselected. A secondary click still opens the
    // menu, which lets a list box without columns get its first one.
    if (inColumn < 1 || inColumn > fColumnCount) {
        if (IsSecondary(inEvent))
            _RunColumnHeaderPopup(inEvent);
        return kGridCtl_Done;
    }
    DeselectOtherKinds(1);
    if (IsSecondary(inEvent)) {
        // The selected columns are kept, so the menu can act on several of them, as the hierarchy
        // command does.
        _RunColumnHeaderPopup(inEvent);
        return kGridCtl_Done;
    }
    // An option click opens the column's method and leaves the column selection as it was. Headers
    // and footers have no such branch.
    if ((inEvent.GetModifiers() & kClick_Method) != 0)
        _EditColumnScript(inColumn);
    else
        ClickPart(1, inColumn, inEvent);
    AfterClick();
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoMouseDownInColHeader(Scrolled*, int32_t inColumn, int32_t, const Mouse& inEvent, Point&)
{
    if (inEvent.GetSubKind() == kEventSub_MouseUp)
        return kGridCtl_Done;
    if (inColumn < 1 || inColumn > fColumnCount) {
        if (IsSecondary(inEvent))
            _RunColumnHeaderPopup(inEvent);
        return kGridCtl_Done;
    }
    DeselectOtherKinds(2);
    if (IsSecondary(inEvent)) {
        // The header is selected before the menu is built, because the states of the menu's items
        // are read from the selection.
        _SelectSubObjects(inColumn, 1, kCellSel_Replace, 2);
        fCurrentColumn = inColumn;
        AfterClick();
        _RunColumnHeaderPopup(inEvent);
        return kGridCtl_Done;
    }
    ClickPart(2, inColumn, inEvent);
    AfterClick();
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoMouseDownInRowHeader(Scrolled*, int32_t inColumn, int32_t inRow, const Mouse& inEvent,
                                                   Point& ioPoint)
{
    // A row header is one of the columns here, so a press on it selects that column.
    return DoMouseDownInCell(nullptr, inColumn, inRow, inEvent, ioPoint);
}

int32_t VJsonWidgetListBox::DoMouseDownInColFooter(Scrolled*, int32_t inColumn, int32_t, const Mouse& inEvent, Point&)
{
    if (inEvent.GetSubKind() == kEventSub_MouseUp || inColumn < 1 || inColumn > fColumnCount)
        return kGridCtl_Done;
    DeselectOtherKinds(3);
    if (IsSecondary(inEvent)) {
        // A set of footers already selected survives the secondary click, even when the clicked
        // one is not among them. The clicked column becomes the current one in any case.
        const std::vector<bool>& footers = SelectionOf(3);
        if (std::find(footers.begin(), footers.end(), true) == footers.end())
            _SelectSubObjects(inColumn, 1, kCellSel_Replace, 3);
        fCurrentColumn = inColumn;
        AfterClick();
        _RunColumnHeaderPopup(inEvent);
        return kGridCtl_Done;
    }
    ClickPart(3, inColumn, inEvent);
    AfterClick();
    return kGridCtl_Done;
}

int32_t VJsonWidgetListBox::DoMouseDownInForeColFooter(Scrolled* inView, int32_t inColumn, int32_t inRow,
                                                       const Mouse& inEvent, Point& ioPoint)
{
    return DoMouseDownInColFooter(inView, inColumn, inRow, inEvent, ioPoint);
}

void VJsonWidgetListBox::_EditColumnScript(int inPosition)
{
    VJsonGridSubObjectColumn* column = GetSubObjectColumn(inPosition);
    ILayoutEditor* editor = GetLayoutEditor();
    if (fGridView == nullptr || column == nullptr || editor == nullptr)
        return;
    editor->EditScript(column);
}

// ---- The column context menu

std::vector<std::pair<VString, int>> VJsonWidgetListBox::GetColumnMenuStates() const
{
    // 0 enabled, 1 disabled, 2 checked.
    std::vector<std::pair<VString, int>> states;
    const bool hierarchical = _IsHierarchical();
    const bool firstColumn = IsSubObjectSelected(1, 1), firstHeader = IsSubObjectSelected(1, 2);
    const auto any = [this](int inKind) {
        const std::vector<bool>& selection = SelectionOf(inKind);
        return std::find(selection.begin(), selection.end(), true) != selection.end();
    };
    // With a hierarchy, the first column can't be added to, duplicated or deleted from the menu
    // while it or its header is selected. Selecting another column alone enables the three items
    // again.
    const bool columnEdits = hierarchical && (firstColumn || firstHeader);
    for (const char* id : {"gridAddColumn", "gridDuplicateColumn", "gridDeleteColumn"})
        states.emplace_back(VString(id), columnEdits ? 1 : 0);
    if (fShowInvisibleColumns)
        states.emplace_back(VString("gridShowInvisibleCols"), 2);
    // A hierarchy can be made in an array list box that has none yet, with the first column in the
    // selection.
    const bool array = fListboxType.Get() == kGrid_Array;
    states.emplace_back(VString("gridSetHierarchy"), !array || hierarchical || !firstColumn ? 1 : 0);
    // Cancelling asks for exactly one selected column, which must be the first.
    // CMD_CancelHierarchy counts on this when it selects its new columns from the current one on.
    const long columns = long(std::count(fColumnsSelection.begin(), fColumnsSelection.end(), true));
    states.emplace_back(VString("gridCancelHierarchy"),
                        array && hierarchical && columns == 1 && fCurrentColumn == 1 ? 0 : 1);
    states.emplace_back(VString("gridEnableQr"), 1);
    // With a header selected, the multiple choice item is disabled and the single colour item
    // enabled; without one it is the reverse.
    const bool headers = any(2);
    states.emplace_back(VString("gridMultiChooseCol"), headers ? 1 : 0);
    states.emplace_back(VString("gridSingleChooseForeCol"), headers ? 0 : 1);
    if (!headers && any(3))
        states.emplace_back(VString("gridChooseAltBackCol"), 1);
    return states;
}

void VJsonWidgetListBox::_RunColumnHeaderPopup(const VMouseEvent& inEvent)
{
    if (fGridView == nullptr)
        return;
    // The menu is looked up by name in the next line, so it has to be registered before that.
    RegisterGridColumnMenu();
    VRefPtr<VContextualMenu> menu = AdoptRef(new VContextualMenu(VString(kGridColumnMenuName)));
    // Items in state 0 are not named: the menu gets only the exceptions, those to disable and
    // those to check.
    for (const auto& [id, state] : GetColumnMenuStates()) {
        if (state == 1)
            menu->AddDisabledItem(id);
        else if (state == 2)
            menu->AddCheckedItem(id);
    }
    if (!menu->Show(inEvent))
        return;
    // The choice goes through the grid as a frame message, the same way other commands come in,
    // and DoFrameMessage carries it out. A command without a message gives 0 and is dropped.
    const int32_t message = GridColumnMenuMessage(menu->GetSelectedCommandID());
    if (message != 0)
        fGridView->ListenToFrameMessage(nullptr, VFrameMessage(message));
}

// ---- The hierarchy

namespace {

// The list box's "hierarchical" default state as it was; run, it is set
// back and the state it replaced is kept for the redo.
class ListBoxHierarchyDefaultUndo : public VUndoCmd {
public:
    explicit ListBoxHierarchyDefaultUndo(VJsonWidgetListBox* inListBox)
        : fListBox(inListBox), fDefault(inListBox->GetHierarchicalDefault())
    {}
    VUndoCmd* Run() override
    {
        // Made before the default is set back, because the new record reads the current value in
        // its constructor. Built afterwards, it would hold the value just restored and the redo
        // would change nothing.
        auto* reverse = new ListBoxHierarchyDefaultUndo(fListBox);
        fListBox->SetHierarchicalDefault(fDefault);
        fListBox->UpdateGUI(VJsonWidgetListBox::kProp_Hierarchical, 0, 1);
        return reverse;
    }

private:
    VJsonWidgetListBox* fListBox;
    bool fDefault;
};

}   // namespace

bool VJsonWidgetListBox::_IsHierarchical() const
{
    // The first column alone carries the hierarchy, so a list box without columns has none.
    VJsonGridSubObjectColumn* first = GetSubObjectColumn(1);
    return first != nullptr && first->IsHierarchical();
}

int VJsonWidgetListBox::_GetHierarchyLevelCount() const
{
    // The test also guards the access after it: when it holds, column 1 exists.
    return _IsHierarchical() ? GetSubObjectColumn(1)->GetHierarchyLevelCount() : 0;
}

VString VJsonWidgetListBox::_GetHierarchicalVarForDisplay(int inLevel) const
{
    return _IsHierarchical() ? GetSubObjectColumn(1)->GetHierarchicalVar(inLevel) : VString();
}

void VJsonWidgetListBox::SetPartProperty(VJsonGridSubObject& ioPart, ObjectProperty inID, const VJSONValue& inValue)
{
    // The record is made while the part still has its old value, hence before the property is set.
    // Without a document the value is set with no undo.
    if (GetDocument() != nullptr)
        GetDocument()->AddUndoCommand(ioPart.CreateUndoCommand(inID));
    VJSONLayoutCommand command(inID);
    command.SetValue(inValue, true);
    bool refresh = false, redraw = false;
    (void)ioPart.SetProperty(inID, &command, refresh, redraw);   // values of the column's own kinds
}

void VJsonWidgetListBox::ResizeSelections()
{
    // Brings the three arrays to one entry per column, cutting what is too long and filling new
    // places with false. SelectItems is then given arrays that match the columns.
    for (int kind = 1; kind <= 3; ++kind)
        SelectionOf(kind).resize(size_t(fColumnCount), false);
}

void VJsonWidgetListBox::CMD_CreateHierarchy()
{
    VJsonGridSubObjectColumn* first = GetSubObjectColumn(1);
    VJSONLayoutDocument* document = GetDocument();
    // A second hierarchy would nest in the first, so the command stops if there is one already. It
    // also stops before any undo step is opened.
    if (first == nullptr || !IsSubObjectSelected(1, 1) || _IsHierarchical())
        return;
    _StartUndoCommand(105);
    // Sums the widths, so that the merged column takes up the same room: 100 with columns of 60
    // and 40 folded in becomes 200.
    int32_t width = first->GetColumnWidth();
    if (document != nullptr) {
        document->AddUndoCommand(new ListBoxHierarchyDefaultUndo(this));
        document->AddUndoCommand(first->CreateUndoCommand(kProp_DataSource));
    }
    first->SetHierarchical(true);
    // Removal waits until the data sources have been collected. Removing inside the loop would
    // renumber the columns it is still walking.
    std::vector<int> gone;
    for (int pos = 2; pos <= fColumnCount; ++pos) {
        if (!IsSubObjectSelected(pos, 1))
            continue;
        VJsonGridSubObjectColumn* column = GetSubObjectColumn(pos);
        VString source;
        column->GetVarName(source);
        // Each selected column becomes the next level, so the levels follow the order of the
        // columns.
        first->AppendHierarchicalVar(source);
        width += column->GetColumnWidth();
        gone.push_back(pos);
    }
    // From right to left, so the positions still to come stay valid. With 2 and 4 gone in that
    // order, 4 is removed and 2 is still 2; the other way round, old column 4 would have become 3
    // and the call would take old column 5.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        RemoveColumns_Silent(*it, 1, true);
    // The first part is still the same object here: removals reorder the chain but don't replace
    // the parts that stay.
    SetPartProperty(*first, VJsonGridSubObject::kProp_ColumnWidth, VJSONValue(double(width)));
    // A count of 0 becomes 1, so that the hierarchical column counts as static. A larger count is
    // left as it is.
    if (fStaticColumnCount.Get() == 0) {
        if (document != nullptr)
            document->AddUndoCommand(CreateUndoCommand(kProp_StaticColumnCount));
        fStaticColumnCount.Set(1, GetAccessor(), nullptr);
    }
    ResizeSelections();
    SelectColumnAlone(1);
    fHierarchicalDefault = false;
    UpdateGUI(kProp_Hierarchical, 0, 1);
    ColumnsChanged();
}

void VJsonWidgetListBox::CMD_CancelHierarchy()
{
    VJsonGridSubObjectColumn* first = GetSubObjectColumn(1);
    VJSONLayoutDocument* document = GetDocument();
    if (first == nullptr)
        return;
    // The levels and the width are copied out before the hierarchy is switched off, since the
    // columns are rebuilt from them.
    const int n = first->GetHierarchyLevelCount();
    std::vector<VString> levels;
    for (int i = 0; i < n; ++i)
        levels.push_back(first->GetHierarchicalVar(i));
    const int32_t width = first->GetColumnWidth();
    _StartUndoCommand(106);
    if (document != nullptr) {
        document->AddUndoCommand(new ListBoxHierarchyDefaultUndo(this));
        document->AddUndoCommand(first->CreateUndoCommand(kProp_DataSource));
    }
    fHierarchicalDefault = false;
    first->SetHierarchical(false);
    // Also keeps the division by n from meeting a hierarchy without levels, which is merely
    // switched off.
    if (n > 0) {
        SetPartProperty(*first, kProp_DataSource, VJSONValue(levels[0]));
        // Whole pixels, with the remainder left over: a width of 100 over three levels gives 33 to
        // each column.
        SetPartProperty(*first, VJsonGridSubObject::kProp_ColumnWidth, VJSONValue(double(width / n)));
        // Level k goes to position k, in rising order, so each new column lands right after the
        // one before. Levels A, B and C give column 1 the source A, and new columns 2 and 3 the
        // sources B and C; older columns move to the right.
        for (int k = 2; k <= n; ++k) {
            InsertColumns_Silent(k, 1, true);
            VJsonGridSubObjectColumn* column = GetSubObjectColumn(k);
            SetPartProperty(*column, kProp_DataSource, VJSONValue(levels[size_t(k - 1)]));
            SetPartProperty(*column, VJsonGridSubObject::kProp_ColumnWidth, VJSONValue(double(width / n)));
        }
    }
    ResizeSelections();
    _DeselectAllSubObject(2);
    _DeselectAllSubObject(3);
    // Selects the n columns that came out of the hierarchy, counted from the current column, which
    // is 1 when the menu's own condition was met.
    _SelectSubObjects(fCurrentColumn, n, kCellSel_Replace, 1);
    UpdateGUI(kProp_Hierarchical, 0, 1);
    ColumnsChanged();
}

// ---- Column commands

void VJsonWidgetListBox::_StartUndoCommand(int inGroup)
{
    // Numbers other than these three open no step, and neither does a list box without a document.
    if (GetDocument() == nullptr || (inGroup != 200 && inGroup != 105 && inGroup != 106))
        return;
    // The column commands' step is titled by string 163 of list 672, the
    // hierarchy's by their localization keys; never by the property that
    // happens to share the number.
    VString name;
    if (inGroup == 200)
        gs(name, 672, 163);
    else
        (void)PropList_LocalizeKey(
            VString(inGroup == 105 ? "undoActionNames_CreateHierarchy" : "undoActionNames_CancelHierarchy"), name);
    GetDocument()->StartUndoCommand(inGroup, name);
}

void VJsonWidgetListBox::SelectColumnAlone(int inPosition)
{
    // Headers and footers are cleared first, as the replace below touches only the columns.
    _DeselectAllSubObject(2);
    _DeselectAllSubObject(3);
    _SelectSubObjects(inPosition, 1, kCellSel_Replace, 1);
    fCurrentColumn = inPosition;
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->UpdatePropertyList(true);
}

void VJsonWidgetListBox::ColumnsChanged()
{
    SetDirty();
    if (GetDocument() != nullptr)
        GetDocument()->SetDirty(true);
    Redraw();
}

void VJsonWidgetListBox::CMD_Column_Add(int inPosition)
{
    _StartUndoCommand(200);
    // Clamped here because InsertColumns_Silent treats a position out of range as an append.
    // Without it, a position of 0 would add the column at the end and not in front, and the
    // selection below would name another column.
    const int at = std::clamp(inPosition, 1, fColumnCount + 1);
    InsertColumns_Silent(at, 1, true);
    SelectColumnAlone(at);
    ColumnsChanged();
}

void VJsonWidgetListBox::CMD_Column_Duplicate()
{
    // Tested before the undo step is opened, so a current column that doesn't exist leaves no
    // empty step.
    if (GetSubObjectColumn(fCurrentColumn) == nullptr)
        return;
    _StartUndoCommand(200);
    // The copy takes the source's position and the source moves one place right. Duplicating
    // column 2 leaves the copy at 2, selected, and the source at 3.
    const int at = fCurrentColumn;
    DuplicateColumn_Silent(at, true);
    SelectColumnAlone(at);
    ColumnsChanged();
}

void VJsonWidgetListBox::CMD_Column_Delete()
{
    if (GetSubObjectColumn(fCurrentColumn) == nullptr)
        return;
    _StartUndoCommand(200);
    RemoveColumns_Silent(fCurrentColumn, 1, true);
    // Deleting the last of 3 columns moves the current one from 3 to 2. Deleting the only column
    // gives 1: the inner maximum keeps the upper bound from falling below the lower one, which
    // std::clamp doesn't allow.
    fCurrentColumn = std::clamp(fCurrentColumn, 1, std::max(1, fColumnCount));
    ColumnsChanged();
}

int32_t VJsonWidgetListBox::CMD_GridColor(ObjectProperty inID)
{
    // The result 3 says that the property is not one of the grid's colours; DoFrameMessage then
    // reports the message as not handled. A cancelled panel returns 1 and counts as handled.
    if (inID != kProp_Stroke && inID != kProp_Fill && inID != kProp_AlternateFill)
        return 3;
    VColor color(255, 255, 255);
    if (!VColorPanel::RunModal(color))
        return 1;
    const VString css = formcmd::ColorToCSSText(color);
    std::vector<VJsonGridSubObject*> parts;
    for (::LayoutObject* child = GetFirst(); child != nullptr && child->IsSubObject(); child = child->GetNextObject()) {
        auto* part = static_cast<VJsonGridSubObject*>(child);
        // Selected parts that don't take the property are left out, so a mixed selection changes
        // where it can.
        if (IsSubObjectSelected(part->GetPos(), part->GetSubObjectKind()) && part->CanHandleProperty(inID) == 1)
            parts.push_back(part);
    }
    VJSONLayoutDocument* document = GetDocument();
    // The undo step is opened only if some part will change; its records, one for each part, are
    // then undone together.
    if (!parts.empty() && document != nullptr) {
        document->StartUndoCommand(inID);
        for (VJsonGridSubObject* part : parts) {
            document->AddUndoCommand(part->CreateUndoCommand(inID));
            VJSONLayoutCommand command(inID);
            command.SetString(css, true);
            bool refresh = false, redraw = false;
            (void)part->SetProperty(inID, &command, refresh, redraw);   // a colour text is always taken
        }
        document->SetDirty(true);
    }
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->UpdatePropertyList(false);
    return 1;
}

void VJsonWidgetListBox::_ToggleColumnVisibility(const bool* inShow)
{
    // A null pointer flips the state, as the menu command does; otherwise the given value is
    // taken.
    fShowInvisibleColumns = inShow != nullptr ? *inShow : !fShowInvisibleColumns;
}

int32_t VJsonWidgetListBox::DoHeaderStripMessage(uint32_t inMessage, int inColumn, int32_t inValue)
{
    VJsonGridSubObjectColumn* column = GetSubObjectColumn(inColumn);
    VJSONLayoutDocument* document = GetDocument();
    if (column == nullptr)
        return kGridCtl_NotHandled;
    switch (inMessage) {
        case VListHeader::kMessage_ItemResized:
            // The user's new width, one undo step.
            if (document != nullptr)
                document->StartUndoCommand(6);
            // The end of a resize records the width within the step just opened. The messages sent
            // during the drag go through the case below, which opens no step, so a whole drag is
            // undone at once.
            column->DoWidthChanged(inValue, true);
            UpdateGridPart(*column);
            if (ILayoutEditor* editor = GetLayoutEditor())
                editor->UpdatePropertyList(false);
            ColumnsChanged();
            return kGridCtl_Done;
        case VListHeader::kMessage_ItemResizing:
            column->DoWidthChanged(inValue, false);
            UpdateGridPart(*column);
            ColumnsChanged();
            return kGridCtl_Done;
        case VListHeader::kMessage_ItemMoved:
            // The value is an offset in columns and not a position: 2 on column 1 moves it to 3.
            DoColumnDragged(inColumn, inValue);
            return kGridCtl_NotHandled;
        case VListHeader::kMessage_ItemPressed:
        case kMessage_HeaderDoubleClick:
            // A header pressed in the grid's own strip is selected alone, with no regard to
            // modifiers, and a double click also opens the property list.
            DeselectOtherKinds(2);
            _SelectSubObjects(inColumn, 1, kCellSel_Replace, 2);
            fCurrentColumn = inColumn;
            if (ILayoutEditor* editor = GetLayoutEditor()) {
                editor->UpdatePropertyList(true);
                if (inMessage == kMessage_HeaderDoubleClick)
                    editor->ShowPropertyList();
            }
            Redraw();
            return kGridCtl_Done;
        default:
            return kGridCtl_NotHandled;
    }
}

int32_t VJsonWidgetListBox::DoFrameMessage(const VFrameMessage& inMessage)
{
    if (fGridView == nullptr)
        return kGridCtl_NotHandled;
    // The header strips name their column by its item.
    if (auto* strip = dynamic_cast<VListHeader*>(fGridView->GetFrameMessageSender())) {
        // The strip knows its items by ID, while the parts go by position, so the grid column with
        // that item gives the position. An item that belongs to no column is not handled.
        for (int pos = 1; pos <= fColumnCount; ++pos)
            if (VGridColumn* grid = fGridView->GetColumn(pos);
                grid != nullptr && grid->GetHeaderItemID() == strip->GetMessageItemID())
                return DoHeaderStripMessage(uint32_t(inMessage), pos, strip->GetMessageValue());
        return kGridCtl_NotHandled;
    }
    switch (int32_t(inMessage)) {
        // Inserts before the current column, which moves one place right; 107 inserts after it,
        // 108 in front of all and 109 at the end. With column 2 current, 101 adds a new column 2
        // and 107 a new column 3.
        case 101:
            CMD_Column_Add(fCurrentColumn);
            return kGridCtl_Done;
        case 102:
            CMD_Column_Duplicate();
            return kGridCtl_Done;
        case 103:
            CMD_Column_Delete();
            return kGridCtl_Done;
        case 104:
            _ToggleColumnVisibility(nullptr);
            Redraw();
            return kGridCtl_Done;
        case 105:
            CMD_CreateHierarchy();
            return kGridCtl_Done;
        case 106:
            CMD_CancelHierarchy();
            return kGridCtl_Done;
        case 107:
            CMD_Column_Add(fCurrentColumn + 1);
            return kGridCtl_Done;
        case 108:
            CMD_Column_Add(1);
            return kGridCtl_Done;
        case 109:
            CMD_Column_Add(fColumnCount + 1);
            return kGridCtl_Done;
        case 110:
            return CMD_GridColor(kProp_Stroke) == 1 ? kGridCtl_Done : kGridCtl_NotHandled;
        case 111:
            return CMD_GridColor(kProp_Fill) == 1 ? kGridCtl_Done : kGridCtl_NotHandled;
        case 112:
            return CMD_GridColor(kProp_AlternateFill) == 1 ? kGridCtl_Done : kGridCtl_NotHandled;
        // Taken as handled with no effect, so the grid doesn't treat it as unknown.
        case 113:
            return kGridCtl_Done;
        case 675:
            Redraw();
            return kGridCtl_Done;
        default:
            // The grid's own resize and move notices carry no column here.
            return kGridCtl_NotHandled;
    }
}

}   // namespace ovak
