// Fonts: a family name, a face (the toolbox face bits) and a pixel size at
// 72 dpi. Text is drawn and measured with the bundled DejaVu family only
// (Sans, Sans Mono, Serif, through a private fontconfig configuration); a
// name the configuration does not know falls back to DejaVu Sans and the
// font keeps the name it was asked for. The font manager hands out the
// standard fonts by number, the list of family names and the list of the
// font names used last.
// Thread rule: fonts are immutable and counted, any task; the font manager
// serializes its own calls.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

// The toolbox face bits. Bold, italic, underline and strike-through are
// drawn; the other bits are kept with the font and do not change the text.
using VFontFace = uint16_t;
enum : VFontFace {
    kFontFaceNormal = 0,
    kFontFaceItalic = 1,
    kFontFaceBold = 2,
    kFontFaceUnderline = 4,
    kFontFaceExtended = 8,
    kFontFaceCondensed = 16,
    kFontFaceShadow = 32,
    kFontFaceOutline = 64,
    kFontFaceStrikeout = 128,
};

class VFont : public VObject, public IRefCountable {
public:
    // Sizes are pixels at 72 dpi (one pixel a point), clamped into
    // [kMinPixelSize, kMaxPixelSize] (a size that is not a number gives the
    // smallest).
    static constexpr double kMinPixelSize = 1;
    static constexpr double kMaxPixelSize = 1000;
    VFont(const VString& inName, VFontFace inFace, double inPixelSize);

    // The font's name, as it was asked for. The family has one name whatever
    // the kind of name asked for (full, family, localized or not).
    VString GetName(int inNameKind = 3, bool inLocalized = false, bool inFamily = true) const;
    VFontFace GetFace() const { return fFace; }
    double GetPixelSize() const { return fPixelSize; }
    bool IsBold() const { return (fFace & kFontFaceBold) != 0; }
    bool IsItalic() const { return (fFace & kFontFaceItalic) != 0; }
    bool IsUnderline() const { return (fFace & kFontFaceUnderline) != 0; }
    bool IsStrikeout() const { return (fFace & kFontFaceStrikeout) != 0; }

    // The family the private configuration draws the font with: the name
    // itself when it is known, DejaVu Sans for an unknown one.
    VString GetMatchedFamilyName() const;

    // A new font (retained: the caller releases it) of the same name and
    // face, at inSize points at inDpi dots per inch (the pixel size is
    // inSize * inDpi / 72); null for a resolution that is not positive or
    // when memory runs out. The flag is kept for callers: sizes are never
    // rounded here.
    VFont* DeriveFontSize(double inSize, double inDpi = 72, bool inFlag = true) const;
    // The same with another face.
    VFont* DeriveFontFace(VFontFace inFace) const;

    bool operator==(const VFont& inOther) const;

private:
    VString fName;
    VFontFace fFace;
    double fPixelSize;
};

class VFontMgr {
public:
    // The name of the family of the standard fonts.
    static const VString& GetStdFontName();
    // Standard font inNumber, retained, all of the one family: 2 the system
    // font of controls (13 pixels), 3 small controls (11), 4 mini controls
    // (9), 7 views (12), 12 the bold system font (11, bold), 16 labels (12);
    // any other number the 12-pixel application font; null for a negative
    // number or when memory runs out.
    static VFont* RetainStdFont(int inNumber);
    // The font of that name, face and size in points at inDpi dots per
    // inch, retained; null for an empty name or a resolution that is not
    // positive.
    static VFont* RetainFont(const VString& inName, VFontFace inFace, double inSize, double inDpi = 72);

    // The family names the private configuration knows, sorted.
    static void GetFontNameList(std::vector<VString>& outNames);
    // The full names (family and style, "DejaVu Sans Bold") of the fonts the
    // private configuration knows, sorted.
    static void GetFontFullNameList(std::vector<VString>& outNames);
    // True when the project's font configuration was read and holds the
    // family; false when text falls back to whatever fontconfig found (the
    // reason is then in GetConfigurationError).
    [[nodiscard]] static bool IsConfigured();
    static VString GetConfigurationError();

    // Whether text of the family can show that face (kFontFaceBold or
    // kFontFaceItalic) from a font of its own: false when the configuration
    // has the family without such a face; true for a family it does not
    // have (its text shows in a font that has every face) and for any
    // other face.
    static bool FamilyOffersFace(const VString& inFamily, VFontFace inFace);

    // Display names are the families' own names: the family has no
    // translated names, so both ways give the name back.
    static VString LocalizeFontName(const VString& inName, int inNameKind = 2, bool inFamily = true);
    static VString UnLocalizeFontName(const VString& inName, int inNameKind = 2, bool inFamily = true);

    // The font names used last, the most recent first, at most
    // kMaxLastUsedFontNames of them, each once (compared exactly).
    static constexpr size_t kMaxLastUsedFontNames = 10;
    // Turns a localized name back into the font's own name and puts it at
    // the top of the list; inLocalized says whether the name is a display
    // name. An empty name changes nothing.
    static void AddLastUsedFontName(const VString& inName, bool inLocalized);
    static std::vector<VString> GetLastUsedFontNames();

    // The list of last used font names: the names as given, and their own
    // (unlocalized) names, under one lock.
    class VLastUsedFontNameMgr {
    public:
        void Add(const VString& inName, const VString& inOwnName);
        std::vector<VString> GetOwnNames() const;
        std::vector<VString> GetNames() const;
        void Clear();   // empties both lists

    private:
        mutable std::mutex fLock;
        std::vector<VString> fNames;
        std::vector<VString> fOwnNames;
    };
    static VLastUsedFontNameMgr& GetLastUsedFontNameMgr();
};

}  // namespace ovak
