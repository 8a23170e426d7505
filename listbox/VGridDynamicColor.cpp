// The dynamic colour's value bag.
#include "listbox/VGridDynamicColor.h"

#include "listbox/GridBagKeys.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;

ovak::VError VGridDynamicColor::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    bool automatic = fAutomatic < 0;
    if (!ioBag.SetBool(G::is8zcolor, automatic))
        return ovak::VE_MEMORY_FULL;
    ovak::VColor stored = automatic ? FromRGBA(uint32_t(fAutomatic)) : fStatic;
    return stored.SaveToBag(ioBag, outKind);
}

ovak::VError VGridDynamicColor::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VColor color;
    ovak::VError err = color.LoadFromBag(inBag);
    if (err != ovak::VE_OK)
        return err;
    bool coded = true;
    if (inBag.GetBool(G::is8zcolor, coded) && !coded) {
        fStatic = color;
        fAutomatic = 0;
        return ovak::VE_OK;
    }
    auto value = int32_t(ToRGBA(color));
    if (IsAutomaticKind(value)) {
        fAutomatic = value;
        return ovak::VE_OK;
    }
    fStatic = FromRGBA(uint32_t(value) | 0xFF000000u);
    fAutomatic = 0;
    return ovak::VE_OK;
}

bool VGridDynamicColor::LoadLegacyFromBag(const ovak::VValueBag& inElement)
{
    ovak::VColor color;
    if (color.LoadFromBag(inElement) != ovak::VE_OK)
        return false;
    auto value = int32_t(ToRGBA(color));
    FromAutoOrBGRValue(IsAutomaticKind(value) ? value : value & 0x00FFFFFF);
    return true;
}
