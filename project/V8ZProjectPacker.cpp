// The packing of a project into a packed project (see V8ZProjectPacker.h),
// over libzip.
#include "project/V8ZProjectPacker.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>
#include <iterator>

#include <zip.h>

namespace ovak {

namespace {

namespace fs = std::filesystem;

// Written in lower case because names go through Lower before EndsWith compares them, so
// "App.8ZProject" matches.
constexpr const char* kProjectExtension = ".8zproject";
constexpr const char* kProjectFolderName = "Project";

std::string Lower(std::string inText)
{
    // Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for the
    // negative values that a signed char gives for bytes above 127.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return char(std::tolower(inChar)); });
    return inText;
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    // The size test must come first: with a text shorter than the ending, the unsigned subtraction
    // would wrap and compare would throw.
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// Looks at the folder's own entries only, not below them. A folder that is missing or cannot be
// read yields an end iterator, hence false, not an exception.
bool HoldsProjectFile(const fs::path& inFolder)
{
    std::error_code ec;
    for (fs::directory_iterator it(inFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && EndsWith(Lower(it->path().filename().string()), kProjectExtension))
            return true;
    return false;
}

// The archive's project prefix as its reader finds it: the folder (at the
// top, or one folder of the top) of the first project file.
bool FindArchivePrefix(zip_t* inZip, std::string& outPrefix)
{
    const zip_int64_t count = zip_get_num_entries(inZip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(inZip, zip_uint64_t(i), 0);
        const std::string name = raw != nullptr ? raw : "";
        if (name.empty() || name.back() == '/' || !EndsWith(Lower(name), kProjectExtension))
            continue;
        // At most one slash may occur: "App.8zProject" gives the prefix "",
        // "Project/App.8zProject" gives "Project/", and "a/b/App.8zProject" is passed over.
        // Archive order decides between several candidates, and outPrefix is left alone when none
        // fits.
        const size_t slash = name.find('/');
        if (slash != std::string::npos && name.find('/', slash + 1) != std::string::npos)
            continue;
        outPrefix = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
        return true;
    }
    return false;
}

// Whether an archive's entry is a file of its project folder that a packed
// project holds; folder entries are never kept (the files make them).
bool KeepsArchiveEntry(const std::string& inName, const std::string& inPrefix)
{
    if (inName.empty() || inName.back() == '/' || inName.compare(0, inPrefix.size(), inPrefix) != 0)
        return false;
    // The prefix is cut off so that archive entries meet the same rule as files on disk:
    // "Project/Data/x" is judged as "Data/x". With an empty prefix the whole archive counts as the
    // project.
    return projpack_IsProjectEntry(inName.substr(inPrefix.size()));
}

// An archive being written: through "<target>.part", renamed at the end.
class PackWriter {
public:
    explicit PackWriter(const fs::path& inTarget) : fTarget(inTarget), fTemporary(inTarget.string() + ".part")
    {
        int code = 0;
        // ZIP_TRUNCATE ignores the content of a ".part" left by an earlier run. On failure fZip
        // stays null, so IsOpen has to be asked before Add or Finish.
        fZip = zip_open(fTemporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    }
    // Covers each way out that did not complete Finish: pending entries are dropped unwritten, the
    // ".part" is removed and the target keeps its former content. The body runs before fContents
    // is destroyed, so the buffers outlive the archive that points to them.
    ~PackWriter()
    {
        if (fZip != nullptr)
            zip_discard(fZip);
        std::error_code ec;
        if (!fDone)
            fs::remove(fTemporary, ec);
    }
    // A copy would discard the same zip handle and remove the same temporary file a second time.
    PackWriter(const PackWriter&) = delete;
    PackWriter& operator=(const PackWriter&) = delete;

    bool IsOpen() const { return fZip != nullptr; }

    // The bytes stay in memory until the archive is written.
    bool Add(const std::string& inName, std::string inBytes)
    {
        fContents.push_back(std::move(inBytes));
        const std::string& bytes = fContents.back();
        // The last argument 0 leaves the buffer's ownership here: libzip only keeps the pointer
        // and reads through it in zip_close. The string must therefore be in fContents before the
        // source is made.
        zip_source_t* source = zip_source_buffer(fZip, bytes.data(), bytes.size(), 0);
        // Once added, the source belongs to the archive; only when adding fails must it be freed
        // here. A name already present is an error, since ZIP_FL_OVERWRITE is not given.
        const zip_int64_t index = source != nullptr ? zip_file_add(fZip, inName.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source != nullptr)
                zip_source_free(source);
            return false;
        }
        // One date for every entry (1980-01-01): the same project gives the
        // same archive.
        return zip_set_file_compression(fZip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0 &&
               zip_file_set_dostime(fZip, zip_uint64_t(index), 0, (1 << 5) | 1, 0) == 0;
    }

    bool Finish(std::string& outError)
    {
        // Compression and writing happen here, so a full disk shows up now and not in Add. After a
        // failed close the handle is still owned, and the destructor discards it.
        const int closed = zip_close(fZip);
        if (closed != 0) {
            outError = "cannot write \"" + fTarget.string() + "\"";
            return false;
        }
        // A successful zip_close has freed the handle; clearing it keeps the destructor from
        // discarding it again, even if the rename below fails.
        fZip = nullptr;
        std::error_code ec;
        fs::rename(fTemporary, fTarget, ec);
        if (ec) {
            outError = "cannot write \"" + fTarget.string() + "\": " + ec.message();
            return false;
        }
        // Set only after the rename, so a failed rename still gets its ".part" removed.
        fDone = true;
        return true;
    }

private:
    fs::path fTarget;
    std::string fTemporary;
    zip_t* fZip = nullptr;
    std::deque<std::string> fContents;   // their addresses stay put while entries are added
    bool fDone = false;
};

}   // namespace

// The folder itself wins over its "Project" subfolder. outPrefix is what entry names start with:
// empty when inFolder is the project folder, "Project/" when it is the package around it.
// FindArchivePrefix recognises both layouts. On false the outputs are unchanged.
bool projpack_FindProjectFolder(const fs::path& inFolder, fs::path& outProject, std::string& outPrefix)
{
    std::error_code ec;
    if (HoldsProjectFile(inFolder)) {
        outProject = inFolder;
        outPrefix.clear();
        return true;
    }
    const fs::path project = inFolder / kProjectFolderName;
    if (fs::is_directory(project, ec) && HoldsProjectFile(project)) {
        outProject = project;
        outPrefix = std::string(kProjectFolderName) + "/";
        return true;
    }
    return false;
}

bool projpack_IsProjectEntry(const std::string& inRelative)
{
    if (inRelative.empty())
        return false;
    // What a run writes beside the project, should a project file's
    // properties have moved it into the project folder: the data, logs,
    // backups and caches, the user preferences.
    const std::string top = inRelative.substr(0, inRelative.find('/'));
    // The size test demands something after the folder name: "Data/x" is refused, while a plain
    // file called "Data" is kept. The comparison is case-sensitive and concerns the top level
    // only, so "Forms/Data/x" passes.
    for (const char* folder : {"Data", "Logs", "Backup", "Backups", "Cache"})
        if (top == folder && top.size() < inRelative.size())
            return false;
    if (top.rfind("userPreferences.", 0) == 0)
        return false;
    // Data files with their journals (SQLite's too), the engine's journal
    // of data operations, backup archives and their journals.
    const std::string name = Lower(inRelative.substr(inRelative.rfind('/') + 1));
    // Unlike the folder names above, these endings count at every depth and in any case:
    // "Sub/App.8ZD" is refused.
    for (const char* end : {".8zd", "-wal", "-shm", "-journal", ".journal", ".8bk", ".8bl"})
        if (EndsWith(name, end))
            return false;
    // Catches names where more text follows the data file's extension, such as "app.8zd-old",
    // which no ending above matches.
    return name.find(".8zd-") == std::string::npos;
}

bool projpack_ListProjectFiles(const fs::path& inProject, std::vector<std::string>& outFiles, std::string& outError)
{
    outFiles.clear();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(inProject, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // generic_string gives "/" as separator on every platform, as projpack_IsProjectEntry and
        // zip entry names expect.
        const std::string relative = fs::relative(it->path(), inProject, ec).generic_string();
        if (!ec && projpack_IsProjectEntry(relative))
            outFiles.push_back(relative);
    }
    if (ec) {
        outError = "cannot list \"" + inProject.string() + "\": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting, together with the fixed entry date, makes the
    // archive repeatable.
    std::sort(outFiles.begin(), outFiles.end());
    return true;
}

bool projpack_PackFolder(const fs::path& inFolder, const fs::path& inArchive, std::string& outError)
{
    std::error_code ec;
    if (!fs::is_directory(inFolder, ec)) {
        outError = "\"" + inFolder.string() + "\" is not a folder";
        return false;
    }
    fs::path project;
    std::string prefix;
    if (!projpack_FindProjectFolder(inFolder, project, prefix)) {
        outError = "\"" + inFolder.string() + "\" holds no project file (nor does its \"Project\" folder)";
        return false;
    }
    std::vector<std::string> files;
    if (!projpack_ListProjectFiles(project, files, outError))
        return false;
    // From here on, each early return leaves the cleanup to the writer's destructor.
    PackWriter writer(inArchive);
    if (!writer.IsOpen()) {
        outError = "cannot create \"" + inArchive.string() + ".part\"";
        return false;
    }
    for (const std::string& relative : files) {
        std::ifstream in(project / relative, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened has its fail bit set without the end bit, so packing stops
        // instead of storing an empty entry.
        if (!in.good() && !in.eof()) {
            outError = "cannot read \"" + (project / relative).string() + "\"";
            return false;
        }
        if (!writer.Add(prefix + relative, std::move(bytes))) {
            outError = "cannot write \"" + inArchive.string() + "\"";
            return false;
        }
    }
    return writer.Finish(outError);
}

bool projpack_HoldsOnlyProject(const fs::path& inArchive)
{
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr)
        return false;
    std::string prefix;
    // An archive without a project file starts as false and skips the loop; otherwise the first
    // foreign entry ends it.
    bool only = FindArchivePrefix(zip, prefix);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; only && i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), 0);
        const std::string name = raw != nullptr ? raw : "";
        // Folder entries under the prefix are tolerated although KeepsArchiveEntry refuses them.
        // With the prefix "Project/", "Project/Forms/" passes, while "Project/Data/x" and
        // "Settings/a" make the answer false.
        only = (!name.empty() && name.back() == '/' && name.compare(0, prefix.size(), prefix) == 0) ||
               KeepsArchiveEntry(name, prefix);
    }
    zip_discard(zip);
    return only;
}

bool projpack_Repack(const fs::path& inArchive, const fs::path& inTarget, std::string& outError)
{
    int code = 0;
    zip_t* zip = zip_open(inArchive.c_str(), ZIP_RDONLY, &code);
    if (zip == nullptr) {
        outError = "cannot read \"" + inArchive.string() + "\"";
        return false;
    }
    std::string prefix;
    // A failure is carried in ok rather than returned, so that the one zip_discard below closes
    // the source on every path.
    bool ok = FindArchivePrefix(zip, prefix);
    if (!ok)
        outError = "\"" + inArchive.string() + "\" holds no project file";
    PackWriter writer(inTarget);
    if (ok && !writer.IsOpen()) {
        outError = "cannot create \"" + inTarget.string() + ".part\"";
        ok = false;
    }
    std::vector<std::pair<std::string, zip_uint64_t>> kept;
    const zip_int64_t count = ok ? zip_get_num_entries(zip, 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), 0);
        const std::string name = raw != nullptr ? raw : "";
        if (KeepsArchiveEntry(name, prefix))
            kept.emplace_back(name, zip_uint64_t(i));
    }
    // Names sort first, and since they share one prefix the order equals that of
    // projpack_PackFolder. The index travels along because entries are opened by it.
    std::sort(kept.begin(), kept.end());
    for (const auto& [name, index] : kept) {
        zip_stat_t info;
        // The buffer is sized from info.size, which means something only when libzip flags it as
        // valid.
        zip_file_t* entry = zip_stat_index(zip, index, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0
                                ? zip_fopen_index(zip, index, 0)
                                : nullptr;
        std::string bytes(entry != nullptr ? size_t(info.size) : 0, '\0');
        // Anything but the full count, including the -1 of an error, fails the repack; an empty
        // entry reads 0 of 0 and is kept.
        const bool read = entry != nullptr && zip_fread(entry, bytes.data(), info.size) == zip_int64_t(info.size);
        if (entry != nullptr)
            zip_fclose(entry);
        if (!read || !writer.Add(name, std::move(bytes))) {
            outError = "cannot repack \"" + inArchive.string() + "\" (entry \"" + name + "\")";
            ok = false;
            break;
        }
    }
    // The source is closed before Finish renames over the target. Its bytes are already copied
    // into the writer, so inTarget may name the same file as inArchive.
    zip_discard(zip);
    return ok && writer.Finish(outError);
}

}   // namespace ovak
