// The syntax private commands that expose the line tokenizer, the grammar
// parser and the object-syntax transform to language code (for tests and
// tools): token kind names of a line, whether a text parses, and the
// rewritten form of a line. Results are texts and booleans.
// Thread rule: each call works on objects of its own, on the calling task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

// The name of a token kind ("localvar", "assigne", ...); empty for kinds
// that have none.
VString tokenTypeName(unsigned char inKind);

// 1467 "_8Z_TOKENIZE": the kind names of the tokens of a text cut as one
// line, each followed by one space (object syntax on or off by parameter 2).
void do_TokeniseLine(runtime8zLink* inLink);
// 1490 "_8Z_SYNTAX_PARSE_STRING": true when the text parses as one line
// with no error recorded.
void do_ParseString(runtime8zLink* inLink);
// 1492 "_8Z_SYNTAX_PREPROCESS_STRING": the line with its object syntax
// rewritten into the access commands; empty when it does not parse.
void do_TransformString(runtime8zLink* inLink);

}  // namespace ovak
