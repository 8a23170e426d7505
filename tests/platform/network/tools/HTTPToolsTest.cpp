// The socket-free parts of the HTTP server: paths to files, credentials,
// form bodies, cookies, compression choice, answer heads, log lines and
// times.
#include <gtest/gtest.h>

#include <boost/beast/http.hpp>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/VTimeFormats.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/network/VMIMETypeManager.h"
#include "platform/network/VProxyManager.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Lays out a small tree with neighbours of the root and links in both directions, then asks for
// paths that stay inside, climb out or are malformed. Whatever resolves outside the root is
// answered with 404, the same as a missing file, so the answer doesn't tell that something exists
// there.
TEST(HTTPTools, ResolvesURLPathsInsideTheRootOnly)
{
    nettest::TempFolder tmp;
    tmp.Write("root/a.txt", "a");
    tmp.Write("root/dir/index.html", "i");
    // A check that merely compared the start of the path text would take root-sibling for a part
    // of root.
    tmp.Write("root-sibling/b.txt", "b");   // shares the root's name as a prefix
    tmp.Write("Root/c.txt", "c");
    fs::create_directories(tmp.fPath / "root" / "empty");
    // The first link leaves the root and the second stays within it, so links have to be followed
    // before the check and can't be refused outright.
    fs::create_symlink(tmp.fPath / "root-sibling", tmp.fPath / "root" / "out");
    fs::create_symlink(tmp.fPath / "root" / "a.txt", tmp.fPath / "root" / "in.txt");
    const std::string root = (tmp.fPath / "root").string();
    struct Case {
        const char* fPath;
        VError fError;
        const char* fFile;   // relative to the root
    } cases[] = {
        {"/a.txt", VE_OK, "a.txt"},
        {"/dir/", VE_OK, "dir/index.html"},
        {"/dir/../a.txt", VE_OK, "a.txt"},
        {"//a.txt", VE_OK, "a.txt"},
        {"/in.txt", VE_OK, "a.txt"},          // a link that stays inside
        {"/../root-sibling/b.txt", MakeHTTPError(404), nullptr},
        {"/out/b.txt", MakeHTTPError(404), nullptr},   // a link that leaves
        {"/../Root/c.txt", MakeHTTPError(404), nullptr},
        {"/A.TXT", MakeHTTPError(404), nullptr},     // case-sensitive
        {"/empty", MakeHTTPError(404), nullptr},
        {"/nothing", MakeHTTPError(404), nullptr},
        {"/a.txt\\..\\", MakeHTTPError(404), nullptr},
    };
    for (const auto& c : cases) {
        std::string file;
        EXPECT_EQ(HTTPResolveFilePath(root, c.fPath, "index.html", file), c.fError) << c.fPath;
        if (c.fFile != nullptr) {
            // The resolver returns the path with its links followed, so "/in.txt" gives the path
            // of a.txt. The expected side is made canonical too, as the temporary folder may
            // itself lie behind a link.
            EXPECT_EQ(file, fs::canonical(tmp.fPath / "root" / c.fFile).string()) << c.fPath;
        }
    }
    std::string file;
    // Without an index name an existing folder is forbidden (403). With one, a folder that lacks
    // the file is not found (404), as "/empty" shows above.
    EXPECT_EQ(HTTPResolveFilePath(root, "/dir", "", file), MakeHTTPError(403));
    // The length of 8 keeps the zero byte and the x inside the string. System calls would stop at
    // the zero and open a.txt, so the path has to be refused before it gets there.
    EXPECT_EQ(HTTPResolveFilePath(root, std::string("/a.txt\0x", 8), "", file), MakeHTTPError(404));
    std::string path, query;
    // An encoded zero byte and an escape that isn't hexadecimal both fail the decoding as a whole.
    EXPECT_FALSE(HTTPDecodeURLPath("/a%00b", path, query));
    EXPECT_FALSE(HTTPDecodeURLPath("/a%zz", path, query));
    // %2F becomes a plain slash, so the path has to be checked after decoding. The query keeps its
    // escapes, because splitting it into fields comes later and needs them intact.
    ASSERT_TRUE(HTTPDecodeURLPath("/x%2Fy?q=%20", path, query));
    EXPECT_EQ(path, "/x/y");
    EXPECT_EQ(query, "q=%20");

    // An absolute-form target, as a proxy is asked, keeps its path and query.
    struct Absolute {
        const char* fTarget;
        const char* fPath;
        const char* fQuery;
    };
    const Absolute absolute[] = {
        {"http://h.test:8080/a%20b?x=1", "/a b", "x=1"},
        {"https://u@h.test/p/", "/p/", ""},
        {"HTTP://h.test", "/", ""},
        {"http://h.test?x=/y", "/", "x=/y"},
        {"http://[::1]:80/v6", "/v6", ""},
    };
    for (const Absolute& c : absolute) {
        ASSERT_TRUE(HTTPDecodeURLPath(c.fTarget, path, query)) << c.fTarget;
        EXPECT_EQ(path, c.fPath) << c.fTarget;
        EXPECT_EQ(query, c.fQuery) << c.fTarget;
    }
    EXPECT_FALSE(HTTPDecodeURLPath("http://h.test/a%00", path, query));
}

// The proxy of a URL: by its scheme, unless its host goes direct.
TEST(HTTPTools, ProxyOfAURLByItsSchemeAndHost)
{
    VProxyInfos infos;
    infos.fHTTP = "http://proxy.test:3128";
    infos.fHTTPS = "http://tls-proxy.test:3128";
    // An entry covers the host itself and its sub-domains. The match needs a dot in front, so
    // notexample.org, which merely ends in the same letters, still uses the proxy.
    infos.fBypass = {"example.org"};
    struct Case {
        const char* fURL;
        const char* fHost;
        const char* fProxy;
    };
    // The host is what the transfer would connect to: without user, port and brackets, in lower
    // case and with escapes decoded. Loopback addresses and schemes without a proxy of their own
    // go direct. An '@' behind the question mark is query text and doesn't make h.test a user
    // name.
    const Case cases[] = {
        {"http://site.test/x", "site.test", "http://proxy.test:3128"},
        {"HTTPS://Ann:pw@Site.Test:8443/x", "site.test", "http://tls-proxy.test:3128"},
        {"http://www.EXAMPLE.org/", "www.example.org", ""},   // a sub-domain of a bypass entry
        {"http://notexample.org/", "notexample.org", "http://proxy.test:3128"},
        {"http://ex%61mple.org/", "example.org", ""},   // the host the transfer reaches
        {"http://[::1]:8080/", "::1", ""},
        {"http://127.0.0.2/", "127.0.0.2", ""},
        {"http://h.test?x=@other.test", "h.test", "http://proxy.test:3128"},
        {"ftp://site.test/", "site.test", ""},
        {"http://h.test:99999/", "", ""},   // a URL the transfer refuses
        {"site.test/x", "", ""},
    };
    for (const Case& c : cases) {
        // An empty host means that the URL was refused. The proxy is then empty as well.
        EXPECT_EQ(VProxyManager::HostOfURL(c.fURL), c.fHost) << c.fURL;
        EXPECT_EQ(infos.GetProxyForURL(c.fURL), c.fProxy) << c.fURL;
    }
}

TEST(HTTPTools, ParsesBasicAndDigestCredentials)
{
    VHTTPCredentials c;
    ASSERT_TRUE(HTTPParseAuthorization("Basic YW5uOnB3OjE=", c));   // ann:pw:1
    EXPECT_EQ(c.fMethod, AUTH_BASIC);
    EXPECT_EQ(c.fUserName, "ann");
    // The text splits at its first colon, so a password may contain colons while a user name
    // can't.
    EXPECT_EQ(c.fPassword, "pw:1");
    ASSERT_TRUE(HTTPParseAuthorization(
        "Digest username=\"bob\", realm=\"r\", nonce=\"n1\", uri=\"/x\", response=\"abc\", qop=auth, nc=00000001, "
        "cnonce=\"c\\\"q\"",
        c));
    EXPECT_EQ(c.fMethod, AUTH_DIGEST);
    EXPECT_EQ(c.fUserName, "bob");
    EXPECT_EQ(c.fDigest["qop"], "auth");
    // Inside a quoted value a backslash takes the next character literally, so the quote doesn't
    // end the text and the backslash itself is gone. Unquoted values such as qop=auth are read
    // too.
    EXPECT_EQ(c.fDigest["cnonce"], "c\"q");
    // Each entry breaks one rule. Half-readable credentials count as none at all.
    const char* refused[] = {
        "Basic",                       // no credentials
        "Basic !!!!",                  // not Base64
        "Basic YW5u",                  // "ann": no colon
        "Bearer abc",                  // another scheme
        "Digest username=\"bob",       // unterminated text
        "Digest realm=\"r\"",          // no user, nonce or response
    };
    for (const char* value : refused)
        EXPECT_FALSE(HTTPParseAuthorization(value, c)) << value;
    // A quote in the realm would end the quoted text early, so it is left out of the challenge.
    EXPECT_EQ(HTTPMakeChallenge(AUTH_BASIC, "a\"b"), "Basic realm=\"ab\"");
    EXPECT_NE(HTTPMakeChallenge(AUTH_DIGEST, "r").find("nonce=\""), std::string::npos);
}

// Credentials as the server's parser gives them.
class DigestFields final : public IHTTPAuthenticationInfo {
public:
    explicit DigestFields(std::map<std::string, std::string> inFields) : fFields(std::move(inFields)) {}
    EHTTPAuthenticationMethod GetMethod() const override { return AUTH_DIGEST; }
    std::string GetUserName() const override { return GetDigestField("username"); }
    // Digest credentials never carry the password. The check gets it as an argument and computes
    // the expected response from it.
    std::string GetPassword() const override { return {}; }
    std::string GetDigestField(const std::string& inName) const override
    {
        auto it = fFields.find(inName);
        // A missing field and an empty one look the same to the check, which is how the table of
        // changes further down drops a field by setting it to "".
        return it != fFields.end() ? it->second : std::string();
    }
    std::map<std::string, std::string> fFields;
};

TEST(HTTPTools, DigestNoncesAreOursForTheirRealmAndExpire)
{
    const std::string nonce = HTTPMakeDigestNonce("vault");
    ASSERT_EQ(nonce.size(), 48u);
    // The first 16 characters are the time of issue in hexadecimal. The test takes its clock from
    // there, so the checks with an explicit time don't depend on when they run.
    const int64_t issued = std::stoll(nonce.substr(0, 16), nullptr, 16);
    EXPECT_EQ(HTTPCheckDigestNonce(nonce, "vault", issued), EHTTPDigestCheck::kValid);
    // The last second of the lifetime still counts and the one after it doesn't.
    EXPECT_EQ(HTTPCheckDigestNonce(nonce, "vault", issued + kHTTPDigestNonceLifetimeSeconds), EHTTPDigestCheck::kValid);
    EXPECT_EQ(HTTPCheckDigestNonce(nonce, "vault", issued + kHTTPDigestNonceLifetimeSeconds + 1),
              EHTTPDigestCheck::kStale);
    // A nonce issued ten seconds in the future is stale, not valid. Stale rather than refused
    // means that the nonce is genuine and the client may try again with a new one.
    EXPECT_EQ(HTTPCheckDigestNonce(nonce, "vault", issued - 10), EHTTPDigestCheck::kStale);
    // The realm is bound into the nonce, so one issued for "vault" is worth nothing elsewhere.
    EXPECT_EQ(HTTPCheckDigestNonce(nonce, "other", issued), EHTTPDigestCheck::kRefused);
    std::string changed = nonce;
    // The changed digit moves the time far away, which by age alone would be stale. Refused shows
    // that the digest over the time is checked before the age.
    changed[3] = changed[3] == '0' ? '1' : '0';   // another time under the same digest
    EXPECT_EQ(HTTPCheckDigestNonce(changed, "vault", issued), EHTTPDigestCheck::kRefused);
    EXPECT_EQ(HTTPCheckDigestNonce(nonce.substr(0, 47), "vault", issued), EHTTPDigestCheck::kRefused);
    // The mark tells a client to repeat the request with the new nonce without asking its user
    // again, so it appears just when it is asked for.
    EXPECT_NE(HTTPMakeChallenge(AUTH_DIGEST, "vault", true).find(", stale=true"), std::string::npos);
    EXPECT_EQ(HTTPMakeChallenge(AUTH_DIGEST, "vault").find("stale"), std::string::npos);

    // Each field of a right answer, changed or dropped, refuses it.
    std::map<std::string, std::string> good = {{"username", "ann"}, {"realm", "vault"},  {"nonce", nonce},
                                               {"uri", "/p?q=1"},   {"qop", "auth"},     {"nc", "00000001"},
                                               {"cnonce", "xyz"},   {"algorithm", "MD5"}};
    // Computed last, over the values already in the map. This check takes no time, so the nonce
    // has to be a fresh one.
    good["response"] =
        CalcDigestPasswordChallenge("ann", "pw", "vault", nonce, "/p?q=1", "auth", "00000001", "xyz", "MD5", "GET");
    EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(good), "GET", "/p?q=1", "ann", "pw"), EHTTPDigestCheck::kValid);
    // The next four calls leave the client's fields alone and change what the server holds against
    // them: the password, the method, the target and the user. An answer for "/p?q=1" is no answer
    // for "/p", so the query is part of it.
    EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(good), "GET", "/p?q=1", "ann", "PW"), EHTTPDigestCheck::kRefused);
    EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(good), "POST", "/p?q=1", "ann", "pw"),
              EHTTPDigestCheck::kRefused);
    EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(good), "GET", "/p", "ann", "pw"), EHTTPDigestCheck::kRefused);
    EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(good), "GET", "/p?q=1", "bob", "pw"), EHTTPDigestCheck::kRefused);
    const std::pair<const char*, const char*> changes[] = {
        {"qop", ""},        {"qop", "auth-int"}, {"nc", ""}, {"cnonce", ""}, {"algorithm", "SHA-512"},
        {"realm", "other"}, {"response", ""},
    };
    // Each round starts from a copy of the good fields, so exactly one differs. "auth-int" and
    // "SHA-512" are refused although the rest of the answer is right.
    for (const auto& [field, value] : changes) {
        auto fields = good;
        fields[field] = value;
        EXPECT_EQ(HTTPCheckDigestCredentials(DigestFields(fields), "GET", "/p?q=1", "ann", "pw"),
                  EHTTPDigestCheck::kRefused)
            << field << "=" << value;
    }
}

TEST(HTTPTools, SplitsFormBodies)
{
    std::vector<VHTTPFormPart> parts;
    HTTPParseURLEncoded("a=1&b=x+y%21&&c", parts);
    // The empty piece between the two '&' gives no part, and "c" counts although it has no '='.
    // That makes three.
    ASSERT_EQ(parts.size(), 3u);
    // A plus becomes a space and %21 an exclamation mark.
    EXPECT_EQ(parts[1].fData, "x y!");
    EXPECT_EQ(parts[2].fName, "c");
    EXPECT_EQ(HTTPMultipartBoundary("multipart/form-data; boundary=\"xyz\""), "xyz");
    // A boundary parameter on a type that isn't multipart is ignored.
    EXPECT_EQ(HTTPMultipartBoundary("text/plain; boundary=xyz"), "");
    std::string body =
        "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\nContent-Type: text/plain\r\n\r\n"
        "line1\r\nline2\r\n--B\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\nv\r\n--B--\r\n";
    // Emptied so that the count of two is of this body alone.
    parts.clear();
    ASSERT_TRUE(HTTPParseMultipart(body, "B", parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].fFileName, "a.txt");
    EXPECT_EQ(parts[0].fContentType, "text/plain");
    // The line end inside the data is content, while the one right before the next boundary
    // belongs to the boundary and is cut.
    EXPECT_EQ(parts[0].fData, "line1\r\nline2");
    EXPECT_EQ(parts[1].fName, "g");
    // No boundary at all, a part whose head never ends, one whose data never meets a closing
    // boundary, and a first line that just begins like the boundary.
    const char* broken[] = {"no boundary here", "--B\r\nContent-Disposition: x\r\n", "--B\r\n\r\nunterminated",
                            "--Bx"};
    for (const char* b : broken) {
        parts.clear();
        EXPECT_FALSE(HTTPParseMultipart(b, "B", parts)) << b;
    }
}

TEST(HTTPTools, CookiesAndCompressionChoice)
{
    std::string v;
    EXPECT_TRUE(HTTPFindCookie("a=1; flavour=\"mint\"; b=2", "flavour", v));
    EXPECT_EQ(v, "mint");
    // The whole name has to match, not just its start.
    EXPECT_FALSE(HTTPFindCookie("flavourx=1", "flavour", v));
    VHTTPCookie cookie;
    cookie.fName = "s";
    cookie.fValue = "v";
    cookie.fPath = "/";
    cookie.fSecure = true;
    EXPECT_EQ(HTTPFormatSetCookie(cookie), "s=v; Path=/; Secure");
    // A value with a line end could start a header of its own, so the formatter gives back nothing
    // instead of a shortened cookie.
    cookie.fValue = "v\r\nX-Injected: 1";
    EXPECT_EQ(HTTPFormatSetCookie(cookie), "");   // a line end never reaches the header
    // With both offered gzip is chosen, and q=0 rules a coding out although it is named. An
    // unknown coding or none leaves the answer uncompressed.
    struct Case {
        const char* fAccept;
        EHTTPCompressionKind fKind;
    } cases[] = {{"gzip, deflate", COMPRESSION_GZIP}, {"deflate", COMPRESSION_DEFLATE},
                 {"gzip;q=0, deflate", COMPRESSION_DEFLATE}, {"br", COMPRESSION_NONE}, {"", COMPRESSION_NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(HTTPChooseCompression(c.fAccept), c.fKind) << c.fAccept;
    EXPECT_TRUE(HTTPIsCompressibleType("text/plain; charset=UTF-8"));
    EXPECT_TRUE(HTTPIsCompressibleType("application/json"));
    EXPECT_FALSE(HTTPIsCompressibleType("image/png"));
    // The media type alone counts, in any case; its parameters never do.
    const std::pair<const char*, bool> types[] = {
        {"TEXT/HTML", true},
        {"Application/JSON;charset=utf-8", true},
        {"application/xml", true},
        {"application/x-JavaScript", true},
        {"image/SVG+XML", true},
        {"application/ld+json; profile=x", true},
        {"application/jsonx", false},
        {"application/json-seq", false},
        {"image/png; note=text/plain", false},
        {"text", false},
        {"xml", false},
        {"", false},
        {"; text/html", false},
    };
    for (const auto& [type, compressible] : types)
        EXPECT_EQ(HTTPIsCompressibleType(type), compressible) << type;
    EXPECT_EQ(VMIMETypeManager::Get().FindContentTypeOfPath("/x/a.JSON"), "application/json");
    // The dot belongs to the folder, and the file name has none, so the general type is given.
    EXPECT_EQ(VMIMETypeManager::Get().FindContentTypeOfPath("/x.d/noext"), "application/octet-stream");
}

TEST(HTTPTools, SettingAHeaderLeavesOneFieldOfItsNameInItsFirstPlace)
{
    VHTTPHeader header;
    header.AddHeaderValue("Vary", "a");
    header.AddHeaderValue("X-Kept", "k");
    header.AddHeaderValue("vary", "b");
    // Finds both fields whatever their case, changes the first and removes the second. The first
    // spelling stays too: "Vary", not "VARY".
    header.SetHeaderValue("VARY", "c");
    // Take does the same as Set: a new name goes to the end, and "x-kept" replaces the value of
    // X-Kept in its place.
    header.TakeHeaderValue("X-New", std::string("a value longer than a short string holds"));
    header.TakeHeaderValue("x-kept", std::string("k2"));
    EXPECT_EQ(header.ToText(), "Vary: c\r\nX-Kept: k2\r\nX-New: a value longer than a short string holds\r\n");
}

// A collection emptied with its room kept is refilled as a new one would
// be: the texts left as room never show, whatever the next fields do with
// them (replaced, removed, added again, copied or moved away).
TEST(HTTPTools, FieldsRefilledInTheRoomOfOnesBeforeAreOnlyTheNewOnes)
{
    VHTTPHeader header;
    header.AddHeaderValue("Server", "a server name longer than a short string");
    header.AddHeaderValue("Date", "Sun, 03 Jan 2027 11:00:00 GMT");
    header.AddHeaderValue("Set-Cookie", "a=1");
    header.AddHeaderValue("Set-Cookie", "b=2");
    // Long and short texts and a repeated name are left behind, so that anything showing through
    // later is noticed.
    header.AddHeaderValue("X-Long", std::string(400, 'x'));
    header.ClearKeepingRoom(4, 256);
    EXPECT_EQ(header.GetCount(), 0u);
    EXPECT_TRUE(header.GetFields().empty());
    EXPECT_FALSE(header.IsHeaderSet("Server"));
    EXPECT_EQ(header.ToText(), "");

    header.SetHeaderValue("Content-Type", "text/html");
    header.AddHeaderValue("Set-Cookie", "c=3");
    // Hands out the value itself to be appended to. The slot has to come back empty: text left
    // from an earlier field would stand in front of "timeout=15".
    header.SetHeaderSlot("Keep-Alive").append("timeout=15");
    header.AddHeaderValue("set-cookie", "d=4");
    header.AddHeaderValue("X-More", "more than the room kept");
    // Two Set-Cookie fields are there by now, c=3 and d=4. Setting the name leaves a single one in
    // the second place, and the fields behind it move up.
    header.SetHeaderValue("SET-COOKIE", "e=5");
    EXPECT_EQ(header.ToText(), "Content-Type: text/html\r\nSet-Cookie: e=5\r\nKeep-Alive: timeout=15\r\n"
                               "X-More: more than the room kept\r\n");
    header.RemoveHeader("content-type");
    header.TakeHeaderValue("Keep-Alive", std::string("timeout=5, max=99"));
    // Date was a field before the clearing too. It is added as a new one at the end, without its
    // old value.
    header.AddHeaderValue("Date", "now");
    EXPECT_EQ(header.ToText(), "Set-Cookie: e=5\r\nKeep-Alive: timeout=5, max=99\r\nX-More: more than the room kept\r\n"
                               "Date: now\r\n");

    const VHTTPHeader copy = header;
    VHTTPHeader assigned;
    assigned.AddHeaderValue("Old", "1");
    // The target of the assignment has leftover room of its own, so a copy must replace both its
    // count and its texts.
    assigned.ClearKeepingRoom(4, 256);
    assigned = copy;
    EXPECT_EQ(copy.ToText(), header.ToText());
    EXPECT_EQ(assigned.ToText(), header.ToText());
    EXPECT_EQ(assigned.GetCount(), 4u);
    VHTTPHeader moved = std::move(header);
    EXPECT_EQ(moved.ToText(), copy.ToText());
    EXPECT_EQ(header.GetCount(), 0u);   // NOLINT(bugprone-use-after-move): a moved collection is empty
    // The moved-from collection has to stay usable and must not bring back any field it gave away.
    header.AddHeaderValue("After", "move");
    EXPECT_EQ(header.ToText(), "After: move\r\n");
}
TEST(HTTPTools, FormatsLogLinesOfTheFourFormats)
{
    VHTTPLogRecord r;
    r.fTime.FromUTCTime(2026, 3, 5, 7, 8, 9);
    r.fPeerIP = "10.1.2.3";
    r.fMethod = "GET";
    // The target as it was sent is kept beside the decoded path and the query: the CLF request
    // line shows it whole, while the URI stem of the token formats is the path alone.
    r.fRawTarget = "/a?b=1";
    r.fPath = "/a";
    r.fQuery = "b=1";
    r.fVersion = "HTTP/1.1";
    r.fStatus = 200;
    r.fBytesSent = 42;
    r.fUserAgent = "curl \"x\"";
    r.fReferer = "http://r/";
    r.fConnectionID = 7;
    // Both dashes stand for values the record doesn't have; no user is set in it.
    EXPECT_EQ(HTTPFormatLogLine(LOG_FORMAT_CLF, {}, r), "10.1.2.3 - - [05/Mar/2026:07:08:09 +0000] \"GET /a?b=1 HTTP/1.1\" 200 42");
    // CLF with referer and agent added, each in quotes. The quotes inside the agent are escaped,
    // or they would end the field early.
    EXPECT_EQ(HTTPFormatLogLine(LOG_FORMAT_DLF, {}, r),
              "10.1.2.3 - - [05/Mar/2026:07:08:09 +0000] \"GET /a?b=1 HTTP/1.1\" 200 42 \"http://r/\" \"curl \\\"x\\\"\"");
    std::vector<EHTTPServerLogToken> tokens = {LOG_TOKEN_DATE, LOG_TOKEN_TIME, LOG_TOKEN_C_IP, LOG_TOKEN_CS_URI_STEM,
                                               LOG_TOKEN_SC_STATUS, LOG_TOKEN_CONNECTION_ID, LOG_TOKEN_AGENT};
    EXPECT_EQ(HTTPFormatLogLine(LOG_FORMAT_ELF, tokens, r),
              "2026-03-05 07:08:09 10.1.2.3 /a 200 7 \"curl \\\"x\\\"\"");
    // Tabs separate the fields here, so the agent needs no quotes around it, and its space is
    // written as a plus.
    EXPECT_EQ(HTTPFormatLogLine(LOG_FORMAT_WLF, tokens, r), "2026-03-05\t07:08:09\t10.1.2.3\t/a\t200\t7\tcurl+\"x\"");
    EXPECT_EQ(HTTPLogFileHeader(LOG_FORMAT_ELF, {LOG_TOKEN_DATE, LOG_TOKEN_C_IP}, r.fTime),
              "#Version: 1.0\n#Date: 2026-03-05T07:08:09.000Z\n#Fields: DATE C-IP\n");
    // A request line with a line end stays on one log line.
    r.fRawTarget = "/x\r\nforged 200";
    // The target comes from the client. A line end written as it is would let it add a log line of
    // its own making.
    EXPECT_EQ(HTTPFormatLogLine(LOG_FORMAT_CLF, {}, r).find('\n'), std::string::npos);
    // Names are accepted in either case and in several spellings. The numbers are compared as
    // plain integers, so moving an entry of the token enumeration shows up here. An unknown name
    // gives -1.
    struct Name {
        const char* fName;
        int fToken;
    } names[] = {{"DATE", 0}, {"path-args", 4}, {"transfer_time", 9}, {"connection_id", 13}, {"status", 14},
                 {"cs(user-agent)", 21}, {"http-request", 26}, {"unknown", -1}};
    for (const auto& n : names)
        EXPECT_EQ(HTTPLogTokenFromName(n.fName), n.fToken) << n.fName;
    EXPECT_EQ(HTTPLogTokenName(13), "CONNECTION_ID");
    EXPECT_EQ(HTTPLogTokenName(99), "UNKNWON");
}

// The reference: the head the server wrote with Beast's response object,
// built as the connection did (fields but their length and transfer
// encoding, the payload's length, HEAD's length, the keep-alive rule).
std::string ResponseObjectHead(const VHTTPHeader& inFields, int inStatus, int inVersion, bool inHEAD, bool inKeep,
                               const std::string& inBody)
{
    namespace http = boost::beast::http;
    http::response<http::string_body> res;
    res.version(unsigned(inVersion));
    res.result(unsigned(inStatus));
    for (const auto& f : inFields.GetFields())
        if (!HTTPEqualNoCase(f.first, "Content-Length") && !HTTPEqualNoCase(f.first, "Transfer-Encoding"))
            res.insert(f.first, f.second);
    // These statuses have no body and get no Content-Length. prepare_payload would throw for such
    // a status with a body, so it isn't called.
    if (inStatus == 304 || inStatus == 204 || inStatus < 200) {
        res.body().clear();
    } else {
        res.body() = inBody;
        res.prepare_payload();
        if (inHEAD) {
            res.body().clear();
            // An answer to HEAD announces the length that GET would send, 5 for "hello", though
            // its own body is empty.
            res.content_length(inBody.size());
        }
    }
    // Comes after the fields because it edits the Connection field they may have brought: HTTP/1.1
    // stays open unless it says close, HTTP/1.0 closes unless it says keep-alive.
    res.keep_alive(inKeep);
    std::ostringstream out;
    // The base is the head alone, so the body doesn't get into the comparison.
    out << res.base();
    return out.str();
}

TEST(HTTPTools, AnswerHeadsAreThoseOfTheResponseObject)
{
    struct Fields {
        const char* fLabel;
        std::vector<std::pair<std::string, std::string>> fFields;
    };
    const Fields sets[] = {
        {"kept",
         {{"Content-Type", "text/html; charset=UTF-8"},
          {"Set-Cookie", "a=1"},
          {"Set-Cookie", "b=2"},
          {"Connection", "Keep-Alive"},
          {"Keep-Alive", "timeout=15, max=99"},
          {"Date", "x"}}},
        {"closed", {{"Server", "8Z"}, {"Connection", "close"}, {"Expires", "now"}}},
        {"no connection", {{"Pragma", "no-cache"}}},
        {"none", {}},
        {"other tokens", {{"connection", "Upgrade, keep-alive"}, {"Upgrade", "h2c"}}},
        {"trimmed and dropped",
         {{"X-A", "  spaced\t "},
          {"X-B", ""},
          {"Content-Length", "12"},
          {"transfer-encoding", "chunked"},
          {"Connection", " close "},
          {"X-C", "\t"}}},
    };
    const std::string body = "hello";
    // Written over the buffer of the head before, longer or shorter: the
    // same bytes as a head of its own.
    std::string reused(600, '#');
    for (const Fields& set : sets) {
        VHTTPHeader fields;
        for (const auto& [name, value] : set.fFields)
            fields.AddHeaderValue(name, value);
        // Nine statuses, two versions, HEAD or not and kept or not make 72 heads for each set. The
        // list mixes common codes with 299 and 99, to compare codes outside the usual ones too.
        for (int status : {200, 404, 500, 302, 299, 304, 204, 101, 99})
            for (int version : {10, 11})
                for (bool head : {false, true})
                    for (bool keep : {false, true}) {
                        const bool bodiless = status == 304 || status == 204 || status < 200;
                        // No length means that no Content-Length is written, which differs from a
                        // length of 0.
                        const std::optional<uint64_t> length =
                            bodiless ? std::nullopt : std::optional<uint64_t>(body.size());
                        const std::string expected = ResponseObjectHead(fields, status, version, head, keep, body);
                        // HTTPAnswerHead isn't told about HEAD: its head has to equal that of GET,
                        // so the flag changes the reference's way alone.
                        EXPECT_EQ(HTTPAnswerHead(fields, status, version, length, keep), expected)
                            << set.fLabel << " " << status << " " << version << " " << head << " " << keep;
                        HTTPAnswerHead(fields, status, version, length, keep, reused);
                        EXPECT_EQ(reused, expected) << set.fLabel << " " << status << " reused";
                    }
    }
    VHTTPHeader plain;
    // A status must fit three digits and can't be negative. The caller gets an exception, not a
    // malformed first line.
    EXPECT_THROW(HTTPAnswerHead(plain, 1000, 11, 0, true), std::invalid_argument);
    EXPECT_THROW(HTTPAnswerHead(plain, -1, 11, 0, true), std::invalid_argument);
    plain.AddHeaderValue("X-Big", std::string(70000, 'x'));
    // A value of 70000 bytes is refused with an exception and isn't cut.
    EXPECT_THROW(HTTPAnswerHead(plain, 200, 11, 0, true), std::length_error);
}

// A field that would end its line early (CR LF, a bare LF or CR, a NUL, in
// its name or its value, the Connection field's too) is left out of the
// head whole, whatever road added it: the head is the one of the other
// fields alone. The check finds a line end at every place of texts of every
// length around its eight-byte steps.
TEST(HTTPTools, AnswerHeadsLeaveOutFieldsThatWouldSplitTheirLine)
{
    const std::vector<std::pair<std::string, std::string>> safe = {
        {"Content-Type", "text/html; charset=UTF-8"}, {"Set-Cookie", "a=1"}, {"X-Tab", "a\tb"}};
    const std::pair<std::string, std::string> unsafe[] = {
        {"X-Echo", "abc\r\nSet-Cookie: evil=1"},       {"X-Echo", "abc\nSet-Cookie: evil=1"},
        {"X-Echo", "abc\rSet-Cookie: evil=1"},         {"X-Echo", std::string("abc\0Set-Cookie: evil=1", 22)},
        {"X-Echo\r\nSet-Cookie: evil=1\r\nX", "v"},    {"Set-Cookie", "evil=1\r\n\r\n<html>"},
        {"Connection", "close\r\nSet-Cookie: evil=1"},
    };
    // Built from the good fields alone, so the comparison also shows that leaving one out disturbs
    // neither the others nor their order.
    VHTTPHeader expectedFields;
    for (const auto& [name, value] : safe)
        expectedFields.AddHeaderValue(name, value);
    for (const auto& bad : unsafe) {
        SCOPED_TRACE(bad.first + "|" + bad.second);
        // With three good fields the bad one stands at four places in turn: first, twice in
        // between, and last.
        for (size_t at = 0; at <= safe.size(); ++at) {
            VHTTPHeader fields;
            for (size_t i = 0; i <= safe.size(); ++i) {
                if (i == at)
                    fields.AddHeaderValue(bad.first, bad.second);
                if (i < safe.size())
                    fields.AddHeaderValue(safe[i].first, safe[i].second);
            }
            for (bool keep : {false, true}) {
                const std::string head = HTTPAnswerHead(fields, 200, 11, 5, keep);
                // Comparing the whole head catches more than a search for "evil" would: a leftover
                // name, an empty line or a changed Connection field fails too.
                EXPECT_EQ(head, HTTPAnswerHead(expectedFields, 200, 11, 5, keep));
                EXPECT_EQ(head.find("evil"), std::string::npos) << head;
            }
        }
    }
    // Sizes 0 to 39 cover up to four whole eight-byte steps with every possible remainder, and the
    // empty text.
    for (size_t size = 0; size < 40; ++size) {
        const std::string plain(size, 'v');
        EXPECT_FALSE(HTTPHeaderHasLineBreak(plain)) << size;
        EXPECT_TRUE(HTTPIsSafeHeaderField("X-A", plain)) << size;
        // Each of the three characters is put at each place, so a step that skipped its first or
        // last byte, or the tail, would be found.
        for (size_t at = 0; at < size; ++at)
            for (char c : {'\r', '\n', '\0'}) {
                std::string text = plain;
                text[at] = c;
                EXPECT_TRUE(HTTPHeaderHasLineBreak(text)) << size << " " << at << " " << int(c);
                EXPECT_FALSE(HTTPIsSafeHeaderField("X-A", text)) << size << " " << at;
            }
        // Other controls and bytes of the upper half are no line end.
        std::string other = plain;
        // Odd sizes get a tab and even ones a byte with its top bit set, both in the middle.
        // Neither may be mistaken for a line end by a test that works on eight bytes at once.
        if (size > 0)
            other[size / 2] = size % 2 ? '\t' : char(0xC3);
        EXPECT_FALSE(HTTPHeaderHasLineBreak(other)) << size;
    }
    // Names follow stricter rules than values: empty ones, spaces, colons, tabs and the delete
    // character are refused as well as line ends.
    for (const char* name : {"", "X A", "X:A", "X\tA", "X\rA", "X\nA", "X\x7F"})
        EXPECT_FALSE(HTTPIsSafeHeaderField(name, "v")) << name;
    EXPECT_TRUE(HTTPIsSafeHeaderField("X-Custom_1.2", "v"));
}

TEST(TimeFormats, WritesAndReadsRFC822AndRFC3339)
{
    VTime t;
    t.FromUTCTime(2026, 12, 17, 11, 53, 0, 250);
    EXPECT_EQ(FormatRFC822(t), "Thu, 17 Dec 2026 11:53:00 GMT");
    EXPECT_EQ(FormatRFC3339(t), "2026-12-17T11:53:00.250Z");
    VTime back;
    ASSERT_TRUE(ParseRFC822("Thu, 17 Dec 2026 11:53:00 GMT", back));
    // RFC 822 has no fraction of a second, so the 250 milliseconds are lost on the way and the
    // time read back is that much earlier.
    EXPECT_EQ(back.GetStamp(), t.GetStamp() - 250);
    // Nothing, a date without a time, an unknown month, a zone other than GMT, and a day no month
    // has.
    const char* bad[] = {"", "17 Dec 2026", "Thu, 17 Foo 2026 11:53:00 GMT", "Thu, 17 Dec 2026 11:53:00 PST",
                         "Thu, 32 Dec 2026 11:53:00 GMT"};
    for (const char* text : bad)
        EXPECT_FALSE(ParseRFC822(text, back)) << text;
}

TEST(HTTPRequestLog, RotatesOnItsScheduleAndKeepsTheNewestBackups)
{
    nettest::TempFolder tmp;
    VHTTPServerProjectSettings s;
    s.SetLogFolderPath(tmp.fPath.string());
    s.SetLogFileName("w.log");
    s.SetLogFormat(LOG_FORMAT_CLF);
    s.SetLogBackupMode(LRC_ROTATE_EVERY_N_HOURS);
    s.SetLogBackupFrequency(1);
    s.SetLogBackupStartingTime(0);
    s.SetLogMaxNumberToKeep(2);
    VHTTPRequestLog log;
    VTime now;
    now.FromUTCTime(2026, 1, 1, 10, 30, 0);
    // The clock is replaced before Configure, so whatever Configure takes from the time is already
    // 10:30 of the test's day.
    log.SetNowForTest(&now);
    log.Configure(s);
    VHTTPLogRecord r;
    r.fMethod = "GET";
    r.fRawTarget = "/";
    r.fVersion = "HTTP/1.1";
    r.fStatus = 200;
    log.Write(r);
    // Writes at 11:05, 12:05, 13:05 and 14:05 each come after a full hour has passed since the
    // line before, so each rotates the file before its own line is written.
    for (int hour = 11; hour <= 14; ++hour) {
        now.FromUTCTime(2026, 1, 1, hour, 5, 0);
        log.SetNowForTest(&now);
        log.Write(r);
    }
    size_t backups = 0;
    // Backups are counted by the start of their name, the log's name without its extension. The
    // iterator throws when the folder doesn't exist, which fails the test too.
    for (const auto& e : fs::directory_iterator(tmp.fPath / "Logs Archives"))
        backups += e.path().filename().string().starts_with("w_") ? 1 : 0;
    EXPECT_EQ(backups, 2u);   // four rotations, two kept
    std::string current = nettest::ReadFile(tmp.fPath / "w.log");
    // One line is left in the current file, that of 14:05. The earlier ones went away with the
    // rotations.
    EXPECT_EQ(std::count(current.begin(), current.end(), '\n'), 1);
}

}  // namespace

namespace {

TEST(HTTPTools, ReadsRequestsFromBytesWithTheServersLimits)
{
    // 120 short fields of only 970 bytes together, so the case is about their number and not their
    // size.
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += "X" + std::to_string(i) + ": v\r\n";
    // fStatus is 0 for a whole request, 1 when more bytes are needed, and otherwise the HTTP
    // status to refuse with.
    struct Case {
        const char* fName;
        std::string fBytes;
        int fStatus;
    } cases[] = {
        {"whole", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", 0},
        {"chunked", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 0},
        {"unfinished", "GET /a HTTP/1.1\r\nHost: x\r\n", 1},
        {"both lengths", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"bad chunk", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nq\r\n", 400},
        {"too long body", "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 999999\r\n\r\n", 413},
        {"long line", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"many fields", "GET / HTTP/1.1\r\n" + many + "\r\n", 431},
        {"version", "GET / HTTP/2.0\r\n\r\n", 400},
        // Framing that leaves the body's end unknown, and the Host rules.
        {"chunked then identity",
         "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400},
        {"chunked twice",
         "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"xchunked", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400},
        {"chunked in HTTP/1.0", "POST /a HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 400},
        {"chunked in capitals", "POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding:  Chunked \r\n\r\n0\r\n\r\n", 0},
        {"no host", "GET /a HTTP/1.1\r\n\r\n", 400},
        {"two hosts", "GET /a HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400},
        {"HTTP/1.0 without host", "GET /a HTTP/1.0\r\n\r\n", 0},
    };
    for (const auto& c : cases) {
        VHTTPParsedRequest request;
        // The body limit is 1000 bytes. A Content-Length of 999999 is refused from the head alone,
        // before any of the body has come.
        EXPECT_EQ(HTTPReadRequestFromBytes(c.fBytes, 1000, request), c.fStatus) << c.fName;
    }
    VHTTPParsedRequest request;
    // Takes the chunked case by its index, so it has to stay second in the table. The body comes
    // out joined, without the chunk sizes.
    ASSERT_EQ(HTTPReadRequestFromBytes(cases[1].fBytes, 1000, request), 0);
    EXPECT_EQ(request.fBody, "abc");
    EXPECT_EQ(request.fMethod, "POST");
}

}  // namespace
