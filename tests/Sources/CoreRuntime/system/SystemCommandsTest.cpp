// System commands as method lines: launching real programs (/bin/cat,
// /bin/sh, printenv, sleep) with their standard streams, the environment
// the process sets for one launch and the launch options, waiting for a
// launched program, and digests cross-checked with sha256sum and md5sum.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/ipc/VProcessLauncher.h"
#include "platform/mac/ShellServices.h"
#include "values/ChampVar.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// Keeps just the errors whose component is the language runtime, as their plain numbers and in the
// order the context lists them. An error of another component is dropped, so an empty result means
// no language error, not that nothing failed.
std::vector<int> Errors(Harness& h)
{
    std::vector<int> out;
    for (const auto& e : h.Context().GetLastErrors())
        if (ErrorComponent(e->GetError()) == kLanguageRuntimeComponent)
            out.push_back(LanguageErrorNumber(e->GetError()));
    return out;
}

std::string BlobBytes(Harness& h, const std::string& inName)
{
    // The "?" for a missing variable or one of another kind keeps that failure apart from an empty
    // BLOB, which gives an empty string.
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || cell->fKind != CV_Blob)
        return "?";
    // The handle points to a pointer to the bytes, hence the double step. The bytes are copied
    // into the string, which therefore does not depend on the cell afterwards.
    char** handle = cv_Get<char**>(*cell, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(*cell, kCVOffBlobSize);
    return handle != nullptr && size > 0 ? std::string(*handle, size_t(size)) : std::string();
}

// The first word a digest tool prints for a file.
std::string ToolDigest(const std::string& inTool, const std::string& inPath)
{
    std::string out;
    if (FILE* pipe = ::popen((inTool + " '" + inPath + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    // The tools print the digest, a space and then the file name, so the cut at the first space
    // leaves the digest. With no output, find gives npos and the result is empty, which the caller
    // asserts against.
    return out.substr(0, out.find(' '));
}

// The launched sleepers a test leaves behind end with it.
void Stop(pid_t inPid)
{
    // A launch that failed may leave 0 in the variable, and 0 or a negative number does not name a
    // single process in POSIX calls.
    if (inPid > 0) {
        (void)VProcessLauncher::KillProcess(inPid);
        int reason = 0;
        // The number of polls is bounded so that a program that does not end cannot hang the test
        // run. Either a true result or reason 1 ends the loop.
        for (int i = 0; i < 3000 && !VProcessLauncher::WaitForProcess(inPid, 10, reason); ++i)
            if (reason == 1)
                break;
    }
}

}   // namespace

TEST(LaunchCommand, RunsProgramsWithTheirStreams)
{
    const struct {
        const char* fWhat;
        const char* fLines;   // vIn is set before, vOut and vErr read after
        const char* fOut;
        const char* fErr;
    } cases[] = {
        {"input to output", R"(vIn:="hello wörld"
Launch external process("/bin/cat";vIn;vOut;vErr))",
         "hello wörld", ""},
        {"both outputs", R"(Launch external process("/bin/sh -c \"echo out; echo err >&2\"";vIn;vOut;vErr))", "out\n",
         "err\n"},
        // Quotes group, and ';', '$( )', '|' and '>' reach the program as they stand.
        {"no shell",
         R"(Launch external process("/usr/bin/printf [%s] a;b \"$(id)\" \"two words\" | > f";vIn;vOut;vErr))",
         "[a;b][$(id)][two words][|][>][f]", ""},
        {"backslash", R"(Launch external process("/usr/bin/printf [%s] a\\ b \\\"q\\\"";vIn;vOut;vErr))",
         "[a b][\"q\"]", ""},
        {"a variable for one launch only", R"(Set environment variable("I64_FIRST";"one")
Launch external process("printenv I64_FIRST";vIn;vOut;vErr)
vFirst:=vOut
Launch external process("printenv I64_FIRST";vIn;vOut;vErr))",
         "", ""},
        {"working directory", R"(Set environment variable("_8Z_OPTION_CURRENT_DIRECTORY";"/")
Launch external process("pwd";vIn;vOut;vErr))",
         "/\n", ""},
    };
    for (const auto& c : cases) {
        Harness h;
        // Both outputs start as "old", so a case that expects an empty text proves that the launch
        // replaced the value and did not just leave it alone.
        ASSERT_EQ(h.Run(std::string("Declare text(vIn;vOut;vErr;vFirst)\nvOut:=\"old\"\nvErr:=\"old\"\n") + c.fLines +
                        "\nvOK:=OK"),
                  0)
            << c.fWhat;
        EXPECT_EQ(h.Text("vOut"), c.fOut) << c.fWhat;
        EXPECT_EQ(h.Text("vErr"), c.fErr) << c.fWhat;
        // OK tells that the launch worked, not how the program ended: the second printenv finds no
        // variable and exits with a failure status, yet OK is 1.
        EXPECT_EQ(h.Real("vOK"), 1) << c.fWhat;
        // vFirst holds the output of the first of the two launches. It shows that the variable did
        // reach that program, without which the empty vOut of the second would prove nothing.
        if (std::string(c.fWhat) == "a variable for one launch only") {
            EXPECT_EQ(h.Text("vFirst"), "one\n");
        }
    }
}

TEST(LaunchCommand, BlobStreamsAndTheProcessID)
{
    Harness h;
    // The second launch passes a longint directly after the command line, where the first passes
    // its input. That variable receives the process number; a real in the same place is refused
    // with error 8 in RefusedLaunches.
    ASSERT_EQ(h.Run(R"(Declare blob(vIn;vOut)
Declare longint(vPid)
Text to blob("abc";vIn;3)
Launch external process("/bin/cat";vIn;vOut)
vOK1:=OK
Launch external process("/bin/true";vPid)
vOK2:=OK)"),
              0);
    EXPECT_EQ(BlobBytes(h, "vOut"), "abc");
    EXPECT_EQ(h.Real("vOK1"), 1);
    EXPECT_GT(h.Real("vPid"), 0);
    EXPECT_EQ(h.Real("vOK2"), 1);
}

TEST(LaunchCommand, BlockingOptionAndWaiting)
{
    Harness h;
    // Not blocking: the outputs keep their values and the program runs on.
    ASSERT_EQ(h.Run(R"(Declare text(vIn;vOut;vErr)
Declare longint(vPid)
vOut:="old"
Set environment variable("_8Z_OPTION_BLOCKING_EXTERNAL_PROCESS";"false")
Launch external process("sleep 60";vIn;vOut;vErr;vPid)
vOK:=OK
vNow:=_8Z_WAIT FOR EXTERNAL PROCESS(vPid;0)
vLater:=_8Z_WAIT FOR EXTERNAL PROCESS(vPid;30))"),
              0);
    // The number is taken before any check because the sleeper has to be killed below, whatever
    // the expectations give.
    const pid_t pid = pid_t(h.Real("vPid"));
    EXPECT_EQ(h.Text("vOut"), "old");
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(h.Real("vNow"), 1);     // one poll: still running
    EXPECT_EQ(h.Real("vLater"), 3);   // the time-out passed
    (void)::kill(pid, SIGKILL);
    // The order of the three waits matters. The first has no time-out and returns 2 once the
    // killed program has ended; the second asks for the same number after that end was reported
    // and gets 0. Process number 0 is refused with 4.
    ASSERT_EQ(h.Run("vEnded:=_8Z_WAIT FOR EXTERNAL PROCESS(vPid)\nvGone:=_8Z_WAIT FOR EXTERNAL PROCESS(vPid;0)\n"
                    "vBad:=_8Z_WAIT FOR EXTERNAL PROCESS(0)"),
              0);
    EXPECT_EQ(h.Real("vEnded"), 2);
    EXPECT_EQ(h.Real("vGone"), 0);
    EXPECT_EQ(h.Real("vBad"), 4);

    // A wait of 5 seconds on a program that runs longer: OK 0, the program
    // left running; "5s" is no number, so that launch waits without a limit.
    ASSERT_EQ(h.Run(R"(Declare longint(vPid)
vOut:="old"
Set environment variable("_8Z_OPTION_BLOCKING_EXTERNAL_PROCESS";"5")
Launch external process("/bin/sh -c \"echo started; exec sleep 60\"";vIn;vOut;vErr;vPid)
vOK:=OK
Set environment variable("_8Z_OPTION_BLOCKING_EXTERNAL_PROCESS";"5s")
Launch external process("/bin/sh -c \"sleep 1; echo done\"";vIn;vOut2;vErr)
vOK2:=OK)"),
              0);
    // The second launch does not pass vPid, so it still holds the number of the first program.
    // That shell replaced itself by sleep through exec, so the number names the sleeper itself and
    // no child is left running.
    Stop(pid_t(h.Real("vPid")));
    // vOK was copied before the second launch, which sets OK again.
    EXPECT_EQ(h.Real("vOK"), 0);
    // What the program wrote before the limit passed is still delivered, although OK is 0.
    EXPECT_EQ(h.Text("vOut"), "started\n");
    EXPECT_EQ(h.Text("vOut2"), "done\n");
    EXPECT_EQ(h.Real("vOK2"), 1);
}

TEST(LaunchCommand, RefusedLaunches)
{
    const struct {
        const char* fLines;
        // An empty list means that the launch fails through OK alone, with no language error.
        std::vector<int> fErrors;
    } cases[] = {
        {"vR:=1.5\nLaunch external process(\"/bin/true\";vR)", {8}},
        {"Launch external process(\"/no/such/program\";vIn;vOut)", {}},
        {"Launch external process(\"\";vIn;vOut)", {}},
        {"Launch external process(\"   \")", {}},
    };
    for (const auto& c : cases) {
        Harness h;
        (void)h.Run(std::string("Declare text(vIn;vOut)\nvOut:=\"old\"\nSet environment variable(\"I64\";\"x\")\n") +
                    c.fLines + "\nvOK:=OK");
        // OK is read directly and not through vOK, so the check does not depend on the last line
        // of the method being reached after an error.
        EXPECT_EQ(h.Real("OK"), 0) << c.fLines;
        EXPECT_EQ(h.Text("vOut"), "old") << c.fLines;
        EXPECT_EQ(Errors(h), c.fErrors) << c.fLines;
        // The map is emptied all the same.
        EXPECT_TRUE(h.Context().GetEnvironmentVariables()->IsEmpty()) << c.fLines;
    }
}

TEST(DigestCommand, MatchesTheDigestToolsForTextsAndBlobs)
{
    // The process number in the name keeps test programs that run at the same time out of each
    // other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("digest-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* fText;
    } texts[] = {{""}, {"abc"}, {"héllo wörld, ünïcode"}};
    // Algorithm 2 is left out because no tool gives its result; RefusedAlgorithms covers it.
    const struct {
        int fAlgorithm;
        const char* fTool;
    } tools[] = {{0, "md5sum"}, {1, "sha1sum"}, {3, "sha256sum"}, {4, "sha512sum"}};
    for (const auto& t : texts) {
        const std::string file = (dir / "in.txt").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the command and the tool read the file. Opening it again for the next text
        // empties it first.
        std::ofstream(file, std::ios::binary) << t.fText;
        for (const auto& tool : tools) {
            Harness h;
            const std::string algorithm = std::to_string(tool.fAlgorithm);
            // The same content is digested as a text and as the file's bytes. Both must equal the
            // tool's result, so a text is digested as its UTF-8 bytes: "é" counts as the two bytes
            // C3 A9.
            ASSERT_EQ(h.Run(std::string("Declare blob(vB)\nFile to blob(\"") + file + "\";vB)\nvT:=Get digest(\"" +
                            t.fText + "\";" + algorithm + ")\nvD:=Get digest(vB;" + algorithm + ")"),
                      0);
            const std::string expected = ToolDigest(tool.fTool, file);
            // Without this check a tool that is not installed would show up as a wrong digest.
            ASSERT_FALSE(expected.empty()) << tool.fTool;
            EXPECT_EQ(h.Text("vT"), expected) << tool.fTool << " '" << t.fText << "'";
            EXPECT_EQ(h.Text("vD"), expected) << tool.fTool << " '" << t.fText << "'";
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(DigestCommand, RefusedAlgorithms)
{
    const struct {
        const char* fLines;
        int fError;
    } cases[] = {
        {"vD:=Get digest(\"abc\";5)", 59},
        {"vD:=Get digest(\"abc\";-1)", 59},
        {"Declare blob(vB)\nvD:=Get digest(vB;7)", 59},
        {"Declare blob(vB)\nvD:=Get digest(vB;2)", 8},
    };
    for (const auto& c : cases) {
        Harness h;
        (void)h.Run(c.fLines);
        // The whole list is compared, so a second error raised by the same call fails the test
        // too.
        EXPECT_EQ(Errors(h), std::vector<int>{c.fError}) << c.fLines;
    }
    // The password digest of a text is the users and groups service's.
    Harness h;
    // The same number 2 that a BLOB is refused with works for a text. The result is checked for
    // being there, not for its form.
    ASSERT_EQ(h.Run("vD:=Get digest(\"secret\";2)"), 0);
    EXPECT_FALSE(h.Text("vD").empty());
}

TEST(TextConversions, TextsComeBackUnchanged)
{
    Harness h;
    // These characters have different byte values in the two character sets, so a conversion that
    // really changed the text would show.
    ASSERT_EQ(h.Run("vA:=Mac to windows(\"é…ü\")\nvB:=Windows to mac(\"é…ü\")\nvF:=_8Z IS FONT DIRECTWRITE(\"Arial\")"),
              0);
    EXPECT_EQ(h.Text("vA"), "é…ü");
    EXPECT_EQ(h.Text("vB"), "é…ü");
    EXPECT_FALSE(h.Bool("vF"));
}

// Open web url: an address goes out encoded (not with "*"), an existing
// file as a file address; headless, the opener is only logged.
TEST(OpenURLCommand, AddressesAndFilesReachTheOpener)
{
    std::vector<std::string> opened;
    // The logger is global and holds a reference to the local list, so it has to be taken away
    // before this test returns.
    ShellServices_SetLogger([&](const VString& inText) { opened.push_back(inText.ToStdString()); });
    ShellServices_SetHeadless(true);
    const std::string file = (std::filesystem::temp_directory_path() / "ovak-open-url.html").string();
    std::ofstream(file) << "<p>hi</p>";
    Harness h;
    // EXPECT and not ASSERT: a failed ASSERT would return here and skip the restoring of the
    // global settings and the removal of the file below.
    EXPECT_EQ(h.Run("Open web url(\"example.org/a b\")\nOpen web url(\"https://example.org/a%20b\";*)\n"
                    "Open web url(\"" +
                    file + "\")\n"),
              0);
    ShellServices_SetHeadless(false);
    ShellServices_SetLogger(nullptr);
    std::filesystem::remove(file);
    // The indexes below need all three entries, so the test stops here if one is missing.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find("http://example.org/a%20b"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("https://example.org/a%20b"), std::string::npos) << opened[1];
    EXPECT_NE(opened[2].find("file://"), std::string::npos) << opened[2];
    EXPECT_NE(opened[2].find("ovak-open-url.html"), std::string::npos) << opened[2];
}
