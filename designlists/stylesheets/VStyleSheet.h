// A style sheet: a named, numbered font description that objects of
// binary forms, list boxes and the form editors name by its number. It
// holds one platform bag per platform ("fontname", "specialfontid": -3
// the application font, other negatives the system font; "face", "size")
// and is not changed once made: an edit builds a new one from a
// VStyleSheet_mutable. The stored form is the "v11" bag: "name", "id" and
// one platform bag in each of "info_OSX", "info_XP", "info_Win2000" and
// "info_WinVista".
// Thread rule: a style sheet fills its missing platform bags and its
// caches on first use; it is shared by the design and drawing code of the
// main task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VStyleSheet_mutable;

class VStyleSheet : public VObject, public IRefCountable {
public:
    // The platforms a style sheet holds a font for; this one draws with 3.
    enum StyleSheetPlatform : int32_t {
        kPlatform_Win2000 = 2,
        kPlatform_Mac = 3,
        kPlatform_XP = 4,
        kPlatform_Vista = 5,
    };

    // New style sheets, one reference for the caller: with the default
    // fonts (the localized default font and size of each platform), with
    // copies of the description's bags, or read from the bag form.
    static VStyleSheet* Create(int32_t inID, const VString& inName);
    static VStyleSheet* Create(int32_t inID, const VStyleSheet_mutable& inDescription);
    static VStyleSheet* CreateFromBag_v11(const VValueBag& inBag);
    // The same ID and the very same platform bags under another name.
    VStyleSheet* CloneWithNewName(const VString& inName) const;

    // Retains the bags it is given (any may be null).
    VStyleSheet(int32_t inID, const VString& inName, VValueBag* inMac, VValueBag* inXP, VValueBag* inWin2000,
                VValueBag* inVista);
    VStyleSheet(const VStyleSheet& inOther, const VString& inName);
    explicit VStyleSheet(const VValueBag& inBag);
    // A style sheet of ID 0 with that font on every platform.
    VStyleSheet(const VString& inName, const VString& inFontName, uint8_t inSize, int16_t inFace = 0);
    ~VStyleSheet() override = default;

    const VString& GetName() const { return fName; }
    int32_t GetID() const { return fID; }

    // The platform bag's values: "face" and "size" their low 8 bits,
    // "specialfontid" its low 16 bits; 0 for a platform out of 2 to 5.
    uint8_t GetFaceForPlatform(StyleSheetPlatform inPlatform) const;
    uint8_t GetSizeForPlatform(StyleSheetPlatform inPlatform) const;
    int16_t GetSpecialFontIdForPlatform(StyleSheetPlatform inPlatform) const;
    // The application font's name for special font -3, the system font's
    // for other negatives, else "fontname".
    void GetFontNameForPlatform(StyleSheetPlatform inPlatform, VString* outName) const;
    uint8_t GetFaceForThisPlatform() const;
    uint8_t GetSizeForThisPlatform() const;
    void GetFontNameForThisPlatform(VString* outName) const;

    static StyleSheetPlatform GetCurrentPlatform();
    static const VString& GetApplicationFontStr();
    static const VString& GetSystemFontStr();

    // The bag form; a missing platform bag is written as an empty one.
    void SaveToBag(VValueBag& ioBag) const;
    // A list holding other than exactly one bag leaves that platform
    // without one.
    void LoadFromBag_v11(const VValueBag& inBag);

    // The platform's bag, made empty when missing; null out of 2 to 5.
    const VValueBag* GetPlatformBag(StyleSheetPlatform inPlatform) const { return _GetRelevantPlatformBag(inPlatform); }

private:
    VValueBag* _GetRelevantPlatformBag(StyleSheetPlatform inPlatform) const;

    VString fName;
    int32_t fID = 0;
    mutable uint8_t fFace = 0;
    mutable bool fFaceCached = false;
    mutable uint16_t fSize = 0;
    mutable bool fSizeCached = false;
    mutable VRefPtr<VValueBag> fMac, fXP, fWin2000, fVista;
};

VStyleSheet::StyleSheetPlatform& operator++(VStyleSheet::StyleSheetPlatform& ioPlatform);

// The editable description a style sheet is made from: a name and four
// platform bags (made empty).
class VStyleSheet_mutable : public VObject {
public:
    VStyleSheet_mutable();

    // Platforms 2 to 5 only. With inLiteralName the name is stored as it
    // is; otherwise the application and the system font's names (compared
    // without case) become their special fonts.
    void SetPlatformInfo(VStyleSheet::StyleSheetPlatform inPlatform, const VString& inFontName, int32_t inSize,
                         int32_t inFace, bool inLiteralName);
    void SetPlatformInfoSpecialFont(VStyleSheet::StyleSheetPlatform inPlatform, int16_t inSpecialFontID, int32_t inSize,
                                    int32_t inFace);
    // Null out of 2 to 5.
    VValueBag* GetPlatformBag(VStyleSheet::StyleSheetPlatform inPlatform) const;

    VString fName;

private:
    VRefPtr<VValueBag> fMac, fXP, fWin2000, fVista;
};

}   // namespace ovak
