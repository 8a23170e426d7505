// The errors of a task's stack as a JSON array, one object per error:
// "errCode" (the error number), "componentSignature" (the four characters
// of its component) and "message" (its description).
// Thread rule: reads the calling task's own stack.
#pragma once

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

// Appends the errors kept since the mark (or since the stack had the
// depth given), oldest first; false when none was.
bool SaveErrorsToJSONArray(const StErrorMark& inMark, VJSONArray& ioErrors);
bool SaveErrorsToJSONArray(size_t inDepth, VJSONArray& ioErrors);

}   // namespace ovak
