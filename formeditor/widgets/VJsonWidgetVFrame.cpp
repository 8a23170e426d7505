// The widgets that host a live view: the view's bounds, attachment by
// page and changes.
#include "formeditor/widgets/detail/VJsonWidgetVFrame.h"

#include "formeditor/VJSONLayoutDocument.h"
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

VJsonWidgetVFrame::~VJsonWidgetVFrame() = default;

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

void VJsonWidgetVFrame::DoBoundsChanged(const Rect&) { UpdateFrameCoords(false); }

void VJsonWidgetVFrame::DoPageOpened(short)
{
    if (!fFrame)
        return;
    fHost = GetDocument() != nullptr ? GetDocument()->GetDocumentView() : nullptr;
    UpdateFrameCoords(false);
    if (fFrameReady)
        return;   // shown before: only attached again
    fFrameReady = true;
    fFrame->SetVisible(true);
}

void VJsonWidgetVFrame::DoPageClosed(short)
{
    DeselectObject();
    fHost = nullptr;
}

}   // namespace ovak
