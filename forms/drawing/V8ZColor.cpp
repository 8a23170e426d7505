// The colour value of the form drawing: the long colour codes, the bag form
// and the resolution of automatic kinds through a drawing handler.
#include "forms/model/V8ZColor.h"

#include <string>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"

namespace ovak {

// Definition order is construction order: white, black, then the three
// automatic constants.
const V8ZColor V8ZColor::sWhiteColor(VColor(255, 255, 255, 255), 0);
const V8ZColor V8ZColor::sBlackColor(VColor(0, 0, 0, 255), 0);
// The black in these three constants is not a colour choice: a kind other than 0 makes
// ResolveColor ask a handler instead of using the stored colour.
const V8ZColor V8ZColor::sAutomaticLineColor(VColor(0, 0, 0, 255), kKind_AutomaticLine);
const V8ZColor V8ZColor::sAutomaticFillColor(VColor(0, 0, 0, 255), kKind_AutomaticFill);
const V8ZColor V8ZColor::sTransparentColor(VColor(0, 0, 0, 255), kKind_Transparent);

namespace {

const VValueBag::StKey kAutoAttribute("auto");

// Handler choice of a colour: the given handler, else the screen handler.
GCVI_Handler* ChooseHandler(GCVI_Handler* inHandler)
{
    // The result can be null when there is no screen handler either, so both callers test it.
    return inHandler != nullptr ? inHandler : VI_Manager::GetScreenHandler();
}

}  // namespace

V8ZColor::~V8ZColor() = default;

void V8ZColor::DebugDump(VString& ioDump) const
{
    ioDump += VString(("V8ZColor auto=" + std::to_string(fAutomatic) + " argb=" + std::to_string(GetARGB())).c_str());
}

VError V8ZColor::LoadFromBag(const VValueBag& inBag)
{
    // Loading goes into a copy, so a failed load leaves both the colour and the kind as they were.
    VColor color = fColor;
    const VError err = color.LoadFromBag(inBag);
    if (err != VE_OK)
        return err;
    int32_t kind = 0;
    if (inBag.AttributeExists(kAutoAttribute) && !inBag.GetLong(kAutoAttribute, kind))
        kind = 0;   // an "auto" that is not a number counts as absent
    fColor = color;
    fAutomatic = int16_t(kind);
    return VE_OK;
}

VError V8ZColor::SaveToBag(VValueBag& ioBag, VString& outKindName) const
{
    if (!ioBag.SetLong(kAutoAttribute, fAutomatic))
        return VE_MEMORY_FULL;
    return fColor.SaveToBag(ioBag, outKindName);
}

// A negative kind is returned as the code itself; otherwise the result is 0x00RRGGBB without
// alpha. Red 255, green 128, blue 0 give 0xFF8000, or 16744448.
int32_t V8ZColor::To8ZLongColor() const
{
    if (fAutomatic < 0)
        return fAutomatic;
    return int32_t((uint32_t(fColor.GetRed()) << 16) | (uint32_t(fColor.GetGreen()) << 8) | fColor.GetBlue());
}

void V8ZColor::From8ZLongColor(int32_t inColor)
{
    // The sign tells a kind from a colour: -2 becomes kind -2 over black, while 0xFF8000 becomes
    // an opaque colour of kind 0.
    if (inColor < 0) {
        fAutomatic = int16_t(inColor);
        fColor = VColor(0, 0, 0, 255);
        return;
    }
    fAutomatic = 0;
    fColor = VColor(uint8_t(inColor >> 16), uint8_t(inColor >> 8), uint8_t(inColor), 255);
}

// Here red is the lowest byte: red 255, green 128, blue 0 give 128 * 256 + 255 = 33023. Negative
// kinds all become one code, so which kind it was is lost.
int32_t V8ZColor::ToOldBoxLongColor() const
{
    if (fAutomatic < 0)
        return int32_t(kOldBoxAutomatic);
    return int32_t(fColor.GetBlue()) * 65536 + int32_t(fColor.GetGreen()) * 256 + fColor.GetRed();
}

void V8ZColor::FromOldBoxLongColor(int32_t inColor)
{
    fAutomatic = 0;
    fColor = VColor(uint8_t(inColor & 0xFF), uint8_t((inColor >> 8) & 0xFF), uint8_t((inColor >> 16) & 0xFF), 255);
}

// Kind 0 needs no handler. For another kind with no handler to be found, outColor is left
// untouched, so the caller should set it beforehand.
void V8ZColor::ResolveColor(VColor& outColor, GCVI_Handler* inHandler, bool inPrinting,
                            EAutoStyleSheetType inSheet) const
{
    if (fAutomatic == 0) {
        outColor = fColor;
        return;
    }
    if (GCVI_Handler* handler = ChooseHandler(inHandler))
        handler->GetTheCol(*this, outColor, inPrinting, inSheet);
}

VColor V8ZColor::ResolveAutomaticColor(short inKind, GCVI_Handler* inHandler)
{
    VColor color(0, 0, 0, 255);
    if (GCVI_Handler* handler = ChooseHandler(inHandler))
        (void)handler->DoResolveAutomaticColor(inKind, color, kAutoStyleSheet_None);   // unresolved: stays black
    return color;
}

void V8ZColor::FromARGB(uint32_t inARGB)
{
    fAutomatic = 0;
    fColor = VColor(uint8_t(inARGB >> 16), uint8_t(inARGB >> 8), uint8_t(inARGB), uint8_t(inARGB >> 24));
}

uint32_t V8ZColor::GetARGB() const
{
    // The bytes are widened to unsigned before shifting, because an alpha of 128 or more shifted
    // by 24 would not fit a signed int. The kind is not part of the result.
    return (uint32_t(fColor.GetAlpha()) << 24) | (uint32_t(fColor.GetRed()) << 16) |
           (uint32_t(fColor.GetGreen()) << 8) | fColor.GetBlue();
}

}  // namespace ovak
