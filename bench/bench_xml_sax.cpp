// bench-libs: soap coreruntime interpreter language values database opening methods platform_xml platform_mac platform_core platform_ipc toolbox GTest::gtest PkgConfig::XERCES
// SAX reading speed on the record-style file of the DOM benchmark:
// every event read with the SAX commands (860, then 876/877 for elements
// and text) against the raw progressive Xerces SAX parser stepping through
// the same file with an empty handler, in one run. Target: the commands at
// most 3 times the raw parser. Two more figures of the same run: the raw
// parser copying what the method reads, and the method's loop alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchXMLRecords.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"

namespace {

using bench_xml::RecordFile;

// The file stepped through by the progressive parser, a new parser and
// handler for each iteration.
template <class Handler>
void RunRawProgressiveSAX(benchmark::State& state)
{
    namespace xc = ovak::xc;
    int64_t steps = 0;
    for (auto _ : state) {
        std::unique_ptr<xc::SAXParser> parser(ovak::XMLCreateProgressiveSAXParser(false));
        Handler handler;
        parser->setDocumentHandler(&handler);
        parser->setErrorHandler(&handler);
        xc::XMLPScanToken token;
        bool more = parser->parseFirst(RecordFile().c_str(), token);
        while (more) {
            ++steps;
            more = parser->parseNext(token);
        }
        parser->parseReset(token);
        benchmark::DoNotOptimize(&handler);
    }
    benchmark::DoNotOptimize(steps);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}

void BM_Anchor_RawProgressiveSAX(benchmark::State& state) { RunRawProgressiveSAX<ovak::xc::HandlerBase>(state); }
BENCHMARK(BM_Anchor_RawProgressiveSAX)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the reading method does beyond the empty handler above, at its
// cheapest: each element name, attribute name and value, and text copied
// once into strings that keep their buffers from event to event. Not the
// target's anchor; it shows how much of the read the copies themselves are.
class CopyingHandler : public ovak::xc::HandlerBase {
public:
    void startElement(const XMLCh* const inName, ovak::xc::AttributeList& inAttributes) override
    {
        fName.assign(inName);
        const XMLSize_t count = inAttributes.getLength();
        if (fNames.size() != count) {
            fNames.resize(count);
            fValues.resize(count);
        }
        for (XMLSize_t i = 0; i < count; ++i) {
            fNames[i].assign(inAttributes.getName(i));
            fValues[i].assign(inAttributes.getValue(i));
        }
    }
    void endElement(const XMLCh* const inName) override { fName.assign(inName); }
    void characters(const XMLCh* const inChars, const XMLSize_t inLength) override { fText.assign(inChars, inLength); }

    std::u16string fName;
    std::u16string fText;
    std::vector<std::u16string> fNames;
    std::vector<std::u16string> fValues;
};

void BM_Anchor_RawProgressiveSAXCopying(benchmark::State& state) { RunRawProgressiveSAX<CopyingHandler>(state); }
BENCHMARK(BM_Anchor_RawProgressiveSAXCopying)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaxCommandsRead(benchmark::State& state)
{
    ovak::InstallXMLCommands();
    interp_test::Harness h;
    h.AddMethod("read", "vDoc:=Open document file(\"" + RecordFile() +
                            "\")\nvCount:=0\nRepeat\nvK:=Next xml event(vDoc)\nCase of\n: (vK=4)\n"
                            "Read xml element(vDoc;vName;vPrefix;aNames;aValues)\n: (vK=6)\n"
                            "Read xml characters(vDoc;vText)\nEnd case\nvCount:=vCount+1\nUntil (vK=9)\n"
                            "Close document file(vDoc)");
    if (h.Run("Declare text array(aNames;0)\nDeclare text array(aValues;0)") != 0)
        state.SkipWithError("the arrays could not be declared");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("read"), 0, &r));
    }
    state.counters["events"] = h.Real("vCount");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}
BENCHMARK(BM_SaxCommandsRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The loop of the reading method, as many turns as the file has events, with
// the length of a text in place of each SAX command: what the interpreter
// itself costs of the read, the floor under the commands' figure.
void BM_Anchor_InterpreterEventLoop(benchmark::State& state)
{
    interp_test::Harness h;
    if (h.Run("vE:=\"1234\"") != 0)
        state.SkipWithError("the loop did not start");
    const int64_t events = int64_t(bench_xml::Records()) * bench_xml::kEventsPerRecord;
    h.AddMethod("loop", "vCount:=0\nRepeat\nvK:=Length of a text(vE)\nCase of\n: (vK=4)\n"
                        "vN:=Length of a text(vE)\n: (vK=6)\nvN:=Length of a text(vE)\nEnd case\n"
                        "vCount:=vCount+1\nUntil (vCount=" +
                            std::to_string(events) + ")");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("loop"), 0, &r));
    }
    state.counters["events"] = h.Real("vCount");
}
BENCHMARK(BM_Anchor_InterpreterEventLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
