// The compile command opens a database file named by a path as a library
// database (with the components its options name) and reports through its
// result and its errors array: a file that cannot be opened gives the one
// "Can't open database to compile." error; one that opens gives no error
// object, and false while no compiler library is there to compile it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "InterpreterHarness.h"
#include "compiler/VCompileCommands.h"

namespace fs = std::filesystem;
using interp_test::Harness;

namespace {

const char* const kCatalog = "<base name=\"Lib\">"
                             "<table name=\"Customer\" id=\"1\"><field name=\"ID\" type=\"4\" id=\"1\"/></table>"
                             "</base>";

class CompileCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ovak::compiler_InstallCommands();
        fRoot = fs::temp_directory_path() / ("compile_cmd_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        for (const char* name : {"Lib", "Part"}) {
            const fs::path project = fRoot / name / "Project";
            Write(project / (std::string(name) + ".8ZProject"), "{}");
            Write(project / "Sources/catalog.8ZCatalog", kCatalog);
            Write(project / "Sources/Methods/Alpha.8zm", "$0:=1\n");
        }
        // A file named as a binary structure that is none.
        Write(fRoot / "Old.8ZB", "not a structure");
    }
    void TearDown() override { fs::remove_all(fRoot); }
    static void Write(const fs::path& inPath, const std::string& inText)
    {
        fs::create_directories(inPath.parent_path());
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    std::string Quoted(const fs::path& inPath) const { return "\"" + inPath.string() + "\""; }

    // Runs the command on a path; the result and the errors as JSON text.
    void Compile(Harness& h, const std::string& inPath, bool& outResult, std::string& outErrors)
    {
        const std::string component = Quoted(fRoot / "Part/Project/Part.8ZProject");
        ASSERT_EQ(h.Run("vOptions:=Object new(\"components\";New json array(" + component + "))\nvOk:=_8Z Compile(" +
                        inPath + ";vOptions;vErrors)\nvText:=JSON Stringify(vErrors)"),
                  0);
        outResult = h.Bool("vOk");
        outErrors = h.Text("vText");
    }

    fs::path fRoot;
};

TEST_F(CompileCommand, APathOpensALibraryDatabaseOrReportsThatItCannot)
{
    const std::string kCannotOpen = R"([{"message":"Can't open database to compile.","isError":true}])";
    const struct {
        const char* fName;
        fs::path fPath;
        std::string fErrors;
    } cases[] = {
        // This test's application has no compiler library: the compile
        // says so.
        {"a project", fRoot / "Lib/Project/Lib.8ZProject",
         R"([{"name":"","message":"Cannot compile: the compiler library \"8Z Compiler.bundle/8Z Compiler.so\" is )"
         R"(missing: the application has no components folder.","id":0,"line":0,"isError":true}])"},
        {"a missing file", fRoot / "Nothing/Project/Nothing.8ZProject", kCannotOpen},
        {"a damaged binary structure", fRoot / "Old.8ZB", kCannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        Harness h;
        bool result = true;
        std::string errors;
        Compile(h, Quoted(c.fPath), result, errors);
        EXPECT_FALSE(result);
        EXPECT_EQ(errors, c.fErrors);
    }
}

}   // namespace
