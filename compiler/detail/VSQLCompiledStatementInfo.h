// The summary of an embedded SQL block that the compiler keeps with the
// compiled code: per statement, the parameter expressions that use local
// variables (the formula the compiler registered for each, its position
// among the statement's parameters and how many locals it takes) and the
// positions of the INTO targets that are local variables. The analysis
// writes it as packed tokens after the local variables it hands over; the
// compiled code reads it back at run time through Read.
// Thread rule: plain values; any task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sql_summary {
// The tokens of a summary: a separator (kind 6), the marker (kind 0, type
// byte 3), numbers (long integer constants, type byte 9, 32-bit value).
constexpr uint8_t kSeparatorKind = 6;
constexpr uint8_t kMarkerKind = 0;
constexpr uint8_t kMarkerType = 3;
constexpr uint8_t kNumberKind = 2;
constexpr uint8_t kNumberType = 9;
constexpr size_t kNumberSize = 8;

// The packed number token.
std::string NumberToken(int32_t inValue);
}   // namespace sql_summary

class VSQLCompiledStatementInfo {
public:
    struct Formula {
        int32_t fFormula = 0;      // the compiler's index
        int32_t fPosition = 0;     // among the statement's parameters, from 0
        int32_t fLocalCount = 0;   // numbered parameters $1..$n of the formula
    };
    struct Statement {
        int32_t fIndex = 0;
        std::vector<Formula> fFormulas;
        std::vector<int32_t> fIntoPositions;
    };

    // Reads the summary out of a block of packed tokens (what comes before
    // its marker is skipped). False, with nothing kept, for a block without
    // a whole summary.
    [[nodiscard]] bool Read(const void* inBytes, size_t inSize);

    const std::vector<Statement>& GetStatements() const { return fStatements; }
    // The statement of that index, or null.
    const Statement* FindStatement(int32_t inIndex) const;

private:
    std::vector<Statement> fStatements;
};
