// Painting the project form editor: the background, page 0 beneath the
// current page, the objects, their badges and knobs, the frames of named
// groups (opaque and solid for a group selected as a whole, translucent
// and dotted with half-opaque knobs round a group one member of which is
// picked), and the rubber band.
#include <algorithm>

#include "formeditor/VFormMarkers.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VLayoutDocumentProps.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "toolbox/VRefPtr.h"
#include "values/VLocalizedStrings.h"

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
        if (fPaper)
            DrawPageLines(ioContext, inArea);
        DrawSelectionHandles(ioContext, inArea, fDocument->GetFirstOfPage(page));
    }
    if (fDocument != nullptr && fMarkers)
        DessLines(ioContext);
    if (fDocument != nullptr && fTool == kTool_EntryOrder)
        DessAllFleche(ioContext, nullptr);
    if (fHasRubberBand) {
        ioContext.SetFillColor(VColor(130, 130, 130, 75));
        ioContext.FillRect(DrawingRect(fRubberBand));
        ioContext.SetLineColor(VColor(130, 130, 130));
        ioContext.SetLineWidth(1);
        ioContext.FrameRect(DrawingRect(fRubberBand));
    }
    (void)ioContext.RestoreContext();
}

void LayoutEditor_JSONForm::DrawPageLines(VGraphicContext& ioContext, const Rect& inArea)
{
    // A form without print settings shows no page lines.
    VRefPtr<VPrintSettings> settings = AdoptRef(fDocument->RetainPrintSettings());
    if (!settings)
        return;
    const VRect page = settings->GetAdjustedPageRect(72);
    int32_t pageWidth = int32_t(page.width), pageHeight = int32_t(page.height);
    if (pageWidth < 10)
        pageWidth = 600;
    if (pageHeight < 10)
        pageHeight = 800;
    ioContext.SaveContext();
    ioContext.SetLineColor(vitheme::GetStandardColor(8));
    ioContext.SetLineWidth(2);
    constexpr double kLineLength = 30000;
    for (int32_t x = pageWidth; x < inArea.right; x += pageWidth) {
        if (x < inArea.left)
            continue;
        const double sx = FormToScreen(int16_t(x), true);
        ioContext.DrawLine(VPoint{sx, 0}, VPoint{sx, kLineLength});
    }
    for (int32_t y = pageHeight; y < inArea.bottom; y += pageHeight) {
        if (y < inArea.top)
            continue;
        const double sy = FormToScreen(int16_t(y), false);
        ioContext.DrawLine(VPoint{0, sy}, VPoint{kLineLength, sy});
    }
    ioContext.SetLineWidth(1);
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

void LayoutEditor_JSONForm::ShowHideLabels()
{
    fMarkerLabels = !fMarkerLabels;
    if (fMarkerLabels)
        fMarkers = true;
    RedrawContent(false);
}

void LayoutEditor_JSONForm::ShowHideMarkers()
{
    fMarkers = !fMarkers;
    RedrawContent(false);
}

void LayoutEditor_JSONForm::DessLines(VGraphicContext& ioContext)
{
    const VFormMarkers& markers = fDocument->GetProps().fMarkers;
    const int count = markers.GetCount();
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(fPrefs->fMarkerColor);
    const double left = fContent.x, right = fContent.GetRight();
    for (int i = 0; i < count; ++i) {
        const double y = FormToScreen(int16_t(markers.GetValue(i, nullptr)), false) + 0.5;
        ioContext.DrawLine(VPoint{left, y}, VPoint{right, y});
    }
    fTitleRects.assign(fMarkerLabels ? size_t(count) : 0, VRect());
    if (fMarkerLabels) {
        // The title's word by kind: header, body, break, footer.
        static const int kItems[4] = {73, 75, 76, 74};
        static const char* const kFallbacks[4] = {"Header", "Body", "Break", "Footer"};
        constexpr double kTitleHeight = 12;
        double lastRight = left;
        for (int i = 0; i < count; ++i) {
            VFormMarkers::MarkerKind kind = VFormMarkers::kBody;
            const int position = markers.GetValue(i, &kind);
            VString word;
            gs(word, 803, kItems[kind]);
            if (word.IsEmpty())
                word = VString(kFallbacks[kind]);
            VString text = word;
            text.AppendString(VString((" " + std::to_string(position)).c_str()));
            const double width = double(int16_t(ioContext.GetTextWidth(text) + 4));
            double x = lastRight + 5;
            if (right < x + width)
                x = left + 5;
            const double y = FormToScreen(int16_t(position), false);
            const VRect box{x, y, width, kTitleHeight};
            ioContext.SetFillColor(VColor(252, 252, 160));
            ioContext.FillRect(box);
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.FrameRect(VRect{x + 0.5, y + 0.5, width - 1, kTitleHeight - 1});
            ioContext.SetTextColor(VColor(0, 0, 0));
            ioContext.DrawTextBox(text, VRect{x + 2, y, width - 2, kTitleHeight}, AL_LEFT, false);
            fTitleRects[size_t(i)] = box;
            lastRight = box.GetRight();
        }
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
