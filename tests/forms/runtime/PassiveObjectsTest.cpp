// The passive objects of a running JSON form: the class built for each
// record, labels and group boxes whose references follow their variables
// at each synchronisation, a turned label, an opaque label's background,
// and a PNG of a sample form holding every kind of object.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/VFormObject_Shape.h"
#include "forms/objects/VFormObject_StaticText.h"
#include "forms/objects/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/support/GoldenImage.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

const char* kForm = R"({"width":320,"height":220,"pages":[{"objects":{}},{"objects":{
 "box":{"type":"rectangle","left":10,"top":10,"width":60,"height":40,"fill":"#FFFF00"},
 "round":{"type":"rectangle","borderRadius":8,"left":80,"top":10,"width":60,"height":40},
 "disc":{"type":"oval","left":150,"top":10,"width":40,"height":40,"fill":"#00FF00"},
 "rule":{"type":"line","left":200,"top":30,"width":100,"height":0,"strokeWidth":2},
 "label":{"type":"text","text":"Hi <vName>","left":10,"top":60,"width":120,"height":20},
 "opaque":{"type":"text","text":"Opaque","fill":"#0000FF","stroke":"#FFFFFF","left":140,"top":60,"width":80,"height":20},
 "turned":{"type":"text","text":"Up","textAngle":90,"left":290,"top":60,"width":20,"height":60},
 "group":{"type":"groupBox","text":"Group <vName>","left":10,"top":90,"width":200,"height":60},
 "ok":{"type":"button","text":"OK","left":20,"top":110,"width":70,"height":22},
 "check":{"type":"checkbox","text":"Check","left":100,"top":110,"width":80,"height":20},
 "radio":{"type":"radio","text":"Radio","left":20,"top":160,"width":80,"height":20},
 "entry":{"type":"input","left":110,"top":160,"width":90,"height":20},
 "bar":{"type":"progress","left":210,"top":160,"width":100,"height":16},
 "ruler":{"type":"ruler","left":210,"top":185,"width":100,"height":24},
 "tabs":{"type":"tab","labels":["One","Two"],"left":220,"top":90,"width":90,"height":60}
}}]})";

class PassiveObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vName:=\"Ann\""), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Sample"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    VFormObject_runtime& Object(const char* inName)
    {
        VFormObject_runtime* object = fContext.FindObjectByName(VString(inName));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

bool Contains(const std::vector<std::string>& inLines, const std::string& inPart)
{
    for (const std::string& line : inLines)
        if (line.find(inPart) != std::string::npos)
            return true;
    return false;
}

}   // namespace

TEST_F(PassiveObjects, EachRecordBuildsItsClass)
{
    EXPECT_EQ(typeid(Object("box")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("round")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("disc")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("rule")), typeid(VFormObject_Shape));
    EXPECT_EQ(typeid(Object("label")), typeid(VFormObject_StaticText));
    EXPECT_EQ(typeid(Object("group")), typeid(VFormObject_GroupBox));
    EXPECT_EQ(static_cast<VFormObject_Shape&>(Object("round")).GetUserType(), 33);
    EXPECT_EQ(static_cast<VFormObject_StaticText&>(Object("label")).GetUserType(), 1);
    EXPECT_EQ(static_cast<VFormObject_GroupBox&>(Object("group")).GetUserType(), 30);
}

// An object group draws only the frame of its appearance: nothing without
// one, nothing while hidden.
TEST_F(PassiveObjects, AnObjectGroupDrawsTheFrameOfItsAppearance)
{
    auto* group = new obj();
    initNewObjHandle(group);
    group->type = kObjType_ObjectGroup;
    group->name = VString("members");
    group->bounds = Rect{20, 10, 80, 110};
    obj** record = MakeObjHandle(group);
    ASSERT_NE(record, nullptr);
    {
        std::unique_ptr<VFormObject_runtime> object(InstantiatePassiveObject(&fContext, record, 1, nullptr));
        auto* drawn = dynamic_cast<VFormObject_ObjectGroup*>(object.get());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetUserType(), 21);
        const auto paint = [&] {
            VRecordingGraphicContext log;
            drawn->DoPaint(log, false);
            return log.GetLines();
        };
        EXPECT_FALSE(Contains(paint(), "rect")) << "no appearance";
        drawn->SetAppearance(1);
        const std::vector<std::string> framed = paint();
        EXPECT_TRUE(Contains(framed, "rect")) << ::testing::PrintToString(framed);
        (*record)->flags |= kObjFlag_Hidden;
        EXPECT_FALSE(Contains(paint(), "rect")) << "hidden";
    }
    DisposeObjHandle(record);
}

TEST_F(PassiveObjects, LabelsAndGroupBoxesFollowTheirVariables)
{
    VString title;
    Object("label").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Hi Ann");
    Object("group").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Group Ann");

    VRecordingGraphicContext log;
    static_cast<VFormObject_StaticText&>(Object("label")).DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "\"Hi Ann\"")) << log.GetLog();

    // A new value shows after the next synchronisation, in both objects.
    ASSERT_EQ(fHarness.Run("vName:=\"Bob\""), 0);
    fContext.Synchronize();
    Object("label").GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Hi Bob");
    log.ClearLog();
    static_cast<VFormObject_GroupBox&>(Object("group")).DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "\"Group Bob\"")) << log.GetLog();
}

TEST_F(PassiveObjects, OpaqueAndTurnedLabels)
{
    auto& opaque = static_cast<VFormObject_StaticText&>(Object("opaque"));
    VRecordingGraphicContext log;
    opaque.DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "fill-rect 140,60,80,20 color=#0000FFFF")) << log.GetLog();
    // A transparent label fills nothing.
    log.ClearLog();
    static_cast<VFormObject_StaticText&>(Object("label")).DoPaint(log, false);
    EXPECT_FALSE(Contains(log.GetLines(), "fill-rect")) << log.GetLog();

    auto& turned = static_cast<VFormObject_StaticText&>(Object("turned"));
    EXPECT_EQ(turned.GetTextAngle(), 90);
    log.ClearLog();
    turned.DoPaint(log, false);
    EXPECT_TRUE(Contains(log.GetLines(), "transform matrix=")) << log.GetLog();
    // The best size turns with the text; other angles are refused.
    int32_t width = 0, height = 0, flatWidth = 0, flatHeight = 0;
    turned.GetBestSize(width, height, 0);
    turned.SetTextAngle(45);
    EXPECT_EQ(turned.GetTextAngle(), 90);
    turned.SetTextAngle(0);
    turned.GetBestSize(flatWidth, flatHeight, 0);
    EXPECT_GT(flatWidth, 0);
    EXPECT_EQ(width, flatHeight);
    EXPECT_EQ(height, flatWidth);
}

TEST_F(PassiveObjects, SampleFormWithEveryKindDrawsToPNG)
{
    std::unique_ptr<VPicture> picture(fContext.TakeScreenshot());
    ASSERT_NE(picture, nullptr);
    const fs::path file = fs::path(testing::TempDir()) / "passive-sample-form.png";
    {
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(picture->GetDataPtr(), 1, picture->GetDataSize(), out), picture->GetDataSize());
        std::fclose(out);
    }
    ovak_test::GoldenImage shot(ovak_test::ReadGoldenPNG(file));
    ASSERT_TRUE(shot.Valid());
    EXPECT_EQ(shot.Width(), 320);
    EXPECT_EQ(shot.Height(), 220);
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    EXPECT_EQ(pixel(40, 30), 0xFFFF00u) << file;     // the filled rectangle
    EXPECT_EQ(pixel(170, 30), 0x00FF00u) << file;    // the oval's centre
    EXPECT_EQ(pixel(216, 77), 0x0000FFu) << file;    // the opaque label's background
    EXPECT_NE(pixel(250, 30), 0xECECECu) << file;    // the line
    EXPECT_NE(pixel(230, 165), 0xECECECu) << file;   // the progress indicator's track
}
