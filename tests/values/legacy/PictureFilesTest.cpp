// Picture helpers: drawing modes both ways, pictures decoded from BLOB
// bytes (and refused for bytes of no known format), the storage form in a
// memory handle, deprecated formats and the preferred-format conversion.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileKind.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/mac/MacHandles.h"
#include "values/PictureFiles8Z.h"
#include "values/calling/VLanguageFileDialog.h"
#include "tests/values/support/HandleLeakCheck.h"

using ovak::VString;

namespace {

// A PNG signature and IHDR chunk with no pixel data behind them. Format detection accepts these
// bytes but decoding fails, and the tests below lean on both properties, so adding pixel data
// would break the refusal check in PreferredFormats.
const uint8_t kPNG[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1,
                        0,    0,   0,   1,   8,    2,    0,    0,    0, 0x90, 0x77, 0x53, 0xDE};

class PictureFiles : public values_test::HandleLeakCheck {};

}  // namespace

TEST_F(PictureFiles, DrawingModesBothWays)
{
    // Indexed by legacy mode. Several inputs share a result: 0 and 10, just outside the modes 1 to
    // 9, land on toolbox mode 1, as do 3 and 4.
    const int32_t toMosaic[] = {1, 2, 5, 1, 1, 7, 8, 3, 4, 6, 1};   // legacy 0 to 10
    for (int m = 0; m <= 10; ++m)
        EXPECT_EQ(MakePictureMosaic(m), toMosaic[m]) << m;
    // Indexed by toolbox mode; 0 and 9 fall back to legacy mode 4. Read with the table above,
    // legacy 6 gives 8, and 8 gives 6 again, while legacy 3 gives 1 and returns as 4.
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
    // The picture belongs to the caller, who deletes it once the comparisons are done.
    ovak::VPicture* picture = CreateVPictureFromVBlob(&blob);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(picture->GetDataSize(), sizeof kPNG);
    EXPECT_FALSE(IsDeprecatedPicture(*picture));

    // The storage form comes back in a new handle that the caller must release with effhandle. Its
    // size has to equal GetSpace(), since the handle's size is the only length passed to the load
    // below.
    char** h = SaveVPictureInMacHandle(*picture);
    ASSERT_NE(h, nullptr);
    ovak::VPicture back;
    ASSERT_EQ(GetHandleSize(h), int32_t(picture->GetSpace()));
    back.LoadFromPtr(*h, false, ovak::VSize(GetHandleSize(h)));
    EXPECT_EQ(back.GetKindText().ToStdString(), "image/png");
    // The comparison runs before effhandle, so it holds whether or not the loaded picture still
    // refers to the handle's bytes.
    EXPECT_EQ(back.CompareToSameKind(*picture), ovak::CR_EQUAL);
    effhandle(h);
    delete picture;

    // Random bytes, a cut signature, an empty BLOB and no BLOB give nothing.
    std::mt19937 random(7);
    // The generator has a fixed seed and a standardised sequence, so every run tests the same 4096
    // bytes.
    std::vector<uint8_t> noise(4096);
    for (auto& b : noise)
        b = uint8_t(random());
    noise[0] = 0x42;   // never a known signature
    ovak::VBlobWithPtr other;
    ASSERT_EQ(other.PutData(noise.data(), noise.size()), ovak::VE_OK);
    EXPECT_EQ(CreateVPictureFromVBlob(&other), nullptr);
    ovak::VBlobWithPtr cut;
    // Eight bytes end right after the PNG signature and before the IHDR chunk. They are refused
    // all the same: the signature alone is not enough to make a picture.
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
    // The picture's own format may stand anywhere in the list. PNG comes second here, after GIF,
    // and the picture is still left as PNG instead of being converted to the first entry.
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {&gif, &pngExt}), ovak::VE_OK);
    EXPECT_EQ(png.GetKindText().ToStdString(), "image/png");
    // A list with only .pic also succeeds; the size check further down shows that the PNG data is
    // still there afterwards.
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {&pic}), ovak::VE_OK);
    // Bytes that do not decode (a header without pixels): refused, the
    // picture unchanged.
    EXPECT_NE(ConvertImageToPreferredFormat(png, {&gif}), ovak::VE_OK);
    EXPECT_EQ(png.GetDataSize(), sizeof kPNG);
    // The refusal above was expected, so any error it left in the current context is dropped
    // before the conversions that should succeed.
    ovak::VErrorContext::Current().Clear();
    // A picture that decodes is encoded into the first preferred format.
    ovak::VPicture real;
    {
        // A real 3 by 2 surface is encoded to obtain a PNG with pixel data, which kPNG lacks. The
        // surface can go as soon as Encode has filled the byte vector.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ovak::VPictureCodecFactory::Get().FindByMimeType(VString("image/png"))->Encode(s, nullptr, bytes),
                  ovak::VE_OK);
        cairo_surface_destroy(s);
        ASSERT_EQ(real.FromPtr(bytes.data(), bytes.size(), VString("image/png")), ovak::VE_OK);
    }
    EXPECT_EQ(ConvertImageToPreferredFormat(real, {&gif}), ovak::VE_OK);
    EXPECT_EQ(real.GetKindText().ToStdString(), "image/gif");
    // The kind text is only a label, so the format is also detected from the data itself: both
    // must have changed to GIF.
    EXPECT_EQ(GetPictureKindOfData(real.GetDataPtr(), real.GetDataSize()).ToStdString(), "image/gif");
    // An empty list and a value that is not a picture give VE_UNIMPLEMENTED, while an empty
    // picture below succeeds because it has nothing to convert.
    EXPECT_EQ(ConvertImageToPreferredFormat(png, {}), ovak::VE_UNIMPLEMENTED);
    VString text("not a picture");
    EXPECT_EQ(ConvertImageToPreferredFormat(text, {&pngExt}), ovak::VE_UNIMPLEMENTED);
    ovak::VPicture none;
    EXPECT_EQ(ConvertImageToPreferredFormat(none, {&gif}), ovak::VE_OK);

    ovak::VPicture pict;
    // The same PNG bytes were not deprecated under image/png. Declared as image/x-pict they are,
    // so the answer follows the declared kind and not the content.
    ASSERT_EQ(pict.FromPtr(kPNG, sizeof kPNG, VString("image/x-pict")), ovak::VE_OK);
    EXPECT_TRUE(IsDeprecatedPicture(pict));
}

namespace {

// The dialogs' answers: the path to give (empty: cancelled) and the requests seen.
struct DialogScript {
    // The runner is installed as a static function and has no object to keep state in, so the
    // script is static too. It outlives each test, which is why SetUp clears it.
    static inline std::string sAnswer;
    static inline std::vector<ovak::VLanguageFileDialogRequest> sRequests;
    static bool Run(const ovak::VLanguageFileDialogRequest& inRequest, ovak::VFilePath& outPath)
    {
        // Recorded before the answer is looked at, so cancelled dialogs count among the requests
        // as well.
        sRequests.push_back(inRequest);
        if (sAnswer.empty())
            return false;
        outPath = ovak::VFilePath(VString(sAnswer.c_str()));
        return true;
    }
};

// A presenter that reports itself headless, keeps the text of each intercepted dialog and claims
// to have handled it, so tests can check what would have been shown.
class HeadlessLog : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, ovak::VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        fLines.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return true; }
    std::vector<std::string> fLines;
};

class PictureDialogs : public PictureFiles {
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so the inherited check brackets
        // everything this fixture does.
        PictureFiles::SetUp();
        fDir = ::testing::TempDir() + "picture_dialogs";
        std::filesystem::create_directories(fDir);
        DialogScript::sRequests.clear();
        DialogScript::sAnswer.clear();
        ovak::SetLanguageFileDialogRunner(&DialogScript::Run);
    }
    void TearDown() override
    {
        ovak::SetLanguageFileDialogRunner(nullptr);
        // The headless test points the presenter at a local object that is already gone by now, so
        // the pointer must not survive into the next test.
        I8ZDialogPresenter::Current() = nullptr;
        std::error_code ec;
        // This overload reports failure through ec instead of throwing, so the base tear-down
        // below is still reached.
        std::filesystem::remove_all(fDir, ec);
        PictureFiles::TearDown();
    }
    std::string Write(const char* inName, const void* inBytes, size_t inSize)
    {
        std::string path = fDir + "/" + inName;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Binary mode keeps the line-end bytes in kPNG from being
        // translated.
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(inBytes), std::streamsize(inSize));
        return path;
    }
    std::string fDir;
};

}  // namespace

TEST_F(PictureDialogs, OpenTakesOnlyPictureContent)
{
    const std::string good = Write("good.png", kPNG, sizeof kPNG);
    const std::string fake = Write("fake.png", "not a picture", 13);
    ovak::VFolder start(ovak::VFilePath(VString((fDir + "/").c_str())));

    DialogScript::sAnswer = good;
    // The file returned carries a reference for the caller, hence the Release once its path has
    // been checked.
    ovak::VFile* file = GetVPictureFile(&start);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), good);
    file->Release();
    ASSERT_EQ(DialogScript::sRequests.size(), 1u);
    EXPECT_FALSE(DialogScript::sRequests[0].fSave);
    EXPECT_NE(DialogScript::sRequests[0].fFileKind.ToStdString().find("png"), std::string::npos);
    EXPECT_EQ(DialogScript::sRequests[0].fStartFolder.GetPath().ToStdString(), fDir + "/");

    // A picture extension on bytes that are no picture, and a cancel.
    DialogScript::sAnswer = fake;
    EXPECT_EQ(GetVPictureFile(nullptr), nullptr);
    // A path the dialog accepted but where no file exists also gives null.
    DialogScript::sAnswer = fDir + "/missing.png";
    EXPECT_EQ(GetVPictureFile(nullptr), nullptr);
    DialogScript::sAnswer.clear();
    EXPECT_EQ(GetVPictureFile(nullptr), nullptr);
}

TEST_F(PictureDialogs, SaveOffersThePictureFormatAndGivesTheKind)
{
    ovak::VPicture png;
    ASSERT_EQ(png.FromPtr(kPNG, sizeof kPNG, VString("image/png")), ovak::VE_OK);
    // The test creates no out.png first: saving takes a path without a file, where opening refused
    // one.
    DialogScript::sAnswer = fDir + "/out.png";
    const ovak::VFileKind* kind = nullptr;
    // On success the chosen kind is handed back through the pointer, and the caller releases it
    // separately from the file.
    ovak::VFile* file = PutVPictureFile(nullptr, &kind, &png);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPath().GetPath().ToStdString(), fDir + "/out.png");
    file->Release();
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->HasExtension(VString("png")));
    kind->Release();
    ASSERT_EQ(DialogScript::sRequests.size(), 1u);
    EXPECT_TRUE(DialogScript::sRequests[0].fSave);
    // With a picture given, only its own format is offered, so the whole string is compared and
    // not just searched.
    EXPECT_EQ(DialogScript::sRequests[0].fFileKind.ToStdString(), "png");

    // Without a picture every known format is offered.
    DialogScript::sAnswer = fDir + "/out.jpg";
    file = PutVPictureFile(nullptr, &kind, nullptr);
    ASSERT_NE(file, nullptr);
    file->Release();
    ASSERT_NE(kind, nullptr);
    kind->Release();
    // Requests add up within a test, so the second dialog is at index 1.
    const std::string all = DialogScript::sRequests[1].fFileKind.ToStdString();
    for (const char* extension : {"png", "jpg", "gif", "tif", "webp", "pict"})
        EXPECT_NE(all.find(extension), std::string::npos) << extension;
    DialogScript::sAnswer.clear();
    // kind still holds the pointer released above, so the null expected next proves that a
    // cancelled save resets it.
    EXPECT_EQ(PutVPictureFile(nullptr, &kind, &png), nullptr);
    EXPECT_EQ(kind, nullptr);
}

TEST_F(PictureDialogs, HeadlessDialogsAreLoggedAndCancelled)
{
    HeadlessLog log;
    I8ZDialogPresenter::Current() = &log;
    // With a valid answer waiting, a null result can only come from the headless path and not from
    // a scripted cancel.
    DialogScript::sAnswer = Write("good.png", kPNG, sizeof kPNG);   // never asked
    EXPECT_EQ(GetVPictureFile(nullptr), nullptr);
    const ovak::VFileKind* kind = nullptr;
    EXPECT_EQ(PutVPictureFile(nullptr, &kind, nullptr), nullptr);
    EXPECT_TRUE(DialogScript::sRequests.empty());
    ASSERT_EQ(log.fLines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and leaves the rest of the line free.
    EXPECT_EQ(log.fLines[0].rfind("Open file dialog", 0), 0u);
    EXPECT_EQ(log.fLines[1].rfind("Save file dialog", 0), 0u);
}
