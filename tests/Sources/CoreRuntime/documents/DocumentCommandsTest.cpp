// Documents opened by reference number through method lines: the numbers
// given and given again, the open modes, append and create, sizes and
// positions, closing, the errors of each command, the table of a
// preemptive process and the filters made from the language's type lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "interpreter/context/V8ZFileManagerHold.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileKindManager.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VFileDialog.h"
#include "tests/support/VGuiDriver.h"
#include "values/context/VLanguageErrors.h"

using interp_test::Harness;
using namespace ovak;

namespace {

// Gives each test an empty folder of its own, with a subfolder, and a driver that answers the file
// dialogs. The process number in the folder name keeps test programs running side by side apart.
class Documents : public ::testing::Test {
protected:
    void SetUp() override
    {
        fDir = std::filesystem::temp_directory_path() / ("docs-cmds-" + std::to_string(::getpid()));
        // Removes what an earlier run with the same process number may have left behind.
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    void Write(const std::string& inName, const std::string& inBytes) const
    {
        // Binary mode keeps the byte count exact. The stream is a temporary that closes at the end
        // of the statement, so the document is complete before a command opens it.
        std::ofstream(fDir / inName, std::ios::binary) << inBytes;
    }
    // The language errors a run left (oldest first).
    static std::vector<int> Errors(Harness& h)
    {
        // Keeps only the errors of the language component, reduced to their numbers, so errors
        // that other layers add to the same list do not upset the comparison.
        std::vector<int> out;
        for (const auto& e : h.Context().GetLastErrors())
            if (ErrorComponent(e->GetError()) == kLanguageRuntimeComponent)
                out.push_back(LanguageErrorNumber(e->GetError()));
        return out;
    }
    // Adds the quotes without escaping anything, so the text must not contain a quote itself.
    static std::string Quote(const std::string& inText) { return "\"" + inText + "\""; }

    std::filesystem::path fDir;
    VGuiDriver fDriver;
};

TEST_F(Documents, NumbersStartAtOneAndAFreedNumberIsGivenAgain)
{
    Write("a.txt", "aaa");
    Write("b.txt", "bbbb");
    Write("c.txt", "c");
    Harness h;
    const std::string a = Quote(P("a.txt")), b = Quote(P("b.txt")), c = Quote(P("c.txt"));
    // The first two documents get 1 and 2. Closing the first frees 1, and the third open takes
    // that lowest free number instead of 3.
    ASSERT_EQ(h.Run("vA:=Open document file(" + a + ")\nvB:=Open document file(" + b +
                    ")\nClose document file(vA)\nvC:=Open document file(" + c + ")\nvOK:=OK"),
              0);
    EXPECT_EQ(h.Real("vA"), 1);
    EXPECT_EQ(h.Real("vB"), 2);
    EXPECT_EQ(h.Real("vC"), 1);
    // A reference is a value of the time kind, which is why other tests declare a reference
    // variable with Declare time.
    EXPECT_EQ(h.Kind("vC"), CV_Time);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Text("Document"), P("c.txt"));
    V8ZFileManager* table = Get8ZFileManager(&h.Context());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CountOpenFiles(), 2u);
    // The second close of vC names a number that is no longer open. It must neither fail nor
    // change the count.
    ASSERT_EQ(h.Run("Close document file(vB)\nClose document file(vC)\nClose document file(vC)"), 0);
    EXPECT_EQ(table->CountOpenFiles(), 0u);
    EXPECT_TRUE(Errors(h).empty());   // closing an unknown number raises nothing
}

// OK and the reference are separate answers: finding only the path, or naming a folder, gives
// reference 0 with OK 1, while a missing document gives 0 for both and error -43. Document holds
// the path even when the opening failed.
TEST_F(Documents, ModesPathsAndMissingDocuments)
{
    Write("doc.txt", "0123456789");
    Harness h;
    const std::string doc = Quote(P("doc.txt"));
    struct Case {
        std::string fCall;
        double fReference;
        double fOK;
        std::string fDocument;
        std::vector<int> fErrors;
    } cases[] = {
        // Mode 3 finds the path only.
        {"Open document file(" + doc + ";3)", 0, 1, P("doc.txt"), {}},
        // Mode in place of the types, and types then mode.
        {"Open document file(" + doc + ";2)", 1, 1, P("doc.txt"), {}},
        {"Open document file(" + doc + ";\"TEXT\";3)", 0, 1, P("doc.txt"), {}},
        // A folder path names no document: nothing opened, nothing raised.
        {"Open document file(" + Quote(P("sub") + "/") + ")", 0, 1, "", {}},
        // A missing document: the converted error with the open message.
        {"Open document file(" + Quote(P("none.txt")) + ")", 0, 0, P("none.txt"), {-43}},
        {"Append to document file(" + Quote(P("none.txt")) + ")", 0, 0, P("none.txt"), {-43}},
    };
    for (const Case& c : cases) {
        // vR is set to 0 first so that a failed call cannot leave the reference of an earlier
        // case. The run returns the last error raised, or 0 without one.
        ASSERT_EQ(h.Run("vR:=0\nvR:=" + c.fCall), c.fErrors.empty() ? 0 : c.fErrors.back()) << c.fCall;
        EXPECT_EQ(h.Real("vR"), c.fReference) << c.fCall;
        EXPECT_EQ(h.Real("OK"), c.fOK) << c.fCall;
        EXPECT_EQ(h.Text("Document"), c.fDocument) << c.fCall;
        EXPECT_EQ(Errors(h), c.fErrors) << c.fCall;
        // Closing gives number 1 back. The cases share one process, so a later document would
        // otherwise get another number than the table expects.
        if (h.Real("vR") != 0) {
            ASSERT_EQ(h.Run("Close document file(vR)"), 0);
        }
    }
}

TEST_F(Documents, ReadOnlyModeRefusesWritingThroughTheDescriptor)
{
    Write("ro.txt", "abc");
    Harness h;
    ASSERT_EQ(h.Run("vR:=Open document file(" + Quote(P("ro.txt")) + ";2)"), 0);
    // Takes the descriptor behind the reference from the table of the process, to show that the
    // refusal comes from the way the document was opened and not from a check in a command.
    VFileDesc* desc = Get8ZFileManager(&h.Context())->GetFileByID(int32_t(h.Real("vR")));
    ASSERT_NE(desc, nullptr);
    // Starts from an empty error context so that the failed write is the only error there when the
    // code is converted to -61.
    VErrorContext::Current().Clear();
    EXPECT_NE(desc->PutData("x", 1), VE_OK);
    EXPECT_EQ(CurrentTaskErrorToError8Z(VE_FILE_CANNOT_WRITE), -61);
    // Clears the error of the direct write, so that the run below reports only its own.
    VErrorContext::Current().Clear();
    // The size command reaches the same refusal.
    EXPECT_NE(h.Run("Set file size(vR;0)"), 0);
    EXPECT_EQ(Errors(h), std::vector<int>{-61});
    EXPECT_EQ(std::filesystem::file_size(fDir / "ro.txt"), 3u);
}

// The third parameter of Set file position is the origin: 1 or none counts from the start, 2 from
// the end, 3 from the current position. Appending starts at the end of the document, 100 here and
// 0 for the empty one.
TEST_F(Documents, AppendCreateSizeAndPosition)
{
    Write("ten.txt", std::string(100, 'x'));
    Write("empty.txt", "");
    Write("old.txt", "old content");
    Harness h;
    ASSERT_EQ(h.Run("vT:=Append to document file(" + Quote(P("ten.txt")) + ")\nvP1:=Get file position(vT)\n"
                    "vE:=Append to document file(" + Quote(P("empty.txt")) + ")\nvP2:=Get file position(vE)\n"
                    "Set file position(vT;10;2)\nvP3:=Get file position(vT)\n"
                    "Set file position(vT;-5;1)\nvP4:=Get file position(vT)\n"
                    "Set file position(vT;30)\nSet file position(vT;5;3)\nvP5:=Get file position(vT)\n"
                    "Set file position(vT;5;9)\nvOK9:=OK\nvP6:=Get file position(vT)\n"
                    "vS1:=Get file size(vT)\nvS2:=Get file size(" + Quote(P("ten.txt")) + ")\n"
                    "vS3:=Get file size(" + Quote(P("ten.txt")) + ";*)\n"
                    "Set file size(vT;40)\nvS4:=Get file size(vT)\n"
                    "vC:=Create document file(" + Quote(P("old.txt")) + ")\nvS5:=Get file size(vC)"),
              0);
    EXPECT_EQ(h.Real("vP1"), 100);
    EXPECT_EQ(h.Real("vP2"), 0);
    // 10 past the end would be 110 in a document of 100 bytes, and the position stops at 100.
    EXPECT_EQ(h.Real("vP3"), 100);   // clamped to the size
    EXPECT_EQ(h.Real("vP4"), 0);     // a negative target becomes 0
    // Position 30 from the start, then 5 from there, makes 35.
    EXPECT_EQ(h.Real("vP5"), 35);
    EXPECT_EQ(h.Real("vOK9"), 0);    // an unknown origin changes nothing
    EXPECT_EQ(h.Real("vP6"), 35);
    EXPECT_EQ(h.Real("vS1"), 100);
    EXPECT_EQ(h.Real("vS2"), 100);
    EXPECT_EQ(h.Real("vS3"), 0);     // no resource fork on Linux
    EXPECT_EQ(h.Real("vS4"), 40);
    EXPECT_EQ(h.Real("vS5"), 0);     // create replaces an existing document
    EXPECT_EQ(std::filesystem::file_size(fDir / "ten.txt"), 40u);
}

TEST_F(Documents, CreatedDocumentsFollowTheUmask)
{
    Harness h;
    // The umask belongs to the whole process, so it is put back right after the run and before the
    // first ASSERT, which could leave the test early.
    const mode_t old = ::umask(027);
    const int err = h.Run("vC:=Create document file(" + Quote(P("new.txt")) + ")\nClose document file(vC)");
    ::umask(old);
    ASSERT_EQ(err, 0);
    struct stat st {};
    ASSERT_EQ(::stat(P("new.txt").c_str(), &st), 0);
    // New documents ask for 0666, and the umask 027 takes away group write and all rights of
    // others, which leaves 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Only some commands raise an error for a reference that is not open: the size reads 0, the
// position -1, setting the position stays silent and setting the size raises -51. In each case OK
// is 0, so OK is what a method can rely on.
TEST_F(Documents, UnknownReferencesAndPathErrors)
{
    Harness h;
    struct Case {
        std::string fLine;
        double fResult;
        std::vector<int> fErrors;
    } cases[] = {
        {"vX:=Get file size(vNone)", 0, {}},
        {"vX:=Get file position(vNone)", -1, {}},
        {"vX:=0\nSet file position(vNone;3)", 0, {}},
        {"vX:=0\nSet file size(vNone;3)", 0, {-51}},
        {"vX:=Get file size(" + Quote(P("missing.bin")) + ")", 0, {-43}},
    };
    for (const Case& c : cases) {
        (void)h.Run("Declare time(vNone)\nvNone:=?00:00:09?\n" + c.fLine + "\nvOK:=OK");
        EXPECT_EQ(h.Real("vX"), c.fResult) << c.fLine;
        EXPECT_EQ(h.Real("vOK"), 0) << c.fLine;
        EXPECT_EQ(Errors(h), c.fErrors) << c.fLine;
    }
    // The missing path is in the error.
    (void)h.Run("vX:=Get file size(" + Quote(P("missing.bin")) + ")");
    ASSERT_FALSE(h.Context().GetLastErrors().empty());
    VString text;
    h.Context().GetLastErrors().back()->GetErrorDescription(text);
    EXPECT_NE(text.ToStdString().find("missing.bin"), std::string::npos) << text.ToStdString();
    // The type "TEXT" is accepted and the three-letter "TXT" is refused.
    EXPECT_EQ(h.Run("Add file filter(\"TEXT\";\"a\";\"b\")"), 0);
    EXPECT_NE(h.Run("Add file filter(\"TXT\";\"a\";\"b\")"), 0);
}

// An answer given to the driver serves the next dialog of its kind. A dialog without one counts as
// cancelled, which sets OK to 0 and returns an empty result but raises no error.
TEST_F(Documents, DialogsAnswerFromTheScript)
{
    Write("chosen.txt", "hello");
    Harness h;
    // Headless with no answer: a cancel.
    ASSERT_EQ(h.Run("vR:=Open document file(\"\")\nvOK:=OK"), 0);
    EXPECT_EQ(h.Real("vR"), 0);
    EXPECT_EQ(h.Real("vOK"), 0);
    EXPECT_EQ(h.Text("Document"), "");
    fDriver.AnswerNextOpenFile(VString(P("chosen.txt")));
    ASSERT_EQ(h.Run("vR:=Open document file(\"\";\"TEXT\")\nvOK:=OK\nvS:=Get file size(vR)"), 0);
    EXPECT_EQ(h.Real("vR"), 1);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_EQ(h.Real("vS"), 5);
    EXPECT_EQ(h.Text("Document"), P("chosen.txt"));
    fDriver.AnswerNextSaveFile(VString(P("saved.txt")));
    ASSERT_EQ(h.Run("vW:=Create document file(\"\")\nvOK:=OK"), 0);
    // The document chosen before is still open as number 1, so the new one gets 2.
    EXPECT_EQ(h.Real("vW"), 2);
    EXPECT_EQ(h.Real("vOK"), 1);
    EXPECT_TRUE(std::filesystem::exists(fDir / "saved.txt"));

    // The folder dialog remembers its choice under the number given.
    ASSERT_EQ(h.Run("vF:=Choose folder(\"Where\";5)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Text("vF"), "");
    EXPECT_EQ(h.Real("vOK"), 0);
    fDriver.AnswerNextFolder(VString(P("sub") + "/"));
    // The same number 5 was used by the cancelled dialog just before; this time a folder is chosen
    // and kept under it.
    ASSERT_EQ(h.Run("vF:=Choose folder(\"Where\";5)\nvOK:=OK"), 0);
    EXPECT_EQ(h.Text("vF"), P("sub") + "/");
    EXPECT_EQ(h.Real("vOK"), 1);
    // RetainFolderByID hands over a counted reference, and AdoptRef takes it without counting
    // again, so the folder is released when the variable goes.
    VRefPtr<VFolder> remembered = AdoptRef(Get8ZFileManager(&h.Context())->RetainFolderByID(5));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->GetPath().GetPath().ToStdString(), P("sub") + "/");
}

// The process and its root see the same table as long as the process is cooperative. Marked
// preemptive, it gets another one, so its reference numbers are no longer those of the shared
// table.
TEST(DocumentTable, PreemptiveProcessesKeepTablesOfTheirOwn)
{
    Harness h;
    V8ZFileManager* shared = Get8ZFileManager(&h.Context());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, Get8ZFileManager(&h.Root()));
    // Two threads installing one slot at once end with one table.
    V8ZFileManagerHold hold;
    V8ZFileManager* seen[8] = {};
    std::vector<std::thread> threads;
    // Eight threads ask the empty holder for its table at about the same time. Each writes only
    // its own element of seen, with i captured by value, and the joins come before the array is
    // read, so the test itself adds no race.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = hold.Get(); });
    for (auto& t : threads)
        t.join();
    for (V8ZFileManager* m : seen)
        EXPECT_EQ(m, seen[0]);
    EXPECT_NE(seen[0], shared);
    // The table is looked up from the current state of the flag at each call, so setting it is
    // enough to change the answer. It is put back before the Harness is torn down.
    h.Context().SetPreemptive(true);
    EXPECT_NE(Get8ZFileManager(&h.Context()), shared);
    h.Context().SetPreemptive(false);
}

// Five entries give two kinds: both wildcards add nothing and the second .json is dropped as a
// duplicate. GetNthKind counts from 1, in the order of the list.
TEST(DocumentTable, FilterFromTheLanguageTypes)
{
    VFileDialogFilter filter;
    SetFileDialogFilterFrom8ZLanguageKind(filter, VString("TEXT;.json;*;*.*;.json"));
    ASSERT_EQ(filter.GetCount(), 2u);
    EXPECT_TRUE(filter.GetNthKind(1)->HasExtension(VString("txt")));
    EXPECT_TRUE(filter.GetNthKind(2)->HasExtension(VString("json")));
    // Extensions are looked up without regard to case, and an unknown one gives 0 instead of an
    // error.
    EXPECT_EQ(VFileKindManager::GetOsKindOfExtension(VString("TXT")), FourCC("TEXT"));
    EXPECT_EQ(VFileKindManager::GetOsKindOfExtension(VString("nope")), 0u);
}

}  // namespace
