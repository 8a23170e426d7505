// Log folders and maintenance log files: the Logs folder of a database, the
// names of maintenance logs with their time stamps, and the latest log.
#include "opening/folders/V8ZLogFiles.h"

#include <cstdio>
#include <string>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/detail/FolderSupport.h"
#include "platform/core/VTime.h"

namespace ovak {

// Works out where a database's Logs folder lies, builds maintenance log names and finds the newest
// log of a kind. The log kind decides the folder rule, and the resulting folder path becomes a
// folder object in which a log file object is named. The functions that write logs and the one
// that looks for the latest log share the same name builder and this format, so a name printed by
// one can be scanned back by the other. A change to the format therefore leaves logs already on
// disk unrecognised as stamped logs. Functions whose names start with Retain return a reference
// the caller must release, or null.
const char* const LOG_TIMESTAMP_FORMAT = "_%04d-%02d-%02d %02d-%02d-%02d";

namespace {

const char* const kWritableTestFileName = "_8ZTestWritable8Z_";

VString logs_WithoutExtension(const VFile* inFile)
{
    // Stays empty for a null file, and callers test for the empty name instead of the pointer.
    VString name;
    if (inFile != nullptr)
        inFile->GetNameWithoutExtension(name);
    return name;
}

bool logs_IsProjectFile(const VFile* inFile)
{
    return inFile != nullptr && (inFile->MatchExtension(k8ZProjectExtension) || inFile->MatchExtension(k8ZPackedProjectExtension));
}

// A folder counts as writable when a test file can be made in it, or when
// the file object cannot even be made (nothing says it is not).
bool logs_IsWritable(const VFolder& inFolder)
{
    // Stands before the probe so that its scope covers Create and Delete; a failure there is an
    // expected answer, not an error to report.
    StErrorSilence silent;
    VFile test(inFolder, VString(kWritableTestFileName));
    if (!test.IsValid())
        return true;
    // The probe really touches the disk: the file is made and then deleted at once. A failed
    // delete does not change the answer, since creation has already proved the point.
    if (test.Create(FCR_Default) != VE_OK)
        return false;
    (void)test.Delete();
    return true;
}

bool logs_IsSystemKind(int32_t inKind)
{
    // These three kinds always use the per-user folder, whatever the state of the data file's
    // folder; other kinds go through GetLogFolder.
    return inKind == eLog_Verify || inKind == eLog_Compact || inKind == eLog_Repair;
}

}  // namespace

void Get8ZLogFileName(int32_t inKind, const VString& inBaseName, bool inWithTimeStamp, VString& outName,
                      VString& outExtension)
{
    // An unknown kind returns from the switch with this empty name and no stamp, which
    // RetainNext8ZLogFileForWrite takes as a refusal.
    outName.Clear();
    outExtension = VString(".xml");
    const char* suffix = nullptr;
    switch (inKind) {
        case eLog_Verify: suffix = "_Verify_Log"; break;
        case eLog_Compact: suffix = "_Compact_Log"; break;
        case eLog_Repair: suffix = "_Repair_Log"; break;
        case eLog_DataConversion:
            // This kind ignores the base name, so databases that share a log folder share this
            // name too. Leaving suffix null keeps the block below from overwriting it.
            outName = VString("DataConversion_Log");
            outExtension = VString(".log");
            break;
        case eLog_Encrypt: suffix = "_Encrypt_Log"; break;
        case eLog_Decrypt: suffix = "_Decrypt_Log"; break;
        default: return;
    }
    if (suffix != nullptr) {
        outName = inBaseName;
        outName.AppendCString(suffix);
    }
    // For base name "Shop", kind eLog_Verify and local time 5 March 2024 14:07:09, the name
    // becomes "Shop_Verify_Log_2024-03-05 14-07-09". Two logs of one kind named within the same
    // second get the same name.
    if (inWithTimeStamp) {
        VTime now = VTime::Now();
        int32_t y, mo, d, h, mi, s, ms;
        now.GetLocalTime(y, mo, d, h, mi, s, ms);
        char buffer[64];
        // A stamp with a four-digit year takes 20 characters, so it fits the buffer; the
        // milliseconds are read but not kept.
        std::snprintf(buffer, sizeof(buffer), LOG_TIMESTAMP_FORMAT, int(y), int(mo), int(d), int(h), int(mi), int(s));
        outName.AppendCString(buffer);
    }
}

VString Get8ZLogBaseName(const St8ZFolderDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return VString();
    if (inDatabase->fStructureFile)
        return logs_WithoutExtension(inDatabase->fStructureFile.Get());
    return inDatabase->GetNameWithoutExtension();
}

void GetLogFolderSystem(const VFile* inStructureFile, VString& outPath)
{
    outPath.Clear();
    // AdoptRef takes over the reference that the Retain call returned, so each early return below
    // releases it.
    VRefPtr<VFolder> user = AdoptRef(RetainProductSystemFolder(5, true));
    if (!user)
        return;
    VFilePath path = user->GetPath();
    // With a structure named "Shop" the path is the user folder, then "Shop", then the log folder.
    // Without a structure the name level is left out. A structure whose name is empty gives no
    // path at all, so it never falls into that unnamed folder.
    if (inStructureFile != nullptr) {
        VString name = logs_WithoutExtension(inStructureFile);
        if (name.IsEmpty())
            return;
        path.ToSubFolder(name);
    }
    path.ToSubFolder(k8ZLogFolderName);
    outPath = path.GetPath();
}

void GetLogFolder(const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone, bool inDataWritable,
                  VString& outPath)
{
    outPath.Clear();
    // A data file, when given, settles the matter alone: inStandAlone is not looked at, and the
    // structure only names the fallback folder.
    if (inDataFile != nullptr) {
        VRefPtr<VFolder> dataFolder = AdoptRef(inDataFile->RetainParentFolder());
        if (!dataFolder)
            return;
        VFolder logs(*dataFolder, k8ZLogFolderName);
        // An existing log folder is accepted without a probe; the test file is tried only when the
        // folder would still have to be made.
        const bool usable = logs.Exists() || logs_IsWritable(*dataFolder);
        // Both conditions must hold: data opened as read-only sends its logs to the per-user
        // folder even when the disk would accept them.
        if (usable && inDataWritable) {
            outPath = logs.GetPath().GetPath();
            return;
        }
        GetLogFolderSystem(inStructureFile, outPath);
        return;
    }
    if (inStructureFile == nullptr)
        return;
    if (inStandAlone) {
        GetLogFolderSystem(inStructureFile, outPath);
        return;
    }
    // A project file takes its package folder as base, any other structure the folder it lies in.
    // No write test is made on this branch.
    VRefPtr<VFolder> base = AdoptRef(logs_IsProjectFile(inStructureFile)
                                         ? V8ZProject::RetainPackageFolderFromStructureFile(inStructureFile)
                                         : inStructureFile->RetainParentFolder());
    if (!base)
        return;
    VFolder logs(*base, k8ZLogFolderName);
    outPath = logs.GetPath().GetPath();
}

void GetLogFolder(const St8ZFolderDatabase* inDatabase, VString& outPath)
{
    if (inDatabase == nullptr)
        return;
    GetLogFolder(inDatabase->fStructureFile.Get(), inDatabase->fDataFile.Get(), inDatabase->IsStandAlone(),
                 inDatabase->fDataWritable, outPath);
}

VFolder* Retain8ZLogFolder(const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone,
                           bool inDataWritable, bool inCreate, bool inUseSystemFolder)
{
    // The structure file is required here even if a data file is given, although GetLogFolder
    // itself could work from the data file alone.
    if (inStructureFile == nullptr)
        return nullptr;
    VString path;
    if (inUseSystemFolder)
        GetLogFolderSystem(inStructureFile, path);
    else
        GetLogFolder(inStructureFile, inDataFile, inStandAlone, inDataWritable, path);
    // An empty path is how both path functions report failure; it must be caught before a folder
    // object is built from it.
    if (path.IsEmpty())
        return nullptr;
    VFilePath folder(path);
    folder.ToFolder();
    return RetainCheckedFolder(new VFolder(folder), inCreate);
}

VFolder* Retain8ZLogFolder(int32_t inKind, const VFile* inStructureFile, const VFile* inDataFile, bool inStandAlone,
                           bool inDataWritable, bool inCreate)
{
    return Retain8ZLogFolder(inStructureFile, inDataFile, inStandAlone, inDataWritable, inCreate,
                             logs_IsSystemKind(inKind));
}

VFolder* Retain8ZLogFolder(int32_t inKind, bool inCreate, const St8ZFolderDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    // A dialog database has no log folder of its own and borrows the application database's. The
    // second test stops a dialog that is itself the application database.
    if (inDatabase->fIsDialog) {
        const St8ZFolderDatabase* application = Get8ZApplicationFolderDatabase();
        if (application == nullptr || application == inDatabase)
            return nullptr;
        inDatabase = application;
    }
    return Retain8ZLogFolder(inKind, inDatabase->fStructureFile.Get(), inDatabase->fDataFile.Get(),
                             inDatabase->IsStandAlone(), inDatabase->fDataWritable, inCreate);
}

VFile* RetainNext8ZLogFileForWrite(const VFolder* inFolder, int32_t inKind, const VString& inBaseName,
                                   bool inWithTimeStamp)
{
    if (inFolder == nullptr)
        return nullptr;
    VString name;
    VString extension;
    Get8ZLogFileName(inKind, inBaseName, inWithTimeStamp, name, extension);
    // Positions count from 1 here, so a result above 0 means a '/' was found. Such a name would
    // reach into another folder when joined to inFolder.
    if (name.IsEmpty() || name.FindUniChar('/') > 0)
        return nullptr;
    name.AppendString(extension);
    return new VFile(*inFolder, name);
}

VFile* RetainNext8ZLogFileForWrite(int32_t inKind, const St8ZFolderDatabase* inDatabase, bool inWithTimeStamp)
{
    if (inDatabase == nullptr)
        return nullptr;
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZLogFolder(inKind, true, inDatabase));
    // For a dialog database the folder is the application's, but the base name still comes from
    // the dialog database itself. A null folder is handled by the called overload.
    return RetainNext8ZLogFileForWrite(folder.Get(), inKind, Get8ZLogBaseName(inDatabase), inWithTimeStamp);
}

VFile* RetainNext8ZLogFileForWrite(int32_t inKind, const VFile* inStructureFile, const VFile* inDataFile,
                                   bool inStandAlone, bool inDataWritable, bool inWithTimeStamp)
{
    VRefPtr<VFolder> folder =
        AdoptRef(Retain8ZLogFolder(inKind, inStructureFile, inDataFile, inStandAlone, inDataWritable, true));
    return RetainNext8ZLogFileForWrite(folder.Get(), inKind, logs_WithoutExtension(inStructureFile), inWithTimeStamp);
}

VFile* RetainLatestReadable8ZLogFile(int32_t inKind, const St8ZFolderDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    VRefPtr<VFolder> folder = AdoptRef(Retain8ZLogFolder(inKind, true, inDatabase));
    if (!folder)
        return nullptr;
    VString prefix;
    VString extension;
    // Asking for no time stamp yields the part shared by all logs of this kind, used both as
    // search prefix and as the name of the plain log.
    Get8ZLogFileName(inKind, Get8ZLogBaseName(inDatabase), false, prefix, extension);
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (folder->GetContents(files, folders, false) != VE_OK)
        return nullptr;
    VRefPtr<VFile> kept;
    int64_t keptStamp = 0;
    for (auto& file : files) {
        VString name;
        file->GetNameWithoutExtension(name);
        // A name exactly as long as the prefix carries no stamp; that plain log is weighed after
        // the loop.
        if (name.GetLength() <= prefix.GetLength() || !name.BeginsWith(prefix, false))
            continue;
        VString rest;
        // Positions start at 1: with the 15-character prefix "Shop_Verify_Log", the rest of a
        // 35-character name starts at 16 and is 20 long.
        name.GetSubString(prefix.GetLength() + 1, name.GetLength() - prefix.GetLength(), rest);
        std::string bytes = rest.ToStdString();
        if (bytes.size() > 256)
            bytes.resize(256);
        int y, mo, d, h, mi, s;
        // All six numbers must be read, which drops files that merely share the prefix. Text after
        // the seconds does not prevent a match.
        if (std::sscanf(bytes.c_str(), LOG_TIMESTAMP_FORMAT, &y, &mo, &d, &h, &mi, &s) != 6)
            continue;
        VTime time;
        time.FromLocalTime(y, mo, d, h, mi, s, 0);
        // The first match is taken whatever its stamp, so keptStamp needs no special start value.
        // On equal stamps the earlier entry in the listing stays.
        if (!kept || time.GetStamp() > keptStamp) {
            kept = file;
            keptStamp = time.GetStamp();
        }
    }
    VString plainName(prefix);
    plainName.AppendString(extension);
    VRefPtr<VFile> plain(new VFile(*folder, plainName), false);
    VRefPtr<VFile> candidate = kept;
    // Stamped logs compete by the time in their names, but the plain log has none, so this last
    // comparison uses modification times. On a tie the stamped log wins.
    if (kept && plain->Exists()) {
        if (folders_detail::ModificationMillis(*plain) > folders_detail::ModificationMillis(*kept))
            candidate = plain;
    } else if (!kept) {
        candidate = plain;
    }
    // Needed above all when no stamped log was found, because the plain file was then chosen
    // without checking that it exists.
    if (!candidate || !candidate->Exists())
        return nullptr;
    return candidate.Forget();
}

}  // namespace ovak
