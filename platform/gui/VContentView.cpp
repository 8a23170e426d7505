// The content view: background, the window's focus, frame messages at the
// root and the list of frame layers.
#include "platform/gui/VContentView.h"

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

VContentView::VContentView(const VRect& inBounds) : VFrame(inBounds)
{
    SetName("content");
}

// Only the frame part and the back colour are copied. Focus, listeners and window start out null,
// since they belong to the source's own tree and window.
VContentView::VContentView(const VContentView& inSource) : VFrame(inSource), fBackColor(inSource.fBackColor) {}

VContentView::~VContentView()
{
    fFocus = nullptr;
    fFocusListener = nullptr;
    fMessageListener = nullptr;
}

void VContentView::DrawSelf(VGraphicContext& ioContext, const VRegion&)
{
    ioContext.SetFillColor(fBackColor);
    ioContext.FillRect(GetLocalBounds());
}

bool VContentView::SetFocus(VView* inView)
{
    if (inView == fFocus)
        return true;
    // Null skips these checks, so clearing the focus cannot be refused.
    if (inView != nullptr && (!IsAncestorOf(inView) || !inView->DoAcceptsFocus() || !inView->IsEnabled()))
        return false;
    // The new focus is stored before anyone is told, so a callback that asks GetFocus already gets
    // the new view. The old view hears first, then the new one, then the listener.
    VView* old = fFocus;
    fFocus = inView;
    if (old != nullptr)
        old->DoFocusChanged(false);
    if (inView != nullptr)
        inView->DoFocusChanged(true);
    if (fFocusListener != nullptr)
        fFocusListener->FocusChanged(GetOwnerWindow(), old, inView);
    return true;
}

void VContentView::ForgetSubtree(VView* inRoot)
{
    // The focused view still hears DoFocusChanged(false) here, so the subtree must be alive and
    // linked when this is called.
    if (fFocus != nullptr && inRoot != nullptr && inRoot->IsAncestorOf(fFocus))
        (void)SetFocus(nullptr);
}

void VContentView::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    if (fMessageListener != nullptr)
        fMessageListener->ListenToFrameMessage(inSender, inMessage);
}

namespace {
void CollectLayers(const VView& inView, std::vector<VString>& ioNames)
{
    // A view without a layer adds no name, but its children are still searched. A parent's name
    // comes before those of its children.
    if (const auto* frame = dynamic_cast<const VFrame*>(&inView); frame != nullptr && frame->HasLayer())
        ioNames.push_back(frame->GetFrameLayer());
    for (size_t i = 0; i < inView.GetChildCount(); ++i)
        CollectLayers(*inView.GetChild(i), ioNames);
}
}  // namespace

std::vector<VString> VContentView::GetFrameLayers() const
{
    std::vector<VString> names;
    CollectLayers(*this, names);
    return names;
}

}  // namespace ovak
