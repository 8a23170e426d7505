// Windows of the headless graphical layer. A platform window is an object
// in memory (`VWindowData`: title, frame, content, visibility, options)
// kept in the window server's front-to-back list (VWindowServer.h);
// `VWindow` is the value that names one, compared by identity, the null
// window when empty. A window of the view layer owns its content view, the
// root of its view tree (VContentView.h).
// Thread rule: main task and cooperative processes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VContentView;
class VGraphicContext;
class IEventDispatcher;
class VWindow;

// Creation options of a platform window.
enum : uint32_t {
    kWindowOpt_NoFrame = 0x0001,   // no title bar: the frame is the content
    kWindowOpt_CloseBox = 0x0002,
    kWindowOpt_CanBecomeMain = 0x0004,   // document windows: may be the main window
};

// What the window factory asks of the platform window: its class (a
// window or a panel), its style bits, its backend level (0 normal, 3
// floating, 8 modal, 101 pop-up) and behaviour. A backend over a display
// maps them to its window types and hints.
enum : uint32_t {
    kWindowStyle_Titled = 0x1,
    kWindowStyle_Closable = 0x2,
    kWindowStyle_Miniaturizable = 0x4,
    kWindowStyle_Resizable = 0x8,
    kWindowStyle_Utility = 0x10,
    kWindowStyle_TexturedBackground = 0x100,
};
enum : int32_t {
    kBackendLevel_Normal = 0,
    kBackendLevel_Floating = 3,
    kBackendLevel_ModalPanel = 8,
    kBackendLevel_PopUpMenu = 101,
};
struct VWindowAttributes {
    bool fPanel = false;
    uint32_t fStyle = 0;
    int32_t fBackendLevel = kBackendLevel_Normal;
    bool fHasShadow = false;
    bool fOpaque = true;
    bool fIgnoresMouse = false;
    bool fOneShot = false;
    bool fHidesOnDeactivate = false;
    bool fMovableByBackground = false;
    bool fReleasedWhenClosed = false;
    uint32_t fCollectionBehavior = 0;   // 0x80: may be a full-screen primary window
    int32_t fAnimationBehavior = 0;     // 5: alert panel
    int32_t fTabbingMode = 0;
    int32_t fRegisteredLevel = 0;   // the application's level of the window
    uint32_t fParentSerial = 0;     // the window it stays in front of (transient for), 0: none
    // Content size limits (0: none); a backend over a display passes them on.
    double fMinWidth = 0, fMaxWidth = 0, fMinHeight = 0, fMaxHeight = 0;
};

// The reactions of one window to what happens to it (focus, activation,
// moves, resizes, zoom, closing); the window server calls the window's
// delegate instead of its listener when the window has one. Sizes and
// frames are of the content, in global coordinates.
class IWindowDelegate {
public:
    virtual ~IWindowDelegate() = default;
    virtual void WindowDidBecomeKey(const VWindow&) {}
    virtual void WindowDidResignKey(const VWindow&) {}
    virtual void WindowDidBecomeMain(const VWindow&) {}
    virtual void WindowDidResignMain(const VWindow&) {}
    virtual void WindowWillBeginSheet(const VWindow&) {}
    virtual void WindowDidEndSheet(const VWindow&) {}
    // The close box: false keeps the window open.
    virtual bool WindowShouldClose(const VWindow&) { return true; }
    // Before the window leaves the list; it is still valid.
    virtual void WindowWillClose(const VWindow&) {}
    virtual void WindowWillStartLiveResize(const VWindow&) {}
    virtual void WindowDidEndLiveResize(const VWindow&) {}
    // The content size the window takes for a proposed one (changed in place).
    virtual void WindowWillResize(const VWindow&, double& /*ioWidth*/, double& /*ioHeight*/) {}
    virtual void WindowDidResize(const VWindow&) {}
    virtual void WindowWillMove(const VWindow&) {}
    virtual void WindowDidMove(const VWindow&) {}
    // The mouse button went up after the user moved or resized the window.
    virtual void WindowDidEndUserDrag(const VWindow&) {}
    // The content rectangle of a zoomed window.
    virtual VRect WindowWillUseStandardFrame(const VWindow&, const VRect& inDefault) { return inDefault; }
    virtual void WindowDidChangeBackingProperties(const VWindow&, double /*inOldScale*/) {}
    // The display took the window into full screen or out of it.
    virtual void WindowWillEnterFullScreen(const VWindow&) {}
    virtual void WindowDidEnterFullScreen(const VWindow&) {}
    virtual void WindowWillExitFullScreen(const VWindow&) {}
    virtual void WindowDidExitFullScreen(const VWindow&) {}
    virtual bool WindowCanBecomeMainOrKey(const VWindow&) { return true; }
    virtual bool WindowCanBecomeMain(const VWindow&) { return true; }
    virtual bool WindowCanBecomeKey(const VWindow&) { return true; }
    virtual bool WindowCanMiniaturize(const VWindow&) { return true; }
};

class VWindowData : public VObject, public IRefCountable {
public:
    static constexpr double kTitleBarHeight = 22;

    VWindowData(uint32_t inSerial, const VRect& inContent, const VString& inTitle, int32_t inType, uint32_t inOptions);
    ~VWindowData() override;

    uint32_t GetSerial() const { return fSerial; }
    int32_t GetType() const { return fType; }
    uint32_t GetOptions() const { return fOptions; }
    const VString& GetTitle() const { return fTitle; }
    void SetTitle(const VString& inTitle) { fTitle = inTitle; }
    double GetTitleBarHeight() const { return (fOptions & kWindowOpt_NoFrame) ? 0 : kTitleBarHeight; }
    // The root of the window's views; null for a window without views.
    VContentView* GetContentView() const { return fContentView.get(); }
    // Takes the view over (replacing and destroying the previous one) and
    // attaches it to this window.
    void SetContentView(std::unique_ptr<VContentView> inView);

    // Set by the window server only.
    VRect fContent;   // global coordinates
    bool fVisible = false;
    bool fClosed = false;
    bool fCollapsed = false;
    bool fFullScreen = false;
    bool fCompositing = true;
    bool fSheet = false;
    int32_t fScreenUpdatesHeld = 0;   // held until the next flush
    VRegion fPlatformInval;           // what the platform was asked to redraw
    VString fDocumentIcon;            // path of the icon shown in the title bar
    bool fModified = false;           // the title bar marks unsaved changes
    VWindowAttributes fAttributes;    // as the window factory made it
    bool fMiniaturized = false;
    double fBackingScale = 1.0;
    // The view that takes the window's key, mouse and wheel input before
    // the application's dispatcher (null: the dispatcher takes it).
    IEventDispatcher* fEventView = nullptr;
    // The window's delegate (owned), or null.
    IWindowDelegate* GetDelegate() const { return fDelegate.get(); }
    void SetDelegate(std::unique_ptr<IWindowDelegate> inDelegate) { fDelegate = std::move(inDelegate); }

private:
    uint32_t fSerial;
    VString fTitle;
    int32_t fType;
    uint32_t fOptions;
    std::unique_ptr<VContentView> fContentView;
    std::unique_ptr<IWindowDelegate> fDelegate;
};

class VWindow {
public:
    VWindow() = default;
    explicit VWindow(VWindowData* inData) : fData(inData) {}

    bool IsNull() const { return fData.Get() == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    bool operator==(const VWindow& inOther) const { return fData.Get() == inOther.fData.Get(); }
    VWindowData* GetData() const { return fData.Get(); }

    // Neutral answers for the null window.
    bool IsVisible() const { return fData && fData->fVisible && !fData->fClosed; }
    bool IsClosed() const { return !fData || fData->fClosed; }
    VRect GetContentRect() const { return fData ? fData->fContent : VRect(); }   // global
    VRect GetLocalContentRect() const;
    VRect GetFrame() const;   // global, title bar included
    VString GetTitle() const { return fData ? fData->GetTitle() : VString(); }
    // Whether the window's title bar marks its document as holding unsaved
    // changes (VWindowServer::SetModified).
    bool IsModified() const { return fData && fData->fModified; }
    VContentView* GetContentView() const { return fData ? fData->GetContentView() : nullptr; }
    // Between global and local content coordinates (unchanged for the null window).
    VPoint GlobalToLocal(const VPoint& inGlobal) const
    {
        VRect c = GetContentRect();
        return {inGlobal.x - c.x, inGlobal.y - c.y};
    }
    VPoint LocalToGlobal(const VPoint& inLocal) const
    {
        VRect c = GetContentRect();
        return {inLocal.x + c.x, inLocal.y + c.y};
    }
    // Pixels per point of the window's screen: 1 in this layer.
    double GetHIDpiFactor() const { return 1.0; }
    // The context that draws into the content of a shown window (retained;
    // null otherwise), and its release.
    [[nodiscard]] VGraphicContext* RetainDrawingPort() const;
    void ReleaseDrawingPort(VGraphicContext* inPort) const;

private:
    VRefPtr<VWindowData> fData;
};

}  // namespace ovak
