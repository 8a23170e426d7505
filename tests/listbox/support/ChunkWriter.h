// Builds chunk documents for the grid's binary readers in either byte
// order, as the two kinds of machine write them, and opens one chunk of a
// document for a reader.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacHandles.h"

namespace gridtest {

// Writes values in either byte order, as the two kinds of machine do.
struct Writer {
    bool big;
    std::vector<uint8_t> b;
    void N(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
            b.push_back(uint8_t(v >> shift));
        }
    }
    void Id(const char (&inCode)[5]) { N(uint32_t(IFF_MakeID(inCode)), 4); }
    void Str(const std::string& inText)
    {
        N(uint32_t(inText.size()), 4);
        for (char c : inText)
            N(uint16_t(c), 2);
        if (!inText.empty())
            N(0, 2);
    }
    void Chunk(const char (&inCode)[5], const Writer& inData)
    {
        Id(inCode);
        N(inData.b.size(), 4);
        b.insert(b.end(), inData.b.begin(), inData.b.end());
        if (inData.b.size() & 1)
            b.push_back(0);
    }
};

// A FORM holding one chunk, opened at that chunk: the context is ready for
// the chunk's reader.
class OpenChunk {
public:
    OpenChunk(bool inBig, const char (&inId)[5], const Writer& inData)
    {
        Writer body{inBig, {}};
        body.Id("LBOX");
        body.Chunk(inId, inData);
        Writer doc{inBig, {}};
        doc.Chunk("FORM", body);
        Open(doc.b);
    }
    explicit OpenChunk(const std::vector<uint8_t>& inDocument) { Open(inDocument); }
    ~OpenChunk()
    {
        FClose(fFile);
        effhandle(fHandle);
    }
    OpenChunk(const OpenChunk&) = delete;
    OpenChunk& operator=(const OpenChunk&) = delete;

    _GroupContext* Context() { return &fForm; }
    int32_t FirstId() const { return fFirstId; }

private:
    void Open(const std::vector<uint8_t>& inDocument)
    {
        fHandle = nouvhandle(int32_t(inDocument.size()));
        std::memcpy(*fHandle, inDocument.data(), inDocument.size());
        fFile = MemoryOpen(fHandle, 0);
        if (OpenRIFF(fFile, &fTop, nullptr) == kIFFOkay && GetChunkHdr(&fTop) == kIFF_FORM &&
            OpenRGroup(&fTop, &fForm) == kIFFOkay)
            fFirstId = GetChunkHdr(&fForm);
    }

    char** fHandle = nullptr;
    IOFile* fFile = nullptr;
    _GroupContext fTop;
    _GroupContext fForm;
    int32_t fFirstId = 0;
};

}   // namespace gridtest
