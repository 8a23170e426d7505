// Formula and field-reference records of a toolbox stream. A swapping
// stream gets the formula converted on a private copy, so the caller's
// handle is never touched; reading checks every size against what the
// stream still holds before allocating anything.
#include "language/streams/TokenStreams.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "language/tokens/TokenSwap.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/mac/MacHandles.h"

namespace ovak {

namespace {

// The structure while no database layer has installed the host's: no tables.
class VNoFieldReferenceStructure final : public VFieldReferenceStructure {
public:
    short GetLastTableNo() const override { return 0; }
    VDB8ZTableProxy* GetTable(short) const override { return nullptr; }
    short GetTableNo(VDB8ZTableProxy*) const override { return 0; }
    VDB8ZTableProxy* GetSubTable(VDB8ZTableProxy*, short) const override { return nullptr; }
    VDB8ZTableProxy* GetMaster(VDB8ZTableProxy*, short*) const override { return nullptr; }
};

std::atomic<VFieldReferenceStructure*> sHostStructure{nullptr};

// Token-area length of a header in native order, or -1 when it does not fit
// in a handle of inSize bytes.
int32_t tks_TokenLength(const uint8_t* inHandleBytes, int32_t inSize)
{
    if (inSize < kCalcHeaderSize)
        return -1;
    int16_t length;
    std::memcpy(&length, inHandleBytes + offsetof(calcrec, tokenLength), sizeof length);
    return (length < 0 || length > inSize - kCalcHeaderSize) ? -1 : length;
}

}  // namespace

VFieldReferenceStructure& GetHostFieldReferenceStructure()
{
    static VNoFieldReferenceStructure sNone;
    VFieldReferenceStructure* host = sHostStructure.load(std::memory_order_acquire);
    return host != nullptr ? *host : sNone;
}

void SetHostFieldReferenceStructure(VFieldReferenceStructure* inStructure)
{
    sHostStructure.store(inStructure, std::memory_order_release);
}

VError wWriteCalcToStream(VStream* ioStream, calcrec** inFormula)
{
    const int32_t size = GetHandleSize(reinterpret_cast<char**>(inFormula));
    if (size < 1)
        return ioStream->PutLong(0);
    if (!ioStream->NeedSwap()) {
        (void)ioStream->PutLong(size);
        return ioStream->PutData(*inFormula, VSize(size));
    }
    std::vector<uint8_t> copy;
    try {
        copy.assign(reinterpret_cast<const uint8_t*>(*inFormula), reinterpret_cast<const uint8_t*>(*inFormula) + size);
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
    // The length is read in native order, before the header is converted.
    const int32_t length = tks_TokenLength(copy.data(), size);
    if (length < 0 || SwapLine(false, length, copy.data() + kCalcHeaderSize) != 0)
        return vThrowError(VE_STREAM_BAD_DATA);
    tok_detail::SwapCalcHeader(copy.data());
    (void)ioStream->PutLong(size);
    return ioStream->PutData(copy.data(), VSize(size));
}

VError wReadCalcFromStream(VStream* ioStream, int32_t /*inVersion*/, calcrec*** outFormula)
{
    *outFormula = nullptr;
    int32_t size = 0;
    if (VError err = ioStream->Get(&size); err != VE_OK)
        return err;
    if (size < 1)
        return ioStream->GetLastError();
    if (int64_t(size) > ioStream->GetRemaining())
        return vThrowError(ioStream->SetError(VE_STREAM_EOF));
    char** handle = nouvhandle(size);
    if (handle == nullptr)
        return vThrowError(VE_MEMORY_FULL);
    VSize count = 0;
    VError err = ioStream->GetData(*handle, VSize(size), &count);
    if (err == VE_OK && count != VSize(size))
        err = ioStream->SetError(VE_STREAM_EOF);
    if (err != VE_OK) {
        effhandle(handle);
        return err;
    }
    // A formula holds at least its header and a token length that fits in
    // what follows it, in either byte order: the users of a formula read
    // both without checking again.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*handle);
    bool ok = size >= kCalcHeaderSize;
    if (ok && ioStream->NeedSwap()) {
        tok_detail::SwapCalcHeader(bytes);
        const int32_t length = tks_TokenLength(bytes, size);
        ok = length >= 0 && SwapLine(true, length, bytes + kCalcHeaderSize) == 0;
    } else if (ok) {
        ok = tks_TokenLength(bytes, size) >= 0;
    }
    if (!ok) {
        effhandle(handle);
        return vThrowError(VE_STREAM_BAD_DATA);
    }
    *outFormula = reinterpret_cast<calcrec**>(handle);
    return VE_OK;
}

VError wWriteCritToStream(VStream* ioStream, VDB8ZTableProxy* inTable, short inField,
                          const VFieldReferenceStructure* inStructure)
{
    if (inTable == nullptr)
        return ioStream->PutWord(0);
    const VFieldReferenceStructure& structure = inStructure != nullptr ? *inStructure : GetHostFieldReferenceStructure();
    // Walk up from the field's table to the root table: each master gives
    // the subtable field that leads down to the level below it.
    short path[kMaxFieldPathLength];
    int depth = 0;
    VDB8ZTableProxy* table = inTable;
    short field = inField;
    short masterField = 0;
    while (VDB8ZTableProxy* master = structure.GetMaster(table, &masterField)) {
        if (depth == kMaxFieldPathLength)
            return vThrowError(VE_UNKNOWN_ERROR);
        path[depth++] = field;
        field = masterField;
        table = master;
    }
    VError err = ioStream->PutWord(structure.GetTableNo(table));
    err = ioStream->PutWord(field);
    err = ioStream->PutWord(short(depth));
    for (int i = depth - 1; i >= 0; --i)
        err = ioStream->PutWord(path[i]);
    return err;
}

VError wReadCritFromStream(VStream* ioStream, int32_t /*inVersion*/, VDB8ZTableProxy** outTable, short* outField,
                           const VFieldReferenceStructure* inStructure)
{
    *outTable = nullptr;
    *outField = 0;
    const short tableNo = ioStream->GetWord();
    if (tableNo == 0)
        return ioStream->GetLastError();
    short field = ioStream->GetWord();
    const short depth = ioStream->GetWord();
    if (VError err = ioStream->GetLastError(); err != VE_OK)
        return err;
    if (depth < 0 || depth > kMaxFieldPathLength)
        return vThrowError(VE_UNKNOWN_ERROR);
    short path[kMaxFieldPathLength];
    for (short i = 0; i < depth; ++i)
        path[i] = ioStream->GetWord();
    if (VError err = ioStream->GetLastError(); err != VE_OK)
        return err;

    const VFieldReferenceStructure& structure = inStructure != nullptr ? *inStructure : GetHostFieldReferenceStructure();
    if (tableNo < 1 || tableNo > structure.GetLastTableNo())
        return VE_OK;
    VDB8ZTableProxy* table = structure.GetTable(tableNo);
    for (short i = 0; i < depth && table != nullptr; ++i) {
        table = structure.GetSubTable(table, field);
        field = path[i];
    }
    if (table == nullptr)
        return VE_OK;
    *outTable = table;
    *outField = field;
    return VE_OK;
}

}  // namespace ovak
