// The debug log: lines of text in the Logs folder of the database for every
// command, method, member function, plug-in call and process start and end
// that the language runs, with the process, the nesting level, optional
// parameter lists and the time each call took. One log serves a database
// (held by its outermost language root) and one may serve a process (held
// by its language context); each call is a VDebugLoggerInfo on the entry
// stack of its process from its begin to its end. The command filter, one
// set of command numbers for the whole application, says which commands
// are logged (none: every command).
// Thread rule: any task. A logger's lock guards its file, its lines, the
// sequence numbers it gives and its pending entry; entry stacks belong to
// their process; the filter is replaced by an atomic swap, so a reader keeps
// the filter it took alive while another task replaces it.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class VDBLanguageRoot;
template <int N>
struct champvar_template;
namespace ovak {
class V8ZDatabase;
class V8ZTaskConcrete;
class VCodeDescriptor;
class V8ZPluginList;
class VSplitableLogFile;
struct runtime8zLink;
}   // namespace ovak

// One call of the log, from its begin line to its end line.
class VDebugLoggerInfo : public ovak::VObject, public ovak::IRefCountable {
public:
    enum EInfoType : int32_t {
        kCommand = 1,
        kMethod = 2,
        kMessage = 3,
        kPluginMessage = 4,
        kPluginEvent = 5,
        kPluginCommand = 6,
        kPluginCallback = 7,
        kProcess = 8,
        kMember = 9,
    };
    VDebugLoggerInfo(EInfoType inKind, int32_t inLevel);
    ~VDebugLoggerInfo() override;

    // Retains the new descriptor and releases the old one.
    void SetCodeDescriptor(ovak::VCodeDescriptor* inDescriptor);
    ovak::VCodeDescriptor* GetCodeDescriptor() const { return fDescriptor; }

    uint64_t fSequence = 0;
    uint64_t fBeginSequence = 0;
    int32_t fProcessNumber = -1;
    uint32_t fProcessUniqueID = 0;
    uint64_t fStartCounter = 0;
    int64_t fDuration = 0;   // microseconds
    EInfoType fKind;
    int32_t fLevel;
    int32_t fValue = 0;
    int32_t fPluginIndex = 0;
    int32_t fFormEvent = 0;
    std::string fText;          // UTF-8: parameters, message, process name or event code
    std::string fStartupUUID;   // process entries
    std::string fMemberName;    // member function entries
    // What the lines name the call by (UTF-8), found when the entry is made:
    // the command's name, the method's label, the plug-in command's name.
    std::string fName;
    // Of a plug-in entry: the plug-in's name, empty when no loaded plug-in
    // has that index (the line then has no plug-in part). Of a method: its
    // code kind (2 object, 3 form, others as 1).
    std::string fPluginName;
    int16_t fCodeKind = 1;

private:
    ovak::VCodeDescriptor* fDescriptor = nullptr;   // one reference
};

class VDebugLogger : public ovak::VObject, public ovak::IRefCountable {
public:
    using CommandSet = std::set<int32_t>;
    enum EOption : uint32_t {
        kOption_On = 1,
        kOption_Parameters = 2,
        kOption_Tabular = 4,
        kOption_Deferred = 8,
        kOption_NoPlugins = 16,
        kOption_NoMembers = 32,
    };

    explicit VDebugLogger(uint32_t inOptions);
    ~VDebugLogger() override;

    // ---- the command filter
    // The current filter, or null when every command is logged.
    static std::shared_ptr<const CommandSet> GetCommandsToLog();
    // Replaces the filter (null: every command is logged again).
    static void SetCommandsToLog(std::shared_ptr<const CommandSet> inCommands);
    static bool IsCommandLogged(int32_t inCommand);

    // ---- starting, stopping and asking
    // The database's log on the outermost root of inRoot: made (and
    // attached only when its file opens) or opened again with the options.
    // A log that cannot open changes nothing and raises no error.
    static void GlobalStartLog(VDBLanguageRoot* inRoot, uint32_t inOptions);
    // Closes the database's file and keeps the log, with the number of the
    // file to go on with.
    static void GlobalStopLog(VDBLanguageRoot* inRoot);
    // The same for the log of one process, on its context.
    static void ProcessStartLog(VDBLanguageContext_interpreted* inContext, uint32_t inOptions);
    static void ProcessStopLog(VDBLanguageContext_interpreted* inContext);
    // The options of the database's (or the context's own) log while its
    // file is open; 0 otherwise.
    static uint32_t GlobalLogOptions(VDBLanguageContext_interpreted* inContext);
    static uint32_t ProcessLogOptions(VDBLanguageContext_interpreted* inContext);
    static void GlobalSetLogMaxNumberToKeep(VDBLanguageRoot* inRoot, uint32_t inCount);
    // The full path of the file written now; empty without file.
    std::string GetLogFilPath() const;
    // The same of the database log of the application's host database (the
    // last database log that opened a file); empty when none writes.
    static std::string GetHostLogFilPath();

    // Opens (or opens again) the file of process inProcessUniqueID (0: the
    // database's) and writes the start-up line; whether it has a file.
    [[nodiscard]] bool Open(uint32_t inProcessUniqueID);
    bool IsOpen() const { return fOpen.load(std::memory_order_acquire); }
    uint32_t GetOptions() const { return fOptions.load(std::memory_order_relaxed); }
    int32_t GetResumeFileNumber() const;

    // ---- the entry points around execution (inContext: the calling
    // process's context). Each begin pushes one element on the process's
    // entry stack while a log with an open file is active for it, even when
    // the call is not logged; GlobalEndLog pops it. The command and method
    // begins answer whether they pushed.
    static bool GlobalLogCommand(ovak::runtime8zLink* inLink);
    static bool GlobalLogBeginMethod(VDBLanguageContext_interpreted* inContext);
    static bool GlobalLogMember(VDBLanguageContext_interpreted* inContext, const ovak::VString& inName,
                                champvar_template<256>** inParameters, int32_t inCount);
    // A call into plug-in inPluginIndex (its position in inPlugins, from 1):
    // inSelector the command's number within the plug-in, or a message code
    // of 0 or less; inParameters one address per declared parameter of the
    // command, in the forms the interpreter hands to the list. Both answer
    // whether they pushed an element (GlobalEndLog pops it).
    static bool GlobalLogPlugIn(VDBLanguageContext_interpreted* inContext, const ovak::V8ZPluginList* inPlugins,
                                int32_t inPluginIndex, int32_t inSelector, void* const* inParameters);
    // A plug-in's call back into the application (inPluginIndex 0: none).
    static bool GlobalLogExternCall(VDBLanguageContext_interpreted* inContext, const ovak::V8ZPluginList* inPlugins,
                                    int32_t inPluginIndex, int32_t inRoutine);
    static void GlobalLogTaskDidStart(ovak::V8ZTaskConcrete* inProcess);
    static void GlobalLogTaskWillDie(ovak::V8ZTaskConcrete* inProcess);
    // A free line (no end line, no entry on the stack).
    static void GlobalLogMessage(VDBLanguageContext* inContext, const ovak::VString& inText);
    static void GlobalEndLog(VDBLanguageContext* inContext);
    // A command handler run between GlobalLogCommand and GlobalEndLog: what
    // the command table's callers run while their context's active-logger
    // flag is set (kept out of line, so that their usual path holds one test).
    static void RunLoggedCommand(void (*inHandler)(ovak::runtime8zLink*), ovak::runtime8zLink& ioLink);

    // ---- the lines, as they are written (without the line feed)
    std::string BuildUserReadableLogString(uint32_t inElapsed, bool inBegin, bool inEnd,
                                           const VDebugLoggerInfo& inInfo) const;
    std::string BuildTabularLogString(uint32_t inElapsed, int32_t inMillisecondsToMidnight, bool inBegin, bool inEnd,
                                      const VDebugLoggerInfo& inInfo) const;
    // A parameter's text as the lines carry it: longer than 100 characters
    // shortened to the first 99, "..." and the last one (unless inWhole),
    // control characters escaped.
    static void ShortenParameter(ovak::VString& ioText, bool inWhole);
    static std::string GetPluginMessageName(int32_t inCode);
    // The name of command inNumber of a plug-in: empty without a plug-in at
    // the index; the delimited index and number when the list does not
    // hold that command for it.
    static std::string GetPluginCommandName(const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex,
                                            int32_t inNumber);
    // The parameters of such a call, each by its declared type; empty when
    // the command is unknown or declares none.
    static std::string GetPluginParameterList(VDBLanguageContext_interpreted* inContext,
                                              const ovak::V8ZPluginList* inPlugins, int32_t inPluginIndex,
                                              int32_t inNumber, void* const* inParameters);

    // ---- what the log needs of the layers above and of the machine
    // The Logs folder of a database (created when missing); false when
    // there is none. Installed by the application.
    using LogsFolderFinder = bool (*)(ovak::V8ZDatabase* inDatabase, std::string& outFolder);
    static void SetLogsFolderFinder(LogsFolderFinder inFinder);
    // The clocks the lines read: millisecond ticks, the local time of day in
    // milliseconds and the wall clock of the start-up line.
    struct Clock {
        uint32_t (*fMilliseconds)();
        uint32_t (*fTimeOfDay)();
        std::time_t (*fNow)();
    };
    static void SetClock(const Clock& inClock);
    static void ResetClock();

private:
    void Begin(VDebugLoggerInfo& ioInfo);
    void End(VDebugLoggerInfo& ioInfo);
    void WriteLine(const VDebugLoggerInfo& inInfo, bool inBegin, bool inEnd);
    bool OpenFile(uint32_t inProcessUniqueID);
    void StopFile();
    static VDebugLoggerInfo* MakeEntry(VDBLanguageContext_interpreted* inContext, VDebugLoggerInfo::EInfoType inKind);
    static void BeginAndPush(VDebugLogger* inLogger, VDBLanguageContext_interpreted* inContext,
                             VDebugLoggerInfo* inEntry);

    uint32_t fStartTick;
    int32_t fMillisecondsToMidnight;
    std::unique_ptr<ovak::VSplitableLogFile> fFile;
    std::atomic<uint32_t> fOptions;
    VDebugLoggerInfo* fPending = nullptr;   // one reference
    mutable std::mutex fLock;
    int32_t fResumeFileNumber = 0;
    std::atomic<bool> fOpen{false};
    ovak::V8ZDatabase* fDatabase = nullptr;   // where the Logs folder is; not retained
    uint32_t fMaxToKeep = 0;
    bool fMaxToKeepSet = false;
};
