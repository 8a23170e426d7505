// The reader of variables documents: the values that the command storing
// variables writes one after another (a kind byte, a byte, then the value's
// bytes in big-endian order), up to the end mark.
// Thread rule: the document's descriptor and the target belong to the
// calling process.
#pragma once

#include <cstdint>

#include "values/datasources/VDataSource.h"

namespace ovak {
class VFileDesc;
}

namespace ovak::coreruntime {

enum class EVariablesDocumentStep {
    kAssigned,       // a value was read (and given to the target when there is one)
    kEnd,            // the end mark was read
    kBadBytes,       // the document ends early or a length claims more than it holds
    kAssignFailed,   // the target refused the value (outError tells why)
};

// Reads the next value at the descriptor's position into the target (null:
// the value is read and dropped). A length is checked against what the
// document still holds before anything is allocated. outKind is the value's
// kind byte; a kind without data leaves the target as it was.
EVariablesDocumentStep ReadVariablesDocumentValue(VFileDesc& inDesc, VDataSource* inTarget, uint8_t& outKind,
                                                  EDataSourceError& outError);

}   // namespace ovak::coreruntime
