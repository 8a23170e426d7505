// Fonts, fills, strokes and dashes of JSON form objects read and written
// back, and the fitting of open edges to the font through the form's
// best-metrics cache, measured with the bundled DejaVu fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "forms/model/detail/VControlBestSize.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/detail/VLookBestMetrics.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VComputingGraphicContext.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Count;
using formstest::Parse;
using formstest::Str;

namespace {

// Gives a key's value as text, so that tables can hold strings and numbers alike. A number loses
// its fraction, 18 becoming "18"; a missing key or a value of another type gives "<absent>".
std::string FontProp(const VJSONObject* inJSON, const char* inKey)
{
    VString text;
    if (inJSON->GetPropertyAsString(VString(inKey), text))
        return Str(text);
    VJSONValue v;
    if (inJSON->GetProperty(VString(inKey), v) && v.IsNumber())
        return std::to_string(int(v.GetNumber()));
    return "<absent>";
}

// The caller owns the spec that CreateFontSpec returns, hence the unique_ptr. The spec outlives
// the parsed JSON, which is released here at return.
std::unique_ptr<VLayoutObjectFontSpec> Font(const std::string& inJSON, bool inAlignment = true)
{
    VRefPtr<VJSONObject> json = Parse(inJSON);
    return std::unique_ptr<VLayoutObjectFontSpec>(VJSONForm::CreateFontSpec(json.Get(), inAlignment));
}

// Measures a text with the font classes directly, at face 0, which gives the fitting tests a width
// that does not come from the code they check.
double WidthIn(const char* inFamily, double inSize, const char* inText)
{
    VRefPtr<VFont> font(VFontMgr::RetainFont(VString(inFamily), 0, inSize), false);
    return VFontMetrics(font.Get()).GetTextWidth(VString(inText));
}

}  // namespace

// Faces add up: bold 1, italic 2, underline 4, so bold with italic is 3. Alignments are 8 for
// left, 9 for right and 11 for center. The automatic value is 1 without a theme or with one that
// is not a string, 2 for "main", 3 for "additional", and 0 for an unknown theme. A font family
// also makes it 0, even beside a theme. Sizes are truncated, 14.7 to 14, and a size given as a
// string is ignored in favour of 12.
TEST(FormFonts, FontKeysToSpecs)
{
    struct Case {
        const char* json;
        bool alignment;
        const char* name;
        int size, face, justification, automatic, sheet;
    } cases[] = {
        {R"({})", true, "", 12, 0, 0, 1, -1},
        {R"({"fontFamily":"DejaVu Serif","fontSize":14.7,"fontWeight":"bold","fontStyle":"italic"})", true,
         "DejaVu Serif", 14, 3, 0, 0, -1},
        {R"({"fontTheme":"additional","textDecoration":"underline","textAlign":"center"})", true, "", 12, 4, 11, 3,
         -1},
        {R"({"fontTheme":"main","textAlign":"justify"})", false, "", 12, 0, 0, 2, -1},
        {R"({"fontTheme":"fancy","fontWeight":"heavy","textAlign":"middle"})", true, "", 12, 0, 0, 0, -1},
        {R"({"fontTheme":7,"fontSize":"9","textAlign":"right"})", true, "", 12, 0, 9, 1, -1},
        {R"({"fontFamily":"X","fontTheme":"main","textAlign":"left","fontSize":-3})", true, "X", -3, 0, 8, 0, -1},
    };
    for (const Case& c : cases) {
        // With the alignment flag false, "textAlign" is not taken: the "justify" case expects 0.
        auto spec = Font(c.json, c.alignment);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(Str(spec->GetFontName()), c.name) << c.json;
        EXPECT_EQ(spec->GetSize(), c.size) << c.json;
        EXPECT_EQ(spec->GetFace(), c.face) << c.json;
        EXPECT_EQ(spec->GetJustification(), c.justification) << c.json;
        EXPECT_EQ(int(spec->GetAutomatic()), c.automatic) << c.json;
        EXPECT_EQ(spec->GetStyleSheetID(), c.sheet) << c.json;
        EXPECT_FALSE(spec->IsLegacyFont());
    }
}

TEST(FormFonts, FontWriterRoundTripsThroughTheReader)
{
    // Each JSON written (short and full forms) reads back as the same spec.
    const char* sources[] = {
        R"({})",
        R"({"fontTheme":"main","fontWeight":"bold"})",
        R"({"fontTheme":"additional","fontStyle":"italic","textAlign":"right"})",
        R"({"fontTheme":"additional","fontSize":15})",
        R"({"fontSize":20,"fontWeight":"bold"})",
        R"({"fontFamily":"DejaVu Sans Mono","fontSize":10,"textDecoration":"underline","textAlign":"justify"})",
        R"({"fontFamily":"DejaVu Serif","fontSize":20,"fontWeight":"bold","fontStyle":"italic","textAlign":"left"})",
    };
    for (const char* source : sources)
        for (bool full : {false, true}) {
            // The spec is read anew for the short and the full form, so one pass cannot influence
            // the other.
            auto spec = Font(source);
            VRefPtr<VJSONObject> written(new VJSONObject, false);
            VJSONForm::ConvertFontSpecToJSON(spec.get(), full, written.Get(), false, nullptr, nullptr);
            // Reading with alignment on is needed for the comparison, since some sources have a
            // "textAlign".
            std::unique_ptr<VLayoutObjectFontSpec> back(VJSONForm::CreateFontSpec(written.Get(), true));
            EXPECT_TRUE(*back == *spec) << source << (full ? " full" : " short");
        }
    // The normal theme without face or alignment writes nothing at all in
    // the short form, and every key in the full one.
    auto normal = Font("{}");
    VRefPtr<VJSONObject> none(new VJSONObject, false);
    VJSONForm::ConvertFontSpecToJSON(normal.get(), false, none.Get(), false, nullptr, nullptr);
    EXPECT_EQ(Count(none.Get()), 0u);
    VRefPtr<VJSONObject> all(new VJSONObject, false);
    VJSONForm::ConvertFontSpecToJSON(normal.get(), true, all.Get(), false, nullptr, nullptr);
    // The full form writes defaults as words, "automatic", "normal" or "none", instead of leaving
    // the keys out.
    EXPECT_EQ(FontProp(all.Get(), "textAlign"), "automatic");
    EXPECT_EQ(FontProp(all.Get(), "fontTheme"), "normal");
    EXPECT_EQ(FontProp(all.Get(), "fontWeight"), "normal");
    EXPECT_EQ(FontProp(all.Get(), "fontStyle"), "normal");
    EXPECT_EQ(FontProp(all.Get(), "textDecoration"), "none");
    // Five keys and no more: neither "fontFamily" nor "fontSize" is written, as the theme stands
    // for both.
    EXPECT_EQ(Count(all.Get()), 5u);
    // Legacy fonts of binary forms: the two standard ones become themes.
    struct Legacy {
        // Number and size must both match for a theme: font 1 at size 9 is "additional", but the
        // same font at 12 keeps its family name.
        int16_t number, size;
        const char* theme;
        const char* family;
    } legacies[] = {{1, 9, "additional", "<absent>"}, {0, 12, "normal", "<absent>"}, {1, 12, "<absent>", "Geneva"}};
    for (const Legacy& l : legacies) {
        VLayoutObjectFontSpec spec;
        // The name is given in all three rows, so the "<absent>" families show that a theme takes
        // its place.
        spec.SetLegacyFont(l.number, VString("Geneva"));
        spec.SetSize(l.size);
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        VJSONForm::ConvertFontSpecToJSON(&spec, false, json.Get(), false, nullptr, nullptr);
        EXPECT_EQ(FontProp(json.Get(), "fontTheme"), l.theme) << l.number << "/" << l.size;
        EXPECT_EQ(FontProp(json.Get(), "fontFamily"), l.family) << l.number << "/" << l.size;
    }
}

// A spec that names a style sheet of the database takes the sheet's font
// when the form's objects are built, and the writer resolves it back only
// when asked to.
TEST(FormFonts, StyleSheetsOfTheDatabase)
{
    V8ZDatabase database;
    VRefPtr<VStyleSheetManager> sheets(new VStyleSheetManager, false);
    sheets->SetStyleSheet(
        4, AdoptRef(new VStyleSheet(VString("Titles"), VString("DejaVu Serif"), 18, VLayoutObjectFontSpec::kFace_Bold))
               .Get());
    // The manager is attached to the database for the length of this test and detached again at
    // its end.
    VStyleSheetManager::SetManager(&database, sheets.Get());
    VRefPtr<VJSONForm> form(new VJSONForm(&database, nullptr, VString("F"), nullptr, nullptr), false);
    // The font family and size come from the sheet either way; the flag decides about the face.
    // When false, the sheet's bold is added to the spec's italic, and when true it replaces it.
    struct Case {
        int sheet;
        bool replace;
        const char* family;
        int size, face;
    } cases[] = {
        {4, false, "DejaVu Serif", 18, VLayoutObjectFontSpec::kFace_Bold | VLayoutObjectFontSpec::kFace_Italic},
        {4, true, "DejaVu Serif", 18, VLayoutObjectFontSpec::kFace_Bold},
        {9, false, "Mono", 10, VLayoutObjectFontSpec::kFace_Italic},   // unknown to the manager: unchanged
    };
    for (const Case& c : cases) {
        VLayoutObjectFontSpec spec;
        spec.SetFontName(VString("Mono"));
        spec.SetSize(10);
        spec.SetFace(VLayoutObjectFontSpec::kFace_Italic);
        spec.SetStyleSheetID(c.sheet);
        spec.ApplyStyleSheet(nullptr, sheets.Get(), c.replace);
        EXPECT_EQ(Str(spec.GetFontName()), c.family) << c.sheet;
        EXPECT_EQ(spec.GetSize(), c.size) << c.sheet;
        EXPECT_EQ(spec.GetFace(), c.face) << c.sheet;

        VRefPtr<VJSONObject> resolved(new VJSONObject, false), kept(new VJSONObject, false);
        // The ID is set again so that the writer finds the sheet, whatever ApplyStyleSheet has
        // left in the spec.
        spec.SetStyleSheetID(c.sheet);
        // The fourth argument asks the writer to resolve the sheet. With true, sheet 4 is written
        // as its family and size; with false, no family is written.
        VJSONForm::ConvertFontSpecToJSON(&spec, false, resolved.Get(), true, sheets.Get(), nullptr);
        VJSONForm::ConvertFontSpecToJSON(&spec, false, kept.Get(), false, sheets.Get(), nullptr);
        // Sheet 9 is unknown to the manager, so even the resolving call writes neither family nor
        // size, although the spec itself holds Mono at 10.
        EXPECT_EQ(FontProp(resolved.Get(), "fontFamily"), c.sheet == 4 ? "DejaVu Serif" : "<absent>");
        EXPECT_EQ(FontProp(resolved.Get(), "fontSize"), c.sheet == 4 ? "18" : "<absent>");
        EXPECT_EQ(FontProp(kept.Get(), "fontFamily"), "<absent>");
    }
    // The builders apply the database's sheets: a font with no sheet keeps
    // its keys, an automatic one its system font.
    obj** record = newlien();
    ASSERT_NE(record, nullptr);
    VRefPtr<VJSONObject> json = Parse(R"({"fontFamily":"DejaVu Sans Mono","fontSize":11})");
    // No bounds are passed here, since the font alone is checked. The returned spec belongs to the
    // caller and the record is disposed of separately.
    std::unique_ptr<VLayoutObjectFontSpec> built(form->CreateFontSpecAndApply(record, json.Get(), true, nullptr));
    EXPECT_EQ(Str(built->GetFontName()), "DejaVu Sans Mono");
    EXPECT_EQ(built->GetSize(), 11);
    DisposeObjHandle(record);
    VStyleSheetManager::SetManager(&database, nullptr);
}

// Colours are written as lower-case hex: "#12ab9F" comes back as "#12ab9f" and "red" as "#ff0000".
// A text that is no colour, or a missing key, yields the default passed to CreateDrawingSpec, here
// white for the fill and black for the stroke.
TEST(FormFonts, FillsStrokesAndDashesRoundTrip)
{
    struct Case {
        const char* json;
        const char* fill;
        const char* stroke;
    } cases[] = {
        {R"({"fill":"#12ab9F","stroke":"red"})", "#12ab9f", "#ff0000"},
        {R"({"fill":"transparent","stroke":"automatic"})", "transparent", "automatic"},
        {R"({"fill":"automatic","stroke":"transparent"})", "automatic", "transparent"},
        {R"({"fill":"not a colour"})", "#ffffff", "#000000"},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json = Parse(c.json);
        VLayoutObjectDrawingSpec spec = VJSONForm::CreateDrawingSpec(json.Get(), V8ZColor::sWhiteColor,
                                                                     V8ZColor::sBlackColor);
        VRefPtr<VJSONObject> written(new VJSONObject, false);
        VJSONForm::ConvertDrawSpecFillToJSON(&spec, written.Get(), nullptr);
        VJSONForm::ConvertDrawSpecStrokeToJSON(&spec, written.Get(), nullptr);
        EXPECT_EQ(FontProp(written.Get(), "fill"), c.fill) << c.json;
        EXPECT_EQ(FontProp(written.Get(), "stroke"), c.stroke) << c.json;
        VLayoutObjectDrawingSpec back = VJSONForm::CreateDrawingSpec(written.Get(), V8ZColor::sWhiteColor,
                                                                     V8ZColor::sBlackColor);
        // The kinds are compared first because "transparent" and "automatic" are written as words,
        // without their RGB part. That part can be compared for a plain colour alone.
        EXPECT_EQ(back.GetFillColor().GetKind(), spec.GetFillColor().GetKind()) << c.json;
        EXPECT_EQ(back.GetLineColor().GetKind(), spec.GetLineColor().GetKind()) << c.json;
        if (spec.GetFillColor().IsRGB()) {
            EXPECT_EQ(back.GetFillColor().GetRGB(), spec.GetFillColor().GetRGB()) << c.json;
        }
    }
    // "transparent" keeps the colour part; a fill mode of 0 writes it too;
    // an automatic colour writes the name given.
    VRefPtr<VJSONObject> blue = Parse(R"({"fill":"transparent"})");
    // Blue is the starting colour. "transparent" must change its kind and still leave 0x0000FF in
    // it.
    V8ZColor start(VColor(0, 0, 255), 0);
    VLayoutObjectDrawingSpec spec = VJSONForm::CreateDrawingSpec(blue.Get(), start, V8ZColor::sBlackColor);
    EXPECT_TRUE(spec.GetFillColor().IsTransparent());
    EXPECT_EQ(spec.GetFillColor().GetRGB(), 0x0000FFu);
    VLayoutObjectDrawingSpec unfilled;
    unfilled.SetFillMode(0);
    unfilled.SetLineColor(V8ZColor::sAutomaticLineColor);
    VRefPtr<VJSONObject> out(new VJSONObject, false);
    VJSONForm::ConvertDrawSpecFillToJSON(&unfilled, out.Get(), nullptr);
    // The last argument replaces the word "automatic", which is what the table above expects when
    // null is passed.
    VJSONForm::ConvertDrawSpecStrokeToJSON(&unfilled, out.Get(), "foreground");
    EXPECT_EQ(FontProp(out.Get(), "fill"), "transparent");
    EXPECT_EQ(FontProp(out.Get(), "stroke"), "foreground");

    // Every dash index written and read back; the comma form doubles.
    const char* plain[] = {"1 7", "1 3", "2 6", "2 2", "6 2", "3 5", "1 1", "1 2"};
    const char* comma[] = {"2,14", "2,6", "4,12", "4,4", "12,4", "6,10", "2,2", "2,4"};
    for (int16_t index = 1; index <= 8; ++index) {
        VLayoutObjectDrawingSpec dashed;
        dashed.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
        dashed.SetDashIndex(index);
        EXPECT_EQ(Str(VJSONForm::ConvertDrawSpecDashToString(&dashed, false)), plain[index - 1]);
        EXPECT_EQ(Str(VJSONForm::ConvertDrawSpecDashToString(&dashed, true)), comma[index - 1]);
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        VJSONForm::ConvertDrawSpecDashToJSON(&dashed, json.Get());
        // A new spec, so that both the dashed mode and the index must come from GetDashArray.
        VLayoutObjectDrawingSpec back;
        VJSONForm::GetDashArray(json.Get(), back);
        EXPECT_EQ(back.GetLineMode(), VLayoutObjectDrawingSpec::kLine_Dashed);
        EXPECT_EQ(back.GetDashIndex(), index);
    }
    // A solid line is expressed by having no dash key at all.
    VLayoutObjectDrawingSpec solid;
    VRefPtr<VJSONObject> nothing(new VJSONObject, false);
    VJSONForm::ConvertDrawSpecDashToJSON(&solid, nothing.Get());
    EXPECT_EQ(Count(nothing.Get()), 0u);
    // Border styles both ways.
    for (int style = 0; style <= 6; ++style) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        VJSONForm::ConvertAppearanceToJSON(style, json.Get());
        // The default of -1 is not a style, so a word that was not written or not recognised
        // cannot pass for one.
        EXPECT_EQ(VJSONForm::GetBorderStyle(json.Get(), -1), style);
    }
}

// Fits single objects without building records. The test framework makes a new fixture object per
// test, so each test begins with its own form and its own count of measures.
class FormFitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the bundled fonts the measures mean nothing. A failed assertion in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(VFontMgr::IsConfigured()) << Str(VFontMgr::GetConfigurationError());
        fForm = VRefPtr<VJSONForm>(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, nullptr), false);
    }
    // The rectangle of an object after GetBounds, its font applied, and
    // AdjustHeight and AdjustWidth with the margin.
    Rect Fit(const std::string& inJSON, double inMargin, bool inWidth = true)
    {
        VRefPtr<VJSONObject> json = Parse(inJSON);
        Rect rect{};
        VJSONForm::RawBounds raw{};
        // Must come first: it fills the rectangle and the raw bounds, and both adjusting calls
        // need the raw bounds to tell an edge that was given from one left open.
        VJSONForm::GetBounds(json.Get(), rect, &raw);
        std::unique_ptr<VLayoutObjectFontSpec> font(VJSONForm::CreateFontSpec(json.Get(), true));
        // Applied before measuring, because a spec read from JSON without font keys still has an
        // empty name. No sheet manager is passed, so no database is needed.
        font->ApplyStyleSheet(nullptr, nullptr, false);
        fForm->AdjustHeight(json.Get(), font.get(), inMargin, raw, rect);
        // The height tests switch this off to see the effect of AdjustHeight alone.
        if (inWidth)
            fForm->AdjustWidth(json.Get(), font.get(), raw, rect);
        return rect;
    }
    // Tests compare differences in this count to tell whether a fit was answered from the form's
    // cache.
    int Measures() const { return fForm->GetBestMetrics()->GetMeasureCount(); }

    VRefPtr<VJSONForm> fForm;
};

TEST_F(FormFitting, OpenEdgesComeFromTheDejaVuMetrics)
{
    // DejaVu Sans 12 has a line height of 15 whole pixels (as the text
    // engine's own tests pin it); an input adds its frame.
    const VControlBestSizeRow* input = FindControlBestSizeRow(VString("input"));
    ASSERT_NE(input, nullptr);
    // The extra height is taken from the table of controls and not written as a number, so the
    // test follows a change in that table.
    double inputHeight = 15 + input->extraHeight;
    Rect r = Fit(R"({"type":"input","top":10,"left":5,"width":80})", 0, false);
    EXPECT_EQ(r.top, 10);
    // With the top given, the open bottom is the top plus the height, rounded up. In the case
    // below, the bottom is given and the open top is rounded down. Both roundings go outward, so
    // the box does not cut into the text.
    EXPECT_EQ(r.bottom, int16_t(std::ceil(10 + inputHeight)));
    EXPECT_EQ(r.right, 85);
    r = Fit(R"({"type":"input","bottom":100,"left":5,"width":80})", 0, false);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.top, int16_t(std::floor(100 - inputHeight)));
    // Bigger fonts give taller inputs: DejaVu Sans 24.
    r = Fit(R"({"type":"input","top":0.5,"fontFamily":"DejaVu Sans","fontSize":24})", 0, false);
    VRefPtr<VFont> big(VFontMgr::RetainFont(VString("DejaVu Sans"), 0, 24), false);
    EXPECT_EQ(r.bottom, int16_t(std::ceil(0.5 + VFontMetrics(big.Get()).GetNormalizedTextHeight() +
                                          input->extraHeight)));
    // A static text without a type measures the font's line height.
    r = Fit(R"({"top":3,"left":0,"width":10})", 0);
    // The top of 3 plus a line height of 15. No type means no frame to add.
    EXPECT_EQ(r.bottom, 18);
}

TEST_F(FormFitting, ButtonWidthsFromTheirTitle)
{
    const VControlBestSizeRow* button = FindControlBestSizeRow(VString("button"));
    ASSERT_NE(button, nullptr);
    Rect r = Fit(R"({"type":"button","text":"Cancel","left":20,"top":0,"height":30})", -1);
    // Two roundings: the width of the title with its extra is rounded up, then so is the sum with
    // the left edge.
    EXPECT_EQ(r.right, int16_t(std::ceil(20 + std::ceil(WidthIn("DejaVu Sans", 12, "Cancel") + button->extraWidth))));
    EXPECT_EQ(r.bottom, 30);   // no growing with a negative margin
    // Here the right edge is given, so the left one moves. The button has no text, and "hello" is
    // measured in its place.
    r = Fit(R"({"type":"button","right":200,"top":0,"height":30})", -1);
    EXPECT_EQ(r.left, int16_t(std::floor(200 - std::ceil(WidthIn("DejaVu Sans", 12, "hello") + button->extraWidth))));
    // Both horizontal edges open: nothing changes.
    r = Fit(R"({"type":"button","text":"OK","top":0,"height":30})", -1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
}

TEST_F(FormFitting, SignaturesAreMeasuredOnce)
{
    const char* same = R"({"type":"button","style":"bevel","text":"Go","left":0,"top":0,"height":20})";
    Rect a = Fit(same, -1);
    // Taken as a reference, so the checks below depend on increases and not on how many measures
    // one fit needs.
    int afterFirst = Measures();
    Rect b = Fit(same, -1);
    EXPECT_EQ(Measures(), afterFirst);
    EXPECT_EQ(a.right, b.right);
    // Another style is another signature, though it measures the same.
    Rect c = Fit(R"({"type":"button","style":"toolbar","text":"Go","left":0,"top":0,"height":20})", -1);
    // The style is part of the signature, so "toolbar" costs one more measure even though the
    // width comes out the same.
    EXPECT_EQ(Measures(), afterFirst + 1);
    EXPECT_EQ(c.right, a.right);

    VLayoutObjectFontSpec font;
    font.SetFontName(VString("DejaVu Sans"));
    // The descriptor holds a pointer to the font, not a copy. That is why the changes made to the
    // font below show in its next signature.
    VLookBestMetrics::Descriptor d{&font, VString("button"), VString("bevel"), VString("Go")};
    // The parts are type, style, text, face, font and size, joined by dots. They all belong to the
    // key, since two objects that share a signature also share one measurement.
    EXPECT_EQ(Str(d.Signature()), "button.bevel.Go.0.DejaVu Sans.12");
    // With an automatic font, its number takes the place of the name: "2" stands where "DejaVu
    // Sans" was, though the name is still set in the spec.
    font.SetAutomatic(kAutoStyleSheet_Main);
    font.SetFace(3);
    EXPECT_EQ(Str(d.Signature()), "button.bevel.Go.3.2.12");
    // A title longer than the signature's own room, and no font at all.
    const std::string title(700, 'x');
    VLookBestMetrics::Descriptor longTitle{&font, VString("text"), VString(), VString(title.c_str())};
    EXPECT_EQ(Str(longTitle.Signature()), "text.." + title + ".3.2.12");
    // A missing font gives the signature of a default spec. The empty style and text still keep
    // their dots, so the parts stay in place.
    VLookBestMetrics::Descriptor noFont{nullptr, VString("input"), VString(""), VString("")};
    VLayoutObjectFontSpec plain;
    EXPECT_EQ(Str(noFont.Signature()), "input...0." + Str(plain.GetFontName()) + "." + std::to_string(plain.GetSize()));
}

// Definitions share the figures of the process: a signature measured by one
// definition is taken by another with its own figure, whatever the order,
// and each equals the measurement itself.
TEST_F(FormFitting, DefinitionsShareTheFiguresOfEachSignature)
{
    // The first three cases differ from one another in size or title alone, so a key lacking
    // either part would mix up their figures.
    struct Case {
        const char* fType;
        const char* fText;
        int16_t fSize;
    } cases[] = {{"button", "Shared title", 12},    {"button", "Shared title", 24},
                 {"button", "Other title", 12},     {"input", "", 12},
                 {"text", "Shared\ntwo lines", 12}, {"", "Shared label", 18}};
    // Sized in full before the loop, because the descriptors keep pointers to its elements; a
    // vector growing later could move them and leave those pointers dangling.
    std::vector<VLayoutObjectFontSpec> fonts(std::size(cases));
    std::vector<VLookBestMetrics::Descriptor> descriptors;
    for (size_t i = 0; i < std::size(cases); ++i) {
        fonts[i].SetFontName(VString("DejaVu Sans"));
        fonts[i].SetSize(cases[i].fSize);
        descriptors.push_back({&fonts[i], VString(cases[i].fType), VString(), VString(cases[i].fText)});
    }
    VLookBestMetrics first, second;
    for (const VLookBestMetrics::Descriptor& d : descriptors)
        (void)first.GetMetrics(d);
    // The second definition asks in reverse, so a figure handed out by position instead of by
    // signature would not match. The decrement sits in the condition because the index is unsigned
    // and could not go below 0 to end the loop.
    for (size_t i = descriptors.size(); i-- > 0;) {
        // Measured directly, without going through either definition, so it serves as the
        // reference for the shared figure.
        const VLookBestMetrics::Metrics expected = VLookBestMetrics::ComputeMetrics(descriptors[i]);
        const VLookBestMetrics::Metrics shared = second.GetMetrics(descriptors[i]);
        EXPECT_EQ(shared.width, expected.width) << i;
        EXPECT_EQ(shared.height, expected.height) << i;
        // Holds for the empty text of the input as well, which still has the height of a line.
        EXPECT_GT(expected.height, 0) << i;
    }
    // A signature new to this definition is counted even if the first one has measured it already,
    // so six descriptors give 6.
    EXPECT_EQ(second.GetMeasureCount(), int32_t(descriptors.size()));
    // The same title at 12 and at 24 must differ in width, which proves that the size keeps the
    // figures apart.
    EXPECT_NE(first.GetMetrics(descriptors[0]).width, first.GetMetrics(descriptors[1]).width);
}

TEST_F(FormFitting, UnknownTypesAndGrowingControls)
{
    // A type without known measures adds nothing to an open edge: the bottom falls on the top, 10,
    // and the right on the left, 4.
    Rect r = Fit(R"({"type":"slider","top":10,"left":4})", 0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.right, 4);
    // Both edges given, margin 3: a height of 16 is too small for a line
    // height of 15 plus 3 and grows to 18; a height of 40 stays.
    r = Fit(R"({"type":"checkbox","top":0,"height":16,"left":0,"width":50})", 3);
    EXPECT_EQ(r.bottom, 18);
    r = Fit(R"({"type":"checkbox","top":0,"height":40,"left":0,"width":50})", 3);
    EXPECT_EQ(r.bottom, 40);
    // A "text" measures the laid out text.
    VRefPtr<VComputingGraphicContext> context(new VComputingGraphicContext, false);
    VRefPtr<VFont> font(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), 0, 12, 72), false);
    context->SetFont(font.Get(), 1);
    // The width goes in as the room available and comes back as the width used. 1000 is wide
    // enough to keep the two words on one line.
    double width = 1000, height = 0;
    context->GetTextBoxSize(VString("Two words"), width, height, true);
    // Placed at 0,0, so that the bottom and right edges are the measured height and width
    // themselves, rounded up.
    r = Fit(R"({"type":"text","text":"Two words","top":0,"left":0})", 0);
    EXPECT_EQ(r.bottom, int16_t(std::ceil(height)));
    EXPECT_EQ(r.right, int16_t(std::ceil(width)));
}

// Follows the builders' order on a real record: bounds, then font, then height. The font step must
// not settle the open bottom edge, as the height depends on the font it has just resolved.
TEST_F(FormFitting, AutomaticFontsLeaveTheHeightToBeMeasured)
{
    VRefPtr<VJSONObject> json = Parse(R"({"type":"input","top":10,"left":0,"width":20,"fontTheme":"additional"})");
    obj** record = newlien();
    ASSERT_NE(record, nullptr);
    VJSONForm::RawBounds raw{};
    // The bounds go straight into the record, while the raw bounds remember that no bottom and no
    // height were given.
    VJSONForm::GetBounds(json.Get(), (*record)->bounds, &raw);
    std::unique_ptr<VLayoutObjectFontSpec> spec(fForm->CreateFontSpecAndApply(record, json.Get(), true, &raw));
    EXPECT_EQ((*record)->bounds.top, 10);
    // Still equal to the top: the edge stays open until AdjustHeight runs.
    EXPECT_EQ((*record)->bounds.bottom, 10);
    EXPECT_EQ(Str(spec->GetFontName()), "DejaVu Sans");
    EXPECT_EQ(spec->GetSize(), GetAutomaticFont(kAutoStyleSheet_Additional).size);
    // The spec stays marked as automatic even after it has received a real font name and size, so
    // its theme is not lost.
    EXPECT_EQ(spec->GetAutomatic(), kAutoStyleSheet_Additional);
    // The same raw bounds are passed on, since the rectangle alone cannot show that its bottom of
    // 10 was never given.
    fForm->AdjustHeight(json.Get(), spec.get(), 0, raw, (*record)->bounds);
    EXPECT_GT((*record)->bounds.bottom, 10);
    DisposeObjHandle(record);
}
