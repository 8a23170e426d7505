// Splitters and the edge-move rule of a running form. A splitter is a thin
// active object the user drags (or the language moves) to share space
// between the objects on its two sides: a vertical splitter (taller than
// wide) moves horizontally, a horizontal one vertically. When an edge (a
// splitter, or a side of the form) moves, the objects around it move or
// grow by their resizing modes, and splitters that span an object's
// extent shield it. A pushing splitter also pushes the objects beyond it.
// Rectangles are design rectangles in 16-bit form coordinates (top, left,
// bottom, right); searches run from -32000 to 32000.
// Thread rule: runs on the form's process only.
#pragma once

#include <cstdint>

#include "forms/records/VFormRecords.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

class VFormContext_runtime;
class VFormObject_runtime;
class VFormScroller;

// The reason a splitter gives for the rectangles it changes.
constexpr int32_t kDesignRectReason_Splitter = 3;

// Whether a record is a splitter: an active object of kind 29, or of kind
// 2, 7, 8, 18, 27 or 28 whose standard action is "automaticSplitter";
// *outVertical (when given) tells whether it is taller than wide.
bool IsSliderObject(obj** inRecord, bool* outVertical);
// For an inner rectangle with extent: whether it lies inside outer. For a
// line (or a point): whether both its ends lie in outer.
bool IsRectInRect(const Rect& inOuter, const Rect& inInner);

// How far a splitter's edges may go along its axis: 32000 when the form's
// size is not enforced on that axis, else the form's size on it (less the
// part of a negative margin the scroll bars do not take).
int16_t GetFormTrackingBorder(const VFormContext_runtime* inContext, bool inVertical);
// The limits of a vertical splitter's left edge (*outMin) and right edge
// (*outMax) on a page: objects it would squeeze below their minimal size,
// fixed objects, other splitters, the border.
void GetTrackingLimits_horizontally(VFormContext_runtime* inContext, int32_t inPage, const Rect& inSplitter,
                                    VFormObject_runtime* inSelf, bool inPush, int16_t inBorder, int16_t* outMin,
                                    int16_t* outMax);
// The same for a horizontal splitter's top and bottom edges.
void GetTrackingLimits_vertically(VFormContext_runtime* inContext, int32_t inPage, const Rect& inSplitter,
                                  VFormObject_runtime* inSelf, bool inPush, int16_t inBorder, int16_t* outMin,
                                  int16_t* outMax);
// Whether a splitter of the orientation (other than inExclude) crosses the
// area on the page; with outUnited, the union of all that do.
bool IsAnySplitterCrossingRect(VFormContext_runtime* inContext, int32_t inPage, const Rect& inArea, bool inVertical,
                               bool inStrict, VFormObject_runtime* inExclude, Rect* outUnited);

// The edge-move rule for one object after a vertical band (a splitter, or
// a side of the form) moved by inDelta: objects before it when
// inMoveBefore, after it when inMoveAfter, across it.
void MoveObjects_horizontally(VFormContext_runtime* inContext, VFormObject_runtime* inSkip, const Rect& inBand,
                              VFormObject_runtime* inObject, int32_t inPage, int16_t inDelta, bool inPush,
                              bool inMoveBefore, bool inMoveAfter, int32_t inReason);
void MoveObjects_vertically(VFormContext_runtime* inContext, VFormObject_runtime* inSkip, const Rect& inBand,
                            VFormObject_runtime* inObject, int32_t inPage, int16_t inDelta, bool inPush,
                            bool inMoveBefore, bool inMoveAfter, int32_t inReason);

// One side of the form moved by inDelta: a vertical line at inX (a
// horizontal one at inY) is the band of the edge-move rule, pushing, for
// the objects of the page (with page 0's when it is the page shown) that
// the filter accepts (-1: all; vertically all objects move).
void resizeForm_horizontally(VFormContext_runtime* inContext, int16_t inX, int32_t inPage, int16_t inDelta,
                             int32_t inFilter, int32_t inReason);
void resizeForm_vertically(VFormContext_runtime* inContext, int16_t inY, int32_t inPage, int16_t inDelta,
                           int32_t inReason);
// How far the form's right side (bottom side), inMargin inside a form of
// inFormSize, can be pushed back over the page's objects.
int32_t ComputeMinFormWidth(VFormContext_runtime* inContext, int32_t inPage, int16_t inMargin, int32_t inFormSize);
int32_t ComputeMinFormHeight(VFormContext_runtime* inContext, int32_t inPage, int16_t inMargin, int32_t inFormSize);
// The smallest virtual width (height) over all pages that keeps every
// object whole, within the window's limits when the width may change.
int32_t ComputeMinFormVirtualWidthAllPages(VFormContext_runtime* inContext, int32_t inFormWidth);
int32_t ComputeMinFormVirtualHeightAllPages(VFormContext_runtime* inContext, int32_t inFormHeight);
// The window of a data entry took a new size: the form, inOldSize wide
// (high) inside its scroll bars, grows by inDelta on that axis. Without
// imposed size, growth first shows what the form scrolled out of view and
// the form never gets smaller than its smallest virtual size; then every
// page's objects follow their sizing modes, the page shown first. Gives
// the distance the objects moved by. List forms do not follow vertically.
int16_t drivesaisie_apresgrow_horizontally(VFormContext_runtime* inContext, int16_t inOldSize, int16_t inDelta,
                                           int32_t inReason);
int16_t drivesaisie_apresgrow_vertically(VFormContext_runtime* inContext, int16_t inOldSize, int16_t inDelta,
                                         int32_t inReason);

// Moves a splitter by a distance, kept within its limits (and the form's
// bounds), with the objects around it. A horizontal splitter of a list
// form does not move.
void TrackSlider(VFormObject_runtime* inSplitter, bool inPush, int16_t inDistance);
// Moves the splitter and the objects around it by inDistance: on the page
// shown, and on every page for a splitter of page 0.
void TrackSlider_MoveObjects(VFormObject_runtime* inSplitter, bool inVertical, bool inPush, int16_t inDistance);
void TrackSlider_MoveObjects_sub(VFormObject_runtime* inSplitter, bool inVertical, bool inPush, int16_t inDistance,
                                 bool inBefore, bool inAfter);

// The mouse tracking of a splitter the user drags, from the press to the
// release (the tracker's end). Each move shifts the splitter by the
// mouse's move along its axis, clamped to its limits, moves the objects,
// sets the splitter's value to the shift and runs its onClick.
class VFormObjectSliderTracker : public ovak::VObject {
public:
    static VFormObjectSliderTracker* Create(VFormObject_runtime* inSplitter, bool inPush, const ovak::VPoint& inStart);
    ~VFormObjectSliderTracker() override;
    // inPoint in form coordinates.
    virtual void DoMouseMove(const ovak::VPoint& inPoint);
    // The cursor shown at the last move: 13/14 free, 33/35 at the maximum,
    // 34/36 at the minimum (vertical/horizontal splitter).
    int32_t GetCursor() const { return fCursor; }

private:
    VFormObjectSliderTracker(VFormObject_runtime* inSplitter, bool inPush, const ovak::VPoint& inStart);

    VFormObject_runtime* fSplitter;
    ovak::VRefPtr<VFormScroller> fScroller;
    int16_t fLastV, fLastH;
    bool fPush;
    int32_t fCursor = 0;
};
