// The project form editor's entry-order arrows: while the entry-order tool
// is current, an arrow from each object of the current page's explicit
// entry order to the next one (its head half way, a dot at its start), and
// the arrow of a drag in progress from the pressed object to the mouse.
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/shared/detail/VEntryOrderArrow.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VLookHandler.h"

namespace ovak {

namespace {

// The look handler's colour of a dragged entry-order arrow.
constexpr int32_t kTrackedArrowColor = 55;

VPoint ArrowCentre(const Rect& inScreen)
{
    return VPoint{inScreen.left + (inScreen.right - inScreen.left) * 0.5,
                  inScreen.top + (inScreen.bottom - inScreen.top) * 0.5};
}

}   // namespace

void LayoutEditor_JSONForm::DessXFleche(VGraphicContext& ioContext, ::LayoutObject* inObject, ::LayoutObject* inNext)
{
    if (inObject == nullptr || inNext == nullptr)
        return;
    const VPoint a = ArrowCentre(FormToScreenRect(inObject->GetBounds()));
    const VPoint b = ArrowCentre(FormToScreenRect(inNext->GetBounds()));
    layouteditor_DrawEntryOrderArrow(ioContext, a, b, VPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
    // The dot's bottom-right corner is the start.
    ioContext.FillRect(VRect{a.x - 4, a.y - 4, 4, 4});
}

void LayoutEditor_JSONForm::DessAllFleche(VGraphicContext& ioContext, ::LayoutObject* inUnused)
{
    (void)inUnused;
    const bool antialiasing = ioContext.IsAntialiasingEnabled();
    VJSONLayoutEntryOrder* order =
        fDocument != nullptr && fDocument->GetPageList() != nullptr ? fDocument->GetEntryOrder(-1) : nullptr;
    if (order != nullptr && order->GetCount() > 0) {
        ioContext.EnableAntialiasing();
        ioContext.SaveContext();
        ioContext.SetLineColor(VColor(0, 0, 0));
        ioContext.SetFillColor(VColor(0, 0, 0));
        const std::vector<VJsonLayoutObject*>& objects = order->GetObjects();
        for (size_t i = 0; i < objects.size(); ++i)
            DessXFleche(ioContext, objects[i], i + 1 < objects.size() ? objects[i + 1] : nullptr);
        (void)ioContext.RestoreContext();
        ioContext.SetLineWidth(1);
        ioContext.SetAntialiasing(antialiasing);
    }
    if (fTrackingEntryOrder)
        DrawTrackedFleche(ioContext);
}

void LayoutEditor_JSONForm::DrawTrackedFleche(VGraphicContext& ioContext)
{
    Point start = fTrackStart, current = fTrackCurrent;
    FormToScreen(&start);
    FormToScreen(&current);
    const VPoint a{double(start.h), double(start.v)}, b{double(current.h), double(current.v)};
    ioContext.SaveContext();
    VColor color(0, 0, 0);
    (void)VLookHandler::GetDefaultLookHandler()->GetSystemColor(kTrackedArrowColor, color);
    color.SetColor(color.GetRed(), color.GetGreen(), color.GetBlue(), 255);
    ioContext.SetLineColor(color);
    ioContext.SetFillColor(color);
    layouteditor_DrawEntryOrderArrow(ioContext, a, b, b);
    (void)ioContext.RestoreContext();
}

void LayoutEditor_JSONForm::SetEntryOrderTracking(bool inTracking, Point inFormStart, Point inFormCurrent)
{
    fTrackingEntryOrder = inTracking;
    fTrackStart = inFormStart;
    fTrackCurrent = inFormCurrent;
    RedrawContent(false);
}

}   // namespace ovak
