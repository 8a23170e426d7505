// The request handler of the system's own URLs: the test, blank and
// statistics pages are answered here; method actions, CGI calls,
// synchronisation, SQL authentication and semi-dynamic pages go to a web
// process through the web session manager. Beside it, the error
// processing handler gives the database's web connection method a chance
// at URLs the server could not serve.
// Thread rule: called on the HTTP server's request threads, several at
// once; no per-request state is kept.
#pragma once

#include <atomic>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/network/IHTTPServer.h"

namespace ovak {

class VWebMessage;
class VWebServer;

extern const VString STRING_8ZACTION;
extern const VString STRING_8ZCGI;
extern const VString STRING_8ZSQLAUTH;
extern const VString STRING_8ZSYNC;
extern const VString STRING_8ZWEBTEST;
extern const VString STRING_8ZBLANK;
extern const VString STRING_8ZSTATS;
extern const VString STRING_8ZHTMLSTATS;
extern const VString STRING_8ZCACHECLEAR;
extern const VString STRING_SEMIDYNAMIC_PAGE_EXTENSION;
extern const VString PATTERN_CASE_INSENSITIVE;
extern const VString PATTERN_STARTS_WITH;
extern const VString PATTERN_SHTML;
extern const char* const STRING_BLANK_HTML_FILE;

class V8ZURLHTTPRequestHandler : public VObject, public IHTTPRequestHandler {
public:
    explicit V8ZURLHTTPRequestHandler(VWebServer* inServer);
    ~V8ZURLHTTPRequestHandler() override;

    [[nodiscard]] VError GetPatterns(std::vector<VString>* outPatterns) const override;
    [[nodiscard]] VError HandleRequest(IHTTPResponse* ioResponse) override;
    bool GetEnable() const override { return fEnabled; }
    void SetEnable(bool inEnable) override { fEnabled = inEnable; }
    bool GetExecuteLanguage() const override { return true; }

    [[nodiscard]] VError Handle8ZACTION(IHTTPResponse* ioResponse);
    [[nodiscard]] VError Handle8ZWEBTEST(IHTTPResponse* ioResponse);
    [[nodiscard]] VError Handle8ZBLANK(IHTTPResponse* ioResponse);
    [[nodiscard]] VError Handle8ZSYNC(IHTTPResponse* ioResponse);
    [[nodiscard]] VError Handle8ZSQLAUTH(IHTTPResponse* ioResponse);
    [[nodiscard]] VError Handle8ZSTATS(IHTTPResponse* ioResponse, bool inClearCache, bool inHTML);
    [[nodiscard]] VError Handle8ZCGI(IHTTPResponse* ioResponse);
    // The system's style sheets ("/8z/…") and the pictures of tag pages
    // ("/8ZImg/…") that the page cache holds.
    [[nodiscard]] VError HandleCachedSystemFile(IHTTPResponse* ioResponse);
    [[nodiscard]] VError HandleSemiDynamicPage(IHTTPResponse* ioResponse);

    // What an action URL's answer becomes once its method has run.
    static void SettleActionAnswer(IHTTPResponse* ioResponse);
    // The method name and parameter of an action URL path and query.
    static void SplitActionURL(const std::string& inPath, const std::string& inQuery, std::string& outMethod,
                               std::string& outParameter);
    static VString _BeautifyIPString(const VString& inAddress);

    static std::atomic<bool> s8ZSYNCAllowed;

private:
    [[nodiscard]] VError _Call8ZMethod(IHTTPResponse* ioResponse, const std::string& inMethod,
                                       const std::string& inParameter);
    [[nodiscard]] VError _SendToSession(IHTTPResponse* ioResponse, VWebMessage* inMessage);

    std::atomic<bool> fEnabled{true};
    IHTTPServerComponent* fComponent;
    VWebServer* fServer;
};

class V8ZErrorProcessingHandler : public VObject, public IErrorProcessingHandler {
public:
    explicit V8ZErrorProcessingHandler(VWebServer* inServer) : fServer(inServer) {}
    [[nodiscard]] VError ProcessError(VError inError, IHTTPRequestHandler* inHandler,
                                      IHTTPResponse* ioResponse) override;

private:
    VWebServer* fServer;
};

}   // namespace ovak
