// VLayoutObjectFontSpec: the font of a form object: family name (or the
// legacy font number it came from), size, face bits (1 bold, 2 italic,
// 4 underline), justification, the style sheet it takes its font from and
// the automatic style sheet type (1 normal, 2 main, 3 additional) whose
// system font it uses instead of a name. ApplyStyleSheet gives the record's
// font the name, size and face that the style sheet or the automatic type
// stands for.
// Thread rule: a plain value owned by its form object.
#pragma once

#include <cstdint>
#include <vector>

#include "forms/model/EAutoStyleSheetType.h"
#include "platform/core/VString.h"
#include "platform/graphics/VWindowAlignment.h"

struct obj;

namespace ovak {

class V8ZDatabase;
class VStyleSheetManager;

class VLayoutObjectFontSpec {
public:
    // Face bits.
    static constexpr int16_t kFace_Bold = 1, kFace_Italic = 2, kFace_Underline = 4;
    // Justifications.
    static constexpr int32_t kJust_Default = 0, kJust_Left = 8, kJust_Right = 9, kJust_Center = 11, kJust_Justify = 100;

    const VString& GetFontName() const { return fFontName; }
    // A name given by the form: the legacy font flag is cleared.
    void SetFontName(const VString& inName)
    {
        fFontName = inName;
        fLegacyFont = false;
    }
    int16_t GetSize() const { return fSize; }
    void SetSize(int16_t inSize) { fSize = inSize; }
    // A size the description gives itself: the automatic type's system
    // font then brings its family and face but keeps this size.
    void SetOwnSize(int16_t inSize)
    {
        fSize = inSize;
        fOwnSize = true;
    }
    bool HasOwnSize() const { return fOwnSize; }
    int16_t GetHeight() const { return fHeight; }
    void SetHeight(int16_t inHeight) { fHeight = inHeight; }
    int16_t GetFace() const { return fFace; }
    void SetFace(int16_t inFace) { fFace = inFace; }
    // Sets the bits of inAdd, then clears those of inRemove.
    void SetFontFace(int16_t inAdd, int16_t inRemove) { fFace = int16_t((fFace | inAdd) & ~inRemove); }

    int16_t GetLegacyFontNumber() const { return fLegacyFontNumber; }
    bool IsLegacyFont() const { return fLegacyFont; }
    // The font of a legacy binary form, by number: the name is the one the
    // number stands for.
    void SetLegacyFont(int16_t inNumber, const VString& inName)
    {
        fLegacyFontNumber = inNumber;
        fFontName = inName;
        fLegacyFont = true;
    }

    // The alignment a justification code draws text with: right, centred,
    // justified, else left (the default code too).
    static AlignStyle AlignmentOf(int32_t inJustification)
    {
        switch (inJustification) {
            case kJust_Right:
                return AL_RIGHT;
            case kJust_Center:
                return AL_CENTER;
            case kJust_Justify:
                return AL_JUST;
            default:
                return AL_LEFT;
        }
    }

    // The automatic style sheets' names as the property list shows them
    // (1 normal, 2 main, 3 additional, localized; empty for another type),
    // and the type of a name (without regard to case; none for another).
    static VString GetAutomaticStyleSheetName(EAutoStyleSheetType inType);
    static EAutoStyleSheetType GetAutomaticStyleSheetByName(const VString& inName);
    // Whether an object of that kind may take the automatic style sheet:
    // the main and additional ones only buttons (7), fields and variables
    // (12, 13).
    static bool IsAutoStyleSheetValidForObject(EAutoStyleSheetType inType, int inKind);
    // The style sheet names an object of that kind offers: the automatic
    // ones it may take, then the database's sheets in name order.
    static void GetOrderedStyleNames(V8ZDatabase* inDatabase, std::vector<VString>& outNames, int inKind);

    int32_t GetJustification() const { return fJustification; }
    void SetJustification(int32_t inJustification) { fJustification = inJustification; }
    // The vertical placement of the text in the object, with the same codes
    // (kJust_Left top, kJust_Center middle, kJust_Right bottom); the default
    // is the kind's own placement.
    int32_t GetVJustification() const { return fVJustification; }
    void SetVJustification(int32_t inJustification) { fVJustification = inJustification; }
    int32_t GetStyleSheetID() const { return fStyleSheetID; }
    void SetStyleSheetID(int32_t inID) { fStyleSheetID = inID; }
    EAutoStyleSheetType GetAutomatic() const { return fAutomatic; }
    // Setting the automatic type drops the style sheet.
    void SetAutomatic(EAutoStyleSheetType inType)
    {
        fAutomatic = inType;
        fStyleSheetID = -1;
    }

    // The toolbox face bits of the face.
    uint16_t GetVFontFace() const;

    // The record's font from the style sheet (with a manager that knows the
    // sheet) or from the automatic type's system font; the face replaces
    // the description's face with inReplaceFace, else is added to it. A
    // description with neither changes nothing. The record is not read for the system font of
    // the flat look, which is the same for every object.
    void ApplyStyleSheet(obj** ioRecord, VStyleSheetManager* inManager, bool inReplaceFace);

    bool operator==(const VLayoutObjectFontSpec& inOther) const;

private:
    VString fFontName;
    int16_t fSize = 12;
    bool fOwnSize = false;
    int16_t fHeight = 0;
    int16_t fFace = 0;
    int16_t fLegacyFontNumber = 0;
    bool fLegacyFont = false;
    int32_t fJustification = kJust_Default;
    int32_t fVJustification = kJust_Default;
    int32_t fStyleSheetID = -1;
    EAutoStyleSheetType fAutomatic = kAutoStyleSheet_None;
};

// The system fonts of the flat look for the automatic style sheet types:
// family, pixel size and face bits of the description. One table, read by
// ApplyStyleSheet and by the measuring of objects.
struct VAutomaticFont {
    const char* family;
    int16_t size;
    int16_t face;
};
// The font of an automatic type 1 to 3; the normal font for any other.
const VAutomaticFont& GetAutomaticFont(EAutoStyleSheetType inType);

}   // namespace ovak
