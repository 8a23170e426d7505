// Fonts of the headless graphical layer. The platform ships one font family
// (DejaVu Sans, through fontconfig), so every font, the standard ones
// included, is of that family: a font is a name, a face and a pixel size.
// The font manager hands out the standard fonts by number.
// Thread rule: fonts are immutable and counted; any task.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VFont : public VObject, public IRefCountable {
public:
    VFont(const VString& inName, uint16_t inFace, double inPixelSize)
        : fName(inName), fFace(inFace), fPixelSize(inPixelSize)
    {
    }
    // The font's name. The one family has a single name, whatever the
    // kind of name asked for (full, family, localized or not).
    VString GetName(int inNameKind = 3, bool inLocalized = false, bool inFamily = true) const;
    uint16_t GetFace() const { return fFace; }
    double GetPixelSize() const { return fPixelSize; }

private:
    VString fName;
    uint16_t fFace;
    double fPixelSize;
};

class VFontMgr {
public:
    // The name of the family the platform ships.
    static const VString& GetStdFontName();
    // Standard font number inNumber (0 and up: system, application, list,
    // label... fonts, all of the one family at 12 pixels), retained; null
    // for a negative number or when memory runs out.
    static VFont* RetainStdFont(int inNumber);
};

}  // namespace ovak
