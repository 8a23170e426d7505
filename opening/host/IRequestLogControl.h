// What the host database's owners ask of its client/server request log
// (the log itself is the client/server layer's VRequestLogger): whether it
// logs, its number, starting and stopping it, and how many logs it keeps.
// Thread rule: the implementation locks; any task may call.
#pragma once

#include <cstdint>

namespace ovak {

class IRequestLogControl {
public:
    virtual ~IRequestLogControl() = default;
    virtual bool IsLogging() const = 0;
    virtual int32_t GetLogNumber() const = 0;
    // Stops any log in progress and starts the log of that number.
    virtual void RestartLog(int32_t inNumber) = 0;
    virtual void StopLog() = 0;
    virtual void SetLogMaxNumberToKeep(uint32_t inCount) = 0;
};

}   // namespace ovak
