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
#include "toolbox/VRefPtr.h"

namespace ovak {

class VContentView;
class VGraphicContext;

// Creation options of a platform window.
enum : uint32_t {
    kWindowOpt_NoFrame = 0x0001,   // no title bar: the frame is the content
    kWindowOpt_CloseBox = 0x0002,
    kWindowOpt_CanBecomeMain = 0x0004,   // document windows: may be the main window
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
    bool fCompositing = true;
    bool fSheet = false;
    int32_t fScreenUpdatesHeld = 0;   // held until the next flush
    VRegion fPlatformInval;           // what the platform was asked to redraw
    VString fDocumentIcon;            // path of the icon shown in the title bar

private:
    uint32_t fSerial;
    VString fTitle;
    int32_t fType;
    uint32_t fOptions;
    std::unique_ptr<VContentView> fContentView;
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
