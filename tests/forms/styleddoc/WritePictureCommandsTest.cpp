// The picture commands on styled-document objects, run as method text:
// pictures from files and picture values put inline by mode or anchored
// to the page, their bytes kept by the document; missing, empty, folder,
// damaged and hostile picture files are refused and change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "WriteTestSupport.h"
#include "forms/styleddoc/detail/cmd_write.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VJSONValue.h"
#include "platform/text/VDocExport.h"
#include "platform/text/VStyledText.h"
#include "platform/text/VDocText.h"
#include "platform/text/VWriteIntf.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A 1 by 1 PNG.
const char kPictPNG[] = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";

int picttest_LanguageError(int inNumber) { return int(ErrorNumber(LanguageErrorCode(inNumber))); }

class WritePictureCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(true);
        InstallFormRuntimeCommands();
    }
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        fFolder = fs::path(tmp != nullptr ? tmp : "/tmp") / "write-pictures";
        fs::remove_all(fFolder);
        fs::create_directories(fFolder / "folder.png");
        ASSERT_TRUE(vBase64Decode(kPictPNG, fPNG));
        Write("dot.png", fPNG);
        Write("empty.png", "");
        Write("garbage.png", "not a picture at all");
        // A PNG header announcing a picture far beyond the codecs' limits.
        std::string huge = fPNG.substr(0, 16) + std::string("\x7f\xff\xff\xff\x7f\xff\xff\xff", 8) + fPNG.substr(24);
        Write("huge.png", huge);
        Write("cut.png", fPNG.substr(0, 30));
        VRefPtr<VDocText> doc(new VDocText(), false);
        doc->EnsureParagraph();
        doc->ReplaceText(0, doc->GetLength(), VString("Hello world"));
        fDoc = doc;
        fIntf.Adopt(IWriteIntf::CreateDocument(doc.Get(), nullptr));
        ASSERT_TRUE(writetest::BindDocument(h, "vDoc", fIntf.Get()));
        fRange.Adopt(fIntf->RetainNewRange(6, 11, kWriteRange_Text));
        ASSERT_TRUE(writetest::BindDocument(h, "vRange", fRange.Get()));
    }
    void TearDown() override { fs::remove_all(fFolder); }
    void Write(const char* inName, const std::string& inBytes)
    {
        std::ofstream out(fFolder / inName, std::ios::binary);
        out << inBytes;
    }
    std::string Path(const char* inName) const { return "\"" + (fFolder / inName).string() + "\""; }
    // The text with each inline picture as '*'.
    std::string Shown() const
    {
        std::string text = fDoc->GetPlainText(0, fDoc->GetLength()).ToStdString();
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 3, "\xEF\xBF\xBC") == 0) {
                out += '*';
                i += 2;
            } else {
                out += text[i] == '\r' ? '|' : text[i];
            }
        }
        return out;
    }
    std::pair<int32_t, int32_t> Bounds() const
    {
        int32_t start = 0, end = 0;
        fRange->GetBounds(start, end);
        return {start, end};
    }

    interp_test::Harness h;
    fs::path fFolder;
    std::string fPNG;
    VRefPtr<VDocText> fDoc;
    VRefPtr<IWriteIntf> fIntf;
    VRefPtr<IWriteIntf> fRange;
};

}   // namespace

// By mode: the picture replaces "world", goes before or after it, and the
// range follows the mode table; the document keeps the file's bytes.
TEST_F(WritePictureCommands, InsertPutsThePictureByMode)
{
    struct Case {
        const char* fMode;
        const char* fShown;
        std::pair<int32_t, int32_t> fBounds;
    };
    const Case cases[] = {
        {"0", "Hello *|", {6, 7}},   {"1", "Hello *world|", {6, 12}},   {"2", "Hello world*|", {6, 12}},
        {"0;1", "Hello *|", {7, 7}}, {"1;1", "Hello *world|", {7, 12}}, {"2;1", "Hello world*|", {6, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fMode);
        SetUp();
        ASSERT_EQ(h.Run("Document area insert picture(vRange;" + Path("dot.png") + ";" + c.fMode + ")"), 0);
        EXPECT_EQ(Shown(), c.fShown);
        EXPECT_EQ(Bounds(), c.fBounds);
        ASSERT_EQ(fDoc->GetPictureDataIDs().size(), 1u);
        EXPECT_EQ(*fDoc->GetPictureData(fDoc->GetPictureDataIDs().front()), fPNG);
    }
    // A picture value of the document's own picture, into the document.
    ASSERT_EQ(h.Run("Declare picture(vPic)\nvP:=Document area get text range(vDoc;12;13)\n"
                    "Document area get attributes(vP;\"image\";vPic)\n"
                    "Document area insert picture(vDoc;vPic;1)"),
              0);
    EXPECT_EQ(Shown(), "*Hello world*|");
    EXPECT_EQ(fDoc->GetInlineImages().size(), 2u);
}

// Refused pictures: the language's file error for a missing file, 59 for
// a folder, an empty path, an empty, damaged, cut or oversized picture, a
// value of another kind or a mode out of the table; nothing changes.
TEST_F(WritePictureCommands, RefusedPicturesChangeNothing)
{
    const std::string before = VDocHTMLParserSerializer::SerializeDocument(*fDoc).ToStdString();
    struct Case {
        std::string fArgs;
        bool fFileError;   // else language error 59
    };
    const Case cases[] = {
        {Path("missing.png") + ";0", true},
        {Path("folder.png") + ";0", false},
        {"\"\";0", false},
        {Path("empty.png") + ";0", false},
        {Path("garbage.png") + ";0", false},
        {Path("huge.png") + ";0", false},
        {Path("cut.png") + ";0", false},
        {"12;0", false},
        {Path("dot.png") + ";3", false},
        {Path("dot.png") + ";0;2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fArgs);
        const int error = h.Run("Document area insert picture(vRange;" + c.fArgs + ")");
        if (c.fFileError) {
            EXPECT_NE(error, 0);
            EXPECT_NE(error, picttest_LanguageError(59));
        } else {
            EXPECT_EQ(error, picttest_LanguageError(59));
        }
        EXPECT_EQ(VDocHTMLParserSerializer::SerializeDocument(*fDoc).ToStdString(), before);
    }
    EXPECT_EQ(h.Run("vPict:=Document area add picture(vDoc;" + Path("garbage.png") + ")"), picttest_LanguageError(59));
    EXPECT_TRUE(fDoc->GetFloatingImages().empty());
}

// An added picture is anchored to the page: an element with no range,
// which holds no table; its bytes are the document's.
TEST_F(WritePictureCommands, AddedPicturesAreAnchoredToThePage)
{
    ASSERT_EQ(
        h.Run("vPict:=Document area add picture(vDoc;" + Path("dot.png") + ")\nvNone:=Document area add picture(vDoc)"),
        0);
    ASSERT_EQ(fDoc->GetFloatingImages().size(), 2u);
    const auto& image = fDoc->GetFloatingImages().front();
    const auto anchor = image->GetProperties().find(kDOC_PROP_IMAGE_ANCHOR);
    ASSERT_NE(anchor, image->GetProperties().end());
    EXPECT_EQ(anchor->second.GetString().ToStdString(), "page");
    const auto source = image->GetProperties().find(kDOC_PROP_IMAGE_SOURCE);
    ASSERT_NE(source, image->GetProperties().end());
    EXPECT_EQ(*fDoc->GetPictureData(source->second.GetString()), fPNG);
    EXPECT_EQ(Shown(), "Hello world|");
    EXPECT_EQ(h.Run("vTables:=Document area get tables(vPict)"), picttest_LanguageError(59));
    EXPECT_EQ(h.Run("vPict:=Document area add picture(vRange;" + Path("dot.png") + ")"),
              int(ErrorNumber(VE_WRITE_NOT_A_DOCUMENT)));
}

// Each picture carries a text that stands for it: the file's name, or the
// type of a picture value's bytes; the stored form keeps it and reads it
// back, and the XHTML gives it as the picture's "alt".
TEST_F(WritePictureCommands, PicturesCarryTheirAlternativeText)
{
    ASSERT_EQ(h.Run("Document area insert picture(vRange;" + Path("dot.png") +
                    ";1)\n"
                    "Declare picture(vPic)\nvP:=Document area get text range(vDoc;7;8)\n"
                    "Document area get attributes(vP;\"image\";vPic)\n"
                    "Document area insert picture(vDoc;vPic;1)\n"
                    "vPict:=Document area add picture(vDoc;" +
                    Path("dot.png") +
                    ")\n"
                    "vEnd:=Document area get text range(vDoc;0;0)\n"
                    "vT:=Document area table insert(vEnd;2;0;1)\n"
                    "vRows:=Document area table append row(vT;vPic)"),
              0);
    std::vector<std::string> inline_;
    for (const auto& image : fDoc->GetInlineImages())
        inline_.push_back(image->GetAltText().ToStdString());
    EXPECT_EQ(inline_, (std::vector<std::string>{"dot.png", "image/png", "image/png"}));
    ASSERT_EQ(fDoc->GetFloatingImages().size(), 1u);
    EXPECT_EQ(fDoc->GetFloatingImages().front()->GetAltText().ToStdString(), "dot.png");

    const VString stored = VDocHTMLParserSerializer::SerializeDocument(*fDoc);
    EXPECT_NE(stored.ToStdString().find("alt=\"dot.png\""), std::string::npos) << stored.ToStdString();
    VRefPtr<VDocText> back(VDocHTMLParserSerializer::ParseDocument(stored), false);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetFloatingImages().size(), 1u);
    EXPECT_EQ(back->GetFloatingImages().front()->GetAltText().ToStdString(), "dot.png");
    ASSERT_EQ(back->GetInlineImages().size(), 3u);
    EXPECT_EQ(back->GetInlineImages().back()->GetAltText().ToStdString(), "image/png");
    // The HTML page a browser shows names the inline pictures the same way.
    const std::string page = VDocExport::ToHTML(*fDoc, nullptr, VString());
    EXPECT_NE(page.find("alt=\"dot.png\""), std::string::npos) << page.substr(0, 2000);
    EXPECT_NE(page.find("alt=\"image/png\""), std::string::npos);
}
