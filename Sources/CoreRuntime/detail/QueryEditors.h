// What the query, order-by and formula editors exchange with the rest of the
// system, apart from the dialogs themselves: saved query files (the current
// JSON form and the two legacy packed forms) read into a query object,
// formula files, and the query lines built from the values typed into a
// table's input form for a query by example. The dialogs open through the
// command themes (cmd_queries.cpp); headless nobody answers them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/VDBQueryConversion.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
}  // namespace ovak

namespace ovak::coreruntime::qed {

// Sizes of the legacy line records.
constexpr size_t kSearchLineSize = 270;
constexpr size_t kOldSearchLineSize = 96;

// Converts inCount 270-byte line records of a legacy file (big-endian) to
// the machine's form in place: numbers swapped, table 0 made the main
// table, extended reals narrowed to 8-byte reals. A record whose table is
// not a table of the database, or whose field is 0, beyond the table's last
// field or deleted, is left unconverted; outUsable (when given) tells which
// records were converted.
void SwapSearchLineArray(uint8_t* ioRecords, int32_t inCount, int16_t inMainTable, V8ZDatabase* inDatabase,
                         std::vector<bool>* outUsable = nullptr);

// The query object of a saved query file's bytes: a legacy packed file is
// converted ("version", "mainTable", "queryDestination", "lines"); any other
// file is read as JSON text and taken when it holds an object. False (no
// object) for a truncated packed file or text that holds no object. Lines
// that name no table or field of the database are left out.
[[nodiscard]] bool ReadSavedQuery(const uint8_t* inBytes, size_t inSize, int16_t inMainTable,
                                  V8ZDatabase* inDatabase, VJSONValue& outQuery);

// A formula file: the text in the legacy character set after its length as
// a 16-bit big-endian value. False when the text does not fit 65535 bytes.
[[nodiscard]] bool MakeFormulaFile(const VString& inText, std::vector<uint8_t>& outBytes);
// The text of a formula file; false (text left alone) unless the file is
// longer than 1 byte and exactly its announced length plus 2.
[[nodiscard]] bool ReadFormulaFile(const uint8_t* inBytes, size_t inSize, VString& ioText);

// One value typed into the input form for a query by example: the field it
// is bound to, its text, or for a Boolean field the control's state (2: no
// criterion).
struct ExampleValue {
    int16_t fField = 0;
    VString fText;
    int fBooleanState = 2;
};

// Adds the query lines of the typed values of a table's input form: an
// operator prefix ("#", "<=", "<", "=", ">=", ">") chooses the comparison,
// the rest is converted to the field's kind; empty texts give no line. The
// first line of an empty query has no logical operator, the others "and".
// False at the first value that does not convert (lines added before stay).
[[nodiscard]] bool AddExampleLines(VDB8ZTableProxy* inTable, const std::vector<ExampleValue>& inValues,
                                   std::vector<VDBQueryLine>& ioLines);

}  // namespace ovak::coreruntime::qed
