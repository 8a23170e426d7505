// The request log (see VRequestLogger.h).
#include "clientserver/VRequestLogger.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "clientserver/V8ZConnect.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VLog.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VSystem.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

constexpr const char* kRequestsBaseName = "8ZRequestsLog";
constexpr const char* kProcessInfoBaseName = "8ZRequestsLog_ProcessInfo";

std::atomic<IRequestLogger*> sRequestLogger{nullptr};

std::string Format(const char* inFormat, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* inFormat, ...)
{
    char small[512];
    va_list args;
    va_start(args, inFormat);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, inFormat, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        va_end(copy);
        return text;
    }
    if (size_t(n) < sizeof small) {
        text.assign(small, size_t(n));
    } else {
        text.resize(size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), inFormat, copy);
        text.resize(size_t(n));
    }
    va_end(copy);
    return text;
}

std::string SystemID() { return std::to_string(long(::syscall(SYS_gettid))); }

std::string HostName()
{
    VString name;
    VSystem::GetHostName(name);
    return name.ToStdString();
}

std::string LoginName()
{
    VString name;
    VSystem::GetLoginUserName(name);
    return name.ToStdString();
}

std::string ComponentText(uint32_t inComponent)
{
    if (inComponent == 0)
        return "INFO";
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((inComponent >> (8 * (3 - i))) & 0xff);
    return text;
}

std::string LocalTimeText(const char* inFormat)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[512];
    const size_t n = std::strftime(text, sizeof text, inFormat, &local);
    return std::string(text, n);
}

std::string UUIDText(const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

bool FileExists(const std::string& inPath)
{
    struct stat info {};
    return ::stat(inPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}   // namespace

void VRequestLoggerProcessInfo::ReadExtraData(const VValueBag& inExtraData)
{
    (void)inExtraData.GetLong(StPackedDictionaryKey("task_id"), fRemoteProcessID);
    (void)inExtraData.GetString(StPackedDictionaryKey("task_name"), fProcessName);
    (void)inExtraData.GetString(StPackedDictionaryKey("user_name"), fUserName);
    (void)inExtraData.GetString(StPackedDictionaryKey("host_name"), fHostName);
    if (const VValueSingle* remote = inExtraData.GetAttribute(StPackedDictionaryKey("is_remote_context")))
        fIsRemoteContext = remote->GetBoolean();
}

VRequestLogger::VRequestLogger(V8ZDatabase* inDatabase, const VString& inFolderPath)
    : fDatabase(inDatabase), fFolder(inFolderPath.ToStdString())
{
    if (!fFolder.empty() && fFolder.back() != '/')
        fFolder += '/';
}

VRequestLogger::~VRequestLogger()
{
    if (clientserver_GetRequestLogger() == this)
        clientserver_SetRequestLogger(nullptr);
    StopLog();
}

int32_t VRequestLogger::GetLogNumber() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fLogNumber;
}

void VRequestLogger::RestartLog(int32_t inNumber)
{
    StopLog();
    StartLog(inNumber);
}

void VRequestLogger::StartLog(int32_t inNumber)
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        fLogNumber = inNumber;
    }
    StartLog();
}

void VRequestLogger::StartLog()
{
    std::unique_lock<std::mutex> guard(fLock);
    if (fRequests)
        return;
    std::error_code error;
    std::filesystem::create_directories(fFolder, error);
    if (fFolder.empty() || !std::filesystem::is_directory(fFolder))
        return;
    fRequests = std::make_unique<VSplitableLogFile>(fFolder, kRequestsBaseName, fLogNumber);
    fProcessInfo = std::make_unique<VSplitableLogFile>(fFolder, kProcessInfoBaseName, fLogNumber);
    for (VSplitableLogFile* file : {fRequests.get(), fProcessInfo.get()}) {
        file->SetMaxNumberToKeep(fMaxToKeep);
        file->SetMaxSize(fMaxSize);
    }
    const bool opened = fRequests->Open() && fProcessInfo->Open();
    fOpen = opened && _CreateLogDescription();
    if (!fOpen) {
        guard.unlock();
        StopLog();
        return;
    }
    fStartStamp = VTime::Now().GetStamp();
    fSessionID = UUIDText(VUUID(true));
    _InitLogDescription();
    _WriteRequestLogHeader();
    _WriteProcessInfoHeader();
    _AddFileToDescription(true, fRequests->GetCurrentFileName());
    _AddFileToDescription(false, fProcessInfo->GetCurrentFileName());
    _WriteLogDescription();
    fRequests->Flush();
    fProcessInfo->Flush();
}

void VRequestLogger::StopLog()
{
    std::lock_guard<std::mutex> guard(fLock);
    fRequests.reset();
    fProcessInfo.reset();
    if (fDescriptionOpen)
        _WriteLogDescription();
    fDescriptionOpen = false;
    fDescription = nullptr;
    fOpen = false;
    fStartStamp = 0;
    fProcessInfos.clear();
}

void VRequestLogger::SetLogMaxNumberToKeep(uint32_t inCount)
{
    std::lock_guard<std::mutex> guard(fLock);
    fMaxToKeep = inCount;
    for (VSplitableLogFile* file : {fRequests.get(), fProcessInfo.get()})
        if (file != nullptr)
            file->SetMaxNumberToKeep(inCount);
}

void VRequestLogger::SetLogMaxSize(uint64_t inBytes)
{
    std::lock_guard<std::mutex> guard(fLock);
    fMaxSize = inBytes;
    for (VSplitableLogFile* file : {fRequests.get(), fProcessInfo.get()})
        if (file != nullptr)
            file->SetMaxSize(inBytes);
}

void VRequestLogger::_WriteHeaderFirstLine(VSplitableLogFile& ioFile)
{
    ioFile.Write(Format("Log Session Identifer\t%s\tHostname\t\"%s\"\tUser Login Name\t\"%s\"\n", fSessionID.c_str(),
                        HostName().c_str(), LoginName().c_str()));
}

void VRequestLogger::_WriteRequestLogHeader()
{
    _WriteHeaderFirstLine(*fRequests);
    fRequests->Write(
        Format("%d nth log opened on %s\n", int(fLogNumber), LocalTimeText("%A, %B %d, %Y %I:%M:%S %p").c_str()));
    fRequests->Write(std::string("sequence_number\t"
                                 "time\tsystemID\tcomponent\tprocess_info_index\trequest\tbytes_in\tbytes_out\t"
                                 "server_duration\twrite_duration\t"
                                 "task_kind\t"
                                 "rtt\n"));
}

void VRequestLogger::_WriteProcessInfoHeader()
{
    _WriteHeaderFirstLine(*fProcessInfo);
    fProcessInfo->Write(std::string("sequence_number\t"
                                    "time\tprocess_info_index\tCDB8ZBaseContext\tsystemID\tserver_process_id\t"
                                    "remote_process_id\tprocess_name\tcID\tuID\tIP\thost_name\tuser_name"
                                    "\tconnection_uuid"
                                    "\tserver_process_unique_id"
                                    "\n"));
}

bool VRequestLogger::_CreateLogDescription()
{
    if (!fDescriptionOn)
        return true;
    FILE* file = std::fopen(GetDescriptionPath().c_str(), "w");
    if (file == nullptr)
        return false;
    std::fclose(file);
    fDescriptionOpen = true;
    return true;
}

std::string VRequestLogger::GetDescriptionPath() const
{
    return fFolder + kRequestsBaseName + "_" + std::to_string(fLogNumber) + ".xml";
}

void VRequestLogger::_InitLogDescription()
{
    if (!fDescriptionOpen)
        return;
    auto key = [](const char* inName) { return StPackedDictionaryKey(inName); };
    fDescription = AdoptRef(new VValueBag());
    (void)fDescription->SetString(key("LogUUID"), VString(fSessionID.c_str()));
    auto environment = AdoptRef(new VValueBag());
    (void)environment->SetString(key("ComputerName"), VString(HostName().c_str()));
    (void)environment->SetString(key("DateTime"), VString(LocalTimeText("%Y-%m-%d %H:%M:%S").c_str()));
    auto system = AdoptRef(new VValueBag());
    std::string release = "Linux", machine;
    if (FILE* f = std::fopen("/proc/sys/kernel/osrelease", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f) != nullptr)
            release = std::string("Linux ") + std::string(line).substr(0, std::string(line).find('\n'));
        std::fclose(f);
    }
#if defined(__x86_64__)
    machine = "x86_64";
#elif defined(__aarch64__)
    machine = "arm64";
#endif
    (void)system->SetString(key("version"), VString(release.c_str()));
    (void)system->SetString(key("processor"), VString(machine.c_str()));
    (void)environment->AddElement(key("System"), system.Get());
    auto application = AdoptRef(new VValueBag());
    (void)application->SetString(key("version"), VString(Format("8Z Workstation %X", unsigned(progvers)).c_str()));
    if (fDatabase != nullptr) {
        VString name;
        fDatabase->GetName(name, true);
        (void)application->SetString(key("database"), name);
        (void)application->SetString(key("Mode"), VString("interpreted"));
    }
    (void)environment->AddElement(key("Application"), application.Get());
    (void)fDescription->AddElement(key("Environment"), environment.Get());
    auto requests = AdoptRef(new VValueBag());
    auto infos = AdoptRef(new VValueBag());
    (void)fDescription->AddElement(key("Requests"), requests.Get());
    (void)fDescription->AddElement(key("ProcessInfo"), infos.Get());
}

void VRequestLogger::_AddFileToDescription(bool inRequests, const std::string& inName)
{
    if (!fDescription)
        return;
    VValueBag* list = fDescription->GetUniqueElement(StPackedDictionaryKey(inRequests ? "Requests" : "ProcessInfo"));
    if (list == nullptr)
        return;
    auto file = AdoptRef(new VValueBag());
    (void)file->SetString(StPackedDictionaryKey("name"), VString(inName.c_str()));
    (void)list->AddElement(StPackedDictionaryKey("file"), file.Get());
}

void VRequestLogger::_WriteLogDescription()
{
    if (!fDescriptionOpen || !fDescription)
        return;
    std::string xml;
    fDescription->DumpXML(xml, VString("RequestLog"), false);
    FILE* file = std::fopen(GetDescriptionPath().c_str(), "w");
    if (file == nullptr)
        return;
    const std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + xml;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void VRequestLogger::_CheckLogSize()
{
    if (!fOpen)
        return;
    bool moved = false;
    if (fRequests->CheckSplit()) {
        _WriteRequestLogHeader();
        _AddFileToDescription(true, fRequests->GetCurrentFileName());
        moved = true;
    }
    if (fProcessInfo->CheckSplit()) {
        _WriteProcessInfoHeader();
        _AddFileToDescription(false, fProcessInfo->GetCurrentFileName());
        moved = true;
    }
    if (moved)
        _WriteLogDescription();
}

int32_t VRequestLogger::_GetProcessInfoIndex(CDB8ZBaseContext* inContext)
{
    if (inContext == nullptr)
        return -1;
    auto found = fProcessInfos.find(inContext);
    if (found == fProcessInfos.end()) {
        VRequestLoggerProcessInfo& info = fProcessInfos[inContext];
        info.fIndex = ++fProcessInfoCounter;
        info.fSystemID = SystemID();
        // The engine gives its contexts no identifier of their own: each
        // gets one here the first time it is seen.
        info.fContextUUID.Regenerate();
        info.ReadExtraData(inContext->GetExtraData());
        _WriteProcessInfoLine(info, inContext);
        return info.fIndex;
    }
    VRequestLoggerProcessInfo& info = found->second;
    if (!info.fIsRemoteContext)
        info.ReadExtraData(inContext->GetExtraData());
    return info.fIndex;
}

void VRequestLogger::_WriteProcessInfoLine(VRequestLoggerProcessInfo& ioInfo, CDB8ZBaseContext*)
{
    if (!fProcessInfo || ioInfo.fLogged)
        return;
    std::string line = Format("%lld\t", (long long)ILogger::GetSequenceNumber());
    line += Format("%s\t", FormatRFC3339(VTime::Now()).c_str());
    line += Format("%i\t%s\t", int(ioInfo.fIndex), UUIDText(ioInfo.fContextUUID).c_str());
    line +=
        Format("%s\t%i\t%i\t", ioInfo.fSystemID.c_str(), int(ioInfo.fServerProcessID), int(ioInfo.fRemoteProcessID));
    line += Format("\"%s\"\t", ioInfo.fProcessName.ToStdString().c_str());
    line += Format("%i\t", int(ioInfo.fClientConnectionID));
    line += Format("%i\t", int(ioInfo.fClientID));
    line += Format("%s\t", ioInfo.fClientIP.ToStdString().c_str());
    line += Format("\"%s\"\t", ioInfo.fHostName.ToStdString().c_str());
    line += Format("\"%s\"\t", ioInfo.fUserName.ToStdString().c_str());
    if (!ioInfo.fConnectionUUID.IsNullUUID())
        line += UUIDText(ioInfo.fConnectionUUID);
    line += Format("\t%i", int(ioInfo.fServerProcessUniqueID));
    line += "\n";
    fProcessInfo->Write(line);
    ioInfo.fLogged = true;
}

int64_t VRequestLogger::Log(uint32_t inComponent, CDB8ZBaseContext* inContext, int32_t inRequest, int32_t inBytesIn,
                            int32_t inBytesOut, uint64_t inServerDuration, uint64_t inWriteDuration, uint32_t inRTT)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (!fOpen)
        return -1;
    _CheckLogSize();
    const int32_t index = _GetProcessInfoIndex(inContext);
    const int64_t sequence = int64_t(ILogger::GetSequenceNumber());
    VTask* task = VTask::GetCurrent();
    const char* kind = task != nullptr && task->GetStyle() == eTaskStylePreemptive ? "p" : "c";
    std::string line = Format("%lld\t%s\t", (long long)sequence, FormatRFC3339(VTime::Now()).c_str());
    line += Format("%s\t'%s'\t%d\t%d\t%d\t%d\t%lu\t%lu\t%s\t%u\n", SystemID().c_str(),
                   ComponentText(inComponent).c_str(), int(index), int(inRequest), int(inBytesIn), int(inBytesOut),
                   (unsigned long)inServerDuration, (unsigned long)inWriteDuration, kind, unsigned(inRTT));
    fRequests->Write(line);
    fRequests->Flush();
    fProcessInfo->Flush();
    return sequence;
}

int64_t VRequestLogger::_LogMessage(uint32_t inComponent, CDB8ZBaseContext* inContext, const std::string& inMessage,
                                    int32_t inValue)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (!fOpen)
        return -1;
    _CheckLogSize();
    const int32_t index = _GetProcessInfoIndex(inContext);
    const int64_t sequence = int64_t(ILogger::GetSequenceNumber());
    std::string line = Format("%lld\t%s\t", (long long)sequence, FormatRFC3339(VTime::Now()).c_str());
    line += Format("%s\t'%s'\t%i\t", SystemID().c_str(), ComponentText(inComponent).c_str(), int(index));
    line += inMessage;   // not through the format: the message may hold '%'
    line += Format("\t%d\n", int(inValue));
    fRequests->Write(line);
    return sequence;
}

int64_t VRequestLogger::Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const VString& inMessage,
                            int32_t inValue, bool inCleanBreaks, const VUUID&)
{
    std::string message = inMessage.ToStdString();
    if (inCleanBreaks)
        for (char& c : message)
            if (c == '\t' || c == '\r')
                c = ' ';
    return _LogMessage(inComponent, inContext, message, inValue);
}

int64_t VRequestLogger::Log(uint32_t inComponent, CDB8ZBaseContext* inContext, const char* inMessage, int32_t inValue,
                            const VUUID&)
{
    return _LogMessage(inComponent, inContext, inMessage != nullptr ? inMessage : "", inValue);
}

void VRequestLogger::LogTablesReadOnlyStates(const std::vector<uint8_t>& inBits, CDB8ZBaseContext* inContext)
{
    if (inContext == nullptr || !fEnabled || inBits.empty() || fDatabase == nullptr)
        return;
    std::string text = "ROS-";
    const int32_t last = fDatabase->GetLastTableNo();
    for (int32_t table = 1; table <= last; ++table) {
        const size_t bit = size_t(table - 1);
        if (bit / 8 >= inBits.size())
            text += '?';
        else
            text += (inBits[bit / 8] >> (bit % 8)) & 1 ? 'r' : 'w';
    }
    (void)_LogMessage(0, inContext, text, 0);
}

void VRequestLogger::BuildLogFileName(ERequestsLogKind inKind, int32_t inNumber, VString& outName)
{
    outName.Clear();
    if (inKind == eRequestsLog_Requests)
        outName = VString(VSplitableLogFile::BuildFileName(kRequestsBaseName, inNumber).c_str());
    else if (inKind == eRequestsLog_ProcessInfo)
        outName = VString(VSplitableLogFile::BuildFileName(kProcessInfoBaseName, inNumber).c_str());
}

bool VRequestLogger::HasLogsFiles(int32_t inNumber) const
{
    return FileExists(fFolder + VSplitableLogFile::BuildFileName(kRequestsBaseName, inNumber)) &&
           FileExists(fFolder + VSplitableLogFile::BuildFileName(kProcessInfoBaseName, inNumber));
}

void VRequestLogger::GetLogsFileInfos(std::vector<VRemoteFileInfo>& outInfos, int32_t inNumber) const
{
    outInfos.clear();
    // Each file as a listing of the server's folders describes it.
    auto add = [&](const std::string& inName) {
        const VFile file(VFilePath(VString((fFolder + inName).c_str())));
        outInfos.emplace_back(&file);
    };
    const std::string infoName = VSplitableLogFile::BuildFileName(kProcessInfoBaseName, inNumber);
    if (FileExists(fFolder + infoName))
        add(infoName);
    if (!FileExists(fFolder + VSplitableLogFile::BuildFileName(kRequestsBaseName, inNumber))) {
        outInfos.clear();
        return;
    }
    for (int32_t k = inNumber; FileExists(fFolder + VSplitableLogFile::BuildFileName(kRequestsBaseName, k)); ++k)
        add(VSplitableLogFile::BuildFileName(kRequestsBaseName, k));
}

void clientserver_SetRequestLogger(IRequestLogger* inLogger) { sRequestLogger.store(inLogger); }

IRequestLogger* clientserver_GetRequestLogger() { return sRequestLogger.load(); }

}   // namespace ovak
