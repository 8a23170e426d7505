// fuzz-libs: formeditor forms platform_gui platform_core toolbox
// Reads arbitrary bytes as a project form file into the form editor's
// document, for editing and for display, and saves what was read. A form
// saved once must read again and save to the same text: what the editor
// drops (unknown types, stale groups) is gone after the first save, and
// nothing else may change.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "platform/core/VError.h"
#include "FuzzScratch.h"

using namespace ovak;

namespace {

std::string FuzzLayoutRead(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A form folder of the run's own.
const std::string& FuzzLayoutFormFile()
{
    static const std::string sPath = [] {
        std::string folder = (ovak_fuzz::Scratch() / "json-layout-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        std::filesystem::create_directories(folder + "/Forms/F");
        return folder + "/Forms/F/form.8ZForm";
    }();
    return sPath;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string& path = FuzzLayoutFormFile();
    const VFilePath file(VString(path.c_str()));
    for (bool forDisplay : {true, false}) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        }
        VJSONLayoutDocument document(nullptr, file);
        if (!document.ReadLayout(0, forDisplay) || !document.Save())
            continue;
        const std::string first = FuzzLayoutRead(path);
        VJSONLayoutDocument again(nullptr, file);
        if (!again.ReadLayout() || !again.Save() || FuzzLayoutRead(path) != first)
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
