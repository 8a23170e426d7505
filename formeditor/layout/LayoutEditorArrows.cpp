// The binary form editor's entry-order arrows: while the entry-order tool
// is current, an arrow from the centre of each object of the page that
// takes part in the entry order to the centre of the next one (its head
// half way, a dot at its start), and the arrow of a drag in progress from
// the press to the mouse.
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/detail/VEntryOrderArrow.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VLookHandler.h"

namespace ovak {

namespace {

// The look handler's colour of a dragged entry-order arrow.
constexpr int32_t kLyar_TrackedArrowColor = 55;

VPoint lyar_Centre(const Rect& inScreen)
{
    return VPoint{inScreen.left + (inScreen.right - inScreen.left) * 0.5,
                  inScreen.top + (inScreen.bottom - inScreen.top) * 0.5};
}

}   // namespace

::LayoutObject* LayoutEditor::TriZoneSuivant(::LayoutObject* inObject, bool inIncludeObject)
{
    // The objects that take part in the entry order.
    for (::LayoutObject* o = inObject == nullptr ? nullptr
                             : inIncludeObject   ? inObject
                                                 : inObject->GetNextObject();
         o != nullptr; o = o->GetNextObject())
        if (VIFFLayoutContent::ObjValid2Reorder(*o))
            return o;
    return nullptr;
}

void LayoutEditor::DessXFleche(VGraphicContext& ioContext, ::LayoutObject* inObject)
{
    ::LayoutObject* next = TriZoneSuivant(inObject, false);
    if (inObject == nullptr || next == nullptr)
        return;
    const VPoint a = lyar_Centre(FormToScreenRect(inObject->GetBounds()));
    const VPoint b = lyar_Centre(FormToScreenRect(next->GetBounds()));
    layouteditor_DrawEntryOrderArrow(ioContext, a, b, VPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
    // The dot's bottom-right corner is the start.
    ioContext.FillRect(VRect{a.x - 4, a.y - 4, 4, 4});
}

void LayoutEditor::DessAllFleche(VGraphicContext& ioContext, ::LayoutObject* inFirst)
{
    const bool antialiasing = ioContext.IsAntialiasingEnabled();
    ioContext.EnableAntialiasing();
    ioContext.SaveContext();
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.SetFillColor(VColor(0, 0, 0));
    for (::LayoutObject* o = TriZoneSuivant(inFirst, true); o != nullptr; o = TriZoneSuivant(o, false))
        DessXFleche(ioContext, o);
    if (dynamic_cast<VLayoutEditorTracker_EntryOrder*>(fTracker.get()) != nullptr)
        DrawTrackedFleche(ioContext);
    (void)ioContext.RestoreContext();
    ioContext.SetLineWidth(1);
    ioContext.SetAntialiasing(antialiasing);
}

void LayoutEditor::DrawTrackedFleche(VGraphicContext& ioContext)
{
    auto* tracker = dynamic_cast<VLayoutEditorTracker_EntryOrder*>(fTracker.get());
    if (tracker == nullptr)
        return;
    Point start = tracker->GetPressForm(), current = tracker->fArrowEnd;
    FormToScreen(&start);
    FormToScreen(&current);
    const VPoint a{double(start.h), double(start.v)}, b{double(current.h), double(current.v)};
    ioContext.SaveContext();
    VColor color(0, 0, 0);
    (void)VLookHandler::GetDefaultLookHandler()->GetSystemColor(kLyar_TrackedArrowColor, color);
    color.SetColor(color.GetRed(), color.GetGreen(), color.GetBlue(), 255);
    ioContext.SetLineColor(color);
    ioContext.SetFillColor(color);
    layouteditor_DrawEntryOrderArrow(ioContext, a, b, b);
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
