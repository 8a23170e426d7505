// The communication channel of a process: its serial port or the document
// it opened as channel (never both), the time-out and the character sets
// of its transfers, kept by the outermost language context of the process
// so that every context of it shares one. The raw transfers the channel,
// packet, variable and record commands share live here: bytes to a document
// or the channel, reads from a document or the serial port, and the 16-bit
// and 32-bit length fields (big-endian; on a serial line each byte goes as
// two bytes 0x40 + high nibble, 0x40 + low nibble).
// Thread rule: a channel belongs to the process whose context holds it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

namespace ovak {

class VSerialPort;

class VProcessChannel : public VObject, public IRefCountable {
public:
    VProcessChannel();
    ~VProcessChannel() override;

    VRefPtr<VSerialPort> fSerialPort;
    int32_t fDocument = 0;   // reference in the process's document table; 0: none
    int32_t fTimeOut = 0;    // ticks; 0 waits without limit
    CharSet fSendCharSet = VTC_UTF_8;
    CharSet fReceiveCharSet = VTC_UTF_8;
    // The longest message a receive allocates from a serial line.
    int32_t fMaxSerialMessage = 16 * 1024 * 1024;

    bool IsDocument() const { return fDocument != 0; }
    bool IsSerial() const { return fDocument == 0 && fSerialPort != nullptr; }
};

// The channel of the context's process (made on first use; null without a
// language context).
VProcessChannel* GetProcessChannel(runtime8zLink* inLink);

// The serial form of bytes and back (an odd trailing byte is dropped).
std::string xtranstab(const void* inBytes, size_t inCount);
std::string xdetranstab(const void* inBytes, size_t inCount);

// Sends to the document inReference, or with 0 to the channel.
[[nodiscard]] bool puttab(int32_t inReference, const void* inBytes, int32_t inCount, runtime8zLink* inLink);
// Up to inCount bytes of a document at its position; outRead tells how many.
[[nodiscard]] bool gettab_file(runtime8zLink* inLink, int32_t inReference, void* outBytes, int32_t inCount,
                               int32_t* outRead);
// Exactly inCount bytes from the serial port, within the time-out.
[[nodiscard]] bool gettab_serial(runtime8zLink* inLink, void* outBytes, int32_t inCount);
// Exactly inCount bytes from the channel (its document or serial port).
[[nodiscard]] bool getchannel(runtime8zLink* inLink, void* outBytes, int32_t inCount);
// What remains to read of the channel document (-1 for a serial channel
// or none).
int64_t channel_Remaining(runtime8zLink* inLink);

// Length fields on the channel, transcoded on a serial line.
[[nodiscard]] bool putint(int16_t inValue, runtime8zLink* inLink);
[[nodiscard]] bool putlong(int32_t inValue, runtime8zLink* inLink);
[[nodiscard]] bool getint(runtime8zLink* inLink, int16_t* outValue);
[[nodiscard]] bool getlong(runtime8zLink* inLink, int32_t* outValue);

// True while the Command, Option and Shift keys are held together.
bool interruptcom();

}  // namespace ovak
