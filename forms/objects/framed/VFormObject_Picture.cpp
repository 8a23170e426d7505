// The picture field or variable object (see the header).
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/objects/VFormEventCodes.h"

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/model/V8ZColor.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileKind.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"
#include "values/EntryAttributes8Z.h"
#include "values/NumberFormat8Z.h"
#include "values/PictureFiles8Z.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

using formevent::kEvent_AfterEdit;
using formevent::kEvent_Click;
using formevent::kEvent_DataChange;
using formevent::kEvent_DoubleClick;
using formevent::kEvent_MouseMove;
using formevent::kEvent_MouseUp;
using formevent::kEvent_Scroll;
// Two clicks within this many ticks make a double click.
constexpr uint32_t kDoubleClickTicks = 30;

// The context-menu commands of the drawing modes.
const struct {
    // The table is read both ways by RunContextMenu: from the current mode to the item to check,
    // and from the chosen command to the mode to set. The names must match the command ids in
    // RegisterPictureMenu, or a choice finds no mode.
    const char* fCommand;
    PictureDrawingMode_8Z fMode;
} kModeCommands[] = {
    {"dfTopLeft", kPictureMode_TruncatedTopLeft},
    {"dfScaleToFit", kPictureMode_Scaled},
    {"dfScaleCenter", kPictureMode_ProportionalCenter},
    {"dfCenter", kPictureMode_TruncatedCenter},
    {"dfOnBackground", kPictureMode_TruncatedTopLeftOld},
    {"dfScaleEven", kPictureMode_ProportionalTopLeft},
    {"dfTile", kPictureMode_Tiled},
};

// Registration and RunContextMenu both find the menu by this name.
const char kPictureMenuName[] = "CMFormObjectPicture";

// The menu the object shows on a contextual click, registered once under
// its name unless the application registered its own.
void RegisterPictureMenu()
{
    // RunContextMenu comes here on each call, so the lookup is what keeps the menu from being
    // built again.
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(kPictureMenuName)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(kPictureMenuName)));
    const struct {
        const char* fTitle;
        const char* fCommand;
    } kItems[] = {{"Truncated (non Centered)", "dfTopLeft"},
                  {"Scaled to Fit", "dfScaleToFit"},
                  {"Scaled to Fit (Proportional, Centered)", "dfScaleCenter"},
                  {"Truncated (Centered)", "dfCenter"},
                  {"On Background", "dfOnBackground"},
                  {"Scaled to Fit (Proportional)", "dfScaleEven"},
                  {"Replicated", "dfTile"},
                  {"-", ""},
                  {"Cut", "cut"},
                  {"Copy", "copy"},
                  {"Paste", "paste"},
                  {"Clear", "clear"},
                  {"-", ""},
                  {"Import...", "import"},
                  {"Save as...", "export"}};
    // The title is what the user reads; RunContextMenu recognises the choice by the command id, so
    // titles can change without touching the dispatch.
    for (const auto& item : kItems)
        menu->Append(VMenuItem(VString(item.fTitle))).SetCommandID(VString(item.fCommand));
    VMenuManager::RegisterDefinition(VString(kPictureMenuName), menu.Get());
}

}   // namespace

VFormObject_Picture::VFormObject_Picture(VFormContext* inContext, obj** inRecord, int16_t inPage, VDataSource* inSource,
                                         const VJSONObject* inDefinition)
    : VFormFrame_Base(inContext, inRecord, inPage, inSource, inDefinition)
{}

VFormObject_Picture::~VFormObject_Picture()
{
    // The viewer was built with a pointer to this object, so it is let go first, while the members
    // are still alive. ReleaseSVGSettings then finds no area and just drops the object's own
    // reference.
    SetFormFrameControl(nullptr);
    ReleaseSVGSettings();
}

VPictureViewer* VFormObject_Picture::GetViewer() const { return dynamic_cast<VPictureViewer*>(GetFormFrameControl()); }

VPictureViewArea* VFormObject_Picture::GetPictureViewArea() const
{
    VPictureViewer* viewer = GetViewer();
    return viewer != nullptr ? viewer->GetArea() : nullptr;
}

// ---------------------------------------------------------------------------
// Mode

PictureDrawingMode_8Z VFormObject_Picture::GetPictureDrawingMode() const
{
    // The mode is read from the record each time instead of being cached. No record, a format of
    // another kind or a number outside 1 to 9 all give the scaled mode.
    const lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return kPictureMode_Scaled;
    DisplayFormatRecord8Z format{};
    static_assert(sizeof format <= sizeof record->format);
    // updateFormat gets a copy that it may change, so that asking for the mode never alters the
    // record.
    std::memcpy(&format, record->format, sizeof format);
    if (!updateFormat(&format, kDisplayFormat_KindPicture) || format.fValueKind != kDisplayFormat_KindPicture ||
        format.fFormat < 1 || format.fFormat > 9)
        return kPictureMode_Scaled;
    return PictureDrawingMode_8Z(format.fFormat);
}

void VFormObject_Picture::SetPictureDrawingMode(PictureDrawingMode_8Z inMode)
{
    uint8_t format[256] = {0};
    format[0] = 1;
    // The mode is stored as its number plus 16 after a leading 1, so mode 2 writes the bytes 1 and
    // 18 and leaves the rest 0. GetPictureDrawingMode reads it back through updateFormat, not
    // straight from this byte.
    format[1] = uint8_t(inMode + 16);
    SetFormat(format);
}

void VFormObject_Picture::SetFormat(const uint8_t (&inFormat)[256])
{
    lienobj* record = GetActiveRecord();
    if (record == nullptr)
        return;
    std::memcpy(record->format, inFormat, sizeof record->format);
    // The flag is raised before the sync, which does nothing without it. If there is no viewer
    // yet, it stays raised and a later sync applies the mode.
    fModeChanged = true;
    _SyncPictMode(true);
}

void VFormObject_Picture::_SyncPictMode(bool inInval)
{
    if (!fModeChanged)
        return;
    VPictureViewArea* area = GetPictureViewArea();
    if (area == nullptr)
        return;
    area->SetPictureDrawingMode(GetPictureDrawingMode(), true);
    if (inInval)
        Inval(false, true);
    // Cleared only once an area has taken the mode; the early return above leaves the change
    // pending.
    fModeChanged = false;
}

void VFormObject_Picture::_SyncBounds(bool inInval)
{
    VPictureViewer* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    const VRect rect = GetViewRect(-1);
    // The comparison with the last known rectangle makes this cheap enough to run at each paint.
    if (rect == fLastViewerBounds)
        return;
    SyncViewBounds();
    fLastViewerBounds = rect;
    if (VPictureViewArea* area = viewer->GetArea())
        area->RecalcSize();
    // Painting passes false here, so that a paint does not ask for another paint.
    if (inInval)
        Inval(false, true);
}

// ---------------------------------------------------------------------------
// The picture and its settings

VPicture VFormObject_Picture::GetValuePicture() const
{
    VPicture picture;
    if (VDataSource* source = GetDataSource())
        (void)source->GetVPicture(picture);   // a value that is no picture leaves it empty
    return picture;
}

// The pointer leads into the view area's own picture, so it is good only while the viewer lives.
// It is null before the viewer is created.
const VPicture* VFormObject_Picture::GetPicture()
{
    if (VPictureViewArea* area = GetPictureViewArea())
        return &area->GetPicture();
    return nullptr;
}

VPictureSVGSettings* VFormObject_Picture::RetainSVGSettings() const
{
    // The local reference adds one to the count and Forget hands it to the caller, who must
    // release it. The object keeps its own reference.
    VRefPtr<VPictureSVGSettings> settings = fSVGSettings;
    return settings.Forget();
}

void VFormObject_Picture::SetAndRetainSVGSettings(VPictureSVGSettings* inSettings)
{
    // Stored even without an area: CreateViewer passes the settings on when it makes the viewer
    // later.
    fSVGSettings = inSettings;
    if (VPictureViewArea* area = GetPictureViewArea())
        area->SetAndRetainSVGSettings(fSVGSettings.Get());
}

void VFormObject_Picture::ReleaseSVGSettings() { SetAndRetainSVGSettings(nullptr); }

void VFormObject_Picture::TouchSVGObjectSource()
{
    if (VDataSource* source = GetDataSource())
        source->TouchStamp();
    // The area shows a copy of the value: it takes the changed one.
    SetupObject();
}

// Takes a rectangle in image coordinates and asks for a redraw of just the place where it shows.
// Without an area, a rectangle or picture data that place is unknown, so the whole object is
// redrawn.
void VFormObject_Picture::InvalSVGObjectImageRect(const VRect* inImageRect)
{
    VPictureViewArea* area = GetPictureViewArea();
    bool tiled = false;
    const VRect shown =
        area != nullptr && inImageRect != nullptr ? area->ImageRectToViewer(*inImageRect, tiled) : VRect{};
    if (area == nullptr || inImageRect == nullptr || !area->GetPictureData()) {
        RequestInval();
        return;
    }
    const VRect frame = area->GetFrameRect();
    // Tiled, the element is everywhere; otherwise its place, grown by what
    // a filter may draw around it.
    VRect changed = frame;
    if (!tiled) {
        // The rectangle grows on all four sides: with an offset of 4, one at (10, 10) of 20 by 20
        // becomes (6, 6) of 28 by 28, then is cut to the frame.
        const double grow = VGraphicContext::sLayerFilterInflatingOffset;
        changed =
            VRect{shown.x - grow, shown.y - grow, shown.width + 2 * grow, shown.height + 2 * grow}.Intersection(frame);
    }
    // An element scrolled out of the frame leaves an empty rectangle and costs no redraw.
    if (!changed.IsEmpty())
        RequestInvalRect(changed);
}

// True means that the request was served, including when nothing had to move; false means that
// this object cannot scroll to the element.
bool VFormObject_Picture::EnsureSVGObjectImageRectVisible(const VRect& inImageRect, int32_t inMargin)
{
    VPictureViewArea* area = GetPictureViewArea();
    // Only the truncated mode from the top left scrolls over its picture.
    if (area == nullptr || GetPictureDrawingMode() != kPictureMode_TruncatedTopLeft || !area->GetPictureData())
        return false;
    // An element without any size has nothing to show, so it counts as visible.
    if (inImageRect.width == 0 && inImageRect.height == 0)
        return true;
    bool tiled = false;
    VRect element = area->ImageRectToViewer(inImageRect, tiled);
    if (inMargin != 0) {
        // The margin is cut at the picture's edges, so an element at the border does not pull the
        // view past the picture.
        const VRect picture = area->ImageRectToViewer(area->GetPictureData()->GetBounds(), tiled);
        const double m = inMargin;
        element =
            VRect{element.x - m, element.y - m, element.width + 2 * m, element.height + 2 * m}.Intersection(picture);
    }
    const VRect frame = area->GetFrameRect();
    const bool inside = element.x >= frame.x && element.y >= frame.y &&
                        element.x + element.width <= frame.x + frame.width &&
                        element.y + element.height <= frame.y + frame.height;
    if (inside)
        return true;
    // Each axis: first the far edge into view, then the near one.
    auto follow = [](double inPosition, double inE0, double inE1, double inF0, double inF1) {
        // With the view at 50 and a frame from 0 to 200, an element from 180 to 220 passes the far
        // edge by 20 and gives 70. An element from -30 to 10 gives 50 - 30 = 20.
        double position = inPosition;
        if (inE1 > inF1)
            position += inE1 - inF1;
        if (inE0 < inF0)
            position += inE0 - inF0;
        return position;
    };
    // The element and frame are in viewer coordinates, so the overshoot is added to the current
    // scroll position and is not itself a position.
    const VPoint before = area->GetScrollPosition();
    const double x = follow(before.x, element.x, element.x + element.width, frame.x, frame.x + frame.width);
    const double y = follow(before.y, element.y, element.y + element.height, frame.y, frame.y + frame.height);
    area->ScrollTo(x, y);
    RequestInval();
    return true;
}

bool VFormObject_Picture::IsRightToLeftImage() const
{
    // Forms here are laid out left to right, so no picture is mirrored.
    return false;
}

void VFormObject_Picture::SetupObject()
{
    const VPicture picture = GetValuePicture();
    // The mode goes in before the picture, and without a redraw request, because this also runs
    // from inside _Paint.
    _SyncPictMode(false);
    VPictureViewArea* area = GetPictureViewArea();
    if (area == nullptr)
        return;
    // White stands in when there is no active record to give a fill colour.
    VColor background{255, 255, 255, 255};
    if (const lienobj* record = GetActiveRecord())
        record->drawing.GetFillColor().ResolveColor(background, GetLookHandler(), false, kAutoStyleSheet_None);
    area->SetAreaBackgroundColor(IsTransparent(), background);
    area->SetPicture(&picture, IsRightToLeftImage());
}

void VFormObject_Picture::UpdatePicEnd(int16_t inX, int16_t inY)
{
    VDataSource* source = GetDataSource();
    if (source == nullptr)
        return;
    VPicture picture;
    // A value that cannot be read as a picture is left alone instead of being replaced by an empty
    // one.
    if (source->GetVPicture(picture) != 0)
        return;
    // The offset is kept in the picture itself, so the picture has to be written back for the move
    // to last.
    picture.SetOffset(inX, inY);
    (void)source->SetVPicture(picture);
    // The object already shows the moved picture: the write is no change
    // to draw again.
    (void)IsDirty(true);
}

void VFormObject_Picture::PictureMoved() { Inval(false, true); }

// ---------------------------------------------------------------------------
// Life

void VFormObject_Picture::CreateViewer()
{
    // Later openings keep the viewer they find.
    if (GetFormFrameControl() != nullptr)
        return;
    auto viewer = std::make_unique<VPictureViewer>(this, nullptr, true, true, false);
    SetFormFrameControl(std::move(viewer));
    fLastViewerBounds = GetViewRect(-1);
    // Settings given before the viewer existed were only stored, so they are passed on now.
    if (fSVGSettings)
        GetPictureViewArea()->SetAndRetainSVGSettings(fSVGSettings.Get());
}

void VFormObject_Picture::DoFormLoaded(bool inNewRecord)
{
    VFormFrame_Base::DoFormLoaded(inNewRecord);
    const lienobj* record = GetActiveRecord();
    // The attributes are reached through a handle, so both levels are tested. The base version is
    // called by name because it only has to record the modes; the area gets them in DoPageOpened.
    if (record != nullptr && record->entryAttributes != nullptr && *record->entryAttributes != nullptr)
        VFormFrame_Base::SetScrollBarsMode((*record->entryAttributes)->horizontalScrollBar,
                                           (*record->entryAttributes)->verticalScrollBar);
}

void VFormObject_Picture::DoPageOpened(int32_t inPage)
{
    // The count tells a first opening, which needs a viewer and a full setup, from a further one
    // while the object is already open, which refreshes the picture and bounds. DoPageClosed
    // counts back down, so the full setup also runs after the last close.
    if (fPageOpenedCount == 0) {
        fModificationCount = 0;
        CreateViewer();
        SetupObject();
        SyncViewBounds();
        // Recorded here because SyncViewBounds was called directly; otherwise the next _SyncBounds
        // could take the same rectangle for a change.
        fLastViewerBounds = GetViewRect(-1);
        if (VPictureViewArea* area = GetPictureViewArea()) {
            area->SetPictureDrawingMode(GetPictureDrawingMode(), false);
            // The area has just taken the mode, so the next paint need not set it again.
            fModeChanged = false;
            int32_t horizontal = 2, vertical = 2;
            // These are the modes that DoFormLoaded or SetScrollBarsMode left with the base class.
            GetScrollBarsMode(horizontal, vertical);
            const lienobj* record = GetActiveRecord();
            if (record != nullptr && record->entryAttributes != nullptr && *record->entryAttributes != nullptr)
                area->SetPictureScrollbarMode(PictAreaScrollbarMode(horizontal), PictAreaScrollbarMode(vertical), true);
            else
                area->RecalcSize();
        }
    } else {
        SetupObject();
        _SyncBounds(false);
        if (VPictureViewArea* area = GetPictureViewArea())
            area->SetDrawPicture(true);
    }
    VFormFrame_Base::DoPageOpened(inPage);
    ++fPageOpenedCount;
}

void VFormObject_Picture::DoPageClosed(int32_t inPage)
{
    // The first test keeps the count from going below 0 when a close comes without an opening.
    // Only the close that brings it to 0 syncs the bounds.
    if (fPageOpenedCount > 0 && --fPageOpenedCount == 0)
        _SyncBounds(true);
    VFormFrame_Base::DoPageClosed(inPage);
}

void VFormObject_Picture::DoViewRectChanged(const VRect& inOld, const VRect& inNew, int32_t inReason)
{
    VFormFrame_Base::DoViewRectChanged(inOld, inNew, inReason);
    // Remembering the new rectangle lets the _SyncBounds of the next paint return at once.
    fLastViewerBounds = inNew;
    if (VPictureViewArea* area = GetPictureViewArea())
        area->RecalcSize();
    RequestInval();
}

bool VFormObject_Picture::DoSynchronize(bool inPending)
{
    // Asked once and kept, because the answer is needed twice and IsDirty(true) may not give it
    // again.
    const bool dirty = IsDirty(true);
    if (dirty) {
        // The settings belonged to the old value, so they go before the new picture is set up.
        ReleaseSVGSettings();
        SetupObject();
    }
    // A pending request forces a redraw even when the value is the same, as RunContextMenu uses
    // after a command. In that case the picture is not read again.
    if (!dirty && !inPending)
        return false;
    Inval(false, true);
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void VFormObject_Picture::DoPaint(VGraphicContext& ioContext, bool inPrinting) { _Paint(ioContext, inPrinting); }

void VFormObject_Picture::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    if (inContext != nullptr)
        _Paint(*inContext, inPrinting);
}

void VFormObject_Picture::_Paint(VGraphicContext& ioContext, bool inPrinting)
{
    // Value, bounds and mode are brought up to date before drawing, so changes made since the last
    // paint show in this one.
    if (IsDirty(true))
        SetupObject();
    _SyncBounds(false);
    _SyncPictMode(false);
    const bool sunken = GetAppearance() == 6;
    // A printed page takes the direct route below even when a viewer exists.
    if (VPictureViewArea* area = GetPictureViewArea(); area != nullptr && !inPrinting) {
        area->SetDrawPicture(true);
        if (sunken) {
            // Turned off because a sunken frame is drawn here, beneath the picture; the usual pass
            // at the end would otherwise draw it a second time on top.
            SetDrawsAppearance(false);
            DrawAppearance(&ioContext);
        }
        VFormFrame_Base::DoPaint(ioContext, inPrinting);
        return;
    }
    // No viewer (or a printed page): the picture drawn here, mode 3 like
    // mode 4 without its offset.
    const VRect rect = GetViewRect(-1);
    const VPicture picture = GetValuePicture();
    // The clip must not outlast the picture: the context is restored before the last
    // DrawAppearance, so that frame is not cut to the rectangle.
    ioContext.SaveContext();
    ioContext.ClipRect(rect);
    if (!IsTransparent()) {
        VColor background{255, 255, 255, 255};
        // Resolved with the printing flag, unlike in SetupObject, which always asks for the screen
        // colour.
        if (const lienobj* record = GetActiveRecord())
            record->drawing.GetFillColor().ResolveColor(background, GetLookHandler(), inPrinting, kAutoStyleSheet_None);
        ioContext.SetFillColor(background);
        ioContext.FillRect(rect);
    }
    if (sunken) {
        SetDrawsAppearance(false);
        DrawAppearance(&ioContext);
    }
    VRefPtr<VPictureData> data;
    // An empty picture or one that does not decode leaves just the background and frame.
    if (!picture.IsPictEmpty() && VPictureData::CreateFromPicture(picture, data) == VE_OK && data) {
        VPictureDrawSettings settings(&picture);
        settings.SetAndRetainSVGSettings(fSVGSettings.Get());
        // The viewer is not involved on this route, so the mode and SVG settings are handed to the
        // drawing by way of these settings.
        settings.fDisplayMode = MakePictureMosaic(GetPictureDrawingMode());
        settings.fForPrinting = inPrinting ? 1 : 0;
        data->Draw(ioContext, rect, &settings);
    }
    (void)ioContext.RestoreContext();
    if (GetDrawsAppearance())
        DrawAppearance(&ioContext);
}

// ---------------------------------------------------------------------------
// Mouse

VPoint VFormObject_Picture::CalcMousePosInPicture(const VPoint& inLocal, bool inFallback) const
{
    // Gives the point in the picture, or (-1, -1) when there is none; DoFrameMouseDown tests x >=
    // 0 for that.
    VPictureViewer* viewer = GetViewer();
    VPictureViewArea* area = GetPictureViewArea();
    if (viewer == nullptr || area == nullptr)
        return {-1, -1};
    const VRect rect = GetViewRect(-1);
    // Only a point over the area, not over a scroll bar.
    if (viewer->HitTest({inLocal.x - rect.x, inLocal.y - rect.y}) != area)
        return {-1, -1};
    VPoint point = inLocal;
    if (!area->MapPoint(point, rect, inFallback))
        return {-1, -1};
    return point;
}

void VFormObject_Picture::_SetMouseXYVariables(const VPoint& inLocal)
{
    if (GetViewer() == nullptr)
        return;
    VFormContext* context = GetFormContext();
    VDBLanguageContext* language = context != nullptr ? context->GetLanguageContext() : nullptr;
    if (language == nullptr)
        return;
    // Away from the picture both variables become -1, so a method can tell that the mouse is not
    // over it.
    const VPoint point = CalcMousePosInPicture(inLocal, false);
    for (const auto& [name, value] : {std::pair{"Mousex", point.x}, std::pair{"Mousey", point.y}}) {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(
            new (std::nothrow) VDataSource_variable(language, uint8_t(1), VString(name), kDSOpt_Convert));
        // The fraction is dropped, so 12.9 is stored as 12. A source that could not be allocated
        // is skipped.
        if (source)
            (void)source->SetLong(int32_t(std::trunc(value)));
    }
}

void VFormObject_Picture::NotifyIfScrolled(const VPoint& inBefore)
{
    // The caller must read the position before its action; the event runs only if the two differ.
    VPictureViewArea* area = GetPictureViewArea();
    if (area != nullptr && !(area->GetScrollPosition() == inBefore))
        (void)CallCycle(kEvent_Scroll);
}

bool VFormObject_Picture::DoFrameMouseDown(const VPoint& inLocal, uint32_t inModifiers, bool inContextual)
{
    VPictureViewArea* area = GetPictureViewArea();
    // Kept from before any handling, to find out at the end whether the press scrolled the
    // picture.
    const VPoint scrolled = area != nullptr ? area->GetScrollPosition() : VPoint{};
    if (inContextual && CanRunContextMenu()) {
        RunContextMenu(inLocal);
    } else if (area != nullptr && GetPictureDrawingMode() == kPictureMode_TruncatedTopLeftOld &&
               CalcMousePosInPicture(inLocal, true).x >= 0) {
        // On the background: the picture follows the mouse until the release.
        fDragger = std::make_unique<VPictureViewAreaDragger>(area);
        fDragger->DoStart(inLocal);
        // The capture brings the later moves and the release here even when the mouse leaves the
        // object. DoMouseUp gives it back.
        if (saisierec* entry = GetZ())
            entry->SetCapture(this);
        _SetMouseXYVariables(inLocal);
    } else {
        (void)VFormFrame_Base::DoFrameMouseDown(inLocal, inModifiers, inContextual);
        _SetMouseXYVariables(inLocal);
    }
    // The click, a double click when it follows the last within the interval.
    const uint32_t now = VTickClock::GetTicks();
    // Presses at ticks 100, 120 and 140 give click, double click, click, because a double click
    // clears fHasClicked and the next press starts a new pair. Both fields are updated before the
    // event runs.
    const bool doubleClick = fHasClicked && now - fLastClickTicks <= kDoubleClickTicks;
    fHasClicked = !doubleClick;
    fLastClickTicks = now;
    if (GetActiveRecord() != nullptr)
        Invoke(doubleClick ? kEvent_DoubleClick : kEvent_Click);
    else
        (void)CallCycle(doubleClick ? kEvent_DoubleClick : kEvent_Click);
    // Comes after the click event, so a scroll made by the object's method is noticed too.
    NotifyIfScrolled(scrolled);
    return true;
}

void VFormObject_Picture::DoMouseMove(const VPoint& inLocal)
{
    // Set before the event, so the method finds the current position in the variables.
    _SetMouseXYVariables(inLocal);
    if (fDragger)
        fDragger->DoMove(inLocal);
    (void)CallCycle(kEvent_MouseMove);
}

void VFormObject_Picture::DoMouseHover(const VPoint& inLocal) { _SetMouseXYVariables(inLocal); }

void VFormObject_Picture::DoMouseUp(const VPoint& inLocal)
{
    saisierec* entry = GetZ();
    // Read before the drag is completed, while the capture is still as the press left it.
    const bool captured = entry != nullptr && entry->GetCapture() == this;
    if (fDragger) {
        // The picture is brought to the release point first, in case the last move event came
        // earlier.
        fDragger->DoMove(inLocal);
        fDragger->DoComplete();
        fDragger.reset();
    }
    _SetMouseXYVariables(inLocal);
    if (captured) {
        // Given back before the event, so the object's method does not run with the mouse still
        // captured. Without the capture there is no mouse-up event.
        entry->SetCapture(nullptr);
        (void)CallCycle(kEvent_MouseUp);
    }
}

bool VFormObject_Picture::DoScrollWheel(double inDeltaX, double inDeltaY)
{
    VPictureViewArea* area = GetPictureViewArea();
    // In the other modes the wheel is refused, so it stays free for whoever handles it next.
    if (area == nullptr || GetPictureDrawingMode() != kPictureMode_TruncatedTopLeft)
        return false;
    const VPoint before = area->GetScrollPosition();
    const bool taken = VFormFrame_Base::DoScrollWheel(inDeltaX, inDeltaY);
    NotifyIfScrolled(before);
    return taken;
}

// ---------------------------------------------------------------------------
// Keys and scrolling

bool VFormObject_Picture::DoFrameKey(const VKeyEvent& inEvent)
{
    switch (inEvent.GetKeyCode()) {
        case 48:   // tab, return, enter and escape stay with the data entry
        case 36:
        case 76:
        case 53:
            // False leaves the key unused here.
            return false;
        case 51:    // backspace
        case 117:   // forward delete
            (void)DoClear();
            // The key counts as used even when DoClear refuses because the object is not
            // enterable.
            return true;
        default:
            break;
    }
    // The other keys go to the viewer in the scrollable mode; no key is
    // typed into a picture.
    VPictureViewArea* area = GetPictureViewArea();
    if (area != nullptr && GetPictureDrawingMode() == kPictureMode_TruncatedTopLeft) {
        const VPoint before = area->GetScrollPosition();
        (void)VFormFrame_Base::DoFrameKey(inEvent);
        NotifyIfScrolled(before);
        Inval(false, true);
    }
    return true;
}

void VFormObject_Picture::GetScrollPosition(int32_t& outVertical, int32_t& outHorizontal) const
{
    // Both stay 0 without a viewer or in a mode that does not scroll.
    outVertical = outHorizontal = 0;
    VPictureViewArea* area = GetPictureViewArea();
    if (area == nullptr || GetPictureDrawingMode() != kPictureMode_TruncatedTopLeft)
        return;
    const VPoint position = area->GetScrollPosition();
    outVertical = int32_t(position.y);
    outHorizontal = int32_t(position.x);
}

void VFormObject_Picture::SetScrollPosition(int32_t inVertical, int32_t inHorizontal, bool inForce)
{
    VPictureViewArea* area = GetPictureViewArea();
    VPictureViewer* viewer = GetViewer();
    if (area == nullptr || viewer == nullptr || GetPictureDrawingMode() != kPictureMode_TruncatedTopLeft)
        return;
    const VPoint position = area->GetScrollPosition();
    const VRect frame = viewer->GetVisibleRect();
    // A negative target keeps that axis where it is, so one axis can be scrolled alone.
    double vertical = inVertical < 0 ? position.y : inVertical;
    double horizontal = inHorizontal < 0 ? position.x : inHorizontal;
    // Unless forced, a target already in view moves nothing. At vertical position 100 with a frame
    // 200 high, 250 lies within 100 to 300 and is ignored, while 350 scrolls, provided the
    // horizontal target is in view too.
    if (!inForce && horizontal >= position.x && horizontal < position.x + frame.width && vertical >= position.y &&
        vertical < position.y + frame.height)
        return;
    // A target beyond the end shows the last part of the picture.
    if (vertical + frame.height > area->GetVirtualHeight())
        vertical = area->GetVirtualHeight() - frame.height;
    if (horizontal + frame.width > area->GetVirtualWidth())
        horizontal = area->GetVirtualWidth() - frame.width;
    area->ScrollTo(horizontal, vertical);
    RequestInval();
}

void VFormObject_Picture::SetScrollBarsMode(int32_t inHorizontal, int32_t inVertical)
{
    // The base class keeps the modes, so a call made before the viewer exists still counts:
    // DoPageOpened reads them from there.
    VFormFrame_Base::SetScrollBarsMode(inHorizontal, inVertical);
    if (VPictureViewArea* area = GetPictureViewArea())
        area->SetPictureScrollbarMode(PictAreaScrollbarMode(inHorizontal), PictAreaScrollbarMode(inVertical), true);
    RequestInval();
}

void VFormObject_Picture::GetScrollBarsVisibility(bool& outHorizontal, bool& outVertical) const
{
    outHorizontal = outVertical = false;
    VPictureViewer* viewer = GetViewer();
    if (viewer == nullptr)
        return;
    // A bar may not exist at all, which is reported like a hidden one.
    outHorizontal = viewer->GetHScrollBar() != nullptr && viewer->GetHScrollBar()->IsVisible();
    outVertical = viewer->GetVScrollBar() != nullptr && viewer->GetVScrollBar()->IsVisible();
}

// ---------------------------------------------------------------------------
// Editing

bool VFormObject_Picture::IsEnterableHere() const
{
    const lienobj* record = GetActiveRecord();
    // No record or no entry attributes means not enterable. Cut, paste and clear ask here before
    // they change anything, and the menu and action states use the same answer.
    if (record == nullptr || record->entryAttributes == nullptr || *record->entryAttributes == nullptr)
        return false;
    if ((*record->entryAttributes)->enterable == 0)
        return false;
    // A field must also be enterable in the data entry that shows it.
    return dynamic_cast<VDataSource_field*>(GetDataSource()) == nullptr || _IsFieldEnterable();
}

// The common end of paste, clear and import. The value is written first and the area is then
// filled from the source, so the screen shows what the source really holds.
void VFormObject_Picture::EditValue(const VPicture& inPicture)
{
    if (VDataSource* source = GetDataSource())
        (void)source->SetVPicture(inPicture);
    ReleaseSVGSettings();
    SetupObject();
    (void)IsDirty(true);
    RequestInval();
    // Counted for DoLoseFocus, and before the event, which runs last so that its method sees the
    // new picture in place.
    ++fModificationCount;
    (void)CallCycle(kEvent_AfterEdit);
}

bool VFormObject_Picture::DoCopy()
{
    VPasteboard& pasteboard = VPasteboard::Get();
    // Emptied first, so older content cannot remain beside the new picture or in its place.
    pasteboard.Clear();
    // An empty picture leaves the pasteboard empty.
    (void)pasteboard.PutPicture(GetValuePicture());
    return true;
}

bool VFormObject_Picture::DoCut()
{
    // Refused before the copy, so a read-only object leaves the pasteboard untouched. True still
    // marks the command as handled.
    if (!IsEnterableHere())
        return true;
    (void)DoCopy();
    // The copy has to come first, since clearing empties the value it reads.
    return DoClear();
}

bool VFormObject_Picture::DoPaste()
{
    if (!IsEnterableHere())
        return true;
    VPicture picture;
    // With no picture on the pasteboard the value is kept and the command still counts as handled.
    if (!VPasteboard::Get().GetPicture(picture))
        return true;
    // Bytes that do not decode are refused before they reach the value.
    VRefPtr<VPictureData> data;
    if (VPictureData::CreateFromPicture(picture, data) != VE_OK || !data)
        return true;
    EditValue(picture);
    return true;
}

bool VFormObject_Picture::DoClear()
{
    if (!IsEnterableHere())
        return true;
    // Clearing is an edit with an empty picture, so it counts and raises the same event as a
    // paste.
    EditValue(VPicture());
    return true;
}

bool VFormObject_Picture::DoImport()
{
    VRefPtr<VFile> file = AdoptRef(GetVPictureFile(nullptr));
    if (!file)
        return false;
    // The whole file is read into memory. One that cannot be opened gives no bytes and is refused
    // below with the value unchanged.
    std::ifstream in(file->GetPath().GetPath().ToStdString(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    VRefPtr<VPictureData> data;
    VPicture picture;
    if (bytes.empty() || VPictureData::Create(bytes.data(), bytes.size(), VString(), data) != VE_OK || !data ||
        data->ToPicture(picture) != VE_OK)
        return false;
    EditValue(picture);
    return true;
}

bool VFormObject_Picture::DoExport()
{
    const VPicture picture = GetValuePicture();
    const VFileKind* kind = nullptr;
    VRefPtr<VFile> file = AdoptRef(PutVPictureFile(nullptr, &kind, &picture));
    // Adopted before any return, so the kind is released on every path, even when no file was
    // chosen.
    VRefPtr<VFileKind> heldKind = AdoptRef(const_cast<VFileKind*>(kind));
    if (!file || picture.IsPictEmpty())
        return false;
    VString extension;
    // The chosen kind decides the encoding; the extension in the file's path is used only when no
    // kind came back.
    if (heldKind)
        heldKind->GetPreferredExtension(extension);
    else
        file->GetPath().GetExtension(extension);
    VRefPtr<VPictureData> data, encoded;
    if (VPictureData::CreateFromPicture(picture, data) != VE_OK || !data ||
        data->Encode(extension, nullptr, encoded) != VE_OK || !encoded)
        return false;
    // Written beside the target, then moved over it: never half a file.
    const std::string path = file->GetPath().GetPath().ToStdString();
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(encoded->GetDataPtr()), std::streamsize(encoded->GetDataSize()));
        if (!out) {
            // Closed by hand here, because the removal happens while the stream object still
            // exists.
            out.close();
            (void)std::remove(temporary.c_str());
            return false;
        }
    }
    // If the move fails, the temporary file is removed and the export reports false.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        (void)std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool VFormObject_Picture::DoTakeFocus()
{
    // Edits are counted for each stay in focus, so the count starts again here.
    fModificationCount = 0;
    return VFormFrame_Base::DoTakeFocus();
}

bool VFormObject_Picture::DoLoseFocus(bool inValidate)
{
    // However many edits were made, one data change is reported: three pastes give three
    // after-edit events and one data change here. The count is cleared before the event, so a
    // nested loss of focus does not report it again.
    if (inValidate && fModificationCount != 0) {
        fModificationCount = 0;
        (void)CallCycle(kEvent_DataChange);
    }
    return VFormFrame_Base::DoLoseFocus(inValidate);
}

// ---------------------------------------------------------------------------
// Context menu and standard actions

bool VFormObject_Picture::IsContextMenuEnable() const
{
    const lienobj* record = GetActiveRecord();
    return record != nullptr && record->contextMenu != 0;
}

void VFormObject_Picture::EnableContextMenu(bool inEnable)
{
    // The setting lives in the record, so without an active one the call has no effect.
    if (lienobj* record = GetActiveRecord())
        record->contextMenu = inEnable ? 1 : 0;
}

void VFormObject_Picture::RunContextMenu(const VPoint& inLocal)
{
    RegisterPictureMenu();
    VContextualMenu menu{VString(kPictureMenuName)};
    const PictureDrawingMode_8Z mode = GetPictureDrawingMode();
    // The format allows numbers 1 to 9 but the table holds seven modes; a mode without an entry
    // gets no check mark.
    for (const auto& command : kModeCommands)
        if (command.fMode == mode)
            menu.AddCheckedItem(VString(command.fCommand));
    const bool empty = GetValuePicture().IsPictEmpty();
    const bool canEdit = IsEnterableHere();
    const bool scrap = VPasteboard::Get().IsPictureAvailable();
    if (empty)
        menu.AddTag(VString("pictNull"));
    if (canEdit)
        menu.AddTag(VString("canEdit"));
    if (!scrap)
        menu.AddTag(VString("NoPictInScrap"));
    // Commands that need a picture are disabled when there is none, and those that change the
    // value when the object is not enterable. Cut and clear are in both lists because they need
    // both conditions.
    for (const char* id : {"cut", "copy", "clear", "export"})
        if (empty)
            menu.AddDisabledItem(VString(id));
    for (const char* id : {"cut", "paste", "clear", "import"})
        if (!canEdit)
            menu.AddDisabledItem(VString(id));
    if (!scrap)
        menu.AddDisabledItem(VString("paste"));
    // The menu opens at the click, in the object's window.
    saisierec* entry = GetZ();
    // Without a window the click's own coordinates are used as they are.
    const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
    // Dismissed without a choice, the menu changes nothing.
    if (!menu.ShowAt(window.IsNull() ? inLocal : window.LocalToGlobal(inLocal), window))
        return;
    const VString chosen = menu.GetSelectedCommandID();
    for (const auto& command : kModeCommands) {
        if (chosen.EqualToString(VString(command.fCommand), true)) {
            SetPictureDrawingMode(command.fMode);
            (void)DoSynchronize(true);
            return;
        }
    }
    const struct {
        const char* fCommand;
        bool (VFormObject_Picture::*fRun)();
    } kEdits[] = {{"cut", &VFormObject_Picture::DoCut},
                  {"copy", &VFormObject_Picture::DoCopy},
                  {"paste", &VFormObject_Picture::DoPaste},
                  {"clear", &VFormObject_Picture::DoClear},
                  {"import", &VFormObject_Picture::DoImport}};
    // These commands share one path, with a redraw after each one even if it was refused. Export
    // stands apart below because it leaves the object as it is.
    for (const auto& edit : kEdits) {
        if (chosen.EqualToString(VString(edit.fCommand), true)) {
            (void)(this->*edit.fRun)();
            (void)DoSynchronize(true);
            return;
        }
    }
    if (chosen.EqualToString(VString("export"), true))
        (void)DoExport();
}

bool VFormObject_Picture::IAH_InvokeAction(const VString& inAction)
{
    // The command's own result is returned. Cut, paste and clear answer true even when the object
    // is not enterable, so the action counts as handled here.
    const VString name = StdActionURL::GetActionName(inAction);
    auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
    if (is("cut"))
        return DoCut();
    if (is("copy"))
        return DoCopy();
    if (is("paste"))
        return DoPaste();
    if (is("clear"))
        return DoClear();
    if (is("undo"))
        return DoUndo();
    if (is("redo"))
        return DoRedo();
    if (is("selectAll"))
        return true;   // nothing to select in a picture, but the action is the object's
    return false;
}

void VFormObject_Picture::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    if (!IsFocused())
        return;
    const bool enterable = IsEnterableHere();
    const bool scrap = VPasteboard::Get().IsPictureAvailable();
    for (auto it = ioActions.Begin(); it != ioActions.End(); ++it) {
        const VString name = StdActionURL::GetActionName(it->second.Action());
        auto is = [&name](const char* inName) { return name.EqualToString(VString(inName), false); };
        // -1 marks an action that is not this object's, whose state is left as it came.
        int32_t enabled = -1;
        if (is("undo") || is("redo") || is("selectAll"))
            enabled = 0;
        else if (is("paste"))
            enabled = enterable && scrap ? 1 : 0;
        else if (is("cut") || is("clear"))
            enabled = enterable ? 1 : 0;
        else if (is("copy"))
            enabled = 1;
        if (enabled >= 0)
            it->second.State().SetEnabled(enabled == 1);
    }
}

I8ZActionHandler* VFormObject_Picture::IAH_GetNextActionHandler() { return dynamic_cast<I8ZActionHandler*>(GetZ()); }
