// The fonts installed on the machine, read through the system's fontconfig
// configuration (the one fc-list reads), apart from the private
// configuration that text is measured and drawn with.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "platform/graphics/VSystemFonts.h"

namespace ovak {

namespace {

// Answers questions about fonts by listing them through fontconfig and copying what is found into
// plain strings. The public methods build a pattern, sf_ForEachFont runs a callback over the fonts
// that match it, and sf_String reads single properties from them. The mutex covers the shared
// configuration of sf_Config; it is not recursive, so one call takes it once, in sf_List,
// GetStyles or GetFontFile, and the helpers that run under it do not.
std::mutex sf_sMutex;

FcConfig* sf_Config()
{
    // Loaded on first use and kept for the process: fonts installed later are not listed, and a
    // failed load stays null, which gives empty results.
    static FcConfig* sConfig = FcInitLoadConfigAndFonts();
    return sConfig;
}

// Every installed face with the properties asked for; the caller holds the lock.
template <typename Each>
void sf_ForEachFont(FcPattern* inPattern, std::initializer_list<const char*> inProperties, Each inEach)
{
    FcConfig* config = sf_Config();
    if (config == nullptr)
        return;
    FcObjectSet* properties = FcObjectSetCreate();
    for (const char* p : inProperties)
        FcObjectSetAdd(properties, p);
    FcFontSet* fonts = FcFontList(config, inPattern, properties);
    FcObjectSetDestroy(properties);
    if (fonts == nullptr)
        return;
    // The patterns belong to the set, so a callback must copy what it wants to keep before the set
    // is destroyed below.
    for (int i = 0; i < fonts->nfont; ++i)
        inEach(fonts->fonts[i]);
    FcFontSetDestroy(fonts);
}

std::string sf_String(FcPattern* inFont, const char* inProperty)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(inFont, inProperty, 0, &value) == FcResultMatch && value != nullptr
               ? std::string(reinterpret_cast<const char*>(value))
               : std::string();
}

std::vector<VString> sf_Sorted(const std::set<std::string>& inNames)
{
    std::vector<VString> out;
    // The set sorts by bytes, so "Zed" comes before "arial"; the empty name that stands for a font
    // without the property is left out.
    for (const std::string& n : inNames)
        if (!n.empty()) {
            VString text;
            text.FromUTF8(n.data(), VSize(n.size()));
            out.push_back(text);
        }
    return out;
}

void sf_List(const char* inProperty, std::vector<VString>& outNames)
{
    std::lock_guard<std::mutex> lock(sf_sMutex);
    std::set<std::string> names;
    FcPattern* all = FcPatternCreate();
    sf_ForEachFont(all, {inProperty}, [&](FcPattern* font) { names.insert(sf_String(font, inProperty)); });
    FcPatternDestroy(all);
    outNames = sf_Sorted(names);
}

}   // namespace

void VSystemFonts::GetFamilies(std::vector<VString>& outNames) { sf_List(FC_FAMILY, outNames); }

void VSystemFonts::GetFullNames(std::vector<VString>& outNames) { sf_List(FC_FULLNAME, outNames); }

void VSystemFonts::GetStyles(const VString& inFamily, std::vector<VString>& outStyles,
                             std::vector<VString>& outFullNames)
{
    outStyles.clear();
    outFullNames.clear();
    std::lock_guard<std::mutex> lock(sf_sMutex);
    const std::string family = inFamily.ToStdString();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Weight, then slant, then width: regular faces first.
    std::set<std::tuple<int, int, int, std::string, std::string>> faces;
    sf_ForEachFont(pattern, {FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_WIDTH}, [&](FcPattern* font) {
        int weight = 0, slant = 0, width = 0;
        (void)FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        (void)FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        (void)FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        // The tuple sorts by its numbers first: weight 80 with slant 0 precedes weight 80 with
        // slant 100, and both precede weight 200. Identical faces merge, and an empty style or
        // full name is kept so that the two lists stay in step.
        faces.insert({weight, slant, width, sf_String(font, FC_STYLE), sf_String(font, FC_FULLNAME)});
    });
    FcPatternDestroy(pattern);
    for (const auto& face : faces) {
        VString style, full;
        style.FromUTF8(std::get<3>(face).data(), VSize(std::get<3>(face).size()));
        full.FromUTF8(std::get<4>(face).data(), VSize(std::get<4>(face).size()));
        outStyles.push_back(style);
        outFullNames.push_back(full);
    }
}

VString VSystemFonts::GetFontFile(const VString& inName, bool inBold, bool inItalic)
{
    std::lock_guard<std::mutex> lock(sf_sMutex);
    const std::string name = inName.ToStdString();
    if (name.empty())
        return VString();
    // The name must be an installed family or full name: no substitute.
    std::string best;
    // Below the lowest score, so that even a face that misses on both counts (score 0) is taken
    // over none.
    int bestScore = -1;
    for (const char* property : {FC_FAMILY, FC_FULLNAME}) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
        sf_ForEachFont(pattern, {FC_FILE, FC_WEIGHT, FC_SLANT}, [&](FcPattern* font) {
            int weight = 0, slant = 0;
            (void)FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            (void)FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            // Weight counts more than slant. Asked for bold upright, a bold upright face scores 3,
            // a bold italic 2, a regular upright 1 and a regular italic 0.
            const int score =
                ((weight >= FC_WEIGHT_BOLD) == inBold ? 2 : 0) + ((slant != FC_SLANT_ROMAN) == inItalic ? 1 : 0);
            const std::string file = sf_String(font, FC_FILE);
            // On equal scores the smaller path wins, so the answer does not hang on the order in
            // which fontconfig lists the fonts.
            if (!file.empty() && (score > bestScore || (score == bestScore && file < best))) {
                best = file;
                bestScore = score;
            }
        });
        FcPatternDestroy(pattern);
        // A family match ends the search; the full name is tried only when no family gave a file.
        if (!best.empty())
            break;
    }
    VString out;
    out.FromUTF8(best.data(), VSize(best.size()));
    return out;
}

}   // namespace ovak
