// What the files of the styled-document area's context menu share: the
// titles of the menu's items by number, the sides of the box menus, the
// whole points a user types for a size, the first swatch of a colour
// submenu, and the building of the shared colour submenus that the
// start-up asks for. Inline, so that every file of the menu uses one
// definition.
// Thread rule: as VFormObjectWrite_ContextMenu.
#pragma once

#include <cstdint>
#include <string>

#include "forms/styleddoc/VFormObjectWrite_ContextMenu.h"
#include "platform/core/VString.h"

inline ovak::VString WriteMenuTitle(int32_t inNumber)
{
    ovak::VString title;
    VFormObjectWrite_ContextMenu::__GetMenuItemName(inNumber, title);
    return title;
}

// The sides of the box menus: item number, command name, action suffix.
struct WriteMenuSide {
    int32_t fNumber;
    const char* fName;
    const char* fSuffix;
};
inline constexpr WriteMenuSide kWriteMenuSides[] = {
    {101, "Top", "Top"},   {102, "Right", "Right"},         {103, "Bottom", "Bottom"},
    {104, "Left", "Left"}, {105, "LeftRight", "LeftRight"}, {106, "TopBottom", "TopBottom"},
    {107, "All", ""}};

// A whole number of points as the user typed it (blanks around allowed);
// false for any other text.
inline bool WriteWholePoints(const ovak::VString& inText, int64_t& outPoints)
{
    std::string text = inText.ToStdString();
    const size_t from = text.find_first_not_of(" \t");
    const size_t to = text.find_last_not_of(" \t");
    if (from == std::string::npos)
        return false;
    text = text.substr(from, to - from + 1);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    outPoints = std::stoll(text);
    return true;
}

inline bool WriteIsFirstSwatch(const ovak::VString& inID)
{
    const std::string id = inID.ToStdString();
    const std::string tail = "Color?1";
    return id.size() >= tail.size() && id.compare(id.size() - tail.size(), tail.size(), tail) == 0;
}

// The shared colour submenus, built when absent (defined with the menus).
void WriteInitSharedColorMenus();
