/*
 * Moves a VValueBag between a memory handle and its binary stream form through in-memory streams.
 * Reading covers the handle's whole size; writing serializes the bag first and resizes and fills
 * the handle only after the stream has closed without error, so a failed serialization leaves the
 * handle's old bytes in place.
 */
#include "resources/VHandleStreams.h"

#include <cstring>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"

namespace ovak {

template <>
VError StreamFromHandle<VValueBag>(VValueBag& ioObject, char** inHandle)
{
    if (inHandle == nullptr || *inHandle == nullptr)
        return VE_INVALID_PARAMETER;
    VConstPtrStream stream(*inHandle, VSize(GetHandleSize(inHandle)));
    VError err = stream.OpenReading();
    if (err != VE_OK)
        return err;
    err = ioObject.ReadFromStream(&stream);
    const VError closed = stream.CloseReading();
    return err != VE_OK ? err : closed;
}

template <>
VError StreamToHandle<VValueBag>(const VValueBag& inObject, char** ioHandle)
{
    if (ioHandle == nullptr)
        return VE_INVALID_PARAMETER;
    VPtrStream stream;
    VError err = stream.OpenWriting();
    if (err == VE_OK)
        err = inObject.WriteToStream(&stream);
    const VError closed = stream.CloseWriting();
    if (err == VE_OK)
        err = closed;
    if (err != VE_OK)
        return err;
    if (stream.GetDataSize() > VSize(0x7FFFFFFF) || sethsize(ioHandle, int32_t(stream.GetDataSize())) != 0)
        return VE_MEMORY_FULL;
    // The handle is dereferenced after sethsize, since a resize may move the block it points to.
    if (stream.GetDataSize() > 0)
        std::memcpy(*ioHandle, stream.GetDataPtr(), stream.GetDataSize());
    return VE_OK;
}

}   // namespace ovak
