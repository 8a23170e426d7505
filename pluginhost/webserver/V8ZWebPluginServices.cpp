// The plug-ins' questions about the host database's web server: its
// listening port and the time-out of its web processes.
#include "pluginhost/webserver/V8ZWebPluginServices.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "web/VWebCommands.h"
#include "web/VWebServer.h"
#include "web/VWebSettings.h"

namespace ovak {

namespace {

constexpr int32_t kNoTimeout = 0x7FFFFFFE;
constexpr int64_t kDefaultPort = 80;

// 174: the listening port in value1 (80 without a web server); value2 0.
void ServeWebServerInfo(int, parm& ioBlock)
{
    ioBlock.value2 = 0;
    VWebServer* server = GetHostWebServer();
    ioBlock.value1 = server != nullptr ? server->GetSettings().GetListeningPortNumber() : kDefaultPort;
}

// 177: the web process time-out in value2 (0 for none); with value1 other
// than -1 it becomes value1 seconds, or none below 1.
void ServeWebTimeout(int, parm& ioBlock)
{
    VWebServer* server = GetHostWebServer();
    if (server == nullptr)
        return;
    VWebSettings& settings = server->GetSettings();
    const int32_t timeout = settings.GetWebProcessTimeout();
    ioBlock.value2 = timeout == kNoTimeout ? 0 : timeout;
    if (ioBlock.value1 != -1)
        settings.SetWebProcessTimeout(ioBlock.value1 < 1 ? kNoTimeout : int32_t(ioBlock.value1), true);
}

}   // namespace

void plugins_InstallWebServerServices()
{
    plugins_AddCallbackService("cbWebServerInfo", &ServeWebServerInfo, nullptr);
    plugins_AddCallbackService("cbWebTimeout", &ServeWebTimeout, nullptr);
}

}   // namespace ovak
