// The language commands that act on the running form of the calling
// process: the properties of its objects (by name pattern after '*' or by
// the variable or field they show, colours, fonts and style sheets
// included), its pages, its events and keystrokes, its resizing limits,
// object list and entry order, and accepting or cancelling its data entry. Each install adds the handlers to the language's
// registration tables; call before the language definition is made.
// Thread rule: the commands run in the process that shows the form.
#pragma once

#include <cstdint>

namespace ovak {
class V8ZDatabase;
class VString;
}

void InstallFormObjectCommands();
// Spell checking, focus rectangle, drag and drop, indicators, three-state
// check boxes, context menus and multi-line text of objects.
void InstallFormFlagCommands();
// The spell checking commands: the dialog on the focused object, checking
// a text, the dictionaries and the personal dictionary.
void InstallFormSpellCommands();
void InstallFormPageCommands();
void InstallFormStyleCommands();
void InstallFormEventCommands();
// Modifier keys, the mouse and its cursor, the colour picker, single sign-on.
void InstallFormInputCommands();
// Window titles, the window list, rectangles, screens, the form's window.
void InstallWindowCommands();
void InstallFormPropertyCommands();
// The list box commands: columns, rows, heights, grid lines, cells.
void InstallListBoxCommands();
// The styled-text commands: plain and styled text, attributes, URLs and
// expressions of a multi-style object or a text variable or field.
void InstallStyledTextCommands();
// The menu commands: menus made and changed by methods, menu bars of
// processes, the last choice, pop-up menus.
void InstallMenuCommands();
// Installs and shows the database's menu bar of that number for a process
// that has none yet (what the application environment does before its
// loop). False when the process already has a bar or the database has no
// such bar.
bool InstallDesignMenuBarIfNone(ovak::V8ZDatabase* inDatabase, int32_t inBarNumber, int32_t inProcess);
