// The widgets that host a live view: the view's bounds, attachment by
// page and changes, kept by the hosted frame.
#include "formeditor/widgets/detail/VJsonWidgetVFrame.h"

#include "formeditor/VJSONLayoutDocument.h"
#include "platform/gui/VFrame.h"

namespace ovak {

// Ties a hosted frame to a layout object, so that the frame follows the object's bounds and the
// opening and closing of its page. fHosted receives the object's current bounds when a frame is
// set, when the object moves and when a page opens. Closing a page deselects the object before the
// frame is told.
VJsonWidgetVFrame::VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, const VString& inType)
    : VJsonLayoutObject(inDocument, inType)
{}

VJsonWidgetVFrame::VJsonWidgetVFrame(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{}

VJsonWidgetVFrame::~VJsonWidgetVFrame() = default;

void VJsonWidgetVFrame::SetFrameControl(std::unique_ptr<VFrame> inFrame)
{
    fHosted.Set(std::move(inFrame), GetBounds());
}

void VJsonWidgetVFrame::UpdateFrameCoords(bool inInvalidate)
{
    if (fHosted.Get() == nullptr)
        return;
    fHosted.FollowBounds(GetBounds());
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
    // The base stores first; the frame then gets GetBounds() rather than inBounds, so it follows
    // whatever the base kept.
    VJsonLayoutObject::SetBounds(inBounds);
    fHosted.BoundsChanged(GetBounds());
}

void VJsonWidgetVFrame::DoBoundsChanged(const Rect&) { UpdateFrameCoords(false); }

void VJsonWidgetVFrame::DoPageOpened(short)
{
    fHosted.PageOpened(GetDocument() != nullptr ? GetDocument()->GetDocumentView() : nullptr, GetBounds());
}

void VJsonWidgetVFrame::DoPageClosed(short)
{
    DeselectObject();
    fHosted.PageClosed();
}

}   // namespace ovak
