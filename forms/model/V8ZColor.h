// V8ZColor: a colour of the form drawing: a toolbox colour and a signed
// 16-bit automatic kind. Kind 0 uses the colour itself; a negative kind is a
// system colour that the drawing handler chooses at drawing time (-1 the
// automatic line colour, -2 the automatic fill colour, -16 transparent,
// -10000 "not given", and the look handler's own codes); every negative
// kind is carried as it is, the colour only along with it.
// It converts to and from the language's long colour codes and the packed
// colour of binary forms, and reads and writes itself in value bags (the
// colour's attributes and "auto", the kind).
// Thread rule: a plain value; the shared constants never change.
#pragma once

#include <cstdint>

#include "forms/model/EAutoStyleSheetType.h"
#include "platform/core/IBaggable.h"
#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"

class GCVI_Handler;

namespace ovak {

class V8ZColor : public VObject, public IBaggable {
public:
    static constexpr int16_t kKind_RGB = 0;
    static constexpr int16_t kKind_AutomaticLine = -1;
    static constexpr int16_t kKind_AutomaticFill = -2;
    static constexpr int16_t kKind_Transparent = -16;   // 0xFFF0
    static constexpr int16_t kKind_NotGiven = -10000;
    // The packed colour of binary forms for every automatic colour.
    static constexpr uint32_t kOldBoxAutomatic = 0xFF000001u;

    // Built when the program starts, in this order.
    static const V8ZColor sWhiteColor;
    static const V8ZColor sBlackColor;
    static const V8ZColor sAutomaticLineColor;
    static const V8ZColor sAutomaticFillColor;
    static const V8ZColor sTransparentColor;

    V8ZColor() = default;   // opaque black, kind 0
    V8ZColor(const VColor& inColor, short inKind) : fAutomatic(inKind), fColor(inColor) {}
    V8ZColor(unsigned char inRed, unsigned char inGreen, unsigned char inBlue, unsigned char inAlpha)
        : fColor(inRed, inGreen, inBlue, inAlpha)
    {}
    V8ZColor(const V8ZColor&) = default;
    V8ZColor& operator=(const V8ZColor&) = default;
    ~V8ZColor() override;
    void DebugDump(VString& ioDump) const override;

    // The colour part's error, the kind left as it was, when the colour's
    // attributes are missing or broken; "auto" (a 32-bit integer) is then
    // the kind, 0 when absent.
    [[nodiscard]] VError LoadFromBag(const VValueBag& inBag) override;
    [[nodiscard]] VError SaveToBag(VValueBag& ioBag, VString& outKindName) const override;

    // Equal kinds; for kind 0 equal colours too (automatic colours of one
    // kind are equal whatever colour they carry).
    bool operator==(const V8ZColor& inOther) const
    {
        return fAutomatic == inOther.fAutomatic && (fAutomatic != 0 || fColor == inOther.fColor);
    }
    bool operator!=(const V8ZColor& inOther) const { return !(*this == inOther); }

    short GetAutomaticColor() const { return fAutomatic; }
    const VColor& GetColor() const { return fColor; }
    void SetColor(const VColor& inColor)
    {
        fColor = inColor;
        fAutomatic = 0;
    }
    void Set(const VColor& inColor, short inKind)
    {
        fColor = inColor;
        fAutomatic = inKind;
    }

    // Language long colour: a negative kind as it is, else 0x00RRGGBB.
    int32_t To8ZLongColor() const;
    // Negative: that kind, with black; else 0x00RRGGBB (the high byte is not
    // a colour), opaque, kind 0.
    void From8ZLongColor(int32_t inColor);
    // Packed colour of binary forms: 0x00BBGGRR, kOldBoxAutomatic for any
    // automatic colour (whose kind is therefore not read back).
    int32_t ToOldBoxLongColor() const;
    void FromOldBoxLongColor(int32_t inColor);

    // The colour to draw with: the colour itself for kind 0, else what the
    // handler (or the appearance manager's screen handler) makes of it.
    void ResolveColor(VColor& outColor, GCVI_Handler* inHandler, bool inPrinting, EAutoStyleSheetType inSheet) const;
    static VColor ResolveAutomaticColor(short inKind, GCVI_Handler* inHandler);

    // Older accessors of the same value, kept for the callers that use
    // them: the kind, and the colour as 0xAARRGGBB.
    int16_t GetKind() const { return fAutomatic; }
    // Changes the kind only: the colour part stays (a transparent colour
    // keeps what it was).
    void SetKind(int16_t inKind) { fAutomatic = inKind; }
    void FromARGB(uint32_t inARGB);   // kind 0
    uint32_t GetARGB() const;
    uint32_t GetRGB() const { return GetARGB() & 0x00FFFFFFu; }   // 0x00RRGGBB
    uint8_t GetAlpha() const { return fColor.GetAlpha(); }
    bool IsRGB() const { return fAutomatic == kKind_RGB; }
    bool IsAutomatic() const { return fAutomatic == kKind_AutomaticLine || fAutomatic == kKind_AutomaticFill; }
    bool IsTransparent() const { return fAutomatic == kKind_Transparent; }

private:
    int16_t fAutomatic = 0;
    VColor fColor;
};

}   // namespace ovak
