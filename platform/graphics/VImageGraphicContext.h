// A graphic context that draws with cairo into an image surface of its own:
// 32-bit ARGB pixels (premultiplied alpha), transparent at the start, one
// pixel per point (72 dpi). The image can be saved as a PNG file.
// Thread rule: as every graphic context, one task at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graphics/detail/VCairoGraphicContext.h"

namespace ovak {

class VImageGraphicContext : public VCairoGraphicContext {
public:
    // Sizes below 1 or beyond cairo's limits give an invalid context: it
    // draws nothing and saves nothing.
    VImageGraphicContext(int32_t inWidth, int32_t inHeight);

    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    static constexpr double kResolution = 72;   // dots per inch

    // The pixel at (x, y), un-premultiplied; transparent black outside.
    VColor GetPixel(int32_t inX, int32_t inY);
    // False when the context is invalid or the file cannot be written.
    [[nodiscard]] bool SaveAsPNG(const std::filesystem::path& inPath);
    // The PNG file's bytes; false, outBytes empty, when the context is
    // invalid or the picture could not be encoded.
    [[nodiscard]] bool GetPNGBytes(std::vector<uint8_t>& outBytes);

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
};

}  // namespace ovak
