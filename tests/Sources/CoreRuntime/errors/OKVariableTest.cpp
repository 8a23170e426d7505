// OK after each command that gives it, once when the command succeeds and
// once when it fails: OK is set to the opposite first, so that a command
// that left it alone is seen. A failure that also raises an error is caught
// by an error-catching method, as code that tests OK does. Commands that
// give no OK leave it as it was, whatever it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"

using interp_test::Harness;
namespace fs = std::filesystem;

namespace {

class OKVariable : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDir = fs::temp_directory_path() / ("ok-variable-" + std::to_string(::getpid()));
        fs::remove_all(fDir);
        fs::create_directories(fDir / "folder/inner");
        std::ofstream(fDir / "folder/a.txt") << "abc";
        std::ofstream(fDir / "file.bin") << "12345";
    }
    void TearDown() override { fs::remove_all(fDir); }

    // The OK the lines leave, OK being inStart before them.
    int RunForOK(const std::string& inLines, int inStart)
    {
        Harness h;
        h.DeclareMethods({"okcatch"});
        h.AddMethod("okcatch", "vCaught:=vCaught+1\n");
        const std::string start = inStart != 0 ? "OK:=1\n" : "OK:=0\n";
        const int error =
            h.Run("vCaught:=0\nOn error call(\"okcatch\")\n" + start + inLines + "\nvOK:=OK\nOn error call(\"\")\n");
        EXPECT_EQ(error, 0) << inLines;
        return int(h.Real("vOK"));
    }
    std::string Path(const std::string& inName) const { return "\"" + (fDir / inName).string() + "\""; }

    fs::path fDir;
};

TEST_F(OKVariable, EachCommandThatGivesOKSetsItAfterSuccessAndAfterFailure)
{
    struct Case {
        const char* fCommand;
        std::string fSucceeds, fFails;
    };
    const std::string missing = Path("missing");
    const std::vector<Case> cases = {
        {"Directory list", "Declare text array(aT;0)\nDirectory list(" + Path("folder") + ";aT)",
         "Declare text array(aT;0)\nDirectory list(" + missing + ";aT)"},
        {"Document list", "Declare text array(aT;0)\nDocument list(" + Path("folder") + ";aT)",
         "Declare text array(aT;0)\nDocument list(" + missing + ";aT)"},
        {"Open document file",
         "vD:=Open document file(" + Path("file.bin") + ")\nvO:=OK\nClose document file(vD)\nOK:=vO",
         "vD:=Open document file(" + Path("missing/none.txt") + ")"},
        {"File to blob", "Declare blob(vB)\nFile to blob(" + Path("file.bin") + ";vB)",
         "Declare blob(vB)\nFile to blob(" + missing + ";vB)"},
        {"Blob to file", "Declare blob(vB)\nText to blob(\"x\";vB)\nOK:=0\nBlob to file(" + Path("out.bin") + ";vB)",
         "Declare blob(vB)\nText to blob(\"x\";vB)\nOK:=1\nBlob to file(" + Path("missing/out.bin") + ";vB)"},
        {"Text to blob", "Declare blob(vB)\nText to blob(\"abc\";vB;3)", ""},
        {"Create directory", "Create directory(" + Path("made") + ")",
         "Create directory(" + Path("missing/made") + ")"},
        {"Move file", "Move file(" + Path("folder/a.txt") + ";" + Path("moved.txt") + ")",
         "Move file(" + Path("missing/a.txt") + ";" + Path("moved2.txt") + ")"},
        {"Copy file", "Copy file(" + Path("file.bin") + ";" + Path("copy.bin") + ")",
         "Copy file(" + Path("missing/a.txt") + ";" + Path("copy2.bin") + ")"},
        {"Delete folder", "Delete folder(" + Path("folder/inner") + ")", "Delete folder(" + missing + ")"},
        {"Variable to blob / Blob to variable",
         "Declare blob(vB)\nvX:=12\nVariable to blob(vX;vB)\nvO:=OK\nOK:=0\nBlob to variable(vB;vY)\nOK:=OK*vO",
         "Declare blob(vB)\nBlob to variable(vB;vY)"},
        {"Copy blob", "Declare blob(vA)\nDeclare blob(vB)\nText to blob(\"abcdef\";vA)\nOK:=0\nCopy blob(vA;vB;0;0;3)",
         "Declare blob(vA)\nDeclare blob(vB)\nText to blob(\"abc\";vA)\nOK:=1\nCopy blob(vA;vB;0;0;30)"},
        {"Insert in blob", "Declare blob(vB)\nInsert in blob(vB;0;4)", "Declare blob(vB)\nInsert in blob(vB;-1;4)"},
        {"Set text to clipboard / Get text from clipboard",
         "Set text to clipboard(\"copied\")\nvO:=OK\nOK:=0\nvT:=Get text from clipboard\nOK:=OK*vO",
         "Clear clipboard\nvT:=Get text from clipboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fCommand);
        EXPECT_EQ(RunForOK(c.fSucceeds, 0), 1) << c.fSucceeds;
        if (!c.fFails.empty())
            EXPECT_EQ(RunForOK(c.fFails, 1), 0) << c.fFails;
    }
}

// Commands whose descriptions give no OK leave it as it was, after success
// and after failure alike.
TEST_F(OKVariable, CommandsThatGiveNoOKLeaveItAlone)
{
    const std::vector<std::string> lines = {
        "Declare longint array(aL;0)\nAppend to array(aL;3)",
        "vT:=Upper case(\"abc\")",
        "$n:=Length of a text(\"abc\")",
        // A text format outside 0 to 6 writes nothing and gives no OK.
        "Declare blob(vB)\nText to blob(\"abc\";vB;99)",
        "Declare text array(aT;2)\naT{1}:=\"b\"\naT{2}:=\"a\"\nSort arrays(aT;>)",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RunForOK(line, 0), 0);
        EXPECT_EQ(RunForOK(line, 1), 1);
    }
}

}   // namespace
