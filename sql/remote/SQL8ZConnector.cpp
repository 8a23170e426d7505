// The SQL connector's connections over the service's protocol.
#include "sql/remote/detail/SQL8ZConnector.h"

#include <algorithm>
#include <cstring>

#include "platform/network/VTCPEndPoint.h"

using namespace ovak;
using namespace sqlremote;

namespace {
// Zero stands for no limit chosen and becomes half an hour, 1,800,000 ms, so a silent peer ends a
// wait sooner or later. Another value passes through, so 5000 stays 5000.
int32_t Wait(uint32_t inMs) { return inMs == 0 ? 30 * 60 * 1000 : int32_t(inMs); }
}   // namespace

// Close ends a raw stream still open on this connection, which clears that stream's pointers. A
// stream destroyed after its connection therefore finds nothing left to touch.
CSQL8ZConnection::~CSQL8ZConnection() { Close(); }

bool CSQL8ZConnection::IsConnected() const { return fEndPoint && fEndPoint->IsConnected(); }

bool CSQL8ZConnection::IsSecure() const { return fEndPoint && fEndPoint->IsSecure(); }

// --- Raw streams ----------------------------------------------------------

VSQLRawStream::VSQLRawStream(CSQL8ZConnection* inConnection) : fConnection(inConnection)
{
    SetLittleEndian();
    // The stream borrows the end point, which the connection keeps owning. Registering in fOpenRaw
    // lets the connection end the stream before it sends another statement or closes.
    if (fConnection != nullptr) {
        fConnection->fOpenRaw = this;
        fEndPoint = fConnection->fEndPoint.get();
        fTimeoutMs = Wait(fConnection->fIdleTimeOut);
        fFrameCap = fConnection->fFrameCap;
    }
}

// With no connection behind it, this stream registers nowhere, and the caller must keep the end
// point alive until End has run.
VSQLRawStream::VSQLRawStream(VTCPEndPoint* inEndPoint, int32_t inTimeoutMs, uint32_t inFrameCap)
    : fEndPoint(inEndPoint), fTimeoutMs(inTimeoutMs), fFrameCap(inFrameCap)
{
    SetLittleEndian();
}

bool VSQLRawStream::_Connected() const { return fEndPoint != nullptr && fEndPoint->IsConnected(); }

// A connection closes its own end point; a stream without one closes it here. The code comes back
// unchanged so that callers can report and return in one statement.
VError VSQLRawStream::_Broken(VError inCode)
{
    if (fConnection != nullptr)
        return fConnection->_Broken(inCode);
    if (fEndPoint != nullptr)
        fEndPoint->Close();
    return inCode;
}

VSQLRawStream::~VSQLRawStream() { End(); }

int64_t VSQLRawStream::DoGetSize() const
{
    // What a read may still hope for: what came in, and a frame more while
    // the server writes.
    const int64_t buffered = int64_t(fIn.size() - fInPos);
    // The result is an upper estimate, not a length. With 100 bytes unread and the peer still
    // writing it is 100 plus fFrameCap; once the peer has ended it is exactly 100.
    return fEndPoint != nullptr && !fPeerEnded ? buffered + int64_t(fFrameCap) : buffered;
}

VError VSQLRawStream::PutData(const void* inBuffer, VSize inLength)
{
    if (GetLastError() != VE_OK)
        return GetLastError();
    if (fEndPoint == nullptr)
        return SetError(MakeSQCOError(SQCO_ERR_NOT_CONNECTED));
    // Small writes gather here and leave as one frame when kRowsFrameTarget is reached. Until then
    // VE_OK means only that the bytes were buffered, so a send failure can show up in a later
    // call.
    fOut.append(static_cast<const char*>(inBuffer), inLength);
    return fOut.size() >= kRowsFrameTarget ? Flush() : VE_OK;
}

VError VSQLRawStream::Flush()
{
    if (GetLastError() != VE_OK)
        return GetLastError();
    if (fOut.empty())
        return VE_OK;
    if (!_Connected())
        return SetError(MakeSQCOError(SQCO_ERR_NOT_CONNECTED));
    VError err = WriteFrame(*fEndPoint, EFrame::kStreamData, fOut, fTimeoutMs);
    // The buffer is emptied even when the write failed. The stream is then in error and its end
    // point closed, so nothing would send those bytes again.
    fOut.clear();
    return err != VE_OK ? SetError(_Broken(err)) : VE_OK;
}

VError VSQLRawStream::_Fill()
{
    // Pending output goes first: the peer may be waiting for it before it answers, and both sides
    // would otherwise wait until the timeout.
    if (VError err = Flush(); err != VE_OK)
        return err;
    fIn.clear();
    fInPos = 0;
    // A data frame without payload is legal and just leads to another read. The loop ends with
    // bytes in fIn, at the peer's end, or on an error.
    while (fIn.empty()) {
        if (!_Connected())
            return MakeSQCOError(SQCO_ERR_NOT_CONNECTED);
        if (fPeerEnded)
            return VE_STREAM_EOF;
        EFrame type;
        VError err = ReadFrame(*fEndPoint, type, fIn, fFrameCap, fTimeoutMs);
        if (err != VE_OK)
            return _Broken(err);
        if (type == EFrame::kStreamEnd)
            fPeerEnded = true;
        else if (type != EFrame::kStreamData)
            return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
        // Whatever an end frame carries is dropped, so the loop comes round once more and reports
        // VE_STREAM_EOF.
        if (fPeerEnded)
            fIn.clear();
    }
    return VE_OK;
}

VError VSQLRawStream::GetData(void* outBuffer, VSize inLength, VSize* outCount)
{
    if (outCount != nullptr)
        *outCount = 0;
    if (GetLastError() != VE_OK)
        return GetLastError();
    auto* out = static_cast<char*>(outBuffer);
    VSize got = 0;
    // Reads go on across frames until the full length is there. Asking for 10 bytes when 4 are
    // buffered and the peer has ended copies 4, sets outCount to 4 and returns VE_STREAM_EOF. A
    // length of zero never reads from the peer.
    while (got < inLength) {
        if (fInPos == fIn.size()) {
            if (VError err = _Fill(); err != VE_OK) {
                if (outCount != nullptr)
                    *outCount = got;
                // The end of the stream is kept as the last error too, so later reads and writes
                // on this stream return it at once. No output is lost by that, since _Fill flushed
                // before it read.
                return SetError(err);
            }
        }
        const VSize n = std::min<VSize>(inLength - got, VSize(fIn.size() - fInPos));
        std::memcpy(out + got, fIn.data() + fInPos, n);
        fInPos += n;
        got += n;
    }
    if (outCount != nullptr)
        *outCount = got;
    return VE_OK;
}

// Both directions must be finished before the connection can carry another request. Calling this
// again does nothing, because the first call clears fEndPoint.
void VSQLRawStream::End()
{
    if (fEndPoint == nullptr)
        return;
    if (GetLastError() == VE_OK)
        (void)Flush();
    if (_Connected()) {
        if (WriteFrame(*fEndPoint, EFrame::kStreamEnd, std::string(), fTimeoutMs) != VE_OK)
            (void)_Broken(MakeSQCOError(SQCO_ERR_TRANSPORT));
        // What the peer still writes, up to its own end, is not read by
        // anyone.
        std::string skipped;
        // Frames left unread here would be taken for the answer to the next request. If the peer's
        // end was already seen, the loop is skipped, as waiting for a second one would only time
        // out.
        while (!fPeerEnded && _Connected()) {
            EFrame type;
            if (ReadFrame(*fEndPoint, type, skipped, fFrameCap, fTimeoutMs) != VE_OK ||
                (type != EFrame::kStreamData && type != EFrame::kStreamEnd)) {
                (void)_Broken(MakeSQCOError(SQCO_ERR_TRANSPORT));
                break;
            }
            fPeerEnded = type == EFrame::kStreamEnd;
        }
    }
    // The check keeps a stream from clearing the registration of another one.
    if (fConnection != nullptr && fConnection->fOpenRaw == this)
        fConnection->fOpenRaw = nullptr;
    fConnection = nullptr;
    fEndPoint = nullptr;
}

VSQL8ZResultSet::~VSQL8ZResultSet() { CloseAndRelease(); }

const std::shared_ptr<const VSQL8ZResultSet::Columns>& VSQL8ZResultSet::NoColumns()
{
    // One empty set of columns is shared by all who ask; it is built on the first call, and the
    // language makes that initialisation thread safe.
    static const std::shared_ptr<const Columns> sNone = std::make_shared<Columns>();
    return sNone;
}

void VSQL8ZResultSet::UnUseRawStream()
{
    // Buffered output is sent, but the stream stays open and can be used again; CloseAndRelease is
    // what ends it.
    if (fRaw)
        (void)fRaw->Flush();
}

void VSQL8ZResultSet::CloseAndRelease()
{
    if (fRaw)
        fRaw->End();
}

// --- Connections -----------------------------------------------------------

void CSQL8ZConnection::Close()
{
    // The raw stream ends first, while the end point is still open, so that its end frame goes out
    // ahead of the quit frame.
    if (fOpenRaw != nullptr) {
        fOpenRaw->End();
        fOpenRaw = nullptr;
    }
    // Also covers a connection that never got an end point and a second call to Close.
    if (!IsConnected())
        return;
    (void)WriteFrame(*fEndPoint, EFrame::kQuit, std::string(), 1000);
    fEndPoint->Close();
}

VError CSQL8ZConnection::_Broken(VError inCode)
{
    // After a failed or malformed frame the position in the byte stream is unknown, so the
    // connection can't be reused. The end point is closed but not destroyed, which keeps the
    // pointer held by an open raw stream valid.
    if (fEndPoint)
        fEndPoint->Close();
    return inCode;
}

// Two outcomes are kept apart: the return value tells whether the exchange worked, and outCode
// carries the server's own answer. A server refusal leaves the connection open.
VError CSQL8ZConnection::_Request(EFrame inType, const std::string& inPayload, VError& outCode)
{
    outCode = VE_OK;
    if (!IsConnected())
        return MakeSQCOError(SQCO_ERR_NOT_CONNECTED);
    VError err = WriteFrame(*fEndPoint, inType, inPayload, Wait(fIdleTimeOut));
    if (err != VE_OK)
        return _Broken(err);
    EFrame type;
    std::string reply;
    if ((err = ReadFrame(*fEndPoint, type, reply, fFrameCap, Wait(fIdleTimeOut))) != VE_OK)
        return _Broken(err);
    Reader r(reply);
    uint64_t code = 0;
    // Both reply types must begin with a 64-bit code, so a kDone frame can also bring a code other
    // than zero.
    if ((type != EFrame::kDone && type != EFrame::kError) || !r.U64(code))
        return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
    outCode = code;
    return VE_OK;
}

VError CSQL8ZConnection::StartSQLServer()
{
    VError code;
    VError err = _Request(EFrame::kStartServer, std::string(), code);
    // A transport error wins; otherwise the caller gets the server's code.
    return err != VE_OK ? err : code;
}

VError CSQL8ZConnection::StopSQLServer()
{
    VError code;
    VError err = _Request(EFrame::kStopServer, std::string(), code);
    return err != VE_OK ? err : code;
}

VError CSQL8ZConnection::Execute(const VString& inText, const std::vector<Parameter>& inParameters,
                                 std::unique_ptr<VSQL8ZResultSet>& outResult, VString& outErrorText)
{
    outResult.reset();
    // This comes before the connection check because ending the stream can itself close the end
    // point.
    if (fOpenRaw != nullptr)
        fOpenRaw->End();
    if (!IsConnected())
        return MakeSQCOError(SQCO_ERR_NOT_CONNECTED);
    // The frame is written in place, its header once the payload is known,
    // in the room of the last request's frame.
    Writer w(std::move(fRequestRoom));
    const size_t frameAt = w.BeginFrame();
    w.Text(inText);
    w.U32(uint32_t(inParameters.size()));
    for (const Parameter& p : inParameters)
        WriteParameter(w, p);
    // Checked before anything is sent, so a statement that is too long fails alone and the
    // connection stays usable.
    if (w.FrameLength(frameAt) > fFrameCap)
        return MakeSQCOError(SQCO_ERR_FRAME_TOO_LONG);
    w.EndFrame(frameAt, EFrame::kExecute);
    VError err = WriteFrames(*fEndPoint, w.Data(), Wait(fIdleTimeOut));
    fRequestRoom = std::move(w.Data());
    KeepRoom(fRequestRoom);
    if (err != VE_OK)
        return _Broken(err);
    auto result = std::make_unique<VSQL8ZResultSet>();
    bool header = false;
    // The answer's frames are read into the room kept from the last answer.
    struct Room {
        std::string& fBytes;
        // The destructor runs on every way out of the loop, so each return passes through KeepRoom
        // without having to call it.
        ~Room() { KeepRoom(fBytes); }
    } room{fReplyRoom};
    std::string& reply = room.fBytes;
    for (;;) {
        EFrame type;
        if ((err = ReadFrame(*fEndPoint, type, reply, fFrameCap, Wait(fIdleTimeOut))) != VE_OK)
            return _Broken(err);
        Reader r(reply);
        switch (type) {
            case EFrame::kError: {
                uint64_t code = 0;
                // A code of zero is refused because the caller would read it as success while
                // outResult is empty. A well-formed error returns the server's code and keeps the
                // connection open.
                if (!r.U64(code) || !r.Text(outErrorText) || code == 0)
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                return code;
            }
            case EFrame::kResultHeader: {
                uint32_t affected = 0, columns = 0;
                // Only one header is allowed per answer. The two reads also prove that the reply
                // holds at least 8 bytes, so skipping the first 4 below can't go out of range.
                if (header || !r.U32(affected) || !r.U32(columns))
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                result->fAffected = int32_t(affected);
                // The same bytes as the last header's after the affected
                // count are the same columns: a statement sent again reads
                // its names once.
                const std::string_view described = std::string_view(reply).substr(4);
                if (fLastColumns && described == fLastColumnBytes) {
                    result->fColumns = fLastColumns;
                    header = true;
                    break;
                }
                auto read = std::make_shared<VSQL8ZResultSet::Columns>();
                // Each column takes at least five bytes: a claimed count
                // beyond what came reserves nothing.
                if (columns <= reply.size() / 5) {
                    read->fNames.reserve(columns);
                    read->fKinds.reserve(columns);
                }
                for (uint32_t c = 0; c < columns; ++c) {
                    VString name;
                    uint8_t kind = 0;
                    if (!r.Text(name) || !r.U8(kind))
                        return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                    read->fNames.push_back(name);
                    read->fKinds.push_back(kind);
                }
                // The cache changes only after every column was read, so a malformed header can't
                // leave half a description in it. Results share the columns and keep them alive
                // after the cache moves on.
                fLastColumns = read;
                fLastColumnBytes.assign(described);
                result->fColumns = std::move(read);
                header = true;
                break;
            }
            case EFrame::kRows: {
                uint32_t rows = 0;
                if (!header || !r.U32(rows))
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                const size_t columns = result->fColumns->fNames.size();
                // The service sends rows only for a result with columns: rows
                // of no column are a peer's claim that nothing bounds.
                if (columns == 0 && rows > 0)
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                // Each value takes at least a byte: a claimed count beyond
                // what came reserves nothing.
                std::vector<std::unique_ptr<VValueSingle>>& values = result->fValues;
                // Dividing instead of multiplying avoids overflow from a huge row count. With 3
                // columns and 300 bytes, up to 100 rows are believed.
                if (columns > 0 && rows <= reply.size() / columns) {
                    const size_t needed = values.size() + size_t(rows) * columns;
                    // Reserving exactly what each frame needs would move all values on every
                    // frame. With 600 values in a capacity of 600 and 300 more to come, 1200 are
                    // reserved rather than 900.
                    if (needed > values.capacity())
                        values.reserve(std::max(needed, 2 * values.capacity()));
                }
                for (uint32_t i = 0; i < rows; ++i)
                    for (size_t c = 0; c < columns; ++c) {
                        // Values lie row after row in one vector, so column c of row i within this
                        // frame is at i * columns + c from where the frame's values start.
                        values.emplace_back();
                        if (!r.Value(values.back()))
                            return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                    }
                result->fRowCount += rows;
                if (!r.AtEnd())
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                break;
            }
            case EFrame::kResultEnd: {
                uint8_t raw = 0;
                // The payload is either empty or a single byte of 0 or 1, where 1 announces that a
                // raw stream follows on this connection.
                if (!header || (!r.AtEnd() && (!r.U8(raw) || raw > 1 || !r.AtEnd())))
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                if (raw == 1)
                    result->fRaw = std::make_unique<VSQLRawStream>(this);
                // The result is handed over only here, so a caller never sees a partial one: on
                // any error outResult stays null.
                outResult = std::move(result);
                return VE_OK;
            }
            default:
                return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
        }
    }
}

CSQL8ZConnection* SQL8ZConnector::Connect(const Options& inOptions, VError& outError)
{
    outError = VE_OK;
    // The reference counted holder frees the connection on every early return below.
    VRefPtr<CSQL8ZConnection> c(new CSQL8ZConnection(), false);
    c->fLocal = inOptions.fLocal;
    c->fFrameCap = inOptions.fFrameCap != 0 ? inOptions.fFrameCap : kDefaultFrameCap;
    c->fIdleTimeOut = inOptions.fTimeOutMs;
    c->fEndPoint = std::make_unique<VTCPEndPoint>(inOptions.fPool);
    std::string why;
    const int32_t timeout = Wait(inOptions.fTimeOutMs);
    if (inOptions.fHost.GetLength() == 0 ||
        !c->fEndPoint->Connect(inOptions.fHost.ToStdString(), inOptions.fPort, timeout, why)) {
        outError = MakeSQCOError(SQCO_ERR_CONNECT);
        return nullptr;
    }
    if (inOptions.fSSL && !c->fEndPoint->StartTLS(timeout, why)) {
        c->fEndPoint->Close();
        outError = MakeSQCOError(SQCO_ERR_TLS);
        return nullptr;
    }
    // The password never crosses a plain connection: without TLS only the
    // local road (which carries none) logs in.
    if (!inOptions.fSSL && !inOptions.fLocal && GetRequireTLSForLogin()) {
        c->fEndPoint->Close();
        outError = MakeSQCOError(SQCO_ERR_TLS);
        return nullptr;
    }
    c->fEndPoint->SetReadSpin(kReadSpinMicroseconds);
    Writer w;
    w.U8(kProtocolVersion);
    w.Text(inOptions.fUser);
    w.Text(inOptions.fPassword);
    w.U8(inOptions.fLocal ? 1 : 0);
    VString uuid;
    if (inOptions.fLocal && !inOptions.fServerUserUUID.IsNull())
        inOptions.fServerUserUUID.GetString(uuid);
    // The text is written even when empty, so the login frame has the same fields in the same
    // order for every caller.
    w.Text(uuid);
    VError err = WriteFrame(*c->fEndPoint, EFrame::kLogin, w.Data(), timeout);
    // The password's bytes do not outlive the frame.
    std::fill(w.Data().begin(), w.Data().end(), '\0');
    EFrame type;
    std::string reply;
    if (err == VE_OK)
        err = ReadFrame(*c->fEndPoint, type, reply, c->fFrameCap, timeout);
    // Returning here also keeps type from being read below when no frame arrived to set it.
    if (err != VE_OK) {
        c->fEndPoint->Close();
        outError = err;
        return nullptr;
    }
    if (type != EFrame::kAccepted) {
        c->fEndPoint->Close();
        Reader r(reply);
        uint64_t code = 0;
        // A refusal without a usable code becomes SQCO_ERR_MALFORMED, so a null return never comes
        // with VE_OK.
        outError = type == EFrame::kError && r.U64(code) && code != 0 ? code : MakeSQCOError(SQCO_ERR_MALFORMED);
        return nullptr;
    }
    // The extra reference belongs to the caller, who must release it; the holder gives up its own
    // on return.
    c->Retain();
    return c.Get();
}
