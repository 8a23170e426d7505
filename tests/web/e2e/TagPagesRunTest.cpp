// Tag pages of the web folder served by the built application and fetched
// with curl on 127.0.0.1: a table loop over a selection, the value, code and
// condition tags of a ".shtm" page, includes kept inside the web folder,
// 619 sending an HTML file tag-processed and a PNG as it is, the statistics
// page with its style sheet from the cache, and a picture of a page served
// at its "/8ZImg/" URL.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// A 1×1 PNG.
const unsigned char kPNG[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                              0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class TagPagesRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        const std::string startup =
            "<>stop:=False\n"
            "Create new record([Customer])\n[Customer]Name:=\"Ann\"\nSave current record([Customer])\n"
            "Create new record([Customer])\n[Customer]Name:=\"Bob\"\nSave current record([Customer])\n"
            "Create new record([Customer])\n[Customer]Name:=\"Cy\"\nSave current record([Customer])\n"
            "$end:=Milli seconds+120000\n"
            "While ((Not(<>stop)) & (Milli seconds<$end))\n"
            "\tDelay process(Current process number; 2)\n"
            "End while\n";
        std::map<std::string, std::string> methods;
        methods["Methods/Stop"] = "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n";
        methods["Methods/SendFile"] =
            "//%attributes = {\"publishedWeb\":true}\nSend html file(Part of a text($1; 2))\n";
        methods["Methods/CacheList"] =
            "//%attributes = {\"publishedWeb\":true}\nDeclare text array(aP;0)\nDeclare longint array(aH;0)\n"
            "Web cache statistics(aP;aH;vUsed)\n$t:=\"\"\nFor ($i;1;Array length(aP))\n"
            "$t:=$t+aP{$i}+\"=\"+Value to text(aH{$i})+\"\\n\"\nEnd for\n"
            "Send html text($t+\"used \"+Value to text(vUsed))\n";
        methods["Methods/Twice"] = "//%attributes = {\"publishedWeb\":true}\n$0:=\"<\"+$1+$1+\">\"\n";
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, "", startup, methods);
        ASSERT_FALSE(fBundle.empty());
        fWeb = fBundle + "/Database/WebFolder";
        fs::create_directories(fWeb + "/sub");
        apptest::WriteFile(fWeb + "/index.html", "<html><body>home</body></html>");
        apptest::WriteFile(fWeb + "/list.shtm",
                           "<ul><!--#8ZCODE\nSelect all records([Customer])\n-->"
                           "<!--8ZLOOP [Customer]--><li><!--8ZVAR [Customer]Name--></li><!--8ZENDLOOP--></ul>");
        apptest::WriteFile(fWeb + "/page.shtm",
                           "<!--#8ZCODE\n$n:=2\n-->"
                           "<!--8ZIF $n=1-->one<!--8ZELSEIF $n=2-->two<!--8ZELSE-->other<!--8ZENDIF-->|"
                           "<!--8ZEVAL $m:=$n*10--><!--8ZVAR $m-->|$8ZTEXT(\"<\"+\"x\")|"
                           "<!--8ZACTION/Twice/ab-->|<!--8ZACTION/Stopped/no-->");
        apptest::WriteFile(fWeb + "/sub/part.html",
                           "<html><head><title>t</title></head><BODY class=\"p\">part <!--8ZVAR 1+2--></body></html>");
        apptest::WriteFile(fWeb + "/inc.shtm", "[<!--8ZINCLUDE sub/part.html-->][<!--8ZINCLUDE ../secret.txt-->]"
                                               "[<!--8ZINCLUDE link.html-->][<!--8ZINCLUDE inc.shtm-->]");
        apptest::WriteFile(fBundle + "/Database/secret.txt", "SECRET");
        fs::create_symlink(fBundle + "/Database/secret.txt", fWeb + "/link.html");
        apptest::WriteFile(fWeb + "/sent.html", "<p><!--8ZVAR 6*7--></p>");
        apptest::WriteFile(fWeb + "/pic.png", std::string(reinterpret_cast<const char*>(kPNG), sizeof kPNG));
        // The picture comes in through the HTTP client from the web folder.
        apptest::WriteFile(fWeb + "/pic.shtm", "<!--#8ZCODE\nDeclare picture($p)\n$s:=Http get(\"http://127.0.0.1:" +
                                                   std::to_string(fPort) + "/pic.png\";$p)\n--><!--8ZVAR $p-->");
        // A picture browsers may not show: its page's image is a JPEG.
        apptest::WriteFile(fWeb + "/pic.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                                              "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>");
        apptest::WriteFile(fWeb + "/svg.shtm", "<!--#8ZCODE\nDeclare picture($p)\n$s:=Http get(\"http://127.0.0.1:" +
                                                   std::to_string(fPort) + "/pic.svg\";$p)\n--><!--8ZVAR $p-->");
        fReady = fApp.Start(fBundle, fHome, fPort, 150000);
    }
    void TearDown() override
    {
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string Get(const std::string& inPath, int* outStatus = nullptr)
    {
        auto r = nettest::Curl({"-s", "-i", fApp.URL(inPath)});
        if (outStatus != nullptr)
            *outStatus = nettest::StatusOf(r.fOut);
        const size_t at = r.fOut.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : r.fOut.substr(at + 4);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome, fWeb;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

TEST_F(TagPagesRun, ServesTagPagesOfTheWebFolderExpanded)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    int status = 0;
    // A table loop over a selection of three records: the body three times.
    // The web server answers while the start-up method may still be saving
    // the third record: the page is asked again until it is there.
    const std::string three = "<ul><li>Ann</li><li>Bob</li><li>Cy</li></ul>";
    std::string list = Get("/list.shtm", &status);
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         list != three && std::chrono::steady_clock::now() < end; list = Get("/list.shtm", &status))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(list, three);
    EXPECT_EQ(status, 200);
    // ELSEIF chosen, an eval assignment seen later, a dollar form, an action
    // tag of a web method and one of an unknown method, which writes why.
    EXPECT_EQ(Get("/page.shtm"),
              "two|20|&lt;x|&lt;/ab/ab&gt;|&lt;!--8ZACTION/Stopped/no--&gt; : The method cannot be run.");
    // Includes: only the body of the included page; climbing out of the web
    // folder, a link leading out and the page itself give the include error.
    const std::string inc = Get("/inc.shtm");
    EXPECT_EQ(inc.find("SECRET"), std::string::npos) << inc;
    EXPECT_EQ(inc.rfind("[part 3]", 0), 0u) << inc;
    EXPECT_NE(inc.find("[&lt;!--8ZINCLUDE ../secret.txt--&gt; : "), std::string::npos) << inc;
    EXPECT_NE(inc.find("[&lt;!--8ZINCLUDE link.html--&gt; : "), std::string::npos) << inc;
    EXPECT_NE(inc.find("[&lt;!--8ZINCLUDE inc.shtm--&gt; : "), std::string::npos) << inc;
}

TEST_F(TagPagesRun, SendsFilesStatisticsAndPicturesThroughTheCache)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    int status = 0;
    // 619: an HTML file tag-processed, a PNG unchanged.
    EXPECT_EQ(Get("/8zaction/SendFile/sent.html", &status), "<p>42</p>");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Get("/8zaction/SendFile/pic.png"), std::string(reinterpret_cast<const char*>(kPNG), sizeof kPNG));

    // The statistics page references its style sheet, which the cache serves.
    const std::string stats = Get("/8zhtmlstats", &status);
    EXPECT_EQ(status, 200);
    const size_t firstEnd = stats.find("\r\n");
    ASSERT_NE(firstEnd, std::string::npos) << stats;
    const std::string second = stats.substr(firstEnd + 2, stats.find("\r\n", firstEnd + 2) - firstEnd - 2);
    EXPECT_EQ(second, "<?xml-stylesheet type=\"text/xsl\" href=\"/8z/web_stats_to_html.xsl\"?>") << stats;
    const std::string sheet = Get("/8z/web_stats_to_html.xsl", &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(sheet.find("xsl:stylesheet"), std::string::npos) << sheet;

    // A picture in a value tag becomes an image whose URL answers the picture
    // with its stored bytes.
    const std::string page = Get("/pic.shtm");
    const size_t at = page.find("<img src=\"/8ZImg/");
    ASSERT_NE(at, std::string::npos) << page;
    const size_t end = page.find('"', at + 10);
    const std::string url = page.substr(at + 10, end - at - 10);
    EXPECT_EQ(page, "<img src=\"" + url + "\" alt=\"Image\" >");
    EXPECT_EQ(Get(url, &status), std::string(reinterpret_cast<const char*>(kPNG), sizeof kPNG));
    EXPECT_EQ(status, 200);
    // The page list of the cache: the style sheet and the picture, each
    // with the one hit it had, and the part of the cache in use.
    const std::string list = Get("/8zaction/CacheList");
    EXPECT_NE(list.find("/8z/web_stats_to_html.xsl=1\n"), std::string::npos) << list;
    EXPECT_NE(list.find(url + "=1\n"), std::string::npos) << list;
    EXPECT_NE(list.find("used "), std::string::npos) << list;

    // Another format is encoded as JPEG for the browser.
    const std::string svgPage = Get("/svg.shtm");
    const size_t svgAt = svgPage.find("<img src=\"/8ZImg/");
    ASSERT_NE(svgAt, std::string::npos) << svgPage;
    const std::string svgURL = svgPage.substr(svgAt + 10, svgPage.find('"', svgAt + 10) - svgAt - 10);
    auto jpeg = nettest::Curl({"-s", "-i", fApp.URL(svgURL)});
    EXPECT_EQ(nettest::StatusOf(jpeg.fOut), 200);
    EXPECT_NE(jpeg.fOut.find("Content-Type: image/jpeg"), std::string::npos) << jpeg.fOut.substr(0, 300);
    const size_t body = jpeg.fOut.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(jpeg.fOut.substr(body + 4, 3), "\xFF\xD8\xFF");
}

// The value of a header of a curl answer, empty when it has none.
std::string HeaderOf(const std::string& inAnswer, const std::string& inName)
{
    const size_t at = inAnswer.find("\r\n" + inName + ": ");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + 4 + inName.size();
    return inAnswer.substr(start, inAnswer.find("\r\n", start) - start);
}

TEST_F(TagPagesRun, InternetExplorerGetsAnEntityTagOfTheExpiry)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto other = nettest::Curl({"-s", "-i", "-A", "Mozilla/5.0", fApp.URL("/page.shtm")});
    EXPECT_EQ(HeaderOf(other.fOut, "ETag"), "") << other.fOut;
    auto msie = nettest::Curl({"-s", "-i", "-A", "Mozilla/4.0 (compatible; msie 6.0)", fApp.URL("/page.shtm")});
    const std::string expires = HeaderOf(msie.fOut, "Expires");
    ASSERT_FALSE(expires.empty()) << msie.fOut;
    // The tag is the MD5 of the Expires value, computed here by md5sum.
    const auto md5 = nettest::Run({"md5sum"}, expires);
    EXPECT_EQ(HeaderOf(msie.fOut, "ETag"), md5.fOut.substr(0, 32)) << msie.fOut;
}

}   // namespace
