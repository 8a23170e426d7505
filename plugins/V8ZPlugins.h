// The plug-ins of the application: each installed plug-in bundle declares
// its commands in its manifest ("manifest.json" of the bundle's
// "Contents/Resources", else of "Contents"); the prototypes of all the
// plug-ins make one table of plug-in commands, numbered from 1 in load
// order, through which the language finds a command by name and reads its
// parameter and result types. A bundle's executable (an ELF shared object,
// plugins/detail/V8ZPluginBundle.h) is loaded and its entry point called for the
// commands and the global events (plugins/V8ZPluginCalls.h); a plug-in
// whose code does not load stays in the list disabled with its failure
// code, so that methods naming its commands still parse, and a call of one
// of them raises the error of a plug-in that is not loaded.
// Thread rule: the list is built by the opening of the database before any
// process runs and only read afterwards, except each plug-in's fInitSent,
// fPluginData and version flags, which only the main task writes (global
// events) or the plug-in itself (its data slot).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "language/definition/V8ZPluginList.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;
class VFolder;
class V8ZDatabase;
class V8ZDatabase_application;
class V8ZPluginExecutable;
class V8ZLocalizationManager;
class V8ZConstantList;
class VSmartConstants;
class VMenuBar;
class VResourceChain;
class V8ZActionUIStateCollection;
class V8ZDatabase_dial8z;

// The entry point of a plug-in (plugins/sdk/8ZPluginAPI.h): selector,
// parameters, address of the plug-in's data slot, address of the 8-byte
// result slot.
using V8ZPluginEntryPoint = void (*)(int32_t inSelector, void* inParams, void** ioData, int64_t* ioResult);

// The manifest of a plug-in bundle: its name and id, its commands in file
// order (prototype, theme number from 1 or 0, thread safety), the distinct
// theme names in order of first appearance, and the compiler variables.
class V8ZPluginManifest {
public:
    struct Command {
        VString fSyntax;
        bool fThreadSafe = false;
        int32_t fTheme = 0;
    };

    // The manifest of a bundle folder, or null.
    static std::unique_ptr<V8ZPluginManifest> LoadFromPath(const VFilePath& inBundle);
    // Null for no file, a file that is not a JSON object, an empty name, an
    // id of 0 or no command kept.
    static std::unique_ptr<V8ZPluginManifest> LoadFromManifestFile(const VFile* inFile);

    // Gives each command whose name (the syntax before its first "(",
    // else its first ":", else the whole syntax) is a key of the manager
    // the localized name, the rest of the syntax kept as declared. Nothing
    // without a manager or for an id above 15000.
    void LocalizeCommands(const V8ZLocalizationManager* inManager);

    int32_t GetID() const { return fID; }
    const VString& GetName() const { return fName; }
    const std::vector<VString>& GetThemes() const { return fThemes; }
    const std::vector<Command>& GetCommands() const { return fCommands; }
    const std::vector<VString>& GetVariables() const { return fVariables; }
    // "editorAreaEvents": the plug-in's areas take the form editor's events
    // (initialisation, drawing, release, advanced properties);
    // "advancedProperties": its areas have design-time properties of their
    // own that the editor offers to edit. Both false when absent.
    bool TakesEditorAreaEvents() const { return fEditorAreaEvents; }
    bool OffersAdvancedProperties() const { return fAdvancedProperties; }

private:
    int32_t fID = 0;
    bool fEditorAreaEvents = false;
    bool fAdvancedProperties = false;
    VString fName;
    std::vector<VString> fThemes;
    std::vector<Command> fCommands;
    std::vector<VString> fVariables;
};

// One row of the command table.
struct V8ZPluginCommand {
    VString fName;
    int16_t fPluginIndex = 0;   // from 1
    int16_t fNumber = 0;        // from 1 within its plug-in
    int16_t fParamCount = 0;    // 0 to 25
    uint8_t fResultType = 0;
    bool fIsArea = false;
    bool fIsExternalWindow = false;
    uint8_t fParamTypes[25] = {};
    bool fThreadSafe = false;
};

// Appends the row of a prototype: "Name(&L;&T):S" (parameter letters after
// "&", the result letter after ":"), "%Name" an area type, "_Name" an area
// that may open as a window ("_o_" an ordinary command). Letters outside
// the table are skipped, at most 25 parameters are kept. An empty
// prototype adds nothing.
void ParsePluginCommandPrototype(int16_t inPluginIndex, int16_t inNumber, const VString& inPrototype, bool inThreadSafe,
                                 std::vector<V8ZPluginCommand>& ioTable);

class V8ZPlugin : public VObject {
public:
    enum PluginKind { kPluginFailed = 0, kPluginWithoutCode = 2, kPluginBundle = 3 };
    using Command = V8ZPluginCommand;

    V8ZPlugin();
    // Closes the plug-in's executable, if it loaded one.
    ~V8ZPlugin() override;
    V8ZPlugin(const V8ZPlugin&) = delete;
    V8ZPlugin& operator=(const V8ZPlugin&) = delete;

    int16_t GetID() const { return fID; }
    const VString& GetName() const { return fName; }
    const VFilePath& GetPath() const { return fPath; }
    int32_t GetIndex() const { return fIndex; }
    int32_t GetFirstCommandIndex() const { return fFirstCommandIndex; }
    int32_t GetLoadLevel() const { return fLoadLevel; }
    PluginKind GetKind() const { return fKind; }
    bool IsEnabled() const { return fEnabled; }
    int32_t GetFailureCode() const { return fFailureCode; }
    // The table numbers of the commands of each theme.
    const std::vector<std::vector<int32_t>>& GetThemes() const { return fThemes; }
    const V8ZPluginManifest* GetManifest() const { return fManifest.get(); }
    const V8ZPluginInfo& GetInfo() const { return fInfo; }
    // The localization of a bundle's "Contents/Resources" folder, in the
    // language chosen for the application database (null when the bundle
    // has no language folder there).
    V8ZLocalizationManager* GetLocalizationManager() const { return fLocalizationManager.Get(); }
    // The constants of its localization (null when it declares none), and
    // the rules of its "smart constants.xml" (null without that file).
    V8ZConstantList* GetConstants() const { return fConstants.Get(); }
    const VSmartConstants* GetSmartConstants() const { return fSmartConstants.get(); }
    // Reads "smart constants.xml" from a bundle's "Contents/Resources", or
    // beside a plug-in that is a single file.
    void InitSmartConstants();
    // The plug-in's resource files: its bundle's resource file when it has
    // one ("Contents/Resources/<executable>.rsrc"), else an empty chain.
    // fResFile is the top file of the chain, -1 when it is empty.
    const VResourceChain& GetResourceChain() const { return *fResourceChain; }
    // The base of the plug-in's dialogs, over its bundle's
    // "Contents/Resources"; with inOpen it is opened when it is not yet.
    // Null when it is not open, or cannot be. Any task may ask: the opening
    // is guarded by the plug-in's own lock.
    V8ZDatabase* GetDatabase(bool inOpen) const;
    void ReleaseDatabase() const;
    // Enables the eight edit actions from bits 0 to 7 of inMask: undo, redo,
    // cut, copy, paste, clear, select all, duplicate (actions the
    // collection does not hold are left out). True when the collection, or
    // one it belongs to, is marked changed.
    static bool ConvertActionStates(uint32_t inMask, V8ZActionUIStateCollection& ioStates);
    int16_t GetResID() const { return fResID; }
    // The id under which group access to the plug-in is stored.
    int16_t GetGranterID() const { return fID; }
    int32_t GetGranterGroup() const { return fGranterGroup; }
    V8ZPluginEntryPoint GetEntryPoint() const { return fEntryPoint; }
    bool HasExtendedEntry() const { return fExtendedEntry; }
    // What its manifest declares about its areas in the form editor (false
    // for a plug-in without manifest).
    bool TakesEditorAreaEvents() const { return fManifest != nullptr && fManifest->TakesEditorAreaEvents(); }
    bool OffersAdvancedProperties() const { return fManifest != nullptr && fManifest->OffersAdvancedProperties(); }
    const VString& GetVersion() const { return fVersion; }
    const VString& GetDisplayName() const { return fDisplayName; }
    const VString& GetInfoText() const { return fInfoText; }
    // "ERR_PLUG_<code>" localized by the database, for a plug-in that is
    // not enabled and has a failure code; empty otherwise.
    void GetFailureMessage(const V8ZDatabase* inDatabase, VString& outText) const;
    // Logs, once per plug-in, that its areas are never called because it
    // declared an API version older than native drawing (or has only the
    // legacy entry point).
    void NoteAreasLeftUncalled() const;

    // What the loading learns from the bundle's property list and the
    // security manager.
    void SetBundleTexts(const VString& inVersion, const VString& inDisplayName, const VString& inInfoText);
    void SetGranterGroup(int32_t inGroup) { fGranterGroup = inGroup; }

    // The state the calls keep (plugins/V8ZPluginCalls.cpp).
    bool fInitSent = false;
    void* fPluginData = nullptr;
    bool fVersion600 = false;
    bool fVersion650 = false;
    bool fVersion660 = false;
    bool fVersion1180 = false;
    int32_t fVersion1400Ex = 0;
    bool fVersion1610Ex = false;
    uint32_t fDeclaredVersion = 0;   // the API version word of its init event
    bool fNetSlot = false;
    int32_t fResFile = -1;

private:
    mutable std::once_flag fAreasLeftUncalledLogged;
    friend class V8ZLoadedPluginList;
    // What a plug-in gets once it is made: its localization, from which
    // its manifest's command names are localized, and its constants.
    void _Init();
    void _Init_Localization_Manager();

    int16_t fID = 0;
    int16_t fResID = 0;
    int32_t fGranterGroup = 0;
    V8ZPluginEntryPoint fEntryPoint = nullptr;
    bool fExtendedEntry = false;
    VString fVersion;
    VString fDisplayName;
    VString fInfoText;
    std::unique_ptr<V8ZPluginExecutable> fExecutable;   // held while the kind is kPluginBundle
    VString fName;
    VFilePath fPath;
    int32_t fIndex = 0;
    int32_t fFirstCommandIndex = 0;
    int32_t fLoadLevel = 0;
    PluginKind fKind = kPluginFailed;
    bool fEnabled = true;
    int32_t fFailureCode = 0;
    std::vector<std::vector<int32_t>> fThemes;
    std::unique_ptr<V8ZPluginManifest> fManifest;
    VRefPtr<V8ZLocalizationManager> fLocalizationManager;
    VRefPtr<V8ZConstantList> fConstants;
    std::unique_ptr<VSmartConstants> fSmartConstants;
    std::shared_ptr<VResourceChain> fResourceChain;
    // Opened on demand: a cache behind the const accessor.
    mutable std::mutex fMutex;   // guards fDatabase
    mutable VRefPtr<V8ZDatabase_dial8z> fDatabase;
    V8ZPluginInfo fInfo;
};

// The plug-ins and their command table.
class V8ZLoadedPluginList : public V8ZPluginList {
public:
    V8ZLoadedPluginList() = default;
    // The plug-ins go from the last to the first (a later plug-in may use
    // an earlier one's services while it closes).
    ~V8ZLoadedPluginList() override;

    // Registers a plug-in made from its manifest (taken over) with the next
    // index; its commands join the table in manifest order. The executable
    // (null for none) is taken over; the plug-in is enabled when it has an
    // entry point and no failure code.
    // The plug-in's resource chain is inChain, or without one the chain of
    // its bundle's resource file (plugins_OpenBundleResourceChain).
    V8ZPlugin* RegisterPlugin(std::unique_ptr<V8ZPluginManifest> inManifest, const VFilePath& inPath, int32_t inLevel,
                              V8ZPlugin::PluginKind inKind, int32_t inFailureCode,
                              std::unique_ptr<V8ZPluginExecutable> inExecutable = nullptr,
                              V8ZPluginEntryPoint inEntryPoint = nullptr, bool inExtendedEntry = false,
                              std::shared_ptr<VResourceChain> inChain = nullptr);
    // Registers a resource plug-in: its name and id, the id of its string
    // list of prototypes, and its chain. Its commands are the strings of
    // that list in order; its themes come from the "THM#" names and the
    // "FON#" theme numbers (one byte per command) of its id.
    V8ZPlugin* RegisterResourcePlugin(const VString& inName, int16_t inID, int16_t inResID,
                                      std::shared_ptr<VResourceChain> inChain, const VFilePath& inPath, int32_t inLevel,
                                      V8ZPlugin::PluginKind inKind, int32_t inFailureCode,
                                      std::unique_ptr<V8ZPluginExecutable> inExecutable = nullptr,
                                      V8ZPluginEntryPoint inEntryPoint = nullptr, bool inExtendedEntry = false);
    // Loading has ended: names are found from now on.
    void SetReady()
    {
        fReady = true;
        NoteChange();   // names find their commands from now on
    }

    // The first plug-in of that name (case and diacritics aside) or id.
    const V8ZPlugin* FindByName(const VString& inName) const;
    const V8ZPlugin* FindByID(int16_t inID) const;
    // Plug-in of index n (from 1), command of number n (from 1); null out
    // of range.
    const V8ZPlugin* GetNthPlugin(int32_t inIndex) const
    {
        return inIndex >= 1 && size_t(inIndex) <= fPlugins.size() ? fPlugins[size_t(inIndex) - 1].get() : nullptr;
    }
    const V8ZPluginCommand* GetCommand(int inCommand) const
    {
        return inCommand >= 1 && size_t(inCommand) <= fCommands.size() ? &fCommands[size_t(inCommand) - 1] : nullptr;
    }

    // The language's view (V8ZPluginList): names answer 0 until ready; a
    // duplicate name answers the row that sorts first; parameter codes 20,
    // 21 and 22 read as 13, 10 and 1. A call goes to the plug-in's entry
    // point with the parameter block and result slot of the plug-in
    // interface (plugins/V8ZPluginCalls.cpp).
    int FindPluginCommandByName(const VString& inName) const override;
    void GetPluginCommandName(int inCommand, VString& outName) const override;
    int GetPluginCommandCount() const override { return int(fCommands.size()); }
    int GetPluginCount() const override { return int(fPlugins.size()); }
    const V8ZPluginInfo* GetPlugin(int inIndex) const override;
    int GetPluginCommandReturnType(int inCommand) const override;
    int GetPluginCommandParamCount(int inCommand) const override;
    int GetPluginCommandParamType(int inCommand, int inIndex) const override;
    bool GetPluginCommandDeclaration(int inCommand, int& outPluginIndex, int& outNumber, bool& outThreadSafe,
                                     std::vector<uint8_t>& outTypes) const override;
    void GetPluginVariables(int inIndex, std::vector<VString>& outNames) const override;
    [[nodiscard]] bool CallPluginCommand(void* inBlock, int inCommand, void** inParameters, int inCount,
                                         void* outResult) const override;

    // The rows of area commands that may open as external windows, of
    // enabled plug-ins whose resource id is not 14950, in table order.
    std::vector<const V8ZPluginCommand*> GetPluginsWithExternalWindow() const;

private:
    // The rows sorted by name (sort mode of the collator), and the row of a
    // name found through them (its like-lookup mode); 0 for none.
    void _BuildCommandIndexByName() const;
    int _FindByCommandNameUsingIndex(const VString& inName) const;

    std::vector<V8ZPluginCommand> fCommands;
    std::vector<std::unique_ptr<V8ZPlugin>> fPlugins;
    mutable std::vector<size_t> fNameIndex;   // rows sorted by name, rebuilt when the table grew
    bool fReady = false;
};

// The application database's plug-in list, or null when there is no
// application database or it has no list. The accessors below read it and
// answer 0, an empty text or null without one, or for a command number
// below 1 or beyond the table.
const V8ZLoadedPluginList* GetApplicationPluginList();
int32_t GetPluginCommandCount();
void GetPluginCommandName(int32_t inCommand, VString& outName);
int32_t GetPluginCommandParamCount(int32_t inCommand);
// The command's number within its plug-in (the selector of its calls).
int32_t GetPluginCommandSubIndex(int32_t inCommand);
int32_t GetPluginCommandPluginIndex(int32_t inCommand);
const V8ZPlugin* GetPluginCommandPlugin(int32_t inCommand);
// Codes 20, 21 and 22 read as 13, 10 and 1.
int32_t GetPluginCommandParamType(int32_t inCommand, int32_t inIndex);
int32_t GetPluginCommandReturnType(int32_t inCommand);
// The declaration of an ordinary command: outThreadSafe is set for any
// valid number; then, unless the command is an area, its name as a Pascal
// string (UTF-8, cut to 255 bytes on a character boundary), its number
// within its plug-in, and a byte string whose length byte is the parameter
// count + 1, followed by the result code and the parameter codes as
// declared (not folded). 0 for an area or an invalid number.
int32_t GetPluginCommandPrototype(int32_t inCommand, uint8_t outName[256], uint8_t outTypes[27], int16_t& outNumber,
                                  bool& outThreadSafe);
// The names of the area commands, in table order.
void GetPluginCommandAreaNames(std::vector<VString>& outNames);
int32_t FindPluginCommandByName(const VString& inName);
// The index (from 1) of the last plug-in of that id; 0 when none.
int32_t findpack(int32_t inID);
// The dialogs' base of plug-in inIndex (from 1) of the application
// database (see V8ZPlugin::GetDatabase), or null.
V8ZDatabase* GetPluginDatabase(int32_t inIndex, bool inOpen);
// Always -1: no plug-in holds that role on this system.
int32_t GetRODIvaPluginIndex();

// Registers the plug-in bundles (sub-folders, in name order) of a folder at
// that level. A bundle without a usable manifest is a resource plug-in when
// its resource file identifies one (plugins_IdentifyResourcePlugin), and is
// skipped otherwise. A plug-in with a resource file must fit the
// application's identification resources (ids 12256, 13000 and 15020 are
// not checked): one that does not is listed without code, failure code 3.
// A bundle that
// duplicates a registered plug-in (the same id below 15000, or from 15000
// on the same name, byte for byte) raises error -9983 with its name, ends
// the scan and gives false. With inLoadCode the bundles' executables are
// loaded (failure code 1 when one is missing, not an ELF shared object or
// exports no entry point; 8 when it exports only the legacy entry point);
// without it every plug-in joins without code, failure code 1.
bool LoadPluginsFromFolder(V8ZLoadedPluginList& ioList, const VFilePath& inFolder, int32_t inLevel,
                           bool inLoadCode = true);

// The ids of the system's own plug-ins.
bool Is8ZPlugin(int32_t inID);

// The chain of a bundle's resource file (LocateBundlePluginResourceFile_MacOS),
// opened read-only and owned by the chain; an empty chain when the bundle
// has none or the reader refuses it.
std::shared_ptr<VResourceChain> plugins_OpenBundleResourceChain(const VFilePath& inBundle);
// What the first "8BNX" resource of a chain says of a resource plug-in: its
// id, its name (else the name of the "THM#" list of that id, else that
// list's first string) and the id of its string list of prototypes, which
// must exist. False when the chain has no "8BNX" or no such list.
struct V8ZResourcePluginIdentity {
    int16_t fID = 0;
    int16_t fResID = 0;
    VString fName;
};
[[nodiscard]] bool plugins_IdentifyResourcePlugin(const VResourceChain& inChain,
                                                  V8ZResourcePluginIdentity& outIdentity);
// Whether a plug-in of that id (or the internet-commands slot) is already
// loaded from a lower place than inLevel; ids from 15000 on without the
// slot never are.
bool PackIsAlreadyLoaded(const V8ZLoadedPluginList& inList, int32_t inID, bool inNetSlot, int32_t inLevel);
// Lists a plug-in that cannot load normally (a legacy plug-ins folder's)
// disabled, with failure code 6 and its commands in the table, from its
// manifest, else from its resource files: for a single file the "rsr" or
// "rsrc" beside it, for a bundle of the older layout
// (inMacLayout false) the "rsr" of "Contents/Windows" (else
// "Windows64") and the "Contents/Resources" file named after its "8zx"
// library, else the bundle's own resource file. One without a description,
// or already listed (same id up to 14999, same name from 15000), adds
// nothing. True when it was listed.
bool TryToLoadDisabledPack(V8ZLoadedPluginList& ioList, const VFilePath& inPath, int32_t inLevel, bool inMacLayout);
// The plug-ins folder of a place code (0: the database's legacy folder,
// "Win8ZX" on this system; 3: the application's; 4 to 9 the others), when
// it exists; null otherwise.
VFolder* RetainPlugInsFolder(int32_t inPlace, const V8ZDatabase_application& inDatabase);

// Gives the "ExtraTools" item of the menu bar a new submenu: when the list
// (may be null) has commands with external windows, a separator, then per
// command an item titled with its name less a leading "_" and with the
// command id "ExtraTools_" followed by the full name. Answers the number
// of command items; a bar without that item is left as it is.
// The count of the tool windows opened since the plug-ins were last loaded
// starts again at 0.
int32_t plugins_BuildExtraToolsMenu(VMenuBar* ioBar, const V8ZLoadedPluginList* inList);
// The tool windows of plug-in commands opened since the plug-ins were
// loaded: each new one cascades by that count.
int32_t plugins_GetToolWindowCount();
void plugins_CountToolWindow();

// Whether a remote client may run the plug-ins of its mirrored Plugins
// folder (code the server sent): the client/server layer installs the
// answer (a verified TLS connection and a setting that allows it). Without
// one such a folder is logged and skipped.
using MirroredCodePolicy = bool (*)(V8ZDatabase_application& inDatabase);
void plugins_SetMirroredCodePolicy(MirroredCodePolicy inPolicy);

// Registers the built-in test plug-in from its manifest file: no bundle,
// level 0, the internet-commands slot, the test plug-in's own entry point.
// Null when the manifest does not read.
V8ZPlugin* plugins_RegisterTestPlugin(V8ZLoadedPluginList& ioList, const VFile& inManifest);

// The opening step: a new list with the built-in test plug-in when the
// database's "Plugins" folder holds the marker file "8ZTestPlugin", then the
// application's "Plugins" folder (level 3) and the database's legacy folder,
// given to the database. False as LoadPluginsFromFolder.
bool LoadPlugins(V8ZDatabase_application& ioDatabase);
// Installs LoadPlugins as the opening chain's plug-in step.
void InstallPluginLoading();

}   // namespace ovak
