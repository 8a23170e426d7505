// The widgets that host a live view: the view's bounds, attachment by
// page, presses and drawing.
#include "formeditor/widgets/VJsonWidgetVFrame.h"

#include "formeditor/VJSONLayoutDocument.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VFrame.h"

namespace ovak {

namespace {

VRect FrameRectOf(const Rect& inRect)
{
    return VRect{double(inRect.left), double(inRect.top), double(inRect.right - inRect.left),
                 double(inRect.bottom - inRect.top)};
}

}   // namespace

VJsonWidgetVFrame::VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, const VString& inType)
    : VJsonLayoutObject(inDocument, inType)
{}

VJsonWidgetVFrame::VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{}

VJsonWidgetVFrame::~VJsonWidgetVFrame()
{
    if (fFrame && fFrameReady)
        DoPrepareDisposeFrame(*fFrame);
    fFrame.reset();
    fHost = nullptr;
}

void VJsonWidgetVFrame::SetFrameControl(std::unique_ptr<VFrame> inFrame)
{
    fFrame = std::move(inFrame);
    fFrameReady = false;
    fHost = nullptr;
    if (fFrame)
        UpdateFrameCoords(false);
}

void VJsonWidgetVFrame::UpdateFrameCoords(bool inInvalidate)
{
    if (!fFrame)
        return;
    fFrame->SetBounds(FrameRectOf(GetBounds()), false);
    if (inInvalidate)
        InvalObject();
}

void VJsonWidgetVFrame::InvalObject()
{
    if (ILayoutEditor* editor = GetLayoutEditor())
        editor->InvalObject(this, 0);
}

void VJsonWidgetVFrame::SetBounds(const Rect& inBounds)
{
    VJsonLayoutObject::SetBounds(inBounds);
    if (fFrame) {
        UpdateFrameCoords(false);
        SetDirty();
    }
}

void VJsonWidgetVFrame::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY)
{
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    DrawAppearance(ioContext, inEditor, inDX, inDY);
    if (!fFrame)
        return;
    UpdateFrameCoords(false);
    NoteFrameDrawn();
    const VRect box = FrameRectOf(rect);
    ioContext.SaveContext();
    ioContext.ClipRect(box);
    ioContext.Translate(box.x, box.y);
    fFrame->Draw(ioContext, VRegion(VRect{0, 0, box.width, box.height}));
    (void)ioContext.RestoreContext();
}

bool VJsonWidgetVFrame::HandleMouseDown(ILayoutEditor*, Point inFormPoint, uint32_t inModifiers, int inClickCount)
{
    if (!fFrame)
        return false;
    const VPoint local{double(inFormPoint.h - GetBounds().left), double(inFormPoint.v - GetBounds().top)};
    VMouseInfo info;
    info.fModifiers = inModifiers;
    info.fClickCount = inClickCount;
    return fFrame->DoMouseDown(local, info);
}

void VJsonWidgetVFrame::DoPageOpened(short)
{
    if (!fFrame)
        return;
    fHost = GetDocument() != nullptr ? GetDocument()->GetDocumentView() : nullptr;
    UpdateFrameCoords(false);
    if (fFrameReady)
        return;   // shown before: only attached again
    fFrameReady = true;
    DoFinalizeFrame(*fFrame);
    fFrame->SetVisible(true);
}

void VJsonWidgetVFrame::DoPageClosed(short)
{
    DeselectObject();
    fHost = nullptr;
}

}   // namespace ovak
