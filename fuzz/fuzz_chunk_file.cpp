// fuzz-libs: platform_mac platform_core toolbox
// Reads arbitrary bytes as a chunk file over the memory file: ReadIFF with
// callbacks that walk every group (LIST and CAT through ReadIList, FORM and
// PROP chunk by chunk) and read each chunk's data as words, longs, Pascal
// strings and chunk strings. Every read must stay inside its chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"

namespace {

struct Walker {
    _ClientFrame frame;
    int depth = 0;
};

int32_t ReadData(_GroupContext* ioContext)
{
    unsigned char buffer[256];
    ovak::VString text;
    switch (uint32_t(ioContext->chunkId) % 4) {
        case 0:
            return IFFReadWords(ioContext, buffer, ioContext->Remaining() < 256 ? ioContext->Remaining() : 256);
        case 1:
            return IFFReadPaddedPString(ioContext, buffer);
        case 2:
            return IFFReadUTF8PString(ioContext, text);
        default:
            return ReadVStringFromIFF(ioContext, text);
    }
}

int32_t WalkGroup(_GroupContext* ioContext)
{
    auto* walker = reinterpret_cast<Walker*>(ioContext->clientFrame);
    if (walker->depth > 64)
        return kIFFBadForm;
    _GroupContext group;
    int32_t err = OpenRGroup(ioContext, &group);
    ++walker->depth;
    for (int32_t turn = 0; err == kIFFOkay && turn < 4096; ++turn) {
        int32_t id = GetF1ChunkHdr(&group);
        if (id < 0) {
            err = id == kIFFEndMark ? kIFFOkay : id;
            break;
        }
        if (id > 0)
            (void)ReadData(&group);   // any result: the readers must only stay in bounds
    }
    --walker->depth;
    CloseRGroup(&group);
    return err;
}

int32_t WalkList(_GroupContext* ioContext)
{
    auto* walker = reinterpret_cast<Walker*>(ioContext->clientFrame);
    if (walker->depth > 64)
        return kIFFBadForm;
    ++walker->depth;
    int32_t err = ReadIList(ioContext, &walker->frame);
    --walker->depth;
    return err;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    char** handle = nouvhandle(int32_t(size));
    if (handle == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*handle, data, size);
    IOFile* file = MemoryOpen(handle, 0);
    Walker walker;
    walker.frame.getForm = walker.frame.getProp = WalkGroup;
    walker.frame.getList = walker.frame.getCat = WalkList;
    (void)ReadIFF(file, &walker.frame);   // any result: the reader must only stay in bounds
    FClose(file);
    effhandle(handle);
    return 0;
}
