// The HTTP client against our own server (plain and TLS) and against a
// Python http.server stub (Basic and Digest challenges, a redirect, a proxy,
// answers over the client's limits).
#include <gtest/gtest.h>

#include <signal.h>

#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPClient.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;

namespace {

using Stub = nettest::StubServer;

// One client takes every row in turn, so the rows also check that a new Init leaves no status or
// body of the previous answer behind.
TEST(HTTPClient, SendsCredentialsFollowsRedirectsAndUsesAProxy)
{
    Stub stub;
    ASSERT_NE(stub.fPid, 0);
    VHTTPClient client;
    // Credentials count only for the scheme that was set: Basic against the Digest page stays at
    // 401, with no switch to the scheme the server asks for.
    struct Case {
        const char* fPath;
        int32_t fMethod;   // 0: no credentials
        bool fFollow;
        int fStatus;
        const char* fBody;
    } cases[] = {
        {"/basic", 0, false, 401, "no"},
        {"/basic", kHTTPClientAuthBasic, false, 200, "basic ok"},
        {"/digest", kHTTPClientAuthDigest, false, 200, "digest ok"},
        {"/digest", kHTTPClientAuthBasic, false, 401, "no"},
        {"/redirect", 0, false, 302, ""},
        {"/redirect", 0, true, 200, "target reached"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(client.Init(stub.URL(c.fPath), "", true));
        // Set for every row, to empty values where none are wanted, so that "ann" from an earlier
        // row cannot decide a later one.
        client.SetAuthenticationValues(c.fMethod != 0 ? "ann" : "", c.fMethod != 0 ? "pw" : "", c.fMethod, false);
        client.SetFollowRedirects(c.fFollow);
        // Send returns 0 once an answer has arrived, whatever its status: the 401 and 302 rows
        // expect 0 too. Callers must check the status separately.
        EXPECT_EQ(client.Send(HTTP_CLIENT_GET), 0) << c.fPath << " " << client.GetLastErrorText();
        EXPECT_EQ(client.GetHTTPStatusCode(), c.fStatus) << c.fPath;
        EXPECT_EQ(client.GetResponseBody(), c.fBody) << c.fPath;
    }
    std::string location;
    ASSERT_TRUE(client.Init(stub.URL("/redirect")));
    client.SetAuthenticationValues("", "", 0, false);
    client.SetFollowRedirects(false);
    EXPECT_EQ(client.Send(HTTP_CLIENT_GET), 0);
    EXPECT_TRUE(client.GetResponseHeaderValue("location", location));
    // With following off, the value is handed over as the server sent it, still relative and not
    // joined to the host.
    EXPECT_EQ(location, "/target");
    EXPECT_TRUE(client.GetResponseStatusLine().starts_with("HTTP/1.1 302"));
    // Through the stub as a proxy.
    VHTTPClient proxied;
    // Names under .invalid never resolve, so this body can only have come by way of the proxy. It
    // repeats the full address, which shows that the proxy was given more than the path.
    ASSERT_TRUE(proxied.Init("http://example.invalid/page"));
    proxied.SetProxy(stub.URL(""));
    EXPECT_EQ(proxied.Send(HTTP_CLIENT_GET), 0) << proxied.GetLastErrorText();
    EXPECT_EQ(proxied.GetResponseBody(), "proxied http://example.invalid/page");
    // Bad input never reaches the wire.
    EXPECT_FALSE(client.AddHeader("X-A", "v\r\nX-Injected: 1"));
    // A header without a name is turned down like the value above, whose CR LF would have ended
    // its line and begun a second header.
    EXPECT_FALSE(client.AddHeader("", "v"));
    // The scheme is checked in Init, before there is anything to send.
    EXPECT_FALSE(client.Init("ftp://host/x"));
}

TEST(HTTPClient, FetchesOverTLSFromOurServerAndRefusesAnUnknownCA)
{
    nettest::TempFolder folder;
    ASSERT_TRUE(nettest::MakeTestCertificate(folder.fPath));
    folder.Write("web/hello.txt", "hello tls");
    IHTTPServerProject* project = GetHTTPServerComponent()->NewProject();
    auto& s = project->GetSettings();
    s.SetListeningAddress("127.0.0.1");
    // Plain HTTP is off, so the requests below can succeed only over TLS.
    s.SetAllowHTTP(false);
    s.SetAllowSSL(true);
    s.SetHTTPSOnly(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(folder.fPath.string());
    s.SetWebFolderPath((folder.fPath / "web").string());
    ASSERT_EQ(project->Start(), VE_OK);
    // The port is read back from the project, so this has to come after a successful Start.
    std::string url = "https://127.0.0.1:" + std::to_string(project->GetBoundHTTPSPort()) + "/hello.txt";

    VHTTPClient trusting;
    ASSERT_TRUE(trusting.Init(url, "", true));
    // The test certificate is not known to the system, so this client is told to accept it as its
    // own CA.
    trusting.SetCAFile((folder.fPath / "cert.pem").string());
    EXPECT_EQ(trusting.Send(HTTP_CLIENT_GET), 0) << trusting.GetLastErrorText();
    EXPECT_EQ(trusting.GetHTTPStatusCode(), 200);
    EXPECT_EQ(trusting.GetResponseBody(), "hello tls");
    // The kept connection serves a second request.
    EXPECT_EQ(trusting.Send(HTTP_CLIENT_HEAD), 0);
    // The HEAD request went out without a new Init, so the address and CA file from the first
    // request still applied.
    EXPECT_EQ(trusting.GetHTTPStatusCode(), 200);

    VHTTPClient strict;
    // No CA file is set here, and that is the only difference that matters from the client above.
    ASSERT_TRUE(strict.Init(url));
    EXPECT_EQ(strict.Send(HTTP_CLIENT_GET), kHTTPClientTransferFailed);
    // The status stays 0 because the certificate is refused before any HTTP answer is read. The
    // error is a failed transfer, not a failed connection, since the port did accept.
    EXPECT_EQ(strict.GetHTTPStatusCode(), 0);
    // The server is stopped before the reference from NewProject is given up.
    project->Stop();
    project->Release();
    // Nobody listening: a connection failure.
    VHTTPClient nobody;
    ASSERT_TRUE(nobody.Init("http://127.0.0.1:" + std::to_string(nettest::PickFreePort()) + "/"));
    // The port was picked as free and nothing was started on it, so the connection itself fails,
    // with a code of its own.
    EXPECT_EQ(nobody.Send(HTTP_CLIENT_GET), kHTTPClientConnectFailed);
}

TEST(HTTPClient, AnswersOverTheLimitsAreRefusedAndNothingOfThemIsKept)
{
    Stub stub;
    ASSERT_NE(stub.fPid, 0);
    VHTTPClient client;
    // The first limit is for the header block, the second for the body: 280 KB passes 64 KB, and
    // 3000000 bytes pass 1048576. They are set once and hold through each Init below.
    client.SetResponseLimits(64 * 1024, 1024 * 1024);
    for (const char* path : {"/huge-header", "/huge-body"}) {
        ASSERT_TRUE(client.Init(stub.URL(path), "", true));
        EXPECT_EQ(client.Send(HTTP_CLIENT_GET), kHTTPClientTransferFailed) << path;
        // A refused answer looks as if none had come: even its status is dropped, so a caller
        // cannot take a cut body for a whole one.
        EXPECT_EQ(client.GetHTTPStatusCode(), 0) << path;
        EXPECT_TRUE(client.GetResponseBody().empty()) << path;
        EXPECT_TRUE(client.GetResponseHeaders().GetFields().empty()) << path;
    }
    // The same client then takes an answer within its limits.
    ASSERT_TRUE(client.Init(stub.URL("/json"), "", true));
    // Success here shows that the two refusals left nothing in the client that spoils a later
    // request.
    EXPECT_EQ(client.Send(HTTP_CLIENT_GET), 0) << client.GetLastErrorText();
    EXPECT_EQ(client.GetResponseBody(), R"({"name":"ann","n":[1,2,3]})");
    // The default limits take a 3 MB body and refuse a 280 KB header block.
    VHTTPClient defaults;
    ASSERT_TRUE(defaults.Init(stub.URL("/huge-body")));
    EXPECT_EQ(defaults.Send(HTTP_CLIENT_GET), 0);
    // The exact size shows that the body came whole and was not cut at some limit.
    EXPECT_EQ(defaults.GetResponseBody().size(), 3000000u);
    ASSERT_TRUE(defaults.Init(stub.URL("/huge-header")));
    // The same client has just taken a body of 3000000 bytes, so the far smaller header block
    // fails on a limit of its own.
    EXPECT_EQ(defaults.Send(HTTP_CLIENT_GET), kHTTPClientTransferFailed);
}

}  // namespace
