// The toolbox logger: formatting of entries (one escaped line, secrets
// hidden), the process logger fanning entries out to its outputs, and the
// standard-output, syslog and capture outputs.
#include "platform/core/VLog.h"

#include <syslog.h>

#include <atomic>
#include <ctime>

namespace ovak {

namespace {

// Turns log entries into single text lines and hands them to the registered outputs. VLogger::Log
// checks under the logger's mutex whether an output accepts the level, numbers a copy of the
// entry, formats it once and passes both entry and line to each accepting output. The outputs
// write the line to a stream, to syslog, or into memory for later reading. The counter below is
// shared by all loggers, while each logger guards its own output list.
std::atomic<uint64_t> sLogSequence{0};

// Appends UTF-8 text with control characters escaped, so that an entry
// always stays one line whatever its message holds.
void AppendEscaped(std::string& ioLine, const std::string& inText)
{
    static const char kHex[] = "0123456789ABCDEF";
    // The unsigned type matters: UTF-8 bytes from 0x80 up pass through unchanged, and the shift
    // below yields an index from 0 to 15. Byte 0x1B, for example, becomes \x1B.
    for (unsigned char c : inText) {
        switch (c) {
            case '\n': ioLine += "\\n"; break;
            case '\r': ioLine += "\\r"; break;
            case '\t': ioLine += "\\t"; break;
            // Doubled so that a backslash already in the text can't be mistaken for the start of
            // an escape written here.
            case '\\': ioLine += "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    ioLine += "\\x";
                    ioLine += kHex[c >> 4];
                    ioLine += kHex[c & 15];
                } else {
                    ioLine += char(c);
                }
        }
    }
}

// Reads the code as four characters, highest byte first: 0x41424344 gives ABCD. Bytes outside
// printable ASCII become a question mark, so 0x41420044 gives AB?D and the result needs no
// escaping.
std::string SignatureText(OsType inSource)
{
    if (inSource == 0)
        return "INFO";
    std::string sig;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((inSource >> shift) & 0xFF);
        sig += (c >= 32 && c <= 126) ? c : '?';
    }
    return sig;
}

}  // namespace

std::string VLog_LevelName(int32_t inLevel)
{
    switch (inLevel) {
        case kLOG_TRACE: return "TRACE";
        case kLOG_DEBUG: return "DEBUG";
        case kLOG_INFO: return "INFO";
        case kLOG_WARNING: return "WARNING";
        case kLOG_ERROR: return "ERROR";
        case kLOG_FATAL: return "FATAL";
        default: return "LEVEL" + std::to_string(inLevel);
    }
}

VLogEntry& VLogEntry::AddValue(const char* inName, int64_t inValue)
{
    VString text;
    text.AppendLong8(inValue);
    fFields.push_back({inName, text, false});
    return *this;
}

// Fields are separated by tabs, which is unambiguous because AppendEscaped rewrites tabs inside
// messages, names and values. A warning from ABCD with one field reads WARNING, 'ABCD', the
// message, then size=12. Task and error parts appear only when set.
std::string VLog_FormatEntry(const VLogEntry& inEntry)
{
    std::string line = VLog_LevelName(inEntry.fLevel);
    line += "\t'";
    line += SignatureText(inEntry.fSource);
    line += "'\t";
    AppendEscaped(line, inEntry.fMessage.ToStdString());
    for (const VLogField& field : inEntry.fFields) {
        line += '\t';
        AppendEscaped(line, field.fName);
        line += '=';
        // The secret value never enters the line, so outputs that write only the line can't reveal
        // it.
        if (field.fSecret)
            line += "***";
        else
            AppendEscaped(line, field.fValue.ToStdString());
    }
    if (inEntry.fTaskID != 0) {
        line += "\ttask_id=";
        line += std::to_string(inEntry.fTaskID);
    }
    if (inEntry.fErrorCode != VE_OK) {
        line += "\terror_code='";
        line += SignatureText(ErrorComponent(inEntry.fErrorCode));
        line += "' ";
        line += std::to_string(ErrorNumber(inEntry.fErrorCode));
    }
    return line;
}

ILogOutput::~ILogOutput() = default;

VStdOutLogOutput::VStdOutLogOutput(uint32_t inLevelMask, std::FILE* inStream)
    : ILogOutput(inLevelMask), fStream(inStream != nullptr ? inStream : stdout)
{
}

void VStdOutLogOutput::Write(const VLogEntry&, const std::string& inLine)
{
    // Starts empty so that a failed time conversion still prints the entry, just without its
    // stamp.
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::fprintf(fStream, "%s\t%s\n", stamp, inLine.c_str());
    // Flushed per entry, so a line isn't left in the stdio buffer if the process dies.
    std::fflush(fStream);
}

VSysLogOutput::VSysLogOutput(const VString& inName, uint32_t inLevelMask)
    : ILogOutput(inLevelMask), fName(inName.ToStdString())
{
    // openlog may keep the pointer instead of copying the name, so the text has to live in fName
    // until closelog runs in the destructor.
    openlog(fName.c_str(), LOG_PID, LOG_USER);
}

VSysLogOutput::~VSysLogOutput()
{
    closelog();
}

int VSysLogOutput::SysLogPriority(int32_t inLevel)
{
    switch (inLevel) {
        case kLOG_FATAL: return LOG_CRIT;
        case kLOG_ERROR: return LOG_ERR;
        case kLOG_WARNING: return LOG_WARNING;
        case kLOG_INFO: return LOG_INFO;
        default: return LOG_DEBUG;
    }
}

void VSysLogOutput::Write(const VLogEntry& inEntry, const std::string& inLine)
{
    // The text goes through "%s": it is never taken as a format.
    syslog(SysLogPriority(inEntry.fLevel), "%s", inLine.c_str());
}

void VCaptureLogOutput::Write(const VLogEntry& inEntry, const std::string& inLine)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // Masks a copy, since the caller's entry is const and goes on to other outputs with its values
    // intact. The line arrives already masked.
    VLogEntry kept = inEntry;
    for (VLogField& field : kept.fFields)
        if (field.fSecret)
            field.fValue = "***";
    fEntries.push_back(std::move(kept));
    fLines.push_back(inLine);
}

std::vector<VLogEntry> VCaptureLogOutput::GetEntries() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fEntries;
}

std::vector<std::string> VCaptureLogOutput::GetLines() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fLines;
}

void VCaptureLogOutput::Clear()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fEntries.clear();
    fLines.clear();
}

ILogger::~ILogger() = default;

uint64_t ILogger::GetSequenceNumber()
{
    // fetch_add returns the previous value, so adding 1 makes the first number 1. Relaxed order is
    // enough for unique numbers, as no other data is published through the counter.
    return sLogSequence.fetch_add(1, std::memory_order_relaxed) + 1;
}

VLogger::VLogger() = default;
VLogger::~VLogger() = default;

void VLogger::AddOutput(ILogOutput* inOutput)
{
    if (inOutput == nullptr)
        return;
    std::lock_guard<std::mutex> lock(fMutex);
    // Adding the same output twice has no effect; otherwise each entry would reach it twice.
    for (const auto& output : fOutputs)
        if (output.Get() == inOutput)
            return;
    fOutputs.emplace_back(inOutput);
}

void VLogger::RemoveOutput(ILogOutput* inOutput)
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto it = fOutputs.begin(); it != fOutputs.end(); ++it)
        if (it->Get() == inOutput) {
            fOutputs.erase(it);
            return;
        }
}

void VLogger::RemoveAllOutputs()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fOutputs.clear();
}

// Lets a caller skip building an entry nobody wants. The answer can be outdated once the lock is
// released, so _Log checks again.
bool VLogger::ShouldLog(int32_t inLevel) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (const auto& output : fOutputs)
        if (output->Accepts(inLevel))
            return true;
    return false;
}

void VLogger::Log(const VLogEntry& inEntry)
{
    // Logging never fails its caller: out of memory, the entry is dropped.
    try {
        _Log(inEntry);
    } catch (...) {
    }
}

void VLogger::_Log(const VLogEntry& inEntry)
{
    // Held through the writes, so entries don't interleave and the output list can't change
    // meanwhile. An output must not call back into this logger from Write: the mutex isn't
    // recursive.
    std::lock_guard<std::mutex> lock(fMutex);
    bool wanted = false;
    for (const auto& output : fOutputs)
        wanted = wanted || output->Accepts(inEntry.fLevel);
    // Leaves before copying, numbering and formatting, so unwanted entries cost little and use up
    // no sequence number.
    if (!wanted)
        return;
    VLogEntry entry = inEntry;
    entry.fSequence = GetSequenceNumber();
    std::string line = VLog_FormatEntry(entry);
    for (const auto& output : fOutputs)
        if (output->Accepts(entry.fLevel))
            output->Write(entry, line);
}

void VLogger::Log(int32_t inLevel, OsType inSource, const VString& inMessage)
{
    Log(VLogEntry(inLevel, inSource, inMessage));
}

}  // namespace ovak
