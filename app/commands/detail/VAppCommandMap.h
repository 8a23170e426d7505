// The application's command map: every menu item and keyboard shortcut of
// the application's own menu bar stands for a four-character application
// command. The map is built from one fixed table of command identifiers,
// takes its shortcuts from the user's or the default "Shortcuts.xml", and
// turns a menu selection into the command to post to a process.
// Thread rule: main task only (built in Init, changed by the preferences).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VValueBag;

// Modifier bits of a shortcut.
enum : uint16_t {
    kAppModifier_None = 0,
    kAppModifier_Command = 1,
    kAppModifier_Shift = 2,
    kAppModifier_Option = 8,
    kAppModifier_Control = 16,
};

struct sCommandDef {
    const char* fIdentifier;
    OsType fCode;
};

// The fixed table; its last row is empty.
const sCommandDef* GetAppCommandTable();

struct VAppCommand {
    VString fCommandID;
    int32_t fMenuItemID = 0;
    VString fTitle;
    VString fShortcut;
    uint16_t fModifiers = kAppModifier_None;
    uint8_t fEnabled = 1;
    uint8_t fChecked = 0;
};

// Where the recent databases of the Open Recent menu come from (the
// favorites manager answers it).
class IAppRecentDatabases {
public:
    virtual ~IAppRecentDatabases() = default;
    virtual int32_t GetLocalRecentCount() const = 0;
};

// An application command with its two parameters.
struct VAppCommandRequest {
    OsType fCode = 0;
    int16_t fParam1 = 0;
    int32_t fParam2 = 0;
};

class VAppCommandMap {
public:
    using Map = std::map<uint32_t, VAppCommand>;

    // Builds the map from the table (no shortcuts).
    void _InitCommands();
    void _CreateCommand(OsType inCode, const VString& inIdentifier, const VString& inLetter, uint16_t inModifiers);
    void _SetShortcut(const VString& inIdentifier, const VString& inLetter, uint16_t inModifiers);
    // The user's file when it exists (the default one is then not read),
    // else the default file; nothing without a readable file.
    void _InitShortCuts();
    // Applies the shortcuts of one file; false when it cannot be read or parsed.
    [[nodiscard]] bool ApplyShortcutsFile(const VFilePath& inFile);
    void ReloadShortcuts();

    OsType _FindCommandByCommandID(const VString& inIdentifier) const;
    OsType _FindCommandByMenu(int32_t inMenuItemID) const;
    const VAppCommand* GetCommand(OsType inCode) const;
    VAppCommand* GetCommand(OsType inCode);
    const Map& GetMap() const { return fMap; }

    void SetShortcutsFiles(const VFilePath& inUserFile, const VFilePath& inDefaultFile)
    {
        fUserShortcuts = inUserFile;
        fDefaultShortcuts = inDefaultFile;
    }
    const VFilePath& GetUserShortcutsFile() const { return fUserShortcuts; }
    const VFilePath& GetDefaultShortcutsFile() const { return fDefaultShortcuts; }
    void SetRecentDatabases(const IAppRecentDatabases* inRecent) { fRecent = inRecent; }
    // Whether a host database is open (the "SelectRecentTable" items need one).
    void SetHasHostDatabase(bool inOpen) { fHasHostDatabase = inOpen; }
    // How an "ExtraTools_" item finds its plug-in command's number (0: none);
    // the application's plug-in list by default.
    using PluginCommandFinder = int32_t (*)(const VString& inName);
    void SetPluginCommandFinder(PluginCommandFinder inFinder) { fPluginCommandFinder = inFinder; }
    static PluginCommandFinder DefaultPluginCommandFinder();

    // The command for a menu selection; 0 when none. The context may carry
    // "__command_ID__".
    OsType Get8ZCommandFromMenuCommand(int32_t inMenuItemID, const VValueBag* inContext, int16_t& outParam1,
                                       int32_t& outParam2) const;
    // The same for an item known by its command identifier.
    OsType Get8ZCommandFromCommandID(const VString& inCommandID, int16_t& outParam1, int32_t& outParam2) const;

private:
    Map fMap;
    VFilePath fUserShortcuts;
    VFilePath fDefaultShortcuts;
    const IAppRecentDatabases* fRecent = nullptr;
    bool fHasHostDatabase = false;
    PluginCommandFinder fPluginCommandFinder = DefaultPluginCommandFinder();
};

}   // namespace ovak
