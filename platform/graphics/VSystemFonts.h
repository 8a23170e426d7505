// The fonts installed on the machine, as the system's fontconfig
// configuration lists them (the one fc-list reads), apart from the private
// configuration that text is measured and drawn with (VFont.h).
// Thread rule: any task; the calls take one lock.
#pragma once

#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VSystemFonts {
public:
    // Family names (each font's first family name) or full names, sorted,
    // each once.
    static void GetFamilies(std::vector<VString>& outNames);
    static void GetFullNames(std::vector<VString>& outNames);
    // The faces of a family: style names and full names, index by index,
    // regular faces first.
    static void GetStyles(const VString& inFamily, std::vector<VString>& outStyles, std::vector<VString>& outFullNames);
    // The file holding the face of that family (or full name) that best
    // matches the weight and slant; empty when no installed font has that name.
    static VString GetFontFile(const VString& inName, bool inBold, bool inItalic);
};

}   // namespace ovak
