#include "compiler/runtime/VCompiledCodeOpening.h"

#include <fstream>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "app/project/V8ZProject.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "database/V8ZDatabase.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VLog.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

void cco_Log(const std::string& inLine, const std::string& inDatabase, const std::string& inBlock)
{
    ILogger* logger = GetApplicationLogger();
    if (logger == nullptr || !logger->ShouldLog(kLOG_WARNING))
        return;
    VLogEntry entry(kLOG_WARNING, FourCC("8zcm"), VString(inLine.c_str()));
    entry.AddValue("database", VString(inDatabase.c_str()));
    if (!inBlock.empty())
        entry.AddValue("block", VString(inBlock.c_str()));
    logger->Log(entry);
}

// A file's bytes, refused (outTooBig) above the sources' limit.
bool cco_ReadFile(const VFile& inFile, std::vector<uint8_t>& outBytes, bool& outTooBig)
{
    std::ifstream in(inFile.GetPath().GetPath().ToStdString(), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    if (uint64_t(size) > ICompiledBlockSource::kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    outBytes.resize(size_t(size));
    in.seekg(0);
    return size == 0 || bool(in.read(reinterpret_cast<char*>(outBytes.data()), size));
}

}   // namespace

bool VCompiledBlockSource_database::ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes,
                                              bool& outTooBig) const
{
    outTooBig = false;
    outBytes.clear();
    if (fDatabase == nullptr)
        return false;
    if (V8ZProject* project = fDatabase->GetProject()) {
        VRefPtr<VFile> file = AdoptRef(project->RetainCompiledCodeFile(OsType(inKind), inNumber, eCheckExists));
        return file != nullptr && cco_ReadFile(*file, outBytes, outTooBig);
    }
    CPseudoResContainer* container = fDatabase->GetFirstResourceContainer();
    if (container == nullptr)
        return false;
    StErrorSilence silent;
    const int32_t size = container->GetResSize(inKind, inNumber);
    if (size > 0 && uint64_t(size) > kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    VBlobWithPtr blob;
    if (container->GetResBlob(inKind, inNumber, false, blob, nullptr) != 0)
        return false;
    if (blob.GetSize() > kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(blob.GetDataPtr());
    outBytes.assign(data, data + blob.GetSize());
    return true;
}

VCompiledCodeOpening CheckCompiledCodeForOpening(const ICompiledBlockSource& inSource, bool inUpToDate,
                                                 const std::string& inDatabaseName)
{
    VCompiledCodeOpening result;
    const std::string header = VCompiledCodeRefusal{z8c_block::kTablesKind, 0, 0, {}}.BlockName();
    std::vector<uint8_t> probe;
    bool tooBig = false;
    if (!inSource.ReadBlock(z8c_block::kTablesKind, z8c_block::kTable_Header, probe, tooBig) && !tooBig) {
        result.fVerdict = ECompiledCodeVerdict::kAbsent;
        result.fLogLine = "Database " + inDatabaseName + " has no compiled code (block \"" + header +
                          "\" is missing): it opens interpreted.";
        cco_Log(result.fLogLine, inDatabaseName, header);
        return result;
    }
    if (!inUpToDate) {
        result.fVerdict = ECompiledCodeVerdict::kStale;
        result.fLogLine = "The compiled code of database " + inDatabaseName + " is stale (block \"" + header +
                          "\" is older than its methods): it opens interpreted.";
        cco_Log(result.fLogLine, inDatabaseName, header);
        return result;
    }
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

VCompiledCodeOpening CheckCompiledCodeForOpening(V8ZDatabase& inDatabase)
{
    // The stamps recorded at the end of a compile: editing a method removes
    // them, so the code no longer counts as the methods' own.
    bool upToDate = false;
    VDBMethodRepository* repository = inDatabase.GetRepository();
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        upToDate = files->ContainsValidCompiledCode(1);
    else if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        upToDate = resources->ContainsValidCompiledCode(1);
    VString name;
    inDatabase.GetName(name, true);
    VCompiledBlockSource_database source(&inDatabase);
    return CheckCompiledCodeForOpening(source, upToDate, name.ToStdString());
}

}   // namespace ovak
