// The plug-ins of the application: each installed plug-in bundle declares
// its commands in its manifest ("manifest.json" of the bundle's
// "Contents/Resources", else of "Contents"); the prototypes of all the
// plug-ins make one table of plug-in commands, numbered from 1 in load
// order, through which the language finds a command by name and reads its
// parameter and result types. The bundles' executables are built for
// other systems and are not loaded: every plug-in is registered without
// code (failure code 1, not enabled), so that methods naming its commands
// still parse, and a call of one of them fails with the error of a
// plug-in that cannot be called.
// Thread rule: the list is built by the opening of the database before any
// process runs and only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "language/definition/V8ZPluginList.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class VFile;
class VFolder;
class V8ZDatabase_application;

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

    int32_t GetID() const { return fID; }
    const VString& GetName() const { return fName; }
    const std::vector<VString>& GetThemes() const { return fThemes; }
    const std::vector<Command>& GetCommands() const { return fCommands; }
    const std::vector<VString>& GetVariables() const { return fVariables; }

private:
    int32_t fID = 0;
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

class V8ZPlugin {
public:
    enum PluginKind { kPluginFailed = 0, kPluginWithoutCode = 2, kPluginBundle = 3 };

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

private:
    friend class V8ZLoadedPluginList;
    int16_t fID = 0;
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
    V8ZPluginInfo fInfo;
};

// The plug-ins and their command table.
class V8ZLoadedPluginList : public V8ZPluginList {
public:
    // Registers a plug-in made from its manifest (taken over) with the next
    // index; its commands join the table in manifest order.
    V8ZPlugin* RegisterPlugin(std::unique_ptr<V8ZPluginManifest> inManifest, const VFilePath& inPath, int32_t inLevel,
                              V8ZPlugin::PluginKind inKind, int32_t inFailureCode);
    // Loading has ended: names are found from now on.
    void SetReady() { fReady = true; }

    // The first plug-in of that name (case and diacritics aside) or id.
    const V8ZPlugin* FindByName(const VString& inName) const;
    const V8ZPlugin* FindByID(int16_t inID) const;
    // Plug-in of index n (from 1), command of number n (from 1); null out
    // of range.
    const V8ZPlugin* GetNthPlugin(int32_t inIndex) const;
    const V8ZPluginCommand* GetCommand(int inCommand) const;

    // The language's view (V8ZPluginList): names answer 0 until ready; a
    // duplicate name answers the row that sorts first; parameter codes 20,
    // 21 and 22 read as 13, 10 and 1. No command can be called.
    int FindPluginCommandByName(const VString& inName) const override;
    void GetPluginCommandName(int inCommand, VString& outName) const override;
    int GetPluginCommandCount() const override { return int(fCommands.size()); }
    int GetPluginCount() const override { return int(fPlugins.size()); }
    const V8ZPluginInfo* GetPlugin(int inIndex) const override;
    int GetPluginCommandReturnType(int inCommand) const override;
    int GetPluginCommandParamCount(int inCommand) const override;
    int GetPluginCommandParamType(int inCommand, int inIndex) const override;

private:
    std::vector<V8ZPluginCommand> fCommands;
    std::vector<std::unique_ptr<V8ZPlugin>> fPlugins;
    mutable std::vector<size_t> fNameIndex;   // rows sorted by name, rebuilt when the table grew
    bool fReady = false;
};

// Registers the plug-in bundles (sub-folders, in name order) of a folder at
// that level. A bundle without a usable manifest is skipped. A bundle that
// duplicates a registered plug-in (the same id below 15000, or from 15000
// on the same name, byte for byte) raises error -9983 with its name, ends
// the scan and gives false.
bool LoadPluginsFromFolder(V8ZLoadedPluginList& ioList, const VFilePath& inFolder, int32_t inLevel);

// The opening step: a new list with the application's "Plugins" folder
// (level 3), given to the database. False as LoadPluginsFromFolder.
bool LoadPlugins(V8ZDatabase_application& ioDatabase);
// Installs LoadPlugins as the opening chain's plug-in step.
void InstallPluginLoading();

}   // namespace ovak
