// Tags processed by a component's code while the host serves a request are
// written in the character set of the component's own settings, not in the
// host web server's: the built application on 127.0.0.1, fetched with curl.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

std::string StartupMethod()
{
    return "<>stop:=False\n"
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

// "é<" through a value tag.
const char kTagged[] =
    "$t:=\"\"\nProcess html tags(\"[<!--8ZVAR Character of code(233)+Character of code(60)-->]\";$t)\n$0:=$t\n";

// Writes a component project with its settings and its methods.
void WriteComponent(const fs::path& inProject, const std::string& inName, const std::string& inSettings,
                    const std::map<std::string, std::string>& inMethods)
{
    apptest::WriteFile((inProject / (inName + ".8ZProject")).string(), "{}");
    if (!inSettings.empty())
        apptest::WriteFile((inProject / "Sources/settings.8ZSettings").string(),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<kestrune><web>"
                           "<standalone_server><options>" +
                               inSettings + "</options></standalone_server></web></kestrune>\n</preferences>\n");
    for (const auto& [method, text] : inMethods)
        apptest::WriteFile((inProject / "Sources/Methods" / (method + ".8zm")).string(),
                           "//%attributes = {\"shared\":true}\n" + text);
}

TEST(TagComponentCharsetRun, AComponentsTagsFollowItsOwnCharacterSetSettings)
{
    apptest::TempDir temp;
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const int port = nettest::PickFreePort();
    std::map<std::string, std::string> methods;
    methods["Methods/Stop"] = "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n";
    methods["Methods/HostTags"] = std::string("//%attributes = {\"shared\":true}\n") + kTagged;
    methods["Methods/Page"] = "//%attributes = {\"publishedWeb\":true}\n"
                              "Send html text(HostTags+\"|\"+LatinTags+\"|\"+PlainTags)\n";
    const std::string bundle =
        webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, temp.Path(), port, "", StartupMethod(), methods);
    ASSERT_FALSE(bundle.empty());
    const fs::path components = fs::path(bundle) / "Components";
    // Latin-1 without extended characters: "é" becomes a reference.
    WriteComponent(components / "Latin.8zbase/Project", "Latin",
                   "<text_conversion send_extended=\"false\" standard_set=\"ISO-8859-1\"/>", {{"LatinTags", kTagged}});
    // No settings of its own: the defaults (UTF-8), whatever the host says.
    WriteComponent(components / "Plain.8zbase/Project", "Plain", "", {{"PlainTags", kTagged}});

    webtest::SampleRun app;
    ASSERT_TRUE(app.Start(bundle, home, port, 150000)) << app.Result().fOut << app.Result().fErr;
    auto r = nettest::Curl({"-s", "-i", app.URL("/8zaction/Page")});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
    const size_t at = r.fOut.find("\r\n\r\n");
    ASSERT_NE(at, std::string::npos) << r.fOut;
    EXPECT_EQ(r.fOut.substr(at + 4), "[\xc3\xa9&lt;]|[&#233;&lt;]|[\xc3\xa9&lt;]") << r.fOut;
    EXPECT_TRUE(app.Stop());
    EXPECT_EQ(app.Result().fStatus, 0) << app.Result().fOut << app.Result().fErr;
}

}   // namespace
