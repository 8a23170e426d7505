// The serial line behind a process's communication channel: a channel
// number and a settings word turned into an open, configured character
// device (or one end of the internal pseudo-terminal pair for the ports 8
// and 9), with a receive buffer in front of it. Nothing moves in the
// background: counting, reading and writing happen in the calls of the
// process that owns the channel. Operating-system failures go on the error
// stack as "POSX" errors with the errno value.
// Devices are the real /dev/ttyS* ports, /dev/ttyUSB* and /dev/ttyACM* in
// name order, then the paths of the application setting
// "serial_extra_devices" (separated by ";").
// Thread rule: a port belongs to the process that holds it; the creation of
// the pseudo-terminal pair is locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VObject.h"

namespace ovak {

struct TParamPort {
    int32_t fSpeed = 0;
    int32_t fParity = 0;     // 0 none, 1 odd, 2 even
    int32_t fDataBits = 0;   // 6, 7, 8, or 0 for 5
    int32_t fStopBits = 0;   // 0 one, 1 one and a half, 2 two
    int32_t fPort = 0;       // -2 and -1 the first device, 8 and 9 the pseudo-terminal ends
    int32_t fSoftwareFlow = 0;
    int32_t fHardwareFlow = 0;
};

class VSerialPort : public VObject, public IRefCountable {
public:
    static constexpr int32_t kBufferRoom = 10240;
    static constexpr int32_t kMaxWrite = 1024;

    ~VSerialPort() override;
    VSerialPort(const VSerialPort&) = delete;
    VSerialPort& operator=(const VSerialPort&) = delete;

    // A new port (one reference) or null.
    static VSerialPort* Create(int32_t inChannel, int32_t inSettings);
    static void GetParamPort(int32_t inChannel, int32_t inSettings, TParamPort* outParams);
    // The device path of a port (the first device for -2 and -1).
    static bool MAC_GetSerialName(int32_t inPort, char* outBuffer, size_t inSize);
    static bool MAC_SetParamPort(int inDescriptor, const TParamPort* inParams);
    // Every serial device in enumeration order.
    static std::vector<std::string> ListDevices();

    // Bytes buffered after pulling what the device has; -1 on an error.
    int32_t CountAvailableBytes();
    // Moves up to inCount buffered bytes out; their number.
    int32_t Read(void* outBytes, int32_t inCount);
    // Sends at most kMaxWrite bytes; the number sent, or -1.
    int32_t Write(const void* inBytes, int32_t inCount);

    int32_t GetChannel() const { return fChannel; }
    int32_t GetSettings() const { return fSettings; }
    int GetDescriptor() const { return fDescriptor; }

private:
    VSerialPort(int32_t inChannel, int32_t inSettings, int inDescriptor, uint8_t* inBuffer);

    int32_t fChannel;
    int32_t fSettings;
    int fDescriptor;
    uint8_t* fBuffer;   // a 32-bit count, then kBufferRoom bytes
};

}   // namespace ovak
