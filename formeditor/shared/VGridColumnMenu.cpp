/*
 * One table drives both halves of the column menu: RegisterGridColumnMenu builds the items from
 * it, and GridColumnMenuMessage turns a chosen item's command back into the grid's message. A new
 * row therefore serves both, and the order of the rows is the order in the menu.
 */
#include "formeditor/shared/detail/VGridColumnMenu.h"

#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

// The column context menu: its items, by command identifier, and the frame
// message each sends to the grid.
struct GridMenuCommand {
    const char* title;
    const char* command;
    int32_t message;
};
// Two rows may share a message, as the two with 110 do, but commands must differ, since the first
// match wins.
constexpr GridMenuCommand kGridMenu[] = {
    {"Add Column", "gridAddColumn", 101},
    {"Add Column After", "gridAddColAfter", 107},
    {"Add Column at Beginning", "gridAddColAtBegin", 108},
    {"Add Column at End", "gridAddColAtEnd", 109},
    {"Duplicate Column", "gridDuplicateColumn", 102},
    {"Delete Column", "gridDeleteColumn", 103},
    {"-", "", 0},
    {"Show Invisible Columns", "gridShowInvisibleCols", 104},
    {"-", "", 0},
    {"Create Hierarchy", "gridSetHierarchy", 105},
    {"Cancel Hierarchy", "gridCancelHierarchy", 106},
    {"-", "", 0},
    {"Text Colour...", "gridSingleChooseForeCol", 110},
    {"Colours...", "gridMultiChooseCol", 110},
    {"Background Colour...", "gridChooseBackCol", 111},
    {"Alternate Background Colour...", "gridChooseAltBackCol", 112},
    {"Quick Report", "gridEnableQr", 0},
};

}   // namespace

void RegisterGridColumnMenu()
{
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(kGridColumnMenuName)));
    // Registers once: a second call finds the definition and leaves it unchanged.
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(kGridColumnMenuName)));
    for (const GridMenuCommand& item : kGridMenu)
        menu->Append(VMenuItem(VString(item.title))).SetCommandID(VString(item.command));
    VMenuManager::RegisterDefinition(VString(kGridColumnMenuName), menu.Get());
}

// gridAddColAfter gives 107. Rows with message 0 are skipped, so separators and gridEnableQr
// return 0 just like an unknown command.
int32_t GridColumnMenuMessage(const VString& inCommand)
{
    for (const GridMenuCommand& item : kGridMenu)
        if (item.message != 0 && inCommand.EqualToString(VString(item.command), false))
            return item.message;
    return 0;
}

}   // namespace ovak
