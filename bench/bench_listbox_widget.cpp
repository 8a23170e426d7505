// bench-libs: formeditor forms listbox pictures designlists methods opening database prefs project interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// The list box of the form editor: a list box of 200 columns (600 column,
// header and footer parts) read from its JSON text into the editor and
// written back to text, and the same list box taking 200 more columns one
// at a time (each with its undo step) before it is written, against the
// anchors: the same JSON texts parsed by the JSON importer and written by
// the JSON writer alone, measured in the same run. The goal is at most 20
// times the anchor.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

std::string BenchListBoxText(int inColumns)
{
    std::string columns;
    for (int i = 1; i <= inColumns; ++i) {
        const std::string n = std::to_string(i);
        if (!columns.empty())
            columns += ",";
        columns += R"({"name":"Column)" + n + R"(","width":)" + std::to_string(60 + i % 40) +
                   R"(,"dataSource":"Form.values)" + n + R"(","header":{"name":"Header)" + n + R"(","text":"Title )" +
                   n + R"("},"footer":{"name":"Footer)" + n + R"(","dataSource":"Form.total)" + n + R"("}})";
    }
    return R"({"type":"listbox","left":10,"top":10,"width":600,"height":300,"listboxType":"array",)"
           R"("showHeaders":true,"showFooters":true,"rowHeight":"20px","columns":[)" +
           columns + "]}";
}

const std::string& Text200()
{
    static const std::string sText = BenchListBoxText(200);
    return sText;
}

const std::string& Text400()
{
    static const std::string sText = BenchListBoxText(400);
    return sText;
}

// The list box read into a document, or null.
VJsonWidgetListBox* ReadListBox(VJSONLayoutDocument& ioDocument, const std::string& inText)
{
    VJSONValue json;
    if (VJSONImporter::ParseUTF8(inText.data(), inText.size(), json) != VE_OK)
        return nullptr;
    VJsonLayoutObject* object = nullptr;
    if (!VJsonLayoutObject::CreateFromJSON(VString("List"), json, &ioDocument, object))
        return nullptr;
    ioDocument.AddObject(object);
    return dynamic_cast<VJsonWidgetListBox*>(object);
}

bool WriteText(const VJSONValue& inValue, VString& outText)
{
    VJSONWriter writer(kJSONWriter_EscapeControls);
    return writer.StringifyValue(inValue, outText) == VE_OK;
}

void BM_ListBoxWidget_ReadWrite200(benchmark::State& state)
{
    for (auto _ : state) {
        VJSONLayoutDocument document(nullptr, VFilePath(VString("/nowhere/Bench/form.8ZForm")));
        VJsonWidgetListBox* box = ReadListBox(document, Text200());
        VString text;
        if (box == nullptr || box->CountColumns() != 200 || !WriteText(box->GetJson(), text)) {
            state.SkipWithError("the list box did not read or write");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
    state.counters["parts"] = 600;
}

void BM_Anchor_ImporterWriter200(benchmark::State& state)
{
    for (auto _ : state) {
        VJSONValue json;
        VString text;
        if (VJSONImporter::ParseUTF8(Text200().data(), Text200().size(), json) != VE_OK || !WriteText(json, text)) {
            state.SkipWithError("the JSON did not parse or write");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
}

// 200 columns appended one at a time, each its own undo step, then the
// list box of 400 columns written.
void BM_ListBoxWidget_Append200(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document =
            std::make_unique<VJSONLayoutDocument>(nullptr, VFilePath(VString("/nowhere/Bench/form.8ZForm")));
        VJsonWidgetListBox* box = ReadListBox(*document, Text200());
        state.ResumeTiming();
        if (box == nullptr) {
            state.SkipWithError("the list box did not read");
            return;
        }
        for (int i = 0; i < 200; ++i)
            box->AppendColumns(true);
        VString text;
        if (box->CountColumns() != 400 || !WriteText(box->GetJson(), text)) {
            state.SkipWithError("the columns were not appended");
            return;
        }
        benchmark::DoNotOptimize(text);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

void BM_Anchor_ImporterWriter400(benchmark::State& state)
{
    for (auto _ : state) {
        VJSONValue json;
        VString text;
        if (VJSONImporter::ParseUTF8(Text400().data(), Text400().size(), json) != VE_OK || !WriteText(json, text)) {
            state.SkipWithError("the JSON did not parse or write");
            return;
        }
        benchmark::DoNotOptimize(text);
    }
}

}   // namespace

BENCHMARK(BM_ListBoxWidget_ReadWrite200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_ImporterWriter200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxWidget_Append200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Anchor_ImporterWriter400)->Unit(benchmark::kMillisecond);
