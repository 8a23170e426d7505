// Titles of standard actions as users read them, and the actions a
// developer may choose for a kind of object (see V8ZActionManager.h).
//
// The titles are not stored here: each action maps to a localization key
// that the application's strings (or, for the styled-document keys
// beginning with "TE_", the same strings with the key itself as the last
// resort) turn into text. Four tables, filled together on first need,
// map the styled-text and styled-document action names and parameter
// values to their keys; the actions of forms, editing and the application
// have fixed keys.
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "forms/actions/detail/StdActionURL.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/actions/detail/VStyledAreaActions.h"
#include "platform/text/VDocProperty.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Names compare without regard to case: the tables are keyed by the
// lower-case text.
std::string Folded(const VString& inText)
{
    std::string text = inText.ToStdString();
    // Folding goes byte by byte; the cast to unsigned char is needed because std::tolower is
    // undefined for negative values other than EOF.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Folded(const char* inText) { return Folded(VString(inText)); }

using KeyTable = std::map<std::string, std::string>;

// FillTables uses fTE and fDC as the marks that their halves are filled, so a value table must be
// filled together with its action table.
struct DisplayNameTables {
    KeyTable fTE;         // styled text of text areas
    KeyTable fTEValues;   // parameter values, text areas
    KeyTable fDC;         // the styled-document area
    KeyTable fDCValues;   // parameter values, styled-document area
};

// Filled by the first lookup that gets past the fixed names, under the
// manager's mutex; never emptied.
DisplayNameTables sTables;

// These rows are compared with the name left after any target, side and parameter are removed, so
// "gotoPage?value=3" takes the "gotoPage" row. A key need not follow from its action: "design",
// "userMode" and "openForwardURL" use differently named ones, which is why each pair is spelled
// out.
constexpr const char* kFixedKeys[][2] = {
    {"cancel", "PL_cancel"},
    {"accept", "PL_accept"},
    {"nextRecord", "PL_nextRecord"},
    {"previousRecord", "PL_previousRecord"},
    {"firstRecord", "PL_firstRecord"},
    {"lastRecord", "PL_lastRecord"},
    {"deleteRecord", "PL_deleteRecord"},
    {"nextPage", "PL_nextPage"},
    {"previousPage", "PL_previousPage"},
    {"firstPage", "PL_firstPage"},
    {"lastPage", "PL_lastPage"},
    {"editSubrecord", "PL_editSubrecord"},
    {"displaySubrecord", "PL_displaySubrecord"},
    {"deleteSubrecord", "PL_deleteSubrecord"},
    {"addSubrecord", "PL_addSubrecord"},
    {"gotoPage", "PL_gotoPage"},
    {"automaticSplitter", "PL_automaticSplitter"},
    {"undo", "PL_undo"},
    {"redo", "PL_redo"},
    {"cut", "PL_cut"},
    {"copy", "PL_copy"},
    {"paste", "PL_paste"},
    {"clear", "PL_clear"},
    {"selectAll", "PL_selectAll"},
    {"showClipboard", "PL_showClipboard"},
    {"design", "PL_returnToDesignMode"},
    {"databaseSettings", "PL_databaseSettings"},
    {"userMode", "PL_user"},
    {"application", "PL_application"},
    {"quit", "PL_quit"},
    {"duplicate", "PL_duplicate"},
    {"msc", "PL_MSC"},
    {"openBackURL", "PL_openBackURL"},
    {"openForwardURL", "PL_openNextURL"},
    {"refreshCurrentURL", "PL_refreshCurrentURL"},
    {"stopLoadingURL", "PL_stopLoadingURL"},
};

// Rows hold whole action texts, slashes included, because GetLocalizedActionName tries the whole
// text before its parts. "color" and "color/showDialog" can thus have different titles. Keys
// beginning with "TE_" are localized through the styled-area lookup, the others through the
// application's strings.
constexpr const char* kTEKeys[][2] = {
    {"fontSize", "CommonSize"},
    {"fontStyle", "CommonStyle"},
    {"color", "Color"},
    {"color/showDialog", "TE_ColorDialog"},
    {"backgroundColor", "AppCommonBackgroundColor"},
    {"backgroundColor/showDialog", "TE_BackColorDialog"},
    {"spell", "SCChecking"},
    {"fontItalic", "CommonItalic"},
    {"fontBold", "CommonBold"},
    {"fontUnderline", "CommonUnderline"},
    {"fontLinethrough", "AppCommonStrikethrough"},
    {"font/showDialog", "CommonShowFontDialog"},
    {"visibleReferences", "TE_ShowReferences"},
    {"computeExpressions", "TE_SetDirtyRefs"},
    {"freezeExpressions", "TE_FreezeRefs"},
    {"spell/enabled", "SCChecking"},
    {"spell/grammarEnabled", "SCEnableGrammarChecking"},
    {"spell/autoCorrectionEnabled", "SCAutoCorrection"},
    {"spell/autoSubstitutionsEnabled", "SCTextSubstitution"},
    {"spell/visibleSubstitutions", "SCShowTextSubstitution"},
    {"spell/removeSubstitution", "SCForgetSubstitution"},
    {"spell/autoDashSubstitutionsEnabled", "SCDashSubstitution"},
    {"spell/autoQuoteSubstitutionsEnabled", "SCQuoteSubstitution"},
    {"spell/learn", "SCLearn"},
    {"spell/unLearn", "SCUnLearn"},
    {"spell/ignore", "SCIgnore"},
    {"spell/forgetIgnore", "SCForgetIgnore"},
    {"spell/autoLanguageEnabled", "SCAutoLanguage"},
    {"spell/showDialog", "SCShowDialog"},
};

// The styled-document area's action names, in their order.
constexpr const char* kDCNames[] = {
    "fontStyleWrite",
    "textUnderlineStyle",
    "textUnderlineColor",
    "textUnderlineColor/showDialog",
    "textUnderline",
    "textLinethroughStyle",
    "textLinethroughColor",
    "textLinethroughColor/showDialog",
    "textLinethrough",
    "textShadowColor",
    "textShadowColor/showDialog",
    "textShadowOffset",
    "textShadow",
    "textTransform",
    "dpi",
    "zoom",
    "pageMode",
    "pageSize",
    "pageOrientation",
    "columnCount",
    "columnSpacing",
    "columnRuleStyle",
    "columnRuleColor",
    "columnRuleWidth",
    "insertColumnBreak",
    "print",
    "userUnit",
    "bookmark",
    "width",
    "height",
    "minWidth",
    "minHeight",
    "margin",
    "marginLeft",
    "marginRight",
    "marginTop",
    "marginBottom",
    "marginLeftRight",
    "marginTopBottom",
    "padding",
    "paddingLeft",
    "paddingRight",
    "paddingTop",
    "paddingBottom",
    "paddingLeftRight",
    "paddingTopBottom",
    "backgroundImage/showDialog",
    "backgroundPositionH",
    "backgroundPositionV",
    "backgroundRepeat",
    "backgroundClip",
    "backgroundOrigin",
    "backgroundSizeH",
    "backgroundSizeV",
    "background",
    "borderStyle",
    "borderStyleLeft",
    "borderStyleRight",
    "borderStyleTop",
    "borderStyleBottom",
    "borderStyleLeftRight",
    "borderStyleTopBottom",
    "borderColor",
    "borderColorLeft",
    "borderColorRight",
    "borderColorTop",
    "borderColorBottom",
    "borderColorLeftRight",
    "borderColorTopBottom",
    "borderColor/showDialog",
    "borderColorLeft/showDialog",
    "borderColorRight/showDialog",
    "borderColorTop/showDialog",
    "borderColorBottom/showDialog",
    "borderColorLeftRight/showDialog",
    "borderColorTopBottom/showDialog",
    "borderWidth",
    "borderWidthLeft",
    "borderWidthRight",
    "borderWidthTop",
    "borderWidthBottom",
    "borderWidthLeftRight",
    "borderWidthTopBottom",
    "borderRadius",
    "borders",
    "border",
    "inside",
    "outside",
    "direction",
    "textAlign",
    "lineHeight",
    "listStyleType",
    "listStartNumber",
    "listStyleImage/showDialog",
    "textIndent",
    "styleSheet",
    "styleSheet/showDialog",
    "updateStyleSheet",
    "deleteStyleSheet",
    "newLineStyleSheet",
    "styleSheets",
    "verticalAlign",
    "paragraph",
    "image",
    "doc",
    "section/reset",
    "section",
    "header",
    "footer",
    "anchorLayout",
    "moveToFront",
    "moveToBack",
    "anchorHorizontalAlign",
    "anchorVerticalAlign",
    "anchorOrigin",
    "anchorSection",
    "anchorPage",
    "fontSuperscript",
    "fontSubscript",
    "insertImage",
    "insertPageBreak",
    "insertSectionBreak",
    "insertRowAbove",
    "insertRowBelow",
    "insertColumnToTheLeft",
    "insertColumnToTheRight",
    "deleteRows",
    "deleteColumns",
    "refreshImages",
    "visiblePageFrames",
    "visibleHeaders",
    "visibleFooters",
    "htmlWYSIWIGEnabled",
    "visibleBackground",
    "visibleHiddenChars",
    "visibleHorizontalRuler",
    "visibleVerticalRuler",
    "avoidPageBreakInsideEnabled",
    "widowAndOrphanControlEnabled",
    "merge",
    "split",
    "borderCollapse",
    "section/differentFirstPage",
    "section/differentLeftRightPages",
    "section/name/showDialog",
    "header/remove",
    "footer/remove",
};

// The exceptions to the rule at the end of DocumentKey, which would turn "dpi" into "TE_Dpi"
// rather than "TE_DPI". A row takes effect only for a name that kDCNames also lists, since
// FillTables asks for the keys of those names alone. Spelling must match kDCNames exactly, as the
// comparison is made before the case is folded.
constexpr const char* kDCKeys[][2] = {
    {"fontStyleWrite", "CommonStyle"},
    {"textUnderlineStyle", "TE_UnderlineStyle"},
    {"textUnderlineColor", "TE_UnderlineColor"},
    {"textUnderlineColor/showDialog", "TE_UnderlineColorDialog"},
    {"textUnderline", "CommonUnderline"},
    {"textLinethroughStyle", "TE_LinethroughStyle"},
    {"textLinethroughColor", "TE_LinethroughColor"},
    {"textLinethroughColor/showDialog", "TE_LinethroughColorDialog"},
    {"textLinethrough", "AppCommonStrikethrough"},
    {"textShadowColor", "TE_ShadowColor"},
    {"textShadowColor/showDialog", "TE_ShadowColorDialog"},
    {"textShadowOffset", "TE_ShadowOffset"},
    {"textShadow", "TE_Shadow"},
    {"dpi", "TE_DPI"},
    {"pageMode", "TE_PageViewMode"},
    {"userUnit", "TE_MeasurementUnit"},
    {"bookmark", "TE_Bookmarks"},
    {"backgroundImage/showDialog", "TE_Image"},
    {"backgroundPositionH", "TE_HAlign"},
    {"backgroundPositionV", "TE_VAlign"},
    {"backgroundRepeat", "TE_Repeat"},
    {"backgroundClip", "TE_Clipping"},
    {"backgroundOrigin", "TE_Origin"},
    {"backgroundSizeH", "TE_Width"},
    {"backgroundSizeV", "TE_Height"},
    {"borderStyle", "CommonStyle"},
    {"borderColor", "Color"},
    {"borderWidth", "TE_Width"},
    {"split", "TE_UnMerge"},
    {"borderCollapse", "TE_CollapseBorders"},
    {"header/remove", "TE_RemoveHeader"},
    {"footer/remove", "TE_RemoveFooter"},
    {"borderRadius", "TE_Radius"},
    {"borders", "TE_Border"},
    {"inside", "TE_InsideOnly"},
    {"outside", "TE_OutsideOnly"},
    {"listStyleImage/showDialog", "TE_ListImage"},
    {"styleSheet", "TE_CurrentStyleSheet"},
    {"styleSheet/showDialog", "TE_NewStyleSheet"},
    {"newLineStyleSheet", "TE_NewParaStyle"},
    {"styleSheets", "TE_StyleSheet"},
    {"verticalAlign", "TE_VAlign"},
    {"paragraph", "TE_ParagraphProperties"},
    {"image", "TE_ImageProperties"},
    {"doc", "TE_DocumentProperties"},
    {"section/reset", "TE_ResetDefault"},
    {"anchorHorizontalAlign", "TE_AnchorAlignH"},
    {"anchorVerticalAlign", "TE_AnchorAlignV"},
    {"fontSuperscript", "TE_TokenSuperscript"},
    {"fontSubscript", "TE_TokenSubscript"},
    {"visiblePageFrames", "TE_ShowPageFrames"},
    {"visibleHeaders", "TE_ShowHeaders"},
    {"visibleFooters", "TE_ShowFooters"},
    {"htmlWYSIWIGEnabled", "TE_HtmlWYSIWYG"},
    {"visibleBackground", "TE_ShowBackground"},
    {"visibleHiddenChars", "TE_ShowHiddenChars"},
    {"visibleHorizontalRuler", "TE_ShowRulerHor"},
    {"visibleVerticalRuler", "TE_ShowRulerVert"},
    {"avoidPageBreakInsideEnabled", "TE_AvoidPageBreakInside"},
    {"widowAndOrphanControlEnabled", "TE_WidowAndOrphanControl"},
    {"section/differentFirstPage", "TE_FirstPageDifferent"},
    {"section/differentLeftRightPages", "TE_LeftRightPagesDifferent"},
    {"section/name/showDialog", "TE_Rename"},
};

// A value listed here gets a localized title; one found neither here nor among the text-area
// values is shown through ShownValue. Adding a value therefore also needs a string under the key
// that DocumentValueKey makes for it.
constexpr const char* kDCValues[] = {
    "none",
    "solid",
    "dotted",
    "dashed",
    "double",
    "semi-transparent",
    "word",
    "currentColor",
    "capitalize",
    "uppercase",
    "lowercase",
    "small-uppercase",
    "auto",
    "embedded",
    "page",
    "draft",
    "landscape",
    "portrait",
    "left",
    "right",
    "center",
    "top",
    "bottom",
    "middle",
    "no-repeat",
    "repeat",
    "repeat-x",
    "repeat-y",
    "border-box",
    "padding-box",
    "content-box",
    "paper-box",
    "cover",
    "contain",
    "groove",
    "ridge",
    "inset",
    "outset",
    "justify",
    "initial",
    "normal",
    "disc",
    "circle",
    "square",
    "hollow-square",
    "diamond",
    "club",
    "decimal",
    "decimal-leading-zero",
    "lower-latin",
    "lower-roman",
    "upper-latin",
    "upper-roman",
    "lower-greek",
    "decimal-greek",
    "armenian",
    "georgian",
    "hebrew",
    "hiragana",
    "katakana",
    "cjk-ideographic",
    "baseline",
    "super",
    "sub",
    "all",
    "current",
    "currentSubSection",
    "inline",
    "front",
    "behind",
    "header-box",
    "footer-box",
};

// Values whose key differs from the one built by rule. Several share a text: "currentColor",
// "normal" and "initial" lead to the key that "auto" gets by rule, and "middle" to that of
// "center".
constexpr const char* kDCValueKeys[][2] = {
    {"currentColor", "TE_TokenAuto"}, {"normal", "TE_TokenAuto"},
    {"embedded", "TE_TokenWeb"},      {"diamond", "TE_TokenDiamonds"},
    {"landscape", "TE_Landscape"},    {"decimal", "TE_TokenOLDecimal"},
    {"portrait", "TE_Portrait"},      {"cjk-ideographic", "TE_TokenCJKIdeographic"},
    {"middle", "TE_TokenCenter"},     {"super", "TE_TokenSuperscript"},
    {"justify", "TE_TokenJustified"}, {"sub", "TE_TokenSubscript"},
    {"initial", "TE_TokenAuto"},
};

// A side is compared with the whole remainder of a name, so "Left" does not catch "LeftRight" and
// the order of these entries does not matter.
constexpr const char* kSides[] = {"LeftRight", "TopBottom", "Left", "Right", "Top", "Bottom"};
// Attributes whose sided forms are titled by the side alone: "marginLeft" and "paddingLeft" both
// get "TE_TokenLeft". A family left out of this list would fall to the general rule, giving for
// example "TE_MarginLeft".
constexpr const char* kSidedNames[] = {"margin", "padding", "borderStyle", "borderColor", "borderWidth"};

// The row count is deduced from the array, so a table can grow without a change here. The match is
// exact, including case; the result points to a string literal and is null when no row matches.
template <size_t N>
const char* FindIn(const char* const (&inTable)[N][2], const std::string& inName)
{
    for (const auto& row : inTable)
        if (inName == row[0])
            return row[1];
    return nullptr;
}

// The key of a styled-document action name, by the first rule that applies.
std::string DocumentKey(const std::string& inName)
{
    for (const char* base : kSidedNames) {
        const std::string prefix(base);
        // The size test lets the bare attribute through to the later rules: "margin" has no side
        // and ends as "TE_Margin", while "borderStyle" finds its row in kDCKeys.
        if (inName.size() <= prefix.size() || inName.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = inName.substr(prefix.size());
        // "borderStyleLeftRight" leaves "LeftRight" after its prefix and gives
        // "TE_TokenLeftRight".
        for (const char* side : kSides)
            if (rest == side)
                return std::string("TE_Token") + side;
        // The sided colour dialogs share one title: "borderColorTop/showDialog" leaves
        // "Top/showDialog" and gives "TE_ColorDialog". The plain side test above cannot match it,
        // because the remainder still carries the dialog part.
        if (prefix == "borderColor")
            for (const char* side : kSides)
                if (rest == std::string(side) + "/showDialog")
                    return "TE_ColorDialog";
    }
    // Here the remainder is "/showDialog" with no side, so the loop finds nothing. Without this
    // test the last rule would build a key containing a slash.
    if (inName == "borderColor/showDialog")
        return "TE_ColorDialog";
    if (const char* key = FindIn(kDCKeys, inName))
        return key;
    // Index 3 is the first character after "TE_", so "zoom" becomes "TE_Zoom" and "insertImage"
    // becomes "TE_InsertImage". The name must not be empty, which holds for the entries of
    // kDCNames.
    std::string key = "TE_" + inName;
    key[3] = char(std::toupper(static_cast<unsigned char>(key[3])));
    return key;
}

// The key of a styled-document parameter value: each part between hyphens
// with a capital first letter, the hyphens removed, unless listed.
std::string DocumentValueKey(const std::string& inValue)
{
    // The exceptions go first, as the rule below would also produce a key for them, only a
    // different one: "diamond" would give "TE_TokenDiamond" instead of the listed plural.
    if (const char* key = FindIn(kDCValueKeys, inValue))
        return key;
    std::string key = "TE_Token";
    // Starts true so that the first letter is raised too: "lower-roman" becomes
    // "TE_TokenLowerRoman". Letters within a part keep their case, so "currentSubSection" becomes
    // "TE_TokenCurrentSubSection".
    bool capital = true;
    for (char c : inValue) {
        if (c == '-') {
            capital = true;
            continue;
        }
        key += capital ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        capital = false;
    }
    return key;
}

// Must run with sMutexActions held, since the tables are shared by all callers. Each half is
// skipped once its action table has entries, which makes repeated calls cheap.
void FillTables()
{
    if (sTables.fTE.empty()) {
        for (const auto& row : kTEKeys)
            sTables.fTE.emplace(Folded(row[0]), row[1]);
        sTables.fTEValues.emplace("transparent", "TE_TokenTransparent");
    }
    if (sTables.fDC.empty()) {
        // The key is made from the name as written, while the map is indexed by the folded name.
        // Folding first would break the rules in DocumentKey that look for capitals, such as
        // "Left" after "margin", and would lose the inner capitals of the built keys.
        for (const char* name : kDCNames)
            sTables.fDC.emplace(Folded(name), DocumentKey(name));
        for (const char* value : kDCValues)
            sTables.fDCValues.emplace(Folded(value), DocumentValueKey(value));
    }
}

// inName must already be folded, or a name with capitals is not found. The result points into the
// map, whose entries keep their place when others are added, so it stays good after the call; null
// means no entry.
const std::string* Lookup(const KeyTable& inTable, const std::string& inName)
{
    auto it = inTable.find(inName);
    return it == inTable.end() ? nullptr : &it->second;
}

// The text-area table is asked first, so its key would win for a name added to both tables.
const std::string* LookupAction(const std::string& inName)
{
    if (const std::string* key = Lookup(sTables.fTE, inName))
        return key;
    return Lookup(sTables.fDC, inName);
}

// The application's text of a key; a styled-document key goes through
// the document area's lookup.
void LocalizeKey(const std::string& inKey, VString& outTitle)
{
    const VString key(inKey.c_str());
    // The prefix chooses the lookup: "TE_Zoom" goes to the styled area, "CommonBold" to the
    // application's strings. A key shorter than three characters simply compares unequal.
    if (inKey.compare(0, 3, "TE_") == 0)
        LocalizeStyledAreaString(key, outTitle);
    else
        Localize8ZString(key, outTitle);
}

// A parameter value without a key is shown itself; a CSS dimension in the
// toolbox's writing, its two-letter unit set apart from the number.
VString ShownValue(const VString& inValue)
{
    const VIndex length = inValue.GetLength();
    // A last digit means there is no unit to set apart, so "150" is returned as it is, and so is a
    // colour such as "#ff0000". An empty value comes back empty, which the caller reports as
    // having no title.
    if (length == 0 || (inValue[length - 1] >= u'0' && inValue[length - 1] <= u'9'))
        return inValue;
    VDimensionCSS dimension;
    // Text that is no CSS dimension, such as a font or style name, is shown unchanged.
    if (!dimension.FromStringCSS(inValue, 96, 240, VDimensionCSS::kOption_Integer))
        return inValue;
    VString written = dimension.ToStringCSS(0);
    const VIndex writtenLength = written.GetLength();
    // At least one character must stand before the two-letter unit, and a percent sign stays
    // attached. A written form of "12pt" has length 4: the head is the 2 characters from position
    // 1, the tail the 2 from position 3, giving "12 pt". Positions for GetSubString count from 1.
    if (writtenLength >= 3 && written[writtenLength - 1] != u'%') {
        VString head, tail;
        written.GetSubString(1, writtenLength - 2, head);
        written.GetSubString(writtenLength - 1, 2, tail);
        written = head;
        written.AppendUniChar(u' ');
        written.AppendString(tail);
    }
    return written;
}

void AppendList(std::vector<VString>& ioActions, std::vector<VString>& ioNames, const char* const* inList,
                size_t inCount)
{
    // Both vectors receive the action string itself, not a localized title; turning it into one is
    // the work of GetLocalizedActionName. Adding to both in the same step keeps equal indexes
    // referring to the same action.
    for (size_t i = 0; i < inCount; ++i) {
        ioActions.emplace_back(inList[i]);
        ioNames.emplace_back(inList[i]);
    }
}

// Offered to invisible buttons and to each kind that GetActionListAndDisplayNames does not name.
// The entries are appended in this order, so moving a line here moves it in the list the caller
// receives.
constexpr const char* kGeneralList[] = {
    "cancel",
    "accept",
    "nextRecord",
    "previousRecord",
    "firstRecord",
    "lastRecord",
    "deleteRecord",
    "nextPage",
    "previousPage",
    "firstPage",
    "lastPage",
    "editSubrecord",
    "displaySubrecord",
    "deleteSubrecord",
    "addSublist",
    "addSubrecord",
    "undo",
    "redo",
    "cut",
    "copy",
    "paste",
    "clear",
    "selectAll",
    "showClipboard",
    "design",
    "databaseSettings",
    "userMode",
    "quit",
    "duplicate",
    "msc",
    "openBackURL",
    "openForwardURL",
    "refreshCurrentURL",
    "stopLoadingURL",
    "computeExpressions",
    "freezeExpressions",
    "spell/removeSubstitution",
    "spell/learn",
    "spell/unLearn",
    "spell/ignore",
    "spell/forgetIgnore",
    "spell/showDialog",
    "insertImage",
    "insertPageBreak",
    "insertSectionBreak",
    "insertColumnBreak",
    "insertRowAbove",
    "insertRowBelow",
    "insertColumnToTheLeft",
    "insertColumnToTheRight",
    "deleteRows",
    "deleteColumns",
    "refreshImages",
    "print",
    "merge",
    "split",
    "borderCollapse",
    "section/name/showDialog",
    "header/remove",
    "footer/remove",
    "backgroundColor/showDialog",
    "moveToFront",
    "moveToBack",
};

// Offered to the two check-box kinds alone, in this order. It is separate from kGeneralList and
// shares no entry with it, so an action added there does not reach check boxes.
constexpr const char* kToggleList[] = {
    "fontItalic",
    "fontBold",
    "fontUnderline",
    "fontLinethrough",
    "font/showDialog",
    "spell/enabled",
    "visibleReferences",
    "spell/grammarEnabled",
    "spell/autoCorrectionEnabled",
    "spell/autoSubstitutionsEnabled",
    "spell/visibleSubstitutions",
    "spell/autoDashSubstitutionsEnabled",
    "spell/autoQuoteSubstitutionsEnabled",
    "spell/autoLanguageEnabled",
    "fontSuperscript",
    "fontSubscript",
    "visiblePageFrames",
    "visibleHeaders",
    "visibleFooters",
    "htmlWYSIWIGEnabled",
    "visibleBackground",
    "visibleHiddenChars",
    "visibleHorizontalRuler",
    "visibleVerticalRuler",
    "avoidPageBreakInsideEnabled",
    "widowAndOrphanControlEnabled",
    "section/differentFirstPage",
    "section/differentLeftRightPages",
};

// The actions whose entries are the values of an attribute, with their
// target variants.
void AppendValueList(std::vector<VString>& ioActions, std::vector<VString>& ioNames)
{
    auto add = [&](const std::string& inAction) {
        ioActions.emplace_back(inAction.c_str());
        ioNames.emplace_back(inAction.c_str());
    };
    // Adds the plain name, then one entry per prefix: "width" with the prefixes "paragraph/" and
    // "image/" gives "width", "paragraph/width" and "image/width". Each prefix must end with its
    // slash, as the texts are simply joined.
    auto withVariants = [&](const char* inName, std::initializer_list<const char*> inPrefixes) {
        add(inName);
        for (const char* prefix : inPrefixes)
            add(std::string(prefix) + inName);
    };
    // These attributes can be set on the inside or outside of a paragraph selection as well, so
    // "margin" yields nine entries: the plain name and eight variants. Prefixes follow the form
    // stCompositeAction reads, target first and then side.
    const std::initializer_list<const char*> boxes = {"doc/",   "paragraph/", "paragraph/inside/", "paragraph/outside/",
                                                      "image/", "section/",   "header/",           "footer/"};
    // The same targets without the two paragraph sides, for attributes such as the background ones
    // and "borderRadius" that are not offered by side.
    const std::initializer_list<const char*> areas = {"doc/", "paragraph/", "image/", "section/", "header/", "footer/"};
    for (const char* name : {"fontSize", "color", "backgroundColor", "textUnderlineStyle", "textUnderlineColor",
                             "textLinethroughStyle", "textLinethroughColor", "textShadowOffset", "textShadowColor",
                             "textTransform", "dpi", "zoom", "userUnit", "pageMode", "pageSize"})
        add(name);
    for (const char* name :
         {"pageOrientation", "columnCount", "columnSpacing", "columnRuleStyle", "columnRuleColor", "columnRuleWidth"})
        withVariants(name, {"section/"});
    add("bookmark");
    withVariants("width", {"paragraph/", "image/"});
    // Added by itself because, unlike "width", the height is offered for images only, with neither
    // a plain nor a paragraph entry.
    add("image/height");
    withVariants("minWidth", {"paragraph/", "image/"});
    withVariants("minHeight", {"paragraph/", "image/"});
    withVariants("margin", boxes);
    withVariants("padding", boxes);
    // The plain "backgroundColor" was already added with the first group, so withVariants would
    // list it twice.
    for (const char* prefix : areas)
        add(std::string(prefix) + "backgroundColor");
    for (const char* name : {"backgroundPositionH", "backgroundPositionV", "backgroundRepeat", "backgroundClip",
                             "backgroundOrigin", "backgroundSizeH", "backgroundSizeV"})
        withVariants(name, areas);
    for (const char* name : {"borderStyle", "borderColor", "borderWidth"})
        withVariants(name, boxes);
    withVariants("borderRadius", areas);
    for (const char* name :
         {"direction", "textAlign", "lineHeight", "listStyleType", "listStartNumber", "textIndent", "verticalAlign"})
        add(name);
    withVariants("styleSheet", {"paragraph/", "image/"});
    for (const char* name : {"newLineStyleSheet", "anchorLayout", "anchorHorizontalAlign", "anchorVerticalAlign",
                             "anchorOrigin", "anchorSection", "anchorPage"})
        add(name);
}

}   // namespace

// Tries the fixed names, then the value of an action with "?", then the whole text in the tables,
// and last the name without its target and side. The result is true only when a title was found;
// past the fixed names, a false result leaves outTitle empty.
bool V8ZActionManager::GetLocalizedActionName(const VString& inAction, VString& outTitle)
{
    // Held to the end, because sTables may be filled below and the pointers found in it are read
    // afterwards.
    std::lock_guard<std::recursive_mutex> lock(sMutexActions);
    const stCompositeAction composite(inAction);
    // A parameter action has its name in fName and any other in fBaseName, so "color?value=red" is
    // looked up as "color".
    const VString& lookupName = composite.fHasParameter ? composite.fName : composite.fBaseName;
    // Fixed names come before the parameter handling, so "gotoPage?value=3" is titled as the page
    // action and not as "3".
    for (const auto& row : kFixedKeys)
        if (lookupName.EqualToString(VString(row[0]), false)) {
            Localize8ZString(row[1], outTitle);
            return true;
        }
    FillTables();
    outTitle.Clear();
    std::string key;
    // With a "?", the title is that of the value, not of the action: "textAlign?value=center"
    // gives the text of "TE_TokenCenter". This suits lists whose entries are the values of one
    // attribute.
    if (inAction.FindUniChar(u'?') > 0) {
        const std::string value = Folded(composite.fValue);
        // For a background image "none" means removing it, so it gets a title of its own; for
        // other attributes it gets "TE_TokenNone".
        if (value == "none" && composite.fName.EqualToString(VString("backgroundImage"), false))
            key = "TE_ClearImage";
        else if (const std::string* found = Lookup(sTables.fTEValues, value))
            key = *found;
        else if (const std::string* inDocument = Lookup(sTables.fDCValues, value))
            key = *inDocument;
        // No table knows the value, as with a size: "fontSize?value=12pt" is shown as "12 pt".
        // When the "?" is not followed by a "=", the composite holds no value and the call returns
        // false.
        if (key.empty()) {
            outTitle = ShownValue(composite.fValue);
            return !outTitle.IsEmpty();
        }
    } else if (const std::string* whole = LookupAction(Folded(inAction))) {
        // The whole text goes first because some titles depend on the prefix: "header/remove" and
        // "footer/remove" have different keys, and both would shrink to "remove".
        key = *whole;
    } else {
        std::string second;
        // Without a "?" in the text, fHasParameter can come only from a showDialog ending.
        // "doc/color/showDialog" is thus retried as "color/showdialog", in lower case like the
        // table's names; "paragraph/backgroundColor" is retried as "backgroundColor".
        if (composite.fHasParameter)
            second = Folded(composite.fName) + "/showdialog";
        else
            second = Folded(composite.fBaseName);
        if (const std::string* found = LookupAction(second))
            key = *found;
        else
            return false;
    }
    LocalizeKey(key, outTitle);
    // An empty localized text counts as no title.
    return !outTitle.IsEmpty();
}

// Appends to whatever the vectors already hold and keeps them in step: each step adds the same
// number of entries to both. inKind selects the lists, and a kind without a case takes the general
// one.
void V8ZActionManager::GetActionListAndDisplayNames(std::vector<VString>& ioActions,
                                                    std::vector<VString>& ioDisplayNames, int32_t inKind) const
{
    ioActions.reserve(ioActions.size() + 120);
    ioDisplayNames.reserve(ioDisplayNames.size() + 120);
    // Every kind starts with an empty action and an empty name, so the first entry added stands
    // for no action, and the real ones begin one place later.
    ioActions.emplace_back();
    ioDisplayNames.emplace_back();
    switch (inKind) {
        case 16:   // invisible button
            // No other kind is offered "automaticSplitter"; it is added here, as kGeneralList does
            // not contain it.
            ioActions.emplace_back("automaticSplitter");
            ioDisplayNames.emplace_back("automaticSplitter");
            AppendList(ioActions, ioDisplayNames, kGeneralList, std::size(kGeneralList));
            break;
        case 19:   // button grid
        case 25:   // scrollable area
        case 29:   // picture pop-up menu
        case 31:   // tab control
        case 37:   // list box
        case 38:
            ioActions.emplace_back("gotoPage");
            ioDisplayNames.emplace_back("gotoPage");
            break;
        case 28:   // drop-down list
            // A drop-down list gets both the page action and the attribute values, while the
            // hierarchical pop-up menu below gets the values without "gotoPage".
            ioActions.emplace_back("gotoPage");
            ioDisplayNames.emplace_back("gotoPage");
            AppendValueList(ioActions, ioDisplayNames);
            break;
        case 30:   // hierarchical pop-up menu
            AppendValueList(ioActions, ioDisplayNames);
            break;
        case 20:   // check box
        case 21:   // 3D check box
            AppendList(ioActions, ioDisplayNames, kToggleList, std::size(kToggleList));
            break;
        default:
            AppendList(ioActions, ioDisplayNames, kGeneralList, std::size(kGeneralList));
            break;
    }
}

}   // namespace ovak
