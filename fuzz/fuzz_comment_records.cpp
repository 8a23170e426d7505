// fuzz-libs: methods
// Reads hostile bytes as a comment record (first byte even; odd: in the
// other byte order) and as a legacy comment converted in place. A record
// never reads past its bytes; a converted legacy comment is a record that
// reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "methods/VCommentManager.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    // Exactly the bytes given: a read past the end is caught.
    std::vector<uint8_t> record(bytes, bytes + length);
    VString text;
    (void)VCommentManager::GetRtfFromData(record.data(), record.size(), VCommentManager::kMethodComment, text,
                                          (data[0] & 1) != 0);
    char** handle = nouvhandle(int32_t(length));
    if (handle == nullptr)
        return 0;
    if (length > 0)
        std::memcpy(*handle, bytes, length);
    bool changed = false;
    if (VCommentManager::ConvertComment(nullptr, handle, changed)) {
        VString converted;
        if (!VCommentManager::GetRtfFromData(*handle, size_t(GetHandleSize(handle)), VCommentManager::kMethodComment,
                                             converted, false))
            std::abort();
    }
    effhandle(handle);
    return 0;
}
