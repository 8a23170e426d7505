// The outline control: geometry of rows, buttons, texts, icons and the
// separator; drawing; the scroll bar and scrolling; icons; the drag image.
#include <algorithm>
#include <cmath>

#include "forms/drawing/detail/ATreeViewEditor.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VScrollView.h"
#include "values/ValueText8Z.h"

using namespace ovak;

namespace {

// Gives the theme's colour for a number, or standard colour 0 when the theme tables have none, so
// callers get a colour in both cases.
VColor LookColor(int inNumber)
{
    VColor color;
    if (!vitheme::GetLookColor(inNumber, color))
        color = vitheme::GetStandardColor(0);
    return color;
}

// The text as it is drawn: at most 1024 characters, control characters
// escaped.
VString DrawnText(const VString* inText)
{
    VString text = inText != nullptr ? *inText : VString();
    // The cut comes before the escaping, so the limit counts the characters of the source text. If
    // escaping makes a character longer, the result can exceed the limit.
    if (text.GetLength() > ATreeView_Mac::kMaxDrawnTextLength)
        text.Truncate(ATreeView_Mac::kMaxDrawnTextLength);
    EscapeControlChars(text);
    return text;
}

// The text as it is measured: an empty one as wide as one letter, so that
// its row still offers a place to click and to edit. Only measured: an
// empty text draws nothing.
VString MeasuredText(const VString* inText)
{
    VString text = DrawnText(inText);
    if (text.IsEmpty())
        text = VString("M");
    return text;
}

}   // namespace

// ---------------------------------------------------------------------------
// Geometry

void ATreeView_Mac::GetFontInfo()
{
    // Everything vertical in the control derives from fRowHeight, so this has to run again
    // whenever the font changes. The line height is rounded to the nearest whole number, editable
    // trees get 4 more, and 16 is the minimum. A line height of 13.6 gives 14, which becomes 18 in
    // an editable tree and 16 in another.
    fMetrics = std::make_unique<VFontMetrics>(fFont.Get());
    double height = std::floor(fMetrics->GetLineHeight() + 0.5);
    if ((fFlags & kTVStyle_Editable) != 0)
        height += 4;
    fRowHeight = std::max(16.0, height);
}

// A null font leaves the present one in place. The metrics are renewed before the scroll bar is
// adjusted, because the number of rows per page depends on the new row height.
void ATreeView_Mac::SetFont(VFont* inFont)
{
    if (inFont == nullptr)
        return;
    fFont = VRefPtr<VFont>(inFont);
    GetFontInfo();
    AdjustScrollBars(true);
}

// Derives the separator's rectangle from the stored ratio, without changing the ratio. With
// inLimit the bar stays at least 20 from the left edge: a ratio of 0.05 in a view 200 wide gives
// 10, which is raised to 20.
void ATreeView_Mac::PlaceSeparator(bool inLimit)
{
    double left = fViewRect.x + fSeparatorRatio * fViewRect.width;
    if (inLimit) {
        if (left < fViewRect.x + 20)
            left = fViewRect.x + 20;
        // In a view 4 wide this gives 2 left of the view, and the following maximum brings the bar
        // back to the left edge.
        if (fViewRect.width < 6)
            left = fViewRect.x + fViewRect.width - 6;
        left = std::max(left, fViewRect.x);
    }
    fSeparatorRect = VRect{left, fViewRect.y, 3, fViewRect.height};
}

void ATreeView_Mac::SetViewRect(const VRect& inRect)
{
    // The editor was placed with the old geometry, so it is closed first, and its text is stored
    // rather than dropped.
    RemoveEdit(false);
    fViewRect = inRect;
    PlaceSeparator(true);
    if (fScrollBar != nullptr) {
        const double width = GCVI_Handler::GetLookScrollBarWidth();
        fScrollBar->SetBounds(VRect{fViewRect.GetRight() - width, fViewRect.y, width, fViewRect.height});
    }
    AdjustScrollBars(true);
}

void ATreeView_Mac::SetSeparatorRatio(double inRatio)
{
    // std::clamp must not be given a NaN, and an infinite ratio has no meaning here, so both leave
    // the separator where it is.
    if (!std::isfinite(inRatio))
        return;
    fSeparatorRatio = std::clamp(inRatio, 0.0, 1.0);
    // The 20 pixel margin is not applied here; TrackSlider limits the pointer itself before it
    // calls. The ratio and the rectangle are both up to date by the time the callback hears of the
    // move.
    PlaceSeparator(false);
    TVMessageData data;
    (void)Call(kTVMsg_SeparatorMoved, -1, data);
    InvalView();
}

// In a tree of one column the separator, value and right positions are all set 2 left of the
// inside area, so none of them marks a real column.
void ATreeView_Mac::GetTextPositions(double& outLabelLeft, double& outSeparatorLeft, double& outValueLeft,
                                     double& outRight) const
{
    const VRect inside = GetInsideRect();
    outLabelLeft = inside.x + 3;
    if ((fFlags & kTVStyle_TwoColumns) != 0) {
        outSeparatorLeft = fSeparatorRect.x;
        outValueLeft = fSeparatorRect.GetRight() + 2;
        outRight = inside.GetRight() - 2;
    } else {
        outSeparatorLeft = outValueLeft = outRight = inside.x - 2;
    }
}

bool ATreeView_Mac::ShowsScrollBar() const { return fScrollBar != nullptr && fScrollBar->IsVisible(); }

// The area left for rows: the view less the scroll bar while that is shown. Showing or hiding the
// bar changes the width and leaves the height alone. The width stops at 0 in a view narrower than
// the bar.
VRect ATreeView_Mac::GetInsideRect() const
{
    VRect inside = fViewRect;
    if (ShowsScrollBar())
        inside.width = std::max(0.0, inside.width - GCVI_Handler::GetLookScrollBarWidth());
    return inside;
}

// Finds the row's place by counting the visible items from the top, so the cost grows with the
// position of the item. It fails for an unused slot and for an item not marked visible. A row
// scrolled out of view still gets a rectangle, which lies outside the inside area.
bool ATreeView_Mac::GetItemRect(int32_t inItem, VRect& outRect) const
{
    if (!IsUsedSlot(inItem) || (fItems[size_t(inItem)].fState & kTVState_Visible) == 0)
        return false;
    int32_t rank = 0;
    for (int32_t i = GetNextItem(-1, 6); i != -1; i = GetNextItem(i, 6)) {
        ++rank;
        if (i == inItem)
            break;
    }
    const VRect inside = GetInsideRect();
    // The rank counts from 1. With rows of 16 and an offset of 16, the third row starts at 3 * 16
    // - 16 - 16 = 16 below the top.
    outRect = VRect{inside.x, inside.y + rank * fRowHeight - fScrollOffset - fRowHeight, inside.width, fRowHeight};
    return true;
}

// Tells drawing and hit testing where to start. outBottom is measured from the top of the inside
// area: with rows of 16 and an offset of 40, rank 2 is found and its bottom is 48 - 40 = 8, so
// half of that row shows.
bool ATreeView_Mac::GetFirstItemToDraw(int32_t& outItem, double& outBottom, int32_t& outRows) const
{
    // The first row whose bottom is below the scroll offset.
    int32_t rank = int32_t(std::max(0.0, std::floor(fScrollOffset / fRowHeight)));
    // The division may round to the wrong side when the offset lies on a row boundary. The two
    // loops settle the rank by the same products that place the rows.
    while ((rank + 1) * fRowHeight <= fScrollOffset)
        ++rank;
    while (rank > 0 && rank * fRowHeight > fScrollOffset)
        --rank;
    outItem = rank < fVisibleCount ? VisibleItemAt(rank) : -1;
    if (outItem == -1) {
        // With no item left, the result describes the first blank row after the last item, so that
        // DrawInContext can go on with the stripes from there.
        outRows = fVisibleCount;
        outBottom = fVisibleCount * fRowHeight - fScrollOffset + fRowHeight;
        return false;
    }
    outRows = rank;
    outBottom = (rank + 1) * fRowHeight - fScrollOffset;
    return true;
}

// The origin of a row, here and in the other geometry methods, is its lower left corner, hence the
// subtraction of the row height to reach the top.
VRect ATreeView_Mac::GetButtonRect(const VPoint& inOrigin, int32_t inItem) const
{
    const double shift = fIndentButtons ? fIndent * GetDepth(inItem) : 0;
    return VRect{inOrigin.x + 3 + shift, inOrigin.y - fRowHeight, 16, 16};
}

// The room a text may take, before its own width is considered. The value column runs from 2 past
// the separator to 2 before the right edge, and its width stops at 0.
VRect ATreeView_Mac::GetTextMaxBounds(const VPoint& inOrigin, int32_t inItem, bool inValue) const
{
    const VRect inside = GetInsideRect();
    const double top = inOrigin.y - fRowHeight;
    if (inValue) {
        const double left = fSeparatorRect.GetRight() + 2;
        return VRect{left, top, std::max(0.0, inside.GetRight() - 2 - left), fRowHeight};
    }
    double left = (fFlags & kTVStyle_NoButtons) != 0 ? inOrigin.x + 3 : GetButtonRect(inOrigin, inItem).GetRight() + 4;
    // The depth is added once, either in the button's rectangle or here. With an indent of 16 and
    // depth 2, indented buttons give 3 + 32 + 16 + 4 = 55, and buttons in one column give 3 + 16 +
    // 4 + 32 = 55: the label starts at the same place.
    if (!fIndentButtons)
        left += fIndent * GetDepth(inItem);
    if ((fFlags & kTVStyle_Icons) != 0 && IsUsedSlot(inItem)) {
        const TVMacItem& item = fItems[size_t(inItem)];
        const int32_t icon = (item.fState & kTVState_Expanded) != 0 ? item.fExpandedIcon : item.fIcon;
        if (icon > 0)
            left += 20;
    }
    double right = inside.GetRight() - 2;
    // The label ends 1 before the separator. When the indent already passes the separator, the
    // right side becomes the left side and the width is 0.
    if ((fFlags & kTVStyle_TwoColumns) != 0 && right >= fSeparatorRect.x)
        right = std::max(fSeparatorRect.x - 1, left);
    return VRect{left, top, std::max(0.0, right - left), fRowHeight};
}

// Narrows the area from GetTextMaxBounds to the text itself. A label gets its measured width,
// while a value keeps the whole column. The result is false when nothing is left to draw in, yet
// both outputs are set even then. outBaseline receives the lower left corner of the rectangle.
bool ATreeView_Mac::GetTextRect(const VPoint& inOrigin, int32_t inItem, const VString* inText, VRect& outRect,
                                VPoint& outBaseline, bool inValueColumn, int32_t inIcon) const
{
    VRect area = GetTextMaxBounds(inOrigin, inItem, inValueColumn);
    if (!inValueColumn && (fFlags & kTVStyle_Icons) != 0 && inIcon > 0 && IsUsedSlot(inItem)) {
        // The area counts the stored icon; an icon given by the callback
        // makes room too.
        const TVMacItem& item = fItems[size_t(inItem)];
        const int32_t stored = (item.fState & kTVState_Expanded) != 0 ? item.fExpandedIcon : item.fIcon;
        // When the item has a stored icon, GetTextMaxBounds has already moved the area by 20.
        // Moving it again would leave a gap twice as wide.
        if (stored <= 0) {
            area.x += 20;
            area.width = std::max(0.0, area.width - 20);
        }
    }
    const VFontMetrics& metrics = *fMetrics;
    const VString text = MeasuredText(inText);
    const double height = metrics.GetLineHeight();
    double left = area.x, right = area.GetRight();
    if (!inValueColumn) {
        const VRect inside = GetInsideRect();
        const double width = std::ceil(metrics.GetTextWidth(text)) + 2;
        // The label is at least 5 wide and is cut by the inside area. With two columns the
        // separator cuts it too, and the last step keeps the right side from falling left of the
        // start.
        right = std::min(inside.GetRight() - 2, area.x + std::max(5.0, width));
        if ((fFlags & kTVStyle_TwoColumns) != 0)
            right = std::min(right, fSeparatorRect.x - 1);
        right = std::max(right, area.x);
    }
    const double top = inOrigin.y - fRowHeight + (fRowHeight - height) / 2;
    outRect = VRect{left, top, right - left, height};
    outBaseline = VPoint{left, top + height};
    return !outRect.IsEmpty();
}

// Returns the index of the label character under a point, or -1. The index counts in the drawn
// text, after cutting and escaping, and so can differ from a position in the stored label.
int32_t ATreeView_Mac::LabelCharacterAt(const VPoint& inPoint, int32_t& outItem)
{
    int32_t code = 0;
    VPoint origin;
    outItem = HitTest(inPoint, code, origin);
    if (outItem == -1 || !IsUsedSlot(outItem) || !fMetrics)
        return -1;
    VString label;
    int32_t icon = -1;
    GetItemLabel(outItem, &label, nullptr, (fFlags & kTVStyle_Icons) != 0 ? &icon : nullptr, false);
    VRect rect;
    VPoint baseline;
    if (!GetTextRect(origin, outItem, &label, rect, baseline, false, icon) || inPoint.x < rect.x ||
        inPoint.x >= rect.GetRight())
        return -1;
    // The first character whose end lies past the point.
    const VString text = DrawnText(&label);
    const double x = inPoint.x - rect.x;
    VString prefix;
    // Whole prefixes are measured, as the text is drawn in one piece. If letters are 7 wide and x
    // is 15, the prefixes end at 7, 14 and 21, so the result is 2. The 2 extra pixels of the
    // rectangle, and the width lent to an empty label, lead to -1.
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        prefix.AppendUniChar(text[i]);
        if (fMetrics->GetTextWidth(prefix) > x)
            return int32_t(i);
    }
    return -1;
}

// The 20 left of the label are 16 for the icon and 4 for the gap, the same 20 that the text
// geometry reserves.
VRect ATreeView_Mac::GetIconRect(const VPoint& inOrigin, const VRect& inLabelRect) const
{
    return VRect{inLabelRect.x - 20, inOrigin.y - fRowHeight + (fRowHeight - 16) / 2, 16, 16};
}

// ---------------------------------------------------------------------------
// Invalidation and scrolling

void ATreeView_Mac::Inval(const VRect& inRect)
{
    // The layer is preferred when there is one. The rectangle is cut to the view, so a row that is
    // scrolled out causes no redraw.
    VView* target = fLayer != nullptr ? fLayer : fParentFrame;
    if (target == nullptr)
        return;
    const VRect rect = inRect.Intersection(fViewRect);
    if (rect.IsEmpty())
        return;
    target->Invalidate(rect);
}

void ATreeView_Mac::InvalItemByIndex(int32_t inItem)
{
    if (!CanRedraw())
        return;
    VRect row;
    if (GetItemRect(inItem, row))
        Inval(row);
}

// The bar counts in rows while fScrollOffset counts in pixels, so callers divide by fRowHeight
// first. An unchanged value is not set again.
void ATreeView_Mac::SetScrollBarValue(double inValue)
{
    if (fScrollBar != nullptr && fScrollBar->GetValue() != inValue)
        fScrollBar->SetValue(inValue, false);
}

// Call this after a change of the view, the row height or the number of visible items. It brings
// the bar's range into line and pulls back an offset that now lies past the end.
void ATreeView_Mac::AdjustScrollBars(bool inInvalidate)
{
    if (fScrollBar == nullptr)
        return;
    // The height does not depend on whether the bar is shown, so the page size is right before the
    // visibility is settled below. A height of 100 with rows of 16 gives 6 rows; with 10 visible
    // items the maximum is then 4.
    const double rowsPerPage = std::trunc(GetInsideRect().height / fRowHeight);
    const double maximum = std::max(0.0, double(fVisibleCount) - rowsPerPage);
    fScrollBar->SetRange(0, maximum, rowsPerPage);
    // The offset is tested as well as the bar, since it can hold a part of a row that the bar's
    // whole number does not show.
    if (fScrollBar->GetValue() > maximum || fScrollOffset > maximum * fRowHeight) {
        SetScrollBarValue(maximum);
        fScrollOffset = std::min(fScrollOffset, maximum * fRowHeight);
    }
    if (CanRedraw())
        fScrollBar->SetVisible(maximum > 0);
    if (inInvalidate && CanRedraw())
        InvalView();
}

// Moves by whole rows, up when inRows is negative. An offset that is not on a row boundary keeps
// its fraction until an end is reached. With rows of 16, an offset of 48, a maximum of 4 and
// inRows 3, the sum 96 is row 6, so the offset becomes 64.
void ATreeView_Mac::ScrollV(int32_t inRows)
{
    double offset = std::max(0.0, fScrollOffset + inRows * fRowHeight);
    if (fScrollBar != nullptr) {
        const double target = std::trunc(offset / fRowHeight);
        const double maximum = fScrollBar->GetMaximum();
        if (target > maximum)
            offset = maximum * fRowHeight;
        SetScrollBarValue(std::min(target, maximum));
    }
    // The offset is written after the bar is set, so this value stands even if setting the bar
    // leads back into DoFrameMessage.
    fScrollOffset = offset;
    InvalView();
}

// Scrolls as little as needed to show an item. An item that is hidden, or -1, changes nothing, and
// neither does a row already fully in view.
void ATreeView_Mac::DoEnsureVisible(int32_t inItem)
{
    VRect row;
    if (inItem == -1 || !GetItemRect(inItem, row))
        return;
    const VRect inside = GetInsideRect();
    if (row.y >= inside.y && row.GetBottom() <= inside.GetBottom())
        return;
    if (row.y < inside.y) {
        const double offset = fScrollOffset - (inside.y - row.y);
        // A distance of exactly one row goes through ScrollV, like a scroll step. The tolerance
        // absorbs rounding in the row positions.
        if (std::fabs((fScrollOffset - offset) - fRowHeight) <= 1e-6) {
            ScrollV(-1);
            return;
        }
        fScrollOffset = std::max(0.0, offset);
        SetScrollBarValue(std::trunc(fScrollOffset / fRowHeight));
    } else {
        // Coming from below, the row becomes the last full one on the page. With rows of 16, a
        // height of 100 and offset 0, the tenth row is at 144; n is 6, so 144 - 80 = 64 and the
        // view starts at row 4. If not even one row fits, the row goes to the top.
        const double n = std::trunc(inside.height / fRowHeight);
        double target = row.y - inside.y + fScrollOffset;
        if (n >= 1)
            target -= (n - 1) * fRowHeight;
        target = std::trunc(target / fRowHeight);
        target = std::min(target, std::max(0.0, double(fVisibleCount) - n));
        target = std::max(target, 0.0);
        if (std::fabs(target * fRowHeight - fScrollOffset - fRowHeight) <= 1e-6) {
            ScrollV(1);
            return;
        }
        fScrollOffset = target * fRowHeight;
        SetScrollBarValue(target);
    }
    InvalView();
}

// Here the bar leads and the offset follows, the reverse of ScrollV. The message itself is not
// examined.
bool ATreeView_Mac::DoFrameMessage(VFrameMessage inMessage)
{
    (void)inMessage;
    if (fScrollBar != nullptr)
        fScrollOffset = fScrollBar->GetValue() * fRowHeight;
    InvalView();
    return true;
}

void ATreeView_Mac::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    if (inSender == fScrollBar)
        (void)DoFrameMessage(inMessage);
}

// ---------------------------------------------------------------------------
// Drawing

void ATreeView_Mac::DrawInContext(VGraphicContext& ioContext)
{
    ioContext.SaveContext();
    ioContext.SetFillColor(LookColor(34));
    // The fill covers the whole view, including the strip under the scroll bar, and therefore
    // comes before the clip to the inside area.
    ioContext.FillRect(fViewRect);
    const VRect inside = GetInsideRect();
    ioContext.ClipRect(inside);
    int32_t item = -1, row = 0;
    double bottom = 0;
    (void)GetFirstItemToDraw(item, bottom, row);
    // The loop goes on below the last item with item -1, which paints the stripes down to the
    // bottom. The row number starts at the true rank, so a row keeps its stripe while the tree
    // scrolls.
    for (double y = inside.y + bottom; y - fRowHeight < inside.GetBottom(); y += fRowHeight, ++row) {
        if (y > inside.y)
            DrawItemInGC(VPoint{inside.x, y}, item, row, ioContext);
        if (item != -1)
            item = NextVisible(item);
    }
    // The clip for the rows is dropped before the separator is drawn, because the line spans the
    // full height of the view.
    if ((fFlags & kTVStyle_TwoColumns) != 0) {
        (void)ioContext.RestoreContext();
        ioContext.SaveContext();
        ioContext.SetLineColor(LookColor(44));
        ioContext.SetLineWidth(1);
        const double x = fSeparatorRect.x + 1.5;   // the middle of the pixel column
        ioContext.DrawLine(VPoint{x, fViewRect.y}, VPoint{x, fViewRect.GetBottom()});
    }
    (void)ioContext.RestoreContext();
    // The frame is drawn after the rows and outside their clip, so no row's fill can cover it.
    if (fEditView != nullptr)
        GCVI_Handler::DrawEditTextFrame(ioContext, fEditView->GetBounds());
}

void ATreeView_Mac::DrawItemInGC(const VPoint& inOrigin, int32_t inItem, int32_t inRow, VGraphicContext& ioContext)
{
    const VRect inside = GetInsideRect();
    const VRect rowRect{inside.x, inOrigin.y - fRowHeight, inside.width, fRowHeight};
    const TVMacItem* item = inItem != -1 ? &fItems[size_t(inItem)] : nullptr;
    const bool selected = item != nullptr && (item->fState & kTVState_Selected) != 0;
    const bool editing = item != nullptr && fEditView != nullptr && fEditItem == inItem;
    const bool twoColumns = (fFlags & kTVStyle_TwoColumns) != 0;
    VString label, value;
    int32_t icon = 0;
    const bool wantsValue = twoColumns && item != nullptr && (item->fState & kTVState_LabelOnly) == 0;
    if (item != nullptr) {
        GetItemLabel(inItem, &label, wantsValue ? &value : nullptr, (fFlags & kTVStyle_Icons) != 0 ? &icon : nullptr,
                     false);
        // Fetching the label can reach the callback, which may change fItems. The pointer is
        // therefore taken again instead of being kept across the call.
        item = &fItems[size_t(inItem)];
    }
    VRect labelRect;
    VPoint baseline;
    const bool hasLabel = item != nullptr && GetTextRect(inOrigin, inItem, &label, labelRect, baseline, false, icon);

    // 1. The row's fill: even rows and selected rows.
    if (inRow % 2 == 0 || selected) {
        // Selected rows use colour 37 while the control is focused and active and 38 otherwise,
        // and even rows use 35. Odd rows that are not selected keep the background. While a text
        // is edited, the fill leaves out the editor's part of the row.
        ioContext.SetFillColor(LookColor(selected ? (fFocused && fActive ? 37 : 38) : 35));
        if (editing && fEditValue) {
            ioContext.FillRect(
                VRect{rowRect.x, rowRect.y, std::max(0.0, fSeparatorRect.GetRight() - 1 - rowRect.x), rowRect.height});
        } else if (editing) {
            ioContext.FillRect(VRect{rowRect.x, rowRect.y, std::max(0.0, labelRect.x - 2 - rowRect.x), rowRect.height});
            const double from = fSeparatorRect.x + 2;
            ioContext.FillRect(VRect{from, rowRect.y, std::max(0.0, rowRect.GetRight() - from), rowRect.height});
        } else {
            ioContext.FillRect(rowRect);
        }
        ioContext.SetFillColor(LookColor(34));
    }
    if (item == nullptr)
        return;
    const VColor textColor = LookColor(selected && fFocused && fActive ? 61 : 24);

    // 2. The label, left of the separator.
    ioContext.SetFont(fFont.Get());
    // The label is left out while its own editor stands in its place; editing the value does not
    // hide it.
    if (hasLabel && !(editing && !fEditValue)) {
        ioContext.SaveContext();
        ioContext.ClipRect(VRect{inside.x, inside.y, std::max(0.0, fSeparatorRect.x - inside.x), inside.height});
        ioContext.SetTextColor(textColor);
        ioContext.DrawTextBox(DrawnText(&label), labelRect, AL_LEFT, false, AL_CENTER);
        (void)ioContext.RestoreContext();
        ioContext.SetTextColor(LookColor(24));
    }

    // 3. The disclosure triangle.
    ioContext.SaveContext();
    if (twoColumns)
        ioContext.ClipRect(VRect{inside.x, inside.y, std::max(0.0, fSeparatorRect.x - inside.x), inside.height});
    if (HasButtonOrChildren(inItem) && (fFlags & kTVStyle_NoButtons) == 0)
        GCVI_Handler::DrawTreeDisclosure(ioContext, GetButtonRect(inOrigin, inItem),
                                         (item->fState & kTVState_Expanded) != 0 ? 6 : 0);

    // 4. The icon.
    if ((fFlags & kTVStyle_Icons) != 0 && icon > 0)
        PlotIconInGC(ioContext, GetIconRect(inOrigin, labelRect), icon);
    (void)ioContext.RestoreContext();

    // 5. The value.
    if (wantsValue && !(editing && fEditValue)) {
        VRect valueRect;
        if (GetTextRect(inOrigin, inItem, &value, valueRect, baseline, true, 0)) {
            ioContext.SaveContext();
            ioContext.ClipRect(valueRect);
            ioContext.SetTextColor(textColor);
            ioContext.DrawTextBox(DrawnText(&value), valueRect, AL_LEFT, false, AL_CENTER);
            (void)ioContext.RestoreContext();
            ioContext.SetTextColor(LookColor(24));
        }
    }
}

// ---------------------------------------------------------------------------
// Icons

namespace {

// Icon numbers from here up stand for files registered by their path.
constexpr int32_t kFirstFileIcon = 0x40000000;

}   // namespace

// A path that is already known gets its old number back. The number holds the index into
// fIconFiles, so the third path is 0x40000002, and entries must not be removed or reordered while
// numbers are in use.
int32_t ATreeView_Mac::RegisterIconFile(const VString& inPath)
{
    for (size_t i = 0; i < fIconFiles.size(); ++i)
        if (fIconFiles[i].EqualToStringRaw(inPath))
            return kFirstFileIcon + int32_t(i);
    fIconFiles.push_back(inPath);
    return kFirstFileIcon + int32_t(fIconFiles.size() - 1);
}

// The cache owns the picture and the caller borrows it. A failed search is stored as null too, so
// a missing picture is not looked for again at each redraw.
const V8ZPictureProxy* ATreeView_Mac::GetIconPicture(int32_t inNumber)
{
    auto found = fIconCache.find(inNumber);
    if (found != fIconCache.end())
        return found->second.get();
    std::unique_ptr<V8ZPictureProxy> picture;
    // The pictures of the built-in dialogs' base: files of its resources.
    VRefPtr<VFolder> resources;
    if (gDatabase_dial8z != nullptr)
        resources = AdoptRef(gDatabase_dial8z->RetainResourcesFolder());
    if (resources != nullptr && inNumber >= kFirstFileIcon) {
        const size_t index = size_t(inNumber - kFirstFileIcon);
        if (index < fIconFiles.size()) {
            VString url("file:");
            url += fIconFiles[index];
            picture.reset(V8ZPictureProxy::CreateFromResourcesFolder(resources->GetPath(), url));
            // A picture without a width or a height counts as not found.
            if (picture != nullptr && (picture->GetWidth() < 1 || picture->GetHeight() < 1))
                picture.reset();
        }
    } else if (resources != nullptr) {
        // The watch icons come before the object icons, so a number present in both folders gives
        // the watch icon.
        static const char* const kPaths[] = {"images/WatchIcons/Watch_", "images/ObjectIcons/Icon_"};
        for (const char* path : kPaths) {
            // The resources are on a case-sensitive file system: the
            // folder is also looked for with a capital.
            for (int attempt = 0; attempt < 2 && picture == nullptr; ++attempt) {
                // Number 12 is tried as file:images/WatchIcons/Watch_12.png and then as
                // file:Images/WatchIcons/Watch_12.png; the second attempt swaps the first letter
                // by skipping it with path + 1.
                VString url("file:");
                if (attempt == 1) {
                    url += "I";
                    url += path + 1;
                } else {
                    url += path;
                }
                url += std::to_string(inNumber).c_str();
                url += ".png";
                picture.reset(V8ZPictureProxy::CreateFromResourcesFolder(resources->GetPath(), url));
                if (picture != nullptr && (picture->GetWidth() < 1 || picture->GetHeight() < 1))
                    picture.reset();
            }
            if (picture != nullptr)
                break;
        }
    }
    // The plain pointer is taken before the move, which leaves picture empty. It points to the
    // picture itself and not into the map, so later insertions do not disturb it.
    const V8ZPictureProxy* result = picture.get();
    fIconCache.emplace(inNumber, std::move(picture));
    return result;
}

void ATreeView_Mac::PlotIconInGC(VGraphicContext& ioContext, const VRect& inSquare, int32_t inIcon)
{
    const V8ZPictureProxy* picture = GetIconPicture(inIcon);
    if (picture == nullptr)
        return;
    // Sides above 16 are reduced to 16 and smaller pictures are not enlarged. A picture of 10 by
    // 12 is centred, 3 from the left and 2 from the top of the square.
    const double width = std::min(16.0, double(picture->GetWidth()));
    const double height = std::min(16.0, double(picture->GetHeight()));
    const VRect dest{inSquare.x + (inSquare.width - width) / 2, inSquare.y + (inSquare.height - height) / 2, width,
                     height};
    picture->Draw(ioContext, dest, false);
}

// ---------------------------------------------------------------------------
// The drag image

bool ATreeView_Mac::CreateDragImage(const VPoint& inPoint, VRefPtr<VPictureData>& outPicture, VPoint& outOffset)
{
    int32_t code = 0;
    VPoint origin;
    const int32_t item = HitTest(inPoint, code, origin);
    VRect row;
    if (item == -1 || !GetItemRect(item, row))
        return false;
    VString label;
    int32_t icon = 0;
    GetItemLabel(item, &label, nullptr, (fFlags & kTVStyle_Icons) != 0 ? &icon : nullptr, false);
    // The label's rectangle in a row whose origin is (0, row height).
    const VPoint imageOrigin{0, fRowHeight};
    VRect labelRect;
    VPoint baseline;
    (void)GetTextRect(imageOrigin, item, &label, labelRect, baseline, false, icon);
    // The image runs from the row's left edge to the end of the label, indent included. That is
    // why the offset below can be measured from the row's corner.
    const int32_t width = int32_t(std::ceil(labelRect.GetRight()));
    const int32_t height = int32_t(std::ceil(fRowHeight));
    if (width < 1 || height < 1)
        return false;
    VImageGraphicContext context(width, height);
    context.SetFont(fFont.Get());
    context.SetTextColor(LookColor(24));
    context.DrawTextBox(DrawnText(&label), labelRect, AL_LEFT, false, AL_CENTER);
    if ((fFlags & kTVStyle_Icons) != 0 && icon > 0)
        PlotIconInGC(context, GetIconRect(imageOrigin, labelRect), icon);
    if (VPictureData::CreateFromImage(context.GetSurface(), outPicture) != VE_OK || outPicture == nullptr)
        return false;
    outOffset = VPoint{inPoint.x - row.x, inPoint.y - row.y};
    return true;
}
