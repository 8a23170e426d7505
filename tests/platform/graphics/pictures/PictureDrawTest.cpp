// Drawing pictures: the display modes as recorded operations and as
// pixels, the draw settings' defaults and copies, thumbnails and drag
// images, the data provider, and metadata written into a JPEG and read
// back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "PictureTestSupport.h"
#include "platform/core/VError.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureMetadata.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using namespace ovak;
using namespace pict_test;

namespace {

// PNG is lossless, so tests that draw this picture unscaled can compare colours exactly.
VRefPtr<VPictureData> Quarters(int w = 8, int h = 6) { return MakeData(EncodeQuarters("image/png", w, h)); }

// Draws the picture with one display mode and shortens the log to a single line: alpha, clip and
// depth of the first drawing, a colon, then the destination of each drawing in order. An empty
// string means that the picture was not drawn whole.
std::string Recorded(const VPictureData& inData, int32_t inMode, const VRect& inDest)
{
    VRecordingGraphicContext context;
    VPictureDrawSettings settings;
    settings.fDisplayMode = inMode;
    inData.Draw(context, inDest, &settings);
    // The drawn rectangles, and the clip of the first drawing.
    std::string log;
    for (const std::string& line : context.GetLines()) {
        // rfind with position 0 tests for a prefix. Only drawings of the full 8 x 6 source count;
        // other operations, such as setting the clip, are passed over.
        if (line.rfind("image src=0,0,8,6 ", 0) != 0)
            continue;
        const size_t dst = line.find("dst="), alpha = line.find(" alpha=");
        if (log.empty())
            log = line.substr(alpha + 1) + ":";
        // The 4 skips "dst=", so "dst=26,23,8,6 alpha=1" adds " 26,23,8,6".
        log += " " + line.substr(dst + 4, alpha - dst - 4);
    }
    return log;
}

}  // namespace

TEST(PictureDrawing, DisplayModesPlaceThePicture)
{
    VRefPtr<VPictureData> data = Quarters(8, 6);
    ASSERT_TRUE(data);
    // The rectangle is larger than the picture both ways and has another shape, so the modes can
    // be told apart. Centred, the picture starts at 10 + (40 - 8) / 2 = 26 and 20 + (12 - 6) / 2 =
    // 23. The proportional modes scale by the smaller of 40 / 8 and 12 / 6, which is 2, giving 16
    // x 12 from x = 10 + (40 - 16) / 2 = 22.
    const VRect dest{10, 20, 40, 12};
    struct Case {
        int32_t fMode;
        const char* fLog;
    } cases[] = {
        {kPictureTruncatedTopLeft, "alpha=1 clip=10,20,40,12/1 depth=1: 10,20,8,6"},
        {kPictureTruncatedCentered, "alpha=1 clip=10,20,40,12/1 depth=1: 26,23,8,6"},
        {kPictureTiled, "alpha=1 clip=10,20,40,12/1 depth=1: 10,20,8,6 18,20,8,6 26,20,8,6 34,20,8,6 42,20,8,6 "
                        "10,26,8,6 18,26,8,6 26,26,8,6 34,26,8,6 42,26,8,6"},
        {kPictureProportionalTopLeft, "alpha=1 clip=10,20,40,12/1 depth=1: 10,20,16,12"},
        {kPictureScaledToFit, "alpha=1 clip=10,20,40,12/1 depth=1: 10,20,40,12"},
        {kPictureProportionalCentered, "alpha=1 clip=10,20,40,12/1 depth=1: 22,20,16,12"},
        {kPictureShrunkTopLeft, "alpha=1 clip=10,20,40,12/1 depth=1: 10,20,8,6"},
        {kPictureShrunkCentered, "alpha=1 clip=10,20,40,12/1 depth=1: 26,23,8,6"},
    };
    // The shrinking modes do not enlarge, so here they log the same as the truncated ones. Tiling
    // needs 40 / 8 = 5 columns and 12 / 6 = 2 rows, row by row.
    for (const Case& c : cases)
        EXPECT_EQ(Recorded(*data, c.fMode, dest), c.fLog) << c.fMode;
}

TEST(PictureDrawing, ShrinkingModesShrinkAndSettingsApply)
{
    // The rectangle of 4 x 6 below gives a scale of min(4 / 8, 6 / 6) = 0.5, so 4 x 3 points,
    // centred at y = (6 - 3) / 2 = 1.5.
    VRefPtr<VPictureData> data = Quarters(8, 6);
    // In a smaller rectangle the shrinking modes scale down like the
    // proportional ones.
    EXPECT_EQ(Recorded(*data, kPictureShrunkCentered, {0, 0, 4, 6}), "alpha=1 clip=0,0,4,6/1 depth=1: 0,1.5,4,3");
    // Opacity, origin and a mirror: the mirror turns around the rectangle's centre.
    VRecordingGraphicContext context;
    VPictureDrawSettings settings;
    // Opacity is a percentage here and a fraction in the context: 50 is logged as 0.5.
    settings.fAlpha = 50;
    settings.fOriginX = 2;
    // Turned about x = 0, the picture would land left of the rectangle, which is why the centre
    // matters.
    settings.fTransform.scaleX = -1;
    settings.fClipToRect = 0;
    data->Draw(context, {0, 0, 8, 6}, &settings);
    // The text searched for ends at the alpha, so the clip and depth that follow it are left open.
    EXPECT_NE(context.GetLog().find("image src=0,0,8,6 dst=2,0,8,6 alpha=0.5"), std::string::npos)
        << context.GetLog();
}

TEST(PictureDrawing, ModesDrawTheirPixels)
{
    VRefPtr<VPictureData> data = Quarters(8, 6);
    // Each quarter becomes 20 x 6 points, and the probes stay clear of the borders where scaling
    // mixes colours.
    VImageGraphicContext image(40, 12);
    VPictureDrawSettings settings;
    settings.fDisplayMode = kPictureScaledToFit;
    data->Draw(image, {0, 0, 40, 12}, &settings);
    EXPECT_TRUE(Near(image.GetPixel(5, 2), kRed, 2));
    EXPECT_TRUE(Near(image.GetPixel(35, 2), kGreen, 2));
    EXPECT_TRUE(Near(image.GetPixel(5, 10), kBlue, 2));
    EXPECT_TRUE(Near(image.GetPixel(35, 10), kYellow, 2));

    // Tiles start at x = 0, 8 and 16, and the last shows only 4 of its 8 columns. Point (17, 4) is
    // (1, 4) within that tile, in its lower left quarter.
    VImageGraphicContext tiled(20, 6);
    settings.fDisplayMode = kPictureTiled;
    data->Draw(tiled, {0, 0, 20, 6}, &settings);
    EXPECT_EQ(tiled.GetPixel(1, 1), kRed);
    EXPECT_EQ(tiled.GetPixel(9, 1), kRed);   // the second tile
    EXPECT_EQ(tiled.GetPixel(17, 4), kBlue);   // the third, cut at the edge

    // A 2 x 2 picture over 300 x 300 points: drawn in a few large blocks,
    // every point covered.
    const std::vector<uint8_t> small = EncodeQuarters("image/png", 2, 2);
    VRefPtr<VPictureData> dots = MakeData(small);
    VRecordingGraphicContext recorded;
    dots->Draw(recorded, {0, 0, 300, 300}, &settings);
    size_t draws = 0;
    for (const std::string& line : recorded.GetLines())
        draws += line.rfind("image", 0) == 0 ? 1 : 0;
    EXPECT_GE(draws, 1u);
    // One drawing for each tile would take 150 * 150 = 22500. The bound of 4096 holds only if
    // tiles are joined into larger blocks.
    EXPECT_LE(draws, 64u * 64u);
    VImageGraphicContext wide(300, 300);
    dots->Draw(wide, {0, 0, 300, 300}, &settings);
    // With tiles of 2 points, 298 falls on the first column and row of a tile and 299 on the
    // second. The joined blocks must keep that pattern up to the far corner.
    EXPECT_EQ(wide.GetPixel(298, 298), kRed);
    EXPECT_EQ(wide.GetPixel(299, 299), kYellow);

    // Vector pictures draw from their recording at the scale asked.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>(kSVG, kSVG + std::strlen(kSVG)), MakePDF(30, 10)}) {
        // Both documents are handed over as SVG, and the PDF still has to decode.
        VRefPtr<VPictureData> vector = MakeData(bytes, "image/svg+xml");
        ASSERT_TRUE(vector);
        VImageGraphicContext page(60, 20);
        // The same settings object serves the whole test, so each part has to set its mode again;
        // here it still says tiled.
        settings.fDisplayMode = kPictureScaledToFit;
        vector->Draw(page, {0, 0, 60, 20}, &settings);
        EXPECT_TRUE(Near(page.GetPixel(10, 10), kRed, 2)) << vector->GetKind().ToStdString();
        EXPECT_TRUE(Near(page.GetPixel(50, 10), kBlue, 2)) << vector->GetKind().ToStdString();
    }

    // The transparent colour option leaves red out.
    VImageGraphicContext keyed(8, 6);
    // Unscaled drawing matters for the colour option: no blended pixels arise that would be almost
    // red.
    settings.fDisplayMode = kPictureTruncatedTopLeft;
    settings.fUseColor = 1;
    settings.fColor = kRed;
    data->Draw(keyed, {0, 0, 8, 6}, &settings);
    EXPECT_EQ(keyed.GetPixel(1, 1).GetAlpha(), 0);
    EXPECT_EQ(keyed.GetPixel(6, 1), kGreen);
}

TEST(PictureDrawSettings, DefaultsAndCopies)
{
    // These values are what callers get when they set nothing, so a changed default changes
    // pictures elsewhere.
    VPictureDrawSettings_Base base;
    EXPECT_EQ(base.fTransform, VAffineTransform{});
    EXPECT_EQ(base.fColor, VColor(255, 255, 255, 255));
    EXPECT_EQ(base.fBackgroundColor, VColor(255, 255, 255, 255));
    EXPECT_EQ(base.fOriginX, 0);
    EXPECT_EQ(base.fOriginY, 0);
    EXPECT_EQ(base.fAlpha, 100);
    EXPECT_EQ(base.fDisplayMode, 1);
    EXPECT_EQ(base.fSmoothScaling, 1);
    EXPECT_EQ(base.fClipToRect, 1);
    EXPECT_EQ(base.fUseColor, 0);

    base.fOriginX = 3;
    base.fOriginY = -4;
    base.fColor = kBlue;
    base.fTransform.scaleX = -1;
    VPictureDrawSettings_Base copied;
    copied._FromVPictureDrawSettings(base);
    EXPECT_EQ(copied.fColor, kBlue);
    EXPECT_EQ(copied.fTransform.scaleX, -1);

    const VPictureDrawSettings full(base);
    EXPECT_EQ(full.fOriginX, 3);
    // The origin transform moves the opposite way: an origin of (3, -4) gives a translation of
    // (-3, 4).
    EXPECT_EQ(full.GetOriginTransform().translateX, -3);
    EXPECT_EQ(full.GetOriginTransform().translateY, 4);
    EXPECT_EQ(full.fThumbnailMode, 5);
    EXPECT_EQ(full.fInterpolation, 1);
    EXPECT_EQ(full.fPackedOptions, 0x1010000u);
    EXPECT_EQ(full.GetSVGSettings(), nullptr);
    const VPicture picture;
    // Settings made from an empty picture fall back to the default mode.
    EXPECT_EQ(VPictureDrawSettings(&picture).fDisplayMode, 1);

    // Copies share the SVG settings by retain; null releases them.
    VRefPtr<VPictureSVGSettings> svg = AdoptRef(new VPictureSVGSettings());
    VPictureDrawSettings a;
    a.SetAndRetainSVGSettings(svg.Get());
    // One reference is held by svg and one by the settings.
    EXPECT_EQ(svg->GetRefCount(), 2);
    {
        VPictureDrawSettings b;
        // A value of its own beforehand shows that the copy overwrites the origin, and that the
        // transform derived from it follows.
        b.fOriginX = 7;
        b._FromVPictureDrawSettings(a);
        EXPECT_EQ(b.GetSVGSettings(), svg.Get());
        EXPECT_EQ(b.fOriginX, 0);
        EXPECT_EQ(b.GetOriginTransform().translateX, 0);
        EXPECT_EQ(svg->GetRefCount(), 3);
    }
    // Leaving the block destroyed b, which gave its reference back.
    EXPECT_EQ(svg->GetRefCount(), 2);
    a.SetAndRetainSVGSettings(nullptr);
    EXPECT_EQ(a.GetSVGSettings(), nullptr);
    EXPECT_EQ(svg->GetRefCount(), 1);
}

TEST(PictureServices, DragImageThumbnailsLargePictures)
{
    // Replacement needs both the request and a large picture: 300 wide or 400 high is shrunk, 200
    // x 200 is kept, and 300 x 100 is kept when no thumbnail is asked for.
    struct Case {
        int fWidth, fHeight;
        bool fThumbnail;
        bool fReplaced;
    } cases[] = {{300, 100, true, true}, {200, 200, true, false}, {300, 100, false, false}, {100, 400, true, true}};
    // One object takes all the cases in turn, so an offset or picture left over from the case
    // before would show.
    VDragImageInfo info;
    uint32_t changes = 0;
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = EncodeQuarters("image/png", c.fWidth, c.fHeight);
        VPicture picture;
        ASSERT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString("image/png")), VE_OK);
        info.SetDragImage(picture, {3, 4}, c.fThumbnail);
        // The count goes up by one for each call, whether or not the picture is replaced.
        EXPECT_EQ(info.GetChangeCount(), ++changes);
        VRefPtr<VPictureData> shown;
        ASSERT_EQ(VPictureData::CreateFromPicture(info.GetPicture(), shown), VE_OK);
        if (c.fReplaced) {
            // The given offset belonged to the full-size picture. A replaced one gets 128, half of
            // the 256 limit, both ways.
            EXPECT_EQ(info.GetOffset(), (VPoint{128, 128}));
            EXPECT_LE(shown->GetWidth(), 256);
            EXPECT_LE(shown->GetHeight(), 256);
            // On opaque white: the band beside the shrunk picture (above a
            // wide one, left of a high one).
            cairo_surface_t* s = shown->RetainSurface();
            const VColor band = c.fWidth > c.fHeight ? PixelOf(s, shown->GetWidth() / 2, 0)
                                                     : PixelOf(s, 0, shown->GetHeight() / 2);
            EXPECT_EQ(band, VColor(255, 255, 255));
            cairo_surface_destroy(s);
        } else {
            EXPECT_EQ(info.GetOffset(), (VPoint{3, 4}));
            // A picture that is kept shares its data with the original, so it is not encoded
            // again.
            EXPECT_TRUE(info.GetPicture().SharesDataWith(picture));
        }
    }
}

TEST(PictureServices, ThumbnailIsAShrunkCopyOnTheBackground)
{
    VRefPtr<VPictureData> data = Quarters(40, 20);
    VRefPtr<VPictureData> thumbnail;
    // 40 x 20 into 10 x 10 scales by 0.25 to 10 x 5, centred from y = 2.5 to 7.5. Row 0 is
    // therefore background, and the points read below lie in the upper left and lower right
    // quarters.
    ASSERT_EQ(BuildThumbnail(*data, 10, 10, kPictureShrunkCentered, VColor(255, 255, 255), thumbnail), VE_OK);
    EXPECT_EQ(thumbnail->GetWidth(), 10);
    cairo_surface_t* s = thumbnail->RetainSurface();
    EXPECT_EQ(PixelOf(s, 5, 0), VColor(255, 255, 255));   // the band above the 10 x 5 picture
    // The wide tolerance allows for the averaging when four pixels become one.
    EXPECT_TRUE(Near(PixelOf(s, 1, 3), kRed, 40));
    EXPECT_TRUE(Near(PixelOf(s, 8, 6), kYellow, 40));
    cairo_surface_destroy(s);
    // A width of 0 gives an error, not an empty picture.
    EXPECT_NE(BuildThumbnail(*data, 0, 10, kPictureShrunkCentered, VColor(), thumbnail), VE_OK);
    VErrorContext::Current().Clear();
}

TEST(PictureServices, DataProviderAndProxyCache)
{
    VPictureDataProvider none;
    char buffer[8] = {};
    // Starts at 99 so that the 0 expected below must have been written by the failing call.
    size_t read = 99;
    const VError noSource = none.GetData(buffer, 0, 4, &read);
    EXPECT_EQ(noSource, MakeError(FourCC("ovak"), 1));
    EXPECT_EQ(read, 0u);
    // The provider remembers its last result, and ending an access that did not begin reports the
    // same error.
    EXPECT_EQ(none.GetLastError(), noSource);
    EXPECT_EQ(none.EndDirectAccess(), noSource);

    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5});
    VPictureDataProvider provider(bytes);
    // Direct access gives the address of the shared bytes themselves, not a copy. The count of 3
    // is this variable, the provider and the open access.
    EXPECT_EQ(provider.BeginDirectAccess(), bytes->data());
    EXPECT_EQ(bytes.use_count(), 3);   // held during the direct access
    // 8 bytes are asked for from offset 3 of 5, and 2 are given. A short read at the end is a
    // success, so callers must look at the count.
    ASSERT_EQ(provider.GetData(buffer, 3, 8, &read), VE_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[0], 4);
    // The read itself has closed the direct access: the count is back to 2 before EndDirectAccess
    // is called.
    EXPECT_EQ(bytes.use_count(), 2);   // the access object is released
    // An offset past the end is an error, unlike a read that merely runs over it.
    EXPECT_NE(provider.GetData(buffer, 6, 1, &read), VE_OK);
    EXPECT_EQ(provider.EndDirectAccess(), VE_OK);
    // The successful end has replaced the error of the failed read.
    EXPECT_EQ(provider.GetLastError(), VE_OK);

    VPictureProxyCache cache;
    cache._Clear(VString("any"));   // nothing to forget, nothing happens
    VErrorContext::Current().Clear();
}

TEST(PictureMetadata, EncodingWriterClampsAndKeepsOneMetadataElement)
{
    VRefPtr<VValueBag> settings = AdoptRef(new VValueBag());
    ImageEncoding::stWriter writer(settings.Get());
    // The writer holds its own reference to the bag, on top of the one held by settings.
    EXPECT_EQ(settings->GetRefCount(), 2);
    double value = -1;
    // Quality and compression are both limited to the range from 0 to 1.
    struct Case {
        double fIn, fOut;
    } cases[] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}};
    for (const Case& c : cases) {
        writer.SetImageQuality(c.fIn);
        writer.SetImageCompression(c.fIn);
        ASSERT_TRUE(settings->GetReal(ImageEncoding::ImageQuality, value));
        EXPECT_DOUBLE_EQ(value, c.fOut);
        ASSERT_TRUE(settings->GetReal(ImageEncoding::ImageCompression, value));
        EXPECT_DOUBLE_EQ(value, c.fOut);
    }
    VRefPtr<VValueBag> given = AdoptRef(new VValueBag());
    // The bag comes back with a reference for the caller, so it is adopted; a plain assignment
    // would retain it once more and leak it.
    VRefPtr<VValueBag> first = AdoptRef(writer.CreateOrRetainMetadatas(given.Get()));
    EXPECT_EQ(first.Get(), given.Get());
    // With a metadata element already present, null asks for that one, not for a new one.
    VRefPtr<VValueBag> again = AdoptRef(writer.CreateOrRetainMetadatas(nullptr));
    EXPECT_EQ(again.Get(), given.Get());
    // The temporary reference ends with this statement, and the bag lives on through the writer's
    // own.
    ImageEncoding::stWriter other(AdoptRef(new VValueBag()).Get());
    VRefPtr<VValueBag> fresh = AdoptRef(other.CreateOrRetainMetadatas());
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsEmpty());
}

TEST(PictureMetadata, RoundTripThroughAJPEG)
{
    VRefPtr<VValueBag> settings = AdoptRef(new VValueBag());
    ImageEncoding::stWriter encoding(settings.Get());
    encoding.SetImageQuality(0.9);
    // The element belongs to settings, so what is filled in below reaches Encode although only
    // settings is passed to it.
    VRefPtr<VValueBag> meta = AdoptRef(encoding.CreateOrRetainMetadatas());
    {
        ImageMeta::stWriter writer(meta.Get());
        ASSERT_TRUE(writer.GetTIFF()->SetString(ImageMetaTIFF::Make, VString("Ovak camera")));
        ASSERT_TRUE(writer.GetEXIF()->SetString(ImageMetaEXIF::DateTimeOriginal, VString("2026:12:17 08:00:00")));
        ASSERT_TRUE(writer.GetGPS()->SetString(ImageMetaGPS::GPSLatitudeRef, VString("N")));
        // Several keywords travel as one string, separated by semicolons.
        ASSERT_TRUE(writer.GetIPTC()->SetString(ImageMetaIPTC::Keywords, VString("sea;sun")));
        EXPECT_EQ(writer.GetIPTC(), writer.GetIPTC());   // made once
    }
    VRefPtr<VPictureData> png = Quarters(16, 12), jpeg;
    // The source is a PNG without metadata, so whatever the JPEG returns came from the settings.
    ASSERT_EQ(png->Encode(VString("image/jpeg"), settings.Get(), jpeg), VE_OK);
    VRefPtr<VValueBag> back = AdoptRef(jpeg->RetainMetadatas());
    // Without this check a JPEG that lost its metadata would be read through a null bag.
    ASSERT_TRUE(back);
    ImageMeta::stReader reader(back.Get());
    VString text;
    ASSERT_NE(reader.GetTIFF(), nullptr);
    EXPECT_TRUE(reader.GetTIFF()->GetString(ImageMetaTIFF::Make, text));
    EXPECT_EQ(text.ToStdString(), "Ovak camera");
    ASSERT_NE(reader.GetEXIF(), nullptr);
    EXPECT_TRUE(reader.GetEXIF()->GetString(ImageMetaEXIF::DateTimeOriginal, text));
    EXPECT_EQ(text.ToStdString(), "2026:12:17 08:00:00");
    ASSERT_NE(reader.GetGPS(), nullptr);
    EXPECT_TRUE(reader.GetGPS()->GetString(ImageMetaGPS::GPSLatitudeRef, text));
    EXPECT_EQ(text.ToStdString(), "N");
    ASSERT_NE(reader.GetIPTC(), nullptr);
    EXPECT_TRUE(reader.GetIPTC()->GetString(ImageMetaIPTC::Keywords, text));
    EXPECT_EQ(text.ToStdString(), "sea;sun");

    VPicture picture;
    ASSERT_EQ(jpeg->ToPicture(picture), VE_OK);
    // A single keyword of the list is matched, without regard to case.
    EXPECT_TRUE(PictureHasKeyword(picture, VString("SUN")));
    EXPECT_FALSE(PictureHasKeyword(picture, VString("moon")));
    // A picture without metadata has none.
    EXPECT_EQ(png->RetainMetadatas(), nullptr);
    // Bytes that are no picture give null, not an empty bag.
    EXPECT_EQ(ReadPictureMetadata(reinterpret_cast<const uint8_t*>("junk"), 4), nullptr);
}

TEST(PictureMetadata, PNGAndTIFFTakeMetadataToo)
{
    VRefPtr<VValueBag> meta = AdoptRef(new VValueBag());
    {
        ImageMeta::stWriter writer(meta.Get());
        ASSERT_TRUE(writer.GetTIFF()->SetString(ImageMetaTIFF::Artist, VString("Someone")));
    }
    for (const char* mime : {"image/png", "image/tiff"}) {
        const std::vector<uint8_t> bytes = EncodeQuarters(mime, 8, 6);
        std::vector<uint8_t> written;
        // The result goes into a vector of its own, and the source bytes are passed as const.
        ASSERT_EQ(WritePictureMetadata(bytes.data(), bytes.size(), *meta, written), VE_OK) << mime;
        VRefPtr<VValueBag> back = AdoptRef(ReadPictureMetadata(written.data(), written.size()));
        ImageMeta::stReader reader(back.Get());
        VString artist;
        ASSERT_NE(reader.GetTIFF(), nullptr) << mime;
        EXPECT_TRUE(reader.GetTIFF()->GetString(ImageMetaTIFF::Artist, artist));
        EXPECT_EQ(artist.ToStdString(), "Someone") << mime;
        // The pixels are untouched.
        VRefPtr<VPictureData> data = MakeData(written);
        ASSERT_TRUE(data) << mime;
        cairo_surface_t* s = data->RetainSurface();
        EXPECT_EQ(PixelOf(s, 1, 1), kRed) << mime;
        cairo_surface_destroy(s);
    }
    // Formats without metadata refuse it.
    const std::vector<uint8_t> gif = EncodeQuarters("image/gif");
    std::vector<uint8_t> written;
    EXPECT_NE(WritePictureMetadata(gif.data(), gif.size(), *meta, written), VE_OK);
    // A TIFF with a directory entry of no valid type takes the artist and
    // gives back part of it: the write fails rather than answer success.
    std::ifstream in(OVAK_SOURCE_DIR "/fuzz/seeds/picture_metadata/tiff-entry-of-no-type.tif", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // If the file could not be opened the bytes would be empty, and the write would fail for the
    // wrong reason.
    ASSERT_FALSE(damaged.empty());
    EXPECT_NE(WritePictureMetadata(damaged.data(), damaged.size(), *meta, written), VE_OK);
    // Neither the GIF nor the damaged TIFF may leave partial output behind.
    EXPECT_TRUE(written.empty());
    VErrorContext::Current().Clear();
}
