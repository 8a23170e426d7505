// Two steps of the core start-up that read files shipped with the
// application: the chain of legacy resource files (the extensions folder,
// then the language folders of the user's dialect) and the keyboard mapping
// ("KeyboardMapping.xml") given to the keyboard manager. Neither can fail
// the start-up: unreadable files are skipped and defaults apply.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VKeyboardManager.h"
#include "resources/VResourceChain.h"

namespace ovak {

// The reference of the file on top of the application's chain, -1 when the
// chain is empty.
extern int16_t applres;

// Whether a file of a folder is one of the application's resource files:
// extension "8xr" or "rsrc", but not "Localized.rsrc" nor "Compatibility.rsrc".
bool IsStartupResourceFileName(const VString& inName);

// Opens the resource files of one folder, sorted by name, and adds those
// that open to the chain (owned by it). A missing folder adds nothing.
void _LoadOneResourceFolder(const VFolder& inFolder, VResourceChain& ioChain);

// The extensions folder, then each language folder of the dialect inside the
// resources folder (kDialect_None: none); applres and the current resource
// file become the last file added.
void _Init_ResourceChain(const VFilePath& inResourcesFolder, const VFilePath& inExtensionsFolder, uint32_t inDialect,
                         VResourceChain& ioChain);

// What a keyboard mapping file holds. fSwitching is set only when
// "Enable_Keyboard_Switching" occurs once; fReadable is false when the file
// is missing or not a "KeyboardMapping" document.
struct VKeyboardMappingFile {
    bool fReadable = false;
    bool fHasSwitching = false;
    bool fSwitching = false;
    std::vector<XMacKeyboardInfo> fKeyboards;
};
VKeyboardMappingFile ReadKeyboardMappingFile(const VFile& inFile);

// Sets up the manager from the file: switching when given, the file's
// keyboards when there is at least one, else the default mapping.
void _Init_KeyboardManager(const VFile* inMappingFile, VKeyboardManager& ioManager);

// The mapping file of the bundle: "KeyboardMapping.xml" in the resources
// folder, else in the extensions folder; null when neither has it.
VFile* RetainKeyboardMappingFile(const VFilePath& inResourcesFolder, const VFilePath& inExtensionsFolder);

}   // namespace ovak
