// Restoring archives and integrating journals.
#include "maintenance/detail/VBackupRestore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataTools.h"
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

namespace {

std::string NativeOf(const VFilePath& inPath)
{
    std::string text = inPath.GetPath().ToStdString();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The mark a staging folder gets once everything in it is extracted and
// checked: from then on the restore is finished by moving, never undone.
constexpr const char* kRestoreCompleteMark = ".restore-complete";
constexpr const char* kStagingSuffix = ".restoring";

// Moves every file of the staging folder to the same place under the
// destination, replacing what is there; folders are merged. The staging
// folder's complete mark stays where it is.
std::error_code MoveIntoPlace(const std::filesystem::path& inStaging, const std::filesystem::path& inDestination)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(inStaging, ec), end; !ec && it != end; it.increment(ec))
        if ((!it->is_directory(ec) || it->is_symlink(ec)) && it->path() != inStaging / kRestoreCompleteMark)
            files.push_back(it->path());
    if (ec)
        return ec;
    for (const fs::path& file : files) {
        const fs::path target = inDestination / fs::relative(file, inStaging, ec);
        if (ec)
            return ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return ec;
        if (fs::is_directory(fs::symlink_status(target, ec)))
            return std::make_error_code(std::errc::is_a_directory);
        fs::rename(file, target, ec);
        if (ec)
            return ec;
    }
    return ec;
}

bool IsStagingName(const std::string& inName)
{
    const std::string suffix = kStagingSuffix;
    return inName.size() > suffix.size() + 1 && inName[0] == '.' &&
           inName.compare(inName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes the complete mark and syncs it with its folder, so that a kill
// after this point finds it.
std::error_code MarkComplete(const std::filesystem::path& inStaging)
{
    const std::filesystem::path mark = inStaging / kRestoreCompleteMark;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        return std::error_code(error, std::generic_category());
    const int dir = ::open(inStaging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return {};
}

}   // namespace

std::vector<VString> xBackupFinishInterruptedRestores(const VFilePath& inDestination)
{
    namespace fs = std::filesystem;
    std::vector<VString> finished;
    VFilePath destination = inDestination;
    destination.ToFolder();
    const fs::path folder = NativeOf(destination);
    std::error_code ec;
    std::vector<fs::path> stagings;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsStagingName(it->path().filename().string()) && it->is_directory(ec) && !it->is_symlink(ec))
            stagings.push_back(it->path());
    for (const fs::path& staging : stagings) {
        std::error_code marked;
        if (fs::exists(staging / kRestoreCompleteMark, marked)) {
            // Extracted and checked whole before the stop: the moves are
            // finished, so the destination holds the whole restore.
            if (MoveIntoPlace(staging, folder))
                continue;   // kept, mark included, for the next try
            finished.push_back(VString(staging.string().c_str()));
        }
        // Without the mark nothing was moved yet: the destination is as it was.
        fs::remove_all(staging, ec);
    }
    return finished;
}

VError xBackupRestoreArchive(const VFilePath& inArchive, const VFilePath& inDestination,
                             ArchiveProgressCallBack inProgress, VProgressIndicator* inIndicator, VFilePath* outDamaged)
{
    namespace fs = std::filesystem;
    VFilePath destination = inDestination;
    destination.ToFolder();
    VFolder folder(destination);
    const bool existed = folder.Exists();
    if (!existed)
        if (VError err = folder.CreateRecursive(); err != VE_OK)
            return err;
    // Everything is extracted into a hidden folder of the destination and
    // checked there; only a whole, sound restore takes the real names, so a
    // damaged archive leaves the destination as it was.
    VString archiveName;
    inArchive.GetName(archiveName);
    VFilePath staging = destination;
    VString stagingName(".");
    stagingName.AppendString(archiveName);
    stagingName.AppendCString(kStagingSuffix);
    staging.ToSubFolder(stagingName);
    // A restore stopped midway into this folder is finished or undone first.
    (void)xBackupFinishInterruptedRestores(destination);
    std::error_code ec;
    fs::remove_all(NativeOf(staging), ec);
    auto giveUp = [&](VError inError) {
        std::error_code ignored;
        fs::remove_all(NativeOf(staging), ignored);
        if (!existed)
            fs::remove(NativeOf(destination), ignored);   // only when nothing else came in meanwhile
        return inError;
    };
    VArchiveUnStreamWrapper reader;
    VFile archive(inArchive);
    reader.SetSourceFile(&archive);
    reader.SetDestinationFolder(staging);
    reader.SetProgressCallBack(inProgress, inIndicator);
    StErrorMark reading;
    if (VError err = reader.Proceed(); err != VE_OK) {
        if (err == VE_ARCHIVE_CANCELLED)
            return giveUp(err);
        // The segment file where the read stopped, after what the filters
        // said of the damage (the block whose digest failed).
        const VFilePath segment = reader.GetCurrentSegmentPath();
        if (outDamaged != nullptr)
            *outDamaged = segment;
        VString text;
        for (size_t i = reading.GetFirstPushedIndex(); i != 0 && i <= VErrorContext::Current().GetCount(); ++i) {
            const VErrorBase* pushed = VErrorContext::Current().GetNth(i);
            if (pushed != nullptr && pushed->GetError() == err && !pushed->GetMessage().IsEmpty()) {
                text = pushed->GetMessage();
                break;
            }
        }
        if (text.IsEmpty())
            return giveUp(vThrowError(err, segment.GetPath()));
        text.AppendCString(": ");
        text.AppendString(segment.GetPath());
        return giveUp(vThrowError(err, text));
    }
    for (VArchiveCatalog* entry : reader.GetCatalog()) {
        const VFilePath& path = entry->GetFile()->GetPath();
        if (!path.MatchExtension(VString("8ZD")) || !entry->GetExtractFlag())
            continue;
        if (VError err = db8z_CheckFileIntegrity(path.GetPath()); err != VE_OK) {
            if (outDamaged != nullptr)
                *outDamaged = path;
            return giveUp(err);
        }
    }
    // Whole and sound: marked, so that a stop during the moves below is
    // finished by the next restore or opening instead of leaving some files
    // restored and others not.
    if ((ec = MarkComplete(NativeOf(staging))))
        return giveUp(vThrowError(VE_FILE_CANNOT_WRITE, staging.GetPath()));
    // Moves that fail midway keep the marked staging folder: the next
    // restore or opening finishes them.
    if ((ec = MoveIntoPlace(NativeOf(staging), NativeOf(destination))))
        return vThrowError(VE_FILE_CANNOT_WRITE, destination.GetPath());
    fs::remove_all(NativeOf(staging), ec);
    return VE_OK;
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
