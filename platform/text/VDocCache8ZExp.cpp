// The expression cache of styled texts (see the header).
#include "platform/text/VDocCache8ZExp.h"

#include <utility>

namespace ovak {

VDocCache8ZExp::VDocCache8ZExp(VDBLanguageContext* inContext, VRefEvaluator inEvaluator)
    : fContext(inContext), fEvaluator(std::move(inEvaluator))
{}

bool VDocCache8ZExp::Evaluate(const VString& inSource, VString& outValue)
{
    const std::u16string key(reinterpret_cast<const char16_t*>(inSource.GetCPointer()), size_t(inSource.GetLength()));
    auto found = fValues.find(key);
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
