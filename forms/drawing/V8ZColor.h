// V8ZColor: a colour of the form drawing, a 32-bit colour (0xAARRGGBB) with
// a 16-bit kind: 0 uses the colour itself; the other kinds are decided by
// the object's context at drawing time (-1 the automatic line colour, -2 the
// automatic fill colour, 0xFFF0 (-16) transparent, -10000 "not given"; the
// look handler's own negative codes pass through unchanged).
// Thread rule: a plain value; the shared constants never change.
#pragma once

#include <cstdint>

namespace ovak {

class V8ZColor {
public:
    static constexpr int16_t kKind_RGB = 0;
    static constexpr int16_t kKind_AutomaticLine = -1;
    static constexpr int16_t kKind_AutomaticFill = -2;
    static constexpr int16_t kKind_Transparent = int16_t(-16);   // 0xFFF0
    static constexpr int16_t kKind_NotGiven = -10000;

    static const V8ZColor sAutomaticLineColor;
    static const V8ZColor sAutomaticFillColor;
    static const V8ZColor sTransparentColor;
    static const V8ZColor sBlackColor;
    static const V8ZColor sWhiteColor;

    constexpr V8ZColor() = default;   // opaque black, kind 0
    constexpr V8ZColor(int16_t inKind, uint32_t inARGB) : fKind(inKind), fARGB(inARGB) {}

    // A 24-bit colour as 0x00RRGGBB (the high byte is ignored), opaque, kind 0.
    void From8ZLongColor(int32_t inColor)
    {
        fKind = kKind_RGB;
        fARGB = 0xFF000000u | (static_cast<uint32_t>(inColor) & 0x00FFFFFFu);
    }
    // 0xAARRGGBB, kind 0.
    void FromARGB(uint32_t inARGB)
    {
        fKind = kKind_RGB;
        fARGB = inARGB;
    }
    // The 24-bit colour as 0x00RRGGBB.
    int32_t To8ZLongColor() const { return int32_t(fARGB & 0x00FFFFFFu); }

    int16_t GetKind() const { return fKind; }
    // Changes the kind only: the colour part stays (a transparent colour
    // keeps what it was).
    void SetKind(int16_t inKind) { fKind = inKind; }
    bool IsRGB() const { return fKind == kKind_RGB; }
    bool IsAutomatic() const { return fKind == kKind_AutomaticLine || fKind == kKind_AutomaticFill; }
    bool IsTransparent() const { return fKind == kKind_Transparent; }

    uint32_t GetARGB() const { return fARGB; }
    // 0x00RRGGBB.
    uint32_t GetRGB() const { return fARGB & 0x00FFFFFFu; }
    uint8_t GetAlpha() const { return uint8_t(fARGB >> 24); }

    bool operator==(const V8ZColor& inOther) const { return fKind == inOther.fKind && fARGB == inOther.fARGB; }
    bool operator!=(const V8ZColor& inOther) const { return !(*this == inOther); }

private:
    int16_t fKind = kKind_RGB;
    uint32_t fARGB = 0xFF000000u;
};

inline constexpr V8ZColor V8ZColor::sAutomaticLineColor{V8ZColor::kKind_AutomaticLine, 0xFF000000u};
inline constexpr V8ZColor V8ZColor::sAutomaticFillColor{V8ZColor::kKind_AutomaticFill, 0xFFFFFFFFu};
inline constexpr V8ZColor V8ZColor::sTransparentColor{V8ZColor::kKind_Transparent, 0x00000000u};
inline constexpr V8ZColor V8ZColor::sBlackColor{V8ZColor::kKind_RGB, 0xFF000000u};
inline constexpr V8ZColor V8ZColor::sWhiteColor{V8ZColor::kKind_RGB, 0xFFFFFFFFu};

}  // namespace ovak
