// The thumbnail chooser: a grid of equal cells that shows a list of items
// (a thumbnail and a title each), browsed by keys, selected by clicks (one
// item, a range with Shift, toggled items with Command), with the edit
// commands handed to a delegate. _VChooser keeps the grid, the current
// item, hit testing and keyboard moves; VAdvancedChooser adds the display
// modes, the thumbnails and their cache, the multiple selection and the
// delegates. Thumbnails are fetched only from the second draw on and never
// while the view scrolls live. The items and delegates belong to the owner.
// Thread rule: used by the process that shows the view.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VFrame.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VGraphicContext;
class VKeyEvent;
class VScrap;
}   // namespace ovak

class _VChooser;
class VAdvancedChooser;

// One item of a chooser: the owner's payload and a cached thumbnail.
class VAdvancedChooserItem {
public:
    explicit VAdvancedChooserItem(void* inOwnerData = nullptr) : fOwnerData(inOwnerData) {}
    virtual ~VAdvancedChooserItem() = default;

    void* GetOwnerData() const { return fOwnerData; }
    bool IsSelected() const { return fSelected; }
    void SetSelected(bool inSelected) { fSelected = inSelected; }

    // A thumbnail of at most that size, retained (null: none);
    // outCacheable says whether the item may keep it.
    virtual ovak::VPictureData* DoGetThumbnail(int32_t inWidth, int32_t inHeight, bool& outCacheable)
    {
        outCacheable = false;
        return nullptr;
    }
    virtual ovak::VString DoGetTitle() const { return ovak::VString(); }
    // True when the cached thumbnail is out of date.
    virtual bool DoSetDirty() { return false; }

    ovak::VPictureData* GetCachedThumbnail() const { return fThumbnail.Get(); }
    void SetCachedThumbnail(ovak::VPictureData* inPicture) { fThumbnail = inPicture; }

private:
    void* fOwnerData;
    bool fSelected = false;
    ovak::VRefPtr<ovak::VPictureData> fThumbnail;
};

// Titles and thumbnails of the owner (each answer replaces the item's own).
class IAdvancedChooserDataProvider {
public:
    virtual ~IAdvancedChooserDataProvider() = default;
    virtual ovak::VString IAdvancedChooser_GetTitle(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem) = 0;
    // Retained, null for none.
    virtual ovak::VPictureData* IAdvancedChooser_GetThumbnail(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem,
                                                              int32_t inWidth, int32_t inHeight,
                                                              bool& outCacheable) = 0;
    // The chooser goes (its form object with its window): the provider
    // stops using it.
    virtual void IAdvancedChooser_ChooserDestroyed(VAdvancedChooser* /*inChooser*/) {}
};

// The clipboard and the drops of the owner.
class IAdvancedChooserScrapDragInterface {
public:
    virtual ~IAdvancedChooserScrapDragInterface() = default;
    virtual void IAdvancedChooser_PutSelectionToScrap(VAdvancedChooser* inChooser,
                                                      const std::vector<VAdvancedChooserItem*>& inSelection,
                                                      ovak::VScrap* ioScrap) = 0;
    virtual void IAdvancedChooser_DoPaste(VAdvancedChooser* inChooser, ovak::VScrap* inScrap) = 0;
    virtual void IAdvancedChooser_DoClear(VAdvancedChooser* inChooser,
                                          const std::vector<VAdvancedChooserItem*>& inSelection) = 0;
    virtual bool IAdvancedChooser_AcceptDrop(VAdvancedChooser* inChooser, const ovak::VScrap& inScrap) = 0;
    // The picture a drag of these items shows under the mouse (left null:
    // none, the drag shows no picture).
    virtual void IAdvancedChooser_BuildDragImage(VAdvancedChooser* inChooser,
                                                 const std::vector<VAdvancedChooserItem*>& inSelection,
                                                 ovak::VRefPtr<ovak::VPictureData>& outPicture)
    {
        (void)inChooser;
        (void)inSelection;
        outPicture = nullptr;
    }
};

// What the owner decides of the user's edit commands and keys: the edit
// command status bits of a selection, and a key by the chooser's key codes
// (true when handled; the owner passes the others to DoChooserKey).
class IAdvancedChooserUserInteractionInterface {
public:
    virtual ~IAdvancedChooserUserInteractionInterface() = default;
    virtual uint32_t IAdvancedChooser_GetEditCommandsStatus(VAdvancedChooser* inChooser,
                                                            const std::vector<VAdvancedChooserItem*>& inSelection) = 0;
    virtual bool IAdvancedChooser_DoKey(VAdvancedChooser* inChooser, uint16_t inKeyCode, uint32_t inModifiers) = 0;
};

class _VChooser : public ovak::VUserFrame {
public:
    // Cells below this size are taken at this size (no division by zero).
    static constexpr int16_t kMinCellSize = 1;
    enum : uint16_t {
        kKey_Tab = 9,
        kKey_Return = 13,
        kKey_PageUp = 33,
        kKey_PageDown = 34,
        kKey_Left = 37,
        kKey_Up = 38,
        kKey_Right = 39,
        kKey_Down = 40,
        kKey_Enter = 43,
        kKey_Backspace = 8,
        kKey_Home = 36,
        kKey_Delete = 46
    };
    enum : uint32_t { kModifier_Command = 1, kModifier_Shift = 2 };

    _VChooser(int16_t inCellWidth, int16_t inCellHeight, bool inAllowNoCurrent);

    void SetList(std::vector<VAdvancedChooserItem*>* inList);
    std::vector<VAdvancedChooserItem*>* GetList() const { return fList; }
    int32_t GetCount() const { return fList != nullptr ? int32_t(fList->size()) : 0; }
    void SetCellSize(int16_t inWidth, int16_t inHeight);
    int16_t GetCellWidth() const { return fCellWidth; }
    int16_t GetCellHeight() const { return fCellHeight; }
    // 0: cells fill rows and the view scrolls vertically; else columns.
    void SetGrowMode(int16_t inMode);
    void SetBackgroundColor(int16_t inMode, const ovak::VColor& inColor);

    int32_t GetCurrent() const { return fCurrent; }
    void SetCurrentByIndex(int32_t inIndex, bool inScroll);
    // Rows and items per row (rows mode), items per column and columns.
    void GetRowCols(int32_t& outRows, int32_t& outColumns) const;
    // The item under a point of the view (virtual position added), -1 none.
    int32_t ItemIndexFromPoint(const ovak::VPoint& inPoint) const;
    int32_t FindPos(const VAdvancedChooserItem* inItem) const;
    void Delete(VAdvancedChooserItem* inItem, bool inDestroy);
    // The size the grid needs (rows mode: the view's width).
    ovak::VPoint GetVirtualSize() const;
    ovak::VRect GetCellRect(int32_t inIndex) const;

    void Draw(ovak::VGraphicContext& ioContext);
    // Drawn as a view (its own coordinates).
    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
    int32_t GetDrawCount() const { return fDrawCount; }
    // An owner that shows the chooser outside a window's views (a form
    // object draws it into its own area) is told each time the chooser
    // must be drawn again: its own invalidation reaches no window.
    void SetRedrawHandler(std::function<void()> inHandler) { fOnRedraw = std::move(inHandler); }

protected:
    // Invalidates the chooser and tells its owner.
    void Redraw()
    {
        Invalidate();
        if (fOnRedraw)
            fOnRedraw();
    }
    virtual void DoPaintOne(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell, VAdvancedChooserItem* inItem,
                            bool inIsCurrent, bool inFlag)
    {}
    virtual void DoDrawDone() {}
    // Items in a row (rows mode) or in a column.
    int32_t PerLine() const;
    void ScrollToShow(int32_t inIndex);

    std::vector<VAdvancedChooserItem*>* fList = nullptr;
    int16_t fCellWidth, fCellHeight;
    int16_t fGrowMode = 0;
    int32_t fCurrent = -1;
    bool fAllowNoCurrent;
    int16_t fBackgroundMode = 0;
    ovak::VColor fBackground{0xFF, 0xFF, 0xFF};
    int32_t fDrawCount = 0;
    std::function<void()> fOnRedraw;
};

class VAdvancedChooser : public _VChooser {
public:
    enum : int16_t { kMode_List = 1, kMode_Thumbnails = 2, kMode_CustomFrame = 3 };
    // Edit command status bits.
    enum : uint32_t {
        kStatus_Cut = 1u << 2,
        kStatus_Copy = 1u << 3,
        kStatus_Paste = 1u << 4,
        kStatus_Clear = 1u << 5,
        kStatus_SelectAll = 1u << 6
    };

    VAdvancedChooser();
    ~VAdvancedChooser() override;

    void SetDisplayMode(int16_t inMode);
    int16_t GetDisplayMode() const { return fDisplayMode; }
    void SetImagetteSize(int16_t inWidth, int16_t inHeight);
    void GetThumbSizes(int32_t& outWidth, int32_t& outHeight) const;
    void SetMultipleSelection(bool inAllowed) { fMultiple = inAllowed; }
    void SetDataProvider(IAdvancedChooserDataProvider* inProvider) { fProvider = inProvider; }
    void SetScrapDragInterface(IAdvancedChooserScrapDragInterface* inScrap) { fScrap = inScrap; }
    IAdvancedChooserScrapDragInterface* GetScrapDragInterface() const { return fScrap; }
    // The owner's rules for edit commands and keys (null: the chooser's own).
    void SetUserInteractionInterface(IAdvancedChooserUserInteractionInterface* inInteraction)
    {
        fInteraction = inInteraction;
    }
    // Whether items show their tips (the provider's tip texts).
    void SetTipsEnable(bool inEnabled) { fTipsEnabled = inEnabled; }
    bool IsTipsEnabled() const { return fTipsEnabled; }
    // What the hosting object runs when the selection changed by keys.
    void SetSelectionChangeHandler(std::function<void()> inHandler) { fOnSelectionChange = std::move(inHandler); }
    // Set by the page that hosts it: nothing is painted while hidden.
    void SetVisible(bool inVisible) { fVisible = inVisible; }
    // Between the frame messages of a live scroll, thumbnails are not fetched.
    void SetLiveScrolling(bool inLive);
    bool IsDrawnOnce() const { return fDrawnOnce; }
    int32_t GetThumbnailFetches() const { return fFetches; }

    VAdvancedChooserItem* GetCurrentItem() const;
    void DeselectAll();
    // The selected items in list order.
    int32_t BuildSelection(std::vector<VAdvancedChooserItem*>& outSelection) const;
    int32_t GetSelectedCount() const { return fSelectedCount; }
    int32_t GetAnchor() const { return fAnchor; }
    // True once after each change of the selection.
    bool CheckSelectionIsChanged();

    // The user: clicks at a point of the view with the chooser's modifier
    // values, and keys by the chooser's key codes; true when handled.
    void DoLeftMouse(const ovak::VPoint& inPoint, uint32_t inModifiers);
    bool DoChooserKey(uint16_t inKeyCode, uint32_t inModifiers);
    // The same as a view of a window: the press at a point of the view
    // (the toolbox's modifier bits are the chooser's), and the keys by the
    // toolbox's key codes.
    bool DoMouseDown(const ovak::VPoint& inPoint, const ovak::VMouseInfo& inInfo) override;
    bool DoKeyDown(const ovak::VKeyEvent& inEvent) override;

    // Edit commands (false without the scrap delegate).
    uint32_t GetEditCommandStatus() const;
    bool DoCopy(ovak::VScrap* ioScrap);
    bool DoCut(ovak::VScrap* ioScrap);
    bool DoPaste(ovak::VScrap* inScrap);
    bool DoClear();
    bool DoSelectAll();
    bool DoAcceptDrop(const ovak::VScrap& inScrap) const;

    // Drags of the selection. A press on an item that is already selected,
    // without modifiers, keeps a multiple selection so that it can be
    // dragged as a whole; the release of that press without a drag leaves
    // the pressed item alone selected (true when the selection changed).
    bool DoLeftMouseUp();
    // Whether a press at that point may start a drag: it falls on an item
    // and the owner takes the chooser's pasteboard and drag work.
    bool CanStartDrag(const ovak::VPoint& inPoint) const;
    // A drag of the selection starts: the owner puts the selected items on
    // the drag's pasteboard and gives the picture it shows. False when there
    // is nothing to drag (no selection, no owner, or nothing put there).
    bool BuildDrag(ovak::VScrap& ioScrap, ovak::VRefPtr<ovak::VPictureData>& outImage);

    // The thumbnail of an item: its cache, else (drawn once and not live
    // scrolling) the provider's or the item's, kept when cacheable.
    ovak::VPictureData* GetThumbnail(VAdvancedChooserItem* inItem);
    ovak::VString GetTitle(VAdvancedChooserItem* inItem) const;

protected:
    void DoPaintOne(ovak::VGraphicContext& ioContext, const ovak::VRect& inCell, VAdvancedChooserItem* inItem,
                    bool inIsCurrent, bool inFlag) override;
    void DoDrawDone() override;

private:
    void SelectOnly(int32_t inIndex);
    void RecountSelection();

    int16_t fDisplayMode = kMode_List;
    int16_t fThumbWidth = 64, fThumbHeight = 64;
    bool fMultiple = false;
    IAdvancedChooserDataProvider* fProvider = nullptr;
    IAdvancedChooserScrapDragInterface* fScrap = nullptr;
    IAdvancedChooserUserInteractionInterface* fInteraction = nullptr;
    bool fTipsEnabled = false;
    std::function<void()> fOnSelectionChange;
    int32_t fFirst = -1, fLast = -1, fAnchor = -1, fSelectedCount = 0;
    int32_t fSavedFirst = -1, fSavedLast = -1, fSavedCount = 0;
    int32_t fPressedSelected = -1;   // a press kept the selection: the item alone selected at its release
    bool fVisible = true;
    bool fDrawnOnce = false;
    bool fLive = false;
    bool fRedrawPending = false;
    int32_t fFetches = 0;
    ovak::VRefPtr<ovak::VPictureData> fScratch;   // a thumbnail the item may not keep
};
