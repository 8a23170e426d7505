// The rulers of the project form editor: the room they take from the view,
// their graduations at 72 dots per inch, the form's markers on the vertical
// ruler in display order with their labels, and a press on a marker's
// triangle dragging it as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/detail/VFormMarkers.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/layout_jsonform/detail/RulerDrawing.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/layout_jsonform/EditorFixture.h"

using namespace ovak;
using namespace editortests;

namespace {

// Three headers, the body, two breaks and the footer.
constexpr const char* kRulerForm =
    R"({"width":300,"height":260,"markerHeader":[20,40,60],"markerBody":100,"markerBreak":[150,170],)"
    R"("markerFooter":200,"pages":[null,{"objects":{)"
    R"("A":{"type":"rectangle","left":20,"top":110,"width":60,"height":20}}}]})";

std::string RulerMarkers(VJSONLayoutDocument& inDocument)
{
    const VFormMarkers& markers = inDocument.GetProps().fMarkers;
    std::string text;
    for (int i = 0; i < markers.GetCount(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(markers.GetValue(i, nullptr));
    return text;
}

// The quoted texts the log draws inside the vertical ruler, in order.
std::vector<std::string> VerticalRulerTexts(const std::string& inLog)
{
    std::vector<std::string> texts;
    size_t at = 0;
    while ((at = inLog.find("text-box ", at)) != std::string::npos) {
        const size_t end = inLog.find('\n', at);
        const std::string line = inLog.substr(at, end - at);
        at = end;
        const double x = std::stod(line.substr(9));
        const size_t open = line.find(" \"");
        const size_t close = open != std::string::npos ? line.find('"', open + 2) : std::string::npos;
        if (x < double(rulers::kRulerWidth) && close != std::string::npos)
            texts.push_back(line.substr(open + 2, close - open - 2));
    }
    return texts;
}

struct RulerForm : EditorForm {
    RulerForm() : EditorForm(kRulerForm)
    {
        if (!fEditor->AreRulersShown())
            fEditor->ShowHideRulers();
        if (!fEditor->AreMarkersShown())
            fEditor->ShowHideMarkers();
        fEditor->SetViewRect(VRect{0, 0, 400, 300});
    }
    std::string Paint()
    {
        VRecordingGraphicContext recording;
        fEditor->DoPaint(recording, Rect{0, 0, 300, 400});
        return recording.GetLog();
    }
};

}   // namespace

TEST(EditorRulers, TheRulersTakeTheirRoomFromTheViewAndGiveItBack)
{
    RulerForm form;
    const VRect& content = form.fEditor->GetContentRect();
    EXPECT_EQ(content.x, rulers::kRulerWidth);
    EXPECT_EQ(content.y, rulers::kRulerHeight);
    EXPECT_EQ(content.width, 400 - rulers::kRulerWidth);
    EXPECT_EQ(content.height, 300 - rulers::kRulerHeight);
    // The form's origin follows: the rectangle is drawn below the ruler.
    EXPECT_EQ(form.fEditor->FormToScreen(int16_t(20), true), 20 + rulers::kRulerWidth);
    const bool dirty = form.fDocument.IsDirty();

    form.fEditor->ShowHideRulers();
    EXPECT_EQ(form.fEditor->GetContentRect().x, 0);
    EXPECT_EQ(form.fEditor->GetContentRect().height, 300);
    EXPECT_EQ(form.Paint().find("\"H1\""), std::string::npos) << "hidden rulers draw nothing";
    EXPECT_EQ(form.fDocument.IsDirty(), dirty) << "the switch does not mark the form changed";
}

TEST(EditorRulers, MarkersShowInDisplayOrderWithTheirLabelsAndFills)
{
    RulerForm form;
    const std::string log = form.Paint();
    const std::vector<std::string> texts = VerticalRulerTexts(log);
    // Labels among the graduation numbers, from the top: headers 0, 1 and
    // 2, the body, the breaks counted from the bottom one, the footer.
    std::vector<std::string> labels;
    for (const std::string& t : texts)
        if (!t.empty() && !std::isdigit(static_cast<unsigned char>(t[0])))
            labels.push_back(t);
    EXPECT_EQ(labels, (std::vector<std::string>{"H", "H1", "H2", "B", "Br1", "Br0", "F"})) << log;

    // The triangles' fills in the same order, each outlined in black.
    std::vector<std::string> fills;
    size_t at = 0;
    std::string lastFill;
    while ((at = log.find('\n', at)) != std::string::npos) {
        ++at;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.rfind("fill-color ", 0) == 0)
            lastFill = line.substr(11);
        // A marker's triangle starts 7 pixels into the vertical ruler.
        if (line.rfind("fill-path M 7,", 0) == 0 || line.rfind("fill-path M7,", 0) == 0)
            fills.push_back(lastFill);
    }
    ASSERT_EQ(fills.size(), 7u) << log;
    EXPECT_NE(fills[0], fills[1]) << "the main header is grey, the others white";
    EXPECT_EQ(fills[1], fills[2]);
    EXPECT_EQ(fills[2], fills[6]) << "extra headers and the footer are white";
    EXPECT_NE(fills[3], fills[4]) << "the body is black, the breaks dark grey";
    EXPECT_EQ(fills[4], fills[5]);
}

TEST(EditorRulers, GraduationsCountAt72DotsPerInch)
{
    struct Case {
        uint8_t unit;
        double zoom;
        double step;
        int labelEvery;
    } cases[] = {
        {rulers::kUnit_Points, 1, 10, 5},       {rulers::kUnit_Points, 0.5, 20, 5},
        {rulers::kUnit_Centimeters, 1, 5.6, 5}, {rulers::kUnit_Centimeters, 0.5, 14, 4},
        {rulers::kUnit_Inches, 1, 18, 4},       {rulers::kUnit_Inches, 2, 9, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + " at " + std::to_string(c.zoom));
        const rulers::Graduation g = rulers::GraduationFor(c.unit, c.zoom, 72);
        EXPECT_DOUBLE_EQ(g.step, c.step);
        EXPECT_EQ(g.labelEvery, c.labelEvery);
    }
    // In points the horizontal ruler's "50" is centred 50 pixels right of
    // the form's origin, which lies past the vertical ruler.
    RulerForm form;
    const std::string log = form.Paint();
    const double origin = form.fEditor->FormToScreen(int16_t(0), true);
    EXPECT_EQ(origin, rulers::kRulerWidth);
    bool found = false;
    for (size_t at = log.find("text-box "); at != std::string::npos; at = log.find("text-box ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find("\"50\"") == std::string::npos || std::stod(line.substr(9)) < rulers::kRulerWidth)
            continue;
        const size_t comma = line.find(',', 9);
        const double x = std::stod(line.substr(9)), width = std::stod(line.substr(line.find(',', comma + 1) + 1));
        EXPECT_NEAR(x + (width - 1) / 2, origin + 50, 0.01) << line;
        found = true;
        break;
    }
    EXPECT_TRUE(found) << log;
}

TEST(EditorRulers, APressOnAMarkersTriangleDragsItAsOneUndoStep)
{
    RulerForm form;
    const size_t steps = form.fDocument.CountUndoSteps();
    const int16_t h = 9;   // inside the triangles' column
    const int16_t body = form.fEditor->FormToScreen(int16_t(100), false);
    bool width = true;
    EXPECT_EQ(form.fEditor->FindRulerMarker(Point{body, h}, &width), 3);
    EXPECT_FALSE(width);

    form.fEditor->DoMouseDown(Point{body, h}, 0);
    form.fEditor->DoMouseMove(Point{int16_t(body + 10), h}, 0);
    form.fEditor->DoMouseUp(Point{int16_t(body + 20), h}, 0);
    EXPECT_EQ(RulerMarkers(form.fDocument), "20,40,60,120,150,170,200");
    EXPECT_EQ(form.fDocument.CountUndoSteps(), steps + 1);
    ASSERT_TRUE(form.fDocument.Undo());
    EXPECT_EQ(RulerMarkers(form.fDocument), "20,40,60,100,150,170,200");

    // The width marker on the horizontal ruler.
    const int16_t x = form.fEditor->FormToScreen(int16_t(form.fEditor->GetWidthMarker()), true);
    EXPECT_EQ(form.fEditor->FindRulerMarker(Point{5, x}, &width), 0);
    EXPECT_TRUE(width);
    form.fEditor->DoMouseDown(Point{5, x}, 0);
    form.fEditor->DoMouseMove(Point{5, int16_t(x + 20)}, 0);
    form.fEditor->DoMouseUp(Point{5, int16_t(x + 50)}, 0);
    EXPECT_EQ(form.fEditor->GetWidthMarker(), 150);

    // Elsewhere on the rulers a press does nothing, and selects nothing.
    form.fEditor->DoMouseDown(Point{200, 30}, 0);
    form.fEditor->DoMouseUp(Point{200, 30}, 0);
    EXPECT_EQ(RulerMarkers(form.fDocument), "20,40,60,100,150,170,200");
    EXPECT_EQ(form.Selected(), "");
}
