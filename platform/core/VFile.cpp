// POSIX files: every operation is a system call on the path, and failures
// are pushed as VFileError with the errno value as native code. Whole
// content writes go to a temporary file in the same folder, are synced and
// renamed over the target.
#include "platform/core/VFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/VFileError.h"
#include "platform/core/VFileKind.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace vfile_detail {

// Turns operations on a stored path into POSIX calls; no descriptor stays open from one call to
// the next. Methods that touch the disk refuse an invalid path first, take the system's spelling
// from Native ("/a/b/" becomes "/a/b", while "/" stays) and map errno through CodeOf to the error
// they push. Text goes through the byte methods: GetContentAsString decodes what GetContent read,
// and SetContentAsString encodes before it calls SetContent. SetContent and CopyTo both end in
// WriteAtomically, which replaces the target by a rename. Rename builds a sibling path for Move,
// which falls back on CopyTo and Delete when the target is on another file system.
std::string Native(const VFilePath& inPath)
{
    std::string s = inPath.GetPath().ToStdString();
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// New files: read-write for all but others' write, less the umask (a umask
// of 0 still gives no world-writable file).
constexpr mode_t kSharedFileMode = 0664;

// The process's umask, read without changing it (umask(2) would race with
// other tasks creating files).
mode_t CurrentUmask()
{
    FILE* f = std::fopen("/proc/self/status", "re");
    // Stands when the status file cannot be opened or has no such line: group and others then get
    // no write permission.
    mode_t mask = 022;
    if (f == nullptr)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            // The value is octal text after blanks, which strtol skips: "0022" gives 022, that is
            // 18 decimal.
            mask = mode_t(std::strtol(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(f);
    return mask;
}

// The umask is taken off by hand because WriteAtomically sets the mode with fchmod, which ignores
// it. With a umask of 022, 0664 becomes 0644. Create does not need this, since open applies the
// umask itself.
mode_t NewFileMode(uint32_t inOptions)
{
    if (inOptions & FCR_Private)
        return 0600;
    return kSharedFileMode & ~CurrentUmask();
}

// Loops because write may take only part of the data: p and inSize move on by what was taken. On
// false, errno still holds the cause for the caller, and part of the data may already be in the
// file. A size of 0 succeeds without a call.
bool WriteAll(int inFD, const void* inData, VSize inSize)
{
    const char* p = static_cast<const char*>(inData);
    while (inSize > 0) {
        ssize_t n = ::write(inFD, p, inSize);
        if (n < 0) {
            // A signal came before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        inSize -= VSize(n);
    }
    return true;
}

// Whole milliseconds, the rest cut off: 2 s and 345678901 ns give 2345.
int64_t Millis(const struct timespec& inTime) { return int64_t(inTime.tv_sec) * 1000 + inTime.tv_nsec / 1000000; }

// Writes the bytes to a temporary file beside inTarget and renames it over
// the target; returns 0 or the errno value.
int WriteAtomically(const std::string& inTarget, const void* inData, VSize inSize, mode_t inMode)
{
    // "/a/b.txt" splits into "/a/" and "b.txt", which gives the template "/a/.b.txt.tmpXXXXXX".
    // The temporary file must lie in the target's folder because rename cannot cross file systems.
    size_t slash = inTarget.rfind('/');
    std::string folder = inTarget.substr(0, slash + 1);
    std::string tmpl = folder + "." + inTarget.substr(slash + 1) + ".tmpXXXXXX";
    // mkstemp overwrites the X characters in place, so from here on this string holds the real
    // name for rename and unlink.
    std::string name = tmpl;
    int fd = ::mkstemp(name.data());   // created 0600: nobody reads a half-written file
    if (fd < 0)
        return errno;
    // The first failure ends the chain and its errno is kept. fsync comes before the rename so
    // that after a crash the target's name does not lead to content that never reached the disk.
    int err = 0;
    if (!WriteAll(fd, inData, inSize) || ::fchmod(fd, inMode) != 0 || ::fsync(fd) != 0)
        err = errno;
    // close can report a late write failure, which also stops the rename; an earlier error is not
    // overwritten by it.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(name.c_str(), inTarget.c_str()) != 0)
        err = errno;
    // The target is still untouched here; only the temporary file has to go.
    if (err != 0) {
        ::unlink(name.c_str());
        return err;
    }
    // Make the new name durable too.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The result is ignored on purpose: the new content is already in place, so a folder that
    // cannot be opened or synced does not turn the write into a failure.
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

// Gives the errno values that mean the same for any operation their own code; the rest get
// inDefault, which names the operation that failed. EACCES from Delete thus becomes
// VE_FILE_CANNOT_DELETE, and from GetSize VE_FILE_CANNOT_READ.
VError CodeOf(int inErrno, VError inDefault)
{
    switch (inErrno) {
    case ENOENT:
    // A component of the path is a file where a folder is needed, so nothing can exist below it.
    case ENOTDIR:
        return VE_FILE_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY:
        return VE_FILE_ALREADY_EXISTS;
    case ENOMEM:
        return VE_MEMORY_FULL;
    default:
        return inDefault;
    }
}

// Keeps Rename inside the folder: a slash or ".." would lead elsewhere. A zero character would cut
// the name short at the system call, so "a", zero, "b" would act on "a".
bool ValidName(const VString& inName)
{
    std::string n = inName.ToStdString();
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\0') == std::string::npos;
}

}  // namespace vfile_detail

using namespace vfile_detail;

IFile::~IFile() = default;

// Clears outText first, so a failed read leaves it empty, and hands on GetContent's error as it
// is.
VError IFile::GetContentAsString(VString& outText, CharSet inSet, ECarriageReturnMode inMode) const
{
    outText.Clear();
    VMemoryBuffer<> bytes;
    VError err = GetContent(bytes);
    if (err != VE_OK)
        return err;
    const auto* p = static_cast<const unsigned char*>(bytes.GetDataPtr());
    VSize n = bytes.GetDataSize();
    CharSet set = inSet;
    // Only for these sets is a mark looked for; in another set the same bytes are ordinary text. A
    // mark found wins over the set asked for: FF FE 41 00 read as VTC_UTF_8 is decoded as
    // little-endian UTF-16 from the 2 bytes after the mark. The size tests come first, so an empty
    // file is never indexed.
    if (set == VTC_UNKNOWN || set == VTC_UTF_8 || set == VTC_UTF_16 || set == VTC_UTF_16_BigEndian ||
        set == VTC_UTF_16_SmallEndian) {
        // A byte-order mark names the encoding and is not part of the text.
        if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            set = VTC_UTF_8;
            p += 3;
            n -= 3;
        } else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
            set = VTC_UTF_16_BigEndian;
            p += 2;
            n -= 2;
        } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
            set = VTC_UTF_16_SmallEndian;
            p += 2;
            n -= 2;
        } else if (set == VTC_UNKNOWN) {
            set = VTC_UTF_8;
        }
    }
    if (!outText.FromBlock(p, n, set))
        return vThrowFileError(GetPath(), VE_INVALID_PARAMETER);
    if (inMode != eCRM_NONE)
        outText.ConvertCarriageReturns(inMode);
    return VE_OK;
}

// Converts a copy and encodes all of it before SetContent is called, so text that cannot be
// encoded leaves the file on disk as it was.
VError IFile::SetContentAsString(const VString& inText, CharSet inSet, ECarriageReturnMode inMode, bool inCreate)
{
    VString text = inText;
    if (inMode != eCRM_NONE)
        text.ConvertCarriageReturns(inMode);
    std::string bytes;
    if (!text.ToBlock(bytes, inSet == VTC_UNKNOWN ? VTC_UTF_8 : inSet))
        return vThrowFileError(GetPath(), VE_INVALID_PARAMETER);
    return SetContent(bytes.data(), bytes.size(), inCreate);
}

VFile::VFile(const VFilePath& inPath) : fPath(inPath.IsFile() ? inPath : VFilePath()) {}

VFile::VFile(const VFolder& inFolder, const VString& inName)
{
    VFilePath p = inFolder.GetPath();
    p.ToSubFile(inName);
    fPath = p;
}

VFile::~VFile() = default;

// The caller owns the reference returned. Null means no extension or no kind for it, so callers
// must test it.
VFileKind* VFile::RetainFileKind() const
{
    VString ext;
    if (!GetExtension(ext))
        return nullptr;
    return VFileKind::RetainKindForExtension(ext);
}

// Tries the kind's own extension list first, and only then goes by the kind that RetainFileKind
// finds for this file.
bool VFile::ConformsTo(const VFileKind& inKind) const
{
    VString ext;
    if (GetExtension(ext) && inKind.HasExtension(ext))
        return true;
    return ConformsTo(inKind.GetID());
}

bool VFile::ConformsTo(const VString& inKindID) const
{
    // AdoptRef takes over the reference that RetainFileKind hands out, so it is released on
    // return.
    VRefPtr<VFileKind> kind = AdoptRef(RetainFileKind());
    return kind && kind->ConformsTo(inKindID);
}

// Returns a new object that the caller must release, or null when the path has no parent. The
// folder need not exist.
VFolder* VFile::RetainParentFolder() const
{
    VFilePath parent;
    if (!fPath.GetParent(parent))
        return nullptr;
    return new VFolder(parent);
}

// stat follows links, so a link whose target is gone gives false here although IsAliasFile gives
// true. Folders and devices give false too.
bool VFile::Exists() const
{
    struct stat st;
    return IsValid() && ::stat(Native(fPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

VError VFile::GetSize(int64_t& outSize) const
{
    outSize = 0;
    struct stat st;
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (::stat(Native(fPath).c_str(), &st) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_READ), errno);
    outSize = int64_t(st.st_size);
    return VE_OK;
}

// Either output pointer may be null. Both values are set to 0 first, so a failed call leaves no
// old numbers behind.
VError vGetVolumeSpace(const VFilePath& inPath, int64_t* outFreeBytes, int64_t* outTotalBytes, bool inWithQuotas)
{
    if (outFreeBytes != nullptr)
        *outFreeBytes = 0;
    if (outTotalBytes != nullptr)
        *outTotalBytes = 0;
    if (inPath.IsEmpty())
        return vThrowFileError(inPath, VE_INVALID_PARAMETER);
    // The path when it exists, else its folder: both lie on the same volume.
    struct statvfs stats {};
    if (::statvfs(Native(inPath).c_str(), &stats) != 0) {
        VFilePath folder;
        if (!inPath.GetFolder(folder) || ::statvfs(Native(folder).c_str(), &stats) != 0)
            return vThrowFileError(inPath, CodeOf(errno, VE_FILE_CANNOT_READ), errno);
    }
    // statvfs counts blocks in f_frsize units, with f_bsize as the fallback when that is 0: 1000
    // blocks of 4096 bytes give 4096000.
    const int64_t unit = int64_t(stats.f_frsize != 0 ? stats.f_frsize : stats.f_bsize);
    // f_bavail leaves out the blocks reserved for privileged users, which f_bfree includes.
    if (outFreeBytes != nullptr)
        *outFreeBytes = int64_t(inWithQuotas ? stats.f_bavail : stats.f_bfree) * unit;
    if (outTotalBytes != nullptr)
        *outTotalBytes = int64_t(stats.f_blocks) * unit;
    return VE_OK;
}

VError VFile::GetVolumeFreeSpace(int64_t* outFreeBytes, int64_t* outTotalBytes, bool inWithQuotas, int32_t) const
{
    // Returns before vGetVolumeSpace, so the outputs have to be zeroed here as well.
    if (!IsValid()) {
        if (outFreeBytes != nullptr)
            *outFreeBytes = 0;
        if (outTotalBytes != nullptr)
            *outTotalBytes = 0;
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    }
    return vGetVolumeSpace(fPath, outFreeBytes, outTotalBytes, inWithQuotas);
}

VError VFile::GetTimeAttributes(VFileTimes& outTimes) const
{
    outTimes = VFileTimes();
    struct stat st;
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (::stat(Native(fPath).c_str(), &st) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_READ), errno);
    outTimes.fCreation = Millis(st.st_ctim);
    outTimes.fModification = Millis(st.st_mtim);
    outTimes.fLastAccess = Millis(st.st_atim);
    return VE_OK;
}

VError VFile::SetTimeAttributes(int64_t inModification, int64_t inLastAccess)
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    struct timespec times[2];
    auto fill = [](struct timespec& t, int64_t ms) {
        // 0 means "leave as it is", so the time 0 itself cannot be set. UTIME_OMIT in tv_nsec
        // makes the system skip the entry and ignore tv_sec.
        if (ms == 0) {
            t.tv_sec = 0;
            t.tv_nsec = UTIME_OMIT;
        } else {
            // 1500 ms become 1 s and 500000000 ns.
            t.tv_sec = time_t(ms / 1000);
            t.tv_nsec = long(ms % 1000) * 1000000;
        }
    };
    // utimensat wants access time first and modification time second, the reverse of this method's
    // parameters.
    fill(times[0], inLastAccess);
    fill(times[1], inModification);
    if (::utimensat(AT_FDCWD, Native(fPath).c_str(), times, 0) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_WRITE), errno);
    return VE_OK;
}

VError VFile::Create(uint32_t inOptions) const
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (inOptions & FCR_CreateFolders) {
        VRefPtr<VFolder> parent = AdoptRef(RetainParentFolder());
        if (parent && parent->CreateRecursive() != VE_OK)
            return vThrowFileError(fPath, VE_FILE_CANNOT_CREATE);
    }
    // O_EXCL lets the system test and create in one step, so of two tasks creating the same file
    // only one succeeds. O_TRUNC empties an existing file in place, without the temporary file
    // that SetContent uses.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | ((inOptions & FCR_Overwrite) ? O_TRUNC : O_EXCL);
    int fd = ::open(Native(fPath).c_str(), flags, (inOptions & FCR_Private) ? 0600 : kSharedFileMode);
    if (fd < 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_CREATE), errno);
    ::close(fd);
    return VE_OK;
}

VError VFile::Delete() const
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (::unlink(Native(fPath).c_str()) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_DELETE), errno);
    return VE_OK;
}

// Passes false for overwriting, so a file that already has the new name makes Move fail.
VError VFile::Rename(const VString& inNewName, VFile** outNewFile) const
{
    if (outNewFile != nullptr)
        *outNewFile = nullptr;
    if (!IsValid() || !ValidName(inNewName))
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    VFilePath target;
    (void)fPath.GetParent(target);
    target.ToSubFile(inNewName);
    return Move(target, outNewFile, false);
}

VError VFile::Move(const VFilePath& inDestination, VFile** outNewFile, bool inOverwrite) const
{
    if (outNewFile != nullptr)
        *outNewFile = nullptr;
    VFilePath target = inDestination;
    // Must come before the IsFile test below: a folder as destination is completed with this
    // file's name.
    if (target.IsFolder()) {
        VString name;
        GetName(name);
        target.ToSubFile(name);
    }
    if (!IsValid() || !target.IsFile())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    std::string from = Native(fPath), to = Native(target);
    // RENAME_NOREPLACE makes the refusal of an existing target part of the rename itself, with no
    // gap between test and move.
    int rc = inOverwrite ? ::rename(from.c_str(), to.c_str())
                         : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && !inOverwrite && errno == EINVAL) {
        // The file system cannot refuse an existing target itself.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0)
            return vThrowFileError(target, VE_FILE_ALREADY_EXISTS, EEXIST);
        rc = ::rename(from.c_str(), to.c_str());
    }
    // rename cannot cross file systems. The source is deleted only once the copy is complete under
    // its final name, so a failed copy loses nothing.
    if (rc != 0 && errno == EXDEV) {
        VFile* copy = nullptr;
        if (CopyTo(target, &copy, inOverwrite) != VE_OK)
            return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE);
        // Delete has already pushed its error. The copy stays on disk beside the source, and
        // outNewFile stays null.
        if (Delete() != VE_OK) {
            copy->Release();
            return VE_FILE_CANNOT_DELETE;
        }
        if (outNewFile != nullptr)
            *outNewFile = copy;
        else
            copy->Release();
        return VE_OK;
    }
    if (rc != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_WRITE), errno);
    if (outNewFile != nullptr)
        *outNewFile = new VFile(target);
    return VE_OK;
}

VError VFile::Move(const VFolder& inDestination, VFile** outNewFile, bool inOverwrite) const
{
    return Move(inDestination.GetPath(), outNewFile, inOverwrite);
}

VError VFile::CopyTo(const VFilePath& inDestination, VFile** outNewFile, bool inOverwrite) const
{
    if (outNewFile != nullptr)
        *outNewFile = nullptr;
    VFilePath target = inDestination;
    if (target.IsFolder()) {
        VString name;
        GetName(name);
        target.ToSubFile(name);
    }
    if (!IsValid() || !target.IsFile())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    std::string to = Native(target);
    struct stat st;
    // lstat sees the link itself, so even a link to nothing counts as an existing target.
    if (!inOverwrite && ::lstat(to.c_str(), &st) == 0)
        return vThrowFileError(target, VE_FILE_ALREADY_EXISTS, EEXIST);
    // Fills st again, now for the source; its permission bits are used for the copy below.
    if (::stat(Native(fPath).c_str(), &st) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_READ), errno);
    // The whole file is held in memory between reading and writing, so a copy needs as much memory
    // as the file is long.
    VMemoryBuffer<> content;
    if (VError err = GetContent(content); err != VE_OK)
        return err;
    // 0666 becomes 0664, and set-user-ID and similar bits are dropped. With inOverwrite, a link at
    // the target is replaced by the copy, not written through as in SetContent.
    int rc = WriteAtomically(to, content.GetDataPtr(), content.GetDataSize(), st.st_mode & 0775);   // a copy is a new file: never world-writable
    if (rc != 0)
        return vThrowFileError(target, CodeOf(rc, VE_FILE_CANNOT_WRITE), rc);
    if (outNewFile != nullptr)
        *outNewFile = new VFile(target);
    return VE_OK;
}

VError VFile::CopyTo(const VFolder& inDestination, VFile** outNewFile, bool inOverwrite) const
{
    return CopyTo(inDestination.GetPath(), outNewFile, inOverwrite);
}

// lstat is needed here: stat would describe the link's target and never report a link.
bool VFile::IsAliasFile() const
{
    struct stat st;
    return IsValid() && ::lstat(Native(fPath).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// realpath resolves every link in the path, not just the last, and needs the target to exist: a
// link to nothing fails with VE_FILE_NOT_FOUND. A plain file gives its own absolute path.
VError VFile::ResolveAlias(VFilePath& outTarget) const
{
    outTarget.Clear();
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    char buf[PATH_MAX];
    if (::realpath(Native(fPath).c_str(), buf) == nullptr)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_NOT_FOUND), errno);
    struct stat st;
    VString text(buf);
    // realpath returns folders without a final slash, so one is added to make the result a folder
    // path; "/" already has it.
    if (::stat(buf, &st) == 0 && S_ISDIR(st.st_mode) && text.GetLength() > 1)
        text.AppendUniChar('/');
    outTarget.FromPosix(text);
    return VE_OK;
}

// The link is made at this file's path and points to inTarget, which need not exist. An existing
// entry at this path is refused with VE_FILE_ALREADY_EXISTS.
VError VFile::CreateAlias(const VFilePath& inTarget) const
{
    if (!IsValid() || !inTarget.IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (::symlink(Native(inTarget).c_str(), Native(fPath).c_str()) != 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_CREATE), errno);
    return VE_OK;
}

// Reads until read returns 0 and does not ask for the size first, so a file that grows meanwhile
// is read to its new end. After a failure outContent is empty, never partly filled.
VError VFile::GetContent(VMemoryBuffer<>& outContent) const
{
    outContent.Clear();
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    int fd = ::open(Native(fPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return vThrowFileError(fPath, CodeOf(errno, VE_FILE_CANNOT_OPEN), errno);
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved before close, which may change errno.
            int e = errno;
            ::close(fd);
            outContent.Clear();
            return vThrowFileError(fPath, VE_FILE_CANNOT_READ, e);
        }
        if (n == 0)
            break;
        if (!outContent.AddData(chunk, VSize(n))) {
            ::close(fd);
            outContent.Clear();
            return vThrowFileError(fPath, VE_MEMORY_FULL);
        }
    }
    ::close(fd);
    return VE_OK;
}

// An existing file is replaced whatever inOptions says; FCR_Overwrite is not consulted. Folders
// and devices are refused because the rename would put a regular file in their place.
VError VFile::SetContent(const void* inData, VSize inSize, bool inCreate, uint32_t inOptions)
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    std::string target = Native(fPath);
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE);
    if (!exists && !inCreate)
        return vThrowFileError(fPath, VE_FILE_NOT_FOUND, ENOENT);
    if (exists) {
        // Write through a link so that the link stays a link.
        char buf[PATH_MAX];
        // Renaming over the link's own path would replace the link, so the write goes to the path
        // it resolves to, and the temporary file is made in that folder.
        if (::realpath(target.c_str(), buf) != nullptr)
            target = buf;
    } else if (inOptions & FCR_CreateFolders) {
        VRefPtr<VFolder> parent = AdoptRef(RetainParentFolder());
        if (parent && parent->CreateRecursive() != VE_OK)
            return vThrowFileError(fPath, VE_FILE_CANNOT_CREATE);
    }
    // The rename brings in a new file, so the old permission bits must be carried over by hand.
    // FCR_Private narrows an existing file to 0600 as well.
    mode_t mode = exists ? (st.st_mode & 0777) : NewFileMode(inOptions);
    if (exists && (inOptions & FCR_Private))
        mode = 0600;
    int rc = WriteAtomically(target, inData, inSize, mode);
    if (rc != 0)
        return vThrowFileError(fPath, CodeOf(rc, VE_FILE_CANNOT_WRITE), rc);
    return VE_OK;
}

}  // namespace ovak
