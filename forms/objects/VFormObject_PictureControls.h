// Picture buttons (kind 27) and picture pop-up menus (kind 17): controls
// that show one frame of a picture cut into a grid. A button's value is
// the frame shown (from 0), which clicks, its shortcut or its own timer
// move on; a pop-up menu's value is the cell chosen (from 1, 0 for none)
// in a menu whose one item is the whole grid. Both keep the description
// of their parameter text, rebuilt when the form loads and at each format
// change; its picture is loaded when the page opens.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/objects/detail/VI_Tracker.h"
#include "forms/objects/VFormObject_Control.h"
#include "platform/gui/VMenu.h"

namespace ovak {
class VGraphicContext;
}

class VFormObject_PictureMenuButtonBase : public VFormObject_Control {
public:
    using VFormObject_Control::VFormObject_Control;
    ~VFormObject_PictureMenuButtonBase() override;

    const VPictureButtonInfoBlock& GetPictureInfo() const { return fInfo; }
    // Stores the parameter text as the format and reads it again.
    virtual void SetFormat(const ovak::VString& inText);
    // Whether the mouse is over the object now.
    bool IsMouseOver() const;

protected:
    void DoFormLoaded(bool inNewRecord) override;
    void DoPageOpened(int32_t inPage) override;
    void DoPageClosed(int32_t inPage) override;
    bool DoSynchronize(bool inPending) override;
    void DoSynchronizeOffPage() override;
    // Reads the description from the format.
    virtual void _Init() = 0;
    // Draws the frame of the value (plus inOffset) in the view rectangle.
    void PaintFrame(ovak::VGraphicContext* inContext, int16_t inOffset);

    VPictureButtonInfoBlock fInfo;
    bool fIdle = false;   // the object asked for idle time
};

class VFormObject_PictureButton : public VFormObject_PictureMenuButtonBase {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;

    int32_t GetUserType() const override { return 19; }
    void SetFormat(const ovak::VString& inText) override;
    // The frame of the value, then the appearance.
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    // The automatic animation at an idle moment (ticks): the next frame
    // once the frame delay has passed, unless the mouse is over a button
    // that switches when rolled over.
    void DoIdle(uint32_t inNowTicks);
    uint32_t GetLastFrameTicks() const { return fLastFrameTicks; }

protected:
    void _Init() override;

private:
    uint32_t fLastFrameTicks = 0;
    bool fHasLastFrame = false;
};

class VFormObject_PictureMenu : public VFormObject_PictureMenuButtonBase, public ovak::IMenuDelegate {
public:
    using VFormObject_PictureMenuButtonBase::VFormObject_PictureMenuButtonBase;
    ~VFormObject_PictureMenu() override;

    int32_t GetUserType() const override { return 14; }
    void SetFormat(const ovak::VString& inText) override;
    void DoPaint(ovak::VGraphicContext* inContext, bool inPrinting) override;
    // Only "gotoPage" is kept; any other action becomes "none".
    void SetAutomaticActionEx(const ovak::VString& inAction);
    // Pops the grid up at the mouse; a cell chosen becomes the value, and
    // a value other than 0 runs the click (or double click) with the
    // object's action ("gotoPage" goes to the page of the value).
    bool DoMouseDown(const ovak::VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton) override;
    bool DoMenuItemSelected(int32_t inIndex, ovak::VMenuItem* inItem) override;
    // The menu of the last pop-up is dropped.
    void DoIdle();
    ovak::VMenu* GetMenu() const { return fMenu.Get(); }

protected:
    void _Init() override;

private:
    ovak::VMenu* _CreateMenu();
    ovak::VRefPtr<ovak::VMenu> fMenu;
};

// The cell of item inItem (from 1, row by row) when inGrid is cut into
// inColumns x inRows cells with the given gaps between them; false for an
// item outside the grid. A grid whose width (height) leaves a remainder of 1
// by the column (row) count is cut one unit narrower (lower) and every cell
// made one unit wider (higher), so the cells keep whole widths.
bool FindRect4ItemInGrid(const ovak::VRect& inGrid, int32_t inItem, int16_t inColumns, int16_t inRows,
                         int16_t inHorizontalGap, int16_t inVerticalGap, ovak::VRect& outCell);

// Draws cell inItem (from 1) of the description's grid into inDestination:
// its grey version when dimmed; the outline of the destination when there
// is no picture.
void DrawPictMenu(ovak::VGraphicContext* inContext, VPictureButtonInfoBlock& inInfo, const ovak::VRect& inDestination,
                  int32_t inItem, bool inDimmed);
