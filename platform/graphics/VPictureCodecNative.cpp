// The native picture container: a versioned list of data forms, each the
// bytes of one format with the kind text that names it. It is drawn from
// its first form that a codec of the platform decodes.
//   "8PCT"            4 bytes, the signature
//   version           16 bits, 1
//   count             16 bits, at most kMaxNativeForms
//   count forms of:   16-bit length and UTF-8 bytes of the kind text, then
//                     32-bit size and the bytes
// Numbers are little-endian. A container inside a container is not read.
#include <cairo.h>

#include <cstring>

#include "platform/core/VError.h"
#include "platform/graphics/detail/VPictureCodecsImpl.h"

namespace ovak {

namespace {

// Packs data forms into one byte sequence, splits such bytes again, and lets the container serve
// as an ordinary codec. Writer and reader follow the same layout, so a change to one side needs
// the same change in the other. For a size or pixels, the codec splits the bytes, asks the factory
// for a codec for each form in turn and hands the work to the first one able to read a size. The
// split forms point into the input, which must stay alive while they are used.
constexpr uint8_t kNativeSignature[4] = {'8', 'P', 'C', 'T'};
constexpr uint16_t kNativeVersion = 1;
constexpr size_t kMaxNativeForms = 64;

uint16_t Read16(const uint8_t* inBytes) { return uint16_t(inBytes[0] | (inBytes[1] << 8)); }
uint32_t Read32(const uint8_t* inBytes)
{
    // Each byte is widened before its shift: a byte promoted to int and shifted by 24 could reach
    // the sign bit.
    return uint32_t(inBytes[0]) | (uint32_t(inBytes[1]) << 8) | (uint32_t(inBytes[2]) << 16) |
           (uint32_t(inBytes[3]) << 24);
}
void Put16(std::vector<uint8_t>& ioBytes, uint16_t inValue)
{
    ioBytes.push_back(uint8_t(inValue));
    ioBytes.push_back(uint8_t(inValue >> 8));
}
void Put32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    for (int shift = 0; shift < 32; shift += 8)
        ioBytes.push_back(uint8_t(inValue >> shift));
}

}   // namespace

bool ReadNativePictureContainer(const uint8_t* inBytes, size_t inSize, std::vector<VNativePictureForm>& outForms)
{
    outForms.clear();
    // Eight bytes cover signature, version and count, so the reads after the size test stay inside
    // the buffer; the tests must keep this order.
    if (inBytes == nullptr || inSize < 8 || std::memcmp(inBytes, kNativeSignature, 4) != 0 ||
        Read16(inBytes + 4) != kNativeVersion)
        return false;
    const size_t count = Read16(inBytes + 6);
    if (count > kMaxNativeForms)
        return false;
    size_t at = 8;
    for (size_t i = 0; i < count; ++i) {
        // Comparing with what is left, instead of adding to the position, cannot overflow; at
        // never passes inSize, so the subtraction does not wrap.
        if (inSize - at < 2)
            return false;
        const size_t kindLength = Read16(inBytes + at);
        at += 2;
        // The 4 covers the size field behind the kind text, so both are checked at once: a kind of
        // 9 bytes needs 13 bytes left.
        if (inSize - at < kindLength + 4)
            return false;
        VNativePictureForm form;
        form.fKind = VString(reinterpret_cast<const char*>(inBytes + at), VIndex(kindLength), VTC_UTF_8);
        at += kindLength;
        const size_t size = Read32(inBytes + at);
        at += 4;
        if (inSize - at < size)
            return false;
        form.fBytes = inBytes + at;
        form.fSize = size;
        at += size;
        outForms.push_back(form);
    }
    // Bytes after the last form are ignored, and a count of 0 gives true with an empty list. After
    // false the list may hold the forms read so far.
    return true;
}

VError WriteNativePictureContainer(const std::vector<VNativePictureForm>& inForms, std::vector<uint8_t>& outBytes)
{
    outBytes.clear();
    if (inForms.empty() || inForms.size() > kMaxNativeForms)
        return vThrowError(VE_PICTURE_CANNOT_ENCODE);
    outBytes.insert(outBytes.end(), kNativeSignature, kNativeSignature + 4);
    Put16(outBytes, kNativeVersion);
    Put16(outBytes, uint16_t(inForms.size()));
    for (const VNativePictureForm& form : inForms) {
        const std::string kind = form.fKind.ToStdString();
        // Both lengths must fit their fields, 16 bits for the kind and 32 for the data; a cut
        // length would misplace every field read after it. A form of size 0 may have a null
        // pointer.
        if (kind.size() > 0xFFFF || form.fSize > 0xFFFFFFFFU || (form.fSize != 0 && form.fBytes == nullptr)) {
            outBytes.clear();
            return vThrowError(VE_PICTURE_CANNOT_ENCODE);
        }
        Put16(outBytes, uint16_t(kind.size()));
        outBytes.insert(outBytes.end(), kind.begin(), kind.end());
        Put32(outBytes, uint32_t(form.fSize));
        if (form.fSize != 0)
            outBytes.insert(outBytes.end(), form.fBytes, form.fBytes + form.fSize);
    }
    return VE_OK;
}

namespace detail {

namespace {

class VNativeCodec final : public VPictureCodec {
public:
    VNativeCodec() : VPictureCodec({VString(kNativePictureKind)}, {VString("8pct")}) {}

    bool ValidateData(const uint8_t* inBytes, size_t inSize) const override
    {
        // Looks at the signature only: a container that is cut or of another version still belongs
        // to this codec and fails later in FirstForm.
        return inBytes != nullptr && inSize >= 4 && std::memcmp(inBytes, kNativeSignature, 4) == 0;
    }

    VError ReadSize(const uint8_t* inBytes, size_t inSize, int32_t& outWidth, int32_t& outHeight) const override
    {
        VNativePictureForm form;
        const VPictureCodec* codec = FirstForm(inBytes, inSize, form);
        if (codec == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        return codec->ReadSize(form.fBytes, form.fSize, outWidth, outHeight);
    }

    VError Decode(const uint8_t* inBytes, size_t inSize, _cairo_surface** outSurface) const override
    {
        *outSurface = nullptr;
        VNativePictureForm form;
        const VPictureCodec* codec = FirstForm(inBytes, inSize, form);
        if (codec == nullptr)
            return vThrowError(VE_PICTURE_BAD_DATA);
        cairo_surface_t* surface = nullptr;
        VError err = codec->Decode(form.fBytes, form.fSize, &surface);
        if (err != VE_OK || !codec->IsVector()) {
            *outSurface = surface;
            return err;
        }
        // The container is decoded as a bitmap: a vector form is drawn at
        // its own size.
        int32_t width = 0, height = 0;
        err = codec->ReadSize(form.fBytes, form.fSize, width, height);
        cairo_surface_t* image = err == VE_OK ? CreatePictureImage(width, height) : nullptr;
        if (image == nullptr) {
            cairo_surface_destroy(surface);
            return err != VE_OK ? err : vThrowError(VE_PICTURE_TOO_LARGE);
        }
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // The image has its own pixels after the paint, so the recording can go.
        cairo_surface_destroy(surface);
        *outSurface = image;
        return VE_OK;
    }

private:
    // The first form that a codec other than this one reads; null for
    // none.
    const VPictureCodec* FirstForm(const uint8_t* inBytes, size_t inSize, VNativePictureForm& outForm) const
    {
        std::vector<VNativePictureForm> forms;
        if (!ReadNativePictureContainer(inBytes, inSize, forms))
            return nullptr;
        const VPictureCodecFactory& factory = VPictureCodecFactory::Get();
        for (const VNativePictureForm& form : forms) {
            const VPictureCodec* codec = factory.FindCodec(form.fBytes, form.fSize, form.fKind);
            int32_t width = 0, height = 0;
            // Excluding this codec stops a container inside a container from recursing through
            // FirstForm. Only the size is tried here, not the pixels, so ReadSize and Decode
            // choose the same form.
            if (codec != nullptr && codec != this && codec->ReadSize(form.fBytes, form.fSize, width, height) == VE_OK) {
                outForm = form;
                return codec;
            }
        }
        return nullptr;
    }
};

}   // namespace

const VPictureCodec* NewNativeCodec() { return new VNativeCodec(); }

}   // namespace detail

}   // namespace ovak
