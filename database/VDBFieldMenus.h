// The field pop-up menus of editors and dialogs: a menu of one table's
// fields, and a menu of tables with a submenu of fields each, shown at a
// mouse click so that the user picks a field to insert. A field item
// carries the caller's command identifier and the value
// table × 65536 + field. The GUI layer shows the menus through a procedure
// it installs; headless, the menu is logged and nothing is chosen.
// Thread rule: the running process's task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VMenu;
class VMenuItem;
class VMouseEvent;
class VWindow;
}  // namespace ovak

// The value a field item carries.
constexpr int32_t db_FieldMenuValue(short inTable, short inField)
{
    return int32_t(inTable) * 65536 + int32_t(inField);
}

// The menu of a table's fields offered to the user (GetVisibleFields, and
// with titles only the visible ones): pictures only when asked, never
// subtables, BLOBs or objects; items named by title (inUseTitles) or by
// name. Null when the table has no visible field; a table whose visible
// fields are all left out gives an empty menu. The caller releases it.
ovak::VMenu* CreateFieldsMenu(ovak::V8ZDatabase* inDatabase, ovak::VDB8ZTableProxy* inTable, bool inUseTitles,
                              bool inWithPictures, const ovak::VString& inCommandID);

// The menu "tables" of every table visible to the user (every table in the
// design process) that has a fields menu, at the mouse event. A chosen
// field gives its table and number and its decorated name; otherwise the
// name is emptied and both numbers are 0. True when a field was chosen.
bool getpopupmenuall(ovak::V8ZDatabase* inDatabase, bool inUseTitles, bool inWithPictures,
                     const ovak::VMouseEvent& inEvent, const ovak::VWindow& inWindow, short* outTable,
                     short* outField, ovak::VString& outName);

// The menu "fields" of one table's fields. A choice gives the field number
// and its name (title with inUseTitles); without one the name is emptied
// and the number is 0. True when a field was chosen.
bool getpopupmenufile(ovak::V8ZDatabase* inDatabase, short inTable, bool inUseTitles, bool inWithPictures,
                      const ovak::VMouseEvent& inEvent, const ovak::VWindow& inWindow, short* outField,
                      ovak::VString& outName);

namespace dbfm_detail {
// Shows a contextual menu at the event and gives the chosen item (of the
// menu or of one of its submenus), null when nothing was chosen. The
// default shows it as the application's pop-ups are shown (headless, the
// scripted answer chooses; without one nothing is chosen).
using PopUpMenuProc = const ovak::VMenuItem* (*)(ovak::VMenu& inMenu, const ovak::VMouseEvent& inEvent,
                                                 const ovak::VWindow& inWindow);
void SetPopUpMenuProc(PopUpMenuProc inProc);   // null: the default
}  // namespace dbfm_detail
