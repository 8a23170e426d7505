// Typing methods written back by the scripted compiler library into a real
// project folder: the five "Compiler_" methods, new ones created invisible
// and listed, existing ones updated line by line (their comments kept) in
// replace mode and left alone otherwise, bad declarations skipped, and a
// method locked by another user or open left unchanged with the alert.
// The method files are read back from the disk and compared with golden
// texts kept beside the test; OVAK_UPDATE_GOLDEN=1 writes them again.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ApplicationStrings.h"
#include "tests/compiler/support/CompilerBundle.h"
#include "tests/support/InterceptingPresenter.h"
#include "InterpreterHarness.h"
#include "compiler/ACompiler.h"
#include "compiler/sdk/Z8CInterface.h"
#include "database/V8ZUserLockManager.h"
#include "database/VMethodList.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VValueBag.h"
#include "toolbox/tasks/VSignal.h"
#include "platform/ipc/VTask.h"
#include "values/context/VMethodInfo.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

using compiler_test::ReadText;
void typt_Write(const fs::path& inPath, const std::string& inText) { compiler_test::WriteText(inPath, inText); }
std::string typt_Read(const fs::path& inPath) { return ReadText(inPath); }

// The declarations the scripted compiler hands back, one entry per kind.
json typt_Declarations()
{
    return json::array({
        // Process variables: vCount is declared already (as a longint, with
        // a comment); vTitle is new.
        {{"kind", 0},
         {"names", {"vCount", "vTitle", "vCode"}},
         {"definitions",
          {{{"name", 0}, {"command", 284}},
           {{"name", 1}, {"command", 284}},
           {{"name", 2}, {"command", 293}, {"length", 12}}}}},
        // Interprocess variables: a new method.
        {{"kind", 1}, {"names", {"gTotal"}}, {"definitions", {{{"name", 0}, {"command", 285}, {"entry", 2}}}}},
        // Arrays, one and two dimensions.
        {{"kind", 2},
         {"names", {"aNames", "aGrid"}},
         {"definitions",
          {{{"name", 0}, {"command", 222}, {"count", 1}}, {{"name", 1}, {"command", 221}, {"count", 2}}}}},
        // Interprocess arrays of strings.
        {{"kind", 3},
         {"names", {"gCodes"}},
         {"definitions", {{{"name", 0}, {"command", 218}, {"length", 20}, {"entry", 2}, {"count", 1}}}}},
        // Method parameters: Alpha's result and first parameter, Beta's
        // string parameter and its variadic ones.
        {{"kind", 4},
         {"names", {"Alpha", "Beta"}},
         {"definitions",
          {{{"entry", 3}, {"method", 0}, {"parameter", 0}, {"command", 283}},
           {{"entry", 3}, {"method", 0}, {"parameter", 1}, {"command", 284}},
           {{"entry", 3}, {"method", 1}, {"parameter", 1}, {"command", 293}, {"length", 80}},
           {{"entry", 3}, {"method", 1}, {"parameter", -1}, {"command", 283}, {"count", 3}}}}},
    });
}

class TypingMethods : public ::testing::Test {
public:
    void SetUp() override
    {
        fBundle = std::make_unique<compiler_test::CompilerBundle>("compiler_typing");
        fProject = fBundle->fProject;
        typt_Write(fProject / "Sources/Methods/Alpha.8zm", "$0:=$1\n");
        typt_Write(fProject / "Sources/Methods/Beta.8zm", "$0:=$1\n");
        typt_Write(fProject / "Sources/Methods/Compiler_Variables.8zm",
                   "//%attributes = {\"invisible\":true}\n"
                   "Declare longint variable(vCount)  // how many\n"
                   "Declare text(vOld)\n");
    }
    void TearDown() override { fBundle.reset(); }

    void Script(const json& inScript) { fBundle->Script(inScript); }
    fs::path MethodFile(const std::string& inName) const { return fProject / "Sources/Methods" / (inName + ".8zm"); }

    // The five methods' files as the disk holds them, one after the other.
    std::string AllMethods() const
    {
        std::string text;
        for (const char* name : {"Compiler_Variables", "Compiler_Variables_Inter", "Compiler_Arrays",
                                 "Compiler_Arrays_Inter", "Compiler_Methods"}) {
            text += std::string("=== ") + name + "\n";
            text += fs::exists(MethodFile(name)) ? typt_Read(MethodFile(name)) : std::string("(none)\n");
            if (text.back() != '\n')
                text += "\n";
        }
        return text;
    }

    void ExpectGolden(const std::string& inText, const char* inName)
    {
        const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / inName;
        const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
        if (update != nullptr && std::strcmp(update, "1") == 0)
            typt_Write(golden, inText);
        EXPECT_EQ(inText, typt_Read(golden)) << "golden file " << golden;
    }

    // Opens the project as a library database and runs the typing project
    // on it (replace mode: every declaration rewritten).
    void RunTypingProject(bool inReplace, const std::function<void(ovak::V8ZDatabase*)>& inBefore = {},
                          const std::function<void(ovak::V8ZDatabase*)>& inAfter = {})
    {
        interp_test::Harness h;
        ovak::VFile file{ovak::VFilePath(ovak::VString((fProject / "Typed.8ZProject").string()))};
        ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, false));
        ASSERT_NE(library, nullptr);
        if (inBefore)
            inBefore(library.Get());
        ovak::VRefPtr<ACompiler> compiler = ovak::AdoptRef(ACompiler::Create(library.Get()));
        ASSERT_NE(compiler, nullptr);
        IZ8CProject* project = compiler->BuildTypingProject(inReplace);
        ASSERT_NE(project, nullptr);
        (void)compiler->CompileProject(project, ACompiler::eProject_TypingMethods);
        project->Release();
        if (inAfter)
            inAfter(library.Get());
    }

    std::unique_ptr<compiler_test::CompilerBundle> fBundle;
    fs::path fProject;
};

// A compile that generates typing methods, through the language command
// (no replace mode there): existing declarations keep their lines.
TEST_F(TypingMethods, CompileWritesTheFiveMethods)
{
    Script({{"typing", typt_Declarations()}});
    interp_test::Harness h;
    ASSERT_TRUE(h.SetJSON("vOptions", R"({"generateTypingMethods":1})"));
    const std::string path = "\"" + (fProject / "Typed.8ZProject").string() + "\"";
    ASSERT_EQ(h.Run("vOk:=_8Z Compile(" + path + ";vOptions)"), 0);
    ExpectGolden(AllMethods(), "append.txt");

    // The new methods are listed, invisible; the existing one stays.
    interp_test::Harness again;
    ovak::VFile file{ovak::VFilePath(ovak::VString((fProject / "Typed.8ZProject").string()))};
    ovak::VRefPtr<ovak::V8ZDatabase_Library> library = ovak::AdoptRef(ovak::V8ZDatabase_Library::Open(file, false));
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"Compiler_Variables_Inter", "Compiler_Arrays", "Compiler_Arrays_Inter", "Compiler_Methods"}) {
        SCOPED_TRACE(name);
        const int32_t id = library->GetMethodIDFromName(ovak::VString(name));
        ASSERT_GT(id, 0);
        ovak::VRefPtr<ovak::VMethodInfo> info = ovak::AdoptRef(library->RetainMethodInfo(id));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->GetInvisibleFlag());
    }
}

// Replace mode rewrites a declaration already there in place, keeping its
// comment, and appends the others after the lines already there.
// The structure notices of the methods made, as the database's signal
// delivers them.
class TypingNotices : public ovak::VObject {
public:
    void OnMail(ovak::V8ZDatabase*, ovak::VRefPtr<ovak::VValueBag> inBag)
    {
        int32_t action = 0, id = 0, parameter = 0;
        (void)inBag->GetLong(ovak::StPackedDictionaryKey("action"), action);
        (void)inBag->GetLong(ovak::StPackedDictionaryKey("id"), id);
        (void)inBag->GetLong(ovak::StPackedDictionaryKey("parameter"), parameter);
        fNotices.push_back({action, id, parameter});
    }
    std::vector<std::array<int32_t, 3>> fNotices;
};

TEST_F(TypingMethods, ReplaceModeRewritesInPlace)
{
    ASSERT_TRUE(ovak::VTaskMgr::Init());
    Script({{"typing", typt_Declarations()}});
    TypingNotices notices;
    std::vector<int32_t> created;
    RunTypingProject(
        true,
        [&notices](ovak::V8ZDatabase* inDatabase) {
            inDatabase->CreateSignalMail(ovak::VString("info_struct"))
                ->Connect(&notices, ovak::VTask::GetCurrent(), &TypingNotices::OnMail);
        },
        [&](ovak::V8ZDatabase* inDatabase) {
            (void)ovak::VTask::ExecuteMessages();
            for (const char* name :
                 {"Compiler_Variables_Inter", "Compiler_Arrays", "Compiler_Arrays_Inter", "Compiler_Methods"})
                created.push_back(inDatabase->GetMethodIDFromName(ovak::VString(name)));
            inDatabase->GetSignalMail(ovak::VString("info_struct"))->Disconnect(&notices);
        });
    ExpectGolden(AllMethods(), "replace.txt");
    // One notice for each method made, none for the one updated.
    ASSERT_EQ(notices.fNotices.size(), created.size());
    for (size_t i = 0; i < created.size(); ++i)
        EXPECT_EQ(notices.fNotices[i], (std::array<int32_t, 3>{0x40000, created[i], 2}));
    EXPECT_TRUE(ovak::VTaskMgr::DeInit(5000));
}

// Declarations whose names lie outside the names buffer, a negative count
// and an unknown entry kind write nothing; the good one beside them does.
TEST_F(TypingMethods, BadDeclarationsAreSkipped)
{
    Script(
        {{"typing",
          {{{"kind", 1},
            {"names", {"gGood"}},
            {"definitions",
             {{{"nameOffset", 200}, {"command", 283}, {"entry", 2}},
              {{"nameOffset", -4}, {"command", 283}, {"entry", 2}},
              {{"nameOffset", 1}, {"command", 283}, {"entry", 2}},
              {{"name", 0}, {"command", 283}, {"entry", 9}},
              {{"name", 0}, {"command", 283}, {"entry", 2}}}}},
           // The buffer said shorter than its name: the name is cut off.
           {{"kind", 2}, {"names", {"aCut"}}, {"namesLength", 3}, {"definitions", {{{"name", 0}, {"command", 222}}}}},
           {{"kind", 3}, {"names", {"gNone"}}, {"count", -1}, {"definitions", {{{"name", 0}, {"command", 283}}}}}}}});
    RunTypingProject(false);
    EXPECT_EQ(typt_Read(MethodFile("Compiler_Variables_Inter")),
              "//%attributes = {\"invisible\":true}\nDeclare longint variable(<>gGood)");
    // A method with nothing to write is still made (the compiler asked).
    EXPECT_EQ(typt_Read(MethodFile("Compiler_Arrays")), "//%attributes = {\"invisible\":true}\n");
    EXPECT_FALSE(fs::exists(MethodFile("Compiler_Arrays_Inter")));
}

// A typing method locked by another user, or open in an editor, is not
// changed: the alert tells why.
TEST_F(TypingMethods, LockedMethodIsLeftAlone)
{
    ApplicationStrings strings;
    InterceptingPresenter presenter;
    const std::string before = typt_Read(MethodFile("Compiler_Variables"));
    Script({{"typing", {typt_Declarations()[0]}}});
    ovak::VRefPtr<ovak::V8ZUserLock> held;
    RunTypingProject(true, [&held](ovak::V8ZDatabase* inDatabase) {
        // Another process of the design environment has the method.
        const int32_t id = inDatabase->GetMethodIDFromName(ovak::VString("Compiler_Variables"));
        ASSERT_GT(id, 0);
        held = ovak::AdoptRef(inDatabase->GetUserLockManager()->AcquireMethod(id, nullptr, 0, nullptr, "e"));
        ASSERT_NE(held, nullptr);
    });
    EXPECT_EQ(typt_Read(MethodFile("Compiler_Variables")), before);
    const std::vector<std::string> texts = presenter.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("typing method"), std::string::npos) << texts.back();
}

}   // namespace
