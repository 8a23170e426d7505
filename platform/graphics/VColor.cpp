// The value-bag form of the toolbox colour: one attribute "color" holding
// "#RRGGBB" for an opaque colour and "#RRGGBBAA" otherwise.
#include "platform/graphics/VColor.h"

#include <cstdio>
#include <string>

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
    const VValueSingle* value = inBag.GetAttribute(kColorAttribute);
    if (value == nullptr || value->GetValueKind() != VK_STRING)
        return VE_INVALID_PARAMETER;
    VString text;
    if (!inBag.GetString(kColorAttribute, text))
        return VE_INVALID_PARAMETER;
    const std::string s = text.ToStdString();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return VE_INVALID_PARAMETER;
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 1, n = 0; i < s.size(); i += 2, ++n) {
        const int high = vHexDigitValue(s[i]), low = vHexDigitValue(s[i + 1]);
        if (high < 0 || low < 0)
            return VE_INVALID_PARAMETER;
        parts[n] = uint8_t(high * 16 + low);
    }
    SetColor(parts[0], parts[1], parts[2], parts[3]);
    return VE_OK;
}

VError VColor::SaveToBag(VValueBag& ioBag, VString& outKindName) const
{
    char buf[16];
    if (fAlpha == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", fRed, fGreen, fBlue);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", fRed, fGreen, fBlue, fAlpha);
    if (!ioBag.SetString(kColorAttribute, VString(buf)))
        return VE_MEMORY_FULL;
    outKindName = VString("color");
    return VE_OK;
}

}  // namespace ovak
