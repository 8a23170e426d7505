// The styled-document area's context menu object and its item table (see
// VFormObjectWrite_ContextMenu.h): the items' titles, numbers and paths.
// The building and showing of the menu is in
// VFormObjectWrite_ContextMenuBuild.cpp, what a chosen item does in
// VFormObjectWrite_ContextMenuChoices.cpp.
#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "forms/styleddoc/detail/VFormObjectWriteMenus.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "forms/styleddoc/VFormObjectWriteActionController.h"
#include "forms/styleddoc/detail/VFormObject_Write.h"
#include "forms/objects/detail/VFormObjectTextEdit_ContextMenu.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/gui/VWriteComponent.h"

using ovak::UniChar;
using ovak::V8ZLocalizationManager;
using ovak::VIndex;
using ovak::VString;

namespace {

using WriteMenuRow = VFormObjectTextEdit_ContextMenu::MenuRow;

// The items: prompts (no command), then commands 45 to 248. The default
// titles of the list markers (222 to 241 but 228 to 233) are made at Init.
const WriteMenuRow kWriteMenuRows[] = {
    {-1000003, nullptr, "TE_MsgInputSectionName", "Please enter section name:"},
    {-1000002, nullptr, "TE_MsgInputListStartNumber", "Please enter list start number:"},
    {-1000001, nullptr, "TE_MsgInputSizeCustom", "Please enter a dimension in point:"},
    {-1000000, "Custom", "TE_TokenSizeCustom", "..."},
    {45, "Document", "TE_DocumentProperties", "Document..."},
    {46, "Paragraph", "TE_ParagraphProperties", "Paragraph..."},
    {47, "Image", "TE_ImageProperties", "Image..."},
    {48, "StyleSheet", "TE_StyleSheet", "Style Sheet..."},
    {49, "InsertImage", "TE_InsertImage", "Insert Image..."},
    {50, "RefreshImages", "TE_RefreshImages", "Refresh Images"},
    {51, "Zoom", "TE_Zoom", "Zoom"},
    {52, "DPI", "TE_DPI", "DPI"},
    {54, "PageViewMode", "TE_PageViewMode", "Page view mode"},
    {55, "PageSize", "TE_PageSize", "Page size"},
    {56, "PageOrientation", "TE_PageOrientation", "Page orientation"},
    {57, "Print", "TE_Print", "Print"},
    {58, "HtmlWYSIWYG", "TE_HtmlWYSIWYG", "HTML WYSIWYG"},
    {59, "InsertPageBreak", "TE_InsertPageBreak", "Insert page break"},
    {60, "InsertPageSectionBreak", "TE_InsertSectionBreak", "Insert section break"},
    {61, "Section", "TE_Section", "Section"},
    {62, "ShowHiddenChars", "TE_ShowHiddenChars", "Show hidden symbols and marks"},
    {63, "ShowPageFrames", "TE_ShowPageFrames", "Show page frames"},
    {64, "ShowHeaders", "TE_ShowHeaders", "Show headers"},
    {65, "ShowFooters", "TE_ShowFooters", "Show footers"},
    {66, "ShowBackground", "TE_ShowBackground", "Show background"},
    {67, "ShowRulerHor", "TE_ShowRulerHor", "Show horizontal ruler"},
    {68, "ShowRulerVert", "TE_ShowRulerVert", "Show vertical ruler"},
    {69, "UserUnit", "TE_MeasurementUnit", "Measurement unit"},
    {70, "Bookmarks", "TE_Bookmarks", "Bookmarks"},
    {71, "FirstPageDifferent", "TE_FirstPageDifferent", "Different first page"},
    {72, "LeftRightPagesDifferent", "TE_LeftRightPagesDifferent", "Different left and right pages"},
    {73, "Header", "TE_Header", "Header"},
    {74, "Footer", "TE_Footer", "Footer"},
    {75, "RemoveHeader", "TE_RemoveHeader", "Remove Header"},
    {76, "RemoveFooter", "TE_RemoveFooter", "Remove Footer"},
    {77, "SectionName", "TE_Rename", "Rename"},
    {78, "TextAlign", "TE_TextAlign", "Text align"},
    {79, "TextIndent", "TE_TextIndent", "Text indent"},
    {80, "LineHeight", "TE_LineHeight", "Line height"},
    {81, "Direction", "TE_Direction", "Direction"},
    {82, "TabStopOffset", "TE_TabStopOffset", "Tab stop offset"},
    {83, "TabStopType", "TE_TabStopType", "Tab stop type"},
    {84, "Merge", "TE_Merge", "Merge"},
    {85, "Split", "TE_UnMerge", "Split"},
    {86, "NewLineStyle", "TE_NewParaStyle", "New line style"},
    {87, "UList", "TE_UList", "Bullets"},
    {88, "OList", "TE_OList", "Ordered"},
    {89, "StartNumber", "TE_StartNumber", "Start Number..."},
    {90, "ListImage", "TE_Image", "Image..."},
    {91, "WidowAndOrphanControl", "TE_WidowAndOrphanControl", "Widow and orphan control"},
    {92, "Margin", "TE_Margin", "Margin"},
    {93, "Padding", "TE_Padding", "Padding"},
    {94, "X", "TE_X", "X"},
    {95, "Y", "TE_Y", "Y"},
    {96, "Width", "TE_Width", "Width"},
    {97, "Height", "TE_Height", "Height"},
    {98, "MinWidth", "TE_MinWidth", "Min width"},
    {99, "MinHeight", "TE_MinHeight", "Min height"},
    {100, "VAlign", "TE_VAlign", "Vertical align"},
    {101, "Top", "TE_TokenTop", "top"},
    {102, "Right", "TE_TokenRight", "right"},
    {103, "Bottom", "TE_TokenBottom", "bottom"},
    {104, "Left", "TE_TokenLeft", "left"},
    {105, "LeftRight", "TE_TokenLeftRight", "left right"},
    {106, "TopBottom", "TE_TokenTopBottom", "top bottom"},
    {107, "All", "TE_TokenAll", "all"},
    {108, "Background", "TE_Background", "Background..."},
    {109, "Image", "TE_Image", "Image..."},
    {110, "HAlign", "TE_HAlign", "Horizontal align"},
    {111, "VAlign", "TE_VAlign", "Vertical align"},
    {112, "Repeat", "TE_Repeat", "Repeat"},
    {113, "Clipping", "TE_Clipping", "Clipping"},
    {114, "Origin", "TE_Origin", "Origin"},
    {115, "Width", "TE_Width", "Width"},
    {116, "Height", "TE_Height", "Height"},
    {117, "ClearImage", "TE_ClearImage", "Clear image"},
    {118, "Border", "TE_Border", "Borders..."},
    {119, "InsideOnly", "TE_InsideOnly", "Inside Only"},
    {120, "OutsideOnly", "TE_OutsideOnly", "Outside Only"},
    {121, "Style", "TE_BorderStyle", "Style"},
    {122, "Width", "TE_Width", "Width"},
    {123, "Radius", "TE_Radius", "Radius"},
    {124, "AvoidPageBreakInside", "TE_AvoidPageBreakInside", "Avoid page break inside"},
    {125, "Select", "TE_CurrentStyleSheet", "Current style"},
    {126, "New", "TE_NewStyleSheet", "Create new style"},
    {127, "Update", "TE_UpdateStyleSheet", "Update style"},
    {128, nullptr, "TE_MsgConfirmUpdateStyleSheet",
     "All paragraphs (or images or tables) which use the same style sheet will be updated:\n"
     "please confirm to update the style sheet from current styles ?"},
    {129, nullptr, "TE_MsgInputStyleSheetName", "Please enter style sheet name:"},
    {130, nullptr, "TE_MsgInvalidStyleSheetName",
     "Sorry but the new style sheet name is not valid: please try again and enter only valid style sheet characters."},
    {131, nullptr, "TE_MsgStyleSheetAlreadyExists", "There is a style sheet with this name yet: please try again."},
    {132, "Delete", "TE_DeleteStyleSheet", "Delete style"},
    {133, "Shadow", "TE_Shadow", "Shadow"},
    {134, "Auto", "TE_TokenAuto", "auto"},
    {135, "Left", "TE_TokenLeft", "left"},
    {136, "Right", "TE_TokenRight", "right"},
    {137, "Center", "TE_TokenCenter", "center"},
    {138, "Top", "TE_TokenTop", "top"},
    {139, "Bottom", "TE_TokenBottom", "bottom"},
    {140, "Superscript", "TE_TokenSuperscript", "superscript"},
    {141, "Subscript", "TE_TokenSubscript", "subscript"},
    {142, "Baseline", "TE_TokenBaseline", "baseline"},
    {143, "Justified", "TE_TokenJustified", "justified"},
    {144, "RepeatXY", "TE_TokenRepeat", "repeat"},
    {145, "RepeatX", "TE_TokenRepeatX", "repeat x"},
    {146, "RepeatY", "TE_TokenRepeatY", "repeat y"},
    {147, "NoRepeat", "TE_TokenNoRepeat", "no repeat"},
    {148, "BorderBox", "TE_TokenBorderBox", "border box"},
    {149, "PaddingBox", "TE_TokenPaddingBox", "padding box"},
    {150, "ContentBox", "TE_TokenContentBox", "content box"},
    {151, "PaperBox", "TE_TokenPaperBox", "paper box"},
    {152, "Cover", "TE_TokenCover", "cover"},
    {153, "Contain", "TE_TokenContain", "contain"},
    {154, "Hidden", "TE_TokenHidden", "hidden"},
    {155, "Dotted", "TE_TokenDotted", "dotted"},
    {156, "Dashed", "TE_TokenDashed", "dashed"},
    {157, "Solid", "TE_TokenSolid", "solid"},
    {158, "Double", "TE_TokenDouble", "double"},
    {159, "Inset", "TE_TokenInset", "inset"},
    {160, "Outset", "TE_TokenOutset", "outset"},
    {161, "Ridge", "TE_TokenRidge", "ridge"},
    {162, "Groove", "TE_TokenGroove", "groove"},
    {163, "None", "TE_TokenNone", "none"},
    {164, "Capitalize", "TE_TokenCapitalize", "Capitalize"},
    {165, "Lowercase", "TE_TokenLowercase", "Lowercase"},
    {166, "Uppercase", "TE_TokenUppercase", "Uppercase"},
    {167, "SmallUppercase", "TE_TokenSmallUppercase", "Small Uppercase"},
    {168, "SemiTransparent", "TE_TokenSemiTransparent", "Semi Transparent"},
    {169, "Word", "TE_TokenWord", "Word"},
    {170, "LTR", "TE_TokenLeftToRight", "left to right"},
    {171, "RTL", "TE_TokenRightToLeft", "right to left"},
    {172, "Decimal", "TE_TokenDecimal", "decimal"},
    {173, "Bar", "TE_TokenBar", "bar"},
    {174, "Normal", "TE_TokenDraft", "draft"},
    {175, "Page", "TE_TokenPage", "page"},
    {176, "Web", "TE_TokenWeb", "web"},
    {177, "A4", "TE_TokenA4", "A4"},
    {178, "A3", "TE_TokenA3", "A3"},
    {179, "A5", "TE_TokenA5", "A5"},
    {180, "Portrait", "TE_Portrait", "Portrait"},
    {181, "Landscape", "TE_Landscape", "Landscape"},
    {182, "10%", nullptr, nullptr},
    {183, "25%", nullptr, nullptr},
    {184, "50%", nullptr, nullptr},
    {185, "75%", nullptr, nullptr},
    {186, "100%", nullptr, nullptr},
    {187, "115%", nullptr, nullptr},
    {188, "120%", nullptr, nullptr},
    {189, "125%", nullptr, nullptr},
    {190, "150%", nullptr, nullptr},
    {191, "175%", nullptr, nullptr},
    {192, "200%", nullptr, nullptr},
    {193, "300%", nullptr, nullptr},
    {194, "400%", nullptr, nullptr},
    {195, "72dpi", nullptr, nullptr},
    {196, "96dpi", nullptr, nullptr},
    {197, "100dpi", nullptr, nullptr},
    {198, "120dpi", nullptr, nullptr},
    {199, "0dpi", "TE_TokenScreen", "screen"},
    {200, "0cm", nullptr, nullptr},
    {201, "0.5cm", nullptr, nullptr},
    {202, "1cm", nullptr, nullptr},
    {203, "1.25cm", nullptr, nullptr},
    {204, "1.5cm", nullptr, nullptr},
    {205, "2cm", nullptr, nullptr},
    {206, "2.5cm", nullptr, nullptr},
    {207, "3cm", nullptr, nullptr},
    {208, "4cm", nullptr, nullptr},
    {209, "5cm", nullptr, nullptr},
    {210, "10cm", nullptr, nullptr},
    {211, "15cm", nullptr, nullptr},
    {212, "20cm", nullptr, nullptr},
    {213, "30cm", nullptr, nullptr},
    {214, "40cm", nullptr, nullptr},
    {215, "50cm", nullptr, nullptr},
    {216, "50pt", nullptr, nullptr},
    {217, "100pt", nullptr, nullptr},
    {218, "200pt", nullptr, nullptr},
    {219, "400pt", nullptr, nullptr},
    {220, "500pt", nullptr, nullptr},
    {221, "1000pt", nullptr, nullptr},
    {222, "Disc", "TE_TokenDisc", nullptr},
    {223, "Circle", "TE_TokenCircle", nullptr},
    {224, "Square", "TE_TokenSquare", nullptr},
    {225, "HollowSquare", "TE_TokenHollowSquare", nullptr},
    {226, "Diamonds", "TE_TokenDiamonds", nullptr},
    {227, "Club", "TE_TokenClub", nullptr},
    {228, "Decimal", "TE_TokenOLDecimal", "1 2 3"},
    {229, "DecimalLeadingZero", "TE_TokenDecimalLeadingZero", "01 02 03"},
    {230, "LowerLatin", "TE_TokenLowerLatin", "a b c"},
    {231, "LowerRoman", "TE_TokenLowerRoman", "i ii iii"},
    {232, "UpperLatin", "TE_TokenUpperLatin", "A B C"},
    {233, "UpperRoman", "TE_TokenUpperRoman", "I II III"},
    {234, "LowerGreek", "TE_TokenLowerGreek", nullptr},
    {235, "DecimalGreek", "TE_TokenDecimalGreek", nullptr},
    {236, "Armenian", "TE_TokenArmenian", nullptr},
    {237, "Georgian", "TE_TokenGeorgian", nullptr},
    {238, "Hebrew", "TE_TokenHebrew", nullptr},
    {239, "Hiragana", "TE_TokenHiragana", nullptr},
    {240, "Katakana", "TE_TokenKatakana", nullptr},
    {241, "CJKIdeographic", "TE_TokenCJKIdeographic", nullptr},
    {242, "Class?", nullptr, nullptr},
    {243, "BM?", nullptr, nullptr},
    {244, "CM", nullptr, nullptr},
    {245, "MM", nullptr, nullptr},
    {246, "IN", "TE_TokenInches", "inches"},
    {247, "PT", nullptr, nullptr},
    {248, "PageSize?", nullptr, nullptr},
};

// Set by the first call of WriteInitTable and not reset in this file, not even by DeInit.
std::atomic<bool> sWriteMenuInitDone{false};

// The marker of a list style (its value in the list style words) for an
// item number from 1 to 3.
std::string WriteListMarker(int32_t inStyle, int32_t inItem)
{
    // The bullets stand in the order of styles 1 to 6, because the style less 1 is used as the
    // index: style 4 takes entry 3, the hollow square. The arrays after this one hold three
    // markers each, one for each item number.
    static const char* const kBullets[] = {"\u2022", "\u25E6", "\u25AA", "\u25A1", "\u25C6", "\u2663"};
    static const char* const kLowerLatin[] = {"a", "b", "c"};
    static const char* const kLowerRoman[] = {"i", "ii", "iii"};
    static const char* const kUpperLatin[] = {"A", "B", "C"};
    static const char* const kUpperRoman[] = {"I", "II", "III"};
    static const char* const kGreek[] = {"\u03B1", "\u03B2", "\u03B3"};
    static const char* const kArmenian[] = {"\u0531", "\u0532", "\u0533"};
    static const char* const kGeorgian[] = {"\u10D0", "\u10D1", "\u10D2"};
    static const char* const kHebrew[] = {"\u05D0", "\u05D1", "\u05D2"};
    static const char* const kHiragana[] = {"\u3042", "\u3044", "\u3046"};
    static const char* const kKatakana[] = {"\u30A2", "\u30A4", "\u30A6"};
    static const char* const kIdeographic[] = {"\u4E00", "\u4E8C", "\u4E09"};
    // The item number becomes an index from 0 to 2, and numbers outside 1 to 3 are clamped so that
    // the three-entry arrays can't be overrun: 0 gives index 0, 2 gives 1 and 7 gives 2.
    const int32_t n = inItem < 1 ? 0 : inItem > 3 ? 2 : inItem - 1;
    // The cases are the numbers of kWriteValListStyleWords. A style added there needs a case here,
    // or its marker is empty.
    switch (inStyle) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            // A bullet is the same for each item, so the item number plays no part.
            return kBullets[inStyle - 1];
        case 8:
            return std::to_string(n + 1);
        case 9:
            // One leading zero is enough, as n + 1 is at most 3: item 2 gives "02".
            return "0" + std::to_string(n + 1);
        case 10:
            return kLowerLatin[n];
        case 11:
            return kLowerRoman[n];
        case 12:
            return kUpperLatin[n];
        case 13:
            return kUpperRoman[n];
        case 14:
            return kGreek[n];
        case 15:
            return kArmenian[n];
        case 16:
            return kGeorgian[n];
        case 17:
            return kHebrew[n];
        case 18:
            return kHiragana[n];
        case 19:
            return kKatakana[n];
        case 20:
            return kIdeographic[n];
        case 21:
            // The Greek letter of style 14 followed by a numeral sign, which tells the two Greek
            // numberings apart in the menu.
            return std::string(kGreek[n]) + "\u02B9";
        default:
            // Style 7, 0 for no marker and unknown numbers end here.
            return "";
    }
}

}   // namespace

// A static member, so the menu objects share one value and a change through one is seen by the
// others.
int32_t VFormObjectWrite_ContextMenu::gBordersInsideOutside = 0;

// The area is passed to the base class and also kept in fArea.
VFormObjectWrite_ContextMenu::VFormObjectWrite_ContextMenu(VFormObject_Write* inArea)
    : VFormObject_ContextMenu(inArea), fArea(inArea)
{}

VFormObjectWrite_ContextMenu::~VFormObjectWrite_ContextMenu() = default;

namespace {
// The item table, once.
void WriteInitTable();
}   // namespace

// The guard inside WriteInitTable covers the table alone, so WriteInitSharedColorMenus is called
// at each Init. The table may already be filled by then, because the title and number lookups fill
// it themselves on first use.
void VFormObjectWrite_ContextMenu::Init()
{
    WriteInitTable();
    WriteInitSharedColorMenus();
}

namespace {
// Adds the rows first and then sets the titles that the rows leave null, those of items 222 to 227
// and 234 to 241. Items 228 to 233 have their titles in the rows. The work is done in one run for
// the whole program.
void WriteInitTable()
{
    using M = VFormObjectWrite_ContextMenu;
    // The exchange sets the flag and returns its former value in one step, so only the first
    // caller goes on. Setting it before the work matters: __GetMenuItemName is called further down
    // and itself calls WriteInitTable, which would recurse without end if the flag were set only
    // at the finish.
    if (sWriteMenuInitDone.exchange(true))
        return;
    // The later number of a shared name wins, but for these five names.
    VFormObjectTextEdit_ContextMenu::_AddMenuRows(kWriteMenuRows, std::size(kWriteMenuRows), {5, 47, 96, 97, 100});
    // The bullets show their first marker.
    for (int32_t style = 1; style <= 6; ++style)
        VFormObjectTextEdit_ContextMenu::_SetMenuDefaultTitle(221 + style, VString(WriteListMarker(style, 1).c_str()));
    // The other numberings need the styled-document component.
    if (!ovak::VWriteComponent::IsAvailable())
        return;
    // The position in this array gives the item number, so the order must follow the rows and not
    // the style numbers: style 21 is at index 1 and belongs to item 235, "DecimalGreek". A new
    // entry has to go where its row is, or the titles after it shift to the wrong items.
    static const int32_t kMarkerStyles[] = {14, 21, 15, 16, 17, 18, 19, 20};   // items 234 to 241
    for (size_t i = 0; i < std::size(kMarkerStyles); ++i) {
        VString title;
        // The title is a sample of the first three markers, such as the letters alpha, beta and
        // gamma for style 14.
        M::_FormatMenuItemNameFromListStyleType(kMarkerStyles[i], title);
        // The decimal Greek numbering also gets the localized name of item 172 in brackets, for
        // example " (decimal)" after its three markers. The rows must be in place before this
        // lookup, as it takes the key of 172 from them.
        if (kMarkerStyles[i] == 21) {
            VString decimal;
            M::__GetMenuItemName(172, decimal);
            title += " (";
            title += decimal;
            title += ")";
        }
        VFormObjectTextEdit_ContextMenu::_SetMenuDefaultTitle(234 + int32_t(i), title);
    }
}

}   // namespace

// The initialization flag stays set as well, so an Init after this does not fill the table again
// and only calls WriteInitSharedColorMenus.
void VFormObjectWrite_ContextMenu::DeInit()
{
    // The shared submenus go; the table stays.
    _DeleteMenuCommon();
}

// Tells about the table only, not about the shared colour menus. It can be true before Init has
// been called, since a title or number lookup sets the flag too.
bool VFormObjectWrite_ContextMenu::IsInitDone() { return sWriteMenuInitDone.load(); }

// Joins the markers of items 1 to 3 with single spaces: style 13 gives "I II III". A bullet style
// repeats its sign three times, which is why WriteInitTable takes a single marker for those. A
// style without a marker gives the two spaces alone, not an empty text.
void VFormObjectWrite_ContextMenu::_FormatMenuItemNameFromListStyleType(int32_t inStyle, VString& outTitle)
{
    std::string title;
    for (int32_t item = 1; item <= 3; ++item)
        title += (item == 1 ? "" : " ") + WriteListMarker(inStyle, item);
    // The markers are built as UTF-8 bytes in a std::string and converted once, when the title is
    // complete.
    outTitle = VString(title.c_str());
}

// Finds the title by the range of the number: list markers take the default title, the others the
// localized text of their key, and some of these are then cleaned of written escapes. The output
// is set on each path, and is empty for a number that has no key.
void VFormObjectWrite_ContextMenu::__GetMenuItemName(int32_t inNumber, VString& outTitle)
{
    // Makes the lookup work without an earlier Init; once the table is filled this returns at
    // once.
    WriteInitTable();
    using Base = VFormObjectTextEdit_ContextMenu;
    // These titles are samples of markers that WriteInitTable or the rows supply, so they are
    // returned as they are, without localizing.
    if (inNumber >= 222 && inNumber <= 241) {
        outTitle = Base::_GetMenuDefaultTitle(inNumber);
        return;
    }
    const VString key = Base::_GetMenuKey(inNumber);
    // Numbers 0 to 40 are localized without the test for an empty key and return before the
    // escapes are handled.
    if (inNumber >= 0 && inNumber <= 40) {
        VFormObjectWriteActionController::LocalizeString(key, outTitle);
        return;
    }
    if (key.IsEmpty())
        outTitle.Clear();
    else
        VFormObjectWriteActionController::LocalizeString(key, outTitle);
    // The numbers from -1000000 to -1 keep their text unchanged. The prompts -1000001 to -1000003
    // lie below this range, so they go on and have their escapes replaced, as do the numbers from
    // 41 up that are not list markers.
    if (inNumber >= -1000000 && inNumber <= -1)
        return;
    // Written escapes become carriage returns.
    std::string title = outTitle.ToStdString();
    // Replaces each occurrence in place. The search goes on one character further, just behind the
    // single carriage return that was put in; that character has no backslash, so it can't match
    // again.
    auto replace = [&title](const std::string& inFrom) {
        for (size_t at = title.find(inFrom); at != std::string::npos; at = title.find(inFrom, at + 1))
            title.replace(at, inFrom.size(), "\r");
    };
    // The pair has to go first. Otherwise its two halves would be replaced one by one, and a
    // single line end written as backslash r backslash n would become two carriage returns.
    replace("\\r\\n");
    replace("\\n");
    replace("\\r");
    outTitle = VString(title.c_str());
    // For 41 to 44 a failed localization shows as an empty text, the key itself or a text that
    // begins with ":xliff:"; the default title then takes its place. It is set after the escapes
    // were handled, so it is used exactly as stored.
    if (inNumber >= 41 && inNumber <= 44 &&
        (outTitle.IsEmpty() || outTitle.EqualToStringRaw(key) || outTitle.BeginsWith(VString(":xliff:"), true)))
        outTitle = Base::_GetMenuDefaultTitle(inNumber);
}

// Several rows share one name, such as "Width" for 96, 115 and 122, so the name alone gives only
// one of the numbers. This method takes that number and corrects it by the parent in the path. The
// cases match the five numbers that WriteInitTable passes as exceptions: were one taken off that
// list, its case here would no longer be reached by the shared name.
int32_t VFormObjectWrite_ContextMenu::_GetItemIDEx(const VString& inPath)
{
    WriteInitTable();
    using Base = VFormObjectTextEdit_ContextMenu;
    const int32_t id = Base::_GetItemID(inPath);
    // Zero and negative results are passed on unchanged; the parent matters only for a positive
    // number.
    if (id <= 0)
        return id;
    const VString parentPath = Base::_GetParentCommandID(inPath);
    // The parent is looked up with the plain method, so it is compared by its uncorrected number.
    // 0 stands for a path without a parent.
    const int32_t parent = parentPath.IsEmpty() ? 0 : Base::_GetItemID(parentPath);
    switch (id) {
        case 5:
            // Below a parent with a positive number the item is the border's "Style", 121; at the
            // top level it stays 5.
            return parent > 0 ? 121 : 5;
        case 47:
            return parent == 108 ? 109 : 47;
        case 96:
            // "Width" has three meanings: 115 below "Background", 96 below "Document", "Paragraph"
            // or "Image", and 122, the border width, in all other cases. A path without a parent
            // has parent 0 and so gives 122 too.
            if (parent == 108)
                return 115;
            return parent == 45 || parent == 46 || parent == 47 ? 96 : 122;
        case 97:
            // "Height" has no border row, so whatever is not below "Background" stays 97.
            return parent == 108 ? 116 : 97;
        case 100:
            return parent == 108 ? 111 : 100;
        default:
            return id;
    }
}

// Climbs the given number of levels and resolves what is left: 1 gives the direct parent, 2 the
// one above it, and 0 or less the item itself. The result is 0 when the climb runs past the top.
int32_t VFormObjectWrite_ContextMenu::_GetParentItemIDEx(const VString& inPath, int32_t inLevels)
{
    VString path = inPath;
    // The test for an empty path ends the climb early, so a level count greater than the depth
    // does no harm.
    for (int32_t level = 0; level < inLevels && !path.IsEmpty(); ++level)
        path = VFormObjectTextEdit_ContextMenu::_GetParentCommandID(path);
    // The shortened path still holds its own ancestors, so _GetItemIDEx can correct a shared name
    // here as well: an "Image" below "Background" comes out as 109 and not 47.
    return path.IsEmpty() ? 0 : _GetItemIDEx(path);
}

// Turns a side item into four flags, 1 for a side that is chosen and 0 for the rest. The array
// parameter is really a pointer, so its size isn't checked and the caller must provide room for
// four numbers.
void VFormObjectWrite_ContextMenu::_GetRectFilterFromMenuID(int32_t inNumber, int32_t outSides[4])
{
    // Fixes the order of the output: left, top, right, bottom. Callers read the flags by position,
    // so it can't change alone.
    enum { kLeft, kTop, kRight, kBottom };
    // Clearing first means that the cases need to set only their own sides, and that a number
    // which names no side returns four zeros.
    for (int32_t i = 0; i < 4; ++i)
        outSides[i] = 0;
    // Two rows share each single side name: "Top" is 101 and 138, "Left" is 104 and 135. As the
    // later number of a shared name wins in the table, a lookup by name gives 138 or 135, and both
    // numbers are accepted here.
    switch (inNumber) {
        case 101:
        case 138:
            outSides[kTop] = 1;
            break;
        case 102:
        case 136:
            outSides[kRight] = 1;
            break;
        case 103:
        case 139:
            outSides[kBottom] = 1;
            break;
        case 104:
        case 135:
            outSides[kLeft] = 1;
            break;
        case 105:
            // Item 105 gives 1, 0, 1, 0 in the output order.
            outSides[kLeft] = outSides[kRight] = 1;
            break;
        case 106:
            // Item 106 is the counterpart, 0, 1, 0, 1.
            outSides[kTop] = outSides[kBottom] = 1;
            break;
        case 107:
            outSides[kLeft] = outSides[kTop] = outSides[kRight] = outSides[kBottom] = 1;
            break;
        default:
            break;
    }
}
