// Platform window objects of the headless graphical layer.
#include "platform/gui/VWindow.h"

#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

// Links a window to the content view it owns, and answers for handles that may name no window. A
// view is told its window once it is owned, and told null before it is destroyed. Geometry derives
// from the content rectangle.
VWindowData::VWindowData(uint32_t inSerial, const VRect& inContent, const VString& inTitle, int32_t inType,
                         uint32_t inOptions)
    : fContent(inContent), fSerial(inSerial), fTitle(inTitle), fType(inType), fOptions(inOptions)
{
}

VWindowData::~VWindowData()
{
    if (fContentView != nullptr)
        fContentView->AttachToWindow(nullptr);
}

void VWindowData::SetContentView(std::unique_ptr<VContentView> inView)
{
    if (fContentView != nullptr)
        fContentView->AttachToWindow(nullptr);
    fContentView = std::move(inView);
    if (fContentView != nullptr)
        fContentView->AttachToWindow(this);
}

VRect VWindow::GetLocalContentRect() const
{
    if (!fData)
        return {};
    return {0, 0, fData->fContent.width, fData->fContent.height};
}

VRect VWindow::GetFrame() const
{
    if (!fData)
        return {};
    double bar = fData->GetTitleBarHeight();
    const VRect& c = fData->fContent;
    // Content at y 100 and height 200 under a 22-point bar gives a frame at y 78 and height 222.
    return {c.x, c.y - bar, c.width, c.height + bar};
}

VGraphicContext* VWindow::RetainDrawingPort() const
{
    // A hidden, closed or null window gives null, which ReleaseDrawingPort accepts.
    return IsVisible() ? VWindowServer::Get().RetainDrawingContext(*this) : nullptr;
}

void VWindow::ReleaseDrawingPort(VGraphicContext* inPort) const
{
    if (inPort != nullptr)
        inPort->Release();
}

}  // namespace ovak
