// bench-libs: platform_gui platform_graphics platform_core toolbox PkgConfig::PANGOCAIRO X11
// Repainting a 1440 x 900 window of the GTK backend under a private Xvfb
// from its backing image (the whole window dirty, painted by GTK's draw
// handler, up to a round trip to the display), against one plain cairo_paint
// of the same image onto the same X window through a cairo Xlib surface, in
// the same run. The goal: at most 1.2 times the plain paint. Without Xvfb
// both report an error.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VFrame.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace {

using namespace ovak;

constexpr int kWidth = 1440;
constexpr int kHeight = 900;

// Stripes and frames over the whole window: an image that is not uniform.
class Stripes : public VFrame {
public:
    explicit Stripes(const VRect& inBounds) : VFrame(inBounds) {}
    Stripes(const Stripes&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<Stripes>::Clone(*this); }
    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        for (int i = 0; i < 90; ++i) {
            ioContext.SetFillColor(VColor(uint8_t(i * 2), uint8_t(255 - i * 2), uint8_t(i * 7 % 255)));
            ioContext.FillRect({0, double(i * 10), double(kWidth), 10});
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.FrameRect({double(i * 16), double(i * 10), 40, 30});
        }
    }
};

// One display and one window for the whole run.
struct Scene {
    xvfb::Server fServer;
    VWindow fWindow;
    Display* fDisplay = nullptr;
    bool fReady = false;

    Scene()
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !fServer.Start())
            return;
        ::setenv("DISPLAY", fServer.GetDisplay().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        VWindowServer& server = VWindowServer::Get();
        server.Reset();
        if (!server.IsOnDisplay())
            return;
        VWindowMgr::Get().Reset();
        fWindow = VWindowMgr::Get().CreateWindow({0, 0, double(kWidth), double(kHeight)}, VString("Repaint"));
        fWindow.GetContentView()->Add<Stripes>(VRect{0, 0, double(kWidth), double(kHeight)});
        server.Show(fWindow);
        server.Update(fWindow);
        uint64_t before = GetGtkPaintCount();
        for (int i = 0; i < 3000 && (GetGtkWindowXID(fWindow) == 0 || GetGtkPaintCount() == before); ++i) {
            (void)server.ServePlatformEvents();
            SyncGtkDisplay();
        }
        fDisplay = XOpenDisplay(fServer.GetDisplay().c_str());
        fReady = fDisplay != nullptr && GetGtkWindowXID(fWindow) != 0;
    }
    ~Scene()
    {
        if (fDisplay != nullptr)
            XCloseDisplay(fDisplay);
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
    }
    cairo_surface_t* Backing() const
    {
        auto* headless = dynamic_cast<VHeadlessWindowBackend*>(&VWindowServer::Get().GetBackend());
        VImageGraphicContext* image = headless != nullptr ? headless->GetSurface(fWindow) : nullptr;
        return image != nullptr ? image->GetSurface() : nullptr;
    }
};

Scene& GetScene()
{
    static Scene sScene;
    return sScene;
}

void BM_GtkRepaintFromBackingSurface(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.fReady) {
        state.SkipWithError("no Xvfb");
        return;
    }
    VWindowServer& server = VWindowServer::Get();
    for (auto _ : state) {
        uint64_t before = GetGtkPaintCount();
        RepaintGtkWindow(scene.fWindow);
        while (GetGtkPaintCount() == before)
            (void)server.ServePlatformEvents();
        SyncGtkDisplay();
    }
}
BENCHMARK(BM_GtkRepaintFromBackingSurface)->Unit(benchmark::kMillisecond);

void BM_PlainCairoPaint(benchmark::State& state)
{
    Scene& scene = GetScene();
    cairo_surface_t* backing = scene.fReady ? scene.Backing() : nullptr;
    if (backing == nullptr) {
        state.SkipWithError("no Xvfb");
        return;
    }
    Display* d = scene.fDisplay;
    XWindowAttributes attributes;
    XGetWindowAttributes(d, Window(GetGtkWindowXID(scene.fWindow)), &attributes);
    // The drawing area's own X window when GTK made one, else the toplevel.
    cairo_surface_t* target =
        cairo_xlib_surface_create(d, Window(GetGtkWindowXID(scene.fWindow)), attributes.visual, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, backing, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        XSync(d, False);
    }
    cairo_surface_destroy(target);
}
BENCHMARK(BM_PlainCairoPaint)->Unit(benchmark::kMillisecond);

}   // namespace
