// The logical backup archive: writing the catalogue and sections, reading
// them back and extracting inside the destination folder.
#include "maintenance/archive/VArchiveStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "maintenance/archive/VArchiveErrors.h"
#include "platform/core/VFileError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"

namespace ovak {

// Marks an item to be stored under its parent folder's name instead of a path relative to the
// source folder. It travels in the extra text as an instruction to the writer, and _WriteCatalog
// clears it before the entry is stored.
const char* const kArchivePreserveParent = "preserve_parent";

// The form in which paths are kept in fPaths and handed to system calls. One trailing slash is
// dropped, so "/a/b/" and "/a/b" give the same key, and lstat sees a link itself where a trailing
// slash would make it follow the link.
std::string ArchiveNativePath(const VFilePath& inPath)
{
    std::string s = inPath.GetPath().ToStdString();
    // The size test keeps the root "/" from becoming an empty string.
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

namespace {

// The marks appear in this order: archive tag, a version byte, a 64-bit entry count, the list tag,
// then per entry its tag, stored string, data size, resource size, type and creator. After the
// whole catalogue come the contents, per entry a data tag, length and bytes, then a resource tag
// and length. The reader checks the tags in the same order, so writer and reader must change
// together.
constexpr uint32_t kArchiveTag = ArchiveTag("FPBK");
constexpr uint32_t kListTag = ArchiveTag("LIST");
constexpr uint32_t kEntryTag = ArchiveTag("file");
constexpr uint32_t kDataTag = ArchiveTag("Fdat");
constexpr uint32_t kResourceTag = ArchiveTag("Frez");

std::string StreamNative(const VFilePath& inPath) { return ArchiveNativePath(inPath); }

// Describes a link itself, not what it points to, so a link with a missing target still counts as
// present.
bool LStat(const std::string& inPath, struct stat& outStat) { return ::lstat(inPath.c_str(), &outStat) == 0; }

// Builds a JSON object with one property, such as {"symLink":"../a"}. Only the braces and the
// colon are added here; quotes and escapes must come from AppendJSONString. The VArchiveCatalog
// constructor parses this text again.
VString LinkExtra(const char* inProperty, const VString& inText)
{
    std::vector<UniChar> out;
    VString name(inProperty);
    VJSONWriter::AppendJSONString(name.GetCPointer(), name.GetLength(), 0, out);
    std::vector<UniChar> value;
    VJSONWriter::AppendJSONString(inText.GetCPointer(), inText.GetLength(), 0, value);
    VString text("{");
    text.AppendUniChars(out.data(), VIndex(out.size()));
    text.AppendUniChar(':');
    text.AppendUniChars(value.data(), VIndex(value.size()));
    text.AppendUniChar('}');
    return text;
}

// Whether the real path inPath lies inside the real folder inFolder.
bool RealInside(const std::string& inPath, const std::string& inFolder)
{
    // RealPath gives an empty string when it fails, and nothing counts as inside an unresolved
    // folder.
    if (inFolder.empty())
        return false;
    // The closing slash makes the prefix end at a whole name: "/data/ab" is not inside "/data/a".
    // The folder itself is not inside itself either, since it lacks that slash.
    std::string folder = inFolder;
    if (folder.back() != '/')
        folder += '/';
    return inPath.compare(0, folder.size(), folder) == 0;
}

// Resolves links and dots to an absolute path. An empty result means that resolving failed, which
// callers take as a missing target.
std::string RealPath(const std::string& inPath)
{
    char buf[PATH_MAX];
    return ::realpath(inPath.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

// Repeats write until the whole block is out, since one call may take only part of it. An
// interrupted call is tried again, and a length of zero succeeds without a write.
VError WriteAll(int inFD, const char* inData, VSize inLength, const VFilePath& inPath)
{
    while (inLength > 0) {
        ssize_t n = ::write(inFD, inData, inLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return vThrowFileError(inPath, VE_FILE_CANNOT_WRITE, errno);
        }
        inData += n;
        inLength -= VSize(n);
    }
    return VE_OK;
}

}   // namespace

// ---------------------------------------------------------------------------
// Writer

VArchiveStream::VArchiveStream() = default;
VArchiveStream::~VArchiveStream() = default;

// The folder counts for items added from now on: each item takes a copy, so one archive can hold
// items relative to different folders.
void VArchiveStream::SetRelativeFolderSource(const VFilePath& inFolder)
{
    fRelativeSource = inFolder;
    if (fRelativeSource.IsValid())
        fRelativeSource.ToFolder();
}

// Returns false when the user cancels and remembers it in fCancelled, so that Proceed reports the
// cancellation even if a caller ignores the result.
bool VArchiveStream::_Progress(eCallBackAction inAction, uint64_t inValue, uint64_t inTotal)
{
    if (fProgress.Report(inAction, inValue, inTotal))
        return true;
    fCancelled = true;
    return false;
}

// Knows the paths added so far. The files of an added folder enter fPaths only when Proceed
// expands that folder. A null file counts as contained.
bool VArchiveStream::ContainsFile(const VFile* inFile) const
{
    if (inFile == nullptr)
        return true;
    return fPaths.count(StreamNative(inFile->GetPath())) > 0;
}

// Shared by AddFile and the folder expansion. A path already present is accepted without a second
// entry, whichever extra text it comes with.
VError VArchiveStream::_AddPath(const VFilePath& inPath, const VString& inExtra, bool inCheckAlias)
{
    std::string native = StreamNative(inPath);
    struct stat st;
    if (!LStat(native, st))
        return vThrowFileError(inPath, VE_ARCHIVE_FILE_MISSING);
    if (fPaths.count(native) > 0)
        return VE_OK;
    // The relative path is worked out here only to refuse a file outside the source folder early;
    // _WriteCatalog computes it again from the copy in the item. Items that preserve their parent
    // need no source folder.
    bool preserve = inExtra.EqualToString(VString(kArchivePreserveParent), true);
    VString rel;
    if (!preserve && (fRelativeSource.IsEmpty() || !inPath.GetRelativePath(fRelativeSource, rel)))
        return vThrowFileError(inPath, VE_ARCHIVE_NO_RELATIVE_PATH);
    fPaths.insert(native);
    Item item;
    item.fPath = inPath;
    item.fExtra = inExtra;
    item.fRelativeSource = fRelativeSource;
    fFiles.push_back(item);
    if (inCheckAlias && S_ISLNK(st.st_mode) && RealPath(native).empty())
        return vThrowFileError(inPath, VE_FILE_NOT_FOUND);   // the link's target is missing
    return VE_OK;
}

VError VArchiveStream::AddFile(VFile* inFile, const VString& inExtra, bool inCheckAlias)
{
    if (inFile == nullptr)
        return VE_INVALID_PARAMETER;
    return _AddPath(inFile->GetPath(), inExtra, inCheckAlias);
}

VError VArchiveStream::AddFile(VFile* inFile, bool inPreserveParent)
{
    return AddFile(inFile, inPreserveParent ? VString(kArchivePreserveParent) : VString(), false);
}

// Adds a file that is already open. Its size and bytes are read in Proceed, not here, so the
// descriptor must still be usable then. It shares fPaths with the plain files, so the same path is
// not stored twice.
VError VArchiveStream::AddFileDesc(VFileDesc* inDesc, const VString& inExtra)
{
    if (inDesc == nullptr)
        return VE_OK;
    std::string native = StreamNative(inDesc->GetPath());
    if (fPaths.count(native) > 0)
        return VE_OK;
    VString rel;
    bool preserve = inExtra.EqualToString(VString(kArchivePreserveParent), true);
    if (!preserve && (fRelativeSource.IsEmpty() || !inDesc->GetPath().GetRelativePath(fRelativeSource, rel)))
        return vThrowFileError(inDesc->GetPath(), VE_ARCHIVE_NO_RELATIVE_PATH);
    fPaths.insert(native);
    Item item;
    item.fPath = inDesc->GetPath();
    item.fExtra = inExtra;
    item.fRelativeSource = fRelativeSource;
    item.fDesc = inDesc;
    fDescs.push_back(item);
    return VE_OK;
}

// Checks that the folder exists; the form with an extra text does not, and a folder missing there
// shows up only when Proceed expands it.
VError VArchiveStream::AddFolder(VFolder* inFolder)
{
    if (inFolder == nullptr || !inFolder->Exists())
        return inFolder == nullptr ? VE_INVALID_PARAMETER
                                   : vThrowFileError(inFolder->GetPath(), VE_ARCHIVE_FOLDER_MISSING);
    return AddFolder(inFolder, VString());
}

VError VArchiveStream::AddFolder(VFolder* inFolder, const VString& inExtra)
{
    if (inFolder == nullptr)
        return VE_INVALID_PARAMETER;
    // Without a source folder the parent becomes one, so the folder's own name stays in the stored
    // paths: for "/a/b" a file "/a/b/c" is stored as "./b/c". The choice stays in force for later
    // additions.
    if (fRelativeSource.IsEmpty()) {
        VFilePath parent;
        if (inFolder->GetPath().GetParent(parent))
            SetRelativeFolderSource(parent);
    }
    // Only the request is kept. The contents are listed in Proceed, so the archive holds what the
    // folder contains at that time.
    fFolders.push_back({inFolder->GetPath(), inExtra, fRelativeSource});
    return VE_OK;
}

VError VArchiveStream::AddFolder(const VFilePath& inFolder)
{
    VFilePath path = inFolder;
    path.ToFolder();
    VFolder folder(path);
    return AddFolder(&folder);
}

// Adds the folder's files, then descends into its subfolders. Only files and links become entries,
// so an empty folder leaves no trace in the archive.
VError VArchiveStream::_ExpandFolder(const VFilePath& inFolder, const VString& inExtra, const VFilePath& inSource)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files, folders;
    for (fs::directory_iterator it(StreamNative(inFolder), ec), end; !ec && it != end; it.increment(ec)) {
        // A name starting with a dot is skipped, and for a folder that leaves out everything below
        // it.
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;   // invisible
        // The status of the entry itself is taken, so a link to a folder goes with the files and
        // is not descended into. Links that point back up the tree therefore cause no endless
        // recursion.
        fs::file_status st = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(st))
            folders.push_back(name);
        else if (fs::is_regular_file(st) || fs::is_symlink(st))
            files.push_back(name);
    }
    if (ec)
        return vThrowFileError(inFolder, VE_FOLDER_NOT_FOUND, ec.value());
    // Directory order depends on the file system; sorting makes the entry order the same for the
    // same names.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // _AddPath reads the source folder from the member, so the folder's own one is put there for
    // the duration and the previous one restored below, also after an error.
    VFilePath saved = fRelativeSource;
    fRelativeSource = inSource;
    VError err = VE_OK;
    for (const std::string& name : files) {
        VFilePath path = inFolder;
        path.ToSubFile(VString(std::string_view(name)));
        err = _AddPath(path, inExtra, false);
        // The amounts are not known yet; the call is made to give the user a chance to cancel.
        if (err == VE_OK && !_Progress(CB_UpdateProgress, 0, 0))
            err = VE_ARCHIVE_CANCELLED;
        if (err != VE_OK)
            break;
    }
    for (size_t i = 0; err == VE_OK && i < folders.size(); ++i) {
        VFilePath path = inFolder;
        path.ToSubFolder(VString(std::string_view(folders[i])));
        err = _ExpandFolder(path, inExtra, inSource);
        if (err == VE_OK && !_Progress(CB_UpdateProgress, 0, 0))
            err = VE_ARCHIVE_CANCELLED;
    }
    fRelativeSource = saved;
    return err;
}

// Writes one catalogue entry and settles two things for later: whether the item is stored as a
// link, which _WriteFile obeys, and its share of fTotal.
VError VArchiveStream::_WriteCatalog(Item& ioItem)
{
    VString path;
    VString extra = ioItem.fExtra;
    std::string native = StreamNative(ioItem.fPath);
    // Keeps just the last folder name: "/a/b/c.txt" is stored as "./b/c.txt". The extra text is
    // emptied afterwards, which also lets a link be recorded as one below.
    if (extra.EqualToString(VString(kArchivePreserveParent), true)) {
        VFilePath parent;
        VString parentName, name;
        ioItem.fPath.GetParent(parent);
        parent.GetName(parentName);
        ioItem.fPath.GetName(name);
        parentName.ExchangeAll(VString(":"), VString("_"));
        path = VString("/");
        path.AppendString(parentName);
        path.AppendUniChar('/');
        path.AppendString(name);
        extra.Clear();
    } else {
        if (ioItem.fRelativeSource.IsEmpty() || !ioItem.fPath.GetRelativePath(ioItem.fRelativeSource, path))
            return vThrowFileError(ioItem.fPath, VE_ARCHIVE_NO_RELATIVE_PATH);
        VString rel = path;
        path = VString("/");
        path.AppendString(rel);
    }
    struct stat st;
    // An item added through a descriptor is stored by its contents, even if its path is a link.
    bool isLink = ioItem.fDesc == nullptr && LStat(native, st) && S_ISLNK(st.st_mode);
    // A link is recorded as a link only when the caller gave no extra text and its target exists.
    // With another extra text, the size below is that of the file it points to, and its contents
    // are stored.
    if (extra.IsEmpty() && isLink) {
        std::string target = RealPath(native);
        if (!target.empty()) {
            std::string source = RealPath(StreamNative(ioItem.fRelativeSource));
            VString text;
            // A link whose target lies within the source folder keeps its own text, so a relative
            // one still fits after the tree is extracted elsewhere. For any other target the
            // resolved absolute path is stored.
            if (RealInside(target, source)) {
                std::error_code ec;
                text = VString(std::string_view(std::filesystem::read_symlink(native, ec).string()));
            } else {
                text = VString(std::string_view(target));
            }
            extra = LinkExtra("symLink", text);
            // The link now lives in the catalogue text alone; this makes its data section empty.
            ioItem.fLink = true;
        }
    }
    // The stored string is ".", the path, "::" and the extra text, for example "./b/c.txt::". The
    // reader needs the leading "./" and splits at the "::".
    VString stored(".");
    stored.AppendString(path);
    stored.AppendString(VString("::"));
    stored.AppendString(extra);

    int64_t size = 0;
    if (ioItem.fDesc != nullptr)
        size = ioItem.fDesc->GetSize();
    else if (!ioItem.fLink && ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        size = int64_t(st.st_size);
    ioItem.fDataSize = size;
    // The total must be complete before the contents are written, as it is the end value of their
    // progress display.
    fTotal += uint64_t(size);
    fStream->Put<uint32_t>(kEntryTag);
    (void)stored.WriteToStream(fStream, 0);   // the stream keeps its first error: the last write returns it
    // Data size, then resource size, type and creator, the last three zero. The reader takes them
    // in these widths.
    fStream->Put<int64_t>(size);
    fStream->Put<int64_t>(0);
    fStream->Put<uint32_t>(0);
    return fStream->Put<uint32_t>(0);
}

VError VArchiveStream::_WriteFile(Item& inItem)
{
    // The data fork: exactly the length written before it. A file that
    // shrinks while it is read is completed with zeros, so the archive
    // stays readable; one that grows is cut at the length.
    int fd = -1;
    // The length is measured anew here and written before the bytes. The reader follows this
    // length, not the catalogue's size, to find the end of the section.
    int64_t length = 0;
    bool own = false;
    if (inItem.fDesc != nullptr) {
        length = inItem.fDesc->GetSize();
    } else if (!inItem.fLink) {
        fd = ::open(StreamNative(inItem.fPath).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            length = int64_t(st.st_size);
            own = true;
        } else if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // The section is written even with length 0, as for a link, because the reader expects one for
    // each catalogue entry.
    fStream->Put<uint32_t>(kDataTag);
    VError err = fStream->Put<int64_t>(length);
    // The descriptor may have been used before, and the reads below go on from its position.
    if (inItem.fDesc != nullptr && length > 0)
        (void)inItem.fDesc->SetPos(0);
    int64_t done = 0;
    while (err == VE_OK && done < length) {
        VSize chunk = VSize(std::min<int64_t>(length - done, int64_t(fBuffer.size())));
        VSize got = 0;
        if (inItem.fDesc != nullptr) {
            StErrorSilence silence;
            if (inItem.fDesc->GetData(fBuffer.data(), chunk, got) != VE_OK)
                got = 0;
        } else if (fd >= 0) {
            ssize_t n = ::pread(fd, fBuffer.data(), chunk, off_t(done));
            got = n > 0 ? VSize(n) : 0;
        }
        // The buffer still holds the previous block, so the unread part must be cleared: with a
        // chunk of 100 bytes and 60 read, the last 40 become zeros.
        if (got < chunk)
            std::memset(fBuffer.data() + got, 0, chunk - got);
        err = fStream->PutData(fBuffer.data(), chunk);
        done += int64_t(chunk);
        fDone += chunk;
        if (err == VE_OK && !_Progress(CB_UpdateProgress, fDone, fTotal))
            err = VE_ARCHIVE_CANCELLED;
    }
    if (own)
        ::close(fd);
    if (err != VE_OK)
        return err;
    fStream->Put<uint32_t>(kResourceTag);
    return fStream->Put<int64_t>(0);
}

// Runs in two passes over the same items: the catalogue first, then the contents. Folders are
// expanded before the stream is opened, because the entry count stands ahead of the entries, and a
// failed listing then leaves the stream unopened.
VError VArchiveStream::Proceed()
{
    fCancelled = false;
    fTotal = 0;
    fDone = 0;
    if (fStream == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (!_Progress(CB_OpenProgressUndetermined, 0, 0))
        return VE_ARCHIVE_CANCELLED;
    VError err = VE_OK;
    for (size_t i = 0; err == VE_OK && i < fFolders.size(); ++i) {
        FolderItem folder = fFolders[i];
        err = _ExpandFolder(folder.fPath, folder.fExtra, folder.fRelativeSource);
    }
    if (err != VE_OK) {
        _Progress(CB_CloseProgress, 0, 0);
        return err;
    }
    if (VError e = fStream->OpenWriting(); e != VE_OK)
        return e;
    fStream->Put<uint32_t>(kArchiveTag);
    fStream->Put<uint8_t>(uint8_t(kArchiveVersion));
    // Must equal the number of entries the loops below write; nothing may be added to either list
    // from here on.
    fStream->Put<int64_t>(int64_t(fDescs.size() + fFiles.size()));
    err = fStream->Put<uint32_t>(kListTag);
    // Descriptors come before files here and in the contents loop. Data sections carry no names,
    // so the reader matches them to entries by position alone, and both loops must keep one order.
    for (auto* list : {&fDescs, &fFiles})
        for (size_t i = 0; err == VE_OK && i < list->size(); ++i) {
            err = _WriteCatalog((*list)[i]);
            if (err == VE_OK && !_Progress(CB_UpdateProgress, 0, 0))
                err = VE_ARCHIVE_CANCELLED;
        }
    _Progress(CB_CloseProgress, 0, 0);
    // Only now is fTotal known, so the undetermined progress gives way to one with an end value.
    if (err == VE_OK && !_Progress(CB_OpenProgress, 0, fTotal))
        err = VE_ARCHIVE_CANCELLED;
    if (err == VE_OK) {
        try {
            // The buffer must not be empty when _WriteFile runs: its size limits each chunk, and a
            // chunk of zero bytes would never advance the loop.
            fBuffer.assign(kTransferSize, 0);
        } catch (const std::bad_alloc&) {
            err = VE_MEMORY_FULL;
        }
    }
    for (auto* list : {&fDescs, &fFiles})
        for (size_t i = 0; err == VE_OK && i < list->size(); ++i)
            err = _WriteFile((*list)[i]);
    fBuffer = {};
    // The stream is closed after a failure too. A cancellation then takes precedence, followed by
    // the first error, and the result of closing counts only if all else went well.
    VError closeErr = fStream->CloseWriting();
    _Progress(CB_CloseProgress, 0, 0);
    if (fCancelled)
        return VE_ARCHIVE_CANCELLED;
    return err != VE_OK ? err : closeErr;
}

// ---------------------------------------------------------------------------
// Catalogue entries

VArchiveCatalog::VArchiveCatalog(const VFilePath& inTarget, const VString& inStoredPath, const VString& inExtra,
                                 int64_t inDataSize, int64_t inResourceSize, uint32_t inType, uint32_t inCreator)
    : fFile(AdoptRef(new VFile(inTarget))), fStoredPath(inStoredPath), fExtra(inExtra), fDataSize(inDataSize),
      fResourceSize(inResourceSize), fType(inType), fCreator(inCreator)
{
    // Only an extra text that starts with a brace can describe a link; any other stays available
    // as plain text.
    if (fExtra.IsEmpty() || fExtra[0] != '{')
        return;
    VJSONValue value;
    // An extra text that is not valid JSON is no error: the entry is simply not a link.
    StErrorSilence silence;
    if (VJSONImporter::ParseString(fExtra, value) != VE_OK || !value.IsObject())
        return;
    // The first property found in this order decides. Only the first two kinds become links on
    // extraction; a shortcut is written out as an ordinary file from its bytes.
    static const std::pair<const char*, ELinkKind> kKinds[] = {
        {"symLink", kLinkSymbolic}, {"alias", kLinkAlias}, {"winShortcut", kLinkShortcut}};
    for (const auto& [name, kind] : kKinds)
        if (value.GetObject()->GetPropertyAsString(VString(name), fLinkText)) {
            fLinkKind = kind;
            return;
        }
}

// ---------------------------------------------------------------------------
// Reader

VArchiveUnStream::VArchiveUnStream() = default;

// The reader owns its entries, so a pointer taken from the catalogue is valid only until the
// reader goes or ProceedCatalog runs again.
VArchiveUnStream::~VArchiveUnStream()
{
    for (VArchiveCatalog* entry : fCatalog)
        delete entry;
}

void VArchiveUnStream::SetDestinationFolder(VFolder* inFolder)
{
    if (inFolder != nullptr)
        SetDestinationFolder(inFolder->GetPath());
}

void VArchiveUnStream::SetDestinationFolder(const VFilePath& inFolder)
{
    fDestination = inFolder;
    fDestination.ToFolder();
}

// Reads a string as a 32-bit count of UniChar units followed by the units.
VError VArchiveUnStream::_ReadPathString(VString& outText)
{
    int32_t count = 0;
    if (VError err = fStream->Get(&count); err != VE_OK)
        return err;
    // Checked before the allocation, so a damaged count cannot demand a huge or negative size.
    if (count < 0 || count > kMaxPathUnits)
        return VE_ARCHIVE_FORMAT;
    // The additional unit keeps the vector non-empty for a count of 0.
    std::vector<UniChar> units(size_t(count) + 1, 0);
    VSize got = 0;
    if (VError err = fStream->GetData(units.data(), VSize(count) * sizeof(UniChar), &got); err != VE_OK)
        return err;
    outText.FromBlock(units.data(), VSize(count) * sizeof(UniChar), VTC_UTF_16);
    return VE_OK;
}

// Turns a stored path into a target below the destination and also hands back its names, from
// which _ExtractEntry creates the folders. "./a/b:c" gives the names "a" and "b_c".
VError VArchiveUnStream::_MakeTarget(const VString& inStoredPath, VFilePath& outTarget,
                                     std::vector<std::string>& outNames)
{
    // Only "./" and plain names: nothing that climbs, starts over at the
    // root or hides a separator.
    std::string text = inStoredPath.ToStdString();
    outNames.clear();
    // The shortest valid path is "./" and one character.
    if (text.size() < 3 || text.compare(0, 2, "./") != 0 || fDestination.IsEmpty())
        return VE_PATH_OUTSIDE_ROOT;
    size_t start = 2;
    // Letting start reach the size makes a trailing slash yield an empty last name, so "./a/" is
    // refused just as "./a//b" is.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        std::replace(name.begin(), name.end(), ':', '_');
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos ||
            name.find('\\') != std::string::npos)
            return VE_PATH_OUTSIDE_ROOT;
        outNames.push_back(name);
        start = end + 1;
    }
    std::string target = StreamNative(fDestination);
    for (const std::string& name : outNames)
        target += "/" + name;
    outTarget.FromPosix(VString(std::string_view(target)));
    return VE_OK;
}

// Reads the catalogue and leaves the stream at the first data section, where ProceedFile goes on.
// Results of an earlier run are dropped first. Between the two, extract flags of single entries
// can be changed.
VError VArchiveUnStream::ProceedCatalog()
{
    if (fStream == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    for (VArchiveCatalog* entry : fCatalog)
        delete entry;
    fCatalog.clear();
    fNames.clear();
    fTotal = 0;
    uint32_t tag = 0;
    if (VError err = fStream->Get(&tag); err != VE_OK || tag != kArchiveTag) {
        // A block the filters found damaged is no empty catalogue.
        if (err == VE_ARCHIVE_FORMAT)
            return err;
        // A stream too short for the tag leaves an error behind, which must not outlast this
        // harmless outcome.
        fStream->ResetLastError();
        return VE_OK;   // not an archive: an empty catalogue
    }
    (void)fStream->GetByte();
    int64_t count = 0;
    fStream->Get(&count);
    uint32_t list = 0;
    if (VError err = fStream->Get(&list); err != VE_OK)
        return err;
    // The limit on the count is checked before any entry is read or allocated.
    if (list != kListTag || count < 0 || count > kMaxEntries)
        return VE_ARCHIVE_FORMAT;
    for (int64_t i = 0; i < count; ++i) {
        uint32_t entryTag = 0;
        if (VError err = fStream->Get(&entryTag); err != VE_OK)
            return err;
        if (entryTag != kEntryTag)
            return VE_ARCHIVE_FORMAT;
        VString whole;
        if (VError err = _ReadPathString(whole); err != VE_OK)
            return err;
        int64_t dataSize = 0, resourceSize = 0;
        uint32_t type = 0, creator = 0;
        // Only the last of these four reads is tested, which relies on the stream holding on to an
        // earlier error.
        fStream->Get(&dataSize);
        fStream->Get(&resourceSize);
        fStream->Get(&type);
        if (VError err = fStream->Get(&creator); err != VE_OK)
            return err;
        if (dataSize < 0 || resourceSize < 0)
            return VE_ARCHIVE_FORMAT;
        // Positions count from 1. In "./a::x" the mark is at 4, so the path is the 3 units from 1
        // and the extra text the 6 - 4 - 1 = 1 unit from 6. Without a mark the whole string is the
        // path.
        VIndex split = whole.Find(VString("::"), 1, true);
        VString stored = whole, extra;
        if (split > 0) {
            whole.GetSubString(1, split - 1, stored);
            whole.GetSubString(split + 2, whole.GetLength() - split - 1, extra);
        }
        VFilePath target;
        std::vector<std::string> names;
        // One unacceptable path fails the whole catalogue, so Proceed stops before anything is
        // extracted.
        if (VError err = _MakeTarget(stored, target, names); err != VE_OK)
            return vThrowError(err, stored);
        fCatalog.push_back(new VArchiveCatalog(target, stored, extra, dataSize, resourceSize, type, creator));
        // fNames runs parallel to fCatalog: entry i has its names at i, and _ExtractEntry depends
        // on that.
        fNames.push_back(std::move(names));
        fTotal += uint64_t(dataSize) + uint64_t(resourceSize);
    }
    return VE_OK;
}

// Reads exactly inLength bytes and writes them only with an open file and the extract flag set.
// Otherwise they are still read, because the next section starts right behind them.
VError VArchiveUnStream::_ExtractFile(VArchiveCatalog* inEntry, int inFD, int64_t inLength)
{
    int64_t done = 0;
    while (done < inLength) {
        VSize chunk = VSize(std::min<int64_t>(inLength - done, int64_t(fBuffer.size())));
        VSize got = 0;
        if (VError err = fStream->GetData(fBuffer.data(), chunk, &got); err != VE_OK)
            return err;
        if (inFD >= 0 && inEntry->GetExtractFlag())
            if (VError err = WriteAll(inFD, fBuffer.data(), got, inEntry->GetFile()->GetPath()); err != VE_OK)
                return err;
        done += int64_t(got);
        fDone += got;
        if (!_Progress(CB_UpdateProgress, fDone, fTotal))
            return VE_ARCHIVE_CANCELLED;
    }
    return VE_OK;
}

VError VArchiveUnStream::_ExtractEntry(VArchiveCatalog* inEntry)
{
    // The entry must be one of fCatalog; its position there finds its names.
    size_t index = size_t(std::find(fCatalog.begin(), fCatalog.end(), inEntry) - fCatalog.begin());
    const std::vector<std::string>& names = fNames[index];
    const VFilePath& targetPath = inEntry->GetFile()->GetPath();
    std::string target = StreamNative(targetPath);
    // The flag is lowered below to read bytes past without writing them, and this value is put
    // back at the end.
    bool saved = inEntry->GetExtractFlag();
    int fd = -1;
    VError err = VE_OK;
    uint32_t tag = 0;
    if (VError e = fStream->Get(&tag); e != VE_OK)
        return e;
    if (tag != kDataTag)
        return VE_ARCHIVE_FORMAT;
    // An entry that is not wanted touches nothing on disk, but its sections are read all the same.
    if (saved) {
        // The folders on the way: created when missing, never a link this
        // archive made.
        std::string path = StreamNative(fDestination);
        if (VFolder destination(fDestination); !destination.Exists())
            err = destination.CreateRecursive();
        // Stops before the last name, which is the file itself.
        for (size_t i = 0; err == VE_OK && i + 1 < names.size(); ++i) {
            path += "/" + names[i];
            // If an entry "./x" was made as a link, a later "./x/y" would be written wherever that
            // link leads, so it is refused.
            if (fLinksMade.count(path) > 0) {
                err = vThrowFileError(targetPath, VE_PATH_OUTSIDE_ROOT);
                break;
            }
            struct stat st;
            if (::stat(path.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode))
                    err = vThrowFileError(targetPath, VE_FOLDER_CANNOT_CREATE);
            } else if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
                err = vThrowFileError(targetPath, VE_FOLDER_CANNOT_CREATE, errno);
            }
        }
        struct stat st;
        // Looks at the target itself, so an existing link is removed rather than the file behind
        // it. A folder in that place is an error and stays.
        if (err == VE_OK && LStat(target, st)) {
            if (S_ISDIR(st.st_mode))
                err = vThrowFileError(targetPath, VE_FILE_CANNOT_CREATE);
            else
                ::unlink(target.c_str());   // replaced, never written through
        }
        VArchiveCatalog::ELinkKind kind = inEntry->GetLinkKind();
        if (err == VE_OK && (kind == VArchiveCatalog::kLinkAlias || kind == VArchiveCatalog::kLinkSymbolic)) {
            std::string text = inEntry->GetLinkText().ToStdString();
            if (text.empty() || text.find('\0') != std::string::npos || ::symlink(text.c_str(), target.c_str()) != 0)
                err = vThrowFileError(targetPath, VE_FILE_CANNOT_CREATE, errno);
            else
                fLinksMade.insert(target);
            // The link is the whole result: with the flag down no file is opened over it, and data
            // bytes that follow are only read past.
            inEntry->SetExtractFlag(false);
        }
        if (err == VE_OK && inEntry->GetExtractFlag()) {
            // No execute bit: permissions never come from the bytes.
            fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0)
                err = vThrowFileError(targetPath, VE_FILE_CANNOT_CREATE, errno);
        }
    }
    int64_t length = 0;
    if (err == VE_OK && fStream->Get(&length) != VE_OK)
        err = fStream->GetLastError();
    if (err == VE_OK && length < 0)
        err = VE_ARCHIVE_FORMAT;
    if (err == VE_OK)
        err = _ExtractFile(inEntry, fd, length);
    // Closing can report a write error that came late; it counts only if nothing failed before.
    if (fd >= 0 && ::close(fd) != 0 && err == VE_OK)
        err = vThrowFileError(targetPath, VE_FILE_CANNOT_WRITE, errno);
    if (err == VE_OK) {
        if (fStream->Get(&tag) != VE_OK)
            err = fStream->GetLastError();
        else if (tag != kResourceTag)
            err = VE_ARCHIVE_FORMAT;
    }
    if (err == VE_OK && fStream->Get(&length) != VE_OK)
        err = fStream->GetLastError();
    if (err == VE_OK && length < 0)
        err = VE_ARCHIVE_FORMAT;
    // The flag is lowered and no file passed, so the bytes move the stream and the progress on but
    // are not written.
    if (err == VE_OK && length > 0) {
        // No resource forks here: their bytes are read past.
        bool flag = inEntry->GetExtractFlag();
        inEntry->SetExtractFlag(false);
        err = _ExtractFile(inEntry, -1, length);
        inEntry->SetExtractFlag(flag);
    }
    inEntry->SetExtractFlag(saved);
    return err;
}

// Needs the catalogue from ProceedCatalog and the stream still standing right behind it. Entries
// are taken in catalogue order, the order of their sections.
VError VArchiveUnStream::ProceedFile()
{
    if (fStream == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (fTotal == 0)
        return VE_ARCHIVE_EMPTY;
    fDone = 0;
    if (!_Progress(CB_OpenProgress, 0, fTotal))
        return VE_ARCHIVE_CANCELLED;
    VError err = VE_OK;
    try {
        fBuffer.assign(VArchiveStream::kTransferSize, 0);
    } catch (const std::bad_alloc&) {
        err = VE_MEMORY_FULL;
    }
    for (size_t i = 0; err == VE_OK && i < fCatalog.size(); ++i)
        err = _ExtractEntry(fCatalog[i]);
    fBuffer = {};
    _Progress(CB_CloseProgress, fDone, fTotal);
    return err;
}

// Reads catalogue and contents in one go. A stream that is no archive passes ProceedCatalog with
// nothing in it, and ProceedFile then answers VE_ARCHIVE_EMPTY. Once opened, the stream is closed
// whatever the outcome.
VError VArchiveUnStream::Proceed()
{
    if (fStream == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (VError err = fStream->OpenReading(); err != VE_OK)
        return err;
    VError err = ProceedCatalog();
    if (err == VE_OK)
        err = ProceedFile();
    (void)fStream->CloseReading();
    return err;
}

}   // namespace ovak
