// CMagneticAnchors: the magnetic alignment of one drag in a form editor.
// A rectangle has seven anchors, in this order: 0 top, 1 vertical centre,
// 2 bottom, 3 baseline (horizontal lines: their value is a vertical
// coordinate), 4 left, 5 horizontal centre, 6 right (vertical lines). Each
// anchor of the dragged rectangle is compared with the same anchor of every
// object that stays (and its edges also with a spacing of kSpacing points
// beside an overlapping neighbour); the closest line within kSnapDistance
// points on each axis gives the shift, and every line at exactly that
// distance is shown as a guide.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/LayoutObject.h"

// One candidate guide line of one anchor.
class CAnchorLine {
public:
    static constexpr int32_t kNoDelta = 65536;

    void Reset() { *this = CAnchorLine(); }
    // Updates the line from one object that stays: inDragged and
    // inCandidate are the seven anchor values of the dragged rectangle and
    // of the object.
    void Compare(const int16_t* inDragged, const int16_t* inCandidate, int16_t inAnchor);

    int32_t start = 0, end = 0;   // the line's extent along its direction
    int32_t position = 0;         // the coordinate the dragged anchor aligns with
    int32_t delta = kNoDelta;     // the dragged anchor minus position
    int32_t count = 0;            // other objects found at that same delta
    bool active = false;          // one of the best lines, to be shown
};

class CMagneticAnchors {
public:
    enum Anchor : int16_t {
        kTop = 0,
        kCentreV = 1,
        kBottom = 2,
        kBaseline = 3,
        kLeft = 4,
        kCentreH = 5,
        kRight = 6,
        kAnchorCount = 7
    };
    static constexpr int kSnapDistance = 4;
    static constexpr int kSpacing = 20;
    static constexpr int16_t kNoBaseline = LayoutObject::kNoBaseLine;

    // inObject: the object dragged, when it is the only one; it gives the
    // dragged rectangle its baseline and never attracts itself.
    CMagneticAnchors(const ILayoutEditor* inEditor, LayoutObject* inObject) : fEditor(inEditor), fObject(inObject) {}
    virtual ~CMagneticAnchors() = default;

    // A move: the rectangle offset by (inDH, inDV), all seven anchors
    // searched against the objects of the first chain, then of the second
    // (the editors pass page 0 when it shows under another page, then the
    // current page). True when a shift is needed.
    bool CheckBestAnchors(const Rect& inRect, int16_t inDH, int16_t inDV, LayoutObject* inFirstList,
                          LayoutObject* inSecondList);
    // A resize: the rectangle spans the two points, and only the two edges
    // at the moving corner are searched (the bottom when it is below the
    // fixed point, else the top; the right when it is right of it, else
    // the left).
    bool CheckBestAnchors(Point inFixed, Point inMoving, LayoutObject* inFirstList, LayoutObject* inSecondList);
    // The search over the dragged rectangle set: bit i of the mask enables
    // anchor i.
    bool CheckBestAnchors(LayoutObject* inFirstList, LayoutObject* inSecondList, int inAnchorMask);

    // Moves the point by the best lines' deltas.
    void AnchorPosition(Point* ioPoint) const;

    // The best horizontal anchor (0 to 3) and vertical one (4 to 6), -1
    // when that axis needs no shift.
    int16_t GetBestHorizontalAnchor() const { return fBestH; }
    int16_t GetBestVerticalAnchor() const { return fBestV; }
    // The shift the search asks for on each axis (what AnchorPosition
    // adds).
    int16_t GetSnapH() const { return fBestV >= 0 ? int16_t(-fLines[fBestV].delta) : int16_t(0); }
    int16_t GetSnapV() const { return fBestH >= 0 ? int16_t(-fLines[fBestH].delta) : int16_t(0); }
    const CAnchorLine& GetLine(int inAnchor) const { return fLines[inAnchor]; }
    const int16_t* GetDraggedValues() const { return fDragged; }

    // The seven anchor values of a rectangle (centres rounded toward
    // zero) with a baseline.
    static void ComputeValues(const Rect& inRect, int16_t inBaseLine, int16_t* outValues);

private:
    void _Walk(LayoutObject* inFirst, int inAnchorMask);
    // The axis' best line among [inFrom, inTo): its number, or -1 when it
    // is aligned already or nothing is near; marks the best lines active.
    int16_t _Choose(int inFrom, int inTo);

    const ILayoutEditor* fEditor;
    LayoutObject* fObject;
    Rect fRect{0, 0, 0, 0};
    int16_t fDragged[kAnchorCount] = {};
    int16_t fBestH = -1, fBestV = -1;
    CAnchorLine fLines[kAnchorCount];
};
