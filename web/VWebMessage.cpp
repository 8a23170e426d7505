#include "web/VWebMessage.h"

#include <memory>
#include <vector>

#include "database/V8ZDatabase.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/VDBLanguageContext_interpreted.h"
#include "interpreter/VWebRequestState.h"
#include "platform/core/VError.h"
#include "platform/core/VTextConverter.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/VMethodInfo.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "web/V8ZTagsParser.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

constexpr VError kWebErr_InvalidParameter = MakeError(FourCC("ovak"), 3);
// The part of a text body that the web methods receive in $2.
constexpr size_t kMaxBodyBytesInHeaderParameter = 32000;

// Parameter cells of one call, freed whatever way the call ends.
struct StWebCells {
    explicit StWebCells(size_t inCount) : fCells(inCount)
    {
        for (auto& cell : fCells) {
            cell = champvar_template<256>{};
            cell.fKind = CV_Undefined;
        }
    }
    ~StWebCells()
    {
        for (auto& cell : fCells)
            DisposeCV(&cell);
    }
    void SetText(size_t inIndex, const VString& inText) { (void)VStringToCV(inText, &fCells[inIndex]); }
    std::vector<champvar_template<256>> fCells;
};

VString FromUTF8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// The database whose web server serves the request.
V8ZDatabase* WebDatabase()
{
    VWebServer* server = GetHostWebServer();
    return server != nullptr ? server->GetDatabase() : nullptr;
}

}   // namespace

VString WebStripRawMarker(const VString& inText)
{
    if (inText.GetLength() > 0 && inText.GetUniChar(1) == 0x0001) {
        VString rest;
        inText.GetSubString(2, inText.GetLength() - 1, rest);
        return rest;
    }
    return inText;
}

VDBLanguageContext* VWebMessage::_CurrentContext()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? process->GetLanguageContext() : nullptr;
}

void VWebMessage::_CallCompilerWeb(VDBLanguageContext* inContext)
{
    V8ZDatabase* database = WebDatabase();
    if (inContext == nullptr || database == nullptr)
        return;
    VRefPtr<VMethodInfo> info = AdoptRef(database->RetainRunnableMethodInfo(VString("compiler_web")));
    if (!info)
        return;
    (void)database->ExecuteRunnableProjectMethod(inContext, VString("compiler_web"), 0, nullptr, nullptr, nullptr, 0,
                                                 0);
    VErrorContext::Current().Clear();
}

VError VWebMessage::_Call8ZDBMethod(IHTTPResponse* inResponse, VDBLanguageContext* inContext, int16_t inNumber)
{
    if (inResponse == nullptr || inContext == nullptr)
        return vThrowError(kWebErr_InvalidParameter);
    const IHTTPRequest& request = inResponse->GetRequest();
    VString user, password;
    const IHTTPAuthenticationInfo* credentials = request.GetAuthenticationInfo();
    if (credentials != nullptr) {
        user = WebStripRawMarker(FromUTF8(credentials->GetUserName()));
        password = WebStripRawMarker(FromUTF8(credentials->GetPassword()));
    }
    V8ZDatabase* database = WebDatabase();
    VWebServer* server = GetHostWebServer();
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    VRefPtr<VSecurityToken> token;
    VError result = VE_OK;
    bool mayRun = true;

    if (inNumber == kDatabaseMethod_OnWebAuthentication) {
        const bool hasMethod = database != nullptr && WebIsDatabaseMethodDefined(database, inNumber);
        const int32_t method = server != nullptr ? server->GetSettings().GetAuthentificationMethod() : 0;
        const bool useDatabaseUsers = server != nullptr && server->GetSettings().GetUse8ZPasswords();
        if (method == 0) {
            user.Clear();
            password.Clear();
        } else {
            const bool digest = credentials != nullptr && credentials->GetMethod() == AUTH_DIGEST;
            const bool checkPasswords = useDatabaseUsers && security && !security->IsFreeAccess() && !digest;
            if (!hasMethod && user.IsEmpty())
                return useDatabaseUsers && !checkPasswords ? VE_OK : MakeHTTPError(401);
            if (checkPasswords) {
                token = AdoptRef(security->RetainToken(user, password, false, nullptr));
                if (token) {
                    password.Clear();
                } else if (security->FindUserByName(user) != 0) {
                    // A known user with a wrong password: the method does not run.
                    result = MakeHTTPError(401);
                    mayRun = false;
                }
            }
            if (!hasMethod && !token)
                return MakeHTTPError(401);
        }
        if (!token && mayRun && security)
            token = AdoptRef(security->RetainTokenForWebUser());
        if (result == VE_OK && token && security)
            (void)security->Login(token.Get(), VSecurityManager::eLoginSheme_CurrentProcess);
    }

    if (mayRun && database != nullptr && WebIsDatabaseMethodDefined(database, inNumber)) {
        StWebCells cells(7);
        VString url = WebStripRawMarker(FromUTF8(request.GetURL()));
        if (server != nullptr && server->GetSettings().GetRemoveSlash() && url.GetLength() > 0 &&
            url.GetUniChar(1) == '/') {
            VString rest;
            url.GetSubString(2, url.GetLength() - 1, rest);
            url = rest;
        }
        std::string header = request.GetRequestLine() + "\r\n" + request.GetHeaders().ToText() + "\r\n";
        VString headerText = FromUTF8(header);
        const std::string& body = request.GetBody();
        const std::string contentType = request.GetContentType();
        if (!body.empty() && VMIMETypeManager::Get().IsTextType(contentType)) {
            CharSet set = WebCharSetOfContentType(contentType);
            if (set == VTC_UNKNOWN && server != nullptr)
                set = CharSet(server->GetSettings().GetDefaultCharSet());
            headerText += WebDecodeText(body.substr(0, kMaxBodyBytesInHeaderParameter), set);
        }
        VString peer = FromUTF8(request.GetPeerIP()), local = FromUTF8(request.GetLocalIP());
        cells.SetText(1, url);
        cells.SetText(2, WebStripRawMarker(headerText));
        cells.SetText(3, BeautifyIPString(peer));
        cells.SetText(4, BeautifyIPString(local));
        cells.SetText(5, user);
        cells.SetText(6, password);
        if (inNumber == kDatabaseMethod_OnWebAuthentication)
            (void)VValueToCV(VBoolean(true), &cells.fCells[0]);
        StWebRequest scope(inContext, inResponse);
        const int32_t run = database->ExecuteDatabaseMethod(inContext, inNumber, 6, cells.fCells.data());
        if (inNumber == kDatabaseMethod_OnWebAuthentication) {
            bool accepted = true;
            if (cells.fCells[0].fKind == CV_Bool)
                (void)CVToBool(cells.fCells[0], &accepted, true);
            // A method that fails refuses as well as one that says no.
            if (!accepted || run != 0)
                result = MakeHTTPError(401);
        } else {
            result = run != 0 ? MakeHTTPError(500) : VE_OK;
        }
        VErrorContext::Current().Clear();
    }
    return result;
}

void VWebMessage_Call8ZMethod::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr || fDatabase == nullptr)
        return;
    fError = MakeHTTPError(404);
    VRefPtr<VMethodInfo> info = AdoptRef(fDatabase->RetainRunnableMethodInfo(fMethod));
    if (!info || !info->Is8ZActionAllowed())
        return;
    StWebRequest scope(context, fResponse);
    _CallCompilerWeb(context);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    SetWebAuthenticationRefused(context, fError == MakeHTTPError(401));
    if (fError != VE_OK)
        return;
    StWebCells cells(2);
    cells.SetText(1, WebStripRawMarker(fParameter));
    const int32_t run =
        fDatabase->ExecuteRunnableProjectMethod(context, fMethod, 1, cells.fCells.data(), nullptr, nullptr, 0, 0);
    fError = run != 0 ? MakeHTTPError(500) : VE_OK;
    VErrorContext::Current().Clear();
}

void VWebMessage_Call8ZCGI::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr)
        return;
    StWebRequest scope(context, fResponse);
    _CallCompilerWeb(context);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    if (fError == VE_OK)
        fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebConnection);
    const int status = fResponse->GetStatusCode();
    if (fError == VE_OK && status != 200 && !fResponse->HasAnswer() && (status < 300 || status > 399))
        fResponse->ReplyWithStatus(404);   // nothing answered: not found, rather than a server error
}

void VWebMessage_Call8ZDBMethod::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr)
        return;
    StWebRequest scope(context, fResponse);
    fError = _Call8ZDBMethod(fResponse, context, fNumber);
}

void VWebMessage_Call8ZTagsParser::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr)
        return;
    StWebRequest scope(context, fResponse);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    if (fError == VE_OK)
        fError = CallV8ZTagsParser(context, fResponse, std::string(), false, true);
}

VString WebDecodeText(const std::string& inBytes, CharSet inSet)
{
    std::u16string units;
    if (inSet != VTC_UTF_8 && inSet != VTC_UNKNOWN &&
        VTextConverters::Decode(inSet, inBytes.data(), VSize(inBytes.size()), units))
        return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
    return FromUTF8(inBytes);
}

std::string WebEncodeText(const VString& inText, CharSet inSet)
{
    if (inSet == VTC_UTF_8 || inSet == VTC_UNKNOWN)
        return inText.ToStdString();
    std::string bytes;
    if (!VTextConverters::Encode(inSet, inText.GetCPointer(), inText.GetLength(), bytes))
        return inText.ToStdString();
    return bytes;
}

CharSet WebCharSetOfContentType(const std::string& inContentType)
{
    std::string lower = inContentType;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return VTC_UNKNOWN;
    std::string name = inContentType.substr(at + 8);
    const size_t end = name.find_first_of("; ");
    if (end != std::string::npos)
        name = name.substr(0, end);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return VTextConverters::GetCharSetFromName(name);
}

}   // namespace ovak
