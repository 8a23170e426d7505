// The statement preprocessor of ODBC statements: comments removed, and each
// reference to a language variable written ":name" or "<<name>>" outside
// quotes replaced by the parameter marker "?", the references listed in
// order as the statement's input parameters.
// Thread rule: used by one process at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

class VStmtPreprocessor {
public:
    struct Placeholder {
        // 1 variable (the only kind this preprocessor yields).
        int16_t fKind = 1;
        // 0 local, 1 process, 2 interprocess.
        uint8_t fScope = 1;
        // The name as written in the language, with its scope marks.
        ovak::VString fName;
    };

    explicit VStmtPreprocessor(const ovak::VString& inStatement) : fInput(inStatement) {}
    virtual ~VStmtPreprocessor() = default;

    void SkipComments();
    int16_t Start();

    const ovak::VString& GetOutput() const { return fOutput; }
    const std::vector<Placeholder>& GetPlaceholders() const { return fPlaceholders; }
    int16_t GetCount() const { return int16_t(fPlaceholders.size()); }

private:
    // The position (0-based) of the last character of a reference starting
    // at inStart, or -100 when there is none.
    int32_t _AddPlaceHolder(int32_t inStart);

    std::vector<Placeholder> fPlaceholders;
    ovak::VString fOutput;
    ovak::VString fInput;
};
