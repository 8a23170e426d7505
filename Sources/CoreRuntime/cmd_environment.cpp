// Environment commands: the log event command, which writes a message to
// the system log, the application log or the standard outputs of the
// process, chosen by a destination number; the machine, its user and
// folders, and the version and type of the application.
#include <pthread.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <vector>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/SystemCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/context/VDebugLogger.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VTableParams.h"
#include "values/context/VDBLanguageContext.h"
#include "project/V8ZProductFolders.h"
#include "platform/gui/VSystem.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VLog.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

VApplicationLoggerGetter env_sLoggerGetter = nullptr;

enum : int32_t {
    env_kToSystemEventLog = 0,
    env_kToSysLog = 1,
    env_kToRequestLog = 2,
    env_kToDebugLog = 3,
    env_kToDiagnostic = 4,
    env_kToApplicationLog = 5,
    env_kToStandardOutputs = 6,
};

constexpr OsType env_kComponent = FourCC("APPL");

void env_WriteApplicationLog(const VString& inMessage, int32_t inImportance)
{
    ILogger* logger = env_sLoggerGetter != nullptr ? env_sLoggerGetter() : nullptr;
    if (logger == nullptr)
        return;
    const int32_t level = inImportance == 2 ? 6 : (inImportance == 1 ? 5 : 4);
    if (!logger->ShouldLog(level))
        return;
    VLogEntry entry(level, env_kComponent, inMessage);
    entry.AddValue(ILoggerBagKeys::message, inMessage);
    entry.AddValue(ILoggerBagKeys::level, int64_t(level));
    entry.AddValue(ILoggerBagKeys::component_signature, VString("APPL"));
    logger->Log(entry);
}

// A "mess" line in the host database's request log, for the calling
// process's engine context, while the log is open.
void env_WriteRequestLog(runtime8zLink* inLink, const VString& inMessage)
{
    IRequestLogControl* log = gDatabase_application != nullptr ? gDatabase_application->GetRequestLogger() : nullptr;
    if (log == nullptr || !log->IsLogging())
        return;
    VDBLanguageContext* owner = inLink->GetOwnerContext();
    VDBBaseContext* base = owner != nullptr ? db_GetBaseContext(owner) : nullptr;
    log->LogMessage(FourCC("mess"), base != nullptr ? base->GetDB8ZBaseContext() : nullptr, inMessage);
}

void do_logevent(runtime8zLink* inLink)
{
    int32_t destination = 0;
    int32_t importance = 0;
    VString message;
    int messageParam = 1;
    const uint8_t firstKind = GetParamKind(inLink, 1);
    // A number first is the destination (a literal number arrives as a real).
    if (firstKind == CV_Long || firstKind == CV_Word || firstKind == CV_Real || firstKind == CV_Float) {
        destination = GetLongParam(inLink, 1);
        messageParam = 2;
    }
    if (!GetStringParam(inLink, messageParam, message))
        return;
    (void)GetLongOptParam(inLink, messageParam + 1, importance);

    switch (destination) {
        case env_kToSystemEventLog:
            break;   // this platform has no system event log apart from syslog
        case env_kToSysLog: {
            const std::string text = message.ToStdString();
            ::syslog(importance == 2 ? LOG_ERR : LOG_WARNING, "%s", text.c_str());
            break;
        }
        case env_kToRequestLog:
            env_WriteRequestLog(inLink, message);
            break;
        case env_kToDebugLog:
            VDebugLogger::GlobalLogMessage(inLink->GetLanguageContext(), message);
            break;
        case env_kToDiagnostic:
        case env_kToApplicationLog:
            env_WriteApplicationLog(message, importance);
            break;
        case env_kToStandardOutputs: {
            const std::string text = message.ToStdString();
            std::FILE* out = importance == 2 ? stderr : stdout;
            (void)std::fwrite(text.data(), 1, text.size(), out);
            (void)std::fflush(out);
            break;
        }
        default:
            break;
    }
}

void do_CurrentMachine(runtime8zLink* inLink)
{
    VString name;
    VSystem::GetHostName(name);
    returnString(inLink, name);
}

void do_CurrentMachineOwner(runtime8zLink* inLink)
{
    VString name;
    VSystem::GetLoginUserName(name);
    returnString(inLink, name);
}

// $TMPDIR when set, else /tmp, with a trailing separator.
void do_TemporaryFolder(runtime8zLink* inLink)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
    if (path.back() != '/')
        path += '/';
    returnString(inLink, VString(path.c_str()));
}

// Kind 0 the system's root, 1 the system fonts folder; the user's folders:
// 2 the preferences and 3 the programs started at log-in (both created when
// missing), 15 the desktop, 16 the applications and 17 the documents (only
// when they exist). Another kind names no folder ("").
void do_SystemFolder(runtime8zLink* inLink)
{
    int32_t kind = 0;
    (void)GetLongOptParam(inLink, 1, kind);
    if (kind == 0 || kind == 1) {
        returnString(inLink, VString(kind == 0 ? "/" : "/usr/share/fonts/"));
        return;
    }
    static const struct {
        int32_t fKind;
        EUserFolderKind fFolder;
        bool fCreate;
    } kUserFolders[] = {
        {2, kUserFolder_Preferences, true},    {3, kUserFolder_StartUp, true},     {15, kUserFolder_Desktop, false},
        {16, kUserFolder_Applications, false}, {17, kUserFolder_Documents, false},
    };
    VString path;
    for (const auto& entry : kUserFolders) {
        if (entry.fKind != kind)
            continue;
        if (VFolder* folder = RetainUserFolder(entry.fFolder, entry.fCreate)) {
            path = folder->GetPath().GetPath();
            folder->Release();
        }
    }
    returnString(inLink, path);
}

void do_ApplicationFile(runtime8zLink* inLink)
{
    VString path;
    MakeApplicationPath(path);
    returnString(inLink, path);
}

// 6: the application runs with its database engine inside.
void do_VersionType(runtime8zLink* inLink) { returnLong(inLink, 6); }

// 4 for a remote client of a server, else 1.
void do_ApplicationType(runtime8zLink* inLink) { returnLong(inLink, inLink->IsHostDatabaseRemote() ? 4 : 1); }

// The program version in upper-case hexadecimal: its low four digits, or
// all eight with a trailing '*' or a second parameter; a first parameter
// that is not '*' receives the build number (none here: 0).
void do_ApplicationVersion(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    bool full = false;
    if (count == 1 && IsStarParam(inLink, 1)) {
        full = true;
    } else if (count >= 1) {
        SetLongParam(inLink, 1, 0);
        full = count >= 2;
    }
    char text[16];
    std::snprintf(text, sizeof text, full ? "%08X" : "%04X",
                  unsigned(full ? k8ZProgramVersion : (k8ZProgramVersion & 0xFFFFu)));
    returnString(inLink, VString(text));
}

// The database a command acts on: the host when `*` follows the value
// parameters (inAfter of them), else the database of the calling code.
V8ZDatabase* env_Database(runtime8zLink* inLink, int inAfter)
{
    if (inLink->fParameterCount > inAfter && IsStarParam(inLink, inLink->fParameterCount))
        return db_GetHostDatabase();
    V8ZDatabase* database = tableparams::Database(inLink);
    return database != nullptr ? database : db_GetHostDatabase();
}

// A string of the process's intl settings by selector; OK 0 for an unknown one.
void do_GetSystemFormat(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const VIntlMgr* intl = context != nullptr ? context->GetCollator() : nullptr;
    if (intl == nullptr)
        intl = VIntlMgr::GetDefaultMgr();
    const int32_t selector = GetLongParam(inLink, 1);
    VString text;
    bool known = intl != nullptr;
    if (known) {
        switch (selector) {
            case 0:
                text = intl->GetDecimalSeparator();
                break;
            case 1:
                text = intl->GetThousandSeparator();
                break;
            case 2:
                text = intl->GetCurrencySymbol();
                break;
            case 3:
            case 4:
            case 5:
                text = intl->GetTimePattern(selector - 3);
                break;
            case 6:
            case 7:
            case 8:
                text = intl->GetDatePattern(selector - 6);
                break;
            case 13:
                text = intl->GetDateSeparator();
                break;
            case 14:
                text = intl->GetTimeSeparator();
                break;
            case 15:
            case 16:
            case 17: {
                // Day, month and year positions for each date order.
                static const uint8_t kPositions[18] = {2, 1, 3, 1, 2, 3, 3, 2, 1, 3, 1, 2, 1, 3, 2, 2, 3, 1};
                const int order = intl->GetDateOrder();
                const int index = 3 * order + selector - 15;
                if (order >= 0 && index >= 0 && index < 18)
                    text.AppendLong(kPositions[index]);
                break;
            }
            case 18:
                text = intl->GetDayPeriodLabel(false);
                break;
            case 19:
                text = intl->GetDayPeriodLabel(true);
                break;
            default:
                known = false;
                break;
        }
    }
    SetStringParam(inLink, 2, text);
    valuecmds::SetOK(inLink, known);
}

// A folder of the database by selector; OK tells whether it has a path.
void do_OrvFolder(runtime8zLink* inLink)
{
    const int32_t selector = inLink->fParameterCount >= 1 && !IsStarParam(inLink, 1) ? GetLongParam(inLink, 1) : 0;
    VString path;
    Get8ZFolderPathFromLanguageSelector(nullptr, path, selector, false, nullptr);
    returnString(inLink, path);
    valuecmds::SetOK(inLink, !path.IsEmpty());
}

// The structure: the database's name on a remote client; the structure
// file's path otherwise (a component without one answers the host's).
void do_StructureFile(runtime8zLink* inLink)
{
    V8ZDatabase* database = env_Database(inLink, 0);
    VString text;
    V8ZDatabase_application* host = gDatabase_application;
    if (database != nullptr && host != nullptr && database == host && host->IsRemote()) {
        text = host->GetRemoteDatabaseName();
    } else if (database != nullptr) {
        VFile* structure = database->GetStructureFile();
        if (structure == nullptr && host != nullptr)
            structure = host->GetStructureFile();
        if (structure != nullptr)
            text = structure->GetPath().GetPath();
        else
            MakeApplicationPath(text);
    }
    returnString(inLink, text);
}

// The names of the host database's components, in its order.
void do_GetComponentList(runtime8zLink* inLink)
{
    std::vector<VString> names;
    if (V8ZDatabase* host = db_GetHostDatabase()) {
        std::vector<V8ZDatabase*> components;
        host->GetComponents(components);
        for (V8ZDatabase* component : components) {
            VString name;
            component->GetName(name, false);
            names.push_back(name);
        }
    }
    (void)systemcmds::SetTextArrayParam(inLink, 1, names);
}

void do_CompiledApplication(runtime8zLink* inLink)
{
    V8ZDatabase* database = env_Database(inLink, 0);
    returnBool(inLink, database != nullptr && database->IsCompiled());
}

// An XLIFF string of the database's localization; OK 0 when not found.
void do_GetLocalizedString(runtime8zLink* inLink)
{
    VString name, text;
    if (!GetStringParam(inLink, 1, name))
        return;
    V8ZDatabase* database = env_Database(inLink, 1);
    V8ZLocalizationManager* localization = database != nullptr ? database->GetLocalizationManager() : nullptr;
    bool found = false;
    if (localization != nullptr && !name.IsEmpty()) {
        VString reference(":xliff:");
        reference += name;
        found = localization->LocalizeString(reference, nullptr, runtime8zLink::LanguageContextOf(inLink), text);
        if (!found)
            text.Clear();
    }
    returnString(inLink, text);
    valuecmds::SetOK(inLink, found);
}

// The full path of the localized file of a relative path ("" when none).
void do_GetLocalizedFile(runtime8zLink* inLink)
{
    VString name, path;
    if (!GetStringParam(inLink, 1, name))
        return;
    V8ZDatabase* database = env_Database(inLink, 1);
    if (V8ZLocalizationManager* localization = database != nullptr ? database->GetLocalizationManager() : nullptr) {
        VRefPtr<VFile> file = AdoptRef(localization->RetainLocalizationFile(name));
        if (file)
            path = file->GetPath().GetPath();
    }
    returnString(inLink, path);
}

// A language code: kinds 0 and 1 the database's localization language (its
// current dialect), 2 the language of the process's intl settings; the
// engine keeps no intl settings of its data, so kind 3 and unknown kinds
// give "".
void do_GetDatabaseLocalizationLanguage(runtime8zLink* inLink)
{
    const bool kindGiven = inLink->fParameterCount >= 1 && !IsStarParam(inLink, 1);
    const int32_t kind = kindGiven ? GetLongParam(inLink, 1) : 0;
    V8ZDatabase* database = env_Database(inLink, kindGiven ? 1 : 0);
    V8ZLocalizationManager* localization = database != nullptr ? database->GetLocalizationManager() : nullptr;
    VString code;
    if (localization != nullptr) {
        int32_t dialect = 0;
        if (kind == 0 || kind == 1) {
            dialect = int32_t(localization->GetDialect());
        } else if (kind == 2) {
            VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
            const VIntlMgr* intl = context != nullptr ? context->GetCollator() : nullptr;
            if (intl == nullptr)
                intl = VIntlMgr::GetDefaultMgr();
            std::string locale = intl != nullptr ? intl->GetLocaleName() : std::string();
            for (char& c : locale)
                if (c == '_')
                    c = '-';
            (void)VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString(locale.c_str()), dialect);
        }
        if (dialect != 0)
            (void)VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, code, '-');
    }
    returnString(inLink, code);
}

// The localization language by code: of the current database with `*`,
// else of the host, its components, the dialogs' database and its
// components. OK only when the code names a language and every change took.
void do_SetLocalizationLanguage(runtime8zLink* inLink)
{
    VString code;
    if (!GetStringParam(inLink, 1, code))
        return;
    int32_t dialect = 0;
    if (!VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(code, dialect) || dialect == 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::vector<V8ZDatabase*> databases;
    if (inLink->fParameterCount >= 2 && IsStarParam(inLink, 2)) {
        if (V8ZDatabase* database = env_Database(inLink, 1))
            databases.push_back(database);
    } else {
        for (V8ZDatabase* top : {db_GetHostDatabase(), static_cast<V8ZDatabase*>(gDatabase_dial8z)}) {
            if (top == nullptr)
                continue;
            databases.push_back(top);
            std::vector<V8ZDatabase*> components;
            top->GetComponents(components);
            databases.insert(databases.end(), components.begin(), components.end());
        }
    }
    bool ok = !databases.empty();
    for (V8ZDatabase* database : databases) {
        V8ZLocalizationManager* localization = database->GetLocalizationManager();
        ok = localization != nullptr && localization->SetDialect(uint32_t(dialect)) && ok;
    }
    valuecmds::SetOK(inLink, ok);
}

// The memory figures this application has: the engine's cache and the
// process's memory (mask bit 1); the allocator bits have nothing behind them.
void env_MemoryRow(std::vector<VString>& ioNames, std::vector<double>& ioValues, const char* inName, double inValue)
{
    ioNames.emplace_back(inName);
    ioValues.push_back(inValue);
}

// The bytes of the calling thread's stack in use (0 when unknown).
double env_StackUsed()
{
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0)
        return 0;
    void* base = nullptr;
    size_t size = 0;
    const bool known = ::pthread_attr_getstack(&attributes, &base, &size) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!known)
        return 0;
    const char here = 0;
    const char* top = static_cast<const char*>(base) + size;   // stacks grow down
    return &here < top ? double(top - &here) : 0;
}

double env_ProcStatusBytes(const char* inKey)
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (file == nullptr)
        return 0;
    char line[256];
    double value = 0;
    const size_t keyLength = std::strlen(inKey);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, inKey, keyLength) == 0 && line[keyLength] == ':') {
            value = std::strtod(line + keyLength + 1, nullptr) * 1024.0;
            break;
        }
    }
    std::fclose(file);
    return value;
}

void do_GetMemoryStatistics(runtime8zLink* inLink)
{
    const int32_t mask = GetLongParam(inLink, 1);
    std::vector<VString> names;
    std::vector<double> values;
    if ((mask & 1) != 0) {
        const double pageSize = double(::sysconf(_SC_PAGESIZE));
        env_MemoryRow(names, values, "cacheSize",
                      double(CDB8ZManager::GetCacheSetting() != 0 ? CDB8ZManager::GetCacheSetting()
                                                                  : CDB8ZManager::GetCacheSize()));
        env_MemoryRow(names, values, "usedCacheSize", double(CDB8ZManager::GetCacheSize()));
        env_MemoryRow(names, values, "Physical Memory Size", double(::sysconf(_SC_PHYS_PAGES)) * pageSize);
        env_MemoryRow(names, values, "Free Memory", double(::sysconf(_SC_AVPHYS_PAGES)) * pageSize);
        env_MemoryRow(names, values, "Used physical memory", env_ProcStatusBytes("VmRSS"));
        env_MemoryRow(names, values, "Used virtual memory", env_ProcStatusBytes("VmSize"));
        VTask* task = VTask::GetCurrent();
        const double stack = task != nullptr ? double(task->GetStackSize()) : env_ProcStatusBytes("VmStk");
        env_MemoryRow(names, values, "Stack memory", stack);
        env_MemoryRow(names, values, "Free stack memory", stack > 0 ? stack - env_StackUsed() : 0);
    }
    std::vector<double> counts(values.size(), 0.0);
    if ((mask & 16) != 0) {
        VIndex tasks = 0;
        const VSize stacks = VTaskMgr::GetStackSizes(tasks);
        env_MemoryRow(names, values, "Size of stacks", double(stacks));
        counts.push_back(double(tasks));
    }
    if (!systemcmds::SetTextArrayParam(inLink, 2, names))
        return;
    if (systemcmds::SetRealArrayParam(inLink, 3, values))
        (void)systemcmds::SetRealArrayParam(inLink, 4, counts);
}

// Allocates that many blocks of that size, frees them, and reports the times.
void do_TestMem(runtime8zLink* inLink)
{
    const int32_t count = GetLongParam(inLink, 1);
    const int32_t size = GetLongParam(inLink, 2);
    if (count <= 0 || size <= 0) {
        returnJSONValue(inLink, VJSONValue(), CV_Undefined);
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<void*> blocks;
    const auto start = Clock::now();
    bool failed = false;
    // A count too large for the table of pointers stops the test at once,
    // as a failed allocation does.
    try {
        blocks.reserve(size_t(count));
    } catch (const std::exception&) {
        failed = true;
    }
    for (int32_t i = 0; i < count && !failed; ++i) {
        void* block = ::operator new(size_t(size), std::nothrow);
        if (block == nullptr) {
            failed = true;
            break;
        }
        blocks.push_back(block);
    }
    const auto allocated = Clock::now();
    const size_t made = blocks.size();
    for (void* block : blocks)
        ::operator delete(block);
    const auto end = Clock::now();
    auto ms = [](Clock::duration inSpan) {
        return double(std::chrono::duration_cast<std::chrono::milliseconds>(inSpan).count());
    };
    VRefPtr<VJSONObject> result = AdoptRef(new VJSONObject);
    (void)result->SetProperty(VString("nbAllocs"), VJSONValue(double(count)));
    (void)result->SetProperty(VString("sizePerAlloc"), VJSONValue(double(size)));
    (void)result->SetProperty(VString("allocationTime"), VJSONValue(ms(allocated - start)));
    (void)result->SetProperty(VString("deAllocationTime"), VJSONValue(ms(end - allocated)));
    (void)result->SetProperty(VString("totalTime"), VJSONValue(ms(end - start)));
    if (failed)
        (void)result->SetProperty(VString("stoppedAt"), VJSONValue(double(made)));
    returnJSONObject(inLink, result.Get());
}

}  // namespace

void SetApplicationLoggerGetter(VApplicationLoggerGetter inGetter) { env_sLoggerGetter = inGetter; }

ILogger* GetApplicationLogger() { return env_sLoggerGetter != nullptr ? env_sLoggerGetter() : nullptr; }

namespace coreruntime {

void InstallCommands_environment()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_LogEvent, &do_logevent},
        {kCmd_CurrentMachine, &do_CurrentMachine},
        {kCmd_CurrentMachineOwner, &do_CurrentMachineOwner},
        {kCmd_TemporaryFolder, &do_TemporaryFolder},
        {kCmd_SystemFolder, &do_SystemFolder},
        {kCmd_ApplicationFile, &do_ApplicationFile},
        {kCmd_VersionType, &do_VersionType},
        {kCmd_ApplicationType, &do_ApplicationType},
        {kCmd_ApplicationVersion, &do_ApplicationVersion},
        {kCmd_GetSystemFormat, &do_GetSystemFormat},
        {kCmd_RovEzidiz, &do_OrvFolder},
        {kCmd_StructureFile, &do_StructureFile},
        {kCmd_GetComponentList, &do_GetComponentList},
        {kCmd_CompiledApplication, &do_CompiledApplication},
        {kCmd_GetLocalizedString, &do_GetLocalizedString},
        {kCmd_GetLocalizedFile, &do_GetLocalizedFile},
        {kCmd_GetDatabaseLocalizationLanguage, &do_GetDatabaseLocalizationLanguage},
        {kCmd_SetLocalizationLanguage, &do_SetLocalizationLanguage},
        {kCmd_GetMemoryStatistics, &do_GetMemoryStatistics},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_TestMem, &do_TestMem},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}  // namespace coreruntime

}  // namespace ovak
