// The built application answering SOAP calls and WSDL requests: a copy of
// the sample project with two published methods (long integers in, a long
// integer out; a text array in, a BLOB out) served on 127.0.0.1 at a port the
// test picks. zeep loads the document-style WSDL and calls both methods;
// curl sends envelopes by hand for the RPC style and the faults; xmllint
// checks that every answer is well formed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

const char kPublished[] = "//%attributes = {\"publishedSoap\":true,\"publishedWsdl\":true}\n";

std::string StartupMethod()
{
    return "<>stop:=False\n"
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

std::string Env11(const std::string& inBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<SOAP-ENV:Body>" +
           inBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class SOAPServerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        std::map<std::string, std::string> methods;
        methods["Methods/Stop"] = "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n";
        methods["Methods/AddNums"] =
            std::string(kPublished) + "Declare longint($1)\nDeclare longint($2)\nDeclare longint($0)\n$0:=$1+$2\n";
        methods["Methods/JoinTexts"] = std::string(kPublished) + "Send soap arg(aWords;34;1)\n"
                                                                 "Declare blob($0)\n"
                                                                 "$t:=\"\"\n"
                                                                 "For ($i;1;Array length(aWords))\n"
                                                                 "\t$t:=$t+aWords{$i}\n"
                                                                 "End for\n"
                                                                 "Text to blob($t;$b;6)\n"
                                                                 "$0:=$b\n";
        // The request commands: what was called, and a fault as the answer.
        methods["Methods/Info"] = std::string(kPublished) +
                                  "Declare text($0)\n$0:=Get soap info(1)+\"|\"+Get soap info(2)+\"|\"+"
                                  "Get soap info(3)+\"|\"+Value to text(Is soap req)\n";
        methods["Methods/Refuse"] =
            std::string(kPublished) + "Declare longint($0)\nSend soap fault(1;\"bad <input>\")\n";
        methods["Methods/RefuseWith"] =
            std::string(kPublished) + "Declare longint($0)\nSend soap fault(\"m:Own\";\"own\")\n";
        methods["Methods/OutsideSOAP"] = "//%attributes = {\"publishedWeb\":true}\nSend soap fault(1;\"x\")\n"
                                         "Send html text(Value to text(Is soap req))\n";
        // The URLs the SOAP processes serve, from the process list.
        methods["Methods/Serving"] = std::string(kPublished) + "Declare text($0)\n$a:=Get activity\n$0:=\"\"\n"
                                                               "For ($i;0;$a.processes.length-1)\n"
                                                               "\tIf ($a.processes[$i].type=-33)\n"
                                                               "\t\t$0:=$0+$a.processes[$i].url+\";\"\n"
                                                               "\tEnd if\n"
                                                               "End for\n";
        methods["Methods/Unlisted"] = "//%attributes = {\"publishedSoap\":true}\n$0:=1\n";
        // Language errors inside published methods.
        methods["Methods/Asserts"] =
            std::string(kPublished) +
            "Declare longint($1)\nDeclare longint($0)\nCheck assertion($1=0;\"boom assertion\")\n"
            "$0:=1\n";
        methods["Methods/OutOfRange"] = std::string(kPublished) +
                                        "Declare longint($1)\nDeclare longint($0)\nDeclare text array(aTwo;2)\n"
                                        "$t:=aTwo{$1}\n$0:=1\n";
        methods["Methods/BadJSON"] =
            std::string(kPublished) + "Declare longint($1)\nDeclare longint($0)\n$o:=Json parse(\"{\")\n$0:=$1\n";
        // Results the WSDL types xsd:int, given reals; a method without inputs.
        methods["Methods/Rounded"] = std::string(kPublished) + "Declare longint($0)\n$0:=2.7\n";
        methods["Methods/TooBig"] = std::string(kPublished) + "Declare longint($0)\n$0:=1000000000000\n";
        methods["Methods/ByZero"] = std::string(kPublished) + "Declare longint($0)\n$0:=1/0\n";
        methods["Methods/NoInputs"] = std::string(kPublished) + "Declare longint($0)\n$0:=7\n";
        // A date result, empty for 0: an empty date travels as nil.
        methods["Methods/DayOf"] = std::string(kPublished) +
                                   "Declare longint($1)\nDeclare date($0)\n$0:=!00-00-00!\n"
                                   "If ($1#0)\n\t$0:=Add to date(!2024-03-01!;0;0;$1-1)\nEnd if\n";
        // A text array declared with the language's text array kind.
        methods["Methods/EchoWords"] = std::string(kPublished) + "Send soap arg(aWords;18;1)\n"
                                                                 "Declare text($0)\n"
                                                                 "$0:=\"\"\n"
                                                                 "For ($i;1;Array length(aWords))\n"
                                                                 "\t$0:=$0+aWords{$i}+\"|\"\n"
                                                                 "End for\n";
        // The same array declared again by the method: its first declaration
        // keeps what the client sent; a later one empties it as usual.
        methods["Methods/DeclaredWords"] = std::string(kPublished) + "Send soap arg(aWords;34;1)\n"
                                                                     "Declare text array(aWords;0)\n"
                                                                     "Declare text($0)\n"
                                                                     "$0:=\"\"\n"
                                                                     "For ($i;1;Array length(aWords))\n"
                                                                     "\t$0:=$0+aWords{$i}+\"|\"\n"
                                                                     "End for\n"
                                                                     "Declare text array(aWords;0)\n"
                                                                     "$0:=$0+Value to text(Array length(aWords))\n";
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, "", StartupMethod(), methods);
        ASSERT_FALSE(fBundle.empty());
        // Ready when the service page answers.
        fReady = fApp.Start(fBundle, fHome, fPort, 150000);
    }
    void TearDown() override
    {
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    // POSTs an envelope; the whole "curl -i" output.
    std::string Post(const std::string& inPath, const std::string& inBody,
                     const std::string& inType = "text/xml; charset=utf-8", bool inAction = true)
    {
        const std::string file = fTemp.Path() + "/body.xml";
        apptest::WriteFile(file, inBody);
        std::vector<std::string> args = {
            "-s", "-i", "-X", "POST", "-H", "Content-Type: " + inType, "--data-binary", "@" + file};
        if (inAction) {
            args.push_back("-H");
            args.push_back("SOAPAction: \"WebServices#x\"");
        }
        args.push_back(URL(inPath));
        return nettest::Curl(args).fOut;
    }
    static std::string Body(const std::string& inOut)
    {
        const size_t at = inOut.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : inOut.substr(at + 4);
    }
    // xmllint's verdict on a document: empty when well formed.
    std::string Lint(const std::string& inXML)
    {
        const std::string file = fTemp.Path() + "/lint.xml";
        apptest::WriteFile(file, inXML);
        auto r = nettest::Run({"xmllint", "--noout", file});
        return r.fExit == 0 ? std::string() : "xmllint: " + r.fErr + "\n" + inXML;
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

}   // namespace

TEST_F(SOAPServerRun, ZeepCallsThePublishedMethodsThroughTheDocumentWSDL)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    for (const char* path : {"/8zwsdl", "/8zwsdl/doc", "/8ZWSDL/DOC/"}) {
        const std::string out = nettest::Curl({"-s", "-i", URL(path)}).fOut;
        EXPECT_EQ(nettest::StatusOf(out), 200) << path << out;
        EXPECT_EQ(Lint(Body(out)), "") << path;
        EXPECT_NE(out.find("AddNumsRequest"), std::string::npos) << path;
        EXPECT_EQ(out.find("Unlisted"), std::string::npos) << "not published in the WSDL";
        // The service is named by the web services settings (here their default).
        EXPECT_NE(out.find("<service name=\"A_WebService\">"), std::string::npos) << path << out;
        EXPECT_NE(out.find("targetNamespace=\"http://www.kestrune.example/namespace/default\""), std::string::npos);
    }
    const std::string script = fTemp.Path() + "/client.py";
    apptest::WriteFile(script, "import sys, zeep\n"
                               "client = zeep.Client(sys.argv[1])\n"
                               "print(client.service.AddNums(EightZ_arg1=40, EightZ_arg2=2))\n"
                               "r = client.service.JoinTexts(aWords={'item': ['ab', 'c<d', '\\u00e9']})\n"
                               "print(r.decode('utf-8'))\n");
    auto r = nettest::Run({"/usr/bin/python3", script, URL("/8zwsdl/doc")});
    EXPECT_EQ(r.fExit, 0) << r.fOut << r.fErr;
    EXPECT_EQ(r.fOut, "42\nabc<d\xc3\xa9\n") << r.fErr;
}

// zeep sees a language error of a published method as the fault of the
// error's own text, non-Latin texts of a text array arrive whole, and an
// input array the method declares keeps the items zeep sent.
TEST_F(SOAPServerRun, ZeepGetsTheLanguageErrorsOfAMethodAndUnicodeArrayTexts)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string script = fTemp.Path() + "/faults.py";
    apptest::WriteFile(script, "import sys, zeep\n"
                               "client = zeep.Client(sys.argv[1])\n"
                               "for name in ['Asserts', 'OutOfRange', 'BadJSON']:\n"
                               "    try:\n"
                               "        getattr(client.service, name)(EightZ_arg1=5)\n"
                               "        print(name + ': no fault')\n"
                               "    except zeep.exceptions.Fault as fault:\n"
                               "        print(name + ': ' + fault.message)\n"
                               "words = ['\u4e2d\u6587\U0001F600\u00e9', '\u0391\u03b8\u03ae\u03bd\u03b1', "
                               "'\u041c\u043e\u0441\u043a\u0432\u0430']\n"
                               "sys.stdout.buffer.write((client.service.EchoWords(aWords={'item': words}) + '\\n')"
                               ".encode('utf-8'))\n"
                               "for n in range(2):\n"
                               "    print(client.service.DeclaredWords(aWords={'item': ['a', 'b' * (n + 1)]}))\n");
    auto r = nettest::Run({"/usr/bin/python3", script, URL("/8zwsdl/doc")});
    EXPECT_EQ(r.fExit, 0) << r.fOut << r.fErr;
    std::vector<std::string> lines;
    std::istringstream out(r.fOut);
    for (std::string line; std::getline(out, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << r.fOut << r.fErr;
    // Each fault is the error's own text (an assertion's, an index out of
    // range, a JSON syntax error), never a bare number or the generic one.
    const char* texts[] = {"Asserts: The assertion failed (boom assertion)", "OutOfRange: The index is out of range",
                           "BadJSON: JSON syntax error"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].rfind(texts[i], 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find("Error "), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].find("A problem occurred"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[3], "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\xC3\xA9|\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1|"
                        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0|");
    // An input array declared by the method holds the client's items, at
    // every call of the pooled process; declared again later it is emptied.
    EXPECT_EQ(lines[4], "a|b|0");
    EXPECT_EQ(lines[5], "a|bb|0");
}

// A date result reaches zeep as a date, and an empty one as None (nil),
// never as "0000-00-00", which no xsd:date reader takes.
TEST_F(SOAPServerRun, ZeepReadsDatesAndEmptyDates)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string script = fTemp.Path() + "/dates.py";
    apptest::WriteFile(script, "import sys, zeep\n"
                               "client = zeep.Client(sys.argv[1])\n"
                               "for n in [7, 0]:\n"
                               "    print(repr(client.service.DayOf(EightZ_arg1=n)))\n");
    auto r = nettest::Run({"/usr/bin/python3", script, URL("/8zwsdl/doc")});
    EXPECT_EQ(r.fExit, 0) << r.fOut << r.fErr;
    EXPECT_EQ(r.fOut, "datetime.date(2024, 3, 7)\nNone\n") << r.fErr;
    const std::string out =
        Post("/8zsoap/", Env11("<m:DayOf xmlns:m=\"urn:m\"><a xsi:type=\"xsd:int\">0</a></m:DayOf>"));
    EXPECT_EQ(Lint(Body(out)), "");
    EXPECT_NE(out.find("<EightZ_arg0 xsi:type=\"xsd:date\" xsi:nil=\"true\"/>"), std::string::npos) << out;
    EXPECT_EQ(out.find("0000-00-00"), std::string::npos) << out;
}

// Results typed xsd:int reach zeep as integers: a real rounded, a value out
// of range and a division by zero as the language converts them; a method
// without inputs is called through the document WSDL.
TEST_F(SOAPServerRun, ZeepReadsIntegerResultsAndCallsAMethodWithoutInputs)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string script = fTemp.Path() + "/typed.py";
    apptest::WriteFile(script, "import sys, zeep\n"
                               "client = zeep.Client(sys.argv[1])\n"
                               "for name in ['Rounded', 'TooBig', 'ByZero', 'NoInputs']:\n"
                               "    r = getattr(client.service, name)()\n"
                               "    print(name, type(r).__name__, r)\n");
    auto r = nettest::Run({"/usr/bin/python3", script, URL("/8zwsdl/doc")});
    EXPECT_EQ(r.fExit, 0) << r.fOut << r.fErr;
    // 10^12 and 1/0 as a longint takes them: their low 32 bits, 0.
    EXPECT_EQ(r.fOut, "Rounded int 3\nTooBig int -727379968\nByZero int 0\nNoInputs int 7\n") << r.fErr;
    // The RPC answer types the same result as it holds it.
    const std::string out = Post("/8zsoap/", Env11("<m:Rounded xmlns:m=\"urn:m\"/>"));
    EXPECT_NE(out.find("<EightZ_arg0 xsi:type=\"xsd:int\">3</EightZ_arg0>"), std::string::npos) << out;
}

TEST_F(SOAPServerRun, RPCCallsAnswerEnvelopesAndFaults)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    std::string out = Post("/8zsoap/", Env11("<m:AddNums xmlns:m=\"urn:x&amp;y\"><a xsi:type=\"xsd:int\">2</a>"
                                             "<b xsi:type=\"xsd:int\">3</b></m:AddNums>"));
    EXPECT_EQ(nettest::StatusOf(out), 200) << out;
    EXPECT_EQ(Lint(Body(out)), "");
    EXPECT_NE(out.find("<ns1:AddNumsResponse xmlns:ns1=\"urn:x&amp;y\">\n\t<EightZ_arg0 xsi:type=\"xsd:int\">5"
                       "</EightZ_arg0>\n"),
              std::string::npos)
        << out;

    struct Case {
        const char* fName;
        std::string fPath, fBody;
        std::string fExpected;
    } cases[] = {
        {"empty body", "/8zsoap/", "", "<faultstring>No XML was provided.</faultstring>"},
        {"unpublished", "/8zsoap/", Env11("<m:Nothing xmlns:m=\"urn:m\"/>"),
         "<faultstring>No such function is published on this server.</faultstring>"},
        {"doctype", "/8zsoap/",
         "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + Env11("<m:AddNums xmlns:m=\"urn:m\"><a>&a;</a></m:AddNums>"),
         "<faultcode>SOAP-ENV:Client</faultcode>"},
        {"broken", "/8zsoap/", Env11("<m:AddNums xmlns:m=\"urn:m\"><a>1</b></m:AddNums>"),
         "error at line 2, column 285: expected end of tag &apos;a&apos;"},
        {"structure", "/8zsoap/",
         Env11("<m:AddNums xmlns:m=\"urn:m\"><a SOAP-ENC:arrayType=\"xsd:int[1]\"><i><s>1</s></i></a></m:AddNums>"),
         "Struct and bidimensionnals Arrays are not supported in this version."},
    };
    for (const Case& c : cases) {
        out = Post(c.fPath, c.fBody);
        EXPECT_EQ(nettest::StatusOf(out), 500) << c.fName << out;
        EXPECT_NE(out.find(c.fExpected), std::string::npos) << c.fName << out;
        EXPECT_EQ(Lint(Body(out)), "") << c.fName;
    }

    // SOAP 1.2: the fault in the 1.2 form; without SOAPAction, the content
    // type's action parameter also asks for it.
    const std::string v12 = "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                            "<m:Nothing xmlns:m=\"urn:m\"/></env:Body></env:Envelope>";
    out = Post("/8zsoap/", v12, "application/soap+xml; charset=utf-8; action=\"x\"", false);
    EXPECT_EQ(nettest::StatusOf(out), 500) << out;
    EXPECT_NE(out.find("<SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>"), std::string::npos) << out;
    EXPECT_NE(out.find("Content-Type: application/soap+xml"), std::string::npos) << out;
    EXPECT_EQ(Lint(Body(out)), "");
}

// A SOAP process serving a call shows its URL followed by the SOAPAction
// header without its quotes in the process list.
TEST_F(SOAPServerRun, TheProcessListShowsTheURLAndActionOfASOAPCall)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string out = Post("/8zsoap", Env11("<m:Serving xmlns:m=\"urn:m\"/>"));
    EXPECT_EQ(nettest::StatusOf(out), 200) << out;
    EXPECT_NE(out.find("/8zsoap/WebServices#x;"), std::string::npos) << out;
}

// Sixteen clients, each sending eight calls at once, served by SOAP processes
// taken again from the pool: every call is answered with its own client's
// sum, none refused as too busy or given another call's values.
TEST_F(SOAPServerRun, ConcurrentCallsAreAllAnsweredWithTheirOwnResults)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    constexpr int kClients = 16, kCalls = 8;
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([this, client, &failures] {
            const std::string file = fTemp.Path() + "/body" + std::to_string(client) + ".xml";
            apptest::WriteFile(file,
                               Env11("<m:AddNums xmlns:m=\"urn:m\"><a xsi:type=\"xsd:int\">" +
                                     std::to_string(client * 1000) + "</a><b xsi:type=\"xsd:int\">7</b></m:AddNums>"));
            std::vector<std::string> args = {"-s",
                                             "--parallel",
                                             "--parallel-immediate",
                                             "--parallel-max",
                                             std::to_string(kCalls),
                                             "-H",
                                             "Content-Type: text/xml; charset=utf-8",
                                             "-H",
                                             "SOAPAction: \"WebServices#AddNums\"",
                                             "--data-binary",
                                             "@" + file};
            for (int call = 0; call < kCalls; ++call)
                args.push_back(URL("/8zsoap/"));
            const std::string out = nettest::Curl(args).fOut;
            const std::string expected = "<EightZ_arg0 xsi:type=\"xsd:int\">" + std::to_string(client * 1000 + 7) + "<";
            int answered = 0;
            for (size_t at = out.find(expected); at != std::string::npos; at = out.find(expected, at + 1))
                ++answered;
            if (answered != kCalls)
                failures[client] =
                    std::to_string(answered) + " right answers of " + std::to_string(kCalls) + "\n" + out;
        });
    for (std::thread& t : clients)
        t.join();
    for (int client = 0; client < kClients; ++client)
        EXPECT_EQ(failures[client].substr(0, 2000), "") << "client " << client;
}

TEST_F(SOAPServerRun, PublishedMethodsReadTheirCallAndAnswerWithAFault)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    std::string out = Post("/8zsoap/", Env11("<m:Info xmlns:m=\"urn:m\"/>"));
    EXPECT_EQ(nettest::StatusOf(out), 200) << out;
    EXPECT_NE(out.find("Info|WebServices|&quot;WebServices#x&quot;|True"), std::string::npos) << out;
    EXPECT_EQ(Lint(Body(out)), "");

    // Fault code 1 is the client's fault, in the form of the request's version.
    out = Post("/8zsoap/", Env11("<m:Refuse xmlns:m=\"urn:m\"/>"));
    EXPECT_EQ(nettest::StatusOf(out), 500) << out;
    EXPECT_NE(out.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos) << out;
    EXPECT_NE(out.find("<faultstring>bad &lt;input&gt;</faultstring>"), std::string::npos) << out;
    EXPECT_EQ(Lint(Body(out)), "");
    const std::string v12 = "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                            "<m:Refuse xmlns:m=\"urn:m\"/></env:Body></env:Envelope>";
    out = Post("/8zsoap/", v12, "application/soap+xml; charset=utf-8; action=\"x\"", false);
    EXPECT_NE(out.find("<SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>"), std::string::npos) << out;
    // The reason in the text element SOAP 1.2 requires (which its peers
    // read), escaped.
    EXPECT_NE(out.find("<SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">bad &lt;input&gt;</SOAP-ENV:Text>"
                       "</SOAP-ENV:Reason>"),
              std::string::npos)
        << out;
    EXPECT_EQ(Lint(Body(out)), "");
    // A fault code given as text is used as it stands.
    out = Post("/8zsoap/", Env11("<m:RefuseWith xmlns:m=\"urn:m\"/>"));
    EXPECT_NE(out.find("<faultcode>m:Own</faultcode>"), std::string::npos) << out;

    // Outside a SOAP call the commands do nothing.
    auto web = nettest::Curl({"-s", "-i", URL("/8zaction/OutsideSOAP")});
    EXPECT_EQ(nettest::StatusOf(web.fOut), 200) << web.fOut;
    EXPECT_EQ(Body(web.fOut), "False");
}
