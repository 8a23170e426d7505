// The SOAP client of the language processes: the arguments of the next call,
// the request envelope, the exchange over the toolbox HTTP client, the reply
// read with the envelope parser, the results and the error information.
#include "soap/detail/VSOAPClient.h"

#include <xercesc/dom/DOM.hpp>

#include <cctype>
#include <cstring>

#include "platform/core/VBase64Coder.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/network/VHTTPClient.h"
#include "platform/xml/VXMLDom.h"
#include "platform/zip/VZipComponent.h"
#include "soap/detail/VSOAPContext.h"
#include "soap/detail/VSOAPTypes.h"
#include "soap/VXMLMgr.h"
#include "values/ArrayElements.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VLanguageErrors.h"
#include "web/VHTTPClientCommands.h"
#include "web/VWebServer.h"
#include "web/VWebSettings.h"

namespace ovak {

namespace {

constexpr int32_t kLocalizedList = 94;
// The messages of the list.
enum : int {
    kMsg_ArrayTarget = 1,
    kMsg_Conversion = 2,
    kMsg_NoResult = 3,
    kMsg_NotSent = 5,
    kMsg_Redirect = 6,
    kMsg_HTTPError = 7,
    kMsg_Fault = 8,
    kMsg_Unreadable = 9,
    kMsg_BrokenOff = 10,
    kMsg_NoSOAPType = 11,
};

constexpr int32_t kDefaultCompressionThreshold = 1024;
constexpr int32_t kDefaultCompressionLevel = 1;

std::string LowerASCII(std::string inText)
{
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

VString Utf8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// Just past the XML declaration of the bytes; 0 when they have none.
size_t FindXmlFirstLine(const char* inBytes, size_t inLength)
{
    const std::string_view bytes(inBytes, inLength);
    const size_t start = bytes.find("<?xml");
    if (start == std::string_view::npos || inLength - start < 5)
        return 0;
    const size_t close = bytes.find('>', start);
    return close == std::string_view::npos ? 0 : close + 1;
}

// The document holding the element that a 32-character reference names,
// as UTF-8 XML without its declaration; false when it names none.
bool BuildXmlFromRef(const VString& inReference, VXMLMgr* inManager, std::string& outXML)
{
    outXML.clear();
    if (inManager == nullptr || inReference.GetLength() != kXMLReferenceLength)
        return false;
    XML8ZDoc* document = nullptr;
    xc::DOMNode* node = nullptr;
    ExtractNodeInfoFromReference(inReference, document, &node, false, inManager);
    if (document == nullptr || node == nullptr || !inManager->IsRegistered(document))
        return false;
    std::string bytes;
    if (!XMLSerializeToBytes(document->fDocument, false, VString("UTF-8"), bytes))
        return false;
    outXML = bytes.substr(FindXmlFirstLine(bytes.data(), bytes.size()));
    return true;
}

// The SOAP text of element i of an array, or the empty text.
VString ArrayItemText(const champvar_template<256>& inArray, int32_t inIndex)
{
    VRefPtr<VStringOrBlob> item = AdoptRef(new VStringOrBlob());
    SOAP_GetTabElem(inArray, inIndex, *item);
    VString text;
    if (item->IsString())
        item->GetString(text);
    return text;
}

}   // namespace

VSOAPClient::VSOAPClient() = default;

VSOAPClient::~VSOAPClient() = default;

void VSOAPClient::_MakeError(runtime8zLink* inLink, int32_t inError, int inMessage, const std::string& inDetail)
{
    fOK = false;
    fErrorCode = inError;
    VString message;
    Localize8ZString(kLocalizedList, inMessage, message);
    fErrorText = message;
    if (!inDetail.empty()) {
        fErrorText.AppendString(VString(" : "));
        fErrorText.AppendString(Utf8(inDetail));
    }
    (void)ThrowError8Z(inLink != nullptr ? inLink->fBlock : nullptr, inError, fErrorText);
    if (inMessage == kMsg_Redirect)
        fErrorText = Utf8(inDetail);
}

int32_t VSOAPClient::AddParam(runtime8zLink* inLink, const VString& inName, int inNumber, const VString* inTypeName)
{
    fOK = true;
    fErrorCode = 0;
    fErrorText.Clear();
    // Only a variable or a method parameter gives an argument.
    VDataSource* source = CreateDataSource(inLink, inNumber, true);
    if (source == nullptr)
        return 1;
    source->Release();
    champvar_template<256> value;
    GetParamCV(inLink, inNumber, value);
    soap_rpc_arg arg;
    arg.name = inName;
    if (inTypeName != nullptr)
        arg.type_name = *inTypeName;
    arg.kind = value.fKind;
    if (SOAP_IsArray(value.fKind) || IsArrayKind(value.fKind)) {
        arg.is_array = true;
        const int32_t count = GetArraySize(&value);
        arg.items.reserve(size_t(count > 0 ? count : 0));
        for (int32_t i = 1; i <= count; ++i)
            arg.items.push_back(ArrayItemText(value, i));
    } else {
        arg.value = AdoptRef(new VStringOrBlob());
        CVtoText(value, *arg.value);
    }
    DisposeCV(&value);
    fArguments.push_back(std::move(arg));
    return 0;
}

void VSOAPClient::AuthorizationSettings(const VString& inUser, const VString& inPassword, int32_t inMethod,
                                        bool inIsProxy)
{
    VAuthInfos& infos = inIsProxy ? fProxyAuth : fServerAuth;
    infos.Clear();
    infos.SetUserName(inUser);
    infos.SetPassword(inPassword);
    infos.SetAuthenticationMethod(inMethod);
    fFreshAuth = true;
}

void VSOAPClient::setSoapHeaderXmlRef(const VString& inReference)
{
    if (!fHeaderRefs)
        fHeaderRefs = std::make_unique<std::vector<VString>>();
    fHeaderRefs->push_back(inReference);
}

void VSOAPClient::CreateSoapRequest(const VString& inMethodName, const VString& inNamespaceURI, VXMLMgr* inManager,
                                    runtime8zLink* inLink, StStringBuffer& b)
{
    const bool v12 = fSoapVersion != 0;
    if (v12)
        b.FromCString("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SOAP-ENV:Envelope "
                      "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
                      "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    else
        b.FromCString("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SOAP-ENV:Envelope "
                      "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n");
    if (fHeaderRefs && !fHeaderRefs->empty()) {
        b.AppendCString("<SOAP-ENV:Header>\n");
        for (const VString& ref : *fHeaderRefs) {
            std::string xml;
            if (BuildXmlFromRef(ref, inManager, xml))
                b.AppendRawData(xml.data(), VSize(xml.size()));
        }
        b.AppendCString("</SOAP-ENV:Header>\n");
    }
    b.AppendCString("<SOAP-ENV:Body>\n");
    if (fComplexType == 1 || fComplexType == 3) {
        // Raw XML: each argument as it stands, or the document of the
        // element it names.
        for (const soap_rpc_arg& arg : fArguments) {
            if (!arg.value)
                continue;
            std::string xml;
            if (arg.value->IsString()) {
                VString text;
                arg.value->GetString(text);
                if (BuildXmlFromRef(text, inManager, xml)) {
                    b.AppendRawData(xml.data(), VSize(xml.size()));
                    continue;
                }
                b.AppendString(text);
            } else {
                char** handle = nullptr;
                arg.value->GetBlob(handle);
                const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
                if (size > 0) {
                    const size_t skip = FindXmlFirstLine(*handle, size_t(size));
                    b.AppendRawData(*handle + skip, VSize(size_t(size) - skip));
                }
            }
        }
    } else {
        // The method's name and namespace are escaped too: a name or a
        // namespace holding markup cannot change the envelope.
        b.AppendCString("<mns:").AppendXMLString(inMethodName);
        if (v12)
            b.AppendCString(" SOAP-ENV:encodingStyle=\"http://www.w3.org/2003/05/soap-encoding\"");
        b.AppendCString(" xmlns:mns=\"").AppendXMLString(inNamespaceURI).AppendCString("\">\n");
        for (const soap_rpc_arg& arg : fArguments) {
            b.AppendCString("<").AppendXMLString(arg.name);
            VString type = arg.type_name;
            if (type.IsEmpty()) {
                const char* name = SOAP_LookupTypeName(arg.kind, kSOAPTypeStyle_Client);
                if (name == nullptr)
                    _MakeError(inLink, kSOAPError_Value, kMsg_NoSOAPType, {});
                else
                    type = VString(name);
            }
            if (arg.is_array) {
                const int32_t count = int32_t(arg.items.size());
                if (v12)
                    b.AppendCString(" SOAP-ENC:itemType=\"xsd:")
                        .AppendXMLString(type)
                        .AppendCString("\" SOAP-ENC:arraySize=\"")
                        .AppendLong(count)
                        .AppendCString("\">\n");
                else
                    b.AppendCString(" SOAP-ENC:arrayType=\"xsd:")
                        .AppendXMLString(type)
                        .AppendCString("[")
                        .AppendLong(count)
                        .AppendCString("]\">\n");
                for (int32_t n = 1; n <= count; ++n) {
                    b.AppendCString("\t<item");
                    if (!v12)
                        b.AppendLong(n);
                    b.AppendCString(">").AppendXMLString(arg.items[size_t(n - 1)]).AppendCString("</item");
                    if (!v12)
                        b.AppendLong(n);
                    b.AppendCString(">\n");
                }
            } else {
                b.AppendCString(" xsi:type=\"xsd:").AppendXMLString(type).AppendCString("\">");
                if (arg.value && !arg.value->IsString()) {
                    char** handle = nullptr;
                    arg.value->GetBlob(handle);
                    const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
                    if (size > 0)
                        b.Base64EncodeAndAppendData(*handle, VSize(size));
                } else if (arg.value) {
                    VString text;
                    arg.value->GetString(text);
                    if (LowerASCII(arg.type_name.ToStdString()).find("anytype") != std::string::npos) {
                        // XML given by the caller goes as it stands, without
                        // its declaration.
                        std::string xml = text.ToStdString();
                        const size_t start = xml.find("<?xml");
                        const size_t end = xml.find("?>");
                        if (start != std::string::npos && end != std::string::npos && start < end)
                            xml.erase(start, end + 2 - start);
                        b.AppendRawData(xml.data(), VSize(xml.size()));
                    } else {
                        b.AppendXMLString(text);
                    }
                }
            }
            b.AppendCString("</").AppendXMLString(arg.name).AppendCString(">\n");
        }
        b.AppendCString("</mns:").AppendXMLString(inMethodName).AppendCString(">\n");
    }
    b.AppendCString("</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>");
}

void VSOAPClient::_Free_Reply()
{
    fReplyFaultKind = 0;
    fReplyFaultString.reset();
    fReply.clear();
}

void VSOAPClient::_ResetAuthorizationSettings()
{
    fServerAuth.Clear();
    fProxyAuth.Clear();
    fSavedServerAuth.Clear();
    fSavedProxyAuth.Clear();
}

void VSOAPClient::_SaveAuthorizationSettings()
{
    if (fServerAuth.IsPresent())
        fSavedServerAuth = fServerAuth;
    if (fProxyAuth.IsPresent())
        fSavedProxyAuth = fProxyAuth;
}

void VSOAPClient::_RestoreAuthorizationSettings()
{
    if (fSavedServerAuth.IsPresent())
        fServerAuth = fSavedServerAuth;
    if (fSavedProxyAuth.IsPresent())
        fProxyAuth = fSavedProxyAuth;
}

void VSOAPClient::_EndConnection()
{
    if (fResetAuthAfterCall)
        _ResetAuthorizationSettings();
    else
        _SaveAuthorizationSettings();
    fHTTPClient.reset();
    fHTTPHost.clear();
    fHTTPPort = 0;
}

void VSOAPClient::_SerializeXML(const std::string& inBody)
{
    fRawReply.FromCString("");
    xc::DOMLSParser* parser = XMLCreateLSParser(false);
    if (parser == nullptr)
        return;
    try {
        std::unique_ptr<xc::DOMLSInput> input(XMLCreateBytesInput(inBody.data(), inBody.size()));
        xc::DOMDocument* document = input ? parser->parse(input.get()) : nullptr;
        xc::DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
        const VString envelope(fSoapVersion == 1 ? kSOAPEnvelope12 : kSOAPEnvelope11);
        xc::DOMElement* body = nullptr;
        for (xc::DOMElement* e = root != nullptr ? root->getFirstElementChild() : nullptr; e != nullptr && !body;
             e = e->getNextElementSibling())
            if (XMLToVString(e->getLocalName()) == VString("Body") && XMLToVString(e->getNamespaceURI()) == envelope)
                body = e;
        if (body != nullptr && body->getChildElementCount() > 0) {
            xc::DOMNode* node = body->getChildElementCount() == 1 ? body->getFirstElementChild() : body;
            std::string bytes;
            if (XMLSerializeToBytes(node, false, VString("UTF-8"), bytes))
                fRawReply.AppendRawData(bytes.data(), VSize(bytes.size()));
        }
    } catch (...) {
        fRawReply.FromCString("");
    }
    parser->release();
}

void VSOAPClient::_ReadReply(runtime8zLink* inLink, VDBLanguageContext* inContext, const std::string& inBody)
{
    if (!fReader)
        fReader.reset(XMLCreateSAX2Reader());
    VSOAPContext* context = SOAP_ParseXMLIntoContext(inBody.data(), inBody.size(), fReader.get());
    if (context == nullptr) {
        _MakeError(inLink, kSOAPError_Parse, kMsg_Unreadable, {});
        return;
    }
    VRefPtr<VSOAPContext> hold = AdoptRef(context);
    const std::string parserText(context->fErrorText.GetDataPtr() != nullptr ? context->fErrorText.GetDataPtr() : "",
                                 context->fErrorText.GetDataSize());
    if (context->fParseError == kSOAPParse_OK && !context->fXMLArguments.empty()) {
        VXMLMgr* manager = inLink != nullptr ? VXMLMgr::Get(inLink) : nullptr;
        if (!SOAP_ParseXML(context, inBody.data(), inBody.size(), manager) && context->fParseError == kSOAPParse_OK)
            context->fParseError = kSOAPParse_Fatal;
    }
    (void)inContext;
    const int32_t faultKind = context->fResult.fFaultKind;
    if (fHTTPStatus == 500 || faultKind != kSOAPFault_None) {
        if (context->fParseError != kSOAPParse_OK || faultKind == kSOAPFault_None) {
            _MakeError(inLink, kSOAPError_HTTP, kMsg_HTTPError, inBody);
            return;
        }
        if (fComplexType >= 2)
            _SerializeXML(inBody);
        if (context->fResult.fFaultText.IsEmpty()) {
            _MakeError(inLink, kSOAPError_HTTP, kMsg_HTTPError, inBody);
            return;
        }
        fReplyFaultKind = faultKind;
        fReplyFaultString = std::make_unique<VString>(context->fResult.fFaultText);
        _MakeError(inLink, kSOAPError_Fault, kMsg_Fault, context->fResult.fFaultText.ToStdString());
        return;
    }
    if (context->fParseError == kSOAPParse_Fatal) {
        _MakeError(inLink, kSOAPError_Parse, kMsg_Unreadable, parserText);
        return;
    }
    if (fComplexType >= 2) {
        _SerializeXML(inBody);
        return;
    }
    if (context->fParseError != kSOAPParse_OK) {
        _MakeError(inLink, kSOAPError_Parse, kMsg_Unreadable, parserText);
        return;
    }
    for (int32_t i = 0; i < context->fArgCount && i < kSOAPMaxArguments; ++i) {
        const VSOAPArgument* from = context->getArg(i);
        if (from == nullptr)
            continue;
        soap_rpc_arg value;
        value.name = from->fName;
        value.kind = from->fKind;
        value.is_array = from->fIsArray;
        if (from->fIsArray) {
            if (from->fItems)
                value.items = *from->fItems;
        } else if (from->fValue != nullptr) {
            value.value = VRefPtr<VStringOrBlob>(from->fValue);
        }
        fReply.push_back(std::move(value));
    }
    // A SOAP 1.2 RPC reply may start with the name of its result (the
    // "result" element of the RPC namespace): that is no value, and the
    // value it names becomes the first one.
    if (fSoapVersion != 0 && !fReply.empty() && !fReply.front().is_array &&
        fReply.front().name.EqualToString(VString("result"), false) && fReply.front().value) {
        VString named;
        fReply.front().value->GetString(named);
        for (size_t i = 1; i < fReply.size(); ++i) {
            if (fReply[i].name.EqualToString(named, false)) {
                soap_rpc_arg first = std::move(fReply[i]);
                fReply.erase(fReply.begin() + long(i));
                fReply.front() = std::move(first);
                break;
            }
        }
    }
}

int32_t VSOAPClient::CallWebService(VDBLanguageContext* inContext, runtime8zLink* inLink, const VString& inURL,
                                    const VString& inSoapAction, const VString& inMethodName,
                                    const VString& inNamespaceURI, int32_t inComplexType, bool inKeepAlive)
{
    fComplexType = inComplexType >= 1 && inComplexType <= 3 ? inComplexType : 0;
    fHTTPStatus = 0;
    fErrorCode = 0;
    fOK = true;
    fErrorText.Clear();
    fRawReply.FromCString("");
    _Free_Reply();
    // Arguments and headers serve this call only, whatever happens.
    struct Cleanup {
        VSOAPClient* fClient;
        ~Cleanup()
        {
            fClient->fHeaderRefs.reset();
            fClient->fArguments.clear();
            fClient->fFreshAuth = false;
        }
    } cleanup{this};

    const std::string quotedAction = "\"" + inSoapAction.ToStdString() + "\"";
    std::string contentType = fSoapVersion != 0 ? "application/soap+xml" : "text/xml";
    if (fSoapVersion != 0 && !inSoapAction.IsEmpty())
        contentType += "; action=" + quotedAction;
    contentType += "; charset=UTF-8";

    const std::string url = inURL.ToStdString();
    std::string host, path;
    int port = 0;
    bool secure = false;
    const bool parsed = VHTTPClient::ParseURL(url, host, port, path, secure);
    if (fHTTPClient && !(parsed && LowerASCII(host) == LowerASCII(fHTTPHost) && port == fHTTPPort)) {
        // Another host: the kept connection and the credentials it used go;
        // credentials given for this call stay.
        fHTTPClient.reset();
        fSavedServerAuth.Clear();
        fSavedProxyAuth.Clear();
        if (!fFreshAuth) {
            fServerAuth.Clear();
            fProxyAuth.Clear();
        }
    }
    if (!fHTTPClient)
        fHTTPClient = std::make_unique<VHTTPClient>();
    VHTTPClient& client = *fHTTPClient;
    if (!parsed || !client.Init(url, contentType, inKeepAlive)) {
        _MakeError(inLink, kSOAPError_Send, kMsg_NotSent, {});
        _EndConnection();
        return 1;
    }
    fHTTPHost = host;
    fHTTPPort = port;
    client.SetConnectionKeepAlive(inKeepAlive);
    client.SetProgressCallback([] {
        // Other processes run while the exchange waits for the peer.
        VTaskMgr::YieldNow();
        return true;
    });

    StStringBuffer request(VTC_UTF_8);
    CreateSoapRequest(inMethodName, inNamespaceURI, inLink != nullptr ? VXMLMgr::Get(inLink) : nullptr, inLink,
                      request);
    auto failedSend = [&]() {
        _MakeError(inLink, kSOAPError_Send, kMsg_NotSent, host);
        _EndConnection();
        return int32_t(1);
    };
    if (request.IsFailed())
        return failedSend();
    if (fSoapVersion == 0 && !client.AddHeader("SoapAction", quotedAction))
        return failedSend();

    if (!fResetAuthAfterCall)
        _RestoreAuthorizationSettings();
    client.SetAuthenticationValues({}, {}, 0, false);
    client.SetAuthenticationValues({}, {}, 0, true);
    const bool askUser = fShowAuthDialog && !(fServerAuth.IsPresent() && fProxyAuth.IsPresent());
    if (fServerAuth.IsPresent()) {
        const std::string user = fServerAuth.GetUserName().ToStdString();
        const std::string password = fServerAuth.GetPassword().ToStdString();
        client.SetAuthenticationValues(user, password, fServerAuth.GetAuthenticationMethod(), false);
        if (fServerAuth.GetAuthenticationMethod() == kHTTPClientAuthBasic &&
            !client.AddAuthorizationHeader(user, password, false))
            return failedSend();
    }
    if (fProxyAuth.IsPresent()) {
        const std::string user = fProxyAuth.GetUserName().ToStdString();
        const std::string password = fProxyAuth.GetPassword().ToStdString();
        client.SetAuthenticationValues(user, password, fProxyAuth.GetAuthenticationMethod(), true);
        if (fProxyAuth.GetAuthenticationMethod() == kHTTPClientAuthBasic &&
            !client.AddAuthorizationHeader(user, password, true))
            return failedSend();
    }

    std::string body(request.GetDataPtr(), request.GetDataSize());
    client.SetCompression(fCompress);
    if (fCompress) {
        int32_t threshold = kDefaultCompressionThreshold, level = kDefaultCompressionLevel;
        if (VWebServer* server = GetHostWebServer()) {
            threshold = server->GetSettings().GetHTTPCompressionMinThreshold();
            level = server->GetSettings().GetHTTPCompressionLevel();
        }
        std::string packed;
        if (body.size() > size_t(threshold > 0 ? threshold : 0) && HTTPIsCompressibleType(contentType) &&
            VZipComponent::Get() != nullptr && HTTPCompress(body, COMPRESSION_DEFLATE, level, packed) &&
            client.SetHeader("Content-Encoding", "deflate"))
            body.swap(packed);
    }
    client.AppendToRequestBody(body.data(), body.size());
    client.SetTimeouts(fTimeout, fTimeout);
    int rc = client.Send(HTTP_CLIENT_POST);
    if (rc == 0 && client.GetHTTPStatusCode() == 401 && askUser && !fServerAuth.IsPresent())
        rc = HTTPResendWithAskedCredentials(client, HTTP_CLIENT_POST, {});
    if (rc == kHTTPClientCancelled) {
        _EndConnection();
        return 1;
    }
    if (rc != 0) {
        _MakeError(inLink, kSOAPError_Send, rc == kHTTPClientTransferFailed ? kMsg_BrokenOff : kMsg_NotSent, host);
        _EndConnection();
        return 1;
    }
    fHTTPStatus = client.GetHTTPStatusCode();
    const std::string& reply = client.GetResponseBody();
    if (fHTTPStatus == 200 || fHTTPStatus == 500) {
        // A 500 without a body is no success.
        if (!reply.empty())
            _ReadReply(inLink, inContext, reply);
        else if (fHTTPStatus == 500)
            _MakeError(inLink, kSOAPError_HTTP, kMsg_HTTPError, client.GetResponseStatusLine());
    } else if (fHTTPStatus >= 301 && fHTTPStatus <= 399) {
        std::string location;
        if (client.GetResponseHeaderValue("Location", location) && !location.empty())
            _MakeError(inLink, kSOAPError_HTTP, kMsg_Redirect, location);
        fOK = false;
    } else {
        _MakeError(inLink, kSOAPError_HTTP, kMsg_HTTPError, client.GetResponseStatusLine());
    }
    const bool ok = fOK;
    if (fResetAuthAfterCall) {
        // The credentials served this call only.
        fServerAuth.Clear();
        fProxyAuth.Clear();
    }
    if (inKeepAlive && fHTTPClient)
        fHTTPClient->Clear();
    else
        _EndConnection();
    return ok ? 0 : 1;
}

void VSOAPClient::_PopulateReturnValue(runtime8zLink* inLink, int inNumber, uint8_t inKind,
                                       const VStringOrBlob* inHolder, bool inBase64)
{
    VDataSource* target = CreateDataSource(inLink, inNumber, false);
    if (target == nullptr)
        return;
    int16_t length = 0;
    uint8_t kind = target->GetValueKind(length);
    if (kind == CV_Undefined || kind == 0)
        kind = inKind;
    champvar_template<256> value;
    BuildEmptyCV(kind, 0, &value);
    VString text;
    if (inHolder != nullptr && inHolder->IsString())
        inHolder->GetString(text);
    bool failed = false;
    if (inBase64) {
        if (!text.IsEmpty()) {
            const std::string b64 = text.ToStdString();
            VMemoryBuffer<> bytes;
            if (!Base64Coder::Decode(b64.data(), b64.size(), bytes))
                failed = true;
            else
                BufferToCv(bytes, value);
        }
    } else {
        TextToCv(runtime8zLink::LanguageContextOf(inLink), text, value);
    }
    if (failed) {
        DisposeCV(&value);
        _MakeError(inLink, kSOAPError_Value, kMsg_Conversion, {});
    } else if (target->SetValue(value, kDSOpt_HandOver | kDSOpt_Touch | kDSOpt_Convert) != kDS_OK) {
        _MakeError(inLink, kSOAPError_Value, kMsg_Conversion, {});
    }
    target->Release();
}

void VSOAPClient::GetResult(runtime8zLink* inLink, int inNumber, const VString* inName, bool inPurge)
{
    fOK = true;
    fErrorCode = 0;
    fErrorText.Clear();
    if (fComplexType >= 2) {
        VRefPtr<VStringOrBlob> holder = AdoptRef(new VStringOrBlob());
        holder->SetString(Utf8(
            std::string(fRawReply.GetDataPtr() != nullptr ? fRawReply.GetDataPtr() : "", fRawReply.GetDataSize())));
        _PopulateReturnValue(inLink, inNumber, CV_Blob, holder.Get(), false);
        return;
    }
    if (fReplyFaultString) {
        fErrorCode = kSOAPError_Fault;
        return;
    }
    const soap_rpc_arg* found = nullptr;
    for (const soap_rpc_arg& value : fReply) {
        if (inName == nullptr || LowerASCII(value.name.ToStdString()) == LowerASCII(inName->ToStdString())) {
            found = &value;
            break;
        }
    }
    if (found == nullptr) {
        _MakeError(inLink, kSOAPError_Value, kMsg_NoResult, {});
        return;
    }
    if (found->is_array) {
        const uint8_t targetKind = GetParamKind(inLink, inNumber);
        VDataSource* target = IsArrayKind(targetKind) ? CreateDataSource(inLink, inNumber, false) : nullptr;
        if (target == nullptr) {
            _MakeError(inLink, kSOAPError_Value, kMsg_ArrayTarget, {});
            return;
        }
        champvar_template<256> array;
        if (NewArray(&array, targetKind, 0, 0) != kCV_OK) {
            target->Release();
            _MakeError(inLink, kSOAPError_Value, kMsg_Conversion, {});
            return;
        }
        const uint8_t elementKind = GuessBestArrayElementKind(targetKind);
        int32_t count = 0;
        for (const VString& item : found->items) {
            champvar_template<256> element;
            BuildEmptyCV(elementKind, 0, &element);
            TextToCv(runtime8zLink::LanguageContextOf(inLink), item, element);
            if (ResizeArrayCV(&array, targetKind, 0, count + 1, false) != kCV_OK ||
                SetArrayCVElem(&array, count + 1, -1, &element, kCVSetHandOver | kCVSetConvert) != kCV_OK) {
                _MakeError(inLink, kSOAPError_Value, kMsg_Conversion, {});
                (void)ResizeArrayCV(&array, targetKind, 0, count, false);
                continue;
            }
            ++count;
        }
        if (target->SetValue(array, kDSOpt_HandOver | kDSOpt_Touch) != kDS_OK)
            _MakeError(inLink, kSOAPError_Value, kMsg_Conversion, {});
        target->Release();
    } else {
        VRefPtr<VStringOrBlob> empty;
        const VStringOrBlob* holder = found->value.Get();
        if (holder == nullptr) {
            empty = AdoptRef(new VStringOrBlob());
            holder = empty.Get();
        }
        _PopulateReturnValue(inLink, inNumber, found->kind, holder, found->kind == CV_Blob);
    }
    if (inPurge)
        _Free_Reply();
}

bool VSOAPClient::GetFaultInfo(int32_t inDetail, VString& outText) const
{
    outText.Clear();
    switch (inDetail) {
        case kSOAPErrorDetail_Code:
            outText.FromLong(fErrorCode);
            break;
        case kSOAPErrorDetail_Text:
            if (fErrorCode == kSOAPError_Fault)
                outText = fReplyFaultString ? *fReplyFaultString : VString();
            else
                outText = fErrorText;
            break;
        case kSOAPErrorDetail_Status:
            outText.FromLong(fHTTPStatus);
            break;
        case kSOAPErrorDetail_FaultKind:
            if (fErrorCode == kSOAPError_Fault) {
                static const char* const kNames[] = {"", "Version Mismatch", "Must Understand", "",
                                                     "", "Unknown Encoding"};
                if (fReplyFaultKind == kSOAPFault_Client)
                    outText = VString(fSoapVersion != 0 ? "Sender Fault" : "Client Fault");
                else if (fReplyFaultKind == kSOAPFault_Server)
                    outText = VString(fSoapVersion != 0 ? "Receiver Fault" : "Server Fault");
                else if (fReplyFaultKind >= 1 && fReplyFaultKind <= 5)
                    outText = VString(kNames[fReplyFaultKind]);
            }
            break;
        default:
            break;
    }
    return !outText.IsEmpty();
}

VSOAPClient* RetainLanguageContextSOAPClient(VDBLanguageContext* inContext)
{
    if (inContext == nullptr)
        return nullptr;
    if (IRefCountable* held = inContext->RetainSOAPClient())
        return static_cast<VSOAPClient*>(held);
    VSOAPClient* client = new VSOAPClient();
    inContext->SetSOAPClient(client);
    return client;   // the reference made here goes to the caller
}

}   // namespace ovak
