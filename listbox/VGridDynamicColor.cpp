// The dynamic colour's value bag.
#include "listbox/VGridDynamicColor.h"

#include "listbox/GridBagKeys.h"
#include "platform/core/VValueBag.h"

namespace G = GridBagKeys;

ovak::VError VGridDynamicColor::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridDynamicColor::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    // The sign alone decides: a negative fAutomatic is an automatic kind and fStatic is then not
    // written.
    bool automatic = fAutomatic < 0;
    if (!ioBag.SetBool(G::is8zcolor, automatic))
        return ovak::VE_MEMORY_FULL;
    // A kind is stored through its bits: -2 is 0xFFFFFFFE, so alpha, red and green 255 with blue
    // 254.
    ovak::VColor stored = automatic ? FromRGBA(uint32_t(fAutomatic)) : fStatic;
    return stored.SaveDescription(ioBag, outKind);
}

ovak::VError VGridDynamicColor::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridDynamicColor::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    ovak::VColor color;
    ovak::VError err = color.LoadDescription(inBag);
    if (err != ovak::VE_OK)
        return err;
    // Only an explicit false settles the colour as fixed. Without the key the value itself is
    // judged, and there opaque white, 0xFFFFFFFF, reads as the kind -1.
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
    // Opaque black is 0xFF000000, or -16777216, too low for a kind, so it lands here; whatever
    // alpha was read becomes 255.
    fStatic = FromRGBA(uint32_t(value) | 0xFF000000u);
    fAutomatic = 0;
    return ovak::VE_OK;
}

bool VGridDynamicColor::LoadLegacyFromBag(const ovak::VDescriptionReader& inElement)
{
    ovak::VColor color;
    if (color.LoadDescription(inElement) != ovak::VE_OK)
        return false;
    auto value = int32_t(ToRGBA(color));
    // Dropping the alpha byte keeps a fixed value from being negative, which would be taken as a
    // kind. 0xFF0000FF becomes 0x0000FF, whose low byte is red: pure red.
    FromAutoOrBGRValue(IsAutomaticKind(value) ? value : value & 0x00FFFFFF);
    return true;
}
