// fuzz-libs: app forms platform_mac platform_core toolbox
// Reads hostile bytes as a JSON form file of a project: the loader parses
// it, resolves its "$ref" pointers inside the project's roots only and
// applies the project's style sheet; the form that loads builds its
// object list (pages, objects of every kind, their formats, lists and
// events), which must free cleanly. The same object is also built without
// the loader, as a form held in memory is.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VError.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "FuzzScratch.h"

using namespace ovak;

namespace {

// A project folder of the run's own: a form folder, a shared file that
// pointers may name and a style sheet.
struct FuzzFormProject {
    std::string fRoot;
    VJSONFormLoader::Environment fEnv;

    FuzzFormProject()
    {
        std::string folder = (ovak_fuzz::Scratch() / "json-form-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        fRoot = folder + "/";
        std::filesystem::create_directories(fRoot + "Project/Sources/Forms/F");
        std::filesystem::create_directories(fRoot + "Project/Sources/Shared");
        std::ofstream(fRoot + "Project/Sources/Shared/parts.json")
            << R"({"ok":{"type":"button","text":"shared"},"list":{"type":"listbox","columns":[{"name":"c"}]}})";
        std::ofstream(fRoot + "Project/Sources/styleSheets.css") << "button { fill: yellow } .big { fontSize: 20 }";
        fEnv.fNamespace = AdoptRef(new VFileSystemNamespace());
        (void)fEnv.fNamespace->RegisterFileSystem(
            AdoptRef(VFileSystem::Create(VString("PROJECT"), VFilePath(VString((fRoot + "Project/").c_str())))));
        fEnv.fProjectSheets = {
            AdoptRef<IFile>(new VFile(VFilePath(VString((fRoot + "Project/Sources/styleSheets.css").c_str()))))};
    }
};

void BuildAndFree(VJSONForm* inForm)
{
    if (inForm == nullptr)
        return;
    obj** list = inForm->CreateObjectList();
    if (list != nullptr)
        ClearForm(&list, false);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static FuzzFormProject* sProject = new FuzzFormProject();
    const std::string path = sProject->fRoot + "Project/Sources/Forms/F/form.8ZForm";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    VRefPtr<IFile> file = AdoptRef<IFile>(new VFile(VFilePath(VString(path.c_str()))));
    std::vector<VRefPtr<IFile>> dependencies;
    VRefPtr<VJSONForm> loaded = AdoptRef(
        VJSONFormLoader::CreateForm(sProject->fEnv, nullptr, nullptr, file.Get(), VString("F"), &dependencies));
    BuildAndFree(loaded.Get());

    VJSONValue value;
    if (VJSONImporter::ParseUTF8(data, size, value) == VE_OK && value.IsObject()) {
        VRefPtr<VJSONForm> held(new VJSONForm(nullptr, nullptr, VString("F"), nullptr, value.GetObject()), false);
        BuildAndFree(held.Get());
    }
    VErrorContext::Current().Clear();
    return 0;
}
