// What the rest of the application asks of the web server: its statistics
// (running state, hits, start time and uptime, cache use, web processes),
// the test of the server in a browser, the late loading of its settings
// once the database is open, the web services settings with the switch that
// accepts or refuses SOAP requests, and the text of the "Server:" header.
// Thread rule: the statistics only read through the HTTP server's
// interfaces, from any task. The SOAP switch and texts are written by the
// task that applies the settings and read by the SOAP server's threads.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class V8ZDatabase;
class VPreferences;
class VWebServer;

// The statistics of a database's web server; a null database, or one whose
// web server is not running, gives the empty answer.
namespace WebServerInfos {
bool IsWebServerRunning(V8ZDatabase* inDatabase);
int32_t GetHitsCount(V8ZDatabase* inDatabase);
void GetStartingTime(VTime& outTime, V8ZDatabase* inDatabase);
void GetDurationSinceStart(VDuration& outDuration, V8ZDatabase* inDatabase);
int64_t GetSecondsSinceStart(V8ZDatabase* inDatabase);
// From the HTTP server component's page cache (the database is not used).
uint32_t GetCachedElementsCount(V8ZDatabase* inDatabase);
uint32_t GetCachePercentUsed(V8ZDatabase* inDatabase);
// Empties the component's page cache while the database's web server runs;
// true when it did.
bool ClearPageCache(V8ZDatabase* inDatabase);
}   // namespace WebServerInfos

// The address of the running server's home page on this machine
// ("http://127.0.0.1[:port]/"), empty without a server; and its opening in
// the default browser.
VString GetTestWebServerURL(VWebServer* inServer);
VString MakeTestWebServerURL(int32_t inPort);
void DoTestWebServer(VWebServer* inServer);

// The web folder and home page of the settings' virtual host, into the
// settings and the server's HTTP project.
void LoadVirtualHostSettings(VWebServer* inServer, const VPreferences* inPreferences);
// The settings read once the database is open: listeners, ports, listening
// address, the general load and the virtual host.
void InitLateWebSettings(VWebServer* inServer);

// The web services settings of the host database (the remote key set for a
// remote one): the SOAP switch, the service name, namespace and the prefix
// of the proxy methods of the web services wizard.
void LoadWebServicesSettings(const VPreferences* inPreferences);
// The same from the local or the remote key set, whatever the host.
void LoadWebServicesTexts(const VPreferences* inPreferences, bool inRemote);
void SetAllowSoapServer(bool inAllow);
bool GetAllowSoapServer();
VString GetSoapServiceName();
VString GetSoapNamespace();
VString GetSoapWizardPrefix();
// Called by the general load of the web settings with the key set it chose.
void SetWebServicesTexts(const VString& inName, const VString& inNamespace, const VString& inWizardPrefix);

// The number of web processes (serving a request or pooled; SOAP ones are
// not counted) and the greatest number ever counted.
void WatchCountWebTasks(int* outRunning, int* outPeak);

// The "Server:" header of the web server ("Server: 8Z/x.y.z", or the value
// alone), from the program's version word that the application gives.
void SetWebServerProgramVersion(uint32_t inVersion);
void MakeServerString(VString& outString, bool inValueOnly);

}   // namespace ovak
