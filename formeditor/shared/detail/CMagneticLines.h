// CMagneticLines: the guide lines a form editor shows while a drag snaps
// to other objects (CMagneticAnchors): a copy of the seven anchor lines as
// shown, the horizontal ones (top, centre, bottom, baseline) and the
// vertical ones (left, right) drawn over the content in the guide colour,
// each kind erased when its lines change or go.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <functional>

#include "formeditor/LayoutObject.h"
#include "formeditor/shared/detail/CMagneticAnchors.h"

namespace ovak {
class VGraphicContext;
struct VRect;
}   // namespace ovak

class CMagneticLines {
public:
    // How an erased kind of lines leaves the screen: nothing redrawn, the
    // area asked to be redrawn (screen coordinates), or the editor's
    // off-screen content refreshed there (form coordinates).
    enum RedrawMode : int { kRedraw_None = 0, kRedraw_Screen = 1, kRedraw_Bitmap = 2 };
    using Redraw = std::function<void(const Rect& inArea, RedrawMode inMode)>;

    CMagneticLines(const ILayoutEditor* inEditor, Redraw inRedraw) : fEditor(inEditor), fRedraw(std::move(inRedraw)) {}
    ~CMagneticLines() = default;

    // Takes the active lines of the anchors (inShow), or hides them all;
    // the kinds that changed are erased with the mode.
    void Apply(bool inShow, const CMagneticAnchors& inAnchors, RedrawMode inMode);
    // Hides every line.
    void Hide(RedrawMode inMode);
    // Draws the active lines (form coordinates mapped by the editor),
    // clipped to the content rectangle given in screen
    // coordinates.
    void DrawLines(ovak::VGraphicContext& ioContext, const ovak::VRect& inContent);
    // Erases the horizontal or the vertical lines, or both.
    void ClearLines(bool inHorizontal, bool inVertical, RedrawMode inMode);

    const CAnchorLine& GetLine(int inAnchor) const { return fLines[inAnchor]; }
    bool HasActiveLine() const;

private:
    const ILayoutEditor* fEditor;
    Redraw fRedraw;
    CAnchorLine fLines[CMagneticAnchors::kAnchorCount];
    // The form areas of the lines last drawn.
    Rect fAreaH{0, 0, 0, 0}, fAreaV{0, 0, 0, 0};
    bool fDrawnH = false, fDrawnV = false;
};
