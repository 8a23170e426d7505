// Restoring archives and integrating journals.
#include "maintenance/VBackupRestore.h"

#include <cstdio>
#include <filesystem>

#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"

namespace ovak {

VString ComputeTimeStamp()
{
    int32_t y, mo, d, h, mi, s, ms;
    VTime::Now().GetLocalTime(y, mo, d, h, mi, s, ms);
    char text[64];
    std::snprintf(text, sizeof text, " %d-%02d-%02d %02dh%02dm%02d.", y, mo, d, h, mi, s);
    return VString(text);
}

VError xBackupRestoreArchive(const VFilePath& inArchive, const VFilePath& inDestination,
                             ArchiveProgressCallBack inProgress, VProgressIndicator* inIndicator)
{
    VFilePath destination = inDestination;
    destination.ToFolder();
    VFolder folder(destination);
    if (!folder.Exists())
        if (VError err = folder.CreateRecursive(); err != VE_OK)
            return err;
    VArchiveUnStreamWrapper reader;
    VFile archive(inArchive);
    reader.SetSourceFile(&archive);
    reader.SetDestinationFolder(destination);
    reader.SetProgressCallBack(inProgress, inIndicator);
    return reader.Proceed();
}

VError xBackupExtractJournalBackup(const VFilePath& inJournalBackup, VFilePath& outJournal)
{
    outJournal.Clear();
    VString stem;
    inJournalBackup.GetFileName(stem, false);
    stem.AppendString(VString(".integrate"));
    VFilePath folder;
    inJournalBackup.GetFolder(folder);
    folder.ToSubFolder(stem);
    VFolder destination(folder);
    if (!destination.Exists())
        if (VError err = destination.CreateRecursive(); err != VE_OK)
            return err;
    VArchiveUnStreamWrapper reader;
    VFile archive(inJournalBackup);
    reader.SetSourceFile(&archive);
    reader.SetDestinationFolder(folder);
    VError err = reader.Proceed();
    if (err == VE_OK && reader.GetCatalog().empty())
        err = vThrowError(MakeError(kCOMPONENT_TOOLBOX, 215), inJournalBackup.GetPath());
    if (err == VE_OK)
        outJournal = reader.GetCatalog().front()->GetFile()->GetPath();
    return err;
}

VError IntegrateJournalFile(const VFilePath& inJournal, CDB8ZBase* inBase, int64_t inFirst, int64_t inLast,
                            int64_t& outCount, VProgressIndicator* inIndicator)
{
    outCount = 0;
    if (inJournal.IsEmpty() || inBase == nullptr)
        return VE_OK;
    // A dated copy first: the journal as it was before this integration.
    VString stem, extension;
    inJournal.GetFileName(stem, false);
    VFilePath copy = inJournal;
    stem.AppendString(ComputeTimeStamp());
    if (inJournal.GetExtension(extension))
        stem.AppendString(extension);
    else
        stem.Truncate(stem.GetLength() - 1);   // no extension: no trailing point
    copy.SetFileName(stem);
    VFile source(inJournal);
    if (VError err = source.CopyTo(copy, nullptr, true); err != VE_OK)
        return err;
    VRefPtr<CDB8ZJournalReader> reader = AdoptRef(new CDB8ZJournalReader());
    int64_t count = 0;
    // A journal that cannot be opened is an error, not an empty integration.
    if (VError err = reader->Open(inJournal.GetPath(), count, inIndicator); err != VE_OK)
        return err;
    if (!reader->MatchesLink(inBase->GetJournalLinkUUID()))
        return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &inJournal.GetPath());
    VError err = reader->Integrate(inBase, inFirst, inLast, outCount, inIndicator);
    if (err == VE_OK && inLast > 0)
        reader->SetLastOperation(inLast);
    return err;
}

}   // namespace ovak
