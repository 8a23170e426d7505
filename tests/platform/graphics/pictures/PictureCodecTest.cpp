// The codecs: names and lookups of the factory, a round trip of a drawn
// image through every bitmap codec, SVG and PDF decoded from documents
// written here, and damaged or hostile bytes refused without a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PictureTestSupport.h"
#include "platform/core/VError.h"
#include "platform/graphics/VPictureKinds.h"

// After stdio: libjpeg's header needs FILE.
#include <jpeglib.h>

using namespace ovak;
using namespace pict_test;

TEST(PictureCodecs, FactoryFindsByExtensionMimeTypeAndSignature)
{
    const VPictureCodecFactory& f = VPictureCodecFactory::Get();
    // The count is pinned: a codec added to the factory or taken from it has to change this line
    // too.
    ASSERT_EQ(f.CountCodecs(), 8);
    // Extensions match with or without the leading dot and in either case, and two names of one
    // format lead to the same codec object, so pointers can be compared.
    EXPECT_EQ(f.FindByExtension(VString(".JPEG")), f.FindByMimeType(VString("image/jpeg")));
    EXPECT_EQ(f.FindByExtension(VString("tif")), f.FindByMimeType(VString("image/tiff")));
    EXPECT_EQ(f.FindByExtension(VString("webp")), nullptr);
    EXPECT_EQ(f.FindByMimeType(VString("text/plain")), nullptr);
    const std::vector<uint8_t> png = EncodeQuarters("image/png");
    EXPECT_EQ(f.FindByData(png.data(), png.size()), f.FindByMimeType(VString("image/png")));
    EXPECT_EQ(f.FindByData(reinterpret_cast<const uint8_t*>(kSVG), std::strlen(kSVG)),
              f.FindByMimeType(VString("image/svg+xml")));
    const std::vector<uint8_t> pdf = MakePDF();
    EXPECT_EQ(f.FindByData(pdf.data(), pdf.size()), f.FindByExtension(VString("pdf")));
    EXPECT_TRUE(f.CheckData(png.data(), png.size()));
    // Twenty bytes of a PNG are the 8-byte signature, the length and type of the header chunk and
    // the width. The signature is there but the height is not, so a signature alone does not
    // satisfy CheckData.
    EXPECT_FALSE(f.CheckData(png.data(), 20));

    const VPictureCodec* jpeg = f.FindByMimeType(VString("image/jpeg"));
    VString text("x");
    jpeg->GetNthExtension(0, text);
    EXPECT_EQ(text.ToStdString(), "jpg");
    // Both ends of the range are tried: -1 and the count itself, one past the last index. The text
    // is set to "x" before each call, so an empty result shows that the call cleared it and did
    // not just leave it alone.
    for (VIndex bad : {VIndex(-1), jpeg->CountExtensions()}) {
        text = VString("x");
        jpeg->GetNthExtension(bad, text);
        EXPECT_TRUE(text.IsEmpty());
    }
    for (VIndex bad : {VIndex(-1), jpeg->CountMimeTypes()}) {
        text = VString("x");
        jpeg->GetNthMimeType(bad, text);
        EXPECT_TRUE(text.IsEmpty());
    }
    jpeg->GetNthMimeType(0, text);
    EXPECT_EQ(text.ToStdString(), "image/jpeg");
}

TEST(PictureCodecs, KindTableAnswersBothWays)
{
    EXPECT_EQ(GetPictureKindOfExtension(VString(".tiff")).ToStdString(), "image/tiff");
    EXPECT_EQ(GetPictureKindOfExtension(VString("svg")).ToStdString(), "image/svg+xml");
    EXPECT_EQ(GetPictureExtensionOfKind(VString("image/jpeg")).ToStdString(), ".jpg");
    EXPECT_EQ(GetPictureExtensionOfKind(VString("application/pdf")).ToStdString(), ".pdf");
    EXPECT_TRUE(GetPictureKindOfExtension(VString(".doc")).IsEmpty());
    // 12 is the length of the text without its closing zero.
    EXPECT_TRUE(GetPictureKindOfData("<html><body>", 12).IsEmpty());
}

TEST(PictureCodecs, EveryBitmapCodecRoundTripsADrawnImage)
{
    // PNG, BMP and TIFF have to return the exact colours. JPEG is lossy and GIF stores a palette,
    // so these two get a tolerance.
    struct Case {
        const char* fMime;
        int fTolerance;
    } cases[] = {{"image/png", 0}, {"image/jpeg", 48}, {"image/gif", 30}, {"image/bmp", 0}, {"image/tiff", 0}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = EncodeQuarters(c.fMime, 16, 12);
        ASSERT_FALSE(bytes.empty()) << c.fMime;
        VRefPtr<VPictureData> data = MakeData(bytes);
        ASSERT_TRUE(data) << c.fMime;
        EXPECT_EQ(data->GetKind().ToStdString(), c.fMime);
        EXPECT_EQ(data->GetWidth(), 16);
        EXPECT_EQ(data->GetHeight(), 12);
        // The surface comes back with a reference that belongs to the caller, hence the destroy at
        // the end of each round.
        cairo_surface_t* s = data->RetainSurface();
        ASSERT_NE(s, nullptr) << c.fMime;
        // The middle of each quarter keeps its colour.
        EXPECT_TRUE(Near(PixelOf(s, 4, 3), kRed, c.fTolerance)) << c.fMime;
        EXPECT_TRUE(Near(PixelOf(s, 12, 3), kGreen, c.fTolerance)) << c.fMime;
        EXPECT_TRUE(Near(PixelOf(s, 4, 9), kBlue, c.fTolerance)) << c.fMime;
        EXPECT_TRUE(Near(PixelOf(s, 12, 9), kYellow, c.fTolerance)) << c.fMime;
        cairo_surface_destroy(s);
    }
}

TEST(PictureCodecs, TransparencySurvivesPNGAndGIF)
{
    // The left two columns become opaque blue and the right two stay clear, so one image tests
    // both a kept colour and a kept transparency.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);   // transparent
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 2, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    for (const char* mime : {"image/png", "image/gif"}) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(VPictureCodecFactory::Get().FindByMimeType(VString(mime))->Encode(s, nullptr, bytes), VE_OK);
        VRefPtr<VPictureData> data = MakeData(bytes);
        ASSERT_TRUE(data) << mime;
        cairo_surface_t* back = data->RetainSurface();
        EXPECT_EQ(PixelOf(back, 0, 0), kBlue) << mime;
        // Only the alpha is compared, since the colour stored under a fully transparent pixel has
        // no meaning.
        EXPECT_EQ(PixelOf(back, 3, 3).GetAlpha(), 0) << mime;
        cairo_surface_destroy(back);
    }
    cairo_surface_destroy(s);
}

// Noise does not compress: its PNG outgrows the room the encoder first
// gives it, and is written again whole, every pixel kept.
TEST(PictureCodecs, IncompressiblePNGIsWrittenWhole)
{
    constexpr int kSide = 64;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards;
    // without them it may work from a stale copy.
    cairo_surface_flush(s);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                                size_t(y) * size_t(cairo_image_surface_get_stride(s)));
        for (int x = 0; x < kSide; ++x) {
            // A linear congruential generator with a fixed seed: the unsigned product wraps at 32
            // bits by definition, so each run draws the same noise.
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the lowest 8 bits, which repeat soonest in such a generator, and
            // leaves 24 bits for red, green and blue.
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    cairo_surface_mark_dirty(s);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(VPictureCodecFactory::Get().FindByMimeType(VString("image/png"))->Encode(s, nullptr, bytes), VE_OK);
    // The bound is 64 * 64 * 4 / 2 + 4096 = 12288 bytes, the same as 64 * 64 pixels of 3 bytes.
    // Noise does not shrink below that, and the PNG's own chunks come on top. A smaller file would
    // mean that the case this test is about was not reached.
    EXPECT_GT(bytes.size(), size_t(kSide) * kSide * 4 / 2 + 4096);
    VRefPtr<VPictureData> data = MakeData(bytes);
    ASSERT_TRUE(data);
    cairo_surface_t* back = data->RetainSurface();
    ASSERT_NE(back, nullptr);
    // A sample of 10 rows by 13 columns, up to the last row, so rows lost at the end of the file
    // would show.
    for (int y = 0; y < kSide; y += 7)
        for (int x = 0; x < kSide; x += 5)
            EXPECT_EQ(PixelOf(back, x, y), PixelOf(s, x, y)) << x << "," << y;
    cairo_surface_destroy(back);
    cairo_surface_destroy(s);
}

TEST(PictureCodecs, VectorPicturesDecodeToTheirDrawing)
{
    // strlen leaves the closing zero of the string out of the document.
    VRefPtr<VPictureData> svg = MakeData(std::vector<uint8_t>(kSVG, kSVG + std::strlen(kSVG)), "image/svg+xml");
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->IsVector());
    EXPECT_EQ(svg->GetWidth(), 30);
    EXPECT_EQ(svg->GetHeight(), 10);
    // Rendered twice its size: still red on the left, blue on the right.
    cairo_surface_t* image = svg->RenderImage(60, 20);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(PixelOf(image, 10, 10), kRed, 2));
    EXPECT_TRUE(Near(PixelOf(image, 50, 10), kBlue, 2));
    cairo_surface_destroy(image);

    // The PDF is handed over without a kind here, and the kind checked below has to be found for
    // it.
    VRefPtr<VPictureData> pdf = MakeData(MakePDF(40, 20));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->GetKind().ToStdString(), "application/pdf");
    EXPECT_EQ(pdf->GetWidth(), 40);
    EXPECT_EQ(pdf->GetHeight(), 20);
    image = pdf->RenderImage(40, 20);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(PixelOf(image, 5, 10), kRed, 2));
    EXPECT_TRUE(Near(PixelOf(image, 35, 10), kBlue, 2));
    cairo_surface_destroy(image);

    // A vector picture encodes into a bitmap format by rendering.
    VRefPtr<VPictureData> png;
    // Encode takes the short name "png" as well as a MIME type. With no size given, the bitmap
    // gets the picture's own width of 30.
    ASSERT_EQ(svg->Encode(VString("png"), nullptr, png), VE_OK);
    EXPECT_EQ(png->GetKind().ToStdString(), "image/png");
    EXPECT_EQ(png->GetWidth(), 30);
}

namespace {

// The CRC-32 that PNG puts after each chunk, computed bit by bit: start with all ones, fold in
// each byte from its low end, complement the result. The term 0u - (c & 1u) is a mask, all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Overwrites four bytes in place, high byte first as PNG stores them, or low byte first for BMP.
// For 100000 = 0x000186A0 that is 00 01 86 A0 or A0 86 01 00. The caller must make sure that at +
// 4 does not pass the end of the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big = true)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// Gives the error of the whole way from bytes to pixels. Creating the picture may succeed on a
// readable header alone, so the surface is requested as well, and when that is null the code is
// taken from the error context.
VError DecodeError(const std::vector<uint8_t>& inBytes, const char* inKind = "")
{
    // An error left by an earlier step would otherwise be reported as the result of this one.
    VErrorContext::Current().Clear();
    VRefPtr<VPictureData> data;
    VError err = VPictureData::Create(inBytes.data(), inBytes.size(), VString(inKind), data);
    if (err == VE_OK) {
        cairo_surface_t* s = data->RetainSurface();
        if (s != nullptr)
            cairo_surface_destroy(s);
        else
            err = VErrorContext::Current().GetLastErrorCode();
    }
    // Expected failures must not stay behind in the context for the next test.
    VErrorContext::Current().Clear();
    return err;
}

}   // namespace

TEST(PictureCodecs, DamagedAndHostileBytesAreRefused)
{
    // A PNG closes with an empty end chunk of 12 bytes, so cutting 20 bytes removes that and the
    // last 8 bytes of the chunk before it.
    std::vector<uint8_t> png = EncodeQuarters("image/png", 16, 12);
    // Cut in its pixel data: the header reads, the pixels do not.
    EXPECT_EQ(DecodeError(std::vector<uint8_t>(png.begin(), png.begin() + png.size() - 20)), VE_PICTURE_BAD_DATA);
    // A header claiming 100,000 x 100,000 pixels (with a valid checksum).
    std::vector<uint8_t> huge = png;
    // In a PNG the width is at byte 16 and the height at byte 20, inside the header chunk.
    Put32(huge, 16, 100000);
    Put32(huge, 20, 100000);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from byte 12, so it is
    // computed after both sizes are in place. With a stale one the file could be refused for its
    // checksum and the size limit would go untested.
    Put32(huge, 29, Crc(huge.data() + 12, 17));
    EXPECT_EQ(DecodeError(huge), VE_PICTURE_TOO_LARGE);

    std::vector<uint8_t> jpeg = EncodeQuarters("image/jpeg", 16, 12);
    // The frame header (SOF0) claims 100,000 x 100,000 pixels.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the two marker bytes come a 2-byte length and a 1-byte precision, then height
            // and width in 16 bits each. 100000 does not fit, and its low 16 bits are 100000 -
            // 65536 = 34464.
            jpeg[i + 5] = 0x86, jpeg[i + 6] = 0xA0, jpeg[i + 7] = 0x86, jpeg[i + 8] = 0xA0;   // 34464 each
            break;
        }
    EXPECT_EQ(DecodeError(jpeg), VE_PICTURE_TOO_LARGE);
    std::vector<uint8_t> cut = EncodeQuarters("image/jpeg", 16, 12);
    cut.resize(cut.size() / 3);
    // Only a failure is required here, not a particular code.
    EXPECT_NE(DecodeError(cut), VE_OK);

    // A GIF whose screen is 65535 x 65535 (a bomb of a few bytes).
    std::vector<uint8_t> gif = EncodeQuarters("image/gif", 16, 12);
    // Bytes 6 to 9 of a GIF are the screen's width and height in 16 bits each.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_EQ(DecodeError(gif), VE_PICTURE_TOO_LARGE);
    // A frame that claims more pixels than the data holds.
    std::vector<uint8_t> gifCut = EncodeQuarters("image/gif", 16, 12);
    gifCut.resize(gifCut.size() - 30);
    EXPECT_EQ(DecodeError(gifCut), VE_PICTURE_BAD_DATA);

    std::vector<uint8_t> bmp = EncodeQuarters("image/bmp", 16, 12);
    // In a BMP the width is at byte 18 and the height at byte 22, low byte first, which is why big
    // is false.
    Put32(bmp, 18, 100000, false);
    Put32(bmp, 22, 100000, false);
    EXPECT_EQ(DecodeError(bmp), VE_PICTURE_TOO_LARGE);
    // A header announcing itself as nearly 2 GB long (the loader would
    // allocate that much before reading it).
    std::vector<uint8_t> bmpHeader = EncodeQuarters("image/bmp", 16, 12);
    // Byte 14 holds the size of the info header itself, commonly 40 = 0x28.
    Put32(bmpHeader, 14, 0x74000028, false);
    EXPECT_EQ(DecodeError(bmpHeader), VE_PICTURE_BAD_DATA);
    // A colour table of 2^32 - 1 entries (the loader would allocate 16 GB).
    std::vector<uint8_t> bmpColours = EncodeQuarters("image/bmp", 16, 12);
    // Byte 46 holds the number of colours used.
    Put32(bmpColours, 46, 0xFFFFFFFF, false);
    EXPECT_EQ(DecodeError(bmpColours), VE_PICTURE_BAD_DATA);
    std::vector<uint8_t> bmpCut = EncodeQuarters("image/bmp", 16, 12);
    bmpCut.resize(60);
    // The BMP loader gives the rows it has: a picture or an error, never more.
    const VError bmpErr = DecodeError(bmpCut);
    EXPECT_TRUE(bmpErr == VE_OK || bmpErr == VE_PICTURE_BAD_DATA);

    std::vector<uint8_t> tiffCut = EncodeQuarters("image/tiff", 16, 12);
    // The TIFF header takes 8 bytes. The 4 that remain cannot hold a whole directory, wherever the
    // header points.
    tiffCut.resize(12);
    EXPECT_NE(DecodeError(tiffCut), VE_OK);

    const std::string bigSVG = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>";
    EXPECT_EQ(DecodeError(std::vector<uint8_t>(bigSVG.begin(), bigSVG.end()), "image/svg+xml"), VE_PICTURE_TOO_LARGE);
    const std::string brokenSVG = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect";
    EXPECT_NE(DecodeError(std::vector<uint8_t>(brokenSVG.begin(), brokenSVG.end()), "image/svg+xml"), VE_OK);
    std::vector<uint8_t> pdf = MakePDF();
    pdf.resize(pdf.size() / 2);
    EXPECT_NE(DecodeError(pdf), VE_OK);

    // No bytes at all count as bad data, while bytes that no codec recognises give the other code
    // below, even when the caller names a known kind.
    EXPECT_EQ(DecodeError({}), VE_PICTURE_BAD_DATA);
    const std::string text = "hello, no picture";
    EXPECT_EQ(DecodeError(std::vector<uint8_t>(text.begin(), text.end()), "image/png"), VE_PICTURE_NO_CODEC);
}

// The native container: its forms read back as written; every cut of it,
// another version and too many forms read as no container; it draws its
// first form that another codec reads, never a container inside it.
TEST(PictureCodecs, NativeContainersReadTheirFormsAndDrawTheFirstThatDecodes)
{
    const VPictureCodecFactory& f = VPictureCodecFactory::Get();
    const std::vector<uint8_t> png = EncodeQuarters("image/png");
    const std::vector<uint8_t> junk = {1, 2, 3};
    std::vector<uint8_t> bytes;
    // The form that cannot be drawn is put first, so the picture made further down has to pass
    // over it.
    ASSERT_EQ(WriteNativePictureContainer({{VString("application/x-junk"), junk.data(), junk.size()},
                                           {VString("image/png"), png.data(), png.size()}},
                                          bytes),
              VE_OK);
    std::vector<VNativePictureForm> forms;
    ASSERT_TRUE(ReadNativePictureContainer(bytes.data(), bytes.size(), forms));
    ASSERT_EQ(forms.size(), 2U);
    EXPECT_EQ(forms[0].fKind.ToStdString(), "application/x-junk");
    EXPECT_EQ(forms[1].fSize, png.size());
    EXPECT_EQ(std::memcmp(forms[1].fBytes, png.data(), png.size()), 0);
    // Each length from 0 to one byte short is tried, so no form may be reported from a container
    // that is cut inside a later one.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadNativePictureContainer(bytes.data(), cut, forms)) << cut;
    std::vector<uint8_t> other = bytes;
    other[4] = 2;   // version 2
    EXPECT_FALSE(ReadNativePictureContainer(other.data(), other.size(), forms));
    // Starting again from the good bytes leaves the count of forms as the only thing changed.
    other = bytes;
    other[6] = 65;   // 65 forms
    EXPECT_FALSE(ReadNativePictureContainer(other.data(), other.size(), forms));

    const VPictureCodec* native = f.FindByData(bytes.data(), bytes.size());
    ASSERT_NE(native, nullptr);
    // The signature and the extension lead to the same codec. It reads only, so pictures are not
    // encoded into this kind through it.
    EXPECT_EQ(native, f.FindByExtension(VString(".8pct")));
    EXPECT_FALSE(native->CanEncode());
    EXPECT_EQ(GetPictureKindOfData(bytes.data(), bytes.size()).ToStdString(), "image/x-8pct");
    VRefPtr<VPictureData> picture;
    ASSERT_EQ(VPictureData::Create(bytes.data(), bytes.size(), VString(), picture), VE_OK);
    // 8 x 6 is the size of the PNG form: the container takes its size from the form it draws.
    EXPECT_EQ(picture->GetWidth(), 8);
    EXPECT_EQ(picture->GetHeight(), 6);

    // A container whose only form is a container has nothing to draw.
    std::vector<uint8_t> nested;
    // The inner container can be drawn by itself, as shown above, so this refusal comes from the
    // nesting alone. It also keeps the reading from going down level after level.
    ASSERT_EQ(WriteNativePictureContainer({{VString("image/x-8pct"), bytes.data(), bytes.size()}}, nested), VE_OK);
    int32_t width = 0, height = 0;
    // Reading the size and creating the picture both have to fail, so neither way opens the inner
    // container.
    EXPECT_NE(native->ReadSize(nested.data(), nested.size(), width, height), VE_OK);
    EXPECT_NE(VPictureData::Create(nested.data(), nested.size(), VString(), picture), VE_OK);
}

TEST(PictureCodecs, SVGLoadsNoExternalFileOrURL)
{
    // A local PNG exists, but the SVG's references to it (and to a URL) are
    // not followed: only the SVG's own drawing shows.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ovak-svg-external";
    std::filesystem::create_directories(dir);
    // The file is opaque and as large as the left half of the drawing, so following a reference to
    // it would show at x = 5 and 15.
    const std::vector<uint8_t> png = EncodeQuarters("image/png", 20, 20);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the SVG is decoded.
    std::ofstream(dir / "local.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Three ways to refer outwards: an absolute file URL and a bare file name on the left half, a
    // network URL on the right.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"40\" height=\"20\">"
                            "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"file://" +
                            (dir / "local.png").string() +
                            "\"/><image x=\"20\" y=\"0\" width=\"20\" height=\"20\" "
                            "xlink:href=\"http://127.0.0.1:9/picture.png\"/>"
                            "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"local.png\"/></svg>";
    VRefPtr<VPictureData> data = MakeData(std::vector<uint8_t>(svg.begin(), svg.end()), "image/svg+xml");
    ASSERT_TRUE(data);
    cairo_surface_t* image = data->RenderImage(40, 20);
    ASSERT_NE(image, nullptr);
    // Two points in each half. Alpha 0 means that nothing was painted there, not even a substitute
    // for the image.
    for (int x : {5, 15, 25, 35})
        EXPECT_EQ(PixelOf(image, x, 5).GetAlpha(), 0) << x;
    cairo_surface_destroy(image);
    std::filesystem::remove_all(dir);
    VErrorContext::Current().Clear();
}

namespace {

// A grey 8 x 8 progressive JPEG of 694 scans: the DC, then each AC
// coefficient alone, first at a tenth of its precision and then refined
// bit by bit. Valid, and a pass over the whole picture per scan.
std::vector<uint8_t> ManyScanJPEG()
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, libjpeg allocates the memory itself with malloc and hands it over, so
    // the caller frees it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // The defaults depend on the colour space set just before, and they clear the scan list. The
    // scans are therefore attached only after this call.
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    // The fields are the number of components, their indexes, the first and last coefficient, and
    // the high and low bit positions. The total is 1 + 63 + 10 * 63 = 694 scans.
    scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k)
        scans.push_back({1, {0}, k, k, 0, 10});
    // Each refinement has to begin at the bit where the scan before it stopped for the same
    // coefficient, so ah counts down from the 10 used above and each step adds one bit.
    for (int ah = 10; ah >= 1; --ah)
        for (int k = 1; k < 64; ++k)
            scans.push_back({1, {0}, k, k, ah, ah - 1});
    // libjpeg keeps this pointer, not a copy, so the vector must not grow or go away before the
    // compression is finished.
    info.scan_info = scans.data();
    info.num_scans = int(scans.size());
    jpeg_start_compress(&info, TRUE);
    // 128 is the middle grey, which turns into zero coefficients, so the many scans stay tiny.
    std::vector<uint8_t> row(8, 128);
    while (info.next_scanline < 8) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Buffer and size are final only after this call, which writes out the buffered scans.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}   // namespace

// The file is valid JPEG; it is refused for the work it asks, with the same code as damaged data.
TEST(PictureCodecs, AJPEGOfTooManyScansIsRefused) { EXPECT_EQ(DecodeError(ManyScanJPEG()), VE_PICTURE_BAD_DATA); }
