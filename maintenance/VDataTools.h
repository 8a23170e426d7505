// The verify and compact tools on the data tools' base, and the preparation
// of a compaction, repair or scan from paths and option bits: the archive
// folder that receives the old files, the new file written beside them, and
// the swap of the files once the new one is whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "opening/chain/GenericDataTools.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

class VDBLanguageContext;

namespace ovak {

class MSC_Repair;

class VProgressIndicator;
class V8ZProgressIndicator;

// Option bits of the compaction and of the verify commands.
enum EDataToolsOption : int32_t {
    kDataTools_Repair = 0x200,
    kDataTools_RepairByRecords = 0x800,
    kDataTools_Scan = 0x1000,
    kDataTools_StructureOnly = 0x2000,
    kDataTools_NoLog = 0x4000,
    kDataTools_OwnProcess = 0x8000,
    kDataTools_OpenBase = 0x10000,
    kDataTools_OpenBaseNoKeep = 0x20000,
    kDataTools_TimeStampedLog = 0x40000,
    kDataTools_EncryptionMode = 0x80000,
};

// Objects of the verification.
enum EVerifyObjects : int32_t { kVerify_Records = 4, kVerify_Indexes = 8, kVerify_All = 16 };

// The first file of the folder by that name, or by the name followed by
// "_1", "_2"... before the extension, that does not exist.
VFilePath FindAvailableName(const VFilePath& inFolder, const VString& inFileName);

class VerifyDataTools : public GenericDataTools {
public:
    VerifyDataTools(VFile* inStructure, VFile* inData, CDB8ZBase* inOpenBase = nullptr)
        : GenericDataTools(inStructure, inData, inOpenBase)
    {}
    VString GetJobName() const override { return VString("Verify"); }
    int32_t GetLogKind() const override { return eLog_Verify; }

    void SetObjects(int32_t inObjects);
    // Tables whose records are checked (empty: all); (table, field) pairs
    // whose indexes are checked (empty: every index).
    void SetTables(const std::vector<int16_t>& inTables) { fTables = inTables; }
    void SetFields(const std::vector<std::pair<int16_t, int16_t>>& inFields) { fFields = inFields; }

    // Whether a verification runs now.
    static bool IsRunning();
    // The outcome of the open data file's last verification (2 after a
    // reset, else as its latest log says) and its time, in local clock
    // reading when asked; read from the logs once after a reset or a run.
    static void GetCurrentDBLastOperationInfos(int32_t& outStatus, VTime& outTime, bool inLocal);
    // When a database opens or closes.
    static void ResetLastOperationInfos();
    // What the run found damaged first ("the data file is damaged: table T,
    // page N"), empty when it found nothing.
    const VString& GetDamageDescription() const { return fDamage; }

protected:
    [[nodiscard]] VError DoJob() override;

private:
    void _CheckTables();
    void _CheckIndexes();
    void _CheckOneIndex(int32_t inIndex);
    bool fCheckRecords = true;
    bool fCheckIndexes = true;
    bool fCheckAll = false;
    std::vector<int16_t> fTables;
    std::vector<std::pair<int16_t, int16_t>> fFields;
    VString fDamage;
};

class CompactDataTools : public GenericDataTools {
public:
    CompactDataTools(VFile* inStructure, VFile* inData, const VFilePath& inTarget, CDB8ZBase* inOpenBase = nullptr)
        : GenericDataTools(inStructure, inData, inOpenBase), fTarget(inTarget)
    {}
    VString GetJobName() const override
    {
        return VString(fRepairing ? "Repair" : fDecrypt ? "Decrypt" : fEncrypt ? "Encrypt" : "Compact");
    }
    int32_t GetLogKind() const override
    {
        return fRepairing ? eLog_Repair : fDecrypt ? eLog_Decrypt : fEncrypt ? eLog_Encrypt : eLog_Compact;
    }
    bool OpenStructReadWrite() const override { return true; }
    bool StopsOnEngineErrors() const override { return !fRepairing; }

    void SetRepair(bool inRepair, bool inByRecords)
    {
        fRepairing = inRepair;
        fByRecords = inRepair && inByRecords;
    }
    // A scan of the datatables (logged, and shown on the centre's repair
    // page when it shows).
    void SetScan(bool inScan) { fScan = inScan; }
    void SetArchiveFolder(const VFilePath& inFolder) { fArchive = inFolder; }
    void SetPutInPlace(bool inPut) { fPutInPlace = inPut; }
    const VFilePath& GetTargetPath() const { return fTarget; }
    // Encryption mode: the copy is encrypted with the new pass phrase or
    // data key (the current one when none is given), or written in the
    // clear.
    void SetEncryption(bool inDecrypt, const VString* inNewPassPhrase, DB8ZDataKeyRef inNewDataKey = nullptr)
    {
        fEncrypt = !inDecrypt;
        fDecrypt = inDecrypt;
        fNewDataKey = std::move(inNewDataKey);
        fHasNewKey = inNewPassPhrase != nullptr || fNewDataKey != nullptr;
        if (inNewPassPhrase != nullptr)
            fNewKey = *inNewPassPhrase;
    }

    static bool IsRunning();
    // As for verification, for the last compaction.
    static void GetCurrentDBLastOperationInfos(int32_t& outStatus, VTime& outTime, bool inLocal);
    static void ResetLastOperationInfos();

protected:
    [[nodiscard]] VError DoJob() override;

private:
    void _MoveDataFiles();
    // The tables a repair recovers: those the repair page's user chose
    // (none shown: every table).
    std::vector<std::string> _ChosenTables(MSC_Repair* inPage);
    VFilePath fTarget;
    VFilePath fArchive;
    bool fByRecords = false;
    bool fScan = false;
    bool fPutInPlace = false;
    bool fEncrypt = false;
    bool fDecrypt = false;
    bool fHasNewKey = false;
    VString fNewKey;
    DB8ZDataKeyRef fNewDataKey;
};

struct VCompactRequest {
    VString fStructurePath;
    VString fDataPath;      // in and out
    VString fArchivePath;   // in and out
    bool fArchivePathIsNull = true;
    int32_t fOptions = 0;
    VString fMethod;
    VDBLanguageContext* fContext = nullptr;
    bool fFromCentre = false;
    VProgressIndicator* fProgress = nullptr;
    VString fLogPath;   // out
    // The pass phrase (or data key) of the data file as it is, and in
    // encryption mode the new one (decrypt: the copy is written in the
    // clear).
    bool fHasEncryptionKey = false;
    VString fEncryptionKey;
    DB8ZDataKeyRef fEncryptionDataKey;
    bool fHasNewKey = false;
    VString fNewKey;
    DB8ZDataKeyRef fNewDataKey;
    bool fDecrypt = false;
};

// Runs a compaction, repair, scan, encryption or decryption; 0 or a toolbox error: 3 without
// language context, 205 for a structure or data file missing, 650 for an
// archive folder path that is not an existing folder, 615 for the open
// database's own files named outside the centre, 6 when cancelled.
[[nodiscard]] VError CompactDatabase(VCompactRequest& ioRequest);

// The progress of command 1610: the standard progress dialog with an
// empty title (one reference for the caller), or null when called from the
// centre or when the calling process has no user interface (a worker
// process, or a run whose dialogs are intercepted).
V8ZProgressIndicator* maintenance_NewEncryptionProgress(bool inFromCentre);

}   // namespace ovak
