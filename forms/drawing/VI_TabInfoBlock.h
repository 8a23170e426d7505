// VI_TabInfoBlock: the parameter block of a tab control: one item a tab
// (title, icon, enabled and selected), the current tab, the tabs scrolled
// into view, and the rectangles the drawing handlers' layouts compute for
// the tab strip, the pane, the scroll arrows and each tab. The block only
// keeps what the layouts write; the handlers lay it out and track clicks.
// A description built for a tab control owns its block; form editors build
// blocks of a given number of empty items.
// Thread rule: owned by one description or one form object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {
class VGraphicContext;
class VTree;
}   // namespace ovak

class V8ZPictureProxy;
class VFormContext;
class VFormObject;

// A tab control as its drawing asks it: the list of choices its tabs come
// from (null for none, as for a tab control showing an array). The tab
// control object implements it.
class VI_TabListSource {
public:
    virtual ovak::VTree* GetChoiceList() const = 0;

protected:
    ~VI_TabListSource() = default;
};

// One tab. A copy keeps the legacy rectangle, the icon (a copy of it) and
// the title width; its toolbox rectangle starts empty.
class VI_TabItemBLock {
public:
    VI_TabItemBLock();
    VI_TabItemBLock(const VI_TabItemBLock& inOther);
    VI_TabItemBLock& operator=(const VI_TabItemBLock& inOther);
    virtual ~VI_TabItemBLock();

    ovak::VString fTitle;
    Rect fMacRect = {0, 0, 0, 0};
    ovak::VRect fRect;
    std::unique_ptr<V8ZPictureProxy> fIcon;
    bool fEnabled = true;
    bool fSelected = false;
    int32_t fTitleWidth = 0;
};

class VI_TabInfoBlock : public ovak::VObject {
public:
    VI_TabInfoBlock() : VI_TabInfoBlock(short(0)) {}
    // inCount empty items; current tab, first visible and icon count 0.
    explicit VI_TabInfoBlock(short inCount);
    // The tabs of a tab control object: its array's elements, else the
    // top-level items of its hierarchical list (made by the objects,
    // objects/VI_TabInfoBlockFromObject.cpp).
    explicit VI_TabInfoBlock(VFormObject& inObject);
    ~VI_TabInfoBlock() override;
    VI_TabInfoBlock(const VI_TabInfoBlock&) = delete;
    VI_TabInfoBlock& operator=(const VI_TabInfoBlock&) = delete;

    void BuildFromArray(VFormObject& inObject);
    void BuildFromVTree(VFormObject& inObject);
    // The tabs of these labels, with the control's current tab, state and
    // first tab in view.
    void BuildFromLabels(VFormObject& inObject, const std::vector<ovak::VString>& inLabels);

    // Sets the tab at inIndex (nothing outside the items): flags, a copy of
    // the icon, the title localized through the form context.
    void SetTabItem(short inIndex, const ovak::VString& inTitle, unsigned char inSelected, unsigned char inEnabled,
                    const V8ZPictureProxy* inIcon, const VFormContext* inContext);
    // -1 is the current tab (null when there is none); null outside.
    VI_TabItemBLock* GetItemPtr(short inIndex);
    void GetItemIconSize(short inIndex, short& outWidth, short& outHeight);
    void GetItemIconRect(short inIndex, ovak::VRect& outRect);
    // The tab's icon in the rectangle; disabled tabs show its grey version.
    void DrawListIcon(ovak::VGraphicContext* ioContext, short inIndex, const ovak::VRect& inRect);

    void SetTabRect(const ovak::VRect& inRect);
    void SetPaneRect(const ovak::VRect& inRect);
    void SetLeftScrollerRect(const ovak::VRect& inRect);
    void SetRightScrollerRect(const ovak::VRect& inRect);
    // The four toolbox rectangles from their legacy copies.
    void UpdateVRect();

    bool ScrollLeft();
    bool ScrollRight();

    // Members, in this order.
    int16_t fCurrentTab = 0;
    int16_t fItemCount = 0;
    int16_t fFirstVisible = 0;
    int16_t fLastVisible = 0;
    bool fPopupFlag = false;
    bool fOptionBit = false;    // the layouts' icons-only flag
    bool fLayoutFlag = false;   // overflow or scrolled strip
    bool fTransparent = false;
    int16_t fIconCount = 0;
    int16_t fTitleFontSize = 0;
    Rect fMacTabRect = {0, 0, 0, 0};
    Rect fMacPaneRect = {0, 0, 0, 0};
    int16_t fTabDirection = 0;   // 0 top, 1 bottom, 2 right, 3 left
    int16_t fTabHeight = 0;
    int16_t fWidestIcon = 0;
    int16_t fTallestIcon = 0;
    Rect fMacLeftScrollerRect = {0, 0, 0, 0};
    Rect fMacRightScrollerRect = {0, 0, 0, 0};
    VI_TabItemBLock* fCurrentItem = nullptr;
    int16_t fCurrentItemIndex = 0;
    std::vector<VI_TabItemBLock> fItems;
    uint8_t fScrollToCurrent = 0;
    int32_t fScrollArrowWidth = 0;
    ovak::VRect fPaneRect;
    ovak::VRect fTabRect;
    ovak::VRect fLeftScrollerRect;
    ovak::VRect fRightScrollerRect;

private:
    void SetItemCount(int inCount);
};
