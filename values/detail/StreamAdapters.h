// The toolbox stream as a sink and a source of the shared value coder, and
// the mapping of the coder's status to toolbox error codes, for the writers
// and readers of the variable stream. Internal to values/.
#pragma once

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "values/detail/FormatCodec.h"

namespace vfmt {

class StreamSink : public Sink {
public:
    explicit StreamSink(ovak::VStream* inStream) : Sink(inStream->NeedSwap()), fStream(inStream) {}
    bool PutBytes(const void* inBytes, size_t inLength) override
    {
        return inLength == 0 || fStream->PutData(inBytes, inLength) == ovak::VE_OK;
    }

private:
    ovak::VStream* fStream;
};

class StreamSource : public Source {
public:
    explicit StreamSource(ovak::VStream* inStream) : Source(inStream->NeedSwap()), fStream(inStream) {}
    bool GetBytes(void* outBytes, size_t inLength) override
    {
        if (inLength == 0)
            return fStream->GetLastError() == ovak::VE_OK;
        ovak::VSize count = 0;
        return fStream->GetData(outBytes, inLength, &count) == ovak::VE_OK && count == inLength;
    }
    int64_t Remaining() const override { return fStream->GetLastError() != ovak::VE_OK ? 0 : fStream->GetRemaining(); }

private:
    ovak::VStream* fStream;
};

// The toolbox error of a status (0 for OK); errors that the stream does
// not hold yet are set on it, and those the coder met are raised.
inline ovak::VError StreamResult(ovak::VStream* ioStream, St inStatus)
{
    ovak::VError err = ovak::VE_OK;
    switch (inStatus) {
        case St::OK: return ioStream->GetLastError();
        case St::Unsupported: err = ovak::VE_UNIMPLEMENTED; break;
        case St::Unresolved: err = ovak::VE_UNKNOWN_ERROR; break;
        case St::NoMemory: err = ovak::VE_MEMORY_FULL; break;
        case St::Truncated:
            if (ioStream->GetLastError() != ovak::VE_OK)
                return ioStream->GetLastError();
            err = ovak::VE_STREAM_EOF;
            break;
        case St::BadData: err = ovak::VE_STREAM_BAD_DATA; break;
        case St::NameTooLong: err = ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 203); break;
        case St::IO:
            if (ioStream->GetLastError() != ovak::VE_OK)
                return ioStream->GetLastError();
            err = ovak::VE_STREAM_CANNOT_WRITE;
            break;
    }
    ioStream->SetError(err);
    return ovak::vThrowError(err);
}

}  // namespace vfmt
