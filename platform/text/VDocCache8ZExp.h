// The values of the expressions inside styled texts, for one language
// context: each expression is computed once per pass and its value kept,
// so that painting many cells that show the same expression computes it
// once. A measuring pass starts afresh (ResetPass) and the pass flag is set
// again after it. An expression that cannot be computed keeps no value:
// the text shows its reference.
// Thread rule: used by the task that paints (one language context).
#pragma once

#include <map>
#include <string>

#include "platform/core/VObject.h"
#include "platform/text/VStyledText.h"

class VDBLanguageContext;

namespace ovak {

class VDocCache8ZExp : public VObject, public IRefCountable {
public:
    // inEvaluator computes one expression in inContext.
    VDocCache8ZExp(VDBLanguageContext* inContext, VRefEvaluator inEvaluator);

    VDBLanguageContext* GetLanguageContext() const { return fContext; }
    // The value of an expression, computed when not kept yet.
    bool Evaluate(const VString& inSource, VString& outValue);
    // An evaluator that goes through the cache (lives as long as the cache).
    VRefEvaluator GetEvaluator();
    // Empties the kept values and clears the pass flag.
    void ResetPass()
    {
        fValues.clear();
        fPassDone = false;
    }
    void SetPassDone(bool inDone) { fPassDone = inDone; }
    bool IsPassDone() const { return fPassDone; }
    size_t GetEvaluationCount() const { return fEvaluations; }

private:
    VDBLanguageContext* fContext;
    VRefEvaluator fEvaluator;
    std::map<std::u16string, std::pair<bool, VString>> fValues;
    bool fPassDone = true;
    size_t fEvaluations = 0;
};

}   // namespace ovak
