// The database object as the structure mirror needs it: an open database
// (host or component) with its engine base, its table proxies by number,
// its table form lists, its localized field-type names and the critical
// section that guards the proxies' field records. The neutral answers here
// are those of a database without structure; the databases that have one
// override them (V8ZDatabase_engine keeps proxies over an engine base).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VCriticalSection.h"

namespace ovak {

class CDB8ZBase;
class VDB8ZTableProxy;
class VFormList;
class V8ZPluginList;
class V8ZConstantsManager;
class VMethodInfo;
class V8ZLocalizationManager;
class VSecurityToken;
class CPseudoResContainer;
class VFilePath;
class VFileSystemNamespace;
struct runtime8zLink;

// Thread rule: shared by every process; the proxy table is changed only by
// the structure synchronisation, under GetCriticalSection().
class V8ZDatabase : public VObject, public IRefCountable {
public:
    ~V8ZDatabase() override;

    virtual CDB8ZBase* GetDB8ZBase() const { return nullptr; }
    virtual bool IsProject() const { return false; }
    virtual bool IsRemote() const { return false; }

    // Table proxies by number (1-based); null for none.
    virtual VDB8ZTableProxy* GetCritHandle(short inTable) const { return nullptr; }
    virtual short GetLastTableNo() const { return 0; }
    virtual short GetNextTableNo(short inTable) const { return 0; }
    // The first table, in number order, whose name equals inName (names
    // compared without regard to case and accents); 0 when none.
    virtual short FindTableNoByName(const VString& inName) const;
    // The same by the alias names of the virtual structure; without one,
    // by the names themselves when inFallBack is set, else 0.
    virtual short FindTableNoByVirtualName(const VString& inName, bool inFallBack) const
    {
        return inFallBack ? FindTableNoByName(inName) : 0;
    }
    // The form list of a table (the one its proxy holds).
    virtual VFormList* GetTableFormList(VDB8ZTableProxy* inTable) const;

    // The strings of a localization group, in order ("FieldType" gives the
    // names of the field types); false when the group cannot be read.
    virtual bool GetOrderedStringsOfGroup(const VString& inGroup, std::vector<VString>& outStrings) const
    {
        outStrings.clear();
        return false;
    }

    // What the tokenizer asks of the database it parses for.
    virtual bool WithDotSyntax() const { return true; }
    virtual bool WithUnicodeTokens() const { return true; }
    virtual const V8ZPluginList* GetPluginList() const { return nullptr; }
    virtual const V8ZConstantsManager* GetConstantsManager() const { return nullptr; }
    // A project method that may run, retained; null when none.
    virtual VMethodInfo* RetainRunnableMethodInfo(const VString& inName) const { return nullptr; }

    // What the code descriptors ask of their database: its identifier, its
    // project methods by ID and name, the method IDs of its database methods
    // and triggers, its project forms, edit rights and localized strings.
    // Neutral here (no method, no form, no right); the databases with a
    // repository override them.
    virtual void GetID(VString& outID) const { outID.Clear(); }
    // The database's name, without the structure file's extension when asked.
    virtual void GetName(VString& outName, bool inWithoutExtension) const { outName.Clear(); }
    virtual VMethodInfo* RetainMethodInfo(int32_t inMethodID) const { return nullptr; }
    // -1 without method list, 0 when no method has that name.
    virtual int32_t GetMethodIDFromName(const VString& inName) const { return -1; }
    virtual int32_t GetDatabaseMethodID(short inKind) const { return 0; }
    virtual int32_t GetTriggerMethodID(VDB8ZTableProxy* inTable) const { return 0; }
    virtual VFormList* GetProjectFormList() const { return nullptr; }
    virtual bool IsObjectEditable(uint32_t inKind, int32_t inID, int32_t inID2, VSecurityToken* inToken) const
    {
        return false;
    }
    virtual V8ZLocalizationManager* GetLocalizationManager() const { return nullptr; }
    // The loaded component databases, in load order (not retained).
    virtual void GetComponents(std::vector<V8ZDatabase*>& outComponents) const;

    // Components (V8ZDatabaseComponents.cpp). A component's index is its
    // position plus one. GetComponent finds the first whose name equals the
    // given one (toolbox default comparison); GetNthComponent gives null
    // outside 1 to the count. _AddLoadedComponent appends an opened
    // component (retained) and fails for a name already loaded;
    // _UnloadComponents releases them from the last to the first.
    V8ZDatabase* GetComponent(const VString& inName) const;
    V8ZDatabase* GetNthComponent(int32_t inIndex) const;
    int32_t CountComponents() const { return int32_t(fComponents.size()); }
    [[nodiscard]] bool _AddLoadedComponent(V8ZDatabase* inComponent);
    void _UnloadComponents();

    // Project method patches: a project method name bound to a native
    // handler, consulted before a project method of that name runs. A null
    // handler removes the name. Names are compared exactly.
    using ProjectMethodPatch = void (*)(runtime8zLink* ioLink);
    void RegisterProjectMethodPatch(const VString& inName, ProjectMethodPatch inHandler);
    ProjectMethodPatch GetProjectMethodPatch(const VString& inName) const;

    // Guards the field records of the table proxies.
    VCriticalSection& GetCriticalSection() const { return fCriticalSection; }

    // The first container of the database's resource chain, where the
    // parameters block lives (not retained; null without resources).
    virtual CPseudoResContainer* GetFirstResourceContainer() const { return fFirstContainer; }
    void SetFirstResourceContainer(CPseudoResContainer* inContainer) { fFirstContainer = inContainer; }
    // True when the structure (its resources or project) may be written.
    bool IsStructureWritable() const { return fStructureWritable; }
    void SetStructureWritable(bool inWritable) { fStructureWritable = inWritable; }

    // The parameters block "PR8Z" (V8ZDatabaseParameters.cpp). The block is
    // empty until loaded. ReloadParam reads ID 0 from the first container
    // and checks it, only when the structure may be written. _CheckPR8Z
    // repairs a damaged block from ID 1 with the user's consent. _WriteParam
    // keeps the stored block as ID 1 and writes the live one as ID 0; a
    // block damaged in memory is never written. Edits: BeginEditParam takes
    // the database's parameters lock (null when another task holds it),
    // reloads and gives the block to change in place; EndEditParam writes
    // it when asked and gives the lock back.
    const std::vector<uint8_t>& GetParamBlock() const { return fParam; }
    void SetParamBlock(std::vector<uint8_t> inBlock) { fParam = std::move(inBlock); }
    void ReloadParam();
    [[nodiscard]] bool _CheckPR8Z();
    [[nodiscard]] bool _WriteParam();
    std::vector<uint8_t>* BeginEditParam();
    [[nodiscard]] bool EndEditParam(bool inWrite);

    // Cuts a final ".8ZB" (structure) or, failing that, ".8ZC" (compiled
    // structure) from a file name.
    static void _RemoveStructureExtension(VString& ioName);

    // ---- named file-system roots through which the language's paths
    // resolve ("/DATA/export.txt"). The namespace is made on first use; a
    // name it does not hold is looked up in its parent (the application's
    // roots, given to _Init_FileSystems). Registering a name again replaces
    // its folder; false for an invalid name or folder.
    VFileSystemNamespace* GetFileSystemNamespace() const;
    [[nodiscard]] bool RegisterFileSystemRoot(const VString& inName, const VFilePath& inFolder);
    // The roots of a binary database: "PROJECT" and "PACKAGE" the folder of
    // the structure file, "RESOURCES" and "SOURCES" its "Resources"
    // subfolder, "LOGS" the log folder and "DATA" the folder of the data
    // file (each only when its path is valid). False when the structure
    // file's path is invalid or a root cannot be registered.
    [[nodiscard]] bool _Init_FileSystems(const VFilePath& inStructureFile, const VFilePath& inLogFolder,
                                         const VFilePath& inDataFile, VFileSystemNamespace* inApplicationRoots);

private:
    mutable VCriticalSection fCriticalSection;
    std::vector<V8ZDatabase*> fComponents;   // retained, in load order
    mutable VFileSystemNamespace* fFileSystems = nullptr;   // one reference, made on first use
    void _ReleaseFileSystems();
    std::map<std::string, ProjectMethodPatch> fPatches;   // by UTF-8 name
    VCriticalSection fParamEditLock;
    CPseudoResContainer* fFirstContainer = nullptr;
    std::vector<uint8_t> fParam;
    bool fStructureWritable = false;
    bool fParamEditHeld = false;
};

// Scope of one edit of the parameters block: begins in the constructor,
// and, unless Flush was called, writes the block and ends the edit in the
// destructor. GetBlock is null when the edit was refused.
class StParamEdit {
public:
    explicit StParamEdit(V8ZDatabase* inDatabase);
    ~StParamEdit();
    StParamEdit(const StParamEdit&) = delete;
    StParamEdit& operator=(const StParamEdit&) = delete;
    std::vector<uint8_t>* GetBlock() const { return fBlock; }
    // Writes when asked and ends the edit; false when the write failed.
    [[nodiscard]] bool Flush(bool inWrite);

private:
    V8ZDatabase* fDatabase;
    std::vector<uint8_t>* fBlock;
};

// The host database that the table functions without a database argument
// work on (GetCritHandle(short), GetLastTableNo(), FindTableNoByName...);
// null while none is open. The application database registers itself when
// its structure is mirrored and unregisters before it closes. Not retained.
V8ZDatabase* db_GetHostDatabase();
void db_SetHostDatabase(V8ZDatabase* inDatabase);

}  // namespace ovak
