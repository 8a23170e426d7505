// bench-libs: soap coreruntime interpreter language values database opening methods platform_xml platform_mac platform_core platform_ipc toolbox GTest::gtest PkgConfig::XERCES
// DOM speed on a 10 MB record-style file: the parse command (719) against
// xmllint --noout --timing and a raw Xerces DOM parse, and a walk over every
// record with the first/next element commands (723/724) against a raw
// Xerces walk, all in one run, with the interpreter's own loop as a third
// anchor of the walk and the Xerces scan without a DOM as a third anchor of
// the parse. Targets: parse at least half the speed of libxml2; walk at most
// 3 times the raw walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "BenchXMLRecords.h"
#include "platform/xml/VXMLDom.h"
#include "soap/VXMLMgr.h"

namespace {

using bench_xml::RecordFile;
using bench_xml::Records;

struct ParserRelease {
    void operator()(ovak::xc::DOMLSParser* p) const { p->release(); }
};

void BM_Anchor_XmllintParse(benchmark::State& state)
{
    const std::string command = "xmllint --noout --timing '" + RecordFile() + "' 2>/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}
BENCHMARK(BM_Anchor_XmllintParse)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Anchor_RawXercesParse(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<ovak::xc::DOMLSParser, ParserRelease> parser(ovak::XMLCreateLSParser(false));
        benchmark::DoNotOptimize(parser->parseURI(RecordFile().c_str()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}
BENCHMARK(BM_Anchor_RawXercesParse)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Xerces scan of the same file with no DOM built (a SAX2 reader of the
// layer with an empty handler): what of the raw parse is the scanner, and
// what is the building of the nodes.
void BM_Anchor_RawXercesScanOnly(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<ovak::xc::SAX2XMLReader> reader(ovak::XMLCreateSAX2Reader());
        ovak::xc::DefaultHandler handler;
        reader->setContentHandler(&handler);
        reader->setErrorHandler(&handler);
        reader->parse(RecordFile().c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}
BENCHMARK(BM_Anchor_RawXercesScanOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseCommand(benchmark::State& state)
{
    ovak::InstallXMLCommands();
    interp_test::Harness h;
    h.AddMethod("parse", "vRef:=Parse xml document(\"" + RecordFile() + "\")\nClose xml(vRef)");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("parse"), 0, &r));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(RecordFile())));
}
BENCHMARK(BM_ParseCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Anchor_RawXercesWalk(benchmark::State& state)
{
    std::unique_ptr<ovak::xc::DOMLSParser, ParserRelease> parser(ovak::XMLCreateLSParser(false));
    ovak::xc::DOMDocument* doc = parser->parseURI(RecordFile().c_str());
    for (auto _ : state) {
        int64_t count = 0;
        for (ovak::xc::DOMNode* n = doc->getDocumentElement()->getFirstChild(); n != nullptr; n = n->getNextSibling())
            if (n->getNodeType() == ovak::xc::DOMNode::ELEMENT_NODE)
                ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Anchor_RawXercesWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkCommands(benchmark::State& state)
{
    ovak::InstallXMLCommands();
    interp_test::Harness h;
    if (h.Run("vRoot:=Parse xml document(\"" + RecordFile() + "\")") != 0)
        state.SkipWithError("the file did not parse");
    h.AddMethod("walk", "vE:=Get first xml element(vRoot)\nFor (vI;2;" + std::to_string(Records()) +
                            ")\nvE:=Get next xml element(vE)\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("walk"), 0, &r));
    }
}
BENCHMARK(BM_WalkCommands)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same loop calling a cheap command of the language (the length of a text)
// instead of the XML command: what the interpreter itself costs of the walk.
void BM_Anchor_InterpreterCommandLoop(benchmark::State& state)
{
    interp_test::Harness h;
    if (h.Run("vE:=\"" + std::string(32, '0') + "\"") != 0)
        state.SkipWithError("the loop did not start");
    h.AddMethod("loop", "For (vI;2;" + std::to_string(Records()) + ")\nvN:=Length of a text(vE)\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("loop"), 0, &r));
    }
}
BENCHMARK(BM_Anchor_InterpreterCommandLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// A size of the process from /proc in KB ("VmRSS:" now, "VmHWM:" its peak),
// 0 when unknown.
int64_t ProcessKB(const char* inField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(inField, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(inField));
    return 0;
}

// One 100 KB internal entity referenced 9,000 times (900 MB expanded, under
// the count of expansions): the parse command refuses it at the size limit.
// Counters: the resident growth after the refused parses and the growth of
// the process's peak during them (target: both under 100 MB; run it alone,
// the peak is the process's), and the parse's own time.
void BM_EntityDocumentRefused(benchmark::State& state)
{
    ovak::InstallXMLCommands();
    const std::string path = (std::filesystem::temp_directory_path() / "ovak_bench_entities.xml").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e '" << std::string(100 * 1024, 'x') << "'>]><a>";
        for (int i = 0; i < 9000; ++i)
            out << "&e;";
        out << "</a>";
    }
    interp_test::Harness h;
    h.AddMethod("parse", "vRef:=Parse xml document(\"" + path + "\")");
    const int64_t before = ProcessKB("VmRSS:");
    const int64_t peakBefore = ProcessKB("VmHWM:");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("parse"), 0, &r));
    }
    state.counters["resident_growth_MB"] = double(ProcessKB("VmRSS:") - before) / 1024.0;
    state.counters["peak_growth_MB"] = double(ProcessKB("VmHWM:") - peakBefore) / 1024.0;
    std::filesystem::remove(path);
}
BENCHMARK(BM_EntityDocumentRefused)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
