// The process, environment and system services of the callback entries
// (plugins/V8ZPluginSystemCallbacks.cpp), named as the services tables of
// V8ZPluginCallbacks.cpp list them. A service written for the extended
// block learns which entry form called it: some write their text into
// uniText for the extended form and into name for the short one.
// Thread rule: each service works on the block it is given, in the calling
// task; run in main process hands its procedure to the main task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VString.h"

struct parm;
struct parmex;
struct EightZInlineString;

namespace ovak {
class VResourceChain;
class V8ZDatabase_application;
}

namespace ovak::plugins_detail {

// The block's text fields: a UTF-16 field up to its NUL (or its whole
// capacity), a text into one (NUL-terminated, cut), and a new text of the
// application in an inline text the plug-in then holds.
VString sys_UniField(const uint16_t* inUnits, size_t inCapacity);
void sys_SetUniField(const VString& inText, uint16_t* outUnits, size_t inCapacity);
void sys_SetUniText(const VString& inText, EightZInlineString& outText);
// The application's chain of resource files (null when it did not say).
const VResourceChain* sys_ApplicationResourceChain();
// The application runs in user mode (false when it did not say).
bool sys_IsInUserMode();
// The database of the calling plug-in call's language context, else the
// application database (null without either).
V8ZDatabase_application* sys_CallerDatabase();

// On the extended block.
void sys_ServeNewProcess(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeProcessState(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeEnvironment(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeColorPicker(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServePluginResourceFiles(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeCurrentEvent(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeReleaseEvent(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeConvertCharSet(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeUnicodeBuffer(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeServerFile(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeFileExists(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServePreferencesPath(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeApplicationPath(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeStructurePath(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeRovEzidiz(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeSystemFolderPath(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeUserName(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeCurrentUserId(int inSelector, parm& ioBlock);
void sys_ServePluginInfo(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeToolbar(int inSelector, parm& ioBlock);
void sys_ServeTips(int inSelector, parm& ioBlock);
void sys_ServeClearEvent(int inSelector, parm& ioBlock);
void sys_ServeUserOrGroupList(int inSelector, parmex& ioBlock, bool inExtended);
void sys_ServeRunInMainProcess(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block.
void sys_ServeCurrentMode(int inSelector, parm& ioBlock);
void sys_ServeDatabaseParameter(int inSelector, parm& ioBlock);
void sys_ServeBackupCompress(int inSelector, parm& ioBlock);
void sys_ServeServerModule(int inSelector, parm& ioBlock);
void sys_ServeQuitApplication(int inSelector, parm& ioBlock);
void sys_ServeCheckStack(int inSelector, parm& ioBlock);
// Processes: the calling plug-in's id (23), pausing, resuming and delaying
// a process (87-89), yielding (93, 122), the process counts (95), bringing
// one to the front (97), whether one is ending (414); the block reset
// (433), the page of the form of the call (45, 80), a plug-in by id (64)
// and a real kept in a record of the plug-in's (258, 259); the progress of
// the calling process shown or hidden (57), the pending priority event
// (567), two window kinds swapped (408), the process of the frontmost
// window (90), an event record posted to a process (165) and taken from
// its queue (361), and the process trap ended (147) and set again (148).
void sys_ServeProcessControl(int inSelector, parm& ioBlock);
// 606: the MD5 digest of a file, read in blocks (other processes run
// between them).
void sys_ServeFileMd5(int inSelector, parm& ioBlock);
// The window services of the short form act on the null window (no
// window reference is read from the block): they change nothing; the focus
// states of 419 and 422 are those of no window (-1), and 420 finds none.
void sys_ServeNullWindow(int inSelector, parm& ioBlock);
// 134: new windows open as palettes from now on; 357: the same for the
// window kinds 2 and 8 in value1, off for the other kinds 0 to 11 (a value
// above 11 or below 0 changes nothing).
void sys_ServePaletteWindows(int inSelector, parm& ioBlock);
// 176 (short form): no web context; 183, 184: the external speller entry
// kept and read back.
void sys_ServeShortOddities(int inSelector, parm& ioBlock);
// 115: the application's preferences file, its name or its path.
void sys_ServePreferencesFile(int inSelector, parm& ioBlock);
// 437: the names of the network interfaces into a text array.
void sys_ServeNetworkInterfaces(int inSelector, parm& ioBlock);
// 657: the XML text of a value bag's stream form.
void sys_ServeBagToXml(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail
