// The one bundled font family and the standard fonts made from it.
#include "platform/gui/VFont.h"

#include <new>

namespace ovak {

VString VFont::GetName(int, bool, bool) const { return fName; }

const VString& VFontMgr::GetStdFontName()
{
    static const VString sName("DejaVu Sans");
    return sName;
}

VFont* VFontMgr::RetainStdFont(int inNumber)
{
    if (inNumber < 0)
        return nullptr;
    return new (std::nothrow) VFont(GetStdFontName(), 0, 12.0);
}

}  // namespace ovak
