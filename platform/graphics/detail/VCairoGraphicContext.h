// A graphic context that draws with cairo onto a surface it owns. The
// subclasses choose the surface: an image in memory, a PDF document. The
// drawing itself (state, clips, shapes) is the same for all of them.
// Thread rule: as every graphic context, one task at a time.
#pragma once

#include "platform/graphics/VGraphicContext.h"

struct _cairo;
struct _cairo_surface;

namespace ovak {

class VCairoGraphicContext : public VGraphicContext {
public:
    ~VCairoGraphicContext() override;

    [[nodiscard]] bool IsValid() const { return fCairo != nullptr; }
    // The surface drawn into (for copying it elsewhere); null when invalid.
    _cairo_surface* GetSurface() const { return fSurface; }
    // The cairo context drawing onto it; null when invalid.
    _cairo* GetCairo() const { return fCairo; }
    // The cairo context itself (null when invalid).
    void* BeginNativeContext() override { return fCairo; }

protected:
    // Takes the surface over: it is destroyed with the context. A null
    // surface, or one in error (destroyed at once), gives an invalid context
    // that draws nothing.
    explicit VCairoGraphicContext(_cairo_surface* inSurface);

    void DoSave() override;
    void DoRestore() override;
    void DoClip(const VRegion& inUserRegion) override;
    void DoTransformChanged() override;
    void DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight) override;
    void DoLine(const VPoint& inFrom, const VPoint& inTo) override;
    void DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha) override;

    // Paths, patterns, line style and anti-aliasing.
    void DoSetting(Setting inSetting) override;
    void DoPath(const VGraphicPath& inPath, bool inFill, EFillRule inRule) override;
    void DoClipPath(const VGraphicPath& inPath, EFillRule inRule) override;
    void DoEndUse() override;

    // Lets the surface go (a printed page that has ended): the context
    // becomes invalid and draws nothing more.
    void ReleaseSurface();

    // Text (pango over cairo, in VCairoGraphicContextText.cpp)
    void DoDrawText(const TextDrawing& inDrawing) override;

private:
    void SetSource(const VColor& inColor);
    void SetGreyPatternSource(const VColor& inColor, int32_t inPattern);
    void Paint(bool inFill);

    _cairo_surface* fSurface = nullptr;
    _cairo* fCairo = nullptr;
};

}   // namespace ovak
