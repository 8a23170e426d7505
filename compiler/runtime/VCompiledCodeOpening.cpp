/*
 * Decides whether a database's compiled code can be used, and loads it when it can. The database
 * overload of CheckCompiledCodeForOpening first settles whether the code still matches its
 * methods, then hands that answer and a block source to the other overload, which probes the
 * header block, reports absent or stale code, and otherwise loads the image. For a project the
 * match rests on a hash of the source files compared with the number kept in sources.stamp, so
 * that number must have been written from the same sources the code was compiled from. Outcomes
 * other than a loaded image carry a log line.
 */
#include "compiler/runtime/detail/VCompiledCodeOpening.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "project/V8ZProject.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VLog.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

void cco_Log(const std::string& inLine, const std::string& inDatabase, const std::string& inBlock)
{
    LogCompiledCodeOpening(inLine, inDatabase, inBlock, kLOG_WARNING);
}

// A file's bytes, refused (outTooBig) above the sources' limit.
bool cco_ReadFile(const VFile& inFile, std::vector<uint8_t>& outBytes, bool& outTooBig)
{
    // Opened at the end, so that tellg gives the size before anything is read.
    std::ifstream in(inFile.GetPath().GetPath().ToStdString(), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    // The cast to unsigned is sound only because a negative size has already returned.
    if (uint64_t(size) > ICompiledBlockSource::kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    outBytes.resize(size_t(size));
    in.seekg(0);
    // An empty file counts as read, with no bytes; whether empty content is acceptable is left to
    // the caller.
    return size == 0 || bool(in.read(reinterpret_cast<char*>(outBytes.data()), size));
}

// The file beside the compiled code that holds its source stamp.
VFile* cco_RetainStampFile(V8ZProject* inProject)
{
    VRefPtr<VFolder> folder = AdoptRef(inProject->RetainCompiledCodeFolder(eCheckNone));
    // The caller owns the returned object and must adopt it, as both stamp functions do.
    return folder ? new VFile(*folder, VString("sources.stamp")) : nullptr;
}

}   // namespace

void LogCompiledCodeOpening(const std::string& inLine, const std::string& inDatabase, const std::string& inBlock,
                            int32_t inLevel)
{
    ILogger* logger = GetApplicationLogger();
    // The level is tested first, so a filtered line costs no entry.
    if (logger == nullptr || !logger->ShouldLog(inLevel))
        return;
    VLogEntry entry(inLevel, FourCC("8zcm"), VString(inLine.c_str()));
    entry.AddValue("database", VString(inDatabase.c_str()));
    if (!inBlock.empty())
        entry.AddValue("block", VString(inBlock.c_str()));
    logger->Log(entry);
}

// Returns 0 when there is no project or sources folder to hash. The result depends on relative
// paths, sizes and contents, so moving the whole project keeps it while renaming one method file
// changes it.
uint64_t CompiledCodeSourceStamp(V8ZProject* inProject)
{
    namespace fs = std::filesystem;
    VRefPtr<VFolder> methods = inProject != nullptr ? AdoptRef(inProject->RetainMethodsFolder(eCheckNone)) : nullptr;
    if (methods == nullptr)
        return 0;
    VFilePath sources;
    // The walk starts from the parent of the methods folder, so .8zm files in its sibling folders
    // count too.
    if (!methods->GetPath().GetParent(sources))
        return 0;
    uint64_t stamp = 1469598103934665603ull;
    // The xor followed by the multiplication makes the result depend on byte order. Changing
    // either constant, or what is folded, makes the stamps already recorded mismatch, and their
    // code is then reported stale.
    auto fold = [&stamp](unsigned char inByte) {
        stamp ^= inByte;
        stamp *= 1099511628211ull;
    };
    std::error_code error;
    const fs::path root(sources.GetPath().ToStdString());
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == ".8zm")
            files.push_back(it->path().lexically_relative(root).string());
    }
    // Directory iteration has no guaranteed order; without the sort the same files could give
    // different stamps.
    std::sort(files.begin(), files.end());
    // The files' contents, not their times: packing a project and opening
    // it unpacked gives its files new times but keeps its code current.
    std::vector<char> bytes;
    for (const std::string& path : files) {
        for (unsigned char c : path)
            fold(c);
        // The zero byte ends the path, so its last characters cannot be mistaken for the data that
        // follows.
        fold(0);
        std::ifstream in(root / path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
        // The size goes in as eight bytes, lowest first: 258 folds 2, 1, then six zeros. A file
        // that cannot be opened has size -1 and folds eight 0xFF bytes, which keeps it distinct
        // from an empty file's eight zeros.
        for (int shift = 0; shift < 64; shift += 8)
            fold(uint8_t(uint64_t(size) >> shift));
        if (size <= 0)
            continue;
        bytes.resize(size_t(size));
        in.seekg(0);
        // After a failed read the buffer is zeroed, so the stamp does not depend on how many bytes
        // happened to arrive.
        if (!in.read(bytes.data(), size))
            bytes.assign(bytes.size(), 0);
        for (char c : bytes)
            fold(uint8_t(c));
    }
    return stamp;
}

bool WriteCompiledCodeSourceStamp(V8ZProject* inProject, uint64_t inStamp)
{
    if (inProject == nullptr)
        return false;
    VRefPtr<VFile> file = AdoptRef(cco_RetainStampFile(inProject));
    if (!file)
        return false;
    std::ofstream out(file->GetPath().GetPath().ToStdString(), std::ios::binary | std::ios::trunc);
    // Written as decimal text, which the formatted read in ReadCompiledCodeSourceStamp parses
    // back.
    out << inStamp << "\n";
    // Flushing here brings a failed write into the return value; the destructor's own flush could
    // not report it.
    return bool(out.flush());
}

bool ReadCompiledCodeSourceStamp(V8ZProject* inProject, uint64_t& outStamp)
{
    outStamp = 0;
    if (inProject == nullptr)
        return false;
    VRefPtr<VFile> file = AdoptRef(cco_RetainStampFile(inProject));
    if (!file)
        return false;
    std::ifstream in(file->GetPath().GetPath().ToStdString(), std::ios::binary);
    // A missing or unparsable file makes the extraction fail, so the caller gets false.
    return bool(in >> outStamp);
}

bool VCompiledBlockSource_database::ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes,
                                              bool& outTooBig) const
{
    outTooBig = false;
    outBytes.clear();
    if (fDatabase == nullptr)
        return false;
    // A project is read from its files only: a block missing there is not looked up in the
    // resources.
    if (V8ZProject* project = fDatabase->GetProject()) {
        VRefPtr<VFile> file = AdoptRef(project->RetainCompiledCodeFile(OsType(inKind), inNumber, eCheckExists));
        return file != nullptr && cco_ReadFile(*file, outBytes, outTooBig);
    }
    CPseudoResContainer* container = fDatabase->GetFirstResourceContainer();
    if (container == nullptr)
        return false;
    StErrorSilence silent;
    const int32_t size = container->GetResSize(inKind, inNumber);
    // Refuses an oversized block before loading it. A size of zero or less is not decisive here;
    // GetResBlob settles whether the block can be had.
    if (size > 0 && uint64_t(size) > kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    VBlobWithPtr blob;
    if (container->GetResBlob(inKind, inNumber, false, blob, nullptr) != 0)
        return false;
    // The limit is checked again on the bytes really loaded, since the earlier size may not have
    // been positive.
    if (blob.GetSize() > kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    outBytes.assign(data, data + blob.GetSize());
    return true;
}

VCompiledCodeOpening CheckCompiledCodeForOpening(const ICompiledBlockSource& inSource, bool inUpToDate,
                                                 const std::string& inDatabaseName, bool inLogAbsence)
{
    VCompiledCodeOpening result;
    // This refusal is built only to get the header's name in the same form as real refusals use.
    const std::string header = VCompiledCodeRefusal{z8c_block::kTablesKind, 0, 0, {}}.BlockName();
    std::vector<uint8_t> probe;
    bool tooBig = false;
    // An oversized header is present, not absent, so it goes on to the later checks.
    if (!inSource.ReadBlock(z8c_block::kTablesKind, z8c_block::kTable_Header, probe, tooBig) && !tooBig) {
        result.fVerdict = ECompiledCodeVerdict::kAbsent;
        result.fLogLine = "Database " + inDatabaseName + " has no compiled code (block \"" + header +
                          "\" is missing): it opens interpreted.";
        // The flag silences absent and stale code only; a refusal further down is logged
        // regardless.
        if (inLogAbsence)
            cco_Log(result.fLogLine, inDatabaseName, header);
        return result;
    }
    if (!inUpToDate) {
        result.fVerdict = ECompiledCodeVerdict::kStale;
        result.fLogLine = "The compiled code of database " + inDatabaseName + " is stale (block \"" + header +
                          "\" is older than its methods): it opens interpreted.";
        if (inLogAbsence)
            cco_Log(result.fLogLine, inDatabaseName, header);
        return result;
    }
    // On failure Load describes the offending block in fRefusal, from which the log line is built.
    result.fImage = VCompiledCodeImage::Load(inSource, result.fRefusal);
    if (result.fImage)
        return result;
    const std::string block = result.fRefusal.BlockName();
    result.fVerdict = ECompiledCodeVerdict::kRefused;
    result.fLogLine = "The compiled code of database " + inDatabaseName + " is refused: block \"" + block +
                      "\": " + result.fRefusal.fReason;
    if (result.fRefusal.fLinkError != 0)
        result.fLogLine += " (error " + std::to_string(result.fRefusal.fLinkError) + ")";
    result.fLogLine += "; it opens interpreted.";
    cco_Log(result.fLogLine, inDatabaseName, block);
    return result;
}

VCompiledCodeOpening CheckCompiledCodeForOpening(V8ZDatabase& inDatabase, bool inLogAbsence)
{
    // The stamps recorded at the end of a compile: editing a method removes
    // them, so the code no longer counts as the methods' own.
    bool upToDate = false;
    VDBMethodRepository* repository = inDatabase.GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository)) {
        // A project's method files may change outside the product too: the
        // stamp recorded at the compile must still be theirs.
        uint64_t recorded = 0;
        // The order matters for cost: hashing every source file comes last, and only when the
        // first two tests pass.
        upToDate = files->ContainsValidCompiledCode(1) &&
                   ReadCompiledCodeSourceStamp(inDatabase.GetProject(), recorded) &&
                   recorded == CompiledCodeSourceStamp(inDatabase.GetProject());
    } else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        upToDate = resources->ContainsValidCompiledCode(1);
    VString name;
    inDatabase.GetName(name, true);
    VCompiledBlockSource_database source(&inDatabase);
    return CheckCompiledCodeForOpening(source, upToDate, name.ToStdString(), inLogAbsence);
}

}   // namespace ovak
