// The SOAP commands of the language that a published method's code holds:
// the SOAP declaration only describes the method's prototype to the
// published-methods analysis and does nothing when it runs; the request
// commands tell the method about the SOAP call it serves and let it answer
// with a fault.
#include <cctype>
#include <string>

#include "interpreter/V8ZTask.h"
#include "interpreter/VWebRequestState.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VHTTPHeader.h"
#include "soap/VSOAPContext.h"
#include "soap/VSOAPRequestScope.h"
#include "soap/VSOAPServer.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"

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
    (void)GetStringParam(inLink, 2, text);
    if (text.IsEmpty())
        return;
    if (IsAlphaKind(GetDefinedParamKind(inLink, 1))) {
        VString code;
        (void)GetStringParam(inLink, 1, code);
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

}   // namespace

void soap_InstallCommands()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {782, &do_send_soap_arg},
        {781, &do_send_soap_fault},
        {783, &do_is_soap_req},
        {784, &do_Get_Soap_info},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
