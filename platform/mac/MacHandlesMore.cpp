// Second names of the handle service, over the functions of MacHandles.cpp.
#include "platform/mac/detail/MacHandlesMore.h"

char** nouv2handle(int32_t inSize, uint8_t inFill) { return nouvhandle(inSize, inFill); }

void set2hsize(char** ioHandle, int32_t inSize, uint8_t inFill)
{
    if (ioHandle != nullptr && GetHandleSize(ioHandle) == inSize) {
        erreure = 0;
        return;
    }
    (void)sethsize(ioHandle, inSize, inFill);
}
