// The tab control's parameter block: its items, the tabs in view and the
// rectangles the handlers' layouts keep in it.
#include "forms/drawing/VI_TabInfoBlock.h"

#include <algorithm>
#include <vector>

#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "values/ChampVar.h"
#include "values/VTree.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using ovak::VRect;
using ovak::VString;

// ---- One tab

VI_TabItemBLock::VI_TabItemBLock() = default;

// Members first take their default initializers, so the assignment starts from an item with a null
// icon.
VI_TabItemBLock::VI_TabItemBLock(const VI_TabItemBLock& inOther) { *this = inOther; }

VI_TabItemBLock& VI_TabItemBLock::operator=(const VI_TabItemBLock& inOther)
{
    // Without this test, assigning an item to itself would empty its fRect.
    if (this == &inOther)
        return *this;
    fTitle = inOther.fTitle;
    fMacRect = inOther.fMacRect;
    fRect = VRect{};
    // The new proxy is built before reset releases the old one, so each item ends up owning its
    // own icon.
    fIcon.reset(inOther.fIcon != nullptr ? new V8ZPictureProxy(*inOther.fIcon) : nullptr);
    fEnabled = inOther.fEnabled;
    fSelected = inOther.fSelected;
    fTitleWidth = inOther.fTitleWidth;
    return *this;
}

// Defined here, where V8ZPictureProxy is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete the icon.
VI_TabItemBLock::~VI_TabItemBLock() = default;

// ---- The block

VI_TabInfoBlock::VI_TabInfoBlock(short inCount) { SetItemCount(std::max<int>(inCount, 0)); }

VI_TabInfoBlock::~VI_TabInfoBlock() = default;

void VI_TabInfoBlock::SetItemCount(int inCount)
{
    // The clamp keeps the count within int16_t: 40000 becomes 32767 and -1 becomes 0, so
    // fItemCount and the vector's size agree.
    inCount = std::clamp(inCount, 0, 32767);
    fItemCount = int16_t(inCount);
    // Resizing can move the items, so pointers taken earlier from GetItemPtr must not be kept
    // across it.
    fItems.resize(size_t(inCount));
}

void VI_TabInfoBlock::SetTabItem(short inIndex, const VString& inTitle, unsigned char inSelected,
                                 unsigned char inEnabled, const V8ZPictureProxy* inIcon, const VFormContext* inContext)
{
    if (inIndex < 0 || inIndex >= fItemCount || size_t(inIndex) >= fItems.size())
        return;
    VI_TabItemBLock& item = fItems[size_t(inIndex)];
    item.fEnabled = inEnabled != 0;
    item.fSelected = inSelected != 0;
    short width = 0, height = 0;
    if (inIcon != nullptr) {
        item.fIcon = std::make_unique<V8ZPictureProxy>(*inIcon);
        (void)item.fIcon->Synchronize();   // a picture that does not load keeps its size 0
        // Measured only after the icon is stored and synchronized, because the size is read back
        // from the item's own copy.
        GetItemIconSize(inIndex, width, height);
    } else {
        item.fIcon.reset();
    }
    // The given title is kept when it is empty, when there is no context, or when LocalizeLabel
    // returns false.
    VString localized;
    if (inTitle.GetLength() > 0 && inContext != nullptr && inContext->LocalizeLabel(inTitle, localized))
        item.fTitle = localized;
    else
        item.fTitle = inTitle;
    // Running maxima over the calls; a tab without an icon brings 0 and leaves them as they are.
    fWidestIcon = std::max(fWidestIcon, width);
    fTallestIcon = std::max(fTallestIcon, height);
    if (inIcon != nullptr)
        ++fIconCount;
}

VI_TabItemBLock* VI_TabInfoBlock::GetItemPtr(short inIndex)
{
    // The substituted index still goes through the range test below, so a current tab of -1 gives
    // null.
    if (inIndex == -1)
        inIndex = fCurrentTab;
    if (inIndex < 0 || inIndex >= fItemCount || size_t(inIndex) >= fItems.size())
        return nullptr;
    return &fItems[size_t(inIndex)];
}

void VI_TabInfoBlock::GetItemIconSize(short inIndex, short& outWidth, short& outHeight)
{
    outWidth = 0;
    outHeight = 0;
    // Negative indexes stop here, so -1 does not select the current tab as it does in GetItemPtr.
    const VI_TabItemBLock* item = inIndex < 0 ? nullptr : GetItemPtr(inIndex);
    if (item == nullptr || item->fIcon == nullptr)
        return;
    // Limited to what a short holds: a picture 40000 wide reports 32767.
    outWidth = short(std::clamp(item->fIcon->GetWidth(), 0, 32767));
    outHeight = short(std::clamp(item->fIcon->GetHeight(), 0, 32767));
}

void VI_TabInfoBlock::GetItemIconRect(short inIndex, VRect& outRect)
{
    short width = 0, height = 0;
    GetItemIconSize(inIndex, width, height);
    outRect = VRect{0, 0, double(width), double(height)};
}

void VI_TabInfoBlock::DrawListIcon(ovak::VGraphicContext* ioContext, short inIndex, const VRect& inRect)
{
    const VI_TabItemBLock* item = inIndex < 0 ? nullptr : GetItemPtr(inIndex);
    if (ioContext == nullptr || item == nullptr || item->fIcon == nullptr)
        return;
    item->fIcon->Draw(*ioContext, inRect, !item->fEnabled);
}

// Writes the toolbox rectangle and its legacy copy together, as the three setters below do, so
// that a later UpdateVRect starts from current values.
void VI_TabInfoBlock::SetTabRect(const VRect& inRect)
{
    fTabRect = inRect;
    VRectToMacRect(inRect, fMacTabRect);
}

void VI_TabInfoBlock::SetPaneRect(const VRect& inRect)
{
    fPaneRect = inRect;
    VRectToMacRect(inRect, fMacPaneRect);
}

void VI_TabInfoBlock::SetLeftScrollerRect(const VRect& inRect)
{
    fLeftScrollerRect = inRect;
    VRectToMacRect(inRect, fMacLeftScrollerRect);
}

void VI_TabInfoBlock::SetRightScrollerRect(const VRect& inRect)
{
    fRightScrollerRect = inRect;
    VRectToMacRect(inRect, fMacRightScrollerRect);
}

// Overwrites whatever the toolbox rectangles held; the rectangles of the single tabs are not
// touched.
void VI_TabInfoBlock::UpdateVRect()
{
    MacRectToVRect(fMacTabRect, fTabRect);
    MacRectToVRect(fMacPaneRect, fPaneRect);
    MacRectToVRect(fMacLeftScrollerRect, fLeftScrollerRect);
    MacRectToVRect(fMacRightScrollerRect, fRightScrollerRect);
}

// Moves only fFirstVisible; fLastVisible keeps its value here.
bool VI_TabInfoBlock::ScrollLeft()
{
    if (fFirstVisible <= 0)
        return false;
    --fFirstVisible;
    return true;
}

bool VI_TabInfoBlock::ScrollRight()
{
    // With 5 items, a last visible tab of 4 stops the scroll; with no items, 0 >= -1 stops it too.
    if (fLastVisible >= fItemCount - 1)
        return false;
    ++fFirstVisible;
    return true;
}
