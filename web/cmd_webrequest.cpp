// Web server commands that read the request the calling process serves:
// its request line and headers, its body, its form fields and parts,
// whether it came over TLS, and whether Digest credentials match a user
// name and password. Outside a web process they give empty or false
// results. Every text taken from the request loses a leading raw-text
// marker.
#include <string>
#include <vector>

#include "interpreter/processes/VWebRequestState.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VTextConverter.h"
#include "platform/network/HTTPServerTools.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "web/detail/VDigestAuthentification.h"
#include "web/VWebCommands.h"
#include "web/VWebMessage.h"

namespace ovak {

namespace {

VString Text(const std::string& inUTF8)
{
    VString text;
    text.FromStdString(inUTF8);
    return WebStripRawMarker(text);
}

VString Decode(const std::string& inBytes, CharSet inSet) { return WebStripRawMarker(WebDecodeText(inBytes, inSet)); }

bool IsTextPart(const VHTTPFormPart& inPart)
{
    // A field without a media type is text; a file part is text only by its type.
    if (inPart.fContentType.empty())
        return !inPart.IsFile();
    return VMIMETypeManager::Get().IsTextType(inPart.fContentType);
}

VString PartText(const VHTTPFormPart& inPart)
{
    CharSet set = WebCharSetOfContentType(inPart.fContentType);
    if (set == VTC_UNKNOWN)
        set = WebDefaultCharSet();
    return Decode(inPart.fData, set);
}

bool FormParts(IHTTPResponse* inResponse, std::vector<VHTTPFormPart>& outParts)
{
    outParts.clear();
    return inResponse != nullptr && inResponse->GetRequest().GetFormParts(outParts);
}

// 697: the request line and headers, as one text or two arrays.
void do_GetHTTPHeader(runtime8zLink* inLink)
{
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (inLink->fParameterCount < 2) {
        VString text;
        if (response != nullptr) {
            const IHTTPRequest& request = response->GetRequest();
            text = Text(request.GetMethodName() + " " + request.GetURL() + " " + request.GetHTTPVersionName() + "\r\n" +
                        request.GetHeaders().ToText());
        }
        SetStringParam(inLink, 1, text);
        return;
    }
    std::vector<std::pair<VString, VString>> pairs;
    if (response != nullptr) {
        const IHTTPRequest& request = response->GetRequest();
        pairs.push_back({VString("X-METHOD"), Text(request.GetMethodName())});
        pairs.push_back({VString("X-URL"), Text(request.GetURL())});
        pairs.push_back({VString("X-VERSION"), Text(request.GetHTTPVersionName())});
        for (const auto& [name, value] : request.GetHeaders().GetFields())
            pairs.push_back({Text(name), Text(value)});
    }
    (void)WebFillTextArrays(inLink, 1, pairs, true);
}

// 814: the body, as a BLOB or as text.
void do_GetHTTPBody(runtime8zLink* inLink)
{
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (response == nullptr)
        return;
    const IHTTPRequest& request = response->GetRequest();
    const std::string& body = request.GetBody();
    if (GetParamKind(inLink, 1) == CV_Blob) {
        if (!body.empty())
            (void)SetBlobParam(inLink, 1, body.data(), int64_t(body.size()));
        return;
    }
    CharSet set = WebCharSetOfContentType(request.GetContentType());
    if (set == VTC_UNKNOWN)
        set = WebDefaultCharSet();
    SetStringParam(inLink, 1, body.empty() ? VString() : Decode(body, set));
}

// 683: the form fields' names and values, appended to two text arrays.
void do_GetWebFormVariables(runtime8zLink* inLink)
{
    std::vector<VHTTPFormPart> parts;
    std::vector<std::pair<VString, VString>> pairs;
    if (FormParts(GetCurrentHTTPResponse(), parts))
        for (const auto& part : parts)
            pairs.push_back({Text(part.fName), IsTextPart(part) ? PartText(part) : VString()});
    (void)WebFillTextArrays(inLink, 1, pairs, false);
}

// 1211: the number of form parts.
void do_WebGetBodyPartCount(runtime8zLink* inLink)
{
    std::vector<VHTTPFormPart> parts;
    returnLong(inLink, FormParts(GetCurrentHTTPResponse(), parts) ? int32_t(parts.size()) : 0);
}

// 1212: one part: contents, name, and optionally its media type and file name.
void do_WebGetBodyPart(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    std::vector<VHTTPFormPart> parts;
    if (!FormParts(GetCurrentHTTPResponse(), parts) || number < 1 || size_t(number) > parts.size())
        return;
    const VHTTPFormPart& part = parts[size_t(number) - 1];
    if (!IsAlphaKind(GetParamKind(inLink, 2))) {
        (void)SetBlobParam(inLink, 2, part.fData.data(), int64_t(part.fData.size()));
    } else if (IsTextPart(part)) {
        SetStringParam(inLink, 2, PartText(part));
    } else {
        WebRaiseLanguageError(inLink, 54);
    }
    SetStringParam(inLink, 3, Text(part.fName));
    if (inLink->fParameterCount > 3)
        SetStringParam(inLink, 4, Text(part.fContentType));
    if (inLink->fParameterCount > 4)
        SetStringParam(inLink, 5, Text(part.fFileName));
}

// 698: whether the request came over TLS.
void do_SecuredWebConnection(runtime8zLink* inLink)
{
    IHTTPResponse* response = GetCurrentHTTPResponse();
    returnBool(inLink, response != nullptr && response->IsSecured());
}

// 946: whether the request's Digest credentials were made with the name and
// password, for a nonce this server gave out and that has not expired.
void do_ValidateDigestWebPassword(runtime8zLink* inLink)
{
    VString user, password;
    if (!GetStringParam(inLink, 1, user) || !GetStringParam(inLink, 2, password))
        return;
    IHTTPResponse* response = GetCurrentHTTPResponse();
    const IHTTPAuthenticationInfo* credentials =
        response != nullptr ? response->GetRequest().GetAuthenticationInfo() : nullptr;
    if (credentials == nullptr || credentials->GetMethod() != AUTH_DIGEST) {
        returnBool(inLink, false);
        return;
    }
    const IHTTPRequest& request = response->GetRequest();
    if (HTTPCheckDigestFields(*credentials, request.GetRawURL(), user.ToStdString()) != EHTTPDigestCheck::kValid) {
        returnBool(inLink, false);
        return;
    }
    VString expected;
    VDigestAuthentification::CalcDigestPasswordForUser(
        user, password, credentials->GetDigestField("realm"), credentials->GetDigestField("nonce"),
        credentials->GetDigestField("uri"), credentials->GetDigestField("qop"), credentials->GetDigestField("nc"),
        credentials->GetDigestField("cnonce"), credentials->GetDigestField("algorithm"), request.GetMethodName(),
        expected);
    returnBool(inLink, HTTPEqualConstantTimeNoCase(expected.ToStdString(), credentials->GetDigestField("response")));
}

}   // namespace

void web_InstallRequestCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GetHttpHeader, &do_GetHTTPHeader},
        {kCmd_GetHttpBody, &do_GetHTTPBody},
        {kCmd_GetWebFormVariables, &do_GetWebFormVariables},
        {kCmd_WebGetBodyPartCount, &do_WebGetBodyPartCount},
        {kCmd_WebGetBodyPart, &do_WebGetBodyPart},
        {kCmd_SecuredWebConnection, &do_SecuredWebConnection},
        {kCmd_ValidateDigestWebPassword, &do_ValidateDigestWebPassword},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
