// Painting the project form editor: the background, page 0 beneath the
// current page, the objects, their badges and knobs, the frames of named
// groups (opaque and solid for a group selected as a whole, translucent
// and dotted with half-opaque knobs round a group one member of which is
// picked), and the rubber band.
#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "platform/graphics/VGraphicContext.h"

namespace ovak {

namespace {

// A legacy rectangle (any corner order) as a drawing rectangle.
VRect DrawingRect(const Rect& inRect)
{
    const double left = std::min(inRect.left, inRect.right), right = std::max(inRect.left, inRect.right);
    const double top = std::min(inRect.top, inRect.bottom), bottom = std::max(inRect.top, inRect.bottom);
    return VRect{left, top, right - left, bottom - top};
}

bool Meets(const Rect& inA, const Rect& inB)
{
    const VRect a = DrawingRect(inA), b = DrawingRect(inB);
    return a.x <= b.GetRight() && b.x <= a.GetRight() && a.y <= b.GetBottom() && b.y <= a.GetBottom();
}

Rect Grown(const Rect& inRect, int inBy)
{
    const VRect r = DrawingRect(inRect);
    return Rect{int16_t(r.y - inBy), int16_t(r.x - inBy), int16_t(r.GetBottom() + inBy), int16_t(r.GetRight() + inBy)};
}

}   // namespace

const ::VObjectResizeKnob_Base LayoutEditor_JSONForm::sNamedSelectionResizeKnob;

Rect LayoutEditor_JSONForm::GetNamedSelectionFrame(VLayoutNamedSelection& ioGroup) const
{
    Rect r = FormToScreenRect(Grown(ioGroup.ComputeBounds(), 5));
    r.right = int16_t(r.right - 1);
    r.bottom = int16_t(r.bottom - 1);
    return r;
}

void LayoutEditor_JSONForm::DoPaint(VGraphicContext& ioContext, const Rect& inArea)
{
    ioContext.SaveContext();
    // Beyond the form's limits the editor shows its background; the form
    // itself is white.
    ioContext.SetFillColor(VColor(255, 255, 255));
    ioContext.FillRect(DrawingRect(inArea));
    if (fDocument != nullptr && fDocument->GetPageList() != nullptr) {
        const int page = GetCurrentPage();
        if (fShowPage0 && page != 0)
            DrawObjects(ioContext, inArea, fDocument->GetFirstOfPage(0));
        DrawObjects(ioContext, inArea, fDocument->GetFirstOfPage(page));
        DrawSelectionHandles(ioContext, inArea, fDocument->GetFirstOfPage(page));
    }
    if (fHasRubberBand) {
        ioContext.SetFillColor(VColor(130, 130, 130, 75));
        ioContext.FillRect(DrawingRect(fRubberBand));
        ioContext.SetLineColor(VColor(130, 130, 130));
        ioContext.SetLineWidth(1);
        ioContext.FrameRect(DrawingRect(fRubberBand));
    }
    (void)ioContext.RestoreContext();
}

void LayoutEditor_JSONForm::DrawObjects(VGraphicContext& ioContext, const Rect& inArea, ::LayoutObject* inFirst)
{
    const Rect area = Grown(inArea, 5);
    VJsonLayoutObjectIterator it(inFirst, false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(object);
        if (json == nullptr || !Meets(Grown(FormToScreenRect(json->GetBounds()), 3), area))
            continue;
        json->SetLayoutEditor(this);
        ioContext.SaveContext();
        json->DrawObject(ioContext, this, 0, 0);
        (void)ioContext.RestoreContext();
    }
}

void LayoutEditor_JSONForm::DrawSelectionHandles(VGraphicContext& ioContext, const Rect& inArea,
                                                 ::LayoutObject* inFirst)
{
    ioContext.SaveContext();
    const Rect area = Grown(inArea, 5);
    VJsonLayoutObjectIterator it(inFirst, true, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(object);
        if (json == nullptr || !json->IsSelected())
            continue;
        const Rect onScreen = FormToScreenRect(json->GetBounds());
        if (!Meets(Grown(onScreen, 3), area))
            continue;
        // The knobs of a group selected as a whole are the group's.
        VLayoutNamedSelection* group = json->GetNamedSelection();
        if (group == nullptr || !group->IsSelected())
            json->DrawSelection(ioContext, this, true);
        (void)json->DrawExtraInformation(ioContext, this, onScreen, nullptr, true, false);
    }
    VLayoutNamedSelectionMgr* groups = GetNamedSelections();
    if (fDrawSelection && groups != nullptr) {
        ioContext.DisableAntialiasing();
        ioContext.SetLineWidth(1);
        for (const auto& group : groups->GetGroups()) {
            int opacity = 0;
            if (group->IsSelected()) {
                ioContext.SetLineColor(VColor(130, 130, 130));
                ioContext.ClearLineDashPattern();
                (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternSolid);
                opacity = 100;
            } else if (group->IsInnerSelected()) {
                ioContext.SetLineColor(VColor(130, 130, 130, 125));
                (void)ioContext.SetLineStdPattern(VGraphicContext::kLineStdPatternDotted);
                opacity = 50;
            } else {
                continue;
            }
            const Rect frame = GetNamedSelectionFrame(*group);
            // The line lies on the frame's pixels, inside its rectangle.
            const VRect line = DrawingRect(frame);
            ioContext.FrameRect(VRect{line.x + 0.5, line.y + 0.5, line.width - 1, line.height - 1});
            sNamedSelectionResizeKnob.DrawResizeKnob(ioContext, frame, 0, opacity);
        }
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
