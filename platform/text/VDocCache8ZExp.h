// The values of the expressions inside styled texts, for one language
// context: each expression is computed once per pass and its value kept,
// so that painting many cells that show the same expression computes it
// once. A measuring pass starts afresh (ResetPass) and the pass flag is set
// again after it. An expression that cannot be computed keeps no value:
// the text shows its reference. An expression that reads the document's
// variables ("$dc_...") is computed each time: its value follows the page.
// Thread rule: used by the task that paints (one language context).
#pragma once

#include <map>
#include <string>

#include "platform/core/VObject.h"
#include "platform/text/VStyledText.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;

namespace ovak {

class VCache8ZVariables;

class VDocCache8ZExp : public VObject, public IRefCountable {
public:
    // inEvaluator computes one expression in inContext.
    VDocCache8ZExp(VDBLanguageContext* inContext, VRefEvaluator inEvaluator);
    ~VDocCache8ZExp() override;

    // The document variables the expressions read (retained; null: none).
    VCache8ZVariables* GetVariables() const { return fVariables.Get(); }
    void SetVariables(VCache8ZVariables* inVariables);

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
    VRefPtr<VCache8ZVariables> fVariables;
};

}   // namespace ovak
