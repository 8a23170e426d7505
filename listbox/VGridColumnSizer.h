// The column sizer: follows the mouse while the user drags a column's
// right border and resizes the column live. Positions are horizontal, in
// the coordinates of the frame the drag happens in; each move adds the
// mouse's movement to the position. Left of the position where the column
// reaches its minimum width the width stays the minimum, right of the one
// where it reaches its maximum it stays the maximum, in between the border
// follows the mouse (keeping the distance it had at the press). A width that changes is set through the grid
// (SetColumnWidth), which is redrawn; a transparent grid also has its
// controller draw what is pending, so that the form behind is repainted.
// Thread rule: main task only, as the grid it resizes.
#pragma once

#include <cstdint>

#include "platform/gui/VDragger.h"

class VGridColumn;
class VGridView;

class VGridColumnSizer : public ovak::VFrameDragger {
public:
    // inPosition: the press in the frame's coordinates.
    VGridColumnSizer(VGridView* inView, ovak::VFrame* inFrame, double inPosition, VGridColumn* inColumn,
                     int32_t inNumber);

    // The limits' positions from the column's left edge in the cells less
    // the frame's horizontal scroll.
    void DoStart();
    // The mouse at a new position; true when the width changed.
    bool DoMove(double inPosition);
    void DoComplete() { Stop(); }

    int32_t GetColumnNumber() const { return fColumn; }
    int32_t GetPosition() const { return fPosition; }
    int32_t GetMinPosition() const { return fMinPosition; }
    int32_t GetMaxPosition() const { return fMaxPosition; }
    int16_t GetWidth() const { return fWidth; }
    int16_t GetMinWidth() const { return fMinWidth; }
    int16_t GetMaxWidth() const { return fMaxWidth; }

private:
    VGridView* fView;
    int32_t fColumn;
    int32_t fPosition;
    int32_t fMinPosition = 0;
    int32_t fMaxPosition = 0;
    int16_t fWidth;
    int16_t fMinWidth;
    int16_t fMaxWidth;
    int32_t fOffset = 0;   // the width less the press's distance from the left edge
    double fLastMouse;     // the mouse's last position, for the movement
};
