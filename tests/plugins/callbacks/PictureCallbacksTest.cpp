// The picture services of the extended entry: pictures made from bytes and
// handles, measured, drawn into a plug-in's cairo context and into a cairo
// image, saved into handles and files and read back, copied, given extra
// data, carried by the pasteboard, and refused once deleted or when the
// slot holds a pointer that is no picture of the plug-in's.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "tests/support/PackedField.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Channels at full or zero strength pass the tests in Name() by a wide margin, so a moderately
// blended pixel still gets its colour's name.
const VColor kGreen(0, 255, 0), kRed(255, 0, 0), kBlue(0, 0, 255);

// A 4 x 4 PNG: a green top row, then red on the left half and blue on the
// right.
std::vector<uint8_t> TestPng()
{
    // Each VRect is left, top, width, height: {2, 1, 2, 3} covers columns 2 and 3 in rows 1 to 3.
    // The rectangles cover 4 + 6 + 6 = 16 pixels, the whole image, so a transparent pixel in a
    // drawing test lies outside the picture.
    VImageGraphicContext image(4, 4);
    image.SetFillColor(kGreen);
    image.FillRect(VRect{0, 0, 4, 1});
    image.SetFillColor(kRed);
    image.FillRect(VRect{0, 1, 2, 3});
    image.SetFillColor(kBlue);
    image.FillRect(VRect{2, 1, 2, 3});
    std::vector<uint8_t> bytes;
    // A failed encoding is only recorded here, because the function has to return a value; SetUp
    // stops the test if the bytes come back empty.
    EXPECT_TRUE(image.GetPNGBytes(bytes));
    return bytes;
}

// An argument a test does not set reaches the service as null or 0. The tests take a new block
// when slots of the last call must not leak into the next, and keep the old one when the next call
// needs them.
std::unique_ptr<parmex> Block()
{
    auto block = std::make_unique<parmex>();
    std::memset(block.get(), 0, sizeof *block);
    return block;
}
// Widens byte by byte, so the text has to be plain ASCII. The array needs one unit more than the
// text: "image/svg+xml" has 13 characters and fills 14 units with its closing zero.
void SetUnits(uint16_t* outUnits, const std::string& inText)
{
    for (size_t i = 0; i < inText.size(); ++i)
        outUnits[i] = uint16_t(inText[i]);
    outUnits[inText.size()] = 0;
}
// Stops at the first zero unit or after inLength units, so it reads both a text with a given
// length and a fixed, zero-terminated array.
std::string Units(const uint16_t* inUnits, size_t inLength)
{
    std::string text;
    for (size_t i = 0; i < inLength && inUnits[i] != 0; ++i)
        text += char(inUnits[i]);
    return text;
}
// The length comes from the handle, so zero bytes inside the data are kept. A null handle and an
// empty one both give "", so a test that must tell them apart checks the pointer as well. The
// handle stays allocated; the caller releases it.
std::string HandleBytes(void* inHandle)
{
    auto** handle = static_cast<char**>(inHandle);
    return handle != nullptr ? std::string(*handle, size_t(GetHandleSize(handle))) : std::string();
}

// A new picture of the bytes through 617.
void* PictureOf(const std::vector<uint8_t>& inBytes)
{
    // Bytes that are no picture also pass the check below, so success says nothing about their
    // content. The caller ends the picture's life with Delete().
    auto block = Block();
    block->object = const_cast<uint8_t*>(inBytes.data());
    block->shortBlock.value1 = int64_t(inBytes.size());
    entreeexterneex(cbPictureFromData, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    return block->picture;
}
// To be called once for each picture: the service answers -1 for a picture already deleted, and
// the check here would fail.
void Delete(void* inPicture)
{
    auto block = Block();
    block->picture = inPicture;
    entreeexterneex(cbDeletePicture, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
}
std::pair<int64_t, int64_t> SizeOf(void* inPicture)
{
    auto block = Block();
    block->picture = inPicture;
    // Neither slot may start at 0, because 0 by 0 is a valid answer for an empty picture. A slot
    // the service left alone shows up as -7.
    block->shortBlock.value1 = block->shortBlock.value2 = -7;
    entreeexterneex(cbPictureSize, block.get());
    // Copied out: the fields of the packed block are not aligned.
    const int64_t width = block->shortBlock.value1, height = block->shortBlock.value2;
    return {width, height};
}

// The colour of a pixel of an ARGB32 image surface (opaque pixels).
VColor PixelAt(cairo_surface_t* inSurface, int inX, int inY)
{
    // Cairo may hold back drawing, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(inSurface);
    // The stride is the length of a row in bytes and may be more than 4 times the width, so rows
    // are stepped by it and only columns by 4.
    const unsigned char* row =
        cairo_image_surface_get_data(inSurface) + inY * cairo_image_surface_get_stride(inSurface);
    // ARGB32 is a 32-bit number in the machine's byte order with alpha in the top byte. Copying it
    // whole and shifting gives the right channels on either byte order. Cairo stores colours
    // multiplied by alpha, which is why only opaque pixels come out exact.
    uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * inX, 4);
    return VColor(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
}
// The colour a pixel mostly is (a scaled picture blends its neighbours).
std::string Name(const VColor& inColor)
{
    // A channel wins when it is above 150 and more than 100 above both others: (40, 200, 40) is
    // green, while an even mix of red and blue, (128, 0, 128), is "other". Alpha is tested first,
    // since an untouched pixel is transparent black and would otherwise also be "other".
    const int r = inColor.GetRed(), g = inColor.GetGreen(), b = inColor.GetBlue();
    if (inColor.GetAlpha() < 128)
        return "none";
    if (g > 150 && g > r + 100 && g > b + 100)
        return "green";
    if (r > 150 && r > g + 100 && r > b + 100)
        return "red";
    if (b > 150 && b > r + 100 && b > g + 100)
        return "blue";
    return "other";
}

// Works without the database and plug-in list of CallbacksFixture: the tests call the entries
// directly and need only a PNG and a folder to write to.
class PictureCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        fPng = TestPng();
        ASSERT_FALSE(fPng.empty());
        // mkdtemp replaces the X's inside the string itself, so it needs a writable buffer, and
        // pattern holds the real folder name only after the call.
        std::string pattern = (fs::temp_directory_path() / "ovak-plugin-pictures-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed. fDir is then still empty and nothing is removed;
        // the error code keeps a failed removal from throwing.
        std::error_code ec;
        fs::remove_all(fDir, ec);
    }

    std::vector<uint8_t> fPng;
    fs::path fDir;
};

// Bytes into a picture, its size, its handles both ways, its data forms and
// its RTF data; bytes no codec reads still make a picture of no size.
TEST_F(PictureCallbacks, PicturesFromBytesAndHandles)
{
    void* picture = PictureOf(fPng);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(SizeOf(picture), std::make_pair(int64_t(4), int64_t(4)));

    auto block = Block();
    block->picture = picture;
    entreeexterneex(cbPictureToHandle, block.get());
    const std::string png(fPng.begin(), fPng.end());
    EXPECT_EQ(HandleBytes(block->shortBlock.handle), png);
    // The handle is kept in a variable because the next line replaces the block that held it.
    // Making a picture from it does not use it up: the test still releases it below.
    auto** handle = static_cast<char**>(block->shortBlock.handle);
    block = Block();
    block->shortBlock.handle = handle;
    entreeexterneex(cbPictureFromHandle, block.get());
    ASSERT_NE(testsupport::Unpacked(block->picture), nullptr);
    EXPECT_NE(testsupport::Unpacked(block->picture), picture);
    EXPECT_EQ(SizeOf(block->picture), std::make_pair(int64_t(4), int64_t(4)));
    Delete(block->picture);
    effhandle(handle);

    // 671: the first form's kinds and bytes, copied into the plug-in's
    // handle; no second form; no PICT form; the RTF data is the PNG.
    block = Block();
    block->picture = picture;
    // One byte is enough to start with: the handle read back has the full length of the PNG, so
    // the service resizes it.
    block->shortBlock.handle = nouvhandle(1);
    entreeexterneex(cbPictureData, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    EXPECT_EQ(Units(block->uniText.fString, size_t(block->uniText.fLength)), ".png;image/png");
    EXPECT_EQ(HandleBytes(block->shortBlock.handle), png);
    effhandle(static_cast<char**>(block->shortBlock.handle));
    // Must use the same block, whose uniText still refers to the text returned by the call above;
    // a new block would lose it.
    entreeexterneex(cbReleaseText, block.get());
    block = Block();
    block->picture = picture;
    // value1 counts the forms from 0. The call above left it at 0 and got the first form, so 1
    // asks for a second.
    block->shortBlock.value1 = 1;
    entreeexterneex(cbPictureData, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no second form";
    block = Block();
    block->picture = picture;
    entreeexterneex(cbPictureToPict, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->shortBlock.handle), nullptr);
    block = Block();
    block->picture = picture;
    entreeexterneex(cbPictureForRtf, block.get());
    EXPECT_EQ(Units(block->uniName, 256), "image/png");
    EXPECT_EQ(HandleBytes(block->shortBlock.handle), png);
    effhandle(static_cast<char**>(block->shortBlock.handle));

    // 640: other bytes read into the same picture.
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    block = Block();
    block->picture = picture;
    block->object = const_cast<uint8_t*>(junk.data());
    block->shortBlock.value1 = int64_t(junk.size());
    // The new content replaces the old inside the existing object, so pointers to the picture stay
    // valid while its size drops from 4 by 4 to 0 by 0. Unreadable bytes are not an error here.
    entreeexterneex(cbPictureReadData, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    EXPECT_EQ(testsupport::Unpacked(block->picture), picture);
    EXPECT_EQ(SizeOf(picture), std::make_pair(int64_t(0), int64_t(0))) << "bytes no codec reads";
    // The block still carries the size 9 from the call before, so only the bytes are missing.
    block->object = nullptr;
    entreeexterneex(cbPictureReadData, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "a size without bytes";
    Delete(picture);
}

// 642 into a plug-in's cairo context, in the rectangle, the display mode
// and the two options; 618 a cairo image surface; 619 the printed PNG.
TEST_F(PictureCallbacks, DrawnIntoCairoAndRenderedAsImages)
{
    void* picture = PictureOf(fPng);
    // fPoints and fColors run in parallel: each point on the surface needs the colour name
    // expected there at the same index.
    struct Case {
        const char* fWhat;
        int32_t fMode;
        uint8_t fFlip;
        int64_t fLeft, fTop, fWidth, fHeight;
        std::vector<std::pair<int, int>> fPoints;
        std::vector<std::string> fColors;
    };
    // At natural size the picture's corner lies at (2, 1), so (5, 4) shows its pixel (3, 3), blue,
    // while (1, 1) and (6, 2) fall outside columns 2 to 5. Scaled to 8 by 8, each pixel becomes 2
    // by 2, so (2, 5) shows (1, 2), red. Upside down, the green row moves to the bottom row 4 and
    // red and blue keep their sides.
    const Case cases[] = {
        {"natural size",
         1,
         0,
         2,
         1,
         4,
         4,
         {{2, 1}, {2, 2}, {5, 4}, {1, 1}, {6, 2}},
         {"green", "red", "blue", "none", "none"}},
        {"cut to the rectangle", 1, 0, 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 1}}, {"green", "red", "none"}},
        {"scaled to fit", 5, 0, 0, 0, 8, 8, {{1, 1}, {2, 5}, {6, 6}, {9, 9}}, {"green", "red", "blue", "none"}},
        {"upside down", 1, 1, 2, 1, 4, 4, {{2, 4}, {2, 1}, {5, 1}}, {"green", "red", "blue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // A new surface for each case starts out transparent, so pixels the picture does not reach
        // read as "none" and no earlier drawing shows through.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
        cairo_t* cr = cairo_create(surface);
        auto block = Block();
        block->picture = picture;
        block->object = cr;
        block->shortBlock.value1 = c.fLeft;
        block->shortBlock.value2 = c.fTop;
        block->shortBlock.value3 = c.fWidth;
        block->shortBlock.value4 = c.fHeight;
        block->shortBlock.longValue = c.fMode;
        block->shortBlock.flagA = c.fFlip;
        entreeexterneex(cbDrawPicture, block.get());
        EXPECT_EQ(block->shortBlock.error, 0);
        for (size_t i = 0; i < c.fPoints.size(); ++i)
            EXPECT_EQ(Name(PixelAt(surface, c.fPoints[i].first, c.fPoints[i].second)), c.fColors[i])
                << c.fPoints[i].first << "," << c.fPoints[i].second;
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    auto block = Block();
    block->picture = picture;
    // The rectangle is given a real size, so the missing context is what the service refuses.
    block->shortBlock.value3 = block->shortBlock.value4 = 4;
    entreeexterneex(cbDrawPicture, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no context";

    block = Block();
    block->picture = picture;
    entreeexterneex(cbNativePictureForScreen, block.get());
    // The handle slot holds a cairo surface here, not a memory handle, so it is released with
    // cairo_surface_destroy and must not go to effhandle.
    auto* image = static_cast<cairo_surface_t*>(block->shortBlock.handle);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(cairo_surface_get_type(image), CAIRO_SURFACE_TYPE_IMAGE);
    EXPECT_EQ(cairo_image_surface_get_format(image), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(image), 4);
    EXPECT_EQ(cairo_image_surface_get_height(image), 4);
    EXPECT_EQ(Name(PixelAt(image, 0, 0)), "green");
    EXPECT_EQ(Name(PixelAt(image, 3, 3)), "blue");
    cairo_surface_destroy(image);

    block = Block();
    block->picture = picture;
    entreeexterneex(cbPictureForPrinting, block.get());
    // The bytes are copied out first, so the handle can be released before they are parsed.
    const std::string printed = HandleBytes(block->shortBlock.handle);
    effhandle(static_cast<char**>(block->shortBlock.handle));
    VRefPtr<VPictureData> data;
    ASSERT_EQ(VPictureData::Create(reinterpret_cast<const uint8_t*>(printed.data()), printed.size(), VString(), data),
              VE_OK);
    EXPECT_EQ(data->GetKind().ToStdString(), "image/png");
    EXPECT_EQ(data->GetWidth(), 4);
    Delete(picture);
}

// 668: saved as PNG and read back with its pixels; the answers for a format
// no encoder writes, bad arguments, no picture and a folder that is not
// there (which leaves no file).
TEST_F(PictureCallbacks, SavedToAFileAndReadBack)
{
    void* picture = PictureOf(fPng);
    // The result comes back in value1, not in error. Starting it at 99 keeps a call that wrote
    // nothing from passing as 0, which means saved. The path is widened byte by byte, so it must
    // be ASCII, and its buffer has to live until the call returns.
    const auto save = [&](void* inPicture, const std::string& inPath, const std::string& inCodec) {
        auto block = Block();
        block->picture = inPicture;
        SetUnits(block->uniName2, inCodec);
        std::u16string path(inPath.begin(), inPath.end());
        block->uniText.fString = reinterpret_cast<uint16_t*>(path.data());
        block->uniText.fLength = int32_t(path.size());
        block->shortBlock.value1 = 99;
        entreeexterneex(cbEncodePictureToFile, block.get());
        return block->shortBlock.value1;
    };
    const std::string file = (fDir / "saved.png").string();
    ASSERT_EQ(save(picture, file, "image/png"), 0);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::vector<uint8_t> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    void* back = PictureOf(read);
    auto block = Block();
    block->picture = back;
    entreeexterneex(cbNativePictureForScreen, block.get());
    auto* image = static_cast<cairo_surface_t*>(block->shortBlock.handle);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Name(PixelAt(image, 1, 0)), "green");
    EXPECT_EQ(Name(PixelAt(image, 1, 2)), "red");
    EXPECT_EQ(Name(PixelAt(image, 2, 2)), "blue");
    cairo_surface_destroy(image);
    Delete(back);

    EXPECT_EQ(save(picture, (fDir / "saved.jpg").string(), "image/jpeg"), 0);
    EXPECT_TRUE(fs::exists(fDir / "saved.jpg"));
    // The answers differ by cause: 1 for a format that cannot be written, 3 for an unusable
    // argument such as an empty path, -50 for no picture.
    EXPECT_EQ(save(picture, (fDir / "x.svg").string(), "image/svg+xml"), 1) << "no encoder writes SVG";
    EXPECT_EQ(save(picture, (fDir / "x.img").string(), "image/x-unknown"), 1);
    EXPECT_EQ(save(picture, "", "image/png"), 3);
    EXPECT_EQ(save(nullptr, file, "image/png"), -50);
    const fs::path missing = fDir / "no-such-folder" / "saved.png";
    EXPECT_NE(save(picture, missing.string(), "image/png"), 0);
    EXPECT_FALSE(fs::exists(missing));
    // All units of the format name are filled, so it has no closing zero. Picture and path are
    // valid, which leaves the name as the reason for the answer 3.
    auto unterminated = Block();
    unterminated->picture = picture;
    for (uint16_t& unit : unterminated->uniName2)
        unit = 'a';
    std::u16string path(file.begin(), file.end());
    unterminated->uniText.fString = reinterpret_cast<uint16_t*>(path.data());
    unterminated->uniText.fLength = int32_t(path.size());
    entreeexterneex(cbEncodePictureToFile, unterminated.get());
    EXPECT_EQ(testsupport::Unpacked(unterminated->shortBlock.value1), 3);
    Delete(picture);
}

// Copies (654 with value1) and pictures sharing the bytes (645, 654
// without) are new objects of the plug-in's with the extra data; each lives
// on when the other is deleted.
TEST_F(PictureCallbacks, CopiesAndExtraData)
{
    void* picture = PictureOf(fPng);
    const std::string extra = "plug-in bytes";
    auto block = Block();
    block->picture = picture;
    block->object = const_cast<char*>(extra.data());
    block->shortBlock.value1 = int64_t(extra.size());
    entreeexterneex(cbSetPictureExtraData, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    // The service returns a new handle even when there is no extra data, so the pointer is checked
    // apart from the bytes, and each call releases its own handle.
    const auto extraOf = [](void* inPicture) {
        auto ask = Block();
        ask->picture = inPicture;
        entreeexterneex(cbGetPictureExtraData, ask.get());
        const std::string bytes = HandleBytes(ask->shortBlock.handle);
        EXPECT_NE(testsupport::Unpacked(ask->shortBlock.handle), nullptr);
        effhandle(static_cast<char**>(ask->shortBlock.handle));
        return bytes;
    };
    EXPECT_EQ(extraOf(picture), extra);
    EXPECT_EQ(extraOf(nullptr), "") << "an empty handle without a picture";

    struct Case {
        const char* fWhat;
        int fSelector;
        int64_t fValue1;
    };
    for (const Case& c : {Case{"a copy", cbPictureValueOrCopy, 1}, Case{"the value", cbPictureValueOrCopy, 0},
                          Case{"retained", cbRetainPictureValue, 0}}) {
        SCOPED_TRACE(c.fWhat);
        block = Block();
        block->picture = picture;
        block->shortBlock.value1 = c.fValue1;
        entreeexterneex(c.fSelector, block.get());
        EXPECT_EQ(block->shortBlock.error, 0);
        void* made = block->picture;
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, picture);
        // Even the copy shares its bytes with the original; what is new is the object. Deleting it
        // must therefore give up only its own share, which the size check after Delete() confirms.
        EXPECT_TRUE(static_cast<VPicture*>(made)->SharesDataWith(*static_cast<VPicture*>(picture)));
        EXPECT_EQ(extraOf(made), extra);
        Delete(made);
        EXPECT_EQ(SizeOf(picture), std::make_pair(int64_t(4), int64_t(4))) << "the original lives on";
    }
    // Without a picture the two services differ: retaining makes a new empty picture, which has to
    // be deleted like any other, while copying fails with -1 and leaves the slot null.
    block = Block();
    entreeexterneex(cbRetainPictureValue, block.get());
    ASSERT_NE(testsupport::Unpacked(block->picture), nullptr) << "an empty picture for none";
    EXPECT_EQ(SizeOf(block->picture), std::make_pair(int64_t(0), int64_t(0)));
    Delete(block->picture);
    block = Block();
    block->shortBlock.value1 = 1;
    entreeexterneex(cbPictureValueOrCopy, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no picture to copy";
    EXPECT_EQ(testsupport::Unpacked(block->picture), nullptr);
    Delete(picture);
}

// A picture put on the public pasteboard comes back as a new picture
// object; without a pasteboard nothing is put or taken.
TEST_F(PictureCallbacks, ThePasteboardCarriesPictures)
{
    void* picture = PictureOf(fPng);
    auto block = Block();
    entreeexterneex(cbPublicPasteboard, block.get());
    void* pasteboard = block->object;
    // The public pasteboard is shared with other programs and may already hold a picture, so it is
    // emptied before the test expects none. Whatever was on it is lost.
    entreeexterneex(cbClearPasteboard, block.get());
    block = Block();
    block->object = pasteboard;
    entreeexterneex(cbPasteboardPicture, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->picture), nullptr) << "no picture on it";
    // The block still holds the pasteboard in its object slot, so only the picture has to be
    // added.
    block->picture = picture;
    entreeexterneex(cbPasteboardPutPicture, block.get());
    EXPECT_EQ(block->shortBlock.error, 0);
    block = Block();
    block->object = pasteboard;
    entreeexterneex(cbPasteboardPicture, block.get());
    void* pasted = block->picture;
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, picture);
    EXPECT_EQ(SizeOf(pasted), std::make_pair(int64_t(4), int64_t(4)));
    Delete(pasted);

    block = Block();
    block->picture = picture;
    entreeexterneex(cbPasteboardPutPicture, block.get());
    EXPECT_EQ(block->shortBlock.error, -1) << "no pasteboard";
    // The picture slot was filled for the put above, so null afterwards shows that the service
    // clears it when there is no pasteboard.
    entreeexterneex(cbPasteboardPicture, block.get());
    EXPECT_EQ(testsupport::Unpacked(block->picture), nullptr);
    block = Block();
    block->object = pasteboard;
    entreeexterneex(cbClearPasteboard, block.get());
    Delete(picture);
}

// A deleted picture, and a picture object the services did not make, are
// refused by every service that would use them, and nothing is written.
TEST_F(PictureCallbacks, PicturesNotLentAreRefused)
{
    void* deleted = PictureOf(fPng);
    Delete(deleted);
    // A complete picture with readable bytes, so it can only be refused because the services did
    // not make it.
    VPicture foreign;
    ASSERT_EQ(foreign.FromPtr(fPng.data(), VSize(fPng.size()), VString("image/png")), VE_OK);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    for (void* stale : {deleted, static_cast<void*>(&foreign)}) {
        for (int selector : {cbDeletePicture, cbPictureSize, cbPictureToHandle, cbDrawPicture, cbPictureValueOrCopy,
                             cbRetainPictureValue, cbPasteboardPutPicture, cbSetPictureExtraData, cbGetPictureExtraData,
                             cbNativePictureForScreen, cbPictureData, cbPictureReadData}) {
            SCOPED_TRACE(selector);
            auto block = Block();
            block->picture = stale;
            // Drawing gets a real context and the pasteboard service a real pasteboard. Without
            // them the answer would be -1 anyway and would prove nothing about the picture.
            block->object = selector == cbDrawPicture ? static_cast<void*>(cr) : nullptr;
            if (selector == cbPasteboardPutPicture) {
                auto pb = Block();
                entreeexterneex(cbPublicPasteboard, pb.get());
                block->object = pb->object;
            }
            block->shortBlock.value1 = selector == cbPictureValueOrCopy ? 1 : 0;
            block->shortBlock.value3 = block->shortBlock.value4 = 4;
            // The size service writes the height to value2, so 55 still being there shows that it
            // wrote nothing.
            block->shortBlock.value2 = 55;
            entreeexterneex(selector, block.get());
            EXPECT_EQ(block->shortBlock.error, -1);
            EXPECT_EQ(testsupport::Unpacked(block->picture), stale) << "the slot left as it was";
            EXPECT_EQ(testsupport::Unpacked(block->shortBlock.value2), 55);
            EXPECT_EQ(testsupport::Unpacked(block->shortBlock.handle), nullptr);
        }
    }
    EXPECT_EQ(Name(PixelAt(surface, 1, 1)), "none") << "nothing drawn";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Reading new bytes was among the calls refused, so the foreign picture must still have its
    // own data.
    EXPECT_EQ(foreign.GetDataSize(), fPng.size());
}

}   // namespace

// The short entry's GIF service: a picture handle's picture encoded as GIF
// into a new handle; none for the QTIM mark, no handle or bytes that are
// no picture.
TEST_F(PictureCallbacks, PictureHandlesEncodedAsGif)
{
    char** png = nouvhandle(int32_t(fPng.size()));
    ASSERT_NE(png, nullptr);
    std::memcpy(*png, fPng.data(), fPng.size());
    char** junk = nouvhandle(5);
    std::memcpy(*junk, "abcde", 5);
    // The same PNG handle is passed with and without the mark, so the mark alone decides between
    // the first two cases.
    const struct {
        const char* fCase;
        char** fHandle;
        int64_t fMark;
        bool fMade;
    } cases[] = {
        {"a PNG", png, 0, true},
        {"the QTIM mark", png, 0x5154494D, false},
        {"no handle", nullptr, 0, false},
        {"no picture", junk, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCase);
        parm block{};
        block.handle = c.fHandle;
        block.value2 = c.fMark;
        // Where no GIF is made the service has to write 0 over the 77. The error stays 0 in these
        // cases too, so a caller can tell only from value1 whether there is a handle.
        block.value1 = 77;
        entreeexterne(cbPictureToGif, &block);
        EXPECT_EQ(block.error, 0);
        // The new handle comes back as a 64-bit integer and is narrowed to pointer size before the
        // cast.
        auto** gif = reinterpret_cast<char**>(static_cast<intptr_t>(block.value1));
        ASSERT_EQ(gif != nullptr, c.fMade);
        if (gif == nullptr)
            continue;
        const std::string bytes = HandleBytes(gif);
        // Both GIF signatures, GIF87a and GIF89a, begin with these four characters.
        EXPECT_EQ(bytes.substr(0, 4), "GIF8");
        VRefPtr<VPictureData> data;
        ASSERT_EQ(VPictureData::Create(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                       VString("image/gif"), data),
                  VE_OK);
        EXPECT_EQ(data->GetWidth(), 4);
        EXPECT_EQ(data->GetHeight(), 4);
        effhandle(gif);
    }
    // The service leaves its input handles to the caller. The PNG handle serves two cases, so it
    // is released only after the loop.
    effhandle(png);
    effhandle(junk);
}
