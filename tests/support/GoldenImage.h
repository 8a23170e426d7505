// Golden PNG images for drawing tests: a PNG file read as ARGB32 pixels,
// and the count of pixels of two images that differ by more than a
// tolerance in any channel. Tests regenerate their golden files when
// OVAK_UPDATE_GOLDEN=1 is in the environment.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace ovak_test {

inline bool UpdatingGoldenImages()
{
    const char* value = std::getenv("OVAK_UPDATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Owns an image surface.
struct GoldenImage {
    explicit GoldenImage(cairo_surface_t* inSurface) : surface(inSurface) {}
    ~GoldenImage()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
    GoldenImage(const GoldenImage&) = delete;
    GoldenImage& operator=(const GoldenImage&) = delete;
    cairo_surface_t* surface;
    bool Valid() const { return surface != nullptr && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    uint32_t At(int x, int y) const
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

// A PNG file as ARGB32 pixels (cairo reads an opaque file as RGB24).
inline cairo_surface_t* ReadGoldenPNG(const std::filesystem::path& inPath)
{
    cairo_surface_t* read = cairo_image_surface_create_from_png(inPath.c_str());
    if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS)
        return read;
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(read),
                                                       cairo_image_surface_get_height(read));
    cairo_t* cr = cairo_create(argb);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, read, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(read);
    cairo_surface_flush(argb);
    return argb;
}

// Every pixel differs when the sizes do.
inline long CountDifferingPixels(const GoldenImage& inExpected, const GoldenImage& inActual, int inChannelTolerance)
{
    if (inExpected.Width() != inActual.Width() || inExpected.Height() != inActual.Height())
        return long(inActual.Width()) * inActual.Height();
    long differing = 0;
    for (int y = 0; y < inActual.Height(); ++y) {
        for (int x = 0; x < inActual.Width(); ++x) {
            const uint32_t e = inExpected.At(x, y), a = inActual.At(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                if (std::abs(int((e >> shift) & 0xFF) - int((a >> shift) & 0xFF)) > inChannelTolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

// Compares a drawing saved at inActual with its golden file, after copying
// the drawing over the golden file when OVAK_UPDATE_GOLDEN=1. outShot gets
// the drawing as read back. The count of pixels that differ by more than
// the tolerance, or -1 when the golden file does not read.
inline long CompareWithGolden(const std::filesystem::path& inActual, const std::filesystem::path& inGolden,
                              int inChannelTolerance, GoldenImage& outShot)
{
    if (UpdatingGoldenImages()) {
        std::filesystem::create_directories(inGolden.parent_path());
        std::filesystem::copy_file(inActual, inGolden, std::filesystem::copy_options::overwrite_existing);
    }
    if (outShot.surface != nullptr)
        cairo_surface_destroy(outShot.surface);
    outShot.surface = ReadGoldenPNG(inActual);
    GoldenImage expected(ReadGoldenPNG(inGolden));
    if (!expected.Valid())
        return -1;
    return outShot.Valid() ? CountDifferingPixels(expected, outShot, inChannelTolerance) : -1;
}

}   // namespace ovak_test
