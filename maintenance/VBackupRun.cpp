// One full backup: journal backup and switch, archive, removal of old sets,
// history and backup journal.
#include "maintenance/VBackupRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "maintenance/VBackupJournalFile.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/host/V8ZJournalOpening.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"

namespace ovak {

namespace {

// Last outcome, readable from other threads: it holds kBackup_Running from the start of a run
// until xBackupSaveAllFile stores the final code at its end.
std::atomic<int16_t> sLastError{kBackup_Running};
// Taken with an atomic exchange, so of two simultaneous calls to xBackupSaveAllFile exactly one
// goes on.
std::atomic<bool> sRunning{false};

VString CatRun(VString inLeft, const VString& inRight)
{
    inLeft.AppendString(inRight);
    return inLeft;
}

std::string NativeRun(const VFilePath& inPath) { return ArchiveNativePath(inPath); }

// Pads the number to at least four digits: "Data", 12 and ".8BK" give "Data[0012].8BK", while
// 12345 simply grows to "[12345]". xBackupRemoveArchives finds old sets again through the same
// names, so a change of format here would leave the existing sets undeleted.
VString SetName(const VString& inBase, int32_t inNumber, const char* inExtension)
{
    char text[32];
    std::snprintf(text, sizeof text, "[%04d]%s", int(inNumber), inExtension);
    return CatRun(inBase, VString(text));
}

VString ErrorCode(VError inError)
{
    VString text;
    text.AppendLong8(int64_t(inError));
    return text;
}

// The folder the database's relative paths start from: the structure's
// folder, or for a project the folder above the project folder.
VFilePath DatabaseFolder(const VFilePath& inStructure)
{
    VFilePath folder;
    inStructure.GetFolder(folder);
    // For "/d/Project/Data.8ZProject" the folder is "/d/Project/" and the result "/d/"; a project
    // folder without a parent is itself the result.
    if (inStructure.MatchExtension(VString("8ZProject"))) {
        VFilePath parent;
        if (folder.GetParent(parent))
            return parent;
    }
    return folder;
}

// Makes the names of new and moved files in the folders durable.
std::error_code SyncFolders(std::initializer_list<VFilePath> inFolders)
{
    // Stops at the first folder that cannot be opened or synced, and the folders after it are then
    // not synced.
    for (const VFilePath& folder : inFolders) {
        const int fd = ::open(NativeRun(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return std::error_code(errno, std::generic_category());
        const int rc = ::fsync(fd);
        // errno is read before close, which may overwrite it.
        const int e = errno;
        ::close(fd);
        if (rc != 0)
            return std::error_code(e, std::generic_category());
    }
    return {};
}

}   // namespace

int16_t xBackupGetLastError() { return sLastError.load(); }
void xBackupSetLastError(int16_t inCode) { sLastError.store(inCode); }

// The destination folder text ends with a colon and a blank because xBackupSaveAllFile appends the
// folder's path to it; the other texts are whole sentences.
VString BackupErrorJournalText(int16_t inCode)
{
    switch (inCode) {
        case kBackup_CannotLock:
            return VString("The backup can not lock the database.");
        case kBackup_Cancelled:
            return VString("Backup canceled by user.");
        case kBackup_DestinationFolder:
            return VString("Destination folder can not be created : ");
        case kBackup_JournalBackup:
            return VString("Error during the backup of the log file.");
        default:
            return VString("Error during Backup.");
    }
}

void xBackupGetLongError(VString& outText)
{
    outText.Clear();
    const int16_t code = xBackupGetLastError();
    // The items of string list 3100 that explain each code.
    int32_t item = 0;
    // Codes 1404 to 1413 map in order to items 102 to 111, so 1406 gives 102 + 2 = 104. A code
    // outside these cases keeps item 0, and the caller gets an empty text.
    if (code == kBackup_OK)
        item = 112;
    else if (code == kBackup_TooManyTries)
        item = 127;
    else if (code >= 1404 && code <= 1413)
        item = 102 + (code - 1404);
    if (item == 0)
        return;
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        (void)manager->LocalizeStrSharpCode(3100, item, outText);
    if (outText.IsEmpty() && code != kBackup_OK)
        outText = BackupErrorJournalText(code);   // no localized text: the journal's
}

VFilePath xBackupComputeBackupFileName(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber)
{
    VFilePath path = inFolder;
    path.ToFolder().ToSubFile(SetName(inDataBaseName, inNumber, ".8BK"));
    return path;
}

// A sequence number of 0 or 1 gives the plain name, "Data[0011].8BL"; from 2 on it joins the set
// number, so sequence 3 gives "Data[0011-0003].8BL".
VFilePath xBackupComputeLogFileName(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber,
                                    int32_t inSequence)
{
    VFilePath path = inFolder;
    if (inSequence <= 1) {
        path.ToFolder().ToSubFile(SetName(inDataBaseName, inNumber, ".8BL"));
        return path;
    }
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "[%04d-%04d].8BL", int(inNumber), int(inSequence));
    VString name = inDataBaseName;
    name.AppendCString(suffix);
    path.ToFolder().ToSubFile(name);
    return path;
}

// Looks only at what follows the prefix; the caller must have compared the prefix itself. After
// "Data[0012].8BK", nothing or ".2" is accepted, while a lone point, ".2a" or "x" is refused. A
// name shorter than the prefix is refused too.
bool HasNoneOrDotNumericalSuffix(const VString& inName, VIndex inPrefixLength)
{
    VIndex length = inName.GetLength();
    if (length == inPrefixLength)
        return true;
    if (length < inPrefixLength + 2 || inName[inPrefixLength] != '.')
        return false;
    for (VIndex i = inPrefixLength + 1; i < length; ++i)
        if (inName[i] < '0' || inName[i] > '9')
            return false;
    return true;
}

namespace {
UniChar AsciiLower(UniChar inChar) { return inChar >= 'A' && inChar <= 'Z' ? UniChar(inChar + ('a' - 'A')) : inChar; }
}   // namespace

// Removes the one set with this number, not the older ones. A null list also switches off the
// deletion of its kind of file, so pass a list even when the names are of no interest. Files that
// cannot be deleted are skipped without an error.
void xBackupRemoveArchives(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber,
                           std::vector<VString>* outArchives, std::vector<VString>* outJournals)
{
    if (outArchives != nullptr)
        outArchives->clear();
    if (outJournals != nullptr)
        outJournals->clear();
    if (inNumber <= 0)
        return;   // no set carries a number of 0 or below
    const VString archive = SetName(inDataBaseName, inNumber, ".8BK");
    // The journal backup made along with archive n is numbered n - 1, so removing set 12 takes
    // "Data[0012].8BK" and "Data[0011].8BL".
    const VString journal = SetName(inDataBaseName, inNumber - 1, ".8BL");
    // The names are gathered before anything is deleted, so the folder does not change under the
    // iterator.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(NativeRun(inFolder), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    for (const std::string& text : names) {
        VString name(std::string_view(text.data(), text.size()));
        VFilePath path = inFolder;
        path.ToFolder().ToSubFile(name);
        // Names compare in lower case: a set copied from a volume that
        // ignores case may have had its extension's letters changed.
        auto matches = [&](const VString& inPrefix) {
            const VIndex length = inPrefix.GetLength();
            if (name.GetLength() < length)
                return false;
            for (VIndex i = 0; i < length; ++i)
                if (AsciiLower(name[i]) != AsciiLower(inPrefix[i]))
                    return false;
            return HasNoneOrDotNumericalSuffix(name, length);
        };
        std::vector<VString>* list = nullptr;
        if (outArchives != nullptr && matches(archive))
            list = outArchives;
        else if (outJournals != nullptr && matches(journal))
            list = outJournals;
        // A path enters the list only once its deletion succeeded, so the lists later written to
        // the backup journal name files that are really gone.
        if (list != nullptr && ::unlink(text.empty() ? "" : NativeRun(path).c_str()) == 0)
            list->push_back(path.GetPath());
    }
}

// Deletes the work folders that xBackupSaveAllFile creates in the destination and removes at its
// end, which therefore remain only after a stop. Nothing here tells the work folder of a running
// backup from a left one, so call it only while no backup writes to this folder. Returns the
// folders fully removed.
std::vector<VString> xBackupRemoveStoppedWork(const VFilePath& inFolder, const VString& inDataBaseName)
{
    std::vector<VString> removed;
    const std::string prefix = "." + inDataBaseName.ToStdString() + "[";
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(NativeRun(inFolder), ec), end; !ec && it != end; it.increment(ec)) {
        // The 9 is four digits plus the five characters of "].tmp". For ".Data[0012].tmp" the
        // prefix ".Data[" has 6 characters, the whole name 15, and the digits taken below are the
        // 15 - 6 - 5 = 4 in between.
        const std::string name = it->path().filename().string();
        // ".<data>[" four or more digits "].tmp", a folder and no link
        if (name.size() < prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 5, 5, "].tmp") != 0 || !it->is_directory(ec) || it->is_symlink(ec))
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
        if (digits.size() >= 4 && digits.find_first_not_of("0123456789") == std::string::npos)
            found.push_back(it->path());
    }
    for (const std::filesystem::path& path : found) {
        std::filesystem::remove_all(path, ec);
        if (!ec)
            removed.push_back(VString(path.string().c_str()));
    }
    return removed;
}

// Accepts absolute paths only and creates the folder when it is missing. outFolder stays empty on
// failure; on success it is the folder with a trailing slash, with the link resolved if the path
// itself was one.
VError CheckBackupFolder(const VString& inDestination, VFilePath& outFolder)
{
    outFolder.Clear();
    if (inDestination.IsEmpty() || inDestination[0] != '/')
        return vThrowError(VE_BACKUP_BAD_FOLDER, inDestination);
    VFilePath path(inDestination);
    path.ToFolder();
    std::error_code ec;
    std::filesystem::path native(NativeRun(path));
    // An alias folder stands for its target.
    std::filesystem::path target = native;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(native, ec))) {
        // canonical fails when the link's target does not exist, so a dangling link is reported as
        // a bad folder and its target is not created.
        target = std::filesystem::canonical(native, ec);
        if (ec)
            return vThrowError(VE_BACKUP_BAD_FOLDER, inDestination);
    }
    ec.clear();
    if (!std::filesystem::is_directory(target, ec)) {
        std::filesystem::create_directories(target, ec);
        if (ec || !std::filesystem::is_directory(target))
            return vThrowError(VE_BACKUP_BAD_FOLDER, inDestination);
    }
    outFolder = VFilePath(VString(target.string() + "/"));
    return VE_OK;
}

// Runs the steps in a fixed order: journal moved aside and archived, data file copied, archive
// written, old set removed, history saved. A failing step sets code, which makes the later ones
// skip themselves, and control still reaches the cleanup at the end. Keep it so: an early return
// past the guard would leave sRunning set, refusing later backups, and could strand the former
// journal in its aside folder.
int16_t xBackupSaveAllFile(VBackupRunInput& ioInput)
{
    sLastError = kBackup_Running;
    // A call made during a run returns here, before either callback is called and before the
    // centre's state is touched.
    if (sRunning.exchange(true))
        return kBackup_Running;
    // The centre's page buttons show the backup while it runs.
    struct StCentreState {
        // Tied to the scope, so the centre goes back to idle when the function returns; declared
        // after the guard, so a refused call does not reset the state shown for the running
        // backup.
        StCentreState() { MSC_Verify::SetMSCState(kMSC_BackingUp); }
        ~StCentreState() { MSC_Verify::SetMSCState(kMSC_Idle); }
    } centreState;
    const VBackupPrefValues& prefs = ioInput.fPrefs;
    const VTime start = VTime::Now();
    // A stamp of 0 means that no time was scheduled, and the start time stands in for it in the
    // history and the journal.
    const VTime scheduled = ioInput.fScheduled.GetStamp() != 0 ? ioInput.fScheduled : start;
    CDB8ZBase* base = ioInput.fBase;
    int16_t code = kBackup_OK;
    VString abortText;
    // Any result but 0 cancels the backup before it touches a file; it is handed on to fOnEnd in
    // place of the code, and no abort is logged.
    int32_t startResult = ioInput.fOnStart ? ioInput.fOnStart() : 0;
    VString dataName;
    ioInput.fDataFile.GetFileName(dataName, false);
    VString dataFileName;
    ioInput.fDataFile.GetName(dataFileName);
    std::vector<VString> removedArchives, removedJournals, attachmentResults;
    std::vector<std::pair<VString, bool>> attachmentsFound;
    VFilePath folder, archivePath, journalBackupPath, work, asideFolder;
    VString journalPath;
    int32_t last = 0;
    // Once true, the former journal lies in asideFolder and the block near the end must delete or
    // rename it, whatever happens in between.
    bool journalSwitched = false;
    // The journal to go on in after this backup, when the data file's
    // journal entry names one, and the current journal's sequence number.
    VFilePath nextJournal;
    bool hasNext = false;
    int32_t sequence = 0;

    if (startResult != 0) {
        code = kBackup_Cancelled;
    } else if (base == nullptr || !base->IsDataFileOpen() || ioInput.fHistory == nullptr) {
        code = kBackup_CannotLock;
    } else if (CheckBackupFolder(prefs.fDestinationFolder, folder) != VE_OK) {
        code = kBackup_DestinationFolder;
        abortText = CatRun(BackupErrorJournalText(code), prefs.fDestinationFolder);
    } else {
        // The number of the last finished backup. The new archive takes the next one, but the
        // journal backup keeps this one, since it holds the operations made after that backup:
        // with 11 here, the set is "Data[0012].8BK" and "Data[0011].8BL".
        last = ioInput.fHistory->GetCurrentBackupNumber();
        hasNext = ReadNextFilePathInJournalFileBag(base, ioInput.fDataFile, nextJournal);
        (void)ReadJournalSequenceNumberInJournalFileBag(base, sequence);
        const int32_t number = last + 1;
        // 0 means that no old set is removed. With number 12 and 3 sets to keep, set 12 - 3 = 9
        // goes, and 10, 11 and 12 stay. Only that one set goes in a run, so after the count is
        // lowered the sets older still remain.
        const int32_t keep = prefs.fKeepEnabled ? prefs.fKeepCount : 0;
        // Removing first makes room for the new archive, but the old set is then gone even if this
        // backup fails; the other setting removes it only after the archive is written.
        if (prefs.fEraseOldBackupBefore && keep > 0)
            xBackupRemoveArchives(folder, dataName, number - keep, &removedArchives, &removedJournals);
        // Megabytes to bytes, widened before the shift: 4096 MB is 4294967296 bytes, one more than
        // 32 bits can hold.
        const uint64_t segment = uint64_t(prefs.fSegmentSizeMB) << 20;
        auto makeWriter = [&](VArchiveStreamWrapper& ioWriter, const VFilePath& inFile, VFile& ioArchive) {
            ioWriter.SetCompressionMode(prefs.fCompression);
            ioWriter.SetRedundancy(prefs.fRedundancy);
            ioWriter.SetInterlacing(prefs.fInterlacing);
            ioWriter.SetSegmentSize(segment);
            ioWriter.SetDestinationFile(&ioArchive);
            ioWriter.SetProgressCallBack(ioInput.fProgress, ioInput.fIndicator);
            (void)inFile;
        };
        // The journal: moved aside into a folder of its own (under its own
        // name, which the journal backup stores), the base goes on in a fresh
        // one at its path, and the former one is archived whole. A journal
        // still there was moved aside by a backup that was stopped before it
        // ended: it holds the operations since the last finished backup, so
        // the journal moved now is appended to it and both are archived.
        if (base->HasJournal() && prefs.fIncludeDataFile) {
            journalPath = base->GetJournalPath();
            VFilePath journal(journalPath), journalFolder;
            journal.GetFolder(journalFolder);
            VString journalName;
            journal.GetName(journalName);
            // For "/d/Data.journal" the folder is "/d/.Data.journal.backup/", holding
            // "Data.journal" and, after a stopped run, "Data.journal.next". It lies beside the
            // journal so that the move is a plain rename within one volume. The names must stay
            // the same from run to run, or a later backup would not find what a stopped one left.
            asideFolder = journalFolder;
            asideFolder.ToSubFolder(CatRun(CatRun(VString("."), journalName), VString(".backup")));
            VFilePath aside = asideFolder;
            aside.ToSubFile(journalName);
            VFilePath next = asideFolder;
            next.ToSubFile(CatRun(journalName, VString(".next")));
            std::error_code ec;
            std::filesystem::create_directories(NativeRun(asideFolder), ec);
            const bool interrupted = !ec && std::filesystem::is_regular_file(NativeRun(aside), ec);
            ec.clear();
            // A stop while appending left the second journal beside the first.
            if (interrupted && std::filesystem::exists(NativeRun(next), ec)) {
                // This must come before the move below: the rename would replace the file at next
                // and lose the operations in it.
                if (CDB8ZJournalReader::AppendJournal(aside.GetPath(), next.GetPath()) != VE_OK ||
                    ::unlink(NativeRun(next).c_str()) != 0)
                    code = kBackup_JournalBackup;
            }
            // The free name of the two: renaming onto aside would overwrite the operations the
            // stopped backup left there.
            const VFilePath& moved = interrupted ? next : aside;
            if (code == kBackup_OK && !ec)
                std::filesystem::rename(NativeRun(journal), NativeRun(moved), ec);
            // Both folders are synced before the base starts a new journal, so that a power cut
            // cannot leave the new journal on disk while the move of the former one is lost.
            if (code == kBackup_OK && !ec)
                ec = SyncFolders({asideFolder, journalFolder});
            if (code != kBackup_OK || ec) {
                code = kBackup_JournalBackup;
            } else if (base->SwitchJournal(hasNext ? nextJournal.GetPath() : journalPath) != VE_OK) {
                // The base refused to change journals, so the former one goes back to its own
                // path; journalSwitched stays false and the end block leaves it alone.
                std::filesystem::rename(NativeRun(moved), NativeRun(journal), ec);
                code = kBackup_JournalBackup;
            } else {
                // Set before the append and the archive, so that a failure in either still brings
                // the former journal to the end block.
                journalSwitched = true;
                if (hasNext)
                    (void)opening_RecordJournal(base, ioInput.fDataFile, nextJournal);
                // The newer journal is appended to the older one, which keeps the operations in
                // order. On failure the archive steps below are skipped.
                if (interrupted && (CDB8ZJournalReader::AppendJournal(aside.GetPath(), next.GetPath()) != VE_OK ||
                                    ::unlink(NativeRun(next).c_str()) != 0))
                    code = kBackup_JournalBackup;
                journalBackupPath = xBackupComputeLogFileName(folder, dataName, last, sequence);
                VArchiveStreamWrapper writer;
                VFile archive(journalBackupPath);
                makeWriter(writer, journalBackupPath, archive);
                writer.SetRelativeFolderSource(asideFolder);
                VFile file(aside);
                // err stays VE_OK when code already holds a failure, so that the test below does
                // not replace the first cause.
                VError err = code == kBackup_OK ? writer.AddFile(&file, VString(), false) : VE_OK;
                if (code == kBackup_OK && err == VE_OK)
                    err = writer.Proceed();
                if (err != VE_OK)
                    code = err == VE_ARCHIVE_CANCELLED ? kBackup_Cancelled : kBackup_JournalBackup;
            }
        }
        // A next journal set for this backup and not taken by the journal
        // backup: the base goes on in it from now on.
        if (code == kBackup_OK && hasNext && !journalSwitched &&
            (!base->HasJournal() || VFilePath(base->GetJournalPath()) != nextJournal)) {
            // Reached when the base has no journal or when the data file is left out of the
            // backup, as the journal block above does not run then.
            const VError err = base->HasJournal() ? base->SwitchJournal(nextJournal.GetPath())
                                                  : base->OpenJournal(nextJournal.GetPath());
            if (err == VE_OK)
                (void)opening_RecordJournal(base, ioInput.fDataFile, nextJournal);
            else
                code = kBackup_JournalBackup;
        }
        // The entry is used up: left in place, it would make the next backup switch to this same
        // journal again.
        if (code == kBackup_OK && hasNext)
            (void)RemoveNextFilePathInJournalFileBag(base);
        // The data file: a consistent copy, under its own name in a work folder.
        if (code == kBackup_OK) {
            base->FlushData();
            work = folder;
            // Gives ".Data[0012].tmp", the form xBackupRemoveStoppedWork looks for; change the two
            // together.
            work.ToSubFolder(CatRun(CatRun(VString("."), SetName(dataName, number, "")), VString(".tmp")));
            std::error_code ec;
            // A stopped run of the same number may have left files here. Its error is overwritten
            // by the next call, so what counts is whether the folder can be created.
            std::filesystem::remove_all(NativeRun(work), ec);
            std::filesystem::create_directories(NativeRun(work), ec);
            VFilePath copy = work;
            copy.ToSubFile(dataFileName);
            int64_t mark = 0;
            if (ec || (prefs.fIncludeDataFile && base->CopyDataFileForBackup(copy.GetPath(), mark) != VE_OK))
                code = kBackup_Archive;
            archivePath = xBackupComputeBackupFileName(folder, dataName, number);
            VArchiveStreamWrapper writer;
            VFile archive(archivePath);
            makeWriter(writer, archivePath, archive);
            const VFilePath databaseFolder = DatabaseFolder(ioInput.fStructureFile);
            VError err = VE_OK;
            // The relative folder is set anew before each group of files below, because they come
            // from different places: the database, the work folder, the parents of the
            // attachments.
            writer.SetRelativeFolderSource(databaseFolder);
            if (code == kBackup_OK && prefs.fIncludeStructureFile) {
                if (ioInput.fStructureFile.MatchExtension(VString("8ZProject"))) {
                    VFilePath project;
                    ioInput.fStructureFile.GetFolder(project);
                    err = writer.AddFolder(project);
                } else {
                    VFile structure(ioInput.fStructureFile);
                    err = writer.AddFile(&structure, VString("StructFile"), false);
                }
            }
            if (code == kBackup_OK && err == VE_OK && prefs.fIncludeDataFile) {
                writer.SetRelativeFolderSource(work);
                VFile data(copy);
                err = writer.AddFile(&data, VString("DataFile"), false);
            }
            if (code == kBackup_OK && err == VE_OK && prefs.fIncludeAltStructFile) {
                VFilePath alt = ioInput.fStructureFile;
                alt.SetExtension(VString("8ZA"));
                VFilePath structureFolder;
                ioInput.fStructureFile.GetFolder(structureFolder);
                VFile altFile(alt);
                // A missing file of this kind is no error; the archive is simply made without it.
                if (altFile.Exists()) {
                    writer.SetRelativeFolderSource(structureFolder);
                    err = writer.AddFile(&altFile, structureFolder.GetPath(), false);
                }
            }
            // Goes from the last attachment to the first, so attachmentResults and
            // attachmentsFound are in reverse order of the preferences.
            for (auto it = prefs.fAttachments.rbegin();
                 code == kBackup_OK && err == VE_OK && it != prefs.fAttachments.rend(); ++it) {
                VString text = *it;
                VFilePath path;
                // A path starting with "./" or ".\" counts from the database folder. GetSubString
                // starts counting at 1, so position 3 drops these two characters: ".\Docs\Plans"
                // becomes "Docs/Plans". Other paths are taken as they are, backslashes included.
                if (text.GetLength() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\')) {
                    VString rest;
                    text.GetSubString(3, text.GetLength() - 2, rest);
                    rest.ExchangeAll('\\', '/');
                    path = VFilePath(databaseFolder, rest);
                } else {
                    path = VFilePath(text);
                }
                std::error_code ec2;
                // Kept apart from err on purpose of control flow: an attachment that cannot be
                // added is noted in the two result lists, and the backup goes on without it.
                VError added;
                StErrorDrop drop;
                VFilePath parent;
                if (std::filesystem::is_directory(NativeRun(path), ec2)) {
                    path.ToFolder();
                    path.GetParent(parent);
                    writer.SetRelativeFolderSource(parent);
                    added = writer.AddFolder(path);
                } else {
                    path.GetParent(parent);
                    writer.SetRelativeFolderSource(parent);
                    VFile file(path);
                    added = writer.AddFile(&file, VString(), true);
                }
                attachmentResults.push_back(CatRun(CatRun(path.GetPath(), VString(",")), ErrorCode(added)));
                attachmentsFound.emplace_back(path.GetPath(), added == VE_OK);
            }
            VFilePath settings = databaseFolder;
            settings.ToSubFolder(VString("Settings"));
            if (code == kBackup_OK && err == VE_OK && VFolder(settings).Exists()) {
                writer.SetRelativeFolderSource(databaseFolder);
                err = writer.AddFolder(settings);
            }
            if (code == kBackup_OK && err == VE_OK)
                err = writer.Proceed();
            // Tested with code still OK, so that a failed data file copy is not overwritten by a
            // later result.
            if (code == kBackup_OK && err != VE_OK)
                code = err == VE_ARCHIVE_CANCELLED ? kBackup_Cancelled : kBackup_Archive;
        }
        if (code == kBackup_OK) {
            if (!prefs.fEraseOldBackupBefore && keep > 0)
                xBackupRemoveArchives(folder, dataName, number - keep, &removedArchives, &removedJournals);
            VBackupHistoryEntry entry;
            entry.fBackupPath = archivePath.GetPath();
            entry.fStructurePath = ioInput.fStructureFile.GetPath();
            entry.fDataPath = ioInput.fDataFile.GetPath();
            entry.fLogPath = journalBackupPath.IsEmpty() ? VString() : journalBackupPath.GetPath();
            entry.fStarting = start;
            entry.fEnding = VTime::Now();
            entry.fScheduled = scheduled;
            // Only a backup that succeeded writes its entry: the entry says so,
            // never the "running" code the last error still holds at this point.
            entry.fStatus = kBackup_OK;
            entry.fBackupNumber = number;
            entry.fDuration = entry.fEnding.GetStamp() - start.GetStamp();
            entry.fAttachments = attachmentsFound;
            ioInput.fHistory->AddEntry(entry);
            // A set the history does not know would not count for the next number, so a failed
            // save fails the whole backup, and the block below deletes the new archive.
            if (ioInput.fHistory->Save(folder) != VE_OK)
                code = kBackup_Archive;
            else if (ioInput.fJournal != nullptr)
                ioInput.fJournal->LogFullBackup(entry.fBackupPath, removedArchives, entry.fLogPath, removedJournals,
                                                attachmentResults, scheduled, start, VTime::Now());
        }
        if (code != kBackup_OK) {
            // Nothing of a failed set stays: its archive and journal backup go.
            std::vector<VString> removed;
            // Also takes the numbered files such as "Data[0012].8BK.2". Journals are left out with
            // a null list because the journal backup is deleted by its exact path, whose name may
            // carry a sequence number.
            xBackupRemoveArchives(folder, dataName, number, &removed, nullptr);
            if (!journalBackupPath.IsEmpty())
                ::unlink(NativeRun(journalBackupPath).c_str());
        }
    }
    // The former journal: deleted once it is safe in a journal backup;
    // otherwise kept beside the journal under a dated name.
    if (journalSwitched) {
        VFilePath journal(journalPath);
        VString journalName;
        journal.GetName(journalName);
        VFilePath aside = asideFolder;
        aside.ToSubFile(journalName);
        std::error_code ec;
        if (code != kBackup_OK) {
            VString stem, extension;
            journal.GetFileName(stem, false);
            journal.GetExtension(extension);
            VFilePath kept = journal;
            // The time stamp ends with a point, which serves as the one before the extension:
            // "Data.journal" becomes "Data 2024-05-01 09h03m07.journal".
            kept.SetFileName(CatRun(CatRun(CatRun(stem, ComputeTimeStamp()), VString("")), extension));
            std::filesystem::rename(NativeRun(aside), NativeRun(kept), ec);
            abortText = CatRun(CatRun(BackupErrorJournalText(code), VString(" The former log file is kept as ")),
                               kept.GetPath());
            // A journal not appended yet stays for the next backup.
            std::filesystem::remove(NativeRun(asideFolder), ec);
        } else {
            // Only what the journal backup holds goes; anything else stays.
            std::filesystem::remove(NativeRun(aside), ec);
            // remove, unlike remove_all, fails on a folder that is not empty, which is what
            // protects any other file in it.
            std::filesystem::remove(NativeRun(asideFolder), ec);
        }
    }
    // Done after success and failure alike; work is empty when the run ended before the data file
    // step.
    if (!work.IsEmpty()) {
        std::error_code ec;
        std::filesystem::remove_all(NativeRun(work), ec);
    }
    if (code != kBackup_OK && startResult == 0 && ioInput.fJournal != nullptr)
        ioInput.fJournal->LogAbortBackup(abortText.IsEmpty() ? BackupErrorJournalText(code) : abortText, scheduled,
                                         start);
    // Stored before fOnEnd is called, so a callback that asks xBackupGetLastError gets the final
    // code.
    sLastError = code;
    if (ioInput.fOnEnd)
        ioInput.fOnEnd(startResult != 0 ? startResult : code);
    // Cleared last: a backup started from within fOnEnd is still refused as running.
    sRunning = false;
    return code;
}

}   // namespace ovak
