// Restoring a backup's data files beside the data file, with every move
// undone when one fails, and the rollback to an operation of the journal.
#include "maintenance/detail/VRollback.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/core/VFile.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

VError RollbackToolbox(uint32_t inNumber) { return MakeError(kCOMPONENT_TOOLBOX, inNumber); }

// A file: its name without extension, the time stamp (which ends with its
// own "."), then the extension. A folder: its name without extension, the
// stamp without its final ".", then "." and the extension.
fs::path Stamped(const fs::path& inPath, const std::string& inStamp)
{
    std::string ext = inPath.extension().string();
    if (!inStamp.empty() && inStamp.back() == '.' && !ext.empty())
        ext.erase(0, 1);
    return inPath.parent_path() / (inPath.stem().string() + inStamp + ext);
}

// The moves done so far, undone in reverse order when a later one fails.
class MoveLog {
public:
    bool Move(const fs::path& inFrom, const fs::path& inTo)
    {
        std::error_code ec;
        fs::rename(inFrom, inTo, ec);
        if (ec)
            return false;
        fDone.emplace_back(inFrom, inTo);
        return true;
    }
    void Undo()
    {
        std::error_code ec;
        for (auto it = fDone.rbegin(); it != fDone.rend(); ++it)
            fs::rename(it->second, it->first, ec);
        fDone.clear();
    }

private:
    std::vector<std::pair<fs::path, fs::path>> fDone;
};

bool IsCompanion(const fs::path& inFile, const fs::path& inData)
{
    if (inData.empty())
        return false;
    fs::path base = inData;
    for (const char* ext : {".8ZIndx", ".8ZSyncData", ".8ZSyncHeader"})
        if (inFile == fs::path(base).replace_extension(ext))
            return true;
    return false;
}

}   // namespace

VError ExtractDataFiles(const VFilePath& inArchive, const VFilePath& inDestination, const VFilePath& inTemporaryFolder,
                        bool inKeepOld, const VString& inTimeStamp)
{
    const fs::path temp = inTemporaryFolder.GetPath().ToStdString();
    const fs::path destination = inDestination.GetPath().ToStdString();
    std::error_code ec;
    if (fs::exists(temp, ec))
        fs::remove_all(temp, ec);
    VFile archive(inArchive);
    if (inArchive.IsEmpty() || destination.empty() || !archive.Exists())
        return VE_OK;
    fs::create_directories(temp, ec);
    VFilePath tempFolder = inTemporaryFolder;
    tempFolder.ToFolder();

    // Only the data file, its companions and its external data.
    std::vector<fs::path> files;
    VError err;
    {
        VArchiveUnStreamWrapper reader;
        reader.SetSourceFile(&archive);
        reader.SetDestinationFolder(tempFolder);
        err = reader.ProceedCatalog();
        if (err == VE_OK) {
            fs::path data;
            for (VArchiveCatalog* entry : reader.GetCatalog())
                if (data.empty() && entry->GetExtra().EqualToString(VString("DataFile"), true) && entry->GetFile())
                    data = entry->GetFile()->GetPath().GetPath().ToStdString();
            for (VArchiveCatalog* entry : reader.GetCatalog()) {
                const fs::path file =
                    entry->GetFile() ? fs::path(entry->GetFile()->GetPath().GetPath().ToStdString()) : fs::path();
                const bool wanted = (!file.empty() && (file == data || IsCompanion(file, data))) ||
                                    entry->GetExtra().EqualToString(VString("ED"), true);
                entry->SetExtractFlag(wanted);
                if (wanted && !file.empty())
                    files.push_back(file);
            }
            if (data.empty())
                err = RollbackToolbox(205);
        }
        if (err == VE_OK)
            err = reader.ProceedFile();
    }
    if (err != VE_OK) {
        fs::remove_all(temp, ec);
        return err;
    }

    std::string stamp = inTimeStamp.ToStdString();
    const std::string folderSuffix = !stamp.empty() && stamp.back() == '.' ? stamp.substr(0, stamp.size() - 1) : stamp;
    MoveLog moves;
    bool failed = false;
    // External data folders first: the ones in the destination are kept
    // under a stamped name (or deleted), then the extracted ones go there.
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        if (!entry.is_directory())
            continue;
        const fs::path there = destination / entry.path().filename();
        if (fs::exists(there)) {
            if (inKeepOld)
                failed = !moves.Move(there, Stamped(there, folderSuffix));
            else
                fs::remove_all(there, ec);
        }
        if (failed || !moves.Move(entry.path(), there)) {
            failed = true;
            break;
        }
    }
    for (size_t i = 0; !failed && i < files.size(); ++i) {
        const fs::path relative = fs::relative(files[i], temp, ec);
        if (ec || relative.empty() || relative.begin()->string() == "..")
            continue;
        if (!fs::exists(files[i]))
            continue;   // inside a folder moved above
        const fs::path there = destination / relative;
        fs::create_directories(there.parent_path(), ec);
        if (fs::exists(there)) {
            // A data file's write-ahead log belongs to it: it goes along,
            // never onto the restored file.
            for (const char* suffix : {"-wal", "-shm", ""}) {
                const fs::path old = there.string() + suffix;
                if (!fs::exists(old))
                    continue;
                if (inKeepOld)
                    failed = failed || !moves.Move(old, Stamped(there, stamp).string() + suffix);
                else
                    fs::remove(old, ec);
            }
        }
        if (failed || !moves.Move(files[i], there))
            failed = true;
    }
    if (failed) {
        moves.Undo();
        err = RollbackToolbox(1);
    }
    fs::remove_all(temp, ec);
    return err;
}

VError xBackupRollback(const VRollbackRequest& inRequest, CDB8ZBase* inBase, int64_t& outReplayed)
{
    outReplayed = 0;
    if (inRequest.fDataFile.IsEmpty() || inBase == nullptr)
        return RollbackToolbox(600);
    VFilePath folder;
    if (!inRequest.fDataFile.GetFolder(folder))
        return RollbackToolbox(600);
    VFilePath temp = inRequest.fTemporaryFolder;
    if (temp.IsEmpty()) {
        temp = folder;
        temp.ToSubFolder(VString("rollback.tmp"));
    }
    const VString stamp = inRequest.fTimeStamp.IsEmpty() ? ComputeTimeStamp() : inRequest.fTimeStamp;
    if (VError err = ExtractDataFiles(inRequest.fArchive, folder, temp, true, stamp); err != VE_OK)
        return err;
    if (VError err = inBase->OpenDataFile(inRequest.fDataFile.GetPath(), true); err != VE_OK)
        return err;
    if (VError err = IntegrateJournalFile(inRequest.fJournal, inBase, 0, inRequest.fOperation, outReplayed);
        err != VE_OK)
        return err;
    // The journal goes on from the chosen operation: the operations after
    // it (kept in the journal's dated copy) are cut off, or the next
    // opening would find them missing from the data and bring them back.
    // Then the journal is attached to the rolled-back data again.
    if (VError err = CDB8ZJournalReader::TruncateAfter(inRequest.fJournal.GetPath(), inRequest.fOperation);
        err != VE_OK)
        return err;
    if (!inBase->HasJournal())
        return inBase->OpenJournal(inRequest.fJournal.GetPath());
    return VE_OK;
}

namespace {

const char* const kRollbackOperation = "rollback_operation_number";
const char* const kRollbackBackup = "rollback_backup_file";
const char* const kRollbackJournal = "rollback_journal_file";
const char* const kRollbackTemporary = "rollback_tmp_dst_folder";

VFilePath TemporaryFolderOf(const VFilePath& inDataFile)
{
    VFilePath folder;
    if (!inDataFile.GetFolder(folder))
        return VFilePath();
    folder.ToSubFolder(VString("rollback.tmp"));
    return folder;
}

VError PushRollbackError(VError inCode, const char* inWhat, const VFilePath& inPath)
{
    VString message(inWhat);
    ((message += " \"") += inPath.GetPath()) += "\"";
    auto* err = new VErrorBase(inCode);
    err->SetMessage(message);
    err->SetString("path", inPath.GetPath());
    _PushRetainedError(err);
    return inCode;
}

}   // namespace

void WriteRollbackKeys(const RollbackInfos& inInfos, const VFilePath& inDataFile, VValueBag& ioBag)
{
    (void)ioBag.SetLong8(StPackedDictionaryKey(kRollbackOperation), inInfos.fOperation);
    (void)ioBag.SetString(StPackedDictionaryKey(kRollbackBackup), inInfos.fBackupFile.GetPath());
    (void)ioBag.SetString(StPackedDictionaryKey(kRollbackJournal), inInfos.fJournalFile.GetPath());
    (void)ioBag.SetString(StPackedDictionaryKey(kRollbackTemporary), TemporaryFolderOf(inDataFile).GetPath());
}

VError RunRollbackFromLaunchBag(VValueBag& ioBag, const VFilePath& inDataFile, CDB8ZBase* inBase,
                                const VString& inTimeStamp, bool& outAsked, int64_t& outReplayed)
{
    outAsked = false;
    outReplayed = 0;
    int64_t operation = 0;
    VString backup, journal, temporary;
    const bool hasOperation = ioBag.GetLong8(StPackedDictionaryKey(kRollbackOperation), operation);
    (void)ioBag.GetString(StPackedDictionaryKey(kRollbackBackup), backup);
    (void)ioBag.GetString(StPackedDictionaryKey(kRollbackJournal), journal);
    (void)ioBag.GetString(StPackedDictionaryKey(kRollbackTemporary), temporary);
    // Consumed at once: showing the page again does not roll back again.
    for (const char* key : {kRollbackOperation, kRollbackBackup, kRollbackJournal, kRollbackTemporary})
        ioBag.RemoveAttribute(StPackedDictionaryKey(key));
    if (!hasOperation)
        return VE_OK;
    outAsked = true;
    if (inDataFile.IsEmpty() || inBase == nullptr)
        return RollbackToolbox(600);
    // Without the backup the journal would be replayed over the current
    // data, which already holds its operations.
    const VFilePath archive{backup};
    if (backup.IsEmpty() || !VFile(archive).Exists())
        return PushRollbackError(VE_FILE_NOT_FOUND, "The backup to roll back from does not exist:", archive);
    if (operation <= 0)
        return PushRollbackError(RollbackToolbox(600),
                                 "No operation of the journal was chosen for the rollback:", VFilePath(journal));
    // The journal must be the data file's own, checked before any file moves.
    const VFilePath journalPath{journal};
    {
        VUUID dataID;
        uint64_t version = 0;
        if (VError err = CDB8ZManager::Get()->GetFileInformation(inDataFile.GetPath(), dataID, version, nullptr);
            err != VE_OK)
            return err;
        VRefPtr<CDB8ZJournalReader> reader = AdoptRef(new CDB8ZJournalReader());
        int64_t count = 0;
        if (journal.IsEmpty())
            return PushRollbackError(VE_FILE_NOT_FOUND, "No journal was given for the rollback:", journalPath);
        if (VError err = reader->Open(journal, count); err != VE_OK)
            return err;
        const bool matches = reader->MatchesLink(dataID);
        reader->Close();
        if (!matches)
            return db8z_ThrowError(DB8Z_ERR_JOURNAL_NOT_MATCHING, &journal);
    }
    VRollbackRequest request;
    request.fArchive = archive;
    request.fJournal = journalPath;
    request.fDataFile = inDataFile;
    request.fOperation = operation;
    request.fTimeStamp = inTimeStamp;
    if (!temporary.IsEmpty())
        request.fTemporaryFolder = VFilePath(temporary);
    return xBackupRollback(request, inBase, outReplayed);
}

}   // namespace ovak
