// Runs the built application headless on a small library project (books
// and loans) whose start-up method holds one faulty line: each report names
// the method, the line and the statement, says in words what is wrong, and
// the run ends with status 1. The error-catching method sees the same
// place and words (Error method, Error line, Error formula, Get last
// error).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../startup/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MethodErrorsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fs::copy(std::string(OVAK_TEST_DATA_DIR) + "/Errors", fTemp.Path() + "/Library", fs::copy_options::recursive);
        fSources = fTemp.Path() + "/Library/Project/Sources";
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");
        fs::remove(fBundle + "/Database/inuse.txt");
    }

    // Runs the project with this start-up method, on a new data file.
    apptest::RunResult RunStartup(const std::string& inMethod, const std::vector<std::string>& inMore = {})
    {
        apptest::WriteFile(fSources + "/DatabaseMethods/onStartup.8zm", inMethod);
        fs::remove_all(fTemp.Path() + "/Library/Data");
        std::vector<std::string> args = {"--headless", "--project", fTemp.Path() + "/Library/Project/Sample.8ZProject",
                                         "--create-data"};
        args.insert(args.end(), inMore.begin(), inMore.end());
        return apptest::Run(fBundle + "/bin/Sample", args, fHome);
    }

    apptest::TempDir fTemp;
    std::string fHome, fSources, fBundle;
};

TEST_F(MethodErrorsRun, EachFaultyLineIsReportedWithItsPlaceAndWords)
{
    const struct {
        const char* fWhat;
        const char* fMethod;
        int fNumber;
        const char* fPlace;   // what follows the method's name
        const char* fWords;   // part of the words
    } cases[] = {
        {"unknown command", "$i:=1\n$j:=2\nFrobnicate($i)\n", 50,
         " at line 3: Frobnicate($i): ", "Frobnicate is not a command, a method or a variable"},
        {"a misspelt command alone", "Start transaction\nValidate transaction\n", 37,
         " at line 2: Validate transaction: ", "Validate transaction is not a command, a method or a variable"},
        {"an unknown name after an operator", "$t:=\"a\"+Strng(5)\n", 50,
         " at line 1: $t:=\"a\"+Strng(5): ", "Strng is not a command, a method or a variable"},
        // A variable the method assigns on a way not taken exists without
        // a value; a name nothing assigns is no variable.
        {"an undefined variable in a sum", "$total:=0\n$total:=$total+vDiscount\nIf (False)\nvDiscount:=5\nEnd if\n",
         15, " at line 2: $total:=$total+vDiscount: ",
         "The operator does not apply to values of these kinds (vDiscount is undefined; the operator met a number "
         "and an undefined value)"},
        {"an unknown name in a sum", "$x:=1+Strng\n", 15,
         " at line 1: $x:=1+Strng: ", "Strng is not a command, a method or a variable"},
        {"an unknown name read by the line's fast form", "$i:=2\n$x:=$i*3+Strng-1\n", 15,
         " at line 2: $x:=$i*3+Strng-1: ", "Strng is not a command, a method or a variable"},
        {"a variable handed to a command elsewhere", "$x:=1+vLimit\nIf (False)\nDeclare real(vLimit)\nEnd if\n", 15,
         " at line 1: $x:=1+vLimit: ", "(vLimit is undefined; the operator met a number and an undefined value)"},
        {"a text and a number", "$x:=\"a\"\n$y:=$x-2\n", 15,
         " at line 2: $y:=$x-2: ", "(the operator met a text and a number)"},
        {"bad parameter count", "// counts\n$t:=Value to text(1;2;3;4;5)\n", 58,
         " at line 2: $t:=Value to text(1;2;3;4;5): ", "count of parameters"},
        {"undefined variable read", "$a:=1\n$b:=$zz+1\n", 15,
         " at line 2: $b:=$zz+1: ", "(the operator met an undefined value and a number)"},
        {"field of another table", "// The loans of a book.\nQuery records([Loan];[Loan]BookID;=;[Book]ID)\n", 54,
         " at line 2: Query records([Loan];[Loan]BookID;=;[Book]ID): ", "kind"},
        {"text into a number", "Declare longint($n)\n$n:=\"abc\"\n", 54, " at line 2: $n:=\"abc\": ", "kind"},
        {"index out of range", "Declare longint array($a;3)\n$v:=$a{7}\n", 53,
         " at line 2: $v:=$a{7}: ", "out of range"},
        {"a declaration of another language", "var $i : Integer\n", 50, " at line 1: ", "operator"},
        // The language divides by zero without an error (an infinite real):
        // the fault reported is the line after.
        {"division by zero", "$x:=1/0\n$y:=7\\0\nFrobnicate($x)\n", 50,
         " at line 3: Frobnicate($x): ", "Frobnicate is not a command, a method or a variable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const auto r = RunStartup(c.fMethod);
        EXPECT_FALSE(r.fTimedOut);
        EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
        const std::string report = "Error " + std::to_string(c.fNumber) + " in the method \"onStartup\"" + c.fPlace;
        const size_t at = r.fErr.find(report);
        ASSERT_NE(at, std::string::npos) << r.fErr;
        const std::string line = r.fErr.substr(at, r.fErr.find('\n', at) - at);
        EXPECT_NE(line.find(c.fWords, report.size()), std::string::npos) << line;
        // The words are the strings', never a bare number again.
        EXPECT_EQ(line.find("Error " + std::to_string(c.fNumber), report.size()), std::string::npos) << line;
        // The intercepted dialog's log line, on standard error too, says the same.
        bool logged = false;
        std::istringstream lines(r.fErr);
        for (std::string l; std::getline(lines, l);)
            logged = logged || (l.find("'HDLS'") != std::string::npos && l.find(report) != std::string::npos);
        EXPECT_TRUE(logged) << r.fErr;
    }
}

TEST_F(MethodErrorsRun, AnErrorOfACalleeNamesTheCalleesLine)
{
    fs::create_directories(fSources + "/Methods");
    apptest::WriteFile(fSources + "/Methods/Lend.8zm", "// Lends a book.\n$n:=1\nLend book($n)\n");
    const auto r = RunStartup("$k:=0\nLend\n$k:=1\n");
    EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
    EXPECT_NE(r.fErr.find("Error 50 in the method \"Lend\" at line 3: Lend book($n): Lend book is not a command, a "
                          "method or a variable (called by the method \"onStartup\" at line 2)."),
              std::string::npos)
        << r.fErr;
    // Once, not again for the caller's line.
    EXPECT_EQ(r.fErr.find("in the method \"onStartup\""), std::string::npos) << r.fErr;
}

// Through two calls, the chain names each caller's method and line, the
// innermost first, in the report and in what the error-catching method
// reads of the last errors.
TEST_F(MethodErrorsRun, AnErrorReachedThroughCallsCarriesTheCallChain)
{
    fs::create_directories(fSources + "/Methods");
    apptest::WriteFile(fSources + "/Methods/Lend.8zm", "// Lends a book.\n$n:=1\nLend book($n)\n");
    apptest::WriteFile(fSources + "/Methods/Desk.8zm", "If (True)\nLend\nEnd if\n");
    const char* const chain = "(called by the method \"Desk\" at line 2, called by the method \"onStartup\" at line 3)";
    auto r = RunStartup("$k:=0\n\nDesk\n");
    EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
    EXPECT_NE(r.fErr.find("Error 50 in the method \"Lend\" at line 3: Lend book($n): Lend book is not a command, a "
                          "method or a variable " +
                          std::string(chain) + "."),
              std::string::npos)
        << r.fErr;

    apptest::WriteFile(fSources + "/Methods/Catch.8zm",
                       "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                       "Get last error(aC;aS;aT)\n"
                       "LOG EVENT(6; \"last: \"+aT{1}+Character of code(10))\n");
    r = RunStartup("On error call(\"Catch\")\n\nDesk\n");
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    const std::string last = apptest::LineStarting(r.fOut, "last: ");
    EXPECT_EQ(last.rfind("Lend, line 3: Lend book($n): ", 0), 0u) << last;
    EXPECT_NE(last.find(chain), std::string::npos) << last;
}

// Compiled methods call each other without frames of the interpreter: the
// chain still names each compiled caller and line, then the interpreted
// start-up method's, and the report is placed at the failing compiled line.
TEST_F(MethodErrorsRun, AnErrorOfACompiledCalleeCarriesTheCompiledCalls)
{
    fs::create_directories(fSources + "/Methods");
    apptest::WriteFile(fSources + "/Methods/Add.8zm", "$0:=$1+vNowhere\n");
    apptest::WriteFile(fSources + "/Methods/Mid.8zm", "$a:=1\n$r:=Add($1)\n$0:=$r\n");
    const auto r = RunStartup("$k:=0\n$x:=Mid(1)\n", {"--opening-mode", "compiled"});
    EXPECT_EQ(r.fStatus, 1) << r.fOut << r.fErr;
    EXPECT_NE(r.fErr.find("runs compiled"), std::string::npos) << r.fErr;
    EXPECT_NE(r.fErr.find("Error 15 in the method \"Add\" at line 1: $0:=$1+vNowhere: "), std::string::npos) << r.fErr;
    EXPECT_NE(r.fErr.find("(called by the method \"Mid\" at line 2, called by the method \"onStartup\" at line 2)."),
              std::string::npos)
        << r.fErr;
    EXPECT_EQ(r.fErr.find("in the method \"onStartup\""), std::string::npos) << r.fErr;
}

TEST_F(MethodErrorsRun, TheErrorMethodSeesThePlaceAndTheWords)
{
    fs::create_directories(fSources + "/Methods");
    apptest::WriteFile(fSources + "/Methods/Catch.8zm",
                       "LOG EVENT(6; \"caught: \"+Value to text(Error)+\" \"+Error method+\" \"+"
                       "Value to text(Error line)+\" [\"+Error formula+\"]\"+Character of code(10))\n"
                       "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                       "Get last error(aC;aS;aT)\n"
                       "LOG EVENT(6; \"last: \"+aS{1}+\" \"+Value to text(aC{1})+\" \"+aT{1}+Character of code(10))\n");
    const auto r = RunStartup("On error call(\"Catch\")\n$i:=1\nFrobnicate($i)\n"
                              "LOG EVENT(6; \"after\"+Character of code(10))\n");
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LineStarting(r.fOut, "caught: "), "50 onStartup 3 [Frobnicate($i)]") << r.fOut;
    const std::string last = apptest::LineStarting(r.fOut, "last: ");
    EXPECT_EQ(last.rfind("8ZRT 50 onStartup, line 3: Frobnicate($i): ", 0), 0u) << last;
    EXPECT_NE(last.find("Frobnicate is not a command, a method or a variable"), std::string::npos) << last;
    EXPECT_NE(r.fOut.find("after\n"), std::string::npos) << r.fOut;
}

}   // namespace
