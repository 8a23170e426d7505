// Splits the text of a pass-through block into statements at the
// semicolons that stand outside quotes, brackets and comments, and takes
// the INTO clause that ends a statement out: "INTO" followed by language
// references (":name", ":$name", ":table.field", "<<name>>", names
// bracketed or not, separated by commas) goes, and the names come back;
// the rest of the statement is left as written for the ODBC source (its own
// ":" references are bound by the ODBC execution).
#pragma once

#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace sqlremote {

struct SQLTokenizerINTO {
    // Statements without their semicolons; blank ones are dropped. SQLS 1301
    // for an unclosed quote, bracket or comment.
    [[nodiscard]] static ovak::VError TokenizeBySemiColon(const ovak::VString& inText,
                                                          std::vector<ovak::VString>& outStatements);
    // Trims the statement's end (RightTrim) and removes its final INTO
    // clause, keeping the white space before "INTO"; outTargets holds the
    // names in the written order, without ":", "<<" ">>" or brackets. A
    // statement whose end is not such a clause (a number among the targets,
    // "INTO" glued to the word before) gives no targets. Always VE_OK.
    [[nodiscard]] static ovak::VError Tokenize(ovak::VString& ioStatement, std::vector<ovak::VString>& outTargets);
    // Removes trailing semicolons, spaces, tabs, line feeds and carriage
    // returns.
    static void RightTrim(ovak::VString& ioStatement);
};

}   // namespace sqlremote
