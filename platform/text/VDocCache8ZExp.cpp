// The expression cache of styled texts (see the header).
#include "platform/text/VDocCache8ZExp.h"

#include <utility>

#include "platform/text/VCache8ZVariables.h"

namespace ovak {

// Answers the expressions of styled texts from a map keyed by their source, calling the evaluator
// on a miss. GetEvaluator wraps Evaluate as a callable, so code that expects a plain evaluator
// goes through the map too. Sources that read document variables bypass it. Kept values last until
// ResetPass empties them.
VDocCache8ZExp::VDocCache8ZExp(VDBLanguageContext* inContext, VRefEvaluator inEvaluator)
    : fContext(inContext), fEvaluator(std::move(inEvaluator))
{}

VDocCache8ZExp::~VDocCache8ZExp() = default;

void VDocCache8ZExp::SetVariables(VCache8ZVariables* inVariables)
{
    fVariables = VRefPtr<VCache8ZVariables>(inVariables);
}

namespace {

// An expression that reads a document variable ("$dc_" in any case).
bool doccache_ReadsVariables(const VString& inSource)
{
    const UniChar* p = inSource.GetCPointer();
    // The bound leaves four characters to read from i on, so a shorter source is never indexed.
    for (VIndex i = 0; i + 4 <= inSource.GetLength(); ++i) {
        if (p[i] == u'$' && (p[i + 1] | 0x20) == u'd' && (p[i + 2] | 0x20) == u'c' && p[i + 3] == u'_')
            return true;
    }
    return false;
}

}   // namespace

bool VDocCache8ZExp::Evaluate(const VString& inSource, VString& outValue)
{
    if (doccache_ReadsVariables(inSource)) {
        ++fEvaluations;
        return fEvaluator && fEvaluator(inSource, outValue);
    }
    const std::u16string key(reinterpret_cast<const char16_t*>(inSource.GetCPointer()), size_t(inSource.GetLength()));
    auto found = fValues.find(key);
    // A failure is kept as well, as false, so an expression that cannot be computed is not tried
    // again before ResetPass.
    if (found == fValues.end()) {
        VString value;
        ++fEvaluations;
        const bool ok = fEvaluator && fEvaluator(inSource, value);
        found = fValues.emplace(key, std::make_pair(ok, value)).first;
    }
    if (found->second.first)
        outValue = found->second.second;
    return found->second.first;
}

VRefEvaluator VDocCache8ZExp::GetEvaluator()
{
    return [this](const VString& inSource, VString& outValue) { return Evaluate(inSource, outValue); };
}

}   // namespace ovak
