// The font keys of the editor's objects through the property list: a
// theme or a family, size, weight, style and decoration written into the
// JSON, wrong kinds and words, resets and undo records, the font the
// object draws with and its height; the shortcut as one property of its
// keys and its text; the extended choice lists' lookups, intersections and
// sorting; the groups objects belong to and deselecting through groups.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONFontSpec.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "platform/graphics/VFont.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// Makes text and button objects from short JSON strings, sends property commands to them and
// compares the JSON, font or row text that results. Value and Word build a command and Set passes
// it to the object, which may rewrite it, so several tests read the row's new text back from the
// same command. Keys prints an object's JSON for comparison. Undo records are taken before the
// change they reverse and run after it. The choice list tests build their lists with ChoiceList
// and compare labels through Shown; the last two tests follow layers, change counts and selection
// through groups.
VJSONLayoutCommand Value(::LayoutObject::ObjectProperty inID, const VJSONValue& inValue)
{
    VJSONLayoutCommand command(inID);
    command.SetValue(inValue, false);
    return command;
}

// The word goes in as a JSON string, so the object has to decide what it means: for 231, "main" is
// a theme and "DejaVu Serif" a family.
VJSONLayoutCommand Word(::LayoutObject::ObjectProperty inID, const char* inWord)
{
    return Value(inID, VJSONValue(VString(inWord)));
}

// The object's JSON as its keys in order, each with its value: keys
// written again may come back in another place.
std::string Keys(TestText& ioText)
{
    VJSONObject* json = ioText.GetJson().GetObject();
    // The map sorts by key name, so the expected strings list their keys alphabetically, whatever
    // order the object wrote them in. A new key must be put at its sorted place in them.
    std::map<std::string, std::string> keys;
    for (VIndex i = 0; i < json->GetCount(); ++i) {
        VString text;
        VJSONWriter writer;
        // Values are compared as JSON text: a string keeps its quotes and a number has none, so a
        // size written as "18" would not pass for 18.
        EXPECT_EQ(writer.StringifyValue(*json->GetNthValue(i), text), VE_OK);
        keys[json->GetNthName(i)->ToStdString()] = text.ToStdString();
    }
    std::string out;
    for (const auto& [key, value] : keys)
        out += key + "=" + value + " ";
    return out;
}

// The result is what SetProperty answers, not a sign that the JSON changed: an unknown weight word
// such as "heavy" gives true and writes nothing. The command is not const because the object may
// replace its value with the text the row shows.
bool Set(VJsonLayoutObject& ioObject, VJSONLayoutCommand& ioCommand, bool* outRefresh = nullptr)
{
    // Both flags start at false for this call, so a true left in the caller's variable by an
    // earlier Set cannot leak into a later check.
    bool refresh = false, relayout = false;
    const bool done = ioObject.SetProperty(ioCommand.GetCommand(), &ioCommand, refresh, relayout);
    if (outRefresh != nullptr)
        *outRefresh = refresh;
    return done;
}

}   // namespace

// The property numbers used in the font tests: 231 is the theme or family, 232 the size, 233 the
// weight, 234 the style and 235 the decoration.
TEST(LayoutFonts, ThemeOrFamilyAndTheFontDrawnWith)
{
    // No font keys: the normal theme, whose size the property list does
    // not offer.
    std::unique_ptr<TestText> text(MakeText(R"({"type":"text","left":0,"top":0})"));
    const VJSONFontSpec* spec = text->GetJSONFontSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->IsTheme());
    // The number tells the theme: 1 for "normal", 2 for "main" and 3 for "additional" in these
    // tests, and 0 when the font is not automatic.
    EXPECT_EQ(text->GetAutoStyleSheetForAutomaticFont(), 1);
    EXPECT_EQ(text->CanHandleProperty(232), 0);
    VJSONLayoutCommand family(231);
    text->GetProperty(231, &family);
    // With no key in the JSON the row still shows a word, and the default flag is what tells it
    // from a "normal" written in the form.
    EXPECT_EQ(family.GetString().ToStdString(), "normal");
    EXPECT_TRUE(family.IsDefault());
    VRefPtr<VFont> automatic(text->RetainVFont(1), false);
    ASSERT_TRUE(automatic);

    // A family with a size and a face.
    std::unique_ptr<TestText> plain(
        MakeText(R"({"type":"text","left":0,"top":0,"fontFamily":"DejaVu Serif","fontSize":20,"fontWeight":"bold",)"
                 R"("fontStyle":"italic"})"));
    EXPECT_FALSE(plain->GetJSONFontSpec()->IsTheme());
    EXPECT_EQ(plain->GetAutoStyleSheetForAutomaticFont(), 0);
    EXPECT_EQ(plain->CanHandleProperty(232), 1);
    VRefPtr<VFont> font(plain->RetainCachedFont(), false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetName().ToStdString(), "DejaVu Serif");
    EXPECT_EQ(font->GetPixelSize(), 20);
    // Weight and style are separate bits of one face. Comparing the whole face also shows that no
    // underline bit slipped in.
    EXPECT_EQ(font->GetFace(), kFontFaceBold | kFontFaceItalic);
    // These two are used again for the button below. By then they hold positive numbers, so the -1
    // found there proves that GetFontHeight writes them even when it returns false.
    short height = 0, ascent = 0;
    EXPECT_TRUE(plain->GetFontHeight(height, ascent));
    EXPECT_GT(height, 0);
    EXPECT_GT(ascent, 0);
    EXPECT_LE(ascent, height);
    VJSONLayoutCommand weight(233);
    plain->GetProperty(233, &weight);
    // Bold reads back as 1, the same number that switches it on when written.
    EXPECT_EQ(weight.GetLong(), 1);
    EXPECT_FALSE(weight.IsDefault());

    // A theme word outside the table gives no automatic font.
    std::unique_ptr<TestText> unknown(MakeText(R"({"type":"text","fontTheme":"gigantic"})"));
    EXPECT_FALSE(unknown->GetJSONFontSpec()->IsTheme());
    // 0 is also the answer for a plain family, so an unknown theme word leaves the size row
    // available, as a family does.
    EXPECT_EQ(unknown->GetAutoStyleSheetForAutomaticFont(), 0);
    EXPECT_EQ(unknown->CanHandleProperty(232), 1);

    // An object without font keys handles none of it.
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":0,"top":0})"));
    // An answer of 1 does not promise that the property can be set: the size is refused a few
    // lines below.
    EXPECT_EQ(button->CanHandleProperty(232), 1);
    EXPECT_FALSE(button->GetFontHeight(height, ascent));
    EXPECT_EQ(height, -1);
    EXPECT_EQ(ascent, -1);
    VJSONLayoutCommand size = Value(232, VJSONValue(14.0));
    EXPECT_FALSE(Set(*button, size));
    EXPECT_FALSE(button->ResetProperty(::LayoutObject::ObjectProperty(231)));
    EXPECT_EQ(button->CreateUndoCommand(::LayoutObject::ObjectProperty(233)), nullptr);
    // Width and height are not in the JSON the button was made from; 80 by 22 are filled in when
    // it is made. None of the refused calls above has added a font key.
    EXPECT_EQ(button->JSON(), R"({"type":"button","left":0,"top":0,"width":80,"height":22})");
}

TEST(LayoutFonts, FontPropertiesWriteTheirKeys)
{
    std::unique_ptr<TestText> text(MakeText(R"({"type":"text","left":0,"top":0,"fontFamily":"DejaVu Sans"})"));
    // A theme word makes the font automatic again: the family goes.
    bool refresh = false;
    VJSONLayoutCommand theme = Word(231, "main");
    EXPECT_TRUE(Set(*text, theme, &refresh));
    EXPECT_TRUE(refresh);
    // The family key is gone, not merely overruled. The width of 100 and height of 16 come from
    // making the object, as its JSON gives neither.
    EXPECT_EQ(Keys(*text), R"(fontTheme="main" height=16 left=0 top=0 type="text" width=100 )");
    EXPECT_EQ(text->GetAutoStyleSheetForAutomaticFont(), 2);
    // Any other text is a family.
    VJSONLayoutCommand family = Word(231, "DejaVu Sans Mono");
    EXPECT_TRUE(Set(*text, family));
    // The "fontTheme" key written above is still in the JSON, as the expected keys further down
    // show. With both keys present the family decides, so looking for the theme key alone would
    // give the wrong answer.
    EXPECT_FALSE(text->GetJSONFontSpec()->IsTheme());
    VJSONLayoutCommand size = Value(232, VJSONValue(18.0));
    EXPECT_TRUE(Set(*text, size, &refresh));
    EXPECT_FALSE(refresh);   // a plain font: the other rows stay
    EXPECT_FALSE(size.IsDefault());

    // Weight, style, decoration: on for 1, off for another number, a word
    // of their table; an unknown word changes nothing, another kind is
    // refused.
    struct Case {
        ::LayoutObject::ObjectProperty id;
        VJSONValue value;
        // What SetProperty returns. Of the values here, the null is refused with false; the words
        // "blink" and "heavy" are accepted with true but write nothing.
        bool result;
    } cases[] = {
        {233, VJSONValue(1.0), true},        {234, VJSONValue(VString("italic")), true},
        {235, VJSONValue::Bool(true), true}, {235, VJSONValue(VString("blink")), true},
        {234, VJSONValue(JSON_null), false}, {233, VJSONValue(VString("heavy")), true},
    };
    // The cases run in order on one object, so the later ones have something to spoil: "blink"
    // must leave the underline, null the italic and "heavy" the bold set before them.
    for (const Case& c : cases) {
        VJSONLayoutCommand command = Value(c.id, c.value);
        EXPECT_EQ(Set(*text, command), c.result) << c.id;
    }
    // The number 1 became the word "bold" and the boolean true became "underline": the JSON holds
    // the words of the tables, not the values sent.
    EXPECT_EQ(Keys(*text), R"(fontFamily="DejaVu Sans Mono" fontSize=18 fontStyle="italic" fontTheme="main" )"
                           R"(fontWeight="bold" height=16 left=0 textDecoration="underline" top=0 type="text" )"
                           R"(width=100 )");
    VRefPtr<VFont> font(text->RetainCachedFont(), false);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetPixelSize(), 18);
    EXPECT_EQ(font->GetFace(), kFontFaceBold | kFontFaceItalic | kFontFaceUnderline);
    // Switching off with 0 writes "normal" and keeps the key, as the last expected keys show.
    // Resetting the decoration below removes its key instead.
    VJSONLayoutCommand off = Value(233, VJSONValue(0.0));
    EXPECT_TRUE(Set(*text, off));
    // The font was fetched with bold just before. Getting it without bold here shows that writing
    // a weight replaces the cached font.
    VRefPtr<VFont> lighter(text->RetainCachedFont(), false);
    EXPECT_EQ(lighter->GetFace(), kFontFaceItalic | kFontFaceUnderline);

    // Resetting the family goes back to the type's font: the normal theme.
    EXPECT_TRUE(text->ResetProperty(::LayoutObject::ObjectProperty(231)));
    EXPECT_TRUE(text->GetJSONFontSpec()->IsTheme());
    // 1 and not 2: the reset removed the leftover "main" theme together with the family. Had it
    // removed the family alone, the old theme would have come back.
    EXPECT_EQ(text->GetAutoStyleSheetForAutomaticFont(), 1);
    EXPECT_TRUE(text->ResetProperty(::LayoutObject::ObjectProperty(235)));
    EXPECT_EQ(Keys(*text), R"(fontSize=18 fontStyle="italic" fontWeight="normal" height=16 left=0 top=0 )"
                           R"(type="text" width=100 )");
}

TEST(LayoutFonts, UndoRecordsAndTheHeightFollowingTheText)
{
    // The top of 10 and the height of 16 matter to the last check, where the height is expected to
    // change and the top is not.
    std::unique_ptr<TestText> text(
        MakeText(R"({"type":"text","left":0,"top":10,"width":100,"height":16,"fontFamily":"DejaVu Sans"})"));
    const std::string before = Keys(*text);
    // The record must be made before the change, since it brings back the keys as they are at this
    // moment.
    std::unique_ptr<VJSONUndo_JSONProp> record(text->CreateUndoCommand(::LayoutObject::ObjectProperty(231)));
    ASSERT_NE(record, nullptr);
    VJSONLayoutCommand theme = Word(231, "additional");
    ASSERT_TRUE(Set(*text, theme));
    VJSONLayoutCommand bold = Value(233, VJSONValue(1.0));
    ASSERT_TRUE(Set(*text, bold));
    // The record was made for 231, yet it also takes back the bold set through 233: one font
    // property's record covers the font keys together. Run returns the record for the opposite
    // direction, which the caller has to delete.
    std::unique_ptr<VUndoCmd> redo(record->Run());
    EXPECT_EQ(Keys(*text), before);
    EXPECT_FALSE(text->GetJSONFontSpec()->IsTheme());
    VRefPtr<VFont> font(text->RetainCachedFont(), false);
    EXPECT_EQ(font->GetName().ToStdString(), "DejaVu Sans");
    EXPECT_EQ(font->GetFace(), kFontFaceNormal);
    ASSERT_NE(redo, nullptr);
    // Running the redo returns yet another record; it is not needed here and is deleted at once.
    delete redo->Run();
    EXPECT_EQ(text->GetAutoStyleSheetForAutomaticFont(), 3);

    // A record of every property brings the font keys back too.
    std::unique_ptr<VJSONUndo_JSONProp> all(text->CreateUndoCommand(::LayoutObject::ObjectProperty(-2)));
    VJSONLayoutCommand family = Word(231, "DejaVu Serif");
    ASSERT_TRUE(Set(*text, family));
    delete all->Run();
    // 3 is the "additional" theme that was in force when the record was made, so the family
    // written since has been taken out again.
    EXPECT_EQ(text->GetAutoStyleSheetForAutomaticFont(), 3);

    // A new size lets the object take the height its text needs.
    text->fTextHeight = 30;
    VJSONLayoutCommand size = Value(232, VJSONValue(24.0));
    VJSONLayoutCommand plain = Word(231, "DejaVu Sans");
    // The family comes first because the object is back on a theme, and a theme font does not
    // offer its size.
    ASSERT_TRUE(Set(*text, plain));
    ASSERT_TRUE(Set(*text, size));
    // Left, top, right, bottom: the top stays at 10 and the needed height of 30 puts the bottom at
    // 40. The right edge stays at 100.
    EXPECT_EQ(text->Bounds(), "0,10,100,40");
}

TEST(LayoutFonts, TheShortcutIsOnePropertyOfItsKeys)
{
    std::unique_ptr<TestText> text(
        MakeText(R"({"type":"text","left":0,"top":0,"shortcutKey":"K","shortcutCommand":true})"));
    VJSONLayoutCommand shown(253);
    text->GetProperty(253, &shown);
    // The form also sets "shortcutCommand", but the row does not spell that modifier out; the text
    // is the key alone.
    EXPECT_EQ(shown.GetString().ToStdString(), "K");
    EXPECT_FALSE(shown.IsDefault());
    std::unique_ptr<VJSONUndo_JSONProp> record(text->CreateUndoCommand(::LayoutObject::ObjectProperty(253)));
    ASSERT_NE(record, nullptr);

    // The reference returned by Parse ends with this statement while the command is used
    // afterwards, so the value has to keep the parsed object alive itself.
    VJSONLayoutCommand set =
        Value(253, VJSONValue(Parse(R"({"shortcutKey":"[F2]","shortcutShift":true,"shortcutAlt":true})").Get()));
    EXPECT_TRUE(Set(*text, set));
    // The command went in with an object and comes back with the row's text. Alt stands before
    // Shift although the object named Shift first: the order of the signs is fixed.
    EXPECT_EQ(set.GetString().ToStdString(), "\u2325+\u21E7+[F2]");
    // The shortcut is replaced as a whole. "shortcutCommand" was true before and is not named in
    // the new object, so it is gone and not merged.
    EXPECT_EQ(Keys(*text), R"(height=16 left=0 shortcutAlt=true shortcutKey="[F2]" shortcutShift=true top=0 )"
                           R"(type="text" width=100 )");
    // A value that is no object changes nothing; the row shows the shortcut.
    VJSONLayoutCommand word = Word(253, "X");
    // True again for a value that writes nothing; the command is given the text of the shortcut
    // still in force instead of "X".
    EXPECT_TRUE(Set(*text, word));
    EXPECT_EQ(word.GetString().ToStdString(), "\u2325+\u21E7+[F2]");

    delete record->Run();
    text->GetProperty(253, &shown);
    EXPECT_EQ(shown.GetString().ToStdString(), "K");
    EXPECT_TRUE(text->ResetProperty(::LayoutObject::ObjectProperty(253)));
    // A fresh command, so that neither the text nor the default flag can be left over from the
    // reads above.
    VJSONLayoutCommand none(253);
    text->GetProperty(253, &none);
    EXPECT_TRUE(none.GetString().IsEmpty());
    EXPECT_TRUE(none.IsDefault());
    EXPECT_EQ(Keys(*text), R"(height=16 left=0 top=0 type="text" width=100 )");

    // An object without a shortcut.
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button"})"));
    // Without a shortcut the object still answers true to the set, but false to the reset, and it
    // gives no undo record. The three answers have to be checked apart.
    EXPECT_TRUE(Set(*button, set));
    EXPECT_FALSE(button->ResetProperty(::LayoutObject::ObjectProperty(253)));
    EXPECT_EQ(button->CreateUndoCommand(::LayoutObject::ObjectProperty(253)), nullptr);
}

TEST(LayoutFonts, ShortcutTextsAndFontFacesByTheirKeys)
{
    struct Row {
        const char* json;
        const char* shown;   // the shortcut's text in the property list
    };
    // The signs come in the order Accel, Alt, Shift, Control and then the key, joined by "+".
    // Without a key the text ends at the last modifier, with no "+" after it: Alt with Control
    // gives two signs and one "+".
    const Row rows[] = {
        {R"({"type":"text","shortcutKey":"K","shortcutAccel":true,"shortcutShift":true})", "\u2318+\u21E7+K"},
        {R"({"type":"text","shortcutKey":"K","shortcutCommand":true})", "K"},
        {R"({"type":"text","shortcutAlt":true,"shortcutControl":true})", "\u2325+\u2303"},
        {R"({"type":"text","shortcutKey":"K","shortcutAccel":true,"shortcutAlt":true,"shortcutShift":true,)"
         R"("shortcutControl":true})",
         "\u2318+\u2325+\u21E7+\u2303+K"},
        {R"({"type":"text"})", ""},
    };
    for (const Row& row : rows) {
        std::unique_ptr<TestText> text(MakeText(row.json));
        VJSONLayoutCommand shown(253);
        text->GetProperty(253, &shown);
        EXPECT_EQ(shown.GetString().ToStdString(), row.shown) << row.json;
    }

    // An object whose key is empty clears the shortcut and keeps none of
    // its modifiers.
    std::unique_ptr<TestText> text(
        MakeText(R"({"type":"text","shortcutKey":"K","shortcutAccel":true,"shortcutShift":true})"));
    // A missing key and an empty one differ: modifiers read from a form without a key are still
    // shown, as in the table above, while an empty key sent through the property drops the
    // modifiers sent with it.
    VJSONLayoutCommand clear = Value(253, VJSONValue(Parse(R"({"shortcutKey":"","shortcutAlt":true})").Get()));
    EXPECT_TRUE(Set(*text, clear));
    EXPECT_EQ(Keys(*text), R"(height=16 left=0 top=0 type="text" width=100 )");

    struct Face {
        const char* keys;
        VFontFace face;
    };
    // Combining the bits gives a plain number, hence the conversion back to VFontFace in the first
    // row.
    const Face faces[] = {
        {R"("fontStyle":"italic","fontWeight":"bold","textDecoration":"underline")",
         VFontFace(kFontFaceItalic | kFontFaceBold | kFontFaceUnderline)},
        {R"("fontStyle":"italic")", kFontFaceItalic},
        {R"("fontWeight":"bold")", kFontFaceBold},
        {R"("fontWeight":"normal")", kFontFaceNormal},
    };
    for (const Face& face : faces) {
        // The keys are pasted in before the closing brace, so a row must not end in a comma. The
        // fixed family keeps the object off the theme font.
        std::unique_ptr<TestText> styled(
            MakeText(std::string(R"({"type":"text","fontFamily":"DejaVu Sans","fontSize":12,)") + face.keys + "}"));
        // The face is read from the font keys themselves here, without making a font; the earlier
        // tests check the face of the font made from them.
        EXPECT_EQ(styled->GetJSONFontSpec()->GetVFontFace(), face.face) << face.keys;
    }
}

namespace {

// Entries of a list from "display=value:binary" words; a value in
// brackets is an array of its comma-separated texts.
VChoiceListEx ChoiceList(std::initializer_list<const char*> inEntries)
{
    VChoiceListEx list;
    for (const char* text : inEntries) {
        const std::string entry(text);
        // The first "=" and the last ":" are the separators, so a value may contain a colon but a
        // label may not contain "=". In "Centre=[center,middle]:2" they are at 6 and 22, which
        // leaves 22 - 6 - 1 = 15 characters of value.
        const size_t equal = entry.find('='), colon = entry.rfind(':');
        const std::string value = entry.substr(equal + 1, colon - equal - 1);
        VJSONValue json{VString(value.c_str())};
        if (!value.empty() && value[0] == '[') {
            VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray());
            size_t start = 1;
            for (size_t comma; (comma = value.find(',', start)) != std::string::npos; start = comma + 1)
                EXPECT_TRUE(array->Push(VJSONValue(VString(value.substr(start, comma - start).c_str()))));
            // The last text has no comma after it and must lose the closing bracket. For
            // "[center,middle]" the start is 8 by now, so 15 - 1 - 8 = 6 characters remain:
            // "middle".
            EXPECT_TRUE(array->Push(VJSONValue(VString(value.substr(start, value.size() - 1 - start).c_str()))));
            json = VJSONValue(array.Get());
        }
        list.AppendValueDontLocalize(VString(entry.substr(0, equal).c_str()), json, std::stoi(entry.substr(colon + 1)));
    }
    return list;
}

std::string Shown(const VChoiceListEx& inList)
{
    // Labels in the order of the entries, each followed by a space; values and numbers are left
    // out. The expected strings therefore end in a space, and an empty list gives an empty string.
    std::string out;
    for (const VChoiceListEx::Entry& entry : inList.GetEntries())
        out += entry.fLabel.ToStdString() + " ";
    return out;
}

}   // namespace

TEST(LayoutFonts, ChoiceListsFindEveryWayAndIntersectInTheShorterOrder)
{
    const VChoiceListEx list =
        ChoiceList({"Left=left:1", "-=none:0", "Centre=[center,middle]:2", "Right=right:3", "Écart=gap:4"});
    struct Row {
        const char* what;
        int found;
        int expected;
    };
    // Indexes count from 1 and 0 means not found: Left is 1, the separator 2, Centre 3, Right 4
    // and Écart 5. The separator takes up a place but cannot be looked up by text, value or
    // number.
    const Row rows[] = {
        {"separator by text, exactly", list.IndexFromDisplayValue(VString("-"), true), 0},
        {"separator by its value", list.IndexFromJSONProp(VJSONValue(VString("none"))), 0},
        {"separator by its number", list.IndexFromBinaryProp(0), 0},
        {"text in another case", list.IndexFromDisplayValue(VString("right"), false), 4},
        {"text in another case, exactly", list.IndexFromDisplayValue(VString("right"), true), 0},
        {"text without its accent", list.IndexFromDisplayValue(VString("Ecart"), false), 5},
        {"first of an array value", list.IndexFromJSONProp(VJSONValue(VString("center"))), 3},
        {"second of an array value", list.IndexFromJSONProp(VJSONValue(VString("middle"))), 3},
        {"a number is no text", list.IndexFromJSONProp(VJSONValue(1.0)), 0},
        {"by number", list.IndexFromBinaryProp(3), 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.found, row.expected) << row.what;

    VJSONValue json;
    ASSERT_TRUE(list.JSONPropFromDisplayValue(VString("Centre"), json, true));
    // Looked up by its label, the entry with two values gives the first one; looked up by its
    // number just below, it gives the whole array.
    EXPECT_EQ(json.GetStringPtr()->ToStdString(), "center");
    ASSERT_TRUE(list.JSONPropFromBinaryProp(2, json));
    EXPECT_TRUE(json.IsArray());
    int binary = 0;
    EXPECT_TRUE(list.BinaryPropFromJSONProp(VJSONValue(VString("middle")), binary));
    EXPECT_EQ(binary, 2);
    EXPECT_FALSE(list.BinaryPropFromJSONProp(VJSONValue(VString("top")), binary));
    VString text;
    EXPECT_TRUE(list.DisplayValueFromJSONProp(VJSONValue(VString("right")), text));
    EXPECT_EQ(text.ToStdString(), "Right");

    // References compare by their "$ref".
    VChoiceListEx lists;
    lists.AppendValueDontLocalize(VString("Colours"), VJSONValue(Parse(R"({"$ref":"lists.json#/colours"})").Get()), 7);
    // This is a second object parsed from the same text, so the match cannot come from comparing
    // pointers. The plain string two lines down has the same characters but is no reference, and
    // is not found.
    EXPECT_EQ(lists.IndexFromJSONProp(VJSONValue(Parse(R"({"$ref":"lists.json#/colours"})").Get())), 1);
    EXPECT_EQ(lists.IndexFromJSONProp(VJSONValue(Parse(R"({"$ref":"lists.json#/sizes"})").Get())), 0);
    EXPECT_EQ(lists.IndexFromJSONProp(VJSONValue(VString("lists.json#/colours"))), 0);

    // Against a list of 3 the ten entries keep the order of the 3; against
    // 4 they keep their own. The display array follows.
    const auto ten = [] {
        // Made anew for each case, because intersecting removes entries from the list it is called
        // on.
        return ChoiceList({"A=a:1", "B=b:2", "C=c:3", "D=d:4", "E=e:5", "F=f:6", "G=g:7", "H=h:8", "I=i:9", "J=j:10"});
    };
    struct Narrowing {
        VChoiceListEx other;
        int key;   // 0 binary, 1 display, 2 JSON
        const char* kept;
    };
    // With H, B, E the result follows the other list; adding C makes it follow the ten: B, C, E,
    // H. The display row loses H because "h" does not match it, and in the JSON row E stays
    // through the second text of [q,e]. An empty list leaves nothing.
    const Narrowing narrowings[] = {
        {ChoiceList({"H=h:8", "B=b:2", "E=e:5"}), 0, "H B E "},
        {ChoiceList({"H=h:8", "B=b:2", "E=e:5", "C=c:3"}), 0, "B C E H "},
        {ChoiceList({"h=h:8", "B=x:0", "E=e:0"}), 1, "B E "},
        {ChoiceList({"x=h:0", "y=b:0", "z=[q,e]:0", "w=c:0"}), 2, "B C E H "},
        {VChoiceListEx(), 0, ""},
    };
    for (const Narrowing& narrowing : narrowings) {
        VChoiceListEx narrowed = ten();
        // The display array is built before the intersection on purpose: the check below is that
        // it shrinks along with the entries.
        narrowed.BuildSynchronizedArrayCache();
        if (narrowing.key == 0)
            narrowed.Intersect_Binary(narrowing.other, false);
        else if (narrowing.key == 1)
            narrowed.Intersect_Display(narrowing.other, false);
        else
            narrowed.Intersect_JSON(narrowing.other, false);
        EXPECT_EQ(Shown(narrowed), narrowing.kept);
        if (narrowing.other.GetCount() > 0) {
            ASSERT_NE(narrowed.GetDisplayArray(), nullptr);
            EXPECT_EQ(narrowed.GetDisplayArray()->GetCount(), size_t(narrowed.GetCount()));
        }
    }
    // A separator stays when the other list has one.
    VChoiceListEx separated = list;
    // The other separator has another value and number, "x" and 9, and still counts as a match.
    // Centre has no partner and goes.
    separated.Intersect_Binary(ChoiceList({"Left=left:1", "-=x:9", "Right=right:3", "Écart=gap:4"}), false);
    EXPECT_EQ(Shown(separated), "Left - Right \u00C9cart ");

    // Sorting: once, and again after an entry is added; the copy clones
    // the values and keeps the order.
    VChoiceListEx sorted = ChoiceList({"b=b:2", "a=a:1", "c=c:3"});
    sorted.BuildSynchronizedArrayCache();
    sorted.Sort(false);
    EXPECT_EQ(Shown(sorted), "a b c ");
    EXPECT_TRUE(sorted.IsSorted());
    // The stamp tells whether the list has changed. A second sort of a sorted list must leave it
    // alone, so that users of the stamp do not refresh for nothing.
    const uint32_t stamp = sorted.GetStamp();
    sorted.Sort(false);
    EXPECT_EQ(sorted.GetStamp(), stamp);
    sorted.AppendValueDontLocalize(VString("0"), VJSONValue(VString("zero")), 0);
    EXPECT_FALSE(sorted.IsSorted());
    sorted.Sort(false);
    EXPECT_EQ(Shown(sorted), "0 a b c ");
    // The display array was built before both sorts and the added entry, and it still follows.
    // GetAt counts from 0, unlike the indexes the lookups return.
    EXPECT_EQ(sorted.GetDisplayArray()->GetAt(0).GetStringPtr()->ToStdString(), "0");
    std::unique_ptr<VChoiceListEx> copy(list.Clone());
    EXPECT_EQ(Shown(*copy), Shown(list));
    // Entry 2, counted from 0, is Centre, the one holding an array. Different pointers show that
    // the copy has an array of its own, so changing one list's array leaves the other's as it was.
    EXPECT_NE(copy->GetEntries()[2].fValue.GetArray(), list.GetEntries()[2].fValue.GetArray());

    // Inserting: before an entry, at 1 of an empty list, nowhere else.
    VChoiceListEx inserted;
    inserted.InsertValueDontLocalize(2, VString("x"), VString("x"), 0);
    EXPECT_EQ(inserted.GetCount(), 0);
    // Inserting twice at 1 puts the later entry in front: "b" goes in first and "a" then pushes it
    // to second place.
    inserted.InsertValueDontLocalize(1, VString("b"), VString("b"), 2);
    inserted.InsertValueDontLocalize(1, VString("a"), VString("a"), 1);
    EXPECT_EQ(Shown(inserted), "a b ");
    // A key without translation shows as itself.
    inserted.AppendValue(VString("no such key"), VString("k"), 3);
    EXPECT_EQ(Shown(inserted), "a b no such key ");
}

TEST(LayoutFonts, GroupsGiveTheirNameLayerAndCountTheirMembersChanges)
{
    std::unique_ptr<TestButton> button(MakeButton(R"({"type":"button","left":0,"top":0,"width":50,"height":20})"));
    // 206 is the group's name, offered once the object belongs to a group.
    EXPECT_EQ(button->CanHandleProperty(206), 0);
    VLayoutNamedSelection group(VString("Totals"));
    group.SetLayer(4);
    group.SetLayer(12);   // outside 0 to 9: unchanged
    // The button's own layer is hidden by the group's 4 but not overwritten: 2 is back when the
    // button leaves the group at the end.
    button->SetLayer(2);
    button->SetNamedSelection(&group);
    EXPECT_EQ(button->GetLayer(), 4);
    EXPECT_EQ(button->CanHandleProperty(206), 1);
    VJSONLayoutCommand name(206);
    button->GetProperty(206, &name);
    EXPECT_EQ(name.GetString().ToStdString(), "Totals");
    EXPECT_FALSE(button->IsMasterOfNamedSelection());
    group.SetMaster(button.get());
    EXPECT_TRUE(button->IsMasterOfNamedSelection());

    button->Move(5, 5);
    // Exactly 1: joining the group and becoming its master have not been counted, the move has.
    EXPECT_EQ(group.GetChangeCount(), 1u);
    Rect same = button->GetBounds();
    button->SetBounds(same);   // nothing changed: nothing counted
    EXPECT_EQ(group.GetChangeCount(), 1u);
    // The width goes from 50 to 80 through the property list, which counts as one change just as a
    // direct move does. Sending 50 would not test this.
    VJSONLayoutCommand width = Value(214, VJSONValue(80.0));
    ASSERT_TRUE(Set(*button, width));
    EXPECT_EQ(group.GetChangeCount(), 2u);
    // The group is declared after the button and so is destroyed before it. Leaving it here also
    // keeps the button from pointing at a group that no longer exists.
    button->SetNamedSelection(nullptr);
    EXPECT_EQ(button->GetLayer(), 2);
}

TEST(LayoutFonts, DeselectingEveryObjectButOneEntersGroups)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/F/form.8ZForm")));
    // The test deletes none of these objects: it hands the outer ones to the document and the
    // inner button to the group.
    TestButton* first = MakeButton(R"({"type":"button"})", &document, "A");
    TestButton* kept = MakeButton(R"({"type":"button"})", &document, "B");
    VJsonLayoutObject* group = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("G"), VJSONValue(Parse(R"({"type":"groupBox"})").Get()),
                                                  &document, group));
    TestButton* inside = MakeButton(R"({"type":"button"})", &document, "C");
    group->AddSubObject(inside);
    document.AddObject(first);
    document.AddObject(kept);
    document.AddObject(group);
    for (VJsonLayoutObject* o :
         {(VJsonLayoutObject*)first, (VJsonLayoutObject*)kept, group, (VJsonLayoutObject*)inside})
        o->SelectObject();
    // The call is made on an object that must itself be deselected; the one to spare is passed in.
    first->DeselectObjects(nullptr, kept);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_TRUE(kept->IsSelected());
    EXPECT_FALSE(group->IsSelected());
    // This button was added to the group and not to the document, so it is reached by going
    // through the group.
    EXPECT_FALSE(inside->IsSelected());
}
