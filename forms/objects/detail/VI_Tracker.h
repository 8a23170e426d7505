// VI_Tracker: follows one click on one control from mouse down to mouse
// up. It shows the pressed look while the mouse is inside and the released
// look when it leaves, repeats the steps of steppers and scroll bars while
// the button is held, turns a long press into a long click, and leaves in
// its drawing description (VIObj) what the click did: the draw state, the
// value, the tracking result (0 nothing, 1 clicked, 2 the pop-up arrow of
// a bevel button), the result word (1 when the click counts) and the click
// kind (1 single, 2 double). The form object reads them at mouse up.
// One subclass per family of controls supplies the reactions; NewTracker
// picks the class from the kind the control's drawing description takes.
// Times are tick counts (1/60 s) of the tick clock; differences are taken
// modulo 2^32 so that a clock that wraps round fires nothing early.
// Thread rule: used on the thread that dispatches the form's mouse events;
// one count is held by the form object while the mouse is down.
#pragma once

#include <cstdint>
#include <memory>

#include "forms/drawing/VIObj.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

class GCVI_Handler;
class V8ZPictureProxy;
class VDBLanguageContext;
namespace ovak {
class V8ZDatabase;
}
class VFormObject;
class VFormObject_runtime;
class VFormContext;
class VI_ThermoRulerInfoBlock;
class VI_ScrollBarInfoBlock;

class VI_Tracker : public ovak::VObject, public ovak::IRefCountable {
public:
    // Builds the description from the object (null: an empty description
    // without form object, so nothing can be captured).
    explicit VI_Tracker(VFormObject* inObject);
    ~VI_Tracker() override;
    VI_Tracker(const VI_Tracker&) = delete;
    VI_Tracker& operator=(const VI_Tracker&) = delete;

    // The tracker of the object's look handler, or null when its control
    // is not tracked.
    static VI_Tracker* NewTracker(VFormObject* inObject);

    // Starts following a click at inPoint (local coordinates); inClickKind
    // 2 for a double click, else 1. True while tracking goes on.
    bool Track_Begin(const Point& inPoint, short inClickKind, bool inSecondaryButton);
    // One step: the mouse moved, entered or left.
    void HandleMouseMove(const Point& inPoint);
    // The mouse is captured and did not move.
    void HandleMouseCaptureIdle(const Point& inPoint) { HandleMouseMove(inPoint); }
    // Whether the press has become a long click (only while armed).
    bool TestLongClick(const Point& inPoint);
    // A keyboard shortcut: the families that react to one simulate a click.
    void ShortCut() { DoShortCut(); }

    bool CaptureMouse();
    void ReleaseCapture();
    // Redraws the object (radio buttons and check boxes animate).
    void Inval();

    VIObj& GetVIObj() { return *fObj; }
    const VIObj& GetVIObj() const { return *fObj; }
    GCVI_Handler* GetHandler() const { return fHandler; }
    bool IsDone() const { return fDone; }
    bool IsEnded() const { return fEnded; }
    bool IsLongClick() const { return fLongClick; }
    bool IsBegun() const { return fBegun; }
    bool IsInside() const { return fInside; }
    bool IsSecondaryButton() const { return fSecondaryButton; }
    bool IsLongClickArmed() const { return fLongClickArmed; }
    bool IsAlternateClickArmed() const { return fAlternateClickArmed; }
    uint32_t GetIdleInterval() const { return fIdleInterval; }

    // The reactions, in table order.
    virtual void DoSyncVIObj(VIObj& ioObj) { (void)ioObj; }
    virtual void DoTrack_Begin(const Point& inPoint) = 0;
    virtual void DoTrack_MouseEnter(const Point& inPoint) = 0;
    virtual void DoTrack_MouseMove(const Point& inPoint) = 0;
    virtual void DoTrack_MouseMoveOutside(const Point& inPoint) { (void)inPoint; }
    virtual void DoTrack_MouseLeave(const Point& inPoint) = 0;
    virtual void DoTrack_End(const Point& inPoint) = 0;
    virtual void DoTrack_IdleInside(const Point& inPoint) { (void)inPoint; }
    virtual void DoTrack_IdleOutside(const Point& inPoint) { (void)inPoint; }
    virtual void DoShortCut() {}

protected:
    void _Init();
    // A click at the centre of the control, without capture, with a short
    // pause in the pressed look.
    void _DoShortCut();
    // The runtime object behind the description, or null.
    VFormObject_runtime* GetRuntimeObject() const;
    // Stores a number into the object by the kind of its value: a date
    // from a day count, a 32-bit or 64-bit integer, else a real.
    void StoreNumber(double inValue);
    // The object's data-change cycle (event 20) when inWanted.
    void CallOnDataChange(bool inWanted);

    bool fOwnsObj = true;
    GCVI_Handler* fHandler = nullptr;
    std::unique_ptr<VIObj> fObj;
    bool fDone = false;
    Point fStartPoint{0, 0};
    Point fLastPoint{0, 0};
    Point fCurrentPoint{0, 0};
    uint32_t fStartTime = 0;
    bool fLongClickArmed = false;
    bool fAlternateClickArmed = false;
    bool fLongClick = false;
    bool fBegun = false;
    bool fInside = false;
    bool fEnded = false;
    bool fSecondaryButton = false;
    uint32_t fLastActivity = 0;
    uint32_t fIdleInterval = 8;
};

class VI_Tracker_PushButton : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point&) override {}
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;
};

class VI_Tracker_Bevel : public VI_Tracker_PushButton {
public:
    using VI_Tracker_PushButton::VI_Tracker_PushButton;
    void DoTrack_Begin(const Point& inPoint) override;
};

class VI_Tracker_RadioCheck : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;

protected:
    int16_t fInitialValue = 0;
};

class VI_Tracker_StickyBevel : public VI_Tracker_RadioCheck {
public:
    using VI_Tracker_RadioCheck::VI_Tracker_RadioCheck;
    void DoTrack_Begin(const Point& inPoint) override;
};

class VI_Tracker_BoolObj : public VI_Tracker_RadioCheck {
public:
    using VI_Tracker_RadioCheck::VI_Tracker_RadioCheck;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;

private:
    int32_t fClickPart = 0;
    Rect fPartRect{0, 0, 0, 0};
    bool fTwoLabels = false;
    ovak::VString fFirstLabel, fSecondLabel, fLabel;
};

class VI_Tracker_3DFrame : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point& inPoint) override;
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;

private:
    bool fSticky = false;
    int16_t fInitialValue = 0;
    bool fLongPressArmed = false;
};

class VI_Tracker_ButtonGrid : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoSyncVIObj(VIObj& ioObj) override { ioObj.fValue = fCurrentCell; }
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point& inPoint) override { DoTrack_MouseEnter(inPoint); }
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;

private:
    int16_t fColumns = 1, fRows = 1, fCurrentCell = 0, fInitialCell = 0;
};

class VI_Tracker_TabControl : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point&) override {}
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point&) override {}
    void DoTrack_End(const Point&) override {}
};

class VI_Tracker_RadioImage : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;

private:
    int16_t fInitialValue = 0;
};

// The trackers of range controls work on the parameter block the form
// object keeps, or on one of their own when it keeps none.
class VI_Tracker_Range : public VI_Tracker {
public:
    explicit VI_Tracker_Range(VFormObject* inObject);
    ~VI_Tracker_Range() override;
    VI_ThermoRulerInfoBlock* GetBlock() const { return fBlock; }

protected:
    VI_ThermoRulerInfoBlock* fBlock = nullptr;
    std::unique_ptr<VI_ThermoRulerInfoBlock> fOwnBlock;
};

class VI_Tracker_ThermoDial : public VI_Tracker_Range {
public:
    using VI_Tracker_Range::VI_Tracker_Range;
    void DoTrack_Begin(const Point& inPoint) override { xEnter(inPoint); }
    void DoTrack_MouseEnter(const Point& inPoint) override { xEnter(inPoint); }
    void DoTrack_MouseMove(const Point& inPoint) override { xMove(inPoint); }
    void DoTrack_MouseMoveOutside(const Point& inPoint) override { xMove(inPoint); }
    void DoTrack_MouseLeave(const Point& inPoint) override { xMove(inPoint); }
    void DoTrack_End(const Point& inPoint) override;

private:
    bool xUpdateVal(const Point& inPoint);
    void xEnter(const Point& inPoint);
    void xMove(const Point& inPoint);
};

class VI_Tracker_Stepper : public VI_Tracker_Range {
public:
    using VI_Tracker_Range::VI_Tracker_Range;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;
    void DoTrack_IdleInside(const Point& inPoint) override;

private:
    bool xUpdateVal(int16_t inPart, bool inRedraw);
    int16_t fTrackedPart = 0, fCurrentPart = 0;
    double fStartValue = 0;
};

class VI_Tracker_ScrollBar : public VI_Tracker {
public:
    explicit VI_Tracker_ScrollBar(VFormObject* inObject);
    ~VI_Tracker_ScrollBar() override;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override;
    void DoTrack_MouseMove(const Point& inPoint) override;
    void DoTrack_MouseMoveOutside(const Point& inPoint) override;
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;
    void DoTrack_IdleInside(const Point& inPoint) override;
    VI_ScrollBarInfoBlock* GetBlock() const { return fBlock; }

private:
    bool xUpdateVal(int16_t inPart, const Point& inPoint, bool inRedraw);
    VI_ScrollBarInfoBlock* fBlock = nullptr;
    std::unique_ptr<VI_ScrollBarInfoBlock> fOwnBlock;
    int16_t fTrackedPart = 0, fCurrentPart = 0;
    int32_t fStartValue = 0;
};

// The parameters of a picture button or picture pop-up menu, read from
// its parameter text (";"-separated): columns and rows of the grid of
// frames (each at least 1), the picture reference, then for a button the
// option bits (bit 0 switch continuously while pressed, bit 1 loop back to
// the first frame, bit 4 switch when rolled over, bit 5 switch back when
// released, bit 6 grey on white, bit 7 the last frame shows the disabled
// look) and the frame delay of a button that animates by itself (ticks; 0
// none), for a menu the horizontal and vertical margins and the option
// bits. Items that are missing, empty or not numbers keep their defaults.
// The description owns the picture reference made from the text.
struct VPictureButtonInfoBlock {
    VPictureButtonInfoBlock();
    ~VPictureButtonInfoBlock();
    VPictureButtonInfoBlock(const VPictureButtonInfoBlock&) = delete;
    VPictureButtonInfoBlock& operator=(const VPictureButtonInfoBlock&) = delete;

    int32_t fColumns = 1;
    int32_t fRows = 1;
    int32_t fFlags = 0;
    int32_t fDelay = 0;
    int32_t fHorizontalMargin = 0;
    int32_t fVerticalMargin = 0;
    bool fInitialized = false;
    bool fNeedsSynchronizing = false;
    ovak::VString fReference;   // the picture URL (a bare name made a variable's URL)

    // The numbers only (the trackers read them from the drawn description).
    void ReadParam(const ovak::VString& inText, bool inMenu = false);
    // The frames the tracker's clicks go through.
    int32_t CycleCount() const;
    // The frames an animated button goes through: the grid, less one with
    // bit 4 and less one with bit 7, at least 1.
    int32_t AnimationFrameCount() const;

    // Reads every parameter and makes the picture reference for the
    // database (loaded at once with inSynchronizeNow); a variable named by
    // the reference is one of inContext (none without a context).
    void Init(ovak::V8ZDatabase* inDatabase, VDBLanguageContext* inContext, const ovak::VString& inText, bool inMenu,
              bool inSynchronizeNow);
    // Replaces the reference (owned); loaded at once when the old one was.
    void SetPictureProxy(V8ZPictureProxy* inProxy);
    V8ZPictureProxy* GetPictureProxy() const { return fProxy.get(); }
    // Loads the picture when asked, when never loaded, or when its file
    // changed; false without a reference or when nothing was loaded.
    bool Synchronize(bool inForce);
    bool IsEmptyPicture() const;
    // The picture's rectangle at the origin (empty without one).
    void GetPictureBounds(ovak::VRect& outRect) const;
    // A copy of every field, the reference copied too.
    void _FromInfoBlock(const VPictureButtonInfoBlock& inOther);
    // Every field cleared, the reference deleted.
    void _Raz();

private:
    std::unique_ptr<V8ZPictureProxy> fProxy;
};

class VI_Tracker_FlipFlop : public VI_Tracker {
public:
    explicit VI_Tracker_FlipFlop(VFormObject* inObject);
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point& inPoint) override { xUpdateFrame(); }
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point& inPoint) override;
    void DoTrack_End(const Point& inPoint) override;
    void DoTrack_IdleInside(const Point& inPoint) override;
    void DoShortCut() override { _DoShortCut(); }
    const VPictureButtonInfoBlock& GetBlock() const { return fBlock; }

private:
    void xUpdateFrame();
    VPictureButtonInfoBlock fBlock;
    int32_t fStartValue = 0;
};

class VI_Tracker_Splitter : public VI_Tracker {
public:
    using VI_Tracker::VI_Tracker;
    void DoTrack_Begin(const Point& inPoint) override;
    void DoTrack_MouseEnter(const Point&) override {}
    void DoTrack_MouseMove(const Point&) override {}
    void DoTrack_MouseLeave(const Point&) override {}
    void DoTrack_End(const Point&) override {}
    bool IsTall() const { return fTall; }

private:
    VFormObject* fSplitterObject = nullptr;
    VFormContext* fSplitterContext = nullptr;
    uint8_t fRecordFlag = 0;
    bool fTall = false;
};
