// Requests (see V8ZRequest.h).
#include "clientserver/V8ZRequest.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZErrorBag.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZConnect.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

std::atomic<uint32_t> sMaxReplySize{64u * 1024u * 1024u};
std::mutex sReceiverMutex;
V8ZMessageBoxReceiver sMessageBoxReceiver;
std::mutex sSignalMutex;
std::map<int32_t, V8ZCriticalNetworkErrorReceiver> sCriticalReceivers;
int32_t sNextReceiverID = 1;

// The process type of the controller task, whose code is never aborted here.
constexpr int32_t kControllerProcessType = -25;

uint16_t req_Swap16(uint16_t inValue) { return uint16_t((inValue >> 8) | (inValue << 8)); }
uint32_t req_Swap32(uint32_t inValue) { return __builtin_bswap32(inValue); }

void req_PutHeader(uint8_t outHeader[kRequestHeaderSize], int16_t inKind, uint32_t inLength, bool inSwap)
{
    uint16_t kind = uint16_t(inKind);
    uint32_t length = inLength;
    if (inSwap) {
        kind = req_Swap16(kind);
        length = req_Swap32(length);
    }
    std::memcpy(outHeader, &kind, 2);
    std::memcpy(outHeader + 2, &length, 4);
}

void req_GetHeader(const uint8_t inHeader[kRequestHeaderSize], int16_t& outKind, uint32_t& outLength, bool inSwap)
{
    uint16_t kind = 0;
    uint32_t length = 0;
    std::memcpy(&kind, inHeader, 2);
    std::memcpy(&length, inHeader + 2, 4);
    if (inSwap) {
        kind = req_Swap16(kind);
        length = req_Swap32(length);
    }
    outKind = int16_t(kind);
    outLength = length;
}

// Reads inLength bytes into the stream in pieces, so that a length the
// peer claims is never allocated before its bytes have come.
int16_t req_ReadBody(void* inConnection, uint32_t inLength, VPtrStream& outStream)
{
    outStream.Clear();
    if (outStream.OpenWriting() != VE_OK)
        return -108;
    std::vector<uint8_t> piece(std::min<uint32_t>(inLength, 65536));
    uint32_t left = inLength;
    while (left > 0) {
        const uint32_t n = std::min<uint32_t>(left, uint32_t(piece.size()));
        const int16_t code = readcomm(inConnection, piece.data(), n, -1, false);
        if (code != 0) {
            (void)outStream.CloseWriting();
            return code;
        }
        if (outStream.PutData(piece.data(), n) != VE_OK) {
            (void)outStream.CloseWriting();
            return -108;
        }
        left -= n;
    }
    (void)outStream.CloseWriting();
    return outStream.OpenReading() == VE_OK ? 0 : -108;
}

}   // namespace

void V8ZRequest_SetMaxReplySize(uint32_t inBytes) { sMaxReplySize.store(inBytes); }
uint32_t V8ZRequest_GetMaxReplySize() { return sMaxReplySize.load(); }

void clientserver_SetMessageBoxReceiver(V8ZMessageBoxReceiver inReceiver)
{
    std::lock_guard<std::mutex> lock(sReceiverMutex);
    sMessageBoxReceiver = std::move(inReceiver);
}

int16_t HandleMessages(V8ZDatabase_application*, void* inConnection, uint32_t inLength)
{
    if (inLength > sMaxReplySize.load())
        return kNetErr_Failed;
    VPtrStream body;
    const int16_t code = req_ReadBody(inConnection, inLength, body);
    if (code != 0)
        return code;
    V8ZMessageBoxReceiver receiver;
    {
        std::lock_guard<std::mutex> lock(sReceiverMutex);
        receiver = sMessageBoxReceiver;
    }
    if (receiver)
        receiver(body.GetDataPtr(), uint32_t(body.GetDataSize()));
    return 0;
}

int32_t ConnectCriticalNetworkError(V8ZCriticalNetworkErrorReceiver inReceiver)
{
    std::lock_guard<std::mutex> lock(sSignalMutex);
    const int32_t id = sNextReceiverID++;
    sCriticalReceivers[id] = std::move(inReceiver);
    return id;
}

void DisconnectCriticalNetworkError(int32_t inID)
{
    std::lock_guard<std::mutex> lock(sSignalMutex);
    sCriticalReceivers.erase(inID);
}

void SignalCriticalNetworkError(V8ZDatabase_application* inApp, VError inError)
{
    std::vector<V8ZCriticalNetworkErrorReceiver> receivers;
    {
        std::lock_guard<std::mutex> lock(sSignalMutex);
        for (auto& [id, receiver] : sCriticalReceivers)
            receivers.push_back(receiver);
    }
    for (auto& receiver : receivers)
        receiver(inApp, inError);
}

V8ZRequest* V8ZRequest::Create(V8ZDatabase_application* inApp, int16_t inKind)
{
    const bool swap = inApp != nullptr && inApp->ClientNeedsByteSwap();
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process != nullptr) {
        void* own = process->GetClientConnectionID();
        if (own == nullptr && process->WantsOwnServerConnection() && inApp != nullptr) {
            VRefPtr<IRefCountable> token(process->GetLoginToken(), false);
            VUUID processUUID = process->GetOptions() != nullptr ? process->GetOptions()->GetContextID() : VUUID();
            if (processUUID.IsNullUUID())
                processUUID.Regenerate();
            void* opened = nullptr;
            if (openconnection(inApp, token.Get(), &opened, processUUID, V8ZConnection::GetUserProcessIdleTimeOut()) ==
                0)
                own = opened;
            else if (opened != nullptr)
                (void)closecomm(opened);
            process->SetClientConnectionID(own);
        }
        if (own != nullptr)
            return new V8ZRequest(inApp, own, swap, inKind, true);
    }
    return new V8ZRequest(inApp, swap, inKind);
}

V8ZRequest* V8ZRequest::Create(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind)
{
    return new V8ZRequest(inApp, inConnection, inApp != nullptr && inApp->ClientNeedsByteSwap(), inKind, true);
}

V8ZRequest* V8ZRequest::Create(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind, bool inNeedSwap,
                               bool inSignalFatalErrors)
{
    return new V8ZRequest(inApp, inConnection, inNeedSwap, inKind, inSignalFatalErrors);
}

V8ZRequest::V8ZRequest(V8ZDatabase_application* inApp, void* inConnection, bool inNeedSwap, int16_t inKind,
                       bool inSignalFatalErrors)
    : fConnection(inConnection), fApp(inApp), fKind(inKind), fNeedSwap(inNeedSwap),
      fSignalFatalErrors(inSignalFatalErrors)
{
    fOutput.SetNeedSwap(inNeedSwap);
    (void)fOutput.OpenWriting();
    if (fConnection != nullptr)
        static_cast<V8ZConnection*>(fConnection)->BeginRequest();
}

V8ZRequest::V8ZRequest(V8ZDatabase_application* inApp, bool inNeedSwap, int16_t inKind)
    : fApp(inApp), fKind(inKind), fNeedSwap(inNeedSwap), fOwnsSharedConnection(inApp != nullptr)
{
    if (inApp != nullptr)
        fConnection = inApp->RetainSharedConnection();
    fOutput.SetNeedSwap(inNeedSwap);
    (void)fOutput.OpenWriting();
    if (fConnection != nullptr)
        static_cast<V8ZConnection*>(fConnection)->BeginRequest();
}

V8ZRequest::~V8ZRequest()
{
    CloseStreams();
    if (fConnection != nullptr)
        static_cast<V8ZConnection*>(fConnection)->EndRequest();
    if (fOwnsSharedConnection)
        fApp->ReleaseSharedConnection();
}

void V8ZRequest::CloseStreams()
{
    if (fInput.IsReading())
        (void)fInput.CloseReading();
    if (fOutput.IsWriting())
        (void)fOutput.CloseWriting();
}

VError V8ZRequest::_Write()
{
    uint8_t header[kRequestHeaderSize];
    req_PutHeader(header, fKind, uint32_t(fOutput.GetDataSize()), fNeedSwap);
    int16_t code = writeBegin(fConnection, header, sizeof header);
    if (code == 0)
        code = writecomm(fConnection, fOutput.GetDataPtr(), fOutput.GetDataSize(), 0);
    return code == 0 ? VE_OK : Make8ZLanguageError(code);
}

VError V8ZRequest::_ReadReply(VPtrStream& outStream, int16_t& outStatus, bool& outTransport)
{
    outTransport = false;
    for (;;) {
        uint8_t header[kRequestHeaderSize];
        int16_t code = readcomm(fConnection, header, sizeof header, -1, false);
        if (code != 0) {
            outTransport = true;
            return Make8ZLanguageError(code);
        }
        uint32_t length = 0;
        req_GetHeader(header, outStatus, length, fNeedSwap);
        if (length > sMaxReplySize.load()) {
            LogNetMessage(VString("8Z request, reply longer than the limit"), nullptr, nullptr, 6);
            outTransport = true;
            return Make8ZLanguageError(kNetErr_Failed);
        }
        if (outStatus == kReplyStatus_MessageBox) {
            code = HandleMessages(fApp, fConnection, length);
            if (code != 0) {
                outTransport = true;
                return Make8ZLanguageError(code);
            }
            continue;
        }
        code = req_ReadBody(fConnection, length, outStream);
        if (code == -108)
            return Make8ZLanguageError(-108);
        if (code != 0) {
            outTransport = true;
            return Make8ZLanguageError(code);
        }
        return VE_OK;
    }
}

VError V8ZRequest::_EvaluateStatus(int16_t inStatus, VPtrStream& ioBody)
{
    switch (inStatus) {
        case kReplyStatus_OK:
            return VE_OK;
        case kReplyStatus_ErrorWithBag: {
            uint64_t code = 0;
            if (ioBody.GetLong8(code) != VE_OK)
                code = 0;
            auto bag = AdoptRef(new VValueBag());
            if (code != 0 && bag->ReadFromStream(&ioBody) == VE_OK)
                V8ZErrorBag_PushErrors(*bag);
            return code != 0 ? VError(code) : Make8ZLanguageError(kReplyStatus_ErrorWithBag);
        }
        case kReplyStatus_Error: {
            uint64_t code = 0;
            if (ioBody.GetLong8(code) != VE_OK)
                code = 0;
            return code != 0 ? VError(code) : Make8ZLanguageError(kReplyStatus_Error);
        }
        default:
            return Make8ZLanguageError(inStatus);
    }
}

VError V8ZRequest::Send()
{
    fSent = true;
    VError result = fOutput.CloseWriting();
    if (result != VE_OK) {
        fLastError = result;
        return result;
    }
    bool transport = false;
    if (fConnection == nullptr) {
        result = Make8ZLanguageError(kNetErr_NoConnection);
        transport = true;
    } else {
        result = _Write();
        if (result != VE_OK) {
            transport = true;
            if (fKind == kRequest_Postpone || fKind == kRequest_PostponeSleeping)
                LogNetMessage(VString("8Z request, send, failed to write postpone request"), nullptr, nullptr, 6,
                              result);
        } else {
            int16_t status = 0;
            result = _ReadReply(fInput, status, transport);
            if (result == VE_OK)
                result = _EvaluateStatus(status, fInput);
            if ((fKind == kRequest_Postpone || fKind == kRequest_PostponeSleeping) && result != VE_OK) {
                LogNetMessage(VString("8Z request, send, failed to read postpone response"), nullptr, nullptr, 5,
                              result);
                result = VE_OK;
                transport = false;
            }
        }
    }
    if (transport) {
        if (fApp != nullptr)
            fApp->SetNetworkFatalError(true);
        if (fSignalFatalErrors) {
            SignalCriticalNetworkError(fApp, result);
            char text[80];
            std::snprintf(text, sizeof text, "8Z request, send, critical net trigger, error %d",
                          int(int32_t(uint32_t(result))));
            LogNetMessage(VString(text), nullptr, nullptr, 6, result);
            V8ZTaskConcrete* process = GetCurrent8ZTask();
            if (process != nullptr && process->GetType() != kControllerProcessType &&
                process->GetLanguageContext() != nullptr)
                GetLanguageBridge()->Abort(process->GetLanguageContext(), true);
        }
    }
    fLastError = result;
    return result;
}

int16_t V8ZRequest::GetError8Z() const
{
    VError err = fLastError;
    if (err == VE_OK)
        err = fSent ? fInput.GetLastError() : fOutput.GetLastError();
    if (err == VE_OK)
        return 0;
    if (OsType(err >> 32) == kComponent8ZRT)
        return int16_t(uint16_t(err));
    if (err == kConnError_Memory || err == VE_MEMORY_FULL)
        return -108;
    return -1;
}

VError V8ZRequest::ReadInputStream(VPtrStream& outStream)
{
    if (!fSent)
        return vThrowError(kConnError_NoEndPoint);
    CloseStreams();
    bool transport = false;
    int16_t status = 0;
    VError result = _ReadReply(outStream, status, transport);
    if (result == VE_OK)
        result = _EvaluateStatus(status, outStream);
    if (transport && fApp != nullptr)
        fApp->SetNetworkFatalError(true);
    return result;
}

St8ZRequest::St8ZRequest(int16_t inKind) : fRequest(V8ZRequest::Create(gDatabase_application, inKind)) {}
St8ZRequest::St8ZRequest(V8ZDatabase_application* inApp, int16_t inKind) : fRequest(V8ZRequest::Create(inApp, inKind))
{}
St8ZRequest::St8ZRequest(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind)
    : fRequest(inConnection != nullptr ? V8ZRequest::Create(inApp, inConnection, inKind)
                                       : V8ZRequest::Create(inApp, inKind))
{}
St8ZRequest::St8ZRequest(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind, bool inNeedSwap,
                         bool inSignalFatalErrors)
    : fRequest(V8ZRequest::Create(inApp, inConnection, inKind, inNeedSwap, inSignalFatalErrors))
{}
St8ZRequest::~St8ZRequest() { fRequest->Release(); }

namespace {
constexpr uint32_t kSendCacheFileMarkerVersions[] = {0xA0031300u, 0};
}
const Feature feature_SendCacheFileMarker{kSendCacheFileMarkerVersions};

bool VersionLess(uint32_t inA, uint32_t inB)
{
    const uint32_t a = (inA << 16) | (inA >> 16);
    const uint32_t b = (inB << 16) | (inB >> 16);
    return a < b;
}

bool Feature::IsSupported(uint32_t inVersion) const
{
    if (inVersion == 0)
        return false;
    for (const uint32_t* v = fVersions; *v != 0; ++v)
        if (((*v >> 8) & 0xFF) == ((inVersion >> 8) & 0xFF))
            return !VersionLess(inVersion, *v);
    return true;
}

}   // namespace ovak
