// The picture kind table and the signatures that recognise encoded bytes.
// A signature is only taken when the bytes are long enough to hold the
// format's fixed header, so that a codec never reads a cut header.
#include "platform/graphics/VPictureKinds.h"

#include <cstring>

namespace ovak {

namespace {

constexpr VPictureKindExtension kKinds[] = {
    {"image/png", ".png"},     {"image/jpeg", ".jpg"},      {"image/jpeg", ".jpeg"},   {"image/gif", ".gif"},
    {"image/bmp", ".bmp"},     {"image/tiff", ".tif"},      {"image/tiff", ".tiff"},   {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"}, {"application/pdf", ".pdf"}, {"image/x-pict", ".pict"}, {"image/x-pict", ".pct"},
    {"image/x-8pct", ".8pct"},
};

bool StartsWith(const uint8_t* inBytes, size_t inSize, const char* inSignature, size_t inLength,
                size_t inOffset = 0)
{
    return inSize >= inOffset + inLength && std::memcmp(inBytes + inOffset, inSignature, inLength) == 0;
}

// An SVG document: optional byte order mark and white space, then an XML
// declaration, comment or doctype, and an "<svg" element within the first
// kilobytes.
bool LooksLikeSVG(const uint8_t* inBytes, size_t inSize)
{
    size_t i = 0;
    if (StartsWith(inBytes, inSize, "\xEF\xBB\xBF", 3))
        i = 3;
    while (i < inSize && (inBytes[i] == ' ' || inBytes[i] == '\t' || inBytes[i] == '\r' || inBytes[i] == '\n'))
        ++i;
    if (i >= inSize || inBytes[i] != '<')
        return false;
    const size_t end = inSize < 4096 ? inSize : 4096;
    for (size_t j = i; j + 4 <= end; ++j)
        if (std::memcmp(inBytes + j, "<svg", 4) == 0 && (j + 4 == end || inBytes[j + 4] == ' ' ||
                                                        inBytes[j + 4] == '>' || inBytes[j + 4] == '\n' ||
                                                        inBytes[j + 4] == '\r' || inBytes[j + 4] == '\t'))
            return true;
    return false;
}

}  // namespace

const VPictureKindExtension* GetPictureKindTable(size_t& outCount)
{
    outCount = sizeof(kKinds) / sizeof(kKinds[0]);
    return kKinds;
}

VString GetPictureKindOfData(const void* inBytes, size_t inSize)
{
    const auto* b = static_cast<const uint8_t*>(inBytes);
    if (b == nullptr)
        return VString();
    if (StartsWith(b, inSize, "\x89PNG\r\n\x1A\n", 8) && inSize >= 8 + 25)   // signature and the header chunk
        return VString("image/png");
    if (StartsWith(b, inSize, "\xFF\xD8\xFF", 3))
        return VString("image/jpeg");
    if ((StartsWith(b, inSize, "GIF87a", 6) || StartsWith(b, inSize, "GIF89a", 6)) && inSize >= 13)
        return VString("image/gif");
    if (StartsWith(b, inSize, "BM", 2) && inSize >= 26)
        return VString("image/bmp");
    if ((StartsWith(b, inSize, "II*\0", 4) || StartsWith(b, inSize, "MM\0*", 4)) && inSize >= 8)
        return VString("image/tiff");
    if (StartsWith(b, inSize, "RIFF", 4) && StartsWith(b, inSize, "WEBP", 4, 8))
        return VString("image/webp");
    if (StartsWith(b, inSize, "%PDF-", 5))
        return VString("application/pdf");
    if (StartsWith(b, inSize, "8PCT", 4) && inSize >= 8)
        return VString("image/x-8pct");
    // A PICT file: a 512-byte header, then the size word, the frame and the
    // version opcode (0x0011 0x02FF for version 2, 0x1101 for version 1).
    if (StartsWith(b, inSize, "\x00\x11\x02\xFF", 4, 512 + 10) || StartsWith(b, inSize, "\x11\x01", 2, 512 + 10))
        return VString("image/x-pict");
    if (LooksLikeSVG(b, inSize))
        return VString("image/svg+xml");
    return VString();
}

VString GetPictureExtensionOfKind(const VString& inKind)
{
    for (const VPictureKindExtension& k : kKinds)
        if (inKind.EqualToString(VString(k.fKind), false))
            return VString(k.fExtension);
    return VString();
}

VString GetPictureKindOfExtension(const VString& inExtension)
{
    VString dotted = inExtension;
    if (dotted.IsEmpty())
        return VString();
    if (dotted.GetCPointer()[0] != '.') {
        dotted = VString(".");
        dotted += inExtension;
    }
    for (const VPictureKindExtension& k : kKinds)
        if (dotted.EqualToString(VString(k.fExtension), false))
            return VString(k.fKind);
    return VString();
}

}  // namespace ovak
