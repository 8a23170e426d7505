// The intl manager over ICU: two collators per locale (primary strength for
// comparisons that ignore case and accents, identical strength for exact
// ones), string search through a per-call ICU search object, case mapping
// with the locale, and the process-wide current manager.
#include "platform/core/VIntlMgr.h"

#include "platform/core/VError.h"

#include <unicode/ucol.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace ovak {

namespace {

// Compares, searches and case-maps UTF-16 text by the rules of one locale, and keeps the manager
// that is current for the process. Create opens two ICU collators and hands them to the new
// object, which closes them in its destructor; the comparisons pick one by inDiacritical. Where
// the text is plain ASCII or an exact match is asked for, equality and search compare code units
// directly and leave ICU out. Once set, sDefaultMgr is read without a lock; building or replacing
// it goes through sDefaultMutex.
std::atomic<VIntlMgr*> sDefaultMgr{nullptr};
// Also guards the RetiredManagers list, which has no lock of its own: call RetiredManagers with
// this mutex held.
std::mutex sDefaultMutex;

// Managers that were current once: kept so that a task still using one
// never sees it freed.
std::vector<VIntlMgr*>& RetiredManagers()
{
    static std::vector<VIntlMgr*>* sRetired = new std::vector<VIntlMgr*>();
    return *sRetired;
}

CompareResult FromICU(UCollationResult inResult)
{
    if (inResult == UCOL_LESS)
        return CR_SMALLER;
    if (inResult == UCOL_GREATER)
        return CR_BIGGER;
    return CR_EQUAL;
}

// Texts whose insensitive comparison for equality is plain ASCII case
// folding: printable ASCII and the white-space controls (other controls are
// ignorable in collation, so they take the ICU road).
bool IsSimpleASCII(const UniChar* inText, VIndex inLength)
{
    // An empty text counts as simple. "Cafe" passes; "Café" does not, as é is 0xE9, above the 0x7E
    // limit.
    for (VIndex i = 0; i < inLength; ++i) {
        UniChar c = inText[i];
        if (c > 0x7E || (c < 0x20 && (c < 0x09 || c > 0x0D)))
            return false;
    }
    return true;
}

inline UniChar FoldASCII(UniChar c)
{
    return (c >= 'A' && c <= 'Z') ? UniChar(c + 32) : c;
}

}  // namespace

VIntlMgr::VIntlMgr(std::string inLocale, UCollator* inPrimary, UCollator* inFull)
    : fLocale(std::move(inLocale)), fPrimary(inPrimary), fFull(inFull)
{
}

VIntlMgr::~VIntlMgr()
{
    ucol_close(fPrimary);
    ucol_close(fFull);
}

VIntlMgr* VIntlMgr::Create(const char* inLocale)
{
    const char* locale = (inLocale != nullptr) ? inLocale : "";
    UErrorCode err = U_ZERO_ERROR;
    UCollator* primary = ucol_open(locale, &err);
    if (U_FAILURE(err) || primary == nullptr) {
        // An ICU call returns at once when handed a failing status, so err is reset before the
        // second try.
        err = U_ZERO_ERROR;
        primary = ucol_open("", &err);
        if (U_FAILURE(err) || primary == nullptr)
            return nullptr;
        // The name follows the fallback, so the second collator and fLocale use the same root
        // rules as the first.
        locale = "";
    }
    ucol_setStrength(primary, UCOL_PRIMARY);
    err = U_ZERO_ERROR;
    UCollator* full = ucol_open(locale, &err);
    if (U_FAILURE(err) || full == nullptr) {
        ucol_close(primary);
        return nullptr;
    }
    ucol_setStrength(full, UCOL_IDENTICAL);
    try {
        return new VIntlMgr(locale, primary, full);
    } catch (const std::bad_alloc&) {
        ucol_close(primary);
        ucol_close(full);
        return nullptr;
    }
}

std::string VIntlMgr::LocaleFromLANG(const char* inLANG)
{
    std::string lang = (inLANG != nullptr) ? inLANG : "";
    size_t cut = lang.find_first_of(".@");
    // "de_DE@euro" is cut to "de_DE". "C.UTF-8" is cut to "C" and so ends as "en_US", which is why
    // the cut comes before the tests below.
    if (cut != std::string::npos)
        lang.resize(cut);
    if (lang.empty() || lang == "C" || lang == "POSIX")
        return "en_US";
    // Only locale-name characters pass to ICU.
    for (char c : lang)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return "en_US";
    return lang;
}

VIntlMgr* VIntlMgr::GetDefaultMgr()
{
    // Acquire pairs with the release store below: a task that sees the pointer also sees the
    // finished manager behind it. The count is not raised for the caller.
    VIntlMgr* mgr = sDefaultMgr.load(std::memory_order_acquire);
    if (mgr != nullptr)
        return mgr;
    std::lock_guard<std::mutex> lock(sDefaultMutex);
    mgr = sDefaultMgr.load(std::memory_order_acquire);
    if (mgr == nullptr) {
        const char* lang = std::getenv("LC_ALL");
        if (lang == nullptr || *lang == 0)
            lang = std::getenv("LANG");
        mgr = Create(LocaleFromLANG(lang).c_str());
        // A null from Create is stored as null, so the next call tries again.
        sDefaultMgr.store(mgr, std::memory_order_release);
    }
    return mgr;
}

void VIntlMgr::SetDefaultMgr(VIntlMgr* inMgr)
{
    if (inMgr == nullptr)
        return;
    inMgr->Retain();
    std::lock_guard<std::mutex> lock(sDefaultMutex);
    // The old manager is not released: its count passes to the retired list.
    VIntlMgr* old = sDefaultMgr.exchange(inMgr, std::memory_order_acq_rel);
    if (old != nullptr) {
        try {
            RetiredManagers().push_back(old);
        } catch (const std::bad_alloc&) {
            // Kept alive without a record: a small leak rather than a freed manager in use.
        }
    }
}

CompareResult VIntlMgr::CompareString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                                      bool inDiacritical) const
{
    // A negative length must not reach ICU, which takes -1 as "zero-terminated" and could read
    // past the given text; it counts as empty.
    if (inLengthA < 0)
        inLengthA = 0;
    if (inLengthB < 0)
        inLengthB = 0;
    const UCollator* coll = inDiacritical ? fFull : fPrimary;
    return FromICU(ucol_strcoll(coll, reinterpret_cast<const UChar*>(inA), inLengthA,
                                reinterpret_cast<const UChar*>(inB), inLengthB));
}

CompareResult VIntlMgr::CompareString(const VString& inA, const VString& inB, bool inDiacritical) const
{
    return CompareString(inA.GetCPointer(), inA.GetLength(), inB.GetCPointer(), inB.GetLength(), inDiacritical);
}

bool VIntlMgr::EqualString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                           bool inDiacritical) const
{
    if (inDiacritical)
        return inLengthA == inLengthB && std::memcmp(inA, inB, size_t(inLengthA) * sizeof(UniChar)) == 0;
    // Both texts must pass. If only one is plain ASCII, as with "cafe" and "Café", the collator
    // decides, and there texts of different lengths can be equal.
    if (IsSimpleASCII(inA, inLengthA) && IsSimpleASCII(inB, inLengthB)) {
        if (inLengthA != inLengthB)
            return false;
        for (VIndex i = 0; i < inLengthA; ++i)
            if (FoldASCII(inA[i]) != FoldASCII(inB[i]))
                return false;
        return true;
    }
    return CompareString(inA, inLengthA, inB, inLengthB, false) == CR_EQUAL;
}

bool VIntlMgr::EqualString(const VString& inA, const VString& inB, bool inDiacritical) const
{
    return EqualString(inA.GetCPointer(), inA.GetLength(), inB.GetCPointer(), inB.GetLength(), inDiacritical);
}

VIndex VIntlMgr::FindString(const UniChar* inText, VIndex inTextLength, VIndex inStart0, const UniChar* inPattern,
                            VIndex inPatternLength, bool inDiacritical, VIndex* outMatchLength) const
{
    if (outMatchLength != nullptr)
        *outMatchLength = 0;
    if (inStart0 < 0)
        inStart0 = 0;
    if (inPatternLength <= 0 || inTextLength <= 0 || inStart0 >= inTextLength)
        return -1;
    // Only the part from inStart0 on is tested, so accents before it do not force the ICU search.
    if (inDiacritical || (IsSimpleASCII(inText + inStart0, inTextLength - inStart0) &&
                          IsSimpleASCII(inPattern, inPatternLength))) {
        // The bound keeps i + k inside the text: with 5 units of text and a pattern of 2, the last
        // i tried is 3.
        for (VIndex i = inStart0; i + inPatternLength <= inTextLength; ++i) {
            VIndex k = 0;
            if (inDiacritical) {
                while (k < inPatternLength && inText[i + k] == inPattern[k])
                    ++k;
            } else {
                while (k < inPatternLength && FoldASCII(inText[i + k]) == FoldASCII(inPattern[k]))
                    ++k;
            }
            if (k == inPatternLength) {
                if (outMatchLength != nullptr)
                    *outMatchLength = inPatternLength;
                return i;
            }
        }
        return -1;
    }
    // A search object changes its collator's attributes: it works on a copy.
    UErrorCode err = U_ZERO_ERROR;
    UCollator* coll = ucol_clone(fPrimary, &err);
    if (U_FAILURE(err) || coll == nullptr)
        return -1;
    // The search gets the whole text and not just the tail, so the positions it returns are
    // already indexes into inText.
    UStringSearch* search =
        usearch_openFromCollator(reinterpret_cast<const UChar*>(inPattern), inPatternLength,
                                 reinterpret_cast<const UChar*>(inText), inTextLength, coll, nullptr, &err);
    VIndex found = -1;
    if (U_SUCCESS(err) && search != nullptr) {
        int32_t pos = usearch_following(search, inStart0, &err);
        if (U_SUCCESS(err) && pos != USEARCH_DONE) {
            found = pos;
            if (outMatchLength != nullptr)
                *outMatchLength = usearch_getMatchedLength(search);
        }
    }
    // The search object goes before the collator it works with. It does not own that collator, so
    // both are closed here.
    if (search != nullptr)
        usearch_close(search);
    ucol_close(coll);
    return found;
}

void VIntlMgr::ToUpperLowerCase(VString& ioText, bool inUpper) const
{
    if (ioText.IsEmpty())
        return;
    const UChar* src = reinterpret_cast<const UChar*>(ioText.GetCPointer());
    int32_t srcLength = ioText.GetLength();
    const char* locale = fLocale.c_str();
    try {
        // Eight spare units cover small growth in one pass. Nine "ß" in upper case need 18 units
        // against 9 + 8 = 17, so ICU reports an overflow with the needed length and the second
        // pass runs with exactly 18.
        std::u16string out(size_t(srcLength) + 8, u'\0');
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode err = U_ZERO_ERROR;
            auto* dst = reinterpret_cast<UChar*>(out.data());
            int32_t needed = inUpper ? u_strToUpper(dst, int32_t(out.size()), src, srcLength, locale, &err)
                                     : u_strToLower(dst, int32_t(out.size()), src, srcLength, locale, &err);
            if (err == U_BUFFER_OVERFLOW_ERROR) {
                out.assign(size_t(needed), u'\0');
                continue;
            }
            if (U_FAILURE(err))
                return;
            // Only the first "needed" units are text, the rest of the buffer is filler. ioText is
            // written nowhere else, so after an ICU failure it keeps its old content.
            ioText.FromUniString(reinterpret_cast<const UniChar*>(out.data()), needed);
            return;
        }
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
    }
}

}  // namespace ovak
