// Hierarchical lists as bytes, shared by the language's BLOB commands and
// the choice lists stored in a binary database's resources: the current
// record ("TREE", version 1, the payload's size and the list's value bag
// as the toolbox streams it; every integer big-endian) and the older
// item-record format (a 44-byte header, then levels of 50-byte item
// records), which is only read. Readers never read past the bytes given.
// Thread rule: any task (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovak {

class V8ZDatabase;
class VTree;

// Appends the list's current record; false (nothing appended) when it is
// too large for its size field.
bool AppendTreeRecord(const VTree& inTree, std::vector<uint8_t>& ioBytes);

// Reads a list at ioPos: a current record, or the old format after its
// tag "BLLS" (or the byte-reversed "SLLB"). outRecognized tells whether
// either was there (ioPos then moves past what was read, also when the
// list could not be made); a "TREE" tag of another version than 1 is
// recognized as nothing. A new list of the database (caller's count), or
// null.
VTree* ReadTreeRecord(const uint8_t* inBytes, size_t inSize, size_t& ioPos, V8ZDatabase* inDatabase,
                      bool& outRecognized);

// A choice list resource: a current record, or (archiving version 0) the
// old format from the first byte, without tag. Null for another version
// or damaged bytes.
VTree* ReadListResource(const uint8_t* inBytes, size_t inSize, V8ZDatabase* inDatabase);

}   // namespace ovak
