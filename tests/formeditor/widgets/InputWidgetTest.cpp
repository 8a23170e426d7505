// The input through the property protocol: the value kind read from its
// word, the cascade of a new kind and its one-step undo, the limits stored
// by kind, the texts for true and false, the text angle that turns the
// frame, what is offered when, and its drawing and sizes.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "forms/model/VJSONForm.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

using In = VJsonWidgetInput;

// inSize is pasted right after "width":, so it must carry the height too, as the default
// 120,"height":20 does. inKeys is empty or starts with a comma. The input is placed at 10, 10, so
// the default one ends at x = 130 and y = 30. Callers check the result for null before they use
// it.
VJsonWidgetInput* Input(WidgetDocument& ioDoc, const std::string& inKeys = "", const char* inSize = "120,\"height\":20")
{
    return Load<VJsonWidgetInput>(ioDoc.fDocument, std::string(R"({"type":"input","left":10,"top":10,"width":)") +
                                                       inSize + inKeys + "}");
}

}   // namespace

TEST(InputWidget, ValueKindWordsAndBuiltInDefaults)
{
    const struct {
        const char* keys;
        unsigned char kind;
        // The error Shown gives back for the property: 0 for a missing, empty or known word, 1 for
        // an unknown word or a value that is not a string.
        int error;
    } rows[] = {
        {"", In::kKind_Undefined, 0},
        {R"(,"dataSourceTypeHint":"")", In::kKind_Undefined, 0},
        {R"(,"dataSourceTypeHint":"date")", In::kKind_Date, 0},
        {R"(,"dataSourceTypeHint":"integer")", In::kKind_Integer, 0},
        {R"(,"dataSourceTypeHint":"float")", In::kKind_Undefined, 1},   // unknown: the kind it had, in error
        {R"(,"dataSourceTypeHint":true)", In::kKind_Undefined, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, row.keys);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->GetDataSourceTypeKind(), row.kind);
        // Starts at -1, which no row expects, so a call that leaves it unset fails.
        int error = -1;
        (void)Shown(*input, In::kProp_DataSourceTypeHint, &error);
        EXPECT_EQ(error, row.error);
    }
    WidgetDocument doc;
    VJsonWidgetInput* input = Input(doc);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(Shown(*input, In::kProp_BorderStyle), "0");
    // A list that was never chosen shows as undefined, while the border style and the spelling
    // check show a built-in value.
    EXPECT_EQ(Shown(*input, In::kProp_ChoiceList), "undefined");
    EXPECT_EQ(Shown(*input, In::kProp_ExcludedList), "undefined");
    EXPECT_EQ(Shown(*input, In::kProp_Spellcheck), "false");

    // A new kind given by an unknown word changes nothing.
    const std::string before = ObjectText(*input);
    const SetResult set = SetWithUndo(doc.fDocument, *input, In::kProp_DataSourceTypeHint, R"("float")");
    EXPECT_EQ(set.error, 1);
    EXPECT_EQ(ObjectText(*input), before);
}

TEST(InputWidget, ANewKindResetsWhatNoLongerAppliesInOneUndoStep)
{
    WidgetDocument doc;
    // Starts with the keys a picture cannot use, and with numberFormat, which the change must
    // leave alone.
    VJsonWidgetInput* input =
        Input(doc, R"(,"dataSourceTypeHint":"text","textFormat":"##","min":"a","max":"z","styledText":true,)"
                   R"("storeDefaultStyle":true,"defaultValue":"x","spellcheck":true,"placeholder":"p",)"
                   R"("multiline":"yes","textAlign":"right","entryFilter":"&9","choiceList":{"$ref":"l"},)"
                   R"("stroke":"#FF0000","textAngle":0,"numberFormat":"###")");
    ASSERT_NE(input, nullptr);
    const std::string before = ObjectText(*input);
    // Only the kind is set here; the other keys are removed by the input itself as a consequence.
    const SetResult set = SetWithUndo(doc.fDocument, *input, In::kProp_DataSourceTypeHint, R"("picture")");
    EXPECT_TRUE(set.handled);
    // The caller is told to rebuild the property list, since other properties changed along with
    // the kind.
    EXPECT_TRUE(set.refreshList);
    EXPECT_EQ(KeyText(*input, "dataSourceTypeHint"), R"("picture")");
    for (const char* key : {"textFormat", "min", "max", "styledText", "storeDefaultStyle", "defaultValue", "spellcheck",
                            "placeholder", "multiline", "textAlign", "entryFilter", "choiceList", "stroke"})
        EXPECT_EQ(KeyText(*input, key), "undefined") << key;
    EXPECT_EQ(KeyText(*input, "numberFormat"), R"("###")");   // not the old kind's format
    // One Undo must bring back the kind and the thirteen removed keys together. Were the removals
    // steps of their own, the text would still differ from the first one.
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*input), before);
    // The kind is asked for as well as the text, so that a kind left over from before the undo
    // would show.
    EXPECT_EQ(input->GetDataSourceTypeKind(), In::kKind_Text);

    // Between the two number kinds the limits stay; the format goes.
    WidgetDocument other;
    VJsonWidgetInput* number =
        Input(other, R"(,"dataSourceTypeHint":"number","numberFormat":"#0.00","min":1,"max":9,"defaultValue":"3")");
    ASSERT_NE(number, nullptr);
    (void)SetWithUndo(other.fDocument, *number, In::kProp_DataSourceTypeHint, "9");
    // The kind was given above as the number 9 instead of a word, and it is accepted as the
    // integer kind.
    EXPECT_EQ(number->GetDataSourceTypeKind(), In::kKind_Integer);
    EXPECT_EQ(KeyText(*number, "min"), "1");
    EXPECT_EQ(KeyText(*number, "max"), "9");
    EXPECT_EQ(KeyText(*number, "numberFormat"), "undefined");
    // The default value goes even between the two number kinds, although the limits are kept.
    EXPECT_EQ(KeyText(*number, "defaultValue"), "undefined");
}

TEST(InputWidget, LimitsAreStoredAsTheKindKeepsThem)
{
    // A fraction is cut towards zero, so -12.7 becomes -12 and not -13. A date or time that does
    // not parse is stored as an empty string, not refused. The text kind stores no key.
    const struct {
        const char* kind;
        const char* typed;
        const char* stored;
    } rows[] = {
        {"number", "12.7", "12"},
        {"number", "-12.7", "-12"},
        {"integer", "7", "7"},
        {"date", R"("not a date")", R"("")"},
        {"time", R"("1230")", R"("")"},   // no time separator
        {"time", R"("12:30:15")", R"("12:30:15")"},
        {"text", R"("abc")", "undefined"},   // a kind without limits keeps none
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + row.typed);
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, std::string(R"(,"dataSourceTypeHint":")") + row.kind + "\"");
        ASSERT_NE(input, nullptr);
        const SetResult set = SetWithUndo(doc.fDocument, *input, In::kProp_Min, row.typed);
        // True for the text row too: the property is accepted although nothing is stored.
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(KeyText(*input, "min"), row.stored);
        // Each row leaves a step to undo, even the text row, whose key was undefined before and
        // after.
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(KeyText(*input, "min"), "undefined");
    }
}

TEST(InputWidget, TextsForTrueAndFalseShareOneKey)
{
    WidgetDocument doc;
    VJsonWidgetInput* input = Input(doc, R"(,"dataSourceTypeHint":"boolean")");
    ASSERT_NE(input, nullptr);
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_FalseText, R"("No")");
    // With only the text for false set, the part before the semicolon stays empty, which keeps the
    // two places apart.
    EXPECT_EQ(KeyText(*input, "booleanFormat"), R"(";No")");
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_TrueText, R"("Y;es")");
    // A semicolon inside a text would split the key in the wrong place, so it becomes a space:
    // "Y;es" is stored as "Y es". Setting this text leaves the "No" after the separator as it was.
    EXPECT_EQ(KeyText(*input, "booleanFormat"), R"("Y es;No")");
    EXPECT_EQ(Shown(*input, In::kProp_TrueText), R"("Y es")");
    EXPECT_EQ(Shown(*input, In::kProp_FalseText), R"("No")");
    ASSERT_TRUE(doc.fDocument.Undo());
    // Each text is its own undo step, although both are stored in one key.
    EXPECT_EQ(KeyText(*input, "booleanFormat"), R"(";No")");

    WidgetDocument other;
    // Without a separator the whole format is the text for true, and the text for false is empty.
    VJsonWidgetInput* single = Input(other, R"(,"dataSourceTypeHint":"boolean","booleanFormat":"Oui")");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(Shown(*single, In::kProp_TrueText), R"("Oui")");
    EXPECT_EQ(Shown(*single, In::kProp_FalseText), R"("")");
    BinaryUnion format{};
    EXPECT_TRUE(single->GetLegacyFormat(In::kKind_Boolean, format));
    EXPECT_FALSE(single->GetLegacyFormat(38, format));
}

TEST(InputWidget, ATurnedTextTakesNoEntryAndTurnsItsFrame)
{
    WidgetDocument doc;
    VJsonWidgetInput* input =
        Input(doc, R"(,"enterable":true,"scrollbarVertical":"visible","scrollbarHorizontal":"automatic")");
    ASSERT_NE(input, nullptr);
    const std::string before = ObjectText(*input);
    // Taken before the turn, because the angle changes the frame: 120 by 20 here.
    const Rect bounds = input->GetBounds();
    // Setting the angle also ends entry, hides both scroll bars and swaps the frame to 20 by 120,
    // all in the one step undone below.
    const SetResult set = SetWithUndo(doc.fDocument, *input, In::kProp_TextAngle, "90");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*input, "enterable"), "false");
    EXPECT_EQ(KeyText(*input, "scrollbarVertical"), R"("hidden")");
    EXPECT_EQ(KeyText(*input, "scrollbarHorizontal"), R"("hidden")");
    EXPECT_EQ(input->GetWidth(), bounds.bottom - bounds.top);   // width and height swapped
    EXPECT_EQ(input->GetHeight(), bounds.right - bounds.left);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*input), before);
    EXPECT_EQ(input->GetWidth(), bounds.right - bounds.left);

    // Back to 0 it stays without entry; made enterable, the angle goes.
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_TextAngle, "90");
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_TextAngle, "0");
    // The earlier entry setting is not remembered: going back to 0 does not turn entry on again.
    EXPECT_EQ(KeyText(*input, "enterable"), "false");
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_TextAngle, "270");
    (void)SetWithUndo(doc.fDocument, *input, In::kProp_Enterable, "true");
    // Entry and a turned text exclude each other, and the last one set wins. The width goes 20 at
    // 90, 120 at 0, 20 at 270, and 120 again once entry resets the angle.
    EXPECT_EQ(KeyText(*input, "textAngle"), "0");
    EXPECT_EQ(input->GetWidth(), bounds.right - bounds.left);
}

TEST(InputWidget, WhatIsOfferedFollowsTheOtherProperties)
{
    // The rows come in contrasts that show one condition at a time. Word wrap, for example, needs
    // multiline "yes" and is withdrawn again by a visible horizontal scroll bar; a picture has
    // scrolling properties when it is truncated at the top left, not when it is scaled.
    const struct {
        const char* keys;
        ::LayoutObject::ObjectProperty id;
        // 1 when the property is offered, -1 when it is not.
        int offered;
    } rows[] = {
        {R"(,"enterable":true)", In::kProp_Focusable, -1},
        {R"(,"enterable":false)", In::kProp_Focusable, 1},
        {R"(,"multiline":"automatic")", In::kProp_Wordwrap, -1},
        {R"(,"multiline":"yes")", In::kProp_Wordwrap, 1},
        {R"(,"multiline":"yes","scrollbarHorizontal":"visible")", In::kProp_Wordwrap, -1},
        {R"(,"multiline":"no")", In::kProp_ScrollbarVertical, -1},
        {R"(,"dataSourceTypeHint":"picture")", In::kProp_TextAlign, -1},
        {R"(,"dataSourceTypeHint":"picture","pictureFormat":"scaled")", In::kProp_ScrollbarHorizontal, -1},
        {R"(,"dataSourceTypeHint":"picture","pictureFormat":"truncatedTopLeft")", In::kProp_OnScroll, 1},
        {R"(,"dataSourceTypeHint":"date")", In::kProp_BlankIfNull, 1},
        {R"(,"dataSourceTypeHint":"text")", In::kProp_BlankIfNull, -1},
        {R"(,"dataSourceTypeHint":"text","enterable":true)", In::kProp_Spellcheck, 1},
        {R"(,"dataSourceTypeHint":"text","styledText":false)", In::kProp_StoreDefaultStyle, -1},
    };
    for (const auto& row : rows) {
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, row.keys);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->CanHandleProperty(row.id), row.offered) << row.keys << " " << row.id;
    }
}

TEST(InputWidget, DrawingAndSizes)
{
    {
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, R"(,"dataSource":"vName","textAlign":"right")");
        ASSERT_NE(input, nullptr);
        VRecordingGraphicContext gc;
        input->DrawObject(gc, nullptr, 0, 0);
        // Depth 0 after drawing means each saved graphics state was restored, so nothing leaks
        // into the next object drawn.
        EXPECT_EQ(gc.GetStateDepth(), 0);
        // The recording writes right alignment as 2.
        EXPECT_NE(gc.GetLog().find("align=2"), std::string::npos) << gc.GetLog();
        EXPECT_NE(gc.GetLog().find("\"vName\""), std::string::npos) << gc.GetLog();
    }
    {
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc);
        ASSERT_NE(input, nullptr);
        VRecordingGraphicContext gc;
        input->DrawObject(gc, nullptr, 0, 0);
        // Without a data source the input shows its own name in quotation marks. The recording
        // escapes those marks inside its quoted text, hence the backslashes in the string searched
        // for.
        EXPECT_NE(gc.GetLog().find("\\\"Object1\\\""), std::string::npos) << gc.GetLog();
    }
    // Scroll bars: none on a scaled picture; inside a top-left picture;
    // outside a text, its border around them.
    std::string logs[3];
    const char* keys[3] = {
        R"(,"dataSourceTypeHint":"picture","pictureFormat":"scaled","scrollbarVertical":"visible")",
        R"(,"dataSourceTypeHint":"picture","pictureFormat":"truncatedTopLeft","scrollbarVertical":"visible")",
        R"(,"dataSourceTypeHint":"text","scrollbarVertical":"automatic","scrollbarHorizontal":"automatic",)"
        R"("borderStyle":"solid")"};
    // The log of a picture without scroll bar keys, the measure for the first two cases below.
    std::string plain;
    {
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, R"(,"dataSourceTypeHint":"picture")");
        ASSERT_NE(input, nullptr);
        VRecordingGraphicContext gc;
        input->DrawObject(gc, nullptr, 0, 0);
        plain = gc.GetLog();
    }
    for (int i = 0; i < 3; ++i) {
        WidgetDocument doc;
        VJsonWidgetInput* input = Input(doc, keys[i]);
        ASSERT_NE(input, nullptr);
        VRecordingGraphicContext gc;
        input->DrawObject(gc, nullptr, 0, 0);
        logs[i] = gc.GetLog();
    }
    // Only the lengths are compared: a bar would add calls and make the log longer. The scaled
    // picture asks for a visible bar and still records no more than the plain one.
    EXPECT_EQ(logs[0].size(), plain.size());
    EXPECT_GT(logs[1].size(), plain.size());
    // The outside bars start at the right edge (130) and the bottom (30).
    EXPECT_NE(logs[2].find("130"), std::string::npos) << logs[2];

    WidgetDocument doc;
    // Only 40 wide, so the width of 100 expected below is wider than its frame and cannot be the
    // width it already has.
    VJsonWidgetInput* narrow = Input(doc, "", "40,\"height\":20");
    ASSERT_NE(narrow, nullptr);
    short w = 0, h = 0;
    narrow->BestSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_GT(h, 0);
    // A picture keeps its present frame as its best size, 40 by 23, with no widening to 100. w and
    // h still hold the first input's results, so both must be overwritten.
    VJsonWidgetInput* picture = Input(doc, R"(,"dataSourceTypeHint":"picture")", "40,\"height\":23");
    ASSERT_NE(picture, nullptr);
    picture->BestSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 23);
}

// The keyboard dialect of an input and of a styled-document area is chosen
// from the editor's list of dialects: none first, then by language name.
TEST(InputWidget, TheKeyboardDialectIsChosenFromTheEditorsDialects)
{
    // The manager must exist before Get() is called below. If Init fails the test ends here,
    // before the guard is made, and DeInit is not called.
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    struct Release {
        // Runs on every way out, including a failed ASSERT. As the guard is declared before the
        // document, the document and its input are destroyed first and the manager last.
        ~Release() { VFormEditorMgr_JSON::DeInit(); }
    } release;
    const VChoiceListEx* dialects =
        VFormEditorMgr_JSON::Get()->GetGlobals().GetChoiceListEx(VString("keyboardDialect"));
    ASSERT_NE(dialects, nullptr);
    // More than one entry is required, so a list holding nothing but the "none" choice fails.
    ASSERT_GT(dialects->GetEntries().size(), 1u);
    WidgetDocument doc;
    auto* input = Load<VJsonWidgetInput>(doc.fDocument, R"({"type":"input","keyboardDialect":"fr-CA"})", "I1");
    ASSERT_NE(input, nullptr);
    VJSONLayoutCommand command(VJsonWidgetInput::kProp_KeyboardDialect);
    input->UpdateChoiceList(VJsonWidgetInput::kProp_KeyboardDialect, &command);
    // Compares pointers: the command must refer to the manager's own list, not to a copy with
    // equal entries.
    EXPECT_EQ(command.GetChoiceListEx(nullptr), dialects);
    EXPECT_EQ(command.GetChoiceListMode(), VJSONLayoutCommand::eChoiceList_Values);
}
