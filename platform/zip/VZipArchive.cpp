// ZIP archives over libzip. Reading lists the entries once at opening (the
// central directory, with folders implied by deeper names added) and reads
// an entry's bytes on demand under the archive's mutex, never beyond what it
// declares. Writing collects the files and folders to add and lets libzip
// write the archive beside its target at the end, renaming it into place.
#include "platform/zip/VZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/VFileError.h"

namespace ovak {

namespace {

// True when a name stays inside the archive's root: relative, no '..'
// element, no backslash and no NUL.
bool zipname_IsSafe(const std::string& inName)
{
    // An empty name is refused here as well, which covers the archive entry "/": _List strips its
    // final slash and is left with "".
    if (inName.empty() || inName[0] == '/' || inName.find('\\') != std::string::npos ||
        inName.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound is <= so that the element after the last slash is checked too: "a/.." gives "a"
    // from 0 to 1, then ".." from 2 to 4, and is refused. Whole elements are compared, so "a..b"
    // passes. When start equals the size, compare looks at an empty range and does not throw.
    while (start <= inName.size()) {
        size_t end = inName.find('/', start);
        if (end == std::string::npos)
            end = inName.size();
        if (inName.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Looks at the last element alone: "docs/.git" is invisible, ".git/config" is not. A recursive
// listing can therefore leave out a folder and still give the items below it.
bool zipname_IsInvisible(const VString& inName)
{
    const std::string name = inName.ToStdString();
    const size_t slash = name.rfind('/');
    const size_t first = slash == std::string::npos ? 0 : slash + 1;
    return first < name.size() && name[first] == '.';
}

// The parent name of a relative name ("" for a top-level one).
std::string zipname_Parent(const std::string& inName)
{
    const size_t slash = inName.rfind('/');
    return slash == std::string::npos ? std::string() : inName.substr(0, slash);
}

int zipenc_Method(int32_t inEncryption)
{
    switch (inEncryption) {
        case eZipEncrypt_AES128:
            return ZIP_EM_AES_128;
        case eZipEncrypt_AES192:
            return ZIP_EM_AES_192;
        case eZipEncrypt_AES256:
            return ZIP_EM_AES_256;
        default:
            return ZIP_EM_NONE;
    }
}

}   // namespace

// ---------------------------------------------------------------- VZipArchive

VZipArchive* VZipArchive::_Open(zip* inArchive, const VString& inPassword)
{
    // Takes over the libzip handle: the new archive discards it in its destructor, and when there
    // is no archive to hold it, it is discarded here.
    auto* archive = new (std::nothrow) VZipArchive;
    if (archive == nullptr) {
        zip_discard(inArchive);
        (void)vThrowError(VE_MEMORY_FULL);
        return nullptr;
    }
    archive->fArchive = inArchive;
    // Setting the password checks nothing. A wrong one shows up when an encrypted entry is read,
    // not at opening.
    if (!inPassword.IsEmpty())
        (void)zip_set_default_password(inArchive, inPassword.ToStdString().c_str());
    archive->_List();
    return archive;
}

VZipArchive* VZipArchive::Open(const VFilePath& inFile, const VString& inPassword)
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory, so an
    // archive whose two descriptions disagree is refused at opening. Every failure, a path that is
    // not a file included, ends in the same VE_ZIP_CANNOT_OPEN.
    zip* handle =
        inFile.IsFile() ? zip_open(inFile.GetPath().ToStdString().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code) : nullptr;
    if (handle == nullptr) {
        (void)vThrowFileError(inFile, VE_ZIP_CANNOT_OPEN);
        return nullptr;
    }
    VZipArchive* archive = _Open(handle, inPassword);
    if (archive != nullptr)
        archive->fPath = inFile;
    return archive;
}

// Does not go through _Open, because the archive object has to exist before the handle: it owns
// the bytes that the libzip source reads.
VZipArchive* VZipArchive::OpenFromBytes(const void* inBytes, VSize inSize, const VString& inPassword)
{
    std::string bytes(static_cast<const char*>(inBytes), inSize);
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the string the archive keeps (moved in below, so
    // its buffer stays where the source points).
    auto* archive = new (std::nothrow) VZipArchive;
    if (archive == nullptr) {
        zip_error_fini(&error);
        (void)vThrowError(VE_MEMORY_FULL);
        return nullptr;
    }
    // The move must come before the source is made. A short string keeps its characters inside the
    // object, so moving it afterwards would change their address and leave the source pointing at
    // the old place.
    archive->fBytes = std::move(bytes);
    zip_source_t* source = zip_source_buffer_create(archive->fBytes.data(), archive->fBytes.size(), 0, &error);
    zip* handle = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (handle == nullptr) {
        // A failed zip_open_from_source leaves the source with the caller, who frees it; a
        // successful one hands it to the archive, so the path below must not free it.
        if (source != nullptr)
            zip_source_free(source);
        zip_error_fini(&error);
        archive->Release();
        (void)vThrowError(VE_ZIP_CANNOT_OPEN);
        return nullptr;
    }
    zip_error_fini(&error);
    archive->fArchive = handle;
    if (!inPassword.IsEmpty())
        (void)zip_set_default_password(handle, inPassword.ToStdString().c_str());
    archive->_List();
    return archive;
}

VZipArchive::~VZipArchive()
{
    // Runs before the members are destroyed, so fBytes is still there while libzip lets go of a
    // source that reads it.
    if (fArchive != nullptr)
        zip_discard(fArchive);
}

// Builds fEntries once, before the archive is handed out. Nothing changes the list afterwards,
// which is why it can be read without the mutex and why pointers from FindEntry stay valid as long
// as the archive lives. A lone entry "docs/img/a.png" lists as "docs", "docs/img" and
// "docs/img/a.png", the first two with fExplicit false.
void VZipArchive::_List()
{
    const zip_int64_t count = zip_get_num_entries(fArchive, 0);
    // The final '/' in the key lets a file "a" and a folder "a/" stand side by side. When the
    // archive holds the same name twice, the later entry replaces the earlier one. The map's byte
    // order becomes the listing order, with a folder ahead of what is below it.
    std::map<std::string, VZipEntryInfo> byName;   // key: name, with '/' for folders
    std::set<std::string> folders;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(fArchive, zip_uint64_t(i), 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0)
            continue;
        std::string name = st.name;
        const bool isFolder = !name.empty() && name.back() == '/';
        if (isFolder)
            name.pop_back();
        if (!zipname_IsSafe(name)) {
            // Counted, not reported: opening still succeeds, and the caller decides through
            // GetRefusedCount whether a partial listing will do.
            ++fRefused;
            continue;
        }
        VZipEntryInfo info;
        info.fName = VString(name);
        info.fIsFolder = isFolder;
        info.fIndex = zip_uint64_t(i);
        // A field that libzip does not mark as valid becomes 0. For the size this means that
        // _ReadPieces accepts no content at all from such an entry.
        info.fSize = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        info.fCompressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        info.fCRC = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        info.fModification = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        info.fEncryption = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : 0;
        if (isFolder)
            folders.insert(name);
        // Each step cuts off the last element, so the loop ends at "". For "a/b/c" it adds "a/b"
        // and then "a"; the set drops the repeats that come from entries sharing a parent.
        for (std::string parent = zipname_Parent(name); !parent.empty(); parent = zipname_Parent(parent))
            folders.insert(parent);
        byName[name + (isFolder ? "/" : "")] = info;
    }
    for (const std::string& folder : folders) {
        // An explicit folder entry keeps its own data, such as its modification time; the implied
        // one only fills a gap.
        if (byName.count(folder + "/") != 0)
            continue;
        VZipEntryInfo info;
        info.fName = VString(folder);
        info.fIsFolder = true;
        info.fExplicit = false;
        byName[folder + "/"] = info;
    }
    fEntries.clear();
    fEntries.reserve(byName.size());
    for (auto& [key, info] : byName)
        fEntries.push_back(std::move(info));
}

// A linear search that compares the raw name. inFolder chooses between a file and a folder of the
// same name. The root has no entry, so an empty name gives null. The pointer goes into fEntries
// and must not outlive the archive.
const VZipEntryInfo* VZipArchive::FindEntry(const VString& inName, bool inFolder) const
{
    for (const VZipEntryInfo& entry : fEntries)
        if (entry.fIsFolder == inFolder && entry.fName.EqualToStringRaw(inName))
            return &entry;
    return nullptr;
}

VZipEntryFolder* VZipArchive::RetainRootFolder() { return new (std::nothrow) VZipEntryFolder(this, VString()); }

// The one path by which content leaves the archive; ReadEntry and ExtractEntry differ just in what
// they do with a piece. Pieces already handed on are not taken back when a later one fails, so the
// callers have to drop their partial result on any error.
VError VZipArchive::_ReadPieces(const VZipEntryInfo& inEntry, uint64_t inMaxSize,
                                const std::function<VError(const char*, size_t)>& inPiece) const
{
    // An implied folder or a file that was not found has fIndex 0 by default, which is a real
    // entry's index. Without the fExplicit test the first entry of the archive would be read in
    // its place.
    if (inEntry.fIsFolder || !inEntry.fExplicit)
        return vThrowError(VE_ZIP_CANNOT_READ_ENTRY);
    if (inEntry.fSize > inMaxSize)
        return vThrowError(VE_ZIP_TOO_LARGE);
    // Held until the return, so inPiece runs under it as well. The mutex is not recursive: a
    // callback that reads from the same archive would deadlock.
    std::lock_guard<std::mutex> lock(fMutex);
    // An entry whose encryption or compression this library cannot undo is
    // refused before it is opened: libzip's failed open of such an entry
    // keeps part of the layers it made.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(fArchive, inEntry.fIndex, 0, &stat) == 0) {
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE &&
            !zip_encryption_method_supported(stat.encryption_method, 0))
            return vThrowError(VE_ZIP_CANNOT_READ_ENTRY, VString("Encryption method not supported"));
        if ((stat.valid & ZIP_STAT_COMP_METHOD) != 0 && !zip_compression_method_supported(stat.comp_method, 0))
            return vThrowError(VE_ZIP_CANNOT_READ_ENTRY, VString("Compression method not supported"));
    }
    zip_file_t* file = zip_fopen_index(fArchive, inEntry.fIndex, 0);
    if (file == nullptr)
        return vThrowError(VE_ZIP_CANNOT_READ_ENTRY, VString(zip_strerror(fArchive)));
    // A lying header costs what the stream actually delivers, never what
    // it claims; libzip checks the CRC-32 when the stream ends.
    uint64_t produced = 0;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        // The loop goes on until zip_fread gives 0 and does not stop once fSize bytes have come.
        // That last call is the one that reaches the end of the stream, where a CRC mismatch turns
        // up as an error.
        const zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            // The text is taken before zip_fclose, since it belongs to the file handle.
            const VString text(zip_file_strerror(file));
            zip_fclose(file);
            return vThrowError(VE_ZIP_CANNOT_READ_ENTRY, text);
        }
        if (n == 0)
            break;
        // Tested before the piece is handed on, so the taker gets no byte beyond the declared
        // size. With fSize 70000 and a first piece of 65536, a second piece of 5000 would make
        // 70536 and is refused whole.
        if (produced + uint64_t(n) > inEntry.fSize) {
            zip_fclose(file);
            return vThrowError(VE_ZIP_BAD_STREAM);
        }
        if (VError err = inPiece(chunk.data(), size_t(n)); err != VE_OK) {
            zip_fclose(file);
            return err;
        }
        produced += uint64_t(n);
    }
    zip_fclose(file);
    // Here the stream can only be too short, because the loop has already refused one that is too
    // long.
    return produced == inEntry.fSize ? VE_OK : vThrowError(VE_ZIP_BAD_STREAM);
}

VError VZipArchive::ReadEntry(const VZipEntryInfo& inEntry, VMemoryBuffer<>& outContent, uint64_t inMaxSize) const
{
    outContent.Clear();
    const VError err = _ReadPieces(inEntry, inMaxSize, [&outContent](const char* inBytes, size_t inSize) {
        return outContent.AddData(inBytes, VSize(inSize)) ? VE_OK : vThrowError(VE_MEMORY_FULL);
    });
    // Drops the pieces gathered before the failure, so the caller gets the whole content or an
    // empty buffer.
    if (err != VE_OK)
        outContent.Clear();
    return err;
}

VError VZipArchive::ExtractEntry(const VZipEntryInfo& inEntry, const VFilePath& inTarget, uint64_t inMaxSize) const
{
    if (!inTarget.IsFile())
        return vThrowFileError(inTarget, VE_ZIP_CANNOT_WRITE);
    // _ReadPieces makes the same test, but doing it here as well refuses the entry before a
    // temporary file is created.
    if (inEntry.fSize > inMaxSize)
        return vThrowError(VE_ZIP_TOO_LARGE);
    const std::string path = inTarget.GetPath().ToStdString();
    // Written beside the target under a short name of its own, then renamed
    // over it: a failure leaves an existing file as it was, and a link at
    // the target is replaced, never written through.
    static std::atomic<uint32_t> sCounter{0};
    // The same folder as the target, because rename cannot cross file systems. For a path without
    // a slash, rfind gives npos, npos + 1 wraps to 0, and the folder is "", the current directory.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::string temporary;
    int fd = -1;
    // O_EXCL makes open fail on a name that exists, a link included, so another file is not
    // written to. The process id and the counter keep names apart between processes and tasks.
    // Only EEXIST is worth another try with the next number; any other error ends the loop with fd
    // still negative.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder + ".8zpart-" + std::to_string(::getpid()) + "-" + std::to_string(++sCounter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return vThrowFileError(inTarget, VE_ZIP_CANNOT_WRITE);
    VError err = _ReadPieces(inEntry, inMaxSize, [fd, &inTarget](const char* inBytes, size_t inSize) {
        // write may take fewer bytes than it was given, so the loop moves on by what was written.
        // An interrupted call is repeated with the same range.
        while (inSize > 0) {
            const ssize_t written = ::write(fd, inBytes, inSize);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return vThrowFileError(inTarget, VE_ZIP_CANNOT_WRITE);
            inBytes += written;
            inSize -= size_t(written);
        }
        return VE_OK;
    });
    // Closing can report a write error that came late, so its result counts, but an earlier error
    // is kept. The rename comes after it, so the target is replaced only by a file that was
    // written and closed without error.
    if (::close(fd) != 0 && err == VE_OK)
        err = vThrowFileError(inTarget, VE_ZIP_CANNOT_WRITE);
    if (err == VE_OK && ::rename(temporary.c_str(), path.c_str()) != 0)
        err = vThrowFileError(inTarget, VE_ZIP_CANNOT_WRITE);
    // This also covers a failed rename. After a successful one the temporary name no longer
    // exists, so there is nothing to remove.
    if (err != VE_OK)
        (void)::unlink(temporary.c_str());
    return err;
}

// Compares maps, so the order of entries does not matter. Implied folders are left out but
// explicit ones count: an archive with "docs/" and "docs/a" differs from one with "docs/a" alone.
// Dates, compression and encryption are not looked at.
bool VZipArchive::IsEqualTo(const VZipArchive& inOther) const
{
    auto key = [](const std::vector<VZipEntryInfo>& inEntries) {
        std::map<std::string, std::pair<uint64_t, uint32_t>> out;
        for (const VZipEntryInfo& e : inEntries)
            if (e.fExplicit)
                out[e.fName.ToStdString() + (e.fIsFolder ? "/" : "")] = {e.fSize, e.fCRC};
        return out;
    };
    return key(fEntries) == key(inOther.fEntries);
}

// ---------------------------------------------------------------- entries

VZipEntryFile::VZipEntryFile(VZipArchive* inArchive, const VZipEntryInfo& inEntry)
    : fArchive(inArchive), fEntry(inEntry), fPath(VString("/" + inEntry.fName.ToStdString()))
{}

VZipEntryFile::~VZipEntryFile() = default;

bool VZipEntryFile::IsHidden() const { return zipname_IsInvisible(fEntry.fName); }

VError VZipEntryFile::GetSize(int64_t& outSize) const
{
    outSize = int64_t(fEntry.fSize);
    return VE_OK;
}

VError VZipEntryFile::GetContent(VMemoryBuffer<>& outContent) const
{
    if (fArchive == nullptr)
        return vThrowError(VE_ZIP_CANNOT_READ_ENTRY);
    return fArchive->ReadEntry(fEntry, outContent);
}

VError VZipEntryFile::SetContent(const void*, VSize, bool, uint32_t) { return vThrowError(VE_STREAM_READ_ONLY); }

VZipEntryFolder* VZipEntryFile::RetainParentFolder() const
{
    // A top-level file has the parent name "", which is the root folder's name, so it needs no
    // case of its own.
    return new (std::nothrow) VZipEntryFolder(fArchive.Get(), VString(zipname_Parent(fEntry.fName.ToStdString())));
}

VError VZipEntryFile::CopyTo(const VFilePath& inFolder, const VString& inName, bool inOverwrite,
                             VFilePath& outTarget) const
{
    // Cleared first and set after the extraction, so a non-empty outTarget means that the file was
    // written.
    outTarget.Clear();
    const std::string name = inName.ToStdString();
    // The name must be one plain element. The IsInside test below checks the path that was
    // actually built from it.
    if (!inFolder.IsFolder() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return vThrowFileError(inFolder, VE_ZIP_ENTRY_OUTSIDE);
    VFilePath target(inFolder);
    target.ToSubFile(inName);
    if (!target.IsInside(inFolder, false))
        return vThrowFileError(target, VE_ZIP_ENTRY_OUTSIDE);
    VFile file(target);
    if (file.Exists() && !inOverwrite)
        return vThrowFileError(target, VE_FILE_ALREADY_EXISTS);
    if (VError err = fArchive->ExtractEntry(fEntry, target); err != VE_OK)
        return err;
    outTarget = target;
    return VE_OK;
}

VZipEntryFolder::VZipEntryFolder(VZipArchive* inArchive, const VString& inName)
    : fArchive(inArchive), fName(inName),
      fPath(VString(inName.IsEmpty() ? std::string("/") : "/" + inName.ToStdString() + "/"))
{}

VZipEntryFolder::~VZipEntryFolder() = default;

bool VZipEntryFolder::Exists() const
{
    // The root exists even in an empty archive. Any other folder exists when it is listed,
    // explicit or implied.
    return fArchive != nullptr && (fName.IsEmpty() || fArchive->FindEntry(fName, true) != nullptr);
}

bool VZipEntryFolder::IsHidden() const { return zipname_IsInvisible(fName); }

bool VZipEntryFolder::GetModification(time_t& outTime) const
{
    const VZipEntryInfo* entry = fArchive != nullptr ? fArchive->FindEntry(fName, true) : nullptr;
    outTime = entry != nullptr ? entry->fModification : 0;
    // An implied folder has no date in the archive: outTime is then 0 and the answer is false, as
    // for the root and for a folder that is not listed.
    return entry != nullptr && entry->fExplicit;
}

VZipEntryFolder* VZipEntryFolder::RetainParentFolder() const
{
    // Without this test the root would be its own parent, as zipname_Parent gives "" for "", and a
    // caller walking upwards would not come to an end.
    if (fName.IsEmpty())
        return nullptr;
    return new (std::nothrow) VZipEntryFolder(fArchive.Get(), VString(zipname_Parent(fName.ToStdString())));
}

namespace {

// The name of a relative path under a folder name: '/'-separated, without
// empty or '.' elements; false when it climbs out.
bool zipname_Join(const VString& inBase, const VString& inRelative, VString& outName)
{
    // Base and relative path feed one list of parts, so ".." may climb out of the base but not
    // above the root: "docs/img" with "../a/./b" gives "docs/a/b", while "docs" with "../../a"
    // fails. A leading '/' yields an empty element, which is dropped, so "/a" is still taken
    // relative to the base.
    std::vector<std::string> parts;
    auto add = [&parts](const std::string& inText) {
        size_t start = 0;
        while (start <= inText.size()) {
            size_t end = inText.find('/', start);
            if (end == std::string::npos)
                end = inText.size();
            const std::string part = inText.substr(start, end - start);
            if (part == "..") {
                if (parts.empty())
                    return false;
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    if (!add(inBase.ToStdString()) || !add(inRelative.ToStdString()))
        return false;
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    outName = VString(joined);
    return true;
}

}   // namespace

VZipEntryFile* VZipEntryFolder::RetainFile(const VString& inRelativePath) const
{
    VString name;
    // An empty joined name is the root, which cannot be a file. RetainFolder accepts it.
    if (fArchive == nullptr || !zipname_Join(fName, inRelativePath, name) || name.IsEmpty())
        return nullptr;
    const VZipEntryInfo* entry = fArchive->FindEntry(name, false);
    VZipEntryInfo info;
    if (entry != nullptr) {
        info = *entry;
    } else {
        // A file that is not there: it reads as missing.
        info.fName = name;
        // Makes _ReadPieces refuse the entry; its default fIndex of 0 would otherwise stand for
        // the first entry of the archive.
        info.fExplicit = false;
    }
    return new (std::nothrow) VZipEntryFile(fArchive.Get(), info);
}

VZipEntryFolder* VZipEntryFolder::RetainFolder(const VString& inRelativePath) const
{
    VString name;
    if (fArchive == nullptr || !zipname_Join(fName, inRelativePath, name))
        return nullptr;
    return new (std::nothrow) VZipEntryFolder(fArchive.Get(), name);
}

bool VZipEntryFolder::_IsBelow(const VZipEntryInfo& inEntry, bool inRecursive) const
{
    const std::string name = inEntry.fName.ToStdString();
    const std::string base = fName.ToStdString();
    // The character after the base must be '/', so "docs/a" is not below "doc". The size test
    // comes first: it keeps the folder from being below itself and keeps the index within the
    // name.
    if (!base.empty() &&
        (name.size() <= base.size() || name.compare(0, base.size(), base) != 0 || name[base.size()] != '/'))
        return false;
    if (inRecursive)
        return true;
    // For the base "docs", "docs/a.png" leaves "a.png", a direct child; "docs/img/a.png" leaves
    // "img/a.png", whose slash puts it deeper.
    const std::string rest = base.empty() ? name : name.substr(base.size() + 1);
    return rest.find('/') == std::string::npos;
}

// Of the options only the recursive and invisible bits are read here; the method itself decides
// between folders and files. The result follows the order of fEntries, and each item is a new
// object over a copy of the name, so it does not point into the list.
void VZipEntryFolder::GetFolders(uint32_t inOptions, std::vector<VRefPtr<VZipEntryFolder>>& outFolders) const
{
    outFolders.clear();
    if (fArchive == nullptr)
        return;
    for (const VZipEntryInfo& entry : fArchive->GetEntries()) {
        if (!entry.fIsFolder || !_IsBelow(entry, (inOptions & kZipList_Recursive) != 0))
            continue;
        if ((inOptions & kZipList_Invisible) == 0 && zipname_IsInvisible(entry.fName))
            continue;
        VRefPtr<VZipEntryFolder> folder;
        folder.Adopt(new (std::nothrow) VZipEntryFolder(fArchive.Get(), entry.fName));
        if (folder != nullptr)
            outFolders.push_back(folder);
    }
}

void VZipEntryFolder::GetFiles(uint32_t inOptions, std::vector<VRefPtr<VZipEntryFile>>& outFiles) const
{
    outFiles.clear();
    if (fArchive == nullptr)
        return;
    for (const VZipEntryInfo& entry : fArchive->GetEntries()) {
        if (entry.fIsFolder || !_IsBelow(entry, (inOptions & kZipList_Recursive) != 0))
            continue;
        if ((inOptions & kZipList_Invisible) == 0 && zipname_IsInvisible(entry.fName))
            continue;
        VRefPtr<VZipEntryFile> file;
        file.Adopt(new (std::nothrow) VZipEntryFile(fArchive.Get(), entry));
        if (file != nullptr)
            outFiles.push_back(file);
    }
}

// ---------------------------------------------------------------- VZipWriter

namespace {

// inState must point to a ProgressFunc; Finish passes the address of its local one.
void zipwriter_OnProgress(zip_t*, double inFraction, void* inState)
{
    auto* func = static_cast<VZipWriter::ProgressFunc*>(inState);
    if (func != nullptr && *func)
        (*func)(inFraction);
}

}   // namespace

VZipWriter::VZipWriter(const VFilePath& inArchive, const VString& inPassword, int32_t inEncryption)
    : fPassword(inPassword.ToStdString()), fEncryption(inEncryption), fPath(inArchive)
{
    // Without a password there is nothing to encrypt with, so a requested method is dropped.
    // _AddSourceEntry can then rely on a non-empty password whenever fEncryption is set.
    if (fPassword.empty())
        fEncryption = eZipEncrypt_None;
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive whatever the file holds now; the file itself is
    // replaced when zip_close writes. If opening fails, fArchive stays null with fLastError set,
    // and the adding methods and Finish hand that error back.
    if (inArchive.IsFile())
        fArchive = zip_open(inArchive.GetPath().ToStdString().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (fArchive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        (void)_Fail(VE_ZIP_CANNOT_WRITE, zip_error_strerror(&error));
        zip_error_fini(&error);
    }
}

VZipWriter::VZipWriter() : fEncryption(eZipEncrypt_None)
{
    zip_error_t error;
    zip_error_init(&error);
    fMemory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (fMemory != nullptr)
        fArchive = zip_open_from_source(fMemory, ZIP_TRUNCATE, &error);
    if (fArchive == nullptr) {
        // The open failed, so the source was not taken over and is freed here. Setting fMemory to
        // null keeps the destructor from freeing it a second time.
        if (fMemory != nullptr)
            zip_source_free(fMemory);
        fMemory = nullptr;
        (void)_Fail(VE_ZIP_CANNOT_WRITE, zip_error_strerror(&error));
    } else {
        // The buffer outlives the archive: its bytes are read after closing.
        zip_source_keep(fMemory);
    }
    // Comes after _Fail, because the text passed to it may be held by this error object.
    zip_error_fini(&error);
}

VZipWriter::~VZipWriter()
{
    // Discarding the archive gives up its reference to the memory source; the one taken with
    // zip_source_keep is given up after it. fMemoryBytes is destroyed after this body, so the
    // sources over its strings are gone by then.
    if (fArchive != nullptr)
        zip_discard(fArchive);
    if (fMemory != nullptr)
        zip_source_free(fMemory);
}

VError VZipWriter::_SetCompression(int64_t inIndex, int32_t inLevel)
{
    // Level 0 means storing. Below 0 the flags are 0, which is libzip's default level; above 9 the
    // level is cut to 9, so 12 deflates as 9.
    const zip_int32_t method = inLevel == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    const zip_uint32_t flags = inLevel < 0 ? 0 : zip_uint32_t(std::min(inLevel, 9));
    if (zip_set_file_compression(fArchive, zip_uint64_t(inIndex), method, flags) != 0)
        return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
    return VE_OK;
}

VError VZipWriter::AddBytes(const VString& inName, const void* inBytes, VSize inSize, int32_t inLevel)
{
    if (fArchive == nullptr)
        return fLastError;
    const std::string entry = inName.ToStdString();
    if (!zipname_IsSafe(entry))
        return _Fail(VE_ZIP_ENTRY_OUTSIDE, "entry name leaves the archive");
    // libzip keeps the pointer and reads the bytes at zip_close, so they need an address that
    // stays. List nodes do not move when more are added; a vector that grew would move its
    // strings, and the characters of short ones with them.
    const std::string& kept = fMemoryBytes.emplace_back(static_cast<const char*>(inBytes), size_t(inSize));
    return _AddSourceEntry(zip_source_buffer(fArchive, kept.data(), kept.size(), 0), entry, inLevel);
}

VError VZipWriter::FinishToBytes(std::string& outBytes)
{
    outBytes.clear();
    // Without a memory source this is either a writer whose opening failed, which gives its own
    // error, or one that writes to a file.
    if (fMemory == nullptr)
        return fArchive == nullptr ? fLastError : _Fail(VE_ZIP_CANNOT_WRITE, "not an archive in memory");
    // Finish also returns the error of an earlier failed add, so bytes are handed out only when
    // every step went well.
    if (VError err = Finish(); err != VE_OK)
        return err;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // zip_close has written the archive into fMemory, and the kept reference allows opening it
    // again as a source. The size must be known, as it sets the length of the output.
    if (zip_source_stat(fMemory, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 || zip_source_open(fMemory) != 0)
        return _Fail(VE_ZIP_CANNOT_WRITE, "the archive in memory cannot be read");
    outBytes.resize(size_t(stat.size));
    const zip_int64_t read = outBytes.empty() ? 0 : zip_source_read(fMemory, outBytes.data(), stat.size);
    (void)zip_source_close(fMemory);   // a read-only source: closing cannot lose anything
    if (read < 0 || zip_uint64_t(read) != stat.size) {
        outBytes.clear();
        return _Fail(VE_ZIP_CANNOT_WRITE, "the archive in memory cannot be read");
    }
    return VE_OK;
}

VError VZipWriter::_Fail(VError inCode, const char* inText)
{
    // The error stays until a later failure replaces it; no success clears it. This is how Finish
    // can still report an add whose result was passed over.
    fLastError = inCode;
    fLastErrorText = VString(inText != nullptr ? inText : "");
    return vThrowFileError(fPath, inCode);
}

VError VZipWriter::_AddFileEntry(const std::string& inPath, const std::string& inName, int32_t inLevel)
{
    // The range from 0 with length -1 is the whole file. Its content is read at zip_close, so the
    // file has to stay in place until Finish.
    return _AddSourceEntry(zip_source_file(fArchive, inPath.c_str(), 0, -1), inName, inLevel);
}

// One entry from a source (null: the source could not be made), with the
// writer's compression and encryption.
VError VZipWriter::_AddSourceEntry(zip_source* inSource, const std::string& inName, int32_t inLevel)
{
    zip_source_t* source = inSource;
    if (source == nullptr)
        return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
    // ZIP_FL_OVERWRITE lets a second file of the same name replace the first instead of failing.
    const zip_int64_t index = zip_file_add(fArchive, inName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The source is ours until zip_file_add succeeds, then the archive's. The failures further
        // down must therefore not free it.
        zip_source_free(source);
        return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
    }
    if (VError err = _SetCompression(index, inLevel); err != VE_OK)
        return err;
    if (fEncryption != eZipEncrypt_None &&
        zip_file_set_encryption(fArchive, zip_uint64_t(index), zip_uint16_t(zipenc_Method(fEncryption)),
                                fPassword.c_str()) != 0)
        return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
    return VE_OK;
}

VError VZipWriter::AddFile(const VFile& inFile, const VString& inName, int32_t inLevel)
{
    if (fArchive == nullptr)
        return fLastError;
    VString name = inName;
    if (name.IsEmpty())
        inFile.GetName(name);
    const std::string entry = name.ToStdString();
    // Also checks a name taken from the file itself when the caller gave none.
    if (!zipname_IsSafe(entry))
        return _Fail(VE_ZIP_ENTRY_OUTSIDE, "entry name leaves the archive");
    return _AddFileEntry(inFile.GetPath().GetPath().ToStdString(), entry, inLevel);
}

VError VZipWriter::_AddTree(const std::string& inDir, const std::string& inPrefix, int32_t inLevel,
                            bool inWithInvisible)
{
    std::error_code ec;
    std::vector<std::filesystem::directory_entry> items;
    // Each folder is read to its end before anything is added, so no directory handle stays open
    // during the recursion. An error in increment also ends the loop; the test of ec below tells
    // it from a normal end.
    for (std::filesystem::directory_iterator it(inDir, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(*it);
    if (ec)
        return _Fail(VE_ZIP_CANNOT_WRITE, ec.message().c_str());
    // A directory iterator gives no fixed order; sorting makes the entries of the same tree come
    // in the same order each time.
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& item : items) {
        const std::string leaf = item.path().filename().string();
        // A folder skipped here is not entered, so everything below it stays out as well, whatever
        // its name.
        if (!inWithInvisible && !leaf.empty() && leaf[0] == '.')
            continue;
        const std::string name = inPrefix + leaf;
        std::error_code sec;
        const bool isLink = item.is_symlink(sec);
        // is_directory follows links, hence the separate link test taken before it. A link to a
        // regular file goes to the branch below and is added with the content of its target. A
        // dangling link, a socket or a device fits neither branch and is passed over.
        if (item.is_directory(sec)) {
            if (isLink)
                continue;   // never follows a link into a folder (no loops, nothing outside)
            if (zip_dir_add(fArchive, (name + "/").c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
            if (VError err = _AddTree(item.path().string(), name + "/", inLevel, inWithInvisible); err != VE_OK)
                return err;
        } else if (item.is_regular_file(sec)) {
            if (VError err = _AddFileEntry(item.path().string(), name, inLevel); err != VE_OK)
                return err;
        }
    }
    return VE_OK;
}

VError VZipWriter::AddFolder(const VFolder& inFolder, const VString& inName, int32_t inLevel, uint32_t inFlags)
{
    if (fArchive == nullptr)
        return fLastError;
    std::string prefix = inName.ToStdString();
    // Final slashes go before the check: "docs/" becomes "docs", and the slash is put back once
    // below. A name made of slashes alone becomes "", and the content lands at the top of the
    // archive.
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    if (!prefix.empty()) {
        if (!zipname_IsSafe(prefix))
            return _Fail(VE_ZIP_ENTRY_OUTSIDE, "entry name leaves the archive");
        if (zip_dir_add(fArchive, (prefix + "/").c_str(), ZIP_FL_ENC_UTF_8) < 0)
            return _Fail(VE_ZIP_CANNOT_WRITE, zip_strerror(fArchive));
        prefix += "/";
    }
    return _AddTree(inFolder.GetPath().GetPath().ToStdString(), prefix, inLevel,
                    (inFlags & kZipFolder_WithInvisible) != 0);
}

VError VZipWriter::Finish()
{
    if (fArchive == nullptr)
        return fLastError;
    // The caller sees each value once, rising, and 1 at the end.
    double last = -1;
    // last starts at -1 so that a first report of 0 gets through. After 0.5, another 0.5 or a 0.4
    // is dropped.
    ProgressFunc rising = [this, &last](double inFraction) {
        if (inFraction > last) {
            last = inFraction;
            fProgress(inFraction);
        }
    };
    // libzip keeps the address of a local here. That holds because zip_close or zip_discard ends
    // the archive before this method returns.
    if (fProgress)
        (void)zip_register_progress_callback_with_state(fArchive, 0.01, &zipwriter_OnProgress, nullptr, &rising);
    if (zip_close(fArchive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded. The text is
        // taken first, because it belongs to the archive.
        const VString text(zip_strerror(fArchive));
        zip_discard(fArchive);
        fArchive = nullptr;
        fLastErrorText = text;
        fLastError = VE_ZIP_CANNOT_WRITE;
        return vThrowFileError(fPath, VE_ZIP_CANNOT_WRITE);
    }
    // zip_close has freed the archive; the null keeps the destructor from discarding it again.
    fArchive = nullptr;
    // zip_close gives the new archive mode 0666 less the umask, as any new file.
    if (fProgress)
        rising(1.0);
    // Not simply VE_OK: when an earlier add failed, the archive has been written without trouble,
    // but the caller still learns that something went wrong on the way.
    return fLastError;
}

}   // namespace ovak
