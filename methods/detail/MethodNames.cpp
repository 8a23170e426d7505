// Name rules of the method catalogue (see MethodNames.h).
#include "methods/detail/MethodNames.h"

#include <atomic>
#include <vector>

#include "platform/core/VWildcard.h"
#include "values/tokens/TokenFormat.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VFileMethodRepository.h"

namespace ovak::mrepo {


bool MatchesWildcard(const VString& inText, const VString& inPattern)
{
    return MatchWildcard(inText, inPattern);
}

// A line end is refused before tokenizing, and exactly one token line must come back. The tokens
// are released on the single path out.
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
            // The kind is read before the iterator moves on, since the step to a second token is
            // only there to prove that none follows.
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
    // Eighteen digits always fit an int64_t; a longer run is left in the name, with number 0.
    if (start == inName.GetLength() || inName.GetLength() - start > 18)
        return;
    int64_t n = 0;
    for (VIndex i = start; i < inName.GetLength(); ++i)
        n = n * 10 + (inName[i] - '0');
    if (n == 0)
        return;
    // Positions count from 1 here: "Method9" has start 6, so characters 1 to 6 give "Method".
    // Leading zeros are lost: "A007" gives "A" and 7.
    inName.GetSubString(1, start, outBase);
    outNumber = n;
}

}  // namespace ovak::mrepo
