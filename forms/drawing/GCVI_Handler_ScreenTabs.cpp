// The screen handler's tab controls: the theme's tab layout (size class by
// the content height, side by the justification, fitting, icons only,
// centring, and the collapse into one pop-up tab) and the flat drawing of
// the pane and the tab strip.
#include <algorithm>
#include <cmath>
#include <vector>

#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/core/VRefPtr.h"

using ovak::VColor;
using ovak::VGraphicContext;
using ovak::VRect;
using vitheme::ESystemColor;

namespace {

// Takes the edges in Rect's own order, top before left. Each value is narrowed to 16 bits, so
// callers must keep coordinates within -32768 to 32767.
Rect MacRect(int inTop, int inLeft, int inBottom, int inRight)
{
    return Rect{int16_t(inTop), int16_t(inLeft), int16_t(inBottom), int16_t(inRight)};
}

// Writes both forms of an item's rectangle together: the layout reads the integer fMacRect back,
// the drawing uses fRect. Setting one alone would let them disagree.
void SetItemRect(VI_TabItemBLock& ioItem, const Rect& inRect)
{
    ioItem.fMacRect = inRect;
    MacRectToVRect(inRect, ioItem.fRect);
}

}   // namespace

// Recovers the caps and gap behind a tab height chosen by xBuildTabRect, so that xDraw_TabControl
// places icons and titles with the values they were measured with. Both methods spell out these
// choices, the fixed gap of 4 included, and must change together. A height that is neither the
// small one nor 17 counts as large. outSize later selects the kind of the pop-up button.
void GCVI_Handler_Screen::GetTabMetrics(int inTabHeight, int32_t& outCaps, int32_t& outGap, short& outSize) const
{
    if (inTabHeight == ThemeSmallTabHeight) {
        outCaps = fSmallTabCapsWidth;
        outGap = fSmallTabIconGap;
        outSize = 1;
    } else if (inTabHeight == 17) {
        outCaps = fMiniTabCapsWidth;
        outGap = fMiniTabIconGap;
        outSize = 3;
    } else {
        outCaps = fLargeTabCapsWidth;
        outGap = 4;
        outSize = 0;
    }
}

// Recomputes the layout into the object's tab block, from which xDraw_TabControl then reads it.
// The steps build on each other: the side selects the icon extent, that extent and the text height
// give the size class, the class gives font, caps and gap for measuring, and the measured lengths
// decide fitting, centring and collapse. Without a block or a graphic context nothing is changed.
void GCVI_Handler_Screen::xBuildTabRect(VIObj& ioObj)
{
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    if (block == nullptr || gc == nullptr)
        return;
    const int T = ioObj.fRect.top, L = ioObj.fRect.left, B = ioObj.fRect.bottom, R = ioObj.fRect.right;

    // 1. The text height and the font size of the titles.
    const ovak::VFontMetrics metrics = gc->GetFontMetrics();
    // The sum is truncated: an ascent of 11.2 and a descent of 3.1 give 18.3, so h is 18.
    const int h = int(metrics.GetAscent() + metrics.GetDescent() + 4);
    block->fTitleFontSize = int16_t(gc->GetFont()->GetPixelSize());

    // The side (step 4) decides which icon extent counts.
    int side = 2;
    switch (ioObj.fJustification) {
        case 0:
            side = 0;
            break;
        case 9:
            side = 1;
            break;
        case 11:
            side = 3;
            break;
        default:
            side = 2;
            break;
    }
    const bool along = side == 0 || side == 1;

    // 2, 3. The size class by the content height.
    const int e = (along ? block->fTallestIcon : block->fWidestIcon) + 2;
    const int m = std::max(e, h);
    int tabHeight = 0, standardSize = 0;
    int32_t caps = 0, gap = 0;
    bool changeFont = false;
    if (m < ThemeMiniTabContentHeight) {
        tabHeight = 17, caps = fMiniTabCapsWidth, gap = fMiniTabIconGap, standardSize = 9;
        changeFont = h >= ThemeMiniTabContentHeight;
    } else if (m < ThemeSmallTabContentHeight) {
        tabHeight = ThemeSmallTabHeight, caps = fSmallTabCapsWidth, gap = fSmallTabIconGap, standardSize = 11;
        changeFont = h >= ThemeSmallTabContentHeight;
    } else {
        // The last class has no upper limit, so the titles may be too tall for it. The font test
        // looks at h and not m, because a smaller font does nothing for a tall icon.
        tabHeight = ThemeLargeTabHeight, caps = fLargeTabCapsWidth, gap = 4, standardSize = 13;
        changeFont = h >= ThemeLargeTabContentHeight;
    }
    // Held so that the context can get its own font back at the end; the derived font serves the
    // measuring below.
    ovak::VRefPtr<const ovak::VFont> savedFont(gc->GetFont());
    if (changeFont) {
        ovak::VRefPtr<ovak::VFont> derived;
        derived.Adopt(gc->GetFont()->DeriveFontSize(standardSize, 72, true));
        // When no font can be derived, the context keeps its font and fTitleFontSize keeps that
        // font's size, so the stored size still matches the font used for measuring.
        if (derived.Get() != nullptr) {
            gc->SetFont(derived.Get());
            block->fTitleFontSize = int16_t(standardSize);
        }
    }

    // 4. The strip and the pane.
    const int t = tabHeight, half = (t + 2) / 2;
    Rect strip, pane;
    switch (side) {
        case 0:
            strip = MacRect(T + 2, L, T + 2 + t, R), pane = MacRect(T + half, L, B, R);
            break;
        case 1:
            strip = MacRect(B - 2 - t, L, B, R), pane = MacRect(T, L, B - half, R);
            break;
        case 3:
            strip = MacRect(T, L, B, L + t + 2), pane = MacRect(T, L + half, B, R);
            break;
        default:
            strip = MacRect(T, R - 2 - t, B, R), pane = MacRect(T, L, B, R - half);
            break;
    }
    block->fMacTabRect = strip;
    block->fMacPaneRect = pane;
    block->fTabDirection = int16_t(side);
    block->fOptionBit = false;
    block->fTabHeight = int16_t(t);
    // The smaller of the two counts keeps the indexing below inside the vector. With no items
    // fLastVisible becomes -1 and the loops over the tabs do nothing.
    const int count = std::min<int>(block->fItemCount, int(block->fItems.size()));
    block->fLastVisible = int16_t(count - 1);
    // From here the layout works on one axis: s and f are the strip's start and end along its run,
    // A is the length available between them.
    int s = along ? strip.left : strip.top;
    const int f = along ? strip.right : strip.bottom;
    const int A = f - s;

    // 5. Measure.
    std::vector<int> iconLength(size_t(count), 0), titleLength(size_t(count), 0);
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        VI_TabItemBLock& item = block->fItems[size_t(i)];
        short w = 0, ht = 0;
        block->GetItemIconSize(short(i), w, ht);
        const bool hasIcon = item.fIcon != nullptr;
        // The length an icon takes is measured along the strip, so this is the opposite extent to
        // the one used for the size class.
        iconLength[size_t(i)] = hasIcon ? (along ? w : ht) : 0;
        double tw = 0, th = 0;
        if (!item.fTitle.IsEmpty())
            MeasureText(ioObj, item.fTitle, tw, th, kVI_TextSingleLine);
        item.fTitleWidth = int32_t(tw);
        // The title width was cut to an integer, and 2 is added as slack: 40.7 becomes 40 and then
        // 42. A title of width 0 gets no slack, and so no gap either.
        titleLength[size_t(i)] = item.fTitleWidth != 0 ? item.fTitleWidth + 2 : 0;
        int length = titleLength[size_t(i)];
        if (hasIcon)
            length += iconLength[size_t(i)] + (titleLength[size_t(i)] != 0 ? gap : 0);
        sum += length + 2 * caps;
    }
    // Neighbours overlap by one pixel, which takes count - 1 off the sum. With caps of 10, a gap
    // of 4, an icon of 16 and a title length of 42, a tab needs 82, and three of them need 246 - 2
    // = 244.
    int64_t n = sum + 1 - count;

    // 6. Fit.
    if (block->fFirstVisible == 0 && n <= A) {
    } else if (n < A) {
        block->fFirstVisible = 0;
    } else if (count > 0 && block->fIconCount == count) {
        // Titles are dropped only if every tab has an icon to stand for it. In the example above a
        // tab shrinks to 16 + 20 = 36, and three need 108 - 2 = 106. The new n also feeds the
        // centring.
        int64_t iconsOnly = 0;
        for (int i = 0; i < count; ++i)
            iconsOnly += iconLength[size_t(i)] + 2 * caps;
        n = iconsOnly + 1 - count;
        if (n < A && block->fFirstVisible != 0)
            block->fFirstVisible = 0;
        block->fOptionBit = true;
    }
    // The stored first tab may come from a time when there were more items, so it is brought back
    // into range before it is used as an index.
    block->fFirstVisible = int16_t(std::clamp<int>(block->fFirstVisible, 0, std::max(count - 1, 0)));

    // 7. Centring.
    if (A > n)
        s += int((A - n) / 2);

    // 8. Place the tabs in view; the first to pass the strip's end is the
    // last one shown.
    for (VI_TabItemBLock& item : block->fItems)
        SetItemRect(item, Rect{0, 0, 0, 0});
    bool overflow = false;
    // With a strip from 0 to 300 and n = 244, centring moves s to 28. Three tabs of 82 then lie at
    // 28 to 110, 109 to 191 and 190 to 272.
    int position = s;
    for (int i = block->fFirstVisible; i <= block->fLastVisible && i < count; ++i) {
        const int title = block->fOptionBit ? 0 : titleLength[size_t(i)];
        // This has to be the same formula as in the measuring above, or tabs that were found to
        // fit would run past the end.
        int length = title + 2 * caps;
        if (block->fItems[size_t(i)].fIcon != nullptr)
            length += iconLength[size_t(i)] + (title != 0 ? gap : 0);
        const int end = position + length;
        SetItemRect(block->fItems[size_t(i)], along ? MacRect(strip.top, position, strip.bottom, end)
                                                    : MacRect(position, strip.left, end, strip.right));
        // Neighbours share their border pixel, as the measure of step 5
        // counts them: tabs that fit by it stay inside the strip.
        position = end - 1;
        // The tab that crosses the end has already been given its rectangle; ending exactly at f
        // still counts as fitting.
        if (end > f) {
            block->fLastVisible = int16_t(i);
            overflow = true;
            break;
        }
    }

    // 9. Collapse into one pop-up tab.
    block->fLayoutFlag = overflow || block->fFirstVisible != 0;
    block->fPopupFlag = false;
    if (block->fLayoutFlag && count > 0) {
        // The button is as wide as the widest item needs, so its width does not depend on which
        // tab is current.
        int widest = 0;
        for (int i = 0; i < count; ++i) {
            const VI_TabItemBLock& item = block->fItems[size_t(i)];
            const int w =
                (item.fIcon != nullptr ? iconLength[size_t(i)] + gap : 0) + caps + gap + 23 + item.fTitleWidth;
            widest = std::max(widest, w);
        }
        const int width = std::min(widest, A);
        VI_TabItemBLock& first = block->fItems[0];
        // From here until the next layout the first item's fTitleWidth holds the button's width,
        // not that of its title.
        first.fTitleWidth = width;
        const int left = strip.left + (strip.right - (strip.left + width)) / 2;
        // If the strip was scrolled, the first item was not placed and its rectangle is still
        // empty; the strip's own top and bottom are used then.
        const int top = first.fMacRect.top != first.fMacRect.bottom ? first.fMacRect.top : strip.top;
        const int bottom = first.fMacRect.top != first.fMacRect.bottom ? first.fMacRect.bottom : strip.bottom;
        SetItemRect(first, MacRect(top, left, bottom, left + width));
        block->fPopupFlag = true;
        // Undoes the cut made when a tab ran over the end, so the range reaches the last item
        // again.
        block->fLastVisible = int16_t(count - 1);
    }

    // 10.
    block->fCurrentItem = nullptr;
    block->fCurrentItemIndex = 0;
    // Comes after the strip and pane are stored: this method writes only their integer rectangles,
    // while the drawing reads fTabRect and fPaneRect.
    block->UpdateVRect();
    if (changeFont)
        gc->SetFont(savedFont.Get());
}

// Lays the tabs out afresh on each call, then draws the pane first and the tabs over it, since the
// pane's edge runs beneath the strip. Font changes happen between SaveContext and RestoreContext,
// so each return after the save must restore first.
void GCVI_Handler_Screen::xDraw_TabControl(VIObj& ioObj)
{
    VGraphicContext* gc = ioObj.fGC.GetGraphicContext();
    VI_TabInfoBlock* block = ioObj.fTabBlock;
    if (gc == nullptr || !IsDrawableRect(ioObj.fVRect))
        return;
    const VI_FlatPainter::Look look = GetLook(ioObj);
    if (block == nullptr) {
        // A tab control without tabs shows its pane only.
        _DrawGroupBox(ioObj.fVRect, *gc, ioObj.IsPrinting());
        return;
    }
    xBuildTabRect(ioObj);
    int32_t caps = 0, gap = 0;
    short size = 0;
    GetTabMetrics(block->fTabHeight, caps, gap, size);
    const VRect& strip = block->fTabRect;
    const VRect& pane = block->fPaneRect;
    const int side = block->fTabDirection;
    // The pane shows when it reaches beyond the strip.
    if ((side == 0 && pane.GetBottom() > strip.GetBottom() + 5) || (side == 1 && strip.y - 5 > pane.y) || side >= 2)
        _DrawGroupBox(pane, *gc, ioObj.IsPrinting());

    gc->SaveContext();
    // The layout has put the context's font back, so the title font is derived again here from the
    // stored size.
    if (block->fTitleFontSize != 0) {
        ovak::VRefPtr<ovak::VFont> sized;
        sized.Adopt(gc->GetFont()->DeriveFontSize(block->fTitleFontSize, 72, true));
        if (sized.Get() != nullptr)
            gc->SetFont(sized.Get());
    }
    const bool active = ioObj.IsParentWindowActive() && !IsGreyed(_GetDrawState(ioObj));
    const bool dark = look.dark;
    // An inactive window, a greyed control and a disabled item all give the disabled text colour;
    // the selected colour needs an active control and an enabled item.
    const auto titleColor = [&](const VI_TabItemBLock& inItem, bool inSelected) {
        ESystemColor name = ESystemColor::kDisabledControlTextColor;
        if (active && inItem.fEnabled)
            name = inSelected ? ESystemColor::kSelectedMenuItemTextColor : ESystemColor::kTextColor;
        return _ConvertAlphaToColor(vitheme::GetSystemColor(name, dark), nullptr);
    };

    if (block->fLayoutFlag) {
        VI_TabItemBLock* first = block->GetItemPtr(0);
        if (first != nullptr) {
            // Collapsed: one pop-up button with the current tab's title.
            block->fOptionBit = false;
            VI_ButtonDrawInfo info;
            info.version = 0;
            info.kind = uint16_t(size == 1 ? 29 : size == 3 ? 30 : 28);
            info.state = _GetDrawState(ioObj);
            info.value = 0;
            info.adornment = kVI_AdornmentArrowLeft;
            VRect label;
            // The button reports the room left for its text in label, so the title is drawn only
            // after the button has been.
            if (VI_FlatPainter::DrawButton(*gc, first->fRect, info, look, &label)) {
                const VI_TabItemBLock* current = block->GetItemPtr(-1);
                if (current != nullptr && !current->fTitle.IsEmpty()) {
                    VColor text;
                    if (!vitheme::GetThemeTextColor(IsGreyed(info.state) ? 13 : 12, dark, text))
                        text = VColor(0, 0, 0);
                    text = _ConvertAlphaToColor(text, nullptr);
                    DrawText(ioObj, current->fTitle, label, ovak::AL_LEFT, ovak::AL_LEFT,
                             kVI_TextSingleLine | kVI_TextContextColor, 0, &text);
                }
            }
        }
        block->fCurrentItem = nullptr;
        block->fCurrentItemIndex = 0;
        (void)gc->RestoreContext();   // saved above
        return;
    }

    const int first = block->fFirstVisible, last = block->fLastVisible;
    for (int i = first; i <= last; ++i) {
        VI_TabItemBLock* item = block->GetItemPtr(short(i));
        if (item == nullptr || !IsDrawableRect(item->fRect))
            continue;
        const bool selected = i == block->fCurrentTab;
        const int32_t state = _GetDrawState(ioObj);
        int style = 0;
        // State 0 is tested before the item's own enabling, so a disabled item still gets 4 or 2
        // in that state.
        if (selected)
            style = state == 0 ? 4 : (item->fEnabled && !IsGreyed(state)) ? 3 : 6;
        else
            style = state == 0 ? 2 : (item->fEnabled && !IsGreyed(state)) ? 0 : 5;
        // The place within the visible run: 0 first, 1 between, 2 last, 3 alone. Tabs 0 to 2 in
        // view get 0, 1 and 2.
        int position = 1;
        if (first == last)
            position = 3;
        else if (i == first)
            position = 0;
        else if (i == last)
            position = 2;
        block->fCurrentItem = item;
        block->fCurrentItemIndex = int16_t(i);
        (void)VI_FlatPainter::DrawTab(*gc, item->fRect, style, position, side, look);
        const VRect& tab = item->fRect;
        double textStart = tab.x + caps;
        short iconWidth = 0, iconHeight = 0;
        block->GetItemIconSize(short(i), iconWidth, iconHeight);
        if (item->fIcon != nullptr) {
            // Centred across the tab and rounded down to a whole coordinate: y = 2, a height of 17
            // and an icon of 16 give 2.5, so the icon starts at 2.
            const VRect icon{tab.x + caps, std::floor(tab.y + tab.height / 2 - iconHeight * 0.5), double(iconWidth),
                             double(iconHeight)};
            block->DrawListIcon(gc, short(i), icon);
            textStart = icon.GetRight() + (iconWidth > 0 ? gap : 0);
        }
        if (block->fOptionBit || item->fTitle.IsEmpty())
            continue;
        // Style 3 is required as well, so a selected tab in state 0 or a greyed one does not take
        // the selected text colour.
        const VColor color = titleColor(*item, selected && style == 3);
        // With an icon the title gets what remains between the gap and the right cap. A tab from
        // 28 to 110 has its icon at 38 to 54 and its text from 58, which leaves 110 - 58 - 10 =
        // 42, the measured title length. Without an icon the title is centred in the whole tab.
        const VRect box{textStart, tab.y, tab.GetRight() - textStart - (item->fIcon != nullptr ? caps : 0), tab.height};
        DrawText(ioObj, item->fTitle, item->fIcon != nullptr ? box : tab,
                 item->fIcon != nullptr ? ovak::AL_LEFT : ovak::AL_CENTER, ovak::AL_CENTER, kVI_TextSingleLine, 0,
                 &color);
    }
    block->fCurrentItem = nullptr;
    block->fCurrentItemIndex = 0;
    (void)gc->RestoreContext();   // saved above
}
