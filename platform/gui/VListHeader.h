// The header control of a list: one item per column, left to right, each
// with a title, a width and its limits, resizable, movable and visible
// flags, a sort indicator (0 ascending, 1 descending, 2 none), a state
// flag, a font by name and size with its colour and alignments, and an
// optional picture before or after the title. Items are found by the
// identifier given when they were added (from 1, never reused).
// What the user does with the items reaches the control's listener as
// frame messages about one item (its identifier and a value: a width, a
// place delta or a horizontal position), read back from the control while
// the listener handles the message.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/VColor.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/VFrame.h"

namespace ovak {

struct VListHeaderItem {
    int32_t fID = 0;
    VString fTitle;
    double fWidth = 0;
    double fMinWidth = 0;
    double fMaxWidth = 32767;
    bool fResizable = true;
    bool fMovable = true;
    bool fVisible = true;
    int32_t fSortIndicator = 2;
    bool fState = false;
    VString fFontName;
    double fFontSize = 0;
    VColor fFontColor{0, 0, 0};
    int32_t fHAlignment = 1;
    int32_t fVAlignment = 1;
    VPicture fPicture;
    int32_t fPicturePosition = 0;   // 0 before the title, 2 after it
};

class VListHeader : public VFrame {
public:
    // The frame messages of the control.
    enum : uint32_t {
        kMessage_ItemResized = 667,            // value: the new width
        kMessage_ItemMoved = 668,              // value: the place delta
        kMessage_ItemResizing = 670,           // value: the width while the separator moves
        kMessage_SeparatorDoubleClick = 671,   // the item should take its best width
        kMessage_ShowItem = 674,               // value: the horizontal position to show
        kMessage_Refresh = 675,                // the control's look changed
        kMessage_ItemPressed = 676,            // a press on an item began
        kMessage_ItemEventOnly = 678,          // the item's event, without its click action
        kMessage_ItemClicked = 680,            // a click on an item ended over it
    };

    VListHeader() = default;
    explicit VListHeader(const VRect& inBounds) : VFrame(inBounds) {}
    VListHeader(const VListHeader&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VListHeader>::Clone(*this); }

    // Options of the control (a word of flags).
    void SetOptions(uint32_t inOptions) { fOptions = inOptions; }
    uint32_t GetOptions() const { return fOptions; }

    // A new item at the end (or before the 0-based place); its identifier.
    int32_t AppendItem(const VString& inTitle, bool inResizable, bool inMovable, double inWidth);
    int32_t InsertItem(size_t inPlace, const VString& inTitle, bool inResizable, bool inMovable, double inWidth);
    void RemoveItem(int32_t inID);
    void RemoveAllItems() { fItems.clear(); }
    // Moves the item to the 0-based place (clamped to the items).
    void MoveItem(int32_t inID, size_t inPlace);

    size_t GetItemCount() const { return fItems.size(); }
    // The item by identifier, or by 0-based place; null when none.
    VListHeaderItem* GetItemByID(int32_t inID);
    const VListHeaderItem* GetItemByID(int32_t inID) const;
    const VListHeaderItem* GetItemAt(size_t inPlace) const
    {
        return inPlace < fItems.size() ? &fItems[inPlace] : nullptr;
    }
    // The 0-based place of the item, -1 when none.
    int32_t GetItemPlace(int32_t inID) const;

    // Sends the message about the item (while frame messaging is
    // enabled); the item and the value are readable while the listener
    // handles it.
    void SendItemMessage(uint32_t inMessage, int32_t inItemID, int32_t inValue = 0);
    int32_t GetMessageItemID() const { return fMessageItemID; }
    int32_t GetMessageValue() const { return fMessageValue; }

private:
    std::vector<VListHeaderItem> fItems;
    // Where the last item looked up was: walks over the items in order
    // find each next one there or just after it.
    mutable size_t fPlaceHint = 0;
    int32_t fMessageItemID = 0;
    int32_t fMessageValue = 0;
    int32_t fNextID = 1;
    uint32_t fOptions = 0;
};

}   // namespace ovak
