// Writers of the variable stream: the value and its text, picture, pointer
// and JSON parts, through the shared value coder on a toolbox stream.
#include "values/VariableStream.h"

#include "values/detail/StreamAdapters.h"

using vfmt::StreamResult;
using vfmt::StreamSink;

// Writes language values and their separate parts to a toolbox stream. Each function wraps the
// stream in a StreamSink, lets the matching vfmt writer produce the bytes and has StreamResult
// turn the writer's status into the returned error. The context travels in the rules, only for
// whole values and pointers.
ovak::VError WriteChampVarToStream(ovak::VStream* ioStream, const champvar_template<256>& inValue,
                                   VDBLanguageContext* inContext)
{
    StreamSink sink(ioStream);
    vfmt::Rules rules;
    rules.context = inContext;
    return StreamResult(ioStream, vfmt::WriteValue(sink, inValue, rules));
}

ovak::VError WriteChampVarToStream_quelq(ovak::VStream* ioStream, const ccrecord& inText)
{
    StreamSink sink(ioStream);
    return StreamResult(ioStream, vfmt::WriteText(sink, inText));
}

ovak::VError WriteChampVarToStream_picture(ovak::VStream* ioStream, const ovak::VPicture* inPicture)
{
    StreamSink sink(ioStream);
    return StreamResult(ioStream, vfmt::WritePicture(sink, inPicture));
}

// The rules are built just as for a whole value, so a pointer written alone has its variable named
// through the same context.
ovak::VError WriteChampVarToStream_pointer(ovak::VStream* ioStream, V8ZPointer* inPointer,
                                           VDBLanguageContext* inContext)
{
    StreamSink sink(ioStream);
    vfmt::Rules rules;
    rules.context = inContext;
    return StreamResult(ioStream, vfmt::WritePointer(sink, inPointer, rules));
}

ovak::VError WriteChampVarToStream_JSONValue(ovak::VStream* ioStream, const ovak::VJSONValue& inValue)
{
    StreamSink sink(ioStream);
    // Passes false where AddJSONValueToBuff passes true, so do not merge the two calls.
    return StreamResult(ioStream, vfmt::WriteJSON(sink, inValue, false));
}
