// What the host database's owners ask of its client/server request log
// (the log itself is the client/server layer's VRequestLogger): whether it
// logs, its number, starting and stopping it, how many logs it keeps, and
// the messages that methods write into it.
// Thread rule: the implementation locks; any task may call.
#pragma once

#include <cstdint>

namespace ovak {

class CDB8ZBaseContext;
class VString;

class IRequestLogControl {
public:
    virtual ~IRequestLogControl() = default;
    virtual bool IsLogging() const = 0;
    virtual int32_t GetLogNumber() const = 0;
    // Stops any log in progress and starts the log of that number.
    virtual void RestartLog(int32_t inNumber) = 0;
    virtual void StopLog() = 0;
    virtual void SetLogMaxNumberToKeep(uint32_t inCount) = 0;
    // A message line of the component (a four-character code) for the
    // process of the engine context (may be null); nothing while the log
    // is not open.
    virtual void LogMessage(uint32_t inComponent, CDB8ZBaseContext* inContext, const VString& inMessage) = 0;
    // When the log in progress started (a time stamp in milliseconds, 0
    // while none records), and whether files of the log of that number
    // exist.
    virtual int64_t GetStartStamp() const { return 0; }
    virtual bool HasLogsFiles(int32_t) const { return false; }
};

}   // namespace ovak
