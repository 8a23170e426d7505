// The header control of a list (see the header).
#include "platform/gui/VListHeader.h"

#include <algorithm>

namespace ovak {

// Keeps the header's items in a vector whose order is the column order, and addresses them by
// identifier. Removing, moving and fetching an item all go through GetItemPlace, which turns the
// identifier into a place. Pointers to items hold only until the next insertion, removal or move.
int32_t VListHeader::AppendItem(const VString& inTitle, bool inResizable, bool inMovable, double inWidth)
{
    return InsertItem(fItems.size(), inTitle, inResizable, inMovable, inWidth);
}

int32_t VListHeader::InsertItem(size_t inPlace, const VString& inTitle, bool inResizable, bool inMovable,
                                double inWidth)
{
    VListHeaderItem item;
    item.fID = fNextID++;
    item.fTitle = inTitle;
    item.fResizable = inResizable;
    item.fMovable = inMovable;
    item.fWidth = inWidth;
    fItems.insert(fItems.begin() + std::ptrdiff_t(std::min(inPlace, fItems.size())), item);
    return item.fID;
}

void VListHeader::RemoveItem(int32_t inID)
{
    if (const int32_t place = GetItemPlace(inID); place >= 0)
        fItems.erase(fItems.begin() + place);
}

void VListHeader::MoveItem(int32_t inID, size_t inPlace)
{
    const int32_t place = GetItemPlace(inID);
    if (place < 0)
        return;
    VListHeaderItem item = fItems[size_t(place)];
    fItems.erase(fItems.begin() + place);
    // The place counts after the removal: with A B C, moving A to 1 gives B A C, and moving it to
    // 9 is clamped to 2 and gives B C A.
    fItems.insert(fItems.begin() + std::ptrdiff_t(std::min(inPlace, fItems.size())), item);
}

VListHeaderItem* VListHeader::GetItemByID(int32_t inID)
{
    const int32_t place = GetItemPlace(inID);
    return place >= 0 ? &fItems[size_t(place)] : nullptr;
}

const VListHeaderItem* VListHeader::GetItemByID(int32_t inID) const
{
    const int32_t place = GetItemPlace(inID);
    return place >= 0 ? &fItems[size_t(place)] : nullptr;
}

void VListHeader::SendItemMessage(uint32_t inMessage, int32_t inItemID, int32_t inValue)
{
    // Saved and put back so that a listener sending another message still reads its own item and
    // value afterwards.
    const int32_t outerID = fMessageItemID, outerValue = fMessageValue;
    fMessageItemID = inItemID;
    fMessageValue = inValue;
    SendFrameMessage(VFrameMessage(inMessage));
    fMessageItemID = outerID;
    fMessageValue = outerValue;
}

int32_t VListHeader::GetItemPlace(int32_t inID) const
{
    // Tries the hinted place and the one after it; identifiers are compared, so a hint made stale
    // by an edit only costs the full scan below.
    for (size_t i = fPlaceHint; i < fItems.size() && i <= fPlaceHint + 1; ++i)
        if (fItems[i].fID == inID) {
            fPlaceHint = i;
            return int32_t(i);
        }
    for (size_t i = 0; i < fItems.size(); ++i)
        if (fItems[i].fID == inID) {
            fPlaceHint = i;
            return int32_t(i);
        }
    return -1;
}

}   // namespace ovak
