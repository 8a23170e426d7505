// Picture helpers: drawing modes both ways, pictures decoded from BLOB
// bytes (and refused for bytes of no known format), the storage form in a
// memory handle, deprecated formats and the preferred-format conversion.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/VBlob.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "values/PictureFiles8Z.h"
#include "tests/values/support/HandleLeakCheck.h"

using ovak::VString;

namespace {

const uint8_t kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                        0,    0,   0,   1,   8,    2,    0,    0,    0, 0x90, 0x77, 0x53, 0xDE};

class PictureFiles : public values_test::HandleLeakCheck {};

}  // namespace

TEST_F(PictureFiles, DrawingModesBothWays)
{
    const int32_t toMosaic[] = {1, 2, 5, 1, 1, 7, 8, 3, 4, 6, 1};   // legacy 0 to 10
    for (int m = 0; m <= 10; ++m)
        EXPECT_EQ(MakePictureMosaic(m), toMosaic[m]) << m;
    const int32_t toLegacy[] = {4, 4, 1, 7, 8, 2, 9, 5, 6, 4};   // toolbox 0 to 9
    for (int m = 0; m <= 9; ++m)
        EXPECT_EQ(MakePictureDrawingMode8Z(m), toLegacy[m]) << m;
    // Every legacy mode but 3 (an alias of 4) comes back as itself.
    for (int m = 1; m <= 9; ++m)
        EXPECT_EQ(MakePictureDrawingMode8Z(MakePictureMosaic(m)), m == 3 ? 4 : m) << m;
}

TEST_F(PictureFiles, PicturesFromBlobBytes)
{
    ovak::VBlobWithPtr blob;
    ASSERT_EQ(blob.PutData(kPNG, sizeof kPNG), ovak::VE_OK);
    ovak::VPicture* picture = CreateVPictureFromVBlob(&blob);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(picture->GetDataSize(), sizeof kPNG);
    EXPECT_FALSE(IsDeprecatedPicture(*picture));

    char** h = SaveVPictureInMacHandle(*picture);
    ASSERT_NE(h, nullptr);
    ovak::VPicture back;
    ASSERT_EQ(GetHandleSize(h), int32_t(picture->GetSpace()));
    back.LoadFromPtr(*h, false, ovak::VSize(GetHandleSize(h)));
    EXPECT_EQ(back.GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(back.CompareToSameKind(*picture), ovak::CR_EQUAL);
    effhandle(h);
    delete picture;

    // Random bytes, a cut signature, an empty BLOB and no BLOB give nothing.
    std::mt19937 random(7);
    std::vector<uint8_t> noise(4096);
    for (auto& b : noise)
        b = uint8_t(random());
    noise[0] = 0x42;   // never a known signature
    ovak::VBlobWithPtr other;
    ASSERT_EQ(other.PutData(noise.data(), noise.size()), ovak::VE_OK);
    EXPECT_EQ(CreateVPictureFromVBlob(&other), nullptr);
    ovak::VBlobWithPtr cut;
    ASSERT_EQ(cut.PutData(kPNG, 8), ovak::VE_OK);
    EXPECT_EQ(CreateVPictureFromVBlob(&cut), nullptr);
    ovak::VBlobWithPtr empty;
    EXPECT_EQ(CreateVPictureFromVBlob(&empty), nullptr);
    EXPECT_EQ(CreateVPictureFromVBlob(nullptr), nullptr);
}

TEST_F(PictureFiles, PreferredFormats)
{
    ovak::VPicture png;
    ASSERT_EQ(png.FromPtr(kPNG, sizeof kPNG, VString("image/png")), ovak::VE_OK);
    VString gif(".gif"), pngExt(".png"), pic(".pic");
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {&gif, &pngExt}), ovak::VE_OK);
    EXPECT_EQ(png.GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {&pic}), ovak::VE_OK);
    // No encoder for another format: refused, the picture unchanged.
    EXPECT_NE(ConvertImageToPreferredFormat(png, {&gif}), ovak::VE_OK);
    EXPECT_EQ(png.GetDataSize(), sizeof kPNG);
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {}), ovak::VE_UNIMPLEMENTED);
    VString text("not a picture");
    EXPECT_EQ(ConvertImageToPreferredFormat(text, {&pngExt}), ovak::VE_UNIMPLEMENTED);
    ovak::VPicture none;
    EXPECT_EQ(ConvertImageToPreferredFormat(none, {&gif}), ovak::VE_OK);

    ovak::VPicture pict;
    ASSERT_EQ(pict.FromPtr(kPNG, sizeof kPNG, VString("image/x-pict")), ovak::VE_OK);
    EXPECT_TRUE(IsDeprecatedPicture(pict));
}
