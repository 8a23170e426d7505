// Fonts and backgrounds of the list box: copies by flags, comparisons and
// their value bags, with the legacy keys older bags hold.
#include "listbox/VGridFont.h"

#include "listbox/GridBagKeys.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

namespace G = GridBagKeys;

VGridFont VGridFont::sDefaultColumnFont;
VGridFont VGridFont::sDefaultHeaderFont;
VGridFont VGridFont::sDefaultFooterFont;

namespace {

// 0xFFFFFF is not negative, so SetAutomaticValue stores it as a fixed colour and adds the alpha:
// both rows become opaque white rather than an automatic kind.
VGridColor MakeWhiteRows()
{
    VGridColor white;
    white.Even().SetAutomaticValue(0xFFFFFF);
    white.Odd().SetAutomaticValue(0xFFFFFF);
    return white;
}

using G::ExactlyOneElement;

// False both when the element cannot be added and when the colour cannot be written into it. The
// kind the colour reports is dropped, so it never replaces the kind of the font or background
// being saved.
[[nodiscard]] bool AddColorElement(ovak::VDescriptionWriter& ioBag, const ovak::StPackedDictionaryKey& inKey,
                                   const VGridDynamicColor& inColor)
{
    ovak::VDescriptionWriter* element = ioBag.AddElement(inKey);
    ovak::VString kind;
    return element != nullptr && inColor.SaveDescription(*element, kind) == ovak::VE_OK;
}

}  // namespace

VGridColor VGridColor::sDefaultBGColor = MakeWhiteRows();

void VGridFont::FromFont(const VGridFont& inOther, int32_t inFlags)
{
    // All bits of -1 are set, so the tests below would pass too, but the assignment also carries
    // over face bits other than bold, italic and underline.
    if (inFlags == -1) {
        *this = inOther;
        return;
    }
    if ((inFlags & kGridFont_StyleSheet) != 0)
        fStyleSheet = inOther.fStyleSheet;
    if ((inFlags & kGridFont_Name) != 0)
        fName = inOther.fName;
    if ((inFlags & kGridFont_Size) != 0)
        fSize = inOther.fSize;
    // The three styles share fFace and are copied bit by bit, leaving the others alone: copying
    // only bold from a bold font onto face 5 (italic, underlined) gives 7.
    if ((inFlags & kGridFont_Bold) != 0)
        SetBold(inOther.IsBold());
    if ((inFlags & kGridFont_Italic) != 0)
        SetItalic(inOther.IsItalic());
    if ((inFlags & kGridFont_Underline) != 0)
        SetUnderline(inOther.IsUnderline());
    if ((inFlags & kGridFont_Color) != 0)
        fColor = inOther.fColor;
    if ((inFlags & kGridFont_HAlignment) != 0)
        fHAlign = inOther.fHAlign;
    if ((inFlags & kGridFont_VAlignment) != 0)
        fVAlign = inOther.fVAlign;
    if ((inFlags & kGridFont_AutoStyleSheet) != 0)
        fAutoStyleSheet = inOther.fAutoStyleSheet;
}

bool VGridFont::EqualFontDescription(const VGridFont& inOther) const
{
    return fStyleSheet == inOther.fStyleSheet && fAutoStyleSheet == inOther.fAutoStyleSheet &&
           fName.EqualToString(inOther.fName, false) && fSize == inOther.fSize && fFace == inOther.fFace;
}

ovak::VError VGridFont::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridFont::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    G::style_sheet.Set(&ioBag, fStyleSheet);
    G::font_automatic.Set(&ioBag, fAutoStyleSheet);
    if (!ioBag.SetString(G::name, fName) || !ioBag.SetLong(G::size, fSize) ||
        !ioBag.SetLong(G::face, int32_t(fFace)))
        return ovak::VE_MEMORY_FULL;
    G::horizontal_alignment.Set(&ioBag, fHAlign);
    G::vertical_alignment.Set(&ioBag, fVAlign);
    // The colour has an element of its own, which LoadDescription looks for before the legacy one.
    if (!AddColorElement(ioBag, G::dynColor, fColor))
        return ovak::VE_MEMORY_FULL;
    // Set last, so a save that fails leaves the caller's kind as it was.
    outKind = G::font.GetKeyString();
    return ovak::VE_OK;
}

ovak::VError VGridFont::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridFont::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    fStyleSheet = G::style_sheet.Get(&inBag);
    fAutoStyleSheet = G::font_automatic.Get(&inBag);
    // A missing name empties the font name, whereas a missing size below keeps the size the font
    // already had.
    if (!inBag.GetString(G::name, fName))
        fName = ovak::VString();
    int32_t size = 0;
    if (inBag.GetLong(G::size, size))
        fSize = int16_t(size);
    // The face wins over the legacy style, which is converted because bold and italic are swapped
    // there: style 5 (bold 1, underline 4) becomes face 6 (bold 2, underline 4).
    int32_t face = 0;
    if (inBag.GetLong(G::face, face))
        fFace = uint32_t(face);
    else
        fFace = FaceFromLegacyStyle(G::style.Get(&inBag));
    // When h_alignment is present its justification code is converted and horizontal_alignment is
    // ignored; SaveDescription writes only the latter.
    int32_t justification = 0;
    if (inBag.GetLong(G::h_alignment, justification))
        fHAlign = JustificationToAlign(ENTE_justification(justification));
    else
        fHAlign = G::horizontal_alignment.Get(&inBag);
    fVAlign = G::vertical_alignment.Get(&inBag);
    // The legacy element is tried only when there is no dynColor element to read, not when that
    // one fails to load. The two need different loaders, since the legacy value has red in its low
    // byte.
    if (const ovak::VDescriptionReader* color = ExactlyOneElement(inBag, G::dynColor))
        (void)fColor.LoadDescription(*color);   // an unreadable colour keeps the one there was
    else if (const ovak::VDescriptionReader* legacy = ExactlyOneElement(inBag, G::color))
        (void)fColor.LoadLegacyFromBag(*legacy);   // as above
    return ovak::VE_OK;
}

ovak::VError VGridColor::SaveToBag(ovak::VValueBag& ioBag, ovak::VString& outKind) const
{
    ovak::VBagDescriptionWriter writer(ioBag);
    return SaveDescription(writer.Root(), outKind);
}

ovak::VError VGridColor::SaveDescription(ovak::VDescriptionWriter& ioBag, ovak::VString& outKind) const
{
    // The even colour is written first; if it fails the odd one is not tried, and if the odd one
    // fails the even element is already in the bag.
    if (!AddColorElement(ioBag, G::even_ovak, fEven) || !AddColorElement(ioBag, G::odd_ovak, fOdd))
        return ovak::VE_MEMORY_FULL;
    outKind = G::back_color.GetKeyString();
    return ovak::VE_OK;
}

ovak::VError VGridColor::LoadFromBag(const ovak::VValueBag& inBag)
{
    ovak::VBagDescriptionReader reader(inBag);
    return LoadDescription(reader.Root());
}

ovak::VError VGridColor::LoadDescription(const ovak::VDescriptionReader& inBag)
{
    // Ties a row colour to its current key and its legacy key, so that both rows follow the same
    // loading rule.
    struct Side {
        VGridDynamicColor* color;
        const ovak::StPackedDictionaryKey* key;
        const ovak::StPackedDictionaryKey* legacy;
    };
    // Each row is settled separately: one may come from its current key and the other from its
    // legacy key, and a row with neither keeps its colour.
    for (Side side : {Side{&fEven, &G::even_ovak, &G::even}, Side{&fOdd, &G::odd_ovak, &G::odd}}) {
        if (const ovak::VDescriptionReader* color = ExactlyOneElement(inBag, *side.key))
            (void)side.color->LoadDescription(*color);   // an unreadable colour keeps its value
        else if (const ovak::VDescriptionReader* legacy = ExactlyOneElement(inBag, *side.legacy))
            (void)side.color->LoadLegacyFromBag(*legacy);   // as above
    }
    // Colours that are absent or unreadable are not errors, so a caller cannot learn from the
    // result whether anything was loaded.
    return ovak::VE_OK;
}
