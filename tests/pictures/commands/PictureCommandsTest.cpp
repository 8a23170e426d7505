// The picture commands as methods call them: picture files written in each
// format and read back, BLOBs and their codecs, transforms checked on the
// colours of fixed pixels, thumbnails and conversions, comparisons, the
// picture file test and the beep.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "pictures/VPictureCommands.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VSound.h"
#include "soap/VXMLMgr.h"
#include "values/datasources/VDataSources.h"

namespace {

namespace fs = std::filesystem;
using ovak::VColor;
using ovak::VPicture;
using ovak::VPictureData;
using ovak::VRect;
using ovak::VString;

const VColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kTransparent(0, 0, 0, 0);

class PictureCommands : public ::testing::Test {
protected:
    // Before the first harness builds its command table.
    static void SetUpTestSuite()
    {
        ovak::InstallPictureCommands();
        // The metadata blocks go through the XML commands' elements.
        ovak::InstallXMLCommands();
    }

    void SetUp() override
    {
        fFolder = fs::temp_directory_path() / "picture-commands";
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        // 8 x 6 in four quadrants: red, green above; blue, white below.
        ovak::VImageGraphicContext image(8, 6);
        const VColor colours[] = {kRed, kGreen, kBlue, kWhite};
        for (int q = 0; q < 4; ++q) {
            image.SetFillColor(colours[q]);
            image.FillRect(VRect{double(q % 2) * 4, double(q / 2) * 3, 4, 3});
        }
        ASSERT_TRUE(image.SaveAsPNG(fFolder / "quadrants.png"));
        ASSERT_EQ(Run("Read picture document(\"" + Path("quadrants.png") + "\";vQuadrants)"), 0);
        ASSERT_EQ(fHarness.Real("OK"), 1);
    }

    std::string Path(const std::string& inName) const { return (fFolder / inName).string(); }
    int Run(const std::string& inText) { return fHarness.Run(inText); }
    double Real(const std::string& inName) { return fHarness.Real(inName); }

    // The picture a variable holds (empty when it holds none).
    VPicture Picture(const std::string& inName)
    {
        VDataSource_variable source(&fHarness.Context(), 1, VString(inName.c_str()), 0);
        ovak::VValueSingle* value = nullptr;
        VPicture picture;
        if (source.GetVValue(value) == kDS_OK)
            if (const auto* held = dynamic_cast<const VPicture*>(value))
                picture = *held;
        delete value;
        return picture;
    }

    // The picture of a variable drawn at its size, to read its pixels.
    std::unique_ptr<ovak::VImageGraphicContext> Pixels(const std::string& inName)
    {
        ovak::VRefPtr<VPictureData> data;
        if (VPictureData::CreateFromPicture(Picture(inName), data) != ovak::VE_OK)
            return nullptr;
        auto image = std::make_unique<ovak::VImageGraphicContext>(data->GetWidth(), data->GetHeight());
        data->Draw(*image, data->GetBounds(), nullptr);
        return image;
    }

    std::pair<int, int> Size(const std::string& inName)
    {
        EXPECT_EQ(Run("Picture attributes(" + inName + ";vWidth;vHeight)"), 0);
        return {int(Real("vWidth")), int(Real("vHeight"))};
    }

    fs::path fFolder;
    interp_test::Harness fHarness;
};

// The MIME type that the file program, which knows nothing of our codecs,
// gives a file.
std::string MimeTypeOf(const fs::path& inFile)
{
    const std::string command = "file -b --mime-type '" + inFile.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    std::string type = read ? line : "";
    while (!type.empty() && (type.back() == '\n' || type.back() == '\r'))
        type.pop_back();
    return type;
}

std::vector<char> Bytes(const fs::path& inFile)
{
    std::ifstream in(inFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each bitmap format is written by its extension (or by an identifier for
// a file without one), is what the file program says, and reads back at
// the same size with Document set to the file.
TEST_F(PictureCommands, WrittenFilesReadBackInEachFormat)
{
    struct Case {
        const char* file;
        const char* codec;
        const char* mime;
    };
    const Case cases[] = {
        {"out.png", "", "image/png"},  {"out.jpg", "", "image/jpeg"},          {"out.gif", "", "image/gif"},
        {"out.tif", "", "image/tiff"}, {"no-extension", ".jpg", "image/jpeg"}, {"out.bmp", "image/png", "image/png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Path(c.file);
        ASSERT_EQ(Run("Write picture document(\"" + path + "\";vQuadrants;\"" + c.codec + "\")"), 0);
        EXPECT_EQ(Real("OK"), 1);
        EXPECT_EQ(fHarness.Text("Document"), path);
        EXPECT_EQ(MimeTypeOf(path), c.mime);
        ASSERT_EQ(Run("Read picture document(\"" + path + "\";vBack)"), 0);
        EXPECT_EQ(Real("OK"), 1);
        EXPECT_EQ(fHarness.Text("Document"), path);
        EXPECT_EQ(Size("vBack"), (std::pair<int, int>(8, 6)));
    }

    // An SVG picture writes its own text and reads back at its size.
    std::ofstream(fFolder / "shape.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'><rect width='30' height='20'/></svg>";
    ASSERT_EQ(Run("Read picture document(\"" + Path("shape.svg") +
                  "\";vShape)\n"
                  "Write picture document(\"" +
                  Path("copy.svg") +
                  "\";vShape)\nvWritten:=OK\n"
                  "Read picture document(\"" +
                  Path("copy.svg") + "\";vBack)"),
              0);
    EXPECT_EQ(Real("vWritten"), 1);
    EXPECT_EQ(Bytes(fFolder / "copy.svg"), Bytes(fFolder / "shape.svg"));
    EXPECT_EQ(Size("vBack"), (std::pair<int, int>(30, 20)));
}

// A failed export leaves OK 0, Document empty and the existing file as it
// was; reading a missing or damaged file gives an empty picture.
TEST_F(PictureCommands, FailedExportsKeepTheFileAndBadFilesGiveNoPicture)
{
    const std::string target = Path("keep.png");
    ASSERT_EQ(Run("Write picture document(\"" + target + "\";vQuadrants)"), 0);
    const std::vector<char> before = Bytes(target);
    ASSERT_FALSE(before.empty());
    for (const std::string& line : {"Write picture document(\"" + target + "\";vQuadrants;\"x-no/such-codec\")",
                                    "Write picture document(\"" + target + "\";vNothing)",
                                    "Write picture document(\"" + Path("missing/folder/a.png") + "\";vQuadrants)"}) {
        SCOPED_TRACE(line);
        ASSERT_EQ(Run("Declare picture(vNothing)\nDocument:=\"before\"\n" + line), 0);
        EXPECT_EQ(Real("OK"), 0);
        EXPECT_EQ(fHarness.Text("Document"), "");
        EXPECT_EQ(Bytes(target), before);
    }
    for (const char* name : {"none.png", "cut.png", "text.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run("Read picture document(\"" + Path(name) + "\";vBack)"), 0);
        EXPECT_EQ(Real("OK"), 0);
        EXPECT_TRUE(Picture("vBack").IsPictEmpty());
        // The damaged files are made after the missing one is tried.
        std::ofstream(fFolder / "cut.png", std::ios::binary).write(before.data(), std::streamsize(before.size() / 2));
        std::ofstream(fFolder / "text.png") << "not a picture";
    }
}

// PICTURE TO BLOB in the picture's own format keeps its bytes; BLOB TO
// PICTURE reads them back, keeps bytes of an unknown identifier as they are,
// and gives an empty picture for damaged bytes.
TEST_F(PictureCommands, BlobsKeepThePictureBytes)
{
    ASSERT_EQ(Run("Picture to blob with codec(vQuadrants;vBlob;\"\")\nvToBlob:=OK\n"
                  "Blob to picture(vBlob;vBack)\nvToPicture:=OK\n"
                  "vSize:=Picture size(vQuadrants)-Blob length(vBlob)"),
              0);
    EXPECT_EQ(Real("vToBlob"), 1);
    EXPECT_EQ(Real("vToPicture"), 1);
    EXPECT_EQ(Real("vSize"), 0);
    const VPicture source = Picture("vQuadrants"), back = Picture("vBack");
    ASSERT_EQ(back.GetDataSize(), source.GetDataSize());
    EXPECT_TRUE(std::equal(source.GetDataPtr(), source.GetDataPtr() + source.GetDataSize(), back.GetDataPtr()));

    // The older form writes GIF.
    ASSERT_EQ(Run("Picture to blob(vQuadrants;vGif)\nBlob to picture(vGif;vFromGif)\nvOK:=OK"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Picture("vFromGif").GetKindText().ToStdString(), "image/gif");

    // Unknown identifier: the bytes are kept and go back out unchanged.
    ASSERT_EQ(Run("Set blob length(vRaw;5;65)\nBlob to picture(vRaw;vKept;\"application/x-ours\")\nvKeptOK:=OK\n"
                  "Picture to blob with codec(vKept;vOut;\"\")\nvOutOK:=OK\nvOutLength:=Blob length(vOut)"),
              0);
    EXPECT_EQ(Real("vKeptOK"), 1);
    const VPicture kept = Picture("vKept");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.GetDataPtr()), kept.GetDataSize()), "AAAAA");
    EXPECT_EQ(kept.GetKindText().ToStdString(), "application/x-ours");
    EXPECT_EQ(Real("vOutOK"), 1);
    EXPECT_EQ(Real("vOutLength"), 5);

    // Damaged bytes give OK 0 and an empty picture; an empty BLOB leaves
    // the variable as it was.
    ASSERT_EQ(Run("Set blob length(vBlob;Blob length(vBlob)/2)\nvCut:=vQuadrants\nBlob to picture(vBlob;vCut)\n"
                  "vCutOK:=OK\nSet blob length(vEmpty;0)\nvKeep:=vQuadrants\nBlob to picture(vEmpty;vKeep)\n"
                  "vEmptyOK:=OK"),
              0);
    EXPECT_EQ(Real("vCutOK"), 0);
    EXPECT_TRUE(Picture("vCut").IsPictEmpty());
    EXPECT_EQ(Real("vEmptyOK"), 0);
    EXPECT_EQ(Picture("vKeep").GetDataSize(), source.GetDataSize());
}

// The native container takes a picture as the bytes it has: a BLOB in it
// wraps them under their kind and reads back with the same pixels (and a
// container goes out as it is), converting into it changes nothing, and a
// cut container gives no picture.
TEST_F(PictureCommands, NativeContainersHoldThePictureAsItIs)
{
    ASSERT_EQ(Run("Picture to blob with codec(vQuadrants;vBlob;\".8pct\")\nvToBlob:=OK\n"
                  "Blob to picture(vBlob;vBack)\nvToPicture:=OK\n"
                  "Picture to blob with codec(vBack;vAgain;\".8pct\")\n"
                  "vGrown:=Blob length(vAgain)-Blob length(vBlob)\n"
                  "vSame:=vQuadrants\nConvert picture(vSame;\".8pct\")\nvConvertOK:=OK\n"
                  "Picture to blob with codec(vBack;vPng;\".png\")\nBlob to picture(vPng;vFromPng)\nvPngOK:=OK"),
              0);
    EXPECT_EQ(Real("vToBlob"), 1);
    EXPECT_EQ(Real("vToPicture"), 1);
    EXPECT_EQ(Real("vGrown"), 0);
    EXPECT_EQ(Real("vConvertOK"), 1);
    EXPECT_EQ(Real("vPngOK"), 1);
    const VPicture source = Picture("vQuadrants"), back = Picture("vBack");
    EXPECT_EQ(back.GetKindText().ToStdString(), "image/x-8pct");
    ASSERT_GT(back.GetDataSize(), source.GetDataSize());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.GetDataPtr()), 4), "8PCT");
    EXPECT_TRUE(std::equal(source.GetDataPtr(), source.GetDataPtr() + source.GetDataSize(),
                           back.GetDataPtr() + (back.GetDataSize() - source.GetDataSize())))
        << "the picture's own bytes, unchanged";
    EXPECT_TRUE(Picture("vSame").SharesDataWith(source)) << "converting into the container changes nothing";
    for (const char* name : {"vBack", "vFromPng"}) {
        std::unique_ptr<ovak::VImageGraphicContext> pixels = Pixels(name);
        ASSERT_NE(pixels, nullptr) << name;
        EXPECT_EQ(pixels->GetPixel(1, 1), kRed) << name;
        EXPECT_EQ(pixels->GetPixel(6, 4), kWhite) << name;
    }

    ASSERT_EQ(Run("Set blob length(vBlob;Blob length(vBlob)-1)\nvCut:=vQuadrants\nBlob to picture(vBlob;vCut)\n"
                  "vCutOK:=OK"),
              0);
    EXPECT_EQ(Real("vCutOK"), 0);
    EXPECT_TRUE(Picture("vCut").IsPictEmpty());
}

// TRANSFORM PICTURE: flips, crop, grey and transparency seen on the colours
// of fixed pixels; an operator outside the table gives an empty picture.
TEST_F(PictureCommands, TransformsMoveThePixels)
{
    struct Case {
        const char* args;
        std::pair<int, int> size;
        // Colours at (1, 1) and at the last column of the first row.
        VColor topLeft, topRight;
    };
    const Case cases[] = {
        {"3", {8, 6}, kGreen, kRed},
        {"4", {8, 6}, kBlue, kWhite},
        {"100;5;2;10;10", {3, 4}, kGreen, kGreen},
        {"100;2;0;4;3", {4, 3}, kRed, kGreen},
        {"1;2;0.5", {16, 3}, kRed, kGreen},
        // A quarter turn clockwise: the bottom left quadrant comes to the
        // top left, the top left one to the top right.
        {"5;90", {6, 8}, kBlue, kRed},
        {"5;-90", {6, 8}, kGreen, kWhite},
        // A shear along x: the first row stays, the rest slides right.
        {"9;1;0", {14, 6}, kRed, kTransparent},
        // A matrix: twice as wide, moved 2 to the right (the margin stays).
        {"1969;2;0;0;1;2;0", {18, 6}, kTransparent, kGreen},
        {"1969;0;1;1;0;0;0", {6, 8}, kRed, kBlue},   // x and y swapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ASSERT_EQ(Run(std::string("vPic:=vQuadrants\nTransform picture(vPic;") + c.args + ")"), 0);
        EXPECT_EQ(Size("vPic"), c.size);
        std::unique_ptr<ovak::VImageGraphicContext> pixels = Pixels("vPic");
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->GetPixel(1, 0), c.topLeft);
        EXPECT_EQ(pixels->GetPixel(c.size.first - 1, 0), c.topRight);
    }

    ASSERT_EQ(Run("vGrey:=vQuadrants\nTransform picture(vGrey;101)\n"
                  "vClear:=vQuadrants\nTransform picture(vClear;102)\n"
                  "vBlueClear:=vQuadrants\nTransform picture(vBlueClear;102;255)"),
              0);
    std::unique_ptr<ovak::VImageGraphicContext> grey = Pixels("vGrey");
    ASSERT_NE(grey, nullptr);
    const VColor red = grey->GetPixel(1, 1);
    EXPECT_EQ(red.GetRed(), red.GetGreen());
    EXPECT_EQ(red.GetGreen(), red.GetBlue());
    EXPECT_NEAR(red.GetRed(), 76, 1) << "the luminance of red";
    EXPECT_EQ(grey->GetPixel(6, 4), kWhite);
    std::unique_ptr<ovak::VImageGraphicContext> clear = Pixels("vClear"), blueClear = Pixels("vBlueClear");
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(blueClear, nullptr);
    EXPECT_EQ(clear->GetPixel(6, 4).GetAlpha(), 0) << "white is made transparent";
    EXPECT_EQ(clear->GetPixel(1, 4), kBlue);
    EXPECT_EQ(blueClear->GetPixel(1, 4).GetAlpha(), 0);
    EXPECT_EQ(blueClear->GetPixel(6, 4), kWhite);

    // Blending: the low byte of the whole part as an opacity, at most 100.
    struct Blend {
        const char* value;
        int alpha;
    } blends[] = {{"50", 128}, {"150", 255}, {"256", 0}, {"100.9", 255}};
    for (const Blend& b : blends) {
        SCOPED_TRACE(b.value);
        ASSERT_EQ(Run(std::string("vPic:=vQuadrants\nTransform picture(vPic;1972;") + b.value + ")"), 0);
        EXPECT_EQ(Size("vPic"), (std::pair<int, int>{8, 6}));
        std::unique_ptr<ovak::VImageGraphicContext> pixels = Pixels("vPic");
        ASSERT_NE(pixels, nullptr);
        EXPECT_NEAR(pixels->GetPixel(1, 1).GetAlpha(), b.alpha, 1);
    }

    for (const char* args : {"7", "100;-1;0;2;2", "100;1;1;2", "1969;0;0;0;0;0;0"}) {
        SCOPED_TRACE(args);
        ASSERT_EQ(Run(std::string("vPic:=vQuadrants\nTransform picture(vPic;") + args + ")"), 0);
        EXPECT_TRUE(Picture("vPic").IsPictEmpty());
    }
}

// Thumbnails take their size (48 by default), conversions their format
// (an unknown one changes nothing), and combinations place both pictures.
TEST_F(PictureCommands, ThumbnailsConversionsAndCombinations)
{
    ASSERT_EQ(
        Run("Create thumbnail(vQuadrants;vSmall;20;10)\nCreate thumbnail(vQuadrants;vDefault)\n"
            "vJpeg:=vQuadrants\nConvert picture(vJpeg;\".jpg\";0.8)\nvJpegOK:=OK\n"
            "vSame:=vQuadrants\nConvert picture(vSame;\"x-no/such-codec\")\nvSameOK:=OK\n"
            "Declare text array(aFormats;0)\nGet picture formats(vJpeg;aFormats)\n"
            "vFormats:=Array length(aFormats)\nvFormat:=aFormats{1}\n"
            "Combine pictures(vSide;vQuadrants;1;vSmall)\nCombine pictures(vOver;vQuadrants;3;vSmall;10;0)"),
        0);
    EXPECT_EQ(Size("vSmall"), (std::pair<int, int>(20, 10)));
    EXPECT_EQ(Size("vDefault"), (std::pair<int, int>(48, 48)));
    std::unique_ptr<ovak::VImageGraphicContext> thumbnail = Pixels("vDefault");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetPixel(0, 0), kWhite) << "centred on an opaque white ground";
    EXPECT_EQ(Real("vJpegOK"), 1);
    EXPECT_EQ(Picture("vJpeg").GetKindText().ToStdString(), "image/jpeg");
    EXPECT_EQ(Real("vSameOK"), 0);
    EXPECT_EQ(Picture("vSame").GetDataSize(), Picture("vQuadrants").GetDataSize());
    EXPECT_EQ(Real("vFormats"), 1);
    EXPECT_EQ(fHarness.Text("vFormat"), ".jpg");
    EXPECT_EQ(Size("vSide"), (std::pair<int, int>(28, 10)));
    EXPECT_EQ(Size("vOver"), (std::pair<int, int>(30, 10)));
}

// Equal pictures compares pixels and gives the mask of the differences.
TEST_F(PictureCommands, EqualPicturesGivesTheMask)
{
    ASSERT_EQ(Run("Declare picture(vEmpty)\nvCopy:=vQuadrants\nConvert picture(vCopy;\".gif\")\n"
                  "vEqual:=Equal pictures(vQuadrants;vCopy;vMask)\nvEqualOK:=OK\n"
                  "vFlipped:=vQuadrants\nTransform picture(vFlipped;3)\n"
                  "vDiffer:=Equal pictures(vQuadrants;vFlipped;vDiffMask)\n"
                  "vNone:=Equal pictures(vQuadrants;vEmpty;vUntouched)\nvNoneOK:=OK"),
              0);
    EXPECT_TRUE(fHarness.Bool("vEqual")) << "the same pixels in another format";
    EXPECT_EQ(Real("vEqualOK"), 1);
    EXPECT_FALSE(fHarness.Bool("vDiffer"));
    std::unique_ptr<ovak::VImageGraphicContext> mask = Pixels("vDiffMask");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetPixel(1, 1), VColor(0, 0, 0));
    EXPECT_FALSE(fHarness.Bool("vNone"));
    EXPECT_EQ(Real("vNoneOK"), 0);
}

// A picture file is known by its bytes, or with the star by its extension.
TEST_F(PictureCommands, PictureFilesAreKnownByTheirBytesOrExtension)
{
    std::ofstream(fFolder / "text.png") << "not a picture";
    std::ofstream(fFolder / "picture.dat", std::ios::binary) << std::ifstream(fFolder / "quadrants.png").rdbuf();
    struct Case {
        std::string call;
        bool known;
    };
    const Case cases[] = {
        {"Is picture file(\"" + Path("quadrants.png") + "\")", true},
        {"Is picture file(\"" + Path("picture.dat") + "\")", true},
        {"Is picture file(\"" + Path("text.png") + "\")", false},
        {"Is picture file(\"" + Path("text.png") + "\";*)", true},
        {"Is picture file(\"" + Path("missing.png") + "\")", false},
        {"Is picture file(\"\")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run("vKnown:=" + c.call), 0);
        EXPECT_EQ(fHarness.Bool("vKnown"), c.known);
    }
}

// The beep sounds once for a count of 1 or more and not at all below.
TEST_F(PictureCommands, BeepCountsBelowOneAreSilent)
{
    const std::pair<const char*, size_t> cases[] = {
        {"Sound beep", 1}, {"Sound beep(3)", 1}, {"Sound beep(0)", 0}, {"Sound beep(-2)", 0}};
    for (const auto& [line, beeps] : cases) {
        SCOPED_TRACE(line);
        ovak::VSound::ResetRecords();
        ASSERT_EQ(Run(line), 0);
        EXPECT_EQ(ovak::VSound::GetPlayed().size(), beeps);
    }
}

}   // namespace

// Metadata keys written by SET PICTURE METADATA read back by GET PICTURE
// METADATA, as texts and arrays, by key and as a whole block through an XML
// element; a missing key leaves its variable and makes OK 0 without
// stopping; an unknown block fails quietly, an element reference that names
// nothing raises the XML error.
TEST_F(PictureCommands, MetadataKeysAndBlocksRoundTrip)
{
    ASSERT_EQ(Run("vJpeg:=vQuadrants\nConvert picture(vJpeg;\".jpg\")\n"
                  "Declare text array(aWords;2)\naWords{1}:=\"sea\"\naWords{2}:=\"sun\"\n"
                  "Set picture meta(vJpeg;\"EXIF/DateTimeOriginal\";\"2024:05:06 07:08:09\";\"IPTC/Keywords\";aWords)\n"
                  "vSetOK:=OK\nDeclare text array(aBack;0)\nvArtist:=\"before\"\n"
                  "Get picture meta(vJpeg;\"EXIF/DateTimeOriginal\";vDate;\"IPTC/Keywords\";aBack)\nvGetOK:=OK\n"
                  "Get picture meta(vJpeg;\"exif/Artist\";vArtist;\"EXIF/DateTimeOriginal\";vDate2)\n"
                  "vMissingOK:=OK"),
              0);
    EXPECT_EQ(Real("vSetOK"), 1);
    EXPECT_EQ(Real("vGetOK"), 1);
    EXPECT_EQ(fHarness.Text("vDate"), "2024:05:06 07:08:09");
    ASSERT_EQ(Run("vWords:=Array length(aBack)\nvWord:=aBack{2}"), 0);
    EXPECT_EQ(Real("vWords"), 2);
    EXPECT_EQ(fHarness.Text("vWord"), "sun");
    EXPECT_EQ(Real("vMissingOK"), 0);
    EXPECT_EQ(fHarness.Text("vArtist"), "before");
    EXPECT_EQ(fHarness.Text("vDate2"), "2024:05:06 07:08:09") << "the pair after a missing key is still read";
    EXPECT_EQ(Size("vJpeg"), (std::pair<int, int>(8, 6)));

    // Arrays of numbers give their values as texts and take them back; a
    // value that is no whole number does not go into an integer array, and
    // an array of Booleans gives no values.
    ASSERT_EQ(Run("Declare real array(aNumbers;2)\naNumbers{1}:=1.5\naNumbers{2}:=3\n"
                  "Set picture meta(vJpeg;\"IPTC/Keywords\";aNumbers)\nvNumbersOK:=OK\n"
                  "Declare real array(aReals;0)\nDeclare text array(aTexts;0)\n"
                  "Get picture meta(vJpeg;\"IPTC/Keywords\";aReals;\"IPTC/Keywords\";aTexts)\n"
                  "vSum:=aReals{1}+aReals{2}\nvSecond:=aTexts{2}"),
              0);
    EXPECT_EQ(Real("vNumbersOK"), 1);
    EXPECT_EQ(Real("vSum"), 4.5);
    EXPECT_EQ(fHarness.Text("vSecond"), "3");
    EXPECT_NE(Run("Declare integer array(aWhole;0)\nGet picture meta(vJpeg;\"IPTC/Keywords\";aWhole)"), 0);
    EXPECT_NE(Run("Declare boolean array(aFlags;1)\nSet picture meta(vJpeg;\"IPTC/Keywords\";aFlags)"), 0);

    // A whole block through an element, both ways.
    ASSERT_EQ(Run("vIn:=Create xml ref(\"EXIF\")\nSet xml attribute(vIn;\"UserComment\";\"hello\")\n"
                  "Set picture meta(vJpeg;\"EXIF\";vIn)\nvBlockOK:=OK\n"
                  "vOut:=Create xml ref(\"EXIF\")\nGet picture meta(vJpeg;\"EXIF\";vOut)\nvOutOK:=OK\n"
                  "Get xml attribute by name(vOut;\"UserComment\";vComment)"),
              0);
    EXPECT_EQ(Real("vBlockOK"), 1);
    EXPECT_EQ(Real("vOutOK"), 1);
    EXPECT_NE(fHarness.Text("vComment").find("hello"), std::string::npos) << fHarness.Text("vComment");

    // Failures: an unknown block, a picture without metadata, a reference
    // that names no element.
    const size_t size = Picture("vJpeg").GetDataSize();
    ASSERT_EQ(Run("Set picture meta(vJpeg;\"NOPE/Key\";\"x\")\nvUnknownOK:=OK\n"
                  "Get picture meta(vQuadrants;\"EXIF/DateTimeOriginal\";vNone)\nvNoMetaOK:=OK"),
              0);
    EXPECT_EQ(Real("vUnknownOK"), 0);
    EXPECT_EQ(Picture("vJpeg").GetDataSize(), size) << "a failed write leaves the picture";
    EXPECT_EQ(Real("vNoMetaOK"), 0);
    EXPECT_NE(Run("Set picture meta(vJpeg;\"EXIF\";\"not a reference\")"), 0);
}

// A path of three parts reads and writes one part of a structured key:
// the bits of the flash, the degrees, minutes and seconds of a latitude;
// the other parts keep what the picture had. A fourth part is not used.
// An array for such a path is a language error; an unknown sub-key fails
// quietly, leaving the picture as it was.
TEST_F(PictureCommands, MetadataSubKeysReadAndWritePartsOfAKey)
{
    ASSERT_EQ(Run("vJpeg:=vQuadrants\nConvert picture(vJpeg;\".jpg\")\n"
                  "Set picture meta(vJpeg;\"EXIF/Flash\";\"64\";\"GPS/GPSLatitude\";\"1/1 2/1 3/1\")\n"
                  "Set picture meta(vJpeg;\"EXIF/Flash/Fired\";True;\"EXIF/Flash/Mode/ignored\";2;"
                  "\"GPS/GPSLatitude/Minutes\";24;\"GPS/GPSLatitude/Seconds\";12.5)\nvSetOK:=OK\n"
                  "vFired:=False\nvMode:=0\nvSeconds:=0\nvRedEye:=False\n"
                  "Get picture meta(vJpeg;\"EXIF/Flash\";vFlash;\"exif/Flash/fired\";vFired;\"EXIF/Flash/Mode\";vMode;"
                  "\"EXIF/Flash/RedEyeReduction\";vRedEye;\"GPS/GPSLatitude/Seconds/x\";vSeconds;"
                  "\"GPS/GPSLatitude\";vLatitude)\nvGetOK:=OK\n"
                  "If (vFired)\nvFiredN:=1\nElse\nvFiredN:=0\nEnd if\n"
                  "If (vRedEye)\nvRedEyeN:=1\nElse\nvRedEyeN:=0\nEnd if"),
              0);
    EXPECT_EQ(Real("vSetOK"), 1);
    EXPECT_EQ(Real("vGetOK"), 1);
    EXPECT_EQ(fHarness.Text("vFlash"), "81") << "64 kept, fired (1) and mode 2 (16) added";
    EXPECT_EQ(Real("vFiredN"), 1);
    EXPECT_EQ(Real("vRedEyeN"), 1) << "the bit the picture had";
    EXPECT_EQ(Real("vMode"), 2);
    EXPECT_EQ(Real("vSeconds"), 12.5);
    EXPECT_EQ(fHarness.Text("vLatitude"), "1/1 24/1 125/10");

    const size_t size = Picture("vJpeg").GetDataSize();
    ASSERT_EQ(Run("Set picture meta(vJpeg;\"EXIF/Flash/Nope\";1)\nvNopeOK:=OK\n"
                  "Set picture meta(vJpeg;\"EXIF/Flash/Mode\";7)\nvRangeOK:=OK\n"
                  "vKept:=\"kept\"\nGet picture meta(vJpeg;\"EXIF/DateTimeOriginal/Year\";vKept)\nvNoPartOK:=OK"),
              0);
    EXPECT_EQ(Real("vNopeOK"), 0);
    EXPECT_EQ(Real("vRangeOK"), 0) << "the mode takes two bits";
    EXPECT_EQ(Picture("vJpeg").GetDataSize(), size);
    EXPECT_EQ(Real("vNoPartOK"), 0);
    EXPECT_EQ(fHarness.Text("vKept"), "kept");
    EXPECT_NE(Run("Declare text array(aParts;1)\nSet picture meta(vJpeg;\"EXIF/Flash/Fired\";aParts)"), 0);
    EXPECT_NE(Run("Declare text array(aParts;1)\nGet picture meta(vJpeg;\"EXIF/Flash/Fired\";aParts)"), 0);
}

// The exiv2 program, which shares nothing with our code but the library,
// sees what SET PICTURE METADATA wrote into a file.
TEST_F(PictureCommands, MetadataWrittenIsSeenByExiv2)
{
    if (std::system("command -v exiv2 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the exiv2 program is not installed (scripts/install-deps.sh installs it)";
    const std::string path = Path("meta.jpg");
    ASSERT_EQ(Run("vJpeg:=vQuadrants\nConvert picture(vJpeg;\".jpg\")\n"
                  "Set picture meta(vJpeg;\"EXIF/DateTimeOriginal\";\"2023:01:02 03:04:05\")\n"
                  "Write picture document(\"" +
                  path + "\";vJpeg)"),
              0);
    const std::string command = "exiv2 -pa '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        output += line;
    ::pclose(pipe);
    EXPECT_NE(output.find("Exif.Photo.DateTimeOriginal"), std::string::npos) << output;
    EXPECT_NE(output.find("2023:01:02 03:04:05"), std::string::npos) << output;
}

// Each page of a PDF becomes a PNG picture of its size, in page order; a
// picture that is no PDF leaves the array as it was.
TEST_F(PictureCommands, PDFPagesBecomePNGPictures)
{
    const fs::path pdf = fFolder / "three.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 60, 40);
    cairo_t* cr = cairo_create(surface);
    const double shades[] = {0, 0.5, 1};
    for (double shade : shades) {
        cairo_set_source_rgb(cr, shade, 0, 0);
        cairo_rectangle(cr, 0, 0, 30, 40);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    ASSERT_EQ(Run("Read picture document(\"" + pdf.string() +
                  "\";vPDF)\nDeclare picture array(aPages;0)\n"
                  "_8Z_PDFTOPNG(vPDF;aPages)\nvCount:=Array length(aPages)\nvSecond:=aPages{2}\n"
                  "Declare picture array(aKept;1)\n_8Z_PDFTOPNG(vQuadrants;aKept)\nvKept:=Array length(aKept)"),
              0);
    EXPECT_EQ(Real("vCount"), 3);
    EXPECT_EQ(Picture("vSecond").GetKindText().ToStdString(), "image/png");
    EXPECT_EQ(Size("vSecond"), (std::pair<int, int>(60, 40)));
    std::unique_ptr<ovak::VImageGraphicContext> second = Pixels("vSecond");
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->GetPixel(10, 10).GetRed(), 128, 2);
    EXPECT_EQ(second->GetPixel(50, 10), kWhite) << "a page is drawn on white";
    EXPECT_EQ(Real("vKept"), 1);
}

// The codec list gives, by default, the formats a picture can be written
// in, with the star every format, and the names beside the identifiers.
TEST_F(PictureCommands, CodecListsNameTheFormats)
{
    ASSERT_EQ(Run("Declare text array(aIDs;0)\nDeclare text array(aNames;0)\nGet exporter id list(aIDs;aNames)\n"
                  "vPNG:=Find in array(aIDs;\".png\")\nvPDF:=Find in array(aIDs;\".pdf\")\nvName:=aNames{vPNG}\n"
                  "vCounts:=Array length(aIDs)-Array length(aNames)\n"
                  "Declare text array(aAll;0)\nGet exporter id list(aAll;*)\nvAllPDF:=Find in array(aAll;\".pdf\")"),
              0);
    EXPECT_GT(Real("vPNG"), 0);
    EXPECT_EQ(Real("vPDF"), -1) << "no picture is written as PDF";
    EXPECT_EQ(fHarness.Text("vName"), "PNG");
    EXPECT_EQ(Real("vCounts"), 0);
    EXPECT_GT(Real("vAllPDF"), 0);
}
