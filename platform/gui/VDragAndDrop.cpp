// Drag and drop within the application: target search, enter, over, leave
// and drop, step by step with the mouse.
#include "platform/gui/VDragAndDrop.h"

#include <atomic>

#include "platform/graphics/VPictureData.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// The drag image over the whole window.
class VDragImageView : public VView {
public:
    VDragImageView(const VRect& inBounds, VRefPtr<VPictureData> inPicture)
        : VView(inBounds), fPicture(std::move(inPicture))
    {}
    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        // Only the size of the bounds is used; the picture is drawn from 0, 0 whatever the view's
        // position.
        const VRect bounds = GetBounds();
        fPicture->Draw(ioContext, VRect{0, 0, bounds.width, bounds.height}, nullptr);
    }

private:
    VRefPtr<VPictureData> fPicture;
};

}   // namespace

VDragAndDrop& VDragAndDrop::Get()
{
    static VDragAndDrop* sDrag = new VDragAndDrop;   // outlives every view
    return *sDrag;
}

bool VDragAndDrop::Start(VView* inSource, const VScrap& inScrap, const VPoint& inGlobal)
{
    // A null source is refused here because _Begin takes null to mean a drag from another program.
    return inSource != nullptr && _Begin(inSource, inScrap, inGlobal);
}

bool VDragAndDrop::StartFromOutside(const VScrap& inScrap, const VPoint& inGlobal)
{
    return _Begin(nullptr, inScrap, inGlobal);
}

bool VDragAndDrop::_Begin(VView* inSource, const VScrap& inScrap, const VPoint& inGlobal)
{
    if (fDragging || inScrap.GetKinds().empty())
        return false;
    // The state must be complete before Track, which does nothing unless fDragging is set and
    // offers fScrap to the views. Tracking the start point means a target there hears enter and
    // over before Start returns.
    fDragging = true;
    fSource = inSource;
    fTarget = nullptr;
    fScrap = inScrap;
    fStartTicks = VTickClock::GetTicks();
    fEndTicks = 0;
    _ShowImage(inGlobal);
    Track(inGlobal);
    return true;
}

void VDragAndDrop::SetDragImage(const VPicture& inPicture, const VPoint& inOffset)
{
    // The picture is read once, when a drag begins, so set it before Start. The offset is read
    // again on each Track.
    fImage = inPicture;
    fImageOffset = inOffset;
}

void VDragAndDrop::_ShowImage(const VPoint& inGlobal)
{
    VRefPtr<VPictureData> picture;
    // A picture that is empty, cannot be converted or has no size only leaves the drag without an
    // image; the drag itself goes on.
    if (fImage.IsPictEmpty() || VPictureData::CreateFromPicture(fImage, picture) != VE_OK || !picture ||
        picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return;
    const double width = picture->GetWidth(), height = picture->GetHeight();
    VWindowAttributes attributes;
    // The image lies under the mouse for the whole drag, so it must not catch the mouse in place
    // of the real target.
    attributes.fIgnoresMouse = true;
    attributes.fOpaque = false;
    attributes.fBackendLevel = kBackendLevel_PopUpMenu;
    VWindowServer& server = VWindowServer::Get();
    // The offset is subtracted so the mouse stays on the same spot of the picture: mouse at 300,
    // 200 with offset 10, 5 puts the window at 290, 195.
    fImageWindow = server.CreateWindow(VRect{inGlobal.x - fImageOffset.x, inGlobal.y - fImageOffset.y, width, height},
                                       VString(), 0, kWindowOpt_NoFrame, &attributes);
    if (VContentView* content = VWindowMgr::Get().InstallContentView(fImageWindow))
        content->AddChild(std::make_unique<VDragImageView>(VRect{0, 0, width, height}, picture));
    server.Show(fImageWindow);
    server.Flush(fImageWindow);   // drawn at once: it shows while the mouse moves
}

void VDragAndDrop::_HideImage()
{
    if (!fImageWindow.IsNull())
        VWindowServer::Get().Close(fImageWindow);
    fImageWindow = VWindow();
    fImage = VPicture();
}

VView* VDragAndDrop::FindTarget(const VPoint& inGlobal) const
{
    VWindow w = VWindowServer::Get().FindWindowAt(inGlobal);
    VContentView* content = w.GetContentView();
    if (content == nullptr)
        return nullptr;
    VRect c = w.GetContentRect();
    // From global to the root's coordinates: with the content at 100, 80 and bounds starting at 0,
    // 0, the point 150, 120 becomes 50, 40.
    VPoint inRoot{inGlobal.x - c.x - content->GetBounds().x, inGlobal.y - c.y - content->GetBounds().y};
    // Climbs from the view that was hit towards the root, so the innermost accepting view wins.
    for (VView* v = content->HitTest(inRoot); v != nullptr; v = v->GetParent())
        if (v->DoAcceptsDrop(fScrap))
            return v;
    return nullptr;
}

void VDragAndDrop::Track(const VPoint& inGlobal)
{
    if (!fDragging)
        return;
    if (!fImageWindow.IsClosed())
        VWindowServer::Get().MoveTo(fImageWindow, inGlobal.x - fImageOffset.x, inGlobal.y - fImageOffset.y);
    VView* target = FindTarget(inGlobal);
    // The old target hears leave before the new one hears enter. With an unchanged target only the
    // over call below is made.
    if (target != fTarget) {
        if (fTarget != nullptr)
            fTarget->DoDragLeave();
        fTarget = target;
        if (target != nullptr)
            target->DoDragEnter(target->GlobalToLocal(inGlobal), fScrap);
    }
    // Reads fTarget again instead of the local pointer, since ForgetView may have cleared it
    // during the enter call. A new target thus hears over right after enter.
    if (fTarget != nullptr)
        fTarget->DoDragOver(fTarget->GlobalToLocal(inGlobal), fScrap);
}

namespace {

// Kept outside the manager object, so Reset leaves the handler in place.
std::atomic<VDragAndDrop::ApplicationDropHandler> sApplicationDropHandler{nullptr};

}   // namespace

void VDragAndDrop::SetApplicationDropHandler(ApplicationDropHandler inHandler)
{
    sApplicationDropHandler.store(inHandler);
}

bool VDragAndDrop::Drop(const VPoint& inGlobal)
{
    if (!fDragging)
        return false;
    // Brings the target up to date with the drop point, even if the mouse jumped there without a
    // Track in between.
    Track(inGlobal);
    bool taken = false;
    // A target that declines the drop ends the matter; the handler is asked only when there is no
    // target and no source view. A target that is dropped on hears no leave.
    if (VView* target = fTarget)
        taken = target->DoDrop(target->GlobalToLocal(inGlobal), fScrap);
    else if (ApplicationDropHandler handler = sApplicationDropHandler.load(); handler != nullptr && fSource == nullptr)
        taken = handler(fScrap);
    End(taken);
    return taken;
}

void VDragAndDrop::Cancel()
{
    if (!fDragging)
        return;
    if (fTarget != nullptr)
        fTarget->DoDragLeave();
    End(false);
}

void VDragAndDrop::End(bool inDropped)
{
    // The source is kept in a local and told last, when the drag is already over, so it may start
    // another drag from DoDragFinished. The scrap is not cleared here.
    VView* source = fSource;
    _HideImage();
    fDragging = false;
    fTarget = nullptr;
    fSource = nullptr;
    fEndTicks = VTickClock::GetTicks();
    if (source != nullptr)
        source->DoDragFinished(inDropped);
}

bool VDragAndDrop::Run(VView* inSource, const VScrap& inScrap, const std::vector<VPoint>& inPath)
{
    // Start tracks the first point and Drop the last, so the loop covers only those between: of
    // three points it tracks the second.
    if (inPath.size() < 2 || !Start(inSource, inScrap, inPath.front()))
        return false;
    for (size_t i = 1; i + 1 < inPath.size(); ++i)
        Track(inPath[i]);
    return Drop(inPath.back());
}

void VDragAndDrop::ForgetView(const VView* inView)
{
    if (inView == nullptr)
        return;
    // Cleared without a leave call, because the view is going away. This comes before the Cancel
    // below, which would otherwise call it.
    if (inView == fTarget)
        fTarget = nullptr;
    // Clearing the source first keeps End from calling DoDragFinished on it. Another view that is
    // the target still hears leave.
    if (inView == fSource) {
        fSource = nullptr;
        Cancel();
    }
}

void VDragAndDrop::Reset()
{
    // Unlike Cancel, this tells neither the target nor the source.
    _HideImage();
    fDragging = false;
    fSource = fTarget = nullptr;
    fScrap.ClearAllData();
    fStartTicks = fEndTicks = 0;
}

}  // namespace ovak
