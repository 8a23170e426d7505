// The SQL connector's connections over the service's protocol.
#include "sql/remote/SQL8ZConnector.h"

#include "platform/network/VTCPEndPoint.h"

using namespace ovak;
using namespace sqlremote;

namespace {
int32_t Wait(uint32_t inMs) { return inMs == 0 ? 30 * 60 * 1000 : int32_t(inMs); }
}   // namespace

CSQL8ZConnection::~CSQL8ZConnection() { Close(); }

bool CSQL8ZConnection::IsConnected() const { return fEndPoint && fEndPoint->IsConnected(); }

bool CSQL8ZConnection::IsSecure() const { return fEndPoint && fEndPoint->IsSecure(); }

void CSQL8ZConnection::Close()
{
    if (!IsConnected())
        return;
    (void)WriteFrame(*fEndPoint, EFrame::kQuit, std::string(), 1000);
    fEndPoint->Close();
}

VError CSQL8ZConnection::_Broken(VError inCode)
{
    if (fEndPoint)
        fEndPoint->Close();
    return inCode;
}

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
    if ((type != EFrame::kDone && type != EFrame::kError) || !r.U64(code))
        return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
    outCode = code;
    return VE_OK;
}

VError CSQL8ZConnection::StartSQLServer()
{
    VError code;
    VError err = _Request(EFrame::kStartServer, std::string(), code);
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
    if (!IsConnected())
        return MakeSQCOError(SQCO_ERR_NOT_CONNECTED);
    Writer w;
    w.Text(inText);
    w.U32(uint32_t(inParameters.size()));
    for (const Parameter& p : inParameters)
        WriteParameter(w, p);
    if (w.Data().size() > fFrameCap)
        return MakeSQCOError(SQCO_ERR_FRAME_TOO_LONG);
    VError err = WriteFrame(*fEndPoint, EFrame::kExecute, w.Data(), Wait(fIdleTimeOut));
    if (err != VE_OK)
        return _Broken(err);
    auto result = std::make_unique<VSQL8ZResultSet>();
    bool header = false;
    std::string reply;
    for (;;) {
        EFrame type;
        if ((err = ReadFrame(*fEndPoint, type, reply, fFrameCap, Wait(fIdleTimeOut))) != VE_OK)
            return _Broken(err);
        Reader r(reply);
        switch (type) {
            case EFrame::kError: {
                uint64_t code = 0;
                if (!r.U64(code) || !r.Text(outErrorText) || code == 0)
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                return code;
            }
            case EFrame::kResultHeader: {
                uint32_t affected = 0, columns = 0;
                if (header || !r.U32(affected) || !r.U32(columns))
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                result->fAffected = int32_t(affected);
                for (uint32_t c = 0; c < columns; ++c) {
                    VString name;
                    uint8_t kind = 0;
                    if (!r.Text(name) || !r.U8(kind))
                        return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                    result->fNames.push_back(name);
                    result->fKinds.push_back(kind);
                }
                header = true;
                break;
            }
            case EFrame::kRows: {
                uint32_t rows = 0;
                if (!header || !r.U32(rows))
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                const size_t columns = result->fNames.size();
                for (uint32_t i = 0; i < rows; ++i) {
                    std::vector<std::unique_ptr<VValueSingle>> row(columns);
                    for (size_t c = 0; c < columns; ++c)
                        if (!r.Value(row[c]))
                            return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                    result->fRows.push_back(std::move(row));
                }
                if (!r.AtEnd())
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                break;
            }
            case EFrame::kResultEnd:
                if (!header)
                    return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
                outResult = std::move(result);
                return VE_OK;
            default:
                return _Broken(MakeSQCOError(SQCO_ERR_MALFORMED));
        }
    }
}

CSQL8ZConnection* SQL8ZConnector::Connect(const Options& inOptions, VError& outError)
{
    outError = VE_OK;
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
    Writer w;
    w.U8(kProtocolVersion);
    w.Text(inOptions.fUser);
    w.Text(inOptions.fPassword);
    w.U8(inOptions.fLocal ? 1 : 0);
    VString uuid;
    if (inOptions.fLocal && !inOptions.fServerUserUUID.IsNull())
        inOptions.fServerUserUUID.GetString(uuid);
    w.Text(uuid);
    VError err = WriteFrame(*c->fEndPoint, EFrame::kLogin, w.Data(), timeout);
    // The password's bytes do not outlive the frame.
    std::fill(w.Data().begin(), w.Data().end(), '\0');
    EFrame type;
    std::string reply;
    if (err == VE_OK)
        err = ReadFrame(*c->fEndPoint, type, reply, c->fFrameCap, timeout);
    if (err != VE_OK) {
        c->fEndPoint->Close();
        outError = err;
        return nullptr;
    }
    if (type != EFrame::kAccepted) {
        c->fEndPoint->Close();
        Reader r(reply);
        uint64_t code = 0;
        outError = type == EFrame::kError && r.U64(code) && code != 0 ? code : MakeSQCOError(SQCO_ERR_MALFORMED);
        return nullptr;
    }
    c->Retain();
    return c.Get();
}
