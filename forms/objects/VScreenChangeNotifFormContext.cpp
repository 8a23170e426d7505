// The screen-change notification of the form contexts (see the header).
#include "forms/objects/VScreenChangeNotifFormContext.h"

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindowServer.h"

// Passes the change to the screen drawing handler first, then invalidates the local content
// rectangle of each visible window; when there is no handler it returns at once and no window is
// invalidated here.
void VScreenChangeNotifFormContext::SystemAppearanceChanged()
{
    GCVI_Handler* screen = VI_Manager::GetScreenHandler();
    if (screen == nullptr)
        return;
    screen->DoSystemAppearanceChanged();
    ovak::VWindowServer& server = ovak::VWindowServer::Get();
    for (const ovak::VWindow& window : server.GetWindows())
        if (window.IsVisible())
            server.Invalidate(window, ovak::VRegion(window.GetLocalContentRect()));
}
