// Build-time tool: writes the ".uni" code page tables of the legacy scripts
// that the toolbox converters can decode into <folder>/Language Support/.
// Usage: make_uni_tables <resources folder>. Scripts without a converter get
// no file (their converter is then absent, as for a missing table).
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/mac/MacScriptConverter.h"

namespace {

struct ScriptSource {
    int fScript;
    ovak::CharSet fLegacy;
    ovak::CharSet fAnsi;
    bool fDoubleByte;
};

constexpr ScriptSource kSources[] = {
    {0, ovak::VTC_MacOSAnsi, ovak::VTC_Win32Ansi, false},
    {1, ovak::VTC_ShiftJIS, ovak::VTC_ShiftJIS, true},
    {2, ovak::VTC_Big5, ovak::VTC_Big5, true},
    {3, ovak::VTC_GB2312, ovak::VTC_GB2312, true},
    {4, ovak::VTC_EUC_KR, ovak::VTC_EUC_KR, true},
    {8, ovak::VTC_KOI8R, ovak::VTC_KOI8R, false},
    {9, ovak::VTC_ISO_8859_2, ovak::VTC_ISO_8859_2, false},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_uni_tables <resources folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/Language Support";
    ::mkdir(argv[1], 0755);
    ::mkdir(folder.c_str(), 0755);
    for (const ScriptSource& s : kSources) {
        std::vector<uint8_t> image;
        if (!MacScript_BuildTableImage(s.fLegacy, s.fAnsi, s.fDoubleByte, image)) {
            std::fprintf(stderr, "make_uni_tables: no converter for script %d\n", s.fScript);
            continue;
        }
        std::string path = folder + "/" + MacScript_GetTableFileName(s.fScript);
        std::string temp = path + ".tmp";
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        if (f == nullptr || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "make_uni_tables: cannot write %s\n", path.c_str());
            return 1;
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            return 1;
    }
    return 0;
}
