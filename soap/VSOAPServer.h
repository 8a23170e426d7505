// The SOAP server: the request handler of "/8zsoap" and "/8zwsdl" that the
// web server registers at each start, the web messages that run a call or
// write the WSDL in a web process, the checks and faults of a call, the
// result envelope and the WSDL document.
// Thread rule: the handler runs in the HTTP server's connection threads
// (it parses the envelope there); calls, results and WSDL run in the web
// process the message is sent to, while the connection thread waits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/network/IHTTPServer.h"
#include "values/ChampVar.h"

class VStringOrBlob;
class VDBLanguageServices;

namespace ovak {

class StStringBuffer;
class V8ZDatabase;
class VProcInfoManager;
class VSOAPContext;
class VWebServer;

extern const char CONST_STRING_SOAP_PATTERN[];

// Fault texts of the server.
extern const char kSOAPFault_TooBig[];
extern const char kSOAPFault_NoXML[];
extern const char kSOAPFault_OutOfMemory[];
extern const char kSOAPFault_NotActivated[];
extern const char kSOAPFault_BadURL[];
extern const char kSOAPFault_NotSOAPURL[];
extern const char kSOAPFault_BadRequest[];
extern const char kSOAPFault_NotPublished[];
extern const char kSOAPFault_NoResult[];
extern const char kSOAPFault_Failed[];
extern const char kSOAPFault_TooBusy[];
extern const char kSOAPFault_BufferFull[];

class VSOAPRequestHandler : public IHTTPRequestHandler {
public:
    explicit VSOAPRequestHandler(VWebServer* inServer) : fServer(inServer) {}
    [[nodiscard]] VError GetPatterns(std::vector<VString>* outPatterns) const override;
    [[nodiscard]] VError HandleRequest(IHTTPResponse* ioResponse) override;
    bool GetEnable() const override { return true; }
    void SetEnable(bool) override {}

private:
    [[nodiscard]] VError _HandleSOAPRequest(IHTTPResponse* ioResponse, bool inIsWSDL);

    VWebServer* fServer;
};

// Registers the handler's factory with the web server (at start-up).
void soap_InstallServer();
// Installs the SOAP commands in the language's tables (before it initializes).
void soap_InstallCommands();
// The folder's install at start-up: the XML commands, then the SOAP ones.
void soap_Install();

// Checks and runs one call in the current web process.
[[nodiscard]] VError SOAP_HandleSoapRequest(IHTTPResponse* ioResponse, VSOAPContext* inContext, VWebServer* inServer);
// Writes a fault (SOAP 1.2 form when the context says so) and answers
// the HTTP error of the status (0: 500). Every text is XML-escaped.
[[nodiscard]] VError SOAP_ReplyWithFault(const VSOAPContext* inContext, int32_t inKind, const VString& inDescription,
                                         IHTTPResponse* ioResponse, int inStatus);
[[nodiscard]] VError SOAP_ReplyWithFault(const VSOAPContext* inContext, const VString& inFaultCode,
                                         const VString& inDescription, IHTTPResponse* ioResponse, int inStatus);
bool SOAP_UseHTTPCompression(const IHTTPResponse* inResponse);
// Sends a finished document, or a 500 fault when the buffer could not hold it.
[[nodiscard]] VError SOAP_SendBuffer(const StStringBuffer& inBuffer, const VSOAPContext* inContext,
                                     const char* inContentType, IHTTPResponse* ioResponse, bool inNoCache);

// The result envelope of a call: one element per output argument of the
// prototype stored in the context: $0 from inResult, the others from the
// process variables they name.
[[nodiscard]] VError SOAP_MakeSOAPResult(VDBLanguageServices* inVariables, VSOAPContext* inContext,
                                         const champvar_template<256>& inResult, IHTTPResponse* ioResponse);
void SOAP_ArrayToText(const VSOAPContext* inContext, const champvar_template<256>& inArray, StStringBuffer& ioBuffer,
                      bool inDocumentStyle);
// The WSDL of the published methods, RPC or document style by the URL.
[[nodiscard]] VError SOAP_GenerateWSDL(IHTTPResponse* ioResponse, VProcInfoManager* inManager, VWebServer* inServer);
void SOAP_AppendArrayName(uint8_t inKind, StStringBuffer& ioBuffer);

}   // namespace ovak
