// The application toolbar hook: one process-wide instance that the window
// layer asks about the toolbar (visible, height, window) and tells of a
// window entering full screen. The plain toolbar does nothing and answers
// false, 0 and the null window; a subclass installed with Set may supply
// a real one.
// Thread rule: main task only.
#pragma once

#include "platform/core/VObject.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VEvent;

// Removes the tool tip the mouse has left: a key, mouse or wheel event
// tells the tip manager where the mouse is now (it may have left the tip's
// view meanwhile); without an event the manager has its idle time. Other
// events are ignored.
void CheckRemoveTip(const VEvent* inEvent);

class V8ZToolbar : public VObject {
public:
    ~V8ZToolbar() override = default;
    virtual bool IsVisible() const { return false; }
    virtual int32_t GetToolBarHeight() const { return 0; }
    virtual VWindow GetWindow() const { return VWindow(); }
    virtual void CheckToolBar() {}
    virtual void SignalEnteringFullscreen() {}
    virtual void ShowToolBar() {}
    virtual void HideToolBar() {}

    // The instance, a plain toolbar made on first use.
    static V8ZToolbar* Get();
    // Makes inToolbar (owned from now on; null: none) the instance; the
    // previous one is destroyed when it is another object.
    static void Set(V8ZToolbar* inToolbar);
};

}   // namespace ovak
