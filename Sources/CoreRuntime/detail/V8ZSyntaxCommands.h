// The syntax private commands that expose the line tokenizer, the grammar
// parser and the object-syntax transform to language code (for tests and
// tools): token kind names of a line or a method, whether a text or the
// methods of a database parse (failures written as a log into the database's
// logs folder), and the rewritten form of a line or a method. Results are
// texts and booleans. Methods are found through the database's method
// source (methods/VDatabaseMethods.h). The core runtime's syntax theme
// installs them as the handlers of their private commands.
// Thread rule: each call works on objects of its own, on the calling task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

class V8ZDatabase;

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

// 1460 "_8Z_GET_METHOD_TOKENS": the kind names of every token of a project
// method, line after line; empty without tokens.
void do_GetMethodTokens(runtime8zLink* inLink);
// 1483 "_8Z_FORCE_DISABLE_TOKENS": sets the structure version of the host
// database's parameters record to 25 (nothing for a remote database).
void do_DisableTokens(runtime8zLink* inLink);
// 1493 "_8Z_SYNTAX_PARSE_ALL": parseAll of the current database.
void do_SyntaxParseAll(runtime8zLink* inLink);
// 1494 "_8Z_SYNTAX_PARSE_METHOD": checks every project method of that name,
// line by line and whole; false, with "do_SyntaxParseMethod.<name>.log",
// when one fails.
void do_SyntaxParseMethod(runtime8zLink* inLink);
// 1499 "_8Z_SYNTAX_PREPROCESS_METHOD": parses and transforms the project
// methods of that name; false (with a log) when the last does not parse.
void do_SyntaxTransformMethod(runtime8zLink* inLink);
// 1532 "_8Z_SYNTAX_EXTENDED_PARSE": parseAll over the components (at every
// depth) of the current database and of the built-in dialogs database.
void do_SyntaxExtendedParse(runtime8zLink* inLink);
// 1661 "_8Z Get Preprocessed Method": the preprocessed code of a project
// method (parameter 2) and its syntax errors, one line each (parameter 3).
void do_GetPreprocessedMethod(runtime8zLink* inLink);

// 1484 "_8Z SET DATASOURCE VALUE", 1485 "_8Z Get datasource value" and 1487
// "_8Z Get datasource stamp": a data source made from the expression text
// (parameter 1) is written from parameter 2, read, or asked its stamp.
void do_DataSourceSetValue(runtime8zLink* inLink);
void do_DataSourceGetValue(runtime8zLink* inLink);
void do_DataSourceGetStamp(runtime8zLink* inLink);

// Checks one method: void methods are logged (" is void!") and pass; each
// line that does not parse alone logs name "_" line; a method that does not
// parse whole logs its name. False when a line or the whole failed.
[[nodiscard]] bool parse8ZMethod(int inMethodID, VString inName, V8ZDatabase* inDatabase, VString& ioLog);
// Every project method not in the trash, the database methods and the
// triggers; the log goes to "do_SyntaxParseAll.log" when one fails.
[[nodiscard]] bool parseAll(V8ZDatabase* inDatabase);
// parseAll of every component of the database, depth first; always true.
[[nodiscard]] bool extendedParseSubLevel(V8ZDatabase* inDatabase);

}   // namespace ovak
