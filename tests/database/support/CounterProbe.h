// Language services for the query tests: every formula answers true, and
// each run notes the formula-evaluation counter of the owner context, so a
// test can check that the counter is raised exactly while formulas run on
// records. Header-only.
#pragma once

#include <cstdint>
#include <vector>

#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/Conversions.h"

namespace ovak::enginetest {

class CounterProbe : public VDBLanguageServices {
public:
    explicit CounterProbe(VDBLanguageContext* inOwner) : fOwner(inOwner) {}
    bool GetVariable(uint8_t, const unsigned char*, uint32_t, champvar_template<256>*, uint16_t*, uint32_t*) override
    {
        return false;
    }
    int SetVariable(uint8_t, const unsigned char*, uint32_t, champvar_template<256>*, uint32_t, const bool*,
                    const uint32_t*) override
    {
        return -1;
    }
    int ExecuteFormula(calcrec**, champvar_template<256>* outResult) override
    {
        fSeen.push_back(fOwner->GetFormulaEvaluationCounter());
        if (outResult != nullptr) {
            BuildEmptyCV(CV_Bool, 0, outResult);
            outResult->fPayload[0] = 1;
        }
        return 0;
    }
    VDBLanguageContext* fOwner;
    std::vector<int32_t> fSeen;
};

}  // namespace ovak::enginetest
