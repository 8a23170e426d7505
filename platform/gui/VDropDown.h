// A drop-down list window: the list of texts a combo box proposes (combo
// mode) or a drop-down list object offers (list mode), with a current item
// that follows the keys and the text typed beside it. The list reports
// the choice or the cancel to its listener. Shown headless, the list asks
// the scripted answers (a menu question over its items): a scripted item
// is chosen at once, a scripted cancel closes it, and without an answer
// the list stays open and takes the keys and clicks the owner passes on.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFont;
class VGraphicContext;
class VView;

// Told by the list of what the user did.
class IDropDownListener {
public:
    virtual ~IDropDownListener() = default;
    // inIndex: the 0-based index of the chosen item.
    virtual void IDDL_Select(int32_t inIndex) = 0;
    virtual void IDDL_Cancel() = 0;
    // The window the list opens over.
    virtual VWindow IDDL_GetParentWindow() = 0;
};

class VDropDown {
public:
    // inBounds: the owner's rectangle in global coordinates (the list opens
    // below it, at least as wide); inListMode: a drop-down list (else a
    // combo box's list).
    VDropDown(IDropDownListener* inListener, const std::vector<VString>& inItems, const VString& inCurrent,
              const VRect& inBounds, bool inListMode, bool inFlag = false);
    ~VDropDown();
    VDropDown(const VDropDown&) = delete;
    VDropDown& operator=(const VDropDown&) = delete;

    void SetFont(VFont* inFont);
    VFont* GetFont() const { return fFont.Get(); }
    void SetTextColor(const VColor& inColor) { fTextColor = inColor; }
    // The item equal to the text becomes the current one (none when none is).
    void SetSuggestItem(bool inOn) { fSuggest = inOn; }
    void SetCurrentValue(const VString& inText);
    // 0 left, 1 centre, 2 right.
    void SetAlignment(int32_t inAlignment) { fAlignment = inAlignment; }
    int32_t GetAlignment() const { return fAlignment; }
    void SetBounds(const VRect& inBounds) { fBounds = inBounds; }
    const VRect& GetBounds() const { return fBounds; }
    // New items; the current item is looked up again by its text.
    void SetValueList(const std::vector<VString>& inItems);
    const std::vector<VString>& GetItems() const { return fItems; }
    bool IsListMode() const { return fListMode; }

    bool IsDropped() const { return fDropped; }
    // Opens the list at a global point (inCurrentIndex >= 0 makes that item
    // current); true when it was shown. A scripted answer is acted on before
    // the call returns.
    bool Show(const VPoint& inGlobal, int32_t inCurrentIndex = -1, VView* inView = nullptr);
    // Pending work of the list (nothing is deferred headless).
    void ProcessIdle() {}
    // Closes the open list without choosing (the listener is not told).
    void Hide() { Close(); }

    // The current item, -1 for none.
    int32_t GetCurrentIndex() const { return fCurrent; }
    void OnUpArrow();
    void OnDownArrow();
    // Chooses an item (the list closes, the listener is told); an index
    // outside the items cancels.
    void Select(int32_t inIndex);
    void Cancel();
    // A key, open or closed: arrows, Home and End move the current item; a
    // letter moves to the next item that begins with it; open, Return
    // chooses the current item (cancels without one) and Escape cancels.
    // True when the key was used.
    bool HandleKey(uint16_t inKeyCode, const VString& inText);

    // Geometry of the open list in global coordinates: rows of one height
    // below the owner's rectangle.
    double GetRowHeight() const;
    VRect GetListBounds() const;
    // The item under a global point, -1 for none.
    int32_t GetItemAt(const VPoint& inGlobal) const;
    // A press while open: on an item chooses it, elsewhere cancels.
    void HandleClick(const VPoint& inGlobal);
    // Draws the open list into a context whose origin is the list's
    // top-left corner: the background, the current item highlighted and
    // every text in the list's font and colour.
    void Draw(VGraphicContext& ioContext) const;

private:
    void Close() { fDropped = false; }

    IDropDownListener* fListener;
    std::vector<VString> fItems;
    VRect fBounds;
    VPoint fShownAt;
    bool fListMode;
    bool fSuggest = false;
    bool fDropped = false;
    int32_t fCurrent = -1;
    int32_t fAlignment = 0;
    VColor fTextColor;
    VRefPtr<VFont> fFont;
};

}   // namespace ovak
