// The value bag description of list boxes: kinds and their defaults, row
// heights, vocabularies, formats, colours and fonts, columns with headers
// and footers.
#include <gtest/gtest.h>

#include <string>

#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridDynamicColor.h"
#include "listbox/VGridDynamicHeight.h"
#include "listbox/VGridFont.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValueBag.h"
#include "forms/records/VDisplayFormat.h"
#include "values/PictureFiles8Z.h"
#include "values/VTree.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Parse;
using formstest::Value;
namespace G = GridBagKeys;

namespace {

// Builds the value bag of one list box from its JSON text. The same object serves as the form's
// definition and as the list box's own, so a test needs to write only the list box. fVariant and
// fTrees are filled by the same call that makes the bag.
struct Grid {
    explicit Grid(const std::string& inListbox)
    {
        fJSON = Parse(inListbox);
        fForm = VRefPtr<VJSONForm>(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, fJSON.Get()), false);
        fBag.Adopt(fForm->CreateObjGridBag(VString("LB"), fJSON.Get(), fVariant, fTrees));
    }
    // Walks a path such as "view/grid/h_grid_ovak" down from inBag, one key for each part, and
    // gives null when there is no such element. inBag itself is used unchecked, so a column passed
    // in must exist.
    const VValueBag* Element(const VValueBag* inBag, const char* inPath) const
    {
        VValueBag::StKeyPath path;
        VValueBag::GetKeysFromUTF8PathNoCopy(inPath, path);
        return inBag->GetUniqueElementByPath(path);
    }
    const VValueBag* At(const char* inPath) const { return Element(fBag.Get(), inPath); }
    // Columns count from 1. The result is null when the view holds no columns; the view itself has
    // to be there, which KindsAndTheirDefaults asserts for each of its kinds.
    const VValueBag* Column(int inN) const
    {
        const VBagArray* columns = At("view")->GetElements(G::column);
        return columns != nullptr ? columns->GetNth(inN) : nullptr;
    }

    // Members are destroyed in reverse order, so the trees and the bag go before the form that
    // made them, and the form before its JSON.
    VRefPtr<VJSONObject> fJSON;
    VRefPtr<VJSONForm> fForm;
    VRefPtr<VValueBag> fBag;
    unsigned char fVariant = 0;
    std::map<intptr_t, VRefPtr<VTree>> fTrees;
};

// A missing bag and a missing value both give inMissing, so a check can chain element lookups
// without testing each for null. The default -999 is a value that none of the tests expects as
// real data.
int32_t Long(const VValueBag* inBag, const StPackedDictionaryKey& inKey, int32_t inMissing = -999)
{
    int32_t v = inMissing;
    if (inBag == nullptr || !inBag->GetLong(inKey, v))
        return inMissing;
    return v;
}

// A colour element read back: its automatic kind, or its colour as ARGB
// (-999 when it does not load).
int64_t Colour(const VValueBag* inBag)
{
    VGridDynamicColor colour;
    if (inBag == nullptr || colour.LoadFromBag(*inBag) != VE_OK)
        return -999;
    // An automatic colour is told by a negative kind and has to be sorted out first, since only
    // the other colours are read as a static value. Callers that compare a colour narrow the
    // result to uint32_t, so that 0xFF00FF00 matches by its 32 bits.
    if (colour.GetAutomaticValue() < 0)
        return colour.GetAutomaticValue();
    return int64_t(VGridDynamicColor::ToRGBA(colour.GetStaticValue()));
}

// The height bag of a JSON value as "unit/line/pixel/height" (-: absent).
std::string Height(const VJSONForm& inForm, const std::string& inValue)
{
    VRefPtr<VValueBag> bag;
    bag.Adopt(inForm.CreateObjGridHeightBag(Value(inValue)));
    std::string out;
    // The four values are written in this fixed order, so "3em" gives "2/3/-/-" and "20px" gives
    // "1/-/20/20".
    for (const StPackedDictionaryKey* k :
         {&G::dh_unit.GetKey(), &G::dh_line.GetKey(), &G::dh_pixel.GetKey(), &G::dh_height.GetKey()}) {
        int32_t v = Long(bag.Get(), *k);
        // The slash is left out only while the text is still empty. An absent first value adds
        // "-", so the ones after it are still set apart.
        out += (out.empty() ? "" : "/") + (v == -999 ? std::string("-") : std::to_string(v));
    }
    return out;
}

}  // namespace

TEST(FormListbox, KindsAndTheirDefaults)
{
    // The kind comes from "listboxType" by exact match: "Array" with a capital and the number 7
    // both fall back to kind 0. Kind 0 has variant 34 and the others 35. Selections get a
    // "database" element and collections a "collection" element. Without settings of its own, kind
    // 0 has automatic heights from 1 to 1600 lines, which the other kinds lack.
    struct Case {
        const char* json;
        int kind;
        unsigned char variant;
        bool database, collection;
        int minLines, maxLines;   // -1: no element
    } cases[] = {
        {R"({})", 0, 34, false, false, 1, 1600},
        {R"({"listboxType":"Array","table":2})", 0, 34, false, false, 1, 1600},
        {R"({"listboxType":7})", 0, 34, false, false, 1, 1600},
        {R"({"listboxType":"currentSelection","table":2})", 1, 35, true, false, -1, -1},
        {R"({"listboxType":"namedSelection"})", 2, 35, true, false, -1, -1},
        {R"({"listboxType":"collection","dataSource":"Form.items","currentItemSource":"Form.cur"})", 3, 35, false, true,
         -1, -1},
        {R"({"rowHeightAutoMin":"3em","rowHeightAutoMax":"20px"})", 0, 34, false, false, 3, -1},
    };
    for (const Case& c : cases) {
        Grid g(c.json);
        EXPECT_EQ(Long(g.fBag.Get(), G::data_kind), c.kind) << c.json;
        EXPECT_EQ(g.fVariant, c.variant) << c.json;
        EXPECT_EQ(g.At("database") != nullptr, c.database) << c.json;
        EXPECT_EQ(g.At("collection") != nullptr, c.collection) << c.json;
        const VValueBag* min = g.At("automaticMin");
        const VValueBag* max = g.At("automaticMax");
        EXPECT_EQ(min != nullptr ? Long(min, G::dh_line) : -1, c.minLines) << c.json;
        // Here -1 stands for two cases, no element at all and an element without a line count. The
        // second is the last row, whose maximum "20px" is held in pixels. For the minimum above,
        // an element without lines would give -999 instead.
        EXPECT_EQ(max != nullptr ? Long(max, G::dh_line, -1) : -1, c.maxLines) << c.json;
        ASSERT_NE(g.At("view"), nullptr) << c.json;
        EXPECT_EQ(Long(g.fBag.Get(), G::version), 1) << c.json;
    }
    // "dataSource" goes to a different place for each kind. A collection stores it as its
    // expression and leaves the variable without a name, while an array stores it as the
    // variable's name.
    Grid collection(R"({"listboxType":"collection","dataSource":"Form.items","currentItemSource":"Form.cur"})");
    VString text;
    EXPECT_TRUE(collection.At("collection")->GetString(G::collection_expr, text));
    EXPECT_EQ(text.ToStdString(), "Form.items");
    EXPECT_FALSE(collection.At("variable")->GetString(G::name, text));
    Grid array(R"({"dataSource":"aNames"})");
    EXPECT_TRUE(array.At("variable")->GetString(G::name, text));
    EXPECT_EQ(text.ToStdString(), "aNames");
    EXPECT_EQ(Long(array.At("view"), G::column_resizing.GetKey()), 2);
    // "legacy" is expressed by leaving the attribute out, whereas a list box that says nothing
    // gets the value 2.
    Grid legacy(R"({"resizingMode":"legacy"})");
    EXPECT_EQ(Long(legacy.At("view"), G::column_resizing.GetKey()), -999);
}

TEST(FormListbox, RowHeights)
{
    Grid g("{}");
    // Unit 2 counts lines and unit 1 pixels, and a pixel height is stored twice, as pixel and as
    // height. A bare number in a string, "px" and "pt" all mean pixels, without conversion. Blanks
    // may stand between number and unit but not in front. An empty string or a JSON number means
    // one line, while text that can't be read leaves all four values out. 2147483647 is the
    // largest number taken; one more is refused, not wrapped.
    struct Case {
        const char* value;
        const char* bag;
    } cases[] = {
        {R"("")", "2/1/-/-"},
        {R"(12)", "2/1/-/-"},
        {R"("20")", "1/-/20/20"},
        {R"("20px")", "1/-/20/20"},
        {R"("20pt")", "1/-/20/20"},
        {R"("20 px")", "1/-/20/20"},
        {R"("3em")", "2/3/-/-"},
        {R"("3  em")", "2/3/-/-"},
        {R"("20%")", "-/-/-/-"},
        {R"("2.5em")", "-/-/-/-"},
        {R"("px")", "-/-/-/-"},
        {R"(" 20")", "-/-/-/-"},
        {R"("99999999999999999999px")", "-/-/-/-"},
        {R"("2147483647")", "1/-/2147483647/2147483647"},
        {R"("2147483648")", "-/-/-/-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Height(*g.fForm, c.value), c.bag) << c.value;
    // A number in "rowHeight" counts as absent: one line.
    Grid number(R"({"rowHeight":30})");
    EXPECT_EQ(Long(number.At("view/rows_dynamic_height"), G::dh_line.GetKey()), 1);
}

// The writers give back what the readers read: heights through the grid's
// dynamic height, colours through its dynamic colour, fonts through its
// cell font, each in the canonical spelling.
TEST(FormListbox, HeightsColoursAndFontsRoundTrip)
{
    Grid g("{}");
    // Several spellings shrink to one: "20", "20px" and "20 pt" are the same height and are
    // written as "20px", and the default for an empty or wrong value becomes "1em".
    struct HeightCase {
        const char* value;
        const char* written;
    } heights[] = {{R"("20")", "20px"}, {R"("20 pt")", "20px"}, {R"("7px")", "7px"},
                   {R"("3em")", "3em"}, {R"("")", "1em"},       {R"(12)", "1em"}};
    for (const HeightCase& c : heights) {
        VRefPtr<VValueBag> bag;
        bag.Adopt(g.fForm->CreateObjGridHeightBag(Value(c.value)));
        VGridDynamicHeight height;
        ASSERT_EQ(height.LoadFromBag(*bag), VE_OK);
        // The value is asked for in the height's own unit, so a height in lines is written in
        // lines and not converted to pixels.
        VString text = VJSONForm::ConvertListboxHeightToJSON(height.GetUnit(), height.GetValue(height.GetUnit()));
        EXPECT_EQ(text.ToStdString(), c.written) << c.value;
        // Reading the written text again must give the same bag as the first value, so the new
        // spelling changes nothing. The quotes are added because Value parses JSON, where a bare
        // 20px would be no value.
        EXPECT_EQ(Height(*g.fForm, '"' + text.ToStdString() + '"'), Height(*g.fForm, c.value)) << c.value;
    }
    // A unit the writer does not know gives the number without a suffix.
    EXPECT_EQ(VJSONForm::ConvertListboxHeightToJSON(EGridHeightUnit(5), 4).ToStdString(), "4");

    // One fill of each sort: a plain colour, the automatic one and transparent. Each is read into
    // a bag, loaded as a grid colour and written back under the same key.
    for (const char* fill : {"#12ab34", "automatic", "transparent"}) {
        VRefPtr<VJSONObject> json = Parse(std::string(R"({"fill":")") + fill + R"("})");
        VRefPtr<VValueBag> bag;
        bag.Adopt(g.fForm->CreateObjGridColorBag(json.Get(), VString("fill"), V8ZColor::sAutomaticFillColor, nullptr));
        VGridDynamicColor colour;
        ASSERT_EQ(colour.LoadFromBag(*bag), VE_OK);
        VRefPtr<VJSONObject> out(new VJSONObject, false);
        // Transparency is handed to the writer as an argument of its own, next to the colour.
        VJSONForm::ConvertListboxColorToJSON(out.Get(), VString("fill"), colour, std::string(fill) == "transparent");
        VString written;
        EXPECT_TRUE(out->GetPropertyAsString(VString("fill"), written));
        EXPECT_EQ(written.ToStdString(), fill);
    }

    // The alignments are written even when the JSON had none, as "automatic", while weight, style,
    // decoration, family and size appear only if they were given.
    struct FontCase {
        const char* json;
        const char* written;   // the writer's keys, as JSON
    } fonts[] = {
        {R"({"fontFamily":"DejaVu Serif","fontSize":14,"fontWeight":"bold","fontStyle":"italic",
             "textDecoration":"underline","textAlign":"justify","verticalAlign":"bottom"})",
         R"({"textAlign":"justify","verticalAlign":"bottom","fontFamily":"DejaVu Serif","fontSize":14,)"
         R"("fontWeight":"bold","fontStyle":"italic","textDecoration":"underline"})"},
        {R"({"textAlign":"center","verticalAlign":"middle"})", R"({"textAlign":"center","verticalAlign":"middle"})"},
        {R"({"fontFamily":"DejaVu Sans","fontSize":9})",
         R"({"textAlign":"automatic","verticalAlign":"automatic","fontFamily":"DejaVu Sans","fontSize":9})"},
    };
    for (const FontCase& c : fonts) {
        VRefPtr<VJSONObject> json = Parse(c.json);
        VRefPtr<VValueBag> bag;
        bag.Adopt(g.fForm->CreateObjGridFontBag(json.Get(), nullptr));
        VGridFont font;
        ASSERT_EQ(font.LoadFromBag(*bag), VE_OK);
        VRefPtr<VJSONObject> out(new VJSONObject, false);
        VJSONForm::ConvertListboxFontToJSON(out.Get(), font);
        VString text;
        VJSONWriter writer;
        EXPECT_EQ(writer.StringifyObject(out.Get(), text), VE_OK);
        // The comparison is by text, so the order of the keys counts too: alignments first, then
        // family, size, weight, style and decoration, whatever order the input had.
        EXPECT_EQ(text.ToStdString(), c.written) << c.json;
    }
}

TEST(FormListbox, Vocabularies)
{
    // The readers are static, so plain function pointers can hold them and one table covers them
    // all. A word must match exactly, and anything else gives the reader's own default: "Object"
    // gives 1 where "object" gives 8. A JSON number is not taken as a code: the selection mode 1
    // gives the default 3, not the 1 of "single", and the save mode 2 gives 1, not the 2 of
    // "reference".
    struct Case {
        int (*reader)(const VJSONValue&);
        const char* value;
        int code;
    } cases[] = {
        {&VJSONForm::GetObjGridSelectionMode, R"("")", 3},
        {&VJSONForm::GetObjGridSelectionMode, R"("none")", 0},
        {&VJSONForm::GetObjGridSelectionMode, R"("single")", 1},
        {&VJSONForm::GetObjGridSelectionMode, R"(1)", 3},
        {&VJSONForm::GetObjGridVariableType, R"("integer")", 3},
        {&VJSONForm::GetObjGridVariableType, R"("object")", 8},
        {&VJSONForm::GetObjGridVariableType, R"("Object")", 1},
        {&VJSONForm::GetObjGridVariableCalculation, R"("custom")", 0},
        {&VJSONForm::GetObjGridVariableCalculation, R"("sumSquares")", 5},
        {&VJSONForm::GetObjGridVariableCalculation, R"(true)", 0},
        {&VJSONForm::GetObjGridBorderLineStyle, R"("double")", 5},
        {&VJSONForm::GetObjGridBorderLineStyle, R"("thick")", 6},
        {&VJSONForm::GetObjGridAlignStyle, R"("justify")", 3},
        {&VJSONForm::GetObjGridAlignStyle, R"("middle")", 1},
        {&VJSONForm::GetObjGridAlignStyle, R"("")", 7},
        {&VJSONForm::GetObjGridIconLocation, R"("right")", 2},
        {&VJSONForm::GetObjGridIconLocation, R"("top")", 0},
        {&VJSONForm::GetObjGridChoiceListSaveMode, R"("reference")", 2},
        {&VJSONForm::GetObjGridChoiceListSaveMode, R"(2)", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reader(Value(c.value)), c.code) << c.value;
    // This reader has no default of its own and returns the caller's for an unknown word. 9 is no
    // result of a known word here, so it shows where the value came from.
    EXPECT_EQ(VJSONForm::GetObjGridScrollbarMode(Value(R"("sometimes")"), 9), 9);
    EXPECT_EQ(VJSONForm::GetObjGridScrollbarMode(Value(R"("automatic")"), 9), 2);
    EXPECT_TRUE(VJSONForm::IsObjGridGotoPage(Value(R"("gotoPage")")));
    EXPECT_FALSE(VJSONForm::IsObjGridGotoPage(Value(R"("gotopage")")));
}

TEST(FormListbox, FormatsOfColumns)
{
    // The text is split at the first semicolon only, so "A;B;C" gives "A" for true and "B;C" for
    // false. Without a semicolon the whole text stands for true.
    struct Case {
        const char* format;
        const char* trueText;
        const char* falseText;
    } cases[] = {
        {"Yes;No", "Yes", "No"}, {"Yes", "Yes", ""}, {";No", "", "No"}, {"A;B;C", "A", "B;C"},
    };
    for (const Case& c : cases) {
        Grid g(std::string(R"({"columns":[{"booleanFormat":")") + c.format + R"("}]})");
        const VValueBag* format = g.Element(g.Column(1), "display/format");
        ASSERT_NE(format, nullptr);
        VString t, f;
        EXPECT_TRUE(format->GetString(G::true_string, t));
        // The empty half is stored as well: for "Yes" the false text must be present and empty,
        // not missing.
        EXPECT_TRUE(format->GetString(G::false_string, f));
        EXPECT_EQ(t.ToStdString(), c.trueText) << c.format;
        EXPECT_EQ(f.ToStdString(), c.falseText) << c.format;
        EXPECT_EQ(Long(format, G::boolean.GetKey()), 1) << c.format;   // a boolean format without a title
    }
    // Date, time and picture formats by their names; unknown names write
    // nothing.
    {
        Grid g(R"({"columns":[{"dateFormat":"iso8601 blankIfNull","pictureFormat":"tiled"},)"
               R"({"timeFormat":"hh_mm"},{"dateFormat":"someday","timeFormat":"later"}]})");
        const VValueBag* first = g.Element(g.Column(1), "display/format");
        ASSERT_NE(first, nullptr);
        // The same codes as in the display formats of other form objects: "iso8601" is 8, and
        // "hh_mm" below is 2.
        EXPECT_EQ(Long(first, G::date), 8);
        bool blank = false;
        EXPECT_TRUE(first->GetBool(G::blank_if_null, blank));
        EXPECT_TRUE(blank);
        EXPECT_EQ(Long(first, G::picture), MakePictureMosaic(kPictureMode_Tiled));
        const VValueBag* second = g.Element(g.Column(2), "display/format");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Long(second, G::time), 2);
        // blank still holds true from the first column, so a false here was really read. A known
        // name without "blankIfNull" stores the flag as false.
        EXPECT_TRUE(second->GetBool(G::blank_if_null, blank));
        EXPECT_FALSE(blank);
        const VValueBag* third = g.Element(g.Column(3), "display/format");
        // Unknown names still leave a format element, only without date, time or flag. An absent
        // flag therefore means that no name was recognised, which differs from a flag stored as
        // false.
        ASSERT_NE(third, nullptr);
        int32_t none = 0;
        EXPECT_FALSE(third->GetLong(G::date, none));
        EXPECT_FALSE(third->GetLong(G::time, none));
        EXPECT_FALSE(third->GetBool(G::blank_if_null, blank));
    }
    // The two numbers depend on type, title and boolean format together. A title with a boolean
    // format gives 2 and 2 even without a "controlType", while a popup with a title gives 1 and 1.
    // An empty column gives 1 and 2, and a boolean format alone, as in the first loop, stores 1 as
    // its boolean.
    struct Control {
        const char* column;
        int formatKind, boolean;
    } controls[] = {
        {R"({"controlType":"checkbox"})", 2, 2},
        {R"({"controlType":"popup","controlTitle":"t"})", 1, 1},
        {R"({"controlTitle":"t","booleanFormat":"a;b"})", 2, 2},
        {R"({})", 1, 2},
    };
    for (const Control& c : controls) {
        Grid g(std::string(R"({"columns":[)") + c.column + "]}");
        EXPECT_EQ(Long(g.Element(g.Column(1), "display"), G::format_kind.GetKey()), c.formatKind) << c.column;
        EXPECT_EQ(Long(g.Element(g.Column(1), "display/format"), G::boolean.GetKey()), c.boolean) << c.column;
    }
}

TEST(FormListbox, ColoursFontsAndColumns)
{
    // A list box without "fill" must come out with the same even-row colour as one that says
    // "automatic".
    Grid none(R"({"columns":[{}]})");
    Grid automatic(R"({"fill":"automatic","columns":[{}]})");
    const VValueBag* evenNone = none.At("view/back_color/even_ovak");
    const VValueBag* evenAuto = automatic.At("view/back_color/even_ovak");
    ASSERT_NE(evenNone, nullptr);
    ASSERT_NE(evenAuto, nullptr);
    EXPECT_EQ(Colour(evenNone), Colour(evenAuto));
    // Without "alternateFill" the odd rows take the very bag of the even rows.
    EXPECT_EQ(none.At("view/back_color/odd_ovak"), evenNone);
    // The same sharing inside a column. Pointers are compared, not colours, so a change made
    // through one of the two would show in the other.
    EXPECT_EQ(none.Element(none.Column(1), "display/back_color/odd_ovak"),
              none.Element(none.Column(1), "display/back_color/even_ovak"));

    // A transparent fill is recorded twice, as a flag of the view and as a coded colour of the
    // even rows. "alternateFill" keeps its own colour and gets full opacity: "#00ff00" becomes
    // 0xFF00FF00.
    Grid transparent(R"({"fill":"transparent","horizontalLineStroke":"transparent","alternateFill":"#00ff00"})");
    bool flag = false;
    EXPECT_TRUE(transparent.At("view")->GetBool(G::transparent, flag) && flag);
    bool coded = false;
    EXPECT_TRUE(transparent.At("view/back_color/even_ovak")->GetBool(G::is8zcolor, coded) && coded);
    EXPECT_EQ(Colour(transparent.At("view/back_color/even_ovak")), V8ZColor::kKind_Transparent);
    EXPECT_EQ(uint32_t(Colour(transparent.At("view/back_color/odd_ovak"))), 0xFF00FF00u);
    // A transparent line is not given a colour to check here; it is marked as not visible. flag
    // was true from the check above, so the false has to come from this call.
    EXPECT_TRUE(transparent.At("view/grid/h_grid_ovak")->GetBool(G::visible.GetKey(), flag) && !flag);

    // One column sets nearly everything, so that inheritance from the list box shows next to its
    // own values: the size and the bold come from the list box, the italic and the alignment from
    // the column. The second entry of the array is a plain string.
    Grid g(R"({"fontFamily":"DejaVu Sans","fontSize":14,"fontWeight":"bold","alternateFill":"#0000ff",
              "columns":[{"dataSource":["a","b"],"textAlign":"justify","fontStyle":"italic","width":70000,
                          "header":{"text":"H","icon":"/RESOURCES/h.png","iconPlacement":"right","tooltip":"tip"},
                          "footer":{"variableCalculation":"custom","wordwrap":"none","fontFamily":"Other"},
                          "choiceList":["x","y"],"events":["onClick"]},
                         "not a column"]})");
    // The string counts as a column too, so both entries are there.
    EXPECT_EQ(Long(g.At("view"), G::columns), 2);
    bool hierarchical = false;
    // The first column's "dataSource" is an array of two names, and the view is read back as
    // hierarchical.
    EXPECT_TRUE(g.At("view")->GetBool(G::hierarchical.GetKey(), hierarchical) && hierarchical);
    const VValueBag* column = g.Column(1);
    const VValueBag* font = g.Element(column, "display/font");
    EXPECT_EQ(Long(font, G::horizontal_alignment.GetKey()), 3);
    EXPECT_EQ(Long(font, G::face), 1 | 2);   // its own italic, the list box's bold
    EXPECT_EQ(Long(font, G::size), 14);
    int16_t width = 0;
    // The width is kept in 16 bits. 70000 is limited to the largest value, 32767; cutting off the
    // high bits would have left 4464.
    VWord w;
    ASSERT_TRUE(column->GetAttribute(G::width.GetKey(), w));
    width = w.GetWord();
    EXPECT_EQ(width, 32767);
    const VValueBag* header = g.Element(column, "header");
    VString text;
    EXPECT_TRUE(header->GetString(G::title, text));
    EXPECT_EQ(text.ToStdString(), "H");
    // Tips are a list of elements, and GetNth counts from 1 here as it does for columns. The list
    // must exist before its first entry is read.
    const VBagArray* tips = header->GetElements(VValueBag::StKey("help_tip"));
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->GetNth(1)->GetString(VValueBag::StKey("name"), text));
    EXPECT_TRUE(g.Element(header, "icon")->GetString(G::name_id, text));
    // The header icon gets the "path:" prefix as other picture paths of a form do.
    EXPECT_EQ(text.ToStdString(), "path:/RESOURCES/h.png");
    EXPECT_EQ(Long(g.Element(header, "font"), G::face), 2);   // inherits the list box's weight
    const VValueBag* footer = g.Element(column, "footer");
    VByte content;
    ASSERT_TRUE(footer->GetAttribute(G::footercontent.GetKey(), content));
    // "custom" is calculation code 0. The attribute is asserted to exist first, since 0 is also
    // what an untouched value might hold.
    EXPECT_EQ(content.GetByte(), 0);
    EXPECT_EQ(Long(g.Element(footer, "display/font"), G::face), 0);   // a footer does not inherit fonts
    // The word "none" is stored as a false wordwrap, not as an absent one.
    EXPECT_TRUE(g.Element(footer, "display/format")->GetBool(G::wordwrap.GetKey(), flag) && !flag);
    // The choice list yields one tree, handed back through the map and not inside the bag.
    EXPECT_EQ(g.fTrees.size(), 1u);
    VString flags;
    EXPECT_TRUE(g.Element(column, "language")->GetString(G::script_flags, flags));
    // The events are stored as a string with one digit for each flag. With only "onClick" the
    // fifth of the first six is set; the rest of the string is not looked at.
    EXPECT_EQ(flags.ToStdString().substr(0, 6), "000010");
    // The odd rows of a column without its own "alternateFill" take the list box's.
    EXPECT_EQ(uint32_t(Colour(g.Element(column, "display/back_color/odd_ovak"))), 0xFF0000FFu);
    // An entry that is not an object is a column of defaults.
    ASSERT_NE(g.Column(2), nullptr);
    // The defaults include a header, although the entry gives none.
    EXPECT_NE(g.Element(g.Column(2), "header"), nullptr);

    // The record keeps the trees its columns made.
    VRefPtr<VJSONObject> form = Parse(R"({"objects":{"lb":{"type":"listbox","columns":[{"choiceList":["a"]}],
                                                   "hideFocusRing":true}}})");
    VRefPtr<VJSONForm> definition(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, form.Get()), false);
    obj** list = definition->CreateObjectList();
    // The list box is the only object of the form, so it is the first one on page 1. lb points
    // into the record list and is valid only as long as that list is.
    auto* lb = ObjRecord<listboxobj>(ObjRecord<debut>(list)->pages[1].first);
    // The same variant that CreateObjGridBag reports for a list box without "listboxType" reaches
    // the record.
    EXPECT_EQ(lb->variant, 34);
    EXPECT_EQ(lb->kindByte, 10);
    EXPECT_EQ(lb->hideFocusRing, 1);
    EXPECT_EQ(lb->trees.size(), 1u);
    ASSERT_NE(lb->gridBag, nullptr);
    // Comes last because the checks above still read through lb.
    ClearForm(&list, false);
}
