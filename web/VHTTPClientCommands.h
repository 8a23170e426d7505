// The language's HTTP client: each process keeps one client, its options
// and the credentials of its next requests in its language context; the
// commands turn language values into request bodies and headers, and the
// response's headers and body back into language values.
// Thread rule: a process uses only its own client; the helpers keep no state.
#pragma once

#include <string>

#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

class VHTTPClient;
struct runtime8zLink;

// The methods the commands know by name ("get" 0, "head" 1, "post" 2,
// "put" 3, "delete" 4, "trace" 5, "options" 6, ASCII case ignored); -1 for
// any other name.
int32_t GetHTTPMethod(const VString& inName);

// Splits a Content-Type value: the media type without its parameters
// (blanks trimmed) and, when asked for, its charset (VTC_UNKNOWN when none
// or unknown). True when parameters were cut off.
bool ExtractMimeTypeAndCharset(const VString& inContentType, VString& outMimeType, CharSet* outCharSet);

// The character set the bytes declare: a byte-order mark, an XML
// declaration's encoding, or an HTML meta charset near the start;
// VTC_UNKNOWN when they declare none.
CharSet GuessCharsetFromContent(const void* inBytes, size_t inLength);

// The process's client, its request and response cleared, made on first
// use; null without a language context.
VHTTPClient* GetLanguageContextHTTPClient(VDBLanguageContext* inContext);

// After a 401 answer, asks the user through the application's
// authentication dialog for the realm of the server's challenge and sends
// the request again once with what was typed (for that request only). 0
// and the first answer when nobody gave credentials, else the new send's
// result.
int HTTPResendWithAskedCredentials(VHTTPClient& ioClient, int inMethod, const std::string& inCustomMethod);

// The parameters of the authentication commands of the HTTP and SOAP
// clients: user; password; [method]; [*: the proxy's]. outMethod is 0 when
// not given. False when a text could not be read (the read raised its error).
bool HTTPReadAuthenticationParams(runtime8zLink* inLink, VString& outUser, VString& outPassword, int32_t& outMethod,
                                  bool& outProxy);

// Registers 1157–1161, 1306 and 1307.
void web_InstallHTTPClientCommands();

}   // namespace ovak
