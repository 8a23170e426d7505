// The journal entry of the data file's properties.
#include "maintenance/VBackupJournalFile.h"

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "maintenance/VBackupServerRequests.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataProperties.h"

namespace ovak {

namespace {

// The entry to change, made when missing, in the properties given.
VValueBag* Entry(VValueBag& ioProperties, bool inCreate)
{
    // A null result has two meanings: the entry is missing and inCreate is false, or a new one
    // could not be added. Callers tell them apart by the flag they passed.
    VValueBag* entry = ioProperties.GetUniqueElement(LogFileBagKey::journal_file);
    if (entry != nullptr || !inCreate)
        return entry;
    VRefPtr<VValueBag> made(new VValueBag(), false);
    if (!ioProperties.AddElement(LogFileBagKey::journal_file, made.Get()))
        return nullptr;
    // The entry is fetched again, so the caller gets the bag's own element. The pointer is
    // borrowed and holds only while the caller keeps the properties.
    return ioProperties.GetUniqueElement(LogFileBagKey::journal_file);
}

// Never returns null: a data file without extra properties gives a new empty bag, which callers
// may dereference at once. Changes stay in memory until db8z_SetDataFileExtraProperties is called.
VRefPtr<VValueBag> Properties(CDB8ZBase* inBase)
{
    VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(inBase), false);
    if (!bag)
        bag = VRefPtr<VValueBag>(new VValueBag(), false);
    return bag;
}

}   // namespace

bool ReadNextFilePathInJournalFileBag(CDB8ZBase* inBase, const VFilePath& inData, VFilePath& outPath)
{
    outPath.Clear();
    if (inBase == nullptr)
        return false;
    VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(inBase), false);
    const VValueBag* entry = bag ? bag->GetUniqueElement(LogFileBagKey::journal_file) : nullptr;
    VString text;
    if (entry == nullptr || !entry->GetString(LogFileBagKey::next_filepath, text) || text.IsEmpty())
        return false;
    VFilePath folder;
    // A leading dot marks a path relative to the data file's folder, as
    // SetNextFilePathInJournalFileBag writes it. With data in /base/, "./logs/b.journal" gives
    // /base/logs/b.journal, while "/vol/b.journal" is taken as it is.
    if (text.GetCPointer()[0] == '.') {
        if (!inData.GetFolder(folder) || !outPath.FromRelativePath(folder, text))
            outPath.Clear();
    } else {
        outPath = VFilePath(text);
    }
    return outPath.IsFile();
}

VError SetNextFilePathInJournalFileBag(CDB8ZBase* inBase, const VFilePath& inData, const VFilePath& inPath)
{
    if (inBase == nullptr || !inPath.IsFile())
        return VE_INVALID_PARAMETER;
    VRefPtr<VValueBag> bag = Properties(inBase);
    VValueBag* entry = Entry(*bag, true);
    if (entry == nullptr)
        return VE_MEMORY_FULL;
    VFilePath folder;
    VString relative, text;
    // Without a folder or a relative form, the full path is stored instead. The "./" put in front
    // of a relative path is what the reading side tests for.
    if (inData.GetFolder(folder) && inPath.GetRelativePath(folder, relative)) {
        text = VString("./");
        text.AppendString(relative);
    } else {
        text = inPath.GetPath();
    }
    (void)entry->SetString(LogFileBagKey::next_filepath, text);
    return db8z_SetDataFileExtraProperties(inBase, bag.Get());
}

VError RemoveNextFilePathInJournalFileBag(CDB8ZBase* inBase)
{
    if (inBase == nullptr)
        return VE_INVALID_PARAMETER;
    VRefPtr<VValueBag> bag = Properties(inBase);
    // Removing must not create an entry: without one there is nothing to remove, and the
    // properties are not written.
    VValueBag* entry = Entry(*bag, false);
    if (entry == nullptr)
        return VE_OK;
    entry->RemoveAttribute(LogFileBagKey::next_filepath);
    return db8z_SetDataFileExtraProperties(inBase, bag.Get());
}

bool ReadJournalSequenceNumberInJournalFileBag(CDB8ZBase* inBase, int32_t& outNumber)
{
    outNumber = 0;
    if (inBase == nullptr)
        return false;
    VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(inBase), false);
    const VValueBag* entry = bag ? bag->GetUniqueElement(LogFileBagKey::journal_file) : nullptr;
    int32_t number = 0;
    // The return value tells a stored 0 (true) from a missing number (false), as both leave
    // outNumber at 0.
    if (entry == nullptr || !entry->GetLong(LogFileBagKey::sequence_number, number))
        return false;
    outNumber = number;
    return true;
}

void GetCurrentJournalFilePath(CDB8ZBase* inBase, const VFilePath& inData, VString& outPath, int32_t& outStatus)
{
    outPath.Clear();
    outStatus = -1;
    VFilePath next;
    // A next journal wins over both the server's answer and the engine's own journal. A null base
    // simply fails here and the search goes on.
    if (ReadNextFilePathInJournalFileBag(inBase, inData, next)) {
        outPath = next.GetPath();
        outStatus = 1;
        return;
    }
    // Once there is a server to ask, the local base is not consulted: a failed or empty answer
    // leaves status -1.
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        VString path;
        if (server->GetJournalPath(path) && !path.IsEmpty()) {
            outPath = path;
            outStatus = 0;
        }
        return;
    }
    if (inBase != nullptr && inBase->HasJournal()) {
        outPath = inBase->GetJournalPath();
        outStatus = 0;
    }
}

VError DisableDatabaseJournalFile(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr || inDatabase->GetDB8ZBase() == nullptr)
        return VE_INVALID_PARAMETER;
    // The journal is closed before the flag changes, so an error from the flag still leaves the
    // journal closed.
    inDatabase->GetDB8ZBase()->CloseJournal();
    return inDatabase->SetStructJournalFlagEnabled(false) ? VE_OK : VE_UNKNOWN_ERROR;
}

}   // namespace ovak
