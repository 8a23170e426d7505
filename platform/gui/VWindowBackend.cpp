// The headless window backend: one cairo image per window, its dirty
// region, and the redraw of that region through the window's views.
#include "platform/gui/VWindowBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VContentView.h"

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

// A new image of the content's size (an invalid one, drawing nothing, when
// the window is empty or too large); the whole content becomes dirty.
void VHeadlessWindowBackend::MakeImage(const VWindow& inWindow, Surface& ioSurface)
{
    VRect content = inWindow.GetLocalContentRect();
    auto width = int32_t(std::min(std::ceil(content.width), 32767.0));
    auto height = int32_t(std::min(std::ceil(content.height), 32767.0));
    ioSurface.fImage = AdoptRef(new VImageGraphicContext(width, height));
    ioSurface.fDirty = VRegion(content);
}

void VHeadlessWindowBackend::CreatePlatformWindow(const VWindow& inWindow)
{
    if (inWindow.IsNull())
        return;
    MakeImage(inWindow, fSurfaces[inWindow.GetData()]);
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
        MakeImage(inWindow, *s);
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
    if (content == nullptr || !s->fImage->IsValid())
        return;
    VGraphicContext& gc = *s->fImage;
    gc.SaveContext();
    gc.ClipRegion(dirty);
    // The content view's bounds are the local content rectangle.
    gc.Translate(content->GetBounds().x, content->GetBounds().y);
    VRegion local = dirty;
    local.Offset(-content->GetBounds().x, -content->GetBounds().y);
    content->Draw(gc, local);
    (void)gc.RestoreContext();
}

VGraphicContext* VHeadlessWindowBackend::RetainDrawingContext(const VWindow& inWindow)
{
    Surface* s = Find(inWindow);
    if (s == nullptr)
        return nullptr;
    s->fImage->Retain();
    return s->fImage.Get();
}

bool VHeadlessWindowBackend::SaveContentAsPNG(const VWindow& inWindow, const std::filesystem::path& inPath)
{
    Surface* s = Find(inWindow);
    return s != nullptr && s->fImage->SaveAsPNG(inPath);
}

VImageGraphicContext* VHeadlessWindowBackend::GetSurface(const VWindow& inWindow) const
{
    const Surface* s = Find(inWindow);
    return s == nullptr ? nullptr : s->fImage.Get();
}

std::unique_ptr<IWindowBackend> MakeWindowBackend()
{
    return std::make_unique<VHeadlessWindowBackend>();
}

}  // namespace ovak
