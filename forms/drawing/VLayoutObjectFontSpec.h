// VLayoutObjectFontSpec: the font of a form object as the editors and the
// form models give it: name, face bits, size in points and the automatic
// style sheet it comes from.
// Thread rule: a plain value owned by its form object.
#pragma once

#include <cstdint>

#include "forms/drawing/EAutoStyleSheetType.h"
#include "platform/core/VString.h"

namespace ovak {

class VLayoutObjectFontSpec {
public:
    const VString& GetFontName() const { return fFontName; }
    void SetFontName(const VString& inName) { fFontName = inName; }
    int16_t GetFontFace() const { return fFontFace; }
    void SetFontFace(int16_t inFace) { fFontFace = inFace; }
    int16_t GetFontSize() const { return fFontSize; }
    void SetFontSize(int16_t inSize) { fFontSize = inSize; }
    EAutoStyleSheetType GetAutoStyleSheetType() const { return fAutoStyleSheet; }
    void SetAutoStyleSheetType(EAutoStyleSheetType inType) { fAutoStyleSheet = inType; }

private:
    VString fFontName;
    int16_t fFontFace = 0;
    int16_t fFontSize = 0;
    EAutoStyleSheetType fAutoStyleSheet = eAutoStyleSheet_None;
};

}  // namespace ovak
