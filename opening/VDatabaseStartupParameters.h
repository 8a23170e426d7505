// VDatabaseStartupParameters: what the application opens next (a structure
// or project, a data file and how to open them, or a server to connect to).
// The start-up selection fills it, the application object keeps it as its
// next start-up parameters and the first process consumes it.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

// Thread rule: one task fills it; it is handed over whole to the first
// process (no locking).
class VDatabaseStartupParameters : public VObject, public IRefCountable {
public:
    VDatabaseStartupParameters() = default;
    ~VDatabaseStartupParameters() override;

    // Retains the new structure file (none allowed) and releases the previous.
    void SetStructureFileToOpen(VFile* inFile, bool inCreate);
    VFile* GetStructureFile() const { return fStructureFile.Get(); }
    bool GetCreateStructureFile() const { return fCreateStructure; }

    void SetDataFileToOpen(VFile* inFile, bool inCreate);
    VFile* GetDataFile() const { return fDataFile.Get(); }
    bool GetCreateDataFile() const { return fCreateData; }
    void SetCreateDataFile(bool inCreate) { fCreateData = inCreate; }

    // 0 default, 1 interpreted, 2 compiled.
    int32_t GetStructureOpeningMode() const { return fOpeningMode; }
    void SetStructureOpeningMode(int32_t inMode) { fOpeningMode = inMode; }
    int32_t GetDataConversionMode() const { return fDataConversionMode; }
    void SetDataConversionMode(int32_t inMode) { fDataConversionMode = inMode; }
    int32_t GetStructureConversionMode() const { return fStructureConversionMode; }
    void SetStructureConversionMode(int32_t inMode) { fStructureConversionMode = inMode; }
    uint64_t GetStructureVersion() const { return fStructureVersion; }
    void SetStructureVersion(uint64_t inVersion) { fStructureVersion = inVersion; }

    bool GetDataless() const { return fDataless; }
    void SetDataless(bool inDataless) { fDataless = inDataless; }
    const VString& GetUserParam() const { return fUserParam; }
    void SetUserParam(const VString& inParam) { fUserParam = inParam; }

    // A non-empty server database name means: connect to that server.
    void SetServerToConnect(const VString& inName, const VString& inAddress, const VString* inResolved);
    void GetServerName(VString& outName) const { outName = fServerName; }
    bool IsRemote() const { return !fServerName.IsEmpty(); }
    void SetLoginUser(const VString& inUser, const VString& inPassword, const VString& inDigest);

    // The name shown for the database: the structure file's name, or the
    // server's name.
    void GetDatabaseName(VString& outName) const;

    bool GetOpenLoginDialog() const { return fOpenLoginDialog; }
    void SetOpenLoginDialog(bool inFlag) { fOpenLoginDialog = inFlag; }
    bool GetOpenTools() const { return fOpenTools; }
    void SetOpenTools(bool inFlag) { fOpenTools = inFlag; }
    bool GetStayWithoutDatabase() const { return fStayWithoutDatabase; }
    void SetStayWithoutDatabase(bool inFlag) { fStayWithoutDatabase = inFlag; }
    bool GetSkipOnStartup() const { return fSkipOnStartup; }
    void SetSkipOnStartup(bool inFlag) { fSkipOnStartup = inFlag; }

private:
    VRefPtr<VFile> fStructureFile;
    VRefPtr<VFile> fDataFile;
    bool fCreateStructure = false;
    bool fCreateData = false;
    int32_t fOpeningMode = 0;
    int32_t fDataConversionMode = 0;
    int32_t fStructureConversionMode = 0;
    uint64_t fStructureVersion = 0;
    bool fDataless = false;
    VString fUserParam;
    VString fServerName;
    VString fServerAddress;
    VString fResolvedAddress;
    VString fUserName;
    VString fPassword;   // kept only in memory, never written or logged
    VString fPasswordDigest;
    bool fOpenLoginDialog = false;
    bool fOpenTools = false;
    bool fStayWithoutDatabase = false;
    bool fSkipOnStartup = false;
};

}  // namespace ovak
