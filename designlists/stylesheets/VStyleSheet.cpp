/*
 * Stores a named font description as four value bags, one per platform, and supplies the editable
 * counterpart from which new sheets are built. The font getters go through
 * _GetRelevantPlatformBag, which makes a missing bag on the spot, and cut the stored numbers to
 * the width they return. Saving, loading and making sheets with default fonts walk the same table,
 * kSheetPlatforms, so the stored keys stay in one place. A special font is stored as a negative
 * number and becomes a name when it is read. Face and size for the running platform are cached
 * until LoadFromBag_v11 replaces the bags.
 */
#include "designlists/stylesheets/VStyleSheet.h"

#include <string>

#include "platform/graphics/VFont.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

const VValueBag::StKey kSheetFontName("fontname");
const VValueBag::StKey kSheetSpecialFont("specialfontid");
const VValueBag::StKey kSheetFace("face");
const VValueBag::StKey kSheetSize("size");

// The position of a row counts as well as its platform: both ID-taking Create functions fill
// bags[0] to bags[3] by table index and pass them on as Mac, XP, Windows 2000 and Vista. A
// reordered row would give one platform the font of another.
struct PlatformKeys {
    VStyleSheet::StyleSheetPlatform fPlatform;
    const char* fList;   // the list of the bag form
    const char* fFontKey;
    const char* fSizeKey;
};

// In the order the bag form writes them: macOS, Windows XP, Windows 2000,
// Windows Vista.
constexpr PlatformKeys kSheetPlatforms[] = {
    {VStyleSheet::kPlatform_Mac, "info_OSX", "k_Default_OSX_Font", "k_Default_OSX_Size"},
    {VStyleSheet::kPlatform_XP, "info_XP", "k_Default_WXP_Font", "k_Default_WXP_Size"},
    {VStyleSheet::kPlatform_Win2000, "info_Win2000", "k_Default_W2K_Font", "k_Default_W2K_Size"},
    {VStyleSheet::kPlatform_Vista, "info_WinVista", "k_Default_WinVista_Font", "k_Default_WinVista_Size"},
};

// Starts from 0, so a null bag reads as face 0, size 0 and no special font.
int32_t SheetLong(const VValueBag* inBag, const VValueBag::StKey& inKey)
{
    int32_t value = 0;
    if (inBag != nullptr)
        (void)inBag->GetLong(inKey, value);
    return value;
}

// A localized size: at most 31 characters, leading blanks skipped, the
// digits up to the first other character; 0 without any.
int32_t SheetSizeOf(const VString& inText)
{
    std::string text = inText.ToStdString();
    if (text.size() > 31)
        text.resize(31);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    // No digit is taken once the value has reached 100000, which keeps the multiplication far from
    // overflow. "  12 pt" gives 12, "1234567" gives 123456, and "-12" gives 0 because the minus
    // sign ends the scan at once.
    int32_t size = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && size < 100000; ++at)
        size = size * 10 + (text[at] - '0');
    return size;
}

bool IsSheetPlatform(VStyleSheet::StyleSheetPlatform inPlatform)
{
    return inPlatform >= VStyleSheet::kPlatform_Win2000 && inPlatform <= VStyleSheet::kPlatform_Vista;
}

}   // namespace

// Stepping past kPlatform_Vista gives 6, which has no enumerator but fits the enum's int32_t.
// Nothing wraps around, so a loop needs its own end test.
VStyleSheet::StyleSheetPlatform& operator++(VStyleSheet::StyleSheetPlatform& ioPlatform)
{
    ioPlatform = VStyleSheet::StyleSheetPlatform(int32_t(ioPlatform) + 1);
    return ioPlatform;
}

VStyleSheet::VStyleSheet(int32_t inID, const VString& inName, VValueBag* inMac, VValueBag* inXP, VValueBag* inWin2000,
                         VValueBag* inVista)
    : fName(inName), fID(inID), fMac(inMac), fXP(inXP), fWin2000(inWin2000), fVista(inVista)
{}

// The base classes are built afresh, so the new sheet starts its own reference count. The cached
// face and size can be copied because both sheets hold the same bags.
VStyleSheet::VStyleSheet(const VStyleSheet& inOther, const VString& inName)
    : VObject(), IRefCountable(), fName(inName), fID(inOther.fID), fFace(inOther.fFace),
      fFaceCached(inOther.fFaceCached), fSize(inOther.fSize), fSizeCached(inOther.fSizeCached), fMac(inOther.fMac),
      fXP(inOther.fXP), fWin2000(inOther.fWin2000), fVista(inOther.fVista)
{}

VStyleSheet::VStyleSheet(const VValueBag& inBag) { LoadFromBag_v11(inBag); }

VStyleSheet::VStyleSheet(const VString& inName, const VString& inFontName, uint8_t inSize, int16_t inFace)
    : fName(inName)
{
    // The slots are still empty, so the lookup makes a new bag for each row and cannot return null
    // for a platform of the table. No special font is written, which leaves inFontName in force.
    for (const PlatformKeys& platform : kSheetPlatforms) {
        VValueBag* bag = _GetRelevantPlatformBag(platform.fPlatform);
        (void)bag->SetString(kSheetFontName, inFontName);
        (void)bag->SetLong(kSheetFace, int32_t(uint8_t(inFace)));
        (void)bag->SetLong(kSheetSize, int32_t(inSize));
    }
}

VStyleSheet* VStyleSheet::Create(int32_t inID, const VString& inName)
{
    VRefPtr<VValueBag> bags[4];
    for (size_t i = 0; i < 4; ++i) {
        // AdoptRef takes over the reference that new gives, and the constructor adds one for the
        // sheet. When the array goes away, the sheet is left holding the bags.
        bags[i] = AdoptRef(new VValueBag);
        // Without the application's strings: the standard font in 12 points.
        const VString font = gs(kSheetPlatforms[i].fFontKey, "");
        (void)bags[i]->SetString(kSheetFontName, font.IsEmpty() ? VFontMgr::GetStdFontName() : font);
        (void)bags[i]->SetLong(kSheetFace, 0);
        (void)bags[i]->SetLong(kSheetSize, SheetSizeOf(gs(kSheetPlatforms[i].fSizeKey, "12")));
    }
    return new VStyleSheet(inID, inName, bags[0].Get(), bags[1].Get(), bags[2].Get(), bags[3].Get());
}

VStyleSheet* VStyleSheet::Create(int32_t inID, const VStyleSheet_mutable& inDescription)
{
    VRefPtr<VValueBag> bags[4];
    // Cloning keeps the sheet apart from the description, which may be edited further. No null
    // test is needed because the description's constructor makes a bag for each of these
    // platforms.
    for (size_t i = 0; i < 4; ++i)
        bags[i] = AdoptRef(inDescription.GetPlatformBag(kSheetPlatforms[i].fPlatform)->Clone());
    return new VStyleSheet(inID, inDescription.fName, bags[0].Get(), bags[1].Get(), bags[2].Get(), bags[3].Get());
}

VStyleSheet* VStyleSheet::CreateFromBag_v11(const VValueBag& inBag) { return new VStyleSheet(inBag); }

VStyleSheet* VStyleSheet::CloneWithNewName(const VString& inName) const { return new VStyleSheet(*this, inName); }

// Const, yet it may fill a slot, which is why the slots are mutable. The pointer is borrowed: it
// is good while the sheet holds that bag, and LoadFromBag_v11 puts other bags in place.
VValueBag* VStyleSheet::_GetRelevantPlatformBag(StyleSheetPlatform inPlatform) const
{
    VRefPtr<VValueBag>* slot = nullptr;
    switch (inPlatform) {
        case kPlatform_Mac:
            slot = &fMac;
            break;
        case kPlatform_XP:
            slot = &fXP;
            break;
        case kPlatform_Win2000:
            slot = &fWin2000;
            break;
        case kPlatform_Vista:
            slot = &fVista;
            break;
        default:
            return nullptr;
    }
    if (!*slot)
        *slot = AdoptRef(new VValueBag);
    return slot->Get();
}

uint8_t VStyleSheet::GetFaceForPlatform(StyleSheetPlatform inPlatform) const
{
    return uint8_t(SheetLong(_GetRelevantPlatformBag(inPlatform), kSheetFace));
}

uint8_t VStyleSheet::GetSizeForPlatform(StyleSheetPlatform inPlatform) const
{
    // A stored size of 300 reads as 44, its low 8 bits.
    return uint8_t(SheetLong(_GetRelevantPlatformBag(inPlatform), kSheetSize));
}

int16_t VStyleSheet::GetSpecialFontIdForPlatform(StyleSheetPlatform inPlatform) const
{
    // A stored 65533 has the same low 16 bits as -3, so both read as the application font.
    return int16_t(SheetLong(_GetRelevantPlatformBag(inPlatform), kSheetSpecialFont));
}

void VStyleSheet::GetFontNameForPlatform(StyleSheetPlatform inPlatform, VString* outName) const
{
    if (outName == nullptr)
        return;
    // The special font is looked at first because SetPlatformInfo leaves "fontname" empty when it
    // sets one. Zero and positive numbers fall through to the stored name.
    const int16_t special = GetSpecialFontIdForPlatform(inPlatform);
    if (special < 0) {
        *outName = special == -3 ? GetApplicationFontStr() : GetSystemFontStr();
        return;
    }
    // Cleared before the lookup, so a platform outside 2 to 5 gives an empty name and not what the
    // caller's string held.
    outName->Clear();
    if (const VValueBag* bag = _GetRelevantPlatformBag(inPlatform))
        (void)bag->GetString(kSheetFontName, *outName);
}

uint8_t VStyleSheet::GetFaceForThisPlatform() const
{
    // The flag is needed because 0 is itself a possible face. Once it is set, a change inside the
    // bag no longer shows here, while GetFaceForPlatform still reads the bag.
    if (!fFaceCached) {
        fFace = GetFaceForPlatform(GetCurrentPlatform());
        fFaceCached = true;
    }
    return fFace;
}

uint8_t VStyleSheet::GetSizeForThisPlatform() const
{
    if (!fSizeCached) {
        // GetSizeForPlatform has already cut the value to 8 bits, so the wider cache holds 0 to
        // 255 and the cast on return loses nothing.
        fSize = GetSizeForPlatform(GetCurrentPlatform());
        fSizeCached = true;
    }
    return uint8_t(fSize);
}

void VStyleSheet::GetFontNameForThisPlatform(VString* outName) const
{
    GetFontNameForPlatform(GetCurrentPlatform(), outName);
}

VStyleSheet::StyleSheetPlatform VStyleSheet::GetCurrentPlatform()
{
    static const StyleSheetPlatform sPlatform = kPlatform_Mac;
    return sPlatform;
}

const VString& VStyleSheet::GetApplicationFontStr()
{
    // The application's font list of the running platform, its second name.
    static const VString sName = [] {
        VString name;
        // The platform picks the list: kPlatform_Mac is 3, so list 808 is read. The first answer,
        // fallback included, is kept for the rest of the run, so the strings must be available by
        // the first call to have an effect.
        gs(name, 805 + int(GetCurrentPlatform()), 2);
        // Without the application's strings: the standard font.
        return name.IsEmpty() ? VFontMgr::GetStdFontName() : name;
    }();
    return sName;
}

const VString& VStyleSheet::GetSystemFontStr()
{
    // Fonts here have no translated names: the standard font family is
    // this system's font.
    static const VString sName = [] {
        // A name that comes back unchanged means that no translation was found.
        const VString name = VFontMgr::LocalizeFontName(VString("System Font"), 0, true);
        return name.EqualToString(VString("System Font"), false) ? VFontMgr::GetStdFontName() : name;
    }();
    return sName;
}

void VStyleSheet::SaveToBag(VValueBag& ioBag) const
{
    (void)ioBag.SetString(VValueBag::StKey("name"), fName);
    (void)ioBag.SetLong(VValueBag::StKey("id"), fID);
    // Loading accepts a list of exactly one bag, so ioBag should not already hold these lists.
    for (const PlatformKeys& platform : kSheetPlatforms)
        (void)ioBag.AddElement(VValueBag::StKey(platform.fList), _GetRelevantPlatformBag(platform.fPlatform));
}

void VStyleSheet::LoadFromBag_v11(const VValueBag& inBag)
{
    // Reset first, so that entries absent from inBag do not leave the former name and ID standing.
    fName.Clear();
    fID = 0;
    (void)inBag.GetString(VValueBag::StKey("name"), fName);
    (void)inBag.GetLong(VValueBag::StKey("id"), fID);
    // The cached values belong to the bags that are about to be replaced.
    fFaceCached = fSizeCached = false;
    for (const PlatformKeys& platform : kSheetPlatforms) {
        const VBagArray* list = inBag.GetElements(VValueBag::StKey(platform.fList));
        VValueBag* bag = list != nullptr && list->GetCount() == 1 ? list->GetNth(1) : nullptr;
        // Adds a reference to the bag inside inBag, so the loaded sheet shares it and makes no
        // copy. A null leaves the slot empty until its first use.
        VRefPtr<VValueBag> held(bag);
        switch (platform.fPlatform) {
            case kPlatform_Mac:
                fMac = held;
                break;
            case kPlatform_XP:
                fXP = held;
                break;
            case kPlatform_Win2000:
                fWin2000 = held;
                break;
            // Vista is the one row left for this branch; a further platform in the table would
            // need its own case, or it would overwrite fVista.
            default:
                fVista = held;
                break;
        }
    }
}

VStyleSheet_mutable::VStyleSheet_mutable()
    : fMac(AdoptRef(new VValueBag)), fXP(AdoptRef(new VValueBag)), fWin2000(AdoptRef(new VValueBag)),
      fVista(AdoptRef(new VValueBag))
{}

// Makes nothing, unlike the lookup of VStyleSheet, since the constructor has filled the slots.
// Writing through the borrowed pointer edits the description itself.
VValueBag* VStyleSheet_mutable::GetPlatformBag(VStyleSheet::StyleSheetPlatform inPlatform) const
{
    switch (inPlatform) {
        case VStyleSheet::kPlatform_Mac:
            return fMac.Get();
        case VStyleSheet::kPlatform_XP:
            return fXP.Get();
        case VStyleSheet::kPlatform_Win2000:
            return fWin2000.Get();
        case VStyleSheet::kPlatform_Vista:
            return fVista.Get();
        default:
            return nullptr;
    }
}

void VStyleSheet_mutable::SetPlatformInfo(VStyleSheet::StyleSheetPlatform inPlatform, const VString& inFontName,
                                          int32_t inSize, int32_t inFace, bool inLiteralName)
{
    VValueBag* bag = IsSheetPlatform(inPlatform) ? GetPlatformBag(inPlatform) : nullptr;
    if (bag == nullptr)
        return;
    // Written to the bag even when it stays 0, so an ordinary name replaces a special font set
    // earlier.
    int32_t special = 0;
    VString name = inFontName;
    if (!inLiteralName) {
        // The application font is tested first and wins when both names are equal, for instance
        // when both have fallen back to the standard font.
        if (inFontName.CompareToString(VStyleSheet::GetApplicationFontStr(), false) == CR_EQUAL)
            special = -3;
        else if (inFontName.CompareToString(VStyleSheet::GetSystemFontStr(), false) == CR_EQUAL)
            special = -2;
        // With the name dropped, readers get whatever name the special font has where the sheet is
        // used.
        if (special != 0)
            name.Clear();
    }
    (void)bag->SetString(kSheetFontName, name);
    (void)bag->SetLong(kSheetSpecialFont, special);
    (void)bag->SetLong(kSheetFace, inFace);
    (void)bag->SetLong(kSheetSize, inSize);
}

// The ID should be negative: with 0 or more, GetFontNameForPlatform returns the stored name, which
// is empty here.
void VStyleSheet_mutable::SetPlatformInfoSpecialFont(VStyleSheet::StyleSheetPlatform inPlatform,
                                                     int16_t inSpecialFontID, int32_t inSize, int32_t inFace)
{
    VValueBag* bag = IsSheetPlatform(inPlatform) ? GetPlatformBag(inPlatform) : nullptr;
    if (bag == nullptr)
        return;
    (void)bag->SetString(kSheetFontName, VString());
    (void)bag->SetLong(kSheetSpecialFont, inSpecialFontID);
    (void)bag->SetLong(kSheetFace, inFace);
    (void)bag->SetLong(kSheetSize, inSize);
}

}   // namespace ovak
