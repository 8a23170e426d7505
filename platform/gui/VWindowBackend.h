// The seam under the window server: what a platform window system does for
// each window (create, destroy, show, hide, move, resize, keep the dirty
// region, redraw it through the window's view tree, give a drawing context
// for the content, save the content as PNG). The headless backend keeps a
// cairo image per window; a backend over a real display comes later.
// MakeWindowBackend is the one place that chooses.
// Thread rule: main task only (called by the window server).
#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VGraphicContext;
class VImageGraphicContext;

class IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // The window's data holds its frame, visibility and content view when
    // these are called.
    virtual void CreatePlatformWindow(const VWindow& inWindow) = 0;
    virtual void DestroyPlatformWindow(const VWindow& inWindow) = 0;
    virtual void ShowPlatformWindow(const VWindow& inWindow) = 0;
    virtual void HidePlatformWindow(const VWindow& inWindow) = 0;
    virtual void MovePlatformWindow(const VWindow& inWindow) = 0;
    virtual void ResizePlatformWindow(const VWindow& inWindow) = 0;

    // The dirty region, in local content coordinates.
    virtual void InvalidateRegion(const VWindow& inWindow, const VRegion& inLocal) = 0;
    virtual VRegion GetDirtyRegion(const VWindow& inWindow) const = 0;
    // Redraws the dirty region through the content view and empties it.
    virtual void Update(const VWindow& inWindow) = 0;

    // The context that draws into the window's content (retained; the
    // caller releases it); null for an unknown window.
    [[nodiscard]] virtual VGraphicContext* RetainDrawingContext(const VWindow& inWindow) = 0;
    [[nodiscard]] virtual bool SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath) = 0;
};

// Windows as images in memory, one pixel a point.
class VHeadlessWindowBackend : public IWindowBackend {
public:
    static constexpr double kMaxSide = 8192;   // larger windows keep this much

    VHeadlessWindowBackend();
    ~VHeadlessWindowBackend() override;

    void CreatePlatformWindow(const VWindow& inWindow) override;
    void DestroyPlatformWindow(const VWindow& inWindow) override;
    void ShowPlatformWindow(const VWindow& inWindow) override;
    void HidePlatformWindow(const VWindow&) override {}
    void MovePlatformWindow(const VWindow&) override {}
    void ResizePlatformWindow(const VWindow& inWindow) override;
    void InvalidateRegion(const VWindow& inWindow, const VRegion& inLocal) override;
    VRegion GetDirtyRegion(const VWindow& inWindow) const override;
    void Update(const VWindow& inWindow) override;
    [[nodiscard]] VGraphicContext* RetainDrawingContext(const VWindow& inWindow) override;
    [[nodiscard]] bool SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath) override;

    // The image of the window's content (made when first asked for); null
    // for an unknown window.
    VImageGraphicContext* GetSurface(const VWindow& inWindow) const;

private:
    struct Surface {
        VRefPtr<VImageGraphicContext> fImage;
        VRegion fDirty;
    };
    Surface* Find(const VWindow& inWindow);
    const Surface* Find(const VWindow& inWindow) const;
    void ResetImage(const VWindow& inWindow, Surface& ioSurface);
    VImageGraphicContext* EnsureImage(const VWindow& inWindow, Surface& ioSurface);

    std::map<const VWindowData*, Surface> fSurfaces;
};

// The backend of this run: headless.
std::unique_ptr<IWindowBackend> MakeWindowBackend();

}  // namespace ovak
