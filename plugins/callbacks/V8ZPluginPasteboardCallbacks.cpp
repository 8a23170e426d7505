// The extended services of the pasteboard (with the pictures it carries)
// and of the plug-in's memory blocks.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/VPictureValue.h"
#include "platform/gui/VScrap.h"
#include "platform/mac/MacHandles.h"
#include "plugins/callbacks/detail/LanguageCallbacks.h"
#include "plugins/callbacks/detail/VariableCallbacks.h"
#include "plugins/detail/SystemCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/PluginPictures.h"

namespace ovak::plugins_detail {

namespace {

// Serves pasteboard requests and raw memory blocks through the fields of the call block. A plug-in
// first obtains the public pasteboard's address in object, then passes it back there for clearing,
// data and picture calls; PasteboardOf casts it back without checking it. Data calls name their
// kind in uniName. Results return in the same block, so an answer may overwrite an input, as the
// memory service does with object.
constexpr size_t kPbKindUnits = 256;

VScrap* PasteboardOf(const parmex& inBlock) { return static_cast<VScrap*>(inBlock.object); }

}   // namespace

void pb_ServePublicPasteboard(int, parmex& ioBlock, bool)
{
    // Hands out the address of the public scrap itself, not a copy, so changes made through it
    // affect the shared pasteboard.
    ioBlock.object = &VScrap::GetPublicScrap();
    ioBlock.shortBlock.error = 0;
}

void pb_ServeClearPasteboard(int, parmex& ioBlock, bool)
{
    VScrap* pasteboard = PasteboardOf(ioBlock);
    if (pasteboard == nullptr) {
        ioBlock.shortBlock.error = -1;
        return;
    }
    pasteboard->ClearAllData();
    ioBlock.shortBlock.error = 0;
}

// A null pasteboard or an empty kind gives the negative answer preset by each case: 0, a null
// handle or -1. Only the put case writes error.
void pb_ServePasteboardData(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VScrap* pasteboard = PasteboardOf(ioBlock);
    const VString kind = sys_UniField(ioBlock.uniName, kPbKindUnits);
    switch (inSelector) {
        case cbPasteboardHasData:
            block.value2 = 0;
            if (pasteboard != nullptr && !kind.IsEmpty())
                block.value2 = pasteboard->IsDataAvailable(kind) ? 1 : 0;
            return;
        case cbPasteboardDataSize: {
            // The data is fetched in full just to measure it. A result of 0 means either no data
            // or empty data; 12 bytes give 12.
            block.value2 = 0;
            std::vector<uint8_t> data;
            if (pasteboard != nullptr && !kind.IsEmpty() && pasteboard->GetData(kind, data))
                block.value2 = int64_t(data.size());
            return;
        }
        case cbPasteboardGetData: {
            block.handle = nullptr;
            std::vector<uint8_t> data;
            // Handle sizes are 32-bit signed, so data above 2147483647 bytes leaves the handle
            // null instead of being cut short by the cast.
            if (pasteboard == nullptr || kind.IsEmpty() || !pasteboard->GetData(kind, data) ||
                data.size() > size_t(INT32_MAX))
                return;
            char** handle = nouvhandle(int32_t(data.size()));
            // Empty data still gets its handle request, with size 0, but has nothing to copy.
            if (handle != nullptr && !data.empty())
                std::memcpy(*handle, data.data(), data.size());
            block.handle = handle;
            return;
        }
        case cbPasteboardPutData:
            // Failure is preset, so error becomes 0 only when every condition holds and PutData
            // succeeds. A size of 0 is accepted.
            block.error = -1;
            if (pasteboard != nullptr && !kind.IsEmpty() && block.handle != nullptr && block.value2 >= 0 &&
                pasteboard->PutData(kind, block.handle, size_t(block.value2)))
                block.error = 0;
            return;
        default:
            return;
    }
}

void pb_ServePasteboardPicture(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    VScrap* pasteboard = PasteboardOf(ioBlock);
    if (inSelector == cbPasteboardPicture) {
        // A new picture object the plug-in owns, of the pasteboard's first
        // picture (0 without a pasteboard or a picture on it).
        ioBlock.picture = nullptr;
        VPicture found;
        if (pasteboard == nullptr || !pasteboard->GetPicture(found))
            return;
        auto* made = new (std::nothrow) VPicture(found);
        if (made == nullptr) {
            // Set only when allocation fails; a pasteboard without a picture returns a null
            // picture and leaves error untouched.
            block.error = -108;
            return;
        }
        ioBlock.picture = LendPictureToPlugin(made);
        return;
    }
    // 646: the plug-in's picture put on the pasteboard.
    const VPicture* picture = FindPluginPicture(ioBlock.picture);
    // The slot's pointer is looked up first among lent pictures, then among variables' pictures;
    // one found in neither is never dereferenced and yields -1.
    if (picture == nullptr)
        picture = var_FindVariablePicture(ioBlock.picture);
    block.error = pasteboard != nullptr && picture != nullptr && pasteboard->PutPicture(*picture) ? 0 : -1;
}

void mem_ServeMemory(int, parmex& ioBlock, bool)
{
    const int64_t size = ioBlock.shortBlock.value2;
    switch (ioBlock.shortBlock.value1) {
        case 1:
            // A size of 0 becomes 1 byte, so null means failure or a negative size, which would
            // otherwise turn into a huge unsigned one.
            ioBlock.object = size >= 0 ? std::malloc(size_t(size == 0 ? 1 : size)) : nullptr;
            return;
        case 2:
            ioBlock.object = size >= 0 ? std::calloc(1, size_t(size == 0 ? 1 : size)) : nullptr;
            return;
        case 3:
            // Freeing null does nothing, and clearing object keeps the stale address from being
            // returned.
            std::free(ioBlock.object);
            ioBlock.object = nullptr;
            return;
        default:
            return;
    }
}

// Only the field is reset; the handle it held is not released here.
void mem_ServeClearHandle(int, parmex& ioBlock, bool) { ioBlock.shortBlock.handle = nullptr; }

}   // namespace ovak::plugins_detail
