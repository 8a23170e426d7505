// Splitters and the edge-move rule. Every computation is written once for
// moves along the horizontal axis; a move along the vertical axis runs the
// same code on rectangles with their axes exchanged (top for left, bottom
// for right), with the vertical resizing modes and horizontal splitters.
#include "forms/runtime/detail/VFormSplitters.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "forms/model/V8ZActionNames.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormScroller.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/runtime/detail/VFormEventMasks.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindowServer.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

// Stands for "no limit". The strips searched by TrackingLimits reach this far, and a border equal
// to it counts as no border. GetFormTrackingBorder returns it and the minimum-size functions pass
// the same 32000 as a literal, so these values must stay equal.
constexpr int kFar = 32000;
// The strips in MoveObjects use this value because it is the largest that ToRect passes through
// unchanged to a 16-bit coordinate.
constexpr int kFarther = 32767;

// A rectangle along one axis: l and r run along the axis of the move.
struct Box {
    // t and b run across the axis. The fields are int, so that sums such as an edge plus a
    // distance can leave the 16-bit range without wrapping; ToRect brings them back into it.
    int t, l, b, r;
};

// The answer to a moving edge depends on the side. An object before the edge shifts with kMove,
// stretches its far side with kGrow and stays with kFixed. An object after it, when not pushed,
// stays with kMove, gives up or gains room at its near side with kGrow and shifts with kFixed.
enum class EMode { kMove, kGrow, kFixed };

// For the vertical axis a Rect with top 10, left 20, bottom 30, right 50 becomes t 20, l 10, b 50,
// r 30. ToRect undoes this when given the same flag; a different flag would exchange the axes of
// the result.
Box ToBox(const Rect& inRect, bool inHorizontal)
{
    return inHorizontal ? Box{inRect.top, inRect.left, inRect.bottom, inRect.right}
                        : Box{inRect.left, inRect.top, inRect.right, inRect.bottom};
}

Rect ToRect(const Box& inBox, bool inHorizontal)
{
    // Values out of range stick to the nearest 16-bit limit. A plain cast would wrap them, turning
    // 40000 into -25536 and a far edge into a near one.
    auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return inHorizontal ? Rect{c(inBox.t), c(inBox.l), c(inBox.b), c(inBox.r)}
                        : Rect{c(inBox.l), c(inBox.t), c(inBox.r), c(inBox.b)};
}

Rect DesignRect(const VFormObject_runtime& inObject)
{
    // The sum is cut to an integer, not its parts: x 10.6 with width 5.6 gives left 10 and right
    // 16, where adding the cut values would give 15.
    const VRect r = inObject.GetDesignRect();
    return Rect{int16_t(r.y), int16_t(r.x), int16_t(r.y + r.height), int16_t(r.x + r.width)};
}

Box ObjectBox(const VFormObject_runtime& inObject, bool inHorizontal)
{
    return ToBox(DesignRect(inObject), inHorizontal);
}

bool BoxInBox(const Box& inOuter, const Box& inInner)
{
    // Both boxes are in axis form already, so the flag is the same for both and its value does not
    // affect the result.
    return IsRectInRect(ToRect(inOuter, true), ToRect(inInner, true));
}

// A splitter that moves along the axis: a vertical one for horizontal moves.
bool IsAxisSplitter(const VFormObject_runtime& inObject, bool inHorizontal)
{
    bool vertical = false;
    // The orientation is written when the object is a splitter, so it is compared after that test
    // has succeeded.
    return IsSliderObject(inObject.GetRecord(), &vertical) && vertical == inHorizontal;
}

bool IsAnySplitter(const VFormObject_runtime& inObject) { return IsSliderObject(inObject.GetRecord(), nullptr); }

// Every splitter counts as fixed.
EMode ModeOf(const VFormObject_runtime& inObject, bool inHorizontal)
{
    // Tested before the flags, so resize flags set on a splitter have no effect and it acts as an
    // obstacle in the limits.
    if (IsAnySplitter(inObject))
        return EMode::kFixed;
    obj** record = inObject.GetRecord();
    // An object without a record gets no flags and so ends up fixed.
    const uint8_t flags = record != nullptr && *record != nullptr ? (*record)->resizeFlags : 0;
    // Moving wins when both the move and the grow flag of the axis are set.
    if (flags & (inHorizontal ? kObjResize_MoveX : kObjResize_MoveY))
        return EMode::kMove;
    if (flags & (inHorizontal ? kObjResize_GrowX : kObjResize_GrowY))
        return EMode::kGrow;
    return EMode::kFixed;
}

// The minimal extent along the axis and the extra margin after it: our
// objects ask for none.
int MinimalExtent(const VFormObject_runtime&, bool) { return 0; }
int ExtraMargin(const VFormObject_runtime&, bool) { return 0; }

// The objects a page shows: those of page 0, then the page's own.
std::vector<VFormObject_runtime*> ObjectsOfPage(VFormContext_runtime* inContext, int32_t inPage)
{
    std::vector<VFormObject_runtime*> objects;
    for (int32_t i = 0; i < inContext->GetObjectCount(); ++i) {
        auto* object = static_cast<VFormObject_runtime*>(inContext->GetObjectAt(i));
        if (object != nullptr && object->GetPage() == 0)
            objects.push_back(object);
    }
    // Without this return a call for page 0 would list the shared objects twice, and a caller that
    // moves them would shift them by double the distance.
    if (inPage == 0)
        return objects;
    for (int32_t i = 0; i < inContext->GetObjectCount(); ++i) {
        auto* object = static_cast<VFormObject_runtime*>(inContext->GetObjectAt(i));
        if (object != nullptr && object->GetPage() == inPage)
            objects.push_back(object);
    }
    return objects;
}

// The objects of one page only.
std::vector<VFormObject_runtime*> OwnObjectsOfPage(VFormContext_runtime* inContext, int32_t inPage)
{
    // Used for pages other than the one shown. Objects of page 0 are handled together with the
    // page shown, so listing them again here would move them once more for each further page.
    std::vector<VFormObject_runtime*> objects;
    for (int32_t i = 0; i < inContext->GetObjectCount(); ++i) {
        auto* object = static_cast<VFormObject_runtime*>(inContext->GetObjectAt(i));
        if (object != nullptr && object->GetPage() == inPage)
            objects.push_back(object);
    }
    return objects;
}

// Wraps IsAnySplitterCrossingRect for callers that work with boxes, converting the area on the way
// in and the union on the way out. When nothing crosses, the union is an all-zero box, so callers
// must read it after a true result only.
bool Crossed(VFormContext_runtime* inContext, int32_t inPage, const Box& inArea, bool inHorizontal, bool inStrict,
             VFormObject_runtime* inExclude = nullptr, Box* outUnited = nullptr)
{
    const Rect area = ToRect(inArea, inHorizontal);
    if (outUnited == nullptr)
        return IsAnySplitterCrossingRect(inContext, inPage, area, inHorizontal, inStrict, inExclude, nullptr);
    Rect united{};
    const bool crossed = IsAnySplitterCrossingRect(inContext, inPage, area, inHorizontal, inStrict, inExclude, &united);
    *outUnited = ToBox(united, inHorizontal);
    return crossed;
}

// Finds how far the near edge may go back (outMin) and the far edge may go forward (outMax). Each
// visible object that lies wholly within the splitter's band, before or after it, proposes one
// limit according to its mode; the largest low and the smallest high win. Objects partly outside
// the band across the axis propose nothing.
void TrackingLimits(VFormContext_runtime* inContext, int32_t inPage, const Rect& inSplitter,
                    VFormObject_runtime* inSelf, bool inPush, int16_t inBorder, int16_t* outMin, int16_t* outMax,
                    bool inHorizontal)
{
    const Box s = ToBox(inSplitter, inHorizontal);
    // With no object in the way the range runs from the form's origin to the border.
    int low = 0, high = inBorder;
    for (VFormObject_runtime* object : ObjectsOfPage(inContext, inPage)) {
        if (object == inSelf || object->IsHidden())
            continue;
        const Box o = ObjectBox(*object, inHorizontal);
        const EMode mode = ModeOf(*object, inHorizontal);
        const bool splitter = IsAnySplitter(*object);
        // The strip before the splitter, as wide as the splitter is long. The object must end at
        // or before the splitter's near edge to be inside it.
        if (BoxInBox(Box{s.t, -kFar, s.b, s.l}, o)) {
            bool gives = true;
            int f = 0;
            if (mode == EMode::kFixed) {
                // A fixed object stops the splitter at its own far edge: one spanning 20 to 120
                // gives 120.
                f = o.r + ExtraMargin(*object, inHorizontal);
            } else if (Crossed(inContext, inPage, Box{o.t, o.r, o.b, s.l}, inHorizontal, !inPush)) {
                // Another splitter stands between the object and this one and shields the object,
                // which therefore sets no limit here. The splitter in between sets its own, being
                // fixed.
                gives = false;
            } else if (mode == EMode::kGrow) {
                // The object can shrink down to its minimal extent. With the splitter at 200 and
                // an object from 20 to 120 the limit is 100: the splitter goes back by 100 and the
                // object's far edge reaches 20.
                f = s.l - (o.r - o.l) + MinimalExtent(*object, inHorizontal) + ExtraMargin(*object, inHorizontal);
            } else {
                Box united{};
                // The object travels along until its near edge reaches 0. With the splitter at 200
                // and the object at 20 the limit is 180, a move of -20.
                f = s.l - o.l;
                // A splitter before the object replaces the origin as the stop. If it ends at 15,
                // the limit above becomes 195, and a move of -5 brings the object against it.
                if (Crossed(inContext, inPage, Box{o.t, -kFar, o.b, o.l}, inHorizontal, true, nullptr, &united))
                    f += united.r;
            }
            if (gives && f > low)
                low = f;
        }
        // The strip after the splitter. Here the limits apply to the splitter's far edge.
        if (BoxInBox(Box{s.t, s.r, s.b, kFar}, o)) {
            bool gives = true;
            int g = 0;
            // Without push these objects stay where they are, so the far edge stops at their near
            // edge.
            if ((mode == EMode::kMove || splitter) && !inPush) {
                g = o.l;
            } else if (Crossed(inContext, inPage, Box{o.t, s.r, o.b, o.l}, inHorizontal, true)) {
                // A splitter in between shields the object, as on the other side.
                gives = false;
            } else if (mode == EMode::kGrow && !inPush) {
                // The object's far side is anchored and its near side gives way. With the far edge
                // at 205 and an object from 220 to 300 the limit is 285: after a move of 80 the
                // object has no extent left.
                g = s.r + (o.r - o.l) - MinimalExtent(*object, inHorizontal) - ExtraMargin(*object, inHorizontal);
            } else {
                // The object is carried along whole, so the room is what lies free beyond it, up
                // to the next splitter or the border. When pushing, the splitter's full band is
                // searched, since everything in it moves together; otherwise just the object's own
                // band.
                const Box beyond = inPush ? Box{s.t, o.r, s.b, kFar} : Box{o.t, o.r, o.b, kFar};
                Box united{};
                // The free room is added to the splitter's far edge. With that edge at 205, the
                // object ending at 300 and a border of 400, the limit is 305. A splitter beyond
                // takes precedence over the border. An object already past the border, or a border
                // of kFar, sets no limit.
                if (Crossed(inContext, inPage, beyond, inHorizontal, !inPush, nullptr, &united))
                    g = s.r + (united.l - o.r - ExtraMargin(*object, inHorizontal));
                else if (inBorder != kFar && inBorder >= o.r)
                    g = s.r + (inBorder - o.r - ExtraMargin(*object, inHorizontal));
                else
                    gives = false;
            }
            if (gives && g < high)
                high = g;
        }
    }
    *outMin = int16_t(std::clamp(low, -32768, 32767));
    *outMax = int16_t(std::clamp(high, -32768, 32767));
}

// Gives one object its new rectangle after the band moves by inDelta. The object is placed before
// the band, after it or around it, and its mode then says which sides follow. inBefore and inAfter
// choose the sides handled in this call, which lets the caller move one side before the splitter
// and the other after it.
void MoveObjects(VFormContext_runtime* inContext, VFormObject_runtime* inSkip, const Rect& inBand,
                 VFormObject_runtime* inObject, int32_t inPage, int16_t inDelta, bool inPush, bool inBefore,
                 bool inAfter, int32_t inReason, bool inHorizontal)
{
    if (inObject == nullptr || inObject == inSkip || inDelta == 0)
        return;
    // Without push another splitter of the same axis keeps its place; TrackingLimits stops the
    // moving one at its edge.
    if (IsAxisSplitter(*inObject, inHorizontal) && !inPush)
        return;
    const EMode mode = ModeOf(*inObject, inHorizontal);
    const Box b = ToBox(inBand, inHorizontal);
    const Box o = ObjectBox(*inObject, inHorizontal);
    Box n = o;
    // A splitter found in the area cuts the object off from the move. The test reads the
    // rectangles as they are at that moment, including those changed earlier in the same pass.
    auto crossed = [&](const Box& inArea, bool inStrict) {
        return Crossed(inContext, inPage, inArea, inHorizontal, inStrict);
    };
    if (BoxInBox(Box{b.t, -kFarther, b.b, b.l}, o)) {
        // The area between the object and the band must hold no crossing splitter, or the object
        // belongs to that splitter instead.
        if ((mode == EMode::kMove || mode == EMode::kGrow) && inBefore && !crossed(Box{o.t, o.r, o.b, b.l}, true)) {
            if (mode == EMode::kGrow) {
                // The near side stays, so an object from 20 to 120 moved by 10 becomes 20 to 130.
                n.r += inDelta;
            } else if (!crossed(Box{o.t, o.l, o.b, b.l}, true)) {
                // Both sides change by the same amount, which keeps the extent. The test before it
                // also covers the object's own length, as a splitter lying across the object would
                // hold it in place.
                n.l += inDelta;
                n.r += inDelta;
            }
        }
    } else if (BoxInBox(Box{b.t, b.r, b.b, kFarther}, o)) {
        // An object in move mode is tied to the far side and stays when the splitter moves, unless
        // it is pushed.
        if ((mode != EMode::kMove || inPush) && inAfter) {
            // A push reaches across the whole band, so shielding is judged over the band's width
            // rather than the object's.
            const int top = inPush ? b.t : o.t, bottom = inPush ? b.b : o.b;
            if (!crossed(Box{top, b.r, bottom, o.l}, !inPush)) {
                if (mode == EMode::kGrow && !inPush) {
                    // The far side stays, so the object loses what the splitter gains.
                    n.l += inDelta;
                } else if (!crossed(Box{top, b.r, bottom, o.r}, !inPush)) {
                    n.l += inDelta;
                    n.r += inDelta;
                }
            }
        }
    } else if (o.t >= b.t && o.b <= b.b && o.l < b.l && o.r > b.r) {
        // The object surrounds the band along the axis. Its near side follows in move mode and its
        // far side when fixed or pushed; in grow mode without push it is left alone.
        if (mode == EMode::kMove && inBefore && !crossed(Box{o.t, o.l, o.b, b.l}, true))
            n.l += inDelta;
        if (inAfter && (mode == EMode::kFixed || inPush) && (inPush || !crossed(Box{o.t, b.r, o.b, o.r}, true)))
            n.r += inDelta;
    }
    // Objects that did not change are not set again, which spares them a call to SetDesignRect.
    if (n.l == o.l && n.r == o.r)
        return;
    const Rect r = ToRect(n, inHorizontal);
    (void)inObject->SetDesignRect(
        VRect{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)}, true, inReason);
}

bool IsVerticalSplitter(const VFormObject_runtime& inSplitter)
{
    // A square counts as horizontal. The current design rectangle decides here, while
    // IsSliderObject takes the orientation from the bounds in the record.
    const Rect r = DesignRect(inSplitter);
    return r.right - r.left < r.bottom - r.top;
}

// The page a splitter's limits are computed on: the page shown.
int32_t PageOf(VFormContext_runtime* inContext) { return std::max(inContext->GetCurrentPage(), int32_t(0)); }

}   // namespace

// Kind 29 is a splitter by itself. The button-like kinds listed below count as one when their
// action is the automatic splitter. outVertical may be null and is left untouched when the result
// is false.
bool IsSliderObject(obj** inRecord, bool* outVertical)
{
    const lienobj* record = inRecord != nullptr && *inRecord != nullptr && (*inRecord)->type == kObjType_Active
                                ? static_cast<const lienobj*>(*inRecord)
                                : nullptr;
    if (record == nullptr)
        return false;
    const uint8_t kind = record->controlKind;
    const bool buttonLike = kind == 2 || kind == 7 || kind == 8 || kind == 18 || kind == 27 || kind == 28;
    if (kind != 29 && !(buttonLike && record->action.EqualToString(VString(V8ZActionNames::automaticSplitter), true)))
        return false;
    if (outVertical != nullptr)
        *outVertical = record->bounds.right - record->bounds.left < record->bounds.bottom - record->bounds.top;
    return true;
}

// The outer rectangle includes its top and left and excludes its bottom and right. Zero-sized
// inner rectangles need their own rule, because they can lie on an edge.
bool IsRectInRect(const Rect& inOuter, const Rect& inInner)
{
    auto inside = [&](int v, int h) {
        return v >= inOuter.top && v < inOuter.bottom && h >= inOuter.left && h < inOuter.right;
    };
    // A rectangle with an area is inside when cutting it to the outer one changes nothing, so
    // sharing an edge is allowed.
    if (inInner.bottom > inInner.top && inInner.right > inInner.left) {
        const int top = std::max(inInner.top, inOuter.top), left = std::max(inInner.left, inOuter.left);
        const int bottom = std::min(inInner.bottom, inOuter.bottom), right = std::min(inInner.right, inOuter.right);
        return top == inInner.top && left == inInner.left && bottom == inInner.bottom && right == inInner.right;
    }
    // A flat rectangle is tested by its first and last points, the last one lying one before the
    // excluded edge. A line of height 0 at the outer bottom is therefore outside, while a
    // rectangle with an area may end there.
    const int bottom = inInner.bottom > inInner.top ? inInner.bottom - 1 : inInner.bottom;
    const int right = inInner.right > inInner.left ? inInner.right - 1 : inInner.right;
    return inside(inInner.top, inInner.left) && inside(bottom, right);
}

// Gives the far limit for splitters on a form whose size is enforced, and kFar when there is no
// context or the size is not enforced on that axis.
int16_t GetFormTrackingBorder(const VFormContext_runtime* inContext, bool inVertical)
{
    // A vertical splitter moves horizontally.
    const bool horizontal = inVertical;
    if (inContext == nullptr || !inContext->IsFormSizeEnforced(horizontal))
        return kFar;
    const debut* header = inContext->GetHeader();
    const VRect design = inContext->GetDesignRect();
    const VRect bounds = inContext->GetFormBounds();
    const bool window = inContext->HasWindow();
    // The larger of the design extent and, if there is a window, the form's extent in it.
    int border = horizontal ? int(std::max(design.GetRight(), window ? bounds.width : 0.0))
                            : int(std::max(design.GetBottom(), window ? bounds.height : 0.0));
    const int size = header == nullptr ? 0 : horizontal ? header->sizeX : header->sizeY;
    const int dead = horizontal ? inContext->GetDeadHorizontalMargin() : inContext->GetDeadVerticalMargin();
    // A negative size acts as a margin, less the part the dead margin already covers. With an
    // extent of 600, a size of -20 and a dead margin of 5 the border is 585.
    if (size < 0)
        border -= std::max(0, -size - dead);
    return int16_t(std::clamp(border, 0, kFar));
}

void GetTrackingLimits_horizontally(VFormContext_runtime* inContext, int32_t inPage, const Rect& inSplitter,
                                    VFormObject_runtime* inSelf, bool inPush, int16_t inBorder, int16_t* outMin,
                                    int16_t* outMax)
{
    TrackingLimits(inContext, inPage, inSplitter, inSelf, inPush, inBorder, outMin, outMax, true);
}

void GetTrackingLimits_vertically(VFormContext_runtime* inContext, int32_t inPage, const Rect& inSplitter,
                                  VFormObject_runtime* inSelf, bool inPush, int16_t inBorder, int16_t* outMin,
                                  int16_t* outMax)
{
    TrackingLimits(inContext, inPage, inSplitter, inSelf, inPush, inBorder, outMin, outMax, false);
}

// A splitter counts when it lies within the area along the axis, overlaps it across the axis, and
// does not end inside it at both ends. inStrict decides about ends that touch the area's sides.
// outUnited receives the box around the splitters found and is left alone when there are none.
bool IsAnySplitterCrossingRect(VFormContext_runtime* inContext, int32_t inPage, const Rect& inArea, bool inVertical,
                               bool inStrict, VFormObject_runtime* inExclude, Rect* outUnited)
{
    if (inContext == nullptr)
        return false;
    const Box a = ToBox(inArea, inVertical);
    bool any = false;
    Box united{};
    for (VFormObject_runtime* object : ObjectsOfPage(inContext, inPage)) {
        if (object == inExclude || !IsAxisSplitter(*object, inVertical))
            continue;
        const Box s = ObjectBox(*object, inVertical);
        if (!(s.l >= a.l && s.r <= a.r && s.t < a.b && s.b > a.t))
            continue;
        // For an area from 10 to 50 across the axis, a splitter from 12 to 30 crosses in neither
        // mode and one from 0 to 30 crosses in both. One from 10 to 50 crosses when strict, since
        // its ends are not strictly inside, and does not otherwise.
        const bool endsInside =
            inStrict ? (s.t > a.t && s.b < a.b) : (a.t <= s.t && s.t <= a.b && a.t <= s.b && s.b <= a.b);
        if (endsInside)
            continue;
        // Without a union to build, the first hit settles the answer.
        if (outUnited == nullptr)
            return true;
        // The first splitter starts the union. Starting from the zero box would stretch it to the
        // origin and falsify the near edge that TrackingLimits reads.
        united = any ? Box{std::min(united.t, s.t), std::min(united.l, s.l), std::max(united.b, s.b),
                           std::max(united.r, s.r)}
                     : s;
        any = true;
    }
    if (outUnited != nullptr && any)
        *outUnited = ToRect(united, inVertical);
    return any;
}

void MoveObjects_horizontally(VFormContext_runtime* inContext, VFormObject_runtime* inSkip, const Rect& inBand,
                              VFormObject_runtime* inObject, int32_t inPage, int16_t inDelta, bool inPush,
                              bool inMoveBefore, bool inMoveAfter, int32_t inReason)
{
    MoveObjects(inContext, inSkip, inBand, inObject, inPage, inDelta, inPush, inMoveBefore, inMoveAfter, inReason,
                true);
}

void MoveObjects_vertically(VFormContext_runtime* inContext, VFormObject_runtime* inSkip, const Rect& inBand,
                            VFormObject_runtime* inObject, int32_t inPage, int16_t inDelta, bool inPush,
                            bool inMoveBefore, bool inMoveAfter, int32_t inReason)
{
    MoveObjects(inContext, inSkip, inBand, inObject, inPage, inDelta, inPush, inMoveBefore, inMoveAfter, inReason,
                false);
}

// Applies the move to the objects of the page shown, leaving out the splitter itself. The band is
// read once from the splitter's present position, so the result depends on whether the splitter
// has been moved yet.
void TrackSlider_MoveObjects_sub(VFormObject_runtime* inSplitter, bool inVertical, bool inPush, int16_t inDistance,
                                 bool inBefore, bool inAfter)
{
    VFormContext_runtime* context =
        inSplitter != nullptr ? VFormContext_runtime::From(inSplitter->GetFormContext()) : nullptr;
    if (context == nullptr)
        return;
    const Rect band = DesignRect(*inSplitter);
    const int32_t current = PageOf(context);
    auto pass = [&](const std::vector<VFormObject_runtime*>& inObjects, int32_t inPage) {
        for (VFormObject_runtime* object : inObjects)
            MoveObjects(context, inSplitter, band, object, inPage, inDistance, inPush, inBefore, inAfter,
                        kDesignRectReason_Splitter, inVertical);
    };
    pass(ObjectsOfPage(context, current), current);
    // A splitter shared by all pages moves their objects too.
    if (inSplitter->GetPage() == 0 && context->GetPageCount() > 1) {
        // The page shown is skipped as it was done above. The other pages contribute just their
        // own objects, because those of page 0 have moved already.
        for (int32_t page = context->GetPageCount(); page >= 1; --page)
            if (page != current)
                pass(OwnObjectsOfPage(context, page), page);
    }
}

// Moves the splitter by a distance that the caller has already limited. The order is the side
// ahead, then the splitter with its contents, then the side behind.
void TrackSlider_MoveObjects(VFormObject_runtime* inSplitter, bool inVertical, bool inPush, int16_t inDistance)
{
    VFormContext_runtime* context =
        inSplitter != nullptr ? VFormContext_runtime::From(inSplitter->GetFormContext()) : nullptr;
    if (context == nullptr || inDistance == 0)
        return;
    // Clears the way first. If a splitter at 200 to 205 went ahead by 10 before its neighbour at
    // 207, it would stand at 210 to 215, and the neighbour, no longer wholly after the band, would
    // be missed.
    TrackSlider_MoveObjects_sub(inSplitter, inVertical, inPush, inDistance, inDistance<0, inDistance> 0);
    // The splitter and what it holds move by the distance.
    const Box s = ObjectBox(*inSplitter, inVertical);
    // The splitter lies within its own box, so this loop moves it too. The box was taken
    // beforehand, which keeps the test for its contents valid once the splitter itself has moved.
    for (VFormObject_runtime* object : ObjectsOfPage(context, PageOf(context))) {
        const Box o = ObjectBox(*object, inVertical);
        if (!BoxInBox(s, o))
            continue;
        const Rect r = ToRect(Box{o.t, o.l + inDistance, o.b, o.r + inDistance}, inVertical);
        (void)object->SetDesignRect(
            VRect{double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)}, true,
            kDesignRectReason_Splitter);
    }
    // The side behind follows with the flags exchanged, and the band is read again from the
    // splitter's new position.
    TrackSlider_MoveObjects_sub(inSplitter, inVertical, inPush, inDistance, inDistance > 0, inDistance < 0);
}

namespace {

// The limits of a splitter's near edge (outMin) and far edge (outMax) on
// the page shown; false when it does not move (a horizontal splitter of a
// list form).
bool LimitsOf(VFormObject_runtime* inSplitter, bool inPush, int16_t& outMin, int16_t& outMax)
{
    // The splitter must not be null. On a false result the two limits keep the values the caller
    // gave them.
    VFormContext_runtime* context = VFormContext_runtime::From(inSplitter->GetFormContext());
    if (context == nullptr)
        return false;
    const bool vertical = IsVerticalSplitter(*inSplitter);
    if (!vertical && context->IsListForm())
        return false;
    const int16_t border = GetFormTrackingBorder(context, vertical);
    TrackingLimits(context, PageOf(context), DesignRect(*inSplitter), inSplitter, inPush, border, &outMin, &outMax,
                   vertical);
    return true;
}

}   // namespace

// Moves a splitter by a distance given in code rather than by the mouse, cut to the limits. A
// distance that is cut to 0 moves nothing.
void TrackSlider(VFormObject_runtime* inSplitter, bool inPush, int16_t inDistance)
{
    if (inSplitter == nullptr || inDistance == 0)
        return;
    int16_t low = 0, high = 0;
    if (!LimitsOf(inSplitter, inPush, low, high))
        return;
    VFormContext_runtime* context = VFormContext_runtime::From(inSplitter->GetFormContext());
    const bool vertical = IsVerticalSplitter(*inSplitter);
    const VRect bounds = context->GetFormBounds();
    // The far limit also ends at the form's bounds, which matters when the border is kFar.
    high = int16_t(std::min<double>(high, vertical ? bounds.GetRight() : bounds.GetBottom()));
    const Box s = ObjectBox(*inSplitter, vertical);
    int d = inDistance;
    // For a splitter at 200 to 205 with limits 120 and 285, a distance of 100 becomes 80 and one
    // of -100 becomes -80. The low limit is tested first and wins if both are broken. A splitter
    // already outside its limits is brought back to them, unlike in a drag.
    if (s.l + d < low)
        d = low - s.l;
    else if (s.r + d > high)
        d = high - s.r;
    TrackSlider_MoveObjects(inSplitter, vertical, inPush, int16_t(d));
}

// Returns null for a splitter without a runtime context, which the constructor relies on without
// testing again. The caller owns the result.
VFormObjectSliderTracker* VFormObjectSliderTracker::Create(VFormObject_runtime* inSplitter, bool inPush,
                                                           const VPoint& inStart)
{
    if (inSplitter == nullptr || VFormContext_runtime::From(inSplitter->GetFormContext()) == nullptr)
        return nullptr;
    return new VFormObjectSliderTracker(inSplitter, inPush, inStart);
}

// The start point becomes the last position, so the first mouse move is measured from where the
// button went down. Entering the tracking state here is matched by leaving it in the destructor.
VFormObjectSliderTracker::VFormObjectSliderTracker(VFormObject_runtime* inSplitter, bool inPush, const VPoint& inStart)
    : fSplitter(inSplitter), fLastV(int16_t(inStart.y)), fLastH(int16_t(inStart.x)), fPush(inPush)
{
    VFormContext_runtime* context = VFormContext_runtime::From(inSplitter->GetFormContext());
    fScroller = context->GetScroller();
    context->EnterSplitterTracking();
}

VFormObjectSliderTracker::~VFormObjectSliderTracker()
{
    // The context is looked up again and tested, as it is not held by the tracker. The scroller's
    // geometry is brought up to date once, at the end of the drag.
    VFormContext_runtime* context = VFormContext_runtime::From(fSplitter->GetFormContext());
    if (context != nullptr)
        context->LeaveSplitterTracking();
    if (fScroller)
        fScroller->SynchronizeGeometry();
}

// Turns the pointer's movement since the last call into a shift, cuts it to the limits, moves the
// objects and then runs the splitter's click event. The limits are computed anew on each call,
// because earlier moves change the objects they depend on.
void VFormObjectSliderTracker::DoMouseMove(const VPoint& inPoint)
{
    VFormContext_runtime* context = VFormContext_runtime::From(fSplitter->GetFormContext());
    const bool vertical = IsVerticalSplitter(*fSplitter);
    const int16_t along = vertical ? int16_t(inPoint.x) : int16_t(inPoint.y);
    int16_t last = vertical ? fLastH : fLastV;
    const VRect view = fSplitter->GetViewRect(-1);
    int16_t low = 0, high = 0;
    if (context != nullptr && !view.IsEmpty() && LimitsOf(fSplitter, fPush, low, high)) {
        // Limits in view coordinates, one point inside, and never closer
        // than where the splitter already is.
        const VRect design = fSplitter->GetDesignRect();
        // Design and view coordinates differ by scrolling or placement. With design x 200 and view
        // x 180 the offset is -20, so limits of 120 and 285 become 101 and 264 including the
        // one-point inset.
        const double offset = vertical ? view.x - design.x : view.y - design.y;
        const double nearEdge = vertical ? view.x : view.y;
        const double farEdge = vertical ? view.GetRight() : view.GetBottom();
        // Taking in the present edge means that a splitter already past a limit is not pulled back
        // by a drag; it just cannot go further that way.
        const double minimum = std::min(low + 1 + offset, nearEdge);
        const double maximum = std::max(high - 1 + offset, farEdge);
        int shift = along - last;
        // A far edge at 185 in the view with a maximum of 264 turns a shift of 100 into 79. The
        // cursor code records which limit was hit, and codes other than 13 and 14 show the "not
        // allowed" cursor.
        if (nearEdge + shift < minimum) {
            shift = int(minimum - nearEdge);
            fCursor = vertical ? 34 : 36;
        } else if (farEdge + shift > maximum) {
            shift = int(maximum - farEdge);
            fCursor = vertical ? 33 : 35;
        } else {
            fCursor = vertical ? 13 : 14;
        }
        const saisierec* entry = context->GetZ();
        if (entry != nullptr && !entry->GetWindow().IsNull()) {
            const VCursorKind free = vertical ? VCursorKind::kResizeLeftRight : VCursorKind::kResizeUpDown;
            mySetCursor(fCursor == 13 || fCursor == 14 ? free : VCursorKind::kNotAllowed, entry->GetWindow());
        }
        if (shift != 0) {
            // The splitter's value is the shift just made, not its position. It is set after the
            // move and before the event, so a method run by the event finds both in place.
            TrackSlider_MoveObjects(fSplitter, vertical, fPush, int16_t(shift));
            (void)fSplitter->SetLongValue(shift);
            if (auto* control = dynamic_cast<VFormObject_Control*>(fSplitter))
                control->NoteSplitterValue(shift);
            // A query by example runs no object method.
            if (entry == nullptr || !entry->IsQueryByExample())
                (void)context->ExecuteCycle(kScriptEvent_Click, fSplitter);
        }
        // Advances by the shift made, not to the pointer. After a drag that was cut short, the
        // pointer must come back to the point where it held the splitter before the splitter moves
        // the other way.
        last = int16_t(last + shift);
    } else {
        // No move is possible here, but the position still follows the pointer, so that the
        // splitter does not jump by the accumulated distance if a later call can move it.
        last = along;
    }
    // Across the axis nothing is limited, so that coordinate simply takes the pointer's.
    fLastH = vertical ? last : int16_t(inPoint.x);
    fLastV = vertical ? int16_t(inPoint.y) : last;
}

// Returns true when the event has been used up. A running drag takes every event, whatever object
// is under the pointer.
bool saisierec_runtime::HandleSplitterMouse(const VMouseEvent& inMouse, const VPoint& inLocal,
                                            VFormObject_runtime* inObject)
{
    const OsType kind = inMouse.GetSubKind();
    if (fSliderTracker) {
        // The release is also a move, so the splitter ends where the button came up. The tracker
        // must be destroyed after that, as its destructor closes the tracking state.
        if (kind == kEventSub_MouseMoved || kind == kEventSub_MouseUp)
            fSliderTracker->DoMouseMove(inLocal);
        if (kind == kEventSub_MouseUp)
            fSliderTracker.reset();
        return true;
    }
    if (kind != kEventSub_MouseDown || inObject == nullptr || !IsSliderObject(inObject->GetRecord(), nullptr))
        return false;
    // A splitter takes no focus; it pushes with the "move" mode. A double
    // click on a splitter runs its double-click event instead of a drag.
    const lienobj* record = inObject->GetActiveRecord();
    if (inMouse.GetClickCount() >= 2 && record != nullptr && record->controlKind == kControlKind_Splitter) {
        // A dimmed splitter runs nothing, yet the double click is still used up and starts no
        // drag.
        if (auto* control = dynamic_cast<VFormObject_Control*>(inObject); control != nullptr && !control->IsDimmed())
            control->Invoke(kScriptEvent_DoubleClick);
        return true;
    }
    fSliderTracker.reset(
        VFormObjectSliderTracker::Create(inObject, record != nullptr && record->splitterMode == 1, inLocal));
    return fSliderTracker != nullptr;
}

namespace {

// The pages the form's sides move on: the page shown first, then the
// others from the last down.
template <typename F>
void ForEachPageShownFirst(VFormContext_runtime* inContext, F&& inDo)
{
    // The page shown brings the objects of page 0 with it; the other pages are given without them.
    const int32_t current = PageOf(inContext);
    inDo(current, ObjectsOfPage(inContext, current));
    for (int32_t page = inContext->GetPageCount(); page >= 1; --page)
        if (page != current)
            inDo(page, OwnObjectsOfPage(inContext, page));
}

// The bound of 32000 leaves room for the callers' x + 1 or y + 1 in 16 bits.
int16_t Clamp16(int32_t inValue) { return int16_t(std::clamp(inValue, -32000, 32000)); }

}   // namespace

// Treats the form's side as a splitter one point thick and long enough to cover the form, in push
// mode and with both sides handled at once. With the side at 400 and a change of 50, an object
// from 300 to 380 goes to 350 to 430 in move mode, ends at 430 from the same start in grow mode,
// and stays when fixed.
void resizeForm_horizontally(VFormContext_runtime* inContext, int16_t inX, int32_t inPage, int16_t inDelta,
                             int32_t inFilter, int32_t inReason)
{
    if (inContext == nullptr || inDelta == 0)
        return;
    const Rect band{-32000, inX, 32000, int16_t(inX + 1)};
    // Shared objects are included with the page shown alone, which keeps them from moving once per
    // page when the caller goes through the pages.
    const auto objects =
        inPage == PageOf(inContext) ? ObjectsOfPage(inContext, inPage) : OwnObjectsOfPage(inContext, inPage);
    // A filter of -1 takes the objects without asking them.
    for (VFormObject_runtime* object : objects)
        if (inFilter == -1 || object->IsFiltered(inFilter))
            MoveObjects(inContext, nullptr, band, object, inPage, inDelta, true, true, true, inReason, true);
}

void resizeForm_vertically(VFormContext_runtime* inContext, int16_t inY, int32_t inPage, int16_t inDelta,
                           int32_t inReason)
{
    if (inContext == nullptr || inDelta == 0)
        return;
    const Rect band{inY, -32000, int16_t(inY + 1), 32000};
    const auto objects =
        inPage == PageOf(inContext) ? ObjectsOfPage(inContext, inPage) : OwnObjectsOfPage(inContext, inPage);
    for (VFormObject_runtime* object : objects)
        MoveObjects(inContext, nullptr, band, object, inPage, inDelta, true, true, true, inReason, false);
}

// Lays a line at the form's right side, less the margin, and asks how far back it could go as a
// pushing splitter. With the line at 400, a fixed object ending at 120 gives 120, and a growing
// one from 20 to 380 gives 40, so the result is 120. The context must not be null.
int32_t ComputeMinFormWidth(VFormContext_runtime* inContext, int32_t inPage, int16_t inMargin, int32_t inFormSize)
{
    const int32_t x0 = std::max<int32_t>(inFormSize, int32_t(inContext->ComputeFormVirtualSize().x)) - inMargin;
    const int16_t x = Clamp16(x0 + inContext->GetDeadHorizontalMargin());
    const Rect line{-32000, x, 32000, int16_t(x + 1)};
    int16_t low = 0, high = 0;
    // The border of 32000 means none, and the high limit is not used.
    GetTrackingLimits_horizontally(inContext, inPage, line, nullptr, true, 32000, &low, &high);
    return low;
}

int32_t ComputeMinFormHeight(VFormContext_runtime* inContext, int32_t inPage, int16_t inMargin, int32_t inFormSize)
{
    const int32_t y0 = std::max<int32_t>(inFormSize, int32_t(inContext->ComputeFormVirtualSize().y)) - inMargin;
    const int16_t y = Clamp16(y0 + inContext->GetDeadVerticalMargin());
    const Rect line{y, -32000, int16_t(y + 1), 32000};
    int16_t low = 0, high = 0;
    GetTrackingLimits_vertically(inContext, inPage, line, nullptr, true, 32000, &low, &high);
    return low;
}

namespace {

// Returns the smallest size at which each page still fits, which is the largest of the pages' own
// minimums. Without a header or pages it returns 0.
int32_t MinVirtualSizeAllPages(VFormContext_runtime* inContext, int32_t inFormSize, bool inHorizontal)
{
    const debut* header = inContext != nullptr ? inContext->GetHeader() : nullptr;
    if (header == nullptr || inContext->GetPageCount() < 1)
        return 0;
    const int16_t size = inHorizontal ? header->sizeX : header->sizeY;
    const bool fixed = (inHorizontal ? header->fixedWidth : header->fixedHeight) != 0;
    const int16_t minimum = inHorizontal ? header->minWidth : header->minHeight;
    const int16_t maximum = inHorizontal ? header->maxWidth : header->maxHeight;
    auto minEdge = [&](int32_t inPage, int16_t inMargin) {
        return inHorizontal ? ComputeMinFormWidth(inContext, inPage, inMargin, inFormSize)
                            : ComputeMinFormHeight(inContext, inPage, inMargin, inFormSize);
    };
    int32_t result = std::numeric_limits<int32_t>::min();
    for (int32_t page = inContext->GetPageCount(); page >= 1; --page) {
        int32_t c = size;
        if (header->sizeAnchor.IsEmpty()) {
            // A size of 0 or less is a margin after the content: with -20 and a smallest edge of
            // 120 the page needs 140. A positive size on a fixed axis is kept as it is.
            if (c <= 0)
                c = minEdge(page, int16_t(-size)) - size;
            else if (!fixed)
                c = std::max<int32_t>(minEdge(page, 0), minimum);
        } else {
            // The anchor object's side, when the page shows one, else the
            // smallest content edge, plus the margin.
            const int16_t m = int16_t(std::abs(int32_t(size)));
            int32_t g = minEdge(page, m);
            for (VFormObject_runtime* object : ObjectsOfPage(inContext, page))
                if (object->MatchName(header->sizeAnchor)) {
                    const VRect r = object->GetDesignRect();
                    g = std::max<int32_t>(g, int32_t(inHorizontal ? r.GetRight() : r.GetBottom()));
                    break;
                }
            c = g + m;
        }
        // The maximum is applied last and so wins over a larger minimum.
        if (!fixed)
            c = std::min<int32_t>(std::max<int32_t>(c, minimum), maximum);
        // The content edges are the form's own coordinates, as is the size
        // the caller compares the result with (the window's scroll bars
        // left out): taking the scroll bars' room off again would let the
        // form shrink that much over its objects.
        result = std::max(result, c);
    }
    return result;
}

}   // namespace

namespace {

// A size frozen at opening follows the window: the form's size on that axis
// grows (or shrinks) by what the objects moved.
void GrowFrozenSize(const debut& inHeader, int16_t& ioSize, int32_t inChange)
{
    // Sizes of 0 or less serve as margins after the content and so need no adjustment.
    if (inHeader.sizeComputed != 0 && inHeader.sizeAnchor.IsEmpty() && ioSize > 0)
        ioSize = Clamp16(int32_t(ioSize) + inChange);
}

}   // namespace

int32_t ComputeMinFormVirtualWidthAllPages(VFormContext_runtime* inContext, int32_t inFormWidth)
{
    return MinVirtualSizeAllPages(inContext, inFormWidth, true);
}

int32_t ComputeMinFormVirtualHeightAllPages(VFormContext_runtime* inContext, int32_t inFormHeight)
{
    return MinVirtualSizeAllPages(inContext, inFormHeight, false);
}

// Follows a change of the window's width. inOldSize is the width before the change, and the result
// is the change applied to the form, which can be smaller than inDelta or 0. On an enforced width
// the whole change is passed on.
int16_t drivesaisie_apresgrow_horizontally(VFormContext_runtime* inContext, int16_t inOldSize, int16_t inDelta,
                                           int32_t inReason)
{
    debut* header = inContext != nullptr ? inContext->GetHeader() : nullptr;
    if (header == nullptr || !inContext->WithResizing() || inDelta == 0)
        return 0;
    const int32_t w = inOldSize, d = inDelta;
    int32_t line = w, change = d;
    if (!inContext->IsFormSizeEnforced(true)) {
        if (d > 0) {
            // The part of the form scrolled out of view shows first.
            const int32_t virtualWidth = int32_t(inContext->ComputeFormVirtualSize().x);
            // With an old width of 300, a growth of 50 and a virtual width of 320, the first 20
            // uncover hidden content and the objects move by 30 from a side at 320. At a virtual
            // width of 360 they do not move.
            if (virtualWidth >= w) {
                if (virtualWidth - w >= d) {
                    change = 0;
                } else {
                    line = virtualWidth;
                    change = d - (virtualWidth - w);
                }
            }
        } else {
            const int32_t least = ComputeMinFormVirtualWidthAllPages(inContext, w);
            // Shrinking stops at the least width. From 300 by -50 with a least of 270 the change
            // is -30, with 240 it is -50, and with 310, already below the least, it is 0.
            change = least > w ? 0 : (w - least > -d ? d : least - w);
        }
    }
    int32_t filter = -1;
    if (inContext->IsListForm() && inContext->GetParentForm() == nullptr) {
        // A list form of its own window: the footer objects follow the
        // window's raw change first, the form never narrower than 20 for
        // them; the rest of the form then follows the change found above.
        constexpr int32_t kLeast = 20;
        int32_t listLine = w, listChange = d;
        if (d > 0 && w <= kLeast) {
            // From a width of 10, a growth of 30 counts from 20 and moves the footer objects by
            // 20.
            listLine = kLeast;
            listChange = kLeast - w >= d ? 0 : d - (kLeast - w);
        } else if (d < 0) {
            // From a width of 50, a change of -40 is cut to -30, which leaves 20.
            listChange = w <= kLeast ? 0 : (w - kLeast <= -d ? kLeast - w : d);
        }
        if (listChange != 0) {
            const int16_t x = Clamp16(listLine);
            ForEachPageShownFirst(inContext, [&](int32_t inPage, const std::vector<VFormObject_runtime*>&) {
                resizeForm_horizontally(inContext, x, inPage, int16_t(listChange), kFilter_Footer, inReason);
            });
        }
        // The footer objects have had their own change, so the second round leaves them out.
        filter = kFilter_Footer | kFilter_InvertZones;
    }
    // Footer objects may have moved even when 0 is returned, since the result covers the second
    // change alone.
    if (change == 0)
        return 0;
    const int16_t x = Clamp16(line + inContext->GetDeadHorizontalMargin());
    ForEachPageShownFirst(inContext, [&](int32_t inPage, const std::vector<VFormObject_runtime*>&) {
        resizeForm_horizontally(inContext, x, inPage, int16_t(change), filter, inReason);
    });
    // Done after the moves, because the computations above read the size from the header as it
    // was.
    GrowFrozenSize(*header, header->sizeX, change);
    return int16_t(change);
}

// The same rule for the height, with h as the line and d as the change; list forms are left alone.
int16_t drivesaisie_apresgrow_vertically(VFormContext_runtime* inContext, int16_t inOldSize, int16_t inDelta,
                                         int32_t inReason)
{
    debut* header = inContext != nullptr ? inContext->GetHeader() : nullptr;
    if (header == nullptr || !inContext->WithResizing() || inDelta == 0 || inContext->IsListForm())
        return 0;
    int32_t h = inOldSize, d = inDelta;
    if (!inContext->IsFormSizeEnforced(false)) {
        if (d < 0) {
            // From 400 by -80 with a least height of 350 the change is -50; a form already lower
            // than its least height does not shrink.
            const int32_t least = ComputeMinFormVirtualHeightAllPages(inContext, h);
            if (h < least)
                d = 0;
            else if (-d >= h - least)
                d = least - h;
        } else {
            const int32_t virtualHeight = int32_t(inContext->ComputeFormVirtualSize().y);
            // From 400 by 100 with a virtual height of 430, the line goes to 430 and the change
            // falls to 70.
            if (virtualHeight >= h) {
                if (virtualHeight - h < d) {
                    d -= virtualHeight - h;
                    h = virtualHeight;
                } else {
                    d = 0;
                }
            }
        }
    }
    if (d == 0)
        return 0;
    const int16_t y = Clamp16(h + inContext->GetDeadVerticalMargin());
    ForEachPageShownFirst(inContext, [&](int32_t inPage, const std::vector<VFormObject_runtime*>&) {
        resizeForm_vertically(inContext, y, inPage, int16_t(d), inReason);
    });
    GrowFrozenSize(*header, header->sizeY, d);
    return int16_t(d);
}

// Queues a move for CheckSliders to carry out. Requests made while a drag is running are dropped.
void saisierec_runtime::AddSlide(VFormObject* inSplitter, int16_t inDistance)
{
    auto* splitter = dynamic_cast<VFormObject_runtime*>(inSplitter);
    if (splitter == nullptr || inDistance == 0 || fSliderTracker || GetSplitterTrackingDepth() != 0)
        return;
    // A splitter has one entry at most, and the latest request replaces the earlier one: 10
    // followed by 25 moves it by 25, not 35.
    std::erase_if(fSlides,
                  [&](const std::pair<VFormObject_runtime*, int16_t>& inSlide) { return inSlide.first == splitter; });
    fSlides.emplace_back(splitter, inDistance);
}

// Carries out the queued moves, the last queued first, and discards what is left once the form is
// done.
void saisierec_runtime::CheckSliders()
{
    while (!fSlides.empty() && !fDone) {
        // The entry is copied and taken off the queue before the move, so the loop keeps no
        // reference into the vector.
        const auto [splitter, distance] = fSlides.back();
        fSlides.pop_back();
        // The splitter must still be one of the form's shown objects.
        VFormContext_runtime* form = VFormContext_runtime::From(splitter->GetFormContext());
        // Entries whose splitter no longer belongs to this form's context are dropped without a
        // move.
        if (form == nullptr || form->GetZ() != this)
            continue;
        const auto& chain = form->GetChain();
        if (std::find(chain.begin(), chain.end(), splitter) == chain.end())
            continue;
        const lienobj* record = splitter->GetActiveRecord();
        TrackSlider(splitter, record != nullptr && record->splitterMode == 1, distance);
    }
    fSlides.clear();
}

// Continues a drag from the state of the mouse itself rather than from an event. A call without a
// running drag does nothing.
void saisierec_runtime::TrackSplitterMouse()
{
    if (!fSliderTracker)
        return;
    const VWindowServer& server = VWindowServer::Get();
    // The last position is applied before the button is checked, so a release still moves the
    // splitter to where the pointer is. Once the form is done, the drag ends without that move.
    if (!fDone && !fWindow.IsNull())
        fSliderTracker->DoMouseMove(fWindow.GlobalToLocal(server.GetMousePosition()));
    if (fDone || !server.IsMouseButtonDown())
        fSliderTracker.reset();
}
