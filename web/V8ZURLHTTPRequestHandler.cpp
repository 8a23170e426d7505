/*
 * Answers the web server's own URLs and the semi-dynamic pages. GetPatterns gives the server the
 * URL patterns, and HandleRequest then picks one handler per request by comparing the lower-cased
 * URL with the constants below. Simple answers (test, blank, statistics, cached files) are built
 * on the calling thread, while work that runs the database's language is wrapped in a message and
 * sent to a session, or to a pooled web process for the cooperative actions. Whatever is retained
 * from the session manager must be released after the send, also when the send failed.
 * V8ZErrorProcessingHandler comes in after a failed request and lets a database method answer in
 * place of some HTTP errors.
 */
#include "web/detail/V8ZURLHTTPRequestHandler.h"

#include <cctype>

#include "database/V8ZDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VTimeFormats.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "web/V8ZTagsParser.h"
#include "web/V8ZWebSessionManager.h"
#include "web/detail/VSQLSync.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

// HandleRequest compares these URL constants with a lower-cased URL, so they must stay in small
// letters. Those ending in a slash are tested as prefixes, the others as whole URLs.
const VString STRING_8ZACTION("/8zaction/");
const VString STRING_8ZCGI("/8zcgi/");
const VString STRING_8ZSQLAUTH("/8zsqlauth/");
const VString STRING_8ZSYNC("/8zsync/");
const VString STRING_8ZWEBTEST("/8zwebtest");
const VString STRING_8ZBLANK("/8zblank");
const VString STRING_8ZSTATS("/8zstats");
const VString STRING_8ZHTMLSTATS("/8zhtmlstats");
const VString STRING_8ZCACHECLEAR("/8zcacheclear");
const VString STRING_SEMIDYNAMIC_PAGE_EXTENSION(".shtm");
const VString PATTERN_CASE_INSENSITIVE("(?i)");
const VString PATTERN_STARTS_WITH("^");
const VString PATTERN_SHTML("(?i).*.shtm(|l)$");
const char* const STRING_STATS_STYLE_SHEET = "web_stats_to_html.xsl";
const char* const STRING_BLANK_HTML_FILE = "<html><head><title></title></head><body></body></html>";

// Off until some code sets it; atomic because requests read it on their own threads while another
// thread may change it. While it is off, HandleRequest passes over the synchronization branch and
// goes on to the later tests.
std::atomic<bool> V8ZURLHTTPRequestHandler::s8ZSYNCAllowed{false};

namespace {

constexpr VError kToolboxError3 = MakeError(kCOMPONENT_TOOLBOX, 3);

std::string Lower(std::string inText)
{
    // The cast to unsigned char is needed: tolower is undefined for negative values, which bytes
    // from 128 up would give where char is signed.
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

bool StartsWith(const std::string& inLowerURL, const VString& inConstant)
{
    // A find from the end limited to position 0 tests the start only, without searching the rest
    // of the URL.
    return inLowerURL.rfind(inConstant.ToStdString(), 0) == 0;
}

bool Equals(const std::string& inLowerURL, const VString& inConstant) { return inLowerURL == inConstant.ToStdString(); }

// Whether the calling web process has other messages in line.
bool MoreRequestsInLine()
{
    // A caller that is no task, or a task without a queue, counts as having nothing in line, so
    // _Call8ZMethod then sends its answer at once.
    const VTask* task = VTask::GetCurrent();
    const VMessageQueue* queue = task != nullptr ? task->GetMessageQueue() : nullptr;
    return queue != nullptr && queue->IsAnyMessagePending();
}

void NoCacheAnswer(IHTTPResponse* ioResponse, std::string inBody, const char* inType)
{
    ioResponse->SetStatusCode(200);
    ioResponse->SetBody(std::move(inBody));
    ioResponse->SetCacheable(false);
    ioResponse->SetHeader(HEADER_PRAGMA, "no-cache");
    ioResponse->SetHeaderByName("Cache-Control", "no-cache");
    ioResponse->SetContentType(inType, "UTF-8");
}

}  // namespace

// A null server is accepted here: the component is then null too, and HandleRequest refuses each
// request with an error. The handlers it calls rely on that test and use fComponent without one of
// their own.
V8ZURLHTTPRequestHandler::V8ZURLHTTPRequestHandler(VWebServer* inServer)
    : fComponent(inServer != nullptr ? inServer->GetHTTPServerComponent() : nullptr), fServer(inServer)
{
}

V8ZURLHTTPRequestHandler::~V8ZURLHTTPRequestHandler() { fComponent = nullptr; }

VError V8ZURLHTTPRequestHandler::GetPatterns(std::vector<VString>* outPatterns) const
{
    if (outPatterns == nullptr)
        return MakeHTTPError(1004);
    // Emptied first, so that a second call with the same list doesn't double the patterns.
    outPatterns->clear();
    bool preemptive = fServer != nullptr && fServer->GetSettings().GetUsePreemptive8ZProcesses();
    std::string first = PATTERN_CASE_INSENSITIVE.ToStdString() + PATTERN_STARTS_WITH.ToStdString() +
                        "/8z(webtest|blank|stats|htmlstats|cacheclear)$";
    // With preemptive processes the synchronization and SQL authentication URLs are left out, in
    // line with SendCooperativeAction, which answers 404 in that mode. Otherwise the pattern reads
    // "(?i)^/8z(action|sync|sqlauth|cgi|script)/.*".
    std::string second = PATTERN_CASE_INSENSITIVE.ToStdString() + PATTERN_STARTS_WITH.ToStdString() + "/8z(action" +
                         (preemptive ? "" : "|sync|sqlauth") + "|cgi|script" + ")/.*";
    outPatterns->push_back(VString(first.c_str()));
    outPatterns->push_back(VString(second.c_str()));
    outPatterns->push_back(PATTERN_SHTML);
    // The system's style sheets and the pictures of tag pages, from the cache.
    outPatterns->push_back(VString("(?i)^/8z(img)?/.*"));
    return VE_OK;
}

VError V8ZURLHTTPRequestHandler::HandleRequest(IHTTPResponse* ioResponse)
{
    if (ioResponse == nullptr || fComponent == nullptr)
        return vThrowError(kToolboxError3);
    std::string url = ioResponse->GetRequest().GetURL();
    // A folder URL is judged by its index page: with "index.shtml" as that page, "/docs/" becomes
    // "/docs/index.shtml" and goes to HandleSemiDynamicPage. Only this local copy changes; the
    // handlers read the URL from the request again.
    if (!url.empty() && url.back() == '/' && fServer != nullptr)
        url += fServer->GetSettings().GetIndexPageName().ToStdString();
    std::string lower = Lower(url);
    if (StartsWith(lower, STRING_8ZACTION))
        return Handle8ZACTION(ioResponse);
    if (Equals(lower, STRING_8ZWEBTEST))
        return Handle8ZWEBTEST(ioResponse);
    if (Equals(lower, STRING_8ZBLANK))
        return Handle8ZBLANK(ioResponse);
    if (StartsWith(lower, STRING_8ZSYNC) && s8ZSYNCAllowed)
        return Handle8ZSYNC(ioResponse);
    if (StartsWith(lower, STRING_8ZSQLAUTH))
        return Handle8ZSQLAUTH(ioResponse);
    // One handler serves three URLs, told apart by the two flags: clear the cache first, and add
    // the style sheet. Plain statistics have both false.
    if (Equals(lower, STRING_8ZSTATS) || Equals(lower, STRING_8ZHTMLSTATS) || Equals(lower, STRING_8ZCACHECLEAR))
        return Handle8ZSTATS(ioResponse, Equals(lower, STRING_8ZCACHECLEAR), Equals(lower, STRING_8ZHTMLSTATS));
    if (StartsWith(lower, STRING_8ZCGI))
        return Handle8ZCGI(ioResponse);
    if (lower.rfind("/8z/", 0) == 0 || lower.rfind("/8zimg/", 0) == 0)
        return HandleCachedSystemFile(ioResponse);
    // Tested last, so a system URL that merely contains the extension, such as "/8zaction/a.shtm",
    // still goes to its own handler.
    if (lower.find(STRING_SEMIDYNAMIC_PAGE_EXTENSION.ToStdString()) != std::string::npos)
        return HandleSemiDynamicPage(ioResponse);
    return MakeHTTPError(404);
}

// The parameter keeps its leading slash and takes the query with its question mark:
// "/8zaction/Foo/bar" with the query "x=1" gives "Foo" and "/bar?x=1". Without a second slash,
// "/8zaction/Foo" with the same query gives "Foo" and "?x=1". The case of the name is kept, as the
// path comes from the request and not from the lower-cased copy.
void V8ZURLHTTPRequestHandler::SplitActionURL(const std::string& inPath, const std::string& inQuery,
                                              std::string& outMethod, std::string& outParameter)
{
    std::string rest = inPath.size() > 10 ? inPath.substr(10) : std::string();   // after "/8zaction/"
    size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        outMethod = rest;
        outParameter.clear();
    } else {
        outMethod = rest.substr(0, slash);
        outParameter = rest.substr(slash);
    }
    if (!inQuery.empty())
        outParameter += "?" + inQuery;
}

VError V8ZURLHTTPRequestHandler::Handle8ZACTION(IHTTPResponse* ioResponse)
{
    std::string method, parameter;
    SplitActionURL(ioResponse->GetRequest().GetURLPath(), ioResponse->GetRequest().GetURLQuery(), method, parameter);
    VError err = _Call8ZMethod(ioResponse, method, parameter);
    // Runs whatever the call returned, since the answer may not have been settled in the web
    // process.
    SettleActionAnswer(ioResponse);
    return err;
}

// Redirects (300 to 399) are left as they are. Other answers are marked dynamic, and are not
// cacheable unless an Expires header was set, by which a method can keep its answer cacheable. It
// sets fixed values only, so running it twice on one response changes nothing more.
void V8ZURLHTTPRequestHandler::SettleActionAnswer(IHTTPResponse* ioResponse)
{
    int status = ioResponse->GetStatusCode();
    if (status < 300 || status > 399) {
        ioResponse->SetStaticResponse(false);
        if (!ioResponse->IsHeaderSet(HEADER_EXPIRES))
            ioResponse->SetCacheable(false);
    }
}

VError V8ZURLHTTPRequestHandler::_Call8ZMethod(IHTTPResponse* ioResponse, const std::string& inMethod,
                                               const std::string& inParameter)
{
    // Refused before a session is taken: "/8zaction/" alone gives an empty name and so a 404.
    if (inMethod.empty() || inMethod.find('@') != std::string::npos)
        return MakeHTTPError(404);
    VString method, parameter;
    method.FromStdString(inMethod);
    parameter.FromStdString(inParameter);
    V8ZDatabase* db = fServer != nullptr ? fServer->GetDatabase() : nullptr;
    // The callback set on this message holds plain pointers to the handler and the response, so
    // both must outlive the message's run.
    auto message = AdoptRef(new VWebMessage_Call8ZMethod(ioResponse, method, parameter, db));
    // A complete answer may leave from the web process at once, settled as
    // Handle8ZACTION settles it; the connection's thread settles it again
    // to the same. With more requests in line the process leaves the send
    // to the connection's thread, which it wakes: the send (the loopback's
    // whole delivery, more than half of a short method's time in the
    // process) then runs beside the next request instead of before it, on
    // the one thread that serves the session's requests one by one. The
    // last answer of a line leaves from here and wakes nobody.
    message->SetBeforeAnswer([this, ioResponse] {
        // Returning without sending leaves the answer to the connection's thread; a server that is
        // stopping takes this way too.
        if (fServer == nullptr || !fServer->IsRunning() || MoreRequestsInLine())
            return;
        SettleActionAnswer(ioResponse);
        (void)ioResponse->AnswerNow();
    });
    return _SendToSession(ioResponse, message.Get());
}

// Runs a message in the request's session. Without a session manager, or without a session and a
// reason for it, the answer is 503; otherwise the error of RetainSession or of the send is
// returned.
VError V8ZURLHTTPRequestHandler::_SendToSession(IHTTPResponse* ioResponse, VWebMessage* inMessage)
{
    V8ZWebSessionManager* manager = fServer != nullptr ? fServer->GetSessionManager() : nullptr;
    if (manager == nullptr)
        return MakeHTTPError(503);
    VError err = VE_OK;
    V8ZWebSession* session = manager->RetainSession(ioResponse, err);
    if (session == nullptr)
        return err != VE_OK ? err : MakeHTTPError(503);
    // The credentials are parsed here, on the connection's thread, rather
    // than by the session's process, which serves its requests one by one.
    (void)ioResponse->GetRequest().GetAuthenticationInfo();
    // A new session's first answer leaves from the connection's thread:
    // sent from the session's new process at once, the requests of clients
    // that send no session cookie (a new session each time) took about a
    // quarter longer (32 against 25 microseconds each).
    if (session->GetRequestCount() == 0)
        inMessage->SetBeforeAnswer({});
    // The callback must be settled before this line, as the session's process may run the message
    // from here on. The error is kept aside so that the session is released on failure too.
    err = session->DoSendMessage(inMessage);
    manager->ReleaseSession(session, ioResponse);
    return err;
}

VError V8ZURLHTTPRequestHandler::Handle8ZWEBTEST(IHTTPResponse* ioResponse)
{
    std::string body = "Date: " + fComponent->FormatHTTPDate(VTime::Now());
    body += "\nServer: " + fComponent->GetServerSignature();
    if (fServer != nullptr && !fServer->GetBuildNumber().IsEmpty())
        body += " (Build " + fServer->GetBuildNumber().ToStdString() + ")";
    VString peer;
    peer.FromStdString(ioResponse->GetRequest().GetPeerIP());
    body += "\nUser-Agent: " + ioResponse->GetRequest().GetHeaders().GetHeaderValue("User-Agent") + " @ " +
            _BeautifyIPString(peer).ToStdString();
    NoCacheAnswer(ioResponse, std::move(body), "text/plain");
    return VE_OK;
}

VError V8ZURLHTTPRequestHandler::Handle8ZBLANK(IHTTPResponse* ioResponse)
{
    NoCacheAnswer(ioResponse, STRING_BLANK_HTML_FILE, "text/html");
    return VE_OK;
}

namespace {

// A synchronization or SQL authentication request, in a pooled web process.
VError SendCooperativeAction(VWebServer* inServer, IHTTPResponse* ioResponse, int32_t inType)
{
    // A missing server or database is an internal error, while preemptive mode is answered as if
    // the URL did not exist.
    if (inServer == nullptr || inServer->GetDatabase() == nullptr)
        return vThrowError(kToolboxError3);
    if (inServer->GetSettings().GetUsePreemptive8ZProcesses())
        return MakeHTTPError(404);
    V8ZWebSessionManager* manager = inServer->GetSessionManager();
    VWebProcessInfos infos;
    infos.fTimeOut = 0;
    (void)infos.fRequestUUID.FromHexString(VString(ioResponse->GetRequest().GetUUID().c_str()));
    V8ZWebProcess* process = manager != nullptr ? manager->RetainWebProcess(infos) : nullptr;
    if (process == nullptr)
        return MakeHTTPError(503);
    auto message = AdoptRef(new VWebMessage_CallCooperativeAction(ioResponse, inType));
    VError err = process->DoSendMessage(message.Get());
    // The action's own error counts only when the message was delivered; a failed send keeps its
    // own error.
    if (err == VE_OK)
        err = message->GetError();
    // No test of the manager is needed, as a process can only have come from one.
    manager->ReleaseWebProcess(process);
    return err;
}

}   // namespace

VError V8ZURLHTTPRequestHandler::Handle8ZSYNC(IHTTPResponse* ioResponse)
{
    return SendCooperativeAction(fServer, ioResponse, VWebMessage_CallCooperativeAction::kSynchronization);
}

VError V8ZURLHTTPRequestHandler::Handle8ZSQLAUTH(IHTTPResponse* ioResponse)
{
    return SendCooperativeAction(fServer, ioResponse, VWebMessage_CallCooperativeAction::kSQLAuthentication);
}

VError V8ZURLHTTPRequestHandler::Handle8ZSTATS(IHTTPResponse* ioResponse, bool inClearCache, bool inHTML)
{
    IHTTPCacheManager* cache = fComponent->GetCacheManager();
    if (cache == nullptr)
        return MakeHTTPError(500);
    // Cleared before the statistics are read, so the answer already shows the emptied cache.
    if (inClearCache)
        cache->Clear();
    std::string xml = cache->GetStatistics(inHTML ? "text/html" : "");
    IVirtualHost* host = ioResponse->GetVirtualHost();
    if (inHTML && host != nullptr) {
        // AdoptRef takes over the retained reference and gives it back at the end of the block.
        // Without a project the web folder is empty.
        VRefPtr<IHTTPServerProject> project =
            AdoptRef(fServer != nullptr ? fServer->RetainHTTPServerProject() : nullptr);
        const std::string webFolder = project ? project->GetSettings().GetWebFolderPath() : std::string();
        // The reference is added only once the sheet is in the cache, because
        // HandleCachedSystemFile serves "/8z/" URLs from there alone. If that fails, the answer is
        // the statistics as XML without a style sheet.
        if (PushXSLFileInCache(STRING_STATS_STYLE_SHEET, host->GetCacheKey(), webFolder))
            AppendXSLReferenceInXMLString(xml, STRING_STATS_STYLE_SHEET);
    }
    NoCacheAnswer(ioResponse, std::move(xml), "application/xml");
    ioResponse->SetCompression(true, -1, -1);
    return VE_OK;
}

VError V8ZURLHTTPRequestHandler::Handle8ZCGI(IHTTPResponse* ioResponse)
{
    V8ZDatabase* db = fServer != nullptr ? fServer->GetDatabase() : nullptr;
    // At least one of the database methods 8 and 6 must be defined; otherwise the request ends
    // here without taking a session. ProcessError makes the same test.
    if (db == nullptr || (!WebIsDatabaseMethodDefined(db, 8) && !WebIsDatabaseMethodDefined(db, 6)))
        return MakeHTTPError(404);
    auto message = AdoptRef(new VWebMessage_Call8ZCGI(ioResponse));
    VError err = _SendToSession(ioResponse, message.Get());
    int status = ioResponse->GetStatusCode();
    if (status < 300 || status > 399) {
        ioResponse->SetStaticResponse(false);
        if (!ioResponse->IsHeaderSet(HEADER_EXPIRES))
            ioResponse->SetCacheable(false);
    }
    return err;
}

VError V8ZURLHTTPRequestHandler::HandleSemiDynamicPage(IHTTPResponse* ioResponse)
{
    IVirtualHost* host = ioResponse->GetVirtualHost();
    IHTTPRequestHandler* staticHandler =
        host != nullptr && host->GetProject() != nullptr ? host->GetProject()->GetDefaultRequestHandler() : nullptr;
    if (staticHandler == nullptr)
        return vThrowError(MakeHTTPError(500), VString("No Default Request Handler"));
    // Two steps share one response: the default handler first fills it with the page, then the
    // message has the tags of that page expanded in the session. The order matters, as the second
    // step works on what the first one left.
    VError err = staticHandler->HandleRequest(ioResponse);
    // The expanded page can differ at each request, so it is marked dynamic and dated now,
    // replacing the date the default handler may have set. An Expires header already there is
    // kept. This comes before the error test, so failed answers are marked too.
    ioResponse->SetStaticResponse(false);
    std::string now = FormatRFC822(VTime::Now());
    if (!ioResponse->IsHeaderSet(HEADER_EXPIRES))
        ioResponse->SetHeader(HEADER_EXPIRES, now);
    ioResponse->SetHeader(HEADER_LAST_MODIFIED, now);
    if (err != VE_OK)
        return err;
    auto message = AdoptRef(new VWebMessage_Call8ZTagsParser(ioResponse));
    return _SendToSession(ioResponse, message.Get());
}

VError V8ZURLHTTPRequestHandler::HandleCachedSystemFile(IHTTPResponse* ioResponse)
{
    IHTTPCacheManager* cache = fComponent->GetCacheManager();
    IVirtualHost* host = ioResponse->GetVirtualHost();
    if (cache == nullptr || host == nullptr)
        return MakeHTTPError(404);
    std::string data, type;
    // The key joins the virtual host's cache key with the path, so each host sees its own entries.
    // Nothing is read from disk here: what was not put in the cache before is a 404.
    if (!cache->GetData(WebCacheEntryKey(host->GetCacheKey(), ioResponse->GetRequest().GetURLPath()), data, type))
        return MakeHTTPError(404);
    ioResponse->SetStatusCode(200);
    ioResponse->SetBody(std::move(data));
    ioResponse->SetContentType(type.empty() ? "application/octet-stream" : type);
    return VE_OK;
}

VString V8ZURLHTTPRequestHandler::_BeautifyIPString(const VString& inAddress)
{
    std::string text = inAddress.ToStdString();
    // An IPv4 address mapped into IPv6 loses its seven-character prefix: "::ffff:a.b.c.d" becomes
    // "a.b.c.d". The test for a dot leaves the form written in hexadecimal groups as it is.
    if (text.rfind("::ffff:", 0) == 0 && text.find('.') != std::string::npos)
        return VString(text.substr(7).c_str());
    return inAddress;
}

// Gives the database's method a chance to answer a 404, 405 or 501; other errors, and databases
// without such a method, get their error back unchanged. VE_OK as the result means that the
// response now holds the answer.
VError V8ZErrorProcessingHandler::ProcessError(VError inError, IHTTPRequestHandler*, IHTTPResponse* ioResponse)
{
    if (inError != MakeHTTPError(404) && inError != MakeHTTPError(405) && inError != MakeHTTPError(501))
        return inError;
    V8ZDatabase* db = fServer != nullptr ? fServer->GetDatabase() : nullptr;
    if (db == nullptr || (!WebIsDatabaseMethodDefined(db, 8) && !WebIsDatabaseMethodDefined(db, 6)))
        return inError;
    V8ZWebSessionManager* manager = fServer->GetSessionManager();
    if (manager == nullptr)
        return inError;
    VError err = VE_OK;
    V8ZWebSession* session = manager->RetainSession(ioResponse, err);
    // Drops the headers left by the refused request. It must happen before the message is sent, or
    // a Content-Type set by the method would be lost.
    if (inError == MakeHTTPError(405)) {
        ioResponse->GetResponseHeaders().RemoveHeader("Content-Type");
        ioResponse->GetResponseHeaders().RemoveHeader("Allow");
    }
    if (session == nullptr)
        return err;
    auto message = AdoptRef(new VWebMessage_Call8ZCGI(ioResponse));
    err = session->DoSendMessage(message.Get());
    const int status = ioResponse->GetStatusCode();
    VError result = VE_OK;
    if (err != VE_OK) {
        // A status of 0 means that none was set. An HTTP error gives its own number, so a 503
        // stays 503, and any other error becomes 500.
        if (status == 0)
            ioResponse->SetStatusCode(IsHTTPError(err) ? int(ErrorNumber(err)) : 500);
        result = err;
    } else if (status >= 300 && status <= 399) {
        // A redirect is handed back as an error code, so 302 returns MakeHTTPError(302) although
        // the method ran well.
        result = MakeHTTPError(uint32_t(status));
    } else if (status == 0) {
        // The method ran but set no status. After a 405, or with a body written, that counts as
        // success and gives 200; an empty body after a 404 or 501 keeps that number as the status,
        // with VE_OK still returned. A status the method set itself, such as 201, is not touched.
        if (inError == MakeHTTPError(405) || !ioResponse->GetBody().empty())
            ioResponse->SetStatusCode(200);
        else
            ioResponse->SetStatusCode(int(ErrorNumber(inError)));
    }
    manager->ReleaseSession(session, ioResponse);
    return result;
}

}  // namespace ovak
