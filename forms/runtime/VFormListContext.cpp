// The rows of a list form: bands, mapping, hit rows, highlighting, the
// synchronisation with the table's selection, scrolling and drawing.
#include "forms/runtime/detail/VFormListContext.h"
#include "forms/objects/VFormPluginArea.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/VEvent.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBNamedSets.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContext_db8z.h"
#include "forms/drawing/GCVI_Handler.h"
#include "forms/model/V8ZColor.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/records/rform.h"
#include "forms/runtime/VEntryCycleMarks.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VWindowServer.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

using namespace ovak;

namespace {

// The background selected rows are mixed into.
const VColor kRowBack(255, 255, 255);
// How much of the selection colour a selected row takes (of 255).

VDBLanguageContext_interpreted* Interpreted(VDBLanguageContext* inContext)
{
    // The cast gives null when the services are of another kind, so both callers below must handle
    // a context without an interpreter.
    return inContext != nullptr ? dynamic_cast<VDBLanguageContext_interpreted*>(inContext->GetServices()) : nullptr;
}

}   // namespace

// 0 means either no error or no interpreted context; the two cannot be told apart here.
int32_t FormLanguageError(VDBLanguageContext* inContext)
{
    VDBLanguageContext_interpreted* c = Interpreted(inContext);
    return c != nullptr ? c->GetError() : 0;
}

void ClearFormLanguageError(VDBLanguageContext* inContext)
{
    if (VDBLanguageContext_interpreted* c = Interpreted(inContext))
        c->SetError(0);
}

VFormListContext::VFormListContext(VFormContext_runtime& inForm) : fForm(inForm) {}

VFormListContext::~VFormListContext() = default;

VDBTableContext* VFormListContext::GetTableContext() const { return GetFormTableContext(fForm, fForm.GetTable()); }

// The answer picks the strength of the selection colour. A subform that cannot take the focus by a
// click looks focused at all times, since it would otherwise stay dimmed for good.
bool VFormListContext::LooksFocused() const
{
    auto* own = dynamic_cast<VFormObject_runtime*>(fForm.GetParentSubformObject());
    // A window looks focused while it is the key window; a list drawn
    // without a window looks focused.
    saisierec* entry = fForm.GetZ();
    const bool windowFocused =
        entry == nullptr || entry->GetWindow().IsNull() || VWindowServer::Get().GetKeyWindow() == entry->GetWindow();
    if (windowFocused) {
        // A list form is its window's list; a list subform has the focus
        // when its object does.
        if (own == nullptr || (entry != nullptr && entry->GetFocusedObject() == own))
            return true;
    }
    return own != nullptr && !own->IsFocusable(VFormObject_runtime::kFocusMode_Click);
}

VColor VFormListContext::GetSelectionFill(const VColor& inBack, GCVI_Handler* inHandler) const
{
    return VFormObject_runtime::MixListSelectionColor(inBack, LooksFocused(), inHandler);
}

// A missing table context and a negative count both come out as 0, so callers can use the result
// as a loop bound.
int32_t VFormListContext::CountRecords() const
{
    VDBTableContext* t = GetTableContext();
    return t != nullptr ? std::max(0, t->CountSelectedRecords()) : 0;
}

// The four markers are bottoms in design coordinates, and a band's height is the difference of two
// neighbours. With markers 40, 60, 80 and 100 the header is 40 high and a row, the break and the
// footer 20 each.
int16_t VFormListContext::GetBottomHeader() const { return fForm.GetMarker(kMarker_Header); }
int16_t VFormListContext::GetBottomBody() const { return fForm.GetMarker(kMarker_Body); }
int16_t VFormListContext::GetBottomBreak() const { return fForm.GetMarker(kMarker_FirstBreak); }
int16_t VFormListContext::GetBottomFooter() const { return fForm.GetMarker(kMarker_Footer); }

// Entering multiple mode throws away earlier highlights. The mode may end up as single although
// multiple was asked for, so read fSelectionMode afterwards rather than relying on the argument.
void VFormListContext::SetSelectionMode(int32_t inMode)
{
    fSelectionMode = inMode;
    if (inMode == kListSelection_Multiple) {
        // An existing highlight set starts empty; without one the list
        // highlights one row.
        if (VNamedSet* set = GetListUserSet()) {
            set->UnsetAll();
            // Noting the stamp after the emptying keeps SynchronizeSelection from taking it for a
            // change made elsewhere.
            fHighlightStampSeen = set->GetStamp();
        } else {
            fSelectionMode = kListSelection_Single;
        }
    }
}

// ---------------------------------------------------------------------------
// Geometry

int32_t VFormListContext::GetRowHeight() const { return std::max(1, GetBottomBody() - GetBottomHeader()); }

VRect VFormListContext::GetHeaderBounds() const
{
    VRect bounds = fForm.GetFormBounds();
    bounds.height = std::max<double>(0, GetBottomHeader());
    return bounds;
}

// The body takes what the header and the lower bands leave. For a form at y 0, 500 high, with
// markers 40, 60, 80 and 100, it runs from 40 to 500 - (100 - 60) = 460. The min and max keep the
// height from going negative in a form too small for its bands.
VRect VFormListContext::GetBodyBounds() const
{
    const VRect bounds = fForm.GetFormBounds();
    const double top = std::min(bounds.y + GetBottomHeader(), bounds.GetBottom());
    const double bottom = std::max(top, bounds.GetBottom() - (GetBottomFooter() - GetBottomBody()));
    return VRect{bounds.x, top, bounds.width, bottom - top};
}

// The break sits directly above the footer: with the same markers and height its top is max(20,
// 500 - 20) - 20 = 460. The max stops the band from rising above the top of a very low form.
VRect VFormListContext::GetBreakBounds() const
{
    const VRect bounds = fForm.GetFormBounds();
    const double height = GetBottomBreak() - GetBottomBody();
    const double top =
        std::max(bounds.y + height, bounds.GetBottom() - (GetBottomFooter() - GetBottomBreak())) - height;
    return VRect{bounds.x, top, bounds.width, height};
}

// Cut to the body, so a row partly scrolled away gives just its visible strip. With a body top of
// 40, rows of 20 and a scroll of 30, row 1 would start at 30 and is cut to 40 to 50.
VRect VFormListContext::GetOneRecordBodyBounds(int32_t inRow) const
{
    const VRect body = GetBodyBounds();
    const double h = GetBottomBody() - GetBottomHeader();
    const VRect row{body.x, body.y + double(inRow) * h - fForm.GetVerticalScroll(), body.width, h};
    return row.Intersection(body);
}

// Multiplied in 64 bits and then clamped, because a large selection times the row height can
// exceed an int32_t.
int32_t VFormListContext::GetVirtualHeight() const
{
    const int64_t height = int64_t(CountRecords()) * (GetBottomBody() - GetBottomHeader());
    return int32_t(std::clamp<int64_t>(height, 0, INT32_MAX));
}

int32_t VFormListContext::GetMaxVerticalScroll() const
{
    return std::max(0, GetVirtualHeight() - int32_t(GetBodyBounds().height));
}

// Maps a design rectangle to the view by the band its top edge lies in. A negative inRow means the
// row being drawn, from fDrawnRow; if that is negative too, a body object gets the whole body.
// GetDesignPointFromViewPoint goes the other way for points, so a change to one offset needs the
// matching change there.
VRect VFormListContext::GetObjectViewRect(const VRect& inDesign, int32_t inRow) const
{
    const VRect bounds = fForm.GetFormBounds();
    const double L = bounds.x, T = bounds.y;
    const double hs = fForm.GetHorizontalScroll(), vs = fForm.GetVerticalScroll();
    const double H = GetBottomHeader(), B = GetBottomBody(), K = GetBottomBreak(), F = GetBottomFooter();
    const double y = inDesign.y, y2 = inDesign.GetBottom();
    const int32_t row = inRow >= 0 ? inRow : fDrawnRow;
    VRect r = inDesign;
    // The distance by which the break band has moved down from its design place. With markers 40,
    // 60, 80 and 100 in a form 500 high, the band's bottom is at 480 and grow is 480 - 80 = 400.
    const double grow = GetBreakBounds().GetBottom() - T - K;
    if (y < H) {
        r = r.Offset(L - hs, T);
        if (y2 > H && y2 >= B)
            r.height += grow;   // design K falls on the bottom of the break band
    } else if (y < B) {
        r = r.Offset(L - hs, 0);
        // An object that starts exactly at the body's top and ends within the break band is not
        // repeated per row: it stretches from the header's bottom down into the break band.
        if (y == H && y2 > B && y2 <= K) {
            r = r.Offset(0, T);
            r.height += grow;
        } else if (row >= 0) {
            // For rows of 20, a design y of 45 in row 3 lands at 45 + 3 * 20 = 105 when nothing is
            // scrolled.
            r = r.Offset(0, T + double(row) * (B - H) - vs);
        } else {
            const VRect body = GetBodyBounds();
            r.y = body.y;
            r.height = body.height;
        }
    } else if (y < K) {
        // The break keeps its place while the rows scroll vertically, so the vertical scroll is
        // left out, but it does follow the horizontal one.
        r = r.Offset(L - hs, GetBreakBounds().GetBottom() - K);
    } else {
        r = r.Offset(L, bounds.GetBottom() - F);   // the footer does not scroll horizontally
    }
    return r;
}

// Points in the body are folded back onto the single designed row, whichever row they hit. Use
// FindObjectInList where the row number matters.
VPoint VFormListContext::GetDesignPointFromViewPoint(const VPoint& inView) const
{
    const VRect bounds = fForm.GetFormBounds();
    const double L = bounds.x, T = bounds.y;
    const double hs = fForm.GetHorizontalScroll(), vs = fForm.GetVerticalScroll();
    const double headerBottom = GetHeaderBounds().GetBottom();
    const VRect body = GetBodyBounds(), brk = GetBreakBounds();
    if (inView.y <= headerBottom)
        return VPoint{inView.x - L + hs, inView.y - T};
    if (inView.y < body.GetBottom()) {
        const double h = GetRowHeight();
        // A view y of 105 below a header ending at 40, with rows of 20 and no scroll, gives 65 /
        // 20 = 3.25, so row 3, and the design y is 105 - 60 = 45.
        const double r = std::trunc((inView.y - headerBottom + vs) / h);
        return VPoint{inView.x - L + hs, inView.y - T + vs - r * (GetBottomBody() - GetBottomHeader())};
    }
    if (inView.y < brk.GetBottom())
        return VPoint{inView.x - L + hs, inView.y - brk.GetBottom() + GetBottomBreak()};
    return VPoint{inView.x - L, inView.y - bounds.GetBottom() + GetBottomFooter()};
}

// Returns 0 outside the body, 1 on the row of a record and 2 in the body where there is no record.
// Either output pointer may be null.
int32_t VFormListContext::FindObjectInList(const VPoint& inView, bool inClickable, VFormObject_runtime** outObject,
                                           int32_t* outRow) const
{
    // Both outputs are reset first, so they hold null and -1 on the paths that find nothing.
    if (outObject != nullptr)
        *outObject = nullptr;
    if (outRow != nullptr)
        *outRow = -1;
    const VRect body = GetBodyBounds();
    if (!body.Contains(inView)) {
        // Outside the body the ordinary hit test of the form applies, and the row stays -1.
        if (outObject != nullptr)
            *outObject = fForm.HitTest(inView);
        return 0;
    }
    const int64_t y = int64_t(std::trunc(inView.y - GetHeaderBounds().GetBottom() + fForm.GetVerticalScroll()));
    int32_t row = -1, result = 2;
    if (y >= 0 && y < GetVirtualHeight()) {
        row = int32_t(y / GetRowHeight());
        result = 1;
    }
    if (outObject != nullptr && row >= 0) {
        // The search does not stop at the first hit. DrawListBody paints in chain order, so the
        // last match is the object lying on top.
        for (VFormObject_runtime* object : fForm.GetChain()) {
            if (object == nullptr || object->IsHidden() || !object->IsInBody(true))
                continue;
            if (!object->GetViewRect(row).Contains(inView))
                continue;
            // An object that refuses a click in this row is passed over, which lets one beneath it
            // be found instead.
            if (inClickable && !object->AcceptClic(row, true))
                continue;
            *outObject = object;
        }
    }
    if (outRow != nullptr)
        *outRow = row;
    return result;
}

// Works out which rows an area touches. outRows counts rows needed to cover the area, including
// empty ones past the last record; outRecords counts those that have a record. All outputs are
// optional.
void VFormListContext::GetFirstListRow(const VRect& inArea, int32_t inCount, int32_t* outFirst, int32_t* outRecords,
                                       int32_t* outRows, int32_t* outFirstFull) const
{
    // Taken from GetRowHeight, which is at least 1, since it is a divisor below.
    const double h = GetRowHeight();
    const double bt = GetBodyBounds().y;
    const double vs = fForm.GetVerticalScroll();
    int32_t rows = int32_t(std::ceil(inArea.height / h));
    const int32_t first = std::max(0, int32_t(std::trunc((inArea.y - bt + vs) / h)));
    // How much of the first row lies above the area: with a body and area top of 40, rows of 20
    // and a scroll of 35, first is 1, its top is at 25 and partial is 15.
    const double partial = inArea.y - (first * h + bt - vs);
    // Rounding up the height is not enough when the first row is cut. An area 50 high needs 3 rows
    // of 20, which leaves 10 to spare; with 15 hidden above, a fourth row shows at the bottom.
    if (rows * h - inArea.height < partial)
        ++rows;
    // With 5 records, first 3 and 4 rows, 5 is below 7, so 5 - 3 = 2 records are left.
    const int32_t records = first >= inCount ? 0 : inCount < first + rows ? inCount - first : rows;
    if (outFirst != nullptr)
        *outFirst = first;
    if (outRecords != nullptr)
        *outRecords = records;
    if (outRows != nullptr)
        *outRows = rows;
    // A cut first row is skipped in favour of the next one, unless no record follows it.
    if (outFirstFull != nullptr)
        *outFirstFull = partial != 0 && first + 1 < inCount ? first + 1 : first;
}

// ---------------------------------------------------------------------------
// Highlighting

VNamedSet* VFormListContext::GetListUserSet() const
{
    // Other kinds of table context have no highlight set to offer, hence null; users of the set
    // test for it.
    auto* t = dynamic_cast<VDBTableContext_db8z_Table*>(GetTableContext());
    return t != nullptr ? t->GetUserSet(true) : nullptr;
}

// Asks the live state. Drawing uses IsRecordSelected_Resolved instead, which reads the snapshot
// made by ResolveUserSet.
bool VFormListContext::IsRecordSelected(int32_t inRow) const
{
    if (inRow < 0)
        return false;
    switch (fSelectionMode) {
        case kListSelection_None:
            return false;
        case kListSelection_Single:
            return inRow == fCurrentRow;
        case kListSelection_Multiple: {
            VNamedSet* set = GetListUserSet();
            VDBTableContext* t = GetTableContext();
            // The set holds record numbers, not rows, so the row is translated first. The count
            // check keeps rows past the last record from being looked up.
            return set != nullptr && t != nullptr && inRow < CountRecords() &&
                   set->IsSelected(t->GetRecordNumber(inRow));
        }
        default:
            return false;
    }
}

// In multiple mode a row outside the captured range reads as not highlighted, so ResolveUserSet
// must have covered the rows being drawn.
bool VFormListContext::IsRecordSelected_Resolved(int32_t inRow) const
{
    if (fSelectionMode != kListSelection_Multiple)
        return IsRecordSelected(inRow);
    const int32_t i = inRow - fResolvedFirst;
    if (i < 0 || i >= fResolvedCount || size_t(i / 8) >= fResolvedBits.size())
        return false;
    // Bits run from the low end of each byte. With fResolvedFirst 2, row 12 is index 10: byte 1,
    // bit 2.
    return (fResolvedBits[size_t(i / 8)] & (1u << (i % 8))) != 0;
}

// Captures the highlighting of the visible rows. DrawList skips this call when value access is
// disabled, and the body is then drawn from the snapshot of an earlier pass.
void VFormListContext::ResolveUserSet()
{
    int32_t first = 0, records = 0;
    GetFirstListRow(GetBodyBounds(), CountRecords(), &first, &records, nullptr, nullptr);
    // The range is stored in the other modes too, since DrawListBody derives its record count from
    // it when it may not ask the table.
    fResolvedFirst = first;
    fResolvedCount = records;
    if (fSelectionMode != kListSelection_Multiple)
        return;
    // Room is rounded up to whole 16-bit units: 17 records take (17 + 15) / 16 * 2 = 4 bytes. The
    // assign also wipes old bits, so an early return below leaves nothing highlighted.
    fResolvedBits.assign(size_t((records + 15) / 16) * 2, 0);
    VNamedSet* set = GetListUserSet();
    VDBTableContext* t = GetTableContext();
    if (set == nullptr || t == nullptr)
        return;
    for (int32_t i = 0; i < records; ++i)
        if (set->IsSelected(t->GetRecordNumber(first + i)))
            fResolvedBits[size_t(i / 8)] |= uint8_t(1u << (i % 8));
}

// In multiple mode this is the size of the set, which can include records that are not among the
// table's selected ones.
int32_t VFormListContext::CountSelectedRecords() const
{
    if (fSelectionMode == kListSelection_Single)
        return fCurrentRow >= 0 ? 1 : 0;
    if (fSelectionMode == kListSelection_Multiple) {
        VNamedSet* set = GetListUserSet();
        return set != nullptr ? set->Count() : 0;
    }
    return 0;
}

bool VFormListContext::IsListSelectionEmpty() const { return CountSelectedRecords() == 0; }

// Returns -1 when nothing is highlighted. If the set has records but none of them is in the
// table's selection, the search from the front returns the record count and the one from the back
// returns -1, so callers must check the upper bound as well.
int32_t VFormListContext::SelectedRecordIndex(bool inLast) const
{
    if (fSelectionMode == kListSelection_Single)
        return fCurrentRow;
    if (fSelectionMode != kListSelection_Multiple)
        return -1;
    VNamedSet* set = GetListUserSet();
    VDBTableContext* t = GetTableContext();
    if (set == nullptr || t == nullptr || set->Count() == 0)
        return -1;
    const int32_t n = CountRecords();
    if (inLast) {
        for (int32_t p = n - 1; p >= 0; --p)
            if (set->IsSelected(t->GetRecordNumber(p)))
                return p;
        return -1;
    }
    // One highlighted record: its position, without walking the selection.
    if (set->Count() == 1) {
        // The set has one member, so the first one found from 0 is the one wanted; the table then
        // gives its position directly.
        const int32_t position = t->GetSelectedRecordNumber(set->Next(0));
        return position >= 0 && position < n ? position : n;
    }
    for (int32_t p = 0; p < n; ++p)
        if (set->IsSelected(t->GetRecordNumber(p)))
            return p;
    return n;
}

int32_t VFormListContext::GetFirstSelectedRecordIndex() const { return SelectedRecordIndex(false); }

int32_t VFormListContext::GetLastSelectedRecordIndex() const { return SelectedRecordIndex(true); }

// Looks at visible rows alone, so the cost follows the height of the body and not the number of
// highlighted records.
void VFormListContext::ComputeSelectionRegion(VRegion& outRegion) const
{
    outRegion.Clear();
    if (fSelectionMode == kListSelection_Single) {
        if (fCurrentRow >= 0)
            outRegion.Add(GetOneRecordBodyBounds(fCurrentRow));
    } else if (fSelectionMode == kListSelection_Multiple) {
        int32_t first = 0, records = 0;
        GetFirstListRow(GetBodyBounds(), CountRecords(), &first, &records, nullptr, nullptr);
        for (int32_t i = first; i < first + records; ++i)
            if (IsRecordSelected(i))
                outRegion.Add(GetOneRecordBodyBounds(i));
    }
}

void VFormListContext::InvalRegion(const VRegion& inRegion)
{
    for (const VRect& r : inRegion.GetRects())
        fForm.InvalWindowRect(r);
}

void VFormListContext::InvalRow(int32_t inRow)
{
    // Callers pass fCurrentRow unchecked, and -1 there means no row.
    if (inRow >= 0)
        fForm.InvalWindowRect(GetOneRecordBodyBounds(inRow));
}

void VFormListContext::InvalBody() { fForm.InvalWindowRect(GetBodyBounds()); }

// Runs the form's cycle for an event and returns its result, or 0 when the form has no entry
// record.
int32_t VFormListContext::Cycle(int32_t inEvent)
{
    int32_t result = 0;
    if (saisierec* entry = fForm.GetZ())
        (void)entry->CallCycle(inEvent, nullptr, true, &result);
    return result;
}

// Applies a click on a row according to the mode. With inNotify the result is that of the click
// cycle, otherwise 1 or 0 for changed or not.
int32_t VFormListContext::SelectRecordInList(int32_t inRow, EListSelectionOption inOption, bool inNotify)
{
    VDBTableContext* t = GetTableContext();
    bool changed = false;
    if (fSelectionMode == kListSelection_Single && t != nullptr) {
        if (inRow != fCurrentRow) {
            // The old record is let go before the table moves on to the new row.
            if (fCurrentRow >= 0)
                (void)t->UnloadCurrentRecord(false);
            InvalRow(fCurrentRow);
            // Both the row that loses the highlight and the one that gains it need repainting, and
            // fCurrentRow must still be the old row for the first.
            InvalRow(inRow);
            fCurrentRow = inRow;
            (void)t->GotoSelectedRecord(inRow, 2);
            changed = true;
        } else if (inOption == kListSelect_Toggle) {
            // Toggling the highlighted row leaves the list without one, and fCurrentRow becomes
            // -1.
            ClearListSelection(true);
            changed = true;
        } else {
            (void)t->GotoSelectedRecord(inRow, 2);
        }
    } else if (fSelectionMode == kListSelection_Multiple && t != nullptr) {
        if (VNamedSet* set = GetListUserSet()) {
            // Read before the set is touched. If it already differs from fHighlightStampSeen,
            // somebody else's change is still waiting, and the old value is kept so that
            // SynchronizeSelection notices it.
            const uint32_t before = set->GetStamp();
            const int32_t record = t->GetRecordNumber(inRow);
            if (inOption == kListSelect_Toggle) {
                if (set->IsSelected(record))
                    set->Unset(record);
                else
                    set->Set(record);
                InvalRow(inRow);
                changed = true;
            } else if (inOption == kListSelect_Extend) {
                VRegion region;
                // The region is collected before and after the change and the union is repainted.
                ComputeSelectionRegion(region);
                // From the first highlighted record's position to the row.
                const int32_t anchorRecord = set->Count() > 0 ? set->Next(0) : record;
                int32_t anchor = set->Count() > 0 ? GetFirstSelectedRecordIndex() : inRow;
                if (anchor < 0 || anchor >= CountRecords())
                    anchor = t->GetSelectedRecordNumber(anchorRecord);
                // The clicked row may lie on either side of the anchor. With the first highlight
                // at row 3 and a click on row 7, rows 3 to 7 are set; highlights already present
                // are not removed.
                const int32_t from = std::min(anchor, inRow), to = std::max(anchor, inRow);
                for (int32_t p = from; p <= to; ++p)
                    set->Set(t->GetRecordNumber(p));
                VRegion now;
                ComputeSelectionRegion(now);
                region.Add(now);
                InvalRegion(region);
                changed = true;
            } else if (!(set->Count() == 1 && set->IsSelected(record))) {
                // Reached unless the clicked record is already the sole highlight; in that case
                // nothing is repainted and no selection change is reported. The region must be
                // computed before UnsetAll, which would leave it empty.
                VRegion region;
                ComputeSelectionRegion(region);
                set->UnsetAll();
                set->Set(record);
                region.Add(GetOneRecordBodyBounds(inRow));
                InvalRegion(region);
                changed = true;
            }
            // The list's own change is not taken later for the language's.
            if (before == fHighlightStampSeen)
                fHighlightStampSeen = set->GetStamp();
        }
    }
    // Rows that failed to load get another try after a change.
    if (changed)
        fUnloadableRows.clear();
    if (!inNotify)
        return changed ? 1 : 0;
    // The selection change is announced before the click, and its result is dropped in favour of
    // the click's.
    if (changed)
        (void)Cycle(kListEvent_SelectionChange);
    return Cycle(kListEvent_Click);
}

// Leaves no row highlighted and runs no cycle. Callers that have already invalidated the body pass
// false.
void VFormListContext::ClearListSelection(bool inRedraw)
{
    if (fSelectionMode == kListSelection_Multiple) {
        if (VNamedSet* set = GetListUserSet()) {
            if (inRedraw) {
                // The region comes from the set itself, so it has to be computed while the
                // highlights are still there.
                VRegion region;
                ComputeSelectionRegion(region);
                InvalRegion(region);
            }
            set->UnsetAll();
            fHighlightStampSeen = set->GetStamp();
        }
    } else if (fCurrentRow >= 0) {
        if (VDBTableContext* t = GetTableContext())
            (void)t->UnloadCurrentRecord(false);
        // Must come before the reset to -1, which would make InvalRow do nothing.
        if (inRedraw)
            InvalRow(fCurrentRow);
        fCurrentRow = -1;
    }
    fUnloadableRows.clear();
}

// Does nothing outside multiple mode. Both cycles run without a check whether the highlights
// differed before.
void VFormListContext::SelectAllRecordsInList()
{
    VDBTableContext* t = GetTableContext();
    VNamedSet* set = GetListUserSet();
    if (fSelectionMode != kListSelection_Multiple || set == nullptr || t == nullptr)
        return;
    set->SetAllFromCurrentSelection(t->GetBaseContext());
    fHighlightStampSeen = set->GetStamp();
    InvalBody();
    fUnloadableRows.clear();
    (void)Cycle(kListEvent_SelectionChange);
    (void)Cycle(kListEvent_Click);
}

// After a change of selection the same row number can mean another record, so remembered load
// failures no longer apply.
void VFormListContext::HandleSelectionChangeStamp(int32_t inStamp)
{
    fUnloadableRows.clear();
    fSelectionStampSeen = inStamp;
}

// Compares the stamps last seen with those of the table and the highlight set, adopts what changed
// elsewhere, then scrolls. Returns 1 when the whole body was invalidated for such a change. The
// scroll kinds are 1 to show the highlight, 2 to bring a row into view and 3 to put a row at the
// top.
int32_t VFormListContext::SynchronizeSelection()
{
    VDBTableContext* t = GetTableContext();
    if (t == nullptr)
        return 0;
    const int32_t s = t->GetSelectionStamp();
    const bool selectionChanged = s != fSelectionStampSeen;
    int32_t result = 0;
    int32_t defaultKind = 0, defaultRow = -1;
    VNamedSet* set = fSelectionMode == kListSelection_Multiple ? GetListUserSet() : nullptr;
    // Tested before the selection stamp, so when both changed, the new highlights are kept rather
    // than cleared by the last branch.
    if (set != nullptr && set->GetStamp() != fHighlightStampSeen) {
        fHighlightStampSeen = set->GetStamp();
        if (selectionChanged)
            HandleSelectionChangeStamp(s);
        InvalBody();
        result = 1;
        defaultKind = 1;
    } else if (fSelectionMode == kListSelection_Single) {
        if (selectionChanged)
            HandleSelectionChangeStamp(s);
        const int32_t n = t->CountSelectedRecords();
        int32_t position = t->GetCurrentSelectedRecordNumber();
        // A current record outside the selection counts as no row.
        if (position < 0 || position >= n)
            position = -1;
        if (selectionChanged) {
            // The list takes over the table's position, even when it is -1.
            fCurrentRow = position;
            InvalBody();
            result = 1;
        } else if (position != fCurrentRow && position >= 0) {
            // The selection is the same but the table has moved to another record: just the two
            // rows concerned are repainted. A position of -1 leaves the highlight where it is.
            InvalRow(fCurrentRow);
            InvalRow(position);
            fCurrentRow = position;
        }
    } else if (fSelectionMode == kListSelection_None || set != nullptr) {
        if (selectionChanged) {
            HandleSelectionChangeStamp(s);
            InvalBody();
            result = 1;
            // The highlights belonged to the former selection. No redraw is asked for, as the body
            // was invalidated just above.
            ClearListSelection(false);
            defaultKind = 3;
            defaultRow = 1;
        }
    }
    // Scrolling: a request of the language first, else the default.
    int32_t kind = defaultKind, row = defaultRow;
    if (fScrollRequestKind != 0) {
        kind = fScrollRequestKind;
        row = fScrollRequestRow;
        // A request serves once; it is cleared before the scrolling is done.
        fScrollRequestKind = 0;
        fScrollRequestRow = -1;
    }
    const int32_t n = CountRecords();
    if (kind == 3 || kind == 2) {
        // Rows count from 1 here, unlike fCurrentRow, hence the + 1. A negative row stands for the
        // first highlighted one, and with none highlighted p is 0 and nothing scrolls.
        const int32_t p = row < 0 ? GetFirstSelectedRecordIndex() + 1 : row;
        // Row 4 with rows of 20 goes to a scroll of 60, which puts it directly below the header.
        if (kind == 3 && p > 0 && p <= n)
            fForm.SetVerticalScroll((p - 1) * (GetBottomBody() - GetBottomHeader()), false, false);
        else if (kind == 2 && p > 0)
            EnsureRecordVisible(p - 1);
    } else if (kind == 1) {
        EnsureSelectionVisible();
    }
    return result;
}

// Nothing moves yet: the request waits for SynchronizeSelection, and a later one replaces it.
// Position -1 means the highlighted record, brought to the top or merely made visible as inToTop
// says.
void VFormListContext::ScrollList(int32_t inRecordPosition, bool inToTop)
{
    fScrollRequestKind = inToTop ? 3 : inRecordPosition == -1 ? 1 : 2;
    fScrollRequestRow = inRecordPosition;
}

// Reports the first wholly visible row counted from 1, or 0 for an empty list. The horizontal
// position is reported as 0.
int32_t VFormListContext::GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const
{
    outHorizontal = 0;
    const int32_t n = CountRecords();
    if (n == 0) {
        outVertical = 0;
        return 0;
    }
    int32_t firstFull = 0;
    GetFirstListRow(GetBodyBounds(), n, nullptr, nullptr, nullptr, &firstFull);
    outVertical = firstFull + 1;
    return outVertical < 1 ? n : outVertical;
}

// Scrolls by the least amount that shows the row, and not at all if it is in view. A row equal to
// the record count is accepted, for the empty row after the last record.
void VFormListContext::EnsureRecordVisible(int32_t inRow)
{
    if (inRow < 0 || inRow > CountRecords())
        return;
    const VRect body = GetBodyBounds();
    const int32_t h = GetBottomBody() - GetBottomHeader();
    const int32_t vs = fForm.GetVerticalScroll();
    const int32_t top = inRow * h;   // in the list's own coordinates
    int32_t scroll = vs;
    // A row above the view is aligned to the top, one below it to the bottom. With rows of 20, a
    // body of 100 and no scroll, row 7 ends at 160, so the scroll becomes 60.
    if (top < vs)
        scroll = top;
    else if (top + h > vs + int32_t(body.height))
        scroll = top + h - int32_t(body.height);
    // The empty row after the last record may be scrolled to.
    const int32_t max = std::max(0, (CountRecords() + 1) * h - int32_t(body.height));
    // With 10 records, rows of 20 and a body of 100, the limit is 11 * 20 - 100 = 120, one row
    // more than GetMaxVerticalScroll allows.
    scroll = std::clamp(scroll, 0, max);
    if (scroll != vs) {
        fForm.SetVerticalScroll(scroll, false, false);
        InvalBody();
    }
}

// In multiple mode a wholly visible highlight means no scrolling. Failing that, the first partly
// visible one is moved to the top, then the first highlighted record of the list, and with no
// highlights at all the first row.
void VFormListContext::EnsureSelectionVisible()
{
    if (fSelectionMode == kListSelection_Single) {
        if (fCurrentRow >= 0)
            EnsureRecordVisible(fCurrentRow);
        return;
    }
    if (fSelectionMode != kListSelection_Multiple || GetListUserSet() == nullptr)
        return;
    const VRect body = GetBodyBounds();
    int32_t first = 0, records = 0;
    GetFirstListRow(body, CountRecords(), &first, &records, nullptr, nullptr);
    int32_t partly = -1;
    for (int32_t i = first; i < first + records; ++i) {
        if (!IsRecordSelected(i))
            continue;
        const VRect r = GetOneRecordBodyBounds(i);
        // GetOneRecordBodyBounds cuts rows to the body, so a full height proves that nothing of
        // the row is hidden.
        if (r.height >= GetBottomBody() - GetBottomHeader())
            return;   // one highlighted row shows whole
        if (partly < 0)
            partly = i;
    }
    const int32_t h = GetBottomBody() - GetBottomHeader();
    int32_t target = partly;
    if (target < 0)
        target = IsListSelectionEmpty() ? 0 : GetFirstSelectedRecordIndex();
    // The max lets an empty list return to scroll 0. The upper bound also rejects the record count
    // that GetFirstSelectedRecordIndex gives when no highlighted record is in the selection.
    if (target >= 0 && target < std::max(1, CountRecords()))
        fForm.SetVerticalScroll(target * h, false, false);
}

// ---------------------------------------------------------------------------
// Drawing

void VFormListContext::PrecomputeObjectsSets()
{
    // Fills fDrawingSets, which runs parallel to the chain by index, with the kinds of row an
    // object belongs to. It has to be rebuilt before drawing, as DrawListBody does, because the
    // chain may have changed.
    const std::vector<VFormObject_runtime*>& chain = fForm.GetChain();
    fDrawingSets.assign(chain.size(), 0);
    auto visibility = [](const VFormObject_runtime& o) -> uint8_t {
        return o.GetRecord() != nullptr && *o.GetRecord() != nullptr ? (*o.GetRecord())->listRowVisibility : 0;
    };
    for (size_t i = 0; i < chain.size(); ++i) {
        VFormObject_runtime* o = chain[i];
        if (o == nullptr)
            continue;
        uint32_t bits = 0;
        if (o->IsInBody(false)) {
            // A listRowVisibility of 1 limits an object to highlighted rows, and 2 to rows without
            // highlight and empty ones. Other values, or no record, allow all three.
            if (visibility(*o) != 1)
                bits = kListDraw_Unselected | kListDraw_Empty;
            if (visibility(*o) != 2)
                bits |= kListDraw_Highlighted;
        } else {
            bits = kListDraw_OutsideBody;
        }
        // Added to the slot rather than assigned, because the inner loop of an earlier object may
        // already have put bits there.
        fDrawingSets[i] |= bits;
        // An object drawn above one of the rows' objects is drawn again
        // in that row.
        if ((bits & (kListDraw_Highlighted | kListDraw_Unselected)) == 0 || !o->IsInBody(false))
            continue;
        for (size_t j = i + 1; j < chain.size(); ++j) {
            VFormObject_runtime* p = chain[j];
            if (p == nullptr || !p->GetDesignRect().Overlaps(o->GetDesignRect()) || p->IsInBody(false))
                continue;
            if ((bits & kListDraw_Highlighted) != 0 && visibility(*p) != 2)
                fDrawingSets[j] |= kListDraw_Highlighted;
            if ((bits & kListDraw_Unselected) != 0 && visibility(*p) != 1)
                fDrawingSets[j] |= bits & (kListDraw_Unselected | kListDraw_Empty);
        }
    }
}

void VFormListContext::DrawList(VGraphicContext* ioContext, const VRegion& inRegion, bool inRunHeader,
                                bool inBreakToBottom)
{
    // An empty region returns before the header cycle, so no language code runs for a pass that
    // would paint nothing.
    if (ioContext == nullptr || inRegion.IsEmpty())
        return;
    VDBLanguageContext* language = fForm.GetLanguageContext();
    // An error left from before would otherwise be taken for one raised by the header cycle.
    ClearFormLanguageError(language);
    // Without value access no cycle runs and no record is loaded; the body is painted from what
    // was resolved earlier.
    const bool live = !fForm.IsValueAccessDisabled();
    // On a remote client the pass asks the server once for what changed,
    // not before each row it loads.
    VDBTableContext* table = GetTableContext();
    CDB8ZCatchUpRun oneRequest(table != nullptr ? table->GetDB8ZBaseContext() : nullptr);
    // The header cycle, once per pass.
    if (live && inRunHeader && !fCyclesStopped) {
        fInHeaderCycle = true;
        (void)fForm.ExecuteCycle(kListEvent_Header, nullptr);
        // One failing header cycle sets fCyclesStopped, which also keeps the row cycles of this
        // pass and later header cycles from running while it is set.
        if (FormLanguageError(language) != 0)
            fCyclesStopped = true;
        ClearFormLanguageError(language);
        fInHeaderCycle = false;
        // The cycle may have changed values, so objects outside the rows are brought up to date
        // before they are painted.
        for (VFormObject_runtime* o : fForm.GetChain())
            if (o != nullptr && !o->IsInBody(true))
                o->Synchronize();
    }
    ioContext->SaveContext();
    ioContext->ClipRegion(inRegion);
    // Background of the whole region, then the header and the lower bands.
    ioContext->SetFillColor(VColor(236, 236, 236));
    ioContext->FillRect(inRegion.GetBounds());
    VRegion header(GetHeaderBounds());
    header.Intersect(inRegion);
    if (!header.IsEmpty())
        fForm.DrawObjects(ioContext, header, true, 0x21, true);
    VRect lower = GetBreakBounds();
    if (inBreakToBottom)
        lower.height = std::max(lower.height, 32000 - lower.y);
    VRegion below(lower);
    below.Intersect(inRegion);
    if (!below.IsEmpty())
        fForm.DrawObjects(ioContext, below, true, 0x2C, true);
    // Must precede DrawListBody, which reads the highlighting from this snapshot.
    if (live)
        ResolveUserSet();
    VRegion body(GetBodyBounds());
    body.Intersect(inRegion);
    if (!body.IsEmpty())
        DrawListBody(ioContext, body.GetBounds(), body, !live);
    (void)ioContext->RestoreContext();
}

// True only when the table reached the row and its record is loaded. On success the caller has to
// unload the record again.
bool VFormListContext::LoadRow(int32_t inRow)
{
    VDBTableContext* t = GetTableContext();
    // A row that failed once is not asked for at each repaint; it stays listed until the highlight
    // or the selection changes.
    if (t == nullptr || fUnloadableRows.count(inRow) != 0)
        return false;
    // Counts attempts, including those that fail.
    ++fLastPassLoads;
    // Read-only, automatic relations, no error report.
    if (!t->GotoSelectedRecord(inRow, 0x26) || !t->IsCurrentRecordLoaded()) {
        fUnloadableRows.insert(inRow);
        return false;
    }
    return true;
}

// Paints the rows that inArea touches, loading one record after another, and puts the table's
// current record back at the end. When inNotLive is set the table is neither moved nor loaded.
void VFormListContext::DrawListBody(VGraphicContext* ioContext, const VRect& inArea, const VRegion& inRegion,
                                    bool inNotLive)
{
    VDBTableContext* t = GetTableContext();
    VDBLanguageContext* language = fForm.GetLanguageContext();
    // Without access to the table, the end of the last resolved range stands in for the record
    // count: first 3 with 10 records gives 13.
    const int32_t n = inNotLive ? fResolvedFirst + fResolvedCount : CountRecords();
    int32_t first = 0, records = 0, rows = 0;
    GetFirstListRow(inArea, n, &first, &records, &rows, nullptr);
    PrecomputeObjectsSets();
    const std::vector<VFormObject_runtime*>& chain = fForm.GetChain();
    // View rectangles depend on fDrawnRow, so it is put back at the end. At -1 a body object maps
    // to the whole body instead of a row.
    const int32_t savedRow = fDrawnRow;
    fDrawnRow = -1;
    fLastPassLoads = 0;
    // Objects that reach into the body but do not belong to a row: once,
    // behind the rows.
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i] != nullptr && (fDrawingSets[i] & kListDraw_OutsideBody) != 0 && chain[i]->IsInBody(true) &&
            !chain[i]->IsHidden() && inRegion.Overlaps(chain[i]->GetViewRect(-1)))
            fForm.PaintObject(*ioContext, *chain[i], true);
    const int32_t savedPosition = t != nullptr && !inNotLive ? t->GetCurrentSelectedRecordNumber() : -1;
    const bool runCycles = !inNotLive && !fCyclesStopped;
    // The record edited in its row stays as typed: it is set aside while
    // the other rows load, and shows itself in its row.
    const bool editing = t != nullptr && !inNotLive && fEditedRow >= 0 && t->IsCurrentRecordLoaded();
    // Pushes and pulls must stay paired: one push here, a pull and a push around the edited row,
    // and a last pull after the loop.
    if (editing)
        (void)t->PushCurrentRecordInternally();
    bool errorSeen = false;
    // Runs over rows and not records, so that empty rows below the last record get their objects
    // too.
    for (int32_t i = first; i < first + rows; ++i) {
        VRegion rowRegion(GetOneRecordBodyBounds(i));
        rowRegion.Intersect(inArea);
        if (rowRegion.IsEmpty())
            continue;
        fDrawnRow = i;
        const bool recordRow = i < n;
        bool loaded = false;
        const bool editedRow = editing && i == fEditedRow;
        if (editedRow) {
            (void)t->PullCurrentRecordInternally();
            loaded = true;
        } else if (recordRow && !inNotLive) {
            loaded = LoadRow(i);
            if (loaded && runCycles && !errorSeen) {
                // Has to follow the load, since the cycle works on the current record. After a
                // failure the remaining rows of the pass skip it.
                const int32_t code = fForm.ExecuteCycle(kListEvent_DisplayDetail, nullptr);
                if (code != 0 || FormLanguageError(language) != 0)
                    errorSeen = true;
                // Sources are refreshed after the cycle and before painting, so the row shows what
                // the cycle has just computed.
                for (size_t k = 0; k < chain.size(); ++k)
                    if (chain[k] != nullptr && chain[k]->IsInBody(false))
                        chain[k]->UpdateDynamicDataSource();
            }
        }
        // Rows past the last record are never highlighted and take the objects marked for empty
        // rows.
        const bool highlighted = recordRow && IsRecordSelected_Resolved(i);
        const uint32_t wanted =
            recordRow ? (highlighted ? kListDraw_Highlighted : kListDraw_Unselected) : kListDraw_Empty;
        {
            ioContext->SaveContext();
            ioContext->ClipRegion(rowRegion);
            // Filled before the objects are painted, so the colour lies behind them.
            if (highlighted) {
                VFormObject_runtime* first = chain.empty() ? nullptr : chain.front();
                ioContext->SetFillColor(
                    GetSelectionFill(kRowBack, first != nullptr ? first->GetLookHandler() : nullptr));
                ioContext->FillRect(GetOneRecordBodyBounds(i));
            }
            // Plug-in areas of the body live for the row they draw in.
            for (VFormObject_runtime* o : chain)
                if (auto* area = dynamic_cast<IFormPluginArea*>(o); area != nullptr && o->IsInBody(false))
                    area->CallInit(IFormPluginArea::kMode_ListRows);
            // Chain order is stacking order: later objects cover earlier ones.
            for (size_t k = 0; k < chain.size(); ++k) {
                VFormObject_runtime* o = chain[k];
                if (o == nullptr || o->IsHidden() || (fDrawingSets[k] & wanted) == 0 ||
                    (fDrawingSets[k] & kListDraw_OutsideBody) != 0)
                    continue;
                // Controls that act on an edited record show only where one
                // can be: not in rows without a record, nor in the records
                // of a list not entered in place.
                if (o->IsInBody(false) &&
                    (recordRow ? !fEnterable && !o->IsVisibleInNonEnterableBodyList() : !o->IsVisibleInEmptyBodyList()))
                    continue;
                // A row whose record could not be loaded shows no values.
                if (recordRow && !loaded && !inNotLive && o->GetDataSource() != nullptr && o->IsEntry())
                    continue;
                if (rowRegion.Overlaps(o->GetViewRect(i)))
                    fForm.PaintObject(*ioContext, *o, true);
            }
            for (VFormObject_runtime* o : chain)
                if (auto* area = dynamic_cast<IFormPluginArea*>(o); area != nullptr && o->IsInBody(false))
                    area->CallDeInit(IFormPluginArea::kMode_ListRows);
            (void)ioContext->RestoreContext();
        }
        // The edited record is set aside again so that the next row can load. Other loaded records
        // are released before the loop moves on.
        if (editedRow)
            (void)t->PushCurrentRecordInternally();
        else if (loaded && t != nullptr)
            (void)t->UnloadCurrentRecord(true);
        // A language error ends the pass here, after the graphic context was restored and the
        // edited record pushed back, so the cleanup below still fits.
        if (FormLanguageError(language) != 0)
            break;
    }
    // Delayed until the loop is over; later passes then run no cycles while the flag is set.
    if (errorSeen)
        fCyclesStopped = true;
    ClearFormLanguageError(language);
    fDrawnRow = savedRow;
    if (editing) {
        // A record still loaded from a row is released first, so that the pull brings the edited
        // one back in its place.
        if (t->IsCurrentRecordLoaded())
            (void)t->UnloadCurrentRecord(true);
        (void)t->PullCurrentRecordInternally();
    } else if (t != nullptr && !inNotLive) {
        // The current position comes back without loading.
        if (savedPosition >= 0 && savedPosition < t->CountSelectedRecords())
            (void)t->GotoSelectedRecord(savedPosition, 0x10);
        else
            (void)t->UnloadCurrentRecord(false);
    }
}
