// The built application serving its database's methods over HTTP: a copy
// of the sample project whose start-up method keeps the application running
// while curl, on 127.0.0.1 at a port the test picks, asks for action URLs,
// CGI URLs and unclaimed URLs; the web methods answer through the web
// commands in web processes.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"

namespace fs = std::filesystem;

namespace {

void PackFolder(const fs::path& inFolder, const fs::path& inArchive)
{
    fs::remove(inArchive);
    zipFile zip = zipOpen64(inArchive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : fs::recursive_directory_iterator(inFolder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = fs::relative(entry.path(), inFolder).string();
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The start-up method: the options it is given, then a wait until a request
// of "/8zaction/Stop" sets <>stop (at most two minutes).
std::string StartupMethod(const std::string& inOptions)
{
    return "<>stop:=False\n" + inOptions +
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

class WebProcessRun : public ::testing::Test {
protected:
    // Builds the bundle with the project's extra methods and starts it.
    void Start(const std::map<std::string, std::string>& inMethods, const std::string& inOptions = {},
               const std::string& inWebSettings = {})
    {
        fBundle = fTemp.Path() + "/Sample";
        fs::copy(OVAK_SAMPLE_BUNDLE, fBundle, fs::copy_options::recursive);
        fs::remove_all(fBundle + "/Database/Data");
        fs::remove(fBundle + "/Database/inuse.txt");
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        const fs::path project = fTemp.Path() + "/Project";
        fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
        fPort = nettest::PickFreePort();
        apptest::WriteFile((project / "Sources/settings.8ZSettings").string(),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n"
                           "<general startup_environnement=\"1\"/>\n"
                           "<kestrune><web><standalone_server><configuration publish_at_startup=\"1\" allow_ssl=\"0\" "
                           "listening_address=\"127.0.0.1\" port_number=\"" +
                               std::to_string(fPort) + "\" " + inWebSettings +
                               "/></standalone_server></web></kestrune>\n</preferences>\n");
        apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(), StartupMethod(inOptions));
        apptest::WriteFile((project / "Sources/Methods/Stop.8zm").string(),
                           "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n");
        for (const auto& [name, code] : inMethods)
            apptest::WriteFile((project / ("Sources/" + name + ".8zm")).string(), code);
        PackFolder(project, fBundle + "/Database/Sample.8ZZ");
        fRun = std::thread([this] {
            fResult = apptest::Run(fBundle + "/bin/Sample", {"--headless", "--create-data"}, fHome, 150000);
        });
        // Ready when the service page answers.
        for (int i = 0; i < 600; ++i) {
            auto r = nettest::Curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", URL("/8zwebtest")});
            if (r.fOut == "200") {
                fReady = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void TearDown() override
    {
        if (fRun.joinable()) {
            nettest::Curl({"-s", URL("/8zaction/Stop")});
            fRun.join();
            EXPECT_EQ(fResult.fStatus, 0) << fResult.fOut << fResult.fErr;
        }
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    static std::string Body(const std::string& inOut)
    {
        const size_t at = inOut.rfind("\r\n\r\n");
        return at == std::string::npos ? std::string() : inOut.substr(at + 4);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    std::thread fRun;
    apptest::RunResult fResult;
};

TEST_F(WebProcessRun, AnActionURLRunsAWebMethodInAWebProcessWithTheRestOfTheURL)
{
    Start({{"Methods/Hello",
            "//%attributes = {\"publishedWeb\":true}\n"
            "Get process information(Current process number; vName; vState; vTime; vMode; vID; vType)\n"
            "Send html text(\"hello \"+$1+\" type \"+Value to text(vType))\n"},
           {"Methods/Hidden", "Send html text(\"must not run\")\n"}});
    ASSERT_TRUE(fReady) << fResult.fOut << fResult.fErr;
    auto r = nettest::Curl({"-s", "-i", URL("/8zaction/Hello/x/y?a=1")});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
    EXPECT_NE(r.fOut.find("Content-Type: text/html; charset=UTF-8"), std::string::npos) << r.fOut;
    EXPECT_EQ(Body(r.fOut), "hello /x/y?a=1 type -3");
    // Nothing follows the name: an empty $1.
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Hello")}).fOut), "hello  type -3");
    // Not allowed for the web, unknown, with "@" or empty: 404, nothing runs.
    for (const char* path : {"/8zaction/Hidden", "/8zaction/NoSuchMethod", "/8zaction/Hel@", "/8zaction/"}) {
        auto refused = nettest::Curl({"-s", "-i", URL(path)});
        EXPECT_EQ(nettest::StatusOf(refused.fOut), 404) << path;
        EXPECT_EQ(refused.fOut.find("must not run"), std::string::npos) << path;
    }
}

}  // namespace
