/*
 * Answers questions about a form's object records by walking their linked chains, and rebuilds the
 * chain that shows one page. FirstRecordWhere is the walk that Extent and FindVarByName share: the
 * first visits every record, the second stops at a match. GotoPage is the one function here that
 * writes to the records, and the link it sets stays in place for later walks.
 */
#include "forms/records/detail/VLegacyFormQueries.h"

#include <algorithm>

#include "platform/core/VWildcard.h"

namespace {

constexpr uint8_t kDisplay_DropDownList = 21;
constexpr uint8_t kDisplay_ComboBox = 26;

bool IsHeader(obj** inObjects) { return inObjects != nullptr && (*inObjects)->type == kObjType_Header; }

// Calls inVisit with each record of the list, in page order, until it
// answers true; the record it stopped at, or null.
template <class Visit>
obj** FirstRecordWhere(obj** inObjects, Visit inVisit)
{
    if (inObjects == nullptr)
        return nullptr;
    // A list without a header has no page table, so the walk runs to the null link.
    if (!IsHeader(inObjects)) {
        for (obj** record = inObjects; record != nullptr; record = (*record)->next)
            if (inVisit(record))
                return record;
        return nullptr;
    }
    // Each page's own records: page 0 may be linked to another page.
    for (const VObjPage& page : ObjRecord<debut>(inObjects)->pages) {
        for (obj** record = page.first; record != nullptr; record = (*record)->next) {
            if (inVisit(record))
                return record;
            // After GotoPage(list, 2), page 0's last record links to page 2's first; without this
            // stop page 2 would be visited twice.
            if (record == page.last)
                break;
        }
    }
    return nullptr;
}

int16_t Extent(obj** inObjects, bool inWidth)
{
    // Starting at 1 gives 1 for a null list or when no edge is larger.
    int32_t extent = 1;
    (void)FirstRecordWhere(inObjects, [&](obj** inRecord) {
        const obj& record = **inRecord;
        const Rect& r = record.bounds;
        int32_t edge = inWidth ? r.right : r.bottom;
        if (record.type == kObjType_Line)
            edge = inWidth ? std::max(r.right, r.left) : std::max(r.bottom, r.top);
        extent = std::max(extent, edge);
        return false;
    });
    return int16_t(extent);
}

}   // namespace

bool IsDropDown(obj** inObject, short inLook)
{
    if (inObject == nullptr || (*inObject)->type != kObjType_Active)
        return false;
    const uint8_t kind = ObjRecord<lienobj>(inObject)->controlKind;
    if (kind == kDisplay_DropDownList)
        return true;
    // Kind 26 with look 0 gives true, with look 4 false.
    return kind == kDisplay_ComboBox && inLook != 1 && inLook != 4 && inLook != 5;
}

bool mysectrect(const Rect& inRect, const Rect& inObject, uint8_t inType)
{
    if (inType != kObjType_Line) {
        const bool empty = inObject.left >= inObject.right || inObject.top >= inObject.bottom;
        return !empty && inRect.left < inObject.right && inObject.left < inRect.right && inRect.top < inObject.bottom &&
               inObject.top < inRect.bottom;
    }
    // Works on a copy, widened before the ends are sorted. A vertical line at 10 becomes 10 to 11,
    // so a rectangle from 0 to 10 misses it: the larger left and the smaller right are both 10.
    Rect line = inObject;
    if (line.left == line.right)
        ++line.right;
    if (line.top == line.bottom)
        ++line.bottom;
    const int16_t left = std::max(std::min(line.left, line.right), inRect.left);
    const int16_t right = std::min(std::max(line.left, line.right), inRect.right);
    const int16_t top = std::max(std::min(line.top, line.bottom), inRect.top);
    const int16_t bottom = std::min(std::max(line.top, line.bottom), inRect.bottom);
    return left < right && top < bottom;
}

int16_t calcularg(obj** inObjects) { return Extent(inObjects, true); }

int16_t calculhaut(obj** inObjects) { return Extent(inObjects, false); }

obj** GotoPage(obj** inObjects, int16_t inPage)
{
    if (inObjects == nullptr)
        return nullptr;
    if (!IsHeader(inObjects))
        return inObjects;
    debut* header = ObjRecord<debut>(inObjects);
    if (header->pages.empty())
        return nullptr;
    VObjPage& common = header->pages[0];
    if (inPage == 0) {
        // Tested before common.last is dereferenced; a page with a first record must also have a
        // last one.
        if (common.first == nullptr)
            return nullptr;
        (*common.last)->next = nullptr;
        return common.first;
    }
    // A negative or too large page number leaves this null, so page 0's records are then shown
    // alone.
    obj** first = inPage > 0 && size_t(inPage) < header->pages.size() ? header->pages[size_t(inPage)].first : nullptr;
    if (common.first == nullptr)
        return first;
    (*common.last)->next = first;
    return common.first;
}

obj** FindVarByName(obj** inObjects, const ovak::VString& inName)
{
    // The type is tested first because only an active record is read as a lienobj here.
    return FirstRecordWhere(inObjects, [&](obj** inRecord) {
        return (*inRecord)->type == kObjType_Active &&
               ovak::MatchWildcard(ObjRecord<lienobj>(inRecord)->dataSource, inName);
    });
}
