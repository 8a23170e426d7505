// fuzz-libs: pictures designlists
// Reads hostile bytes as the stored bags of a binary database's store: the
// picture library's map (in either byte order) or its older picture list,
// and a menu with its items and submenus. What reads must stay within its
// limits; what does not read gives nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "designlists/VTreeMenu.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

size_t CountItems(const VTreeMenu& inMenu, int inDepth)
{
    if (inDepth > 64)
        std::abort();   // a stored menu nests only as deep as its bag
    size_t count = size_t(inMenu.GetMenuItemCount());
    for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
        if (const VTreeMenu* sub = inMenu.GetMenuItemAt(i)->GetSubMenu())
            count += CountItems(*sub, inDepth + 1);
    return count;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VValueBag bag;
    if (bag.ReadFromBytes(data, size)) {
        const VBagArray* items = bag.GetElements(VValueBag::StKey("item"));
        for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
            VPictureLibraryEntry entry;
            entry.LoadFromBag(*items->GetNth(i));
        }
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->LoadFromBag(bag, true);
        (void)CountItems(*menu, 0);
    }
    std::vector<uint8_t> map;
    if (VPictureLibrary::ConvertPictureList(data, size, map)) {
        VValueBag converted;
        // A converted list is a map the library reads back.
        if (!converted.ReadFromBytes(map.data(), map.size()))
            std::abort();
        int32_t count = -1;
        if (!converted.GetLong(VValueBag::StKey("count"), count) || count < 0)
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
