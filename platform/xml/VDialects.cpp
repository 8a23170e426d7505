// The table of dialects the application knows, the conversions between
// language names and dialect codes, and the user's preferred languages.
#include "platform/xml/VDialects.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ovak {
namespace l10n_detail {

namespace {

// Turns locale strings, language codes and folder names into dialect codes and back, through one
// fixed table searched from top to bottom. Names first go through CanonicalLanguageName, so the
// table and the duplicate check see one spelling. DialectFromLanguageName then looks for an exact
// entry and falls back to the language's own entry, the one with an English name. Folder lookup
// builds on both: it lists the ".lproj" folders, maps each name to a dialect and ranks regional
// matches before language-only ones. Nothing is cached, so each call reads the environment or the
// disk again.
struct DialectEntry {
    const char* fCode;          // canonical "ll_RR"
    const char* fEnglishName;   // set on the entry a bare language name gives
    uint32_t fDialect;
};

// The first entry of a language is the one its bare name gives.
const DialectEntry kDialects[] = {
    {"en_US", "English", 1033},   {"en_GB", nullptr, 2057},     {"en_AU", nullptr, 3081},
    {"en_CA", nullptr, 4105},     {"fr_FR", "French", 1036},    {"fr_BE", nullptr, 2060},
    {"fr_CA", nullptr, 3084},     {"fr_CH", nullptr, 4108},     {"de_DE", "German", 1031},
    {"de_CH", nullptr, 2055},     {"de_AT", nullptr, 3079},     {"es_ES", "Spanish", 1034},
    {"es_MX", nullptr, 2058},     {"it_IT", "Italian", 1040},   {"ja_JP", "Japanese", 1041},
    {"ko_KR", "Korean", 1042},    {"nl_NL", "Dutch", 1043},     {"nl_BE", nullptr, 2067},
    {"nb_NO", "Norwegian", 1044}, {"pl_PL", "Polish", 1045},    {"pt_PT", "Portuguese", 2070},
    {"pt_BR", nullptr, 1046},     {"ru_RU", "Russian", 1049},   {"sv_SE", "Swedish", 1053},
    {"fi_FI", "Finnish", 1035},   {"da_DK", "Danish", 1030},    {"zh_CN", "Chinese", 2052},
    {"zh_TW", nullptr, 1028},     {"cs_CZ", "Czech", 1029},     {"el_GR", "Greek", 1032},
    {"he_IL", "Hebrew", 1037},    {"hu_HU", "Hungarian", 1038}, {"tr_TR", "Turkish", 1055},
    {"ar_SA", "Arabic", 1025},
};

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for a negative char, which a UTF-8 byte above 127 is
    // where char is signed.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsAlpha(const std::string& s)
{
    // all_of is true for an empty range, so the empty test is what rejects a name such as "_US",
    // whose language part is empty.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool IsFolder(const std::string& inPath)
{
    // stat follows symbolic links, so a link to a folder counts as a folder; a path that cannot be
    // read counts as none.
    struct stat st;
    return ::stat(inPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}   // namespace

std::string CanonicalLanguageName(const std::string& inName)
{
    // The encoding and modifier go first, so "C.UTF-8" is also recognised as "C" and gives an
    // empty result.
    std::string name = inName.substr(0, inName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::string();
    std::vector<std::string> parts;
    size_t start = 0;
    // With <= a trailing separator still yields an empty last part ("en_" gives "en" and ""),
    // which the region loop ignores. After the last part start is size + 1, which ends the loop.
    // There is always at least one part, so parts[0] is valid.
    while (start <= name.size()) {
        size_t end = name.find_first_of("_-", start);
        if (end == std::string::npos)
            end = name.size();
        parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    if (!IsAlpha(parts[0]))
        return std::string();
    // ISO language codes have two or three letters, so a longer first part is taken as a name. Any
    // parts after it are dropped: "french_CA" gives "French".
    if (parts[0].size() > 3) {
        // An English language name ("French") stays as written, capitalised.
        std::string english = Lower(parts[0]);
        english[0] = char(std::toupper(static_cast<unsigned char>(english[0])));
        return english;
    }
    std::string result = Lower(parts[0]);
    std::string region;
    // The first part that gives a region wins. In "zh-Hant-HK" the script sets "TW" and "HK" is
    // never read; in "sr-Latn-RS" the script is skipped and the result is "sr_RS". A part of
    // another shape, as in "es-419", leaves the bare language.
    for (size_t i = 1; i < parts.size() && region.empty(); ++i) {
        const std::string& p = parts[i];
        if (p.size() == 2 && IsAlpha(p))
            region = Upper(p);
        else if (p.size() == 4 && IsAlpha(p) && result == "zh")   // a script subtag
            region = Lower(p) == "hant" ? "TW" : "CN";
    }
    if (!region.empty())
        (result += "_") += region;
    return result;
}

bool DialectFromLanguageName(const std::string& inName, uint32_t& outDialect)
{
    std::string canonical = CanonicalLanguageName(inName);
    if (canonical.empty())
        return false;
    // ISO language name: a full code, a bare language code or an English name.
    for (const DialectEntry& e : kDialects) {
        // A bare code such as "fr" never matches here, since the table's codes all carry a region;
        // it is resolved by the second loop.
        if (canonical == e.fCode || (e.fEnglishName != nullptr && canonical == e.fEnglishName)) {
            outDialect = e.fDialect;
            return true;
        }
    }
    // RFC 3066bis: the language part alone when the region is not known.
    std::string language = canonical.substr(0, canonical.find('_'));
    for (const DialectEntry& e : kDialects) {
        // The underscore is part of the comparison so that only a whole language code matches.
        // "fr_LU" is not in the table, so "fr_" finds "fr_FR" and gives 1036. Requiring an English
        // name picks the language's main entry: "pt" gives 2070, not 1046. outDialect stays
        // untouched when nothing matches.
        if (e.fEnglishName != nullptr && std::string(e.fCode).compare(0, language.size() + 1, language + "_") == 0) {
            outDialect = e.fDialect;
            return true;
        }
    }
    return false;
}

std::string LanguageCodeOfDialect(uint32_t inDialect)
{
    for (const DialectEntry& e : kDialects) {
        if (e.fDialect == inDialect)
            return e.fCode;
    }
    return std::string();
}

std::vector<std::string> PreferredLanguagesFromEnvironment()
{
    std::vector<std::string> names;
    auto add = [&names](const std::string& inName) {
        std::string c = CanonicalLanguageName(inName);
        // Duplicates are compared in canonical form: "fr_FR:fr" followed by LANG=fr_FR.UTF-8 gives
        // "fr_FR" and "fr". Empty items and "C" vanish here.
        if (!c.empty() && std::find(names.begin(), names.end(), c) == names.end())
            names.push_back(c);
    };
    if (const char* language = std::getenv("LANGUAGE")) {
        std::string list = language;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            add(list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even if it adds nothing: LC_ALL=C hides a LANG of
        // "de_DE".
        if (value != nullptr && *value != 0) {
            add(value);
            break;
        }
    }
    return names;
}

std::vector<std::string> LanguageFolderNames(const std::string& inFolder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(inFolder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        // Asking for more than six characters rejects a folder named just ".lproj", so callers can
        // cut the suffix and still have a name.
        if (n.size() > 6 && n.compare(n.size() - 6, 6, ".lproj") == 0 && IsFolder(inFolder + "/" + n))
            names.push_back(n);
    }
    ::closedir(dir);
    // readdir gives no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LanguageFoldersForDialect(const std::string& inFolder, uint32_t inDialect)
{
    std::vector<std::string> exact, byLanguage;
    for (const std::string& folder : LanguageFolderNames(inFolder)) {
        std::string name = folder.substr(0, folder.size() - 6);
        uint32_t dialect = 0;
        if (!DialectFromLanguageName(name, dialect))
            continue;
        // The dialect alone cannot tell "fr" from "fr_FR", as both give 1036, so the name is
        // checked for a region.
        bool hasRegion = CanonicalLanguageName(name).find('_') != std::string::npos;
        if (dialect == inDialect && hasRegion)
            exact.push_back(folder);
        else if (!hasRegion && (dialect & 0x3FF) == (inDialect & 0x3FF))
            byLanguage.push_back(folder);
    }
    exact.insert(exact.end(), byLanguage.begin(), byLanguage.end());
    return exact;
}

}   // namespace l10n_detail
}   // namespace ovak
