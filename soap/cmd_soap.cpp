// The SOAP commands of the language: the client commands (arguments, call,
// results, error information, credentials and options of the process's
// client), and those that a published method's code holds:
// the SOAP declaration only describes the method's prototype to the
// published-methods analysis and does nothing when it runs; the request
// commands tell the method about the SOAP call it serves and let it answer
// with a fault.
#include <cctype>
#include <string>

#include "Sources/CoreRuntime/VMethodAnalysis.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VWebRequestState.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPHeader.h"
#include "soap/VProcInfoManager.h"
#include "soap/detail/VSOAPClient.h"
#include "soap/detail/VSOAPContext.h"
#include "soap/detail/VSOAPRequestScope.h"
#include "soap/VSOAPServer.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "web/VHTTPClientCommands.h"
#include "soap/VXMLMgr.h"

namespace ovak {

namespace {

void do_send_soap_arg(runtime8zLink*) {}

// The SOAP call the calling process serves, or null.
VSOAPContext* CurrentSOAPContext(runtime8zLink* inLink)
{
    if (VSOAPContext* context = GetSOAPContext(runtime8zLink::LanguageContextOf(inLink)))
        return context;
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? GetSOAPContext(process->GetLanguageContext()) : nullptr;
}

void do_is_soap_req(runtime8zLink* inLink) { returnBool(inLink, CurrentSOAPContext(inLink) != nullptr); }

// The fault the SOAP call answers with when the method ends: 1 for the
// client's fault, another number for the server's, or a fault code text.
void do_send_soap_fault(runtime8zLink* inLink)
{
    VSOAPContext* context = CurrentSOAPContext(inLink);
    if (context == nullptr)
        return;
    VString text;
    if (!GetStringParam(inLink, 2, text))
        return;
    if (text.IsEmpty())
        return;
    if (IsAlphaKind(GetDefinedParamKind(inLink, 1))) {
        VString code;
        if (!GetStringParam(inLink, 1, code))
            return;
        if (!code.IsEmpty())
            context->setFault(code, text);
        return;
    }
    context->setFault(GetLongParam(inLink, 1) == 1 ? kSOAPFault_Client : kSOAPFault_Server, text);
}

// 1 the method called, 2 the SOAP action without its quotes and without
// what follows a "#", 3 the SOAPAction header as it came.
void do_Get_Soap_info(runtime8zLink* inLink)
{
    VSOAPContext* context = CurrentSOAPContext(inLink);
    if (context == nullptr)
        return;
    const int32_t item = GetLongParam(inLink, 1);
    IHTTPResponse* response = GetCurrentHTTPResponse();
    std::string value;
    switch (item) {
        case 1:
            returnString(inLink, context->fMethodName);
            return;
        case 2:
            if (response != nullptr) {
                const IHTTPRequest& request = response->GetRequest();
                if (!request.GetHeaders().GetHeaderValue(std::string_view("SoapAction"), value)) {
                    std::string type = request.GetContentType(), lower = type;
                    for (char& c : lower)
                        c = char(std::tolower(static_cast<unsigned char>(c)));
                    const size_t at = lower.find("action=");
                    if (at != std::string::npos) {
                        value = type.substr(at + 7);
                        value = value.substr(0, value.find(';'));
                    }
                }
                if (!value.empty() && value.front() == '"')
                    value.erase(0, 1);
                if (!value.empty() && value.back() == '"')
                    value.pop_back();
                value = value.substr(0, value.find('#'));
            }
            break;
        case 3:
            if (response != nullptr)
                (void)response->GetRequest().GetHeaders().GetHeaderValue(std::string_view("SOAPAction"), value);
            break;
        default:
            return;
    }
    VString text;
    text.FromStdString(value);
    returnString(inLink, text);
}

// The client commands work on the process's client; without a language
// context they do nothing.
VRefPtr<VSOAPClient> ProcessClient(runtime8zLink* inLink)
{
    return AdoptRef(RetainLanguageContextSOAPClient(runtime8zLink::LanguageContextOf(inLink)));
}

void SetOK(runtime8zLink* inLink, bool inOK)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetOKVariable(inOK);
}

// 777: name; variable; [type name].
void do_SoapSetParam(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    if (!client)
        return;
    VString name, type;
    if (!GetStringParam(inLink, 1, name))
        return;
    const bool typed = inLink->fParameterCount >= 3;
    if (typed && !GetStringParam(inLink, 3, type))
        return;
    (void)client->AddParam(inLink, name, 2, typed ? &type : nullptr);
    SetOK(inLink, client->IsOK());
}

// 778: URL; action; method; namespace; [mode or *]; [*].
void do_SoapCallWebService(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    if (!client)
        return;
    VString url, action, method, space;
    if (!GetStringParam(inLink, 1, url) || !GetStringParam(inLink, 2, action) || !GetStringParam(inLink, 3, method) ||
        !GetStringParam(inLink, 4, space))
        return;
    int32_t mode = 0;
    bool keepAlive = false;
    if (inLink->fParameterCount == 5) {
        if (IsStarParam(inLink, 5))
            keepAlive = true;
        else
            mode = GetLongParam(inLink, 5);
    } else if (inLink->fParameterCount >= 6) {
        mode = IsStarParam(inLink, 5) ? 0 : GetLongParam(inLink, 5);
        keepAlive = IsStarParam(inLink, 6);
    }
    const int32_t rc = client->CallWebService(runtime8zLink::LanguageContextOf(inLink), inLink, url, action, method,
                                              space, mode, keepAlive);
    // Compression asks for the next call only.
    client->fCompress = false;
    SetOK(inLink, rc == 0);
}

// 779: variable; [result name]; [*: forget the reply after a named result].
void do_WebServiceResult(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    if (!client) {
        SetOK(inLink, false);
        return;
    }
    VString name;
    const bool named =
        inLink->fParameterCount >= 2 && !IsStarParam(inLink, 2) && GetStringParam(inLink, 2, name) && !name.IsEmpty();
    const bool purge = !named || IsStarParam(inLink, 3);
    client->GetResult(inLink, 1, named ? &name : nullptr, purge);
    SetOK(inLink, client->IsOK());
}

// 780: one item of the last error's information.
void do_Web_Service_Error_Info(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    VString text;
    if (client)
        (void)client->GetFaultInfo(GetLongParam(inLink, 1), text);
    returnString(inLink, text);
}

// 786: user; password; [method]; [*: the proxy's].
void do_SetWebServiceAuthentication(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    if (!client)
        return;
    VString user, password;
    int32_t method = 0;
    bool proxy = false;
    if (!HTTPReadAuthenticationParams(inLink, user, password, method, proxy))
        return;
    if (!proxy && method == 0)
        method = 1;   // Basic
    client->AuthorizationSettings(user, password, method, proxy);
}

// 901: option; value.
void do_SetWebServiceOption(runtime8zLink* inLink)
{
    VRefPtr<VSOAPClient> client = ProcessClient(inLink);
    if (!client)
        return;
    const int32_t option = GetLongParam(inLink, 1);
    if (option == 2) {
        VString reference;
        if (!GetStringParam(inLink, 2, reference))
            return;
        if (reference.GetLength() > 255)
            reference.Truncate(255);
        client->setSoapHeaderXmlRef(reference);
        return;
    }
    const int32_t value = GetLongParam(inLink, 2);
    switch (option) {
        case 1:
            client->fTimeout = value;
            break;
        case 3:
            client->fSoapVersion = value;
            break;
        case 4:
            client->fShowAuthDialog = value > 0;
            break;
        case 5:
            client->fResetAuthAfterCall = value > 0;
            break;
        case 6:
            client->fCompress = value > 0;
            break;
        default:
            break;
    }
}

}   // namespace

void soap_InstallCommands()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SoapSetParam, &do_SoapSetParam},
        {kCmd_SoapCallWebService, &do_SoapCallWebService},
        {kCmd_WebServiceResult, &do_WebServiceResult},
        {kCmd_WebServiceErrorInfo, &do_Web_Service_Error_Info},
        {kCmd_SetWebServiceAuthentication, &do_SetWebServiceAuthentication},
        {kCmd_SetWebServiceOption, &do_SetWebServiceOption},
        {kCmd_SendSoapArg, &do_send_soap_arg},
        {kCmd_SendSoapFault, &do_send_soap_fault},
        {kCmd_IsSoapReq, &do_is_soap_req},
        {kCmd_GetSoapInfo, &do_Get_Soap_info},
    };
    AddCommandHandlers(kHandlers);
    // A method the method commands publish as a web service gets its
    // prototype analysed again (and saved) by the host's manager.
    SetMethodAnalysisHook([](V8ZDatabase* inHost, int32_t inMethodID) {
        if (VProcInfoManager* manager = Soap_GetProcInfoManager(inHost))
            manager->AnalyzeOneMethodById(inMethodID, true);
    });
}

void soap_Install()
{
    InstallXMLCommands();
    soap_InstallCommands();
}

}   // namespace ovak
