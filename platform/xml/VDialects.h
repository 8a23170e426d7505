// Dialect codes and language names: a dialect is the 32-bit code of a
// language and region (1033 US English; its low ten bits name the
// language); language folders are named "<language>.lproj" with an ISO
// code ("fr", "fr_CA", "fr-CA") or an English language name ("French").
// The user's preferred languages come from LANGUAGE, then the first set of
// LC_ALL, LC_MESSAGES and LANG.
// Thread rule: pure functions; the environment is read at each call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovak {

constexpr uint32_t kDialect_None = 0xFFFFFFFEu;
constexpr uint32_t kDialect_USEnglish = 1033;

namespace l10n_detail {

// "fr_FR.UTF-8@euro" -> "fr_FR"; "en-us" -> "en_US"; empty for "C"/"POSIX".
std::string CanonicalLanguageName(const std::string& inName);
// By ISO language name ("fr", "French") or RFC 3066bis code ("fr-CA").
bool DialectFromLanguageName(const std::string& inName, uint32_t& outDialect);
// The canonical code of a dialect ("fr_CA"); empty when unknown.
std::string LanguageCodeOfDialect(uint32_t inDialect);
// The user's languages in preference order, canonical, without duplicates.
std::vector<std::string> PreferredLanguagesFromEnvironment();

// The language folders ("*.lproj") directly inside a folder, by name order.
std::vector<std::string> LanguageFolderNames(const std::string& inFolder);
// The language folders of a folder that hold a dialect: the folder of the
// dialect itself first, then one named by its language alone.
std::vector<std::string> LanguageFoldersForDialect(const std::string& inFolder, uint32_t inDialect);

}   // namespace l10n_detail
}   // namespace ovak
