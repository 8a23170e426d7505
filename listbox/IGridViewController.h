// IGridViewController: what a list box grid asks of its owner (the runtime
// list box object, the editors' list box objects): painting of cells,
// headers and footers, answers to clicks and keys, column changes,
// resources and the grid model. The grid receives it at construction and
// keeps it for its life. The operations keep their table order; those with
// a body do nothing by default and answer 2 (not handled), the drop-down
// hand-over answers 3 and the click catchers answer false.
// Thread rule: main task only, as the grid that calls it.
#pragma once

#include <cstdint>

#include "platform/gui/VView.h"

namespace ovak {
class VCellScrolledView;
class VMouseEvent;
class VCursor;
class VDrawEvent;
class VColor;
class VDocCache8ZExp;
class V8ZDatabase;
class VTree;
// The scroll units of the toolbox's scroll operations.
enum EScrollUnit : int32_t { kScrollUnit_Pixel = 0, kScrollUnit_Line = 1, kScrollUnit_Page = 2 };
}  // namespace ovak

class VGridColumn;
class VGridDropDown;
class VGridFont;
class VGridModel;

// What an operation of the controller answers.
enum : int32_t {
    kGridCtl_Done = 0,
    kGridCtl_NotHandled = 2,
    kGridCtl_DropDownNotHandled = 3,
};

// What the key handlers of in-cell controls and editors answer: the key
// was used; it was not (the list box handles it); it was, and the focus
// moves to the next enterable cell, or to the previous one.
enum : int32_t {
    kGridKey_Handled = 0,
    kGridKey_NotHandled = 1,
    kGridKey_NextCell = 2,
    kGridKey_PreviousCell = 3,
};

// What to do with a run of items (rows, headers): replace the selection,
// add the run, remove it.
enum ECellSelectionAction : int32_t { kCellSel_Replace = 0, kCellSel_Add = 1, kCellSel_Remove = 2 };

class IGridViewController {
public:
    using Region = ovak::VRegion;
    using Frame = ovak::VFrame;
    using Rect = ovak::VRect;
    using Point = ovak::VPointOf<double>;
    using Mouse = ovak::VMouseEvent;
    using Scrolled = ovak::VCellScrolledView;

    virtual ~IGridViewController() = default;

    virtual int32_t DoIdleChildren(bool) { return kGridCtl_NotHandled; }
    virtual int32_t DoPaintCellPrepare(Region*, Frame*, Rect&, int16_t) { return kGridCtl_NotHandled; }
    virtual int32_t DoPaintColumn(Region*, Frame*, int32_t, Rect&, int16_t) { return kGridCtl_NotHandled; }
    virtual int32_t DoPaintCellBackground(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) = 0;
    virtual int32_t DoPaintCellContent(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) = 0;
    virtual int32_t DoPaintCellRestore(Region*, Frame*, Rect&, int16_t) { return kGridCtl_NotHandled; }
    virtual int32_t DoPostDraw(const ovak::VDrawEvent&, Region&) { return kGridCtl_NotHandled; }
    // The indentation of a cell, in hierarchy levels.
    virtual int32_t GetCellHOffset(int32_t, int32_t, int32_t&) { return kGridCtl_NotHandled; }
    virtual int32_t GetCellRect(int32_t, int32_t, Rect&) const { return kGridCtl_NotHandled; }
    virtual int32_t IsCrossingCell(int32_t, bool&) const { return kGridCtl_NotHandled; }
    // Sets the rectangle's height to what the cell needs at the rectangle's width.
    virtual int32_t GetCellBestSize(int32_t, int32_t, Rect&) const { return kGridCtl_NotHandled; }
    virtual int32_t SetActiveDropdownControl(VGridDropDown*) { return kGridCtl_DropDownNotHandled; }
    virtual int32_t DoPaintColHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoPaintColHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoPaintColFooterBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoPaintColFooterContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoPaintForeColHeader(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) = 0;
    virtual int32_t DoPaintForeColFooter(Region*, Frame*, int32_t, int32_t, Rect&, bool, int16_t) = 0;
    virtual int32_t DoPaintRowHeaderBackground(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoPaintRowHeaderContent(Region*, Frame*, int32_t, int32_t, Rect&, int16_t) = 0;
    virtual int32_t DoMouseDownInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&) = 0;
    virtual int32_t DoMouseDownInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) = 0;
    virtual int32_t DoMouseDownInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&) = 0;
    virtual int32_t DoMouseDownInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) = 0;
    virtual int32_t DoMouseDownInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&) = 0;
    virtual int32_t DoMouseUpInCell(Scrolled*, int32_t, int32_t, const Mouse&, Point&) { return kGridCtl_NotHandled; }
    virtual int32_t DoMouseUpInColHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoMouseUpInRowHeader(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoMouseUpInColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoMouseUpInForeColFooter(Scrolled*, int32_t, int32_t, const Mouse&, Point&)
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoFindCursorInColHeader(const ovak::VView*, Point&, ovak::VCursor*&) const
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoFindCursorInRowHeader(const ovak::VView*, Point&, ovak::VCursor*&) const
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoFindCursorInColFooter(const ovak::VView*, Point&, ovak::VCursor*&) const
    {
        return kGridCtl_NotHandled;
    }
    virtual int32_t DoKeyDown(const ovak::VKeyEvent&, bool&) { return kGridCtl_NotHandled; }
    virtual int32_t DoLoseFocus(Frame*) { return kGridCtl_NotHandled; }
    virtual int32_t Scroll(double, double) { return kGridCtl_NotHandled; }
    virtual int32_t ScrollAsync(ovak::EScrollUnit, double, double) { return kGridCtl_NotHandled; }
    // The cells of both column groups where a controller that draws the
    // grid itself shows them (the automatic scrolling's bounds).
    virtual int32_t GetAutoScrollArea(Rect&) const { return kGridCtl_NotHandled; }
    virtual int32_t DoScrollDone(double, double) { return kGridCtl_NotHandled; }
    virtual int32_t DoSizeChangedBy(double, double) { return kGridCtl_NotHandled; }
    virtual int32_t NotifyRowsHeightChanged() { return kGridCtl_NotHandled; }
    // A column of the grid took a new width (told after it is stored).
    virtual int32_t DoColumnWidthChanged(VGridColumn*) { return kGridCtl_NotHandled; }
    virtual int32_t DoControllerContextMenu(const Point&) { return kGridCtl_NotHandled; }
    virtual int32_t AllowsMultistyle(bool&) = 0;
    virtual int32_t DoFrameMessage(const ovak::VFrameMessage&) = 0;
    virtual int32_t DoAfterCommand(ovak::VObject*, int32_t, int32_t) { return kGridCtl_NotHandled; }
    virtual int32_t GetVisibleGridViewRect(Rect&) = 0;
    virtual int32_t GetVColorFromAuto(int32_t, ovak::VColor&) { return kGridCtl_NotHandled; }
    virtual int32_t DoInsertColumns(int32_t, int32_t) = 0;
    virtual int32_t DoRemoveColumns(int32_t, int32_t) = 0;
    virtual int32_t DoMoveColumns(int32_t, int32_t) = 0;
    virtual int32_t ResolveStringResource(const ovak::VString&, ovak::VString&) const = 0;
    virtual int32_t GetStyleInfo(const VGridFont&, ovak::VString&, double&, int32_t&) = 0;
    virtual int32_t GetControllerDatabase(ovak::V8ZDatabase*&) = 0;
    virtual int32_t RetainVTreeByID(int32_t, ovak::VTree*&) const { return kGridCtl_NotHandled; }
    virtual int32_t TranslateFormat(const ovak::VString&, ovak::VString&) const { return kGridCtl_NotHandled; }
    virtual int32_t DoHeadersRolloverStateChanged(int32_t, int32_t) { return kGridCtl_NotHandled; }
    virtual int32_t SetTransparentBack(bool) = 0;
    virtual int32_t DrawUpdateRegion() = 0;
    virtual int32_t InvalRegion() = 0;
    virtual bool CatchClicInCell(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInForeColHeader(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInColHeader(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInAfterColHeader(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInRowHeader(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInRowFooter(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInForeColFooter(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInColFooter(Scrolled*, const Mouse&, Point&) { return false; }
    virtual bool CatchClicInAfterColFooter(Scrolled*, const Mouse&, Point&) { return false; }
    virtual int32_t SetNeedsPostInit() { return kGridCtl_NotHandled; }
    virtual ovak::VDocCache8ZExp* GetDocCache8ZExp() const { return nullptr; }
    virtual VGridModel* GetGridModel() const = 0;
    virtual void SetGridModel(VGridModel*) = 0;
    virtual void TouchDataCache() {}
};
