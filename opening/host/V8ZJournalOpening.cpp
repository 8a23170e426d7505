// The journal of the data file at opening.
#include "opening/host/V8ZJournalOpening.h"

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataProperties.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

namespace {

const StPackedDictionaryKey kFilePath("filepath");
const StPackedDictionaryKey kDataLink("datalink");

VString UUIDText(const VUUID& inID)
{
    VString text;
    inID.GetString(text);
    return text;
}

bool IsEngineError(VError inError, int32_t inCode) { return ErrorNumber(inError) == uint32_t(inCode); }

}   // namespace

bool opening_ReadRecordedJournal(CDB8ZBase* inBase, const VFilePath& inData, VFilePath& outJournal)
{
    outJournal.Clear();
    if (inBase == nullptr)
        return false;
    VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(inBase), false);
    const VValueBag* journal = bag ? bag->GetUniqueElement(DB8ZBagKeys::journal_file) : nullptr;
    VString path;
    if (journal == nullptr || !journal->GetString(kFilePath, path) || path.IsEmpty())
        return false;
    if (path.GetCPointer()[0] == '.') {
        VFilePath folder;
        if (!inData.GetFolder(folder) || !outJournal.FromRelativePath(folder, path))
            outJournal.Clear();
    } else {
        outJournal = VFilePath(path);
    }
    return outJournal.IsFile();
}

VError opening_RecordJournal(CDB8ZBase* inBase, const VFilePath& inData, const VFilePath& inJournal)
{
    if (inBase == nullptr)
        return VE_INVALID_PARAMETER;
    VRefPtr<VValueBag> bag(db8z_RetainDataFileExtraProperties(inBase), false);
    if (!bag)
        bag = VRefPtr<VValueBag>(new VValueBag(), false);
    VValueBag* journal = bag->GetUniqueElement(DB8ZBagKeys::journal_file);
    if (journal == nullptr) {
        VRefPtr<VValueBag> made(new VValueBag(), false);
        if (!bag->AddElement(DB8ZBagKeys::journal_file, made.Get()))
            return VE_MEMORY_FULL;
        journal = made.Get();
    }
    VFilePath folder;
    VString relative, text;
    if (inData.GetFolder(folder) && inJournal.GetRelativePath(folder, relative)) {
        text = VString("./");
        text.AppendString(relative);
    } else {
        text = inJournal.GetPath();
    }
    (void)journal->SetString(kFilePath, text);
    (void)journal->SetString(kDataLink, UUIDText(inBase->GetDataUUID()));
    return db8z_SetDataFileExtraProperties(inBase, bag.Get());
}

int16_t opening_OpenJournal(V8ZDatabase& ioDatabase, const VFilePath& inData, bool inCreated, int32_t inUseJournalFile)
{
    CDB8ZBase* base = ioDatabase.GetDB8ZBase();
    if (base == nullptr || !base->IsDataFileOpen())
        return kJournalOpen_OK;
    VFilePath journal;
    bool recorded = opening_ReadRecordedJournal(base, inData, journal);
    if (!recorded) {
        // A new data file gets the journal beside it when the parameters or
        // the structure ask; an existing one without a recorded journal
        // keeps working without one unless the structure asks for it.
        const bool structure = ioDatabase.GetStructJournalFlagEnabled();
        bool wanted = inUseJournalFile == 1 || (inUseJournalFile == 2 && structure);
        if (!inCreated)
            wanted = structure && base->IsDataReadWrite() && inUseJournalFile != 0;
        if (!wanted)
            return kJournalOpen_OK;
        journal = inData;
        journal.SetExtension(VString("journal"));
        if (inCreated && !structure)
            (void)ioDatabase.SetStructJournalFlagEnabled(true);
    }
    StErrorMark errorMark;
    IV8ZMaintenanceServices* services = opening_GetMaintenanceServices();
    for (;;) {
        // A journal that is not there any more is created again only for a
        // new data file or one that never recorded its journal: otherwise
        // the operations it held are lost, and the user must be told.
        VError err = VE_OK;
        bool missing = false;
        if (recorded && !VFile(journal).Exists())
            err = VE_FILE_NOT_FOUND;
        else if (recorded)
            err = base->JournalHoldsMissingOperations(journal.GetPath(), missing);
        if (IsEngineError(err, DB8Z_ERR_JOURNAL_NEXT)) {
            // The journal ends before the data file's operations: it is not
            // written on. A new journal starts at its path with the next
            // backup, which the scheduler makes at its next check; until
            // then the data file has none, and its old note goes.
            errorMark.Drop();
            StErrorDrop drop;
            base->CloseJournal();
            (void)base->ForgetJournalMark();
            (void)opening_RecordJournal(base, inData, VFilePath());
            services->UseNextJournal(ioDatabase, inData, journal, true);
            return kJournalOpen_OK;
        }
        if (err == VE_OK && missing) {
            errorMark.Drop();
            if (services->IntegrateJournalAtOpening(ioDatabase, inData, journal) != VE_OK)
                return kJournalOpen_Integration;
            // The journal is open again, or a new one started at its place.
            if (base->HasJournal())
                (void)base->ForgetJournalMark();
            return kJournalOpen_OK;
        }
        if (err == VE_OK)
            err = base->OpenJournal(journal.GetPath());
        errorMark.Drop();
        if (err == VE_OK) {
            // From now on the data file and its journal go on together.
            StErrorDrop drop;
            (void)base->ForgetJournalMark();
            if (!recorded)
                (void)opening_RecordJournal(base, inData, journal);
            return kJournalOpen_OK;
        }
        if (IsEngineError(err, DB8Z_ERR_JOURNAL_NOT_MATCHING)) {
            VString text("The journal belongs to another data file: ");
            text.AppendString(journal.GetPath());
            opening_Alert(text);
        }
        VFilePath chosen;
        const int32_t answer = services->ChooseJournal(inData, chosen);
        if (answer == 3) {
            // Working without a journal, the structure no longer asks for one.
            StErrorDrop drop;
            if (!services->DisableJournal(ioDatabase)) {
                base->CloseJournal();
                (void)ioDatabase.SetStructJournalFlagEnabled(false);
            }
            (void)opening_RecordJournal(base, inData, VFilePath());
            return kJournalOpen_OK;
        }
        if ((answer != 1 && answer != 2) || chosen.IsEmpty()) {
            VString text("The database works without a journal: ");
            text.AppendString(journal.GetPath());
            opening_Alert(text);
            return kJournalOpen_NoJournal;
        }
        if (answer == 1) {
            // The chosen journal is recorded and tried in the next round.
            if (opening_RecordJournal(base, inData, chosen) != VE_OK) {
                errorMark.Drop();
                return kJournalOpen_NoJournal;
            }
            journal = chosen;
            recorded = true;
            continue;
        }
        // A new journal from the next backup on: the data file has none until then.
        {
            StErrorDrop drop;
            base->CloseJournal();
            (void)opening_RecordJournal(base, inData, VFilePath());
        }
        const bool now =
            opening_Confirm(VString("The new journal starts with the next backup of the database. Back up soon?"));
        services->UseNextJournal(ioDatabase, inData, chosen, now);
        return kJournalOpen_OK;
    }
}

}   // namespace ovak
