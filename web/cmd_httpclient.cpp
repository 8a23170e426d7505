// The HTTP client commands: a GET, a request of any method with a body of
// text, picture, BLOB, object or collection, the options of the process's
// client, the credentials of its next requests, and the certificates
// folder of the host's web server. The response's headers go into two text
// arrays, its body into a variable of a fitting kind.
#include <cstring>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VAuthInfos.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTextConverter.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VHTTPClient.h"
#include "platform/network/VMIMETypeManager.h"
#include "values/ChampVar.h"
#include "values/JSONMapping.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"
#include "web/VHTTPClientCommands.h"
#include "web/VWebCommands.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

// Raised for a parameter of an unusable kind, and also for a request body that cannot be encoded
// or an answer whose Content-Type does not suit the response variable.
constexpr int32_t kErrWrongKind = 54;
// Raised when the two header arrays differ in length, and also when either of them cannot be read.
constexpr int32_t kErrArraySizes = 74;

// Options of the process's client, numbered as the option commands take them.
enum : int32_t {
    // These numbers come straight from the caller's first parameter, so changing one changes the
    // meaning of existing calls to the option commands.
    kOptionTimeout = 1,
    kOptionFollowRedirects = 2,
    kOptionMaxRedirects = 3,
    kOptionAuthenticationDialog = 4,
    kOptionResetCredentials = 5,
    kOptionCompression = 6,
};

// In seconds. Used both for the client's two timeouts and for the value the option command reports
// before anyone sets it.
constexpr int32_t kDefaultTimeoutSeconds = 120;

// What a process keeps in its language context: its client, the options
// the client itself does not hold, and the credentials of its next requests.
class VLanguageHTTPClient : public VObject {
public:
    // The timeouts are set here so that the client agrees with fTimeout from the start; a process
    // that never sets the option then reads back 120 and runs with 120.
    VLanguageHTTPClient()
    {
        fClient.SetTimeouts(kDefaultTimeoutSeconds, kDefaultTimeoutSeconds);
        fClient.SetProgressCallback([] {
            // Other processes run while the exchange waits for the peer.
            VTaskMgr::YieldNow();
            return true;
        });
    }
    // Held by value, so pointers to it stay good only as long as this object, which the language
    // context's slot owns.
    VHTTPClient fClient;
    // A copy of what was last given to SetTimeouts, kept because the option is read from here.
    // Change both together.
    int32_t fTimeout = kDefaultTimeoutSeconds;
    // When on, a 401 answer to a request without stored server credentials opens the
    // authentication dialog and the request is sent a second time.
    bool fAuthenticationDialog = false;
    // When on, both sets of credentials below are cleared after an exchange, so they serve one
    // request; when off they stay for the following ones.
    bool fResetCredentials = false;
    // Filled by command 1161 and handed to the client anew for each request. Server and proxy are
    // separate, and setting one leaves the other as it was.
    VAuthInfos fServerCredentials;
    VAuthInfos fProxyCredentials;
};

// Finds the client state in the object slots of the interpreted context. Null when there is no
// such context, or when the slot is empty and inCreate is false. The slot keeps ownership, so
// callers must not delete the result.
VLanguageHTTPClient* LanguageClient(VDBLanguageContext* inContext, bool inCreate)
{
    auto* interpreted = inContext != nullptr ? VDBLanguageContext_interpreted::From(inContext) : nullptr;
    if (interpreted == nullptr)
        return nullptr;
    std::unique_ptr<VObject>& slot = interpreted->GetObjectSlots().fHTTPClient;
    if (slot == nullptr && inCreate)
        slot = std::make_unique<VLanguageHTTPClient>();
    // The cast is unchecked: nothing but a VLanguageHTTPClient may be put in this slot.
    return static_cast<VLanguageHTTPClient*>(slot.get());
}

VLanguageHTTPClient* LanguageClient(runtime8zLink* inLink, bool inCreate)
{
    return LanguageClient(runtime8zLink::LanguageContextOf(inLink), inCreate);
}

VString Utf8(const std::string& inText)
{
    VString text;
    text.FromStdString(inText);
    return text;
}

// Used to compare header names, charset names and MIME types without regard to case.
std::string LowerASCII(std::string inText)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes from 0x80 up become where char is signed.
    for (char& c : inText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return inText;
}

// Strips spaces and tabs at both ends, not line breaks. For " a b " the first kept character is at
// 1 and the last at 3, so 3 - 1 + 1 = 3 characters are taken.
std::string Trim(const std::string& inText)
{
    const size_t first = inText.find_first_not_of(" \t");
    // Text of blanks alone has no first character to keep; without this return substr would be
    // given npos and throw.
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

bool IsTextKind(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

// Serves for both the request body and the response variable of command 1158, which accept the
// same kinds.
bool IsValidBodyParameter(runtime8zLink* inLink, int inNumber)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    return IsTextKind(kind) || kind == CV_Picture || kind == CV_Blob || kind == CV_Object || kind == CV_Collection;
}

bool IsValidTextArrayParameter(runtime8zLink* inLink, int inNumber)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    return kind == CV_StrUnicodeArray || kind == CV_StrArray || kind == CV_StrFixArray;
}

// Adds the pairs of the two arrays whose name and value are both given;
// false for arrays of different sizes.
bool SetHTTPHeadersFromArrays(runtime8zLink* inLink, int inNames, VHTTPClient& ioClient, std::string& outContentType)
{
    // The names array is parameter inNames and the values array is the one right after it.
    std::vector<VString> names, values;
    if (!WebGetTextArray(inLink, inNames, names) || !WebGetTextArray(inLink, inNames + 1, values))
        return false;
    // Checked before the first header is added, so arrays of different sizes add nothing at all.
    if (names.size() != values.size())
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        // A pair with an empty half is skipped rather than refused, so the caller may leave unused
        // rows in the arrays.
        if (names[i].IsEmpty() || values[i].IsEmpty())
            continue;
        const std::string name = names[i].ToStdString(), value = values[i].ToStdString();
        // The Content-Type is reported back because SetRequestBody chooses the body's encoding
        // from it. Only a header the client accepted counts, and the last one wins when several
        // are given.
        if (ioClient.AddHeader(name, value) && LowerASCII(name) == "content-type")
            outContentType = value;
    }
    return true;
}

bool SetArraysFromHTTPHeaders(runtime8zLink* inLink, int inNames, const VHTTPHeader& inHeaders)
{
    // One pair for each header field, so a name that the server sent twice takes two rows, and a
    // name and its value share the same index.
    std::vector<std::pair<VString, VString>> pairs;
    for (const auto& [name, value] : inHeaders.GetFields())
        pairs.push_back({Utf8(name), Utf8(value)});
    return WebFillTextArrays(inLink, inNames, pairs, true);
}

void EmptyHeaderArrays(runtime8zLink* inLink, int inNames) { (void)WebFillTextArrays(inLink, inNames, {}, true); }

// The text of a body: the charset of its Content-Type, else the one its
// bytes declare, else UTF-8; a leading byte-order mark is skipped.
VString DecodeBody(const std::string& inBody, CharSet inSet)
{
    // The declared charset comes first; the bytes are searched only when the header named none.
    CharSet set = inSet != VTC_UNKNOWN ? inSet : GuessCharsetFromContent(inBody.data(), inBody.size());
    // A byte-order mark names the form of a Unicode set and is no text.
    CharSet bomSet = VTC_UNKNOWN;
    const VSize bom = VTextConverters::ParseBOM(inBody.data(), VSize(inBody.size()), bomSet);
    // The name can be null for a set the converter does not know, hence the test before it is
    // used.
    const char* name = VTextConverters::GetNameFromCharSet(set);
    const bool unicode = name != nullptr && LowerASCII(name).starts_with("utf");
    VSize skip = 0;
    // The mark overrides the set only when that set is unknown or a Unicode one. A body declared
    // UTF-8 that starts with EF BB BF loses those 3 bytes; declared ISO-8859-1, it keeps them as
    // ordinary characters.
    if (bom > 0 && (set == VTC_UNKNOWN || unicode)) {
        set = bomSet;
        skip = bom;
    }
    return WebDecodeText(inBody.substr(skip), set);
}

// Turns text into the bytes to send. An unknown set is treated as UTF-8; for other sets the
// converter decides, and its failure is passed on to the caller.
bool EncodeText(const VString& inText, CharSet inSet, std::string& outBytes)
{
    outBytes.clear();
    if (inSet == VTC_UNKNOWN || inSet == VTC_UTF_8) {
        outBytes = inText.ToStdString();
        return true;
    }
    return VTextConverters::Encode(inSet, inText.GetCPointer(), inText.GetLength(), outBytes);
}

std::string CharsetName(CharSet inSet)
{
    const char* name = VTextConverters::GetNameFromCharSet(inSet);
    // The fallback agrees with EncodeText, which writes UTF-8 for an unknown set, so the header
    // and the bytes say the same.
    return name != nullptr ? name : "UTF-8";
}

// Builds the writer's flags from the dates setting of the context's parent owner: mode 1 gives 1 +
// 128 = 129, mode 2 gives 1 + 512 = 513, and any other mode or a null context gives 1.
uint32_t JSONWriterOptions(VDBLanguageContext* inContext)
{
    int32_t mode = inContext != nullptr ? inContext->GetParentOwner()->GetDatesInObjects() : 0;
    return 1u | (mode == 1 ? 128u : 0u) | (mode == 2 ? 512u : 0u);
}

// The request body of parameter n by its kind, and the Content-Type it
// brings when the header arrays gave none. False for a wrong kind, and with
// outReadFailed set when the value could not be read (the read raised its error).
bool SetRequestBody(runtime8zLink* inLink, int inNumber, const std::string& inContentType, VHTTPClient& ioClient,
                    bool& outReadFailed)
{
    // Set first, so that a false return with this still false tells DoRequest to raise the
    // wrong-kind error itself. When it is true, raising another would report one failure twice.
    outReadFailed = false;
    const uint8_t kind = GetParamKind(inLink, inNumber);
    // A Content-Type from the header arrays is kept: the text, object and BLOB branches set their
    // own only when this is false. The picture branch follows a different rule.
    const bool typed = !inContentType.empty();
    const CharSet declared = typed ? WebCharSetOfContentType(inContentType) : VTC_UNKNOWN;
    std::string body;
    if (IsTextKind(kind)) {
        VString text;
        if (!GetStringParam(inLink, inNumber, text)) {
            outReadFailed = true;
            return false;
        }
        // An empty value is no error. It returns before a body or a Content-Type is set, so the
        // request goes without either from here; the picture and BLOB branches do the same.
        if (text.IsEmpty())
            return true;
        CharSet set = declared;
        // With no charset in the header, the text's own declaration is honoured: text that starts
        // with an XML declaration saying encoding="iso-8859-1" is encoded in that set, so that the
        // bytes match what the document says of itself. Without a declaration it is UTF-8.
        if (set == VTC_UNKNOWN) {
            const std::string utf8 = text.ToStdString();
            set = GuessCharsetFromContent(utf8.data(), utf8.size());
            if (set == VTC_UNKNOWN)
                set = VTC_UTF_8;
        }
        if (!EncodeText(text, set, body))
            return false;
        if (!typed)
            (void)ioClient.SetHeader("Content-Type", "text/plain; charset=" + CharsetName(set));
    } else if (kind == CV_Picture) {
        VPicture picture;
        if (!GetVPictureParam(inLink, inNumber, picture)) {
            outReadFailed = true;
            return false;
        }
        if (picture.IsPictEmpty())
            return true;
        // The picture goes in the one form it holds; its own type is named
        // unless the request's Content-Type lists it.
        const std::string own = LowerASCII(picture.GetKindText().ToStdString());
        body.assign(reinterpret_cast<const char*>(picture.GetDataPtr()), picture.GetDataSize());
        bool listed = false;
        // Walks the parts of the header between semicolons. For "image/png; q=1" it compares
        // "image/png" and then "q=1". At the last part end is the size, so start becomes size + 1
        // and the loop stops. Without a given Content-Type it does not run, and listed stays
        // false.
        for (size_t start = 0; typed && start <= inContentType.size();) {
            size_t end = inContentType.find(';', start);
            if (end == std::string::npos)
                end = inContentType.size();
            listed = listed || LowerASCII(Trim(inContentType.substr(start, end - start))) == own;
            start = end + 1;
        }
        // Here a given Content-Type can be replaced: when it does not list the picture's own type,
        // the header is set to that type, so it describes the bytes really sent.
        if (!own.empty() && !listed)
            (void)ioClient.SetHeader("Content-Type", own);
    } else if (kind == CV_Object || kind == CV_Collection) {
        champvar_template<256> value{};
        // The kind is set before the read, so the value has a definite kind when it is later
        // disposed of.
        value.fKind = CV_Undefined;
        GetParamCV(inLink, inNumber, value);
        VJSONWriter8Z writer(runtime8zLink::LanguageContextOf(inLink), JSONWriterOptions(inLink->GetLanguageContext()));
        VString text;
        const VError error = writer.StringifyCV(value, text);
        // Disposed of before the error test, so the value is released whether or not the writer
        // succeeded.
        DisposeCV(&value);
        if (error != VE_OK)
            return false;
        // JSON text is not searched for a declaration, unlike plain text: it takes the header's
        // charset, else UTF-8.
        const CharSet set = declared != VTC_UNKNOWN ? declared : VTC_UTF_8;
        if (!EncodeText(text, set, body))
            return false;
        if (!typed)
            (void)ioClient.SetHeader("Content-Type", "application/json; charset=" + CharsetName(set));
    } else if (kind == CV_Blob) {
        VMemoryBuffer<> bytes;
        if (!GetBlobParam(inLink, inNumber, bytes)) {
            outReadFailed = true;
            return false;
        }
        if (bytes.GetDataSize() == 0)
            return true;
        body.assign(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
        if (!typed)
            (void)ioClient.SetHeader("Content-Type", "application/octet-stream");
    } else {
        return false;
    }
    // Reached only with a body to send. Both pointer and length are passed, so zero bytes inside a
    // BLOB or picture do not cut it short.
    ioClient.SetRequestBody(body.data(), body.size());
    return true;
}

bool IsTextContentType(const std::string& inContentType) { return VMIMETypeManager::Get().IsTextType(inContentType); }

// The response body into parameter n; error 54 when it does not fit.
void SetResultFromResponseBody(const VHTTPClient& inClient, runtime8zLink* inLink, int inNumber)
{
    // Stays empty when the answer has no Content-Type, and the tests below then run on an empty
    // type.
    std::string contentType;
    (void)inClient.GetResponseHeaderValue("Content-Type", contentType);
    VString mime;
    CharSet set = VTC_UNKNOWN;
    (void)ExtractMimeTypeAndCharset(Utf8(contentType), mime, &set);
    const std::string& body = inClient.GetResponseBody();
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (IsTextKind(kind)) {
        // The type matters only when there are bytes: an empty answer, whatever its type, empties
        // the text variable instead of raising an error.
        if (!body.empty() && !IsTextContentType(contentType)) {
            WebRaiseLanguageError(inLink, kErrWrongKind);
            return;
        }
        SetStringParam(inLink, inNumber, body.empty() ? VString() : DecodeBody(body, set));
    } else if (kind == CV_Object || kind == CV_Collection) {
        // Unlike the text case, the type is checked even for an empty body, so an empty answer of
        // a non-text type raises the error too.
        if (!IsTextContentType(contentType)) {
            WebRaiseLanguageError(inLink, kErrWrongKind);
            return;
        }
        const VString text = DecodeBody(body, set);
        // Nothing to parse: the variable keeps its former value and no error is raised.
        if (text.IsEmpty())
            return;
        VJSONValue value;
        {
            // A body that is no JSON leaves the variable as it was, quietly.
            StErrorDrop quiet;
            if (VJSONImporter::ParseString(text, value) != VE_OK)
                return;
        }
        // The JSON must match the variable: an object for an object variable, an array for a
        // collection. Valid JSON of another shape, such as the number 42, leaves the variable
        // unchanged without an error.
        const bool fits = kind == CV_Object ? value.IsObject() : value.IsArray();
        if (!fits)
            return;
        VDataSource* target = CreateDataSource(inLink, inNumber, false);
        if (target == nullptr)
            return;
        const EDataSourceError rc = target->SetJSONValue(value, kind);
        (void)ReportDataSourceError(inLink->fBlock, rc, kind);
        // CreateDataSource hands over a reference, which is given back once any assignment error
        // has been reported.
        target->Release();
    } else if (kind == CV_Blob) {
        (void)SetBlobParam(inLink, inNumber, body.data(), int64_t(body.size()));
    } else if (kind == CV_Picture) {
        // Tested before the type, so an empty answer clears the picture variable even when its
        // Content-Type is not an image.
        if (body.empty()) {
            (void)SetVPictureParam(inLink, inNumber, VPicture());
            return;
        }
        if (!LowerASCII(mime.ToStdString()).starts_with("image/")) {
            WebRaiseLanguageError(inLink, kErrWrongKind);
            return;
        }
        // The header only has to say image/; the actual format is found from the bytes. A PNG sent
        // as image/jpeg is thus read by what it contains, and data of no known format leaves the
        // variable as it was.
        const VString pictureKind = GetPictureKindOfData(body.data(), body.size());
        VPicture picture;
        if (!pictureKind.IsEmpty() && picture.FromPtr(body.data(), VSize(body.size()), pictureKind) == VE_OK)
            (void)SetVPictureParam(inLink, inNumber, picture);
    } else {
        WebRaiseLanguageError(inLink, kErrWrongKind);
    }
}

// The language error of a failed exchange: the client's code, with a
// message naming the request's target or the answer.
void ThrowHTTPClientError(runtime8zLink* inLink, const VHTTPClient& inClient, int inCode)
{
    VString message;
    // Codes from 401 to 598 use the client's error text alone. Others get a localized sentence
    // followed by the URL and, in brackets, the client's text.
    if (inCode >= 401 && inCode <= 598) {
        message = Utf8(inClient.GetLastErrorText());
    } else {
        if (inCode == kHTTPClientTransferFailed) {
            Localize8ZString(94, 10, message);
        } else {
            Localize8ZString(94, 5, message);
            // The localized sentence may speak of SOAP; its first mention is turned into HTTP to
            // suit these commands. A sentence without the word is used as it is.
            std::string text = message.ToStdString();
            const size_t at = text.find("SOAP");
            if (at != std::string::npos)
                text.replace(at, 4, "HTTP");
            message = Utf8(text);
        }
        message.AppendString(VString(": "));
        message.AppendString(Utf8(inClient.GetURL() + " (" + inClient.GetLastErrorText() + ")"));
    }
    // The message is the error's detail: what the method reads of it
    // (curl's own words of the failure, or the answer's).
    (void)ThrowErrorAndRelease(inLink != nullptr ? inLink->fBlock : nullptr,
                               new VError8Z_generic(inCode, VString(), message));
}

void SetAuthenticationInfos(const VAuthInfos& inInfos, VHTTPClient& ioClient, bool inProxy)
{
    // Absent credentials are simply not handed over. That is enough only because DoRequest empties
    // the client's values for server and proxy beforehand.
    if (inInfos.IsPresent())
        ioClient.SetAuthenticationValues(inInfos.GetUserName().ToStdString(), inInfos.GetPassword().ToStdString(),
                                         inInfos.GetAuthenticationMethod(), inProxy);
}

// Asks the user through the application's authentication dialog for the
// realm of the server's challenge; sends the request again with what was
// typed. The answer of the first send stays when nobody gave credentials.
int ResendWithAskedCredentials(VHTTPClient& ioClient, int inMethod, const std::string& inCustom)
{
    // Every early return here gives 0, the code for no failure, so the caller goes on with the 401
    // answer the client still holds. That covers a missing dialog, a challenge that cannot be
    // parsed, and a user who cancels or leaves the name empty.
    HTTPAuthenticationDialogCallBack ask = GetHTTPAuthenticationDialogCallBack();
    std::string challenge, realm, host, path;
    int32_t scheme = 0;
    int port = 0;
    bool secure = false;
    if (ask == nullptr || !ioClient.GetResponseHeaderValue("WWW-Authenticate", challenge) ||
        !HTTPParseAuthenticationChallenge(challenge, scheme, realm) ||
        !VHTTPClient::ParseURL(ioClient.GetURL(), host, port, path, secure))
        return 0;
    VAuthInfos infos;
    infos.SetRealm(Utf8(realm));
    infos.SetDomain(Utf8(host));
    infos.SetURL(Utf8(ioClient.GetURL()));
    infos.SetAuthenticationMethod(scheme);
    if (!ask(infos, nullptr) || infos.GetUserName().IsEmpty())
        return 0;
    // The scheme is the one parsed from the server's challenge, not a method chosen by an earlier
    // command. These are server credentials, hence false for the proxy.
    ioClient.SetAuthenticationValues(infos.GetUserName().ToStdString(), infos.GetPassword().ToStdString(), scheme,
                                     false);
    // The local copy of the password is dropped before the exchange, which may last long.
    infos.Clear();
    const int rc = ioClient.Send(inMethod, inCustom);
    // The typed credentials serve this request only.
    ioClient.SetAuthenticationValues({}, {}, 0, false);
    return rc;
}

// 1157 and 1158 share the exchange. inBody is the body's parameter (0 for
// a GET), inResponse the variable of the answer, inNames the first header
// array (0 when none).
int32_t DoRequest(runtime8zLink* inLink, const VString& inMethod, const VString& inURL, int inBody, int inResponse,
                  int inNames, bool inKeepAlive, bool inIsGet)
{
    // The state is created on first use. The client fetched on the next line is its fClient,
    // cleared for a new request, so both pointers refer to the same object.
    VLanguageHTTPClient* state = LanguageClient(inLink, true);
    VHTTPClient* client = GetLanguageContextHTTPClient(runtime8zLink::LanguageContextOf(inLink));
    if (state == nullptr || client == nullptr)
        return 0;
    const bool reset = state->fResetCredentials;
    // Credentials are handed to the client for this request only.
    client->SetAuthenticationValues({}, {}, 0, false);
    client->SetAuthenticationValues({}, {}, 0, true);
    // From here the order matters: Init prepares the client for the URL, then come the
    // credentials, the headers, and the body, which needs the Content-Type that the headers gave.
    if (!client->Init(inURL.ToStdString(), {}, inKeepAlive)) {
        const int code = kHTTPClientBadRequest;
        ThrowHTTPClientError(inLink, *client, code);
        // A GET empties its header arrays on failure so that they do not show the headers of an
        // earlier answer. Other methods leave theirs untouched.
        if (inIsGet && inNames > 0)
            EmptyHeaderArrays(inLink, inNames);
        return 0;
    }
    SetAuthenticationInfos(state->fServerCredentials, *client, false);
    SetAuthenticationInfos(state->fProxyCredentials, *client, true);
    std::string contentType;
    // Returns before anything is sent, so the response variable keeps its value.
    if (inNames > 0 && !SetHTTPHeadersFromArrays(inLink, inNames, *client, contentType)) {
        WebRaiseLanguageError(inLink, kErrArraySizes);
        return 0;
    }
    bool readFailed = false;
    if (inBody > 0 && !SetRequestBody(inLink, inBody, contentType, *client, readFailed)) {
        if (!readFailed)
            WebRaiseLanguageError(inLink, kErrWrongKind);
        return 0;
    }
    int method = HTTP_CLIENT_GET;
    std::string custom;
    // The case numbers are positions in the name table of GetHTTPMethod; reordering that table
    // would send the wrong method. Command 1157 takes 0 directly, without a lookup.
    switch (inIsGet ? 0 : GetHTTPMethod(inMethod)) {
        case 0:
            method = HTTP_CLIENT_GET;
            break;
        case 1:
            method = HTTP_CLIENT_HEAD;
            break;
        case 2:
            method = HTTP_CLIENT_POST;
            break;
        case 3:
            method = HTTP_CLIENT_PUT;
            break;
        case 4:
            method = HTTP_CLIENT_DELETE;
            break;
        case 5:
            // TRACE travels as a custom method with its name in capitals, however the caller wrote
            // it.
            method = HTTP_CLIENT_CUSTOM;
            custom = "TRACE";
            break;
        case 6:
            method = HTTP_CLIENT_OPTIONS;
            break;
        default:
            method = HTTP_CLIENT_CUSTOM;
            // A name outside the table, for which the lookup gave -1, is sent just as the caller
            // typed it, so "Patch" is not changed to "PATCH".
            custom = inMethod.ToStdString();
    }
    int rc = client->Send(method, custom);
    // A server that wants credentials the request did not give: the user
    // is asked when the option says so, and the request goes again once.
    if (rc == 0 && client->GetHTTPStatusCode() == 401 && state->fAuthenticationDialog &&
        !state->fServerCredentials.IsPresent())
        rc = ResendWithAskedCredentials(*client, method, custom);
    // Read after the possible second send, so it is the status of the last answer.
    int32_t status = client->GetHTTPStatusCode();
    // On failure the response variable is not written. A GET returns 0, while other methods return
    // whatever status the client holds, which can differ from 0 if an answer came before the
    // failure.
    if (rc != 0) {
        ThrowHTTPClientError(inLink, *client, rc);
        if (inIsGet) {
            status = 0;
            if (inNames > 0)
                EmptyHeaderArrays(inLink, inNames);
        }
    } else if (inNames <= 0 || SetArraysFromHTTPHeaders(inLink, inNames, client->GetResponseHeaders())) {
        SetResultFromResponseBody(*client, inLink, inResponse);
    }
    // Runs after a sent request whether it succeeded or failed. A request refused before sending
    // returns earlier and leaves the credentials stored.
    if (reset) {
        state->fServerCredentials.Clear();
        state->fProxyCredentials.Clear();
    }
    // The connection stays open only when the caller asked for it with the star and the exchange
    // succeeded; after a failure it is closed in either case.
    if (!inKeepAlive || rc != 0)
        client->CloseConnection();
    return status;
}

// 1157: GET url; response; [names; values]; [*].
void do_HTTPGet(runtime8zLink* inLink)
{
    // The count tells the forms apart: url; response; * has 3 parameters and so no arrays, while 4
    // or more means names and values stand at 3 and 4.
    const bool arrays = inLink->fParameterCount >= 4;
    if (arrays && (!IsValidTextArrayParameter(inLink, 3) || !IsValidTextArrayParameter(inLink, 4))) {
        WebRaiseLanguageError(inLink, kErrWrongKind);
        returnLong(inLink, 0);
        return;
    }
    VString url;
    if (!GetStringParam(inLink, 1, url)) {
        returnLong(inLink, 0);
        return;
    }
    // The star follows the last parameter before it: position 5 with arrays, 3 without.
    const bool keepAlive = WebHasStarParameter(inLink, arrays ? 5 : 3);
    returnLong(inLink, DoRequest(inLink, VString("GET"), url, 0, 2, arrays ? 3 : 0, keepAlive, true));
}

// 1158: method; url; body; response; [names; values]; [*].
void do_HTTPRequest(runtime8zLink* inLink)
{
    // Four parameters are fixed and a star alone makes 5, so 6 or more means that both arrays are
    // present.
    const bool arrays = inLink->fParameterCount >= 6;
    // The kinds are checked before any value is read, so a call with a wrong kind sends nothing
    // and returns 0.
    if (!IsValidBodyParameter(inLink, 3) || !IsValidBodyParameter(inLink, 4) ||
        (arrays && (!IsValidTextArrayParameter(inLink, 5) || !IsValidTextArrayParameter(inLink, 6)))) {
        WebRaiseLanguageError(inLink, kErrWrongKind);
        returnLong(inLink, 0);
        return;
    }
    VString method, url;
    if (!GetStringParam(inLink, 1, method) || !GetStringParam(inLink, 2, url)) {
        returnLong(inLink, 0);
        return;
    }
    const bool keepAlive = WebHasStarParameter(inLink, arrays ? 7 : 5);
    returnLong(inLink, DoRequest(inLink, method, url, 3, 4, arrays ? 5 : 0, keepAlive, false));
}

// 1159: the value of an option (0 for an unknown one).
void do_HTTPGetOption(runtime8zLink* inLink)
{
    // Reading an option also creates the process's client if need be, so the defaults come from a
    // real client rather than from a second list here.
    VLanguageHTTPClient* state = LanguageClient(inLink, true);
    int32_t value = 0;
    if (state != nullptr) {
        switch (GetLongParam(inLink, 1)) {
            case kOptionTimeout:
                value = state->fTimeout;
                break;
            case kOptionFollowRedirects:
                value = state->fClient.GetFollowRedirects() ? 1 : 0;
                break;
            case kOptionMaxRedirects:
                value = state->fClient.GetMaxRedirects();
                break;
            case kOptionAuthenticationDialog:
                value = state->fAuthenticationDialog ? 1 : 0;
                break;
            case kOptionResetCredentials:
                value = state->fResetCredentials ? 1 : 0;
                break;
            case kOptionCompression:
                value = state->fClient.GetCompression() ? 1 : 0;
                break;
            default:
                break;
        }
    }
    // Written on every path: without a client state, or for an unknown option, the variable
    // receives 0 rather than keeping its old value.
    SetLongParam(inLink, 2, value);
}

// 1160: sets an option; a boolean option is on only for exactly 1.
void do_HTTPSetOption(runtime8zLink* inLink)
{
    VLanguageHTTPClient* state = LanguageClient(inLink, true);
    if (state == nullptr)
        return;
    // The raw number serves the timeout and the redirect limit; the boolean options use the test
    // below, so 2 or -1 switches them off.
    const int32_t value = GetLongParam(inLink, 2);
    const bool on = value == 1;
    switch (GetLongParam(inLink, 1)) {
        case kOptionTimeout:
            // A negative timeout becomes 0. The stored value is the corrected one, so reading the
            // option back gives what the client was really set to.
            state->fTimeout = value < 0 ? 0 : value;
            state->fClient.SetTimeouts(state->fTimeout, state->fTimeout);
            break;
        case kOptionFollowRedirects:
            state->fClient.SetFollowRedirects(on);
            break;
        case kOptionMaxRedirects:
            // Held between 0 and 50: -3 becomes 0 and 80 becomes 50.
            state->fClient.SetMaxRedirects(value < 0 ? 0 : value > 50 ? 50 : value);
            break;
        case kOptionAuthenticationDialog:
            state->fAuthenticationDialog = on;
            break;
        case kOptionResetCredentials:
            state->fResetCredentials = on;
            break;
        case kOptionCompression:
            state->fClient.SetCompression(on);
            break;
        default:
            break;
    }
}

// 1161: user; password; [method]; [*: the proxy's].
void do_HTTPAuthenticate(runtime8zLink* inLink)
{
    VLanguageHTTPClient* state = LanguageClient(inLink, true);
    if (state == nullptr)
        return;
    VString user, password;
    int32_t method = 0;
    bool proxy = false;
    // All parameters are read before the stored credentials are touched, so a failed read leaves
    // the former ones in force.
    if (!HTTPReadAuthenticationParams(inLink, user, password, method, proxy))
        return;
    VAuthInfos& infos = proxy ? state->fProxyCredentials : state->fServerCredentials;
    // Cleared first, so that nothing of the former credentials, such as a realm, mixes with the
    // new ones.
    infos.Clear();
    infos.SetUserName(user);
    infos.SetPassword(password);
    infos.SetAuthenticationMethod(method);
}

// 1306: the folder of the client certificate that the HTTP requests present.
void do_HTTPSetActiveCertificatesFolder(runtime8zLink* inLink)
{
    VFolder* folder = nullptr;
    const bool found = RetainVFolderParam(inLink, 1, false, true, folder);
    if (found && folder != nullptr) {
        // Without a host web server the call has no effect and raises no error here.
        if (VWebServer* server = GetHostWebServer())
            server->GetSettings().SetCertificatesFolder(folder);
    }
    // The parameter read can hand back a folder even when it reports it as not found, so the
    // release depends on the pointer and not on found.
    if (folder != nullptr)
        folder->Release();
}

// 1307: that folder's path, empty when there is none.
void do_HTTPGetActiveCertificatesFolder(runtime8zLink* inLink)
{
    VWebServer* server = GetHostWebServer();
    VFolder* folder = server != nullptr ? server->GetSettings().RetainCertificatesFolder() : nullptr;
    // The path is taken before the folder is released below, since the reference held here may be
    // the last.
    returnString(inLink, folder != nullptr ? folder->GetPath().GetPath() : VString());
    if (folder != nullptr)
        folder->Release();
}

}   // namespace

// Reads user; password; [method]; [*] in the same way for any command with this parameter list.
// False means that the user or password could not be read, and then the method and proxy outputs
// are not set.
bool HTTPReadAuthenticationParams(runtime8zLink* inLink, VString& outUser, VString& outPassword, int32_t& outMethod,
                                  bool& outProxy)
{
    if (!GetStringParam(inLink, 1, outUser) || !GetStringParam(inLink, 2, outPassword))
        return false;
    outMethod = 0;
    int starAt = 3;
    // The third parameter is either the method or the star. With user; password; * the method
    // stays 0 and the star is found at 3; with user; password; 2; * the method is 2 and the star
    // is looked for at 4.
    if (inLink->fParameterCount >= 3 && !WebHasStarParameter(inLink, 3)) {
        outMethod = GetLongParam(inLink, 3);
        starAt = 4;
    }
    outProxy = WebHasStarParameter(inLink, starAt);
    return true;
}

// Gives code outside the unnamed namespace access to the same dialog and second send as DoRequest.
// A result of 0 may also mean that nothing was sent again.
int HTTPResendWithAskedCredentials(VHTTPClient& ioClient, int inMethod, const std::string& inCustomMethod)
{
    return ResendWithAskedCredentials(ioClient, inMethod, inCustomMethod);
}

// Gives the position of the name in the table, whatever its case, or -1 for a name not in it.
// DoRequest switches on these positions, so a new name belongs at the end, with the loop's limit
// raised to match.
int32_t GetHTTPMethod(const VString& inName)
{
    static const char* const kNames[] = {"get", "head", "post", "put", "delete", "trace", "options"};
    const std::string name = LowerASCII(inName.ToStdString());
    for (int32_t i = 0; i < 7; ++i)
        if (name == kNames[i])
            return i;
    return -1;
}

// Splits a Content-Type into MIME type and charset, and returns whether the MIME type differs from
// the whole text. "text/html; charset=utf-8" gives "text/html" and true; "text/html" comes back
// unchanged with false. Without a charset the text is not cut, so other parameters remain in the
// MIME type. outCharSet may be null.
bool ExtractMimeTypeAndCharset(const VString& inContentType, VString& outMimeType, CharSet* outCharSet)
{
    const std::string type = inContentType.ToStdString();
    std::string mime = type;
    if (outCharSet != nullptr)
        *outCharSet = VTC_UNKNOWN;
    const size_t at = LowerASCII(type).find("charset=");
    if (!type.empty() && at != std::string::npos) {
        if (outCharSet != nullptr)
            *outCharSet = WebCharSetOfContentType(type);
        const size_t semicolon = type.find(';');
        // Cut at the first semicolon, or where the charset begins if there is none: "text/html
        // charset=utf-8" still gives "text/html".
        mime = Trim(type.substr(0, semicolon != std::string::npos ? semicolon : at));
    }
    outMimeType = Utf8(mime);
    return LowerASCII(mime) != LowerASCII(type);
}

// Looks for a charset in the bytes themselves, in order of weight: a byte-order mark, an XML
// declaration, then HTML meta tags. Used for answers whose header names no charset and for request
// text without a declared one. VTC_UNKNOWN means none was found, and the caller chooses the
// default.
CharSet GuessCharsetFromContent(const void* inBytes, size_t inLength)
{
    if (inBytes == nullptr || inLength == 0)
        return VTC_UNKNOWN;
    CharSet bomSet = VTC_UNKNOWN;
    if (VTextConverters::ParseBOM(inBytes, VSize(inLength), bomSet) > 0)
        return bomSet;
    // A declaration stands near the start of a page: look at its first 4 KB.
    const std::string head =
        LowerASCII(std::string(static_cast<const char*>(inBytes), std::min<size_t>(inLength, 4096)));
    // Reads the name that starts at inAt, past spaces and an opening quote, up to the first
    // character no charset name has. From encoding="iso-8859-1" it takes iso-8859-1 and stops at
    // the closing quote. The text was lowered before, so the name comes out in lower case.
    auto nameAfter = [&head](size_t inAt) -> std::string {
        size_t start = inAt;
        while (start < head.size() && (head[start] == ' ' || head[start] == '"' || head[start] == '\''))
            ++start;
        size_t end = start;
        while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' ||
                                     head[end] == '_' || head[end] == '.' || head[end] == ':'))
            ++end;
        return head.substr(start, end - start);
    };
    // Only a declaration at the very first byte counts, and encoding= must stand before its
    // closing ?>, so that an attribute further down the document is not mistaken for it. The 9
    // added below is the length of "encoding=".
    if (head.starts_with("<?xml")) {
        const size_t end = head.find("?>");
        const size_t at = head.find("encoding=");
        if (at != std::string::npos && (end == std::string::npos || at < end))
            return VTextConverters::GetCharSetFromName(nameAfter(at + 9));
    }
    // Tries each meta tag in turn. charset= must come before the tag's closing bracket, otherwise
    // it belongs to later content; a tag with an empty name is passed over. This form also finds
    // the charset inside a content attribute.
    for (size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
        const size_t close = head.find('>', meta);
        const size_t at = head.find("charset=", meta);
        if (at != std::string::npos && (close == std::string::npos || at < close)) {
            const std::string name = nameAfter(at + 8);
            if (!name.empty())
                return VTextConverters::GetCharSetFromName(name);
        }
    }
    return VTC_UNKNOWN;
}

// Gives the context's client ready for a new request, or null without an interpreted context. Each
// call clears it, so fetch it once per request and not again while its answer is still needed. The
// context keeps ownership.
VHTTPClient* GetLanguageContextHTTPClient(VDBLanguageContext* inContext)
{
    VLanguageHTTPClient* state = LanguageClient(inContext, true);
    if (state == nullptr)
        return nullptr;
    state->fClient.Clear();
    return &state->fClient;
}

void web_InstallHTTPClientCommands()
{
    // Static, so the table outlives this call. A command works only once its number is paired here
    // with its handler.
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_HttpGet, &do_HTTPGet},
        {kCmd_HttpRequest, &do_HTTPRequest},
        {kCmd_HttpGetOption, &do_HTTPGetOption},
        {kCmd_HttpSetOption, &do_HTTPSetOption},
        {kCmd_HttpAuthenticate, &do_HTTPAuthenticate},
        {kCmd_HttpSetActiveCertificatesFolder, &do_HTTPSetActiveCertificatesFolder},
        {kCmd_HttpGetActiveCertificatesFolder, &do_HTTPGetActiveCertificatesFolder},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak
