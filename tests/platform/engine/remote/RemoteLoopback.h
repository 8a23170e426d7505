// A network manager for tests of remote bases: each request of the engine's
// kinds goes straight to a serving session of this process, over the served
// base, as the server would answer it. It counts what it sent (in all and
// by kind), can change a reply before the client reads it, and can cut the
// connection as a killed client's would end.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8ZRemote.h"

namespace enginetest {

class LoopbackManager : public ovak::DB8ZNetworkManager {
public:
    explicit LoopbackManager(ovak::CDB8ZBase* inServed) : fOwned(std::make_unique<ovak::CDB8ZRemoteSession>(inServed))
    {}

    class Request : public ovak::IDB8ZStreamRequest {
    public:
        Request(LoopbackManager& inManager, int16_t inKind) : fManager(inManager), fKind(inKind)
        {
            (void)fOut.OpenWriting();
        }
        ovak::VStream* GetOutputStream() override { return &fOut; }
        ovak::VStream* GetInputStream() override { return &fIn; }
        ovak::VError Send() override
        {
            ++fManager.fSent;
            ++fManager.fSentByKind[fKind];
            if (!fManager.fOwned)
                return ovak::vThrowError(ovak::VE_STREAM_BAD_DATA, ovak::VString("connection ended"));
            (void)fOut.CloseWriting();
            (void)fOut.OpenReading();
            (void)fIn.OpenWriting();
            const bool served = fManager.fSession.Serve(fKind, fOut, fIn);
            (void)fIn.CloseWriting();
            if (!served)
                return ovak::vThrowError(ovak::VE_STREAM_BAD_DATA, ovak::VString("session closed"));
            if (fManager.fTamper)
                fManager.fTamper(fKind, fIn);
            return fIn.OpenReading();
        }

    private:
        LoopbackManager& fManager;
        int16_t fKind;
        ovak::VPtrStream fOut;
        ovak::VPtrStream fIn;
    };

    std::unique_ptr<ovak::IDB8ZStreamRequest> CreateRequest(ovak::CDB8ZBaseContext*, int16_t inKind) override
    {
        return std::make_unique<Request>(*this, inKind);
    }
    int32_t GetType() const override { return 1; }
    void GetServerAddressAndPort(ovak::VString& outAddress, int32_t* outPort) const override
    {
        outAddress = ovak::VString("127.0.0.1");
        if (outPort != nullptr)
            *outPort = -1;
    }
    int32_t GetServerVersion() const override { return 0; }

    // The connection ends as a killed client's would: the serving session
    // goes, the client's base is not told.
    void Cut() { fOwned.reset(); }

    std::unique_ptr<ovak::CDB8ZRemoteSession> fOwned;
    ovak::CDB8ZRemoteSession& fSession = *fOwned;
    std::function<void(int16_t, ovak::VPtrStream&)> fTamper;
    int fSent = 0;
    std::map<int16_t, int> fSentByKind;
};

}   // namespace enginetest
