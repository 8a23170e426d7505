// Name rules of the method catalogue (see MethodNames.h).
#include "methods/detail/MethodNames.h"

#include <atomic>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VFileMethodRepository.h"

namespace ovak::mrepo {

namespace {

bool mrepo_SameChar(UniChar inA, UniChar inB)
{
    if (inA == inB)
        return true;
    return VString(inA).EqualToString(VString(inB), false);
}

bool mrepo_Match(const VString& inText, VIndex inT, const VString& inPattern, VIndex inP)
{
    const VIndex tl = inText.GetLength();
    const VIndex pl = inPattern.GetLength();
    while (inP < pl) {
        UniChar p = inPattern[inP];
        if (p == kWildcard) {
            while (inP < pl && inPattern[inP] == kWildcard)
                ++inP;
            if (inP == pl)
                return true;
            for (VIndex t = inT; t <= tl; ++t)
                if (mrepo_Match(inText, t, inPattern, inP))
                    return true;
            return false;
        }
        if (inT >= tl || !mrepo_SameChar(inText[inT], p))
            return false;
        ++inT;
        ++inP;
    }
    return inT == tl;
}

}  // namespace

bool MatchesWildcard(const VString& inText, const VString& inPattern)
{
    return mrepo_Match(inText, 0, inPattern, 0);
}

bool IsSingleNameToken(V8ZDatabase* inDatabase, const VString& inName)
{
    if (inName.IsEmpty() || inName.FindUniChar('\r') > 0 || inName.FindUniChar('\n') > 0)
        return false;
    V8ZTokens* tokens = VFileMethodRepository::TokenizeText(inDatabase, inName);
    if (tokens == nullptr)
        return false;
    bool single = false;
    if (tokens->GetCount() == 1) {
        V8ZTokenIterator it(tokens->GetLine(1));
        if (it.IsValid()) {
            const uint8_t kind = it.GetToken().kind;
            ++it;
            single = !it.IsValid() && (kind == variab || kind == xproc);
        }
    }
    tokens->Release();
    return single;
}

void SplitTrailingNumber(const VString& inName, VString& outBase, int64_t& outNumber)
{
    VIndex start = inName.GetLength();
    while (start > 0 && inName[start - 1] >= '0' && inName[start - 1] <= '9')
        --start;
    outBase = inName;
    outNumber = 0;
    if (start == inName.GetLength() || inName.GetLength() - start > 18)
        return;
    int64_t n = 0;
    for (VIndex i = start; i < inName.GetLength(); ++i)
        n = n * 10 + (inName[i] - '0');
    if (n == 0)
        return;
    inName.GetSubString(1, start, outBase);
    outNumber = n;
}

}  // namespace ovak::mrepo
