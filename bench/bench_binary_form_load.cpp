// bench-libs: formeditor forms listbox pictures designlists methods opening database interpreter language values platform_graphics platform_gui platform_mac platform_core toolbox
// A stored binary form of 300 objects (150 variables with formulas, 100
// fields, 50 shapes, texts and pictures, two pages, one group) built through the form
// editor's document and opened at run time into its records, against the
// anchor: the JSON importer parsing the text of the equivalent JSON form,
// measured in the same run. The goal is at most 2 times the anchor.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/VIFFLayoutDocument.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"

using namespace ovak;

namespace {

constexpr int kVariables = 150, kFields = 100, kOthers = 50;

Rect BenchBounds(int inIndex)
{
    const int16_t top = int16_t(10 + (inIndex / 10) * 24), left = int16_t(10 + (inIndex % 10) * 60);
    return Rect{top, left, int16_t(top + 20), int16_t(left + 56)};
}

template <class Object>
Object* Named(Object* ioObject, int inIndex, const char* inPrefix)
{
    ioObject->SetBounds(BenchBounds(inIndex));
    ioObject->SetName(VString((std::string(inPrefix) + std::to_string(inIndex)).c_str()));
    return ioObject;
}

std::vector<uint8_t> BenchStoredForm()
{
    VIFFLayoutContent doc;
    doc.SetLastPage(2);
    int index = 0;
    for (int i = 0; i < kVariables; ++i, ++index) {
        auto* v = Named(new VarObject(), index, "var");
        v->fSubType = i % 33;
        v->fVariable = VString(("vTotal" + std::to_string(i) + "*2+1").c_str());
        v->fScriptFlags = 6;
        doc.AppendObject(int16_t(1 + i % 2), v);
    }
    for (int i = 0; i < kFields; ++i, ++index) {
        auto* f = Named(new FieldObject(), index, "field");
        f->fTableNumber = 1;
        f->fFieldNumber = int16_t(1 + i % 20);
        doc.AppendObject(int16_t(1 + i % 2), f);
    }
    // The other objects: a group of two rectangles, then shapes and texts.
    auto* group = Named(new GroupObject(), index++, "group");
    auto* first = Named(new RectObject(), index++, "rect");
    first->SetNextObject(Named(new RectObject(), index++, "rect"));
    group->SetFirst(first);
    doc.AppendObject(1, group);
    for (int i = 3; i < kOthers; ++i, ++index) {
        if (i % 2 == 0) {
            auto* t = Named(new TextObject(), index, "text");
            t->_SetText(VString(("Label " + std::to_string(i)).c_str()));
            doc.AppendObject(int16_t(1 + i % 2), t);
        } else if (i % 5 == 0) {
            // A static picture holding a small PNG.
            auto* p = Named(new ImageObject(), index, "pict");
            static const uint8_t kPNG[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
            VPicture picture;
            if (picture.FromPtr(kPNG, sizeof kPNG, VString("image/png")) != VE_OK || !p->SetPict(picture))
                std::abort();
            doc.AppendObject(int16_t(1 + i % 2), p);
        } else {
            doc.AppendObject(int16_t(1 + i % 2), Named(new OvalObject(), index, "oval"));
        }
    }
    std::vector<uint8_t> bytes;
    if (doc.PackFormat(bytes) != kIFFOkay)
        std::abort();
    return bytes;
}

// The equivalent JSON form: the same objects with their kinds, bounds,
// names, formulas, fields and events, on two pages.
std::string BenchJSONText()
{
    std::string pages[2];
    auto add = [&pages](int inPage, int inIndex, const std::string& inName, const std::string& inRest) {
        const Rect r = BenchBounds(inIndex);
        std::string& page = pages[inPage - 1];
        if (!page.empty())
            page += ",\n";
        page += "\"" + inName + "\": {\"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
                ", \"width\": 56, \"height\": 20, " + inRest + "}";
    };
    int index = 0;
    for (int i = 0; i < kVariables; ++i, ++index)
        add(1 + i % 2, index, "var" + std::to_string(index),
            "\"type\": \"input\", \"dataSource\": \"vTotal" + std::to_string(i) +
                "*2+1\", \"events\": [\"onLoad\", \"onClick\"]");
    for (int i = 0; i < kFields; ++i, ++index)
        add(1 + i % 2, index, "field" + std::to_string(index),
            "\"type\": \"input\", \"dataSource\": \"[Table_1]Field_" + std::to_string(1 + i % 20) + "\"");
    add(1, index, "group" + std::to_string(index), "\"type\": \"rectangle\"");
    ++index;
    for (int i = 1; i < kOthers; ++i, ++index)
        add(1 + i % 2, index,
            (i % 2 == 0   ? "text"
             : i % 5 == 0 ? "pict"
                          : "oval") +
                std::to_string(index),
            i % 2 == 0   ? "\"type\": \"text\", \"text\": \"Label " + std::to_string(i) + "\""
            : i % 5 == 0 ? std::string("\"type\": \"picture\", \"picture\": \"/RESOURCES/pict.png\"")
                         : std::string("\"type\": \"oval\""));
    return "{\"$8z\": {\"version\": \"1\", \"kind\": \"form\"}, \"windowTitle\": \"Bench\", \"width\": 640, "
           "\"height\": 480, \"pages\": [null, {\"objects\": {" +
           pages[0] + "}}, {\"objects\": {" + pages[1] + "}}], \"editor\": {\"groups\": {\"G\": [\"rect" +
           std::to_string(kVariables + kFields + 1) + "\", \"rect" + std::to_string(kVariables + kFields + 2) +
           "\"]}}}";
}

void BM_BinaryForm_LoadForRuntime(benchmark::State& state)
{
    InstallBinaryFormModel();
    static const std::vector<uint8_t> sBytes = BenchStoredForm();
    for (auto _ : state) {
        obj** form = VIFFLayoutDocument::LoadForRuntime(nullptr, nullptr, 1, 0, sBytes.data(), sBytes.size());
        if (form == nullptr) {
            state.SkipWithError("the stored form did not load");
            return;
        }
        VIFFLayoutDocument::DisposeRecords(form);
    }
    state.counters["objects"] = kVariables + kFields + kOthers;
    state.counters["bytes"] = double(sBytes.size());
}

// The anchor: the JSON text of the same form parsed by the importer.
void BM_Anchor_JSONFormParse(benchmark::State& state)
{
    static const std::string sText = BenchJSONText();
    for (auto _ : state) {
        VJSONValue value;
        if (VJSONImporter::ParseUTF8(sText.data(), sText.size(), value) != VE_OK) {
            state.SkipWithError("the form text did not parse");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = double(sText.size());
}

}   // namespace

BENCHMARK(BM_BinaryForm_LoadForRuntime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_JSONFormParse)->Unit(benchmark::kMicrosecond);
