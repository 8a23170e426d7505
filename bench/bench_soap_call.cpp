// bench-libs: soap pthread
// SOAP calls served by the built application: wrk POSTs a 2 KB envelope
// with three arguments to "/8zsoap/", against the same work through an
// action URL ("/8zaction/", with a session cookie) in the same run. A second
// case times the parse and dispatch of the envelope in this process: the
// SAX2 pass, the method's prototype and the binding of its arguments.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/SampleWebApplication.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VProcInfoManager.h"
#include "soap/detail/VSOAPClient.h"
#include "soap/detail/VSOAPContext.h"
#include "values/VHandleAdapters.h"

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

// The application with the published method and the same work behind an
// action URL (its $1 carries the three texts), and wrk's script that POSTs
// the envelope.
struct SOAPApplication {
    SOAPApplication()
        : fApplication(
              {{"Methods/Echo3",
                std::string("//%attributes = {\"publishedSoap\":true,\"publishedWsdl\":true}\n") + kMethod},
               {"Methods/EchoAction", "//%attributes = {\"publishedWeb\":true}\n$t:=$1+$1+$1\nSend html text($t)\n"}},
              "/8zaction/EchoAction/x")
    {
        fScript = fApplication.TempPath() + "/post.lua";
        std::string escaped;
        for (char c : Envelope())
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        apptest::WriteFile(fScript, "wrk.method = \"POST\"\nwrk.body = \"" + escaped +
                                        "\"\nwrk.headers[\"Content-Type\"] = \"text/xml; charset=utf-8\"\n"
                                        "wrk.headers[\"SOAPAction\"] = \"WebServices#Echo3\"\n");
    }
    benchweb::SampleWebApplication fApplication;
    std::string fScript;
};

SOAPApplication* SharedApplication()
{
    static auto* application = new SOAPApplication();   // stopped at exit below
    static const int stopAtExit = std::atexit([] { delete application; });
    (void)stopAtExit;
    return application;
}

void BM_SOAPCall_2KBEnvelope(benchmark::State& ioState)
{
    SOAPApplication* application = SharedApplication();
    if (!application->fApplication.Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    // Faults would be timed as answers: a run with any is not counted.
    benchweb::ReportWrk(ioState,
                        "-s '" + application->fScript + "' '" + application->fApplication.URL("/8zsoap/") + "'", true);
}

void BM_Anchor_ActionURL_OneSession(benchmark::State& ioState)
{
    SOAPApplication* application = SharedApplication();
    if (!application->fApplication.Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    const std::string url = application->fApplication.URL("/8zaction/EchoAction/" + std::string(600, 'x'));
    const std::string cookie = benchweb::SessionCookie(url);
    if (cookie.empty()) {
        ioState.SkipWithError("no session cookie");
        return;
    }
    benchweb::ReportWrk(ioState, "-H 'Cookie: " + cookie + "' '" + url + "'", true);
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
