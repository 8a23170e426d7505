#include "forms/binary/VIFFDescriptionBags.h"

#include <new>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/IFFChunks.h"

namespace ovak::binaryform {

int32_t ReadDescriptionBag(_GroupContext* ioContext, VRefPtr<VValueBag>& outBag, int32_t inMaximum)
{
    outBag = nullptr;
    int32_t count = 0;
    int32_t err = IFF_ReadInt32(ioContext, count);
    if (err != kIFFOkay || count <= 0)
        return err;
    if (count > ioContext->Remaining())
        return kIFFShortChunk;
    if (count > inMaximum)
        return kIFFBadForm;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return -36;
    }
    if ((err = IFFReadBytes(ioContext, bytes.data(), count)) != kIFFOkay)
        return err;
    VRefPtr<VValueBag> bag = AdoptRef(new (std::nothrow) VValueBag());
    if (!bag)
        return -36;
    VConstPtrStream stream(bytes.data(), VSize(bytes.size()));
    // The bag's numbers and code units are in the writer's byte order.
    stream.SetNeedSwap(ioContext->swapped);
    const bool read = stream.OpenReading() == VE_OK && bag->ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    if (read)
        outBag = bag;
    else
        VErrorContext::Current().Clear();
    return kIFFOkay;
}

int32_t WriteDescriptionBag(_GroupContext* ioContext, int32_t inTag, const VValueBag& inBag)
{
    VPtrStream stream;
    const bool written = stream.OpenWriting() == VE_OK && inBag.WriteToStream(&stream) == VE_OK;
    (void)stream.CloseWriting();
    if (!written) {
        VErrorContext::Current().Clear();
        return -36;
    }
    const int32_t count = int32_t(stream.GetDataSize());
    int32_t err = PutCkHdr(ioContext, inTag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &count, sizeof count);
    if (err == kIFFOkay && count > 0)
        err = IFFWriteBytes(ioContext, stream.GetDataPtr(), count);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

}   // namespace ovak::binaryform
