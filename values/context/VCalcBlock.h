// The execution block of running code as commands see it (its language
// context, the parameters of the running method, the tokenized code and the
// default table). The raisers of numbered language errors against a block
// come with it. The interpreter fills the rest of the block.
// Thread rule: a block belongs to the process running it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class VFormContext;
struct calcrec;

class calcblock {
public:
    calcblock() = default;
    explicit calcblock(VDBLanguageContext* inContext) : fContext(inContext) {}

    VDBLanguageContext* GetLanguageContext() const { return fContext; }

    // Method parameters: cells 0 to fParameterCount (fParameters holds
    // fParameterCount + 1 cells, or is null when the method has none). A
    // cell's spare byte is its declared mark: non-zero when declared.
    bool HasParameters() const { return fParameters != nullptr; }
    champvar_template<256>* GetParameter(int32_t inNumber) const
    {
        return fParameters != nullptr && inNumber >= 0 && inNumber <= fParameterCount ? fParameters + inNumber
                                                                                       : nullptr;
    }

    // The form the block runs in (null outside forms) and the number of the
    // form event it handles (0 none).
    VFormContext* GetFormContext() const { return fFormContext; }

    VDBLanguageContext* fContext = nullptr;
    champvar_template<256>* fParameters = nullptr;
    int32_t fParameterCount = 0;
    calcrec** fCode = nullptr;
    int16_t fTable = 0;
    VFormContext* fFormContext = nullptr;
    int32_t fFormEvent = 0;
};

// The raising of numbered language errors against a block.
#include "values/context/VLanguageErrors.h"
