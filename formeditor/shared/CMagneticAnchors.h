// CMagneticAnchors: the magnetic alignment of one drag in a form editor:
// the dragged rectangle, moved by the mouse, snaps to the edges and
// centres of the objects that do not move when one of its own edges or its
// centre comes within kSnapDistance form points of them. The horizontal and
// the vertical snaps are found apart; each gives the guide line it aligns
// on.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "formeditor/LayoutObject.h"

class CMagneticAnchors {
public:
    static constexpr int kSnapDistance = 4;

    // inSingle: the only object dragged (never an anchor for itself).
    CMagneticAnchors(const ILayoutEditor* inEditor, LayoutObject* inSingle) : fEditor(inEditor), fSingle(inSingle) {}

    // The rectangle moved by (inDH, inDV) against the unselected objects of
    // the current page (inFirstOfPage) and of page 0 (inFirstOfPage0, may
    // be null); true when a snap applies.
    bool CheckBestAnchors(const Rect& inRect, int16_t inDH, int16_t inDV, LayoutObject* inFirstOfPage0,
                          LayoutObject* inFirstOfPage);
    // A resize: the rectangle spans the fixed and the moving corner, and
    // only the two edges at the moving corner snap (the bottom when it is
    // below the fixed corner, else the top; the right when it is right of
    // it, else the left).
    bool CheckBestAnchors(Point inFixed, Point inMoving, LayoutObject* inFirstOfPage0, LayoutObject* inFirstOfPage);
    // Moves the point by the snaps found.
    void AnchorPosition(Point* ioPoint) const;
    int16_t GetSnapH() const { return fSnapH; }
    int16_t GetSnapV() const { return fSnapV; }
    // The guide lines: the form coordinate aligned on, when there is one.
    bool HasVerticalLine() const { return fHasH; }
    bool HasHorizontalLine() const { return fHasV; }
    int16_t GetVerticalLine() const { return fLineH; }
    int16_t GetHorizontalLine() const { return fLineV; }
    // How far each guide line reaches: from the dragged rectangle (where
    // the snap puts it) across every object it aligns with, along the
    // line (top to bottom of the vertical one, left to right of the
    // horizontal one).
    int16_t GetVerticalLineStart() const { return fStartH; }
    int16_t GetVerticalLineEnd() const { return fEndH; }
    int16_t GetHorizontalLineStart() const { return fStartV; }
    int16_t GetHorizontalLineEnd() const { return fEndV; }

private:
    bool _Search(int inTop, int inLeft, int inBottom, int inRight, const int* inEdgesH, int inCountH,
                 const int* inEdgesV, int inCountV, LayoutObject* inFirstOfPage0, LayoutObject* inFirstOfPage);
    void _Check(LayoutObject* inFirst, const int* inEdgesH, int inCountH, const int* inEdgesV, int inCountV,
                int& ioBestH, int& ioBestV);

    [[maybe_unused]] const ILayoutEditor* fEditor;
    LayoutObject* fSingle;
    int16_t fSnapH = 0, fSnapV = 0;
    int16_t fLineH = 0, fLineV = 0;
    int16_t fStartH = 0, fEndH = 0, fStartV = 0, fEndV = 0;
    bool fHasH = false, fHasV = false;
};
