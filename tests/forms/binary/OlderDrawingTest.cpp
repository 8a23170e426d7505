// The drawing descriptions of older binary forms ("DRAW" chunks): patterns
// become line modes and dashes, a patterned fill between two colours one
// mixed colour, legacy colour numbers and the white code colours; a fill
// between automatic colours is mixed when an object takes it; entry objects
// draw with the description's colours unmixed; a chunk cut short refuses
// the form. Both byte orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/model/V8ZColor.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "platform/mac/IFFChunks.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"

using namespace ovak;
using namespace binaryformtest;

namespace {

using Pattern = std::vector<uint8_t>;
const Pattern kBlack(8, 0xFF), kWhite(8, 0x00);
const Pattern kStripes = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};    // the half of each colour
const Pattern kDiagonal = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};   // dash 2

struct Draw {
    Pattern fill, line;
    int width;
    bool legacyNumbers;   // two legacy colour numbers in a 28-byte chunk, else long colours
    uint32_t foreground, background;
    int filled, hasLine, hairline;
};

Writer DrawChunk(bool inBig, const Draw& inDraw)
{
    Writer w{inBig, {}};
    w.b.insert(w.b.end(), inDraw.fill.begin(), inDraw.fill.end());
    w.b.insert(w.b.end(), inDraw.line.begin(), inDraw.line.end());
    w.N(uint16_t(inDraw.width), 2);
    w.N(0, 2);
    const int size = inDraw.legacyNumbers ? 2 : 4;
    w.N(inDraw.foreground, size);
    w.N(inDraw.background, size);
    w.N(uint8_t(inDraw.filled), 1);
    w.N(uint8_t(inDraw.hasLine), 1);
    w.N(uint8_t(inDraw.hairline), 1);
    if (!inDraw.legacyNumbers)
        w.N(0, 1);
    return w;
}

Writer RectChunk(bool inBig, const std::string& inName)
{
    Writer w{inBig, {}};
    Bounds(w, 10, 10, 50, 50);
    ShapeTail(w, inName, 0, 1, 0, 0);
    return w;
}

std::vector<uint8_t> FormOf(bool inBig, const std::vector<std::pair<Draw, std::string>>& inShapes, bool inEntry)
{
    Writer layo{inBig, {}};
    layo.Id("LAYO");
    Writer pages{inBig, {}};
    pages.N(1, 2);
    layo.Chunk("PAG#", pages);
    Writer page{inBig, {}};
    page.N(0, 2);
    layo.Chunk("PAGE", page);
    for (const auto& [draw, name] : inShapes) {
        layo.Chunk("DRAW", DrawChunk(inBig, draw));
        layo.Chunk("RECT", RectChunk(inBig, name));
    }
    if (inEntry) {
        VarSpec entry;
        entry.name = "entry";
        entry.variable = "vEntry";
        entry.subtype = 0;
        layo.Chunk("VAR ", VarChunk(inBig, entry));
    }
    layo.Chunk("PAGE", page);
    Writer doc{inBig, {}};
    doc.Chunk("FORM", layo);
    return doc.b;
}

uint32_t Rgb(const V8ZColor& inColor) { return inColor.GetRGB(); }

class OlderDrawing : public ::testing::Test {
protected:
    // The screen handler resolves the automatic colours, as in the product.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
};

}   // namespace

TEST_F(OlderDrawing, PatternsAndColoursBecomeTheShapesDescription)
{
    const std::vector<std::pair<Draw, std::string>> shapes = {
        // Red lines over a striped fill on white: one mixed fill colour.
        {{kStripes, kBlack, 3, false, 0x00FF0000, 0x00FFFFFF, 1, 1, 0}, "mixed"},
        // Legacy numbers: blue (4) over background 0, which is white; a
        // patterned line is dashed; the hairline has width 1.
        {{kWhite, kDiagonal, 4, true, 4, 0, 1, 1, 1}, "dashed"},
        // A black fill pattern fills in the line colour; the white code
        // reads as white; no line.
        {{kBlack, kBlack, 1, false, 0x000000FF, 0xFFFF00FF, 1, 0, 0}, "solid"},
        // A white line pattern draws the line in the fill colour; no fill.
        {{kWhite, kWhite, 2, false, 0x0000FF00, 0x00112233, 0, 1, 0}, "inverse"},
    };
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        int32_t error = 1;
        FormHolder holder{Read(FormOf(big, shapes, false), &error)};
        ASSERT_NE(holder.form, nullptr) << error;
        const std::vector<obj**> chain = Chain(holder.form, 1);
        ASSERT_EQ(chain.size(), 4u);

        const VLayoutObjectDrawingSpec& mixed = ObjRecord<rectobj>(chain[0])->drawing;
        EXPECT_EQ(mixed.GetFillMode(), 1);
        EXPECT_EQ(Rgb(mixed.GetFillColor()), 0xFF7F7Fu);
        EXPECT_EQ(mixed.GetLineMode(), 1);
        EXPECT_EQ(Rgb(mixed.GetLineColor()), 0xFF0000u);
        EXPECT_EQ(mixed.GetLineWidth(), 3);
        EXPECT_EQ(mixed.GetCornerRadius(), 5);

        const VLayoutObjectDrawingSpec& dashed = ObjRecord<rectobj>(chain[1])->drawing;
        EXPECT_EQ(dashed.GetLineMode(), VLayoutObjectDrawingSpec::kLine_Dashed);
        EXPECT_EQ(dashed.GetDashIndex(), 2);
        EXPECT_TRUE(dashed.IsHairline());
        EXPECT_EQ(dashed.GetLineWidth(), 1);
        EXPECT_EQ(Rgb(dashed.GetLineColor()), 0x0000D4u);
        EXPECT_EQ(Rgb(dashed.GetFillColor()), 0xFFFFFFu);
        EXPECT_EQ(dashed.GetFillMode(), 1);

        const VLayoutObjectDrawingSpec& solid = ObjRecord<rectobj>(chain[2])->drawing;
        EXPECT_EQ(solid.GetFillMode(), 1);
        EXPECT_EQ(Rgb(solid.GetFillColor()), 0x0000FFu);   // the line colour fills
        EXPECT_EQ(solid.GetLineMode(), 0);

        const VLayoutObjectDrawingSpec& inverse = ObjRecord<rectobj>(chain[3])->drawing;
        EXPECT_EQ(inverse.GetFillMode(), 0);
        EXPECT_EQ(inverse.GetLineMode(), 1);
        EXPECT_EQ(Rgb(inverse.GetLineColor()), 0x112233u);   // drawn in the fill colour
    }
}

// A striped fill between an automatic line colour and white is mixed from
// the colour the automatic one resolves to; an entry object after it takes
// the colours unmixed.
TEST_F(OlderDrawing, AnAutomaticColourIsMixedWhenTheObjectTakesIt)
{
    const Draw automatic{kStripes, kDiagonal, 1, false, 0xFFFFFFFFu, 0x00FFFFFF, 1, 1, 0};
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        FormHolder holder{Read(FormOf(big, {{automatic, "auto"}}, true))};
        ASSERT_NE(holder.form, nullptr);
        const std::vector<obj**> chain = Chain(holder.form, 1);
        ASSERT_EQ(chain.size(), 2u);
        const VLayoutObjectDrawingSpec& shape = ObjRecord<rectobj>(chain[0])->drawing;
        VColor line;
        V8ZColor automaticLine;
        automaticLine.From8ZLongColor(-1);
        automaticLine.ResolveColor(line, nullptr, false, kAutoStyleSheet_None);
        V8ZColor expected;
        expected.SetColor(VColor(uint8_t((line.GetRed() + 255) / 2), uint8_t((line.GetGreen() + 255) / 2),
                                 uint8_t((line.GetBlue() + 255) / 2), 255));
        EXPECT_EQ(shape.GetFillColor().GetAutomaticColor(), 0);
        EXPECT_NEAR(double(shape.GetFillColor().GetColor().GetRed()), double(expected.GetColor().GetRed()), 1.0);
        EXPECT_NEAR(double(shape.GetFillColor().GetColor().GetBlue()), double(expected.GetColor().GetBlue()), 1.0);
        EXPECT_NE(Rgb(shape.GetFillColor()), 0xFFFFFFu);

        const lienobj& entry = *ObjRecord<lienobj>(chain[1]);
        EXPECT_EQ(Rgb(entry.drawing.GetFillColor()), 0xFFFFFFu);
        EXPECT_EQ(entry.drawing.GetLineMode(), 1);
        EXPECT_EQ(entry.drawing.GetDashIndex(), 0);
        EXPECT_EQ(entry.drawing.GetLineColor().GetAutomaticColor(), -1);
    }
}

TEST_F(OlderDrawing, AChunkCutShortRefusesTheForm)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Writer layo{big, {}};
        layo.Id("LAYO");
        Writer pages{big, {}};
        pages.N(1, 2);
        layo.Chunk("PAG#", pages);
        Writer page{big, {}};
        page.N(0, 2);
        layo.Chunk("PAGE", page);
        Writer cut = DrawChunk(big, {kStripes, kBlack, 1, true, 1, 2, 1, 1, 0});
        cut.b.resize(22);   // inside the colour numbers
        layo.Chunk("DRAW", cut);
        layo.Chunk("RECT", RectChunk(big, "r"));
        Writer doc{big, {}};
        doc.Chunk("FORM", layo);
        int32_t error = 0;
        FormHolder holder{Read(doc.b, &error)};
        EXPECT_EQ(holder.form, nullptr);
        EXPECT_EQ(error, kIFFShortChunk);
    }
}
