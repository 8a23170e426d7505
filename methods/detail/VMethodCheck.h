// The check of one stored method of a database, loaded by its number
// through the database's method source or resource repository.
// Thread rule: the calling task's; the database is only read.
#pragma once

#include <cstdint>

#include "language/tokenizer/VCommandFilter.h"

// Loads method inMethodNumber through the database's method source (else
// its resource repository) and checks it: 32700 when its bytes are in the
// other byte order, 32707 when it is missing or cannot be read, otherwise
// the code of checkmethodlines.
int16_t checkonemethod(ovak::V8ZDatabase* inDatabase, const ovak::VDB8ZTableProxy* inTable, int inMethodNumber,
                       int* outFailedLine, VCheckNames* ioNames);
