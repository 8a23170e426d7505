// Opening addresses and files: the scheme rule and encoding, refusal of the
// schemes we do not hand out, headless logging, and a real start of a
// stand-in opener that shows the address reaches it as one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/VFilePath.h"
#include "platform/mac/ShellServices.h"

namespace {

using ovak::VString;

// Only the refused addresses go on to DoOpenURL, so this test starts no opener. They must fail
// both in the preparing step and in the full call.
TEST(ShellServices, AddressesAreCompletedEncodedOrRefused)
{
    struct Case {
        const char* fAddress;
        // With encoding on, a space becomes %20 and each UTF-8 byte outside ASCII its own escape,
        // while ?, & and # stay because they divide the address.
        bool fEncode;
        const char* fExpected;   // null: refused
    };
    const Case cases[] = {
        {"www.example.com/a", false, "http://www.example.com/a"},
        {"localhost:8080/x", false, "http://localhost:8080/x"},
        {"https://example.com/?q=1&r=2#f", true, "https://example.com/?q=1&r=2#f"},
        {"HTTP://EXAMPLE.COM", false, "HTTP://EXAMPLE.COM"},
        {"mailto:someone@example.com", false, "mailto:someone@example.com"},
        {"file:///tmp/x", false, "file:///tmp/x"},
        {"8z://server:19813/db", false, "8z://server:19813/db"},
        {"http://a b/\xC3\xA9", true, "http://a%20b/%C3%A9"},
        {"tel:+331234", true, nullptr},
        {"news:comp.lang", false, nullptr},
        {"javascript:alert(1)", false, nullptr},
        {"ftp://example.com", false, nullptr},
        {"smb://host/share", false, nullptr},
        {"http://x/\nrm -rf", false, nullptr},
    };
    for (const Case& c : cases) {
        VString url;
        bool ok = ShellServices_PrepareAddress(VString(c.fAddress), c.fEncode, url);
        if (c.fExpected == nullptr) {
            EXPECT_FALSE(ok) << c.fAddress;
            EXPECT_EQ(DoOpenURL(VString(c.fAddress), c.fEncode, nullptr), kShellOpenRefused) << c.fAddress;
        } else {
            EXPECT_TRUE(ok) << c.fAddress;
            EXPECT_EQ(url.ToStdString(), c.fExpected);
        }
    }
}

TEST(ShellServices, HeadlessOnlyLogs)
{
    std::vector<std::string> lines;
    // The logger holds a reference to lines, so it has to be removed before this test returns.
    ShellServices_SetLogger([&](const VString& s) { lines.push_back(s.ToStdString()); });
    ShellServices_SetOpener("/nonexistent/opener");   // would fail if it were started
    ShellServices_SetHeadless(true);
    VShellServices::Init();
    EXPECT_TRUE(VShellServices::Get()->OpenURL(VString("example.com"), false));
    EXPECT_EQ(DoOpenFileInBrowser(ovak::VFilePath(VString("/tmp/a b.txt")), nullptr), kShellOK);
    // These settings outlast the test. They are put back before the ASSERT below, because a failed
    // ASSERT returns at once and would skip the reset.
    ShellServices_SetHeadless(false);
    ShellServices_SetLogger(nullptr);
    ShellServices_SetOpener(nullptr);
    VShellServices::DeInit();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "open http://example.com");
    // The path becomes a file address with its space escaped, though this call takes no encode
    // flag.
    EXPECT_EQ(lines[1], "open file:///tmp/a%20b.txt");
}

TEST(ShellServices, TheOpenerGetsTheAddressAsOneArgumentNeverThroughAShell)
{
    std::string dir = (std::filesystem::temp_directory_path() / "shellXXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and folder is
    // copied only afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string folder = dir;
    std::string script = folder + "/opener";
    std::string out = folder + "/args";
    {
        std::ofstream f(script);
        // Each argument is printed on its own line in brackets, so an address split at its space
        // would show as two lines. The output gets its final name by mv once complete, so the loop
        // below cannot read half of it.
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << out << ".tmp\nmv " << out
          << ".tmp " << out << "\n";
    }
    chmod(script.c_str(), 0700);
    ShellServices_SetOpener(script.c_str());
    // A shell would run the $( ) and backtick parts and create the file pwned; passed as a plain
    // argument, the text arrives unchanged.
    std::string hostile = "http://x/$(touch " + folder + "/pwned);`id`";
    EXPECT_EQ(DoOpenURL(VString(std::string_view(hostile)), false, nullptr), kShellOK);
    std::string got;
    // The opener may still be running when DoOpenURL returns, so this polls for about five
    // seconds. A file that is not there yet reads as empty text.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::ifstream f(out);
        std::stringstream ss;
        ss << f.rdbuf();
        got = ss.str();
        if (got.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, "[" + hostile + "]\n");
    EXPECT_NE(access((folder + "/pwned").c_str(), F_OK), 0) << "the address was run by a shell";

    // An address that begins with "-" never reaches the opener as an option.
    std::filesystem::remove(out);
    EXPECT_EQ(DoOpenURL(VString("--help"), false, nullptr), kShellOK);
    got.clear();
    for (int i = 0; i < 500 && got.empty(); ++i) {
        std::ifstream f(out);
        std::stringstream ss;
        ss << f.rdbuf();
        got = ss.str();
        if (got.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, "[http://--help]\n");

    ShellServices_SetOpener("/nonexistent/opener");
    // An opener that cannot be started gives the same code as a refused scheme, so callers cannot
    // tell the two apart by it.
    EXPECT_EQ(DoOpenURL(VString("http://example.com"), false, nullptr), kShellOpenRefused);
    // A relative path gives a different code from a failed start, although the opener is still the
    // missing one.
    EXPECT_EQ(DoOpenFileInBrowser(ovak::VFilePath(VString("relative/file")), nullptr), kShellMemFullErr);
    // Drops the opener path before later tests run, as it names nothing that can be started.
    ShellServices_SetOpener(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
