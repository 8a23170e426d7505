// A test's own application root with the scripted compiler library in its
// "Components/8Z Compiler.bundle" and a small project beside it, removed
// at the end; the library's calls are read back from its "calls.json".
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InterpreterHarness.h"
#include "project/V8ZProductFolders.h"
#include "compiler/VCompileCommands.h"
#include "compiler/VCompilerLibrary.h"
#include "forms/runtime/detail/VCompilerFormInfo.h"
#include "forms/records/VFormInfo.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VFilePath.h"

namespace compiler_test {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

inline std::string ReadText(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

class CompilerBundle {
public:
    explicit CompilerBundle(const char* inName)
    {
        static std::atomic<int> sCount{0};
        ovak::compiler_InstallCommands();
        ovak::forms_InstallCompilerServices();
        ovak::InstallFormInfoProcs();
        // Method files are read and written in the language's English names,
        // as the application's start-up makes them.
        fSavedLanguage = ovak::VLegacyLanguage::GetCurrent();
        ovak::VLegacyLanguage::SetCurrent(interp_test::EnglishLanguage());
        // Its keywords need a localization the tests do not have; the
        // command names, which method files are written in, load anyway.
        static const bool sEnglish = ovak::VLegacyLanguage::sInstance.InitEnglishUS(nullptr);
        (void)sEnglish;
        fRoot = fs::temp_directory_path() /
                (std::string(inName) + "_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
        fs::remove_all(fRoot);
        WriteText(fRoot / "app/bin/8z", "");
        ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString((fRoot / "app/bin/8z").string())));
        ovak::compiler_ForgetLibrary();
        fBundle = fRoot / "app/Components/8Z Compiler.bundle";
        fs::create_directories(fBundle);
        fs::copy_file(fs::path(OVAK_FAKE_COMPILER_DIR) / "8Z Compiler.so", fBundle / "8Z Compiler.so");
        fProject = fRoot / "Typed/Project";
        WriteText(fProject / "Typed.8ZProject", "{}");
        WriteText(fProject / "Sources/catalog.8ZCatalog",
                  "<base name=\"Typed\"><table name=\"Customer\" id=\"1\">"
                  "<field name=\"ID\" type=\"4\" id=\"1\"/><field name=\"Name\" type=\"10\" id=\"2\"/></table></base>");
    }
    ~CompilerBundle()
    {
        ovak::compiler_ForgetLibrary();
        ovak::SetExecutablePathForTesting(ovak::VFilePath());
        fs::remove_all(fRoot);
        ovak::VLegacyLanguage::SetCurrent(fSavedLanguage);
    }
    CompilerBundle(const CompilerBundle&) = delete;
    CompilerBundle& operator=(const CompilerBundle&) = delete;

    void Script(const json& inScript) const { WriteText(fBundle / "script.json", inScript.dump()); }
    json Calls() const { return json::parse(ReadText(fBundle / "calls.json")); }
    std::vector<json> CallsNamed(const std::string& inName) const
    {
        std::vector<json> found;
        for (const json& call : Calls())
            if (call["call"] == inName)
                found.push_back(call["args"]);
        return found;
    }
    fs::path ProjectFile() const { return fProject / "Typed.8ZProject"; }
    fs::path MethodFile(const std::string& inName) const { return fProject / "Sources/Methods" / (inName + ".8zm"); }

    fs::path fRoot;
    fs::path fBundle;
    fs::path fProject;
    ovak::VLegacyLanguage* fSavedLanguage = nullptr;
};

}   // namespace compiler_test
