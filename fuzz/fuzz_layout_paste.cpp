// fuzz-libs: formeditor forms platform_gui platform_core toolbox
// Pastes arbitrary pasteboard content into a form document: the bytes are
// split into the clipboard document (UTF-16 units), the source's value bag
// and the resources blob (two little-endian 16-bit lengths lead). Whatever
// they say, the paste must stay inside the form's folder and allocate
// nothing the input claims, and its undo step must take it all back.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "platform/core/VError.h"
#include "platform/gui/VScrap.h"
#include "FuzzScratch.h"

using namespace ovak;

namespace {

const std::string& FuzzPasteFormFile()
{
    static const std::string sPath = [] {
        std::string folder = (ovak_fuzz::Scratch() / "layout-paste-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        std::filesystem::create_directories(folder + "/Forms/F/Images");
        std::ofstream(folder + "/Forms/F/Images/pic.png") << "picture";
        std::ofstream(folder + "/Forms/F/form.8ZForm")
            << R"({"pages": [null, {"objects": {"B1": {"type": "button", "left": 0, "top": 0, "width": 9,
               "height": 9}}}]})";
        return folder + "/Forms/F/form.8ZForm";
    }();
    return sPath;
}

size_t FuzzPasteTake(const uint8_t*& ioData, size_t& ioSize)
{
    if (ioSize < 2)
        return 0;
    const size_t length = size_t(ioData[0]) | (size_t(ioData[1]) << 8);
    ioData += 2;
    ioSize -= 2;
    return length < ioSize ? length : ioSize;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VScrap scrap;
    const size_t jsonLength = FuzzPasteTake(data, size);
    (void)scrap.PutData(VString(kLayoutScrapKindObjectJSON), data, jsonLength);
    data += jsonLength;
    size -= jsonLength;
    const size_t bagLength = FuzzPasteTake(data, size);
    (void)scrap.PutData(VString(kLayoutScrapKindEditor), data, bagLength);
    data += bagLength;
    size -= bagLength;
    (void)scrap.PutData(VString(kLayoutScrapKindResources), data, size);

    VJSONLayoutDocument document(nullptr, VFilePath(VString(FuzzPasteFormFile().c_str())));
    if (!document.ReadLayout())
        std::abort();
    document.SetCurrentPage(1);
    std::vector<VJsonLayoutObject*> pasted;
    // The step written by a paste goes back; a paste that pasted nothing
    // wrote nothing: either way the folder is as it was.
    if (document.DoPaste(&scrap, &pasted) && !pasted.empty() && !document.Undo())
        std::abort();
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(FuzzPasteFormFile()).parent_path().parent_path().parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    if (files != 2)
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}
