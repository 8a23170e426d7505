// The SOAP client commands run from methods: against a Python stub that
// plays remote services (fixed SOAP 1.1 and 1.2 replies, faults, redirects,
// HTTP errors, a reply that is no XML, one cut off before its end, a
// compressed request, a Basic challenge), and against our own SOAP server
// (a copy of the sample project publishing methods, on 127.0.0.1 at a port
// the test picks). xmllint checks every envelope the client sent.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "InterpreterHarness.h"
#include "platform/core/VAuthInfos.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPClient.h"
#include "platform/zip/VZipComponent.h"
#include "soap/VSOAPServer.h"
#include "soap/VXMLMgr.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

using interp_test::Harness;

namespace {

// The comma expression installs both command sets while the program's static objects are
// initialised, before a test runs, and then yields true. The fixtures assert it in SetUp.
const bool kInstalled = (ovak::soap_InstallCommands(), ovak::InstallXMLCommands(), true);

// Makes a string literal for the interpreted method. Quotes inside the text are not escaped, so
// the text must hold none; the callers pass URLs.
std::string Q(const std::string& inText) { return "\"" + inText + "\""; }

// xmllint's verdict on a document: empty when well formed.
std::string Lint(const std::string& inXML)
{
    nettest::TempFolder folder;
    folder.Write("sent.xml", inXML);
    auto r = nettest::Run({"xmllint", "--noout", (folder.fPath / "sent.xml").string()});
    // The failure text carries xmllint's message and the whole document, so comparing the result
    // with "" prints all that is needed to find the error.
    return r.fExit == 0 ? std::string() : "xmllint: " + r.fErr + "\n" + inXML;
}

// Each test has its own stub process and its own interpreter. The client commands run in the
// interpreter, and curl then asks the stub what it received, so both ends of an exchange can be
// checked.
class SOAPClientStub : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kInstalled);
        ASSERT_NE(fStub.fPid, 0) << "the Python stub did not start";
        // The error method copies Error into vErr, which lets a method run on after a failed
        // command and the test read the code afterwards.
        fH.AddMethod("Caught", "vErr:=Error");
    }
    std::string U(const std::string& inPath) const { return Q(fStub.URL(inPath)); }
    // The stub records the last SOAP request. Fetching the record does not replace it, so the body
    // and the headers of one call can be read one after the other, but the next SOAP call does
    // replace it.
    std::string LastBody() { return nettest::Curl({"-s", fStub.URL("/last/body")}).fOut; }
    std::string LastHeaders() { return nettest::Curl({"-s", fStub.URL("/last/headers")}).fOut; }
    // Runs the lines with the error method on; vErr is the last error (0 none).
    void Run(const std::string& inLines)
    {
        // vErr is cleared first, so after Run it holds the last error of these lines alone. Lines
        // that cause several errors must copy and clear vErr in between, or a later code hides an
        // earlier one. Variables stay in the harness, so a later Run can use what an earlier one
        // declared.
        ASSERT_EQ(fH.Run("vErr:=0\nOn error call(\"Caught\")\n" + inLines + "\nOn error call(\"\")"), 0) << inLines;
    }
    nettest::StubServer fStub{"tests/soap/client/data/soap_stub.py"};
    Harness fH;
};

TEST_F(SOAPClientStub, ReadsEveryKindOfASOAP11ReplyAndSendsAWellFormedTypedEnvelope)
{
    // One value of each kind goes out, then one of each comes back. "own" sends the same variable
    // as "n" but names its type, so 7 leaves once as xsd:int and once as xsd:long. The reads
    // without a star leave the reply in place; the star belongs on the last read.
    Run("Declare longint(vN)\nvN:=7\nDeclare text(vS)\nvS:=\"x<y & \\\"z\\\"\"\nDeclare real(vR)\nvR:=1.5\n"
        "Declare boolean(vB)\nvB:=True\nDeclare date(vD)\nvD:=!2024-03-07!\n"
        "Declare text array(aW;3)\naW{1}:=\"a\"\naW{2}:=\"<b>\"\naW{3}:=\"c\"\n"
        "Declare blob(vBlob)\nText to blob(\"hi\";vBlob;3)\n"
        "Soap set param(\"n\";vN)\nvOK1:=OK\nSoap set param(\"s\";vS)\nSoap set param(\"r\";vR)\n"
        "Soap set param(\"b\";vB)\nSoap set param(\"d\";vD)\nSoap set param(\"w\";aW)\n"
        "Soap set param(\"blob\";vBlob)\nSoap set param(\"own\";vN;\"long\")\n"
        "Soap call web service(" +
        U("/v11") +
        ";\"urn:stub#Get\";\"Get\";\"urn:stub?a=1&b=2\")\nvOK2:=OK\n"
        "Declare longint(vCount)\nDeclare text(vLabel)\nDeclare real(vRatio)\nDeclare date(vDay)\n"
        "Declare boolean(vFlag)\nDeclare blob(vData)\nDeclare text array(aWords;0)\n"
        "Web service result(vCount;\"COUNT\")\nWeb service result(vLabel;\"label\")\n"
        "Web service result(vRatio;\"ratio\")\nWeb service result(vDay;\"day\")\n"
        "Web service result(vFlag;\"flag\")\nWeb service result(vData;\"data\")\n"
        "Web service result(aWords;\"words\";*)\nvOK3:=OK\n"
        "vDataText:=Blob to text(vData;6)\nvWords:=aWords{1}+\"|\"+aWords{2}+\"|\"+aWords{3}\n"
        "vYear:=Year of a date(vDay)\nvMonth:=Month of a date(vDay)\nvDayN:=Day of a date(vDay)");
    // The error method covers every line of the run, so a zero here means that no parameter, call
    // or read failed.
    EXPECT_EQ(fH.Real("vErr"), 0);
    EXPECT_EQ(fH.Real("vOK1"), 1);
    EXPECT_EQ(fH.Real("vOK2"), 1);
    EXPECT_EQ(fH.Real("vOK3"), 1);
    EXPECT_EQ(fH.Real("vCount"), 42);
    // The markup characters come back decoded, as plain text.
    EXPECT_EQ(fH.Text("vLabel"), "a<b & \u00e9");
    EXPECT_EQ(fH.Real("vRatio"), 2.5);
    EXPECT_EQ(fH.Real("vYear"), 2024);
    EXPECT_EQ(fH.Real("vMonth"), 3);
    EXPECT_EQ(fH.Real("vDayN"), 7);
    EXPECT_TRUE(fH.Bool("vFlag"));
    EXPECT_EQ(fH.Text("vDataText"), "bl\u00f6b");
    EXPECT_EQ(fH.Text("vWords"), "one|t&wo|three");

    const std::string sent = LastBody();
    EXPECT_EQ(Lint(sent), "");
    // The pieces are searched one by one, so a failure names the part that is missing. They show
    // the escaping in text and in the namespace attribute, where & becomes &amp;, and the BLOB as
    // base64: the two bytes of "hi" are "aGk=". The array carries its length, 3, in its type, and
    // its elements are numbered item1, item2.
    for (const char* piece :
         {"<mns:Get xmlns:mns=\"urn:stub?a=1&amp;b=2\">", "<n xsi:type=\"xsd:int\">7</n>",
          "<s xsi:type=\"xsd:string\">x&lt;y &amp; &quot;z&quot;</s>",
          "<w SOAP-ENC:arrayType=\"xsd:string[3]\">\n\t<item1>a</item1>\n\t<item2>&lt;b&gt;</item2>",
          "<blob xsi:type=\"xsd:base64Binary\">aGk=</blob>", "<own xsi:type=\"xsd:long\">7</own>",
          "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""})
        EXPECT_NE(sent.find(piece), std::string::npos) << piece << "\n" << sent;
    const std::string headers = LastHeaders();
    EXPECT_NE(headers.find("SoapAction: \"urn:stub#Get\""), std::string::npos) << headers;
    EXPECT_NE(headers.find("Content-Type: text/xml; charset=UTF-8"), std::string::npos) << headers;

    // The named read with a star forgot the reply: nothing is left.
    Run("Web service result(vCount;\"count\")\nvOK:=OK\nvInfo:=Web service error info(0)");
    // Reading from a forgotten reply is an error of its own: 9914, with OK at 0, and item 0 of the
    // error information gives the same code as text.
    EXPECT_EQ(fH.Real("vErr"), 9914);
    EXPECT_EQ(fH.Real("vOK"), 0);
    EXPECT_EQ(fH.Text("vInfo"), "9914");
}

TEST_F(SOAPClientStub, SpeaksSOAP12AndKeepsItsOptions)
{
    // Option 3 chooses the version: 1 for SOAP 1.2, 0 for SOAP 1.1. It stays set until changed,
    // unlike the parameters, which serve one call. The first read has no star, so the second still
    // finds the reply.
    Run("Set web service option(3;1)\nDeclare text array(aW;2)\naW{1}:=\"p\"\naW{2}:=\"q\"\n"
        "Soap set param(\"w\";aW)\nSoap call web service(" +
        U("/v12") +
        ";\"urn:stub#Get\";\"Get\";\"urn:stub\")\n"
        "Declare text array(aWords;0)\nDeclare longint(vCount)\n"
        "Web service result(vCount;\"count\")\nWeb service result(aWords;\"words\")\n"
        "vWords:=aWords{1}+aWords{2}");
    EXPECT_EQ(fH.Real("vErr"), 0);
    EXPECT_EQ(fH.Real("vCount"), 12);
    EXPECT_EQ(fH.Text("vWords"), "xy");
    std::string sent = LastBody();
    EXPECT_EQ(Lint(sent), "");
    EXPECT_NE(sent.find("xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos) << sent;
    // SOAP 1.2 splits what SOAP 1.1 writes as "xsd:string[3]": the type and the size are two
    // attributes, and each element is plainly called item, without a number.
    EXPECT_NE(sent.find("<w SOAP-ENC:itemType=\"xsd:string\" SOAP-ENC:arraySize=\"2\">\n\t<item>p</item>\n"),
              std::string::npos)
        << sent;
    std::string headers = LastHeaders();
    // In SOAP 1.2 the action travels as a parameter of the Content-Type header, so the separate
    // SoapAction header must be absent; sending both would mix the two versions.
    EXPECT_NE(headers.find("Content-Type: application/soap+xml; action=\"urn:stub#Get\"; charset=UTF-8"),
              std::string::npos)
        << headers;
    EXPECT_EQ(headers.find("SoapAction"), std::string::npos) << headers;

    // Still SOAP 1.2 for the next call; an empty action gives no action
    // parameter. Back in SOAP 1.1 an empty action is two quotes.
    Run("Soap call web service(" + U("/v12") + ";\"\";\"Get\";\"urn:stub\")");
    // The headers are fetched again because the record now belongs to the newer call.
    headers = LastHeaders();
    EXPECT_NE(headers.find("Content-Type: application/soap+xml; charset=UTF-8"), std::string::npos) << headers;
    Run("Set web service option(3;0)\nSoap call web service(" + U("/v11") + ";\"\";\"Get\";\"urn:stub\")");
    headers = LastHeaders();
    EXPECT_NE(headers.find("SoapAction: \"\""), std::string::npos) << headers;
    // The arguments of a call went with it.
    EXPECT_EQ(LastBody().find("<w "), std::string::npos);
}

TEST_F(SOAPClientStub, FaultsAndFailedExchangesGiveTheirErrorsAndTheClientStaysUsable)
{
    // The codes follow how far the exchange got: 9910 for a SOAP fault, 9911 for a reply that
    // cannot be parsed, 9912 for an HTTP status that is refused, 9913 for a connection that broke.
    // The status alone does not decide: /fault11 and /empty500 both answer 500, and the fault in
    // the body makes the first 9910. Item 2 is the status, with "0" where no whole reply came, and
    // item 3 names the kind of a fault and is empty otherwise.
    struct Case {
        const char* fPath;
        int fError;
        const char* fItem1;   // a part of item 1 of the error information
        const char* fStatus;
        const char* fKind;
    } cases[] = {
        {"/fault11", 9910, "stock <empty>", "500", "Server Fault"},
        {"/garbage", 9911, "invalid document structure", "200", ""},
        {"/moved", 9912, "http://elsewhere.example/svc", "302", ""},
        {"/missing", 9912, "404", "404", ""},
        {"/empty500", 9912, "500", "500", ""},
        {"/closed", 9913, "127.0.0.1", "0", ""},
    };
    for (const Case& c : cases) {
        Run("Soap call web service(" + U(c.fPath) +
            ";\"a\";\"Get\";\"urn:stub\")\nvOK:=OK\n"
            "vI0:=Web service error info(0)\nvI1:=Web service error info(1)\n"
            "vI2:=Web service error info(2)\nvI3:=Web service error info(3)");
        EXPECT_EQ(fH.Real("vErr"), c.fError) << c.fPath;
        EXPECT_EQ(fH.Real("vOK"), 0) << c.fPath;
        // Item 0 repeats the error code as text, "9910" for the first case.
        EXPECT_EQ(fH.Text("vI0"), std::to_string(c.fError)) << c.fPath;
        EXPECT_NE(fH.Text("vI1").find(c.fItem1), std::string::npos) << c.fPath << ": " << fH.Text("vI1");
        EXPECT_EQ(fH.Text("vI2"), c.fStatus) << c.fPath;
        EXPECT_EQ(fH.Text("vI3"), c.fKind) << c.fPath;
        // After each failure the same client calls again and reads a result.
        Run("Soap call web service(" + U("/v11") +
            ";\"a\";\"Get\";\"urn:stub\")\nDeclare longint(vCount)\nWeb service result(vCount)");
        // The good call runs after each failure and not once at the end, so a client left in a bad
        // state is traced to the path that caused it.
        EXPECT_EQ(fH.Real("vErr"), 0) << "after " << c.fPath;
        EXPECT_EQ(fH.Real("vCount"), 42) << "after " << c.fPath;
    }
    // A redirect's item 1 is the location alone.
    Run("Soap call web service(" + U("/moved") + ";\"a\";\"Get\";\"urn:stub\")\nvI1:=Web service error info(1)");
    // The loop looked for a part of item 1; here the whole text has to match, so nothing may be
    // added around the location.
    EXPECT_EQ(fH.Text("vI1"), "http://elsewhere.example/svc");
    // A SOAP 1.2 fault names the sender; the result command stores nothing
    // and keeps 9910.
    Run("Set web service option(3;1)\nSoap call web service(" + U("/fault12") +
        ";\"a\";\"Get\";\"urn:stub\")\nvI1:=Web service error info(1)\nvI3:=Web service error info(3)\n"
        "vErr2:=vErr\nvErr:=0\nvCount:=5\nWeb service result(vCount)\nvI0:=Web service error info(0)\n"
        "Set web service option(3;0)");
    // vErr2 keeps the code of the call. vErr is then cleared, so the zero checked below belongs to
    // the result command alone.
    EXPECT_EQ(fH.Real("vErr2"), 9910);
    EXPECT_EQ(fH.Text("vI1"), "bad order");
    EXPECT_EQ(fH.Text("vI3"), "Sender Fault");
    EXPECT_EQ(fH.Real("vErr"), 0);
    // vCount was set to 5 before the read and is still 5, so reading after a fault leaves the
    // variable untouched and does not empty it.
    EXPECT_EQ(fH.Real("vCount"), 5);
    EXPECT_EQ(fH.Text("vI0"), "9910");
    // Nobody listening.
    const std::string dead = Q("http://127.0.0.1:" + std::to_string(nettest::PickFreePort()) + "/x");
    // The port was found free a moment ago, so the connection is refused. That gives the same code
    // as a reply cut short, and item 1 names the host that was tried.
    Run("Soap call web service(" + dead + ";\"a\";\"Get\";\"urn:stub\")\nvI1:=Web service error info(1)");
    EXPECT_EQ(fH.Real("vErr"), 9913);
    EXPECT_NE(fH.Text("vI1").find("127.0.0.1"), std::string::npos) << fH.Text("vI1");
    // A 200 without a body succeeds with no values.
    Run("Soap call web service(" + U("/empty") +
        ";\"a\";\"Get\";\"urn:stub\")\nvOK:=OK\nvE1:=vErr\nWeb service result(vCount)");
    // vOK and vE1 are taken between the call and the read, because the two commands end
    // differently: the call succeeds, and asking the empty reply for a value gives 9914.
    EXPECT_EQ(fH.Real("vOK"), 1);
    EXPECT_EQ(fH.Real("vE1"), 0);
    EXPECT_EQ(fH.Real("vErr"), 9914);
    // A picture has no SOAP type.
    Run("Declare picture(vPict)\nSoap set param(\"p\";vPict)\nSoap call web service(" + U("/v11") +
        ";\"a\";\"Get\";\"urn:stub\")");
    // Lint then checks the envelope the stub received last, so a value that could not be converted
    // must not leave a half-written element behind.
    EXPECT_EQ(fH.Real("vErr"), 9914);
    EXPECT_EQ(Lint(LastBody()), "");
}

TEST_F(SOAPClientStub, RawModesCredentialsAndCompression)
{
    // Mode 3: arguments as XML, the reply's one Body element as XML.
    Run("vXML:=\"<q:Ask xmlns:q='urn:q'>hi</q:Ask>\"\n"
        "Soap set param(\"x\";vXML)\nSoap call web service(" +
        U("/raw") + ";\"a\";\"Raw\";\"urn:stub\";3)\nDeclare text(vRaw)\nWeb service result(vRaw)");
    EXPECT_EQ(fH.Real("vErr"), 0);
    // The element comes back as markup with its namespace prefix and declaration, not as the value
    // "1" that a parsed reply would give.
    EXPECT_NE(fH.Text("vRaw").find("<m:Raw xmlns:m=\"urn:stub\"><m:a>1</m:a></m:Raw>"), std::string::npos)
        << fH.Text("vRaw");
    std::string sent = LastBody();
    EXPECT_EQ(Lint(sent), "");
    // The argument stands directly in the Body. Neither its parameter name "x" nor the method name
    // "Raw" appears as an element around it.
    EXPECT_NE(sent.find("<SOAP-ENV:Body>\n<q:Ask xmlns:q='urn:q'>hi</q:Ask></SOAP-ENV:Body>"), std::string::npos)
        << sent;
    // Element references: a SOAP header, and a raw argument, each as its
    // document; a reference that names nothing adds nothing.
    Run("vHead:=Create xml ref(\"Token\";\"urn:t\")\nSet web service option(2;vHead)\n"
        "Set web service option(2;\"00000000000000000000000000000000\")\n"
        "vArg:=Create xml ref(\"Order\")\nSoap set param(\"o\";vArg)\nSoap call web service(" +
        U("/raw") + ";\"a\";\"Raw\";\"urn:stub\";1)\nDeclare longint(vA)\nWeb service result(vA;\"a\")");
    EXPECT_EQ(fH.Real("vErr"), 0);
    // Mode 1 is raw in one direction: the argument goes out as XML, but the reply is parsed, so
    // "a" can be read by name as a number. The same /raw path gave mode 3 the markup itself.
    EXPECT_EQ(fH.Real("vA"), 1);
    sent = LastBody();
    EXPECT_EQ(Lint(sent), "");
    EXPECT_NE(sent.find("<SOAP-ENV:Header>\n<Token xmlns=\"urn:t\"/></SOAP-ENV:Header>\n"), std::string::npos) << sent;
    // As with the text argument, the element takes the place of the method's element, and its
    // parameter name "o" is not sent.
    EXPECT_NE(sent.find("<SOAP-ENV:Body>\n<Order/></SOAP-ENV:Body>"), std::string::npos) << sent;
    // Headers served that call only.
    Run("Soap call web service(" + U("/raw") + ";\"a\";\"Raw\";\"urn:stub\")");
    // Option 2 is used up by one call, while option 3 stays set. Without this, a header would go
    // out again with each later request.
    EXPECT_EQ(LastBody().find("Header"), std::string::npos);

    // Mode 2 with a star keeps the connection; a Body without an element
    // gives an empty raw reply.
    Run("Soap call web service(" + U("/rawnone") +
        ";\"a\";\"Raw\";\"urn:stub\";2;*)\nvRaw:=\"x\"\n"
        "Web service result(vRaw)");
    EXPECT_EQ(fH.Real("vErr"), 0);
    // vRaw holds "x" before the read, so the empty text shows that the result was stored and not
    // that the variable was skipped.
    EXPECT_EQ(fH.Text("vRaw"), "");

    // Credentials: Basic by default, for this call only.
    Run("Set web service authentication(\"ann\";\"pw:1\")\nSoap call web service(" + U("/auth") +
        ";\"a\";\"Get\";\"urn:stub\")\nvOK1:=OK\nvE1:=vErr\nvErr:=0\nSoap call web service(" + U("/auth") +
        ";\"a\";\"Get\";\"urn:stub\")\nvI2:=Web service error info(2)");
    // vE1 and vOK1 belong to the first call. vErr was cleared after it, so the 9912 below comes
    // from the second, which sent no credentials and got status 401.
    EXPECT_EQ(fH.Real("vE1"), 0);
    EXPECT_EQ(fH.Real("vOK1"), 1);
    EXPECT_EQ(fH.Real("vErr"), 9912);
    EXPECT_EQ(fH.Text("vI2"), "401");
    // Kept across calls once option 5 is off.
    Run("Set web service option(5;0)\nSet web service authentication(\"ann\";\"pw:1\")\n"
        "Soap call web service(" +
        U("/auth") + ";\"a\";\"Get\";\"urn:stub\")\nSoap call web service(" + U("/auth") +
        ";\"a\";\"Get\";\"urn:stub\")\nvOK:=OK\nSet web service option(5;1)");
    // The credentials are set once for two calls, and a failure of either would leave vErr at
    // 9912. Option 5 goes back to 1 at the end, so that the steps below start from the default.
    EXPECT_EQ(fH.Real("vErr"), 0);
    EXPECT_EQ(fH.Real("vOK"), 1);

    // A kept connection to another host goes with the credentials it used;
    // credentials given for the new host are sent there.
    const std::string other = Q("http://localhost:" + std::to_string(fStub.fPort) + "/auth");
    Run("Set web service option(5;0)\nSet web service authentication(\"ann\";\"pw:1\")\n"
        "Soap call web service(" +
        U("/auth") + ";\"a\";\"Get\";\"urn:stub\";*)\nvE1:=vErr\nvErr:=0\nSoap call web service(" + other +
        ";\"a\";\"Get\";\"urn:stub\")\nvE2:=vErr\nvErr:=0\nSoap call web service(" + U("/auth") +
        ";\"a\";\"Get\";\"urn:stub\";*)\nvE3:=vErr\nvErr:=0\n"
        "Set web service authentication(\"ann\";\"pw:1\")\nSoap call web service(" +
        other + ";\"a\";\"Get\";\"urn:stub\")\nSet web service option(5;1)");
    EXPECT_EQ(fH.Real("vE1"), 0);
    // Comparing host names as written is what protects a password here: it must not follow the
    // client to another host, even if both names lead to the same machine.
    EXPECT_EQ(fH.Real("vE2"), 9912);
    // The third call expects 9912 because changing host dropped the stored credentials for good.
    EXPECT_EQ(fH.Real("vE3"), 9912);
    EXPECT_EQ(fH.Real("vErr"), 0);

    // The authentication dialog option asks the user after a challenge.
    ovak::SetHTTPAuthenticationDialogCallBack([](ovak::VAuthInfos& ioInfos, void*) {
        // Plays the user's part: it fills in the name and password and returns true to accept,
        // after which the request can be answered with them.
        ioInfos.SetUserName(ovak::VString("ann"));
        ioInfos.SetPassword(ovak::VString("pw:1"));
        return true;
    });
    // (A call with option 5 back on forgets the credentials kept so far.)
    Run("Soap call web service(" + U("/v11") + ";\"a\";\"Get\";\"urn:stub\")\nSoap call web service(" + U("/auth") +
        ";\"a\";\"Get\";\"urn:stub\")\nvE1:=vErr\nvErr:=0\n"
        "Set web service option(4;1)\nSoap call web service(" +
        U("/auth") + ";\"a\";\"Get\";\"urn:stub\")\nSet web service option(4;0)");
    // The callback is set for the whole program, so it is removed before the checks, and later
    // tests do not get an automatic sign-in.
    ovak::SetHTTPAuthenticationDialogCallBack(nullptr);
    // The callback was already in place for this call and yet the challenge failed, so option 4
    // decides whether the user is asked at all.
    EXPECT_EQ(fH.Real("vE1"), 9912);
    EXPECT_EQ(fH.Real("vErr"), 0);

    // Compression applies to the next call only, above the threshold, while
    // the application holds the ZIP component.
    ovak::VZipComponent::Retain();
    // The text is far above the threshold for compression. The same 3000 letters are sent twice,
    // so the only difference between the two calls is that option 6 was set before the first.
    std::string big(3000, 'z');
    Run("vBig:=\"" + big + "\"\nSet web service option(6;1)\nSoap set param(\"big\";vBig)\nSoap call web service(" +
        U("/deflate") +
        ";\"a\";\"Big\";\"urn:stub\")\nDeclare text(vSeen)\nWeb service result(vSeen)\nvSeen1:=vSeen\n"
        "Soap set param(\"big\";vBig)\nSoap call web service(" +
        U("/deflate") + ";\"a\";\"Big\";\"urn:stub\")\nWeb service result(vSeen)");
    EXPECT_EQ(fH.Real("vErr"), 0);
    // The stub's answer says in which form the request arrived. vSeen1 keeps the first answer,
    // because the second read overwrites vSeen.
    EXPECT_EQ(fH.Text("vSeen1"), "deflate ok");
    EXPECT_EQ(fH.Text("vSeen"), "plain ok");
    // Gives back the Retain above, so the component's count is what it was before the test.
    ovak::VZipComponent::Release();
}

// Our own server publishes; the harness's method calls it.
std::string StartupMethod()
{
    // Keeps the application running until the Stop method sets <>stop. The limit of 120000
    // milliseconds, two minutes, ends the loop by itself if nobody calls Stop, and the delay
    // leaves time for other processes to run.
    return "<>stop:=False\n"
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

// The attribute line that opens a method offered through SOAP and listed in the WSDL. It is joined
// in front of the method's text, which starts on the next line.
const char kPublished[] = "//%attributes = {\"publishedSoap\":true,\"publishedWsdl\":true}\n";

// Starts the application with a copied project for each test. Two programs take part: the
// application in fApp serves the published methods, and the harness in this process runs the
// client commands against it over HTTP.
class SOAPClientOwnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kInstalled);
        fHome = fTemp.Path() + "/home";
        std::filesystem::create_directories(fHome);
        // The port has to be known before the methods are written, because the text of CallSelf
        // contains its own server's address.
        fPort = nettest::PickFreePort();
        std::map<std::string, std::string> methods;
        // The web method that ends the application: it sets the variable that the loop of
        // StartupMethod watches, and then answers.
        methods["Methods/Stop"] = "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n";
        // The last argument of Send soap arg gives the direction: 2 for the values this method
        // returns, 1 in JoinTexts for the array it receives. The named values are declared before
        // they are filled and are sent along with $0, which is twice the argument: 10 gives 20.
        methods["Methods/Kinds"] = std::string(kPublished) +
                                   "Send soap arg(vText;33;2)\nSend soap arg(vReal;1;2)\nSend soap arg(vDate;4;2)\n"
                                   "Send soap arg(vFlag;6;2)\nSend soap arg(aList;34;2)\n"
                                   "Declare longint($1)\nDeclare longint($0)\n"
                                   "vText:=\"a<b & \\\"c\\\" \u00e9\"\nvReal:=2.5\nvDate:=!2024-03-07!\nvFlag:=True\n"
                                   "Declare text array(aList;3)\naList{1}:=\"x\"\naList{2}:=\"<y>\"\naList{3}:=\"z\"\n"
                                   "$0:=$1*2\n";
        // Joins the received texts and returns them as a BLOB, so one call tests an array on the
        // way in and binary data on the way out.
        methods["Methods/JoinTexts"] = std::string(kPublished) +
                                       "Send soap arg(aWords;34;1)\nDeclare blob($0)\n$t:=\"\"\n"
                                       "For ($i;1;Array length(aWords))\n\t$t:=$t+aWords{$i}\nEnd for\n"
                                       "Text to blob($t;$b;6)\n$0:=$b\n";
        // Answers with a fault in place of a result. The text contains angle brackets, so it has
        // to be escaped on the way out and decoded by the client.
        methods["Methods/Refuse"] =
            std::string(kPublished) + "Declare longint($0)\nSend soap fault(1;\"bad <input>\")\n";
        // The client commands run in the product too: a web method calls a
        // published method of its own server.
        methods["Methods/CallSelf"] =
            "//%attributes = {\"publishedWeb\":true}\nvN:=20\nSoap set param(\"EightZ_arg1\";vN)\n"
            "Soap call web service(\"http://127.0.0.1:" +
            std::to_string(fPort) +
            "/8zsoap/\";\"WebServices#Kinds\";\"Kinds\";\"urn:x\")\n"
            "Declare longint(vR)\nWeb service result(vR;\"EightZ_arg0\")\nSend html text(Value to text(vR))\n";
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, "", StartupMethod(), methods);
        ASSERT_FALSE(fBundle.empty());
        // The outcome is stored and not asserted here, so the test itself can report it together
        // with the application's output.
        fReady = fApp.Start(fBundle, fHome, fPort, 150000);
        fH.AddMethod("Caught", "vErr:=Error");
    }
    void TearDown() override
    {
        // When Stop reports true the application must also have ended with status 0, so a crash
        // while shutting down fails the test even if all the calls succeeded.
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string URL() const { return Q("http://127.0.0.1:" + std::to_string(fPort) + "/8zsoap/"); }
    void Run(const std::string& inLines)
    {
        // The same frame as in the stub's fixture: clear vErr, catch errors while the lines run,
        // then take the error method off.
        ASSERT_EQ(fH.Run("vErr:=0\nOn error call(\"Caught\")\n" + inLines + "\nOn error call(\"\")"), 0) << inLines;
    }

    // Members are destroyed in reverse order, so fApp goes before fTemp, and the folder holding
    // the bundle and the home outlives the running application.
    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
    Harness fH;
};

TEST_F(SOAPClientOwnServer, CallsPublishedMethodsInBothVersionsAndReadsTheirResultsAndFaults)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // The reads shared by all the rounds. The star is on the last one, since it forgets the reply
    // and a read after it would fail.
    const std::string read =
        "Declare longint(vR)\nDeclare text(vText)\nDeclare real(vReal)\nDeclare date(vDate)\n"
        "Declare boolean(vFlag)\nDeclare text array(aList;0)\n"
        "Web service result(vText;\"vText\")\nWeb service result(vReal;\"vReal\")\n"
        "Web service result(vDate;\"vDate\")\nWeb service result(vFlag;\"vFlag\")\n"
        "Web service result(aList;\"aList\")\nWeb service result(vR;\"EightZ_arg0\";*)\n"
        "vList:=aList{1}+\"|\"+aList{2}+\"|\"+aList{3}\nvDay:=Value to text(Year of a date(vDate))\n";
    // The number goes straight into option 3: 0 runs everything in SOAP 1.1, 1 in SOAP 1.2.
    // SCOPED_TRACE adds it to each failure message.
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        // Three calls on one kept connection.
        for (int n : {1, 2, 3}) {
            // Each round sends another number, so an answer left over from the round before would
            // be noticed. With n = 3, 30 is sent and 60 is expected. The star at the end of the
            // call keeps the connection open for the next round.
            Run("Set web service option(3;" + std::to_string(version) + ")\nvN:=" + std::to_string(n * 10) +
                "\nSoap set param(\"EightZ_arg1\";vN)\nSoap call web service(" + URL() +
                ";\"WebServices#Kinds\";\"Kinds\";\"urn:x\";*)\nvOK:=OK\n" + read);
            EXPECT_EQ(fH.Real("vErr"), 0) << fH.Text("vErr");
            // vOK is copied before the reads, so it tells the outcome of the call itself.
            EXPECT_EQ(fH.Real("vOK"), 1);
            EXPECT_EQ(fH.Real("vR"), n * 20);
        }
        // These values are the same in every round, so checking them once after the third is
        // enough.
        EXPECT_EQ(fH.Text("vText"), "a<b & \"c\" \u00e9");
        EXPECT_EQ(fH.Real("vReal"), 2.5);
        EXPECT_TRUE(fH.Bool("vFlag"));
        EXPECT_EQ(fH.Text("vList"), "x|<y>|z");
        // vDay is a number turned into text, so the check asks that the year be in it and leaves
        // its exact format open.
        EXPECT_NE(fH.Text("vDay").find("2024"), std::string::npos) << fH.Text("vDay");

        // A text array in, a BLOB out.
        Run("Declare text array(aWords;3)\naWords{1}:=\"ab\"\naWords{2}:=\"c<d\"\naWords{3}:=\"\u00e9\"\n"
            "Soap set param(\"aWords\";aWords)\nSoap call web service(" +
            URL() +
            ";\"WebServices#JoinTexts\";\"JoinTexts\";\"urn:x\")\nDeclare blob(vB)\n"
            "Web service result(vB)\nvJoined:=Blob to text(vB;6)");
        EXPECT_EQ(fH.Real("vErr"), 0);
        // The single result is read without a name. "ab", "c<d" and the accented letter come back
        // joined, so the markup character and the two-byte letter survive both the array and the
        // BLOB.
        EXPECT_EQ(fH.Text("vJoined"), "abc<d\u00e9");

        // The method's fault reaches the caller as 9910.
        Run("Soap call web service(" + URL() +
            ";\"WebServices#Refuse\";\"Refuse\";\"urn:x\")\nvOK:=OK\n"
            "vI1:=Web service error info(1)\nvI2:=Web service error info(2)\nvI3:=Web service error info(3)");
        EXPECT_EQ(fH.Real("vErr"), 9910);
        EXPECT_EQ(fH.Real("vOK"), 0);
        EXPECT_EQ(fH.Text("vI1"), "bad <input>");
        EXPECT_EQ(fH.Text("vI2"), "500");
        // The same method call is named differently by version: the caller's fault is "Client" in
        // SOAP 1.1 and "Sender" in SOAP 1.2. The HTTP status is 500 in both.
        EXPECT_EQ(fH.Text("vI3"), version == 0 ? "Client Fault" : "Sender Fault");
    }
    // A method of the application calls its own server.
    auto r = nettest::Curl({"-s", "-i", "http://127.0.0.1:" + std::to_string(fPort) + "/8zaction/CallSelf"});
    // The method waits for a SOAP reply while its own web request is still open, so the server has
    // to handle the two at the same time; one that took requests strictly in turn would hang here.
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
    // The blank line ends the HTTP headers, so the 40 must be the start of the body: CallSelf
    // sends 20 and Kinds doubles it.
    EXPECT_NE(r.fOut.find("\r\n\r\n40"), std::string::npos) << r.fOut;
}

}   // namespace

namespace {

// https checks the server's certificate and name: our own server's
// certificate is none the system trusts.
TEST_F(SOAPClientStub, RefusesAServerWhoseCertificateIsNotTrusted)
{
    // The folder holds both the test certificate and the web folder, and it is declared first so
    // that it outlasts the server using it.
    nettest::TempFolder folder;
    ASSERT_TRUE(nettest::MakeTestCertificate(folder.fPath));
    folder.Write("web/x.txt", "x");
    ovak::IHTTPServerProject* project = ovak::GetHTTPServerComponent()->NewProject();
    auto& s = project->GetSettings();
    s.SetListeningAddress("127.0.0.1");
    // With plain HTTP off, the secure port is the only way in, so the call cannot succeed by
    // another route.
    s.SetAllowHTTP(false);
    s.SetAllowSSL(true);
    s.SetListeningSSLPort(nettest::PickFreePort());
    s.SetSSLCertificatesFolderPath(folder.fPath.string());
    s.SetWebFolderPath((folder.fPath / "web").string());
    // The settings above are complete before the server starts, and the URL is built afterwards
    // from the port it really bound.
    ASSERT_EQ(project->Start(), ovak::VE_OK);
    const std::string secure = Q("https://127.0.0.1:" + std::to_string(project->GetBoundHTTPSPort()) + "/x");
    Run("Soap call web service(" + secure + ";\"a\";\"Get\";\"urn:stub\")\nvOK:=OK\nvI2:=Web service error info(2)");
    // The code and the status "0" match those of a broken connection: the exchange stops at the
    // certificate, before an HTTP reply exists. The requested file does exist on the server, so a
    // client that accepted the certificate would report another outcome.
    EXPECT_EQ(fH.Real("vErr"), 9913);
    EXPECT_EQ(fH.Real("vOK"), 0);
    EXPECT_EQ(fH.Text("vI2"), "0");
    // The server is stopped first, and only then is the reference from NewProject given back.
    project->Stop();
    project->Release();
}

}   // namespace
