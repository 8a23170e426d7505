// The chunk-file reader and writer over a toolbox byte stream, for the
// documents kept in streams (quick reports, their output settings). It runs
// the routines of platform/mac/IFFChunks.h over the stream and keeps the
// chain of open contexts itself: every call works on the innermost one.
// A document kind derives from it and overrides the group handlers it reads.
// Thread rule: an instance and its stream belong to one task.
#pragma once

#include <cstdint>

#include "platform/mac/IFFChunks.h"

namespace ovak {
class VStream;
class VString;
}   // namespace ovak

class CIFF_File {
public:
    // Not open, no context, data starting at offset 0. The stream stays the
    // caller's, who opens it for reading or writing first.
    explicit CIFF_File(ovak::VStream* inStream);
    virtual ~CIFF_File();

    CIFF_File(const CIFF_File&) = delete;
    CIFF_File& operator=(const CIFF_File&) = delete;

    // The group handlers ReadIFF and GetF1ChunkHdr call, with the context of
    // the group just found (header and subtype read). The base versions read
    // nothing, so the group is skipped.
    virtual int32_t GetForm(_GroupContext* ioContext);
    virtual int32_t GetCat(_GroupContext* ioContext);
    virtual int32_t GetList(_GroupContext* ioContext);
    virtual int32_t GetProp(_GroupContext* ioContext);

    // The stream position at which the chunk data begins (callers give the
    // stream's position before reading or writing).
    void SetStartingOffset(uint32_t inOffset) { fStartingOffset = inOffset; }
    uint32_t GetStartingOffset() const { return fStartingOffset; }
    bool IsOpen() const { return fIsOpen; }
    _GroupContext* GetCurrent() const { return fCurrent; }
    ovak::VStream* GetStream() const { return fStream; }

    // Writing. Words and longs are written in the machine's order.
    [[nodiscard]] int32_t OpenWIFF(_GroupContext* outContext, int32_t inLimit);
    [[nodiscard]] int32_t PutCkHdr(int32_t inId, int32_t inSize);
    [[nodiscard]] int32_t IFFWriteBytes(const void* inData, int32_t inCount);
    [[nodiscard]] int32_t IFFWriteByte(uint8_t inValue);
    [[nodiscard]] int32_t IFFWriteWord(int16_t inValue);
    [[nodiscard]] int32_t IFFWriteWord(uint16_t inValue);
    [[nodiscard]] int32_t IFFWriteLong(int32_t inValue);
    [[nodiscard]] int32_t IFFWriteLong(uint32_t inValue);
    // A 32-bit byte count (twice the UTF-16 units), the 32-bit value 2, then
    // the units; no terminator.
    [[nodiscard]] int32_t IFFWriteString(const ovak::VString& inText);
    [[nodiscard]] int32_t IFFWriteMacPString(const ovak::VString& inText);
    [[nodiscard]] int32_t IFFWriteUTF8PString(const ovak::VString& inText);
    [[nodiscard]] int32_t PutCkEnd();
    [[nodiscard]] int32_t PutCk(int32_t inId, int32_t inSize, const void* inData);
    [[nodiscard]] int32_t StartWGroup(int32_t inGroupId, int32_t inSize, int32_t inSubtype, _GroupContext* outContext);
    // The new context becomes the current one only on success.
    [[nodiscard]] int32_t OpenWGroup(_GroupContext* outContext);
    // CloseWGroup, then PutCkEnd of the group chunk in the parent.
    [[nodiscard]] int32_t EndWGroup();
    // Hands what the current context wrote to its parent, which becomes the
    // current one. Closing the whole-file context ends the document: bytes of
    // an older document behind it that the stream cannot drop give
    // kIFFIOError (write into an emptied stream).
    [[nodiscard]] int32_t CloseWGroup();

    // Reading.
    [[nodiscard]] int32_t ReadIFF();
    [[nodiscard]] int32_t OpenRIFF(_GroupContext* outContext);
    [[nodiscard]] int32_t GetChunkHdr();
    [[nodiscard]] int32_t GetF1ChunkHdr();
    // The new context becomes the current one only on success.
    [[nodiscard]] int32_t OpenRGroup(_GroupContext* outContext);
    // The parent becomes the current one; closing the whole-file context
    // ends the reading.
    int32_t CloseRGroup();
    int32_t SkipGroup();
    [[nodiscard]] int32_t IFFReadBytes(void* outBuffer, int32_t inCount);
    [[nodiscard]] int32_t IFFReadWords(void* outBuffer, int32_t inByteCount);
    [[nodiscard]] int32_t IFFReadLongs(void* outBuffer, int32_t inByteCount);
    // The form IFFWriteString writes. The byte count is checked against the
    // chunk before anything is allocated (kIFFShortChunk, nothing more
    // read); a character size other than 2 reads the bytes and leaves the
    // text empty; kIFFClientError when the text cannot be allocated.
    [[nodiscard]] int32_t IFFReadString(ovak::VString& outText);
    [[nodiscard]] int32_t IFFReadMacPString(ovak::VString& outText, int32_t inMaxLength);
    [[nodiscard]] int32_t IFFReadUTF8PString(ovak::VString& outText);

private:
    // The stream's bytes, from the starting offset on.
    class StreamIO final : public IFFByteIO {
    public:
        explicit StreamIO(CIFF_File* inOwner) : fOwner(inOwner) {}
        int32_t Read(_GroupContext* ioContext, void* outBuffer, int32_t inCount) override;
        int32_t Write(_GroupContext* ioContext, const void* inData, int32_t inCount) override;
        bool Move(_GroupContext* ioContext, int64_t inOffset) override;

    private:
        CIFF_File* fOwner;
    };
    // The callbacks of the chunk routines lead to the virtual handlers.
    struct Frame {
        _ClientFrame frame;
        CIFF_File* owner = nullptr;
    };
    static int32_t CallGetForm(_GroupContext* ioContext);
    static int32_t CallGetCat(_GroupContext* ioContext);
    static int32_t CallGetList(_GroupContext* ioContext);
    static int32_t CallGetProp(_GroupContext* ioContext);
    void _StartDocument(_GroupContext* ioContext);

    ovak::VStream* fStream;
    bool fIsOpen = false;
    _GroupContext* fCurrent = nullptr;
    uint32_t fStartingOffset = 0;
    StreamIO fIO{this};
    Frame fFrame;
};
