// The command-line parser and its option templates: syntax of long and
// short options, values and switches, positional paths, "--", errors and
// their texts, and the usage listing, on a declaration like the
// application's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "toolbox/VArgOption.h"

using namespace ovak;
using Private::CommandLineParser::VArgOption;
using Private::CommandLineParser::VOptionBase;
namespace Arg = Extension::CommandLineParser;

namespace {

// The list holds the arguments without the program's name, which this form of the parser's
// constructor does not expect.
std::vector<VString> Args(std::initializer_list<const char*> inArgs)
{
    std::vector<VString> out;
    for (const char* a : inArgs)
        out.emplace_back(a);
    return out;
}

std::string Text(const VFilePath& inPath)
{
    return inPath.GetPath().ToStdString();
}

// The start-up options of the application, declared the way it does.
struct StartupOptions {
    // The parser gets the addresses of these members and writes to them during Run, so the object
    // has to outlive that call.
    VFilePath structure, data, project;
    VString userParam, openingMode, customDialog;
    bool createData = false, headless = false, dataless = false, version = false;
    std::vector<VFilePath> files;

    // Declares the options and then runs the parser. It returns 0 on success, or else kParseError
    // or kParseUsagePrinted.
    int Parse(VCommandLineParser& ioParser)
    {
        StOptionsInfos infos(ioParser);
        // Usage texts are added only when the usage was asked for. Texts and options are listed in
        // the order they are added, so this heading comes first.
        if (ioParser.IsProducingUsage())
            infos.AddUsageText(VString("8Z\n\n\n"));
        // The chain stops at the first refused declaration, which the check on ok below then
        // reports. The final true on custom-dialog hides it from the usage while it still works.
        bool ok = infos.RegisterOption('s', VString("structure"), &structure, VString("Structure file")) &&
                  infos.RegisterOption('d', VString("data"), &data, VString("Data file")) &&
                  infos.RegisterOption(0, VString("create-data"), &createData, VString("Create data file if it doesn't exist")) &&
                  infos.RegisterOption(0, VString("project"), &project, VString("Project file")) &&
                  infos.RegisterOption(0, VString("user-param"), &userParam, VString("Param for application")) &&
                  infos.RegisterOption(0, VString("opening-mode"), &openingMode, VString("Choose opening mode")) &&
                  infos.RegisterOption(0, VString("custom-dialog"), &customDialog, VString("dialog to show on startup"), true) &&
                  infos.RegisterOption(0, VString("headless"), &headless, VString("Start in headless mode")) &&
                  infos.RegisterOption(0, VString("dataless"), &dataless, VString("Don't open any data file")) &&
                  infos.RegisterPositional(&files);
        // This text has to come between the other options and version, because its place here
        // decides its place in the listing.
        if (ioParser.IsProducingUsage())
            infos.AddUsageText(VString("\nHelp:\n"));
        ok = ok && infos.RegisterOption(0, VString("version"), &version, VString("Print the version and exits"));
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(ok);
        return ioParser.Run();
    }
};

class CommandLineTest : public ::testing::Test {
protected:
    // The record of refused values is shared by all options, so messages from an earlier test
    // would otherwise be counted here.
    void SetUp() override { VOptionBase::ClearPrintedErrors(); }
    int Parse(std::initializer_list<const char*> inArgs)
    {
        // Each call needs a new parser, because one parser parses only once. fOptions is kept, so
        // values from an earlier call in the same test remain unless they are written again.
        fParser = std::make_unique<VCommandLineParser>(Args(inArgs));
        // Normal output and errors both go to a temporary file, which keeps them out of the test's
        // output. The tests read the texts back through GetPrinted and GetErrorsPrinted.
        fParser->SetOutputStreams(fSink, fSink);
        return fOptions.Parse(*fParser);
    }
    void TearDown() override
    {
        if (fSink != nullptr)
            std::fclose(fSink);
    }

    std::FILE* fSink = std::tmpfile();
    StartupOptions fOptions;
    std::unique_ptr<VCommandLineParser> fParser;
};

}  // namespace

TEST_F(CommandLineTest, LongShortAndInlineValues)
{
    // The line mixes the accepted spellings: a value as the next argument, a value after "=" for a
    // short and for a long option, and a switch without a value.
    ASSERT_EQ(Parse({"--structure", "/db/a.8zp", "-d=/db/a.data", "--user-param=x=y", "--headless", "--opening-mode",
                     "compiled"}),
              0);
    EXPECT_EQ(Text(fOptions.structure), "/db/a.8zp");
    EXPECT_EQ(Text(fOptions.data), "/db/a.data");
    EXPECT_EQ(fOptions.userParam.ToStdString(), "x=y") << "only the first '=' separates";
    EXPECT_EQ(fOptions.openingMode.ToStdString(), "compiled");
    EXPECT_TRUE(fOptions.headless);
    EXPECT_FALSE(fOptions.createData);
    EXPECT_FALSE(fOptions.dataless);
    EXPECT_TRUE(fOptions.files.empty());
    EXPECT_TRUE(VOptionBase::GetPrintedErrors().empty());
}

TEST_F(CommandLineTest, PositionalPathsAndEndOfOptions)
{
    // "-s" takes "/x/one" as its value and "/p/1" is the first path. "--" itself is dropped, and
    // the two arguments after it are paths, which makes three files.
    ASSERT_EQ(Parse({"-s", "/x/one", "/p/1", "--", "--headless", "/p/3"}), 0);
    EXPECT_FALSE(fOptions.headless) << "after \"--\" everything is positional";
    ASSERT_EQ(fOptions.files.size(), 3u);
    EXPECT_EQ(Text(fOptions.files[0]), "/p/1");
    // "--headless" is a relative path here, so the current folder is put in front of it. The full
    // text depends on where the test runs, and only the leading slash is checked.
    EXPECT_EQ(fOptions.files[1].GetPath().BeginsWith(VString("/"), true), true) << "relative texts become full paths";
    EXPECT_EQ(Text(fOptions.files[2]), "/p/3");
    EXPECT_EQ(Text(fOptions.structure), "/x/one");
}

TEST_F(CommandLineTest, OptionsWithoutValueTakeTheirFlag)
{
    // A text option followed by another option holds "1"; a path option
    // without a value is cleared; a switch does not swallow the next word.
    fOptions.structure = VFilePath(VString("/old"));
    // "--user-param" and "--structure" are each followed by another option and so get no value.
    // "/p/1" comes after a switch and therefore lands in files.
    ASSERT_EQ(Parse({"--user-param", "--structure", "--dataless", "/p/1", "--create-data=true"}), 0);
    EXPECT_EQ(fOptions.userParam.ToStdString(), "1");
    EXPECT_TRUE(fOptions.structure.IsEmpty());
    EXPECT_TRUE(fOptions.dataless);
    EXPECT_TRUE(fOptions.createData);
    ASSERT_EQ(fOptions.files.size(), 1u);

    ASSERT_EQ(Parse({"--opening-mode"}), 0);
    EXPECT_EQ(fOptions.openingMode.ToStdString(), "1");
    // "=" with nothing after it is a value that happens to be empty, unlike a missing value, which
    // gives "1". A path option refuses the same spelling, as the next test shows.
    ASSERT_EQ(Parse({"--user-param="}), 0);
    EXPECT_TRUE(fOptions.userParam.IsEmpty()) << "an explicit empty value stays empty";
}

TEST_F(CommandLineTest, RefusedArguments)
{
    // arguments -> what standard error or the option record says
    struct Case {
        std::initializer_list<const char*> args;
        // A refused value is recorded by the option itself, while an unknown option is reported by
        // the parser. Each row names the text for one of the two, and null means that place is not
        // checked.
        const char* printed;   // recorded by the option, or null
        const char* parserError;
    } cases[] = {
        {{"--nope"}, nullptr, "unknown option '--nope'"},
        {{"-x", "v"}, nullptr, "unknown option '-x'"},
        {{"-sd"}, nullptr, "unknown option '-sd'"},
        {{"--structure="}, "invalid value '': expected a valid filename or pathname", nullptr},
        {{"--headless=2"}, "invalid value '2': expected 0, 1, true or false", nullptr},
        {{"--headless=yes"}, "invalid value 'yes': expected 0, 1, true or false", nullptr},
    };
    // Short options cannot be joined: "-sd" is unknown although both "-s" and "-d" are declared.
    for (const Case& c : cases) {
        VOptionBase::ClearPrintedErrors();
        // The targets are reset for each row, so a value left by one row cannot hide or cause a
        // failure in the next.
        fOptions = StartupOptions();
        fParser = std::make_unique<VCommandLineParser>(Args(c.args));
        fParser->SetOutputStreams(fSink, fSink);
        EXPECT_EQ(fOptions.Parse(*fParser), VCommandLineParser::kParseError) << *c.args.begin();
        if (c.printed != nullptr) {
            ASSERT_EQ(VOptionBase::GetPrintedErrors().size(), 1u) << *c.args.begin();
            EXPECT_EQ(VOptionBase::GetPrintedErrors()[0], c.printed);
        }
        if (c.parserError != nullptr) {
            EXPECT_NE(fParser->GetErrorsPrinted().find(c.parserError), std::string::npos) << fParser->GetErrorsPrinted();
        }
        EXPECT_FALSE(fOptions.headless) << "a refused value leaves the target as it was";
    }

    // Without a positional target, a word that belongs to no option is an error.
    VCommandLineParser noPositional(Args({"stray"}));
    noPositional.SetOutputStreams(fSink, fSink);
    EXPECT_EQ(noPositional.Run(), VCommandLineParser::kParseError);
    EXPECT_NE(noPositional.GetErrorsPrinted().find("unexpected argument 'stray'"), std::string::npos);
}

TEST_F(CommandLineTest, UsageListsVisibleOptionsInOrder)
{
    // "--headless" stands before "--help" and is still not applied, so the request for usage is
    // recognized before any target is written.
    ASSERT_EQ(Parse({"--headless", "--help"}), VCommandLineParser::kParseUsagePrinted);
    EXPECT_FALSE(fOptions.headless) << "nothing is parsed when the usage is asked";
    const std::string usage = fParser->GetPrinted();
    // rfind with position 0 can match only at the start, so this asks whether the usage begins
    // with the heading.
    EXPECT_EQ(usage.rfind("8Z\n\n\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("-s, --structure <value>"), std::string::npos) << usage;
    EXPECT_NE(usage.find("Create data file if it doesn't exist\n"), std::string::npos);
    EXPECT_EQ(usage.find("custom-dialog"), std::string::npos) << "hidden";
    size_t help = usage.find("\nHelp:\n"), version = usage.find("--version"), dataless = usage.find("--dataless");
    ASSERT_NE(help, std::string::npos);
    // The two comparisons fix the order dataless, help text, version, which is the order of the
    // declarations.
    EXPECT_LT(dataless, help);
    EXPECT_LT(help, version);

    // Without "--help" the caller is not asked for the usage texts, and the
    // hidden option works.
    ASSERT_EQ(Parse({"--custom-dialog", "Start"}), 0);
    EXPECT_FALSE(fParser->IsProducingUsage());
    EXPECT_EQ(fOptions.customDialog.ToStdString(), "Start");
    EXPECT_TRUE(fParser->GetPrinted().empty());
}

TEST_F(CommandLineTest, DeclarationsAreCheckedAndRunOnce)
{
    VCommandLineParser parser(Args({"-a"}));
    bool a = false, b = false;
    StOptionsInfos infos(parser);
    EXPECT_TRUE(infos.RegisterOption('a', VString("alpha"), &a, VString()));
    // A letter or a name may be declared only once. Each of these two calls reuses just one of
    // them, so both checks are tested separately.
    EXPECT_FALSE(infos.RegisterOption('a', VString("other"), &b, VString())) << "letter taken";
    EXPECT_FALSE(infos.RegisterOption('b', VString("alpha"), &b, VString())) << "name taken";
    std::vector<VFilePath> p1, p2;
    EXPECT_TRUE(infos.RegisterPositional(&p1));
    EXPECT_FALSE(infos.RegisterPositional(&p2));
    // Refused declarations do not close the parser; the first Run does, and then even an unused
    // letter and name are turned down.
    EXPECT_TRUE(parser.IsAcceptingDeclarations());
    EXPECT_EQ(parser.Run(), 0);
    EXPECT_TRUE(a);
    // The target is reset by hand so that a second parse would show. The second Run only returns 0
    // again and writes nothing.
    a = false;
    EXPECT_EQ(parser.Run(), 0);
    EXPECT_FALSE(a) << "a second Run does not parse again";
    EXPECT_FALSE(parser.IsAcceptingDeclarations());
    EXPECT_FALSE(infos.RegisterOption('c', VString("late"), &b, VString()));
}

TEST_F(CommandLineTest, ArgcArgvConstructor)
{
    const char* argv[] = {"/usr/bin/app", "--flag", nullptr};
    // The count of 2 leaves out the closing null. The program's name must be skipped, since this
    // parser has no positional target and would refuse it as an unexpected argument.
    VCommandLineParser parser(2, argv);
    bool flag = false;
    StOptionsInfos infos(parser);
    ASSERT_TRUE(infos.RegisterOption(0, VString("flag"), &flag, VString()));
    EXPECT_EQ(parser.Run(), 0);
    EXPECT_TRUE(flag);
}

TEST(ArgOptionTest, BooleanWords)
{
    // Whether "TRUE" is accepted follows VString's own comparison, so the expected result is taken
    // from there and not fixed in the table.
    const bool caseFolds = VString("TRUE").EqualToString(VString("true"), false);
    // text -> accepted, value
    struct Case {
        const char* text;
        // In refused rows the value only decides what the target holds beforehand. Those rows show
        // that blanks are not trimmed (" true") and that numbers other than 0 and 1 are not taken
        // as true ("10").
        bool accepted, value;
    } cases[] = {{"1", true, true},       {"0", true, false},  {"true", true, true},  {"false", true, false},
                 {"TRUE", caseFolds, true}, {"2", false, false}, {"10", false, false}, {"", false, false},
                 {" true", false, false}, {"yes", false, false}};
    for (const Case& c : cases) {
        // The target starts as the opposite of the expected value, so an accepted text must really
        // write it, and a refused one must leave it alone.
        bool target = !c.value;
        bool before = target;
        EXPECT_EQ(Arg::Argument<bool>::Append(target, VString(c.text)), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(target, c.accepted ? c.value : before) << "'" << c.text << "'";
    }

    VCommandLineParser parser(std::vector<VString>{});
    bool target = false;
    VArgOption<bool> option('b', VString("bool"), &target, VString());
    VOptionBase::ClearPrintedErrors();
    // AppendArgument returns 0 for an accepted value and 1 for a refused one, the reverse of the
    // bool returned by Append.
    EXPECT_EQ(option.AppendArgument(parser, VString("2")), 1);
    EXPECT_FALSE(target);
    ASSERT_EQ(VOptionBase::GetPrintedErrors().size(), 1u);
    EXPECT_NE(VOptionBase::GetPrintedErrors()[0].find("expected 0, 1, true or false"), std::string::npos);
    // SetFlag gives a switch the value it has when it is named without a value.
    option.SetFlag();
    EXPECT_TRUE(target);

    VOptionBase base('z', VString("base"), VString(), true);
    EXPECT_EQ(base.AppendArgument(parser, VString("x")), 1) << "the base accepts nothing";
}

TEST(ArgOptionTest, PathsAndPathLists)
{
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs that overlap in time apart.
    fs::path dir = fs::temp_directory_path() / ("argopt_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    fs::path old = fs::current_path();
    // Relative texts are resolved against the current folder, which is moved to a known place
    // here. It belongs to the whole process, so the old one is kept for the end of the test.
    fs::current_path(dir);

    // text -> accepted, resulting path (relative to the temporary folder)
    const std::string root = dir.string();
    // "./sub/../base.data" is shortened although no such file exists, while "sub" gains a final
    // slash because it is a real folder. The last text has its length given as 3, since the zero
    // character inside it would otherwise end it early.
    struct Case {
        VString text;
        bool accepted;
        std::string path;
    } cases[] = {
        {VString("base.8zp"), true, root + "/base.8zp"},
        {VString("./sub/../base.data"), true, root + "/base.data"},
        {VString("sub"), true, root + "/sub/"},   // an existing folder
        {VString("/abs//x/./y"), true, "/abs/x/y"},
        {VString(""), false, ""},
        {VString(reinterpret_cast<const UniChar*>(u"a\u0000b"), 3), false, ""},
    };
    for (const Case& c : cases) {
        // The preset path shows that a refused text leaves a single target untouched.
        VFilePath target(VString("/unchanged"));
        EXPECT_EQ(Arg::Argument<VFilePath>::Append(target, c.text), c.accepted) << c.text.ToStdString();
        EXPECT_EQ(Text(target), c.accepted ? c.path : "/unchanged") << c.text.ToStdString();
    }

    VCommandLineParser parser(std::vector<VString>{});
    std::vector<VFilePath> list;
    VArgOption<std::vector<VFilePath>> option(0, VString("files"), &list, VString());
    VOptionBase::ClearPrintedErrors();
    EXPECT_EQ(option.AppendArgument(parser, VString("/a")), 0);
    // The list grows before the text is checked, so unlike a single path it does not stay as it
    // was: a refused value still adds an entry.
    EXPECT_EQ(option.AppendArgument(parser, VString("")), 1);
    ASSERT_EQ(list.size(), 2u) << "the refused value left its empty path";
    EXPECT_TRUE(list[1].IsEmpty());
    ASSERT_EQ(VOptionBase::GetPrintedErrors().size(), 1u);
    EXPECT_EQ(VOptionBase::GetPrintedErrors()[0], "invalid value '': expected a valid filename or pathname");
    // SetFlag replaces the list and does not append to it: the two entries become one empty path.
    option.SetFlag();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].IsEmpty());

    // The old folder is restored before the removal, so the process is not left standing in a
    // deleted folder.
    fs::current_path(old);
    fs::remove_all(dir);
}
