// The process channel (see VProcessChannel.h): its state in the owner
// context, and the raw transfers with their errors.
#include "Sources/CoreRuntime/detail/VProcessChannel.h"

#include <algorithm>
#include <vector>

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "Sources/CoreRuntime/detail/VSerialPort.h"
#include "platform/core/VError.h"
#include "platform/core/VFileDesc.h"
#include "platform/gui/XMacEvent.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Second argument of procerr and ThrowFileError8ZIfNecessary. Document failures use the read or
// write number; a missing channel, a time-out and an interruption all use the transfer number.
constexpr int16_t chan_kMsgTransfer = 52;
constexpr int16_t chan_kMsgRead = 41;
constexpr int16_t chan_kMsgWrite = 42;
constexpr int32_t chan_kNoChannel = -28;
constexpr int32_t chan_kTimeOut = -9990;
constexpr int32_t chan_kInterrupted = -9994;
constexpr int32_t chan_kUnknownReference = -51;
// About 10 ticks (166 * 60 / 1000 = 9.96), so a waiting read may notice a time-out or the
// interrupt keys up to one pause late.
constexpr int32_t chan_kPollMs = 166;
constexpr VError chan_kMissingDocument = MakeError(kCOMPONENT_TOOLBOX, 600);

// Time in sixtieths of a second, the unit fTimeOut is compared in: 500 ms gives 30. Multiplying
// before dividing keeps intervals shorter than a second from being lost.
int64_t chan_Ticks() { return VTaskMgr::GetMilliseconds() * 60 / 1000; }

// Null also covers a link with no file manager, so callers have a single failure case to test.
VFileDesc* chan_Document(runtime8zLink* inLink, int32_t inReference)
{
    V8ZFileManager* files = V8ZFileManager::Of(inLink);
    return files != nullptr ? files->GetFileByID(inReference) : nullptr;
}

}   // namespace

VProcessChannel::VProcessChannel() = default;
VProcessChannel::~VProcessChannel() = default;

// Creates the channel on first use and stores it in the language context, so later calls from the
// same context share its document, port and time-out. Null only without a language context. The
// caller gets a plain pointer and must not release it.
VProcessChannel* GetProcessChannel(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (context == nullptr)
        return nullptr;
    // The cast yields null both for an empty slot and for a state of another class; in either case
    // a new channel is installed below.
    if (auto* channel = dynamic_cast<VProcessChannel*>(context->GetChannelState()))
        return channel;
    VRefPtr<VProcessChannel> made = AdoptRef(new VProcessChannel);
    context->SetChannelState(made.Get());
    return made.Get();
}

// Spreads each byte over two characters from 0x40 to 0x4F, high half first, so the line carries no
// control codes: 0x3A becomes 0x43 0x4A ("CJ").
std::string xtranstab(const void* inBytes, size_t inCount)
{
    const auto* b = static_cast<const uint8_t*>(inBytes);
    std::string out(inCount * 2, '\0');
    for (size_t i = 0; i < inCount; ++i) {
        out[2 * i] = char(0x40 + (b[i] >> 4));
        out[2 * i + 1] = char(0x40 + (b[i] & 15));
    }
    return out;
}

// Inverse of xtranstab. Narrowing to 8 bits drops the 0x40 marker of the first character (0x43 <<
// 4 is 0x430, kept as 0x30), while the second has it subtracted: 0x43 0x4A gives 0x3A again. An
// odd last byte is ignored.
std::string xdetranstab(const void* inBytes, size_t inCount)
{
    const auto* b = static_cast<const uint8_t*>(inBytes);
    std::string out(inCount / 2, '\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(uint8_t((b[2 * i] << 4) | uint8_t(b[2 * i + 1] - 0x40)));
    return out;
}

// Reads the keys as they are at this moment, so the combination must be held down until a transfer
// loop polls it.
bool interruptcom()
{
    return XMacEvent::IsCurrentControlKeyDown() && XMacEvent::IsCurrentAlternateKeyDown() &&
           XMacEvent::IsCurrentShiftKeyDown();
}

bool puttab(int32_t inReference, const void* inBytes, int32_t inCount, runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    // Reference 0 means the current channel. Its document, if it has one, takes precedence over
    // the serial port.
    if (inReference == 0 && channel != nullptr)
        inReference = channel->fDocument;
    if (inReference != 0) {
        VFileDesc* desc = chan_Document(inLink, inReference);
        if (desc == nullptr) {
            // A result of 0 means the file error was not raised there, so procerr reports a
            // general one instead; the read and write failures below follow the same pattern.
            if (ThrowFileError8ZIfNecessary(inLink->fBlock, chan_kMsgWrite, chan_kMissingDocument, VString()) == 0)
                (void)procerr(inLink->fBlock, chan_kMsgWrite, -43);
            return false;
        }
        // A count of 0 or less writes nothing and succeeds, but only once the document has been
        // found.
        const VError err = inCount > 0 ? desc->PutData(inBytes, VSize(inCount)) : VE_OK;
        if (err != VE_OK) {
            if (ThrowFileError8ZIfNecessary(inLink->fBlock, chan_kMsgWrite, err, desc->GetPath().GetPath()) == 0)
                (void)procerr(inLink->fBlock, chan_kMsgWrite, -36);
            return false;
        }
        return true;
    }
    if (channel == nullptr || channel->fSerialPort == nullptr) {
        (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kNoChannel);
        return false;
    }
    VSerialPort& port = *channel->fSerialPort;
    const auto* p = static_cast<const uint8_t*>(inBytes);
    // The port may take only part of the bytes. When it takes them all, the loop is skipped, with
    // no yield and no time-out check.
    int32_t sent = port.Write(p, inCount);
    if (sent < 0)
        return false;   // the POSIX error stays on the stack
    // Never restarted, so the time-out limits the whole remainder of the transfer, not each pause
    // as in gettab_serial. A time-out of 0 means no limit, leaving the interrupt keys as the way
    // out of a blocked line.
    const int64_t start = chan_Ticks();
    while (sent < inCount) {
        VTaskMgr::Yield();
        if (channel->fTimeOut != 0 && chan_Ticks() - start > channel->fTimeOut) {
            (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kTimeOut);
            return false;
        }
        if (interruptcom()) {
            (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kInterrupted);
            return false;
        }
        const int32_t n = port.Write(p + sent, inCount - sent);
        if (n < 0)
            return false;
        if (n == 0) {
            // The line is full: wait for room without spinning.
            VTask::Sleep(1);
            continue;
        }
        sent += n;
    }
    return true;
}

// Reading less than asked is still a success, so callers must look at outRead: with 10 bytes left
// and 16 requested, it answers true and 10.
bool gettab_file(runtime8zLink* inLink, int32_t inReference, void* outBytes, int32_t inCount, int32_t* outRead)
{
    *outRead = 0;
    VFileDesc* desc = chan_Document(inLink, inReference);
    if (desc == nullptr) {
        (void)procerr(inLink->fBlock, chan_kMsgRead, chan_kUnknownReference);
        return false;
    }
    // A position past the end counts as nothing left. Taking the smaller of the two values also
    // keeps the result within 32 bits for large documents.
    const int64_t remaining = std::max<int64_t>(0, desc->GetSize() - desc->GetPos());
    const int32_t want = int32_t(std::min<int64_t>(std::max(inCount, 0), remaining));
    VSize read = 0;
    const VError err = want > 0 ? desc->GetData(outBytes, VSize(want), read) : VE_OK;
    if (err != VE_OK) {
        if (ThrowFileError8ZIfNecessary(inLink->fBlock, chan_kMsgRead, err, desc->GetPath().GetPath()) == 0)
            (void)procerr(inLink->fBlock, chan_kMsgRead, -36);
        return false;
    }
    *outRead = int32_t(read);
    return true;
}

// Fills the buffer completely or fails; after a failure it may hold the bytes that arrived before.
// A count of 0 succeeds without needing a channel.
bool gettab_serial(runtime8zLink* inLink, void* outBytes, int32_t inCount)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    auto* out = static_cast<uint8_t*>(outBytes);
    int32_t got = 0;
    int64_t last = chan_Ticks();
    while (got < inCount) {
        if (interruptcom()) {
            (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kInterrupted);
            return false;
        }
        if (channel != nullptr && channel->fTimeOut != 0 && chan_Ticks() - last > channel->fTimeOut) {
            (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kTimeOut);
            return false;
        }
        if (channel == nullptr || channel->fSerialPort == nullptr) {
            (void)procerr(inLink->fBlock, chan_kMsgTransfer, chan_kNoChannel);
            return false;
        }
        const int32_t available = channel->fSerialPort->CountAvailableBytes();
        if (available < 0)
            return false;
        if (available == 0) {
            // Only a pass that brought nothing waits: a line that delivers
            // keeps being read at once.
            VTask::Sleep(chan_kPollMs);
            continue;
        }
        got += channel->fSerialPort->Read(out + got, inCount - got);
        // Each arrival restarts the time-out, so a slow line may take any total time as long as no
        // single silence exceeds the limit.
        last = chan_Ticks();
    }
    return true;
}

bool getchannel(runtime8zLink* inLink, void* outBytes, int32_t inCount)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel != nullptr && channel->IsDocument()) {
        int32_t read = 0;
        // A short document read gives false without raising an error, and the bytes read are
        // already consumed.
        return gettab_file(inLink, channel->fDocument, outBytes, inCount, &read) && read == inCount;
    }
    return gettab_serial(inLink, outBytes, inCount);
}

// Answers -1 when the channel has no open document, which keeps that case distinct from 0, the end
// of the document.
int64_t channel_Remaining(runtime8zLink* inLink)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    VFileDesc* desc = channel != nullptr && channel->IsDocument() ? chan_Document(inLink, channel->fDocument) : nullptr;
    return desc != nullptr ? std::max<int64_t>(0, desc->GetSize() - desc->GetPos()) : -1;
}

namespace {

// Integers go out in the two-character form on a serial line but as raw bytes in a document, so a
// 4-byte value takes 8 bytes on the line.
bool chan_PutField(runtime8zLink* inLink, const uint8_t* inBytes, size_t inCount)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel != nullptr && channel->IsSerial()) {
        const std::string wire = xtranstab(inBytes, inCount);
        return puttab(0, wire.data(), int32_t(wire.size()), inLink);
    }
    return puttab(0, inBytes, int32_t(inCount), inLink);
}

bool chan_GetField(runtime8zLink* inLink, uint8_t* outBytes, size_t inCount)
{
    VProcessChannel* channel = GetProcessChannel(inLink);
    if (channel != nullptr && channel->IsSerial()) {
        // Room for a field of 4 bytes at most, two characters each; a wider field needs a larger
        // buffer.
        uint8_t wire[8];
        if (!gettab_serial(inLink, wire, int32_t(inCount * 2)))
            return false;
        const std::string bytes = xdetranstab(wire, inCount * 2);
        std::copy(bytes.begin(), bytes.end(), outBytes);
        return true;
    }
    return getchannel(inLink, outBytes, int32_t(inCount));
}

}   // namespace

// High byte first whatever the processor's order: 258 is written as 01 02, which a serial line
// carries as 40 41 40 42.
bool putint(int16_t inValue, runtime8zLink* inLink)
{
    const auto v = uint16_t(inValue);
    const uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    return chan_PutField(inLink, bytes, 2);
}

bool putlong(int32_t inValue, runtime8zLink* inLink)
{
    const auto v = uint32_t(inValue);
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return chan_PutField(inLink, bytes, 4);
}

// Leaves outValue untouched on failure.
bool getint(runtime8zLink* inLink, int16_t* outValue)
{
    uint8_t b[2];
    if (!chan_GetField(inLink, b, 2))
        return false;
    *outValue = int16_t(uint16_t((b[0] << 8) | b[1]));
    return true;
}

// Each byte is widened to unsigned before shifting, since a first byte of 0x80 or more shifted by
// 24 would not fit a signed int.
bool getlong(runtime8zLink* inLink, int32_t* outValue)
{
    uint8_t b[4];
    if (!chan_GetField(inLink, b, 4))
        return false;
    *outValue = int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
    return true;
}

}  // namespace ovak
