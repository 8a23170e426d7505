// Fonts as values: the name asked for, the face bits and a pixel size kept
// in range; derived copies at another size or face; and the family the
// text engine draws the name with.
#include "platform/graphics/VFont.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/graphics/detail/VTextEngine.h"

namespace ovak {

namespace {

double ClampPixelSize(double inSize)
{
    if (std::isnan(inSize))
        return VFont::kMinPixelSize;
    return std::clamp(inSize, VFont::kMinPixelSize, VFont::kMaxPixelSize);
}

}  // namespace

VFont::VFont(const VString& inName, VFontFace inFace, double inPixelSize)
    : fName(inName), fFace(inFace), fPixelSize(ClampPixelSize(inPixelSize))
{
}

VString VFont::GetName(int, bool, bool) const { return fName; }

VString VFont::GetMatchedFamilyName() const
{
    return textengine::GetMatchedFamily(fName);
}

VFont* VFont::DeriveFontSize(double inSize, double inDpi, bool) const
{
    if (!(inDpi > 0) || !std::isfinite(inDpi))
        return nullptr;
    return new (std::nothrow) VFont(fName, fFace, inSize * inDpi / 72);
}

VFont* VFont::DeriveFontFace(VFontFace inFace) const
{
    return new (std::nothrow) VFont(fName, inFace, fPixelSize);
}

bool VFont::operator==(const VFont& inOther) const
{
    return fFace == inOther.fFace && fPixelSize == inOther.fPixelSize && fName.EqualToStringRaw(inOther.fName);
}

}  // namespace ovak
