// Whether a database opens with its compiled code: the blocks are read from
// the database (the files of its project's compiled-code folder, or the
// resources of a binary structure) and checked; code that is absent, stale
// (a method changed since it was compiled) or refused leaves the database
// interpreted, and one line of the application log says why, naming the
// block at fault.
// Thread rule: the opening thread's.
#pragma once

#include <memory>
#include <string>

#include "compiler/runtime/detail/VCompiledCodeImage.h"

namespace ovak {

class V8ZDatabase;
class V8ZProject;
class VString;

// The state of a project's method files: every ".8zm" file under its
// sources folder, by its path there, with its size and contents, folded
// into one number. A compile records it beside the code it writes;
// code whose record differs from the files' state is stale.
uint64_t CompiledCodeSourceStamp(V8ZProject* inProject);
[[nodiscard]] bool WriteCompiledCodeSourceStamp(V8ZProject* inProject, uint64_t inStamp);
[[nodiscard]] bool ReadCompiledCodeSourceStamp(V8ZProject* inProject, uint64_t& outStamp);

// The blocks of one database's compiled code.
class VCompiledBlockSource_database : public ICompiledBlockSource {
public:
    explicit VCompiledBlockSource_database(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}
    bool ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes, bool& outTooBig) const override;

private:
    V8ZDatabase* fDatabase;
};

// Why a database opens interpreted after all; kNone when its code loaded.
enum class ECompiledCodeVerdict { kNone, kAbsent, kStale, kRefused };

struct VCompiledCodeOpening {
    std::unique_ptr<VCompiledCodeImage> fImage;   // null: the database opens interpreted
    ECompiledCodeVerdict fVerdict = ECompiledCodeVerdict::kNone;
    VCompiledCodeRefusal fRefusal;   // for kRefused
    std::string fLogLine;            // the line logged (empty when the code loaded)
};

// The check of the compiled code from its blocks: inUpToDate is false when a
// method changed after the code was compiled. The log line is written to
// the application log (source "8zcm", a warning) when there is one.
// With inLogAbsence false, code that is absent or stale is not logged (the
// caller compiles it and logs what came of that).
VCompiledCodeOpening CheckCompiledCodeForOpening(const ICompiledBlockSource& inSource, bool inUpToDate,
                                                 const std::string& inDatabaseName, bool inLogAbsence = true);
// The same for a database: its blocks, its compiled-code stamps and name.
VCompiledCodeOpening CheckCompiledCodeForOpening(V8ZDatabase& inDatabase, bool inLogAbsence = true);
// One warning line of the application log about a database's compiled code
// (source "8zcm"), naming the database and, when given, the block.
void LogCompiledCodeOpening(const std::string& inLine, const std::string& inDatabase, const std::string& inBlock,
                            int32_t inLevel);

}   // namespace ovak
