// VDatabaseStartupParameters: what the application opens next (a structure
// or project, a data file and how to open them, or a server to connect to).
// The start-up selection fills it, the application object keeps it as its
// next start-up parameters and the first process consumes it.
#pragma once

#include <cstdint>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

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

    // How the data file is opened: 1 normally, 4 when it may be damaged.
    int32_t GetDataOpeningMode() const { return fDataOpeningMode; }
    void SetDataOpeningMode(int32_t inMode) { fDataOpeningMode = inMode; }
    // A file whose first line is the pass phrase of an encrypted data file:
    // the opening reads it instead of asking (an unattended run). The pass
    // phrase itself is never kept here.
    VFile* GetDataKeyFile() const { return fDataKeyFile.Get(); }
    void SetDataKeyFile(VFile* inFile) { fDataKeyFile = inFile; }
    // 0 no journal, 1 use it, 2 as the database's settings say.
    int32_t GetUseJournalFile() const { return fUseJournalFile; }
    void SetUseJournalFile(int32_t inMode) { fUseJournalFile = inMode; }
    bool GetAllowOneVersionMoreRecentData() const { return fAllowMoreRecentData; }
    void SetAllowOneVersionMoreRecentData(bool inFlag) { fAllowMoreRecentData = inFlag; }
    void GetLoginUser(VString& outUser, VString& outPassword, VString& outDigest) const
    {
        outUser = fUserName;
        outPassword = fPassword;
        outDigest = fPasswordDigest;
    }

    // New parameters (one reference for the caller) that open the same
    // database again: the server and its address, or the structure and data
    // files (neither to be created) with the structure opening mode and the
    // data key file; the login user in both cases; nothing else. Null without a server name or
    // a structure file.
    VDatabaseStartupParameters* CloneForRestart() const;

    // The bag of extra parameters a restart carries to the next round (the
    // maintenance centre's launch bag): made when missing.
    VValueBag* GetExtraBag();
    VValueBag* GetExtraBagIfAny() const { return fExtraBag.Get(); }

    bool GetReopenDesignWindows() const { return fReopenDesignWindows; }
    void SetReopenDesignWindows(bool inFlag) { fReopenDesignWindows = inFlag; }
    bool GetOpenPrimaryKeyAssistant() const { return fOpenPrimaryKeyAssistant; }
    void SetOpenPrimaryKeyAssistant(bool inFlag) { fOpenPrimaryKeyAssistant = inFlag; }
    const VString& GetServerPath() const { return fServerAddress; }
    // The server address resolved when the server was set, empty when none.
    const VString& GetResolvedAddress() const { return fResolvedAddress; }
    const VString& GetCacheFolderName() const { return fCacheFolderName; }
    void SetCacheFolderName(const VString& inName) { fCacheFolderName = inName; }
    bool GetClearCacheFolder() const { return fClearCacheFolder; }
    void SetClearCacheFolder(bool inFlag) { fClearCacheFolder = inFlag; }
    VFile* GetDefinitionImportFile() const { return fDefinitionImportFile.Get(); }
    void SetDefinitionImportFile(VFile* inFile) { fDefinitionImportFile = inFile; }
    VFile* GetResourcesImportFile() const { return fResourcesImportFile.Get(); }
    void SetResourcesImportFile(VFile* inFile) { fResourcesImportFile = inFile; }
    VFile* GetExplorerGroupsFile() const { return fExplorerGroupsFile.Get(); }
    void SetExplorerGroupsFile(VFile* inFile) { fExplorerGroupsFile = inFile; }

    // The saved form: the attributes of a "database_shortcut" element. The
    // plain password is read but never written.
    void SaveToBag(VValueBag& ioBag) const;
    void LoadFromBag(const VValueBag& inBag);
    // False (nothing changed) without a user name or digest in the bag.
    bool SetLoginUser(const VValueBag* inBag);

    // Database shortcut files (".8ZLink"): XML with the root element
    // "database_shortcut". LoadFromFile is false, leaving the parameters
    // as they were, when the file is missing or not well-formed.
    [[nodiscard]] bool LoadFromFile(const VFile* inFile);
    [[nodiscard]] VError SaveToFile(const VFile& inFile) const;
    // Null when the file does not exist; otherwise new parameters (one
    // reference for the caller) filled from it when it can be read.
    static VDatabaseStartupParameters* CreateFromFile(const VFile* inFile);
    static VDatabaseStartupParameters* CreateFromFile(const VFolder& inFolder, const VString& inName);

private:
    VRefPtr<VFile> fStructureFile;
    VRefPtr<VFile> fDataFile;
    VRefPtr<VFile> fDataKeyFile;
    VRefPtr<VValueBag> fExtraBag;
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
    int32_t fDataOpeningMode = 1;
    int32_t fUseJournalFile = 2;
    bool fAllowMoreRecentData = false;
    bool fReopenDesignWindows = true;
    bool fOpenPrimaryKeyAssistant = false;
    bool fClearCacheFolder = false;
    VString fCacheFolderName;
    uint64_t fDatabaseKind = 0;
    VRefPtr<VFile> fDefinitionImportFile;
    VRefPtr<VFile> fResourcesImportFile;
    VRefPtr<VFile> fExplorerGroupsFile;
};

}  // namespace ovak
