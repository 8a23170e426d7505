// The SQL service of the built application follows the database's settings:
// launched with the database when they ask for it, and started by the
// command on the port and address they name (127.0.0.1 here, never every
// address). The listener is read from the kernel's table of sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// The local addresses ("0100007F:1F90") of the IPv4 and IPv6 sockets that
// listen on inPort.
std::string ServiceListenersOnPort(int inPort)
{
    // The kernel writes ports as four upper-case hexadecimal digits, so 8080 becomes ":1F90".
    // These five characters and the ending zero fit the buffer.
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", inPort);
    std::string found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table holds the column titles.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            // State 0A is a listening socket, which leaves out connections on the same port. The
            // size test comes before the subtraction, which would wrap around on a shorter text.
            if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, port) == 0)
                found += local + " ";
        }
    }
    // Each address is followed by a space, so a second listener makes the text longer and an exact
    // comparison with one address fails.
    return found;
}

// Asks up to 100 times, 100 milliseconds apart, because the service may open its port after the
// web server already answers. An empty text means that nothing listened within about ten seconds.
std::string WaitForServiceListener(int inPort)
{
    for (int i = 0; i < 100; ++i) {
        const std::string found = ServiceListenersOnPort(inPort);
        if (!found.empty())
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// Waits until "/8zaction/Stop" (at most two minutes), after inFirst.
std::string ServiceStartupMethod(const std::string& inFirst)
{
    return "<>stop:=False\n" + inFirst +
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

// One way to start the service. The start-up lines are put in front of other code, so they must be
// empty or end with a line break.
struct ServiceCase {
    const char* fName;
    bool fLaunchAtStartup;
    const char* fStartupLines;
};

TEST(SQLServiceSettingsRun, TheServiceListensWhereTheSettingsSay)
{
    // Each case uses one way only: the setting is on without the command, or off with it, so
    // neither can hide a failure of the other.
    const ServiceCase cases[] = {
        {"launched with the database", true, ""},
        {"started by the command", false, "Start sql server\n"},
    };
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.fName);
        apptest::TempDir temp;
        const std::string home = temp.Path() + "/home";
        fs::create_directories(home);
        const int webPort = nettest::PickFreePort();
        const int sqlPort = nettest::PickFreePort();
        const std::map<std::string, std::string> methods = {
            {"Methods/Stop", "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n"}};
        // The address is written as one decimal number: 2130706433 is 0x7F000001, which is
        // 127.0.0.1.
        const std::string sql = std::string("<sql><publication launch_at_startup=\"") +
                                (c.fLaunchAtStartup ? "1" : "0") + "\" port_number=\"" + std::to_string(sqlPort) +
                                "\" ip_address=\"2130706433\"/></sql>";
        const std::string bundle = webtest::MakeSampleWebBundle(
            OVAK_SAMPLE_BUNDLE, temp.Path(), webPort, "", ServiceStartupMethod(c.fStartupLines), methods,
            [&sql](const std::string& inProject) {
                // Runs on the project's own settings file. An ASSERT in here leaves only this
                // function, not the test, though the failure is recorded.
                const std::string path = inProject + "/Sources/settings.8ZSettings";
                std::string text = apptest::ReadFile(path);
                const size_t at = text.find("</kestrune>");
                ASSERT_NE(at, std::string::npos);
                text.insert(at, sql);
                apptest::WriteFile(path, text);
            });
        ASSERT_FALSE(bundle.empty());
        webtest::SampleRun run;
        ASSERT_TRUE(run.Start(bundle, home, webPort, 60000)) << run.Result().fErr;
        char loopback[16];
        std::snprintf(loopback, sizeof loopback, "0100007F:%04X ", sqlPort);
        EXPECT_EQ(WaitForServiceListener(sqlPort), loopback);
        EXPECT_TRUE(run.Stop());
        EXPECT_EQ(run.Result().fStatus, 0) << run.Result().fOut << run.Result().fErr;
    }
}

}   // namespace
