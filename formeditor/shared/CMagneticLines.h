// CMagneticLines: the guide lines a form editor shows while a drag snaps
// to other objects (CMagneticAnchors): the vertical line an edge or centre
// aligns on and the horizontal one, drawn over the content in the guide
// colour, each erased when it goes or moves.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <functional>

#include "formeditor/LayoutObject.h"
#include "formeditor/shared/CMagneticAnchors.h"

namespace ovak {
class VGraphicContext;
struct VRect;
}   // namespace ovak

class CMagneticLines {
public:
    // How an erased line leaves the screen: nothing redrawn, or the area
    // asked to be redrawn (screen coordinates).
    enum RedrawMode : int { kRedraw_None = 0, kRedraw_Screen = 1 };
    using Redraw = std::function<void(const Rect& inScreenArea)>;

    CMagneticLines(const ILayoutEditor* inEditor, Redraw inRedraw) : fEditor(inEditor), fRedraw(std::move(inRedraw)) {}

    // Shows the lines the anchors found (inShow), or hides them all; what
    // changed is erased with the mode.
    void Apply(bool inShow, const CMagneticAnchors& inAnchors, RedrawMode inMode);
    // Hides every line.
    void Hide(RedrawMode inMode);
    // Draws the lines shown (form coordinates mapped by the editor),
    // clipped to the content rectangle given in screen coordinates.
    void DrawLines(ovak::VGraphicContext& ioContext, const ovak::VRect& inContent);
    // Erases the horizontal or the vertical line, or both.
    void ClearLines(bool inHorizontal, bool inVertical, RedrawMode inMode);

    struct Line {
        bool active = false;
        int16_t position = 0, start = 0, end = 0;
        bool operator==(const Line&) const = default;
    };
    const Line& GetVertical() const { return fVertical; }
    const Line& GetHorizontal() const { return fHorizontal; }

private:
    const ILayoutEditor* fEditor;
    Redraw fRedraw;
    Line fVertical, fHorizontal;
    // The form areas of the lines last drawn.
    Rect fAreaH{0, 0, 0, 0}, fAreaV{0, 0, 0, 0};
    bool fDrawnH = false, fDrawnV = false;
};
