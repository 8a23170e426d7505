/*
 * Runs the project method that a web URL names and hands back its $0 as text, or an HTML comment
 * that says why it failed. RunActionCall drives the work: it fills a set of parameter cells from
 * the request, lets CallWebAuthentification judge the credentials, logs the resulting token in for
 * the length of the call, then finds and runs the method. The language context is shared by these
 * steps, so each method run is followed by clearing its error, trace and abort state. Cells are
 * released by hand, and cell 0 is the result $0 wherever a method is run.
 */
#include "web/detail/V8ZActionCall.h"

#include <array>
#include <cstring>

#include "Sources/CoreRuntime/params/VDebuggerWindow.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/processes/VWebRequestState.h"
#include "platform/core/VError.h"
#include "platform/core/VBlob.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/mac/MacRoman.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"
#include "values/Conversions.h"
#include "values/DateTime8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

// The part of a text body that the web methods receive in $2.
constexpr size_t kMaxBodyBytesInHeaderParameter = 32000;
// The language error of a method that called the abort on purpose: it does
// not refuse the request.
constexpr int32_t kLanguageErr_Aborted = 2000;

VString FromUTF8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// Overwrites the cell without releasing what it held. A cell that may own text or a blob must go
// through DisposeCV first.
void SetUndefined(champvar_template<256>& ioCell)
{
    ioCell = champvar_template<256>{};
    ioCell.fKind = CV_Undefined;
}

// A localized message, with an English default when the lists are not loaded.
VString LocalizedMessage(int inList, int inIndex, const char* inDefault)
{
    // The default is used only when the lookup leaves the text empty.
    VString text;
    gs(text, inList, inIndex);
    if (text.IsEmpty())
        text = VString(inDefault);
    return text;
}

VString PString(const unsigned char* inPString)
{
    // The first byte is the length and the Mac-encoded characters follow it.
    VString text;
    (void)MacStringToVString(inPString + 1, inPString[0], text);
    return text;
}

// $0 as text, by its kind.
VString ResultAsText(const champvar_template<256>& inCell)
{
    // Kinds without a case here, undefined among them, give an empty text.
    VString text;
    switch (inCell.fKind) {
        case CV_Alpha:
        case CV_Text:
        case CV_StrVar:
        case CV_StrUnicode:
            (void)CVToString(inCell, text);
            break;
        case CV_Real:
            text.AppendReal(cv_Get<double>(inCell, kCVOffPayload));
            break;
        case CV_Date: {
            unsigned char date[256] = {0};
            mystrdate(cv_Get<datum>(inCell, kCVOffPayload), date, 1);
            text = PString(date);
            break;
        }
        case CV_Bool:
            // Booleans are written as digits, not as words.
            text = VString(cv_Get<uint8_t>(inCell, kCVOffPayload) != 0 ? "1" : "0");
            break;
        case CV_Word:
            text.AppendLong(cv_Get<int16_t>(inCell, kCVOffPayload));
            break;
        case CV_Long:
            text.AppendLong(cv_Get<int32_t>(inCell, kCVOffPayload));
            break;
        case CV_Long8:
            text.AppendLong8(cv_Get<int64_t>(inCell, kCVOffPayload));
            break;
        case CV_Time:
            // The cell counts seconds and VDuration milliseconds: 3661 becomes 3661000. The value
            // is widened to 64 bits before the product, which would pass 32 bits from 2147484
            // seconds on.
            FormatVDuration(VDuration(int64_t(cv_Get<int32_t>(inCell, kCVOffPayload)) * 1000), 1, text);
            break;
        case CV_Blob: {
            const int32_t size = cv_Get<int32_t>(inCell, kCVOffBlobSize);
            char** handle = cv_Get<char**>(inCell, kCVOffBlobHandle);
            // The blob's bytes are read as Mac-encoded text. A blob with no size or no handle
            // gives an empty text.
            if (size > 0 && handle != nullptr && *handle != nullptr)
                (void)MacStringToVString(reinterpret_cast<const unsigned char*>(*handle), size, text);
            break;
        }
        default:
            // An array is answered with its current element number, not with its content.
            if (IsArrayKind(inCell.fKind))
                text.AppendLong(cv_Get<int32_t>(inCell, kCVOffArrayCurrent));
            break;
    }
    return text;
}

// Runs a project method by name: the language root's own method first, else
// the database's runnable one. The error of the run.
int32_t RunProjectMethod(VDBLanguageContext_interpreted* inContext, V8ZDatabase* inDatabase, const VString& inName,
                         int32_t inCount, champvar_template<256>* ioCells)
{
    // ioCells[0] receives $0 and inCount counts only the parameters after it, so the array needs
    // inCount + 1 cells. If neither place can supply the method the result is -1, which callers
    // treat like any other error.
    VDBLanguageRoot* root = inContext->GetRoot();
    if (root != nullptr && root->HasMethod(inName))
        return inContext->ExecuteProjectMethod(inName, inCount, ioCells);
    if (inDatabase != nullptr)
        return inDatabase->ExecuteRunnableProjectMethod(inContext, inName, inCount, ioCells, nullptr, nullptr, 0, 0);
    return -1;
}

}   // namespace

void WebRequestCredentials(IHTTPResponse* inResponse, VString& outUser, VString& outPassword)
{
    // Both outputs are cleared first, so a request without credentials yields two empty strings
    // and not the caller's old values.
    outUser.Clear();
    outPassword.Clear();
    if (inResponse == nullptr)
        return;
    if (const IHTTPAuthenticationInfo* credentials = inResponse->GetRequest().GetAuthenticationInfo()) {
        outUser = WebStripRawMarker(FromUTF8(credentials->GetUserName()));
        outPassword = WebStripRawMarker(FromUTF8(credentials->GetPassword()));
    }
}

// --------------------------------------------------------------------------------------------------------------------
// Login of the current process

StWebLogin::StWebLogin(VSecurityToken* inToken)
{
    // Without a token nothing is changed, and the process keeps the login it already has.
    if (inToken == nullptr)
        return;
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    fProcess = GetCurrent8ZTask();
    if (!security || fProcess == nullptr)
        return;
    // The old token has to be read before Login, which replaces it on the current process.
    fPrevious = fProcess->GetLoginToken();
    fLoggedIn = security->Login(inToken, VSecurityManager::eLoginSheme_CurrentProcess);
}

StWebLogin::~StWebLogin()
{
    // The old login is put back only if the new one took effect. This comes before the release
    // below, so the token is still held while it is being set.
    if (fLoggedIn && fProcess != nullptr)
        fProcess->SetLoginToken(fPrevious);
    if (fPrevious != nullptr)
        fPrevious->Release();
}

// --------------------------------------------------------------------------------------------------------------------
// Parameters and values

void PrepareWebMethParams(IHTTPResponse* inResponse, const VString& inURL, bool inBody,
                          std::vector<champvar_template<256>>& outCells)
{
    // Cells from an earlier call are released before they are reset, since SetUndefined alone
    // would lose what they own.
    for (auto& cell : outCells)
        DisposeCV(&cell);
    // Seven cells are $0 and $1 to $6. This function fills $1 to $4; $5 and $6 stay empty texts
    // until CallWebAuthentification puts the user and the password there.
    outCells.resize(7);
    // Each cell becomes an empty text first, because WebVStringtoCv converts to the kind it finds
    // in the cell.
    for (auto& cell : outCells) {
        SetUndefined(cell);
        (void)VStringToCV(VString(), &cell);
    }
    // $0 starts as the Boolean false. CallWebAuthentification sets it to true before running its
    // own method.
    DisposeCV(&outCells[0]);
    SetUndefined(outCells[0]);
    (void)VValueToCV(VBoolean(false), &outCells[0]);
    if (inResponse == nullptr)
        return;
    const IHTTPRequest& request = inResponse->GetRequest();
    // The extra line end closes the header part, so a body added below follows it.
    VString header = FromUTF8(request.GetRequestLine() + "\r\n" + request.GetHeaders().ToText() + "\r\n");
    VWebServer* server = GetHostWebServer();
    const std::string& body = request.GetBody();
    const std::string contentType = request.GetContentType();
    // Only bodies with a text content type are added; binary content would not decode to anything
    // useful.
    if (inBody && !body.empty() && VMIMETypeManager::Get().IsTextType(contentType)) {
        // The charset of the content type wins. The server's default is used only when that one is
        // unknown.
        CharSet set = WebCharSetOfContentType(contentType);
        if (set == VTC_UNKNOWN && server != nullptr)
            set = CharSet(server->GetSettings().GetDefaultCharSet());
        // The cut counts raw bytes before decoding, not characters.
        header += WebDecodeText(body.substr(0, kMaxBodyBytesInHeaderParameter), set);
    }
    // The order of this array is the parameter order: URL, header with optional body, client
    // address, local address. The loop stores entry i in cell i + 1 because cell 0 is the result.
    const VString texts[] = {WebStripRawMarker(inURL), WebStripRawMarker(header),
                             BeautifyIPString(FromUTF8(request.GetPeerIP())),
                             BeautifyIPString(FromUTF8(request.GetLocalIP()))};
    for (size_t i = 0; i < 4; ++i)
        WebVStringtoCv(texts[i], &outCells[i + 1]);
}

void WebVStringtoCv(const VString& inText, champvar_template<256>* ioCell)
{
    if (ioCell == nullptr)
        return;
    // The kind must be read before the cell is reset, as it decides the conversion. The cell goes
    // in as a typed target and comes out holding the text converted to that type.
    const uint8_t kind = ioCell->fKind;
    DisposeCV(ioCell);
    SetUndefined(*ioCell);
    switch (kind) {
        case CV_Alpha:
        case CV_StrVar:
        case CV_Text:
        case CV_StrUnicode:
            (void)VStringToCV(inText, ioCell);
            if (kind != CV_StrUnicode) {
                // The cell keeps its legacy kind, cut as that kind holds.
                champvar_template<256> text = *ioCell;
                // The struct copy above makes two cells refer to the same content. Resetting this
                // one leaves a single owner, so the content is not released twice.
                SetUndefined(*ioCell);
                ioCell->fKind = kind;
                // On success the converted cell is kept and the Unicode copy released. On failure
                // the cell takes the Unicode text back, so the value survives but its kind
                // changes.
                if (!copycv_adjustetype(&text, ioCell, false, true)) {
                    DisposeCV(ioCell);
                    *ioCell = text;
                } else {
                    DisposeCV(&text);
                }
            }
            break;
        case CV_Real:
            (void)VValueToCV(VReal(inText.GetReal()), ioCell);
            break;
        case CV_Date: {
            datum date{};
            VString cut = inText;
            // The date parser is given at most 80 characters.
            if (cut.GetLength() > 80)
                cut.Truncate(80);
            EvalDate(cut, &date);
            ioCell->fKind = CV_Date;
            cv_Set(*ioCell, kCVOffPayload, date);
            break;
        }
        // Only "0" and "false" give false. Any other text is true, the empty one included.
        case CV_Bool: {
            const bool isFalse =
                inText.EqualToString(VString("0"), false) || inText.EqualToString(VString("false"), false);
            (void)VValueToCV(VBoolean(!isFalse), ioCell);
            break;
        }
        case CV_Word:
            ioCell->fKind = CV_Word;
            // The number is narrowed to 16 bits: "70000" ends up as 4464.
            cv_Set(*ioCell, kCVOffPayload, int16_t(inText.GetLong()));
            break;
        case CV_Long:
            ioCell->fKind = CV_Long;
            cv_Set(*ioCell, kCVOffPayload, inText.GetLong());
            break;
        case CV_Long8:
            ioCell->fKind = CV_Long8;
            cv_Set(*ioCell, kCVOffPayload, int64_t(inText.GetLong8()));
            break;
        case CV_Time: {
            // "hh:mm:ss" (more hours allowed); a text without colons is a
            // number of seconds.
            std::vector<VString> parts;
            inText.GetSubStrings(':', parts, true);
            // Each part multiplies the sum so far by 60. "01:02:03" goes 1, 62, 3723, and "1:30"
            // gives 90, so the last part always counts as seconds.
            int32_t seconds = 0;
            for (const VString& part : parts)
                seconds = seconds * 60 + part.GetLong();
            ioCell->fKind = CV_Time;
            cv_Set(*ioCell, kCVOffPayload, seconds);
            break;
        }
        case CV_Blob: {
            // The string is kept in a local variable because the blob is built on its buffer,
            // which must live until the value is in the cell.
            const std::string bytes = inText.ToStdString();
            VBlobWithPtr blob(bytes.data(), VSize(bytes.size()));
            (void)VValueToCV(blob, ioCell);
            break;
        }
        default:
            (void)VStringToCV(inText, ioCell);
            break;
    }
}

// ioPosition is the 0-based index of the slash that ended the last token, -1 before the first
// call, or the length once the text is used up. For "/a/Foo/x" the first call returns "a" and sets
// 2, the second returns "Foo" and sets 6. Calling again at the end returns an empty text.
VString URL_GetNextToken(const VString& inURL, int32_t& ioPosition)
{
    const int32_t length = int32_t(inURL.GetLength());
    auto slashFrom = [&](int32_t inFrom) -> int32_t {   // 0-based, −1 for none
        if (inFrom >= length)
            return -1;
        // FindUniChar counts from 1 and this function from 0, hence the + 1 going in and the - 1
        // coming out.
        const VIndex at = inURL.FindUniChar('/', VIndex(inFrom + 1));
        return at > 0 ? int32_t(at) - 1 : -1;
    };
    auto segment = [&](int32_t inStart, int32_t inEnd) {   // [start, end)
        VString text;
        if (inEnd > inStart)
            inURL.GetSubString(VIndex(inStart + 1), VIndex(inEnd - inStart), text);
        return text;
    };
    const int32_t start = ioPosition + 1;
    int32_t slash = slashFrom(start);
    // No slash is left, so the token is the remainder, and the position moves to the end to stop
    // later calls.
    if (slash < 0) {
        ioPosition = length;
        return segment(start, length);
    }
    // This happens only on the first call, when the URL starts with a slash. That slash is
    // skipped; otherwise the first token would be empty.
    if (slash == 0) {
        const int32_t next = slashFrom(1);
        ioPosition = next < 0 ? length : next;
        return segment(1, ioPosition);
    }
    ioPosition = slash;
    return segment(start, slash);
}

// Runs the compiler_web method if there is one. Its result and any error are dropped, so a failure
// in it does not stop the request being served.
void CallCompilerWeb(VDBLanguageContext* inContext)
{
    V8ZDatabase* database = db_GetHostDatabase();
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    if (context == nullptr || database == nullptr)
        return;
    static const VString name("compiler_web");   // asked at each request: made once
    // The info is fetched only to learn whether the method exists. A method known to the language
    // root alone is enough as well.
    VRefPtr<VMethodInfo> info = AdoptRef(database->RetainRunnableMethodInfo(name));
    VDBLanguageRoot* root = context->GetRoot();
    if (!info && (root == nullptr || !root->HasMethod(name)))
        return;
    champvar_template<256> result;
    SetUndefined(result);
    (void)RunProjectMethod(context, database, VString("compiler_web"), 0, &result);
    DisposeCV(&result);
    // Clears what the method left behind, so the next code run in this context does not start with
    // an old error or a pending abort.
    context->SetError(0);
    VErrorContext::Current().Clear();
    closetrace();
    context->CancelAbort();
}

// --------------------------------------------------------------------------------------------------------------------
// The web authentication method

bool CallWebAuthentification(VDBLanguageContext* inContext, const VString& inUser, const VString& inPassword,
                             champvar_template<256>* ioCells, int inCount, VSecurityToken** outToken)
{
    // Set first, so that each early return leaves the caller a null token.
    if (outToken != nullptr)
        *outToken = nullptr;
    V8ZDatabase* database = db_GetHostDatabase();
    VWebServer* server = GetHostWebServer();
    if (server == nullptr || database == nullptr)
        return false;
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    const bool hasMethod = WebIsDatabaseMethodDefined(database, kDatabaseMethod_OnWebAuthentication);
    const int32_t method = server->GetSettings().GetAuthentificationMethod();
    const bool useDatabaseUsers = server->GetSettings().GetUse8ZPasswords();
    VString user = inUser, password = inPassword;
    VRefPtr<VSecurityToken> token;
    bool accepted = true;
    // Method 0 stands for no authentication: credentials sent anyway are blanked, and the database
    // method, if defined, sees an empty user and password.
    if (method == 0) {
        user.Clear();
        password.Clear();
    } else {
        // Digest credentials carry no password to check here.
        bool digest = method == 2;
        if (IHTTPResponse* response = GetHTTPResponse(inContext))
            if (const IHTTPAuthenticationInfo* credentials = response->GetRequest().GetAuthenticationInfo())
                digest = digest || credentials->GetMethod() == AUTH_DIGEST;
        const bool checkPasswords = useDatabaseUsers && security && !security->IsFreeAccess() && !digest;
        if (user.IsEmpty() && !hasMethod)
            return useDatabaseUsers && !checkPasswords;
        if (checkPasswords) {
            // Three outcomes follow. A match gives a token, a known user with a wrong password is
            // refused, and an unknown name stays accepted so that the database method can judge
            // it.
            token = AdoptRef(security->RetainToken(user, password, false, nullptr));
            if (token)
                password.Clear();   // the method does not see a password that was checked
            else
                accepted = security->FindUserByName(user) == 0;   // a known user with a wrong password
        }
        // With no method to decide, only a verified user gets through.
        if (!hasMethod && !token)
            return false;
    }
    // A request accepted so far without a checked user gets the web user's token.
    if (!token && accepted && security)
        token = AdoptRef(security->RetainTokenForWebUser());
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    // The database method can only refuse a request. It is not run once the password check has
    // said no, so it cannot overturn that.
    if (hasMethod && accepted && context != nullptr) {
        int count = inCount;
        // A count of 6 means parameters $1 to $6, so the array must hold seven cells. User and
        // password are written to the last two just before the run.
        if (ioCells != nullptr && inCount >= 6) {
            DisposeCV(&ioCells[0]);
            SetUndefined(ioCells[0]);
            (void)VValueToCV(VBoolean(true), &ioCells[0]);
            DisposeCV(&ioCells[5]);
            SetUndefined(ioCells[5]);
            (void)VStringToCV(user, &ioCells[5]);
            DisposeCV(&ioCells[6]);
            SetUndefined(ioCells[6]);
            (void)VStringToCV(password, &ioCells[6]);
        } else {
            // With fewer cells the method runs without parameters, and its $0 is not read
            // afterwards.
            count = 0;
        }
        // A spare result cell for callers that pass no array.
        champvar_template<256> none;
        SetUndefined(none);
        const int32_t run = database->ExecuteDatabaseMethod(inContext, kDatabaseMethod_OnWebAuthentication, count,
                                                            ioCells != nullptr ? ioCells : &none);
        DisposeCV(&none);
        // A method that fails refuses the request as well as one that says no.
        if (run != 0 && run != kLanguageErr_Aborted)
            accepted = false;
        // The run's code is already in a local variable, so the context can be cleaned for the
        // action method that may follow.
        context->SetError(0);
        VErrorContext::Current().Clear();
        context->CancelAbort();
        closetrace();
        // $0 was preset to true, so a method that leaves it alone accepts. A result of another
        // kind is ignored and the verdict stands.
        if (ioCells != nullptr && count >= 6 && ioCells[0].fKind == CV_Bool) {
            bool value = true;
            (void)CVToBool(ioCells[0], &value, true);
            accepted = accepted && value;
        }
    }
    // The caller gets a reference of its own and must release it. A refused request hands out no
    // token.
    if (accepted && outToken != nullptr && token) {
        token->Retain();
        *outToken = token.Get();
    }
    return accepted;
}

// --------------------------------------------------------------------------------------------------------------------
// The action call

VActionCallOutcome RunActionCall(VDBLanguageContext* inContext, const VString& inURL, bool inAuthenticate,
                                 unsigned char* outResultKind, VString* ioResultText, V8ZTaskConcrete* inProcess)
{
    VActionCallOutcome outcome;
    VString errorText;   // the words of the method's error, for the comment
    VDBLanguageContext_interpreted* context = VDBLanguageContext_interpreted::From(inContext);
    V8ZDatabase* database = db_GetHostDatabase();
    (void)inProcess;   // the process is the one that runs the context
    if (context == nullptr)
        return outcome;

    // The web authentication, when the process serves a request.
    VRefPtr<VSecurityToken> token;
    // No response means that the context is not serving a web request, and authentication is
    // skipped.
    IHTTPResponse* response = GetHTTPResponse(inContext);
    bool refused = false;
    if (inAuthenticate && response != nullptr) {
        context->SetError(0);
        std::vector<champvar_template<256>> cells;
        // The body is left out, so the $2 of the authentication method holds the request line and
        // headers only.
        PrepareWebMethParams(response, inURL, false, cells);
        VString user, password;
        WebRequestCredentials(response, user, password);
        VSecurityToken* given = nullptr;
        refused = !CallWebAuthentification(inContext, user, password, cells.data(), 6, &given);
        // Takes over the reference handed out, so it is released when this function returns.
        token = AdoptRef(given);
        for (auto& cell : cells)
            DisposeCV(&cell);
        // The verdict is recorded on acceptance too, which overwrites a refusal left by an earlier
        // call.
        SetWebAuthenticationRefused(inContext, refused);
        if (refused)
            outcome.fReason = eActionReason_Refused;
    } else if (inAuthenticate) {
        SetWebAuthenticationRefused(inContext, false);
    }

    if (!refused) {
        // The login must come before the IsAllowed test below, which judges the logged-in user. It
        // lasts to the end of this block, so the method runs under it and the old login returns
        // afterwards.
        StWebLogin login(token.Get());
        // The method: the second path segment of the URL before its query.
        VString path = inURL;
        // Only a copy is cut at the query. Positions found in it are still valid in inURL, since
        // both start with the same characters.
        if (const VIndex query = path.FindUniChar('?'); query > 0)
            path.Truncate(query - 1);
        int32_t position = -1;
        // The first segment is only required to be present; its text is not compared with anything
        // here.
        const VString first = URL_GetNextToken(path, position);
        const VString name = first.IsEmpty() ? VString() : URL_GetNextToken(path, position);
        VRefPtr<VMethodInfo> info;
        if (first.IsEmpty() || name.IsEmpty()) {
            // Without a method name only the code is set. No reason is given, so the caller's
            // result text is left untouched.
            outcome.fCode = kActionCall_NotRunnable;
        } else if (name.FindUniChar('@') > 0 || database == nullptr) {
            outcome.fCode = kActionCall_NotRunnable;
            outcome.fReason = eActionReason_NotRunnable;
        } else {
            info = AdoptRef(database->RetainRunnableMethodInfo(name));
            // A method must exist, not be in the trash and be marked as callable from a web
            // action.
            if (!info || info->IsTrashed() || !info->Is8ZActionAllowed()) {
                outcome.fCode = kActionCall_NotRunnable;
                outcome.fReason = eActionReason_NotRunnable;
            } else if (!info->IsAllowed(nullptr)) {
                // The logged-in user may not run the method.
                outcome.fCode = kActionCall_NotRunnable;
                outcome.fReason = eActionReason_Refused;
            }
        }
        // A zero code means that each test above passed, which also guarantees that info is not
        // null below.
        if (outcome.fCode == 0) {
            // $1: the URL from the slash that ends the method name, query
            // included.
            VString rest;
            // When no slash follows the name, the position is the length of the cut path.
            // "/a/Foo?x=1" stops at 6 and passes "?x=1"; "/a/Foo" stops at the end and passes an
            // empty text.
            if (position < int32_t(inURL.GetLength()))
                inURL.GetSubString(VIndex(position + 1), VIndex(inURL.GetLength()) - VIndex(position), rest);
            // Cell 0 receives $0 and cell 1 carries $1, which is why the run below is given a
            // count of 1.
            std::array<champvar_template<256>, 2> cells{};
            for (auto& cell : cells)
                SetUndefined(cell);
            (void)VStringToCV(WebStripRawMarker(rest), &cells[1]);
            VString methodName;
            // The method is run under the name its info reports, not under the text typed in the
            // URL.
            info->GetName(methodName);
            outcome.fLanguageError = RunProjectMethod(context, database, methodName, 1, cells.data());
            if (outcome.fLanguageError != 0) {
                // The error's own words (its detail, the assertion's text),
                // else its number's: never the bare number.
                const VDBLanguageContext_interpreted* owner =
                    VDBLanguageContext_interpreted::From(context->GetParentOwner());
                // The parent context's errors are preferred when it has some. This has to be read
                // before the clean-up below wipes the context's error.
                errorText =
                    LanguageErrorText(outcome.fLanguageError, owner != nullptr && !owner->GetLastErrors().empty()
                                                                  ? owner->GetLastErrors()
                                                                  : context->GetLastErrors());
            }
            // Kind and text are written only after a run without error, so on failure
            // outResultKind keeps the caller's value.
            if (outcome.fLanguageError == 0) {
                if (outResultKind != nullptr)
                    *outResultKind = cells[0].fKind;
                if (ioResultText != nullptr)
                    *ioResultText = ResultAsText(cells[0]);
            }
            // The cells are released only now, because ResultAsText reads the content that cell 0
            // owns.
            for (auto& cell : cells)
                DisposeCV(&cell);
            context->SetError(0);
            VErrorContext::Current().Clear();
            closetrace();
            context->CancelAbort();
        }
    }

    // The error comment, when a result was asked for.
    if (ioResultText != nullptr && (outcome.fReason != 0 || outcome.fLanguageError != 0)) {
        VString message;
        // An error raised by the method takes precedence over the reason codes.
        if (outcome.fLanguageError != 0) {
            message = errorText;
            // If no words were found the number is shown after all, with the default text as in
            // "Error 54".
            if (message.IsEmpty()) {
                message = LocalizedMessage(90, 1, "Error ");
                message.AppendLong(outcome.fLanguageError);
            }
        } else if (outcome.fReason == eActionReason_NotRunnable) {
            message = LocalizedMessage(29, 21, "The method cannot be run.");
        } else {
            message = LocalizedMessage(90, 31, "Access refused.");
        }
        VString comment("<!--");
        comment += inURL;
        comment += "--> : ";
        comment += message;
        *ioResultText = comment;
    }
    return outcome;
}

// Always asks for authentication and returns the code alone. A refused web authentication or an
// error inside the method leaves that code at 0, so callers learn of those through ioResultText.
int32_t Call8ZAction(VDBLanguageContext* inContext, const VString& inURL, unsigned char* outResultKind,
                     VString* ioResultText, V8ZTaskConcrete* inProcess)
{
    return RunActionCall(inContext, inURL, true, outResultKind, ioResultText, inProcess).fCode;
}

}   // namespace ovak
