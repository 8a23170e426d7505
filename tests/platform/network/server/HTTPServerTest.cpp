// The HTTP server component against real clients (curl, openssl s_client
// and raw sockets) on 127.0.0.1, at ports the tests pick.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/HTTPServerTools.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/VTCPEndPoint.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A handler that claims "/api/..." and answers with what it read.
class EchoHandler final : public IHTTPRequestHandler {
public:
    // Static, so the slow-handler test can read it without a pointer to the handler, which the
    // fixture creates and releases. Atomic, because many requests raise and lower it on server
    // threads while the test polls it.
    static inline std::atomic<int> sSlowInside{0};   // requests in "/api/slow" now

    // The pattern ignores case, so "/API/x" comes here too. HandleRequest compares paths with
    // case, so "/API/missing" would get the plain echo at its end and no 404.
    VError GetPatterns(std::vector<VString>* outPatterns) const override
    {
        outPatterns->clear();
        outPatterns->push_back(VString("(?i)^/api/.*"));
        return VE_OK;
    }
    // Picks the answer by the exact path, without the query; a path that matches no branch falls
    // through to the echo at the end. A returned HTTP error leaves the answer to the server, where
    // RescueHandler may still turn it into a page.
    VError HandleRequest(IHTTPResponse* ioResponse) override
    {
        const IHTTPRequest& q = ioResponse->GetRequest();
        std::string path = q.GetURLPath();
        if (path == "/api/missing")
            return MakeHTTPError(404);
        // The three pieces go out through SendData with no total length given beforehand. That is
        // why an HTTP/1.1 client sees chunks, and an HTTP/1.0 client sees the end only when the
        // connection closes.
        if (path == "/api/stream") {
            for (int i = 0; i < 3; ++i) {
                std::string piece = "piece" + std::to_string(i) + ";";
                ioResponse->SendData(piece.data(), piece.size());
            }
            return VE_OK;
        }
        if (path == "/api/form") {
            std::vector<VHTTPFormPart> parts;
            // False means the body could not be read as a form, which is answered with 400.
            // Otherwise the parts are written in the order they came: "a=1&b=x%20y" gives "a=1;b=x
            // y;", and a file part adds its file name in parentheses.
            if (!q.GetFormParts(parts))
                return MakeHTTPError(400);
            std::string out;
            for (const auto& p : parts)
                out += p.fName + "=" + p.fData + (p.IsFile() ? "(" + p.fFileName + ")" : "") + ";";
            ioResponse->SetBody(out);
            ioResponse->SetContentType("text/plain");
            return VE_OK;
        }
        if (path == "/api/size") {
            // The size alone: a body kept in a file stays there.
            ioResponse->SetBody(std::to_string(q.GetBodySize()));
            return VE_OK;
        }
        if (path == "/api/sum") {
            // Reads the whole body, unlike "/api/size", so a body kept in a file must come back
            // complete and in order for the sum to be right.
            const std::string& body = q.GetBody();
            // A checksum that depends on the order of the bytes: "ab" gives 97 * 31 + 98 = 3105,
            // so the answer is "2 3105", while "ba" gives another number. Overflow wraps modulo
            // 2^64, as unsigned arithmetic does, and the large-body test wraps the same way.
            // Change the formula in both places.
            uint64_t sum = 0;
            for (unsigned char c : body)
                sum = sum * 31 + c;
            ioResponse->SetBody(std::to_string(body.size()) + " " + std::to_string(sum));
            return VE_OK;
        }
        if (path == "/api/slow") {
            // A slow method: three seconds in the handler.
            ++sSlowInside;
            // The sleep must outlast two things in the slow-handler test: the time 24 clients need
            // to get in here together, and the two-second limit set for the static page.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            --sSlowInside;
            ioResponse->SetBody("slow");
            return VE_OK;
        }
        if (path == "/api/typed") {
            // Each type replaces the one before; one with a line end is refused.
            ioResponse->SetContentType("text/x-first", "UTF-8");
            ioResponse->SetContentType("text/x-note", "ISO-8859-1");
            // This call hides the line end in the charset, the next one in the type itself. Had
            // either been taken, the answer would show "text/html" or an X-Injected field in place
            // of the "text/x-note" set before.
            ioResponse->SetContentType("text/html", "UTF-8\r\nX-Injected: 1");
            ioResponse->SetContentType("text/html\r\nX-Injected: 2");
            ioResponse->SetBody("typed");
            return VE_OK;
        }
        if (path == "/api/huge-header") {
            // A value of 70000 bytes that the server can't put into an answer. The handler still
            // returns VE_OK, so the 500 the client gets comes from the server while it writes the
            // answer.
            ioResponse->SetHeaderByName("X-Huge", std::string(70000, 'h'));
            ioResponse->SetBody("never sent");
            return VE_OK;
        }
        if (path == "/api/cookie") {
            // Starts empty and is used whatever GetCookie returns, so the branch answers without a
            // check of its own. With "flavour=mint" it sets the cookie "seen=mint" and sends the
            // body "cookie:mint", which lets one request test both directions.
            std::string value;
            q.GetCookie("flavour", value);
            VHTTPCookie c;
            c.fName = "seen";
            c.fValue = value;
            c.fHTTPOnly = true;
            ioResponse->AddCookie(c);
            ioResponse->SetBody("cookie:" + value);
            return VE_OK;
        }
        ioResponse->SetStatusCode(200);
        // Puts method, path, query and body into one line the tests can compare whole:
        // "/api/x?y=1" read with GET gives "GET /api/x ?y=1 body=". The question mark is written
        // even when the query is empty.
        ioResponse->SetBody(q.GetMethodName() + " " + path + " ?" + q.GetURLQuery() + " body=" + q.GetBody());
        ioResponse->SetContentType("text/plain", "UTF-8");
        return VE_OK;
    }
    bool GetEnable() const override { return true; }
    void SetEnable(bool) override {}
};

// Turns a 404 of "/api/missing" into an answer of its own.
class RescueHandler final : public IErrorProcessingHandler {
public:
    // VE_OK says the error is dealt with and the answer set here stands; returning inError
    // unchanged leaves the error as it was. The path is checked as well as the code, so a 404 for
    // a missing static file stays a 404.
    VError ProcessError(VError inError, IHTTPRequestHandler*, IHTTPResponse* ioResponse) override
    {
        if (inError == MakeHTTPError(404) && ioResponse->GetRequest().GetURLPath() == "/api/missing") {
            ioResponse->SetStatusCode(200);
            ioResponse->SetBody("rescued");
            return VE_OK;
        }
        return inError;
    }
};

// Asks Basic credentials for "/api/secret".
class SecretGate final : public IAuthenticationManager {
public:
    // VE_OK lets the request go on; a 401 stops it before its handler. The challenge is put into
    // the answer before the error is returned, because a client needs it to know which scheme and
    // realm to answer. Paths other than the two named here need no credentials.
    VError CheckAndValidateAuthentication(IHTTPResponse* ioResponse) override
    {
        const IHTTPRequest& request = ioResponse->GetRequest();
        if (request.GetURLPath() == "/api/digest") {
            const IHTTPAuthenticationInfo* auth = request.GetAuthenticationInfo();
            // The client computes its digest over the URI as it sent it, query included, so the
            // raw URL is passed and not the bare path: "/api/digest?a=1" would fail otherwise. A
            // request without credentials counts as refused and gets an ordinary challenge.
            const EHTTPDigestCheck check =
                auth != nullptr
                    ? HTTPCheckDigestCredentials(*auth, request.GetMethodName(), request.GetRawURL(), "ann", "pw:1")
                    : EHTTPDigestCheck::kRefused;
            if (check == EHTTPDigestCheck::kValid)
                return VE_OK;
            // The last argument tells a stale nonce from wrong credentials. In the Digest scheme,
            // a client told that its nonce is stale may try again with the new one without asking
            // the user for the password.
            ioResponse->SetAuthenticationChallenge(AUTH_DIGEST, "vault", check == EHTTPDigestCheck::kStale);
            return MakeHTTPError(401);
        }
        if (request.GetURLPath() != "/api/secret")
            return VE_OK;
        const IHTTPAuthenticationInfo* auth = ioResponse->GetRequest().GetAuthenticationInfo();
        // The password holds a colon on purpose. Basic credentials arrive as "ann:pw:1" and are
        // split at the first colon, so the user is "ann" and the password "pw:1"; a split at the
        // last one would fail here.
        if (auth != nullptr && auth->GetMethod() == AUTH_BASIC && auth->GetUserName() == "ann" &&
            auth->GetPassword() == "pw:1")
            return VE_OK;
        ioResponse->SetAuthenticationChallenge(AUTH_BASIC, "vault");
        return MakeHTTPError(401);
    }
    void SetAuthorizationHeader(IHTTPResponse*) override {}
};

// A handler that claims the paths of its pattern and answers its name; it
// can be disabled.
class NamedHandler final : public IHTTPRequestHandler {
public:
    NamedHandler(std::string inName, std::string inPattern) : fName(std::move(inName)), fPattern(std::move(inPattern))
    {}
    VError GetPatterns(std::vector<VString>* outPatterns) const override
    {
        outPatterns->clear();
        outPatterns->push_back(VString(fPattern.c_str()));
        return VE_OK;
    }
    VError HandleRequest(IHTTPResponse* ioResponse) override
    {
        ioResponse->SetStatusCode(200);
        ioResponse->SetBody(fName);
        return VE_OK;
    }
    // Read by the server while the test changes it through SetEnable, on another thread and
    // between requests of one open connection; that is why the flag is atomic.
    bool GetEnable() const override { return fEnabled; }
    void SetEnable(bool inEnable) override { fEnabled = inEnable; }

private:
    std::string fName;
    std::string fPattern;
    std::atomic<bool> fEnabled{true};
};

// One kept-alive connection: each request waits for its whole answer (its
// head and the body of its length).
class KeptConnection {
public:
    // A failed connect leaves -1 in fSocket. Get then returns an empty string and the destructor
    // closes nothing, so a test sees the failure as an answer that doesn't match.
    explicit KeptConnection(int inPort) : fSocket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(inPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fSocket);
            fSocket = -1;
        }
    }
    ~KeptConnection()
    {
        if (fSocket >= 0)
            ::close(fSocket);
    }
    // "<status> <body>", or empty when the answer did not come whole.
    std::string Get(const std::string& inPath)
    {
        const std::string request = "GET " + inPath + " HTTP/1.1\r\nHost: x\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return;
        // without it, SIGPIPE would end the whole test process.
        if (fSocket < 0 || ::send(fSocket, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return {};
        // Local to the call: nothing is carried over to the next request. This works because a
        // request is sent only after the answer before it was read to its full length.
        std::string in;
        for (;;) {
            const size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                // A missing field gives npos, which is not below end, so the length becomes 0; the
                // same test ignores the words if they stand in the body. The 16 skips
                // "Content-Length: ", and stoul stops at the line end after the digits.
                const size_t at = in.find("Content-Length: ");
                const size_t length = at < end ? std::stoul(in.substr(at + 16)) : 0;
                // The 4 is the blank line "\r\n\r\n" after the head. In "HTTP/1.1 200 OK" the
                // status stands at offset 9, so hello.txt comes back as "200 hello world\n".
                if (in.size() >= end + 4 + length)
                    return in.substr(9, 3) + " " + in.substr(end + 4, length);
            }
            pollfd p{fSocket, POLLIN, 0};
            char buffer[4096];
            // A time-out is treated like a closed connection: n becomes 0 and the caller gets an
            // empty string. The three seconds count for each wait and start again with every piece
            // that arrives.
            const ssize_t n = ::poll(&p, 1, 3000) == 1 ? ::recv(fSocket, buffer, sizeof buffer, 0) : 0;
            if (n <= 0)
                return {};
            in.append(buffer, size_t(n));
        }
    }

private:
    int fSocket;
};

// Gives each test its own project and temporary folder. SetUp configures the project but doesn't
// start it, so a test can change settings or add files and handlers first and then call
// StartOrFail. The server runs inside the test process, which lets tests read its counters and
// memory directly.
class HTTPServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The served folder is one level below the temporary root, so files written to the root,
        // such as secret.txt, lie outside what the server may give out.
        fWeb = fRoot.fPath / "WebFolder";
        fs::create_directories(fWeb / "sub");
        fRoot.Write("WebFolder/index.html", "<html>home</html>");
        fRoot.Write("WebFolder/hello.txt", "hello world\n");
        fRoot.Write("WebFolder/style.css", "body{}");
        fRoot.Write("WebFolder/sub/page.html", "<p>sub</p>");
        fRoot.Write("secret.txt", "TOPSECRET");
        // A link inside the web folder whose target is outside it. Its URL "/link.txt" has no dots
        // to catch, so the server has to look at where the file really is.
        fs::create_symlink(fRoot.fPath / "secret.txt", fWeb / "link.txt");
        fProject = GetHTTPServerComponent()->NewProject();
        auto& s = fProject->GetSettings();
        s.SetListeningAddress("127.0.0.1");
        s.SetListeningPort(nettest::PickFreePort());
        s.SetWebFolderPath(fWeb.string());
        s.SetIndexPageName("index.html");
        s.SetLogFolderPath((fRoot.fPath / "Logs").string());
        s.SetWorkerCount(4);
        auto* handler = new EchoHandler();
        fProject->AddRequestHandler(handler);
        // Drops the reference held since new. The handler goes on serving after this, so the
        // project has to hold a reference of its own; the raw pointer must not be used from here
        // on. The two objects below are handed over the same way.
        handler->Release();
        auto* rescue = new RescueHandler();
        fProject->AddErrorProcessingHandler(rescue);
        rescue->Release();
        auto* gate = new SecretGate();
        fProject->SetAuthenticationManager(gate);
        gate->Release();
    }
    // Runs for tests that have already stopped the project as well, so Stop must accept a project
    // that isn't running. It comes before Release, and the temporary folder, a member of the
    // fixture, is removed no earlier than after this method.
    void TearDown() override
    {
        fProject->Stop();
        fProject->Release();
    }
    // Returns void because the ASSERT macros leave the enclosing function with a bare return. It
    // may be called again after a Stop, and then reads the port anew for URL and the raw sockets.
    void StartOrFail()
    {
        ASSERT_EQ(fProject->Start(), VE_OK);
        fPort = fProject->GetBoundHTTPPort();
        ASSERT_NE(fPort, 0);
    }
    std::string URL(const std::string& inPath) const
    {
        return "http://127.0.0.1:" + std::to_string(fPort) + inPath;
    }

    nettest::TempFolder fRoot;
    fs::path fWeb;
    IHTTPServerProject* fProject = nullptr;
    int fPort = 0;
};

TEST_F(HTTPServerTest, ServesStaticFilesWithTheirMediaTypesAndTheIndexPage)
{
    StartOrFail();
    // A null type or body means that it isn't checked: the text of the server's own 404 page is
    // left open.
    struct Case {
        const char* fPath;
        int fStatus;
        const char* fType;
        const char* fBody;
    } cases[] = {
        {"/hello.txt", 200, "text/plain", "hello world\n"},
        {"/style.css", 200, "text/css", "body{}"},
        {"/", 200, "text/html", "<html>home</html>"},
        {"/sub/page.html", 200, "text/html", "<p>sub</p>"},
        {"/sub/./page.html", 200, "text/html", "<p>sub</p>"},
        {"/nothing.html", 404, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Without --path-as-is curl would shorten "/sub/./page.html" itself, and the server would
        // never see the dot segment it is meant to resolve.
        auto r = nettest::Curl({"-i", "--path-as-is", URL(c.fPath)});
        EXPECT_EQ(nettest::StatusOf(r.fOut), c.fStatus) << c.fPath << "\n" << r.fOut;
        if (c.fType != nullptr) {
            EXPECT_NE(r.fOut.find(std::string("Content-Type: ") + c.fType), std::string::npos) << c.fPath;
        }
        if (c.fBody != nullptr) {
            EXPECT_TRUE(r.fOut.ends_with(c.fBody)) << c.fPath << "\n" << r.fOut;
        }
    }
    // HEAD gives the length without the body.
    auto head = nettest::Curl({"-I", URL("/hello.txt")});
    // 12 is the size of "hello world\n": eleven characters and the line end.
    EXPECT_NE(head.fOut.find("Content-Length: 12"), std::string::npos) << head.fOut;
    EXPECT_EQ(head.fOut.find("hello world"), std::string::npos);
    // A changed file is served changed (the page cache follows the file).
    fRoot.Write("WebFolder/hello.txt", "changed\n");
    // Moves the file's time five seconds ahead, so the change shows even if both writes fall
    // within one step of the file system's clock.
    fs::last_write_time(fWeb / "hello.txt", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(nettest::Curl({URL("/hello.txt")}).fOut, "changed\n");
}

TEST_F(HTTPServerTest, NeverServesAPathThatLeavesTheWebFolder)
{
    StartOrFail();
    // The ways out tried here are plain dot segments, dots written as %2e in both cases, slashes
    // written as %2f, a zero byte before a harmless extension, and the symbolic link. Some start
    // in "/sub", where one ".." would still be allowed and the second leaves the folder.
    const char* paths[] = {
        "/../secret.txt",          "/%2e%2e/secret.txt",         "/%2E%2E/secret.txt", "/sub/../../secret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt", "/..%2fsecret.txt",     "/hello.txt%00.html", "/link.txt",
        "/sub/..%2f..%2fsecret.txt",
    };
    for (const char* path : paths) {
        auto r = nettest::Curl({"-i", "--path-as-is", URL(path)});
        int status = nettest::StatusOf(r.fOut);
        // Which of the three refusals comes back may differ from path to path. The next check is
        // the one that counts: the secret text must not appear in any answer, an error page
        // included.
        EXPECT_TRUE(status == 404 || status == 400 || status == 403) << path << " gave " << status;
        EXPECT_EQ(r.fOut.find("TOPSECRET"), std::string::npos) << path;
    }
    // The server keeps serving afterwards.
    EXPECT_EQ(nettest::Curl({URL("/hello.txt")}).fOut, "hello world\n");
}

TEST_F(HTTPServerTest, DispatchesClaimedURLsToHandlersWithErrorsAuthFormsCookiesAndStreams)
{
    StartOrFail();
    auto echo = nettest::Curl({URL("/API/x?y=1")});
    // The path comes back in the case it was sent: matching a pattern without regard to case
    // doesn't rewrite the URL.
    EXPECT_EQ(echo.fOut, "GET /API/x ?y=1 body=");
    auto post = nettest::Curl({"-d", "abc", URL("/api/p")});
    EXPECT_EQ(post.fOut, "POST /api/p ? body=abc");
    // The error processing handler answers a handler's 404.
    EXPECT_EQ(nettest::Curl({URL("/api/missing")}).fOut, "rescued");
    // Basic credentials: the challenge without them, the page with them.
    auto denied = nettest::Curl({"-i", URL("/api/secret")});
    EXPECT_EQ(nettest::StatusOf(denied.fOut), 401);
    EXPECT_NE(denied.fOut.find("WWW-Authenticate: Basic realm=\"vault\""), std::string::npos) << denied.fOut;
    auto allowed = nettest::Curl({"-i", "-u", "ann:pw:1", URL("/api/secret")});
    EXPECT_EQ(nettest::StatusOf(allowed.fOut), 200) << allowed.fOut;
    // Form parts: URL-encoded and multipart.
    EXPECT_EQ(nettest::Curl({"-d", "a=1&b=x%20y", URL("/api/form")}).fOut, "a=1;b=x y;");
    fRoot.Write("upload.bin", "FILEDATA");
    auto multi = nettest::Curl({"-F", "name=ann", "-F", "doc=@" + (fRoot.fPath / "upload.bin").string(),
                                URL("/api/form")});
    EXPECT_EQ(multi.fOut, "name=ann;doc=FILEDATA(upload.bin);");
    // Cookies both ways.
    auto cookie = nettest::Curl({"-i", "-b", "flavour=mint; other=1", URL("/api/cookie")});
    EXPECT_NE(cookie.fOut.find("Set-Cookie: seen=mint; HttpOnly"), std::string::npos) << cookie.fOut;
    EXPECT_TRUE(cookie.fOut.ends_with("cookie:mint"));
    // Streamed answers arrive chunked, whole.
    auto stream = nettest::Curl({"-i", URL("/api/stream")});
    EXPECT_NE(stream.fOut.find("Transfer-Encoding: chunked"), std::string::npos) << stream.fOut << stream.fErr;
    EXPECT_TRUE(stream.fOut.ends_with("piece0;piece1;piece2;")) << stream.fOut;
    // The nine requests above, one for each curl call. The refused 401 and the rescued 404 count
    // like the others, so a request added to this test changes the number.
    EXPECT_EQ(fProject->GetHitsCount(), 9u);
}

// An HTTP/1.0 client reads no chunks: a streamed answer to it is the bytes
// as they came, ended by closing the connection, even when it asked to
// keep it.
TEST_F(HTTPServerTest, AStreamedAnswerToHTTP10IsUnchunkedAndEndsWithTheConnection)
{
    StartOrFail();
    auto curl = nettest::Curl({"--http1.0", "-i", URL("/api/stream")});
    EXPECT_EQ(curl.fOut.find("Transfer-Encoding"), std::string::npos) << curl.fOut;
    EXPECT_TRUE(curl.fOut.ends_with("\r\n\r\npiece0;piece1;piece2;")) << curl.fOut << curl.fErr;
    bool closed = false;
    // Both requests are sent at once, and the first asks to be kept alive. If the server obeyed,
    // the second answer would follow the streamed bytes and the client couldn't tell where the
    // first one ends.
    const std::string bytes = nettest::RawExchange(
        fPort, "GET /api/stream HTTP/1.0\r\nConnection: keep-alive\r\n\r\nGET /hello.txt HTTP/1.0\r\n\r\n", 3000,
        &closed);
    EXPECT_TRUE(closed);
    const size_t end = bytes.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << bytes;
    const std::string head = bytes.substr(0, end);
    EXPECT_EQ(head.find("Transfer-Encoding"), std::string::npos) << head;
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    // The second request is never answered: the body ends where the
    // connection does.
    EXPECT_EQ(bytes.substr(end + 4), "piece0;piece1;piece2;") << bytes;
}

TEST_F(HTTPServerTest, DigestCredentialsPassOnlyWithThePasswordOurNonceAndTheirOwnURI)
{
    StartOrFail();
    auto challenge = nettest::Curl({"-i", URL("/api/digest")});
    EXPECT_EQ(nettest::StatusOf(challenge.fOut), 401);
    EXPECT_NE(challenge.fOut.find("WWW-Authenticate: Digest realm=\"vault\", qop=\"auth\""), std::string::npos)
        << challenge.fOut;
    auto allowed = nettest::Curl({"-i", "--digest", "-u", "ann:pw:1", URL("/api/digest?a=1")});
    // With --digest curl prints two answers, the 401 with the challenge and then the one to its
    // second try. The last status line is therefore the one to check.
    EXPECT_EQ(nettest::StatusOf(allowed.fOut.substr(allowed.fOut.rfind("HTTP/1.1 "))), 200) << allowed.fOut;
    auto wrong = nettest::Curl({"-i", "--digest", "-u", "ann:pw:2", URL("/api/digest")});
    EXPECT_EQ(nettest::StatusOf(wrong.fOut.substr(wrong.fOut.rfind("HTTP/1.1 "))), 401) << wrong.fOut;
    // Answers made for a nonce we never gave out, or for another URI, are refused
    // even when the response matches the password.
    const std::string forged = "ffffffffffffffff" + std::string(32, '0');
    struct Case {
        std::string fNonce;
        std::string fURI;
        int fStatus;
    };
    // Made by a direct call and not taken from a challenge. The server accepts it because it runs
    // in this same process; the realm must be the one SecretGate uses.
    const std::string ours = HTTPMakeDigestNonce("vault");
    const Case cases[] = {
        {ours, "/api/digest", 200},
        {forged, "/api/digest", 401},
        {"0123", "/api/digest", 401},
        {ours, "/api/other", 401},
    };
    for (const Case& c : cases) {
        // The response is computed with the right password from the row's own nonce and URI, so it
        // is correct in itself every time. A 401 can then come only from the nonce or from the
        // URI, which in the last row isn't the one requested.
        const std::string response = CalcDigestPasswordChallenge("ann", "pw:1", "vault", c.fNonce, c.fURI, "auth",
                                                                 "00000001", "cn", "MD5", "GET");
        const std::string header = "Authorization: Digest username=\"ann\", realm=\"vault\", nonce=\"" + c.fNonce +
                                   "\", uri=\"" + c.fURI + "\", qop=auth, nc=00000001, cnonce=\"cn\", response=\"" +
                                   response + "\"";
        auto r = nettest::Curl({"-i", "-H", header, URL("/api/digest")});
        EXPECT_EQ(nettest::StatusOf(r.fOut), c.fStatus) << c.fNonce << " " << c.fURI << "\n" << r.fOut;
    }
}

TEST_F(HTTPServerTest, KeepsConnectionsAliveUpToTheMaximumRequests)
{
    fProject->GetSettings().SetKeepAliveMaxRequests(3);
    StartOrFail();
    std::string get = "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    bool closed = false;
    // Four requests go out at once on one connection with a maximum of three, so the fourth is
    // there to be read and must still get no answer.
    std::string answers = nettest::RawExchange(fPort, get + get + get + get, 2000, &closed);
    size_t count = 0;
    // Moving pos one past each hit makes the next search find a later answer; without it the loop
    // would find the same one for ever.
    for (size_t pos = 0; (pos = answers.find("HTTP/1.1 200", pos)) != std::string::npos; ++pos)
        ++count;
    EXPECT_EQ(count, 3u) << answers;   // the third answer closes the connection
    EXPECT_TRUE(closed);
    EXPECT_NE(answers.find("Connection: close"), std::string::npos);
    // HTTP/1.0 without keep-alive is closed after one answer.
    std::string old = nettest::RawExchange(fPort, "GET /hello.txt HTTP/1.0\r\n\r\n", 2000, &closed);
    EXPECT_EQ(nettest::StatusOf(old), 200);
    EXPECT_TRUE(closed);
    // Keep-alive off: every answer closes.
    fProject->Stop();
    // Changed while the project is stopped; the StartOrFail that follows runs it with the new
    // value.
    fProject->GetSettings().SetAcceptKeepAliveConnections(false);
    StartOrFail();
    answers = nettest::RawExchange(fPort, get + get, 2000, &closed);
    // The search starts at 1 to skip the status line of the first answer at 0. A hit further on
    // would be a second answer. Other tests below use the same trick.
    EXPECT_EQ(answers.find("HTTP/1.1 200", 1), std::string::npos) << answers;
    EXPECT_TRUE(closed);
}

// More keep-alive connections than the server gives threads of their own
// (64): every one is answered, also on the connections beyond that number,
// and a stop ends the connections that wait for their next request at
// once, not after the keep-alive time-out.
TEST_F(HTTPServerTest, ServesManyKeptConnectionsAndAStopEndsTheirWaitAtOnce)
{
    // Far longer than the five seconds allowed for Stop below, so a Stop that waited for idle
    // connections to time out would fail the test.
    fProject->GetSettings().SetKeepAliveTimeout(30);
    StartOrFail();
    const std::string get = "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<int> sockets;
    // 80 connections are 16 more than the 64 named above, so both kinds of connection are in use
    // during the two rounds.
    for (int i = 0; i < 80; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(fPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        sockets.push_back(fd);
    }
    // Twice on each connection: the second request is read after the wait.
    for (int round = 0; round < 2; ++round) {
        // All 80 requests are sent before the first answer is read, so the server has them open
        // together. A server that handled only some connections at a time, until they closed,
        // would leave the others to run into the poll time-out.
        for (int fd : sockets)
            ASSERT_EQ(::send(fd, get.data(), get.size(), MSG_NOSIGNAL), ssize_t(get.size()));
        for (size_t i = 0; i < sockets.size(); ++i) {
            std::string answer;
            // An answer may come in several pieces. The body's own text marks the end, since it is
            // the last thing sent and the socket stays open.
            while (answer.find("hello world\n") == std::string::npos) {
                pollfd p{sockets[i], POLLIN, 0};
                ASSERT_GT(::poll(&p, 1, 5000), 0) << "connection " << i << " round " << round;
                char buf[4096];
                const ssize_t n = ::recv(sockets[i], buf, sizeof buf, 0);
                ASSERT_GT(n, 0) << "connection " << i << " round " << round;
                answer.append(buf, size_t(n));
            }
            EXPECT_EQ(nettest::StatusOf(answer), 200) << "connection " << i;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    fProject->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (size_t i = 0; i < sockets.size(); ++i) {
        pollfd p{sockets[i], POLLIN, 0};
        char buf[64];
        // Needs both parts: poll reports that something happened within two seconds, and recv then
        // gives no bytes. Either an orderly close or a reset will do; a connection still left open
        // fails at poll.
        EXPECT_TRUE(::poll(&p, 1, 2000) > 0 && ::recv(sockets[i], buf, sizeof buf, 0) <= 0) << "connection " << i;
        ::close(sockets[i]);
    }
}

// One keep-alive connection whose client sends its next request at once, a
// little later, after a pause, and at once again: each is answered whether
// the server's thread still looked for it or slept meanwhile; a client that
// ends its side right after an answer gets its connection closed.
TEST_F(HTTPServerTest, AnswersEachNextRequestWhetherItComesAtOnceOrAfterAPause)
{
    fProject->GetSettings().SetKeepAliveTimeout(30);
    StartOrFail();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(fPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string get = "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    // Microseconds before each request: within the look, just after it,
    // long after it (the thread sleeps, and the next one is not looked
    // for), then at once again.
    const int pauses[] = {0, 0, 50, 300, 5000, 0, 0, 80000, 0, 2000, 0};
    int index = 0;
    for (const int pause : pauses) {
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        ASSERT_EQ(::send(fd, get.data(), get.size(), MSG_NOSIGNAL), ssize_t(get.size()));
        std::string answer;
        while (answer.find("hello world\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            ASSERT_GT(::poll(&p, 1, 5000), 0) << "request " << index;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            ASSERT_GT(n, 0) << "request " << index;
            answer.append(buf, size_t(n));
        }
        EXPECT_EQ(nettest::StatusOf(answer), 200) << "request " << index;
        // Each request is sent only after the answer before it was read, so a second status line
        // in the buffer would mean that one request was answered twice.
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "one answer for one request: " << answer;
        ++index;
    }
    // Ends the sending side only. The socket can still receive, so the check below sees the
    // server's own close as a recv of exactly 0, and a stray byte would fail it.
    ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
    pollfd p{fd, POLLIN, 0};
    char buf[64];
    EXPECT_TRUE(::poll(&p, 1, 5000) > 0 && ::recv(fd, buf, sizeof buf, 0) == 0);
    ::close(fd);
}

TEST_F(HTTPServerTest, RefusesRequestsAboveTheLimitsAndMalformedOnesAndCloses)
{
    // 102400 bytes, which two cases below go over: a declared length of 5000000 and a chunked body
    // of 180000.
    fProject->GetSettings().SetMaxIncomingDataSize(102400);
    fProject->GetSettings().SetHeaderTimeout(1);
    StartOrFail();
    // 150 fields of 9 to 11 bytes, about 1.5 KB together. That is far less than the 40000 bytes of
    // the "header block" case, so the 431 for this one has to come from the number of fields and
    // not from their size.
    std::string manyHeaders;
    for (int i = 0; i < 150; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    // Each row is a whole request as raw bytes, because curl wouldn't send most of them in this
    // form. A row that says more than one thing about the body's length, or names an unknown
    // coding, must get 400 and no guess.
    struct Case {
        const char* fName;
        std::string fBytes;
        int fStatus;
    } cases[] = {
        {"request line", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"header block", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(40000, 'b') + "\r\n\r\n", 431},
        {"header count", "GET / HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", 431},
        {"body size", "POST /api/x HTTP/1.1\r\nHost: x\r\nContent-Length: 5000000\r\n\r\nabc", 413},
        {"both lengths",
         "POST /api/x HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         400},
        {"bad chunk", "POST /api/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", 400},
        {"garbage", "\x01\x02 NOT HTTP\r\n\r\n", 400},
        // A body whose end is unknown: what follows it must not be read as
        // a next request.
        {"chunked then identity",
         "POST /api/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
         "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n",
         400},
        {"xchunked", "POST /api/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         400},
        {"no host", "GET /hello.txt HTTP/1.1\r\n\r\n", 400},
        {"two hosts", "GET /hello.txt HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        bool closed = false;
        std::string answer = nettest::RawExchange(fPort, c.fBytes, 3000, &closed);
        EXPECT_EQ(nettest::StatusOf(answer), c.fStatus) << c.fName << "\n" << answer.substr(0, 200);
        // Bytes left over from a refused request must not be taken for a new one. With "chunked
        // then identity" a complete GET follows the body, and an answer to it would show up here
        // as a second status line.
        EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << c.fName << ": one answer\n" << answer;
        EXPECT_TRUE(closed) << c.fName;
    }
    // A chunked body above the maximum is cut off with 413 too.
    std::string chunk(60000, 'c');
    char size[16];
    // Chunk sizes are written in hexadecimal: 60000 becomes "ea60".
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    std::string chunked = "POST /api/x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Three chunks make 180000 bytes. No length is declared, so the server has to count as it
    // reads; the second chunk already brings the total to 120000, above the 102400 allowed.
    for (int i = 0; i < 3; ++i)
        chunked += size + chunk + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_EQ(nettest::StatusOf(nettest::RawExchange(fPort, chunked)), 413);
    // A client that never ends its headers is closed after the header time-out.
    auto start = std::chrono::steady_clock::now();
    bool closed = false;
    // The blank line that would end the header block is missing, so the server goes on waiting for
    // it until its limit of one second.
    std::string none = nettest::RawExchange(fPort, "GET / HTTP/1.1\r\nHost: x\r\n", 5000, &closed);
    EXPECT_TRUE(closed);
    // Four seconds is less than the five that RawExchange itself waits, so passing shows that the
    // server ended the connection and not the client.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // A body at the limit goes through.
    auto ok = nettest::Curl({"-i", "--data-binary", std::string(1000, 'd'), URL("/api/x")});
    // The body is 1000 bytes against the maximum of 102400, and curl opens a new connection: the
    // refusals above have left the server able to serve.
    EXPECT_EQ(nettest::StatusOf(ok.fOut), 200);
}

// The resident memory of this process, in bytes.
uint64_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// Posts a body of inSize bytes, declared or chunked, in pieces of 64 KB
// over a raw socket; the answer's body, or empty.
std::string PostBody(int inPort, const std::string& inPath, size_t inSize, bool inChunked)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(inPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    // send may take fewer bytes than it was offered, so this goes on from where it stopped. False
    // means the connection failed, and the steps after it send nothing more.
    const auto sendAll = [fd](const std::string& inBytes) {
        for (size_t off = 0; off < inBytes.size();) {
            const ssize_t n = ::send(fd, inBytes.data() + off, inBytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += size_t(n);
        }
        return true;
    };
    // "Connection: close" makes the server end the connection after its answer, which is how the
    // reading loop below knows that it has everything.
    bool sent = sendAll("POST " + inPath + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                        (inChunked ? std::string("Transfer-Encoding: chunked\r\n")
                                   : "Content-Length: " + std::to_string(inSize) + "\r\n") +
                        "\r\n");
    std::string piece(65536, '\0');
    // The step is the size of the piece just sent, so a shorter last piece ends the loop exactly
    // at inSize: 3 MB and 17 bytes go out as 48 full pieces and one of 17.
    for (size_t off = 0; sent && off < inSize; off += piece.size()) {
        piece.resize(std::min<size_t>(65536, inSize - off));
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = char('a' + (off + i) % 26);
        if (inChunked) {
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            sent = sendAll(size + piece + "\r\n");
        } else {
            sent = sendAll(piece);
        }
    }
    // The chunk of size zero ends a chunked body; without it the server would go on waiting for
    // more.
    if (sent && inChunked)
        sent = sendAll("0\r\n\r\n");
    std::string answer;
    char buffer[4096];
    // Reads even when sending failed, for a server may answer before it has taken the whole body.
    // The loop ends when the connection closes, or after 30 seconds without data.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const ssize_t n = ::poll(&p, 1, 30000) == 1 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(fd);
    const size_t end = answer.find("\r\n\r\n");
    return answer.rfind("HTTP/1.1 200", 0) == 0 && end != std::string::npos ? answer.substr(end + 4) : std::string();
}

// Bodies above a megabyte wait in a temporary file: many large posts at
// once leave the server's memory where it was, and a handler that reads a
// body gets it whole, declared or chunked.
TEST_F(HTTPServerTest, LargeBodiesWaitInATemporaryFileNotInMemory)
{
    StartOrFail();
    // Works out what "/api/sum" must answer, with the handler's formula over PostBody's pattern,
    // and without building the body.
    const auto expected = [](size_t inSize) {
        uint64_t sum = 0;
        for (size_t i = 0; i < inSize; ++i)
            sum = sum * 31 + uint64_t('a' + i % 26);
        return std::to_string(inSize) + " " + std::to_string(sum);
    };
    // 10 bytes, exactly one megabyte and 3145745 bytes: below, at and above the size from which
    // bodies go to a file. The odd 17 makes the last piece a short one.
    for (const size_t size : {size_t(10), size_t(1) << 20, (size_t(3) << 20) + 17})
        for (const bool chunked : {false, true})
            EXPECT_EQ(PostBody(fPort, "/api/sum", size, chunked), expected(size)) << size << " chunked " << chunked;

    constexpr int kClients = 16;
    constexpr size_t kBodySize = size_t(24) << 20;
    // Taken after the posts above, so memory the server set up for its first requests already
    // counts as idle.
    const uint64_t idle = ResidentBytes();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> peak{idle};
    // Samples every 10 ms, so a shorter peak can go unseen. This thread alone changes peak while
    // it runs, which is why a separate load and store are enough to keep the maximum.
    std::thread watch([&] {
        while (!done.load()) {
            peak = std::max(peak.load(), ResidentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Sized before the threads start. Each client writes its own element and the vector doesn't
    // grow, so no lock is needed; the results are read after the joins.
    std::vector<std::string> answers(kClients);
    std::vector<std::thread> clients;
    // Clients with an odd number post chunked and the others declare their length, so both ways of
    // reading a body are under load together. "/api/size" doesn't ask for the body itself, which
    // would bring it into memory.
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] { answers[size_t(i)] = PostBody(fPort, "/api/size", kBodySize, i % 2 == 1); });
    for (auto& t : clients)
        t.join();
    // Set after all clients have been joined, so the sampling covers the posts to their end. The
    // watcher is joined before peak is read.
    done = true;
    watch.join();
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(answers[size_t(i)], std::to_string(kBodySize)) << "client " << i;
    // Can't go below zero: peak starts at idle and is only ever raised.
    const uint64_t growth = peak.load() - idle;
    std::printf("%d clients posting %zu MB each: resident memory %.1f MB above idle at most\n", kClients,
                kBodySize >> 20, double(growth) / (1 << 20));
    // Held in memory, the bodies alone would be 384 MB. Under a sanitizer
    // the process's memory is not the product's (freed blocks wait in
    // quarantine, shadow memory grows with it): the bound is the plain
    // build's.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(growth, uint64_t(100) << 20);
#endif
}

// The server writes its answers itself (heads as one text, chunk framing
// by hand): every kind of answer, one after the other on one connection,
// reads back through Beast's own parser with the status, fields and body
// it was sent with.
TEST_F(HTTPServerTest, EveryAnswerKindReadsBackThroughBeastsParser)
{
    namespace http = boost::beast::http;
    StartOrFail();
    struct Case {
        const char* fLabel;
        std::string fRequest;
        bool fHead;
        unsigned fStatus;
        const char* fBody;
        bool fChunked;
        bool fKeep;
    };
    // A date later than the file's last change, so the server finds the file unmodified and
    // answers 304 without a body.
    const std::string kFuture = "If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n";
    // The order matters: the last row alone asks to close, so each row before it must leave the
    // connection open, the HTTP/1.0 one included, or the answers after it would be missing. A null
    // body marks error pages whose text isn't fixed here.
    const Case cases[] = {
        {"file", "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n", false, 200, "hello world\n", false, true},
        {"head", "HEAD /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n", true, 200, "", false, true},
        {"not modified", "GET /hello.txt HTTP/1.1\r\nHost: x\r\n" + kFuture + "\r\n", false, 304, "", false, true},
        {"handler", "GET /api/x?y=1 HTTP/1.1\r\nHost: x\r\n\r\n", false, 200, "GET /api/x ?y=1 body=", false, true},
        {"streamed", "GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n", false, 200, "piece0;piece1;piece2;", true, true},
        {"error page", "GET /none.txt HTTP/1.1\r\nHost: x\r\n\r\n", false, 404, nullptr, false, true},
        {"refusal", "GET /api/secret HTTP/1.1\r\nHost: x\r\n\r\n", false, 401, nullptr, false, true},
        {"HTTP/1.0 kept", "GET /hello.txt HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false, 200, "hello world\n",
         false, true},
        {"closing", "GET /hello.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", false, 200, "hello world\n",
         false, false},
    };
    std::string requests;
    for (const Case& c : cases)
        requests += c.fRequest;
    bool closed = false;
    const std::string bytes = nettest::RawExchange(fPort, requests, 3000, &closed);
    EXPECT_TRUE(closed) << "the last request closes the connection";
    // Runs on from case to case. Each parser starts at the byte where the one before stopped, so
    // an answer that is one byte too long or too short spoils the next.
    size_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fLabel);
        http::response_parser<http::string_body> parser;
        // Lets put go on from the head into the body in one call; by default the parser stops
        // after the head.
        parser.eager(true);
        // The answer to HEAD states a length of 12 but has no body. Unless told so, the parser
        // would take the first 12 bytes of the next answer as the missing body.
        parser.skip(c.fHead);
        boost::beast::error_code ec;
        // Ends on a complete answer, on an error, or when the bytes run out; the two assertions
        // after it tell these outcomes apart.
        while (!parser.is_done() && at < bytes.size() && !ec)
            at += parser.put(boost::asio::buffer(bytes.data() + at, bytes.size() - at), ec);
        ASSERT_FALSE(ec) << ec.message() << "\n" << bytes.substr(at);
        ASSERT_TRUE(parser.is_done()) << bytes.substr(at);
        const auto& res = parser.get();
        EXPECT_EQ(res.result_int(), c.fStatus);
        if (c.fBody != nullptr) {
            EXPECT_EQ(res.body(), c.fBody);
        }
        EXPECT_EQ(parser.chunked(), c.fChunked);
        EXPECT_EQ(res.keep_alive(), c.fKeep);
        if (c.fHead) {
            EXPECT_EQ(res[http::field::content_length], "12");
        }
    }
    EXPECT_EQ(at, bytes.size()) << "nothing after the last answer: " << bytes.substr(at);
}

TEST_F(HTTPServerTest, AHeaderNoAnswerCanCarryGivesAServerErrorAndTheServerGoesOn)
{
    StartOrFail();
    auto huge = nettest::Curl({"-i", URL("/api/huge-header")});
    // The 500 replaces the handler's answer as a whole: neither its field nor its body may show.
    // The connection closes, and the request for hello.txt afterwards shows that the server itself
    // goes on.
    EXPECT_NE(huge.fOut.find("HTTP/1.1 500"), std::string::npos) << huge.fOut.substr(0, 200);
    EXPECT_EQ(huge.fOut.find("X-Huge"), std::string::npos);
    EXPECT_EQ(huge.fOut.find("never sent"), std::string::npos);
    EXPECT_NE(huge.fOut.find("Connection: close"), std::string::npos);
    EXPECT_EQ(nettest::Curl({URL("/hello.txt")}).fOut, "hello world\n");
}

TEST_F(HTTPServerTest, AContentTypeReplacesTheOneBeforeAndNeverCarriesALineEnd)
{
    StartOrFail();
    auto typed = nettest::Curl({"-i", URL("/api/typed")});
    EXPECT_EQ(nettest::StatusOf(typed.fOut), 200) << typed.fOut;
    const std::string expected = "Content-Type: text/x-note; charset=ISO-8859-1\r\n";
    const size_t at = typed.fOut.find(expected);
    EXPECT_NE(at, std::string::npos) << typed.fOut;
    // Looks past the one expected field. A second Content-Type would mean that a later call had
    // added a field where it should have replaced the first.
    EXPECT_EQ(typed.fOut.find("Content-Type", at + 1), std::string::npos) << typed.fOut;
    EXPECT_EQ(typed.fOut.find("X-Injected"), std::string::npos) << typed.fOut;
    EXPECT_TRUE(typed.fOut.ends_with("typed")) << typed.fOut;
}

TEST_F(HTTPServerTest, CompressesTextWithinTheThresholds)
{
    std::string text;
    // Stops at the first line that brings the text to 100 KB or more. The lines are much alike, so
    // the text packs well, as the size check below needs.
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "line " + std::to_string(i) + " of a compressible text\n";
    fRoot.Write("WebFolder/big.txt", text);
    fRoot.Write("WebFolder/small.txt", "tiny");
    StartOrFail();
    auto packed = nettest::Curl({"-i", "--compressed", URL("/big.txt")});
    EXPECT_NE(packed.fOut.find("Content-Encoding: gzip"), std::string::npos);
    EXPECT_TRUE(packed.fOut.ends_with(text));   // curl unpacks it
    // Without --compressed curl names no encoding it accepts, so the same file has to come back
    // unpacked, although it was sent compressed just before.
    auto plain = nettest::Curl({"-i", URL("/big.txt")});
    EXPECT_EQ(plain.fOut.find("Content-Encoding"), std::string::npos);
    EXPECT_TRUE(plain.fOut.ends_with(text));
    // The header is set by hand, so curl doesn't unpack the answer, and the length checked below
    // is that of the compressed bytes with the head.
    auto deflate = nettest::Curl({"-i", "-H", "Accept-Encoding: deflate", URL("/big.txt")});
    EXPECT_NE(deflate.fOut.find("Content-Encoding: deflate"), std::string::npos);
    EXPECT_LT(deflate.fOut.size(), text.size() / 2);
    // Below the minimum threshold: as it is.
    auto small = nettest::Curl({"-i", "--compressed", URL("/small.txt")});
    EXPECT_EQ(small.fOut.find("Content-Encoding"), std::string::npos);
    // Level 0 turns compression off.
    fProject->Stop();
    fProject->GetSettings().SetCompressionLevel(0);
    StartOrFail();
    EXPECT_EQ(nettest::Curl({"-i", "--compressed", URL("/big.txt")}).fOut.find("Content-Encoding"), std::string::npos);
}

TEST_F(HTTPServerTest, LogsOneCLFLinePerRequestAndRotatesAtTheMaximumSize)
{
    auto& s = fProject->GetSettings();
    s.SetLogFormat(LOG_FORMAT_CLF);
    s.SetLogFileName("access.log");
    s.SetLogBackupMode(LRC_ROTATE_ON_FILE_SIZE);
    s.SetLogMaxSizeKB(1);
    StartOrFail();
    fs::path log = fRoot.fPath / "Logs" / "access.log";
    for (int i = 0; i < 3; ++i)
        nettest::Curl({URL("/hello.txt?n=" + std::to_string(i))});
    nettest::Curl({URL("/nothing")});
    // A request's line is written once its answer has gone out: curl may
    // return before the last one is in the file.
    std::string text;
    std::vector<std::string> lines;
    // Waits up to 100 times 50 ms, five seconds in all, and goes on as soon as four lines are
    // there.
    for (int attempt = 0; attempt < 100; ++attempt) {
        text = nettest::ReadFile(log);
        lines.clear();
        // Takes only lines that already have their line end: "a\nb" gives "a" alone. A line caught
        // half written is left for the next attempt.
        for (size_t pos = 0, next; (next = text.find('\n', pos)) != std::string::npos; pos = next + 1)
            lines.push_back(text.substr(pos, next - pos));
        if (lines.size() >= 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_TRUE(lines[0].starts_with("127.0.0.1 - - [")) << lines[0];
    EXPECT_NE(lines[0].find("] \"GET /hello.txt?n=0 HTTP/1.1\" 200 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[3].find("\"GET /nothing HTTP/1.1\" 404 "), std::string::npos) << lines[3];
    // Past 1 KB the file moves into the backup folder and starts again.
    for (int i = 0; i < 20; ++i)
        nettest::Curl({URL("/hello.txt")});
    // The log now has 24 requests to hold. Even without the date a line has at least 45 bytes, so
    // together they pass 1024, and the live file stays within the limit only if older lines have
    // moved away.
    EXPECT_LE(fs::file_size(log), 1024u);
    size_t backups = 0;
    // Backups carry the log's name with something added after an underscore, so counting by the
    // beginning "access_" finds them whatever follows.
    for (const auto& entry : fs::directory_iterator(fRoot.fPath / "Logs" / "Logs Archives"))
        backups += entry.path().filename().string().starts_with("access_") ? 1 : 0;
    EXPECT_GE(backups, 1u);
}

// Adds nothing to the fixture; it gives the TLS tests a suite name of their own. Each of them
// makes its certificate and switches SSL on itself, before Start, because Start reads the files.
class HTTPSServerTest : public HTTPServerTest {};

TEST_F(HTTPSServerTest, ServesTLSWithHSTSAndOnlyModernVersions)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    auto& s = fProject->GetSettings();
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(fRoot.fPath.string());
    s.SetHSTSEnabled(true);
    s.SetHSTSMaxAge(1000);
    StartOrFail();
    int tls = fProject->GetBoundHTTPSPort();
    ASSERT_NE(tls, 0);
    std::string https = "https://127.0.0.1:" + std::to_string(tls);
    std::string ca = (fRoot.fPath / "cert.pem").string();
    // The test certificate signs for itself, so curl is given it as the authority to trust. This
    // also proves that the server presents this very certificate.
    auto r = nettest::Curl({"-i", "--cacert", ca, https + "/hello.txt"});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fErr;
    EXPECT_NE(r.fOut.find("Strict-Transport-Security: max-age=1000"), std::string::npos) << r.fOut;
    EXPECT_TRUE(r.fOut.ends_with("hello world\n"));
    // Plain HTTP carries no HSTS header.
    EXPECT_EQ(nettest::Curl({"-i", URL("/hello.txt")}).fOut.find("Strict-Transport"), std::string::npos);
    // Without the CA, curl refuses the certificate.
    EXPECT_NE(nettest::Curl({https + "/hello.txt"}).fExit, 0);
    // TLS garbage closes that connection only.
    bool closed = false;
    // Plain HTTP sent to the TLS port is no valid handshake. The server has to end this
    // connection, and the request after it must succeed as before.
    nettest::RawExchange(tls, "GET / HTTP/1.1\r\n\r\n", 3000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(nettest::StatusOf(nettest::Curl({"-i", "--cacert", ca, https + "/hello.txt"}).fOut), 200);
    // TLS 1.2 is accepted and 1.1 refused.
    std::string endpoint = "127.0.0.1:" + std::to_string(tls);
    // "Q" on its input makes s_client leave once the connection stands. After a failed handshake
    // it prints "Cipher is (NONE)", which the checks here and below use to tell refusal from
    // success.
    auto v12 = nettest::Run({"openssl", "s_client", "-connect", endpoint, "-tls1_2", "-CAfile", ca}, "Q\n");
    EXPECT_NE(v12.fOut.find("Protocol  : TLSv1.2"), std::string::npos) << v12.fOut;
    EXPECT_EQ(v12.fOut.find("Cipher is (NONE)"), std::string::npos);
    auto v11 = nettest::Run({"openssl", "s_client", "-connect", endpoint, "-tls1_1"}, "Q\n");
    EXPECT_NE(v11.fOut.find("Cipher is (NONE)"), std::string::npos) << v11.fOut;
    // HSTS with s_client: the raw answer carries the header.
    auto raw = nettest::Run({"openssl", "s_client", "-quiet", "-connect", endpoint, "-CAfile", ca},
                            "GET /hello.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(raw.fOut.find("Strict-Transport-Security"), std::string::npos) << raw.fOut;
}

TEST_F(HTTPSServerTest, TheDefaultCipherListIsWhatTheServerOffers)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    // The list belongs to the process and not to the project, so it is set before Start and put
    // back at the end, or the tests that run later would inherit it.
    SslFramework::SetDefaultCipherList("ECDHE-RSA-AES128-GCM-SHA256");
    auto& s = fProject->GetSettings();
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(fRoot.fPath.string());
    StartOrFail();
    const std::string endpoint = "127.0.0.1:" + std::to_string(fProject->GetBoundHTTPSPort());
    const std::string ca = (fRoot.fPath / "cert.pem").string();
    // TLS 1.2 is forced because s_client's -cipher option doesn't govern the suites of TLS 1.3: a
    // 1.3 connection would succeed whatever list is named here.
    auto offered = nettest::Run({"openssl", "s_client", "-connect", endpoint, "-tls1_2", "-cipher",
                                 "ECDHE-RSA-AES128-GCM-SHA256", "-CAfile", ca},
                                "Q\n");
    EXPECT_NE(offered.fOut.find("Cipher    : ECDHE-RSA-AES128-GCM-SHA256"), std::string::npos) << offered.fOut;
    auto other = nettest::Run({"openssl", "s_client", "-connect", endpoint, "-tls1_2", "-cipher",
                               "ECDHE-RSA-AES256-GCM-SHA384", "-CAfile", ca},
                              "Q\n");
    EXPECT_NE(other.fOut.find("Cipher is (NONE)"), std::string::npos) << other.fOut;
    SslFramework::SetDefaultCipherList("");
    // A list that names no cipher gives no server context, with the reason.
    std::string why;
    EXPECT_EQ(VTCPEndPoint::MakeServerTLSContext(ca, (fRoot.fPath / "key.pem").string(), why, "NO-SUCH-CIPHER"),
              nullptr);
    EXPECT_NE(why.find("cipher"), std::string::npos) << why;
}

// HTTPS requests waiting on a slow handler, more of them than the server
// has workers, hold up no other HTTPS exchange: the handlers run on the
// connection pool, not on the threads that run the TLS connections.
TEST_F(HTTPSServerTest, AStaticPageAnswersWhileManyHTTPSRequestsWaitOnASlowHandler)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    auto& s = fProject->GetSettings();
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(fRoot.fPath.string());
    StartOrFail();
    const std::string https = "https://127.0.0.1:" + std::to_string(fProject->GetBoundHTTPSPort());
    const std::string ca = (fRoot.fPath / "cert.pem").string();
    // Six times the four workers the fixture sets, so slow handlers that kept the workers busy
    // would leave none for the static page.
    constexpr int kSlow = 24;
    std::vector<std::string> slow(kSlow);
    std::vector<std::thread> clients;
    for (int i = 0; i < kSlow; ++i)
        clients.emplace_back([&, i] { slow[size_t(i)] = nettest::Curl({"--cacert", ca, https + "/api/slow"}).fOut; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until all slow requests are inside the handler together, so the page below is asked
    // for under full load. The deadline keeps the test from hanging if they never get there.
    while (EchoHandler::sSlowInside.load() < kSlow && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Kept before the page is fetched, because the count falls again as the handlers finish; by
    // the time the clients are joined it would be 0.
    const int inside = EchoHandler::sSlowInside.load();
    // curl appends a blank and the total time after the body, giving text such as "hello world\n
    // 0.012".
    auto page = nettest::Curl({"--cacert", ca, "-w", " %{time_total}", https + "/hello.txt"});
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(inside, kSlow) << "every slow request reached its handler at once";
    ASSERT_TRUE(page.fOut.starts_with("hello world\n ")) << page.fOut << page.fErr;
    // 13 is the length of "hello world\n" and the blank, so the number starts there. The assertion
    // before it makes sure that they are present.
    const double seconds = std::stod(page.fOut.substr(13));
    std::printf("static HTTPS page while %d requests wait on a 3 s handler: %.3f s\n", inside, seconds);
    // Waiting for a worker would take the rest of the three seconds.
    EXPECT_LT(seconds, 2.0);
    for (int i = 0; i < kSlow; ++i)
        EXPECT_EQ(slow[size_t(i)], "slow") << "request " << i;
}

// TLS 1.2: the server's order decides; with no list set only
// forward-secret AEAD suites are offered, and a named list keeps its other
// suites behind those.
TEST_F(HTTPSServerTest, TheServerPrefersItsOwnOrderAndForwardSecretAEADSuites)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    auto& s = fProject->GetSettings();
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(fRoot.fPath.string());
    const std::string ca = (fRoot.fPath / "cert.pem").string();
    // Returns the suite a TLS 1.2 client with this list ends up with, or "(NONE)". The port is
    // read at each call, since the project is started anew for every case.
    const auto negotiated = [&](const std::string& inClientList) {
        const std::string endpoint = "127.0.0.1:" + std::to_string(fProject->GetBoundHTTPSPort());
        const auto r = nettest::Run(
            {"openssl", "s_client", "-connect", endpoint, "-tls1_2", "-cipher", inClientList, "-CAfile", ca}, "Q\n");
        const size_t at = r.fOut.find("Cipher    : ");
        if (at == std::string::npos || r.fOut.find("Cipher is (NONE)") != std::string::npos)
            return std::string("(NONE)");
        // 12 is the length of "Cipher    : ". For "Cipher    : AES128-SHA" the line end is 22 past
        // at, and 22 - 12 leaves the ten characters of the name.
        return r.fOut.substr(at + 12, r.fOut.find('\n', at) - at - 12);
    };
    // In the first row the client puts its weakest suite first and the server still picks its own
    // favourite. The next two offer nothing the server accepts without a list. The last two use
    // one server list: the GCM suite wins although it is named second, and AES128-SHA is still
    // there for a client with nothing else.
    struct Case {
        const char* fServerList;   // empty: none set
        const char* fClientList;   // in the client's order of preference
        const char* fNegotiated;
    } cases[] = {
        {"", "AES128-SHA:ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384",
         "ECDHE-RSA-AES256-GCM-SHA384"},
        {"", "AES128-SHA", "(NONE)"},
        {"", "ECDHE-RSA-AES128-SHA", "(NONE)"},
        {"AES128-SHA:ECDHE-RSA-AES128-GCM-SHA256", "AES128-SHA:ECDHE-RSA-AES128-GCM-SHA256",
         "ECDHE-RSA-AES128-GCM-SHA256"},
        {"AES128-SHA:ECDHE-RSA-AES128-GCM-SHA256", "AES128-SHA", "AES128-SHA"},
    };
    for (const auto& c : cases) {
        // Set while the project is stopped, so the Start that follows works with the new list.
        SslFramework::SetDefaultCipherList(c.fServerList);
        ASSERT_EQ(fProject->Start(), VE_OK);
        EXPECT_EQ(negotiated(c.fClientList), c.fNegotiated) << c.fServerList << " / " << c.fClientList;
        fProject->Stop();
    }
    SslFramework::SetDefaultCipherList("");
}

TEST_F(HTTPSServerTest, HTTPSOnlyOpensNoPlainListenerAndAMissingKeyFailsTheStart)
{
    auto& s = fProject->GetSettings();
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(fRoot.fPath.string());
    // The certificate folder has no certificate or key yet, so TLS can't be set up. The whole
    // start fails, with no plain listener left running by itself; the same project starts once the
    // files are there.
    EXPECT_EQ(fProject->Start(), VE_HTTP_TLS_SETUP);
    EXPECT_FALSE(fProject->IsRunning());
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    s.SetHTTPSOnly(true);
    ASSERT_EQ(fProject->Start(), VE_OK);
    // A port of 0 stands for a listener that isn't open.
    EXPECT_EQ(fProject->GetBoundHTTPPort(), 0);
    EXPECT_NE(fProject->GetBoundHTTPSPort(), 0);
}

// Within one connection (one thread), each request finds its handler as
// the handlers stand: disabling one passes its paths to the next handler
// that matches them, enabling it takes them back, and removing the
// handlers of the running project leaves the paths to the static files.
TEST_F(HTTPServerTest, EachRequestOfAConnectionFindsItsHandlerAsTheHandlersStand)
{
    auto* wide = new NamedHandler("wide", "(?i)^/tog/.*");
    auto* narrow = new NamedHandler("narrow", "^/tog/b");
    // The order of adding decides: "/tog/b" matches both patterns, and wide wins because it was
    // added first. The test keeps its own references, unlike SetUp, since it still calls both
    // handlers afterwards.
    fProject->AddRequestHandler(wide);
    fProject->AddRequestHandler(narrow);
    StartOrFail();
    KeptConnection connection(fPort);
    EXPECT_EQ(connection.Get("/tog/b"), "200 wide");
    // Only wide ignores case, and narrow matches nothing but paths that begin with "/tog/b". With
    // wide disabled, "/tog/a" has no handler left and ends as a 404 from the static files.
    EXPECT_EQ(connection.Get("/TOG/a"), "200 wide");
    wide->SetEnable(false);
    EXPECT_EQ(connection.Get("/tog/b"), "200 narrow");
    EXPECT_EQ(connection.Get("/tog/a").substr(0, 3), "404");
    narrow->SetEnable(false);
    EXPECT_EQ(connection.Get("/tog/b").substr(0, 3), "404");
    wide->SetEnable(true);
    narrow->SetEnable(true);
    EXPECT_EQ(connection.Get("/tog/b"), "200 wide");
    EXPECT_EQ(connection.Get("/hello.txt"), "200 hello world\n");
    // Removes the fixture's EchoHandler too, which is why "/api/x" turns into a 404 on the
    // connection that is still open.
    fProject->Reset();
    EXPECT_EQ(connection.Get("/tog/b").substr(0, 3), "404");
    EXPECT_EQ(connection.Get("/api/x").substr(0, 3), "404");
    EXPECT_EQ(connection.Get("/hello.txt"), "200 hello world\n");
    // The references from new, given up last: the handlers must live through the SetEnable calls
    // above, whatever Reset let go of.
    wide->Release();
    narrow->Release();
}

TEST_F(HTTPServerTest, AStartOnAPortInUseFailsAndLeavesTheProjectStopped)
{
    StartOrFail();
    IHTTPServerProject* second = GetHTTPServerComponent()->NewProject();
    second->GetSettings().SetListeningAddress("127.0.0.1");
    // The port that the running project really has, so the bind is sure to meet a listener.
    second->GetSettings().SetListeningPort(fPort);
    EXPECT_EQ(second->Start(), VE_HTTP_CANNOT_BIND);
    EXPECT_FALSE(second->IsRunning());
    // Released without a Stop, as it never ran; the first project is stopped by TearDown.
    second->Release();
}

}  // namespace
