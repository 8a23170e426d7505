// Every example that "--help" gives, run as it is shown in a fixture
// project named as the examples name it: the headless run, the run with a
// window (drawn in memory here), the server of the project folder, and a
// client of it, which gets the project from the server and runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The command lines of the help's examples, as words.
std::vector<std::vector<std::string>> HelpExamples()
{
    testdaemon::Daemon help({OVAK_8Z_EXE, "--help"});
    std::vector<std::vector<std::string>> examples;
    // Every line to the end of the output: a blank line of the help is not
    // its end, whether the program has exited by then or not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::string line = help.ReadLine(15000); !help.AtEnd() && std::chrono::steady_clock::now() < deadline;
         line = help.ReadLine(15000)) {
        if (line.rfind("  8z ", 0) != 0)
            continue;
        std::istringstream words(line);
        std::vector<std::string> example;
        for (std::string word; words >> word;)
            example.push_back(word);
        examples.push_back(example);
    }
    EXPECT_EQ(help.WaitForExit(15000), 0);
    return examples;
}

// The lines of a run until it ends (at most 30 s).
std::vector<std::string> LinesOf(testdaemon::Daemon& inRun)
{
    std::vector<std::string> lines;
    for (std::string line = inRun.ReadLine(30000); !line.empty(); line = inRun.ReadLine(30000))
        lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& inLines, const std::string& inLine)
{
    return std::find(inLines.begin(), inLines.end(), inLine) != inLines.end();
}

}   // namespace

TEST(HelpExamples, EachExampleWorksAsShown)
{
    const fs::path root = fs::temp_directory_path() / ("help_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const int port = testsupport::ReservePort();
    ASSERT_GT(port, 0);
    // The project of the examples, the sample's named as they name it: its
    // start-up method says where it runs and quits; it is served on the
    // port the test reserved.
    const fs::path project = root / "MyShop/Project";
    fs::create_directories(root / "MyShop");
    fs::copy(fs::path(OVAK_SAMPLE_SOURCE) / "Project", project, fs::copy_options::recursive);
    fs::rename(project / "Sample.8ZProject", project / "MyShop.8ZProject");
    WriteText(project / "Sources/settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<kestrune><server><network><options "
              "publication_port=\"" +
                  std::to_string(port) + "\"/></network></server></kestrune>\n</preferences>\n");
    WriteText(project / "Sources/DatabaseMethods/onStartup.8zm",
              "$kind:=\"local\"\nIf (Application type=4)\n$kind:=\"client\"\nEnd if\n"
              "LOG EVENT(6;\"example: \"+$kind+Character of code(10))\nQuit application\n");

    // The shortcut file of the last example names the served database.
    const fs::path shortcut = root / "Clerk.8ZLink";
    WriteText(shortcut, "<database_shortcut server_path=\"127.0.0.1:" + std::to_string(port) +
                            "\" server_database_name=\"MyShop\" is_remote=\"true\" user_name=\"Designer\"/>\n");
    fs::permissions(shortcut, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

    const std::vector<std::vector<std::string>> examples = HelpExamples();
    ASSERT_EQ(examples.size(), 5u);
    std::unique_ptr<testdaemon::Daemon> server;
    for (std::vector<std::string> example : examples) {
        // The examples' relative project path lies in the fixture's folder,
        // and their server address is the reserved port's.
        example[0] = OVAK_8Z_EXE;
        bool serve = false, client = false;
        for (std::string& word : example) {
            if (word.rfind("MyShop/", 0) == 0)
                word = (root / word).string();
            if (word == shortcut.filename().string()) {
                word = shortcut.string();
                client = true;
            }
            if (word == "127.0.0.1:19813") {
                word = "127.0.0.1:" + std::to_string(port);
                client = true;
            }
            serve = serve || word == "--serve";
        }
        SCOPED_TRACE(::testing::PrintToString(example));
        if (serve) {
            server = std::make_unique<testdaemon::Daemon>(example, true);
            std::string said;
            for (std::string line = server->ReadLine(30000); !line.empty(); line = server->ReadLine(30000))
                if (line.rfind("Serving ", 0) == 0) {
                    said = line;
                    break;
                }
            EXPECT_EQ(said, "Serving MyShop on 127.0.0.1:" + std::to_string(port));
            continue;
        }
        testdaemon::Daemon run(example, true);
        const std::vector<std::string> lines = LinesOf(run);
        // A run that does not end shows where it and the server wait.
        const int status = run.WaitForExit(30000);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(lines)
                             << (status == -1 ? "\nstacks of the run:\n" + run.ThreadStacks() +
                                                    (server ? "stacks of the server:\n" + server->ThreadStacks() : "")
                                              : std::string());
        EXPECT_TRUE(Has(lines, client ? "example: client" : "example: local")) << ::testing::PrintToString(lines);
    }
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Terminate(15000), 0);
    std::error_code ec;
    fs::remove_all(root, ec);
}
