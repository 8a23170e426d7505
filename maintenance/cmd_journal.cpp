// The journal commands of the language: the check of the current journal
// (799, which shows the journal rollback dialog) and the export of a journal as JSON (1352).
#include "maintenance/detail/VJournalCommands.h"

#include <memory>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "maintenance/detail/VMaintenanceLanguage.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Lets the export command tell its optional parameters apart by kind: a number is a first
// operation or a format, a text is a journal path.
bool IsNumberKind(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Long || inKind == CV_Word || inKind == CV_Long8;
}

// Null when there is no host database, so both commands test the result before asking it for a
// journal.
CDB8ZBase* HostBase()
{
    V8ZDatabase* db = db_GetHostDatabase();
    return db != nullptr ? db->GetDB8ZBase() : nullptr;
}

// Without a base or a journal, error 1403 is raised and OK becomes false. Otherwise OK becomes
// true whatever the form returns, since its result is discarded.
void do_CheckLogFile(runtime8zLink* inLink)
{
    CDB8ZBase* base = HostBase();
    if (base == nullptr || !base->HasJournal()) {
        (void)ThrowError8Z(inLink != nullptr ? inLink->fBlock : nullptr, 1403);
        maintenance_SetOK(inLink, false);
        return;
    }
    (void)xBackupPlugInForm(gDatabase_application);
    maintenance_SetOK(inLink, true);
}

}   // namespace

// Reads the whole journal into memory, drops the operations before inFirstOperation, then writes
// the rest as pretty-printed text. The first step that fails ends the export with its error.
VError ExportJournalToJSON(const VFilePath& inJournal, const VFilePath& inFolder, int64_t inFirstOperation,
                           VFilePath& outFile)
{
    outFile.Clear();
    VFolder folder(inFolder);
    // The folder is made before the journal is opened, so a journal that fails to open can still
    // leave a new folder behind.
    if (!folder.Exists())
        if (VError err = folder.CreateRecursive(); err != VE_OK)
            return err;
    VRefPtr<CDB8ZJournalReader> reader(new CDB8ZJournalReader(), false);
    int64_t count = 0;
    if (VError err = reader->Open(inJournal.GetPath(), count); err != VE_OK)
        return err;
    VRefPtr<VJSONArray> all(new VJSONArray(), false);
    VError err = reader->ExportToJSON(all.Get());
    // Closed before the export's result is tested, so the reader is closed on failure as well.
    reader->Close();
    if (err != VE_OK)
        return err;
    VRefPtr<VJSONArray> kept(new VJSONArray(), false);
    for (size_t i = 0; i < all->GetCount(); ++i) {
        const VJSONObject* op = all->GetAt(i).GetObject();
        // With inFirstOperation 5, operations 3 and 4 are skipped and 5 is kept. An entry that is
        // not an object has no number to compare and is kept.
        if (op != nullptr && int64_t(op->GetProperty(VString("operationNumber")).GetNumber()) < inFirstOperation)
            continue;
        if (!kept->Push(all->GetAt(i)))
            return VE_MEMORY_FULL;
    }
    VString text;
    VJSONWriter writer(kJSONWriter_Pretty);
    if ((err = writer.StringifyArray(kept.Get(), text)) != VE_OK)
        return err;
    // Set before the write, so after a failure a caller must go by the returned error and not by a
    // filled outFile.
    outFile = inFolder;
    outFile.ToFolder().ToSubFile(VString("JournalExport.json"));
    return VFile(outFile).SetContentAsString(text);
}

namespace {

// 1352: destination folder; optional first operation; optional journal
// (the current one without it); optional format (1, the only one: one JSON
// array of the operations in "JournalExport.json").
void do_JournalToJSON(runtime8zLink* inLink)
{
    VString folderText;
    // An absent, empty or unreadable folder (a failed read raised its error).
    if (!GetStringOptParam(inLink, 1, folderText) || folderText.IsEmpty()) {
        maintenance_SetDocument(inLink, VString());
        maintenance_SetOK(inLink, false);
        return;
    }
    // Position of the next optional parameter; it advances only when one is recognised by its
    // kind. For (folder, 10, path, 1), first is 10, the journal is parameter 3 and the format
    // parameter 4. For (folder, path, 1), the format is parameter 3. A lone number after the
    // folder is taken as the first operation, not as the format.
    int next = 2;
    int32_t first = 0;
    if (IsNumberKind(GetParamKind(inLink, next)))
        first = GetLongParam(inLink, next++);
    VFilePath journal;
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    if (GetParamKind(inLink, next) == CV_Text || GetParamKind(inLink, next) == CV_Alpha) {
        VString journalText;
        if (!GetStringParam(inLink, next++, journalText)) {
            maintenance_SetOK(inLink, false);
            return;
        }
        // An empty text would ask for the file in a dialog: there is no
        // journal to export without one.
        if (!journalText.IsEmpty())
            GetVFilePathFromLanguagePath(folders, journalText, journal, false);
    } else if (CDB8ZBase* base = HostBase(); base != nullptr && base->HasJournal()) {
        // Only this branch puts the journal's path in the Document variable, and it stays there if
        // the export then fails.
        journal = VFilePath(base->GetJournalPath());
        maintenance_SetDocument(inLink, journal.GetPath());
    }
    int32_t format = 1;
    if (IsNumberKind(GetParamKind(inLink, next)))
        format = GetLongParam(inLink, next);
    // An explicit 0 means the default format; other values than 1 are refused below.
    if (format == 0)
        format = 1;
    if (journal.IsEmpty() || format != 1) {
        maintenance_SetOK(inLink, false);
        return;
    }
    VFilePath folder;
    GetVFilePathFromLanguagePath(folders, folderText, folder, true);
    VFilePath written;
    // An empty folder path stops the test before the export runs. Export errors reach the caller
    // only as a false OK here.
    maintenance_SetOK(inLink, !folder.IsEmpty() && ExportJournalToJSON(journal, folder, first, written) == VE_OK);
}

}   // namespace

// The handlers have internal linkage, so this table is what makes them reachable; a new command in
// this group needs its entry here.
void maintenance_InstallJournalCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_CheckLogFile, &do_CheckLogFile},
        {kCmd_JournalToJson, &do_JournalToJSON},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
