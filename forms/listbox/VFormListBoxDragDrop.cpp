// Rows of a list box dragged to a new place: the row drag's data on the
// pasteboard, the drop position, and the move at the drop.
#include <cmath>
#include "forms/objects/VFormEventCodes.h"

#include "forms/listbox/VFormListBox.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridData.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VTickClock.h"
#include "values/context/V8ZPointer.h"

using namespace ovak;

namespace {

constexpr char kKindRow[] = "dev.8i.rudadir.listbox.row";
constexpr char kKindExtraInfo[] = "dev.8i.rudadir.listbox.extra_info";
using formevent::kEvent_DragOver;
using formevent::kEvent_RowMove;
constexpr uint32_t kDragAction_MoveRow = 1;

// The row bag of the pasteboard, when it reads.
bool ReadRowBag(const VScrap& inScrap, VValueBag& outBag)
{
    return inScrap.IsDataAvailable(VString(kKindRow)) && inScrap.GetBag(VString(kKindRow), outBag);
}

// The attribute only when it is stored with that kind: a bag from outside
// may hold anything under the keys.
const VValueSingle* AttributeOfKind(const VValueBag& inBag, const char* inKey, ValueKind inKind)
{
    const VValueSingle* value = inBag.GetAttribute(VValueBag::StKey(inKey));
    return value != nullptr && value->GetValueKind() == inKind ? value : nullptr;
}

}   // namespace

int32_t VFormListBox::GetAutoScrollArea(Rect& outArea) const
{
    const VRect rect = GetViewRect(-1);
    outArea = VRect{rect.x, rect.y + HeaderHeight(), rect.width,
                    std::max(0.0, rect.height - HeaderHeight() - FooterHeight())};
    return kGridCtl_Done;
}

void VFormListBox::_RunDeferredScrolls()
{
    std::vector<std::unique_ptr<VGridAsyncOperation>> scrolls;
    for (auto it = fBefore.begin(); it != fBefore.end();) {
        if (dynamic_cast<VGridAsyncOpScrollFrame*>(it->get()) != nullptr) {
            scrolls.push_back(std::move(*it));
            it = fBefore.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& scroll : scrolls)
        (void)scroll->Execute(this);
}

bool VFormListBox::CanStartRowDrag() const { return fView && fView->CanMoveRows(); }

bool VFormListBox::FindDragCell(const VPoint& inLocal, int32_t& outRow, int32_t& outColumn) const
{
    return FindCell(inLocal, outColumn, outRow) && outRow >= 1 && outRow <= GetDataRowCount();
}

void VFormListBox::StartRowDrag(VScrap& ioScrap, int32_t inRow, int32_t inColumn)
{
    if (fDragColumn) {
        VValueBag extra;
        (void)extra.SetLong(VValueBag::StKey("listbox_dragged_column"), inColumn);
        (void)ioScrap.PutBag(VString(kKindExtraInfo), extra);
    }
    if (!CanStartRowDrag())
        return;
    fRowDragID = VUUID(true);
    VValueBag bag;
    (void)bag.SetAttribute(VValueBag::StKey("listbox_uuid"), fRowDragID);
    (void)bag.SetLong(VValueBag::StKey("listbox_moved_row"), inRow);
    (void)ioScrap.PutBag(VString(kKindRow), bag);
}

void VFormListBox::EndRowDrag() { fRowDragID = VUUID(); }

V8ZPointer* VFormListBox::RetainSelfPointerForDragDrop(const VScrap& inScrap) const
{
    if (!fView || !fDragColumn || !inScrap.IsDataAvailable(VString(kKindExtraInfo)))
        return nullptr;
    VValueBag bag;
    if (!inScrap.GetBag(VString(kKindExtraInfo), bag))
        return nullptr;
    // The bag may come from anywhere: only a long naming one of the columns.
    const auto* dragged = dynamic_cast<const VLong*>(AttributeOfKind(bag, "listbox_dragged_column", VK_LONG));
    if (dragged == nullptr || dragged->Get() < 1 || dragged->Get() > GetColumnCount())
        return nullptr;
    VRefPtr<V8ZPointer> pointer;
    if (const VGridData* data = GetColumn(dragged->Get())->GetDataSource())
        data->GetSourcePointer(pointer, 0);
    return pointer.Retain();
}

bool VFormListBox::IsOwnRowDrag(const VScrap& inScrap) const
{
    if (!CanStartRowDrag() || fRowDragID.IsNullUUID())
        return false;
    VValueBag bag;
    if (!ReadRowBag(inScrap, bag))
        return false;
    const auto* id = dynamic_cast<const VUUID*>(AttributeOfKind(bag, "listbox_uuid", VK_UUID));
    return id != nullptr && *id == fRowDragID;
}

void VFormListBox::DragEnterRows(const VScrap& inScrap)
{
    fDropRow = fDropColumn = -1;
    fDragKind = IsOwnRowDrag(inScrap) ? 1 : 2;
}

void VFormListBox::DragOverRows(const VPoint& inLocal, uint32_t& ioAction)
{
    // Held near an edge of the rows, the grid's automatic scrolling hands
    // the list box a deferred scroll, run at once: the drop position
    // follows the scrolled rows.
    if (fView && fView->AutoScroll(inLocal, VTickClock::GetTicks()))
        _RunDeferredScrolls();
    fDropRow = fDropColumn = -1;
    int32_t column = 0, row = 0;
    if (!FindCell(inLocal, column, row)) {
        ioAction = 0;
        return;
    }
    fDropColumn = column > 0 ? column : -1;
    const bool validRow = row >= 1 && row <= GetDataRowCount();
    fDropRow = validRow ? row : -1;
    if (fDragKind != 1)
        return;
    if (!validRow) {
        ioAction = 0;
        return;
    }
    // The lower half of a row drops after it.
    const VRect rect = GetViewRect(-1);
    const double top = rect.y + HeaderHeight() + _RowsOffset(std::max(1, fTopRow), row);
    if (inLocal.y >= top + _DataRowHeight(row) / 2)
        fDropRow = row + 1;
    ioAction &= kDragAction_MoveRow;
}

int32_t VFormListBox::SendDragOverEvent()
{
    if (fDropColumn >= 1 && fDropColumn <= GetColumnCount())
        return _SendColumnEvent(kEvent_DragOver, GetColumn(fDropColumn));
    return SendEvent(kEvent_DragOver);
}

bool VFormListBox::ReceiveRowDrop(const VPoint& inLocal, const VScrap& inScrap, uint32_t inAction)
{
    (void)inLocal;
    const int32_t kind = fDragKind;
    const int32_t dropRow = fDropRow;
    DragLeaveRows();
    if (kind != 1 || !IsOwnRowDrag(inScrap))
        return false;
    const int32_t rowCount = GetDataRowCount();
    if ((inAction & kDragAction_MoveRow) == 0 || dropRow < 1 || dropRow > rowCount + 1)
        return true;
    VValueBag bag;
    if (!ReadRowBag(inScrap, bag))
        return true;
    const auto* moved = dynamic_cast<const VLong*>(AttributeOfKind(bag, "listbox_moved_row", VK_LONG));
    if (moved == nullptr || moved->Get() < 1 || moved->Get() > rowCount)
        return true;
    const int32_t source = moved->Get();

    // The row leaves its old place first.
    const int32_t destination = source < dropRow ? dropRow - 1 : dropRow;
    // The row data take the place to insert before, counted before the
    // row leaves; the list box records where the row ends up.
    if (source != destination && _DoMoveRow(source, dropRow)) {
        fLastMovedRowTo = destination;
        fLastEventRow = destination;
        (void)SelectRow(destination, kListSelect_Replace, false);
        _SetLastSortedColumn(0);
        (void)SendEvent(kEvent_RowMove);
    }
    RequestInval(false);
    return true;
}

void VFormListBox::DragLeaveRows()
{
    fDropRow = fDropColumn = -1;
    fDragKind = 0;
    if (fView)
        fView->StopAutoScroll();
}

void VFormListBox::GetDropPosition(int32_t& outRow, int32_t& outColumn) const
{
    outRow = fDropRow > 0 ? fDropRow : -1;
    outColumn = fDropColumn > 0 ? fDropColumn : -1;
}
