// The SOAP server: recognition and dispatch of "/8zsoap" and "/8zwsdl"
// requests, the call of a published method in a web process with its
// checks and faults, and the result envelope.
#include "soap/VSOAPServer.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VWebRequestState.h"
#include "platform/core/VBase64Coder.h"
#include "platform/mac/MacHandles.h"
#include "platform/network/VHTTPHeader.h"
#include "platform/xml/VXMLDom.h"
#include "soap/detail/StStringBuffer.h"
#include "soap/VProcInfoManager.h"
#include "soap/detail/VSOAPRequestScope.h"
#include "soap/detail/VSOAPClient.h"
#include "soap/detail/VSOAPContext.h"
#include "soap/detail/VSOAPTypes.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/VHandleAdapters.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"
#include "web/VWebServerInfos.h"
#include "web/V8ZWebProcess.h"
#include "web/V8ZWebSessionManager.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

// The whole path must match, in any case: "/8zsoap", "/8zsoap/", "/8zsoap/doc" and "/8zwsdl/rpc/"
// do, while "/8zsoap/other" and "/8zsoapx" do not.
const char CONST_STRING_SOAP_PATTERN[] = "(?i)^/8z(soap|wsdl)(/?$|/doc/?$|/rpc/?$)";
const char kSOAPFault_TooBig[] = "Request too big. Processing denied.";
const char kSOAPFault_NoXML[] = "No XML was provided.";
const char kSOAPFault_OutOfMemory[] = "Out Of Memory.";
const char kSOAPFault_NotActivated[] = "SOAP is not activated on this Server.";
const char kSOAPFault_BadURL[] = "Bad Url.";
const char kSOAPFault_NotSOAPURL[] = "SOAP Urls must start with /8ZSOAP";
const char kSOAPFault_BadRequest[] = "Bad Request.";
const char kSOAPFault_NotPublished[] = "No such function is published on this server.";
const char kSOAPFault_NoResult[] = "A problem occurred while calling the remote method.";
const char kSOAPFault_Failed[] = "A problem occurred while executing the web service method.";
const char kSOAPFault_TooBusy[] = "SOAP Server is too busy.";
const char kSOAPFault_BufferFull[] = "The answer is too large to be written.";

namespace {

using Cell = champvar_template<256>;

// Both heads declare the same four prefixes, so the code that writes faults, items and results can
// use SOAP-ENV, SOAP-ENC, xsd and xsi without asking for the version.
const char kHead12[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SOAP-ENV:Envelope "
    "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
// SOAP 1.1 allows the encoding style on the Envelope. SOAP 1.2 does not, so there
// SOAP_MakeSOAPResult writes it on the response element.
const char kHead11[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SOAP-ENV:Envelope "
    "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

std::string Lower(std::string inText)
{
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

bool StartsWithNoCase(const std::string& inText, const char* inPrefix)
{
    // With a start position of 0, rfind can only match at the very beginning, so the text is not
    // searched further.
    return Lower(inText).rfind(Lower(inPrefix), 0) == 0;
}

bool HeaderContains(const IHTTPRequest& inRequest, const char* inName, const char* inWord)
{
    std::string value;
    // A header that is missing counts as not containing the word.
    if (!inRequest.GetHeaders().GetHeaderValue(std::string_view(inName), value))
        return false;
    return Lower(value).find(Lower(inWord)) != std::string::npos;
}

// A published method's call, sent to a web process.
class VSOAPMessage_CallSOAPMethod : public VWebMessage {
public:
    VSOAPMessage_CallSOAPMethod(IHTTPResponse* inResponse, VSOAPContext* inContext, VWebServer* inServer)
        : VWebMessage(inResponse), fContext(RetainRefCountable(inContext)), fServer(inServer)
    {}
    ~VSOAPMessage_CallSOAPMethod() override { ReleaseRefCountable(&fContext); }

protected:
    void DoExecute() override;

private:
    // Holds its own reference, given back in the destructor. It may be null, when the body was
    // empty or no XML reader could be made; HandleInProcess deals with both.
    VSOAPContext* fContext;
    VWebServer* fServer;
};

class VSOAPMessage_GenerateWSDL : public VWebMessage {
public:
    VSOAPMessage_GenerateWSDL(IHTTPResponse* inResponse, VWebServer* inServer)
        : VWebMessage(inResponse), fServer(inServer)
    {}

protected:
    // Runs in the web process like a call does. The error kept here is what the handler reads with
    // GetError once the message has been sent.
    void DoExecute() override
    {
        V8ZDatabase* db = fServer != nullptr ? fServer->GetDatabase() : nullptr;
        fError = SOAP_GenerateWSDL(fResponse, Soap_GetProcInfoManager(db), fServer);
    }

private:
    VWebServer* fServer;
};

VSOAPContext* ParseBody(const std::string& inBody)
{
    // The reader lives only for this parse, while the context is handed to the caller, who owns
    // it. Null means that no reader could be made; a malformed body gives a context with its error
    // set.
    std::unique_ptr<xc::SAX2XMLReader> reader(XMLCreateSAX2Reader());
    if (!reader)
        return nullptr;
    return SOAP_ParseXMLIntoContext(inBody.data(), inBody.size(), reader.get());
}

// A variable's name as the language's tables take it (a length byte, UTF-8).
bool VariableName(const VString& inName, uint8_t (&outName)[256])
{
    const std::string utf8 = inName.ToStdString();
    // The length has to fit the single byte in front, so 255 UTF-8 bytes is the limit. An empty
    // name is refused too, as it names no variable.
    if (utf8.empty() || utf8.size() > 255)
        return false;
    outName[0] = uint8_t(utf8.size());
    // No terminator is written: the name "total" becomes the byte 5 followed by its five letters.
    std::memcpy(outName + 1, utf8.data(), utf8.size());
    return true;
}

// Puts a received argument into a cell of the declared kind.
void FillCell(VDBLanguageContext* inContext, const VSOAPArgument& inArg, uint8_t inDeclared, Cell& outCell)
{
    uint8_t kind = inDeclared;
    // A parameter without a declared type follows the shape of what was received, as Unicode text
    // or as an array of it.
    if (kind == 0 || kind == CV_Undefined)
        kind = inArg.fIsArray ? CV_StrUnicodeArray : CV_StrUnicode;
    // SOAP_ParseXML has already turned such an argument into a text, so the cell is an ordinary
    // string.
    if (kind == kSOAPKind_XMLText || kind == kSOAPKind_DOMRef)
        kind = CV_StrUnicode;
    // Text and string arrays are Unicode text arrays, as the language makes
    // them: an array of legacy texts would turn every character it cannot
    // hold into "?".
    if (kind == CV_StrArray || kind == CV_StrFixArray)
        kind = CV_StrUnicodeArray;
    if (IsArrayKind(kind)) {
        const size_t count = inArg.fItems ? inArg.fItems->size() : 0;
        // If the array cannot be made, the cell becomes undefined rather than an array with fewer
        // items than were sent.
        if (NewArray(&outCell, kind, 0, int(count)) != kCV_OK) {
            BuildEmptyCV(CV_Undefined, 0, &outCell);
            return;
        }
        const uint8_t elementKind = GuessBestArrayElementKind(kind);
        for (size_t i = 0; i < count; ++i) {
            Cell element;
            // TextToCv keeps the kind a value already has, so the empty element is built with the
            // array's element kind first. The text is then read as that kind.
            BuildEmptyCV(elementKind, 0, &element);
            VSOAPClient::TextToCv(inContext, (*inArg.fItems)[i], element);
            (void)SetArrayCVElem(&outCell, int(i + 1), -1, &element, kCVSetHandOver | kCVSetConvert);
        }
        return;
    }
    VString text;
    // An argument sent without content has no value object and is read as an empty text.
    if (inArg.fValue != nullptr)
        inArg.fValue->GetString(text);
    BuildEmptyCV(kind, 0, &outCell);
    if (kind == CV_Blob) {
        const std::string b64 = text.ToStdString();
        VMemoryBuffer<> bytes;
        // Text that is not valid Base64 leaves the BLOB empty, as BuildEmptyCV made it.
        if (Base64Coder::Decode(b64.data(), b64.size(), bytes))
            VSOAPClient::BufferToCv(bytes, outCell);
        return;
    }
    VSOAPClient::TextToCv(inContext, text, outCell);
}

// Finds the published method, runs the authentication method, binds the arguments, runs the method
// and writes its result or a fault. Except when there is no language context, every path leaves an
// answer or a status in the response; the returned error only tells which.
VError Call8ZMethod(VSOAPContext* ioContext, IHTTPResponse* ioResponse, VWebServer* inServer,
                    VDBLanguageContext* inLanguage)
{
    const VString name = ioContext->fMethodName;
    // The name is empty when the first pass found no method element, for example in a message with
    // an unknown envelope namespace.
    if (name.IsEmpty())
        return SOAP_ReplyWithFault(ioContext, kSOAPFault_Client, VString(kSOAPFault_BadRequest), ioResponse, 500);
    V8ZDatabase* db = inServer != nullptr ? inServer->GetDatabase() : nullptr;
    VProcInfoManager* manager = Soap_GetProcInfoManager(db);
    VRefPtr<VProcInfoCell> prototype = AdoptRef(manager != nullptr ? manager->findPrototypeByName(name) : nullptr);
    VRefPtr<VMethodInfo> info = AdoptRef(db != nullptr ? db->RetainRunnableMethodInfo(name) : nullptr);
    // Three things are needed: a prototype that describes the arguments, a runnable method, and
    // its web service property. A missing one gives the same fault in each case.
    if (!prototype || !info || !info->IsWebService())
        return SOAP_ReplyWithFault(ioContext, kSOAPFault_Client, VString(kSOAPFault_NotPublished), ioResponse, 500);
    ioContext->fPrototype = prototype;
    // SOAP_HandleSoapRequest comes without a language context. Everything up to this point is
    // still checked and answered with faults, but no method can run.
    if (inLanguage == nullptr)
        return VE_OK;
    StWebRequest scope(inLanguage, ioResponse);
    // Entered before the authentication method runs, so that method as well as the called one can
    // reach the request through GetSOAPContext. Both scopes end with this function.
    StSOAPRequest soapScope(inLanguage, ioContext);
    const VError auth = VWebMessage::_Call8ZDBMethod(ioResponse, inLanguage, kDatabaseMethod_OnWebAuthentication);
    if (auth == MakeHTTPError(401)) {
        const IHTTPAuthenticationInfo* credentials = ioResponse->GetRequest().GetAuthenticationInfo();
        const bool both =
            credentials != nullptr && !credentials->GetUserName().empty() && !credentials->GetPassword().empty();
        // A caller who already sent a user name and a password is told 403. One who did not gets
        // 401, which asks for them.
        ioResponse->ReplyWithStatus(both ? 403 : 401);
        return VE_OK;
    }
    // The logged-in user must be allowed to run the method.
    if (!info->IsAllowed(nullptr))
        return SOAP_ReplyWithFault(ioContext, kSOAPFault_Server, VString(kSOAPFault_Failed), ioResponse, 500);
    // The received arguments bound to the method's parameters by their SOAP
    // names, or by position when a name is unknown to the prototype.
    VDBLanguageServices* variables = inLanguage->GetServices();
    // Emptied both before and after the run, so the arrays noted for one call do not remain in a
    // process that serves others.
    inLanguage->ClearReceivedArrays();
    const int32_t count = prototype->getNbRealArgs();
    // Cell 0 is for the method's result and cells 1 to count are for its parameters. A method with
    // two parameters needs three cells.
    std::vector<Cell> cells(size_t(count) + 1);
    std::vector<bool> filled(size_t(count) + 1, false);
    for (Cell& c : cells)
        BuildEmptyCV(CV_Undefined, 0, &c);
    for (int32_t i = 0; i < ioContext->fArgCount && i < kSOAPMaxArguments; ++i) {
        const VSOAPArgument* arg = ioContext->getArg(i);
        const VProcInfoArgument* declared = prototype->GetArgumentByName(arg->fName);
        if (declared == nullptr)
            declared = prototype->getArgumentById(int16_t(i + 1));
        if (declared != nullptr && declared->fKind == 0 && declared->fID < 0) {
            // A process variable named in a SOAP declaration.
            Cell value;
            FillCell(inLanguage, *arg, declared->fType, value);
            uint8_t pname[256];
            if (variables == nullptr || !VariableName(declared->get8zName(), pname) ||
                variables->SetVariable(1, pname, 0, &value, kCVSetHandOver, nullptr, nullptr) != 0) {
                // The variable did not take the value, so its storage still belongs to this code
                // and has to be freed here.
                DisposeCV(&value);
                continue;
            }
            // The method's own declaration of a received array keeps it.
            Cell stored;
            // The value is read back from the variable, because the array noted must be the one
            // the variable holds now, not the local cell that was handed over.
            BuildEmptyCV(CV_Undefined, 0, &stored);
            if (variables->GetVariable(1, pname, 0, &stored, nullptr, nullptr) && IsArrayKind(stored.fKind) &&
                stored.fKind != CV_Array2D)
                inLanguage->AddReceivedArray(cv_ArrayHandle(stored));
            continue;
        }
        // The range test protects the indexing of cells below. When two received arguments lead to
        // the same parameter, the first is kept and the second ignored.
        if (declared == nullptr || !declared->isRealArgument() || declared->fID < 1 || declared->fID > count ||
            filled[size_t(declared->fID)])
            continue;
        FillCell(inLanguage, *arg, declared->fType, cells[size_t(declared->fID)]);
        filled[size_t(declared->fID)] = true;
    }
    for (int32_t n = 1; n <= count; ++n) {
        const VProcInfoArgument* declared = prototype->getArgumentById(int16_t(n));
        // A parameter that was not sent still gets an empty value of its declared type, so the
        // method sees, say, a number and not an undefined value. Arrays and XML kinds stay
        // undefined.
        if (!filled[size_t(n)] && declared != nullptr && declared->fType != 0 && !IsArrayKind(declared->fType) &&
            declared->fType != kSOAPKind_XMLText && declared->fType != kSOAPKind_DOMRef)
            BuildEmptyCV(declared->fType, 0, &cells[size_t(n)]);
    }
    // The process's error number is the call's: none of an earlier call of
    // this pooled process.
    VDBLanguageContext_interpreted* owner = VDBLanguageContext_interpreted::From(inLanguage->GetParentOwner());
    if (owner != nullptr)
        owner->SetError(0);
    // The database cannot be null here: without one there would have been no method info, and the
    // call would have been refused above.
    const int32_t run = db->ExecuteRunnableProjectMethod(inLanguage, name, count, cells.data(), nullptr, nullptr, 0, 0);
    inLanguage->ClearReceivedArrays();
    const int32_t held = owner != nullptr ? owner->GetError() : 0;
    VError result = VE_OK;
    // The order of these cases matters. A failed run or an error left behind comes before a fault
    // set by the method, and the result is written only when there is neither.
    if (run != 0 || held != 0) {
        // The error's own text tells the caller what went wrong.
        VString description(kSOAPFault_Failed);
        if (held != 0) {
            const VDBLanguageContext_interpreted* runner = VDBLanguageContext_interpreted::From(inLanguage);
            // The error list of the owner is preferred. The one of the context that ran the method
            // is used only when the owner's is empty.
            description =
                LanguageErrorText(held, owner->GetLastErrors().empty() && runner != nullptr ? runner->GetLastErrors()
                                                                                            : owner->GetLastErrors());
        }
        result = SOAP_ReplyWithFault(ioContext, kSOAPFault_Server, description, ioResponse, 500);
    } else if (!ioContext->fReplyFaultCode.IsEmpty())
        result =
            SOAP_ReplyWithFault(ioContext, ioContext->fReplyFaultCode, ioContext->fReplyFaultString, ioResponse, 500);
    else
        result = SOAP_MakeSOAPResult(variables, ioContext, cells[0], ioResponse);
    // Freed only after the answer was written, because SOAP_MakeSOAPResult reads the result from
    // cell 0.
    for (Cell& c : cells)
        DisposeCV(&c);
    VErrorContext::Current().Clear();
    return result;
}

// Runs a call in the web process.
VError HandleInProcess(IHTTPResponse* ioResponse, VSOAPContext* inContext, VWebServer* inServer,
                       VDBLanguageContext* inLanguage)
{
    if (ioResponse == nullptr)
        return VE_INVALID_PARAMETER;
    const IHTTPRequest& request = ioResponse->GetRequest();
    const std::string& body = request.GetBody();
    const uint64_t limit = inServer != nullptr ? inServer->GetSettings().GetMaxIncomingDataSize() : UINT64_MAX;
    // A body of exactly the limit is refused as well: with a limit of 1000 bytes, 999 pass and
    // 1000 do not. Without a server there is no limit in practice.
    if (uint64_t(body.size()) >= limit)
        return SOAP_ReplyWithFault(nullptr, kSOAPFault_Client, VString(kSOAPFault_TooBig), ioResponse, 500);
    if (body.empty())
        return SOAP_ReplyWithFault(nullptr, kSOAPFault_Client, VString(kSOAPFault_NoXML), ioResponse, 500);
    // A context parsed by the connection thread is used again and gets one more reference. One
    // parsed here already belongs to this code, so its reference is adopted without adding
    // another.
    VRefPtr<VSOAPContext> context = inContext != nullptr ? VRefPtr<VSOAPContext>(inContext) : AdoptRef(ParseBody(body));
    if (!context)
        return SOAP_ReplyWithFault(nullptr, kSOAPFault_Server, VString(kSOAPFault_OutOfMemory), ioResponse, 500);
    std::string action;
    // SOAP 1.2 moved the action from its own header into the content type. A request without the
    // header but with an action there, as in "application/soap+xml; action=...", is therefore
    // answered as 1.2.
    if (!request.GetHeaders().GetHeaderValue(std::string_view("SoapAction"), action)) {
        const std::string type = Lower(request.GetContentType());
        if (type.rfind("application/soap+xml", 0) == 0 && type.find("action") != std::string::npos)
            context->SetSoapVersion(1);
    }
    // The DOM pass is made only after a clean first pass, so a message with a DOCTYPE never
    // reaches it. No DOM manager is given, which means only XML texts are filled in here.
    if (context->fParseError == kSOAPParse_OK && !context->fXMLArguments.empty() &&
        !SOAP_ParseXML(context.Get(), body.data(), body.size(), nullptr))
        return SOAP_ReplyWithFault(nullptr, kSOAPFault_Client,
                                   VString(context->fErrorText.GetDataPtr(), context->fErrorText.GetDataSize()),
                                   ioResponse, 500);
    // The text collected by the parser, with line and column where it has them, becomes the
    // description of the fault.
    if (context->fParseError != kSOAPParse_OK)
        return SOAP_ReplyWithFault(nullptr, kSOAPFault_Client,
                                   VString(context->fErrorText.GetDataPtr(), context->fErrorText.GetDataSize()),
                                   ioResponse, 500);
    if (inServer != nullptr && !GetAllowSoapServer())
        return SOAP_ReplyWithFault(context.Get(), kSOAPFault_Server, VString(kSOAPFault_NotActivated), ioResponse, 500);
    const std::string url = request.GetURLPath();
    if (url.empty())
        return SOAP_ReplyWithFault(context.Get(), kSOAPFault_Client, VString(kSOAPFault_BadURL), ioResponse, 500);
    // The request handler has tested the prefix already, but SOAP_HandleSoapRequest enters here
    // without going through it.
    if (!StartsWithNoCase(url, "/8ZSOAP"))
        return SOAP_ReplyWithFault(context.Get(), kSOAPFault_Client, VString(kSOAPFault_NotSOAPURL), ioResponse, 500);
    (void)Call8ZMethod(context.Get(), ioResponse, inServer, inLanguage);
    return VE_OK;
}

void VSOAPMessage_CallSOAPMethod::DoExecute()
{
    fError = HandleInProcess(fResponse, fContext, fServer, _CurrentContext());
}

IHTTPRequestHandler* MakeHandler(VWebServer* inServer) { return new VSOAPRequestHandler(inServer); }

std::string TypeNameOf(uint8_t inKind, uint8_t inDeclared)
{
    const char* name = SOAP_LookupTypeName(inKind, inDeclared);
    // Kinds without a schema name are announced as strings, so the type attribute is never left
    // empty.
    return name != nullptr ? name : "string";
}

}   // namespace

VError SOAP_HandleSoapRequest(IHTTPResponse* ioResponse, VSOAPContext* inContext, VWebServer* inServer)
{
    // Passes no language context, so requests are checked and faults are written, but a valid call
    // stops before the method runs.
    return HandleInProcess(ioResponse, inContext, inServer, nullptr);
}

// Gives the web server the function that makes SOAP handlers, so this has to run before the server
// can create one.
void soap_InstallServer() { VWebServer::SetSOAPHandlerFactory(&MakeHandler); }

VError VSOAPRequestHandler::GetPatterns(std::vector<VString>* outPatterns) const
{
    if (outPatterns == nullptr)
        return MakeHTTPError(1004);
    // The list is replaced, not extended: patterns the caller already had in it are lost.
    outPatterns->clear();
    outPatterns->push_back(VString(CONST_STRING_SOAP_PATTERN));
    return VE_OK;
}

VError VSOAPRequestHandler::HandleRequest(IHTTPResponse* ioResponse)
{
    if (ioResponse == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    const std::string url = ioResponse->GetRequest().GetURLPath();
    const bool wsdl = StartsWithNoCase(url, "/8zwsdl");
    // Any other address is answered with 404 here, even if the caller's pattern let it through.
    if (!wsdl && !StartsWithNoCase(url, "/8zsoap"))
        return MakeHTTPError(404);
    const VError err = _HandleSOAPRequest(ioResponse, wsdl);
    // A fault or a document written here is the answer: an error returned
    // with it would have the server replace it by its own error page.
    return ioResponse->GetBody().empty() ? err : VE_OK;
}

// Parses a call in the connection thread, then has a web process from the pool carry it out. The
// language method itself never runs in this thread.
VError VSOAPRequestHandler::_HandleSOAPRequest(IHTTPResponse* ioResponse, bool inIsWSDL)
{
    VRefPtr<VSOAPContext> context;
    if (!inIsWSDL) {
        const std::string& body = ioResponse->GetRequest().GetBody();
        // Checked before anything is parsed in this connection thread.
        const uint64_t limit = fServer != nullptr ? fServer->GetSettings().GetMaxIncomingDataSize() : UINT64_MAX;
        if (uint64_t(body.size()) >= limit)
            return SOAP_ReplyWithFault(nullptr, kSOAPFault_Client, VString(kSOAPFault_TooBig), ioResponse, 500);
        // An empty body leaves the context null. It still goes to the web process, where
        // HandleInProcess answers that no XML was provided.
        if (!body.empty())
            context = AdoptRef(ParseBody(body));
    }
    V8ZWebSessionManager* manager = fServer != nullptr ? fServer->GetSessionManager() : nullptr;
    VWebProcessInfos infos;
    // Pooled for the web process time-out (at least a second): a new process
    // for each call would fill the table of processes under steady calls.
    infos.fTimeOut = fServer != nullptr ? std::max(fServer->GetSettings().GetWebProcessTimeout(), 1) : 1;
    infos.fName = VString("SOAP Process");
    infos.fCooperativeOnly = true;
    infos.fSOAP = true;
    V8ZWebProcess* process = manager != nullptr ? manager->RetainWebProcess(infos) : nullptr;
    VError result = VE_OK;
    if (process != nullptr) {
        VRefPtr<VWebMessage> message =
            inIsWSDL ? AdoptRef<VWebMessage>(new VSOAPMessage_GenerateWSDL(ioResponse, fServer))
                     : AdoptRef<VWebMessage>(new VSOAPMessage_CallSOAPMethod(ioResponse, context.Get(), fServer));
        // The message's own error has a meaning only once it was delivered; when sending fails,
        // the sending error is kept.
        result = process->DoSendMessage(message.Get());
        if (result == VE_OK)
            result = message->GetError();
        // Every process that was retained is given back here, whether the message succeeded or
        // not.
        manager->ReleaseWebProcess(process);
    }
    // The method may have written an answer or a status before the error came back, and that
    // answer must not be overwritten by the busy fault.
    const bool answered = ioResponse->HasAnswer() || !ioResponse->GetBody().empty() || ioResponse->GetStatusCode() != 0;
    // Busy means that no process could be had, or that it refused the message before anything was
    // written. A 503 that came with an answer is passed on as it is.
    if (process == nullptr || (result == MakeHTTPError(503) && !answered)) {
        (void)SOAP_ReplyWithFault(nullptr, kSOAPFault_Server, VString(kSOAPFault_TooBusy), ioResponse, 500);
        return MakeHTTPError(503);
    }
    return result;
}

VError SOAP_ReplyWithFault(const VSOAPContext* inContext, int32_t inKind, const VString& inDescription,
                           IHTTPResponse* ioResponse, int inStatus)
{
    VString code;
    // Without a context the code is spelled for SOAP 1.1, which agrees with the envelope that the
    // overload below picks in that case.
    VSOAPContext::getFaultKindString(inKind, inContext != nullptr ? inContext->fSoapVersion : 0, code);
    return SOAP_ReplyWithFault(inContext, code, inDescription, ioResponse, inStatus);
}

// Writes a complete fault envelope and returns the status as an HTTP error, although the answer is
// already in place. HandleRequest turns that error into VE_OK when it sees a body.
VError SOAP_ReplyWithFault(const VSOAPContext* inContext, const VString& inFaultCode, const VString& inDescription,
                           IHTTPResponse* ioResponse, int inStatus)
{
    if (ioResponse == nullptr)
        return VE_INVALID_PARAMETER;
    const bool v12 = inContext != nullptr && inContext->fSoapVersion == 1;
    const VString description = inDescription.IsEmpty() ? VString("Undefined error.") : inDescription;
    StStringBuffer b(VTC_UTF_8);
    if (v12) {
        b.AppendCString(kHead12).AppendCString("<SOAP-ENV:Body>\n\t<SOAP-ENV:Fault>\n\t\t<SOAP-ENV:Code>\n");
        // Code and description go through AppendXMLString, because either may hold text from a
        // method or an error with characters that are markup in XML.
        b.AppendCString("\t\t\t<SOAP-ENV:Value>").AppendXMLString(inFaultCode).AppendCString("</SOAP-ENV:Value>\n");
        b.AppendCString("\t\t</SOAP-ENV:Code>\n\t\t<SOAP-ENV:Reason>");
        // The reason's text in its own element, as SOAP 1.2 requires.
        b.AppendCString("<SOAP-ENV:Text xml:lang=\"en\">").AppendXMLString(description);
        b.AppendCString("</SOAP-ENV:Text></SOAP-ENV:Reason>\n");
    } else {
        b.AppendCString(kHead11).AppendCString("<SOAP-ENV:Body>\n\t<SOAP-ENV:Fault>\n");
        // In SOAP 1.1 these two elements belong to no namespace, so they are written without the
        // prefix that the 1.2 form needs.
        b.AppendCString("\t\t<faultcode>").AppendXMLString(inFaultCode).AppendCString("</faultcode>\n");
        b.AppendCString("\t\t<faultstring>").AppendXMLString(description).AppendCString("</faultstring>\n");
    }
    b.AppendCString("\t</SOAP-ENV:Fault>\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>");
    const int status = inStatus == 0 ? 500 : inStatus;
    // An envelope that could not be built completely would not be valid XML, so only the bare
    // status is sent.
    if (b.IsFailed()) {
        ioResponse->ReplyWithStatus(500);
        return MakeHTTPError(500);
    }
    ioResponse->SetStatusCode(status);
    ioResponse->SetContentType(v12 ? "application/soap+xml" : "text/xml", "UTF-8");
    // Faults go out uncompressed whatever the client accepts; SOAP_SendBuffer makes that choice
    // for results only.
    ioResponse->SetCompression(false);
    ioResponse->SetContentLength(b.GetDataSize());
    ioResponse->SetBody(std::string(b.GetDataPtr(), b.GetDataSize()));
    return MakeHTTPError(uint32_t(status));
}

bool SOAP_UseHTTPCompression(const IHTTPResponse* inResponse)
{
    if (inResponse == nullptr)
        return false;
    const IHTTPRequest& r = inResponse->GetRequest();
    // One of these headers is enough. The comparison ignores case, and "gzip, deflate" in
    // Accept-Encoding matches since only a part of the value has to fit.
    return HeaderContains(r, "User-Agent", "8Z_HTTP_Client") || HeaderContains(r, "X-8ZWS-Compression", "deflate") ||
           HeaderContains(r, "Accept-Encoding", "deflate") || HeaderContains(r, "Accept-Encoding", "gzip");
}

VError SOAP_SendBuffer(const StStringBuffer& inBuffer, const VSOAPContext* inContext, const char* inContentType,
                       IHTTPResponse* ioResponse, bool inNoCache)
{
    // A buffer that could not grow holds a truncated document: never sent.
    if (inBuffer.IsFailed())
        return SOAP_ReplyWithFault(inContext, kSOAPFault_Server, VString(kSOAPFault_BufferFull), ioResponse, 500);
    const bool compress = SOAP_UseHTTPCompression(ioResponse);
    ioResponse->SetStatusCode(200);
    if (inNoCache) {
        ioResponse->SetCacheable(false);
        ioResponse->SetHeaderByName("Pragma", "no-cache");
    }
    ioResponse->SetContentType(inContentType, "UTF-8");
    ioResponse->SetCompression(compress);
    ioResponse->SetContentLength(inBuffer.GetDataSize());
    ioResponse->SetBody(std::string(inBuffer.GetDataPtr(), inBuffer.GetDataSize()));
    return VE_OK;
}

// The text an empty date element of a date array converts to.
constexpr char kSOAP_EmptyDateText[] = "0000-00-00";

// Writes one element per array item, in the shape the style and version ask for. In RPC style with
// SOAP 1.1 a long array of 7 and 9 gives <item1>7</item1> and <item2>9</item2>; with 1.2 both are
// named item and carry their type.
void SOAP_ArrayToText(const VSOAPContext* inContext, const Cell& inArray, StStringBuffer& ioBuffer,
                      bool inDocumentStyle)
{
    const int32_t n = GetArraySize(&inArray);
    const bool v12 = inContext != nullptr && inContext->fSoapVersion == 1;
    const std::string type = TypeNameOf(inArray.fKind, 0);
    // Elements count from 1, so element 0 of the array is not sent.
    for (int32_t i = 1; i <= n; ++i) {
        const std::string number = std::to_string(i);
        if (inDocumentStyle)
            ioBuffer.AppendCString("<ns1:item");
        else if (v12)
            ioBuffer.AppendCString("<item xsi:type=\"xsd:").AppendCString(type.c_str()).AppendCString("\"");
        else
            ioBuffer.AppendCString("<item").AppendCString(number.c_str());
        VStringOrBlob item;
        SOAP_GetTabElem(inArray, i, item);
        VString text;
        item.GetString(text);
        // An empty date has no xsd:date form ("0000-00-00" is none): the item
        // is nil, as the WSDL's items allow.
        if (inArray.fKind == CV_DateArray && text.EqualToString(VString(kSOAP_EmptyDateText), true)) {
            // The start tag is still open at this point, so the nil form can close it with "/>".
            // Other items get their ">" just below.
            ioBuffer.AppendCString(" xsi:nil=\"true\"/>\n");
            continue;
        }
        ioBuffer.AppendCString(">").AppendXMLString(text);
        if (inDocumentStyle)
            ioBuffer.AppendCString("</ns1:item");
        else if (v12)
            ioBuffer.AppendCString("</item");
        else
            ioBuffer.AppendCString("</item").AppendCString(number.c_str());
        ioBuffer.AppendCString(">\n");
    }
}

namespace {

// The kinds an output converts to before it is written: numbers, booleans,
// dates and times (a text or a BLOB output is written as it is).
bool SOAP_IsPlainScalarKind(uint8_t inKind)
{
    switch (inKind) {
        case CV_Bool:
        case CV_Word:
        case CV_Long:
        case CV_Long8:
        case CV_Real:
        case CV_Date:
        case CV_Time:
            return true;
        default:
            return false;
    }
}

}   // namespace

// Writes the response envelope from the prototype: one element for each output, in the order of
// the declaration. The context must carry the prototype that Call8ZMethod stored in it.
VError SOAP_MakeSOAPResult(VDBLanguageServices* inVariables, VSOAPContext* inContext, const Cell& inResult,
                           IHTTPResponse* ioResponse)
{
    if (ioResponse == nullptr || inContext == nullptr || !inContext->fPrototype)
        return VE_INVALID_PARAMETER;
    if (!ioResponse->GetBody().empty())
        return VE_OK;   // the method wrote its own answer
    // The address alone chooses the style: paths beginning with "/8zsoap/doc" get document style,
    // all others RPC.
    const bool document = StartsWithNoCase(ioResponse->GetRequest().GetURLPath(), "/8zsoap/doc");
    const bool v12 = inContext->fSoapVersion == 1;
    const VProcInfoCell& prototype = *inContext->fPrototype;
    const bool hasNamespace = !inContext->fMethodNamespace.IsEmpty();
    // RPC arrays are not written in place. Their content gathers in the second buffer and follows
    // the response element, which holds only references to it.
    StStringBuffer b(VTC_UTF_8), arrays(VTC_UTF_8);
    b.AppendCString(v12 ? kHead12 : kHead11).AppendCString("<SOAP-ENV:Body>\n");
    b.AppendCString(hasNamespace ? "<ns1:" : "<").AppendXMLString(prototype.fName).AppendCString("Response");
    if (hasNamespace)
        b.AppendCString(" xmlns:ns1=\"").AppendXMLString(inContext->fMethodNamespace).AppendCString("\"");
    if (v12)
        b.AppendCString(" SOAP-ENV:encodingStyle=\"http://www.w3.org/2003/05/soap-encoding\"");
    b.AppendCString(">\n");
    bool hasResult = false;
    // Tells whether the method declares a result of its own. If not, the first scalar output
    // written takes its place in the rpc:result element further down.
    for (const auto& a : prototype.fArguments)
        hasResult = hasResult || a->fID == 0;
    bool rpcResultWritten = false;
    int32_t arrayCounter = 0;
    // Outputs of the document style are qualified by the call's namespace.
    const char* open = document && hasNamespace ? "\t<ns1:" : "\t<";
    const char* close = document && hasNamespace ? "</ns1:" : "</";
    for (const auto& a : prototype.fArguments) {
        if (!a->IsOutput())
            continue;
        VString name = a->getSoapName();
        // An element needs a name, so an output without one is called "res1".
        if (name.IsEmpty())
            name = VString("res1");
        // $0 is the method's result; other outputs are process variables
        // (read in place: the variable table keeps their storage).
        const Cell* value = a->fID == 0 ? &inResult : nullptr;
        Cell variable;
        uint8_t pname[256];
        // An output variable the method never set leaves value null, and its element is then
        // written without content.
        if (a->fID != 0 && inVariables != nullptr && VariableName(a->get8zName(), pname) &&
            inVariables->GetVariable(1, pname, 0, &variable, nullptr, nullptr) && variable.fKind != CV_Undefined)
            value = &variable;
        // Arrays are finished inside this branch and skip the conversion to the declared type
        // below.
        if (value != nullptr && SOAP_IsArray(value->fKind)) {
            ++arrayCounter;
            if (document) {
                b.AppendCString(open).AppendXMLString(name).AppendCString(">");
                SOAP_ArrayToText(inContext, *value, b, true);
                b.AppendCString(close).AppendXMLString(name).AppendCString(">\n");
            } else {
                // The number ties the two halves together: the second array output is written as
                // href="#ref-2" here and as id="ref-2" in the other buffer. This is the form
                // startElement resolves in received messages.
                const std::string ref = std::to_string(arrayCounter);
                b.AppendCString("\t<").AppendXMLString(name).AppendCString(" href=\"#ref-").AppendCString(ref.c_str());
                b.AppendCString("\"/>\n");
                arrays.AppendCString("<SOAP-ENC:Array id=\"ref-").AppendCString(ref.c_str());
                arrays.AppendCString("\" SOAP-ENC:arrayType=\"xsd:").AppendCString(TypeNameOf(value->fKind, 0).c_str());
                arrays.AppendCString("[").AppendLong(GetArraySize(value)).AppendCString("]\">");
                SOAP_ArrayToText(inContext, *value, arrays, false);
                arrays.AppendCString("</SOAP-ENC:Array>\n");
            }
            continue;
        }
        const uint8_t declared = a->fType;
        // The value travels in the type the WSDL gives it: a real of a
        // longint output is rounded as the language rounds it.
        Cell typed;
        BuildEmptyCV(CV_Undefined, 0, &typed);
        // Only single values of another kind than the declared one are converted. If the
        // conversion fails, value still points to the original, which is then written in its own
        // kind.
        if (value != nullptr && SOAP_IsPlainScalarKind(declared) && value->fKind != declared &&
            !SOAP_IsArray(value->fKind) && copycv_adjustetype_uninitialized(value, &typed, declared, 0, 0) &&
            typed.fKind == declared)
            value = &typed;
        // Declared XML kinds keep their declared type, since their value is an ordinary text and
        // would be announced as such. Otherwise the kind of the actual value decides the type
        // name.
        const uint8_t kind = declared == kSOAPKind_XMLText || declared == kSOAPKind_DOMRef
                                 ? declared
                                 : (value != nullptr ? value->fKind : uint8_t(CV_Undefined));
        // SOAP 1.2 names the return value of an RPC call in this element. It is written once, for
        // output 0 or, where the method has none, for the first output that gets here.
        if (!document && v12 && !rpcResultWritten && (a->fID == 0 || !hasResult)) {
            b.AppendCString("\t<rpc:result xmlns:rpc=\"http://www.w3.org/2003/05/soap-rpc\">").AppendXMLString(name);
            b.AppendCString("</rpc:result>\n");
            rpcResultWritten = true;
        }
        // An empty date has no xsd:date form ("0000-00-00" is none, and a
        // schema-checking client cannot read it): it travels as nil.
        bool emptyDate = false;
        if (value != nullptr && value->fKind == CV_Date) {
            // Read after the conversion, so this also catches a value that became an empty date
            // only by being converted to the declared type.
            const datum d = cv_Get<datum>(*value, kCVOffPayload);
            emptyDate = d.day == 0 && d.month == 0 && d.year == 0;
        }
        if (document)
            b.AppendCString(open).AppendXMLString(name);
        else
            b.AppendCString("\t<")
                .AppendXMLString(name)
                .AppendCString(" xsi:type=\"xsd:")
                .AppendCString(TypeNameOf(kind, declared).c_str())
                .AppendCString("\"");
        if (emptyDate) {
            b.AppendCString(" xsi:nil=\"true\"/>\n");
            // The converted copy is freed on this early path as well as at the end of the loop.
            DisposeCV(&typed);
            continue;
        }
        b.AppendCString(">");
        if (value != nullptr) {
            VStringOrBlob text;
            VSOAPClient::CVtoText(*value, text);
            if (!text.IsString()) {
                char** h = nullptr;
                text.GetBlob(h);
                // A BLOB is written as Base64, unless the output is declared as text; then its
                // bytes are taken as UTF-8 and escaped like any other text.
                if (h != nullptr && declared != CV_Text)
                    b.Base64EncodeAndAppendData(*h, VSize(GetHandleSize(h)));
                else if (h != nullptr)
                    b.AppendXMLString(VString(*h, VSize(GetHandleSize(h)), VTC_UTF_8));
            } else {
                VString t;
                text.GetString(t);
                // XML outputs are not trusted as markup: they travel escaped.
                b.AppendXMLString(t);
            }
        }
        b.AppendCString(document ? close : "</").AppendXMLString(name).AppendCString(">\n");
        DisposeCV(&typed);
    }
    b.AppendCString(hasNamespace ? "</ns1:" : "</").AppendXMLString(prototype.fName).AppendCString("Response>\n");
    // Placed after the response element but still inside the Body, as a sibling of it, where the
    // references above point.
    b.AppendStringBuffer(arrays);
    b.AppendCString("</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>");
    // The array buffer is tested on its own, because a truncated one could be appended without b
    // noticing. A failure of b itself is caught by SOAP_SendBuffer.
    if (arrays.IsFailed())
        return SOAP_ReplyWithFault(inContext, kSOAPFault_Server, VString(kSOAPFault_BufferFull), ioResponse, 500);
    return SOAP_SendBuffer(b, inContext, v12 ? "application/soap+xml" : "text/xml", ioResponse, false);
}

}   // namespace ovak
