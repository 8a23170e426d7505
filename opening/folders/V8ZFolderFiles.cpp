// The language's requests for file paths (log files, settings files, the
// directory file, build settings) and the local cache folder of a remote
// client.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "interpreter/context/VDebugLogger.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/folders/detail/FolderSupport.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VUUID.h"

namespace ovak {

namespace {

// The newest file of the folder whose name starts with the prefix (case
// ignored, and longer than it) followed by a number in the given form.
VFile* files_NewestNumbered(const VFolder* inFolder, const VString& inPrefix, const char* inNumberFormat)
{
    // The result carries a reference that the caller must adopt. Null stands for a missing folder,
    // an unreadable one or no match.
    if (inFolder == nullptr)
        return nullptr;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inFolder->GetContents(files, folders, false) != VE_OK)
        return nullptr;
    VRefPtr<VFile> newest;
    int64_t newestTime = 0;
    for (auto& file : files) {
        VString name;
        file->GetName(name);
        if (name.GetLength() <= inPrefix.GetLength() || !name.BeginsWith(inPrefix, false))
            continue;
        VString rest;
        // Positions count from 1. With the prefix "HTTPDebugLog" (12 characters) and the file
        // "HTTPDebugLog_12.txt", the rest starts at 13 and is "_12.txt", from which "_%d" reads
        // 12.
        name.GetSubString(inPrefix.GetLength() + 1, name.GetLength() - inPrefix.GetLength(), rest);
        int number = 0;
        // The number only has to be there; it plays no part in the ordering. Text after it is not
        // checked, so with "[%d]" the closing bracket is not required.
        if (std::sscanf(rest.ToStdString().c_str(), inNumberFormat, &number) != 1)
            continue;
        const int64_t time = folders_detail::ModificationMillis(*file);
        // The first match is taken whatever its time. After that only a strictly later time wins,
        // so of two files with equal times the one listed first stays.
        if (!newest || time > newestTime) {
            newest = file;
            newestTime = time;
        }
    }
    return newest.Forget();
}

// Writes the file system's name only when the database is a project and that file system really
// contains the path. In other cases outFileSystem keeps the caller's value. A null inName means
// that the kind has no file system to report.
void files_FileSystemName(const St8ZFolderDatabase* inDatabase, const VString& inPath, const char* inName,
                          VString* outFileSystem)
{
    if (outFileSystem == nullptr || inName == nullptr || inPath.IsEmpty() || inDatabase == nullptr ||
        !inDatabase->IsProject() || inDatabase->fProject->GetNamespace() == nullptr)
        return;
    VRefPtr<VFileSystem> fs = AdoptRef(inDatabase->fProject->GetNamespace()->RetainFileSystem(VString(inName)));
    if (fs && fs->Contains(VFilePath(inPath)))
        *outFileSystem = fs->GetName();
}

std::atomic<V8ZBackupFileGetter> sBackupFiles{nullptr};

}  // namespace

void SetBackupFileGetter(V8ZBackupFileGetter inGetter) { sBackupFiles.store(inGetter); }

// False means only that the kind is outside 1 to 20. A kind without a file still answers true, and
// outPath then keeps what the caller passed in, so pass an empty string to tell the two apart.
bool Get8ZFile(const St8ZFolderDatabase* inDatabase, int32_t inKind, VString& outPath, uint64_t& outError,
               VString* outFileSystem)
{
    outError = 0;
    if (inKind < 1 || inKind > 20)
        return false;
    // The backup files are the host database's, whatever folder database
    // is given (none: the host's too).
    if (inKind == 1 || inKind == 2) {
        // A dialog's database, or one whose host is another database, counts as a component and
        // gets no backup path. A null database counts as the host.
        const bool component =
            inDatabase != nullptr &&
            (inDatabase->fIsDialog || (inDatabase->fHost != nullptr && inDatabase->fHost != inDatabase));
        V8ZBackupFileGetter getter = sBackupFiles.load();
        if (component || getter == nullptr)
            return true;
        // The getter fills a local string, so a path that comes with an error never reaches
        // outPath.
        VString path;
        getter(inKind, path, outError);
        if (outError == 0)
            outPath = path;
        files_FileSystemName(inDatabase, outPath, inKind == 1 ? "PACKAGE" : nullptr, outFileSystem);
        return true;
    }
    // The file the debug log of the host database writes now, while it
    // writes (a component's log is its host's).
    if (inKind == 12) {
        // Answered before the database is looked at, so components and a null database get the
        // same path. No file system name is given for this kind.
        outPath = VString(VDebugLogger::GetHostLogFilPath().c_str());
        return true;
    }
    // No database given: the application database's files.
    if (inDatabase == nullptr)
        inDatabase = Get8ZApplicationFolderDatabase();
    // Tested after the fallback above, so the application database has to pass it too. Components
    // get true without a path for all the remaining kinds.
    if (inDatabase == nullptr || inDatabase->fIsDialog || (inDatabase->fHost != nullptr && inDatabase->fHost != inDatabase))
        return true;
    VRefPtr<VFolder> logs = AdoptRef(Retain8ZFolder(eFolder_Logs, false, inDatabase));
    VRefPtr<VFile> found;
    const char* fileSystem = nullptr;
    // Names the file without checking that it exists, so the settings kinds can answer the path of
    // a file not yet on disk. Kinds 10 and 14 do check.
    auto settingsFile = [&](Kind8ZFolder inFolderKind, const VString& inName) {
        VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(inFolderKind, false, inDatabase));
        if (folder)
            found = VRefPtr<VFile>(new VFile(*folder, inName), false);
    };
    VString settingsName("settings.");
    settingsName.AppendString(k8ZSettingsExtension);
    switch (inKind) {
        case 3:
            if (inDatabase->fAllowUserSettings)
                settingsFile(eFolder_StructureSettings, settingsName);
            fileSystem = "PACKAGE";
            break;
        case 4:
            if (inDatabase->fAllowUserSettings)
                settingsFile(eFolder_DataSettings, settingsName);
            fileSystem = "DATA";
            break;
        case 5: case 6: case 7:
            // Kinds 5, 6 and 7 become log kinds 1, 2 and 3.
            found = AdoptRef(RetainLatestReadable8ZLogFile(inKind - 4, inDatabase));
            break;
        case 9:
            found = AdoptRef(files_NewestNumbered(logs.Get(), VString("HTTPDebugLog"), "_%d"));
            break;
        case 10:
            // The current requests file of the application database's
            // request log, while it logs.
            if (IRequestLogControl* log =
                    gDatabase_application != nullptr ? gDatabase_application->GetRequestLogger() : nullptr;
                logs && log != nullptr && log->IsLogging()) {
                // For log number 7 the name is "8ZRequestsLog_7.txt".
                std::string name = "8ZRequestsLog_" + std::to_string(log->GetLogNumber()) + ".txt";
                VRefPtr<VFile> file(new VFile(*logs, VString(name.c_str())), false);
                if (file->Exists())
                    found = file;
            }
            break;
        case 11:
            // The prefix is the database's name without extension: for "Sales", a file such as
            // "Sales_4.txt" matches.
            found = AdoptRef(files_NewestNumbered(logs.Get(), inDatabase->GetNameWithoutExtension(), "_%d"));
            break;
        case 13:
            found = AdoptRef(files_NewestNumbered(logs.Get(), VString("Backup Journal"), "[%d]"));
            break;
        case 14:
            if (logs) {
                VRefPtr<VFile> file(new VFile(*logs, VString("BuildApp.log.xml")), false);
                if (file->Exists())
                    found = file;
            }
            break;
        case 16:
            if (inDatabase->IsProject()) {
                bool fromPackage = false;
                // The project reports through fromPackage where the file was found, and that
                // decides which file system is tested below.
                found = AdoptRef(
                    inDatabase->fProject->RetainDirectoryFile(false, &fromPackage, inDatabase->fDataFile.Get()));
                fileSystem = fromPackage ? "PACKAGE" : "DATA";
            }
            break;
        case 20:
            if (inDatabase->IsProject()) {
                found = AdoptRef(inDatabase->fProject->RetainBuildSettingsFile(eCheckNone));
            } else {
                // Outside a project the build settings are looked for under a fixed name in the
                // structure's settings folder. The file system name then stays unset, since it is
                // given only for projects.
                VString name("buildApp.");
                name.AppendString(k8ZSettingsExtension);
                settingsFile(eFolder_StructureSettings, name);
            }
            fileSystem = "PACKAGE";
            break;
        default:
            // Kinds 8, 15, 17, 18, 19 belong to the web server and SMTP,
            // which answer none here: the path stays empty.
            break;
    }
    if (found)
        outPath = found->GetPath().GetPath();
    // Kinds in this range that found nothing are not harmed by the name, because an empty path
    // ends the lookup at once.
    if (inKind >= 5 && inKind <= 15)
        fileSystem = "LOGS";
    files_FileSystemName(inDatabase, outPath, fileSystem, outFileSystem);
    return true;
}

// Chooses a numbered cache folder under the client cache root, takes it for this process, and
// leaves uuid.txt and inuse.txt in it. The steps depend on their order: the UUID is read before
// the contents may be deleted, and both files are written after that. A request with its own cache
// folder name is refused with -1 before anything is created.
VError PrepareClientVFolder(const VString& inDatabaseName, const VString& inServerPath, bool inClearCache,
                            bool inHasCacheFolderName, VString& outUUID, VRefPtr<VFolder>& outFolder)
{
    if (inHasCacheFolderName)
        return VError(-1);
    VRefPtr<VFolder> root = AdoptRef(Retain8ZFolder(eFolder_ClientCacheRoot, true, nullptr));
    if (!root)
        return VError(-1);
    VString base(inDatabaseName);
    base.AppendUniChar('_');
    // Separators in the server path become underscores so that the result is a single folder name:
    // database "Sales" and server "host:80" give "Sales_host_80_". The database name is not
    // changed here.
    VString server(inServerPath);
    for (UniChar c : {UniChar(','), UniChar('.'), UniChar('/'), UniChar(':'), UniChar('\\')})
        server.ExchangeAll(c, UniChar('_'));
    base.AppendString(server).AppendUniChar('_');
    VFilePath exe;
    (void)GetExecutablePath(exe);
    const VString exePath = exe.GetPath();
    // Hashes the executable's path, with unsigned wrap-around, into a first number from 0 to 999.
    // The same executable therefore starts its search at the same number and finds its earlier
    // folder again if that is free, while different executables tend to start apart.
    uint64_t h = 0;
    for (VIndex i = 0; i < exePath.GetLength(); ++i)
        h = h * 65599u + exePath[i];
    const uint32_t start = uint32_t(h % 1000);
    // A folder is in use only if its marker names a live process that runs the recorded
    // executable. A missing, unreadable or malformed marker counts as free. Comparing the path as
    // well as the process number keeps a number reused by another program from blocking the
    // folder.
    auto inUse = [](const VFolder& inCandidate) {
        VFile inuse(inCandidate, VString("inuse.txt"));
        VString content;
        StErrorSilence silent;
        if (!inuse.Exists() || inuse.GetContentAsString(content, VTC_UTF_8, eCRM_NONE) != VE_OK || content.IsEmpty())
            return false;
        std::vector<VString> parts;
        content.GetSubStrings('\n', parts, true);
        if (parts.size() != 2)
            return false;
        const int pid = parts[0].GetLong();
        if (pid <= 0)
            return false;
        char link[64];
        std::snprintf(link, sizeof(link), "/proc/%d/exe", pid);
        char target[4096];
        // readlink adds no terminating zero, so the returned length bounds the conversion below. A
        // process that has ended, or whose link cannot be read, gives -1 and counts as not
        // running.
        const ssize_t n = ::readlink(link, target, sizeof(target) - 1);
        if (n <= 0)
            return false;
        VString running;
        running.FromUTF8(target, VSize(n));
        return !running.IsEmpty() && running.EqualToString(parts[1], false);
    };
    // Clients started together would all take the first folder whose
    // marker is not written yet: a folder is taken by a lock on a file
    // beside it (the folder's contents may be cleared), held while the
    // process lives (its end gives it back). A folder this process holds
    // already is left to its marker, as before.
    auto claim = [&root](const VString& inName) {
        static std::mutex sMutex;
        static std::set<std::string> sHeld;
        VFilePath lockPath = root->GetPath();
        VString lockName(inName);
        lockName.AppendCString(".lock");
        lockPath.ToSubFile(lockName);
        const std::string path = lockPath.GetPath().ToStdString();
        std::lock_guard<std::mutex> lock(sMutex);
        // The set is needed because flock ties a lock to the opened file: a second open of the
        // same path in this process would be refused by its own lock. The mutex keeps the test,
        // the lock and the insertion together for several threads.
        if (sHeld.count(path) != 0)
            return true;
        // O_CLOEXEC keeps programs started by this process from inheriting the descriptor, which
        // would hold the lock after this process has ended.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // LOCK_NB makes a lock held elsewhere fail at once, so the search moves on to the next
        // number instead of waiting.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        sHeld.insert(path);   // the descriptor stays open with the lock
        return true;
    };
    VRefPtr<VFolder> chosen;
    for (uint32_t i = 0; i < 1000; ++i) {
        char number[8];
        // The numbers wrap around: a start of 998 tries 998, 999, 000, 001 and so on, each of the
        // 1000 once.
        std::snprintf(number, sizeof(number), "%03u", (start + i) % 1000);
        VString name(base);
        name.AppendCString(number);
        // A slash in the database name is part of every candidate, so all of them are skipped and
        // the function returns -1.
        if (name.FindUniChar('/') > 0 || name.EqualToString(VString(".."), true))
            continue;
        VRefPtr<VFolder> candidate(new VFolder(*root, name), false);
        // The marker is tested first because claim creates a lock file and keeps the lock; folders
        // already in use are passed over without either.
        if ((!candidate->Exists() || !inUse(*candidate)) && claim(name)) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen)
        return VError(-1);   // every candidate is in use: no endless search
    // Set before the steps that can still fail, so the caller may receive a folder together with
    // an error.
    outFolder = chosen;
    if (!chosen->Exists()) {
        VError err = chosen->CreateRecursive();
        if (err != VE_OK)
            return err;
    }
    VFile uuidFile(*chosen, VString("uuid.txt"));
    if (uuidFile.Exists()) {
        StErrorSilence silent;
        (void)uuidFile.GetContentAsString(outUUID, VTC_UTF_8, eCRM_NONE);
    }
    // An unreadable or empty uuid.txt leads to a new UUID. A value the caller passed in is kept
    // when there is no file to read.
    if (outUUID.IsEmpty()) {
        VUUID uuid;
        uuid.Regenerate();
        uuid.GetString(outUUID);
    }
    // This also removes uuid.txt and inuse.txt, which are written again below. The lock file lies
    // beside the folder and is not touched.
    if (inClearCache) {
        VError err = chosen->DeleteContents();
        if (err != VE_OK)
            return err;
    }
    // This is the two-line form that inUse reads, process number and then executable path, for
    // example "4321" and "/opt/app/client". A change here must be made there too, or folders in
    // use will look free.
    VString inuse;
    inuse.AppendLong(int32_t(::getpid())).AppendUniChar('\n').AppendString(exePath);
    VFile inuseFile(*chosen, VString("inuse.txt"));
    VError err = inuseFile.SetContentAsString(inuse, VTC_UTF_8, eCRM_NONE, true);
    if (err != VE_OK)
        return err;
    // Written even when the UUID is unchanged, since clearing the cache may have deleted the file.
    return uuidFile.SetContentAsString(outUUID, VTC_UTF_8, eCRM_NONE, true);
}

}  // namespace ovak
