// The remaining entry points of the memory handle service that legacy code
// calls under other names: the second allocation name with a fill byte and
// the resize without a result that fills what it adds. All go through the
// handle functions of MacHandles.h and set erreure as they do.
#pragma once

#include <cstdint>

#include "platform/mac/MacHandles.h"

// The same as nouvhandle(inSize, inFill).
char** nouv2handle(int32_t inSize, uint8_t inFill);
// As sethsize(ioHandle, inSize, inFill), but an unchanged size never calls
// the memory manager (erreure becomes 0) and nothing is returned.
void set2hsize(char** ioHandle, int32_t inSize, uint8_t inFill);
