// The stored chunks of the shapes and groups of binary forms, and the
// writing of kept chunks. Every 16-bit and 32-bit value is written in this
// machine's byte order (the reader converts); the chunk layer checks every
// read against what remains of the chunk.
#include "formeditor/objects/VIFFLayoutObjects.h"

#include "platform/mac/IFFChunks.h"

namespace {

constexpr int32_t kLobj_OBJG = IFF_MakeID("OBJG");

}   // namespace

int32_t VIFFChunkOfObjectType(int16_t inType)
{
    switch (inType) {
        case 2:
            return IFF_MakeID("RECT");
        case 3:
            return IFF_MakeID("RRCT");
        case 4:
            return IFF_MakeID("OVAL");
        case 6:
            return IFF_MakeID("LINE");
        case 18:
            return IFF_MakeID("GRUP");
        default:
            return 0;
    }
}

int32_t VIFFFramedObject::ReadObject(CustomClientFrame*, _GroupContext* ioContext)
{
    int16_t edges[4] = {0, 0, 0, 0};
    int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    if (err != kIFFOkay)
        return err;
    fBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    if (ioContext->Remaining() > 0) {
        ovak::VString name;
        if ((err = ReadObjectNameFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        fName = name;
    }
    if (ioContext->Remaining() > 0) {
        int32_t look = 0;
        int16_t appearance = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay ||
            (err = IFF_ReadInt16(ioContext, appearance)) != kIFFOkay)
            return err;
        // Only the low 16 bits of the stored look are used.
        fLook = int16_t(uint16_t(uint32_t(look) & 0xFFFFu));
        fAppearance = appearance;
    }
    // Each flag byte is there only while the chunk goes on.
    uint8_t flags[5] = {fResizing, uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible), uint8_t(fUserObject)};
    for (uint8_t& flag : flags) {
        if (ioContext->Remaining() <= 0)
            break;
        if ((err = IFF_ReadInt8(ioContext, flag)) != kIFFOkay)
            return err;
    }
    fResizing = flags[0];
    SetLayer(flags[1]);
    fListRowVisibility = flags[2];
    fInvisible = flags[3] != 0;
    fUserObject = flags[4] != 0;
    return kIFFOkay;
}

int32_t VIFFFramedObject::WriteFramedChunk(_GroupContext* ioContext)
{
    const int32_t tag = VIFFChunkOfObjectType(fType);
    if (tag == 0)
        return kIFFClientError;
    const int16_t edges[4] = {fBounds.top, fBounds.left, fBounds.bottom, fBounds.right};
    const int32_t look = fLook;
    const uint8_t flags[5] = {fResizing, uint8_t(fLayer), fListRowVisibility, uint8_t(fInvisible ? 1 : 0),
                              uint8_t(fUserObject ? 1 : 0)};
    int32_t err = PutCkHdr(ioContext, tag, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        err = WriteObjectNameToIFF(ioContext, fName);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &look, sizeof look);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &fAppearance, sizeof fAppearance);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, flags, sizeof flags);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

int32_t VIFFFramedObject::WriteObject(_GroupContext* ioContext) { return WriteFramedChunk(ioContext); }

int32_t GroupObject::WriteObject(_GroupContext* ioContext)
{
    int32_t err = WriteFramedChunk(ioContext);
    // An empty "OBJG" would make the reader drop the group.
    if (err != kIFFOkay || GetFirst() == nullptr)
        return err;
    _GroupContext members;
    if ((err = StartWGroup(ioContext, kIFF_FORM, kIFFSizeUnknown, kLobj_OBJG, &members)) != kIFFOkay)
        return err;
    for (LayoutObject* o = GetFirst(); o != nullptr && err == kIFFOkay; o = o->GetNextObject())
        err = o->WriteObject(&members);
    if (err == kIFFOkay)
        err = EndWGroup(&members);
    return err;
}

int32_t VIFFWriteKeptChunks(_GroupContext* ioContext, const std::vector<VIFFKeptChunk>& inChunks)
{
    for (const VIFFKeptChunk& chunk : inChunks) {
        const int32_t err = PutCk(ioContext, chunk.id, int32_t(chunk.data.size()), chunk.data.data());
        if (err != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}

int32_t VIFFKeptChunks::WriteObject(_GroupContext* ioContext)
{
    // Their values are in the other byte order, and which bytes are values
    // only their own readers know.
    if (fForeignOrder)
        return kIFFClientError;
    return VIFFWriteKeptChunks(ioContext, fChunks);
}
