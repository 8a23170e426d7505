// LayoutEditor: the editor of one binary form in its window. It shows the
// document's current page (page 0 beneath when asked), keeps the view aids
// the user chose (rulers, limits, page lines, markers and their titles, page
// 0, inherited form), reads and writes them with the form for each user
// (a 24-byte record beside the form), and paints the form with its
// limits, objects, selection knobs, rulers and marker lines. The geometry
// (zoom, scrolling, the form-to-screen mapping) is the form editors' shared
// one.
// Thread rule: the task of the form editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/detail/VFormEditorPref.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/layout_jsonform/detail/LayoutEditorGeometry.h"
#include "forms/actions/V8ZActionManager.h"

class CMagneticLines;
class GroupObject;
class EditableObject;
class FieldObject;
class SubformObject;
class VIFFLayoutContent;
struct rform;

namespace ovak {

class IDBResourceStore;
class V8ZDatabase;
class VGraphicContext;
class VEditInPlace;
class VKeyEvent;
class VView;
class VMouseEvent;
class VPreferences;
class VProgressIndicator;
class VFormEditorDialogDelegate;
class VResourceChain;
class VScrap;
class VLayoutEditorTrackerIFF;
class VLayoutEditorTracker_Move;
class VLayoutEditorTracker_Resize;
class VLayoutEditorTracker_Taquet;
class VLayoutEditorTracker_RectangularSel;
class VLayoutEditorTracker_EntryOrder;
class VLayoutEditorTracker_Hand;
class VLayoutEditorTracker_ScrollBar;
struct Event8ZRecord;

// The view settings of one form for one user, as stored beside the form:
// the window's content rectangle (top, left, bottom, right), the ruler unit
// and the view aids, little-endian, 7 reserved bytes at the end.
struct LayoutViewRecord {
    static constexpr size_t kSize = 24;
    Rect window{0, 0, 0, 0};
    uint8_t rulerUnit = 0;
    bool rulers = false, page0 = false, spare = false, markers = false, markerLabels = false, limits = false,
         paper = false, inheritedForm = false;

    std::array<uint8_t, kSize> Encode() const;
    static LayoutViewRecord Decode(const uint8_t* inBytes);
};

class LayoutEditor : public ::ILayoutEditor,
                     public LayoutEditorGeometry,
                     public I8ZActionHandler,
                     public ILayoutFormProperties {
public:
    // Where a form is shown.
    enum Destination : int {
        kDestination_DetailScreen = 1,
        kDestination_ListScreen = 2,
        kDestination_DetailPrinter = 3,
        kDestination_ListPrinter = 4,
    };
    // The ruler units.
    enum : uint8_t { kUnit_Points = 0, kUnit_Centimeters = 1, kUnit_Inches = 2 };
    // Thickness of the rulers: the horizontal one's height, the vertical
    // one's width, in pixels.
    static constexpr int16_t kRulerHeight = 16, kRulerWidth = 40;
    // Margin round the form while its limits are shown.
    static constexpr int16_t kLimitsMargin = 20;

    // The resource type of the view record of a user: the low 24 bits of
    // the user's number under 0x66 (user 0 shares user 1's record).
    static uint32_t ViewRecordType(uint32_t inUserID);

    // The editor of the document (not owned). The view records live in
    // inStore under the form's resource number (no store: none are kept);
    // the preferences are shared by the editors (null: the application's
    // form editor preferences, or the defaults without them).
    LayoutEditor(VIFFLayoutContent* inDocument, IDBResourceStore* inStore, int32_t inResourceID, uint32_t inUserID,
                 VFormEditorPref* inPrefs = nullptr);
    ~LayoutEditor() override;
    LayoutEditor(const LayoutEditor&) = delete;
    LayoutEditor& operator=(const LayoutEditor&) = delete;

    VIFFLayoutContent* GetDocument() const { return fDocument; }
    const VFormEditorPref& GetPreferences() const { return *fPrefs; }

    // ---- View records
    // The current user's record of the form; none when absent or of
    // another size (such a record is removed).
    std::optional<LayoutViewRecord> GetPrefTrav();
    // Writes the current user's record: the window's content rectangle
    // and the document's view settings. False when nothing was written.
    bool SavePrefTrav(const Rect& inWindowRect);

    // The form was read: its view follows the user's record when there is
    // one, else the preferences by destination (markers only for a list
    // form of a table).
    void DoFormLoaded(int inDestination, bool inHasTable);
    int GetDestination() const { return fDestination; }

    // ---- The legacy form record read with the form (282 bytes). A record
    // whose break count reads 24 or more is broken: its page setup and
    // markers are reset (one break, one extra header, lines 240, 15, 200,
    // 220, label margin 100). The repair is made in memory; it is written
    // only when the form is saved unlocked.
    enum class LegacyRecord { kRefused, kSound, kRepaired };
    static LegacyRecord RepairLegacyRecord(const uint8_t* inBytes, size_t inSize, rform& outRecord);
    // Reads the record: a repaired record's markers go into the document.
    // A record shorter than 282 bytes is refused and changes nothing.
    LegacyRecord ApplyLegacyRecord(const uint8_t* inBytes, size_t inSize);
    bool HasPendingRecordRepair() const { return fRepairedRecord != nullptr; }
    // The form is being saved: an unlocked form writes the repaired record
    // through inWrite (the form list's writer). False when nothing was
    // written; the repair stays pending when the form is locked or the
    // write failed.
    bool SaveRepairedRecord(bool inUnlocked, const std::function<bool(rform&)>& inWrite);

    // ---- The edit lock. The form is server-unlocked once its lock was
    // obtained (the lock request answers; without one, as in a local
    // database, it always is), and edit-unlocked unless it is a user form
    // (a nonzero user-form counter) its user has not edited yet. A form
    // that is not both ignores every edit.
    // The lock request: true when the form's lock is obtained (asked of
    // the user with inInteractive).
    using LockRequest = std::function<bool(bool inInteractive)>;
    void SetLockRequest(LockRequest inRequest) { fLockRequest = std::move(inRequest); }
    // Called when a lock newly obtained with revert asks for the saved form
    // again (the form may have changed since it was read).
    void SetRevertToSaved(std::function<void()> inRevert) { fRevertToSaved = std::move(inRevert); }
    // Asks for the lock; true when the form stays locked by another user.
    bool Lock(bool inInteractive, bool inRevert);
    // The user asked to unlock the form for editing: a user form not yet
    // edited becomes edited by its user, then the lock is asked for with
    // revert.
    void LockClicked();
    bool IsServerUnlocked() const { return fServerUnlocked; }
    bool IsEditUnlocked() const { return fEditUnlocked; }
    bool IsUnlocked() const { return fServerUnlocked && fEditUnlocked; }
    // A user form's counter (0: an ordinary form, always edit-unlocked).
    void SetUserFormCounter(uint32_t inCounter)
    {
        fUserFormCounter = inCounter;
        fEditUnlocked = inCounter == 0;
    }
    uint32_t GetUserFormCounter() const { return fUserFormCounter; }
    // The window's lock indicator: 2 not edit-unlocked, 1 not
    // server-unlocked, 0 unlocked.
    int GetLockIndicator() const { return !fEditUnlocked ? 2 : !fServerUnlocked ? 1 : 0; }

    // ---- ILayoutEditor
    double ZoomFactor() const override { return fZoom; }
    void InvalObject(::LayoutObject* inObject, int inMargin) override;
    bool DrawSelection() const override { return fDrawSelection; }
    void FormToScreen(Rect& ioRect) const override { LayoutEditorGeometry::FormToScreen(&ioRect); }
    uint32_t ExtraDescription() const override { return fExtraDescription; }
    bool IsMasterVisible() const override { return fShowPage0; }
    bool LayerVisible(int inLayer) const override;
    // The view's area joins the area waiting to be redrawn.
    void RedrawWindow(const Rect& inViewRect, bool) override { Inval(inViewRect); }
    using LayoutEditorGeometry::FormToScreen;

    // ---- View aids. Each switch is kept in the document's stored view
    // settings and marks the form changed.
    bool AreRulersShown() const { return fRulers; }
    bool AreLimitsShown() const { return fLimits; }
    bool IsPaperShown() const { return fPaper; }
    bool IsPage0Shown() const { return fShowPage0; }
    bool IsInheritedFormShown() const { return fInheritedForm; }
    bool AreMarkersShown() const { return fMarkers; }
    bool AreMarkerLabelsShown() const { return fMarkerLabels; }
    void ShowHidePaper();
    // The margin follows: 20 when shown, 0 when hidden.
    void ShowHideLimits();
    void ShowHideMaster();
    void ShowHideInheritedForm(bool inForceOn);
    // The rulers take room from the content: 16 pixels on top, 40 on the
    // left.
    void ShowHideRulers();
    void ShowHideTaquets();
    // Showing the titles shows the markers.
    void ShowHideLabels();
    // The layer palette (the views of the form's layers) opens over this
    // editor or closes; every editor's menu check follows. True when it is
    // open after.
    bool ShowHideViews();
    // The ruler unit (points, centimetres, inches) stored with the form.
    uint8_t GetRulerUnit() const;
    void DefineRuler(uint8_t inUnit);
    // The unit chosen in the ruler-unit dialog (not undoable).
    void DefineRuler();
    // The badges shown; values above 1023 are refused. Answers the former
    // value.
    uint32_t SetExtraDescription(uint32_t inShown);

    // ---- The view
    // The view's whole rectangle: the rulers, when shown, take their room
    // from it and the rest shows the form.
    void SetViewRect(const VRect& inView);
    const VRect& GetViewRect() const { return fView; }
    // The form's width and height as its limits show them: the size the
    // document computes (VIFFLayoutContent::MakeLimits).
    Rect GetLimits() const;

    // ---- Zoom and scrolling. The scroll bars count steps of 8 pixels:
    // a scroll offset is -8 times its bar's value.
    struct ScrollBarState {
        int32_t value = 0, maximum = 3750, page = 0;
    };
    // The scroll bar parts: a line back or on, a page back or on, the thumb.
    enum : int16_t {
        kPart_LineUp = 20,
        kPart_LineDown = 21,
        kPart_PageUp = 22,
        kPart_PageDown = 23,
        kPart_Thumb = 129,
    };
    // Only the factors of the zoom steps are taken; any other gives 1.
    void ChangeZoomFactor(double inFactor);
    // The next step from the current factor (the last one stays); 1 from a
    // factor that is no step.
    double NextZoomFactor(bool inZoomOut) const;
    const ScrollBarState& GetScrollBar(bool inHorizontal) const { return inHorizontal ? fBarH : fBarV; }
    // The bars' ranges: the largest edge of the objects of every page (at
    // least the form's fixed size) mapped to the screen at the zoom; their
    // page: the content's width and height.
    void ComputeScrollSizes();
    // A press on a part of a bar (the thumb: its value set first with
    // SetScrollBarValue). False when the view did not move.
    bool HandleScroll(bool inHorizontal, int16_t inPart);
    void SetScrollBarValue(bool inHorizontal, int32_t inValue);
    // Scrolls to the offsets (0 or negative); the bars follow.
    void ScrollForm(int16_t inH, int16_t inV);
    // A wheel turn: horizontal with Shift (modifier bit 2) or a horizontal
    // delta, in bar steps. Always taken.
    bool DoScrollWheel(double inDeltaH, double inDeltaV, uint32_t inModifiers);
    // The bars drawn in the view (its window shows them): along its right
    // and bottom edges, kScrollBarSize wide, with a line arrow at each
    // end, the page areas and the thumb. A press on a bar is the bar's.
    static constexpr int16_t kScrollBarSize = 15;
    void SetScrollBarsShown(bool inShown);
    bool AreScrollBarsShown() const { return fScrollBars; }
    // The bar's rectangle in the view (empty when the bars are hidden),
    // and its thumb.
    VRect GetScrollBarRect(bool inHorizontal) const;
    VRect GetScrollThumbRect(bool inHorizontal) const;
    // The part of a bar under a view point (line, page or thumb), 0 for
    // none; outHorizontal says which bar.
    int16_t FindScrollBarPart(Point inViewPoint, bool& outHorizontal) const;
    // The thumb dragged inDelta pixels along its bar from the value
    // inStartValue: the value it stands for.
    int32_t ThumbValue(bool inHorizontal, int32_t inStartValue, int inDelta) const;

    // ---- Painting (view coordinates). Nothing without a context or while
    // it prints.
    void DoPaint(VGraphicContext* ioContext, const VRect& inArea);
    // Draws the chain's objects that meet the area (form coordinates),
    // entering groups, with their visible layers: at the zoom in the view,
    // or with inAtOneToOne into a context whose pixels are form
    // coordinates.
    void DrawObjects(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst,
                     bool inAtOneToOne = false);
    // At a zoom other than 1: the page and the objects that meet the view
    // area drawn at 1:1 in the editors' shared buffer and scaled onto the
    // view. False (nothing drawn) at zoom 1 or when the buffer cannot take
    // the area.
    bool DrawObjectsThroughBuffer(VGraphicContext& ioContext, const VRect& inArea, const Rect& inLimits);
    // The objects of the page the editor shows hear that it opened (page 0
    // with the first), those of the page it left that it closed: objects
    // hosting a live view show it while their page is open.
    void FollowOpenPage();
    // The knobs of the selected objects of the chain.
    void DrawSelectionHandles(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst);
    // The badges of the chain's objects that meet the area, as the kinds
    // shown ask (ExtraDescription): each object's row 12 pixels left of
    // and above its corner, then a list box's badges of its columns,
    // headers and footers. The entry order numbers count the entry order
    // of inMaster (page 0 when shown, else null) before that of inFirst.
    void DrawShields(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inMaster,
                     ::LayoutObject* inFirst);
    // With a single selected object of a link group, every object of its
    // group (itself included) framed in the link colour, and the others
    // with the link badge in their top right corner.
    void DrawLinkGroup(VGraphicContext& ioContext, const Rect& inFormArea, ::LayoutObject* inFirst);
    // What a drag shows: the objects a drop would make, the dotted frame
    // of a move or resize and the marquee.
    void DrawDragFeedback(VGraphicContext& ioContext, const Rect& inFormArea);
    // The rulers with their graduations in the unit and the tracked
    // marker, and the corner where they meet.
    void DrawRulers(VGraphicContext& ioContext, const VRect& inArea);
    // The lines of the form's output-control markers across the content,
    // with their titles when shown.
    void DessLines(VGraphicContext& ioContext);
    // Changes of the output markers, each one undo step that puts the
    // markers and their counts back: marker inIndex of the form's marker
    // table moves to a position, or (a break line or an extra header line
    // only) goes, the lines after it moving up. False when nothing changed.
    bool MoveTaquet(int inIndex, int16_t inPosition);
    bool DeleteTaquet(int inIndex);
    // Adds the next break (inIndex 3 plus the break count, up to 12) or
    // extra header line (13 plus their count, up to 22) at a position.
    bool AddTaquet(int inIndex, int16_t inPosition);
    // The width marker being dragged: its form x, shown on the horizontal
    // ruler and as a line down the content (-1: none, the marker stands
    // at the form's width).
    void SetTrackedTaquet(int16_t inPosition) { fTrackedTaquet = inPosition; }
    int16_t GetWidthMarker() const { return fTrackedTaquet >= 0 ? fTrackedTaquet : GetLimits().right; }

    // ---- Redraw requests: the accumulated area in view coordinates.
    // Repaints a rectangle (form coordinates with inFormCoordinates, else
    // view coordinates) at once: within the view, its left and top moved
    // back to multiples of 8, the scroll bars left out. While a paint
    // holds its context (AttachGraphicContext) the area is painted into a
    // bitmap and copied onto it; otherwise it is asked for as any redraw.
    void UpdateContentInBitMap(const Rect& inRect, bool inFormCoordinates) override;
    // The rectangle with room round it for badges and knobs (in its own
    // coordinates: 12 to the left and the top, 4 below, 20 to the right),
    // through UpdateContentInBitMap with inThroughBitmap, else as a
    // redraw of the view. While the limits are shown and the form's
    // extent changed, the whole content.
    void UpdateContentInBitMapWithMargins(const Rect& inRect, bool inFormCoordinates, bool inThroughBitmap);
    bool HasInvalidArea() const { return fHasInval; }
    Rect TakeInvalidArea();
    // The context of the paint in progress (retained by its caller while
    // attached); none outside a paint.
    void AttachGraphicContext(VGraphicContext* inContext) { fAttachedContext = inContext; }
    void DetachGraphicContext() { fAttachedContext = nullptr; }

    // ---- Tools. 10 the arrow, 20 and 30 the text tools, 180 entry order,
    // 181 zoom, 182 hand; every other tool draws an object.
    using ToolKind = int16_t;
    enum : ToolKind {
        kTool_Arrow = 10,
        kTool_Text = 20,
        kTool_GroupBox = 30,
        kTool_EntryOrder = 180,
        kTool_Zoom = 181,
        kTool_Hand = 182,
    };
    // The kind of object a drawing tool makes, -1 for the other tools.
    static int ObjectKindFromToolKind(ToolKind inTool);
    ToolKind GetCurrentTool() const { return fCurrentTool; }
    // In a window with a tool bar a tool is pinned by its button (the
    // window's permanent button, 0 for none): a request for a tool of
    // another button changes nothing, and a tool of a button other than
    // the pinned one shows in the tool bar. Without a tool bar a pinned
    // tool (SetPinnedTool) is kept the same way by its code. Leaving entry
    // order redraws; entering it deselects everything.
    void SetCurrentTool(ToolKind inTool, uint8_t inUnused = 0);
    void SetPinnedTool(ToolKind inTool) { fPinnedTool = inTool; }

    // ---- Mouse. Events carry their position in view coordinates. The
    // press chooses what takes it: a ruler marker, a knob, an object or
    // the background, by tool and modifiers, and may start one tracker,
    // which owns the drag until the release or the loss of the capture.
    // The legacy modifier word: command 0x100, shift 0x200, caps lock
    // 0x400, option 0x800, control 0x1000 (also for a contextual click).
    static uint16_t LegacyModifiers(uint32_t inModifiers, bool inContextual);
    static Event8ZRecord MakeEvent8ZRecord(const VMouseEvent& inEvent, uint32_t inTicks);
    bool DoMouseDown(const VMouseEvent& inEvent);
    void DoMouseUp(const VMouseEvent& inEvent);
    // The mouse moved (view coordinates) with the keys held; the cursor
    // follows when no tracker runs.
    void DoMouseMove(const Point& inViewPoint, uint32_t inModifiers = 0);
    void DoMouseLeave(const Point& inViewPoint);
    // The capture was lost: a tracker that has not finished is cancelled.
    void DoReleaseCapture();
    // An idle tick while the mouse is held.
    void DoMouseCaptureIdle(const Point& inViewPoint);
    // Makes the tracker (owned from now on) the active one and starts it;
    // false when it refused the press (it is then cancelled and freed).
    bool BeginTracking(const VMouseEvent& inEvent, VLayoutEditorTrackerIFF* inTracker);
    VLayoutEditorTrackerIFF* GetTracker() const { return fTracker.get(); }
    // The capture is refused from now on (a host that cannot grab the
    // mouse): every tracker is cancelled at its press.
    void SetCaptureRefused(bool inRefused) { fCaptureRefused = inRefused; }
    // The cursor style last chosen.
    int GetCursorStyle() const { return fCursorStyle; }
    // The legacy record of the last press: what 1 (2 for a release), when
    // (its ticks), where (view v, h), the legacy modifier word.
    Event8ZRecord GetLastEventRecord() const;
    // A second single click within 1999 ticks and 2 pixels of the last.
    bool _OkEditInPlace(const VMouseEvent& inEvent) const;
    Point ViewToForm(Point inViewPoint) const
    {
        ScreenToForm(&inViewPoint);
        return inViewPoint;
    }
    // The feedback rectangle of a move or resize (form coordinates), and
    // the marquee of a selection or zoom (view coordinates).
    bool IsFeedbackShown() const { return fFeedbackShown; }
    const Rect& GetFeedbackRect() const { return fFeedback; }
    bool IsMagnetismActive() const { return fMagnetismActive; }
    // The guide lines of a magnetic move while they are shown.
    const CMagneticLines* GetGuides() const { return fGuides.get(); }

    // ---- Hit testing (form points, FindPoignee a view point)
    ::LayoutObject* QuelObject(Point inFormPoint, bool inPreferSelected) const;
    ::LayoutObject* QuelObjectDrilled(Point inFormPoint) const;
    ::LayoutObject* QuelObjectValid2Reorder(Point inFormPoint) const;
    int16_t FindPoignee(Point inViewPoint, ::LayoutObject** outObject) const;
    // The marker whose title, as last painted, lies under the view point
    // (markers and titles shown); -1 for none.
    int FindMarkerLabel(Point inViewPoint) const;

    // ---- Selection
    void SelectObject(::LayoutObject* inObject);
    void DeselectObjects(::LayoutObject* inExcept = nullptr);
    bool SelectSameObject(::LayoutObject* inObject);
    int CountSelectedObjects() const;
    void MoveObjects(int16_t inDH, int16_t inDV);

    // ---- Layout building: at most one object of the page builds its own
    // parts (a list box its columns, headers and footers). A click on a
    // selected object that accepts it starts it at the press; the object
    // then takes the presses on it; a press elsewhere finishes it.
    void BeginLayoutBuilding(::LayoutObject* inObject, Point inFormPoint);
    // Finishes inObject's building, or the page's object being built.
    void FinishLayoutBuilding(::LayoutObject* inObject = nullptr);
    ::LayoutObject* GetBuiltObject() const;

    // ---- Tracker steps (called by the trackers)
    bool TrackMove_DoMouseDown(VLayoutEditorTracker_Move* ioTracker);
    void TrackMove_DoTrackBegin(VLayoutEditorTracker_Move* ioTracker);
    void TrackMove_DoMouseMove(VLayoutEditorTracker_Move* ioTracker, Point inPoint, bool inFromIdle);
    void TrackMove_DoMouseUp(VLayoutEditorTracker_Move* ioTracker);
    void TrackMove_DoCancelTracking(VLayoutEditorTracker_Move* ioTracker);
    bool TrackResize_DoMouseDown(VLayoutEditorTracker_Resize* ioTracker);
    void TrackResize_DoTrackBegin(VLayoutEditorTracker_Resize* ioTracker);
    void TrackResize_DoMouseMove(VLayoutEditorTracker_Resize* ioTracker, Point inPoint, bool inFromIdle);
    void TrackResize_DoMouseUp(VLayoutEditorTracker_Resize* ioTracker);
    void TrackResize_DoCancelTracking(VLayoutEditorTracker_Resize* ioTracker);
    bool TrackTaquet_DoMouseDown(VLayoutEditorTracker_Taquet* ioTracker);
    void TrackTaquet_DoMouseMove(VLayoutEditorTracker_Taquet* ioTracker, Point inPoint, bool inFromIdle);
    void TrackTaquet_DoMouseUp(VLayoutEditorTracker_Taquet* ioTracker);
    void TrackTaquet_DoCancelTracking(VLayoutEditorTracker_Taquet* ioTracker);
    bool TrackEntryOrder_DoMouseDown(VLayoutEditorTracker_EntryOrder* ioTracker);
    void TrackEntryOrder_DoMouseMove(VLayoutEditorTracker_EntryOrder* ioTracker, Point inPoint, bool inFromIdle);
    void TrackEntryOrder_DoMouseUp(VLayoutEditorTracker_EntryOrder* ioTracker);
    // Puts the objects in reading order (the document's TriZone): the
    // selected ones of the page, or every page. True when the order
    // changed (without inApply, would change: nothing moves).
    bool TriZone(bool inSelectedOnly, bool inApply = true);
    // The auto-scroll pattern of the trackers: a point past the content's
    // bottom or right edge is brought back to it and scrolls a line down;
    // one before its top or left edge is brought back too and scrolls a
    // line up when the view is scrolled that way (or always, with
    // inUpAtTheEdge). 0 for an axis that does not scroll.
    void _AutoScrollParts(Point& ioPoint, bool inUpAtTheEdge, int16_t& outPartV, int16_t& outPartH) const;
    bool RectangularSel_DoMouseDown(VLayoutEditorTracker_RectangularSel* ioTracker);
    void RectangularSel_DoMouseMove(VLayoutEditorTracker_RectangularSel* ioTracker, Point inPoint, bool inFromIdle);
    void RectangularSel_DoMouseUp(VLayoutEditorTracker_RectangularSel* ioTracker);
    void RectangularSel_DoCancelTracking(VLayoutEditorTracker_RectangularSel* ioTracker);
    void TrackZoom_DoMouseUp(VLayoutEditorTracker_RectangularSel* ioTracker);
    bool TrackScrollBar_DoMouseDown(VLayoutEditorTracker_ScrollBar* ioTracker);
    void TrackScrollBar_DoMouseMove(VLayoutEditorTracker_ScrollBar* ioTracker, Point inPoint);
    void TrackScrollBar_DoMouseCaptureIdle(VLayoutEditorTracker_ScrollBar* ioTracker, Point inPoint);
    bool TrackHand_DoMouseDown(VLayoutEditorTracker_Hand* ioTracker);
    void TrackHand_DoMouseMove(VLayoutEditorTracker_Hand* ioTracker, Point inPoint);
    // A marker press: inIndex of the form's markers, or the width marker.
    void TrackTaquet(int inIndex, const VMouseEvent& inEvent, bool inWidthMarker);

    // ---- Printing: the layout on sheets of the print dialog's page, row
    // by row and left to right, each headed by the window's title, the
    // sheet number and the date; the sheets printed (0: none, the dialog
    // cancelled).
    int PrintLayout();

    // ---- Entry-order arrows (drawn while the entry-order tool is
    // current): the next object of the chain after inObject (inObject
    // itself with inIncludeObject) that takes part in the entry order; an
    // arrow from each such object of the chain to the next, the head half
    // way and a dot at its start; the arrow of a drag from the press to the
    // mouse, its head at the mouse.
    static ::LayoutObject* TriZoneSuivant(::LayoutObject* inObject, bool inIncludeObject);
    void DessAllFleche(VGraphicContext& ioContext, ::LayoutObject* inFirst);
    void DessXFleche(VGraphicContext& ioContext, ::LayoutObject* inObject);
    void DrawTrackedFleche(VGraphicContext& ioContext);

    // ---- Keys: arrows move the selection (with Command resize it) by 1,
    // or g_stepGrid with Shift, as one undo step (8 move, 7 resize);
    // Backspace and Delete delete it; Escape cancels a drag. False when
    // the key is left to the window.
    // inEvent carries the key codes of the editor (8 Backspace, 27 Escape,
    // 32 Space, 33 and 34 Page Up and Down, 35 End, 36 Home, 37 to 40 the
    // arrows left, up, right, down, 43 Enter, 46 Delete); inPlatformEvent,
    // when given, is the key as the window had it, for a text typed in
    // place.
    bool DoKey(const VKeyEvent& inEvent, const VKeyEvent* inPlatformEvent = nullptr);
    // The editor's code of a key of the window (0: none of its keys).
    static uint16_t ToolboxKeyCode(const VKeyEvent& inPlatformEvent);
    void KeyMoveResize(int16_t inDH, int16_t inDV, const VKeyEvent& inEvent);
    // The Undo (Redo) item's text: string 4 (3) of list 804, then a blank
    // and the action's own string (its number + 4, or its text).
    VString GetUndoTitle(bool inRedo) const;

    // ---- Clipboard (null scrap: the public one)
    bool DoCopy(VScrap* ioScrap, bool inSelectedOnly = true);
    bool DoCut(VScrap* ioScrap);
    bool DoPaste(VScrap* ioScrap);
    bool DoClear();
    void DoSelectAll();
    bool CanPaste(const VScrap* inScrap) const;
    // A picture object for the pasteboard's picture or picture reference,
    // of its best size at the origin, not in the document; null when the
    // pasteboard holds neither. A file or library reference of the
    // document's database makes a library picture object that names it;
    // anything else a static picture holding the picture.
    ::LayoutObject* CreatePictObjFromScrap(const VScrap& inScrap);
    // The enclosing rectangle of the selected objects of the chain, grown
    // into ioRect.
    static void CalcEnclosingRect(::LayoutObject* inFirst, Rect& ioRect);

    // ---- Drag and drop (view points). What a drop makes, in this order:
    // the objects of another form (never of this very one), a field
    // object for each dragged field stacked 10 apart, a picture or a text
    // centred on the point. An object under the mouse that takes the drag
    // (a static text, a group box) takes the drop instead.
    bool DoCanAcceptDrag(const VScrap* inDrag) const;
    void DoDragEnter(Point inViewPoint, const VScrap& inDrag);
    void DoDragOver(Point inViewPoint, const VScrap& inDrag);
    void DoDragLeave();
    // The drop; true when it changed the form (one undo step).
    bool DoReceiveDrag(Point inViewPoint, const VScrap& inDrag);
    // Builds the objects the drop would make (inPreview: while dragging);
    // false when they exist already, the form is locked or nothing fits.
    bool CreateDroppedObjects(Point inViewPoint, const VScrap* inDrag, bool inPreview);
    // Moves the dragged objects to the point (their first one's top left,
    // or its centre with inCenter); true when they moved.
    bool MoveDraggedObjects(Point inViewPoint, bool inCenter);
    ::LayoutObject* GetDraggedObjects() const { return fDragged; }
    ::LayoutObject* GetDropTarget() const { return fDropTarget; }
    // A drop changed the form: the window is asked for its outside call,
    // where it brings its tool bar, the properties and the menus up to
    // date and clears the request.
    void SetNeedsUpdatateAfterDrop(bool inNeeds);
    bool NeedsUpdateAfterDrop() const { return fNeedsUpdateAfterDrop; }
    // The form's dirty state may have changed: the window is asked for its
    // outside call, where its mark of unsaved changes follows the document.
    void SetNeedsWindowDirtyStateUpdate(bool inNeeds);
    bool NeedsWindowDirtyStateUpdate() const { return fNeedsWindowDirtyStateUpdate; }

    // ---- Text in place: a static text or a group box shows its text in a
    // text view over itself while it is typed; closing the edit gives the
    // object the text as one undo step (when it changed).
    static bool IsInPlaceEditable(const ::LayoutObject* inObject);
    // The topmost object under the point decides: it, when it can be
    // edited in place.
    ::LayoutObject* QuelObjectEditable(Point inFormPoint) const;
    void EnterEdit(::LayoutObject* inObject, bool inSelectAll);
    void CloseEdit(bool inUpdateProperties);
    // Enter on a single selected text: the text tool and its edit.
    bool TryToEditText();
    ::LayoutObject* GetEditObject() const { return fEditObject; }
    VEditInPlace* GetEditView() const { return fEditView; }
    bool Mouse_InEditInplace(Point inViewPoint) const;
    // A click while editing: true when the text view took it (a
    // contextual click offers the form's fields, inserted as "<name>").
    bool HandleMouseDown_InEditInplace(const VMouseEvent& inEvent);
    // The view the text view shows in (none: it stands alone, as in
    // tests of the editor).
    void SetHostView(VView* inView) { fHostView = inView; }

    // ---- Commands. Application commands come by their four-character
    // codes: the window's entry sets an update-properties flag the command
    // may clear ("SAVE" does) and answers whether the command was taken.
    // A locked form refuses its editing commands; "CUT " copies there and
    // "PAST", "UNDO" and "REDO" beep.
    bool Handle8ZCommand(uint32_t inCode, int inValue, int inExtra);
    bool Handle8ZCommand(uint32_t inCode, uint8_t* ioUpdateProperties, int inValue, int inExtra);
    // A context-menu item id: the command it names; an id naming none is
    // taken and does nothing.
    bool HandleMenuCommandID(const VString& inItemID, uint8_t* ioUpdateProperties);
    // The display pop-up: bit 0 limits, 1 rulers, 2 paper, 3 inherited
    // form, 4 page 0, 5 markers, each the state wanted.
    void HandleViewMenu(int inMask);
    // Undo (true) or redo the last step; the text typed in place has its
    // own.
    void DoUndo(bool inUndo);
    // Opens (inShow) or closes the form's property list; it shows the
    // selected objects' properties and follows every change of the form.
    void ShowProperties(bool inShow);
    // The open property list (null: none).
    LayoutPropertyList* GetPropertyList() const { return fPropertyList.get(); }
    // The open list reads the selection and the form again (its window
    // follows).
    void UpdatePropertyList(bool inRebuild) override;
    // A value edited in the property list: one undo step, refused (beep)
    // on a locked form or for a property the selection lacks.
    bool SetPropertyValue(::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand& inValue);

    // ---- The form's own properties, shown while nothing is selected: the
    // markers (60 to 83), the window title (101), the size anchor (150),
    // the size rules (151 to 154), the window's sizing and limits (155 to 160), the window
    // sizing switch (163), the kept geometry (168) and the form events
    // (355 to 415). Each change is one undo step named after the property.
    int CanHandleFormProperty(::LayoutObject::ObjectProperty inID) const override;
    bool GetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) const override;
    bool SetFormProperty(::LayoutObject::ObjectProperty inID, VJSONLayoutCommand* ioCommand) override;
    // The size anchor's row (150): automatic size, fixed size, then the
    // names of the form's objects.
    std::vector<VString> GetFormChoices(::LayoutObject::ObjectProperty inID) const override;
    // A marker typed in the list (60 to 83): a null value removes a break
    // or an extra header (never the body, first header or footer, nor the
    // only break); a number within the marker's neighbours moves it, or
    // adds the next break or extra header. Refused (a beep, the command
    // showing the marker again, nothing recorded) otherwise.
    bool SetTaquetFromPL(VJSONLayoutCommand* ioCommand, ::LayoutObject::ObjectProperty inID);
    // An event of the form on (command value 1) or off; with inAllEvents
    // (the Command key held) on sets every event the form offers, off
    // clears them all.
    bool SetMethodFlags(::LayoutObject::ObjectProperty inID, const VJSONLayoutCommand* inCommand, bool inAllEvents);
    // While the limits show: computed again, and the view follows a
    // change.
    void UpdateLimits();

    // ---- The colour and font panels. The property list tells the row
    // the user is on (-1: none); a colour picked in a panel goes, with one
    // object selected, to that row when it is a colour the object has, else
    // to its text colour (236), fill (222) or line colour (224), whichever
    // it has first. Each is one undo step of the form named after its row.
    void ProplistCurrentPropChanged(::LayoutObject::ObjectProperty inProperty) { fCurrentProperty = inProperty; }
    ::LayoutObject::ObjectProperty GetCurrentProperty() const;
    bool DoICPD_ChangeColor(const VColor& inColor);
    // The font panel's text colour (236) and background colour (222, for
    // an object with a font).
    bool DoIFPD_ChangeForeColor(const VColor& inColor);
    bool DoIFPD_ChangeDocumentBackColor(const VColor& inColor);
    // The colour panel shows the selected object's colour of the current
    // row, or of its first colour row.
    void UpdateSystemPicker();
    // The colour of the selected object the panel shows (that row's, or its
    // first colour's); false when one object is not selected or the colour
    // is automatic.
    bool GetSelectionColor(VColor& outColor) const;
    // A colour from a panel given to the selection's property, one undo
    // step named after the property's row.
    bool ApplyPanelColor(::LayoutObject::ObjectProperty inID, const VColor& inColor);
    // The form belongs to a table (else it is a project form).
    bool IsTableForm() const { return fHasTable; }
    // A binary form's methods open in no editor here: these only beep on
    // a locked form where a method would be asked for.
    void EditScript(::LayoutObject* inObject) override;
    void EditFormMethod() {}
    // Removes the selected objects' methods (asked first with inAsk).
    void ClearScripts(bool inAsk);
    // The selection's arrangement as one undo step (8): each axis a mode
    // (0 none, 1 low edges, 2 centres, 3 high edges, 4 equal gaps) and a
    // distribution flag; a reference object name (null: none) aligns on
    // that object instead of the selection's extent.
    void AlignObjects(int16_t inHMode, bool inHDistribute, const VString* inHRef, int16_t inVMode, bool inVDistribute,
                      const VString* inVRef);
    // Grouping and order, refused with a beep when the selection does not
    // allow them.
    ::GroupObject* Group();
    void UnGroup();
    int32_t Link();
    void UnLink();
    void MoveToFront();
    void MoveToBack();
    void UpOneLevel();
    void BackOneLevel();
    // Pages: a page number (-1 asks for it; past the last page the last
    // one, negative page 1), a step from the current page (1000: a new
    // page after the last one), a page inserted at the current one (the
    // document's result code), the current page deleted after asking.
    void GotoPage(int16_t inPage, bool inWithUndo);
    void ChangePage(int16_t inStep);
    int32_t InsertPage();
    void DeletePage();
    void DeletePage(int16_t inPage, bool inWithUndo);
    // The application's go-to-page menu (the submenu of its item
    // "GotoPage"): items "GotoPage0" to "GotoPage" + inLast titled by their
    // number, the current page checked. Nothing without such a menu.
    static void UpdatePagesMenu(int16_t inCurrent, int16_t inLast);
    // The pop-up of pages ("LayoutEditorPagesMenu", items "page" + n) at a
    // view point: the page chosen, the current page when none was.
    int16_t ContextualMenuSelectPage(const VPoint& inWhere);
    // The window the editor shows in, for saving and whether it holds the
    // keyboard focus (none: the editor alone). With a tool bar: the button
    // and index within it of a tool (false: no button has it), the tool
    // bar showing a tool chosen (button, index), a tool chosen by its key
    // (the character, whether to step to the button's next tool; true when
    // the key was taken, a key without a tool beeps).
    struct WindowHooks {
        std::function<bool()> fSave;
        std::function<bool()> fHoldsFocus;
        std::function<VString()> fTitle;
        std::function<bool(ToolKind, int16_t&, int16_t&)> fToolToButton;
        std::function<void(int16_t, int16_t)> fToolChosen;
        std::function<bool(char, bool)> fToolFromKey;
        // A drag of the pasteboard's content leaving the window starts at
        // that point of the view (without a host view of its own).
        std::function<void(const VScrap&, Point)> fStartDrag;
    };
    void SetWindowHooks(WindowHooks inHooks) { fWindow = std::move(inHooks); }
    // The window the editor shows in (null: the editor alone): its tool
    // bar's pinned button (0: none pinned), and its dialog, which the
    // requests of outside calls go to.
    void SetDialogDelegate(VFormEditorDialogDelegate* inWindow) { fDialogDelegate = inWindow; }
    VFormEditorDialogDelegate* GetDialogDelegate() const { return fDialogDelegate; }
    // Only the editor of the Design-mode window sets the application's
    // menus (a user form's editor leaves them alone).
    void SetDesignModeEditor(bool inOn) { fDesignMode = inOn; }

    // The selected objects' appearance (their border style), one undo
    // step (24); nothing on a locked form or when none would change.
    void ChangeAppearance(int16_t inAppearance);
    // A contextual click: the form's menu with nothing selected, the
    // objects' menu over a selection, and the chosen item carried out.
    // False (nothing shown) for any other click.
    bool HandleRightClick(const VMouseEvent& inEvent, bool inUnused);
    // The automatic action of the selected variable objects that can have
    // one (a legacy action code, 0 none), one undo step; nothing on a
    // locked form or when none would change.
    void SetActionOfSelection(int inCode);
    // The field of a field object, by number in its table (the form's for
    // table 0), one undo step.
    void SetFieldOfObject(::FieldObject& ioField, int16_t inField);
    // Opens the form a subform shows (its list form unless inDetail, or
    // when it has none) in a binary form editor; false when it cannot.
    bool EditSubform(const ::SubformObject& inSubform, bool inDetail);
    // The subforms of page 0 and of the current page load their inner form
    // again when its stored form changed, and are redrawn (at the window's
    // activation, and at most once a second while it is idle).
    void UpdateSubforms();
    // The colour panel, opened on the selected object's colour of that
    // property (0: its first colour): what the user picks there goes to
    // the selection through the form's window.
    void ShowColorPanel(::LayoutObject::ObjectProperty inID);
    // The choice list of an object that takes one, by its number in the
    // form's database (-1: none), one undo step; nothing on a locked form,
    // for a number the database has no list of, or when it would not
    // change.
    bool SetChoiceListOfObject(::EditableObject& ioObject, int16_t inList);
    // The default values of the first selected variable object (into
    // groups; no plug-in area), one a line in the "Dflt Strings" dialog;
    // accepted with other values, one undo step. False when nothing
    // changed (no such object, a locked form, cancelled).
    bool EditDfltArray();
    using ::ILayoutEditor::EditDfltArray;
    // The picture an object shows from the picture library of the form's
    // database: a library picture's number, else the library picture the
    // third item of its format names; -1 when it shows none.
    static int32_t LibraryPictureOf(const ::LayoutObject& inObject);
    // Opens the object's library picture where the design environment
    // edits it; a beep when there is none or nothing opens it.
    bool EditPicture(const ::LayoutObject& inObject);
    // What opens a picture of a database's picture library for editing
    // (true when it opened); none installed: nothing opens.
    using PictureOpener = bool (*)(V8ZDatabase* inDatabase, int32_t inPicture);
    static void SetPictureOpener(PictureOpener inOpener) { sPictureOpener = inOpener; }

    // ---- Standard actions: the eight edit actions ("undo", "redo",
    // "copy", "cut", "paste", "duplicate", "clear", "selectAll"), as their
    // commands do them; the states follow the selection and the text typed
    // in place.
    bool IAH_InvokeAction(const VString& inAction) override;
    void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions) override;

    // ---- Object templates: kept in the application's preferences, which
    // the application names at start-up with the way to write them out.
    static void SetTemplateStore(VPreferences* inPreferences, std::function<bool()> inFlush);
    // The application's resource files, where the built-in templates are
    // looked for last (none: no function, or it gives null).
    static void SetTemplateResources(std::function<const VResourceChain*()> inChain);
    // Reads the templates once per process (the first window of a binary
    // form); true when there are templates.
    static bool InitObjectTemplate();
    // The template bytes: the preferences' when they hold some (0, or -2
    // when they are not base64: no other source is asked then), else the
    // form "DEFAULT_OBJECTS" of the built-in dialogs' component "runtime"
    // (the read's error; -2 without that component), else the resource
    // "FOpt" 1001 of the application's resources (0). -1 without
    // preferences. outBytes is empty when no source gave a template.
    static int32_t GetObjectsTemplate(std::vector<uint8_t>& outBytes);
    // Stores the current templates and writes the preferences out at once;
    // 0, -1 without preferences, -2 when they could not be stored.
    static int32_t SetObjectsTemplate();

    // ---- Layers (0 to 9; others change nothing), with no undo step: the
    // selected objects of a layer deselected, the selection sent to a
    // layer, every object of a layer selected, the layer new objects go to.
    void DeselectObjectsInLayer(uint8_t inLayer);
    void SendSelectionToLayer(int inLayer);
    void SelectAllInLayer(int inLayer);
    void SetActiveLayer(int inLayer);
    // The layer palette's boxes were changed: the form takes them over.
    void LayerPaletteChanged();
    // The object takes the size its content proposes, keeping its top-left
    // corner, as one undo step (7); nothing on a locked form or when the
    // size is already that one.
    void AutoResizeObject(::LayoutObject* inObject);

    // The whole form scaled by a percentage (the scale dialog, or the
    // ratio given), positions and sizes of every page's objects (pictures
    // keep their size unless inPicturesToo) and the footer, header, body
    // and break markers, one undo step (6); coordinates stay within 0 to
    // 32767. False when the dialog was cancelled or the form is locked.
    bool DoScale();
    // Numbers the variable names of the selected objects that have one
    // (groups not entered) through the rename-variables dialog, as one undo
    // step; true when the dialog was shown.
    bool RenameVariables();
    bool ScaleForm(int32_t inPercent, bool inPicturesToo);

    // The line-width dialog ("ChooseLineSize"), starting at the width given
    // when it lies from 1 to 33, else at 1: the width chosen, -1000 when
    // cancelled.
    static int16_t ChoosePenSize(int16_t inCurrent);

    // ---- Copies in rows and columns (one undo step: 9, 18 from a
    // matrix). The grid comes from the duplicate-many dialog, or (with
    // inFromMatrix) from the settings a selected matrix gave, its matrix
    // objects not copied. Past 100 copies the user confirms and a progress
    // window may stop it: a stopped duplication leaves nothing behind.
    void DuplicateMany(bool inFromMatrix);
    // One copy of inOriginal for the cell (column, row, from 1; cell 1, 1
    // is the original), moved by the offsets, numbered with the cell's
    // number in row or column order; false when it could not be made.
    bool DuplicateCell(int16_t inColumn, int16_t inRow, int16_t inRows, int16_t inColumns, int16_t inDH, int16_t inDV,
                       bool inColumnOrder, bool inNumbering, ::LayoutObject* inOriginal);
    // The other selected objects copied into each cell of the first
    // selected matrix (numbered column by column with Shift).
    void DuplicateOnMatrix();
    // What makes the progress window of a long duplication (null: the
    // standard progress of the application).
    using ProgressMaker = VProgressIndicator* (*)();
    static void SetProgressMaker(ProgressMaker inMaker) { sProgressMaker = inMaker; }

    // ---- Menu state: which application commands can run on the
    // selection, their check marks and the undo and redo titles.
    struct MenuStatus {
        uint32_t stamp = 0;
        bool copy = false, cut = false, group = false, ungroup = false, hasObjects = false, dirty = false,
             moveFront = false, moveBack = false, align = false, distribute = false, duplicate = false,
             duplicateOnMatrix = false, duplicateMany = false, editMethod = false, clearMethods = false,
             renameVariables = false, link = false, unlink = false, canResize = false;
        // Computes the flags from the selection of the chain (nothing when
        // already computed for the stamp); a locked form keeps only copy,
        // can resize, has objects, dirty, link and unlink.
        void Recompute(uint32_t inStamp, ::LayoutObject* inFirst, const LayoutEditor& inEditor);
    };
    const MenuStatus& GetMenuStatus() const { return fMenuStatus; }
    void UpdateMenusAndTools();
    void UpdateMenuEdit();
    void UpdateMenuUndoRedo();
    void RestoreUndoRedoMenus() {}

    // Class-wide settings loaded with the preferences: read by the first
    // editor and after each change of the preferences.
    static void FollowPreferences(const VFormEditorPref& inPrefs);
    static int16_t g_stepGrid;
    static bool g_magneticGrid;
    static bool g_allowAutoScroll;

private:
    void _MouseDown(const VMouseEvent& inEvent, const Event8ZRecord& inRecord);
    void _TrackArrow(const VMouseEvent& inEvent);
    bool Deplace(const VMouseEvent& inEvent, ::LayoutObject* inObject, bool inWasSelected);
    void RectangularSel(const VMouseEvent& inEvent);
    void EndTracking();
    bool Beep() const;
    void MoveObjectBy(::LayoutObject* ioObject, int16_t inDH, int16_t inDV);
    void RedrawContent();
    void DeleteDragged();
    // Whether every selected object (into groups) may have its geometry
    // edited in a user form (with inUserObjectsToo, the user's own too).
    bool SelectionGeometryEditable(bool inUserObjectsToo) const;
    // True when a selected object of the current page (groups entered) is a
    // member of a group: a shift-click then starts a new selection.
    bool SelContainsGroupedObjects() const;
    bool _TrackText(const VMouseEvent& inEvent);
    static ProgressMaker sProgressMaker;
    static PictureOpener sPictureOpener;
    // The packed original the copies of a duplication are read from.
    std::vector<uint8_t> fDupBytes;
    ::LayoutObject* fDupBytesOf = nullptr;
    void Inval(const Rect& inViewRect);
    void ApplyStoredSwitches();
    void StoreSwitches();
    void Changed();
    void LayoutViewParts();
    void ViewMoved();

    // Commands and menu state.
    WindowHooks fWindow;
    bool fDesignMode = true;
    uint32_t fMenuStamp = 0;
    MenuStatus fMenuStatus;
    VIFFLayoutContent* fDocument;
    std::unique_ptr<LayoutPropertyList> fPropertyList;
    IDBResourceStore* fStore;
    int32_t fResourceID;
    uint32_t fUserID;
    VRefPtr<VFormEditorPref> fPrefs;
    int fDestination = kDestination_DetailScreen;
    bool fHasTable = false;
    ::LayoutObject::ObjectProperty fCurrentProperty = -1;
    bool fRulers = false, fLimits = false, fPaper = false, fShowPage0 = false, fInheritedForm = false, fMarkers = false,
         fMarkerLabels = false, fSpare = false;
    bool fDrawSelection = true;
    bool fScrollBars = false;
    bool fServerUnlocked = true, fEditUnlocked = true;
    uint32_t fUserFormCounter = 0;
    LockRequest fLockRequest;
    std::function<void()> fRevertToSaved;
    uint32_t fExtraDescription = 1;
    int16_t fTrackedTaquet = -1;
    VRect fView;
    ScrollBarState fBarH, fBarV;
    Rect fLastLimits{0, 0, 0, 0};
    std::unique_ptr<rform> fRepairedRecord;
    bool fHasInval = false;
    // The page whose objects heard it open (-1: none yet).
    int16_t fOpenPage = -1;
    Rect fInval{0, 0, 0, 0};
    VGraphicContext* fAttachedContext = nullptr;
    // Mouse state.
    ToolKind fCurrentTool = kTool_Arrow;
    ToolKind fPinnedTool = 0;
    std::unique_ptr<VLayoutEditorTrackerIFF> fTracker;
    bool fCaptureRefused = false;
    int fCursorStyle = 0;
    uint16_t fLastWhat = 0, fLastModifiers = 0;
    uint32_t fLastWhen = 0;
    Point fLastWhere{0, 0};
    uint32_t fLastClickTime = 0;
    VPoint fLastClickWhere;
    bool fFeedbackShown = false;
    Rect fFeedback{0, 0, 0, 0};
    bool fMagnetismActive = false;
    std::unique_ptr<CMagneticLines> fGuides;
    // Drag and drop state: the objects a drop would make (not in the
    // document), the object under the mouse that took the drag.
    ::LayoutObject* fDragged = nullptr;
    ::LayoutObject* fDropTarget = nullptr;
    bool fNeedsUpdateAfterDrop = false;
    bool fNeedsWindowDirtyStateUpdate = false;
    VFormEditorDialogDelegate* fDialogDelegate = nullptr;
    // Text in place: the object, its text view (owned by the host view
    // when there is one, else by the editor).
    ::LayoutObject* fEditObject = nullptr;
    VEditInPlace* fEditView = nullptr;
    std::unique_ptr<VEditInPlace> fOwnEditView;
    VView* fHostView = nullptr;
    ::LayoutObject* fMouseOwner = nullptr;
    // The marker titles as last painted (view coordinates; empty: none).
    std::array<Rect, 23> fLabelRects{};
};

}   // namespace ovak
