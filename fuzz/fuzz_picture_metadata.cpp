// fuzz-libs: platform_graphics platform_core toolbox
// Reads the metadata of hostile JPEG, PNG or TIFF bytes, then writes a
// small metadata bag into them: bytes that take it must give it back, and
// the input bytes never change (they are a picture's shared bytes).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureMetadata.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> original(data, data + size);
    if (VValueBag* read = ReadPictureMetadata(data, size))
        read->Release();
    VRefPtr<VValueBag> meta = AdoptRef(new VValueBag());
    {
        ImageMeta::stWriter writer(meta.Get());
        (void)writer.GetTIFF()->SetString(ImageMetaTIFF::Artist, VString("fuzz"));
    }
    std::vector<uint8_t> written;
    if (WritePictureMetadata(data, size, *meta, written) == VE_OK) {
        VRefPtr<VValueBag> back = AdoptRef(ReadPictureMetadata(written.data(), written.size()));
        ImageMeta::stReader reader(back.Get());
        VString artist;
        if (reader.GetTIFF() == nullptr || !reader.GetTIFF()->GetString(ImageMetaTIFF::Artist, artist) ||
            artist.ToStdString() != "fuzz")
            std::abort();
    }
    if (!std::equal(original.begin(), original.end(), data))
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}
