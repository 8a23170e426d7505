// Reading an embedded SQL block's summary back from its packed tokens.
#include "compiler/detail/VSQLCompiledStatementInfo.h"

#include <cstring>

#include "values/tokens/TokenFormat.h"

namespace sql_summary {

// Builds a number token: kind in byte 0, type in byte 2, and the value from byte 4 in the
// machine's byte order. The other bytes stay zero. SummaryCursor::Number checks the same two bytes
// and the same size.
std::string NumberToken(int32_t inValue)
{
    std::string token(kNumberSize, '\0');
    token[0] = char(kNumberKind);
    token[2] = char(kNumberType);
    std::memcpy(token.data() + 4, &inValue, sizeof inValue);
    return token;
}

}   // namespace sql_summary

namespace {

// A cursor over packed tokens that reads the summary's shapes.
class SummaryCursor {
public:
    SummaryCursor(const uint8_t* inBytes, size_t inSize) : fAt(inBytes), fEnd(inBytes + inSize) {}

    bool Separator()
    {
        const int32_t size = Next();
        // Next has already moved past the token, so its first byte lies size bytes back. A size of
        // 0 is tested first, as there is then no token to look at.
        return size > 0 && fAt[-size] == sql_summary::kSeparatorKind;
    }
    bool Number(int32_t& outValue)
    {
        const int32_t size = Next();
        if (size != int32_t(sql_summary::kNumberSize) || fAt[-size] != sql_summary::kNumberKind ||
            fAt[-size + 2] != sql_summary::kNumberType)
            return false;
        // Copied bytewise because a token in a packed buffer need not be aligned for an int32.
        std::memcpy(&outValue, fAt - 4, sizeof outValue);
        return true;
    }
    bool SeparatedNumber(int32_t& outValue) { return Separator() && Number(outValue); }
    // A count of what follows: never more than the bytes left could hold.
    bool SeparatedCount(int32_t& outValue)
    {
        // With 10 bytes left a count of 11 is refused. This bounds the loops and vectors in Read
        // by the size of the input, whatever number the tokens claim.
        return SeparatedNumber(outValue) && outValue >= 0 && size_t(outValue) <= size_t(fEnd - fAt);
    }

    // Moves past the next token; its size, 0 at the end or on a cut token.
    int32_t Next()
    {
        // The size is bounded by the bytes that remain, so a token that is cut off does not carry
        // the cursor past fEnd.
        const int32_t size = tok_detail::BoundedTokenSize(fAt, int32_t(fEnd - fAt));
        fAt += size;
        return size;
    }
    bool AtMarker() const
    {
        // Four bytes must remain before bytes 0 and 2 are looked at.
        return fEnd - fAt >= 4 && fAt[0] == sql_summary::kMarkerKind && fAt[2] == sql_summary::kMarkerType;
    }

private:
    const uint8_t* fAt;
    const uint8_t* fEnd;
};

}   // namespace

bool VSQLCompiledStatementInfo::Read(const void* inBytes, size_t inSize)
{
    // Cleared first, so a failed read leaves no statements from an earlier one.
    fStatements.clear();
    if (inBytes == nullptr || inSize > 0x7FFFFFFF)
        return false;
    // The size limit above is needed because Next passes the remaining length as an int32.
    SummaryCursor cursor(static_cast<const uint8_t*>(inBytes), inSize);
    // The local variables handed over come first, each after a separator.
    while (!cursor.AtMarker())
        if (cursor.Next() == 0)
            return false;
    (void)cursor.Next();
    int32_t count = 0;
    if (!cursor.SeparatedCount(count))
        return false;
    // Statements are gathered in a local vector and moved into the member after the last one is
    // read, so a summary that breaks off half way leaves fStatements empty, not partly filled.
    std::vector<Statement> statements;
    for (int32_t s = 0; s < count; ++s) {
        Statement statement;
        int32_t formulas = 0;
        if (!cursor.SeparatedNumber(statement.fIndex) || !cursor.SeparatedCount(formulas))
            return false;
        for (int32_t f = 0; f < formulas; ++f) {
            Formula formula;
            if (!cursor.SeparatedNumber(formula.fFormula) || !cursor.SeparatedNumber(formula.fPosition) ||
                !cursor.SeparatedNumber(formula.fLocalCount))
                return false;
            statement.fFormulas.push_back(formula);
        }
        int32_t into = 0;
        if (!cursor.SeparatedCount(into))
            return false;
        for (int32_t i = 0; i < into; ++i) {
            int32_t position = 0;
            if (!cursor.SeparatedNumber(position))
                return false;
            statement.fIntoPositions.push_back(position);
        }
        statements.push_back(std::move(statement));
    }
    fStatements = std::move(statements);
    return true;
}

// The pointer refers into fStatements, so the next Read invalidates it. If an index occurs twice,
// the first statement is returned.
const VSQLCompiledStatementInfo::Statement* VSQLCompiledStatementInfo::FindStatement(int32_t inIndex) const
{
    for (const Statement& statement : fStatements)
        if (statement.fIndex == inIndex)
            return &statement;
    return nullptr;
}
