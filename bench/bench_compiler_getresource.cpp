// bench-libs: compiler forms coreruntime opening methods interpreter language values database platform_mac platform_core platform_ipc toolbox GTest::gtest
// The compiler asking for the code of a project's methods: a project of
// 5,000 methods (written by the benchmark into a temporary folder) opened
// as a library, our own compiler library loaded from a Components folder
// of a temporary application root, and GetResource("CC8Z") for every
// method (the tokens, object syntax preprocessed, packed in Unicode into a
// block of the library's making), against V8ZTokens::Pack of the same
// tokens measured in the same run (goal: within 1.3×). The methods are
// enumerated first, as a compile starts; one pass before the timing reads
// every method once ("first_ms": the files read, tokenized and parsed); the
// timed passes then ask for methods unchanged since, as a compile after the
// first does, which the code kept from the first pass answers. The method
// files are tokenized in the language's English names, as the
// application's start-up sets them, so that their commands parse ("errors":
// the syntax errors one pass over the methods finds, 0).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "project/V8ZProductFolders.h"
#include "compiler/ACompiler.h"
#include "compiler/VCompilerLibrary.h"
#include "compiler/sdk/Z8CInterface.h"
#include "database/VMethodList.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository.h"
#include "methods/VFileMethodRepository.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VMemoryBuffer.h"

using benchtiming::Clock;
using benchtiming::Seconds;
namespace fs = std::filesystem;

namespace {

// The blocks of our own library: the size in the 8 bytes before the data,
// both parts allocated with malloc (compiler/z8c/Z8CLibrary.cpp).
size_t LibraryHandleSize(Z8CHandle inHandle)
{
    int64_t size = 0;
    std::memcpy(&size, *inHandle - sizeof(int64_t), sizeof size);
    return size_t(size);
}
void DisposeLibraryHandle(Z8CHandle inHandle)
{
    std::free(*inHandle - sizeof(int64_t));
    std::free(inHandle);
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// A method of ordinary statements: declarations, a loop, a condition,
// commands, a call of the method before it.
std::string MethodText(int inNumber)
{
    std::string text = "Declare longint($i;$n)\nDeclare text($t)\n$n:=0\n";
    text += "For ($i;1;" + std::to_string(inNumber % 50 + 1) + ")\n\t$n:=$n+($i*2)\nEnd for\n";
    text += "$t:=\"Method " + std::to_string(inNumber) + ": \"+Value to text($n)\n";
    text += "If ($n>100)\n\tvTotal:=vTotal+$n\nElse\n\tvTotal:=vTotal-1\nEnd if\n";
    if (inNumber > 1)
        text += "M" + std::to_string(inNumber - 1) + "\n";
    text += "$0:=Length of a text($t)\n";
    return text;
}

void BM_CompilerGetResource(benchmark::State& ioState)
{
    const int count = benchtiming::Quick() ? 500 : 5000;
    const fs::path root = fs::temp_directory_path() / ("bench_getresource_" + std::to_string(::getpid()));
    fs::remove_all(root);
    WriteText(root / "app/bin/8z", "");
    fs::create_directories(root / "app/Components/8Z Compiler.bundle/Resources/en.lproj");
    fs::copy_file(OVAK_COMPILER_LIBRARY, root / "app/Components/8Z Compiler.bundle/8Z Compiler.so");
    ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((root / "app/bin/8z").c_str())));
    ovak::compiler_ForgetLibrary();
    // The language's commands, as the application has them running.
    interp_test::Harness harness;
    ovak::VLegacyLanguage* savedLanguage = ovak::VLegacyLanguage::GetCurrent();
    ovak::VLegacyLanguage::SetCurrent(interp_test::EnglishLanguage());
    ovak::VFileMethodRepository::SetTokenizeLanguage(interp_test::EnglishLanguage());
    auto restoreLanguage = [savedLanguage]() {
        ovak::VFileMethodRepository::SetTokenizeLanguage(nullptr);
        ovak::VLegacyLanguage::SetCurrent(savedLanguage);
    };
    const fs::path project = root / "Bench/Project";
    WriteText(project / "Bench.8ZProject", "{}");
    for (int m = 1; m <= count; ++m)
        WriteText(project / "Sources/Methods" / ("M" + std::to_string(m) + ".8zm"), MethodText(m));

    ovak::V8ZDatabase* database = ovak::V8ZDatabase_Library::Open(
        ovak::VFile(ovak::VFilePath(ovak::VString((project / "Bench.8ZProject").c_str()))), true);
    ACompiler* compiler = database != nullptr ? ACompiler::Create(database) : nullptr;
    if (compiler == nullptr || compiler->GetCallbacks() == nullptr) {
        ioState.SkipWithError("no database or compiler library");
        if (compiler != nullptr)
            compiler->Release();
        if (database != nullptr)
            database->Release();
        restoreLanguage();
        fs::remove_all(root);
        return;
    }
    std::vector<int32_t> ids;
    for (ovak::VMethodListIterator it(database->GetProjectMethodList()); it.GetCurrent() != nullptr; it._Next())
        ids.push_back(it.GetCurrent()->GetID());
    I8ZCto8Z* callbacks = compiler->GetCallbacks();
    // The enumeration a compile starts with: it gives each method its
    // descriptor, which preprocessing names the method by.
    (void)callbacks->GetProjectMethods();
    auto askAll = [&]() {
        size_t bytes = 0;
        for (int32_t id : ids) {
            Z8CHandle handle = callbacks->GetResource(ovak::FourCC("CC8Z"), id);
            if (handle != nullptr) {
                bytes += LibraryHandleSize(handle);
                DisposeLibraryHandle(handle);
            }
        }
        return bytes;
    };
    auto start = Clock::now();
    const size_t firstBytes = askAll();
    const double first = Seconds(start);
    const size_t errors = compiler->GetErrorList().GetAllErrors().size();

    // The anchor's tokens, retained outside its timing.
    auto* repository = dynamic_cast<ovak::V8ZRepository_file*>(database->GetRepository());
    std::vector<ovak::VRefPtr<V8ZTokens>> tokens;
    for (int32_t id : ids) {
        int16_t error = 0;
        V8ZTokens* method = repository != nullptr ? repository->RetainTokensByID(id, &error) : nullptr;
        tokens.push_back(ovak::AdoptRef(method));
    }
    size_t packedBytes = 0;
    // Both sides summed over the iterations, which alternate them: the
    // ratio of the sums moves less with the machine's load than one
    // iteration's does.
    double oursTotal = 0;
    double anchorTotal = 0;
    for (auto _ : ioState) {
        start = Clock::now();
        const size_t bytes = askAll();
        const double ours = Seconds(start);
        benchmark::DoNotOptimize(bytes);

        start = Clock::now();
        packedBytes = 0;
        for (const auto& method : tokens) {
            ovak::VMemoryBuffer<> packed;
            if (method != nullptr && method->Pack(packed, true, false))
                packedBytes += packed.GetDataSize();
        }
        const double anchor = Seconds(start);
        ioState.SetIterationTime(ours);
        oursTotal += ours;
        anchorTotal += anchor;
    }
    const double iterations = double(ioState.iterations());
    ioState.counters["ratio"] = anchorTotal > 0 ? oursTotal / anchorTotal : 0;
    ioState.counters["anchor_ms"] = iterations > 0 ? anchorTotal * 1e3 / iterations : 0;
    ioState.counters["first_ms"] = first * 1e3;
    ioState.counters["methods"] = double(ids.size());
    ioState.counters["bytes"] = double(firstBytes);
    ioState.counters["packed_bytes"] = double(packedBytes);
    ioState.counters["errors"] = double(errors);
    compiler->Release();
    database->Release();
    ovak::compiler_ForgetLibrary();
    ovak::SetExecutablePathForTesting(ovak::VFilePath());
    restoreLanguage();
    fs::remove_all(root);
}
BENCHMARK(BM_CompilerGetResource)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}   // namespace
