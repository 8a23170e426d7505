// fuzz-libs: formeditor_objectlib formeditor forms opening platform_core toolbox
// Reads arbitrary bytes the way an object library meets them: as a library
// file whose older-generation check reads its parameters resource, and as
// the project form objects of a pasteboard pasted into a form. Every read
// must stay inside its bytes, and a paste that does not read whole must
// leave the form without a new object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VScrap.h"

#include "FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const std::string file = (ovak_fuzz::Scratch() / "library.8QL").string();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, out) == size;
        if (std::fclose(out) == 0 && written)
            (void)ovak::VObjectLibManager::CheckLibrary(ovak::VString(file.c_str()));
    }
    ovak::VScrap scrap;
    if (!scrap.PutData(ovak::VString(SCRAP_KIND_LAYOUT_OBJECT_JSON), data, size))
        return 0;
    // A form of one empty page, read from its file; the paste fills the page
    // in memory only.
    static const std::string formFile = (ovak_fuzz::Scratch() / "form.8ZForm").string();
    if (std::FILE* out = std::fopen(formFile.c_str(), "wb")) {
        static const char kForm[] = "{\"pages\":[null,{\"objects\":{}}]}";
        const bool written = std::fwrite(kForm, 1, sizeof kForm - 1, out) == sizeof kForm - 1;
        if (std::fclose(out) != 0 || !written)
            return 0;
    }
    ovak::VJSONLayoutDocument form(nullptr, ovak::VFilePath(ovak::VString(formFile.c_str())));
    if (!form.ReadLayout())
        return 0;
    (void)ovak::objlib_detail::PasteJSONObjectsFromScrap(form, scrap);
    return 0;
}
