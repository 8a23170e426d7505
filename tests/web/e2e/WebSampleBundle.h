// A copy of the built sample application whose project publishes its web
// server on 127.0.0.1 at a given port, with extra methods: shared by the web
// process tests and the web action benchmark.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"

namespace webtest {

// Copies the bundle at inBuiltBundle into inFolder/Sample (fresh data), its
// project with the web settings (inWebSettings: more attributes of the
// configuration element), the start-up method and the methods ("Methods/…",
// "DatabaseMethods/…" without extension), the last edits of the project
// folder (inEditProject), packed with zip. The path of the
// bundle, empty when it could not be made.
inline std::string MakeSampleWebBundle(const std::string& inBuiltBundle, const std::string& inFolder, int inPort,
                                       const std::string& inWebSettings, const std::string& inStartupMethod,
                                       const std::map<std::string, std::string>& inMethods,
                                       const std::function<void(const std::string&)>& inEditProject = {})
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(inFolder) / "Sample";
    fs::copy(inBuiltBundle, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle / "Database/Data");
    fs::remove(bundle / "Database/inuse.txt");
    const fs::path project = fs::path(inFolder) / "Project";
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile((project / "Sources/settings.8ZSettings").string(),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n"
                       "<general startup_environnement=\"1\"/>\n"
                       "<kestrune><web><standalone_server><configuration publish_at_startup=\"1\" allow_ssl=\"0\" "
                       "listening_address=\"127.0.0.1\" port_number=\"" +
                           std::to_string(inPort) + "\" " + inWebSettings +
                           "/></standalone_server></web></kestrune>\n</preferences>\n");
    apptest::WriteFile((project / "Sources/DatabaseMethods/onStartup.8zm").string(), inStartupMethod);
    for (const auto& [name, code] : inMethods)
        apptest::WriteFile((project / ("Sources/" + name + ".8zm")).string(), code);
    // Last changes of the project's files (its folder given) before it is packed.
    if (inEditProject)
        inEditProject(project.string());
    const fs::path archive = bundle / "Database/Sample.8ZZ";
    fs::remove(archive);
    const std::string pack = "cd '" + project.string() + "' && zip -qr '" + archive.string() + "' . >/dev/null";
    return std::system(pack.c_str()) == 0 ? bundle.string() : std::string();
}

// A bundle made above, run headless in a thread of its own: ready once
// inReadyPath answers 200 on 127.0.0.1 at its port; stopped through the
// "Stop" action every such bundle has, which ends its start-up method.
// Start waits as long as the application runs (at most inLimitMs, its
// own bound): a start that fails ends it, and a slow one (a loaded
// machine, a sanitizer's build) is still waited for. When it never got
// ready the application has ended and its output is in Result().
class SampleRun {
public:
    SampleRun() = default;
    SampleRun(const SampleRun&) = delete;
    SampleRun& operator=(const SampleRun&) = delete;
    ~SampleRun() { (void)Stop(); }

    // inMoreArgs follow the application's own (a shortcut file, for one).
    bool Start(const std::string& inBundle, const std::string& inHome, int inPort, int inLimitMs,
               const std::string& inReadyPath = "/8zwebtest", const std::vector<std::string>& inMoreArgs = {})
    {
        fPort = inPort;
        fEnded = false;
        fRun = std::thread([this, inBundle, inHome, inLimitMs, inMoreArgs] {
            std::vector<std::string> args = {"--headless", "--create-data"};
            args.insert(args.end(), inMoreArgs.begin(), inMoreArgs.end());
            fResult = apptest::Run(inBundle + "/bin/Sample", args, inHome, inLimitMs);
            fEnded = true;
        });
        while (!fReady && !fEnded) {
            fReady = nettest::Curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", URL(inReadyPath)}).fOut == "200";
            if (!fReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!fReady)
            fRun.join();
        return fReady;
    }
    // Asks the application to end and waits for it; false when it was not
    // running.
    bool Stop()
    {
        if (!fRun.joinable())
            return false;
        (void)nettest::Curl({"-s", URL("/8zaction/Stop")});
        fRun.join();
        return true;
    }
    bool IsReady() const { return fReady; }
    // The application's exit status and output, once stopped (or once a
    // start failed); empty while it runs.
    const apptest::RunResult& Result() const
    {
        static const apptest::RunResult sRunning;
        return fRun.joinable() ? sRunning : fResult;
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }

private:
    int fPort = 0;
    bool fReady = false;
    std::atomic<bool> fEnded{false};
    std::thread fRun;
    apptest::RunResult fResult;
};

}   // namespace webtest
