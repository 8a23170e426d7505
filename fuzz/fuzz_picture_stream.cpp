// fuzz-libs: platform_graphics platform_core toolbox
// Reads hostile bytes as a picture value in its stream form (first byte,
// bit 0: byte order) or its memory form (bit 1), then names its format by
// the signature and decodes it through the codecs, as a picture field or
// variable read from a BLOB, a record or a peer is. A picture that reads
// writes the same form back; a decoded picture has an allowed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureKinds.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const bool memoryForm = (data[0] & 2) != 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;

    VPicture picture;
    bool read = false;
    if (memoryForm && length > 0) {   // a bound of 0 means "trust the data"
        const void* end = picture.LoadFromPtr(body, false, VSize(length));
        if (end != nullptr) {
            if (static_cast<const uint8_t*>(end) > body + length)
                std::abort();
            read = true;
            // Written, read back and written again: the same bytes.
            std::vector<uint8_t> first(picture.GetSpace()), second;
            if (picture.WriteToPtr(first.data(), false, VSize(first.size())) != first.data() + first.size())
                std::abort();
            VPicture copy;
            if (copy.LoadFromPtr(first.data(), false, VSize(first.size())) != first.data() + first.size())
                std::abort();
            second.resize(copy.GetSpace());
            if (second.size() != first.size() ||
                copy.WriteToPtr(second.data(), false, VSize(second.size())) == nullptr || second != first)
                std::abort();
        }
    } else {
        VConstPtrStream in(body, length);
        in.SetNeedSwap(swap);
        if (in.OpenReading() == VE_OK && picture.ReadFromStream(&in) == VE_OK) {
            read = true;
            if (in.GetRemaining() < 0)
                std::abort();
            VPtrStream first, second;
            first.SetNeedSwap(swap);
            second.SetNeedSwap(swap);
            if (first.OpenWriting() != VE_OK || picture.WriteToStream(&first) != VE_OK)
                std::abort();
            (void)first.CloseWriting();
            VConstPtrStream back(first.GetDataPtr(), first.GetDataSize());
            back.SetNeedSwap(swap);
            VPicture copy;
            if (back.OpenReading() != VE_OK || copy.ReadFromStream(&back) != VE_OK || back.GetRemaining() != 0 ||
                copy.GetDataSize() != picture.GetDataSize())
                std::abort();
            if (second.OpenWriting() != VE_OK || copy.WriteToStream(&second) != VE_OK)
                std::abort();
            (void)second.CloseWriting();
            if (second.GetDataSize() != first.GetDataSize() ||
                std::memcmp(second.GetDataPtr(), first.GetDataPtr(), size_t(first.GetDataSize())) != 0)
                std::abort();
        }
    }

    // The signature of the bytes, and of the picture's encoded bytes.
    const uint8_t* bytes = read ? picture.GetDataPtr() : body;
    const size_t count = read ? picture.GetDataSize() : length;
    const VString kind = GetPictureKindOfData(bytes, count);
    if (!kind.IsEmpty() && GetPictureExtensionOfKind(kind).IsEmpty())
        std::abort();
    const VPictureCodecFactory& codecs = VPictureCodecFactory::Get();
    (void)codecs.FindByData(bytes, count);
    (void)codecs.FindCodec(bytes, count, read ? picture.GetKindText() : VString());
    (void)codecs.CheckData(bytes, count);

    if (read && !picture.IsPictEmpty()) {
        VRefPtr<VPictureData> decoded;
        if (VPictureData::CreateFromPicture(picture, decoded) == VE_OK && decoded && !decoded->IsVector() &&
            !IsPictureSizeAllowed(decoded->GetWidth(), decoded->GetHeight()))
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
