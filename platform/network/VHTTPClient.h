// An HTTP client for one request at a time, synchronously, on libcurl:
// keep-alive between requests of one client, Basic and Digest credentials
// (for the server or a proxy), proxies, redirects when asked, and TLS with
// the peer's certificate and host name verified by default (against the
// system store and a CA file given, else the "ca.pem" of the application's
// client certificates folder).
// Results of Send: 0, or kHTTPClientCancelled (-69, the progress callback
// stopped the request), kHTTPClientConnectFailed (-10002: the host could
// not be resolved or reached), kHTTPClientTransferFailed (-10021: TLS
// refused, time-out, or the exchange broke off), kHTTPClientBadRequest
// (-10001: no URL, or an unusable one).
// Thread rule: a client belongs to one task at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/network/VHTTPHeader.h"

namespace ovak {

constexpr int kHTTPClientCancelled = -69;
constexpr int kHTTPClientBadRequest = -10001;
constexpr int kHTTPClientConnectFailed = -10002;
constexpr int kHTTPClientTransferFailed = -10021;

// Default limits on an answer: its header block and its body.
constexpr size_t kHTTPClientDefaultMaxHeaderBytes = 256 * 1024;
constexpr size_t kHTTPClientDefaultMaxBodyBytes = size_t(512) * 1024 * 1024;

enum EHTTPClientMethod : int {
    HTTP_CLIENT_GET = 1,
    HTTP_CLIENT_POST = 2,
    HTTP_CLIENT_HEAD = 3,
    HTTP_CLIENT_PUT = 4,
    HTTP_CLIENT_DELETE = 5,
    HTTP_CLIENT_OPTIONS = 6,
    HTTP_CLIENT_PATCH = 7,
    HTTP_CLIENT_CUSTOM = 99,
};

// Authentication methods: 1 Basic (as VAuthInfos), 2 Digest.
constexpr int32_t kHTTPClientAuthBasic = 1;
constexpr int32_t kHTTPClientAuthDigest = 2;

class VHTTPClient {
public:
    VHTTPClient();
    VHTTPClient(const std::string& inURL, const std::string& inContentType, bool inKeepAlive);
    ~VHTTPClient();
    VHTTPClient(const VHTTPClient&) = delete;
    VHTTPClient& operator=(const VHTTPClient&) = delete;

    bool Init(const std::string& inURL, const std::string& inContentType = {}, bool inKeepAlive = false);
    // Empties the request and the response; the connection stays.
    void Clear();
    // Splits an http or https URL; false for another scheme or no host.
    static bool ParseURL(const std::string& inURL, std::string& outHost, int& outPort, std::string& outPath,
                         bool& outSecure);

    // False for a name or value with a line end or a NUL, or an empty name.
    bool AddHeader(const std::string& inName, const std::string& inValue);
    // The same, replacing the header's earlier values.
    bool SetHeader(const std::string& inName, const std::string& inValue);
    const std::string& GetURL() const { return fURL; }
    void SetRequestBody(const void* inData, size_t inLength);
    void AppendToRequestBody(const void* inData, size_t inLength);
    void SetConnectionKeepAlive(bool inKeepAlive) { fKeepAlive = inKeepAlive; }
    // Seconds; 0 keeps libcurl's default.
    void SetTimeouts(int inConnectSeconds, int inTotalSeconds);
    void SetAuthenticationValues(const std::string& inUser, const std::string& inPassword, int32_t inMethod,
                                 bool inForProxy);
    // Adds the Basic Authorization (or Proxy-Authorization) header at once.
    bool AddAuthorizationHeader(const std::string& inUser, const std::string& inPassword, bool inForProxy);
    void SetProxy(const std::string& inProxyURL) { fProxy = inProxyURL; }
    void SetFollowRedirects(bool inFollow) { fFollowRedirects = inFollow; }
    // Certificates trusted instead of the system store; verification stays on.
    void SetCAFile(const std::string& inPath) { fCAFile = inPath; }
    void SetVerifyPeer(bool inVerify) { fVerifyPeer = inVerify; }
    // Called while the exchange runs; returning false cancels it.
    void SetProgressCallback(std::function<bool()> inCallback) { fProgress = std::move(inCallback); }
    // Called while the answer arrives with the bytes received so far and
    // the bytes expected (0 while unknown).
    void SetTransferCallback(std::function<void(int64_t inReceived, int64_t inExpected)> inCallback)
    {
        fTransfer = std::move(inCallback);
    }
    // Asks for compressed answers (every coding libcurl decodes) and
    // decodes them.
    void SetCompression(bool inOn) { fCompression = inOn; }
    bool GetCompression() const { return fCompression; }
    bool GetFollowRedirects() const { return fFollowRedirects; }
    void SetMaxRedirects(int inCount) { fMaxRedirects = inCount; }
    int GetMaxRedirects() const { return fMaxRedirects; }
    // Limits on what a peer sends back: the bytes of the header block (of
    // each answer) and of the body. Past a limit the exchange stops with
    // kHTTPClientTransferFailed and nothing of the answer is kept.
    void SetResponseLimits(size_t inHeaderBytes, size_t inBodyBytes)
    {
        fMaxHeaderBytes = inHeaderBytes;
        fMaxBodyBytes = inBodyBytes;
    }
    size_t GetMaxBodyBytes() const { return fMaxBodyBytes; }
    size_t GetMaxHeaderBytes() const { return fMaxHeaderBytes; }

    int Send(int inMethod, const std::string& inCustomMethod = {});

    int GetHTTPStatusCode() const { return fStatus; }
    const std::string& GetResponseStatusLine() const { return fStatusLine; }
    const VHTTPHeader& GetResponseHeaders() const { return fResponseHeaders; }
    bool GetResponseHeaderValue(const std::string& inName, std::string& outValue) const
    {
        return fResponseHeaders.GetHeaderValue(inName, outValue);
    }
    const std::string& GetResponseBody() const { return fResponseBody; }
    // The libcurl message of the last failure.
    const std::string& GetLastErrorText() const { return fErrorText; }
    void CloseConnection();

private:
    static size_t _OnHeader(char* inData, size_t inSize, size_t inCount, void* inClient);
    static size_t _OnBody(char* inData, size_t inSize, size_t inCount, void* inClient);
    static int _OnProgress(void* inClient, long long, long long, long long, long long);

    void* fCurl = nullptr;
    std::string fURL;
    std::string fContentType;
    bool fKeepAlive = false;
    VHTTPHeader fRequestHeaders;
    std::string fRequestBody;
    int fConnectTimeout = 0;
    int fTotalTimeout = 0;
    std::string fUser, fPassword;
    int32_t fAuthMethod = 0;
    std::string fProxyUser, fProxyPassword;
    int32_t fProxyAuthMethod = 0;
    std::string fProxy;
    bool fFollowRedirects = false;
    std::string fCAFile;
    bool fVerifyPeer = true;
    std::function<bool()> fProgress;
    std::function<void(int64_t, int64_t)> fTransfer;
    bool fCompression = false;
    int fMaxRedirects = 10;
    size_t fMaxHeaderBytes = kHTTPClientDefaultMaxHeaderBytes;
    size_t fMaxBodyBytes = kHTTPClientDefaultMaxBodyBytes;
    size_t fHeaderBytes = 0;
    bool fOverLimit = false;
    int fStatus = 0;
    std::string fStatusLine;
    VHTTPHeader fResponseHeaders;
    std::string fResponseBody;
    std::string fErrorText;
};

class VAuthInfos;

// How a request made by the system asks the user for credentials when the
// server wants them and the request gave none: the callback reads the realm
// and the domain of ioInfos and writes back the user name and the password;
// false when the user gave none (ioInfos is then unchanged). The application
// installs it at start-up; without one nobody is asked.
using HTTPAuthenticationDialogCallBack = bool (*)(VAuthInfos& ioInfos, void* inParentWindow);
void SetHTTPAuthenticationDialogCallBack(HTTPAuthenticationDialogCallBack inCallBack);
HTTPAuthenticationDialogCallBack GetHTTPAuthenticationDialogCallBack();

// The scheme and realm of a WWW-Authenticate challenge ("Basic realm=\"x\"",
// "Digest realm=\"x\", nonce=..."): kHTTPClientAuthBasic or
// kHTTPClientAuthDigest; false for another scheme.
bool HTTPParseAuthenticationChallenge(const std::string& inChallenge, int32_t& outMethod, std::string& outRealm);

}  // namespace ovak
