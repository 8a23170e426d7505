// The frames of the grid view: VGridScrolledView shows the cells of a
// column group (the user frame for the scrolling group, the row header
// frame for the locked one), VColFooterScrolledView a footer strip, and
// VGridRightGadget fills the corner above the vertical scroll bar beside
// the header strip. The user frame carries the column resizing modes: a
// new size of it goes to the grid (mode 1 widens the last visible column
// to the right edge, mode 2 shares the width change among the columns and
// the filler); the grid's column notices lay the frames out again. Row
// tops and scroll units follow the grid's row heights.
// Thread rule: main task only, as the grid.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/gui/VCellView.h"

class VGridView;

class VGridScrolledView : public ovak::VCellScrolledView {
public:
    VGridScrolledView(VGridView* inView, int32_t inType, int32_t inGroup, int32_t inBand = ovak::kCellBand_Cells);
    [[nodiscard]] std::unique_ptr<ovak::VView> Clone() const override { return nullptr; }

    VGridView* GetGridView() const { return fGridView; }
    // A new size of the user frame reaches the grid's resizing modes
    // (not while the frame itself is changing widths).
    void SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw) override;
    // The top of a 0-based view row.
    double GetRowTop(int32_t inRow) const override;
    // Scrolling by rows: for units below 1, with c the row just above inY,
    // the top of row c + units + 1 (at least the first) and its distance
    // from inY; for units of 1 and more, with c the row just below inY,
    // the bottom of row c + units - 1 (at most the last) and its distance.
    // Without a row there, or when the view does not scroll by rows, units
    // times the default row height, both.
    std::pair<double, double> GetScrollUnitHeight(int32_t inUnits, double inY) const override;
    // The sum of the widths of columns inFrom to inTo (1-based), 0 when
    // inTo is before inFrom.
    double _GetColumnsWidth(int32_t inFrom, int32_t inTo) const;
    // The filler's width for count + 1, else the column's width when it is
    // visible, else 0.
    double _GetColumnVisibleWidth(int32_t inColumn) const;
    bool IsResizeGuarded() const { return fResizeGuard; }

protected:
    // The frame's own move and size, without the resizing modes.
    void SetCoordsByOwn(double inDx, double inDy, double inDw, double inDh, bool inRedraw)
    {
        VCellScrolledView::SetCoordsBy(inDx, inDy, inDw, inDh, inRedraw);
    }

private:
    VGridView* fGridView;
    bool fResizeGuard = false;
};

class VColFooterScrolledView : public VGridScrolledView {
public:
    VColFooterScrolledView(VGridView* inView, int32_t inType, int32_t inGroup)
        : VGridScrolledView(inView, inType, inGroup, ovak::kCellBand_Footer)
    {}
    // The toolbox frame's own, without the resizing modes.
    void SetCoordsBy(double inDx, double inDy, double inDw, double inDh, bool inRedraw) override
    {
        SetCoordsByOwn(inDx, inDy, inDw, inDh, inRedraw);
    }
};

// The corner gadget: a header face with no title, drawn by the default
// look handler.
class VGridRightGadget : public ovak::VView {
public:
    explicit VGridRightGadget(const ovak::VRect* inBounds = nullptr);
    [[nodiscard]] std::unique_ptr<ovak::VView> Clone() const override { return std::make_unique<VGridRightGadget>(); }
    void DrawSelf(ovak::VGraphicContext& ioContext, const ovak::VRegion& inRegion) override;
};
