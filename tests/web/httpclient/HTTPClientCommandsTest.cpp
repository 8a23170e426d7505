// The HTTP client commands run from methods against the Python stub and our
// own server: GET, a JSON object body, a custom method, texts in their
// declared charsets, objects, pictures and BLOBs received, the header
// arrays both ways, credentials and their reset, the options, the errors of
// wrong kinds and of failed exchanges.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "platform/core/VAuthInfos.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPClient.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "web/VHTTPClientCommands.h"

using interp_test::Harness;

namespace {

const bool kInstalled = (ovak::web_InstallHTTPClientCommands(), true);

std::string Q(const std::string& inText) { return "\"" + inText + "\""; }

class HTTPCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kInstalled);
        ASSERT_NE(fStub.fPid, 0) << "the Python stub did not start";
    }
    std::string U(const std::string& inPath) const { return Q(fStub.URL(inPath)); }
    nettest::StubServer fStub;
};

TEST_F(HTTPCommands, SendsGetJSONBodiesAndCustomMethodsAndFillsTheHeaderArrays)
{
    Harness h;
    // GET into a text, with the response headers in the arrays.
    ASSERT_EQ(h.Run("Declare text(vT)\nDeclare text array(aN;0)\nDeclare text array(aV;0)\n"
                    "vS:=Http get(" +
                    U("/latin1") +
                    ";vT;aN;aV)\n"
                    "vType:=aV{Find in array(aN;\"Content-Type\")}\nvCount:=Array length(aN)"),
              0);
    EXPECT_EQ(h.Real("vS"), 200);
    EXPECT_EQ(h.Text("vT"), "caf\u00e9 cr\u00e8me");
    EXPECT_EQ(h.Text("vType"), "text/plain; charset=ISO-8859-1");
    EXPECT_GE(h.Real("vCount"), 3);

    // POST of an object: JSON in UTF-8, typed by the command; the echo
    // answers an object.
    ASSERT_TRUE(h.SetJSON("vBody", R"({"a":1,"t":"été"})"));
    ASSERT_EQ(
        h.Run("Declare object(vR)\nvS:=Http request(\"post\";" + U("/echo") + ";vBody;vR)\nvJ:=Json stringify(vR)"), 0);
    EXPECT_EQ(h.Real("vS"), 200);
    const std::string echoed = h.Text("vJ");
    EXPECT_NE(echoed.find(R"("method":"POST")"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find(R"("type":"application/json; charset=UTF-8")"), std::string::npos) << echoed;
    // base64 of {"a":1,"t":"été"} in UTF-8.
    EXPECT_NE(echoed.find("eyJhIjoxLCJ0Ijoiw6l0w6kifQ=="), std::string::npos) << echoed;

    // A custom method with a text body and a request header from the arrays.
    ASSERT_EQ(h.Run("Declare text array(aN;2)\nDeclare text array(aV;2)\naN{1}:=\"X-Test\"\naV{1}:=\"one\"\n"
                    "aN{2}:=\"Content-Type\"\naV{2}:=\"text/plain; charset=ISO-8859-1\"\n"
                    "Declare text(vT)\nvS:=Http request(\"PATCH\";" +
                    U("/echo") +
                    ";\"é\";vT;aN;aV)\n"
                    "vEcho:=aV{Find in array(aN;\"X-Echo\")}"),
              0);
    EXPECT_EQ(h.Real("vS"), 200);
    EXPECT_NE(h.Text("vT").find(R"("method": "PATCH")"), std::string::npos) << h.Text("vT");
    EXPECT_NE(h.Text("vT").find(R"("x": "one")"), std::string::npos) << h.Text("vT");
    EXPECT_NE(h.Text("vT").find(R"("body": "6Q==")"), std::string::npos) << h.Text("vT");   // é in Latin-1
    EXPECT_EQ(h.Text("vEcho"), "yes");

    // An HTML text that declares its charset goes in that charset, typed
    // text/plain with it.
    ASSERT_EQ(h.Run("Declare text(vT)\nvS:=Http request(\"put\";" + U("/echo") +
                    ";\"<html><meta charset='ISO-8859-1'>é</html>\";vT)"),
              0);
    EXPECT_NE(h.Text("vT").find(R"("method": "PUT")"), std::string::npos) << h.Text("vT");
    EXPECT_NE(h.Text("vT").find("text/plain; charset=ISO-8859-1"), std::string::npos) << h.Text("vT");
    EXPECT_NE(h.Text("vT").find("6Twv"), std::string::npos) << h.Text("vT");   // "é</" in Latin-1
}

TEST_F(HTTPCommands, StoresTheResponseByTheVariablesKind)
{
    struct Case {
        const char* fPath;
        const char* fDeclare;
        std::string fAfter;   // code run after the request
        const char* fVariable;
        const char* fExpected;
        int fError;
    } cases[] = {
        {"/utf16", "Declare text(vR)", "vOut:=vR", "vOut", "\u00e9t\u00e9", 0},
        {"/declared", "Declare text(vR)", "vOut:=vR", "vOut",
         "<html><head><meta charset=\"windows-1252\"></head>\u20ac</html>", 0},
        {"/json", "Declare object(vR)", "vOut:=Json stringify(vR)", "vOut", R"({"name":"ann","n":[1,2,3]})", 0},
        {"/json-array", "Declare collection(vR)", "vOut:=Json stringify(vR)", "vOut", R"([1,"two"])", 0},
        // Invalid JSON leaves the variable as it was, with no error.
        {"/json-bad", "Declare object(vR)\nvR:=Json parse(\"{\\\"kept\\\":true}\")", "vOut:=Json stringify(vR)", "vOut",
         R"({"kept":true})", 0},
        // The picture received goes back as a body in its own type.
        {"/png", "Declare picture(vR)\nDeclare object(vE)",
         "vS:=Http request(\"POST\";" + U("/echo") + ";vR;vE)\nvOut:=Json stringify(vE)", "vOut",
         R"({"method":"POST","type":"image/png","body":"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC","x":""})",
         0},
        {"/empty-png", "Declare text(vR)", "vOut:=\"empty\"+vR", "vOut", "empty", 0},
        {"/bytes", "Declare blob(vR)", "vOut:=Value to text(Blob length(vR))", "vOut", "256", 0},
        // Wrong kinds for the answer: 54.
        {"/png", "Declare text(vR)", "", "", "", 54},
        {"/bytes", "Declare object(vR)", "", "", "", 54},
        {"/json", "Declare picture(vR)", "", "", "", 54},
        {"/json", "Declare longint(vR)", "", "", "", 54},
    };
    for (const auto& c : cases) {
        // Each case runs in a harness of its own: a variable keeps its kind.
        Harness h;
        const std::string code = std::string(c.fDeclare) + "\nvS:=Http get(" + U(c.fPath) + ";vR)\n" + c.fAfter;
        EXPECT_EQ(h.Run(code), c.fError) << c.fPath << " " << c.fDeclare;
        if (c.fError == 0) {
            EXPECT_EQ(h.Text(c.fVariable), c.fExpected) << c.fPath;
        }
    }
}

TEST_F(HTTPCommands, CredentialsApplyUntilResetAndOptionsReadBack)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare text(vT)\nvNone:=Http get(" + U("/basic") +
                    ";vT)\n"
                    "Http authenticate(\"ann\";\"pw\")\nvFirst:=Http get(" +
                    U("/basic") +
                    ";vT)\n"
                    "vSecond:=Http get(" +
                    U("/basic") +
                    ";vT)\n"
                    "Http authenticate(\"ann\";\"pw\";2)\nvDigest:=Http get(" +
                    U("/digest") + ";vT)"),
              0);
    EXPECT_EQ(h.Real("vNone"), 401);
    EXPECT_EQ(h.Real("vFirst"), 200);
    EXPECT_EQ(h.Real("vSecond"), 200);   // kept without option 5
    EXPECT_EQ(h.Real("vDigest"), 200);
    EXPECT_EQ(h.Text("vT"), "digest ok");
    // With option 5 on, credentials set before a request are gone after it.
    ASSERT_EQ(h.Run("Http set option(5;1)\nHttp authenticate(\"ann\";\"pw\")\nvFirst:=Http get(" + U("/basic") +
                    ";vT)\nvSecond:=Http get(" + U("/basic") + ";vT)"),
              0);
    EXPECT_EQ(h.Real("vFirst"), 200);
    EXPECT_EQ(h.Real("vSecond"), 401);
    // A boolean option is on only for exactly 1; an unknown one reads 0.
    ASSERT_EQ(h.Run("Http set option(4;2)\nHttp get option(4;v4)\nHttp set option(6;1)\nHttp get option(6;v6)\n"
                    "Http set option(1;7)\nHttp get option(1;v1)\nHttp set option(99;5)\nHttp get option(99;v99)\n"
                    "Http get option(5;v5)"),
              0);
    EXPECT_EQ(h.Real("v4"), 0);
    EXPECT_EQ(h.Real("v6"), 1);
    EXPECT_EQ(h.Real("v1"), 7);
    EXPECT_EQ(h.Real("v99"), 0);
    EXPECT_EQ(h.Real("v5"), 1);
    // Proxy credentials with "*" reach the proxy, not the server.
    ASSERT_EQ(h.Run("Http set option(5;0)\nHttp authenticate(\"ann\";\"pw\";*)\nvS:=Http get(" + U("/basic") + ";vT)"),
              0);
    EXPECT_EQ(h.Real("vS"), 401);
}

TEST_F(HTTPCommands, RefusesBadParametersAndReportsFailedExchanges)
{
    Harness h;
    // Header arrays of different sizes: 74, nothing sent.
    EXPECT_EQ(h.Run("Declare text array(aN;2)\nDeclare text array(aV;1)\nDeclare text(vT)\n"
                    "vS:=Http request(\"POST\";" +
                    U("/echo") + ";\"x\";vT;aN;aV)"),
              74);
    // Arrays of another kind and bodies of another kind: 54.
    EXPECT_EQ(h.Run("Declare longint array(aL;0)\nDeclare text array(aV;0)\nDeclare text(vT)\n"
                    "vS:=Http get(" +
                    U("/json") + ";vT;aL;aV)"),
              54);
    EXPECT_EQ(h.Real("vS"), 0);
    EXPECT_EQ(h.Run("Declare date(vD)\nDeclare text(vT)\nvS:=Http request(\"POST\";" + U("/echo") + ";vD;vT)"), 54);
    // Nobody listening: the client's code; 1157 empties its arrays and
    // answers 0, 1158 leaves them as they were. The error method lets the
    // lines go on.
    const std::string dead = Q("http://127.0.0.1:" + std::to_string(nettest::PickFreePort()) + "/x");
    h.AddMethod("Caught", "vCaught:=vCaught+1");
    EXPECT_EQ(h.Run("vCaught:=0\nOn error call(\"Caught\")\nDeclare text(vT)\nvS:=Http get(" + dead +
                    ";vT)\nOn error call(\"\")"),
              0);
    EXPECT_EQ(h.Real("vCaught"), 1);
    EXPECT_EQ(h.Run("Declare text array(aN;1)\nDeclare text array(aV;1)\naN{1}:=\"X-A\"\naV{1}:=\"b\"\n"
                    "Declare text(vT)\nvS:=Http get(" +
                    dead + ";vT;aN;aV)"),
              -10002);
    ASSERT_EQ(h.Run("vCount:=Array length(aN)"), 0);
    EXPECT_EQ(h.Real("vCount"), 0);
    EXPECT_EQ(h.Run("Declare text array(aN2;1)\nDeclare text array(aV2;1)\naN2{1}:=\"X-A\"\naV2{1}:=\"b\"\n"
                    "vS:=Http request(\"GET\";" +
                    dead + ";\"\";vT;aN2;aV2)"),
              -10002);
    ASSERT_EQ(h.Run("vCount:=Array length(aN2)"), 0);
    EXPECT_EQ(h.Real("vCount"), 1);
    // Not a URL the client takes.
    EXPECT_EQ(h.Run("Declare text(vT)\nvS:=Http get(\"ftp://127.0.0.1/x\";vT)"), -10001);
    // The error method reads curl's own words of the failure.
    h.AddMethod("Words", "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                         "Get last error(aC;aS;aT)\nvWords:=aT{1}\nvCode:=aC{1}");
    ASSERT_EQ(h.Run("vWords:=\"\"\nOn error call(\"Words\")\nDeclare text(vT)\nvS:=Http get(" + dead +
                    ";vT)\nOn error call(\"\")"),
              0);
    EXPECT_EQ(h.Real("vCode"), -10002);
    EXPECT_NE(h.Text("vWords").find("onnect"), std::string::npos) << h.Text("vWords");
    EXPECT_NE(h.Text("vWords").find("127.0.0.1"), std::string::npos) << h.Text("vWords");
}

TEST_F(HTTPCommands, KeepsTheConnectionToOurServerAndRefusesAnUnknownCertificate)
{
    nettest::TempFolder folder;
    ASSERT_TRUE(nettest::MakeTestCertificate(folder.fPath));
    folder.Write("web/hello.txt", "hello");
    ovak::IHTTPServerProject* project = ovak::GetHTTPServerComponent()->NewProject();
    auto& s = project->GetSettings();
    s.SetListeningAddress("127.0.0.1");
    s.SetAllowHTTP(true);
    s.SetAllowSSL(true);
    s.SetListeningPort(nettest::PickFreePort());
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(folder.fPath.string());
    s.SetWebFolderPath((folder.fPath / "web").string());
    ASSERT_EQ(project->Start(), ovak::VE_OK);
    const std::string plain = Q("http://127.0.0.1:" + std::to_string(project->GetBoundHTTPPort()) + "/hello.txt");
    const std::string secure = Q("https://127.0.0.1:" + std::to_string(project->GetBoundHTTPSPort()) + "/hello.txt");
    Harness h;
    EXPECT_EQ(h.Run("Declare text(vT)\nvTotal:=0\nFor (vI;1;20)\nvTotal:=vTotal+Http get(" + plain + ";vT;*)\nEnd for"),
              0);
    EXPECT_EQ(h.Real("vTotal"), 20 * 200);
    EXPECT_EQ(h.Text("vT"), "hello");
    // Our certificate is no certificate the system trusts.
    EXPECT_EQ(h.Run("Declare text(vT)\nvS:=Http get(" + secure + ";vT)"), -10021);
    EXPECT_EQ(h.Real("vS"), 0);
    // The error method reads why: curl's words of the refusal.
    h.AddMethod("Words", "Declare longint array(aC;0)\nDeclare text array(aS;0)\nDeclare text array(aT;0)\n"
                         "Get last error(aC;aS;aT)\nvWords:=aT{1}");
    ASSERT_EQ(h.Run("On error call(\"Words\")\nDeclare text(vT)\nvS:=Http get(" + secure + ";vT)\nOn error call(\"\")"),
              0);
    EXPECT_NE(h.Text("vWords").find("certificate"), std::string::npos) << h.Text("vWords");
    project->Stop();
    project->Release();
}

// Asks Basic credentials for "/vault.txt"; ann with "pw:1" passes.
class VaultGate final : public ovak::IAuthenticationManager {
public:
    ovak::VError CheckAndValidateAuthentication(ovak::IHTTPResponse* ioResponse) override
    {
        if (ioResponse->GetRequest().GetURLPath() != "/vault.txt")
            return ovak::VE_OK;
        const ovak::IHTTPAuthenticationInfo* auth = ioResponse->GetRequest().GetAuthenticationInfo();
        if (auth != nullptr && auth->GetMethod() == ovak::AUTH_BASIC && auth->GetUserName() == "ann" &&
            auth->GetPassword() == "pw:1")
            return ovak::VE_OK;
        ioResponse->SetAuthenticationChallenge(ovak::AUTH_BASIC, "Shop vault");
        return ovak::MakeHTTPError(401);
    }
    void SetAuthorizationHeader(ovak::IHTTPResponse*) override {}
};

// What the user of the authentication dialog answers.
struct AskedUser {
    static inline int sAsked = 0;
    static inline std::string sRealm, sDomain, sName, sPassword;
    static bool Answer(ovak::VAuthInfos& ioInfos, void*)
    {
        ++sAsked;
        sRealm = ioInfos.GetRealm().ToStdString();
        sDomain = ioInfos.GetDomain().ToStdString();
        if (sName.empty())
            return false;
        ioInfos.SetUserName(ovak::VString(sName.c_str()));
        ioInfos.SetPassword(ovak::VString(sPassword.c_str()));
        return true;
    }
};

TEST_F(HTTPCommands, TheAuthenticationDialogOptionAsksTheUserWhenTheServerWantsCredentials)
{
    nettest::TempFolder folder;
    folder.Write("web/vault.txt", "gold");
    ovak::IHTTPServerProject* project = ovak::GetHTTPServerComponent()->NewProject();
    auto& s = project->GetSettings();
    s.SetListeningAddress("127.0.0.1");
    s.SetListeningPort(nettest::PickFreePort());
    s.SetWebFolderPath((folder.fPath / "web").string());
    auto* gate = new VaultGate();
    project->SetAuthenticationManager(gate);
    gate->Release();
    ASSERT_EQ(project->Start(), ovak::VE_OK);
    const std::string url = Q("http://127.0.0.1:" + std::to_string(project->GetBoundHTTPPort()) + "/vault.txt");
    ovak::SetHTTPAuthenticationDialogCallBack(&AskedUser::Answer);
    Harness h;
    struct Case {
        const char* fOption;
        const char* fName;
        const char* fPassword;
        int fAsked;
        int fStatus;
        const char* fBody;
    } cases[] = {
        {"0", "ann", "pw:1", 0, 401, nullptr},    // the option is off: nobody is asked
        {"1", "ann", "pw:1", 1, 200, "gold"},     // asked once, sent again with the answer
        {"1", "ann", "wrong", 1, 401, nullptr},   // the server still refuses: asked only once
        {"1", "", "", 1, 401, nullptr},           // cancelled: the first answer stands
    };
    for (const Case& c : cases) {
        AskedUser::sAsked = 0;
        AskedUser::sName = c.fName;
        AskedUser::sPassword = c.fPassword;
        ASSERT_EQ(
            h.Run(std::string("Http set option(4;") + c.fOption + ")\nDeclare text(vT)\nvS:=Http get(" + url + ";vT)"),
            0)
            << c.fOption << c.fName;
        EXPECT_EQ(AskedUser::sAsked, c.fAsked) << c.fOption << c.fName << c.fPassword;
        EXPECT_EQ(h.Real("vS"), c.fStatus) << c.fOption << c.fName << c.fPassword;
        if (c.fBody != nullptr) {
            EXPECT_EQ(h.Text("vT"), c.fBody);
        }
    }
    EXPECT_EQ(AskedUser::sRealm, "Shop vault");
    EXPECT_EQ(AskedUser::sDomain, "127.0.0.1");
    // Credentials typed once are not kept for the next request.
    AskedUser::sName.clear();
    ASSERT_EQ(h.Run("Http set option(4;1)\nDeclare text(vT)\nvS:=Http get(" + url + ";vT)"), 0);
    EXPECT_EQ(h.Real("vS"), 401);
    // Given credentials are sent as they are, without asking.
    AskedUser::sAsked = 0;
    ASSERT_EQ(h.Run("Http authenticate(\"ann\";\"pw:1\")\nDeclare text(vT)\nvS:=Http get(" + url + ";vT)"), 0);
    EXPECT_EQ(h.Real("vS"), 200);
    EXPECT_EQ(AskedUser::sAsked, 0);
    ovak::SetHTTPAuthenticationDialogCallBack(nullptr);
    project->Stop();
    project->Release();
}

TEST(HTTPClientHelpers, SplitContentTypesAndGuessCharsets)
{
    struct Case {
        const char* fType;
        const char* fMime;
        ovak::CharSet fSet;
        bool fCut;
    } cases[] = {
        {"text/html; charset=ISO-8859-1", "text/html", ovak::VTC_ISO_8859_1, true},
        {"text/plain;CHARSET=\"utf-8\"", "text/plain", ovak::VTC_UTF_8, true},
        {"application/json", "application/json", ovak::VTC_UNKNOWN, false},
        {"charset=utf-8", "", ovak::VTC_UTF_8, true},
        {"", "", ovak::VTC_UNKNOWN, false},
    };
    for (const auto& c : cases) {
        ovak::VString mime;
        ovak::CharSet set = ovak::VTC_UTF_16;
        ovak::VString type;
        type.FromStdString(c.fType);
        EXPECT_EQ(ovak::ExtractMimeTypeAndCharset(type, mime, &set), c.fCut) << c.fType;
        EXPECT_EQ(mime.ToStdString(), c.fMime) << c.fType;
        EXPECT_EQ(set, c.fSet) << c.fType;
    }
    const std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>";
    const std::string meta = "<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    const std::string bom = "\xEF\xBB\xBFtext";
    EXPECT_EQ(ovak::GuessCharsetFromContent(xml.data(), xml.size()), ovak::VTC_ISO_8859_1);
    EXPECT_EQ(ovak::GuessCharsetFromContent(meta.data(), meta.size()), ovak::VTC_UTF_8);
    EXPECT_EQ(ovak::GuessCharsetFromContent(bom.data(), bom.size()), ovak::VTC_UTF_8);
    EXPECT_EQ(ovak::GuessCharsetFromContent("plain", 5), ovak::VTC_UNKNOWN);
    ovak::VString post, patch;
    post.FromStdString("post");
    patch.FromStdString("PATCH");
    EXPECT_EQ(ovak::GetHTTPMethod(post), 2);
    EXPECT_EQ(ovak::GetHTTPMethod(patch), -1);
}

}   // namespace
