// The host database object and its opening. The opening runs one ordered
// chain of steps (project set-up, engine base, parameters record,
// conversion check, settings, constants, structure version, table proxies,
// database name check, data file, plug-ins, components, late steps) that
// stops at the first failure; the object undoes what was built when it is
// destroyed. The maintenance tools open a binary structure with a shorter
// chain of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/V8ZDatabase_engine.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/host/V8ZMaintenanceStatus.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class CPseudoResDB8Z;
class GenericDataTools;

// Start-up status of the host database.
enum EStartupMethodStatus : int32_t {
    kStartupMethod_None = 0,
    kStartupMethod_Running = 1,
    kStartupMethod_Done = 2,
    kStartupMethod_Skipped = 3,
};

// The host database is the database over the engine base its opening
// opened: processes reach its tables through their database contexts.
// Thread rule: made and used by the first process (main-thread scheduler
// turns); the engine side (proxies, base) follows V8ZDatabase_engine's rule.
class V8ZDatabase_application : public V8ZDatabase_engine {
public:
    V8ZDatabase_application(VFile* inStructure, VFile* inData, bool inIsProject, bool inHasMenuBar);
    ~V8ZDatabase_application() override;

    VFile* GetStructureFile() const { return fStructure.Get(); }
    VFile* GetDataFile() const { return fData.Get(); }
    // The name of the structure, with or without its extension.
    void GetName(VString& outName, bool inWithoutExtension) const override;
    // True when the project holds a non-empty menu bar list ("menus.json").
    bool HasMenuBar() const { return fHasMenuBar; }
    bool IsHostDatabaseRemote() const { return fRemote; }
    bool IsRemote() const override { return fRemote; }
    void SetRemote(bool inRemote) { fRemote = inRemote; }
    void SetStructureFile(VFile* inStructure) { fStructure = inStructure; }
    void SetOpenedForTools(bool inForTools) { fOpenedForTools = inForTools; }
    bool GetOpenedForTools() const { return fOpenedForTools; }

    // A client's view of its server, from the server information bag the
    // connection answered (kept, retained): server time minus local time in
    // milliseconds, whether the byte orders differ, the names and UUIDs of
    // the served database. Empty or null on a local database.
    void _SetServerInformation(VValueBag* inInfo);
    VValueBag* GetServerInformation() const { return fServerInfo.Get(); }
    int64_t GetServerTimeDelta() const { return fServerTimeDelta; }
    bool ClientNeedsByteSwap() const { return !fServerByteOrderEqual; }
    const VUUID& GetDatabaseUUID() const { return fDatabaseUUID; }
    const VUUID& GetServerUserUUID() const { return fServerUserUUID; }
    const VUUID& GetContextUUID() const { return fContextUUID; }
    const VString& GetRemoteStructureFileName() const { return fRemoteStructureName; }
    const VString& GetRemoteDataFileName() const { return fRemoteDataName; }
    const VString& GetRemoteDatabaseName() const { return fRemoteDatabaseName; }

    void SetStartupStatus(EStartupMethodStatus inStatus) { fStartupStatus = inStatus; }
    EStartupMethodStatus GetStartupStatus() const { return fStartupStatus; }
    // Nested: each true adds one, each false takes one away.
    void SetProcessOneIsBusy(bool inBusy) { fProcessOneBusy += inBusy ? 1 : -1; }
    bool IsProcessOneBusy() const { return fProcessOneBusy > 0; }
    bool AreAllTriggersEnabled() const { return fAllTriggersEnabled; }
    void EnableAllTriggers(bool inEnable) { fAllTriggersEnabled = inEnable; }

    // 1 after construction, 2 while the opening runs, 0 once open.
    int32_t GetOpenStatus() const { return fOpenStatus; }
    void SetOpenStatus(int32_t inStatus) { fOpenStatus = inStatus; }
    // The start-up parameters the database was opened with (retained).
    VDatabaseStartupParameters* GetStartupParameters() const { return fParams.Get(); }
    void SetStartupParameters(VDatabaseStartupParameters* inParams) { fParams = inParams; }
    // The parameters record ("PR8Z") the database opened with.
    const std::vector<uint8_t>& GetParamRecord() const { return fParamRecord; }
    void SetParamRecord(std::vector<uint8_t> inRecord) { fParamRecord = std::move(inRecord); }
    // The settings layers and the most specific of them.
    VOpeningSettings& GetSettings() { return fSettings; }
    VPreferences* GetDatabaseSettings() const { return fSettings.GetDatabaseSettings(); }
    void SetDataFile(VFile* inData) { fData = inData; }
    void SetHasMenuBar(bool inHasMenuBar) { fHasMenuBar = inHasMenuBar; }
    bool IsCompiledMode() const { return fCompiledMode; }
    // The status of the last verify (1) or compact (2) and its time, from
    // the latest log of that kind; always 0 (status 0 without a log).
    int32_t GetMaintenanceLastStatusAndDate(E8ZLogKind inKind, VTime& outTime, int32_t& outStatus);
    void SetCompiledMode(bool inCompiled) { fCompiledMode = inCompiled; }

    // The engine base the opening made or opened (retained), with the
    // private folder of a project's structure file, removed at the end.
    void _SetEngineBase(CDB8ZBase* inBase, const std::string& inPrivateFolder);
    // The store of a binary structure's resources (owned; closed with the base).
    void _SetResourceStore(CPseudoResContainer* inStore);
    // Whether the structure and the data may be written.
    bool IsDataWritable() const { return fDataWritable; }
    void SetDataWritable(bool inWritable) { fDataWritable = inWritable; }

private:
    void _CloseEngineBase();

    bool fRemote = false;
    bool fOpenedForTools = false;
    VRefPtr<VValueBag> fServerInfo;
    int64_t fServerTimeDelta = 0;
    bool fServerByteOrderEqual = true;
    VUUID fDatabaseUUID;
    VUUID fServerUserUUID;
    VUUID fContextUUID;
    VString fRemoteStructureName;
    VString fRemoteDataName;
    VString fRemoteDatabaseName;

    std::string fPrivateFolder;
    CPseudoResContainer* fResourceStore = nullptr;
    bool fDataWritable = false;
    VRefPtr<VFile> fStructure;
    VRefPtr<VFile> fData;
    bool fHasMenuBar;
    EStartupMethodStatus fStartupStatus = kStartupMethod_Skipped;
    int32_t fProcessOneBusy = 0;
    bool fAllTriggersEnabled = true;
    int32_t fOpenStatus = 1;
    bool fCompiledMode = false;
    VRefPtr<VDatabaseStartupParameters> fParams;
    std::vector<uint8_t> fParamRecord;
    VOpeningSettings fSettings;
    V8ZMaintenanceStatusCache fMaintenanceStatus;
};

// The open host database (retained), or null while none is open.
extern V8ZDatabase_application* gDatabase_application;
// Replaces the host database (retains the new one, releases the previous).
void SetHostDatabase(V8ZDatabase_application* inDatabase);

class V8ZDatabase_application_impl {
public:
    // Opens what the parameters name. Returns the database (also kept as
    // gDatabase_application, the returned pointer is not retained for the
    // caller) or null with the reasons on the current task's error stack.
    static V8ZDatabase_application* Open(VDatabaseStartupParameters* inParams, bool inForDesign, bool inFlag);
    // Opens a binary structure for the maintenance tools with the short
    // chain (engine base opened with the tools, parameters record,
    // settings, table proxies). It does not become the host database. The
    // first failing step is reported to the tools as error 8011, kind 11,
    // with its quoted name, and nothing is left on the error stack. Returns
    // the database retained for the caller, or null.
    static V8ZDatabase_application* OpenForTools(VDatabaseStartupParameters* inParams, GenericDataTools* inTools);
    // Lists and repairs the duplicate (type, ID) records of a binary
    // structure's store ("CC8Z" and "FO8Z" renumbered, others deleted, only
    // listed in a read-only store) and reports each to the tools; false
    // when the store is read-only and holds duplicates.
    [[nodiscard]] static bool _CheckResourceDuplicates(CPseudoResDB8Z* inStore, GenericDataTools* inTools);
};

}  // namespace ovak
