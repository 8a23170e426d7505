// The quick report file: a 4-byte prefix (the big-endian magic 0x801A and
// format version), then either a chunk file whose FORM REPT group holds the
// document (version 2, written and read) or the big-endian records of older
// versions (read only). The same stream form goes into BLOBs, document files
// and the plug-in hand-over.
// Thread rule: the stream and the document belong to the calling process.
#pragma once

#include <cstdint>

#include "formeditor/iff/CIFF_File.h"
#include "platform/core/VObject.h"

namespace ovak {
class VStream;
}
class VQRDocument;

constexpr int16_t kQRStreamMagic = int16_t(0x801A);
constexpr int16_t kQRChunkFormatVersion = 2;
// The document version the chunk format carries in its StVr chunk.
constexpr int32_t kQRDocumentVersion = 25;

class VQRSerializer : public ovak::VObject {
public:
    // Opens the stream for writing, writes the prefix big-endian whatever
    // the stream's order, then the chunk data; true when all went through.
    static bool SaveToStream(ovak::VStream* ioStream, const VQRDocument* inDocument);
    // Resets the document and reads it back; false for a missing prefix, a
    // damaged file, an unknown table, an invalid formula or output code,
    // which leave the document reset (an empty list report).
    static bool LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int32_t inFormulasAreUnicode);
    // The version of the prefix: -1 for a read error, 0 (stream moved back)
    // without the magic.
    static int16_t ReadVersionNumber(ovak::VStream* ioStream);
};

class VQRSerializer_IFF : public ovak::VObject {
public:
    static bool SaveToStream(ovak::VStream* ioStream, const VQRDocument* inDocument);
    [[nodiscard]] static int32_t SaveToIFF(CIFF_File& ioFile, const VQRDocument* inDocument);
    static bool LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int32_t inFormulasAreUnicode);
};

class VQRSerializer_Legacy : public ovak::VObject {
public:
    // The header record, then per column its record, break lines and
    // formula record, all big-endian.
    static bool LoadFromStream(ovak::VStream* ioStream, VQRDocument* ioDocument, int16_t inVersion);
};

// Hands every FORM group of a report file to the document.
class CQR_DocumentIFFReader : public CIFF_File {
public:
    CQR_DocumentIFFReader(ovak::VStream* inStream, VQRDocument* inDocument, int32_t inFormulasAreUnicode)
        : CIFF_File(inStream), fDocument(inDocument), fFormulasAreUnicode(inFormulasAreUnicode)
    {}
    int32_t GetForm(_GroupContext* ioContext) override;
    int32_t GetFormulasAreUnicode() const { return fFormulasAreUnicode; }

private:
    VQRDocument* fDocument;
    int32_t fFormulasAreUnicode;
    // Groups nest in a report only a few levels deep; a file nesting them
    // deeper is refused before its depth costs stack.
    int32_t fDepth = 0;
};
