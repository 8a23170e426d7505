// The contextual menu of a styled in-cell editor (see the header).
#include "forms/listbox/detail/VGridInputMSContextMenu.h"

#include <string>

#include "designlists/VTreeMenu.h"
#include "designlists/VTreeMenuBuilder.h"
#include "forms/objects/detail/VTextMenuChoices.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VColor.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VStyledTextEditView.h"

using namespace ovak;

namespace {

using text_menu_choices::kBackColors;
using text_menu_choices::kFontColors;
using text_menu_choices::kSizes;

VString Text(const std::string& inText) { return VString(inText.c_str()); }

// The code travels with the item as its custom data, and DoContextMenu reads it back to know what
// was chosen.
VRefPtr<VTreeMenuItem> NewItem(const VString& inTitle, int64_t inCode)
{
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(inTitle));
    item->SetMenuItemCustomData(inCode);
    return item;
}

// The current item count serves as the insertion position, so the menu keeps the order of the Add
// calls.
void Add(VTreeMenu& ioMenu, VTreeMenuItem* inItem) { (void)ioMenu.InsertMenuItem(ioMenu.GetMenuItemCount(), inItem); }

// An item titled inTitle whose submenu (of code inCode) is a fresh menu.
VRefPtr<VTreeMenuItem> NewSubMenuItem(const VString& inTitle, int64_t inCode, VRefPtr<VTreeMenu>& outMenu)
{
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(inTitle));
    outMenu = AdoptRef(new VTreeMenu(0));
    outMenu->SetName(inTitle);
    // The code goes on the submenu and not on its title item, because DoContextMenu decides by the
    // menu that holds the chosen item.
    outMenu->SetMenuCustomData(inCode);
    item->SetSubMenu(outMenu.Get());
    return item;
}

// Applies a colour of a colour submenu: the panel first for "other".
bool ResolveColor(int64_t inCode, uint32_t& outARGB)
{
    // Only the low 24 bits are the colour, eight each for red, green and blue; higher bits of the
    // code are dropped.
    uint32_t rgb = uint32_t(inCode) & 0xFFFFFF;
    if (inCode == VGridInputMSContextMenu::kOtherColor) {
        // The panel opens on the colour in the code's low bits: 0x123456 gives red 0x12, green
        // 0x34 and blue 0x56.
        VColor color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
        // When the panel returns false, outARGB is left unset and the caller must not apply a
        // colour.
        if (!VColorPanel::RunModal(color))
            return false;
        rgb = (uint32_t(color.GetRed()) << 16) | (uint32_t(color.GetGreen()) << 8) | color.GetBlue();
    }
    // The result is made fully opaque: 0x123456 becomes 0xFF123456.
    outARGB = 0xFF000000 | rgb;
    return true;
}

}   // namespace

// The menu is not built here but at the first DoContextMenu. A null editor is accepted, and
// DoContextMenu then does nothing.
VGridInputMSContextMenu::VGridInputMSContextMenu(VStyledTextEditView* inEditor) : fEditor(inEditor) {}

VGridInputMSContextMenu::~VGridInputMSContextMenu() = default;

VTreeMenu* VGridInputMSContextMenu::GetBackColorMenu() const
{
    // Null until the menu has been built. The background colours are not inserted in the main
    // menu, so this is how to reach them.
    return fBackColorItem ? fBackColorItem->GetSubMenu() : nullptr;
}

void VGridInputMSContextMenu::_AddIconToMenuItem(VTreeMenuItem& ioItem, const VString& inAddress,
                                                 V8ZDatabase* inDatabase)
{
    // The icon is kept by its address once the picture is found there.
    V8ZPictureProxy* proxy = V8ZPictureProxy::CreateFromPictureURL(inDatabase, nullptr, inAddress);
    // Without a picture the item keeps its title and gets no icon.
    if (proxy == nullptr)
        return;
    ioItem.SetNamed(kMenuItem_Icon, inAddress);
    // The proxy served only to check that the picture exists; the item holds just the address, so
    // the reference is given back.
    proxy->Release();
}

VTreeMenuItem* VGridInputMSContextMenu::_BuildFontColorSubMenu(V8ZDatabase* inDatabase)
{
    VRefPtr<VTreeMenu> menu;
    VRefPtr<VTreeMenuItem> item = NewSubMenuItem(VString(":xliff:Color"), kMenu_Color, menu);
    // One index picks the title, the icon and the colour code, so the three sets must stay in the
    // same order and each hold 18 entries.
    for (int n = 0; n < 18; ++n) {
        VRefPtr<VTreeMenuItem> color = NewItem(Text(":xliff:FrontColor_" + std::to_string(n)), kFontColors[n]);
        _AddIconToMenuItem(*color, Text("file:Images/Colors/FrontColor_" + std::to_string(n) + ".png"), inDatabase);
        Add(*menu, color.Get());
    }
    // The member keeps the item alive after the local reference ends, which is what makes the
    // returned raw pointer usable.
    fColorItem = item;
    return item.Get();
}

VTreeMenuItem* VGridInputMSContextMenu::_BuildBackColorSubMenu(V8ZDatabase* inDatabase)
{
    VRefPtr<VTreeMenu> menu;
    VRefPtr<VTreeMenuItem> item = NewSubMenuItem(VString(":xliff:AppCommonBackgroundColor"), kMenu_BackColor, menu);
    // As with the font colours, title, icon and code share the index n.
    for (int n = 0; n < 18; ++n) {
        VRefPtr<VTreeMenuItem> color = NewItem(Text(":xliff:Color_" + std::to_string(n)), kBackColors[n]);
        _AddIconToMenuItem(*color, Text("file:Images/Colors/Color_" + std::to_string(n) + ".png"), inDatabase);
        Add(*menu, color.Get());
    }
    fBackColorItem = item;
    return item.Get();
}

VTreeMenuItem* VGridInputMSContextMenu::_BuildFontSubMenu()
{
    // The menu model gives the system's families as the submenu (code -1).
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(VString(":xliff:AppCommonFont")));
    // The families carry no codes set here, so a choice among them is applied by its title.
    item->SetMenuItemSystemFontFlag(true);
    fFontItem = item;
    return item.Get();
}

VTreeMenuItem* VGridInputMSContextMenu::_BuildFontSizeSubMenu()
{
    VRefPtr<VTreeMenu> menu;
    VRefPtr<VTreeMenuItem> item = NewSubMenuItem(VString(":xliff:CommonSize"), kMenu_Size, menu);
    // The size is both title and code: 12 gives an item titled "12" whose code goes straight to
    // SetFontSize.
    for (int32_t size : kSizes)
        Add(*menu, NewItem(Text(std::to_string(size)), size).Get());
    fSizeItem = item;
    return item.Get();
}

VTreeMenuItem* VGridInputMSContextMenu::_BuildStyleSubMenu()
{
    VRefPtr<VTreeMenu> menu;
    VRefPtr<VTreeMenuItem> item = NewSubMenuItem(VString(":xliff:CommonStyle"), kMenu_Style, menu);
    // The order matters as well as the codes: _CheckDefaultValues finds these items by position,
    // as bold, italic, underline, strikethrough.
    const std::pair<const char*, int64_t> styles[] = {{":xliff:CommonBold", 1},
                                                      {":xliff:CommonItalic", 2},
                                                      {":xliff:CommonUnderline", 4},
                                                      {":xliff:AppCommonStrikethrough", 8}};
    for (const auto& [title, code] : styles) {
        VRefPtr<VTreeMenuItem> style = NewItem(VString(title), code);
        style->SetMenuItemCheckable(true);
        Add(*menu, style.Get());
    }
    fStyleItem = item;
    return item.Get();
}

void VGridInputMSContextMenu::_BuildMenu(V8ZDatabase* inDatabase)
{
    VRefPtr<VTreeMenuItem> separator = AdoptRef(new VTreeMenuItem);
    separator->SetMenuItemSeparatorFlag(true);
    fMenu = AdoptRef(new VTreeMenu(0));
    // Codes 1 and 2 also occur in the style submenu; the code of the holding menu tells them
    // apart.
    Add(*fMenu, NewItem(VString(":xliff:CommonMenuItemCut"), 1).Get());
    Add(*fMenu, NewItem(VString(":xliff:CommonMenuItemCopy"), 2).Get());
    Add(*fMenu, NewItem(VString(":xliff:CommonMenuItemPaste"), 3).Get());
    Add(*fMenu, separator.Get());
    // The order of building does not set the order shown: the Add calls below place font, style,
    // size, then colour.
    VTreeMenuItem* color = _BuildFontColorSubMenu(inDatabase);
    (void)_BuildBackColorSubMenu(inDatabase);   // handled, not offered
    VTreeMenuItem* font = _BuildFontSubMenu();
    VTreeMenuItem* size = _BuildFontSizeSubMenu();
    VTreeMenuItem* style = _BuildStyleSubMenu();
    Add(*fMenu, font);
    Add(*fMenu, style);
    Add(*fMenu, size);
    Add(*fMenu, color);
    fMenu->SetMenuCustomData(kMenu_Main);
    // The menu is built once and reused, so the icons are looked up only in the database given at
    // the first display.
    fBuilt = true;
}

void VGridInputMSContextMenu::_CheckDefaultValues(bool inBold, bool inItalic, bool inUnderline, bool inStrikeout,
                                                  const VString& inFontName)
{
    // The style item does not exist before _BuildMenu has run, and the loop below then does
    // nothing.
    VTreeMenu* styles = fStyleItem ? fStyleItem->GetSubMenu() : nullptr;
    const bool states[4] = {inBold, inItalic, inUnderline, inStrikeout};
    // Menu positions start at 1 and the states at 0: item 3, underline, takes states[2].
    for (int32_t i = 1; styles != nullptr && i <= 4; ++i)
        if (VTreeMenuItem* item = styles->GetMenuItemAt(i))
            item->SetMenuItemChecked(states[i - 1]);
    // An empty or null font name leaves the default family from the previous display in place.
    if (fFontItem && !inFontName.IsEmpty() && !inFontName.IsNull())
        fFontItem->SetMenuItemSystemFontDefault(inFontName);
}

void VGridInputMSContextMenu::DoContextMenu(const VPoint& inWhere, V8ZDatabase* inDatabase)
{
    if (fEditor == nullptr)
        return;
    // Read before the menu opens, as these values set the check marks and are what a chosen style
    // inverts.
    const bool bold = fEditor->GetBold(), underline = fEditor->GetUnderLine(), italic = fEditor->GetItalic(),
               strike = fEditor->GetStrikeOut();
    const VString font = fEditor->GetFont();
    if (!fBuilt)
        _BuildMenu(inDatabase);
    // Needed at every display, since the reused menu still carries the marks of the previous one.
    _CheckDefaultValues(bold, italic, underline, strike, font);
    // The position is reduced to 16-bit whole numbers before the menu is shown there.
    const VPoint where{double(int16_t(inWhere.x)), double(int16_t(inWhere.y))};
    VRefPtr<VTreeMenu> holder;
    VRefPtr<VTreeMenuItem> chosen = ShowContextualMenu(*fMenu, where, &holder);
    // Nothing was chosen, so the text stays as it is.
    if (!chosen || !holder)
        return;
    const int64_t code = chosen->GetMenuItemCustomData();
    uint32_t color = 0;
    // An item code has meaning only within its menu: 2 is copy in the main menu, italic in the
    // style menu and a point size in the size menu.
    switch (holder->GetMenuCustomData()) {
        case kMenu_Size:
            fEditor->SetFontSize(double(code), true);
            break;
        case kMenu_Style:
            // Each style is a toggle: on bold text, code 1 calls SetBold with false.
            if (code == 1)
                fEditor->SetBold(!bold, true);
            else if (code == 2)
                fEditor->SetItalic(!italic, true);
            else if (code == 4)
                fEditor->SetUnderLine(!underline, true);
            else if (code == 8)
                fEditor->SetStrikeOut(!strike, true);
            break;
        case kMenu_Main:
            if (code == 1)
                (void)fEditor->DoCut();
            else if (code == 2)
                (void)fEditor->DoCopy();
            else if (code == 3)
                (void)fEditor->DoPaste();
            break;
        case kMenu_Color:
            // A colour panel left without a choice keeps the present text colour.
            if (ResolveColor(code, color))
                fEditor->SetTextColor(color, true);
            break;
        case kMenu_BackColor:
            if (ResolveColor(code, color))
                fEditor->SetTextBackColor(color, true);
            break;
        case kMenu_Font:
            // The item's title is the family name itself, so an untitled item changes nothing.
            if (!chosen->GetMenuItemTitle().IsEmpty())
                fEditor->SetFont(chosen->GetMenuItemTitle(), true);
            break;
        default:
            break;
    }
}
