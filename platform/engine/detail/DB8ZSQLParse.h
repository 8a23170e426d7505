// The SQL server component's reading of statement texts: a text is split at
// the semicolons outside quotes, brackets and comments; language references
// (":" or "<<" ">>") become "?" markers; a bracketed name becomes a quoted
// identifier (its "]]" standing for one "]"); an INTO clause of references
// is taken out of the text. The token reader behind the write and DDL
// statements works on that rewritten text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VString.h"

namespace ovak::sqls {

struct Reference {
    VString fName;    // the language's notation: "v", "$v", "<>v", "[Table]Field"
    bool fIsField = false;
    VString fTable;   // field references
    VString fField;
};

// Tokens of rewritten SQL, for the statements the component turns into
// engine operations.
struct Token {
    enum Kind { kWord, kQuoted, kString, kNumber, kMarker, kPunct, kEnd } fKind = kEnd;
    std::string fText;    // a word in upper case; a quoted identifier unquoted
    size_t fBegin = 0;    // byte range in the SQL
    size_t fEnd = 0;
};
// What the server resolved of a statement on its first execution (defined
// by the server).
struct InsertPlan;

struct Statement {
    VString fText;              // as written, for error reports
    std::string fSQL;           // UTF-8, references replaced by "?"
    std::vector<Reference> fParameters;
    std::vector<Reference> fInto;
    int16_t fKind = 6;
    int32_t fLine = 1;          // where the statement starts
    int32_t fColumn = 1;
    std::vector<Token> fTokens;  // of fSQL, read on first execution
    mutable std::shared_ptr<InsertPlan> fInsertPlan;
};

struct ParseError {
    uint32_t fNumber = 0;   // 0: none
    VString fText;
    int32_t fLine = 0;
    int32_t fColumn = 0;
};

// Splits and rewrites a text. Blank statements are dropped. Fails with
// 1301 (unbalanced quote, bracket or parenthesis, an INTO clause that names
// no target) and the place of the fault.
[[nodiscard]] bool ParseText(const VString& inText, std::vector<Statement>& outStatements, ParseError& outError);

// The statement's kind from its first words.
int16_t ClassifyStatement(const std::string& inSQL);

// Every token of the text (a final kEnd token included); parentheses depth
// is left to the caller.
void Tokenize(const std::string& inSQL, std::vector<Token>& outTokens);
// An identifier as SQL: in double quotes, each '"' doubled.
std::string QuoteName(const std::string& inName);

}  // namespace ovak::sqls
