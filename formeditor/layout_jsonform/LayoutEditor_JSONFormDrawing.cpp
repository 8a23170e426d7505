// Painting the project form editor: the background, page 0 beneath the
// current page, the objects, their badges and knobs, the frames of named
// groups (opaque and solid for a group selected as a whole, translucent
// and dotted with half-opaque knobs round a group one member of which is
// picked), the rubber band, and the rulers with the form's markers.
#include <algorithm>
#include <string>

#include "formeditor/detail/VFormMarkers.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/layout_jsonform/detail/RulerDrawing.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/core/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// A legacy rectangle (any corner order) as a drawing rectangle.
VRect DrawingRect(const Rect& inRect)
{
    // Sorting each pair of edges keeps width and height from going negative: left 50, right 10,
    // top 20, bottom 5 gives x 10, y 5, width 40, height 15.
    const double left = std::min(inRect.left, inRect.right), right = std::max(inRect.left, inRect.right);
    const double top = std::min(inRect.top, inRect.bottom), bottom = std::max(inRect.top, inRect.bottom);
    return VRect{left, top, right - left, bottom - top};
}

// Edges count as part of both rectangles, so 0 to 10 meets 10 to 20 and an empty rectangle can
// still meet another. When choosing what to repaint, one object too many costs only time, while
// one too few leaves a gap.
bool Meets(const Rect& inA, const Rect& inB)
{
    const VRect a = DrawingRect(inA), b = DrawingRect(inB);
    return a.x <= b.GetRight() && b.x <= a.GetRight() && a.y <= b.GetBottom() && b.y <= a.GetBottom();
}

// Corners are sorted before growing; otherwise a reversed rectangle would shrink instead. The
// initialiser follows Rect's own order: top, left, bottom, right.
Rect Grown(const Rect& inRect, int inBy)
{
    const VRect r = DrawingRect(inRect);
    return Rect{int16_t(r.y - inBy), int16_t(r.x - inBy), int16_t(r.GetBottom() + inBy), int16_t(r.GetRight() + inBy)};
}

}   // namespace

// One knob drawer serves all groups in all editors: the frame and the opacity are handed to it on
// each call, so it needs nothing of its own per group.
const ::VObjectResizeKnob_Base LayoutEditor_JSONForm::sNamedSelectionResizeKnob;

// The margin of 5 is added in form coordinates, before the conversion to the screen.
// DrawSelectionHandles draws both the line and the knobs from this one result, so a change here
// moves them together.
Rect LayoutEditor_JSONForm::GetNamedSelectionFrame(VLayoutNamedSelection& ioGroup) const
{
    Rect r = FormToScreenRect(Grown(ioGroup.ComputeBounds(), 5));
    r.right = int16_t(r.right - 1);
    r.bottom = int16_t(r.bottom - 1);
    return r;
}

// The order of the calls is the stacking order, since each layer covers the ones before it. inArea
// is in screen coordinates, and the outer save and restore keep the colours and widths set here
// from reaching the caller.
void LayoutEditor_JSONForm::DoPaint(VGraphicContext& ioContext, const Rect& inArea)
{
    ioContext.SaveContext();
    // Beyond the form's limits the editor shows its background; the form
    // itself is white.
    ioContext.SetFillColor(VColor(255, 255, 255));
    // Filled before the document is tested, so an editor with no document still paints a clean
    // area.
    ioContext.FillRect(DrawingRect(inArea));
    if (fDocument != nullptr && fDocument->GetPageList() != nullptr) {
        const int page = GetCurrentPage();
        // Page 0 goes first so that the current page's objects lie over it. When page 0 is itself
        // the current page this step is skipped, or its objects would be drawn twice.
        if (fShowPage0 && page != 0)
            DrawObjects(ioContext, inArea, fDocument->GetFirstOfPage(0));
        DrawObjects(ioContext, inArea, fDocument->GetFirstOfPage(page));
        if (fPaper)
            DrawPageLines(ioContext, inArea);
        // Handles come after the page's objects and the page lines, so neither can hide a knob.
        DrawSelectionHandles(ioContext, inArea, fDocument->GetFirstOfPage(page));
    }
    // DessLines uses fDocument without testing it, so this condition must stay in front of the
    // call.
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
    // Over whatever the scrolled form puts beneath them.
    DrawRulers(ioContext, DrawingRect(inArea));
    (void)ioContext.RestoreContext();
}

// The two strips start at the content's origin and leave the corner at the view's origin to
// DrawRulers. FindRulerMarker uses the same rectangles, which keeps presses in step with what is
// painted.
VRect LayoutEditor_JSONForm::GetRulerRect(bool inHorizontal) const
{
    return inHorizontal ? VRect{fContent.x, fView.y, fContent.width, double(rulers::kRulerHeight)}
                        : VRect{fView.x, fContent.y, double(rulers::kRulerWidth), fContent.height};
}

void LayoutEditor_JSONForm::DrawRulers(VGraphicContext& ioContext, const VRect& inArea)
{
    if (!fRulers || fDocument == nullptr || fView.width <= 0 || fView.height <= 0)
        return;
    // Unlike Meets, this test is strict: a ruler that only touches the repainted area has no pixel
    // in it and is skipped.
    auto overlaps = [&](const VRect& inRect) {
        return inArea.x < inRect.GetRight() && inRect.x < inArea.GetRight() && inArea.y < inRect.GetBottom() &&
               inRect.y < inArea.GetBottom();
    };
    const VRect horizontal = GetRulerRect(true), vertical = GetRulerRect(false);
    const VRect corner{fView.x, fView.y, double(rulers::kRulerWidth), double(rulers::kRulerHeight)};
    if (!overlaps(horizontal) && !overlaps(vertical) && !overlaps(corner))
        return;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    // A project form has no print record: its rulers count at 72 dots per
    // inch whatever the printer.
    const rulers::Graduation graduation = rulers::GraduationFor(uint8_t(fRulerUnit), fZoom, 72);

    // The corner and both rulers are each drawn inside their own clip, so that marks or labels
    // running past one piece can't spoil its neighbours. Every SaveClipping needs its
    // RestoreClipping before the next piece begins.
    ioContext.SaveClipping();
    ioContext.ClipRect(corner);
    rulers::DrawBevel(ioContext, corner);
    (void)ioContext.RestoreClipping();

    if (overlaps(horizontal)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(horizontal);
        // The screen position of form coordinate 0 is the origin of the graduation, so the marks
        // follow the form as it scrolls.
        rulers::DrawHorizontal(ioContext, horizontal, FormToScreen(int16_t(0), true), graduation, fZoom);
        if (fMarkers) {
            // The width marker, pointing down.
            const double x = FormToScreen(int16_t(fWidthMarker), true);
            ioContext.SetFillColor(VColor(0, 0, 0));
            ioContext.FillPath(rulers::Triangle(x - 5, horizontal.y + 10, true));
        }
        (void)ioContext.RestoreClipping();
    }

    if (overlaps(vertical)) {
        ioContext.SaveClipping();
        ioContext.ClipRect(vertical);
        rulers::DrawVertical(ioContext, vertical, FormToScreen(int16_t(0), false), graduation, fZoom);
        if (fMarkers) {
            const VFormMarkers& markers = fDocument->GetProps().fMarkers;
            const int breaks = markers.GetBreakCount();
            // The labels are 9 points of the standard family.
            if (!fMarkerLabelFont)
                fMarkerLabelFont = AdoptRef(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), kFontFaceNormal, 9));
            // The font is made on the first paint that needs it and then kept. If none could be
            // had, the labels use the context's current font and the next paint tries again.
            if (fMarkerLabelFont)
                ioContext.SetFont(fMarkerLabelFont.Get(), 1);
            for (int i = 0; i < markers.GetCount(); ++i) {
                VFormMarkers::MarkerKind kind = VFormMarkers::kBody;
                int number = 0;
                const int position = markers.GetValue(i, &kind);
                (void)markers.GetMarkerKind(i, kind, number);
                VColor fill(255, 255, 255);
                // item is both the string's number and, less 7, the index into kFallbacks, so each
                // case must leave it between 7 and 10. offset moves the label right by kind, so
                // that a plain header, body, break and footer lying close together stay readable.
                int item = 7, offset = 0;
                bool numbered = false;
                int shownNumber = 0;
                switch (kind) {
                    case VFormMarkers::kHeader:
                        // Header number 0 is the plain one: grey, not indented, labelled without a
                        // number. Any other header is white, indented by 7 and numbered, so number
                        // 2 reads "H2" with the fallback text.
                        fill = number == 0 ? VColor(127, 127, 127) : VColor(255, 255, 255);
                        offset = number == 0 ? 0 : 7;
                        numbered = number != 0;
                        shownNumber = number;
                        break;
                    case VFormMarkers::kBody:
                        fill = VColor(0, 0, 0);
                        item = 8;
                        offset = 7;
                        break;
                    case VFormMarkers::kBreak:
                        fill = VColor(63, 63, 63);
                        item = 9;
                        offset = 14;
                        numbered = true;
                        // Breaks are shown counting down: with 3 breaks, number 0 is shown as 2
                        // and number 2 as 0.
                        shownNumber = breaks - 1 - number;
                        break;
                    case VFormMarkers::kFooter:
                        item = 10;
                        offset = 21;
                        break;
                }
                // Triangle and label both hang from this y. The label box is 10 high, so starting
                // 5 above centres it on the marker's position.
                const double y = FormToScreen(int16_t(position), false) - 5;
                const VGraphicPath triangle = rulers::Triangle(vertical.x + 7, y, false);
                ioContext.SetFillColor(fill);
                ioContext.FillPath(triangle);
                ioContext.SetLineColor(VColor(0, 0, 0));
                ioContext.FramePath(triangle);
                static const char* const kFallbacks[4] = {"H", "B", "Br", "F"};
                VString label;
                gs(label, 21, item);
                if (label.IsEmpty())
                    label = VString(kFallbacks[item - 7]);
                if (numbered)
                    label.AppendString(VString(std::to_string(shownNumber).c_str()));
                // A footer, with offset 21, starts its text 35 from the ruler's left edge.
                // Whatever the offset, the box ends 9 beyond the ruler's right edge, and the clip
                // cuts off the excess.
                const double left = vertical.x + 7 + 5 + offset + 2;
                const double width = vertical.width - 5 - offset;
                ioContext.SetTextColor(VColor(0, 0, 0));
                // Smoothing is on for the text alone and goes off again before the next marker's
                // triangle.
                ioContext.EnableAntialiasing();
                ioContext.DrawTextBox(label, VRect{left, y, width, 10}, AL_LEFT, false);
                ioContext.DisableAntialiasing();
            }
        }
        (void)ioContext.RestoreClipping();
    }
    (void)ioContext.RestoreContext();
}

// Returns the marker's index, or -1 for none. The width marker also returns 0, which is the first
// marker's index too, so callers must look at outWidthMarker before using the result.
int LayoutEditor_JSONForm::FindRulerMarker(Point inScreenPoint, bool* outWidthMarker) const
{
    *outWidthMarker = false;
    // Rulers or markers that are switched off aren't painted, so they must not answer a press
    // either.
    if (!fRulers || !fMarkers || fDocument == nullptr || fView.width <= 0)
        return -1;
    const VPoint p{double(inScreenPoint.h), double(inScreenPoint.v)};
    const VRect horizontal = GetRulerRect(true), vertical = GetRulerRect(false);
    if (horizontal.Contains(p)) {
        // The width marker: 10 wide round its place, in the ruler's top 12.
        const double x = FormToScreen(int16_t(fWidthMarker), true);
        if (p.y < horizontal.y + 12 && p.x >= x - 5 && p.x < x + 5) {
            *outWidthMarker = true;
            return 0;
        }
        return -1;
    }
    // Only the strip holding the triangles responds, from 5 up to but not including 13 from the
    // ruler's left edge; a press on a label finds nothing.
    if (!vertical.Contains(p) || p.x < vertical.x + 5 || p.x >= vertical.x + 13)
        return -1;
    // From the bottom marker up: the lowest one under the press wins.
    const VFormMarkers& markers = fDocument->GetProps().fMarkers;
    // DrawRulers paints in rising index order, so searching downwards finds the triangle that lies
    // on top where several overlap.
    for (int i = markers.GetCount() - 1; i >= 0; --i) {
        const double y = FormToScreen(int16_t(markers.GetValue(i, nullptr)), false);
        // A marker at y 200 takes presses from 196 up to, but not including, 203.
        if (p.y >= y - 4 && p.y < y + 3)
            return i;
    }
    return -1;
}

void LayoutEditor_JSONForm::DrawPageLines(VGraphicContext& ioContext, const Rect& inArea)
{
    // A form without print settings shows no page lines.
    VRefPtr<VPrintSettings> settings = AdoptRef(fDocument->RetainPrintSettings());
    if (!settings)
        return;
    // The page is measured at 72 dots per inch, the same scale the rulers use.
    const VRect page = settings->GetAdjustedPageRect(72);
    int32_t pageWidth = int32_t(page.width), pageHeight = int32_t(page.height);
    // A page size under 10 is taken as unusable and replaced. The sizes are also the steps of the
    // loops below, which would never end with a step of 0.
    if (pageWidth < 10)
        pageWidth = 600;
    if (pageHeight < 10)
        pageHeight = 800;
    ioContext.SaveContext();
    ioContext.SetLineColor(vitheme::GetStandardColor(8));
    ioContext.SetLineWidth(2);
    constexpr double kLineLength = 30000;
    // Lines fall on whole multiples of the page size, starting with the far edge of the first
    // page: a width of 600 gives 600, 1200 and so on, with none at 0.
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
    // The area grows by 5 and each object by 3, so an object whose bounds lie up to 8 outside the
    // area is still redrawn, along with anything it paints slightly beyond its bounds.
    const Rect area = Grown(inArea, 5);
    VJsonLayoutObjectIterator it(inFirst, false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(object);
        if (json == nullptr || !Meets(Grown(FormToScreenRect(json->GetBounds()), 3), area))
            continue;
        // The object is given this editor before it draws. The save and restore round DrawObject
        // keep one object's drawing state from leaking into the next.
        json->SetLayoutEditor(this);
        ioContext.SaveContext();
        json->DrawObject(ioContext, this, 0, 0);
        (void)ioContext.RestoreContext();
    }
}

// Works in two passes: first the knobs and extra information of the selected objects, then the
// frames of the groups, which therefore lie on top.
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
        // An object keeps its own knobs when it has no group or when its group isn't selected as a
        // whole. The extra information is drawn in both cases.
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
            // Tested before IsInnerSelected, so a group for which both hold gets the solid frame.
            if (group->IsSelected()) {
                ioContext.SetLineColor(VColor(130, 130, 130));
                // An earlier group in this loop may have left the dotted pattern set, so it has to
                // be cleared before a solid frame is drawn.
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

// Titles are drawn by DessLines, which DoPaint calls only while fMarkers is set, so switching the
// labels on switches the markers on too. Switching them off leaves the markers as they are.
void LayoutEditor_JSONForm::ShowHideLabels()
{
    fMarkerLabels = !fMarkerLabels;
    if (fMarkerLabels)
        fMarkers = true;
    RedrawContent(false);
}

// Unlike ShowHideLabels this leaves fMarkers alone, so labels turned on while the markers are
// hidden stay unseen until the markers are shown. An unchanged value causes no redraw.
void LayoutEditor_JSONForm::SetMarkerLabelsShown(bool inShown)
{
    if (fMarkerLabels == inShown)
        return;
    fMarkerLabels = inShown;
    RedrawContent(true);
}

// fMarkerLabels is kept, so titles that were on come back with the markers. The flag also governs
// the triangles in the rulers and whether FindRulerMarker finds anything.
void LayoutEditor_JSONForm::ShowHideMarkers()
{
    fMarkers = !fMarkers;
    RedrawContent(false);
}

// All lines are drawn before any title, so no marker's line runs across another marker's title.
// The caller must have checked fDocument.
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
    // Entry i belongs to marker i, so the vector gets its full size before the loop below writes
    // by index. With the labels off it is emptied, leaving no rectangles of titles that are no
    // longer on screen.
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
            // kind indexes both tables, so the values of MarkerKind must run from 0 to 3 in the
            // tables' order.
            gs(word, 803, kItems[kind]);
            if (word.IsEmpty())
                word = VString(kFallbacks[kind]);
            VString text = word;
            text.AppendString(VString((" " + std::to_string(position)).c_str()));
            // The 4 leaves 2 on either side of the text, and the cast drops the fraction: a text
            // 41.7 wide gets a box of 45.
            const double width = double(int16_t(ioContext.GetTextWidth(text) + 4));
            // Each title starts 5 to the right of the one before, so titles of markers close in
            // height don't cover each other. With left at 0, a first box 60 wide spans 5 to 65 and
            // the second starts at 70.
            double x = lastRight + 5;
            // A title that would pass the right edge starts again at the left. One wider than the
            // content stays there and runs over the edge.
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
            // The box is kept in screen coordinates, as painted, so it holds only until the form
            // scrolls or zooms and is painted again.
            fTitleRects[size_t(i)] = box;
            lastRight = box.GetRight();
        }
    }
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
