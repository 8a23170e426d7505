// The content view: the root of a window's view tree, covering the
// window's content (its bounds are the local content rectangle). It keeps
// the window's keyboard focus (one focused view, with news to the views
// and to a focus listener), fills its background, hears the frame
// messages its frames send up (handing them to the application's
// listener) and lists the frame layers by name in drawing order.
// Thread rule: main task only.
#pragma once

#include <vector>

#include "platform/gui/VFrame.h"
#include "platform/gui/VIMEManager.h"

namespace ovak {

class IFocusListener {
public:
    virtual ~IFocusListener() = default;
    // Either may be null.
    virtual void FocusChanged(const VWindow& inWindow, VView* inOld, VView* inNew) = 0;
};

class VContentView : public VFrame {
public:
    explicit VContentView(const VRect& inBounds = {});
    VContentView(const VContentView& inSource);   // not attached to a window
    ~VContentView() override;

    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<VContentView>::Clone(*this); }

    // The window shown (the null window when detached). Set by the window
    // manager: the window's data owns its content view.
    VWindow GetOwnerWindow() const { return VWindow(fWindow); }
    void AttachToWindow(VWindowData* inWindow) { fWindow = inWindow; }

    const VColor& GetBackColor() const { return fBackColor; }
    void SetBackColor(const VColor& inColor) { fBackColor = inColor; }
    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override;

    // Focus. SetFocus(null) leaves no view focused; a view outside this tree
    // or refusing focus is refused (false).
    VView* GetFocus() const { return fFocus; }
    [[nodiscard]] bool SetFocus(VView* inView);
    void SetFocusListener(IFocusListener* inListener) { fFocusListener = inListener; }

    // Frame messages that reach the root go to this listener (none: dropped).
    void SetMessageListener(IFrameListener* inListener) { fMessageListener = inListener; }
    void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) override;

    // The window's input method manager: its delegate is the focused text
    // element.
    VIMEManager& GetIMEManager() { return fIMEManager; }
    const VIMEManager& GetIMEManager() const { return fIMEManager; }

    // The names of the frames that have a layer, in drawing order.
    std::vector<VString> GetFrameLayers() const;

    // Called before a subtree leaves the tree or is destroyed.
    void ForgetSubtree(VView* inRoot);

protected:
    // The content view is its own parent listener.
    IFrameListener* DoGetParentListener() override { return this; }

private:
    VWindowData* fWindow = nullptr;   // owns this view
    VView* fFocus = nullptr;
    IFocusListener* fFocusListener = nullptr;
    IFrameListener* fMessageListener = nullptr;
    VColor fBackColor{255, 255, 255};
    VIMEManager fIMEManager;
};

}  // namespace ovak
