// The compiler's shipped syntax messages, and the syntax commands that check and show project methods (run from method text
// through the interpreter harness, over a fake method source of the current
// database), with the logs they write into the logs folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/FakeMethodSource.h"
#include "InterpreterHarness.h"
#include "ParserTestSupport.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseParameters.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"

using namespace parse_test;
using ovak::VString;

namespace {

const Line kBad = {Var("x"), K(assigne), K(parend), Num(2)};   // caught by the error rule
const Line kFourche = {Var("a"), Op(stfourche), Var("b")};      // caught by the error rule

// The shipped messages of the compiler's list: the failed parse (1) and a
// recorded code, each showing the error's token.
TEST(CompilerErrors, ShippedMessagesShowTheToken)
{
    ovak::VRefPtr<ovak::VXliffLocalizationManager> shipped(
        ovak::VXliffLocalizationManager::Create(OVAK_SOURCE_DIR "/app_resources/en.lproj"), false);
    ASSERT_TRUE(shipped);
    for (int code : {1, -10717}) {
        VString text;
        ASSERT_TRUE(shipped->LocalizeStrSharpCode(519, code, text)) << code;
        EXPECT_NE(text.ToStdString().find("{0}"), std::string::npos) << code;
    }
}

// The current database (with the fake method source) and its logs folder
// beside a structure file of a temporary folder.
class SyntaxMethodCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "syntaxcmdXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fFolders.fStructureFile =
            ovak::VRefPtr<ovak::VFile>(new ovak::VFile(ovak::VFilePath(VString((fRoot + "/Base.8ZB").c_str()))),
                                       false);
        // Beside a writable data file, the logs folder is the data file's.
        fFolders.fDataFile =
            ovak::VRefPtr<ovak::VFile>(new ovak::VFile(ovak::VFilePath(VString((fRoot + "/Base.8ZD").c_str()))),
                                       false);
        fSavedFolders = ovak::Get8ZApplicationFolderDatabase();
        ovak::Set8ZApplicationFolderDatabase(&fFolders);
        fSavedHost = ovak::db_GetHostDatabase();
        ovak::db_SetHostDatabase(&fDatabase);
    }
    void TearDown() override
    {
        ovak::db_SetHostDatabase(fSavedHost);
        ovak::Set8ZApplicationFolderDatabase(fSavedFolders);
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    // The content of a log (byte-order mark included); "<none>" when absent.
    std::string Log(const std::string& inName) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fRoot))
            if (entry.path().filename() == inName) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                return s.str();
            }
        return "<none>";
    }

    class Database : public ovak::V8ZDatabase {
    public:
        bool IsRemote() const override { return fRemote; }
        bool fRemote = false;
    };
    std::string fRoot;
    ovak::St8ZFolderDatabase fFolders;
    const ovak::St8ZFolderDatabase* fSavedFolders = nullptr;
    ovak::V8ZDatabase* fSavedHost = nullptr;
    Database fDatabase;
    lang_test::FakeMethodSource fMethods{&fDatabase};
};

const std::string kBOM = "\xEF\xBB\xBF";

TEST_F(SyntaxMethodCommands, ParseMethodLogsEachFailingLine)
{
    fMethods.Add("Calc", Method({kAssignX, kAssignX, kBad, kAssignX}));
    fMethods.Add("Good", Method({kAssignX, {Var("y"), K(assigne), Var("x")}}));
    fMethods.Add("Empty", nullptr);
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vCalc:=_8Z_SYNTAX_PARSE_METHOD(\"calc\")\nvGood:=_8Z_SYNTAX_PARSE_METHOD(\"Good\")\n"
                    "vNone:=_8Z_SYNTAX_PARSE_METHOD(\"Nothing\")\nvEmpty:=_8Z_SYNTAX_PARSE_METHOD(\"Empty\")"),
              0);
    EXPECT_FALSE(h.Bool("vCalc"));
    // One line for the line alone, one for the error of the whole method.
    EXPECT_EQ(Log("do_SyntaxParseMethod.calc.log"), kBOM + "Calc_3\nCalc_3\n");
    EXPECT_TRUE(h.Bool("vGood"));
    EXPECT_TRUE(h.Bool("vNone"));
    EXPECT_TRUE(h.Bool("vEmpty"));   // a void method is logged only when something fails
    EXPECT_EQ(Log("do_SyntaxParseMethod.Good.log"), "<none>");
    EXPECT_EQ(Log("do_SyntaxParseMethod.Empty.log"), "<none>");
}

TEST_F(SyntaxMethodCommands, ALogNameCannotLeaveTheLogsFolder)
{
    fMethods.Add("a/../../escape", Method({kBad}));
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vOK:=_8Z_SYNTAX_PARSE_METHOD(\"a/../../escape\")"), 0);
    EXPECT_FALSE(h.Bool("vOK"));
    EXPECT_EQ(Log("do_SyntaxParseMethod.a_.._.._escape.log").substr(0, 3), kBOM);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(fRoot).parent_path() / "escape.log"));
}

TEST_F(SyntaxMethodCommands, ParseAllChecksEveryMethodOutsideTheTrash)
{
    Line deep;
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(pareng));
    deep.push_back(Var("a"));
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(parend));
    fMethods.Add("Calc", Method({kAssignX, kBad}));        // caught by error rules: passes
    fMethods.Add("Deep", Method({kAssignX, deep}));         // fails alone and whole
    fMethods.Add("Void", nullptr);
    fMethods.Add("(Old)", Method({deep}), true, true);      // in the trash: not checked
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vAll:=_8Z_SYNTAX_PARSE_ALL\nvExt:=_8Z_SYNTAX_EXTENDED_PARSE"), 0);
    EXPECT_FALSE(h.Bool("vAll"));
    EXPECT_EQ(Log("do_SyntaxParseAll.log"), kBOM + "Deep_2\nDeep\nVoid is void!\n");
    // No components: nothing is parsed and the answer is true.
    EXPECT_TRUE(h.Bool("vExt"));
}

TEST_F(SyntaxMethodCommands, MethodTokensAndTransforms)
{
    fMethods.Add("Calc", Method({kAssignX, {Var("o"), Mem("name"), K(assigne), Num(2)}}));
    Line deep;
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(pareng));
    deep.push_back(Var("a"));
    for (int i = 0; i < 400; ++i)
        deep.push_back(K(parend));
    fMethods.Add("Deep", Method({deep}));
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vT:=_8Z_GET_METHOD_TOKENS(\"Calc\")\nvNone:=_8Z_GET_METHOD_TOKENS(\"Nothing\")\n"
                    "vOK:=_8Z_SYNTAX_PREPROCESS_METHOD(\"Calc\")\nvBad:=_8Z_SYNTAX_PREPROCESS_METHOD(\"Deep\")\n"
                    "vP:=_8Z Get Preprocessed Method(\"Calc\";vCode;vErrors)"),
              0);
    EXPECT_EQ(h.Text("vT"), "localvar assigne constante localvar tokenMember assigne constante ");
    EXPECT_EQ(h.Text("vNone"), "");
    EXPECT_TRUE(h.Bool("vOK"));
    EXPECT_FALSE(h.Bool("vBad"));
    EXPECT_EQ(Log("do_SyntaxTransformedMethod.Deep.log"), kBOM + "Deep\n");
    EXPECT_TRUE(h.Bool("vP"));
    // The member assignment is rewritten into the set command, line for line.
    EXPECT_EQ(h.Text("vCode").find(".name"), std::string::npos) << h.Text("vCode");
    EXPECT_NE(h.Text("vCode").find("\n"), std::string::npos) << h.Text("vCode");
    EXPECT_EQ(h.Text("vErrors"), "");
}

TEST_F(SyntaxMethodCommands, PreprocessedMethodWithErrorsListsThem)
{
    fMethods.Add("Calc", Method({kAssignX, kBad, kAssignX, kFourche}));
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vP:=_8Z Get Preprocessed Method(\"Calc\";vCode;vErrors)\n"
                    "vQ:=_8Z Get Preprocessed Method(\"Nothing\";vCode2;vErrors2)"),
              0);
    EXPECT_FALSE(h.Bool("vP"));
    const std::string errors = h.Text("vErrors");
    EXPECT_EQ(errors.rfind("2 ", 0), 0u) << errors;
    EXPECT_NE(errors.find("\n4 "), std::string::npos) << errors;
    EXPECT_EQ(errors.back(), '\n');
    EXPECT_TRUE(h.Bool("vQ"));
    EXPECT_EQ(h.Text("vCode2"), "");
    EXPECT_EQ(h.Text("vErrors2"), "");
}

TEST_F(SyntaxMethodCommands, DisableTokensSetsTheStructureVersion)
{
    for (bool remote : {false, true}) {
        std::vector<uint8_t> block = ovak::db_NewParamBlock(0);
        ASSERT_TRUE(ovak::db_SetParamLong(block, ovak::kParamOffset_StructureVersion, 20));
        fDatabase.SetParamBlock(block);
        fDatabase.fRemote = remote;
        interp_test::Harness h;
        EXPECT_EQ(h.Run("_8Z_FORCE_DISABLE_TOKENS"), 0);
        // A remote database's record is the server's: left as it is.
        EXPECT_EQ(ovak::db_GetParamLong(fDatabase.GetParamBlock(), ovak::kParamOffset_StructureVersion),
                  remote ? 20 : 25)
            << remote;
    }
}

TEST(SyntaxDataSources, ExpressionsAreReadWrittenAndStamped)
{
    interp_test::Harness h;
    EXPECT_EQ(h.Run("vX:=5\n_8Z SET DATASOURCE VALUE(\"vX\";42)\nvY:=_8Z Get datasource value(\"vX+1\")\n"
                    "vS:=_8Z Get datasource stamp(\"vX\")"),
              0);
    EXPECT_EQ(h.Real("vX"), 42);
    EXPECT_EQ(h.Real("vY"), 43);
    // A value that cannot go into the expression's source is a language error.
    EXPECT_NE(h.Run("_8Z SET DATASOURCE VALUE(\"vX+1\";1)"), 0);
}

// Reading a source leaves its value where it is: a text, a BLOB, an array
// element and a computed text read twice each, and the variables they
// come from still hold their values afterwards (reading once freed the
// variable's storage).
TEST(SyntaxDataSources, ReadingAValueLeavesItsVariableWhole)
{
    interp_test::Harness h;
    ASSERT_EQ(h.Run("vText:=\"a longer text than fits inline\"\nDeclare blob(vBlob)\nSet blob length(vBlob;40;65)\n"
                    "Declare text array(aT;2)\naT{2}:=\"second element of the array\""),
              0);
    const struct {
        const char* fSource;
        const char* fShown;
    } kCases[] = {
        {"vText", "a longer text than fits inline"},
        {"aT{2}", "second element of the array"},
        {"vText+vText", "a longer text than fits inlinea longer text than fits inline"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fSource);
        const std::string quoted = std::string("\"") + c.fSource + "\"";
        ASSERT_EQ(h.Run("vOne:=_8Z Get datasource value(" + quoted + ")\nvTwo:=_8Z Get datasource value(" + quoted +
                        ")\nvText:=vText\naT{2}:=aT{2}"),
                  0);
        EXPECT_EQ(h.Text("vOne"), c.fShown);
        EXPECT_EQ(h.Text("vTwo"), c.fShown);
        EXPECT_EQ(h.Text("vText"), "a longer text than fits inline");
    }
    ASSERT_EQ(h.Run("vB1:=_8Z Get datasource value(\"vBlob\")\nvB2:=_8Z Get datasource value(\"vBlob\")\n"
                    "vSize:=Blob length(vBlob)\nvByte:=vBlob{39}\nvCopied:=Blob length(vB2)"),
              0);
    EXPECT_EQ(h.Real("vSize"), 40);
    EXPECT_EQ(h.Real("vByte"), 65);
    EXPECT_EQ(h.Real("vCopied"), 40);
}

}  // namespace
