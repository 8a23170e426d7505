// What a reference designates in a list box, read and changed through the
// first item it finds (or every item, for the setters that say so): the
// rectangles, data sources, pointers and script flags of the list box,
// its columns, headers and footers; the scroll requests; the names and
// descriptions of the sub-objects; what lies under a point.
#include <algorithm>
#include <memory>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/listbox/VFormListBox.h"
#include "opening/menus/V8ZActionUIState.h"
#include "forms/objects/detail/VScriptRef.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONValue.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"

using namespace ovak;

namespace {

// Resolves an object reference to the list box, a column, a header or a footer and then reads or
// changes that item. Most methods go through _FindFirstItem, which tries the list box, then the
// columns, the headers and the footers, and switch on the kind found; ChangeScriptFlags walks
// through every match instead. Scroll requests made by reference are only queued here, and
// VGridAsyncOpScrollFrame::Execute later pops its arguments and scrolls. Geometry and point
// queries work on the list box directly and fill JSON objects.
const VString kGotoPage("gotoPage");

// The caller receives the retained reference and has to release it; a null source gives null.
V8ZPointer* RetainPointerOf(VDataSource* inSource)
{
    return inSource != nullptr ? inSource->RetainSourcePointer() : nullptr;
}

VDataSource* VariableSourceOf(const VGridHeaderFooter* inItem)
{
    return inItem != nullptr && inItem->GetVariable() != nullptr ? inItem->GetVariable()->GetDataSource() : nullptr;
}

// The level of a column's data a match designates: the variable found in
// a hierarchical column, else the first.
int32_t LevelOf(const VGridFoundItem& inItem) { return std::max(0, inItem.variable - 1); }

// Stores edges instead of sizes: x 10 with width 30 becomes left 10 and right 40. An empty
// rectangle therefore writes four zeros.
void SetRect(VJSONObject& ioInfo, const char* inKey, const VRect& inRect)
{
    VRefPtr<VJSONObject> rect = AdoptRef(new VJSONObject);
    (void)rect->SetProperty(VString("left"), VJSONValue(inRect.x));
    (void)rect->SetProperty(VString("right"), VJSONValue(inRect.x + inRect.width));
    (void)rect->SetProperty(VString("top"), VJSONValue(inRect.y));
    (void)rect->SetProperty(VString("bottom"), VJSONValue(inRect.y + inRect.height));
    (void)ioInfo.SetProperty(VString(inKey), VJSONValue(rect.Get()));
}

}   // namespace

bool VGridAsyncOpScrollFrame::Execute(VFormListBox* inGrid)
{
    // Arguments come off in the reverse of unit, horizontal, vertical, so these three lines must
    // keep their order. They are popped before the grid is checked, which consumes them even when
    // there is nothing to scroll.
    const int32_t vertical = Pop();
    const int32_t horizontal = Pop();
    const auto unit = EScrollUnit(Pop());
    if (inGrid == nullptr || inGrid->GetGridView() == nullptr)
        return false;
    const int32_t before = inGrid->GetTopRow();
    inGrid->ScrollLinked(unit, horizontal, vertical);
    // Only a change of the top row counts as success, so a scroll that moves the columns alone
    // reports false.
    return inGrid->GetTopRow() != before;
}

// ---------------------------------------------------------------------------
// Memorized geometry

bool VFormListBox::GetMemorizeValue() const { return fView && fView->GetMemorizeValue(); }

void VFormListBox::DoCollectGeometry(VJSONObject& ioEntry)
{
    VFormObject_runtime::DoCollectGeometry(ioEntry);
    if (fView)
        fView->CollectGeometry(ioEntry);
}

// Records the last sorted column by its header's name, not by its position. Nothing is written
// when there is no such column or it has no header.
void VFormListBox::DoCollectGeometryValue(VJSONObject& ioEntry)
{
    const VGridColumn* column = GetColumn(fLastSortedColumn);
    const VGridHeader* header = column != nullptr ? column->GetHeader() : nullptr;
    if (header == nullptr)
        return;
    // The chained calls stop at the first failure, so "value" is added only once both the header
    // name and the sort order are stored.
    VRefPtr<VJSONObject> sort = AdoptRef(new VJSONObject);
    (void)(sort->SetProperty(VString("lb_headerName"), VJSONValue(header->GetName())) &&
           sort->SetProperty(VString("lb_sortOrder"), VJSONValue(double(header->GetSortOrder()))) &&
           ioEntry.SetProperty(VString("value"), VJSONValue(sort.Get())));
}

void VFormListBox::DoApplyGeometry(const VFormGeometry& inGeometry, const VJSONObject& inEntry)
{
    // The inherited geometry is applied first, then the view takes its own part from the same
    // entry.
    VFormObject_runtime::DoApplyGeometry(inGeometry, inEntry);
    if (!fView)
        return;
    fView->ApplyGeometry(inEntry);
    RequestInval(false);
}

// ---------------------------------------------------------------------------
// Rectangles

VRect VFormListBox::GetDesignRect(const VFormObjectRef* inReference) const
{
    const VRect own = VFormObject_runtime::GetDesignRect();
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    // With no view or no match, the answer is the rectangle of the whole list box. Past this test
    // the item is a column, header or footer, so its column number is valid.
    if (!fView || !item.found || item.kind == kGridItem_ListBox)
        return own;
    // The sub-object's place in the unscrolled grid: columns side by side,
    // the header strip on top, the footer strip at the bottom, the column
    // itself between them.
    const VGridColumn* column = GetColumn(item.column);
    double left = 0;
    // Hidden columns take no room: with widths 100, 50 (hidden) and 80, the fourth column starts
    // at 180.
    for (int32_t c = 1; c < item.column; ++c)
        if (!GetColumn(c)->IsHidden())
            left += GetColumn(c)->GetWidth();
    const double width = column->IsHidden() ? 0 : column->GetWidth();
    VRect part;
    switch (item.kind) {
        case kGridItem_Column:
            // The body is what the two strips leave: a height of 200 with a header of 20 and a
            // footer of 16 gives 164. The clamp keeps it from going negative when the strips are
            // taller than the list box.
            part = VRect{left, HeaderHeight(), width, std::max(0.0, own.height - HeaderHeight() - FooterHeight())};
            break;
        case kGridItem_Header:
            part = VRect{left, 0, width, HeaderHeight()};
            break;
        default:
            part = VRect{left, own.height - FooterHeight(), width, FooterHeight()};
            break;
    }
    // A hidden column or a strip without height gives an all-zero rectangle, not a flat one at the
    // part's position. The small threshold absorbs floating-point remainders.
    if (part.width <= 0.000001 || part.height <= 0.000001)
        return VRect{};
    // The part was computed from the list box's corner and is shifted here into the coordinates of
    // the list box's own rectangle.
    return VRect{own.x + part.x, own.y + part.y, part.width, part.height};
}

// ---------------------------------------------------------------------------
// Data sources and pointers

VDataSource* VFormListBox::_GetGridDataSource() const { return fSelection ? fSelection->GetDataSource(0) : nullptr; }

// A null reference means the list box itself, whereas a reference that matches nothing gives null.
VDataSource* VFormListBox::GetDataSource(const VFormObjectRef* inReference) const
{
    if (inReference == nullptr)
        return _GetGridDataSource();
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    switch (item.kind) {
        case kGridItem_ListBox:
            return _GetGridDataSource();
        case kGridItem_Column: {
            const VGridData* data = GetColumn(item.column)->GetDataSource();
            // The variable number counts from 1 and the level from 0, so variable 3 reads level 2,
            // and variables 0 and 1 both read level 0.
            return data != nullptr ? data->GetDataSource(LevelOf(item)) : nullptr;
        }
        case kGridItem_Header:
        case kGridItem_Footer:
            return VariableSourceOf(GetHeaderOrFooter(item));
        default:
            return nullptr;
    }
}

// A null reference or a null source changes nothing, so this cannot be used to unbind an item.
void VFormListBox::SetDataSource(VDataSource* inSource, const VFormObjectRef* inReference)
{
    if (inReference == nullptr || inSource == nullptr)
        return;
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    switch (item.kind) {
        case kGridItem_ListBox:
            if (fSelection)
                fSelection->SetDataSource(inSource, 0);
            break;
        case kGridItem_Column:
            if (VGridData* data = GetColumn(item.column)->GetDataSource()) {
                data->SetDataSource(inSource, LevelOf(item));
                // The column's data, the list box's data cache and, if it is hierarchical, the
                // hierarchy all depended on the old source. Each is marked here so that none goes
                // on serving its values.
                data->Touch();
                TouchDataCache();
                if (IsHierarchical())
                    _MakeHierarchyDirty();
            }
            break;
        case kGridItem_Header:
        case kGridItem_Footer:
            if (VGridHeaderFooter* part = GetHeaderOrFooter(item)) {
                // An existing variable is kept and only pointed at the new source. A header or
                // footer without one gets a new variable.
                if (part->GetVariable() != nullptr)
                    part->GetVariable()->SetDataSource(inSource);
                else
                    part->SetVariable(VRefPtr<VGridVariable>(new VGridVariable(inSource), false).Get());
            }
            break;
        default:
            return;
    }
    // Reached after a match even when the item had no data to bind; an unmatched reference has
    // already returned.
    RequestInval(false);
}

// A null or unmatched reference falls to the default case and yields the pointer of the list box's
// own source, unlike GetDataSource, which gives null for an unmatched one. The caller owns the
// result.
V8ZPointer* VFormListBox::RetainSelfPointerByRef(const VFormObjectRef* inReference) const
{
    if (!fView)
        return nullptr;
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    switch (item.kind) {
        case kGridItem_Column: {
            VRefPtr<V8ZPointer> pointer;
            if (const VGridData* data = GetColumn(item.column)->GetDataSource())
                data->GetSourcePointer(pointer, LevelOf(item));
            // The extra reference is for the caller, since the local smart pointer drops its own
            // on return.
            return pointer.Retain();
        }
        case kGridItem_Header:
        case kGridItem_Footer:
            return RetainPointerOf(VariableSourceOf(GetHeaderOrFooter(item)));
        default:
            return RetainPointerOf(_GetGridDataSource());
    }
}

// ---------------------------------------------------------------------------
// Script flags and the automatic action

bool VFormListBox::GetScriptFlags(VBitField<64>& outFlags, const VFormObjectRef* inReference) const
{
    if (inReference == nullptr)
        return VFormObject_runtime::GetScriptFlags(outFlags);
    // Headers and footers are left out of the search, so a reference to one of them returns false.
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, false, false);
    if (item.kind == kGridItem_ListBox)
        return VFormObject_runtime::GetScriptFlags(outFlags);
    if (item.kind != kGridItem_Column)
        return false;
    // Column scripts are looked up by the column's name, not by its position. Without a script the
    // method fails and leaves outFlags as it was.
    const VScriptRef* script = GetColumnScript(GetColumn(item.column)->GetName());
    if (script == nullptr || !script->HasScript())
        return false;
    outFlags = script->GetScriptFlags();
    return true;
}

// With a null reference the list box's own flags are set, yet the result is false. Otherwise every
// matching item with a script gets the same flags, and the result is that of ChangeScriptFlags.
bool VFormListBox::SetScriptFlags(const VBitField<64>& inFlags, const VFormObjectRef* inReference)
{
    if (inReference == nullptr) {
        (void)VFormObject_runtime::SetScriptFlags(inFlags);
        return false;
    }
    return ChangeScriptFlags(inReference, [&](VBitField<64>& ioFlags) {
        ioFlags = inFlags;
        return true;
    });
}

// Calls inChange with the current flags of each match that has a script, and writes them back only
// if it returns true. The result tells whether the last match had a script: if the first column
// has one and the second does not, it is false although the first may have changed.
bool VFormListBox::ChangeScriptFlags(const VFormObjectRef* inReference,
                                     const std::function<bool(VBitField<64>&)>& inChange)
{
    bool last = false;
    VGridItemIterator iterator(this, inReference, true, true, false, false);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    while (iterator.FindNextItem(kind, column, variable)) {
        VBitField<64> flags;
        if (kind == kGridItem_ListBox) {
            last = VFormObject_runtime::GetScriptFlags(flags);
            if (last && inChange(flags))
                (void)VFormObject_runtime::SetScriptFlags(flags);
            continue;
        }
        VGridColumn* target = GetColumn(column);
        VScriptRef* script = GetColumnScript(target->GetName());
        last = script != nullptr && script->HasScript();
        if (!last)
            continue;
        flags = script->GetScriptFlags();
        // The column keeps its own copy of the flags, updated only after the script accepted them
        // so that the two stay equal.
        if (inChange(flags) && script->SetScriptFlags(flags))
            target->SetScriptFlags(flags);
    }
    return last;
}

// "gotoPage" is the one action kept, as a switch on the view. Another action name turns the switch
// off.
void VFormListBox::SetAutomaticActionEx(const VString& inAction)
{
    if (fView)
        fView->SetGotoPage(StdActionURL::GetActionName(inAction).EqualToString(kGotoPage, false));
}

VString VFormListBox::GetAutomaticActionEx() const { return fView && fView->GetGotoPage() ? kGotoPage : VString(); }

void VFormListBox::IAH_GetExposedActions(V8ZActionUIStateCollection& ioStates)
{
    // An empty name means no automatic action, and nothing is then registered.
    // IAH_UpdateExposedActions later looks up the same name.
    const VString action = GetAutomaticActionEx();
    if (!action.IsEmpty())
        (void)ioStates.Insert(action);
}

bool VFormListBox::IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inStates)
{
    // Only the action's state decides: a list box without the action keeps
    // what a method made of it.
    const VString action = GetAutomaticActionEx();
    if (action.IsEmpty())
        return false;
    const auto it = inStates.Find(action);
    // Without a state for the action, the enabled state stays as it is and false is returned.
    if (it == inStates.End())
        return false;
    SetEnabled(it->second.State().IsEnabled());
    return true;
}

// ---------------------------------------------------------------------------
// Scrolling

void VFormListBox::GetScrollPosition(int32_t& outRow, int32_t& outColumn, const VFormObjectRef* inReference) const
{
    // Both outputs stay 0 when the reference does not match the list box itself; a column
    // reference does not count here.
    outRow = 0;
    outColumn = 0;
    if (_MatchForReference(inReference, true, false, false, false))
        GetScrollPosition(outRow, outColumn);
}

void VFormListBox::SetScrollPosition(int32_t inRow, int32_t inColumn, bool inAnimate, const VFormObjectRef* inReference)
{
    if (inRow == 0 || inColumn == 0 || inReference == nullptr)
        return;
    // A column reference is accepted here as well, unlike in GetScrollPosition. The scroll is
    // queued, so the position read right after this call may still be the old one.
    if (_MatchForReference(inReference, true, true, false, false))
        _AddAsynchronousOperation(std::make_unique<VGridAsyncOpScrollList>(inRow, inColumn, inAnimate), false);
}

// Distances lose their fraction toward zero, so 12.7 becomes 12 and -12.7 becomes -12. The
// returned code only says that the request was queued.
int32_t VFormListBox::ScrollAsync(EScrollUnit inUnit, double inHorizontal, double inVertical)
{
    _AddAsynchronousOperation(
        std::make_unique<VGridAsyncOpScrollFrame>(inUnit, int32_t(inHorizontal), int32_t(inVertical)), true);
    return kGridCtl_Done;
}

// ---------------------------------------------------------------------------
// Names and descriptions

void VFormListBox::GetSubObjectNames(std::vector<VString>& ioNames) const
{
    auto add = [&](const VString& inName) {
        if (!inName.IsEmpty())
            ioNames.push_back(inName);
    };
    // Names come out in three passes, all columns, then all headers, then all footers, which is
    // also the order FindNextItem walks in.
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        const VGridColumn* column = GetColumn(c);
        // A hierarchical column counts once per array it holds.
        const auto* array = dynamic_cast<const VGridDataArray*>(column->GetDataSource());
        const int32_t times = IsHierarchical() && array != nullptr ? array->GetVariableCount() : 1;
        for (int32_t i = 0; i < times; ++i)
            add(column->GetName());
    }
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (const VGridHeader* header = GetColumn(c)->GetHeader())
            add(header->GetName());
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (const VGridFooter* footer = GetColumn(c)->GetFooter())
            add(footer->GetName());
}

// The caller owns the returned object. Null comes back for a null or unmatched reference and for a
// column that lacks the header or footer asked for.
VJSONObject* VFormListBox::RetainJSONDescription(const VFormObjectRef* inReference) const
{
    if (inReference == nullptr)
        return nullptr;
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, true, true);
    // May be null when the list box itself matched, so it is used only in the cases where a column
    // number was found.
    const VGridColumn* column = GetColumn(item.column);
    switch (item.kind) {
        case kGridItem_ListBox:
            return RetainGridJSONDescription();
        case kGridItem_Column:
            return column->RetainJSONDescription();
        case kGridItem_Header:
            return column->GetHeader() != nullptr ? column->GetHeader()->RetainJSONDescription() : nullptr;
        case kGridItem_Footer:
            return column->GetFooter() != nullptr ? column->GetFooter()->RetainJSONDescription() : nullptr;
        default:
            return nullptr;
    }
}

VJSONObject* VFormListBox::DumpColumnDisplay(const VFormObjectRef* inReference) const
{
    const VGridFoundItem item = _FindFirstItem(inReference, true, true, false, false);
    if (item.kind != kGridItem_Column)
        return nullptr;
    return GetColumn(item.column)->DumpColumnDisplay(fView.get());
}

void VFormListBox::GetInfoAt(int32_t inX, int32_t inY, VJSONValue& outInfo) const
{
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject);
    // The result of FindCell is ignored, so 0 for column and row stands for a point where it
    // reports no cell.
    int32_t column = 0, row = 0;
    (void)FindCell(VPoint{double(inX), double(inY)}, column, row);
    (void)info->SetProperty(VString("mouseX"), VJSONValue(double(inX)));
    (void)info->SetProperty(VString("mouseY"), VJSONValue(double(inY)));
    (void)info->SetProperty(VString("cell"), VJSONValue(double(column)));
    (void)info->SetProperty(VString("row"), VJSONValue(double(row)));
    const VRect grid = VFormObject_runtime::GetDesignRect();
    // The cell in the unscrolled grid: rows from the first, shown ones only.
    VRect cell;
    const VGridColumn* target = GetColumn(column);
    // A hidden or missing column leaves the rectangle at zero, so "cellRect" is still present in
    // the result with empty edges.
    if (target != nullptr && !target->IsHidden() && GetVirtualCellRect(column, row, cell)) {
        cell.x += grid.x;
        cell.y += grid.y;
    }
    SetRect(*info, "cellRect", cell);
    SetRect(*info, "gridRect", grid);
    // The row where it shows now, across the list box.
    VRect shown;
    Rect rowCell;
    // Rows below 1 are not data rows; ShowTip, for one, takes -1 for the header. They get an empty
    // "rowRect".
    if (row >= 1 && GetCellRect(column, row, rowCell) == kGridCtl_Done) {
        const VRect view = GetViewRect(-1);
        // The cell's top is taken relative to the view and then moved to the grid: a cell at 60 in
        // a view starting at 20, with the grid at 50, shows at 90.
        shown = VRect{grid.x, grid.y + (rowCell.y - view.y), grid.width, rowCell.height};
    }
    SetRect(*info, "rowRect", shown);
    outInfo = VJSONValue(info.Get());
}
