// The static text, the group box and the shapes through the property
// protocol: their properties set, reset and undone, the text angle turning
// the bounds, the display string and its reference mark, the size rules,
// the stroke's dash helpers, and the line's two end points with their
// geometry rules and hit testing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "formeditor/widgets/detail/VJsonWidgetShape.h"
#include "formeditor/widgets/detail/VJsonWidgetText.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VScrap.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

std::string BoundsText(const VJsonLayoutObject& inObject)
{
    const Rect& r = inObject.GetBounds();
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}   // namespace

TEST(TextAndShapeWidgets, EachPropertySetsResetsAndUndoes)
{
    struct Row {
        const char* fixture;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
        bool refresh;
    } rows[] = {
        {R"({"type":"text","text":"A"})", 221, "borderStyle", R"("solid")", R"("solid")", false},
        {R"({"type":"text","text":"A"})", 222, "fill", R"("#FFFF00")", R"("#FFFF00")", false},
        {R"({"type":"text","text":"A"})", 236, "stroke", R"("red")", R"("red")", false},
        {R"({"type":"text","text":"A"})", 237, "textAlign", R"("center")", R"("center")", false},
        {R"({"type":"text","text":"A"})", 242, "text", R"("B")", R"("B")", false},
        {R"({"type":"text","text":"A"})", 592, "textAngle", "180", "180", true},
        {R"({"type":"groupBox","text":"G"})", 236, "stroke", R"("green")", R"("green")", false},
        {R"({"type":"groupBox","text":"G"})", 237, "textAlign", "2", R"("right")", false},
        {R"({"type":"groupBox","text":"G"})", 242, "text", R"("H")", R"("H")", false},
        {R"({"type":"rectangle"})", 224, "stroke", R"("#0000FF")", R"("#0000FF")", false},
        {R"({"type":"rectangle"})", 225, "strokeDashArray", R"("2 2")", "[2,2]", false},
        {R"({"type":"rectangle"})", 226, "strokeWidth", "3", "3", false},
        {R"({"type":"rectangle"})", 222, "fill", R"("transparent")", R"("transparent")", false},
        {R"({"type":"rectangle"})", 218, "borderRadius", "-5", "5", false},
        {R"({"type":"oval"})", 222, "fill", R"("#00FF00")", R"("#00FF00")", false},
        {R"({"type":"line"})", 226, "strokeWidth", "0", "0", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fixture) + " " + std::to_string(row.id));
        WidgetDocument doc;
        VJsonLayoutObject* widget = Load(doc.fDocument, row.fixture);
        ASSERT_NE(widget, nullptr);
        const std::string before = ObjectText(*widget);
        const SetResult set = SetWithUndo(doc.fDocument, *widget, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_TRUE(set.redraw);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*widget), before);
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_TRUE(widget->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*widget, row.key), "undefined");
    }
}

TEST(TextAndShapeWidgets, TurningAStaticTextTurnsItsBoundsAndOneUndoPutsThemBack)
{
    WidgetDocument doc;
    auto* text = Load<VJsonWidgetStaticText>(
        doc.fDocument, R"({"type":"text","text":"Total","left":10,"top":20,"width":100,"height":16})");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetObjectKind(), 7);
    const std::string before = ObjectText(*text);
    const std::string bounds = BoundsText(*text);
    SetResult r = SetWithUndo(doc.fDocument, *text, 592, "90");
    EXPECT_TRUE(r.refreshList);
    EXPECT_EQ(text->GetWidth(), 16);
    EXPECT_EQ(text->GetHeight(), 100);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(BoundsText(*text), bounds);
    EXPECT_EQ(ObjectText(*text), before);

    // The best size of a turned text is its measure turned.
    short w0 = 0, h0 = 0, w90 = 0, h90 = 0;
    text->BestSize(w0, h0);
    r = SetWithUndo(doc.fDocument, *text, 592, "90");
    text->BestSize(w90, h90);
    EXPECT_GT(w0, h0);
    EXPECT_EQ(w90, h0);
    EXPECT_EQ(h90, w0);
}

TEST(TextAndShapeWidgets, TheDisplayStringAndItsReferenceMark)
{
    struct Case {
        const char* text;
        bool mark;
    } cases[] = {
        {"<?[Customer]Name>", true},
        {"<?", false},   // two characters: no reference
        {"Name", false},
        {"", false},
    };
    for (const Case& c : cases) {
        WidgetDocument doc;
        auto* text =
            Load<VJsonWidgetStaticText>(doc.fDocument, std::string(R"({"type":"text","text":")") + c.text + R"("})");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->HasReferences(), c.mark) << c.text;
        // Without a language context (or out of mode 1) the raw text shows.
        doc.fDocument.SetVarDrawingMode(1);
        doc.fDocument.Activate();
        VString shown;
        text->GetStringToDraw(shown);
        EXPECT_EQ(shown.ToStdString(), c.text);
    }
    // The cache follows a set text at once.
    WidgetDocument doc;
    auto* text = Load<VJsonWidgetStaticText>(doc.fDocument, R"({"type":"text","text":"A"})");
    (void)SetWithUndo(doc.fDocument, *text, 242, R"("B")");
    VString shown;
    text->GetStringToDraw(shown);
    EXPECT_EQ(shown.ToStdString(), "B");
}

TEST(TextAndShapeWidgets, SizeRulesAndDropsOfTexts)
{
    WidgetDocument doc;
    auto* group = Load<VJsonWidgetGroupBox>(
        doc.fDocument, R"({"type":"groupBox","text":"Address","left":0,"top":0,"width":300,"height":120})");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetObjectKind(), 8);
    short w = 0, h = 0;
    group->BestSize(w, h);
    // Never smaller than it is.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 120);
    // A narrow box is made wide enough for its title.
    short narrowW = 5, narrowH = 1;
    group->DoAcceptSize(nullptr, &narrowW, &narrowH, false);
    EXPECT_GT(narrowW, 14);
    EXPECT_GT(narrowH, 5);

    // The static text takes whole lines.
    auto* text = Load<VJsonWidgetStaticText>(doc.fDocument, R"({"type":"text","text":"A"})", "T");
    short tw = 50, th = 1;
    text->DoAcceptSize(nullptr, &tw, &th, true);
    const short line = th;
    EXPECT_GT(line, 1);
    th = short(line * 2 + line / 2);
    text->DoAcceptSize(nullptr, &tw, &th, true);
    // Two and a half lines become two whole lines (the line height is
    // fractional: two of them are at most twice the rounded one).
    EXPECT_GT(th, line);
    EXPECT_LE(th, line * 2);
    short again = th;
    text->DoAcceptSize(nullptr, &tw, &again, true);
    EXPECT_EQ(again, th);

    // Text dropped on a static text is set with an undo step; on a group
    // box only in its title band.
    VScrap scrap;
    ASSERT_TRUE(scrap.PutText(VString("Dropped")));
    EXPECT_TRUE(text->AllowDrop(&scrap, Point{5, 5}, false));
    EXPECT_TRUE(text->HandleDrop(scrap, Point{5, 5}));
    EXPECT_EQ(KeyText(*text, "text"), R"("Dropped")");
    EXPECT_TRUE(group->AllowDrop(&scrap, Point{2, 20}, false));
    EXPECT_FALSE(group->AllowDrop(&scrap, Point{60, 20}, false));
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*text, "text"), R"("A")");
}

TEST(TextAndShapeWidgets, DashPatternsFromArraysAndTexts)
{
    struct Case {
        const char* json;
        int index;
        const char* shown;
    } cases[] = {
        {"[2,2]", 4, "2 2"},     {R"("2 2")", 4, "2 2"},    {R"("1 2")", 8, "1 2"},
        {"[1.7,7.9]", 1, "1 7"}, {R"("99 1")", -1, "99 1"},
    };
    for (const Case& c : cases) {
        std::vector<double> pattern;
        VJsonWidgetShape::BuildDashPattern(ParseValue(c.json), pattern);
        EXPECT_EQ(VJsonWidgetShape::GetLineDashIndex(pattern), c.index) << c.json;
        VString shown;
        VJsonWidgetShape::BuildDashString(ParseValue(c.json), shown);
        if (ParseValue(c.json).IsString())
            EXPECT_EQ(shown.ToStdString(), ParseValue(c.json).GetStringPtr()->ToStdString());
        else
            EXPECT_EQ(shown.ToStdString(), c.shown);
    }
    EXPECT_EQ(VJsonWidgetShape::GetLineDashIndex(VString()), 1);
    VJSONValue none;
    VJsonWidgetShape::BuildDashArray(VString(), none);
    EXPECT_TRUE(none.IsUndefined());

    WidgetDocument doc;
    auto* rect = Load<VJsonWidgetRect>(doc.fDocument, R"({"type":"rectangle","strokeDashArray":"3 2"})");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetDrawingSpec().GetLineMode(), 3);
    EXPECT_EQ(Shown(*rect, 225), R"("3 2")");
    // An empty text removes the key: a plain line.
    (void)SetWithUndo(doc.fDocument, *rect, 225, R"("")");
    EXPECT_EQ(KeyText(*rect, "strokeDashArray"), "undefined");
    EXPECT_EQ(rect->GetDrawingSpec().GetLineMode(), 1);
    // Widths: 0 is the hairline, a negative width one pixel without it.
    auto* thin = Load<VJsonWidgetRect>(doc.fDocument, R"({"type":"rectangle","strokeWidth":0})", "R2");
    EXPECT_EQ(thin->GetDrawingSpec().GetLineWidth(), 1);
    EXPECT_TRUE(thin->GetDrawingSpec().IsHairline());
    auto* negative = Load<VJsonWidgetRect>(doc.fDocument, R"({"type":"rectangle","strokeWidth":-3})", "R3");
    EXPECT_EQ(negative->GetDrawingSpec().GetLineWidth(), 1);
    EXPECT_FALSE(negative->GetDrawingSpec().IsHairline());
}

TEST(TextAndShapeWidgets, ALineKeepsItsDirectionWhileItsJSONIsNormalised)
{
    WidgetDocument doc;
    // Drawn from (v 50, h 10) to (v 10, h 100): rising.
    Rect drawn;
    VJsonWidgetLine::Pt2Rect(Point{50, 10}, Point{10, 100}, drawn);
    auto* line = Load<VJsonWidgetLine>(doc.fDocument, R"({"type":"line"})");
    ASSERT_NE(line, nullptr);
    line->SetBounds(drawn);
    EXPECT_TRUE(line->IsRising());
    EXPECT_EQ(KeyText(*line, "top"), "10");
    // The far edge is kept as the JSON gives it: a bottom, or a height.
    const bool byBottom = KeyText(*line, "bottom") != "undefined";
    EXPECT_EQ(KeyText(*line, byBottom ? "bottom" : "height"), byBottom ? "50" : "40");
    EXPECT_EQ(KeyText(*line, "startPoint"), R"("bottomLeft")");
    EXPECT_EQ(BoundsText(*line), "10,50,100,10");   // in memory, as drawn

    // Read back, the first end point is the bottom-left corner again.
    const std::string saved = JSONText(line->GetJson());
    auto* again = Load<VJsonWidgetLine>(doc.fDocument, saved, "L2");
    EXPECT_EQ(BoundsText(*again), "10,50,100,10");

    // A line drawn top-left to bottom-right writes no "startPoint" of its
    // own: "topLeft" is what the key's absence says.
    auto* plain =
        Load<VJsonWidgetLine>(doc.fDocument, R"({"type":"line","left":10,"top":10,"width":90,"height":40})", "L3");
    EXPECT_FALSE(plain->IsRising());
    EXPECT_EQ(KeyText(*plain, "startPoint"), "undefined");

    // Geometry: the list shows the normalised rectangle; "right" not past
    // the left edge is refused; a width follows the direction.
    EXPECT_EQ(Shown(*line, 211), "10");
    EXPECT_EQ(Shown(*line, 213), "50");
    SetResult r = SetWithUndo(doc.fDocument, *line, 212, "10");
    EXPECT_FALSE(r.handled);
    EXPECT_TRUE(r.refreshList);
    EXPECT_EQ(BoundsText(*line), "10,50,100,10");
    auto* backwards = Load<VJsonWidgetLine>(doc.fDocument, R"({"type":"line"})", "L4");
    backwards->SetBounds(Rect{0, 100, 10, 20});   // drawn right to left
    r = SetWithUndo(doc.fDocument, *backwards, 214, "40");
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(backwards->GetBounds().left, 60);
    EXPECT_EQ(backwards->GetBounds().right, 20);
}

TEST(TextAndShapeWidgets, HitTestingALine)
{
    WidgetDocument doc;
    auto* line = Load<VJsonWidgetLine>(doc.fDocument, R"({"type":"line","strokeWidth":1})");
    ASSERT_NE(line, nullptr);
    line->SetBounds(Rect{0, 0, 100, 100});   // the diagonal
    struct Case {
        Point at;
        bool hit;
    } cases[] = {
        {Point{50, 50}, true},    {Point{50, 53}, true}, {Point{50, 55}, false},
        {Point{200, 200}, false}, {Point{0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line->PtInObject(c.at), c.hit) << c.at.v << "," << c.at.h;
    // A horizontal line is hit within its width and 2 pixels.
    line->SetBounds(Rect{10, 0, 10, 100});
    EXPECT_TRUE(line->PtInObject(Point{12, 50}));
    EXPECT_FALSE(line->PtInObject(Point{14, 50}));

    struct Editor : ILayoutEditor {
        void InvalObject(::LayoutObject*, int) override {}
    } editor;
    line->SetBounds(Rect{10, 10, 50, 100});
    EXPECT_EQ(line->PtInPoignee(&editor, Point{10, 10}), 1);
    EXPECT_EQ(line->PtInPoignee(&editor, Point{51, 101}), 4);
    EXPECT_EQ(line->PtInPoignee(&editor, Point{30, 30}), 0);
    EXPECT_EQ(line->PtInPoignee(nullptr, Point{10, 10}), 0);
}

// A selected line shows a knob at each end point only, wherever the line
// runs; hiding keeps it selected.
TEST(TextAndShapeWidgets, ASelectedLineShowsKnobsAtItsEnds)
{
    WidgetDocument doc;
    auto* line = Load<VJsonWidgetLine>(doc.fDocument, R"({"type":"line","strokeWidth":1})");
    ASSERT_NE(line, nullptr);
    struct Editor : ILayoutEditor {
        void InvalObject(::LayoutObject*, int inMargin) override { fMargin = inMargin; }
        int fMargin = -1;
    } editor;
    const struct {
        Rect bounds;
        const char* first;
        const char* second;
    } cases[] = {
        {Rect{10, 10, 50, 100}, "fill-rect 7,7,6,6", "fill-rect 97,47,6,6"},    // falling
        {Rect{50, 10, 10, 100}, "fill-rect 7,47,6,6", "fill-rect 97,7,6,6"},    // rising, drawn upwards
        {Rect{0, 100, 40, 20}, "fill-rect 97,-3,6,6", "fill-rect 17,37,6,6"},   // drawn right to left
        {Rect{10, 30, 90, 30}, "fill-rect 27,7,6,6", "fill-rect 27,87,6,6"},    // vertical
        {Rect{20, 10, 20, 80}, "fill-rect 7,17,6,6", "fill-rect 77,17,6,6"},    // horizontal
    };
    VRecordingGraphicContext unselected;
    line->SetBounds(cases[0].bounds);
    line->DrawSelection(unselected, &editor, true);
    EXPECT_TRUE(unselected.GetLines().empty());
    line->SelectObject();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        line->SetBounds(c.bounds);
        VRecordingGraphicContext knobs;
        line->DrawSelection(knobs, &editor, true);
        size_t fills = 0;
        for (const std::string& entry : knobs.GetLines())
            fills += entry.rfind("fill-rect", 0) == 0 ? 1 : 0;
        EXPECT_EQ(fills, 2u) << knobs.GetLog();
        EXPECT_NE(knobs.GetLog().find(c.first), std::string::npos) << knobs.GetLog();
        EXPECT_NE(knobs.GetLog().find(c.second), std::string::npos) << knobs.GetLog();
    }
    line->DrawSelection(unselected, &editor, false);
    EXPECT_TRUE(line->IsSelected());
    EXPECT_EQ(editor.fMargin, 3);
}

namespace {

// A database whose localization manager reads one XLIFF file of a
// temporary resources folder.
class LocalizedDatabase : public V8ZDatabase {
public:
    // Takes over the manager (made for it, not retained again).
    explicit LocalizedDatabase(V8ZLocalizationManager* inManager) : fManager(AdoptRef(inManager)) {}
    V8ZLocalizationManager* GetLocalizationManager() const override { return fManager.Get(); }

private:
    VRefPtr<V8ZLocalizationManager> fManager;
};

}   // namespace

// A text the database localizes for the object's path shows localized
// (and a localized "<?" text holds references); another object's text, or
// a text without a localization, shows as it is.
TEST(TextAndShapeWidgets, TextsAreLocalizedByTheirObjectPath)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ovak-text-l10n-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root(pattern);
    std::filesystem::create_directories(root / "en.lproj");
    std::ofstream(root / "en.lproj" / "main.xlf")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\"><file original=\"main\" "
           "source-language=\"en\" datatype=\"plaintext\"><body>"
           "<trans-unit resname=\"[ProjectForm]" kLocalizationContextSeparator "Widgets" kLocalizationContextSeparator
           "tTitle\"><source>Customer list</source></trans-unit>"
           "<trans-unit resname=\"[ProjectForm]" kLocalizationContextSeparator "Widgets" kLocalizationContextSeparator
           "tRef\"><source>&lt;?</source></trans-unit>"
           "</body></file></xliff>\n";
    VRefPtr<VFolder> folder = AdoptRef(new VFolder(VFilePath(VString((root.string() + "/").c_str()))));
    VRefPtr<LocalizedDatabase> database =
        AdoptRef(new LocalizedDatabase(V8ZLocalizationManager::Create(nullptr, 1033, folder.Get())));
    ASSERT_NE(database->GetLocalizationManager(), nullptr);
    {
        VJSONLayoutDocument document(database.Get(), VFilePath(VString("/nowhere/Widgets/form.8ZForm")));
        const struct {
            const char* name;
            const char* text;
            const char* shown;
            bool references;
        } cases[] = {
            {"tTitle", "Title", "Customer list", false},
            {"tRef", "Plain", "<?", true},   // two characters, but localized
            {"tOther", "Title", "Title", false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto* text = Load<VJsonWidgetStaticText>(
                document, std::string(R"({"type":"text","text":")") + c.text + R"("})", c.name);
            ASSERT_NE(text, nullptr);
            VString shown;
            text->GetStringToDraw(shown);
            EXPECT_EQ(shown.ToStdString(), c.shown);
            EXPECT_EQ(text->HasReferences(), c.references);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
