// The parts of the HTTP server that do not touch sockets: URL paths to web
// folder files, compression, cookies, credentials, form bodies, the request
// log's lines and its file with rotation. The server uses them; tests and
// fuzz targets call them directly.
// Thread rule: the free functions are stateless; a VHTTPRequestLog takes
// its own lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/VTime.h"
#include "platform/core/VTypes.h"
#include "platform/network/IHTTPServer.h"

namespace ovak {

// Decodes the path of a URL ("%hh"; "+" stays) and splits off the query.
// False for a bad escape or a decoded NUL.
[[nodiscard]] bool HTTPDecodeURLPath(const std::string& inRawTarget, std::string& outPath, std::string& outQuery);

// The file of inRoot that the decoded URL path names. The path is
// normalised ("." and empty segments dropped, ".." taking one segment off,
// never above the root), then both the root and the result are made
// canonical (links followed) and the result must lie inside the root on a
// folder boundary, compared case-sensitively. A folder gives its index
// page when inIndexPage is not empty. Errors: HTTP 404 (not found, or
// outside the root), HTTP 403 (a folder without index page).
[[nodiscard]] VError HTTPResolveFilePath(const std::string& inRoot, const std::string& inURLPath,
                                         const std::string& inIndexPage, std::string& outFilePath);

enum EHTTPCompressionKind { COMPRESSION_NONE = 0, COMPRESSION_GZIP = 1, COMPRESSION_DEFLATE = 2 };
// The encoding an Accept-Encoding value lets us use (gzip first), ignoring
// entries of quality 0.
EHTTPCompressionKind HTTPChooseCompression(const std::string& inAcceptEncoding);
// True for media types worth compressing (texts, JSON, XML, scripts, SVG).
bool HTTPIsCompressibleType(const std::string& inContentType);
// Compresses inData with zlib (level -1 to 9); false on a zlib error.
[[nodiscard]] bool HTTPCompress(const std::string& inData, EHTTPCompressionKind inKind, int inLevel,
                                std::string& outData);

// The value of a cookie of a Cookie header; false when absent.
bool HTTPFindCookie(const std::string& inCookieHeader, const std::string& inName, std::string& outValue);
// A Set-Cookie value; names and values with control characters, ";" or ","
// are refused (empty result).
std::string HTTPFormatSetCookie(const VHTTPCookie& inCookie);
// The head of a whole answer of the server: the status line (HTTP/1.0 or
// HTTP/1.1, the status and its standard reason), the fields in their order
// with their values trimmed of spaces and tabs (their own Content-Length,
// Transfer-Encoding and Connection left out), then Content-Length when
// inLength is given, then the Connection field of the keep-alive rule: none
// for a kept HTTP/1.1 or a closed HTTP/1.0 connection, "close" added to a
// closed HTTP/1.1 one, "keep-alive" to a kept HTTP/1.0 one, the other
// tokens of the fields' first Connection field kept. Throws
// std::invalid_argument for a status above 999 and std::length_error for a
// field name or value of 64 KB or more.
std::string HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                           bool inKeep);
// The same head written over outHead, whose buffer it reuses.
void HTTPAnswerHead(const VHTTPHeader& inFields, int inStatus, int inVersion, std::optional<uint64_t> inLength,
                    bool inKeep, std::string& outHead);

// Credentials of an Authorization header value.
struct VHTTPCredentials {
    EHTTPAuthenticationMethod fMethod = AUTH_NONE;
    std::string fUserName;
    std::string fPassword;
    std::map<std::string, std::string> fDigest;   // lower-case field names
};
// False when the value is neither a Basic nor a Digest header that parses.
[[nodiscard]] bool HTTPParseAuthorization(const std::string& inValue, VHTTPCredentials& outCredentials);
// The Digest response (RFC 2617, lower-case hex) that a client knowing the
// password sends: algorithm MD5 or MD5-sess, with or without qop.
std::string CalcDigestPasswordChallenge(const std::string& inUser, const std::string& inPassword,
                                        const std::string& inRealm, const std::string& inNonce,
                                        const std::string& inURI, const std::string& inQop,
                                        const std::string& inNonceCount, const std::string& inClientNonce,
                                        const std::string& inAlgorithm, const std::string& inMethod);
// Two texts equal in constant time for their length (ASCII case ignored).
bool HTTPEqualConstantTimeNoCase(const std::string& inA, const std::string& inB);
// The WWW-Authenticate value of a 401 answer; the nonce is new each call.
// A stale challenge tells the client that its nonce has expired, so it may
// answer again without asking the user.
std::string HTTPMakeChallenge(EHTTPAuthenticationMethod inMethod, const std::string& inRealm, bool inStale = false);

// Nonces of Digest challenges: the time of issue and a keyed digest of that
// time and the realm under a secret of the process, so that only nonces this
// process gave out, for that realm, within their lifetime are accepted.
constexpr int64_t kHTTPDigestNonceLifetimeSeconds = 300;
std::string HTTPMakeDigestNonce(const std::string& inRealm);
enum class EHTTPDigestCheck {
    kValid,     // the response matches the password
    kStale,     // the nonce was ours but has expired
    kRefused,   // a nonce not ours, a field missing or wrong, or a wrong password
};
EHTTPDigestCheck HTTPCheckDigestNonce(const std::string& inNonce, const std::string& inRealm,
                                      int64_t inNowSeconds = -1);
// Checks the fields of Digest credentials: the nonce (ours, for the realm,
// not expired), qop "auth" with its count and client nonce, the algorithm
// (MD5 or MD5-sess), the user name and the URI against the request's target.
EHTTPDigestCheck HTTPCheckDigestFields(const IHTTPAuthenticationInfo& inCredentials, const std::string& inRequestTarget,
                                       const std::string& inUser);
// The fields, then the response against the password, compared in constant
// time; kStale only when the response is right.
EHTTPDigestCheck HTTPCheckDigestCredentials(const IHTTPAuthenticationInfo& inCredentials, const std::string& inMethod,
                                            const std::string& inRequestTarget, const std::string& inUser,
                                            const std::string& inPassword);

// Splits an URL-encoded text ("a=1&b=%20") into fields.
void HTTPParseURLEncoded(const std::string& inText, std::vector<VHTTPFormPart>& outParts);
// The boundary parameter of a multipart content type, or empty.
std::string HTTPMultipartBoundary(const std::string& inContentType);
// Splits a multipart body; false when it is malformed (missing boundary
// lines, part headers without end, no closing boundary).
[[nodiscard]] bool HTTPParseMultipart(const std::string& inBody, const std::string& inBoundary,
                                      std::vector<VHTTPFormPart>& outParts);

// What the request log records of one exchange.
struct VHTTPLogRecord {
    VTime fTime;
    std::string fPeerIP;
    std::string fLocalIP;
    std::string fHost;
    std::string fMethod;
    std::string fRawTarget;   // path and query as sent
    std::string fPath;
    std::string fQuery;
    std::string fVersion;     // "HTTP/1.1"
    std::string fUser;
    std::string fReferer;
    std::string fUserAgent;
    std::string fCookie;
    int fStatus = 0;
    uint64_t fBytesSent = 0;
    uint64_t fBytesReceived = 0;
    uint64_t fConnectionID = 0;
    int64_t fMilliseconds = 0;
};

// The accepted name of a token (ignoring ASCII case), or -1; and the name
// written for it ("UNKNWON" for a value outside the table).
int HTTPLogTokenFromName(const std::string& inName);
std::string HTTPLogTokenName(int inToken);

// One line of the log (without line end), and the header lines that an
// ELF or WLF file starts with.
std::string HTTPFormatLogLine(EHTTPServerLogFormat inFormat, const std::vector<EHTTPServerLogToken>& inTokens,
                              const VHTTPLogRecord& inRecord);
std::string HTTPLogFileHeader(EHTTPServerLogFormat inFormat, const std::vector<EHTTPServerLogToken>& inTokens,
                              const VTime& inNow);

// The request log file of a project: appends lines, and moves the file into
// the backup folder when the rotation rule says so (by size: before a line
// that would take the file past the maximum size; by schedule: at the first
// line after the due time). The backup name is the file's name with the
// date and time of the move; with a number to keep, the oldest backups
// beyond it are deleted.
class VHTTPRequestLog {
public:
    void Configure(const VHTTPServerProjectSettings& inSettings);
    void Write(const VHTTPLogRecord& inRecord);
    // Whether Write writes anything (a format and a folder are set): read
    // without the log's lock, so that a server that keeps no log makes no
    // record for each request.
    bool IsWriting() const { return fWriting.load(std::memory_order_relaxed); }
    std::string GetFilePath() const;
    // Clock injection for rotation tests.
    void SetNowForTest(const VTime* inNow);

private:
    // Under fMutex: whether Write has a file to write and a line format.
    bool _HasWhereAndWhatToWrite() const;
    void _RotateIfNeeded(size_t inNextLineSize, const VTime& inNow);
    void _Rotate(const VTime& inNow);
    int64_t _NextScheduledRotation(const VTime& inFrom) const;

    mutable std::mutex fMutex;
    EHTTPServerLogFormat fFormat = LOG_FORMAT_NONE;
    std::vector<EHTTPServerLogToken> fTokens;
    std::string fFolder;
    std::string fFileName;
    std::string fBackupFolderName;
    int32_t fMode = 0;
    uint64_t fMaxSize = 1048576;
    int32_t fFrequency = 0;
    int32_t fStartingHour = 0;
    int32_t fKeep = 0;
    std::map<int32_t, int32_t> fDaysHours;
    int64_t fNextRotationStamp = 0;
    bool fHaveNow = false;
    VTime fNow;
    std::atomic<bool> fWriting{false};
};

// The media type of a file name's extension (from the MIME type table), or
// "application/octet-stream".
std::string HTTPMediaTypeOfPath(const std::string& inPath);

// Reads one request from bytes with the server's own parser, limits and
// checks. 0 when a whole request was read (its method, target, headers and
// body are given back), 1 when the bytes end before it does, otherwise the
// status the server answers with before closing (400, 413, 414, 431, 505).
struct VHTTPParsedRequest {
    std::string fMethod;
    std::string fTarget;
    VHTTPHeader fHeaders;
    std::string fBody;
};
int HTTPReadRequestFromBytes(const std::string& inBytes, uint64_t inMaxBody, VHTTPParsedRequest& outRequest);

// The standard reason phrase of a status, or "Unknown".
const char* HTTPReasonPhrase(int inStatus);

}  // namespace ovak
