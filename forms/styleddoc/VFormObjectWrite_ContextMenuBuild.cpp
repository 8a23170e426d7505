// The styled-document area's context menu built and shown: the submenus
// every area shares (built once for a page mode and a printer, their
// colour swatches attached once the resources are known), the node,
// document, column and anchoring submenus, the marking of each item from
// the area's action states at each showing, and the showing itself.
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
#include "forms/objects/detail/VTextMenuChoices.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VDefended.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/text/VDocText.h"
#include "platform/text/VDocTextLayout.h"
#include "platform/text/VWriteIntf.h"
#include "values/context/VFormContext.h"

using ovak::UniChar;
using ovak::V8ZLocalizationManager;
using ovak::VIndex;
using ovak::VString;

// ---------------------------------------------------------------------------
// Building, marking and showing the menu

namespace {

// The submenus every area shares: built once for a page mode and a
// printer, marked again at each showing. The lock covers building and
// marking; a menu a shown menu still holds lives on until it lets it go.
std::recursive_mutex gMenuInitMutex;
struct WriteSharedMenus {
    ovak::VRefPtr<ovak::VMenu> fDocument;
    int32_t fPageMode = -1;
    VString fPrinter;
    // What the document submenu was built from, and the exact HTML
    // rendering mode the shared submenus are for.
    std::vector<ovak::VRefPtr<ovak::VPaper>> fPapers;
    bool fWysiwyg = false;
    uint32_t fBuilds = 0;
    // The characters' colour submenus (built at start-up, before the
    // application's resources are known, so their swatches come later).
    ovak::VRefPtr<ovak::VMenu> fColor, fBackColor;
    // The colour submenus still without their swatches.
    std::vector<ovak::VRefPtr<ovak::VMenu>> fColorDeferred, fBackColorDeferred;
};
WriteSharedMenus& SharedMenus()
{
    static WriteSharedMenus sMenus;
    return sMenus;
}

// An item that invokes an action ("#" and the action), with its title.
void WriteAddActionItem(ovak::VMenu& ioMenu, const VString& inTitle, const std::string& inAction)
{
    ovak::VMenuItem item(inTitle);
    item.SetCommandID(VString(("#" + inAction).c_str()));
    (void)ioMenu.Append(item);
}

// A submenu named by its item number, its identifier the path given.
ovak::VMenu& WriteAddSubMenu(ovak::VMenu& ioMenu, int32_t inNumber, const VString& inID)
{
    ovak::VRefPtr<ovak::VMenu> sub = ovak::AdoptRef(new ovak::VMenu(WriteMenuTitle(inNumber)));
    ovak::VMenuItem item(WriteMenuTitle(inNumber));
    item.SetCommandID(inID);
    item.SetSubMenu(sub.Get());
    return *ioMenu.Append(item).GetSubMenu();
}

void WriteAddSeparator(ovak::VMenu& ioMenu) { (void)ioMenu.Append(ovak::VMenuItem(VString("-"))); }

// The swatch picture of a "file:" URL, read from the application's
// Resources folder only (a URL that leaves it finds nothing); null when
// there is no such folder or the picture does not decode.
ovak::VRefPtr<ovak::VPictureData> WriteSwatchPicture(const ovak::VFilePath& inResources, const std::string& inURL)
{
    if (inResources.IsEmpty())
        return {};
    V8ZPictureProxy* proxy = V8ZPictureProxy::CreateFromResourcesFolder(inResources, VString(inURL.c_str()));
    if (proxy == nullptr)
        return {};
    ovak::VRefPtr<ovak::VPictureData> picture(proxy->GetPictureData());
    proxy->Release();
    return picture;
}

// Gives the items of the colour submenus their swatches ("FrontColor_"
// or "Color_" and the item's place from 0) and empties the list.
void WriteAttachSwatches(std::vector<ovak::VRefPtr<ovak::VMenu>>& ioMenus, const char* inPrefix)
{
    if (ioMenus.empty())
        return;
    ovak::VFilePath resources;
    if (ovak::VFolder* folder = V8ZLocalizationManager::RetainApplicationResourcesFolder()) {
        resources = folder->GetPath();
        folder->Release();
    }
    for (const ovak::VRefPtr<ovak::VMenu>& menu : ioMenus) {
        for (size_t i = 0; i < menu->GetCount(); ++i) {
            const std::string url = "file:Images/Colors/" + std::string(inPrefix) + std::to_string(i) + ".png";
            if (ovak::VRefPtr<ovak::VPictureData> picture = WriteSwatchPicture(resources, url))
                menu->GetItem(i)->SetIcon(picture.Get());
        }
    }
    ioMenus.clear();
}

// The deferred colour submenus get their swatches (the caller holds the
// lock).
void WriteAttachDeferredSwatches(WriteSharedMenus& ioShared)
{
    WriteAttachSwatches(ioShared.fColorDeferred, "FrontColor_");
    WriteAttachSwatches(ioShared.fBackColorDeferred, "Color_");
}

// The characters' colour submenus of the shared set, built when absent
// (the caller holds the lock).
void WriteEnsureColorMenus(WriteSharedMenus& ioShared)
{
    if (ioShared.fColor && ioShared.fBackColor)
        return;
    ovak::VRefPtr<ovak::VMenu> holder = ovak::AdoptRef(new ovak::VMenu(VString()));
    VFormObjectTextEdit_ContextMenu::_AddMenuColor(holder.Get());
    VFormObjectTextEdit_ContextMenu::_AddMenuBackColor(holder.Get());
    if (OVAK_NEVER(holder->GetCount() != 2))
        return;
    ioShared.fColor = holder->GetItem(0)->GetSubMenu();
    ioShared.fBackColor = holder->GetItem(1)->GetSubMenu();
    ioShared.fColorDeferred.push_back(ioShared.fColor);
    ioShared.fBackColorDeferred.push_back(ioShared.fBackColor);
}

// The colour swatches of a node's border or background under the item of
// inPath ("Paragraph:Border:Top"): each swatch keeps the action it invokes
// and the first swatch's colour ("action|first"), its value the colour;
// their pictures wait with the other deferred colour menus.
void WriteAddNodeSwatches(ovak::VMenu& ioMenu, const VString& inPath, bool inBackground, const std::string& inAction,
                          const char* inFirst)
{
    if (inBackground)
        VFormObjectWrite_ContextMenu::_AddMenuBackColor(&ioMenu, false, inPath);
    else
        VFormObjectWrite_ContextMenu::_AddMenuColor(&ioMenu, false, inPath);
    ovak::VMenu* swatches = ioMenu.GetCount() != 0 ? ioMenu.GetItem(ioMenu.GetCount() - 1)->GetSubMenu() : nullptr;
    if (swatches == nullptr)
        return;
    const VString target((inAction + "|" + inFirst).c_str());
    for (size_t i = 0; i < swatches->GetCount(); ++i)
        swatches->GetItem(i)->SetStringValue(target);
}

// An item holding a shared submenu, with the submenu's identifier.
void WriteAddSharedSubMenu(ovak::VMenu& ioMenu, const VString& inTitle, const VString& inID, ovak::VMenu* inSub)
{
    ovak::VMenuItem item(inTitle);
    item.SetCommandID(inID);
    item.SetSubMenu(inSub);
    (void)ioMenu.Append(item);
}

// The last item of a menu holds a submenu of one action's values: marked
// from one state of that action without a value (inKind '=' lengths,
// compared as lengths; '~' words), instead of a state per item.
void WriteMarkGroup(ovak::VMenu& ioMenu, char inKind, const std::string& inAction)
{
    if (ioMenu.GetCount() > 0)
        ioMenu.GetItem(ioMenu.GetCount() - 1)->SetStringValue(VString((std::string(1, inKind) + inAction).c_str()));
}

bool WriteIsGroup(const ovak::VMenuItem& inItem)
{
    const VString& value = inItem.GetStringValue();
    return inItem.GetSubMenu() != nullptr && value.GetLength() > 1 && (value[0] == '=' || value[0] == '~');
}

// The first swatch of a colour submenu (its colour depends on the target).
// A submenu of lengths for an action ("image/width"): 0 to 5 cm (to 2 cm
// under a side), 1 to 5 pt, then the custom entry that asks for a length.
// The items invoke the action with the length; the titles of 1.5 and 2.5
// cm carry two decimals.
void WriteAddLengthMenu(ovak::VMenu& ioParent, const VString& inParentPath, int32_t inNumber,
                        const std::string& inAction, bool inUnderSide)
{
    using Base = VFormObjectTextEdit_ContextMenu;
    VString path = inParentPath;
    path += ":";
    path += Base::_MakeCommandID(uint32_t(inNumber));
    ovak::VMenu& menu = WriteAddSubMenu(ioParent, inNumber, path);
    WriteMarkGroup(ioParent, '=', inAction);
    for (int32_t number = 200; number <= (inUnderSide ? 205 : 209); ++number) {
        const std::string value = Base::_MakeCommandID(uint32_t(number)).ToStdString();
        const std::string title = number == 204 ? "1.50cm" : number == 206 ? "2.50cm" : value;
        WriteAddActionItem(menu, VString(title.c_str()), inAction + "?value=" + value);
    }
    WriteAddSeparator(menu);
    for (int32_t number = 15; number <= 19; ++number) {
        const VString value = Base::_MakeCommandID(uint32_t(number));
        WriteAddActionItem(menu, value, inAction + "?value=" + value.ToStdString());
    }
    ovak::VMenuItem custom(WriteMenuTitle(-1000000));
    VString id = path;
    id += ":";
    id += VString("Custom");
    custom.SetCommandID(id);
    // The action the length the user types goes to.
    custom.SetStringValue(VString(inAction.c_str()));
    (void)menu.Append(custom);
}

// A command path and the name of one more level.
VString WriteJoin(const VString& inPath, const char* inName)
{
    VString out = inPath;
    out += ":";
    out += inName;
    return out;
}

// A submenu of sizes for an action ("minWidth"): 0 cm, 5 and 10 cm (to
// 50 cm but for a picture), 10, 20 and 50 pt, then the custom entry.
void WriteAddSizeMenu(ovak::VMenu& ioParent, const VString& inParentPath, int32_t inNumber, const std::string& inAction,
                      bool inImage, bool inAuto = false)
{
    using Base = VFormObjectTextEdit_ContextMenu;
    VString path = inParentPath;
    path += ":";
    path += Base::_MakeCommandID(uint32_t(inNumber));
    ovak::VMenu& menu = WriteAddSubMenu(ioParent, inNumber, path);
    WriteMarkGroup(ioParent, '=', inAction);
    // A width or height starts with its automatic size, a least size with
    // none.
    if (inAuto)
        WriteAddActionItem(menu, WriteMenuTitle(134), inAction + "?value=auto");
    for (const char* size : {"0cm", "5cm", "10cm", "15cm", "20cm", "30cm", "40cm", "50cm"}) {
        if (inAuto && std::string(size) == "0cm")
            continue;
        if (inImage && std::string(size) == "15cm")
            break;
        WriteAddActionItem(menu, VString(size), inAction + "?value=" + size);
    }
    WriteAddSeparator(menu);
    for (const char* size : {"10pt", "20pt", "50pt"})
        WriteAddActionItem(menu, VString(size), inAction + "?value=" + size);
    ovak::VMenuItem custom(WriteMenuTitle(-1000000));
    custom.SetCommandID(WriteJoin(path, "Custom"));
    custom.SetStringValue(VString(inAction.c_str()));
    (void)menu.Append(custom);
}

// The items every node menu has (kInNode 46 a paragraph, 47 a picture, 61
// a section), their actions in the node's context (inContext: "paragraph/"
// ...): page-break avoidance (paragraphs), margins and paddings by side,
// minimum sizes (paragraphs), the vertical alignment (paragraphs outside
// exact HTML rendering, pictures), the background and the borders, by side
// and, for paragraphs, in the border scope the menu was shown with.
void WriteAddCommonItems(ovak::VMenu& ioNode, const std::string& inPath, const std::string& inContext, int32_t inNode,
                         bool inWysiwyg)
{
    const VString node(inPath.c_str());
    const bool paragraph = inNode == 46, image = inNode == 47;
    WriteAddSeparator(ioNode);
    if (paragraph)
        WriteAddActionItem(ioNode, WriteMenuTitle(124), "avoidPageBreakInsideEnabled");
    for (const auto& [number, name, action] : {std::tuple{92, "Margin", "margin"}, {93, "Padding", "padding"}}) {
        const VString path = WriteJoin(node, name);
        ovak::VMenu& box = WriteAddSubMenu(ioNode, number, path);
        for (const WriteMenuSide& side : kWriteMenuSides)
            WriteAddLengthMenu(box, path, side.fNumber, inContext + action + side.fSuffix, false);
    }
    if (paragraph) {
        WriteAddSizeMenu(ioNode, node, 96, inContext + "width", false, true);
        WriteAddSizeMenu(ioNode, node, 98, inContext + "minWidth", false);
        WriteAddSizeMenu(ioNode, node, 99, inContext + "minHeight", false);
    }
    if (image || (paragraph && !inWysiwyg)) {
        ovak::VMenu& align = WriteAddSubMenu(ioNode, 100, WriteJoin(node, "VAlign"));
        if (image)
            WriteAddActionItem(align, WriteMenuTitle(142), inContext + "verticalAlign?value=baseline");
        for (const auto& [number, word] : {std::pair{138, "top"}, {137, "center"}, {139, "bottom"}})
            WriteAddActionItem(align, WriteMenuTitle(number), inContext + "verticalAlign?value=" + word);
        if (image) {
            WriteAddActionItem(align, WriteMenuTitle(140), inContext + "verticalAlign?value=super");
            WriteAddActionItem(align, WriteMenuTitle(141), inContext + "verticalAlign?value=sub");
        }
    }
    // The background: its colour, its picture and how the picture shows
    // (items for a picture that is not there are hidden by their states).
    {
        const VString path = WriteJoin(node, "Background");
        ovak::VMenu& background = WriteAddSubMenu(ioNode, 108, path);
        // A paragraph's or a picture's first swatch is no background, a
        // section's (its header's, its footer's) white.
        WriteAddNodeSwatches(background, path, true, inContext + "backgroundColor",
                             paragraph || image ? "transparent" : "#FFFFFF");
        WriteAddActionItem(background, WriteMenuTitle(109), inContext + "backgroundImage?value=?");
        WriteAddActionItem(background, WriteMenuTitle(117), inContext + "backgroundImage?value=none");
        struct Choice {
            int32_t fNumber;
            const char* fWord;
        };
        auto choices = [&](int32_t inNumber, const char* inName, const char* inAction,
                           std::initializer_list<Choice> inChoices) {
            ovak::VMenu& sub = WriteAddSubMenu(background, inNumber, WriteJoin(path, inName));
            WriteMarkGroup(background, '~', inContext + inAction);
            // The percentages are their own titles.
            for (const Choice& choice : inChoices)
                WriteAddActionItem(sub,
                                   std::strchr(choice.fWord, '%') != nullptr ? VString(choice.fWord)
                                                                             : WriteMenuTitle(choice.fNumber),
                                   inContext + inAction + "?value=" + choice.fWord);
        };
        choices(110, "HAlign", "backgroundPositionH", {{135, "left"}, {137, "center"}, {136, "right"}});
        choices(111, "VAlign", "backgroundPositionV", {{138, "top"}, {137, "center"}, {139, "bottom"}});
        choices(112, "Repeat", "backgroundRepeat",
                {{144, "repeat"}, {145, "repeat-x"}, {146, "repeat-y"}, {147, "no-repeat"}});
        for (const auto& [number, name, action] :
             {std::tuple{113, "Clipping", "backgroundClip"}, {114, "Origin", "backgroundOrigin"}}) {
            if (inNode == 61)
                choices(number, name, action,
                        {{148, "border-box"}, {149, "padding-box"}, {150, "content-box"}, {151, "paper-box"}});
            else
                choices(number, name, action, {{148, "border-box"}, {149, "padding-box"}, {150, "content-box"}});
        }
        choices(
            115, "Width", "backgroundSizeH",
            {{134, "auto"}, {182, "10%"}, {183, "25%"}, {184, "50%"}, {186, "100%"}, {153, "contain"}, {152, "cover"}});
        choices(116, "Height", "backgroundSizeV",
                {{134, "auto"}, {182, "10%"}, {183, "25%"}, {184, "50%"}, {186, "100%"}});
    }
    // The borders.
    {
        const VString path = WriteJoin(node, "Border");
        ovak::VMenu& border = WriteAddSubMenu(ioNode, 118, path);
        const int32_t scope = paragraph ? VFormObjectWrite_ContextMenu::gBordersInsideOutside : 0;
        if (paragraph) {
            for (const auto& [number, name, bit] : {std::tuple{119, "InsideOnly", 1}, {120, "OutsideOnly", 2}}) {
                ovak::VMenuItem item(WriteMenuTitle(number));
                item.SetCommandID(WriteJoin(path, name));
                item.SetChecked((scope & bit) != 0);
                (void)border.Append(item);
            }
        }
        const std::string scoped = inContext + (scope == 1 ? "inside/" : scope == 2 ? "outside/" : "");
        for (const WriteMenuSide& side : kWriteMenuSides) {
            const VString sidePath = WriteJoin(path, side.fName);
            ovak::VMenu& sideMenu = WriteAddSubMenu(border, side.fNumber, sidePath);
            ovak::VMenu& style = WriteAddSubMenu(sideMenu, 121, WriteJoin(sidePath, "Style"));
            WriteMarkGroup(sideMenu, '~', scoped + "borderStyle" + side.fSuffix);
            for (const auto& [number, word] : {std::pair{163, "none"},
                                               {155, "dotted"},
                                               {156, "dashed"},
                                               {157, "solid"},
                                               {158, "double"},
                                               {162, "groove"},
                                               {161, "ridge"},
                                               {159, "inset"},
                                               {160, "outset"}})
                WriteAddActionItem(style, WriteMenuTitle(number),
                                   scoped + "borderStyle" + side.fSuffix + "?value=" + word);
            WriteAddNodeSwatches(sideMenu, sidePath, false, scoped + "borderColor" + side.fSuffix, "transparent");
            WriteAddLengthMenu(sideMenu, sidePath, 122, scoped + "borderWidth" + side.fSuffix, true);
        }
        WriteAddLengthMenu(border, path, 123, inContext + "borderRadius", false);
    }
}

// The document's paddings, background and borders, through its actions.
void WriteAddDocumentBoxItems(ovak::VMenu& ioMenu)
{
    const VString path("Document:Padding");
    ovak::VMenu& padding = WriteAddSubMenu(ioMenu, 93, path);
    for (const WriteMenuSide& side : kWriteMenuSides)
        WriteAddLengthMenu(padding, path, side.fNumber, std::string("doc/padding") + side.fSuffix, false);
    ovak::VMenu& background = WriteAddSubMenu(ioMenu, 108, VString("Document:Background"));
    WriteAddNodeSwatches(background, VString("Document:Background"), true, "doc/backgroundColor", "#FFFFFF");
    WriteAddActionItem(background, WriteMenuTitle(109), "doc/backgroundImage?value=?");
    WriteAddActionItem(background, WriteMenuTitle(117), "doc/backgroundImage?value=none");
    ovak::VMenu& border = WriteAddSubMenu(ioMenu, 118, VString("Document:Border"));
    for (const WriteMenuSide& side : kWriteMenuSides) {
        const VString sidePath = WriteJoin(VString("Document:Border"), side.fName);
        ovak::VMenu& sideMenu = WriteAddSubMenu(border, side.fNumber, sidePath);
        ovak::VMenu& style = WriteAddSubMenu(sideMenu, 121, WriteJoin(sidePath, "Style"));
        WriteMarkGroup(sideMenu, '~', std::string("doc/borderStyle") + side.fSuffix);
        for (const auto& [number, word] : {std::pair{163, "none"},
                                           {155, "dotted"},
                                           {156, "dashed"},
                                           {157, "solid"},
                                           {158, "double"},
                                           {162, "groove"},
                                           {161, "ridge"},
                                           {159, "inset"},
                                           {160, "outset"}})
            WriteAddActionItem(style, WriteMenuTitle(number),
                               std::string("doc/borderStyle") + side.fSuffix + "?value=" + word);
        WriteAddNodeSwatches(sideMenu, sidePath, false, std::string("doc/borderColor") + side.fSuffix, "transparent");
        WriteAddLengthMenu(sideMenu, sidePath, 122, std::string("doc/borderWidth") + side.fSuffix, true);
    }
}

// The document submenu, for a page mode: the view's zoom and resolution,
// the pages and printing, the display toggles (page frames, headers and
// footers in the page view only), the unit and the bookmarks.
ovak::VMenu* WriteBuildDocumentMenu(int32_t inPageMode, const std::vector<ovak::VRefPtr<ovak::VPaper>>& inPapers)
{
    auto* menu = new ovak::VMenu(WriteMenuTitle(45));
    // The zoom factors, items 183 to 194 but 115 % and 120 %.
    ovak::VMenu& zoom = WriteAddSubMenu(*menu, 51, VString("Document:Zoom"));
    for (int32_t number = 183; number <= 194; ++number) {
        if (number == 187 || number == 188)
            continue;
        // These items are named by their value ("150%").
        const VString value = VFormObjectTextEdit_ContextMenu::_MakeCommandID(uint32_t(number));
        WriteAddActionItem(zoom, value, "zoom?value=" + value.ToStdString());
    }
    // Resolutions, the screen's last.
    ovak::VMenu& dpi = WriteAddSubMenu(*menu, 52, VString("Document:DPI"));
    for (const auto& [number, value] : {std::pair{195, "72"}, {196, "96"}, {197, "100"}, {198, "120"}, {199, "auto"}})
        WriteAddActionItem(dpi,
                           number == 199 ? WriteMenuTitle(number)
                                         : VFormObjectTextEdit_ContextMenu::_MakeCommandID(uint32_t(number)),
                           std::string("dpi?value=") + value);
    WriteAddSeparator(*menu);
    ovak::VMenu& mode = WriteAddSubMenu(*menu, 54, VString("Document:PageViewMode"));
    for (const auto& [number, word] : {std::pair{174, "draft"}, {175, "page"}, {176, "embedded"}})
        WriteAddActionItem(mode, WriteMenuTitle(number), std::string("pageMode?value=") + word);
    // The first 30 papers of the printer; without one the usual three.
    ovak::VMenu& size = WriteAddSubMenu(*menu, 55, VString("Document:PageSize"));
    if (inPapers.empty()) {
        int32_t index = 1;
        for (int32_t number : {177, 178, 179})
            WriteAddActionItem(size, WriteMenuTitle(number), "pageSize?index=" + std::to_string(index++));
    }
    for (size_t i = 0; i < inPapers.size() && i < 30; ++i) {
        const ovak::VPaper* paper = inPapers[i].Get();
        const VString name = paper == nullptr                      ? VString()
                             : paper->GetLocalizedName().IsEmpty() ? paper->GetName()
                                                                   : paper->GetLocalizedName();
        // A paper titled with "..." stands for a dialog, not a size: it
        // gets no item but keeps its number.
        if (name.ToStdString().find("...") != std::string::npos)
            continue;
        WriteAddActionItem(size, name, "pageSize?index=" + std::to_string(i + 1));
    }
    ovak::VMenu& orientation = WriteAddSubMenu(*menu, 56, VString("Document:PageOrientation"));
    for (const auto& [number, word] : {std::pair{180, "portrait"}, {181, "landscape"}})
        WriteAddActionItem(orientation, WriteMenuTitle(number), std::string("pageOrientation?value=") + word);
    WriteAddActionItem(*menu, WriteMenuTitle(57), "print");
    WriteAddSeparator(*menu);
    WriteAddActionItem(*menu, WriteMenuTitle(58), "HtmlWYSIWIGEnabled");
    WriteAddActionItem(*menu, WriteMenuTitle(62), "visibleHiddenChars");
    if (inPageMode == 1) {
        WriteAddActionItem(*menu, WriteMenuTitle(63), "visiblePageFrames");
        WriteAddActionItem(*menu, WriteMenuTitle(64), "visibleHeaders");
        WriteAddActionItem(*menu, WriteMenuTitle(65), "visibleFooters");
    }
    WriteAddActionItem(*menu, WriteMenuTitle(66), "visibleBackground");
    WriteAddActionItem(*menu, WriteMenuTitle(41), "visibleReferences");
    WriteAddActionItem(*menu, WriteMenuTitle(67), "visibleHorizontalRuler");
    WriteAddActionItem(*menu, WriteMenuTitle(68), "visibleVerticalRuler");
    ovak::VMenu& unit = WriteAddSubMenu(*menu, 69, VString("Document:UserUnit"));
    for (const char* word : {"cm", "mm", "in", "pt"})
        WriteAddActionItem(unit, VString(word), std::string("userUnit?value=") + word);
    // The document's expressions computed again.
    {
        ovak::VMenuItem eval(WriteMenuTitle(43));
        eval.SetCommandID(VString("Document:SetDirtyRefs"));
        (void)menu->Append(eval);
    }
    // The document's bookmarks, filled at each showing.
    (void)WriteAddSubMenu(*menu, 70, VString("Document:Bookmarks"));
    // The document's box. Outside the embedded view its margins are the
    // pages' of every section, chosen by length.
    WriteAddSeparator(*menu);
    {
        const VString path("Document:Margin");
        ovak::VMenu& margin = WriteAddSubMenu(*menu, 92, path);
        for (const WriteMenuSide& side : kWriteMenuSides) {
            if (inPageMode == 2) {
                WriteAddLengthMenu(margin, path, side.fNumber, std::string("doc/margin") + side.fSuffix, false);
                continue;
            }
            const VString sidePath = WriteJoin(path, side.fName);
            ovak::VMenu& lengths = WriteAddSubMenu(margin, side.fNumber, sidePath);
            for (const char* value : {"0cm", "0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm", "3cm", "4cm", "5cm",
                                      "-", "1pt", "2pt", "3pt", "4pt", "5pt"}) {
                if (std::string(value) == "-") {
                    WriteAddSeparator(lengths);
                    continue;
                }
                const std::string title = std::string(value) == "1.5cm"   ? "1.50cm"
                                          : std::string(value) == "2.5cm" ? "2.50cm"
                                                                          : value;
                ovak::VMenuItem item(VString(title.c_str()));
                item.SetCommandID(WriteJoin(sidePath, value));
                item.SetStringValue(VString(value));
                (void)lengths.Append(item);
            }
            ovak::VMenuItem custom(WriteMenuTitle(-1000000));
            custom.SetCommandID(WriteJoin(sidePath, "Custom"));
            (void)lengths.Append(custom);
        }
    }
    WriteAddDocumentBoxItems(*menu);
    return menu;
}

// The section's columns ("#section/columns"): their count, spacing, and
// the style, colour and width of the rule between them, each item an
// action marked from its state.
void WriteAddColumnsMenu(ovak::VMenu& ioSection)
{
    auto localized = [](const char* inKey) {
        VString title;
        VFormObjectWriteActionController::LocalizeString(VString(inKey), title);
        return title;
    };
    auto submenu = [](ovak::VMenu& ioParent, const VString& inTitle, const VString& inID) -> ovak::VMenu& {
        ovak::VRefPtr<ovak::VMenu> sub = ovak::AdoptRef(new ovak::VMenu(inTitle));
        ovak::VMenuItem item(inTitle);
        item.SetCommandID(inID);
        item.SetSubMenu(sub.Get());
        return *ioParent.Append(item).GetSubMenu();
    };
    ovak::VMenu& columns = submenu(ioSection, localized("TE_Columns"), VString("#section/columns"));
    ovak::VMenu& count = submenu(columns, localized("TE_ColumnCount"), VString());
    for (int32_t n = 1; n <= 10; ++n)
        WriteAddActionItem(count, VString(std::to_string(n).c_str()), "section/columnCount?value=" + std::to_string(n));
    // Lengths: the title, then the value; "-" a separator.
    auto lengths = [&](const char* inKey, const char* inAction,
                       std::initializer_list<std::pair<const char*, const char*>> inValues) {
        ovak::VMenu& menu = submenu(columns, localized(inKey), VString());
        for (const auto& [title, value] : inValues) {
            if (std::string(title) == "-")
                WriteAddSeparator(menu);
            else
                WriteAddActionItem(menu, VString(title), std::string("section/") + inAction + "?value=" + value);
        }
    };
    lengths("TE_ColumnSpacing", "columnSpacing",
            {{"0", "0pt"},
             {"12 pt", "12pt"},
             {"0.5 in", "0.5in"},
             {"1 in", "1in"},
             {"1.5 in", "1.5in"},
             {"-", ""},
             {"1 cm", "1cm"},
             {"2 cm", "2cm"},
             {"3 cm", "3cm"}});
    ovak::VMenu& style = submenu(columns, localized("TE_ColumnRuleStyle"), VString());
    for (const auto& [key, word] : {std::pair{"TE_TokenNone", "none"},
                                    {"TE_TokenSolid", "solid"},
                                    {"TE_TokenDotted", "dotted"},
                                    {"TE_TokenDashed", "dashed"},
                                    {"TE_TokenDouble", "double"},
                                    {"TE_TokenGroove", "groove"},
                                    {"TE_TokenRidge", "ridge"},
                                    {"TE_TokenInset", "inset"},
                                    {"TE_TokenOutset", "outset"}})
        WriteAddActionItem(style, localized(key), std::string("section/columnRuleStyle?value=") + word);
    // The rule's colours, with the text colours' swatches, then the panel.
    static const char* const kRuleColors[17] = {"#000000", "#AA753F", "#CC7A02", "#EF6B00", "#D81E05", "#BF30B5",
                                                "#6607A5", "#0051BA", "#0099B5", "#009E60", "#4BB51E", "#BAD80A",
                                                "#877530", "#66594C", "#777772", "#3F6075", "#66746B"};
    ovak::VMenu& color = submenu(columns, localized("TE_ColumnRuleColor"), VString());
    for (int32_t i = 0; i < 17; ++i)
        WriteAddActionItem(color, localized(("FrontColor_" + std::to_string(i)).c_str()),
                           std::string("section/columnRuleColor?value=") + kRuleColors[i]);
    WriteAddActionItem(color, localized("FrontColor_17"), "section/columnRuleColor/showDialog");
    // This submenu is built for each showing: its swatches now.
    std::vector<ovak::VRefPtr<ovak::VMenu>> swatched{ovak::VRefPtr<ovak::VMenu>(&color)};
    WriteAttachSwatches(swatched, "FrontColor_");
    lengths("TE_ColumnRuleWidth", "columnRuleWidth",
            {{"1 pt", "1pt"},
             {"2 pt", "2pt"},
             {"2.5 pt", "2.5pt"},
             {"4 pt", "4pt"},
             {"6 pt", "6pt"},
             {"12 pt", "12pt"},
             {"0.5 in", "0.5in"},
             {"1 in", "1in"},
             {"-", ""},
             {"0.5 cm", "0.5cm"},
             {"1 cm", "1cm"},
             {"1.25 cm", "1.25cm"},
             {"1.5 cm", "1.5cm"},
             {"2 cm", "2cm"}});
}

// Every "#" item of a menu and its submenus (with ioGroups, those of the
// value groups go there instead).
void WriteCollectActionItems(ovak::VMenu& ioMenu, std::vector<ovak::VMenuItem*>& ioItems,
                             std::vector<ovak::VMenuItem*>* ioGroups = nullptr)
{
    for (size_t i = 0; i < ioMenu.GetCount(); ++i) {
        ovak::VMenuItem* item = ioMenu.GetItem(i);
        if (ioGroups != nullptr && WriteIsGroup(*item))
            ioGroups->push_back(item);
        else if (item->GetSubMenu() != nullptr)
            WriteCollectActionItems(*item->GetSubMenu(), ioItems, ioGroups);
        else if (item->GetCommandID().BeginsWith(VString("#")))
            ioItems.push_back(item);
    }
}

// The anchoring submenu of the picture menu ("#anchorLayout"): the three
// layouts always; moving to the front and back, the alignments, the origin,
// the sections and the pages where their actions apply to the picture
// (the pages of the current subsection only where the selection is in
// one). Marked later with the other items from the actions' states.
void WriteAddAnchorMenu(ovak::VMenu& ioPicture, VFormObjectWriteActionController& ioActions)
{
    struct Entry {
        const char* fAction;
        const char* fKey;
        std::vector<std::pair<const char*, const char*>> fValues;   // word, title key
    };
    const std::vector<Entry> entries = {
        {"anchorHorizontalAlign",
         "TE_AnchorAlignH",
         {{"left", "TE_TokenLeft"}, {"center", "TE_TokenCenter"}, {"right", "TE_TokenRight"}}},
        {"anchorVerticalAlign",
         "TE_AnchorAlignV",
         {{"top", "TE_TokenTop"}, {"center", "TE_TokenCenter"}, {"bottom", "TE_TokenBottom"}}},
        {"anchorOrigin",
         "TE_AnchorOrigin",
         {{"paper-box", "TE_TokenPaperBox"}, {"header-box", "TE_TokenHeaderBox"}, {"footer-box", "TE_TokenFooterBox"}}},
        {"anchorSection", "TE_AnchorSection", {{"all", "TE_TokenAll"}, {"current", "TE_TokenCurrent"}}},
        {"anchorPage",
         "TE_AnchorPage",
         {{"all", "TE_TokenAll"}, {"current", "TE_TokenCurrent"}, {"currentSubSection", "TE_TokenCurrentSubSection"}}},
    };
    // Which of them apply, asked once.
    ovak::V8ZActionUIStateCollection states;
    for (const char* plain : {"anchorLayout", "moveToFront", "moveToBack"})
        (void)states.Insert(VString(plain));
    for (const Entry& entry : entries) {
        (void)states.Insert(VString(entry.fAction));
        for (const auto& value : entry.fValues)
            (void)states.Insert(VString((std::string(entry.fAction) + "?value=" + value.first).c_str()));
    }
    ioActions.IAH_GetActionsStatus(states);
    auto enabled = [&states](const std::string& inAction) {
        auto it = states.Find(VString(inAction.c_str()));
        return it != states.End() && it->second.State().IsEnabled();
    };
    auto localized = [](const char* inKey) {
        VString title;
        VFormObjectWriteActionController::LocalizeString(VString(inKey), title);
        return title;
    };
    ovak::VRefPtr<ovak::VMenu> anchor = ovak::AdoptRef(new ovak::VMenu(localized("TE_AnchorLayout")));
    for (const auto& [word, key] :
         {std::pair{"inline", "TE_TokenInline"}, {"front", "TE_TokenFront"}, {"behind", "TE_TokenBehind"}})
        WriteAddActionItem(*anchor, localized(key), std::string("anchorLayout?value=") + word);
    for (const auto& [action, key] : {std::pair{"moveToFront", "TE_MoveToFront"}, {"moveToBack", "TE_MoveToBack"}})
        if (enabled(action))
            WriteAddActionItem(*anchor, localized(key), action);
    for (const Entry& entry : entries) {
        if (!enabled(entry.fAction))
            continue;
        ovak::VRefPtr<ovak::VMenu> sub = ovak::AdoptRef(new ovak::VMenu(localized(entry.fKey)));
        for (const auto& [word, key] : entry.fValues) {
            const std::string action = std::string(entry.fAction) + "?value=" + word;
            if (std::string(word) == "currentSubSection" && !enabled(action))
                continue;
            WriteAddActionItem(*sub, localized(key), action);
        }
        ovak::VMenuItem holder(localized(entry.fKey));
        holder.SetCommandID(VString((std::string("#") + entry.fAction).c_str()));
        holder.SetSubMenu(sub.Get());
        (void)anchor->Append(holder);
    }
    ovak::VMenuItem item(localized("TE_AnchorLayout"));
    item.SetCommandID(VString("#anchorLayout"));
    item.SetSubMenu(anchor.Get());
    (void)ioPicture.Append(item);
}

// The characters whose styles a caret shows: the one before it, or at the
// start of a paragraph the one after it (none in an empty text). A
// selection is examined as it is.
void WriteExaminedRange(const ovak::VDocFlow& inDoc, int32_t& ioStart, int32_t& ioEnd)
{
    if (ioStart != ioEnd)
        return;
    if (ioStart > 0 && inDoc.GetPlainText(ioStart - 1, ioStart).GetUniChar(1) != 13)
        --ioStart;
    else if (ioEnd < inDoc.GetLength())
        ++ioEnd;
}

// The key of the title a page of a section's own kind adds (first, left or
// right pages); null for the pages of all kinds.
const char* WritePageKindKey(int32_t inKind)
{
    switch (inKind) {
        case ovak::kPageSection_First:
            return "TE_FirstPage";
        case ovak::kPageSection_Left:
            return "TE_LeftPage";
        case ovak::kPageSection_Right:
            return "TE_RightPage";
        default:
            return nullptr;
    }
}

}   // namespace

void WriteInitSharedColorMenus()
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    WriteEnsureColorMenus(SharedMenus());
}

void VFormObjectWrite_ContextMenu::_UpdateMenu(bool inShowHTMLWysiwyg)
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    WriteSharedMenus& shared = SharedMenus();
    if (shared.fWysiwyg == inShowHTMLWysiwyg)
        return;
    shared.fWysiwyg = inShowHTMLWysiwyg;
    // A menu not built yet is built at the first assembly.
    if (shared.fDocument) {
        shared.fDocument = ovak::AdoptRef(WriteBuildDocumentMenu(shared.fPageMode, shared.fPapers));
        ++shared.fBuilds;
    }
}

uint32_t VFormObjectWrite_ContextMenu::GetSharedMenuBuilds()
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    return SharedMenus().fBuilds;
}

void VFormObjectWrite_ContextMenu::_DeleteMenuCommon()
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    WriteSharedMenus& shared = SharedMenus();
    shared.fDocument = nullptr;
    shared.fPageMode = -1;
    shared.fPrinter.Clear();
    shared.fPapers.clear();
    shared.fWysiwyg = false;
    shared.fColor = nullptr;
    shared.fBackColor = nullptr;
    shared.fColorDeferred.clear();
    shared.fBackColorDeferred.clear();
}

namespace {

// The colour submenu just appended to ioMenu, its identifiers put under the
// menu's own ("Style:Underline" gives "Style:Underline:Color" and
// "Style:Underline:Color:Color?1" ...); null when none was appended.
ovak::VMenu* WriteLastColorMenu(ovak::VMenu& ioMenu, const VString& inMenuID)
{
    ovak::VMenuItem* holder = ioMenu.GetCount() != 0 ? ioMenu.GetItem(ioMenu.GetCount() - 1) : nullptr;
    ovak::VMenu* sub = holder != nullptr ? holder->GetSubMenu() : nullptr;
    if (sub == nullptr || inMenuID.IsEmpty())
        return sub;
    const std::string prefix = inMenuID.ToStdString() + ":";
    holder->SetCommandID(VString((prefix + holder->GetCommandID().ToStdString()).c_str()));
    for (size_t i = 0; i < sub->GetCount(); ++i) {
        ovak::VMenuItem* swatch = sub->GetItem(i);
        swatch->SetCommandID(VString((prefix + swatch->GetCommandID().ToStdString()).c_str()));
    }
    return sub;
}

}   // namespace

void VFormObjectWrite_ContextMenu::_AddMenuColor(ovak::VMenu* ioMenu, bool inIcons, const VString& inMenuID)
{
    if (ioMenu == nullptr)
        return;
    VFormObjectTextEdit_ContextMenu::_AddMenuColor(ioMenu);
    ovak::VMenu* sub = WriteLastColorMenu(*ioMenu, inMenuID);
    if (OVAK_NEVER(sub == nullptr))
        return;
    std::vector<ovak::VRefPtr<ovak::VMenu>> now{ovak::VRefPtr<ovak::VMenu>(sub)};
    if (inIcons) {
        WriteAttachSwatches(now, "FrontColor_");
        return;
    }
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    SharedMenus().fColorDeferred.push_back(now.front());
}

void VFormObjectWrite_ContextMenu::_AddMenuBackColor(ovak::VMenu* ioMenu, bool inIcons, const VString& inMenuID)
{
    if (ioMenu == nullptr)
        return;
    VFormObjectTextEdit_ContextMenu::_AddMenuBackColor(ioMenu);
    ovak::VMenu* sub = WriteLastColorMenu(*ioMenu, inMenuID);
    if (OVAK_NEVER(sub == nullptr))
        return;
    std::vector<ovak::VRefPtr<ovak::VMenu>> now{ovak::VRefPtr<ovak::VMenu>(sub)};
    if (inIcons) {
        WriteAttachSwatches(now, "Color_");
        return;
    }
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    SharedMenus().fBackColorDeferred.push_back(now.front());
}

void VFormObjectWrite_ContextMenu::_UpdateDeferredColorMenus()
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    WriteAttachDeferredSwatches(SharedMenus());
}

size_t VFormObjectWrite_ContextMenu::GetDeferredColorMenuCount()
{
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    return SharedMenus().fColorDeferred.size() + SharedMenus().fBackColorDeferred.size();
}

void VFormObjectWrite_ContextMenu::Simulate(bool inOn, const VString* inCommandID)
{
    if (inOn && inCommandID != nullptr && !inCommandID->IsEmpty())
        fSimulatedCommand = *inCommandID;
    else
        fSimulatedCommand.Clear();
}

void VFormObjectWrite_ContextMenu::_AddMenuItemsEx(ovak::VMenu* ioMenu)
{
    VFormObjectWriteActionController& actions = fArea->GetActionController();
    fSectionPageKind = ovak::kPageSection_All;
    if (ioMenu->GetCount() > 0)
        WriteAddSeparator(*ioMenu);
    // The shared document submenu, built again only for another page mode
    // or printer (the caller holds the lock).
    WriteSharedMenus& shared = SharedMenus();
    const int32_t pageMode = fArea->GetViewSettings().layoutPageMode;
    const std::vector<ovak::VRefPtr<ovak::VPaper>>& papers = actions.GetPrintInfo().GetPapers();
    const VString printer = actions.GetPrintInfo().GetPrinterName();
    _UpdateMenu(fArea->GetViewSettings().showHTMLWysiwyg == 1);
    if (!shared.fDocument || shared.fPageMode != pageMode || !shared.fPrinter.EqualToString(printer, true)) {
        shared.fDocument = ovak::AdoptRef(WriteBuildDocumentMenu(pageMode, papers));
        shared.fPageMode = pageMode;
        shared.fPrinter = printer;
        shared.fPapers = papers;
        ++shared.fBuilds;
    }
    ovak::VMenuItem document(WriteMenuTitle(45));
    document.SetCommandID(VString("Document"));
    document.SetSubMenu(shared.fDocument.Get());
    (void)ioMenu->Append(document);
    ovak::VDocText* doc = fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    if (ovak::VMenuItem* bookmarks = shared.fDocument->FindItemByCommandID(VString("Document:Bookmarks"));
        bookmarks != nullptr && bookmarks->GetSubMenu() != nullptr) {
        ovak::VMenu& list = *bookmarks->GetSubMenu();
        list.Clear();
        const std::vector<VString> names = doc != nullptr ? doc->GetBookmarkNames() : std::vector<VString>();
        for (size_t i = 0; i < names.size(); ++i) {
            ovak::VMenuItem item(names[i]);
            item.SetCommandID(VString(("Document:Bookmarks:BM?" + std::to_string(i + 1)).c_str()));
            item.SetStringValue(names[i]);
            (void)list.Append(item);
        }
        bookmarks->SetEnabled(!names.empty());
    }
    int32_t start = 0, end = 0;
    if (ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit()) {
        view->GetSelection(start, end);
        if (end < 0)
            end = int32_t(view->GetTextLength());
    }
    const bool wysiwyg = fArea->GetViewSettings().showHTMLWysiwyg == 1;
    // The paragraph, where it can be changed.
    if (fEditable) {
        // The paragraph: its alignment and its style sheets.
        ovak::VMenu& paragraph = WriteAddSubMenu(*ioMenu, 46, VString("Paragraph"));
        ovak::VMenu& align = WriteAddSubMenu(paragraph, 78, VString("Paragraph:TextAlign"));
        for (const auto& [number, word] : {std::pair{135, "left"}, {137, "center"}, {136, "right"}, {143, "justify"}})
            WriteAddActionItem(align, WriteMenuTitle(number), std::string("textAlign?value=") + word);
        // The first line's indent, the line height, the direction.
        WriteAddLengthMenu(paragraph, VString("Paragraph"), 79, "textIndent", false);
        ovak::VMenu& lineHeight = WriteAddSubMenu(paragraph, 80, VString("Paragraph:LineHeight"));
        for (const char* percent : {"100%", "115%", "120%", "125%", "150%", "200%", "300%", "400%"})
            WriteAddActionItem(lineHeight, VString(percent), std::string("lineHeight?value=") + percent);
        ovak::VMenu& direction = WriteAddSubMenu(paragraph, 81, VString("Paragraph:Direction"));
        WriteAddActionItem(direction, WriteMenuTitle(170), "direction?value=ltr");
        WriteAddActionItem(direction, WriteMenuTitle(171), "direction?value=rtl");
        // The tab stops (outside exact HTML rendering): their distance and kind.
        if (!wysiwyg) {
            ovak::VMenu& offset = WriteAddSubMenu(paragraph, 82, VString("Paragraph:TabStopOffset"));
            for (const char* value : {"0cm", "0.5cm", "1cm", "1.25cm", "1.5cm", "2cm", "2.5cm", "3cm", "4cm", "5cm",
                                      "-", "1pt", "2pt", "3pt", "4pt", "5pt"}) {
                if (std::string(value) == "-") {
                    WriteAddSeparator(offset);
                    continue;
                }
                const std::string title = std::string(value) == "1.5cm"   ? "1.50cm"
                                          : std::string(value) == "2.5cm" ? "2.50cm"
                                                                          : value;
                ovak::VMenuItem item(VString(title.c_str()));
                item.SetCommandID(WriteJoin(VString("Paragraph:TabStopOffset"), value));
                item.SetStringValue(VString(value));
                (void)offset.Append(item);
            }
            ovak::VMenuItem custom(WriteMenuTitle(-1000000));
            custom.SetCommandID(VString("Paragraph:TabStopOffset:Custom"));
            (void)offset.Append(custom);
            ovak::VMenu& kind = WriteAddSubMenu(paragraph, 83, VString("Paragraph:TabStopType"));
            for (const auto& [number, name, code] : {std::tuple{135, "Left", 0},
                                                     {137, "Center", 2},
                                                     {136, "Right", 1},
                                                     {172, "Decimal", 3},
                                                     {173, "Bar", 4}}) {
                ovak::VMenuItem item(WriteMenuTitle(number));
                item.SetCommandID(WriteJoin(VString("Paragraph:TabStopType"), name));
                item.SetValue(code);
                (void)kind.Append(item);
            }
        }
        // Bullets and numberings (some shapes only outside exact HTML
        // rendering), the list's picture and start number.
        struct ListEntry {
            int32_t fNumber;
            const char* fWord;
            bool fWysiwyg;
        };
        static const ListEntry kBullets[] = {{222, "disc", true},     {223, "circle", true},
                                             {224, "square", true},   {225, "hollow-square", false},
                                             {226, "diamond", false}, {227, "club", false}};
        static const ListEntry kNumberings[] = {{228, "decimal", true},     {229, "decimal-leading-zero", true},
                                                {230, "lower-latin", true}, {231, "lower-roman", true},
                                                {232, "upper-latin", true}, {233, "upper-roman", true},
                                                {234, "lower-greek", true}, {235, "decimal-greek", false},
                                                {236, "armenian", true},    {237, "georgian", true},
                                                {238, "hebrew", true},      {239, "hiragana", true},
                                                {240, "katakana", true},    {241, "cjk-ideographic", true}};
        for (const auto& [number, name, entries] :
             {std::tuple{87, "Paragraph:UList", std::vector<ListEntry>(std::begin(kBullets), std::end(kBullets))},
              {88, "Paragraph:OList", std::vector<ListEntry>(std::begin(kNumberings), std::end(kNumberings))}}) {
            ovak::VMenu& list = WriteAddSubMenu(paragraph, number, VString(name));
            WriteAddActionItem(list, WriteMenuTitle(163), "listStyleType?value=none");
            for (const ListEntry& entry : entries)
                if (entry.fWysiwyg || !wysiwyg)
                    WriteAddActionItem(list, WriteMenuTitle(entry.fNumber),
                                       std::string("listStyleType?value=") + entry.fWord);
            WriteAddSeparator(list);
            if (number == 87) {
                WriteAddActionItem(list, WriteMenuTitle(90), "listStyleImage?value=?");
            } else {
                ovak::VMenuItem startNumber(WriteMenuTitle(89));
                startNumber.SetCommandID(VString("Paragraph:OList:StartNumber"));
                (void)list.Append(startNumber);
            }
        }
        // The selection's paragraphs joined into one, or split at their
        // line breaks.
        WriteAddActionItem(paragraph, WriteMenuTitle(84), "merge");
        WriteAddActionItem(paragraph, WriteMenuTitle(85), "split");
        _AddMenuClass(paragraph, 46, doc, start, end);
        WriteAddActionItem(paragraph, WriteMenuTitle(91), "widowAndOrphanControlEnabled");
        WriteAddCommonItems(paragraph, "Paragraph", "paragraph/", 46, wysiwyg);
    }
    // A selected picture's anchoring, where it can be changed.
    if (fEditable && fArea->GetVFrameTextEdit() != nullptr) {
        ovak::V8ZActionUIStateCollection image;
        (void)image.Insert(VString("anchorLayout"));
        actions.IAH_GetActionsStatus(image);
        if (image.Begin()->second.State().IsEnabled()) {
            ovak::VMenu& picture = WriteAddSubMenu(*ioMenu, 47, VString("Image"));
            // Its style sheets, its size and the common items, then how it
            // is anchored.
            _AddMenuClass(picture, 47, doc, start, end);
            WriteAddSeparator(picture);
            WriteAddLengthMenu(picture, VString("Image"), 96, "image/width", false);
            WriteAddLengthMenu(picture, VString("Image"), 97, "image/height", false);
            WriteAddCommonItems(picture, "Image", "image/", 47, fArea->GetViewSettings().showHTMLWysiwyg == 1);
            WriteAddAnchorMenu(picture, actions);
        }
    }
    // The section, in the paged views: its name, the orientation of its
    // pages, its columns, its header and footer (removable while the
    // section has them). Only an area that can be changed may open it.
    if (pageMode != 2) {
        const int32_t index = doc != nullptr ? fArea->GetSectionOfSelection(*doc, start) : 1;
        ovak::VMenu& section = WriteAddSubMenu(*ioMenu, 61, VString("Section"));
        // Titled by the section's name, else by its number; on a page of
        // its own kind (first, left or right) that kind follows.
        VString title = doc != nullptr ? doc->GetSectionName(index) : VString();
        if (title.IsEmpty()) {
            title = WriteMenuTitle(61);
            title += VString((" " + std::to_string(index)).c_str());
        }
        fSectionPageKind = _PageKindAt(start, index);
        if (const char* key = WritePageKindKey(fSectionPageKind)) {
            VString kind;
            VFormObjectWriteActionController::LocalizeString(VString(key), kind);
            title += " (";
            title += kind;
            title += ")";
        }
        ovak::VMenuItem* sectionItem = ioMenu->GetItem(ioMenu->GetCount() - 1);
        sectionItem->SetTitle(title);
        sectionItem->SetEnabled(fEditable);
        {
            ovak::VMenuItem rename(WriteMenuTitle(77));
            rename.SetCommandID(VFormObjectTextEdit_ContextMenu::_MakeCommandID2(61, 77));
            rename.SetEnabled(fEditable && doc != nullptr);
            (void)section.Append(rename);
        }
        // The orientation of this section's pages.
        ovak::VMenu& orientation = WriteAddSubMenu(section, 56, VString("Section:PageOrientation"));
        for (const auto& [number, word] : {std::pair{180, "portrait"}, {181, "landscape"}})
            WriteAddActionItem(orientation, WriteMenuTitle(number),
                               std::string("section/pageOrientation?value=") + word);
        WriteAddActionItem(section, WriteMenuTitle(71), "section/differentFirstPage");
        WriteAddActionItem(section, WriteMenuTitle(72), "section/differentLeftRightPages");
        // Columns are no part of exact HTML rendering.
        if (!wysiwyg)
            WriteAddColumnsMenu(section);
        // The header and the footer: their margins, paddings, background
        // and borders where the section has them and they can be changed,
        // and their removal.
        for (const auto& [number, remove, header] : {std::tuple{73, 75, true}, {74, 76, false}}) {
            // Those of the kind of page the selection is on.
            ovak::VRefPtr<ovak::VDocContainer> part;
            const auto kind = ovak::ePageSection(fSectionPageKind);
            if (doc != nullptr)
                part = ovak::AdoptRef(header ? doc->RetainHeader(index, kind, false)
                                             : doc->RetainFooter(index, kind, false));
            const char* name = header ? "Header" : "Footer";
            ovak::VMenu& flow = WriteAddSubMenu(section, number, WriteJoin(VString("Section"), name));
            section.GetItem(section.GetCount() - 1)->SetEnabled(fEditable && part);
            if (fEditable && part) {
                WriteAddCommonItems(flow, std::string("Section:") + name, header ? "header/" : "footer/", number,
                                    wysiwyg);
                // The items start after no separator of their own.
                if (flow.GetCount() > 0 && flow.GetItem(0)->IsSeparator())
                    flow.Remove(0);
            }
            ovak::VMenuItem item(WriteMenuTitle(remove));
            item.SetCommandID(VFormObjectTextEdit_ContextMenu::_MakeCommandID2(61, uint32_t(remove)));
            item.SetEnabled(fEditable && part);
            (void)section.Append(item);
        }
        // The section's page margins, paddings, background and borders.
        if (fEditable)
            WriteAddCommonItems(section, "Section", "section/", 61, wysiwyg);
    }
    // The pictures shown again from their sources.
    {
        ovak::VMenuItem refresh(WriteMenuTitle(50));
        refresh.SetCommandID(VFormObjectTextEdit_ContextMenu::_MakeCommandID(50));
        (void)ioMenu->Append(refresh);
    }
    if (!fEditable)
        return;
    // A new picture; in the paged views the page, column and section
    // breaks (exact HTML rendering has no columns).
    auto appendItem = [ioMenu](int32_t inNumber) {
        ovak::VMenuItem item(WriteMenuTitle(inNumber));
        item.SetCommandID(VFormObjectTextEdit_ContextMenu::_MakeCommandID(uint32_t(inNumber)));
        (void)ioMenu->Append(item);
    };
    appendItem(49);
    if (pageMode != 2) {
        appendItem(59);
        if (!wysiwyg) {
            VString title;
            VFormObjectWriteActionController::LocalizeString(VString("TE_InsertColumnBreak"), title);
            WriteAddActionItem(*ioMenu, title, "insertColumnBreak");
        }
        appendItem(60);
    }
    // The table actions that apply, with their own titles.
    ovak::V8ZActionUIStateCollection tables;
    static const char* const kTableActions[][2] = {{"insertRowAbove", "TE_InsertRowAbove"},
                                                   {"insertRowBelow", "TE_InsertRowBelow"},
                                                   {"insertColumnToTheLeft", "TE_InsertColumnToTheLeft"},
                                                   {"insertColumnToTheRight", "TE_InsertColumnToTheRight"},
                                                   {"deleteRows", "TE_DeleteRows"},
                                                   {"deleteColumns", "TE_DeleteColumns"}};
    for (const auto& entry : kTableActions)
        (void)tables.Insert(VString(entry[0]));
    actions.IAH_GetActionsStatus(tables);
    bool separated = false;
    for (const auto& entry : kTableActions) {
        auto it = tables.Find(VString(entry[0]));
        if (it == tables.End() || !it->second.State().IsEnabled())
            continue;
        if (!separated) {
            WriteAddSeparator(*ioMenu);
            separated = true;
        }
        VString title;
        VFormObjectWriteActionController::LocalizeString(VString(entry[1]), title);
        WriteAddActionItem(*ioMenu, title, entry[0]);
    }
}

void VFormObjectWrite_ContextMenu::_AddMenuTextItems(ovak::VMenu* ioMenu)
{
    WriteSharedMenus& shared = SharedMenus();
    ovak::VDocText* doc = fArea->GetBoundDocument() != nullptr ? fArea->GetBoundDocument()->GetDocument() : nullptr;
    int32_t start = 0, end = 0;
    if (ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit()) {
        view->GetSelection(start, end);
        if (end < 0)
            end = int32_t(view->GetTextLength());
    }
    if (ioMenu->GetCount() > 0)
        WriteAddSeparator(*ioMenu);
    // The font chooser on the selection's font.
    {
        ovak::VMenuItem font(WriteMenuTitle(VFormObjectTextEdit_ContextMenu::kItem_ShowFontDialog));
        font.SetCommandID(VFormObjectTextEdit_ContextMenu::_MakeCommandID(
            uint32_t(VFormObjectTextEdit_ContextMenu::kItem_ShowFontDialog)));
        (void)ioMenu->Append(font);
    }
    // The last used fonts, the selection's own checked.
    const std::vector<VString> fonts = ovak::VFontMgr::GetLastUsedFontNames();
    if (!fonts.empty()) {
        VString current;
        if (doc != nullptr) {
            // A caret examines the character before it, or the one
            // after it at the start of a paragraph.
            int32_t from = start, to = end;
            WriteExaminedRange(fArea->EditedFlow(*doc), from, to);
            ovak::VRefPtr<ovak::VTreeTextStyle> styles = ovak::AdoptRef(fArea->EditedFlow(*doc).RetainStyles(from, to));
            if (styles && styles->fUniform.Has(ovak::VTextStyle::kFont) &&
                (styles->fMixed & ovak::VTextStyle::kFont) == 0)
                current = styles->fUniform.fFont;
        }
        ovak::VMenu& recent = WriteAddSubMenu(*ioMenu, 9, VString("LastUsedFonts"));
        for (size_t i = 0; i < fonts.size(); ++i) {
            ovak::VMenuItem item(fonts[i]);
            item.SetCommandID(VString(("LastUsedFonts:Font?" + std::to_string(i + 1)).c_str()));
            item.SetStringValue(fonts[i]);
            item.SetChecked(!current.IsEmpty() && current.EqualToStringRaw(fonts[i]));
            (void)recent.Append(item);
        }
    }
    // The character decorations of the selection (the text menu's items).
    ovak::VMenu& style = WriteAddSubMenu(*ioMenu, 5, VString("Style"));
    for (const auto& [number, action] :
         {std::pair{11, "fontBold"}, {12, "fontItalic"}, {13, "fontUnderline"}, {14, "fontLinethrough"}})
        WriteAddActionItem(style, WriteMenuTitle(number), action);
    // The decorations' styles and colours, the shadow, the vertical
    // position and the case (exact HTML rendering has no decoration
    // styles nor small capitals).
    const bool wysiwygStyle = fArea->GetViewSettings().showHTMLWysiwyg == 1;
    if (!wysiwygStyle) {
        for (const auto& [number, name, action] :
             {std::tuple{13, "Style:Underline", "textUnderline"}, {14, "Style:LineThrough", "textLinethrough"}}) {
            ovak::VMenu& decoration = WriteAddSubMenu(style, number, VString(name));
            WriteMarkGroup(style, '~', std::string(action) + "Style");
            for (const auto& [entry, word] : {std::pair{163, "none"},
                                              {157, "solid"},
                                              {155, "dotted"},
                                              {156, "dashed"},
                                              {158, "double"},
                                              {168, "semi-transparent"},
                                              {169, "word"}})
                WriteAddActionItem(decoration, WriteMenuTitle(entry), std::string(action) + "Style?value=" + word);
            // The decoration's colour: the swatches, their pictures
            // attached with the other deferred ones below.
            _AddMenuColor(&decoration, false, VString(name));
        }
    }
    ovak::VMenu& shadow = WriteAddSubMenu(style, 133, VString("Style:Shadow"));
    WriteAddActionItem(shadow, WriteMenuTitle(163), "textShadowColor?value=none");
    _AddMenuColor(&shadow, false, VString("Style:Shadow"));
    WriteAddActionItem(style, WriteMenuTitle(140), "fontSuperscript");
    WriteAddActionItem(style, WriteMenuTitle(141), "fontSubscript");
    WriteAddSeparator(style);
    for (const auto& [number, word] :
         {std::pair{164, "capitalize"}, {165, "lowercase"}, {166, "uppercase"}, {167, "small-uppercase"}})
        if (number != 167 || !wysiwygStyle)
            WriteAddActionItem(style, WriteMenuTitle(number), std::string("textTransform?value=") + word);
    // The sizes of the text menu, the selection's checked.
    ovak::VMenu& sizes = WriteAddSubMenu(*ioMenu, 4, VString("Size"));
    for (int32_t points : text_menu_choices::kSizes)
        WriteAddActionItem(sizes, VString(std::to_string(points).c_str()),
                           "fontSize?value=" + std::to_string(points) + "pt");
    // The characters' colours, shared by every area.
    WriteEnsureColorMenus(shared);
    WriteAttachDeferredSwatches(shared);
    WriteAddSharedSubMenu(*ioMenu, shared.fColor->GetTitle(), VString("Color"), shared.fColor.Get());
    WriteAddSharedSubMenu(*ioMenu, shared.fBackColor->GetTitle(), VString("BackgroundColor"), shared.fBackColor.Get());
}

void VFormObjectWrite_ContextMenu::_AddMenuClass(ovak::VMenu& ioNode, int32_t inNode, ovak::VDocText* inDoc,
                                                 int32_t inStart, int32_t inEnd)
{
    using Base = VFormObjectTextEdit_ContextMenu;
    const bool image = inNode == 47;
    const ovak::eDocNodeType kind = image ? ovak::kDOC_NODE_TYPE_IMAGE : ovak::kDOC_NODE_TYPE_PARAGRAPH;
    const uint32_t node = uint32_t(inNode);
    ovak::VMenu& sheets = WriteAddSubMenu(ioNode, 48, Base::_MakeCommandID2(node, 48));
    ovak::VMenu& select = WriteAddSubMenu(sheets, 125, Base::_MakeCommandID3(node, 48, 125));
    ovak::VMenu& remove = WriteAddSubMenu(sheets, 132, Base::_MakeCommandID3(node, 48, 132));
    const size_t count = inDoc != nullptr ? inDoc->GetClassStyles().GetClassStyleCount(kind) : 0;
    const VString removePath = Base::_MakeCommandID3(node, 48, 132);
    for (size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(i + 1);
        // Their titles come with their states.
        WriteAddActionItem(select, VString(number.c_str()),
                           std::string(image ? "image/" : "") + "styleSheet?index=" + number);
        ovak::VRefPtr<ovak::VDocClassStyle> sheet = ovak::AdoptRef(inDoc->GetClassStyles().RetainClassStyle(kind, i));
        // A sheet without a name has no entry; the next ones keep their
        // numbers.
        if (!sheet || sheet->GetClass().IsEmpty())
            continue;
        VString title = sheet->GetClass();
        ovak::VDocNode::ClassNameToDisplayName(title);
        ovak::VMenuItem entry(title);
        VString id = removePath;
        id += ":Class?";
        id += VString(number.c_str());
        entry.SetCommandID(id);
        entry.SetStringValue(sheet->GetClass());
        entry.SetEnabled(fEditable);
        (void)remove.Append(entry);
    }
    sheets.GetItem(0)->SetEnabled(count > 0);
    sheets.GetItem(1)->SetEnabled(count > 0 && fEditable);
    // The node's own sheet, which an update makes again.
    ovak::VRefPtr<ovak::VDocNode> current;
    if (inDoc != nullptr && image && fArea->GetVFrameTextEdit() != nullptr)
        current = VFormObjectWriteActionController::RetainSelectedPicture(*inDoc, *fArea->GetVFrameTextEdit(), inStart,
                                                                          inEnd);
    else if (inDoc != nullptr)
        current = ovak::AdoptRef(fArea->EditedFlow(*inDoc).RetainNodeAt(inStart, ovak::kDOC_NODE_TYPE_PARAGRAPH));
    for (const auto& [number, enabled] :
         {std::pair{126, fEditable}, {127, fEditable && current && !current->GetClass().IsEmpty()}}) {
        ovak::VMenuItem item(WriteMenuTitle(number));
        item.SetCommandID(Base::_MakeCommandID3(node, 48, uint32_t(number)));
        item.SetEnabled(enabled);
        (void)sheets.Append(item);
    }
}

void VFormObjectWrite_ContextMenu::_UpdateMenuCommon(ovak::VMenu& ioMenu)
{
    std::vector<ovak::VMenuItem*> items;
    std::vector<ovak::VMenuItem*> groups;
    WriteCollectActionItems(ioMenu, items, &groups);
    ovak::V8ZActionUIStateCollection states;
    for (ovak::VMenuItem* item : items) {
        VString action = item->GetCommandID();
        action.Remove(1, 1);
        (void)states.Insert(action);
    }
    for (ovak::VMenuItem* group : groups) {
        VString action = group->GetStringValue();
        action.Remove(1, 1);
        (void)states.Insert(action);
    }
    // The section's header and footer submenus reach them from outside.
    VFormObjectWriteActionController& controller = fArea->GetActionController();
    controller.SetHeaderAndFooterOpen(true, fSectionPageKind);
    controller.IAH_GetActionsStatus(states);
    controller.SetHeaderAndFooterOpen(false);
    fMixed.clear();
    // A group's items: enabled as the action, the one of its value checked.
    for (ovak::VMenuItem* group : groups) {
        VString action = group->GetStringValue();
        const bool lengths = action[0] == '=';
        action.Remove(1, 1);
        auto it = states.Find(action);
        if (it == states.End())
            continue;
        const ovak::V8ZUIState& state = it->second.State();
        const VString& current = it->second.GetValueForUpdate();
        const VIndex at = current.Find(VString("?value="));
        VString value;
        if (at > 0)
            current.GetSubString(at + 7, current.GetLength() - at - 6, value);
        ovak::VDimensionCSS currentLength;
        const uint32_t units = ovak::VDimensionCSS::kUnitMask_Absolute | ovak::VDimensionCSS::kUnitMask_Pixels |
                               ovak::VDimensionCSS::kUnitMask_Percent;
        const bool hasLength = lengths && !value.IsEmpty() && currentLength.FromStringCSS(value, 96, units, 0);
        ovak::VMenu& sub = *group->GetSubMenu();
        for (size_t i = 0; i < sub.GetCount(); ++i) {
            ovak::VMenuItem* item = sub.GetItem(i);
            const VString& id = item->GetCommandID();
            const VIndex valueAt = id.Find(VString("?value="));
            if (!id.BeginsWith(VString("#")) || valueAt <= 0) {
                item->SetEnabled(state.IsEnabled());
                continue;
            }
            VString own;
            id.GetSubString(valueAt + 7, id.GetLength() - valueAt - 6, own);
            item->SetEnabled(state.IsEnabled());
            item->SetVisible(state.IsVisible());
            ovak::VDimensionCSS length;
            bool checked = false;
            if (lengths)
                checked = (!value.IsEmpty() && own.EqualToString(value, false)) ||
                          (hasLength && length.FromStringCSS(own, 96, units, 0) &&
                           (length.GetUnit() == ovak::kCSSUNIT_PERCENT) ==
                               (currentLength.GetUnit() == ovak::kCSSUNIT_PERCENT) &&
                           length.GetIntegerAmount(96) == currentLength.GetIntegerAmount(96));
            else
                checked = !value.IsEmpty() && own.EqualToString(value, false);
            item->SetChecked(checked && !state.IsMixed());
        }
    }
    for (ovak::VMenuItem* item : items) {
        VString action = item->GetCommandID();
        action.Remove(1, 1);
        auto it = states.Find(action);
        if (it == states.End())
            continue;
        const ovak::V8ZUIState& state = it->second.State();
        item->SetEnabled(state.IsEnabled());
        item->SetVisible(state.IsVisible());
        item->SetChecked(state.IsChecked());
        item->SetMixed(state.IsMixed());
        if (state.IsMixed())
            fMixed.push_back(item->GetCommandID());
        if (!it->second.GetDisplayName().IsEmpty())
            item->SetTitle(it->second.GetDisplayName());
    }
}

ovak::VMenu* VFormObjectWrite_ContextMenu::RetainMenu(bool inReadOnly)
{
    auto* menu = new ovak::VMenu(VString());
    // The editing items first.
    struct Edit {
        int32_t fNumber;
        const char* fID;
        bool fChanges;
    };
    for (const Edit& edit : {Edit{1, "Cut", true}, Edit{2, "Copy", false}, Edit{3, "Paste", true}}) {
        if (inReadOnly && edit.fChanges)
            continue;
        ovak::VMenuItem item(VFormObjectTextEdit_ContextMenu::_GetMenuDefaultTitle(edit.fNumber));
        item.SetCommandID(VString(edit.fID));
        (void)menu->Append(item);
    }
    // A dimmed area, or one without the focus, offers nothing more.
    fEditable = !inReadOnly && !fArea->IsDimmed();
    if (fArea->IsDimmed() || !fArea->HasMenuFocus())
        return menu;
    const std::lock_guard<std::recursive_mutex> lock(gMenuInitMutex);
    _AddMenuItemsEx(menu);
    // Then the characters' own items, where they can be changed.
    if (fEditable)
        _AddMenuTextItems(menu);
    _UpdateMenuCommon(*menu);
    _DisableMissingFaces(*menu);
    _UpdateAllSectionsMargins(*menu);
    _UpdateParaTabs(*menu);
    // A list's "none" is never shown chosen.
    std::vector<ovak::VMenuItem*> items;
    WriteCollectActionItems(*menu, items);
    for (ovak::VMenuItem* item : items)
        if (item->GetCommandID().EqualToString(VString("#listStyleType?value=none"), false))
            item->SetChecked(false);
    return menu;
}

int32_t VFormObjectWrite_ContextMenu::_PageKindAt(int32_t inPos, int32_t inSection)
{
    if (fArea->GetViewSettings().layoutPageMode != 1)
        return ovak::kPageSection_All;
    // The pages as the area prints them.
    ovak::VRefPtr<ovak::VDocTextLayout> layout = ovak::AdoptRef(fArea->RetainPrintLayout());
    if (!layout)
        return ovak::kPageSection_All;
    ovak::ePageSection kind = ovak::kPageSection_All;
    const int32_t section = layout->GetPageSection(layout->GetPageIndexAt(inPos), kind);
    return section == inSection ? int32_t(kind) : int32_t(ovak::kPageSection_All);
}

void VFormObjectWrite_ContextMenu::_DisableMissingFaces(ovak::VMenu& ioMenu)
{
    ovak::IWriteIntf* intf = fArea->GetBoundDocument();
    ovak::VStyledTextEditView* view = fArea->GetVFrameTextEdit();
    if (intf == nullptr || intf->GetDocument() == nullptr || view == nullptr)
        return;
    int32_t start = 0, end = 0;
    view->GetSelection(start, end);
    if (end < 0)
        end = int32_t(view->GetTextLength());
    WriteExaminedRange(fArea->EditedFlow(*intf->GetDocument()), start, end);
    ovak::VRefPtr<ovak::IWriteIntf> flow = ovak::AdoptRef(fArea->RetainEditedFlowInterface());
    ovak::VRefPtr<ovak::IWriteIntf> range =
        flow ? ovak::AdoptRef(flow->RetainNewRange(start, end, ovak::kWriteRange_Text)) : nullptr;
    if (!range)
        return;
    for (const auto& [attribute, id] : {std::pair{"fontBold", "#fontBold"}, {"fontItalic", "#fontItalic"}}) {
        if (range->IsAttributeSupported(range->GetAttributeID(VString(attribute))))
            continue;
        if (ovak::VMenuItem* item = ioMenu.FindItemByCommandID(VString(id)))
            item->SetEnabled(false);
    }
}

void VFormObjectWrite_ContextMenu::DoContextMenu(const ovak::VPoint& inWhere, bool inReadOnly)
{
    if (fArea == nullptr || fArea->GetVFrameTextEdit() == nullptr)
        return;
    const bool readOnly = inReadOnly || !fArea->GetEnterable() || fArea->IsDimmed();
    ovak::VRefPtr<ovak::VMenu> menu = ovak::AdoptRef(RetainMenu(readOnly));
    VString chosen;
    const ovak::VMenuItem* item = nullptr;
    if (fSimulatedCommand.IsEmpty()) {
        // The click is in the window's coordinates; the menu opens under it.
        saisierec* entry = fArea->GetZ();
        const ovak::VWindow window = entry != nullptr ? entry->GetWindow() : ovak::VWindow();
        item = menu->TrackPopUp(window.IsNull() ? inWhere : window.LocalToGlobal(inWhere), window);
        if (item == nullptr)
            return;
        chosen = item->GetCommandID();
    } else {
        chosen = fSimulatedCommand;
        item = menu->FindItemByCommandID(chosen);
        if (item == nullptr) {
            // An action no item offers is still asked of the area, whose
            // actions refuse what it cannot do.
            if (chosen.BeginsWith(VString("#")))
                _OnSelectedMenuItemEx(chosen, nullptr);
            else
                _doSpecialCommandID(chosen);
            return;
        }
    }
    // A disabled or hidden item does nothing, chosen or simulated.
    if (!chosen.IsEmpty() && item->IsChoosable())
        _OnSelectedMenuItemEx(chosen, item);
}
