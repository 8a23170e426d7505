// A copy of the built sample application whose project publishes its web
// server on 127.0.0.1 at a given port, with extra methods: shared by the web
// process tests and the web action benchmark.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/app/startup/AppTestSupport.h"

namespace webtest {

// Copies the bundle at inBuiltBundle into inFolder/Sample (fresh data), its
// project with the web settings (inWebSettings: more attributes of the
// configuration element), the start-up method and the methods ("Methods/…",
// "DatabaseMethods/…" without extension), packed with zip. The path of the
// bundle, empty when it could not be made.
inline std::string MakeSampleWebBundle(const std::string& inBuiltBundle, const std::string& inFolder, int inPort,
                                       const std::string& inWebSettings, const std::string& inStartupMethod,
                                       const std::map<std::string, std::string>& inMethods)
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
    const fs::path archive = bundle / "Database/Sample.8ZZ";
    fs::remove(archive);
    const std::string pack = "cd '" + project.string() + "' && zip -qr '" + archive.string() + "' . >/dev/null";
    return std::system(pack.c_str()) == 0 ? bundle.string() : std::string();
}

}   // namespace webtest
