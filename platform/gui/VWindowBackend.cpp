// The headless window backend: one cairo image per window, its dirty
// region, and the redraw of that region through the window's views.
#include "platform/gui/detail/VWindowBackend.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"

namespace ovak {

VHeadlessWindowBackend::VHeadlessWindowBackend() = default;
VHeadlessWindowBackend::~VHeadlessWindowBackend() = default;

VHeadlessWindowBackend::Surface* VHeadlessWindowBackend::Find(const VWindow& inWindow)
{
    auto it = fSurfaces.find(inWindow.GetData());
    return it == fSurfaces.end() ? nullptr : &it->second;
}

const VHeadlessWindowBackend::Surface* VHeadlessWindowBackend::Find(const VWindow& inWindow) const
{
    auto it = fSurfaces.find(inWindow.GetData());
    return it == fSurfaces.end() ? nullptr : &it->second;
}

// The image is made when first needed (windows that never draw cost
// nothing), of the content's size, at most kMaxSide a side; an empty
// window gets an invalid image that draws nothing.
VImageGraphicContext* VHeadlessWindowBackend::EnsureImage(const VWindow& inWindow, Surface& ioSurface)
{
    if (ioSurface.fImage == nullptr) {
        VRect content = inWindow.GetLocalContentRect();
        auto width = int32_t(std::min(std::ceil(content.width), kMaxSide));
        auto height = int32_t(std::min(std::ceil(content.height), kMaxSide));
        ioSurface.fImage = AdoptRef(new VImageGraphicContext(width, height));
    }
    return ioSurface.fImage.Get();
}

void VHeadlessWindowBackend::ResetImage(const VWindow& inWindow, Surface& ioSurface)
{
    ioSurface.fImage = nullptr;
    ioSurface.fDirty = VRegion(inWindow.GetLocalContentRect());
}

void VHeadlessWindowBackend::CreatePlatformWindow(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return;
    ResetImage(inWindow, fSurfaces[inWindow.GetData()]);
}

void VHeadlessWindowBackend::DestroyPlatformWindow(const VWindow& inWindow)
{
    fSurfaces.erase(inWindow.GetData());
}

void VHeadlessWindowBackend::ShowPlatformWindow(const VWindow& inWindow)
{
    if (Surface* s = Find(inWindow))
        s->fDirty = VRegion(inWindow.GetLocalContentRect());
}

void VHeadlessWindowBackend::ResizePlatformWindow(const VWindow& inWindow)
{
    if (Surface* s = Find(inWindow))
        ResetImage(inWindow, *s);
}

void VHeadlessWindowBackend::InvalidateRegion(const VWindow& inWindow, const VRegion& inLocal)
{
    Surface* s = Find(inWindow);
    if (s == nullptr)
        return;
    VRegion r = inLocal;
    r.Intersect(inWindow.GetLocalContentRect());
    s->fDirty.Add(r);
}

VRegion VHeadlessWindowBackend::GetDirtyRegion(const VWindow& inWindow) const
{
    const Surface* s = Find(inWindow);
    return s == nullptr ? VRegion() : s->fDirty;
}

void VHeadlessWindowBackend::Update(const VWindow& inWindow)
{
    Surface* s = Find(inWindow);
    if (s == nullptr || s->fDirty.IsEmpty())
        return;
    VRegion dirty = s->fDirty;
    s->fDirty.Clear();
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr || !EnsureImage(inWindow, *s)->IsValid())
        return;
    // The views may resize or close the window while they draw (a quit
    // closes the windows): the image is kept alive to the end of this
    // drawing, and the surface is found again afterwards.
    const VRefPtr<VImageGraphicContext> image = s->fImage;
    s = nullptr;
    // The region is drawn apart, from the pixels it has now, and put into
    // the window's image once whole: a view may wait while it draws (a
    // form's process, busy with a pop-up menu that runs the display's
    // events meanwhile), and the screen, painted from the image at each
    // exposure, then still shows what was there, never a half-drawn region.
    const VRect bounds = dirty.GetBounds();
    const int32_t left = std::max(0, int32_t(std::floor(bounds.x))), top = std::max(0, int32_t(std::floor(bounds.y)));
    const int32_t right = std::min(image->GetWidth(), int32_t(std::ceil(bounds.GetRight())));
    const int32_t bottom = std::min(image->GetHeight(), int32_t(std::ceil(bounds.GetBottom())));
    if (right <= left || bottom <= top)
        return;
    const VRefPtr<VImageGraphicContext> apart = AdoptRef(new VImageGraphicContext(right - left, bottom - top));
    if (!apart->IsValid())
        return;
    {
        cairo_t* cr = cairo_create(apart->GetSurface());
        cairo_set_source_surface(cr, image->GetSurface(), -left, -top);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    VGraphicContext& gc = *apart;
    gc.SaveContext();
    gc.Translate(-left, -top);
    gc.ClipRegion(dirty);
    // The content view's bounds are the local content rectangle.
    gc.Translate(content->GetBounds().x, content->GetBounds().y);
    VRegion local = dirty;
    local.Offset(-content->GetBounds().x, -content->GetBounds().y);
    content->Draw(gc, local);
    (void)gc.RestoreContext();
    // A window made anew (resized) while it drew gets its whole drawing.
    s = Find(inWindow);
    if (s == nullptr || s->fImage.Get() != image.Get())
        return;
    {
        cairo_surface_flush(apart->GetSurface());
        cairo_t* cr = cairo_create(image->GetSurface());
        for (const VRect& r : dirty.GetRects())
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, apart->GetSurface(), left, top);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    DidRedraw(inWindow, dirty);
}

VGraphicContext* VHeadlessWindowBackend::RetainDrawingContext(const VWindow& inWindow)
{
    Surface* s = Find(inWindow);
    if (s == nullptr)
        return nullptr;
    VImageGraphicContext* image = EnsureImage(inWindow, *s);
    image->Retain();
    return image;
}

bool VHeadlessWindowBackend::SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath)
{
    Surface* s = Find(inWindow);
    return s != nullptr && EnsureImage(inWindow, *s)->SaveAsPNG(inPath);
}

VImageGraphicContext* VHeadlessWindowBackend::GetSurface(const VWindow& inWindow) const
{
    Surface* s = const_cast<VHeadlessWindowBackend*>(this)->Find(inWindow);
    return s == nullptr ? nullptr : const_cast<VHeadlessWindowBackend*>(this)->EnsureImage(inWindow, *s);
}

namespace {
EWindowBackendKind sPreferredBackend = EWindowBackendKind::kHeadless;
}

void SetPreferredWindowBackend(EWindowBackendKind inKind) { sPreferredBackend = inKind; }
EWindowBackendKind GetPreferredWindowBackend() { return sPreferredBackend; }

bool HasDisplayEnvironment()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0)
            return true;
    }
    return false;
}

std::unique_ptr<IWindowBackend> MakeWindowBackend()
{
    if (sPreferredBackend == EWindowBackendKind::kGtk && HasDisplayEnvironment()) {
        if (std::unique_ptr<IWindowBackend> gtk = MakeGtkWindowBackend())
            return gtk;
    }
    return std::make_unique<VHeadlessWindowBackend>();
}

}  // namespace ovak
