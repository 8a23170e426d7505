// A project database's compiled code as its files hold it: the blocks are
// read from the compiled-code folder, the compile's record there decides
// whether the code is still the methods' own, and what cannot be used
// leaves the database interpreted with a log line naming the block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VLog.h"
#include "tests/compiler/support/CompiledBlocks.h"

namespace {

namespace fs = std::filesystem;
using namespace compiler_test;

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the bytes are written
    // out before anyone reads the file next. An existing file is replaced.
    std::ofstream(inPath, std::ios::binary) << inText;
}

// A missing file gives an empty string and no error, so a caller has to check the size before
// changing bytes.
std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CompiledCodeOfAProject : public ::testing::Test {
public:
    void SetUp() override
    {
        // The process number keeps parallel runs apart, and the count keeps the tests of one run
        // apart. The folder is removed first in case an earlier process with the same number left
        // one behind.
        static std::atomic<int> sCount{0};
        fRoot = fs::temp_directory_path() /
                ("compiled_project_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        fs::remove_all(fRoot);
        fProject = fRoot / "Lib/Project";
        WriteFile(fProject / "Lib.8ZProject", "{}");
        WriteFile(fProject / "Sources/catalog.8ZCatalog",
                  "<base name=\"Lib\"><table name=\"Customer\" id=\"1\"><field name=\"ID\" type=\"4\" "
                  "id=\"1\"/></table></base>");
        WriteFile(fProject / "Sources/Methods/Alpha.8zm", "$0:=1\n");
        // The blocks as a compile leaves them, and its record of them.
        ovak::VCompiledBlockSource_memory blocks;
        CompiledBlocks().Fill(blocks);
        // These nine blocks make a set that loads. Each file carries the name that refusals use
        // for its block, such as "IX64 -11" or "MX64 101".
        for (const auto& [kind, number] : std::vector<std::pair<uint32_t, int32_t>>{{z8c_block::kTablesKind, 0},
                                                                                    {z8c_block::kTablesKind, -1},
                                                                                    {z8c_block::kTablesKind, -2},
                                                                                    {z8c_block::kTablesKind, -5},
                                                                                    {z8c_block::kTablesKind, -6},
                                                                                    {z8c_block::kTablesKind, -7},
                                                                                    {z8c_block::kTablesKind, -11},
                                                                                    {z8c_block::kMethodKind, 101},
                                                                                    {z8c_block::kMethodKind, 102}}) {
            Bytes bytes;
            bool tooBig = false;
            ASSERT_TRUE(blocks.ReadBlock(kind, number, bytes, tooBig));
            const std::string name =
                std::string(kind == z8c_block::kTablesKind ? "IX64 " : "MX64 ") + std::to_string(number);
            WriteFile(Compiled() / name, std::string(bytes.begin(), bytes.end()));
        }
        WriteFile(Compiled() / "map.json", "{\"map\":[],\"arch64\":true}");
        // Has to come after the method file is written: the stamp is worked out from the method
        // files, and a method written later would make the code stale before a test has changed
        // anything.
        RecordSourceStamp();

        // The capture starts after the stamp is recorded, so lines logged while set-up opens the
        // library do not count against the tests that expect none.
        fLogger = ovak::AdoptRef(new ovak::VLogger());
        fLog = ovak::AdoptRef(new ovak::VCaptureLogOutput());
        fLogger->AddOutput(fLog.Get());
        sLogger = fLogger.Get();
        ovak::SetApplicationLoggerGetter([]() -> ovak::ILogger* { return sLogger; });
    }
    void TearDown() override
    {
        // The static pointer does not own the logger, so the getter and the pointer are cleared
        // here, before the fixture's members release it.
        ovak::SetApplicationLoggerGetter(nullptr);
        sLogger = nullptr;
        fs::remove_all(fRoot);
    }

    fs::path Compiled() const { return fProject / "DerivedData/CompiledCode"; }

    ovak::VRefPtr<ovak::V8ZDatabase_Library> OpenLibrary()
    {
        ovak::VFile file(ovak::VFilePath(ovak::VString((fProject / "Lib.8ZProject").c_str())));
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, true));
        EXPECT_TRUE(library);
        return library;
    }
    // What a compile records of the method files it compiled.
    void RecordSourceStamp()
    {
        auto library = OpenLibrary();
        ASSERT_TRUE(library);
        ASSERT_TRUE(ovak::WriteCompiledCodeSourceStamp(library->GetProject(),
                                                       ovak::CompiledCodeSourceStamp(library->GetProject())));
    }
    ovak::VCompiledCodeOpening Open()
    {
        // The library is held until the check has run and let go on return, so the tests look at
        // the image after this reference to the library is gone.
        auto library = OpenLibrary();
        if (!library)
            return {};
        return ovak::CheckCompiledCodeForOpening(*library);
    }

    static inline ovak::ILogger* sLogger = nullptr;
    fs::path fRoot;
    fs::path fProject;
    ovak::VRefPtr<ovak::VLogger> fLogger;
    ovak::VRefPtr<ovak::VCaptureLogOutput> fLog;
};

TEST_F(CompiledCodeOfAProject, ItsCompiledCodeLoadsFromTheCompiledCodeFolder)
{
    ovak::VCompiledCodeOpening opening = Open();
    ASSERT_TRUE(opening.fImage) << opening.fLogLine;
    EXPECT_EQ(opening.fImage->GetMethodNumbers(), (std::vector<int32_t>{101, 102}));
    EXPECT_EQ(opening.fImage->GetMethodByID(101)->fCodeSize, 6u);
    EXPECT_TRUE(fLog->GetLines().empty());
}

// Code that refers to routines past the runtime's table is refused at load:
// the database opens interpreted, and the log line names the header block.
TEST_F(CompiledCodeOfAProject, CodeCallingRoutinesThisRuntimeLacksOpensInterpreted)
{
    std::string header = ReadFile(Compiled() / "IX64 0");
    ASSERT_GE(header.size(), 4u);
    // The file's first byte is the low byte of the routine slot count, which goes from 72 to 80
    // while the bytes above it stay as they are. The method files are untouched, so the stamp
    // still matches and the verdict is kRefused, not kStale.
    header[0] = char(80);
    WriteFile(Compiled() / "IX64 0", header);
    ovak::VCompiledCodeOpening opening = Open();
    EXPECT_FALSE(opening.fImage);
    EXPECT_EQ(opening.fVerdict, ovak::ECompiledCodeVerdict::kRefused);
    const std::vector<std::string> lines = fLog->GetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"IX64 0\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("past the runtime's routine table"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("opens interpreted"), std::string::npos) << lines[0];
}

TEST_F(CompiledCodeOfAProject, CodeThatIsNotTheMethodsOwnOpensInterpreted)
{
    struct Case {
        const char* fWhat;
        std::function<void()> fChange;
        ovak::ECompiledCodeVerdict fVerdict;
        const char* fBlock;
    };
    // Each case keeps the change of the one before; the first one leaves
    // the record as the compile made it.
    const std::vector<Case> cases = {
        {"a method block cut short", [this] { fs::resize_file(Compiled() / "MX64 102", 5); },
         ovak::ECompiledCodeVerdict::kRefused, "MX64 102"},
        // A method file edited after the compile, in the product or not.
        {"a method changed since", [this] { WriteFile(fProject / "Sources/Methods/Alpha.8zm", "$0:=1+1\n"); },
         ovak::ECompiledCodeVerdict::kStale, "IX64 0"},
        // Saving a method in the product removes the compile's record.
        {"the compile's record removed", [this] { fs::remove(Compiled() / "map.json"); },
         ovak::ECompiledCodeVerdict::kStale, "IX64 0"},
        {"no compiled code", [this] { fs::remove_all(Compiled()); }, ovak::ECompiledCodeVerdict::kAbsent, "IX64 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        c.fChange();
        // Cleared after the change and before the opening, as the cases share the fixture's one
        // log and the check below wants exactly one line.
        fLog->Clear();
        ovak::VCompiledCodeOpening opening = Open();
        EXPECT_FALSE(opening.fImage);
        EXPECT_EQ(opening.fVerdict, c.fVerdict);
        const std::vector<std::string> lines = fLog->GetLines();
        ASSERT_EQ(lines.size(), 1u);
        // The quotes on both sides keep a block such as "IX64 0" from matching a longer name.
        EXPECT_NE(lines[0].find(std::string("\"") + c.fBlock + "\""), std::string::npos) << lines[0];
        // The first letter is left out so that the word matches with or without a capital, and the
        // closing space keeps a longer name beginning with Lib from matching.
        EXPECT_NE(lines[0].find("atabase Lib "), std::string::npos) << lines[0];
    }
}

}   // namespace
