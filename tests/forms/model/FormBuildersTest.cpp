// The builders of JSON form objects: the dispatch of every "type", static
// texts and inputs, buttons and picture controls, lists, indicators and
// pictures, area objects; bad input keeps defaults or skips the object.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "designlists/VDesignLists.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/detail/VLookBestMetrics.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "forms/records/VDragDropSettings.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "values/EntryAttributes8Z.h"
#include "values/VTree.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Parse;

namespace {

// One object built by the dispatch of a form holding only it.
class Built {
public:
    // The object text is wrapped as the single entry "o" of a form, then the form is made from
    // that JSON and asked for its list. Optional database and folder serve the tests that look up
    // lists, tables or picture files.
    explicit Built(const std::string& inObject, V8ZDatabase* inDatabase = nullptr, IFolder* inFolder = nullptr)
    {
        fJSON = Parse(R"({"objects":{"o":)" + inObject + "}}");
        fForm = VRefPtr<VJSONForm>(new VJSONForm(inDatabase, nullptr, VString("F"), inFolder, fJSON.Get()), false);
        fHeader = fForm->CreateObjectList();
    }
    // The list is cleared in the destructor's body, before the members are released, so the form
    // and its JSON are still alive while the records go.
    ~Built() { ClearForm(&fHeader, false); }
    // Takes the first object of page 1, where the tests' objects land. Null means that there is no
    // list or that the dispatch skipped the object, which some tests expect.
    obj* Record() const
    {
        if (fHeader == nullptr)
            return nullptr;
        obj** first = ObjRecord<debut>(fHeader)->pages[1].first;
        return first != nullptr ? *first : nullptr;
    }
    // The cast is unchecked: the caller must name the struct that fits the record's type, as
    // lienobj for type 9 or texte for type 5. A null record stays null.
    template <class T>
    T* As() const
    {
        return static_cast<T*>(Record());
    }
    lienobj* Active() const { return As<lienobj>(); }
    std::string Format() const
    {
        // The format is a length byte followed by its characters, so "###" is stored as 3 and
        // three signs. Coded date formats do not follow this layout and must be compared as bytes.
        const uint8_t* f = Active()->format;
        return std::string(reinterpret_cast<const char*>(f + 1), f[0]);
    }

private:
    // Members are released in reverse order, so the JSON, declared first, outlives the form made
    // from it.
    VRefPtr<VJSONObject> fJSON;
    VRefPtr<VJSONForm> fForm;
    // Handle of the list's header, owned by this object and freed through ClearForm.
    obj** fHeader = nullptr;
};

// Reads a number or time bound, whose value bytes hold a double. Copying them avoids reading a
// double through a byte array that may not be aligned for it. Date bounds hold three 16-bit
// numbers instead and must not be passed here.
double RealBound(const borne& inBound)
{
    double d = 0;
    std::memcpy(&d, inBound.value, sizeof d);
    return d;
}

}  // namespace

TEST(FormBuilders, EveryTypeOfTheDispatchReachesItsBuilder)
{
    // The rows follow the order of the form's own type table, since row i is compared with type
    // name i. A type added to the dispatch needs its row at the same position.
    struct Case {
        const char* type;
        uint8_t record;
        int controlKind;   // -1: not an active object
    } cases[] = {
        {"text", 5, -1},          {"input", 9, 0},         {"button", 9, 2},       {"checkbox", 9, 4},
        {"radio", 9, 3},          {"dropdown", 9, 26},     {"combo", 9, 25},       {"groupBox", 20, -1},
        {"tab", 9, 16},           {"rectangle", 2, -1},    {"line", 6, -1},        {"picture", 10, -1},
        {"write", 25, -1},        {"webArea", 23, -1},     {"view", 26, -1},       {"subform", 11, -1},
        {"oval", 4, -1},          {"listbox", 22, -1},     {"plugin", 9, 11},      {"splitter", 9, 29},
        {"progress", 9, 12},      {"ruler", 9, 13},        {"stepper", 9, 13},     {"spinner", 9, 12},
        {"list", 9, 23},          {"buttonGrid", 9, 22},   {"picturePopup", 9, 17}, {"pictureButton", 9, 27},
    };
    // A fatal check, because the loop runs to the form's count and would read past the end of
    // cases if the table had fewer rows.
    ASSERT_EQ(VJSONForm::GetObjectTypeCount(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < VJSONForm::GetObjectTypeCount(); ++i) {
        const Case& c = cases[i];
        EXPECT_STREQ(VJSONForm::GetObjectTypeName(i), c.type);
        Built b(std::string(R"({"type":")") + c.type + R"(","left":5,"top":6,"width":10,"height":20})");
        ASSERT_NE(b.Record(), nullptr) << c.type;
        EXPECT_EQ(b.Record()->type, c.record) << c.type;
        EXPECT_EQ(b.Record()->name.ToStdString(), "o") << c.type;
        EXPECT_EQ(b.Record()->bounds.left, 5) << c.type;
        // Top 6 plus height 20 gives 26. The height is large enough for the types that fit
        // themselves to their font to keep it.
        EXPECT_EQ(b.Record()->bounds.bottom, 26) << c.type;
        // Records of other types are not lienobj, so their controlKind must not be read through
        // Active.
        if (c.controlKind >= 0) {
            EXPECT_EQ(b.Active()->controlKind, c.controlKind) << c.type;
        }
    }
    // Type names are matched with their case, so "Text" is as unknown as "unknownThing". A number
    // or a missing type skips the object too, and the form then holds no record.
    for (const char* skipped : {R"({"type":"Text"})", R"({"type":"unknownThing"})", R"({"type":7})", R"({})"}) {
        Built b(skipped);
        EXPECT_EQ(b.Record(), nullptr) << skipped;
    }
}

TEST(FormBuilders, KeysOfTheWrongKindKeepTheDefaults)
{
    Built input(R"({"type":"input","enterable":"no","focusable":0,"multiline":true,"borderStyle":4,
                   "printFrame":3,"textAngle":"90","left":"x","top":99999999,"height":5,"contextMenu":false})");
    lienobj* r = input.Active();
    ASSERT_NE(r, nullptr);
    // The string "no" is not the boolean false, so the input stays enterable. The number 0 given
    // for focusable is ignored in the same way.
    EXPECT_EQ((*r->entryAttributes)->enterable, 1);
    EXPECT_EQ(r->focusable, 1);
    EXPECT_EQ(r->multiLine, 0);
    // 6 is also the border that web, write and list objects get when they name none, so a number
    // instead of a style word counts as no style.
    EXPECT_EQ(r->borderStyle, 6);
    EXPECT_EQ(r->fixedPrintFrame, 0);   // present and not "fixed"
    EXPECT_EQ(r->textAngle, 0);
    EXPECT_EQ(r->contextMenu, 0);       // present and not "automatic"
    // Coordinates beyond the 16-bit range are clamped, not wrapped.
    EXPECT_EQ(r->bounds.top, 32767);
    // Top plus height 5 lies beyond the limit as well, so the bottom edge stops at the same 32767
    // and does not turn negative.
    EXPECT_EQ(r->bounds.bottom, 32767);
    EXPECT_EQ(r->bounds.left, 0);
}

TEST(FormBuilders, TextsAndInputs)
{
    Built text(R"({"type":"text","text":"Name:","borderStyle":"dotted","textAngle":90})");
    auto* t = text.As<texte>();
    EXPECT_EQ(t->text.ToStdString(), "Name:");
    EXPECT_EQ(t->borderStyle, 2);
    EXPECT_EQ(t->textAngle, 90);
    // Without colours in the JSON a text gets a transparent fill and the automatic line colour,
    // not black on white.
    EXPECT_TRUE(t->drawing.GetFillColor().IsTransparent());
    EXPECT_EQ(t->drawing.GetLineColor(), V8ZColor::sAutomaticLineColor);

    // An absent hint gives 33. Any hint given but not recognised, here the wrong case or a number,
    // gives 5 like "undefined", so being absent and being unknown are two different cases.
    struct Kind {
        const char* json;
        uint8_t valueKind;
    } kinds[] = {
        {R"({"type":"input"})", 33},
        {R"({"type":"input","dataSourceTypeHint":"undefined"})", 5},
        {R"({"type":"input","dataSourceTypeHint":"integer"})", 9},
        {R"({"type":"input","dataSourceTypeHint":"Integer"})", 5},
        {R"({"type":"input","dataSourceTypeHint":12})", 5},   // a hint, though not a word
    };
    for (const Kind& k : kinds) {
        Built b(k.json);
        EXPECT_EQ(b.Active()->valueKind, k.valueKind) << k.json;
    }

    // Focus can be taken away from an input that is not enterable. On an enterable one
    // "focusable":false is overruled, since typing needs the focus, and controlKind tells the two
    // apart.
    Built locked(R"({"type":"input","enterable":false,"focusable":false})");
    EXPECT_EQ(locked.Active()->focusable, 0);
    EXPECT_EQ(locked.Active()->controlKind, 1);
    Built open(R"({"type":"input","enterable":true,"focusable":false})");
    EXPECT_EQ(open.Active()->focusable, 1);
    EXPECT_EQ(open.Active()->controlKind, 0);

    // multiline "yes", "no" and "automatic" give 1, 2 and 0. wordwrap is kept with "yes" alone:
    // the last row asks for "none", which would be 2, yet stores 0.
    struct Lines {
        const char* json;
        uint8_t multiLine, wordWrap;
    } lines[] = {
        {R"({"type":"input","multiline":"no","wordwrap":"normal"})", 2, 0},
        {R"({"type":"input","multiline":"yes","wordwrap":"normal"})", 1, 1},
        {R"({"type":"input","multiline":"yes","wordwrap":"none"})", 1, 2},
        {R"({"type":"input","multiline":"automatic","wordwrap":"none"})", 0, 0},
    };
    for (const Lines& l : lines) {
        Built b(l.json);
        EXPECT_EQ(b.Active()->multiLine, l.multiLine) << l.json;
        EXPECT_EQ(b.Active()->wordWrap, l.wordWrap) << l.json;
    }

    // A missing printFrame means a fixed frame, as the next object shows, so a present value is
    // needed to get 0.
    Built frames(R"({"type":"input","printFrame":"variable"})");
    EXPECT_EQ(frames.Active()->fixedPrintFrame, 0);
    Built noFrame(R"({"type":"input"})");
    EXPECT_EQ(noFrame.Active()->fixedPrintFrame, 1);
    EXPECT_EQ(noFrame.Active()->inputMarker, 1);
    EXPECT_EQ(noFrame.Active()->clickFocus, 1);
    EXPECT_EQ(noFrame.Active()->contextMenu, 1);
    // Without the key there is no tip object at all, unlike an empty tooltip, which makes one with
    // an empty name.
    EXPECT_EQ(noFrame.Active()->tooltip.Get(), nullptr);

    // Sets many keys at once, so that one builder taking over another's field would show.
    Built full(R"({"type":"input","placeholder":"p","entryFilter":"&9","defaultValue":"d","tooltip":"t",
                  "textDecoration":"lineThrough","memorizeValue":true,"scrollbarVertical":"automatic",
                  "scrollbarHorizontal":"visible","styledText":true,"choiceList":["a","b"]})");
    lienobj* r = full.Active();
    EXPECT_EQ(r->placeholder.ToStdString(), "p");
    EXPECT_EQ(r->entryFilter.ToStdString(), "&9");
    EXPECT_EQ(r->defaultValue.ToStdString(), "d");
    ASSERT_NE(r->tooltip.Get(), nullptr);
    EXPECT_EQ(r->tooltip->GetName().ToStdString(), "t");
    // -1 marks a tip that carries its own text.
    EXPECT_EQ(r->tooltip->GetNumber(), -1);
    EXPECT_EQ(r->strikeThrough, 1);
    EXPECT_TRUE(r->flags & kObjFlag_MemorizeValue);
    // "automatic" is stored as 2 and "visible" as 1; "hidden", in the list test further down, is
    // 0.
    EXPECT_EQ((*r->entryAttributes)->verticalScrollBar, 2);
    EXPECT_EQ((*r->entryAttributes)->horizontalScrollBar, 1);
    EXPECT_EQ(r->styledText, 1);
    ASSERT_NE((*r->entryAttributes)->choiceTree, nullptr);
    EXPECT_EQ((*r->entryAttributes)->choiceTree->GetChildCount(), 2u);
}

// "keyboardDialect" is kept only when its language code names a dialect.
TEST(FormBuilders, KeyboardDialectsOfInputsAndStyledAreas)
{
    // The dialect is a piece of raw JSON with its own quotes, which lets the table pass a number
    // and null as well as strings. The number 1036 gives 0, because a code is looked up from a
    // string and not taken over as it is.
    struct Case {
        const char* dialect;   // the JSON value, as written
        int32_t expected;
    } cases[] = {
        {R"("fr-CA")", 3084}, {R"("ja")", 1041}, {R"("en-GB")", 2057}, {R"("zz-ZZ")", 0},
        {R"("")", 0},         {"1036", 0},       {"null", 0},
    };
    for (const Case& c : cases) {
        Built input(std::string(R"({"type":"input","keyboardDialect":)") + c.dialect + "}");
        EXPECT_EQ(input.Active()->keyboardDialect, c.expected) << c.dialect;
        Built area(std::string(R"({"type":"write","keyboardDialect":)") + c.dialect + "}");
        // Write areas keep the dialect in another record type, so the same table runs against both
        // builders.
        EXPECT_EQ(area.As<writeobj>()->keyboardDialect, c.expected) << c.dialect;
    }
    EXPECT_EQ(Built(R"({"type":"input"})").Active()->keyboardDialect, 0);
}

TEST(FormBuilders, BuildersKeepTheirFontAndFitOpenEdgesToIt)
{
    // A text left open below and on the right takes the size of its text.
    Built text(R"({"type":"text","text":"Hi","top":3,"left":0})");
    // The fitted sizes come from the font's metrics, so lower bounds are checked and not exact
    // values. Without fitting, the bottom would stay at the top, 3.
    EXPECT_GT(text.Record()->bounds.bottom, 3 + 10);
    EXPECT_GT(text.Record()->bounds.right, 5);
    EXPECT_EQ(text.As<texte>()->font.GetSize(), 12);
    // An input open below grows to its font; a picture input and an input
    // open on the right keep their size.
    Built input(R"({"type":"input","top":10,"left":5,"fontFamily":"DejaVu Sans","fontSize":24})");
    EXPECT_GT(input.Record()->bounds.bottom, 10 + 24);
    // The input has no width either, but its right edge is not fitted and stays at left, 5.
    EXPECT_EQ(input.Record()->bounds.right, 5);
    EXPECT_EQ(input.Active()->font.GetSize(), 24);
    Built picture(R"({"type":"input","dataSourceTypeHint":"picture","top":10,"left":5,"width":50})");
    // With no height given, the bottom equals the top, 10, and a picture input leaves it there
    // because it has no line of text to make room for.
    EXPECT_EQ(picture.Record()->bounds.bottom, 10);
    // A push button keeps a margin of 3 around its line; a check box only
    // fits its open edges.
    Built button(R"({"type":"button","text":"OK","top":0,"height":16,"left":0,"width":50})");
    // The height of 16 was given, yet the button grows to 18, as a push button enforces its
    // minimum even on closed edges.
    EXPECT_EQ(button.Record()->bounds.bottom, 18);
    Built check(R"({"type":"checkbox","text":"OK","top":0,"height":16,"left":0,"width":50})");
    EXPECT_EQ(check.Record()->bounds.bottom, 16);
    Built wide(R"({"type":"button","text":"Cancel","top":0,"height":30,"left":20})");
    // The width is missing here, so the right edge moves out from 20 to hold the title.
    EXPECT_GT(wide.Record()->bounds.right, 20);
    // Both kinds of list lack a height and grow below their top of 4 to hold one line.
    for (const char* json : {R"({"type":"dropdown","top":4,"left":0,"width":60})",
                             R"({"type":"combo","top":4,"left":0,"width":60})"}) {
        Built list(json);
        EXPECT_GT(list.Record()->bounds.bottom, 4 + 15) << json;
    }
    // A size of the object's own holds over its theme's, which gives the
    // family and the face.
    struct Sized {
        // Size, family and face are settled apart from each other. In the second row the theme
        // "main" brings bold while the size of 18 comes from the object; "additional" gives 9 when
        // no size is set, and with neither key the size is 12.
        const char* json;
        int size;
        int16_t face;
    } sized[] = {
        {R"({"type":"input","top":10,"left":5,"width":80,"fontSize":24})", 24, 0},
        {R"({"type":"input","top":10,"left":5,"width":80,"fontTheme":"main","fontSize":18})", 18,
         VLayoutObjectFontSpec::kFace_Bold},
        {R"({"type":"input","top":10,"left":5,"width":80,"fontTheme":"additional"})", 9, 0},
        {R"({"type":"input","top":10,"left":5,"width":80})", 12, 0},
    };
    for (const Sized& c : sized) {
        Built entry(c.json);
        EXPECT_EQ(entry.Active()->font.GetSize(), c.size) << c.json;
        EXPECT_EQ(entry.Active()->font.GetFontName().ToStdString(), "DejaVu Sans") << c.json;
        EXPECT_EQ(entry.Active()->font.GetFace(), c.face) << c.json;
    }
    // Fonts that are not fitted are still kept.
    Built group(R"({"type":"groupBox","fontFamily":"DejaVu Sans","fontSize":9})");
    EXPECT_EQ(group.As<groupobj>()->font.GetSize(), 9);
    Built ruler(R"({"type":"ruler","fontWeight":"bold"})");
    // The mask leaves other face bits out of the comparison.
    EXPECT_EQ(ruler.Active()->font.GetFace() & VLayoutObjectFontSpec::kFace_Bold, VLayoutObjectFontSpec::kFace_Bold);
    // A tab control keeps where its labels go in its font's alignment.
    struct Tab {
        // labelsPlacement wins over textAlign, as both share the justification field: "bottom"
        // stores 9 and "top" 0 although the text is to be centred. The centring survives when no
        // placement is given.
        const char* json;
        int32_t justification;
    } tabs[] = {
        {R"({"type":"tab","textAlign":"center","labelsPlacement":"bottom"})", 9},
        {R"({"type":"tab","textAlign":"center","labelsPlacement":"top"})", 0},
        {R"({"type":"tab","textAlign":"center"})", VLayoutObjectFontSpec::kJust_Center},
    };
    for (const Tab& t : tabs) {
        Built tab(t.json);
        EXPECT_EQ(tab.Active()->font.GetJustification(), t.justification) << t.json;
    }
}

TEST(FormBuilders, ASecondObjectListOfOneDefinitionMeasuresNothing)
{
    // The three objects each leave an edge open or are of a kind that fits itself, so the builders
    // have sizes to ask for.
    VRefPtr<VJSONObject> json = Parse(R"({"objects":{"a":{"type":"text","text":"Hi","top":0,"left":0},)"
                                      R"("b":{"type":"button","text":"Go","top":20,"left":0},)"
                                      R"("c":{"type":"input","top":40,"left":0,"width":50}}})");
    VRefPtr<VJSONForm> form(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, json.Get()), false);
    obj** first = form->CreateObjectList();
    int measured = form->GetBestMetrics()->GetMeasureCount();
    // Without this the equality below would also hold if no measuring took place at all.
    EXPECT_GT(measured, 0);
    obj** second = form->CreateObjectList();
    // The measures taken for the first list are kept with the form and answer the same questions
    // for the second, so the count must not rise.
    EXPECT_EQ(form->GetBestMetrics()->GetMeasureCount(), measured);
    // Each call made a list of its own, so each is cleared, and both go while the form still
    // exists.
    ClearForm(&first, false);
    ClearForm(&second, false);
}

TEST(FormBuilders, DisplayFormatsOfInputsAndLists)
{
    // The first key is chosen by the builder's order, not the JSON's: row one writes numberFormat
    // first and still gets the text format. A hint narrows the choice, so a text input with
    // nothing but a numberFormat ends with an empty format. A dropdown with "display":false stores
    // "!" in place of its formats.
    struct Case {
        const char* json;
        const char* format;
    } cases[] = {
        // Without a type hint the first format key present decides.
        {R"({"type":"input","numberFormat":"###","textFormat":"[###]"})", "[###]"},
        {R"({"type":"input","dataSourceTypeHint":"undefined","numberFormat":"###"})", "###"},
        {R"({"type":"input","dataSourceTypeHint":"number","textFormat":"x","numberFormat":"#0.00"})", "#0.00"},
        {R"({"type":"input","dataSourceTypeHint":"text","numberFormat":"#0.00"})", ""},
        // Lists of numbers show their items as text.
        {R"({"type":"dropdown","dataSourceTypeHint":"integer","textFormat":"t","numberFormat":"n"})", "t"},
        // A text array (no type hint) reads its text format but keeps none.
        {R"({"type":"dropdown","textFormat":"t"})", ""},
        {R"({"type":"dropdown","display":false,"textFormat":"t","numberFormat":"n"})", "!"},
        {R"({"type":"combo","dataSourceTypeHint":"integer","textFormat":"t","numberFormat":"n"})", "t"},
        {R"({"type":"combo","dataSourceTypeHint":"number","textFormat":"t","numberFormat":"n"})", "n"},
    };
    for (const Case& c : cases) {
        Built b(c.json);
        EXPECT_EQ(b.Format(), c.format) << c.json;
    }
    // A date input keeps a coded format.
    Built date(R"({"type":"input","dataSourceTypeHint":"date","dateFormat":"iso8601"})");
    // The date format is a code, so Format() would take its first byte for a length. The expected
    // bytes come from the form's own converter, called with 4 for dates, and the whole field is
    // compared.
    BinaryUnion expected;
    ASSERT_TRUE(VJSONForm::ConvertFormatFromJSON(VString("iso8601"), 4, expected));
    EXPECT_EQ(std::memcmp(date.Active()->format, expected.bytes, sizeof expected.bytes), 0);
}

TEST(FormBuilders, DragAndDropSettingsAndShortcutsOfObjects)
{
    // made tells whether the record has settings at all, which differs from settings that are all
    // 0. An input that is not enterable loses its automatic drop but keeps its drag. A list gets
    // settings of zeros, a button gets them for a custom drop and not for an automatic one, and a
    // check box gets none even for a custom one.
    struct Case {
        const char* json;
        bool made;
        uint8_t draggable, automaticDrag, droppable, automaticDrop;
    } cases[] = {
        {R"({"type":"input"})", true, 1, 1, 1, 1},
        {R"({"type":"input","enterable":false})", true, 1, 1, 0, 0},
        {R"({"type":"input","dragging":"none","dropping":"custom"})", true, 0, 0, 1, 0},
        {R"({"type":"combo"})", true, 1, 1, 1, 1},
        {R"({"type":"list"})", true, 0, 0, 0, 0},
        {R"({"type":"list","dragging":"custom"})", true, 1, 0, 0, 0},
        {R"({"type":"plugin","pluginAreaKind":"maker.area"})", true, 0, 0, 0, 0},
        {R"({"type":"button","dropping":"custom"})", true, 0, 0, 1, 0},
        {R"({"type":"button","dropping":"automatic"})", false, 0, 0, 0, 0},
        {R"({"type":"checkbox","dropping":"custom"})", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Built b(c.json);
        // Borrowed from the record, so it must not be used after b is gone.
        const VDragDropSettings* d = b.Active()->dragDrop.get();
        ASSERT_EQ(d != nullptr, c.made) << c.json;
        // The absence was already checked, and the fields below need an object.
        if (d == nullptr)
            continue;
        EXPECT_EQ(d->fDraggable, c.draggable) << c.json;
        EXPECT_EQ(d->fAutomaticDrag, c.automaticDrag) << c.json;
        EXPECT_EQ(d->fDroppable, c.droppable) << c.json;
        EXPECT_EQ(d->fAutomaticDrop, c.automaticDrop) << c.json;
    }
    Built write(R"({"type":"write","enterable":false})");
    // Write areas follow the rule of inputs: without entry there is no default drop, while
    // automatic drag stays.
    ASSERT_NE(write.As<writeobj>()->dragDrop, nullptr);
    EXPECT_EQ(write.As<writeobj>()->dragDrop->fAutomaticDrag, 1);
    EXPECT_EQ(write.As<writeobj>()->dragDrop->fDroppable, 0);
    Built grid(R"({"type":"listbox","dropping":"automatic"})");
    ASSERT_NE(grid.As<listboxobj>()->dragDrop, nullptr);
    // A list box without a dragging key is not draggable, although its drop is automatic.
    EXPECT_EQ(grid.As<listboxobj>()->dragDrop->fDraggable, 0);
    EXPECT_EQ(grid.As<listboxobj>()->dragDrop->fAutomaticDrop, 1);

    // Shortcuts of buttons, check boxes, radio buttons and picture buttons.
    for (const char* type : {"button", "checkbox", "radio", "pictureButton"}) {
        Built b(std::string(R"({"type":")") + type + R"(","shortcutKey":"k","shortcutAccel":true})");
        EXPECT_EQ(b.Active()->shortcutText.ToStdString(), "k") << type;
        EXPECT_EQ(b.Active()->shortcutModifiers, 1) << type;
    }
    Built grid2(R"({"type":"buttonGrid","shortcutKey":"k"})");
    // A button grid does not read shortcuts, so the key given in its JSON leaves no text.
    EXPECT_TRUE(grid2.Active()->shortcutText.IsEmpty());
}

TEST(FormBuilders, BoundsOfInputs)
{
    // The type hint decides how min is read. A time is kept in seconds: 10:30:00 is 10 * 3600 + 30
    // * 60 = 37800. A date bound needs a string and is not checked against the calendar, so 30
    // February stays, while a time text gives a zero date. For numbers "2.5" is converted and true
    // counts as 0. Without a hint no bound is kept.
    struct Case {
        const char* json;
        uint8_t kind;        // of the minimum
        double real;         // numbers and times
        int16_t dmy[3];      // dates
    } cases[] = {
        {R"({"type":"input","dataSourceTypeHint":"time","min":"10:30:00"})", 11, 37800, {0, 0, 0}},
        {R"({"type":"input","dataSourceTypeHint":"date","min":"10:30:00"})", 4, 0, {0, 0, 0}},
        {R"({"type":"input","dataSourceTypeHint":"date","min":"2023-02-30"})", 4, 0, {30, 2, 2023}},
        {R"({"type":"input","dataSourceTypeHint":"date","min":20230230})", kBorneNone, 0, {0, 0, 0}},
        {R"({"type":"input","dataSourceTypeHint":"number","min":"2.5"})", 1, 2.5, {0, 0, 0}},
        {R"({"type":"input","dataSourceTypeHint":"integer","min":-3})", 1, -3, {0, 0, 0}},
        {R"({"type":"input","dataSourceTypeHint":"number","min":true})", 1, 0, {0, 0, 0}},
        {R"({"type":"input","min":5})", kBorneNone, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Built b(c.json);
        // A reference into the record's attributes, valid as long as b lives.
        const borne& bound = (*b.Active()->entryAttributes)->minimum;
        EXPECT_EQ(bound.kind, c.kind) << c.json;
        if (c.kind == 4) {
            // A date is stored as day, month and year, three 16-bit numbers in that order.
            int16_t dmy[3];
            std::memcpy(dmy, bound.value, sizeof dmy);
            EXPECT_EQ(dmy[0], c.dmy[0]) << c.json;
            EXPECT_EQ(dmy[1], c.dmy[1]) << c.json;
            EXPECT_EQ(dmy[2], c.dmy[2]) << c.json;
        } else if (c.kind != kBorneNone) {
            // The values 37800, 2.5, -3 and 0 have exact doubles, so plain equality is enough.
            EXPECT_EQ(RealBound(bound), c.real) << c.json;
        }
    }
}

TEST(FormBuilders, ButtonsAndPictureControls)
{
    // Styled buttons pack their settings into one string: title, icon, background and then
    // numbers, ending in the icon's frame count. A bare icon name gets /FORM/ in front, outer
    // blanks are cut, and a /RESOURCES path is kept. Border sizes count for the style "custom"
    // alone: "toolbar" with customBorderX 3 writes 0. A plain, flat or default button keeps just
    // its title.
    struct Case {
        const char* json;
        int kind;
        const char* format;
    } cases[] = {
        {R"({"type":"button","display":false,"icon":"/RESOURCES/i.png","text":"T"})", 7, "T"},
        {R"({"type":"button","style":"flat","text":"OK"})", 2, "OK"},
        {R"({"type":"button","defaultButton":true,"text":"OK"})", 28, "OK"},
        {R"({"type":"button","style":"bevel","text":"B"})", 18, "B;;;4;1;0;8;0;0;0;0;0;1"},
        {R"({"type":"button","style":"help","icon":"i.png","popupPlacement":"linked","text":"H"})", 18,
         "H;path:/FORM/i.png;;4;0;0;11;0;0;0;0;0;1"},
        {R"({"type":"button","style":"custom","customBackgroundPicture":"/RESOURCES/bg.png","customBorderX":3,
             "customBorderY":4,"customOffset":2,"textPlacement":"right","icon":" x.png ","iconFrames":4,
             "popupPlacement":"separated"})",
         18, ";path:/FORM/x.png;path:/RESOURCES/bg.png;3;1;1;4;3;4;2;2;0;4"},
        {R"({"type":"button","style":"toolbar","customBorderX":3})", 18, ";;;4;1;0;3;0;0;0;0;0;1"},
        {R"({"type":"checkbox","style":"regular","text":"C"})", 4, "C"},
        {R"({"type":"checkbox","style":"office","text":"C"})", 19, "C;;;4;1;0;7;0;0;0;0;0;1"},
        {R"({"type":"radio","icon":"r.png"})", 20, ";path:/FORM/r.png;;4;1;1;2;0;0;0;0;0;1"},
        {R"({"type":"buttonGrid","columnCount":3,"rowCount":2})", 22, "3;2"},
        {R"({"type":"buttonGrid"})", 22, "1;1"},
        {R"({"type":"picturePopup","picture":"var:pic","rowCount":4})", 17, "1;4;var:pic;0;0;0"},
        {R"({"type":"pictureButton","picture":"pictlib:7","frameDelay":0.5,"switchContinuously":true,
             "useLastFrameAsDisabled":true})",
         27, "1;1;pictlib:7;129;30"},
    };
    for (const Case& c : cases) {
        Built b(c.json);
        // Stops before Active and Format, which would follow a null record.
        ASSERT_NE(b.Record(), nullptr) << c.json;
        EXPECT_EQ(b.Active()->controlKind, c.kind) << c.json;
        EXPECT_EQ(b.Format(), c.format) << c.json;
    }
    Built radio(R"({"type":"radio","radioGroup":""})");
    // An empty group name is kept empty and no name is made up for it.
    EXPECT_TRUE(radio.Active()->radioGroup.IsEmpty());
    Built grouped(R"({"type":"radio","radioGroup":"g1"})");
    EXPECT_EQ(grouped.Active()->radioGroup.ToStdString(), "g1");
    Built check(R"({"type":"checkbox","threeState":true,"action":"cancel","focusable":false})");
    EXPECT_EQ(check.Active()->threeStates, 1);
    // The action stays the word from the JSON and is not turned into a number.
    EXPECT_EQ(check.Active()->action.ToStdString(), "cancel");
    EXPECT_EQ(check.Active()->focusable, 0);
    EXPECT_EQ(check.Active()->valueKind, 9);
}

TEST(FormBuilders, ChoiceListsAndListObjects)
{
    // The manager under test holds one list, number 3, named "Colours", with two items. Dropdowns
    // and tabs name it, and the writer below asks for it by its number.
    V8ZDatabase database;
    VRefPtr<VEnumManager> lists(new VEnumManager, false);
    VTree colours;
    colours.NewChild(VString("red"), 0, nullptr);
    colours.NewChild(VString("blue"), 0, nullptr);
    lists->SetList(3, VString("Colours"), colours);
    VEnumManager::SetManager(&database, lists.Get());

    // 99 means that the record must have no tree. Child items are not counted, so the list of "a"
    // with a child and "b" gives 2. The kind is 24 when a type hint is given and 26 without one,
    // except that "display":false brings back 26.
    struct Case {
        const char* json;
        int kind;
        uint8_t valueKind;
        size_t items;   // of the choice list, 99 for none
        const char* format;
    } cases[] = {
        {R"({"type":"dropdown","choiceList":"Colours"})", 26, 18, 2, ""},
        // Choice list names are found without regard to case.
        {R"({"type":"dropdown","choiceList":"colours"})", 26, 18, 2, ""},
        {R"({"type":"dropdown","dataSourceTypeHint":"integer"})", 24, 9, 99, ""},
        {R"({"type":"dropdown","dataSourceTypeHint":"text","choiceList":[{"value":"a","children":["a1"]},"b"]})", 24, 9,
         2, ""},
        {R"({"type":"dropdown","display":false,"dataSourceTypeHint":"text","textFormat":"##","numberFormat":"#"})", 26,
         9, 99, "!"},
        {R"({"type":"dropdown","choiceList":{"values":["x"]}})", 26, 18, 1, ""},
        // An item that is no object is an item of its text, whatever its kind.
        {R"({"type":"dropdown","choiceList":[["nested"]]})", 26, 18, 1, ""},
        {R"({"type":"dropdown","choiceList":12})", 26, 18, 99, ""},
    };
    for (const Case& c : cases) {
        Built b(c.json, &database);
        lienobj* r = b.Active();
        ASSERT_NE(r, nullptr) << c.json;
        EXPECT_EQ(r->controlKind, c.kind) << c.json;
        EXPECT_EQ(r->valueKind, c.valueKind) << c.json;
        VTree* tree = (*r->entryAttributes)->choiceTree;
        // A tree that is missing and a tree without items are different results, which is why 99
        // is tested against the pointer and not as a count.
        if (c.items == 99)
            EXPECT_EQ(tree, nullptr) << c.json;
        else
            EXPECT_EQ(tree != nullptr ? tree->GetChildCount() : 0, c.items) << c.json;
        EXPECT_EQ(b.Format(), c.format) << c.json;
    }
    Built bordered(R"({"type":"dropdown","borderStyle":"solid","saveAs":"reference"})", &database);
    // Dropdowns take no border from the JSON, so "solid" leaves the field at 0. The tab control
    // below behaves alike.
    EXPECT_EQ(bordered.Active()->borderStyle, 0);
    EXPECT_EQ((*bordered.Active()->entryAttributes)->choiceSaveMode, 2);

    // A combo box without a hint has the value kind 34, where a dropdown has 18, so the two
    // builders do not share their default.
    Built combo(R"({"type":"combo","automaticInsertion":true,"excludedList":["z"],"placeholder":"..."})", &database);
    EXPECT_EQ(combo.Active()->valueKind, 34);
    EXPECT_EQ(combo.Active()->comboAndList, 1);
    EXPECT_EQ((*combo.Active()->entryAttributes)->automaticInsertion, 1);
    EXPECT_NE((*combo.Active()->entryAttributes)->excludedTree, nullptr);

    // A list object reads its items from "list" and not from "choiceList". The horizontal scroll
    // bar is not named and comes out as 2, automatic, while the hidden vertical one is 0.
    Built list(R"({"type":"list","selectionMode":"multiple","enterable":false,"focusable":false,
                  "scrollbarVertical":"hidden","list":["a"]})",
               &database);
    saisieatt* a = *list.Active()->entryAttributes;
    EXPECT_EQ(a->multipleSelection, 1);
    EXPECT_EQ(a->verticalScrollBar, 0);
    EXPECT_EQ(a->horizontalScrollBar, 2);
    EXPECT_EQ(list.Active()->focusable, 0);
    EXPECT_EQ(list.Active()->comboAndList, 1);
    EXPECT_EQ(list.Active()->borderStyle, 6);

    Built tab(R"({"type":"tab","labels":"Colours","borderStyle":"solid"})", &database);
    // "labels" accepts the name of a list just as choiceList does, and the two items come from the
    // manager.
    EXPECT_EQ((*tab.Active()->entryAttributes)->choiceTree->GetChildCount(), 2u);
    EXPECT_EQ(tab.Active()->borderStyle, 0);

    VRefPtr<VJSONObject> out(new VJSONObject, false);
    VJSONForm::ConvertTreeToJSON(&database, 3, out.Get(), VString("choiceList"));
    VRefPtr<VJSONObject> back(new VJSONObject, false);
    // No list has the number 4. The target object must then stay empty and not receive an empty
    // choiceList.
    VJSONForm::ConvertTreeToJSON(&database, 4, back.Get(), VString("choiceList"));
    EXPECT_TRUE(back->IsEmpty());
    Built again(R"({"type":"dropdown"})", &database);
    VJSONValue written;
    ASSERT_TRUE(out->GetProperty(VString("choiceList"), written));
    VTree reread;
    // Loading what was written checks the writer against the reader. The second child being "blue"
    // shows that the order of the items survives.
    ASSERT_TRUE(reread.LoadFromJSON(written));
    EXPECT_EQ(reread.GetChildAt(1)->GetText().ToStdString(), "blue");
    // Detaches the manager while it and the database both still exist.
    VEnumManager::SetManager(&database, nullptr);
}

TEST(FormBuilders, IndicatorsSplittersAndGroupBoxes)
{
    // The format begins with minimum, maximum and step; the last field is 1 for continuous
    // execution. A spinner ignores its min, max and step. A stepper without a maximum gets
    // 2147483647, the largest signed 32-bit number, and ignores graduationStep, numberFormat and
    // labelsPlacement. By default rulers and steppers are enterable, progress bars and spinners
    // are not.
    struct Case {
        const char* json;
        const char* format;
        int enterable;
    } cases[] = {
        {R"({"type":"progress"})", "0;;;1;160;;0", 0},
        {R"({"type":"stepper"})", "0;2147483647;;1;32;;1", 1},
        {R"({"type":"spinner","min":5,"max":9,"step":2,"continuousExecution":true})", "0;;;1;128;;1", 0},
        {R"({"type":"ruler","showGraduations":true,"labelsPlacement":"left"})", "0;;;1;51;;0", 1},
        {R"({"type":"progress","min":-1.5,"max":100,"graduationStep":10,"numberFormat":"###","continuousExecution":false,
             "labelsPlacement":"bottom","enterable":true})",
         "-1.5;100;10;1;2;###;0", 1},
        {R"({"type":"stepper","graduationStep":3,"numberFormat":"#","labelsPlacement":"top"})",
         "0;2147483647;;1;32;;1", 1},
    };
    for (const Case& c : cases) {
        Built b(c.json);
        EXPECT_EQ(b.Format(), c.format) << c.json;
        EXPECT_EQ((*b.Active()->entryAttributes)->enterable, c.enterable) << c.json;
    }
    Built ruler(R"({"type":"ruler","enterable":false})");
    // Turning entry off takes the keyboard focus from a ruler but leaves clickFocus as it was.
    EXPECT_EQ(ruler.Active()->focusable, 0);
    EXPECT_EQ(ruler.Active()->clickFocus, 1);

    Built splitter(R"({"type":"splitter","splitterMode":"move","memorizeValue":true})");
    EXPECT_EQ(splitter.Active()->splitterMode, 1);
    EXPECT_EQ(splitter.Active()->borderStyle, 5);
    EXPECT_TRUE(splitter.Active()->flags & kObjFlag_MemorizeValue);
    Built other(R"({"type":"splitter","splitterMode":"Move"})");
    // The mode is matched with its case, so "Move" falls back to 0.
    EXPECT_EQ(other.Active()->splitterMode, 0);

    Built group(R"({"type":"groupBox","text":"Address","stroke":"#ff0000"})");
    EXPECT_EQ(group.As<groupobj>()->title.ToStdString(), "Address");
    // The six digits carry no alpha, and the colour is made opaque: the top byte is FF.
    EXPECT_EQ(group.As<groupobj>()->drawing.GetLineColor().GetARGB(), 0xFFFF0000u);
    EXPECT_TRUE(group.As<groupobj>()->drawing.GetFillColor().IsTransparent());

    // A stroke width of 0 gives width 1 with the hairline flag.
    Built hairline(R"({"type":"rectangle","strokeWidth":0})");
    EXPECT_EQ(hairline.As<rectobj>()->drawing.GetLineWidth(), 1);
    EXPECT_TRUE(hairline.As<rectobj>()->drawing.IsHairline());
}

class FormPictureTest : public ::testing::Test {
protected:
    // Builds a small project on disk with a form folder, a Resources folder and a folder "outside"
    // that belongs to no registered root.
    void SetUp() override
    {
        // mkdtemp replaces the X signs in the string it is given, so the path must sit in a buffer
        // that can be changed, and it is read again afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-formpict-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = std::string(tmpl) + "/";
        // Parents come before their children, because mkdir makes one level at a time.
        for (const char* d : {"Project", "Project/Forms", "Project/Forms/F", "Resources", "outside"})
            ::mkdir((fRoot + d).c_str(), 0755);
        // These roots give /PROJECT and /RESOURCES their meaning. "outside" is left unregistered
        // on purpose, to have somewhere that paths must not reach.
        ASSERT_TRUE(fDatabase.RegisterFileSystemRoot(VString("PROJECT"), VFilePath(VString((fRoot + "Project/").c_str()))));
        ASSERT_TRUE(
            fDatabase.RegisterFileSystemRoot(VString("RESOURCES"), VFilePath(VString((fRoot + "Resources/").c_str()))));
        // The smallest PNG signature and header the codec table recognises.
        static const unsigned char kPNG[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                             0,    0,   0,   1,   0,    0,    0,    1,    8, 2, 0, 0,  0,   0x90, 0x77, 0x53, 0xDE};
        // The same valid bytes go into all three places. If secret.png is not loaded, the reason
        // is therefore its location and not its content.
        for (const char* f : {"Project/Forms/F/local.png", "Resources/logo.png", "outside/secret.png"})
            std::ofstream(fRoot + f, std::ios::binary).write(reinterpret_cast<const char*>(kPNG), sizeof kPNG);
        // The name ends like a picture but the content does not, which shows that the content
        // decides.
        std::ofstream(fRoot + "Project/Forms/F/notes.png") << "not a picture";
        // The folder of form F, against which bare names such as local.png are resolved.
        fFolder = AdoptRef<IFolder>(new VFolder(VFilePath(VString((fRoot + "Project/Forms/F/").c_str()))));
    }
    // The result is discarded on purpose: a temporary folder that cannot be removed does not fail
    // the test.
    void TearDown() override { (void)VFolder(VFilePath(VString(fRoot.c_str()))).Delete(true); }

    // Ends with a slash, so names can be appended to it directly.
    std::string fRoot;
    V8ZDatabase fDatabase;
    VRefPtr<IFolder> fFolder;
};

TEST_F(FormPictureTest, PicturePathsStayInsideTheRoots)
{
    // Three steps up from Project/Forms/F lead to the temporary root, and outside/secret.png does
    // exist there, so both "../" rows name a real file and must still give no picture. The mode is
    // read apart from the picture: notes.png loads nothing and yet gets 0 for "scaled". A missing
    // or unknown format gives 1.
    struct Case {
        const char* json;
        bool picture;
        int16_t mode;
    } cases[] = {
        {R"({"type":"picture","picture":"local.png","pictureFormat":"tiled"})", true, 2},
        {R"({"type":"picture","picture":"/RESOURCES/logo.png"})", true, 1},
        {R"({"type":"picture","picture":"../../../outside/secret.png"})", false, 1},
        {R"({"type":"picture","picture":"/RESOURCES/../outside/secret.png"})", false, 1},
        {R"({"type":"picture","picture":"notes.png","pictureFormat":"scaled"})", false, 0},
        {R"({"type":"picture","picture":"missing.png"})", false, 1},
        {R"({"type":"picture","picture":12,"pictureFormat":"Tiled"})", false, 1},
    };
    for (const Case& c : cases) {
        Built b(c.json, &fDatabase, fFolder.Get());
        pict* p = b.As<pict>();
        // A picture that is refused or missing does not remove the object; the record is made
        // without one.
        ASSERT_NE(p, nullptr) << c.json;
        EXPECT_EQ(p->picture != nullptr, c.picture) << c.json;
        EXPECT_EQ(p->displayMode, c.mode) << c.json;
    }
    Built library(R"({"type":"picture","picture":"pictlib:12"})", &fDatabase, fFolder.Get());
    // A library reference gives a proxy although no picture 12 was set up here, so a proxy is no
    // proof that the picture exists.
    ASSERT_NE(library.As<pict>()->picture, nullptr);
    EXPECT_EQ(library.As<pict>()->picture->GetKind(), V8ZPictureProxy::kKind_PictureLibrary);
    short prefix = 0;
    EXPECT_EQ(V8ZPictureProxy::GetProxyKindFromURL(VString("path:/FORM/a.png"), prefix), V8ZPictureProxy::kKind_Path);
    // The prefix is the length of "path:", the place where the path itself begins.
    EXPECT_EQ(prefix, 5);
    VString url("var:pic");
    // The tag is cut from the string passed in, so "var:pic" itself becomes "pic".
    EXPECT_TRUE(V8ZPictureProxy::RemoveURLTag(url));
    EXPECT_EQ(url.ToStdString(), "pic");
    EXPECT_FALSE(V8ZPictureProxy::IsProxyURL(VString("pic")));
}

TEST(FormBuilders, AreaObjects)
{
    Built web(R"({"type":"webArea","webEngine":"embedded","urlSource":"u","methodsAccessibility":"all"})");
    auto* w = web.As<pcplugin>();
    EXPECT_EQ(w->type, 23);
    EXPECT_EQ(w->areaKind.ToStdString(), "!webc");
    // Starts at -1, which neither engine stores, so a lookup that leaves it alone would be
    // noticed.
    int32_t integrated = -1;
    ASSERT_TRUE(w->areaBag->GetLong(VValueBag::StKey("useIntegratedWebkit"), integrated));
    EXPECT_EQ(integrated, 1);
    bool access = false;
    // The lookup must succeed and the value be true; either one alone is not enough.
    EXPECT_TRUE(w->areaBag->GetBool(VValueBag::StKey("allowMethodAccess"), access) && access);
    VString text;
    EXPECT_TRUE(w->areaBag->GetString(VValueBag::StKey("url"), text));
    EXPECT_EQ(text.ToStdString(), "u");
    EXPECT_EQ(w->contextMenu, 1);
    EXPECT_EQ(w->borderStyle, 6);
    Built system(R"({"type":"webArea","webEngine":"system","contextMenu":"none"})");
    // The engine shows in two places that have to agree: "!webv" with 0 for the system one,
    // "!webc" with 1 for the embedded one.
    EXPECT_EQ(system.As<pcplugin>()->areaKind.ToStdString(), "!webv");
    ASSERT_TRUE(system.As<pcplugin>()->areaBag->GetLong(VValueBag::StKey("useIntegratedWebkit"), integrated));
    EXPECT_EQ(integrated, 0);
    EXPECT_EQ(system.As<pcplugin>()->contextMenu, 0);

    Built view(R"({"type":"view","webEngine":"system"})");
    auto* v = view.As<pcplugin>();
    EXPECT_EQ(v->type, 26);
    // A view asks for the system engine here and still gets the embedded kind. Its context menu is
    // off by default too, unlike that of a web area.
    EXPECT_EQ(v->areaKind.ToStdString(), "!webc");
    EXPECT_TRUE(v->areaBag->GetString(VValueBag::StKey("userInterface"), text));
    EXPECT_EQ(text.ToStdString(), "none");
    EXPECT_EQ(v->contextMenu, 0);

    // 0x100, 0x800 and 0x1000 are on by default and go when deleting, focus and entry in the list
    // are switched off, as in the last row. Each row has one of 0x2000, 0x8000 and 0x4000, in step
    // with printFrame being absent, "fixed" and "variable". The selection is 1 when not named, 0
    // for "none" and 2 for "multiple".
    struct Sub {
        const char* json;
        uint16_t flags;
        uint8_t rowAction;
        int32_t selection;
    } subs[] = {
        {R"({"type":"subform","listForm":""})", 0x80 | 0x100 | 0x800 | 0x1000 | 0x2000, 0, 1},
        {R"({"type":"subform","listForm":"L","printFrame":"fixed","hideFocusRing":false,"scrollbarVertical":"visible",
             "doubleClickInRowAction":"EditSubrecord","selectionMode":"none"})",
         0x100 | 0x800 | 0x1000 | 0x8000 | 0x40 | 0x200, 12, 0},
        {R"({"type":"subform","printFrame":"variable","deletableInList":false,"focusable":false,
             "enterableInList":false,"doubleClickInRowAction":"displaySubrecord","selectionMode":"multiple"})",
         0x80 | 0x4000, 30, 2},
    };
    for (const Sub& s : subs) {
        Built b(s.json);
        EXPECT_EQ(b.As<multi>()->subformFlags, s.flags) << s.json;
        EXPECT_EQ(b.As<multi>()->doubleClickInRowAction, s.rowAction) << s.json;
        EXPECT_EQ(b.As<multi>()->selectionMode, s.selection) << s.json;
    }
    Built listed(R"({"type":"subform","listForm":"L","detailForm":"D","table":3})");
    EXPECT_EQ(listed.As<multi>()->listForm.ToStdString(), "L");
    EXPECT_EQ(listed.As<multi>()->table, 0);   // no such table without a database
    EXPECT_EQ(listed.As<multi>()->valueKind, 38);

    Built write(R"({"type":"write","showHeaders":"true","showFooters":true,"layoutMode":"Draft","dpi":96,
                   "showVerticalRuler":false,"linkDetectionMode":"none"})");
    auto* d = write.As<writeobj>();
    EXPECT_EQ(d->type, 25);
    // The string "true" is no boolean, so the field keeps -1, its mark for not set, while a real
    // true gives 1.
    EXPECT_EQ(d->documentStyle.showHeaders, -1);
    EXPECT_EQ(d->documentStyle.showFooters, 1);
    EXPECT_EQ(d->documentStyle.layoutPageMode, 0);
    EXPECT_EQ(d->documentStyle.dpi, 96);
    // The default is 3, seen on the plain write area below. Switching off the vertical ruler takes
    // away 2 and leaves 1.
    EXPECT_EQ(d->documentStyle.rulerStatus, 1);
    EXPECT_EQ(d->linkDetection, 0);
    EXPECT_EQ(d->jsonFlag, 1);
    EXPECT_EQ(d->borderStyle, 6);
    Built page(R"({"type":"write"})");
    // Page mode is what an absent layoutMode gives, so the 0 above comes from "Draft".
    EXPECT_EQ(page.As<writeobj>()->documentStyle.layoutPageMode, 1);
    EXPECT_EQ(page.As<writeobj>()->documentStyle.rulerStatus, 3);
}

TEST(FormBuilders, PluginAreasAndTheirCustomProperties)
{
    // This area name is built in and gets a record type of its own. The longer "!mogr2" must not
    // match it by its beginning: it becomes an ordinary plugin control that keeps the name in its
    // format, and so has to be read as another struct.
    Built builtIn(R"({"type":"plugin","pluginAreaKind":"!mogr"})");
    EXPECT_EQ(builtIn.As<pcplugin>()->type, 24);
    EXPECT_EQ(builtIn.As<pcplugin>()->areaKind.ToStdString(), "!mogr");
    Built six(R"({"type":"plugin","pluginAreaKind":"!mogr2"})");
    EXPECT_EQ(six.Active()->type, 9);
    EXPECT_EQ(six.Active()->controlKind, 11);
    EXPECT_EQ(six.Format(), "!mogr2");

    // A string is decoded from base64, an object is kept as its JSON text, and an array is
    // refused. A string with a wrong character gives no handle at all, not the part decoded up to
    // that point.
    struct Custom {
        const char* json;
        const char* bytes;   // null: no handle
    } customs[] = {
        {R"({"type":"plugin","customProperties":"aGVsbG8="})", "hello"},
        {R"({"type":"plugin","customProperties":"a*b="})", nullptr},
        {R"({"type":"plugin","customProperties":"not base64!"})", nullptr},
        {R"({"type":"plugin","customProperties":{"a":1}})", R"({"a":1})"},
        {R"({"type":"plugin","customProperties":[1]})", nullptr},
        {R"({"type":"plugin"})", nullptr},
    };
    for (const Custom& c : customs) {
        Built b(c.json);
        char** handle = b.Active()->customProperties;
        if (c.bytes == nullptr) {
            EXPECT_EQ(handle, nullptr) << c.json;
            continue;
        }
        ASSERT_NE(handle, nullptr) << c.json;
        // The block has no end mark to rely on, so its size gives the length. "hello" must take
        // exactly 5 bytes.
        EXPECT_EQ(std::string(*handle, size_t(GetHandleSize(handle))), c.bytes) << c.json;
    }
}

TEST(FormBuilders, MenuBarOfTheDescriptor)
{
    // The name is resolved in two steps: the menu list turns "Main" into a reference, and the tree
    // menu manager turns the reference into menu 7.
    V8ZDatabase database;
    VRefPtr<VMenuList> menus(new VMenuList, false);
    menus->SetMenuBar(VString("Main"), VString("menu-ref-1"));
    VMenuList::SetMenuList(&database, menus.Get());
    VRefPtr<VTreeMenu> menu(new VTreeMenu(7), false);
    // This manager is reached without a database and outlives the test, so the entry is removed
    // again at the end.
    VTreeMenuManager::GetTreeMenuManager()->SetVTreeMenu(VString("menu-ref-1"), menu.Get());
    // The form's record holds the menu number negated, -7 for menu 7. Names are matched with their
    // case here, unlike those of choice lists, and a number is not accepted in place of a name.
    // Whatever cannot be resolved gives 0.
    struct Case {
        const char* json;
        int32_t menuBar;
    } cases[] = {
        {R"({"menuBar":"Main"})", -7},
        {R"({"menuBar":"main"})", 0},
        {R"({"menuBar":"Other"})", 0},
        {R"({"menuBar":7})", 0},
        {R"({})", 0},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json = Parse(c.json);
        VRefPtr<VJSONForm> form(new VJSONForm(&database, nullptr, VString("F"), nullptr, json.Get()), false);
        // The caller owns the info returned, and AdoptRef takes over that reference.
        VRefPtr<VFormInfo> info = AdoptRef(form->CreateFormInfo(1, false));
        EXPECT_EQ(info->GetRecord().menubarID, c.menuBar) << c.json;
    }
    // Both registrations are undone while menu, menus and database are still alive, so later tests
    // find no trace of them.
    VTreeMenuManager::GetTreeMenuManager()->RemoveVTreeMenu(VString("menu-ref-1"));
    VMenuList::SetMenuList(&database, nullptr);
}

namespace {

// Tables 1 to 3, of which only table 2 ("Invoices") exists.
class TablesDatabase : public V8ZDatabase {
public:
    // The proxy can take this because the base class is complete before the members are built.
    TablesDatabase() : fInvoices(this, nullptr) {}
    // The last number is 3 although table 3 has no proxy, so the tests can tell a number out of
    // range from one in range whose table does not exist.
    short GetLastTableNo() const override { return 3; }
    VDB8ZTableProxy* GetCritHandle(short inTable) const override
    {
        // The method is const but hands out a proxy that can be changed, hence the cast. The proxy
        // stays a member of the database and the caller must not delete it.
        return inTable == 2 ? const_cast<VDB8ZTableProxy*>(&fInvoices) : nullptr;
    }
    short FindTableNoByName(const VString& inName) const override
    {
        // 0 stands for an unknown name, as no table has that number.
        return inName.EqualToStringRaw(VString("Invoices")) ? 2 : 0;
    }

private:
    VDB8ZTableProxy fInvoices;
};

}  // namespace

TEST(FormBuilders, TablesByNumberOrName)
{
    TablesDatabase database;
    // The table is raw JSON, quotes included for names, and 0 means that it is refused. 3 is in
    // range but has no table, 2.5 is not whole, and 40000 does not fit in 16 bits, where it would
    // wrap to -25536.
    struct Case {
        const char* table;
        int16_t number;
    } cases[] = {
        {"2", 2}, {"3", 0}, {"2.5", 0}, {"0", 0}, {"-2", 0}, {"40000", 0}, {R"("Invoices")", 2}, {R"("Nope")", 0},
        {"true", 0},
    };
    for (const Case& c : cases) {
        Built sub(std::string(R"({"type":"subform","table":)") + c.table + "}", &database);
        // A subform stores the table negated, -2 for table 2, while the header of the form below
        // keeps it positive. Code that moves a number from one to the other has to change its
        // sign.
        EXPECT_EQ(sub.As<multi>()->table, -c.number) << c.table;
        VRefPtr<VJSONObject> json = Parse(std::string(R"({"inheritedForm":"Base","inheritedFormTable":)") + c.table +
                                          R"(,"objects":{}})");
        VRefPtr<VJSONForm> form(new VJSONForm(&database, nullptr, VString("F"), nullptr, json.Get()), false);
        // The list has a header even with no objects in it, and that header carries the inherited
        // form's table.
        obj** header = form->CreateObjectList();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(ObjRecord<debut>(header)->inheritedFormTable, c.number) << c.table;
        ClearForm(&header, false);
    }
}
