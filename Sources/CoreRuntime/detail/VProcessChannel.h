// The channel of a process as the record transfer commands need it: the
// document the process opened as its channel, or the serial port when it
// has none. Only the least of it lives here: a channel interface that the
// document commands install per language context, and the 32-bit length
// read and write of the transfer format (little-endian).
// Thread rule: a channel belongs to the process whose context names it.
#pragma once

#include <cstdint>

class VDBLanguageContext;

namespace ovak {

class IProcessChannel {
public:
    virtual ~IProcessChannel() = default;
    // True for a document channel, false for the serial port.
    virtual bool IsDocument() const = 0;
    [[nodiscard]] virtual bool PutBytes(const void* inBytes, int64_t inCount) = 0;
    // Reads at most inCount bytes; the number read (less at the end).
    virtual int64_t GetBytes(void* outBytes, int64_t inCount) = 0;
};

// The channel of a language context's owner (not owned; null: none).
void SetProcessChannel(const VDBLanguageContext* inContext, IProcessChannel* inChannel);
IProcessChannel* GetProcessChannel(const VDBLanguageContext* inContext);

[[nodiscard]] bool putlong(IProcessChannel* inChannel, int32_t inValue);
[[nodiscard]] bool getlong(IProcessChannel* inChannel, int32_t& outValue);

}  // namespace ovak
