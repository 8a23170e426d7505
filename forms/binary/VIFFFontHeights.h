// The height objects of binary forms take from fonts that follow a style
// sheet or the automatic font: when a form is read, such a font is measured
// again (the style sheet may have changed since the form was written), and
// variables, fields and static texts follow the new line height by rules
// of their kind. The run-time reader and the form editor's document both
// apply them, to forms whose "Vers" flags say they carry their fonts.
// Noted change: a stored line height of 0 (a font description written
// without one) leaves the object as it is, where the division of the
// scaling rules would have no meaning.
// Thread rule: the measures belong to the task reading the form.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class V8ZDatabase;
}   // namespace ovak

namespace ovak::binaryform {

// How an object's bottom follows its font's new line height h, the stored
// one being l and the object's height H.
enum EFontHeightRule : uint8_t {
    kFontHeight_None,
    // Entries, fields: when H / l <= 2, bottom = top + h * H / l.
    kFontHeight_ScaleShort,
    // Static texts: bottom = top + h * H / l.
    kFontHeight_Scale,
    // Buttons, plug-in areas: when l < h and H - 2 < h, the bottom grows by
    // h - l.
    kFontHeight_GrowWhenCramped2,
    // Check boxes, radio buttons: when h < l and H < h, the bottom moves by
    // h - l.
    kFontHeight_MoveWhenShorter,
    // Pop-up menus of the flat looks, combo boxes: when l < h and
    // H - 3 < h, the bottom grows by h - l.
    kFontHeight_GrowWhenCramped3,
};

// The rule of a variable object of that subtype, drawn by the handler of
// inLook; inPictureFormat: the form carries display formats and the
// object's is a standard picture format.
EFontHeightRule VariableFontHeightRule(int32_t inSubtype, int16_t inLook, bool inPictureFormat);

// The bottom an object of inBounds takes by the rule, its font's line
// height stored as inStored and measured as inMeasured.
int16_t FontHeightBottom(EFontHeightRule inRule, const Rect& inBounds, int16_t inStored, int16_t inMeasured);

// The line heights of the style sheets and automatic fonts of one form
// being read, each measured once.
class VSheetFontHeights {
public:
    explicit VSheetFontHeights(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    // The line height of a font following style sheet inStyleSheet (-1
    // none; the sheet's height in the database's style sheets, 12 for a
    // sheet it does not have) or the automatic font of kind inAutomatic (1
    // to 3); -1 for a plain font, and for a sheet without a database.
    int16_t Measure(int32_t inStyleSheet, int32_t inAutomatic);
    // The same for a "font" description bag.
    int16_t Measure(const VValueBag& inFont);
    // A "font" description as a form writes it: one that follows a style
    // sheet or the automatic font carries the line height measured now (a
    // copy when that changes it, else the bag itself).
    VRefPtr<VValueBag> Measured(const VValueBag& inFont);

private:
    V8ZDatabase* fDatabase;
    std::map<std::pair<int32_t, int32_t>, int16_t> fHeights;
};

}   // namespace ovak::binaryform
