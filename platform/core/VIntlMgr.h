// The intl manager: the locale of the process and its text rules through
// ICU (collation, case mapping, search that ignores case and accents). One
// manager is current per process; the first use builds it from LANG.
// Thread rule: a manager is immutable once created, so any task may call
// it; SetDefaultMgr may be called from any task (managers it replaces stay
// alive until the process ends, as callers may still be using them).
#pragma once

#include <string>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

struct UCollator;

namespace ovak {

class VIntlMgr : public VObject, public IRefCountable {
public:
    // A manager for an ICU locale name ("fr_FR", "de", "en_US"); an empty
    // or unknown name gives the root rules. Null when ICU cannot build a
    // collator. The caller owns the count.
    static VIntlMgr* Create(const char* inLocale);
    // The current manager of the process (never null once ICU works).
    static VIntlMgr* GetDefaultMgr();
    // Makes a manager current (retained); null is refused.
    static void SetDefaultMgr(VIntlMgr* inMgr);
    // The ICU locale name derived from a LANG value ("fr_FR.UTF-8" -> "fr_FR",
    // "C" and "POSIX" -> "en_US").
    static std::string LocaleFromLANG(const char* inLANG);

    ~VIntlMgr() override;

    const std::string& GetLocaleName() const { return fLocale; }

    // inDiacritical false: case and accents do not count (primary strength);
    // true: every difference counts, code units breaking ties.
    CompareResult CompareString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                                bool inDiacritical = false) const;
    CompareResult CompareString(const VString& inA, const VString& inB, bool inDiacritical = false) const;
    bool EqualString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                     bool inDiacritical = false) const;
    bool EqualString(const VString& inA, const VString& inB, bool inDiacritical = false) const;

    // The 0-based index of the first match of the pattern at or after
    // inStart0 in the text, or -1; outMatchLength receives the matched
    // length (it may differ from the pattern's when case or accents are ignored).
    VIndex FindString(const UniChar* inText, VIndex inTextLength, VIndex inStart0, const UniChar* inPattern,
                      VIndex inPatternLength, bool inDiacritical, VIndex* outMatchLength = nullptr) const;

    // Case mapping with the locale's rules (the length may change: "ß" -> "SS").
    void ToUpperLowerCase(VString& ioText, bool inUpper) const;
    void ToUpperCase(VString& ioText) const { ToUpperLowerCase(ioText, true); }
    void ToLowerCase(VString& ioText) const { ToUpperLowerCase(ioText, false); }

private:
    VIntlMgr(std::string inLocale, UCollator* inPrimary, UCollator* inFull);

    std::string fLocale;
    UCollator* fPrimary;   // case and accents ignored
    UCollator* fFull;      // identical strength
};

}  // namespace ovak
