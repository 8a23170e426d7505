// Picture references to files: loaded from a folder of resources or a full
// path, refused outside the folder, read again when the file changes,
// measured and drawn (plain or grey); what does not load or decode draws
// nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VImageGraphicContext.h"

namespace fs = std::filesystem;
using ovak::VColor;
using ovak::VRect;
using ovak::VString;

namespace {

class PictureProxy : public testing::Test {
protected:
    void SetUp() override
    {
        fRoot = fs::path(testing::TempDir()) / ("proxy-" + std::to_string(::getpid()));
        fResources = fRoot / "Resources";
        fs::create_directories(fResources / "Images");
        WriteSquare(fResources / "Images" / "red.png", 6, 4, VColor(255, 0, 0));
        WriteSquare(fRoot / "outside.png", 3, 3, VColor(0, 0, 255));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(fRoot, ignored);
    }
    static void WriteSquare(const fs::path& inPath, int inWidth, int inHeight, const VColor& inColor)
    {
        ovak::VImageGraphicContext image(inWidth, inHeight);
        image.SetFillColor(inColor);
        image.FillRect(VRect{0, 0, double(inWidth), double(inHeight)});
        ASSERT_TRUE(image.SaveAsPNG(inPath));
    }
    std::unique_ptr<V8ZPictureProxy> FromResources(const char* inURL) const
    {
        const ovak::VFilePath folder{VString((fResources.string() + "/").c_str())};
        return std::unique_ptr<V8ZPictureProxy>(V8ZPictureProxy::CreateFromResourcesFolder(folder, VString(inURL)));
    }

    fs::path fRoot, fResources;
};

}   // namespace

TEST_F(PictureProxy, LoadsFilesOfTheResourcesFolderOnly)
{
    std::unique_ptr<V8ZPictureProxy> red = FromResources("file:Images/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetKind(), V8ZPictureProxy::kKind_ResourceFile);
    EXPECT_EQ(red->GetWidth(), 6);
    EXPECT_EQ(red->GetHeight(), 4);
    EXPECT_EQ(red->GetURL().ToStdString(), "file:Images/red.png");
    std::unique_ptr<V8ZPictureProxy> bare = FromResources("Images/red.png");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetURL().ToStdString(), "file:Images/red.png");

    // Outside the folder, by "..", by a full path or by a link: refused.
    fs::create_symlink(fRoot / "outside.png", fResources / "Images" / "link.png");
    for (const char* url : {"file:../outside.png", "file:Images/../../outside.png", "file:/etc/passwd",
                            "file:Images/link.png", "file:Images/missing.png", "file:", "var:picture"})
        EXPECT_EQ(FromResources(url), nullptr) << url;

    // A full path, and URLs of other kinds or without a database.
    const std::string path = "path:" + (fRoot / "outside.png").string();
    std::unique_ptr<V8ZPictureProxy> byPath(
        V8ZPictureProxy::CreateFromPictureURL(nullptr, nullptr, VString(path.c_str())));
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->GetKind(), V8ZPictureProxy::kKind_Path);
    EXPECT_EQ(byPath->GetWidth(), 3);
    EXPECT_EQ(V8ZPictureProxy::CreateFromPictureURL(nullptr, nullptr, VString("file:Images/red.png")), nullptr);
    EXPECT_EQ(V8ZPictureProxy::CreateFromPictureURL(nullptr, nullptr, VString("path:relative.png")), nullptr);
}

TEST_F(PictureProxy, ReloadsAChangedFile)
{
    std::unique_ptr<V8ZPictureProxy> red = FromResources("file:Images/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->CheckTimeStamp());
    EXPECT_FALSE(red->Synchronize());
    const fs::path file = fResources / "Images" / "red.png";
    WriteSquare(file, 9, 2, VColor(0, 255, 0));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_FALSE(red->CheckTimeStamp());
    EXPECT_TRUE(red->Synchronize());
    EXPECT_TRUE(red->CheckTimeStamp());
    EXPECT_EQ(red->GetWidth(), 9);

    // A copy keeps the picture; a loaded picture has nothing to reload.
    const V8ZPictureProxy copy(*red);
    EXPECT_EQ(copy.GetWidth(), 9);
    V8ZPictureProxy plain(red->GetPicture(), nullptr, 0);
    EXPECT_TRUE(plain.CheckTimeStamp());
    EXPECT_FALSE(plain.Synchronize());
    EXPECT_EQ(plain.GetWidth(), 9);
}

TEST_F(PictureProxy, DrawsPlainOrGreyAndNothingWhenItDoesNotDecode)
{
    std::unique_ptr<V8ZPictureProxy> red = FromResources("file:Images/red.png");
    ASSERT_NE(red, nullptr);
    ovak::VImageGraphicContext image(12, 4);
    red->Draw(image, VRect{0, 0, 6, 4}, false);
    red->Draw(image, VRect{6, 0, 6, 4}, true);
    EXPECT_EQ(image.GetPixel(2, 2), VColor(255, 0, 0));
    const VColor grey = image.GetPixel(8, 2);
    EXPECT_EQ(grey.GetRed(), grey.GetGreen());
    EXPECT_EQ(grey.GetGreen(), grey.GetBlue());
    EXPECT_GT(grey.GetRed(), 76);   // lighter than the red's luminance

    // Bytes that are no picture: a reference of size 0 that draws nothing.
    std::ofstream(fResources / "Images" / "broken.png") << "not a picture";
    std::unique_ptr<V8ZPictureProxy> broken = FromResources("file:Images/broken.png");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetWidth(), 0);
    ovak::VImageGraphicContext blank(4, 4);
    broken->Draw(blank, VRect{0, 0, 4, 4}, false);
    EXPECT_EQ(blank.GetPixel(1, 1).GetAlpha(), 0);
}
