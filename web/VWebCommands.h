// The language's web server commands: their installation and the helpers
// the command files share (the answer of the calling process, the "*"
// parameter, text arrays, the server's default character set).
// Thread rule: the commands run in the language process that calls them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

struct runtime8zLink;
class IHTTPResponse;
class V8ZWebSessionManager;

// Registers the handlers in the command tables (before the language loads).
void web_Install();
void web_InstallAnswerCommands();
void web_InstallRequestCommands();
void web_InstallServerCommands();
void web_InstallSessionCommands();
void web_InstallWebAreaCommands();

bool WebHasStarParameter(runtime8zLink* inLink, int inNumber);
// The texts of a text array parameter (element 1 on); false, reported, for
// another kind.
bool WebGetTextArray(runtime8zLink* inLink, int inNumber, std::vector<VString>& outValues);
// Parameters n and n + 1 (text arrays) receive the pairs, emptied first
// when asked (they then become Unicode text arrays).
bool WebFillTextArrays(runtime8zLink* inLink, int inNames, const std::vector<std::pair<VString, VString>>& inPairs,
                       bool inEmptyFirst);
void WebRaiseLanguageError(runtime8zLink* inLink, int32_t inNumber);
// The host web server's default character set (UTF-8 without server).
CharSet WebDefaultCharSet();
// The host web server's session manager, or null.
V8ZWebSessionManager* WebGetSessionManager();

// Sets a body of bytes with its media type ("." and an extension gives the
// extension's type) and character set (VTC_UNKNOWN: the type's or the
// answer's), status 200, not cacheable, compression by type. inText, when
// given, is the text inData was encoded from in inSet.
void WebSendResponse(IHTTPResponse* ioResponse, std::string inData, const VString& inType, CharSet inSet,
                     const VString* inText = nullptr);
// Raw HTTP data: a leading status line and a header block go into the
// answer, the rest is its body (streamed with inStreaming).
[[nodiscard]] VError WebHTTPAwareSendData(IHTTPResponse* ioResponse, const std::string& inData, bool inStreaming);

}   // namespace ovak
