// fuzz-libs: designlists
// Reads hostile text as the JSON form of a menu bar and of a menu, as a
// project's menus file holds them. What reads nests no deeper than the
// reader's bound, writes its JSON form again and reads back with the same
// items at every level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "designlists/VTreeMenu.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

size_t CountMenuItems(const VTreeMenu& inMenu, int inDepth)
{
    if (inDepth > kTreeMenuMaxDepth)
        std::abort();
    size_t count = size_t(inMenu.GetMenuItemCount());
    for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
        if (const VTreeMenu* sub = inMenu.GetMenuItemAt(i)->GetSubMenu())
            count += CountMenuItems(*sub, inDepth + 1);
    return count;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(data, size, value) == VE_OK) {
        for (const bool isBar : {true, false}) {
            VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
            menu->LoadFromJSON(value, isBar);
            const size_t items = CountMenuItems(*menu, 0);
            VJSONValue again;
            menu->SaveToJSON(again, isBar);
            VRefPtr<VTreeMenu> copy = AdoptRef(new VTreeMenu(0));
            copy->LoadFromJSON(again, isBar);
            if (CountMenuItems(*copy, 0) != items || copy->Get8ZID() != menu->Get8ZID())
                std::abort();
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
