// The sub-item lists of standard actions that stand for a family of
// choices (font sizes, colours, border styles, zoom levels, the pages of
// a form...): GetActionItems matches a bare action name against an
// ordered series of tests and appends the list of the first that matches
// (see V8ZActionManager.h). Each sub-item is a complete action string
// that can be invoked; titles are localized here, icons named by URL.
#include <initializer_list>
#include <string>

#include "forms/actions/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/VStyledAreaActions.h"
#include "forms/actions/IActionEntry.h"
#include "values/context/VFormContext.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Appends items to the caller's list; titles through the application's
// lookup (App) or the styled-document area's (Doc), or shown as given.
class ItemList {
public:
    explicit ItemList(VTEActionItems& ioItems) : fItems(ioItems) {}

    void App(const VString& inAction, const char* inKey, bool inBold = false)
    {
        VString title;
        Localize8ZString(inKey, title);
        V8ZActionManager::_PushActionItem(fItems, inAction, title, nullptr, inBold);
    }
    void Doc(const VString& inAction, const char* inKey)
    {
        VString title;
        LocalizeStyledAreaString(VString(inKey), title);
        V8ZActionManager::_PushActionItem(fItems, inAction, title, nullptr, false);
    }
    void Plain(const VString& inAction, const VString& inTitle)
    {
        V8ZActionManager::_PushActionItem(fItems, inAction, inTitle, nullptr, false);
    }
    void Separator() { V8ZActionManager::_PushActionItem(fItems, nullptr, nullptr, nullptr, false); }

    // "R?value=<value>" titled by the value's number, a blank and its unit
    // ("0.5cm" gives "0.5 cm"), unless a title is given.
    void Length(const VString& inRequest, const char* inValue, const char* inTitle = nullptr)
    {
        VString title;
        if (inTitle != nullptr) {
            title = VString(inTitle);
        } else {
            std::string value(inValue);
            size_t unit = value.size();
            while (unit > 0 && !(value[unit - 1] >= '0' && value[unit - 1] <= '9'))
                --unit;
            title = VString((value.substr(0, unit) + " " + value.substr(unit)).c_str());
        }
        Plain(Value(inRequest, inValue), title);
    }
    void Lengths(const VString& inRequest, std::initializer_list<const char*> inValues)
    {
        for (const char* value : inValues)
            Length(inRequest, value);
    }
    // Items "R?index=i" titled i, for i from 1 to the count.
    void Indexes(const VString& inRequest, int32_t inCount)
    {
        for (int32_t i = 1; i <= inCount; ++i) {
            VString action(inRequest);
            action.AppendString(VString("?index="));
            action.AppendLong(i);
            VString title;
            title.AppendLong(i);
            Plain(action, title);
        }
    }

    static VString Value(const VString& inRequest, const char* inValue)
    {
        VString action(inRequest);
        action.AppendString(VString("?value="));
        action.AppendString(VString(inValue));
        return action;
    }
    static VString Joined(const VString& inPrefix, const char* inName)
    {
        VString action(inPrefix);
        action.AppendString(VString(inName));
        return action;
    }

private:
    VTEActionItems& fItems;
};

bool Same(const VString& inText, const char* inName) { return inText.EqualToString(VString(inName), false); }

bool EndsWith(const VString& inText, const char* inName)
{
    const VString name(inName);
    const VIndex length = inText.GetLength(), nameLength = name.GetLength();
    if (nameLength > length)
        return false;
    VString tail;
    inText.GetSubString(length - nameLength + 1, nameLength, tail);
    return tail.EqualToString(name, false);
}

bool Contains(const VString& inText, const char* inName) { return inText.Find(VString(inName), 1, false) > 0; }

bool BeginsWith(const VString& inText, const char* inName) { return inText.BeginsWith(VString(inName), false); }

// The request without its last inCount characters.
VString Prefix(const VString& inRequest, VIndex inCount)
{
    VString prefix;
    if (inRequest.GetLength() > inCount)
        inRequest.GetSubString(1, inRequest.GetLength() - inCount, prefix);
    return prefix;
}

// The count of a dynamic list: the area's with a context, else the default.
int32_t DynamicCount(const VString& inRequest, saisierec* inContext, int32_t inDefault)
{
    return inContext != nullptr ? V8ZActionManager::GetDynamicActionNumberOfChildren(inRequest, inContext) : inDefault;
}

constexpr const char* kLineStyles[][2] = {
    {"none", "TE_TokenNone"},     {"solid", "TE_TokenSolid"},   {"dotted", "TE_TokenDotted"},
    {"dashed", "TE_TokenDashed"}, {"double", "TE_TokenDouble"}, {"semi-transparent", "TE_TokenSemiTransparent"},
    {"word", "TE_TokenWord"},
};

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

template <size_t N>
void ValueItems(ItemList& ioList, const VString& inRequest, const char* const (&inValues)[N][2])
{
    for (const auto& row : inValues)
        ioList.Doc(ItemList::Value(inRequest, row[0]), row[1]);
}

void ListStyleItems(ItemList& ioList, size_t inFirst, size_t inLast)
{
    const VString request("listStyleType");
    for (size_t i = inFirst; i <= inLast; ++i) {
        VString title;
        GetStyledAreaMenuItemName(uint32_t(222 + i), title);
        ioList.Plain(ItemList::Value(request, kListStyles[i]), title);
    }
}

constexpr const char* kFrontColors[] = {"#000000", "#AA753F", "#CC7A02", "#EF6B00", "#D81E05", "#BF30B5",
                                        "#6607A5", "#0051BA", "#0099B5", "#009E60", "#4BB51E", "#BAD80A",
                                        "#877530", "#66594C", "#777772", "#3F6075", "#66746B"};
constexpr const char* kBackColors[] = {"transparent", "#EDD3B5", "#FCBF49", "#FF993F", "#F9827F", "#E29ED6",
                                       "#B591D1",     "#A8CEE2", "#72D1DD", "#96D8AF", "#B5DF95", "#E0EA68",
                                       "#CFD1A5",     "#BAAA9E", "#C4C1BA", "#AFBCBF", "#A0AE9E"};

// A palette of 18 entries: 17 colours, then the colour dialog.
void Palette(VTEActionItems& ioItems, const VString& inRequest, const char* const (&inColors)[17],
             const char* inKeyPrefix, const char* inFirstValue)
{
    for (int32_t n = 0; n < 18; ++n) {
        VString action(inRequest);
        if (n == 17) {
            action.AppendString(VString("/showDialog"));
        } else {
            action.AppendString(VString("?value="));
            action.AppendString(VString(n == 0 && inFirstValue != nullptr ? inFirstValue : inColors[n]));
        }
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
    _PushActionItem(ioItems, VString(inAction != nullptr ? inAction : ""), inTitle, inIconURL, inBold);
}

void V8ZActionManager::_PushActionItem(VTEActionItems& ioItems, const VString& inAction, const VString& inTitle,
                                       const char* inIconURL, bool inBold)
{
    VTEActionItem item;
    item.fAction = inAction;
    item.fDisplayName = inTitle;
    item.fIconURL = VString(inIconURL != nullptr ? inIconURL : "");
    item.fBold = inBold;
    ioItems.push_back(std::move(item));
}

void V8ZActionManager::_GetActionColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems)
{
    Localize8ZString("Color", outTitle);
    if (Same(inAction, "textShadowColor")) {
        VString none;
        LocalizeStyledAreaString(VString("TE_TokenNone"), none);
        _PushActionItem(ioItems, ItemList::Value(inAction, "none"), none, nullptr, false);
    }
    const bool ownColour = Same(inAction, "textUnderlineColor") || Same(inAction, "textLinethroughColor");
    Palette(ioItems, inAction, kFrontColors, "FrontColor_", ownColour ? "currentColor" : nullptr);
}

void V8ZActionManager::_GetActionBackColorItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems)
{
    Localize8ZString("AppCommonBackgroundColor", outTitle);
    Palette(ioItems, inAction, kBackColors, "Color_", nullptr);
}

bool V8ZActionManager::GetActionItems(const VString& inAction, VString& outTitle, VTEActionItems& ioItems,
                                      saisierec* inContext, bool inGrouped)
{
    if (inAction.IsEmpty() || inAction.FindUniChar(u'?') > 0)
        return false;
    const stCompositeAction parsed(inAction);
    const VString& R = inAction;
    const VString& base = parsed.fBaseName;
    const bool plain = !parsed.fHasParameter;
    auto baseIs = [&](const char* inName) { return plain && Same(base, inName); };
    auto baseBegins = [&](const char* inName) { return plain && BeginsWith(base, inName); };
    auto docTitle = [&](const char* inKey) { LocalizeStyledAreaString(VString(inKey), outTitle); };
    auto appTitle = [&](const char* inKey) { Localize8ZString(inKey, outTitle); };
    ItemList list(ioItems);
    const bool image = parsed.fTarget == stCompositeAction::kTarget_Image;

    // Spelling, fonts and characters.
    if (Same(R, "spell")) {
        appTitle("SCChecking");
        for (int32_t i = 1; i <= 5; ++i) {
            VString action("spell/suggestion?index="), title;
            action.AppendLong(i);
            title.AppendLong(i);
            _PushActionItem(ioItems, action, title, "", i == 1);
        }
        list.Separator();
        list.App(VString("spell/learn"), "SCLearn");
        list.App(VString("spell/unLearn"), "SCUnLearn");
        list.App(VString("spell/ignore"), "SCIgnore");
        list.App(VString("spell/forgetIgnore"), "SCForgetIgnore");
        list.App(VString("spell/removeSubstitution"), "SCForgetSubstitution");
        list.Separator();
        list.App(VString("spell/enabled"), "SCChecking");
        list.App(VString("spell/grammarEnabled"), "SCEnableGrammarChecking");
        list.App(VString("spell/autoLanguageEnabled"), "SCAutoLanguage");
        list.App(VString("spell/autoCorrectionEnabled"), "SCAutoCorrection");
        list.App(VString("spell/autoSubstitutionsEnabled"), "SCTextSubstitution");
        list.App(VString("spell/visibleSubstitutions"), "SCShowTextSubstitution");
        list.App(VString("spell/autoDashSubstitutionsEnabled"), "SCDashSubstitution");
        list.App(VString("spell/autoQuoteSubstitutionsEnabled"), "SCQuoteSubstitution");
        list.App(VString("spell/showDialog"), "SCShowDialog");
        return true;
    }
    if (Same(R, "fontSize")) {
        appTitle("CommonSize");
        for (int n : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72}) {
            const std::string size = std::to_string(n);
            list.Plain(ItemList::Value(VString("fontSize"), (size + "pt").c_str()), VString(size.c_str()));
        }
        return true;
    }
    if (Same(R, "fontStyle")) {
        appTitle("CommonStyle");
        list.App(VString("fontBold"), "CommonBold");
        list.App(VString("fontItalic"), "CommonItalic");
        list.App(VString("fontUnderline"), "CommonUnderline");
        list.App(VString("fontLinethrough"), "AppCommonStrikethrough");
        return true;
    }
    if (Same(R, "color")) {
        _GetActionColorItems(R, outTitle, ioItems);
        return true;
    }
    if (EndsWith(R, "backgroundColor")) {
        if (!baseIs("backgroundColor"))
            return false;
        _GetActionBackColorItems(R, outTitle, ioItems);
        return true;
    }
    if (Same(R, "fontStyleWrite")) {
        appTitle("CommonStyle");
        list.App(VString("fontBold"), "CommonBold");
        list.App(VString("fontItalic"), "CommonItalic");
        list.App(VString("textUnderline"), "CommonUnderline");
        list.App(VString("textLinethrough"), "AppCommonStrikethrough");
        list.Doc(VString("fontSuperscript"), "TE_TokenSuperscript");
        list.Doc(VString("fontSubscript"), "TE_TokenSubscript");
        list.Doc(VString("textShadow"), "TE_Shadow");
        return true;
    }
    if (Same(R, "textUnderlineStyle") || Same(R, "textLinethroughStyle")) {
        docTitle("CommonStyle");
        ValueItems(list, R, kLineStyles);
        return true;
    }
    if (Same(R, "textUnderlineColor")) {
        _GetActionColorItems(R, outTitle, ioItems);
        return true;
    }
    if (Same(R, "textUnderline")) {
        docTitle("CommonUnderline");
        ValueItems(list, VString("textUnderlineStyle"), kLineStyles);
        list.Doc(VString("textUnderlineColor"), "Color");
        return true;
    }
    if (Same(R, "textLinethroughColor")) {
        _GetActionColorItems(R, outTitle, ioItems);
        return true;
    }
    if (Same(R, "textLinethrough")) {
        docTitle("AppCommonStrikethrough");
        ValueItems(list, VString("textLinethroughStyle"), kLineStyles);
        list.Doc(VString("textLinethroughColor"), "Color");
        return true;
    }
    if (Same(R, "textShadowColor")) {
        _GetActionColorItems(R, outTitle, ioItems);
        return true;
    }
    if (Same(R, "textShadowOffset")) {
        docTitle("TE_Offset");
        for (const char* n : {"0.1", "0.5", "1", "2", "3", "4", "5"})
            list.Plain(ItemList::Value(R, (std::string(n) + "pt").c_str()), VString(n));
        return true;
    }
    if (Same(R, "textShadow")) {
        docTitle("TE_Shadow");
        VString dropped;
        _GetActionColorItems(VString("textShadowColor"), dropped, ioItems);
        list.Doc(VString("textShadowOffset"), "TE_Offset");
        return true;
    }
    if (Same(R, "textTransform")) {
        docTitle("TE_TextTransform");
        for (const auto& row :
             {std::pair{"none", "TE_TokenNone"}, std::pair{"capitalize", "TE_TokenCapitalize"},
              std::pair{"lowercase", "TE_TokenLowercase"}, std::pair{"uppercase", "TE_TokenUppercase"},
              std::pair{"small-uppercase", "TE_TokenSmallUppercase"}})
            list.Doc(ItemList::Value(R, row.first), row.second);
        return true;
    }

    // View.
    if (Same(R, "dpi")) {
        docTitle("TE_DPI");
        list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        list.Plain(ItemList::Value(R, "72"), VString("72"));
        list.Plain(ItemList::Value(R, "96"), VString("96"));
        return true;
    }
    if (Same(R, "zoom")) {
        docTitle("TE_Zoom");
        for (int n : {25, 50, 75, 100, 125, 150, 175, 200, 300, 400}) {
            const std::string percent = std::to_string(n) + "%";
            list.Plain(ItemList::Value(R, percent.c_str()), VString(percent.c_str()));
        }
        return true;
    }
    if (Same(R, "pageMode")) {
        docTitle("TE_PageViewMode");
        list.Doc(ItemList::Value(R, "embedded"), "TE_TokenWeb");
        list.Doc(ItemList::Value(R, "page"), "TE_TokenPage");
        list.Doc(ItemList::Value(R, "draft"), "TE_TokenDraft");
        return true;
    }

    // Page and columns.
    if (EndsWith(R, "pageSize")) {
        docTitle("TE_PageSize");
        list.Indexes(R, DynamicCount(R, inContext, 30));
        return true;
    }
    if (EndsWith(R, "pageOrientation")) {
        if (!baseIs("pageOrientation"))
            return false;
        docTitle("TE_PageOrientation");
        list.Doc(ItemList::Value(R, "portrait"), "TE_Portrait");
        list.Doc(ItemList::Value(R, "landscape"), "TE_Landscape");
        return true;
    }
    if (EndsWith(R, "columns")) {
        if (!baseIs("columns"))
            return false;
        docTitle("TE_Columns");
        VString prefix(R);
        prefix.ExchangeAll(VString("columns"), VString(), false);
        list.Doc(ItemList::Joined(prefix, "columnCount"), "TE_ColumnCount");
        list.Doc(ItemList::Joined(prefix, "columnSpacing"), "TE_ColumnSpacing");
        list.Doc(ItemList::Joined(prefix, "columnRuleStyle"), "TE_ColumnRuleStyle");
        list.Doc(ItemList::Joined(prefix, "columnRuleColor"), "TE_ColumnRuleColor");
        list.Doc(ItemList::Joined(prefix, "columnRuleWidth"), "TE_ColumnRuleWidth");
        return true;
    }
    if (EndsWith(R, "columnCount")) {
        if (!baseIs("columnCount"))
            return false;
        docTitle("TE_ColumnCount");
        for (int n = 1; n <= 10; ++n) {
            const std::string count = std::to_string(n);
            list.Plain(ItemList::Value(R, count.c_str()), VString(count.c_str()));
        }
        return true;
    }
    if (EndsWith(R, "columnSpacing")) {
        if (!baseIs("columnSpacing"))
            return false;
        docTitle("TE_ColumnSpacing");
        list.Length(R, "0pt", "0");
        list.Lengths(R, {"12pt", "0.5in", "1in", "1.5in"});
        list.Separator();
        list.Lengths(R, {"1cm", "2cm", "3cm"});
        return true;
    }
    if (EndsWith(R, "columnRuleStyle")) {
        if (!baseIs("columnRuleStyle"))
            return false;
        docTitle("TE_ColumnRuleStyle");
        ValueItems(list, R, kBoxLineStyles);
        return true;
    }
    if (EndsWith(R, "columnRuleColor")) {
        if (!baseIs("columnRuleColor"))
            return false;
        _GetActionColorItems(R, outTitle, ioItems);
        docTitle("TE_ColumnRuleColor");
        return true;
    }
    if (EndsWith(R, "columnRuleWidth")) {
        if (!baseIs("columnRuleWidth"))
            return false;
        docTitle("TE_ColumnRuleWidth");
        list.Lengths(R, {"1pt", "2pt", "2.5pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
        list.Separator();
        list.Lengths(R, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
        return true;
    }
    if (EndsWith(R, "userUnit")) {
        docTitle("TE_MeasurementUnit");
        const VString unit("userUnit");
        list.Plain(ItemList::Value(unit, "cm"), VString("cm"));
        list.Plain(ItemList::Value(unit, "mm"), VString("mm"));
        list.Plain(ItemList::Value(unit, "pt"), VString("pt"));
        list.Doc(ItemList::Value(unit, "in"), "TE_TokenInches");
        return true;
    }

    // Bookmarks, view, document, sections, headers and footers.
    if (Same(R, "bookmark")) {
        docTitle("TE_Bookmarks");
        list.Indexes(VString("bookmark"), DynamicCount(R, inContext, 20));
        return true;
    }
    if (Same(R, "view")) {
        docTitle("TE_View");
        for (const auto& row :
             {std::pair{"pageMode", "TE_PageViewMode"}, std::pair{"dpi", "TE_DPI"}, std::pair{"zoom", "TE_Zoom"},
              std::pair{"visiblePageFrames", "TE_ShowPageFrames"}, std::pair{"visibleHeaders", "TE_ShowHeaders"},
              std::pair{"visibleFooters", "TE_ShowFooters"}, std::pair{"htmlWYSIWIGEnabled", "TE_HtmlWYSIWYG"},
              std::pair{"visibleBackground", "TE_ShowBackground"},
              std::pair{"visibleHiddenChars", "TE_ShowHiddenChars"},
              std::pair{"visibleHorizontalRuler", "TE_ShowRulerHor"},
              std::pair{"visibleVerticalRuler", "TE_ShowRulerVert"}, std::pair{"userUnit", "TE_MeasurementUnit"}})
            list.Doc(VString(row.first), row.second);
        return true;
    }
    auto boxMenu = [&](const char* inPrefix) {
        list.Doc(ItemList::Joined(VString(inPrefix), "margin"), "TE_Margin");
        list.Doc(ItemList::Joined(VString(inPrefix), "background"), "TE_Background");
        list.Doc(ItemList::Joined(VString(inPrefix), "borders"), "TE_Border");
    };
    if (Same(R, "doc")) {
        docTitle("TE_DocumentProperties");
        boxMenu("doc/");
        return true;
    }
    if (Same(R, "section")) {
        docTitle("TE_Section");
        list.Doc(VString("section/name/showDialog"), "TE_Rename");
        list.Doc(VString("section/reset"), "TE_ResetDefault");
        list.Doc(VString("section/pageSize"), "TE_PageSize");
        list.Doc(VString("section/pageOrientation"), "TE_PageOrientation");
        list.Doc(VString("section/differentFirstPage"), "TE_FirstPageDifferent");
        list.Doc(VString("section/differentLeftRightPages"), "TE_LeftRightPagesDifferent");
        list.Doc(VString("section/columns"), "TE_Columns");
        list.Separator();
        boxMenu("section/");
        return true;
    }
    if (Same(R, "header")) {
        docTitle("TE_Header");
        list.Doc(VString("header/remove"), "TE_RemoveHeader");
        boxMenu("header/");
        return true;
    }
    if (Same(R, "footer")) {
        docTitle("TE_Footer");
        list.Doc(VString("footer/remove"), "TE_RemoveFooter");
        list.Separator();
        boxMenu("footer/");
        return true;
    }
    if (Same(R, "pBorders")) {
        docTitle("TE_Border");
        list.Doc(VString("borderStyle"), "TE_BorderStyle");
        list.Doc(VString("borderWidth"), "TE_Width");
        list.Doc(VString("borderColor"), "Color");
        list.Doc(VString("borderRadius"), "TE_Radius");
        list.Doc(VString("padding"), "TE_Padding");
        list.Doc(VString("borderCollapse"), "TE_CollapseBorders");
        list.Doc(VString("outside/borders"), "TE_OutsideOnly");
        list.Doc(VString("inside/borders"), "TE_InsideOnly");
        return true;
    }
    if (Same(R, "paragraph")) {
        docTitle("TE_ParagraphProperties");
        list.Doc(VString("styleSheets"), "TE_StyleSheet");
        list.Doc(VString("merge"), "TE_Merge");
        list.Doc(VString("split"), "TE_UnMerge");
        list.Separator();
        for (const auto& row : {std::pair{"textAlign", "TE_TextAlign"}, std::pair{"lineHeight", "TE_LineHeight"},
                                std::pair{"textIndent", "TE_TextIndent"}, std::pair{"direction", "TE_Direction"},
                                std::pair{"listStyleTypeU", "TE_UList"}, std::pair{"listStyleTypeO", "TE_OList"},
                                std::pair{"verticalAlign", "TE_VAlign"},
                                std::pair{"avoidPageBreakInsideEnabled", "TE_AvoidPageBreakInside"},
                                std::pair{"widowAndOrphanControlEnabled", "TE_WidowAndOrphanControl"}})
            list.Doc(VString(row.first), row.second);
        list.Separator();
        for (const auto& row : {std::pair{"width", "TE_Width"}, std::pair{"minWidth", "TE_MinWidth"},
                                std::pair{"minHeight", "TE_MinHeight"}, std::pair{"margin", "TE_Margin"},
                                std::pair{"background", "TE_Background"}, std::pair{"pBorders", "TE_Border"}})
            list.Doc(VString(row.first), row.second);
        return true;
    }

    // Pictures and anchoring.
    auto anchorLayouts = [&] {
        list.Doc(ItemList::Value(VString("anchorLayout"), "inline"), "TE_TokenInline");
        list.Doc(ItemList::Value(VString("anchorLayout"), "front"), "TE_TokenFront");
        list.Doc(ItemList::Value(VString("anchorLayout"), "behind"), "TE_TokenBehind");
    };
    if (Same(R, "image")) {
        docTitle("TE_ImageProperties");
        for (const auto& row :
             {std::pair{"image/styleSheets", "TE_StyleSheet"}, std::pair{"image/verticalAlign", "TE_VAlign"},
              std::pair{"image/width", "TE_Width"}, std::pair{"image/height", "TE_Height"},
              std::pair{"image/margin", "TE_Margin"}, std::pair{"image/background", "TE_Background"},
              std::pair{"image/borders", "TE_Border"}, std::pair{"anchorLayout2", "TE_AnchorLayout"}})
            list.Doc(VString(row.first), row.second);
        return true;
    }
    if (Same(R, "anchorLayout2")) {
        docTitle("TE_AnchorLayout");
        anchorLayouts();
        for (const auto& row :
             {std::pair{"moveToFront", "TE_MoveToFront"}, std::pair{"moveToBack", "TE_MoveToBack"},
              std::pair{"anchorHorizontalAlign", "TE_AnchorAlignH"},
              std::pair{"anchorVerticalAlign", "TE_AnchorAlignV"}, std::pair{"anchorOrigin", "TE_AnchorOrigin"},
              std::pair{"anchorSection", "TE_AnchorSection"}, std::pair{"anchorPage", "TE_AnchorPage"}})
            list.Doc(VString(row.first), row.second);
        return true;
    }
    if (Same(R, "anchorHorizontalAlign")) {
        docTitle("TE_AnchorAlignH");
        list.Doc(ItemList::Value(R, "left"), "TE_TokenLeft");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "right"), "TE_TokenRight");
        return true;
    }
    if (Same(R, "anchorVerticalAlign")) {
        docTitle("TE_AnchorAlignV");
        list.Doc(ItemList::Value(R, "top"), "TE_TokenTop");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "bottom"), "TE_TokenBottom");
        return true;
    }
    if (Same(R, "anchorOrigin")) {
        docTitle("TE_AnchorOrigin");
        list.Doc(ItemList::Value(R, "paper-box"), "TE_TokenPaperBox");
        list.Doc(ItemList::Value(R, "header-box"), "TE_TokenHeaderBox");
        list.Doc(ItemList::Value(R, "footer-box"), "TE_TokenFooterBox");
        return true;
    }
    if (Same(R, "anchorSection")) {
        docTitle("TE_AnchorSection");
        list.Doc(ItemList::Value(R, "all"), "TE_TokenAll");
        list.Doc(ItemList::Value(R, "current"), "TE_TokenCurrent");
        return true;
    }
    if (Same(R, "anchorPage")) {
        docTitle("TE_AnchorPage");
        list.Doc(ItemList::Value(R, "all"), "TE_TokenAll");
        list.Doc(ItemList::Value(R, "current"), "TE_TokenCurrent");
        list.Doc(ItemList::Value(R, "currentSubSection"), "TE_TokenCurrentSubSection");
        return true;
    }
    if (Same(R, "anchorLayout")) {
        docTitle("TE_AnchorLayout");
        anchorLayouts();
        return true;
    }

    // Sizes, margins and padding.
    if ((EndsWith(R, "width") && !EndsWith(R, "borderWidth")) ||
        (EndsWith(R, "height") && !EndsWith(R, "lineHeight"))) {
        const bool minimum = baseIs("minWidth") || baseIs("minHeight");
        if (!baseIs("width") && !baseIs("height") && !minimum)
            return false;
        docTitle(baseIs("width")      ? "TE_Width"
                 : baseIs("height")   ? "TE_Height"
                 : baseIs("minWidth") ? "TE_MinWidth"
                                      : "TE_MinHeight");
        if (minimum)
            list.Length(R, "0cm", "0");
        else
            list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        if (image) {
            list.Lengths(R, {"1cm", "2cm", "3cm", "4cm", "5cm", "10cm"});
            list.Separator();
            list.Lengths(R, {"0.5in", "1in", "2in", "3in", "4in", "5in"});
        } else {
            list.Lengths(R, {"5cm", "10cm", "15cm", "20cm", "30cm", "40cm", "50cm"});
            list.Separator();
            list.Lengths(R, {"2in", "3in", "4in", "5in", "10in", "15in", "20in"});
        }
        return true;
    }
    auto spacing = [&] {
        list.Length(R, "0cm", "0");
        list.Lengths(R, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm", "3cm", "3.5cm"});
        list.Separator();
        list.Lengths(R, {"1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in", "1.5in"});
    };
    if (Contains(R, "margin")) {
        if (!baseBegins("margin"))
            return false;
        docTitle("TE_Margin");
        spacing();
        return true;
    }
    if (Contains(R, "padding")) {
        if (!baseBegins("padding"))
            return false;
        docTitle("TE_Padding");
        spacing();
        return true;
    }

    // Backgrounds.
    auto boxes = [&](bool inWithPaper) {
        if (inWithPaper)
            list.Doc(ItemList::Value(R, "paper-box"), "TE_TokenPaperBox");
        list.Doc(ItemList::Value(R, "border-box"), "TE_TokenBorderBox");
        list.Doc(ItemList::Value(R, "padding-box"), "TE_TokenPaddingBox");
        list.Doc(ItemList::Value(R, "content-box"), "TE_TokenContentBox");
    };
    auto backgroundSizes = [&] {
        list.Separator();
        for (const char* percent : {"10%", "25%", "50%", "100%"})
            list.Plain(ItemList::Value(R, percent), VString(percent));
        list.Separator();
        list.Lengths(R, {"1cm", "2cm", "3cm", "4cm", "5cm", "10cm"});
        list.Separator();
        list.Lengths(R, {"1in", "2in", "3in", "4in", "5in"});
    };
    const bool paper =
        parsed.fTarget == stCompositeAction::kTarget_Doc || parsed.fTarget == stCompositeAction::kTarget_Section;
    if (EndsWith(R, "backgroundPositionH")) {
        if (!baseIs("backgroundPositionH"))
            return false;
        docTitle("TE_HAlign");
        list.Doc(ItemList::Value(R, "left"), "TE_TokenLeft");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "right"), "TE_TokenRight");
        return true;
    }
    if (EndsWith(R, "backgroundPositionV")) {
        if (!baseIs("backgroundPositionV"))
            return false;
        docTitle("TE_VAlign");
        list.Doc(ItemList::Value(R, "top"), "TE_TokenTop");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "bottom"), "TE_TokenBottom");
        return true;
    }
    if (EndsWith(R, "backgroundRepeat")) {
        if (!baseIs("backgroundRepeat"))
            return false;
        docTitle("TE_Repeat");
        list.Doc(ItemList::Value(R, "repeat"), "TE_TokenRepeat");
        list.Doc(ItemList::Value(R, "repeat-x"), "TE_TokenRepeatX");
        list.Doc(ItemList::Value(R, "repeat-y"), "TE_TokenRepeatY");
        list.Doc(ItemList::Value(R, "no-repeat"), "TE_TokenNoRepeat");
        return true;
    }
    if (EndsWith(R, "backgroundClip")) {
        if (!baseIs("backgroundClip"))
            return false;
        docTitle("TE_Clipping");
        boxes(paper);
        return true;
    }
    if (EndsWith(R, "backgroundOrigin")) {
        if (!baseIs("backgroundOrigin"))
            return false;
        docTitle("TE_Origin");
        boxes(paper);
        return true;
    }
    if (EndsWith(R, "backgroundSizeH")) {
        if (!baseIs("backgroundSizeH"))
            return false;
        docTitle("TE_Width");
        list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        list.Doc(ItemList::Value(R, "cover"), "TE_TokenCover");
        list.Doc(ItemList::Value(R, "contain"), "TE_TokenContain");
        backgroundSizes();
        return true;
    }
    if (EndsWith(R, "backgroundSizeV")) {
        if (!baseIs("backgroundSizeV"))
            return false;
        docTitle("TE_Height");
        list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        backgroundSizes();
        return true;
    }
    if (EndsWith(R, "background")) {
        if (!baseIs("background"))
            return false;
        docTitle("TE_Background");
        const VString prefix = Prefix(R, 10);
        list.Doc(prefix.IsEmpty() ? VString("paragraph/backgroundColor") : ItemList::Joined(prefix, "backgroundColor"),
                 "AppCommonBackgroundColor");
        list.Doc(ItemList::Joined(prefix, "backgroundClip"), "TE_Clipping");
        list.Doc(ItemList::Joined(prefix, "backgroundImage/showDialog"), "TE_Image");
        list.Doc(ItemList::Joined(prefix, "backgroundImage?value=none"), "TE_ClearImage");
        for (const auto& row :
             {std::pair{"backgroundPositionH", "TE_HAlign"}, std::pair{"backgroundPositionV", "TE_VAlign"},
              std::pair{"backgroundSizeH", "TE_Width"}, std::pair{"backgroundSizeV", "TE_Height"},
              std::pair{"backgroundRepeat", "TE_Repeat"}, std::pair{"backgroundOrigin", "TE_Origin"}})
            list.Doc(ItemList::Joined(prefix, row.first), row.second);
        return true;
    }

    // Borders.
    if (Contains(R, "borderStyle")) {
        if (!baseBegins("borderStyle"))
            return false;
        docTitle("TE_BorderStyle");
        ValueItems(list, R, kBoxLineStyles);
        return true;
    }
    if (Contains(R, "borderColor")) {
        if (!baseBegins("borderColor"))
            return false;
        _GetActionColorItems(R, outTitle, ioItems);
        return true;
    }
    if (Contains(R, "borderWidth")) {
        if (!baseBegins("borderWidth"))
            return false;
        docTitle("TE_Width");
        list.Lengths(R, {"1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
        list.Separator();
        list.Lengths(R, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
        return true;
    }
    if (EndsWith(R, "borderRadius")) {
        if (!baseIs("borderRadius"))
            return false;
        docTitle("TE_Radius");
        list.Lengths(R, {"0pt", "1pt", "2pt", "4pt", "6pt", "12pt", "0.5in", "1in"});
        list.Separator();
        list.Lengths(R, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm"});
        return true;
    }
    if (EndsWith(R, "borders")) {
        if (!baseIs("borders"))
            return false;
        docTitle("TE_Border");
        const VString prefix = Prefix(R, 7);
        const bool sided = parsed.fSide != stCompositeAction::kSide_None;
        list.Doc(ItemList::Joined(prefix, "borderStyle"), "TE_BorderStyle");
        list.Doc(ItemList::Joined(prefix, "borderWidth"), "TE_Width");
        list.Doc(ItemList::Joined(prefix, "borderColor"), "Color");
        if (!sided)
            list.Doc(ItemList::Joined(prefix, "borderRadius"), "TE_Radius");
        list.Doc(ItemList::Joined(prefix, "padding"), "TE_Padding");
        if (!sided && (parsed.fTarget == stCompositeAction::kTarget_None ||
                       parsed.fTarget == stCompositeAction::kTarget_Paragraph))
            list.Doc(VString("borderCollapse"), "TE_CollapseBorders");
        return true;
    }

    // Paragraphs and lists.
    if (Same(R, "direction")) {
        docTitle("TE_Direction");
        list.Doc(ItemList::Value(R, "ltr"), "TE_TokenLeftToRight");
        list.Doc(ItemList::Value(R, "rtl"), "TE_TokenRightToLeft");
        return true;
    }
    if (Same(R, "textAlign")) {
        docTitle("TE_TextAlign");
        list.Doc(ItemList::Value(R, "initial"), "TE_TokenAuto");
        list.Doc(ItemList::Value(R, "left"), "TE_TokenLeft");
        list.Doc(ItemList::Value(R, "right"), "TE_TokenRight");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "justify"), "TE_TokenJustified");
        return true;
    }
    if (Same(R, "lineHeight")) {
        docTitle("TE_LineHeight");
        for (int n : {100, 110, 115, 120, 125, 150, 200, 300, 400}) {
            const std::string percent = std::to_string(n) + "%";
            list.Plain(ItemList::Value(R, percent.c_str()), VString(percent.c_str()));
        }
        return true;
    }
    const VString listStyle("listStyleType");
    if (Same(R, "listStyleTypeU")) {
        docTitle("TE_UList");
        list.Doc(ItemList::Value(listStyle, "none"), "TE_TokenNone");
        ListStyleItems(list, 0, 5);
        list.Doc(VString("listStyleImage/showDialog"), "TE_Image");
        return true;
    }
    if (Same(R, "listStyleTypeO")) {
        docTitle("TE_OList");
        list.Doc(ItemList::Value(listStyle, "none"), "TE_TokenNone");
        ListStyleItems(list, 6, 19);
        list.Doc(VString("listStartNumber"), "TE_StartNumber");
        return true;
    }
    if (Same(R, "listStartNumber")) {
        docTitle("TE_StartNumber");
        list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        for (const char* n : {"1", "10", "100", "1000"})
            list.Plain(ItemList::Value(R, n), VString(n));
        return true;
    }
    if (Same(R, "listStyleType")) {
        docTitle("TE_List");
        if (inGrouped) {
            list.Doc(VString("listStyleTypeU"), "TE_UList");
            list.Doc(VString("listStyleTypeO"), "TE_OList");
        } else {
            list.Doc(ItemList::Value(listStyle, "none"), "TE_TokenNone");
            ListStyleItems(list, 0, 19);
        }
        return true;
    }
    if (Same(R, "textIndent")) {
        docTitle("TE_TextIndent");
        list.Length(R, "0cm", "0");
        list.Lengths(R, {"0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm"});
        list.Separator();
        list.Lengths(R, {"-0.5cm", "-1cm", "-1.25cm", "-1.5cm", "-2cm", "-2.5cm"});
        list.Separator();
        list.Lengths(R, {"12pt", "0.5in", "1in", "1.5in"});
        list.Separator();
        list.Lengths(R, {"-12pt", "-0.5in", "-1in", "-1.5in"});
        return true;
    }

    // Vertical alignment and style sheets.
    if (EndsWith(R, "verticalAlign")) {
        if (!baseIs("verticalAlign"))
            return false;
        docTitle("TE_VAlign");
        if (image) {
            list.Doc(ItemList::Value(R, "baseline"), "TE_TokenBaseline");
            list.Doc(ItemList::Value(R, "super"), "TE_TokenSuperscript");
            list.Doc(ItemList::Value(R, "sub"), "TE_TokenSubscript");
        }
        list.Doc(ItemList::Value(R, "top"), "TE_TokenTop");
        list.Doc(ItemList::Value(R, "center"), "TE_TokenCenter");
        list.Doc(ItemList::Value(R, "bottom"), "TE_TokenBottom");
        return true;
    }
    if (EndsWith(R, "deleteStyleSheet")) {
        if (!baseIs("deleteStyleSheet"))
            return false;
        docTitle("TE_DeleteStyleSheet");
        list.Indexes(R, DynamicCount(R, inContext, 20));
        return true;
    }
    if (Same(R, "newLineStyleSheet")) {
        docTitle("TE_NewParaStyle");
        list.Doc(ItemList::Value(R, "auto"), "TE_TokenAuto");
        list.Separator();
        list.Indexes(R, DynamicCount(R, inContext, 20));
        return true;
    }
    if (EndsWith(R, "styleSheet")) {
        if (!baseIs("styleSheet"))
            return false;
        docTitle("TE_CurrentStyleSheet");
        list.Indexes(R, DynamicCount(R, inContext, 20));
        return true;
    }
    if (EndsWith(R, "styleSheets")) {
        if (!baseIs("styleSheets"))
            return false;
        docTitle("TE_StyleSheet");
        const VString prefix = Prefix(R, 11);
        list.Doc(ItemList::Joined(prefix, "styleSheet"), "TE_CurrentStyleSheet");
        list.Doc(ItemList::Joined(prefix, "styleSheet/showDialog"), "TE_NewStyleSheet");
        list.Doc(ItemList::Joined(prefix, "updateStyleSheet"), "TE_UpdateStyleSheet");
        list.Doc(ItemList::Joined(prefix, "deleteStyleSheet"), "TE_DeleteStyleSheet");
        if (parsed.fTarget == stCompositeAction::kTarget_None || parsed.fTarget == stCompositeAction::kTarget_Paragraph)
            list.Doc(VString("newLineStyleSheet"), "TE_NewParaStyle");
        return true;
    }

    // The pages of the form the list shows in.
    if (Same(R, "gotoPage")) {
        if (inContext == nullptr)
            return false;
        const auto* form = dynamic_cast<const IActionEntry*>(inContext);
        const int32_t pages = form != nullptr ? form->GetActionPageCount() : 0;
        const size_t before = ioItems.size();
        for (int32_t i = 1; i <= pages; ++i) {
            VString action("gotoPage?value="), title;
            action.AppendLong(i);
            title.AppendLong(i);
            list.Plain(action, title);
        }
        return ioItems.size() > before;
    }
    return false;
}

}   // namespace ovak
