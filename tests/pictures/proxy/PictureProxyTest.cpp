// Picture references to files: loaded from a folder of resources or a full
// path, refused outside the folder, read again when the file changes,
// measured and drawn (plain or grey); what does not load or decode draws
// nothing. The kinds of picture URLs, their long and short forms, paths
// through a database's named file systems, and references pasted from
// files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFileSystem.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VScrap.h"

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

// Every prefix in its long and short form gives its kind and its length;
// both forms of a kind make the same URL again; a prefix alone, and the
// legacy resource kinds, make no reference.
TEST_F(PictureProxy, URLKindsReadAndBuildBothForms)
{
    struct Case {
        const char* url;
        int kind;
        short length;
    };
    const Case cases[] = {
        {"var:vPic", V8ZPictureProxy::kKind_Variable, 4},
        {"!vPic", V8ZPictureProxy::kKind_Variable, 1},
        {"file:a.png", V8ZPictureProxy::kKind_ResourceFile, 5},
        {"#a.png", V8ZPictureProxy::kKind_ResourceFile, 1},
        {"8Z:a.png", V8ZPictureProxy::kKind_ResourceFile, 3},
        {"|a.png", V8ZPictureProxy::kKind_ResourceFile, 1},
        {"PICT:128", V8ZPictureProxy::kKind_PICTResource, 5},
        {":128", V8ZPictureProxy::kKind_PICTResource, 1},
        {"cicn:5", V8ZPictureProxy::kKind_CICNResource, 5},
        {"*5", V8ZPictureProxy::kKind_CICNResource, 1},
        {"pictlib:12", V8ZPictureProxy::kKind_PictureLibrary, 8},
        {"?12", V8ZPictureProxy::kKind_PictureLibrary, 1},
        {"path:/RES/a.png", V8ZPictureProxy::kKind_Path, 5},
        {"a.png", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        short length = -1;
        EXPECT_EQ(V8ZPictureProxy::GetProxyKindFromURL(VString(c.url), length), c.kind);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(V8ZPictureProxy::IsProxyURL(VString(c.url)), c.kind != 0);
    }

    EXPECT_EQ(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, VString("a.png"), false)
                  .ToStdString(),
              "file:a.png");
    EXPECT_EQ(
        V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, VString("a.png"), true).ToStdString(),
        "#a.png");
    for (const char* dialogs : {"|a.png", "8Z:a.png", "8z:a.png"}) {
        EXPECT_TRUE(V8ZPictureProxy::Is8ZRessourceFolderURL(VString(dialogs))) << dialogs;
        EXPECT_EQ(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_ResourceFile, VString(dialogs), true)
                      .ToStdString(),
                  dialogs);
    }
    EXPECT_FALSE(V8ZPictureProxy::Is8ZRessourceFolderURL(VString("file:a.png")));
    EXPECT_EQ(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_PictureLibrary, 12, true).ToStdString(),
              "?12");
    EXPECT_EQ(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_PictureLibrary, 12, false).ToStdString(),
              "pictlib:12");
    EXPECT_EQ(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_Path, VString("/R/a"), true).ToStdString(),
              "path:/R/a");
    EXPECT_TRUE(V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_Picture, 1, false).IsEmpty());

    ovak::V8ZDatabase database;
    for (const char* url :
         {"var:", "!", "file:", "#", "8Z:", "|", "pictlib:", "?", "path:", "PICT:128", ":128", "cicn:5", "*5", "?12"})
        EXPECT_EQ(V8ZPictureProxy::CreateFromPictureURL(url[0] == '?' && url[1] != 0 ? nullptr : &database, nullptr,
                                                        VString(url)),
                  nullptr)
            << url;
}

// "path:" URLs of a database go through its named file systems: inside a
// root a file is found, a path that leaves its root names nothing; the
// path form of a file is the shortest of its roots. A reference keeps its
// URL in both forms.
TEST_F(PictureProxy, PathURLsStayInsideTheirFileSystem)
{
    ovak::V8ZDatabase database;
    ASSERT_TRUE(
        database.RegisterFileSystemRoot(VString("RES"), ovak::VFilePath(VString((fResources.string() + "/").c_str()))));
    ASSERT_TRUE(database.RegisterFileSystemRoot(VString("IMAGES"),
                                                ovak::VFilePath(VString((fResources.string() + "/Images/").c_str()))));
    std::unique_ptr<V8ZPictureProxy> red(
        V8ZPictureProxy::CreateFromPictureURL(&database, nullptr, VString("path:/IMAGES/red.png")));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetKind(), V8ZPictureProxy::kKind_Path);
    EXPECT_EQ(red->GetWidth(), 6);
    VString url;
    EXPECT_TRUE(red->GetURL(url, true));
    EXPECT_EQ(url.ToStdString(), "path:/IMAGES/red.png");
    for (const char* leaving : {"path:/IMAGES/../../outside.png", "path:/RES/../outside.png", "path:/IMAGES/"})
        EXPECT_EQ(V8ZPictureProxy::CreateFromPictureURL(&database, nullptr, VString(leaving)), nullptr) << leaving;

    // A namespace of the caller's own names its file systems instead of the
    // database's.
    ovak::VFileSystemNamespace others;
    ovak::VRefPtr<ovak::VFileSystem> other = ovak::AdoptRef(ovak::VFileSystem::Create(
        VString("OTHER"), ovak::VFilePath(VString((fResources.string() + "/Images/").c_str()))));
    ASSERT_TRUE(other && others.RegisterFileSystem(other.Get()));
    std::unique_ptr<V8ZPictureProxy> throughOthers(
        V8ZPictureProxy::CreateProxyUsingFileSystem(&database, &others, VString("/OTHER/red.png")));
    ASSERT_NE(throughOthers, nullptr);
    EXPECT_EQ(throughOthers->GetURL().ToStdString(), "path:/OTHER/red.png");
    EXPECT_EQ(throughOthers->GetHeight(), 4);
    EXPECT_EQ(V8ZPictureProxy::CreateProxyUsingFileSystem(&database, nullptr, VString("/OTHER/red.png")), nullptr);
    EXPECT_EQ(V8ZPictureProxy::CreateProxyUsingFileSystem(&database, &others, VString("/IMAGES/red.png")), nullptr);

    VString form;
    ASSERT_TRUE(V8ZPictureProxy::IsFileSystemURL(
        database.GetFileSystemNamespace(),
        ovak::VFilePath(VString((fResources / "Images" / "red.png").string().c_str())), form));
    EXPECT_EQ(form.ToStdString(), "/IMAGES/red.png");
    EXPECT_FALSE(V8ZPictureProxy::IsFileSystemURL(
        database.GetFileSystemNamespace(), ovak::VFilePath(VString((fRoot / "outside.png").string().c_str())), form));
    EXPECT_TRUE(form.IsEmpty());
}

// A file pasted from inside the database's pictures folder becomes a
// "file:" reference to it; from one of its file systems, with file systems
// allowed, a "path:" reference; picture data a plain picture.
TEST_F(PictureProxy, PastedFilesBecomeReferencesOfTheirFolder)
{
    ovak::V8ZDatabase database;
    const ovak::VFilePath folder(VString((fResources.string() + "/").c_str()));
    ovak::V8ZPictureManager::SetManager(&database,
                                        ovak::AdoptRef(new ovak::V8ZPictureManager(&database, folder)).Get());
    ASSERT_TRUE(
        database.RegisterFileSystemRoot(VString("ROOT"), ovak::VFilePath(VString((fRoot.string() + "/").c_str()))));

    ovak::VScrap inside;
    ASSERT_TRUE(inside.PutFilePath(ovak::VFilePath(VString((fResources / "Images" / "red.png").string().c_str()))));
    std::unique_ptr<V8ZPictureProxy> file(V8ZPictureProxy::CreateFromScrap(inside, &database, false));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetKind(), V8ZPictureProxy::kKind_ResourceFile);
    EXPECT_EQ(file->GetURL().ToStdString(), "file:Images/red.png");
    EXPECT_EQ(file->GetWidth(), 6);

    ovak::VScrap outside;
    ASSERT_TRUE(outside.PutFilePath(ovak::VFilePath(VString((fRoot / "outside.png").string().c_str()))));
    std::unique_ptr<V8ZPictureProxy> path(V8ZPictureProxy::CreateFromScrap(outside, &database, true));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetKind(), V8ZPictureProxy::kKind_Path);
    EXPECT_EQ(path->GetURL().ToStdString(), "path:/ROOT/outside.png");
    // Without file systems that file is no reference, and the pasteboard
    // holds no picture data of its own.
    EXPECT_EQ(V8ZPictureProxy::CreateFromScrap(outside, &database, false), nullptr);
    ovak::VScrap picture;
    ASSERT_TRUE(picture.PutPicture(file->GetPicture()));
    std::unique_ptr<V8ZPictureProxy> plain(V8ZPictureProxy::CreateFromScrap(picture, &database, true));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetKind(), V8ZPictureProxy::kKind_Picture);
    EXPECT_EQ(plain->GetWidth(), 6);
    ovak::VScrap empty;
    EXPECT_EQ(V8ZPictureProxy::CreateFromScrap(empty, &database, true), nullptr);
    ovak::V8ZPictureManager::SetManager(&database, nullptr);
}
