// The maintenance services the opening asks when a data file may be
// damaged: the last backup of that data file restored in its place.
#pragma once

#include "opening/chain/V8ZMaintenanceServices.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class VBackupMaintenanceServices : public IV8ZMaintenanceServices {
public:
    // inUserFolder holds "lastBackupHistory.json"; empty: the product's
    // user folder, asked at each call.
    explicit VBackupMaintenanceServices(const VFilePath& inUserFolder = VFilePath());

    // The archive of the last backup that holds this data file is
    // extracted beside it and its data file takes the damaged one's place;
    // the damaged file is kept under a dated name, or deleted. Unless the
    // database's settings restore automatically, the user chooses first
    // ("BackupRestoreManual"); refused or nobody to ask: nothing is done.
    bool RestoreLastBackup(VFile* inDataFile) override;
    void FinishInterruptedRestores(const VFile& inDataFile) override;
    // A damaged data file is not rebuilt from its journal alone yet.
    bool IntegrateJournal(VFile* inDataFile) override;
    // The backup settings, history and backup journal for the data file.
    void InitBackupAtOpening(const VFile& inStructure, const VFile& inDataFile, bool inIsNew) override;
    // "LogFileNotFound" asks which journal to use.
    int32_t ChooseJournal(const VFilePath& inData, VFilePath& outPath) override;
    bool DisableJournal(V8ZDatabase& ioDatabase) override;
    void UseNextJournal(V8ZDatabase& ioDatabase, const VFilePath& inData, const VFilePath& inJournal,
                        bool inBackUpSoon) override;
    // Integrates without asking when the backup settings say so, otherwise
    // "BackupIntegrat" asks: integrate, or put the journal aside under a
    // dated name ("data 2024-03-07 09h05m02s.journal") and start a new one
    // at its place. The backup journal notes an integration.
    [[nodiscard]] VError IntegrateJournalAtOpening(V8ZDatabase& ioDatabase, const VFilePath& inData,
                                                   const VFilePath& inJournal) override;

    // The archive of the last backup of a data file, from the histories
    // that "lastBackupHistory.json" names; empty when there is none. With
    // outStructure, the structure path its history is kept under.
    VFilePath FindLastBackup(const VFilePath& inDataFile, VString* outStructure = nullptr) const;

private:
    VFilePath _UserFolder() const;

    VFilePath fUserFolder;
};

}   // namespace ovak
