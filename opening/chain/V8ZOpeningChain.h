// The ordered chain of steps that opens the host database: each step names
// the kinds of database it applies to (local binary, project, client of a
// server), the chain stops at the first step that fails, and the failure is
// reported once with the database name unless something more precise is
// already pending.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VDatabaseStartupParameters;

// The kinds of host database a step applies to (a mask).
enum EOpeningKind : uint32_t {
    kOpeningKind_Binary = 1,
    kOpeningKind_Project = 2,
    kOpeningKind_Remote = 4,
    kOpeningKind_All = 7,
};

// Error number of a failed opening ("8ZRT", parameter "database_name").
constexpr int32_t kOpeningFailedError = -10509;
// Error number of a database that is not in Unicode mode.
constexpr int32_t kOpeningNotUnicodeError = -10521;
// Legacy error codes that silence the failure report: the user refused a
// conversion, the client is being replaced by a newer version.
constexpr int16_t kOpeningConversionRefused = -128;
constexpr int16_t kOpeningClientReplaced = 10;

// Thread rule: built and run by the first process only.
class VOpeningChain {
public:
    using Step = std::function<bool()>;

    // Appends a step; steps run in the order they were added.
    void AddStep(const char* inName, uint32_t inKinds, Step inStep);
    size_t CountSteps() const { return fSteps.size(); }

    // Runs the steps that apply to inKind; stops at the first that answers
    // false. True when every step passed; otherwise outFailedStep (when
    // given) receives the name of the failing step.
    [[nodiscard]] bool Run(EOpeningKind inKind, std::string* outFailedStep = nullptr) const;

private:
    struct Entry {
        std::string fName;
        uint32_t fKinds;
        Step fStep;
    };
    std::vector<Entry> fSteps;
};

// The kind of database the parameters open: a server name makes a client,
// a project or packed-project structure file a project, anything else a
// local binary database.
EOpeningKind GetOpeningKind(const VDatabaseStartupParameters& inParams);

// Whether a stopped chain reports the generic failure: only when no error
// is pending, no conversion was refused, the client is not being replaced
// and no restart with new start-up parameters is pending.
bool ShouldReportOpeningFailure(bool inErrorPending, int16_t inLegacyError, bool inRestartPending);

// Pushes an "8ZRT" error with the given number, message and the parameter
// "database_name" on the current task's error stack.
void PushOpeningError(int32_t inNumber, const VString& inMessage, const VString& inDatabaseName);

// Pushes the generic failure (-10509) for the named database.
void PushOpeningFailure(const VString& inDatabaseName);

}  // namespace ovak
