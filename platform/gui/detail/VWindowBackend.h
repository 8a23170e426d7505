// The seam under the window server: what a platform window system does for
// each window (create, destroy, show, hide, move, resize, keep the dirty
// region, redraw it through the window's view tree, give a drawing context
// for the content, save the content as PNG). The headless backend keeps a
// cairo image per window; the GTK backend (gtk/) shows the same image in a
// real window. MakeWindowBackend is the one place that chooses.
// Thread rule: main task only (called by the window server).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VGraphicContext;
class VImageGraphicContext;

struct VScreenInfo {
    VRect fFrame;
    VRect fWorkingArea;   // the frame less the menu bar and docks
};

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

    // The window's attributes (VWindowData::fAttributes), title or order
    // changed; it became the key window.
    virtual void ApplyWindowAttributes(const VWindow&) {}
    // The window's title or its modified mark changed.
    virtual void SetPlatformWindowTitle(const VWindow&) {}
    virtual void MakePlatformWindowKey(const VWindow&) {}
    virtual void RaisePlatformWindow(const VWindow&) {}
    // Serves the platform's pending events without waiting; true when it
    // served some.
    virtual bool ServePendingEvents() { return false; }
    // Whether the windows are on a real display.
    virtual bool IsOnDisplay() const { return false; }
    virtual void Beep() {}
    // The screens of the display; false keeps the server's own.
    virtual bool GetPlatformScreens(std::vector<VScreenInfo>&) { return false; }
    // The modifier keys held on the keyboard now (kModifier_ bits); false
    // when the platform cannot tell.
    virtual bool GetPlatformModifiers(uint32_t&) { return false; }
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

protected:
    // The region (local) was drawn again into the window's image.
    virtual void DidRedraw(const VWindow&, const VRegion&) {}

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

// Which backend the window server makes at its next reset. Headless by
// default (tests); the application asks for GTK when it starts with a
// display, without the "headless" option and with the preference
// "gui.backend" at "gtk".
enum class EWindowBackendKind { kHeadless, kGtk };
void SetPreferredWindowBackend(EWindowBackendKind inKind);
EWindowBackendKind GetPreferredWindowBackend();
// Whether the environment names a display (X11 or Wayland).
bool HasDisplayEnvironment();

// The backend of this run: GTK when it is preferred, a display is named
// and GTK opens it; else headless.
std::unique_ptr<IWindowBackend> MakeWindowBackend();

}   // namespace ovak
