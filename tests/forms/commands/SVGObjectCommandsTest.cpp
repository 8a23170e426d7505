// The SVG commands on the picture objects of a running form: a change
// without the star reaches only the objects' rendering (the variable keeps
// its document), one with the star changes the variable and refreshes the
// objects; elements found under a point of an object; scrolling an object
// so that an element is in view, only in the truncated mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "pictures/VPictureCommands.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "soap/VXMLMgr.h"

using namespace ovak;

namespace {

const char* kSVGObjectsForm = R"({"width":400,"height":300,"pages":[null,{"objects":{
 "near":{"type":"input","dataSource":"vSvg","dataSourceTypeHint":"picture","pictureFormat":"truncatedTopLeft",
         "scrollbarHorizontal":"automatic","scrollbarVertical":"automatic","left":10,"top":10,"width":60,"height":50},
 "whole":{"type":"input","dataSource":"vSvg","dataSourceTypeHint":"picture","pictureFormat":"truncatedTopLeft",
         "left":100,"top":10,"width":120,"height":100},
 "scaled":{"type":"input","dataSource":"vOther","dataSourceTypeHint":"picture","pictureFormat":"scaled",
         "left":250,"top":10,"width":100,"height":80}
}}]})";

const char* kSVGObjectShapes = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
                               "<rect id=\"back\" x=\"0\" y=\"0\" width=\"100\" height=\"80\" fill=\"#ffffff\"/>"
                               "<rect id=\"red\" x=\"10\" y=\"10\" width=\"30\" height=\"20\" fill=\"#ff0000\"/>"
                               "<rect id=\"corner\" x=\"80\" y=\"65\" width=\"10\" height=\"10\" fill=\"#00ff00\"/>"
                               "</svg>";

class SVGObjectCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallFormRuntimeCommands();
        InstallFormRuntime();
        InstallPictureCommands();
        InstallXMLCommands();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / "svg-object-shapes.svg";
        std::ofstream(file) << kSVGObjectShapes;
        ASSERT_EQ(h.Run("Declare picture(vSvg)\nDeclare picture(vOther)\nRead picture document(\"" + file.string() +
                        "\";vSvg)\nvOther:=vSvg"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kSVGObjectsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Shapes"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
        fContext.Synchronize();
    }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    VFormObject_Picture& Object(const char* inName)
    {
        auto* object = dynamic_cast<VFormObject_Picture*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    // A pixel of the object as it draws itself (object coordinates).
    VColor Pixel(const char* inName, int inX, int inY)
    {
        VFormObject_Picture& object = Object(inName);
        const VRect view = object.GetViewRect(-1);
        VImageGraphicContext image(400, 300);
        object.DoPaint(image, false);
        return image.GetPixel(int(view.x) + inX, int(view.y) + inY);
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
};

TEST_F(SVGObjectCommands, WithoutTheStarOnlyTheObjectsRenderingChanges)
{
    ASSERT_EQ(Pixel("whole", 20, 20).GetRed(), 255);
    ASSERT_EQ(RunInForm("Svg set attribute(vSvg;\"red\";\"fill\";\"#0000ff\")\nvOK:=OK\n"
                        "Svg get attribute(*;\"whole\";\"red\";\"fill\";vShown)\n"
                        "Svg get attribute(vSvg;\"red\";\"fill\";vOwn)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("vShown"), "#0000ff");
    EXPECT_EQ(h.Text("vOwn"), "#ff0000");
    // Both objects showing the variable draw the change; the one showing
    // another variable does not.
    EXPECT_EQ(Pixel("whole", 20, 20).GetBlue(), 255);
    EXPECT_EQ(Pixel("near", 20, 20).GetBlue(), 255);
    EXPECT_EQ(Pixel("scaled", 20, 20).GetBlue(), 0);
    // A change by name reaches only that object, and keeps the earlier one.
    ASSERT_EQ(RunInForm("Svg set attribute(*;\"near\";\"red\";\"x\";\"50\")\n"
                        "Svg get attribute(*;\"near\";\"red\";\"fill\";vNear)\n"
                        "Svg get attribute(*;\"whole\";\"red\";\"x\";vWhole)"),
              0);
    EXPECT_EQ(h.Text("vNear"), "#0000ff");
    EXPECT_EQ(h.Text("vWhole"), "10");
    // The element is looked up where the object's rendering has it.
    ASSERT_EQ(RunInForm("vAt:=Svg find element id by coords(*;\"near\";55;15)\n"
                        "vThere:=Svg find element id by coords(*;\"whole\";55;15)"),
              0);
    EXPECT_EQ(h.Text("vAt"), "red");
    EXPECT_EQ(h.Text("vThere"), "back");
}

TEST_F(SVGObjectCommands, WithTheStarTheVariableChangesAndEveryObjectFollows)
{
    ASSERT_EQ(RunInForm("Svg set attribute(vSvg;\"red\";\"fill\";\"#0000ff\")\n"
                        "Svg set attribute(vSvg;\"red\";\"width\";\"5\";*)\nvOK:=OK\n"
                        "Svg get attribute(vSvg;\"red\";\"width\";vOwn)\n"
                        "Svg get attribute(*;\"whole\";\"red\";\"width\";vShown)\n"
                        "Svg get attribute(*;\"whole\";\"red\";\"fill\";vFill)"),
              0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("vOwn"), "5");
    EXPECT_EQ(h.Text("vShown"), "5");
    // The objects now show the variable's document afresh: the change made
    // only to their rendering before is gone.
    EXPECT_EQ(h.Text("vFill"), "#ff0000");
    EXPECT_EQ(Pixel("whole", 12, 20).GetRed(), 255);
    EXPECT_EQ(Pixel("whole", 30, 20).GetRed(), 255);
    EXPECT_EQ(Pixel("whole", 30, 20).GetGreen(), 255);   // white where the rectangle was
}

TEST_F(SVGObjectCommands, ScrollsAnObjectToAnElement)
{
    VPictureViewArea* area = Object("near").GetPictureViewArea();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->GetScrollPosition(), (VPoint{0, 0}));
    // The red rectangle is in view already: nothing moves.
    ASSERT_EQ(RunInForm("Svg ensure element visible(*;\"near\";\"red\";0)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(area->GetScrollPosition(), (VPoint{0, 0}));
    // The corner square is not: the view moves until it shows, margin
    // included.
    ASSERT_EQ(RunInForm("Svg ensure element visible(*;\"near\";\"corner\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 1);
    const VPoint scrolled = area->GetScrollPosition();
    const VRect frame = area->GetFrameRect();
    EXPECT_GT(scrolled.x, 0);
    EXPECT_GT(scrolled.y, 0);
    EXPECT_LE(80 - 4, scrolled.x + frame.width);
    EXPECT_GE(80 - 4, scrolled.x);
    EXPECT_GE(std::min(100.0, 90.0 + 4), scrolled.x + frame.width - 1);
    // A second call finds it in view and leaves the scroll as it is.
    ASSERT_EQ(RunInForm("Svg ensure element visible(*;\"near\";\"corner\")\nvOK:=OK"), 0);
    EXPECT_EQ(area->GetScrollPosition(), scrolled);
    // An element that is not there, and an object in another mode.
    ASSERT_EQ(RunInForm("Svg ensure element visible(*;\"near\";\"nothing\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    ASSERT_EQ(RunInForm("Svg ensure element visible(*;\"scaled\";\"red\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    // Outside a form the object form has nothing to work on.
    ASSERT_EQ(h.Run("Svg ensure element visible(*;\"near\";\"corner\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
}

}   // namespace
