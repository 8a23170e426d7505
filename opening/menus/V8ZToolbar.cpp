// The one application toolbar instance.
#include "opening/menus/V8ZToolbar.h"

#include <memory>

#include "platform/gui/VEvent.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {
std::unique_ptr<V8ZToolbar>& Instance()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialized.
    static std::unique_ptr<V8ZToolbar> sToolbar;
    return sToolbar;
}
}   // namespace

void CheckRemoveTip(const VEvent* inEvent)
{
    VToolTipManager& tips = VToolTipManager::Get();
    if (inEvent == nullptr) {
        tips.Idle();
        return;
    }
    const OsType kind = inEvent->GetKind();
    if (kind == kEventKind_Key || kind == kEventKind_Mouse || kind == kEventKind_Wheel)
        tips.MouseAt(VWindowServer::Get().GetMousePosition());
}

V8ZToolbar* V8ZToolbar::Get()
{
    std::unique_ptr<V8ZToolbar>& instance = Instance();
    // This also holds after Set(nullptr): the next call makes a new plain toolbar, so callers do
    // not get null.
    if (!instance)
        instance = std::make_unique<V8ZToolbar>();
    return instance.get();
}

void V8ZToolbar::Set(V8ZToolbar* inToolbar)
{
    std::unique_ptr<V8ZToolbar>& instance = Instance();
    // Resetting to the pointer already held would destroy the object and keep its dangling
    // address.
    if (instance.get() != inToolbar)
        instance.reset(inToolbar);
}

}   // namespace ovak
