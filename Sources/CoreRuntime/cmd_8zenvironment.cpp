// System and application information: the objects that describe the
// machine and the running application for monitoring, built fresh at each
// call with their keys in a fixed order, and the platform answers (this is
// Linux: neither macOS nor Windows).
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VSystem.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VDialogPresenter.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int32_t env8z_kDefaultDialect = 1033;

const auto env8z_sStarted = std::chrono::steady_clock::now();

void env8z_Set(VJSONObject& ioObject, const char* inKey, const VJSONValue& inValue)
{
    (void)ioObject.SetProperty(VString(inKey), inValue);
}

void env8z_SetText(VJSONObject& ioObject, const char* inKey, const VString& inText)
{
    env8z_Set(ioObject, inKey, VJSONValue(inText));
}

// The language code of the process's intl settings ("en-US").
VString env8z_OSLanguage(runtime8zLink* inLink)
{
    int32_t dialect = env8z_kDefaultDialect;
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const VIntlMgr* intl = context != nullptr ? context->GetCollator() : nullptr;
    if (intl != nullptr) {
        std::string locale = intl->GetLocaleName();
        for (char& c : locale)
            if (c == '_')
                c = '-';
        (void)VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString(locale.c_str()), dialect);
    }
    VString code;
    (void)VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, code, '-');
    return code;
}

void do_GetSystemInfos(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject);
    VString text;
    VSystem::GetHostName(text);
    env8z_SetText(*info, "machineName", text);
    VSystem::GetLoginUserName(text);
    env8z_SetText(*info, "accountName", text);
    env8z_SetText(*info, "userName", text);
    VSystem::GetOSVersionName(text);
    env8z_SetText(*info, "osVersion", text);
    env8z_Set(*info, "uptime", VJSONValue(double(VSystem::GetUptime())));
    env8z_Set(*info, "physicalMemory", VJSONValue(double(VSystem::GetPhysicalMemorySize() / 1024)));
    env8z_SetText(*info, "osLanguage", env8z_OSLanguage(inLink));
    VSystem::GetProcessorName(text);
    env8z_SetText(*info, "processor", text);
    env8z_Set(*info, "cores", VJSONValue(double(VSystem::GetCoreCount())));
    env8z_Set(*info, "cpuThreads", VJSONValue(double(VSystem::GetLogicalProcessorCount())));

    VRefPtr<VJSONArray> interfaces = AdoptRef(new VJSONArray);
    for (const auto& adapter : VSystem::GetNetworkInterfaces()) {
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        env8z_SetText(*entry, "name", adapter.fName);
        VRefPtr<VJSONArray> addresses = AdoptRef(new VJSONArray);
        for (const auto& [kind, address] : adapter.fAddresses) {
            VRefPtr<VJSONObject> a = AdoptRef(new VJSONObject);
            env8z_SetText(*a, "type", kind);
            env8z_SetText(*a, "ip", address);
            (void)addresses->Push(VJSONValue(a.Get()));
        }
        env8z_Set(*entry, "ipAddresses", VJSONValue(addresses.Get()));
        (void)interfaces->Push(VJSONValue(entry.Get()));
    }
    env8z_Set(*info, "networkInterfaces", VJSONValue(interfaces.Get()));
    VSystem::GetModel(text);
    env8z_SetText(*info, "model", text);

    VRefPtr<VJSONArray> volumes = AdoptRef(new VJSONArray);
    for (const auto& volume : VSystem::GetVolumes()) {
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        env8z_SetText(*entry, "mountPoint", volume.fMountPoint);
        env8z_SetText(*entry, "device", volume.fDevice);
        env8z_SetText(*entry, "fileSystem", volume.fFileSystem);
        env8z_Set(*entry, "capacity", VJSONValue(double(volume.fCapacity)));
        env8z_Set(*entry, "available", VJSONValue(double(volume.fAvailable)));
        (void)volumes->Push(VJSONValue(entry.Get()));
    }
    env8z_Set(*info, "volumes", VJSONValue(volumes.Get()));
    returnJSONObject(inLink, info.Get());
}

// The share of the processors as a percentage cut to two decimals.
double env8z_CutPercentage(double inFraction)
{
    if (inFraction <= 0)
        return inFraction;
    return std::floor(inFraction * 100 / 0.01) * 0.01;
}

// Throughputs in bytes a second since the previous call (0 at the first).
void env8z_Throughputs(double& outInput, double& outOutput)
{
    static int64_t sReceived = -1, sSent = -1;
    static std::chrono::steady_clock::time_point sAt;
    outInput = outOutput = 0;
    int64_t received = 0, sent = 0;
    if (!VSystem::GetNetworkByteCounts(received, sent))
        return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - sAt).count();
    if (sReceived >= 0 && seconds > 0) {
        outInput = std::floor(double(received - sReceived) / seconds);
        outOutput = std::floor(double(sent - sSent) / seconds);
    }
    sReceived = received;
    sSent = sent;
    sAt = now;
}

void do_GetApplicationInfos(runtime8zLink* inLink)
{
    VRefPtr<VJSONObject> info = AdoptRef(new VJSONObject);
    env8z_Set(*info, "launchedAsService", VJSONValue::Bool(false));
    env8z_SetText(*info, "volumeShadowCopyStatus", VString("notAvailable"));
    env8z_Set(*info, "cpuUsage", VJSONValue(env8z_CutPercentage(VSystem::GetProcessCPUUsage())));
    // A local application: no server port, TLS or network layer keys.
    const bool hasHost = inLink->GetHostDatabase() != nullptr;
    const double uptime =
        hasHost ? std::floor(std::chrono::duration<double>(std::chrono::steady_clock::now() - env8z_sStarted).count())
                : 0;
    env8z_Set(*info, "uptime", VJSONValue(uptime));
    double input = 0, output = 0;
    env8z_Throughputs(input, output);
    env8z_Set(*info, "networkInputThroughput", VJSONValue(input));
    env8z_Set(*info, "networkOutputThroughput", VJSONValue(output));
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    env8z_Set(*info, "headless", VJSONValue::Bool(presenter == nullptr || presenter->IsHeadless()));
    env8z_Set(*info, "pid", VJSONValue(double(::getpid())));
    returnJSONObject(inLink, info.Get());
}

void do_IsMacOS(runtime8zLink* inLink) { returnBool(inLink, false); }
void do_IsWindows(runtime8zLink* inLink) { returnBool(inLink, false); }
void do_IsLinux(runtime8zLink* inLink) { returnBool(inLink, true); }

}  // namespace

void InstallCommands_8zenvironment()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {1571, &do_GetSystemInfos},
        {1599, &do_GetApplicationInfos},
        {1572, &do_IsMacOS},
        {1573, &do_IsWindows},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {1699, &do_IsLinux},
    };
    AddPrivateCommandHandlers(kPrivate);
}

}  // namespace coreruntime

}  // namespace ovak
