// The stored form of help tip references in the chunks of binary forms,
// read by the run-time reader and the form editor's document and written by
// the editor. Words go through the chunk layer's byte-order rule.
#include "design/toolbox/VTipRef.h"

#include <algorithm>
#include <vector>

#include "platform/mac/IFFChunks.h"

namespace ovak {

namespace {
// The tip number that says a name follows.
constexpr int16_t kTipRef_Named = -1;
}   // namespace

VTipRef* VTipRef::CreateFromIFF(_GroupContext* ioContext, int32_t& outError)
{
    int16_t number = 0;
    outError = IFF_ReadInt16(ioContext, number);
    if (outError != kIFFOkay)
        return nullptr;
    if (number != kTipRef_Named)
        return CreateOldTipRef(number);
    int16_t count = 0;
    if ((outError = IFF_ReadInt16(ioContext, count)) != kIFFOkay)
        return nullptr;
    // The units must lie in the chunk before anything is allocated.
    if (count < 0 || int32_t(count) * 2 > ioContext->Remaining()) {
        outError = kIFFShortChunk;
        return nullptr;
    }
    std::vector<UniChar> units(size_t(count), 0);
    if (count > 0 && (outError = IFFReadWords(ioContext, units.data(), count * 2)) != kIFFOkay)
        return nullptr;
    VString name;
    name.FromUniString(units.data(), VIndex(units.size()));
    return name.IsEmpty() ? nullptr : CreateNamedTipRef(name);
}

int32_t VTipRef::SaveToIFF(_GroupContext* ioContext, const VTipRef* inTip)
{
    int16_t number = 0;
    if (inTip != nullptr && !inTip->fName.IsEmpty())
        number = kTipRef_Named;
    else if (inTip != nullptr && inTip->fList == 0 && inTip->fNumber >= 1 && inTip->fNumber <= INT16_MAX)
        number = int16_t(inTip->fNumber);
    int32_t err = IFFWriteBytes(ioContext, &number, 2);
    if (err != kIFFOkay || number != kTipRef_Named)
        return err;
    // A name longer than a count can say keeps its first 32767 units.
    const int16_t count = int16_t(std::min<VIndex>(inTip->fName.GetLength(), INT16_MAX));
    err = IFFWriteBytes(ioContext, &count, 2);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, inTip->fName.GetCPointer(), int32_t(count) * 2);
    return err;
}

}   // namespace ovak
