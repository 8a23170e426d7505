// A tokenized formula in a value bag (see the header).
#include "listbox/GridFormulaBag.h"

#include "language/streams/TokenStreams.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VDescription.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

// Wraps the bag in a description writer and passes its root element to the overload below, so both
// entry points store the same layout.
VError SaveCalcHandleToBag(VValueBag& ioBag, calcrec** inFormula, int32_t inNumber)
{
    VBagDescriptionWriter writer(ioBag);
    return SaveCalcHandleToBag(writer.Root(), inFormula, inNumber);
}

VError SaveCalcHandleToBag(VDescriptionWriter& ioElement, calcrec** inFormula, int32_t inNumber)
{
    if (inFormula == nullptr)
        return VE_OK;
    // The number and the formula are gathered in memory first. The attribute is set only once
    // every stream step has succeeded, so a failure halfway does not touch the bag.
    VPtrStream stream;
    VError err = stream.OpenWriting();
    if (err == VE_OK)
        err = stream.PutLong(inNumber);
    if (err == VE_OK)
        err = wWriteCalcToStream(&stream, inFormula);
    // The stream is closed even after a failed write, but its closing error counts only when
    // nothing failed before, so the first error is the one returned.
    const VError closed = stream.CloseWriting();
    if (err == VE_OK)
        err = closed;
    if (err != VE_OK)
        return err;
    if (!ioElement.SetAttribute(VValueBag::CDataAttributeName, VBlobWithPtr(stream.GetDataPtr(), stream.GetDataSize())))
        return VE_MEMORY_FULL;
    return VE_OK;
}

VError LoadCalcHandleFromBag(const VValueBag& inBag, calcrec*** outFormula, int32_t* outNumber)
{
    VBagDescriptionReader reader(inBag);
    return LoadCalcHandleFromBag(reader.Root(), outFormula, outNumber);
}

VError LoadCalcHandleFromBag(const VDescriptionReader& inElement, calcrec*** outFormula, int32_t* outNumber)
{
    if (outFormula == nullptr)
        return VE_OK;
    *outFormula = nullptr;
    // Only a BLOB holds tokens: an attribute of another kind is no formula.
    VBlobWithPtr blob;
    // Both calls must succeed and the stored kind must equal the blob's own. Otherwise the answer
    // is VE_OK with a null formula, and outNumber is left unwritten.
    ValueKind kind = VK_EMPTY;
    if (!inElement.GetAttribute(VValueBag::CDataAttributeName, blob) ||
        !inElement.GetAttributeKind(VValueBag::CDataAttributeName, kind) || kind != blob.GetValueKind())
        return VE_OK;
    VConstPtrStream stream(blob.GetDataPtr(), blob.GetSize());
    VError err = stream.OpenReading();
    if (err != VE_OK)
        return err;
    // The number first: a BLOB too short for it is refused before any
    // formula is read.
    int32_t number = 0;
    // With 3 bytes this returns VE_STREAM_EOF; with exactly 4 the number is read and the formula
    // reader meets an empty rest.
    if (stream.GetRemaining() < int64_t(sizeof number)) {
        (void)stream.CloseReading();
        return VE_STREAM_EOF;
    }
    number = stream.GetLong();
    err = stream.GetLastError();
    calcrec** formula = nullptr;
    if (err == VE_OK)
        err = wReadCalcFromStream(&stream, number, &formula);
    (void)stream.CloseReading();
    if (err != VE_OK) {
        // A handle set in spite of the error is disposed here, because the caller sees only the
        // null stored at the start.
        if (formula != nullptr)
            DisposeFormula(formula);
        return err;
    }
    *outFormula = formula;
    if (outNumber != nullptr)
        *outNumber = number;
    return VE_OK;
}
