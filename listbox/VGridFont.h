// The look of list box cells, headers and footers: VGridFont (family,
// size, face, colour, alignments and style sheet) and VGridColor (the
// backgrounds of even and odd rows). Both copy by value with flags naming
// the parts to copy, and read and write their value bag elements.
// Thread rule: plain values; the shared defaults are filled at start-up on
// the main task, then only read.
#pragma once

#include <cstdint>

#include "listbox/VGridDynamicColor.h"
#include "toolbox/VDescription.h"
#include "platform/core/VString.h"

// Copy flags of VGridFont::FromFont (-1 copies everything).
enum : int32_t {
    kGridFont_StyleSheet = 0x1,
    kGridFont_Name = 0x2,
    kGridFont_Size = 0x4,
    kGridFont_Bold = 0x8,
    kGridFont_Italic = 0x10,
    kGridFont_Underline = 0x20,
    kGridFont_Color = 0x40,
    kGridFont_HAlignment = 0x80,
    kGridFont_VAlignment = 0x100,
    kGridFont_AutoStyleSheet = 0x200,
};

// Face bits.
enum : uint32_t { kGridFace_Italic = 1, kGridFace_Bold = 2, kGridFace_Underline = 4 };

struct _GroupContext;
struct CustomClientFrame;

class VGridFont : public ovak::VObject, public ovak::IBaggable {
public:
    static VGridFont sDefaultColumnFont;
    static VGridFont sDefaultHeaderFont;
    static VGridFont sDefaultFooterFont;

    VGridFont() = default;
    VGridFont(const VGridFont& inOther, int32_t inFlags) : VGridFont() { FromFont(inOther, inFlags); }
    VGridFont(const VGridFont&) = default;
    VGridFont& operator=(const VGridFont&) = default;

    void FromFont(const VGridFont& inOther, int32_t inFlags);

    int16_t GetStyleSheetId() const { return fStyleSheet; }
    void SetStyleSheetId(int16_t inId) { fStyleSheet = inId; }
    int32_t GetAutomaticStyleSheet() const { return fAutoStyleSheet; }
    void SetAutomaticStyleSheet(int32_t inType) { fAutoStyleSheet = inType; }
    bool IsAutomaticStyleSheet() const { return fAutoStyleSheet != 0; }
    const ovak::VString& GetFontName() const { return fName; }
    void SetFontName(const ovak::VString& inName) { fName = inName; }
    int16_t GetSize() const { return fSize; }
    void SetSize(int16_t inSize) { fSize = inSize; }
    uint32_t GetFontFace() const { return fFace; }
    void SetFontFace(uint32_t inFace) { fFace = inFace; }
    bool IsBold() const { return (fFace & kGridFace_Bold) != 0; }
    void SetBold(bool inOn) { SetFaceBit(kGridFace_Bold, inOn); }
    bool IsItalic() const { return (fFace & kGridFace_Italic) != 0; }
    void SetItalic(bool inOn) { SetFaceBit(kGridFace_Italic, inOn); }
    bool IsUnderline() const { return (fFace & kGridFace_Underline) != 0; }
    void SetUnderline(bool inOn) { SetFaceBit(kGridFace_Underline, inOn); }
    int32_t GetHAlignment() const { return fHAlign; }
    void SetHAlignment(int32_t inAlign) { fHAlign = inAlign; }
    int32_t GetVAlignment() const { return fVAlign; }
    void SetVAlignment(int32_t inAlign) { fVAlign = inAlign; }

    VGridDynamicColor& GetDynamicColor() { return fColor; }
    const VGridDynamicColor& GetDynamicColor() const { return fColor; }
    void SetColor(const ovak::VColor& inColor) { fColor.SetStaticValue(inColor); }
    void GetColor(ovak::VColor& outColor) const { outColor = fColor.GetStaticValue(); }
    int32_t GetAutoOrRGBColor() const { return fColor.GetAutoOrRGBValue(); }
    uint32_t GetRGBAColor() const { return VGridDynamicColor::ToRGBA(fColor.GetStaticValue()); }

    // Style sheet, automatic style sheet, name (case-insensitive), size and
    // face; colour and alignments are not compared.
    bool EqualFontDescription(const VGridFont& inOther) const;

    // Legacy styles (bold 1, italic 2, underline 4) and faces exchange their
    // two lowest bits.
    static uint32_t FaceFromLegacyStyle(uint32_t inStyle)
    {
        return (inStyle & ~3u) | ((inStyle & 1u) << 1) | ((inStyle & 2u) >> 1);
    }

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The binary record of a font in a chunk; the first failing read ends it
    // with its code.
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);

private:
    void SetFaceBit(uint32_t inBit, bool inOn) { fFace = inOn ? (fFace | inBit) : (fFace & ~inBit); }

    int16_t fStyleSheet = -1;
    int32_t fAutoStyleSheet = 0;
    ovak::VString fName;
    int16_t fSize = -1;
    uint32_t fFace = 0;
    int32_t fHAlign = 7;
    int32_t fVAlign = 7;
    VGridDynamicColor fColor{-1};
};

// Copy flags of VGridColor::FromColor (255 copies both).
enum : int32_t { kGridColor_Even = 1, kGridColor_Odd = 2 };

class VGridColor : public ovak::VObject, public ovak::IBaggable {
public:
    static VGridColor sDefaultBGColor;   // white rows

    VGridColor() = default;
    VGridColor(const VGridColor& inOther, int32_t inFlags) : VGridColor() { FromColor(inOther, inFlags); }
    VGridColor(const VGridColor&) = default;
    VGridColor& operator=(const VGridColor&) = default;

    void FromColor(const VGridColor& inOther, int32_t inFlags)
    {
        if ((inFlags & kGridColor_Even) != 0)
            fEven = inOther.fEven;
        if ((inFlags & kGridColor_Odd) != 0)
            fOdd = inOther.fOdd;
    }
    template <class Color>
    void SetColors(const Color& inEven, const Color& inOdd)
    {
        fEven.FromV8ZColor(inEven);
        fOdd.FromV8ZColor(inOdd);
    }
    template <class Color>
    void GetColors(Color& outEven, Color& outOdd) const
    {
        fEven.ToV8ZColor(outEven);
        fOdd.ToV8ZColor(outOdd);
    }
    VGridDynamicColor& Even() { return fEven; }
    VGridDynamicColor& Odd() { return fOdd; }
    const VGridDynamicColor& Even() const { return fEven; }
    const VGridDynamicColor& Odd() const { return fOdd; }
    const ovak::VColor& GetEvenColor() const { return fEven.GetStaticValue(); }
    const ovak::VColor& GetOddColor() const { return fOdd.GetStaticValue(); }
    void GetAutoOrBGR(int32_t& outEven, int32_t& outOdd) const
    {
        outEven = fEven.GetAutoOrBGRValue();
        outOdd = fOdd.GetAutoOrBGRValue();
    }

    [[nodiscard]] ovak::VError SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const override;
    // The same description through a writer or reader of any target.
    [[nodiscard]] ovak::VError SaveDescription(ovak::VDescriptionWriter& ioElement, ovak::VString& outKind) const;
    [[nodiscard]] ovak::VError LoadDescription(const ovak::VDescriptionReader& inElement);
    [[nodiscard]] ovak::VError LoadFromBag(const ovak::VValueBag& inBag) override;
    // The even then odd colour, 4 bytes each (automatic-or-BGR values).
    [[nodiscard]] int32_t ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext);

private:
    VGridDynamicColor fEven{-1};
    VGridDynamicColor fOdd{-1};
};
