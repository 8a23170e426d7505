// Splits the text of a pass-through block into statements at the
// semicolons that stand outside quotes, brackets and comments, and takes
// the INTO clause of a statement out: "INTO" followed by language
// references (":name", "<<name>>", separated by commas) goes, and the
// names come back; the rest of the statement is left as written for the
// ODBC source (its own ":" references are bound by the ODBC execution).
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
    // Removes the INTO clause from ioStatement; outTargets holds its names
    // without ":" or "<<" ">>" (empty when there is none). SQLS 1301 for an
    // INTO that names no target.
    [[nodiscard]] static ovak::VError Tokenize(ovak::VString& ioStatement, std::vector<ovak::VString>& outTargets);
    // Removes trailing semicolons, spaces, tabs, line feeds and carriage
    // returns.
    static void RightTrim(ovak::VString& ioStatement);
};

}   // namespace sqlremote
