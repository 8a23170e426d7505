// The SVG commands as methods call them on picture values: the element at
// a point (and in a picture scaled by two), the elements in a rectangle,
// attributes read and changed with and without the star, binary values
// written as data URIs, a DOM document exported as a picture (and handed
// over with export type 2), and the picture's source file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "pictures/VPictureCommands.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "soap/VXMLMgr.h"
#include "values/datasources/VDataSources.h"

namespace {

namespace fs = std::filesystem;

const char* kSVGShapes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
    "<rect id=\"back\" x=\"0\" y=\"0\" width=\"100\" height=\"80\" fill=\"#ffffff\"/>"
    "<g id=\"group\">"
    "<rect id=\"red\" x=\"10\" y=\"10\" width=\"30\" height=\"20\" fill=\"#ff0000\"/>"
    "<circle id=\"blue\" cx=\"70\" cy=\"50\" r=\"10\" fill=\"#0000ff\"/>"
    "</g>"
    "<rect id=\"top\" x=\"60\" y=\"40\" width=\"30\" height=\"30\" fill=\"#00a000\" fill-opacity=\"0.5\"/>"
    "<image id=\"img\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
    "</svg>";

class SVGCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ovak::InstallPictureCommands();
        ovak::InstallXMLCommands();
    }

    void SetUp() override
    {
        fFolder = fs::temp_directory_path() / "svg-commands";
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        std::ofstream(fFolder / "shapes.svg") << kSVGShapes;
        ASSERT_EQ(Run("Read picture document(\"" + Path("shapes.svg") + "\";vSvg)"), 0);
        ASSERT_EQ(fHarness.Real("OK"), 1);
    }

    std::string Path(const std::string& inName) const { return (fFolder / inName).string(); }
    int Run(const std::string& inText) { return fHarness.Run(inText); }

    ovak::VPicture Picture(const std::string& inName)
    {
        VDataSource_variable source(&fHarness.Context(), 1, ovak::VString(inName.c_str()), 0);
        ovak::VValueSingle* value = nullptr;
        ovak::VPicture picture;
        if (source.GetVValue(value) == kDS_OK)
            if (const auto* held = dynamic_cast<const ovak::VPicture*>(value))
                picture = *held;
        delete value;
        return picture;
    }

    ovak::VColor PixelOf(const std::string& inName, int inX, int inY)
    {
        ovak::VRefPtr<ovak::VPictureData> data;
        if (ovak::VPictureData::CreateFromPicture(Picture(inName), data) != ovak::VE_OK)
            return {};
        ovak::VImageGraphicContext image(data->GetWidth(), data->GetHeight());
        data->Draw(image, data->GetBounds(), nullptr);
        return image.GetPixel(inX, inY);
    }

    fs::path fFolder;
    interp_test::Harness fHarness;
};

TEST_F(SVGCommands, FindsElementsByPointAndRectangle)
{
    struct Case {
        const char* call;
        const char* id;
        double ok;
    } cases[] = {
        {"vId:=Svg find element id by coords(vSvg;20;20)", "red", 1},
        {"vId:=Svg find element id by coords(vSvg;65;45)", "top", 1},
        {"vId:=Svg find element id by coords(vSvg;65;45;1)", "blue", 1},
        {"vId:=Svg find element id by coords(vSvg;500;500)", "", 1},
        // A picture that is no SVG: nothing asked, OK 0.
        {"vEmpty:=vSvg\nTransform picture(vEmpty;101)\nvId:=Svg find element id by coords(vEmpty;20;20)", "", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.call), 0) << c.call;
        EXPECT_EQ(fHarness.Text("vId"), c.id) << c.call;
        EXPECT_EQ(fHarness.Real("OK"), c.ok) << c.call;
    }

    // Scaled by two, the picture stays SVG and is searched in its scaled
    // space.
    ASSERT_EQ(Run("vBig:=vSvg\nTransform picture(vBig;1;2;2)\nvId:=Svg find element id by coords(vBig;130;90;1)\n"
                  "Picture attributes(vBig;vW;vH)"),
              0);
    EXPECT_EQ(fHarness.Text("vId"), "blue");
    EXPECT_EQ(fHarness.Real("vW"), 200);

    ASSERT_EQ(Run("Declare text array(aIds;3)\nvFound:=Svg find element ids by rectangle(vSvg;0;0;45;35;aIds)\n"
                  "vCount:=Array length(aIds)\nvFirst:=aIds{1}\nvLast:=aIds{vCount}"),
              0);
    EXPECT_TRUE(fHarness.Bool("vFound"));
    EXPECT_EQ(fHarness.Real("vCount"), 3);
    EXPECT_EQ(fHarness.Text("vFirst"), "back");
    EXPECT_EQ(fHarness.Text("vLast"), "red");
    // An empty rectangle empties the array, answers false and sets OK.
    ASSERT_EQ(Run("vFound:=Svg find element ids by rectangle(vSvg;10;10;0;0;aIds)\nvCount:=Array length(aIds)"), 0);
    EXPECT_FALSE(fHarness.Bool("vFound"));
    EXPECT_EQ(fHarness.Real("vCount"), 0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    // An array that is not of texts is refused.
    ASSERT_EQ(
        Run("Declare longint array(aNumbers;0)\nvFound:=Svg find element ids by rectangle(vSvg;0;0;45;35;aNumbers)"),
        0);
    EXPECT_FALSE(fHarness.Bool("vFound"));
    EXPECT_EQ(fHarness.Real("OK"), 0);
}

TEST_F(SVGCommands, SetsAttributesWithAndWithoutTheStar)
{
    // Without the star and without a form nothing shows the picture: the
    // variable keeps its document.
    ASSERT_EQ(Run("vCopy:=vSvg\nSvg set attribute(vSvg;\"red\";\"fill\";\"#0000ff\")\n"
                  "Svg get attribute(vSvg;\"red\";\"fill\";vFill)"),
              0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    EXPECT_EQ(fHarness.Text("vFill"), "#ff0000");
    EXPECT_TRUE(Picture("vSvg").SharesDataWith(Picture("vCopy")));

    // With the star the variable's document changes; a copy taken before
    // keeps the old one.
    ASSERT_EQ(Run("Svg set attribute(vSvg;\"red\";\"fill\";\"#0000ff\";\"x\";50;*)\n"
                  "Svg get attribute(vSvg;\"red\";\"fill\";vFill)\nSvg get attribute(vSvg;\"red\";\"x\";vX)\n"
                  "vNumber:=0\nSvg get attribute(vSvg;\"red\";\"x\";vNumber)"),
              0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    EXPECT_EQ(fHarness.Text("vFill"), "#0000ff");
    EXPECT_EQ(fHarness.Text("vX"), "50");
    EXPECT_EQ(fHarness.Real("vNumber"), 50);   // converted into the variable's kind
    ovak::VColor moved = PixelOf("vSvg", 55, 15), before = PixelOf("vCopy", 20, 20);
    EXPECT_EQ(moved.GetBlue(), 255);
    EXPECT_EQ(moved.GetRed(), 0);
    EXPECT_EQ(before.GetRed(), 255);
    ASSERT_EQ(Run("vId:=Svg find element id by coords(vSvg;55;15)"), 0);
    EXPECT_EQ(fHarness.Text("vId"), "red");

    // Failures change nothing: a parameter left over that is not the star,
    // an element that is not there, an attribute that is not there.
    struct Case {
        const char* call;
    } failures[] = {
        {"Svg set attribute(vSvg;\"red\";\"fill\";\"#00ff00\";\"x\")"},
        {"Svg set attribute(vSvg;\"nothing\";\"fill\";\"#00ff00\";*)"},
        {"Svg get attribute(vSvg;\"red\";\"stroke\";vFill)"},
    };
    for (const Case& c : failures) {
        ASSERT_EQ(Run(c.call), 0) << c.call;
        EXPECT_EQ(fHarness.Real("OK"), 0) << c.call;
    }
    ASSERT_EQ(Run("Svg get attribute(vSvg;\"red\";\"fill\";vFill)"), 0);
    EXPECT_EQ(fHarness.Text("vFill"), "#0000ff");
}

TEST_F(SVGCommands, WritesBinaryValuesAsDataURIs)
{
    // Whatever the process's XML options say, a picture goes as its own
    // bytes after the data URI header.
    ASSERT_EQ(Run("vSmall:=vSvg\nSvg set attribute(vSvg;\"img\";\"href\";vSmall;*)\n"
                  "Svg get attribute(vSvg;\"img\";\"href\";vHref)"),
              0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    const std::string href = fHarness.Text("vHref");
    EXPECT_EQ(href.rfind("data:;base64,", 0), 0u) << href.substr(0, 40);
    EXPECT_GT(href.size(), 100u);
}

TEST_F(SVGCommands, ExportsDOMDocumentsAsPictures)
{
    ASSERT_EQ(Run("vRef:=Parse xml document(\"" + Path("shapes.svg") +
                  "\")\nExport to picture(vRef;vOut)\nPicture attributes(vOut;vW;vH)\n"
                  "vId:=Svg find element id by coords(vOut;20;20)\nvName:=\"\"\nGet xml element name(vRef;vName)"),
              0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    EXPECT_EQ(fHarness.Real("vW"), 100);
    EXPECT_EQ(fHarness.Text("vId"), "red");
    EXPECT_EQ(fHarness.Text("vName"), "svg");   // type 1 leaves the reference valid

    // Type 2 hands the document over: the reference names nothing after.
    ASSERT_EQ(Run("vRef:=Parse xml document(\"" + Path("shapes.svg") +
                  "\")\nExport to picture(vRef;vOut2;2)\nPicture attributes(vOut2;vW;vH)"),
              0);
    EXPECT_EQ(fHarness.Real("OK"), 1);
    EXPECT_EQ(fHarness.Real("vW"), 100);
    EXPECT_NE(Run("vName:=\"\"\nGet xml element name(vRef;vName)"), 0);

    // A reference that names no document raises the XML error.
    EXPECT_EQ(Run("Export to picture(\"00000000000000000000000000000000\";vOut3)"), -9926);
    // A document that is no SVG gives no picture.
    std::ofstream(fFolder / "other.xml") << "<root><a/></root>";
    ASSERT_EQ(Run("vRef:=Parse xml document(\"" + Path("other.xml") + "\")\nExport to picture(vRef;vOut4)"), 0);
    EXPECT_EQ(fHarness.Real("OK"), 0);
}

TEST_F(SVGCommands, PicturesCarryTheirSourceFileName)
{
    ASSERT_EQ(
        Run("vName:=Get picture file name(vSvg)\nvCopy:=vSvg\nvCopyName:=Get picture file name(vCopy)\n"
            "Set picture file name(vCopy;\"other.svg\")\nvNew:=Get picture file name(vCopy)\n"
            "vOld:=Get picture file name(vSvg)\nDeclare picture(vNothing)\nvNone:=Get picture file name(vNothing)"),
        0);
    EXPECT_EQ(fHarness.Text("vName"), "shapes.svg");
    EXPECT_EQ(fHarness.Text("vCopyName"), "shapes.svg");
    EXPECT_EQ(fHarness.Text("vNew"), "other.svg");
    EXPECT_EQ(fHarness.Text("vOld"), "shapes.svg");
    EXPECT_EQ(fHarness.Text("vNone"), "");
}

}   // namespace
