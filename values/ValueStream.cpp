// Readers of the variable stream (the value and its text, picture, inline
// string and JSON parts) and the marked framing of variables in BLOBs.
#include "values/ValueStream.h"

#include "values/detail/CellSlots.h"
#include "values/detail/StreamAdapters.h"

using vfmt::StreamResult;
using vfmt::StreamSource;

// Sets the kind to undefined first, so that a stream already in error leaves a defined cell and
// hands back its earlier error with nothing read. Only the kind is overwritten: what the cell held
// before is not released here, so a caller must dispose of it first.
ovak::VError ReadChampVarFromStream(ovak::VStream* ioStream, champvar_template<256>* outValue,
                                    VDBLanguageContext* inContext)
{
    outValue->fKind = CV_Undefined;
    if (ioStream->GetLastError() != ovak::VE_OK)
        return ioStream->GetLastError();
    StreamSource source(ioStream);
    vfmt::Rules rules;
    rules.context = inContext;
    return StreamResult(ioStream, vfmt::ReadValue(source, *outValue, rules));
}

ovak::VError ReadChampVarFromStream_quelq(ovak::VStream* ioStream, ccrecord& outText)
{
    StreamSource source(ioStream);
    return StreamResult(ioStream, vfmt::ReadText(source, outText));
}

ovak::VError ReadChampVarFromStream_picture(ovak::VStream* ioStream, ovak::VPicture** outPicture)
{
    StreamSource source(ioStream);
    return StreamResult(ioStream, vfmt::ReadPicture(source, outPicture, false, vfmt::Rules{}));
}

ovak::VError ReadChampVarFromStream_inlineString(ovak::VStream* ioStream, ovak::VInlineString& outString)
{
    // The string is made empty before ReadUnicode gets it, so the read does not depend on what the
    // caller's storage held.
    cvdetail::InitEmptyInline(&outString);
    StreamSource source(ioStream);
    return StreamResult(ioStream, vfmt::ReadUnicode(source, outString, false));
}

ovak::VError ReadChampVarFromStream_JSONValue(ovak::VStream* ioStream, ovak::VJSONValue& outValue)
{
    StreamSource source(ioStream);
    return StreamResult(ioStream, vfmt::ReadJSON(source, outValue));
}

ovak::VError WriteMarkedChampVarToStream(ovak::VStream* ioStream, const champvar_template<256>& inValue,
                                         VDBLanguageContext* inContext)
{
    // Swapping is turned off before the marker goes out and stays off for the value, so both have
    // the same byte order. If the marker cannot be written, no value follows it.
    ioStream->SetNeedSwap(false);
    ovak::VError err = ioStream->PutData(&kVarStreamMarker, 4);
    if (err != ovak::VE_OK)
        return err;
    return WriteChampVarToStream(ioStream, inValue, inContext);
}

ovak::VError ReadMarkedChampVarFromStream(ovak::VStream* ioStream, champvar_template<256>* outValue,
                                          VDBLanguageContext* inContext)
{
    outValue->fKind = CV_Undefined;
    uint32_t marker = 0;
    ovak::VSize count = 0;
    ovak::VError err = ioStream->GetData(&marker, 4, &count);
    if (err != ovak::VE_OK)
        return err;
    // A marker written as 0x424C5652 is read as 0x52564C42 on a machine of the other byte order,
    // and the value behind it then needs swapping. The flag has to be set before
    // ReadChampVarFromStream reads on.
    if (marker == kVarStreamMarker)
        ioStream->SetNeedSwap(false);
    else if (marker == kVarStreamMarkerSwapped)
        ioStream->SetNeedSwap(true);
    else
        return StreamResult(ioStream, vfmt::St::BadData);
    return ReadChampVarFromStream(ioStream, outValue, inContext);
}
