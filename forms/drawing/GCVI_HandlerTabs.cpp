// The tab geometry every handler shares: a click on a laid-out tab strip
// (a tab, the scroll arrows, or the one pop-up tab of a collapsed strip
// with its menu of tabs), scrolling the current tab into view, and the
// outline of the strip and the current tab.
#include <algorithm>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

using ovak::VPoint;
using ovak::VRect;

namespace {

// The name of the contextual menu a collapsed tab strip shows.
const char* const kTabControlMenuName = "_tabControlMenu";

// Packs four characters into one number, the first in the highest byte, so "mDnE" gives
// 0x6D446E45. The array of 5 makes the compiler refuse a literal that is not four characters plus
// its terminator.
constexpr uint32_t FourChars(const char (&inText)[5])
{
    // The step through uint8_t keeps a character above 0x7F from being sign-extended and spilling
    // ones into the higher bytes.
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint32_t(uint8_t(inText[3]));
}

// Asks the form to repaint a rectangle. An object without a form, or an empty rectangle, is passed
// over, so callers need not test for either.
void Invalidate(VIObj& ioObj, const VRect& inRect)
{
    if (ioObj.fFormObject != nullptr && !inRect.IsEmpty())
        ioObj.fFormObject->InvalRect(inRect);
}

// Shifts a tab in both of its rectangles, which must stay in step. The second takes 16-bit
// offsets, so the distance has to fit in that range.
void MoveItem(VI_TabItemBLock& ioItem, int inDx, int inDy)
{
    ioItem.fRect = ioItem.fRect.Offset(inDx, inDy);
    QDOffsetRect(&ioItem.fMacRect, int16_t(inDx), int16_t(inDy));
}

// The menu of a tab control's choices: one item a top-level choice, its
// command the choice's number (from 1), the current tab checked.
ovak::VMenu* CreateTabMenu(const ovak::VTree& inChoices, const VI_TabInfoBlock& inBlock)
{
    auto* menu = new ovak::VMenu(ovak::VString(kTabControlMenuName));
    for (size_t i = 0; i < inChoices.GetChildCount(); ++i) {
        // Commands start at 1, so the caller has to subtract 1 to get back to a tab index, and a
        // command of 0 then falls out as -1.
        ovak::VMenuItem& item = menu->Append(ovak::VMenuItem(inChoices.GetChildAt(i)->GetText(), ovak::OsType(i + 1)));
        item.SetValue(int32_t(i + 1));
        if (int(i) == inBlock.fCurrentTab)
            item.SetChecked(true);
        // There can be more choices than laid-out items. The size test keeps the lookup in range,
        // and a choice without an item stays enabled here.
        if (i < inBlock.fItems.size() && !inBlock.fItems[i].fEnabled)
            item.SetEnabled(false);
    }
    return menu;
}

}   // namespace

// Handles one click and leaves the result in fData: the index of the newly chosen tab, or -1 when
// the click changes no tab. That covers a scroll arrow, a disabled tab, the tab already current
// and a miss.
void GCVI_Handler::TrackTabControl(VIObj& ioObj, const ovak::VPointOf<double>& inPoint)
{
    ioObj.fData = -1;
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    if (block == nullptr)
        return;
    // The rectangles must be laid out before the point is tested against them.
    xBuildTabRect(ioObj);
    ioObj.fData = block->fCurrentTab;
    const VPoint point{inPoint.x, inPoint.y};
    // The stated count and the vector's real size may differ; the smaller one bounds the indexing
    // below.
    const int count = std::min<int>(block->fItemCount, int(block->fItems.size()));
    // Directions 2 and 3 run the tabs from top to bottom, so lengths are then measured in y and
    // height.
    const bool sideways = block->fTabDirection == 2 || block->fTabDirection == 3;
    int candidate = -1;

    if (block->fPopupFlag) {
        // Menu mode: the one pop-up tab opens the menu of the tabs.
        auto* tab = dynamic_cast<VI_TabListSource*>(ioObj.fFormObject);
        VI_TabItemBLock* first = block->GetItemPtr(0);
        if (tab != nullptr && first != nullptr && first->fRect.Contains(point) && tab->GetChoiceList() != nullptr) {
            ovak::VRefPtr<ovak::VMenu> menu;
            menu.Adopt(CreateTabMenu(*tab->GetChoiceList(), *block));
            ovak::VRefPtr<ovak::VContextualMenu> contextual;
            contextual.Adopt(new ovak::VContextualMenu(ovak::VString(kTabControlMenuName)));
            contextual->AddMenu(ovak::VString(), menu.Get());
            // The menu opens at the pop-up tab's place in the window.
            const ovak::VMouseEvent event(FourChars("mDnE"), ovak::VWindow(), 0, VPoint{first->fRect.x, first->fRect.y},
                                          0);
            if (contextual->Show(event, block->fCurrentTab)) {
                // Back from command to index: command 3 is tab 2, and 0 becomes -1, which the next
                // test refuses.
                const int chosen = int(contextual->GetSelectedCommand()) - 1;
                const VI_TabItemBLock* item = block->GetItemPtr(short(chosen));
                if (chosen >= 0 && item != nullptr && item->fEnabled)
                    candidate = chosen;
            }
        }
    } else {
        // The arrows are tested before the tabs and return at once, so a click on them cannot also
        // pick a tab lying underneath.
        if (block->fLayoutFlag) {
            // The scroll arrows move the strip and choose nothing.
            if (block->fLeftScrollerRect.Contains(point)) {
                if (block->ScrollLeft())
                    Invalidate(ioObj, block->fTabRect);
                block->fCurrentItem = nullptr;
                block->fCurrentItemIndex = 0;
                ioObj.fData = -1;
                return;
            }
            if (block->fRightScrollerRect.Contains(point)) {
                if (block->ScrollRight()) {
                    Invalidate(ioObj, block->fTabRect);
                } else if (block->fLastVisible == count - 1 && count > 0) {
                    // Everything is in view already: drop tabs at the left
                    // until the last one ends 32 pixels before the strip's
                    // end.
                    const double stripEnd = sideways ? block->fTabRect.GetBottom() : block->fTabRect.GetRight();
                    // Example: with the strip ending at 200, the last tab ending at 190 and a
                    // first tab 50 wide, 190 is past 168, so one tab is dropped; the last then
                    // ends at 140 and the loop stops. The condition keeps at least the last tab in
                    // view.
                    while (block->fFirstVisible < block->fLastVisible) {
                        const VRect& last = block->fItems[size_t(block->fLastVisible)].fRect;
                        if ((sideways ? last.GetBottom() : last.GetRight()) <= stripEnd - 32)
                            break;
                        const VRect& dropped = block->fItems[size_t(block->fFirstVisible)].fRect;
                        const int length = int(sideways ? dropped.height : dropped.width);
                        // The dropped tab moves too, so all tabs from it onwards keep their
                        // distances and the next one takes its place.
                        for (int i = block->fFirstVisible; i < count; ++i)
                            MoveItem(block->fItems[size_t(i)], sideways ? 0 : -length, sideways ? -length : 0);
                        ++block->fFirstVisible;
                    }
                    Invalidate(ioObj, block->fTabRect);
                }
                block->fCurrentItem = nullptr;
                block->fCurrentItemIndex = 0;
                ioObj.fData = -1;
                return;
            }
        }
        // Only visible tabs can be hit. The lower bound guards against a negative first index, and
        // count against a last index beyond the items.
        for (int i = std::max<int>(block->fFirstVisible, 0); i <= block->fLastVisible && i < count; ++i) {
            const VI_TabItemBLock& item = block->fItems[size_t(i)];
            if (!item.fRect.Contains(point))
                continue;
            // A disabled tab still ends the search, leaving candidate at -1.
            if (item.fEnabled)
                candidate = i;
            break;
        }
    }

    block->fCurrentItem = nullptr;
    block->fCurrentItemIndex = 0;
    if (candidate < 0 || candidate == block->fCurrentTab || candidate > block->fLastVisible) {
        ioObj.fData = -1;
        return;
    }
    // The new tab becomes current: it is selected, the old one is not.
    const int old = block->fCurrentTab;
    // The old tab's area is invalidated before the layout is rebuilt, the new tab's after it, so
    // each is repainted where it stood or now stands.
    if (VI_TabItemBLock* oldItem = block->GetItemPtr(short(old))) {
        oldItem->fSelected = false;
        Invalidate(ioObj, oldItem->fRect);
    }
    block->fItems[size_t(candidate)].fSelected = true;
    block->fCurrentTab = int16_t(candidate);
    xBuildTabRect(ioObj);
    Invalidate(ioObj, block->fItems[size_t(candidate)].fRect);
    ioObj.fData = candidate;
}

// Changes the first visible tab so that the current one fits before the scroll arrows, and
// rebuilds the layout only if that index really changes.
void GCVI_Handler::_TabControl_ForceShowCurrentItem(VIObj& ioObj)
{
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    if (block == nullptr || block->fItemCount < 1 || block->fScrollToCurrent == 0 || !block->fLayoutFlag)
        return;
    const int count = std::min<int>(block->fItemCount, int(block->fItems.size()));
    const int current = block->fCurrentTab;
    if (current < 0 || current >= count)
        return;
    const VRect& tabs = block->fTabRect;
    const double strip = tabs.width - block->fScrollArrowWidth;
    const VRect& rect = block->fItems[size_t(current)].fRect;
    const bool visible = current >= block->fFirstVisible && current <= block->fLastVisible;
    if (visible && rect.GetRight() < tabs.x + strip)
        return;
    // A tab wider than the strip can never fit; once it stands first, nothing more can be gained.
    if (visible && rect.width > strip && current == block->fFirstVisible)
        return;
    int first = block->fFirstVisible;
    if (current > block->fFirstVisible) {
        if (rect.width >= strip) {
            first = current;
        } else {
            // The first tab becomes the one after the tab holding the point
            // that lies a strip's length before the current tab's end.
            const double point = rect.GetRight() - strip;
            int found = -1;
            for (int i = block->fFirstVisible; i < current; ++i) {
                const VRect& r = block->fItems[size_t(i)].fRect;
                // The range is half-open, so a point on a shared edge belongs to the right-hand
                // tab alone.
                if (point >= r.x && point < r.GetRight()) {
                    found = i;
                    break;
                }
            }
            // No tab before the current one holds the point, so the scroll position is left alone.
            if (found < 0)
                return;
            first = found + 1;
        }
    } else if (current < block->fFirstVisible) {
        first = current;
    }
    if (first == block->fFirstVisible)
        return;
    block->fFirstVisible = int16_t(first);
    xBuildTabRect(ioObj);
}

// Builds a new region on every path, which the caller must release. Without a tab block it comes
// back empty.
ovak::VRegion* GCVI_Handler::_TabGetVRegion(VIObj& ioObj)
{
    auto* region = new ovak::VRegion();
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    if (block == nullptr)
        return region;
    const VRect& strip = block->fTabRect;
    // A current tab scrolled out of view must not add to the outline.
    const VI_TabItemBLock* current =
        block->fCurrentTab >= block->fFirstVisible && block->fCurrentTab <= block->fLastVisible
            ? block->GetItemPtr(block->fCurrentTab)
            : nullptr;
    if (block->fLayoutFlag) {
        // The strip up to a torn edge next to the scroll arrows.
        static constexpr int kTear[4] = {-1, 0, 1, 0};
        const bool sideways = block->fTabDirection == 2 || block->fTabDirection == 3;
        std::vector<VPoint> polygon;
        if (!sideways) {
            const double line = block->fLeftScrollerRect.x - 5;
            double top = strip.y, bottom = strip.GetBottom();
            double left = strip.x;
            if (current != nullptr) {
                // A current tab that reaches beyond the strip widens the outline to take it in.
                top = std::min(top, current->fRect.y);
                bottom = std::max(bottom, current->fRect.GetBottom());
                left = std::min(left, current->fRect.x);
            }
            polygon.push_back({left, top});
            int k = 0;
            // From 0 to 10 this gives points at y 0, 3, 6 and 9, with x at line -1, +0, +1 and +0.
            // The steps may stop short of the bottom, so the exact corner is added afterwards.
            for (double y = top; y <= bottom; y += 3, ++k)
                polygon.push_back({line + kTear[k % 4], y});
            polygon.push_back({line, bottom});
            polygon.push_back({left, bottom});
        } else {
            const double line = block->fLeftScrollerRect.y - 5;
            double left = strip.x, right = strip.GetRight();
            double top = strip.y;
            if (current != nullptr) {
                left = std::min(left, current->fRect.x);
                right = std::max(right, current->fRect.GetRight());
                top = std::min(top, current->fRect.y);
            }
            polygon.push_back({left, top});
            polygon.push_back({right, top});
            int k = 0;
            // Runs from right to left to carry on from the top right corner, keeping the polygon's
            // points in order around its edge.
            for (double x = right; x >= left; x -= 3, ++k)
                polygon.push_back({x, line + kTear[k % 4]});
            polygon.push_back({left, line});
        }
        region->Add(ovak::VRegion::FromPolygon(polygon));
    } else {
        region->Add(strip);
        if (current != nullptr)
            region->Add(current->fRect);
    }
    // The clip is kept in device space; forms draw tabs untransformed.
    if (ovak::VGraphicContext* gc = ioObj.fGC.GetGraphicContext(); gc != nullptr && gc->GetClip().has_value())
        region->Intersect(*gc->GetClip());
    return region;
}
