// Painting the binary form editor: the rulers, the grey beyond the form's
// limits, the form's white page with page 0 beneath the current page and
// its objects at the zoom, the page-break lines, the knobs of the selected
// objects, the frame of the limits and the lines and titles of the output
// markers.
#include <algorithm>
#include <string>

#include <map>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout/detail/GCOffscreenBuffer.h"
#include "formeditor/objects/detail/VIFFLayoutShields.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "pictures/V8ZPictureProxy.h"
#include "formeditor/shared/detail/CMagneticLines.h"
#include "formeditor/vlayout_tracker/detail/VLayoutEditorTrackerIFF.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Accepts the corners in either order, so a Rect whose left lies past its right still gives a
// positive size: left 50 and right 20 become x 20 and width 30. The fills and frames below count
// on that.
VRect lyed_Drawing(const Rect& inRect)
{
    const double left = std::min(inRect.left, inRect.right), right = std::max(inRect.left, inRect.right);
    const double top = std::min(inRect.top, inRect.bottom), bottom = std::max(inRect.top, inRect.bottom);
    return VRect{left, top, right - left, bottom - top};
}

// Sorts the corners as lyed_Drawing does but stays in 16-bit integers, for edge comparisons and
// for lyed_Grow, which would shrink a rectangle whose corners are swapped. The members of a Rect
// run top, left, bottom, right, and the braces have to follow that order.
Rect lyed_Ordered(const Rect& inRect)
{
    return Rect{std::min(inRect.top, inRect.bottom), std::min(inRect.left, inRect.right),
                std::max(inRect.top, inRect.bottom), std::max(inRect.left, inRect.right)};
}

// Edges that just touch count as meeting: a rectangle ending at 40 meets one that starts at 40.
// Both arguments need sorted corners, otherwise an inverted one can be taken for a miss.
bool lyed_Meet(const Rect& inA, const Rect& inB)
{
    return inA.left <= inB.right && inA.right >= inB.left && inA.top <= inB.bottom && inA.bottom >= inB.top;
}

Rect lyed_Grow(const Rect& inRect, int inBy)
{
    return Rect{int16_t(inRect.top - inBy), int16_t(inRect.left - inBy), int16_t(inRect.bottom + inBy),
                int16_t(inRect.right + inBy)};
}

// Rectangles that merely touch share nothing here, unlike in lyed_Meet: the result then has zero
// width and height and never a negative size. DoPaint tests for this before it draws the content,
// while the page fills pass the result straight on.
VRect lyed_Intersect(const VRect& inA, const VRect& inB)
{
    const double left = std::max(inA.x, inB.x), top = std::max(inA.y, inB.y);
    const double right = std::min(inA.GetRight(), inB.GetRight()), bottom = std::min(inA.GetBottom(), inB.GetBottom());
    if (right <= left || bottom <= top)
        return VRect{left, top, 0, 0};
    return VRect{left, top, right - left, bottom - top};
}

}   // namespace

// A layer number outside the header's table, negative or from kLayers up, counts as visible. The
// range tests come first so that such a number never indexes the array.
bool LayoutEditor::LayerVisible(int inLayer) const
{
    const VIFFLayoutHeader& header = fDocument->GetHeader();
    return inLayer < 0 || size_t(inLayer) >= VIFFLayoutHeader::kLayers || header.layerVisible[size_t(inLayer)] != 0;
}

// The order of the calls is the stacking on screen, each step painting over the ones before it.
// Moving the knobs or the drag feedback ahead of the objects, for instance, would let the objects
// cover them.
void LayoutEditor::DoPaint(VGraphicContext* ioContext, const VRect& inArea)
{
    if (ioContext == nullptr || ioContext->IsPrinting() || fDocument == nullptr)
        return;
    VGraphicContext& gc = *ioContext;
    gc.SaveContext();
    gc.ClipRect(inArea);
    gc.SetLineColor(VColor(0, 0, 0));
    gc.SetFillColor(VColor(0, 0, 0));
    DrawRulers(gc, inArea);

    // An area that misses fContent, such as a strip of ruler, leaves r empty and skips the page,
    // but the markers and scroll bars further down are still drawn.
    const VRect r = lyed_Intersect(inArea, fContent);
    if (r.width > 0 && r.height > 0) {
        const Rect limits = GetLimits();
        if (fLimits) {
            const VColor grey = vitheme::GetStandardColor(5);
            gc.SetLineColor(grey);
            gc.SetFillColor(grey);
            gc.FillRect(r);
        }
        // The tighter clip keeps objects, knobs and frames inside the content. It has to be undone
        // before the scroll bars, which are placed from fView and not from fContent.
        gc.SaveClipping();
        gc.ClipRect(r);
        // The form's page: the whole layout area, or its limits when they
        // are shown.
        VRect page = fLayoutArea;
        if (fLimits)
            page = lyed_Drawing(FormToScreenRect(limits));
        gc.SetFillColor(VColor(255, 255, 255));
        gc.FillRect(lyed_Intersect(page, r));

        // What the area shows of the form, in form coordinates.
        Rect f{int16_t(r.y), int16_t(r.x), int16_t(r.GetBottom()), int16_t(r.GetRight())};
        // Converts f in place: from here on f is in form coordinates, for choosing what to draw,
        // while r stays in view coordinates, for the drawing itself.
        ScreenToForm(&f);
        // Has to come before the objects are drawn, so that those of a page just turned to have
        // had DoPageOpened by the time this paint reaches them.
        FollowOpenPage();
        const int16_t current = fDocument->GetCurrentPage();
        // At another zoom than 1 the objects are drawn at 1:1 in the
        // shared buffer and scaled once; where the buffer cannot take the
        // area (too far right or down) they are drawn at the zoom here.
        if (!DrawObjectsThroughBuffer(gc, r, limits)) {
            if (fShowPage0 && current != 0)
                DrawObjects(gc, f, fDocument->GetFirstObject(0));
            DrawObjects(gc, f, fDocument->GetFirstObject(current));
        }

        if (fPaper) {
            const Rect printable = fDocument->GetPrintRecordPageRect();
            int16_t pageWidth = int16_t(printable.right - printable.left);
            int16_t pageHeight = int16_t(printable.bottom - printable.top);
            // Sizes below 10, zero and negative ones included, are replaced because the loops
            // below step by them, and a step of 0 would never end. With a width of 600 and f
            // running from 700 to 1900, lines are drawn at 1200 and 1800; 600 is skipped as left
            // of the area.
            if (pageWidth < 10)
                pageWidth = 600;
            if (pageHeight < 10)
                pageHeight = 800;
            gc.SetLineColor(vitheme::GetStandardColor(8));
            gc.SetLineWidth(2);
            // The counter is 32 bits wide so that the last addition can pass 32767 and end the
            // loop; in 16 bits it would wrap to a negative value and go on. The casts inside lose
            // nothing, since x is below f.right there.
            for (int32_t x = pageWidth; x < f.right; x += pageWidth) {
                if (x < f.left)
                    continue;
                const double sx = FormToScreen(int16_t(x), true);
                gc.DrawLine(VPoint{sx, r.y}, VPoint{sx, r.GetBottom()});
            }
            for (int32_t y = pageHeight; y < f.bottom; y += pageHeight) {
                if (y < f.top)
                    continue;
                const double sy = FormToScreen(int16_t(y), false);
                gc.DrawLine(VPoint{r.x, sy}, VPoint{r.GetRight(), sy});
            }
        }

        // Page 0 is handed over as the master just when it shows beneath another page. When it is
        // the current page itself, passing it twice would draw its shields twice.
        DrawShields(gc, f, fShowPage0 && current != 0 ? fDocument->GetFirstObject(0) : nullptr,
                    fDocument->GetFirstObject(current));
        DrawSelectionHandles(gc, f, fDocument->GetFirstObject(current));
        DrawLinkGroup(gc, f, fDocument->GetFirstObject(current));
        DrawDragFeedback(gc, f);
        if (fGuides)
            fGuides->DrawLines(gc, r);
        if (fCurrentTool == kTool_EntryOrder)
            DessAllFleche(gc, fDocument->GetFirstObject(current));
        if (fLimits) {
            gc.DisableAntialiasing();
            gc.SetLineColor(VColor(0, 0, 0));
            gc.SetLineWidth(1);
            const VRect frame = lyed_Drawing(FormToScreenRect(limits));
            gc.FrameRect(VRect{frame.x + 0.5, frame.y + 0.5, frame.width, frame.height});
            gc.EnableAntialiasing();
        }
        (void)gc.RestoreClipping();
    }
    if (fMarkers)
        DessLines(gc);
    if (fScrollBars) {
        // Flat bars: the track, a line arrow at each end, the thumb, and
        // the corner where they meet.
        gc.DisableAntialiasing();
        gc.SetLineWidth(1);
        const double s = kScrollBarSize;
        for (bool horizontal : {false, true}) {
            const VRect bar = GetScrollBarRect(horizontal);
            gc.SetFillColor(VColor(240, 240, 240));
            gc.FillRect(bar);
            const VRect first{bar.x, bar.y, s, s};
            const VRect last =
                horizontal ? VRect{bar.GetRight() - s, bar.y, s, s} : VRect{bar.x, bar.GetBottom() - s, s, s};
            gc.SetFillColor(VColor(220, 220, 220));
            gc.FillRect(first);
            gc.FillRect(last);
            // Each arrow points the way its line goes.
            gc.SetFillColor(VColor(96, 96, 96));
            for (const auto& [box, back] : {std::pair{first, true}, std::pair{last, false}}) {
                // The sign of d turns the arrow. In the first box d is -3, so the tip lies at cx -
                // 3 and the base at cx + 3, pointing left, or up on the vertical bar; in the last
                // box d is 3 and the shape is mirrored.
                const double cx = box.x + s / 2, cy = box.y + s / 2, d = back ? -3 : 3;
                VGraphicPath arrow;
                if (horizontal) {
                    arrow.MoveTo(VPoint{cx + d, cy});
                    arrow.LineTo(VPoint{cx - d, cy - 3});
                    arrow.LineTo(VPoint{cx - d, cy + 3});
                } else {
                    arrow.MoveTo(VPoint{cx, cy + d});
                    arrow.LineTo(VPoint{cx - 3, cy - d});
                    arrow.LineTo(VPoint{cx + 3, cy - d});
                }
                arrow.Close();
                gc.FillPath(arrow);
            }
            gc.SetFillColor(VColor(170, 170, 170));
            const VRect thumb = GetScrollThumbRect(horizontal);
            // An empty thumb rectangle draws no thumb. Otherwise it is inset by 2 on each side, so
            // 40 by 15 shows as 36 by 11, and a side shorter than 4 is held at 0 instead of going
            // negative.
            if (thumb.width > 0 && thumb.height > 0)
                gc.FillRect(
                    VRect{thumb.x + 2, thumb.y + 2, std::max(0.0, thumb.width - 4), std::max(0.0, thumb.height - 4)});
        }
        gc.SetFillColor(VColor(240, 240, 240));
        gc.FillRect(VRect{fView.GetRight() - s, fView.GetBottom() - s, s, s});
        gc.EnableAntialiasing();
    }
    (void)gc.RestoreContext();
}

void LayoutEditor::DrawDragFeedback(VGraphicContext& ioContext, const Rect& inFormArea)
{
    // The objects a drop would make.
    if (fDragged != nullptr)
        DrawObjects(ioContext, inFormArea, fDragged);
    // The rectangle a move or a resize leaves, and the marquee, dotted.
    std::vector<Rect> frames;
    if (fFeedbackShown)
        frames.push_back(fFeedback);
    // The cast gives null both when no tracker runs and when it is of another kind, so the marquee
    // is read just while a selection rectangle is being dragged.
    if (auto* marquee = dynamic_cast<VLayoutEditorTracker_RectangularSel*>(fTracker.get());
        marquee != nullptr && marquee->fShown && marquee->HasBegun())
        frames.push_back(marquee->fMarquee);
    if (frames.empty())
        return;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    ioContext.SetLineColor(VColor(0, 0, 0));
    ioContext.SetLineWidth(1);
    ioContext.SetLineDashPattern(0, {2, 2});
    for (const Rect& frame : frames) {
        // The frame is converted to view coordinates before it is drawn, instead of scaling the
        // context, so the line stays one pixel wide and the dots keep their length at any zoom.
        const VRect r = lyed_Drawing(FormToScreenRect(frame));
        ioContext.FrameRect(VRect{r.x + 0.5, r.y + 0.5, r.width, r.height});
    }
    (void)ioContext.RestoreContext();
}

// fOpenPage holds the page last announced to the objects, negative when none has been. Starting on
// page 2 opens 0 and then 2; going from 2 to 3 closes 2 and opens 3; going from 3 to 0 closes 3
// alone. The early return lets each paint call this without telling an object twice.
void LayoutEditor::FollowOpenPage()
{
    if (fDocument == nullptr)
        return;
    const int16_t current = fDocument->GetCurrentPage();
    if (current == fOpenPage)
        return;
    const auto tell = [&](int16_t inPage, bool inOpened) {
        for (LayoutObjectIterator it(fDocument->GetFirstObject(inPage), false, true, false); it.GetCurrent() != nullptr;
             it.Advance()) {
            if (inOpened)
                it.GetCurrent()->DoPageOpened(inPage);
            else
                it.GetCurrent()->DoPageClosed(inPage);
        }
    };
    // Page 0 opens with the editor and stays open beneath the others.
    if (fOpenPage > 0)
        tell(fOpenPage, false);
    else if (fOpenPage < 0)
        tell(0, true);
    if (current > 0)
        tell(current, true);
    fOpenPage = current;
}

// False means that nothing was drawn and the caller has to draw the objects itself; true means
// that page and objects are already on the view.
bool LayoutEditor::DrawObjectsThroughBuffer(VGraphicContext& ioContext, const VRect& inArea, const Rect& inLimits)
{
    if (fZoom == 1.0)
        return false;
    GCZoomUpdater zoom(
        ioContext, Rect{int16_t(inArea.y), int16_t(inArea.x), int16_t(inArea.GetBottom()), int16_t(inArea.GetRight())},
        *this);
    if (!zoom.Init())
        return false;
    VGraphicContext& z = *zoom.GetGraphicContext();
    // The form rectangle comes from the zoomer, not from the caller's own conversion, as it
    // describes what the buffer covers. The clip, the page and the objects are all given in these
    // unscaled form coordinates.
    const Rect& f = zoom.GetFormRect();
    const VRect area = lyed_Drawing(f);
    z.SaveContext();
    z.ClipRect(area);
    // The buffer keeps what an earlier paint left: the page is drawn again
    // under the objects, grey outside the limits when they are shown.
    if (fLimits) {
        z.SetFillColor(vitheme::GetStandardColor(5));
        z.FillRect(area);
        z.SetFillColor(VColor(255, 255, 255));
        z.FillRect(lyed_Intersect(lyed_Drawing(inLimits), area));
    } else {
        z.SetFillColor(VColor(255, 255, 255));
        z.FillRect(area);
    }
    const int16_t current = fDocument->GetCurrentPage();
    if (fShowPage0 && current != 0)
        DrawObjects(z, f, fDocument->GetFirstObject(0), true);
    DrawObjects(z, f, fDocument->GetFirstObject(current), true);
    (void)z.RestoreContext();
    // The zoom is applied here, to the finished picture, so this has to follow the last drawing
    // into the buffer.
    zoom.Render(inArea);
    return true;
}

// Works on any chain given by its head: page 0, the current page, or the dragged objects that are
// not on a page yet. With inAtOneToOne the caller's context must already be in form coordinates.
void LayoutEditor::DrawObjects(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst,
                               bool inAtOneToOne)
{
    if (inFirst == nullptr)
        return;
    // Widening the area by 5 keeps objects that lie just beyond it, whose painting may reach past
    // their bounds and would otherwise be cut off in a partial repaint.
    const Rect test = lyed_Grow(inFormArea, 5);
    ioContext.SaveContext();
    // The objects draw in form coordinates; the context takes them to the
    // view at the zoom (a buffer at 1:1 has its pixels in form coordinates).
    if (!inAtOneToOne) {
        // Moving before scaling keeps the offset in view pixels. With the layout area at 20, an
        // origin of 100 and a zoom of 2, form position 110 lands at 20 - 200 + 220 = 40, which is
        // 10 form units at double size from the area's edge.
        ioContext.Translate(fLayoutArea.x - fOriginH * fZoom, fLayoutArea.y - fOriginV * fZoom);
        ioContext.Scale(fZoom, fZoom);
    }
    for (LayoutObjectIterator it(inFirst, false, true, false); it.GetCurrent() != nullptr; it.Advance()) {
        ::LayoutObject* object = it.GetCurrent();
        if (!LayerVisible(object->GetLayer()))
            continue;
        // An object's right edge has 16 pixels more of tolerance than its
        // other edges.
        const Rect b = lyed_Ordered(object->GetBounds());
        // For an area whose left is 100, test.left is 95: an object with its right edge at 79 is
        // still drawn, as 79 + 16 reaches 95, and one at 78 is skipped.
        if (b.left > test.right || b.bottom < test.top || b.top > test.bottom || b.right + 16 < test.left)
            continue;
        // Each object draws in its own saved state, so a clip, colour or transform it sets does
        // not carry over to the next one.
        ioContext.SaveContext();
        VIFFDrawLayoutObject(ioContext, object, 0, 0, fDocument->GetDatabase(), fDocument);
        (void)ioContext.RestoreContext();
    }
    (void)ioContext.RestoreContext();
}

void LayoutEditor::DrawSelectionHandles(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst)
{
    if (!fDrawSelection || inFirst == nullptr)
        return;
    const Rect test = lyed_Grow(inFormArea, 5);
    ioContext.SaveContext();
    for (LayoutObjectIterator it(inFirst, true, true, false); it.GetCurrent() != nullptr; it.Advance()) {
        ::LayoutObject* object = it.GetCurrent();
        // Knobs sit on the object's edges and reach outside them, so the bounds are grown by 3
        // before the test; an object just outside the area can still have part of a knob in it.
        if (!object->IsSelected() || !lyed_Meet(lyed_Grow(lyed_Ordered(object->GetBounds()), 3), test))
            continue;
        // Just the bounds are converted and the context is not scaled, so the knobs keep the same
        // size at any zoom.
        const Rect onScreen = lyed_Ordered(FormToScreenRect(object->GetBounds()));
        ::LayoutObject::sResizeKnob.DrawResizeKnob(ioContext, onScreen, 0xFF, 100);
    }
    (void)ioContext.RestoreContext();
}

void LayoutEditor::DrawShields(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inMaster,
                               ::LayoutObject* inFirst)
{
    if (fExtraDescription == 0 || inFirst == nullptr)
        return;
    // The number is the map's size plus one, taken before the insertion, so numbering runs on
    // across pages: with 3 objects in the order on page 0, the current page starts at 4. An object
    // that is not in the map is drawn with 0.
    std::map<const ::LayoutObject*, int> order;
    if ((fExtraDescription & kExtra_EntryOrder) != 0)
        for (::LayoutObject* chain : {inMaster, inFirst})
            if (chain != nullptr)
                for (::LayoutObject* o = TriZoneSuivant(chain, true); o != nullptr; o = TriZoneSuivant(o, false))
                    order.emplace(o, int(order.size()) + 1);
    const Rect test = lyed_Grow(inFormArea, 5);
    for (::LayoutObject* chain : {inMaster, inFirst}) {
        if (chain == nullptr)
            continue;
        for (LayoutObjectIterator it(chain, false, true, false); it.GetCurrent() != nullptr; it.Advance()) {
            ::LayoutObject* object = it.GetCurrent();
            // The margin of 24 is wider than the knobs' 3, leaving room for badges that stand
            // beyond the object's edges.
            if (!LayerVisible(object->GetLayer()) || !lyed_Meet(lyed_Grow(lyed_Ordered(object->GetBounds()), 24), test))
                continue;
            const Rect onScreen = lyed_Ordered(FormToScreenRect(object->GetBounds()));
            const auto found = order.find(object);
            Point at{0, 0};
            (void)VIFFDrawShields(ioContext, *object, this, onScreen, &at, found != order.end() ? found->second : 0);
            // The object's own shields have to be drawn first, because the flag given to the grid
            // is taken from the point handed to that call.
            if (const auto* grid = dynamic_cast<const VLayoutGrid*>(object))
                grid->DrawSubObjectBadges(ioContext, this, at.h != 0);
        }
    }
}

// Takes two passes over the chain: the first finds the selected object, the second frames the
// members of its group. The frames appear just while a single object is selected, as several could
// belong to different groups.
void LayoutEditor::DrawLinkGroup(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst)
{
    ::LayoutObject* selected = nullptr;
    int count = 0;
    for (LayoutObjectIterator it(inFirst, true, true, false); it.GetCurrent() != nullptr; it.Advance())
        if (it.GetCurrent()->IsSelected() && count++ == 0)
            selected = it.GetCurrent();
    // A count of 1 also guarantees that selected is not null, so this test has to stay ahead of
    // the group lookup. A group of -1 means that the object is linked to none.
    if (count != 1 || selected->GetLinkGroup() == -1)
        return;
    const int32_t group = selected->GetLinkGroup();
    const Rect test = lyed_Grow(inFormArea, 5);
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(VColor(0, 120, 255));
    for (LayoutObjectIterator it(inFirst, false, true, false); it.GetCurrent() != nullptr; it.Advance()) {
        ::LayoutObject* object = it.GetCurrent();
        if (object->GetLinkGroup() != group || !lyed_Meet(lyed_Grow(lyed_Ordered(object->GetBounds()), 3), test))
            continue;
        const Rect onScreen = lyed_Ordered(FormToScreenRect(object->GetBounds()));
        // Growing after the conversion puts the frame 2 view pixels outside the object whatever
        // the zoom is.
        const VRect frame = lyed_Drawing(lyed_Grow(onScreen, 2));
        ioContext.FrameRect(VRect{frame.x + 0.5, frame.y + 0.5, frame.width, frame.height});
        // The other members carry the link badge, its right edge on the
        // object's, 2 pixels below its top.
        if (const V8ZPictureProxy* link = ::LayoutObject::GetConnectBadge(); link != nullptr && object != selected) {
            // The badge keeps the picture's own size in view pixels. For an object whose right
            // edge is at 200 and a badge 16 wide, it covers 184 to 200.
            const double w = link->GetWidth(), h = link->GetHeight();
            link->Draw(ioContext, VRect{onScreen.right - w, onScreen.top + 2.0, w, h}, false);
        }
    }
    (void)ioContext.RestoreContext();
}

// The same index serves lineArray and fLabelRects: 0 is the footer, 1 the header, 2 the body, 3
// onwards the breaks and 13 onwards the extra headers. Changing one use means changing the others,
// here and wherever the rectangles are read.
void LayoutEditor::DessLines(VGraphicContext& ioContext)
{
    const VIFFFormProperties& props = fDocument->GetHeader().properties;
    const auto& lines = props.lineArray;
    const auto lineCount = int32_t(VIFFFormProperties::kLines);
    // The markers drawn: footer, header, body and breaks, then the extra
    // headers.
    std::vector<int32_t> drawn;
    // breakCount is offset by two: -2 draws the footer line alone, -1 adds the header, 0 adds the
    // body, and 2 goes on to the breaks at 3 and 4. The second bound keeps a large count inside
    // the array.
    if (props.breakCount >= -2)
        for (int32_t i = 0; i <= props.breakCount + 2 && i < lineCount; ++i)
            drawn.push_back(i);
    if (props.headerCount > 0)
        for (int32_t i = 13; i <= props.headerCount + 12 && i < lineCount; ++i)
            drawn.push_back(i);

    ioContext.SaveContext();
    // DoPaint has already dropped its content clip, and the lines below start at x 0, so without
    // this one they would run across whatever lies left of the content.
    ioContext.ClipRect(fContent);
    ioContext.SetLineWidth(1);
    ioContext.SetLineColor(fPrefs->fMarkerColor);
    ioContext.DisableAntialiasing();
    for (int32_t i : drawn) {
        const double y = FormToScreen(lines[size_t(i)], false) + 0.5;
        ioContext.DrawLine(VPoint{0, y}, VPoint{fContent.GetRight() - 1, y});
    }
    ioContext.SetLineColor(VColor(0, 0, 0));
    if (fMarkerLabels) {
        // The titles by their order on the form: header, extra headers,
        // body, breaks, footer.
        std::vector<std::pair<int32_t, int>> titles;
        titles.emplace_back(1, 73);
        if (props.headerCount > 0)
            for (int32_t i = 13; i <= props.headerCount + 12 && i < lineCount; ++i)
                titles.emplace_back(i, 73);
        if (props.breakCount >= 0) {
            titles.emplace_back(2, 75);
            for (int32_t i = 3; i <= props.breakCount + 2 && i < lineCount; ++i)
                titles.emplace_back(i, 76);
        }
        titles.emplace_back(0, 74);
        const VFontMetrics metrics = ioContext.GetFontMetrics();
        // Rounded down to whole pixels in two steps: an ascent of 11.6, no leading and a descent
        // of 3.2 give 13 first, then 18.2, so 18.
        const double height =
            int32_t(int32_t(metrics.GetAscent() + metrics.GetLeading() + 2) + metrics.GetDescent() + 2);
        double lastRight = fContent.x;
        // Cleared before the titles are laid out, so a marker that has no title this time does not
        // keep the rectangle of an earlier paint.
        fLabelRects.fill(Rect{0, 0, 0, 0});
        for (const auto& [index, item] : titles) {
            const int16_t position = lines[size_t(index)];
            VString word;
            gs(word, 803, item);
            if (word.IsEmpty()) {
                static const char* const kWords[4] = {"Header", "Footer", "Body", "Break"};
                // The fallback relies on the items running from 73 to 76 in the order of this
                // table: item 75 takes entry 2, Body. A further kind of title would need a word
                // here too.
                word = VString(kWords[item - 73]);
            }
            word.AppendString(VString(std::to_string(position).c_str()));
            const double width = double(int16_t(ioContext.GetTextWidth(word) + 4));
            // Titles are staggered sideways, so markers close together in height do not hide each
            // other's. With the content from 20 to 400 and titles 60 wide, they start at 25, 90,
            // 155 and so on; one that would end past 400 starts again at 25.
            double left = lastRight + 5;
            if (left + width > fContent.GetRight())
                left = fContent.x + 5;
            const VRect box{left, double(FormToScreen(position, false)), width, height};
            // Where the title stands, for a click that takes its marker.
            fLabelRects[size_t(index)] =
                Rect{int16_t(box.y), int16_t(box.x), int16_t(box.GetBottom()), int16_t(box.GetRight())};
            ioContext.SetFillColor(VColor(252, 252, 160));
            ioContext.FillRect(box);
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.FrameRect(VRect{box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1});
            ioContext.SetTextColor(VColor(0, 0, 0));
            ioContext.EnableAntialiasing();
            ioContext.DrawTextBox(word, box, AL_CENTER, false);
            ioContext.DisableAntialiasing();
            lastRight = box.GetRight();
        }
    }
    // A negative position means that none is being tracked. The colour is set again because the
    // titles leave the pen black.
    if (fTrackedTaquet >= 0) {
        ioContext.SetLineWidth(1);
        ioContext.SetLineColor(fPrefs->fMarkerColor);
        const double x = FormToScreen(fTrackedTaquet, true) + 0.5;
        ioContext.DrawLine(VPoint{x, fContent.y}, VPoint{x, fContent.GetBottom()});
    }
    ioContext.EnableAntialiasing();
    (void)ioContext.RestoreContext();
}

}   // namespace ovak
