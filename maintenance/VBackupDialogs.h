// The built-in dialogs of backups and journals, each a form of the built-in
// dialogs' base driven by its delegate: the restore dialog
// ("BackupRestoreP", the restore itself in a "RestoreProcess"), the backup
// dialog ("BackupFromServer"), the question whether to integrate a journal
// ("BackupIntegrat"), what to do with a damaged data file before a restore
// ("BackupRestoreManual") and the choice of a journal when the database's
// journal cannot be found ("LogFileNotFound"), with its two file dialogs.
// Thread rule: the dialogs run on the task that owns the user interface;
// one restore dialog exists at a time (a process-wide pointer).
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class V8ZDatabase;

// Restores an archive into a folder. Without an archive an open-file
// dialog asks for one (cancelled: false). Without a destination the dialog
// proposes the folder named like the archive beside it and the user starts
// the restore; with one the restore starts at once and asks nothing (with
// nobody to show the dialog to, it runs without it). True when the restore
// ran to its end without being stopped; outRestored is the folder.
// inQuitAfterwards: the application is then asked to quit.
bool xBackupOpenRestoreDialog(VFilePath& outRestored, const VFilePath* inArchive, const VFilePath* inDestination,
                              bool inQuitAfterwards);
// The restore dialog in use (null when none).
class V8ZRestoreDelegate;
V8ZRestoreDelegate* xBackupGetRestoreDelegate();
// The time of the application's last restore (null from start-up).
VTime xBackupGetLastRestoreTime();
void xBackupSetLastRestoreTime(const VTime& inTime);

// The backup dialog of the host database: a backup by hand.
void xBackupOpenBackupDialog();

// "BackupIntegrat": outAnswer 1 to integrate (the choice "br_Integrate"),
// 2 for the other choice; true when validated.
class VBackupIntegrateDelegate : public I8ZDialogDelegate {
public:
    bool Show(int32_t& outAnswer);
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogValidated(V8ZDialog* inDialog) override;

private:
    int32_t* fAnswer = nullptr;
};

// "BackupRestoreManual": 1 keeps the damaged files under another name (the
// default), 2 deletes them; true when validated ("b_next").
class VBackupRestoreManualDelegate : public I8ZDialogDelegate {
public:
    void SetFileName(const VString& inName);
    const VString& GetMessage() const { return fMessage; }
    uint8_t GetUserChoice() const { return fChoice; }
    bool Show();
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;

private:
    VString fMessage;
    uint8_t fChoice = 1;
};

// "LogFileNotFound": what to do when the database's journal is missing.
enum eJournalPathUserAnswer : int32_t {
    kJournalAnswer_Cancelled = 0,
    kJournalAnswer_OpenExisting = 1,
    kJournalAnswer_CreateNew = 2,
    kJournalAnswer_WithoutJournal = 3
};

class VJournalOpenCreateDelegate : public I8ZDialogDelegate {
public:
    // The proposed name: the file's name without extension and ".journal".
    explicit VJournalOpenCreateDelegate(const VFilePath& inFile);
    const VString& GetProposedName() const { return fProposed; }
    // Shows the dialog; true when validated, with the path and the answer.
    bool Choose(VFilePath& outPath, eJournalPathUserAnswer& outAnswer);
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogCanceled(V8ZDialog* inDialog) override;

private:
    VString fProposed;
    VFilePath fPath;
    eJournalPathUserAnswer fAnswer = kJournalAnswer_Cancelled;
};

// The file dialogs for journals: an existing one, or a new one (named
// inName, or after the database's data file when empty; the extension
// "journal" is put on the chosen path). True when a path was chosen.
bool AskUserForOldJournalPath(VFilePath& outPath);
bool AskUserForNewJournalPath(const VString& inName, VFilePath& outPath, V8ZDatabase* inDatabase);

}   // namespace ovak
