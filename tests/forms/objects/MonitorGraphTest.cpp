// The administration window's graph object: built for "!mogr" plug-in
// areas only, the style reaching its document when the page opens, the
// click running the object's click cycle alone, and its curves drawn
// through cairo (pixels of a PNG) and read back from the recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/framed/VFormObject_MonitorGraph.h"
#include "forms/records/VFormRecords.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class GraphEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    bool CallCycle(int32_t inEvent, VFormObject*, bool, int32_t* outResult) override
    {
        fEvents.push_back(inEvent);
        if (outResult != nullptr)
            *outResult = 0;
        return true;
    }
    std::vector<int32_t> fEvents;
};

class GraphForm : public VFormContext {
public:
    saisierec* GetZ() const override { return const_cast<GraphEntry*>(&fEntry); }
    GraphEntry fEntry;
};

class MonitorGraphTest : public ::testing::Test {
protected:
    ~MonitorGraphTest() override
    {
        fObjects.clear();
        for (obj** r : fRecords)
            DisposeObjHandle(r);
    }
    VFormObject_runtime* Make(const char* inKind, uint8_t inType = kObjType_PluginArea24)
    {
        obj** r = newpcplugin();
        (*r)->type = inType;
        (*r)->bounds = Rect{10, 20, 110, 220};   // 200 wide, 100 high at (20, 10)
        (*r)->name = VString("Moni_MainGraph");
        reinterpret_cast<pcplugin*>(*r)->areaKind = VString(inKind);
        fRecords.push_back(r);
        fObjects.emplace_back(InstantiatePassiveObject(&fForm, r, 1, nullptr));
        return fObjects.back().get();
    }
    VFormObject_MonitorGraph& MakeGraph()
    {
        auto* graph = dynamic_cast<VFormObject_MonitorGraph*>(Make("!mogr"));
        EXPECT_NE(graph, nullptr);
        return *graph;
    }

    GraphForm fForm;
    std::vector<obj**> fRecords;
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

std::vector<VMonitorGraphDocument::Point> Ramp(uint32_t inStart, int inCount, uint32_t inStep, double inFrom,
                                               double inBy)
{
    std::vector<VMonitorGraphDocument::Point> points;
    for (int i = 0; i < inCount; ++i)
        points.push_back({inStart + uint32_t(i) * inStep, inFrom + inBy * i});
    return points;
}

}   // namespace

TEST_F(MonitorGraphTest, OnlyTheGraphKindBuildsTheGraphObject)
{
    EXPECT_NE(dynamic_cast<VFormObject_MonitorGraph*>(Make("!mogr")), nullptr);
    EXPECT_NE(dynamic_cast<VFormObject_MonitorGraph*>(Make("!mogr", kObjType_PluginArea)), nullptr);
    EXPECT_EQ(dynamic_cast<VFormObject_MonitorGraph*>(Make("!mogr2")), nullptr);
    EXPECT_EQ(dynamic_cast<VFormObject_MonitorGraph*>(Make("!webv")), nullptr);
}

TEST_F(MonitorGraphTest, TheStyleReachesTheDocumentWhenThePageOpens)
{
    VFormObject_MonitorGraph& graph = MakeGraph();
    EXPECT_EQ(graph.GetGraphDocument(), nullptr);   // no document before the form is loaded
    graph.FormLoaded(false);
    ASSERT_NE(graph.GetGraphDocument(), nullptr);

    // A style never set passes none: the document keeps what it had.
    graph.GetGraphDocument()->SetStyle(7);
    graph.PageOpened(1);
    EXPECT_EQ(graph.GetGraphDocument()->GetStyle(), 7);

    graph.SetStyle(2);
    EXPECT_EQ(graph.GetGraphDocument()->GetStyle(), 7);   // not before the page opens
    graph.PageOpened(1);
    EXPECT_EQ(graph.GetGraphDocument()->GetStyle(), 2);
}

TEST_F(MonitorGraphTest, AClickRunsTheClickCycleOnly)
{
    VFormObject_MonitorGraph& graph = MakeGraph();
    graph.FormLoaded(false);
    fForm.fEntry.fEvents.clear();
    IFormPluginArea& area = graph;
    area.DoMouseDown(VMouseEvent(kEventSub_MouseDown, VWindow(), 0, VPoint{50, 50}, 0));
    EXPECT_EQ(fForm.fEntry.fEvents, std::vector<int32_t>{4});
    area.DoMouseUp(VMouseEvent(kEventSub_MouseUp, VWindow(), 0, VPoint{50, 50}, 0));
    area.DoIdle();
    EXPECT_EQ(fForm.fEntry.fEvents.size(), 1u);
}

TEST_F(MonitorGraphTest, CurvesAreDrawnWithinTheirLimitsAndTimeSpan)
{
    VFormObject_MonitorGraph& graph = MakeGraph();
    graph.FormLoaded(false);
    VMonitorGraphDocument& doc = *graph.GetGraphDocument();
    // A flat curve at the maximum of 0..100 over the last 10 s, older
    // points outside the span dropped, a wrapped millisecond count.
    std::vector<VMonitorGraphDocument::Point> points = Ramp(0xFFFFF000u, 30, 1000, 100, 0);
    doc.SetCurveValues(points, VString("%"), 10000, 0, 0, 100);
    doc.SetCurveLabel(0, VString("CPU"));

    VRecordingGraphicContext rec;
    graph.DoPaint(rec, false);
    const std::string log = rec.GetLog();
    // One path for the curve; the label with its value and unit.
    EXPECT_NE(log.find("frame-path"), std::string::npos) << log;
    EXPECT_EQ(log.find("fill-path"), std::string::npos) << log;   // lines only outside mode 3
    EXPECT_NE(log.find("CPU: 100 %"), std::string::npos) << log;

    doc.SetDisplayMode(3);
    rec.ClearLog();
    graph.DoPaint(rec, false);
    EXPECT_NE(rec.GetLog().find("fill-path"), std::string::npos);

    // In pixels: the top of the plot is painted in the curve's colour on
    // the right (the newest point), and the left of a 10 s span over 29 s
    // of points stays white below the curve.
    VImageGraphicContext image(240, 130);
    doc.SetDisplayMode(0);
    graph.DoPaint(image, false);
    // The plot starts under the legend line (14 points); the curve at the
    // maximum runs along its top edge.
    int darkest = 255;
    for (int y = 10 + 14 - 2; y <= 10 + 14 + 2; ++y)
        darkest = std::min<int>(darkest, image.GetPixel(210, y).GetRed());
    EXPECT_LT(darkest, 200) << "the curve at the maximum";
    const VColor low = image.GetPixel(30, 100);
    EXPECT_EQ(low.GetRed(), 255);
    std::vector<uint8_t> png;
    ASSERT_TRUE(image.GetPNGBytes(png));
    EXPECT_GT(png.size(), 8u);
}

TEST_F(MonitorGraphTest, TheCurvesToShowChooseAndOrderTheLegend)
{
    VMonitorGraphDocument doc;
    doc.SetStyle(2);
    for (int32_t id : {5, 9, 12})
        doc.SetCurveValues(Ramp(1000, 5, 1000, id, 1), VString(), 0, id, 0, -1);
    doc.SetCurveLabel(9, VString("Proc nine"));
    doc.SetCurveLabel(12, VString("Proc twelve"));
    EXPECT_EQ(doc.GetDrawnCurves(), (std::vector<int32_t>{5, 9, 12}));   // no list: all of them
    doc.SetCurvesToShow({12, 77, 9, 12});                                // unknown and repeated IDs are skipped
    EXPECT_EQ(doc.GetDrawnCurves(), (std::vector<int32_t>{12, 9}));

    VRecordingGraphicContext rec;
    doc.Draw(rec, VRect{0, 0, 300, 120});
    const std::string log = rec.GetLog();
    const size_t twelve = log.find("Proc twelve"), nine = log.find("Proc nine");
    ASSERT_NE(twelve, std::string::npos) << log;
    ASSERT_NE(nine, std::string::npos) << log;
    EXPECT_LT(twelve, nine);
    doc.SetCurvesToShow({});
    rec.ClearLog();
    doc.Draw(rec, VRect{0, 0, 300, 120});
    EXPECT_EQ(rec.GetLog().find("frame-path"), std::string::npos);
}
