// The execution block of running code as commands see it (its language
// context, the parameters of the running method, the tokenized code and the
// default table), and the raising of numbered language errors against a
// block: syntax errors of the runtime component "8ZRT" and generic errors
// with an action text. The interpreter fills the rest of the block.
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

constexpr ovak::OsType kLanguageRuntimeComponent = ovak::FourCC("8ZRT");

// The error code of language error n.
constexpr ovak::VError LanguageErrorCode(int inNumber)
{
    return ovak::MakeError(kLanguageRuntimeComponent, uint32_t(int32_t(inNumber)));
}

// Pushes syntax error n on the current task's error stack.
inline void SyntaxError(calcblock* /*inBlock*/, int16_t inNumber)
{
    (void)ovak::vThrowError(LanguageErrorCode(inNumber));
}

// Pushes generic error e whose action description is item a of list 91.
inline void procerr7(calcblock* /*inBlock*/, int16_t inAction, int16_t inError)
{
    std::string text = "action " + std::to_string(inAction);
    (void)ovak::vThrowError(LanguageErrorCode(inError), ovak::VString(text.c_str()));
}
