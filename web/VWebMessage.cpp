/*
 * Runs the database's web methods for a request inside the language process that serves it. Each
 * DoExecute takes the current context, ties the response to it for its own duration, and leaves
 * the outcome in fError. Where the web authentication method is called, it has to accept the
 * request before the action, the connection method or the tags parser runs. A failed run is logged
 * and answered with an XML error document built from the collected errors. The text helpers turn
 * the bytes of requests and answers into strings and back.
 */
#include "web/VWebMessage.h"

#include <cstring>
#include <memory>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VWebRequestState.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VError.h"
#include "platform/core/VLog.h"
#include "platform/core/VTimeFormats.h"
#include "platform/core/VXMLEscape.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VTextConverter.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/context/VMethodInfo.h"
#include "values/datasources/VDataSources.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "web/detail/V8ZActionCall.h"
#include "web/V8ZTagsParser.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

constexpr VError kMessageErr_InvalidParameter = MakeError(kCOMPONENT_TOOLBOX, 3);
VString MessageFromUTF8(const std::string& inText)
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

// Answers the request with the error document of the context's last
// errors; false when there are none.
bool SendLastErrors(VDBLanguageContext* inContext, const VString& inMethod)
{
    // Only an interpreted context keeps a list of last errors, so any other context gives false
    // and the caller falls back to a plain 500.
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    if (interpreted == nullptr || interpreted->GetLastErrors().empty())
        return false;
    return WebSendErrorsOfRun(inContext, inMethod, interpreted->GetLastErrors());
}

}   // namespace

// Removes one leading character of code 1 and leaves a text without it unchanged. Only the first
// is taken, so a second one would stay in the result.
VString WebStripRawMarker(const VString& inText)
{
    if (inText.GetLength() > 0 && inText.GetUniChar(1) == 0x0001) {
        VString rest;
        inText.GetSubString(2, inText.GetLength() - 1, rest);
        return rest;
    }
    return inText;
}

// Null outside a language process; each DoExecute tests for it before it uses the context.
VDBLanguageContext* VWebMessage::_CurrentContext()
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    return process != nullptr ? process->GetLanguageContext() : nullptr;
}

void VWebMessage::_CallCompilerWeb(VDBLanguageContext* inContext) { CallCompilerWeb(inContext); }

// Runs one database method with the standard web parameters. Apart from the authentication method,
// a method that is not defined counts as success, so callers can chain the calls without asking
// first.
VError VWebMessage::_Call8ZDBMethod(IHTTPResponse* inResponse, VDBLanguageContext* inContext, int16_t inNumber)
{
    if (inResponse == nullptr || inContext == nullptr)
        return vThrowError(kMessageErr_InvalidParameter);
    VString user, password;
    WebRequestCredentials(inResponse, user, password);
    V8ZDatabase* database = WebDatabase();
    // The six parameters (the request's text, its headers and up to 32000
    // bytes of its body among them) are made only for a method that runs.
    // The web authentication method is that of the host database (as its
    // call below finds it).
    V8ZDatabase* owner = inNumber == kDatabaseMethod_OnWebAuthentication ? db_GetHostDatabase() : database;
    const bool defined = owner != nullptr && WebIsDatabaseMethodDefined(owner, inNumber);
    std::vector<champvar_template<256>> cells;
    if (defined) {
        VWebServer* server = GetHostWebServer();
        VString url = MessageFromUTF8(inResponse->GetRequest().GetURL());
        // With this setting on, "/shop/list" reaches the method as "shop/list".
        if (server != nullptr && server->GetSettings().GetRemoveSlash() && url.GetLength() > 0 &&
            url.GetUniChar(1) == '/') {
            VString rest;
            url.GetSubString(2, url.GetLength() - 1, rest);
            url = rest;
        }
        PrepareWebMethParams(inResponse, url, true, cells);
    }
    StWebRequest scope(inContext, inResponse);
    VError result = VE_OK;
    // The authentication check is made even when no method is defined; it then gets null and 0
    // parameters and decides from user and password.
    if (inNumber == kDatabaseMethod_OnWebAuthentication) {
        VSecurityToken* given = nullptr;
        const bool accepted = CallWebAuthentification(inContext, user, password, defined ? cells.data() : nullptr,
                                                      defined ? 6 : 0, &given);
        VRefPtr<VSecurityToken> token = AdoptRef(given);
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        // The login of an accepted request stays in force in the web process.
        if (accepted && token && security)
            (void)security->Login(token.Get(), VSecurityManager::eLoginSheme_CurrentProcess);
        // Callers compare with exactly this 401 value to tell a refusal from other failures.
        result = accepted ? VE_OK : MakeHTTPError(401);
    } else if (defined) {
        // Cell 0 is not one of the six parameters, which are cells 1 to 6; it is reset to
        // undefined before the run. Each cell is disposed before it is overwritten, so that its
        // old value is not lost.
        DisposeCV(&cells[0]);
        cells[0] = champvar_template<256>{};
        cells[0].fKind = CV_Undefined;
        // Parameters 5 and 6 are replaced by the credentials read from this request.
        DisposeCV(&cells[5]);
        (void)VStringToCV(user, &cells[5]);
        DisposeCV(&cells[6]);
        (void)VStringToCV(password, &cells[6]);
        // The database cannot be null here: defined is true only with an owner, and in this branch
        // the owner is this database.
        const int32_t run = database->ExecuteDatabaseMethod(inContext, inNumber, 6, cells.data());
        result = run != 0 ? MakeHTTPError(500) : VE_OK;
        // The client gets the error document of a failed run.
        if (run != 0)
            (void)SendLastErrors(inContext,
                                 VString(inNumber == kDatabaseMethod_OnWebConnection ? "onWebConnection" : ""));
        // The outcome now lives in result and in the answer, so the errors are cleared and do not
        // reach the next call in this process.
        VErrorContext::Current().Clear();
    }
    // Reached from both branches, as the cells own their values. Without a defined method the list
    // is empty.
    for (auto& cell : cells)
        DisposeCV(&cell);
    return result;
}

// Splits a form field name into a variable name and an optional array index. "Total{12}" gives
// "Total" and 12; "Total" gives the index -1. After a false return the outputs may be partly
// filled and must not be used.
bool WebFormVariableName(const VString& inFieldName, VString& outName, int32_t& outIndex)
{
    outName.Clear();
    outIndex = -1;
    const VIndex length = inFieldName.GetLength();
    VIndex end = length + 1;   // 1-based position after the name
    if (length > 2 && inFieldName.GetUniChar(length) == '}') {
        // Walks back over the digits to the brace. In "Total{12}" the closing brace is at 9 and
        // the walk stops at 6, which makes 9 - 1 - 6 = 2 digits. Nine digits at most keep the
        // index within 32 bits.
        VIndex open = length - 1;
        while (open > 1 && inFieldName.GetUniChar(open) >= '0' && inFieldName.GetUniChar(open) <= '9')
            --open;
        const VIndex digits = length - 1 - open;
        if (inFieldName.GetUniChar(open) != '{' || digits < 1 || digits > 9)
            return false;
        int32_t index = 0;
        for (VIndex i = open + 1; i < length; ++i)
            index = index * 10 + int32_t(inFieldName.GetUniChar(i) - '0');
        outIndex = index;
        end = open;
    }
    auto isNameChar = [](UniChar c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            return true;
        // Letters beyond ASCII; no control, punctuation or symbol of the
        // language's operators.
        return c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0x2018 && c != 0x2020 && c != 0x2264 && c != 0x2265 &&
               c != 0x25CA && (c < 0xD800 || c > 0xDFFF);
    };
    // The count is 0 for a name such as "{1}", which has an index but nothing before it.
    const VIndex count = end - 1;
    if (count < 1)
        return false;
    // The name characters include digits, so a leading digit needs a test of its own. Refusing a
    // space at the end also keeps the look at the following character below inside the name.
    const UniChar first = inFieldName.GetUniChar(1);
    if ((first >= '0' && first <= '9') || !isNameChar(first) || inFieldName.GetUniChar(count) == ' ')
        return false;
    for (VIndex i = 1; i <= count; ++i) {
        const UniChar c = inFieldName.GetUniChar(i);
        // Single spaces inside a name, as the language allows.
        if (c == ' ' && inFieldName.GetUniChar(i + 1) != ' ')
            continue;
        // A double space fails here: the first of the two is not skipped above, and a space is not
        // a name character.
        if (!isNameChar(c))
            return false;
    }
    inFieldName.GetSubString(1, count, outName);
    // The limit counts UTF-8 bytes, not characters: 16 letters of two bytes each make 32 and are
    // refused. _SetFormVariables relies on it when it copies the name into a buffer of 32 bytes.
    return outName.ToStdString().size() <= 31;
}

// Copies the parts of a posted form into variables of the same name, provided the server's
// settings ask for it. A part that does not fit is passed over and the others still count.
void VWebMessage::_SetFormVariables(IHTTPResponse* inResponse, VDBLanguageContext* inContext)
{
    VWebServer* server = GetHostWebServer();
    if (inResponse == nullptr || inContext == nullptr || server == nullptr ||
        !server->GetSettings().GetAutomaticallyFillVariables())
        return;
    std::vector<VHTTPFormPart> parts;
    if (!inResponse->GetRequest().GetFormParts(parts))
        return;
    const CharSet defaultSet = CharSet(server->GetSettings().GetDefaultCharSet());
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    for (const VHTTPFormPart& part : parts) {
        const VString field = WebStripRawMarker(MessageFromUTF8(part.fName));
        // The field OK sets the system variable instead of an ordinary one: true when the part
        // carries data, false when it is empty.
        if (field.EqualToString(VString("OK"), false)) {
            if (interpreted != nullptr)
                interpreted->SetOKVariable(!part.fData.empty());
            continue;
        }
        VString name;
        int32_t index = -1;
        if (!WebFormVariableName(field, name, index))
            continue;   // not a variable: nothing of it runs
        // Opened for the whole variable first, because its kind tells whether an index is allowed.
        VDataSource_variable whole(inContext, uint8_t(1), name, kDSOpt_Convert);
        int16_t kindLength = 0;
        const uint8_t wholeKind = whole.GetDefinedKind(kindLength);
        std::unique_ptr<VDataSource_variable> element;
        if (index >= 0) {
            // An element only of an array variable that exists.
            if (!IsArrayKind(wholeKind))
                continue;
            const std::string utf8 = name.ToStdString();
            // A length byte followed by the name. With at most 31 bytes of name this just fills
            // the 32.
            unsigned char pascal[32] = {uint8_t(utf8.size())};
            std::memcpy(pascal + 1, utf8.data(), utf8.size());
            element = std::make_unique<VDataSource_variable>(inContext, uint8_t(1), pascal, index, -1, kDSOpt_Convert);
        } else if (IsArrayKind(wholeKind)) {
            continue;   // a whole array takes no text
        }
        VDataSource_variable& target = element ? *element : whole;
        // The kind of the place that will be written: for an array that is the element's kind, not
        // the array's.
        const uint8_t kind = element ? target.GetValueKind(kindLength) : wholeKind;
        if (kind == CV_Blob) {
            // The file's name and media type as native UTF-16 lines, then
            // its bytes.
            VString head;
            head.AppendCString(";filename=\"");
            head += WebStripRawMarker(MessageFromUTF8(part.fFileName));
            head.AppendCString("\"\r\nContent-Type: ");
            head += MessageFromUTF8(part.fContentType);
            head.AppendCString("\r\n\r\n");
            // The lines are copied as raw memory, two bytes for each UTF-16 unit, while the file's
            // data follows unchanged. Whoever reads the blob has to switch at the empty line.
            std::string bytes(reinterpret_cast<const char*>(head.GetCPointer()),
                              size_t(head.GetLength()) * sizeof(UniChar));
            bytes += part.fData;
            (void)target.SetBlobData(bytes.data(), int64_t(bytes.size()));
            continue;
        }
        // The character set named by the part itself wins; the server's default applies only when
        // there is none or it is not known.
        CharSet set = WebCharSetOfContentType(part.fContentType);
        if (set == VTC_UNKNOWN)
            set = defaultSet;
        const VString text = part.fData.empty() ? VString() : WebStripRawMarker(WebDecodeText(part.fData, set));
        champvar_template<256> cell{};
        // The kind is set before the conversion, which fills the cell accordingly. A variable
        // without a fixed kind receives text, and any other keeps its own kind.
        cell.fKind = kind == CV_Undefined || kind == CV_Variant ? uint8_t(CV_StrUnicode) : kind;
        WebVStringtoCv(text, &cell);
        // On success the target takes over the cell's value, so it is disposed only on failure.
        // Disposing it in both cases would free it twice.
        if (target.SetValue(cell, kDSOpt_Convert | kDSOpt_HandOver) != kDS_OK)
            DisposeCV(&cell);
    }
}

void VWebMessage_Call8ZMethod::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr || fDatabase == nullptr)
        return;
    // Set in advance, so that the early return for an unknown or not allowed method answers 404.
    fError = MakeHTTPError(404);
    VRefPtr<VMethodInfo> info = AdoptRef(fDatabase->RetainRunnableMethodInfo(fMethod));
    if (!info || !info->Is8ZActionAllowed())
        return;
    StWebRequest scope(context, fResponse);
    // Whatever ran for the request, an abort of its code ends with it: the
    // session's process serves its next request.
    struct StCancelAbort {
        VDBLanguageContext* fContext;
        ~StCancelAbort()
        {
            // Declared after the scope, so it runs first when the function ends, while the request
            // is still tied to the context. It covers the early returns too.
            if (VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(fContext))
                interpreted->CancelAbort();
        }
    } cancelAbort{context};
    _CallCompilerWeb(context);
    _SetFormVariables(fResponse, context);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    // Called in both cases, so that an accepted request also clears a refusal noted earlier in
    // this context.
    SetWebAuthenticationRefused(context, fError == MakeHTTPError(401));
    if (fError != VE_OK)
        return;
    // The request is authenticated: the action call checks the method and
    // the user and runs it with the rest of the URL as $1.
    VString url("/8zaction/");
    // Nothing is put between the two parts: "Report" with the parameter "/2024" gives
    // "/8zaction/Report/2024".
    url += fMethod;
    url += WebStripRawMarker(fParameter);
    const VActionCallOutcome outcome = RunActionCall(context, url, false, nullptr, nullptr, nullptr);
    // The 404 test comes first, since in that case no method ran and there is no error document to
    // send.
    if (outcome.fCode == kActionCall_NotRunnable) {
        fError = MakeHTTPError(404);
    } else if (outcome.fLanguageError != 0) {
        // The client gets the error document of the method's errors (the
        // server's own 500 page when there are none).
        fError = SendLastErrors(context, fMethod) ? VE_OK : MakeHTTPError(500);
    } else {
        fError = VE_OK;
    }
}

// Runs the authentication method and then the connection method, and afterwards decides whether
// the request was answered at all.
void VWebMessage_Call8ZCGI::DoExecute()
{
    VDBLanguageContext* context = _CurrentContext();
    if (context == nullptr)
        return;
    StWebRequest scope(context, fResponse);
    _CallCompilerWeb(context);
    _SetFormVariables(fResponse, context);
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    if (fError == VE_OK)
        fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebConnection);
    const int status = fResponse->GetStatusCode();
    // A method that failed has answered with the error document.
    if (fError == MakeHTTPError(500) && status == 500 && fResponse->HasAnswer())
        fError = VE_OK;
    // A status of 300 to 399 needs no body, so a bare 302 is kept. A 500 without an answer turns
    // into 404.
    if (fError == VE_OK && status != 200 && !fResponse->HasAnswer() && (status < 300 || status > 399))
        fResponse->ReplyWithStatus(404);   // nothing answered: not found, rather than a server error
}

// Runs the single method fNumber; its result is passed on unchanged.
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
    // The page is parsed only after this call succeeds, so a refused request runs none of the code
    // in its tags.
    fError = _Call8ZDBMethod(fResponse, context, kDatabaseMethod_OnWebAuthentication);
    if (fError == VE_OK)
        fError = CallV8ZTagsParser(context, fResponse, std::string(), false, true);
}

// UTF-8 and an unknown set go straight to the UTF-8 reading, which is also the way out when the
// converter cannot decode the bytes.
VString WebDecodeText(const std::string& inBytes, CharSet inSet)
{
    std::u16string units;
    if (inSet != VTC_UTF_8 && inSet != VTC_UNKNOWN &&
        VTextConverters::Decode(inSet, inBytes.data(), VSize(inBytes.size()), units))
        return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
    return MessageFromUTF8(inBytes);
}

// The counterpart of WebDecodeText. When the converter fails, the result is UTF-8 rather than the
// set asked for.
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
    // The search runs on a lowercase copy, but the name is cut from the original. Both have the
    // same length, so the position fits either.
    std::string lower = inContentType;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return VTC_UNKNOWN;
    // The offset 8 is the length of "charset=". From a value such as "iso-8859-1"; x=1 the cut at
    // the semicolon comes first and the quotes are removed after it.
    std::string name = inContentType.substr(at + 8);
    const size_t end = name.find_first_of("; ");
    if (end != std::string::npos)
        name = name.substr(0, end);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return VTextConverters::GetCharSetFromName(name);
}

}   // namespace ovak

namespace ovak {

// Builds the document by appending to one string. The last error in the list counts as the newest
// and gives the contents, while the stack holds a frame for each error. An empty list still gives
// a well-formed document with empty contents.
std::string WebErrorDocument(const VString& inMethod, const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    auto element = [](std::string& ioXML, const char* inName, const std::string& inText) {
        ioXML.append("<").append(inName).append(">");
        AppendXMLEscaped(inText, ioXML, false);
        ioXML.append("</").append(inName).append(">");
    };
    VString newest;
    if (!inErrors.empty())
        inErrors.back()->GetErrorDescription(newest);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error>";
    element(xml, "method", inMethod.ToStdString());
    // The line of the statement that failed, from the newest error that
    // knows it (a language error placed in its method).
    std::string line;
    // Goes from the newest error to the oldest and stops at the first line above 0. If no error
    // has one, the line element stays empty.
    for (auto e = inErrors.rbegin(); e != inErrors.rend() && line.empty(); ++e) {
        const VValueBag* bag = (*e)->GetBagIfAny();
        int32_t number = 0;
        if (bag != nullptr && bag->GetLong(VValueBag::StKey("line"), number) && number > 0)
            line = std::to_string(number);
    }
    element(xml, "line", line);
    element(xml, "contents", newest.ToStdString());
    element(xml, "description", "[" + FormatRFC3339(VTime::Now()) + "] ");
    xml += "<error_stack>";
    VString taskName;
    if (VTask* task = VTask::GetCurrent())
        task->GetName(taskName);
    for (const auto& e : inErrors) {
        const OsType component = e->GetComponent();
        // The component is four characters packed into one number, highest byte first: 0x48545450
        // gives "HTTP". The fifth character ends the string.
        const char signature[5] = {char(component >> 24), char(component >> 16), char(component >> 8), char(component),
                                   0};
        VString text, action;
        e->GetErrorDescription(text);
        (void)e->GetString("action_description", action);
        auto attribute = [&xml](const char* inName, const std::string& inValue) {
            xml.append(" ").append(inName).append("=\"");
            // Attribute values are escaped with the last argument true, element text with false,
            // because a quote would end an attribute.
            AppendXMLEscaped(inValue, xml, true);
            xml.append("\"");
        };
        xml += "<frame";
        attribute("component", signature);
        attribute("error", std::to_string(e->GetNumber()));
        attribute("error_description", text.ToStdString());
        attribute("action_description", action.ToStdString());
        attribute("location", inMethod.ToStdString());
        attribute("task_name", taskName.ToStdString());
        xml += ">";
        AppendXMLEscaped(e->GetMessage().ToStdString(), xml, false);
        xml += "</frame>";
    }
    xml += "</error_stack></error>";
    return xml;
}

namespace {

// The server's log says which method failed where, with the error's number:
// never the request, the statement or the error's words, which may carry
// the user's data.
void LogWebMethodFailure(const VString& inMethod, const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    ILogger* logger = GetApplicationLogger();
    // Tested before the text is built, so a disabled level costs no string work.
    if (logger == nullptr || !logger->ShouldLog(kLOG_ERROR))
        return;
    VString method = inMethod, placed;
    int32_t line = 0, number = 0;
    for (auto e = inErrors.rbegin(); e != inErrors.rend(); ++e) {
        const VValueBag* bag = (*e)->GetBagIfAny();
        // Line, method and number are all taken from the same error, so the entry describes one
        // place. A newer error without a line is passed over.
        if (bag != nullptr && bag->GetLong(VValueBag::StKey("line"), line) && line > 0) {
            (void)bag->GetString(VValueBag::StKey("method"), placed);
            number = int32_t(ErrorNumber((*e)->GetError()));
            break;
        }
    }
    // When no error is placed at a line, the newest one gives the number.
    if (number == 0 && !inErrors.empty())
        number = int32_t(ErrorNumber(inErrors.back()->GetError()));
    std::string text = "A web method failed (500): method \"" + method.ToStdString() + "\"";
    if (!placed.IsEmpty() && !placed.EqualToStringRaw(method))
        text += ", in the method \"" + placed.ToStdString() + "\"";
    if (line > 0)
        text += " at line " + std::to_string(line);
    text += ", error " + std::to_string(number) + ".";
    VLogEntry entry(kLOG_ERROR, FourCC("HTTP"), VString(text.c_str()));
    entry.AddValue("method", method);
    if (line > 0)
        entry.AddValue("line", int64_t(line));
    logger->Log(entry);
}

}   // namespace

// Logs the failure and then answers it. False means that there was no response to write to, and
// then nothing is logged either.
bool WebSendErrorsOfRun(VDBLanguageContext* inContext, const VString& inLocation,
                        const std::vector<VRefPtr<VErrorBase>>& inErrors)
{
    if (inContext == nullptr || GetHTTPResponse(inContext) == nullptr)
        return false;
    VString method = inLocation;
    // Without a given location, the newest error's own method name is used in the log and in the
    // document.
    if (method.IsEmpty() && !inErrors.empty())
        (void)inErrors.back()->GetString("method", method);
    LogWebMethodFailure(method, inErrors);
    WebSendErrorFromXml(inContext, WebErrorDocument(method, inErrors));
    return true;
}

void WebSendErrorFromXml(VDBLanguageContext* inContext, const std::string& inXML)
{
    IHTTPResponse* response = inContext != nullptr ? GetHTTPResponse(inContext) : nullptr;
    if (response == nullptr)
        return;
    // A copy, because the stylesheet reference is inserted into it below.
    std::string xml = inXML;
    IVirtualHost* host = response->GetVirtualHost();
    if (host != nullptr) {
        VWebServer* server = GetHostWebServer();
        VRefPtr<IHTTPServerProject> project = AdoptRef(server != nullptr ? server->RetainHTTPServerProject() : nullptr);
        const std::string webFolder = project ? project->GetSettings().GetWebFolderPath() : std::string();
        // The reference is added only when the stylesheet was found for the cache. Otherwise, as
        // without a virtual host, the client gets the plain XML.
        if (PushXSLFileInCache("web_error_to_html.xsl", host->GetCacheKey(), webFolder))
            AppendXSLReferenceInXMLString(xml, "web_error_to_html.xsl");
    }
    response->SetStatusCode(500);
    response->SetCacheable(false);
    response->SetHeader(HEADER_PRAGMA, "no-cache");
    response->SetContentType("application/xml", "UTF-8");
    response->SetCompression(true, -1, -1);
    // Taken after the reference was added, which changes the size, and before the string is moved
    // into the response.
    response->SetContentLength(xml.size());
    response->SetBody(std::move(xml));
}

}   // namespace ovak
