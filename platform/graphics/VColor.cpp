// The value-bag form of the toolbox colour: one attribute "color" holding
// "#RRGGBB" for an opaque colour and "#RRGGBBAA" otherwise.
#include "platform/graphics/VColor.h"

#include <string_view>

#include "platform/core/VHexDigits.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

const VValueBag::StKey kColorAttribute("color");

}  // namespace

VError VColor::LoadFromBag(const VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

VError VColor::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    // Read as text without making the attribute a live value: of the kinds
    // a bag holds, only a text reads as '#' and hexadecimal digits.
    VString text;
    if (!inBag.GetString(kColorAttribute, text))
        return VE_INVALID_PARAMETER;
    const VIndex length = text.GetLength();
    if ((length != 7 && length != 9) || text[0] != '#')
        return VE_INVALID_PARAMETER;
    uint8_t parts[4] = {0, 0, 0, 255};
    for (VIndex i = 1, n = 0; i < length; i += 2, ++n) {
        const int high = vHexDigitValue(uint16_t(text[i])), low = vHexDigitValue(uint16_t(text[i + 1]));
        if (high < 0 || low < 0)
            return VE_INVALID_PARAMETER;
        parts[n] = uint8_t(high * 16 + low);
    }
    SetColor(parts[0], parts[1], parts[2], parts[3]);
    return VE_OK;
}

VError VColor::SaveToBag(VValueBag& ioBag, VString& outKindName) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKindName);
}

VError VColor::SaveDescription(ovak::VDescriptionWriter& ioBag, VString& outKindName) const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint8_t parts[4] = {fRed, fGreen, fBlue, fAlpha};
    char buf[10] = {'#'};
    const size_t count = fAlpha == 255 ? 3 : 4;
    for (size_t n = 0; n < count; ++n) {
        buf[1 + 2 * n] = kDigits[parts[n] >> 4];
        buf[2 + 2 * n] = kDigits[parts[n] & 15];
    }
    if (!ioBag.SetString(kColorAttribute, VString(std::string_view(buf, 1 + 2 * count))))
        return VE_MEMORY_FULL;
    outKindName = VString("color");
    return VE_OK;
}

}  // namespace ovak
