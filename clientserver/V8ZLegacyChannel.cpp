// A legacy channel as a byte stream (see V8ZLegacyChannel.h).
#include "clientserver/detail/V8ZLegacyChannel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "clientserver/Network/NC/COMMON/detail/C8ZConn.h"
#include "clientserver/Network/NC/COMMON/detail/CommPB.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZLegacyCalls.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/network/VServerNetTools.h"

namespace ovak {

V8ZLegacyChannel::V8ZLegacyChannel(void* inChannel, void* inPhysical) : fChannel(inChannel), fPhysical(inPhysical)
{
    std::lock_guard<std::recursive_mutex> component(net_CommLock());
    if (fChannel != nullptr)
        if (const nc::C8ZConn* physical = static_cast<nc::C8ZProc*>(fChannel)->GetConn())
            std::memcpy(fIdentity, physical->GetIdentity(), sizeof fIdentity);
}

V8ZLegacyChannel::~V8ZLegacyChannel() { (void)Close(); }

VError V8ZLegacyChannel::_Fail(int32_t inResult)
{
    // The channel refuses or the peer closed it: nothing more can come.
    if (inResult == nc::kNCNoChannel)
        return kConnError_NoEndPoint;
    if (inResult == nc::kNCAborted && !fAborted.load())
        return MakeServerNetError(EServerNetCode::kTimedOut);
    return kConnError_Failed;
}

VError V8ZLegacyChannel::_Fill(int32_t inTimeoutMs)
{
    if (fChannel == nullptr || fAborted.load())
        return kConnError_NoEndPoint;
    nc::CommPB read;
    read.fChannel = fChannel;
    read.fSelector = nc::kNCReadAnyLength;
    // While it waits, the connection keeps alive at the process's own
    // client/server time-out (0: the connection's period).
    if (V8ZTaskConcrete* process = GetCurrent8ZTask())
        read.fReadKeepAlive = int32_t(std::max<int64_t>(0, process->GetClientServerTimeOut()));
    (void)net_CallComp(read, 9);
    net_WaitCallCommCompletion(read, inTimeoutMs, &fAborted);
    net_ForgetCommPB(read);
    if (read.fResult != 0) {
        std::free(read.fBuffer);
        return _Fail(read.fResult);
    }
    fIn.clear();
    fInOffset = 0;
    if (read.fBuffer != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(read.fBuffer);
        fIn.assign(bytes, bytes + read.fLength);
        std::free(read.fBuffer);
    }
    return VE_OK;
}

VError V8ZLegacyChannel::Read(void* outBuffer, uint32_t inLength, int32_t inTimeoutMs)
{
    std::lock_guard<std::mutex> lock(fIOLock);
    auto* out = static_cast<uint8_t*>(outBuffer);
    uint32_t done = 0;
    while (done < inLength) {
        if (fInOffset == fIn.size()) {
            const VError err = _Fill(inTimeoutMs);
            if (err != VE_OK)
                return err;
            continue;   // an empty message brings nothing
        }
        const size_t n = std::min<size_t>(inLength - done, fIn.size() - fInOffset);
        std::memcpy(out + done, fIn.data() + fInOffset, n);
        fInOffset += n;
        done += uint32_t(n);
    }
    return VE_OK;
}

VError V8ZLegacyChannel::ReadSome(void* outBuffer, uint32_t* ioLength, int32_t inTimeoutMs)
{
    std::lock_guard<std::mutex> lock(fIOLock);
    if (fInOffset == fIn.size()) {
        // A time-out of 0 still gives the component one turn.
        const VError err = _Fill(inTimeoutMs > 0 ? inTimeoutMs : 1);
        if (err == MakeServerNetError(EServerNetCode::kTimedOut)) {
            *ioLength = 0;
            return MakeServerNetError(inTimeoutMs == 0 ? EServerNetCode::kNoData : EServerNetCode::kTimedOut);
        }
        if (err != VE_OK) {
            *ioLength = 0;
            return err;
        }
        if (fIn.empty()) {   // an empty message brings nothing
            *ioLength = 0;
            return MakeServerNetError(inTimeoutMs == 0 ? EServerNetCode::kNoData : EServerNetCode::kTimedOut);
        }
    }
    const size_t n = std::min<size_t>(*ioLength, fIn.size() - fInOffset);
    std::memcpy(outBuffer, fIn.data() + fInOffset, n);
    fInOffset += n;
    *ioLength = uint32_t(n);
    return VE_OK;
}

VError V8ZLegacyChannel::Write(const void* inPrefix, size_t inPrefixLength, const void* inData, size_t inLength)
{
    std::lock_guard<std::mutex> lock(fIOLock);
    if (fChannel == nullptr || fAborted.load())
        return kConnError_NoEndPoint;
    if (inPrefixLength + inLength == 0)
        return VE_OK;   // an empty message would tell the peer nothing
    std::vector<uint8_t> joined;
    if (inLength == 0) {
        // The prefix alone is the message.
        inData = inPrefix;
        inLength = inPrefixLength;
        inPrefixLength = 0;
    } else if (inPrefixLength >= size_t(nc::kWriteBeginMax) || inLength > size_t(INT32_MAX) - inPrefixLength) {
        // Too long for a prefix of its own: one message.
        joined.assign(static_cast<const uint8_t*>(inPrefix), static_cast<const uint8_t*>(inPrefix) + inPrefixLength);
        joined.insert(joined.end(), static_cast<const uint8_t*>(inData),
                      static_cast<const uint8_t*>(inData) + inLength);
        inData = joined.data();
        inLength = joined.size();
        inPrefixLength = 0;
    }
    if (inLength > size_t(nc::kMaxPayloadSize))
        return kConnError_Failed;   // the peer would drop the connection
    if (inPrefixLength > 0) {
        nc::CommPB begin;
        begin.fChannel = fChannel;
        begin.fBuffer = const_cast<void*>(inPrefix);
        begin.fLength = int32_t(inPrefixLength);
        (void)net_CallComp(begin, 20);
        net_ForgetCommPB(begin);
        if (begin.fResult != 0)
            return _Fail(begin.fResult);
    }
    // The component sends from the caller's memory, and a cut packet would
    // break the other channels of the connection: a lost peer ends the
    // write, and an abort ends it by ending the whole physical connection
    // once the packet has started. Either way the memory is no longer used
    // when the wait returns.
    nc::CommPB write;
    write.fChannel = fChannel;
    write.fBuffer = const_cast<void*>(inData);
    write.fLength = int32_t(inLength);
    (void)net_CallComp(write, 10);
    net_WaitCallCommCompletion(write, 0, &fAborted);
    net_ForgetCommPB(write);
    return write.fResult == 0 ? VE_OK : _Fail(write.fResult);
}

VError V8ZLegacyChannel::Close()
{
    std::lock_guard<std::mutex> lock(fIOLock);
    if (fChannel == nullptr)
        return VE_OK;
    nc::CommPB close;
    close.fChannel = fChannel;
    (void)net_CallComp(close, 8);
    net_WaitCallCommCompletion(close);
    {
        std::lock_guard<std::mutex> state(fStateLock);
        fChannel = nullptr;
        fPhysical = nullptr;
    }
    fIn.clear();
    fInOffset = 0;
    // A channel closed by its peer or with its connection ends well too.
    return close.fResult == 0 || close.fResult == nc::kNCNoChannel ? VE_OK : _Fail(close.fResult);
}

void V8ZLegacyChannel::Abort() { fAborted.store(true); }

bool V8ZLegacyChannel::IsSecure() const
{
    std::lock_guard<std::mutex> lock(fStateLock);
    if (fChannel == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> component(net_CommLock());
    const nc::C8ZConn* physical = static_cast<nc::C8ZProc*>(fChannel)->GetConn();
    return physical != nullptr && physical->IsSecure();
}

VString V8ZLegacyChannel::GetPeerIP() const
{
    std::lock_guard<std::mutex> lock(fStateLock);
    if (fChannel == nullptr)
        return VString();
    nc::CommPB ip;
    ip.fChannel = fChannel;
    ip.fSelector = nc::FourCharCode("ipcl");
    if (net_CallComp(ip, 12) != 0 || ip.fValue == 0)
        return VString();
    return ServerNetTools::GetStringFromIP4(uint32_t(ip.fValue));
}

}   // namespace ovak
