// Web messages: the work a connection thread posts to a web process and
// waits for. Each message carries the request's response, runs in the web
// process's language context with that response installed (so that the
// language's web commands reach the request) and stores its error. Also
// the call of a web
// database method with its six text parameters, with the credential check
// that comes before the web authentication method.
// Thread rule: built on a connection thread, executed in the web process;
// the connection thread does not touch the response while it waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "platform/ipc/VMessage.h"

class VDBLanguageContext;

namespace ovak {

class IHTTPResponse;
class V8ZDatabase;
class VSecurityToken;

// Database methods of the web server.
constexpr int16_t kDatabaseMethod_OnWebConnection = 6;
constexpr int16_t kDatabaseMethod_OnWebAuthentication = 8;

class VWebMessage : public VMessage {
public:
    explicit VWebMessage(IHTTPResponse* inResponse) : fResponse(inResponse) {}
    [[nodiscard]] VError GetError() const { return fError; }
    IHTTPResponse* GetResponse() const { return fResponse; }
    // Run in the web process once the message has run without error, while
    // its sender still waits (the answer may leave from there).
    void SetBeforeAnswer(std::function<void()> inStep) { fBeforeAnswer = std::move(inStep); }

    // Runs the project method "compiler_web" when it exists.
    static void _CallCompilerWeb(VDBLanguageContext* inContext);
    // The credential check (for the web authentication method) and the call
    // of database method inNumber with its six parameters.
    [[nodiscard]] static VError _Call8ZDBMethod(IHTTPResponse* inResponse, VDBLanguageContext* inContext,
                                                int16_t inNumber);
    // When the web settings ask for it, copies the request's form fields
    // into the process variables they name (see WebFormVariableName).
    static void _SetFormVariables(IHTTPResponse* inResponse, VDBLanguageContext* inContext);

protected:
    // The calling process's language context, or null.
    static VDBLanguageContext* _CurrentContext();
    void DoBeforeAnswer() override
    {
        if (fError == VE_OK && fBeforeAnswer)
            fBeforeAnswer();
    }

    IHTTPResponse* fResponse;   // valid while the sender waits
    VError fError = VE_OK;

private:
    std::function<void()> fBeforeAnswer;
};

// Runs a project method allowed for the web with the parameter as $1.
class VWebMessage_Call8ZMethod : public VWebMessage {
public:
    VWebMessage_Call8ZMethod(IHTTPResponse* inResponse, const VString& inMethod, const VString& inParameter,
                             V8ZDatabase* inDatabase)
        : VWebMessage(inResponse), fMethod(inMethod), fParameter(inParameter), fDatabase(inDatabase)
    {}

protected:
    void DoExecute() override;

private:
    VString fMethod;
    VString fParameter;
    V8ZDatabase* fDatabase;
};

// The web authentication method, then the web connection method.
class VWebMessage_Call8ZCGI : public VWebMessage {
public:
    explicit VWebMessage_Call8ZCGI(IHTTPResponse* inResponse) : VWebMessage(inResponse) {}

protected:
    void DoExecute() override;
};

// One web database method.
class VWebMessage_Call8ZDBMethod : public VWebMessage {
public:
    VWebMessage_Call8ZDBMethod(IHTTPResponse* inResponse, int16_t inNumber) : VWebMessage(inResponse), fNumber(inNumber)
    {}

protected:
    void DoExecute() override;

private:
    int16_t fNumber;
};

// The web authentication method, then the tags of the answer's page.
class VWebMessage_Call8ZTagsParser : public VWebMessage {
public:
    explicit VWebMessage_Call8ZTagsParser(IHTTPResponse* inResponse) : VWebMessage(inResponse) {}

protected:
    void DoExecute() override;
};

// Text taken from a request loses a leading U+0001, the raw-text marker of
// the tags parser, so that request data can never pass as raw text.
VString WebStripRawMarker(const VString& inText);
// The process variable a form field names: a variable name, with an
// optional element index in braces ("vName", "arrNames{3}"). Anything else
// (a formula, a table field, an interprocess or local variable) gives false,
// so that nothing a client sends as a field name can run.
bool WebFormVariableName(const VString& inFieldName, VString& outName, int32_t& outIndex);
// The text of bytes in a character set (UTF-8 when the set is unknown).
VString WebDecodeText(const std::string& inBytes, CharSet inSet);
// The bytes of a text in a character set (UTF-8 when the set is unknown or
// cannot encode it).
std::string WebEncodeText(const VString& inText, CharSet inSet);
// The charset parameter of a content type, VTC_UNKNOWN when none.
CharSet WebCharSetOfContentType(const std::string& inContentType);

// The error document of a method's errors (oldest first): "error" with
// "method", "line", "contents" (the newest error), "description" (the time
// in brackets) and "error_stack" with one "frame" per error.
std::string WebErrorDocument(const VString& inMethod, const std::vector<VRefPtr<VErrorBase>>& inErrors);
// Sends an error document as the answer of the context's request: status
// 500, not cached, with the error style sheet when the page cache takes it.
// Nothing without a request.
void WebSendErrorFromXml(VDBLanguageContext* inContext, const std::string& inXML);
// The error document of the errors of a failed run (the method named by
// inLocation, else by the newest error) sent as the answer of the
// context's request. False, with nothing sent, without a request.
bool WebSendErrorsOfRun(VDBLanguageContext* inContext, const VString& inLocation,
                        const std::vector<VRefPtr<VErrorBase>>& inErrors);

}   // namespace ovak
