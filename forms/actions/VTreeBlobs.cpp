// The language's list BLOBs: a list written as its current record, and
// read back from either record format (see values/VTreeBytes.h); list
// resources of older structures rewritten in the current record.
#include <cstring>

#include "forms/actions/VTreeCommands.h"
#include "platform/mac/MacHandles.h"
#include "values/VTreeBytes.h"

namespace ovak {

bool VTreeCommands::Command8Z_ListToBlob(std::vector<uint8_t>& ioBlob, int32_t inRef)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    return tree && AppendTreeRecord(*tree, ioBlob);
}

void VTreeCommands::Command8Z_BlobToList(const uint8_t* inBytes, size_t inSize, int32_t& outRef, int64_t& ioOffset,
                                         V8ZDatabase* inDatabase)
{
    outRef = 0;
    if (inBytes == nullptr || ioOffset < 0 || uint64_t(ioOffset) >= inSize)
        return;
    size_t position = size_t(ioOffset);
    bool recognized = false;
    VRefPtr<VTree> tree(ReadTreeRecord(inBytes, inSize, position, inDatabase, recognized), false);
    if (!recognized)
        return;
    ioOffset = int64_t(position);
    if (tree) {
        tree->SetLanguageOwned(true);
        outRef = tree.Forget()->GetTreeRef();   // the language's count
    }
}

bool VTreeCommands::ConvertList(char**& ioHandle)
{
    if (ioHandle == nullptr)
        return false;
    const int32_t size = GetHandleSize(ioHandle);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*ioHandle);
    // The old records from the first byte: a tagged record is no older list.
    VRefPtr<VTree> tree(bytes != nullptr && size > 0 ? ReadListResource(bytes, size_t(size), nullptr) : nullptr, false);
    if (!tree)
        tree = AdoptRef(new VTree());
    std::vector<uint8_t> converted;
    if (!AppendTreeRecord(*tree, converted) || converted.size() > size_t(INT32_MAX))
        return false;
    if (sethsize(ioHandle, int32_t(converted.size())) != 0)
        return false;
    std::memcpy(*ioHandle, converted.data(), converted.size());
    return true;
}

}   // namespace ovak
