// Font descriptions of form objects and the system fonts of the flat look
// that the automatic style sheet types stand for.
#include "forms/model/VLayoutObjectFontSpec.h"

#include "designlists/VDesignLists.h"
#include "platform/graphics/VFont.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Normal is the standard font of the look, main the same in bold,
// additional the mini control font.
const VAutomaticFont kAutomaticFonts[] = {
    {"DejaVu Sans", 12, 0},
    {"DejaVu Sans", 12, VLayoutObjectFontSpec::kFace_Bold},
    {"DejaVu Sans", 9, 0},
};

}   // namespace

// A type outside the automatic range, such as kAutoStyleSheet_None, gets the normal font. The
// table is indexed by type - 1, so its rows must follow the order of the enum.
const VAutomaticFont& GetAutomaticFont(EAutoStyleSheetType inType)
{
    if (inType >= kAutoStyleSheet_Normal && inType <= kAutoStyleSheet_Additional)
        return kAutomaticFonts[inType - 1];
    return kAutomaticFonts[0];
}

// The object's face bits and those of VFont are separate sets, so they are translated one by one;
// other bits of fFace are dropped.
uint16_t VLayoutObjectFontSpec::GetVFontFace() const
{
    uint16_t face = kFontFaceNormal;
    if (fFace & kFace_Bold)
        face |= kFontFaceBold;
    if (fFace & kFace_Italic)
        face |= kFontFaceItalic;
    if (fFace & kFace_Underline)
        face |= kFontFaceUnderline;
    return face;
}

void VLayoutObjectFontSpec::ApplyStyleSheet(obj**, VStyleSheetManager* inManager, bool inReplaceFace)
{
    // A style sheet of the database gives its font; one the manager does not
    // know leaves the object's own font.
    if (inManager != nullptr && fStyleSheetID != -1) {
        // The results go into locals, so a failed lookup returns with the object's font unchanged.
        // It does not fall back to the automatic type.
        VString name;
        int16_t size = 0, face = 0;
        if (!inManager->GetStyleInfo(fStyleSheetID, name, &size, &face))
            return;
        fFontName = name;
        fLegacyFont = false;
        fSize = size;
        // Without replacement the sheet's styles are added to the object's: an italic object under
        // a bold sheet becomes bold italic.
        fFace = inReplaceFace ? face : int16_t(fFace | face);
        return;
    }
    if (fAutomatic < kAutoStyleSheet_Normal || fAutomatic > kAutoStyleSheet_Additional)
        return;
    const VAutomaticFont& font = GetAutomaticFont(fAutomatic);
    fFontName = VString(font.family);
    fLegacyFont = false;
    // A size of the object's own survives an automatic font only; the database sheet above
    // replaces it regardless.
    if (!fOwnSize)
        fSize = font.size;
    fFace = inReplaceFace ? font.face : int16_t(fFace | font.face);
}

// Fields are compared by hand, so a new one must be added here to count. fOwnSize takes no part:
// specs that differ only in it are equal.
bool VLayoutObjectFontSpec::operator==(const VLayoutObjectFontSpec& inOther) const
{
    return fFontName.EqualToStringRaw(inOther.fFontName) && fSize == inOther.fSize && fHeight == inOther.fHeight &&
           fFace == inOther.fFace && fLegacyFontNumber == inOther.fLegacyFontNumber &&
           fLegacyFont == inOther.fLegacyFont && fJustification == inOther.fJustification &&
           fVJustification == inOther.fVJustification && fStyleSheetID == inOther.fStyleSheetID &&
           fAutomatic == inOther.fAutomatic;
}

// The name is localized, so it changes with the language; a type outside the range gives an empty
// name.
VString VLayoutObjectFontSpec::GetAutomaticStyleSheetName(EAutoStyleSheetType inType)
{
    static const char* const kKeys[] = {"PL_automatic", "PL_automatic_main", "PL_automatic_additional"};
    VString name;
    if (inType >= kAutoStyleSheet_Normal && inType <= kAutoStyleSheet_Additional)
        Localize8ZString(kKeys[inType - 1], name);
    return name;
}

// Matches against the localized names, so a name taken under another language may not be found. An
// empty name is settled first and never reaches the comparison.
EAutoStyleSheetType VLayoutObjectFontSpec::GetAutomaticStyleSheetByName(const VString& inName)
{
    if (inName.IsEmpty())
        return kAutoStyleSheet_None;
    for (int type = kAutoStyleSheet_Normal; type <= kAutoStyleSheet_Additional; ++type)
        if (inName.EqualToString(GetAutomaticStyleSheetName(EAutoStyleSheetType(type))))
            return EAutoStyleSheetType(type);
    return kAutoStyleSheet_None;
}

// Only the main and additional types are restricted, to the three kinds below; normal and none
// pass for any kind.
bool VLayoutObjectFontSpec::IsAutoStyleSheetValidForObject(EAutoStyleSheetType inType, int inKind)
{
    if (inType != kAutoStyleSheet_Main && inType != kAutoStyleSheet_Additional)
        return true;
    return inKind == 7 || inKind == 12 || inKind == 13;
}

void VLayoutObjectFontSpec::GetOrderedStyleNames(V8ZDatabase* inDatabase, std::vector<VString>& outNames, int inKind)
{
    outNames.clear();
    for (int type = kAutoStyleSheet_Normal; type <= kAutoStyleSheet_Additional; ++type)
        if (IsAutoStyleSheetValidForObject(EAutoStyleSheetType(type), inKind))
            outNames.push_back(GetAutomaticStyleSheetName(EAutoStyleSheetType(type)));
    VRefPtr<VStyleSheetManager> manager =
        inDatabase != nullptr ? AdoptRef(VStyleSheetManager::RetainManager(inDatabase)) : VRefPtr<VStyleSheetManager>();
    // Without a database or a manager the list ends with the automatic names.
    if (!manager)
        return;
    // The sheets are collected apart and then appended, so the automatic names stay in front
    // whatever the manager does with its output vector.
    std::vector<VString> sheets;
    manager->GetOrderedStyleNames(sheets);
    outNames.insert(outNames.end(), sheets.begin(), sheets.end());
}

}   // namespace ovak
