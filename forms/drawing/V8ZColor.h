// V8ZColor: a colour of the form drawing, either a 24-bit colour
// (0x00RRGGBB) or the automatic colour that the object's context decides
// at drawing time.
// Thread rule: a plain value.
#pragma once

#include <cstdint>

namespace ovak {

class V8ZColor {
public:
    enum EKind : uint8_t { eKind_RGB = 0, eKind_Automatic = 1 };

    V8ZColor() = default;

    // A 24-bit colour as 0x00RRGGBB (the high byte is ignored).
    void From8ZLongColor(int32_t inColor)
    {
        fKind = eKind_RGB;
        fRGB = static_cast<uint32_t>(inColor) & 0x00FFFFFFu;
    }
    void SetAutomatic()
    {
        fKind = eKind_Automatic;
        fRGB = 0;
    }
    bool IsAutomatic() const { return fKind == eKind_Automatic; }
    EKind GetKind() const { return fKind; }
    // 0x00RRGGBB; 0 for the automatic colour.
    uint32_t GetRGB() const { return fRGB; }

    bool operator==(const V8ZColor& inOther) const { return fKind == inOther.fKind && fRGB == inOther.fRGB; }

private:
    EKind fKind = eKind_RGB;
    uint32_t fRGB = 0;
};

}  // namespace ovak
