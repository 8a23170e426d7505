// The toolbox logger: entries with a level, the four-character signature of
// their source, a message and named values, handed to a logger that passes
// each one to the outputs whose level mask accepts it (standard output for
// headless runs, the system log, or a capture output for tests).
// Values flagged secret are never written: their text becomes "***".
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Message levels; a level mask has bit (1 << level) set for each level it
// accepts (0x70: info, warning and error; 0xE8: debug, warning, error, fatal).
enum ELogLevel : int32_t {
    kLOG_TRACE = 2,
    kLOG_DEBUG = 3,
    kLOG_INFO = 4,
    kLOG_WARNING = 5,
    kLOG_ERROR = 6,
    kLOG_FATAL = 7,
};
constexpr uint32_t LogLevelBit(int32_t inLevel) { return (inLevel >= 0 && inLevel < 32) ? (1u << inLevel) : 0u; }
constexpr uint32_t kLOG_MASK_ALL = 0xFCu;

// The level's name in a written line ("ERROR", ...); "LEVEL<n>" otherwise.
std::string VLog_LevelName(int32_t inLevel);

// Names of the values that the application's log entries carry.
namespace ILoggerBagKeys {
constexpr const char* message = "message";
constexpr const char* level = "level";
constexpr const char* component_signature = "component_signature";
constexpr const char* task_id = "task_id";
constexpr const char* error_code = "error_code";
constexpr const char* socket = "socket";
constexpr const char* peer_addr = "peer_addr";
}  // namespace ILoggerBagKeys

struct VLogField {
    std::string fName;
    VString fValue;
    bool fSecret = false;
};

class VLogEntry {
public:
    VLogEntry() = default;
    VLogEntry(int32_t inLevel, OsType inSource, const VString& inMessage)
        : fLevel(inLevel), fSource(inSource), fMessage(inMessage)
    {
    }

    VLogEntry& AddValue(const char* inName, const VString& inValue)
    {
        fFields.push_back({inName, inValue, false});
        return *this;
    }
    VLogEntry& AddValue(const char* inName, int64_t inValue);
    // A value that must never reach an output (a password, a key).
    VLogEntry& AddSecret(const char* inName, const VString& inValue)
    {
        fFields.push_back({inName, inValue, true});
        return *this;
    }

    int32_t fLevel = kLOG_INFO;
    OsType fSource = 0;           // 0 is written as "INFO"
    VString fMessage;
    int64_t fTaskID = 0;
    VError fErrorCode = VE_OK;
    uint64_t fSequence = 0;       // set by the logger
    std::vector<VLogField> fFields;
};

// The written form of an entry, one line without its end:
// "LEVEL\t'SIGN'\tmessage" then "\tname=value" per value (in the order
// added), "task_id" and "error_code" when not 0. Control characters of the
// message and values are escaped ("\n", "\t", "\xHH") so an entry is always
// one line; secret values are written "***".
std::string VLog_FormatEntry(const VLogEntry& inEntry);

// Where entries go. Thread rule: Write is called under the logger's lock.
class ILogOutput : public IRefCountable {
public:
    explicit ILogOutput(uint32_t inLevelMask) : fLevelMask(inLevelMask) {}
    ~ILogOutput() override;
    uint32_t GetLevelMask() const { return fLevelMask; }
    bool Accepts(int32_t inLevel) const { return (fLevelMask & LogLevelBit(inLevel)) != 0; }
    virtual void Write(const VLogEntry& inEntry, const std::string& inLine) = 0;

private:
    uint32_t fLevelMask;
};

// Standard output (or another open stream),
// each line prefixed with the UTC time, flushed after each entry.
class VStdOutLogOutput : public ILogOutput {
public:
    explicit VStdOutLogOutput(uint32_t inLevelMask, std::FILE* inStream = nullptr);
    void Write(const VLogEntry& inEntry, const std::string& inLine) override;

private:
    std::FILE* fStream;
};

// The system log (syslog), under the given name; one per process (the
// system log's name is process-wide).
class VSysLogOutput : public ILogOutput {
public:
    VSysLogOutput(const VString& inName, uint32_t inLevelMask);
    ~VSysLogOutput() override;
    void Write(const VLogEntry& inEntry, const std::string& inLine) override;
    static int SysLogPriority(int32_t inLevel);

private:
    std::string fName;   // kept alive: openlog keeps the pointer
};

// Keeps what it receives, for tests and for in-process viewers.
class VCaptureLogOutput : public ILogOutput {
public:
    explicit VCaptureLogOutput(uint32_t inLevelMask = kLOG_MASK_ALL) : ILogOutput(inLevelMask) {}
    void Write(const VLogEntry& inEntry, const std::string& inLine) override;
    std::vector<VLogEntry> GetEntries() const;
    std::vector<std::string> GetLines() const;
    void Clear();

private:
    mutable std::mutex fMutex;
    std::vector<VLogEntry> fEntries;
    std::vector<std::string> fLines;
};

class ILogger : public IRefCountable {
public:
    ~ILogger() override;
    // Whether an entry of that level would be written anywhere.
    virtual bool ShouldLog(int32_t inLevel) const = 0;
    virtual void Log(const VLogEntry& inEntry) = 0;
    // The next number of the process-wide log sequence (from 1).
    static uint64_t GetSequenceNumber();
};

// The logger of a process: a set of outputs.
// Thread rule: every member may be called from any task; one lock guards
// the outputs and serialises the writes.
class VLogger : public ILogger {
public:
    VLogger();
    ~VLogger() override;

    void AddOutput(ILogOutput* inOutput);
    void RemoveOutput(ILogOutput* inOutput);
    void RemoveAllOutputs();

    bool ShouldLog(int32_t inLevel) const override;
    void Log(const VLogEntry& inEntry) override;
    void Log(int32_t inLevel, OsType inSource, const VString& inMessage);

private:
    void _Log(const VLogEntry& inEntry);

    mutable std::mutex fMutex;
    std::vector<VRefPtr<ILogOutput>> fOutputs;
};

}  // namespace ovak
