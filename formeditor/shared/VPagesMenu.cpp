/*
 * Shows a context menu of the pages 0 to inLast with the current one checked, and returns the page
 * chosen; a dismissed menu, or a command without the "page" prefix, gives inCurrent back.
 */
#include "formeditor/shared/detail/VPagesMenu.h"

#include <algorithm>
#include <string>

#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

int16_t ChoosePageFromMenu(int16_t inCurrent, int16_t inLast, const VPoint& inWhere)
{
    VRefPtr<VMenu> pages = AdoptRef(new VMenu(VString("LayoutEditorPagesMenu")));
    for (int16_t n = 0; n <= inLast; ++n) {
        const VString number(std::to_string(n).c_str());
        pages->Append(VMenuItem(number)).SetCommandID(VString("page") += number);
    }
    VRefPtr<VContextualMenu> menu = AdoptRef(new VContextualMenu(VString("LayoutEditorPagesMenu")));
    menu->AddMenu(VString(), pages.Get());
    menu->AddCheckedItem(VString("page") += VString(std::to_string(inCurrent).c_str()));
    const VMouseEvent event(kEventSub_MouseDown, VWindow(), 0, inWhere, 0);
    if (!menu->Show(event, -1))
        return inCurrent;
    VString chosen = menu->GetSelectedCommandID();
    if (!chosen.BeginsWith(VString("page"), true))
        return inCurrent;
    // The command id carries the page: "page12" loses its first four characters and reads as 12,
    // then is held between 0 and inLast.
    chosen.Remove(1, 4);
    return int16_t(std::clamp<int32_t>(chosen.GetLong(), 0, inLast));
}

}   // namespace ovak
