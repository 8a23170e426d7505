// The font manager: the standard fonts by number, fonts by name, the family
// names of the private configuration, and the list of the font names used
// last (most recent first, each once, a bounded number).
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/graphics/VFont.h"
#include "platform/graphics/detail/VTextEngine.h"

namespace ovak {

// The name is built on the first call and lives until the program ends, so the reference handed
// out stays valid.
const VString& VFontMgr::GetStdFontName()
{
    static const VString sName("DejaVu Sans");
    return sName;
}

// Makes a new font on each call and hands its reference to the caller: VFontMetrics adopts it
// without retaining it again. Null comes back for a negative number or when the allocation fails.
VFont* VFontMgr::RetainStdFont(int inNumber)
{
    if (inNumber < 0)
        return nullptr;
    // The standard fonts by number, all of the one family: the system font
    // of controls (2), small (3) and mini (4) controls, views (7), the bold
    // system font (12), labels (16); every other number is the 12-pixel
    // application font.
    struct StdFont {
        int number;
        double size;
        VFontFace face;
    };
    static constexpr StdFont kStdFonts[] = {
        {2, 13, kFontFaceNormal}, {3, 11, kFontFaceNormal}, {4, 9, kFontFaceNormal},
        {7, 12, kFontFaceNormal}, {12, 11, kFontFaceBold},  {16, 12, kFontFaceNormal},
    };
    double size = 12;
    VFontFace face = kFontFaceNormal;
    // The numbers in the table are distinct, so at most one row matches and no break is needed.
    // Number 12 gives 11 pixels in bold; number 5 matches nothing and keeps the 12 pixels set
    // above.
    for (const StdFont& f : kStdFonts) {
        if (f.number == inNumber) {
            size = f.size;
            face = f.face;
        }
    }
    return new (std::nothrow) VFont(GetStdFontName(), face, size);
}

VFont* VFontMgr::RetainFont(const VString& inName, VFontFace inFace, double inSize, double inDpi)
{
    // Written as a negation so that a NaN resolution is refused too; infinity needs the second
    // test.
    if (inName.IsEmpty() || !(inDpi > 0) || !std::isfinite(inDpi))
        return nullptr;
    // Turns points into pixels, at 72 points an inch: size 12 at 96 dpi gives 16 pixels, and at 72
    // dpi the size stays as it is.
    return new (std::nothrow) VFont(inName, inFace, inSize * inDpi / 72);
}

void VFontMgr::GetFontNameList(std::vector<VString>& outNames)
{
    outNames = textengine::GetFamilyNames();
}

void VFontMgr::GetFontFullNameList(std::vector<VString>& outNames) { outNames = textengine::GetFullNames(); }

bool VFontMgr::FamilyOffersFace(const VString& inFamily, VFontFace inFace)
{
    // The engine is asked only about plain bold or plain italic of a family it knows; any other
    // face value, and any unknown family, is answered with true.
    if ((inFace != kFontFaceBold && inFace != kFontFaceItalic) || !textengine::IsKnownFamily(inFamily))
        return true;
    // The flag selects the face looked up: true for bold, false for italic.
    return textengine::FamilyHasFace(inFamily, inFace == kFontFaceBold);
}

bool VFontMgr::IsConfigured()
{
    return textengine::IsConfigured();
}

VString VFontMgr::GetConfigurationError()
{
    return VString(textengine::GetConfigurationError());
}

VString VFontMgr::LocalizeFontName(const VString& inName, int, bool)
{
    return inName;
}

VString VFontMgr::UnLocalizeFontName(const VString& inName, int, bool)
{
    return inName;
}

void VFontMgr::AddLastUsedFontName(const VString& inName, bool inLocalized)
{
    if (inName.IsEmpty())
        return;
    // The second argument is the name that duplicates are found by. As UnLocalizeFontName returns
    // its input, both arguments are equal at present.
    GetLastUsedFontNameMgr().Add(inName, inLocalized ? UnLocalizeFontName(inName) : inName);
}

std::vector<VString> VFontMgr::GetLastUsedFontNames()
{
    return GetLastUsedFontNameMgr().GetOwnNames();
}

VFontMgr::VLastUsedFontNameMgr& VFontMgr::GetLastUsedFontNameMgr()
{
    static VLastUsedFontNameMgr sMgr;
    return sMgr;
}

// Keeps two parallel lists in which index i means the same font, so each insertion, removal and
// trim is done to both under the one lock.
void VFontMgr::VLastUsedFontNameMgr::Add(const VString& inName, const VString& inOwnName)
{
    std::lock_guard lock(fLock);
    // An earlier entry is taken out before the name goes in front: adding C to A, B, C erases
    // index 2 and leaves C, A, B. The search may stop at the first match because each own name is
    // held once.
    for (size_t i = 0; i < fOwnNames.size(); ++i) {
        if (fOwnNames[i].EqualToStringRaw(inOwnName)) {
            fOwnNames.erase(fOwnNames.begin() + std::ptrdiff_t(i));
            fNames.erase(fNames.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    fOwnNames.insert(fOwnNames.begin(), inOwnName);
    fNames.insert(fNames.begin(), inName);
    // One call adds at most one entry, so this drops just the oldest.
    if (fOwnNames.size() > kMaxLastUsedFontNames) {
        fOwnNames.resize(kMaxLastUsedFontNames);
        fNames.resize(kMaxLastUsedFontNames);
    }
}

std::vector<VString> VFontMgr::VLastUsedFontNameMgr::GetOwnNames() const
{
    std::lock_guard lock(fLock);
    // The copy is made while the lock is still held, so the caller can walk it freely during later
    // additions.
    return fOwnNames;
}

std::vector<VString> VFontMgr::VLastUsedFontNameMgr::GetNames() const
{
    std::lock_guard lock(fLock);
    return fNames;
}

void VFontMgr::VLastUsedFontNameMgr::Clear()
{
    std::lock_guard lock(fLock);
    fNames.clear();
    fOwnNames.clear();
}

}  // namespace ovak
