// fuzz-libs: app forms platform_mac platform_core toolbox
// Reads arbitrary bytes as the list of a form's user forms ("FO8U") in
// either byte order. A list that reads has no more entries than the bytes
// can hold, and its encoding reads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "forms/binary/VUserFormHelper.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VUserFormHelper::UserForms list;
    if (!VUserFormHelper::DecodeUserForms(data, size, list)) {
        if (!list.empty())
            std::abort();
        return 0;
    }
    if (list.size() > size / 4)
        std::abort();
    const std::vector<uint8_t> encoded = VUserFormHelper::EncodeUserForms(list);
    VUserFormHelper::UserForms again;
    if (!VUserFormHelper::DecodeUserForms(encoded.data(), encoded.size(), again) || again.size() != list.size())
        std::abort();
    for (size_t i = 0; i < list.size(); ++i)
        if (again[i].id != list[i].id || again[i].name[0] != list[i].name[0] ||
            std::memcmp(again[i].name + 1, list[i].name + 1, list[i].name[0]) != 0)
            std::abort();
    return 0;
}
