// The code tables of the settings bag: each maps bag strings to the codes of
// one setting (format, character display, platform, import mode, DTD and
// XSL modes, field kinds on the engine side and on the dialog side).
// Writing a code without a row writes nothing; reading a missing or unknown
// string gives the table's default. Strings compare as ASCII, ignoring case.
#pragma once

#include <cstdint>

namespace ovak {
class VValueBag;
}

namespace ovak::ie {

enum class IEBagMap : uint8_t {
    kFormat,
    kCharDisplay,
    kPlatform,
    kImportMode,
    kDTDMode,
    kXSLMode,
    kFieldKind,         // the field kinds of the structure
    kDialogFieldKind,   // the dialog's own kinds (text 33, picture 10, no float)
};

void WriteBagCode(VValueBag* ioBag, const char* inKey, IEBagMap inMap, int32_t inCode);
int32_t ReadBagCode(const VValueBag* inBag, const char* inKey, IEBagMap inMap);

}   // namespace ovak::ie
