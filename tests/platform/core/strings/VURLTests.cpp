// URLs read encoded or not, their parts, their absolute text in either
// form, their validity and the file URL of a native path.
#include <gtest/gtest.h>

#include "platform/core/VURL.h"

using namespace ovak;

TEST(VURL, EncodingBothWaysAndValidity)
{
    struct Case {
        const char* fText;
        bool fEncoded;
        const char* fAbsolute;   // encoded
        const char* fDecoded;
        bool fValid;
    };
    const Case cases[] = {
        {"http://example.org/a b?q=1#f", false, "http://example.org/a%20b?q=1#f", "http://example.org/a b?q=1#f", true},
        {"http://example.org/a%20b", true, "http://example.org/a%20b", "http://example.org/a b", true},
        {"http://example.org/100%", false, "http://example.org/100%25", "http://example.org/100%", true},
        {"http://example.org/100%", true, "http://example.org/100%", "http://example.org/100%", false},
        {"https://user@[::1]:8080/x", true, "https://user@[::1]:8080/x", "https://user@[::1]:8080/x", true},
        {"http://h:70000/", true, "http://h:70000/", "http://h:70000/", false},
        {"http:///x", true, "http:///x", "http:///x", false},
        {"file:///tmp/x", true, "file:///tmp/x", "file:///tmp/x", true},
        {"mailto:someone@example.org", true, "mailto:someone@example.org", "mailto:someone@example.org", true},
        {"1http://x/", true, "1http://x/", "1http://x/", false},
        {"no scheme", false, "no%20scheme", "no scheme", false},
        {"\xC3\xA9t\xC3\xA9:x", false, "%C3%A9t%C3%A9:x", "\xC3\xA9t\xC3\xA9:x", false},
        {"http:/x", true, "http:/x", "http:/x", true},   // no authority: an opaque URL
        {"http://a!b/", true, "http://a!b/", "http://a!b/", false},
        {"http://[zz]/", true, "http://[zz]/", "http://[zz]/", false},
        {"http://u@/x", true, "http://u@/x", "http://u@/x", false},
        {"http://h:/x", true, "http://h:/x", "http://h:/x", true},
        {"file://server/share/x", true, "file://server/share/x", "file://server/share/x", true},
    };
    for (const Case& c : cases) {
        VURL url(c.fText, c.fEncoded);
        EXPECT_EQ(url.GetAbsoluteURL(true), c.fAbsolute) << c.fText;
        EXPECT_EQ(url.GetAbsoluteURL(false), c.fDecoded) << c.fText;
        EXPECT_EQ(url.IsValid(), c.fValid) << c.fText;
    }
    EXPECT_EQ(VURL("HTTP://x/", true).GetScheme(), "http");
}

TEST(VURL, PartsOfAbsoluteAndRelativeURLs)
{
    struct Case {
        const char* fText;
        const char* fScheme;
        bool fAuthority;
        const char* fUser;
        const char* fPassword;
        const char* fHost;
        const char* fPort;
        const char* fPath;
        bool fHasQuery;
        const char* fQuery;
        const char* fFragment;
    };
    const Case cases[] = {
        {"HTTP://Ann:p%40ss@Example.org:8080/a%20b/c?x=1&y#top", "http", true, "Ann", "p%40ss", "Example.org", "8080",
         "/a%20b/c", true, "x=1&y", "top"},
        {"https://[::1]:443", "https", true, "", "", "[::1]", "443", "", false, "", ""},
        {"http://host?q", "http", true, "", "", "host", "", "", true, "q", ""},
        {"http://host#f?not-query", "http", true, "", "", "host", "", "", false, "", "f?not-query"},
        {"8z://u@srv/db?", "8z", true, "u", "", "srv", "", "/db", true, "", ""},
        {"http://h/./a/../b", "http", true, "", "", "h", "", "/./a/../b", false, "", ""},   // as written
        {"file:///tmp/x", "file", true, "", "", "", "", "/tmp/x", false, "", ""},
        {"file://localhost/tmp/x", "file", true, "", "", "localhost", "", "/tmp/x", false, "", ""},
        {"mailto:a@b.org?subject=x", "mailto", false, "", "", "", "", "a@b.org", true, "subject=x", ""},
        // A port out of range: no authority parts, the rest is still split.
        {"http://h:99999/p?q", "http", true, "", "", "", "", "/p", true, "q", ""},
        // Relative references: all is path, "//" included, up to the query.
        {"/rest//x?a=b#c", "", false, "", "", "", "", "/rest//x", true, "a=b", "c"},
        {"//host/x", "", false, "", "", "", "", "//host/x", false, "", ""},
        {"a b:c/d", "", false, "", "", "", "", "a%20b:c/d", false, "", ""},
        {"", "", false, "", "", "", "", "", false, "", ""},
    };
    for (const Case& c : cases) {
        const VURL url(c.fText, true);
        SCOPED_TRACE(c.fText);
        EXPECT_EQ(url.GetScheme(), c.fScheme);
        EXPECT_EQ(url.HasAuthority(), c.fAuthority);
        EXPECT_EQ(url.GetUser(), c.fUser);
        EXPECT_EQ(url.GetPassword(), c.fPassword);
        EXPECT_EQ(url.GetHost(), c.fHost);
        EXPECT_EQ(url.GetPort(), c.fPort);
        EXPECT_EQ(url.GetPath(), c.fPath);
        EXPECT_EQ(url.HasQuery(), c.fHasQuery);
        EXPECT_EQ(url.GetQuery(), c.fQuery);
        EXPECT_EQ(url.GetFragment(), c.fFragment);
    }
}

TEST(VURL, FileURLsOfNativePaths)
{
    const VURL url = VURL::FromFilePath("/tmp/a b/\xC3\xA9.html");
    EXPECT_EQ(url.GetAbsoluteURL(true), "file:///tmp/a%20b/%C3%A9.html");
    EXPECT_EQ(url.GetAbsoluteURL(false), "file:///tmp/a b/\xC3\xA9.html");
    EXPECT_TRUE(url.IsValid());
    EXPECT_FALSE(VURL::FromFilePath("relative/path").IsValid());
    EXPECT_EQ(vPercentEncode("a/b c%", "/"), "a/b%20c%25");
}

TEST(VURL, PathsConvertedBetweenStylesAndEscaped)
{
    VFilePath::SetVolumeMountPoint(VString("UrlDisk"), VFilePath(VString("/mnt/urldisk/")));
    struct Case {
        const char* fFrom;
        EFilePathStyle fFromStyle;
        EFilePathStyle fToStyle;
        const char* fTo;   // "" when the text is not a full path of its style
    };
    const Case cases[] = {
        {"UrlDisk:a b:c.txt", FPS_LEGACY, FPS_POSIX, "/mnt/urldisk/a b/c.txt"},
        {"UrlDisk:dir:", FPS_LEGACY, FPS_POSIX, "/mnt/urldisk/dir/"},
        {"/mnt/urldisk/dir/x", FPS_POSIX, FPS_LEGACY, "UrlDisk:dir:x"},
        {"/mnt/urldisk/dir/", FPS_POSIX, FPS_LEGACY, "UrlDisk:dir:"},
        {"relative/x", FPS_POSIX, FPS_LEGACY, ""},
        {":relative:x", FPS_LEGACY, FPS_POSIX, ""},
        {"NoSuchVolume:x", FPS_LEGACY, FPS_POSIX, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VURL::Convert(VString(c.fFrom), c.fFromStyle, c.fToStyle).ToStdString(), c.fTo) << c.fFrom;
    VFilePath::RemoveVolumeMountPoint(VString("UrlDisk"));

    EXPECT_EQ(VURL::Encode(VString("/tmp/a b/\xC3\xA9%.txt")).ToStdString(), "/tmp/a%20b/%C3%A9%25.txt");
    EXPECT_EQ(VURL::Decode(VString("/tmp/a%20b/%C3%A9%25.txt")).ToStdString(), "/tmp/a b/\xC3\xA9%.txt");
    EXPECT_EQ(VURL::Decode(VString("/100%/x%2")).ToStdString(), "/100%/x%2");   // not escapes: kept
    EXPECT_EQ(VURL::Decode(VString("/a%00b")).ToStdString(), "/a%00b");         // a NUL is never decoded
}

TEST(VURL, AFileURLGivesItsNativePathBack)
{
    struct Case {
        const char* fURL;
        bool fOK;
        const char* fPath;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b/c.html", true, "/tmp/a b/c.html"},
        {"file://localhost/tmp/x", true, "/tmp/x"},
        {"file:///tmp/x?query#part", true, "/tmp/x"},
        {"file://server/share/x", false, ""},   // another host is no local path
        {"http://host/tmp/x", false, ""},
        {"file:///a%00b", false, ""},   // a NUL is never decoded
        {"javascript:alert(1)", false, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(VURL(c.fURL, true).GetFilePath(path), c.fOK) << c.fURL;
        if (c.fOK) {
            EXPECT_EQ(path, c.fPath) << c.fURL;
        }
    }
    // A path and its file URL round-trip.
    std::string back;
    ASSERT_TRUE(VURL::FromFilePath("/tmp/é x/%.txt").GetFilePath(back));
    EXPECT_EQ(back, "/tmp/é x/%.txt");
}
