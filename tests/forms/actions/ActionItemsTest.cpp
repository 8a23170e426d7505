// The sub-item lists of standard actions: which names have a list and
// which do not, the lists' lengths, orders, separators, titles, icons and
// dynamic counts, and the whole vocabulary against a golden listing. No
// strings are installed, so a title shows its key and its lookup: the
// application's as ":xliff:<key>", the styled-document area's as the key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/actions/V8ZActionManager.h"

using namespace ovak;

namespace {

// Checks the sub-item lists V8ZActionManager builds for an action name. ItemsOf makes one call and
// keeps the result, title and items in a List, whose methods read the items by position as plain
// strings. The tests go from names without a list, through lengths and end items, to titles,
// colours and appending, and the last one compares whole lists with a stored text. No localization
// manager is installed, so expected titles are keys; a test that installed one and left it in
// place would break the others.
struct List {
    bool fFound = false;
    std::string fTitle;
    VTEActionItems fItems;
    // at() throws when the position is past the end, so a list that is too short fails the test
    // and is not read out of bounds.
    std::string Action(size_t i) const { return fItems.at(i).fAction.ToStdString(); }
    std::string Shown(size_t i) const { return fItems.at(i).fDisplayName.ToStdString(); }
    // A separator has no mark of its own; it is an item with no action, title or icon that is not
    // bold. An item missing just its title therefore does not count as one.
    bool IsSeparator(size_t i) const
    {
        const VTEActionItem& item = fItems.at(i);
        return item.fAction.IsEmpty() && item.fDisplayName.IsEmpty() && item.fIconURL.IsEmpty() && !item.fBold;
    }
    size_t Separators() const
    {
        size_t n = 0;
        for (size_t i = 0; i < fItems.size(); ++i)
            n += IsSeparator(i) ? 1 : 0;
        return n;
    }
};

// The title starts as "untouched", so a test can see whether the call wrote to it. The items start
// empty, so position 0 is the first item of the list itself. inGrouped makes a difference for
// "listStyleType": 2 items with it, 21 without.
List ItemsOf(const char* inAction, bool inGrouped = false)
{
    List list;
    VString title("untouched");
    list.fFound = V8ZActionManager::GetActionItems(VString(inAction), title, list.fItems, nullptr, inGrouped);
    list.fTitle = title.ToStdString();
    return list;
}

// A name that carries a value or ends in "/showDialog" is already a final choice and has no list.
// On failure the caller's title is kept, unlike GetLocalizedActionName, which empties it.
TEST(ActionItems, NamesWithoutAListGiveFalseAndNothing)
{
    for (const char* action : {"", "fontSize?value=12pt", "zoom?value=50%", "margin/showDialog",
                               "section/columns/columnCount", "gotoPage", "cancel", "noSuchAction"}) {
        const List list = ItemsOf(action);
        EXPECT_FALSE(list.fFound) << action;
        EXPECT_TRUE(list.fItems.empty()) << action;
        EXPECT_EQ(list.fTitle, "untouched") << action;
    }
}

TEST(ActionItems, ListsHaveTheirLengthsOrdersAndSeparators)
{
    // fCount includes the separators: "spell" has 21 items, 2 of them separators, which leaves 19
    // real entries. It must be at least 1, since the last item is read at fCount - 1.
    struct Case {
        const char* fAction;
        bool fGrouped;
        size_t fCount, fSeparators;
        const char* fFirst;
        const char* fLast;
        const char* fTitle;
    };
    // Some rows are here for one rule. "FONTSIZE" and "Bookmark" show that case is ignored and
    // that the items use the usual spelling. "section/userUnit" gives items without the prefix,
    // while "section/columnCount" keeps it. "background" without a prefix begins with
    // "paragraph/backgroundColor", but "doc/background" stays with "doc/". In the title column,
    // ":xliff:" marks an application string and a bare key a styled-document one.
    const Case kCases[] = {
        {"spell", false, 21, 2, "spell/suggestion?index=1", "spell/showDialog", ":xliff:SCChecking"},
        {"fontSize", false, 18, 0, "fontSize?value=8pt", "fontSize?value=72pt", ":xliff:CommonSize"},
        {"FONTSIZE", false, 18, 0, "fontSize?value=8pt", "fontSize?value=72pt", ":xliff:CommonSize"},
        {"textUnderline", false, 8, 0, "textUnderlineStyle?value=none", "textUnderlineColor", "CommonUnderline"},
        {"listStyleType", true, 2, 0, "listStyleTypeU", "listStyleTypeO", "TE_List"},
        {"listStyleType", false, 21, 0, "listStyleType?value=none", "listStyleType?value=cjk-ideographic", "TE_List"},
        {"listStyleTypeU", false, 8, 0, "listStyleType?value=none", "listStyleImage/showDialog", "TE_UList"},
        {"listStyleTypeO", false, 16, 0, "listStyleType?value=none", "listStartNumber", "TE_OList"},
        {"textIndent", false, 24, 3, "textIndent?value=0cm", "textIndent?value=-1.5in", "TE_TextIndent"},
        {"image/verticalAlign", false, 6, 0, "image/verticalAlign?value=baseline", "image/verticalAlign?value=bottom",
         "TE_VAlign"},
        {"verticalAlign", false, 3, 0, "verticalAlign?value=top", "verticalAlign?value=bottom", "TE_VAlign"},
        {"image/styleSheets", false, 4, 0, "image/styleSheet", "image/deleteStyleSheet", "TE_StyleSheet"},
        {"styleSheets", false, 5, 0, "styleSheet", "newLineStyleSheet", "TE_StyleSheet"},
        {"zoom", false, 10, 0, "zoom?value=25%", "zoom?value=400%", "TE_Zoom"},
        {"section", false, 11, 1, "section/name/showDialog", "section/borders", "TE_Section"},
        {"header", false, 4, 0, "header/remove", "header/borders", "TE_Header"},
        {"footer", false, 5, 1, "footer/remove", "footer/borders", "TE_Footer"},
        {"section/columns", false, 5, 0, "section/columnCount", "section/columnRuleWidth", "TE_Columns"},
        {"section/columnCount", false, 10, 0, "section/columnCount?value=1", "section/columnCount?value=10",
         "TE_ColumnCount"},
        {"image/width", false, 14, 1, "image/width?value=auto", "image/width?value=5in", "TE_Width"},
        {"width", false, 16, 1, "width?value=auto", "width?value=20in", "TE_Width"},
        {"minHeight", false, 16, 1, "minHeight?value=0cm", "minHeight?value=20in", "TE_MinHeight"},
        {"background", false, 10, 0, "paragraph/backgroundColor", "backgroundOrigin", "TE_Background"},
        {"doc/background", false, 10, 0, "doc/backgroundColor", "doc/backgroundOrigin", "TE_Background"},
        {"doc/backgroundClip", false, 4, 0, "doc/backgroundClip?value=paper-box",
         "doc/backgroundClip?value=content-box", "TE_Clipping"},
        {"image/backgroundClip", false, 3, 0, "image/backgroundClip?value=border-box",
         "image/backgroundClip?value=content-box", "TE_Clipping"},
        {"inside/borders", false, 4, 0, "inside/borderStyle", "inside/padding", "TE_Border"},
        {"borders", false, 6, 0, "borderStyle", "borderCollapse", "TE_Border"},
        {"image/borders", false, 5, 0, "image/borderStyle", "image/padding", "TE_Border"},
        {"borderWidth", false, 13, 1, "borderWidth?value=1pt", "borderWidth?value=2cm", "TE_Width"},
        {"doc/margin", false, 18, 1, "doc/margin?value=0cm", "doc/margin?value=1.5in", "TE_Margin"},
        {"borderRadius", false, 14, 1, "borderRadius?value=0pt", "borderRadius?value=2cm", "TE_Radius"},
        {"userUnit", false, 4, 0, "userUnit?value=cm", "userUnit?value=in", "TE_MeasurementUnit"},
        {"section/userUnit", false, 4, 0, "userUnit?value=cm", "userUnit?value=in", "TE_MeasurementUnit"},
        {"pageSize", false, 30, 0, "pageSize?index=1", "pageSize?index=30", "TE_PageSize"},
        {"Bookmark", false, 20, 0, "bookmark?index=1", "bookmark?index=20", "TE_Bookmarks"},
        {"newLineStyleSheet", false, 22, 1, "newLineStyleSheet?value=auto", "newLineStyleSheet?index=20",
         "TE_NewParaStyle"},
        {"textShadow", false, 20, 0, "textShadowColor?value=none", "textShadowOffset", "TE_Shadow"},
        {"anchorLayout", false, 3, 0, "anchorLayout?value=inline", "anchorLayout?value=behind", "TE_AnchorLayout"},
        {"anchorLayout2", false, 10, 0, "anchorLayout?value=inline", "anchorPage", "TE_AnchorLayout"},
    };
    for (const Case& c : kCases) {
        const List list = ItemsOf(c.fAction, c.fGrouped);
        ASSERT_TRUE(list.fFound) << c.fAction;
        // Stops at the first wrong length, because the first and last items are read by position
        // next. Separators are counted after that, so an exchange of a separator for an item is
        // still noticed.
        ASSERT_EQ(list.fItems.size(), c.fCount) << c.fAction;
        EXPECT_EQ(list.Separators(), c.fSeparators) << c.fAction;
        EXPECT_EQ(list.Action(0), c.fFirst) << c.fAction;
        EXPECT_EQ(list.Action(c.fCount - 1), c.fLast) << c.fAction;
        EXPECT_EQ(list.fTitle, c.fTitle) << c.fAction;
    }
}

TEST(ActionItems, TitlesFollowTheirRules)
{
    const List sizes = ItemsOf("fontSize");
    // The list drops the unit from font sizes, whereas indents, below, keep it with a space, as in
    // "0.5 cm".
    EXPECT_EQ(sizes.Shown(4), "12");   // "fontSize?value=12pt"
    // These sizes lie between the list's ends, 8pt and 72pt, but are not offered. The loop would
    // pass on an empty list; the read of position 4 above rules that out.
    for (const char* missing : {"fontSize?value=15pt", "fontSize?value=17pt", "fontSize?value=40pt"})
        for (const VTEActionItem& item : sizes.fItems)
            EXPECT_NE(item.fAction.ToStdString(), missing);
    const List indent = ItemsOf("textIndent");
    // The action is "textIndent?value=0cm", yet the title is a plain "0": a zero loses its unit
    // here.
    EXPECT_EQ(indent.Shown(0), "0");
    EXPECT_EQ(indent.Shown(1), "0.5 cm");
    // The negative values follow the positive ones in the same list, and the minus sign is kept in
    // both the action and the title.
    EXPECT_EQ(indent.Action(8), "textIndent?value=-0.5cm");
    EXPECT_EQ(indent.Shown(8), "-0.5 cm");
    EXPECT_EQ(indent.Shown(15), "12 pt");
    // The first action is "borderRadius?value=0pt", and its title keeps the unit.
    EXPECT_EQ(ItemsOf("borderRadius").Shown(0), "0 pt");   // unlike the other zero values
    EXPECT_EQ(ItemsOf("minHeight").Shown(0), "0");
    // The spelling menu: only the first suggestion is bold; its title and
    // that of "spell/enabled" are one text.
    const List spell = ItemsOf("spell");
    // Going through the whole list also covers the separators, which must not be bold.
    for (size_t i = 0; i < spell.fItems.size(); ++i)
        EXPECT_EQ(spell.fItems[i].fBold, i == 0) << i;
    // Position 12 counts the separators before it, so an entry added higher up in the menu moves
    // this number.
    EXPECT_EQ(spell.Shown(12), spell.fTitle);
    EXPECT_EQ(spell.Action(12), "spell/enabled");
    // The column rule colour takes the palette, then its own title.
    const List rule = ItemsOf("section/columnRuleColor");
    // The same 18 entries as the "color" list, but under a styled-document title and not
    // ":xliff:Color".
    EXPECT_EQ(rule.fItems.size(), 18u);
    EXPECT_EQ(rule.fTitle, "TE_ColumnRuleColor");
    // List style titles are the document area's samples.
    EXPECT_EQ(ItemsOf("listStyleTypeO").Shown(1), "1 2 3");
}

TEST(ActionItems, ColourPalettesCarryTheirValuesAndSwatches)
{
    const List color = ItemsOf("color");
    // Seventeen colours and the entry that opens the colour dialog, at position 17. The size is
    // asserted because that position is read below.
    ASSERT_EQ(color.fItems.size(), 18u);
    EXPECT_EQ(color.Action(0), "color?value=#000000");
    // The swatch's number is the entry's position, counted from 0, and the title's key uses the
    // same name, "FrontColor_0".
    EXPECT_EQ(color.fItems[0].fIconURL.ToStdString(), "file:Images/Colors/FrontColor_0.png");
    EXPECT_EQ(color.Shown(0), ":xliff:FrontColor_0");
    EXPECT_EQ(color.Action(17), "color/showDialog");
    EXPECT_EQ(color.fTitle, ":xliff:Color");
    // The first entry depends on the action: black for "color", "currentColor" for the underline.
    EXPECT_EQ(ItemsOf("textUnderlineColor").Action(0), "textUnderlineColor?value=currentColor");
    const List shadow = ItemsOf("textShadowColor");
    // One more than the other palettes, for the "none" entry placed in front of the colours.
    ASSERT_EQ(shadow.fItems.size(), 19u);
    EXPECT_EQ(shadow.Action(0), "textShadowColor?value=none");
    // No colour, so no swatch. Such an item could not go through the file checks below, as
    // substr(5) throws on an empty string.
    EXPECT_TRUE(shadow.fItems[0].fIconURL.IsEmpty());
    const List back = ItemsOf("section/backgroundColor");
    ASSERT_EQ(back.fItems.size(), 18u);
    // Background palettes begin with "transparent", and the prefix of the requested name is
    // carried into the items, down to the dialog entry.
    EXPECT_EQ(back.Action(0), "section/backgroundColor?value=transparent");
    EXPECT_EQ(back.Action(17), "section/backgroundColor/showDialog");
    // Backgrounds take their pictures from the "Color_" series, while text colours use
    // "FrontColor_".
    EXPECT_EQ(back.fItems[3].fIconURL.ToStdString(), "file:Images/Colors/Color_3.png");
    EXPECT_EQ(back.fTitle, ":xliff:AppCommonBackgroundColor");
    const List border = ItemsOf("doc/borderColor");
    ASSERT_EQ(border.fItems.size(), 18u);
    EXPECT_EQ(border.Action(1), "doc/borderColor?value=#AA753F");
    // Every swatch the palettes name is a picture of the application.
    for (const VTEActionItem& item : color.fItems) {
        const std::string url = item.fIconURL.ToStdString();
        // Dropping the five characters of "file:" leaves a path relative to the resources:
        // "file:Images/Colors/FrontColor_0.png" becomes "Images/Colors/FrontColor_0.png". The
        // dialog entry passes through here too, so it also needs an icon.
        const std::string path = std::string(OVAK_SOURCE_DIR) + "/app_resources/" + url.substr(5);
        EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
    // The background list is checked separately because it names other picture files.
    for (const VTEActionItem& item : back.fItems) {
        const std::string path =
            std::string(OVAK_SOURCE_DIR) + "/app_resources/" + item.fIconURL.ToStdString().substr(5);
        EXPECT_TRUE(std::ifstream(path).good()) << path;
    }
}

TEST(ActionItems, ItemsAreAppendedAfterTheCallersOwn)
{
    VTEActionItems items;
    // The caller's item goes in first; a call that cleared the vector or inserted at the front
    // would lose or move it.
    V8ZActionManager::_PushActionItem(items, "mine", "Mine", nullptr, false);
    VString title;
    ASSERT_TRUE(V8ZActionManager::GetActionItems(VString("dpi"), title, items, nullptr, false));
    // One item of the caller's and three of "dpi"; the list's own first item therefore moves from
    // position 0 to 1.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].fAction.ToStdString(), "mine");
    EXPECT_EQ(items[1].fAction.ToStdString(), "dpi?value=auto");
}

// Every list of the vocabulary, with each item's action, title (its key
// and lookup), icon and weight, against the listing kept beside the test.
TEST(ActionItems, EveryListMatchesTheGoldenListing)
{
    // The order of the names is the order of the stored listing, so adding, removing or moving one
    // means changing action_items.txt as well.
    const char* const kNames[] = {
        "spell",
        "fontSize",
        "fontStyle",
        "color",
        "backgroundColor",
        "paragraph/backgroundColor",
        "fontStyleWrite",
        "textUnderlineStyle",
        "textUnderlineColor",
        "textUnderline",
        "textLinethroughStyle",
        "textLinethroughColor",
        "textLinethrough",
        "textShadowColor",
        "textShadowOffset",
        "textShadow",
        "textTransform",
        "dpi",
        "zoom",
        "pageMode",
        "pageSize",
        "section/pageOrientation",
        "columns",
        "section/columnCount",
        "columnSpacing",
        "columnRuleStyle",
        "columnRuleColor",
        "columnRuleWidth",
        "userUnit",
        "bookmark",
        "view",
        "doc",
        "section",
        "header",
        "footer",
        "pBorders",
        "paragraph",
        "image",
        "anchorLayout2",
        "anchorHorizontalAlign",
        "anchorVerticalAlign",
        "anchorOrigin",
        "anchorSection",
        "anchorPage",
        "anchorLayout",
        "width",
        "image/height",
        "minWidth",
        "paragraph/inside/margin",
        "padding",
        "backgroundPositionH",
        "backgroundPositionV",
        "backgroundRepeat",
        "section/backgroundClip",
        "backgroundOrigin",
        "backgroundSizeH",
        "backgroundSizeV",
        "header/background",
        "borderStyleLeft",
        "paragraph/borderColor",
        "borderWidthTop",
        "borderRadius",
        "outside/borders",
        "direction",
        "textAlign",
        "lineHeight",
        "listStyleTypeU",
        "listStyleTypeO",
        "listStartNumber",
        "listStyleType",
        "textIndent",
        "image/verticalAlign",
        "deleteStyleSheet",
        "newLineStyleSheet",
        "paragraph/styleSheet",
        "styleSheets",
    };
    std::ostringstream listing;
    for (const char* name : kNames) {
        // "listStyleType" is taken in its grouped form of two entries; the bullet and number lists
        // those lead to are listed under their own names.
        const List list = ItemsOf(name, std::string(name) == "listStyleType");
        // Whether a list was found is not written out, but a name without one would show as a
        // heading with the title "untouched" and no items below it.
        listing << "# " << name << " | " << list.fTitle << "\n";
        // Four fields, the last being "bold" or nothing. A separator thus becomes a line of bars
        // and spaces, and keeps its place in the comparison.
        for (const VTEActionItem& item : list.fItems)
            listing << item.fAction.ToStdString() << " | " << item.fDisplayName.ToStdString() << " | "
                    << item.fIconURL.ToStdString() << " | " << (item.fBold ? "bold" : "") << "\n";
    }
    const std::string path = std::string(OVAK_TEST_DATA_DIR) + "/action_items.txt";
    std::ifstream in(path);
    // A stored listing that cannot be opened ends the test here, so it is not mistaken for a
    // difference in the lists.
    ASSERT_TRUE(in.good()) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    // The texts are compared as a whole, so spaces and line ends count too.
    if (listing.str() != expected.str()) {
        // The unnamed stream is closed at the end of the statement, so the new listing is complete
        // before the failure is reported. It goes to the temporary folder and leaves the stored
        // one unchanged; after an intended change it can be compared and copied over.
        std::ofstream(std::string(::testing::TempDir()) + "/action_items.txt") << listing.str();
        FAIL() << "the lists differ from " << path << "; the new listing is in " << ::testing::TempDir()
               << "action_items.txt";
    }
}

}   // namespace
