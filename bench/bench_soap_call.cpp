// bench-libs: soap pthread
// SOAP calls served by the built application: wrk POSTs a 2 KB envelope
// with three arguments to "/8zsoap/", against the same work through an
// action URL ("/8zaction/", with a session cookie) in the same run. A second
// case times the parse and dispatch of the envelope in this process: the
// SAX2 pass, the method's prototype and the binding of its arguments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/xml/VXMLDom.h"
#include "soap/VProcInfoManager.h"
#include "soap/VSOAPClient.h"
#include "soap/VSOAPContext.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"
#include "values/VHandleAdapters.h"

namespace fs = std::filesystem;

namespace {

// Three arguments of about 600 characters each: a 2 KB envelope.
std::string Envelope()
{
    const std::string text(600, 'x');
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<SOAP-ENV:Body><m:Echo3 xmlns:m=\"urn:bench\">"
           "<a xsi:type=\"xsd:string\">" +
           text + "</a><b xsi:type=\"xsd:string\">" + text + "</b><c xsi:type=\"xsd:string\">" + text +
           "</c></m:Echo3></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

const char kMethod[] = "Declare text($1)\nDeclare text($2)\nDeclare text($3)\nDeclare text($0)\n$0:=$1+$2+$3\n";

class Application {
public:
    Application()
    {
        const fs::path exe = fs::read_symlink("/proc/self/exe");
        fPort = nettest::PickFreePort();
        const std::string bundle = webtest::MakeSampleWebBundle(
            (exe.parent_path().parent_path() / "samples/Sample").string(), fTemp.Path(), fPort, "",
            "<>stop:=False\nWhile (Not(<>stop))\n\tDelay process(Current process number; 2)\nEnd while\n",
            {{"Methods/Stop", "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n"},
             {"Methods/Echo3",
              std::string("//%attributes = {\"publishedSoap\":true,\"publishedWsdl\":true}\n") + kMethod},
             // The same work for the action URL: its $1 carries the three texts.
             {"Methods/EchoAction", "//%attributes = {\"publishedWeb\":true}\n$t:=$1+$1+$1\nSend html text($t)\n"}});
        if (bundle.empty())
            return;
        const std::string home = fTemp.Path() + "/home";
        fs::create_directories(home);
        fRun = std::thread([bundle, home] {
            (void)apptest::Run(bundle + "/bin/Sample", {"--headless", "--create-data"}, home, 600000);
        });
        for (int i = 0; i < 600 && !fReady; ++i) {
            fReady =
                nettest::Curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", URL("/8zaction/EchoAction/x")}).fOut ==
                "200";
            if (!fReady)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        fScript = fTemp.Path() + "/post.lua";
        std::string body = Envelope();
        std::string escaped;
        for (char c : body)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        apptest::WriteFile(fScript, "wrk.method = \"POST\"\nwrk.body = \"" + escaped +
                                        "\"\nwrk.headers[\"Content-Type\"] = \"text/xml; charset=utf-8\"\n"
                                        "wrk.headers[\"SOAPAction\"] = \"WebServices#Echo3\"\n");
    }
    ~Application()
    {
        if (fRun.joinable()) {
            (void)nettest::Curl({"-s", URL("/8zaction/Stop")});
            fRun.join();
        }
    }
    bool Ready() const { return fReady; }
    const std::string& Script() const { return fScript; }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }

private:
    apptest::TempDir fTemp;
    int fPort = 0;
    bool fReady = false;
    std::string fScript;
    std::thread fRun;
};

Application* SharedApplication()
{
    static Application* application = new Application();
    static const int stopAtExit = std::atexit([] { delete application; });
    (void)stopAtExit;
    return application;
}

double Wrk(const std::string& inArguments)
{
    const std::string command = "wrk -t2 -c16 -d3s " + inArguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe)
        return 0;
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
        out += line;
    // Faults and error pages would be timed as answers: a run with any is
    // not counted.
    if (out.find("Non-2xx or 3xx responses") != std::string::npos) {
        std::fprintf(stderr, "%s\n", out.c_str());
        return -1;
    }
    const size_t at = out.find("Requests/sec:");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 13);
}

void Report(benchmark::State& ioState, const std::string& inArguments)
{
    for (auto _ : ioState) {
        const double perSecond = Wrk(inArguments);
        if (perSecond < 0) {
            ioState.SkipWithError("some answers were not 200 OK");
            return;
        }
        if (perSecond == 0) {
            ioState.SkipWithError("wrk did not run (is it installed?)");
            return;
        }
        ioState.SetIterationTime(1.0 / perSecond);
        ioState.counters["requests_per_s"] = perSecond;
    }
}

void BM_SOAPCall_2KBEnvelope(benchmark::State& ioState)
{
    Application* application = SharedApplication();
    if (!application->Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    Report(ioState, "-s '" + application->Script() + "' '" + application->URL("/8zsoap/") + "'");
}

void BM_Anchor_ActionURL_OneSession(benchmark::State& ioState)
{
    Application* application = SharedApplication();
    if (!application->Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    const std::string text(600, 'x');
    const std::string url = application->URL("/8zaction/EchoAction/" + text);
    const std::string out = nettest::Curl({"-s", "-i", url}).fOut;
    const size_t at = out.find("8ZSID=");
    if (at == std::string::npos) {
        ioState.SkipWithError("no session cookie");
        return;
    }
    Report(ioState, "-H 'Cookie: " + out.substr(at, out.find(';', at) - at) + "' '" + url + "'");
}

// Parse and dispatch of the envelope: the SAX2 pass, the prototype found by
// the call's name and the three arguments converted into cells.
void BM_ParseAndDispatch_2KBEnvelope(benchmark::State& ioState)
{
    const std::string body = Envelope();
    std::unique_ptr<ovak::xc::SAX2XMLReader> reader(ovak::XMLCreateSAX2Reader());
    ovak::VProcInfoManager manager(nullptr);
    ovak::VRefPtr<ovak::VProcInfoCell> cell = ovak::AdoptRef(new ovak::VProcInfoCell(1, nullptr));
    cell->fName = ovak::VString("Echo3");
    for (int16_t n = 0; n <= 3; ++n) {
        ovak::VProcInfoArgument* a = cell->CreateArg();
        a->fID = n;
        a->fKind = n == 0 ? 1 : 0;
        a->fType = CV_StrUnicode;
    }
    manager.AddPrototype(cell.Get());
    for (auto _ : ioState) {
        ovak::VSOAPContext* context = ovak::SOAP_ParseXMLIntoContext(body.data(), body.size(), reader.get());
        ovak::VRefPtr<ovak::VProcInfoCell> found = ovak::AdoptRef(manager.findPrototype(nullptr, 1));
        for (int32_t i = 0; i < context->fArgCount; ++i) {
            champvar_template<256> value;
            BuildEmptyCV(CV_StrUnicode, 0, &value);
            ovak::VString text;
            if (context->getArg(i)->fValue != nullptr)
                context->getArg(i)->fValue->GetString(text);
            ovak::VSOAPClient::TextToCv(nullptr, text, value);
            DisposeCV(&value);
        }
        benchmark::DoNotOptimize(found.Get());
        context->Release();
    }
}

}   // namespace

BENCHMARK(BM_SOAPCall_2KBEnvelope)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_ActionURL_OneSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndDispatch_2KBEnvelope)->Unit(benchmark::kMicrosecond);
