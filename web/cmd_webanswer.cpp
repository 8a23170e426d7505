// Web server commands that answer the request the calling process serves:
// send a text, a BLOB or a file, redirect, set headers, send raw HTTP data.
// Outside a web process they do nothing but set OK as each one says.
#include <algorithm>
#include <cstring>
#include <string>

#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/processes/VWebRequestState.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VTextConverter.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/ipc/VTask.h"
#include "platform/network/IHTTPServer.h"
#include "platform/network/VMIMETypeManager.h"
#include "platform/network/HTTPServerTools.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "web/V8ZTagsParser.h"
#include "web/VWebCommands.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"
#include "web/VWebSettings.h"

namespace ovak {

namespace {

std::string Lower(std::string inText)
{
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// The bare media type of a type text and the character set it names.
void SplitMimeTypeAndCharset(const std::string& inType, std::string& outType, CharSet& outSet)
{
    outType = inType;
    outSet = VTC_UNKNOWN;
    const std::string lower = Lower(inType);
    const size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return;
    outSet = WebCharSetOfContentType(inType);
    size_t cut = inType.find(';');
    outType = inType.substr(0, cut == std::string::npos ? at : cut);
    while (!outType.empty() && outType.back() == ' ')
        outType.pop_back();
}

}   // namespace

CharSet WebDefaultCharSet()
{
    VWebServer* server = GetHostWebServer();
    return server != nullptr ? CharSet(server->GetSettings().GetDefaultCharSet()) : VTC_UTF_8;
}

void WebSendResponse(IHTTPResponse* ioResponse, std::string inData, const VString& inType, CharSet inSet,
                     const VString* inText)
{
    if (ioResponse == nullptr)
        return;
    std::string type = inType.ToStdString();
    if (!type.empty() && type.rfind('.') == 0)
        type = VMIMETypeManager::Get().FindContentType(type);
    CharSet set = inSet;
    if (set == VTC_UNKNOWN) {
        // A type the method set before names the character set.
        const std::string preset = ioResponse->GetContentType();
        std::string bare;
        CharSet named = VTC_UNKNOWN;
        SplitMimeTypeAndCharset(preset.empty() ? type : preset, bare, named);
        if (preset.empty())
            type = bare;
        set = named;
    }
    if (VMIMETypeManager::Get().IsMimeTypeParsable(type)) {
        if (set == VTC_UNKNOWN && GetHostWebServer() != nullptr)
            set = WebDefaultCharSet();
        // The UTF-8 of the caller's text decodes to that text: it is not
        // decoded again, and a text without tags goes out as those bytes
        // (the encoding of the text decoded would give them back).
        const bool fromText = inText != nullptr && inSet == VTC_UTF_8 && set == VTC_UTF_8;
        const VString decoded = fromText ? VString() : WebDecodeText(inData, set);
        const VString& text = fromText ? *inText : decoded;
        V8ZTaskConcrete* process = GetCurrent8ZTask();
        VString output;
        bool parsed = false;
        bool unchanged = false;
        if (process != nullptr && process->GetLanguageContext() != nullptr) {
            if (V8ZTagsParser::LeavesUnchanged(text, false)) {
                // Most answers hold no tag: the parse would give the text
                // back, or fail on an error the process carries.
                const VDBLanguageContext_interpreted* interpreted =
                    VDBLanguageContext_interpreted::From(process->GetLanguageContext());
                parsed = interpreted != nullptr && interpreted->GetError() == 0;
                unchanged = parsed && fromText;
                if (parsed && !fromText)
                    output = text;
            } else {
                V8ZTagsParser parser(process->GetLanguageContext(), std::string(), false, process);
                parser.SetDollarSyntax(false);
                parsed = parser.Parse(text, output) == VE_OK;
            }
        }
        ioResponse->SetBody(parsed && !unchanged ? WebEncodeText(output, set) : std::move(inData));
    } else {
        ioResponse->SetBody(std::move(inData));
    }
    ioResponse->SetStatusCode(200);
    if (!ioResponse->IsHeaderSet(HEADER_EXPIRES))
        ioResponse->SetCacheable(false);
    if (!ioResponse->IsHeaderSet(HEADER_CONTENT_TYPE)) {
        const char* name = set != VTC_UNKNOWN ? VTextConverters::GetNameFromCharSet(set) : nullptr;
        ioResponse->SetContentType(type, set == VTC_UTF_8 ? "UTF-8" : (name != nullptr ? name : ""));
    }
    ioResponse->SetCompression(HTTPIsCompressibleType(type), -1, -1);
}

namespace {

// 677: a text, "text/html" by default, in the server's default character set.
void do_SendHTMLText(runtime8zLink* inLink)
{
    VString text, type;
    if (!GetStringParam(inLink, 1, text)) {
        SetCallOK(inLink, false);
        return;
    }
    if (GetStringOptParam(inLink, 2, type).Failed()) {
        SetCallOK(inLink, false);
        return;
    }
    if (type.IsEmpty())
        type = VString("text/html");
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (response != nullptr && GetHostWebServer() != nullptr) {
        const CharSet set = WebDefaultCharSet();
        WebSendResponse(response, WebEncodeText(text, set), type, set, &text);
    }
    SetCallOK(inLink, false);
}

// A BLOB from this size on, of a type no tag parse reads, is streamed.
constexpr size_t kStreamedBlobMin = size_t(8) << 20;
constexpr size_t kStreamedBlobPiece = size_t(1) << 20;

// Whether the answer of a BLOB of that type goes out as its bytes: no tag
// parse reads it (the type given, else the one the method set before).
bool WebBlobAnswerIsRaw(const IHTTPResponse& inResponse, const VString& inType)
{
    std::string type = inType.ToStdString();
    if (!type.empty() && type.rfind('.') == 0)
        type = VMIMETypeManager::Get().FindContentType(type);
    const std::string preset = inResponse.GetContentType();
    std::string bare;
    CharSet named = VTC_UNKNOWN;
    SplitMimeTypeAndCharset(preset.empty() ? type : preset, bare, named);
    return !VMIMETypeManager::Get().IsMimeTypeParsable(preset.empty() ? type : bare) &&
           !VMIMETypeManager::Get().IsMimeTypeParsable(type);
}

// 654: a BLOB with an optional type. A large one that goes out as its bytes
// is streamed from the variable's own memory as the connection takes it, so
// that the answer holds no copy of it; a small one, or one on a response
// that cannot stream, is copied into the answer's body once.
void do_SendHTMLBLOB(runtime8zLink* inLink)
{
    VString type;
    const bool isBlob = GetParamKind(inLink, 1) == CV_Blob;
    if (GetStringOptParam(inLink, 2, type).Failed()) {
        SetCallOK(inLink, false);
        return;
    }
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (!isBlob) {
        SetCallOK(inLink, false);
        return;
    }
    // The variable's own handle (null for an empty BLOB, or when it cannot
    // be read: then reported).
    const size_t errorsBefore = VErrorContext::Current().GetCount();
    VDataSource_blob_link blob(inLink, 1, true);
    char** handle = blob.GetTarget() != nullptr ? blob.GetBlobAndReport() : nullptr;
    const size_t size = handle != nullptr ? size_t(GetHandleSize(handle)) : 0;
    if (response == nullptr || (handle == nullptr && VErrorContext::Current().GetCount() > errorsBefore)) {
        SetCallOK(inLink, false);
        return;
    }
    const char* data = handle != nullptr ? *handle : nullptr;
    if (size >= kStreamedBlobMin && WebBlobAnswerIsRaw(*response, type)) {
        // The head as the whole answer would have it (status, type, no
        // cache); the body is streamed after it.
        WebSendResponse(response, std::string(), type, VTC_UNKNOWN);
        bool sent = response->SendData(data, std::min(size, kStreamedBlobPiece));
        if (sent || response->IsStreaming()) {
            for (size_t at = kStreamedBlobPiece; sent && at < size; at += kStreamedBlobPiece)
                sent = response->SendData(data + at, std::min(kStreamedBlobPiece, size - at));
            SetCallOK(inLink, false);
            return;
        }
    }
    WebSendResponse(response, size > 0 ? std::string(data, size) : std::string(), type, VTC_UNKNOWN);
    SetCallOK(inLink, false);
}

// 659: a redirect; with * the URL goes unchanged.
void do_SendHTTPRedirect(runtime8zLink* inLink)
{
    VString url;
    if (!GetStringParam(inLink, 1, url))
        return;
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (response == nullptr)
        return;
    std::string target = url.ToStdString();
    const bool raw = WebHasStarParameter(inLink, 2);
    if (!raw) {
        // Spaces and bytes outside printable ASCII are percent-encoded.
        std::string encoded;
        for (unsigned char c : target) {
            if (c <= 0x20 || c >= 0x7F) {
                static const char kHex[] = "0123456789ABCDEF";
                encoded += '%';
                encoded += kHex[c >> 4];
                encoded += kHex[c & 15];
            } else {
                encoded += char(c);
            }
        }
        target = encoded;
    }
    if (target.empty())
        return;
    // A URL can never carry a line end into the answer's headers.
    if (target.find_first_of("\r\n") != std::string::npos)
        return;
    response->SetStatusCode(302);
    response->SetHeader(HEADER_LOCATION, target);
    response->SetBody(std::string());
    response->CompleteRedirect(target, 302);
}

// The language error of a parameter value a command does not take.
constexpr int32_t kParameterValueRefused = 59;

// A header that a method's text would split is refused whole, with an
// error naming it: a line end taken from a request ($1 of an action URL, a
// form's value) would otherwise add header lines of the sender's choosing.
void RefuseHeader(runtime8zLink* inLink, const std::string& inName)
{
    std::string shown;
    for (char c : inName.substr(0, 64))
        shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    const VString detail(
        ("The HTTP header \"" + shown + "\" holds a line end or is not a valid header name: no header was set")
            .c_str());
    (void)ThrowErrorAndRelease(inLink != nullptr ? inLink->fBlock : nullptr,
                               new VError8Z_generic(kParameterValueRefused, VString(), detail));
}

// 660: one header line ("Name: value") or two text arrays (names, values).
// A name or value holding CR or LF (a line end of any form) refuses the
// whole call: nothing of it is set, and an error is raised. The one text
// form is one field: several fields go through the arrays.
void do_SetHTTPHeader(runtime8zLink* inLink)
{
    IHTTPResponse* response = GetCurrentHTTPResponse();
    std::vector<std::string> names, values;
    if (inLink->fParameterCount < 2) {
        VString block;
        if (!GetStringParam(inLink, 1, block))
            return;
        if (response == nullptr)
            return;
        const std::string text = block.ToStdString();
        if (text.empty())
            return;
        const size_t colon = text.find(':');
        if (HTTPHeaderHasLineBreak(text) || colon == std::string::npos || colon == 0) {
            RefuseHeader(inLink, text.substr(0, colon));
            return;
        }
        std::string value = text.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(value.begin());
        names.push_back(text.substr(0, colon));
        values.push_back(value);
    } else {
        std::vector<VString> nameTexts, valueTexts;
        if (!WebGetTextArray(inLink, 1, nameTexts) || !WebGetTextArray(inLink, 2, valueTexts))
            return;
        if (nameTexts.size() != valueTexts.size()) {
            WebRaiseLanguageError(inLink, 74);
            return;
        }
        if (response == nullptr)
            return;
        for (size_t i = 0; i < nameTexts.size(); ++i) {
            names.push_back(nameTexts[i].ToStdString());
            values.push_back(valueTexts[i].ToStdString());
        }
    }
    // Every pair is checked before the first is set: a refused call sets none.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || values[i].empty())
            continue;
        if (!HTTPIsSafeHeaderField(names[i], values[i])) {
            RefuseHeader(inLink, names[i]);
            return;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || values[i].empty())
            continue;
        if (Lower(names[i]) == "set-cookie")
            response->GetResponseHeaders().AddHeaderValue(names[i], values[i]);
        else
            response->SetHeaderByName(names[i], values[i]);
    }
}

}   // namespace

VError WebHTTPAwareSendData(IHTTPResponse* ioResponse, const std::string& inData, bool inStreaming)
{
    if (ioResponse == nullptr)
        return MakeHTTPError(500);
    std::string data = inData;
    if (ioResponse->IsStreaming()) {
        VTaskMgr::Yield();
    } else if (!data.empty()) {
        size_t headerStart = 0;
        if (data.size() > 8 && Lower(data.substr(0, 5)) == "http/") {
            size_t pos = 0;
            if (data.compare(0, 8, "HTTP/1.0") == 0 || data.compare(0, 8, "http/1.0") == 0) {
                ioResponse->SetHTTPVersion(10);
                pos = 8;
            } else if (data.compare(0, 8, "HTTP/1.1") == 0 || data.compare(0, 8, "http/1.1") == 0) {
                ioResponse->SetHTTPVersion(11);
                pos = 8;
            }
            while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t'))
                ++pos;
            if (pos + 3 < data.size() && std::isdigit(static_cast<unsigned char>(data[pos])) &&
                std::isdigit(static_cast<unsigned char>(data[pos + 1])) &&
                std::isdigit(static_cast<unsigned char>(data[pos + 2])))
                ioResponse->SetStatusCode(std::stoi(data.substr(pos, 3)));
            const size_t lineEnd = data.find("\r\n");
            headerStart = lineEnd != std::string::npos ? lineEnd + 2 : pos;
        }
        size_t bodyStart = headerStart;
        const size_t blank = data.find("\r\n\r\n", headerStart);
        if (blank != std::string::npos) {
            std::string block = data.substr(headerStart, blank - headerStart);
            std::vector<std::string> lines;
            for (size_t pos = 0; pos <= block.size();) {
                size_t end = block.find('\n', pos);
                std::string line = block.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(line);
                if (end == std::string::npos)
                    break;
                pos = end + 1;
            }
            const bool allHeaders = std::all_of(lines.begin(), lines.end(), [](const std::string& l) {
                const size_t colon = l.find(':');
                return colon != std::string::npos && colon > 0;
            });
            if (allHeaders) {
                for (const std::string& line : lines) {
                    const size_t colon = line.find(':');
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value.front() == ' ')
                        value.erase(value.begin());
                    const std::string name = line.substr(0, colon);
                    if (Lower(name) == "set-cookie")
                        ioResponse->GetResponseHeaders().AddHeaderValue(name, value);
                    else
                        ioResponse->SetHeaderByName(name, value);
                }
                bodyStart = blank + 4;
            }
        }
        data = data.substr(std::min(bodyStart, data.size()));
    }
    if (inStreaming)
        return ioResponse->SendData(data.data(), data.size()) ? VE_OK : MakeHTTPError(500);
    if (ioResponse->GetStatusCode() == 0)
        ioResponse->SetStatusCode(200);
    ioResponse->SetBody(ioResponse->GetBody() + data);
    return VE_OK;
}

namespace {

// 815: raw HTTP data, its status line and headers read into the answer.
void do_SendHTTPRawData(runtime8zLink* inLink)
{
    IHTTPResponse* response = GetCurrentHTTPResponse();
    std::string data;
    if (GetParamKind(inLink, 1) == CV_Blob) {
        VMemoryBuffer<> buffer;
        if (!GetBlobParam(inLink, 1, buffer)) {
            SetCallOK(inLink, false);
            return;
        }
        data.assign(static_cast<const char*>(buffer.GetDataPtr()), size_t(buffer.GetDataSize()));
    } else {
        VString text;
        if (!GetStringParam(inLink, 1, text)) {
            SetCallOK(inLink, false);
            return;
        }
        data = WebEncodeText(text, WebDefaultCharSet());
    }
    if (response == nullptr) {
        SetCallOK(inLink, false);
        return;
    }
    SetCallOK(inLink, WebHTTPAwareSendData(response, data, WebHasStarParameter(inLink, 2)) == VE_OK);
}

// 619: a file of the web folder (or an absolute path).
void do_SendHTMLFile(runtime8zLink* inLink)
{
    VString path;
    if (!GetStringParam(inLink, 1, path)) {
        SetCallOK(inLink, false);
        return;
    }
    IHTTPResponse* response = GetCurrentHTTPResponse();
    if (response == nullptr) {
        SetCallOK(inLink, false);
        return;
    }
    IVirtualHost* host = response->GetVirtualHost();
    if (host == nullptr) {
        response->ReplyWithStatus(404);
        SetCallOK(inLink, false);
        return;
    }
    std::string url = path.ToStdString();
    std::string file;
    VError result = MakeHTTPError(404);
    // Paths always name a file of the web folder: they are resolved, and
    // refused when they leave it, like any URL of the static handler.
    if (url.empty() || url.front() != '/')
        url.insert(url.begin(), '/');
    if (host->ResolveURLToFilePath(url, file) == VE_OK) {
        const std::string type = VMIMETypeManager::Get().FindContentTypeOfPath(file);
        response->SetContentType(type);
        result = response->SetBodyFromFile(file);
        // Pages of parsable types go out with their tags expanded.
        if (result == VE_OK && VMIMETypeManager::Get().IsMimeTypeParsable(type)) {
            V8ZTaskConcrete* process = GetCurrent8ZTask();
            result = CallV8ZTagsParser(process != nullptr ? process->GetLanguageContext() : nullptr, response, file,
                                       true, false);
        }
    }
    if (result == VE_OK)
        response->SetStatusCode(200);
    else
        response->ReplyWithStatus(result == MakeHTTPError(404) ? 404 : 500);
    SetCallOK(inLink, true);
}

// 816: the tags of a text or BLOB into a text or BLOB variable; further
// values are the page's $1, $2 and so on.
void do_ProcessHTMLTags(runtime8zLink* inLink)
{
    VString input;
    const bool blobIn = GetParamKind(inLink, 1) == CV_Blob;
    if (blobIn) {
        VMemoryBuffer<> buffer;
        if (!GetBlobParam(inLink, 1, buffer)) {
            SetCallOK(inLink, false);
            return;
        }
        (void)MacStringToVString(static_cast<const unsigned char*>(buffer.GetDataPtr()), int(buffer.GetDataSize()),
                                 input);
    } else {
        if (!GetStringParam(inLink, 1, input)) {
            SetCallOK(inLink, false);
            return;
        }
    }
    SetCallOK(inLink, false);
    if (input.IsEmpty())
        return;
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    VDBLanguageContext* context = inLink->GetLanguageContext();
    if (context == nullptr)
        return;
    V8ZTagsParser parser(context, std::string(), false, process);
    if (inLink->fParameterCount > 2) {
        std::vector<champvar_template<256>> cells(size_t(inLink->fParameterCount - 1));
        cells[0] = champvar_template<256>{};
        cells[0].fKind = CV_Undefined;
        for (int i = 3; i <= inLink->fParameterCount; ++i)
            GetParamCV(inLink, i, cells[size_t(i - 2)]);
        parser.SwapParameters(cells);
    }
    VString output;
    if (parser.Parse(input, output) != VE_OK)
        return;
    if (GetParamKind(inLink, 2) == CV_Blob) {
        const std::string bytes = WebEncodeText(output, VTC_MacOSAnsi);
        SetCallOK(inLink, SetBlobParam(inLink, 2, bytes.data(), int64_t(bytes.size())));
    } else {
        SetStringParam(inLink, 2, output);
        SetCallOK(inLink, true);
    }
}

}   // namespace

void web_InstallAnswerCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SendHtmlFile, &do_SendHTMLFile},         {kCmd_SendHtmlblob, &do_SendHTMLBLOB},
        {kCmd_SendHttpRedirect, &do_SendHTTPRedirect}, {kCmd_SetHttpHeader, &do_SetHTTPHeader},
        {kCmd_SendHtmlText, &do_SendHTMLText},         {kCmd_SendHttpRawData, &do_SendHTTPRawData},
        {kCmd_ProcessHtmlTags, &do_ProcessHTMLTags},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
