// Runs the built sample application headless with a start-up method that
// verifies its open data file (1008), names files that do not exist (939),
// asks to compact its own files outside the maintenance centre (937) and
// asks to encrypt them (1610), reports whether data files are encrypted
// (1609), cancels a verification from its callback
// method and asks for the maintenance centre (1018); the error method logs
// the numbers raised.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../startup/AppTestSupport.h"
#include "tests/app/support/RunTexts.h"

namespace fs = std::filesystem;
using apptest::kCatcher;

namespace {

// Cancels at the first progress event.
constexpr const char* kStopAtOnce = "If ($1=1)\n"
                                    "$0:=1\n"
                                    "End if\n";

// The start-up method; %DB% stands for the database folder.
constexpr const char* kStartup = "On error call(\"ToolCatch\")\n"
                                 "ShopCatalog\n"
                                 "ShopOrders\n"
                                 "ShopData\n"
                                 "ShopLog(\"verify current\")\n"
                                 "Verify current data file\n"
                                 "ShopLog(\"current \"+Value to text(OK)+\" [\"+Document+\"]\")\n"
                                 "ShopLog(\"verify missing\")\n"
                                 "Verify base(\"/nowhere/none.8ZZ\";\"/nowhere/none.8ZD\")\n"
                                 "ShopLog(\"missing \"+Value to text(OK)+\" [\"+Document+\"]\")\n"
                                 "ShopLog(\"compact own\")\n"
                                 "$r:=\"unset\"\n"
                                 "$r:=Compact base(\"%DB%/Sample.8ZZ\";\"%DB%/Data/data.8ZD\")\n"
                                 "ShopLog(\"own \"+Value to text(OK)+\" [\"+$r+\"]\")\n"
                                 "ShopLog(\"encrypt own\")\n"
                                 "$r:=\"unset\"\n"
                                 "$r:=Encrypt base(\"%DB%/Sample.8ZZ\";\"%DB%/Data/data.8ZD\";\"a phrase\")\n"
                                 "ShopLog(\"encrypted \"+Value to text(OK)+\" [\"+$r+\"]\")\n"
                                 "ShopLog(\"status own \"+Json stringify(Get encryption status))\n"
                                 "$s:=\"%DB%/Sample.8ZZ\"\n"
                                 "$o:=Get encryption status($s;\"%DB%/Data/data.8ZD\")\n"
                                 "ShopLog(\"status files \"+Json stringify($o))\n"
                                 "$o:=Get encryption status(\"/nowhere/none.8ZZ\";\"/nowhere/none.8ZD\")\n"
                                 "ShopLog(\"status missing \"+Json stringify($o))\n"
                                 "ShopLog(\"status one \"+Json stringify(Get encryption status($s)))\n"
                                 "Copy file(\"%DB%/Data/data.8ZD\";\"%DB%/copy.8ZD\")\n"
                                 "ShopLog(\"copied \"+Value to text(OK))\n"
                                 "$r:=Encrypt base($s;\"%DB%/copy.8ZD\";\"a phrase\";\"%DB%/Old/\")\n"
                                 "ShopLog(\"copy encrypted \"+Value to text(OK))\n"
                                 "$o:=Get encryption status($s;\"%DB%/copy.8ZD\")\n"
                                 "ShopLog(\"status copy \"+Json stringify($o))\n"
                                 "ShopLog(\"status beside \"+Json stringify(Get encryption status($s;\"copy.8ZD\")))\n"
                                 "ShopLog(\"cancel\")\n"
                                 "Verify current data file(0;262144;\"StopAtOnce\")\n"
                                 "ShopLog(\"canceled \"+Value to text(OK))\n"
                                 "ShopLog(\"centre\")\n"
                                 "Open maintenance center\n"
                                 "ShopLog(\"centre shown\")\n"
                                 "ShopLog(\"tools done\")\n";

std::string Between(const std::string& inOut, const std::string& inMarker, const std::string& inNext)
{
    const size_t from = inOut.find("shop: " + inMarker);
    const size_t to = inOut.find("shop: " + inNext, from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos)
        return "?";
    return inOut.substr(from, to - from);
}

std::string LineAfter(const std::string& inOut, const std::string& inPrefix)
{
    const size_t at = inOut.find("shop: " + inPrefix);
    if (at == std::string::npos)
        return "?";
    const size_t start = at + 6 + inPrefix.size();
    return inOut.substr(start, inOut.find('\n', start) - start);
}

}   // namespace

TEST(DataToolsRun, VerifyAndCompactCommandsOnTheOpenSample)
{
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    fs::create_directories(bundle + "/Database/Old");
    const std::string home = temp.Path() + "/home";
    fs::create_directories(home);
    const std::string project = temp.Path() + "/Project";
    fs::copy(std::string(OVAK_SOURCE_DIR) + "/samples/Sample/Project", project, fs::copy_options::recursive);
    apptest::WriteFile(project + "/Sources/Methods/ToolCatch.8zm", kCatcher);
    apptest::WriteFile(project + "/Sources/Methods/StopAtOnce.8zm", kStopAtOnce);
    std::string startup = kStartup;
    for (size_t at = startup.find("%DB%"); at != std::string::npos; at = startup.find("%DB%"))
        startup.replace(at, 4, bundle + "/Database");
    apptest::WriteFile(project + "/Sources/DatabaseMethods/onStartup.8zm", startup);
    auto pack = apptest::Run(OVAK_8ZPACK_EXE, {project, bundle + "/Database/Sample.8ZZ"}, home);
    ASSERT_EQ(pack.fStatus, 0) << pack.fErr;

    auto r = apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 120000);
    EXPECT_FALSE(r.fTimedOut);
    ASSERT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: tools done"), std::string::npos) << r.fOut;

    // The open data file verifies; the log is well formed and says so.
    const std::string current = LineAfter(r.fOut, "current ");
    ASSERT_EQ(current.rfind("1 [", 0), 0u) << r.fOut;
    const std::string log = current.substr(3, current.size() - 4);
    EXPECT_NE(log.find("_Verify_Log.xml"), std::string::npos) << log;
    EXPECT_EQ(apptest::Run("/usr/bin/xmllint", {"--noout", log}, home).fStatus, 0) << apptest::ReadFile(log);
    const std::string text = apptest::ReadFile(log);
    EXPECT_NE(text.find("<verifylog operation=\"Verify\" name=\"Sample\""), std::string::npos) << text;
    EXPECT_NE(text.find("data=\"" + bundle + "/Database/Data/data.8ZD\""), std::string::npos) << text;
    EXPECT_NE(text.find("success=\"true\" user_canceled=\"false\""), std::string::npos) << text;
    EXPECT_EQ(text.find("<error"), std::string::npos) << text;

    // Each missing file is named by its own error -43.
    const std::string missing = Between(r.fOut, "verify missing", "missing ");
    EXPECT_NE(missing.find("shop: error -43"), std::string::npos) << missing;
    EXPECT_EQ(LineAfter(r.fOut, "missing "), "0 []") << r.fOut;

    // The open database's own files are not compacted outside the centre.
    EXPECT_NE(Between(r.fOut, "compact own", "own ").find("shop: error -385"), std::string::npos) << r.fOut;
    // The failing command stops its line: the result keeps its former value.
    EXPECT_EQ(LineAfter(r.fOut, "own "), "0 [unset]") << r.fOut;
    size_t archives = 0;
    for (const auto& entry : fs::directory_iterator(bundle + "/Database"))
        archives += entry.path().filename().string().rfind("Compacted data", 0) == 0;
    EXPECT_EQ(archives, 0u);
    // Nor encrypted: the error names the data file, the pass phrase is in no output.
    EXPECT_NE(Between(r.fOut, "encrypt own", "encrypted ").find("shop: error "), std::string::npos) << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "encrypted "), "0 [unset]") << r.fOut;
    EXPECT_EQ(r.fOut.find("a phrase"), std::string::npos) << r.fOut;
    EXPECT_EQ(r.fErr.find("a phrase"), std::string::npos) << r.fErr;
    for (const auto& entry : fs::directory_iterator(bundle + "/Database"))
        EXPECT_NE(entry.path().filename().string().rfind("Encrypted data", 0), 0u) << entry.path();

    // The status of the open data file and of a pair of files named by
    // their paths (a plain data file name lies beside the structure file);
    // a copy encrypted by 1610 reads as encrypted without a key, since the
    // process keeps no key of a file it encrypted. Files that do not open,
    // and a lone parameter, give the null object without an error.
    const std::string plain = "{\"isEncrypted\":false,\"keyProvided\":false}";
    const std::string locked = "{\"isEncrypted\":true,\"keyProvided\":false}";
    EXPECT_EQ(LineAfter(r.fOut, "status own "), plain) << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "status files "), plain) << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "status missing "), "undefined") << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "status one "), "undefined") << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "copied "), "1") << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "copy encrypted "), "1") << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "status copy "), locked) << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "status beside "), locked) << r.fOut;
    EXPECT_EQ(Between(r.fOut, "status own", "cancel").find("shop: error"), std::string::npos) << r.fOut;
    // A callback method that returns 1 cancels the run with error 1.
    EXPECT_NE(Between(r.fOut, "cancel", "canceled ").find("shop: error 1\n"), std::string::npos) << r.fOut;
    EXPECT_EQ(LineAfter(r.fOut, "canceled "), "0") << r.fOut;

    // 1018 is a command of the user interface: headless it is skipped with
    // a warning (in the log, on standard error), and the method goes on.
    const std::string centre = Between(r.fOut, "centre", "centre shown");
    EXPECT_NE(r.fErr.find("'HDLS'\t(Open maintenance center)"), std::string::npos) << r.fErr;
    EXPECT_EQ(centre.find("shop: error"), std::string::npos) << r.fOut;
}
