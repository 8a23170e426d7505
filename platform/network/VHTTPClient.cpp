/*
 * Sends HTTP and HTTPS requests through libcurl's easy interface and parses the authentication
 * challenges that servers answer with. A caller gives the URL to Init, adds fields, a body and
 * credentials, then calls Send, which turns these members into curl options and blocks until the
 * exchange ends. During that call curl hands the answer back through _OnHeader, _OnBody and
 * _OnProgress, which get the client as their user pointer and fill its response members. The curl
 * handle is made at the first Send and kept between sends while fKeepAlive is set, so that its
 * connections can be used again.
 */
#include "platform/network/VHTTPClient.h"

#include <atomic>
#include <cctype>
#include <curl/curl.h>

#include <mutex>

#include "platform/core/VBase64Coder.h"
#include "platform/network/VHTTPHeader.h"
#include "platform/network/VSslFramework.h"

namespace ovak {

namespace {

// The once-flag makes clients constructed at the same time on several threads share a single
// curl_global_init, which must be done before a handle is made.
void GlobalInit()
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A method other than digest counts as Basic, so an unknown value does not fail.
long CurlAuthOf(int32_t inMethod)
{
    return inMethod == kHTTPClientAuthDigest ? long(CURLAUTH_DIGEST) : long(CURLAUTH_BASIC);
}

}  // namespace

VHTTPClient::VHTTPClient() { GlobalInit(); }

// Init's result is dropped here: a URL that does not parse leaves fURL empty, and Send then
// answers kHTTPClientBadRequest.
VHTTPClient::VHTTPClient(const std::string& inURL, const std::string& inContentType, bool inKeepAlive) : VHTTPClient()
{
    (void)Init(inURL, inContentType, inKeepAlive);
}

VHTTPClient::~VHTTPClient() { CloseConnection(); }

// ParseURL serves only as a check: its parts are thrown away, and Send gives curl the whole URL
// text.
bool VHTTPClient::Init(const std::string& inURL, const std::string& inContentType, bool inKeepAlive)
{
    Clear();
    std::string host, path;
    int port = 0;
    bool secure = false;
    if (!ParseURL(inURL, host, port, path, secure))
        return false;
    fURL = inURL;
    fContentType = inContentType;
    fKeepAlive = inKeepAlive;
    return true;
}

// Empties the request and the answer but leaves the URL, credentials, timeouts and curl handle as
// they are.
void VHTTPClient::Clear()
{
    fRequestHeaders.Clear();
    fRequestBody.clear();
    fStatus = 0;
    fStatusLine.clear();
    fResponseHeaders.Clear();
    fResponseBody.clear();
    fErrorText.clear();
}

bool VHTTPClient::ParseURL(const std::string& inURL, std::string& outHost, int& outPort, std::string& outPath,
                           bool& outSecure)
{
    std::string rest;
    if (inURL.rfind("http://", 0) == 0) {
        outSecure = false;
        rest = inURL.substr(7);
    } else if (inURL.rfind("https://", 0) == 0) {
        outSecure = true;
        rest = inURL.substr(8);
    } else {
        return false;
    }
    size_t slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    outPath = slash == std::string::npos ? "/" : rest.substr(slash);
    // The last '@' ends the user part, so a password may itself hold one.
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    outPort = outSecure ? 443 : 80;
    // A bracketed IPv6 address has colons of its own, so its port is looked for only after the
    // ']'.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        outHost = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            outPort = std::atoi(authority.c_str() + close + 2);
    } else {
        size_t colon = authority.rfind(':');
        outHost = authority.substr(0, colon);
        if (colon != std::string::npos)
            outPort = std::atoi(authority.c_str() + colon + 1);
    }
    return !outHost.empty() && outPort > 0 && outPort <= 65535 && !HTTPHeaderHasLineBreak(inURL);
}

// The check is made here because Send later joins name and value into one header line as they
// stand. A refused field leaves the request unchanged.
bool VHTTPClient::AddHeader(const std::string& inName, const std::string& inValue)
{
    if (!HTTPIsSafeHeaderField(inName, inValue))
        return false;
    fRequestHeaders.AddHeaderValue(inName, inValue);
    return true;
}

bool VHTTPClient::SetHeader(const std::string& inName, const std::string& inValue)
{
    if (!HTTPIsSafeHeaderField(inName, inValue))
        return false;
    fRequestHeaders.SetHeaderValue(inName, inValue);
    return true;
}

// The length is counted, not found by a terminator, so the body may hold zero bytes.
void VHTTPClient::SetRequestBody(const void* inData, size_t inLength)
{
    fRequestBody.assign(static_cast<const char*>(inData), inLength);
}

void VHTTPClient::AppendToRequestBody(const void* inData, size_t inLength)
{
    fRequestBody.append(static_cast<const char*>(inData), inLength);
}

// Both values are in seconds; Send passes on only those above zero, and otherwise curl's own
// defaults hold.
void VHTTPClient::SetTimeouts(int inConnectSeconds, int inTotalSeconds)
{
    fConnectTimeout = inConnectSeconds;
    fTotalTimeout = inTotalSeconds;
}

// Only stores the values: Send gives them to curl, which runs the authentication itself, including
// the second round that Digest needs. The proxy's set is used only when a proxy is named.
void VHTTPClient::SetAuthenticationValues(const std::string& inUser, const std::string& inPassword, int32_t inMethod,
                                          bool inForProxy)
{
    if (inForProxy) {
        fProxyUser = inUser;
        fProxyPassword = inPassword;
        fProxyAuthMethod = inMethod;
    } else {
        fUser = inUser;
        fPassword = inPassword;
        fAuthMethod = inMethod;
    }
}

// Writes a Basic header at once instead of leaving the authentication to curl: user "a" and
// password "b" make "a:b", sent as "Basic YTpi".
bool VHTTPClient::AddAuthorizationHeader(const std::string& inUser, const std::string& inPassword, bool inForProxy)
{
    std::string pair = inUser + ":" + inPassword;
    VMemoryBuffer<> encoded;
    if (!Base64Coder::Encode(pair.data(), pair.size(), encoded))
        return false;
    std::string value = "Basic " + std::string(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize());
    fRequestHeaders.SetHeaderValue(inForProxy ? "Proxy-Authorization" : "Authorization", value);
    return true;
}

// Called by curl with one header line at a time. The running size is checked before the line is
// stored, and returning fewer bytes than were given makes curl end the transfer; fOverLimit tells
// Send why.
size_t VHTTPClient::_OnHeader(char* inData, size_t inSize, size_t inCount, void* inClient)
{
    auto* self = static_cast<VHTTPClient*>(inClient);
    self->fHeaderBytes += inSize * inCount;
    if (self->fHeaderBytes > self->fMaxHeaderBytes) {
        self->fOverLimit = true;
        return 0;   // stops the exchange
    }
    std::string line(inData, inSize * inCount);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or a 401 round): its own headers.
        self->fStatusLine = line;
        self->fResponseHeaders.Clear();
        // The limit holds for one answer's fields, not for the sum over a chain of redirects.
        self->fHeaderBytes = 0;
    } else if (!line.empty()) {
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            // With a value of blanks only, the search returns npos and the erase empties it whole.
            value.erase(0, value.find_first_not_of(" \t"));
            self->fResponseHeaders.AddHeaderValue(line.substr(0, colon), value);
        }
    }
    return inSize * inCount;
}

size_t VHTTPClient::_OnBody(char* inData, size_t inSize, size_t inCount, void* inClient)
{
    auto* self = static_cast<VHTTPClient*>(inClient);
    // Comparing with the room left avoids a sum that could overflow. The stored body never exceeds
    // the limit during a send, so the subtraction does not wrap; a body of exactly fMaxBodyBytes
    // is accepted.
    if (inSize * inCount > self->fMaxBodyBytes - self->fResponseBody.size()) {
        self->fOverLimit = true;
        return 0;   // stops the exchange
    }
    self->fResponseBody.append(inData, inSize * inCount);
    return inSize * inCount;
}

// A nonzero result makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Send reports as
// kHTTPClientCancelled. fProgress therefore returns true to go on. The two unnamed counts are
// those of the upload.
int VHTTPClient::_OnProgress(void* inClient, long long inExpected, long long inReceived, long long, long long)
{
    auto* self = static_cast<VHTTPClient*>(inClient);
    if (self->fTransfer)
        self->fTransfer(int64_t(inReceived), int64_t(inExpected));
    return self->fProgress && !self->fProgress() ? 1 : 0;
}

// Returns 0 when the exchange completed, whatever the HTTP status: a 404 or 500 also gives 0 and
// is seen in fStatus. Other results are kHTTPClient codes, with curl's text in fErrorText if the
// transfer itself failed.
int VHTTPClient::Send(int inMethod, const std::string& inCustomMethod)
{
    if (fURL.empty())
        return kHTTPClientBadRequest;
    if (fCurl == nullptr)
        fCurl = curl_easy_init();
    CURL* curl = static_cast<CURL*>(fCurl);
    if (curl == nullptr)
        return kHTTPClientBadRequest;
    // The reset drops the options of the previous send, so every option needed must be set again
    // below.
    curl_easy_reset(curl);   // the connection cache stays
    fStatus = 0;
    fStatusLine.clear();
    fResponseHeaders.Clear();
    fResponseBody.clear();
    fErrorText.clear();
    fHeaderBytes = 0;
    fOverLimit = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, fURL.c_str());
    // The redirect list matters as much as the first: without it a server could send the client on
    // to another protocol that curl speaks.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which would be unsuitable in a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &VHTTPClient::_OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &VHTTPClient::_OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, fVerifyPeer ? 1L : 0L);
    // The value 2 asks that the certificate's name match the host, beyond the check of its chain.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, fVerifyPeer ? 2L : 0L);
    // The authorities trusted: the client's own file, else the one of the
    // application's certificates folder ("ca.pem"); the system's directory
    // of authorities stays trusted beside either.
    const std::string authorities =
        !fCAFile.empty() ? fCAFile : VServerNetManager::Get()->GetClientTrustedAuthoritiesFile();
    if (!authorities.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.c_str());
    // The application's client certificate, for servers that ask for one.
    if (VKeyCertChain* chain = VServerNetManager::Get()->RetainClientKeyCertChain()) {
        // CURL_BLOB_COPY makes curl take its own copies, which is why the chain can be released
        // before the transfer runs.
        curl_blob certificate{const_cast<char*>(chain->GetCertificatePEM().data()), chain->GetCertificatePEM().size(),
                              CURL_BLOB_COPY};
        curl_blob key{const_cast<char*>(chain->GetKeyPEM().data()), chain->GetKeyPEM().size(), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, &certificate);
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(curl, CURLOPT_SSLKEY_BLOB, &key);
        curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
        SslFramework::ReleaseKeyCertChain(chain);
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, fFollowRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(fMaxRedirects));
    // Curl decodes a compressed answer before it calls _OnBody, so the body limit counts decoded
    // bytes.
    if (fCompression)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, fKeepAlive ? 0L : 1L);
    if (fConnectTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(fConnectTimeout));
    if (fTotalTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(fTotalTimeout));
    if (fProgress || fTransfer) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &VHTTPClient::_OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // Curl does not call the progress function unless NOPROGRESS is switched off.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    // Only the proxy the caller names: none from the environment otherwise.
    curl_easy_setopt(curl, CURLOPT_PROXY, fProxy.c_str());
    if (!fProxy.empty() && (!fProxyUser.empty() || !fProxyPassword.empty())) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, fProxyUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, fProxyPassword.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CurlAuthOf(fProxyAuthMethod));
    }
    if (!fUser.empty() || !fPassword.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, fUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, fPassword.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CurlAuthOf(fAuthMethod));
        // Credentials follow a redirect only to the same host.
        curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    // CURLOPT_CUSTOMREQUEST changes only the method word; a PUT or PATCH body is supplied through
    // the POSTFIELDS options further down.
    switch (inMethod) {
        case HTTP_CLIENT_GET: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
        case HTTP_CLIENT_HEAD: curl_easy_setopt(curl, CURLOPT_NOBODY, 1L); break;
        case HTTP_CLIENT_POST: curl_easy_setopt(curl, CURLOPT_POST, 1L); break;
        case HTTP_CLIENT_PUT: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"); break;
        case HTTP_CLIENT_DELETE: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        case HTTP_CLIENT_OPTIONS: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "OPTIONS"); break;
        case HTTP_CLIENT_PATCH: curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PATCH"); break;
        default:
            // The word goes into the request line as it is, so a blank or line end would break
            // that line. This return comes before the header list is allocated, so nothing needs
            // freeing.
            if (inCustomMethod.empty() || inCustomMethod.find_first_of(" \r\n\t") != std::string::npos)
                return kHTTPClientBadRequest;
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, inCustomMethod.c_str());
    }
    // A POST sets these even with an empty body, since curl would otherwise ask its read function
    // for the data. Curl does not copy the bytes: fRequestBody must stay unchanged until the
    // transfer ends.
    if (!fRequestBody.empty() || inMethod == HTTP_CLIENT_POST) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, fRequestBody.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(fRequestBody.size()));
    }
    curl_slist* headers = nullptr;
    // The content type given to Init is only a fallback; a Content-Type among the request's own
    // fields wins.
    if (!fContentType.empty() && !fRequestHeaders.IsHeaderSet("Content-Type"))
        headers = curl_slist_append(headers, ("Content-Type: " + fContentType).c_str());
    for (const auto& f : fRequestHeaders.GetFields())
        headers = curl_slist_append(headers, (f.first + ": " + f.second).c_str());
    // A name with nothing after the colon removes curl's own header, so a large body is sent
    // without first waiting for a "100 Continue".
    headers = curl_slist_append(headers, "Expect:");
    if (!fKeepAlive)
        headers = curl_slist_append(headers, "Connection: close");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    CURLcode rc = curl_easy_perform(curl);
    // Curl only refers to the list, so it may be freed only after the transfer has ended.
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that breaks off after the status line still leaves its status and the partial
    // body here, so callers must look at Send's result first.
    fStatus = int(status);
    if (rc != CURLE_OK)
        fErrorText = errorBuffer[0] != 0 ? errorBuffer : curl_easy_strerror(rc);
    if (fOverLimit) {
        // Nothing of an answer over the limits is kept.
        fErrorText = "the answer is larger than the client accepts";
        fResponseHeaders.Clear();
        fResponseBody.clear();
        fResponseBody.shrink_to_fit();
        fStatus = 0;
        CloseConnection();
        return kHTTPClientTransferFailed;
    }
    if (!fKeepAlive)
        CloseConnection();
    switch (rc) {
        case CURLE_OK: return 0;
        case CURLE_ABORTED_BY_CALLBACK: return kHTTPClientCancelled;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return kHTTPClientBadRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return kHTTPClientConnectFailed;
        // Timeouts and failed certificate checks end up here too.
        default: return kHTTPClientTransferFailed;
    }
}

// May be called repeatedly; the next Send makes a new handle.
void VHTTPClient::CloseConnection()
{
    if (fCurl != nullptr) {
        curl_easy_cleanup(static_cast<CURL*>(fCurl));
        fCurl = nullptr;
    }
}

namespace {
// Atomic, so one thread may set the callback while others read it. It is null until set, and
// readers must allow for that.
std::atomic<HTTPAuthenticationDialogCallBack> sAuthenticationDialog{nullptr};
}   // namespace

void SetHTTPAuthenticationDialogCallBack(HTTPAuthenticationDialogCallBack inCallBack)
{
    sAuthenticationDialog.store(inCallBack);
}

HTTPAuthenticationDialogCallBack GetHTTPAuthenticationDialogCallBack() { return sAuthenticationDialog.load(); }

// Reads the scheme at the start of the challenge and its realm. An unknown scheme gives false with
// outMethod 0; a known one without a realm gives true with outRealm empty.
bool HTTPParseAuthenticationChallenge(const std::string& inChallenge, int32_t& outMethod, std::string& outRealm)
{
    outMethod = 0;
    outRealm.clear();
    size_t at = inChallenge.find_first_not_of(" \t");
    if (at == std::string::npos)
        return false;
    const size_t end = inChallenge.find_first_of(" \t", at);
    std::string scheme = inChallenge.substr(at, end == std::string::npos ? std::string::npos : end - at);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "basic")
        outMethod = kHTTPClientAuthBasic;
    else if (scheme == "digest")
        outMethod = kHTTPClientAuthDigest;
    else
        return false;
    // realm="..." with backslash escapes, or a bare token.
    std::string lower(inChallenge);
    // Only the copy is lowered, for the search; its positions fit the original, from which the
    // realm is taken with its case kept.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t realm = lower.find("realm=", end == std::string::npos ? inChallenge.size() : end);
    if (realm == std::string::npos)
        return true;
    size_t p = realm + 6;
    if (p < inChallenge.size() && inChallenge[p] == '"') {
        // The realm text "a\"b" is read as a"b: the backslash is skipped and the character after
        // it taken as it is. Without a closing quote, the rest of the text is taken.
        for (++p; p < inChallenge.size() && inChallenge[p] != '"'; ++p) {
            if (inChallenge[p] == '\\' && p + 1 < inChallenge.size())
                ++p;
            outRealm += inChallenge[p];
        }
    } else {
        while (p < inChallenge.size() && inChallenge[p] != ',' && inChallenge[p] != ' ')
            outRealm += inChallenge[p++];
    }
    return true;
}

}  // namespace ovak
