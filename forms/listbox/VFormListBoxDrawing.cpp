// The array list box drawn, clicked and described: the header strip and
// the visible rows with their cell texts and selection, the cell under a
// point, clicks that select and raise the list box's events, and the JSON
// description (see the header).
#include <algorithm>
#include <cmath>
#include <string>

#include "forms/listbox/VFormListBox.h"
#include "forms/runtime/detail/VFOLinkManager.h"
#include "Sources/CoreRuntime/VStyledTextServices.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VJSONForm.h"
#include "forms/runtime/VFormContext_runtime.h"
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
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"
#include "platform/graphics/VTextLayout.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VScrollView.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VPictureValue.h"

using namespace ovak;
namespace G = GridBagKeys;

namespace {

// These colours stand in where the form gives none. kHeaderBackground fills the footer strip as
// well as the header, and GivenOr returns it for a footer whose own back colour is automatic or
// transparent.
const VColor kListBackground(255, 255, 255);
const VColor kListFrame(160, 160, 160);
const VColor kHeaderBackground(232, 232, 232);
const VColor kHeaderHover(218, 226, 238);
const VColor kText(0, 0, 0);
const VColor kSortIndicator(96, 96, 96);

// A colour given to a header or a footer, or the strip's own when it is
// automatic (or fully transparent).
VColor GivenOr(const VGridDynamicColor& inColor, const VColor& inDefault)
{
    // An automatic colour has to be ruled out first, because the static value speaks for the
    // colour only when NeedsUpdate is false. ResolveBackground below splits the two cases in the
    // same way.
    if (inColor.NeedsUpdate() || inColor.GetStaticValue().GetAlpha() == 0)
        return inDefault;
    return inColor.GetStaticValue();
}

// A header's or a footer's text colour: its font's.
template <class Item>
VColor TextColorOf(const Item* inItem)
{
    // A column may have no header or no footer, and DrawStrip passes the pointer on without a
    // test, so null has to give a usable colour here.
    if (inItem == nullptr)
        return kText;
    VGridFont font;
    inItem->GetFont(font);
    return GivenOr(font.GetDynamicColor(), kText);
}

}   // namespace

// Without a grid view a row counts as 20 high. _DataRowHeight, _RowsOffset and _DataRowAtOffset
// use the same 20, so a change here has to be made in all four or places and heights no longer
// agree.
double VFormListBox::RowHeight() const { return fView ? fView->GetDefaultRowHeight() : 20; }

// Null means that the rows share one height, and callers choose their way of computing by it. A
// view in variable height mode requires fModel to be set, since it is used here without a test.
const VGridRowsHeights* VFormListBox::_IndividualHeights() const
{
    return fView && fView->IsVariableHeightMode() ? fModel->GetRowsHeights() : nullptr;
}

double VFormListBox::_DataRowHeight(int32_t inRow) const
{
    if (!fView)
        return 20;
    // A hidden row keeps the default height here: only shown rows are
    // drawn, and the rows' places come from their tops.
    return _IndividualHeights() != nullptr ? double(fView->GetRowHeight(inRow)) : RowHeight();
}

// Distance in pixels from the top of inFrom to the top of inTo, taken as the difference of two row
// tops. With a view it is negative when inTo lies above inFrom; without one it stops at 0. Without
// a view, from row 3 to row 6 is 3 * 20 = 60.
double VFormListBox::_RowsOffset(int32_t inFrom, int32_t inTo) const
{
    if (!fView)
        return std::max(0, inTo - std::max(1, inFrom)) * 20.0;
    return fView->GetRowTop(inTo) - fView->GetRowTop(inFrom);
}

// The inverse of _RowsOffset from row 1, with rows counted from 1. Without a view, 45 pixels give
// floor(45 / 20) + 1 = row 3, and a negative offset gives row 1.
int32_t VFormListBox::_DataRowAtOffset(double inPixels) const
{
    return fView ? fView->GetRowAt(inPixels) : int32_t(std::floor(std::max(0.0, inPixels) / 20)) + 1;
}

// The list box keeps its scroll position as a row, fTopRow, while the view works in pixels; this
// hands the view the matching pixel offset and the view height. Call it before reading
// GetVerticalScroll or GetRowsAreaHeight, which otherwise answer for the window set last. fView
// must not be null, and the callers here test it first.
const VGridView& VFormListBox::_SynchronizedRows() const
{
    // The grid view answers for the rows the body shows from the top row.
    fView->SetRowsWindow(_RowsOffset(1, std::max(1, fTopRow)), GetViewRect(-1).height);
    return *fView;
}

// Walks inSteps shown rows down, or up when negative, and returns the last row reached. It stops
// early when there is no further shown row, so the result may be fewer steps away than asked. Zero
// steps give back inRow, raised to at least 1.
int32_t VFormListBox::_ShownRowFrom(int32_t inRow, int32_t inSteps) const
{
    if (!fView)
        return inRow;
    int32_t row = std::max(1, inRow);
    const bool backwards = inSteps < 0;
    for (int32_t step = 0; step < std::abs(inSteps); ++step) {
        int32_t found = 0;
        const int32_t from = backwards ? row - 1 : row + 1;
        // Going down, a failed search has two meanings. When from is still within the row count,
        // the remaining rows are hidden and the walk ends where it is. When from is past the
        // count, the empty rows go on one by one: with 10 rows, 3 steps from row 10 lead to row
        // 13.
        if (!fView->GetFirstVisibleRow(from, found, backwards)) {
            // Past the rows: the empty rows under the last count as shown.
            if (backwards || from <= fView->GetRowCount())
                break;
            found = from;
        }
        row = found;
    }
    return row;
}

// The largest top row that still leaves the view filled to the last row. A hierarchy counts grid
// rows, breaks included, while a plain list counts data rows.
int32_t VFormListBox::_LastTopRow() const
{
    if (!fView)
        return 1;
    const int32_t count = IsHierarchical() ? GetGridRowCount() : fDataRowCount;
    // The first row whose top leaves room below it for every row to the
    // last one.
    const VGridView& rows = _SynchronizedRows();
    // The top of the row after the last one is the height of all rows together. With 100 rows of
    // 20 and an area of 110, start is 2000 - 110 = 1890. That falls inside row 95, whose top 1880
    // is too early, so the next shown row, 96 with its top at 1900, is the answer.
    const double start = rows.GetRowTop(count + 1) - rows.GetRowsAreaHeight();
    if (start <= 0)
        return 1;
    int32_t row = rows.GetRowAt(start);
    if (rows.GetRowTop(row) < start)
        row = _ShownRowFrom(row, 1);
    // The inner max keeps the upper bound at 1 for an empty list, because std::clamp requires a
    // lower bound that is not above the upper one.
    return std::clamp(row, 1, std::max(1, count));
}

// Measures the rows between two pixel offsets counted from the top of row 1, not from the top of
// the view. It does nothing for a hierarchy or for rows without automatic heights. Row tops can
// change through it, so callers compute places after the call.
void VFormListBox::_UpdateAutomaticRowsHeights(double inTop, double inBottom)
{
    if (!fModel || IsHierarchical() || !fModel->IsAutomaticRowHeight())
        return;
    VGridRowsHeights* heights = fModel->GetRowsHeights();
    if (heights == nullptr)
        return;
    VGridAutomaticRowsHeightsCache& cache = heights->GetAutomaticCache();
    // The cache takes up the current columns before it measures rows with them. The offsets are
    // raised to 0 afterwards because a caller may ask for a range that starts above the first row,
    // as ShowRowLinked does for a row near the top.
    cache._UpdateColumnsToSynchronizeRowsHeight();
    (void)cache.UpdateRowsHeights(int32_t(std::max(0.0, inTop)), int32_t(std::max(0.0, inBottom)));
}

bool VFormListBox::HeadersShown() const { return fView && fView->HasColHeaders() && fView->IsColHeadersShown(); }

// Without a view the strip has height 0, which DoPaint takes as no header to draw and FindCell as
// no header to hit.
double VFormListBox::HeaderHeight() const { return fView ? fView->GetHeaderStripHeight() : 0; }

bool VFormListBox::FootersShown() const { return fView && fView->HasColFooters() && fView->IsColFootersShown(); }

double VFormListBox::FooterHeight() const { return fView ? fView->GetFooterStripHeight() : 0; }

// Icons are cached by the address of their header, with the source and name they were made from.
// The returned proxy stays owned by the cache entry, so a caller must not delete it or keep it
// past the next call for that header. Null means that no icon is to be drawn.
const V8ZPictureProxy* VFormListBox::_GetHeaderIcon(const VGridHeader& inHeader) const
{
    const uint8_t source = inHeader.GetIconSource();
    const VString& name = inHeader.GetIconNameId();
    HeaderIcon& icon = fHeaderIcons[&inHeader];
    // A picture variable's icon is read again at each drawing: the
    // variable may have changed.
    short prefix = 0;
    // Source 7 is a picture URL whose kind has to be read from the name, so a URL can turn out to
    // be a variable or a library picture. Source 1 and source 2 say the same directly.
    const bool variable = source == 1 || (source == 7 && V8ZPictureProxy::GetProxyKindFromURL(name, prefix) ==
                                                             V8ZPictureProxy::kKind_Variable);
    // A picture of the picture library, by number (source 2) or by a
    // library URL: the picture may be replaced, added or deleted after the
    // icon was made, so the reference is brought up to date at each
    // drawing (the library keeps the decoded picture per stamp).
    const bool library = source == 2 || (source == 7 && V8ZPictureProxy::GetProxyKindFromURL(name, prefix) ==
                                                            V8ZPictureProxy::kKind_PictureLibrary);
    // An entry whose icon could not be made matches too and returns null, so the attempt is not
    // repeated at each drawing until the source or the name changes.
    if (icon.fSource == source && icon.fName == name && !variable) {
        if (library && icon.fProxy)
            (void)icon.fProxy->Synchronize();
        return icon.fProxy.get();
    }
    // The key is stored before the returns below, so an empty result is remembered with it. The
    // old proxy is dropped at once, and no failing path can leave the previous picture under the
    // new name.
    icon.fSource = source;
    icon.fName = name;
    icon.fProxy.reset();
    if (source == 0 || name.IsEmpty() || inHeader.GetIconLocation() == 0)
        return nullptr;
    VString url(name);
    if (variable) {
        VString bare(name);
        (void)V8ZPictureProxy::RemoveURLTag(bare);
        // The holder binds the bare name to a variable just long enough to read its value. The
        // const_cast is needed because creating the variable takes the list box as non-const.
        VGridVariable holder(bare, VGridVariable::kRangeFromName);
        VDataSource* data = holder.DoCreateVariable(const_cast<VFormListBox*>(this)) ? holder.GetDataSource() : nullptr;
        VValueSingle* value = nullptr;
        if (data != nullptr && data->GetVValue(value) == kDS_OK)
            if (const auto* picture = dynamic_cast<const VPicture*>(value);
                picture != nullptr && !picture->IsPictEmpty())
                icon.fProxy = std::make_shared<V8ZPictureProxy>(*picture, nullptr, 0);
        // GetVValue hands the value over, so it is deleted here whether or not it was a usable
        // picture. The proxy has to be built before this line because it reads the picture inside
        // the value.
        delete value;
        return icon.fProxy.get();
    }
    if (library) {
        // Only a plain number names a library picture.
        VString bare(name);
        if (source == 7)
            (void)V8ZPictureProxy::RemoveURLTag(bare);
        bare.TrimeSpaces();
        const std::string digits = bare.ToStdString();
        // std::stoi throws on text without digits and on numbers too large for an int. At most
        // nine digits means at most 999999999, which fits in 32 bits, while ten digits might not.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        icon.fProxy.reset(V8ZPictureProxy::CreatePictureLibProxy(GetDatabase(), std::stoi(digits)));
        return icon.fProxy.get();
    }
    // The variable and library sources have returned by now. Source 4 may hold a bare file name,
    // which gets the file tag: logo.png becomes file:logo.png. A name that is already a proxy URL
    // stays as it is.
    switch (source) {
        case 4:   // a file of the database's resources
            if (!V8ZPictureProxy::IsProxyURL(url))
                url = VString("file:").AppendString(name);
            break;
        case 7:   // a picture URL
            break;
        default:   // a copied proxy: not drawn here
            return nullptr;
    }
    // A path into the resources folder of the project names a file of the
    // database's resources.
    const VString resources("path:/RESOURCES/");
    // Substring positions count from 1, so the rest starts one past the prefix. The prefix has 16
    // characters: for path:/RESOURCES/Images/a.png the copy starts at character 17 and the result
    // is file:Images/a.png.
    if (url.BeginsWith(resources, true)) {
        VString rest;
        url.GetSubString(resources.GetLength() + 1, url.GetLength() - resources.GetLength(), rest);
        url = VString("file:").AppendString(rest);
    }
    icon.fProxy.reset(V8ZPictureProxy::CreateFromPictureURL(GetDatabase(), nullptr, url));
    return icon.fProxy.get();
}

// Draws one strip cell per shown column, for the header and the footer alike. The strip counts as
// the header when inTop equals the top of inBounds, and that decides the hover face, frame, sort
// mark, icon and text colour. inTextOf fills the text and returns whether to draw it.
template <class TextOf>
void VFormListBox::DrawStrip(VGraphicContext& ioContext, const VRect& inBounds, double inTop, double inHeight,
                             int32_t inAlignment, TextOf&& inTextOf) const
{
    const int32_t locked = fView ? fView->GetLockedColumnCount() : 0;
    // The part of the view to the right of the locked columns. Scrolled cells are clipped to it so
    // that they do not paint over the locked ones.
    const VRect scrolling{inBounds.x + _LockedWidth(), inBounds.y, _ScrollingViewWidth(), inBounds.height};
    double x = inBounds.x;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        // Scrolled columns are cut where the locked ones begin.
        const bool clipped = fScrollX > 0 && c > locked;
        // x runs through the unscrolled places and the scroll is taken off per cell. With one
        // locked column of 100, later columns also 100 wide and a scroll of 30, column 2 has x =
        // 100, is drawn at 70 and shows from 100 on. The context saved here is restored at the end
        // of the same pass.
        if (clipped) {
            ioContext.SaveContext();
            ioContext.ClipRect(scrolling);
        }
        const VRect cell{clipped ? x - fScrollX : x, inTop, double(column->GetWidth()), inHeight};
        // The header under the mouse shows its hover face.
        const bool isHeader = inTop == inBounds.y;
        const bool hover = isHeader && c == fHotHeaderColumn;
        // A footer fills with its background colour when it has one.
        VColor back = hover ? kHeaderHover : kHeaderBackground;
        if (!isHeader && column->GetFooter() != nullptr) {
            VGridColor colors;
            column->GetFooter()->GetBackColor(colors);
            back = GivenOr(colors.Even(), kHeaderBackground);
        }
        ioContext.SetFillColor(back);
        ioContext.FillRect(cell);
        // A footer's lines are the grid's, drawn after the rows.
        if (isHeader) {
            ioContext.SetLineColor(kListFrame);
            ioContext.FrameRect(cell);
        }
        VString text;
        VRect textBox = cell.Inset(3, 1);
        // The last sorted column's header shows its order: a triangle at
        // its right, pointing up for ascending, down for descending.
        const VGridHeader* header = column->GetHeader();
        // The mark needs room: it is 8 wide around a point 9 from the right edge, so it covers 13
        // to 5 pixels from that edge. Cells of 16 or less go without it, and the title keeps its
        // full box.
        if (inTop == inBounds.y && header != nullptr && c == fLastSortedColumn && header->GetSortOrder() != 0 &&
            cell.width > 16) {
            const double cx = cell.x + cell.width - 9, cy = cell.y + cell.height / 2;
            const bool up = header->GetSortOrder() == 1;
            VGraphicPath triangle;
            // Pixels grow downwards. For an ascending order the base lies at cy + 2 and the tip at
            // cy - 3, and a descending order mirrors this.
            triangle.MoveTo(VPoint{cx - 4, up ? cy + 2 : cy - 2});
            triangle.LineTo(VPoint{cx + 4, up ? cy + 2 : cy - 2});
            triangle.LineTo(VPoint{cx, up ? cy - 3 : cy + 3});
            triangle.Close();
            ioContext.SetFillColor(kSortIndicator);
            ioContext.FillPath(triangle);
            textBox.width = std::max(0.0, textBox.width - 14);
        }
        // The header's icon, left or right of its title, at most as tall
        // as the strip.
        const V8ZPictureProxy* icon = inTop == inBounds.y && header != nullptr ? _GetHeaderIcon(*header) : nullptr;
        if (icon != nullptr && icon->GetWidth() > 0 && icon->GetHeight() > 0) {
            // The icon is scaled down to the box height but never enlarged, and its width follows
            // the same ratio. An icon 40 wide and 32 high in a box 16 high becomes 20 wide. The
            // width is then limited to what the sort mark left of the box.
            const double height = std::min<double>(icon->GetHeight(), std::max(0.0, textBox.height));
            const double width = std::min(textBox.width, icon->GetWidth() * height / icon->GetHeight());
            const bool right = header->GetIconLocation() == 2;
            const VRect place{right ? textBox.x + textBox.width - width : textBox.x,
                              textBox.y + (textBox.height - height) / 2, width, height};
            icon->Draw(ioContext, place, false);
            // The title gives up the icon's width and a gap of 3. For an icon on the left the box
            // also moves right by that much; for one on the right, narrowing it is enough.
            textBox.width = std::max(0.0, textBox.width - width - 3);
            if (!right)
                textBox.x += width + 3;
        }
        // The text comes last because the sort mark and the icon have by now taken their share of
        // textBox.
        if (inTextOf(*column, text)) {
            ioContext.SetTextColor(isHeader ? TextColorOf(header) : TextColorOf(column->GetFooter()));
            ioContext.DrawTextBox(text, textBox, inAlignment, false);
        }
        if (clipped)
            (void)ioContext.RestoreContext();
        x += column->GetWidth();
    }
}

// inRow is a data row. Callers that hold a grid row of a hierarchy convert it with _GetDataRowId
// first, or the style would be read from the wrong array element.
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
    // A list box without an array for this kind and a row for which the array has no value both
    // end as no style, so callers have one value to test.
    if (array == nullptr || !array->GetRowLongValue(inRow, value))
        return VGridColumn::kNoRowStyle;
    return value;
}

// Counts the rows that fit whole between header and footer, starting at the top row. The result is
// at least 1, even when the body is lower than a single row.
int32_t VFormListBox::GetVisibleRowCount() const
{
    if (!fView)
        return 1;
    const VGridView& rows = _SynchronizedRows();
    const double body = rows.GetRowsAreaHeight();
    if (const VGridRowsHeights* heights = _IndividualHeights()) {
        // The shown rows from the top row that fit whole.
        const int32_t top = std::max(1, fTopRow);
        // The heights count rows from 0, hence top - 1. The search finds the row at the bottom
        // edge of the body, and its index among the shown rows less that of the top row gives the
        // count. Hidden rows in between therefore do not count.
        const auto [view, inside] = heights->FindViewRow(double(heights->GetDataRowTop(top - 1)) + body);
        (void)inside;
        return std::max(1, view - heights->GetRowViewIndex(top - 1));
    }
    // With equal heights a division is enough: a body of 110 with rows of 20 gives 5.5, cut to 5
    // whole rows.
    return std::max(1, int32_t(body / rows.GetRowHeight(0)));
}

// The entry point for callers. With a link manager the request goes to it, and ShowRowLinked
// scrolls this one list box without asking the manager.
bool VFormListBox::ShowRow(int32_t inRow)
{
    // Linked list boxes show the row together.
    if (fLinkManager != nullptr)
        return fLinkManager->ShowRow(inRow);
    return ShowRowLinked(inRow);
}

// Scrolls no further than needed to bring the row into view. It returns false and changes nothing
// when the row is out of range or hidden, and true when the row is in view afterwards, even if no
// scroll was needed.
bool VFormListBox::ShowRowLinked(int32_t inRow)
{
    if (!fView || inRow < 1 || inRow > fDataRowCount || !fView->IsRowShown(inRow))
        return false;
    // Rows of automatic heights around the row are measured first.
    if (fModel && fModel->IsAutomaticRowHeight()) {
        // The range reaches one view height above the row and one below, which covers the rows
        // that may share the view with it. The measuring has to come before the tops are read
        // below, since it can move them.
        const double height = GetViewRect(-1).height, top = _RowsOffset(1, inRow);
        _UpdateAutomaticRowsHeights(top - height, top + height);
    }
    const VGridView& rows = _SynchronizedRows();
    const double top = rows.GetRowTop(inRow), bottom = top + rows.GetRowHeight(inRow);
    const double scroll = rows.GetVerticalScroll(), body = rows.GetRowsAreaHeight();
    // A row that starts above the view becomes the top row. One that ends below it is handled
    // next, and one already inside leaves fTopRow alone.
    if (top < scroll) {
        fTopRow = inRow;
    } else if (bottom > scroll + body) {
        // Scrolled until the row's bottom shows, its top at least.
        int32_t first = rows.GetRowAt(bottom - body);
        if (rows.GetRowTop(first) < bottom - body)
            first = _ShownRowFrom(first, 1);
        // The upper limit inRow matters for a row taller than the body: its bottom would push the
        // top row past it, and the row's own start would be lost from view.
        fTopRow = std::clamp(first, 1, inRow);
    }
    RequestInval(false);
    return true;
}

// Shows the drop place that DragOverRows left in fDropRow. Drag kind 1, a row of this same list
// box, gets a bar between rows; another drag gets a frame around the row under the mouse. A
// hierarchy shows neither.
void VFormListBox::DrawDropIndicator(VGraphicContext& ioContext, const VRect& inRect, double inBodyTop) const
{
    if (fDragKind == 0 || fDropRow < 1 || IsHierarchical())
        return;
    const VColor navy(0, 0, 128);
    // Places are measured from the top row, which sits at inBodyTop, so the mark follows the
    // scrolling.
    auto top = [&](int32_t inRow) { return inBodyTop + _RowsOffset(std::max(1, fTopRow), inRow); };
    if (fDragKind == 1) {
        // A bar where the row would land: under the last row past the end.
        ioContext.SetFillColor(navy);
        // A drop on the lower half of the last row gives the row count plus 1, which has no row of
        // its own. The bar then lies in the last 2 pixels of the last row; elsewhere it straddles
        // the edge above the drop row.
        if (fDropRow > fDataRowCount)
            ioContext.FillRect(
                VRect{inRect.x, top(fDataRowCount) + _DataRowHeight(fDataRowCount) - 2, inRect.width, 2});
        else
            ioContext.FillRect(VRect{inRect.x, top(fDropRow) - 1, inRect.width, 2});
        ioContext.SetFillColor(VColor(255, 255, 255));
    } else if (fDropRow <= fDataRowCount) {
        ioContext.SetLineColor(navy);
        ioContext.FrameRect(VRect{inRect.x, top(fDropRow), inRect.width, _DataRowHeight(fDropRow)});
    }
}

// Paints from back to front: background, header strip, footer strip, cells, drop mark, scroll bar,
// footer lines and last the frame. Heights are measured and fScrollX is limited before any place
// is computed. Each saved context has its restore further down, so a return added in between would
// leave a clip behind.
void VFormListBox::DoPaint(VGraphicContext& ioContext)
{
    if (!IsPageOpened())
        PageOpened(0);
    if (!fView)
        return;
    // Narrower columns or a wider view scroll back what is not needed.
    fScrollX = std::clamp(fScrollX, 0.0, _MaxHorizontalScroll());
    // Rows of automatic heights are measured before they show.
    if (fModel && fModel->IsAutomaticRowHeight()) {
        const VRect view = GetViewRect(-1);
        // This offset counts from row 1, as _UpdateAutomaticRowsHeights expects, and not from the
        // top of the view.
        const double top = _RowsOffset(1, std::max(1, fTopRow));
        _UpdateAutomaticRowsHeights(top, top + view.height);
    }
    // Each paint computes the expressions of styled cells afresh, once.
    if (fDocCache)
        fDocCache->ResetPass();
    const VRect rect = GetViewRect(-1);
    // This clip holds for everything up to DrawAppearance and is lifted just before it, because
    // the frame and the focus ring may reach outside the view.
    ioContext.SaveContext();
    ioContext.ClipRect(rect);
    if (!fView->IsTransparentBack()) {
        ioContext.SetFillColor(kListBackground);
        ioContext.FillRect(rect);
    }
    VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainStdFont(7));
    if (font)
        ioContext.SetFont(font.Get());
    // The grid's colours, for the footers' lines and the cells'.
    fView->UpdateColors();
    const double headerHeight = HeaderHeight();
    // Header strip.
    if (headerHeight > 0)
        DrawStrip(ioContext, rect, rect.y, headerHeight, AL_LEFT,
                  [this](const VGridColumn& inColumn, VString& outText) {
                      // A column without a header still gets its strip cell; returning false
                      // leaves out the title alone.
                      if (inColumn.GetHeader() == nullptr)
                          return false;
                      // A localisable title shows its translation.
                      (void)ResolveStringResource(inColumn.GetHeader()->GetTitle(), outText);
                      return true;
                  });
    // Footer strip: the footer variables.
    const double footerHeight = FooterHeight();
    const double bodyBottom = rect.y + rect.height - footerHeight;
    if (footerHeight > 0) {
        // The callback returns false for each column, so this pass lays down the footer
        // backgrounds and no text. The loop below draws the values over them.
        DrawStrip(ioContext, rect, bodyBottom, footerHeight, AL_RIGHT,
                  [](const VGridColumn&, VString&) { return false; });
        // The footer variables' values, drawn by the footers' displayers.
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            VGridColumn* column = GetColumn(c);
            if (column->IsHidden())
                continue;
            const double x = _ColumnLeft(c);
            // A scrolled footer is cut where the locked ones end.
            const bool clipped = fScrollX > 0 && fView->GetLockedColumnCount() < c;
            // _ColumnLeft gives the scrolled place. With 100 pixels of locked columns and a scroll
            // of 100, a second column 100 wide runs from 0 to 100, wholly under the locked part,
            // so its value need not be fetched.
            if (clipped && x + column->GetWidth() <= rect.x + _LockedWidth())
                continue;   // scrolled away under the locked columns
            if (clipped) {
                ioContext.SaveContext();
                ioContext.ClipRect(VRect{rect.x + _LockedWidth(), rect.y, _ScrollingViewWidth(), rect.height});
            }
            VGridFooter* footer = column->GetFooter();
            VDataSource* source = footer != nullptr && footer->GetVariable() != nullptr
                                      ? footer->GetVariable()->GetDataSource()
                                      : nullptr;
            VValueSingle* value = nullptr;
            if (source != nullptr && source->GetVValue(value) == kDS_OK && value != nullptr) {
                VGridCellDisplayer* displayer = &footer->GetCellDisplayer();
                const VGridFont* own = displayer->GetFont();
                // The displayer's own font wins over the default footer font. It is copied, so the
                // shared default is not touched while drawing.
                const VGridFont font(own != nullptr ? *own : VGridFont::sDefaultFooterFont, -1);
                const VColor text = TextColorOf(footer);
                displayer->SetTextColors(text, text);
                displayer->DrawValueAsString(fView.get(), ioContext, value,
                                             VRect{x, bodyBottom, double(column->GetWidth()), footerHeight}, font);
            }
            // The value fetched in this pass belongs to the loop and is deleted even when it was
            // not drawn. Deleting null does nothing.
            delete value;
            if (clipped)
                (void)ioContext.RestoreContext();
        }
        // Keeps a last row that is cut off by the view from painting over the footer strip. The
        // save is made only with a footer, and its restore further down hangs on the same
        // condition, so the two tests have to stay alike.
        ioContext.SaveContext();
        ioContext.ClipRect(VRect{rect.x, rect.y, rect.width, std::max(0.0, rect.height - footerHeight)});
    }
    // Rows: the cells walked in the grid's paint order through the paint
    // hooks, the filler column after the columns, and the empty rows
    // that fill the view below the last row unless they are hidden.
    // Scrolled sideways, the locked columns are painted first and the
    // others cut where the locked ones end.
    std::vector<VGridView::PaintSpan> columns, scrolled, rows;
    const int32_t locked = fView->GetLockedColumnCount();
    double x = rect.x;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        // Without a sideways scroll all columns go into one list and are painted in one pass. Once
        // scrolled, the columns after the locked ones go into a second list with their shifted
        // places and are painted under a clip.
        if (fScrollX > 0 && c > locked)
            scrolled.push_back({c, x - fScrollX, double(column->GetWidth())});
        else
            columns.push_back({c, x, double(column->GetWidth())});
        x += column->GetWidth();
    }
    // x now is the visible right end of the last column, where the filler starts. With three
    // columns of 100, a scroll of 30, a view of 400 from 0 and a bar of 15, the filler runs from
    // 270 to 385.
    x -= fScrollX;
    // The vertical bar takes the right of the body: the filler column
    // ends at its left.
    const VRect bar = GetVerticalScrollBarRect();
    const double cellsRight = rect.x + rect.width - bar.width;
    // The filler takes the number after the last column, which the cell painting recognises. It
    // joins the scrolled list when there is a scroll, since its left edge moves with those
    // columns.
    if (!IsFakeColumnHidden() && x < cellsRight)
        (fScrollX > 0 ? scrolled : columns).push_back({GetColumnCount() + 1, x, cellsRight - x});
    double y = rect.y + headerHeight;
    // A hierarchy's shown grid rows: its breaks and its data rows.
    for (int32_t row = std::max(1, fTopRow); IsHierarchical() && row <= GetGridRowCount() && y < bodyBottom; ++row) {
        if (!IsGridRowShown(row))
            continue;
        // Rows of a hierarchy, breaks included, take the default height here; individual heights
        // are not used for them.
        rows.push_back({row, y, RowHeight()});
        y += RowHeight();
    }
    for (int32_t row = std::max(1, fTopRow); !IsHierarchical() && row <= fDataRowCount && y < bodyBottom; ++row) {
        // A hidden row takes no space, so y stays where it is. The loop tests y before adding a
        // row, which lets a last row that fits only in part still be painted.
        if (!fModel->IsRowVisible(row))
            continue;
        const double height = _DataRowHeight(row);
        rows.push_back({row, y, height});
        y += height;
    }
    // The empty rows go on with the numbers after the data rows, and by those numbers
    // DoPaintCellBackground knows them and paints no selection. The loop ends because each height
    // moves y towards the bottom.
    for (int32_t row = fDataRowCount + 1; !IsHierarchical() && !fHideEmptyRows && y < bodyBottom; ++row) {
        const double height = _DataRowHeight(row);
        rows.push_back({row, y, height});
        y += height;
    }
    const VRect body{rect.x, rect.y + headerHeight, rect.width, bodyBottom - rect.y - headerHeight};
    fView->PaintCells(ioContext, columns, rows, body);
    if (!scrolled.empty()) {
        const double lockedWidth = _LockedWidth();
        // The locked columns keep their place, so the scrolled pass may touch only what lies to
        // their right. Both passes use the same rows, which keeps the cells of a row level across
        // the boundary.
        const VRect area{body.x + lockedWidth, body.y, std::max(0.0, body.width - lockedWidth), body.height};
        ioContext.SaveContext();
        ioContext.ClipRect(area);
        fView->PaintCells(ioContext, scrolled, rows, area);
        (void)ioContext.RestoreContext();
    }
    DrawDropIndicator(ioContext, rect, rect.y + headerHeight);
    if (!bar.IsEmpty()) {
        // This scroll bar lives for one paint and takes its position from the list box. It draws
        // from its own origin, so the context is moved to the bar's corner before the clip in
        // local bounds is set.
        VScrollBar drawn(bar, false);
        _SetUpVerticalScrollBar(drawn);
        ioContext.SaveContext();
        ioContext.Translate(bar.x, bar.y);
        ioContext.ClipRect(drawn.GetLocalBounds());
        drawn.DrawSelf(ioContext, VRegion(drawn.GetLocalBounds()));
        (void)ioContext.RestoreContext();
    }
    // Lifts the clip that kept the rows out of the footer, since the lines below are drawn in that
    // area.
    if (footerHeight > 0) {
        (void)ioContext.RestoreContext();
        // The footers' grid lines in the grid's colours, the horizontal one
        // along their top, over the last row's edge; the last column has no
        // vertical line when no filler column follows it. Scrolled footers
        // are cut where the locked ones end.
        for (int32_t c = 1; c <= GetColumnCount(); ++c) {
            const VGridColumn* column = GetColumn(c);
            if (column->IsHidden())
                continue;
            const bool clipped = fScrollX > 0 && locked < c;
            if (clipped) {
                ioContext.SaveContext();
                ioContext.ClipRect(VRect{rect.x + _LockedWidth(), rect.y, _ScrollingViewWidth(), rect.height});
            }
            const bool last = c == GetLastVisibleColumn() && IsFakeColumnHidden();
            fView->PaintFooterCellGrid(ioContext,
                                       VRect{_ColumnLeft(c), bodyBottom, double(column->GetWidth()), footerHeight},
                                       fView->IsHGridVisible(), fView->IsVGridVisible() && !last);
            if (clipped)
                (void)ioContext.RestoreContext();
        }
    }
    (void)ioContext.RestoreContext();
    DrawAppearance(ioContext);
}

// With the focus, the ring lies outside the view, so the area to redraw is the smallest rectangle
// around both. A view at 100, 50 of 200 by 80 gives a ring rectangle at 95, 45 of 210 by 90.
// Without the extra 5 pixels, parts of the ring could be left on screen when it goes.
VRect VFormListBox::GetInvalRect() const
{
    VRect rect = VFormObject_runtime::GetInvalRect();
    if (!IsFocused())
        return rect;
    const VRect ring = GetViewRect(-1).Inset(-5, -5);
    const double left = std::min(rect.x, ring.x), top = std::min(rect.y, ring.y);
    const double right = std::max(rect.GetRight(), ring.GetRight()),
                 bottom = std::max(rect.GetBottom(), ring.GetBottom());
    return VRect{left, top, right - left, bottom - top};
}

void VFormListBox::DrawAppearance(VGraphicContext& ioContext)
{
    const listboxobj* record = ObjRecord<listboxobj>(GetRecord());
    const bool hidesRing = record != nullptr && record->hideFocusRing != 0;
    GCVI_Handler* handler = GetLookHandler();
    // In this case the frame is clipped so that nothing shows above the view, while 2 pixels
    // remain at the left, right and bottom. It is not taken when a focused list box may show its
    // ring, because the clip would cut the ring off.
    if (fView && fView->IsColHeadersShown() && GetAppearance() == 6 && (!IsFocused() || hidesRing)) {
        const VRect rect = GetViewRect(-1);
        ioContext.SaveContext();
        ioContext.ClipRect(VRect{rect.x - 2, rect.y, rect.width + 4, rect.height + 2});
        DrawAppearanceFrame(ioContext, kObjType_Listbox, IsFocused(), false, handler);
        (void)ioContext.RestoreContext();
        return;
    }
    // The ring needs more than the focus: the window has to look active too. The frame itself is
    // told about plain focus through IsFocused.
    const bool ring = !hidesRing && _HasActiveFocus();
    DrawAppearanceFrame(ioContext, kObjType_Listbox, IsFocused(), ring, handler);
}

namespace {

// A background colour code of a dynamic colour: transparent gives none,
// the automatic ones the look handler's (a colour not given is the
// automatic fill).
bool ResolveBackground(const VGridDynamicColor& inColor, GCVI_Handler* inHandler, VColor& outColor)
{
    // A given colour counts unless it is fully transparent. False tells the caller to leave the
    // cell unfilled, so what was painted below stays visible.
    if (!inColor.NeedsUpdate()) {
        outColor = inColor.GetStaticValue();
        return outColor.GetAlpha() != 0;
    }
    int32_t code = inColor.GetAutomaticValue();
    // Transparent has to be caught before the codes are mapped, as it means no fill at all. A line
    // code or a missing colour makes no sense as a background and is turned into the automatic
    // fill.
    if (code == V8ZColor::kKind_Transparent)
        return false;
    if (code == V8ZColor::kKind_AutomaticLine || code == V8ZColor::kKind_NotGiven)
        code = V8ZColor::kKind_AutomaticFill;
    outColor = V8ZColor::ResolveAutomaticColor(int16_t(code), inHandler);
    return true;
}

// A row style colour (0x00RRGGBB or an automatic code).
VColor ResolveStyleColor(int32_t inValue, GCVI_Handler* inHandler)
{
    V8ZColor color;
    color.From8ZLongColor(inValue);
    VColor out;
    color.ResolveColor(out, inHandler, false, kAutoStyleSheet_None);
    return out;
}

}   // namespace

// The filler is the view's column after the last real one. Without a view it counts as hidden, and
// so it does with a width of 0, so DoPaint adds no span for it.
bool VFormListBox::IsFakeColumnHidden() const
{
    const VGridColumn* filler = fView ? fView->GetColumn(fView->GetColumnCount() + 1) : nullptr;
    return filler == nullptr || !filler->IsLayoutVisible() || filler->GetWidth() <= 0;
}

// Returns 0 when no column is shown. Columns count from 1, so comparing a column with the result
// is then false for each of them.
int32_t VFormListBox::GetLastVisibleColumn() const
{
    for (int32_t c = GetColumnCount(); c >= 1; --c)
        if (!GetColumn(c)->IsHidden())
            return c;
    return 0;
}

// The focus counts as active while the window looks active too. A form context of another kind has
// no such state to ask, and focus alone is enough there.
bool VFormListBox::_HasActiveFocus() const
{
    const auto* context = dynamic_cast<const VFormContext_runtime*>(GetFormContext());
    return IsFocused() && (context == nullptr || context->WindowLooksActive());
}

// Finds the background of one cell and returns false when nothing is to be filled. A row style
// wins over the alternating colours. inY is the distance from the top of all rows, not of the
// view, so that a row keeps its colour while the list scrolls.
bool VFormListBox::_GetCellBackColor(int32_t inRow, int32_t inColumn, double inY, bool inBeyondRows,
                                     VColor& outColor) const
{
    if (!fView)
        return false;
    // In a hierarchy the row is a grid row: a break row takes the first
    // column's colours at its level and no row style.
    const int32_t level = IsHierarchical() ? _GetBreakLevel(inRow) : 0;
    const int32_t dataRow = _GetDataRowId(inRow);
    VGridColor colors;
    int32_t style = VGridColumn::kNoRowStyle;
    // The filler is no real column, so it has no colours or styles of its own. It takes the view's
    // background and the list box's row array directly, without going through RowStyle.
    if (inColumn == GetColumnCount() + 1) {
        colors = fView->GetBackgroundColor();
        const auto* array = dynamic_cast<VGridDataArray*>(fView->GetDataStyle(kGridStyle_BackColor));
        if (array == nullptr || inBeyondRows || level > 0 || !array->GetRowLongValue(dataRow, style))
            style = VGridColumn::kNoRowStyle;
    } else if (level > 0 && GetColumn(1) != nullptr) {
        GetColumn(1)->GetBackColor(colors, level);
    } else if (const VGridColumn* column = GetColumn(inColumn)) {
        column->GetBackColor(colors, 0);
        if (!inBeyondRows)
            style = RowStyle(kGridStyle_BackColor, inColumn, dataRow);
    } else {
        return false;
    }
    if (style != VGridColumn::kNoRowStyle && !inBeyondRows) {
        outColor = ResolveStyleColor(style, GetLookHandler());
        return true;
    }
    // The place among the shown rows: the view's top plus the rows above.
    const double height = RowHeight();
    // The row's index decides between the two colours: with rows of 20, an offset of 60 gives
    // index 3 and the odd colour, and offset 0 gives the even one. The small addition guards
    // against rounding, as 59.9999 / 20 would otherwise fall to index 2.
    const auto index = int64_t(std::floor(inY / height + 0.001));
    return ResolveBackground(index % 2 != 0 ? colors.Odd() : colors.Even(), GetLookHandler(), outColor);
}

void VFormListBox::_ComputeBackColor(bool inSelected, VColor& ioColor) const
{
    if (!inSelected)
        return;
    // A selection is drawn in the inactive colour when a focusable list box lacks the active
    // focus, during single click editing, or when fExtraDrawing is set. A list box that cannot
    // take the focus is not held to the first test, since it could never pass it.
    const bool inactive =
        (!_HasActiveFocus() && fView && fView->IsFocusable()) || (IsCurEdited() && fSingleClickEdit) || fExtraDrawing;
    ioColor = V8ZColor::ResolveAutomaticColor(inactive ? -11 : -13, GetLookHandler());
}

void VFormListBox::_ComputeTextColor(bool inEnabled, VColor& ioColor) const
{
    if (!inEnabled)
        ioColor = V8ZColor::ResolveAutomaticColor(-61, GetLookHandler());
}

void VFormListBox::_ComputeSelectedTextColor(bool inSelected, VColor& outColor) const
{
    // The same exception as for the background: a list box that cannot take the focus shows its
    // selected text as if it had it.
    const bool selected = inSelected && (_HasActiveFocus() || (fView && !fView->IsFocusable()));
    outColor = V8ZColor::ResolveAutomaticColor(selected ? -63 : -62, GetLookHandler());
}

// Applies a face code to the font and returns which attributes changed, in the mask form FromFont
// takes. Bit 1 is bold, 2 italic, 4 underline. Face 5 on an italic font sets bold, clears italic
// and sets underline, giving 8 + 16 + 32 = 56. No style and negative codes change nothing.
int32_t VFormListBox::_ApplyRowFace(VGridFont& ioFont, int32_t inFace)
{
    if (inFace == VGridColumn::kNoRowStyle || inFace < 0)
        return 0;
    int32_t mask = 0;
    if (((inFace & 1) != 0) != ioFont.IsBold()) {
        ioFont.SetBold((inFace & 1) != 0);
        mask |= 8;
    }
    if (((inFace & 2) != 0) != ioFont.IsItalic()) {
        ioFont.SetItalic((inFace & 2) != 0);
        mask |= 16;
    }
    if (((inFace & 4) != 0) != ioFont.IsUnderline()) {
        ioFont.SetUnderline((inFace & 4) != 0);
        mask |= 32;
    }
    return mask;
}

void VFormListBox::_ComputeCellFont(VGridFont& ioFont, int32_t inColumn, int32_t inRow, const VColor& inText,
                                    int32_t inDefaultAlignment) const
{
    // Changes are made on a copy while the mask records them, and at the end only the recorded
    // attributes go back to ioFont. With an empty mask the font is left as it was.
    VGridFont derived(ioFont, -1);
    int32_t mask = 0;
    VColor own;
    ioFont.GetColor(own);
    // An automatic colour is replaced even when it happens to equal inText, so that the font
    // carries the resolved colour and not the automatic one.
    if (own != inText || ioFont.GetDynamicColor().NeedsUpdate()) {
        derived.SetColor(inText);
        mask |= kGridFont_Color;
    }
    if (!IsBreakRow(inRow))
        mask |= _ApplyRowFace(derived, RowStyle(kGridStyle_FontFace, inColumn, _GetDataRowId(inRow)));
    if (ioFont.GetHAlignment() == 7 && inDefaultAlignment != 7) {
        derived.SetHAlignment(inDefaultAlignment);
        mask |= kGridFont_HAlignment;
    }
    if (mask != 0)
        ioFont.FromFont(derived, mask);
}

// Yields the font and both text colours for a cell, for painting and for measuring alike, so that
// a best size fits what is drawn. fView must not be null. For an unknown column the outputs stay
// as the caller set them.
void VFormListBox::_GetCellDrawingFont(int32_t inColumn, int32_t inGridRow, bool inEnabled, bool inHighlighted,
                                       VGridFont& outFont, VColor& outText, VColor& outSelectedText) const
{
    const VFormGridTreeItem* item = _GetBreakItem(inGridRow);
    const VGridColumn* column = item != nullptr && GetColumn(1) != nullptr ? GetColumn(1) : GetColumn(inColumn);
    if (column == nullptr)
        return;
    // Level 0 is the font of the data rows, and break levels start at 1, hence the + 1. The style
    // sheet is resolved right after, so the colour tested next is the one that results from it.
    column->GetFont(outFont, item != nullptr ? item->GetLevel() + 1 : 0);
    (void)fView->ResolveStyleSheet(outFont);
    // The font's colour; an automatic one on a disabled row is the
    // disabled text colour.
    if (outFont.GetDynamicColor().NeedsUpdate()) {
        outText = V8ZColor::ResolveAutomaticColor(-62, GetLookHandler());
        // Being disabled affects an automatic colour alone. A colour given in the font stays the
        // same on a disabled row.
        _ComputeTextColor(inEnabled, outText);
    } else {
        outFont.GetColor(outText);
    }
    outSelectedText = outText;
    if (inHighlighted)
        _ComputeSelectedTextColor(true, outSelectedText);
    const int32_t fore =
        item != nullptr ? VGridColumn::kNoRowStyle : RowStyle(kGridStyle_FontColor, inColumn, _GetDataRowId(inGridRow));
    // A row's font colour comes last and replaces both colours, so such a row keeps its colour
    // even when highlighted. Break rows take no row style.
    if (fore != VGridColumn::kNoRowStyle) {
        outText = ResolveStyleColor(fore, GetLookHandler());
        outSelectedText = outText;
    }
    // The displayer gives an automatic alignment its value kind's default.
    _ComputeCellFont(outFont, inColumn, inGridRow, outText, 7);
}

// Paints the fill, the grid lines and a break's control for one cell, called from PaintCells with
// the column and row numbers DoPaint put in its spans. The text is left to DoPaintCellContent. The
// returns after the context test clear fExtraDrawing, so the flag counts for one cell.
int32_t VFormListBox::DoPaintCellBackground(Region*, Frame*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool,
                                            int16_t)
{
    VGraphicContext* context = fView ? fView->GetDrawingContext() : nullptr;
    if (context == nullptr)
        return kGridCtl_Done;
    // A hierarchical list box paints grid rows: its breaks and its data rows.
    const VFormGridTreeItem* item = _GetBreakItem(inRow);
    const int32_t dataRow = _GetDataRowId(inRow);
    const bool beyond = IsHierarchical() ? inRow > GetGridRowCount() : inRow > fDataRowCount;
    if (beyond && fHideEmptyRows) {
        fExtraDrawing = false;
        return kGridCtl_Done;
    }
    // The row's place from the top of the rows, scrolled rows included.
    const double bodyTop = GetViewRect(-1).y + HeaderHeight();
    // Adds the rows above the view to the cell's place in it. With row 5 on top and rows of 20, a
    // cell 40 below the body top gives 40 + 80 = 120, index 6 and the even colour. With individual
    // heights the index among the shown rows is multiplied by the default height, which
    // _GetCellBackColor divides out again.
    double y = ioRect.y - bodyTop + (std::max(1, fTopRow) - 1) * RowHeight();
    // Rows of their own heights alternate by their place among the shown
    // rows, whatever their heights.
    if (const VGridRowsHeights* heights = _IndividualHeights())
        y = heights->GetRowViewIndex(inRow - 1) * RowHeight();
    const bool hLine = fView->IsHGridVisible();
    VColor color;
    if (inColumn == GetColumnCount() + 1) {
        // The filler gets a background and a horizontal line but no selection highlight and no
        // vertical line.
        if (_GetCellBackColor(inRow, inColumn, y, beyond, color)) {
            context->SetFillColor(color);
            context->FillRect(ioRect);
        }
        fView->PaintCellGrid(*context, ioRect, hLine, false);
        fExtraDrawing = false;
        return kGridCtl_Done;
    }
    const bool lastWithoutFiller = inColumn == GetLastVisibleColumn() && IsFakeColumnHidden();
    const bool vLine = fView->IsVGridVisible() && !lastWithoutFiller;
    // A cell with an open editor gets no fill here; DoPaintCellContent draws the editor in its
    // place. The grid lines are still drawn around it.
    const bool edited =
        fCellEditor && IsCurEdited() && item == nullptr && inColumn == fFocusedColumn && dataRow == fFocusedRow;
    if (!edited) {
        const VGridPropertiesList* properties = fModel ? fModel->GetPropertiesList() : nullptr;
        const bool highlight = properties == nullptr || properties->GetHighlightMode();
        const bool selected = item != nullptr ? item->IsSelected() : IsRowSelected(dataRow);
        // The row is highlighted when no single cell has the focus, or in single click editing
        // even if one has. A missing properties list counts as highlighting being on.
        const bool highlighted = !beyond && selected && highlight && (fFocusedColumn == 0 || fSingleClickEdit);
        if (highlighted || !fView->IsTransparentBack()) {
            VRect fill = ioRect;
            // The fill leaves out the last pixel column and row where lines will be drawn, so a
            // line colour that lets the background through does not mix with the cell's colour.
            if (vLine)
                fill.width -= 1;
            if (hLine)
                fill.height -= 1;
            bool filled = _GetCellBackColor(inRow, inColumn, y, beyond, color);
            if (highlighted) {
                // The highlight replaces the cell's own colour and also fills where that colour
                // was transparent, since a selected row has to show in either case.
                _ComputeBackColor(true, color);
                filled = true;
            }
            if (filled) {
                context->EnableAntialiasing();
                context->SetFillColor(color);
                context->FillRect(fill);
            }
        }
    }
    fView->PaintCellGrid(*context, ioRect, hLine, vLine);
    // A break row's expand/collapse control, at its level's indentation.
    if (item != nullptr && inColumn == 1)
        _DrawBreakControl(*context, *item, inRow, _BreakControlBox(inRow, ioRect));
    fExtraDrawing = false;
    return kGridCtl_Done;
}

// Draws the value of a cell over the background that DoPaintCellBackground laid down. The filler
// column and the empty rows have no value and end at the first test.
int32_t VFormListBox::DoPaintCellContent(Region*, Frame*, int32_t inColumn, int32_t inRow, Rect& ioRect, bool, int16_t)
{
    VGraphicContext* context = fView ? fView->GetDrawingContext() : nullptr;
    VGridColumn* column = GetColumn(inColumn);
    const VFormGridTreeItem* item = _GetBreakItem(inRow);
    const int32_t dataRow = _GetDataRowId(inRow);
    const bool beyond = IsHierarchical() ? inRow > GetGridRowCount() : inRow > fDataRowCount;
    if (context == nullptr || column == nullptr || beyond)
        return kGridCtl_Done;
    // In a hierarchy column 1 is indented by the level, and a break's text
    // comes after its control.
    VRect cell = ioRect;
    const double indent = _GetCellIndent(inColumn, inRow);
    cell.x += indent;
    cell.width = std::max(0.0, cell.width - indent);
    // The cell being edited shows its editor, and beside it only the
    // button of its value (units, alternate), not highlighted.
    const bool edited =
        IsCurEdited() && item == nullptr && inColumn == fFocusedColumn && dataRow == fFocusedRow && fCellEditor;
    if (edited)
        _DrawCellEditor(*context, cell);
    int32_t source = 0;
    // The pointer takes over the value, so the returns below need no clean-up. A cell without a
    // value draws nothing more, though its editor may already be drawn.
    std::unique_ptr<VGridCellValue> value(_GetGridCellValue(inColumn, inRow, source));
    if (!value)
        return kGridCtl_Done;
    const VGridPropertiesList* properties = fModel ? fModel->GetPropertiesList() : nullptr;
    const bool selected = item != nullptr ? item->IsSelected() : IsRowSelected(dataRow);
    const bool highlighted =
        !edited && selected && fFocusedColumn == 0 && (properties == nullptr || properties->GetHighlightMode());
    const bool enabled = item != nullptr || _IsRowEnabled(dataRow);
    // A break row draws with the first column's font and displayer at its
    // level.
    const int32_t level = item != nullptr ? item->GetLevel() + 1 : 0;
    VGridColumn* styled = item != nullptr && GetColumn(1) != nullptr ? GetColumn(1) : column;
    VGridFont font;
    VColor text, selectedText;
    _GetCellDrawingFont(inColumn, inRow, enabled, highlighted, font, text, selectedText);
    // A hot cell, a control and a choice list go by the data row; a break
    // by its grid row.
    const int32_t row = item != nullptr ? inRow : dataRow;
    // A break asks for the displayer of its level with row 0, while a data cell asks by its row,
    // because a row may have a control of its own. When there is none, the column's main displayer
    // is used.
    VGridCellDisplayer* displayer =
        item != nullptr ? styled->GetCellDisplayer(level, 0) : column->GetCellDisplayer(0, row);
    if (displayer == nullptr)
        displayer = column->GetMainCellDisplayer();
    // A displayer can serve many cells, so the colours are set before each draw; otherwise those
    // of the cell drawn before would remain.
    displayer->SetTextColors(text, selectedText);
    if (edited) {
        displayer->DrawExtraControl(fView.get(), column, *context, value.get(), inColumn, row, cell, font, false,
                                    _IsGridCellEnterable(inColumn, inRow));
        return kGridCtl_Done;
    }
    displayer->SetAndRetainDocCache8ZExp(GetDocCache8ZExp());
    // A cell's control is drawn enabled when the cell takes its value.
    const bool accepts =
        item == nullptr && (displayer->GetCellControl() != nullptr ? _IsCellControlEnabled(inColumn, dataRow)
                                                                   : _IsGridCellEnterable(inColumn, inRow));
    displayer->DrawValue(fView.get(), column, *context, value.get(), inColumn, row, cell, font, highlighted, accepts);
    return kGridCtl_Done;
}

// The cache is made at the first need and then kept; DoPaint resets it at the start of each pass.
// Without a form or a language context the answer is null and nothing is stored, so a later call
// tries again.
VDocCache8ZExp* VFormListBox::GetDocCache8ZExp() const
{
    if (!fDocCache) {
        VFormContext* form = GetFormContext();
        ::VDBLanguageContext* context = form != nullptr ? form->GetLanguageContext() : nullptr;
        if (context == nullptr)
            return nullptr;
        fDocCache = AdoptRef(new VDocCache8ZExp(context, stext::MakeEvaluator(context)));
    }
    return fDocCache.Get();
}

int32_t VFormListBox::GetCellBestSize(int32_t inColumn, int32_t inRow, Rect& ioRect) const
{
    // The displayer gets the expression cache before measuring, as it does before drawing, so that
    // styled text is computed the same way in both.
    if (VGridColumn* measured = GetColumn(inColumn))
        measured->GetCellDisplayer(0, inRow)->SetAndRetainDocCache8ZExp(GetDocCache8ZExp());
    VGridColumn* column = GetColumn(inColumn);
    std::unique_ptr<VGridCellValue> value(column != nullptr ? _GetCellValue(inColumn, inRow) : nullptr);
    if (!value)
        return kGridCtl_NotHandled;
    // Measured in the font the cell is painted in (a break row's level
    // font, a data row's style).
    VGridFont font;
    VColor text, selectedText;
    // Measured as an enabled cell without highlight: the font matters here, and the colours that
    // come back with it are not used.
    _GetCellDrawingFont(inColumn, inRow, true, false, font, text, selectedText);
    column->GetCellDisplayer(0, inRow)->GetValueBestSize(fView.get(), column, value.get(), inRow, ioRect, font);
    return kGridCtl_Done;
}

// The widest of the shown cells, the header title and the footer value. It measures each shown
// data row, so the cost grows with the number of rows and not with the size of the view.
double VFormListBox::_GetColumnBestWidth(int32_t inColumn) const
{
    VGridColumn* column = GetColumn(inColumn);
    if (!fView || !fModel || column == nullptr)
        return 0;
    // The strips draw in the standard font 7, inset by 3 on each side.
    VRefPtr<VFont> stripFont = AdoptRef(VFontMgr::RetainStdFont(7));
    // The 6 are the 3 pixels DrawStrip leaves free on each side, so a title 50 wide needs 56. If
    // that inset changes, this number has to follow.
    auto stripWidth = [&](const VString& inText) {
        return inText.IsEmpty() ? 0.0 : VTextLayout(inText, stripFont.Get()).GetBounds().width + 6;
    };
    double best = 0;
    for (int32_t row = 1; row <= fDataRowCount; ++row) {
        if (!fModel->IsRowVisible(row))
            continue;
        VRect cell;
        if (GetCellBestSize(inColumn, row, cell) == kGridCtl_Done)
            best = std::max(best, cell.width);
    }
    if (HeadersShown() && column->GetHeader() != nullptr)
        best = std::max(best, stripWidth(column->GetHeader()->GetTitle()));
    if (FootersShown() && column->GetFooter() != nullptr && column->GetFooter()->GetVariable() != nullptr)
        if (VDataSource* source = column->GetFooter()->GetVariable()->GetDataSource()) {
            VValueSingle* value = nullptr;
            if (source->GetVValue(value) == kDS_OK && value != nullptr) {
                VString text;
                value->GetString(text);
                best = std::max(best, stripWidth(text));
            }
            delete value;
        }
    return best;
}

void VFormListBox::GetBestObjectSize(double& outWidth, double& outHeight) const
{
    outWidth = 0;
    outHeight = 0;
    if (!fView || !fModel)
        return;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column != nullptr && !column->IsHidden())
            outWidth += _GetColumnBestWidth(c);
    }
    const VGridRowsHeights* heights = fModel->GetRowsHeights();
    // The heights' own best value is preferred. When it is absent or 0, the body is the distance
    // from row 1 to the row after the last, which is the sum of the rows.
    double body = heights != nullptr ? heights->GetBestHeight() : 0;
    if (body <= 0)
        body = _RowsOffset(1, fDataRowCount + 1);
    outHeight = body + HeaderHeight() + FooterHeight();
}

// The place of a cell as the view is scrolled now. Rows above the top row and hidden rows or
// columns are not handled, but a row below the bottom edge still gets its rectangle, so an answer
// does not prove that the cell can be seen.
int32_t VFormListBox::GetCellRect(int32_t inColumn, int32_t inRow, Rect& outRect) const
{
    const VRect rect = GetViewRect(-1);
    const VGridColumn* target = GetColumn(inColumn);
    if (!fView || !fModel || IsHierarchical() || target == nullptr || target->IsHidden() || inRow < fTopRow ||
        inRow > fDataRowCount || !fModel->IsRowVisible(inRow))
        return kGridCtl_NotHandled;
    const double y = rect.y + HeaderHeight() + _RowsOffset(std::max(1, fTopRow), inRow);
    outRect = VRect{_ColumnLeft(inColumn), y, double(target->GetWidth()), _DataRowHeight(inRow)};
    return kGridCtl_Done;
}

// The place of a cell as if nothing were scrolled, measured from the corner of the header. With
// columns of 80 and 120, a header of 24 and rows of 20, column 3 in row 4 is at x = 200 and y = 24
// + 60 = 84.
bool VFormListBox::GetVirtualCellRect(int32_t inColumn, int32_t inRow, VRect& outRect) const
{
    const VGridColumn* target = GetColumn(inColumn);
    if (!fView || !fModel || target == nullptr || inRow < 1)
        return false;
    double x = 0;
    for (int32_t c = 1; c < inColumn; ++c)
        if (!GetColumn(c)->IsHidden())
            x += GetColumn(c)->GetWidth();
    outRect = VRect{x, HeaderHeight() + _RowsOffset(1, inRow), double(target->GetWidth()), _DataRowHeight(inRow)};
    return true;
}

// True means that the point lies in the view, not that a cell was hit. Row -1 is the header, and 0
// is the footer, a break row or the space below the rows. Column 0 is the space beside the
// columns. Callers have to test both numbers before using them.
bool VFormListBox::FindCell(const VPoint& inLocal, int32_t& outColumn, int32_t& outRow) const
{
    outColumn = 0;
    outRow = 0;
    const VRect rect = GetViewRect(-1);
    if (!fView || !rect.Contains(inLocal))
        return false;
    // The columns where they show: a locked column over a scrolled one.
    const double gridX = _ToGridX(inLocal.x);
    double x = 0;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        if (column->IsHidden())
            continue;
        // The left edge belongs to the column and the right edge to the next, so a point on a
        // border hits exactly one of them.
        if (gridX >= x && gridX < x + column->GetWidth()) {
            outColumn = c;
            break;
        }
        x += column->GetWidth();
    }
    const double headerHeight = HeaderHeight();
    // The column is found before this return, so a click in the header still tells which one it
    // was.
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
    // Walks the rows as DoPaint lays them out, from the top row and past the hidden ones, so the
    // answer matches what is on screen. A change in how rows are placed there has to be made here
    // too.
    for (int32_t row = std::max(1, fTopRow); row <= fDataRowCount; ++row) {
        if (!fModel->IsRowVisible(row))
            continue;
        const double height = _DataRowHeight(row);
        if (inLocal.y >= y && inLocal.y < y + height) {
            outRow = row;
            return true;
        }
        y += height;
        if (y >= rect.y + rect.height)
            break;
    }
    return true;
}

// ---------------------------------------------------------------------------
// JSON description

namespace {

VString HeightToString(const VGridDynamicHeight& inHeight)
{
    // The value is asked for in the height's own unit, lines or pixels, so the text gives back
    // what was set without a conversion.
    const EGridHeightUnit unit = inHeight.GetUnit();
    return VJSONForm::ConvertListboxHeightToJSON(unit, inHeight.GetValue(unit));
}

// An automatic row height limit from the list box bag's element.
bool LimitFromBag(const VValueBag* inBag, const char* inKey, VGridDynamicHeight& outHeight)
{
    // Without exactly one such element there is no limit; false is returned and outHeight stays
    // untouched.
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

// Adds the settings common to the whole grid to ioJSON. fView must exist, which the caller checks,
// while the record, the bag and the properties list may be null and then give the default of each
// property.
void VFormListBox::_DescribeGridSettings(VJSONObject& ioJSON, const listboxobj* inRecord, const VValueBag* inBag) const
{
    auto flag = [&](const char* inKey, bool inOn) { (void)ioJSON.SetProperty(VString(inKey), VJSONValue::Bool(inOn)); };
    auto text = [&](const char* inKey, const VString& inText) {
        (void)ioJSON.SetPropertyAsString(VString(inKey), inText);
    };
    auto number = [&](const char* inKey, double inValue) {
        (void)ioJSON.SetProperty(VString(inKey), VJSONValue(inValue));
    };
    auto hexa = [](const VColor& inColor) {
        static const char kDigits[] = "0123456789abcdef";
        // The mask keeps the lower 24 bits and drops the alpha. The loop then writes six digits
        // from the highest down: 0x00FF8000 becomes #ff8000, with leading zeros kept.
        const uint32_t rgb = VGridDynamicColor::ToRGBA(inColor) & 0x00FFFFFFu;
        VString out("#");
        for (int shift = 20; shift >= 0; shift -= 4)
            out.AppendChar(kDigits[(rgb >> shift) & 0xF]);
        return out;
    };
    const VGridPropertiesList* properties = fModel ? fModel->GetPropertiesList() : nullptr;
    flag("memorizeValue", GetMemorizeValue());
    flag("hideFocusRing", inRecord != nullptr && inRecord->hideFocusRing != 0);
    flag("hideSystemHighlight", properties != nullptr && properties->GetBoolProperty(kGridProp_HideSystemHighlight));
    flag("hideExtraBlankRows", fHideEmptyRows);
    text("truncateMode",
         VString(properties != nullptr && properties->GetBoolProperty(kGridProp_TruncateWithEllipsis) ? "withEllipsis"
                                                                                                      : "none"));
    flag("singleClickEdit", fSingleClickEdit);
    text("action", GetAutomaticActionEx());
    flag("focusable", fView->IsFocusable());
    static const char* const kBars[] = {"hidden", "visible", "automatic"};
    const int32_t horizontal = fView->GetHScrollBarMode(), vertical = fView->GetVScrollBarMode();
    // The mode is an index into the table above, and a value outside 0 to 2 writes no property at
    // all.
    if (horizontal >= 0 && horizontal <= 2)
        text("scrollbarHorizontal", VString(kBars[horizontal]));
    if (vertical >= 0 && vertical <= 2)
        text("scrollbarVertical", VString(kBars[vertical]));
    flag("showHeaders", fView->IsColHeadersShown());
    flag("showFooters", fView->IsColFootersShown());
    if (fView->IsTransparentBack()) {
        text("fill", VString("transparent"));
        text("alternateFill", VString("transparent"));
    } else {
        text("fill", hexa(fView->GetBackgroundColor().GetEvenColor()));
        text("alternateFill", hexa(fView->GetBackgroundColor().GetOddColor()));
    }
    number("staticColumnCount", fView->GetFixedColumnCount());
    number("lockedColumnCount", fView->GetLockedColumnCount());
    flag("sortable", fView->CanSortColumns());
    flag("movableRows", fView->CanMoveRows());
    text("horizontalLineStroke",
         fView->IsHGridVisible() ? hexa(fView->GetHGridColor().GetStaticValue()) : VString("transparent"));
    text("verticalLineStroke",
         fView->IsVGridVisible() ? hexa(fView->GetVGridColor().GetStaticValue()) : VString("transparent"));
    // The row style sources: background colour (2), style (0), font colour (1).
    V8ZDatabase* database = nullptr;
    (void)const_cast<VFormListBox*>(this)->GetControllerDatabase(database);
    const std::pair<const char*, int32_t> sources[] = {
        {"rowFillSource", 2}, {"rowStyleSource", 0}, {"rowStrokeSource", 1}};
    for (const auto& [key, kind] : sources) {
        VString expression;
        if (const VGridData* style = fView->GetDataStyle(kind))
            style->GetExpression(expression);
        // A style without an expression still writes its key with an empty text, so the absence of
        // a source can be read from the description.
        if (expression.IsEmpty())
            text(key, VString());
        else
            VJSONForm::ConvertFormulaToJSON(database, expression, &ioJSON, VString(key));
    }
    VJSONForm::ConvertListboxFontToJSON(&ioJSON, fView->GetGridFont());
    VJSONValue size;
    // The font conversion above may already have written a size. It is filled in from the grid
    // font only when missing, so that the converted value is not overwritten.
    if (!ioJSON.GetProperty(VString("fontSize"), size))
        number("fontSize", fView->GetGridFont().GetSize());
    VJSONForm::ConvertListboxColorToJSON(&ioJSON, VString("stroke"), fView->GetGridFont().GetDynamicColor(), false);
    const VValueBag* common = inBag != nullptr ? G::ExactlyOneElement(*inBag, G::common) : nullptr;
    VJSONForm::ConvertAppearanceToJSON(common != nullptr ? G::border_style.Get(common) : 0, &ioJSON);
}

// Builds the description in a new object that passes to the caller, who has to release it. Parts
// that depend on the view or on the record's bag are left out or empty when these are missing.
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
        // The mode is an index into this table. Modes 0 and 2 both read as none, and so does a
        // value outside the table.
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
    // The record is read as a list box record only when the object is of that type; for another
    // type the layout would not match, and the bag counts as missing.
    const listboxobj* record = GetType() == kObjType_Listbox ? ObjRecord<listboxobj>(GetRecord()) : nullptr;
    const VValueBag* bag = record != nullptr ? record->gridBag : nullptr;
    if (fView)
        _DescribeGridSettings(*json, record, bag);
    // A limit that the bag does not hold writes no property, unlike the sources below, which are
    // written even when empty.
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
        // The name lies three elements deep, and if one step is missing or not unique the search
        // ends and the source stays empty.
        if (const VValueBag* element = G::ExactlyOneElement(*bag, G::rows_heights_array))
            if (const VValueBag* array = G::ExactlyOneElement(*element, G::array))
                if (const VValueBag* variable = G::ExactlyOneElement(*array, G::variable))
                    (void)variable->GetString(G::name, heights);
    }
    (void)json->SetPropertyAsString(VString("rowHeightSource"), heights);
    VRefPtr<VJSONArray> columns = AdoptRef(new VJSONArray);
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        // Each column's description is adopted, so its reference is released at the end of the
        // pass once the array holds it. A column that gives none is skipped, and the array may
        // then be shorter than the column count.
        VRefPtr<VJSONObject> column = AdoptRef(GetColumn(c)->RetainJSONDescription());
        if (column)
            (void)columns->Push(VJSONValue(column.Get()));
    }
    (void)json->SetProperty(VString("columns"), VJSONValue(columns.Get()));
    return json;
}
