// Pop-up lists shown by the display: drop-down lists and pop-up menus open
// as real pop-up windows when the windows are on a display. The backend
// that shows them there installs the tracker; without one (headless) the
// callers ask the scripted answers instead.
// Thread rule: the task that holds the run token, as for every window call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPictureData.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VWindow;

// One line of a pop-up list.
struct VPopUpListItem {
    VString fTitle;
    bool fEnabled = true;
    bool fChecked = false;
    bool fMixed = false;
    bool fSeparator = false;
    VRefPtr<VPictureData> fIcon;   // shown before the title (null: none)
    // A submenu's lines, opened beside the line when the mouse rests on it
    // (or the keys enter it); a line with some is not chosen itself.
    std::vector<VPopUpListItem> fChildren;
};

// Shows the items as a pop-up window just below inAnchor (local content
// coordinates of inWindow), with inCurrent (-1: none) under the keys, and
// runs until the user chooses (a click or Return on an item), cancels
// (Escape, a click outside) or the window goes. outChosen: the chosen
// index, -1 when cancelled; lines are counted depth first, a submenu's
// lines right after the line that holds them. False when nothing could be
// shown.
using VPopUpListTracker = bool (*)(const VWindow& inWindow, const VRect& inAnchor,
                                   const std::vector<VPopUpListItem>& inItems, int32_t inCurrent, int32_t& outChosen);

// The display's tracker (null: none).
void SetPopUpListTracker(VPopUpListTracker inTracker);
bool TrackPopUpList(const VWindow& inWindow, const VRect& inAnchor, const std::vector<VPopUpListItem>& inItems,
                    int32_t inCurrent, int32_t& outChosen);

}   // namespace ovak
