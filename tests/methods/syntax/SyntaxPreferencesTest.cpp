// The syntax service's preferences and editing actions: fonts, options,
// interface colours and syntax styles read from layered preferences (with
// their edge cases), a code area that follows them, automatic closing
// characters and their backspace, pasting into a string, commenting lines,
// swapping assignments, and the product's texts of the service's messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "prefs/V8ZPrefsKeys.h"
#include "language/tips/VCompletionTips.h"
#include "methods/syntax/detail/VPreferencesAbonnement.h"
#include "opening/VXliffLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VPreferences.h"
#include "SyntaxTestSupport.h"

using namespace ovak;
using namespace syntax_test;

namespace {

using S = VLegacyLanguageSyntax;

// Preferences whose method editor element is the given XML (inside the
// application's top-level element).
VRefPtr<VPreferences> Prefs(const std::string& inMethodEditor, VPreferences* inParent = nullptr)
{
    // inParent, when given, is the layer below this one. XML that does not load is reported with
    // its text, but the object is returned all the same.
    VRefPtr<VPreferences> prefs = AdoptRef(new VPreferences(inParent));
    const std::string xml =
        "<preferences><kestrune><method_editor>" + inMethodEditor + "</method_editor></kestrune></preferences>";
    EXPECT_EQ(prefs->LoadFromXML(xml.data(), xml.size()), VE_OK) << xml;
    return prefs;
}

struct Style {
    bool bold, italic, underline;
    int red, green, blue;
    bool operator==(const Style&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Style& s)
{
    return out << s.bold << s.italic << s.underline << " " << s.red << "," << s.green << "," << s.blue;
}
Style StyleOfNumber(S& inSyntax, int8_t inStyle)
{
    bool b, i, u;
    uint8_t r, g, bl;
    inSyntax.GetStyle(inStyle, b, i, u, r, g, bl);
    return {b, i, u, r, g, bl};
}

TEST(SyntaxPreferences, OptionsFontAndClampedSizes)
{
    S syntax;
    // The default is checked first because the unknown value "Box" below must leave it at 1.
    EXPECT_EQ(syntax.GetMatchingParenthesisStyle(), 1);
    VRefPtr<VPreferences> prefs =
        Prefs("<general font_size=\"3\"/>"
              "<options indentation=\"7\" show_line_numbers=\"0\" matching_parenthesis_style=\"Box\""
              " hilite_same_word=\"hiliteOnCursor\" auto_quote=\"1\""
              " character_suggestion_validation=\"tabAndDelimitors\" show_blocks_hilite=\"1\"/>");
    syntax.LoadPreferences(prefs.Get());
    VString font;
    int32_t size = 0;
    syntax.GetFont(font, size);
    EXPECT_EQ(Text(font), "DejaVu Sans Mono");   // "default" names the bundled monospaced face
    // Loading takes the size as it stands; the limits apply in AdjustFontSize. There 3 + 0 is
    // raised to 5, and 300 + 1 is lowered to 255, which also replaces the stored 300.
    EXPECT_EQ(size, 3);
    EXPECT_EQ(syntax.GetIndentWidth(), 7);
    EXPECT_FALSE(syntax.ShowLineNumbers());
    EXPECT_EQ(syntax.GetMatchingParenthesisStyle(), 1);   // "Box" is not a value: unchanged
    EXPECT_EQ(syntax.GetHiliteSameWordPreference(), 1);
    EXPECT_TRUE(syntax.GetAutoQuote());
    EXPECT_TRUE(syntax.GetShowBlocksHilite());
    EXPECT_TRUE(syntax.ShouldValidateTipWindow(u'('));
    EXPECT_FALSE(syntax.ShouldValidateTipWindow(u'a'));

    // Without application preferences only the size changes; with them
    // the size is stored and read back.
    S::SetApplicationPreferences(nullptr);
    syntax.AdjustFontSize(0);
    syntax.GetFont(font, size);
    EXPECT_EQ(size, 5);
    S::SetApplicationPreferences(prefs.Get());
    prefs->SetValue(PrefsMethodEditor::font_size, 300);
    syntax.LoadPreferences(prefs.Get());
    syntax.AdjustFontSize(1);
    syntax.GetFont(font, size);
    EXPECT_EQ(size, 255);
    EXPECT_EQ(prefs->GetValue(PrefsMethodEditor::font_size), 255);
    // The application preferences are shared by the whole process, so they are reset before prefs
    // goes and before another test runs.
    S::SetApplicationPreferences(nullptr);
}

TEST(SyntaxPreferences, SyntaxStylesAndColoursByLayer)
{
    S syntax;
    // Defaults below, the user's layer above: the user's entries win.
    VRefPtr<VPreferences> defaults =
        Prefs("<syntax_style syntax=\"8Z\">"
              "<syntax kind=\"keywords\"><color color=\"#0000FF\"/><style bold=\"true\"/></syntax>"
              "<syntax kind=\"comments\"><color color=\"#00FF00\"/><style italic=\"true\"/></syntax>"
              "<syntax kind=\"no_such_kind\"><color color=\"#FF0000\"/></syntax>"
              "</syntax_style>"
              "<syntax_style syntax=\"SQL\">"
              "<syntax kind=\"keywords\"><color color=\"#112233\"/><style underline=\"true\"/></syntax>"
              "</syntax_style>"
              "<syntax_style syntax=\"sql\">"
              "<syntax kind=\"normal\"><color color=\"#445566\"/></syntax>"
              "</syntax_style>"
              "<cursor_line_color><color color=\"#010203\"/></cursor_line_color>"
              "<back_color><color color=\"#0A0B0C\"/><color color=\"#0D0E0F\"/></back_color>");
    // The user's entry for comments replaces the one below as a whole: italic and green do not
    // shine through, and only underline is left. Kinds missing here, such as keywords, still come
    // from the defaults.
    VRefPtr<VPreferences> user = Prefs("<syntax_style syntax=\"8Z\">"
                                       "<syntax kind=\"comments\"><color color=\"#C0C0C0\"/><color color=\"#FFFFFF\"/>"
                                       "<style underline=\"true\"/></syntax>"
                                       "</syntax_style>"
                                       "<cursor_line_color><color color=\"#040506\"/></cursor_line_color>",
                                       defaults.Get());
    syntax.LoadPreferences(user.Get());
    EXPECT_EQ(StyleOfNumber(syntax, S::kStyleKeywords), (Style{true, false, false, 0, 0, 255}));
    // The SQL style comes from the keywords entry of the separate "SQL" element, not from the 8Z
    // one, so the two keyword styles differ.
    EXPECT_EQ(StyleOfNumber(syntax, S::kStyleSQL), (Style{false, false, true, 0x11, 0x22, 0x33}));
    // Two colour children: opaque black, but the style bits still apply.
    EXPECT_EQ(StyleOfNumber(syntax, S::kStyleComments), (Style{false, false, true, 0, 0, 0}));
    // "sql" in lower case is no syntax: style 50 stays plain black.
    EXPECT_EQ(StyleOfNumber(syntax, 50), (Style{false, false, false, 0, 0, 0}));
    EXPECT_EQ(syntax.GetColor(0), VColor(4, 5, 6));
    EXPECT_EQ(syntax.GetColor(6), VColor(255, 255, 255));   // several colours: unchanged
    // Nothing in the XML above gives elements 9 and 11 a colour: 9 is a default VColor, 11 has a
    // built-in value.
    EXPECT_EQ(syntax.GetColor(9), VColor());
    EXPECT_EQ(syntax.GetColor(11), VColor(171, 191, 254));

    // A new document gets every style declared.
    auto doc = MakeDocument(syntax, nullptr, "");
    bool b, i, u;
    uint8_t r, g, bl;
    doc->GetStyleFlags(S::kStyleKeywords, b, i, u);
    doc->GetStyleColor(S::kStyleKeywords, r, g, bl);
    EXPECT_TRUE(b);
    EXPECT_EQ(bl, 255);
}

TEST(SyntaxPreferences, ACodeAreaFollowsThePreferences)
{
    ASSERT_TRUE(VTaskMgr::Init());   // the signal reaches the area's task
    S syntax;
    syntax.LoadPreferences(Prefs("<general font_name=\"Courier\" font_size=\"14\"/>"
                                 "<options show_line_numbers=\"1\" auto_quote=\"1\"/>")
                               .Get());
    auto doc = MakeDocument(syntax, nullptr, "$a:=1");
    // The area takes over the service's current values when it is built, so the preferences have
    // to be loaded before.
    CCodeEditorDocumentArea area(doc.get(), &syntax);
    EXPECT_EQ(Text(area.fFontName), "Courier");
    EXPECT_EQ(area.fFontSize, 14);
    EXPECT_TRUE(area.fShowLineNumbers);
    EXPECT_TRUE(area.fAutoQuote);
    EXPECT_EQ(area.fColors[11], VColor(171, 191, 254));
    // Set before the update, so that an update overwriting every colour would be noticed.
    area.fColors[9] = VColor(1, 2, 3);
    // A change reaches the area through the service's signal; element 9
    // keeps the area's own colour.
    syntax.UpdatePreferences(Prefs("<general font_size=\"20\"/><options auto_quote=\"0\"/>").Get());
    EXPECT_EQ(area.fFontSize, 20);
    EXPECT_FALSE(area.fAutoQuote);
    EXPECT_EQ(area.fColors[9], VColor(1, 2, 3));
}

class SyntaxEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitLanguage();
        // Automatic closing has to be switched on here; the typing tests below rely on it.
        fSyntax.LoadPreferences(Prefs("<options auto_quote=\"1\"/>").Get());
    }
    // Types one character at the caret, as the editor does: insert, colour,
    // then tell the service.
    void Type(VCodeEditorDocument& ioDoc, UniChar inChar)
    {
        // The position is read before the insertion, which moves the caret. InsertChar then gets
        // the column behind the new character: with the caret at 10, a typed "(" reports column
        // 11.
        int32_t column, end, line, endLine;
        ioDoc.GetSelection(column, end, line, endLine);
        VString text;
        text.AppendUniChar(inChar);
        ioDoc.ReplaceSelection(text);
        CTipInfoArray tips;
        int32_t start = 0;
        fSyntax.InsertChar(&ioDoc, inChar, line, column + 1, &tips, start);
    }
    int32_t Caret(const VCodeEditorDocument& inDoc)
    {
        int32_t column, end, line, endLine;
        inDoc.GetSelection(column, end, line, endLine);
        return column;
    }
    std::unique_ptr<VCodeEditorDocument> Doc(const std::string& inText, int32_t inCaret)
    {
        auto doc = MakeDocument(fSyntax, fDatabase.Get(), inText);
        doc->SetSelection(inCaret, inCaret, 0, 0, false);
        return doc;
    }
    TestDatabase fDatabase;
    S fSyntax;
};

TEST_F(SyntaxEditing, ClosingCharactersGoInAndOut)
{
    auto doc = Doc("$a:=Length", 10);
    Type(*doc, u'(');
    EXPECT_EQ(LineText(*doc, 0), "$a:=Length()");
    EXPECT_EQ(Caret(*doc), 11);
    // Type has already put in a second ")" when the service is told, so for a moment the line ends
    // in "())"; the service must take one away and leave the caret behind the other.
    Type(*doc, u')');   // over the closing one
    EXPECT_EQ(LineText(*doc, 0), "$a:=Length()");
    EXPECT_EQ(Caret(*doc), 12);

    // Backspace right after an automatic "(" removes the pair.
    auto pair = Doc("$a:=Length", 10);
    Type(*pair, u'(');
    // BeforeBackspace only selects the two characters; the backspace itself would then delete them
    // as one selection.
    fSyntax.BeforeBackspace(pair.get());
    VString selected;
    pair->GetSelectedText(selected);
    EXPECT_EQ(Text(selected), "()");
    // Once the caret has moved away nothing more is selected.
    auto moved = Doc("$a:=Length", 10);
    Type(*moved, u'(');
    VString html;
    // The test does not set the caret itself: the GetComment call for column 3, between typing and
    // backspace, is what makes the service forget the pair.
    fSyntax.GetComment(moved.get(), 0, 3, html);
    fSyntax.BeforeBackspace(moved.get());
    EXPECT_TRUE(moved->IsSelectionEmpty());
}

TEST_F(SyntaxEditing, NothingIsClosedWhereItWouldNotBelong)
{
    // after is the whole line once the character is in. The first three cases get just the typed
    // character, the last three also its closing partner.
    struct Case {
        const char* text;
        int32_t caret;
        UniChar typed;
        const char* after;
    };
    const Case cases[] = {
        {"$a:=xyz", 4, u'(', "$a:=(xyz"},                    // before a letter
        {"$s:=\"abc def\"", 8, u'"', "$s:=\"abc\" def\""},   // inside a string
        {"$a:=1  // note", 14, u'(', "$a:=1  // note("},     // in a comment
        {"$t{2}:=$arr", 11, u'[', "$t{2}:=$arr[]"},          // an element: closed
        {"$s:=", 4, u'"', "$s:=\"\""},
        {"$c:=", 4, u'{', "$c:={}"},
    };
    for (const Case& c : cases) {
        auto doc = Doc(c.text, c.caret);
        Type(*doc, c.typed);
        EXPECT_EQ(LineText(*doc, 0), c.after) << c.text;
    }
}

TEST_F(SyntaxEditing, TheLozengeTypesTheInterprocessPrefix)
{
    // The database's method declares gName before gCity, while the document itself uses gLocal on
    // its first line.
    TestDatabase database(
        std::vector<std::pair<std::string, std::string>>{{"Globals", "Declare text(<>gName;<>gCity)"}});
    auto doc = MakeDocument(fSyntax, database.Get(), "<>gLocal:=1\n$x:=");
    doc->SetSelection(4, 4, 1, 1, false);
    // The steps of Type are spelled out here, because the test needs the tips and the start that
    // Type keeps to itself.
    doc->ReplaceSelection(VString(u"\u25CA"));
    CTipInfoArray tips;
    // Starts at -1 so that a start the service never set cannot pass for the expected 4.
    int32_t start = -1;
    fSyntax.InsertChar(doc.get(), 0x25CA, 1, 5, &tips, start);
    EXPECT_EQ(LineText(*doc, 1), "$x:=<>");
    // The one lozenge at column 4 became the two characters "<>", and the suggestions start at
    // that column, covering the prefix.
    EXPECT_EQ(start, 4);
    std::vector<std::string> names;
    for (const Proposal& p : Proposals(tips))
        names.push_back(p.display);
    // Names from the database come first, sorted against their declaration order; the document's
    // own name follows.
    EXPECT_EQ(names, (std::vector<std::string>{"<>gCity", "<>gName", "<>gLocal"}));
}

TEST_F(SyntaxEditing, PastingIntoAStringEscapesTheText)
{
    // Caret 6 lies between a and b inside the quotes, so the tab becomes \t and the quote and the
    // backslash each get a backslash. Caret 9 below is behind the closing quote, and there the
    // text is left alone.
    auto doc = Doc("$s:=\"ab\"", 6);
    VString text(u"a\tb\"c\\");
    fSyntax.PrepareTextForPaste(doc.get(), text);
    EXPECT_EQ(Text(text), "a\\tb\\\"c\\\\");
    auto outside = Doc("$s:=\"ab\"+", 9);
    VString plain(u"a\tb");
    fSyntax.PrepareTextForPaste(outside.get(), plain);
    EXPECT_EQ(Text(plain), "a\tb");
}

TEST_F(SyntaxEditing, CommentsAndAssignmentsSwap)
{
    auto doc = Doc("", 0);
    VString line("$a:=1");
    // Commenting puts two spaces and // in front; uncommenting takes away the slashes with the
    // white space before them, so the tabs of "\t\t//x" go as well.
    fSyntax.SwapComment(doc.get(), line, true);
    EXPECT_EQ(Text(line), "  //$a:=1");
    EXPECT_TRUE(fSyntax.IsComment(doc.get(), line));
    fSyntax.SwapComment(doc.get(), line, false);
    EXPECT_EQ(Text(line), "$a:=1");
    VString tabbed("\t\t//x");
    fSyntax.SwapComment(doc.get(), tabbed, false);
    EXPECT_EQ(Text(tabbed), "x");
    EXPECT_TRUE(fSyntax.IsComment(doc.get(), VString("   ")));
    EXPECT_FALSE(fSyntax.IsComment(doc.get(), VString(" /")));

    // Lines are separated by \r and each is swapped by itself at its :=, as plain text: a call
    // such as Length($d) moves to the left like a variable.
    VString assignments("$a:=$b\r$c:=Length($d)");
    fSyntax.SwapAssignments(doc.get(), assignments);
    EXPECT_EQ(Text(assignments), "$b:=$a\rLength($d):=$c");
}

// Every message the service can show has a text in the product's files.
TEST(SyntaxMessages, TheProductHasEveryMessage)
{
    VRefPtr<VXliffLocalizationManager> manager =
        AdoptRef(VXliffLocalizationManager::Create(OVAK_SOURCE_DIR "/app_resources/en.lproj"));
    ASSERT_TRUE(manager);
    std::vector<std::string> keys = {"ME_warning1", "ME_warning2", "foldingErrors17"};
    // The number in the key is kind - 51, so 52 gives foldingErrors1 and 80 gives foldingErrors29.
    // Numbers 3, 20 and 25 to 27 are left out; kind 68 is skipped too, but its foldingErrors17 is
    // already in the list above.
    for (int kind = 52; kind <= 80; ++kind)
        if (kind != 54 && kind != 68 && kind != 71 && (kind < 76 || kind > 78))
            keys.push_back("foldingErrors" + std::to_string(kind - 51));
    for (const char* kind : {"text", "real", "picture", "date", "bool", "int", "longint", "hour", "variant", "pointer",
                             "blob", "object", "collection", "arrayString", "arrayTime"})
        keys.push_back(std::string("typkind_") + kind);
    for (const std::string& key : keys) {
        VString text;
        EXPECT_TRUE(manager->LocalizeStringWithKey(VString(key.c_str()), text)) << key;
        // A key can be found and still have an empty text, so both are checked.
        EXPECT_FALSE(text.IsEmpty()) << key;
    }
}

}   // namespace
