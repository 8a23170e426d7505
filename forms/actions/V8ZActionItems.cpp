// The sub-item lists of standard actions that stand for a family of
// choices (font sizes, colours, border styles, zoom levels, the pages of
// a form...): GetActionItems matches a bare action name against an
// ordered table of names and appends the list of the first that matches
// (see V8ZActionManager.h). Each sub-item is a complete action string
// that can be invoked; titles are localized here, icons named by URL.
#include <initializer_list>
#include <string>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/detail/VStyledAreaActions.h"
#include "forms/actions/IActionEntry.h"
#include "values/context/VFormContext.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Appends items to the caller's list; titles through the application's
// lookup (App) or the styled-document area's (Doc), or shown as given.
class ItemList {
public:
    // The list is held by reference and only added to, so entries the caller already has stay in
    // front of the new ones, and the helper must not outlive the caller's list.
    explicit ItemList(VTEActionItems& ioItems) : fItems(ioItems) {}

    // The key is looked up before the push, so the item stores finished text. The null icon passed
    // on becomes an empty icon string in _PushActionItem, and inBold marks an item for bold
    // display.
    void App(const VString& inAction, const char* inKey, bool inBold = false)
    {
        VString title;
        Localize8ZString(inKey, title);
        V8ZActionManager::_PushActionItem(fItems, inAction, title, nullptr, inBold);
    }
    // Works as App does but asks the styled-document area's lookup, whose keys are mostly the TE_
    // ones here. The two lookups are separate calls, so a key has to go through the one that knows
    // it.
    void Doc(const VString& inAction, const char* inKey)
    {
        VString title;
        LocalizeStyledAreaString(VString(inKey), title);
        V8ZActionManager::_PushActionItem(fItems, inAction, title, nullptr, false);
    }
    // For titles that are not looked up, such as numbers and percentages, or that the caller has
    // already fetched, as ListStyleItems does.
    void Plain(const VString& inAction, const VString& inTitle)
    {
        V8ZActionManager::_PushActionItem(fItems, inAction, inTitle, nullptr, false);
    }
    // A separator is an ordinary item with an empty action. The null action selects the const
    // char* overload of _PushActionItem, which turns null into an empty string.
    void Separator() { V8ZActionManager::_PushActionItem(fItems, nullptr, nullptr, nullptr, false); }

    // "R?value=<value>" titled by the value's number, a blank and its unit
    // ("0.5cm" gives "0.5 cm"), unless a title is given.
    void Length(const VString& inRequest, const char* inValue, const char* inTitle = nullptr)
    {
        VString title;
        if (inTitle != nullptr) {
            title = VString(inTitle);
        } else {
            // The scan runs backwards from the end and stops after the last digit, so a sign or a
            // decimal point stays with the number: "-1.25cm" splits into "-1.25" and "cm" and is
            // titled "-1.25 cm". A value with no digit at all would end with unit at 0 and get a
            // title that starts with a blank.
            std::string value(inValue);
            size_t unit = value.size();
            while (unit > 0 && !(value[unit - 1] >= '0' && value[unit - 1] <= '9'))
                --unit;
            title = VString((value.substr(0, unit) + " " + value.substr(unit)).c_str());
        }
        // Only the title gets the blank; the action carries the value exactly as given, for
        // instance "textIndent?value=-1.25cm".
        Plain(Value(inRequest, inValue), title);
    }
    // Items appear in the order of the braces, and each title is derived from its value. A value
    // that needs a title of its own, such as a zero shown without its unit, has to go through
    // Length instead.
    void Lengths(const VString& inRequest, std::initializer_list<const char*> inValues)
    {
        for (const char* value : inValues)
            Length(inRequest, value);
    }
    // Items "R?index=i" titled i, for i from 1 to the count.
    void Indexes(const VString& inRequest, int32_t inCount)
    {
        // Indexes start at 1, and a count of zero or less adds nothing. A count of 3 on "bookmark"
        // gives "bookmark?index=1" to "bookmark?index=3", titled 1 to 3.
        for (int32_t i = 1; i <= inCount; ++i) {
            VString action(inRequest);
            action.AppendString(VString("?index="));
            action.AppendLong(i);
            VString title;
            title.AppendLong(i);
            Plain(action, title);
        }
    }

    // Builds the form "zoom?value=50%". Nothing checks for a '?' already in the request; the
    // requests that reach it are fixed names or the action GetActionItems was asked for, which it
    // refuses when it holds a '?'.
    static VString Value(const VString& inRequest, const char* inValue)
    {
        VString action(inRequest);
        action.AppendString(VString("?value="));
        action.AppendString(VString(inValue));
        return action;
    }
    // The prefix has to bring its own slash: "section/" and "margin" give "section/margin". An
    // empty prefix gives the bare name, which is how one builder serves both the targeted and the
    // untargeted form of an action.
    static VString Joined(const VString& inPrefix, const char* inName)
    {
        VString action(inPrefix);
        action.AppendString(VString(inName));
        return action;
    }

private:
    VTEActionItems& fItems;
};

// The comparison flag is false here and in the three helpers below. Keep them alike: an entry is
// first picked by one of them on the whole action and then confirmed by Same or BeginsWith on the
// parsed base name.
bool Same(const VString& inText, const char* inName) { return inText.EqualToString(VString(inName), false); }

bool EndsWith(const VString& inText, const char* inName)
{
    const VString name(inName);
    // Positions count from 1, hence the + 1 below. For "section/backgroundColor" and
    // "backgroundColor" the lengths are 23 and 15, so the tail starts at position 9, right after
    // the slash.
    const VIndex length = inText.GetLength(), nameLength = name.GetLength();
    // Without this test a name longer than the text would give a start position of zero or less.
    if (nameLength > length)
        return false;
    VString tail;
    inText.GetSubString(length - nameLength + 1, nameLength, tail);
    return tail.EqualToString(name, false);
}

// Find reports a position counted from 1, so a result above zero means the name was found, even at
// the very start of the text.
bool Contains(const VString& inText, const char* inName) { return inText.Find(VString(inName), 1, false) > 0; }

bool BeginsWith(const VString& inText, const char* inName) { return inText.BeginsWith(VString(inName), false); }

// The request without its last inCount characters.
VString Prefix(const VString& inRequest, VIndex inCount)
{
    VString prefix;
    // A request no longer than inCount leaves the prefix empty. With a count of 10,
    // "section/background" (18 characters) gives "section/", while the bare "background" gives an
    // empty string, which Joined then accepts as no prefix.
    if (inRequest.GetLength() > inCount)
        inRequest.GetSubString(1, inRequest.GetLength() - inCount, prefix);
    return prefix;
}

// The count of a dynamic list: the area's with a context, else the default.
int32_t DynamicCount(const VString& inRequest, saisierec* inContext, int32_t inDefault)
{
    // Without a context nothing can be asked, so the default decides how many numbered items are
    // offered. With a context its count is taken as it is, and a count of zero leaves the list
    // without numbered items.
    return inContext != nullptr ? V8ZActionManager::GetDynamicActionNumberOfChildren(inRequest, inContext) : inDefault;
}

// Each row pairs the value written into the action with the key of its title. These are the styles
// offered for the underline and the strikethrough of text; box borders and column rules use the
// table below.
constexpr const char* kLineStyles[][2] = {
    {"none", "TE_TokenNone"},     {"solid", "TE_TokenSolid"},   {"dotted", "TE_TokenDotted"},
    {"dashed", "TE_TokenDashed"}, {"double", "TE_TokenDouble"}, {"semi-transparent", "TE_TokenSemiTransparent"},
    {"word", "TE_TokenWord"},
};

// The first five rows equal those of the text line styles, after which the tables part: relief
// styles here, semi-transparent and word there. A style added to one table is therefore not
// offered by the other.
constexpr const char* kBoxLineStyles[][2] = {
    {"none", "TE_TokenNone"},     {"solid", "TE_TokenSolid"},   {"dotted", "TE_TokenDotted"},
    {"dashed", "TE_TokenDashed"}, {"double", "TE_TokenDouble"}, {"groove", "TE_TokenGroove"},
    {"ridge", "TE_TokenRidge"},   {"inset", "TE_TokenInset"},   {"outset", "TE_TokenOutset"},
};

// The list style values with their entries in the document area's context
// menu (their titles are the entries' samples).
constexpr const char* kListStyles[] = {
    "disc",        "circle",        "square",      "hollow-square",
    "diamond",     "club",          "decimal",     "decimal-leading-zero",
    "lower-latin", "lower-roman",   "upper-latin", "upper-roman",
    "lower-greek", "decimal-greek", "armenian",    "georgian",
    "hebrew",      "hiragana",      "katakana",    "cjk-ideographic",
};

// The number of rows is deduced from the array, so a table can grow or shrink without any change
// here. Titles are looked up in the styled-document area.
template <size_t N>
void ValueItems(ItemList& ioList, const VString& inRequest, const char* const (&inValues)[N][2])
{
    for (const auto& row : inValues)
        ioList.Doc(ItemList::Value(inRequest, row[0]), row[1]);
}

// Both bounds are included and index kListStyles directly, so inLast must stay below its 20
// entries; the largest one passed is 19.
void ListStyleItems(ItemList& ioList, size_t inFirst, size_t inLast)
{
    // The name is fixed because the callers include listStyleTypeU and listStyleTypeO, which only
    // name groups of choices; the value itself is set through listStyleType.
    const VString request("listStyleType");
    for (size_t i = inFirst; i <= inLast; ++i) {
        VString title;
        // Title and value are tied by position alone: entry 0, "disc", takes menu item 222, and
        // entry 6, "decimal", takes 228. Inserting or moving a value in kListStyles would shift
        // the titles of the ones after it.
        GetStyledAreaMenuItemName(uint32_t(222 + i), title);
        ioList.Plain(ItemList::Value(request, kListStyles[i]), title);
    }
}

// Palette takes arrays of exactly 17 values, so a colour can be replaced but not added without
// changing Palette as well. Title and icon follow from the position, so a reordered colour would
// show under another one's name and picture.
constexpr const char* kFrontColors[] = {"#000000", "#AA753F", "#CC7A02", "#EF6B00", "#D81E05", "#BF30B5",
                                        "#6607A5", "#0051BA", "#0099B5", "#009E60", "#4BB51E", "#BAD80A",
                                        "#877530", "#66594C", "#777772", "#3F6075", "#66746B"};
// The same positional rule holds here with the "Color_" keys. The first entry is the word
// "transparent" rather than a colour code, so a background can be cleared from its palette.
constexpr const char* kBackColors[] = {"transparent", "#EDD3B5", "#FCBF49", "#FF993F", "#F9827F", "#E29ED6",
                                       "#B591D1",     "#A8CEE2", "#72D1DD", "#96D8AF", "#B5DF95", "#E0EA68",
                                       "#CFD1A5",     "#BAAA9E", "#C4C1BA", "#AFBCBF", "#A0AE9E"};

// A palette of 18 entries: 17 colours, then the colour dialog.
void Palette(VTEActionItems& ioItems, const VString& inRequest, const char* const (&inColors)[17],
             const char* inKeyPrefix, const char* inFirstValue)
{
    for (int32_t n = 0; n < 18; ++n) {
        VString action(inRequest);
        // The last entry has no value: it appends "/showDialog", as in "color/showDialog". Testing
        // for 17 first also keeps inColors[n] within its 17 elements.
        if (n == 17) {
            action.AppendString(VString("/showDialog"));
        } else {
            action.AppendString(VString("?value="));
            // inFirstValue replaces the value of the first entry only. Its title and icon still
            // come from the key with number 0.
            action.AppendString(VString(n == 0 && inFirstValue != nullptr ? inFirstValue : inColors[n]));
        }
        // One key serves both title and picture: "FrontColor_3" is looked up as the title and
        // gives the icon "file:Images/Colors/FrontColor_3.png". The dialog entry follows the same
        // pattern with number 17.
        const std::string key = std::string(inKeyPrefix) + std::to_string(n);
        VString title;
        Localize8ZString(key.c_str(), title);
        const std::string icon = "file:Images/Colors/" + key + ".png";
        V8ZActionManager::_PushActionItem(ioItems, action, title, icon.c_str(), false);
    }
}

}   // namespace

void V8ZActionManager::_PushActionItem(VTEActionItems& ioItems, const char* inAction, const VString& inTitle,
                                       const char* inIconURL, bool inBold)
{
    // The explicit VString makes the call go to the overload below. Passing the raw pointer on
    // would select this overload again and recurse without end.
    _PushActionItem(ioItems, VString(inAction != nullptr ? inAction : ""), inTitle, inIconURL, inBold);
}

void V8ZActionManager::_PushActionItem(VTEActionItems& ioItems, const VString& inAction, const VString& inTitle,
                                       const char* inIconURL, bool inBold)
{
    VTEActionItem item;
    item.fAction = inAction;
    item.fDisplayName = inTitle;
    // Null stands for no icon and is stored as an empty string, so callers may pass nullptr
    // without a check of their own.
    item.fIconURL = VString(inIconURL != nullptr ? inIconURL : "");
    item.fBold = inBold;
    ioItems.push_back(std::move(item));
}

void V8ZActionManager::_GetActionColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems)
{
    // The title is set for every colour action alike. A builder that wants another title has to
    // set it after this call, and one that must keep its own passes a string it then drops.
    Localize8ZString("Color", outTitle);
    // A shadow is removed through its colour, so this action gets a "none" item ahead of the
    // palette: 19 items where the other colour actions get 18.
    if (Same(inAction, "textShadowColor")) {
        VString none;
        LocalizeStyledAreaString(VString("TE_TokenNone"), none);
        _PushActionItem(ioItems, ItemList::Value(inAction, "none"), none, nullptr, false);
    }
    // For the two text lines the first palette entry sends "currentColor" instead of "#000000", so
    // the first underline item is "textUnderlineColor?value=currentColor". The rest of the palette
    // is unchanged.
    const bool ownColour = Same(inAction, "textUnderlineColor") || Same(inAction, "textLinethroughColor");
    Palette(ioItems, inAction, kFrontColors, "FrontColor_", ownColour ? "currentColor" : nullptr);
}

void V8ZActionManager::_GetActionBackColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems)
{
    Localize8ZString("AppCommonBackgroundColor", outTitle);
    // The null first value keeps "transparent" from the table as the first item.
    Palette(ioItems, inAction, kBackColors, "Color_", nullptr);
}

namespace {

// One request for a sub-item list: the action as asked, its parse, and the
// title and items the list fills.
struct ActionMenu {
    // The action, title and items are kept as references to the caller's objects, so a menu may
    // live no longer than the call it serves. The action is parsed once here and the builders read
    // the result from fParsed.
    ActionMenu(const VString& inAction, VString& outTitle, VTEActionItems& ioItems, saisierec* inContext,
               bool inGrouped)
        : fAction(inAction), fParsed(inAction), fTitle(outTitle), fItems(ioItems), fContext(inContext),
          fGrouped(inGrouped), fList(ioItems)
    {}

    // The bare action (no parameter) is, or begins with, the name.
    bool BaseIs(const char* inName) const { return !fParsed.fHasParameter && Same(fParsed.fBaseName, inName); }
    bool BaseBegins(const char* inName) const
    {
        return !fParsed.fHasParameter && BeginsWith(fParsed.fBaseName, inName);
    }
    // Writes straight into the caller's title through the styled-document area's lookup. A later
    // title call replaces the earlier one, so the last to run decides.
    void DocTitle(const char* inKey) { LocalizeStyledAreaString(VString(inKey), fTitle); }
    void AppTitle(const char* inKey) { Localize8ZString(inKey, fTitle); }
    // True when the parsed target is a picture; the size and vertical alignment lists use it to
    // offer other choices than for text boxes.
    bool Image() const { return fParsed.fTarget == stCompositeAction::kTarget_Image; }
    // A box that has a paper box of its own: the document's and a section's.
    bool Paper() const
    {
        return fParsed.fTarget == stCompositeAction::kTarget_Doc ||
               fParsed.fTarget == stCompositeAction::kTarget_Section;
    }

    // The action as asked, with any target prefix. Builders add values to this and not to the base
    // name, so the items for "section/pageOrientation" still address the section.
    const VString& fAction;
    const stCompositeAction fParsed;
    VString& fTitle;
    // The same list that fList writes to. Builders use it directly for the palettes, for items
    // with options fList does not offer, and to see whether anything was added.
    VTEActionItems& fItems;
    // May be null. The dynamic lists then fall back to default counts, and gotoPage gives no list.
    saisierec* const fContext;
    // Read by the listStyleType builder alone, to choose between two sub-lists and one flat list.
    const bool fGrouped;
    ItemList fList;
};

// The margin, background and border items of a box ("doc/", "section/"...).
void BoxMenu(ActionMenu& m, const char* inPrefix)
{
    // These items are names the table knows in turn: "section/margin" is picked up by the margin
    // entry and "section/borders" by the borders entry, so each can be opened as a list of its
    // own. The prefix must end with a slash.
    m.fList.Doc(ItemList::Joined(VString(inPrefix), "margin"), "TE_Margin");
    m.fList.Doc(ItemList::Joined(VString(inPrefix), "background"), "TE_Background");
    m.fList.Doc(ItemList::Joined(VString(inPrefix), "borders"), "TE_Border");
}

void AnchorLayouts(ActionMenu& m)
{
    // The name is spelled out because the anchorLayout2 menu shares these items. Using the asked
    // action there would produce "anchorLayout2?value=inline" instead of a value of anchorLayout.
    m.fList.Doc(ItemList::Value(VString("anchorLayout"), "inline"), "TE_TokenInline");
    m.fList.Doc(ItemList::Value(VString("anchorLayout"), "front"), "TE_TokenFront");
    m.fList.Doc(ItemList::Value(VString("anchorLayout"), "behind"), "TE_TokenBehind");
}

// The lengths of a margin or a padding.
void Spacing(ActionMenu& m)
{
    // The explicit title shows a plain "0", where the derived one would read "0 cm".
    m.fList.Length(m.fAction, "0cm", "0");
    m.fList.Lengths(m.fAction, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm", "3cm", "3.5cm"});
    m.fList.Separator();
    m.fList.Lengths(m.fAction, {"1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in", "1.5in"});
}

// The boxes a background is clipped to or drawn from.
void Boxes(ActionMenu& m, bool inWithPaper)
{
    // The paper box is put first and only on request; the callers pass Paper(), so it shows for
    // the document and for sections.
    if (inWithPaper)
        m.fList.Doc(ItemList::Value(m.fAction, "paper-box"), "TE_TokenPaperBox");
    m.fList.Doc(ItemList::Value(m.fAction, "border-box"), "TE_TokenBorderBox");
    m.fList.Doc(ItemList::Value(m.fAction, "padding-box"), "TE_TokenPaddingBox");
    m.fList.Doc(ItemList::Value(m.fAction, "content-box"), "TE_TokenContentBox");
}

void BackgroundSizes(ActionMenu& m)
{
    // Starts with a separator because both callers have already added their keyword items, such as
    // "auto".
    m.fList.Separator();
    // Percentages bypass Length, which would put a blank before the sign and show "10 %".
    for (const char* percent : {"10%", "25%", "50%", "100%"})
        m.fList.Plain(ItemList::Value(m.fAction, percent), VString(percent));
    m.fList.Separator();
    m.fList.Lengths(m.fAction, {"1cm", "2cm", "3cm", "4cm", "5cm", "10cm"});
    m.fList.Separator();
    m.fList.Lengths(m.fAction, {"1in", "2in", "3in", "4in", "5in"});
}

// A plain function and not a lambda because two entries share it. It adds values to the asked
// action, so the same code serves the underline and the strikethrough.
bool LineStyles(ActionMenu& m)
{
    m.DocTitle("CommonStyle");
    ValueItems(m.fList, m.fAction, kLineStyles);
    return true;
}

// How an entry's name is matched against the action.
enum class Match : uint8_t {
    kSame,           // the whole action is the name
    kEndsWith,       // the action ends with the name
    kEndsWithBase,   // ends with it; a list only when the bare action is the name
    kContainsBase,   // holds it; a list only when the bare action begins with it
    kSizes,          // a width or a height, but not a border width or a line height
};

// fName may be null only for kSizes, whose test does not read it. fBuild fills title and items and
// returns whether there is a list; the lambdas in the table capture nothing, which is what lets
// them convert to this pointer type.
struct ActionMenuEntry {
    Match fMatch;
    const char* fName;
    bool (*fBuild)(ActionMenu& m);
};

bool Matches(const ActionMenuEntry& inEntry, const VString& inAction)
{
    // This is only the first half of the test. For the two Base kinds GetActionItems still checks
    // the parsed base name, and it does so after the entry has been chosen.
    switch (inEntry.fMatch) {
        case Match::kSame:
            return Same(inAction, inEntry.fName);
        case Match::kEndsWith:
        case Match::kEndsWithBase:
            return EndsWith(inAction, inEntry.fName);
        case Match::kContainsBase:
            return Contains(inAction, inEntry.fName);
        case Match::kSizes:
            // The two exclusions let "borderWidth" and "lineHeight" pass on to their own entries
            // further down. Without them this entry would take those actions and, as its builder
            // knows neither, answer that they have no list.
            return (EndsWith(inAction, "width") && !EndsWith(inAction, "borderWidth")) ||
                   (EndsWith(inAction, "height") && !EndsWith(inAction, "lineHeight"));
    }
    return false;
}

// The lists, in the order they are tried: the first entry whose name
// matches gives the answer, a later one is never tried.
const ActionMenuEntry kActionMenus[] = {
    // Spelling, fonts and characters.
    {Match::kSame, "spell",
     [](ActionMenu& m) {
         m.AppTitle("SCChecking");
         // Five suggestion items are added whatever the text is, from "spell/suggestion?index=1"
         // to index 5, titled by number. The first is bold, which is why they are pushed directly:
         // the Plain helper cannot mark an item.
         for (int32_t i = 1; i <= 5; ++i) {
             VString action("spell/suggestion?index="), title;
             action.AppendLong(i);
             title.AppendLong(i);
             V8ZActionManager::_PushActionItem(m.fItems, action, title, "", i == 1);
         }
         m.fList.Separator();
         m.fList.App(VString("spell/learn"), "SCLearn");
         m.fList.App(VString("spell/unLearn"), "SCUnLearn");
         m.fList.App(VString("spell/ignore"), "SCIgnore");
         m.fList.App(VString("spell/forgetIgnore"), "SCForgetIgnore");
         m.fList.App(VString("spell/removeSubstitution"), "SCForgetSubstitution");
         m.fList.Separator();
         m.fList.App(VString("spell/enabled"), "SCChecking");
         m.fList.App(VString("spell/grammarEnabled"), "SCEnableGrammarChecking");
         m.fList.App(VString("spell/autoLanguageEnabled"), "SCAutoLanguage");
         m.fList.App(VString("spell/autoCorrectionEnabled"), "SCAutoCorrection");
         m.fList.App(VString("spell/autoSubstitutionsEnabled"), "SCTextSubstitution");
         m.fList.App(VString("spell/visibleSubstitutions"), "SCShowTextSubstitution");
         m.fList.App(VString("spell/autoDashSubstitutionsEnabled"), "SCDashSubstitution");
         m.fList.App(VString("spell/autoQuoteSubstitutionsEnabled"), "SCQuoteSubstitution");
         m.fList.App(VString("spell/showDialog"), "SCShowDialog");
         return true;
     }},
    {Match::kSame, "fontSize",
     [](ActionMenu& m) {
         m.AppTitle("CommonSize");
         // The action carries the unit and the title does not: 12 becomes "fontSize?value=12pt"
         // shown as "12".
         for (int n : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72}) {
             const std::string size = std::to_string(n);
             m.fList.Plain(ItemList::Value(VString("fontSize"), (size + "pt").c_str()), VString(size.c_str()));
         }
         return true;
     }},
    {Match::kSame, "fontStyle",
     [](ActionMenu& m) {
         // Here underline and strikethrough are the simple fontUnderline and fontLinethrough. The
         // fontStyleWrite menu offers textUnderline and textLinethrough instead, which have lists
         // of their own in this table.
         m.AppTitle("CommonStyle");
         m.fList.App(VString("fontBold"), "CommonBold");
         m.fList.App(VString("fontItalic"), "CommonItalic");
         m.fList.App(VString("fontUnderline"), "CommonUnderline");
         m.fList.App(VString("fontLinethrough"), "AppCommonStrikethrough");
         return true;
     }},
    {Match::kSame, "color",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kEndsWithBase, "backgroundColor",
     [](ActionMenu& m) {
         // The palette is added to the full action, so "section/backgroundColor" gives
         // "section/backgroundColor?value=transparent" first and still addresses the section.
         V8ZActionManager::_GetActionBackColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kSame, "fontStyleWrite",
     [](ActionMenu& m) {
         m.AppTitle("CommonStyle");
         m.fList.App(VString("fontBold"), "CommonBold");
         m.fList.App(VString("fontItalic"), "CommonItalic");
         m.fList.App(VString("textUnderline"), "CommonUnderline");
         m.fList.App(VString("textLinethrough"), "AppCommonStrikethrough");
         m.fList.Doc(VString("fontSuperscript"), "TE_TokenSuperscript");
         m.fList.Doc(VString("fontSubscript"), "TE_TokenSubscript");
         m.fList.Doc(VString("textShadow"), "TE_Shadow");
         return true;
     }},
    {Match::kSame, "textUnderlineStyle", &LineStyles},
    {Match::kSame, "textLinethroughStyle", &LineStyles},
    {Match::kSame, "textUnderlineColor",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kSame, "textUnderline",
     [](ActionMenu& m) {
         m.DocTitle("CommonUnderline");
         // The styles are written as values of textUnderlineStyle, since the asked action only
         // groups them: choosing dotted sends "textUnderlineStyle?value=dotted". The colour
         // follows as a single item that opens its own palette.
         ValueItems(m.fList, VString("textUnderlineStyle"), kLineStyles);
         m.fList.Doc(VString("textUnderlineColor"), "Color");
         return true;
     }},
    {Match::kSame, "textLinethroughColor",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kSame, "textLinethrough",
     [](ActionMenu& m) {
         m.DocTitle("AppCommonStrikethrough");
         // Built like the underline menu, with the strikethrough's own style and colour actions,
         // so a change to one of the two usually belongs in the other too.
         ValueItems(m.fList, VString("textLinethroughStyle"), kLineStyles);
         m.fList.Doc(VString("textLinethroughColor"), "Color");
         return true;
     }},
    {Match::kSame, "textShadowColor",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kSame, "textShadowOffset",
     [](ActionMenu& m) {
         m.DocTitle("TE_Offset");
         // The values are points, but the titles show the bare number:
         // "textShadowOffset?value=0.5pt" reads "0.5".
         for (const char* n : {"0.1", "0.5", "1", "2", "3", "4", "5"})
             m.fList.Plain(ItemList::Value(m.fAction, (std::string(n) + "pt").c_str()), VString(n));
         return true;
     }},
    {Match::kSame, "textShadow",
     [](ActionMenu& m) {
         m.DocTitle("TE_Shadow");
         // The colour list insists on writing a title. It goes into this throwaway string so that
         // the shadow title set above survives.
         VString dropped;
         // The name textShadowColor is passed instead of the asked action, so the items set the
         // colour and the extra "none" item is included. With the offset item the menu has 20
         // entries.
         V8ZActionManager::_GetActionColorItems(VString("textShadowColor"), dropped, m.fItems);
         m.fList.Doc(VString("textShadowOffset"), "TE_Offset");
         return true;
     }},
    {Match::kSame, "textTransform",
     [](ActionMenu& m) {
         m.DocTitle("TE_TextTransform");
         // Each pair is deduced as two const char pointers, which gives the rows one common type
         // and lets the braces form a list to loop over. The same pattern is used for the longer
         // menus below.
         for (const auto& row :
              {std::pair{"none", "TE_TokenNone"}, std::pair{"capitalize", "TE_TokenCapitalize"},
               std::pair{"lowercase", "TE_TokenLowercase"}, std::pair{"uppercase", "TE_TokenUppercase"},
               std::pair{"small-uppercase", "TE_TokenSmallUppercase"}})
             m.fList.Doc(ItemList::Value(m.fAction, row.first), row.second);
         return true;
     }},
    // View.
    {Match::kSame, "dpi",
     [](ActionMenu& m) {
         m.DocTitle("TE_DPI");
         m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         m.fList.Plain(ItemList::Value(m.fAction, "72"), VString("72"));
         m.fList.Plain(ItemList::Value(m.fAction, "96"), VString("96"));
         return true;
     }},
    {Match::kSame, "zoom",
     [](ActionMenu& m) {
         m.DocTitle("TE_Zoom");
         for (int n : {25, 50, 75, 100, 125, 150, 175, 200, 300, 400}) {
             // The percent sign is part of the value as well as of the title, as in
             // "zoom?value=125%".
             const std::string percent = std::to_string(n) + "%";
             m.fList.Plain(ItemList::Value(m.fAction, percent.c_str()), VString(percent.c_str()));
         }
         return true;
     }},
    {Match::kSame, "pageMode",
     [](ActionMenu& m) {
         m.DocTitle("TE_PageViewMode");
         m.fList.Doc(ItemList::Value(m.fAction, "embedded"), "TE_TokenWeb");
         m.fList.Doc(ItemList::Value(m.fAction, "page"), "TE_TokenPage");
         m.fList.Doc(ItemList::Value(m.fAction, "draft"), "TE_TokenDraft");
         return true;
     }},
    // Page and columns.
    {Match::kEndsWith, "pageSize",
     [](ActionMenu& m) {
         m.DocTitle("TE_PageSize");
         // Sizes are numbered and not named: the items are "pageSize?index=1" and so on, 30 of
         // them when there is no context. A section prefix in the asked action is kept.
         m.fList.Indexes(m.fAction, DynamicCount(m.fAction, m.fContext, 30));
         return true;
     }},
    {Match::kEndsWithBase, "pageOrientation",
     [](ActionMenu& m) {
         m.DocTitle("TE_PageOrientation");
         m.fList.Doc(ItemList::Value(m.fAction, "portrait"), "TE_Portrait");
         m.fList.Doc(ItemList::Value(m.fAction, "landscape"), "TE_Landscape");
         return true;
     }},
    {Match::kEndsWithBase, "columns",
     [](ActionMenu& m) {
         m.DocTitle("TE_Columns");
         VString prefix(m.fAction);
         // Removing the word leaves the target prefix: "section/columns" becomes "section/", and
         // the bare "columns" becomes empty. The items below then address the same target as the
         // request.
         prefix.ExchangeAll(VString("columns"), VString(), false);
         m.fList.Doc(ItemList::Joined(prefix, "columnCount"), "TE_ColumnCount");
         m.fList.Doc(ItemList::Joined(prefix, "columnSpacing"), "TE_ColumnSpacing");
         m.fList.Doc(ItemList::Joined(prefix, "columnRuleStyle"), "TE_ColumnRuleStyle");
         m.fList.Doc(ItemList::Joined(prefix, "columnRuleColor"), "TE_ColumnRuleColor");
         m.fList.Doc(ItemList::Joined(prefix, "columnRuleWidth"), "TE_ColumnRuleWidth");
         return true;
     }},
    {Match::kEndsWithBase, "columnCount",
     [](ActionMenu& m) {
         m.DocTitle("TE_ColumnCount");
         for (int n = 1; n <= 10; ++n) {
             const std::string count = std::to_string(n);
             m.fList.Plain(ItemList::Value(m.fAction, count.c_str()), VString(count.c_str()));
         }
         return true;
     }},
    {Match::kEndsWithBase, "columnSpacing",
     [](ActionMenu& m) {
         m.DocTitle("TE_ColumnSpacing");
         // Zero is titled "0" without its unit; the other lengths get derived titles such as "12
         // pt".
         m.fList.Length(m.fAction, "0pt", "0");
         m.fList.Lengths(m.fAction, {"12pt", "0.5in", "1in", "1.5in"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"1cm", "2cm", "3cm"});
         return true;
     }},
    {Match::kEndsWithBase, "columnRuleStyle",
     [](ActionMenu& m) {
         m.DocTitle("TE_ColumnRuleStyle");
         ValueItems(m.fList, m.fAction, kBoxLineStyles);
         return true;
     }},
    {Match::kEndsWithBase, "columnRuleColor",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         // The order matters: the colour list has just set the general colour title, and this call
         // replaces it. Swapped, the menu would be titled as a plain colour list.
         m.DocTitle("TE_ColumnRuleColor");
         return true;
     }},
    {Match::kEndsWithBase, "columnRuleWidth",
     [](ActionMenu& m) {
         m.DocTitle("TE_ColumnRuleWidth");
         m.fList.Lengths(m.fAction, {"1pt", "2pt", "2.5pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
         return true;
     }},
    {Match::kEndsWith, "userUnit",
     [](ActionMenu& m) {
         m.DocTitle("TE_MeasurementUnit");
         // Items use the bare name, so any prefix in the asked action is dropped. The entry
         // matches on the ending alone and has no check of the base name.
         const VString unit("userUnit");
         m.fList.Plain(ItemList::Value(unit, "cm"), VString("cm"));
         m.fList.Plain(ItemList::Value(unit, "mm"), VString("mm"));
         m.fList.Plain(ItemList::Value(unit, "pt"), VString("pt"));
         m.fList.Doc(ItemList::Value(unit, "in"), "TE_TokenInches");
         return true;
     }},
    // Bookmarks, view, document, sections, headers and footers.
    {Match::kSame, "bookmark",
     [](ActionMenu& m) {
         m.DocTitle("TE_Bookmarks");
         // The count comes from the context when there is one and is 20 otherwise; the items run
         // from "bookmark?index=1" upwards.
         m.fList.Indexes(VString("bookmark"), DynamicCount(m.fAction, m.fContext, 20));
         return true;
     }},
    {Match::kSame, "view",
     [](ActionMenu& m) {
         m.DocTitle("TE_View");
         // The rows mix two kinds: pageMode, dpi, zoom and userUnit have entries in this table and
         // open as lists, while the visible... rows are single actions named without a value.
         for (const auto& row :
              {std::pair{"pageMode", "TE_PageViewMode"}, std::pair{"dpi", "TE_DPI"}, std::pair{"zoom", "TE_Zoom"},
               std::pair{"visiblePageFrames", "TE_ShowPageFrames"}, std::pair{"visibleHeaders", "TE_ShowHeaders"},
               std::pair{"visibleFooters", "TE_ShowFooters"}, std::pair{"htmlWYSIWIGEnabled", "TE_HtmlWYSIWYG"},
               std::pair{"visibleBackground", "TE_ShowBackground"},
               std::pair{"visibleHiddenChars", "TE_ShowHiddenChars"},
               std::pair{"visibleHorizontalRuler", "TE_ShowRulerHor"},
               std::pair{"visibleVerticalRuler", "TE_ShowRulerVert"}, std::pair{"userUnit", "TE_MeasurementUnit"}})
             m.fList.Doc(VString(row.first), row.second);
         return true;
     }},
    {Match::kSame, "doc",
     [](ActionMenu& m) {
         m.DocTitle("TE_DocumentProperties");
         BoxMenu(m, "doc/");
         return true;
     }},
    {Match::kSame, "section",
     [](ActionMenu& m) {
         m.DocTitle("TE_Section");
         m.fList.Doc(VString("section/name/showDialog"), "TE_Rename");
         m.fList.Doc(VString("section/reset"), "TE_ResetDefault");
         // Page size, orientation and columns keep the "section/" prefix, which their entries
         // accept because they match on the ending of the action. The lists they open therefore
         // act on the section.
         m.fList.Doc(VString("section/pageSize"), "TE_PageSize");
         m.fList.Doc(VString("section/pageOrientation"), "TE_PageOrientation");
         m.fList.Doc(VString("section/differentFirstPage"), "TE_FirstPageDifferent");
         m.fList.Doc(VString("section/differentLeftRightPages"), "TE_LeftRightPagesDifferent");
         m.fList.Doc(VString("section/columns"), "TE_Columns");
         m.fList.Separator();
         BoxMenu(m, "section/");
         return true;
     }},
    {Match::kSame, "header",
     [](ActionMenu& m) {
         m.DocTitle("TE_Header");
         m.fList.Doc(VString("header/remove"), "TE_RemoveHeader");
         BoxMenu(m, "header/");
         return true;
     }},
    {Match::kSame, "footer",
     [](ActionMenu& m) {
         m.DocTitle("TE_Footer");
         m.fList.Doc(VString("footer/remove"), "TE_RemoveFooter");
         m.fList.Separator();
         BoxMenu(m, "footer/");
         return true;
     }},
    {Match::kSame, "pBorders",
     [](ActionMenu& m) {
         // The properties are listed without a target prefix. The last two items lead to the
         // borders entry, which keeps "outside/" or "inside/" in front of every style, width,
         // colour and padding item it makes.
         m.DocTitle("TE_Border");
         m.fList.Doc(VString("borderStyle"), "TE_BorderStyle");
         m.fList.Doc(VString("borderWidth"), "TE_Width");
         m.fList.Doc(VString("borderColor"), "Color");
         m.fList.Doc(VString("borderRadius"), "TE_Radius");
         m.fList.Doc(VString("padding"), "TE_Padding");
         m.fList.Doc(VString("borderCollapse"), "TE_CollapseBorders");
         m.fList.Doc(VString("outside/borders"), "TE_OutsideOnly");
         m.fList.Doc(VString("inside/borders"), "TE_InsideOnly");
         return true;
     }},
    {Match::kSame, "paragraph",
     [](ActionMenu& m) {
         m.DocTitle("TE_ParagraphProperties");
         m.fList.Doc(VString("styleSheets"), "TE_StyleSheet");
         m.fList.Doc(VString("merge"), "TE_Merge");
         m.fList.Doc(VString("split"), "TE_UnMerge");
         m.fList.Separator();
         // Several rows are menus in turn: listStyleTypeU and listStyleTypeO, for example, open
         // the bulleted and the numbered halves of the list styles.
         for (const auto& row : {std::pair{"textAlign", "TE_TextAlign"}, std::pair{"lineHeight", "TE_LineHeight"},
                                 std::pair{"textIndent", "TE_TextIndent"}, std::pair{"direction", "TE_Direction"},
                                 std::pair{"listStyleTypeU", "TE_UList"}, std::pair{"listStyleTypeO", "TE_OList"},
                                 std::pair{"verticalAlign", "TE_VAlign"},
                                 std::pair{"avoidPageBreakInsideEnabled", "TE_AvoidPageBreakInside"},
                                 std::pair{"widowAndOrphanControlEnabled", "TE_WidowAndOrphanControl"}})
             m.fList.Doc(VString(row.first), row.second);
         m.fList.Separator();
         for (const auto& row : {std::pair{"width", "TE_Width"}, std::pair{"minWidth", "TE_MinWidth"},
                                 std::pair{"minHeight", "TE_MinHeight"}, std::pair{"margin", "TE_Margin"},
                                 std::pair{"background", "TE_Background"}, std::pair{"pBorders", "TE_Border"}})
             m.fList.Doc(VString(row.first), row.second);
         return true;
     }},
    // Pictures and anchoring.
    {Match::kSame, "image",
     [](ActionMenu& m) {
         m.DocTitle("TE_ImageProperties");
         // The "image/" prefix matters beyond addressing: the width, height and vertical alignment
         // lists look at the parsed target and offer a picture other choices. The last row opens
         // the larger anchoring menu, not the plain anchorLayout list.
         for (const auto& row :
              {std::pair{"image/styleSheets", "TE_StyleSheet"}, std::pair{"image/verticalAlign", "TE_VAlign"},
               std::pair{"image/width", "TE_Width"}, std::pair{"image/height", "TE_Height"},
               std::pair{"image/margin", "TE_Margin"}, std::pair{"image/background", "TE_Background"},
               std::pair{"image/borders", "TE_Border"}, std::pair{"anchorLayout2", "TE_AnchorLayout"}})
             m.fList.Doc(VString(row.first), row.second);
         return true;
     }},
    {Match::kSame, "anchorLayout2",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorLayout");
         // The three layout values come first and act at once as values of anchorLayout. The rows
         // after them are separate actions, some of which, like anchorOrigin and anchorPage, open
         // lists.
         AnchorLayouts(m);
         for (const auto& row :
              {std::pair{"moveToFront", "TE_MoveToFront"}, std::pair{"moveToBack", "TE_MoveToBack"},
               std::pair{"anchorHorizontalAlign", "TE_AnchorAlignH"},
               std::pair{"anchorVerticalAlign", "TE_AnchorAlignV"}, std::pair{"anchorOrigin", "TE_AnchorOrigin"},
               std::pair{"anchorSection", "TE_AnchorSection"}, std::pair{"anchorPage", "TE_AnchorPage"}})
             m.fList.Doc(VString(row.first), row.second);
         return true;
     }},
    {Match::kSame, "anchorHorizontalAlign",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorAlignH");
         m.fList.Doc(ItemList::Value(m.fAction, "left"), "TE_TokenLeft");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "right"), "TE_TokenRight");
         return true;
     }},
    {Match::kSame, "anchorVerticalAlign",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorAlignV");
         m.fList.Doc(ItemList::Value(m.fAction, "top"), "TE_TokenTop");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "bottom"), "TE_TokenBottom");
         return true;
     }},
    {Match::kSame, "anchorOrigin",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorOrigin");
         m.fList.Doc(ItemList::Value(m.fAction, "paper-box"), "TE_TokenPaperBox");
         m.fList.Doc(ItemList::Value(m.fAction, "header-box"), "TE_TokenHeaderBox");
         m.fList.Doc(ItemList::Value(m.fAction, "footer-box"), "TE_TokenFooterBox");
         return true;
     }},
    {Match::kSame, "anchorSection",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorSection");
         m.fList.Doc(ItemList::Value(m.fAction, "all"), "TE_TokenAll");
         m.fList.Doc(ItemList::Value(m.fAction, "current"), "TE_TokenCurrent");
         return true;
     }},
    {Match::kSame, "anchorPage",
     [](ActionMenu& m) {
         m.DocTitle("TE_AnchorPage");
         m.fList.Doc(ItemList::Value(m.fAction, "all"), "TE_TokenAll");
         m.fList.Doc(ItemList::Value(m.fAction, "current"), "TE_TokenCurrent");
         m.fList.Doc(ItemList::Value(m.fAction, "currentSubSection"), "TE_TokenCurrentSubSection");
         return true;
     }},
    {Match::kSame, "anchorLayout",
     [](ActionMenu& m) {
         // The short form of the anchoring menu, holding just the three layout values that
         // anchorLayout2 also starts with.
         m.DocTitle("TE_AnchorLayout");
         AnchorLayouts(m);
         return true;
     }},
    // Sizes, margins and padding.
    {Match::kSizes, nullptr,
     [](ActionMenu& m) {
         const bool minimum = m.BaseIs("minWidth") || m.BaseIs("minHeight");
         // The match looked only at the ending, so the base name is checked here. Returning false
         // ends the whole search, and it happens before the title or the items are touched.
         if (!m.BaseIs("width") && !m.BaseIs("height") && !minimum)
             return false;
         m.DocTitle(m.BaseIs("width")      ? "TE_Width"
                    : m.BaseIs("height")   ? "TE_Height"
                    : m.BaseIs("minWidth") ? "TE_MinWidth"
                                           : "TE_MinHeight");
         // A minimum starts from zero, titled "0", because "auto" is offered only for a plain
         // width or height.
         if (minimum)
             m.fList.Length(m.fAction, "0cm", "0");
         else
             m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         // Pictures get smaller steps, up to 10 cm or 5 in, and other boxes larger ones, up to 50
         // cm or 20 in.
         if (m.Image()) {
             m.fList.Lengths(m.fAction, {"1cm", "2cm", "3cm", "4cm", "5cm", "10cm"});
             m.fList.Separator();
             m.fList.Lengths(m.fAction, {"0.5in", "1in", "2in", "3in", "4in", "5in"});
         } else {
             m.fList.Lengths(m.fAction, {"5cm", "10cm", "15cm", "20cm", "30cm", "40cm", "50cm"});
             m.fList.Separator();
             m.fList.Lengths(m.fAction, {"2in", "3in", "4in", "5in", "10in", "15in", "20in"});
         }
         return true;
     }},
    {Match::kContainsBase, "margin",
     [](ActionMenu& m) {
         m.DocTitle("TE_Margin");
         // The entry also accepts longer base names that begin with "margin". Spacing adds its
         // values to the asked action, so the items set exactly the margin that was asked for.
         Spacing(m);
         return true;
     }},
    {Match::kContainsBase, "padding",
     [](ActionMenu& m) {
         m.DocTitle("TE_Padding");
         Spacing(m);
         return true;
     }},
    // Backgrounds.
    {Match::kEndsWithBase, "backgroundPositionH",
     [](ActionMenu& m) {
         m.DocTitle("TE_HAlign");
         m.fList.Doc(ItemList::Value(m.fAction, "left"), "TE_TokenLeft");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "right"), "TE_TokenRight");
         return true;
     }},
    {Match::kEndsWithBase, "backgroundPositionV",
     [](ActionMenu& m) {
         m.DocTitle("TE_VAlign");
         m.fList.Doc(ItemList::Value(m.fAction, "top"), "TE_TokenTop");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "bottom"), "TE_TokenBottom");
         return true;
     }},
    {Match::kEndsWithBase, "backgroundRepeat",
     [](ActionMenu& m) {
         m.DocTitle("TE_Repeat");
         m.fList.Doc(ItemList::Value(m.fAction, "repeat"), "TE_TokenRepeat");
         m.fList.Doc(ItemList::Value(m.fAction, "repeat-x"), "TE_TokenRepeatX");
         m.fList.Doc(ItemList::Value(m.fAction, "repeat-y"), "TE_TokenRepeatY");
         m.fList.Doc(ItemList::Value(m.fAction, "no-repeat"), "TE_TokenNoRepeat");
         return true;
     }},
    {Match::kEndsWithBase, "backgroundClip",
     [](ActionMenu& m) {
         m.DocTitle("TE_Clipping");
         // Whether the paper box is offered depends on the parsed target, so "doc/backgroundClip"
         // and a paragraph's "backgroundClip" can give different lists from the same entry.
         Boxes(m, m.Paper());
         return true;
     }},
    {Match::kEndsWithBase, "backgroundOrigin",
     [](ActionMenu& m) {
         m.DocTitle("TE_Origin");
         Boxes(m, m.Paper());
         return true;
     }},
    {Match::kEndsWithBase, "backgroundSizeH",
     [](ActionMenu& m) {
         m.DocTitle("TE_Width");
         m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         // "cover" and "contain" are offered for the horizontal size only; the vertical list has
         // "auto" as its single keyword.
         m.fList.Doc(ItemList::Value(m.fAction, "cover"), "TE_TokenCover");
         m.fList.Doc(ItemList::Value(m.fAction, "contain"), "TE_TokenContain");
         BackgroundSizes(m);
         return true;
     }},
    {Match::kEndsWithBase, "backgroundSizeV",
     [](ActionMenu& m) {
         m.DocTitle("TE_Height");
         m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         BackgroundSizes(m);
         return true;
     }},
    {Match::kEndsWithBase, "background",
     [](ActionMenu& m) {
         m.DocTitle("TE_Background");
         // 10 is the length of "background". What remains is the target with its slash, "section/"
         // for "section/background", or nothing for the bare name.
         const VString prefix = Prefix(m.fAction, 10);
         // With no prefix the colour item names the paragraph explicitly. The other items are then
         // left bare, for instance "backgroundClip".
         m.fList.Doc(prefix.IsEmpty() ? VString("paragraph/backgroundColor")
                                      : ItemList::Joined(prefix, "backgroundColor"),
                     "AppCommonBackgroundColor");
         m.fList.Doc(ItemList::Joined(prefix, "backgroundClip"), "TE_Clipping");
         m.fList.Doc(ItemList::Joined(prefix, "backgroundImage/showDialog"), "TE_Image");
         // The parameter is already part of the name here, so this item removes the picture
         // directly, whereas the one before it opens a dialog to choose one.
         m.fList.Doc(ItemList::Joined(prefix, "backgroundImage?value=none"), "TE_ClearImage");
         for (const auto& row :
              {std::pair{"backgroundPositionH", "TE_HAlign"}, std::pair{"backgroundPositionV", "TE_VAlign"},
               std::pair{"backgroundSizeH", "TE_Width"}, std::pair{"backgroundSizeV", "TE_Height"},
               std::pair{"backgroundRepeat", "TE_Repeat"}, std::pair{"backgroundOrigin", "TE_Origin"}})
             m.fList.Doc(ItemList::Joined(prefix, row.first), row.second);
         return true;
     }},
    // Borders.
    {Match::kContainsBase, "borderStyle",
     [](ActionMenu& m) {
         m.DocTitle("TE_BorderStyle");
         // Base names that only begin with "borderStyle" are accepted too, and the values go onto
         // the asked action, so a more specific border name keeps its meaning in every item.
         ValueItems(m.fList, m.fAction, kBoxLineStyles);
         return true;
     }},
    {Match::kContainsBase, "borderColor",
     [](ActionMenu& m) {
         V8ZActionManager::_GetActionColorItems(m.fAction, m.fTitle, m.fItems);
         return true;
     }},
    {Match::kContainsBase, "borderWidth",
     [](ActionMenu& m) {
         m.DocTitle("TE_Width");
         m.fList.Lengths(m.fAction, {"1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
         return true;
     }},
    {Match::kEndsWithBase, "borderRadius",
     [](ActionMenu& m) {
         m.DocTitle("TE_Radius");
         // Zero goes through Lengths here and is therefore titled "0 pt", unlike the plain "0" of
         // the margin, indent and column spacing lists.
         m.fList.Lengths(m.fAction, {"0pt", "1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
         return true;
     }},
    {Match::kEndsWithBase, "borders",
     [](ActionMenu& m) {
         m.DocTitle("TE_Border");
         // 7 is the length of "borders", so "outside/borders" leaves "outside/" and the items
         // become "outside/borderStyle" and so on.
         const VString prefix = Prefix(m.fAction, 7);
         // A request limited to a side leaves out the radius and the collapse item; style, width,
         // colour and padding are offered in both cases.
         const bool sided = m.fParsed.fSide != stCompositeAction::kSide_None;
         m.fList.Doc(ItemList::Joined(prefix, "borderStyle"), "TE_BorderStyle");
         m.fList.Doc(ItemList::Joined(prefix, "borderWidth"), "TE_Width");
         m.fList.Doc(ItemList::Joined(prefix, "borderColor"), "Color");
         if (!sided)
             m.fList.Doc(ItemList::Joined(prefix, "borderRadius"), "TE_Radius");
         m.fList.Doc(ItemList::Joined(prefix, "padding"), "TE_Padding");
         // Collapsing is offered only without a target or for a paragraph, and its action has no
         // prefix, so it must not appear in the menus of other boxes.
         if (!sided && (m.fParsed.fTarget == stCompositeAction::kTarget_None ||
                        m.fParsed.fTarget == stCompositeAction::kTarget_Paragraph))
             m.fList.Doc(VString("borderCollapse"), "TE_CollapseBorders");
         return true;
     }},
    // Paragraphs and lists.
    {Match::kSame, "direction",
     [](ActionMenu& m) {
         m.DocTitle("TE_Direction");
         m.fList.Doc(ItemList::Value(m.fAction, "ltr"), "TE_TokenLeftToRight");
         m.fList.Doc(ItemList::Value(m.fAction, "rtl"), "TE_TokenRightToLeft");
         return true;
     }},
    {Match::kSame, "textAlign",
     [](ActionMenu& m) {
         m.DocTitle("TE_TextAlign");
         // The value "initial" is shown under the title used elsewhere for "auto"; the action must
         // keep "initial".
         m.fList.Doc(ItemList::Value(m.fAction, "initial"), "TE_TokenAuto");
         m.fList.Doc(ItemList::Value(m.fAction, "left"), "TE_TokenLeft");
         m.fList.Doc(ItemList::Value(m.fAction, "right"), "TE_TokenRight");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "justify"), "TE_TokenJustified");
         return true;
     }},
    {Match::kSame, "lineHeight",
     [](ActionMenu& m) {
         m.DocTitle("TE_LineHeight");
         for (int n : {100, 110, 115, 120, 125, 150, 200, 300, 400}) {
             const std::string percent = std::to_string(n) + "%";
             m.fList.Plain(ItemList::Value(m.fAction, percent.c_str()), VString(percent.c_str()));
         }
         return true;
     }},
    {Match::kSame, "listStyleTypeU",
     [](ActionMenu& m) {
         m.DocTitle("TE_UList");
         m.fList.Doc(ItemList::Value(VString("listStyleType"), "none"), "TE_TokenNone");
         // The bounds are positions in kListStyles: 0 to 5 are the bullet shapes, "disc" to
         // "club". Together with the range of the numbered list they cover the table once, so a
         // new bullet style means moving both bounds.
         ListStyleItems(m.fList, 0, 5);
         m.fList.Doc(VString("listStyleImage/showDialog"), "TE_Image");
         return true;
     }},
    {Match::kSame, "listStyleTypeO",
     [](ActionMenu& m) {
         m.DocTitle("TE_OList");
         m.fList.Doc(ItemList::Value(VString("listStyleType"), "none"), "TE_TokenNone");
         // Positions 6 to 19 are the numbered styles, "decimal" to "cjk-ideographic". The start
         // number after them is an item that opens a list of its own.
         ListStyleItems(m.fList, 6, 19);
         m.fList.Doc(VString("listStartNumber"), "TE_StartNumber");
         return true;
     }},
    {Match::kSame, "listStartNumber",
     [](ActionMenu& m) {
         m.DocTitle("TE_StartNumber");
         m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         for (const char* n : {"1", "10", "100", "1000"})
             m.fList.Plain(ItemList::Value(m.fAction, n), VString(n));
         return true;
     }},
    {Match::kSame, "listStyleType",
     [](ActionMenu& m) {
         m.DocTitle("TE_List");
         // Grouped, the menu holds two items that each open half of the styles. Otherwise it is
         // flat, with "none" and all 20 styles, 21 items in all. The sub-lists each carry their
         // own "none".
         if (m.fGrouped) {
             m.fList.Doc(VString("listStyleTypeU"), "TE_UList");
             m.fList.Doc(VString("listStyleTypeO"), "TE_OList");
         } else {
             m.fList.Doc(ItemList::Value(VString("listStyleType"), "none"), "TE_TokenNone");
             ListStyleItems(m.fList, 0, 19);
         }
         return true;
     }},
    {Match::kSame, "textIndent",
     [](ActionMenu& m) {
         m.DocTitle("TE_TextIndent");
         m.fList.Length(m.fAction, "0cm", "0");
         m.fList.Lengths(m.fAction, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm"});
         m.fList.Separator();
         // Negative values are titled like the others because the unit is split off from the end:
         // "-0.5cm" reads "-0.5 cm".
         m.fList.Lengths(m.fAction, {"-0.5cm", "-1cm", "-1.25cm", "-1.5cm", "-2cm", "-2.5cm"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"12pt", "0.5in", "1in", "1.5in"});
         m.fList.Separator();
         m.fList.Lengths(m.fAction, {"-12pt", "-0.5in", "-1in", "-1.5in"});
         return true;
     }},
    // Vertical alignment and style sheets.
    {Match::kEndsWithBase, "verticalAlign",
     [](ActionMenu& m) {
         m.DocTitle("TE_VAlign");
         // The baseline, superscript and subscript positions place a picture relative to its line
         // of text, so they are added only for a picture. The values sent are "super" and "sub",
         // not the names in the title keys.
         if (m.Image()) {
             m.fList.Doc(ItemList::Value(m.fAction, "baseline"), "TE_TokenBaseline");
             m.fList.Doc(ItemList::Value(m.fAction, "super"), "TE_TokenSuperscript");
             m.fList.Doc(ItemList::Value(m.fAction, "sub"), "TE_TokenSubscript");
         }
         m.fList.Doc(ItemList::Value(m.fAction, "top"), "TE_TokenTop");
         m.fList.Doc(ItemList::Value(m.fAction, "center"), "TE_TokenCenter");
         m.fList.Doc(ItemList::Value(m.fAction, "bottom"), "TE_TokenBottom");
         return true;
     }},
    {Match::kEndsWithBase, "deleteStyleSheet",
     [](ActionMenu& m) {
         m.DocTitle("TE_DeleteStyleSheet");
         // Style sheets are addressed by number. The prefix of the asked action is kept in the
         // items, and it is also passed to the count, so both refer to the same target.
         m.fList.Indexes(m.fAction, DynamicCount(m.fAction, m.fContext, 20));
         return true;
     }},
    {Match::kSame, "newLineStyleSheet",
     [](ActionMenu& m) {
         m.DocTitle("TE_NewParaStyle");
         // "auto" is a value and the sheets below it are indexes, so this action takes two kinds
         // of parameter: "newLineStyleSheet?value=auto" and "newLineStyleSheet?index=1".
         m.fList.Doc(ItemList::Value(m.fAction, "auto"), "TE_TokenAuto");
         m.fList.Separator();
         m.fList.Indexes(m.fAction, DynamicCount(m.fAction, m.fContext, 20));
         return true;
     }},
    {Match::kEndsWithBase, "styleSheet",
     [](ActionMenu& m) {
         m.DocTitle("TE_CurrentStyleSheet");
         m.fList.Indexes(m.fAction, DynamicCount(m.fAction, m.fContext, 20));
         return true;
     }},
    {Match::kEndsWithBase, "styleSheets",
     [](ActionMenu& m) {
         m.DocTitle("TE_StyleSheet");
         // 11 is the length of "styleSheets", so "image/styleSheets" leaves "image/" for the items
         // below.
         const VString prefix = Prefix(m.fAction, 11);
         m.fList.Doc(ItemList::Joined(prefix, "styleSheet"), "TE_CurrentStyleSheet");
         m.fList.Doc(ItemList::Joined(prefix, "styleSheet/showDialog"), "TE_NewStyleSheet");
         m.fList.Doc(ItemList::Joined(prefix, "updateStyleSheet"), "TE_UpdateStyleSheet");
         m.fList.Doc(ItemList::Joined(prefix, "deleteStyleSheet"), "TE_DeleteStyleSheet");
         // The style of the next paragraph has a meaning only for paragraphs, so pictures and
         // other targets do not get the item. Its action is written without the prefix.
         if (m.fParsed.fTarget == stCompositeAction::kTarget_None ||
             m.fParsed.fTarget == stCompositeAction::kTarget_Paragraph)
             m.fList.Doc(VString("newLineStyleSheet"), "TE_NewParaStyle");
         return true;
     }},
    // The pages of the form the list shows in.
    {Match::kSame, "gotoPage",
     [](ActionMenu& m) {
         // Pages belong to a form, so without a context there is no list and nothing has been
         // changed. This builder sets no title either; the caller's title stays as it was.
         if (m.fContext == nullptr)
             return false;
         // The cast gives null when the context does not implement IActionEntry, which then counts
         // as zero pages instead of failing.
         const auto* form = dynamic_cast<const IActionEntry*>(m.fContext);
         const int32_t pages = form != nullptr ? form->GetActionPageCount() : 0;
         // The caller's list may already hold items, so the size before the loop is kept. With 4
         // items beforehand and 3 pages the list ends at 7, and 7 > 4 reports a list; with no
         // pages it stays at 4 and the answer is false.
         const size_t before = m.fItems.size();
         for (int32_t i = 1; i <= pages; ++i) {
             VString action("gotoPage?value="), title;
             action.AppendLong(i);
             title.AppendLong(i);
             m.fList.Plain(action, title);
         }
         return m.fItems.size() > before;
     }},
};

}   // namespace

// Walks kActionMenus in order, lets the first match decide and returns its builder's answer. True
// means the builder filled in its items, which are appended to ioItems without clearing it. On
// false, neither the title nor the items have been changed.
bool V8ZActionManager::GetActionItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems,
                                      saisierec* inContext, bool inGrouped)
{
    // A '?' marks an action that already carries its choice, such as "zoom?value=50%", so it has
    // no sub-items. The position counts from 1, so a value above zero means the character is
    // there.
    if (inAction.IsEmpty() || inAction.FindUniChar(u'?') > 0)
        return false;
    ActionMenu menu(inAction, outTitle, ioItems, inContext, inGrouped);
    for (const ActionMenuEntry& entry : kActionMenus) {
        // Since the search stops at the first match, an entry with a more specific name has to
        // stand ahead of a broader one that would also accept it.
        if (!Matches(entry, inAction))
            continue;
        // The match on the whole action is confirmed against the parsed base name. A mismatch
        // returns false and does not go on to later entries; using continue here would let a later
        // entry answer for an action this one has claimed.
        if ((entry.fMatch == Match::kEndsWithBase && !menu.BaseIs(entry.fName)) ||
            (entry.fMatch == Match::kContainsBase && !menu.BaseBegins(entry.fName)))
            return false;
        return entry.fBuild(menu);
    }
    return false;
}

}   // namespace ovak
