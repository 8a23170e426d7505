// bench-libs: forms
// Loading a JSON form of 300 objects, 40 CSS rules and a list box: the
// whole load (form file parsed, resolved and styled, its descriptor, its
// object list), the same load of a form whose titles are new at each load
// (no size measured before in the process), and a second object list of
// the same definition (its best metrics cached), each against the plain
// parse of the same file in the same run (the file read and parsed as JSON).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"

using namespace ovak;

namespace {

struct FormFixture {
    std::string root, formPath;
    VJSONFormLoader::Environment env;

    FormFixture() { Write(0); }
    // The form and its sheet; inRound > 0 gives every title a new text.
    void Write(int inRound)
    {
        if (root.empty()) {
            char tmpl[] = "/tmp/ovak-benchform-XXXXXX";
            if (::mkdtemp(tmpl) == nullptr)
                return;
            root = std::string(tmpl) + "/";
        }
        for (const char* d : {"Project", "Project/Sources", "Project/Sources/Forms", "Project/Sources/Forms/F"})
            ::mkdir((root + d).c_str(), 0755);
        std::ostringstream css;
        static const char* const kTypes[] = {"button", "input", "text", "rectangle", "line", "oval", "checkbox",
                                             "radio"};
        for (int i = 0; i < 40; ++i)
            css << kTypes[i % 8] << (i >= 8 ? ".c" + std::to_string(i) : "") << " { fill: #" << 100000 + i
                << "; stroke: blue; fontSize: " << 10 + i % 5 << " }\n";
        std::ofstream(root + "Project/Sources/Forms/F/form.css") << css.str();
        std::ostringstream form;
        form << R"({"css":"form.css","destination":"detailScreen","pages":[{"objects":{)";
        for (int i = 0; i < 300; ++i) {
            const char* type = kTypes[i % 8];
            form << (i ? "," : "") << "\"o" << i << "\":{\"type\":\"" << type << "\",\"class\":\"c" << 8 + i % 32
                 << "\",\"left\":" << (i % 20) * 30 << ",\"top\":" << (i / 20) * 25;
            if (i % 3 != 0)
                form << ",\"width\":28,\"height\":20";
            form << ",\"text\":\"Label " << i;
            if (inRound > 0)
                form << " of round " << inRound;
            form << "\",\"fontTheme\":\"normal\",\"events\":[\"onClick\"]}";
        }
        form << R"(,"list":{"type":"listbox","left":0,"top":400,"width":300,"height":200,"columns":[)";
        for (int c = 0; c < 5; ++c)
            form << (c ? "," : "") << R"({"name":"col)" << c << R"(","dataSource":"arr)" << c
                 << R"(","header":{"text":"H)" << c << R"("}})";
        form << "]}}},{\"objects\":{}}]}";
        formPath = root + "Project/Sources/Forms/F/form.8ZForm";
        std::ofstream(formPath) << form.str();
        if (env.fNamespace)
            return;
        env.fNamespace = AdoptRef(new VFileSystemNamespace());
        (void)env.fNamespace->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((root + "Project/").c_str())))));
    }
    ~FormFixture()
    {
        if (!root.empty())
            (void)VFolder(VFilePath(VString(root.c_str()))).Delete(true);   // a temporary folder: best effort
    }
    VRefPtr<IFile> File() const { return AdoptRef<IFile>(new VFile(VFilePath(VString(formPath.c_str())))); }
};

FormFixture& Fixture()
{
    static FormFixture sFixture;
    return sFixture;
}

void BM_FormParse(benchmark::State& state)
{
    const std::string& path = Fixture().formPath;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        VJSONValue value;
        if (VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value) != VE_OK) {
            state.SkipWithError("the form file does not parse");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
}

// One load of the form as a form window makes it: the form, its form
// information and its object list; false (the row marked) when it does not
// load.
bool LoadOnce(FormFixture& inFixture, IFile* inFile, benchmark::State& state)
{
    VRefPtr<VJSONForm> form =
        AdoptRef(VJSONFormLoader::CreateForm(inFixture.env, nullptr, nullptr, inFile, VString("F"), nullptr));
    if (!form) {
        state.SkipWithError("the form does not load");
        return false;
    }
    VRefPtr<VFormInfo> info = AdoptRef(form->CreateFormInfo(0, false));
    obj** list = form->CreateObjectList();
    benchmark::DoNotOptimize(list);
    ClearForm(&list, false);
    return true;
}

void BM_FormLoad(benchmark::State& state)
{
    FormFixture& f = Fixture();
    VRefPtr<IFile> file = f.File();
    for (auto _ : state) {
        if (!LoadOnce(f, file.Get(), state))
            return;
    }
}

// A fixture of its own, so that the other rows keep their file.
void BM_FormLoadNewTitles(benchmark::State& state)
{
    static FormFixture sFresh;
    VRefPtr<IFile> file = sFresh.File();
    static int sRound = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sFresh.Write(++sRound);
        state.ResumeTiming();
        if (!LoadOnce(sFresh, file.Get(), state))
            return;
    }
}

void BM_FormObjectListAgain(benchmark::State& state)
{
    FormFixture& f = Fixture();
    VRefPtr<IFile> file = f.File();
    VRefPtr<VJSONForm> form =
        AdoptRef(VJSONFormLoader::CreateForm(f.env, nullptr, nullptr, file.Get(), VString("F"), nullptr));
    if (!form) {
        state.SkipWithError("the form does not load");
        return;
    }
    obj** first = form->CreateObjectList();
    ClearForm(&first, false);
    for (auto _ : state) {
        obj** list = form->CreateObjectList();
        benchmark::DoNotOptimize(list);
        ClearForm(&list, false);
    }
}

}  // namespace

BENCHMARK(BM_FormParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormLoadNewTitles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormObjectListAgain)->Unit(benchmark::kMicrosecond);
