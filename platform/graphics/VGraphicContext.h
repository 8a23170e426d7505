// The abstract drawing context: a stack of drawing states (fill and line
// colours, line width, clip, translate and scale), and rectangles, ovals,
// round rectangles and lines drawn with them. Subclasses put the drawing
// somewhere: an image surface, or a text log for tests.
// Thread rule: one context is used by one task at a time; the caller that
// holds it (or its retain) draws, nobody else.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"

struct _cairo_surface;

namespace ovak {

// Translate and scale, from the coordinates the caller draws in (user
// space) to those of the surface (device space): device = user * scale +
// translation, on each axis. Rectangles stay rectangles.
struct VAffineTransform {
    double scaleX = 1;
    double scaleY = 1;
    double translateX = 0;
    double translateY = 0;

    VPoint Apply(const VPoint& inPoint) const
    {
        return {inPoint.x * scaleX + translateX, inPoint.y * scaleY + translateY};
    }
    // The rectangle in device space, with a positive width and height even
    // under a mirroring scale.
    VRect Apply(const VRect& inRect) const;
    bool operator==(const VAffineTransform&) const = default;
};

class VGraphicContext : public VObject, public IRefCountable {
public:
    VGraphicContext() = default;
    ~VGraphicContext() override = default;
    VGraphicContext(const VGraphicContext&) = delete;
    VGraphicContext& operator=(const VGraphicContext&) = delete;

    // Drawing state. SaveContext pushes a copy of the current state;
    // RestoreContext pops it and is false (doing nothing) when there is no
    // saved state to go back to.
    void SaveContext();
    [[nodiscard]] bool RestoreContext();
    int32_t GetStateDepth() const { return int32_t(fSaved.size()); }

    // Clipping only shrinks: each call intersects the current clip with the
    // rectangle or region (in user space). RestoreContext gives the wider
    // clip back.
    void ClipRect(const VRect& inRect);
    void ClipRegion(const VRegion& inRegion);
    // The clip in device space; none when nothing was clipped yet.
    const std::optional<VRegion>& GetClip() const { return fState.clip; }

    void SetFillColor(const VColor& inColor);
    void SetLineColor(const VColor& inColor);
    void SetLineWidth(double inWidth);   // negative widths count as 0
    const VColor& GetFillColor() const { return fState.fill; }
    const VColor& GetLineColor() const { return fState.line; }
    double GetLineWidth() const { return fState.lineWidth; }

    // Composed with the current transform: later drawing is moved (scaled)
    // in the coordinates of the drawing made so far.
    void Translate(double inDx, double inDy);
    void Scale(double inSx, double inSy);
    const VAffineTransform& GetTransform() const { return fState.transform; }

    // Fill with the fill colour, frame (stroke, centred on the outline) with
    // the line colour and line width. Round rectangles take the width and
    // height of their corner ovals, at most those of the rectangle.
    void FillRect(const VRect& inRect);
    void FrameRect(const VRect& inRect);
    void FillOval(const VRect& inRect);
    void FrameOval(const VRect& inRect);
    void FillRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight);
    void FrameRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight);
    void DrawLine(const VPoint& inFrom, const VPoint& inTo);

    // Draws the part inSource (in the image's own pixels) of an image held
    // by a cairo surface (pixels, or vectors recorded on a recording
    // surface), scaled into inDest, with an overall opacity of inAlpha (0 to
    // 1). Pictures and offscreen contexts reach the page through this one
    // call. A null surface or an empty rectangle draws nothing.
    void DrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha = 1);

protected:
    enum class Shape { kRect, kOval, kRoundRect };
    enum class Setting { kFillColor, kLineColor, kLineWidth };

    struct State {
        VColor fill;
        VColor line;
        double lineWidth = 1;
        VAffineTransform transform;
        std::optional<VRegion> clip;   // device space
    };
    const State& GetState() const { return fState; }

    // What a subclass does with each call, after the state has changed (the
    // state already holds the new value). Arguments are in user space.
    virtual void DoSave() {}
    virtual void DoRestore() {}
    virtual void DoClip(const VRegion& inUserRegion) = 0;
    virtual void DoSetting(Setting) {}
    virtual void DoTransformChanged() {}
    virtual void DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight) = 0;
    virtual void DoLine(const VPoint& inFrom, const VPoint& inTo) = 0;
    virtual void DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest,
                               double inAlpha) = 0;

private:
    void DrawShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight);

    State fState;
    std::vector<State> fSaved;
};

}  // namespace ovak
